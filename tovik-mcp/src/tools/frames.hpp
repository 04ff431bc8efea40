#pragma once

// The four empty frames new documents start from: complete invoices that pass
// their ruleset and hold a placeholder in every field the standard demands.
// Conversion recognises a document started from one by comparing its first
// text with these byte for byte, so each text is written in one place only.

#include <optional>
#include <span>
#include <string_view>

namespace tovik_mcp::tools::frames {

struct Frame {
    std::string_view profile;        // "en16931", "xrechnung"
    std::string_view syntax;         // "ubl", "cii"
    std::string_view profile_label;  // "EN 16931", "XRechnung 3.0"
    std::string_view syntax_label;   // "UBL", "CII"
    std::string_view text;
};

std::span<const Frame> all();
const Frame* find(std::string_view profile, std::string_view syntax);
// The frame whose text is exactly this one.
const Frame* of_text(std::string_view text);
// "UBL" or "CII" for "ubl" or "cii".
std::string_view syntax_label(std::string_view syntax);

}  // namespace tovik_mcp::tools::frames
