// The component store, the reader context's record builder and node helpers, and the attribute
// values of schema documents.
#include <gtest/gtest.h>

#include "schema_processor/attrs.hpp"
#include "schema_processor/components.hpp"
#include "schema_processor/perror.hpp"
#include "support/memory_files.hpp"
#include "tovik_xsd/schema_processor/error.hpp"
#include "tovik_xsd/schema_processor/report.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::schemas_internals;
using namespace tovik_xsd::schema_processor;
using ctxt::SchemaParserCtxt;
namespace tree = tovik_xml::tree;

// A context holding one schema document (document id 1) read from the text, not yet parsed.
std::unique_ptr<SchemaParserCtxt> with_document(std::string text) {
    auto c = SchemaParserCtxt::with_dict("t", tovik_xml::dict::Dict::create());
    auto r = parse_doc::add_schema_doc(*c, BUCKET_MAIN, {}, 0, std::move(text), {}, {}, {});
    EXPECT_TRUE(r.is_ok());
    return c;
}

NodeId root(SchemaParserCtxt& c) {
    return c.doc(1).node(tree::Document::DOCUMENT_NODE_ID).first_child;
}
// The n-th child element of the root (0-based).
NodeId child(SchemaParserCtxt& c, int n) {
    NodeId k = c.doc(1).node(root(c)).first_child;
    while (n-- > 0) k = c.doc(1).node(k).next;
    return k;
}

std::vector<std::uint32_t> codes(const SchemaParserCtxt& c) {
    std::vector<std::uint32_t> out;
    for (const auto& e : c.errors)
        if (e.domain == 16) out.push_back(e.code);
    return out;
}

#define XS_DOC(body)                                                                         \
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t'>\n" body \
    "</xs:schema>"

TEST(ComponentStore, LookupsProbeTheDictionaryFirst) {
    auto c = SchemaParserCtxt::with_dict("t", tovik_xml::dict::Dict::create());
    Schema& s = c->schema();
    Name e = c->dict->intern("e"), ns = c->dict->intern("urn:t");
    std::uint32_t id = components::add_element(*c, e, ns, 0, 0, true);
    s.element_names[{e, ns}] = id;
    EXPECT_EQ(s.get_elem("e", "urn:t"), id);
    EXPECT_EQ(s.get_elem("e", std::nullopt), 0u);  // no fallback to no namespace
    EXPECT_EQ(s.get_elem("never-interned", "urn:t"), 0u);
    EXPECT_EQ(s.get_elem("e", "urn:never-interned"), 0u);
    // A type named like a built-in in the XML Schema namespace does not hide the built-in.
    Name xsd = c->dict->intern(XSD_NS), str = c->dict->intern("string"),
         mine = c->dict->intern("mine");
    s.type_names[{str, xsd}] = components::add_type(*c, TYPE_SIMPLE, str, xsd, 0, 0, true);
    s.type_names[{mine, xsd}] = components::add_type(*c, TYPE_SIMPLE, mine, xsd, 0, 0, true);
    EXPECT_EQ(s.get_type("string", XSD_NS), 3u);
    EXPECT_EQ(s.get_type("mine", XSD_NS), s.type_names.at({mine, xsd}));
}

