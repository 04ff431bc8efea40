#include <schematron_xml/intern.hpp>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace schematron_xml::intern;

TEST(Intern, SamePairSameIdAndNamespaceFormsDiffer) {
    std::uint32_t ua = intern_name("u", "a");
    EXPECT_EQ(intern_name("u", "a"), ua);
    std::uint32_t none_a = intern_name(std::nullopt, "a");
    std::uint32_t empty_a = intern_name("", "a");
    EXPECT_NE(none_a, ua);
    EXPECT_NE(empty_a, ua);
    EXPECT_NE(empty_a, none_a);
    EXPECT_NE(name_hash(std::nullopt, "a"), name_hash("", "a"));
    // The namespace/local boundary is part of the hash input.
    EXPECT_NE(intern_name("ab", "c"), intern_name("a", "bc"));
}

TEST(Intern, HashIsFnv1aOverTagNamespaceSeparatorLocal) {
    // Tag 0x00, separator 0xFF, no local bytes.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char b : {0x00, 0xFF}) {
        h ^= b;
        h *= 0x100000001b3ULL;
    }
    EXPECT_EQ(name_hash(std::nullopt, ""), h);
}

TEST(Intern, LookupNeverAdds) {
    std::size_t before = pool_size();
    EXPECT_FALSE(lookup_name("urn:never-interned", "nothing").has_value());
    EXPECT_EQ(pool_size(), before);
    std::uint32_t id = intern_name("urn:x", "known");
    EXPECT_EQ(lookup_name("urn:x", "known"), id);
}

TEST(Intern, NamePartsReadBack) {
    std::uint32_t prefix = intern_name(std::nullopt, "p");
    NameParts parts = name_parts(prefix);
    EXPECT_FALSE(parts.ns.has_value());
    EXPECT_EQ(parts.local, "p");
    std::uint32_t full = intern_name("urn:u", "local");
    parts = name_parts(full);
    ASSERT_TRUE(parts.ns.has_value());
    EXPECT_EQ(*parts.ns, "urn:u");
    EXPECT_EQ(parts.local, "local");
}

TEST(Intern, LongTextsAreKeptWhole) {
    std::string ns(20000, 'n');
    std::string local(30000, 'l');
    local.back() = 'z';
    std::uint32_t id = intern_name(ns, local);
    EXPECT_EQ(lookup_name(ns, local), id);
    NameParts parts = name_parts(id);
    EXPECT_EQ(parts.ns->size(), ns.size());
    EXPECT_EQ(parts.local, local);
}

TEST(Intern, ConcurrentInterningGivesOneId) {
    std::size_t before = pool_size();
    constexpr int THREADS = 8;
    constexpr int NAMES = 200;
    std::vector<std::vector<std::uint32_t>> seen(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([t, &seen] {
            for (int n = 0; n < NAMES; ++n) {
                seen[t].push_back(intern_name("urn:concurrent", "n" + std::to_string(n)));
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int t = 1; t < THREADS; ++t) EXPECT_EQ(seen[t], seen[0]);
    EXPECT_EQ(pool_size(), before + NAMES);
}

TEST(InternDeathTest, UnknownIdStops) {
    EXPECT_DEATH(name_parts(0xFFFFFFF0u), "name id out of range");
}

}  // namespace
