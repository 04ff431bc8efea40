#pragma once

// The UBL 2.1 bindings: Invoice and CreditNote documents. Both share the
// namespace table, the element-order table and the Invoice path tables; the
// CreditNote binding overrides a few rows.

#include <optional>
#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/sequence.hpp>
#include <tovik_xmltree/tree.hpp>

namespace tovik_format_ubl {

using tovik_format_en16931::binding::SyntaxBinding;
using tovik_format_en16931::binding::Table;

extern const tovik_format_en16931::sequence::Sequence SEQUENCE;
extern const Table TERMS;      // 179 rows: every term but BT-21
extern const Table GROUPS;     // 29 rows
extern const Table TERMS_CN;   // CreditNote rows that replace TERMS rows
extern const Table GROUPS_CN;  // CreditNote rows that replace GROUPS rows

class Invoice final : public SyntaxBinding {
  public:
    static const Invoice& instance();
    std::string_view id() const override { return "ubl-invoice"; }
    std::string_view label() const override { return "UBL Invoice"; }
    std::string_view version() const override { return "2.1"; }
    std::span<const tovik_format_en16931::binding::Namespace> namespaces() const override;
    std::optional<std::string_view> term_path(std::string_view term_id) const override;
    std::optional<std::string_view> group_path(std::string_view group_id) const override;
    std::string_view root_type() const override { return "inv:InvoiceType"; }
    const tovik_format_en16931::sequence::Sequence& sequence() const override { return SEQUENCE; }
    std::span<const tovik_format_en16931::binding::ValueAttr> value_attrs(
        tovik_format_en16931::term_meta::SemanticType type) const override;
    std::span<const tovik_format_en16931::binding::Implied> implied() const override;
    tovik_format_en16931::date::DateStyle date_style() const override {
        return tovik_format_en16931::date::DateStyle::Hyphenated;
    }
};

class CreditNote final : public SyntaxBinding {
  public:
    static const CreditNote& instance();
    std::string_view id() const override { return "ubl-credit-note"; }
    std::string_view label() const override { return "UBL CreditNote"; }
    std::string_view version() const override { return "2.1"; }
    std::span<const tovik_format_en16931::binding::Namespace> namespaces() const override;
    std::optional<std::string_view> term_path(std::string_view term_id) const override;
    std::optional<std::string_view> group_path(std::string_view group_id) const override;
    std::string_view root_type() const override { return "cn:CreditNoteType"; }
    const tovik_format_en16931::sequence::Sequence& sequence() const override { return SEQUENCE; }
    std::span<const tovik_format_en16931::binding::ValueAttr> value_attrs(
        tovik_format_en16931::term_meta::SemanticType type) const override;
    std::span<const tovik_format_en16931::binding::Implied> implied() const override;
    tovik_format_en16931::date::DateStyle date_style() const override {
        return tovik_format_en16931::date::DateStyle::Hyphenated;
    }
};

// The CreditNote binding for a "CreditNote" document element in the
// CreditNote namespace, the Invoice binding for "Invoice" in the Invoice
// namespace; nothing otherwise.
const SyntaxBinding* detect(tovik_xmltree::Node document_element);

}  // namespace tovik_format_ubl
