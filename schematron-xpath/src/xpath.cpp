#include <schematron_xpath/xpath.hpp>

namespace schematron_xpath {

std::expected<XPath, value::Error> XPath::compile(std::string_view text,
                                                  const parser::StaticContext& context) {
    auto expr = parser::parse(text, context);
    if (!expr) return std::unexpected(std::move(expr).error());
    value::NamespaceBindings namespaces(context.prefixes.begin(), context.prefixes.end());
    if (context.default_element_namespace) {
        namespaces.emplace("", *context.default_element_namespace);  // keeps an existing entry
    }
    return XPath(std::move(*expr), std::move(namespaces), std::string(text));
}

Occurrence Occurrence::of(std::string_view as_text) {
    std::string_view trimmed = value::trim_ws(as_text);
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
    std::string_view text = value::trim_ws(as_text);
    while (!text.empty() && (text.back() == '?' || text.back() == '*' || text.back() == '+')) {
        text.remove_suffix(1);
    }
    text = value::trim_ws(text);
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
