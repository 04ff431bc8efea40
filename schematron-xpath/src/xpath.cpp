#include <schematron_xpath/context.hpp>
#include <schematron_xpath/eval.hpp>
#include <schematron_xpath/memo.hpp>
#include <schematron_xpath/pattern.hpp>
#include <schematron_xpath/xpath.hpp>

#include <tovik_common/expected.hpp>
#include <tovik_common/text.hpp>

namespace schematron_xpath {

std::expected<XPath, value::Error> XPath::compile(std::string_view text,
                                                  const parser::StaticContext& context) {
    auto expr = parser::parse(text, context);
    if (!expr) return std::unexpected(std::move(expr).error());
    mark_memo(*expr, context);
    value::NamespaceBindings namespaces(context.prefixes.begin(), context.prefixes.end());
    if (context.default_element_namespace) {
        namespaces.emplace("", *context.default_element_namespace);  // keeps an existing entry
    }
    return XPath(std::move(*expr), std::move(namespaces), std::string(text));
}

Occurrence Occurrence::of(std::string_view as_text) {
    std::string_view trimmed = tovik_common::text::trim(as_text);
    if (trimmed.empty()) return ExactlyOne;
    switch (trimmed.back()) {
        case '?':
            return ZeroOrOne;
        case '+':
            return OneOrMore;
        case '*':
            return ZeroOrMore;
        default:
            return ExactlyOne;
    }
}

std::optional<value::AtomicType> as_atomic_type(std::string_view as_text) {
    std::string_view text = tovik_common::text::trim(as_text);
    while (!text.empty() && (text.back() == '?' || text.back() == '*' || text.back() == '+')) {
        text.remove_suffix(1);
    }
    text = tovik_common::text::trim(text);
    if (text.size() <= 2) return std::nullopt;
    std::string_view local;
    if (text.starts_with("xs:")) {
        local = text.substr(3);
    } else if (text.starts_with("xsd:")) {
        local = text.substr(4);
    } else {
        return std::nullopt;
    }
    value::AtomicType type = value::AtomicType::from_name(local);
    if (type.is_none()) return std::nullopt;
    return type;
}

}  // namespace schematron_xpath

// ---------------------------------------------------------------------------
// Entry points

namespace schematron_xpath {

eval::Ev XPath::make_ev(const EvalContext& context) const { return eval::Ev(context, namespaces_); }

value::Result<Sequence> XPath::eval(const EvalContext& context) const {
    eval::Ev ev = make_ev(context);
    eval::Focus focus{context.item, context.position, context.size};
    return ev.eval(expr_, focus);
}

value::Result<bool> XPath::eval_boolean(const EvalContext& context) const {
    eval::Ev ev = make_ev(context);
    eval::Focus focus{context.item, context.position, context.size};
    return ev.eval_ebv(expr_, focus);
}

value::Result<std::string> XPath::eval_string(const EvalContext& context) const {
    Sequence items = TOVIK_TRY(eval(context));
    if (items.empty()) return std::string();
    return value::string_of_item(context.document.get(), items[0]);
}

std::optional<pattern::AnchoredPattern> XPath::to_anchored_pattern() const {
    return pattern::invert(expr_, namespaces_);
}

// ---------------------------------------------------------------------------
// Contexts

std::size_t FunctionKeyHash::operator()(const FunctionKeyView& key) const {
    std::size_t h = std::hash<std::string_view>{}(key.ns);
    h = h * 31 + std::hash<std::string_view>{}(key.local);
    return h * 31 + key.arity;
}

std::size_t FunctionKeyHash::operator()(const FunctionKey& key) const {
    return (*this)(FunctionKeyView{key.ns, key.local, key.arity});
}

const std::shared_ptr<const VarMap>& empty_vars() {
    static const auto value = std::make_shared<const VarMap>();
    return value;
}
const std::shared_ptr<const VarErrorMap>& empty_var_errors() {
    static const auto value = std::make_shared<const VarErrorMap>();
    return value;
}
const FunctionTable& empty_functions() {
    static const FunctionTable value;
    return value;
}
const KeyIndex& empty_keys() {
    static const KeyIndex value;
    return value;
}

EvalContext EvalContext::with_item(const schematron_xml::Document& document,
                                   std::optional<value::XItem> item) {
    EvalContext context{
        .item = item,
        .current = item,
        .position = 1,
        .size = 1,
        .document = document,
        .variables = empty_vars(),
        .variable_errors = empty_var_errors(),
        .functions = empty_functions(),
        .keys = empty_keys(),
        .documents = {},
        .document_uris = {},
        .base_uri = std::nullopt,
    };
    for (const auto& [path, node] : document.documents()) context.documents[path] = node;
    return context;
}

}  // namespace schematron_xpath
