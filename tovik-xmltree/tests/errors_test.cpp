#include <gtest/gtest.h>
#include <tovik_xmltree/tree.hpp>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>

namespace tovik_xmltree {
namespace {

struct Case {
    std::string text;
    ErrorKind kind;
    std::string message;
    bool allow_dtd = false;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.text.substr(0, 40); }

// ASCII text as UTF-16 (little or big endian), with or without a byte order mark.
std::string utf16(std::string_view ascii, bool little, bool bom) {
    std::string out;
    if (bom) out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : ascii) {
        out.push_back(little ? c : '\0');
        out.push_back(little ? '\0' : c);
    }
    return out;
}

class Malformed : public ::testing::TestWithParam<Case> {};

TEST_P(Malformed, IsRejectedWithItsMessage) {
    const Case& c = GetParam();
    Options options;
    options.allow_dtd = c.allow_dtd;
    auto doc = Document::parse(c.text, options);
    ASSERT_FALSE(doc.has_value()) << c.text;
    EXPECT_EQ(doc.error().kind, c.kind) << c.text << " -> " << doc.error().message();
    EXPECT_EQ(doc.error().message(), c.message) << c.text;
}

// Reading the text as events refuses it in the same way.
TEST_P(Malformed, IsRejectedAsEventsWithTheSameMessage) {
    struct Ignore : Handler {
        void start_element(const StartTag&) override {}
        void end_element() override {}
        void text(std::string_view) override {}
        void comment(std::string_view) override {}
        void processing_instruction(std::string_view, std::string_view) override {}
    } ignore;
    const Case& c = GetParam();
    Options options;
    options.allow_dtd = c.allow_dtd;
    auto read = read_events(c.text, ignore, options);
    ASSERT_FALSE(read.has_value()) << c.text;
    EXPECT_EQ(read.error().kind, c.kind) << c.text;
    EXPECT_EQ(read.error().message(), c.message) << c.text;
}

const Case CASES[] = {
    {"", ErrorKind::NoRootNode, "the document does not have a root node"},
    {"<!-- only -->\n", ErrorKind::NoRootNode, "the document does not have a root node"},
    {"<a><b></b>", ErrorKind::UnclosedRootNode, "the root node was opened but never closed"},
    {"<a><b", ErrorKind::UnexpectedEndOfStream, "unexpected end of stream"},
    {"<a x='1", ErrorKind::UnexpectedEndOfStream, "unexpected end of stream"},
    {"<a><!-- x", ErrorKind::UnexpectedEndOfStream, "unexpected end of stream"},
    {"<a>\n <b></c></a>", ErrorKind::UnexpectedCloseTag, "expected 'b' tag, not 'c' at 2:5"},
    // End tags that start with the open element's name but are longer.
    {"<ab></abc>", ErrorKind::UnexpectedCloseTag, "expected 'ab' tag, not 'abc' at 1:5"},
    {"<a></a\xC3\xA9>", ErrorKind::UnexpectedCloseTag, "expected 'a' tag, not 'a\xC3\xA9' at 1:4"},
    {"<p:a xmlns:p='u'></p:a:b>", ErrorKind::InvalidName, "invalid name token at 1:20"},
    {"<a></a", ErrorKind::UnexpectedEndOfStream, "unexpected end of stream"},
    {"<a></a b>", ErrorKind::InvalidChar, "expected '>' not 'b' at 1:8"},
    {"<!DOCTYPE a [<!ENTITY e '</a>'>]><a>&e;</a>", ErrorKind::UnexpectedEntityCloseTag,
     "unexpected close tag at 1:37", true},
    {"<a>&nope;</a>", ErrorKind::UnknownEntityReference, "unknown entity reference 'nope' at 1:4"},
    {"<a>& x</a>", ErrorKind::MalformedEntityReference, "malformed entity reference at 1:4"},
    {"<a>&amp</a>", ErrorKind::MalformedEntityReference, "malformed entity reference at 1:4"},
    {"<a>&#xZ;</a>", ErrorKind::MalformedEntityReference, "malformed entity reference at 1:4"},
    {"<!DOCTYPE a [<!ENTITY e '&f;'><!ENTITY f '&e;'>]><a>&e;</a>", ErrorKind::EntityReferenceLoop,
     "a possible entity reference loop is detected at 1:53", true},
    {"<a x='a<b'/>", ErrorKind::InvalidAttributeValue, "unescaped '<' found at 1:8"},
    {"<a x='1' y='2' x='3'/>", ErrorKind::DuplicatedAttribute,
     "attribute 'x' at 1:16 is already defined"},
    {"<a xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>", ErrorKind::DuplicatedAttribute,
     "attribute 'q:x' at 1:36 is already defined"},
    {"<a xmlns:p='u' xmlns:p='v'/>", ErrorKind::DuplicatedNamespace,
     "namespace 'p' at 1:16 is already defined"},
    {"<p:a/>", ErrorKind::UnknownNamespace, "an unknown namespace prefix 'p' at 1:1"},
    {"<a q:x='1'/>", ErrorKind::UnknownNamespace, "an unknown namespace prefix 'q' at 1:4"},
    {"<a xmlns:xml='urn:x'/>", ErrorKind::InvalidXmlPrefixUri,
     "'xml' namespace prefix mapped to wrong URI at 1:4"},
    {"<a xmlns:x='http://www.w3.org/XML/1998/namespace'/>", ErrorKind::UnexpectedXmlUri,
     "the 'xml' namespace URI is used for not 'xml' prefix at 1:4"},
    {"<a xmlns:x='http://www.w3.org/2000/xmlns/'/>", ErrorKind::UnexpectedXmlnsUri,
     "the 'xmlns' URI is used at 1:4, but it must not be declared"},
    {"<xmlns:a/>", ErrorKind::InvalidElementNamePrefix,
     "the 'xmlns' prefix is used at 1:1, but it must not be"},
    {"<a/>\n<?xml version='1.0'?>", ErrorKind::UnexpectedDeclaration,
     "unexpected XML declaration at 2:1"},
    {" <?xml version='1.0'?><a/>", ErrorKind::UnexpectedDeclaration,
     "unexpected XML declaration at 1:2"},
    {"<a><1/></a>", ErrorKind::InvalidName, "invalid name token at 1:5"},
    {"<a:b:c/>", ErrorKind::InvalidName, "invalid name token at 1:2"},
    {"<a>\x01</a>", ErrorKind::NonXmlChar, "a non-XML character '\\u{1}' found at 1:4"},
    {"<a>&#0;</a>", ErrorKind::NonXmlChar, "a non-XML character '\\u{0}' found at 1:4"},
    {"<a>\xEF\xBF\xBE</a>", ErrorKind::NonXmlChar, "a non-XML character '\\u{fffe}' found at 1:4"},
    {"<a>\xC3</a>", ErrorKind::NonXmlChar, "a non-XML character '\\u{c3}' found at 1:4"},
    {"<a x 1/>", ErrorKind::InvalidChar, "expected '=' not '1' at 1:6"},
    {"<a/ >", ErrorKind::InvalidChar, "expected '>' not ' ' at 1:4"},
    {"<a x=1/>", ErrorKind::InvalidCharMultiple, "expected a quote not '1' at 1:6"},
    {"<a x='1'y='2'/>", ErrorKind::InvalidCharMultiple, "expected '/' or '>' not 'y' at 1:9"},
    {"<?xml encoding='UTF-8'?><a/>", ErrorKind::InvalidString, "expected 'version' at 1:7"},
    {"<!DOCTYPE a [<!ENTITY e '<b>'>]><a>&e;</b></a>", ErrorKind::UnexpectedEntityCloseTag,
     "unexpected close tag at 1:36", true},
    {"<!DOCTYPE a [<!ENTITY e '<b x=\"&lt;\"/>&undefined;'>]><a>&e;</a>",
     ErrorKind::UnknownEntityReference, "unknown entity reference 'undefined' at 1:57", true},
    {"<!DOCTYPE a [<!ENTITY e 'x<y'>]><a b='&e;'/>", ErrorKind::InvalidAttributeValue,
     "unescaped '<' found at 1:39", true},
    {"<!DOCTYPE a [<!ATTLIST a b CDATA #IM%PLIED>]><a/>", ErrorKind::UnknownToken,
     "unknown token at 1:37", true},
    {"<!DOCTYPE a [<!ELEMENTa ANY>]><a/>", ErrorKind::InvalidCharMultiple,
     "expected a whitespace not 'a' at 1:23", true},
    {"<!DOCTYPE a SYSTEM x><a/>", ErrorKind::InvalidExternalId, "invalid ExternalID at 1:13", true},
    {"<a><!-- a -- b --></a>", ErrorKind::InvalidComment, "comment at 1:4 contains '--'"},
    {"<a>x]]>y</a>", ErrorKind::InvalidCharacterData,
     "']]>' at 1:5 is not allowed inside a character data"},
    {"<a/><b/>", ErrorKind::UnknownToken, "unknown token at 1:5"},
    {"text<a/>", ErrorKind::UnknownToken, "unknown token at 1:1"},
    {"<a><!FOO></a>", ErrorKind::UnknownToken, "unknown token at 1:4"},
    {"<!DOCTYPE a><a/>", ErrorKind::DtdDetected, "XML with DTD detected"},
    // Only UTF-8 is read: another declared encoding is named, not misread.
    {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", ErrorKind::UnsupportedEncoding,
     "the document is encoded as 'ISO-8859-1' at 1:31, but it must be UTF-8"},
    {"<?xml version='1.0' encoding='windows-1252'?>\n<a/>", ErrorKind::UnsupportedEncoding,
     "the document is encoded as 'windows-1252' at 1:31, but it must be UTF-8"},
    {utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", true, true),
     ErrorKind::UnsupportedEncoding,
     "the document is encoded as 'UTF-16' at 1:1, but it must be UTF-8"},
    {utf16("<a/>", false, true), ErrorKind::UnsupportedEncoding,
     "the document is encoded as 'UTF-16BE' at 1:1, but it must be UTF-8"},
    {utf16("<?xml version='1.0'?><a/>", true, false), ErrorKind::UnsupportedEncoding,
     "the document is encoded as 'UTF-16LE' at 1:1, but it must be UTF-8"},
    {"<?xml version='1.0' encoding='A" + std::string(100000, 'b') + "'?><a/>",
     ErrorKind::UnsupportedEncoding,
     "the document is encoded as 'A" + std::string(39, 'b') + "...' at 1:31, but it must be UTF-8"},
};

INSTANTIATE_TEST_SUITE_P(Messages, Malformed, ::testing::ValuesIn(CASES));

TEST(Encoding, Utf8InAnyCaseIsRead) {
    for (const char* text : {"<?xml version='1.0' encoding='UTF-8'?><a>\xC3\xA9</a>",
                             "<?xml version='1.0' encoding='utf-8'?><a>\xC3\xA9</a>"}) {
        auto doc = Document::parse(text);
        ASSERT_TRUE(doc.has_value()) << text << ": " << doc.error().message();
        EXPECT_EQ(doc->root_element().text_content(), "\xC3\xA9");
    }
}

TEST(Encoding, TextDecodedByTheCallerKeepsItsDeclaration) {
    Options options;
    options.decoded_by_caller = true;
    auto doc = Document::parse("<?xml version='1.0' encoding='UTF-16'?><a>\xC3\xA9</a>", options);
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    EXPECT_EQ(doc->root_element().text_content(), "\xC3\xA9");
}

#if !defined(__SANITIZE_ADDRESS__)
// The reader's address space in this process, in bytes.
std::size_t address_space() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
    }
    return 0;
}

