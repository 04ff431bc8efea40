#pragma once

// Cross-reference information: classic tables and cross-reference streams,
// merged section by section into one map (the newest entry of each number
// wins because the newest section is read first).

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <variant>

#include <zandor_parser/error.hpp>
#include <zandor_parser/object.hpp>

namespace zandor_parser::xref {

struct InUse {
    std::uint64_t offset = 0;  // counted from the %PDF- header
    std::uint16_t generation = 0;
    bool operator==(const InUse&) const = default;
};
struct Free {
    bool operator==(const Free&) const = default;
};
struct Compressed {
    std::uint32_t stream_num = 0;
    std::uint32_t index = 0;
    bool operator==(const Compressed&) const = default;
};
using XrefEntry = std::variant<InUse, Free, Compressed>;

struct XrefTable {
    std::map<std::uint32_t, XrefEntry> entries;
    bool subsection_header_space_separated = true;
    bool xref_eol_markers_comply = true;
    bool has_table = false;
    bool has_stream = false;

    // Adds an entry unless the number is already present.
    void add(std::uint32_t num, XrefEntry entry) { entries.emplace(num, entry); }
};

// The number after the last startxref within the file's last 2048 bytes.
std::optional<std::uint64_t> find_startxref(ByteView data);

// Reads a classic section (xref ... trailer <<>>) at the position; returns the
// trailer dictionary's entries.
std::expected<object::CosDict, ParseError> parse_xref_table(ByteView data, std::size_t pos,
                                                            XrefTable& table);

// Reads the rows of a cross-reference stream (its dictionary and decoded data).
std::expected<void, ParseError> parse_xref_stream(const object::CosDict& dict, ByteView decoded,
                                                  XrefTable& table);

}  // namespace zandor_parser::xref
