// Simple values nobody reads are only checked for their lexical form: the verdicts and the texts
// must be those of the values built for facets and identity constraints.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/check_ctxt.hpp"
#include "tovik_xsd/api.hpp"
#include "tovik_xsd/schema_processor/validate_simple.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::schemas_internals;
namespace vs = schema_processor::validate_simple;

struct UnreadCase {
    std::string_view type;  // "xs:..." a built-in type, otherwise one of the types below
    std::string_view value;
    bool valid;
};

// Types with facets next to the plain built-in types.
constexpr std::string_view UNREAD_FACET_TYPES =
    "<xs:simpleType name='dec_max'><xs:restriction base='xs:decimal'>"
    "<xs:maxInclusive value='100'/></xs:restriction></xs:simpleType>"
    "<xs:simpleType name='tok_enum'><xs:restriction base='xs:token'>"
    "<xs:enumeration value='a'/><xs:enumeration value='b c'/></xs:restriction></xs:simpleType>"
    "<xs:simpleType name='ns_max3'><xs:restriction base='xs:normalizedString'>"
    "<xs:maxLength value='3'/></xs:restriction></xs:simpleType>"
    "<xs:simpleType name='date_min'><xs:restriction base='xs:date'>"
    "<xs:minInclusive value='2020-01-01'/></xs:restriction></xs:simpleType>"
    "<xs:simpleType name='int_two'><xs:restriction base='xs:integer'>"
    "<xs:pattern value='[0-9]{2}'/></xs:restriction></xs:simpleType>"
    "<xs:simpleType name='dec_plain'><xs:restriction base='xs:decimal'/></xs:simpleType>";

constexpr UnreadCase UNREAD_CASES[] = {
    {"xs:string", " any\ttext ", true},
    {"xs:normalizedString", "a\nb", true},
    {"xs:token", "  a   b ", true},
    {"xs:decimal", " -1.50 ", true},
    {"xs:decimal", "+.5", true},
    {"xs:decimal", "1.", true},
    {"xs:decimal", ".", false},
    {"xs:decimal", "-", false},
    {"xs:decimal", "1 .5", false},
    {"xs:decimal", "1e3", false},
    {"xs:decimal", "", false},
    {"xs:integer", "\n+007\t", true},
    {"xs:integer", "1.0", false},
    {"xs:integer", "+", false},
    {"xs:int", "2147483648", false},
    {"xs:nonNegativeInteger", "-0", true},
    {"xs:date", "2024-02-29", true},
    {"xs:date", "2023-02-29", false},
    {"xs:date", "2024-1-01", false},
    {"xs:dateTime", "2024-05-01T10:00:00Z", true},
    {"xs:dateTime", "2024-05-01", false},
    {"xs:time", "24:00:01", false},
    {"xs:gYear", "-0001", true},
    {"xs:duration", "P1Y2MT3H", true},
    {"xs:duration", "P", false},
    {"xs:anyURI", "http://example.com/a b", true},
    {"xs:anyURI", "http://[x", false},
    {"xs:language", "en-GB", true},
    {"xs:language", "toolonglanguage", false},
    {"xs:NMTOKEN", " a.b-c ", true},
    {"xs:NMTOKEN", "a b", false},
    {"xs:Name", "x:y", true},
    {"xs:Name", "1x", false},
    {"xs:NCName", "x:y", false},
    {"xs:ID", " id1 ", true},
    {"xs:ID", "1d", false},
    {"xs:boolean", "TRUE", false},
    {"xs:base64Binary", " QUJD\n\tREVG ", true},
    {"xs:base64Binary", "QQ==", true},
    {"xs:base64Binary", "QQ=", false},
    {"xs:base64Binary", "QQ==QQ", false},
    {"xs:base64Binary", "QR==", false},
    {"dec_max", "100.0", true},
    {"dec_max", "100.01", false},
    {"dec_max", "x", false},
    {"tok_enum", " b   c ", true},
    {"tok_enum", "c", false},
    {"ns_max3", "a\tb", true},
    {"ns_max3", "abcd", false},
    {"date_min", "2019-12-31", false},
    {"date_min", "2020-01-01", true},
    {"int_two", "07", true},
    {"int_two", "7", false},
    {"int_two", "0x", false},
    {"dec_plain", "1,5", false},
    {"dec_plain", "0015.500", true},
};