// Reads the text with the address space capped at `room` bytes above what the
// process uses; whether the reader answered with OutOfMemory.
bool refused_for_memory(const std::string& text, std::size_t room) {
    const rlim_t cap = address_space() + room;
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
    auto doc = Document::parse(text);
    return !doc && doc.error().kind == ErrorKind::OutOfMemory &&
           doc.error().message() == "not enough memory to read the document";
}
#endif

TEST(Limits, RunningOutOfMemoryIsAnError) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs an unbounded address space";
#else
    // 10 MB of empty elements need far more than the 48 MB the child process
    // is left with.
    std::string text = "<r>";
    for (int i = 0; i < 2'500'000; ++i) text += "<a/>";
    text += "</r>";
    EXPECT_EXIT(std::_Exit(refused_for_memory(text, 48 * 1024 * 1024) ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
#endif
}

// A start tag <e> with n attributes a0='' a1='' ... and then `extra`.
std::string many_attributes(int n, std::string_view extra = {}) {
    std::string text = "<e xmlns:p='u' xmlns:q='u'";
    for (int i = 0; i < n; ++i) text += " a" + std::to_string(i) + "=''";
    text += extra;
    text += "/>";
    return text;
}

TEST(Limits, AttributesOfOneElement) {
    struct Case {
        std::string text;
        std::uint32_t limit;
        std::string message;  // empty: read
    } cases[] = {
        {"<a w='1' x='2' y='3'/>", 3, ""},
        {"<a w='1' x='2' y='3' z='4'/>", 3, "more than 3 attributes on one element at 1:22"},
        // Namespace declarations count.
        {"<a xmlns='u' xmlns:p='v' p:x='1' y='2'/>", 3,
         "more than 3 attributes on one element at 1:34"},
        {many_attributes(65534), 65536, ""},
        {many_attributes(65535), 65536, "more than 65536 attributes on one element at 1:644258"},
        // Duplicates among many attributes, as written and as expanded names.
        {many_attributes(1000, " a500='x'"), 65536,
         "attribute 'a500' at 1:7918 is already defined"},
        {many_attributes(1000, " p:x='' a1000='' q:x=''"), 65536,
         "attribute 'q:x' at 1:7934 is already defined"},
        {many_attributes(1000, " p:x='' q:y=''"), 65536, ""},
    };
    for (const Case& c : cases) {
        Options options;
        options.attributes_limit = c.limit;
        auto doc = Document::parse(c.text, options);
        if (c.message.empty()) {
            EXPECT_TRUE(doc.has_value()) << c.text.substr(0, 60) << ": " << doc.error().message();
        } else {
            ASSERT_FALSE(doc.has_value()) << c.text.substr(0, 60);
            EXPECT_EQ(doc.error().message(), c.message) << c.text.substr(0, 60);
        }
    }
    // The default limit.
    auto doc = Document::parse(many_attributes(100'000));
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().kind, ErrorKind::AttributesPerElementLimitReached);
}

// An element with n declarations xmlns:p0 .. xmlns:p{n-1} (URIs urn:0 ..).
std::string declaring(std::string_view name, int n, int first = 0) {
    std::string text = "<" + std::string(name);
    for (int i = first; i < first + n; ++i) {
        text += " xmlns:p" + std::to_string(i) + "='urn:" + std::to_string(i) + "'";
    }
    return text + ">";
}

TEST(Limits, NamespaceBindingsOfOneElementAndInScope) {
    struct Case {
        std::string text;
        std::uint32_t limit;
        std::string message;   // empty: read
        std::string last_uri;  // of the last element, when read
    } cases[] = {
        {"<a xmlns:p='u' xmlns:q='v'><p:b/></a>", 2, "", "u"},
        {"<a xmlns:p='u' xmlns:q='v' xmlns:r='w'/>", 2,
         "more than 2 namespace declarations on one element at 1:28", ""},
        {"<a xmlns:p='u' xmlns:q='v'><b xmlns:r='w'/></a>", 2,
         "more than 2 namespace bindings in scope at 1:28", ""},
        // A redeclaration replaces a binding in scope instead of adding one.
        {"<a xmlns:p='u' xmlns:q='v'><b xmlns:p='w'><p:c/></b></a>", 2, "", "w"},
        // A binding ends with its element; the one it hid is back.
        {"<a xmlns:p='u'><b xmlns:p='w'/><c xmlns:p='x'></c><p:d/></a>", 2, "", "u"},
        {"<a xmlns='u'><b xmlns=''/><c/></a>", 2, "", "u"},
        {"<a xmlns:p='u'><b xmlns:q='v'/><q:c/></a>", 2, "an unknown namespace prefix 'q' at 1:32",
         ""},
        // Many bindings under the default limit, each one found.
        {declaring("a", 4096) + "<p4095:b/><p0:c/></a>", 4096, "", "urn:0"},
        {declaring("a", 4096) + declaring("b", 4096) + "<p4095:c/></b></a>", 4096, "", "urn:4095"},
        // An invoice's root with 65,000 declarations, below the cap on
        // attributes.
        {declaring("a", 65000) + "</a>", 4096,
         "more than 4096 namespace declarations on one element at 1:" +
             std::to_string(declaring("a", 4096).size() + 1),
         ""},
        {declaring("a", 3000) + declaring("b", 1097, 3000) + "</b></a>", 4096,
         "more than 4096 namespace bindings in scope at 1:" +
             std::to_string(declaring("a", 3000).size() + 1),
         ""},
    };
    for (const Case& c : cases) {
        Options options;
        options.namespaces_limit = c.limit;
        auto doc = Document::parse(c.text, options);
        if (c.message.empty()) {
            ASSERT_TRUE(doc.has_value()) << c.text.substr(0, 60) << ": " << doc.error().message();
            Node last;
            for (NodeId id = 0; id < doc->node_count(); ++id) {
                if (doc->node(id).is_element()) last = doc->node(id);
            }
            EXPECT_EQ(last.namespace_uri(), c.last_uri) << c.text.substr(0, 60);
        } else {
            ASSERT_FALSE(doc.has_value()) << c.text.substr(0, 60);
            EXPECT_EQ(doc.error().message(), c.message) << c.text.substr(0, 60);
        }
    }
    // The same limits when the nodes go to a handler.
    struct Ignore : Handler {
        void start_element(const StartTag&) override {}
        void end_element() override {}
        void text(std::string_view) override {}
        void comment(std::string_view) override {}
        void processing_instruction(std::string_view, std::string_view) override {}
    } ignore;
    auto events = read_events(declaring("a", 65000) + "</a>", ignore);
    ASSERT_FALSE(events.has_value());
    EXPECT_EQ(events.error().kind, ErrorKind::NamespaceDeclarationsLimitReached);
}

TEST(Limits, NodesLimit) {
    Options options;
    options.nodes_limit = 4;
    EXPECT_TRUE(Document::parse("<a><b/>x</a>", options).has_value());
    auto doc = Document::parse("<a><b/>x<c/></a>", options);
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().message(), "nodes limit reached");
    // Attributes count as nodes.
    auto attrs = Document::parse("<a x='1' y='2' z='3' w='4'/>", options);
    ASSERT_FALSE(attrs.has_value());
    EXPECT_EQ(attrs.error().kind, ErrorKind::NodesLimitReached);
}

TEST(Limits, DepthLimit) {
    Options options;
    options.depth_limit = 3;
    EXPECT_TRUE(Document::parse("<a><b><c/></b></a>", options).has_value());
    auto doc = Document::parse("<a><b><c><d/></c></b></a>", options);
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().kind, ErrorKind::DepthLimitReached);
    EXPECT_EQ(doc.error().message(), "nesting too deep at 1:10");
    EXPECT_EQ(doc.error().pos, (TextPos{1, 10}));
}

