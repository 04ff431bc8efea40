#include <tovik_document_view_xml/grammar.hpp>
#include <tovik_document_view_xml/mark.hpp>
#include <tovik_document_view_xml/text.hpp>
#include <tovik_document_view_xml/xml.hpp>

#include <tovik_common/large.hpp>
#include <tovik_designsystem/designsystem.hpp>
#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/parts/notice.hpp>
#include <tovik_gui_next/tokens.hpp>
#include <tovik_gui_next/tokens/current.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace tovik_document_view_xml {

namespace {

using tovik_ui::App;
using tovik_ui::Entity;
using tovik_ui::editor::CodeEditor;
using tovik_ui::editor::Gutter;
namespace event = tovik_document::event;

// The replacements in the editor's UTF-16 offsets, each taking its slice of
// the new text.
std::vector<tovik_ui::editor::Replacement> utf16_replacements(
    const tovik_ui::editor::TextBuffer& buffer,
    const std::vector<tovik_document::Replacement>& sorted, std::string_view text) {
    std::vector<tovik_ui::editor::Replacement> out;
    out.reserve(sorted.size());
    for (const auto& r : sorted)
        out.push_back({buffer.utf16_from_byte(r.old_start), buffer.utf16_from_byte(r.old_end),
                       std::string(text.substr(r.new_start, r.new_end - r.new_start))});
    return out;
}

// The editor's cursor as the document hears of it: the end of the text an
// input method is composing, else the selection's moving end.
std::size_t cursor_of(const CodeEditor& ed) {
    if (const auto marked = ed.marked()) return marked->end;
    return ed.cursor_byte();
}

}  // namespace

void init(App&) { grammar::register_language(); }

tovik_ui::Entity<XmlView> XmlView::make(tovik_document::Handle document, tovik_ui::Window&,
                                        App& app) {
    XmlView view;
    view.document_ = document;
    view.base_ = document->shared_text();
    // A long text comes in from the background like a re-read.
    const bool at_once = document->text().size() <= tovik_document::READ_AT_ONCE;
    CodeEditor editor(grammar::LANGUAGE, at_once ? document->text() : std::string_view());
    editor.set_gutter(Gutter::LineNumbers);
    editor.set_gutter_menu("Zeilennummern", "BT-Nummern");
    editor.set_disabled(document->source.not_utf8);
    view.editor_ = app.insert(std::move(editor));
    const auto appearance = tovik_gui_next::tokens::current::current(app);
    view.stamp_ = {appearance.scheme, appearance.light};

    auto entity = app.insert(std::move(view), [&app](XmlView& fresh, const Entity<XmlView>& self) {
        fresh.self_ = self.downgrade();
        fresh.self_id_ = self.id();
        fresh.subscribe(app);
    });
    app.update(entity, [&document, at_once](XmlView& v, App& app) {
        if (!at_once) v.read_in_background(document->shared_text(), app);
        v.name_lines(app);
    });
    return entity;
}

void XmlView::subscribe(App& app) {
    auto weak = self_;
    subscriptions_.push_back(app.subscribe<tovik_document::DocumentEvent>(
        document_,
        std::function<void(const tovik_document::DocumentEvent&, App&)>(
            tovik_ui::listener(weak, [](XmlView& v, const tovik_document::DocumentEvent& ev,
                                        App& app) { v.follow(ev, app); }))));
    subscriptions_.push_back(app.subscribe<tovik_ui::editor::Changed>(
        editor_, std::function<void(const tovik_ui::editor::Changed&, App&)>(
                     tovik_ui::listener(weak, [](XmlView& v, const tovik_ui::editor::Changed&,
                                                 App& app) { v.schedule_write_back(app); }))));
    subscriptions_.push_back(app.observe(editor_.id(), [weak](App& app) {
        auto self = weak.upgrade();
        if (!self || cursor_of((*self)->editor_.get()) == (*self)->cursor_) return;
        app.update(*self, [](XmlView& v, App& app) { v.report_cursor(app); });
    }));
    // The mark takes the colours of the current appearance; render only reads
    // state, so the change of colours is followed here.
    subscriptions_.push_back(
        app.observe_global<tovik_gui_next::tokens::Appearance>([weak](App& app) {
            auto self = weak.upgrade();
            if (!self) return;
            const auto a = tovik_gui_next::tokens::current::current(app);
            const Stamp now{a.scheme, a.light};
            if (now == (*self)->stamp_) return;
            app.update(*self, [now](XmlView& v, App& app) {
                v.stamp_ = now;
                v.mark_active(app);
            });
        }));
}

