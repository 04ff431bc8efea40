#include <tovik_format_en16931/term_meta.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>

namespace tovik_format_en16931::term_meta {

std::string_view to_string(SemanticType type) {
    switch (type) {
        case SemanticType::Amount:
            return "Amount";
        case SemanticType::UnitPriceAmount:
            return "UnitPriceAmount";
        case SemanticType::Quantity:
            return "Quantity";
        case SemanticType::Percentage:
            return "Percentage";
        case SemanticType::Identifier:
            return "Identifier";
        case SemanticType::DocumentReference:
            return "DocumentReference";
        case SemanticType::Code:
            return "Code";
        case SemanticType::Date:
            return "Date";
        case SemanticType::Text:
            return "Text";
        case SemanticType::BinaryObject:
            return "BinaryObject";
    }
    return "";
}

void collect_terms(const GroupMeta& group, std::vector<const TermMeta*>& out) {
    // The table is at most four groups deep; recursion follows the constant
    // table, never the input.
    for (const ChildMeta& child : group.children) {
        if (child.kind == ChildKind::Term)
            out.push_back(child.term);
        else
            collect_terms(child.group(), out);
    }
}

std::vector<const TermMeta*> GroupMeta::terms() const {
    std::vector<const TermMeta*> out;
    collect_terms(*this, out);
    return out;
}

void Visitor::group_start(const GroupMeta&, std::optional<std::size_t>) {}
void Visitor::group_end(const GroupMeta&) {}

const GroupMeta& root() { return terms::invoice::Invoice::meta(); }

}  // namespace tovik_format_en16931::term_meta
