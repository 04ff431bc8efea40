// The XML view's highlighting beside tree-sitter itself: a small driver over
// the library's C API runs the grammar's highlight query (read from the
// grammar's package, not from the copy built into the program) on a text with
// every construct the query names, and the view's editor must colour each byte
// with the capture the driver reports for it.

#include <tovik_document_view_xml/grammar.hpp>

#include <tovik_ui/editor/code_editor.hpp>

#include <gtest/gtest.h>
#include <tree_sitter/api.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern "C" const TSLanguage* tree_sitter_xml(void);

namespace {

const std::string FIXTURE = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<?xml-model href="rules.sch" type="application/xml"?>
<?xml-stylesheet href="style.xsl" type="text/xsl"?>
<?tovik-note keep this?>
<!DOCTYPE Invoice PUBLIC "-//Tovik//DTD Invoice//EN" "invoice.dtd" [
  <!ELEMENT Invoice (Note*, Line+, Total?, (A | B))>
  <!ELEMENT Note (#PCDATA)>
  <!ELEMENT Empty EMPTY>
  <!ELEMENT Any ANY>
  <!ATTLIST Invoice kind CDATA #REQUIRED
                    id ID #IMPLIED
                    mode (draft | final) "final"
                    fig NOTATION (png|gif) #FIXED "png">
  <!ENTITY euro "&#8364;">
  <!ENTITY % shared SYSTEM "shared.ent">
  <!ENTITY logo SYSTEM "logo.png" NDATA png>
  <!ENTITY ext PUBLIC "-//Tovik//ENT//EN" "ext.ent">
  <!NOTATION png SYSTEM "image/png">
  <!NOTATION gif PUBLIC "-//Tovik//NOTATION gif//EN">
  %shared;
]>
<!-- Rechnung 42 -->
<Invoice xmlns="urn:x" kind='b' mode="draft">
  <Note>Fish &amp; chips &#228; &#x20AC; &euro; &lt;</Note>
  <Empty/>
  <![CDATA[<raw> & ]]>
  <?pi data?>
  <Bad <<>
</Invoice>
)";

std::string read(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One capture as `tree-sitter query` lists it: pattern, name and byte range.
struct Capture {
    std::uint32_t pattern;
    std::string name;
    std::size_t start, end;
};

// The driver: parses the text, runs the query over the whole tree and keeps the
// captures whose text predicates hold (the library leaves those to its caller;
// the query uses only #eq?, #not-eq?, #any-of? and #not-any-of?).
struct Driver {
    TSParser* parser = ts_parser_new();
    TSQuery* query = nullptr;
    std::vector<std::string> names;

    explicit Driver(const std::string& source) {
        ts_parser_set_language(parser, tree_sitter_xml());
        std::uint32_t offset = 0;
        TSQueryError error{};
        query = ts_query_new(tree_sitter_xml(), source.data(),
                             static_cast<std::uint32_t>(source.size()), &offset, &error);
        for (std::uint32_t i = 0; query && i < ts_query_capture_count(query); ++i) {
            std::uint32_t len = 0;
            const char* n = ts_query_capture_name_for_id(query, i, &len);
            names.emplace_back(n, len);
        }
    }
    ~Driver() {
        if (query) ts_query_delete(query);
        ts_parser_delete(parser);
    }

    bool holds(const TSQueryMatch& m, const std::string& text) const {
        std::uint32_t steps = 0;
        const TSQueryPredicateStep* p =
            ts_query_predicates_for_pattern(query, m.pattern_index, &steps);
        auto string_of = [&](std::uint32_t id) {
            std::uint32_t len = 0;
            const char* s = ts_query_string_value_for_id(query, id, &len);
            return std::string(s, len);
        };
        auto capture_text = [&](std::uint32_t id) -> std::optional<std::string> {
            for (std::uint16_t i = 0; i < m.capture_count; ++i)
                if (m.captures[i].index == id) {
                    const auto s = ts_node_start_byte(m.captures[i].node);
                    return text.substr(s, ts_node_end_byte(m.captures[i].node) - s);
                }
            return std::nullopt;
        };
        for (std::uint32_t i = 0; i < steps;) {
            std::uint32_t j = i;
            while (j < steps && p[j].type != TSQueryPredicateStepTypeDone) ++j;
            const std::string op = string_of(p[i].value_id);
            const auto subject = capture_text(p[i + 1].value_id);
            std::vector<std::string> values;
            for (std::uint32_t k = i + 2; k < j; ++k)
                values.push_back(p[k].type == TSQueryPredicateStepTypeCapture
                                     ? capture_text(p[k].value_id).value_or("")
                                     : string_of(p[k].value_id));
            if (subject) {
                const bool in = std::find(values.begin(), values.end(), *subject) != values.end();
                const bool negated = op.starts_with("not-");
                EXPECT_TRUE(op == "eq?" || op == "not-eq?" || op == "any-of?" ||
                            op == "not-any-of?")
                    << op;
                if (in == negated) return false;
            }
            i = j + 1;
        }
        return true;
    }

    std::vector<Capture> captures(const std::string& text) const {
        TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(),
                                              static_cast<std::uint32_t>(text.size()));
        TSQueryCursor* cursor = ts_query_cursor_new();
        ts_query_cursor_exec(cursor, query, ts_tree_root_node(tree));
        std::vector<Capture> out;
        TSQueryMatch m;
        while (ts_query_cursor_next_match(cursor, &m)) {
            if (!holds(m, text)) continue;
            for (std::uint16_t i = 0; i < m.capture_count; ++i)
                out.push_back({m.pattern_index, names[m.captures[i].index],
                               ts_node_start_byte(m.captures[i].node),
                               ts_node_end_byte(m.captures[i].node)});
        }
        ts_query_cursor_delete(cursor);
        ts_tree_delete(tree);
        return out;
    }
};

// The capture that colours each byte: of the captures over a byte the one of
// the smallest node, and of one node the later pattern.
std::vector<std::optional<std::string>> per_byte(const std::vector<Capture>& caps,
                                                 std::size_t size) {
    struct Best {
        std::size_t length = SIZE_MAX;
        std::uint32_t pattern = 0;
        std::optional<std::string> name;
    };
    std::vector<Best> best(size);
    for (const Capture& c : caps)
        for (std::size_t b = c.start; b < c.end && b < size; ++b) {
            const std::size_t len = c.end - c.start;
            if (len < best[b].length || (len == best[b].length && c.pattern >= best[b].pattern))
                best[b] = {len, c.pattern, c.name};
        }
    std::vector<std::optional<std::string>> out;
    for (const Best& b : best) out.push_back(b.name);
    return out;
}

}  // namespace

