#pragma once

// Facts of the JP2 file format header (JPEG 2000 Part 1, Annex I) that the
// image checks test, read from the stored bytes without decoding image data.

#include <cstdint>
#include <optional>
#include <span>

namespace zandor_validation::bridge::jpeg2000 {

struct Jpeg2000Header {
    std::int64_t channels = 0;
    std::int64_t bit_depth = 0;
    std::int64_t colr_count = 0;
    std::int64_t approx_count = 0;
    std::int64_t colr_method = 0;
    std::optional<std::int64_t> colr_enum_cs;
    bool bpcc_present = false;

    friend bool operator==(const Jpeg2000Header&, const Jpeg2000Header&) = default;
};

// Never fails: data that is no JP2 file gives the all-zero header, data cut
// short the facts gathered before the cut.
Jpeg2000Header parse(std::span<const std::uint8_t> bytes);

}  // namespace zandor_validation::bridge::jpeg2000
