#pragma once

// Cases of XML Schema regular expressions (XML Schema Part 2, Appendix F),
// shared by the unit tests and the run against Xerces-C.

#include <string_view>

namespace tovik_xml::regexp::cases {

// Whether a row's verdict hangs on the Unicode version (such rows are not
// sent to Xerces), or departs knowingly from Xerces-C (written reason).
enum class Oracle { Same, UnicodeBound, Departs };

struct MatchCase {
    std::string_view pattern;
    std::string_view text;
    bool match;
    Oracle oracle = Oracle::Same;
    std::string_view why = {};
};

// clang-format off
inline constexpr MatchCase MATCH_CASES[] = {
    // Character-class subtraction, plain, nested and with ^.
    {"[a-z-[aeiou]]", "b", true},
    {"[a-z-[aeiou]]", "e", false},
    {"[a-z-[aeiou]]", "B", false},
    {"[^a-z-[aeiou]]", "B", true},
    {"[^a-z-[aeiou]]", "b", false},
    {"[a-z-[aeiou-[e]]]", "e", false, Oracle::Departs, "a subtraction inside a subtraction takes its members out too"},
    {"[a-z-[aeiou-[e]]]", "a", false},
    {"[a-z-[^aeiou]]", "b", true, Oracle::Departs, "a negated group inside a subtraction adds its members"},
    {"[\\p{L}-[\\p{Lu}]]", "a", true},
    {"[\\p{L}-[\\p{Lu}]]", "A", false},
    {"[^a-c]", "d", true},
    {"[^a-c]", "b", false},
    {"[^abc]", "c", false},
    // Hyphen rules.
    {"[a-z-0]", "0", true, Oracle::Departs, "a hyphen between ranges is skipped"},
    {"[a-z-0]", "-", false, Oracle::Departs, "a hyphen between ranges is skipped"},
    {"[-a]", "-", true},
    {"[-a]", "a", true},
    {"[a-]", "-", true},
    {"[a\\-z]", "-", true},
    {"[a\\-z]", "b", false},
    {"[+--]", ",", true, Oracle::Departs, "a hyphen may end a range"},
    // Categories and blocks.
    {"\\p{Lu}", "A", true},
    {"\\p{Lu}", "a", false},
    {"\\p{L}+", "\xC3\xA9t\xC3\xA9", true},
    {"\\p{L}", "1", false},
    {"\\p{Nd}", "\xD9\xA0", true},
    {"\\p{IsBasicLatin}", "\x7F", true},
    {"\\p{IsBasicLatin}", "\xC2\x80", false},
    {"\\p{IsLatin-1Supplement}", "\xC2\x80", true},
    {"\\p{Lo}", "\xE4\xB8\x81", true},
    {"\\p{Cf}", "\xE2\x80\x8B", true, Oracle::UnicodeBound},
    {"\\p{Zs}", "\xE2\x80\x8B", false, Oracle::UnicodeBound},
    {"\\p{L}", "\xC8\xB7", false, Oracle::UnicodeBound},
    {"\\d", "\xF0\x9D\x9F\x8E", true, Oracle::UnicodeBound},
    // \P outside and inside groups.
    {"\\P{L}", "a", false},
    {"\\P{L}", "1", true},
    {"\\P{Lu}+", "abc", true},
    {"[\\P{L}0-9]", "5", true},
    {"[\\P{L}0-9]", "!", true},
    {"[\\P{L}0-9]", "a", false},
    {"[^\\P{L}]", "a", true},
    {"[^\\P{L}]", "1", false},
    // Multi-character escapes.
    {"\\i\\c*", "_a-b.c:d", true},
    {"\\i", "1", false},
    {"\\I", "1", true},
    {"\\c", " ", false},
    {"\\C", " ", true},
    {"\\d+", "0123456789", true},
    {"\\d", "a", false},
    {"\\D", "a", true},
    {"\\w", "a", true},
    {"\\w", "!", false},
    {"\\W", " ", true},
    {"\\s", "\t", true},
    {"\\s", "a", false},
    {"\\S", "a", true},
    {"a\\sb", "a b", true},
    // The wildcard against line ends.
    {".", "\n", false},
    {".", "\r", false},
    {".", "x", true},
    {"...", "a\xE2\x82\xAC" "b", true},
    // Quantifiers.
    {"a{2,}", "a", false},
    {"a{2,}", "aaaaaa", true},
    {"a{3}", "aaa", true},
    {"a{3}", "aaaa", false},
    {"a{3,0}", "aaa", true, Oracle::Departs, "{n,0} means exactly n"},
    {"a{2,4}", "aa", true},
    {"a{2,4}", "aaaa", true},
    {"a{2,4}", "a", false},
    {"a{2,4}", "aaaaa", false},
    {"a{0}b", "b", true},
    {"(ab){2}", "abab", true},
    {"(ab){2}", "ab", false},
    {"(ab){0,2}", "", true},
    {"(a?){3}", "", true},
    {"(a?){3}", "a", true},
    {"(a?){3}", "aaaa", false},
    {"(ab|a)c", "ac", true},
    {"(ab|a)c", "abc", true},
    {"(a|b)*c", "ababc", true},
    {"x*", "", true},
    {"x+", "", false},
    {"x?y", "y", true},
    {"", "", true},
    {"", "a", false},
    {"a|", "", true},
    {"|a", "a", true},
    // Backtracking through repeated and counted groups.
    {"([ab]{1,2}|b+)", "abbb", false},
    {"(b{1,2}|b{2})b", "bb", true},
    {"((c|c{2})|(c)*a)", "c", true},
    {"(a([ab]b*)+)*", "b", false},
    {"(c{2}(a?)*)*", "a", false},
    {"(([ab]*)+|c+)", "ccb", false},
    {"((a)+b?){1}", "aa", true},
    {"(cb*){1}b", "cb", true},
    {"((cb*){1})*b", "cbb", true},
    // Escapes and surrogate pairs.
    {"\\.\\*\\+\\?\\(\\)\\[\\]\\{\\}\\|\\\\\\^\\-", ".*+?()[]{}|\\^-", true},
    {"\\$\\!\\#\\@", "$!#@", true, Oracle::Departs, "more characters may be escaped"},
    {"\\n", "\n", true},
    {"\\t", "\t", true},
    {"\\uD83D\\uDE00", "\xF0\x9F\x98\x80", true, Oracle::Departs, "\\u escapes are an extension"},
    {"\\u0041", "A", true, Oracle::Departs, "\\u escapes are an extension"},
    // Ordinary characters that are meta characters elsewhere.
    {"^a$", "^a$", true},
    // Typical facets of invoice values.
    {"[0-9]{4}-[0-9]{2}-[0-9]{2}", "2024-02-29", true},
    {"[0-9]{4}-[0-9]{2}-[0-9]{2}", "2024-2-29", false},
    {"[A-Z]{2}[0-9]{2}[A-Z0-9]{1,30}", "DE89370400440532013000", true},
    {"[A-Z]{3}", "EUR", true},
    {"[A-Z]{3}", "EURO", false},
    {"-?[0-9]+(\\.[0-9]{1,2})?", "-12.50", true},
    {"-?[0-9]+(\\.[0-9]{1,2})?", "12.505", false},
};
// clang-format on

// A NUL character ends a pattern (the rest is ignored).
inline constexpr std::string_view NUL_PATTERN{"ab\0cd", 5};

}  // namespace tovik_xml::regexp::cases
