#pragma once

// The argument record of `set_invoiced_object` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_invoiced_object {

struct SetInvoicedObject {
    std::string invoiced_object_identifier;
    std::string invoiced_object_scheme;

    static constexpr std::string_view NAME = "SetInvoicedObject";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("invoiced_object_identifier", self.invoiced_object_identifier,
          action::FieldInfo{
              .description = "An empty text removes the identifier and the scheme with it.",
              .term = "BT-18"});
        v("invoiced_object_scheme", self.invoiced_object_scheme,
          action::FieldInfo{.description = "An empty text leaves the identifier without a scheme.",
                            .term = "BT-18-1"});
    }
    TOVIK_ACTION_RECORD("set_invoiced_object", Document, 3);
};

TOVIK_ACTION_OPERATIONS(SetInvoicedObject);

}  // namespace tovik_commands::meta::set_invoiced_object
