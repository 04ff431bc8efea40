#pragma once

// How the commands view tells the texts of its log apart: a 64-bit SipHash-1-3
// with an all-zero key over the text's bytes followed by the byte 0xFF.

#include <array>
#include <cstdint>
#include <string_view>

namespace tovik_document_view_commands {

// SipHash-1-3 (one compression round per 8-byte word, three finalisation
// rounds) of the bytes under a 128-bit key given as 16 bytes.
std::uint64_t siphash13(std::string_view bytes, const std::array<std::uint8_t, 16>& key);

// The digest of a text of the log.
std::uint64_t digest(std::string_view text);

}  // namespace tovik_document_view_commands
