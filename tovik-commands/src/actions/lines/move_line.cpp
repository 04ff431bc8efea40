// `move_line`: moves a line in front of another, or to the end.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/move_line.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

namespace tovik_commands::meta::move_line {

namespace {
constexpr std::string_view ALIASES[] = {"move line", "change the order", "sort lines", "move row"};

struct Refused {
    std::string line;
    std::string message() const { return fmt::format("line {} already stands there", line); }
};
}  // namespace

std::string_view MoveLine::label() { return "Move a line to another place"; }
std::string_view MoveLine::doc() { return " Moves one line in front of another, or to the end.\n"; }
std::span<const std::string_view> MoveLine::aliases() { return ALIASES; }
std::span<const std::string_view> MoveLine::fixes() { return {}; }

std::expected<void, MetaError> apply(const MoveLine& record, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    auto from = record.line.resolve(*invoice);
    if (!from) return std::unexpected(from.error());
    std::size_t to = invoice->lines.size() - 1;
    if (record.before) {
        auto before = record.before->resolve(*invoice);
        if (!before) return std::unexpected(before.error());
        to = *from < *before ? *before - 1 : *before;
    }
    if (to == *from) return std::unexpected(MetaError::refused(Refused{record.line.id}));
    auto moved = run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::MoveInstance{
                              fmt::format("/BG-25[{}]", *from), to}},
                          Subject::structure());
    if (!moved) return std::unexpected(moved.error());
    return {};
}

std::string headline(const MoveLine& record) { return fmt::format("Move line {}", record.line.id); }

std::vector<action::Argument> arguments(const MoveLine& record) {
    if (!record.before) return {action::Argument::plain("to the end")};
    return {action::Argument::plain(fmt::format("before line {}", record.before->id))};
}

}  // namespace tovik_commands::meta::move_line
