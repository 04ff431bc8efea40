#include <gtest/gtest.h>

#include <thread>

#include <tovik_format_cii.hpp>
#include <tovik_format_en16931/path.hpp>
#include <tovik_format_en16931/path/parse.hpp>
#include <tovik_format_ubl.hpp>

namespace {

using namespace tovik_format_en16931;
using namespace tovik_format_en16931::path;

const binding::SyntaxBinding& ubl() { return tovik_format_ubl::Invoice::instance(); }
const binding::SyntaxBinding& cii() { return tovik_format_cii::CrossIndustryInvoice::instance(); }

const std::string_view CBC = "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";
const std::string_view CAC =
    "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2";

TEST(PathParse, ErrorsWithTheirTexts) {
    struct Case {
        std::string_view path;
        std::string_view error;
    };
    const Case cases[] = {
        {"", "element step needs a namespace prefix: \"\""},
        {"/", "element step needs a namespace prefix: \"\""},
        {"//cbc:ID", "element step needs a namespace prefix: \"\""},
        {"cbc:ID/", "element step needs a namespace prefix: \"\""},
        {"cbc:ID|", "element step needs a namespace prefix: \"\""},
        {"ID", "element step needs a namespace prefix: \"ID\""},
        {"xyz:ID", "unknown namespace prefix: \"xyz\""},
        {"@schemeID/cbc:ID", "attribute step must be last: \"@schemeID/cbc:ID\""},
        {" /cbc:ID/@a/cbc:X ", "attribute step must be last: \"/cbc:ID/@a/cbc:X\""},
        {"cbc:ID[0]", "position predicate is one-based: \"0\""},
        {"cbc:ID[-1]", "predicate must be a comparison: \"-1\""},
        {"cbc:ID[not(2)]", "predicate must be a comparison: \"not(2)\""},
        {"cbc:ID[1] [2]", "trailing input after predicates: \"cbc:ID[1] [2]\""},
        {"cbc:ID[1", "unclosed predicate: \"cbc:ID[1\""},
        {"cbc:ID[", "unclosed predicate: \"cbc:ID[\""},
        {"cbc:ID[@a=\"x\"]", "predicate value must be 'literal' or $BT-x: \"@a=\\\"x\\\"\""},
        {"cbc:ID[@a='x'='y']", "predicate must be a comparison: \"@a='x'='y'\""},
        {"cbc:ID[not (@a='x')]", "element step needs a namespace prefix: \"not (@a\""},
        {"cbc:ID[cbc:X/Y='1']", "element step needs a namespace prefix: \"Y\""},
        {"cbc:ID[\tcbc:X='a\tb']x",
         "trailing input after predicates: \"cbc:ID[\\tcbc:X='a\\tb']x\""},
    };
    for (const Case& c : cases) {
        auto parsed = parse::parse(c.path, ubl());
        ASSERT_FALSE(parsed.has_value()) << c.path;
        EXPECT_EQ(parsed.error(), c.error) << c.path;
        // A second parse answers the same from the cache.
        EXPECT_EQ(parse::parse(c.path, ubl()).error(), c.error);
    }
}

TEST(PathParse, AlternativesAbsoluteAndSteps) {
    auto set = parse::parse("ram:ID | ram:GlobalID", cii());
    ASSERT_TRUE(set);
    ASSERT_EQ((*set)->paths.size(), 2u);
    EXPECT_EQ((*set)->paths[0].steps[0].name.local, "ID");
    EXPECT_EQ((*set)->paths[1].steps[0].name.local, "GlobalID");
    EXPECT_FALSE((*set)->paths[1].absolute);

    auto abs = parse::parse(" /cac:PayeeParty", ubl());
    ASSERT_TRUE(abs);
    EXPECT_TRUE((*abs)->paths[0].absolute);

    auto attr = parse::parse("cbc:ID/@schemeID", ubl());
    ASSERT_TRUE(attr);
    ASSERT_EQ((*attr)->paths[0].steps.size(), 2u);
    EXPECT_EQ((*attr)->paths[0].steps[1].kind, Step::Kind::Attr);
    EXPECT_EQ((*attr)->paths[0].steps[1].attr, "schemeID");
    EXPECT_TRUE(parse::parse("@schemeID", ubl()));
    EXPECT_TRUE(parse::parse("@", ubl()));

    auto dots = parse::parse("../ram:X/./ram:Y", cii());
    ASSERT_TRUE(dots);
    EXPECT_EQ((*dots)->paths[0].steps[0].kind, Step::Kind::Parent);
    EXPECT_EQ((*dots)->paths[0].steps[2].kind, Step::Kind::Current);

    auto quoted = parse::parse("cbc:ID[@schemeID='a|b/c=d']", ubl());
    ASSERT_TRUE(quoted);
    ASSERT_EQ((*quoted)->paths.size(), 1u);
    ASSERT_EQ((*quoted)->paths[0].steps.size(), 1u);
    EXPECT_EQ((*quoted)->paths[0].steps[0].preds[0].rhs.text, "a|b/c=d");
}

TEST(PathParse, Predicates) {
    auto pos = parse::parse("cbc:ID[ 2 ][+3]", ubl());
    ASSERT_TRUE(pos);
    const auto& preds = (*pos)->paths[0].steps[0].preds;
    ASSERT_EQ(preds.size(), 2u);
    EXPECT_EQ(preds[0].kind, Pred::Kind::Position);
    EXPECT_EQ(preds[0].position, 2u);
    EXPECT_EQ(preds[1].position, 3u);

    auto neg = parse::parse("cbc:ID[not(@schemeID='SEPA')]", ubl());
    ASSERT_TRUE(neg);
    const Pred& n = (*neg)->paths[0].steps[0].preds[0];
    EXPECT_TRUE(n.negated);
    EXPECT_EQ(n.lhs.kind, Lhs::Kind::Attr);
    EXPECT_EQ(n.lhs.attr, "schemeID");
    EXPECT_EQ(n.rhs.text, "SEPA");

    auto chain = parse::parse("cac:PartyTaxScheme[ cac:TaxScheme / cbc:ID = 'VAT' ]", ubl());
    ASSERT_TRUE(chain);
    const Pred& c = (*chain)->paths[0].steps[0].preds[0];
    ASSERT_EQ(c.lhs.kind, Lhs::Kind::Path);
    ASSERT_EQ(c.lhs.path.size(), 2u);
    EXPECT_EQ(c.lhs.path[0], (QName{CAC, "cac", "TaxScheme"}));
    EXPECT_EQ(c.lhs.path[1], (QName{CBC, "cbc", "ID"}));

    auto term = parse::parse("cbc:TaxAmount[@currencyID=$BT-5]", ubl());
    ASSERT_TRUE(term);
    EXPECT_EQ((*term)->paths[0].steps[0].preds[0].rhs.kind, Rhs::Kind::Term);
    EXPECT_EQ((*term)->paths[0].steps[0].preds[0].rhs.text, "BT-5");

    // No "!=": the "!" joins the left side.
    auto bang = parse::parse("cbc:ID[@a!='x']", ubl());
    ASSERT_TRUE(bang);
    EXPECT_EQ((*bang)->paths[0].steps[0].preds[0].lhs.attr, "a!");
    auto bang2 = parse::parse("cbc:ID[cbc:X!='x']", ubl());
    ASSERT_TRUE(bang2);
    EXPECT_EQ((*bang2)->paths[0].steps[0].preds[0].lhs.path[0].local, "X!");

    // Numbers too large for 64 bits are no positions.
    auto big = parse::parse("cbc:ID[99999999999999999999999]", ubl());
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error(), "predicate must be a comparison: \"99999999999999999999999\"");
}

