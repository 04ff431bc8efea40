#include <gtest/gtest.h>

#include <cmath>

#include <zandor_expr/value.hpp>

#include "eval_util.hpp"

namespace {

using zandor_expr::Value;
using zandor_expr::value::number_debug;
using zandor_expr::value::number_to_js_string;

Value arr(std::vector<Value> v) { return Value::array(std::move(v)); }
Value str(std::string s) { return Value::string(std::move(s)); }

TEST(Value, ToNumber) {
    const std::pair<Value, double> cases[] = {
        {str("  12  "), 12},
        {str(""), 0},
        {str("   "), 0},
        {str("1e3"), 1000},
        {str("-.5"), -0.5},
        {str("Infinity"), INFINITY},
        {str("inf"), INFINITY},
        {str("-INF"), -INFINITY},
        {str("-1e400"), -INFINITY},
        {str("1e-400"), 0},
        {str("5."), 5},
        {str("\u00A012\u3000"), 12},
        {arr({Value::integer(5)}), 5},
        {arr({}), 0},
        {arr({Value::boolean(true)}), 1},
        {arr({arr({str(" 7 ")})}), 7},
        {Value(), 0},
        {Value::boolean(true), 1},
        {Value::integer(-3), -3},
    };
    for (const auto& [v, expected] : cases) EXPECT_EQ(v.to_number(), expected) << v.debug();
    for (const Value& v : {str("0x10"), str("1_000"), str("12px"), str("."), str("e5"), str("nan"),
                           str("1e"), arr({Value::integer(1), Value::integer(2)})})
        EXPECT_TRUE(std::isnan(v.to_number())) << v.debug();
}

TEST(Value, ToJsStringAndNumberForms) {
    const std::pair<double, std::string_view> reals[] = {
        {2.0, "2"},
        {-0.0, "0"},
        {1e20, "100000000000000000000"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.5e-7, "0.00000015"},
        {1e21, "1000000000000000000000"},
        {-2.5, "-2.5"},
        {NAN, "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
        {123456.789, "123456.789"},
        {1.7976931348623157e308, ""},
    };
    for (const auto& [d, expected] : reals) {
        if (expected.empty()) continue;
        EXPECT_EQ(number_to_js_string(d), expected) << d;
    }
    EXPECT_EQ(number_to_js_string(1.7976931348623157e308).size(), 309u);
    const std::pair<double, std::string_view> debug[] = {
        {2.0, "2.0"},
        {0.5, "0.5"},
        {1e16, "1e16"},
        {1e-5, "1e-5"},
        {1.5e-7, "1.5e-7"},
        {1e15, "1000000000000000.0"},
        {0.0001, "0.0001"},
        {-0.0, "-0.0"},
        {NAN, "NaN"},
        {INFINITY, "inf"},
        {-1.25e300, "-1.25e300"},
    };
    for (const auto& [d, expected] : debug) EXPECT_EQ(number_debug(d), expected) << d;

    EXPECT_EQ(Value::integer(-7).to_js_string(), "-7");
    EXPECT_EQ(Value::integer(INT64_MIN).to_js_string(), "-9223372036854775808");
    EXPECT_EQ(arr({Value(), Value::integer(1), arr({Value::integer(2), Value::integer(3)})})
                  .to_js_string(),
              ",1,2,3");
    EXPECT_EQ(zandor_expr::testing::run("'' + /a+/g"), "Str(\"/a+/\")");
    EXPECT_EQ(zandor_expr::testing::run("/a/.toString()"),
              "ERR: Regex-Methode 'toString' nicht unterstützt");
    EXPECT_EQ(Value().to_js_string(), "null");
    EXPECT_EQ(Value::boolean(false).to_js_string(), "false");
}

TEST(Value, TruthinessAndSharing) {
    EXPECT_TRUE(str("0").truthy());
    EXPECT_FALSE(str("").truthy());
    EXPECT_FALSE(Value::real(0.0).truthy());
    EXPECT_FALSE(Value::real(-0.0).truthy());
    EXPECT_FALSE(Value::real(NAN).truthy());
    EXPECT_TRUE(arr({}).truthy());
    EXPECT_FALSE(Value().truthy());
    EXPECT_FALSE(Value::integer(0).truthy());

    const Value a = arr({Value::integer(1)});
    const Value copy = a;
    EXPECT_TRUE(a.same_payload(copy));
    EXPECT_EQ(copy.as_array().data(), a.as_array().data());
}

TEST(Value, Equality) {
    const Value a = arr({Value::integer(1)});
    const Value b = arr({Value::integer(1)});
    struct Case {
        Value left, right;
        bool loose, strict;
    } cases[] = {
        {Value(), Value(), true, true},
        {Value(), Value::integer(0), false, false},
        {Value::integer(0), Value(), false, false},
        {Value::integer(1), Value::real(1.0), true, true},
        {str("1"), Value::integer(1), true, false},
        {str("1.0"), str("1"), false, false},
        {Value::boolean(true), str("1"), true, false},
        {Value::boolean(true), Value::integer(1), true, false},
        {a, Value::integer(1), true, false},
        {a, a, true, true},
        {a, b, false, false},
        {Value::real(NAN), Value::real(NAN), false, false},
        {Value::integer(9007199254740993), Value::integer(9007199254740992), false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.left.loose_eq(c.right), c.loose) << c.left.debug() << " == " << c.right.debug();
        EXPECT_EQ(c.left.strict_eq(c.right), c.strict)
            << c.left.debug() << " === " << c.right.debug();
    }
}

TEST(Value, DebugForms) {
    EXPECT_EQ(Value().debug(), "Null");
    EXPECT_EQ(Value::integer(42).debug(), "Int(42)");
    EXPECT_EQ(Value::real(0.5).debug(), "Real(0.5)");
    EXPECT_EQ(Value::boolean(true).debug(), "Bool(true)");
    EXPECT_EQ(str("a\"b\\c\n").debug(), "Str(\"a\\\"b\\\\c\\n\")");
    EXPECT_EQ(arr({Value(), str("x"), Value::real(2)}).debug(),
              "Array([Null, Str(\"x\"), Real(2.0)])");
    EXPECT_TRUE(zandor_expr::testing::run("/a/i").starts_with(
        "Regex(CompiledRegex { source: \"a\", regex: "));
}

}  // namespace
