#include <tovik_document_view_printtemplate/image.hpp>
#include <tovik_document_view_printtemplate/printtemplate.hpp>

#include <tovik_document/file.hpp>

#include <algorithm>
#include <functional>
#include <utility>
#include <variant>

namespace tovik_document_view_printtemplate {

namespace {

using morvelpdf_pdf::theme::FieldKind;
using tovik_ui::App;
namespace event = tovik_document::event;

// The rows a multi-line field's text area grows through.
constexpr std::size_t AREA_MIN_ROWS = 1;
constexpr std::size_t AREA_MAX_ROWS = 4;

}  // namespace

std::string placeholder(const ThemeField& field) {
    if (field.default_value) return *field.default_value;
    switch (field.kind) {
        case FieldKind::Colour:
            return "#rrggbb";
        case FieldKind::Image:
            return "path to an image file";
        default:
            return "empty";
    }
}

tovik_ui::Entity<PrintTemplateView> PrintTemplateView::make(tovik_document::Handle document,
                                                            tovik_ui::Entity<PrintConfig> config,
                                                            tovik_page::Renderer renderer,
                                                            tovik_ui::Window&, App& app) {
    PrintTemplateView view;
    view.document_ = std::move(document);
    view.config_ = std::move(config);
    // Fixed here: the previews keep the renderer the window had when the tab
    // was opened.
    view.native_ = renderer == tovik_page::Renderer::Native;
    return app.insert(std::move(view), [&app](PrintTemplateView& fresh,
                                              const tovik_ui::Entity<PrintTemplateView>& self) {
        fresh.self_ = self.downgrade();
        fresh.subscribe(app);
        fresh.sync_inputs(app);
    });
}

void PrintTemplateView::subscribe(App& app) {
    subscriptions_.push_back(app.subscribe<PrintConfigEvent>(
        config_, std::function<void(const PrintConfigEvent&, App&)>(tovik_ui::listener(
                     self_, [](PrintTemplateView& v, const PrintConfigEvent&, App& app) {
                         v.sync_inputs(app);
                         v.stale_ = true;
                     }))));
    subscriptions_.push_back(app.subscribe<tovik_document::DocumentEvent>(
        document_,
        std::function<void(const tovik_document::DocumentEvent&, App&)>(tovik_ui::listener(
            self_, [](PrintTemplateView& v, const tovik_document::DocumentEvent& ev, App&) {
                v.follow(ev);
            }))));
}

void PrintTemplateView::follow(const tovik_document::DocumentEvent& ev) {
    if (std::holds_alternative<event::Opened>(ev) || std::holds_alternative<event::Written>(ev))
        stale_ = true;
}

bool PrintTemplateView::shows_text() const {
    if (!stale_) return has_text_;
    return document_->loaded && !document_->text().empty();
}

const FieldInput* PrintTemplateView::input(std::string_view key) const {
    const auto found =
        std::ranges::find_if(inputs_, [key](const FieldInput& f) { return f.key == key; });
    return found == inputs_.end() ? nullptr : &*found;
}

void PrintTemplateView::sync_inputs(App& app) {
    const Theme* chosen = config_->chosen();
    if (!chosen) {
        if (built_for_) {
            built_for_.reset();
            inputs_.clear();
        }
        return;
    }
    if (built_for_ == chosen->id) return;
    built_for_ = std::string(chosen->id);
    std::vector<FieldInput> built;
    for (const auto& field : chosen->fields) {
        if (field.kind == FieldKind::Switch) continue;
        tovik_ui::InputOptions options;
        options.placeholder = placeholder(field);
        if (field.kind == FieldKind::MultiLine) {
            options.multi_line = true;
            options.min_rows = AREA_MIN_ROWS;
            options.max_rows = AREA_MAX_ROWS;
        }
        FieldInput input;
        input.state = tovik_ui::TextInput::make(app, std::string(config_->value(field.key)),
                                                std::move(options));
        input.key = field.key;
        input.label = field.label;
        input.default_value = field.default_value;
        input.kind = field.kind;
        auto weak_state = input.state.downgrade();
        input.subscription = app.subscribe<tovik_ui::InputEvent>(
            input.state,
            std::function<void(const tovik_ui::InputEvent&, App&)>(tovik_ui::listener(
                self_, [key = field.key, weak_state](PrintTemplateView& v,
                                                     const tovik_ui::InputEvent& ev, App& app) {
                    if (ev.kind != tovik_ui::InputEvent::Kind::Change) return;
                    auto state = weak_state.upgrade();
                    if (!state) return;
                    for (auto& f : v.inputs_)
                        if (f.key == key) f.refusal.reset();
                    PrintConfig::set_value(v.config_, key, (*state)->text(), app);
                })));
        built.push_back(std::move(input));
    }
    inputs_ = std::move(built);
}

// ---- previews ---------------------------------------------------------------

void PrintTemplateView::check(App& app) {
    if (!stale_) return;
    stale_ = false;
    const Theme* chosen = config_->chosen();
    if (!chosen) return;
    if (!document_->loaded) {
        has_text_ = false;
        return;
    }
    const std::string& text = document_->text();
    has_text_ = !text.empty();
    if (text.empty()) return;
    if (!text_ || *text_ != text) text_ = std::make_shared<const std::string>(text);

    std::vector<Candidate> candidates;
    for (const auto& theme : config_->templates()) {
        auto setup = config_->setup_of(theme);
        const auto kept = previews_.find(theme.id);
        if (kept != previews_.end() && kept->second.text == text_ && kept->second.setup.eq(setup))
            continue;
        candidates.push_back({&theme, std::move(setup)});
    }
    std::ranges::stable_partition(
        candidates, [chosen](const Candidate& c) { return c.theme->id == chosen->id; });
    if (!candidates.empty()) {
        refresh(std::move(candidates), text_, app);
        return;
    }
    // Every preview matches what is typed now: a task still under way was
    // started for something typed since and undone, and would put back a
    // preview of it.
    cancel(app);
}

void PrintTemplateView::cancel(App& app) {
    if (task_.timer) app.cancel(*task_.timer);
    task_.timer.reset();
    ++task_.generation;
    task_.running = false;
}

void PrintTemplateView::refresh(std::vector<Candidate> candidates,
                                std::shared_ptr<const std::string> text, App& app) {
    // Replacing the task cancels the one before: its timer if it still
    // waits, its results if it is making previews.
    cancel(app);
    const std::uint64_t generation = task_.generation;
    task_.running = true;
    auto weak = self_;
    auto run = std::make_shared<Run>(Run{std::move(candidates), std::move(text)});
    task_.timer = app.after(preview::DELAY, [weak, generation, run](App& app) {
        auto self = weak.upgrade();
        if (!self || (*self)->task_.generation != generation) return;
        app.update(*self, [&](PrintTemplateView& v, App& app) {
            v.task_.timer.reset();
            // The chosen template's preview comes first and alone; the rest
            // follow a few at a time.
            v.start_job(generation, run, app);
        });
    });
}

void PrintTemplateView::start_job(std::uint64_t generation, std::shared_ptr<Run> run, App& app) {
    const std::size_t index = run->next++;
    ++run->in_flight;
    using Image = std::shared_ptr<const tovik_ui::RenderImage>;
    auto weak = self_;
    app.background<Image>(
        [typesetter = typesetter_, text = run->text, setup = run->candidates[index].setup,
         native = native_]() -> Image { return typesetter(*text, setup, native); },
        [weak, generation, run, index](Image image, App& app) {
            --run->in_flight;
            auto self = weak.upgrade();
            // A replaced task's result is dropped, and so is one whose view is
            // gone; the image then was never shown.
            if (!self || (*self)->task_.generation != generation) return;
            app.update(*self, [&](PrintTemplateView& view, App& app) {
                const auto& made = run->candidates[index];
                view.keep(*made.theme, preview::Preview{run->text, made.setup, std::move(image)},
                          app);
                while (run->next < run->candidates.size() &&
                       run->in_flight < preview::jobs_for(run->text->size()))
                    view.start_job(generation, run, app);
                if (run->in_flight == 0) view.task_.running = false;
            });
        });
}

void PrintTemplateView::keep(const Theme& theme, preview::Preview preview, App& app) {
    auto [slot, inserted] = previews_.try_emplace(std::string(theme.id));
    std::shared_ptr<const tovik_ui::RenderImage> replaced;
    if (!inserted) replaced = std::move(slot->second.image);
    slot->second = std::move(preview);
    if (replaced) app.drop_image(replaced->id);
}

void PrintTemplateView::release(App& app) {
    auto taken = std::exchange(previews_, {});
    for (const auto& [id, preview] : taken)
        if (preview.image) app.drop_image(preview.image->id);
}

// ---- pick button ----------------------------------------------------------

void PrintTemplateView::pick(std::string key, App& app) {
    auto weak = self_;
    tovik_document::file::ask_read(
        app, false,
        [weak, key = std::move(key)](std::vector<std::filesystem::path> paths, App& app) {
            if (paths.empty() || weak.expired()) return;
            std::string path = paths.front().string();
            // The file is read once here, in the background, so that one the
            // templates cannot take is refused before it becomes the value.
            using Verdict = std::optional<std::string>;
            app.background<Verdict>(
                [path]() -> Verdict {
                    auto read = image::read(path);
                    if (read) return std::nullopt;
                    return std::move(read).error();
                },
                [weak, key, path](Verdict refusal, App& app) {
                    auto self = weak.upgrade();
                    if (!self || !(*self)->input(key)) return;
                    app.update(*self, [&](PrintTemplateView& view, App& app) {
                        auto found = std::ranges::find_if(
                            view.inputs_, [&](const FieldInput& f) { return f.key == key; });
                        if (refusal) {
                            found->refusal = std::move(refusal);
                            return;
                        }
                        found->refusal.reset();
                        tovik_ui::TextInput::set_text(app, found->state, path);
                        PrintConfig::set_value(view.config_, key, path, app);
                    });
                });
        });
}

}  // namespace tovik_document_view_printtemplate
