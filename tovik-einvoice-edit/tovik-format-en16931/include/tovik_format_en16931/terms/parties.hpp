#pragma once

// Records of the parties: seller (BG-4), buyer (BG-7), payee (BG-10), the
// seller's tax representative (BG-11), their addresses and contacts.

#include <tovik_format_en16931/terms/record.hpp>

namespace tovik_format_en16931::terms::parties {

// BG-5
struct SellerPostalAddress {
    OptValue line1, line2, line3, city, post_code, country_subdivision, country;
    TOVIK_EN16931_RECORD(SellerPostalAddress);
};

// BG-6
struct SellerContact {
    OptValue contact_point, telephone, email;
    TOVIK_EN16931_RECORD(SellerContact);
};

// BG-4
struct Seller {
    OptValue name;
    OptValue trading_name;
    Values identifiers;
    Values identifier_schemes;
    OptValue legal_registration_identifier;
    OptValue legal_registration_scheme;
    OptValue vat_identifier;
    OptValue tax_registration_identifier;
    OptValue additional_legal_information;
    OptValue electronic_address;
    OptValue electronic_address_scheme;
    std::optional<SellerPostalAddress> postal_address;
    std::optional<SellerContact> contact;
    TOVIK_EN16931_RECORD(Seller);
};

// BG-8
struct BuyerPostalAddress {
    OptValue line1, line2, line3, city, post_code, country_subdivision, country;
    TOVIK_EN16931_RECORD(BuyerPostalAddress);
};

// BG-9
struct BuyerContact {
    OptValue contact_point, telephone, email;
    TOVIK_EN16931_RECORD(BuyerContact);
};

// BG-7
struct Buyer {
    OptValue name;
    OptValue trading_name;
    OptValue identifier;
    OptValue identifier_scheme;
    OptValue legal_registration_identifier;
    OptValue legal_registration_scheme;
    OptValue vat_identifier;
    OptValue electronic_address;
    OptValue electronic_address_scheme;
    std::optional<BuyerPostalAddress> postal_address;
    std::optional<BuyerContact> contact;
    TOVIK_EN16931_RECORD(Buyer);
};

// BG-10
struct Payee {
    OptValue name;
    OptValue identifier;
    OptValue identifier_scheme;
    OptValue legal_registration_identifier;
    OptValue legal_registration_scheme;
    TOVIK_EN16931_RECORD(Payee);
};

// BG-12
struct TaxRepresentativeAddress {
    OptValue line1, line2, line3, city, post_code, country_subdivision, country;
    TOVIK_EN16931_RECORD(TaxRepresentativeAddress);
};

// BG-11
struct TaxRepresentative {
    OptValue name;
    OptValue vat_identifier;
    std::optional<TaxRepresentativeAddress> postal_address;
    TOVIK_EN16931_RECORD(TaxRepresentative);
};

}  // namespace tovik_format_en16931::terms::parties
