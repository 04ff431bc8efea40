#pragma once

// The constant explanation table, sorted by specification, clause (both in
// byte order) and test number.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <zandor_friendly_errors/explain.hpp>

namespace zandor_friendly_errors::data {

struct LanguageBlock {
    std::string_view what;
    std::string_view consequence;
    std::string_view fix;
    std::string_view technical;
    std::uint8_t first_flag = 0;
    std::uint8_t second_flag = 0;
};

struct Row {
    std::string_view specification;
    std::string_view clause;
    LanguageBlock german;
    LanguageBlock english;
    std::uint32_t test_number = 0;
};

std::span<const Row> rows();

// The block of the row with the rule's key in the chosen language; the flavour
// takes no part in the search.
std::optional<LanguageBlock> look_up(Flavour flavour, const Rule& rule, bool english);

}  // namespace zandor_friendly_errors::data
