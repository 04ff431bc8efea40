#pragma once

// The regular-expression translation and the per-thread cache of compiled
// expressions (PCRE2).

#include "dispatch.hpp"

#include <memory>
#include <string>
#include <unordered_map>

struct pcre2_real_code_8;

namespace schematron_xpath::functions {

struct Compiled {
    std::shared_ptr<pcre2_real_code_8> code;
    std::size_t groups = 0;
};

// This thread's cache: flags, U+0001 and the pattern to the compiled
// expression; emptied when an insertion finds more than 511 entries.
std::unordered_map<std::string, Compiled>& regex_cache();

// The pattern in PCRE2 syntax; FORX0002 for a pattern the translation refuses.
Result<std::string> translate_regex(std::string_view pattern, std::string_view flags,
                                    std::size_t* groups);
Result<Compiled> build_regex(std::string_view pattern, std::string_view flags);
bool has_backref(std::string_view pattern);

}  // namespace schematron_xpath::functions
