#pragma once

// Records of an invoice line (BG-25) and its period, allowances, charges,
// price, VAT information, item and item attributes (BG-26 to BG-32).

#include <tovik_format_en16931/terms/record.hpp>

namespace tovik_format_en16931::terms::lines {

// BG-26
struct LinePeriod {
    OptValue start_date, end_date;
    TOVIK_EN16931_RECORD(LinePeriod);
};

// BG-27
struct LineAllowance {
    OptValue amount, base_amount, percentage, reason, reason_code;
    TOVIK_EN16931_RECORD(LineAllowance);
};

// BG-28
struct LineCharge {
    OptValue amount, base_amount, percentage, reason, reason_code;
    TOVIK_EN16931_RECORD(LineCharge);
};

// BG-29
struct PriceDetails {
    OptValue net_price, price_discount, gross_price, base_quantity, base_quantity_unit;
    TOVIK_EN16931_RECORD(PriceDetails);
};

// BG-30
struct LineVatInformation {
    OptValue category_code, rate;
    TOVIK_EN16931_RECORD(LineVatInformation);
};

// BG-32
struct ItemAttribute {
    OptValue name, value;
    TOVIK_EN16931_RECORD(ItemAttribute);
};

// BG-31
struct ItemInformation {
    OptValue name;
    OptValue description;
    OptValue seller_identifier;
    OptValue buyer_identifier;
    OptValue standard_identifier;
    OptValue standard_identifier_scheme;
    Values classification_identifiers;
    Values classification_schemes;
    Values classification_scheme_versions;
    OptValue country_of_origin;
    std::vector<ItemAttribute> attributes;
    TOVIK_EN16931_RECORD(ItemInformation);
};

// BG-25
struct InvoiceLine {
    OptValue identifier;
    OptValue note;
    OptValue object_identifier;
    OptValue object_identifier_scheme;
    OptValue quantity;
    OptValue quantity_unit;
    OptValue net_amount;
    OptValue order_line_reference;
    OptValue buyer_accounting_reference;
    std::optional<LinePeriod> period;
    std::vector<LineAllowance> allowances;
    std::vector<LineCharge> charges;
    std::optional<PriceDetails> price;
    std::optional<LineVatInformation> vat;
    std::optional<ItemInformation> item;
    TOVIK_EN16931_RECORD(InvoiceLine);
};

}  // namespace tovik_format_en16931::terms::lines
