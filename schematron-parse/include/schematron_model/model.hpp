#pragma once

// A Schematron schema as plain data, between reading and compiling.
//
// The reader fills it from the schema text; resolution removes abstract
// patterns, abstract rules and extends references; the compiler turns the
// resolved schema into a validator. Nothing here evaluates anything: every
// XPath expression stays the text written in the schema. Every type is a plain
// value; copies never share storage. Lists keep document order.
//
// An optional text may be absent, which is not the same as an empty text (an
// attribute that is present but empty).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace schematron_model {

using OptText = std::optional<std::string>;

// sch:ns
struct Ns {
    std::string prefix;
    std::string uri;
    friend bool operator==(const Ns&, const Ns&) = default;
};

// sch:param under sch:schema
struct SchemaParam {
    std::string name;
    OptText value;
    friend bool operator==(const SchemaParam&, const SchemaParam&) = default;
};

// sch:let at schema, phase, pattern or rule level. Exactly one shape occurs:
// `value` present; or `value` absent with `content` filled (element children,
// one string value each); or `value` absent with `text` present.
struct Let {
    std::string name;
    OptText value;
    OptText text;
    std::vector<std::string> content;
    OptText as_type;
    friend bool operator==(const Let&, const Let&) = default;
};

struct Phase {
    std::string id;
    std::vector<std::string> active;
    std::vector<Let> lets;
    OptText from;
    OptText when;
    friend bool operator==(const Phase&, const Phase&) = default;
};

// ---- message content ----

struct MessagePart;

struct TextPart {
    std::string text;
    friend bool operator==(const TextPart&, const TextPart&) = default;
};
// sch:name
struct NamePart {
    OptText path;
    friend bool operator==(const NamePart&, const NamePart&) = default;
};
// sch:value-of, xsl:value-of
struct ValueOfPart {
    std::string select;
    friend bool operator==(const ValueOfPart&, const ValueOfPart&) = default;
};
// xsl:copy-of
struct CopyOfPart {
    std::string select;
    friend bool operator==(const CopyOfPart&, const CopyOfPart&) = default;
};
// Any other element (sch:emph, sch:dir, sch:span, foreign elements): its local
// name and its content read by the same rules.
struct ElementPart {
    std::string name;
    std::vector<MessagePart> children;
    friend bool operator==(const ElementPart&, const ElementPart&);
};

struct MessagePart {
    std::variant<TextPart, NamePart, ValueOfPart, CopyOfPart, ElementPart> part;
    friend bool operator==(const MessagePart&, const MessagePart&) = default;
};
inline bool operator==(const ElementPart& a, const ElementPart& b) {
    return a.name == b.name && a.children == b.children;
}

using Message = std::vector<MessagePart>;

// sch:assert, sch:report
struct Assertion {
    OptText id;
    std::string test;
    OptText role;
    OptText flag;
    OptText severity;
    OptText subject;
    std::vector<std::string> diagnostics;
    std::vector<std::string> properties;
    OptText lang;
    Message message;
    bool is_report = false;
    friend bool operator==(const Assertion&, const Assertion&) = default;
};

// sch:rule
struct Rule {
    OptText id;
    OptText context;
    bool abstract = false;
    OptText role;
    OptText flag;
    OptText subject;
    OptText severity;
    OptText visit_each;
    std::vector<Let> lets;
    std::vector<std::string> extends;
    std::vector<Assertion> assertions;
    friend bool operator==(const Rule&, const Rule&) = default;
};

// sch:pattern, sch:group
struct Pattern {
    OptText id;
    OptText title;
    bool abstract = false;
    OptText is_a;
    std::vector<std::pair<std::string, std::string>> params;
    OptText role;
    OptText documents;
    std::vector<Let> lets;
    std::vector<Rule> rules;
    bool is_group = false;
    friend bool operator==(const Pattern&, const Pattern&) = default;
};

