// `add_line_attribute`: hang an item attribute, a name and its value, on one line.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/add_line_attribute.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"
#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::add_line_attribute {

namespace {
constexpr std::string_view ALIASES[] = {"add attribute", "add property", "item attribute",
                                        "variant"};
}  // namespace

std::string_view AddLineAttribute::label() { return "Attach an item attribute to a line"; }
std::string_view AddLineAttribute::doc() {
    return " Hangs an item attribute — a name and its value — on one line.\n";
}
std::span<const std::string_view> AddLineAttribute::aliases() { return ALIASES; }
std::span<const std::string_view> AddLineAttribute::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddLineAttribute& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    const std::string key = TOVIK_TRY(run.create(fmt::format("/BG-25[{}]/BG-31/BG-32", at)));
    TOVIK_TRY_VOID(run.set(key + "/BT-160", text::trim(record.name), Subject::given("BT-160")));
    return run.set(key + "/BT-161", text::trim(record.value), Subject::given("BT-161"));
}

std::string headline(const AddLineAttribute& record) {
    return fmt::format("Attach an attribute to line {}", record.line.id);
}

std::vector<action::Argument> arguments(const AddLineAttribute& record) {
    return {action::Argument::plain(fmt::format("{}: {}", record.name, record.value))};
}

}  // namespace tovik_commands::meta::add_line_attribute