void XmlView::follow(const tovik_document::DocumentEvent& ev, App& app) {
    if (std::holds_alternative<event::Opened>(ev)) {
        pull(std::nullopt, app);
        name_lines(app);
    } else if (const auto* w = std::get_if<event::Written>(&ev)) {
        if (w->writer != self_id_) pull(w->edit, app);
        name_lines(app);
    } else if (std::holds_alternative<event::ActiveChanged>(ev)) {
        const auto a = tovik_gui_next::tokens::current::current(app);
        stamp_ = {a.scheme, a.light};
        mark_active(app);
    } else if (const auto* r = std::get_if<event::Reveal>(&ev)) {
        reveal(r->anchor, app);
    }
}

XmlView::Work XmlView::work() const {
    if (reading_busy_) return Work::Reading;
    if (writing_busy_) return Work::Writing;
    return Work::None;
}

void XmlView::pull(const std::optional<tovik_document::TextEdit>& edit, App& app) {
    const tovik_document::SharedText shared = document_->shared_text();
    const std::string& text = *shared;
    bool later = false, later_tell = false;
    app.update(editor_, [&](CodeEditor& ed, App&) {
        // A text read with replacement characters only shows what it holds.
        ed.set_disabled(document_->source.not_utf8);
        // While the document holds no text its note is shown; the editor keeps
        // its last text.
        if (text.empty()) return;
        if (ed.buffer().equals(text)) {
            // A reading of an older text under way is stale now.
            if (reading_busy_) ++reading_, reading_busy_ = false;
            base_ = shared;
            return;
        }
        bool done = false;
        if (edit && write_task_) {
            // Typing not yet written back is never lost silently: a write
            // elsewhere that keeps clear of it is carried over it, and the
            // pending write-back then writes the merged text.
            const std::string typed = ed.text();
            if (auto moved = text::over_typing(edit->edits, *base_, typed, text)) {
                if (ed.replace_all(utf16_replacements(ed.buffer(), *moved, text))) {
                    base_ = shared;
                    cursor_ = cursor_of(ed);
                    return;
                }
            }
            // It overlaps the typing: the document's text wins, as a step the
            // user can undo to bring the typing back.
            app.cancel(*write_task_);
            write_task_.reset();
            later_tell = true;
            ed.replace_text(text);
            base_ = shared;
            cursor_ = cursor_of(ed);
            return;
        }
        if (edit && !reading_busy_) {
            if (auto sorted = text::replaceable(edit->edits, text, ed.buffer().size()))
                done = ed.replace_all(utf16_replacements(ed.buffer(), *sorted, text)) &&
                       ed.buffer().equals(text);
        }
        if (!done && text.size() > tovik_document::READ_AT_ONCE) {
            later = true;
            return;
        }
        if (!done) ed.set_text(text);
        if (reading_busy_) ++reading_, reading_busy_ = false;
        base_ = shared;
        cursor_ = cursor_of(ed);
    });
    if (later_tell) tell_pending(app);
    if (later) read_in_background(shared, app);
}

