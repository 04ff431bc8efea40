"""The rule sets the help texts know, the rule files each one runs, and a
scanner that lists the asserts and reports of a rule file."""

import os
import re

# Text rule-set ids in byte order, each with the rule-file directories of the
# catalogue format of the same id (in step order). A directory named with a
# selection keeps only the listed rule ids.
XRECHNUNG_PEPPOL_SELECTION = tuple(
    "PEPPOL-EN16931-R%03d" % n
    for n in (1, 5, 8, 10, 20, 40, 41, 42, 43, 44, 46, 53, 54, 55, 61, 101, 110, 111, 120, 121, 130)
)

RULESETS = [
    ("en16931-cii", ["cen-en-16931-cii"]),
    ("en16931-ubl", ["cen-en-16931-ubl"]),
    ("facturx-basic", ["factur-x-basic"]),
    ("facturx-basic-wl", ["factur-x-basic-wl"]),
    ("facturx-en16931", ["factur-x-en16931"]),
    ("facturx-extended", ["factur-x-extended"]),
    ("facturx-minimum", ["factur-x-minimum"]),
    ("fr-ctc-cdar", []),
    ("fr-ctc-cii-en16931", ["cen-en-16931-cii-fnfe-preprocessed", "br-fr-flux-2-cii"]),
    ("fr-ctc-cii-extended", ["extended-ctc-fr-cii", "br-fr-flux-2-cii"]),
    ("fr-ctc-facturx-basicwl", ["factur-x-basic-wl", "br-fr-flux-2-factur-x-packaging"]),
    ("fr-ctc-facturx-en16931", ["factur-x-en16931", "br-fr-flux-2-factur-x-packaging"]),
    ("fr-ctc-facturx-extended", ["factur-x-extended", "br-fr-flux-2-factur-x-packaging"]),
    ("fr-ctc-ubl-en16931", ["cen-en-16931-ubl-fnfe-preprocessed", "br-fr-flux-2-ubl"]),
    ("fr-ctc-ubl-extended", ["extended-ctc-fr-ubl", "br-fr-flux-2-ubl"]),
    ("peppol-bis3", ["cen-en-16931-ubl-peppol-packaging", "peppol-bis-3-0-national-rules"]),
    ("peppol-bis3-cii", ["cen-en-16931-cii-peppol-packaging", "peppol-bis-3-0-national-rules-cii"]),
    ("xrechnung-cii", ["cen-en-16931-cii", "xrechnung-br-de-cii",
                       ("peppol-bis-3-0-national-rules-cii", XRECHNUNG_PEPPOL_SELECTION)]),
    ("xrechnung-ubl", ["cen-en-16931-ubl", "xrechnung-br-de-ubl",
                       ("peppol-bis-3-0-national-rules", XRECHNUNG_PEPPOL_SELECTION)]),
]
assert [r[0] for r in RULESETS] == sorted(r[0] for r in RULESETS)

_COMMENT = re.compile(r"<!--.*?-->", re.S)
# Attribute values may hold ">" (tests such as "x > 0"), so the tag ends at
# the first ">" outside quotes.
_CHECK = re.compile(r"""<(?:[A-Za-z_][\w.-]*:)?(assert|report)\b((?:[^>"']|"[^"]*"|'[^']*')*?)(/?)>""", re.S)
_ID = re.compile(r"""\bid\s*=\s*(?:"([^"]*)"|'([^']*)')""")
_TAG = re.compile(r"<[^>]*>")
_SPACE = re.compile(r"\s+")
_ENTITIES = {"&lt;": "<", "&gt;": ">", "&quot;": '"', "&apos;": "'", "&amp;": "&"}


def normalise(text):
    """A message as plain text: tags dropped, entities read, white space collapsed."""
    text = _TAG.sub(" ", text)
    for k, v in _ENTITIES.items():
        text = text.replace(k, v)
    return _SPACE.sub(" ", text).strip()


def scan_text(text):
    """(rule id, message) of every assert and report with an id, in file order."""
    text = _COMMENT.sub("", text)
    out = []
    for m in _CHECK.finditer(text):
        ident = _ID.search(m.group(2))
        if not ident:
            continue
        rid = ident.group(1) if ident.group(1) is not None else ident.group(2)
        msg = ""
        if not m.group(3):
            close = re.compile(r"</(?:[A-Za-z_][\w.-]*:)?%s\s*>" % m.group(1))
            end = close.search(text, m.end())
            if end:
                msg = normalise(text[m.end():end.start()])
        out.append((rid.strip(), msg))
    return out


def rule_files(rules_dir, directory):
    base = os.path.join(rules_dir, directory)
    found = []
    for root, _, files in os.walk(base):
        for f in files:
            if f.endswith(".sch"):
                found.append(os.path.join(root, f))
    return sorted(found)


def scan_ruleset(rules_dir, sources):
    """{rule id: [messages]} of one text rule set."""
    rules = {}
    for src in sources:
        directory, selection = (src, None) if isinstance(src, str) else src
        for path in rule_files(rules_dir, directory):
            with open(path, encoding="utf-8") as f:
                for rid, msg in scan_text(f.read()):
                    if selection is not None and rid not in selection:
                        continue
                    rules.setdefault(rid, [])
                    if msg and msg not in rules[rid]:
                        rules[rid].append(msg)
    return rules


def scan_all(rules_dir):
    return {name: scan_ruleset(rules_dir, sources) for name, sources in RULESETS}
