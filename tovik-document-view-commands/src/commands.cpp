#include <tovik_document_view_commands/commands.hpp>
#include <tovik_document_view_commands/digest.hpp>
#include <tovik_document_view_commands/words.hpp>

#include "state.hpp"

#include <tovik_commands/meta.hpp>
#include <tovik_common/large.hpp>
#include <tovik_validation/pool.hpp>
#include <tovik_validation_verify/verify.hpp>
#include <tovik_xml_patch/snapshot.hpp>

#include <fmt/format.h>

namespace tovik_document_view_commands {

namespace {

using tovik_commands::history::CommandId;
using tovik_commands::history::History;
using tovik_document::DocumentEvent;
namespace event = tovik_document::event;
namespace console = tovik_gui_next::parts::console;
using tovik_ui::App;
using tovik_ui::Window;

using tovik_document::SharedText;

// Checks a text on the pool and hands the answer back to the view through its
// update, unless the view is gone. The job is handed to the pool and waited
// for off the UI thread; the check reads the shared text where it is. The
// options are the report view's, so that the text the document shows is
// checked once for both views, which share the report.
void validate(App& app, std::shared_ptr<tovik_validation::pool::ValidatorPool> pool,
              SharedText text, tovik_ui::WeakEntity<CommandsView> self,
              std::function<void(CommandsView&, tovik_validation::pool::SharedAnswer, App&)> then) {
    app.background<tovik_validation::pool::SharedAnswer>(
        [pool = std::move(pool), text = std::move(text)] {
            tovik_validation::pool::Work work;
            // The checks of an XML document read its invoice alone, where it
            // is: no copy of the text.
            work.input = tovik_validation_core::XmlText{std::move(text)};
            work.check_pdfa = true;
            work.with_rules = true;
            return pool->check_shared(std::move(work));
        },
        [self, then = std::move(then)](tovik_validation::pool::SharedAnswer answer, App& app) {
            if (auto view = self.upgrade())
                app.update(*view,
                           [&](CommandsView& v, App& app) { then(v, std::move(answer), app); });
        });
}

namespace verify = tovik_commands::meta::verify;

// Reports nothing: the look-ahead applies a command without the after-change
// check and makes that check itself from the pool's report of the result.
class Silent final : public verify::SchemaValidator {
  public:
    verify::Report validate_bytes(std::string_view) override { return {}; }
};

// Gives the reports already made of the text before and the text after a
// command, so that the after-change check validates neither again.
class Replay final : public verify::SchemaValidator {
  public:
    Replay(std::string_view after, const verify::Report& after_report,
           const verify::Report& before_report)
        : after_(after), after_report_(after_report), before_report_(before_report) {}
    verify::Report validate_bytes(std::string_view bytes) override {
        return bytes == after_ ? after_report_ : before_report_;
    }
    verify::Explanation explain(const verify::ValidatorReport& report,
                                const verify::Finding& finding) const override {
        return verify::VALIDATOR().explain(report, finding);
    }

