#pragma once

// The argument record of `set_business_process` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_business_process {

struct SetBusinessProcess {
    std::string business_process;

    static constexpr std::string_view NAME = "SetBusinessProcess";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("business_process", self.business_process,
          action::FieldInfo{.description = "An empty text removes it.",
                            .term = "BT-23",
                            .index_of = "",
                            .group = "",
                            .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_business_process";
    static constexpr action::Family FAMILY = action::Family::Kind;
    static constexpr std::uint8_t PRIORITY = 3;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetBusinessProcess& record, Run& run);
std::string headline(const SetBusinessProcess& record);
std::vector<action::Argument> arguments(const SetBusinessProcess& record);

}  // namespace tovik_commands::meta::set_business_process
