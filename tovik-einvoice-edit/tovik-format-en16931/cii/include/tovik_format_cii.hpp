#pragma once

// The UN/CEFACT Cross Industry Invoice D16B binding.

#include <optional>
#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/sequence.hpp>
#include <tovik_xmltree/tree.hpp>

namespace tovik_format_cii {

using tovik_format_en16931::binding::SyntaxBinding;
using tovik_format_en16931::binding::Table;

extern const tovik_format_en16931::sequence::Sequence SEQUENCE;
extern const Table TERMS;   // 180 rows
extern const Table GROUPS;  // 29 rows

class CrossIndustryInvoice final : public SyntaxBinding {
  public:
    static const CrossIndustryInvoice& instance();
    std::string_view id() const override { return "cii"; }
    std::string_view label() const override { return "CII"; }
    std::string_view version() const override { return "D16B"; }
    std::span<const tovik_format_en16931::binding::Namespace> namespaces() const override;
    std::optional<std::string_view> term_path(std::string_view term_id) const override;
    std::optional<std::string_view> group_path(std::string_view group_id) const override;
    std::string_view root_type() const override { return "rsm:CrossIndustryInvoiceType"; }
    const tovik_format_en16931::sequence::Sequence& sequence() const override { return SEQUENCE; }
    std::span<const tovik_format_en16931::binding::ValueAttr> value_attrs(
        tovik_format_en16931::term_meta::SemanticType type) const override;
    std::span<const tovik_format_en16931::binding::Implied> implied() const override;
    tovik_format_en16931::date::DateStyle date_style() const override {
        return tovik_format_en16931::date::DateStyle::Compact;
    }
};

// The CII binding for a "CrossIndustryInvoice" document element in the CII
// namespace; nothing otherwise.
const SyntaxBinding* detect(tovik_xmltree::Node document_element);

}  // namespace tovik_format_cii
