#pragma once

// The XPath 2.0 expression parser: text in, syntax tree (ast::Expr) out.
//
// Every namespace prefix is resolved while parsing against the caller's static
// context, so the tree holds namespace URIs and interned names only. The parser
// stops at its first error (XPST0003 for syntax, XPST0051 for an unknown atomic
// type, XPST0081 for an unknown prefix); errors of the lexer come back as they
// are.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <schematron_xpath/ast.hpp>
#include <schematron_xpath/value.hpp>

namespace schematron_xpath::parser {

inline constexpr std::string_view XS_NAMESPACE = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view FN_NAMESPACE = "http://www.w3.org/2005/xpath-functions";
inline constexpr std::string_view XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace";

// Deepest nesting of expressions (parentheses, predicates, arguments, ...) and
// largest number of chained binary operators that one text may have; beyond
// them the parse fails with XPST0003 "expression nesting too deep".
inline constexpr int MAX_NESTING = 200;
inline constexpr int MAX_CHAINED_OPERATORS = 1024;

struct StaticContext {
    // Applies to unprefixed element name tests.
    std::optional<std::string> default_element_namespace;
    // The namespace declarations of the rule set; a later binding of a prefix
    // replaces an earlier one.
    std::unordered_map<std::string, std::string> prefixes;

    // The URI of a prefix: the prefix map first, then the built-in prefixes
    // "xs" and "xsd" (XML Schema), "fn" (function library) and "xml"; any other
    // prefix fails with XPST0081 "unknown namespace prefix '{}'".
    std::expected<std::string, value::Error> resolve_prefix(std::string_view prefix) const;
};

// Parses one whole expression.
std::expected<ast::Expr, value::Error> parse(std::string_view text, const StaticContext& context);

}  // namespace schematron_xpath::parser
