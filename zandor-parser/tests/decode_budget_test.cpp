// The document's budget of decoded bytes against streams built to inflate far.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <zandor_parser/document.hpp>

#include "test_util.hpp"

using namespace zandor_parser;
using namespace zandor_parser::document;

TEST(DecodeBudget, StreamsInflatingToTheLimitUseTheDocumentBudgetUp) {
    // 32 streams, each Flate-compressed twice: a few kilobytes that inflate to
    // 300 MB of zeros, past the limit of one stream.
    constexpr int STREAMS = 32;
    const std::string pdf = zandor_parser::testing::inflating_streams(STREAMS);
    ASSERT_LT(pdf.size(), 150'000u);
    auto doc = PdfDocument::from_bytes(zandor_parser::testing::bytes(pdf));
    ASSERT_TRUE(doc) << doc.error().message();

    const std::string stream_limit = fmt::format(
        "Filter-Fehler: dekodierte Daten größer als {} Bytes", filters::MAX_DECODED_STREAM);
    const std::string budget = fmt::format(
        "Filter-Fehler: dekodierte Daten des Dokuments größer als {} Bytes", MAX_DECODED_DOCUMENT);
    std::vector<std::string> messages;
    for (std::uint32_t num = 3; num < 3 + STREAMS; ++num) {
        auto obj = doc->get_object(num, 0);
        ASSERT_TRUE(obj && obj->value.as_stream());
        auto decoded = doc->decode_stream(*obj->value.as_stream());
        ASSERT_FALSE(decoded);
        messages.push_back(decoded.error().message());
    }
    // Each refused stream costs its limit: four streams spend the budget, the
    // last of them is cut at what was left, the rest are refused at once.
    std::vector<std::string> want(STREAMS, budget);
    want[0] = want[1] = want[2] = stream_limit;
    EXPECT_EQ(messages, want);
}
