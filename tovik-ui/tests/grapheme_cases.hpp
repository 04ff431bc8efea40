#pragma once

#include <string>
#include <vector>

namespace tovik_ui::test {

// Texts whose caret stops (byte offsets) are known, shared by the fake and the Qt text system.
struct Stops {
    const char* name;
    std::string text;
    std::vector<std::size_t> stops;
};
inline const std::vector<Stops>& grapheme_cases() {
    static const std::vector<Stops> cases = {
        {"ascii", "abc", {0, 1, 2, 3}},
        {"umlauts", "Grüße", {0, 1, 2, 4, 6, 7}},
        {"cjk", "日本語", {0, 3, 6, 9}},
        {"emoji with skin tone", "\U0001F44D\U0001F3FDok", {0, 8, 9, 10}},
        {"combining acute", "e\u0301x", {0, 3, 4}},
        {"zwj family", "\U0001F468\u200D\U0001F469\u200D\U0001F467!", {0, 18, 19}},
        {"flags", "\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", {0, 8, 16}},
        {"heart with variation selector", "\u2764\uFE0Fa", {0, 6, 7}},
        {"crlf", "a\r\nb", {0, 1, 3, 4}},
    };
    return cases;
}

}  // namespace tovik_ui::test
