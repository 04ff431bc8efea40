#include <gtest/gtest.h>

#include <fmt/format.h>

#include <zandor_model/registry.hpp>
#include <zandor_profile/profile.hpp>
#include <zandor_validation/bridge/state.hpp>
#include <zandor_validation/bridge/structure.hpp>
#include <zandor_validation/engine.hpp>

#include "test_objects.hpp"

namespace {

using namespace zandor_validation;
using zandor_expr::Value;
using zandor_validation::testing::object;
using zandor_validation::testing::TestObject;

constexpr std::string_view MODEL = R"(
type Object { }
type CosDocument extends Object { }
type PDDocument extends Object { link pages: PDPage*; }
type PDPage extends Object { property rotate: Integer; }
type Leaf extends Object { }
type PDStructElem extends Object { }
type SEP extends PDStructElem { }
type SEContentItem extends Object { }
type SEMarkedContent extends SEContentItem { }
type SAPDFDocument extends Object { }
type Marked extends Object { }
)";

const zandor_model::TypeRegistry& registry() {
    static const zandor_model::TypeRegistry r = [] {
        const std::string_view texts[] = {MODEL};
        return *zandor_model::TypeRegistry::from_sources(texts);
    }();
    return r;
}

struct RuleSpec {
    std::string object;
    std::string test;
    std::string message = {};
    std::vector<std::string> arguments = {};
    bool deferred = false;
};

struct VariableSpec {
    std::string name, object, default_value, value;
};

zandor_profile::Profile profile(std::vector<RuleSpec> rules,
                                std::vector<VariableSpec> variables = {}) {
    zandor_profile::Profile p;
    p.flavour = "PDFA_1_B";
    std::uint32_t n = 1;
    for (RuleSpec& r : rules) {
        zandor_profile::Rule rule;
        rule.object = r.object;
        rule.test = r.test;
        rule.deferred = r.deferred;
        rule.id = {"ISO_19005_1", "6.1.2", n++};
        rule.description = "rule " + r.test;
        rule.tags = {"tag"};
        rule.error = {r.message, r.arguments};
        p.rules.push_back(std::move(rule));
    }
    for (VariableSpec& v : variables)
        p.variables.push_back({v.name, v.object, v.default_value, v.value});
    return p;
}

ValidationResult run(const zandor_profile::Profile& p, ModelHandle root, std::uint8_t detail = 0) {
    return Engine(p, registry()).run_with(std::move(root), detail);
}

std::vector<std::string> contexts(const std::vector<Check>& checks) {
    std::vector<std::string> out;
    for (const Check& c : checks) out.push_back(c.object_type + " " + c.context);
    return out;
}

// root ─ document ─ PDDocument ─ pages ─ [page 7, page 7 again, Leaf 7, page 8]
//      └ other ─ [page 8, Leaf 9]
// Page 8 is found when the root's children are listed, so it is visited under
// "other" although the walk reaches the document's pages first.
ModelHandle sample_graph() {
    auto page7 = object("PDPage", 7);
    auto page8 = object("PDPage", 8);
    page8->fragment("page 8");
    auto doc = object("PDDocument", 1);
    doc->link("pages", {page7, object("PDPage", 7), object("Leaf", 7), page8});
    auto root = object("CosDocument", 1);
    root->link("document", {doc}).link("other", {page8, object("Leaf", 9)});
    return root;
}

TEST(Engine, WalksDepthFirstOnceByTypeAndIdWithContextPaths) {
    const auto p = profile({{"Object", "true"}});
    const ValidationResult r = run(p, sample_graph(), 2);
    EXPECT_EQ(contexts(r.passed_checks), (std::vector<std::string>{
                                             "CosDocument root",
                                             "PDDocument root/document[0](PDDocument)",
                                             "PDPage root/document[0](PDDocument)/pages[0](PDPage)",
                                             "Leaf root/document[0](PDDocument)/pages[2](Leaf)",
                                             "PDPage root/other[0](page 8)",
                                             "Leaf root/other[1](Leaf)",
                                         }));
    EXPECT_EQ(r.checks_run, 6u);
    EXPECT_EQ(r.object_types,
              (std::set<std::string>{"CosDocument", "Leaf", "PDDocument", "PDPage"}));
    EXPECT_TRUE(r.compliant);
    EXPECT_FALSE(r.incomplete);
}