  private:
    std::string_view after_;
    const verify::Report& after_report_;
    const verify::Report& before_report_;
};

}  // namespace

// --- look-ahead steps

std::expected<tovik_commands::meta::Applied, tovik_commands::meta::MetaError> apply_ahead(
    const tovik_document::SharedText& text, const tovik_commands::meta::Meta& command) {
    // The same road as a run, with its check of new errors made afterwards
    // from the pool's report instead of validating here once more.
    Silent silent;
    tovik_commands::meta::Pipeline pipeline;
    pipeline.validator = &silent;
    // Read from the shared text itself: a reading of a view would copy the
    // text first, once more the size of the invoice beside its reading. The
    // caller's handle outlives the run, so the run never takes the text over.
    auto reading = tovik_xml_patch::Snapshot::read(text);
    if (!reading)
        return std::unexpected(
            tovik_commands::meta::MetaError{tovik_commands::meta::MetaError::Unreadable{}});
    return tovik_commands::meta::apply(std::move(reading), command, pipeline);
}

Ahead ahead_of(std::string_view before_text, const std::vector<std::uint64_t>& before_keys,
               const tovik_validation_core::Report& before, std::string_view after_text,
               const tovik_validation_core::Report& after) {
    // Only the errors the text before does not answer for are read again;
    // the check then finds each of them added.
    const verify::Report after_report = tovik_validation_verify::convert_added(before, after);
    const verify::Report none;
    Replay replay(after_text, after_report, none);
    auto broken = verify::added(before_text, after_text, replay);
    if (!broken.empty())
        return ahead::Refused{tovik_commands::meta::MetaError{
            tovik_commands::meta::MetaError::Broken{std::move(
                broken)}}.message()};
    return compare(before_keys, check::Verdict::of(after));
}

// --- State

const Known* State::at(std::size_t i) const {
    if (i >= digests.size()) return nullptr;
    auto it = known.find(digests[i]);
    return it == known.end() ? nullptr : &it->second;
}

const Known* State::current() const { return digests.empty() ? nullptr : at(digests.size() - 1); }

const SharedText& State::shown_text() const {
    switch (position.kind) {
        case Position::Kind::End:
            break;
        case Position::Kind::Arrived:
            return history.shared_base();
        case Position::Kind::After:
            if (const auto* s = history.stage(CommandId{position.after})) return s->shared_text;
            break;
    }
    return history.shared_document();
}

// --- lifecycle

CommandsView::CommandsView() : state_(std::make_unique<State>()) {}
CommandsView::~CommandsView() = default;
CommandsView::CommandsView(CommandsView&&) noexcept = default;
CommandsView& CommandsView::operator=(CommandsView&&) noexcept = default;

tovik_ui::Entity<CommandsView> CommandsView::make(
    tovik_document::Handle document, std::shared_ptr<tovik_validation::pool::ValidatorPool> pool,
    App& app) {
    CommandsView view;
    State& s = *view.state_;
    s.document = document;
    s.pool = std::move(pool);
    s.history = History(document->shared_text());
    s.offer = s.catalogue->offer({});
    auto entity = app.insert(
        std::move(view), [&app](CommandsView& fresh, const tovik_ui::Entity<CommandsView>& self) {
            fresh.state_->self = self.downgrade();
            fresh.state_->id = self.id();
            fresh.subscribe(app);
        });
    app.update(entity, [](CommandsView& v, App& app) { v.refresh(app); });
    return entity;
}

void CommandsView::subscribe(App& app) {
    State& s = *state_;
    s.subscription = app.subscribe<DocumentEvent>(
        s.document, std::function<void(const DocumentEvent&, App&)>(
                        tovik_ui::listener(s.self, [](CommandsView& v, const DocumentEvent& ev,
                                                      App& app) { v.follow(ev, app); })));
}

void CommandsView::follow(const DocumentEvent& ev, App& app) {
    if (std::holds_alternative<event::Opened>(ev)) {
        state_->counted_in = 0;
        adopt(app);
    } else if (const auto* w = std::get_if<event::Written>(&ev)) {
        if (w->writer != state_->id) adopt(app);
    } else if (const auto* run = std::get_if<event::Run>(&ev)) {
        if (run->command) carry_out(*run->command, run->requester, app);
    }
}

std::size_t CommandsView::count() const { return state_->history.stages().size(); }
const tovik_commands::history::History& CommandsView::history() const { return state_->history; }
const tovik_ui::FocusHandle& CommandsView::focus() const { return state_->line.focus; }

// --- the history

void CommandsView::adopt(App& app) {
    State& s = *state_;
    const SharedText& text = s.document->shared_text();
    if (s.history.stages().empty() &&
        (text == s.history.shared_base() || *text == s.history.base()))
        return;
    s.counted_in += s.history.stages().size();
    s.history = History(text);
    s.summaries.clear();
    s.position = Position::end();
    tovik_document::Document::set_latest(s.document, app, nullptr);
    s.expanded.clear();
    refresh(app);
}

void CommandsView::carry_out(const tovik_commands::meta::Meta& command,
                             std::optional<tovik_ui::EntityId> requester, App& app) {
    State& s = *state_;
    // A command on a long text takes long (it is applied, and the text after
    // it checked, twice over for a text with errors): it is worked out away
    // from the window, and so is every command that comes after it.
    if (s.waiting.empty() && s.history.document().size() <= tovik_document::READ_AT_ONCE) {
        joined(s.history.push(command), requester, app);
        return;
    }
    s.waiting.push_back(
        {std::make_shared<const tovik_commands::meta::Meta>(command), requester, std::nullopt});
    if (s.waiting.size() == 1) work_out_next(app);
}

void CommandsView::work_out_next(App& app) {
    State& s = *state_;
    // A removal of a command no longer in the log (the log was started anew
    // from a text another view wrote) has nothing left to do.
    while (!s.waiting.empty() && s.waiting.front().removing &&
           !s.history.stage(CommandId{*s.waiting.front().removing}))
        s.waiting.pop_front();
    // Saving or an agent's call waits until the commands waiting have joined
    // the log and their text is written.
    if (s.waiting.empty()) {
        tovik_document::Document::release(s.document, app, s.id);
        return;
    }
    tovik_document::Document::hold(s.document, app, s.self, {});
    const auto bytes = s.history.document().size();
    if (const auto removing = s.waiting.front().removing) {
        app.background<tovik_commands::history::History>(
            [work = s.history.work_removing(CommandId{*removing}), bytes] {
                return tovik_common::large::in_turn(bytes, work);
            },
            [self = s.self, before = s.history.shared_document(), next = s.history.next_id()](
                tovik_commands::history::History after, App& app) {
                if (auto view = self.upgrade())
                    app.update(*view, [&](CommandsView& v, App& app) {
                        v.removed_away(std::move(after), before, next, app);
                    });
            });
        return;
    }
    // In its turn with the other work on large texts.
    app.background<tovik_commands::history::WorkedOut>(
        [work = s.history.work_after_last(*s.waiting.front().command), bytes] {
            return tovik_common::large::in_turn(bytes, work);
        },
        [self = s.self](tovik_commands::history::WorkedOut worked, App& app) {
            if (auto view = self.upgrade())
                app.update(*view, [&](CommandsView& v, App& app) {
                    v.worked_out(std::move(worked), app);
                });
        });
}

void CommandsView::removed_away(tovik_commands::history::History after, SharedText before,
                                CommandId next, App& app) {
    State& s = *state_;
    if (s.waiting.empty() || !s.waiting.front().removing) return;
    // The log changed meanwhile: the removal is worked out again on it.
    if (s.history.shared_document() != before || s.history.next_id() != next) {
        work_out_next(app);
        return;
    }
    const auto id = *s.waiting.front().removing;
    s.waiting.pop_front();
    s.history = std::move(after);
    left(id, app);
    work_out_next(app);
}

void CommandsView::worked_out(tovik_commands::history::WorkedOut worked, App& app) {
    State& s = *state_;
    if (s.waiting.empty()) return;
    // The log changed meanwhile (a command removed, the text written by
    // another view): the command is worked out again on the text it ends with.
    const auto id = s.history.append(std::move(worked));
    if (!id) {
        work_out_next(app);
        return;
    }
    const auto requester = s.waiting.front().requester;
    s.waiting.pop_front();
    joined(*id, requester, app);
    work_out_next(app);
}

void CommandsView::joined(CommandId id, std::optional<tovik_ui::EntityId> requester, App& app) {
    State& s = *state_;
    s.position = Position::end();
    s.appended = true;
    s.log_scroll.scroll_to_item(s.history.stages().size());
    std::optional<Write> write;
    std::optional<std::string> reason;
    if (const auto* stage = s.history.stage(id)) {
        if (stage->result) {
            Write w;
            tovik_document::TextEdit edit;
            for (const auto& e : stage->result->edit())
                edit.edits.push_back(
                    {e.old_range.start, e.old_range.end, e.new_range.start, e.new_range.end});
            if (!edit.edits.empty()) w.edit = std::move(edit);
            w.remaps = stage->result->remap();
            write = std::move(w);
        } else {
            reason = stage->result.error().message();
        }
    }
    changed(std::move(write), app);
    if (requester) {
        tovik_document::Answer answer;
        answer.requester = *requester;
        answer.refusal = std::move(reason);
        answer.command = id.value;
        tovik_document::Document::answer(s.document, app, std::move(answer));
    }
}

void CommandsView::changed(std::optional<Write> write, App& app) {
    State& s = *state_;
    SharedText text = s.shown_text();
    std::optional<tovik_document::TextEdit> edit;
    std::vector<tovik_xml_patch::remap::Remap> remaps;
    if (write) {
        edit = std::move(write->edit);
        remaps = std::move(write->remaps);
    }
    // While an earlier state is shown, a save still writes the end of the log.
    tovik_document::Document::set_latest(
        s.document, app, s.position == Position::end() ? nullptr : s.history.shared_document());
    tovik_document::Document::rewrite(s.document, app, std::move(text), std::move(edit),
                                      std::move(remaps), s.id);
    refresh(app);
    look_ahead(app);
}

void CommandsView::execute(Window& window, App& app) {
    State& s = *state_;
    auto command = s.draft.command(app);
    if (!command || !*command) return;
    carry_out(**command, std::nullopt, app);
    drop(app);
    window.focus(s.line.focus);
}

void CommandsView::refresh(App& app) {
    State& s = *state_;
    // The texts are shared with the history (and the base and the shown
    // text with the document): background work holds them without a copy.
    std::vector<SharedText> texts{s.history.shared_base()};
    for (const auto& stage : s.history.stages()) texts.push_back(stage.shared_text);
    const auto shared = [&](std::size_t i) { return texts[i]; };
    std::vector<std::uint64_t> digests;
    digests.reserve(texts.size());
    // A push only appends: the texts before the new one are those digested.
    if (s.appended && s.digests.size() + 1 == texts.size()) digests = s.digests;
    s.appended = false;
    // A text digested before (the same shared text) keeps its digest: a
    // long one takes long to read.
    std::unordered_map<const std::string*, std::uint64_t> before;
    for (std::size_t i = 0; i < s.digested.size() && i < s.digests.size(); ++i)
        before.emplace(s.digested[i].get(), s.digests[i]);
    for (std::size_t i = digests.size(); i < texts.size(); ++i) {
        const auto known = before.find(texts[i].get());
        digests.push_back(known != before.end() ? known->second : digest(*texts[i]));
    }
    s.digested = texts;
    std::erase_if(s.known, [&](const auto& entry) {
        return std::find(digests.begin(), digests.end(), entry.first) == digests.end();
    });
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (s.known.contains(digests[i])) continue;
        if (texts[i]->size() <= tovik_document::READ_AT_ONCE) {
            s.known.emplace(digests[i], Known{tovik_commands::facts::Facts::read(*texts[i]),
                                              check::Checking{}, nullptr});
            continue;
        }
        s.known.emplace(digests[i], Known{{}, check::Checking{}, nullptr, true});
        read_facts(digests[i], shared(i), app);
    }
    s.digests = std::move(digests);
    std::unordered_map<std::uint64_t, std::vector<std::string>> summaries;
    for (const auto& stage : s.history.stages()) {
        auto known = s.summaries.find(stage.id.value);
        summaries.emplace(stage.id.value, known != s.summaries.end()
                                              ? std::move(known->second)
                                              : words::arguments(stage.action));
    }
    s.summaries = std::move(summaries);
    look_draft(app);
    s.to_check.clear();
    for (std::size_t i = texts.size(); i-- > 0;) {
        const auto& k = s.known.at(s.digests[i]);
        if (std::holds_alternative<check::Checking>(k.check))
            s.to_check.emplace_back(s.digests[i], shared(i));
    }
    reoffer();
    start_checking(app);
}

