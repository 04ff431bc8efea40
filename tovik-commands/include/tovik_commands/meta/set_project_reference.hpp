#pragma once

// The argument record of `set_project_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_project_reference {

struct SetProjectReference {
    std::string project_reference;

    static constexpr std::string_view NAME = "SetProjectReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("project_reference", self.project_reference,
          action::FieldInfo{.description = "An empty text removes the project reference.",
                            .term = "BT-11",
                            .index_of = "",
                            .group = "",
                            .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_project_reference";
    static constexpr action::Family FAMILY = action::Family::Document;
    static constexpr std::uint8_t PRIORITY = 2;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetProjectReference& record, Run& run);
std::string headline(const SetProjectReference& record);
std::vector<action::Argument> arguments(const SetProjectReference& record);

}  // namespace tovik_commands::meta::set_project_reference
