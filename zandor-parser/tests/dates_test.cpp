#include <gtest/gtest.h>

#include <zandor_parser/dates.hpp>

using zandor_parser::dates::parse_pdf_date;

namespace {
constexpr std::int64_t DAY = 86'400'000;
constexpr std::int64_t HOUR = 3'600'000;
// 2023-05-17 00:00:00 UTC.
constexpr std::int64_t MAY17 = 19494 * DAY;
}  // namespace

TEST(PdfDate, Accepted) {
    struct Case {
        const char* text;
        std::int64_t instant;
    } cases[] = {
        {"D:2023", 19358 * DAY},
        {"D:202305", 19478 * DAY},
        {"D:20230517", MAY17},
        {"D:20230517103000Z", MAY17 + 10 * HOUR + 30 * 60'000},
        {"D:20230517103000Z00'00'", MAY17 + 10 * HOUR + 30 * 60'000},
        {"D:20230517103000-05'30'", MAY17 + 16 * HOUR},
        {"D:20230517103000+02", MAY17 + 8 * HOUR + 30 * 60'000},
        {"D:20230517103000+02'00'", MAY17 + 8 * HOUR + 30 * 60'000},
        {"D:20230517103000+02'00", MAY17 + 8 * HOUR + 30 * 60'000},
        {"D:20230517103000+", MAY17 + 10 * HOUR + 30 * 60'000},
        {"D:20231301", 19723 * DAY},
        {"D:20230132", 19389 * DAY},
        {"D:20230100", 19357 * DAY},
        {"D:19691231235959Z", -1000},
    };
    for (const auto& c : cases) {
        auto got = parse_pdf_date(c.text);
        ASSERT_TRUE(got.has_value()) << c.text;
        EXPECT_EQ(*got, c.instant) << c.text;
    }
}

TEST(PdfDate, Refused) {
    for (const char* text :
         {"D:2023051", "D:20230517103", "D:2023051710300x", "D:202305171030001", "20230517",
          "D:20230517103000+02'00''", "D:20230517103000+02'00'00", "D:20230517103000Z01'00'",
          "D:", "D:20", "D:20230517103000+0", "D:20230517103000+02x00"})
        EXPECT_FALSE(parse_pdf_date(text).has_value()) << text;
}