TEST(XmlHighlight, EveryCaptureOfTheQueryEqualsTreeSittersOwn) {
    Driver driver(read(TOVIK_HIGHLIGHTS_QUERY));
    ASSERT_NE(driver.query, nullptr);
    const auto caps = driver.captures(FIXTURE);

    // The fixture reaches every capture name the query has.
    std::set<std::string> seen;
    for (const auto& c : caps) seen.insert(c.name);
    for (const auto& name : driver.names) EXPECT_TRUE(seen.contains(name)) << name;

    tovik_document_view_xml::grammar::register_language();
    tovik_ui::editor::CodeEditor ed(tovik_document_view_xml::grammar::LANGUAGE, FIXTURE);
    while (ed.parse_slice(1'000'000)) {
    }
    std::vector<std::optional<std::string>> ours(FIXTURE.size());
    for (const auto& h : ed.highlights(0, FIXTURE.size()))
        for (std::size_t b = h.start; b < h.end; ++b) ours[b] = h.capture;
    const auto theirs = per_byte(caps, FIXTURE.size());
    std::size_t differ = 0;
    for (std::size_t b = 0; b < FIXTURE.size(); ++b)
        if (ours[b] != theirs[b] && ++differ < 20)
            ADD_FAILURE() << "byte " << b << " '" << FIXTURE[b] << "': ours "
                          << ours[b].value_or("none") << ", tree-sitter's "
                          << theirs[b].value_or("none");
    EXPECT_EQ(differ, 0u);

    // A few bytes whose capture the query's own table names.
    auto at = [&](std::string_view token) {
        const auto pos = FIXTURE.find(token);
        EXPECT_NE(pos, std::string::npos) << token;
        return ours[pos].value_or("none");
    };
    EXPECT_EQ(at("&amp;"), "constant.builtin");
    EXPECT_EQ(at("&euro; &lt;"), "constant");
    EXPECT_EQ(at("#PCDATA"), "type.builtin");
    EXPECT_EQ(at("EMPTY"), "string.special.symbol");
    EXPECT_EQ(at("#REQUIRED"), "attribute");
    EXPECT_EQ(at("<raw>"), "markup.raw");
}
