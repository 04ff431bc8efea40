#pragma once

// Small text helpers of the answer texts.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>
#include <tovik_common/text.hpp>

namespace tovik_mcp::text {

// The number of characters (code points) of a UTF-8 text.
std::size_t width(std::string_view text);
// Left-aligned, filled with blanks to `columns` characters; never cut.
std::string pad(std::string_view text, std::size_t columns);
// Unicode White_Space trimmed from both ends.
using tovik_common::text::trim;
// The caller's text as a refusal repeats it: as given when it has at most
// `CITED_CHARACTERS` characters, else its start quoted with the whole length,
// so that a huge argument never comes back whole.
inline constexpr std::size_t CITED_CHARACTERS = tovik_common::text::CITED_CHARACTERS;
std::string cited(std::string_view text);
// As `cited`, for a text that may hold citations already, as an action's
// summary "Nummer {}" does with a long number: a few words around citations
// of the form `cited` gives are bounded as they stand and come back so,
// never cited a second time.
std::string cited_once(std::string_view text);
// How much of a large document one answer names: values of terms, and
// findings of a report. The rest is counted, with the call that reads it.
inline constexpr std::size_t ANSWER_VALUES = 200;
inline constexpr std::size_t ANSWER_FINDINGS = 100;
// Above this many characters a value of the document is cited with its
// length, not given whole: `read_field` with `whole` gives it in pieces.
// `from` is the character the citation starts at, from 0; a citation that
// starts later shows where a value changed far from its start.
inline constexpr std::size_t LONG_VALUE = 500;
std::string value(std::string_view text, std::size_t from = 0);
// The same value as answer data: a value the text gives whole is a JSON
// string; a cited one an object that says so, {"cut": true, "characters":
// its length, "from": the character the shown part starts at, "text": the
// shown part}, so that a program never takes a citation for the value.
nlohmann::ordered_json value_data(std::string_view text, std::size_t from = 0);
// Whether `value` cites the text rather than giving it whole.
bool is_long(std::string_view text);
// A sentence of the system's own cut after `count` characters, saying how
// long it is in all: a list of every line id inside one stays a line.
std::string cut(std::string_view text, std::size_t count);
// The most bytes one answer carries, text and data together.
inline constexpr std::size_t LONGEST_ANSWER = 1'000'000;
// Standard Base64 with padding and no line breaks (RFC 4648, section 4).
std::string base64(std::string_view bytes);

template <class List>
std::string join(const List& parts, std::string_view separator) {
    std::string out;
    bool first = true;
    for (const auto& part : parts) {
        if (!first) out += separator;
        out += part;
        first = false;
    }
    return out;
}

}  // namespace tovik_mcp::text
