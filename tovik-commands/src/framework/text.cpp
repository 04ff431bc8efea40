#include "framework/text.hpp"

#include <limits>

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

std::string ordinal(std::size_t at) {
    static_assert(std::numeric_limits<std::size_t>::max() == 18446744073709551615u);
    if (at == std::numeric_limits<std::size_t>::max()) return "18446744073709551616";
    return std::to_string(at + 1);
}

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
