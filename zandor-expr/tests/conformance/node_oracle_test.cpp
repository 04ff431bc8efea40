// The expression language against JavaScript: every expression of the table is
// evaluated by this engine and by Node, and the two results (JavaScript type and
// String() form) must agree, except for the written departures below, where
// this engine must give its own answer and Node must give a different one.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <zandor_expr/eval.hpp>
#include <zandor_expr/parser.hpp>

namespace {

namespace fs = std::filesystem;
using zandor_expr::Value;

// Where the language departs from JavaScript on purpose; each with the answer
// this engine gives.
struct Departure {
    std::string_view text;
    std::string_view ours;
    std::string_view why;
};

constexpr Departure DEPARTURES[] = {
    {"9007199254740993", "number:9007199254740993", "separate Int: exact integers beyond 2^53"},
    {"9007199254740993 + 2", "number:9007199254740995", "separate Int: exact integers beyond 2^53"},
    {"1e21", "number:1000000000000000000000", "large numbers print positionally"},
    {"1.5e-7", "number:0.00000015", "small numbers print positionally"},
    {"1 / 3e7", "number:0.000000033333333333333334", "small numbers print positionally"},
    {"'inf' * 1", "number:Infinity", "to-number reads inf"},
    {"'-INF' * 1", "number:-Infinity", "to-number reads inf in any case"},
    {"'a null'.includes()", "boolean:true", "includes() without an argument searches \"null\""},
    {"'a/b'.split(/\\//).length", "number:1", "split with a regular expression uses its text"},
    {"'x/a/y'.split(/a/)", "array:x,y", "split with a regular expression uses its text"},
    {"Math.min(1, 0 / 0)", "number:1", "Math.min ignores NaN"},
    {"Math.max(0 / 0, 2)", "number:2", "Math.max ignores NaN"},
    {"Math.pow(1, 0 / 0)", "number:1", "pow(1, NaN) is 1"},
    {"'\xEF\xBF\xBF' < '\xF0\x9F\x98\x80'", "boolean:true", "texts compare by code point"},
    {"'abc'.foo", "error:", "an error where JavaScript gives undefined"},
    {"'abc'[5]", "null:null", "null where JavaScript gives undefined"},
    {"+'3'", "string:3", "a prefix + is ignored"},
    {"--3", "number:3", "-- is a double negation"},
    {"'' + /a+/g", "string:/a+/", "a regular expression's text leaves out its flags"},
    {"(1).x", "error:", "an error where JavaScript gives undefined"},
    {"'abc'.charAt(1.5)", "string:", "charAt of a fractional position is empty"},
    {"'1'.split(',') + 1", "number:2", "an array plus a number adds numbers"},
};

constexpr std::string_view HANDWRITTEN[] = {
    "1 + 2",
    "7 / 2",
    "7 % -2",
    "-7 % 2",
    "5 % 0",
    "5.5 % 2",
    "0.1 + 0.2",
    "1 / 3",
    "2 / 3 * 3",
    "1e2",
    ".5 + 1",
    "007 + 1",
    "1e20",
    "-0",
    "0 * -1",
    "1 / 0",
    "-1 / 0",
    "0 / 0",
    "4294967296 | 0",
    "1.9 | 0",
    "-1.9 | 0",
    "2147483648 | 0",
    "'10' < '9'",
    "'10' < 9",
    "null < 1",
    "null >= 0",
    "'b' > 'a'",
    "'B' < 'a'",
    "'a' < 'aa'",
    "'1' == 1",
    "'1.0' == '1'",
    "true == '1'",
    "null == null",
    "null === null",
    "1 === 1.0",
    "'1' === 1",
    "true === 1",
    "!0",
    "!''",
    "!'0'",
    "!!null",
    "-'5'",
    "-null",
    "- -3",
    "0 || 'x'",
    "'' && 1",
    "null || null",
    "1 && 'y'",
    "1 ? 'a' : 'b'",
    "0 ? 'a' : 1 ? 'b' : 'c'",
    "'abc'.length",
    "'\xF0\x9F\x98\x80'.length",
    "'abc'[1]",
    "'a,b,,c'.split(',')",
    "'a,b,,c'.split(',').length",
    "',a'.split(',')",
    "'abc'.split('')",
    "'abc'.split()",
    "''.split('').length",
    "'Hello'.slice(-3)",
    "'Hello'.slice(3, 1)",
    "'Hello'.slice(1.7)",
    "'Hello'.slice(-100, 2)",
    "'Hello'.substring(3, 1)",
    "'Hello'.substring(-2, 2)",
    "'Hello'.substring(2)",
    "'abc'.charAt(1)",
    "'abc'.charAt(9)",
    "'abc'.indexOf('')",
    "'abc'.indexOf('c')",
    "'abc'.indexOf('d')",
    "'\xC3\xA4"
    "bc'.indexOf('c')",
    "'abc'.includes('bc')",
    "'abc'.startsWith('ab')",
    "'abc'.endsWith('bc')",
    "'abc'.endsWith('ab')",
    "'  a b  '.trim()",
    "'stra\xC3\x9F' + 'e'.toUpperCase()",
    "'stra\xC3\x9F'.toUpperCase()",
    "'\xC3\x84\xC3\x96'.toLowerCase()",
    "'x1y'.search(/\\d/)",
    "'xy'.search(/\\d/)",
    "'abc'.toString()",
    "(5).toString()",
    "(2.5).toString()",
    "true.toString()",
    "'1,2'.split(',').indexOf('2')",
    "'1,2'.split(',').indexOf(2)",
    "'a,b,c'.split(',').slice(-2)",
    "'a,b,c'.split(',').slice(1, 2)",
    "'a,b,c'.split(',').slice()",
    "'1,2,3'.split(',').filter(x => x > 1).length",
    "'1,2,3'.split(',').map(x => x * 2)",
    "'1,2,3'.split(',').map(x => x + 1)",
    "'0,2'.split(',').findIndex(x => x)",
    "'a,b'.split(',').findIndex(x => x == 'z')",
    "''.split('').every(x => false)",
    "''.split('').some(x => true)",
    "'a'.split('').some(x => x == 'a')",
    "'1,2'.split(',').every(x => x > 0)",
    "'a,b'.split(',').includes('b')",
    "'a,b'.split(',').toString()",
    "'a,b'.split(',').map(x => 'c,d'.split(',').map(y => x + y))",
    "/ab/i.test('xAB')",
    "/^ab$/.test('ab')",
    "/^b/m.test('a\\nb')",
    "/a.b/s.test('a\\nb')",
    "/a.b/.test('a\\nb')",
    "/\\d+/.test('abc')",
    "/(a)\\1/.test('aa')",
    "/[^]/.test('x')",
    "/\\u0041/.test('A')",
    "/^[a-z]{2,3}$/.test('abcd')",
    "/colou?r/.test('color')",
    "/\\w+/.test('_')",
    "Math.max()",
    "Math.min()",
    "Math.max(1, 2, 3)",
    "Math.min(3, 1)",
    "Math.round(-2.5)",
    "Math.round(2.5)",
    "Math.round(-0.4)",
    "Math.abs(-3)",
    "Math.abs('-3')",
    "Math.floor(-1.5)",
    "Math.ceil(1.2)",
    "Math.trunc(-1.7)",
    "Math.sqrt(16)",
    "Math.sqrt(-1)",
    "Math.pow(2, 10)",
    "Math.pow(2)",
    "Math.pow(2, 0.5)",
    "Math.floor(7 / 2) * 2 + 7 % 2",
};

constexpr std::string_view OPERANDS[] = {"0",  "1",   "-7",   "2.5",  "'3'",
                                         "''", "'a'", "null", "true", "' 12 '"};
constexpr std::string_view OPERATORS[] = {
    "+", "-", "*", "/", "%", "<", ">=", "==", "===", "!=", "&", "|", "^", "&&", "||"};

std::vector<std::string> oracle_table() {
    std::vector<std::string> out(std::begin(HANDWRITTEN), std::end(HANDWRITTEN));
    std::size_t k = 0;
    for (int round = 0; round < 2; ++round)
        for (std::string_view a : OPERANDS)
            for (std::string_view b : OPERANDS)
                out.push_back(fmt::format("({}) {} ({})", a,
                                          OPERATORS[(k++ * 7 + round) % std::size(OPERATORS)], b));
    return out;
}

// "type:String(value)" as JavaScript would name the type, or "error:".
std::string ours(std::string_view text) {
    auto tree = zandor_expr::parse(text);
    if (!tree) return "error:";
    auto v = zandor_expr::eval::eval(*tree, zandor_expr::eval::EmptyScope());
    if (!v) return "error:";
    switch (v->kind()) {
        case Value::Kind::Null:
            return "null:null";
        case Value::Kind::Bool:
            return "boolean:" + v->to_js_string();
        case Value::Kind::Int:
        case Value::Kind::Real:
            return "number:" + v->to_js_string();
        case Value::Kind::Str:
            return "string:" + v->to_js_string();
        case Value::Kind::Array:
            return "array:" + v->to_js_string();
        case Value::Kind::Regex:
            return "regex:" + v->to_js_string();
    }
    return "error:";
}

std::string to_hex(std::string_view s) {
    std::string out;
    for (unsigned char c : s) out += fmt::format("{:02x}", c);
    return out;
}

std::string from_hex(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(std::string(s.substr(i, 2)), nullptr, 16)));
    return out;
}

