#include "failure.hpp"

#include <algorithm>
#include <memory>

#include <fmt/format.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace morvelpdf_pdf::failure {

std::string grouped(std::size_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

namespace {

// Where the layouts let a long identifier wrap ("wrappable" in common.typ).
constexpr std::u16string_view WRAP_AFTER = u":/#?&=@._-";

const terms::Term* term_by_id(const std::vector<terms::Term>& terms, std::string_view id) {
    for (const auto& term : terms)
        if (term.id == id) return &term;
    return nullptr;
}

// A term as the sentences name it: its identifier and its name.
std::string named(std::string_view id, std::string_view label) {
    if (label.empty()) return std::string(id);
    return fmt::format("{} \u201c{}\u201d", id, label);
}

std::string named(const terms::Term& term) { return named(term.id, term.label); }

std::string named(const std::vector<terms::Term>& terms, std::string_view id) {
    const auto* term = term_by_id(terms, id);
    return term ? named(*term) : std::string(id);
}

std::string too_long_for_metadata(std::string_view who, std::size_t bytes, std::string_view as,
                                  std::size_t most) {
    return fmt::format(
        "{} is {} bytes long, too long for the PDF: as the document's {} it holds at most {} "
        "bytes",
        who, grouped(bytes), as, grouped(most));
}

std::string too_long_a_word(std::string_view who, std::size_t characters) {
    return fmt::format(
        "{} holds a word of {} characters with no place to break it; a line of the PDF holds "
        "at most {} characters in a row",
        who, grouped(characters), grouped(MAX_WORD_GLYPHS));
}

// A Rust string literal from its opening quote at `at`: the text, with the
// position after its closing quote; nothing when it does not close.
std::optional<std::pair<std::string, std::size_t>> rust_string(std::string_view text,
                                                               std::size_t at) {
    if (at >= text.size() || text[at] != '"') return std::nullopt;
    std::string out;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') return std::pair{out, i + 1};
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        switch (text[i]) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '0':
                out += '\0';
                break;
            case 'u': {
                // \u{378}
                const auto close = text.find('}', i);
                if (i + 1 >= text.size() || text[i + 1] != '{' || close == std::string_view::npos)
                    return std::nullopt;
                const auto hex = std::string(text.substr(i + 2, close - i - 2));
                char32_t code = 0;
                try {
                    code = static_cast<char32_t>(std::stoul(hex, nullptr, 16));
                } catch (...) {
                    return std::nullopt;
                }
                icu::UnicodeString one(static_cast<UChar32>(code));
                one.toUTF8String(out);
                i = close;
                break;
            }
            default:
                out += text[i];  // \" \\ \'
        }
    }
    return std::nullopt;
}

// The code points of a text written as U+XXXX, at most `most` of them.
std::string code_points(std::string_view text, std::size_t most) {
    const auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
    std::vector<std::string> out;
    for (int32_t i = 0; i < u.length() && out.size() < most; i = u.moveIndex32(i, 1)) {
        const auto code = fmt::format("U+{:04X}", static_cast<std::uint32_t>(u.char32At(i)));
        if (std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
    }
    return fmt::format("{}", fmt::join(out, ", "));
}

// "the text `"…"` could not be displayed with font `"…"`": the text and the font.
std::optional<std::pair<std::string, std::string>> undisplayable(std::string_view message) {
    constexpr std::string_view TEXT = "the text `", FONT = "could not be displayed with font `";
    const auto text_at = message.find(TEXT);
    const auto font_at = message.find(FONT);
    if (text_at == std::string_view::npos || font_at == std::string_view::npos) return std::nullopt;
    auto text = rust_string(message, text_at + TEXT.size());
    auto font = rust_string(message, font_at + FONT.size());
    if (!text || !font) return std::nullopt;
    return std::pair{std::move(text->first), std::move(font->first)};
}

}  // namespace

std::size_t longest_word(std::string_view text, bool separators) {
    // A word cannot be longer than the text has bytes.
    if (text.size() <= 1) return text.size();
    const auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> lines(
        icu::BreakIterator::createLineInstance(icu::Locale("de"), status));
    if (U_FAILURE(status) || !lines) return 0;
    lines->setText(u);
    std::size_t longest = 0;
    std::size_t run = 0;  // characters since the last break, blanks at its end not counted
    std::size_t blanks = 0;
    int32_t next = lines->next();
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
        while (next != icu::BreakIterator::DONE && next <= i) {
            if (next == i) run = blanks = 0;
            next = lines->next();
        }
        const UChar32 c = u.char32At(i);
        if (u_isUWhiteSpace(c)) {
            ++blanks;
            continue;
        }
        run += blanks + 1;
        blanks = 0;
        longest = std::max(longest, run);
        if (separators && c < 0x80 &&
            WRAP_AFTER.find(static_cast<char16_t>(c)) != std::u16string_view::npos)
            run = 0;
    }
    return longest;
}

