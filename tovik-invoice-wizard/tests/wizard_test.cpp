// The wizard's model: its sections and lines, the actions replayed on the
// skeleton in their order, the created invoice judged by the validation
// front, refused actions, the picker of extras and closing.

#include <tovik_invoice_wizard/skeleton.hpp>
#include <tovik_invoice_wizard/wizard.hpp>

#include <tovik_commands/meta/shared/term.hpp>
#include <tovik_formats.hpp>
#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_validation/pipeline.hpp>

#include <nlohmann/json.hpp>

#include "fixture.hpp"

#include <gtest/gtest.h>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_invoice_wizard;
using tovik_ui::App;

fixture::Headless& H() {
    static fixture::Headless h;
    return h;
}

struct Wizard {
    tovik_ui::Entity<WizardView> view = WizardView::make(H().window, H().app);
    std::vector<WizardEvent> events;
    tovik_ui::Subscription heard = H().app.subscribe<WizardEvent>(
        view, std::function<void(const WizardEvent&, App&)>(
                  [this](const WizardEvent& e, App&) { events.push_back(e); }));

    WizardView& operator*() { return get_mut(view); }
    WizardView* operator->() { return &get_mut(view); }

    // Shows the text in every field of the term at the spot.
    void fill(Spot spot, std::string_view term, std::string_view text) {
        for (Filling* f : get_mut(view).at_mut(spot)) f->set(term, text, H().window, H().app);
    }
    void commit() { get_mut(view).rebuild(H().app); }
};

std::vector<std::string> tools_of(const std::vector<draft::Meta>& actions) {
    std::vector<std::string> out;
    for (const auto& a : actions) out.emplace_back(a.tool());
    return out;
}

std::vector<std::string> tools_at(WizardView& w, Spot spot) {
    std::vector<std::string> out;
    for (const Filling* f : w.at(spot)) out.emplace_back(f->tool->name);
    return out;
}

// The draft every complete case starts from: header, parties and payment.
void fill_parties(Wizard& w) {
    w.fill(Spot::section(0), "BT-1", "R-2026-017");
    w.fill(Spot::section(0), "BT-2", "2026-03-15");
    w.fill(Spot::section(0), "BT-9", "2026-04-14");
    w.fill(Spot::section(1), "BT-27", "Muster GmbH");
    w.fill(Spot::section(1), "BT-31", "DE123456789");
    w.fill(Spot::section(1), "BT-35", "Hauptstraße 1");
    w.fill(Spot::section(1), "BT-37", "Berlin");
    w.fill(Spot::section(1), "BT-38", "10115");
    w.fill(Spot::section(1), "BT-40", "DE");
    w.fill(Spot::section(2), "BT-44", "Kunde AG");
    w.fill(Spot::section(2), "BT-50", "Marktplatz 5");
    w.fill(Spot::section(2), "BT-52", "Hamburg");
    w.fill(Spot::section(2), "BT-53", "20095");
    w.fill(Spot::section(2), "BT-55", "DE");
    w.fill(Spot::section(4), "BT-84", "DE89370400440532013000");
}

void fill_line(Wizard& w, std::size_t index, std::string_view name, std::string_view quantity,
               std::string_view price) {
    w.fill(Spot::line(index), "BT-153", name);
    w.fill(Spot::line(index), "BT-129", quantity);
    w.fill(Spot::line(index), "BT-130", "C62");
    w.fill(Spot::line(index), "BT-146", price);
    w.fill(Spot::line(index), "BT-151", "S");
    w.fill(Spot::line(index), "BT-152", "19");
}

const Extra ALLOWANCE{Extra::Kind::Tool, "add_line_allowance", "Allowance"};