TEST(ComponentStore, FilingAndPendingRules) {
    auto c = SchemaParserCtxt::with_dict("t", tovik_xml::dict::Dict::create());
    auto& pending = c->constructor.pending;
    std::uint32_t t = components::add_type(*c, TYPE_COMPLEX, {}, {}, 0, 0, false);
    EXPECT_EQ(pending.back(), (SchemaItemRef{ITEM_TYPE, t}));  // no bucket: pending only
    std::size_t before = pending.size();
    components::add_model_group(*c, TYPE_ALL, 0, 0);
    EXPECT_EQ(pending.size(), before);
    std::uint32_t seq = components::add_model_group(*c, TYPE_SEQUENCE, 0, 0);
    EXPECT_EQ(pending.back(), (SchemaItemRef{ITEM_MODEL_GROUP, seq}));
    before = pending.size();
    components::add_idc(*c, c->dict->intern("u"), {}, TYPE_IDC_UNIQUE, 0, 0);
    components::add_idc(*c, c->dict->intern("k"), {}, TYPE_IDC_KEY, 0, 0);
    EXPECT_EQ(pending.size(), before);
    std::uint32_t kr = components::add_idc(*c, c->dict->intern("r"), {}, TYPE_IDC_KEYREF, 0, 0);
    EXPECT_EQ(pending.back(), (SchemaItemRef{ITEM_IDC, kr}));
    // Inside a bucket: globals and locals.
    std::uint32_t b = parse_doc::bucket_create(*c, BUCKET_MAIN, {});
    c->constructor.bucket = b;
    std::uint32_t g = components::add_element(*c, c->dict->intern("g"), {}, 0, 0, true);
    std::uint32_t l = components::add_element(*c, c->dict->intern("l"), {}, 0, 0, false);
    EXPECT_EQ(c->schema().bucket(b).globals, (std::vector<SchemaItemRef>{{ITEM_ELEMENT, g}}));
    EXPECT_EQ(c->schema().bucket(b).locals, (std::vector<SchemaItemRef>{{ITEM_ELEMENT, l}}));
}

TEST(ComponentStore, SubstitutionGroups) {
    auto c = SchemaParserCtxt::with_dict("t", tovik_xml::dict::Dict::create());
    std::uint32_t head = components::add_element(*c, c->dict->intern("h"), {}, 0, 0, true);
    std::uint32_t nameless = components::add_element(*c, {}, {}, 0, 0, true);
    EXPECT_EQ(components::subst_group_get(*c, head), nullptr);
    auto* g = components::subst_group_add(*c, head);
    ASSERT_NE(g, nullptr);
    g->members.push_back(7);
    EXPECT_EQ(components::subst_group_add(*c, head), g);
    EXPECT_EQ(components::subst_group_get(*c, head)->members.size(), 1u);
    EXPECT_EQ(components::subst_group_add(*c, nameless), nullptr);
}

TEST(ComponentStore, RedefinedComponentsAcrossACyclicGraph) {
    auto c = SchemaParserCtxt::with_dict("t", tovik_xml::dict::Dict::create());
    Schema& s = c->schema();
    std::uint32_t a = parse_doc::bucket_create(*c, BUCKET_MAIN, {});
    c->constructor.bucket = a;
    std::uint32_t b = parse_doc::bucket_create(*c, BUCKET_INCLUDE, {});
    s.bucket(a).relations.push_back({{}, b, BUCKET_INCLUDE});
    s.bucket(b).relations.push_back({{}, a, BUCKET_INCLUDE});
    Name n = c->dict->intern("n");
    EXPECT_TRUE(find_redef_comp_in_graph(s, a, TYPE_COMPLEX, n, {}).is_none());
    c->constructor.bucket = b;
    std::uint32_t t = components::add_type(*c, TYPE_COMPLEX, n, {}, 0, 0, true);
    EXPECT_EQ(find_redef_comp_in_graph(s, a, TYPE_COMPLEX, n, {}), (SchemaItemRef{ITEM_TYPE, t}));
    EXPECT_TRUE(find_redef_comp_in_graph(s, a, TYPE_SIMPLE, n, {}).is_none());
}

