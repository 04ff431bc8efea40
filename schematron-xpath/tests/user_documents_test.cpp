// Functions declared in a rule set, keys, and documents appended to the arena
// (code lists): lookups, and axes and roots that stay inside a document.

#include "eval_util.hpp"

#include <schematron_xpath/functions.hpp>

namespace {

using namespace eval_test;
using sx::FnInstr;

sx::XPath xp(std::string_view text) { return *sx::XPath::compile(text, static_context()); }

sx::VarName var(const char* local) { return sx::VarName{std::nullopt, local}; }

struct UserFunctions : ::testing::Test {
    schematron_xml::Document doc = parse_doc("<r n='42' x='4x' d='2.50'><i>1</i><i>2</i></r>");
    sx::FunctionTable table;
    sx::EvalContext context = sx::EvalContext::with_item(doc, sv::XItem::node(*doc.root_element()));

    void add(const char* local, sx::UserFunction f) {
        table[sx::FunctionKey{"urn:my", local, f.params.size()}] = std::move(f);
    }
    std::string run(std::string_view expr) {
        context.functions = table;
        return eval_text(doc, expr, std::nullopt, &context);
    }
};

TEST_F(UserFunctions, ParametersAreConvertedAndCounted) {
    sx::UserFunction ident;
    ident.params = {var("p")};
    ident.param_types = {sv::AtomicType::Integer};
    ident.param_occurrences = {sx::Occurrence::ExactlyOne};
    ident.body.push_back(FnInstr{FnInstr::Sequence{xp("$p")}});
    add("int", ident);
    EXPECT_EQ(run("my:int(@n)"), "xs:integer(42)");
    EXPECT_EQ(run("my:int('42')"), "xs:string(42)");
    EXPECT_EQ(run("my:int(@x)"), "ERR FORG0001: cannot cast '4x' to xs:integer");
    EXPECT_EQ(run("my:int(())"),
              "ERR XPTY0004: a sequence of 0 item(s) is not allowed for parameter $p");
    EXPECT_EQ(run("my:int(1, 2)"), "ERR XPST0017: unknown function {urn:my}int");
    EXPECT_EQ(run("my:int(error(), 1)"), "ERR XPST0017: unknown function {urn:my}int");

    sx::UserFunction opt = ident;
    opt.param_types = {sv::AtomicType::String};
    opt.param_occurrences = {sx::Occurrence::ZeroOrOne};
    add("opt", opt);
    EXPECT_EQ(run("my:opt(())"), "");

    sx::UserFunction any = ident;
    any.param_types = {sv::AtomicType::AnyAtomicType};
    any.param_occurrences = {sx::Occurrence::ZeroOrMore};
    add("any", any);
    EXPECT_EQ(run("my:any(i)"), "/r[1]/i[1], /r[1]/i[2]");

    sx::UserFunction two;
    two.params = {var("a"), var("a")};
    two.body.push_back(FnInstr{FnInstr::Sequence{xp("$a")}});
    add("two", two);
    EXPECT_EQ(run("my:two(1, 2)"), "xs:integer(2)");
    EXPECT_EQ(run("my:two(error(), 1)"), "ERR FOER0000: error() called");
}

TEST_F(UserFunctions, ResultsBodiesAndRecursion) {
    sx::UserFunction dec;
    dec.params = {var("v")};
    dec.body.push_back(FnInstr{FnInstr::Sequence{xp("$v")}});
    dec.result_type = sv::AtomicType::Decimal;
    add("dec", dec);
    EXPECT_EQ(run("my:dec(@d)"), "xs:decimal(2.5)");
    EXPECT_EQ(run("my:dec((@d, 1))"), "xs:decimal(2.5), xs:integer(1)");

    sx::UserFunction text_var;
    text_var.body.push_back(FnInstr{FnInstr::Variable{var("v"), std::string("a")}});
    text_var.body.push_back(FnInstr{FnInstr::Sequence{xp("$v")}});
    add("text", text_var);
    EXPECT_EQ(run("my:text()"), "xs:string(a)");

    sx::UserFunction body_var;
    sx::FnBody inner;
    inner.push_back(FnInstr{FnInstr::Sequence{xp("(1, 2)")}});
    inner.push_back(FnInstr{FnInstr::Sequence{xp("3")}});
    body_var.body.push_back(FnInstr{FnInstr::VariableBody{var("v"), std::move(inner)}});
    body_var.body.push_back(FnInstr{FnInstr::Sequence{xp("$v")}});
    add("body", body_var);
    EXPECT_EQ(run("my:body()"), "xs:string(1 23)");

    sx::UserFunction loop;
    loop.params = {var("s")};
    sx::FnBody each;
    each.push_back(FnInstr{FnInstr::Sequence{xp("position() * 10 + last()")}});
    loop.body.push_back(FnInstr{FnInstr::ForEach{std::move(each), xp("$s")}});
    add("loop", loop);
    EXPECT_EQ(run("my:loop(i)"), "xs:integer(12), xs:integer(22)");

    sx::UserFunction no_focus;
    no_focus.body.push_back(FnInstr{FnInstr::Sequence{xp("position()")}});
    add("nofocus", no_focus);
    EXPECT_EQ(run("my:nofocus()"), "ERR XPDY0002: position() with absent context item");

    sx::UserFunction choose;
    choose.params = {var("n")};
    FnInstr::Choose branches;
    branches.branches.push_back({xp("$n > 1"), {}});
    branches.branches.back().body.push_back(FnInstr{FnInstr::Sequence{xp("'big'")}});
    branches.branches.push_back({std::nullopt, {}});
    branches.branches.back().body.push_back(FnInstr{FnInstr::Sequence{xp("'small'")}});
    choose.body.push_back(FnInstr{std::move(branches)});
    add("size", choose);
    EXPECT_EQ(run("my:size(2), my:size(1)"), "xs:string(big), xs:string(small)");

    sx::UserFunction forever;
    forever.params = {var("n")};
    forever.body.push_back(FnInstr{FnInstr::Sequence{xp("my:forever($n + 1)")}});
    add("forever", forever);
    EXPECT_EQ(run("my:forever(0)"), "ERR XPDY0130: expression nesting too deep");
}

TEST(Documents, KeysIdsAndAppendedDocuments) {
    auto doc = parse_doc("<inv><c>EUR</c><c>XXX</c></inv>");
    ASSERT_TRUE(
        doc.append_external("codes.xml", "<codes><code>EUR</code><code>USD</code></codes>"));
    ASSERT_TRUE(doc.append_external("other.xml", "<o/>"));
    ASSERT_TRUE(
        doc.append_external("codes.xml", "<codes><code>EUR</code><code>CHF</code></codes>"));
    auto context = sx::EvalContext::with_item(doc, sv::XItem::node(*doc.root_element()));
    auto run = [&](std::string_view e) { return eval_text(doc, e, std::nullopt, &context); };
    // The document functions see the one appended last under a path.
    EXPECT_EQ(run("doc('codes.xml')//code[2] = 'CHF'"), "xs:boolean(true)");
    EXPECT_EQ(run("doc-available('other.xml')"), "xs:boolean(true)");
    EXPECT_EQ(run("c[not(. = doc('codes.xml')//code)]"), "/inv[1]/c[2]");
    // following and preceding stay inside the node's own document.
    EXPECT_EQ(run("count(c[2]/following::node())"), "xs:integer(0)");
    EXPECT_EQ(run("count(doc('other.xml')/o/preceding::node())"), "xs:integer(0)");
    EXPECT_EQ(run("count(doc('codes.xml')//code[1]/following::code)"), "xs:integer(1)");
    // / and root() give the document node of the node's own document.
    EXPECT_EQ(run("doc('codes.xml')//code[1]/root() is doc('codes.xml')"), "xs:boolean(true)");
    EXPECT_EQ(run("count(doc('codes.xml')//code[1]/(/)//code)"), "xs:integer(2)");
    EXPECT_EQ(run("(/) is root(c[1])"), "xs:boolean(true)");

    context.base_uri = "file:///rules/main.sch";
    context.documents["file:///rules/lists/x.xml"] = *doc.first_appended();
    EXPECT_EQ(run("exists(doc('lists/x.xml'))"), "xs:boolean(true)");
}

TEST(Documents, PatternsAndAppendedDocuments) {
    auto doc = parse_doc("<inv><code>A</code></inv>");
    ASSERT_TRUE(doc.append_external("codes.xml", "<codes><code>B</code></codes>"));
    auto context = sx::EvalContext::with_item(doc, sv::XItem::node(0));
    auto pattern = [](std::string_view text) {
        return *sx::XPath::compile(text, static_context())->to_anchored_pattern();
    };
    const sv::NodeId main_code = 2;
    const sv::NodeId appended_code = *doc.first_appended() + 2;
    ASSERT_EQ(node_text(doc, appended_code), "/codes[1]/code[1]");
    EXPECT_TRUE(*pattern("code").matches(context, main_code));
    EXPECT_TRUE(*pattern("code").matches(context, appended_code));
    EXPECT_TRUE(*pattern("//code").matches(context, main_code));
    EXPECT_FALSE(*pattern("//code").matches(context, appended_code));
    EXPECT_FALSE(*pattern("/codes/code").matches(context, appended_code));
    EXPECT_TRUE(*pattern("/inv/code").matches(context, main_code));
    // A predicate's error ends the match with it.
    auto failing = pattern("code[xs:integer(.) > 0] | inv");
    auto r = failing.matches(context, main_code);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().display(), "FORG0001: cannot cast 'A' to xs:integer");
    EXPECT_TRUE(*failing.matches(context, 1));
}