TEST(Wizard, ANewWizardHoldsTheBaseFillingsOneLineAndTheSkeleton) {
    Wizard w;
    EXPECT_EQ(tools_at(*w, Spot::section(0)),
              (std::vector<std::string>{"set_invoice_number", "set_issue_date", "set_due_date"}));
    EXPECT_EQ(
        tools_at(*w, Spot::section(1)),
        (std::vector<std::string>{"set_seller_name", "set_seller_vat_id", "set_seller_address"}));
    EXPECT_EQ(tools_at(*w, Spot::section(2)),
              (std::vector<std::string>{"set_buyer_name", "set_buyer_address"}));
    EXPECT_TRUE(tools_at(*w, Spot::section(3)).empty());
    EXPECT_EQ(tools_at(*w, Spot::section(4)), std::vector<std::string>{"set_credit_transfer"});
    EXPECT_EQ(tools_at(*w, Spot::line(0)), std::vector<std::string>{"add_line"});
    ASSERT_EQ(w->lines.size(), 1u);

    EXPECT_TRUE(w->history.stages().empty());
    EXPECT_EQ(w->history.document(), skeleton::ubl());
    EXPECT_EQ(skeleton::ubl().size(), 3100u);
    EXPECT_EQ(w->summary, std::optional<std::string>("0.00 EUR"));
    EXPECT_EQ(w->line_count, 1u);

    // Optional terms offered in the picker start hidden; asked-for ones never are.
    const Filling& seller_name = *w->at(Spot::section(1))[0];
    EXPECT_FALSE(seller_name.shows("BT-28"));
    EXPECT_TRUE(w->at(Spot::section(1))[1]->editors.contains("vat_identifier"));
}

TEST(Wizard, ActionsAreReplayedSectionBySectionWithThePlaceholderLineRemovedAfterTheLines) {
    struct Case {
        std::string what;
        std::function<void(Wizard&)> fill;
        std::vector<std::string> tools;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Wizard&) {}, {}},
        // Payment filled first still comes last; a half-filled address is left out.
        {"sections",
         [](Wizard& w) {
             w.fill(Spot::section(4), "BT-84", "DE89370400440532013000");
             w.fill(Spot::section(2), "BT-52", "Hamburg");
             w.fill(Spot::section(2), "BT-44", "Kunde AG");
             w.fill(Spot::section(0), "BT-1", "R-1");
         },
         {"set_invoice_number", "set_buyer_name", "set_credit_transfer"}},
        // A line's extras follow their line; the placeholder goes after the last line.
        {"lines",
         [](Wizard& w) {
             fill_line(w, 0, "Chair", "1", "10");
             w->toggle_extra(Spot::line(0), ALLOWANCE, H().window, H().app);
             w.fill(Spot::line(0), "BT-136", "1.00");
             w.fill(Spot::line(0), "BT-139", "Rabatt");
             w->add_line(H().window, H().app);
             fill_line(w, 1, "Table", "1", "20");
             w.fill(Spot::section(4), "BT-84", "DE89370400440532013000");
         },
         {"add_line", "add_line_allowance", "add_line", "remove_line", "set_credit_transfer"}},
        // An incomplete line contributes nothing, its extras neither.
        {"incomplete line",
         [](Wizard& w) {
             w.fill(Spot::line(0), "BT-153", "Chair");
             w->toggle_extra(Spot::line(0), ALLOWANCE, H().window, H().app);
             w.fill(Spot::line(0), "BT-136", "1.00");
             w.fill(Spot::line(0), "BT-139", "Rabatt");
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Wizard w;
        c.fill(w);
        w.commit();
        const auto actions = w->actions(H().app);
        EXPECT_EQ(tools_of(actions), c.tools);
        EXPECT_EQ(tools_of([&] {
                      std::vector<draft::Meta> replayed;
                      for (const auto& s : w->history.stages()) replayed.push_back(s.action);
                      return replayed;
                  }()),
                  c.tools);
        for (const auto& a : actions)
            if (a.tool() == "remove_line") {
                EXPECT_EQ(a.to_arguments().dump(), R"({"line":"ENTWURF"})");
            }
    }
}

tovik_validation::SchemaValidator& front() {
    static auto v = tovik_validation::SchemaValidator::without_pdfa();
    return v;
}

std::string findings(const tovik_validation_core::Report& r) {
    std::string out;
    for (const auto& step : r.steps)
        for (const auto& f : step.findings)
            out += f.rule_id.value_or("").str() + " " + f.message.str() + "\n";
    return out;
}