TEST(ReaderContext, RecordsCountErrorsNotWarningsAndTakeTheElementLine) {
    auto c = with_document(XS_DOC("<xs:element name='e'\n  foo='1'>text</xs:element>\n"));
    NodeId el = child(*c, 0);
    NodeId attr = c->doc(1).node(el).first_attr;
    attr = c->doc(1).node(attr).next;  // foo
    NodeId text = c->doc(1).node(el).first_child;
    ctxt::p_err_full(*c, {1, attr}, 3035, 1, std::nullopt, 0, 0, "w\n");
    EXPECT_EQ(c->nberrors, 0u);
    EXPECT_EQ(c->err, 0);
    ctxt::p_err_full(*c, {1, attr}, 3035, 2, std::nullopt, 0, 0, "e\n");
    ctxt::p_err_full(*c, {1, text}, 3033, 2, std::nullopt, 0, 0, "t\n");
    ctxt::p_err_full(*c, {}, 3069, 2, std::nullopt, 0, 0, "n\n");
    EXPECT_EQ(c->nberrors, 3u);
    EXPECT_EQ(c->err, 3069);
    const auto& r = c->errors.records;
    ASSERT_EQ(r.size(), 4u);
    std::int32_t element_line = static_cast<std::int32_t>(c->doc(1).node(el).line);
    EXPECT_GE(element_line, 2);
    EXPECT_EQ(r[1].line, element_line);  // the attribute's element
    EXPECT_EQ(r[1].node_name, "element");
    EXPECT_EQ(r[1].file, "in_memory_buffer");
    EXPECT_EQ(r[2].line, element_line);  // the text's parent element
    EXPECT_EQ(r[2].node_name, "element");
    EXPECT_EQ(r[3].line, 0);
    EXPECT_FALSE(r[3].file.has_value());
}

TEST(ReaderContext, IllegalAttributesAndBlanks) {
    auto c = with_document(
        XS_DOC("<xs:element name='e' xs:name='n' foo='1' xmlns:o='urn:o' o:bar='2'/>"));
    illegal_attrs(*c, 1, child(*c, 0), {"id", "name"});
    ASSERT_EQ(c->errors.size(), 2u);
    EXPECT_NE(c->errors[0].message.find("attribute '{http://www.w3.org/2001/XMLSchema}name'"),
              std::string::npos);
    EXPECT_NE(c->errors[1].message.find("The attribute 'foo' is not allowed"), std::string::npos);
    EXPECT_TRUE(is_blank(""));
    EXPECT_FALSE(is_blank("\xC2\xA0"));
}

struct Occurs {
    const char* attr;
    const char* value;
    std::int32_t upper;
    std::int32_t result;
    bool reported;
};

class OccurrenceValues : public ::testing::TestWithParam<Occurs> {};

TEST_P(OccurrenceValues, ParsedOrDefaulted) {
    const auto& p = GetParam();
    auto c = with_document(XS_DOC("<xs:element " + std::string(p.attr) + "='" + p.value + "'/>"));
    std::int32_t v = std::string_view(p.attr) == "minOccurs"
                         ? attrs::get_min_occurs(*c, 1, child(*c, 0), 0, p.upper, 1, "x")
                         : attrs::get_max_occurs(*c, 1, child(*c, 0), 0, p.upper, 1, "x");
    EXPECT_EQ(v, p.result);
    EXPECT_EQ(!codes(*c).empty(), p.reported);
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, OccurrenceValues,
    ::testing::Values(Occurs{"minOccurs", " 5 ", -1, 5, false},
                      Occurs{"minOccurs", "+5", -1, 1, true},
                      Occurs{"minOccurs", "1.0", -1, 1, true},
                      Occurs{"minOccurs", "1 0", -1, 1, true}, Occurs{"minOccurs", "", -1, 1, true},
                      Occurs{"minOccurs", "99999999999", -1, 2147483647, false},
                      Occurs{"maxOccurs", "unbounded", UNBOUNDED, UNBOUNDED, false},
                      Occurs{"maxOccurs", " unbounded", UNBOUNDED, 1, true},
                      Occurs{"maxOccurs", "unbounded", 1, 1, true},
                      Occurs{"maxOccurs", "2", 1, 1, true}));