void XmlView::read_in_background(tovik_document::SharedText text, App& app) {
    const std::uint64_t generation = ++reading_;
    reading_busy_ = true;
    auto weak = self_;
    app.background<tovik_ui::editor::TextBuffer>(
        [text] { return tovik_ui::editor::TextBuffer(text); },
        [weak, generation, text](tovik_ui::editor::TextBuffer buffer, App& app) {
            auto self = weak.upgrade();
            if (!self || (*self)->reading_ != generation) return;
            app.update(*self, [&](XmlView& v, App& app) {
                v.reading_busy_ = false;
                // A newer text started its own way into the editor.
                if (v.document_->shared_text() != text) return;
                // The document's text wins over typing not yet written back.
                if (v.write_task_) app.cancel(*v.write_task_), v.write_task_.reset();
                ++v.writing_;
                v.writing_busy_ = false;
                v.tell_pending(app);
                app.update(v.editor_, [&](CodeEditor& ed, App&) {
                    ed.set_buffer(std::move(buffer));
                    v.base_ = text;
                    v.cursor_ = cursor_of(ed);
                });
            });
        });
}

void XmlView::name_lines(App& app) {
    tovik_document::SharedText text = document_->shared_text();
    // The newest naming reads this very text: its labels are on their way,
    // or in the editor.
    if (text && text == labels_text_) return;
    labels_text_ = text;
    const std::uint64_t generation = ++labels_generation_;
    auto weak = self_;
    app.background<mark::Labels>(
        [text = std::move(text)] {
            return tovik_common::large::in_turn(text->size(),
                                                [&] { return mark::name_lines(*text); });
        },
        [weak, generation](mark::Labels labels, App& app) {
            auto self = weak.upgrade();
            if (!self || (*self)->labels_generation_ != generation) return;
            const auto& editor = (*self)->editor_;
            if (editor->line_labels() == labels) return;
            app.update(editor,
                       [&](CodeEditor& ed, App&) { ed.set_line_labels(std::move(labels)); });
        });
}

void XmlView::schedule_write_back(App& app) {
    if (write_task_) app.cancel(*write_task_);
    auto weak = self_;
    write_task_ = app.after(WRITE_BACK, [weak](App& app) {
        if (auto self = weak.upgrade())
            app.update(*self, [](XmlView& v, App& app) { v.write_back(app); });
    });
    tell_pending(app);
}

void XmlView::tell_pending(App& app) {
    if (!write_task_ && !writing_busy_) {
        tovik_document::Document::release(document_, app, self_id_);
        return;
    }
    // Saving or an agent's call does not wait for the pause: the typing is
    // written back now (a long text still joins in the background first).
    tovik_document::Document::hold(document_, app, self_, [weak = self_](App& app) {
        auto self = weak.upgrade();
        if (!self || !(*self)->write_task_) return;
        app.update(*self, [](XmlView& v, App& app) {
            app.cancel(*v.write_task_);
            v.write_back(app);
        });
    });
}

void XmlView::write_back(App& app) {
    write_task_.reset();
    // Text still being composed is not the user's yet: wait for it.
    if (editor_->marked()) return schedule_write_back(app);
    cursor_ = cursor_of(editor_.get());
    const auto& buffer = editor_->buffer();
    if (buffer.size() <= tovik_document::READ_AT_ONCE) return write(buffer.text(), app);
    // A long text is joined on a background thread from a copy of the
    // editor's chunks (which the copy shares); it is written when the editor
    // and the document are still where they were.
    const std::uint64_t generation = ++writing_;
    writing_busy_ = true;
    auto weak = self_;
    app.background<std::string>(
        [copy = buffer] { return copy.text(); },
        [weak, generation, revision = editor_->revision(), before = document_->shared_text()](
            std::string text, App& app) {
            auto self = weak.upgrade();
            if (!self || (*self)->writing_ != generation) return;
            app.update(*self, [&](XmlView& v, App& app) {
                v.writing_busy_ = false;
                // Typed on meanwhile: a newer write-back follows. Written
                // elsewhere meanwhile: the document's text was taken in.
                if (v.editor_->revision() != revision || v.document_->shared_text() != before)
                    return v.tell_pending(app);
                v.write(std::move(text), app);
            });
        });
}

