#include <zandor_validation/bridge/state.hpp>
#include <zandor_xmp/namespaces.hpp>

#include "../src/bridge/bridge.hpp"
#include "bridge_fixture.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::testing;

const std::string HEADER = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>";

std::string packet(const std::string& description_body, const std::string& header = HEADER) {
    return header +
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" "
           "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" "
           "xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\" "
           "xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\" "
           "xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\" "
           "xmlns:pdfaType=\"http://www.aiim.org/pdfa/ns/type#\" "
           "xmlns:pdfaField=\"http://www.aiim.org/pdfa/ns/field#\" "
           "xmlns:ex=\"http://example.com/ns/\">" +
           description_body + "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

const std::string BASIC =
    "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Invoice</rdf:li></rdf:Alt></dc:title>"
    "<dc:creator><rdf:Seq><rdf:li>A</rdf:li><rdf:li>B</rdf:li></rdf:Seq></dc:creator>"
    "<xmp:CreateDate>2024-01-01T11:00:00Z</xmp:CreateDate>"
    "<pdfaid:part>3</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>";

// The document root of a file whose catalog /Metadata holds the packet.
ModelHandle root_with(const std::string& xmp, const std::string& info = "",
                      const std::string& metadata_entries = "/Type /Metadata /Subtype /XML") {
    return bridge::cos::cos_document(
        load(build_pdf({"<< /Type /Catalog /Metadata 2 0 R >>",
                        stream_object(metadata_entries, xmp), "<< " + info + " >>"},
                       "/Info 3 0 R")));
}

ModelHandle package_of(const ModelHandle& root) {
    return child(child(child(root, "document"), "metadata"), "XMPPackage");
}

TEST(BridgeXmp, PackageFacts) {
    auto root = root_with(packet(BASIC));
    auto metadata = child(child(root, "document"), "metadata");
    ASSERT_TRUE(metadata);
    EXPECT_EQ(prop(metadata, "isCatalogMetadata"), "Bool(true)");
    EXPECT_EQ(prop(metadata, "Filter"), "Null");
    EXPECT_EQ(types(metadata, "stream"), "CosStream");
    EXPECT_NE(child(metadata, "stream")->id(), metadata->id());
    auto package = child(metadata, "XMPPackage");
    EXPECT_EQ(prop(package, "isSerializationValid"), "Bool(true)");
    EXPECT_EQ(prop(package, "actualEncoding"), "Str(\"UTF-8\")");
    EXPECT_EQ(prop(package, "containsPDFAIdentification"), "Bool(true)");
    EXPECT_EQ(prop(package, "containsPDFUAIdentification"), "Bool(false)");
    EXPECT_EQ(prop(package, "dc_title"), "Str(\"Invoice\")");
    EXPECT_EQ(prop(package, "declarations"), "Array([])");
    EXPECT_EQ(prop(package, "bytes"), "Null");
    EXPECT_EQ(count(package, "PDFUAIdentification"), 0u);
    EXPECT_EQ(count(package, "ExtensionSchemasContainers"), 0u);
    auto id = child(package, "PDFAIdentification");
    EXPECT_EQ(prop(id, "part"), "Int(3)");
    EXPECT_EQ(prop(id, "conformance"), "Str(\"B\")");
    EXPECT_EQ(prop(id, "rev"), "Null");
    EXPECT_EQ(prop(id, "partPrefix"), "Str(\"pdfaid\")");
    EXPECT_EQ(prop(id, "amdPrefix"), "Null");
    auto properties = package->linked("Properties");
    ASSERT_EQ(properties.size(), 5u);
    EXPECT_EQ(properties[0]->context_fragment(), "http://purl.org/dc/elements/1.1/ - dc:title");
    EXPECT_NE(properties[0]->id(), properties[1]->id());
}

TEST(BridgeXmp, PropertyDefinitionsFollowThePart) {
    const std::uint8_t saved = bridge::FLAVOUR_PART;
    auto package = package_of(root_with(packet(BASIC + "<ex:thing>x</ex:thing>")));
    auto properties = package->linked("Properties");
    ASSERT_EQ(properties.size(), 6u);
    bridge::FLAVOUR_PART = 1;
    EXPECT_EQ(prop(properties[0], "predefinedType"), "Str(\"lang alt\")");
    EXPECT_EQ(prop(properties[0], "isValueTypeCorrect"), "Bool(true)");
    EXPECT_EQ(prop(properties[0], "isPredefinedInXMP2004"), "Bool(true)");
    EXPECT_EQ(prop(properties[0], "isPredefinedInXMP2005"), "Bool(true)");
    EXPECT_EQ(prop(properties[0], "isDefinedInCurrentPackage"), "Bool(false)");
    const auto& unknown = properties[5];
    EXPECT_EQ(prop(unknown, "isPredefinedInXMP2004"), "Bool(false)");
    EXPECT_EQ(prop(unknown, "isPredefinedInXMP2005"), "Bool(false)");
    EXPECT_EQ(prop(unknown, "isDefinedInCurrentPackage"), "Bool(false)");
    EXPECT_EQ(prop(unknown, "isDefinedInMainPackage"), "Bool(false)");
    EXPECT_EQ(prop(unknown, "predefinedType"), "Null");
    EXPECT_EQ(prop(unknown, "isValueTypeCorrect"), "Null");
    bridge::FLAVOUR_PART = saved;
}

TEST(BridgeXmp, MetadataStreamFilterAndBrokenPackets) {
    const struct {
        std::string entries;
        std::string filter;
    } cases[] = {
        {"/Filter /FlateDecode", "Str(\"FlateDecode\")"},
        {"/Filter [/FlateDecode /ASCII85Decode]", "Str(\"FlateDecode ASCII85Decode\")"},
        {"/Filter [1]", "Null"},
        {"", "Null"},
    };
    for (const auto& c : cases) {
        auto metadata = child(child(root_with("not xml", "", c.entries), "document"), "metadata");
        EXPECT_EQ(prop(metadata, "Filter"), c.filter) << c.entries;
        auto package = child(metadata, "XMPPackage");
        EXPECT_EQ(prop(package, "isSerializationValid"), "Bool(false)");
        EXPECT_EQ(prop(package, "actualEncoding"), "Null");
        EXPECT_EQ(prop(package, "containsPDFAIdentification"), "Bool(false)");
        EXPECT_EQ(count(package, "Properties"), 0u);
    }
}

TEST(BridgeXmp, HeaderAttributes) {
    const struct {
        std::string header;
        std::string bytes, encoding;
    } cases[] = {
        {"<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\" bytes=\"1234\"?>", "Str(\"1234\")",
         "Null"},
        {"<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\" encoding = 'UTF-8'?>", "Null",
         "Str(\"UTF-8\")"},
        {"<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\" bytes=1234?>", "Null", "Null"},
        {"<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\" bytes=\"1\" bytes='2'?>",
         "Str(\"2\")", "Null"},
    };
    for (const auto& c : cases) {
        auto package = package_of(root_with(packet(BASIC, c.header)));
        if (prop(package, "isSerializationValid") != "Bool(true)") {
            ADD_FAILURE() << "packet not read: " << c.header;
            continue;
        }
        EXPECT_EQ(prop(package, "bytes"), c.bytes) << c.header;
        EXPECT_EQ(prop(package, "encoding"), c.encoding) << c.header;
    }
}

TEST(BridgeXmp, InfoDictionaryAgainstXmp) {
    auto info_of = [](const std::string& info, const std::string& body) {
        return child(child(root_with(packet(body), info), "trailer"), "Info");
    };
    auto info = info_of("/CreationDate (D:20240101120000+01'00') /ModDate (D:2024)", BASIC);
    EXPECT_EQ(prop(info, "doCreationDatesMatch"), "Bool(true)");
    EXPECT_EQ(prop(info, "doModDatesMatch"), "Bool(false)");  // no xmp:ModifyDate
    EXPECT_EQ(prop(info, "XMPCreator"), "Str(\"[A,B]\")");
    EXPECT_EQ(prop(info, "XMPCreatorSize"), "Int(2)");
    EXPECT_EQ(prop(info, "XMPTitle"), "Str(\"Invoice\")");
    EXPECT_EQ(prop(info, "XMPCreateDate"), "Str(\"2024-01-01T11:00:00Z\")");
    EXPECT_EQ(prop(info, "XMPModifyDate"), "Null");
    auto off = info_of("/CreationDate (D:20240101120000Z)", BASIC);
    EXPECT_EQ(prop(off, "doCreationDatesMatch"), "Bool(false)");
    auto one = info_of("", "<dc:creator><rdf:Seq><rdf:li>A</rdf:li></rdf:Seq></dc:creator>");
    EXPECT_EQ(prop(one, "XMPCreator"), "Str(\"A\")");
    EXPECT_EQ(prop(one, "XMPCreatorSize"), "Int(1)");
    auto none = info_of("", "<dc:creator><rdf:Seq></rdf:Seq></dc:creator>");
    EXPECT_EQ(prop(none, "XMPCreator"), "Str(\"[]\")");
    EXPECT_EQ(prop(none, "XMPCreatorSize"), "Int(0)");
    // Without a metadata stream the XMP side is Null and the dates do not match.
    auto bare =
        child(child(bridge::cos::cos_document(load(build_pdf(
                        {"<< /Type /Catalog >>", "<< /CreationDate (D:2024) >>"}, "/Info 2 0 R"))),
                    "trailer"),
              "Info");
    EXPECT_EQ(prop(bare, "XMPCreator"), "Null");
    EXPECT_EQ(prop(bare, "doCreationDatesMatch"), "Bool(false)");
    EXPECT_EQ(prop(bare, "doModDatesMatch"), "Null");
}

// ---- extension schemas ---------------------------------------------------------

std::string extension(const std::string& container_kind, const std::string& schema_body) {
    return "<pdfaExtension:schemas><rdf:" + container_kind +
           "><rdf:li rdf:parseType=\"Resource\">" + schema_body +
           "</rdf:li></rdf:" + container_kind + "></pdfaExtension:schemas>";
}

const std::string SCHEMA_HEAD =
    "<pdfaSchema:schema>Example</pdfaSchema:schema>"
    "<pdfaSchema:namespaceURI>http://example.com/ns/</pdfaSchema:namespaceURI>"
    "<pdfaSchema:prefix>ex</pdfaSchema:prefix>";

std::string property_list(const std::string& kind, const std::string& items) {
    return "<pdfaSchema:property><rdf:" + kind + ">" + items + "</rdf:" + kind +
           "></pdfaSchema:property>";
}
std::string property_item(const std::string& value_type, const std::string& extra = "") {
    return "<rdf:li rdf:parseType=\"Resource\"><pdfaProperty:name>thing</pdfaProperty:name>"
           "<pdfaProperty:valueType>" +
           value_type +
           "</pdfaProperty:valueType><pdfaProperty:category>internal</pdfaProperty:category>"
           "<pdfaProperty:description>d</pdfaProperty:description>" +
           extra + "</rdf:li>";
}

ModelHandle container_of(const std::string& body) {
    return child(package_of(root_with(packet(body))), "ExtensionSchemasContainers");
}

TEST(BridgeXmp, ExtensionSchemaContainerAndDefinitions) {
    auto bag =
        container_of(extension("Bag", SCHEMA_HEAD + property_list("Seq", property_item("Text"))));
    ASSERT_TRUE(bag);
    EXPECT_EQ(prop(bag, "isValidBag"), "Bool(true)");
    EXPECT_EQ(prop(bag, "prefix"), "Str(\"pdfaExtension\")");
    auto seq = container_of(extension("Seq", SCHEMA_HEAD));
    EXPECT_EQ(prop(seq, "isValidBag"), "Bool(false)");
    EXPECT_EQ(count(seq, "ExtensionSchemaDefinitions"), 1u);

    const struct {
        std::string list_kind;
        std::string valid_seq;
    } kinds[] = {{"Seq", "Bool(true)"}, {"Alt", "Bool(true)"}, {"Bag", "Bool(false)"}};
    for (const auto& k : kinds) {
        auto schema =
            child(container_of(extension(
                      "Bag", SCHEMA_HEAD + property_list(k.list_kind, property_item("Text")))),
                  "ExtensionSchemaDefinitions");
        EXPECT_EQ(prop(schema, "isPropertyValidSeq"), k.valid_seq) << k.list_kind;
        EXPECT_EQ(prop(schema, "isValueTypeValidSeq"), "Bool(true)");
        EXPECT_EQ(prop(schema, "valueTypePrefix"), "Null");
        EXPECT_EQ(prop(schema, "prefixPrefix"), "Str(\"pdfaSchema\")");
        EXPECT_EQ(prop(schema, "isNamespaceURIValidURI"), "Bool(true)");
        EXPECT_EQ(prop(schema, "containsUndefinedFields"), "Bool(false)");
        EXPECT_EQ(prop(schema, "undefinedFields"), "none");
    }
}

TEST(BridgeXmp, ExtensionPropertyDescriptions) {
    const std::uint8_t saved = bridge::FLAVOUR_PART;
    const struct {
        std::string item;
        std::uint8_t part;
        std::string property;
        std::string expected;
    } cases[] = {
        {property_item("Text"), 2, "isValueTypeDefined", "Bool(true)"},
        {property_item("Closed Choice of Integer"), 2, "isValueTypeDefined", "Bool(true)"},
        {property_item("Bag Font"), 2, "isValueTypeDefined", "Bool(true)"},
        {property_item("Bag Font"), 1, "isValueTypeDefined", "Bool(false)"},
        {property_item("Nonsense"), 2, "isValueTypeDefined", "Bool(false)"},
        {property_item("Text"), 2, "category", "Str(\"internal\")"},
        {property_item("Text"), 2, "containsUndefinedFields", "Bool(false)"},
        {property_item("Text", "<pdfaProperty:comment>c</pdfaProperty:comment>"), 2,
         "containsUndefinedFields", "Bool(true)"},
        {property_item("Text"), 2, "namePrefix", "Str(\"pdfaProperty\")"},
        {property_item("Text"), 2, "isNameValidText", "Bool(true)"},
        {"<rdf:li rdf:parseType=\"Resource\"><pdfaProperty:name>n</pdfaProperty:name></rdf:li>", 2,
         "category", "Null"},
        {"<rdf:li rdf:parseType=\"Resource\"><pdfaProperty:name>n</pdfaProperty:name></rdf:li>", 2,
         "isCategoryValidText", "Bool(true)"},
        {"<rdf:li rdf:parseType=\"Resource\"><pdfaProperty:name>n</pdfaProperty:name></rdf:li>", 2,
         "isValueTypeDefined", "Bool(true)"},
    };
    for (const auto& c : cases) {
        bridge::FLAVOUR_PART = c.part;
        auto property =
            child(child(container_of(extension("Bag", SCHEMA_HEAD + property_list("Seq", c.item))),
                        "ExtensionSchemaDefinitions"),
                  "ExtensionSchemaProperties");
        ASSERT_TRUE(property) << c.item;
        EXPECT_EQ(prop(property, c.property), c.expected) << c.item << " " << c.property;
    }
    bridge::FLAVOUR_PART = saved;
}

TEST(BridgeXmp, ExtensionValueTypesAndFields) {
    const std::string value_types =
        "<pdfaSchema:valueType><rdf:Seq><rdf:li rdf:parseType=\"Resource\">"
        "<pdfaType:type>Pair</pdfaType:type>"
        "<pdfaType:namespaceURI>http://example.com/pair/</pdfaType:namespaceURI>"
        "<pdfaType:prefix>pair</pdfaType:prefix><pdfaType:description>d</pdfaType:description>"
        "<pdfaType:field><rdf:Seq><rdf:li rdf:parseType=\"Resource\">"
        "<pdfaField:name>a</pdfaField:name><pdfaField:valueType>Dimensions</pdfaField:valueType>"
        "<pdfaField:description>d</pdfaField:description></rdf:li></rdf:Seq></pdfaType:field>"
        "</rdf:li><rdf:li rdf:parseType=\"Resource\"><pdfaType:type>T</pdfaType:type>"
        "<pdfaType:field>flat</pdfaType:field></rdf:li></rdf:Seq></pdfaSchema:valueType>";
    const std::uint8_t saved = bridge::FLAVOUR_PART;
    bridge::FLAVOUR_PART = 2;
    // With a property list, the schema's own value type Pair is known.
    auto schema =
        child(container_of(extension(
                  "Bag", SCHEMA_HEAD + property_list("Seq", property_item("Pair")) + value_types)),
              "ExtensionSchemaDefinitions");
    EXPECT_EQ(prop(child(schema, "ExtensionSchemaProperties"), "isValueTypeDefined"), "Bool(true)");
    auto types_list = schema->linked("ExtensionSchemaValueTypes");
    ASSERT_EQ(types_list.size(), 2u);
    EXPECT_EQ(prop(types_list[0], "isFieldValidSeq"), "Bool(true)");
    EXPECT_EQ(prop(types_list[0], "typePrefix"), "Str(\"pdfaType\")");
    EXPECT_EQ(prop(types_list[1], "isFieldValidSeq"), "Bool(false)");
    EXPECT_EQ(count(types_list[1], "ExtensionSchemaFields"), 0u);
    auto field = child(types_list[0], "ExtensionSchemaFields");
    EXPECT_EQ(prop(field, "isValueTypeDefined"), "Bool(true)");
    EXPECT_EQ(prop(field, "namePrefix"), "Str(\"pdfaField\")");
    // Without a property list no map holds the namespace: base types only.
    auto bare = child(container_of(extension("Bag", SCHEMA_HEAD + value_types)),
                      "ExtensionSchemaDefinitions");
    auto bare_field = child(child(bare, "ExtensionSchemaValueTypes"), "ExtensionSchemaFields");
    EXPECT_EQ(prop(bare_field, "isValueTypeDefined"), "Bool(false)");
    bridge::FLAVOUR_PART = saved;
}

}  // namespace