void CommandsView::read_facts(std::uint64_t d, SharedText text, App& app) {
    app.background<tovik_commands::facts::Facts>(
        [text = std::move(text)] { return tovik_commands::facts::Facts::read(*text); },
        [self = state_->self, d](tovik_commands::facts::Facts facts, App& app) {
            auto view = self.upgrade();
            if (!view) return;
            // A text that left the log meanwhile is not known any more.
            const State& s = (*view)->state();
            auto it = s.known.find(d);
            if (it == s.known.end() || !it->second.reading) return;
            app.update(*view, [&](CommandsView& v, App&) {
                Known& k = v.state_->known.at(d);
                k.facts = std::move(facts);
                k.reading = false;
                v.reoffer();
            });
        });
}

void CommandsView::start_checking(App& app) {
    State& s = *state_;
    const std::uint64_t generation = ++s.generations;
    s.checking = Task{generation, std::nullopt};
    if (!s.pool) return;
    check_next(generation, 0, app);
}

void CommandsView::check_next(std::uint64_t generation, std::size_t at, App& app) {
    State& s = *state_;
    if (!s.checking || s.checking->generation != generation) return;
    if (at >= s.to_check.size()) {
        s.checking.reset();
        return;
    }
    const std::uint64_t d = s.to_check[at].first;
    const bool long_text = s.to_check[at].second->size() > tovik_document::READ_AT_ONCE;
    validate(app, s.pool, s.to_check[at].second, s.self,
             [generation, at, d, long_text](CommandsView& self,
                                            tovik_validation::pool::SharedAnswer answer, App& app) {
                 State& s = *self.state_;
                 if (!s.checking || s.checking->generation != generation) return;
                 if (!answer) {
                     self.checked(generation, at, d, check::NotChecked{answer.error().message()},
                                  nullptr, app);
                     return;
                 }
                 auto report = std::move(*answer);
                 if (!long_text) {
                     check::Done done{check::Verdict::of(*report)};
                     self.checked(generation, at, d, std::move(done), std::move(report), app);
                     return;
                 }
                 // The verdict of a long text's report reads each of its errors,
                 // which may be hundreds of thousands: away from the window.
                 app.background<check::Verdict>(
                     [report] { return check::Verdict::of(*report); },
                     [self = s.self, generation, at, d, report](check::Verdict verdict, App& app) {
                         if (auto view = self.upgrade())
                             app.update(*view, [&](CommandsView& v, App& app) {
                                 v.checked(generation, at, d, check::Done{std::move(verdict)},
                                           report, app);
                             });
                     });
             });
}

