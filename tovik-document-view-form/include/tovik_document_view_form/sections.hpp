#pragma once

// The eleven fixed sections of the form, each a list of business groups of the
// invoice's top level, and "Other details" for top-level groups no section
// names.

#include <tovik_format_en16931/form.hpp>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace tovik_document_view_form::sections {

struct SectionRecord {
    std::string_view title;
    std::span<const std::string_view> groups;
    bool top_level = false;  // the section also shows the root's own fields
};

// The eleven records in order.
std::span<const SectionRecord> table();

inline constexpr std::string_view OTHER_DETAILS = "Other details";

struct Section {
    std::vector<std::size_t> groups;  // positions in the root's subgroups
    std::string_view title;
    std::size_t filled = 0;  // terms with at least one non-empty value
    std::size_t total = 0;   // terms
    bool top_level = false;
};

// The eleven sections and, when some top-level subgroup belongs to none, a
// twelfth, "Other details".
std::vector<Section> split(const tovik_format_en16931::form::FormGroup& root);
// One section record with its counts.
Section finish(std::string_view title, std::vector<std::size_t> groups, bool top_level,
               const tovik_format_en16931::form::FormGroup& root);

}  // namespace tovik_document_view_form::sections
