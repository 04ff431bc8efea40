#pragma once

// The print model: a flat picture of one invoice made for the print layouts,
// every text ready to print and every amount a whole number of minor currency
// units. Plain values; nothing here does input or output.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvelpdf_core {

struct Currency {
    std::string code;            // ISO 4217, "EUR"
    std::string symbol;          // printed beside an amount
    std::uint32_t decimals = 2;  // digits of the minor unit, at most 18
    bool symbol_before = false;

    // 10 to the power `decimals`.
    std::int64_t scale() const;
};

struct Party {
    std::string name;
    std::vector<std::string> address;  // print order, none empty
    std::optional<std::string> email;
    std::optional<std::string> vat_id;

    // The address lines joined with ", ".
    std::string address_oneline() const;
};

// What a document is, as its print names it: an invoice asks for payment, a
// credit note credits the amount and asks for none. A self-billed invoice is
// issued by the buyer for the seller, who is paid: German VAT law (section 14
// (4) sentence 1 no. 10 UStG) has it carry the word "Gutschrift", and it asks
// its reader for no payment either.
enum class DocumentKind : std::uint8_t { Invoice, CreditNote, Correction, SelfBilled };

// "Rechnung", "Gutschrift", "Rechnungskorrektur", "Gutschrift".
std::string_view document_title(DocumentKind kind);

// An allowance or a charge on one position, as the invoice states it.
struct LineAdjustment {
    bool charge = false;      // added to the position, else taken off
    std::int64_t amount = 0;  // minor units, not negative for a sound invoice
    std::optional<std::string> reason;
};

// A net price with every decimal the invoice gives: `units` of
// 10^-`decimals` of the currency, `decimals` at least the currency's.
struct Price {
    std::int64_t units = 0;
    std::uint32_t decimals = 2;
};

struct LineItem {
    std::string description;
    std::string unit;
    std::optional<std::string> detail;
    std::optional<std::string> section;
    double quantity = 1;
    std::int64_t unit_price = 0;
    // The line net amount as the invoice states it, in minor units; printed
    // in place of the computed position amount when present.
    std::optional<std::int64_t> line_amount;
    // The net price as the invoice gives it; `unit_price` rounded to minor units.
    std::optional<Price> price;
    // The quantity the price is for, as a German number, when it is not 1
    // ("100"), and the unit it is given in.
    std::optional<std::string> base_quantity;
    std::string base_unit;
    // Allowances first, then charges, each in document order.
    std::vector<LineAdjustment> adjustments;

    // unit_price × quantity, rounded half away from zero, saturated.
    std::int64_t computed_amount() const;
    // The stated line amount, else the computed one.
    std::int64_t amount() const;
};

struct Payment {
    std::string account_holder;
    std::string iban;
    std::string bic;
    std::string bank;
    std::string due_date;
};

// One row of the VAT breakdown as the invoice states it.
struct VatRow {
    std::string category;             // category code, "S"
    std::optional<std::string> rate;  // German number text, "19"
    std::int64_t taxable = 0;         // minor units
    std::int64_t tax = 0;             // minor units
};

// The document totals as the invoice states them, in minor units; a total the
// invoice leaves out is absent.
struct Totals {
    std::optional<std::int64_t> line_net_total;  // sum of line net amounts
    std::optional<std::int64_t> allowance_total;
    std::optional<std::int64_t> charge_total;
    std::optional<std::int64_t> total_without_vat;
    std::optional<std::int64_t> vat_total;
    std::optional<std::int64_t> vat_total_accounting;  // in the VAT accounting currency
    std::optional<std::int64_t> total_with_vat;
    std::optional<std::int64_t> paid_amount;
    std::optional<std::int64_t> rounding_amount;
    std::optional<std::int64_t> amount_due;
};

struct Invoice {
    DocumentKind kind = DocumentKind::Invoice;
    std::string number;
    std::string date;
    Party seller;
    Party buyer;
    std::vector<LineItem> items;
    Currency currency;
    Payment payment;
    std::optional<std::string> service_period;
    std::optional<std::string> note;
    double tax_rate = 0;
    Totals totals;
    std::vector<VatRow> vat;

    // Sum of the computed position amounts (wrapping).
    std::int64_t subtotal_cents() const;
    // tax_rate percent of the subtotal, rounded half away from zero, saturated.
    std::int64_t tax_cents() const;
    std::int64_t total_cents() const;
};

// A double rounded half away from zero to a whole number, saturated to the
// 64-bit range; not-a-number gives 0.
std::int64_t round_saturated(double value);

}  // namespace morvelpdf_core