std::string unread_local(std::string_view type) {
    return std::string(type.starts_with("xs:") ? type.substr(3) : type);
}

// For every type an element whose value nobody reads (`v_`) and one whose value an identity
// constraint reads (`k_`).
const api::Validator& unread_validator() {
    static const api::Validator v = [] {
        std::string xsd = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>";
        xsd += UNREAD_FACET_TYPES;
        std::vector<std::string> done;
        for (const auto& c : UNREAD_CASES) {
            std::string name = unread_local(c.type);
            if (std::find(done.begin(), done.end(), name) != done.end()) continue;
            done.push_back(name);
            std::string type(c.type);
            xsd += "<xs:element name='v_" + name + "' type='" + type + "'/>";
            xsd += "<xs:element name='k_" + name + "' type='" + type + "'><xs:unique name='u_" +
                   name +
                   "'><xs:selector xpath='.'/><xs:field xpath='.'/></xs:unique></xs:element>";
        }
        xsd += "</xs:schema>";
        api::Builder b;
        b.add_file("unread.xsd", xsd);
        auto r = std::move(b).compile_entry("unread.xsd");
        if (!r) ADD_FAILURE() << r.error().display();
        return r ? std::move(*r) : api::Validator{};
    }();
    return v;
}

// The texts with the element's prefix taken out; without the warning an identity constraint
// adds when it finds no value to read.
std::vector<std::string> unread_texts(const api::Report& r, std::string_view prefix) {
    std::vector<std::string> out;
    for (const auto& d : r.diagnostics) {
        if (d.text.find("Warning: No precomputed value") != std::string::npos) continue;
        std::string t = d.text;
        for (auto at = t.find(prefix); at != std::string::npos; at = t.find(prefix, at))
            t.replace(at, prefix.size(), "'?_");
        out.push_back(std::to_string(d.line) + ": " + t);
    }
    return out;
}

TEST(UnreadValues, HaveTheVerdictsAndTextsOfBuiltValues) {
    const api::Validator& v = unread_validator();
    ASSERT_TRUE(v.schema);
    for (const auto& c : UNREAD_CASES) {
        std::string name = unread_local(c.type);
        auto doc = [&](std::string_view kind) {
            return "<" + std::string(kind) + name + ">" + std::string(c.value) + "</" +
                   std::string(kind) + name + ">";
        };
        api::Report unread = v.validate(doc("v_"));
        api::Report read = v.validate(doc("k_"));
        EXPECT_EQ(unread.outcome, c.valid ? api::Outcome::Valid : api::Outcome::Invalid)
            << c.type << " '" << c.value << "'";
        EXPECT_EQ(unread.outcome, read.outcome) << c.type << " '" << c.value << "'";
        EXPECT_EQ(unread_texts(unread, "'v_"), unread_texts(read, "'k_"))
            << c.type << " '" << c.value << "'";

        // The same type checked directly, once without and once with its value.
        const Schema& s = *v.schema;
        std::uint32_t t =
            c.type.starts_with("xs:") ? s.get_type(name, XSD_NS) : s.get_type(name, std::nullopt);
        ASSERT_NE(t, 0u) << c.type;
        tovik_xsd::testing::CheckCtxt without(*v.schema), with(*v.schema);
        auto a = vs::vcheck_cvc_simple_type(without, {}, t, c.value, false, true, false, false);
        auto b = vs::vcheck_cvc_simple_type(with, {}, t, c.value, true, true, false, false);
        EXPECT_EQ(a.has_value(), c.valid) << c.type << " '" << c.value << "'";
        EXPECT_EQ(a.has_value(), b.has_value()) << c.type << " '" << c.value << "'";
        ASSERT_EQ(without.reports.size(), with.reports.size()) << c.type << " '" << c.value;
        for (std::size_t i = 0; i < with.reports.size(); ++i) {
            EXPECT_EQ(without.reports[i].code, with.reports[i].code);
            EXPECT_EQ(without.reports[i].message, with.reports[i].message);
        }
    }
}

}  // namespace

