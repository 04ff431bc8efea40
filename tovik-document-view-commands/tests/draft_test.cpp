// The draft of a command: its controls, the instances its fields choose from,
// the choices kept in step with the text, and the command it builds.

#include <tovik_document_view_commands/draft.hpp>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/registry/tool.hpp>

#include <nlohmann/json.hpp>

#include "fixture.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tovik_document_view_commands::draft;
namespace tool = tovik_commands::meta::tool;

const std::string& EXAMPLE1() {
    static const std::string t = fixture::sample("ubl-tc434-example1.xml");
    return t;
}
// Where line n's identifier stands in example 5.
std::size_t EXAMPLE5_LINE_AT(int n) {
    const std::string s = fixture::sample("ubl-tc434-example5.xml");
    return s.find("<cbc:ID>" + std::to_string(n) + "</cbc:ID>", s.find("<cac:InvoiceLine>"));
}

fixture::Headless& H() {
    static fixture::Headless h;
    return h;
}

std::string arguments(const Draft& d) {
    auto c = d.command(H().app);
    if (!c) return "none";
    if (!*c) return "incomplete: " + c->error().message();
    return (*c)->to_arguments().dump();
}

TEST(Draft, ControlsFollowTheFieldKindsAndTheLineIdentifierIsFilledIn) {
    Draft d;
    d.set_tool(*tool::find("add_line"), EXAMPLE1(), "21", H().window, H().app);
    ASSERT_TRUE(d.controls.contains("identifier"));
    const auto& id = std::get<control::Field>(d.controls.at("identifier"));
    EXPECT_EQ(id.editor.text({}, H().app), "21");
    EXPECT_TRUE(std::holds_alternative<control::Field>(d.controls.at("net_price")));
    EXPECT_EQ(std::get<control::Field>(d.controls.at("name")).editor.text({}, H().app), "");
    // Without the required values the draft names what is missing.
    EXPECT_EQ(arguments(d).rfind("incomplete: Es fehlt: ", 0), 0u) << arguments(d);

    d.set_text("name", "Chair", H().window, H().app);
    d.set_text("quantity", "2", H().window, H().app);
    for (const char* typed : {"C", "C6", "C62"})
        d.set_text("unit", typed, H().window, H().app);  // typed as a search
    d.set_text("net_price", "10", H().window, H().app);
    d.set_text("vat_category", "S", H().window, H().app);
    d.set_text("vat_rate", "21", H().window, H().app);
    EXPECT_EQ(arguments(d),
              R"({"identifier":"21","name":"Chair","quantity":"2","unit":"C62","net_price":"10",)"
              R"("vat_category":"S","vat_rate":"21"})");
}

TEST(Draft, ChoosingALineTogglesAndReplacesForASingleChoice) {
    Draft d;
    d.set_tool(*tool::find("set_line_price"), EXAMPLE1(), "21", H().window, H().app);
    ASSERT_TRUE(std::holds_alternative<control::Choice>(d.controls.at("line")));
    ASSERT_EQ(d.instances.at("line").size(), 20u);
    EXPECT_EQ(named(d.instances.at("line")[0]), "1");
    EXPECT_TRUE(d.needs_line());

    d.choose("line", 0, EXAMPLE1());
    EXPECT_TRUE(d.is_chosen("line", 0));
    EXPECT_FALSE(d.needs_line());
    d.choose("line", 2, EXAMPLE1());  // replaces the first
    EXPECT_FALSE(d.is_chosen("line", 0));
    EXPECT_TRUE(d.is_chosen("line", 2));
    d.choose("line", 2, EXAMPLE1());  // chosen again: unchosen
    EXPECT_FALSE(d.is_chosen("line", 2));
    d.choose("line", 99, EXAMPLE1());  // out of range: nothing
    EXPECT_TRUE(d.needs_line());
    EXPECT_FALSE(d.is_chosen("line", 99));
}

// Example 5 with line 1's allowance copied into line 3: lines 1 and 3 have an
// allowance each, line 2 has none.
const std::string& TWO_ALLOWANCES() {
    static const std::string t = [] {
        std::string s = fixture::sample("ubl-tc434-example5.xml");
        const auto from = s.find("<cac:AllowanceCharge>", s.find("<cac:InvoiceLine>"));
        const auto to = s.find("</cac:AllowanceCharge>", from) + 22;
        const std::string allowance = s.substr(from, to - from);
        const auto line3 = s.find("<cbc:ID>3</cbc:ID>", s.find("<cac:InvoiceLine>"));
        s.insert(s.find("<cac:Item>", line3), allowance + "\n        ");
        return s;
    }();
    return t;
}

