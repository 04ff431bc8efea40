#pragma once

// Form-key remapping. Form keys number the instances of repeatable groups
// ("/BG-25[2]") and the values of a field ("#1") by position; a removal or a
// move shifts those positions. Every command returns a Remap, and whoever holds
// keys of the old text applies the remaps in the order the commands ran.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace tovik_xml_patch::remap {

struct Remap {
    // No key moves.
    struct Unchanged {
        bool operator==(const Unchanged&) const = default;
    };
    // The instance `prefix[index]` was removed.
    struct Removed {
        std::string prefix;
        std::size_t index = 0;
        bool operator==(const Removed&) const = default;
    };
    // The instance `prefix[from]` now stands at `to`.
    struct Moved {
        std::string prefix;
        std::size_t from = 0;
        std::size_t to = 0;
        bool operator==(const Moved&) const = default;
    };
    // The value `key#slot` was removed.
    struct ValueRemoved {
        std::string key;
        std::size_t slot = 0;
        bool operator==(const ValueRemoved&) const = default;
    };

    std::variant<Unchanged, Removed, Moved, ValueRemoved> value;

    static Remap after_move(std::string_view key, std::size_t to);
    static Remap after_removal(std::string_view key);
    static Remap after_value_removal(std::string_view field_key, std::size_t slot);

    // The key's text in the new document, or nothing when it named what was
    // removed. Keys of another shape pass unchanged.
    std::optional<std::string> apply(std::string_view key) const;

    bool operator==(const Remap&) const = default;
};

// "/BG-25[2]" gives ("/BG-25", 2); nothing unless the key ends with "[n]".
std::optional<std::pair<std::string_view, std::size_t>> split_indexed(std::string_view key);

// For a key that continues the prefix with "[n]", n and the rest of the key
// after the "]".
std::optional<std::pair<std::size_t, std::string_view>> indexed_suffix(std::string_view key,
                                                                       std::string_view prefix);

// A number of a key: an optional "+" and one or more ASCII digits that fit a
// machine word; nothing for any other text.
std::optional<std::size_t> parse_number(std::string_view text);

}  // namespace tovik_xml_patch::remap
