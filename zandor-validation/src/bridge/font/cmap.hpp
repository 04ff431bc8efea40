#pragma once

// CMap model objects: a Type 0 font's /Encoding ("PDCMap"), a CMap it builds
// on through /UseCMap ("PDReferencedCMap") and an embedded CMap's data
// ("CMapFile").

#include "../common.hpp"

namespace zandor_validation::bridge::font {

// The CMap object over a resolved /Encoding or /UseCMap value.
ModelHandle cmap_object(const Doc& document, CosValue value, std::string_view type);

// Writing mode and largest CID declared in an embedded CMap's data.
struct CMapFacts {
    std::int64_t wmode = 0;
    std::int64_t maximal_cid = 0;
};
CMapFacts parse_cmap_file(const PdfDocument& doc, const CosStream& stream);

}  // namespace zandor_validation::bridge::font
