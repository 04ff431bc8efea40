// Invoice lines named by their identifier.

#include <tovik_commands/meta/shared/line.hpp>

#include <tovik_commands/meta.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::line {

const std::string_view LINE_REF_DESCRIPTION =
    "Which line the command means — the name the line answers to, not its\n"
    "position.\n"
    "\n"
    "Removing a line shifts every position behind it, so a stored command would\n"
    "address a different line the next time the log runs. BT-126 is the\n"
    "document's own name for a line, BR-21 requires it, and it survives\n"
    "everything that happens to its neighbours.";

std::expected<std::size_t, MetaError> LineRef::resolve(
    const tovik_format_en16931::terms::invoice::Invoice& invoice) const {
    const auto& lines = invoice.lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].identifier || text::trim(lines[i].identifier->text) != id) continue;
        for (std::size_t j = i + 1; j < lines.size(); ++j) {
            if (lines[j].identifier && text::trim(lines[j].identifier->text) == id)
                return std::unexpected(MetaError{MetaError::DuplicateLine{id}});
        }
        return i;
    }
    std::vector<std::string> names;
    for (const auto& l : lines) {
        if (!l.identifier) continue;
        auto name = text::trim(l.identifier->text);
        if (!name.empty()) names.emplace_back(name);
    }
    return std::unexpected(MetaError{MetaError::NoLine{id, std::move(names)}});
}

}  // namespace tovik_commands::meta::line
