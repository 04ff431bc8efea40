#pragma once

// The argument record of `set_payment_terms` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_payment_terms {

struct SetPaymentTerms {
    std::string payment_terms;

    static constexpr std::string_view NAME = "SetPaymentTerms";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("payment_terms", self.payment_terms,
          action::FieldInfo{
              .description = "An empty text removes the payment terms.\n\nA discount goes in as "
                             "its own line,\n`#SKONTO#TAGE=14#PROZENT=2.00#`, optionally closed "
                             "by\n`#BASISBETRAG=…#` when it is granted on part of the amount only.",
              .term = "BT-20"});
    }
    TOVIK_ACTION_RECORD("set_payment_terms", Document, 0);
};

// Why the action refuses.
struct Refused {
    enum class Kind : std::uint8_t { MalformedDiscount };
    Kind kind = Kind::MalformedDiscount;
    std::string message() const;
};

TOVIK_ACTION_OPERATIONS(SetPaymentTerms);

}  // namespace tovik_commands::meta::set_payment_terms
