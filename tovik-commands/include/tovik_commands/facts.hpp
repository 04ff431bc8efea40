#pragma once

// The few facts about a document that the next-step suggestions need.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tovik_format_en16931/form.hpp>
#include <tovik_format_en16931/term_meta.hpp>

namespace tovik_commands::facts {

using tovik_format_en16931::term_meta::TermMeta;

struct Facts {
    std::string next_line;               // the next line identifier; "1" when unknown
    std::vector<const TermMeta*> empty;  // required terms without a value, form order
    std::vector<std::pair<const TermMeta*, std::string>>
        placeholders;                           // terms still holding a placeholder
    std::optional<std::string> total;           // BT-112 as written, trimmed
    std::optional<std::string> frame_line;      // the skeleton's own line
    std::set<std::string, std::less<>> stated;  // terms with a non-empty value
    std::size_t lines = 0;

    // Reads the facts of a document text; never fails. The same facts as the
    // walks below give on the whole form model, gathered in one walk of the
    // invoice without building that model.
    static Facts read(std::string_view text);
};

// The walks of the form model that collect `empty`, `stated` and `placeholders`.
void empty_terms(const tovik_format_en16931::form::FormGroup& group,
                 std::vector<const TermMeta*>& out);
void stated_terms(const tovik_format_en16931::form::FormGroup& group,
                  std::set<std::string, std::less<>>& out);
void placeholder_terms(const tovik_format_en16931::form::FormGroup& group,
                       std::vector<std::pair<const TermMeta*, std::string>>& out);

}  // namespace tovik_commands::facts
