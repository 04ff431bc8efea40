#pragma once

// A compiled XPath 2.0 expression: the syntax tree, the namespace bindings of
// its static context and its source text, built once and evaluated any number
// of times. Immutable after compilation; shared freely between threads.
//
// Also the two small readers of the sequence-type texts in the as= attributes
// of Schematron variables and function parameters.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <schematron_xpath/ast.hpp>
#include <schematron_xpath/parser.hpp>
#include <schematron_xpath/sequence.hpp>
#include <schematron_xpath/value.hpp>

namespace schematron_xpath {

struct EvalContext;
namespace eval {
class Ev;
}
namespace pattern {
struct AnchoredPattern;
}

class XPath {
  public:
    // Parses the text; a lexer or parser error comes back unchanged. The
    // default element namespace enters the bindings under the empty prefix
    // unless the prefix map already binds the empty prefix.
    static std::expected<XPath, value::Error> compile(std::string_view text,
                                                      const parser::StaticContext& context);

    const ast::Expr& expr() const { return expr_; }
    const value::NamespaceBindings& namespaces() const { return namespaces_; }
    const std::string& source() const { return source_; }

    // The value of the expression in the context (context.hpp).
    value::Result<Sequence> eval(const EvalContext& context) const;
    // Its effective boolean value, searching paths only up to a first witness.
    value::Result<bool> eval_boolean(const EvalContext& context) const;
    // The string value of the first item; "" for the empty sequence.
    value::Result<std::string> eval_string(const EvalContext& context) const;
    // The expression as a pattern matched upward from a node; none when it
    // cannot be matched that way.
    std::optional<pattern::AnchoredPattern> to_anchored_pattern() const;
    // A fresh evaluator state for one evaluation in the context.
    eval::Ev make_ev(const EvalContext& context) const;

  private:
    XPath(ast::Expr expr, value::NamespaceBindings namespaces, std::string source)
        : expr_(std::move(expr)), namespaces_(std::move(namespaces)), source_(std::move(source)) {}

    ast::Expr expr_;
    value::NamespaceBindings namespaces_;
    std::string source_;
};

// The occurrence indicator of an as= text (not the occurrence of a sequence
// type in the syntax tree, whose order differs).
class Occurrence {
  public:
    enum Code : std::uint8_t { ExactlyOne, ZeroOrOne, OneOrMore, ZeroOrMore };

    constexpr Occurrence(Code code = ExactlyOne) : code_(code) {}
    constexpr Code code() const { return code_; }
    friend constexpr bool operator==(Occurrence, Occurrence) = default;

    // By the last character that is not white space: "?", "+", "*"; anything
    // else (and an empty or blank text) is exactly one.
    static Occurrence of(std::string_view as_text);

  private:
    Code code_;
};

// The built-in atomic type of an as= text such as "xs:decimal?" or "xsd:date";
// none for anything else ("element()*", "item()", "xs:foo").
std::optional<value::AtomicType> as_atomic_type(std::string_view as_text);

}  // namespace schematron_xpath
