#pragma once

// The optional terms a section's field picker offers, and the search over them.

#include <string_view>

namespace tovik_document_view_form::offer {

struct Offer {
    std::string_view id;    // the term id
    std::string_view name;  // the term's English name
    bool shown = false;     // filled in the section, or picked already
    bool filled = false;    // some occurrence in the section holds a value
};

// Whether every white-space separated word of the lower-case query occurs in
// the offer's lower-cased name or id; true for an empty query.
bool answers(std::string_view query, const Offer& offer);

}  // namespace tovik_document_view_form::offer
