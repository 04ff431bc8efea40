#pragma once

// Small text helpers shared by the modules: Unicode white space, quoting of
// texts in messages, UTF-8 character boundaries.

#include <cstddef>
#include <string>
#include <string_view>

#include <tovik_common/text.hpp>

namespace tovik_format_en16931::text {

using tovik_common::text::is_char_boundary;
using tovik_common::text::trim;
using tovik_common::text::white_space_at;
using tovik_common::text::white_space_before_end;
// The text in double quotes as a message shows it.
inline std::string quoted(std::string_view s) { return tovik_common::text::debug_quoted(s); }

}  // namespace tovik_format_en16931::text
