#pragma once

// Records of document allowances (BG-20) and charges (BG-21), the document
// totals (BG-22) and the VAT breakdown (BG-23).

#include <tovik_format_en16931/terms/record.hpp>

namespace tovik_format_en16931::terms::totals {

// BG-20
struct DocumentAllowance {
    OptValue amount, base_amount, percentage, vat_category, vat_rate, reason, reason_code;
    TOVIK_EN16931_RECORD(DocumentAllowance);
};

// BG-21
struct DocumentCharge {
    OptValue amount, base_amount, percentage, vat_category, vat_rate, reason, reason_code;
    TOVIK_EN16931_RECORD(DocumentCharge);
};

// BG-22
struct DocumentTotals {
    OptValue line_net_total;
    OptValue allowance_total;
    OptValue charge_total;
    OptValue total_without_vat;
    OptValue vat_total;
    OptValue vat_total_accounting_currency;
    OptValue total_with_vat;
    OptValue paid_amount;
    OptValue rounding_amount;
    OptValue amount_due;
    TOVIK_EN16931_RECORD(DocumentTotals);
};

// BG-23
struct VatBreakdown {
    OptValue taxable_amount, tax_amount, category_code, rate, exemption_reason,
        exemption_reason_code;
    TOVIK_EN16931_RECORD(VatBreakdown);
};

}  // namespace tovik_format_en16931::terms::totals
