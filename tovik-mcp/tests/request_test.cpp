#include "request.hpp"

#include <gtest/gtest.h>

#include <string>

using Json = nlohmann::ordered_json;

TEST(Request, ReadsAsTheGeneralParserDoesKeepingOrderAndTheLastOfARepeatedKey) {
    const std::string texts[] = {
        R"({"z":1,"a":[true,null,-2,18446744073709551615,1.5e3,"s\u00e9"],"m":{"y":{},"x":[]}})",
        R"({"b":1,"a":2,"b":3})",
        R"({"o":{"k":1,"j":2,"k":{"deep":[{"k":4,"k":5}]}}})",
        R"([1,{"a":1,"a":2},[]])",
        R"("text")",
        "  42 ",
    };
    for (const auto& text : texts) {
        auto read = tovik_mcp::request::parse(text);
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(read->dump(), Json::parse(text).dump()) << text;
    }
    EXPECT_EQ(tovik_mcp::request::parse(R"({"b":1,"a":2,"b":3})")->dump(), R"({"b":3,"a":2})");
}

TEST(Request, NoJsonTextIsNothing) {
    const std::string texts[] = {"",      "{",   R"({"a":1,})", R"({"a" 1})", "[1]]",
                                 "{} {}", "nul", R"("\ud800")", "\"\xff\""};
    for (const auto& text : texts) EXPECT_FALSE(tovik_mcp::request::parse(text)) << text;
}

TEST(Request, ManyKeysInOneObjectAreAllKept) {
    std::string text = "{";
    for (int i = 0; i < 50'000; ++i)
        text += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i);
    text += ",\"0\":-1}";
    auto read = tovik_mcp::request::parse(text);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 50'000u);
    EXPECT_EQ(read->begin().key(), "0");
    EXPECT_EQ(read->front(), -1);
    EXPECT_EQ(read->back(), 49'999);
}
