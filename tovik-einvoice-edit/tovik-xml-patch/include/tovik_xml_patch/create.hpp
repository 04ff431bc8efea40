#pragma once

// Command::CreateInstance: a new instance of a business group, placed after
// the existing ones or at its schema position.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <tovik_format_en16931/form.hpp>
#include <tovik_xml_patch.hpp>
#include <tovik_xml_patch/snapshot.hpp>

namespace tovik_xml_patch::create {

// What the members of one parent that stand for a group (its instances, or its
// single instance or placeholder) say about it.
struct Bundle {
    std::optional<std::string> path;  // of the first member, without position suffix
    const tovik_format_en16931::term_meta::GroupMeta* meta = nullptr;
    std::size_t present = 0;  // members present in the document
    bool repeatable = false;
    bool no_own_element = false;
};

// Command::CreateInstance; the key names the group without instance index.
std::expected<Outcome, PatchError> create_instance(const Snapshot& snapshot, std::string_view key);

// The bundle of the group that the key names, searched below the group.
std::optional<Bundle> find_bundle(const tovik_format_en16931::form::FormGroup& group,
                                  std::string_view key);

}  // namespace tovik_xml_patch::create
