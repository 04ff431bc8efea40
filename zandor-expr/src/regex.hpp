#pragma once

// Regular expressions of the language on PCRE2, compiled with options close to
// ECMAScript (\d and \w stay ASCII) and matched under match, depth and heap
// limits, so that a subject from a file can never hang a run.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <zandor_expr/value.hpp>

namespace zandor_expr::regex {

// A Regex value, or the engine's description of why the pattern is rejected.
std::expected<Value, std::string> compile(std::string_view source, std::string_view flags);

// The UTF-16 position of the first match in subject, none without one, or an
// error message when a limit stopped the search.
std::expected<std::optional<std::size_t>, std::string> search(const value::CompiledRegex& re,
                                                              std::string_view subject);

std::string code_debug(const value::CompiledRegex& re);
void free_code(pcre2_real_code_8* code);

}  // namespace zandor_expr::regex
