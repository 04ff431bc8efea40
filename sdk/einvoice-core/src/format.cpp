#include <einvoice_core/format.hpp>

#include <algorithm>

namespace einvoice_core {

bool Claim::matches(std::string_view claimed) const {
    return kind == ClaimKind::Prefix ? claimed.starts_with(text)
                                     : claimed.find(text) != std::string_view::npos;
}

bool Grammar::accepts(std::string_view root) const {
    return std::ranges::find(roots, root) != roots.end();
}

const schemas_core::Target* Grammar::target(std::string_view namespace_uri,
                                            std::string_view root) const {
    for (const schemas_core::Target* t : targets) {
        if (t->namespace_uri == namespace_uri && t->root == root) return t;
    }
    return nullptr;
}

bool Step::allows(std::string_view rule_id) const {
    return selection == nullptr ||
           std::ranges::find(selection->rule_ids, rule_id) != selection->rule_ids.end();
}

std::string_view Step::label() const {
    return selection != nullptr ? selection->label : rules->label;
}

bool Format::fits(std::string_view root, std::string_view claimed, std::string_view process,
                  bool from_pdf) const {
    if (!grammar->accepts(root)) return false;
    if (in_pdf.has_value() && *in_pdf != from_pdf) return false;
    if (!processes.empty() && std::ranges::find(processes, process) == processes.end()) {
        return false;
    }
    return std::ranges::any_of(claims, [&](const Claim& c) { return c.matches(claimed); });
}

const schemas_core::Target* Format::target(std::string_view namespace_uri,
                                           std::string_view root) const {
    const schemas_core::Target* own = grammar->target(namespace_uri, root);
    if (own == nullptr) return nullptr;
    return xsd_override != nullptr ? xsd_override : own;
}

}  // namespace einvoice_core
