#include "text.hpp"

namespace tovik_format_en16931::text {

bool is_char_boundary(std::string_view s, std::size_t offset) {
    if (offset == s.size()) return true;
    if (offset > s.size()) return false;
    return (static_cast<unsigned char>(s[offset]) & 0xC0) != 0x80;
}

}  // namespace tovik_format_en16931::text