TEST(AttributeValues, BooleansIdsAndQNames) {
    auto c =
        with_document(XS_DOC("<xs:element a='TRUE' b='true ' c='1'/>"
                             "<xs:element id=' x1 '/><xs:element id='x1'/><xs:element id='1x'/>"
                             "<xs:element type='p:t' ref='local' xmlns='urn:d'/>"));
    EXPECT_FALSE(attrs::get_boolean_prop(*c, 1, child(*c, 0), "a", false));
    EXPECT_TRUE(attrs::get_boolean_prop(*c, 1, child(*c, 0), "b", true));
    EXPECT_TRUE(attrs::get_boolean_prop(*c, 1, child(*c, 0), "c", false));
    EXPECT_EQ(codes(*c), (std::vector<std::uint32_t>{1714, 1714}));
    c->errors.clear();
    EXPECT_FALSE(attrs::p_val_attr_id(*c, 1, child(*c, 1), "id"));
    EXPECT_EQ(c->doc(1).ids.count("x1"), 1u);
    EXPECT_TRUE(attrs::p_val_attr_id(*c, 1, child(*c, 2), "id"));
    EXPECT_TRUE(attrs::p_val_attr_id(*c, 1, child(*c, 3), "id"));
    ASSERT_EQ(c->errors.size(), 2u);
    EXPECT_NE(c->errors[0].message.find("Duplicate value 'x1' of simple type 'xs:ID'"),
              std::string::npos);
    EXPECT_NE(c->errors[1].message.find("The value '1x' of simple type 'xs:ID' is not a valid "
                                        "'xs:NCName'"),
              std::string::npos);
    c->errors.clear();
    auto bad = attrs::p_val_attr_qname(*c, 1, child(*c, 4), "type");
    EXPECT_EQ(bad.kind, attrs::QNameResult::Kind::Invalid);
    EXPECT_EQ(bad.local.view(), "t");
    EXPECT_EQ(codes(*c), (std::vector<std::uint32_t>{3037}));
    auto def = attrs::p_val_attr_qname(*c, 1, child(*c, 4), "ref");
    EXPECT_EQ(def.kind, attrs::QNameResult::Kind::Valid);
    EXPECT_EQ(def.ns.view(), "urn:d");
}

TEST(AttributeValues, BlockAndFinalLists) {
    struct Row {
        const char* value;
        int result;
        std::uint32_t flags;
    };
    for (const Row& r :
         {Row{"", 0, 0}, Row{" \t ", 0, 0}, Row{"#all", 0, 1 | 2 | 4}, Row{" #all", 1, 0},
          Row{"extension #all", 1, 1}, Row{"restriction restriction", 0, 2}, Row{"list", 1, 0},
          Row{"substitution extension", 0, 4 | 1}}) {
        std::uint32_t flags = 0;
        EXPECT_EQ(attrs::p_val_attr_block_final(r.value, flags, 0, 1, 2, 4, 0, 0), r.result)
            << r.value;
        EXPECT_EQ(flags, r.flags) << r.value;
    }
}