constexpr std::string_view NODE_SCRIPT = R"JS(
const fs = require('fs');
const lines = fs.readFileSync(process.argv[2], 'utf8').split('\n').filter(l => l.length > 0);
const out = [];
for (const line of lines) {
  const text = Buffer.from(line, 'hex').toString('utf8');
  let r;
  try {
    const v = (0, eval)('(' + text + ')');
    let type = typeof v;
    if (v === null) type = 'null';
    else if (Array.isArray(v)) type = 'array';
    else if (v instanceof RegExp) type = 'regex';
    if (type === 'undefined') r = 'undefined:';
    else r = type + ':' + (v instanceof RegExp ? '/' + v.source + '/' : String(v));
  } catch (e) { r = 'error:'; }
  out.push(Buffer.from(r, 'utf8').toString('hex'));
}
fs.writeFileSync(process.argv[3], out.join('\n') + '\n');
)JS";

std::string find_node() {
    for (const char* candidate : {"/usr/bin/node", "/usr/bin/nodejs", "/usr/local/bin/node"})
        if (fs::exists(candidate)) return candidate;
    return {};
}

// Node's answers for the texts, in order; empty when Node could not be run.
std::vector<std::string> run_node(const std::string& node, const std::vector<std::string>& texts) {
    const fs::path dir = fs::temp_directory_path() / fmt::format("zandor-oracle-{}", ::getpid());
    fs::create_directories(dir);
    {
        std::ofstream(dir / "oracle.js") << NODE_SCRIPT;
        std::ofstream in(dir / "in.txt");
        for (const std::string& t : texts) in << to_hex(t) << '\n';
    }
    const std::string command =
        fmt::format("'{}' '{}' '{}' '{}'", node, (dir / "oracle.js").string(),
                    (dir / "in.txt").string(), (dir / "out.txt").string());
    std::vector<std::string> answers;
    if (std::system(command.c_str()) == 0) {
        std::ifstream out(dir / "out.txt");
        for (std::string line; std::getline(out, line);) answers.push_back(from_hex(line));
    }
    fs::remove_all(dir);
    return answers;
}

