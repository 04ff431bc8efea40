#pragma once

// Command::DeleteInstance: removing a group instance together with the
// wrappers it leaves empty and the line it stood on.

#include <expected>
#include <string_view>

#include <tovik_format_en16931/form.hpp>
#include <tovik_xml_patch.hpp>
#include <tovik_xml_patch/snapshot.hpp>

namespace tovik_xml_patch::deletion {

// Command::DeleteInstance; the key names one instance ("/BG-25[2]", "/BG-4/BG-6").
// The new text's snapshot is handed out through `after` (when given).
std::expected<Outcome, PatchError> delete_instance(const Snapshot& snapshot, std::string_view key,
                                                   SnapshotPtr* after = nullptr);

// The group below the root (never the root itself) whose key equals the key.
const tovik_format_en16931::form::FormGroup* find_group(
    const tovik_format_en16931::form::FormGroup& root, std::string_view key);

}  // namespace tovik_xml_patch::deletion