void CommandsView::checked(std::uint64_t generation, std::size_t at, std::uint64_t digest,
                           check::Check check,
                           std::shared_ptr<const tovik_validation_core::Report> report, App& app) {
    State& s = *state_;
    if (!s.checking || s.checking->generation != generation) return;
    if (auto it = s.known.find(digest); it != s.known.end()) {
        it->second.check = std::move(check);
        if (report) it->second.report = std::move(report);
    }
    reoffer();
    check_next(generation, at + 1, app);
}

void CommandsView::remove(std::uint64_t id, App& app) {
    State& s = *state_;
    const auto* stage = s.history.stage(CommandId{id});
    if (!stage) return;
    // On a long text every later command is applied again: that is worked
    // out away from the window, in its turn with the commands waiting.
    if (s.waiting.empty() && s.history.document().size() <= tovik_document::READ_AT_ONCE) {
        s.history.remove(CommandId{id});
        left(id, app);
        return;
    }
    for (const auto& w : s.waiting)
        if (w.removing == id) return;
    s.waiting.push_back(
        {std::make_shared<const tovik_commands::meta::Meta>(stage->action), std::nullopt, id});
    if (s.waiting.size() == 1) work_out_next(app);
}

void CommandsView::left(std::uint64_t id, App& app) {
    State& s = *state_;
    s.expanded.erase(id);
    if (s.position == Position::after_command(id)) s.position = Position::end();
    changed(std::nullopt, app);
}

