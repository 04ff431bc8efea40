#pragma once

// Command::MoveInstance: moving an instance of a repeatable group to another
// position among its siblings by rotating its block of text.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <tovik_xml_patch.hpp>
#include <tovik_xml_patch/snapshot.hpp>

namespace tovik_xml_patch::reorder {

// Command::MoveInstance; `to` counts from zero.
std::expected<Outcome, PatchError> move_instance(const Snapshot& snapshot, std::string_view key,
                                                 std::size_t to);

// The text with the block start..end moved to `target` (at or before the
// block when upward, at or after it otherwise), and the block's new start.
std::optional<std::pair<std::size_t, std::string>> splice(std::string_view text, std::size_t start,
                                                          std::size_t end, std::size_t target,
                                                          bool upward);

}  // namespace tovik_xml_patch::reorder