TEST(Draft, ChoicesFollowTheTextAndPositionsListTheChosenLinesInstances) {
    Draft d;
    d.set_tool(*tool::find("remove_line_allowance"), TWO_ALLOWANCES(), "4", H().window, H().app);
    ASSERT_EQ(d.instances.at("line").size(), 3u);
    // Line allowances stand only in lines: without a chosen line there are none.
    EXPECT_TRUE(d.instances.at("at").empty());
    EXPECT_TRUE(d.needs_line());
    // Line 3 has its own allowance: that one is listed.
    d.choose("line", 2, TWO_ALLOWANCES());
    ASSERT_EQ(named(d.instances.at("line")[2]), "3");
    EXPECT_EQ(d.instances.at("at").size(), 1u);
    d.choose("at", 0, TWO_ALLOWANCES());
    EXPECT_TRUE(d.is_chosen("at", 0));
    EXPECT_EQ(arguments(d), R"({"line":"3","at":0})");
    // Line 2 has none, and neither has the document outside its lines.
    d.choose("line", 1, TWO_ALLOWANCES());
    EXPECT_TRUE(d.instances.at("at").empty());
    EXPECT_FALSE(d.is_chosen("at", 0));
    d.choose("line", 0, TWO_ALLOWANCES());
    EXPECT_EQ(d.instances.at("at").size(), 1u);

    // In a text where line 1 is gone the choice is dropped.
    d.choose("at", 0, TWO_ALLOWANCES());
    ASSERT_TRUE(d.is_chosen("at", 0));
    d.look(fixture::sample("ubl-tc434-example5.xml")
               .replace(EXAMPLE5_LINE_AT(1), 18, "<cbc:ID>9</cbc:ID>"));
    EXPECT_TRUE(std::get<control::Choice>(d.controls.at("line")).names.empty());
    EXPECT_FALSE(std::get<control::Pick>(d.controls.at("at")).position);
}

TEST(Draft, ClearedFieldsAreSentEmptyAndPassedOverByTheFocus) {
    fixture::Headless h;
    Draft d;
    d.set_tool(*tool::find("set_line_price"), EXAMPLE1(), "21", H().window, H().app);
    d.choose("line", 0, EXAMPLE1());
    d.set_text("net_price", "5", H().window, H().app);
    d.set_text("gross_price", "7", H().window, H().app);
    d.clear("gross_price");
    const auto built = arguments(d);
    EXPECT_NE(built.find(R"("gross_price":"")"), std::string::npos) << built;
    EXPECT_NE(built.find(R"("net_price":"5")"), std::string::npos) << built;
    d.clear("gross_price");  // the mark comes off again
    EXPECT_NE(arguments(d).find(R"("gross_price":"7")"), std::string::npos);

    // The first field taking the focus is net_price (line is a choice).
    d.clear("net_price");
    ASSERT_TRUE(d.focus_first(h.window, h.app));
    EXPECT_FALSE(d.writing_at("net_price", h.window, h.app));
    EXPECT_TRUE(d.writing(h.window, h.app));
    EXPECT_TRUE(d.writing_at(d.fields.at(2).key, h.window, h.app)) << d.fields.at(2).key;
}

TEST(Draft, AFreeTextOfBlanksGivesNoValue) {
    Draft d;
    d.set_tool(*tool::find("remove_note"), EXAMPLE1(), "1", H().window, H().app);
    // remove_note chooses its note by position; no free text here, so take a
    // tool with a plain field when there is one.
    const tool::Tool* plain = nullptr;
    std::string key;
    for (const auto& t : tool::TOOLS) {
        // flatten points into the fields it is given: they must outlive the loop.
        const auto fields = t.fields();
        for (const auto* f : Field::flatten(fields))
            if (f->kind == Field::Kind::Plain && !f->integer && f->required) {
                plain = &t;
                key = f->key;
                break;
            }
        if (plain) break;
    }
    ASSERT_TRUE(plain);
    d.set_tool(*plain, EXAMPLE1(), "1", H().window, H().app);
    d.set_text(key, "   ", H().window, H().app);
    const auto c = d.command(H().app);
    ASSERT_TRUE(c && !*c) << plain->name;
    EXPECT_NE(c->error().message().find("Es fehlt"), std::string::npos) << c->error().message();
}

TEST(Draft, NoToolNoCommand) {
    Draft d;
    EXPECT_FALSE(d.command(H().app));
    fixture::Headless h;
    EXPECT_FALSE(d.focus_first(h.window, h.app));
}

}  // namespace
