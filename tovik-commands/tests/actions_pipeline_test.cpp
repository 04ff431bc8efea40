// The apply pipeline with a scripted validator and recalculation.

#include <gtest/gtest.h>

#include <algorithm>

#include <tovik_commands/meta.hpp>
#include <tovik_formats.hpp>
#include <tovik_xml_patch/snapshot.hpp>

#include "support.hpp"

namespace {

using namespace tovik_commands;
using namespace tovik_commands::meta;
using commands_test::meta;
using commands_test::per_marker;
using commands_test::ScriptedValidator;
using Json = nlohmann::ordered_json;

// A typed action of the header family that writes the invoice number.
struct WriteNumber final : action::Action {
    std::string number;
    explicit WriteNumber(std::string n) : number(std::move(n)) {}
    std::expected<void, MetaError> apply(Run& run) const override {
        return run.set("/BT-1", number, Subject::given("BT-1"));
    }
    std::string headline() const override { return "Change the invoice number"; }
};

ScriptedValidator silent() {
    return ScriptedValidator(
        [](std::string_view) { return std::vector<commands_test::Finding>{}; });
}

Pipeline with(ScriptedValidator& v, std::vector<Derived> derived = {}) {
    Pipeline p;
    p.validator = &v;
    p.recalculate = [derived](const tovik_format_en16931::terms::invoice::Invoice&)
        -> std::expected<Recalculation, CommandError> {
        Recalculation r;
        r.derived = derived;
        return r;
    };
    return p;
}

TEST(Pipeline, WritesBackOnlyTheAmountsThatDiffer) {
    auto v = silent();
    const std::string text = commands_test::ubl_sample();
    std::vector<Derived> derived = {
        {"/BG-22/BT-112", "250.33", "250.33", "BT-112", "BR-CO-15", true, 0},  // equal: kept
        {"/BG-22/BT-113", "5.00", std::nullopt, "BT-113", "BR-CO-16", false,
         0},  // absent, not zero
        {"/BG-22/BT-114", "0.00", std::nullopt, "BT-114", "BR-CO-16", false,
         0},  // absent zero: not written
    };
    auto applied = apply(text, WriteNumber("R-2"), action::Family::Document, with(v, derived));
    ASSERT_TRUE(applied) << applied.error().message();
    ASSERT_EQ(applied->effect.steps.size(), 2u);
    EXPECT_EQ(applied->effect.steps[0].subject, Subject::given("BT-1"));
    EXPECT_EQ(applied->effect.steps[1].subject, Subject::rule("BR-CO-16"));
    auto read = tovik_formats::read(applied->text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->invoice.number->text, "R-2");
    EXPECT_EQ(read->invoice.totals->paid_amount->text, "5.00");
    EXPECT_FALSE(read->invoice.totals->rounding_amount);
    EXPECT_EQ(applied->effect.recalculation.derived.size(), 3u);
    // A clean result is validated once: the old text is not looked at.
    EXPECT_EQ(v.runs, 1);
}

TEST(Pipeline, DiffersComparesNumbers) {
    struct Case {
        const char* value;
        std::optional<std::string> stated;
        bool always;
        bool differs;
    };
    const Case cases[] = {
        {"100.00", "100", false, false},      {"100.00", "abc", false, true},
        {"100.00", "100.01", false, true},    {"0.00", std::nullopt, true, true},
        {"0.00", std::nullopt, false, false}, {"3.00", std::nullopt, false, true},
    };
    for (const auto& c : cases) {
        Derived d{"/BG-22/BT-109", c.value, c.stated, "BT-109", "BR-CO-13", c.always, 0};
        EXPECT_EQ(d.differs(), c.differs) << c.value << " " << c.stated.value_or("-");
    }
}

TEST(Pipeline, AnAmountOutOfBoundsRefusesBeforeAnyWrite) {
    auto v = silent();
    const std::string text = commands_test::ubl_sample();
    std::vector<Derived> derived = {
        {"/BG-22/BT-113", "5.00", std::nullopt, "BT-113", "BR-CO-16", false, 0},
        {"/BG-22/BT-115", "1000000000000.01", std::nullopt, "BT-115", "BR-CO-16", true, 0},
    };
    auto applied = apply(text, WriteNumber("R-2"), action::Family::Document, with(v, derived));
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().message(), "BT-115 is too large to work out: 1000000000000.01");
}

