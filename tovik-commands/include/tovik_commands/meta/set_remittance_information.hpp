#pragma once

// The argument record of `set_remittance_information` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_remittance_information {

struct SetRemittanceInformation {
    std::string remittance_information;

    static constexpr std::string_view NAME = "SetRemittanceInformation";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("remittance_information", self.remittance_information,
          action::FieldInfo{.description = "An empty text removes the remittance information.",
                            .term = "BT-83",
                            .index_of = "",
                            .group = "",
                            .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_remittance_information";
    static constexpr action::Family FAMILY = action::Family::Payment;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetRemittanceInformation& record, Run& run);
std::string headline(const SetRemittanceInformation& record);
std::vector<action::Argument> arguments(const SetRemittanceInformation& record);

}  // namespace tovik_commands::meta::set_remittance_information
