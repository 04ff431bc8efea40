// `add_line_classification`: hang an item classification and its scheme on one line.
//
// A new scheme or version is written as an attribute, and the writer puts a
// new attribute on the first classification that lacks it. So that the scheme
// and version land on the new classification, the classifications that lack
// one of them are taken off and written again after the ones that carry them.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/add_line_classification.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"
#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::add_line_classification {

namespace {
constexpr std::string_view ALIASES[] = {"add classification", "commodity code",
                                        "customs tariff number", "eCl@ss"};

using tovik_format_en16931::terms::Values;
using tovik_format_en16931::terms::invoice::Invoice;

// One classification: its identifier, scheme and version, and its element.
struct Entry {
    std::string identifier;
    std::optional<std::string> scheme;
    std::optional<std::string> version;
    tovik_format_en16931::value::ByteRange element{};
    bool operator==(const Entry& other) const {
        return identifier == other.identifier && scheme == other.scheme && version == other.version;
    }
};

std::optional<std::string> on(const Values& values,
                              const tovik_format_en16931::value::ByteRange& element) {
    for (const auto& v : values)
        if (v.element == element) return v.text;
    return std::nullopt;
}

// The line's classifications in document order.
std::vector<Entry> entries_of(const Invoice& invoice, std::size_t at) {
    std::vector<Entry> out;
    const auto& item = invoice.lines[at].item;
    if (!item) return out;
    for (const auto& id : item->classification_identifiers)
        out.push_back(Entry{id.text, on(item->classification_schemes, id.element),
                            on(item->classification_scheme_versions, id.element), id.element});
    return out;
}

// Writes one classification after the line's last one.
std::expected<void, MetaError> append(Run& run, std::size_t at, const Entry& entry) {
    const std::string item = fmt::format("/BG-25[{}]/BG-31", at);
    auto count = [&](Values tovik_format_en16931::terms::lines::ItemInformation::*list)
        -> std::expected<std::size_t, MetaError> {
        const auto now_read = TOVIK_TRY(run.invoice());
        const auto& now = *now_read;
        const auto& info = now.lines[at].item;
        return info ? ((*info).*list).size() : std::size_t{0};
    };
    using Info = tovik_format_en16931::terms::lines::ItemInformation;
    const std::size_t n = TOVIK_TRY(count(&Info::classification_identifiers));
    TOVIK_TRY_VOID(
        run.set(fmt::format("{}/BT-158#{}", item, n), entry.identifier, Subject::given("BT-158")));
    if (entry.scheme) {
        const std::size_t m = TOVIK_TRY(count(&Info::classification_schemes));
        TOVIK_TRY_VOID(run.set(fmt::format("{}/BT-158-1#{}", item, m), *entry.scheme,
                               Subject::given("BT-158-1")));
    }
    if (entry.version) {
        const std::size_t c = TOVIK_TRY(count(&Info::classification_scheme_versions));
        TOVIK_TRY_VOID(run.set(fmt::format("{}/BT-158-2#{}", item, c), *entry.version,
                               Subject::given("BT-158-2")));
    }
    return {};
}

// Whether the element's start tag carries no attribute beyond those read as
// the classification's scheme and version.
bool only_known_attributes(std::string_view text, const Entry& entry) {
    if (entry.element.end > text.size() || entry.element.start >= entry.element.end) return false;
    const std::string_view element =
        text.substr(entry.element.start, entry.element.end - entry.element.start);
    std::size_t attributes = 0;
    char quote = 0;
    for (char c : element.substr(0, element.find('>'))) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
            ++attributes;
        }
    }
    return attributes == (entry.scheme ? 1u : 0u) + (entry.version ? 1u : 0u);
}

MetaError cannot_rearrange() { return MetaError::refused(Refused{}); }
}  // namespace

std::string_view AddLineClassification::label() {
    return "Attach an item classification to a line";
}
std::string_view AddLineClassification::doc() {
    return " Hangs an item classification and its scheme on one line.\n";
}
std::span<const std::string_view> AddLineClassification::aliases() { return ALIASES; }
std::span<const std::string_view> AddLineClassification::fixes() { return {}; }

std::string Refused::message() const {
    return "the classifications of the line cannot be rewritten without losing data";
}

std::expected<void, MetaError> apply(const AddLineClassification& record, Run& run) {
    auto read = TOVIK_TRY(header_util::read(run));
    const auto at = TOVIK_TRY(record.line.resolve(read.invoice));
    const std::vector<Entry> existing = entries_of(read.invoice, at);

    // An empty scheme or version writes nothing.
    Entry added{std::string(text::trim(record.identifier)),
                std::string(text::trim(record.scheme)),
                std::nullopt,
                {}};
    if (added.scheme->empty()) added.scheme.reset();
    if (record.scheme_version && !text::trim(*record.scheme_version).empty())
        added.version = std::string(text::trim(*record.scheme_version));

    // The classifications from `first` on are rewritten: every one before it
    // carries each attribute that a later one carries.
    std::size_t first = existing.size();
    bool scheme = added.scheme.has_value();
    bool version = added.version.has_value();
    for (bool moved = true; moved;) {
        moved = false;
        for (std::size_t i = 0; i < first; ++i) {
            if ((scheme && !existing[i].scheme) || (version && !existing[i].version)) {
                for (std::size_t j = i; j < first; ++j) {
                    scheme = scheme || existing[j].scheme;
                    version = version || existing[j].version;
                }
                first = i;
                moved = true;
                break;
            }
        }
    }

    std::vector<Entry> rewritten(existing.begin() + static_cast<std::ptrdiff_t>(first),
                                 existing.end());
    for (const auto& entry : rewritten)
        if (!only_known_attributes(run.text(), entry)) return std::unexpected(cannot_rearrange());
    for (std::size_t k = existing.size(); k-- > first;) {
        auto done = run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteValue{
                                 fmt::format("/BG-25[{}]/BG-31/BT-158#{}", at, k)}},
                             Subject::structure());
        if (!done) return std::unexpected(std::move(done).error());
    }
    rewritten.push_back(added);
    std::stable_sort(rewritten.begin(), rewritten.end(), [](const Entry& a, const Entry& b) {
        auto rank = [](const Entry& e) { return (e.scheme ? 0 : 2) + (e.version ? 0 : 1); };
        return rank(a) < rank(b);
    });
    for (const auto& entry : rewritten) TOVIK_TRY_VOID(append(run, at, entry));

    // Every scheme and version must stand on its own classification.
    const auto now_read = TOVIK_TRY(run.invoice());
    const auto& now = *now_read;
    std::vector<Entry> expected(existing.begin(),
                                existing.begin() + static_cast<std::ptrdiff_t>(first));
    expected.insert(expected.end(), rewritten.begin(), rewritten.end());
    if (entries_of(now, at) != expected) return std::unexpected(cannot_rearrange());
    return {};
}

std::string headline(const AddLineClassification& record) {
    return fmt::format("Classify line {}", record.line.id);
}

std::vector<action::Argument> arguments(const AddLineClassification& record) {
    return {action::Argument::plain(fmt::format("{} {}", record.scheme, record.identifier))};
}

}  // namespace tovik_commands::meta::add_line_classification
