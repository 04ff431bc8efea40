// Compact Font Format programs (Adobe Technical Note 5176) and the advance
// widths of their Type 2 charstrings (Adobe Technical Note 5177).

#include "cursor.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>

namespace zandor_validation::bridge::fontprog {
namespace {

using Dict = std::map<std::uint16_t, std::vector<double>>;

constexpr std::uint16_t OP_CHARSET = 15;
constexpr std::uint16_t OP_CHARSTRINGS = 17;
constexpr std::uint16_t OP_PRIVATE = 18;
constexpr std::uint16_t OP_SUBRS = 19;
constexpr std::uint16_t OP_DEFAULT_WIDTH_X = 20;
constexpr std::uint16_t OP_NOMINAL_WIDTH_X = 21;
constexpr std::uint16_t OP_CHARSTRING_TYPE = 0x0C06;
constexpr std::uint16_t OP_FONT_MATRIX = 0x0C07;
constexpr std::uint16_t OP_ROS = 0x0C1E;
constexpr std::uint16_t OP_FD_ARRAY = 0x0C24;
constexpr std::uint16_t OP_FD_SELECT = 0x0C25;

// Safe form of the width interpreter: a Type 2 charstring holds at most 48
// operands and decides its width within its first operators, so these caps
// change no answer for a sound font and bound the work for a hostile one
// (nested subroutine calls are otherwise exponential).
constexpr std::size_t OPERAND_STACK_CAP = 513;
constexpr std::size_t STEP_BUDGET = 200'000;
constexpr std::size_t CALL_DEPTH = 64;

using Matrix = std::array<double, 6>;
constexpr Matrix STANDARD_MATRIX = {0.001, 0, 0, 0.001, 0, 0};

std::uint64_t to_unsigned(double v) {
    if (std::isnan(v) || v <= 0) return 0;
    if (v >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(v);
}

std::uint64_t add_saturating(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

std::uint32_t subr_bias(std::size_t count) {
    if (count < 1240) return 107;
    if (count < 33900) return 1131;
    return 32768;
}

struct Index {
    std::vector<ByteString> entries;
    std::uint64_t end = 0;
};

std::optional<Index> read_index(ByteView bytes, std::uint64_t offset) {
    const Cursor c{bytes};
    const auto count = c.u16(offset);
    if (!count) return std::nullopt;
    if (*count == 0) return Index{{}, offset + 2};
    const auto off_size = c.u8(offset + 2);
    if (!off_size || *off_size < 1 || *off_size > 4) return std::nullopt;
    const std::uint64_t base = offset + 2 + (std::uint64_t{*count} + 1) * *off_size;
    Index index;
    index.entries.reserve(*count);
    auto offset_at = [&](std::uint64_t i) { return c.uint(offset + 3 + i * *off_size, *off_size); };
    auto start = offset_at(0);
    if (!start) return std::nullopt;
    for (std::uint64_t i = 0; i < *count; ++i) {
        const auto stop = offset_at(i + 1);
        if (!stop) return std::nullopt;
        const std::uint64_t from = base + *start;
        const std::uint64_t to = base + *stop;
        if (to < from || to > bytes.size()) return std::nullopt;
        const ByteView entry = c.slice(from, to - from);
        index.entries.emplace_back(entry.begin(), entry.end());
        start = stop;
    }
    index.end = base + *start;
    return index;
}

double read_real(ByteView bytes, std::size_t& i) {
    static constexpr std::string_view NIBBLES[16] = {"0", "1", "2", "3", "4",  "5", "6", "7",
                                                     "8", "9", ".", "E", "E-", "",  "-", ""};
    std::string text;
    while (i < bytes.size()) {
        const std::uint8_t b = bytes[i++];
        const std::uint8_t hi = b >> 4, lo = b & 0x0F;
        if (hi == 0x0F) break;
        text += NIBBLES[hi];
        if (lo == 0x0F) break;
        text += NIBBLES[lo];
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return 0;
    return v;
}

Dict parse_dict(ByteView bytes) {
    Dict dict;
    std::vector<double> operands;
    const Cursor c{bytes};
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t b0 = bytes[i++];
        if (b0 <= 21) {
            std::uint16_t key = b0;
            if (b0 == 12)
                key = i < bytes.size() ? static_cast<std::uint16_t>(0x0C00 | bytes[i++]) : 0x0C00;
            dict[key] = std::move(operands);
            operands.clear();
        } else if (b0 == 28) {
            const auto v = c.u16(i);
            operands.push_back(v ? static_cast<std::int16_t>(*v) : 0);
            i = v ? i + 2 : bytes.size();
        } else if (b0 == 29) {
            const auto v = c.u32(i);
            operands.push_back(v ? static_cast<std::int32_t>(*v) : 0);
            i = v ? i + 4 : bytes.size();
        } else if (b0 == 30) {
            operands.push_back(read_real(bytes, i));
        } else if (b0 >= 32 && b0 <= 246) {
            operands.push_back(b0 - 139);
        } else if (b0 >= 247 && b0 <= 254) {
            const int b1 = i < bytes.size() ? bytes[i++] : 0;
            operands.push_back(b0 <= 250 ? (b0 - 247) * 256 + b1 + 108
                                         : -(b0 - 251) * 256 - b1 - 108);
        }
    }
    return dict;
}

const std::vector<double>* operands_of(const Dict& dict, std::uint16_t key, std::size_t at_least) {
    const auto it = dict.find(key);
    return it != dict.end() && it->second.size() >= at_least ? &it->second : nullptr;
}

std::optional<Matrix> matrix_of(const Dict& dict) {
    const auto* m = operands_of(dict, OP_FONT_MATRIX, 6);
    if (!m) return std::nullopt;
    return Matrix{(*m)[0], (*m)[1], (*m)[2], (*m)[3], (*m)[4], (*m)[5]};
}

// Top matrix first: each row of the result is the top matrix's row times the
// Font DICT's matrix, the translation row included.
Matrix concat(const Matrix& t, const Matrix& f) {
    return {t[0] * f[0] + t[1] * f[2],        t[0] * f[1] + t[1] * f[3],
            t[2] * f[0] + t[3] * f[2],        t[2] * f[1] + t[3] * f[3],
            t[4] * f[0] + t[5] * f[2] + f[4], t[4] * f[1] + t[5] * f[3] + f[5]};
}

FdWidthInfo build_fd(ByteView bytes, const Dict& dict, const std::optional<Matrix>& top) {
    Matrix m = top.value_or(STANDARD_MATRIX);
    if (const auto own = matrix_of(dict)) m = top ? concat(*top, *own) : *own;
    FdWidthInfo fd;
    fd.standard_matrix = true;
    for (std::size_t k = 0; k < 6; ++k)
        if (!(std::fabs(m[k] - STANDARD_MATRIX[k]) <= 1e-9)) fd.standard_matrix = false;
    fd.scale = 1000 * m[0];
    const auto* priv = operands_of(dict, OP_PRIVATE, 2);
    if (!priv) return fd;
    const std::uint64_t size = to_unsigned((*priv)[0]);
    const std::uint64_t offset = to_unsigned((*priv)[1]);
    if (add_saturating(offset, size) > bytes.size()) return fd;
    const Dict pd = parse_dict(bytes.subspan(offset, size));
    if (const auto* v = operands_of(pd, OP_DEFAULT_WIDTH_X, 1)) fd.default_width = v->front();
    if (const auto* v = operands_of(pd, OP_NOMINAL_WIDTH_X, 1)) fd.nominal_width = v->front();
    if (const auto* v = operands_of(pd, OP_SUBRS, 1))
        if (auto subrs = read_index(bytes, add_saturating(offset, to_unsigned(v->front()))))
            fd.local_subrs = std::move(subrs->entries);
    fd.local_bias = subr_bias(fd.local_subrs.size());
    return fd;
}

std::optional<CffWidths> build_cff_widths(ByteView bytes, const Dict& top_dict, bool is_cid,
                                          std::vector<ByteString> charstrings,
                                          std::vector<ByteString> global_subrs,
                                          const std::optional<Matrix>& top_matrix) {
    CffWidths w;
    w.global_bias = subr_bias(global_subrs.size());
    const std::size_t n = charstrings.size();
    if (!is_cid) {
        w.fd_infos.push_back(build_fd(bytes, top_dict, std::nullopt));
    } else {
        const auto* fd_array = operands_of(top_dict, OP_FD_ARRAY, 1);
        const auto* fd_select = operands_of(top_dict, OP_FD_SELECT, 1);
        if (!fd_array || !fd_select) return std::nullopt;
        w.fd_select.assign(n, 0);
        const Cursor c{bytes};
        const std::uint64_t at = to_unsigned(fd_select->front());
        auto u8 = [&](std::uint64_t p) -> std::uint32_t { return c.u8(p).value_or(0); };
        auto u16 = [&](std::uint64_t p) -> std::uint32_t { return c.u16(p).value_or(0); };
        if (at < bytes.size()) {
            if (bytes[at] == 0) {
                for (std::size_t g = 0; g < n; ++g) w.fd_select[g] = u8(at + 1 + g);
            } else if (bytes[at] == 3) {
                const std::uint32_t ranges = u16(at + 1);
                for (std::uint32_t r = 0; r < ranges; ++r) {
                    const std::uint64_t p = at + 3 + 3 * std::uint64_t{r};
                    const std::uint32_t first = u16(p), fd = u8(p + 2), next = u16(p + 3);
                    for (std::uint64_t g = first; g < next && g < n; ++g) w.fd_select[g] = fd;
                }
            }
        }
        const auto fds = read_index(bytes, to_unsigned(fd_array->front()));
        if (!fds || fds->entries.empty()) return std::nullopt;
        for (const ByteString& entry : fds->entries)
            w.fd_infos.push_back(build_fd(bytes, parse_dict(entry), top_matrix));
    }
    w.charstrings = std::move(charstrings);
    w.global_subrs = std::move(global_subrs);
    return w;
}

// The charstring interpreter's sources: the glyph's charstring at the bottom,
// called subroutines above it.
class Sources {
  public:
    explicit Sources(const ByteString& glyph) { stack_.push_back({&glyph, 0}); }
    // The next byte, going down through used-up sources; none at the end of
    // the glyph's own charstring.
    std::optional<std::uint8_t> next() {
        while (!stack_.empty()) {
            auto& [bytes, pos] = stack_.back();
            if (pos < bytes->size()) return (*bytes)[pos++];
            stack_.pop_back();
        }
        return std::nullopt;
    }
    std::size_t depth() const { return stack_.size(); }
    void push(const ByteString& subr) { stack_.push_back({&subr, 0}); }
    void pop() {
        if (!stack_.empty()) stack_.pop_back();
    }

  private:
    std::vector<std::pair<const ByteString*, std::size_t>> stack_;
};

}  // namespace

double CffWidths::width_of_gid(std::uint64_t gid) const {
    const std::uint64_t fd_index = gid < fd_select.size() ? fd_select[gid] : 0;
    if (fd_index >= fd_infos.size()) return 0;
    const FdWidthInfo& fd = fd_infos[fd_index];
    auto scaled = [&](double w) { return fd.standard_matrix ? w : w * fd.scale; };
    if (gid >= charstrings.size()) return scaled(fd.default_width);

    Sources sources(charstrings[gid]);
    std::vector<double> ops;
    ops.reserve(48);
    auto width_from_first = [&](bool has_width) {
        return scaled(has_width ? ops.front() + fd.nominal_width : fd.default_width);
    };
    for (std::size_t step = 0; step < STEP_BUDGET; ++step) {
        if (ops.size() > OPERAND_STACK_CAP) break;
        const auto b0 = sources.next();
        if (!b0) break;
        if (*b0 >= 32) {
            if (*b0 <= 246) {
                ops.push_back(*b0 - 139);
                continue;
            }
            if (*b0 == 255) {
                std::uint32_t v = 0;
                bool whole = true;
                for (int k = 0; k < 4 && whole; ++k) {
                    const auto b = sources.next();
                    whole = b.has_value();
                    v = v << 8 | b.value_or(0);
                }
                if (!whole) break;
                ops.push_back(static_cast<std::int32_t>(v) / 65536.0);
                continue;
            }
            const auto b1 = sources.next();
            if (!b1) break;
            ops.push_back(*b0 <= 250 ? (*b0 - 247) * 256 + *b1 + 108
                                     : -(*b0 - 251) * 256 - *b1 - 108);
            continue;
        }
        switch (*b0) {
            case 28: {
                const auto hi = sources.next();
                const auto lo = hi ? sources.next() : std::nullopt;
                if (!lo) return scaled(fd.default_width);
                ops.push_back(static_cast<std::int16_t>(*hi << 8 | *lo));
                continue;
            }
            case 1:
            case 3:
            case 18:
            case 19:
            case 20:
            case 23:  // stem hints and masks
                return width_from_first(ops.size() % 2 == 1);
            case 4:
            case 22:  // vmoveto, hmoveto
                return width_from_first(ops.size() >= 2);
            case 21:  // rmoveto
                return width_from_first(ops.size() >= 3);
            case 14:  // endchar
                return width_from_first(ops.size() != 0 && ops.size() != 4);
            case 10:
            case 29: {  // callsubr, callgsubr
                if (ops.empty()) continue;
                double v = ops.back();
                ops.pop_back();
                if (std::isnan(v)) v = 0;
                v = std::clamp(v, -2147483648.0, 2147483647.0);
                const bool local = *b0 == 10;
                const auto& subrs = local ? fd.local_subrs : global_subrs;
                const std::int64_t index =
                    static_cast<std::int64_t>(v) + (local ? fd.local_bias : global_bias);
                if (index >= 0 && static_cast<std::uint64_t>(index) < subrs.size() &&
                    sources.depth() < CALL_DEPTH)
                    sources.push(subrs[static_cast<std::size_t>(index)]);
                continue;
            }
            case 11:  // return
                sources.pop();
                continue;
            default:
                return scaled(fd.default_width);
        }
    }
    return scaled(fd.default_width);
}

std::optional<CffProgram> CffProgram::parse(ByteView bytes) {
    if (bytes.size() <= 2 || bytes[0] != 1) return std::nullopt;
    const auto names = read_index(bytes, bytes[2]);
    if (!names) return std::nullopt;
    const auto tops = read_index(bytes, names->end);
    if (!tops || tops->entries.empty()) return std::nullopt;
    const auto strings = read_index(bytes, tops->end);
    if (!strings) return std::nullopt;
    auto gsubrs = read_index(bytes, strings->end);
    if (!gsubrs) return std::nullopt;
    const Dict top = parse_dict(tops->entries.front());

    CffProgram p;
    p.is_cid = top.contains(OP_ROS);
    const auto* cs_op = operands_of(top, OP_CHARSTRINGS, 1);
    if (!cs_op) return std::nullopt;
    auto charstrings = read_index(bytes, to_unsigned(cs_op->front()));
    if (!charstrings) return std::nullopt;
    const std::uint64_t n = charstrings->entries.size();
    p.n_glyphs = static_cast<std::uint32_t>(n);

    std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs{{0, 0}};
    const auto* cs_at = operands_of(top, OP_CHARSET, 1);
    const std::uint64_t charset = cs_at ? to_unsigned(cs_at->front()) : 0;
    if (charset == 0) {
        for (std::uint64_t g = 1; g < n; ++g) pairs.emplace_back(g, g);
    } else if (charset > 2) {
        const Cursor c{bytes};
        const auto format = c.u8(charset);
        if (!format) return std::nullopt;
        if (n >= 2) {
            if (*format == 0) {
                for (std::uint64_t g = 1; g < n; ++g) {
                    const auto id = c.u16(charset + 1 + 2 * (g - 1));
                    if (!id) return std::nullopt;
                    pairs.emplace_back(g, *id);
                }
            } else if (*format <= 2) {
                const unsigned count_size = *format == 1 ? 1 : 2;
                std::uint64_t pos = charset + 1;
                for (std::uint64_t g = 1; g < n;) {
                    const auto first = c.u16(pos);
                    const auto count = c.uint(pos + 2, count_size);
                    if (!first || !count) return std::nullopt;
                    for (std::uint64_t k = 0; k <= *count && g + k < n; ++k)
                        pairs.emplace_back(g + k, *first + k);
                    g += std::uint64_t{*count} + 1;
                    pos += 2 + count_size;
                }
            } else {
                return std::nullopt;
            }
        }
    }
    const auto standard = cff_standard_strings();
    for (const auto& [gid, id] : pairs) {
        const auto g = static_cast<std::uint32_t>(gid);
        if (p.is_cid) {
            p.cids.insert(id);
            p.gid_of_cid[id] = g;
            continue;
        }
        std::string name;
        if (id < standard.size())
            name = standard[id];
        else if (id - standard.size() < strings->entries.size())
            name = utf8_lossy(strings->entries[id - standard.size()]);
        p.glyph_names.insert(name);
        p.gid_of_name[std::move(name)] = g;
    }
    const auto* type = operands_of(top, OP_CHARSTRING_TYPE, 1);
    if (!type || type->front() == 2)
        p.widths = build_cff_widths(bytes, top, p.is_cid, std::move(charstrings->entries),
                                    std::move(gsubrs->entries), matrix_of(top));
    return p;
}

bool CffProgram::cid_present(std::int64_t cid) const {
    if (is_cid) {
        if (cid < 0) return false;
        const auto it = gid_of_cid.find(static_cast<std::uint64_t>(cid));
        return it != gid_of_cid.end() && it->second != 0;
    }
    return cid >= 0 && static_cast<std::uint64_t>(cid) < n_glyphs;
}

std::optional<double> CffProgram::width_by_cid(std::int64_t cid) const {
    if (!widths || cid < 0) return std::nullopt;
    if (!is_cid) return widths->width_of_gid(static_cast<std::uint64_t>(cid));
    const auto it = gid_of_cid.find(static_cast<std::uint64_t>(cid));
    if (it == gid_of_cid.end()) return std::nullopt;
    return widths->width_of_gid(it->second);
}

std::optional<double> CffProgram::width_by_name(std::string_view name) const {
    if (!widths) return std::nullopt;
    const auto it = gid_of_name.find(name);
    const bool known = it != gid_of_name.end() && it->second < widths->charstrings.size();
    return widths->width_of_gid(known ? it->second : 0);
}

}  // namespace zandor_validation::bridge::fontprog
