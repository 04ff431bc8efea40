#pragma once

// Validation profiles: the rules of one PDF/A or PDF/UA flavour with their
// tests, messages and identities, and the variables that collect facts across
// a document. The reader checks structure only; tests stay texts.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_xmltree/tree.hpp>

namespace zandor_profile {

struct RuleId {
    std::string specification;
    std::string clause;
    std::uint32_t test_number = 0;
    // "{} {}-t{}", the rule's key throughout the system.
    std::string display() const;
    bool operator==(const RuleId&) const = default;
};

struct RuleError {
    std::string message;                 // with placeholders %1, %2 ...
    std::vector<std::string> arguments;  // expressions
    bool operator==(const RuleError&) const = default;
};

struct Reference {
    std::string specification;
    std::string clause;
    bool operator==(const Reference&) const = default;
};

struct Rule {
    std::string object;
    bool deferred = false;
    std::vector<std::string> tags;
    RuleId id;
    std::string description;
    std::string test;
    RuleError error;
    std::vector<Reference> references;
};

struct Variable {
    std::string name;
    std::string object;
    std::string default_value;
    std::string value;
};

struct ProfileError {
    enum class Kind : std::uint8_t { Xml, Io, Invalid };
    Kind kind = Kind::Invalid;
    std::string message;  // Xml: the reader's message; Io: the system's text; Invalid: the message
    std::string path;     // Io
    // "XML-Fehler: {}", "IO-Fehler beim Lesen von {}: {}", "ungültiges Profil: {}"
    std::string display() const;
    bool operator==(const ProfileError&) const = default;
};

struct Profile {
    std::string flavour;
    std::string name;
    std::string description;
    std::string creator;
    std::vector<Variable> variables;
    std::vector<Rule> rules;

    static std::expected<Profile, ProfileError> from_xml(std::string_view text);
};

// Element helpers of the reader, by local name.
tovik_xmltree::Node child(tovik_xmltree::Node element, std::string_view name);
// The trimmed text of the first such child; empty when it is missing or has no text.
std::string child_text(tovik_xmltree::Node element, std::string_view name);
std::expected<std::string, ProfileError> required_attr(tovik_xmltree::Node element,
                                                       std::string_view name);

}  // namespace zandor_profile
