// Content models compiled from particles: which sequences of children each automaton accepts,
// and what it hands back for each transition.
#include <gtest/gtest.h>

#include <sstream>

#include <tovik_xml/xmlregexp.hpp>

#include "tovik_xsd/api.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::schemas_internals;
namespace re = tovik_xml::xmlregexp;

struct ModelCase {
    const char* name;
    const char* types;  // schema content in the target namespace urn:m; the type "c" is run
    std::vector<std::pair<const char*, bool>> runs;  // children ("{ns}local" or "local"), verdict
};

struct Child {
    std::string local;
    std::optional<std::string> ns;
};

std::vector<Child> children(std::string_view text) {
    std::vector<Child> out;
    std::istringstream in{std::string(text)};
    std::string tok;
    while (in >> tok) {
        if (tok[0] == '{') {
            auto close = tok.find('}');
            out.push_back({tok.substr(close + 1), tok.substr(1, close - 1)});
        } else {
            out.push_back({tok, std::nullopt});
        }
    }
    return out;
}

std::shared_ptr<Schema> compile(const std::string& body) {
    api::Builder b;
    b.add_file("m.xsd",
               "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:m' "
               "xmlns:m='urn:m'>" +
                   body + "</xs:schema>");
    auto v = std::move(b).compile_entry("m.xsd");
    EXPECT_TRUE(v.has_value()) << (v ? "" : v.error().display());
    return v ? v->schema : nullptr;
}

bool accepts(const re::RegexpRef& model, const std::vector<Child>& kids) {
    auto exec = re::ExecCtxt::create(model);
    if (!exec) return false;
    for (const Child& c : kids) {
        auto r = exec->push_string2(c.local, c.ns);
        if (!r) return false;
    }
    auto end = exec->push_string(std::nullopt);
    return end.has_value() && *end;
}

class ContentModels : public ::testing::TestWithParam<ModelCase> {};

