#include "text.hpp"

namespace tovik_xml_patch::text {

std::string_view trim_end_xml(std::string_view s) {
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

}  // namespace tovik_xml_patch::text
