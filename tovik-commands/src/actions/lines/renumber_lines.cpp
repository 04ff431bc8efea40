// `renumber_lines`: numbers the lines 1, 2, 3 … in document order.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/renumber_lines.hpp>

#include <fmt/format.h>

#include <tovik_common/expected.hpp>
#include "framework/text.hpp"

namespace tovik_commands::meta::renumber_lines {

namespace {
constexpr std::string_view ALIASES[] = {"renumber lines", "line numbers", "duplicate line number",
                                        "line identifier"};
constexpr std::string_view FIXES[] = {"BR-21"};
}  // namespace

std::string_view RenumberLines::label() { return "Number the lines again"; }
std::string_view RenumberLines::doc() {
    return " Numbers the lines 1, 2, 3 … in the order they stand.\n";
}
std::span<const std::string_view> RenumberLines::aliases() { return ALIASES; }
std::span<const std::string_view> RenumberLines::fixes() { return FIXES; }

std::expected<void, MetaError> apply(const RenumberLines&, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    for (std::size_t i = 0; i < invoice->lines.size(); ++i) {
        auto written = run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::SetValue{
                                    fmt::format("/BG-25[{}]/BT-126", i), text::ordinal(i)}},
                                Subject::given("BT-126"));
        if (!written) return std::unexpected(written.error());
    }
    return {};
}

std::string headline(const RenumberLines&) { return "Number the lines again"; }

std::vector<action::Argument> arguments(const RenumberLines&) { return {}; }

}  // namespace tovik_commands::meta::renumber_lines
