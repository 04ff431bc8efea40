// The operations of the group records, driven by the term table: the fields
// of a record are listed once (in the order of its group's children) and
// visited and extracted in step with the group's ChildMeta entries.

#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/extract.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>

#include <tuple>
#include <type_traits>
#include <unordered_set>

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
            if (v.walks_into()) field->visit(v);
            v.group_end(F::value_type::meta());
        }
    } else if constexpr (IsVector<F>::value) {
        check_kind(child, ChildKind::Group, group);
        for (std::size_t i = 0; i < field.size(); ++i) {
            v.group_start(F::value_type::meta(), i);
            if (v.walks_into()) field[i].visit(v);
            v.group_end(F::value_type::meta());
        }
    } else {
        check_kind(child, ChildKind::Flat, group);
        v.group_start(F::meta(), std::nullopt);
        if (v.walks_into()) field.visit(v);
        v.group_end(F::meta());
    }
}

template <class F>
void extract_field(const ChildMeta& child, F& field, extract::ExtractCx& cx, Node element) {
    // Records are filled in place: an invoice line is some hundred bytes, and
    // moving thousands of them would add to reading them.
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

void move_range(value::ByteRange& range, std::ptrdiff_t by) {
    range.start = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(range.start) + by);
    range.end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(range.end) + by);
}

void move_value(value::Value& v, std::ptrdiff_t by) {
    if (v.span) move_range(*v.span, by);
    if (v.content) move_range(*v.content, by);
    move_range(v.element, by);
}

