#pragma once

// Records of the payment instructions (BG-16) with credit transfers (BG-17),
// the payment card (BG-18) and the direct debit (BG-19, no element of its own).

#include <tovik_format_en16931/terms/record.hpp>

namespace tovik_format_en16931::terms::payment {

// BG-17
struct CreditTransfer {
    OptValue account_identifier, account_name, service_provider_identifier;
    TOVIK_EN16931_RECORD(CreditTransfer);
};

// BG-18
struct PaymentCard {
    OptValue primary_account_number, holder_name;
    TOVIK_EN16931_RECORD(PaymentCard);
};

// BG-19
struct DirectDebit {
    OptValue mandate_reference, creditor_identifier, debited_account;
    TOVIK_EN16931_RECORD(DirectDebit);
};

// BG-16
struct PaymentInstructions {
    OptValue type_code;
    OptValue means_text;
    OptValue remittance_information;
    std::vector<CreditTransfer> credit_transfers;
    std::optional<PaymentCard> payment_card;
    DirectDebit direct_debit;
    TOVIK_EN16931_RECORD(PaymentInstructions);
};

}  // namespace tovik_format_en16931::terms::payment
