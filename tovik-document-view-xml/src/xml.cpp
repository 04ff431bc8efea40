#include <tovik_document_view_xml/grammar.hpp>
#include <tovik_document_view_xml/mark.hpp>
#include <tovik_document_view_xml/text.hpp>
#include <tovik_document_view_xml/xml.hpp>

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
    view.base_ = document->text();
    CodeEditor editor(grammar::LANGUAGE, document->text());
    editor.set_gutter(Gutter::LineNumbers);
    editor.set_gutter_menu("Zeilennummern", "BT-Nummern");
    editor.set_disabled(document->source.not_utf8);
    view.editor_ = app.insert(std::move(editor));
    const auto appearance = tovik_gui_next::tokens::current::current(app);
    view.stamp_ = {appearance.scheme, appearance.light};

    auto entity = app.insert(std::move(view));
    entity.get_mut().self_ = entity.downgrade();
    entity.get_mut().self_id_ = entity.id();
    auto weak = entity.downgrade();
    auto& subs = entity.get_mut().subscriptions_;

    subs.push_back(app.subscribe<tovik_document::DocumentEvent>(
        document, entity,
        std::function<void(XmlView&, const tovik_document::DocumentEvent&, App&)>(
            [](XmlView& v, const tovik_document::DocumentEvent& ev, App& app) {
                if (std::holds_alternative<event::Opened>(ev)) {
                    v.pull(std::nullopt, app);
                    v.name_lines(app);
                } else if (const auto* w = std::get_if<event::Written>(&ev)) {
                    if (w->writer != v.self_id_) v.pull(w->edit, app);
                    v.name_lines(app);
                } else if (std::holds_alternative<event::ActiveChanged>(ev)) {
                    const auto a = tovik_gui_next::tokens::current::current(app);
                    v.stamp_ = {a.scheme, a.light};
                    v.mark_active(app);
                } else if (const auto* r = std::get_if<event::Reveal>(&ev)) {
                    v.reveal(r->anchor, app);
                }
            })));
    subs.push_back(app.subscribe<tovik_ui::editor::Changed>(
        entity->editor_, entity,
        std::function<void(XmlView&, const tovik_ui::editor::Changed&, App&)>(
            [](XmlView& v, const tovik_ui::editor::Changed&, App& app) {
                v.schedule_write_back(app);
            })));
    subs.push_back(app.observe(entity.get_mut().editor_.id(), [weak](App& app) {
        if (auto self = weak.upgrade()) self->get_mut().report_cursor(app);
    }));
    // The mark takes the colours of the current appearance; render only reads
    // state, so the change of colours is followed here.
    subs.push_back(app.observe_global<tovik_gui_next::tokens::Appearance>([weak](App& app) {
        auto self = weak.upgrade();
        if (!self) return;
        const auto a = tovik_gui_next::tokens::current::current(app);
        const Stamp now{a.scheme, a.light};
        if (now == (*self)->stamp_) return;
        self->get_mut().stamp_ = now;
        self->get_mut().mark_active(app);
    }));

    entity.get_mut().name_lines(app);
    return entity;
}

void XmlView::pull(const std::optional<tovik_document::TextEdit>& edit, App& app) {
    const std::string& text = document_->text();
    app.update(editor_, [&](CodeEditor& ed, App&) {
        // A text read with replacement characters only shows what it holds.
        ed.set_disabled(document_->source.not_utf8);
        // While the document holds no text its note is shown; the editor keeps
        // its last text.
        if (text.empty()) return;
        if (ed.buffer().size() == text.size() && ed.text() == text) return;
        bool done = false;
        if (edit && write_task_) {
            // Typing not yet written back is never lost silently: a write
            // elsewhere that keeps clear of it is carried over it, and the
            // pending write-back then writes the merged text.
            const std::string typed = ed.text();
            if (auto moved = text::over_typing(edit->edits, base_, typed, text)) {
                if (ed.replace_all(utf16_replacements(ed.buffer(), *moved, text))) {
                    base_ = text;
                    cursor_ = cursor_of(ed);
                    return;
                }
            }
            // It overlaps the typing: the document's text wins, as a step the
            // user can undo to bring the typing back.
            app.cancel(*write_task_);
            write_task_.reset();
            ed.replace_text(text);
            base_ = text;
            cursor_ = cursor_of(ed);
            return;
        }
        if (edit) {
            if (auto sorted = text::replaceable(edit->edits, text, ed.buffer().size()))
                done = ed.replace_all(utf16_replacements(ed.buffer(), *sorted, text)) &&
                       ed.text() == text;
        }
        if (!done) ed.set_text(text);
        base_ = text;
        cursor_ = cursor_of(ed);
    });
}

void XmlView::name_lines(App& app) {
    const std::uint64_t generation = ++labels_generation_;
    auto weak = self_;
    app.background<mark::Labels>([text = document_->text()] { return mark::name_lines(text); },
                                 [weak, generation](mark::Labels labels, App& app) {
                                     auto self = weak.upgrade();
                                     if (!self || (*self)->labels_generation_ != generation) return;
                                     const auto& editor = (*self)->editor_;
                                     if (editor->line_labels() == labels) return;
                                     app.update(editor, [&](CodeEditor& ed, App&) {
                                         ed.set_line_labels(std::move(labels));
                                     });
                                 });
}

void XmlView::schedule_write_back(App& app) {
    if (write_task_) app.cancel(*write_task_);
    auto weak = self_;
    write_task_ = app.after(WRITE_BACK, [weak](App& app) {
        if (auto self = weak.upgrade()) self->get_mut().write_back(app);
    });
}

void XmlView::write_back(App& app) {
    write_task_.reset();
    // Text still being composed is not the user's yet: wait for it.
    if (editor_->marked()) return schedule_write_back(app);
    std::string text = editor_->text();
    cursor_ = cursor_of(editor_.get());
    base_ = text;
    tovik_document::Document::set_xml(document_, app, std::move(text), self_id_);
    tovik_document::Document::locate(document_, app, cursor_);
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
