#pragma once

// The raw-structure action `add_instance`.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::add_instance {

struct AddInstance {
    std::string key;

    static constexpr std::string_view NAME = "AddInstance";
    static constexpr std::string_view TOOL = "add_instance";
    static constexpr action::Family FAMILY = action::Family::Raw;
    static constexpr std::uint8_t PRIORITY = 0;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();

    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("key", self.key,
          action::FieldInfo{
              .description =
                  "The form key of the group, without an index — `/BG-25` for one more\ninvoice "
                  "line. Which number it becomes is the document's business."});
    }
};

std::expected<void, MetaError> apply(const AddInstance& record, Run& run);
std::string headline(const AddInstance& record);
std::vector<action::Argument> arguments(const AddInstance& record);

}  // namespace tovik_commands::meta::add_instance