TEST(PathParse, PrefixesResolveThroughTheBinding) {
    auto ok = parse::parse("cbc:ID", ubl());
    ASSERT_TRUE(ok);
    EXPECT_EQ((*ok)->paths[0].steps[0].name, (QName{CBC, "cbc", "ID"}));
    auto bad = parse::parse("cbc:ID", cii());
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "unknown namespace prefix: \"cbc\"");
    // Separate cache entries per binding; the same shared set on a second parse.
    EXPECT_TRUE(parse::parse("cbc:ID", ubl()));
    EXPECT_EQ(parse::parse("cbc:ID", ubl())->get(), ok->get());
    auto local = parse::parse_qname("cbc:a:b", ubl());
    ASSERT_TRUE(local);
    EXPECT_EQ(local->local, "a:b");
}

TEST(PathParse, SplitTopLevel) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(parse::split_top_level("", '/'), V{""});
    EXPECT_EQ(parse::split_top_level("a/b/", '/'), (V{"a", "b", ""}));
    EXPECT_EQ(parse::split_top_level("a[x/y]/b", '/'), (V{"a[x/y]", "b"}));
    EXPECT_EQ(parse::split_top_level("a['[']/b", '/'), (V{"a['[']", "b"}));
    EXPECT_EQ(parse::split_top_level("a]/b", '/'), (V{"a]", "b"}));
    EXPECT_EQ(parse::split_top_level("a\"/\"b", '/'), (V{"a\"", "\"b"}));
}

