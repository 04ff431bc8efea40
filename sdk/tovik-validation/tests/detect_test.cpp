#include <tovik_validation/detect.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using tovik_validation::detect::look;
using tovik_validation::detect::NotReadable;
using tovik_validation::detect::Slots;
using tovik_validation_core::Cause;
using tovik_validation_core::CauseKind;
using tovik_validation_core::DocumentKind;

constexpr std::string_view UBL_NS = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
constexpr std::string_view CBC_NS =
    "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";

std::string ubl(std::string_view body, std::string_view ns = UBL_NS) {
    return "<Invoice xmlns=\"" + std::string(ns) + "\" xmlns:cbc=\"" + std::string(CBC_NS) + "\">" +
           std::string(body) + "</Invoice>";
}

std::string describe(const tovik_validation::detect::Detection& d) {
    if (const auto* bad = std::get_if<NotReadable>(&d)) return "not readable: " + bad->message;
    const auto& s = std::get<Slots>(d);
    const auto cause = [](const Cause& c) {
        return "cause " + std::to_string(static_cast<int>(c.kind)) + " '" + c.text + "'";
    };
    std::string out = "xsd ";
    out += s.xsd ? std::string(s.xsd.value()->id) : cause(s.xsd.error());
    out += ", rules ";
    out += s.schematron ? std::string(s.schematron.value()->id) : cause(s.schematron.error());
    return out;
}

TEST(DetectKind, ClassifiesByTheFirstBytes) {
    const std::pair<std::string_view, DocumentKind> cases[] = {
        {"%PDF-1.7", DocumentKind::Pdf},
        {"%PDF", DocumentKind::Other},
        {"  \n<a/>", DocumentKind::Xml},
        {"\xEF\xBB\xBF<a/>", DocumentKind::Xml},
        {"\xEF\xBB\xBF \t<a/>", DocumentKind::Xml},
        {"", DocumentKind::Other},
        {" \r\n\t\f", DocumentKind::Other},
        {"{\"json\": 1}", DocumentKind::Other},
    };
    for (const auto& [bytes, kind] : cases) {
        EXPECT_EQ(tovik_validation_core::detect_kind(bytes), kind) << bytes;
    }
    const auto doc = tovik_validation_core::Document::detect("\xEF\xBB\xBF<a/>");
    ASSERT_TRUE(doc.xml.has_value());
    EXPECT_EQ(*doc.xml, "\xEF\xBB\xBF<a/>");
    EXPECT_FALSE(tovik_validation_core::Document::detect("%PDF-1.4").xml.has_value());
}

TEST(Detect, SlotsFollowRootClaimAndProcess) {
    const std::pair<std::string, std::string> cases[] = {
        {ubl("<cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>"),
         "xsd ubl-2.1-invoice, rules en16931-ubl"},
        {ubl("<cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>"
             "<cbc:ProfileID>B1</cbc:ProfileID>"),
         "xsd ubl-2.1-invoice, rules fr-ctc-ubl-en16931"},
        {ubl("<cbc:CustomizationID>   </cbc:CustomizationID>"),
         "xsd ubl-2.1-invoice, rules cause 4 ''"},
        {ubl("<cbc:ID>1</cbc:ID>"), "xsd ubl-2.1-invoice, rules cause 3 ''"},
        {ubl("<cbc:CustomizationID> Urn:Other </cbc:CustomizationID>"),
         "xsd ubl-2.1-invoice, rules cause 4 'Urn:Other'"},
        {ubl("<cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>", "urn:foreign"),
         "xsd cause 2 'Invoice', rules en16931-ubl"},
        {"<a/>", "xsd cause 2 'a', rules cause 2 'a'"},
        {"<a><b></a>", "not readable: Opening and ending tag mismatch: b line 1 and a"},
        // The parser's own record comes first when it made one.
        {"<!-- only a comment -->", "not readable: Start tag expected, '<' not found"},
        {"", "not readable: Document is empty"},
    };
    for (const auto& [xml, expected] : cases) {
        EXPECT_EQ(describe(look(xml, false)), expected) << xml;
    }
}

TEST(Detect, CiiFromPdfTakesTheFacturXRowAndItsOverride) {
    const std::string cii =
        "<rsm:CrossIndustryInvoice "
        "xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\" "
        "xmlns:ram=\"urn:un:unece:uncefact:data:standard:"
        "ReusableAggregateBusinessInformationEntity:"
        "100\"><rsm:ExchangedDocumentContext><ram:GuidelineSpecifiedDocumentContextParameter>"
        "<ram:ID>urn:cen.eu:en16931:2017#conformant#urn:factur-x.eu:1p0:extended</ram:ID>"
        "</ram:GuidelineSpecifiedDocumentContextParameter></rsm:ExchangedDocumentContext>"
        "</rsm:CrossIndustryInvoice>";
    EXPECT_EQ(describe(look(cii, true)), "xsd facturx-2.5.2-extended, rules facturx-extended");
}

TEST(Detect, NothingIsFetched) {
    const std::string xxe = "<!DOCTYPE Invoice [<!ENTITY x SYSTEM \"file:///etc/hostname\">]>" +
                            ubl("<cbc:Note>&x;</cbc:Note>");
    std::string hostname;
    std::getline(std::ifstream("/etc/hostname"), hostname);
    const auto d = look(xxe, false);
    const std::string text = describe(d);
    if (const auto* bad = std::get_if<NotReadable>(&d)) {
        for (const auto& f : bad->findings) {
            if (!hostname.empty()) {
                EXPECT_EQ(f.message.view().find(hostname), std::string::npos);
            }
        }
    }
    EXPECT_EQ(text.find(hostname.empty() ? "\x01" : hostname), std::string::npos);
}

TEST(Identify, GivesTheFormatOrTheCause) {
    const auto ok = tovik_validation::identify(
        ubl("<cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>"), false);
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ((*ok)->id, "en16931-ubl");
    const auto bad = tovik_validation::identify("<a><b></a>", false);
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error().kind, CauseKind::NotReadable);
    EXPECT_EQ(tovik_validation::formats().size(), 18u);
}

}  // namespace

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Detect, PublishedExamplesDetectAsTheirFormat) {
    const std::string base = std::string(TOVIK_ARTEFACTS_DIR) + "/samples/";
    const std::pair<std::string, std::string> cases[] = {
        {"cen-en16931/ubl/examples/ubl-tc434-example1.xml",
         "xsd ubl-2.1-invoice, rules en16931-ubl"},
        {"cen-en16931/ubl/examples/ubl-tc434-creditnote1.xml",
         "xsd ubl-2.1-creditnote, rules en16931-ubl"},
        {"cen-en16931/cii/examples/CII_example1.xml", "xsd cii-d16b, rules en16931-cii"},
        {"cen-en16931/test/testfiles/BIS_Billing_30-InomstatligFakturering.xml",
         "xsd ubl-2.1-invoice, rules peppol-bis3"},
    };
    for (const auto& [path, expected] : cases) {
        const std::string xml = read_file(base + path);
        ASSERT_FALSE(xml.empty()) << path;
        EXPECT_EQ(describe(look(xml, false)), expected) << path;
    }
}

}  // namespace
