#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <tovik_format_en16931/label.hpp>
#include <tovik_format_en16931/term_meta.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>

namespace {

using namespace tovik_format_en16931;
using term_meta::ChildKind;
using term_meta::GroupMeta;
using term_meta::SemanticType;
using term_meta::TermMeta;

std::vector<std::string_view> ids(const std::vector<const TermMeta*>& terms) {
    std::vector<std::string_view> out;
    for (const TermMeta* t : terms) out.push_back(t->id);
    return out;
}

const GroupMeta* find_group(const GroupMeta& g, std::string_view id) {
    if (g.id == id) return &g;
    for (const auto& c : g.children)
        if (c.kind != ChildKind::Term)
            if (const GroupMeta* f = find_group(c.group(), id)) return f;
    return nullptr;
}

void all_groups(const GroupMeta& g, std::vector<const GroupMeta*>& out) {
    out.push_back(&g);
    for (const auto& c : g.children)
        if (c.kind != ChildKind::Term) all_groups(c.group(), out);
}

TEST(Terms, RootListsAllTermsInTableOrder) {
    const auto terms = term_meta::root().terms();
    ASSERT_EQ(terms.size(), 180u);
    EXPECT_EQ(terms.front()->id, "BT-1");
    EXPECT_EQ(terms.back()->id, "BT-161");
    std::set<std::string_view> unique;
    for (const auto* t : terms) unique.insert(t->id);
    EXPECT_EQ(unique.size(), 180u);
    EXPECT_EQ(unique.count("BT-4"), 0u);
}

TEST(Terms, CountsOfFlagsAndTypes) {
    std::map<SemanticType, int> types;
    int required = 0;
    std::vector<std::string_view> repeatable;
    for (const TermMeta* t : term_meta::root().terms()) {
        ++types[t->semantic];
        required += t->required;
        if (t->repeatable) repeatable.push_back(t->id);
    }
    EXPECT_EQ(required, 42);
    EXPECT_EQ(repeatable, (std::vector<std::string_view>{"BT-29", "BT-29-1", "BT-158", "BT-158-1",
                                                         "BT-158-2"}));
    EXPECT_EQ(types[SemanticType::Text], 62);
    EXPECT_EQ(types[SemanticType::Code], 37);
    EXPECT_EQ(types[SemanticType::Identifier], 27);
    EXPECT_EQ(types[SemanticType::Amount], 21);
    EXPECT_EQ(types[SemanticType::DocumentReference], 10);
    EXPECT_EQ(types[SemanticType::Date], 9);
    EXPECT_EQ(types[SemanticType::Percentage], 8);
    EXPECT_EQ(types[SemanticType::UnitPriceAmount], 3);
    EXPECT_EQ(types[SemanticType::Quantity], 2);
    EXPECT_EQ(types[SemanticType::BinaryObject], 1);
}

TEST(Terms, GroupTermsDepthFirst) {
    const GroupMeta* bg13 = find_group(term_meta::root(), "BG-13");
    ASSERT_NE(bg13, nullptr);
    EXPECT_EQ(ids(bg13->terms()),
              (std::vector<std::string_view>{"BT-70", "BT-71", "BT-71-1", "BT-72", "BT-73", "BT-74",
                                             "BT-75", "BT-76", "BT-165", "BT-77", "BT-78", "BT-79",
                                             "BT-80"}));
    EXPECT_EQ(ids(terms::lines::ItemAttribute::meta().terms()),
              (std::vector<std::string_view>{"BT-160", "BT-161"}));
    const auto seller = ids(terms::parties::Seller::meta().terms());
    ASSERT_EQ(seller.size(), 21u);
    EXPECT_EQ(seller[10], "BT-34-1");
    EXPECT_EQ(seller[11], "BT-35");
    EXPECT_EQ(seller[18], "BT-41");
}

TEST(Terms, GroupsListTermsBeforeSubgroupsAndRootStartsWithBg2) {
    std::vector<const GroupMeta*> groups;
    all_groups(term_meta::root(), groups);
    ASSERT_EQ(groups.size(), 33u);
    for (const GroupMeta* g : groups) {
        bool seen_group = false;
        for (const auto& c : g->children) {
            if (c.kind == ChildKind::Term) {
                EXPECT_FALSE(seen_group) << g->id;
                EXPECT_FALSE(c.required || c.repeatable);
            } else {
                seen_group = true;
            }
        }
    }
    std::vector<std::string_view> root_groups;
    for (const auto& c : term_meta::root().children)
        if (c.kind != ChildKind::Term) root_groups.push_back(c.group().id);
    EXPECT_EQ(root_groups.front(), "BG-2");
    EXPECT_EQ(root_groups[1], "BG-1");
    EXPECT_EQ(root_groups.back(), "BG-25");
}

TEST(Terms, ChildEntriesCarryKindsAndFlags) {
    struct Case {
        std::string_view id;
        ChildKind kind;
        bool required, repeatable;
    };
    const Case cases[] = {
        {"BG-2", ChildKind::Flat, false, false},  {"BG-1", ChildKind::Group, false, true},
        {"BG-4", ChildKind::Group, true, false},  {"BG-13", ChildKind::Flat, false, false},
        {"BG-19", ChildKind::Flat, false, false}, {"BG-23", ChildKind::Group, true, true},
        {"BG-25", ChildKind::Group, true, true},  {"BG-32", ChildKind::Group, false, true},
    };
    std::vector<const GroupMeta*> groups;
    all_groups(term_meta::root(), groups);
    for (const Case& c : cases) {
        bool found = false;
        for (const GroupMeta* g : groups)
            for (const auto& child : g->children)
                if (child.kind != ChildKind::Term && child.group().id == c.id) {
                    found = true;
                    EXPECT_EQ(child.kind, c.kind) << c.id;
                    EXPECT_EQ(child.required, c.required) << c.id;
                    EXPECT_EQ(child.repeatable, c.repeatable) << c.id;
                }
        EXPECT_TRUE(found) << c.id;
    }
}

TEST(Labels, NamesByIdIncludingFlatGroups) {
    EXPECT_EQ(label::name("BG-13"), "Delivery information");
    EXPECT_EQ(label::name("BT-1"), "Invoice number");
    EXPECT_EQ(label::name("BG-1"), "Invoice note");
    EXPECT_EQ(label::name("BT-29-1"), "Seller identifier scheme identifier");
    EXPECT_EQ(label::name(""), std::nullopt);
    EXPECT_EQ(label::name("BT-4"), std::nullopt);
    label::NameMap map;
    label::collect(
        term_meta::root(), [](const GroupMeta& g) { return g.name_de; },
        [](const TermMeta& t) { return t.name_de; }, map);
    EXPECT_EQ(map.size(), 212u);
    EXPECT_EQ(map["BT-10"], "Käuferreferenz (Leitweg-ID)");
}

TEST(Terms, SemanticTypeNames) {
    EXPECT_EQ(term_meta::to_string(SemanticType::UnitPriceAmount), "UnitPriceAmount");
    EXPECT_EQ(term_meta::to_string(SemanticType::BinaryObject), "BinaryObject");
    EXPECT_EQ(static_cast<int>(SemanticType::Date), 7);
}

// A term slot reads as the std::optional<Value> it stands for, however it was
// made; its copies are its own.
TEST(Terms, SlotReadsAsAnOptionalValue) {
    using terms::OptValue;
    using value::ByteRange;
    using value::Value;
    const auto val = [](std::string text) {
        Value v;
        v.text = std::move(text);
        return v;
    };
    Value a = val("a");
    a.span = a.content = ByteRange{3, 4};
    a.element = {0, 9};
    Value b = val("a text longer than the small-string buffer");
    b.kind = value::ValueKind::Attribute;
    const auto made = [&](auto step) {
        OptValue slot = val("before");
        step(slot);
        return slot;
    };
    struct Case {
        const char* name;
        OptValue slot;
        std::optional<Value> expected;
    };
    const Case cases[] = {
        {"default", {}, std::nullopt},
        {"nullopt", std::nullopt, std::nullopt},
        {"value", a, a},
        {"optional", std::optional<Value>(b), b},
        {"empty optional", std::optional<Value>(), std::nullopt},
        {"assigned nullopt", made([](OptValue& s) { s = std::nullopt; }), std::nullopt},
        {"assigned {}", made([](OptValue& s) { s = {}; }), std::nullopt},
        {"reset", made([](OptValue& s) { s.reset(); }), std::nullopt},
        {"assigned a value", made([&](OptValue& s) { s = b; }), b},
        {"emplaced", made([&](OptValue& s) { s.emplace(a); }), a},
        {"copy-assigned", made([&](OptValue& s) { s = OptValue(a); }), a},
        {"copy-assigned empty", made([](OptValue& s) { s = OptValue(); }), std::nullopt},
        {"move-assigned", made([&](OptValue& s) {
             OptValue t = b;
             s = std::move(t);
         }),
         b},
    };
    const Value other = val("other");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.slot.has_value(), c.expected.has_value());
        EXPECT_EQ(static_cast<bool>(c.slot), c.expected.has_value());
        EXPECT_EQ(c.slot == std::nullopt, c.expected == std::nullopt);
        EXPECT_EQ(std::nullopt != c.slot, c.expected.has_value());
        EXPECT_EQ(c.slot.value_or(other), c.expected.value_or(other));
        if (c.expected) {
            EXPECT_EQ(*c.slot, *c.expected);
            EXPECT_EQ(c.slot->text, c.expected->text);
            EXPECT_TRUE(c.slot == *c.expected);
        } else {
            EXPECT_THROW((void)c.slot.value(), std::bad_optional_access);
            EXPECT_FALSE(c.slot == a);
        }
        for (const Case& d : cases) EXPECT_EQ(c.slot == d.slot, c.expected == d.expected) << d.name;

        // A copy, changed, leaves its source as it was.
        OptValue copy = c.slot;
        EXPECT_TRUE(copy == c.slot);
        if (copy)
            copy->text += "!";
        else
            copy = other;
        EXPECT_FALSE(copy == c.slot);
        EXPECT_EQ(c.slot == std::nullopt, c.expected == std::nullopt);
        if (c.expected) {
            EXPECT_EQ(*c.slot, *c.expected);
        }
    }
    // An absent term costs a pointer, not a Value.
    EXPECT_EQ(sizeof(OptValue), sizeof(void*));
}

}  // namespace
