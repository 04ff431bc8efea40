#include <morvelpdf_core/invoice.hpp>

#include <cmath>
#include <limits>

namespace morvelpdf_core {

std::int64_t Currency::scale() const {
    std::int64_t scale = 1;
    for (std::uint32_t i = 0; i < decimals && i < 18; ++i) scale *= 10;
    return scale;
}

std::string_view document_title(DocumentKind kind) {
    switch (kind) {
        case DocumentKind::Invoice:
            break;
        case DocumentKind::CreditNote:
        case DocumentKind::SelfBilled:
            return "Gutschrift";
        case DocumentKind::Correction:
            return "Rechnungskorrektur";
    }
    return "Rechnung";
}

std::string Party::address_oneline() const {
    std::string out;
    for (const auto& line : address) {
        if (!out.empty()) out += ", ";
        out += line;
    }
    return out;
}

std::int64_t round_saturated(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);        // half away from zero
    constexpr double limit = 9223372036854775808.0;  // 2^63
    if (rounded >= limit) return std::numeric_limits<std::int64_t>::max();
    if (rounded <= -limit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(rounded);
}

std::int64_t LineItem::computed_amount() const {
    return round_saturated(static_cast<double>(unit_price) * quantity);
}

std::int64_t LineItem::amount() const { return line_amount.value_or(computed_amount()); }

std::int64_t Invoice::subtotal_cents() const {
    std::uint64_t sum = 0;  // two's-complement wrapping
    for (const auto& item : items) sum += static_cast<std::uint64_t>(item.computed_amount());
    return static_cast<std::int64_t>(sum);
}

std::int64_t Invoice::tax_cents() const {
    return round_saturated(static_cast<double>(subtotal_cents()) * tax_rate / 100.0);
}

std::int64_t Invoice::total_cents() const {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(subtotal_cents()) +
                                     static_cast<std::uint64_t>(tax_cents()));
}

}  // namespace morvelpdf_core