template <class F>
void move_field(F& field, std::ptrdiff_t by) {
    if constexpr (std::is_same_v<F, OptValue>) {
        if (field) move_value(*field, by);
    } else if constexpr (std::is_same_v<F, Values>) {
        for (auto& v : field) move_value(v, by);
    } else if constexpr (IsOptional<F>::value) {
        if (field) move_places(*field, by);
    } else if constexpr (IsVector<F>::value) {
        for (auto& r : field) move_places(r, by);
    } else {
        move_places(field, by);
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
#define TOVIK_RECORD_OPS(Type, ...)                                                       \
    void Type::visit(Visitor& v) const {                                                  \
        const Type& r = *this;                                                            \
        visit_record(r, std::tie(__VA_ARGS__), v);                                        \
    }                                                                                     \
    void fill(Type& r, extract::ExtractCx& cx, Node element) {                            \
        extract_record<Type>(std::tie(__VA_ARGS__), cx, element);                         \
    }                                                                                     \
    Type Type::extract(extract::ExtractCx& cx, Node element) {                            \
        Type record;                                                                      \
        fill(record, cx, element);                                                        \
        return record;                                                                    \
    }                                                                                     \
    /* Moves every place in the record by `by` bytes. */                                  \
    [[maybe_unused]] void move_places(Type& r, std::ptrdiff_t by) {                       \
        std::apply([&](auto&... f) { (move_field(f, by), ...); }, std::tie(__VA_ARGS__)); \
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
// The invoice's fields; the lines come last.
#define TOVIK_INVOICE_FIELDS                                                                      \
    r.number, r.issue_date, r.type_code, r.currency, r.vat_accounting_currency, r.vat_point_date, \
        r.vat_point_date_code, r.due_date, r.buyer_reference, r.project_reference,                \
        r.contract_reference, r.purchase_order_reference, r.sales_order_reference,                \
        r.receiving_advice_reference, r.despatch_advice_reference, r.tender_or_lot_reference,     \
        r.invoiced_object_identifier, r.invoiced_object_scheme, r.buyer_accounting_reference,     \
        r.payment_terms, r.process_control, r.notes, r.preceding_invoices, r.seller, r.buyer,     \
        r.payee, r.tax_representative, r.delivery, r.payment_instructions, r.allowances,          \
        r.charges, r.totals, r.vat_breakdowns, r.supporting_documents, r.lines
TOVIK_RECORD_OPS(Invoice, TOVIK_INVOICE_FIELDS)

namespace {

// Everything of the invoice but its lines.
void fill_all_but_lines(Invoice& r, extract::ExtractCx& cx, Node element) {
    const auto children = Invoice::meta().children;
    auto fields = std::tie(TOVIK_INVOICE_FIELDS);
    static_assert(std::is_same_v<
                  std::tuple_element_t<std::tuple_size_v<decltype(fields)> - 1, decltype(fields)>,
                  std::vector<lines::InvoiceLine>&>);
    if (children.size() != std::tuple_size_v<decltype(fields)>)
        tovik_common::fatal("record fields of the invoice do not follow the term table");
    std::size_t i = 0;
    auto one = [&](auto& f) {
        if (i + 1 < children.size()) extract_field(children[i], f, cx, element);
        ++i;
    };
    std::apply([&](auto&... f) { (one(f), ...); }, fields);
}

}  // namespace
}  // namespace invoice

}  // namespace tovik_format_en16931::terms

namespace tovik_format_en16931::extract {
namespace {

using terms::invoice::Invoice;
using terms::lines::InvoiceLine;
using tovik_xmltree::Node;

// Whether a path of the line's subtree selects from the line's element
// alone: no absolute path, no union, no axis but the child one, no parent.
bool stays_below(std::string_view path) {
    return !path.starts_with('/') && path.find('|') == std::string_view::npos &&
           path.find("..") == std::string_view::npos && path.find("::") == std::string_view::npos;
}

bool group_stays_below(const binding::SyntaxBinding& binding, const term_meta::GroupMeta& group) {
    for (const term_meta::ChildMeta& child : group.children) {
        if (child.term != nullptr) {
            const auto path = binding.term_path(child.term->id);
            if (path && !stays_below(*path)) return false;
            continue;
        }
        const term_meta::GroupMeta& sub = child.group();
        const auto path = binding.group_path(sub.id);
        if (path && !stays_below(*path)) return false;
        if (!group_stays_below(binding, sub)) return false;
    }
    return true;
}

// Whether an invoice line is read from its own element alone, so that a line
// whose text did not change reads the same wherever it stands.
bool lines_stay_below(const binding::SyntaxBinding& binding) {
    return group_stays_below(binding, InvoiceLine::meta());
}

bool same_text(const terms::OptValue& a, const terms::OptValue& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || a->text == b->text;
}

// Whether the changed bytes lie in one of the start tags (whose namespace
// declarations the lines' names depend on).
bool touches(const std::vector<value::ByteRange>& tags, TextChange change) {
    for (const value::ByteRange& tag : tags) {
        const bool inside = change.at == change.old_end
                                ? tag.start < change.at && change.at < tag.end
                                : change.at < tag.end && tag.start < change.old_end;
        if (inside) return true;
    }
    return false;
}

}  // namespace

Earlier Earlier::of(const tovik_xmltree::Document& doc, const binding::SyntaxBinding& binding) {
    Earlier earlier;
    earlier.text = doc.text();
    ExtractCx cx(doc, binding);
    const std::vector<Node> lines = cx.group_nodes(doc.root_element(), InvoiceLine::meta().id);
    for (const Node line : lines) earlier.lines.push_back({line.range().start, line.range().end});
    // Every element above a line, once.
    std::unordered_set<std::size_t> seen;
    for (const Node line : lines) {
        for (Node n = line.parent(); !n.is_null() && n.is_element(); n = n.parent()) {
            const tovik_xmltree::Range tag = n.start_tag_range();
            if (!seen.insert(tag.start).second) break;
            earlier.holders.push_back({tag.start, tag.end});
        }
    }
    return earlier;
}

Invoice extract_changed(const tovik_xmltree::Document& doc, const binding::SyntaxBinding& binding,
                        const Earlier& earlier, Invoice before, TextChange change) {
    ExtractCx cx(doc, binding);
    const Node root = doc.root_element();
    Invoice invoice;
    terms::invoice::fill_all_but_lines(invoice, cx, root);
    const std::vector<Node> nodes = cx.group_nodes(root, InvoiceLine::meta().id);

    // The lines standing wholly before the change (`front`) and wholly after
    // it (`back`) in the old text, when they read the same in the new one.
    std::size_t front = 0;
    std::size_t back = 0;
    const std::string_view old_text = earlier.text;
    const std::string_view new_text = doc.text();
    const std::vector<value::ByteRange>& old_lines = earlier.lines;
    const bool comparable = change.at <= change.old_end && change.old_end <= old_text.size() &&
                            change.at <= change.new_end && change.new_end <= new_text.size() &&
                            old_text.size() - change.old_end == new_text.size() - change.new_end;
    // A namespace declaration written or removed may rename what the lines hold.
    constexpr std::string_view XMLNS = "xmlns";
    if (comparable && !before.lines.empty() && old_lines.size() == before.lines.size() &&
        same_text(invoice.currency, before.currency) &&
        same_text(invoice.vat_accounting_currency, before.vat_accounting_currency) &&
        old_text.substr(change.at, change.old_end - change.at).find(XMLNS) ==
            std::string_view::npos &&
        new_text.substr(change.at, change.new_end - change.at).find(XMLNS) ==
            std::string_view::npos &&
        !touches(earlier.holders, change) && lines_stay_below(binding)) {
        while (front < old_lines.size() && old_lines[front].end <= change.at) ++front;
        while (back < old_lines.size() - front &&
               old_lines[old_lines.size() - 1 - back].start >= change.old_end)
            ++back;
        const auto by = static_cast<std::ptrdiff_t>(change.new_end) -
                        static_cast<std::ptrdiff_t>(change.old_end);
        bool placed = front + back <= nodes.size();
        for (std::size_t i = 0; placed && i < front; ++i)
            placed = nodes[i].range().start == old_lines[i].start &&
                     nodes[i].range().end == old_lines[i].end;
        for (std::size_t i = 0; placed && i < back; ++i) {
            const value::ByteRange was = old_lines[old_lines.size() - 1 - i];
            const tovik_xmltree::Range now = nodes[nodes.size() - 1 - i].range();
            placed =
                static_cast<std::ptrdiff_t>(now.start) ==
                    static_cast<std::ptrdiff_t>(was.start) + by &&
                static_cast<std::ptrdiff_t>(now.end) == static_cast<std::ptrdiff_t>(was.end) + by;
        }
        if (placed) {
            // The old lines stay where they are in memory: those between the
            // kept ones are made as many as the new text has, empty.
            std::vector<InvoiceLine>& lines = invoice.lines;
            lines = std::move(before.lines);
            const auto kept_front = static_cast<std::ptrdiff_t>(front);
            const std::size_t was = lines.size() - front - back;
            const std::size_t now = nodes.size() - front - back;
            if (now < was) {
                lines.erase(lines.begin() + kept_front + static_cast<std::ptrdiff_t>(now),
                            lines.begin() + kept_front + static_cast<std::ptrdiff_t>(was));
            } else if (now > was) {
                lines.insert(lines.begin() + kept_front + static_cast<std::ptrdiff_t>(was),
                             now - was, InvoiceLine{});
            }
            for (std::size_t i = front; i < front + now; ++i) lines[i] = InvoiceLine{};
            for (std::size_t i = front + now; i < lines.size(); ++i)
                terms::lines::move_places(lines[i], by);
        } else {
            front = 0;
            back = 0;
        }
    }
    before = {};
    invoice.lines.resize(nodes.size());
    for (std::size_t i = front; i + back < nodes.size(); ++i)
        terms::lines::fill(invoice.lines[i], cx, nodes[i]);
    return invoice;
}

}  // namespace tovik_format_en16931::extract
