#pragma once

// The placeholder values of the empty invoice skeleton.

#include <string_view>

namespace tovik_commands::skeleton {

// The e-mail address the empty skeletons carry.
inline constexpr std::string_view PLACEHOLDER_EMAIL = "rechnung@example.com";

// Whether the text, trimmed, is one of the skeleton's placeholder values.
bool is_placeholder(std::string_view text);

}  // namespace tovik_commands::skeleton