TEST(PathParse, EveryBindingPathParses) {
    for (const auto* b : std::initializer_list<const binding::SyntaxBinding*>{
             &ubl(), &tovik_format_ubl::CreditNote::instance(), &cii()}) {
        for (const auto* table :
             {&tovik_format_ubl::TERMS, &tovik_format_ubl::GROUPS, &tovik_format_ubl::TERMS_CN,
              &tovik_format_ubl::GROUPS_CN, &tovik_format_cii::TERMS, &tovik_format_cii::GROUPS}) {
            const bool is_cii =
                table == &tovik_format_cii::TERMS || table == &tovik_format_cii::GROUPS;
            if (is_cii != (b == &cii())) continue;
            for (const auto& row : table->rows())
                EXPECT_TRUE(parse::parse(row.second, *b)) << row.first;
        }
    }
}

TEST(PathParse, Literals) {
    using V = std::vector<std::string>;
    EXPECT_EQ(path_literals("cac:PartyTaxScheme[cac:TaxScheme/cbc:ID='VAT']/cbc:CompanyID", ubl()),
              (V{"VAT", "VAT"}));
    EXPECT_EQ(
        path_literals("cac:PartyTaxScheme[not(cac:TaxScheme/cbc:ID='VAT')]/cbc:CompanyID", ubl()),
        (V{"VAT"}));
    EXPECT_EQ(path_literals("cbc:ID[@schemeID='SEPA']", ubl()), (V{"VAT"}));
    EXPECT_EQ(path_literals("not a path", ubl()), (V{"VAT"}));
    EXPECT_EQ(path_literals("ram:X[ram:ChargeIndicator/udt:Indicator='true']", cii()),
              (V{"false", "VAT", "true"}));
}

