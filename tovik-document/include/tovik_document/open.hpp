#pragma once

// Reading an invoice file: the file's bytes, their kind, and the invoice text
// (the file itself for XML, the embedded invoice for a PDF).

#include <tovik_document/document.hpp>

#include <filesystem>
#include <string>
#include <string_view>

namespace tovik_document::open {

// Runs on a background thread: the content, or the read's message.
ReadResult read(const std::filesystem::path& path);
// The same for bytes already in memory.
Content content_of(std::string bytes);

// Whether the bytes are well-formed UTF-8.
bool valid_utf8(std::string_view bytes);
// The bytes decoded with every maximal ill-formed subpart replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace tovik_document::open
