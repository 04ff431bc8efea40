#pragma once

// Records of the delivery information (BG-13, no element of its own), the
// invoicing period (BG-14) and the deliver-to address (BG-15).

#include <tovik_format_en16931/terms/record.hpp>

namespace tovik_format_en16931::terms::delivery {

// BG-14
struct InvoicingPeriod {
    OptValue start_date, end_date;
    TOVIK_EN16931_RECORD(InvoicingPeriod);
};

// BG-15
struct DeliverToAddress {
    OptValue line1, line2, line3, city, post_code, country_subdivision, country;
    TOVIK_EN16931_RECORD(DeliverToAddress);
};

// BG-13
struct Delivery {
    OptValue deliver_to_name;
    OptValue location_identifier;
    OptValue location_identifier_scheme;
    OptValue actual_delivery_date;
    std::optional<InvoicingPeriod> invoicing_period;
    std::optional<DeliverToAddress> deliver_to_address;
    TOVIK_EN16931_RECORD(Delivery);
};

}  // namespace tovik_format_en16931::terms::delivery
