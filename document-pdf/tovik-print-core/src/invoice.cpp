#include <tovik_print_core/invoice.hpp>

#include <charconv>
#include <cmath>

#include <fmt/format.h>
#include <tovik_common/text.hpp>
#include <tovik_format_en16931/codelist.hpp>
#include <tovik_format_en16931/date.hpp>

namespace tovik_print_core::invoice {

namespace en = tovik_format_en16931;
using morvelpdf_core::Currency;
using tovik_common::text::debug_quoted;

namespace {

std::string_view text_of(const OptValue& value) {
    return value ? std::string_view(value->text) : std::string_view();
}

using tovik_common::text::trim_ascii;

std::optional<std::string> non_empty(std::string_view text) {
    text = trim_ascii(text);
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

bool all_digits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A number in the usual decimal notation: sign, digits, point, exponent, or
// the words for infinity and not-a-number. Blanks and commas make it unreadable.
std::optional<double> read_float(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return std::nullopt;
    // Out of a double's range the number is infinity or zero.
    return tovik_common::text::read_double(text);
}

// The price with as many decimals as its text gives, never fewer than the
// currency's and at most 18; a price whose digits do not fit in 64 bits at
// that scale keeps fewer.
morvelpdf_core::Price exact_price(std::string_view text, const Currency& currency) {
    text = trim_ascii(text);
    const auto point = text.find('.');
    const std::size_t given = point == std::string_view::npos ? 0 : text.size() - point - 1;
    for (auto decimals = static_cast<std::uint32_t>(std::min<std::size_t>(given, 18));
         decimals > currency.decimals; --decimals)
        if (auto units = minor_units(text, decimals)) return {*units, decimals};
    return {minor_units(text, currency.decimals).value_or(0), currency.decimals};
}

std::string not_an_amount(std::string_view line_id, std::string_view text) {
    return fmt::format("line {}: {} is not an amount", line_id, debug_quoted(text));
}

morvelpdf_core::Party party(bool present, const OptValue& name, std::vector<std::string> address,
                            const OptValue* email, const OptValue& vat_id) {
    morvelpdf_core::Party out;
    if (!present) return out;
    out.name = std::string(text_of(name));
    out.address = std::move(address);
    if (email) out.email = non_empty(text_of(*email));
    out.vat_id = non_empty(text_of(vat_id));
    return out;
}

// The stated totals, each in minor units; a stated total that is no amount
// stops printing, since the print would then differ from the invoice.
std::expected<morvelpdf_core::Totals, std::string> totals(
    const std::optional<en::terms::totals::DocumentTotals>& stated, const Currency& currency) {
    morvelpdf_core::Totals out;
    if (!stated) return out;
    struct Entry {
        const char* id;
        const OptValue& value;
        std::optional<std::int64_t>& target;
    };
    const Entry entries[] = {
        {"BT-106", stated->line_net_total, out.line_net_total},
        {"BT-107", stated->allowance_total, out.allowance_total},
        {"BT-108", stated->charge_total, out.charge_total},
        {"BT-109", stated->total_without_vat, out.total_without_vat},
        {"BT-110", stated->vat_total, out.vat_total},
        {"BT-111", stated->vat_total_accounting_currency, out.vat_total_accounting},
        {"BT-112", stated->total_with_vat, out.total_with_vat},
        {"BT-113", stated->paid_amount, out.paid_amount},
        {"BT-114", stated->rounding_amount, out.rounding_amount},
        {"BT-115", stated->amount_due, out.amount_due},
    };
    for (const auto& entry : entries) {
        if (!entry.value || entry.value->text.empty()) continue;
        entry.target = minor_units(entry.value->text, currency.decimals);
        if (!entry.target)
            return std::unexpected(
                fmt::format("{}: {} is not an amount", entry.id, debug_quoted(entry.value->text)));
    }
    return out;
}

std::expected<std::vector<morvelpdf_core::VatRow>, std::string> vat_rows(
    const std::vector<en::terms::totals::VatBreakdown>& breakdowns, const Currency& currency) {
    std::vector<morvelpdf_core::VatRow> out;
    for (const auto& breakdown : breakdowns) {
        morvelpdf_core::VatRow row;
        row.category = std::string(text_of(breakdown.category_code));
        if (breakdown.rate && !breakdown.rate->text.empty())
            row.rate = de_decimal_text(breakdown.rate->text);
        struct Entry {
            const char* id;
            const OptValue& value;
            std::int64_t& target;
        };
        const Entry entries[] = {{"BT-116", breakdown.taxable_amount, row.taxable},
                                 {"BT-117", breakdown.tax_amount, row.tax}};
        for (const auto& entry : entries) {
            if (!entry.value || entry.value->text.empty()) continue;
            auto units = minor_units(entry.value->text, currency.decimals);
            if (!units)
                return std::unexpected(fmt::format("{}: {} is not an amount", entry.id,
                                                   debug_quoted(entry.value->text)));
            entry.target = *units;
        }
        out.push_back(std::move(row));
    }
    return out;
}

double tax_rate(const en::terms::invoice::Invoice& invoice) {
    if (!invoice.vat_breakdowns.empty())
        if (auto rate = read_float(text_of(invoice.vat_breakdowns.front().rate))) return *rate;
    for (const auto& line : invoice.lines)
        if (line.vat)
            if (auto rate = read_float(text_of(line.vat->rate))) return *rate;
    return 0;
}

}  // namespace

std::optional<std::int64_t> minor_units(std::string_view text, std::uint32_t decimals) {
    text = trim_ascii(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::string_view whole = text, fraction;
    if (auto point = text.find('.'); point != std::string_view::npos) {
        whole = text.substr(0, point);
        fraction = text.substr(point + 1);
    }
    if ((whole.empty() && fraction.empty()) || !all_digits(whole) || !all_digits(fraction))
        return std::nullopt;
    std::string digits(whole);
    digits += fraction.substr(0, std::min<std::size_t>(fraction.size(), decimals));
    if (fraction.size() < decimals) digits.append(decimals - fraction.size(), '0');
    if (digits.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (fraction.size() > decimals && fraction[decimals] >= '5') {
        if (value == INT64_MAX) return std::nullopt;
        ++value;
    }
    return negative ? -value : value;
}

std::string de_decimal_text(std::string_view text) {
    std::string_view body = trim_ascii(text);
    std::string_view sign;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        if (body.front() == '-') sign = "-";
        body.remove_prefix(1);
    }
    const auto point = body.find('.');
    std::string_view whole = body.substr(0, point), fraction;
    if (point != std::string_view::npos) fraction = body.substr(point + 1);
    if ((whole.empty() && fraction.empty()) || !all_digits(whole) || !all_digits(fraction))
        return std::string(text);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    std::string out(sign);
    out += whole.empty() ? std::string_view("0") : whole;
    if (!fraction.empty()) {
        out += ',';
        out += fraction;
    }
    return out;
}

morvelpdf_core::DocumentKind document_kind(std::string_view type_code) {
    static constexpr std::string_view CREDIT_NOTES[] = {"81",  "83",  "261", "262", "296", "308",
                                                        "381", "396", "420", "458", "532"};
    type_code = trim_ascii(type_code);
    for (const auto code : CREDIT_NOTES)
        if (code == type_code) return morvelpdf_core::DocumentKind::CreditNote;
    if (type_code == "384") return morvelpdf_core::DocumentKind::Correction;
    // Issued by the buyer: the self-billed invoice and the self-billed debit
    // note, which asks for more on an earlier self-billed invoice.
    static constexpr std::string_view SELF_BILLED[] = {"389", "527"};
    for (const auto code : SELF_BILLED)
        if (code == type_code) return morvelpdf_core::DocumentKind::SelfBilled;
    return morvelpdf_core::DocumentKind::Invoice;
}

Currency currency(std::string_view code) {
    struct Known {
        std::string_view code, symbol;
        std::uint32_t decimals;
        bool before;
    };
    static constexpr Known KNOWN[] = {
        {"EUR", "€", 2, false},   {"USD", "$", 2, true}, {"GBP", "£", 2, true},
        {"CHF", "CHF", 2, false}, {"JPY", "¥", 0, true},
    };
    if (code.empty()) code = "EUR";
    for (const auto& known : KNOWN)
        if (known.code == code)
            return {std::string(known.code), std::string(known.symbol), known.decimals,
                    known.before};
    return {std::string(code), std::string(code), 2, false};
}

std::string german_date_str(std::string_view text) {
    if (auto date = en::date::parse(text))
        return fmt::format("{:02}.{:02}.{}", date->day, date->month, date->year);
    return std::string(text);
}

std::vector<std::string> address_lines(const OptValue& line1, const OptValue& line2,
                                       const OptValue& line3, const OptValue& post_code,
                                       const OptValue& city, const OptValue& country) {
    std::vector<std::string> out;
    for (const auto* line : {&line1, &line2, &line3})
        if (auto text = non_empty(text_of(*line))) out.push_back(std::move(*text));
    std::string place(text_of(post_code));
    if (const auto town = text_of(city); !town.empty()) {
        if (!place.empty()) place += ' ';
        place += town;
    }
    if (!place.empty()) out.push_back(std::move(place));
    if (auto code = non_empty(text_of(country))) out.push_back(std::move(*code));
    return out;
}

namespace {

// The printed name of a unit code, or the code. The code list is looked
// through entry by entry, and a print's lines mostly share one unit: the
// last answer is kept.
std::string unit_name(std::string_view code) {
    thread_local std::string last_code;
    thread_local std::string_view last_name;
    if (code != last_code || last_code.empty()) {
        const auto name = en::codelist::name("BT-130", code);
        if (!name) return std::string(code);
        last_code.assign(code);
        last_name = *name;
    }
    return std::string(last_name);
}

}  // namespace

std::expected<morvelpdf_core::LineItem, std::string> line_item(
    const en::terms::lines::InvoiceLine& line, const Currency& currency) {
    morvelpdf_core::LineItem out;
    const std::string_view id = text_of(line.identifier);
    const auto item_name = line.item ? text_of(line.item->name) : std::string_view();
    out.description = item_name.empty() ? fmt::format("Line {}", id) : std::string(item_name);
    out.quantity = read_float(text_of(line.quantity)).value_or(1.0);

    const OptValue* price = nullptr;
    if (line.price && line.price->net_price)
        price = &line.price->net_price;
    else if (line.net_amount)
        price = &line.net_amount;
    if (!price) return std::unexpected(fmt::format("line {} has no price", id));
    auto unit_price = minor_units((*price)->text, currency.decimals);
    if (!unit_price) return std::unexpected(not_an_amount(id, (*price)->text));
    out.unit_price = *unit_price;
    out.price = exact_price((*price)->text, currency);

    if (line.net_amount && !line.net_amount->text.empty()) {
        out.line_amount = minor_units(line.net_amount->text, currency.decimals);
        if (!out.line_amount) return std::unexpected(not_an_amount(id, line.net_amount->text));
    }

    if (const auto code = text_of(line.quantity_unit); !code.empty()) out.unit = unit_name(code);
    if (line.item) out.detail = non_empty(text_of(line.item->description));

    if (line.price) {
        const auto base = trim_ascii(text_of(line.price->base_quantity));
        if (const auto value = read_float(base); value && *value != 1.0) {
            out.base_quantity = de_decimal_text(base);
            const auto code = text_of(line.price->base_quantity_unit);
            out.base_unit = code.empty() ? out.unit : unit_name(code);
        }
    }
    const auto adjustment = [&](bool charge, const OptValue& amount, const OptValue& reason,
                                const OptValue& reason_code)
        -> std::expected<morvelpdf_core::LineAdjustment, std::string> {
        morvelpdf_core::LineAdjustment out_adjustment;
        out_adjustment.charge = charge;
        const auto units = minor_units(text_of(amount), currency.decimals);
        if (!units) return std::unexpected(not_an_amount(id, text_of(amount)));
        out_adjustment.amount = *units;
        out_adjustment.reason = non_empty(text_of(reason));
        if (!out_adjustment.reason) out_adjustment.reason = non_empty(text_of(reason_code));
        return out_adjustment;
    };
    for (const auto& allowance : line.allowances) {
        auto made = adjustment(false, allowance.amount, allowance.reason, allowance.reason_code);
        if (!made) return std::unexpected(std::move(made).error());
        out.adjustments.push_back(std::move(*made));
    }
    for (const auto& charge : line.charges) {
        auto made = adjustment(true, charge.amount, charge.reason, charge.reason_code);
        if (!made) return std::unexpected(std::move(made).error());
        out.adjustments.push_back(std::move(*made));
    }
    return out;
}

std::expected<morvelpdf_core::Invoice, std::string> convert(
    const en::terms::invoice::Invoice& invoice) {
    morvelpdf_core::Invoice out;
    out.kind = document_kind(text_of(invoice.type_code));
    out.number = std::string(text_of(invoice.number));
    out.date = german_date_str(text_of(invoice.issue_date));
    out.currency = currency(text_of(invoice.currency));
    for (const auto& line : invoice.lines) {
        auto item = line_item(line, out.currency);
        if (!item) return std::unexpected(std::move(item).error());
        out.items.push_back(std::move(*item));
    }

    if (const auto& period = invoice.delivery.invoicing_period) {
        const auto start = non_empty(text_of(period->start_date));
        const auto end = non_empty(text_of(period->end_date));
        if (start && end)
            out.service_period =
                fmt::format("{} \u2013 {}", german_date_str(*start), german_date_str(*end));
        else if (start || end)
            out.service_period = german_date_str(start ? *start : *end);
    }

    if (const auto& seller = invoice.seller) {
        std::vector<std::string> address;
        if (const auto& a = seller->postal_address)
            address =
                address_lines(a->line1, a->line2, a->line3, a->post_code, a->city, a->country);
        out.seller =
            party(true, seller->name, std::move(address),
                  seller->contact ? &seller->contact->email : nullptr, seller->vat_identifier);
    }
    if (const auto& buyer = invoice.buyer) {
        std::vector<std::string> address;
        if (const auto& a = buyer->postal_address)
            address =
                address_lines(a->line1, a->line2, a->line3, a->post_code, a->city, a->country);
        out.buyer = party(true, buyer->name, std::move(address),
                          buyer->contact ? &buyer->contact->email : nullptr, buyer->vat_identifier);
    }

    out.tax_rate = tax_rate(invoice);
    if (invoice.payment_instructions && !invoice.payment_instructions->credit_transfers.empty()) {
        const auto& transfer = invoice.payment_instructions->credit_transfers.front();
        out.payment.account_holder = std::string(text_of(transfer.account_name));
        out.payment.iban = std::string(text_of(transfer.account_identifier));
        out.payment.bic = std::string(text_of(transfer.service_provider_identifier));
    }
    out.payment.due_date = german_date_str(text_of(invoice.due_date));
    if (!invoice.notes.empty()) out.note = non_empty(text_of(invoice.notes.front().note));

    auto stated = totals(invoice.totals, out.currency);
    if (!stated) return std::unexpected(std::move(stated).error());
    out.totals = *stated;
    auto vat = vat_rows(invoice.vat_breakdowns, out.currency);
    if (!vat) return std::unexpected(std::move(vat).error());
    out.vat = std::move(*vat);
    return out;
}

}  // namespace tovik_print_core::invoice
