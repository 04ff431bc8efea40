// The report view's drawing on real reports of the validation front: the step
// list with its finding rows, the detail of a Schematron finding with its
// terms and fixes, of an XSD finding and of a PDF/A finding, the step detail,
// the summary of a run, the confirmation card and a fix carried out by the
// tab's commands view.

#include <tovik_document_view_report/render.hpp>
#include <tovik_document_view_report/report.hpp>

#include "fixture.hpp"

#include <tovik_document_view_commands/commands.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/tokens.hpp>
#include <tovik_ui/layout.hpp>
#include <tovik_ui/paint.hpp>
#include <tovik_validation/pipeline.hpp>
#include <tovik_validation/reason.hpp>

#include <fmt/format.h>
#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_validation/pool.hpp>

#include <gtest/gtest.h>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_document_view_report;
using namespace std::chrono_literals;
namespace pool = tovik_validation::pool;
namespace core = tovik_validation_core;
using tovik_document::DocumentEvent;
using tovik_ui::div;
using tovik_ui::Element;

const std::string CEN = "Schematron/CEN EN 16931 (UBL)";

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// Draws whatever the test hands it.
struct Host final : tovik_ui::View {
    std::function<Element(tovik_ui::App&)> build;
    Element render(tovik_ui::Window&, tovik_ui::App& app) override { return build(app); }
};

struct Drawn : ::testing::Test {
    fixture::Headless h;
    tovik_ui::App& app = h.app;
    std::shared_ptr<pool::ValidatorPool> checker =
        std::make_shared<pool::ValidatorPool>(pool::ValidatorPool::with_workers(1));
    tovik_document::Handle doc;
    tovik_ui::Entity<ReportView> view;
    std::vector<DocumentEvent> heard;
    tovik_ui::Subscription listening;

    void open(tovik_document::Handle d) {
        doc = std::move(d);
        view = ReportView::make(doc, checker, app);
        listening = app.subscribe<DocumentEvent>(
            doc, std::function<void(const DocumentEvent&, tovik_ui::App&)>(
                     [this](const DocumentEvent& ev, tovik_ui::App&) { heard.push_back(ev); }));
        h.show(view);
        h.settle();
    }
    void open_text(std::string text) {
        open(tovik_document::Document::from_text(std::move(text), "a.xml", app));
    }
    const core::ValidatorReport& step(std::string_view key) {
        for (const auto& s : view->report_state().report()->steps)
            if (step_key(s) == key) return s;
        throw std::runtime_error("no such step");
    }
    // Draws one element in a window of its own.
    const Element& draw(std::function<Element(tovik_ui::App&)> build) {
        auto host = std::make_shared<Host>();
        host->build = std::move(build);
        auto& w = app.open_window({600, 800}, [host](tovik_ui::Window&, tovik_ui::App&) {
            return std::static_pointer_cast<tovik_ui::View>(host);
        });
        w.draw();
        return w.tree();
    }
};

TEST_F(Drawn, TheStepListShowsEachStepWithItsFindingRows) {
    open_text(fixture::wrong_total());
    EXPECT_EQ(view->verdict(), "2 errors (XSD, Schematron)");
    EXPECT_EQ(h.text_of("finding-count"), "2 findings");
    EXPECT_FALSE(h.has("stale"));
    // The PDF/A step of an XML document is skipped, with its cause in words.
    EXPECT_TRUE(contains(h.text_of("step-PDF/A/"), "PDF/A"));
    EXPECT_TRUE(contains(h.text_of("step-PDF/A/"), "not a PDF"));
    EXPECT_TRUE(contains(h.text_of("step-XSD/UBL 2.1 Invoice"), "UBL 2.1 Invoice"));
    const std::string cen = h.text_of("step-" + CEN);
    EXPECT_TRUE(contains(cen, "2 errors")) << cen;
    EXPECT_TRUE(contains(cen, "Schematron")) << cen;  // the kind's chip
    const std::string first = h.text_of("finding-" + CEN + "-0");
    EXPECT_TRUE(contains(first, "Total with VAT does not add up")) << first;
    EXPECT_TRUE(contains(first, "BR-CO-15")) << first;
    EXPECT_TRUE(h.has("fix-" + CEN + "-0"));
    EXPECT_TRUE(contains(h.text_of("finding-" + CEN + "-1"), "BR-CO-16"));
    EXPECT_FALSE(h.has("finding-" + CEN + "-2"));

    // An edit: the old rows stay, marked as being checked again.
    tovik_document::Document::set_xml(doc, app, fixture::wrong_total() + " ", 9);
    EXPECT_EQ(h.text_of("stale"), "being checked again …");
    EXPECT_TRUE(h.has("finding-" + CEN + "-0"));
}

