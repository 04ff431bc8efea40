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