TEST(Engine, SupertypeRulesRunFirstOnOwnTypeThenParents) {
    const auto p = profile({{"Object", "false", "object"},
                            {"PDPage", "false", "page"},
                            {"Unregistered", "false", "u"}});
    auto root = object("CosDocument", 1);
    root->link("kids", {object("PDPage", 2), object("Unregistered", 3)});
    const ValidationResult r = run(p, root);
    std::vector<std::string> seen;
    for (const Check& c : r.failed_checks) seen.push_back(c.object_type + ":" + c.message);
    EXPECT_EQ(seen, (std::vector<std::string>{"CosDocument:object", "PDPage:page", "PDPage:object",
                                              "Unregistered:u"}));
    EXPECT_FALSE(r.compliant);
}

TEST(Engine, MessagesFillPlaceholders) {
    auto root = object("CosDocument", 1);
    root->prop("header", Value::string("%PDF-1.4"))
        .prop("offset", Value::integer(3))
        .prop("name", Value::string("x"));
    const auto p = profile({
        {"CosDocument", "false", "%1 and %1, %2 (%3)", {"name", "bad +", "unknown"}},
        {"CosDocument",
         "false",
         "File header %1 (offset = %2) starts at non-zero offset or does not match the pattern "
         "%PDF-n.m",
         {"header", "offset"}},
        {"CosDocument", "false", "no placeholders %9", {"unknown"}},
        {"CosDocument", "false", "%1 is %2", {"offset * 2", "name.length"}},
    });
    const ValidationResult r = run(p, root);
    ASSERT_EQ(r.failed_checks.size(), 4u);
    EXPECT_EQ(r.failed_checks[0].message, "x and x, ? (?)");
    EXPECT_EQ(r.failed_checks[1].message,
              "File header %PDF-1.4 (offset = 3) starts at non-zero offset or does not match the "
              "pattern %PDF-n.m");
    EXPECT_EQ(r.failed_checks[2].message, "no placeholders %9");
    EXPECT_EQ(r.failed_checks[3].message, "6 is 1");
    EXPECT_EQ(r.failed_checks[0].rule.display(), "ISO_19005_1 6.1.2-t1");
    EXPECT_EQ(r.failed_checks[0].context, "root");
    EXPECT_TRUE(r.errors.empty());
}

TEST(Engine, EvaluationErrorsAndUnparsedTests) {
    const auto p =
        profile({{"CosDocument", "x"}, {"CosDocument", "a = 1"}, {"CosDocument", "1 +"}});
    const ValidationResult r = run(p, object("CosDocument", 1), 1);
    EXPECT_EQ(
        r.errors,
        std::vector<std::string>{
            "Regel ISO_19005_1 6.1.2-t1 @ root: Auswertungsfehler: unbekannter Bezeichner 'x'"});
    EXPECT_TRUE(r.failed_checks.empty());
    EXPECT_EQ(r.checks_run, 1u);
    EXPECT_FALSE(r.compliant);
    ASSERT_EQ(r.outcomes.size(), 3u);
    for (const RuleOutcome& o : r.outcomes) {
        EXPECT_EQ(o.passed, 0u);
        EXPECT_EQ(o.failed, 0u);
        EXPECT_FALSE(o.has_failed);
    }

    const auto none = profile({{"CosDocument", "("}, {"Object", ""}});
    const ValidationResult clean = run(none, object("CosDocument", 1), 1);
    EXPECT_TRUE(clean.compliant);
    EXPECT_EQ(clean.checks_run, 0u);
    EXPECT_EQ(clean.outcomes.size(), 2u);
}

