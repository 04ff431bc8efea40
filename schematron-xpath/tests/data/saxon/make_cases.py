#!/usr/bin/env python3
"""Writes cases.txt: the table of cast, arithmetic, comparison and effective
boolean value cases that the value model is checked on against Saxon-HE.

One case per line, fields separated by tabs:
    kind  op  a_type  a_lex  [b_type  b_lex]
kind is cast (op: target type), arith (op: + - * div idiv mod),
vcomp (eq ne lt le gt ge), gcomp (= != < <= > >=) or ebv (op: -).
Lexical texts hold no tabs, line feeds or quotes."""

import itertools
import sys

CAST_SOURCES = [
    ("string", " 12 "), ("string", "+12"), ("string", "1.0"), ("string", "-0"), ("string", "abc"),
    ("string", "1e3"), ("string", ".5"), ("string", "5."), ("string", "INF"), ("string", "-INF"),
    ("string", "NaN"), ("string", " true "), ("string", "0"), ("string", "2024-05-01"),
    ("string", "2024-05-01T13:45:30.5-05:00"), ("string", "24:00:00"), ("string", "P1Y2M3DT4H5M6.7S"),
    ("string", "-P1D"), ("string", "0A1b"), ("string", "QUJD"), ("string", "a b"), ("string", "a:b"),
    ("string", "en-US"), ("string", "300"), ("string", "--05-31"), ("string", "2024-12-31T24:00:00Z"),
    ("untypedAtomic", " 42 "), ("untypedAtomic", "1"),
    ("boolean", "true"), ("boolean", "false"),
    ("integer", "0"), ("integer", "-7"), ("integer", "300"), ("integer", "123456789012345678"),
    ("decimal", "3.99"), ("decimal", "-2.50"), ("decimal", "0.000001"), ("decimal", "1234567.125"),
    ("double", "2.9"), ("double", "-2.9"), ("double", "1e6"), ("double", "1.5e-7"), ("double", "0.1"),
    ("double", "NaN"), ("double", "-INF"), ("double", "-0"), ("double", "123456789"),
    ("float", "0.1"), ("float", "1e7"), ("float", "-3.5"),
    ("date", "2024-05-01Z"), ("date", "-0044-03-15"), ("date", "2024-02-29+02:00"),
    ("dateTime", "2024-05-01T13:45:30.5-05:00"), ("dateTime", "2024-12-31T23:59:59.999Z"),
    ("time", "13:45:30.25"), ("time", "00:00:00+14:00"),
    ("duration", "P1Y2M3DT4H"), ("duration", "-PT90M"),
    ("yearMonthDuration", "P14M"), ("dayTimeDuration", "P1DT2H0.5S"),
    ("gYear", "2024Z"), ("gYearMonth", "2024-05"), ("gMonth", "--05"), ("gMonthDay", "--02-29"),
    ("gDay", "---31-05:00"),
    ("hexBinary", "0A1B"), ("base64Binary", "QUJD"), ("anyURI", "http://example.com/a%20b"),
    ("QName", "xs:local"),
    ("double", "1e39"), ("float", "3e38"), ("double", "1e30"), ("integer", "79228162514264337593543950336"),
]

CAST_TARGETS = [
    "string", "untypedAtomic", "boolean", "integer", "byte", "short", "nonNegativeInteger",
    "unsignedByte", "decimal", "double", "float", "date", "dateTime", "time", "duration",
    "yearMonthDuration", "dayTimeDuration", "gYear", "gYearMonth", "gMonth", "gMonthDay", "gDay",
    "hexBinary", "base64Binary", "anyURI", "token", "NCName", "Name", "NMTOKEN", "language",
]

# Casts whose outcome only repeats another row (every source fails the same way
# for these target groups) are thinned: binary and Gregorian targets only take a
# few sources.
THIN_TARGETS = {"hexBinary", "base64Binary", "gYear", "gYearMonth", "gMonth", "gMonthDay", "gDay",
                "byte", "short", "nonNegativeInteger", "unsignedByte", "token", "NCName", "Name",
                "NMTOKEN", "language", "anyURI"}
THIN_SOURCE_TYPES = {"string", "untypedAtomic", "date", "dateTime", "hexBinary", "base64Binary",
                     "integer", "gYear", "anyURI"}