std::optional<std::string> check(const morvelpdf_core::Invoice& invoice,
                                 const std::vector<terms::Term>& terms) {
    // The document's title and author (the layout contract: "Rechnung" and
    // the number, the seller's name).
    const std::size_t most_number = MAX_STRING_BYTES - TITLE_PREFIX.size();
    if (invoice.number.size() > most_number)
        return too_long_for_metadata(named(terms, "BT-1"), invoice.number.size(), "title",
                                     most_number);
    if (invoice.seller.name.size() > MAX_STRING_BYTES)
        return too_long_for_metadata(named(terms, "BT-27"), invoice.seller.name.size(), "author",
                                     MAX_STRING_BYTES);
    // A word longer than a page's string can hold; a value of fewer bytes
    // has fewer characters, and so no such word.
    for (const auto& term : terms) {
        if (term.value.size() <= MAX_WORD_GLYPHS) continue;
        const auto word = longest_word(term.value, true);
        if (word > MAX_WORD_GLYPHS) return too_long_a_word(named(term), word);
    }
    return std::nullopt;
}

std::vector<std::string> engine_messages(std::string_view raw) {
    std::vector<std::string> out;
    const auto add = [&](std::string message) {
        if (message.empty() || message.starts_with("while ")) return;
        if (std::find(out.begin(), out.end(), message) == out.end())
            out.push_back(std::move(message));
    };
    // The debug form of the engine's diagnostics: `message: "…"` in each.
    constexpr std::string_view KEY = "message: \"";
    for (auto at = raw.find(KEY); at != std::string_view::npos; at = raw.find(KEY, at + 1))
        if (auto message = rust_string(raw, at + KEY.size() - 1)) add(std::move(message->first));
    if (!out.empty()) return out;
    // A compile description: "path: message; path: message".
    std::string_view rest = raw;
    while (!rest.empty()) {
        const auto end = rest.find("; ");
        std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        if (const auto colon = part.find(": ");
            colon != std::string_view::npos &&
            part.substr(0, colon).find(".typ") != std::string_view::npos)
            part.remove_prefix(colon + 2);
        add(std::string(part));
    }
    return out;
}

std::string explain(std::string_view raw, const morvelpdf_core::Invoice& invoice,
                    const std::vector<terms::Term>& terms, const std::vector<std::string>& images) {
    const auto messages = engine_messages(raw);
    // Characters no font of the layout has: gathered over all diagnostics,
    // named with the first term that holds them.
    std::string missing, font;
    for (const auto& message : messages)
        if (auto found = undisplayable(message)) {
            missing += found->first;
            if (font.empty()) font = found->second;
        }
    if (!missing.empty()) {
        const auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(missing));
        std::string first;
        u.tempSubString(0, u.moveIndex32(0, 1)).toUTF8String(first);
        const terms::Term* holder = nullptr;
        for (const auto& term : terms)
            if (term.value.find(first) != std::string::npos) {
                holder = &term;
                break;
            }
        const auto listed = code_points(missing, 8);
        const bool one = listed.find(',') == std::string::npos;
        return fmt::format(
            "{} holds {} ({}) that the font \u201c{}\u201d of this layout cannot show",
            holder ? named(*holder) : std::string("The invoice"),
            one ? "a character" : "characters", listed, font);
    }
    for (const auto& message : messages) {
        if (message.find("a PDF string is longer than") != std::string::npos) {
            if (auto known = check(invoice, terms)) return *known;
            // Glyphs the shaping made of fewer characters: the term with the
            // longest word, when that word comes near the limit.
            const terms::Term* longest = nullptr;
            std::size_t characters = 0;
            for (const auto& term : terms) {
                if (term.value.size() * 4 <= MAX_WORD_GLYPHS) continue;
                const auto word = longest_word(term.value, false);
                if (word > characters) {
                    characters = word;
                    longest = &term;
                }
            }
            if (longest) return too_long_a_word(named(*longest), characters);
            return fmt::format(
                "A text of the invoice is too long for a string of the PDF "
                "(at most {} bytes)",
                grouped(MAX_STRING_BYTES));
        }
        // A file of an image field that the engine cannot read as a picture.
        if (!images.empty() && (message.find("image") != std::string::npos ||
                                message.find("SVG") != std::string::npos)) {
            if (images.size() > 1)
                return "One of the files in the image fields is no image that can be printed "
                       "(PNG, JPEG, GIF or SVG)";
            return fmt::format(
                "The file in the field \u201c{}\u201d is no image that can be printed "
                "(PNG, JPEG, GIF or SVG)",
                images.front());
        }
        if (message == "date is invalid" && !invoice.date.empty()) {
            const auto* date = term_by_id(terms, "BT-2");
            return fmt::format("{} {} is not a calendar date",
                               date ? named(*date) : std::string("BT-2"), invoice.date);
        }
    }
    if (messages.empty()) return "The layout could not set the invoice";
    return fmt::format("The layout could not set the invoice ({})", fmt::join(messages, "; "));
}

}  // namespace morvelpdf_pdf::failure