TEST(Engine, DetailLevels) {
    const auto p = profile({{"Object", "rotate != 90", "turned"}, {"PDPage", "true"}});
    auto make = [] {
        auto root = object("CosDocument", 1);
        root->prop("rotate", Value::integer(0));
        auto upright = object("PDPage", 2);
        upright->prop("rotate", Value::integer(0));
        auto turned = object("PDPage", 3);
        turned->prop("rotate", Value::integer(90));
        root->link("pages", {upright, turned});
        return root;
    };
    ValidationResult results[3];
    for (std::uint8_t d = 0; d < 3; ++d) results[d] = run(p, make(), d);
    for (const ValidationResult& r : results) {
        EXPECT_EQ(r.checks_run, 5u);
        EXPECT_EQ(r.failed_checks.size(), 1u);
    }
    EXPECT_TRUE(results[0].outcomes.empty());
    EXPECT_TRUE(results[0].passed_checks.empty());
    ASSERT_EQ(results[1].outcomes.size(), 2u);
    EXPECT_TRUE(results[1].passed_checks.empty());
    EXPECT_EQ(results[2].passed_checks.size(), 4u);
    EXPECT_TRUE(results[2].passed_checks[0].message.empty());
    const RuleOutcome& first = results[1].outcomes[0];
    EXPECT_EQ(first.object_type, "Object");
    EXPECT_EQ(first.description, "rule rotate != 90");
    EXPECT_EQ(first.tags, std::vector<std::string>{"tag"});
    EXPECT_EQ(first.passed, 2u);
    EXPECT_EQ(first.failed, 1u);
    EXPECT_TRUE(first.has_failed);
    EXPECT_EQ(results[1].outcomes[1].passed, 2u);
    EXPECT_EQ(results[1].detail, 1);
}

TEST(Engine, VariablesDefaultsUpdatesAndDeferredRules) {
    const auto p = profile(
        {
            {"PDPage", "count == seen", "count %1 seen %2", {"count", "seen"}},
            {"CosDocument", "count == 3", "deferred sees %1", {"count"}, true},
            {"Leaf", "rotate == 1"},
        },
        {
            {"count", "PDPage", "0", "count + 1"},
            {"seen", "PDPage", "count", "seen + 1"},
            {"broken", "Leaf", "nothing", "1"},
            {"rotate", "Leaf", "1", "rotate.foo()"},
            {"unparsed", "Object", "(", "1"},
        });
    auto root = object("CosDocument", 1);
    auto shadow = object("PDPage", 3);
    shadow->prop("count", Value::integer(100));
    root->link("kids", {object("PDPage", 2), shadow, object("Leaf", 4), object("PDPage", 5)});
    const ValidationResult r = run(p, root);
    EXPECT_EQ(
        r.errors,
        (std::vector<std::string>{
            "Variable broken: defaultValue: Auswertungsfehler: unbekannter Bezeichner 'nothing'",
            "Variable rotate @ root/kids[2](Leaf): Auswertungsfehler: Methode 'foo' auf Int(1) "
            "nicht "
            "unterstützt",
        }));
    // The second page answers count itself (100), so its variable update reads
    // 100 and its rule compares its own count with the variable seen.
    std::vector<std::string> messages;
    for (const Check& c : r.failed_checks) messages.push_back(c.context + ": " + c.message);
    EXPECT_EQ(messages, (std::vector<std::string>{"root/kids[1](PDPage): count 100 seen 2",
                                                  "root/kids[3](PDPage): count 102 seen 3",
                                                  "root: deferred sees 102"}));
    EXPECT_EQ(r.checks_run, 5u);
}

