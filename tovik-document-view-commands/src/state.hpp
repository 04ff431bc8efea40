#pragma once

// The state of a commands view, shared by its operations and its rendering.

#include <tovik_document_view_commands/catalogue.hpp>
#include <tovik_document_view_commands/check.hpp>
#include <tovik_document_view_commands/commands.hpp>
#include <tovik_document_view_commands/draft.hpp>
#include <tovik_document_view_commands/line.hpp>

#include <tovik_commands/facts.hpp>
#include <tovik_commands/history.hpp>
#include <tovik_commands/meta/framework/verify.hpp>
#include <tovik_commands/suggest.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tovik_validation::pool {
class ValidatorPool;
}
namespace tovik_validation_core {
struct Report;
}

namespace tovik_document_view_commands {

// What is known of one text of the log: its facts, its check and, once
// checked, its report as the after-change check reads reports.
struct Known {
    tovik_commands::facts::Facts facts;
    check::Check check;
    // The check's report, shared with the report view when it shows the same text.
    std::shared_ptr<const tovik_validation_core::Report> report;
    // The facts of a long text are still being read in the background; until
    // they come the record says nothing of the text (no lines, no total, no
    // suggestions).
    bool reading = false;
};

// A running task: a later one of the same kind replaces it, and a task whose
// generation is no longer the current one writes nothing.
struct Task {
    std::uint64_t generation = 0;
    std::optional<tovik_ui::TimerId> timer;
};

struct State {
    tovik_document::Handle document;
    std::shared_ptr<tovik_validation::pool::ValidatorPool> pool;
    tovik_commands::history::History history{std::string()};
    std::unordered_map<std::uint64_t, Known> known;
    std::vector<std::uint64_t> digests;
    // The texts the digests were read from, in the same order.
    std::vector<tovik_document::SharedText> digested;
    std::set<std::uint64_t> expanded;
    // The argument summaries of each command of the log, by its id: worked
    // out once as it joins, not on every frame (a summary reads its whole
    // value, which may be a megabyte).
    std::unordered_map<std::uint64_t, std::vector<std::string>> summaries;
    draft::Draft draft;
    const catalogue::Catalogue* catalogue = &catalogue::Catalogue::shared();
    std::vector<tovik_commands::suggest::Suggestion> suggestions;
    catalogue::Offer offer;
    line::Line line;
    Ahead ahead = ahead::Idle{};
    std::optional<Task> looking;
    // The generation of the look-ahead the view waits for (0: none), read by
    // its work in the background: work that is no longer waited for when its
    // turn comes is not done.
    std::shared_ptr<std::atomic<std::uint64_t>> looking_for =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    // The look at the text for the draft's lists: the generation of the one
    // under way in the background (0: none), read by its work, which is not
    // done when it is no longer waited for; and what the last look was at,
    // which is not looked at again.
    // A value was typed or chosen in the composer since its command was
    // drafted: closing the tab or quitting would throw it away.
    bool composed = false;
    std::shared_ptr<std::atomic<std::uint64_t>> drafting_for =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    struct Looked {
        tovik_document::SharedText text;
        std::optional<std::string> scope;
    };
    std::optional<Looked> looked;
    tovik_ui::ScrollHandle log_scroll;
    // The composer's fields scroll sideways when the console is narrower than they are.
    tovik_ui::ScrollHandle compose_scroll;
    // The composer scrolls upright inside the console when the view is too low for it.
    tovik_ui::ScrollHandle arguments_scroll;
    std::optional<Task> checking;
    tovik_ui::Subscription subscription;
    Position position;
    std::uint64_t counted_in = 0;

    // The view's own handle, for its tasks and handlers.
    tovik_ui::WeakEntity<CommandsView> self;
    tovik_ui::EntityId id = 0;
    std::uint64_t generations = 0;
    // Set while a carried-out command appended one stage: the digests of the
    // earlier texts stand, only the new text needs one.
    bool appended = false;
    // Commands waiting to be worked out away from the window, oldest first;
    // the first is being worked out. A removal waits among them: `removing`
    // names the command to take out, `command` is its action.
    struct Waiting {
        std::shared_ptr<const tovik_commands::meta::Meta> command;
        std::optional<tovik_ui::EntityId> requester;
        std::optional<std::uint64_t> removing;
    };
    std::deque<Waiting> waiting;
    // The texts the checking task still has to check, newest first.
    std::vector<std::pair<std::uint64_t, tovik_document::SharedText>> to_check;

    // The Known record of the current text (the last digest), or null.
    const Known* current() const;
    // The Known record of the state at digest index i, or null.
    const Known* at(std::size_t i) const;
    // The text the position shows.
    const tovik_document::SharedText& shown_text() const;
};

// The drafted command applied to a copy of the text as a run applies it, but
// without validating: the look-ahead validates the result once, on the pool.
std::expected<tovik_commands::meta::Applied, tovik_commands::meta::MetaError> apply_ahead(
    const tovik_document::SharedText& text, const tovik_commands::meta::Meta& command);

// The look-ahead's answer from the pool's report of the result: refused when
// the result has errors the text did not have (as a run would be), else the
// errors fixed, broken and left.
Ahead ahead_of(std::string_view before_text, const std::vector<std::uint64_t>& before_keys,
               const tovik_validation_core::Report& before, std::string_view after_text,
               const tovik_validation_core::Report& after);

}  // namespace tovik_document_view_commands