TEST(Pipeline, AddedErrorsAreCountedPerRule) {
    // "X" marks an error of rule R-1, "Y" an XML Schema error without rule.
    ScriptedValidator v([](std::string_view t) {
        auto out = per_marker(t, "<X/>", std::string("R-1"));
        auto more = per_marker(t, "<Y/>", std::nullopt);
        out.insert(out.end(), more.begin(), more.end());
        return out;
    });
    // The same rule at another place adds nothing.
    EXPECT_TRUE(verify::added("<X/>....", "....<X/>", v).empty());
    // Removing one XML Schema error and causing another keeps the count.
    EXPECT_TRUE(verify::added("<Y/>..", "..<Y/>", v).empty());
    // A second error of a rule already failing once is added; the earliest
    // of the new ones stand for the old one.
    auto added = verify::added("<X/>", "<X/><X/><Y/>", v);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[0].rule, "R-1");
    EXPECT_EQ(added[0].text, "bad 4");
    EXPECT_EQ(added[0].place, "/Invoice[1]/ID[1]");
    EXPECT_EQ(added[1].rule, "?");
    // Warnings do not count.
    ScriptedValidator warn([](std::string_view) {
        return std::vector<commands_test::Finding>{
            {"w", std::nullopt, std::nullopt, commands_test::Finding::Severity::Warning}};
    });
    EXPECT_TRUE(verify::added("", "x", warn).empty());
}

TEST(Pipeline, ANewErrorRefusesTypedActionsButNotRawOnes) {
    ScriptedValidator v(
        [](std::string_view t) { return per_marker(t, "BROKEN", std::string("BR-1")); });
    const std::string text = commands_test::ubl_sample();
    auto refused = apply(text, WriteNumber("BROKEN"), action::Family::Document, with(v));
    ASSERT_FALSE(refused);
    const auto* broken = std::get_if<MetaError::Broken>(&refused.error().value);
    ASSERT_NE(broken, nullptr);
    ASSERT_EQ(broken->broken.size(), 1u);
    EXPECT_EQ(refused.error().message(),
              "BR-1: " + broken->broken[0].text + " [/Invoice[1]/ID[1]]");
    EXPECT_TRUE(broken->broken[0].text.starts_with("bad "));

    auto raw = apply(text, meta("set_field", Json{{"key", "/BT-1"}, {"text", "BROKEN"}}), with(v));
    ASSERT_TRUE(raw) << raw.error().message();
    ASSERT_EQ(raw->effect.broken.size(), 1u);
    EXPECT_EQ(raw->effect.broken[0].rule, "BR-1");
}

TEST(Pipeline, BrokenMessageShowsPlaceAndRuleText) {
    MetaError e{MetaError::Broken{
        {verify::Broken{"BR-16", "An invoice shall have a line.", "[BR-16]-x", "/Invoice"},
         verify::Broken{"?", "schema says no", std::nullopt, std::nullopt}}}};
    EXPECT_EQ(
        e.message(),
        "BR-16: An invoice shall have a line. [/Invoice]\nRegeltext: [BR-16]-x\n?: schema says no");
    verify::Finding f{"[BR-16]- An invoice shall have a line. ", std::string("BR-16"), std::nullopt,
                      verify::Finding::Severity::Error};
    EXPECT_EQ(verify::original(f), "An invoice shall have a line. ");
    EXPECT_EQ(verify::place(f), std::nullopt);
}

std::string with_line_category(std::string text, std::string_view code) {
    auto at = text.find("<cac:ClassifiedTaxCategory>");
    auto id = text.find("<cbc:ID>S</cbc:ID>", at);
    text.replace(id, 18, "<cbc:ID>" + std::string(code) + "</cbc:ID>");
    return text;
}

TEST(Pipeline, VatCategoryGate) {
    auto v = silent();
    const std::string bad = with_line_category(commands_test::ubl_sample(), "B");
    auto refused = apply(bad, WriteNumber("R-3"), action::Family::Document, with(v));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "\"B\" is on no list for BT-151");
    const auto* on_list = std::get_if<MetaError::NotOnList>(&refused.error().value);
    ASSERT_NE(on_list, nullptr);
    EXPECT_EQ(on_list->term, "BT-151");
    // Raw actions are held back too ...
    EXPECT_FALSE(apply(bad, meta("set_field", Json{{"key", "/BT-1"}, {"text", "R-4"}}), with(v)));
    // ... except one that repairs the code, so the document is never locked.
    auto repaired = apply(
        bad, meta("set_field", Json{{"key", "/BG-25[0]/BG-30/BT-151"}, {"text", "S"}}), with(v));
    ASSERT_TRUE(repaired) << repaired.error().message();
    // Blanks around a code are no fault.
    EXPECT_TRUE(apply(with_line_category(commands_test::ubl_sample(), " S "), WriteNumber("R-5"),
                      action::Family::Document, with(v)));
}