TEST_F(Drawn, AFindingOfTheBusinessRulesIsExplainedWithItsTermsFixesWordingAndPlace) {
    open_text(fixture::wrong_total());
    // The first finding is picked by itself.
    ASSERT_TRUE(view->pick());
    const std::string detail = h.text_of("detail");
    EXPECT_TRUE(contains(detail, "Total with VAT does not add up")) << detail;
    EXPECT_TRUE(contains(detail, "Recompute BT-112 as BT-109 plus BT-110.")) << detail;
    EXPECT_TRUE(contains(detail, "BR-CO-15")) << detail;
    for (const char* term : {"BT-112", "BT-109", "BT-110"}) {
        const std::string chip = h.text_of(fmt::format("field-{}", term));
        EXPECT_TRUE(contains(chip, term)) << chip;
        EXPECT_GT(chip.size(), std::string_view(term).size()) << "the term's name follows its id";
    }
    EXPECT_TRUE(contains(h.text_of("field-BT-112"), "Invoice total amount with VAT"));
    EXPECT_TRUE(h.frame().find("field-BT-112")->handlers->tooltip) << "the hover card";
    EXPECT_EQ(h.text_of("fix-recalculate_totals-BR-CO-15"), "Auto Fix · Work the totals out again");
    // The rule's own wording under its lead-in, without its "[BR-CO-15]-"
    // prefix; the heading is drawn in capitals.
    EXPECT_EQ(h.text_of("quoted"),
              "ABOVE IS OUR READING. THE BINDING WORDING IS THE RULE'S OWN: Invoice total amount "
              "with VAT (BT-112) = Invoice total amount without VAT (BT-109) + Invoice total VAT "
              "amount (BT-110).");
    EXPECT_FALSE(contains(detail, "[BR-CO-15]"));
    EXPECT_EQ(h.text_of("location"), "/Invoice[1]");

    // A chip asks the shell for the field in the form.
    ASSERT_TRUE(h.click("field-BT-112"));
    ASSERT_FALSE(heard.empty());
    const auto* show = std::get_if<tovik_document::event::ShowForm>(&heard.back());
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->key, "BT-112");

    // The second finding, picked by a click on its row.
    ASSERT_TRUE(h.click("finding-" + CEN + "-1"));
    EXPECT_TRUE(contains(h.text_of("detail"), "Amount due does not add up"));
    EXPECT_TRUE(h.has("field-BT-115"));
}

// In a dock as low as 220 pixels the finding's detail scrolls: its last
// line, the location, lies below the pane at first and is reached by the
// wheel; at 400 pixels the rule's wording is drawn whole once scrolled to.
TEST_F(Drawn, AFindingsDetailScrollsInALowDock) {
    open_text(fixture::wrong_total());
    ASSERT_TRUE(view->pick());
    for (const float height : {220.0f, 400.0f}) {
        h.window_for_view->resize({560, height});
        const auto bounds = [&](std::string_view id) {
            const auto* e = h.frame().find(id);
            EXPECT_NE(e, nullptr) << id;
            return e ? e->bounds : tovik_ui::Rect{};
        };
        const auto pane = bounds("detail");
        if (height < 300) {
            ASSERT_GT(bounds("location").bottom(), pane.bottom());
        }
        const tovik_ui::Point inside{pane.origin.x + pane.size.width / 2,
                                     pane.origin.y + pane.size.height / 2};
        for (int i = 0; i < 20; ++i) h.window_for_view->scroll(inside, 0, 120);
        for (const char* id : {"quoted", "location"}) {
            const auto shown = bounds(id);
            EXPECT_LE(shown.bottom(), pane.bottom() + 0.5f) << id << " at " << height;
            EXPECT_GE(shown.origin.y, pane.origin.y - 0.5f) << id << " at " << height;
        }
    }
}