void CommandsView::watch(Position requested, bool shown, App& app) {
    State& s = *state_;
    if (shown) {
        s.position = Position::end();
    } else {
        s.position = requested;
        const auto& stages = s.history.stages();
        if (requested.kind == Position::Kind::After && !stages.empty() &&
            stages.back().id.value == requested.after)
            s.position = Position::end();
    }
    changed(std::nullopt, app);
}

void CommandsView::to_end(App& app) {
    state_->position = Position::end();
    changed(std::nullopt, app);
}

void CommandsView::toggle_steps(std::uint64_t id, App&) {
    State& s = *state_;
    if (!s.expanded.erase(id)) s.expanded.insert(id);
}

std::optional<std::string> CommandsView::detour() const {
    const State& s = *state_;
    switch (s.position.kind) {
        case Position::Kind::End:
            return std::nullopt;
        case Position::Kind::Arrived:
            return std::string("the document as it arrived");
        case Position::Kind::After:
            return fmt::format("the state after {}", CommandId{s.position.after}.to_string());
    }
    return std::nullopt;
}

// --- look-ahead

void CommandsView::cancel_looking(App& app) {
    State& s = *state_;
    if (s.looking && s.looking->timer) app.cancel(*s.looking->timer);
    s.looking.reset();
    s.looking_for->store(0);
}

