#include <tovik_document_view_xml/text.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using tovik_document::Replacement;
using tovik_document_view_xml::text::replaceable;

struct Case {
    const char* name;
    std::vector<Replacement> edits;
    std::string new_text;
    std::size_t old_length;
    // The old starts in the order of application; none when not replaceable.
    std::optional<std::vector<std::size_t>> order;
};

// "a\xC3\xA4b": "ä" takes bytes 1 and 2, so byte 2 is no character boundary.
TEST(Replaceable, Table) {
    const std::vector<Case> cases = {
        {"empty list", {}, "abc", 3, std::nullopt},
        {"one inside", {{1, 2, 1, 3}}, "aXYc", 3, std::vector<std::size_t>{1}},
        {"sorted end to start",
         {{0, 1, 0, 1}, {5, 6, 5, 6}, {2, 3, 2, 3}},
         "abcdef",
         6,
         std::vector<std::size_t>{5, 2, 0}},
        {"touching ranges", {{0, 2, 0, 1}, {2, 4, 1, 2}}, "xy", 4, std::vector<std::size_t>{2, 0}},
        {"overlapping", {{0, 3, 0, 1}, {2, 4, 1, 2}}, "xy", 4, std::nullopt},
        {"old end beyond the old text", {{1, 5, 1, 2}}, "ab", 4, std::nullopt},
        {"old start after old end", {{3, 2, 0, 0}}, "abcd", 4, std::nullopt},
        {"new start after new end", {{0, 1, 2, 1}}, "abcd", 4, std::nullopt},
        {"new range beyond the new text", {{0, 1, 0, 9}}, "ab", 4, std::nullopt},
        {"new end inside a character",
         {{0, 1, 0, 2}},
         "a\xC3\xA4"
         "b",
         4,
         std::nullopt},
        {"new range at the text's end",
         {{3, 3, 4, 4}},
         "a\xC3\xA4"
         "b",
         3,
         std::vector<std::size_t>{3}},
    };
    for (const auto& c : cases) {
        const auto got = replaceable(c.edits, c.new_text, c.old_length);
        ASSERT_EQ(got.has_value(), c.order.has_value()) << c.name;
        if (!got) continue;
        std::vector<std::size_t> starts;
        for (const auto& r : *got) starts.push_back(r.old_start);
        EXPECT_EQ(starts, *c.order) << c.name;
    }
}

}  // namespace

namespace {

using tovik_document_view_xml::text::over_typing;

// Applies replacements sorted end to start to `old`, taking slices of `source`.
std::string apply(std::string old, const std::vector<Replacement>& sorted,
                  const std::string& source) {
    for (const auto& r : sorted)
        old.replace(r.old_start, r.old_end - r.old_start,
                    source.substr(r.new_start, r.new_end - r.new_start));
    return old;
}

// Base "<a>1</a><b>2</b><c>3</c>"; the editor typed "xy" into b's value.
TEST(OverTyping, Table) {
    const std::string base = "<a>1</a><b>2</b><c>3</c>";
    const std::string typed = "<a>1</a><b>2xy</b><c>3</c>";
    struct Case {
        const char* name;
        std::vector<Replacement> edits;
        std::string new_text;
        std::optional<std::string> merged;
    };
    const std::vector<Case> cases = {
        {"before the typing",
         {{3, 4, 3, 6}},
         "<a>111</a><b>2</b><c>3</c>",
         "<a>111</a><b>2xy</b><c>3</c>"},
        {"after the typing",
         {{19, 20, 19, 21}},
         "<a>1</a><b>2</b><c>33</c>",
         "<a>1</a><b>2xy</b><c>33</c>"},
        {"on both sides",
         {{3, 4, 3, 4}, {19, 20, 19, 19}},
         "<a>9</a><b>2</b><c></c>",
         "<a>9</a><b>2xy</b><c></c>"},
        {"over the typing", {{11, 12, 11, 12}}, "<a>1</a><b>7</b><c>3</c>", std::nullopt},
        {"touching the typing", {{12, 13, 12, 13}}, "<a>1</a><b>2<</b><c>3</c>", std::nullopt},
        {"around the typing", {{8, 16, 8, 8}}, "<a>1</a><c>3</c>", std::nullopt},
        {"not fitting", {{30, 31, 0, 0}}, "<a/>", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = over_typing(c.edits, base, typed, c.new_text);
        ASSERT_EQ(got.has_value(), c.merged.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(apply(typed, *got, c.new_text), *c.merged) << c.name;
        }
    }
}

}  // namespace
