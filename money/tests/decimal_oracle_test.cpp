// Checks the arithmetic against a table worked out by Python's decimal module
// at precision 28 (tests/data/gen_decimal_table.py writes it). Results are
// compared as text, so the scale and the sign of a zero must match too.

#include <gtest/gtest.h>

#include <fstream>
#include <money/decimal.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

using money::decimal::Decimal;
using money::decimal::Rounding;

std::string show(const std::optional<Decimal>& v) { return v ? v->to_string() : "none"; }

TEST(DecimalOracle, AgreesWithPythonDecimal) {
    std::ifstream in(std::string(TOVIK_TEST_DATA_DIR) + "/decimal_table.txt");
    ASSERT_TRUE(in) << "missing tests/data/decimal_table.txt";
    std::string line;
    int checked = 0;
    int line_no = 0;
    while (std::getline(in, line)) {
        ++line_no;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        ASSERT_GE(f.size(), 4u) << "line " << line_no;
        auto a = Decimal::parse(f[1]);
        ASSERT_TRUE(a.has_value()) << "line " << line_no << ": " << f[1];
        ASSERT_EQ(a->to_string(), f[1]) << "line " << line_no;
        const std::string& op = f[0];
        if (op == "add" || op == "sub" || op == "mul") {
            auto b = Decimal::parse(f[2]);
            ASSERT_TRUE(b.has_value()) << "line " << line_no;
            auto r = op == "add" ? a->checked_add(*b)
                                 : (op == "sub" ? a->checked_sub(*b) : a->checked_mul(*b));
            EXPECT_EQ(show(r), f[3]) << "line " << line_no << ": " << line;
        } else if (op == "round") {
            ASSERT_EQ(f.size(), 6u) << "line " << line_no;
            auto mode = money::decimal::rounding_from_number(std::stoul(f[3]));
            ASSERT_TRUE(mode.has_value()) << "line " << line_no;
            auto [r, d] = a->round(static_cast<std::uint32_t>(std::stoul(f[2])), *mode);
            EXPECT_EQ(r.to_string() + " " + d.to_string(), f[4] + " " + f[5])
                << "line " << line_no << ": " << line;
        } else if (op == "div") {
            ASSERT_EQ(f.size(), 6u) << "line " << line_no;
            auto r = a->div_int(static_cast<std::uint32_t>(std::stoul(f[2])),
                                static_cast<std::uint32_t>(std::stoul(f[3])));
            EXPECT_EQ(r ? r->first.to_string() + " " + r->second.to_string() : "none",
                      f[4] + " " + f[5])
                << "line " << line_no << ": " << line;
        } else {
            ADD_FAILURE() << "line " << line_no << ": unknown operation " << op;
        }
        ++checked;
    }
    std::printf("decimal oracle: %d cases checked\n", checked);
    EXPECT_GT(checked, 1500);
}

}  // namespace
