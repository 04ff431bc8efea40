#include <gtest/gtest.h>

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

}  // namespace
