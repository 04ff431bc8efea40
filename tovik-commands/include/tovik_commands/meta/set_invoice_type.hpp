#pragma once

// The argument record of `set_invoice_type` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_invoice_type {

struct SetInvoiceType {
    std::string type_code;

    static constexpr std::string_view NAME = "SetInvoiceType";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("type_code", self.type_code,
          action::FieldInfo{
              .description = "", .term = "BT-3", .index_of = "", .group = "", .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_invoice_type";
    static constexpr action::Family FAMILY = action::Family::Document;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

// Why the action refuses.
struct Refused {
    enum class Kind : std::uint8_t { CreditNoteWantsItsOwnElement };
    Kind kind = Kind::CreditNoteWantsItsOwnElement;
    std::string message() const;
};

std::expected<void, MetaError> apply(const SetInvoiceType& record, Run& run);
std::string headline(const SetInvoiceType& record);
std::vector<action::Argument> arguments(const SetInvoiceType& record);

}  // namespace tovik_commands::meta::set_invoice_type
