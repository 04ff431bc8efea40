#include "text.hpp"

namespace tovik_xml_patch::text {

bool is_char_boundary(std::string_view s, std::size_t offset) {
    if (offset > s.size()) return false;
    if (offset == s.size()) return true;
    return (static_cast<unsigned char>(s[offset]) & 0xC0) != 0x80;
}

std::string_view trim_end_xml(std::string_view s) {
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

}  // namespace tovik_xml_patch::text