// A chip of a finding in the third line opens its term in that line of the
// form; a term outside the lines opens at its first field as before.
TEST_F(Drawn, AChipOfALineFindingOpensItsLine) {
    std::string text = fixture::sample("ubl-tc434-example1.xml");
    const auto third = text.find("<cbc:ID>3</cbc:ID>");
    ASSERT_NE(third, std::string::npos);
    const std::string percent = "<cbc:Percent>6</cbc:Percent>";
    text.replace(text.find(percent, third), percent.size(), "<cbc:Percent>0</cbc:Percent>");
    open_text(text);
    const auto& cen = step(CEN);
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < cen.findings.size(); ++i)
        if (cen.findings[i].rule_id && cen.findings[i].rule_id->str() == "BR-S-05") index = i;
    ASSERT_TRUE(index) << h.text_of("report");
    ASSERT_TRUE(h.click(fmt::format("finding-{}-{}", CEN, *index)));
    ASSERT_TRUE(h.has("field-BT-152")) << h.text_of("detail");
    ASSERT_TRUE(h.click("field-BT-152"));
    ASSERT_FALSE(heard.empty());
    const auto* show = std::get_if<tovik_document::event::ShowForm>(&heard.back());
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->key, "/BG-25[2]/BG-30/BT-152");
}

// The term chips of a finding stand side by side, 4 pixels apart, in the
// order of the terms; where the pane is too narrow for them all, they flow
// onto further lines, and the row grows to hold them.
TEST_F(Drawn, TheTermChipsStandInARowThatWraps) {
    open_text(fixture::wrong_total());
    ASSERT_TRUE(view->pick());
    struct Case {
        float pane;
        std::size_t lines;
    };
    for (const Case c : {Case{900, 1}, Case{300, 3}}) {
        get_mut(view).resize_detail(c.pane, app);
        const auto& tree = h.frame();
        const auto* row = tree.find("terms");
        ASSERT_NE(row, nullptr);
        std::vector<tovik_ui::Rect> chips;
        for (const char* term : {"BT-112", "BT-109", "BT-110"}) {
            const auto* chip = tree.find(fmt::format("field-{}", term));
            ASSERT_NE(chip, nullptr) << term;
            chips.push_back(chip->bounds);
        }
        std::size_t lines = 1;
        for (std::size_t i = 0; i < chips.size(); ++i) {
            const auto& b = chips[i];
            EXPECT_GE(b.left(), row->bounds.left() - 0.01f) << c.pane << " " << i;
            EXPECT_LE(b.right(), row->bounds.right() + 0.01f) << c.pane << " " << i;
            EXPECT_LE(b.bottom(), row->bounds.bottom() + 0.01f) << c.pane << " " << i;
            if (i == 0) continue;
            const auto& before = chips[i - 1];
            if (b.top() == before.top()) {
                EXPECT_FLOAT_EQ(b.left(), before.right() + 4) << c.pane << " " << i;
            } else {
                ++lines;
                EXPECT_FLOAT_EQ(b.left(), row->bounds.left()) << c.pane << " " << i;
                EXPECT_FLOAT_EQ(b.top(), before.bottom() + 4) << c.pane << " " << i;
            }
        }
        EXPECT_EQ(lines, c.lines) << c.pane;
    }
}