TEST_P(ContentModels, AcceptExactlyTheirChildSequences) {
    auto s = compile(GetParam().types);
    ASSERT_TRUE(s);
    std::uint32_t c = s->get_type("c", "urn:m");
    ASSERT_NE(c, 0u);
    ASSERT_TRUE(s->type(c).content_model);
    EXPECT_TRUE(s->type(c).content_model->is_determinist());
    for (const auto& [seq, ok] : GetParam().runs)
        EXPECT_EQ(accepts(s->type(c).content_model, children(seq)), ok) << "'" << seq << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Particles, ContentModels,
    ::testing::Values(
        ModelCase{"SequenceWithOptional",
                  "<xs:complexType name='c'><xs:sequence><xs:element name='a'/>"
                  "<xs:element name='b' minOccurs='0'/></xs:sequence></xs:complexType>",
                  {{"a", true}, {"a b", true}, {"b", false}, {"", false}, {"a b b", false}}},
        ModelCase{"ElementCounted",
                  "<xs:complexType name='c'><xs:sequence><xs:element name='a' minOccurs='3' "
                  "maxOccurs='5'/></xs:sequence></xs:complexType>",
                  {{"a a", false}, {"a a a", true}, {"a a a a a", true}, {"a a a a a a", false}}},
        ModelCase{"ElementUnboundedFromTwo",
                  "<xs:complexType name='c'><xs:sequence><xs:element name='a' minOccurs='2' "
                  "maxOccurs='unbounded'/></xs:sequence></xs:complexType>",
                  {{"a", false}, {"a a", true}, {"a a a a a a a a a a", true}}},
        ModelCase{"SequenceCountedFromZero",
                  "<xs:complexType name='c'><xs:sequence minOccurs='0' maxOccurs='3'>"
                  "<xs:element name='a'/><xs:element name='b'/></xs:sequence></xs:complexType>",
                  {{"", true}, {"a b a b a b", true}, {"a b a b a b a b", false}, {"a", false}}},
        ModelCase{"SequenceUnbounded",
                  "<xs:complexType name='c'><xs:sequence maxOccurs='unbounded'>"
                  "<xs:element name='a'/><xs:element name='b' minOccurs='0'/></xs:sequence>"
                  "</xs:complexType>",
                  {{"a", true}, {"a a b a", true}, {"b", false}, {"", false}}},
        ModelCase{"ChoiceRepeated",
                  "<xs:complexType name='c'><xs:choice maxOccurs='unbounded'>"
                  "<xs:element name='a'/><xs:element name='b'/></xs:choice></xs:complexType>",
                  {{"a b a", true}, {"", false}, {"c", false}}},
        ModelCase{"ChoiceOptional",
                  "<xs:complexType name='c'><xs:choice minOccurs='0'><xs:element name='a'/>"
                  "<xs:element name='b'/></xs:choice></xs:complexType>",
                  {{"", true}, {"b", true}, {"a b", false}}},
        ModelCase{"AllGroup",
                  "<xs:complexType name='c'><xs:all><xs:element name='a'/>"
                  "<xs:element name='b' minOccurs='0'/></xs:all></xs:complexType>",
                  {{"b a", true}, {"a", true}, {"b", false}, {"a a", false}, {"", false}}},
        ModelCase{"AllGroupOptional",
                  "<xs:complexType name='c'><xs:all minOccurs='0'><xs:element name='a'/>"
                  "</xs:all></xs:complexType>",
                  {{"", true}, {"a", true}}},
        ModelCase{"WildcardOther",
                  "<xs:complexType name='c'><xs:sequence><xs:any namespace='##other'/>"
                  "</xs:sequence></xs:complexType>",
                  {{"{urn:x}e", true}, {"{urn:m}e", false}, {"e", false}}},
        ModelCase{"WildcardLocalAndName",
                  "<xs:complexType name='c'><xs:sequence><xs:any namespace='##local urn:x' "
                  "maxOccurs='2'/></xs:sequence></xs:complexType>",
                  {{"e", true}, {"{urn:x}e e", true}, {"{urn:y}e", false}, {"e e e", false}}},
        ModelCase{"WildcardAny",
                  "<xs:complexType name='c'><xs:sequence><xs:any minOccurs='0'/>"
                  "</xs:sequence></xs:complexType>",
                  {{"", true}, {"e", true}, {"{urn:q}f", true}, {"e f", false}}},
        ModelCase{"SubstitutionGroup",
                  "<xs:element name='h' abstract='true'/><xs:element name='s' "
                  "substitutionGroup='m:h'/><xs:element name='t' substitutionGroup='m:s'/>"
                  "<xs:complexType name='c'><xs:sequence><xs:element ref='m:h' "
                  "maxOccurs='2'/></xs:sequence></xs:complexType>",
                  {{"{urn:m}s", true},
                   {"{urn:m}t {urn:m}s", true},
                   {"{urn:m}h", true},
                   {"", false},
                   {"s", false}}},
        ModelCase{"AbstractWithoutGroup",
                  "<xs:element name='h' abstract='true'/><xs:complexType name='c'><xs:sequence>"
                  "<xs:element ref='m:h' minOccurs='0'/><xs:element name='z'/></xs:sequence>"
                  "</xs:complexType>",
                  {{"z", true}, {"{urn:m}h z", false}}},
        ModelCase{
            "MixedEmpty", "<xs:complexType name='c' mixed='true'/>", {{"", true}, {"a", false}}},
        ModelCase{"ExtensionAppends",
                  "<xs:complexType name='b'><xs:sequence><xs:element name='a'/></xs:sequence>"
                  "</xs:complexType><xs:complexType name='c'><xs:complexContent><xs:extension "
                  "base='m:b'><xs:sequence><xs:element name='z'/></xs:sequence></xs:extension>"
                  "</xs:complexContent></xs:complexType>",
                  {{"a z", true}, {"z", false}, {"a", false}}},
        ModelCase{"GroupReferences",
                  "<xs:group name='g'><xs:sequence><xs:element name='x'/><xs:element name='y'/>"
                  "</xs:sequence></xs:group><xs:complexType name='c'><xs:sequence>"
                  "<xs:group ref='m:g' maxOccurs='2'/><xs:element name='z'/></xs:sequence>"
                  "</xs:complexType>",
                  {{"x y z", true}, {"x y x y z", true}, {"x z", false}}},
        ModelCase{"EmptyGroupDefinitionDropped",
                  "<xs:group name='g'><xs:sequence/></xs:group><xs:complexType name='c'>"
                  "<xs:sequence><xs:group ref='m:g'/><xs:element name='z'/></xs:sequence>"
                  "</xs:complexType>",
                  {{"z", true}, {"", false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentModelPayloads, EachTransitionHandsBackItsDeclarationOrWildcard) {
    auto s = compile(
        "<xs:element name='h'/><xs:element name='s' substitutionGroup='m:h'/>"
        "<xs:complexType name='c'><xs:sequence><xs:element name='a'/><xs:element ref='m:h'/>"
        "<xs:any namespace='##other' processContents='lax'/></xs:sequence></xs:complexType>");
    ASSERT_TRUE(s);
    std::uint32_t c = s->get_type("c", "urn:m");
    std::vector<SchemaItemRef> taken;
    auto exec = re::ExecCtxt::create(
        s->type(c).content_model,
        [&](const re::Payload&, std::string_view, const re::Payload& p, const re::Payload&) {
            taken.push_back(*std::static_pointer_cast<SchemaItemRef>(p));
        });
    ASSERT_TRUE(exec);
    ASSERT_TRUE(exec->push_string2("a", std::nullopt));
    ASSERT_TRUE(exec->push_string2("s", "urn:m"));
    ASSERT_TRUE(exec->push_string2("w", "urn:other"));
    auto end = exec->push_string(std::nullopt);
    ASSERT_TRUE(end && *end);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].kind, ITEM_ELEMENT);
    EXPECT_EQ(at_id(s->elements, taken[0].id).name.view(), "a");
    EXPECT_EQ(taken[1], (SchemaItemRef{ITEM_ELEMENT, s->get_elem("s", "urn:m")}));
    EXPECT_EQ(taken[2].kind, ITEM_WILDCARD);
    EXPECT_EQ(at_id(s->wildcards, taken[2].id).process_contents, PC_LAX);
}

}  // namespace
