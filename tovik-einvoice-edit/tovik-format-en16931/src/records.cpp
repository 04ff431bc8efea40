// The operations of the group records, driven by the term table: the fields
// of a record are listed once (in the order of its group's children) and
// visited and extracted in step with the group's ChildMeta entries.

#include <tovik_format_en16931/extract.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>

#include <tuple>
#include <type_traits>

#include <fmt/format.h>
#include <tovik_common/fatal.hpp>

namespace tovik_format_en16931::terms {
namespace {

using term_meta::ChildKind;
using term_meta::ChildMeta;
using term_meta::Visitor;
using tovik_xmltree::Node;

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {
    using type = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using type = T;
};

void check_kind(const ChildMeta& child, ChildKind expected, std::string_view group) {
    if (child.kind != expected)
        tovik_common::fatal(fmt::format("record fields of {} do not follow the term table", group));
}

template <class F>
void visit_field(const ChildMeta& child, const F& field, Visitor& v, std::string_view group) {
    if constexpr (std::is_same_v<F, OptValue>) {
        check_kind(child, ChildKind::Term, group);
        v.term(*child.term,
               field ? std::span<const value::Value>(&*field, 1) : std::span<const value::Value>());
    } else if constexpr (std::is_same_v<F, Values>) {
        check_kind(child, ChildKind::Term, group);
        v.term(*child.term, field);
    } else if constexpr (IsOptional<F>::value) {
        check_kind(child, ChildKind::Group, group);
        if (field) {
            v.group_start(F::value_type::meta(), std::nullopt);
            field->visit(v);
            v.group_end(F::value_type::meta());
        }
    } else if constexpr (IsVector<F>::value) {
        check_kind(child, ChildKind::Group, group);
        for (std::size_t i = 0; i < field.size(); ++i) {
            v.group_start(F::value_type::meta(), i);
            field[i].visit(v);
            v.group_end(F::value_type::meta());
        }
    } else {
        check_kind(child, ChildKind::Flat, group);
        v.group_start(F::meta(), std::nullopt);
        field.visit(v);
        v.group_end(F::meta());
    }
}

template <class F>
void extract_field(const ChildMeta& child, F& field, extract::ExtractCx& cx, Node element) {
    // Records are filled in place: an invoice line is some kilobytes, and
    // moving thousands of them would cost more than reading them.
    if constexpr (std::is_same_v<F, OptValue>) {
        auto values = cx.term_matches(element, *child.term);
        if (!values.empty()) field = std::move(values.front());
    } else if constexpr (std::is_same_v<F, Values>) {
        field = cx.term_matches(element, *child.term);
    } else if constexpr (IsOptional<F>::value) {
        auto nodes = cx.group_nodes(element, F::value_type::meta().id);
        if (!nodes.empty()) fill(field.emplace(), cx, nodes.front());
    } else if constexpr (IsVector<F>::value) {
        const auto nodes = cx.group_nodes(element, F::value_type::meta().id);
        field.resize(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) fill(field[i], cx, nodes[i]);
    } else {
        fill(field, cx, element);
    }
}

template <class R, class Tie>
void visit_record(const R& record, const Tie& fields, Visitor& v) {
    const auto children = R::meta().children;
    if (children.size() != std::tuple_size_v<Tie>)
        tovik_common::fatal(
            fmt::format("record fields of {} do not follow the term table", R::meta().name_en));
    std::size_t i = 0;
    std::apply(
        [&](const auto&... f) { (visit_field(children[i++], f, v, R::meta().name_en), ...); },
        fields);
    (void)record;
}

template <class R, class Tie>
void extract_record(Tie fields, extract::ExtractCx& cx, Node element) {
    const auto children = R::meta().children;
    if (children.size() != std::tuple_size_v<Tie>)
        tovik_common::fatal(
            fmt::format("record fields of {} do not follow the term table", R::meta().name_en));
    std::size_t i = 0;
    std::apply([&](auto&... f) { (extract_field(children[i++], f, cx, element), ...); }, fields);
}

}  // namespace

// Defines visit and extract of a record type from the list of its fields in
// table order.
#define TOVIK_RECORD_OPS(Type, ...)                               \
    void Type::visit(Visitor& v) const {                          \
        const Type& r = *this;                                    \
        visit_record(r, std::tie(__VA_ARGS__), v);                \
    }                                                             \
    void fill(Type& r, extract::ExtractCx& cx, Node element) {    \
        extract_record<Type>(std::tie(__VA_ARGS__), cx, element); \
    }                                                             \
    Type Type::extract(extract::ExtractCx& cx, Node element) {    \
        Type record;                                              \
        fill(record, cx, element);                                \
        return record;                                            \
    }

#define TOVIK_ADDRESS_FIELDS \
    r.line1, r.line2, r.line3, r.city, r.post_code, r.country_subdivision, r.country

namespace parties {
TOVIK_RECORD_OPS(SellerPostalAddress, TOVIK_ADDRESS_FIELDS)
TOVIK_RECORD_OPS(SellerContact, r.contact_point, r.telephone, r.email)
TOVIK_RECORD_OPS(Seller, r.name, r.trading_name, r.identifiers, r.identifier_schemes,
                 r.legal_registration_identifier, r.legal_registration_scheme, r.vat_identifier,
                 r.tax_registration_identifier, r.additional_legal_information,
                 r.electronic_address, r.electronic_address_scheme, r.postal_address, r.contact)
TOVIK_RECORD_OPS(BuyerPostalAddress, TOVIK_ADDRESS_FIELDS)
TOVIK_RECORD_OPS(BuyerContact, r.contact_point, r.telephone, r.email)
TOVIK_RECORD_OPS(Buyer, r.name, r.trading_name, r.identifier, r.identifier_scheme,
                 r.legal_registration_identifier, r.legal_registration_scheme, r.vat_identifier,
                 r.electronic_address, r.electronic_address_scheme, r.postal_address, r.contact)
TOVIK_RECORD_OPS(Payee, r.name, r.identifier, r.identifier_scheme, r.legal_registration_identifier,
                 r.legal_registration_scheme)
TOVIK_RECORD_OPS(TaxRepresentativeAddress, TOVIK_ADDRESS_FIELDS)
TOVIK_RECORD_OPS(TaxRepresentative, r.name, r.vat_identifier, r.postal_address)
}  // namespace parties

namespace delivery {
TOVIK_RECORD_OPS(InvoicingPeriod, r.start_date, r.end_date)
TOVIK_RECORD_OPS(DeliverToAddress, TOVIK_ADDRESS_FIELDS)
TOVIK_RECORD_OPS(Delivery, r.deliver_to_name, r.location_identifier, r.location_identifier_scheme,
                 r.actual_delivery_date, r.invoicing_period, r.deliver_to_address)
}  // namespace delivery

namespace payment {
TOVIK_RECORD_OPS(CreditTransfer, r.account_identifier, r.account_name,
                 r.service_provider_identifier)
TOVIK_RECORD_OPS(PaymentCard, r.primary_account_number, r.holder_name)
TOVIK_RECORD_OPS(DirectDebit, r.mandate_reference, r.creditor_identifier, r.debited_account)
TOVIK_RECORD_OPS(PaymentInstructions, r.type_code, r.means_text, r.remittance_information,
                 r.credit_transfers, r.payment_card, r.direct_debit)
}  // namespace payment

namespace totals {
TOVIK_RECORD_OPS(DocumentAllowance, r.amount, r.base_amount, r.percentage, r.vat_category,
                 r.vat_rate, r.reason, r.reason_code)
TOVIK_RECORD_OPS(DocumentCharge, r.amount, r.base_amount, r.percentage, r.vat_category, r.vat_rate,
                 r.reason, r.reason_code)
TOVIK_RECORD_OPS(DocumentTotals, r.line_net_total, r.allowance_total, r.charge_total,
                 r.total_without_vat, r.vat_total, r.vat_total_accounting_currency,
                 r.total_with_vat, r.paid_amount, r.rounding_amount, r.amount_due)
TOVIK_RECORD_OPS(VatBreakdown, r.taxable_amount, r.tax_amount, r.category_code, r.rate,
                 r.exemption_reason, r.exemption_reason_code)
}  // namespace totals

namespace lines {
TOVIK_RECORD_OPS(LinePeriod, r.start_date, r.end_date)
TOVIK_RECORD_OPS(LineAllowance, r.amount, r.base_amount, r.percentage, r.reason, r.reason_code)
TOVIK_RECORD_OPS(LineCharge, r.amount, r.base_amount, r.percentage, r.reason, r.reason_code)
TOVIK_RECORD_OPS(PriceDetails, r.net_price, r.price_discount, r.gross_price, r.base_quantity,
                 r.base_quantity_unit)
TOVIK_RECORD_OPS(LineVatInformation, r.category_code, r.rate)
TOVIK_RECORD_OPS(ItemAttribute, r.name, r.value)
TOVIK_RECORD_OPS(ItemInformation, r.name, r.description, r.seller_identifier, r.buyer_identifier,
                 r.standard_identifier, r.standard_identifier_scheme, r.classification_identifiers,
                 r.classification_schemes, r.classification_scheme_versions, r.country_of_origin,
                 r.attributes)
TOVIK_RECORD_OPS(InvoiceLine, r.identifier, r.note, r.object_identifier, r.object_identifier_scheme,
                 r.quantity, r.quantity_unit, r.net_amount, r.order_line_reference,
                 r.buyer_accounting_reference, r.period, r.allowances, r.charges, r.price, r.vat,
                 r.item)
}  // namespace lines

namespace invoice {
TOVIK_RECORD_OPS(ProcessControl, r.business_process, r.specification_identifier)
TOVIK_RECORD_OPS(InvoiceNote, r.subject_code, r.note)
TOVIK_RECORD_OPS(PrecedingInvoice, r.reference, r.issue_date)
TOVIK_RECORD_OPS(SupportingDocument, r.reference, r.description, r.external_location,
                 r.attached_document, r.attached_document_mime_code, r.attached_document_filename)
TOVIK_RECORD_OPS(Invoice, r.number, r.issue_date, r.type_code, r.currency,
                 r.vat_accounting_currency, r.vat_point_date, r.vat_point_date_code, r.due_date,
                 r.buyer_reference, r.project_reference, r.contract_reference,
                 r.purchase_order_reference, r.sales_order_reference, r.receiving_advice_reference,
                 r.despatch_advice_reference, r.tender_or_lot_reference,
                 r.invoiced_object_identifier, r.invoiced_object_scheme,
                 r.buyer_accounting_reference, r.payment_terms, r.process_control, r.notes,
                 r.preceding_invoices, r.seller, r.buyer, r.payee, r.tax_representative, r.delivery,
                 r.payment_instructions, r.allowances, r.charges, r.totals, r.vat_breakdowns,
                 r.supporting_documents, r.lines)
}  // namespace invoice

}  // namespace tovik_format_en16931::terms
