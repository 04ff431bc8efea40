#include <gtest/gtest.h>

#include <schematron_xml/document.hpp>

#include "value_test_util.hpp"

namespace {

namespace sv = schematron_xpath::value;

TEST(ValueItems, AtomizeSharesTheCachedStringValueOfNodes) {
    auto doc = schematron_xml::Document::parse("<a x='1'>he<b>ll</b>o</a>");
    ASSERT_TRUE(doc) << doc.error().display();
    sv::NodeId a = *doc->root_element();
    std::vector<sv::XItem> items{sv::XItem::node(a), sv::XItem::atomic(sv::Atomic::integer(5))};
    auto values = sv::atomize(*doc, items);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].kind(), sv::AtomicKind::UntypedAtomic);
    EXPECT_EQ(values[0].text(), "hello");
    EXPECT_EQ(values[1].as_integer(), 5);
    auto first = sv::string_of_item_shared(*doc, items[0]);
    auto second = sv::string_of_item_shared(*doc, items[0]);
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(values[0].shared_text().get(), first.get());
    EXPECT_EQ(sv::string_of_item(*doc, items[0]), "hello");
    EXPECT_EQ(sv::string_of_item(*doc, items[1]), "5");
    EXPECT_EQ(sv::string_of_item(*doc, sv::XItem::atomic(sv::Atomic::double_(1e6))), "1.0E6");
}

}  // namespace
