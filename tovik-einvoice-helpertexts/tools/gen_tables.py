"""Compiles the help-text sources (texts/*.txt) and the rule files into the
sorted constant tables of the library.

usage: gen_tables.py RULES_DIR TEXTS_DIR OUT_CPP OUT_MISSING

Text sources are records separated by blank lines; each line is `key value`,
lines starting with `#` are comments. A record starting with `rule` is a rule
text, `field` a field text, `national` marks rules of one country's sellers.
The build fails on any record it cannot place.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rulesets  # noqa: E402

REASONS = [
    "nationale Peppol-Regel, feuert nur fuer Verkaeufer in DK",
    "nationale Peppol-Regel, feuert nur fuer Verkaeufer in GR",
    "nationale Peppol-Regel, feuert nur fuer Verkaeufer in IS",
    "nationale Peppol-Regel, feuert nur fuer Verkaeufer in IT",
    "nationale Peppol-Regel, feuert nur fuer Verkaeufer in NL",
    "nationale Peppol-Regel, feuert nur fuer Verkaeufer in NO",
    "nationale Peppol-Regel, feuert nur fuer Verkaeufer in SE",
    "nur im franzoesischen CTC-Mandat, das wir nicht ausliefern",
]
NO_TEXT = 65535
NO_REASON = 255
RULE_KEYS = {"rule", "sets", "terms", "flag", "status"} | {
    f"{lang}.{k}" for lang in ("de", "en") for k in ("title", "about", "message", "purpose")}
FIELD_KEYS = {"field", "label.de", "label.en", "parent", "type", "codelist", "source-note",
              "flags", "de.note", "en.note"} | {
    f"{lang}.{k}" for lang in ("de", "en") for k in ("what", "why", "example")}
NATIONAL_KEYS = {"national", "reason", "sets"}
REPEATED = {"de.note", "en.note"}


class SourceError(Exception):
    pass


def read_records(path):
    records, current, line_no = [], None, 0
    with open(path, encoding="utf-8") as f:
        for line_no, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip():
                current = None
                continue
            if line.startswith("#"):
                continue
            key, _, value = line.partition(" ")
            if current is None:
                current = {"@where": f"{os.path.basename(path)}:{line_no}"}
                records.append(current)
            if key in REPEATED:
                current.setdefault(key, []).append(value)
            elif key in current:
                raise SourceError(f"{path}:{line_no}: key {key} given twice")
            else:
                current[key] = value
    return records


def cpp(text):
    out = ['"']
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif ch == "\n":
            out.append("\\n")
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def sv(text):
    # With the length spelled out, the compiler need not count the bytes of
    # every literal while it evaluates the constant tables.
    return f"std::string_view{{{cpp(text)}, {len(text.encode('utf-8'))}}}"


def opt(text):
    return "std::nullopt" if text is None else sv(text)


def main(rules_dir, texts_dir, out_cpp, out_missing):
    scanned = rulesets.scan_all(rules_dir)
    set_names = [name for name, _ in rulesets.RULESETS]
    all_ids = sorted({rid for rules in scanned.values() for rid in rules}, key=lambda s: s.encode())
    rule_index = {rid: i for i, rid in enumerate(all_ids)}

    rule_records, field_records, nationals = [], [], []
    for name in sorted(os.listdir(texts_dir)):
        if not name.endswith(".txt"):
            continue
        for rec in read_records(os.path.join(texts_dir, name)):
            first = next(k for k in rec if k != "@where")
            keys = set(rec) - {"@where"}
            allowed = {"rule": RULE_KEYS, "field": FIELD_KEYS, "national": NATIONAL_KEYS}.get(first)
            if allowed is None or not keys <= allowed:
                raise SourceError(f"{rec['@where']}: unknown keys {sorted(keys - (allowed or set()))}")
            {"rule": rule_records, "field": field_records, "national": nationals}[first].append(rec)

    # Fields first: rule records name their terms by field id.
    field_ids = set()
    for rec in field_records:
        for key in ("label.de", "label.en"):
            if key not in rec:
                raise SourceError(f"{rec['@where']}: {key} missing")
        if rec["field"] in field_ids:
            raise SourceError(f"{rec['@where']}: field {rec['field']} given twice")
        field_ids.add(rec["field"])
    for rec in field_records:
        if rec["field"] != "ROOT" and rec.get("parent") not in field_ids:
            raise SourceError(f"{rec['@where']}: unknown parent {rec.get('parent')}")

    # (set, rule id) -> (status, text, reason)
    index = {}
    texts = []
    for rec in rule_records:
        where = rec["@where"]
        ids = rec["rule"].split()
        sets = rec["sets"].split() if "sets" in rec else set_names
        for s in sets:
            if s not in set_names:
                raise SourceError(f"{where}: unknown rule set {s}")
        for lang in ("de", "en"):
            for k in ("title", "about", "message"):
                if not rec.get(f"{lang}.{k}"):
                    raise SourceError(f"{where}: {lang}.{k} missing")
        terms = rec.get("terms", "").split()
        for t in terms:
            if t not in field_ids:
                raise SourceError(f"{where}: unknown term {t}")
        status = int(rec.get("status", "0"))
        if status not in (0, 1):
            raise SourceError(f"{where}: a text record has status 0 or 1")
        text_no = len(texts)
        texts.append((rec, terms, []))
        placed = False
        for rid in ids:
            for s in sets:
                if rid not in scanned[s]:
                    continue
                if (s, rid) in index:
                    raise SourceError(f"{where}: {rid} in {s} has a text already")
                index[(s, rid)] = (status, text_no, NO_REASON)
                texts[text_no][2].append(rid)
                placed = True
        if not placed:
            raise SourceError(f"{where}: {rec['rule']} is in none of its rule sets")

    for rec in nationals:
        prefix, reason = rec["national"], int(rec["reason"])
        if not 0 <= reason < len(REASONS):
            raise SourceError(f"{rec['@where']}: no reason {reason}")
        sets = rec["sets"].split() if "sets" in rec else set_names
        placed = False
        for s in sets:
            for rid in scanned[s]:
                if rid.startswith(prefix):
                    if (s, rid) in index:
                        raise SourceError(f"{rec['@where']}: {rid} in {s} has a text already")
                    index[(s, rid)] = (2, NO_TEXT, reason)
                    placed = True
        if not placed:
            raise SourceError(f"{rec['@where']}: no rule starts with {prefix}")

    # Which rules concern each field, from the rule records' term lists.
    field_rules = {f: set() for f in field_ids}
    for rec, terms, rids in texts:
        for t in terms:
            field_rules[t].update(rids)

    missing = [(s, rid) for s in set_names for rid in sorted(scanned[s], key=lambda x: x.encode())
               if (s, rid) not in index]

    o = []
    w = o.append
    w("// Generated by tools/gen_tables.py from texts/*.txt and the rule files. Do not edit.")
    w("#include \"tables.hpp\"\n")
    w("namespace tovik_einvoice_helpertexts::data {")
    w("namespace {")
    w(f"constexpr std::string_view RULE_IDS[] = {{")
    for rid in all_ids:
        w(f"    {sv(rid)},")
    w("};")
    term_pool = []
    w("constexpr std::string_view TERM_POOL[] = {")
    term_at = []
    for rec, terms, _ in texts:
        term_at.append(len(term_pool))
        term_pool.extend(terms)
    for t in term_pool or [""]:
        w(f"    {sv(t)},")
    w("};")
    w("constexpr IndexEntry INDEX_ENTRIES[] = {")
    for s_no, s in enumerate(set_names):
        for rid in sorted((r for (ss, r) in index if ss == s), key=lambda x: rule_index[x]):
            status, text_no, reason = index[(s, rid)]
            w(f"    {{{rule_index[rid]}, {text_no}, Ruleset{{{s_no}}}, {status}, {reason}}},")
    w("};")
    w("constexpr TextRecord TEXT_RECORDS[] = {")
    for no, (rec, terms, _) in enumerate(texts):
        blocks = []
        for lang in ("de", "en"):
            blocks.append("{" + ", ".join(sv(rec[f"{lang}.{k}"]) for k in ("title", "about", "message"))
                          + ", " + opt(rec.get(f"{lang}.purpose")) + "}")
        w(f"    {{{blocks[0]},\n     {blocks[1]},\n     {{TERM_POOL + {term_at[no]}, {len(terms)}}}, "
          f"{int(rec.get('flag', '0'))}}},")
    w("};")
    w("constexpr std::string_view REASON_TEXTS[] = {")
    for r in REASONS:
        w(f"    {sv(r)},")
    w("};")
    w("}  // namespace\n")
    w("const std::span<const std::string_view> RULES{RULE_IDS};")
    w("const std::span<const IndexEntry> INDEX{INDEX_ENTRIES};")
    w("const std::span<const TextRecord> TEXTS{TEXT_RECORDS};")
    w("const std::span<const std::string_view> REASONS{REASON_TEXTS};")
    w("}  // namespace tovik_einvoice_helpertexts::data\n")

    # Fields.
    w("namespace tovik_einvoice_helpertexts::fields {")
    w("namespace {")
    note_pool, rule_pool, rows = [], [], []
    for rec in field_records:
        notes = {}
        for lang in ("de", "en"):
            notes[lang] = (len(note_pool), len(rec.get(f"{lang}.note", [])))
            for n in rec.get(f"{lang}.note", []):
                marker, bar, text = n.partition(" | ")
                note_pool.append((marker, text) if bar else (None, n))
        rules_here = sorted(field_rules[rec["field"]], key=lambda x: x.encode())
        rules_at = (len(rule_pool), len(rules_here))
        rule_pool.extend(rules_here)
        rows.append((rec, notes, rules_at))
    w("constexpr Note NOTE_POOL[] = {")
    for marker, text in note_pool or [(None, "")]:
        w(f"    {{{opt(marker)}, {sv(text)}}},")
    w("};")
    w("constexpr std::string_view RULE_POOL[] = {")
    for r in rule_pool or [""]:
        w(f"    {sv(r)},")
    w("};")
    w("constexpr FieldRecord FIELD_RECORDS[] = {")
    for rec, notes, rules_at in rows:
        g = rec.get
        w("    {" + ", ".join([
            sv(g("de.what", "")), sv(g("de.why", "")), opt(g("de.example")),
            sv(g("en.what", "")), sv(g("en.why", "")), opt(g("en.example")),
            sv(rec["field"]), sv(rec["label.de"]), sv(rec["label.en"]), sv(g("parent", "ROOT")),
            opt(g("type")), opt(g("codelist")),
            f"{{NOTE_POOL + {notes['de'][0]}, {notes['de'][1]}}}",
            f"{{NOTE_POOL + {notes['en'][0]}, {notes['en'][1]}}}",
            f"{{RULE_POOL + {rules_at[0]}, {rules_at[1]}}}",
            opt(g("source-note")), str(int(g("flags", "0")))]) + "},")
    w("};")
    by_id = sorted(range(len(rows)), key=lambda i: rows[i][0]["field"].encode())
    w("constexpr std::uint16_t BY_ID_ENTRIES[] = {" + ", ".join(map(str, by_id)) + "};")
    w("}  // namespace\n")
    w("const std::span<const FieldRecord> FIELDS{FIELD_RECORDS};")
    w("const std::span<const std::uint16_t> BY_ID{BY_ID_ENTRIES};")
    w("}  // namespace tovik_einvoice_helpertexts::fields")

    def write_if_changed(path, text):
        try:
            with open(path, encoding="utf-8") as f:
                if f.read() == text:
                    return
        except OSError:
            pass
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    write_if_changed(out_cpp, "\n".join(o) + "\n")
    m = ["// Generated: the (rule set, rule id) pairs of the rule files that have no",
         "// text and no reason yet.", f"// {len(missing)} pairs"]
    for s, rid in missing:
        m.append(f"{{{cpp(s)}, {cpp(rid)}}},")
    write_if_changed(out_missing, "\n".join(m) + "\n")


if __name__ == "__main__":
    try:
        main(*sys.argv[1:5])
    except SourceError as e:
        print(f"gen_tables: {e}", file=sys.stderr)
        sys.exit(1)
