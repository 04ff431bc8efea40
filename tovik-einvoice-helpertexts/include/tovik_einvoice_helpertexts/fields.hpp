#pragma once

// Field help: one record per business term and group of EN 16931 and one
// for the invoice as a whole ("ROOT").

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tovik_einvoice_helpertexts::fields {

// A note on a rule that concerns the field, with an optional marker
// ("XRechnung", "Peppol", ...).
struct Note {
    std::optional<std::string_view> marker;
    std::string_view text;
};

struct FieldRecord {
    std::string_view what_de;  // what the field is
    std::string_view why_de;   // why it matters and how to fill it
    std::optional<std::string_view> example_de;
    std::string_view what_en;
    std::string_view why_en;
    std::optional<std::string_view> example_en;
    std::string_view id;  // "BT-1", "BG-4", "BT-61-1", "ROOT"
    std::string_view label_de;
    std::string_view label_en;
    std::string_view parent;  // group id; "ROOT" for top-level entries
    std::optional<std::string_view> data_type;
    std::optional<std::string_view> code_list;
    std::span<const Note> notes_de;
    std::span<const Note> notes_en;
    std::span<const std::string_view> rules;  // ids of the rules that concern the field
    std::optional<std::string_view> source_note;
    std::uint8_t flags;
};

extern const std::span<const FieldRecord> FIELDS;
// Indices into FIELDS sorted by id (byte order).
extern const std::span<const std::uint16_t> BY_ID;

}  // namespace tovik_einvoice_helpertexts::fields