TEST_F(Drawn, AFindingOfTheSchemaHasNoTermsNorFixesAndItsLineOnlyWhenItHasOne) {
    open_text(fixture::wrong_total());
    const auto xsd = fixture::step(core::ValidatorKind::Xsd, core::StatusKind::Failed);
    const render::Context cx{view.downgrade(), doc};
    struct Case {
        core::Finding finding;
        std::optional<std::string> location;
    };
    const Case cases[] = {
        {fixture::finding("Element 'cbc:Note': This element is not expected.", std::nullopt,
                          core::Severity::Error, "line 3"),
         "line 3"},
        {fixture::finding("No matching global declaration available.", std::nullopt,
                          core::Severity::Warning),
         std::nullopt},
    };
    for (const Case& c : cases) {
        const Element& tree = draw([&](tovik_ui::App& app) {
            return render::render_finding_detail(tovik_gui_next::tokens::Tokens::current(app), xsd,
                                                 c.finding, cx);
        });
        const std::string all = tree.all_text();
        EXPECT_TRUE(contains(all, c.finding.message)) << all;
        EXPECT_TRUE(contains(all, render::severity_word(c.finding.severity))) << all;
        EXPECT_EQ(tree.find("terms"), nullptr);
        EXPECT_EQ(tree.find("fixes"), nullptr);
        EXPECT_EQ(tree.find("quoted"), nullptr);
        const Element* where = tree.find("location");
        EXPECT_EQ(where ? std::optional(where->all_text()) : std::nullopt, c.location);
    }
}

// hybrid.pdf: a one-page PDF written by hand with the first sample attached
// by `qpdf --add-attachment` as factur-x.xml; it is no PDF/A.
TEST_F(Drawn, AHybridPdfIsCheckedAsPdfAAndItsFindingsAreExplained) {
    open(tovik_document::Document::open(TOVIK_TEST_DATA_DIR "/hybrid.pdf", app));
    h.settle();
    // Not PDF/A: never "Fully validated" for the invoice inside alone.
    EXPECT_EQ(view->state(), Check::Invalid);
    EXPECT_TRUE(contains(view->verdict(), "(PDF/A, XSD, Schematron)")) << view->verdict();
    const auto& pdfa = step("PDF/A/PDF/A-3b (keine Kennzeichnung im PDF)");
    ASSERT_FALSE(pdfa.findings.empty());
    EXPECT_EQ(view->pick(), Pick::of_finding(step_key(pdfa), 0, pdfa.findings[0]));
    const std::string detail = h.text_of("detail");
    const auto e =
        tovik_validation::explain::explain(pdfa, pdfa.findings[0], tovik_validation::Lang::English);
    ASSERT_TRUE(e.how);
    EXPECT_TRUE(contains(detail, e.message)) << detail;
    EXPECT_TRUE(contains(detail, *e.how)) << detail;
    EXPECT_TRUE(contains(detail, *pdfa.findings[0].rule_id)) << detail;
    EXPECT_TRUE(contains(h.text_of("location"), "CosTrailer"));
    EXPECT_FALSE(h.has("terms"));
    EXPECT_FALSE(h.has("fixes"));
    // Long titles are cut: every finding row ends before the detail pane,
    // also where the report is placed as a flex item (as the shell docks it)
    // in a narrow window.
    auto host = std::make_shared<Host>();
    host->build = [this](tovik_ui::App& app) {
        return div()
            .flex_row()
            .size(tovik_ui::percent(100))
            .child(
                div().flexible().flex_col().child(get_mut(view).render(*h.window_for_view, app)));
    };
    auto& narrow =
        app.open_window({700, 500}, [host](tovik_ui::Window&, tovik_ui::App&) { return host; });
    narrow.draw();
    const auto* pane = narrow.tree().find("detail");
    ASSERT_NE(pane, nullptr);
    EXPECT_NEAR(pane->bounds.size.width, 400, 8);
    for (std::size_t i = 0; i < pdfa.findings.size(); ++i) {
        const auto* row = narrow.tree().find(fmt::format("finding-{}-{}", step_key(pdfa), i));
        ASSERT_NE(row, nullptr);
        EXPECT_LE(row->bounds.origin.x + row->bounds.size.width, pane->bounds.origin.x) << i;
    }
}

// A step's clock counts whole milliseconds: a step that took less than one
// says so instead of "0 ms".
TEST(Duration, BelowOneMillisecondIsSaidSo) {
    using tovik_document_view_report::render::duration_text;
    const std::pair<std::uint64_t, std::string_view> cases[] = {
        {0, "< 1 ms"}, {1, "1 ms"}, {37, "37 ms"}, {12000, "12000 ms"}};
    for (const auto& [ms, text] : cases) EXPECT_EQ(duration_text(ms), text) << ms;
}

