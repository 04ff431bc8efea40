#pragma once

// The argument record of `set_seller_registration` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_seller_registration {

struct SetSellerRegistration {
    std::optional<std::string> legal_registration_identifier;
    std::optional<std::string> tax_registration_identifier;
    std::optional<std::string> additional_legal_information;

    static constexpr std::string_view NAME = "SetSellerRegistration";
    static constexpr std::string_view DESCRIPTION =
        "A field the call does not name stays as it is; an empty text takes it\nout.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("legal_registration_identifier", self.legal_registration_identifier,
          action::FieldInfo{
              .description = "", .term = "BT-30", .index_of = "", .group = "", .picks = ""});
        v("tax_registration_identifier", self.tax_registration_identifier,
          action::FieldInfo{
              .description = "", .term = "BT-32", .index_of = "", .group = "", .picks = ""});
        v("additional_legal_information", self.additional_legal_information,
          action::FieldInfo{
              .description = "", .term = "BT-33", .index_of = "", .group = "", .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_seller_registration";
    static constexpr action::Family FAMILY = action::Family::Parties;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetSellerRegistration& record, Run& run);
std::string headline(const SetSellerRegistration& record);
std::vector<action::Argument> arguments(const SetSellerRegistration& record);

}  // namespace tovik_commands::meta::set_seller_registration
