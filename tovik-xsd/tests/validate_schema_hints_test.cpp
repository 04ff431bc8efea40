// Schema documents named by the instance's xsi:schemaLocation: followed only when asked, and then
// only to the validator's in-memory files.
#include <gtest/gtest.h>

#include <fstream>

#include <tovik_xml/parser/ctxt.hpp>

#include "schema_processor/validate.hpp"
#include "tovik_xsd/api.hpp"

namespace {

using namespace tovik_xsd;

constexpr const char* MAIN =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='r'>"
    "<xs:complexType><xs:sequence><xs:any namespace='##other' processContents='strict' "
    "minOccurs='0' maxOccurs='unbounded'/></xs:sequence></xs:complexType></xs:element>"
    "</xs:schema>";
constexpr const char* EXTRA =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:x'>"
    "<xs:element name='e' type='xs:integer'/></xs:schema>";

api::Validator compile() {
    api::Builder b;
    b.add_file("main.xsd", MAIN);
    b.add_file("extra.xsd", EXTRA);
    auto v = std::move(b).compile_entry("main.xsd");
    if (!v) ADD_FAILURE() << v.error().display();
    return std::move(*v);
}

std::string instance(std::string_view location, std::string_view value) {
    return "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:schemaLocation='urn:x " +
           std::string(location) + "'><x:e xmlns:x='urn:x'>" + std::string(value) + "</x:e></r>";
}

// The first error of the validation itself.
const api::Diagnostic* first_error(const api::Report& r) {
    for (const auto& d : r.diagnostics)
        if (d.level > 1 && d.domain == 17) return &d;
    return nullptr;
}

TEST(SchemaHints, OffTheHintsAreOnlyAttributes) {
    api::Report r = compile().validate(instance("extra.xsd", "1"));
    EXPECT_EQ(r.outcome, api::Outcome::Invalid);
    ASSERT_NE(first_error(r), nullptr);
    EXPECT_EQ(first_error(r)->code, 1845u);
    EXPECT_TRUE(r.blocked.empty());
}

TEST(SchemaHints, AnInMemoryDocumentIsAdded) {
    api::Report ok = compile().validate_with_schema_hints("doc.xml", instance("extra.xsd", "1"));
    EXPECT_EQ(ok.outcome, api::Outcome::Valid);
    for (const auto& d : ok.diagnostics) ADD_FAILURE() << d.display();
    api::Report bad = compile().validate_with_schema_hints("doc.xml", instance("extra.xsd", "x"));
    EXPECT_EQ(bad.outcome, api::Outcome::Invalid);
    ASSERT_NE(first_error(bad), nullptr);
    EXPECT_EQ(first_error(bad)->code, 1824u);
}

TEST(SchemaHints, LocalFilesAndTheNetworkAreRefusedAndValidationGoesOn) {
    std::string hostname;
    std::getline(std::ifstream("/etc/hostname"), hostname);
    struct Row {
        const char* location;
        api::resource::Reason reason;
    };
    for (Row row : {Row{"/etc/hostname", api::resource::Reason::Outside},
                    Row{"file:///etc/hostname", api::resource::Reason::Outside},
                    Row{"http://example.com/extra.xsd", api::resource::Reason::Scheme}}) {
        api::Report r =
            compile().validate_with_schema_hints("doc.xml", instance(row.location, "1"));
        SCOPED_TRACE(row.location);
        EXPECT_EQ(r.outcome, api::Outcome::Invalid);
        ASSERT_EQ(r.blocked.size(), 1u);
        EXPECT_EQ(r.blocked[0].url, row.location);
        EXPECT_EQ(r.blocked[0].reason, row.reason);
        // The warning that the document could not be had, the reader's record of the refused
        // fetch, then the strict wildcard's error.
        ASSERT_EQ(r.diagnostics.size(), 3u);
        EXPECT_EQ(r.diagnostics[0].level, 1u);
        EXPECT_EQ(r.diagnostics[0].code, 1879u);
        EXPECT_EQ(r.diagnostics[1].domain, 8u);
        ASSERT_NE(first_error(r), nullptr);
        EXPECT_EQ(first_error(r)->code, 1845u);
        for (const auto& d : r.diagnostics)
            if (!hostname.empty()) {
                EXPECT_EQ(d.display().find(hostname), std::string::npos);
            }
    }
}

TEST(SchemaHints, ANamespaceWithoutLocationWarns) {
    api::Report r = compile().validate_with_schema_hints(
        "doc.xml",
        "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
        "xsi:schemaLocation='urn:x extra.xsd urn:y'><x:e xmlns:x='urn:x'>1</x:e></r>");
    EXPECT_EQ(r.outcome, api::Outcome::Valid);
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0].code, 1879u);
    EXPECT_EQ(r.diagnostics[0].message(),
              "Element 'r', attribute '{http://www.w3.org/2001/XMLSchema-instance}schemaLocation': "
              "The value must consist of tuples: the target namespace name and the document's "
              "URI.");
}

// With the hints followed, a schema held by someone else is never changed: the run stops.
TEST(SchemaHints, ASharedSchemaIsNeverChanged) {
    api::Validator v = compile();
    const std::size_t elements = v.schema->elements.size();
    auto parser = tovik_xml::parser::ctxt::ParserCtxt::with_default_sax();
    auto doc = parser->read_memory(instance("extra.xsd", "1"), std::string("doc.xml"));
    ASSERT_TRUE(doc);
    schema_processor::ctxt::SchemaValidCtxt vctxt(v.schema);
    vctxt.options = 2;
    EXPECT_EQ(schema_processor::validate_doc::validate_doc(vctxt, std::move(doc)),
              schema_processor::validate_doc::RUN_FAILURE);
    ASSERT_GE(vctxt.errors.size(), 1u);
    EXPECT_EQ(vctxt.errors[0].code, 1818u);
    EXPECT_EQ(vctxt.errors[0].message,
              "Internal error: assemble_by_location, the schema is shared.\n");
    EXPECT_EQ(v.schema->elements.size(), elements);
}

// A refused document leaves the schema as it was; a lax wildcard then lets the element pass.
TEST(SchemaHints, RefusedDocumentUnderALaxWildcard) {
    api::Builder b;
    std::string lax = MAIN;
    lax.replace(lax.find("strict"), 6, "lax");
    b.add_file("main.xsd", lax);
    auto v = std::move(b).compile_entry("main.xsd");
    ASSERT_TRUE(v);
    api::Report r =
        std::move(*v).validate_with_schema_hints("doc.xml", instance("/etc/hostname", "1"));
    EXPECT_EQ(r.outcome, api::Outcome::Valid);
    EXPECT_EQ(r.blocked.size(), 1u);
}

}  // namespace