TEST(Wizard, TwoLinesALineAllowanceAndACreditTransferMakeAValidInvoiceInBothSyntaxes) {
    Wizard w;
    fill_parties(w);
    fill_line(w, 0, "Beratung", "2", "100.00");
    w->toggle_extra(Spot::line(0), ALLOWANCE, H().window, H().app);
    w.fill(Spot::line(0), "BT-136", "10.00");
    w.fill(Spot::line(0), "BT-139", "Treuerabatt");
    w->add_line(H().window, H().app);
    fill_line(w, 1, "Reisekosten", "1", "50.00");
    w.commit();

    for (const auto& s : w->history.stages())
        EXPECT_TRUE(s.result.has_value()) << s.action.tool() << ": " << s.result.error().message();
    // 2 × 100 − 10 + 50 = 240 net, 19 % VAT 45.60.
    EXPECT_EQ(w->summary, std::optional<std::string>("285.60 EUR"));
    EXPECT_EQ(w->line_count, 2u);

    const std::string ubl = w->history.document();
    EXPECT_EQ(ubl.find("ENTWURF"), std::string::npos);
    EXPECT_NE(ubl.find("<cbc:TaxAmount currencyID=\"EUR\">45.60</cbc:TaxAmount>"),
              std::string::npos);
    const auto ubl_report = front().validate_bytes(ubl);
    ASSERT_NE(ubl_report.format, nullptr);
    EXPECT_TRUE(ubl_report.valid) << ubl_report.format->id << "\n" << findings(ubl_report);

    // The same actions on the CII skeleton.
    const auto cii =
        tovik_commands::history::History::replay(std::string(skeleton::cii()), w->actions(H().app));
    for (const auto& s : cii.stages())
        EXPECT_TRUE(s.result.has_value()) << s.action.tool() << ": " << s.result.error().message();
    const auto cii_report = front().validate_bytes(cii.document());
    ASSERT_NE(cii_report.format, nullptr);
    EXPECT_TRUE(cii_report.valid) << cii_report.format->id << "\n" << findings(cii_report);
    EXPECT_NE(cii.document().find("<ram:GrandTotalAmount>285.60</ram:GrandTotalAmount>"),
              std::string::npos);

    // Created hands over exactly the draft.
    w->create(H().app);
    ASSERT_EQ(w.events.size(), 1u);
    const auto* created = std::get_if<wizard_event::Created>(&w.events[0]);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->xml, ubl);
}

TEST(Wizard, ARebuildGivesTheDraftOfAFreshReplayWhicheverValueChanged) {
    Wizard w;
    fill_parties(w);
    fill_line(w, 0, "Beratung", "2", "100.00");
    w.commit();
    const auto fresh = [&] {
        return tovik_commands::history::History::replay(std::string(skeleton::ubl()),
                                                        w->actions(H().app));
    };
    const auto same_as_fresh = [&](const char* what) {
        SCOPED_TRACE(what);
        const auto expected = fresh();
        ASSERT_EQ(w->history.stages().size(), expected.stages().size());
        for (std::size_t i = 0; i < expected.stages().size(); ++i) {
            EXPECT_EQ(w->history.stages()[i].text(), expected.stages()[i].text()) << i;
            EXPECT_EQ(w->history.stages()[i].result.has_value(),
                      expected.stages()[i].result.has_value())
                << i;
        }
        EXPECT_EQ(w->history.document(), expected.document());
    };
    same_as_fresh("all new");
    w.fill(Spot::section(4), "BT-84", "DE02120300000000202051");  // the last action
    w.commit();
    same_as_fresh("payment");
    w.fill(Spot::section(0), "BT-1", "R-2026-018");  // the first action
    w.commit();
    same_as_fresh("number");
    w.fill(Spot::section(1), "BT-31", "123");  // refused now
    w.commit();
    same_as_fresh("refused");
    w.fill(Spot::line(0), "BT-153", "");  // the line goes, the placeholder comes back
    w.fill(Spot::line(0), "BT-129", "");
    w.fill(Spot::line(0), "BT-130", "");
    w.fill(Spot::line(0), "BT-146", "");
    w.fill(Spot::line(0), "BT-151", "");
    w.fill(Spot::line(0), "BT-152", "");
    w.commit();
    same_as_fresh("fewer actions");
    EXPECT_EQ(w->line_count, 1u);
}

