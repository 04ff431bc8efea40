#include <tovik_format_cii.hpp>

namespace tovik_format_cii {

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

constexpr std::string_view RSM_NS = "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100";

constexpr Namespace NAMESPACES[] = {
    {"rsm", RSM_NS},
    {"ram", "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"},
    {"udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100"},
    {"qdt", "urn:un:unece:uncefact:data:standard:QualifiedDataType:100"},
};

constexpr ValueAttr DATE_ATTRS[] = {{"format", AttrValue{AttrValue::Kind::Literal, "102"}}};

constexpr ImpliedChild CHARGE_INDICATOR_CHILDREN[] = {{"udt:Indicator", "false"}};
constexpr ImpliedChild TRADE_TAX_CHILDREN[] = {{"ram:TypeCode", "VAT"}};
constexpr Implied IMPLIED[] = {
    {"ram:ChargeIndicator", CHARGE_INDICATOR_CHILDREN},
    {"ram:ApplicableTradeTax", TRADE_TAX_CHILDREN},
};

constexpr PathRow TERMS_ROWS[] = {
    {"BT-1", "rsm:ExchangedDocument/ram:ID"},
    {"BT-2", "rsm:ExchangedDocument/ram:IssueDateTime/udt:DateTimeString"},
    {"BT-3", "rsm:ExchangedDocument/ram:TypeCode"},
    {"BT-5",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/ram:InvoiceCurrencyCode"},
    {"BT-6",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/ram:TaxCurrencyCode"},
    {"BT-7",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/ram:ApplicableTradeTax/"
     "ram:TaxPointDate/udt:DateString"},
    {"BT-8",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/ram:ApplicableTradeTax/"
     "ram:DueDateTypeCode"},
    {"BT-9",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
     "ram:SpecifiedTradePaymentTerms/ram:DueDateDateTime/udt:DateTimeString"},
    {"BT-10",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/ram:BuyerReference"},
    {"BT-11",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/"
     "ram:SpecifiedProcuringProject/ram:ID"},
    {"BT-12",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/"
     "ram:ContractReferencedDocument/ram:IssuerAssignedID"},
    {"BT-13",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/"
     "ram:BuyerOrderReferencedDocument/ram:IssuerAssignedID"},
    {"BT-14",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/"
     "ram:SellerOrderReferencedDocument/ram:IssuerAssignedID"},
    {"BT-15",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeDelivery/"
     "ram:ReceivingAdviceReferencedDocument/ram:IssuerAssignedID"},
    {"BT-16",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeDelivery/"
     "ram:DespatchAdviceReferencedDocument/ram:IssuerAssignedID"},
    {"BT-17",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/"
     "ram:AdditionalReferencedDocument[ram:TypeCode='50']/ram:IssuerAssignedID"},
    {"BT-18",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/"
     "ram:AdditionalReferencedDocument[ram:TypeCode='130']/ram:IssuerAssignedID"},
    {"BT-18-1",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/"
     "ram:AdditionalReferencedDocument[ram:TypeCode='130']/ram:ReferenceTypeCode"},
    {"BT-19",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
     "ram:ReceivableSpecifiedTradeAccountingAccount/ram:ID"},
    {"BT-20",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
     "ram:SpecifiedTradePaymentTerms/ram:Description"},
    {"BT-23",
     "rsm:ExchangedDocumentContext/ram:BusinessProcessSpecifiedDocumentContextParameter/ram:ID"},
    {"BT-24", "rsm:ExchangedDocumentContext/ram:GuidelineSpecifiedDocumentContextParameter/ram:ID"},
    {"BT-21", "ram:SubjectCode"},
    {"BT-22", "ram:Content"},
    {"BT-25", "ram:IssuerAssignedID"},
    {"BT-26", "ram:FormattedIssueDateTime/qdt:DateTimeString"},
    {"BT-27", "ram:Name"},
    {"BT-28", "ram:SpecifiedLegalOrganization/ram:TradingBusinessName"},
    {"BT-29", "ram:ID | ram:GlobalID"},
    {"BT-29-1", "ram:GlobalID/@schemeID"},
    {"BT-30", "ram:SpecifiedLegalOrganization/ram:ID"},
    {"BT-30-1", "ram:SpecifiedLegalOrganization/ram:ID/@schemeID"},
    {"BT-31", "ram:SpecifiedTaxRegistration/ram:ID[@schemeID='VA']"},
    {"BT-32", "ram:SpecifiedTaxRegistration/ram:ID[@schemeID='FC']"},
    {"BT-33", "ram:Description"},
    {"BT-34", "ram:URIUniversalCommunication/ram:URIID"},
    {"BT-34-1", "ram:URIUniversalCommunication/ram:URIID/@schemeID"},
    {"BT-35", "ram:LineOne"},
    {"BT-36", "ram:LineTwo"},
    {"BT-162", "ram:LineThree"},
    {"BT-37", "ram:CityName"},
    {"BT-38", "ram:PostcodeCode"},
    {"BT-39", "ram:CountrySubDivisionName"},
    {"BT-40", "ram:CountryID"},
    {"BT-41", "ram:PersonName | ram:DepartmentName"},
    {"BT-42", "ram:TelephoneUniversalCommunication/ram:CompleteNumber"},
    {"BT-43", "ram:EmailURIUniversalCommunication/ram:URIID"},
    {"BT-44", "ram:Name"},
    {"BT-45", "ram:SpecifiedLegalOrganization/ram:TradingBusinessName"},
    {"BT-46", "ram:ID | ram:GlobalID"},
    {"BT-46-1", "ram:GlobalID/@schemeID"},
    {"BT-47", "ram:SpecifiedLegalOrganization/ram:ID"},
    {"BT-47-1", "ram:SpecifiedLegalOrganization/ram:ID/@schemeID"},
    {"BT-48", "ram:SpecifiedTaxRegistration/ram:ID[@schemeID='VA']"},
    {"BT-49", "ram:URIUniversalCommunication/ram:URIID"},
    {"BT-49-1", "ram:URIUniversalCommunication/ram:URIID/@schemeID"},
    {"BT-50", "ram:LineOne"},
    {"BT-51", "ram:LineTwo"},
    {"BT-163", "ram:LineThree"},
    {"BT-52", "ram:CityName"},
    {"BT-53", "ram:PostcodeCode"},
    {"BT-54", "ram:CountrySubDivisionName"},
    {"BT-55", "ram:CountryID"},
    {"BT-56", "ram:PersonName | ram:DepartmentName"},
    {"BT-57", "ram:TelephoneUniversalCommunication/ram:CompleteNumber"},
    {"BT-58", "ram:EmailURIUniversalCommunication/ram:URIID"},
    {"BT-59", "ram:Name"},
    {"BT-60", "ram:ID | ram:GlobalID"},
    {"BT-60-1", "ram:GlobalID/@schemeID"},
    {"BT-61", "ram:SpecifiedLegalOrganization/ram:ID"},
    {"BT-61-1", "ram:SpecifiedLegalOrganization/ram:ID/@schemeID"},
    {"BT-62", "ram:Name"},
    {"BT-63", "ram:SpecifiedTaxRegistration/ram:ID[@schemeID='VA']"},
    {"BT-64", "ram:LineOne"},
    {"BT-65", "ram:LineTwo"},
    {"BT-164", "ram:LineThree"},
    {"BT-66", "ram:CityName"},
    {"BT-67", "ram:PostcodeCode"},
    {"BT-68", "ram:CountrySubDivisionName"},
    {"BT-69", "ram:CountryID"},
    {"BT-70",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeDelivery/ram:ShipToTradeParty/"
     "ram:Name"},
    {"BT-71",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeDelivery/ram:ShipToTradeParty/"
     "ram:ID | "
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeDelivery/ram:ShipToTradeParty/"
     "ram:GlobalID"},
    {"BT-71-1",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeDelivery/ram:ShipToTradeParty/"
     "ram:GlobalID/@schemeID"},
    {"BT-72",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeDelivery/"
     "ram:ActualDeliverySupplyChainEvent/ram:OccurrenceDateTime/udt:DateTimeString"},
    {"BT-73", "ram:StartDateTime/udt:DateTimeString"},
    {"BT-74", "ram:EndDateTime/udt:DateTimeString"},
    {"BT-75", "ram:LineOne"},
    {"BT-76", "ram:LineTwo"},
    {"BT-165", "ram:LineThree"},
    {"BT-77", "ram:CityName"},
    {"BT-78", "ram:PostcodeCode"},
    {"BT-79", "ram:CountrySubDivisionName"},
    {"BT-80", "ram:CountryID"},
    {"BT-81", "ram:TypeCode"},
    {"BT-82", "ram:Information"},
    {"BT-83",
     "/rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/ram:PaymentReference"},
    {"BT-84", "ram:IBANID | ram:ProprietaryID"},
    {"BT-85", "ram:AccountName"},
    {"BT-86", "../ram:PayeeSpecifiedCreditorFinancialInstitution/ram:BICID"},
    {"BT-87", "ram:ID"},
    {"BT-88", "ram:CardholderName"},
    {"BT-89",
     "/rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
     "ram:SpecifiedTradePaymentTerms/ram:DirectDebitMandateID"},
    {"BT-90",
     "/rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
     "ram:CreditorReferenceID"},
    {"BT-91",
     "/rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
     "ram:SpecifiedTradeSettlementPaymentMeans/ram:PayerPartyDebtorFinancialAccount/ram:IBANID"},
    {"BT-92", "ram:ActualAmount"},
    {"BT-93", "ram:BasisAmount"},
    {"BT-94", "ram:CalculationPercent"},
    {"BT-95", "ram:CategoryTradeTax/ram:CategoryCode"},
    {"BT-96", "ram:CategoryTradeTax/ram:RateApplicablePercent"},
    {"BT-97", "ram:Reason"},
    {"BT-98", "ram:ReasonCode"},
    {"BT-99", "ram:ActualAmount"},
    {"BT-100", "ram:BasisAmount"},
    {"BT-101", "ram:CalculationPercent"},
    {"BT-102", "ram:CategoryTradeTax/ram:CategoryCode"},
    {"BT-103", "ram:CategoryTradeTax/ram:RateApplicablePercent"},
    {"BT-104", "ram:Reason"},
    {"BT-105", "ram:ReasonCode"},
    {"BT-106", "ram:LineTotalAmount"},
    {"BT-107", "ram:AllowanceTotalAmount"},
    {"BT-108", "ram:ChargeTotalAmount"},
    {"BT-109", "ram:TaxBasisTotalAmount"},
    {"BT-110", "ram:TaxTotalAmount[@currencyID=$BT-5]"},
    {"BT-111", "ram:TaxTotalAmount[@currencyID=$BT-6]"},
    {"BT-112", "ram:GrandTotalAmount"},
    {"BT-113", "ram:TotalPrepaidAmount"},
    {"BT-114", "ram:RoundingAmount"},
    {"BT-115", "ram:DuePayableAmount"},
    {"BT-116", "ram:BasisAmount"},
    {"BT-117", "ram:CalculatedAmount"},
    {"BT-118", "ram:CategoryCode"},
    {"BT-119", "ram:RateApplicablePercent"},
    {"BT-120", "ram:ExemptionReason"},
    {"BT-121", "ram:ExemptionReasonCode"},
    {"BT-122", "ram:IssuerAssignedID"},
    {"BT-123", "ram:Name"},
    {"BT-124", "ram:URIID"},
    {"BT-125", "ram:AttachmentBinaryObject"},
    {"BT-125-1", "ram:AttachmentBinaryObject/@mimeCode"},
    {"BT-125-2", "ram:AttachmentBinaryObject/@filename"},
    {"BT-126", "ram:AssociatedDocumentLineDocument/ram:LineID"},
    {"BT-127", "ram:AssociatedDocumentLineDocument/ram:IncludedNote/ram:Content"},
    {"BT-128",
     "ram:SpecifiedLineTradeSettlement/ram:AdditionalReferencedDocument[ram:TypeCode='130']/"
     "ram:IssuerAssignedID"},
    {"BT-128-1",
     "ram:SpecifiedLineTradeSettlement/ram:AdditionalReferencedDocument[ram:TypeCode='130']/"
     "ram:ReferenceTypeCode"},
    {"BT-129", "ram:SpecifiedLineTradeDelivery/ram:BilledQuantity"},
    {"BT-130", "ram:SpecifiedLineTradeDelivery/ram:BilledQuantity/@unitCode"},
    {"BT-131",
     "ram:SpecifiedLineTradeSettlement/ram:SpecifiedTradeSettlementLineMonetarySummation/"
     "ram:LineTotalAmount"},
    {"BT-132", "ram:SpecifiedLineTradeAgreement/ram:BuyerOrderReferencedDocument/ram:LineID"},
    {"BT-133",
     "ram:SpecifiedLineTradeSettlement/ram:ReceivableSpecifiedTradeAccountingAccount/ram:ID"},
    {"BT-134", "ram:StartDateTime/udt:DateTimeString"},
    {"BT-135", "ram:EndDateTime/udt:DateTimeString"},
    {"BT-136", "ram:ActualAmount"},
    {"BT-137", "ram:BasisAmount"},
    {"BT-138", "ram:CalculationPercent"},
    {"BT-139", "ram:Reason"},
    {"BT-140", "ram:ReasonCode"},
    {"BT-141", "ram:ActualAmount"},
    {"BT-142", "ram:BasisAmount"},
    {"BT-143", "ram:CalculationPercent"},
    {"BT-144", "ram:Reason"},
    {"BT-145", "ram:ReasonCode"},
    {"BT-146", "ram:NetPriceProductTradePrice/ram:ChargeAmount"},
    {"BT-147", "ram:GrossPriceProductTradePrice/ram:AppliedTradeAllowanceCharge/ram:ActualAmount"},
    {"BT-148", "ram:GrossPriceProductTradePrice/ram:ChargeAmount"},
    {"BT-149", "ram:NetPriceProductTradePrice/ram:BasisQuantity"},
    {"BT-150", "ram:NetPriceProductTradePrice/ram:BasisQuantity/@unitCode"},
    {"BT-151", "ram:CategoryCode"},
    {"BT-152", "ram:RateApplicablePercent"},
    {"BT-153", "ram:Name"},
    {"BT-154", "ram:Description"},
    {"BT-155", "ram:SellerAssignedID"},
    {"BT-156", "ram:BuyerAssignedID"},
    {"BT-157", "ram:GlobalID"},
    {"BT-157-1", "ram:GlobalID/@schemeID"},
    {"BT-158", "ram:DesignatedProductClassification/ram:ClassCode"},
    {"BT-158-1", "ram:DesignatedProductClassification/ram:ClassCode/@listID"},
    {"BT-158-2", "ram:DesignatedProductClassification/ram:ClassCode/@listVersionID"},
    {"BT-159", "ram:OriginTradeCountry/ram:ID"},
    {"BT-160", "ram:Description"},
    {"BT-161", "ram:Value"},
};

constexpr PathRow GROUPS_ROWS[] = {
    {"BG-1", "rsm:ExchangedDocument/ram:IncludedNote"},
    {"BG-3",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
     "ram:InvoiceReferencedDocument"},
    {"BG-4",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/ram:SellerTradeParty"},
    {"BG-5", "ram:PostalTradeAddress"},
    {"BG-6", "ram:DefinedTradeContact"},
    {"BG-7",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/ram:BuyerTradeParty"},
    {"BG-8", "ram:PostalTradeAddress"},
    {"BG-9", "ram:DefinedTradeContact"},
    {"BG-10",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/ram:PayeeTradeParty"},
    {"BG-11",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/"
     "ram:SellerTaxRepresentativeTradeParty"},
    {"BG-12", "ram:PostalTradeAddress"},
    {"BG-14",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
     "ram:BillingSpecifiedPeriod"},
    {"BG-15",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeDelivery/ram:ShipToTradeParty/"
     "ram:PostalTradeAddress"},
    {"BG-16",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
     "ram:SpecifiedTradeSettlementPaymentMeans"},
    {"BG-17",
     "/rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
     "ram:SpecifiedTradeSettlementPaymentMeans/ram:PayeePartyCreditorFinancialAccount"},
    {"BG-18",
     "/rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
     "ram:SpecifiedTradeSettlementPaymentMeans/ram:ApplicableTradeSettlementFinancialCard"},
    {"BG-20",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
     "ram:SpecifiedTradeAllowanceCharge[ram:ChargeIndicator/udt:Indicator='false']"},
    {"BG-21",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
     "ram:SpecifiedTradeAllowanceCharge[ram:ChargeIndicator/udt:Indicator='true']"},
    {"BG-22",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/"
     "ram:SpecifiedTradeSettlementHeaderMonetarySummation"},
    {"BG-23",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeSettlement/ram:ApplicableTradeTax"},
    {"BG-24",
     "rsm:SupplyChainTradeTransaction/ram:ApplicableHeaderTradeAgreement/"
     "ram:AdditionalReferencedDocument[ram:TypeCode='916']"},
    {"BG-25", "rsm:SupplyChainTradeTransaction/ram:IncludedSupplyChainTradeLineItem"},
    {"BG-26", "ram:SpecifiedLineTradeSettlement/ram:BillingSpecifiedPeriod"},
    {"BG-27",
     "ram:SpecifiedLineTradeSettlement/ram:SpecifiedTradeAllowanceCharge[ram:ChargeIndicator/"
     "udt:Indicator='false']"},
    {"BG-28",
     "ram:SpecifiedLineTradeSettlement/ram:SpecifiedTradeAllowanceCharge[ram:ChargeIndicator/"
     "udt:Indicator='true']"},
    {"BG-29", "ram:SpecifiedLineTradeAgreement"},
    {"BG-30", "ram:SpecifiedLineTradeSettlement/ram:ApplicableTradeTax"},
    {"BG-31", "ram:SpecifiedTradeProduct"},
    {"BG-32", "ram:ApplicableProductCharacteristic"},
};

}  // namespace

const tovik_format_en16931::sequence::Sequence SEQUENCE{generated::SEQUENCE_TEXT};
const Table TERMS{TERMS_ROWS};
const Table GROUPS{GROUPS_ROWS};

const CrossIndustryInvoice& CrossIndustryInvoice::instance() {
    static const CrossIndustryInvoice binding;
    return binding;
}

std::span<const Namespace> CrossIndustryInvoice::namespaces() const { return NAMESPACES; }
std::optional<std::string_view> CrossIndustryInvoice::term_path(std::string_view id) const {
    return TERMS.get(id);
}
std::optional<std::string_view> CrossIndustryInvoice::group_path(std::string_view id) const {
    return GROUPS.get(id);
}
std::span<const ValueAttr> CrossIndustryInvoice::value_attrs(SemanticType type) const {
    if (type == SemanticType::Date) return DATE_ATTRS;
    return {};
}
std::span<const Implied> CrossIndustryInvoice::implied() const { return IMPLIED; }

}  // namespace tovik_format_cii
