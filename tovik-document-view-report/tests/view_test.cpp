// The report view's state headless: when checks start, are superseded and
// end, what a pool failure leaves, how the pick follows new reports, the
// verdict texts, and fixes asked, cancelled, confirmed, refused and held back
// for a changed text. Validation runs on a pool whose worker answers from the
// text: an XSD step that passes, and a Schematron step with an error of rule
// "ERR-n" (or "BR-CO-n") at "/Invoice/n" for every "ERR-n" ("BR-CO-n") in the
// text and a warning for every "WARN-n"; a text holding "POOL-DOWN" makes the
// pool fail. A gate can
// hold the worker before it answers.

#include <tovik_document_view_report/report.hpp>

#include "fixture.hpp"

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/registry/tool.hpp>
#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_validation/pool.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <regex>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_document_view_report;
using namespace std::chrono_literals;
namespace pool = tovik_validation::pool;
namespace core = tovik_validation_core;
using tovik_document::DocumentEvent;

std::atomic<int> VALIDATIONS{0};

struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool held = false;
    bool waiting = false;
    void hold() {
        std::lock_guard lock(m);
        held = true;
    }
    void release() {
        {
            std::lock_guard lock(m);
            held = false;
        }
        cv.notify_all();
    }
    void pass() {
        std::unique_lock lock(m);
        waiting = true;
        cv.notify_all();
        cv.wait(lock, [this] { return !held; });
        waiting = false;
    }
    void wait_for_worker() {
        std::unique_lock lock(m);
        cv.wait(lock, [this] { return waiting; });
    }
};
Gate GATE;

pool::Answer answer_from_text(tovik_validation::SchemaValidator&, const pool::Work& work) {
    GATE.pass();
    ++VALIDATIONS;
    // Like the pipeline, the answer reads the invoice XML of the document,
    // which an XML document hands over as its shared text.
    const auto* shared = std::get_if<core::XmlText>(&work.input);
    EXPECT_NE(shared, nullptr);
    if (shared == nullptr) return std::unexpected(pool::PoolError{});
    const std::string& text = *shared->text;
    if (text.find("POOL-DOWN") != std::string::npos)
        return std::unexpected(pool::PoolError{pool::PoolError::Kind::Stopped, {}, {}});
    core::ValidatorReport rules =
        fixture::step(core::ValidatorKind::Schematron, core::StatusKind::Passed, {}, "EN16931");
    static const std::regex marker("(ERR|WARN|BR-CO)-([0-9]+)");
    for (std::sregex_iterator it(text.begin(), text.end(), marker), end; it != end; ++it)
        rules.findings.push_back(
            fixture::finding("broken", it->str(),
                             (*it)[1] == "ERR" ? core::Severity::Error : core::Severity::Warning,
                             "/Invoice/" + (*it)[2].str()));
    if (!rules.findings.empty()) rules.status.kind = core::StatusKind::Failed;
    return fixture::report(
        {fixture::step(core::ValidatorKind::Xsd, core::StatusKind::Passed), std::move(rules)});
}

std::shared_ptr<pool::ValidatorPool> scripted_pool() {
    return std::make_shared<pool::ValidatorPool>(
        pool::ValidatorPool::with_workers(1, answer_from_text));
}

struct View : ::testing::Test {
    fixture::Headless h;
    tovik_ui::App& app = h.app;
    tovik_document::Handle doc = tovik_document::Document::from_text("<a>ERR-1</a>", "a.xml", app);
    tovik_ui::Entity<ReportView> view = ReportView::make(doc, scripted_pool(), app);
    std::vector<DocumentEvent> heard;
    tovik_ui::Subscription listening = app.subscribe<DocumentEvent>(
        doc, std::function<void(const DocumentEvent&, tovik_ui::App&)>(
                 [this](const DocumentEvent& ev, tovik_ui::App&) { heard.push_back(ev); }));

