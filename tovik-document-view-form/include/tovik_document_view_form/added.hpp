#pragma once

// The values of a new invoice line added from the form: the next line
// identifier, "New item", one piece of the last line's unit at 0.00, with the
// VAT category and rate of the last line that has one, else of the first VAT
// breakdown that has one, else "S" at 19 %.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/add_line.hpp>
#include <tovik_format_en16931/form.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovik_document_view_form::added {

using tovik_format_en16931::form::FormGroup;

tovik_commands::meta::add_line::AddLine new_line(std::string_view text, const FormGroup& root);

// Appends every group below the given one (not itself) with the group id, in
// pre-order.
void collect(const FormGroup& group, std::string_view group_id, std::vector<const FormGroup*>& out);
// The first value, trimmed, of the term's first field with a non-blank first
// value: the group's own fields, then its subgroups in pre-order.
std::optional<std::string> term(const FormGroup& group, std::string_view term_id);
// The term of the first id and, only when that exists, the term of the second.
std::optional<std::pair<std::string, std::optional<std::string>>> case_of(const FormGroup& group,
                                                                          std::string_view first,
                                                                          std::string_view second);

}  // namespace tovik_document_view_form::added
