// A test profile with one rule per model type and property, run over a
// document with every document-level structure, as written here and as
// rewritten by qpdf (object streams, cross-reference streams, renumbering).

#include <zandor_validation/bridge/state.hpp>
#include <zandor_validation/validate.hpp>

#include "bridge_fixture_files.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::testing;

struct Asked {
    std::string_view type;
    std::vector<std::string_view> properties;
};

// Every model type of the document level with the properties its rules test.
const Asked ASKED[] = {
    {"CosDocument",
     {"containsEmbeddedFiles", "Marked", "containsInfo", "isOptionalContentPresent",
      "Requirements"}},
    {"CosXRef", {"xrefEOLMarkersComplyPDFA"}},
    {"CosTrailer", {"isEncrypted"}},
    {"CosInfo", {"Title", "Producer", "XMPTitle"}},
    {"CosFileSpecification", {"AFRelationship", "isAssociatedFile", "UF"}},
    {"EmbeddedFile", {"Subtype"}},
    {"PDDocument", {"containsMetadata", "containsStructTreeRoot", "outputColorSpace"}},
    {"PDPage", {"containsAnnotations", "containsGroupCS"}},
    {"CosBBox", {"right", "top"}},
    {"PDLinkAnnot", {"width", "F"}},
    {"PDAnnot", {"Contents", "N_type"}},
    {"PDWidgetAnnot", {"FT", "height"}},
    {"PDXForm", {"Subtype"}},
    {"PDGroup", {"S"}},
    {"PDAction", {"S"}},
    {"PDGoToAction", {"containsStructDestination"}},
    {"PDNamedAction", {"N"}},
    {"PDAdditionalActions", {"parentType", "entries"}},
    {"PDAcroForm", {"containsXFA"}},
    {"PDFormField", {"FT"}},
    {"PDSignatureField", {"FT"}},
    {"PDSignature", {"entries"}},
    {"PKCSDataObject", {"SignerInfoCount"}},
    {"OutputIntents", {"sameOutputProfileIndirect"}},
    {"PDOutputIntent", {"S", "OutputConditionIdentifier"}},
    {"ICCOutputProfile", {"colorSpace", "version", "isValid"}},
    {"PDOCProperties", {"containsConfigs"}},
    {"PDOCConfig", {"Name", "hasDuplicateName", "OCGsNotContainedInOrder", "AS"}},
    {"PDStructTreeRoot", {"kidsStandardTypes"}},
    {"CosUnicodeName", {"internalRepresentation"}},
    {"PDMetadata", {"Filter"}},
    {"MainXMPPackage", {"dc_title"}},
    {"PDFAIdentification", {"part", "conformance"}},
};

const zandor_model::TypeRegistry& registry() {
    static const zandor_model::TypeRegistry r = [] {
        std::string text = "type Object { } ";
        for (const Asked& a : ASKED) text += fmt::format("type {} extends Object {{ }} ", a.type);
        const std::string_view texts[] = {text};
        return *zandor_model::TypeRegistry::from_sources(texts);
    }();
    return r;
}

// Every rule fails and shows its property's value.
zandor_profile::Profile asking_profile() {
    zandor_profile::Profile p;
    p.flavour = "PDFA_3_B";
    std::uint32_t n = 0;
    for (const Asked& a : ASKED)
        for (std::string_view property : a.properties) {
            zandor_profile::Rule rule;
            rule.object = a.type;
            rule.id = {"T", std::string(property), ++n};
            rule.test = "false";
            rule.error.message = "%1";
            rule.error.arguments = {std::string(property)};
            p.rules.push_back(rule);
        }
    return p;
}

struct Expected {
    std::string_view type;
    std::string_view property;
    std::string_view context;  // empty: any
    std::string_view message;
};

constexpr std::string_view DOC = "root/document[0](PDDocument)";
constexpr std::string_view PAGE0 = "root/document[0](PDDocument)/pages[0](PDPage)";
constexpr std::string_view PAGE1 = "root/document[0](PDDocument)/pages[1](PDPage)";

