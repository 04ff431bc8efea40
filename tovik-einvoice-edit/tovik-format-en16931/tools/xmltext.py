"""A small tokenizer for the plain, namespace-light XML of the published
schemas and code lists: start tags with attributes, end tags, text. Comments,
processing instructions and the XML declaration are skipped. Only what these
files use is handled; anything else stops the generator with an error."""

import re

_TOKEN = re.compile(r'<!--.*?-->|<\?.*?\?>|<(/?)([A-Za-z_][\w.:-]*)((?:\s+[\w.:-]+\s*=\s*(?:"[^"]*"|\'[^\']*\'))*)\s*(/?)>|([^<]+)', re.S)
_ATTR = re.compile(r'([\w.:-]+)\s*=\s*(?:"([^"]*)"|\'([^\']*)\')')
_REF = re.compile(r'&(#x[0-9A-Fa-f]+|#[0-9]+|amp|lt|gt|quot|apos);')


def unescape(s):
    def rep(m):
        r = m.group(1)
        if r.startswith('#x'):
            return chr(int(r[2:], 16))
        if r.startswith('#'):
            return chr(int(r[1:]))
        return {'amp': '&', 'lt': '<', 'gt': '>', 'quot': '"', 'apos': "'"}[r]
    if '&' in _REF.sub('', s):
        raise SystemExit('unsupported reference in: ' + s[:80])
    return _REF.sub(rep, s)


def tokens(text):
    """Yields ('start', name, attrs, empty), ('end', name) and ('text', text)."""
    pos = 0
    while pos < len(text):
        m = _TOKEN.match(text, pos)
        if not m:
            raise SystemExit('cannot read markup at offset %d: %r' % (pos, text[pos:pos + 60]))
        pos = m.end()
        if m.group(0).startswith('<!--') or m.group(0).startswith('<?'):
            continue
        if m.group(5) is not None:
            yield ('text', unescape(m.group(5)))
        elif m.group(1):
            yield ('end', m.group(2))
        else:
            attrs = {}
            for a in _ATTR.finditer(m.group(3)):
                attrs[a.group(1)] = unescape(a.group(2) if a.group(2) is not None else a.group(3))
            yield ('start', m.group(2), attrs, m.group(4) == '/')
            if m.group(4) == '/':
                yield ('end', m.group(2))
