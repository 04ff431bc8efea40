#include <tovik_examples/examples.hpp>

#include <einvoice_catalog/catalog.hpp>
#include <tovik_common/fatal.hpp>

#include <embedded/example_derived.hpp>
#include <embedded/example_samples.hpp>

#include <algorithm>
#include <optional>

namespace tovik_examples {

namespace {

struct Row {
    std::string_view format;
    std::string_view syntax;
    std::string_view file;
    std::string_view embedded;  // path in the embedded table
};

// The published samples by their path below the artefacts' samples; the
// derived ones (made from a published sample by editing actions, where no
// sample of the format is published) by their path below data/.
constexpr Row ROWS[] = {
    {"en16931-ubl", "UBL", "ubl-tc434-example9.xml",
     "cen-en16931/ubl/examples/ubl-tc434-example9.xml"},
    {"en16931-cii", "CII", "EN16931_Einfach.cii.xml", "cen-en16931/cii/examples/CII_example4.xml"},
    {"xrechnung-ubl", "UBL", "XRECHNUNG_Einfach.ubl.xml", "XRECHNUNG_Einfach.ubl.xml"},
    {"xrechnung-cii", "CII", "XRECHNUNG_Einfach.cii.xml", "XRECHNUNG_Einfach.cii.xml"},
    {"facturx-basic", "CII", "factur-x-1.xml", "factur-x-1.xml"},
    {"peppol-bis3", "UBL", "BIS_Billing_30-InomstatligFakturering.xml",
     "cen-en16931/test/testfiles/BIS_Billing_30-InomstatligFakturering.xml"},
    {"fr-ctc-ubl-en16931", "UBL", "france-ctc-ubl.xml",
     "fnfe-france-rfe/FNFE_RFE_INVOICE/Z.example/TEST/UBL/EN16931/"
     "UC1_F202500003_00-INV_20250701_EN16931_UBL_Commentee.xml"},
    {"fr-ctc-cii-en16931", "CII", "france-ctc-cii.xml", "france-ctc-cii.xml"},
};

std::optional<std::string_view> embedded_text(std::string_view path) {
    if (auto text = tovik_common::find_embedded(embedded::example_samples(), path)) return text;
    return tovik_common::find_embedded(embedded::example_derived(), path);
}

std::vector<Example> build() {
    std::vector<Example> out;
    for (const Row& row : ROWS) {
        const auto text = embedded_text(row.embedded);
        if (!text) tovik_common::fatal("an example is missing from the embedded samples");
        out.push_back(Example{row.format, row.syntax, row.file, *text});
    }
    return out;
}

}  // namespace

std::span<const Example> examples() {
    static const std::vector<Example> ALL = build();
    return ALL;
}

const Example* RuleSet::default_example() const {
    const auto cii = std::ranges::find(examples, std::string_view("CII"), &Example::syntax);
    if (cii != examples.end()) return *cii;
    return examples.empty() ? nullptr : examples.front();
}

const std::vector<RuleSet>& rulesets() {
    static const std::vector<RuleSet> SETS = [] {
        std::vector<RuleSet> sets;
        for (const einvoice_core::Format* format : einvoice_catalog::formats()) {
            if (std::ranges::find(sets, format->family, &RuleSet::label) != sets.end()) continue;
            RuleSet set{{}, format->family, format->spec_version};
            for (const Example& e : examples()) {
                const einvoice_core::Format* of = einvoice_catalog::by_id(e.format);
                if (of != nullptr && of->family == format->family) set.examples.push_back(&e);
            }
            if (!set.examples.empty()) sets.push_back(std::move(set));
        }
        return sets;
    }();
    return SETS;
}

}  // namespace tovik_examples