TEST(Messages, QualifiedNamesAndDescriptions) {
    EXPECT_EQ(report::format_qname(std::string_view(""), std::string_view("l")), "{}l");
    EXPECT_EQ(report::format_qname(std::nullopt, std::string_view("l")), "l");
    EXPECT_EQ(report::format_qname(std::string_view("urn:a"), std::nullopt), "{urn:a}(NULL)");
    EXPECT_EQ(report::unescape_format_string("100%% of %%s"), "100% of %s");
    auto c = SchemaParserCtxt::with_dict("t", tovik_xml::dict::Dict::create());
    Schema& s = c->schema();
    std::uint32_t local = components::add_type(*c, TYPE_COMPLEX, {}, {}, 0, 0, false);
    EXPECT_EQ(report::format_item_for_report(s, std::nullopt, {ITEM_TYPE, local}, nullptr, 0),
              "local complex type");
    std::uint32_t list =
        components::add_type(*c, TYPE_SIMPLE, c->dict->intern("L"), {}, 0, 0, true);
    s.type(list).flags |= TYPE_FLAG_GLOBAL | TYPE_FLAG_VARIETY_LIST;
    EXPECT_EQ(report::format_item_for_report(s, std::nullopt, {ITEM_TYPE, list}, nullptr, 0),
              "list type 'L'");
    EXPECT_EQ(report::format_item_for_report(s, std::nullopt, {ITEM_TYPE, 3}, nullptr, 0),
              "atomic type 'xs:string'");
    std::uint32_t use = components::add_attribute_use(*c, 0, 0);
    EXPECT_EQ(
        report::format_item_for_report(s, std::nullopt, {ITEM_ATTRIBUTE_USE, use}, nullptr, 0),
        "attribute use (unknown)");
    std::uint32_t pct =
        components::add_element(*c, c->dict->intern("e"), c->dict->intern("urn:100%"), 0, 0, true);
    EXPECT_EQ(report::format_item_for_report(s, std::nullopt, {ITEM_ELEMENT, pct}, nullptr, 0),
              "element decl. '{urn:100%%}e'");
    EXPECT_EQ(report::format_item_for_report(s, std::nullopt, {}, nullptr, 0), std::nullopt);
    // custom_err with a component and no node: its description in front, a single "%".
    error::custom_err(*c, 3000, {}, {ITEM_ELEMENT, pct}, "bad {}", "thing");
    EXPECT_EQ(c->errors.back().message, "element decl. '{urn:100%}e': bad thing.\n");
    // The other reporters keep the doubled "%" of the description.
    perror::p_custom_err(*c, 3000, {ITEM_ELEMENT, pct}, 0, 0, "bad");
    EXPECT_EQ(c->errors.back().message, "element decl. '{urn:100%%}e': bad.\n");
    perror::p_custom_err(*c, 3000, {}, 0, 0, "plain");
    EXPECT_EQ(c->errors.back().message, ": plain.\n");
    perror::p_custom_attr_err(*c, 3000, std::nullopt, {}, 0, 0, "m");
    EXPECT_EQ(c->errors.back().message, ", attribute 'Unknown': m.\n");
    error::internal_err(*c, "f", "broken");
    EXPECT_EQ(c->errors.back().message, "Internal error: f, broken.\n");
    EXPECT_EQ(c->errors.back().code, 3069u);
}

}  // namespace

namespace {

TEST(Messages, ReportersOfTheFixup) {
    auto c = with_document(XS_DOC("<xs:element name='e' a='1'><xs:foo/></xs:element>"));
    Schema& s = c->schema();
    NodeId el = child(*c, 0);
    NodeId attr = c->doc(1).node(c->doc(1).node(el).first_attr).next;  // a
    NodeId foo = c->doc(1).node(el).first_child;
    perror::p_res_comp_attr_err(*c, 3004, {}, 1, el, "type", "x", "urn:u", 3, std::nullopt);
    EXPECT_EQ(c->errors.back().message,
              "Element '{http://www.w3.org/2001/XMLSchema}element', attribute 'type': The QName "
              "value '{urn:u}x' does not resolve to a(n) Not a schema component.\n");
    perror::p_content_err(*c, 3033, {}, 1, el, 1, foo, std::nullopt, "(a)");
    EXPECT_EQ(c->errors.back().line, static_cast<std::int32_t>(c->doc(1).node(el).line));
    EXPECT_EQ(c->errors.back().str_arg2, "(a)");
    std::uint32_t local = components::add_type(*c, TYPE_SIMPLE, {}, {}, 1, el, false);
    s.type(local).flags |= TYPE_FLAG_VARIETY_ATOMIC;
    perror::p_simple_type_err(*c, 1824, 1, el, local, std::nullopt, "v", std::nullopt);
    EXPECT_EQ(c->errors.back().message,
              "Element '{http://www.w3.org/2001/XMLSchema}element': The character content is not "
              "a valid value of the local atomic type\n");
    perror::p_simple_type_err(*c, 1824, 1, attr, 3, "x", "v", std::nullopt);
    EXPECT_EQ(c->errors.back().message,
              "Element '{http://www.w3.org/2001/XMLSchema}element', attribute 'a': 'v' is not a "
              "valid value of the atomic type 'xs:string'. Expected is 'x'.\n");
    EXPECT_EQ(c->errors.back().str_arg1, "v");
    std::uint32_t f = components::new_facet(*c, FACET_TOTAL_DIGITS);
    perror::p_illegal_facet_list_union_err(*c, 3000, local, f);
    EXPECT_EQ(c->errors.back().message,
              "local atomic type: The facet 'totalDigits' is not allowed.\n");
}

}  // namespace
