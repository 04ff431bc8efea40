// `remove_delivery`: remove the delivery details.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/delivery/remove_delivery.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::remove_delivery {

namespace hu = header_util;
using action::Argument;

std::string_view RemoveDelivery::label() { return "Remove the delivery details"; }
std::string_view RemoveDelivery::doc() {
    return " Removes the delivery information and everything under it.\n";
}
std::span<const std::string_view> RemoveDelivery::aliases() {
    static constexpr std::string_view ALIASES[] = {"remove delivery address",
                                                   "delete delivery details"};
    return ALIASES;
}
std::span<const std::string_view> RemoveDelivery::fixes() { return {}; }
std::expected<void, MetaError> apply(const RemoveDelivery&, Run& run) {
    TOVIK_TRY_VOID(run.cut("/BG-13/BG-14"));
    TOVIK_TRY_VOID(run.cut("/BG-13/BG-15"));
    for (std::string_view term : {"BT-70", "BT-71", "BT-72"})
        TOVIK_TRY_VOID(
            hu::set_value(run, fmt::format("/BG-13/{}", term), {}, Subject::given(term)));
    return {};
}
std::string headline(const RemoveDelivery&) { return "Remove the delivery details"; }
std::vector<Argument> arguments(const RemoveDelivery&) { return {}; }

}  // namespace tovik_commands::meta::remove_delivery