TEST(Engine, RulesOnUnbuiltTypesAreListedAsNotChecked) {
    const auto p = profile({{"CosDocument", "true"},
                            {"PDStructElem", "false"},
                            {"SEP", "false"},
                            {"SEMarkedContent", "false"},
                            {"SAPDFDocument", "false"}});
    const ValidationResult r = run(p, object("CosDocument", 1), 1);
    EXPECT_TRUE(r.compliant);
    EXPECT_TRUE(r.incomplete);
    std::vector<std::string> ids;
    for (const auto& id : r.not_checked) ids.push_back(id.display());
    EXPECT_EQ(ids, (std::vector<std::string>{"ISO_19005_1 6.1.2-t2", "ISO_19005_1 6.1.2-t3",
                                             "ISO_19005_1 6.1.2-t4", "ISO_19005_1 6.1.2-t5"}));
    ASSERT_EQ(r.outcomes.size(), 5u);
    EXPECT_FALSE(r.outcomes[0].not_checked);
    for (std::size_t i = 1; i < 5; ++i) EXPECT_TRUE(r.outcomes[i].not_checked) << i;

    const ValidationResult plain =
        run(profile({{"CosDocument", "true"}}), object("CosDocument", 1));
    EXPECT_FALSE(plain.incomplete);
    EXPECT_TRUE(plain.not_checked.empty());
}

TEST(Engine, UnbuiltTypesFollowTheDefinitions) {
    for (std::string_view type :
         {"PDStructElem", "SEP", "SEContentItem", "SEMarkedContent", "SAPDFDocument"})
        EXPECT_TRUE(bridge::is_unbuilt_type(registry(), type)) << type;
    for (std::string_view type :
         {"CosDocument", "PDPage", "Leaf", "Object", "Separation", "SEtting"})
        EXPECT_FALSE(bridge::is_unbuilt_type(registry(), type)) << type;
    for (std::string_view root : bridge::UNBUILT_TYPE_ROOTS)
        EXPECT_NE(registry().find(root), nullptr) << root;
}

// A chain in which every object builds its single child on request.
class ChainLink final : public ModelObject {
  public:
    ChainLink(std::uint64_t depth, std::uint64_t limit) : depth_(depth), limit_(limit) {}
    std::string_view type_name() const override { return "Leaf"; }
    std::optional<Value> property(std::string_view name) const override {
        if (name == "depth") return Value::integer(static_cast<std::int64_t>(depth_));
        return std::nullopt;
    }
    std::vector<ModelHandle> linked(std::string_view) const override {
        if (depth_ + 1 >= limit_) return {};
        return {std::make_shared<ChainLink>(depth_ + 1, limit_)};
    }
    std::span<const std::string_view> link_names() const override {
        static constexpr std::string_view NAMES[] = {"next"};
        return NAMES;
    }
    std::uint64_t id() const override { return depth_; }

  private:
    std::uint64_t depth_, limit_;
};

