#pragma once

// The value edits: writing a text into one value slot of a field (in place,
// by creating the missing element or attribute, or by deleting the value for
// an empty text), and removing one value with the wrappers it leaves empty.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <tovik_format_en16931/form.hpp>
#include <tovik_format_en16931/term_meta.hpp>
#include <tovik_xml_patch.hpp>

namespace tovik_xml_patch::value {

using tovik_format_en16931::binding::SyntaxBinding;
using tovik_format_en16931::form::FormField;
using tovik_format_en16931::form::FormGroup;

// Command::SetValue.
std::expected<Outcome, PatchError> set_value(std::string_view text, std::string_view key,
                                             std::string_view new_text);
// Command::DeleteValue.
std::expected<Outcome, PatchError> delete_value(std::string_view text, std::string_view key);
// Command::RestateCurrencies.
std::expected<Outcome, PatchError> restate_currencies(std::string_view text);

// Creates a value that does not exist yet at the field's bound path; the
// outcome's ranges are worked out from the old and the new text.
std::expected<Outcome, PatchError> create(std::string_view text, const SyntaxBinding& binding,
                                          std::string_view field_path,
                                          tovik_format_en16931::term_meta::SemanticType semantic,
                                          std::string_view new_text, const KnownValues& known,
                                          std::string slot_key);

// "key#n" gives (key, n), a key without "#" slot 0; UnknownKey for a slot that
// is no number.
std::expected<std::pair<std::string_view, std::size_t>, PatchError> split_slot(
    std::string_view key);

// The field with that key and the group holding it: the root's own fields
// first, then the subgroups depth first.
std::optional<std::pair<const FormField*, const FormGroup*>> find_field(const FormGroup& root,
                                                                        std::string_view key);

}  // namespace tovik_xml_patch::value
