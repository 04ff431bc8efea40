#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tovik_xml/dict.hpp"

namespace {

using tovik_xml::dict::Dict;
using tovik_xml::dict::Name;

TEST(Dict, InterningTheSameTextTwiceGivesOneString) {
    auto dict = Dict::create();
    Name a = dict->intern("element");
    Name b = dict->intern(std::string("elem") + "ent");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.identity(), b.identity());
    EXPECT_EQ(a.view(), "element");
    Name upper = dict->intern("Element");
    EXPECT_FALSE(upper == a);
    EXPECT_EQ(dict->size(), 2u);
}

TEST(Dict, EmptyTextIsANameDistinctFromNone) {
    auto dict = Dict::create();
    Name empty = dict->intern("");
    EXPECT_TRUE(static_cast<bool>(empty));
    EXPECT_EQ(empty, dict->intern(""));
    EXPECT_TRUE(empty.view().empty());
    Name none;
    EXPECT_FALSE(static_cast<bool>(none));
    EXPECT_FALSE(none == empty);
    EXPECT_FALSE(none.is(""));
    EXPECT_TRUE(empty.is(""));
}

TEST(Dict, ExistsNeverInserts) {
    auto dict = Dict::create();
    EXPECT_FALSE(dict->exists("never"));
    EXPECT_EQ(dict->size(), 0u);
    Name n = dict->intern("never");
    EXPECT_EQ(dict->exists("never"), n);
    EXPECT_EQ(dict->size(), 1u);
}

TEST(Dict, ManyNamesKeepTheirIdentityAsTheTableGrows) {
    auto dict = Dict::create();
    std::vector<Name> kept;
    // Texts of every length up to 20 that share long prefixes and suffixes.
    for (int i = 0; i < 20'000; ++i)
        kept.push_back(
            dict->intern(std::string(static_cast<std::size_t>(i % 20), 'n') + std::to_string(i)));
    EXPECT_EQ(dict->size(), 20'000u);
    for (int i = 0; i < 20'000; ++i) {
        const std::string text =
            std::string(static_cast<std::size_t>(i % 20), 'n') + std::to_string(i);
        ASSERT_EQ(dict->exists(text), kept[static_cast<std::size_t>(i)]) << text;
        ASSERT_EQ(dict->intern(text), kept[static_cast<std::size_t>(i)]) << text;
        ASSERT_EQ(kept[static_cast<std::size_t>(i)].view(), text);
    }
    EXPECT_FALSE(dict->exists("n20000"));
    EXPECT_EQ(dict->size(), 20'000u);
}

TEST(Dict, QualifiedNames) {
    auto dict = Dict::create();
    EXPECT_EQ(dict->intern_qname("xs", "element"), dict->intern("xs:element"));
    EXPECT_EQ(dict->intern_qname(Name(), "element"), dict->intern("element"));
    EXPECT_EQ(dict->intern_qname(dict->intern("p"), "e"), dict->intern("p:e"));
}

TEST(Dict, NamesOutliveTheirDictionary) {
    Name kept;
    {
        auto dict = Dict::create();
        kept = dict->intern("survivor");
        for (int i = 0; i < 1000; ++i) dict->intern("n" + std::to_string(i));
    }
    EXPECT_EQ(kept.view(), "survivor");
    Name copy = kept;
    EXPECT_EQ(copy, kept);
}

TEST(Dict, AFrozenDictionaryIsSharedByThreads) {
    auto dict = Dict::create();
    std::vector<Name> held;
    for (int i = 0; i < 200; ++i) held.push_back(dict->intern("n" + std::to_string(i)));
    dict->freeze();
    EXPECT_TRUE(dict->frozen());
    // Each thread copies and drops the shared names, finds them again, and
    // interns texts that other threads intern too: every text still has one
    // handle.
    constexpr int THREADS = 4;
    std::vector<std::vector<Name>> added(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                for (const Name& n : held) {
                    Name copy = n;
                    Name again = dict->exists(copy.view());
                    if (!(again == copy)) ADD_FAILURE() << copy.view();
                }
                added[t].push_back(dict->intern("added" + std::to_string(round)));
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 1; t < THREADS; ++t) EXPECT_EQ(added[t], added[0]);
    EXPECT_EQ(dict->size(), 250u);
    EXPECT_EQ(held[7].view(), "n7");
    EXPECT_EQ(added[2][49].view(), "added49");
}

}  // namespace
