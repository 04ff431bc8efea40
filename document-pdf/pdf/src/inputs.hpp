#pragma once

// The layout inputs: the dictionary through which every layout receives the
// invoice. Bytes do not travel inside it: each is handed to the engine as an
// in-memory file and named in the dictionary by {"$bytes": path}, which
// "common.typ" reads back.

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include <morvelpdf_core/invoice.hpp>
#include <morvelpdf_pdf/render.hpp>
#include <morvelpdf_pdf/theme.hpp>

namespace morvelpdf_pdf::inputs {

using Json = nlohmann::ordered_json;

// The files that carry the bytes of the inputs: (path below the root, bytes).
using Files = std::vector<std::pair<std::string, std::string_view>>;

Json party_value(const morvelpdf_core::Party& party);
Json rows(const morvelpdf_core::Invoice& invoice);
Json subtotal_row(const std::string& title, std::int64_t sum,
                  const morvelpdf_core::Currency& currency);
Json summary(const morvelpdf_core::Invoice& invoice);
// Where a term's first key is found: "by-id", and per group instance
// ("BG-25[3]", the first step of the key) "instances", each by term id.
Json term_keys(const std::vector<terms::Term>& terms);
// One entry per user field of the theme, by the field's kind.
Json fields(const theme::Theme& theme, const FieldValues& values, Files& files);

struct Extra {
    const std::optional<Bytes>* attachment;
    const std::optional<Bytes>* background;
    bool reserve;
};
// The inputs as a tree; printing writes them through `write`.
Json build(const morvelpdf_core::Invoice& invoice, const theme::Theme& theme,
           const FieldValues& values, const std::vector<terms::Term>& terms, const Extra& extra,
           Files& files);

// The inputs as one JSON text in ASCII: what `dump()` writes compactly with
// ASCII output, invalid UTF-8 replaced, written in runs instead of character
// by character (the inputs of a 1,000-line invoice are over 2 MB of text).
// In ASCII the engine's side takes the text as it is, without decoding it.
std::string text(const Json& d);

// The inputs that `build` makes, written as `text` writes them, byte for
// byte, without building the tree first: the text of a 1,000-line invoice
// costs a fraction of the tree's making, copying and freeing.
std::string write(const morvelpdf_core::Invoice& invoice, const theme::Theme& theme,
                  const FieldValues& values, const std::vector<terms::Term>& terms,
                  const Extra& extra, Files& files);

}  // namespace morvelpdf_pdf::inputs
