#!/usr/bin/env python3
"""Writes digests.txt: SipHash-1-3 digests of a few texts, as the commands view
identifies the texts of its log (all-zero key, the text's bytes followed by
0xFF). Each line: the text's bytes in hex (or "-" for none), a tab, the
digest in hex. The algorithm is written out here from its description, so the
test compares two implementations made apart."""

MASK = (1 << 64) - 1


def rotl(x, b):
    return ((x << b) | (x >> (64 - b))) & MASK


def siphash(key, data, c_rounds, d_rounds):
    k0 = int.from_bytes(key[:8], "little")
    k1 = int.from_bytes(key[8:], "little")
    v = [k0 ^ 0x736F6D6570736575, k1 ^ 0x646F72616E646F6D,
         k0 ^ 0x6C7967656E657261, k1 ^ 0x7465646279746573]

    def rnd():
        v[0] = (v[0] + v[1]) & MASK; v[1] = rotl(v[1], 13); v[1] ^= v[0]; v[0] = rotl(v[0], 32)
        v[2] = (v[2] + v[3]) & MASK; v[3] = rotl(v[3], 16); v[3] ^= v[2]
        v[0] = (v[0] + v[3]) & MASK; v[3] = rotl(v[3], 21); v[3] ^= v[0]
        v[2] = (v[2] + v[1]) & MASK; v[1] = rotl(v[1], 17); v[1] ^= v[2]; v[2] = rotl(v[2], 32)

    whole = len(data) - len(data) % 8
    for i in range(0, whole, 8):
        m = int.from_bytes(data[i:i + 8], "little")
        v[3] ^= m
        for _ in range(c_rounds):
            rnd()
        v[0] ^= m
    m = (len(data) & 0xFF) << 56 | int.from_bytes(data[whole:], "little")
    v[3] ^= m
    for _ in range(c_rounds):
        rnd()
    v[0] ^= m
    v[2] ^= 0xFF
    for _ in range(d_rounds):
        rnd()
    return v[0] ^ v[1] ^ v[2] ^ v[3]


# The published SipHash-2-4 vector of the empty message under the key
# 00 01 .. 0f checks the rounds and the finalisation of this script.
assert siphash(bytes(range(16)), b"", 2, 4) == 0x726FDB47DD0E0E31

TEXTS = [
    b"",
    b"a",
    b"1234567",
    b"12345678",
    "<Invoice>Käse · 1.234,50 €</Invoice>".encode(),
    bytes(range(256)) * 3,
]

if __name__ == "__main__":
    with open(__file__.replace("make_digests.py", "digests.txt"), "w") as out:
        for t in TEXTS:
            d = siphash(bytes(16), t + b"\xff", 1, 3)
            out.write(f"{t.hex() or '-'}\t{d:016x}\n")
    # The digest of the same texts without the closing byte, for the bare hash.
    print("SipHash-1-3, key 00..0f, empty message:",
          f"{siphash(bytes(range(16)), b'', 1, 3):016x}")