NUMBERS = [
    ("integer", "7"), ("integer", "-7"), ("integer", "0"), ("integer", "2"),
    ("decimal", "2.5"), ("decimal", "-0.5"), ("decimal", "0.1"),
    ("double", "1.5e0"), ("double", "NaN"), ("double", "INF"), ("double", "-0"),
    ("float", "0.1"), ("float", "3"),
    ("untypedAtomic", "4"),
]

TEMPORAL_ARITH = [
    ("date", "2024-01-31", "+", "yearMonthDuration", "P1M"),
    ("date", "2023-01-31", "+", "yearMonthDuration", "P1M"),
    ("date", "2024-03-31", "-", "yearMonthDuration", "P1M"),
    ("date", "2024-01-01", "-", "dayTimeDuration", "PT1H"),
    ("date", "2024-01-01", "+", "dayTimeDuration", "PT23H"),
    ("date", "2024-02-29+01:00", "+", "yearMonthDuration", "P1Y"),
    ("yearMonthDuration", "P1Y", "+", "date", "2024-02-29"),
    ("dayTimeDuration", "P10D", "+", "date", "2024-12-25-05:00"),
    ("dateTime", "2024-01-01T23:30:00Z", "+", "dayTimeDuration", "PT1H"),
    ("dateTime", "2024-01-01T00:00:00+05:00", "-", "dayTimeDuration", "PT30M"),
    ("dateTime", "2024-01-31T10:00:00", "+", "yearMonthDuration", "P1M"),
    ("dateTime", "2024-03-10T01:59:59.5", "+", "dayTimeDuration", "PT0.5S"),
    ("dateTime", "2000-02-29T12:00:00", "-", "yearMonthDuration", "P100Y"),
    ("time", "23:30:00", "+", "dayTimeDuration", "PT1H"),
    ("time", "00:15:00", "-", "dayTimeDuration", "PT30M"),
    ("time", "10:00:00", "+", "yearMonthDuration", "P1M"),
    ("time", "10:00:00Z", "+", "dayTimeDuration", "P2DT3H"),
    ("date", "2024-03-01", "-", "date", "2024-02-01"),
    ("date", "2024-01-01", "-", "date", "2024-01-01Z"),
    ("date", "2024-01-01+01:00", "-", "date", "2024-01-01Z"),
    ("date", "2000-01-01", "-", "date", "2024-07-15"),
    ("dateTime", "2024-01-01T00:00:00Z", "-", "dateTime", "2023-12-31T12:00:00-12:00"),
    ("dateTime", "2024-06-01T10:30:15.25", "-", "dateTime", "2024-06-01T08:00:00"),
    ("time", "10:00:00", "-", "time", "12:00:00"),
    ("time", "23:00:00-05:00", "-", "time", "01:00:00Z"),
    ("yearMonthDuration", "P1Y", "+", "yearMonthDuration", "P1M"),
    ("dayTimeDuration", "P1D", "+", "dayTimeDuration", "PT1H"),
    ("yearMonthDuration", "P1Y", "+", "dayTimeDuration", "P1D"),
    ("yearMonthDuration", "P1Y", "-", "yearMonthDuration", "P13M"),
    ("dayTimeDuration", "PT1H", "-", "dayTimeDuration", "P1D"),
    ("yearMonthDuration", "P1M", "*", "decimal", "1.5"),
    ("yearMonthDuration", "P1M", "*", "decimal", "-1.5"),
    ("yearMonthDuration", "P3M", "*", "double", "0.5"),
    ("dayTimeDuration", "PT1S", "*", "decimal", "1.5"),
    ("integer", "2", "*", "dayTimeDuration", "PT1H30M"),
    ("yearMonthDuration", "P1M", "*", "double", "NaN"),
    ("yearMonthDuration", "P1M", "*", "double", "INF"),
    ("yearMonthDuration", "P1Y", "div", "integer", "2"),
    ("yearMonthDuration", "P1Y", "div", "integer", "5"),
    ("dayTimeDuration", "P1D", "div", "integer", "4"),
    ("dayTimeDuration", "P1D", "div", "double", "INF"),
    ("yearMonthDuration", "P1M", "div", "integer", "0"),
    ("yearMonthDuration", "P1Y", "div", "yearMonthDuration", "P1M"),
    ("yearMonthDuration", "P1Y", "div", "yearMonthDuration", "P5M"),
    ("dayTimeDuration", "PT1S", "div", "dayTimeDuration", "PT4S"),
    ("dayTimeDuration", "P1D", "div", "dayTimeDuration", "PT1H"),
    ("dayTimeDuration", "PT1S", "div", "dayTimeDuration", "PT0S"),
    ("date", "2024-01-01", "+", "date", "2024-01-01"),
    ("dayTimeDuration", "P1D", "idiv", "integer", "2"),
    ("integer", "2", "div", "dayTimeDuration", "P1D"),
    ("date", "2024-01-01", "-", "untypedAtomic", "2023-12-31"),
    ("date", "2024-01-01", "+", "time", "10:00:00"),
]

