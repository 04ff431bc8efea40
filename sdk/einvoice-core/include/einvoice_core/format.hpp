#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <einvoice_rules_core/rule_schema.hpp>
#include <schemas_core/schemas.hpp>

// One invoice format of the catalogue: its syntax, the identifiers that claim
// it, the schema that checks its structure and the rule sets that check its
// business rules. Records are immutable statics referenced by address.
namespace einvoice_core {

enum class ClaimKind : std::uint32_t {
    Contains = 0,  // the claimed identifier contains the text
    Prefix = 1,    // the claimed identifier starts with the text
};

struct Claim {
    ClaimKind kind;
    std::string_view text;  // lower case

    bool matches(std::string_view claimed) const;
};

struct Grammar {
    std::span<const std::string_view> roots;         // accepted root local names
    std::span<const std::string_view> claim_path;    // below the root, local names
    std::span<const std::string_view> process_path;  // below the root, local names
    std::span<const schemas_core::Target* const> targets;

    // The root equals one of the accepted names (exact, case-sensitive).
    bool accepts(std::string_view root) const;
    // The target whose namespace and root element equal the arguments.
    const schemas_core::Target* target(std::string_view namespace_uri, std::string_view root) const;
};

struct Selection {
    std::string_view label;
    std::span<const std::string_view> rule_ids;
};

struct Step {
    const einvoice_rules_core::RuleSchema* rules;
    const Selection* selection;  // null: every rule of the set

    // Whether findings of this rule belong to the step.
    bool allows(std::string_view rule_id) const;
    // The selection's label when there is one, else the rule set's.
    std::string_view label() const;
};

struct Format {
    std::string_view id;
    std::string_view family;
    std::string_view description;
    std::string_view rules_version;
    std::string_view spec_version;
    std::span<const std::string_view> required_terms;
    std::span<const std::string_view> required_groups;
    const Grammar* grammar;
    std::span<const Claim> claims;
    std::span<const std::string_view> processes;  // lower case; empty = any
    std::span<const Step> steps;
    const schemas_core::Target* xsd_override;  // null: the grammar's own target
    std::optional<bool> in_pdf;                // must (not) have come out of a PDF

    // `claimed` and `process` are lower-cased by the caller; `process` is
    // empty when the document names none.
    bool fits(std::string_view root, std::string_view claimed, std::string_view process,
              bool from_pdf) const;
    // The grammar's target for (namespace, root), replaced by the override
    // when there is one; no match gives none, even with an override.
    const schemas_core::Target* target(std::string_view namespace_uri, std::string_view root) const;
};

}  // namespace einvoice_core