TEST(Pipeline, UnreadableTextAndFailedWrites) {
    auto v = silent();
    auto unreadable = apply("<nope/>", WriteNumber("1"), action::Family::Document, with(v));
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().message(), "the document is no longer readable after the change");
}

TEST(Pipeline, SubjectsAndPatchErrorsPrintTheirCase) {
    EXPECT_EQ(Subject::structure().debug(), "Structure");
    EXPECT_EQ(Subject::given("BT-1").debug(), "Given(\"BT-1\")");
    MetaError e{
        MetaError::Patch{tovik_xml_patch::PatchError::Kind::NotWritable, Subject::given("BT-1")}};
    EXPECT_EQ(e.message(), "Given(\"BT-1\") failed: NotWritable");
    MetaError r{MetaError::Patch{tovik_xml_patch::PatchError::requires_field("cac:Party"),
                                 Subject::rule("BR-CO-10")}};
    EXPECT_EQ(r.message(), "Rule(\"BR-CO-10\") failed: Requires(\"cac:Party\")");
    EXPECT_EQ((MetaError{MetaError::NoLine{"9", {"1", "2"}}}.message()),
              "there is no line 9 — there is 1, 2");
    EXPECT_EQ((MetaError{MetaError::NoLine{"9", {}}}.message()),
              "there is no line 9 — this invoice has no lines");
    EXPECT_EQ((MetaError{MetaError::Missing{"BT-5"}}.message()), "BT-5 is missing");
    EXPECT_EQ(
        (MetaError{MetaError::Command{CommandError::not_an_amount("BT-131", "1,5")}}.message()),
        "BT-131 is not a number: \"1,5\"");
}

TEST(Pipeline, CutOfAnAbsentInstanceIsNoError) {
    tovik_commands::meta::Run run(commands_test::ubl_sample());
    ASSERT_TRUE(run.cut("/BG-10"));
    EXPECT_TRUE(run.steps().empty());
}

Step step(std::size_t c, std::size_t e, std::size_t f, std::size_t g, bool nothing = false) {
    Step s{Subject::structure(),
           tovik_xml_patch::Command{tovik_xml_patch::Command::SetValue{"/BT-1", "x"}},
           tovik_xml_patch::Change{tovik_xml_patch::Change::Written{"/BT-1#0"}},
           std::nullopt,
           {c, e},
           {f, g}};
    if (nothing) s.change = tovik_xml_patch::Change{tovik_xml_patch::Change::Nothing{}};
    return s;
}

TEST(Pipeline, EffectEditMergesNeighbouringSteps) {
    Effect effect;
    // 10..12 becomes 5 bytes; then the text right behind it grows; then a
    // replacement touching both.
    effect.steps = {step(10, 12, 10, 15), step(15, 15, 15, 18), step(9, 10, 9, 11)};
    auto edits = effect.edit();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].old_range, (tovik_xml_patch::ByteRange{9, 12}));
    EXPECT_EQ(edits[0].new_range, (tovik_xml_patch::ByteRange{9, 19}));
    // Steps apart stay apart, and the later ones are shifted.
    effect.steps = {step(50, 52, 50, 50), step(10, 10, 10, 4 + 10)};
    edits = effect.edit();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].old_range, (tovik_xml_patch::ByteRange{10, 10}));
    EXPECT_EQ(edits[1].old_range, (tovik_xml_patch::ByteRange{50, 52}));
    EXPECT_EQ(edits[1].new_range, (tovik_xml_patch::ByteRange{54, 54}));
    // Steps that change nothing give no edit.
    effect.steps = {step(3, 3, 3, 3, true), step(4, 4, 4, 4)};
    EXPECT_TRUE(effect.edit().empty());
}

}  // namespace

namespace {

bool same_steps(const std::vector<Step>& a, const std::vector<Step>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].subject == b[i].subject) || !(a[i].command == b[i].command) ||
            !(a[i].change == b[i].change) || a[i].remap.has_value() != b[i].remap.has_value() ||
            !(a[i].old_range == b[i].old_range) || !(a[i].new_range == b[i].new_range))
            return false;
    }
    return true;
}