    void write(std::string text) {
        tovik_document::Document::set_xml(doc, app, std::move(text), 7);
    }
    std::vector<std::string> rules() const {
        std::vector<std::string> out;
        if (const auto* r = view->report_state().report())
            for (const auto& s : r->steps)
                for (const auto& f : s.findings) out.push_back(f.rule_id.value_or("-").str());
        return out;
    }
    std::size_t runs() const {
        return static_cast<std::size_t>(std::ranges::count_if(heard, [](const DocumentEvent& e) {
            return std::holds_alternative<tovik_document::event::Run>(e);
        }));
    }
};

TEST(Loading, ADocumentStillBeingReadIsCheckingUntilOpenedThenChecksAtOnce) {
    fixture::Headless h;
    const auto path = std::filesystem::temp_directory_path() / "tovik-report-loading.xml";
    std::ofstream(path) << "<a>ERR-4 WARN-5</a>";
    auto doc = tovik_document::Document::open(path, h.app);
    auto view = ReportView::make(doc, scripted_pool(), h.app);
    EXPECT_TRUE(std::holds_alternative<ReportState::Checking>(view->report_state().value));
    EXPECT_EQ(view->verdict(), "Checking");
    EXPECT_EQ(view->state(), Check::Running);
    // The read ends, Opened starts the check without delay: no time passes.
    h.settle();
    ASSERT_TRUE(doc->loaded);
    ASSERT_NE(view->report_state().report(), nullptr);
    EXPECT_EQ(view->verdict(), "1 error (XSD, Schematron)");
    EXPECT_FALSE(view->stale());
    std::filesystem::remove(path);
}

TEST_F(View, AnEditMarksTheReportStaleAndABurstIsValidatedOnce500MsAfterItsLastEdit) {
    h.settle();
    EXPECT_EQ(rules(), (std::vector<std::string>{"ERR-1"}));
    const int before = VALIDATIONS;
    write("<a>ERR-2</a>");
    EXPECT_TRUE(view->stale());
    for (const char* text : {"<a>ERR-3</a>", "<a>ERR-3 ERR-4</a>"}) {
        app.advance(200ms);
        h.settle();
        write(text);
    }
    // The old findings stay on show while the new check waits.
    app.advance(499ms);
    h.settle();
    EXPECT_EQ(VALIDATIONS, before);
    EXPECT_TRUE(view->stale());
    EXPECT_EQ(rules(), (std::vector<std::string>{"ERR-1"}));
    app.advance(1ms);
    h.settle();
    EXPECT_EQ(VALIDATIONS, before + 1);
    EXPECT_FALSE(view->stale());
    EXPECT_EQ(rules(), (std::vector<std::string>{"ERR-3", "ERR-4"}));
    EXPECT_EQ(view->verdict(), "2 errors (XSD, Schematron)");
}

TEST_F(View, AChangeDuringACheckSupersedesItAndItsResultNeverArrives) {
    h.settle();
    GATE.hold();
    write("<a>ERR-8</a>");
    app.advance(500ms);
    GATE.wait_for_worker();  // the check of ERR-8 is on the worker
    write("<a>ERR-9</a>");
    GATE.release();
    app.wait_background();
    app.run_until_idle();
    // The answer for ERR-8 came back and was dropped.
    EXPECT_EQ(rules(), (std::vector<std::string>{"ERR-1"}));
    EXPECT_TRUE(view->stale());
    app.advance(500ms);
    h.settle();
    EXPECT_EQ(rules(), (std::vector<std::string>{"ERR-9"}));
    EXPECT_FALSE(view->stale());
}

TEST_F(View, APoolFailureIsNotCheckedWithThePoolsTextUntilTheNextRunSucceeds) {
    h.settle();
    write("<a>POOL-DOWN</a>");
    app.advance(500ms);
    h.settle();
    const auto* failed = std::get_if<ReportState::Failed>(&view->report_state().value);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->text, "the validator pool has stopped");
    EXPECT_EQ(view->verdict(), "The check failed");
    EXPECT_EQ(view->state(), Check::Failed);
    h.show(view);
    EXPECT_NE(h.text_of("report-failure").find("the validator pool has stopped"),
              std::string::npos);
    EXPECT_FALSE(h.has("report"));

    write("<a>WARN-1</a>");
    app.advance(500ms);
    h.settle();
    EXPECT_EQ(view->verdict(), "Invalid (XSD, Schematron)");
    EXPECT_TRUE(h.has("report"));
}

