#include <tovik_format_ubl.hpp>

namespace tovik_format_ubl {

namespace generated {
extern const std::string_view SEQUENCE_TEXT;
}

namespace {

using tovik_format_en16931::binding::AttrValue;
using tovik_format_en16931::binding::Implied;
using tovik_format_en16931::binding::ImpliedChild;
using tovik_format_en16931::binding::Namespace;
using tovik_format_en16931::binding::PathRow;
using tovik_format_en16931::binding::ValueAttr;
using tovik_format_en16931::term_meta::SemanticType;

constexpr std::string_view INVOICE_NS = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
constexpr std::string_view CREDIT_NOTE_NS =
    "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";

constexpr Namespace NAMESPACES[] = {
    {"cbc", "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"},
    {"cac", "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"},
    {"ext", "urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2"},
    {"inv", INVOICE_NS},
    {"cn", CREDIT_NOTE_NS},
};

constexpr ValueAttr AMOUNT_ATTRS[] = {{"currencyID", AttrValue{AttrValue::Kind::Term, "BT-5"}}};

constexpr ImpliedChild TAX_SCHEME_CHILDREN[] = {{"cbc:ID", "VAT"}};
constexpr Implied IMPLIED[] = {{"cac:TaxScheme", TAX_SCHEME_CHILDREN}};

std::span<const ValueAttr> attrs_of(SemanticType type) {
    if (type == SemanticType::Amount || type == SemanticType::UnitPriceAmount) return AMOUNT_ATTRS;
    return {};
}

constexpr PathRow TERMS_ROWS[] = {
    {"BT-1", "cbc:ID"},
    {"BT-2", "cbc:IssueDate"},
    {"BT-3", "cbc:InvoiceTypeCode"},
    {"BT-5", "cbc:DocumentCurrencyCode"},
    {"BT-6", "cbc:TaxCurrencyCode"},
    {"BT-7", "cbc:TaxPointDate"},
    {"BT-8", "cac:InvoicePeriod/cbc:DescriptionCode"},
    {"BT-9", "cbc:DueDate"},
    {"BT-10", "cbc:BuyerReference"},
    {"BT-11", "cac:ProjectReference/cbc:ID"},
    {"BT-12", "cac:ContractDocumentReference/cbc:ID"},
    {"BT-13", "cac:OrderReference/cbc:ID"},
    {"BT-14", "cac:OrderReference/cbc:SalesOrderID"},
    {"BT-15", "cac:ReceiptDocumentReference/cbc:ID"},
    {"BT-16", "cac:DespatchDocumentReference/cbc:ID"},
    {"BT-17", "cac:OriginatorDocumentReference/cbc:ID"},
    {"BT-18", "cac:AdditionalDocumentReference[cbc:DocumentTypeCode='130']/cbc:ID"},
    {"BT-18-1", "cac:AdditionalDocumentReference[cbc:DocumentTypeCode='130']/cbc:ID/@schemeID"},
    {"BT-19", "cbc:AccountingCost"},
    {"BT-20", "cac:PaymentTerms/cbc:Note"},
    {"BT-23", "cbc:ProfileID"},
    {"BT-24", "cbc:CustomizationID"},
    {"BT-22", "."},
    {"BT-25", "cbc:ID"},
    {"BT-26", "cbc:IssueDate"},
    {"BT-27", "cac:PartyLegalEntity/cbc:RegistrationName"},
    {"BT-28", "cac:PartyName/cbc:Name"},
    {"BT-29", "cac:PartyIdentification/cbc:ID[not(@schemeID='SEPA')]"},
    {"BT-29-1", "cac:PartyIdentification/cbc:ID[not(@schemeID='SEPA')]/@schemeID"},
    {"BT-30", "cac:PartyLegalEntity/cbc:CompanyID"},
    {"BT-30-1", "cac:PartyLegalEntity/cbc:CompanyID/@schemeID"},
    {"BT-31", "cac:PartyTaxScheme[cac:TaxScheme/cbc:ID='VAT']/cbc:CompanyID"},
    {"BT-32", "cac:PartyTaxScheme[not(cac:TaxScheme/cbc:ID='VAT')]/cbc:CompanyID"},
    {"BT-33", "cac:PartyLegalEntity/cbc:CompanyLegalForm"},
    {"BT-34", "cbc:EndpointID"},
    {"BT-34-1", "cbc:EndpointID/@schemeID"},
    {"BT-35", "cbc:StreetName"},
    {"BT-36", "cbc:AdditionalStreetName"},
    {"BT-162", "cac:AddressLine/cbc:Line"},
    {"BT-37", "cbc:CityName"},
    {"BT-38", "cbc:PostalZone"},
    {"BT-39", "cbc:CountrySubentity"},
    {"BT-40", "cac:Country/cbc:IdentificationCode"},
    {"BT-41", "cbc:Name"},
    {"BT-42", "cbc:Telephone"},
    {"BT-43", "cbc:ElectronicMail"},
    {"BT-44", "cac:PartyLegalEntity/cbc:RegistrationName"},
    {"BT-45", "cac:PartyName/cbc:Name"},
    {"BT-46", "cac:PartyIdentification/cbc:ID"},
    {"BT-46-1", "cac:PartyIdentification/cbc:ID/@schemeID"},
    {"BT-47", "cac:PartyLegalEntity/cbc:CompanyID"},
    {"BT-47-1", "cac:PartyLegalEntity/cbc:CompanyID/@schemeID"},
    {"BT-48", "cac:PartyTaxScheme[cac:TaxScheme/cbc:ID='VAT']/cbc:CompanyID"},
    {"BT-49", "cbc:EndpointID"},
    {"BT-49-1", "cbc:EndpointID/@schemeID"},
    {"BT-50", "cbc:StreetName"},
    {"BT-51", "cbc:AdditionalStreetName"},
    {"BT-163", "cac:AddressLine/cbc:Line"},
    {"BT-52", "cbc:CityName"},
    {"BT-53", "cbc:PostalZone"},
    {"BT-54", "cbc:CountrySubentity"},
    {"BT-55", "cac:Country/cbc:IdentificationCode"},
    {"BT-56", "cbc:Name"},
    {"BT-57", "cbc:Telephone"},
    {"BT-58", "cbc:ElectronicMail"},
    {"BT-59", "cac:PartyName/cbc:Name"},
    {"BT-60", "cac:PartyIdentification/cbc:ID[not(@schemeID='SEPA')]"},
    {"BT-60-1", "cac:PartyIdentification/cbc:ID[not(@schemeID='SEPA')]/@schemeID"},
    {"BT-61", "cac:PartyLegalEntity/cbc:CompanyID"},
    {"BT-61-1", "cac:PartyLegalEntity/cbc:CompanyID/@schemeID"},
    {"BT-62", "cac:PartyName/cbc:Name"},
    {"BT-63", "cac:PartyTaxScheme[cac:TaxScheme/cbc:ID='VAT']/cbc:CompanyID"},
    {"BT-64", "cbc:StreetName"},
    {"BT-65", "cbc:AdditionalStreetName"},
    {"BT-164", "cac:AddressLine/cbc:Line"},
    {"BT-66", "cbc:CityName"},
    {"BT-67", "cbc:PostalZone"},
    {"BT-68", "cbc:CountrySubentity"},
    {"BT-69", "cac:Country/cbc:IdentificationCode"},
    {"BT-70", "cac:Delivery/cac:DeliveryParty/cac:PartyName/cbc:Name"},
    {"BT-71", "cac:Delivery/cac:DeliveryLocation/cbc:ID"},
    {"BT-71-1", "cac:Delivery/cac:DeliveryLocation/cbc:ID/@schemeID"},
    {"BT-72", "cac:Delivery/cbc:ActualDeliveryDate"},
    {"BT-73", "cbc:StartDate"},
    {"BT-74", "cbc:EndDate"},
    {"BT-75", "cbc:StreetName"},
    {"BT-76", "cbc:AdditionalStreetName"},
    {"BT-165", "cac:AddressLine/cbc:Line"},
    {"BT-77", "cbc:CityName"},
    {"BT-78", "cbc:PostalZone"},
    {"BT-79", "cbc:CountrySubentity"},
    {"BT-80", "cac:Country/cbc:IdentificationCode"},
    {"BT-81", "cbc:PaymentMeansCode"},
    {"BT-82", "cbc:PaymentMeansCode/@name"},
    {"BT-83", "cbc:PaymentID"},
    {"BT-84", "cbc:ID"},
    {"BT-85", "cbc:Name"},
    {"BT-86", "cac:FinancialInstitutionBranch/cbc:ID"},
    {"BT-87", "cbc:PrimaryAccountNumberID"},
    {"BT-88", "cbc:HolderName"},
    {"BT-89", "/cac:PaymentMeans/cac:PaymentMandate/cbc:ID"},
    {"BT-90",
     "/cac:PayeeParty/cac:PartyIdentification/cbc:ID[@schemeID='SEPA'] | "
     "/cac:AccountingSupplierParty/cac:Party/cac:PartyIdentification/cbc:ID[@schemeID='SEPA']"},
    {"BT-91", "/cac:PaymentMeans/cac:PaymentMandate/cac:PayerFinancialAccount/cbc:ID"},
    {"BT-92", "cbc:Amount"},
    {"BT-93", "cbc:BaseAmount"},
    {"BT-94", "cbc:MultiplierFactorNumeric"},
    {"BT-95", "cac:TaxCategory/cbc:ID"},
    {"BT-96", "cac:TaxCategory/cbc:Percent"},
    {"BT-97", "cbc:AllowanceChargeReason"},
    {"BT-98", "cbc:AllowanceChargeReasonCode"},
    {"BT-99", "cbc:Amount"},
    {"BT-100", "cbc:BaseAmount"},
    {"BT-101", "cbc:MultiplierFactorNumeric"},
    {"BT-102", "cac:TaxCategory/cbc:ID"},
    {"BT-103", "cac:TaxCategory/cbc:Percent"},
    {"BT-104", "cbc:AllowanceChargeReason"},
    {"BT-105", "cbc:AllowanceChargeReasonCode"},
    {"BT-106", "cbc:LineExtensionAmount"},
    {"BT-107", "cbc:AllowanceTotalAmount"},
    {"BT-108", "cbc:ChargeTotalAmount"},
    {"BT-109", "cbc:TaxExclusiveAmount"},
    {"BT-110", "/cac:TaxTotal/cbc:TaxAmount[@currencyID=$BT-5]"},
    {"BT-111", "/cac:TaxTotal/cbc:TaxAmount[@currencyID=$BT-6]"},
    {"BT-112", "cbc:TaxInclusiveAmount"},
    {"BT-113", "cbc:PrepaidAmount"},
    {"BT-114", "cbc:PayableRoundingAmount"},
    {"BT-115", "cbc:PayableAmount"},
    {"BT-116", "cbc:TaxableAmount"},
    {"BT-117", "cbc:TaxAmount"},
    {"BT-118", "cac:TaxCategory/cbc:ID"},
    {"BT-119", "cac:TaxCategory/cbc:Percent"},
    {"BT-120", "cac:TaxCategory/cbc:TaxExemptionReason"},
    {"BT-121", "cac:TaxCategory/cbc:TaxExemptionReasonCode"},
    {"BT-122", "cbc:ID"},
    {"BT-123", "cbc:DocumentDescription"},
    {"BT-124", "cac:Attachment/cac:ExternalReference/cbc:URI"},
    {"BT-125", "cac:Attachment/cbc:EmbeddedDocumentBinaryObject"},
    {"BT-125-1", "cac:Attachment/cbc:EmbeddedDocumentBinaryObject/@mimeCode"},
    {"BT-125-2", "cac:Attachment/cbc:EmbeddedDocumentBinaryObject/@filename"},
    {"BT-126", "cbc:ID"},
    {"BT-127", "cbc:Note"},
    {"BT-128", "cac:DocumentReference[cbc:DocumentTypeCode='130']/cbc:ID"},
    {"BT-128-1", "cac:DocumentReference[cbc:DocumentTypeCode='130']/cbc:ID/@schemeID"},
    {"BT-129", "cbc:InvoicedQuantity"},
    {"BT-130", "cbc:InvoicedQuantity/@unitCode"},
    {"BT-131", "cbc:LineExtensionAmount"},
    {"BT-132", "cac:OrderLineReference/cbc:LineID"},
    {"BT-133", "cbc:AccountingCost"},
    {"BT-134", "cbc:StartDate"},
    {"BT-135", "cbc:EndDate"},
    {"BT-136", "cbc:Amount"},
    {"BT-137", "cbc:BaseAmount"},
    {"BT-138", "cbc:MultiplierFactorNumeric"},
    {"BT-139", "cbc:AllowanceChargeReason"},
    {"BT-140", "cbc:AllowanceChargeReasonCode"},
    {"BT-141", "cbc:Amount"},
    {"BT-142", "cbc:BaseAmount"},
    {"BT-143", "cbc:MultiplierFactorNumeric"},
    {"BT-144", "cbc:AllowanceChargeReason"},
    {"BT-145", "cbc:AllowanceChargeReasonCode"},
    {"BT-146", "cbc:PriceAmount"},
    {"BT-147", "cac:AllowanceCharge[cbc:ChargeIndicator='false']/cbc:Amount"},
    {"BT-148", "cac:AllowanceCharge[cbc:ChargeIndicator='false']/cbc:BaseAmount"},
    {"BT-149", "cbc:BaseQuantity"},
    {"BT-150", "cbc:BaseQuantity/@unitCode"},
    {"BT-151", "cbc:ID"},
    {"BT-152", "cbc:Percent"},
    {"BT-153", "cbc:Name"},
    {"BT-154", "cbc:Description"},
    {"BT-155", "cac:SellersItemIdentification/cbc:ID"},
    {"BT-156", "cac:BuyersItemIdentification/cbc:ID"},
    {"BT-157", "cac:StandardItemIdentification/cbc:ID"},
    {"BT-157-1", "cac:StandardItemIdentification/cbc:ID/@schemeID"},
    {"BT-158", "cac:CommodityClassification/cbc:ItemClassificationCode"},
    {"BT-158-1", "cac:CommodityClassification/cbc:ItemClassificationCode/@listID"},
    {"BT-158-2", "cac:CommodityClassification/cbc:ItemClassificationCode/@listVersionID"},
    {"BT-159", "cac:OriginCountry/cbc:IdentificationCode"},
    {"BT-160", "cbc:Name"},
    {"BT-161", "cbc:Value"},
};

constexpr PathRow GROUPS_ROWS[] = {
    {"BG-1", "cbc:Note"},
    {"BG-3", "cac:BillingReference/cac:InvoiceDocumentReference"},
    {"BG-4", "cac:AccountingSupplierParty/cac:Party"},
    {"BG-5", "cac:PostalAddress"},
    {"BG-6", "cac:Contact"},
    {"BG-7", "cac:AccountingCustomerParty/cac:Party"},
    {"BG-8", "cac:PostalAddress"},
    {"BG-9", "cac:Contact"},
    {"BG-10", "cac:PayeeParty"},
    {"BG-11", "cac:TaxRepresentativeParty"},
    {"BG-12", "cac:PostalAddress"},
    {"BG-14", "cac:InvoicePeriod"},
    {"BG-15", "cac:Delivery/cac:DeliveryLocation/cac:Address"},
    {"BG-16", "cac:PaymentMeans"},
    {"BG-17", "/cac:PaymentMeans/cac:PayeeFinancialAccount"},
    {"BG-18", "/cac:PaymentMeans/cac:CardAccount"},
    {"BG-20", "cac:AllowanceCharge[cbc:ChargeIndicator='false']"},
    {"BG-21", "cac:AllowanceCharge[cbc:ChargeIndicator='true']"},
    {"BG-22", "cac:LegalMonetaryTotal"},
    {"BG-23", "cac:TaxTotal/cac:TaxSubtotal"},
    {"BG-24",
     "cac:AdditionalDocumentReference[not(cbc:DocumentTypeCode='130')][not(cbc:DocumentTypeCode='"
     "50')]"},
    {"BG-25", "cac:InvoiceLine"},
    {"BG-26", "cac:InvoicePeriod"},
    {"BG-27", "cac:AllowanceCharge[cbc:ChargeIndicator='false']"},
    {"BG-28", "cac:AllowanceCharge[cbc:ChargeIndicator='true']"},
    {"BG-29", "cac:Price"},
    {"BG-30", "cac:Item/cac:ClassifiedTaxCategory"},
    {"BG-31", "cac:Item"},
    {"BG-32", "cac:AdditionalItemProperty"},
};

constexpr PathRow TERMS_CN_ROWS[] = {
    {"BT-3", "cbc:CreditNoteTypeCode"},
    {"BT-9", "cac:PaymentMeans/cbc:PaymentDueDate"},
    {"BT-11", "cac:AdditionalDocumentReference[cbc:DocumentTypeCode='50']/cbc:ID"},
    {"BT-129", "cbc:CreditedQuantity"},
    {"BT-130", "cbc:CreditedQuantity/@unitCode"},
};

constexpr PathRow GROUPS_CN_ROWS[] = {
    {"BG-25", "cac:CreditNoteLine"},
};

}  // namespace

const tovik_format_en16931::sequence::Sequence SEQUENCE{generated::SEQUENCE_TEXT};
const Table TERMS{TERMS_ROWS};
const Table GROUPS{GROUPS_ROWS};
const Table TERMS_CN{TERMS_CN_ROWS};
const Table GROUPS_CN{GROUPS_CN_ROWS};

const Invoice& Invoice::instance() {
    static const Invoice binding;
    return binding;
}

std::span<const Namespace> Invoice::namespaces() const { return NAMESPACES; }
std::optional<std::string_view> Invoice::term_path(std::string_view id) const {
    return TERMS.get(id);
}
std::optional<std::string_view> Invoice::group_path(std::string_view id) const {
    return GROUPS.get(id);
}
std::span<const ValueAttr> Invoice::value_attrs(SemanticType type) const { return attrs_of(type); }
std::span<const Implied> Invoice::implied() const { return IMPLIED; }

const CreditNote& CreditNote::instance() {
    static const CreditNote binding;
    return binding;
}

std::span<const Namespace> CreditNote::namespaces() const { return NAMESPACES; }
std::optional<std::string_view> CreditNote::term_path(std::string_view id) const {
    if (auto p = TERMS_CN.get(id)) return p;
    return TERMS.get(id);
}
std::optional<std::string_view> CreditNote::group_path(std::string_view id) const {
    if (auto p = GROUPS_CN.get(id)) return p;
    return GROUPS.get(id);
}
std::span<const ValueAttr> CreditNote::value_attrs(SemanticType type) const {
    return attrs_of(type);
}
std::span<const Implied> CreditNote::implied() const { return IMPLIED; }

}  // namespace tovik_format_ubl
