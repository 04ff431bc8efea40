#include "tovik_xml/regexp/unicode.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

namespace tovik_xml::regexp::unicode {

namespace {

struct Range16 {
    std::uint16_t first;
    std::uint16_t last;
};
struct Range32 {
    std::uint32_t first;
    std::uint32_t last;
};
struct Table {
    std::span<const Range16> low;
    std::span<const Range32> high;
};
struct Block {
    std::string_view name;
    const Table* table;
};

#include "unicode_tables.inc"

// The last range whose first code point is not above c, then its last one.
template <typename R>
bool search(std::span<const R> ranges, std::uint32_t c) {
    auto it = std::upper_bound(ranges.begin(), ranges.end(), c,
                               [](std::uint32_t v, const R& r) { return v < r.first; });
    if (it == ranges.begin()) return false;
    return c <= std::prev(it)->last;
}

bool in_table(const Table& t, std::uint32_t c) {
    return c <= 0xFFFF ? search(t.low, c) : search(t.high, c);
}

}  // namespace

bool is_cat_c(std::uint32_t c) { return in_table(CAT_C, c); }
bool is_cat_l(std::uint32_t c) { return in_table(CAT_L, c); }
bool is_cat_m(std::uint32_t c) { return in_table(CAT_M, c); }
bool is_cat_n(std::uint32_t c) { return in_table(CAT_N, c); }
bool is_cat_p(std::uint32_t c) { return in_table(CAT_P, c); }
bool is_cat_s(std::uint32_t c) { return in_table(CAT_S, c); }
bool is_cat_z(std::uint32_t c) { return in_table(CAT_Z, c); }
bool is_cat_cf(std::uint32_t c) { return in_table(CAT_CF, c); }
bool is_cat_ll(std::uint32_t c) { return in_table(CAT_LL, c); }
bool is_cat_lm(std::uint32_t c) { return in_table(CAT_LM, c); }
bool is_cat_lo(std::uint32_t c) { return in_table(CAT_LO, c); }
bool is_cat_lt(std::uint32_t c) { return in_table(CAT_LT, c); }
bool is_cat_lu(std::uint32_t c) { return in_table(CAT_LU, c); }
bool is_cat_mc(std::uint32_t c) { return in_table(CAT_MC, c); }
bool is_cat_mn(std::uint32_t c) { return in_table(CAT_MN, c); }
bool is_cat_nd(std::uint32_t c) { return in_table(CAT_ND, c); }
bool is_cat_no(std::uint32_t c) { return in_table(CAT_NO, c); }
bool is_cat_pd(std::uint32_t c) { return in_table(CAT_PD, c); }
bool is_cat_pe(std::uint32_t c) { return in_table(CAT_PE, c); }
bool is_cat_po(std::uint32_t c) { return in_table(CAT_PO, c); }
bool is_cat_ps(std::uint32_t c) { return in_table(CAT_PS, c); }
bool is_cat_sc(std::uint32_t c) { return in_table(CAT_SC, c); }
bool is_cat_sk(std::uint32_t c) { return in_table(CAT_SK, c); }
bool is_cat_sm(std::uint32_t c) { return in_table(CAT_SM, c); }
bool is_cat_so(std::uint32_t c) { return in_table(CAT_SO, c); }
bool is_cat_me(std::uint32_t c) { return in_table(CAT_ME, c); }
bool is_cat_nl(std::uint32_t c) { return in_table(CAT_NL, c); }
bool is_cat_pc(std::uint32_t c) { return in_table(CAT_PC, c); }
bool is_cat_pi(std::uint32_t c) { return in_table(CAT_PI, c); }
bool is_cat_pf(std::uint32_t c) { return in_table(CAT_PF, c); }
bool is_cat_zs(std::uint32_t c) { return in_table(CAT_ZS, c); }
bool is_cat_zl(std::uint32_t c) { return in_table(CAT_ZL, c); }
bool is_cat_zp(std::uint32_t c) { return in_table(CAT_ZP, c); }
bool is_cat_cc(std::uint32_t c) { return in_table(CAT_CC, c); }
bool is_cat_co(std::uint32_t c) { return in_table(CAT_CO, c); }

namespace {
// Tables by atom kind (100 L .. 135 Cn); none for Cn.
constexpr std::array<const Table*, 36> BY_KIND = [] {
    std::array<const Table*, 36> out{};
    for (const auto& [k, table] : CATEGORY_TABLES) out[k - 100] = table;
    return out;
}();
}  // namespace

bool is_category(std::uint32_t kind, std::uint32_t c) {
    if (kind < 100 || kind > 135 || !BY_KIND[kind - 100]) return false;  // Cn holds nothing
    return in_table(*BY_KIND[kind - 100], c);
}

namespace {
const Block* find_block(std::string_view name) {
    auto it = std::lower_bound(std::begin(BLOCKS), std::end(BLOCKS), name,
                               [](const Block& b, std::string_view n) { return b.name < n; });
    if (it == std::end(BLOCKS) || it->name != name) return nullptr;
    return &*it;
}
}  // namespace

std::expected<bool, BlockError> ucs_is_block(std::uint32_t c, std::string_view name) {
    const Block* b = find_block(name);
    if (!b) return std::unexpected(BlockError::UnknownBlock);
    return in_table(*b->table, c);
}

bool is_known_block(std::string_view name) { return find_block(name) != nullptr; }

std::int32_t block_index(std::string_view name) {
    const Block* b = find_block(name);
    return b ? static_cast<std::int32_t>(b - std::begin(BLOCKS)) : -1;
}

bool in_block(std::int32_t index, std::uint32_t c) {
    return in_table(*BLOCKS[static_cast<std::size_t>(index)].table, c);
}

}  // namespace tovik_xml::regexp::unicode
