#!/usr/bin/env python3
"""Evaluates every case of cases.txt with Saxon-HE in one run and prints one
result line per case:  "<type> <string value>"  or  "ERR <code>".

Usage: run_saxon.py CASES [SAXON_JAR] > expected.txt
The implicit time zone is set to UTC (-Duser.timezone=UTC), which is what the
value model assumes for values without a time zone."""

import os
import subprocess
import sys
import tempfile

ARITH = {"+": "+", "-": "-", "*": "*", "div": "div", "idiv": "idiv", "mod": "mod"}

TYPE_ORDER = ["integer", "decimal", "double", "float", "boolean", "untypedAtomic", "anyURI",
              "string", "dateTime", "date", "time", "yearMonthDuration", "dayTimeDuration",
              "duration", "gYearMonth", "gYear", "gMonthDay", "gMonth", "gDay", "hexBinary",
              "base64Binary", "QName"]


def literal(t, lex):
    # ($v, $k)[1] hides the static type, so that a cast or operation that can
    # never succeed is a dynamic error with its code rather than a static one.
    return '(xs:%s("%s"), $k)[1]' % (t, lex.replace("&", "&amp;").replace('"', '""'))


def expression(fields):
    kind, op, at, a = fields[:4]
    if kind == "cast":
        return "%s cast as xs:%s" % (literal(at, a), op)
    if kind == "ebv":
        return "boolean(%s)" % literal(at, a)
    bt, b = fields[4:6]
    return "%s %s %s" % (literal(at, a), ARITH.get(op, op), literal(bt, b))


def query(cases):
    cases_xq = ",\n".join(
        "try { local:show(%s) } catch * { 'ERR ' || local-name-from-QName($err:code) }" % expression(c)
        for c in cases)
    switch = "\n".join("  case xs:%s return 'xs:%s'" % (t, t) for t in TYPE_ORDER)
    return """declare namespace output = "http://www.w3.org/2010/xslt-xquery-serialization";
declare option output:method "text";
declare variable $k as xs:anyAtomicType external := 0;
declare function local:type($v as xs:anyAtomicType) as xs:string {
  typeswitch ($v)
%s
  default return 'other'
};
declare function local:show($r as xs:anyAtomicType*) as xs:string {
  if (empty($r)) then 'EMPTY' else local:type($r[1]) || ' ' || string($r[1])
};
string-join((
%s
), '&#10;')
""" % (switch, cases_xq)


def main():
    cases_path = sys.argv[1]
    jar = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/java/Saxon-HE.jar"
    with open(cases_path, encoding="utf-8") as f:
        cases = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    with tempfile.NamedTemporaryFile("w", suffix=".xq", delete=False, encoding="utf-8") as q:
        q.write(query(cases))
        qpath = q.name
    try:
        # One short run: the client compiler alone and one collector thread give the
        # same answers for about a third of the processor time of the defaults.
        out = subprocess.run(["java", "-XX:TieredStopAtLevel=1", "-XX:+UseSerialGC",
                              "-Duser.timezone=UTC", "-cp", jar, "net.sf.saxon.Query",
                              "-q:" + qpath], capture_output=True, text=True, check=False)
    finally:
        os.unlink(qpath)
    if out.returncode != 0:
        sys.stderr.write(out.stderr)
        sys.exit(1)
    lines = out.stdout.rstrip("\n").split("\n")
    if len(lines) != len(cases):
        sys.stderr.write("expected %d result lines, got %d\n" % (len(cases), len(lines)))
        sys.exit(1)
    sys.stdout.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
