#pragma once

// The argument record of `add_preceding_invoice` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::add_preceding_invoice {

struct AddPrecedingInvoice {
    std::string reference;
    std::optional<std::string> issue_date;

    static constexpr std::string_view NAME = "AddPrecedingInvoice";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("reference", self.reference,
          action::FieldInfo{
              .description = "", .term = "BT-25", .index_of = "", .group = "", .picks = ""});
        v("issue_date", self.issue_date,
          action::FieldInfo{.description = "Without a date only the number stands there.",
                            .term = "BT-26",
                            .index_of = "",
                            .group = "",
                            .picks = ""});
    }
    static constexpr std::string_view TOOL = "add_preceding_invoice";
    static constexpr action::Family FAMILY = action::Family::Document;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const AddPrecedingInvoice& record, Run& run);
std::string headline(const AddPrecedingInvoice& record);
std::vector<action::Argument> arguments(const AddPrecedingInvoice& record);

}  // namespace tovik_commands::meta::add_preceding_invoice
