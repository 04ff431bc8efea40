#include <tovik_document_view_form/place.hpp>

namespace tovik_document_view_form::place {

const FormField* first_field(const FormGroup& group) {
    for (const auto& g : group.groups) {
        if (!g.fields.empty()) return &g.fields.front();
        if (const FormField* f = first_field(g)) return f;
    }
    return nullptr;
}

const FormField* field_of(const FormGroup& group, std::string_view id) {
    if (group.meta && !group.meta->id.empty() && group.meta->id == id)
        return group.fields.empty() ? first_field(group) : &group.fields.front();
    for (const auto& f : group.fields)
        if (f.meta->id == id) return &f;
    for (const auto& g : group.groups)
        if (const FormField* f = field_of(g, id)) return f;
    return nullptr;
}

}  // namespace tovik_document_view_form::place
