#include <einvoice_catalog/catalog.hpp>

#include <algorithm>
#include <array>
#include <string>

namespace einvoice_catalog {

using einvoice_core::Claim;
using einvoice_core::ClaimKind;
using einvoice_core::Format;
using einvoice_core::Grammar;
using einvoice_core::Selection;
using einvoice_core::Step;
namespace rules = einvoice_rules_core;
namespace schemas = schemas_core;

namespace {

constexpr std::string_view UBL_ROOTS[] = {"Invoice", "CreditNote"};
constexpr std::string_view UBL_CLAIM[] = {"CustomizationID"};
constexpr std::string_view UBL_PROCESS[] = {"ProfileID"};
const schemas::Target* const UBL_TARGETS[] = {&schemas::UBL_INVOICE, &schemas::UBL_CREDITNOTE};

constexpr std::string_view CII_ROOTS[] = {"CrossIndustryInvoice"};
constexpr std::string_view CII_CLAIM[] = {"ExchangedDocumentContext",
                                          "GuidelineSpecifiedDocumentContextParameter", "ID"};
constexpr std::string_view CII_PROCESS[] = {
    "ExchangedDocumentContext", "BusinessProcessSpecifiedDocumentContextParameter", "ID"};
const schemas::Target* const CII_TARGETS[] = {&schemas::CII_D16B};

// French CTC billing frameworks.
constexpr std::string_view FRENCH_PROCESSES[] = {"b1", "s1", "m1", "b2", "s2", "m2", "s3",
                                                 "b4", "s4", "m4", "s5", "s6", "b7", "s7",
                                                 "b8", "s8", "m8", "b9", "s9", "m9"};

constexpr std::string_view XRECHNUNG_TERMS[] = {"BT-10", "BT-37", "BT-38", "BT-41", "BT-42",
                                                "BT-43", "BT-52", "BT-53", "BT-119"};
constexpr std::string_view XRECHNUNG_GROUPS[] = {"BG-6", "BG-16"};
constexpr std::string_view FRENCH_TERMS[] = {"BT-23", "BT-30"};

// The Peppol rules XRechnung takes over (the same ids for UBL and CII).
constexpr std::string_view XRECHNUNG_PEPPOL_IDS[] = {
    "PEPPOL-EN16931-R001", "PEPPOL-EN16931-R005", "PEPPOL-EN16931-R008", "PEPPOL-EN16931-R010",
    "PEPPOL-EN16931-R020", "PEPPOL-EN16931-R040", "PEPPOL-EN16931-R041", "PEPPOL-EN16931-R042",
    "PEPPOL-EN16931-R043", "PEPPOL-EN16931-R044", "PEPPOL-EN16931-R046", "PEPPOL-EN16931-R053",
    "PEPPOL-EN16931-R054", "PEPPOL-EN16931-R055", "PEPPOL-EN16931-R061", "PEPPOL-EN16931-R101",
    "PEPPOL-EN16931-R110", "PEPPOL-EN16931-R111", "PEPPOL-EN16931-R120", "PEPPOL-EN16931-R121",
    "PEPPOL-EN16931-R130"};
const Selection XRECHNUNG_SELECTION_CII{"Peppol BIS 3.0 (XRechnung selection, CII)",
                                        XRECHNUNG_PEPPOL_IDS};
const Selection XRECHNUNG_SELECTION_UBL{"Peppol BIS 3.0 (XRechnung selection)",
                                        XRECHNUNG_PEPPOL_IDS};

constexpr Claim XRECHNUNG[] = {{ClaimKind::Contains, "xrechnung"}};
constexpr Claim PEPPOL[] = {{ClaimKind::Contains, "peppol.eu:2017:poacc:billing"}};
constexpr Claim CTC_EXTENDED[] = {{ClaimKind::Contains, "extended-ctc-fr"}};
constexpr Claim MINIMUM[] = {{ClaimKind::Contains, ":minimum"}};
constexpr Claim BASIC_WL[] = {{ClaimKind::Contains, ":basicwl"}};
constexpr Claim BASIC[] = {{ClaimKind::Contains, ":basic"}};
constexpr Claim EXTENDED[] = {{ClaimKind::Contains, ":extended"}};
constexpr Claim EN16931[] = {{ClaimKind::Prefix, "urn:cen.eu:en16931:2017"}};

const Step XRECHNUNG_CII_STEPS[] = {{&rules::CEN_CII, nullptr},
                                    {&rules::XRECHNUNG_CII, nullptr},
                                    {&rules::PEPPOL_CII, &XRECHNUNG_SELECTION_CII}};
const Step PEPPOL_CII_STEPS[] = {{&rules::CEN_CII_PEPPOL, nullptr}, {&rules::PEPPOL_CII, nullptr}};
const Step CTC_CII_EXTENDED_STEPS[] = {{&rules::CTC_FR_EXTENDED_CII, nullptr},
                                       {&rules::BR_FR_FLUX2_CII, nullptr}};
const Step MINIMUM_STEPS[] = {{&rules::FACTURX_MINIMUM, nullptr}};
const Step CTC_BASIC_WL_STEPS[] = {{&rules::FACTURX_BASIC_WL, nullptr},
                                   {&rules::BR_FR_FLUX2_FACTURX, nullptr}};
const Step BASIC_WL_STEPS[] = {{&rules::FACTURX_BASIC_WL, nullptr}};
const Step BASIC_STEPS[] = {{&rules::FACTURX_BASIC, nullptr}};
const Step CTC_EXTENDED_STEPS[] = {{&rules::FACTURX_EXTENDED, nullptr},
                                   {&rules::BR_FR_FLUX2_FACTURX, nullptr}};
const Step EXTENDED_STEPS[] = {{&rules::FACTURX_EXTENDED, nullptr}};
const Step CTC_EN16931_STEPS[] = {{&rules::FACTURX_EN16931, nullptr},
                                  {&rules::BR_FR_FLUX2_FACTURX, nullptr}};
const Step EN16931_FACTURX_STEPS[] = {{&rules::FACTURX_EN16931, nullptr}};
const Step CTC_CII_EN16931_STEPS[] = {{&rules::CEN_CII_FNFE, nullptr},
                                      {&rules::BR_FR_FLUX2_CII, nullptr}};
const Step EN16931_CII_STEPS[] = {{&rules::CEN_CII, nullptr}};
const Step XRECHNUNG_UBL_STEPS[] = {{&rules::CEN_UBL, nullptr},
                                    {&rules::XRECHNUNG_UBL, nullptr},
                                    {&rules::PEPPOL_UBL, &XRECHNUNG_SELECTION_UBL}};
const Step PEPPOL_UBL_STEPS[] = {{&rules::CEN_UBL_PEPPOL, nullptr}, {&rules::PEPPOL_UBL, nullptr}};
const Step CTC_UBL_EXTENDED_STEPS[] = {{&rules::CTC_FR_EXTENDED_UBL, nullptr},
                                       {&rules::BR_FR_FLUX2_UBL, nullptr}};
const Step CTC_UBL_EN16931_STEPS[] = {{&rules::CEN_UBL_FNFE, nullptr},
                                      {&rules::BR_FR_FLUX2_UBL, nullptr}};
const Step EN16931_UBL_STEPS[] = {{&rules::CEN_UBL, nullptr}};

// One row; the fields that most rows leave empty have defaults.
struct Row {
    std::string_view id;
    std::string_view family;
    std::string_view description;
    std::string_view rules_version;
    std::string_view spec_version;
    const Grammar* grammar;
    std::span<const Claim> claims;
    std::span<const Step> steps;
    std::span<const std::string_view> processes = {};
    std::optional<bool> in_pdf = std::nullopt;
    const schemas::Target* xsd_override = nullptr;
    std::span<const std::string_view> required_terms = {};
    std::span<const std::string_view> required_groups = {};
};

constexpr std::string_view XRECHNUNG_FAMILY = "XRechnung";
constexpr std::string_view PEPPOL_FAMILY = "Peppol BIS Billing 3.0";
constexpr std::string_view CTC_FAMILY = "France CTC";
constexpr std::string_view FACTURX_FAMILY = "Factur-X / ZUGFeRD";
constexpr std::string_view CEN_FAMILY = "EN 16931 (CEN)";

Format make(const Row& r) {
    return Format{r.id,           r.family,         r.description,     r.rules_version,
                  r.spec_version, r.required_terms, r.required_groups, r.grammar,
                  r.claims,       r.processes,      r.steps,           r.xsd_override,
                  r.in_pdf};
}

const std::array<Format, 18> TABLE = {
    make({.id = "xrechnung-cii",
          .family = XRECHNUNG_FAMILY,
          .description = "XRechnung 3.0.x: CEN core + German BR-DE + Peppol BIS rules, CII",
          .rules_version = "2.5.0",
          .spec_version = "3.0",
          .grammar = &CII,
          .claims = XRECHNUNG,
          .steps = XRECHNUNG_CII_STEPS,
          .required_terms = XRECHNUNG_TERMS,
          .required_groups = XRECHNUNG_GROUPS}),
    make({.id = "peppol-bis3-cii",
          .family = PEPPOL_FAMILY,
          .description = "Peppol BIS Billing 3.0: CEN core + Peppol/national rules, CII",
          .rules_version = "3.0.20",
          .spec_version = "3.0.20",
          .grammar = &CII,
          .claims = PEPPOL,
          .steps = PEPPOL_CII_STEPS}),
    make({.id = "fr-ctc-cii-extended",
          .family = CTC_FAMILY,
          .description = "EXTENDED-CTC-FR profile of the French CTC flux (CII)",
          .rules_version = "1.4.0.02",
          .spec_version = "1.4",
          .grammar = &CII,
          .claims = CTC_EXTENDED,
          .steps = CTC_CII_EXTENDED_STEPS,
          .xsd_override = &schemas::FACTURX_EXTENDED_CTC,
          .required_terms = FRENCH_TERMS}),
    make({.id = "facturx-minimum",
          .family = FACTURX_FAMILY,
          .description = "Factur-X/ZUGFeRD profile MINIMUM (not EN 16931 compliant)",
          .rules_version = "2.5.2",
          .spec_version = "2.5.2",
          .grammar = &CII,
          .claims = MINIMUM,
          .steps = MINIMUM_STEPS}),
    make({.id = "fr-ctc-facturx-basicwl",
          .family = CTC_FAMILY,
          .description = "Factur-X profile BASIC WL in the French CTC flux",
          .rules_version = "1.4.0.02",
          .spec_version = "1.4",
          .grammar = &CII,
          .claims = BASIC_WL,
          .steps = CTC_BASIC_WL_STEPS,
          .processes = FRENCH_PROCESSES,
          .required_terms = FRENCH_TERMS}),
    make({.id = "facturx-basic-wl",
          .family = FACTURX_FAMILY,
          .description = "Factur-X/ZUGFeRD profile BASIC WL (not EN 16931 compliant)",
          .rules_version = "2.5.2",
          .spec_version = "2.5.2",
          .grammar = &CII,
          .claims = BASIC_WL,
          .steps = BASIC_WL_STEPS}),
    make({.id = "facturx-basic",
          .family = FACTURX_FAMILY,
          .description = "Factur-X/ZUGFeRD profile BASIC (EN 16931 rules included)",
          .rules_version = "2.5.2",
          .spec_version = "2.5.2",
          .grammar = &CII,
          .claims = BASIC,
          .steps = BASIC_STEPS}),
    make({.id = "fr-ctc-facturx-extended",
          .family = CTC_FAMILY,
          .description = "Factur-X profile EXTENDED in the French CTC flux",
          .rules_version = "1.4.0.02",
          .spec_version = "1.4",
          .grammar = &CII,
          .claims = EXTENDED,
          .steps = CTC_EXTENDED_STEPS,
          .processes = FRENCH_PROCESSES,
          .xsd_override = &schemas::FACTURX_EXTENDED_CTC,
          .required_terms = FRENCH_TERMS}),
    make({.id = "facturx-extended",
          .family = FACTURX_FAMILY,
          .description = "Factur-X/ZUGFeRD profile EXTENDED (EN 16931 rules included)",
          .rules_version = "2.5.2",
          .spec_version = "2.5.2",
          .grammar = &CII,
          .claims = EXTENDED,
          .steps = EXTENDED_STEPS,
          .xsd_override = &schemas::FACTURX_EXTENDED}),
    make({.id = "fr-ctc-facturx-en16931",
          .family = CTC_FAMILY,
          .description = "Factur-X profile EN 16931 in the French CTC flux",
          .rules_version = "1.4.0.02",
          .spec_version = "1.4",
          .grammar = &CII,
          .claims = EN16931,
          .steps = CTC_EN16931_STEPS,
          .processes = FRENCH_PROCESSES,
          .in_pdf = true,
          .required_terms = FRENCH_TERMS}),
    make({.id = "facturx-en16931",
          .family = FACTURX_FAMILY,
          .description = "Factur-X/ZUGFeRD profile EN 16931 (EN 16931 rules included)",
          .rules_version = "2.5.2",
          .spec_version = "2.5.2",
          .grammar = &CII,
          .claims = EN16931,
          .steps = EN16931_FACTURX_STEPS,
          .in_pdf = true}),
    make({.id = "fr-ctc-cii-en16931",
          .family = CTC_FAMILY,
          .description = "EN 16931 invoice in the French CTC flux (CII)",
          .rules_version = "1.4.0.02",
          .spec_version = "1.4",
          .grammar = &CII,
          .claims = EN16931,
          .steps = CTC_CII_EN16931_STEPS,
          .processes = FRENCH_PROCESSES,
          .in_pdf = false,
          .required_terms = FRENCH_TERMS}),
    make({.id = "en16931-cii",
          .family = CEN_FAMILY,
          .description = "CEN EN 16931 core rules, CII binding",
          .rules_version = "1.3.16",
          .spec_version = "1.3.16",
          .grammar = &CII,
          .claims = EN16931,
          .steps = EN16931_CII_STEPS,
          .in_pdf = false}),
    make({.id = "xrechnung-ubl",
          .family = XRECHNUNG_FAMILY,
          .description = "XRechnung 3.0.x: CEN core + German BR-DE + Peppol BIS rules, UBL",
          .rules_version = "2.5.0",
          .spec_version = "3.0",
          .grammar = &UBL,
          .claims = XRECHNUNG,
          .steps = XRECHNUNG_UBL_STEPS,
          .required_terms = XRECHNUNG_TERMS,
          .required_groups = XRECHNUNG_GROUPS}),
    make({.id = "peppol-bis3",
          .family = PEPPOL_FAMILY,
          .description = "Peppol BIS Billing 3.0: CEN core + Peppol/national rules, UBL",
          .rules_version = "3.0.20",
          .spec_version = "3.0.20",
          .grammar = &UBL,
          .claims = PEPPOL,
          .steps = PEPPOL_UBL_STEPS}),
    make({.id = "fr-ctc-ubl-extended",
          .family = CTC_FAMILY,
          .description = "EXTENDED-CTC-FR profile of the French CTC flux (UBL)",
          .rules_version = "1.4.0.02",
          .spec_version = "1.4",
          .grammar = &UBL,
          .claims = CTC_EXTENDED,
          .steps = CTC_UBL_EXTENDED_STEPS,
          .required_terms = FRENCH_TERMS}),
    make({.id = "fr-ctc-ubl-en16931",
          .family = CTC_FAMILY,
          .description = "EN 16931 invoice in the French CTC flux (UBL)",
          .rules_version = "1.4.0.02",
          .spec_version = "1.4",
          .grammar = &UBL,
          .claims = EN16931,
          .steps = CTC_UBL_EN16931_STEPS,
          .processes = FRENCH_PROCESSES,
          .required_terms = FRENCH_TERMS}),
    make({.id = "en16931-ubl",
          .family = CEN_FAMILY,
          .description = "CEN EN 16931 core rules, UBL binding",
          .rules_version = "1.3.16",
          .spec_version = "1.3.16",
          .grammar = &UBL,
          .claims = EN16931,
          .steps = EN16931_UBL_STEPS}),
};

// Table positions in detection order: the more specific rows first.
constexpr std::array<std::string_view, 18> DETECTION_ORDER = {"xrechnung-cii",
                                                              "peppol-bis3-cii",
                                                              "fr-ctc-cii-extended",
                                                              "facturx-minimum",
                                                              "fr-ctc-facturx-basicwl",
                                                              "facturx-basic-wl",
                                                              "facturx-basic",
                                                              "fr-ctc-facturx-extended",
                                                              "facturx-extended",
                                                              "fr-ctc-facturx-en16931",
                                                              "facturx-en16931",
                                                              "fr-ctc-cii-en16931",
                                                              "en16931-cii",
                                                              "xrechnung-ubl",
                                                              "peppol-bis3",
                                                              "fr-ctc-ubl-extended",
                                                              "fr-ctc-ubl-en16931",
                                                              "en16931-ubl"};

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Families not in this list have no rank and sort before every ranked one.
int family_rank(std::string_view family) {
    constexpr std::string_view RANKED[] = {CEN_FAMILY, XRECHNUNG_FAMILY, FACTURX_FAMILY,
                                           PEPPOL_FAMILY, CTC_FAMILY};
    for (int i = 0; i < 5; ++i) {
        if (RANKED[i] == family) return i;
    }
    return -1;
}

}  // namespace

const Grammar UBL{UBL_ROOTS, UBL_CLAIM, UBL_PROCESS, UBL_TARGETS};
const Grammar CII{CII_ROOTS, CII_CLAIM, CII_PROCESS, CII_TARGETS};

std::span<const Format> FORMATS() { return TABLE; }

const Format* by_id(std::string_view id) {
    for (const Format& f : TABLE) {
        if (f.id == id) return &f;
    }
    return nullptr;
}

const Format* find(std::string_view root, std::string_view claimed, std::string_view process,
                   bool in_pdf) {
    const std::string claimed_lower = ascii_lower(claimed);
    const std::string process_lower = ascii_lower(process);
    for (std::string_view id : DETECTION_ORDER) {
        const Format* f = by_id(id);
        if (f->fits(root, claimed_lower, process_lower, in_pdf)) return f;
    }
    return nullptr;
}

std::vector<const Format*> formats() {
    std::vector<const Format*> out;
    out.reserve(TABLE.size());
    for (const Format& f : TABLE) out.push_back(&f);
    std::ranges::sort(out, [](const Format* a, const Format* b) {
        const int ra = family_rank(a->family);
        const int rb = family_rank(b->family);
        if (ra != rb) return ra < rb;
        return a->id < b->id;
    });
    return out;
}

const Grammar* grammar(std::string_view root) {
    if (UBL.accepts(root)) return &UBL;
    if (CII.accepts(root)) return &CII;
    return nullptr;
}

std::vector<const schemas::Target*> targets() {
    std::vector<const schemas::Target*> out(UBL_TARGETS, UBL_TARGETS + 2);
    out.push_back(&schemas::CII_D16B);
    for (const Format& f : TABLE) {
        if (f.xsd_override != nullptr) out.push_back(f.xsd_override);
    }
    return out;
}

}  // namespace einvoice_catalog
