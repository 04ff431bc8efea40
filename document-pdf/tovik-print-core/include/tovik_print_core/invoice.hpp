#pragma once

// The semantic invoice turned into the print model: which terms a printed
// invoice shows, how dates, addresses and amounts are written, and which
// defects stop printing. Amounts go from decimal text to minor units without
// passing through floating point.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <morvelpdf_core/invoice.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>

namespace tovik_print_core::invoice {

using tovik_format_en16931::terms::OptValue;

// The print model, or the English message of the first line that cannot be
// printed ("line 3 has no price", "line 3: \"1,50\" is not an amount") or of a
// stated total that is no amount.
std::expected<morvelpdf_core::Invoice, std::string> convert(
    const tovik_format_en16931::terms::invoice::Invoice& invoice);

std::expected<morvelpdf_core::LineItem, std::string> line_item(
    const tovik_format_en16931::terms::lines::InvoiceLine& line,
    const morvelpdf_core::Currency& currency);

std::vector<std::string> address_lines(const OptValue& line1, const OptValue& line2,
                                       const OptValue& line3, const OptValue& post_code,
                                       const OptValue& city, const OptValue& country);

// "07.03.2025" for a date the invoice model reads; the text unchanged otherwise.
std::string german_date_str(std::string_view text);

// The currency of a BT-5 text (empty for an absent one).
morvelpdf_core::Currency currency(std::string_view code);

// The kind of a document by its type code (BT-3, UNTDID 1001): the credit
// notes that EN 16931 admits, the corrected invoice, what the buyer issues
// (the self-billed invoice and debit note), and an invoice for every other code.
morvelpdf_core::DocumentKind document_kind(std::string_view type_code);

// A decimal text ("-12.345") in minor units with that many decimals, rounded
// half away from zero; nothing for any other text or beyond 64 bits.
std::optional<std::int64_t> minor_units(std::string_view text, std::uint32_t decimals);

// A decimal text as a German number ("19.00" gives "19", "5.5" gives "5,5");
// any other text unchanged.
std::string de_decimal_text(std::string_view text);

}  // namespace tovik_print_core::invoice