std::string at(std::string_view base, std::string_view rest) {
    return std::string(base) + std::string(rest);
}

const std::vector<Expected>& expected_rows() {
    static const std::vector<std::string> paths = {
        at(PAGE0, "/MediaBox[0](CosBBox)"),
        at(PAGE0, "/CropBox[0](CosBBox)"),
        at(PAGE1, "/MediaBox[0](CosBBox)"),
        at(PAGE0, "/annots[0](PDLinkAnnot)"),
        at(PAGE0, "/annots[0](PDLinkAnnot)/A[0](PDAction)"),
        at(PAGE0, "/annots[1](PDAnnot)"),
        at(PAGE0, "/annots[1](PDAnnot)/appearance[0](PDXForm)"),
        at(PAGE0, "/annots[1](PDAnnot)/appearance[0](PDXForm)/Group[0](PDGroup)"),
        at(PAGE0, "/annots[2](PDWidgetAnnot)"),
        at(PAGE0, "/annots[2](PDWidgetAnnot)/AA[0](PDAdditionalActions)"),
        at(DOC, "/AcroForm[0](PDAcroForm)/formFields[0](PDFormField)"),
        at(DOC, "/AcroForm[0](PDAcroForm)/formFields[1](PDSignatureField)"),
        at(DOC, "/AcroForm[0](PDAcroForm)/formFields[1](PDSignatureField)/V[0](PDSignature)"),
        at(DOC,
           "/AcroForm[0](PDAcroForm)/formFields[1](PDSignatureField)/V[0](PDSignature)/"
           "Contents[0](PKCSDataObject)"),
        at(DOC, "/outputIntents[0](OutputIntents)"),
        at(DOC, "/outputIntents[0](OutputIntents)/outputIntents[0](PDOutputIntent)"),
        at(DOC, "/outputIntents[0](OutputIntents)/outputIntents[1](PDOutputIntent)"),
        at(DOC,
           "/outputIntents[0](OutputIntents)/outputIntents[0](PDOutputIntent)/"
           "destProfile[0](ICCOutputProfile)"),
        at(DOC, "/Outlines[0](PDOutline)/A[0](PDNamedAction)"),
        at(DOC, "/OpenAction[0](PDGoToAction)"),
        at(DOC, "/OCProperties[0](PDOCProperties)"),
        at(DOC, "/OCProperties[0](PDOCProperties)/D[0](PDOCConfig)"),
        at(DOC, "/OCProperties[0](PDOCProperties)/Configs[0](PDOCConfig)"),
        at(DOC, "/StructTreeRoot[0](PDStructTreeRoot)/roleMapNames[0](/Heading)"),
        at(DOC, "/StructTreeRoot[0](PDStructTreeRoot)/roleMapNames[1](/H1)"),
        at(DOC, "/metadata[0](PDMetadata)"),
        at(DOC, "/metadata[0](PDMetadata)/XMPPackage[0](MainXMPPackage)"),
        at(DOC,
           "/metadata[0](PDMetadata)/XMPPackage[0](MainXMPPackage)/"
           "PDFAIdentification[0](PDFAIdentification)"),
        at(DOC, "/AcroForm[0](PDAcroForm)"),
        at(DOC, "/StructTreeRoot[0](PDStructTreeRoot)"),
    };
    static const std::vector<Expected> rows = {
        {"CosDocument", "containsEmbeddedFiles", "root", "true"},
        {"CosDocument", "Marked", "root", "true"},
        {"CosDocument", "containsInfo", "root", "true"},
        {"CosDocument", "isOptionalContentPresent", "root", "true"},
        {"CosDocument", "Requirements", "root", "null"},
        {"CosXRef", "xrefEOLMarkersComplyPDFA", "root/xref[0](CosXRef)", "true"},
        {"CosTrailer", "isEncrypted", "root/trailer[0](CosTrailer)", "false"},
        {"CosInfo", "Title", "root/trailer[0](CosTrailer)/Info[0](CosInfo)", "Rechnung"},
        {"CosInfo", "XMPTitle", "root/trailer[0](CosTrailer)/Info[0](CosInfo)", "Rechnung"},
        {"CosFileSpecification", "AFRelationship", "", "Alternative"},
        {"CosFileSpecification", "isAssociatedFile", "", "true"},
        {"CosFileSpecification", "UF", "", "a.xml"},
        {"EmbeddedFile", "Subtype", "", "text/xml"},
        {"PDDocument", "containsMetadata", DOC, "true"},
        {"PDDocument", "containsStructTreeRoot", DOC, "true"},
        {"PDDocument", "outputColorSpace", DOC, "RGB "},
        {"PDPage", "containsAnnotations", PAGE0, "true"},
        {"PDPage", "containsAnnotations", PAGE1, "false"},
        {"PDPage", "containsGroupCS", PAGE0, "false"},
        {"CosBBox", "right", paths[0], "612"},
        {"CosBBox", "top", paths[1], "300"},
        {"CosBBox", "top", paths[2], "200"},
        {"PDLinkAnnot", "width", paths[3], "100"},
        {"PDLinkAnnot", "F", paths[3], "4"},
        {"PDAction", "S", paths[4], "URI"},
        {"PDAnnot", "Contents", paths[5], "note"},
        {"PDAnnot", "N_type", paths[5], "Stream"},
        {"PDXForm", "Subtype", paths[6], "Form"},
        {"PDGroup", "S", paths[7], "Transparency"},
        {"PDWidgetAnnot", "FT", paths[8], "Tx"},
        {"PDWidgetAnnot", "height", paths[8], "10"},
        {"PDAdditionalActions", "parentType", paths[9], "WidgetAnnot"},
        {"PDAdditionalActions", "entries", paths[9], "K"},
        {"PDAcroForm", "containsXFA", paths[28], "false"},
        {"PDFormField", "FT", paths[10], "Tx"},
        {"PDSignatureField", "FT", paths[11], "Sig"},
        {"PDSignature", "entries", paths[12], "Type&Filter&ByteRange&Contents"},
        {"PKCSDataObject", "SignerInfoCount", paths[13], "0"},
        {"OutputIntents", "sameOutputProfileIndirect", paths[14], "true"},
        {"PDOutputIntent", "S", paths[15], "GTS_PDFA1"},
        {"PDOutputIntent", "OutputConditionIdentifier", paths[15], "sRGB"},
        {"PDOutputIntent", "S", paths[16], "GTS_PDFA2"},
        {"ICCOutputProfile", "colorSpace", paths[17], "RGB "},
        {"ICCOutputProfile", "version", paths[17], "2.1"},
        {"ICCOutputProfile", "isValid", paths[17], "true"},
        {"PDNamedAction", "N", paths[18], "NextPage"},
        {"PDGoToAction", "containsStructDestination", paths[19], "false"},
        {"PDOCProperties", "containsConfigs", paths[20], "true"},
        {"PDOCConfig", "Name", paths[21], "Default"},
        {"PDOCConfig", "hasDuplicateName", paths[21], "false"},
        {"PDOCConfig", "OCGsNotContainedInOrder", paths[21], "B"},
        {"PDOCConfig", "AS", paths[21], "View"},
        {"PDOCConfig", "hasDuplicateName", paths[22], "true"},
        {"PDOCConfig", "AS", paths[22], "null"},
        {"PDStructTreeRoot", "kidsStandardTypes", paths[29], "?"},
        {"CosUnicodeName", "internalRepresentation", paths[23], "Heading"},
        {"CosUnicodeName", "internalRepresentation", paths[24], "H1"},
        {"PDMetadata", "Filter", paths[25], "null"},
        {"MainXMPPackage", "dc_title", paths[26], "Rechnung"},
        {"PDFAIdentification", "part", paths[27], "3"},
        {"PDFAIdentification", "conformance", paths[27], "B"},
    };
    return rows;
}