namespace {

// Base64 and floating-point texts as element content and as attribute values, each once where
// nothing reads the value (lexical form only) and once where an identity constraint reads it
// (the value is built). Texts are written as they appear in the document.
struct LexicalFormCase {
    std::string_view type;
    std::string_view text;
    bool valid;
};

constexpr LexicalFormCase LEXICAL_FORM_CASES[] = {
    {"base64Binary", "QUJD", true},
    {"base64Binary", "QUJD!", false},
    {"base64Binary", "QU!JD", false},
    {"base64Binary", "*QUJD", false},
    {"base64Binary", "QUJD.REVG", false},
    {"base64Binary", "QU\xC3\xA9JD", false},
    {"base64Binary", "QUJD\xC2\xA0", false},
    {"base64Binary", "YQ==-", false},
    {"base64Binary", "Q&#9;U&#10;J&#13;D ", true},
    {"base64Binary", " Y Q = = ", true},
    {"base64Binary", "", true},
    {"float", "1e", false},
    {"float", "1E+", false},
    {"float", "-1e-", false},
    {"float", " .5e ", false},
    {"float", "1e+5", true},
    {"float", "1.e2", true},
    {"double", "5E", false},
    {"double", "1e+", false},
    {"double", "1e 5", false},
    {"double", "1.5E-3", true},
    {"double", " 7e0 ", true},
};

const api::Validator& lexical_form_validator() {
    static const api::Validator v = [] {
        std::string xsd = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>";
        for (std::string t : {"base64Binary", "float", "double"}) {
            std::string attr =
                "<xs:complexType><xs:attribute name='a' type='xs:" + t + "'/></xs:complexType>";
            xsd += "<xs:element name='e_" + t + "' type='xs:" + t + "'/>";
            xsd += "<xs:element name='ke_" + t + "' type='xs:" + t + "'><xs:unique name='ue_" + t +
                   "'><xs:selector xpath='.'/><xs:field xpath='.'/></xs:unique></xs:element>";
            xsd += "<xs:element name='a_" + t + "'>" + attr + "</xs:element>";
            xsd += "<xs:element name='ka_" + t + "'>" + attr + "<xs:unique name='ua_" + t +
                   "'><xs:selector xpath='.'/><xs:field xpath='@a'/></xs:unique></xs:element>";
        }
        xsd += "</xs:schema>";
        api::Builder b;
        b.add_file("lexical.xsd", xsd);
        auto r = std::move(b).compile_entry("lexical.xsd");
        if (!r) ADD_FAILURE() << r.error().display();
        return r ? std::move(*r) : api::Validator{};
    }();
    return v;
}

TEST(LexicalForms, Base64AndExponentsOnBothPathsForElementsAndAttributes) {
    const api::Validator& v = lexical_form_validator();
    ASSERT_TRUE(v.schema);
    for (const auto& c : LEXICAL_FORM_CASES) {
        std::string t(c.type), text(c.text);
        const std::pair<std::string, std::string> docs[] = {
            {"element, unread", "<e_" + t + ">" + text + "</e_" + t + ">"},
            {"element, read", "<ke_" + t + ">" + text + "</ke_" + t + ">"},
            {"attribute, unread", "<a_" + t + " a='" + text + "'/>"},
            {"attribute, read", "<ka_" + t + " a='" + text + "'/>"},
        };
        for (const auto& [where, doc] : docs)
            EXPECT_EQ(v.validate(doc).outcome,
                      c.valid ? api::Outcome::Valid : api::Outcome::Invalid)
                << c.type << " '" << c.text << "' as " << where;
    }
}

}  // namespace
