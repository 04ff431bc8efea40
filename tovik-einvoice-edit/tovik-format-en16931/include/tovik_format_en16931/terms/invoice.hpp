#pragma once

// The root record of the semantic invoice and the records of process control
// (BG-2), notes (BG-1), preceding invoices (BG-3) and supporting documents
// (BG-24).

#include <expected>
#include <string_view>

#include <tovik_format_en16931/error.hpp>
#include <tovik_format_en16931/terms/delivery.hpp>
#include <tovik_format_en16931/terms/lines.hpp>
#include <tovik_format_en16931/terms/parties.hpp>
#include <tovik_format_en16931/terms/payment.hpp>
#include <tovik_format_en16931/terms/record.hpp>
#include <tovik_format_en16931/terms/totals.hpp>

namespace tovik_format_en16931 {
namespace binding {
class SyntaxBinding;
}
}  // namespace tovik_format_en16931

namespace tovik_format_en16931::terms::invoice {

// BG-2
struct ProcessControl {
    OptValue business_process, specification_identifier;
    TOVIK_EN16931_RECORD(ProcessControl);
};

// BG-1
struct InvoiceNote {
    OptValue subject_code, note;
    TOVIK_EN16931_RECORD(InvoiceNote);
};

// BG-3
struct PrecedingInvoice {
    OptValue reference, issue_date;
    TOVIK_EN16931_RECORD(PrecedingInvoice);
};

// BG-24
struct SupportingDocument {
    OptValue reference;
    OptValue description;
    OptValue external_location;
    OptValue attached_document;
    OptValue attached_document_mime_code;
    OptValue attached_document_filename;
    TOVIK_EN16931_RECORD(SupportingDocument);
};

// The semantic invoice.
struct Invoice {
    OptValue number;
    OptValue issue_date;
    OptValue type_code;
    OptValue currency;
    OptValue vat_accounting_currency;
    OptValue vat_point_date;
    OptValue vat_point_date_code;
    OptValue due_date;
    OptValue buyer_reference;
    OptValue project_reference;
    OptValue contract_reference;
    OptValue purchase_order_reference;
    OptValue sales_order_reference;
    OptValue receiving_advice_reference;
    OptValue despatch_advice_reference;
    OptValue tender_or_lot_reference;
    OptValue invoiced_object_identifier;
    OptValue invoiced_object_scheme;
    OptValue buyer_accounting_reference;
    OptValue payment_terms;
    ProcessControl process_control;
    std::vector<InvoiceNote> notes;
    std::vector<PrecedingInvoice> preceding_invoices;
    std::optional<parties::Seller> seller;
    std::optional<parties::Buyer> buyer;
    std::optional<parties::Payee> payee;
    std::optional<parties::TaxRepresentative> tax_representative;
    delivery::Delivery delivery;
    std::optional<payment::PaymentInstructions> payment_instructions;
    std::vector<totals::DocumentAllowance> allowances;
    std::vector<totals::DocumentCharge> charges;
    std::optional<totals::DocumentTotals> totals;
    std::vector<totals::VatBreakdown> vat_breakdowns;
    std::vector<SupportingDocument> supporting_documents;
    std::vector<lines::InvoiceLine> lines;
    TOVIK_EN16931_RECORD(Invoice);

    // Reads `xml` with the given binding (no detection).
    static std::expected<Invoice, ExtractError> from_xml(std::string_view xml,
                                                         const binding::SyntaxBinding& binding);
};

}  // namespace tovik_format_en16931::terms::invoice
