// The EN 16931 business-term and business-group table: constant records,
// nothing allocated. Each group lists its terms first, then its subgroups.
#include <tovik_format_en16931/terms/invoice.hpp>
namespace tovik_format_en16931::terms {
namespace {
using term_meta::ChildKind;
using term_meta::ChildMeta;
using term_meta::GroupMeta;
using term_meta::SemanticType;
using term_meta::TermMeta;

// root Invoice
constexpr TermMeta EN16931_TERMS_Invoice[] = {
    {"BT-1", "Invoice number", "Rechnungsnummer", SemanticType::Identifier, true, false},
    {"BT-2", "Invoice issue date", "Rechnungsdatum", SemanticType::Date, true, false},
    {"BT-3", "Invoice type code", "Code der Rechnungsart", SemanticType::Code, true, false},
    {"BT-5", "Invoice currency code", "Rechnungswährung", SemanticType::Code, true, false},
    {"BT-6", "VAT accounting currency code", "Währung der Umsatzsteuerbuchung", SemanticType::Code,
     false, false},
    {"BT-7", "Value added tax point date", "Datum der Steuerfälligkeit", SemanticType::Date, false,
     false},
    {"BT-8", "Value added tax point date code", "Code des Steuerfälligkeitsdatums",
     SemanticType::Code, false, false},
    {"BT-9", "Payment due date", "Fälligkeitsdatum", SemanticType::Date, false, false},
    {"BT-10", "Buyer reference", "Käuferreferenz (Leitweg-ID)", SemanticType::Text, false, false},
    {"BT-11", "Project reference", "Projektreferenz", SemanticType::DocumentReference, false,
     false},
    {"BT-12", "Contract reference", "Vertragsreferenz", SemanticType::DocumentReference, false,
     false},
    {"BT-13", "Purchase order reference", "Bestellreferenz", SemanticType::DocumentReference, false,
     false},
    {"BT-14", "Sales order reference", "Auftragsreferenz", SemanticType::DocumentReference, false,
     false},
    {"BT-15", "Receiving advice reference", "Wareneingangsmeldung", SemanticType::DocumentReference,
     false, false},
    {"BT-16", "Despatch advice reference", "Lieferavis", SemanticType::DocumentReference, false,
     false},
    {"BT-17", "Tender or lot reference", "Ausschreibungs-/Losreferenz",
     SemanticType::DocumentReference, false, false},
    {"BT-18", "Invoiced object identifier", "Kennung des Rechnungsobjekts",
     SemanticType::Identifier, false, false},
    {"BT-18-1", "Invoiced object scheme identifier", "Schema der Objektkennung", SemanticType::Code,
     false, false},
    {"BT-19", "Buyer accounting reference", "Buchungsreferenz des Käufers", SemanticType::Text,
     false, false},
    {"BT-20", "Payment terms", "Zahlungsbedingungen", SemanticType::Text, false, false},
};
constexpr ChildMeta EN16931_CHILDREN_Invoice[] = {
    {&EN16931_TERMS_Invoice[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[4], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[5], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[6], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[7], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[8], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[9], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[10], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[11], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[12], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[13], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[14], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[15], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[16], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[17], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[18], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Invoice[19], nullptr, false, false, ChildKind::Term},
    {nullptr, &invoice::ProcessControl::meta, false, false, ChildKind::Flat},
    {nullptr, &invoice::InvoiceNote::meta, false, true, ChildKind::Group},
    {nullptr, &invoice::PrecedingInvoice::meta, false, true, ChildKind::Group},
    {nullptr, &parties::Seller::meta, true, false, ChildKind::Group},
    {nullptr, &parties::Buyer::meta, true, false, ChildKind::Group},
    {nullptr, &parties::Payee::meta, false, false, ChildKind::Group},
    {nullptr, &parties::TaxRepresentative::meta, false, false, ChildKind::Group},
    {nullptr, &delivery::Delivery::meta, false, false, ChildKind::Flat},
    {nullptr, &payment::PaymentInstructions::meta, false, false, ChildKind::Group},
    {nullptr, &totals::DocumentAllowance::meta, false, true, ChildKind::Group},
    {nullptr, &totals::DocumentCharge::meta, false, true, ChildKind::Group},
    {nullptr, &totals::DocumentTotals::meta, true, false, ChildKind::Group},
    {nullptr, &totals::VatBreakdown::meta, true, true, ChildKind::Group},
    {nullptr, &invoice::SupportingDocument::meta, false, true, ChildKind::Group},
    {nullptr, &lines::InvoiceLine::meta, true, true, ChildKind::Group},
};
constexpr GroupMeta EN16931_META_Invoice{"", "Invoice", "Rechnung", EN16931_CHILDREN_Invoice};

// BG-2 Process control
constexpr TermMeta EN16931_TERMS_ProcessControl[] = {
    {"BT-23", "Business process type", "Geschäftsprozess", SemanticType::Text, false, false},
    {"BT-24", "Specification identifier", "Spezifikationskennung", SemanticType::Identifier, true,
     false},
};
constexpr ChildMeta EN16931_CHILDREN_ProcessControl[] = {
    {&EN16931_TERMS_ProcessControl[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_ProcessControl[1], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_ProcessControl{"BG-2", "Process control", "Prozesssteuerung",
                                                EN16931_CHILDREN_ProcessControl};

// BG-1 Invoice note
constexpr TermMeta EN16931_TERMS_InvoiceNote[] = {
    {"BT-21", "Invoice note subject code", "Betreff-Code", SemanticType::Code, false, false},
    {"BT-22", "Invoice note", "Bemerkung", SemanticType::Text, true, false},
};
constexpr ChildMeta EN16931_CHILDREN_InvoiceNote[] = {
    {&EN16931_TERMS_InvoiceNote[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_InvoiceNote[1], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_InvoiceNote{"BG-1", "Invoice note", "Bemerkung",
                                             EN16931_CHILDREN_InvoiceNote};

// BG-3 Preceding invoice reference
constexpr TermMeta EN16931_TERMS_PrecedingInvoice[] = {
    {"BT-25", "Preceding invoice reference", "Nummer der Vorrechnung",
     SemanticType::DocumentReference, true, false},
    {"BT-26", "Preceding invoice issue date", "Datum der Vorrechnung", SemanticType::Date, false,
     false},
};
constexpr ChildMeta EN16931_CHILDREN_PrecedingInvoice[] = {
    {&EN16931_TERMS_PrecedingInvoice[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_PrecedingInvoice[1], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_PrecedingInvoice{"BG-3", "Preceding invoice reference",
                                                  "Vorausgegangene Rechnung",
                                                  EN16931_CHILDREN_PrecedingInvoice};

// BG-4 Seller
constexpr TermMeta EN16931_TERMS_Seller[] = {
    {"BT-27", "Seller name", "Name des Verkäufers", SemanticType::Text, true, false},
    {"BT-28", "Seller trading name", "Handelsname des Verkäufers", SemanticType::Text, false,
     false},
    {"BT-29", "Seller identifier", "Verkäuferkennung", SemanticType::Identifier, false, true},
    {"BT-29-1", "Seller identifier scheme identifier", "Schema der Verkäuferkennung",
     SemanticType::Code, false, true},
    {"BT-30", "Seller legal registration identifier", "Registernummer des Verkäufers",
     SemanticType::Identifier, false, false},
    {"BT-30-1", "Seller legal registration scheme identifier", "Schema der Registernummer",
     SemanticType::Code, false, false},
    {"BT-31", "Seller VAT identifier", "USt-IdNr. des Verkäufers", SemanticType::Identifier, false,
     false},
    {"BT-32", "Seller tax registration identifier", "Steuernummer des Verkäufers",
     SemanticType::Identifier, false, false},
    {"BT-33", "Seller additional legal information", "Weitere rechtliche Angaben",
     SemanticType::Text, false, false},
    {"BT-34", "Seller electronic address", "Elektronische Adresse des Verkäufers",
     SemanticType::Identifier, false, false},
    {"BT-34-1", "Seller electronic address scheme identifier", "Schema der elektronischen Adresse",
     SemanticType::Code, false, false},
};
constexpr ChildMeta EN16931_CHILDREN_Seller[] = {
    {&EN16931_TERMS_Seller[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Seller[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Seller[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Seller[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Seller[4], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Seller[5], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Seller[6], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Seller[7], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Seller[8], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Seller[9], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Seller[10], nullptr, false, false, ChildKind::Term},
    {nullptr, &parties::SellerPostalAddress::meta, true, false, ChildKind::Group},
    {nullptr, &parties::SellerContact::meta, false, false, ChildKind::Group},
};
constexpr GroupMeta EN16931_META_Seller{"BG-4", "Seller", "Verkäufer", EN16931_CHILDREN_Seller};

// BG-5 Seller postal address
constexpr TermMeta EN16931_TERMS_SellerPostalAddress[] = {
    {"BT-35", "Seller address line 1", "Adresszeile 1", SemanticType::Text, false, false},
    {"BT-36", "Seller address line 2", "Adresszeile 2", SemanticType::Text, false, false},
    {"BT-162", "Seller address line 3", "Adresszeile 3", SemanticType::Text, false, false},
    {"BT-37", "Seller city", "Ort", SemanticType::Text, false, false},
    {"BT-38", "Seller post code", "Postleitzahl", SemanticType::Text, false, false},
    {"BT-39", "Seller country subdivision", "Region", SemanticType::Text, false, false},
    {"BT-40", "Seller country code", "Ländercode", SemanticType::Code, true, false},
};
constexpr ChildMeta EN16931_CHILDREN_SellerPostalAddress[] = {
    {&EN16931_TERMS_SellerPostalAddress[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_SellerPostalAddress[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_SellerPostalAddress[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_SellerPostalAddress[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_SellerPostalAddress[4], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_SellerPostalAddress[5], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_SellerPostalAddress[6], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_SellerPostalAddress{"BG-5", "Seller postal address",
                                                     "Anschrift des Verkäufers",
                                                     EN16931_CHILDREN_SellerPostalAddress};

// BG-6 Seller contact
constexpr TermMeta EN16931_TERMS_SellerContact[] = {
    {"BT-41", "Seller contact point", "Ansprechpartner", SemanticType::Text, false, false},
    {"BT-42", "Seller contact telephone number", "Telefon", SemanticType::Text, false, false},
    {"BT-43", "Seller contact email address", "E-Mail", SemanticType::Text, false, false},
};
constexpr ChildMeta EN16931_CHILDREN_SellerContact[] = {
    {&EN16931_TERMS_SellerContact[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_SellerContact[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_SellerContact[2], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_SellerContact{"BG-6", "Seller contact", "Kontakt des Verkäufers",
                                               EN16931_CHILDREN_SellerContact};

// BG-7 Buyer
constexpr TermMeta EN16931_TERMS_Buyer[] = {
    {"BT-44", "Buyer name", "Name des Käufers", SemanticType::Text, true, false},
    {"BT-45", "Buyer trading name", "Handelsname des Käufers", SemanticType::Text, false, false},
    {"BT-46", "Buyer identifier", "Käuferkennung", SemanticType::Identifier, false, false},
    {"BT-46-1", "Buyer identifier scheme identifier", "Schema der Käuferkennung",
     SemanticType::Code, false, false},
    {"BT-47", "Buyer legal registration identifier", "Registernummer des Käufers",
     SemanticType::Identifier, false, false},
    {"BT-47-1", "Buyer legal registration scheme identifier", "Schema der Registernummer",
     SemanticType::Code, false, false},
    {"BT-48", "Buyer VAT identifier", "USt-IdNr. des Käufers", SemanticType::Identifier, false,
     false},
    {"BT-49", "Buyer electronic address", "Elektronische Adresse des Käufers",
     SemanticType::Identifier, false, false},
    {"BT-49-1", "Buyer electronic address scheme identifier", "Schema der elektronischen Adresse",
     SemanticType::Code, false, false},
};
constexpr ChildMeta EN16931_CHILDREN_Buyer[] = {
    {&EN16931_TERMS_Buyer[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Buyer[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Buyer[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Buyer[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Buyer[4], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Buyer[5], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Buyer[6], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Buyer[7], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Buyer[8], nullptr, false, false, ChildKind::Term},
    {nullptr, &parties::BuyerPostalAddress::meta, true, false, ChildKind::Group},
    {nullptr, &parties::BuyerContact::meta, false, false, ChildKind::Group},
};
constexpr GroupMeta EN16931_META_Buyer{"BG-7", "Buyer", "Käufer", EN16931_CHILDREN_Buyer};

// BG-8 Buyer postal address
constexpr TermMeta EN16931_TERMS_BuyerPostalAddress[] = {
    {"BT-50", "Buyer address line 1", "Adresszeile 1", SemanticType::Text, false, false},
    {"BT-51", "Buyer address line 2", "Adresszeile 2", SemanticType::Text, false, false},
    {"BT-163", "Buyer address line 3", "Adresszeile 3", SemanticType::Text, false, false},
    {"BT-52", "Buyer city", "Ort", SemanticType::Text, false, false},
    {"BT-53", "Buyer post code", "Postleitzahl", SemanticType::Text, false, false},
    {"BT-54", "Buyer country subdivision", "Region", SemanticType::Text, false, false},
    {"BT-55", "Buyer country code", "Ländercode", SemanticType::Code, true, false},
};
constexpr ChildMeta EN16931_CHILDREN_BuyerPostalAddress[] = {
    {&EN16931_TERMS_BuyerPostalAddress[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_BuyerPostalAddress[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_BuyerPostalAddress[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_BuyerPostalAddress[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_BuyerPostalAddress[4], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_BuyerPostalAddress[5], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_BuyerPostalAddress[6], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_BuyerPostalAddress{
    "BG-8", "Buyer postal address", "Anschrift des Käufers", EN16931_CHILDREN_BuyerPostalAddress};

// BG-9 Buyer contact
constexpr TermMeta EN16931_TERMS_BuyerContact[] = {
    {"BT-56", "Buyer contact point", "Ansprechpartner", SemanticType::Text, false, false},
    {"BT-57", "Buyer contact telephone number", "Telefon", SemanticType::Text, false, false},
    {"BT-58", "Buyer contact email address", "E-Mail", SemanticType::Text, false, false},
};
constexpr ChildMeta EN16931_CHILDREN_BuyerContact[] = {
    {&EN16931_TERMS_BuyerContact[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_BuyerContact[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_BuyerContact[2], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_BuyerContact{"BG-9", "Buyer contact", "Kontakt des Käufers",
                                              EN16931_CHILDREN_BuyerContact};

// BG-10 Payee
constexpr TermMeta EN16931_TERMS_Payee[] = {
    {"BT-59", "Payee name", "Name des Zahlungsempfängers", SemanticType::Text, true, false},
    {"BT-60", "Payee identifier", "Kennung des Zahlungsempfängers", SemanticType::Identifier, false,
     false},
    {"BT-60-1", "Payee identifier scheme identifier", "Schema der Kennung", SemanticType::Code,
     false, false},
    {"BT-61", "Payee legal registration identifier", "Registernummer des Zahlungsempfängers",
     SemanticType::Identifier, false, false},
    {"BT-61-1", "Payee legal registration scheme identifier", "Schema der Registernummer",
     SemanticType::Code, false, false},
};
constexpr ChildMeta EN16931_CHILDREN_Payee[] = {
    {&EN16931_TERMS_Payee[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Payee[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Payee[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Payee[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Payee[4], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_Payee{"BG-10", "Payee", "Zahlungsempfänger",
                                       EN16931_CHILDREN_Payee};

// BG-11 Seller tax representative party
constexpr TermMeta EN16931_TERMS_TaxRepresentative[] = {
    {"BT-62", "Seller tax representative name", "Name des Steuervertreters", SemanticType::Text,
     true, false},
    {"BT-63", "Seller tax representative VAT identifier", "USt-IdNr. des Steuervertreters",
     SemanticType::Identifier, true, false},
};
constexpr ChildMeta EN16931_CHILDREN_TaxRepresentative[] = {
    {&EN16931_TERMS_TaxRepresentative[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_TaxRepresentative[1], nullptr, false, false, ChildKind::Term},
    {nullptr, &parties::TaxRepresentativeAddress::meta, true, false, ChildKind::Group},
};
constexpr GroupMeta EN16931_META_TaxRepresentative{"BG-11", "Seller tax representative party",
                                                   "Steuervertreter des Verkäufers",
                                                   EN16931_CHILDREN_TaxRepresentative};

// BG-12 Seller tax representative postal address
constexpr TermMeta EN16931_TERMS_TaxRepresentativeAddress[] = {
    {"BT-64", "Tax representative address line 1", "Adresszeile 1", SemanticType::Text, false,
     false},
    {"BT-65", "Tax representative address line 2", "Adresszeile 2", SemanticType::Text, false,
     false},
    {"BT-164", "Tax representative address line 3", "Adresszeile 3", SemanticType::Text, false,
     false},
    {"BT-66", "Tax representative city", "Ort", SemanticType::Text, false, false},
    {"BT-67", "Tax representative post code", "Postleitzahl", SemanticType::Text, false, false},
    {"BT-68", "Tax representative country subdivision", "Region", SemanticType::Text, false, false},
    {"BT-69", "Tax representative country code", "Ländercode", SemanticType::Code, true, false},
};
constexpr ChildMeta EN16931_CHILDREN_TaxRepresentativeAddress[] = {
    {&EN16931_TERMS_TaxRepresentativeAddress[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_TaxRepresentativeAddress[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_TaxRepresentativeAddress[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_TaxRepresentativeAddress[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_TaxRepresentativeAddress[4], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_TaxRepresentativeAddress[5], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_TaxRepresentativeAddress[6], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_TaxRepresentativeAddress{
    "BG-12", "Seller tax representative postal address", "Anschrift des Steuervertreters",
    EN16931_CHILDREN_TaxRepresentativeAddress};

// BG-13 Delivery information
constexpr TermMeta EN16931_TERMS_Delivery[] = {
    {"BT-70", "Deliver to party name", "Name des Lieferempfängers", SemanticType::Text, false,
     false},
    {"BT-71", "Deliver to location identifier", "Kennung des Lieferorts", SemanticType::Identifier,
     false, false},
    {"BT-71-1", "Deliver to location scheme identifier", "Schema der Lieferortkennung",
     SemanticType::Code, false, false},
    {"BT-72", "Actual delivery date", "Tatsächliches Lieferdatum", SemanticType::Date, false,
     false},
};
constexpr ChildMeta EN16931_CHILDREN_Delivery[] = {
    {&EN16931_TERMS_Delivery[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Delivery[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Delivery[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_Delivery[3], nullptr, false, false, ChildKind::Term},
    {nullptr, &delivery::InvoicingPeriod::meta, false, false, ChildKind::Group},
    {nullptr, &delivery::DeliverToAddress::meta, false, false, ChildKind::Group},
};
constexpr GroupMeta EN16931_META_Delivery{"BG-13", "Delivery information", "Lieferinformationen",
                                          EN16931_CHILDREN_Delivery};

// BG-14 Invoicing period
constexpr TermMeta EN16931_TERMS_InvoicingPeriod[] = {
    {"BT-73", "Invoicing period start date", "Beginn des Abrechnungszeitraums", SemanticType::Date,
     false, false},
    {"BT-74", "Invoicing period end date", "Ende des Abrechnungszeitraums", SemanticType::Date,
     false, false},
};
constexpr ChildMeta EN16931_CHILDREN_InvoicingPeriod[] = {
    {&EN16931_TERMS_InvoicingPeriod[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_InvoicingPeriod[1], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_InvoicingPeriod{"BG-14", "Invoicing period", "Abrechnungszeitraum",
                                                 EN16931_CHILDREN_InvoicingPeriod};

// BG-15 Deliver to address
constexpr TermMeta EN16931_TERMS_DeliverToAddress[] = {
    {"BT-75", "Deliver to address line 1", "Adresszeile 1", SemanticType::Text, false, false},
    {"BT-76", "Deliver to address line 2", "Adresszeile 2", SemanticType::Text, false, false},
    {"BT-165", "Deliver to address line 3", "Adresszeile 3", SemanticType::Text, false, false},
    {"BT-77", "Deliver to city", "Ort", SemanticType::Text, false, false},
    {"BT-78", "Deliver to post code", "Postleitzahl", SemanticType::Text, false, false},
    {"BT-79", "Deliver to country subdivision", "Region", SemanticType::Text, false, false},
    {"BT-80", "Deliver to country code", "Ländercode", SemanticType::Code, true, false},
};
constexpr ChildMeta EN16931_CHILDREN_DeliverToAddress[] = {
    {&EN16931_TERMS_DeliverToAddress[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DeliverToAddress[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DeliverToAddress[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DeliverToAddress[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DeliverToAddress[4], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DeliverToAddress[5], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DeliverToAddress[6], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_DeliverToAddress{"BG-15", "Deliver to address", "Lieferanschrift",
                                                  EN16931_CHILDREN_DeliverToAddress};

// BG-16 Payment instructions
constexpr TermMeta EN16931_TERMS_PaymentInstructions[] = {
    {"BT-81", "Payment means type code", "Code der Zahlungsart", SemanticType::Code, true, false},
    {"BT-82", "Payment means text", "Zahlungsart (Text)", SemanticType::Text, false, false},
    {"BT-83", "Remittance information", "Verwendungszweck", SemanticType::Text, false, false},
};
constexpr ChildMeta EN16931_CHILDREN_PaymentInstructions[] = {
    {&EN16931_TERMS_PaymentInstructions[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_PaymentInstructions[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_PaymentInstructions[2], nullptr, false, false, ChildKind::Term},
    {nullptr, &payment::CreditTransfer::meta, false, true, ChildKind::Group},
    {nullptr, &payment::PaymentCard::meta, false, false, ChildKind::Group},
    {nullptr, &payment::DirectDebit::meta, false, false, ChildKind::Flat},
};
constexpr GroupMeta EN16931_META_PaymentInstructions{
    "BG-16", "Payment instructions", "Zahlungsanweisungen", EN16931_CHILDREN_PaymentInstructions};

// BG-17 Credit transfer
constexpr TermMeta EN16931_TERMS_CreditTransfer[] = {
    {"BT-84", "Payment account identifier", "Kontonummer (IBAN)", SemanticType::Identifier, true,
     false},
    {"BT-85", "Payment account name", "Kontoinhaber", SemanticType::Text, false, false},
    {"BT-86", "Payment service provider identifier", "BIC", SemanticType::Identifier, false, false},
};
constexpr ChildMeta EN16931_CHILDREN_CreditTransfer[] = {
    {&EN16931_TERMS_CreditTransfer[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_CreditTransfer[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_CreditTransfer[2], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_CreditTransfer{"BG-17", "Credit transfer", "Überweisung",
                                                EN16931_CHILDREN_CreditTransfer};

// BG-18 Payment card information
constexpr TermMeta EN16931_TERMS_PaymentCard[] = {
    {"BT-87", "Payment card primary account number", "Kartennummer (maskiert)", SemanticType::Text,
     true, false},
    {"BT-88", "Payment card holder name", "Karteninhaber", SemanticType::Text, false, false},
};
constexpr ChildMeta EN16931_CHILDREN_PaymentCard[] = {
    {&EN16931_TERMS_PaymentCard[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_PaymentCard[1], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_PaymentCard{"BG-18", "Payment card information", "Kartenzahlung",
                                             EN16931_CHILDREN_PaymentCard};

// BG-19 Direct debit
constexpr TermMeta EN16931_TERMS_DirectDebit[] = {
    {"BT-89", "Mandate reference identifier", "Mandatsreferenz", SemanticType::Identifier, false,
     false},
    {"BT-90", "Bank assigned creditor identifier", "Gläubiger-ID", SemanticType::Identifier, false,
     false},
    {"BT-91", "Debited account identifier", "Belastetes Konto (IBAN)", SemanticType::Identifier,
     false, false},
};
constexpr ChildMeta EN16931_CHILDREN_DirectDebit[] = {
    {&EN16931_TERMS_DirectDebit[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DirectDebit[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DirectDebit[2], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_DirectDebit{"BG-19", "Direct debit", "Lastschrift",
                                             EN16931_CHILDREN_DirectDebit};

// BG-20 Document level allowances
constexpr TermMeta EN16931_TERMS_DocumentAllowance[] = {
    {"BT-92", "Document level allowance amount", "Nachlassbetrag", SemanticType::Amount, true,
     false},
    {"BT-93", "Document level allowance base amount", "Grundbetrag", SemanticType::Amount, false,
     false},
    {"BT-94", "Document level allowance percentage", "Prozentsatz", SemanticType::Percentage, false,
     false},
    {"BT-95", "Document level allowance VAT category code", "USt-Kategorie", SemanticType::Code,
     true, false},
    {"BT-96", "Document level allowance VAT rate", "USt-Satz", SemanticType::Percentage, false,
     false},
    {"BT-97", "Document level allowance reason", "Grund", SemanticType::Text, false, false},
    {"BT-98", "Document level allowance reason code", "Code des Grunds", SemanticType::Code, false,
     false},
};
constexpr ChildMeta EN16931_CHILDREN_DocumentAllowance[] = {
    {&EN16931_TERMS_DocumentAllowance[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentAllowance[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentAllowance[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentAllowance[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentAllowance[4], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentAllowance[5], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentAllowance[6], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_DocumentAllowance{"BG-20", "Document level allowances",
                                                   "Nachlass auf Dokumentenebene",
                                                   EN16931_CHILDREN_DocumentAllowance};

// BG-21 Document level charges
constexpr TermMeta EN16931_TERMS_DocumentCharge[] = {
    {"BT-99", "Document level charge amount", "Zuschlagsbetrag", SemanticType::Amount, true, false},
    {"BT-100", "Document level charge base amount", "Grundbetrag", SemanticType::Amount, false,
     false},
    {"BT-101", "Document level charge percentage", "Prozentsatz", SemanticType::Percentage, false,
     false},
    {"BT-102", "Document level charge VAT category code", "USt-Kategorie", SemanticType::Code, true,
     false},
    {"BT-103", "Document level charge VAT rate", "USt-Satz", SemanticType::Percentage, false,
     false},
    {"BT-104", "Document level charge reason", "Grund", SemanticType::Text, false, false},
    {"BT-105", "Document level charge reason code", "Code des Grunds", SemanticType::Code, false,
     false},
};
constexpr ChildMeta EN16931_CHILDREN_DocumentCharge[] = {
    {&EN16931_TERMS_DocumentCharge[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentCharge[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentCharge[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentCharge[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentCharge[4], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentCharge[5], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentCharge[6], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_DocumentCharge{"BG-21", "Document level charges",
                                                "Zuschlag auf Dokumentenebene",
                                                EN16931_CHILDREN_DocumentCharge};

// BG-22 Document totals
constexpr TermMeta EN16931_TERMS_DocumentTotals[] = {
    {"BT-106", "Sum of Invoice line net amount", "Summe der Positionsnettobeträge",
     SemanticType::Amount, true, false},
    {"BT-107", "Sum of allowances on document level", "Summe der Nachlässe", SemanticType::Amount,
     false, false},
    {"BT-108", "Sum of charges on document level", "Summe der Zuschläge", SemanticType::Amount,
     false, false},
    {"BT-109", "Invoice total amount without VAT", "Gesamtbetrag ohne USt", SemanticType::Amount,
     true, false},
    {"BT-110", "Invoice total VAT amount", "Umsatzsteuerbetrag", SemanticType::Amount, false,
     false},
    {"BT-111", "Invoice total VAT amount in accounting currency",
     "Umsatzsteuerbetrag in Buchungswährung", SemanticType::Amount, false, false},
    {"BT-112", "Invoice total amount with VAT", "Gesamtbetrag mit USt", SemanticType::Amount, true,
     false},
    {"BT-113", "Paid amount", "Vorausgezahlter Betrag", SemanticType::Amount, false, false},
    {"BT-114", "Rounding amount", "Rundungsbetrag", SemanticType::Amount, false, false},
    {"BT-115", "Amount due for payment", "Fälliger Betrag", SemanticType::Amount, true, false},
};
constexpr ChildMeta EN16931_CHILDREN_DocumentTotals[] = {
    {&EN16931_TERMS_DocumentTotals[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentTotals[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentTotals[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentTotals[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentTotals[4], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentTotals[5], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentTotals[6], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentTotals[7], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentTotals[8], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_DocumentTotals[9], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_DocumentTotals{"BG-22", "Document totals", "Gesamtsummen",
                                                EN16931_CHILDREN_DocumentTotals};

// BG-23 VAT breakdown
constexpr TermMeta EN16931_TERMS_VatBreakdown[] = {
    {"BT-116", "VAT category taxable amount", "Steuerbasisbetrag", SemanticType::Amount, true,
     false},
    {"BT-117", "VAT category tax amount", "Steuerbetrag", SemanticType::Amount, true, false},
    {"BT-118", "VAT category code", "USt-Kategorie", SemanticType::Code, true, false},
    {"BT-119", "VAT category rate", "USt-Satz", SemanticType::Percentage, false, false},
    {"BT-120", "VAT exemption reason text", "Grund der Steuerbefreiung", SemanticType::Text, false,
     false},
    {"BT-121", "VAT exemption reason code", "Code des Befreiungsgrunds", SemanticType::Code, false,
     false},
};
constexpr ChildMeta EN16931_CHILDREN_VatBreakdown[] = {
    {&EN16931_TERMS_VatBreakdown[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_VatBreakdown[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_VatBreakdown[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_VatBreakdown[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_VatBreakdown[4], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_VatBreakdown[5], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_VatBreakdown{
    "BG-23", "VAT breakdown", "Umsatzsteueraufschlüsselung", EN16931_CHILDREN_VatBreakdown};

// BG-24 Additional supporting documents
constexpr TermMeta EN16931_TERMS_SupportingDocument[] = {
    {"BT-122", "Supporting document reference", "Belegkennung", SemanticType::DocumentReference,
     true, false},
    {"BT-123", "Supporting document description", "Belegbeschreibung", SemanticType::Text, false,
     false},
    {"BT-124", "External document location", "Externer Speicherort", SemanticType::Text, false,
     false},
    {"BT-125", "Attached document", "Angehängtes Dokument", SemanticType::BinaryObject, false,
     false},
    {"BT-125-1", "Attached document mime code", "MIME-Typ des Anhangs", SemanticType::Code, false,
     false},
    {"BT-125-2", "Attached document filename", "Dateiname des Anhangs", SemanticType::Text, false,
     false},
};
constexpr ChildMeta EN16931_CHILDREN_SupportingDocument[] = {
    {&EN16931_TERMS_SupportingDocument[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_SupportingDocument[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_SupportingDocument[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_SupportingDocument[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_SupportingDocument[4], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_SupportingDocument[5], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_SupportingDocument{"BG-24", "Additional supporting documents",
                                                    "Rechnungsbegründende Unterlage",
                                                    EN16931_CHILDREN_SupportingDocument};

// BG-25 Invoice line
constexpr TermMeta EN16931_TERMS_InvoiceLine[] = {
    {"BT-126", "Invoice line identifier", "Positionsnummer", SemanticType::Identifier, true, false},
    {"BT-127", "Invoice line note", "Positionsbemerkung", SemanticType::Text, false, false},
    {"BT-128", "Invoice line object identifier", "Objektkennung der Position",
     SemanticType::Identifier, false, false},
    {"BT-128-1", "Invoice line object scheme identifier", "Schema der Objektkennung",
     SemanticType::Code, false, false},
    {"BT-129", "Invoiced quantity", "Menge", SemanticType::Quantity, true, false},
    {"BT-130", "Invoiced quantity unit of measure code", "Mengeneinheit", SemanticType::Code, true,
     false},
    {"BT-131", "Invoice line net amount", "Positionsnettobetrag", SemanticType::Amount, true,
     false},
    {"BT-132", "Referenced purchase order line reference", "Referenz zur Bestellposition",
     SemanticType::DocumentReference, false, false},
    {"BT-133", "Invoice line Buyer accounting reference", "Buchungsreferenz der Position",
     SemanticType::Text, false, false},
};
constexpr ChildMeta EN16931_CHILDREN_InvoiceLine[] = {
    {&EN16931_TERMS_InvoiceLine[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_InvoiceLine[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_InvoiceLine[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_InvoiceLine[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_InvoiceLine[4], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_InvoiceLine[5], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_InvoiceLine[6], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_InvoiceLine[7], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_InvoiceLine[8], nullptr, false, false, ChildKind::Term},
    {nullptr, &lines::LinePeriod::meta, false, false, ChildKind::Group},
    {nullptr, &lines::LineAllowance::meta, false, true, ChildKind::Group},
    {nullptr, &lines::LineCharge::meta, false, true, ChildKind::Group},
    {nullptr, &lines::PriceDetails::meta, true, false, ChildKind::Group},
    {nullptr, &lines::LineVatInformation::meta, true, false, ChildKind::Group},
    {nullptr, &lines::ItemInformation::meta, true, false, ChildKind::Group},
};
constexpr GroupMeta EN16931_META_InvoiceLine{"BG-25", "Invoice line", "Rechnungsposition",
                                             EN16931_CHILDREN_InvoiceLine};

// BG-26 Invoice line period
constexpr TermMeta EN16931_TERMS_LinePeriod[] = {
    {"BT-134", "Invoice line period start date", "Beginn des Positionszeitraums",
     SemanticType::Date, false, false},
    {"BT-135", "Invoice line period end date", "Ende des Positionszeitraums", SemanticType::Date,
     false, false},
};
constexpr ChildMeta EN16931_CHILDREN_LinePeriod[] = {
    {&EN16931_TERMS_LinePeriod[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_LinePeriod[1], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_LinePeriod{"BG-26", "Invoice line period", "Positionszeitraum",
                                            EN16931_CHILDREN_LinePeriod};

// BG-27 Invoice line allowances
constexpr TermMeta EN16931_TERMS_LineAllowance[] = {
    {"BT-136", "Invoice line allowance amount", "Nachlassbetrag", SemanticType::Amount, true,
     false},
    {"BT-137", "Invoice line allowance base amount", "Grundbetrag", SemanticType::Amount, false,
     false},
    {"BT-138", "Invoice line allowance percentage", "Prozentsatz", SemanticType::Percentage, false,
     false},
    {"BT-139", "Invoice line allowance reason", "Grund", SemanticType::Text, false, false},
    {"BT-140", "Invoice line allowance reason code", "Code des Grunds", SemanticType::Code, false,
     false},
};
constexpr ChildMeta EN16931_CHILDREN_LineAllowance[] = {
    {&EN16931_TERMS_LineAllowance[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_LineAllowance[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_LineAllowance[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_LineAllowance[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_LineAllowance[4], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_LineAllowance{"BG-27", "Invoice line allowances",
                                               "Positionsnachlass", EN16931_CHILDREN_LineAllowance};

// BG-28 Invoice line charges
constexpr TermMeta EN16931_TERMS_LineCharge[] = {
    {"BT-141", "Invoice line charge amount", "Zuschlagsbetrag", SemanticType::Amount, true, false},
    {"BT-142", "Invoice line charge base amount", "Grundbetrag", SemanticType::Amount, false,
     false},
    {"BT-143", "Invoice line charge percentage", "Prozentsatz", SemanticType::Percentage, false,
     false},
    {"BT-144", "Invoice line charge reason", "Grund", SemanticType::Text, false, false},
    {"BT-145", "Invoice line charge reason code", "Code des Grunds", SemanticType::Code, false,
     false},
};
constexpr ChildMeta EN16931_CHILDREN_LineCharge[] = {
    {&EN16931_TERMS_LineCharge[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_LineCharge[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_LineCharge[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_LineCharge[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_LineCharge[4], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_LineCharge{"BG-28", "Invoice line charges", "Positionszuschlag",
                                            EN16931_CHILDREN_LineCharge};

// BG-29 Price details
constexpr TermMeta EN16931_TERMS_PriceDetails[] = {
    {"BT-146", "Item net price", "Nettopreis", SemanticType::UnitPriceAmount, true, false},
    {"BT-147", "Item price discount", "Preisnachlass", SemanticType::UnitPriceAmount, false, false},
    {"BT-148", "Item gross price", "Bruttopreis", SemanticType::UnitPriceAmount, false, false},
    {"BT-149", "Item price base quantity", "Basismenge", SemanticType::Quantity, false, false},
    {"BT-150", "Item price base quantity unit of measure code", "Einheit der Basismenge",
     SemanticType::Code, false, false},
};
constexpr ChildMeta EN16931_CHILDREN_PriceDetails[] = {
    {&EN16931_TERMS_PriceDetails[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_PriceDetails[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_PriceDetails[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_PriceDetails[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_PriceDetails[4], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_PriceDetails{"BG-29", "Price details", "Preisdetails",
                                              EN16931_CHILDREN_PriceDetails};

// BG-30 Line VAT information
constexpr TermMeta EN16931_TERMS_LineVatInformation[] = {
    {"BT-151", "Invoiced item VAT category code", "USt-Kategorie der Position", SemanticType::Code,
     true, false},
    {"BT-152", "Invoiced item VAT rate", "USt-Satz der Position", SemanticType::Percentage, false,
     false},
};
constexpr ChildMeta EN16931_CHILDREN_LineVatInformation[] = {
    {&EN16931_TERMS_LineVatInformation[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_LineVatInformation[1], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_LineVatInformation{"BG-30", "Line VAT information",
                                                    "Umsatzsteuerangaben der Position",
                                                    EN16931_CHILDREN_LineVatInformation};

// BG-31 Item information
constexpr TermMeta EN16931_TERMS_ItemInformation[] = {
    {"BT-153", "Item name", "Artikelname", SemanticType::Text, true, false},
    {"BT-154", "Item description", "Artikelbeschreibung", SemanticType::Text, false, false},
    {"BT-155", "Item Seller's identifier", "Artikelnummer des Verkäufers", SemanticType::Identifier,
     false, false},
    {"BT-156", "Item Buyer's identifier", "Artikelnummer des Käufers", SemanticType::Identifier,
     false, false},
    {"BT-157", "Item standard identifier", "Standard-Artikelkennung", SemanticType::Identifier,
     false, false},
    {"BT-157-1", "Item standard identifier scheme identifier", "Schema der Standardkennung",
     SemanticType::Code, false, false},
    {"BT-158", "Item classification identifier", "Artikelklassifizierung", SemanticType::Identifier,
     false, true},
    {"BT-158-1", "Item classification scheme identifier", "Schema der Klassifizierung",
     SemanticType::Code, false, true},
    {"BT-158-2", "Item classification scheme version identifier",
     "Version des Klassifizierungsschemas", SemanticType::Code, false, true},
    {"BT-159", "Item country of origin", "Ursprungsland", SemanticType::Code, false, false},
};
constexpr ChildMeta EN16931_CHILDREN_ItemInformation[] = {
    {&EN16931_TERMS_ItemInformation[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_ItemInformation[1], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_ItemInformation[2], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_ItemInformation[3], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_ItemInformation[4], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_ItemInformation[5], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_ItemInformation[6], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_ItemInformation[7], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_ItemInformation[8], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_ItemInformation[9], nullptr, false, false, ChildKind::Term},
    {nullptr, &lines::ItemAttribute::meta, false, true, ChildKind::Group},
};
constexpr GroupMeta EN16931_META_ItemInformation{
    "BG-31", "Item information", "Artikelinformationen", EN16931_CHILDREN_ItemInformation};

// BG-32 Item attributes
constexpr TermMeta EN16931_TERMS_ItemAttribute[] = {
    {"BT-160", "Item attribute name", "Merkmalsbezeichnung", SemanticType::Text, true, false},
    {"BT-161", "Item attribute value", "Merkmalswert", SemanticType::Text, true, false},
};
constexpr ChildMeta EN16931_CHILDREN_ItemAttribute[] = {
    {&EN16931_TERMS_ItemAttribute[0], nullptr, false, false, ChildKind::Term},
    {&EN16931_TERMS_ItemAttribute[1], nullptr, false, false, ChildKind::Term},
};
constexpr GroupMeta EN16931_META_ItemAttribute{"BG-32", "Item attributes", "Artikelmerkmal",
                                               EN16931_CHILDREN_ItemAttribute};

}  // namespace

const GroupMeta& invoice::Invoice::meta() { return EN16931_META_Invoice; }
const GroupMeta& invoice::ProcessControl::meta() { return EN16931_META_ProcessControl; }
const GroupMeta& invoice::InvoiceNote::meta() { return EN16931_META_InvoiceNote; }
const GroupMeta& invoice::PrecedingInvoice::meta() { return EN16931_META_PrecedingInvoice; }
const GroupMeta& parties::Seller::meta() { return EN16931_META_Seller; }
const GroupMeta& parties::SellerPostalAddress::meta() { return EN16931_META_SellerPostalAddress; }
const GroupMeta& parties::SellerContact::meta() { return EN16931_META_SellerContact; }
const GroupMeta& parties::Buyer::meta() { return EN16931_META_Buyer; }
const GroupMeta& parties::BuyerPostalAddress::meta() { return EN16931_META_BuyerPostalAddress; }
const GroupMeta& parties::BuyerContact::meta() { return EN16931_META_BuyerContact; }
const GroupMeta& parties::Payee::meta() { return EN16931_META_Payee; }
const GroupMeta& parties::TaxRepresentative::meta() { return EN16931_META_TaxRepresentative; }
const GroupMeta& parties::TaxRepresentativeAddress::meta() {
    return EN16931_META_TaxRepresentativeAddress;
}
const GroupMeta& delivery::Delivery::meta() { return EN16931_META_Delivery; }
const GroupMeta& delivery::InvoicingPeriod::meta() { return EN16931_META_InvoicingPeriod; }
const GroupMeta& delivery::DeliverToAddress::meta() { return EN16931_META_DeliverToAddress; }
const GroupMeta& payment::PaymentInstructions::meta() { return EN16931_META_PaymentInstructions; }
const GroupMeta& payment::CreditTransfer::meta() { return EN16931_META_CreditTransfer; }
const GroupMeta& payment::PaymentCard::meta() { return EN16931_META_PaymentCard; }
const GroupMeta& payment::DirectDebit::meta() { return EN16931_META_DirectDebit; }
const GroupMeta& totals::DocumentAllowance::meta() { return EN16931_META_DocumentAllowance; }
const GroupMeta& totals::DocumentCharge::meta() { return EN16931_META_DocumentCharge; }
const GroupMeta& totals::DocumentTotals::meta() { return EN16931_META_DocumentTotals; }
const GroupMeta& totals::VatBreakdown::meta() { return EN16931_META_VatBreakdown; }
const GroupMeta& invoice::SupportingDocument::meta() { return EN16931_META_SupportingDocument; }
const GroupMeta& lines::InvoiceLine::meta() { return EN16931_META_InvoiceLine; }
const GroupMeta& lines::LinePeriod::meta() { return EN16931_META_LinePeriod; }
const GroupMeta& lines::LineAllowance::meta() { return EN16931_META_LineAllowance; }
const GroupMeta& lines::LineCharge::meta() { return EN16931_META_LineCharge; }
const GroupMeta& lines::PriceDetails::meta() { return EN16931_META_PriceDetails; }
const GroupMeta& lines::LineVatInformation::meta() { return EN16931_META_LineVatInformation; }
const GroupMeta& lines::ItemInformation::meta() { return EN16931_META_ItemInformation; }
const GroupMeta& lines::ItemAttribute::meta() { return EN16931_META_ItemAttribute; }

}  // namespace tovik_format_en16931::terms