TEST(NodeOracle, ExpressionsAgreeWithJavaScriptExceptTheDepartures) {
    const std::string node = find_node();
    if (node.empty()) GTEST_SKIP() << "node is not installed: the JavaScript oracle is skipped";
    std::vector<std::string> texts = oracle_table();
    const std::size_t common = texts.size();
    for (const Departure& d : DEPARTURES) texts.emplace_back(d.text);
    const std::vector<std::string> answers = run_node(node, texts);
    ASSERT_EQ(answers.size(), texts.size()) << "node gave no answers";

    std::size_t agreed = 0;
    for (std::size_t i = 0; i < common; ++i) {
        const std::string mine = ours(texts[i]);
        EXPECT_EQ(mine, answers[i]) << texts[i];
        if (mine == answers[i]) ++agreed;
    }
    for (std::size_t i = common; i < texts.size(); ++i) {
        const Departure& d = DEPARTURES[i - common];
        EXPECT_EQ(ours(d.text), d.ours) << d.text << " (" << d.why << ")";
        EXPECT_NE(answers[i], d.ours) << d.text << ": Node agrees, so this is no departure";
    }
    std::printf("node oracle: %zu of %zu expressions agree; %zu written departures\n", agreed,
                common, std::size(DEPARTURES));
}

}  // namespace
