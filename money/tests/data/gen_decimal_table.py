#!/usr/bin/env python3
"""Writes decimal_table.txt: sums, differences, products, roundings and
divisions by whole numbers, worked out by Python's decimal module at
precision 28. Run by hand when the table is to change; the tests only read the
table.

Only cases whose exact result Python gives without rounding (and that fit 96
bits at a scale of 0 to 28) are kept, so both sides compute exact values; a
result whose whole part needs more than 96 bits is written as "none".

Line forms (numbers in plain notation):
  add|sub|mul A B RESULT
  round A PLACES MODE ROUNDED DIFFERENCE      (MODE 0..5)
  div A DIVISOR PLACES QUOTIENT REST
"""
import random
from decimal import (Context, Decimal, Inexact, InvalidOperation, Rounded, ROUND_CEILING,
                     ROUND_DOWN, ROUND_FLOOR, ROUND_HALF_EVEN, ROUND_HALF_UP, ROUND_UP)
from pathlib import Path

MODES = [ROUND_HALF_EVEN, ROUND_HALF_UP, ROUND_DOWN, ROUND_UP, ROUND_FLOOR, ROUND_CEILING]
LIMIT = 2**96
EXACT = Context(prec=200)


def text(x):
    return format(x, "f")


def fits(x):
    t = x.as_tuple()
    return int("".join(map(str, t.digits)) or "0") < LIMIT and -28 <= t.exponent <= 0


def too_large(x):
    return abs(int(x)) >= LIMIT


def run(ctx, fn):
    ctx.clear_flags()
    r = fn()
    return r, not (ctx.flags[Inexact] or ctx.flags[Rounded])


def value(rng):
    kind = rng.random()
    if kind < 0.1:
        digits = rng.randint(27, 29)
    elif kind < 0.3:
        digits = rng.randint(10, 20)
    else:
        digits = rng.randint(1, 9)
    mantissa = rng.randrange(10 ** (digits - 1), 10**digits) % LIMIT
    if rng.random() < 0.05:
        mantissa = 0
    scale = rng.randint(0, min(28, digits + 3))
    sign = "-" if rng.random() < 0.4 else ""
    s = str(mantissa).rjust(scale + 1, "0")
    return Decimal(sign + (s[: len(s) - scale] + ("." + s[len(s) - scale :] if scale else "")))


EDGES = [Decimal(x) for x in [
    "0", "-0", "0.00", "-0.00", "1", "-1", "0.1", "0.2", "2.5", "-2.5", "0.125", "2.345",
    "-2.345", "1.10", "2.205", "19.99", "100", "0.0000000000000000000000000001",
    "79228162514264337593543950335", "-79228162514264337593543950335",
    "7922816251426433759354395033.5", "9999999999999999999999999999", "0.5", "-0.005",
]]


def main():
    rng = random.Random(20261216)
    ctx = Context(prec=28, rounding=ROUND_HALF_EVEN)
    lines = []
    counts = {}

    def emit(kind, line):
        counts[kind] = counts.get(kind, 0) + 1
        lines.append(line)

    pairs = [(a, b) for a in EDGES for b in EDGES[:12]] + [(value(rng), value(rng)) for _ in range(1500)]
    for a, b in pairs:
        for name, op in (("add", ctx.add), ("sub", ctx.subtract), ("mul", ctx.multiply)):
            if counts.get(name, 0) >= 150 and (a not in EDGES):
                continue
            exact = {"add": EXACT.add, "sub": EXACT.subtract, "mul": EXACT.multiply}[name](a, b)
            r, ok = run(ctx, lambda: op(a, b))
            if ok and fits(r):
                emit(name, f"{name} {text(a)} {text(b)} {text(r)}")
            elif too_large(exact):
                emit(name, f"{name} {text(a)} {text(b)} none")

    round_cases = [(a, (0, 2)) for a in EDGES] + [
        (value(rng), (rng.choice((0, 1, 2, 3, 6)),)) for _ in range(40)]
    for a, place_list in round_cases:
        for places in place_list:
            for mode_number, mode in enumerate(MODES):
                if -a.as_tuple().exponent <= places:
                    r = a
                else:
                    r = a.quantize(Decimal(1).scaleb(-places), rounding=mode, context=ctx)
                d, ok = run(ctx, lambda: ctx.subtract(a, r))
                if not ok or not fits(r) or not fits(d):
                    continue
                emit("round", f"round {text(a)} {places} {mode_number} {text(r)} {text(d)}")

    down = Context(prec=28, rounding=ROUND_DOWN)
    divisors = [1, 2, 3, 7, 8, 100, 4294967295]
    for a in EDGES + [value(rng) for _ in range(40)]:
        for divisor in rng.sample(divisors, 4) + [rng.randint(1, 2**32 - 1)]:
            for places in (rng.choice((0, 2, 6)),):
                d = Decimal(divisor)
                try:
                    qq, exact_q = run(down, lambda: down.divide(a, d))
                    if not exact_q and -qq.as_tuple().exponent < places:
                        continue  # cut by the precision, not by the places
                    q = qq if -qq.as_tuple().exponent <= places else qq.quantize(
                        Decimal(1).scaleb(-places), rounding=ROUND_DOWN, context=down)
                except InvalidOperation:
                    continue
                back = EXACT.multiply(q, d)
                if not fits(q) or not fits(back):
                    continue
                rest, ok = run(ctx, lambda: ctx.subtract(a, back))
                if not ok or not fits(rest):
                    continue
                emit("div", f"div {text(a)} {divisor} {places} {text(q)} {text(rest)}")

    out = Path(__file__).with_name("decimal_table.txt")
    header = ["# Generated by gen_decimal_table.py (Python decimal, precision 28). Do not edit."]
    out.write_text("\n".join(header + lines) + "\n")
    print(counts)


if __name__ == "__main__":
    main()
