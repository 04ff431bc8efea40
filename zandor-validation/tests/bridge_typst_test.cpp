// A PDF/A-3b file from another producer (Typst) read through the model
// objects, on its own and embedded in another file.

#include <thread>

#include <zandor_validation/bridge/external.hpp>
#include <zandor_validation/bridge/state.hpp>

#include "bridge_fixture_files.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::testing;

TEST(BridgeTypst, FactsOfATypstPdfA3b) {
    const TempDir dir;
    auto pdf = typst_pdfa3b(dir);
    if (!pdf) GTEST_SKIP() << "Typst (npm) not available";
    const std::uint8_t saved = bridge::FLAVOUR_PART;
    bridge::FLAVOUR_PART = 3;
    auto root = bridge::cos::cos_document(load(*pdf));
    auto document = child(root, "document");
    auto package = child(child(document, "metadata"), "XMPPackage");
    EXPECT_EQ(prop(package, "isSerializationValid"), "Bool(true)");
    EXPECT_EQ(prop(child(package, "PDFAIdentification"), "part"), "Int(3)");
    EXPECT_EQ(prop(child(package, "PDFAIdentification"), "conformance"), "Str(\"B\")");
    EXPECT_EQ(prop(package, "dc_title"), "Str(\"Rechnung\")");
    auto spec = child(root, "EmbeddedFiles");
    EXPECT_EQ(prop(spec, "AFRelationship"), "Str(\"Alternative\")");
    EXPECT_EQ(prop(spec, "isAssociatedFile"), "Bool(true)");
    EXPECT_EQ(prop(child(spec, "EF"), "Subtype"), "Str(\"text/xml\")");
    auto intent = child(child(document, "outputIntents"), "outputIntents");
    EXPECT_EQ(prop(intent, "S"), "Str(\"GTS_PDFA1\")");
    auto profile = child(intent, "destProfile");
    EXPECT_EQ(prop(profile, "isValid"), "Bool(true)");
    EXPECT_EQ(prop(profile, "colorSpace"), "Str(\"RGB \")");
    EXPECT_NE(prop(intent, "ICCProfileMD5"), "Null");
    EXPECT_EQ(prop(document, "outputColorSpace"), "Str(\"RGB \")");
    EXPECT_EQ(count(document, "pages"), 1u);
    bridge::FLAVOUR_PART = saved;
}

// Nested profiles that accept a PDF/A-3b identification under PDF/A-2b.
bridge::external::NestedSources identification_sources() {
    static const std::string p2 =
        "<profile flavour='PDFA_2_B'><rules><rule object='PDFAIdentification'><id "
        "specification='S' clause='1' testNumber='1'/><test>part == 3 &amp;&amp; conformance == "
        "'B'</test><error><message>m</message></error></rule></rules></profile>";
    static const std::string none = "<profile flavour='X'><rules/></profile>";
    static const std::string_view defs =
        "type Object { } type PDFAIdentification extends Object { }";
    return {{defs, "", "", "", "", "", "", ""}, {none, p2, none}};
}

TEST(BridgeTypst, EmbeddedInAnotherFile) {
    const TempDir dir;
    auto pdf = typst_pdfa3b(dir);
    if (!pdf) GTEST_SKIP() << "Typst (npm) not available";
    bridge::external::set_nested_sources(&identification_sources);
    std::thread([&] {
        const std::uint8_t saved = bridge::FLAVOUR_PART;
        auto outer =
            load(build_pdf({"<< /Type /Catalog /Names << /EmbeddedFiles << /Names [(i.pdf) "
                            "2 0 R] >> >> >>",
                            "<< /Type /Filespec /F (i.pdf) /EF << /F 3 0 R >> >>",
                            stream_object("/Type /EmbeddedFile", *pdf)}));
        auto file = child(child(bridge::cos::cos_document(outer), "EmbeddedFiles"), "EF");
        EXPECT_EQ(prop(file, "isValidPDFA12"), "Bool(true)");
        EXPECT_EQ(bridge::FLAVOUR_PART, saved);
    }).join();
    bridge::external::set_nested_sources(nullptr);
}

}  // namespace