// Lines of several units and rates, whose new elements the replay writes
// before their other values: every stage is the one a fresh replay gives, and
// the summary is read from the last stage as from the draft.
TEST(Wizard, ADraftOfManyLinesIsTheDraftOfAFreshReplay) {
    struct LineCase {
        const char* unit;
        const char* category;
        const char* rate;
    };
    const LineCase cases[] = {
        {"C62", "S", "19"}, {"H87", "S", "7"}, {"HUR", "Z", "0"},
        {"KGM", "S", "19"}, {"C62", "S", "7"},
    };
    Wizard w;
    fill_parties(w);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (i > 0) w->add_line(H().window, H().app);
        fill_line(w, i, "Position " + std::to_string(i + 1), std::to_string(i + 2), "12.50");
        w.fill(Spot::line(i), "BT-130", cases[i].unit);
        w.fill(Spot::line(i), "BT-151", cases[i].category);
        w.fill(Spot::line(i), "BT-152", cases[i].rate);
    }
    w.commit();

    const auto fresh =
        tovik_commands::history::History::replay(std::string(skeleton::ubl()), w->actions(H().app));
    ASSERT_EQ(w->history.stages().size(), fresh.stages().size());
    for (std::size_t i = 0; i < fresh.stages().size(); ++i) {
        const auto& stage = w->history.stages()[i];
        EXPECT_TRUE(stage.result.has_value())
            << stage.action.tool() << ": " << stage.result.error().message();
        EXPECT_EQ(stage.text(), fresh.stages()[i].text()) << i << " " << stage.action.tool();
    }
    EXPECT_EQ(w->line_count, std::size(cases));
    const auto read = tovik_formats::read(fresh.document());
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->invoice.totals && read->invoice.totals->total_with_vat);
    EXPECT_EQ(w->summary, read->invoice.totals->total_with_vat->text + " EUR");
}

TEST(Wizard, ARefusedActionStaysInTheHistoryAndIsShownAtItsFilling) {
    Wizard w;
    w.fill(Spot::section(0), "BT-1", "R-1");
    w.fill(Spot::section(1), "BT-31", "123");
    w.commit();
    ASSERT_EQ(w->history.stages().size(), 2u);
    EXPECT_TRUE(w->history.stages()[0].result.has_value());
    ASSERT_FALSE(w->history.stages()[1].result.has_value());
    // The draft keeps the text from before the refused action.
    EXPECT_EQ(w->history.stages()[1].text(), w->history.stages()[0].text());
    const Filling& vat = *w->at(Spot::section(1))[1];
    ASSERT_TRUE(vat.refusal.has_value());
    EXPECT_EQ(*vat.refusal, w->history.stages()[1].result.error().message());
    EXPECT_FALSE(w->at(Spot::section(0))[0]->refusal.has_value());

    // Mended, the refusal goes.
    w.fill(Spot::section(1), "BT-31", "DE123456789");
    w.commit();
    EXPECT_FALSE(vat.refusal.has_value());
}

std::string labels(const std::vector<PickerEntry>& entries) {
    std::string out;
    for (const auto& e : entries) out += (out.empty() ? "" : "|") + e.label;
    return out;
}

std::string name_of(std::string_view term) {
    return std::string(tovik_commands::meta::term::find(term)->name_en);
}

