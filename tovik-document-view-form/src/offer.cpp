#include <tovik_document_view_form/offer.hpp>

#include "words.hpp"

#include <tovik_gui_next/glyphs.hpp>

#include <string>

namespace tovik_document_view_form::offer {

bool answers(std::string_view query, const Offer& offer) {
    const std::string name = tovik_gui_next::glyphs::lower(offer.name);
    const std::string id = tovik_gui_next::glyphs::lower(offer.id);
    for (std::string_view word : text::words(query))
        if (name.find(word) == std::string::npos && id.find(word) == std::string::npos)
            return false;
    return true;
}

}  // namespace tovik_document_view_form::offer