TEST(Engine, KeepsTheFirstFailedChecksOfARuleAndCountsTheRest) {
    // 250 pages fail the first rule; three of the later pages also fail the
    // second, whose checks are kept although the first rule's are capped.
    const auto p = profile({{"PDPage", "false", "every"}, {"PDPage", "rotate != 90", "turned"}});
    auto make = [] {
        auto root = object("CosDocument", 1);
        std::vector<ModelHandle> pages;
        for (std::uint64_t i = 0; i < 250; ++i) {
            auto page = object("PDPage", 10 + i);
            page->fragment(fmt::format("p{}", i));
            const bool turned = i == 120 || i == 200 || i == 249;
            page->prop("rotate", Value::integer(turned ? 90 : 0));
            pages.push_back(page);
        }
        root->link("pages", pages);
        return root;
    };
    for (std::uint8_t detail : {std::uint8_t{0}, std::uint8_t{1}}) {
        const ValidationResult r = run(p, make(), detail);
        std::vector<std::string> every, turned;
        std::vector<Check> omitted;
        for (const Check& c : r.failed_checks) {
            if (c.context.empty())
                omitted.push_back(c);
            else
                (c.message == "every" ? every : turned).push_back(c.context);
        }
        // The capped rule, and it alone, says how many of its checks are not listed.
        ASSERT_EQ(omitted.size(), 1u);
        EXPECT_EQ(omitted[0].rule, p.rules[0].id);
        EXPECT_EQ(omitted[0].object_type, "PDPage");
        EXPECT_EQ(omitted[0].message, "150 further failed checks of this rule are not listed");
        EXPECT_EQ(r.failed_checks.back(), omitted[0]);
        ASSERT_EQ(every.size(), engine::kFailedChecksKeptPerRule);
        EXPECT_EQ(every.front(), "root/pages[0](p0)");
        EXPECT_EQ(every.back(), "root/pages[99](p99)");
        EXPECT_EQ(turned,
                  (std::vector<std::string>{"root/pages[120](p120)", "root/pages[200](p200)",
                                            "root/pages[249](p249)"}));
        EXPECT_EQ(r.failed_checks_omitted, 150u);
        EXPECT_EQ(r.checks_run, 500u);
        EXPECT_FALSE(r.compliant);
        if (detail == 1) {
            ASSERT_EQ(r.outcomes.size(), 2u);
            EXPECT_EQ(r.outcomes[0].failed, 250u);
            EXPECT_EQ(r.outcomes[1].failed, 3u);
            EXPECT_EQ(r.outcomes[1].passed, 247u);
        }
    }
}

TEST(Engine, WalksAMillionDeepGraphWithoutRecursion) {
    constexpr std::uint64_t DEPTH = 1'000'000;
    const auto p = profile({{"Leaf", "depth >= 0"}, {"Leaf", "depth < 999999", "last"}});
    const ValidationResult r = run(p, std::make_shared<ChainLink>(0, DEPTH));
    EXPECT_EQ(r.checks_run, 2 * DEPTH);
    ASSERT_EQ(r.failed_checks.size(), 1u);
    EXPECT_EQ(r.failed_checks[0].context.size(),
              4 + (DEPTH - 1) * std::string_view("/next[0](Leaf)").size());
}

// Pages made one by one by a link's cursor, or all at once through `linked`:
// each holds a leaf of its own (a "Marked" one for pages 2, 50002, ...) and
// one leaf shared by all; page 2 is offered twice in a row. `live` counts the
// pages and own leaves in existence, `most` the most at one time.
struct Made {
    std::uint64_t count;
    ModelHandle shared;
    std::shared_ptr<std::uint64_t> live = std::make_shared<std::uint64_t>(0);
    std::shared_ptr<std::uint64_t> most = std::make_shared<std::uint64_t>(0);
};

class Counted final : public ModelObject {
  public:
    Counted(std::string_view type, std::int64_t n, const Made& made,
            std::vector<ModelHandle> children)
        : type_(type),
          id_(bridge::take_counter_id()),
          n_(n),
          live_(made.live),
          children_(std::move(children)) {
        *made.most = std::max(*made.most, ++*live_);
    }
    ~Counted() override { --*live_; }
    std::string_view type_name() const override { return type_; }
    std::optional<Value> property(std::string_view name) const override {
        if (name == "n") return Value::integer(n_);
        return std::nullopt;
    }
    std::vector<ModelHandle> linked(std::string_view) const override { return children_; }
    std::span<const std::string_view> link_names() const override {
        static constexpr std::string_view NAMES[] = {"leaf"};
        return NAMES;
    }
    std::uint64_t id() const override { return id_; }
    std::string context_fragment() const override { return fmt::format("{}{}", type_, n_); }

  private:
    std::string_view type_;
    std::uint64_t id_;
    std::int64_t n_;
    std::shared_ptr<std::uint64_t> live_;
    std::vector<ModelHandle> children_;
};