TEST(Settle, ThePickFollowsItsFindingByRuleAndLocationOrMovesToTheFirstFinding) {
    using core::Severity;
    using core::StatusKind;
    using core::ValidatorKind;
    const auto f = [](const char* rule, const char* where) {
        return fixture::finding("m", std::string(rule), Severity::Error, std::string(where));
    };
    const auto xsd = [](const char* message, const char* where) {
        return fixture::finding(message, std::nullopt, Severity::Error, std::string(where));
    };
    const core::ValidatorReport cen_before =
        fixture::step(ValidatorKind::Schematron, StatusKind::Failed,
                      {f("BR-1", "/a"), f("BR-2", "/b"), f("BR-3", "/c"), f("BR-4", "/d")}, "CEN");
    struct Case {
        const char* name;
        Pick pick;
        core::Report next;
        std::optional<Pick> expected;
    };
    const auto pick_of = [](const char* key, std::size_t i, core::Finding fi) {
        return Pick::of_finding(key, i, fi);
    };
    const Case cases[] = {
        {"the finding moved up: the pick follows it", pick_of("Schematron/CEN", 2, f("BR-3", "/c")),
         fixture::report({fixture::step(ValidatorKind::Schematron, StatusKind::Failed,
                                        {f("BR-2", "/b"), f("BR-3", "/c")}, "CEN")}),
         pick_of("Schematron/CEN", 1, f("BR-3", "/c"))},
        {"the same rule elsewhere is another finding",
         pick_of("Schematron/CEN", 3, f("BR-4", "/d")),
         fixture::report(
             {fixture::step(ValidatorKind::Xsd, StatusKind::Failed, {xsd("bad", "line 2")}),
              fixture::step(ValidatorKind::Schematron, StatusKind::Failed,
                            {f("BR-1", "/a"), f("BR-4", "/e")}, "CEN")}),
         pick_of("XSD/", 0, xsd("bad", "line 2"))},
        {"a finding without rule is known by its message and place",
         pick_of("XSD/", 1, xsd("two", "line 9")),
         fixture::report(
             {fixture::step(ValidatorKind::Xsd, StatusKind::Failed,
                            {xsd("one", "line 9"), xsd("zero", "line 1"), xsd("two", "line 9")})}),
         pick_of("XSD/", 2, xsd("two", "line 9"))},
        {"a step stays picked while its key exists", Pick::step("Schematron/CEN"),
         fixture::report({fixture::step(ValidatorKind::Schematron, StatusKind::Passed, {}, "CEN")}),
         Pick::step("Schematron/CEN")},
        {"a step whose label changed is gone: the first finding is picked",
         Pick::step("Schematron/CEN"),
         fixture::report({fixture::step(ValidatorKind::Schematron, StatusKind::Failed,
                                        {f("BR-1", "/a")}, "CEN 2")}),
         pick_of("Schematron/CEN 2", 0, f("BR-1", "/a"))},
        {"no findings left: nothing is picked", pick_of("Schematron/CEN", 0, f("BR-1", "/a")),
         fixture::report({fixture::step(ValidatorKind::Schematron, StatusKind::Passed, {}, "CEN")}),
         std::nullopt},
    };
    for (const Case& c : cases) {
        fixture::Headless h;
        auto doc = tovik_document::Document::from_text("<a/>", "a.xml", h.app);
        auto view = ReportView::make(doc, scripted_pool(), h.app);
        h.settle();
        get_mut(view).keep_pick(fixture::report({cen_before}));
        get_mut(view).select(c.pick, h.app);
        get_mut(view).keep_pick(c.next);
        EXPECT_EQ(view->pick(), c.expected) << c.name;
    }
}

