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
// expression, or to the error of a pattern the translation or the engine
// refused (a pattern met on every node is refused once, not on every call);
// emptied when an insertion finds more than 511 entries or its keys would
// pass KEY_BYTES (a longer key is not kept).
struct RegexCache {
    static constexpr std::size_t LIMIT = 511;
    static constexpr std::size_t KEY_BYTES = std::size_t{8} << 20;
    std::unordered_map<std::string, Result<Compiled>> entries;
    std::size_t key_bytes = 0;

    std::size_t size() const { return entries.size(); }
};
RegexCache& regex_cache();

// Under a budget, making an expression is work of the run: a step per this many bytes of
// the pattern and of its translation.
inline constexpr std::size_t COMPILE_BYTES_PER_STEP = 8;

// The pattern in PCRE2 syntax; FORX0002 for a pattern the translation refuses.
// Under a budget, a translation longer than the budget could pay to compile
// spends it and fails with its error, as soon as it is that long.
Result<std::string> translate_regex(std::string_view pattern, std::string_view flags,
                                    std::size_t* groups, EvalBudget* budget = nullptr);
// The compiled expression, from the cache or made and cached. Under a budget
// the pattern is charged before it is translated and the translation before
// it is compiled; a budget that cannot pay fails with its error and nothing
// is cached.
Result<Compiled> build_regex(std::string_view pattern, std::string_view flags,
                             EvalBudget* budget = nullptr);
bool has_backref(std::string_view pattern);

}  // namespace schematron_xpath::functions
