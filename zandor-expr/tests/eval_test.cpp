#include <gtest/gtest.h>

#include "eval_util.hpp"

namespace {

using zandor_expr::Value;
using zandor_expr::testing::MapScope;
using zandor_expr::testing::run;

struct Case {
    std::string_view text;
    std::string_view expected;
};

void check(std::span<const Case> cases, const zandor_expr::Scope& scope) {
    for (const Case& c : cases) EXPECT_EQ(run(c.text, scope), c.expected) << c.text;
}

TEST(Eval, Operators) {
    const Case cases[] = {
        {"0 || 'x'", "Str(\"x\")"},
        {"'' && f", "Str(\"\")"},
        {"null || null", "Null"},
        {"1 && f", "ERR: unbekannter Bezeichner 'f'"},
        {"1 + 2", "Int(3)"},
        {"9223372036854775807 + 1", "Real(9.223372036854776e18)"},
        {"-9223372036854775807 - 2", "Real(-9.223372036854776e18)"},
        {"4611686018427387904 * 2", "Real(9.223372036854776e18)"},
        {"3 * -4", "Int(-12)"},
        {"7 / 2", "Real(3.5)"},
        {"6 / 3", "Real(2.0)"},
        {"1 / 0", "Real(inf)"},
        {"0 / 0", "Real(NaN)"},
        {"7 % -2", "Int(1)"},
        {"-7 % 2", "Int(-1)"},
        {"5 % 0", "Real(NaN)"},
        {"5.5 % 2", "Real(1.5)"},
        {"(-9223372036854775807 - 1) % -1", "Int(0)"},
        {"1 + '1'", "Str(\"11\")"},
        {"null + 'x'", "Str(\"nullx\")"},
        {"'3' * '4'", "Real(12.0)"},
        {"true + 1", "Real(2.0)"},
        {"'a'.split(',') + 1", "Real(NaN)"},
        {"'1'.split(',') + 1", "Real(2.0)"},
        {"5 & 3", "Int(1)"},
        {"-1 | 0", "Int(-1)"},
        {"4294967296 | 0", "Int(0)"},
        {"1.9 | 0", "Int(1)"},
        {"2147483648 | 0", "Int(-2147483648)"},
        {"(0 / 0) | 5", "Int(5)"},
        {"6 ^ 3", "Int(5)"},
        {"'b' > 'a'", "Bool(true)"},
        {"'B' < 'a'", "Bool(true)"},
        {"'10' < '9'", "Bool(true)"},
        {"'10' < 9", "Bool(false)"},
        {"null < 1", "Bool(true)"},
        {"0 / 0 < 1", "Bool(false)"},
        {"0 / 0 >= 1", "Bool(false)"},
        {"2 <= 2", "Bool(true)"},
        {"'\uFFFF' < '\U0001F600'", "Bool(true)"},
        {"1 == 1.0", "Bool(true)"},
        {"1 === 1.0", "Bool(true)"},
        {"'1' !== 1", "Bool(true)"},
        {"null == 0", "Bool(false)"},
        {"!0", "Bool(true)"},
        {"!'0'", "Bool(false)"},
        {"-null", "Real(-0.0)"},
        {"-'5'", "Real(-5.0)"},
        {"-(-9223372036854775807 - 1)", "Real(9.223372036854776e18)"},
        {"-5", "Int(-5)"},
        {"1 ? 'a' : f", "Str(\"a\")"},
        {"0 ? f : 'b'", "Str(\"b\")"},
        {"f + g", "ERR: unbekannter Bezeichner 'f'"},
        {"undefined", "ERR: unbekannter Bezeichner 'undefined'"},
    };
    check(cases, zandor_expr::eval::EmptyScope());
}

TEST(Eval, MembersIndexingAndCalls) {
    const Case cases[] = {
        {"'abc'.length", "Int(3)"},
        {"'\U0001F600'.length", "Int(2)"},
        {"'abc'[1]", "Str(\"b\")"},
        {"'abc'[5]", "Null"},
        {"'abc'[-1]", "Null"},
        {"'abc'[0.5]", "Null"},
        {"'abc'['1']", "Str(\"b\")"},
        {"'\U0001F600'[0]", "Str(\"\xEF\xBF\xBD\")"},
        {"null[0]", "ERR: Indexzugriff auf Null nicht unterstützt"},
        {"5[0]", "ERR: Indexzugriff auf Int(5) nicht unterstützt"},
        {"'a,b'.split(',')[1]", "Str(\"b\")"},
        {"'a,b'.split(',')[2]", "Null"},
        {"'a,b'.split(',').length", "Int(2)"},
        {"(5).toString()", "Str(\"5\")"},
        {"(2.5).toString()", "Str(\"2.5\")"},
        {"true.toString()", "Str(\"true\")"},
        {"(5).foo()", "ERR: Methode 'foo' auf Int(5) nicht unterstützt"},
        {"null.length", "ERR: Property 'length' auf null"},
        {"null.foo()", "ERR: Methode 'foo' auf null"},
        {"'abc'.size", "ERR: unbekannte Property 'size' auf Str(\"abc\")"},
        {"(1).length", "ERR: unbekannte Property 'length' auf Int(1)"},
        {"Math.max(1, 2)", "Real(2.0)"},
        {"Math.PI", "ERR: unbekannter Bezeichner 'Math'"},
        {"Math.max(1, f)", "ERR: unbekannter Bezeichner 'f'"},
        {"x => 1",
         "ERR: Arrow-Funktion ist nur als Methodenargument (filter, findIndex, …) erlaubt"},
        {"/(/", "ERR: ungültiges Regex /(/: missing closing parenthesis (Position 1)"},
    };
    check(cases, zandor_expr::eval::EmptyScope());
}

TEST(Eval, ScopeNamesAndMathOverride) {
    MapScope scope;
    scope.names.emplace("x", Value::integer(4));
    scope.names.emplace("s", Value::string("a b"));
    const Case plain[] = {
        {"x * 2", "Int(8)"},
        {"s.split(' ').map(x => x + x)", "Array([Str(\"aa\"), Str(\"bb\")])"},
        {"s.split(' ').map(y => x)", "Array([Int(4), Int(4)])"},
        {"'1,2'.split(',').map(a => '3,4'.split(',').map(b => a + b))",
         "Array([Array([Str(\"13\"), Str(\"14\")]), Array([Str(\"23\"), Str(\"24\")])])"},
    };
    check(plain, scope);
    scope.names.emplace("Math", Value::string("m"));
    EXPECT_EQ(run("Math.max(1, 2)", scope), "ERR: String-Methode 'max' nicht unterstützt");
}

TEST(Methods, Text) {
    const Case cases[] = {
        {"'a,b,,c'.split(',')", "Array([Str(\"a\"), Str(\"b\"), Str(\"\"), Str(\"c\")])"},
        {"',a'.split(',')", "Array([Str(\"\"), Str(\"a\")])"},
        {"'a,'.split(',')", "Array([Str(\"a\"), Str(\"\")])"},
        {"'abc'.split('')", "Array([Str(\"a\"), Str(\"b\"), Str(\"c\")])"},
        {"'a\U0001F600'.split('')", "Array([Str(\"a\"), Str(\"\U0001F600\")])"},
        {"'abc'.split()", "Array([Str(\"abc\")])"},
        {"'abc'.split(null)", "Array([Str(\"abc\")])"},
        {"'a/b/c'.split(/b/)", "Array([Str(\"a\"), Str(\"c\")])"},
        {"'a1b'.split(1)", "Array([Str(\"a\"), Str(\"b\")])"},
        {"''.split('')", "Array([])"},
        {"'Hello'.slice(-3)", "Str(\"llo\")"},
        {"'Hello'.slice(3, 1)", "Str(\"\")"},
        {"'Hello'.slice(1.7)", "Str(\"ello\")"},
        {"'Hello'.slice(-100, 2)", "Str(\"He\")"},
        {"'Hello'.slice()", "Str(\"Hello\")"},
        {"'Hello'.substring(3, 1)", "Str(\"el\")"},
        {"'Hello'.substring(-2, 2)", "Str(\"He\")"},
        {"'Hello'.substring(2)", "Str(\"llo\")"},
        {"'\U0001F600x'.slice(1)", "Str(\"\xEF\xBF\xBDx\")"},
        {"'abc'.charAt(1)", "Str(\"b\")"},
        {"'abc'.charAt(1.5)", "Str(\"\")"},
        {"'abc'.charAt(9)", "Str(\"\")"},
        {"'abc'.charAt()", "Str(\"a\")"},
        {"'abc'.indexOf('')", "Int(0)"},
        {"'abc'.indexOf('d')", "Int(-1)"},
        {"'\U0001F600abc'.indexOf('b')", "Int(3)"},
        {"'abc'.includes()", "Bool(false)"},
        {"'a null'.includes()", "Bool(true)"},
        {"'abc'.contains('')", "Bool(true)"},
        {"'abc'.startsWith('ab')", "Bool(true)"},
        {"'abc'.endsWith('bc')", "Bool(true)"},
        {"'abc'.endsWith('ab')", "Bool(false)"},
        {"'x1y'.search(/\\d/)", "Int(1)"},
        {"'\U0001F600y1'.search(/\\d/)", "Int(3)"},
        {"'xy'.search(/\\d/)", "Int(-1)"},
        {"'x'.search('x')", "ERR: search() erwartet Regex, bekam Str(\"x\")"},
        {"'x'.search()", "ERR: search() erwartet Regex, bekam Null"},
        {"'  a b \u3000'.trim()", "Str(\"a b\")"},
        {"'straße'.toUpperCase()", "Str(\"STRASSE\")"},
        {"'ÄÖÜ'.toLowerCase()", "Str(\"äöü\")"},
        {"'abc'.toString()", "Str(\"abc\")"},
        {"'abc'.length()", "Int(3)"},
        {"'abc'.foo()", "ERR: String-Methode 'foo' nicht unterstützt"},
        {"'abc'.indexOf(f)", "ERR: unbekannter Bezeichner 'f'"},
        {"'abc'.trim(f)", "Str(\"abc\")"},
    };
    check(cases, zandor_expr::eval::EmptyScope());
}

TEST(Methods, ArraysRegexAndMath) {
    const Case cases[] = {
        {"'1,2'.split(',').indexOf('2')", "Int(1)"},
        {"'1,2'.split(',').indexOf(2)", "Int(-1)"},
        {"'a,b,c'.split(',').slice(-2)", "Array([Str(\"b\"), Str(\"c\")])"},
        {"'a,b,c'.split(',').slice()", "Array([Str(\"a\"), Str(\"b\"), Str(\"c\")])"},
        {"''.split('').map(5)", "Array([])"},
        {"'a'.split('').map(5)", "ERR: Funktionsargument erwartet (Arrow-Funktion)"},
        {"'a'.split('').includes()", "ERR: contains() ohne Argument"},
        {"'a'.split('').contains('a')", "Bool(true)"},
        {"'a'.split('').indexOf()", "ERR: indexOf() ohne Argument"},
        {"'a'.split('').map()", "ERR: map() ohne Argument"},
        {"'a'.split('').filter()", "ERR: filter() ohne Argument"},
        {"'a'.split('').some()", "ERR: some() ohne Argument"},
        {"'a'.split('').every()", "ERR: every() ohne Argument"},
        {"'a'.split('').findIndex()", "ERR: findIndex() ohne Argument"},
        {"'1,2,3'.split(',').filter(x => x > 1).length", "Int(2)"},
        {"'0,2'.split(',').findIndex(x => x)", "Int(0)"},
        {"'a,b'.split(',').findIndex(x => x == 'z')", "Int(-1)"},
        {"''.split('').every(x => false)", "Bool(true)"},
        {"''.split('').some(x => true)", "Bool(false)"},
        {"'a'.split('').some(x => x == 'a')", "Bool(true)"},
        {"'a,b'.split(',').some(x => x == 'a' || f)", "Bool(true)"},
        {"'a,b'.split(',').every(x => x == 'b' && f)", "Bool(false)"},
        {"'a,b'.split(',').map(x => f)", "ERR: unbekannter Bezeichner 'f'"},
        {"'a,b'.split(',').toString()", "Str(\"a,b\")"},
        {"'a,b'.split(',').length()", "Int(2)"},
        {"'a'.split('').sort()", "ERR: Array-Methode 'sort' nicht unterstützt"},
        {"/ab/i.test('xAB')", "Bool(true)"},
        {"/^ab$/.test('ab\\n')", "Bool(false)"},
        {"/^b/m.test('a\\nb')", "Bool(true)"},
        {"/a.b/s.test('a\\nb')", "Bool(true)"},
        {"/\\d/.test('\u0663')", "Bool(false)"},
        {"/(a)|\\1b/.test('b')", "Bool(true)"},
        {"/\\u0041/.test('A')", "Bool(true)"},
        {"/\\u{1F600}/u.test('\U0001F600')", "Bool(true)"},
        {"/ä/i.test('Ä')", "Bool(true)"},
        {"/a/.test()", "ERR: test() ohne Argument"},
        {"/a/.test(1 + 'a')", "Bool(true)"},
        {"/a/.exec('a')", "ERR: Regex-Methode 'exec' nicht unterstützt"},
        {"/(a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab')",
         "ERR: Regex /(a+)+$/: Suchgrenze erreicht"},
        {"Math.max()", "Real(-inf)"},
        {"Math.min()", "Real(inf)"},
        {"Math.min(3, 0 / 0)", "Real(3.0)"},
        {"Math.round(-2.5)", "Real(-2.0)"},
        {"Math.round(2.5)", "Real(3.0)"},
        {"Math.pow(2)", "Real(NaN)"},
        {"Math.pow(1, 0 / 0)", "Real(1.0)"},
        {"Math.pow(2, 10)", "Real(1024.0)"},
        {"Math.abs('-3')", "Real(3.0)"},
        {"Math.floor(-1.5)", "Real(-2.0)"},
        {"Math.ceil(1.2)", "Real(2.0)"},
        {"Math.trunc(-1.7)", "Real(-1.0)"},
        {"Math.sqrt(-1)", "Real(NaN)"},
        {"Math.foo(1)", "ERR: Math.foo nicht unterstützt"},
    };
    check(cases, zandor_expr::eval::EmptyScope());
}

}  // namespace
