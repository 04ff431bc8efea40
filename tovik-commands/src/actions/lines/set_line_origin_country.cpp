// `set_line_origin_country`: sets or clears the country the item of one line comes from.

#include <optional>
#include <string>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/set_line_origin_country.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"
#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_line_origin_country {

namespace {
constexpr std::string_view ALIASES[] = {"country of origin", "origin country",
                                        "origin of the goods"};
}  // namespace

std::string_view SetLineOriginCountry::label() {
    return "Set or empty the country of origin of a line";
}
std::string_view SetLineOriginCountry::doc() {
    return " Sets or clears the country the item of one line comes from.\n";
}
std::span<const std::string_view> SetLineOriginCountry::aliases() { return ALIASES; }
std::span<const std::string_view> SetLineOriginCountry::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLineOriginCountry& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    if (!record.country_of_origin) return {};
    return run.set(fmt::format("/BG-25[{}]/BG-31/BT-159", at),
                   text::trim(*record.country_of_origin), Subject::given("BT-159"));
}

std::string headline(const SetLineOriginCountry& record) {
    return fmt::format("Set the country of origin of line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLineOriginCountry& record) {
    const std::string_view given =
        record.country_of_origin ? text::trim(*record.country_of_origin) : std::string_view();
    return {action::Argument::plain(given.empty() ? std::string("Ursprungsland entfernt")
                                                  : std::string(given))};
}

}  // namespace tovik_commands::meta::set_line_origin_country
