// The command history: ids, removal and replacement with re-application,
// replay and restore.

#include <gtest/gtest.h>

#include <thread>

#include <tovik_commands/history.hpp>
#include <tovik_formats.hpp>

#include "support.hpp"

namespace {

using namespace tovik_commands;
using commands_test::meta;
using history::CommandId;
using history::History;
using Json = nlohmann::ordered_json;

meta::Meta number(std::string n) {
    return meta("set_field", Json{{"key", "/BT-1"}, {"text", std::move(n)}});
}
meta::Meta fails() { return meta("remove_instance", Json{{"key", "/BG-10"}}); }

std::string number_of(const std::string& text) {
    auto read = tovik_formats::read(text);
    return read && read->invoice.number ? read->invoice.number->text : "?";
}

std::vector<std::uint64_t> ids(const History& h) {
    std::vector<std::uint64_t> out;
    for (const auto& s : h.stages()) out.push_back(s.id.value);
    return out;
}

TEST(History, IdsAreHandedOutOnceAndShownWithAHash) {
    History h(commands_test::ubl_sample());
    EXPECT_EQ(h.document(), h.base());
    EXPECT_EQ(h.push(number("A")).to_string(), "#1");
    EXPECT_EQ(h.push(number("B")).to_string(), "#2");
    EXPECT_EQ(h.push(number("C")).to_string(), "#3");
    ASSERT_TRUE(h.remove(CommandId{2}));
    EXPECT_EQ(h.push(number("D")).value, 4u);
    EXPECT_EQ(ids(h), (std::vector<std::uint64_t>{1, 3, 4}));
    EXPECT_EQ(number_of(h.document()), "D");
    EXPECT_FALSE(h.remove(CommandId{2}));
    EXPECT_FALSE(h.replace(CommandId{9}, number("Z")));
    EXPECT_EQ(ids(h), (std::vector<std::uint64_t>{1, 3, 4}));
    EXPECT_EQ(h.stage(CommandId{3})->action.tool(), "set_field");
    EXPECT_EQ(h.stage(CommandId{2}), nullptr);
}

TEST(History, AFailedCommandLeavesTheDocumentAsItWas) {
    History h(commands_test::ubl_sample());
    h.push(number("A"));
    auto id = h.push(fails());
    const auto* stage = h.stage(id);
    ASSERT_FALSE(stage->result);
    EXPECT_EQ(stage->result.error().message(), "Structure failed: NotPresent");
    EXPECT_EQ(stage->text(), h.stages()[0].text());
    // Not a copy: the failed stage holds its predecessor's text itself.
    EXPECT_EQ(stage->shared_text, h.stages()[0].shared_text);
    h.push(number("B"));
    EXPECT_EQ(number_of(h.document()), "B");
    EXPECT_EQ(h.shared_document(), h.stages().back().shared_text);
}

// An action worked out on another thread joins the history as a push would,
// unless the history no longer ends with the text it started from.
TEST(History, WorkOutAfterTheLastStageAwayAndAppendIt) {
    for (const bool keep_reading : {false, true}) {
        meta::Pipeline pipeline;
        pipeline.keep_reading = keep_reading;
        History pushed(commands_test::ubl_sample(), pipeline);
        History worked(commands_test::ubl_sample(), pipeline);
        for (auto action : {number("A"), fails(), number("B")}) {
            pushed.push(action);
            auto work = worked.work_after_last(action);
            std::optional<history::WorkedOut> out;
            std::thread([&] { out.emplace(work()); }).join();
            EXPECT_TRUE(worked.append(std::move(*out))) << keep_reading;
        }
        EXPECT_EQ(ids(worked), (std::vector<std::uint64_t>{1, 2, 3}));
        EXPECT_EQ(worked.document(), pushed.document());
        EXPECT_FALSE(worked.stages()[1].result);
        EXPECT_EQ(worked.stages()[1].shared_text, worked.stages()[0].shared_text);
        EXPECT_EQ(static_cast<bool>(worked.stages()[2].reading), keep_reading);

        // Worked out before a removal: the history ends elsewhere now.
        auto late = worked.work_after_last(number("C"))();
        ASSERT_TRUE(worked.remove(CommandId{3}));
        EXPECT_FALSE(worked.append(std::move(late)));
        EXPECT_EQ(ids(worked), (std::vector<std::uint64_t>{1, 2}));
        EXPECT_EQ(number_of(worked.document()), "A");
    }
}

// A removal worked out on another thread gives the history a removal in
// place gives, and leaves the history it was taken from as it was; the
// stages before the removed one keep their texts, not copies.
TEST(History, WorkARemovalOutAway) {
    for (const bool keep_reading : {false, true}) {
        meta::Pipeline pipeline;
        pipeline.keep_reading = keep_reading;
        History h(commands_test::ubl_sample(), pipeline);
        for (auto action : {number("A"), number("B"), fails(), number("C")}) h.push(action);
        History in_place = h;
        in_place.remove(CommandId{2});
        auto work = h.work_removing(CommandId{2});
        std::optional<History> away;
        std::thread([&] { away.emplace(work()); }).join();
        EXPECT_EQ(ids(*away), (std::vector<std::uint64_t>{1, 3, 4})) << keep_reading;
        EXPECT_EQ(away->document(), in_place.document());
        EXPECT_EQ(number_of(away->document()), "C");
        EXPECT_EQ(away->stages()[0].shared_text, h.stages()[0].shared_text);
        EXPECT_EQ(away->next_id().value, 5u);
        EXPECT_EQ(ids(h), (std::vector<std::uint64_t>{1, 2, 3, 4}));
        EXPECT_EQ(number_of(h.stages()[1].text()), "B");
        // Nothing to remove: the same history.
        EXPECT_EQ(ids(h.work_removing(CommandId{9})()), ids(h));
    }
}

TEST(History, AHistoryOnASharedTextKeepsItAndAFailureAtTheStartSharesIt) {
    const auto base = std::make_shared<const std::string>(commands_test::ubl_sample());
    History h(base);
    EXPECT_EQ(h.shared_base(), base);
    EXPECT_EQ(h.shared_document(), base);
    h.push(fails());
    EXPECT_EQ(h.stages()[0].shared_text, base);
}

TEST(History, RemovalReappliesLaterCommandsWhichMayNowFail) {
    const std::string base = commands_test::ubl_sample();
    auto lines = tovik_formats::read(base)->invoice.lines.size();
    const std::string new_line = "/BG-25[" + std::to_string(lines) + "]";
    History h(base);
    h.push(meta("add_instance", Json{{"key", "/BG-25"}}));
    auto second = h.push(meta("set_field", Json{{"key", new_line + "/BT-126"}, {"text", "99"}}));
    auto third = h.push(number("C"));
    ASSERT_TRUE(h.stage(second)->result) << h.stage(second)->result.error().message();
    ASSERT_TRUE(h.remove(CommandId{1}));
    ASSERT_FALSE(h.stage(second)->result);
    EXPECT_EQ(h.stage(second)->text(), base);
    EXPECT_TRUE(h.stage(third)->result);
    EXPECT_EQ(number_of(h.document()), "C");
    // Taking out the last remaining commands gives the base back.
    h.remove(second);
    h.remove(third);
    EXPECT_EQ(h.document(), base);
}

TEST(History, ReplacementKeepsTheIdAndReapplies) {
    History h(commands_test::ubl_sample());
    h.push(number("A"));
    auto b = h.push(number("B"));
    h.push(meta("set_field", Json{{"key", "/BT-10"}, {"text", "ref"}}));
    auto old = h.replace(b, fails());
    ASSERT_TRUE(old);
    EXPECT_EQ(old->to_arguments()["text"], "B");
    EXPECT_EQ(h.stages()[1].id, b);
    EXPECT_FALSE(h.stages()[1].result);
    EXPECT_EQ(number_of(h.document()), "A");
    ASSERT_TRUE(h.replace(b, number("E")));
    EXPECT_EQ(number_of(h.document()), "E");
    EXPECT_TRUE(h.stages()[2].result);
}

TEST(History, ReplayNumbersAnewAndRestoreKeepsIds) {
    const std::string base = commands_test::ubl_sample();
    auto empty = History::replay(base, std::vector<meta::Meta>{});
    EXPECT_EQ(empty.document(), base);
    EXPECT_EQ(empty.next_id().value, 1u);

    std::vector<std::pair<CommandId, meta::Meta>> entries;
    entries.emplace_back(CommandId{3}, number("A"));
    entries.emplace_back(CommandId{7}, fails());
    entries.emplace_back(CommandId{5}, number("C"));
    auto replayed = History::replay(base, entries);
    EXPECT_EQ(ids(replayed), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(replayed.next_id().value, 4u);

    auto restored = History::restore(base, entries);
    EXPECT_EQ(ids(restored), (std::vector<std::uint64_t>{3, 7, 5}));
    EXPECT_EQ(restored.next_id().value, 8u);
    EXPECT_EQ(restored.stages()[1].text(), restored.stages()[0].text());
    EXPECT_EQ(number_of(restored.document()), "C");
    EXPECT_EQ(restored.push(number("D")).value, 8u);

    std::vector<std::pair<CommandId, meta::Meta>> zero;
    zero.emplace_back(CommandId{0}, number("A"));
    EXPECT_EQ(History::restore(base, zero).next_id().value, 1u);
    std::vector<std::pair<CommandId, meta::Meta>> twice;
    twice.emplace_back(CommandId{4}, number("A"));
    twice.emplace_back(CommandId{4}, number("B"));
    auto both = History::restore(base, twice);
    EXPECT_EQ(ids(both), (std::vector<std::uint64_t>{4, 4}));
    EXPECT_EQ(both.next_id().value, 5u);
}

// A history that keeps readings gives the stages of one that does not, each
// with the reading of its text (a refused action's the one before it), also
// after a removal and a replacement apply the later actions again.
TEST(History, KeptReadingsGiveTheSameStagesAndReadTheirTexts) {
    const std::string base = commands_test::ubl_sample();
    meta::Pipeline keeping;
    keeping.keep_reading = true;
    History plain(base);
    History kept(base, keeping);
    const auto same = [&](const char* what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(kept.stages().size(), plain.stages().size());
        for (std::size_t i = 0; i < plain.stages().size(); ++i) {
            const auto& k = kept.stages()[i];
            const auto& p = plain.stages()[i];
            EXPECT_EQ(k.text(), p.text()) << i;
            EXPECT_EQ(k.result.has_value(), p.result.has_value()) << i;
            EXPECT_EQ(p.reading, nullptr) << i;
            ASSERT_NE(k.reading, nullptr) << i;
            EXPECT_EQ(k.reading->text(), k.text()) << i;
            const auto& n = k.reading->invoice().number;
            EXPECT_EQ(n ? n->text : "?", number_of(k.text())) << i;
        }
    };
    const auto lines = tovik_formats::read(base)->invoice.lines.size();
    for (History* h : {&plain, &kept}) {
        h->push(number("A"));
        h->push(fails());
        h->push(meta("add_instance", Json{{"key", "/BG-25"}}));
        h->push(meta("set_field", Json{{"key", "/BG-25[" + std::to_string(lines) + "]/BT-126"},
                                       {"text", "99"}}));
        h->push(number("B"));
    }
    same("pushed");
    for (History* h : {&plain, &kept}) h->replace(CommandId{1}, number("C"));
    same("replaced");
    for (History* h : {&plain, &kept}) h->remove(CommandId{3});
    same("removed");
    EXPECT_FALSE(kept.stages()[2].result);
}

// A history on a shared text reads that text where it is: its base and its
// document before any command are the caller's bytes, also after the only
// command is taken out again; a history without a text has the empty base.
TEST(History, ASharedBaseIsKeptWithoutACopy) {
    const auto text = std::make_shared<const std::string>(commands_test::ubl_sample());
    History h(text);
    EXPECT_EQ(h.shared_base(), text);
    EXPECT_EQ(h.base().data(), text->data());
    EXPECT_EQ(h.document().data(), text->data());
    const auto id = h.push(number("A"));
    EXPECT_EQ(number_of(h.document()), "A");
    ASSERT_TRUE(h.remove(id));
    EXPECT_EQ(h.document().data(), text->data());
    EXPECT_EQ(*text, commands_test::ubl_sample());

    const History copy = h;
    EXPECT_EQ(copy.base().data(), text->data());
    EXPECT_EQ(History(history::SharedText{}).base(), "");
    EXPECT_EQ(History(std::string("<a/>")).shared_base()->size(), 4u);
}

}  // namespace