TEST_F(Drawn, AStepShowsItsTimingAndItsRulesGroupedByResult) {
    open_text(fixture::wrong_total());
    ASSERT_TRUE(h.click("step-" + CEN));
    EXPECT_EQ(view->pick(), Pick::step(CEN));
    const auto& cen = step(CEN);
    std::size_t broken = 0, passed = 0, idle = 0;
    for (const auto& r : cen.rules)
        (r.result == core::RuleResult::Fail   ? broken
         : r.result == core::RuleResult::Pass ? passed
                                              : idle)++;
    ASSERT_EQ(broken, 2u);
    const std::string detail = h.text_of("detail");
    EXPECT_TRUE(contains(
        detail, fmt::format("{} rules · {}", cen.rules.size(),
                            tovik_document_view_report::render::duration_text(cen.duration_ms))))
        << detail;
    EXPECT_TRUE(contains(detail, "CEN EN 16931 (UBL)"));
    EXPECT_TRUE(contains(detail, "BR-CO-15"));
    // The sections by result, in the order broken, passed, not applicable
    // (headings drawn in capitals).
    const auto at = [&](const std::string& s) { return detail.find(s); };
    const std::string heads[] = {
        fmt::format("{} BROKEN", broken), fmt::format("{} PASSED", passed),
        fmt::format("{} NOT APPLICABLE — THE DOCUMENT HOLDS NOTHING THEY CHECK", idle)};
    for (const auto& head : heads) ASSERT_NE(at(head), std::string::npos) << head;
    EXPECT_LT(at(heads[0]), at("BR-CO-15"));
    EXPECT_LT(at("BR-CO-15"), at(heads[1]));
    EXPECT_LT(at(heads[1]), at(heads[2]));

    // A rule line: the label or the rule's short title, and the count of
    // checks from two on.
    struct Case {
        core::Rule rule;
        std::optional<std::string_view> ruleset;
        std::string text;
    };
    const Case cases[] = {
        {{"R-1", std::string("Own label"), 1, core::RuleResult::Pass},
         std::nullopt,
         "R-1 Own label"},
        {{"R-2", std::nullopt, 3, core::RuleResult::Fail}, std::nullopt, "R-2 3 checks"},
        {{"BR-CO-15", std::nullopt, 2, core::RuleResult::Fail},
         "en16931-ubl",
         fmt::format("BR-CO-15 {} · 2 checks",
                     *tovik_validation::explain::rule_label("en16931-ubl", "BR-CO-15",
                                                            tovik_validation::Lang::English))},
    };
    for (const Case& c : cases) {
        const Element& tree = draw([&](tovik_ui::App& app) {
            return render::render_rule(tovik_gui_next::tokens::Tokens::current(app), c.rule,
                                       c.rule.result, c.ruleset);
        });
        EXPECT_EQ(tree.all_text(), c.text);
    }
}