TEST(PathParse, CreationPlans) {
    const KnownValues none;
    auto plan_of = [&](std::string_view text, const binding::SyntaxBinding& b,
                       const KnownValues& known) {
        auto set = parse::parse(text, b);
        EXPECT_TRUE(set) << text;
        return (*set)->creation_plan(known);
    };
    EXPECT_EQ(plan_of("ram:ID | ram:GlobalID", cii(), none), std::nullopt);
    EXPECT_EQ(plan_of("../ram:PayeeSpecifiedCreditorFinancialInstitution/ram:BICID", cii(), none),
              std::nullopt);
    EXPECT_EQ(plan_of("@schemeID", ubl(), none), std::nullopt);
    EXPECT_EQ(plan_of(".", ubl(), none), std::nullopt);

    auto vat = plan_of("cac:PartyTaxScheme[cac:TaxScheme/cbc:ID='VAT']/cbc:CompanyID", ubl(), none);
    ASSERT_TRUE(vat);
    ASSERT_EQ(vat->steps.size(), 2u);
    EXPECT_EQ(vat->steps[0].name, "cac:PartyTaxScheme");
    ASSERT_EQ(vat->steps[0].children.size(), 1u);
    EXPECT_EQ(vat->steps[0].children[0].first,
              (std::vector<std::string>{"cac:TaxScheme", "cbc:ID"}));
    EXPECT_EQ(vat->steps[0].children[0].second, "VAT");
    EXPECT_EQ(vat->steps[1].name, "cbc:CompanyID");
    EXPECT_EQ(vat->attr, std::nullopt);

    auto scheme =
        plan_of("cac:AdditionalDocumentReference[cbc:DocumentTypeCode='130']/cbc:ID/@schemeID",
                ubl(), none);
    ASSERT_TRUE(scheme);
    EXPECT_EQ(scheme->attr, "schemeID");

    auto neg = plan_of("cac:PartyIdentification/cbc:ID[not(@schemeID='SEPA')]", ubl(), none);
    ASSERT_TRUE(neg);
    EXPECT_TRUE(neg->steps[1].attrs.empty());

    EXPECT_EQ(plan_of("/cac:TaxTotal/cbc:TaxAmount[@currencyID=$BT-5]", ubl(), none), std::nullopt);
    const KnownValues eur{{"BT-5", "EUR"}};
    auto tax = plan_of("/cac:TaxTotal/cbc:TaxAmount[@currencyID=$BT-5]", ubl(), eur);
    ASSERT_TRUE(tax);
    EXPECT_EQ(tax->steps[1].attrs,
              (std::vector<std::pair<std::string, std::string>>{{"currencyID", "EUR"}}));

    auto positions = plan_of("cac:InvoiceLine[2][3]/cbc:ID", ubl(), none);
    ASSERT_TRUE(positions);
    EXPECT_EQ(positions->steps[0].position, 3u);
    EXPECT_EQ(positions->steps[1].position, std::nullopt);
}

TEST(PathParse, CacheKeepsPositionedTextsBounded) {
    // Texts with instance positions beyond the bound are parsed afresh, never
    // lost or wrong.
    for (std::size_t i = 1; i <= parse::CACHE_OTHER_LIMIT + 10; ++i) {
        const std::string text = "cac:InvoiceLine[" + std::to_string(i) + "]/cbc:ID";
        auto set = parse::parse(text, ubl());
        ASSERT_TRUE(set);
        ASSERT_EQ((*set)->paths[0].steps[0].preds[0].position, i);
    }
    auto first = parse::parse("cac:InvoiceLine[1]/cbc:ID", ubl());
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)->paths[0].steps[0].preds[0].position, 1u);
}

TEST(PathParse, QuotedPlaceholders) {
    auto err = parse::parse(std::string_view("a\0b\x01\\", 5), ubl());
    ASSERT_FALSE(err);
    EXPECT_EQ(err.error(), "element step needs a namespace prefix: \"a\\0b\\u{1}\\\\\"");
    auto uni = parse::parse("Größe", ubl());
    EXPECT_EQ(uni.error(), "element step needs a namespace prefix: \"Größe\"");
}

}  // namespace

namespace {

TEST(PathParse, ConcurrentParsesAgree) {
    std::vector<std::string> texts;
    for (const auto& row : tovik_format_cii::TERMS.rows()) texts.emplace_back(row.second);
    for (int i = 1; i <= 300; ++i) texts.push_back("rsm:X/ram:Y[" + std::to_string(i) + "]");
    texts.emplace_back("ram:X[");
    std::vector<std::vector<std::string>> seen(6);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                seen[t].clear();
                for (const auto& text : texts) {
                    auto r = parse::parse(text, cii());
                    seen[t].push_back(r ? std::to_string((*r)->paths.size()) + ":" +
                                              std::to_string((*r)->paths[0].steps.size())
                                        : r.error());
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    for (std::size_t t = 1; t < seen.size(); ++t) EXPECT_EQ(seen[t], seen[0]);
    EXPECT_EQ(seen[0].back(), "unclosed predicate: \"ram:X[\"");
}

}  // namespace
