// `remove_line`: deletes a line with everything under it and closes the VAT
// breakdown entries nothing falls into any more.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/remove_line.hpp>
#include <tovik_commands/meta/shared/vat.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

namespace tovik_commands::meta::remove_line {

namespace {
constexpr std::string_view ALIASES[] = {"delete line", "remove line", "delete row", "remove item",
                                        "delete entry"};
}  // namespace

std::string_view RemoveLine::label() { return "Remove an invoice line"; }
std::string_view RemoveLine::doc() { return " Removes a line and everything under it.\n"; }
std::span<const std::string_view> RemoveLine::aliases() { return ALIASES; }
std::span<const std::string_view> RemoveLine::fixes() { return {}; }

std::expected<void, MetaError> apply(const RemoveLine& record, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    auto at = record.line.resolve(*invoice);
    if (!at) return std::unexpected(at.error());
    auto removed = run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteInstance{
                                fmt::format("/BG-25[{}]", *at)}},
                            Subject::structure());
    if (!removed) return std::unexpected(removed.error());
    return vat::close_empty(run);
}

std::string headline(const RemoveLine& record) {
    return fmt::format("Remove line {}", record.line.id);
}

std::vector<action::Argument> arguments(const RemoveLine&) { return {}; }

}  // namespace tovik_commands::meta::remove_line