void CommandsView::look_ahead(App& app) {
    State& s = *state_;
    auto command = s.draft.command(app);
    if (!command) {
        s.ahead = ahead::Idle{};
        cancel_looking(app);
        return;
    }
    if (!*command) {
        s.ahead = ahead::Refused{command->error().message()};
        cancel_looking(app);
        return;
    }
    const Known* current = s.current();
    const auto* done = current ? std::get_if<check::Done>(&current->check) : nullptr;
    cancel_looking(app);
    s.ahead = ahead::Checking{};
    if (!done || !s.pool) return;

    const std::uint64_t generation = ++s.generations;
    SharedText text = s.history.shared_document();
    auto before = std::make_shared<const std::vector<std::uint64_t>>(done->verdict.keys);
    auto before_report =
        current->report ? current->report : std::make_shared<const tovik_validation_core::Report>();
    auto meta = std::make_shared<const tovik_commands::meta::Meta>(std::move(**command));
    auto pool = s.pool;
    auto self = s.self;
    auto looking_for = s.looking_for;
    looking_for->store(generation);
    auto is_current = [generation](const CommandsView& view) {
        const auto& looking = view.state_->looking;
        return looking && looking->generation == generation;
    };
    // The answer, when the look-ahead is still the view's current one.
    auto settle = [self, is_current](Ahead ahead, App& app) {
        auto view = self.upgrade();
        if (!view || !is_current(view->get())) return;
        app.update(*view, [&](CommandsView& v, App&) {
            v.state_->ahead = std::move(ahead);
            v.state_->looking.reset();
        });
    };
    // The command is applied, its result checked and the answer worked out
    // away from the window: on a long text each of them takes long. A long
    // text is applied in its turn with the other work on large texts, and
    // not at all when a later look-ahead came meanwhile (none: not tried).
    using Tried = std::optional<std::expected<SharedText, std::string>>;
    const auto timer = app.after(std::chrono::milliseconds(400), [=](App& app) {
        auto view = self.upgrade();
        if (!view || !is_current(view->get())) return;
        app.update(*view, [&](CommandsView& v, App&) { v.state_->looking->timer.reset(); });
        app.background<Tried>(
            [text, meta, looking_for, generation]() -> Tried {
                return tovik_common::large::in_turn(text->size(), [&]() -> Tried {
                    if (looking_for->load() != generation) return std::nullopt;
                    auto applied = apply_ahead(text, *meta);
                    if (!applied) return std::unexpected(applied.error().message());
                    return std::make_shared<const std::string>(std::move(applied->text));
                });
            },
            [=](Tried tried, App& app) {
                auto view = self.upgrade();
                if (!tried || !view || !is_current(view->get())) return;
                if (!*tried) {
                    settle(ahead::Refused{std::move(*tried).error()}, app);
                    return;
                }
                const SharedText after = **tried;
                validate(
                    app, pool, after, self,
                    [=](CommandsView& v, tovik_validation::pool::SharedAnswer answer, App& app) {
                        if (!is_current(v)) return;
                        if (!answer) {
                            v.state_->ahead = ahead::Failed{answer.error().message()};
                            v.state_->looking.reset();
                            return;
                        }
                        app.background<Ahead>(
                            [=, answer = std::move(answer)] {
                                return ahead_of(*text, *before, *before_report, *after, **answer);
                            },
                            settle);
                    });
            });
    });
    s.looking = Task{generation, timer};
}

// --- the console

void CommandsView::look_draft(App& app) {
    State& s = *state_;
    if (s.draft.tool == nullptr) return;
    const SharedText& text = s.history.shared_document();
    draft::Lookup lookup = s.draft.lookup();
    if (s.looked && s.looked->text == text && s.looked->scope == lookup.scope) return;
    s.looked = State::Looked{text, lookup.scope};
    if (text->size() <= tovik_document::READ_AT_ONCE) {
        s.drafting_for->store(0);
        s.draft.take(draft::look_up(lookup, *text));
        return;
    }
    // Until the look comes the lists show the last one; a choice it drops
    // changes the command, which is then checked ahead again.
    const std::uint64_t generation = ++s.generations;
    s.drafting_for->store(generation);
    s.draft.reading = true;
    using Found = std::optional<draft::Found>;
    app.background<Found>(
        [lookup = std::move(lookup), text, wanted = s.drafting_for, generation]() -> Found {
            return tovik_common::large::in_turn(text->size(), [&]() -> Found {
                if (wanted->load() != generation) return std::nullopt;
                return draft::look_up(lookup, *text);
            });
        },
        [self = s.self, generation](Found found, App& app) {
            auto view = self.upgrade();
            if (!found || !view || (*view)->state().drafting_for->load() != generation) return;
            app.update(*view, [&](CommandsView& v, App& app) {
                v.state_->drafting_for->store(0);
                if (v.state_->draft.take(std::move(*found))) v.look_ahead(app);
            });
        });
}

namespace {
// What the composer holds is not written until its command runs; while a
// value typed there waits, the tab keeps it as work closing would lose.
void keep_composed(State& s, bool composed, App& app) {
    s.composed = composed;
    tovik_document::Document::keep(s.document, app, s.self, composed);
}
}  // namespace

