#pragma once

// Bounds-checked big-endian reads over a font program's bytes. Every read
// answers nothing when it would leave the data.

#include <zandor_validation/bridge/fontprog.hpp>

#include "../common.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace zandor_validation::bridge::fontprog {

using bridge::utf8_repaired;

struct Cursor {
    ByteView data;

    bool has(std::uint64_t at, std::uint64_t count) const {
        return at <= data.size() && count <= data.size() - at;
    }
    std::optional<std::uint8_t> u8(std::uint64_t at) const {
        if (!has(at, 1)) return std::nullopt;
        return data[at];
    }
    std::optional<std::uint16_t> u16(std::uint64_t at) const {
        if (!has(at, 2)) return std::nullopt;
        return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
    }
    std::optional<std::uint32_t> u32(std::uint64_t at) const {
        if (!has(at, 4)) return std::nullopt;
        return std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 |
               std::uint32_t{data[at + 2]} << 8 | data[at + 3];
    }
    // `size` bytes (1 to 4) as one big-endian number.
    std::optional<std::uint32_t> uint(std::uint64_t at, unsigned size) const {
        if (!has(at, size)) return std::nullopt;
        std::uint32_t v = 0;
        for (unsigned i = 0; i < size; ++i) v = v << 8 | data[at + i];
        return v;
    }
    ByteView slice(std::uint64_t at, std::uint64_t count) const {
        return data.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
    }
};

// Bytes as UTF-8 text, invalid sequences replaced by U+FFFD.
inline std::string utf8_lossy(ByteView bytes) { return utf8_repaired(bytes); }

}  // namespace zandor_validation::bridge::fontprog