// The Schematron step lists some 900 rules: their texts are worked out once
// per report, and the pane builds only the lines near its view, down to the
// last one when scrolled there.
TEST_F(Drawn, ALongRuleListIsWorkedOutOnceAndDrawnWhereItIsSeen) {
    open_text(fixture::sample("ubl-tc434-example1.xml"));
    ASSERT_TRUE(h.click("step-" + CEN));
    const auto& cen = step(CEN);
    ASSERT_GT(cen.rules.size(), 500u);
    const auto* lines = view->picked_lines();
    ASSERT_NE(lines, nullptr);
    std::size_t listed = 0;
    for (const auto& g : lines->groups) listed += g.lines.size();
    EXPECT_EQ(listed, cen.rules.size());
    const auto& last_group = lines->groups.back();
    const std::string first_id = lines->groups.front().lines.front().id;
    const std::string last_id = last_group.lines.back().id;

    // Rule ids drawn in the pane: each line draws its id as its first text.
    const auto ids_drawn = [&] {
        std::vector<std::string> ids;
        const auto* pane = h.frame().find("detail");
        if (!pane) return ids;
        std::vector<const Element*> todo{pane};
        while (!todo.empty()) {
            const Element* e = todo.back();
            todo.pop_back();
            if (e->kind == Element::Kind::Text) ids.push_back(e->text);
            for (const auto& c : e->children) todo.push_back(&c);
        }
        return ids;
    };
    const auto shown = [&](const std::string& id) {
        const auto ids = ids_drawn();
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    EXPECT_TRUE(shown(first_id));
    EXPECT_FALSE(shown(last_id));
    EXPECT_LT(ids_drawn().size(), cen.rules.size() / 4);
    // Frames reuse the texts.
    h.frame();
    EXPECT_EQ(view->picked_lines(), lines);

    const auto* pane = h.frame().find("detail");
    ASSERT_NE(pane, nullptr);
    const tovik_ui::Point inside{pane->bounds.origin.x + 20, pane->bounds.origin.y + 100};
    for (int i = 0; i < 400 && !shown(last_id); ++i) h.window_for_view->scroll(inside, 0, 400);
    EXPECT_TRUE(shown(last_id));
    EXPECT_FALSE(shown(first_id));
    EXPECT_LT(ids_drawn().size(), cen.rules.size() / 4);
}

TEST_F(Drawn, WithNothingPickedTheRunIsSummed) {
    open_text(fixture::sample("ubl-tc434-example1.xml"));
    EXPECT_EQ(view->verdict(), "Fully validated (XSD, Schematron)");
    EXPECT_FALSE(view->pick());
    EXPECT_FALSE(h.has("finding-count"));
    const std::string detail = h.text_of("detail");
    EXPECT_TRUE(contains(detail, "Valid")) << detail;
    EXPECT_TRUE(contains(detail, "XSD, Schematron · ")) << detail;
    EXPECT_TRUE(contains(detail, fmt::format("{} rules", step(CEN).rules.size()))) << detail;

    const Element& none = draw([&](tovik_ui::App& app) {
        return render::render_all_clear(
            tovik_gui_next::tokens::Tokens::current(app),
            fixture::report({fixture::step(core::ValidatorKind::Xsd, core::StatusKind::Skipped)}));
    });
    EXPECT_EQ(none.all_text(), "Not checked no known invoice format");

    // A step stopped before its end keeps its findings, but neither its kind
    // nor its rules count as checked.
    auto stopped = fixture::step(core::ValidatorKind::Pdfa, core::StatusKind::Errored,
                                 {fixture::finding("Budget: stopped", std::nullopt)});
    stopped.rules.resize(5);
    auto cen = fixture::step(core::ValidatorKind::Schematron, core::StatusKind::Passed);
    cen.rules.resize(2);
    const auto report = fixture::report(
        {stopped, fixture::step(core::ValidatorKind::Xsd, core::StatusKind::Passed), cen});
    const Element& part = draw([&](tovik_ui::App& app) {
        return render::render_all_clear(tovik_gui_next::tokens::Tokens::current(app), report);
    });
    EXPECT_TRUE(contains(part.all_text(), "Invalid XSD, Schematron · 2 rules · "))
        << part.all_text();
}

TEST_F(Drawn, TheCountLineTakesTheColourOfTheWorstFindingAndLongStepsShowMore) {
    open_text(fixture::wrong_total());
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    const auto f = [](core::Severity s) { return fixture::finding("m", std::nullopt, s); };
    using core::Severity;
    struct Case {
        std::vector<core::Finding> findings;
        tovik_ui::Hsla colour;
    };
    const Case cases[] = {
        {{f(Severity::Info)}, t.accent},
        {{f(Severity::Info), f(Severity::Warning)}, t.warning},
        {{f(Severity::Warning), f(Severity::Error), f(Severity::Info)}, t.danger},
    };
    for (const Case& c : cases) {
        const auto r = fixture::report(
            {fixture::step(core::ValidatorKind::Xsd, core::StatusKind::Failed, c.findings)});
        const Element list = get_mut(view).render_list(r, app);
        const Element* count = list.find("finding-count");
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->style.text_colour, c.colour);
    }

    const auto many = fixture::step(core::ValidatorKind::Xsd, core::StatusKind::Failed,
                                    std::vector<core::Finding>(450, f(Severity::Error)));
    const auto rows = [&] { return get_mut(view).render_step(many, app); };
    EXPECT_EQ(rows().size(), 1 + ReportView::SHOWN_FINDINGS + 1);
    EXPECT_NE(rows().back().find("more-XSD/"), nullptr);
    get_mut(view).show_more("XSD/", app);
    get_mut(view).show_more("XSD/", app);
    EXPECT_EQ(rows().size(), 1u + 450u);
}

