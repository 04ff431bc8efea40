#pragma once

// Print failures in plain words. What the PDF cannot hold is found before
// typesetting where the invoice shows it (a name too long for the document's
// metadata, a word too long for one string of a page); what the engine
// refuses afterwards is told as a sentence about the invoice, never in the
// engine's own debug form.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <morvelpdf_core/invoice.hpp>
#include <morvelpdf_pdf/terms.hpp>

namespace morvelpdf_pdf::failure {

// ISO 32000-1, Annex C.2 (architectural limits, which PDF/A makes binding):
// a string holds at most 32,767 bytes. The engine writes the document title
// and author as strings of their UTF-8 bytes, and each run of a page's text
// as a string of two bytes per glyph.
inline constexpr std::size_t MAX_STRING_BYTES = 32767;
inline constexpr std::size_t MAX_WORD_GLYPHS = MAX_STRING_BYTES / 2;

// The prefix the layouts put before the invoice number in the title.
inline constexpr std::string_view TITLE_PREFIX = "Rechnung ";

// A count as the window's sentences write it, its thousands grouped: 32,767.
std::string grouped(std::size_t n);

// The longest stretch of the text, in characters, within which a line cannot
// break (Unicode line breaking; with `separators`, also after the characters
// at which the layouts let long identifiers wrap).
std::size_t longest_word(std::string_view text, bool separators);

// Before typesetting: the sentence that says which value of the invoice the
// PDF cannot hold and why, or nothing when every value fits.
std::optional<std::string> check(const morvelpdf_core::Invoice& invoice,
                                 const std::vector<terms::Term>& terms);

// The engine's messages in a failure text: the `message` of each diagnostic
// in its debug form, else the parts of a compile description (a location
// before ": " dropped), else the text itself.
std::vector<std::string> engine_messages(std::string_view raw);

// After an engine failure: a sentence about the invoice for the failures the
// engine is known to give, else a plain sentence with the engine's messages
// as its detail. `images` are the labels of the template's image fields that
// were given a file.
std::string explain(std::string_view raw, const morvelpdf_core::Invoice& invoice,
                    const std::vector<terms::Term>& terms, const std::vector<std::string>& images);

}  // namespace morvelpdf_pdf::failure