void XmlView::write(std::string text, App& app) {
    // A joining under way is of an older text.
    ++writing_;
    writing_busy_ = false;
    tovik_document::Document::set_xml(document_, app, std::move(text), self_id_);
    base_ = document_->shared_text();
    tovik_document::Document::locate(document_, app, cursor_);
    tell_pending(app);
}

void XmlView::report_cursor(App& app) {
    const std::size_t now = cursor_of(editor_.get());
    if (now == cursor_) return;
    cursor_ = now;
    tovik_document::Document::locate(document_, app, now);
}

void XmlView::mark_active(App& app) {
    const auto& active = document_->active;
    const auto tokens = tovik_gui_next::tokens::Tokens::of(stamp_.scheme, stamp_.light);
    app.update(editor_, [&](CodeEditor& ed, App&) {
        if (active && active->span && active->span->second <= ed.buffer().size() &&
            active->span->first <= active->span->second) {
            const auto [start, end] = *active->span;
            ed.set_marks({{start, end, tovik_designsystem::active_mark(tokens)}});
            // A place on the cursor's own line is in view already: the cursor
            // moving along a long line (which makes the place around it
            // active) must not pull the view back to that place's start.
            const auto& buf = ed.buffer();
            if (buf.line_of(ed.cursor_byte()) != buf.line_of(start)) ed.scroll_to(start, end);
        } else {
            ed.set_marks({});
        }
    });
}

void XmlView::reveal(const tovik_document::Anchor& anchor, App& app) {
    if (!anchor.span) return;
    app.update(editor_, [&](CodeEditor& ed, App&) {
        const std::size_t byte = std::min(anchor.span->first, ed.buffer().size());
        ed.set_cursor(ed.position_of(byte));
    });
}

tovik_ui::Element XmlView::render(tovik_ui::Window&, App& app) {
    using tovik_gui_next::icon::Icon;
    using tovik_gui_next::parts::notice::Notice;
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    const std::string& text = document_->text();
    if (text.empty())
        return tovik_ui::div().flex_col().grow(1).child(tovik_designsystem::note(
            document_->loaded ? "No XML in this file" : "Loading \u2026", t.text[2]));

    auto column = tovik_ui::div().with_id("xml-view").flex_col().grow(1);
    if (text.size() > LARGE_FILE)
        column.child(
            tovik_ui::div()
                .with_id("xml-large-file")
                .margin(tovik_ui::Edges::all(8))
                .child(Notice::make("Large file", t.second_accent, Icon::Info)
                           .body(fmt::format("{} MB \u2014 the editor works out highlighting and "
                                             "wrapping in the foreground; opening and jumping can "
                                             "stall for a moment.",
                                             text.size() / 1'000'000))
                           .into_element()));
    if (const Work w = work(); w != Work::None)
        column.child(tovik_ui::div()
                         .with_id("xml-work")
                         .margin(tovik_ui::Edges::xy(8, 4))
                         .child(tovik_designsystem::note(
                             fmt::format("{} \u2026 {} MB",
                                         w == Work::Reading ? "Reading the invoice"
                                                            : "Writing the text back",
                                         text.size() / 1'000'000),
                             t.text[2])));
    if (document_->source.not_utf8)
        column.child(
            tovik_ui::div()
                .with_id("xml-not-utf8")
                .margin(tovik_ui::Edges::all(8))
                .child(Notice::make("The file is not UTF-8", t.warning, Icon::TriangleAlert)
                           .body("What is shown is an approximation; editing is locked.")
                           .into_element()));
    return std::move(column).child(tovik_ui::div()
                                       .with_id("xml-editor")
                                       .flex_col()
                                       .grow(1)
                                       .child(tovik_ui::editor::code_editor(editor_, app)));
}

}  // namespace tovik_document_view_xml
