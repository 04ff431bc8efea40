// Rewriting the currency attribute of amounts after the invoice currency
// changed: one splice per attribute, the whole edit reported as one
// replacement from the first to the last rewritten attribute.

#include <algorithm>
#include <map>

#include <fmt/format.h>
#include <tovik_format_en16931/binding.hpp>
#include <tovik_xml_patch/format/write.hpp>
#include <tovik_xml_patch/value.hpp>
#include <tovik_xmltree/tree.hpp>

#include <tovik_xml_patch/snapshot.hpp>

namespace tovik_xml_patch::value {

namespace {

using tovik_format_en16931::binding::AttrValue;
using tovik_format_en16931::form::FormGroup;
using tovik_format_en16931::value::ValueKind;

// What one amount element's attribute should say.
struct Wanted {
    std::string_view attribute;
    std::string text;
    std::string key;
};

// Whether the bound path fixes the attribute itself ("[@currencyID=$BT-6]").
bool path_fixes(const std::optional<std::string>& path, std::string_view attribute) {
    if (!path) return false;
    return path->find(fmt::format("@{}", attribute)) != std::string::npos;
}

void collect(const FormGroup& root, const Snapshot& model, std::map<std::size_t, Wanted>& wanted) {
    std::vector<const FormGroup*> pending{&root};
    while (!pending.empty()) {
        const FormGroup* group = pending.back();
        pending.pop_back();
        for (const auto& field : group->fields) {
            if (field.meta == nullptr) continue;
            for (const auto& va : model.binding().value_attrs(field.meta->semantic)) {
                if (va.value.kind != AttrValue::Kind::Term) continue;
                if (path_fixes(field.path, va.name)) continue;
                const auto known = model.known().find(va.value.text);
                if (known == model.known().end() || known->second.empty()) continue;
                for (std::size_t j = 0; j < field.values.size(); ++j) {
                    const auto& v = field.values[j];
                    if (v.kind != ValueKind::Element) continue;
                    wanted.emplace(v.element.start, Wanted{va.name, known->second,
                                                           fmt::format("{}#{}", field.key, j)});
                }
            }
        }
        for (auto it = group->groups.rbegin(); it != group->groups.rend(); ++it)
            pending.push_back(&*it);
    }
}

struct Splice {
    ByteRange range;
    std::string text;
};

}  // namespace

std::expected<Outcome, PatchError> restate_currencies(const Snapshot& snapshot) {
    const std::string_view text = snapshot.text();
    std::map<std::size_t, Wanted> wanted;
    collect(snapshot.form(), snapshot, wanted);
    if (wanted.empty()) return Outcome::nothing(text);

    const auto* doc = &snapshot.tree();
    std::vector<Splice> splices;
    std::vector<std::string> keys;
    // Every element in document order, without recursion.
    tovik_xmltree::Node node = doc->root_element();
    while (!node.is_null()) {
        if (node.is_element()) {
            const auto found = wanted.find(node.range().start);
            if (found != wanted.end()) {
                for (const auto& attr : node.attributes()) {
                    if (!attr.namespace_uri.empty() || attr.local_name != found->second.attribute)
                        continue;
                    if (attr.value == found->second.text) break;
                    splices.push_back(
                        {attr.value_range, format::write::escape_attr(found->second.text)});
                    keys.push_back(found->second.key);
                    break;
                }
            }
        }
        tovik_xmltree::Node next = node.is_element() ? node.first_child() : tovik_xmltree::Node{};
        while (next.is_null() && !node.is_null()) {
            next = node.next_sibling();
            if (next.is_null()) node = node.parent();
            if (!node.is_null() && !node.is_element()) node = {};
        }
        node = next;
    }
    if (splices.empty()) return Outcome::nothing(text);

    std::sort(splices.begin(), splices.end(),
              [](const Splice& a, const Splice& b) { return a.range.start < b.range.start; });
    std::string out;
    out.reserve(text.size() + 16 * splices.size());
    std::size_t at = 0;
    for (const auto& s : splices) {
        out.append(text.substr(at, s.range.start - at));
        out.append(s.text);
        at = s.range.end;
    }
    out.append(text.substr(at));
    const std::size_t first = splices.front().range.start;
    const std::size_t last = splices.back().range.end;
    const std::size_t new_last = last + out.size() - text.size();
    return Outcome{Change{Change::Restated{std::move(keys)}}, std::move(out), remap::Remap{},
                   ByteRange{first, last}, ByteRange{first, new_last}};
}

}  // namespace tovik_xml_patch::value
