#include <gtest/gtest.h>

#include "../src/factur_x.hpp"

namespace {

using namespace morvelpdf_pdf;

TEST(FacturX, ConformanceLevelFromTheSpecificationIdentifier) {
    struct Case {
        const char* specification;
        const char* level;
    };
    const Case cases[] = {
        {"urn:cen.eu:en16931:2017", "EN 16931"},
        {"urn:factur-x.eu:1p0:minimum", "MINIMUM"},
        {"urn:factur-x.eu:1p0:basicwl", "BASIC WL"},
        {"urn:cen.eu:en16931:2017#compliant#urn:factur-x.eu:1p0:basic", "BASIC"},
        {"urn:cen.eu:en16931:2017#conformant#urn:factur-x.eu:1p0:extended", "EXTENDED"},
        {"urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:standard:xrechnung_3.0",
         "XRECHNUNG"},
        {"", "EN 16931"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(factur_x::conformance_level(c.specification), c.level) << c.specification;
}

TEST(FacturX, OnlyCiiInvoicesGetTheProperties) {
    const std::vector<terms::Term> terms = {{"BT-24", "/BG-2/BT-24#0", "Specification identifier",
                                             "urn:factur-x.eu:1p0:basicwl", "Process control"}};
    const auto cii = factur_x::profile_of(
        "<?xml version=\"1.0\"?><!-- x --><rsm:CrossIndustryInvoice xmlns:rsm=\"urn:x\"/>", terms);
    ASSERT_TRUE(cii);
    EXPECT_EQ(cii->conformance_level, "BASIC WL");
    EXPECT_FALSE(factur_x::profile_of("<Invoice xmlns=\"urn:oasis\"/>", terms));
}

TEST(FacturX, PropertiesAndExtensionSchemaJoinThePacket) {
    const std::string with_schemas =
        "<x:xmpmeta><rdf:RDF><rdf:Description "
        "rdf:about=\"\"><pdfaExtension:schemas><rdf:Bag><rdf:li>old</rdf:li>"
        "</rdf:Bag></pdfaExtension:schemas></rdf:Description></rdf:RDF></x:xmpmeta>";
    const auto packet = factur_x::with_fx(with_schemas, {"EN 16931"});
    const auto old = packet.find("<rdf:li>old</rdf:li>");
    const auto schema = packet.find("<pdfaSchema:prefix>fx</pdfaSchema:prefix>");
    const auto level = packet.find("<fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>");
    ASSERT_NE(schema, std::string::npos);
    ASSERT_NE(level, std::string::npos);
    EXPECT_LT(old, schema);  // inside the existing list of schemas
    EXPECT_LT(schema, packet.find("</pdfaExtension:schemas>"));
    EXPECT_LT(level, packet.find("</rdf:RDF>"));
    for (const char* property : {"DocumentFileName", "DocumentType", "Version", "ConformanceLevel"})
        EXPECT_NE(
            packet.find(std::string("<pdfaProperty:name>") + property + "</pdfaProperty:name>"),
            std::string::npos);

    // A packet without extension schemas gets its own list.
    const auto bare = factur_x::with_fx("<rdf:RDF></rdf:RDF>", {"BASIC"});
    EXPECT_NE(bare.find("<pdfaExtension:schemas><rdf:Bag>"), std::string::npos);
    EXPECT_NE(bare.find("<fx:DocumentType>INVOICE</fx:DocumentType>"), std::string::npos);
}

TEST(FacturX, UnreadablePdfIsAnError) {
    const Bytes junk = {'%', 'P', 'D', 'F'};
    EXPECT_FALSE(factur_x::add_metadata(junk, {"EN 16931"}));
}

}  // namespace