bool passed_over(const MetaError& e) { return std::holds_alternative<MetaError::Patch>(e.value); }

// A batch of value writes gives the text and the steps of the same writes one
// after another: in place in any text order, a value already there, a value
// created between writes in place, and refused writes passed over.
TEST(Pipeline, ABatchOfWritesIsOneWriteAfterAnother) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<ValueWrite> writes;
    };
    const std::vector<Case> cases = {
        {"UBL",
         commands_test::ubl_sample(),
         {{"/BG-22/BT-115", "1000.25", Subject::rule("BR-CO-16")},
          {"/BT-1", "INV-77", Subject::given("BT-1")},
          {"/BG-22/BT-106", "1.5", Subject::rule("BR-CO-10")},
          {"/BT-5", "EUR", Subject::given("BT-5")},
          {"/BT-10", "REF-9", Subject::given("BT-10")},
          {"/BG-25[1]/BT-131", "12345.67", Subject::implied("BT-131")},
          {"/BT-999", "x", Subject::given("BT-999")},
          {"/BG-22/BT-112", "77", Subject::rule("BR-CO-15")}}},
        {"CII",
         commands_test::cii_sample(),
         {{"/BG-22/BT-112", "3.00", Subject::rule("BR-CO-15")},
          {"/BG-22/BT-109", "2.00", Subject::rule("BR-CO-13")},
          {"/BT-10", "REF-9", Subject::given("BT-10")},
          {"/BG-25[0]/BT-131", "9", Subject::implied("BT-131")},
          {"/BG-25[0]/BT-129#3", "1", Subject::given("BT-129")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        meta::Run one_by_one(c.text);
        for (const auto& w : c.writes) (void)one_by_one.set(w.key, w.text, w.subject);
        meta::Run batch(c.text);
        ASSERT_TRUE(batch.set_all(c.writes, &passed_over));
        EXPECT_EQ(batch.text(), one_by_one.text());
        EXPECT_TRUE(same_steps(batch.steps(), one_by_one.steps()));
        EXPECT_GE(batch.steps().size(), c.writes.size() - 2);
        // Without a pass-over the first refused write ends the batch.
        meta::Run strict(c.text);
        EXPECT_FALSE(strict.set_all(c.writes));
    }
}

}  // namespace

namespace {

// The first values written after the last instance made.
std::string after_instance(const std::vector<Step>& steps, std::size_t count) {
    std::vector<std::string> values;
    for (const auto& s : steps) {
        if (s.subject.kind == Subject::Kind::Structure)
            values.clear();
        else
            values.push_back(s.subject.debug());
    }
    std::string out;
    for (std::size_t i = 0; i < count && i < values.size(); ++i)
        out += (out.empty() ? "" : " ") + values[i];
    return out;
}

// The steps as a sorted list of what they did, whatever their order.
std::vector<std::string> done(const std::vector<Step>& steps) {
    std::vector<std::string> out;
    for (const auto& s : steps) {
        const auto* set = std::get_if<tovik_xml_patch::Command::SetValue>(&s.command.value);
        out.push_back(s.subject.debug() + (set != nullptr ? " " + set->key + "=" + set->text : ""));
    }
    std::sort(out.begin(), out.end());
    return out;
}

Json new_line(const char* category, Json rate, const char* unit = "C62") {
    return {{"identifier", "77"},   {"name", "Gadget"},         {"quantity", "3"}, {"unit", unit},
            {"net_price", "19.99"}, {"vat_category", category}, {"vat_rate", rate}};
}

}  // namespace

// Writing the new elements of a batch first gives the text of writing the
// batch in order, with the same steps: a new line whose unit and rate are new
// elements, in both syntaxes, with and without a rate, a quantity written in
// place, and the recalculation's writes after each.
TEST(Pipeline, CreatesFirstGivesTheTextOfTheBatchInOrder) {
    struct Case {
        const char* name;
        std::string text;
        const char* tool;
        Json arguments;
    };
    const std::vector<Case> cases = {
        {"UBL line S 19", commands_test::ubl_sample(), "add_line", new_line("S", "19")},
        {"UBL line Z 0", commands_test::ubl_sample(), "add_line", new_line("Z", "0", "H87")},
        {"UBL line E", commands_test::ubl_sample(), "add_line", new_line("E", nullptr)},
        {"CII line S 19", commands_test::cii_sample(), "add_line", new_line("S", "19")},
        {"CII line E", commands_test::cii_sample(), "add_line", new_line("E", nullptr, "H87")},
        {"small UBL line", commands_test::small("ubl"), "add_line", new_line("S", "7")},
        {"small CII line", commands_test::small("cii"), "add_line", new_line("AE", "0")},
        {"UBL quantity",
         commands_test::ubl_sample(),
         "set_line_quantity",
         {{"line", "1"}, {"quantity", "7"}}},
    };
    Pipeline first;
    first.creates_first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Meta action = commands_test::meta(c.tool, c.arguments);
        auto in_order = tovik_commands::meta::apply(c.text, action);
        auto creating = tovik_commands::meta::apply(c.text, action, first);
        ASSERT_TRUE(in_order) << in_order.error().message();
        ASSERT_TRUE(creating) << creating.error().message();
        EXPECT_EQ(creating->text, in_order->text);
        EXPECT_EQ(done(creating->effect.steps), done(in_order->effect.steps));
    }
}

