#pragma once

// Embedded files and the nested validation of embedded PDFs.

#include <string_view>
#include <vector>

namespace zandor_validation::bridge::external {

// Deepest level of embedded files that is loaded and validated: the files
// embedded in the validated document are level 1. A file nested deeper is
// judged not valid without being loaded.
inline constexpr int MAX_NESTING_DEPTH = 3;

// The texts the nested validator is built from: the eight object-model
// definition texts (base, COS, external, operator, PD, structure analysis,
// structure elements, XMP) and the PDF/A-1b, PDF/A-2b and PDF/A-4 profiles,
// in that order. The texts must live as long as the process.
struct NestedSources {
    std::vector<std::string_view> definitions;
    std::vector<std::string_view> profiles;
};
using NestedSourcesProvider = NestedSources (*)();

// Names where the nested validator's texts come from. Each thread builds its
// nested validator once, on first use, from the provider set at that time;
// without a provider every embedded-file check answers false.
void set_nested_sources(NestedSourcesProvider provider);

// How many nested validations are running on this thread.
int nesting_depth();

}  // namespace zandor_validation::bridge::external