class MadeCursor final : public ChildCursor {
  public:
    explicit MadeCursor(const Made& made) : made_(made) {}
    bool next(ModelHandle& child) override {
        if (again_) {
            child = std::move(again_);
            return true;
        }
        if (i_ == made_.count) return false;
        const auto n = static_cast<std::int64_t>(i_++);
        auto leaf = std::make_shared<Counted>(n % 50'000 == 2 ? "Marked" : "Leaf", n, made_,
                                              std::vector<ModelHandle>{});
        child = std::make_shared<Counted>("PDPage", n, made_,
                                          std::vector<ModelHandle>{leaf, made_.shared});
        if (n == 2) again_ = child;
        return true;
    }

  private:
    const Made& made_;
    std::uint64_t i_ = 0;
    ModelHandle again_;
};

class Maker final : public ModelObject {
  public:
    Maker(const Made& made, bool one_by_one) : made_(made), one_by_one_(one_by_one) {}
    std::string_view type_name() const override { return "PDDocument"; }
    std::optional<Value> property(std::string_view) const override { return std::nullopt; }
    std::vector<ModelHandle> linked(std::string_view name) const override {
        std::vector<ModelHandle> all;
        if (name != "pages") return all;
        MadeCursor cursor(made_);
        for (ModelHandle child; cursor.next(child);) all.push_back(std::move(child));
        return all;
    }
    std::unique_ptr<ChildCursor> linked_one_by_one(std::string_view name) const override {
        if (!one_by_one_ || name != "pages") return nullptr;
        return std::make_unique<MadeCursor>(made_);
    }
    std::span<const std::string_view> link_names() const override {
        static constexpr std::string_view NAMES[] = {"pages"};
        return NAMES;
    }
    std::uint64_t id() const override { return 1; }

  private:
    const Made& made_;
    bool one_by_one_;
};

TEST(Engine, ChildrenOfferedOneByOneAreWalkedAsTheyComeAndLetGo) {
    const auto p = profile({{"PDPage", "n % 1000 != 7", "page %1", {"n"}},
                            {"Leaf", "n != 3", "leaf"},
                            {"Marked", "n != 2", "marked %1", {"n"}, true},
                            {"CosDocument", "true"}},
                           {{"pages", "PDPage", "0", "pages + 1"}});
    auto result = [&](std::uint64_t count, bool one_by_one) {
        Made made{count, object("CosDocument", 77)};
        auto root = object("CosDocument", 1);
        root->link("document", {std::make_shared<Maker>(made, one_by_one)});
        ValidationResult r = run(p, root, 2);
        return std::pair{std::move(r), *made.most};
    };
    // At once and one by one: the same checks, paths and counts. Page 2 is
    // walked once, the shared leaf under the first page only.
    const auto [at_once, most_at_once] = result(20, false);
    const auto [one_by_one, most_one_by_one] = result(20, true);
    EXPECT_EQ(at_once, one_by_one);
    EXPECT_EQ(contexts(one_by_one.failed_checks),
              (std::vector<std::string>{
                  "Leaf root/document[0](PDDocument)/pages[4](PDPage3)/leaf[0](Leaf3)",
                  "PDPage root/document[0](PDDocument)/pages[8](PDPage7)",
                  "Marked root/document[0](PDDocument)/pages[2](PDPage2)/leaf[0](Marked2)",
              }));
    EXPECT_EQ(one_by_one.failed_checks[2].message, "marked 2");
    EXPECT_EQ(one_by_one.checks_run, 1u + 20 + 19 + 1 + 1);
    EXPECT_EQ(most_at_once, 40u);
    EXPECT_LE(most_one_by_one, 5u);

    // A hundred thousand pages: only the branch being walked, and the leaves
    // a deferred rule waits for, are held at any time.
    const auto [many, most] = result(100'000, true);
    EXPECT_EQ(many.checks_run, 1u + 100'000 + 99'998 + 2 + 1);
    ASSERT_EQ(many.outcomes.size(), 4u);
    EXPECT_EQ(many.outcomes[0].failed, 100u);
    EXPECT_EQ(many.outcomes[2].failed, 1u);
    EXPECT_EQ(many.outcomes[2].passed, 1u);
    EXPECT_LE(most, 6u);
}

TEST(Engine, TwoRunsGiveEqualResults) {
    const auto p =
        profile({{"Object", "rotate != 90"}, {"PDPage", "x"}}, {{"n", "Object", "0", "n + 1"}});
    const Engine engine(p, registry());
    const ValidationResult first = engine.run_with(sample_graph(), 2);
    const ValidationResult second = engine.run_with(sample_graph(), 2);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.flavour, "PDFA_1_B");
}

