#pragma once

// The editing actions as console entries: every catalogue tool once as a
// console action, in the suggestion table's order, and the list as offered
// with the suggested next commands on top.

#include <tovik_commands/suggest.hpp>
#include <tovik_gui_next/parts/console.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

namespace tovik_document_view_commands::catalogue {

using tovik_gui_next::parts::console::action::Action;

// The family text of a tool's family number ("Document kind", "Raw" ...).
std::string_view family_text(std::size_t family);

// The console entry of one tool: its label, family, terms, keywords, hint and
// priority value.
Action action(const tovik_commands::meta::tool::Tool& tool);

// The console list as offered: the rows and each row's catalogue position.
struct Offer {
    std::vector<Action> actions;
    std::vector<std::size_t> order;
};

struct Catalogue {
    tovik_commands::suggest::Offers offers;
    std::vector<Action> actions;  // one per tool of `offers`, in its order

    static Catalogue make();
    // The one catalogue of the process, made on first use (any thread).
    static const Catalogue& shared();
    // The suggested entries first (with their reasons), then every other entry
    // in catalogue order.
    Offer offer(const std::vector<tovik_commands::suggest::Suggestion>& suggestions) const;
    // The catalogue position of the first tool with this name.
    std::optional<std::size_t> position_of(std::string_view tool_name) const;
};

}  // namespace tovik_document_view_commands::catalogue
