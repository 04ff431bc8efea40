// Content models compiled from particles: which sequences of children each automaton accepts,
// and what it hands back for each transition.
#include <gtest/gtest.h>

#include <sstream>

#include <tovik_xml/regexp.hpp>

#include "support/model_cases.hpp"
#include "tovik_xsd/api.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::schemas_internals;
namespace re = tovik_xml::regexp;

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

using tovik_xsd::testing::ModelCase;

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

INSTANTIATE_TEST_SUITE_P(Particles, ContentModels,
                         ::testing::ValuesIn(tovik_xsd::testing::model_cases()),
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
