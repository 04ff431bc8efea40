#pragma once

// The value edits: writing a text into one value slot of a field (in place,
// by creating the missing element or attribute, or by deleting the value for
// an empty text), and removing one value with the wrappers it leaves empty.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <tovik_format_en16931/form.hpp>
#include <tovik_format_en16931/term_meta.hpp>
#include <tovik_xml_patch.hpp>
#include <tovik_xml_patch/snapshot.hpp>

namespace tovik_xml_patch::value {

using tovik_format_en16931::binding::SyntaxBinding;
using tovik_format_en16931::form::FormField;
using tovik_format_en16931::form::FormGroup;

// What Command::SetValue would do on a snapshot: nothing (the value is
// there already, or an absent value is emptied), replace the content range
// in place, remove the value, or create it.
struct PlannedWrite {
    enum class Kind : std::uint8_t { Nothing, InPlace, Delete, Create };
    Kind kind = Kind::Nothing;
    std::string slot_key;     // "{field key}#{slot}"
    ByteRange range{};        // InPlace: the content range replaced
    std::string replacement;  // InPlace: what stands there afterwards
    std::string field_path;   // Create: the field's bound path
    tovik_format_en16931::term_meta::SemanticType semantic{};  // Create
};
std::expected<PlannedWrite, PatchError> plan_set_value(const Snapshot& snapshot,
                                                       std::string_view key,
                                                       std::string_view new_text);

// Command::SetValue. Where the command reads the new text, its snapshot is
// handed out through `after` (when given). `owner`, when given, holds
// `snapshot`; the command may let it go once it needs it no more.
std::expected<Outcome, PatchError> set_value(const Snapshot& snapshot, std::string_view key,
                                             std::string_view new_text,
                                             SnapshotPtr* after = nullptr,
                                             SnapshotPtr* owner = nullptr);
// The refusals of Command::SetValue that need no reading of the text: a text
// XML cannot represent, a slot that is no number.
std::expected<void, PatchError> check_set_value(std::string_view key, std::string_view new_text);
// Command::DeleteValue.
std::expected<Outcome, PatchError> delete_value(const Snapshot& snapshot, std::string_view key,
                                                SnapshotPtr* after = nullptr);
// Command::RestateCurrencies.
std::expected<Outcome, PatchError> restate_currencies(const Snapshot& snapshot);

// Creates a value that does not exist yet at the field's bound path; the
// outcome's ranges are worked out from the old and the new text.
std::expected<Outcome, PatchError> create(const Snapshot& before, std::string_view field_path,
                                          tovik_format_en16931::term_meta::SemanticType semantic,
                                          std::string_view new_text, std::string slot_key,
                                          SnapshotPtr* after = nullptr,
                                          SnapshotPtr* owner = nullptr);

// "key#n" gives (key, n), a key without "#" slot 0; UnknownKey for a slot that
// is no number.
std::expected<std::pair<std::string_view, std::size_t>, PatchError> split_slot(
    std::string_view key);

// The field with that key and the group holding it: the root's own fields
// first, then the subgroups depth first.
std::optional<std::pair<const FormField*, const FormGroup*>> find_field(const FormGroup& root,
                                                                        std::string_view key);

}  // namespace tovik_xml_patch::value
