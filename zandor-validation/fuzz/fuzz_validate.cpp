// Fuzz target for the whole PDF/A validation: each input is a PDF file,
// validated by `validate_bytes_with` (detail 1) against one of the eleven
// carried profiles, chosen by a hash of the input so that a finding repeats
// with the same input. The nested validator of embedded files gets the same
// model and the PDF/A-1b, -2b and -4 profiles. Not part of the CI build.
//
// clang-format off
// How to run (g++ with the sanitizers and the random driver of
// zandor-parser/fuzz stand in for libFuzzer; the profiles are those the
// build generated from sdk/einvoice-rules-pdfa/rules, the model texts those
// of sdk/einvoice-rules-pdfa/model):
//
//   T="tovik-common;tovik-xmltree;zandor-parser;zandor-xmp;zandor-model;zandor-expr;zandor-profile;zandor-validation;zandor-friendly-errors"
//   cmake --preset asan -B build/h-fuzz-asan -DTOVIK_ONLY="$T"
//   cmake --build build/h-fuzz-asan -j4 --target zandor_validation
//   B=build/h-fuzz-asan
//   L="zandor-validation/libzandor_validation.a zandor-profile/libzandor_profile.a zandor-model/libzandor_model.a zandor-expr/libzandor_expr.a zandor-xmp/libzandor_xmp.a zandor-parser/libzandor_parser.a tovik-xmltree/libtovik_xmltree.a tovik-common/libtovik_common.a"
//   I="-Izandor-validation/include -Izandor-parser/include -Izandor-expr/include -Izandor-model/include -Izandor-profile/include -Izandor-xmp/include -Itovik-common/include -Itovik-xmltree/include"
//   D="-DPDFA_DATA_PROFILES=\"$PWD/$B/generated/einvoice-rules-pdfa/profiles\" -DPDFA_DATA_MODEL=\"$PWD/sdk/einvoice-rules-pdfa/model\""
//   g++ -std=c++23 -O1 -g -fsanitize=address,undefined -fno-omit-frame-pointer $D $I zandor-validation/fuzz/fuzz_validate.cpp zandor-parser/fuzz/random_driver.cpp -Wl,--start-group $(for l in $L; do echo $B/$l; done) -Wl,--end-group -lfmt -lz -lpcre2-8 -licui18n -licuuc -licudata -lcrypto -o /tmp/validate_fuzz
//
// Seeds: the PDF/A fixtures of the data tests, for example
//   python3 sdk/einvoice-rules-pdfa/tests/fixtures/make_fixtures.py --out /tmp/pdfa_seeds --node-modules .cache/npm/node_modules
//   /usr/bin/time -v /tmp/validate_fuzz 1800 /tmp/pdfa_seeds/*.pdf
// The driver mutates them (byte flips, cut runs, spliced keywords, numbers and
// copied pieces), ends with "N runs without a crash; slowest input S s" and
// keeps the slowest input in slowest-input.bin; time -v gives the peak RSS.
// clang-format on

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <zandor_model/registry.hpp>
#include <zandor_profile/profile.hpp>
#include <zandor_validation/bridge/external.hpp>
#include <zandor_validation/validate.hpp>

namespace {

constexpr const char* FLAVOURS[] = {"PDFA_1_A", "PDFA_1_B", "PDFA_2_A", "PDFA_2_B",
                                    "PDFA_2_U", "PDFA_3_A", "PDFA_3_B", "PDFA_3_U",
                                    "PDFA_4",   "PDFA_4_E", "PDFA_4_F"};
constexpr const char* LAYERS[] = {"base", "cos", "external", "operator", "pd", "sa", "se", "xmp"};

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::abort();
    }
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Data {
    std::vector<std::string> profile_texts;  // in the order of FLAVOURS
    std::vector<std::string> model_texts;    // in the order of LAYERS
    std::vector<std::string_view> model_views;
    std::optional<zandor_model::TypeRegistry> model;
    std::vector<zandor_profile::Profile> profiles;
};

Data& data() {
    static Data d = [] {
        Data made;
        for (const char* f : FLAVOURS)
            made.profile_texts.push_back(
                read_text(std::filesystem::path(PDFA_DATA_PROFILES) / (std::string(f) + ".xml")));
        for (const char* l : LAYERS)
            made.model_texts.push_back(
                read_text(std::filesystem::path(PDFA_DATA_MODEL) / (std::string(l) + ".mdl")));
        for (const std::string& t : made.model_texts) made.model_views.push_back(t);
        auto model = zandor_model::TypeRegistry::from_sources(made.model_views);
        if (!model) {
            std::fprintf(stderr, "model: %s\n", model.error().display().c_str());
            std::abort();
        }
        made.model = std::move(*model);
        for (const std::string& t : made.profile_texts) {
            auto p = zandor_profile::Profile::from_xml(t);
            if (!p) {
                std::fprintf(stderr, "profile: %s\n", p.error().display().c_str());
                std::abort();
            }
            made.profiles.push_back(std::move(*p));
        }
        return made;
    }();
    return d;
}

zandor_validation::bridge::external::NestedSources nested_sources() {
    const Data& d = data();
    return {d.model_views, {d.profile_texts[1], d.profile_texts[3], d.profile_texts[8]}};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const bool installed = [] {
        zandor_validation::bridge::external::set_nested_sources(&nested_sources);
        return true;
    }();
    (void)installed;
    const Data& d = data();
    // FNV-1a of the input chooses the profile.
    std::uint64_t hash = 1469598103934665603ull;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    const auto& profile = d.profiles[hash % d.profiles.size()];
    auto result = zandor_validation::validate_bytes_with({bytes, size}, profile, *d.model,
                                                         zandor_validation::Detail::Outcomes);
    if (result) (void)result->compliant;
    return 0;
}