COMPARE = [
    ("double", "NaN", "double", "NaN"), ("double", "NaN", "integer", "1"),
    ("float", "0.1", "decimal", "0.1"), ("float", "0.1", "double", "0.1"),
    ("integer", "3", "decimal", "3.5"), ("decimal", "1.0", "integer", "1"),
    ("integer", "1", "double", "1.0e0"), ("double", "-0", "integer", "0"),
    ("date", "2024-01-01", "date", "2024-01-01Z"), ("date", "2024-01-01+01:00", "date", "2024-01-01Z"),
    ("date", "2024-01-02-12:00", "date", "2024-01-02+12:00"),
    ("time", "23:00:00-05:00", "time", "01:00:00Z"), ("time", "12:00:00", "time", "12:00:00.000"),
    ("dateTime", "2024-01-01T00:00:00Z", "dateTime", "2023-12-31T19:00:00-05:00"),
    ("dateTime", "2024-12-31T24:00:00", "dateTime", "2025-01-01T00:00:00"),
    ("dayTimeDuration", "PT24H", "dayTimeDuration", "P1D"),
    ("duration", "P1M", "duration", "P30D"),
    ("yearMonthDuration", "P1Y", "duration", "P12M"),
    ("yearMonthDuration", "P1Y", "yearMonthDuration", "P13M"),
    ("dayTimeDuration", "PT90M", "dayTimeDuration", "PT1H"),
    ("string", "abc", "string", "abd"), ("string", "ab", "string", "abc"),
    ("string", "B", "string", "a"), ("string", "http://x", "anyURI", "http://x"),
    ("boolean", "false", "boolean", "true"),
    ("gYear", "2024", "gYear", "2024Z"), ("gDay", "---01", "gDay", "---02"),
    ("gMonthDay", "--12-25", "gMonthDay", "--12-25+00:00"),
    ("hexBinary", "0A", "hexBinary", "0a"), ("base64Binary", "QUJD", "base64Binary", "QUJE"),
    ("QName", "a", "QName", "a"),
    ("untypedAtomic", "1.0", "integer", "1"), ("untypedAtomic", "abc", "string", "abc"),
    ("untypedAtomic", "1.0", "string", "1.0"), ("untypedAtomic", "10", "untypedAtomic", "9"),
    ("untypedAtomic", "abc", "integer", "1"), ("untypedAtomic", " 2024-01-01 ", "date", "2024-01-01Z"),
    ("untypedAtomic", "true", "boolean", "true"), ("untypedAtomic", "PT60M", "dayTimeDuration", "PT1H"),
    ("integer", "2", "untypedAtomic", "10"),
    ("boolean", "true", "integer", "1"), ("date", "2024-01-01", "dateTime", "2024-01-01T00:00:00"),
    ("string", "1", "integer", "1"),
]

# Edge cases of numeric arithmetic beyond the product above.
NUMERIC_EDGES = [
    ("integer", "7", "idiv", "integer", "2"), ("integer", "-7", "idiv", "integer", "2"),
    ("integer", "7", "mod", "integer", "-2"), ("integer", "-7", "mod", "integer", "2"),
    ("integer", "7", "idiv", "integer", "0"), ("integer", "7", "mod", "integer", "0"),
    ("integer", "7", "div", "integer", "0"), ("integer", "1", "div", "integer", "3"),
    ("integer", "170141183460469231731687303715884105727", "+", "integer", "1"),
    ("integer", "99999999999999999999", "*", "integer", "99999999999999999999"),
    ("decimal", "0.1", "+", "decimal", "0.2"), ("decimal", "1.5", "idiv", "decimal", "0.5"),
    ("decimal", "5.5", "mod", "integer", "2"), ("decimal", "-5.5", "mod", "integer", "2"),
    ("decimal", "1", "div", "decimal", "0"), ("decimal", "10", "div", "decimal", "4"),
    ("double", "7.5e0", "idiv", "integer", "2"), ("double", "1e300", "idiv", "double", "1e-300"),
    ("double", "NaN", "idiv", "integer", "1"), ("double", "5e0", "idiv", "double", "INF"),
    ("double", "-7.5e0", "mod", "integer", "2"), ("double", "5", "mod", "double", "INF"),
    ("double", "0.1", "+", "double", "0.2"), ("double", "1e308", "*", "integer", "10"),
    ("float", "16777216", "+", "integer", "1"), ("float", "0.1", "*", "decimal", "3"),
    ("integer", "1", "+", "float", "0.5"), ("decimal", "0.5", "-", "float", "0.25"),
]