void CommandsView::watch_inputs(Window& window, App& app) {
    State& s = *state_;
    const auto self = s.self;
    Window* at = &window;
    // Enter in a text input runs the command; every other event of an input
    // checks ahead again.
    auto input = [&](const std::string& key, const tovik_ui::Entity<tovik_ui::TextInput>& e) {
        s.draft.subscriptions.push_back(app.subscribe<tovik_ui::InputEvent>(
            e, std::function<void(const tovik_ui::InputEvent&, App&)>(tovik_ui::listener(
                   self, [key, at](CommandsView& v, const tovik_ui::InputEvent& ev, App& app) {
                       if (ev.kind == tovik_ui::InputEvent::Kind::Change)
                           keep_composed(*v.state_, true, app);
                       v.input_event(key, ev.kind == tovik_ui::InputEvent::Kind::PressEnter, *at,
                                     app);
                   }))));
    };
    auto other = [&]<class E, class T>(const std::string& key, const tovik_ui::Entity<T>& e) {
        s.draft.subscriptions.push_back(
            app.subscribe<E>(e, std::function<void(const E&, App&)>(tovik_ui::listener(
                                    self, [key, at](CommandsView& v, const E&, App& app) {
                                        keep_composed(*v.state_, true, app);
                                        if constexpr (std::is_same_v<E, tovik_ui::TypingEvent>)
                                            return;
                                        v.input_event(key, false, *at, app);
                                    }))));
    };
    // A search's query narrows its list as it is typed.
    for (const auto& [key, search] : s.draft.searches)
        s.draft.subscriptions.push_back(app.subscribe<tovik_ui::InputEvent>(
            search.input, std::function<void(const tovik_ui::InputEvent&, App&)>(tovik_ui::listener(
                              self, [key](CommandsView& v, const tovik_ui::InputEvent&, App&) {
                                  v.state_->draft.search(key);
                              }))));
    for (const auto& [key, c] : s.draft.controls) {
        if (const auto* t = std::get_if<draft::control::Text>(&c)) {
            input(key, t->input);
            continue;
        }
        const auto* f = std::get_if<draft::control::Field>(&c);
        if (!f) continue;
        using Editor = tovik_document_fields::Editor;
        const auto& control = f->editor.control();
        if (const auto* l = std::get_if<Editor::Line>(&control)) input(key, l->input);
        if (const auto* a = std::get_if<Editor::Area>(&control)) input(key, a->input);
        if (const auto* n = std::get_if<Editor::Number>(&control)) input(key, n->input);
        if (const auto* d = std::get_if<Editor::Date>(&control)) {
            other.template operator()<tovik_ui::DatePickerEvent>(key, d->picker);
            other.template operator()<tovik_ui::TypingEvent>(key, d->picker);
        }
        if (const auto* k = std::get_if<Editor::Code>(&control)) {
            other.template operator()<tovik_ui::SelectEvent>(key, k->select);
            other.template operator()<tovik_ui::TypingEvent>(key, k->select);
        }
    }
}

void CommandsView::reoffer() {
    State& s = *state_;
    if (s.line.typed() || s.line.selected != 0) return;
    std::vector<tovik_commands::suggest::Suggestion> suggestions;
    if (const Known* k = s.current(); k && !k->reading) {
        tovik_commands::suggest::Findings findings;
        const auto* done = std::get_if<check::Done>(&k->check);
        if (done) {
            findings.terms = done->verdict.terms;
            findings.rules = done->verdict.rules;
        }
        suggestions = tovik_commands::suggest::next(s.catalogue->offers, k->facts,
                                                    done ? &findings : nullptr);
    }
    s.offer = s.catalogue->offer(suggestions);
    s.suggestions = std::move(suggestions);
}

std::optional<std::size_t> CommandsView::drafted_row() const {
    const State& s = *state_;
    if (s.draft.tool == nullptr) return std::nullopt;
    const auto position = s.catalogue->position_of(s.draft.tool->name);
    if (!position) return std::nullopt;
    for (std::size_t row = 0; row < s.offer.order.size(); ++row)
        if (s.offer.order[row] == *position) return row;
    return std::nullopt;
}

