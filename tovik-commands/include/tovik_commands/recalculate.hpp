#pragma once

// The recalculation run after every action: the derived totals and the VAT
// breakdown of an invoice.

#include <expected>
#include <string>
#include <vector>

#include <money/decimal.hpp>
#include <tovik_commands.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>

namespace tovik_commands::recalculate {

// The VAT categories of an invoice as they stood before an action: a stated
// tax amount off by less than one currency unit is the issuer's own rounding
// and stands only on a category whose rate and taxable amount the action left
// as they were; on any other the computed amount is written.
class Before {
  public:
    // Every category counts as changed, so every tax amount is worked out.
    static Before changed();
    // The categories of the invoice before the action; all count as changed
    // when its figures cannot be worked out.
    static Before of(const tovik_format_en16931::terms::invoice::Invoice& invoice);

    // Whether a category with this code, rate and worked-out taxable amount
    // is one the action left untouched.
    bool untouched(std::string_view code, const money::decimal::Decimal& rate,
                   const money::decimal::Decimal& taxable) const;

  private:
    struct Category {
        std::string code;
        money::decimal::Decimal rate;
        money::decimal::Decimal taxable;
    };
    std::vector<Category> categories_;
};

// The derived amounts of the invoice, or the calculation's failure. The first
// form counts every category as untouched (no action ran); the second keeps
// a stated tax amount only on the categories `before` counts as untouched.
std::expected<Recalculation, CommandError> run(
    const tovik_format_en16931::terms::invoice::Invoice& invoice);
std::expected<Recalculation, CommandError> run(
    const tovik_format_en16931::terms::invoice::Invoice& invoice, const Before& before);

}  // namespace tovik_commands::recalculate