TEST_F(Drawn, DraggingTheSplitKeepsTheDetailWidthForLaterReports) {
    open_text(fixture::wrong_total());
    EXPECT_EQ(view->detail_width(), 400);
    h.frame();
    const auto* gap = h.frame().find("report-gap-0");
    ASSERT_NE(gap, nullptr);
    const tovik_ui::Point from{gap->bounds.origin.x + gap->bounds.size.width / 2,
                               gap->bounds.origin.y + 50};
    auto& w = *h.window_for_view;
    w.mouse_down(from);
    w.mouse_move({from.x + 5, from.y});
    w.mouse_move({from.x + 100, from.y});
    w.mouse_up({from.x + 100, from.y});
    EXPECT_FLOAT_EQ(view->detail_width(), 300);
    // A later report keeps the width.
    tovik_document::Document::set_xml(doc, app, fixture::sample("ubl-tc434-example1.xml"), 9);
    app.advance(500ms);
    h.settle();
    EXPECT_EQ(view->verdict(), "Fully validated (XSD, Schematron)");
    EXPECT_FLOAT_EQ(view->detail_width(), 300);
    const auto* detail = h.frame().find("detail");
    ASSERT_NE(detail, nullptr);
    EXPECT_NEAR(detail->bounds.size.width, 300, 8);
}

TEST_F(Drawn, TheCardConfirmsAFixThatTheCommandsViewCarriesOut) {
    open_text(fixture::wrong_total());
    auto commands = tovik_document_view_commands::CommandsView::make(doc, checker, app);
    h.settle();
    ASSERT_TRUE(h.click("fix-" + CEN + "-0"));
    ASSERT_TRUE(view->asked());
    const std::string card = h.text_of("fix-card");
    EXPECT_TRUE(contains(card, "Work the totals out again")) << card;
    EXPECT_TRUE(
        contains(card, "Answers BR-CO-15. It goes into the command log and can be taken back."));
    EXPECT_TRUE(h.has("fix-cancel"));
    // A click inside the card keeps it; one on the scrim beside it closes it.
    ASSERT_TRUE(h.click("fix-card"));
    EXPECT_TRUE(view->asked());
    h.window_for_view->click({5, 5});
    EXPECT_FALSE(view->asked());
    EXPECT_EQ(commands->count(), 0u);

    ASSERT_TRUE(h.click("fix-recalculate_totals-BR-CO-15"));
    ASSERT_TRUE(h.click("fix-run"));
    EXPECT_FALSE(h.has("fix-card"));
    EXPECT_EQ(commands->count(), 1u);
    EXPECT_TRUE(view->stale());
    app.advance(500ms);
    h.settle();
    EXPECT_FALSE(view->refusal());
    EXPECT_EQ(view->verdict(), "Fully validated (XSD, Schematron)");
    EXPECT_FALSE(h.has("finding-" + CEN + "-0"));
}

// The fix's question by keys: the focus starts on "Auto Fix", Tab goes round
// its two buttons with the ring, Escape cancels, Enter runs the fix.
TEST_F(Drawn, TheFixQuestionIsAnsweredByKeys) {
    open_text(fixture::wrong_total());
    auto commands = tovik_document_view_commands::CommandsView::make(doc, checker, app);
    h.settle();
    auto& w = *h.window_for_view;
    const auto press = [&](std::string_view k) {
        const bool used = w.key_down({*tovik_ui::Keystroke::parse(k), ""});
        h.settle();
        return used;
    };
    const auto ring = [&](std::string_view id) {
        h.frame();
        return h.frame().find(tovik_gui_next::parts::button::ring_id(id)) != nullptr;
    };
    for (const char* answer : {"escape", "enter"}) {
        ASSERT_TRUE(h.click("fix-recalculate_totals-BR-CO-15"));
        ASSERT_TRUE(view->asked());
        EXPECT_TRUE(ring("fix-run")) << answer;
        EXPECT_TRUE(press("tab"));
        EXPECT_TRUE(ring("fix-cancel")) << answer;
        EXPECT_TRUE(press("shift-tab"));
        EXPECT_TRUE(ring("fix-run")) << answer;
        EXPECT_TRUE(press(answer));
        EXPECT_FALSE(view->asked()) << answer;
        EXPECT_EQ(commands->count(), std::string_view(answer) == "enter" ? 1u : 0u) << answer;
    }
}