TEST(Verdict, TextsOfEveryOutcome) {
    using core::StatusKind;
    using core::ValidatorKind;
    const auto err = fixture::finding("e", std::string("BR-1"));
    const auto warn = fixture::finding("w", std::string("BR-2"), core::Severity::Warning);
    const auto s = [](ValidatorKind k, StatusKind st, std::vector<core::Finding> f = {}) {
        return fixture::step(k, st, std::move(f));
    };
    struct Case {
        ReportState state;
        const char* verdict;
        Check check;
    };
    const Case cases[] = {
        {{ReportState::Checking{}}, "Checking", Check::Running},
        {{ReportState::Failed{"the validator pool has stopped"}},
         "The check failed",
         Check::Failed},
        {{ReportState::Done{fixture::report({s(ValidatorKind::Pdfa, StatusKind::Skipped),
                                             s(ValidatorKind::Xsd, StatusKind::Blocked),
                                             s(ValidatorKind::Schematron, StatusKind::Blocked)})}},
         "Not checked — no known invoice format",
         Check::Invalid},
        {{ReportState::Done{fixture::report(
             {s(ValidatorKind::Xsd, StatusKind::Passed),
              s(ValidatorKind::Schematron, StatusKind::Failed, {err, err, warn})})}},
         "2 errors (XSD, Schematron)",
         Check::Invalid},
        {{ReportState::Done{fixture::report({s(ValidatorKind::Xsd, StatusKind::Failed, {err})})}},
         "1 error (XSD)",
         Check::Invalid},
        {{ReportState::Done{
             fixture::report({s(ValidatorKind::Xsd, StatusKind::Passed),
                              s(ValidatorKind::Schematron, StatusKind::Failed, {warn})})}},
         "Invalid (XSD, Schematron)",
         Check::Invalid},
        {{ReportState::Done{fixture::report({s(ValidatorKind::Xsd, StatusKind::Passed),
                                             s(ValidatorKind::Schematron, StatusKind::Passed),
                                             s(ValidatorKind::Schematron, StatusKind::Passed)})}},
         "Fully validated (XSD, Schematron)",
         Check::Valid},
        // A step that did not run keeps the document from being valid; the
        // scope names only the steps that ran.
        {{ReportState::Done{fixture::report({s(ValidatorKind::Pdfa, StatusKind::Blocked),
                                             s(ValidatorKind::Xsd, StatusKind::Passed),
                                             s(ValidatorKind::Schematron, StatusKind::Passed)})}},
         "Invalid (XSD, Schematron)",
         Check::Invalid},
        // A hybrid PDF that is not PDF/A: the PDF/A step counts.
        {{ReportState::Done{
             fixture::report({s(ValidatorKind::Pdfa, StatusKind::Failed, {err, err, err}),
                              s(ValidatorKind::Xsd, StatusKind::Passed),
                              s(ValidatorKind::Schematron, StatusKind::Passed)})}},
         "3 errors (PDF/A, XSD, Schematron)",
         Check::Invalid},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(verdict_of(outcome_of(c.state)), c.verdict);
        EXPECT_EQ(outcome_of(c.state).state, c.check) << c.verdict;
    }
}

// --- fixes, with a stand-in for the tab's commands view that answers every
// request: it runs nothing and refuses with a reason while one is set.

struct Fixes : View {
    std::optional<std::string> refuse;
    std::vector<std::string> ran;
    tovik_ui::Subscription commands = app.subscribe<DocumentEvent>(
        doc, std::function<void(const DocumentEvent&, tovik_ui::App&)>(
                 [this](const DocumentEvent& ev, tovik_ui::App& app) {
                     const auto* run = std::get_if<tovik_document::event::Run>(&ev);
                     if (!run) return;
                     ran.push_back(run->command->headline());
                     if (run->requester)
                         tovik_document::Document::answer(doc, app, {refuse, *run->requester});
                 }));
    const tovik_commands::meta::tool::Tool& totals =
        *tovik_commands::meta::tool::find("recalculate_totals");

    void SetUp() override {
        write("<a>BR-CO-15</a>");
        app.advance(500ms);
        h.settle();
    }
};