TEST(Wizard, PickerEntriesAreTheSpotsExtrasFilteredByEveryWordOfTheSearch) {
    Wizard w;
    struct Case {
        Spot spot;
        std::string query;
        std::string labels;
    };
    const std::vector<Case> cases = {
        {Spot::section(0), "",
         "Buyer reference|Purchase order reference|Note|Currency|Accounting reference|"
         "Contract reference|Project reference|Sales order reference"},
        {Spot::section(0), "Order", "Purchase order reference|Sales order reference"},
        {Spot::section(0), "order  sales", "Sales order reference"},
        {Spot::section(0), "nothing answers", ""},
        // Term extras show their term's name; the asked-for VAT identifier is not offered.
        {Spot::section(1), "",
         "Contact|Electronic address|Commercial register|Seller identifier|" + name_of("BT-28") +
             "|" + name_of("BT-36") + "|" + name_of("BT-162") + "|" + name_of("BT-39")},
        {Spot::section(3), "gtin", "GTIN"},
        {Spot::line(0), "number", "Seller item number|Buyer item number"},
        {Spot::section(4), "amount", "Prepaid amount"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        tovik_ui::TextInput::set_text(H().app, w->search, c.query);
        EXPECT_EQ(labels(w->offered(c.spot, H().app)), c.labels);
    }
}

TEST(Wizard, ChoosingExtrasShowsAndHidesButNeverThrowsAValueAway) {
    Wizard w;
    const Extra trading{Extra::Kind::Term, "BT-28", {}};
    w->toggle_extra(Spot::section(1), trading, H().window, H().app);
    EXPECT_TRUE(w->at(Spot::section(1))[0]->shows("BT-28"));
    EXPECT_TRUE(w->taken(Spot::section(1), trading));
    w->toggle_extra(Spot::section(1), trading, H().window, H().app);
    EXPECT_FALSE(w->at(Spot::section(1))[0]->shows("BT-28"));

    // Enter takes the first entry not taken; a second Enter has nothing left.
    w->toggle_picker(Spot::section(0), H().window, H().app);
    tovik_ui::TextInput::set_text(H().app, w->search, "note");
    w->take_first(H().window, H().app);
    EXPECT_EQ(tools_at(*w, Spot::section(0)).back(), "add_note");
    w->take_first(H().window, H().app);
    EXPECT_EQ(tools_at(*w, Spot::section(0)).size(), 4u);

    const Extra note{Extra::Kind::Tool, "add_note", "Note"};
    w.fill(Spot::section(0), "BT-22", "Danke");
    EXPECT_TRUE(w->offered(Spot::section(0), H().app).front().written);
    w->toggle_extra(Spot::section(0), note, H().window, H().app);
    EXPECT_EQ(tools_at(*w, Spot::section(0)).size(), 4u);
    w.fill(Spot::section(0), "BT-22", "");
    w->toggle_extra(Spot::section(0), note, H().window, H().app);
    EXPECT_EQ(tools_at(*w, Spot::section(0)).size(), 3u);

    // Base tools are asked for: choosing one does nothing.
    w->toggle_extra(Spot::section(0), {Extra::Kind::Tool, "set_due_date", "Due"}, H().window,
                    H().app);
    EXPECT_EQ(tools_at(*w, Spot::section(0)).size(), 3u);
}

std::string line_refs(WizardView& w) {
    std::string out;
    for (const auto& line : w.lines) {
        out += "[" + std::get<std::string>(line.filling.given.at("identifier"));
        for (const auto& e : line.extras) out += " " + std::get<std::string>(e.given.at("line"));
        out += "]";
    }
    return out;
}

TEST(Wizard, RemovingALineRenumbersTheRestAndTheLastOneIsReplaced) {
    Wizard w;
    w->add_line(H().window, H().app);
    w->add_line(H().window, H().app);
    const Extra note{Extra::Kind::Tool, "set_line_note", "Note"};
    w->toggle_extra(Spot::line(2), note, H().window, H().app);
    EXPECT_EQ(line_refs(*w), "[1][2][3 3]");
    w->toggle_picker(Spot::line(1), H().window, H().app);
    w->remove_line(1, H().window, H().app);
    EXPECT_EQ(line_refs(*w), "[1][2 2]");
    EXPECT_FALSE(w->picker.has_value());
    w->remove_line(5, H().window, H().app);
    EXPECT_EQ(w->lines.size(), 2u);

    // With one ready line the placeholder goes; removing it brings it back.
    Wizard one;
    fill_line(one, 0, "Chair", "1", "10");
    one.commit();
    EXPECT_EQ(one->line_count, 1u);
    EXPECT_EQ(one->history.document().find("<cbc:Name>Position</cbc:Name>"), std::string::npos);
    EXPECT_NE(one->history.document().find("<cbc:ID>1</cbc:ID>"), std::string::npos);
    one->remove_line(0, H().window, H().app);
    EXPECT_EQ(one->lines.size(), 1u);
    EXPECT_EQ(line_refs(*one), "[1]");
    EXPECT_EQ(one->history.document(), skeleton::ubl());
}

// The keys stood on the Remove button that went with its line: they go to
// the first field of the line that takes its place, or of the one before it
// when the last line went.
TEST(Wizard, RemovingALineGivesTheKeysToItsNeighbour) {
    Wizard w;
    w->add_line(H().window, H().app);
    w->add_line(H().window, H().app);
    const auto first_focused = [&](std::size_t line) {
        const auto& filling = w->lines[line].filling;
        for (const auto* f : draft::Field::flatten(filling.fields))
            if (auto it = filling.editors.find(f->key); it != filling.editors.end())
                return it->second.is_focused(H().window, H().app);
        return false;
    };
    const struct { std::size_t removed, focused; } cases[] = {{0, 0}, {1, 0}};
    for (const auto& c : cases) {
        H().window.blur();
        w->remove_line(c.removed, H().window, H().app);
        EXPECT_TRUE(first_focused(c.focused)) << c.removed;
    }
}

TEST(Wizard, EscapeClosesThePickerThenTheWizardAskingFirstWhenValuesAreTyped) {
    {
        Wizard w;
        w->toggle_picker(Spot::section(1), H().window, H().app);
        w->escape(H().app);
        EXPECT_TRUE(w->closing.has_value());
        EXPECT_TRUE(w.events.empty());
        // While the picker is still closing, Escape closes the empty wizard at once.
        w->escape(H().app);
        ASSERT_EQ(w.events.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<wizard_event::Cancelled>(w.events[0]));
    }
    {
        Wizard w;
        w->toggle_picker(Spot::section(1), H().window, H().app);
        w->close_picker(H().app);
        H().app.advance(std::chrono::milliseconds(200));
        EXPECT_FALSE(w->picker.has_value());
        // A value typed: closing asks, and Cancel keeps the wizard.
        w.fill(Spot::section(0), "BT-1", "R-1");
        w->escape(H().app);
        EXPECT_TRUE(w->confirm_discard);
        EXPECT_TRUE(w.events.empty());
        w->answer_discard(false, H().app);
        EXPECT_FALSE(w->confirm_discard);
        EXPECT_TRUE(w.events.empty());
        w->ask_to_close(H().app);
        w->answer_discard(true, H().app);
        ASSERT_EQ(w.events.size(), 1u);
        EXPECT_TRUE(std::holds_alternative<wizard_event::Cancelled>(w.events[0]));
    }
}

TEST(Wizard, MissingValuesPerSectionAreTheMarkedFields) {
    Wizard w;
    using Open = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // The asked-for fields from the start; an untouched line marks nothing.
    EXPECT_EQ(w->open_all(H().app), (Open{{"Invoice", {name_of("BT-1"), name_of("BT-2")}},
                                          {"Seller", {name_of("BT-27"), name_of("BT-31")}},
                                          {"Buyer", {name_of("BT-44")}},
                                          {"Payment", {name_of("BT-84")}}}));

    // A begun line marks its other required fields; a begun address too.
    w.fill(Spot::section(2), "BT-52", "Hamburg");
    w.fill(Spot::line(0), "BT-153", "Chair");
    auto open = w->open_all(H().app);
    ASSERT_EQ(open.size(), 5u);
    EXPECT_EQ(open[2], (std::pair<std::string, std::vector<std::string>>{
                           "Buyer", {name_of("BT-44"), name_of("BT-55")}}));
    EXPECT_EQ(open[3].first, "Lines");
    EXPECT_NE(std::ranges::find(open[3].second, name_of("BT-146")), open[3].second.end());

    fill_parties(w);
    fill_line(w, 0, "Chair", "1", "10");
    EXPECT_TRUE(w->open_all(H().app).empty());
}

}  // namespace
