#include <gtest/gtest.h>

#include "tovik_xml/uri.hpp"

namespace {

using namespace tovik_xml::uri;

TEST(Uri, ParseRefusesWhatIsNoReference) {
    for (const char* bad : {"a b", ":x", "s://h:/", "s://[::1", "%zz", "s://h:2147483648/"}) {
        EXPECT_FALSE(XmlUri::parse(bad).has_value()) << bad;
    }
    auto empty = XmlUri::parse("");
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->scheme || empty->host || empty->path || empty->query || empty->fragment);
    EXPECT_EQ(empty->port, 0);
}

TEST(Uri, ParsedComponents) {
    auto u = XmlUri::parse("SCH://h/a");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->scheme, "SCH");
    EXPECT_EQ(u->host, "h");
    EXPECT_EQ(u->path, "/a");

    auto no_path = XmlUri::parse("s://h");
    ASSERT_TRUE(no_path);
    EXPECT_FALSE(no_path->path);

    auto file = XmlUri::parse("file:///x");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->port, -1);
    EXPECT_FALSE(file->host);
    EXPECT_EQ(file->path, "/x");
    EXPECT_EQ(file->save(), "file:///x");

    auto spaced = XmlUri::parse("/a%20b");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(spaced->path, "/a b");
    EXPECT_EQ(spaced->save(), "/a%20b");

    auto q = XmlUri::parse("?q=%41");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->query, "q=A");
    EXPECT_EQ(q->raw_query, "q=%41");
    EXPECT_EQ(q->save(), "?q=%41");

    auto ipv6 = XmlUri::parse("s://[::1]:80/p");
    ASSERT_TRUE(ipv6);
    EXPECT_EQ(ipv6->host, "[::1]");
    EXPECT_EQ(ipv6->port, 80);
}

TEST(Uri, SaveRoundTripsAndEscapes) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"s://u@h:8080/p?q#f", "s://u@h:8080/p?q#f"},
        {"a:b", "a:b"},
        {"rel/x%3Ay", "rel/x%3Ay"},
        {"file:/C:/dir/x%20y", "file:/C:/dir/x%20y"},
        {"s://h/%C3%A4#fr%20ag", "s://h/%C3%A4#fr%20ag"},
    };
    for (const auto& c : cases) {
        auto u = XmlUri::parse(c.in);
        ASSERT_TRUE(u) << c.in;
        EXPECT_EQ(u->save(), c.out) << c.in;
    }
}

TEST(Uri, SaveEscapesDecodedComponents) {
    XmlUri u;
    u.scheme = "s";
    u.userinfo = "us er@";
    u.host = "h";
    u.path = "/a:b c";
    u.query = "q=a b#[x]";
    u.fragment = "f g";
    EXPECT_EQ(u.save(), "s://us%20er%40@h/a%3Ab%20c?q=a%20b%23[x]#f%20g");
    u.raw_query = "raw%20kept";
    EXPECT_EQ(u.save(), "s://us%20er%40@h/a%3Ab%20c?raw%20kept#f%20g");
}

TEST(Uri, ParseReferenceReusesARecord) {
    XmlUri u;
    EXPECT_FALSE(u.parse_reference("s://h:80/p?q#f"));
    EXPECT_EQ(u.port, 80);
    EXPECT_FALSE(u.parse_reference("rel"));
    EXPECT_EQ(u.port, 0);  // nothing of the earlier reference stays
    EXPECT_FALSE(u.host.has_value());
    EXPECT_EQ(u.path, "rel");
    EXPECT_TRUE(u.parse_reference("a b"));
    EXPECT_FALSE(u.path.has_value());
}

TEST(Uri, BuildUriTable) {
    struct Case {
        const char* ref;
        std::optional<const char*> base;
        std::optional<const char*> want;
    };
    const Case cases[] = {
        {"b.xsd", "s://h/dir/a.xsd", "s://h/dir/b.xsd"},
        {"../b.xsd", "s://h/dir/a.xsd", "s://h/b.xsd"},
        {"#f", "s://h/a?q", "s://h/a?q#f"},
        {"", "s://h/a#f", "s://h/a"},
        {"urn:x", "s://h/a", "urn:x"},
        {"urn:x", "dir/a.xsd", "urn:x"},
        {"sub/b.xsd", "/data/a.xsd", "/data/sub/b.xsd"},
        {"b%20c.xsd#f", "dir/a.xsd", "dir/b c.xsd#f"},
        {"b.xsd", "a.xsd", "b.xsd"},
        {"./", "dir/a.xsd", "dir/"},
        {"/abs/x", "s://h/dir/a", "s://h/abs/x"},
        {"//other/x", "s://h/dir/a", "s://other/x"},
        {"x", "s://h", "s://h/x"},
        {"b.xsd", std::nullopt, "b.xsd"},
        {"", "", std::nullopt},
        {"", "plain/path", "plain/path"},
        {"a b", "s://h/", std::nullopt},
    };
    for (const auto& c : cases) {
        std::optional<std::string_view> base;
        if (c.base) base = *c.base;
        auto got = build_uri(c.ref, base);
        if (c.want) {
            ASSERT_TRUE(got.has_value()) << c.ref;
            EXPECT_EQ(*got, *c.want) << c.ref << " against " << (c.base ? *c.base : "none");
        } else {
            EXPECT_FALSE(got.has_value()) << c.ref;
        }
    }
}

TEST(Uri, NormalizePath) {
    EXPECT_EQ(normalize_path("/a/b/../c", true), "/a/c");
    EXPECT_EQ(normalize_path("../../a", true), "../../a");
    EXPECT_EQ(normalize_path("a//b/./c/.", true), "a/b/c/");
    EXPECT_EQ(normalize_path("a/../..", true), "..");
    EXPECT_EQ(normalize_path("/../a", true), "/../a");
    EXPECT_EQ(normalize_path(".x/..x/y", true), ".x/..x/y");
    EXPECT_EQ(normalize_path("a/..", true), ".");
    EXPECT_EQ(normalize_uri_path("a/.."), "");
    EXPECT_EQ(normalize_path("", true), "");
}

TEST(Uri, EscapingAndUnescaping) {
    EXPECT_EQ(canonic_path("s://h/a b"), "s://h/a%20b");
    EXPECT_EQ(canonic_path("/tmp/a b"), "/tmp/a b");
    EXPECT_EQ(canonic_path("s://h/%41?x=1#f"), "s://h/%41?x=1#f");
    EXPECT_EQ(uri_unescape_string("a%2Fb%"), "a/b%");
    EXPECT_EQ(uri_unescape_string("a%00b"), "a");
    EXPECT_EQ(uri_unescape_string("%ff"), "\xEF\xBF\xBD");
    EXPECT_EQ(uri_escape_str("a b/\xC3\xA4", "/"), "a%20b/%C3%A4");
}

}  // namespace