// Checks the table against a run; `sorted_keys` tells that qpdf wrote the
// dictionaries with their keys sorted.
void expect_rows(const ValidationResult& result, bool sorted_keys) {
    for (const Expected& row : expected_rows()) {
        std::vector<const Check*> found;
        for (const Check& c : result.failed_checks)
            if (c.object_type == row.type && c.rule.clause == row.property &&
                (row.context.empty() || c.context == row.context))
                found.push_back(&c);
        ASSERT_FALSE(found.empty()) << row.type << "." << row.property << " at " << row.context;
        EXPECT_EQ(found.size(), 1u) << row.type << "." << row.property;
        std::string_view message = row.message;
        if (sorted_keys && row.type == "PDSignature") message = "ByteRange&Contents&Filter&Type";
        EXPECT_EQ(found[0]->message, message) << row.type << "." << row.property;
    }
}

ValidationResult validate(const std::string& pdf) {
    auto r = validate_bytes_with(std::vector<std::uint8_t>(pdf.begin(), pdf.end()),
                                 asking_profile(), registry(), Detail::Failures);
    if (!r) ADD_FAILURE() << r.error().display();
    return r ? *r : ValidationResult{};
}

TEST(BridgeProfile, EveryTypeAndPropertyOverTheWrittenFile) {
    const ValidationResult result = validate(rich_document());
    expect_rows(result, false);
    // Two pages: the /Kids cycle ends the walk.
    std::size_t pages = 0;
    for (const Check& c : result.failed_checks)
        pages += c.object_type == "PDPage" && c.rule.clause == "containsAnnotations";
    EXPECT_EQ(pages, 2u);
    EXPECT_TRUE(result.errors.empty()) << result.errors.front();
    EXPECT_EQ(bridge::FLAVOUR_PART, 3);
}