# Single casts at the edges of the lexical and canonical forms.
EXTRA_CASTS = [
    ("date", "string", "0000-01-01"), ("date", "string", "-0001-12-31"), ("gYear", "string", "-0000"),
    ("dateTime", "string", "2024-01-01T10:00:00.123456789012Z"),
    ("dateTime", "string", "2024-02-29T23:59:59.9999999999"), ("time", "string", "10:00:00.0000000001"),
    ("dayTimeDuration", "string", "PT0.0000000001S"), ("duration", "string", "P0Y0M0DT0H0M0.000S"),
    ("string", "dayTimeDuration", "-PT0.5S"), ("string", "dayTimeDuration", "P400000DT1.5S"),
    ("string", "yearMonthDuration", "-P0Y"), ("string", "duration", "-P0D"),
    ("double", "string", "1.7976931348623157e308"), ("float", "string", "1e-46"),
    ("float", "string", "3.4028235e38"), ("string", "decimal", "-0"), ("string", "double", "-0"),
    ("string", "float", "0.1"), ("date", "string", "2024-02-30"), ("time", "string", "10:00:00+14:30"),
    ("gMonthDay", "string", "--04-31"), ("gYearMonth", "string", "-12345-11Z"),
]

EBV = [
    ("boolean", "false"), ("integer", "0"), ("integer", "-3"), ("decimal", "0.0"), ("double", "NaN"),
    ("float", "-0"), ("double", "1e-300"), ("string", ""), ("string", "false"), ("untypedAtomic", ""),
    ("untypedAtomic", "0"), ("anyURI", "x"), ("date", "2024-01-01"), ("QName", "q"),
    ("dayTimeDuration", "PT0S"),
]


def main():
    out = []
    for (t, lex), target in itertools.product(CAST_SOURCES, CAST_TARGETS):
        if target in THIN_TARGETS and t not in THIN_SOURCE_TYPES:
            continue
        out.append(("cast", target, t, lex))
    for (at, a), (bt, b) in itertools.product(NUMBERS, NUMBERS):
        for op in ("+", "-", "*", "div", "idiv", "mod"):
            # The full product is large; keep every operator for the first
            # operands and a rotating operator for the rest.
            if (at, a) in NUMBERS[:4] or op == ("+", "-", "*", "div", "idiv", "mod")[
                    (NUMBERS.index((at, a)) + NUMBERS.index((bt, b))) % 6]:
                out.append(("arith", op, at, a, bt, b))
    for at, a, op, bt, b in NUMERIC_EDGES + TEMPORAL_ARITH:
        out.append(("arith", op, at, a, bt, b))
    for at, a, bt, b in COMPARE:
        for op in ("eq", "ne", "lt", "ge"):
            out.append(("vcomp", op, at, a, bt, b))
        for op in ("=", "<"):
            out.append(("gcomp", op, at, a, bt, b))
    for target, t, lex in EXTRA_CASTS:
        out.append(("cast", target, t, lex))
    for at, a, op, bt, b in [("decimal", "10", "mod", "decimal", "3.3"),
                             ("decimal", "-10", "idiv", "decimal", "3"),
                             ("integer", "3", "*", "yearMonthDuration", "P1M"),
                             ("dayTimeDuration", "PT10S", "div", "decimal", "3"),
                             ("date", "-0001-01-01", "-", "date", "0001-01-01"),
                             ("date", "-0001-12-31", "+", "dayTimeDuration", "P1D"),
                             ("dateTime", "2024-01-01T00:00:00.1", "+", "dayTimeDuration", "PT0.2S"),
                             ("time", "00:00:00+14:00", "-", "time", "00:00:00-14:00")]:
        out.append(("arith", op, at, a, bt, b))
    for t, lex in EBV:
        out.append(("ebv", "-", t, lex))
    sys.stdout.write("".join("\t".join(row) + "\n" for row in out))


if __name__ == "__main__":
    main()
