#pragma once

// The facts a build of the form needs before it makes any input: the
// currencies beside the totals, the flat list of fields, how many inputs the
// form would make, and the newest instance of a group.

#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/form.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovik_document_view_form::build {

// The most inputs a form builds unless the user asks for it anyway.
inline constexpr std::size_t INPUT_LIMIT = 8000;
// The most inputs it builds even when asked. Each input costs some tens of
// kilobytes and is made on the window's thread: 130,000 of them took 4.4 GB
// and the window was gone for seconds; this many stay near one gigabyte.
inline constexpr std::size_t ANYWAY_LIMIT = 4 * INPUT_LIMIT;

// "BT-5" to the invoice currency code and "BT-6" to the VAT accounting
// currency code, each only when the invoice has it.
std::unordered_map<std::string, std::string> currencies(
    const tovik_format_en16931::terms::invoice::Invoice& invoice);

// Appends the group's own fields, then those of each subgroup, depth first.
void collect_fields(const tovik_format_en16931::form::FormGroup& group,
                    std::vector<const tovik_format_en16931::form::FormField*>& out);

// Whether a field gets inputs: its term is not a binary object and the syntax
// binds it.
bool gets_inputs(const tovik_format_en16931::form::FormField& field,
                 const tovik_format_en16931::binding::SyntaxBinding& binding);

// The number of inputs a build makes: one per value of every field that gets
// inputs, at least one each.
std::size_t planned_inputs(const tovik_format_en16931::form::FormGroup& root,
                           const tovik_format_en16931::binding::SyntaxBinding& binding);

// The key of the instance with the highest index whose key is the path
// followed by "[index]"; none when no instance has such a key.
std::optional<std::string> newest(const tovik_format_en16931::form::FormGroup& root,
                                  std::string_view path);

}  // namespace tovik_document_view_form::build
