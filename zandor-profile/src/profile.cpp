#include <zandor_profile/profile.hpp>

#include <charconv>

#include <fmt/format.h>

#include <tovik_common/expected.hpp>
#include <tovik_common/text.hpp>

namespace zandor_profile {

using tovik_xmltree::Node;

namespace {

std::unexpected<ProfileError> invalid(std::string message) {
    return std::unexpected(ProfileError{ProfileError::Kind::Invalid, std::move(message), {}});
}

using tovik_common::text::trim;

std::string element_text(Node element) {
    const Node first = element.first_child();
    if (first.is_null() || !first.is_text()) return {};
    return std::string(trim(first.text()));
}

// An optional "+" and one or more ASCII digits, at most 2^32 - 1.
std::optional<std::uint32_t> read_u32(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

std::expected<Rule, ProfileError> read_rule(Node element) {
    Rule rule;
    const Node id = child(element, "id");
    if (id.is_null()) return invalid("Regel ohne <id>");
    rule.id.specification = TOVIK_TRY(required_attr(id, "specification"));
    rule.id.clause = TOVIK_TRY(required_attr(id, "clause"));
    const std::string number = TOVIK_TRY(required_attr(id, "testNumber"));
    const auto test_number = read_u32(number);
    if (!test_number) return invalid("testNumber ist keine Zahl");
    rule.id.test_number = *test_number;
    if (const Node error = child(element, "error"); !error.is_null()) {
        rule.error.message = child_text(error, "message");
        if (const Node args = child(error, "arguments"); !args.is_null()) {
            for (Node arg : args.children())
                if (arg.is_element() && arg.local_name() == "argument")
                    rule.error.arguments.push_back(element_text(arg));
        }
    }
    if (const Node refs = child(element, "references"); !refs.is_null()) {
        for (Node ref : refs.children()) {
            if (!ref.is_element() || ref.local_name() != "reference") continue;
            rule.references.push_back({std::string(ref.attribute("specification").value_or("")),
                                       std::string(ref.attribute("clause").value_or(""))});
        }
    }
    rule.object = TOVIK_TRY(required_attr(element, "object"));
    rule.deferred = element.attribute("deferred") == std::optional<std::string_view>("true");
    if (const auto tags = element.attribute("tags")) {
        std::string_view rest = *tags;
        while (true) {
            const std::size_t comma = rest.find(',');
            rule.tags.emplace_back(trim(rest.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    rule.description = child_text(element, "description");
    rule.test = child_text(element, "test");
    return rule;
}

}  // namespace

std::string RuleId::display() const {
    return fmt::format("{} {}-t{}", specification, clause, test_number);
}

std::string ProfileError::display() const {
    switch (kind) {
        case Kind::Xml:
            return fmt::format("XML-Fehler: {}", message);
        case Kind::Io:
            return fmt::format("IO-Fehler beim Lesen von {}: {}", path, message);
        case Kind::Invalid:
            break;
    }
    return fmt::format("ungültiges Profil: {}", message);
}

Node child(Node element, std::string_view name) {
    for (Node c : element.children())
        if (c.is_element() && c.local_name() == name) return c;
    return Node();
}

std::string child_text(Node element, std::string_view name) {
    const Node c = child(element, name);
    return c.is_null() ? std::string() : element_text(c);
}

std::expected<std::string, ProfileError> required_attr(Node element, std::string_view name) {
    const auto value = element.attribute(name);
    if (!value) return invalid(fmt::format("<{}> ohne Attribut '{}'", element.local_name(), name));
    return std::string(*value);
}

std::expected<Profile, ProfileError> Profile::from_xml(std::string_view text) {
    auto doc = tovik_xmltree::Document::parse(text);
    if (!doc)
        return std::unexpected(ProfileError{ProfileError::Kind::Xml, doc.error().message(), {}});
    const Node root = doc->root_element();
    if (root.local_name() != "profile")
        return invalid(
            fmt::format("Wurzelelement 'profile' erwartet, gefunden '{}'", root.local_name()));
    Profile profile;
    profile.flavour = std::string(root.attribute("flavour").value_or(""));
    if (const Node details = child(root, "details"); !details.is_null()) {
        profile.name = child_text(details, "name");
        profile.description = child_text(details, "description");
        profile.creator = std::string(details.attribute("creator").value_or(""));
    }
    if (const Node variables = child(root, "variables"); !variables.is_null()) {
        for (Node v : variables.children()) {
            if (!v.is_element() || v.local_name() != "variable") continue;
            Variable variable;
            variable.name = TOVIK_TRY(required_attr(v, "name"));
            variable.object = TOVIK_TRY(required_attr(v, "object"));
            variable.default_value = child_text(v, "defaultValue");
            variable.value = child_text(v, "value");
            profile.variables.push_back(std::move(variable));
        }
    }
    if (const Node rules = child(root, "rules"); !rules.is_null()) {
        for (Node r : rules.children())
            if (r.is_element() && r.local_name() == "rule")
                profile.rules.push_back(TOVIK_TRY(read_rule(r)));
    }
    return profile;
}

}  // namespace zandor_profile
