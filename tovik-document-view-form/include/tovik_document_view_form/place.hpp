#pragma once

// The field that stands for a business term or group when another view asks
// the form to show it.

#include <tovik_format_en16931/form.hpp>

#include <string_view>

namespace tovik_document_view_form::place {

using tovik_format_en16931::form::FormField;
using tovik_format_en16931::form::FormGroup;

// For the group's own id: its first field (its own fields first, else the
// first of its subgroups). Otherwise the first field with the term id, own
// fields before subgroups, depth first. Null when there is none.
const FormField* field_of(const FormGroup& group, std::string_view id);
// The first field of the subgroups: each subgroup's first field, or, when it
// has none, the same search in its subgroups.
const FormField* first_field(const FormGroup& group);

}  // namespace tovik_document_view_form::place