TEST(Limits, DefaultDepthLimitStopsAHugeNesting) {
    std::string text;
    for (int i = 0; i < 1000000; ++i) text += "<a>";
    auto doc = Document::parse(text);
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().kind, ErrorKind::DepthLimitReached);
}

TEST(Limits, ManyUniqueNamespaces) {
    std::string body;
    for (int i = 0; i < 65536; ++i) body += "<e xmlns='urn:" + std::to_string(i) + "'/>";
    EXPECT_TRUE(Document::parse("<r>" + body + "</r>").has_value());
    auto doc = Document::parse("<r>" + body + "<e xmlns:x='urn:one-more'/></r>");
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().kind, ErrorKind::NamespacesLimitReached);
    EXPECT_EQ(doc.error().message(), "more than 2^16 unique namespaces were parsed");
}

TEST(Limits, CopiesOfInScopeBindingsAreBounded) {
    // Every child redeclares one prefix and so copies the root's many
    // bindings: the copies stay bounded by the size of the text.
    std::string text = "<r";
    for (int i = 0; i < 2000; ++i) text += " xmlns:p" + std::to_string(i) + "='u'";
    text += ">";
    for (int i = 0; i < 20000; ++i) text += "<e xmlns:a='v'/>";
    text += "</r>";
    auto doc = Document::parse(text);
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().kind, ErrorKind::NamespacesLimitReached);
}

}  // namespace
}  // namespace tovik_xmltree
