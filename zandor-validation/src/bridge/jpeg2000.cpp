// JP2 header boxes (JPEG 2000 Part 1, Annex I): the signature box, the JP2
// Header superbox and its Image Header, Colour Specification and Bits Per
// Component boxes.

#include <zandor_validation/bridge/jpeg2000.hpp>

#include <algorithm>
#include <array>
#include <vector>

namespace zandor_validation::bridge::jpeg2000 {
namespace {

constexpr std::array<std::uint8_t, 12> SIGNATURE = {0x00, 0x00, 0x00, 0x0C, 'j',  'P',
                                                    ' ',  ' ',  0x0D, 0x0A, 0x87, 0x0A};

constexpr std::uint32_t tag(const char (&t)[5]) {
    return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
           std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint8_t(t[3]);
}

class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> d) : data_(d) {}
    std::size_t size() const { return data_.size(); }
    bool has(std::size_t at, std::size_t n) const {
        return at <= data_.size() && n <= data_.size() - at;
    }
    std::uint64_t be(std::size_t at, int n) const {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | data_[at + static_cast<std::size_t>(i)];
        return v;
    }
    std::uint8_t byte(std::size_t at) const { return data_[at]; }

  private:
    std::span<const std::uint8_t> data_;
};

struct BoxHeader {
    std::uint32_t lbox = 0;
    std::uint32_t type = 0;
    std::int64_t header = 8;
    std::int64_t content = 0;  // -8 for LBox 0
    bool negative_xl = false;
};

std::optional<BoxHeader> box_at(const Reader& r, std::size_t at) {
    if (!r.has(at, 8)) return std::nullopt;
    BoxHeader h;
    h.lbox = static_cast<std::uint32_t>(r.be(at, 4));
    h.type = static_cast<std::uint32_t>(r.be(at + 4, 4));
    if (h.lbox == 1) {
        if (!r.has(at, 16)) return std::nullopt;
        const auto xl = static_cast<std::int64_t>(r.be(at + 8, 8));
        h.negative_xl = xl < 0;
        h.header = 16;
        h.content = xl - 16;
    } else if (h.lbox == 0) {
        h.content = -8;
    } else {
        h.content = std::int64_t{h.lbox} - 8;
    }
    return h;
}

struct Colr {
    std::int64_t method;
    bool approx;
    std::optional<std::int64_t> enum_cs;
};

}  // namespace

Jpeg2000Header parse(std::span<const std::uint8_t> bytes) {
    const Reader r(bytes);
    Jpeg2000Header out;
    if (bytes.size() < 16 || !std::equal(SIGNATURE.begin(), SIGNATURE.end(), bytes.begin()))
        return out;

    // Top-level boxes up to the JP2 Header box.
    std::size_t pos = 12;
    std::optional<BoxHeader> jp2h;
    for (;;) {
        const auto h = box_at(r, pos);
        if (!h) return out;
        if (h->type == tag("jp2h")) {
            jp2h = h;
            break;
        }
        if (h->content < 0) return out;
        const std::uint64_t next = pos + static_cast<std::uint64_t>(h->header + h->content);
        pos = static_cast<std::size_t>(std::min<std::uint64_t>(next, bytes.size()));
        if (bytes.size() - pos < 4) return out;
    }
    const bool known = jp2h->lbox != 0;
    if (known && jp2h->content < 1) return out;
    std::size_t sub = pos + static_cast<std::size_t>(jp2h->header);
    if (!r.has(sub, 4)) return out;
    const std::size_t limit =
        known ? static_cast<std::size_t>(std::min<std::uint64_t>(
                    sub + static_cast<std::uint64_t>(jp2h->content), bytes.size()))
              : bytes.size();

    std::vector<Colr> colrs;
    for (;;) {
        if (known && sub >= limit) break;
        const auto h = box_at(r, sub);
        if (!h || h->negative_xl) break;
        const bool to_end = h->lbox == 0;
        if (known && (to_end || h->header + h->content > static_cast<std::int64_t>(limit - sub)))
            break;
        const std::size_t content_at = sub + static_cast<std::size_t>(h->header);
        const std::int64_t content =
            to_end ? static_cast<std::int64_t>(bytes.size()) - static_cast<std::int64_t>(content_at)
                   : h->content;
        if (content < 0) break;
        if (h->type == tag("ihdr")) {
            if (!to_end && content != 14) break;
            if (!r.has(content_at, 14)) break;
            out.channels = static_cast<std::int64_t>(r.be(content_at + 8, 2));
            out.bit_depth = static_cast<std::int8_t>(r.byte(content_at + 10)) + 1;
        } else if (h->type == tag("colr")) {
            if (content < 3 || !r.has(content_at, 3)) break;
            Colr colr{r.byte(content_at), r.byte(content_at + 2) == 1, std::nullopt};
            colrs.push_back(colr);
            if (colr.method == 1) {
                if (content < 7 || !r.has(content_at + 3, 4)) break;
                colrs.back().enum_cs = static_cast<std::int64_t>(r.be(content_at + 3, 4));
            }
        } else if (h->type == tag("bpcc")) {
            out.bpcc_present = true;
        }
        if (to_end) break;
        if (!r.has(content_at, static_cast<std::size_t>(content))) break;
        sub = content_at + static_cast<std::size_t>(content);
    }

    if (!colrs.empty()) {
        out.colr_count = static_cast<std::int64_t>(colrs.size());
        out.approx_count =
            std::count_if(colrs.begin(), colrs.end(), [](const Colr& c) { return c.approx; });
        if (out.approx_count > 0) {
            const auto first =
                std::find_if(colrs.begin(), colrs.end(), [](const Colr& c) { return c.approx; });
            out.colr_method = first->method;
            for (const Colr& c : colrs)
                if (c.approx && c.method == 1) {
                    out.colr_enum_cs = c.enum_cs;
                    break;
                }
        } else if (colrs.size() == 1) {
            out.colr_method = colrs.front().method;
            if (colrs.front().method == 1) out.colr_enum_cs = colrs.front().enum_cs;
        }
    }
    return out;
}

}  // namespace zandor_validation::bridge::jpeg2000
