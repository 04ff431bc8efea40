#pragma once

// Unicode 4.0.1 general categories and the blocks of schema regular
// expressions (XML Schema Part 2, Appendix F). Constant tables built into the
// program; nothing is loaded at run time.

#include <cstdint>
#include <expected>
#include <string_view>

namespace tovik_xml::regexp::unicode {

// One test per category with tables; the group tests (L, M, N, P, S, Z, C)
// are unions of their members. Unassigned code points are in no category.
bool is_cat_c(std::uint32_t c);
bool is_cat_l(std::uint32_t c);
bool is_cat_m(std::uint32_t c);
bool is_cat_n(std::uint32_t c);
bool is_cat_p(std::uint32_t c);
bool is_cat_s(std::uint32_t c);
bool is_cat_z(std::uint32_t c);
bool is_cat_cf(std::uint32_t c);
bool is_cat_ll(std::uint32_t c);
bool is_cat_lm(std::uint32_t c);
bool is_cat_lo(std::uint32_t c);
bool is_cat_lt(std::uint32_t c);
bool is_cat_lu(std::uint32_t c);
bool is_cat_mc(std::uint32_t c);
bool is_cat_mn(std::uint32_t c);
bool is_cat_nd(std::uint32_t c);
bool is_cat_no(std::uint32_t c);
bool is_cat_pd(std::uint32_t c);
bool is_cat_pe(std::uint32_t c);
bool is_cat_po(std::uint32_t c);
bool is_cat_ps(std::uint32_t c);
bool is_cat_sc(std::uint32_t c);
bool is_cat_sk(std::uint32_t c);
bool is_cat_sm(std::uint32_t c);
bool is_cat_so(std::uint32_t c);
bool is_cat_me(std::uint32_t c);
bool is_cat_nl(std::uint32_t c);
bool is_cat_pc(std::uint32_t c);
bool is_cat_pi(std::uint32_t c);
bool is_cat_pf(std::uint32_t c);
bool is_cat_zs(std::uint32_t c);
bool is_cat_zl(std::uint32_t c);
bool is_cat_zp(std::uint32_t c);
bool is_cat_cc(std::uint32_t c);
bool is_cat_co(std::uint32_t c);
// Cn: no code point is in it.
inline bool is_cat_cn(std::uint32_t) { return false; }

// Membership by atom kind (100 L ... 135 Cn); false for any other kind.
bool is_category(std::uint32_t kind, std::uint32_t c);

// The block named `name` (case-sensitive, as written after "Is"); an unknown
// or empty name is an error.
enum class BlockError { UnknownBlock };
std::expected<bool, BlockError> ucs_is_block(std::uint32_t c, std::string_view name);
// Whether a block of that name exists.
bool is_known_block(std::string_view name);
// A block looked up once: its index, or -1 for an unknown or empty name.
std::int32_t block_index(std::string_view name);
// Whether c lies in the block of that index (from `block_index`, not -1).
bool in_block(std::int32_t index, std::uint32_t c);

}  // namespace tovik_xml::regexp::unicode
