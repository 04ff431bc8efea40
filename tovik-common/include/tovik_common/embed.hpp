#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tovik_common {

// One file compiled into the program (see tovik_embed in cmake/Tovik.cmake).
// `bytes` is followed by a NUL that is not part of it.
struct EmbeddedFile {
    std::string_view path;   // relative to the embedded directory, '/' separated
    std::string_view bytes;
};

// The bytes of the file with this relative path, if the table has it.
std::optional<std::string_view> find_embedded(std::span<const EmbeddedFile> files,
                                              std::string_view path);

}  // namespace tovik_common
