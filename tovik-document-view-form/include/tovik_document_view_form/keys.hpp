#pragma once

// Keys of the form across structural edits: what became of a remembered form
// key after the key remappings of one edit, and the short form of a value for
// the question asked before a deletion.

#include <tovik_xml_patch/remap.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tovik_document_view_form::keys {

struct Fate {
    enum class Kind : std::uint8_t {
        Same = 0,     // the place lives on, possibly renumbered
        Emptied = 1,  // the value the key named was removed
        Cut = 2,      // the group instance the key lay in was removed
    };
    Kind kind = Kind::Same;
    std::string key;  // the new key, or the last key the place had
    friend bool operator==(const Fate&, const Fate&) = default;
};

// Sends the key through the remappings in order.
Fate moved(std::span<const tovik_xml_patch::remap::Remap> remaps, std::string_view key);

// Runs of white space made single blanks, the ends trimmed; a text of more
// than 30 characters cut to its first 30 followed by "…".
std::string shorten(std::string_view text);

}  // namespace tovik_document_view_form::keys