// An object whose identity id stands for a record it names: the walk keeps the
// record, not the object, so that what is walked goes; the id stays the
// record's own, and the record offered again in a new object is not walked twice.
class Recorded final : public ModelObject {
  public:
    Recorded(std::shared_ptr<const int> record, const Made& made)
        : record_(std::move(record)), live_(made.live) {
        *made.most = std::max(*made.most, ++*live_);
    }
    ~Recorded() override { --*live_; }
    std::string_view type_name() const override { return "Leaf"; }
    std::optional<Value> property(std::string_view name) const override {
        if (name == "n") return Value::integer(*record_);
        return std::nullopt;
    }
    std::vector<ModelHandle> linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return reinterpret_cast<std::uintptr_t>(record_.get()); }
    std::shared_ptr<const void> identity_record() const override { return record_; }

  private:
    std::shared_ptr<const int> record_;
    std::shared_ptr<std::uint64_t> live_;
};

class RecordedCursor final : public ChildCursor {
  public:
    RecordedCursor(std::vector<std::shared_ptr<const int>> records, const Made& made)
        : records_(std::move(records)), made_(made) {}
    bool next(ModelHandle& child) override {
        if (i_ > records_.size()) return false;
        // Each record once, then the first again.
        child = std::make_shared<Recorded>(records_[i_ == records_.size() ? 0 : i_], made_);
        ++i_;
        return true;
    }

  private:
    std::vector<std::shared_ptr<const int>> records_;
    const Made& made_;
    std::size_t i_ = 0;
};

class RecordedParent final : public ModelObject {
  public:
    RecordedParent(std::vector<std::shared_ptr<const int>> records, const Made& made)
        : records_(std::move(records)), made_(made) {}
    std::string_view type_name() const override { return "PDDocument"; }
    std::optional<Value> property(std::string_view) const override { return std::nullopt; }
    std::vector<ModelHandle> linked(std::string_view) const override { return {}; }
    std::unique_ptr<ChildCursor> linked_one_by_one(std::string_view name) const override {
        if (name != "pages") return nullptr;
        return std::make_unique<RecordedCursor>(records_, made_);
    }
    std::span<const std::string_view> link_names() const override {
        static constexpr std::string_view NAMES[] = {"pages"};
        return NAMES;
    }
    std::uint64_t id() const override { return 1; }

  private:
    std::vector<std::shared_ptr<const int>> records_;
    const Made& made_;
};

TEST(Engine, ObjectsNamingTheirRecordsGoOnceWalked) {
    const auto p = profile({{"Leaf", "n != 7", "leaf %1", {"n"}}});
    std::vector<std::shared_ptr<const int>> records;
    for (int n = 0; n < 1000; ++n) records.push_back(std::make_shared<const int>(n));
    Made made{0, nullptr};
    auto root = object("CosDocument", 1);
    root->link("document", {std::make_shared<RecordedParent>(records, made)});
    const ValidationResult r = run(p, root);
    // Every record checked once, the first not again.
    EXPECT_EQ(r.checks_run, 1000u);
    ASSERT_EQ(r.failed_checks.size(), 1u);
    EXPECT_EQ(r.failed_checks[0].message, "leaf 7");
    EXPECT_LE(*made.most, 3u);
    EXPECT_EQ(*made.live, 0u);
}

}  // namespace