TEST(BridgeProfile, EveryTypeAndPropertyOverQpdfOutput) {
    if (!have("qpdf")) GTEST_SKIP() << "qpdf not found";
    const TempDir dir;
    for (const char* options : {"--object-streams=generate", "--object-streams=disable",
                                "--object-streams=generate --compress-streams=n"}) {
        auto pdf = through_qpdf(dir, rich_document(), options);
        ASSERT_TRUE(pdf) << options;
        SCOPED_TRACE(options);
        expect_rows(validate(*pdf), true);
    }
}

// Mutated copies of the document (byte flips, truncations, spliced runs) are
// either refused by the reader or judged: every run reaches the root.
TEST(BridgeProfile, MutatedDocumentsAreJudgedOrRefused) {
    const std::string original = rich_document();
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    int judged = 0;
    for (int i = 0; i < 300; ++i) {
        std::string pdf = original;
        switch (i % 3) {
            case 0:
                for (int k = 0; k < 8; ++k) pdf[next() % pdf.size()] = static_cast<char>(next());
                break;
            case 1:
                pdf.resize(next() % pdf.size());
                break;
            case 2: {
                const std::size_t from = next() % pdf.size(), to = next() % pdf.size();
                pdf.insert(to, pdf.substr(from, next() % 200));
                break;
            }
        }
        auto r = validate_bytes_with(std::vector<std::uint8_t>(pdf.begin(), pdf.end()),
                                     asking_profile(), registry(), Detail::Failures);
        if (!r) {
            EXPECT_FALSE(r.error().display().empty());
            continue;
        }
        ++judged;
        const bool root_checked =
            std::any_of(r->failed_checks.begin(), r->failed_checks.end(),
                        [](const Check& c) { return c.object_type == "CosDocument"; });
        EXPECT_TRUE(root_checked) << i;
    }
    EXPECT_GE(judged, 40);  // the reader refuses the rest (shifted offsets, cut trailers)
}

TEST(BridgeProfile, SameResultTwice) {
    const std::string pdf = rich_document();
    const ValidationResult first = validate(pdf);
    const ValidationResult second = validate(pdf);
    EXPECT_EQ(first.failed_checks, second.failed_checks);
}

}  // namespace