struct Diagnostic {
    std::string id;
    OptText lang;
    Message message;
    friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

struct Property {
    std::string id;
    OptText role;
    OptText scheme;
    OptText lang;
    Message message;
    friend bool operator==(const Property&, const Property&) = default;
};

// xsl:key. `use` from the use attribute or an xsl:value-of child; `text`
// present exactly when neither gives an expression.
struct KeyDef {
    std::string name;
    std::string match;
    OptText use;
    OptText text;
    friend bool operator==(const KeyDef&, const KeyDef&) = default;
};

// ---- xsl:function bodies ----

struct FnBodyInstr;
using FnBody = std::vector<FnBodyInstr>;

struct FnVarSelect {
    std::string select;
    friend bool operator==(const FnVarSelect&, const FnVarSelect&) = default;
};
struct FnVarText {
    std::string text;
    friend bool operator==(const FnVarText&, const FnVarText&) = default;
};
struct FnVarBody {
    FnBody body;
    friend bool operator==(const FnVarBody&, const FnVarBody&);
};
using FnBodyVar = std::variant<FnVarSelect, FnVarText, FnVarBody>;

// xsl:variable
struct FnVariable {
    FnBodyVar value;
    OptText namespace_;
    std::string name;
    friend bool operator==(const FnVariable&, const FnVariable&) = default;
};
struct FnBranch {
    OptText test;  // absent for xsl:otherwise
    FnBody body;
    friend bool operator==(const FnBranch&, const FnBranch&);
};
// xsl:choose, and xsl:if as a choose of one branch
struct FnChoose {
    std::vector<FnBranch> branches;
    friend bool operator==(const FnChoose&, const FnChoose&) = default;
};
struct FnForEach {
    std::string select;
    FnBody body;
    friend bool operator==(const FnForEach&, const FnForEach&);
};
// xsl:sequence, xsl:value-of
struct FnSequence {
    std::string select;
    friend bool operator==(const FnSequence&, const FnSequence&) = default;
};
// xsl:text
struct FnText {
    std::string text;
    friend bool operator==(const FnText&, const FnText&) = default;
};

struct FnBodyInstr {
    std::variant<FnVariable, FnChoose, FnForEach, FnSequence, FnText> instr;
    friend bool operator==(const FnBodyInstr&, const FnBodyInstr&) = default;
};
inline bool operator==(const FnVarBody& a, const FnVarBody& b) { return a.body == b.body; }
inline bool operator==(const FnBranch& a, const FnBranch& b) {
    return a.test == b.test && a.body == b.body;
}
inline bool operator==(const FnForEach& a, const FnForEach& b) {
    return a.select == b.select && a.body == b.body;
}

// A name split into an optional namespace URI and a local name.
using SplitName = std::pair<OptText, std::string>;

// xsl:function
struct FunctionDef {
    OptText namespace_;
    std::string name;
    std::vector<SplitName> params;
    std::vector<OptText> param_types;
    OptText as_type;
    FnBody body;
    friend bool operator==(const FunctionDef&, const FunctionDef&) = default;
};

// sch:schema
struct Schema {
    OptText id;
    OptText title;
    OptText query_binding;
    OptText default_phase;
    OptText schema_version;
    OptText schematron_edition;
    std::vector<Ns> ns;
    std::vector<SchemaParam> params;
    std::vector<Let> lets;
    std::vector<Phase> phases;
    std::vector<Pattern> patterns;
    std::vector<Rule> rules;
    std::vector<Diagnostic> diagnostics;
    std::vector<Property> properties;
    std::vector<FunctionDef> functions;
    std::vector<KeyDef> keys;
    friend bool operator==(const Schema&, const Schema&) = default;
};

// Resolution gives the copies of diagnostics and properties it makes for
// instantiated abstract patterns the id of the original, U+0001 and a counter.
inline constexpr char COPY_MARK = '\x01';

// The id as written in the schema: the part before the first U+0001.
inline std::string_view display_id(std::string_view id) { return id.substr(0, id.find(COPY_MARK)); }

}  // namespace schematron_model
