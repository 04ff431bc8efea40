// Embedded file streams and the nested validation of embedded PDFs on the
// validating thread, with the outer run's per-thread state saved around it.

#include <zandor_validation/bridge/external.hpp>

#include <atomic>

#include <tovik_common/fatal.hpp>
#include <zandor_model/registry.hpp>
#include <zandor_profile/profile.hpp>
#include <zandor_validation/bridge/font.hpp>
#include <zandor_validation/bridge/glyph.hpp>
#include <zandor_validation/bridge/op.hpp>
#include <zandor_validation/engine.hpp>
#include <zandor_validation/validate.hpp>

#include "bridge.hpp"

namespace zandor_validation::bridge::external {

namespace {

std::atomic<NestedSourcesProvider> PROVIDER{nullptr};

struct NestedValidator {
    zandor_model::TypeRegistry registry;
    std::vector<zandor_profile::Profile> profiles;
};

std::optional<NestedValidator> build_nested(NestedSourcesProvider provider) {
    const NestedSources sources = provider();
    auto registry = zandor_model::TypeRegistry::from_sources(sources.definitions);
    if (!registry) return std::nullopt;
    NestedValidator v{std::move(*registry), {}};
    for (std::string_view text : sources.profiles) {
        auto profile = zandor_profile::Profile::from_xml(text);
        if (!profile) return std::nullopt;
        v.profiles.push_back(std::move(*profile));
    }
    return v;
}

// Built once per thread, also when the sources are broken. While no sources
// are installed nothing is kept, so that the first check after they are
// installed builds the validator.
const std::optional<NestedValidator>& nested_validator() {
    static const std::optional<NestedValidator> NONE;
    static thread_local std::optional<std::optional<NestedValidator>> NESTED;
    if (!NESTED) {
        const NestedSourcesProvider provider = PROVIDER.load();
        if (!provider) return NONE;
        NESTED.emplace(build_nested(provider));
    }
    return *NESTED;
}

thread_local int DEPTH = 0;

// Saves the outer run's per-thread state and writes it back when the nested
// runs are over, whatever they left behind.
class SavedState {
  public:
    // The outer document's Separation records and font tables (programs,
    // ToUnicode maps, declared widths and encodings, glyphs shown, decoded
    // CMaps, glyph maps and widths) are set aside for the nested run, which
    // starts with empty ones, and come back afterwards.
    SavedState()
        : part_(FLAVOUR_PART),
          separations_(op::take_separations()),
          fonts_(font::take_font_tables()),
          dictionaries_(font::take_dictionary_tables()),
          glyphs_(font::take_used_glyphs()),
          decoded_(font::take_decoded_tables()) {
        ++DEPTH;
    }
    ~SavedState() {
        --DEPTH;
        FLAVOUR_PART = part_;
        op::restore_separations(std::move(separations_));
        font::restore_font_tables(std::move(fonts_));
        font::restore_dictionary_tables(std::move(dictionaries_));
        font::restore_used_glyphs(std::move(glyphs_));
        font::restore_decoded_tables(std::move(decoded_));
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

  private:
    std::uint8_t part_;
    op::SeparationTables separations_;
    font::FontTables fonts_;
    font::DictionaryTables dictionaries_;
    font::UsedGlyphs glyphs_;
    std::shared_ptr<font::DecodedTables> decoded_;
};

class GfEmbeddedFile final : public ModelObject {
  public:
    GfEmbeddedFile(Doc doc, StreamPtr stream) : doc_(std::move(doc)), stream_(std::move(stream)) {}
    std::string_view type_name() const override { return "EmbeddedFile"; }
    Prop property(std::string_view name) const override {
        if (name == "Subtype") return name_value(*doc_, stream_->dict, "Subtype");
        if (name == "isValidPDFA12") return boolean(nested(pdfa12_, {"PDFA_1_B", "PDFA_2_B"}));
        if (name == "isValidPDFA124")
            return boolean(nested(pdfa124_, {"PDFA_1_B", "PDFA_2_B", "PDFA_4"}));
        return std::nullopt;
    }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return identity(stream_.get(), ID_EMBEDDED_FILE); }

  private:
    struct Cache {
        std::optional<bool> verdict;
        bool taken = false;
    };

    bool nested(Cache& cache, std::initializer_list<std::string_view> flavours) const;
    bool run(std::initializer_list<std::string_view> flavours) const;

    Doc doc_;
    StreamPtr stream_;
    mutable Cache pdfa12_;
    mutable Cache pdfa124_;
};

bool GfEmbeddedFile::nested(Cache& cache, std::initializer_list<std::string_view> flavours) const {
    if (cache.taken) tovik_common::fatal("embedded-file verdict asked for during its own check");
    if (cache.verdict) return *cache.verdict;
    cache.taken = true;
    const bool verdict = run(flavours);
    cache.taken = false;
    cache.verdict = verdict;
    return verdict;
}

bool GfEmbeddedFile::run(std::initializer_list<std::string_view> flavours) const {
    // A file nested too deep is not loaded at all.
    if (DEPTH >= MAX_NESTING_DEPTH) return false;
    // Decoding draws from the running validation's budget, shared by every level.
    auto bytes = decode(*doc_, *stream_);
    if (!bytes) return false;
    const SavedState saved;
    auto loaded = PdfDocument::from_bytes(std::move(*bytes));
    if (!loaded) return false;
    const auto document = std::make_shared<const PdfDocument>(std::move(*loaded));
    const auto& validator = nested_validator();
    if (!validator) return false;
    for (std::string_view key : flavours) {
        const zandor_profile::Profile* profile = nullptr;
        for (const auto& p : validator->profiles)
            if (p.flavour == key) {
                profile = &p;
                break;
            }
        if (!profile) continue;
        FLAVOUR_PART = flavour_part(key);
        font::reset_state();
        op::reset_state();
        const Engine engine(*profile, validator->registry);
        const ValidationResult result = engine.run_with(cos::cos_document(document), 0);
        if (result.compliant && result.errors.empty()) return true;
    }
    return false;
}

constexpr std::string_view EF_KEYS[] = {"F", "UF", "DOS", "Mac", "Unix"};

}  // namespace

void set_nested_sources(NestedSourcesProvider provider) { PROVIDER.store(provider); }

int nesting_depth() { return DEPTH; }

Links ef_files(const Doc& document, const CosDict& file_spec) {
    DictPtr ef = dict_entry(*document, file_spec, "EF");
    if (!ef) return {};
    Links out;
    for (std::string_view key : EF_KEYS)
        if (StreamPtr s = stream_entry(*document, *ef, key))
            out.push_back(std::make_shared<GfEmbeddedFile>(document, std::move(s)));
    return out;
}

}  // namespace zandor_validation::bridge::external
