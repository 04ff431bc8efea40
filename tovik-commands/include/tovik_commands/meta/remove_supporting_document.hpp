#pragma once

// The argument record of `remove_supporting_document` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::remove_supporting_document {

struct RemoveSupportingDocument {
    std::size_t at = 0;

    static constexpr std::string_view NAME = "RemoveSupportingDocument";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at,
          action::FieldInfo{
              .description = "", .term = "", .index_of = "BG-24", .group = "", .picks = ""});
    }
    static constexpr std::string_view TOOL = "remove_supporting_document";
    static constexpr action::Family FAMILY = action::Family::Attachments;
    static constexpr std::uint8_t PRIORITY = 3;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

// Why the action refuses.
struct Refused {
    enum class Kind : std::uint8_t { NoSuchDocument };
    Kind kind = Kind::NoSuchDocument;
    std::size_t at{};
    std::size_t documents{};
    std::string message() const;
};

std::expected<void, MetaError> apply(const RemoveSupportingDocument& record, Run& run);
std::string headline(const RemoveSupportingDocument& record);
std::vector<action::Argument> arguments(const RemoveSupportingDocument& record);

}  // namespace tovik_commands::meta::remove_supporting_document
