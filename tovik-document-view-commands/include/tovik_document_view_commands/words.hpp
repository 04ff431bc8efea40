#pragma once

// The display words of the commands view: amounts written the German way
// ("1.234,50"), the argument summaries of a command and the one-line text of a
// structural edit. Pure functions; none of them fails.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_commands::meta {
class Meta;
}
namespace tovik_xml_patch {
struct Command;
}

namespace tovik_document_view_commands::words {

// The amount text ("1234.5", "-3.456") in cents: an optional "-", ASCII digits,
// optionally "." and more digits; decimals after the second are cut, not
// rounded. None for any other text or an amount outside 64 bits.
std::optional<std::int64_t> cents(std::string_view amount);

// Cents as "1.234.567,89": the sign text is "−" (U+2212) for a negative amount,
// else `sign` (empty for plain amounts, "+" for differences).
std::string write(std::int64_t cents, std::string_view sign = {});

// The amount text written as `write` does, or the trimmed text itself when it
// is no plain amount. No currency sign.
std::string money(std::string_view amount);

// The command's argument summaries, in order; amounts as "{} €".
std::vector<std::string> arguments(const tovik_commands::meta::Meta& command);

// One structural edit in one line: "key = value", "+ key", "key → 2", "− key".
std::string edit(const tovik_xml_patch::Command& command);

}  // namespace tovik_document_view_commands::words