TEST_F(Fixes, AReadyFixIsAskedThenCancelledOrConfirmedAsThisViewsRequest) {
    const auto ready = ready_fixes("BR-CO-15");
    ASSERT_FALSE(ready.empty());
    EXPECT_EQ(ready.front(), &totals);
    EXPECT_TRUE(ready_fixes("BR-NO-SUCH-RULE").empty());

    get_mut(view).ask(totals, "BR-CO-15", app);
    ASSERT_TRUE(view->asked());
    EXPECT_EQ(*view->asked()->rule, "BR-CO-15");
    EXPECT_EQ(view->asked()->tool, &totals);
    get_mut(view).cancel(app);
    EXPECT_FALSE(view->asked());
    EXPECT_TRUE(ran.empty());

    get_mut(view).ask(totals, "BR-CO-15", app);
    get_mut(view).confirm(app);
    EXPECT_FALSE(view->asked());
    ASSERT_EQ(ran.size(), 1u);
    EXPECT_EQ(ran[0], "Work the totals out again");
    EXPECT_FALSE(view->refusal());
}

TEST_F(Fixes, ARefusedFixShowsTheAnswersReasonUntilTheNextAsk) {
    refuse = "the totals cannot be worked out";
    get_mut(view).ask(totals, "BR-CO-15", app);
    get_mut(view).confirm(app);
    EXPECT_EQ(view->refusal(), refuse);
    h.show(view);
    const std::string notice = h.text_of("fix-refusal");
    EXPECT_NE(notice.find("Fix not run"), std::string::npos);
    EXPECT_NE(notice.find("the totals cannot be worked out"), std::string::npos);
    EXPECT_NE(notice.find("The invoice stays as it was."), std::string::npos);
    // An answer to another requester leaves the notice as it is.
    tovik_document::Document::answer(doc, app, {std::nullopt, view.id() + 1000});
    EXPECT_EQ(view->refusal(), refuse);
    // Asking again clears it at once.
    get_mut(view).ask(totals, "BR-CO-15", app);
    EXPECT_FALSE(view->refusal());
    EXPECT_FALSE(h.has("fix-refusal"));
    // So does a change of the text.
    get_mut(view).confirm(app);
    EXPECT_TRUE(view->refusal());
    write("<a>BR-CO-15 </a>");
    EXPECT_FALSE(view->refusal());
}

TEST_F(Fixes, AFixForAnOlderTextRunsOnlyWhenItsFindingIsStillThereAfterTheCheck) {
    struct Case {
        const char* name;
        const char* changed;
        std::optional<std::string> refusal;
        std::size_t runs;
    };
    const Case cases[] = {
        {"the finding is gone", "<a>ERR-1</a>", gone_text("BR-CO-15"), 0},
        {"the finding is still there", "<a>BR-CO-15 ERR-1</a>", std::nullopt, 1},
    };
    for (const Case& c : cases) {
        ran.clear();
        write("<a>BR-CO-15</a>");
        app.advance(500ms);
        h.settle();
        get_mut(view).ask(totals, "BR-CO-15", app);
        write(c.changed);  // the text changes while the card is open
        get_mut(view).confirm(app);
        EXPECT_TRUE(view->waiting()) << c.name;
        EXPECT_TRUE(ran.empty()) << c.name;
        app.advance(500ms);
        h.settle();
        EXPECT_FALSE(view->waiting()) << c.name;
        EXPECT_EQ(ran.size(), c.runs) << c.name;
        EXPECT_EQ(view->refusal(), c.refusal) << c.name;
    }
    // A fix confirmed on a fresh report whose rule no longer has a finding is
    // not run either.
    ran.clear();
    get_mut(view).ask(totals, "BR-CO-16", app);
    get_mut(view).confirm(app);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(view->refusal(), gone_text("BR-CO-16"));
}

TEST_F(Fixes, AnEntryThatNeedsArgumentsOpensNoCard) {
    const auto* number = tovik_commands::meta::tool::find("set_invoice_number");
    ASSERT_NE(number, nullptr);
    ASSERT_FALSE(number->ready());
    get_mut(view).ask(*number, "BR-2", app);
    EXPECT_FALSE(view->asked());
}

}  // namespace
