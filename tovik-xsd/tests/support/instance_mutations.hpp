#pragma once

// Mutated copies of a sample invoice, one per kind of schema violation, each with the code the
// first diagnostic must carry; and the copy of an invoice whose xsi:schemaLocation names a local
// schema file (for Xerces-C).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_xmltree/tree.hpp>

#include "instances.hpp"

namespace tovik_xsd::testing {

inline constexpr std::string_view XSI_NS_TEXT = "http://www.w3.org/2001/XMLSchema-instance";

struct Mutation {
    const char* name;
    std::uint32_t code;    // the first diagnostic's code
    const char* expected;  // a text the first message holds (empty: none asked)
};

inline constexpr Mutation MUTATIONS[] = {
    {"siblings swapped", 1871, "This element is not expected"},
    {"required element removed", 1871, ""},
    {"bad date", 1824, ""},
    {"bad decimal", 1824, ""},
    {"unknown element", 1871, "This element is not expected"},
    {"root in another namespace", 1845, "No matching global declaration available"},
    {"required attribute removed", 1868, "currencyID"},
};

inline std::string splice(std::string_view text, tovik_xmltree::Range r, std::string_view with) {
    std::string out(text.substr(0, r.start));
    out += with;
    out += text.substr(r.end);
    return out;
}

inline std::vector<tovik_xmltree::Node> element_children(const tovik_xmltree::Node& n) {
    std::vector<tovik_xmltree::Node> out;
    for (auto c : n.children())
        if (c.is_element()) out.push_back(c);
    return out;
}

// The first element in document order for which `pred` holds.
template <typename P>
std::optional<tovik_xmltree::Node> find_element(const tovik_xmltree::Node& n, P pred) {
    std::vector<tovik_xmltree::Node> stack{n};
    while (!stack.empty()) {
        auto e = stack.back();
        stack.pop_back();
        if (pred(e)) return e;
        auto kids = element_children(e);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    return std::nullopt;
}

inline tovik_xmltree::Range content_range(const tovik_xmltree::Node& e) {
    auto first = e.first_child();
    auto last = e.last_child();
    return {first.range().start, last.range().end};
}

inline bool is_amount(const tovik_xmltree::Node& e) {
    return e.local_name().ends_with("Amount") && e.attribute("currencyID").has_value() &&
           e.has_children();
}

// The mutated text, or none when the mutation does not apply to this invoice (the removed element
// is part of the text: `removed` gets its local name).
inline std::optional<std::string> mutate(const Instance& inst, std::size_t row,
                                         std::string* removed = nullptr) {
    auto doc = tovik_xmltree::Document::parse(inst.text);
    if (!doc) return std::nullopt;
    const std::string_view text = inst.text;
    auto root = doc->root_element();
    auto kids = element_children(root);
    const bool ubl = inst.set != SetId::Cii && inst.set != SetId::FacturX;
    switch (row) {
        case 0: {  // the first two differently named children of the root, swapped
            for (std::size_t i = 0; i + 1 < kids.size(); ++i) {
                if (kids[i].local_name() == kids[i + 1].local_name()) continue;
                auto a = kids[i].range(), b = kids[i + 1].range();
                std::string out(text.substr(0, a.start));
                out += text.substr(b.start, b.size());
                out += text.substr(a.end, b.start - a.end);
                out += text.substr(a.start, a.size());
                out += text.substr(b.end);
                return out;
            }
            return std::nullopt;
        }
        case 1: {
            std::string_view name = ubl ? "IssueDate" : "ExchangedDocument";
            for (const auto& k : kids) {
                if (k.local_name() != name) continue;
                if (removed) *removed = std::string(name);
                return splice(text, k.range(), "");
            }
            return std::nullopt;
        }
        case 2: {
            if (!ubl) return std::nullopt;
            for (const auto& k : kids)
                if (k.local_name() == "IssueDate")
                    return splice(text, content_range(k), "2024-02-30");
            return std::nullopt;
        }
        case 3: {
            auto a = find_element(root, is_amount);
            if (!a) return std::nullopt;
            return splice(text, content_range(*a), "12,50");
        }
        case 4: {
            auto tag = root.start_tag_range();
            std::string out(text.substr(0, tag.end));
            out += "<TovikUnknown xmlns=\"urn:tovik:unknown\"/>";
            out += text.substr(tag.end);
            return out;
        }
        case 5: {  // the root renamed into another namespace
            std::string qname(root.prefix().empty() ? std::string(root.local_name())
                                                    : std::string(root.prefix()) + ":" +
                                                          std::string(root.local_name()));
            std::string other = "tovikx:" + std::string(root.local_name());
            auto r = root.range();
            std::string_view whole = text.substr(r.start, r.size());
            std::string body(whole);
            body.replace(1, qname.size(), other + " xmlns:tovikx=\"urn:tovik:other\"");
            std::string end = "</" + qname;
            auto at = body.rfind(end);
            if (at == std::string::npos) return std::nullopt;
            body.replace(at, end.size(), "</" + other);
            return splice(text, r, body);
        }
        case 6: {
            if (!ubl) return std::nullopt;
            auto a = find_element(root, is_amount);
            if (!a) return std::nullopt;
            for (const auto& at : a->attributes()) {
                if (at.local_name != "currencyID") continue;
                tovik_xmltree::Range r = at.range;
                while (r.start > 0 && (text[r.start - 1] == ' ' || text[r.start - 1] == '\t' ||
                                       text[r.start - 1] == '\n' || text[r.start - 1] == '\r'))
                    --r.start;
                return splice(text, r, "");
            }
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

// The text with the root's xsi:schemaLocation naming `location` for the root's namespace (added
// with the xsi declaration when absent).
inline std::optional<std::string> with_schema_location(const std::string& text,
                                                       const std::string& location) {
    auto doc = tovik_xmltree::Document::parse(text);
    if (!doc) return std::nullopt;
    auto root = doc->root_element();
    std::string value = std::string(root.namespace_uri()) + " " + location;
    for (const auto& a : root.attributes())
        if (a.namespace_uri == XSI_NS_TEXT && a.local_name == "schemaLocation")
            return splice(text, a.value_range, value);
    std::size_t at = root.start_tag_range().start + 1 + root.local_name().size() +
                     (root.prefix().empty() ? 0 : root.prefix().size() + 1);
    std::string out = text;
    std::string decl = " xmlns:tovikxsi=\"" + std::string(XSI_NS_TEXT) +
                       "\" tovikxsi:schemaLocation=\"" + value + "\"";
    out.insert(at, decl);
    return out;
}

}  // namespace tovik_xsd::testing