// With the new elements first, a new UBL line writes its unit and its rate
// before its values in place; a batch that cannot be planned (an unknown key
// among its writes) keeps its order.
TEST(Pipeline, CreatesFirstPutsTheNewElementsBeforeTheValuesInPlace) {
    Pipeline first;
    first.creates_first = true;
    const Meta line = commands_test::meta("add_line", new_line("S", "19"));
    auto in_order = tovik_commands::meta::apply(commands_test::ubl_sample(), line);
    auto creating = tovik_commands::meta::apply(commands_test::ubl_sample(), line, first);
    ASSERT_TRUE(in_order && creating);
    EXPECT_EQ(after_instance(in_order->effect.steps, 5),
              "Given(\"BT-126\") Given(\"BT-129\") Given(\"BT-130\") Implied(\"BT-131\") "
              "Given(\"BT-146\")");
    EXPECT_EQ(after_instance(creating->effect.steps, 5),
              "Given(\"BT-130\") Given(\"BT-152\") Given(\"BT-126\") Given(\"BT-129\") "
              "Implied(\"BT-131\")");

    const std::vector<ValueWrite> writes = {
        {"/BT-1", "INV-77", Subject::given("BT-1")},
        {"/BT-10", "REF-9", Subject::given("BT-10")},
        {"/BT-999", "x", Subject::given("BT-999")},
        {"/BG-22/BT-112", "77", Subject::rule("BR-CO-15")},
    };
    meta::Run one_by_one(commands_test::ubl_sample());
    for (const auto& w : writes) (void)one_by_one.set(w.key, w.text, w.subject);
    meta::Run batch(commands_test::ubl_sample());
    batch.set_creates_first(true);
    ASSERT_TRUE(batch.set_all(writes, &passed_over));
    EXPECT_EQ(batch.text(), one_by_one.text());
    EXPECT_TRUE(same_steps(batch.steps(), one_by_one.steps()));
}

namespace {

// An edit reads its text once whole; the values it writes in place beside a
// new element of the same batch, before it or after it, go into the text
// with the reading the new element made and with no reading of their own.
TEST(Pipeline, ValuesInPlaceBesideANewElementAreNotReadAgain) {
    struct Case {
        const char* name;
        std::string text;
        const char* tool;
        Json arguments;
        std::size_t after;  // at most so many readings from an earlier reading
    };
    const std::vector<Case> cases = {
        // A new VAT entry with its rate, then the line with its unit and rate.
        {"UBL line", commands_test::ubl_sample(), "add_line", new_line("S", "19"), 7},
        {"UBL line without rate", commands_test::ubl_sample(), "add_line", new_line("E", nullptr),
         5},
        {"CII line", commands_test::cii_sample(), "add_line", new_line("S", "19"), 7},
        {"UBL quantity",
         commands_test::ubl_sample(),
         "set_line_quantity",
         {{"line", "1"}, {"quantity", "7"}},
         1},
    };
    auto v = silent();
    Pipeline checked;
    checked.validator = &v;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Meta action = commands_test::meta(c.tool, c.arguments);
        const auto before = tovik_xml_patch::Snapshot::readings();
        auto applied = tovik_commands::meta::apply(c.text, action, checked);
        const auto now = tovik_xml_patch::Snapshot::readings();
        ASSERT_TRUE(applied) << applied.error().message();
        EXPECT_EQ(now.whole - before.whole, 1u);
        // An upper bound: a reorganisation that reads less must not fail here.
        EXPECT_LE(now.after - before.after, c.after);
    }
}

}  // namespace
