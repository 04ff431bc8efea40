#pragma once

// The argument record of `set_export` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_export {

struct SetExport {
    std::string reason;

    static constexpr std::string_view NAME = "SetExport";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("reason", self.reason,
          action::FieldInfo{.description = "The sentence that is to stand on the invoice.",
                            .term = "BT-120"});
    }
    static constexpr std::string_view TOOL = "set_export";
    static constexpr action::Family FAMILY = action::Family::VatTreatment;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetExport& record, Run& run);
std::string headline(const SetExport& record);
std::vector<action::Argument> arguments(const SetExport& record);

}  // namespace tovik_commands::meta::set_export