void CommandsView::line_key(std::string_view key, bool control, std::string_view text,
                            Window& window, App& app) {
    State& s = *state_;
    const auto k = console::action::key_of(key, control);
    if (s.draft.writing(window, app)) {
        if (k == console::action::Key::Escape) back_to_list(window, app);
        return;
    }
    const auto rows = console::filter::matches(s.line.query, s.offer.actions);
    using Key = console::action::Key;
    // What opens the list: a step through it, or a character typed. A
    // modifier pressed alone (the first half of every Ctrl-…) and a command
    // key the console has no use for open nothing.
    const bool opens = k ? (k == Key::Up || k == Key::Down) : !text.empty() && !control;
    if (opens && !s.line.open) {
        s.line.open = true;
        window.focus(s.line.focus);
    }
    if (k == Key::Down) {
        s.line.selected = console::filter::step(s.line.selected, rows.size(), 1);
    } else if (k == Key::Up) {
        s.line.selected = console::filter::step(s.line.selected, rows.size(), -1);
    } else if (k == Key::Enter) {
        if (s.line.open) {
            if (s.line.selected < rows.size()) take(rows[s.line.selected], window, app);
        } else if (s.draft.tool != nullptr) {
            execute(window, app);
        } else {
            open_picker(window, app);
        }
        return;
    } else if (k == Key::Escape) {
        if (s.line.typed()) {
            s.line.query.clear();
            s.line.selected = 0;
        } else {
            drop(app);
            s.line.open = false;
        }
    } else if (k == Key::Backspace) {
        if (s.line.typed()) {
            s.line.pop();
            s.line.selected = 0;
        } else {
            drop(app);
        }
    } else if (!text.empty()) {
        s.line.query += text;
        s.line.selected = 0;
    }
}

void CommandsView::back_to_list(Window& window, App& app) {
    State& s = *state_;
    s.line.selected = 0;
    if (const auto row = drafted_row()) {
        const auto rows = console::filter::matches(s.line.query, s.offer.actions);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i] == *row) s.line.selected = i;
    }
    open_picker(window, app);
}

void CommandsView::open(Window& window, App& app) { back_to_list(window, app); }

void CommandsView::open_picker(Window& window, App&) {
    State& s = *state_;
    s.line.open = true;
    window.focus(s.line.focus);
}

void CommandsView::take(std::size_t row, Window& window, App& app) {
    State& s = *state_;
    if (row >= s.offer.actions.size()) return;
    if (drafted_row() == row) {
        s.line.query.clear();
        s.line.selected = 0;
        s.line.open = false;
        if (!s.draft.focus_first(window, app)) window.focus(s.line.focus);
        return;
    }
    pick(s.offer.order[row], window, app);
}

void CommandsView::pick(std::size_t position, Window& window, App& app) {
    State& s = *state_;
    if (position >= s.catalogue->offers.tools.size()) return;
    const Known* k = s.current();
    const std::string line = k && !k->reading ? k->facts.next_line : std::string("1");
    s.draft.start(*s.catalogue->offers.tools[position], line, window, app);
    keep_composed(s, false, app);
    s.looked.reset();
    look_draft(app);
    watch_inputs(window, app);
    // A new composer starts at its first field, and the log, made lower by
    // it, shows its last entry.
    s.arguments_scroll.set_offset(0);
    s.log_scroll.scroll_to_item(s.history.stages().size());
    s.line.query.clear();
    s.line.selected = 0;
    s.line.open = false;
    if (!s.draft.focus_first(window, app)) window.focus(s.line.focus);
    look_ahead(app);
}

void CommandsView::drop(App& app) {
    State& s = *state_;
    s.draft = draft::Draft{};
    keep_composed(s, false, app);
    s.looked.reset();
    s.drafting_for->store(0);
    s.line.query.clear();
    s.line.selected = 0;
    s.ahead = ahead::Idle{};
    cancel_looking(app);
}

void CommandsView::clear_field(std::string_view key, Window& window, App& app) {
    State& s = *state_;
    const bool had_focus = s.draft.writing_at(key, window, app);
    s.draft.clear(key);
    if (had_focus && !s.draft.focus_first(window, app)) window.focus(s.line.focus);
    look_ahead(app);
}

void CommandsView::choose(std::string_view key, std::size_t index, App& app) {
    State& s = *state_;
    if (s.draft.toggle(key, index)) look_draft(app);
    look_ahead(app);
}

void CommandsView::input_event(std::string_view, bool enter, Window& window, App& app) {
    if (enter) {
        execute(window, app);
        return;
    }
    look_ahead(app);
}

void CommandsView::type_into(std::string_view key, std::string_view text, Window& window,
                             App& app) {
    state_->draft.set_text(key, text, window, app);
    input_event(key, false, window, app);
}

}  // namespace tovik_document_view_commands