TEST(Documents, KeysAndIds) {
    auto doc =
        parse_doc("<r><a xml:id=' a '/><b id='b'/><a xml:id='z'/><s><a xml:id='y'/></s></r>");
    sx::KeyIndex keys;
    keys["k"] = {{2, {"v", "w"}}, {4, {"v"}}, {9, {"u"}}};
    auto context = sx::EvalContext::with_item(doc, sv::XItem::node(*doc.root_element()));
    context.keys = keys;
    auto run = [&](std::string_view e) { return eval_text(doc, e, std::nullopt, &context); };
    EXPECT_EQ(run("id('a z a')"), "/r[1]/a[1], /r[1]/a[2]");
    EXPECT_EQ(run("id('b')"), "");
    EXPECT_EQ(run("count(key('k', 'v'))"), "xs:integer(2)");
    EXPECT_EQ(run("count(key('k', ('w', 'u')))"), "xs:integer(2)");
    EXPECT_EQ(run("b/@id/key('k', 'v')/name()"), "xs:string(a), xs:string(b)");
    EXPECT_EQ(run("count(key('k', 'u', s))"), "xs:integer(1)");
    EXPECT_EQ(run("key('k', 'u', (s, s))"),
              "ERR XPTY0004: third argument of fn:key must be a single node");
    EXPECT_EQ(run("(1)[key('k', 'v')]"),
              "ERR XTDE1270: fn:key needs a context node to determine the document");
}

}  // namespace
