#include <tovik_document_view_form/build.hpp>

#include <tovik_xml_patch.hpp>

#include <fmt/format.h>

namespace tovik_document_view_form::build {

using tovik_format_en16931::form::FormField;
using tovik_format_en16931::form::FormGroup;
using tovik_format_en16931::term_meta::SemanticType;

std::unordered_map<std::string, std::string> currencies(
    const tovik_format_en16931::terms::invoice::Invoice& invoice) {
    std::unordered_map<std::string, std::string> out;
    for (auto& [id, text] : tovik_xml_patch::currencies(invoice))
        if (id == "BT-5" || id == "BT-6") out.emplace(id, text);
    return out;
}

void collect_fields(const FormGroup& group, std::vector<const FormField*>& out) {
    for (const auto& f : group.fields) out.push_back(&f);
    for (const auto& g : group.groups) collect_fields(g, out);
}

bool gets_inputs(const FormField& field,
                 const tovik_format_en16931::binding::SyntaxBinding& binding) {
    return field.meta->semantic != SemanticType::BinaryObject &&
           binding.term_path(field.meta->id).has_value();
}

std::size_t planned_inputs(const FormGroup& root,
                           const tovik_format_en16931::binding::SyntaxBinding& binding) {
    std::vector<const FormField*> fields;
    collect_fields(root, fields);
    std::size_t n = 0;
    for (const FormField* f : fields)
        if (gets_inputs(*f, binding)) n += std::max<std::size_t>(f->values.size(), 1);
    return n;
}

namespace {
void newest_in(const FormGroup& g, std::string_view path, const FormGroup*& best) {
    if (g.index && g.key == fmt::format("{}[{}]", path, *g.index) &&
        (!best || *g.index > *best->index))
        best = &g;
    for (const auto& s : g.groups) newest_in(s, path, best);
}
}  // namespace

std::optional<std::string> newest(const FormGroup& root, std::string_view path) {
    const FormGroup* best = nullptr;
    newest_in(root, path, best);
    if (!best) return std::nullopt;
    return best->key;
}

}  // namespace tovik_document_view_form::build
