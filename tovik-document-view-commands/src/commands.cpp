#include <tovik_document_view_commands/commands.hpp>

#include <tovik_commands/history.hpp>
#include <tovik_designsystem/designsystem.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <fmt/format.h>

namespace tovik_document_view_commands {

namespace {

using tovik_commands::history::History;
using tovik_document::DocumentEvent;
namespace event = tovik_document::event;

// Adopts the document's text as the log's current text.
void adopt(std::unique_ptr<History>& log, const std::string& text) {
    if (log && log->document() == text) return;
    log = std::make_unique<History>(text);
}

void carry_out(CommandsView& self, std::unique_ptr<History>& log, const tovik_document::Handle& doc,
               tovik_ui::EntityId me, const event::Run& run, tovik_ui::App& app) {
    adopt(log, doc->text());
    const auto id = log->push(*run.command);
    const auto* stage = log->stage(id);
    tovik_document::Answer answer;
    answer.requester = run.requester.value_or(0);
    if (!stage->result) {
        answer.refusal = stage->result.error().message();
    } else {
        tovik_document::TextEdit edit;
        for (const auto& e : stage->result->edit())
            edit.edits.push_back(
                {e.old_range.start, e.old_range.end, e.new_range.start, e.new_range.end});
        std::optional<tovik_document::TextEdit> maybe;
        if (!edit.edits.empty()) maybe = std::move(edit);
        tovik_document::Document::rewrite(doc, app, log->document(), std::move(maybe),
                                          stage->result->remap(), me);
    }
    (void)self;
    tovik_document::Document::answer(doc, app, std::move(answer));
    app.notify(me);
}

}  // namespace

CommandsView::CommandsView() = default;
CommandsView::~CommandsView() = default;
CommandsView::CommandsView(CommandsView&&) noexcept = default;
CommandsView& CommandsView::operator=(CommandsView&&) noexcept = default;

tovik_ui::Entity<CommandsView> CommandsView::make(
    tovik_document::Handle document, std::shared_ptr<tovik_validation::pool::ValidatorPool> pool,
    tovik_ui::App& app) {
    CommandsView view;
    view.document_ = document;
    view.pool_ = std::move(pool);
    if (document->loaded) adopt(view.log_, document->text());
    auto entity = app.insert(std::move(view));
    const tovik_ui::EntityId me = entity.id();
    auto weak_doc = document.downgrade();
    entity->subscriptions_.push_back(app.subscribe<DocumentEvent>(
        document, entity,
        std::function<void(CommandsView&, const DocumentEvent&, tovik_ui::App&)>(
            [me, weak_doc](CommandsView& self, const DocumentEvent& ev, tovik_ui::App& app) {
                auto doc = weak_doc.upgrade();
                if (!doc) return;
                if (std::holds_alternative<event::Opened>(ev)) {
                    adopt(self.log_, (*doc)->text());
                } else if (const auto* w = std::get_if<event::Written>(&ev)) {
                    if (w->writer != me) adopt(self.log_, (*doc)->text());
                } else if (const auto* run = std::get_if<event::Run>(&ev)) {
                    carry_out(self, self.log_, *doc, me, *run, app);
                }
            })));
    return entity;
}

std::size_t CommandsView::count() const { return log_ ? log_->stages().size() : 0; }

void CommandsView::open(tovik_ui::Window& window, tovik_ui::App&) { window.focus(focus_); }

tovik_ui::Element CommandsView::render(tovik_ui::Window&, tovik_ui::App& app) {
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    auto body = tovik_ui::div().flex_col().grow(1).track_focus(focus_).child(
        tovik_designsystem::note("History", t.text[2]));
    if (log_)
        for (const auto& stage : log_->stages())
            body.child(
                tovik_ui::div()
                    .padding(tovik_ui::Edges::xy(8, 2))
                    .child(fmt::format("{} {}", stage.id.to_string(), stage.action.headline())));
    return body;
}

}  // namespace tovik_document_view_commands
