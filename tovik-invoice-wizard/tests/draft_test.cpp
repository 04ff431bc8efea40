// Fillings: the editors and given values made for a tool, the action or what
// it still lacks, the fields to mark, revealing and renumbering, and what the
// editors' events ask of the wizard.

#include <tovik_invoice_wizard/draft.hpp>

#include <tovik_commands/meta/registry/tool.hpp>

#include <tovik_ui/date_picker.hpp>
#include <tovik_ui/input.hpp>

#include <nlohmann/json.hpp>

#include "fixture.hpp"

#include <gtest/gtest.h>

namespace {

using namespace tovik_invoice_wizard::draft;
namespace tool = tovik_commands::meta::tool;

fixture::Headless& H() {
    static fixture::Headless h;
    return h;
}

Filling make(std::string_view name, std::uint64_t number, std::vector<std::string_view> hidden = {},
             Watcher watcher = {}) {
    if (!watcher) watcher = [](Reaction, tovik_ui::App&) {};
    return Filling::make(*tool::find(name), number, hidden, std::move(watcher), H().window,
                         H().app);
}

std::string keys(const Filling& f) {
    std::string out;
    for (const auto& [key, editor] : f.editors) out += (out.empty() ? "" : " ") + key;
    return out;
}

std::string given(const Filling& f) {
    std::string out;
    for (const auto& [key, value] : f.given) {
        out += (out.empty() ? "" : " ") + key + "=";
        if (const auto* text = std::get_if<std::string>(&value))
            out += *text;
        else
            out += "[" + std::get<std::vector<std::string>>(value).front() + "]";
    }
    return out;
}

std::string outcome(const Filling& f) {
    auto o = f.filled(H().app);
    if (std::holds_alternative<filled::Untouched>(o)) return "untouched";
    if (const auto* m = std::get_if<filled::Missing>(&o)) {
        std::string out = "missing:";
        for (const auto& t : m->texts) out += " " + t;
        return out;
    }
    return std::get<filled::Ready>(o).action.to_arguments().dump();
}

TEST(Filling, EditorsForTheFieldsShownAndValuesTheWizardGivesItself) {
    struct Case {
        std::string_view tool;
        std::uint64_t number;
        std::vector<std::string_view> hidden;
        std::string editors;
        std::string given;
    };
    const std::vector<Case> cases = {
        // Hidden optional terms get no editor; the required country always has one.
        {"set_seller_address",
         0,
         {"BT-36", "BT-162", "BT-39", "BT-40"},
         "city country line1 post_code",
         ""},
        {"set_seller_address",
         0,
         {},
         "city country country_subdivision line1 line2 line3 post_code",
         ""},
        // The line identifier comes from the line number, never from an editor.
        {"add_line", 3, {}, "name net_price quantity unit vat_category vat_rate", "identifier=3"},
        // A reference to a line names the line's number.
        {"set_line_note", 2, {}, "note", "line=2"},
        {"add_line_allowance", 1, {}, "amount base_amount percentage reason reason_code", "line=1"},
        // An instance index points at the first instance.
        {"set_credit_transfer",
         0,
         {},
         "account_identifier account_name service_provider_identifier",
         "at=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        const Filling f = make(c.tool, c.number, c.hidden);
        EXPECT_EQ(keys(f), c.editors);
        EXPECT_EQ(given(f), c.given);
        EXPECT_EQ(f.watches.size(), f.editors.size());
    }
}

TEST(Filling, RenumberingMovesTheLineIdentifierAndTheLineReferences) {
    Filling line = make("add_line", 3);
    Filling note = make("set_line_note", 2);
    line.renumber(2);
    note.renumber(1);
    EXPECT_EQ(given(line), "identifier=2");
    EXPECT_EQ(given(note), "line=1");
    EXPECT_FALSE(line.editors.contains("identifier"));
    EXPECT_EQ(std::get<std::string>(names(4, false)), "4");
    EXPECT_EQ(std::get<std::vector<std::string>>(names(4, true)), std::vector<std::string>{"4"});
}

TEST(Filling, UntouchedMissingAndReady) {
    Filling f = make("add_line", 1);
    // Given values alone leave it untouched.
    EXPECT_EQ(outcome(f), "untouched");
    EXPECT_FALSE(f.touched(H().app));

    f.set("BT-153", "Chair", H().window, H().app);
    EXPECT_TRUE(f.touched(H().app));
    EXPECT_EQ(outcome(f),
              "missing: Invoiced quantity Invoiced quantity unit of measure code Item "
              "net price Invoiced item VAT category code");

    f.set("BT-153", "", H().window, H().app);
    EXPECT_EQ(outcome(f), "untouched");

    f.set("BT-153", "Chair", H().window, H().app);
    f.set("BT-129", "2", H().window, H().app);
    f.set("BT-130", "C62", H().window, H().app);
    f.set("BT-146", "12,50", H().window, H().app);
    f.set("BT-151", "S", H().window, H().app);
    f.set("BT-152", "19", H().window, H().app);
    EXPECT_EQ(outcome(f),
              R"({"identifier":"1","name":"Chair","quantity":"2","unit":"C62","net_price":"12.50",)"
              R"("vat_category":"S","vat_rate":"19"})");
}

TEST(Filling, AskedForTermsAreMarkedFromTheStartOtherRequiredFieldsOnceTouched) {
    const std::vector<std::string_view> asked = {"BT-1",  "BT-2",  "BT-27",
                                                 "BT-31", "BT-44", "BT-84"};
    Filling number = make("set_invoice_number", 0);
    EXPECT_EQ(number.missing_keys(asked, H().app), std::set<std::string>{"number"});
    number.set("BT-1", "R-1", H().window, H().app);
    EXPECT_TRUE(number.missing_keys(asked, H().app).empty());

    Filling line = make("set_line_note", 1);
    EXPECT_TRUE(line.missing_keys(asked, H().app).empty());
    Filling address = make("set_buyer_address", 0);
    address.set("BT-52", "Berlin", H().window, H().app);
    // The required country, and the wizard's own line reference when it has one.
    EXPECT_EQ(address.missing_keys(asked, H().app), std::set<std::string>{"country"});
}

TEST(Filling, RevealConcealAndPrefill) {
    Filling f = make("set_seller_address", 0, {"BT-36", "BT-162", "BT-39"});
    EXPECT_FALSE(f.shows("BT-36"));
    f.reveal("BT-36", H().window, H().app);
    EXPECT_TRUE(f.shows("BT-36"));
    EXPECT_TRUE(f.editors.contains("line2"));
    EXPECT_FALSE(f.written_at("BT-36", H().app));
    f.set("BT-36", "Hinterhaus", H().window, H().app);
    EXPECT_TRUE(f.written_at("BT-36", H().app));
    f.conceal("BT-36");
    EXPECT_FALSE(f.shows("BT-36"));
    EXPECT_FALSE(f.watches.contains("line2"));
    // Revealed again it starts empty: concealing dropped the value.
    f.reveal("BT-36", H().window, H().app);
    EXPECT_FALSE(f.written_at("BT-36", H().app));

    // A required field is never an optional one; a term the tool lacks is ignored.
    f.conceal("BT-40");
    EXPECT_TRUE(f.editors.contains("country"));
    f.set("BT-27", "Seller", H().window, H().app);
    EXPECT_FALSE(f.touched(H().app));
    EXPECT_FALSE(f.shows("BT-27"));
}

TEST(Filling, TypingRedrawsAndCommittingRebuilds) {
    std::vector<Reaction> heard;
    Watcher w = [&](Reaction r, tovik_ui::App&) { heard.push_back(r); };
    Filling f = make("set_issue_date", 0, {}, w);
    Filling name = make("set_buyer_name", 0, {}, w);

    const auto& entity = std::get<Editor::Line>(name.editors.at("name").control()).input;
    tovik_ui::TextInput::edit(H().app, entity, [](tovik_ui::EditBuffer& b) { b.insert("K", {}); });
    tovik_ui::KeyEvent enter;
    enter.keystroke.key = "enter";
    tovik_ui::TextInput::key(H().app, entity, enter);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0], Reaction::Redraw);
    EXPECT_EQ(heard[1], Reaction::Rebuild);

    // A date chosen is committed at once.
    heard.clear();
    const auto& picker = std::get<Editor::Date>(f.editors.at("issue_date").control()).picker;
    tovik_ui::DatePicker::pick(H().app, picker, {2026, 3, 15});
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], Reaction::Rebuild);
    EXPECT_EQ(outcome(f), R"({"issue_date":"2026-03-15"})");
}

}  // namespace