// The lead-in over the rule's own wording ends in "…" where the pane is too
// narrow for it, and shows whole where it fits.
TEST(QuotedWording, TheLeadInEndsInAnEllipsisWhereThePaneIsNarrow) {
    fixture::Headless h;
    const auto t = tovik_gui_next::tokens::Tokens::current(h.app);
    const std::string lead = "ABOVE IS OUR READING. THE BINDING WORDING IS THE RULE'S OWN:";
    // The fake's text at size 10 is 5 px a character; the heading's box pads
    // 8 px on either side.
    struct Case {
        float width;
        bool whole;
    };
    for (const Case c : {Case{200, false}, Case{16 + 5 * 60, true}}) {
        Element root =
            div()
                .flex_col()
                .items(tovik_ui::Align::Start)
                .child(div().flex_col().w(tovik_ui::px(c.width)).child(render::quoted(t, "x")));
        tovik_ui::FakeTextSystem ts;
        tovik_ui::layout_tree(root, {800, 400}, ts, {});
        tovik_ui::RecordingPainter p;
        tovik_ui::paint_tree(root, p, ts, nullptr, nullptr);
        std::optional<tovik_ui::RecordingPainter::TextOp> heading;
        for (const auto& op : p.all<tovik_ui::RecordingPainter::TextOp>())
            if (op.size == 10) heading = op;
        ASSERT_TRUE(heading) << c.width;
        if (c.whole) {
            EXPECT_EQ(heading->text, lead);
        } else {
            EXPECT_TRUE(heading->text.ends_with("…")) << heading->text;
            EXPECT_TRUE(lead.starts_with(heading->text.substr(0, heading->text.size() - 3)))
                << heading->text;
            EXPECT_LE(ts.shape_line(heading->text, {"Inter", 10, 400})->width, c.width - 16);
        }
    }
}

// A rule line whose text wraps in a narrow pane grows to hold every line:
// the next rule line starts below it.
TEST(RuleLines, AWrappedRuleTextPushesTheNextLineDown) {
    fixture::Headless h;
    const auto t = tovik_gui_next::tokens::Tokens::current(h.app);
    const core::Rule rules[] = {
        {"BR-12",
         std::string("An Invoice shall have the Sum of Invoice line net amount, "
                     "written out at length so that it wraps"),
         1, core::RuleResult::Pass},
        {"BR-13", std::string("Short"), 1, core::RuleResult::Pass},
    };
    Element list = div().flex_col().gap(4);
    for (const auto& r : rules) list.child(render::render_rule(t, r, r.result, std::nullopt));
    Element root = div()
                       .flex_col()
                       .items(tovik_ui::Align::Start)
                       .child(div().flex_col().w(tovik_ui::px(240)).child(std::move(list)));
    tovik_ui::FakeTextSystem ts;
    tovik_ui::layout_tree(root, {800, 400}, ts, {});
    tovik_ui::RecordingPainter p;
    tovik_ui::paint_tree(root, p, ts, nullptr, nullptr);
    std::vector<float> label_lines;  // where each line of the wrapped text starts
    float next = 0;
    for (const auto& op : p.all<tovik_ui::RecordingPainter::TextOp>()) {
        if (op.text == "BR-13")
            next = op.origin.y;
        else if (op.text != "BR-12" && op.text != "Short")
            label_lines.push_back(op.origin.y);
    }
    ASSERT_GE(label_lines.size(), 3u);
    const float pitch = label_lines[1] - label_lines[0];
    EXPECT_GE(next, label_lines.back() + pitch);
}

}  // namespace
