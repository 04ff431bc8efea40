#pragma once

// Writing an identifier together with its scheme.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tovik_commands::meta {
class Run;
struct MetaError;
}  // namespace tovik_commands::meta

namespace tovik_commands::meta::identifier {

// The group key under which the identifier lies, its term and its scheme term.
struct IdentifierTerms {
    std::string group;
    std::string_view identifier, scheme;
};

IdentifierTerms seller_electronic_address();      // /BG-4, BT-34, BT-34-1
IdentifierTerms buyer_electronic_address();       // /BG-7, BT-49, BT-49-1
IdentifierTerms buyer_identifier();               // /BG-7, BT-46, BT-46-1
IdentifierTerms buyer_legal_registration();       // /BG-7, BT-47, BT-47-1
IdentifierTerms payee_identifier();               // /BG-10, BT-60, BT-60-1
IdentifierTerms payee_legal_registration();       // /BG-10, BT-61, BT-61-1
IdentifierTerms delivery_location();              // /BG-13, BT-71, BT-71-1
IdentifierTerms line_object(std::size_t line);    // /BG-25[n], BT-128, BT-128-1
IdentifierTerms line_standard(std::size_t line);  // /BG-25[n]/BG-31, BT-157, BT-157-1

// The current identifier (trimmed, empty when absent), the given identifier
// and scheme, and whether the current identifier carries a scheme.
struct IdentifierValues {
    std::string current;
    const std::optional<std::string>& identifier;
    const std::optional<std::string>& scheme;
    bool has_scheme = false;
};

std::expected<void, MetaError> write(Run& run, const IdentifierTerms& terms,
                                     const IdentifierValues& values);

}  // namespace tovik_commands::meta::identifier
