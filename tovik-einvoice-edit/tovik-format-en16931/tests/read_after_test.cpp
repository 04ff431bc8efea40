// Reading a changed text from the reading of the text before it gives what a
// reading of the changed text gives: over every published invoice with a
// table of changes, and on small texts where lines that did not change
// would read otherwise.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <tovik_format_en16931/extract.hpp>
#include <tovik_formats.hpp>

#include "fixtures.hpp"

namespace {

using namespace tovik_format_en16931;
namespace fs = std::filesystem;

std::string file_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads `after` from scratch and from the reading of `before`; the two agree.
void expect_same_reading(const std::string& before, const std::string& after,
                         const std::string& what) {
    auto old = tovik_formats::read_parsed(before);
    ASSERT_TRUE(old) << what;
    auto full = tovik_formats::read_parsed(after);
    auto changed = tovik_formats::read_parsed_after(
        after, extract::Earlier::of(old->tree, old->binding), old->binding, old->invoice);
    ASSERT_EQ(full.has_value(), changed.has_value()) << what;
    if (!full) return;
    EXPECT_EQ(&full->binding, &changed->binding) << what;
    EXPECT_TRUE(full->invoice == changed->invoice) << what;
    EXPECT_EQ(full->invoice.lines.size(), changed->invoice.lines.size()) << what;
}

std::string replaced(std::string_view text, value::ByteRange range, std::string_view with) {
    std::string out(text.substr(0, range.start));
    out += with;
    out += text.substr(range.end);
    return out;
}

// The element ranges of the invoice's lines.
std::vector<value::ByteRange> line_ranges(const tovik_formats::Parsed& read) {
    extract::ExtractCx cx(read.tree, read.binding);
    std::vector<value::ByteRange> out;
    for (const auto node : cx.group_nodes(read.tree.root_element(), "BG-25"))
        out.push_back({node.range().start, node.range().end});
    return out;
}

using Change =
    std::function<std::optional<std::string>(const std::string&, const tovik_formats::Parsed&)>;

std::optional<std::string> rewrite(const std::string& text, const terms::OptValue& v,
                                   std::string_view with) {
    if (!v || !v->content) return std::nullopt;
    return replaced(text, *v->content, with);
}

TEST(ReadAfter, EveryPublishedInvoiceReadsTheSameAfterEachChange) {
    const std::vector<std::pair<std::string, Change>> changes = {
        {"first line's quantity rewritten",
         [](const std::string& t, const tovik_formats::Parsed& r) {
             return r.invoice.lines.empty() ? std::nullopt
                                            : rewrite(t, r.invoice.lines[0].quantity, "7");
         }},
        {"last line's name made longer",
         [](const std::string& t, const tovik_formats::Parsed& r) -> std::optional<std::string> {
             if (r.invoice.lines.empty() || !r.invoice.lines.back().item) return std::nullopt;
             const auto& name = r.invoice.lines.back().item->name;
             return rewrite(t, name, name ? name->text + " and more" : "");
         }},
        {"a line copied after itself",
         [](const std::string& t, const tovik_formats::Parsed& r) -> std::optional<std::string> {
             const auto lines = line_ranges(r);
             if (lines.empty()) return std::nullopt;
             const auto l = lines[lines.size() / 2];
             return replaced(t, {l.end, l.end}, t.substr(l.start, l.end - l.start));
         }},
        {"a line removed",
         [](const std::string& t, const tovik_formats::Parsed& r) -> std::optional<std::string> {
             const auto lines = line_ranges(r);
             if (lines.size() < 2) return std::nullopt;
             return replaced(t, lines[lines.size() / 2], "");
         }},
        {"the invoice number rewritten",
         [](const std::string& t, const tovik_formats::Parsed& r) {
             return rewrite(t, r.invoice.number, "NEW-NUMBER-1");
         }},
        {"the invoice currency changed",
         [](const std::string& t, const tovik_formats::Parsed& r) {
             return rewrite(t, r.invoice.currency, "SEK");
         }},
        {"a namespace renamed in the root's start tag",
         [](const std::string& t, const tovik_formats::Parsed& r) -> std::optional<std::string> {
             const auto tag = r.tree.root_element().start_tag_range();
             const std::size_t urn = t.rfind("urn:", tag.end);
             if (urn == std::string::npos || urn < tag.start) return std::nullopt;
             return replaced(t, {urn, urn + 4}, "urx:");
         }},
    };
    std::size_t compared = 0;
    for (const auto& e :
         fs::recursive_directory_iterator(fs::path(TOVIK_ARTEFACTS_DIR) / "samples")) {
        if (!e.is_regular_file() || e.path().extension() != ".xml") continue;
        const std::string text = file_text(e.path());
        auto read = tovik_formats::read_parsed(text);
        if (!read) continue;
        for (const auto& [name, change] : changes) {
            const auto after = change(text, *read);
            if (!after) continue;
            expect_same_reading(text, *after, e.path().filename().string() + ": " + name);
            ++compared;
        }
    }
    EXPECT_GT(compared, 400u);
}

// CII lines whose content names a namespace (`r2`) declared on the element
// that holds them.
std::string cii_lines(std::string_view declaration) {
    auto line = [](std::string_view id) {
        return "<ram:IncludedSupplyChainTradeLineItem><r2:AssociatedDocumentLineDocument><r2:"
               "LineID>" +
               std::string(id) +
               "</r2:LineID></r2:AssociatedDocumentLineDocument></"
               "ram:IncludedSupplyChainTradeLineItem>";
    };
    return fixtures::cii("<rsm:SupplyChainTradeTransaction " + std::string(declaration) + ">" +
                         line("1") + "<!--between-->" + line("2") +
                         "</rsm:SupplyChainTradeTransaction>");
}

constexpr std::string_view RAM =
    "xmlns:r2=\"urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:"
    "100\"";

TEST(ReadAfter, LinesWhoseNamesChangeMeaningAreReadAgain) {
    const std::string one_holder = cii_lines(RAM);
    // Two holders of one line each, the second declaring the name as given.
    auto two_holders = [](std::string_view second) {
        std::string text = cii_lines(RAM);
        text.replace(text.find("<!--between-->"), 14,
                     "</rsm:SupplyChainTradeTransaction><rsm:SupplyChainTradeTransaction " +
                         std::string(second) + ">");
        return text;
    };
    struct Case {
        const char* what;
        std::string before;
        std::string after;
    };
    const Case cases[] = {
        // The declaration above both lines changes in place.
        {"declaration rewritten", one_holder, cii_lines("xmlns:r2=\"urn:other\"")},
        // The lines after the change stand under a new holder that declares
        // the name otherwise; their own text did not change.
        {"new holder between the lines", one_holder, two_holders("xmlns:r2=\"urn:other\"")},
        // The declaration above the second line alone changes in place.
        {"second holder's declaration rewritten", two_holders(RAM),
         two_holders("xmlns:r2=\"urn:other\"")},
    };
    for (const Case& c : cases) {
        auto read = tovik_formats::read_parsed(c.before);
        ASSERT_TRUE(read) << c.what;
        ASSERT_EQ(read->invoice.lines.size(), 2u) << c.what;
        ASSERT_TRUE(read->invoice.lines[1].identifier) << c.what;
        auto full = tovik_formats::read_parsed(c.after);
        ASSERT_TRUE(full) << c.what;
        ASSERT_EQ(full->invoice.lines.size(), 2u) << c.what;
        EXPECT_FALSE(full->invoice.lines[1].identifier) << c.what;
        expect_same_reading(c.before, c.after, c.what);
    }
}

}  // namespace
