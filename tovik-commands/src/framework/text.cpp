#include "framework/text.hpp"

#include <tovik_common/utf8.hpp>

namespace tovik_commands::text {
namespace {

// The length of the character at i: what its lead byte announces when the
// text holds that much, else 1.
std::size_t step(std::string_view t, std::size_t i) {
    const std::size_t n = tovik_common::utf8::lead_length(static_cast<unsigned char>(t[i]));
    return n == 0 || i + n > t.size() ? 1 : n;
}

}  // namespace

std::size_t chars(std::string_view t) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < t.size();) {
        i += step(t, i);
        ++n;
    }
    return n;
}

std::string_view first_chars(std::string_view t, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t k = 0; k < n && i < t.size(); ++k) {
        i += step(t, i);
    }
    return t.substr(0, i);
}

}  // namespace tovik_commands::text
