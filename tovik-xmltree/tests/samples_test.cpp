// Every sample invoice and schema parses, and the ranges of its tree tile the
// text: each element's children cover exactly the bytes between its start
// and end tags, and every node's bytes are its own markup.

#include <gtest/gtest.h>
#include <tovik_xmltree/tree.hpp>

#include "artefact_files.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tovik_xmltree {
namespace {

namespace fs = std::filesystem;

using testing::artefact_files;
using testing::read_artefact;

std::string qname(Node e) {
    return e.prefix().empty() ? std::string(e.local_name())
                              : std::string(e.prefix()) + ":" + std::string(e.local_name());
}

// Checks one document; returns the first problem found or an empty text.
std::string check_ranges(const Document& doc) {
    const std::string_view text = doc.text();
    for (NodeId id = 0; id < doc.node_count(); ++id) {
        Node n = doc.node(id);
        const Range r = n.range();
        if (r.start > r.end || r.end > text.size()) return "range outside the text";
        const std::string_view raw = text.substr(r.start, r.size());
        switch (n.type()) {
            case NodeType::Element: {
                const std::string name = qname(n);
                if (!raw.starts_with("<" + name)) return "element does not start with its tag";
                const Range tag = n.start_tag_range();
                if (tag.end == r.end && raw.ends_with("/>")) break;
                std::size_t cursor = tag.end;
                for (Node child : n.children()) {
                    if (child.range().start != cursor)
                        return "gap before a child at " + std::to_string(cursor);
                    if (child.parent() != n) return "wrong parent";
                    cursor = child.range().end;
                }
                std::string_view end_tag = text.substr(cursor, r.end - cursor);
                if (!end_tag.starts_with("</" + name) || !end_tag.ends_with(">")) {
                    return "bad end tag " + std::string(end_tag);
                }
                for (const Attribute& a : n.attributes()) {
                    std::string_view attr = text.substr(a.range.start, a.range.size());
                    std::string_view value = text.substr(a.value_range.start, a.value_range.size());
                    if (a.value_range.start <= a.range.start ||
                        a.value_range.end + 1 != a.range.end)
                        return "attribute value range outside the attribute";
                    const std::string aq =
                        a.prefix.empty() ? std::string(a.local_name)
                                         : std::string(a.prefix) + ":" + std::string(a.local_name);
                    if (!attr.starts_with(aq))
                        return "attribute range does not start with its name";
                    if (value.find_first_of("&\t\n\r") == std::string_view::npos &&
                        value != a.value)
                        return "attribute value differs from its raw text";
                }
                break;
            }
            case NodeType::Text:
                if (raw.find_first_of("&\r") == std::string_view::npos &&
                    raw.find("<![CDATA[") == std::string_view::npos && raw != n.text()) {
                    return "text differs from its raw bytes";
                }
                if (raw.find('<') != std::string_view::npos && !raw.starts_with("<![CDATA[") &&
                    raw.find("<![CDATA[") == std::string_view::npos) {
                    return "markup inside a text range";
                }
                break;
            case NodeType::Comment:
                if (!raw.starts_with("<!--") || !raw.ends_with("-->")) return "bad comment range";
                break;
            case NodeType::ProcessingInstruction:
                if (!raw.starts_with("<?") || !raw.ends_with("?>")) return "bad PI range";
                break;
            case NodeType::Document:
                if (r.start != 0 || r.end != text.size()) return "document range";
                break;
        }
    }
    return {};
}

TEST(Samples, EveryArtefactParsesAndItsRangesTileTheText) {
    const auto files = artefact_files();
    ASSERT_GT(files.size(), 600u) << "artefacts not found under " << TOVIK_ARTEFACTS_DIR;
    std::size_t with_dtd = 0;
    for (const fs::path& path : files) {
        const std::string text = read_artefact(path);
        Options options;
        options.allow_dtd = true;
        auto doc = Document::parse(text, options);
        ASSERT_TRUE(doc.has_value()) << path << ": " << doc.error().message();
        ASSERT_FALSE(doc->root_element().is_null()) << path;
        const std::string problem = check_ranges(*doc);
        EXPECT_TRUE(problem.empty()) << path << ": " << problem;

        auto refused = Document::parse(text);
        if (text.find("<!DOCTYPE") != std::string::npos) {
            ++with_dtd;
            ASSERT_FALSE(refused.has_value()) << path;
            EXPECT_EQ(refused.error().kind, ErrorKind::DtdDetected) << path;
        } else {
            EXPECT_TRUE(refused.has_value()) << path << ": " << refused.error().message();
        }
    }
    EXPECT_GT(with_dtd, 0u);
}

TEST(Samples, InvoiceValuesAndNamespaces) {
    const fs::path path = fs::path(TOVIK_ARTEFACTS_DIR) / "samples";
    // A UBL invoice of the samples: the root is in the UBL invoice namespace
    // and its ID element is read with its text.
    for (const auto& entry : fs::recursive_directory_iterator(path)) {
        if (entry.path().extension() != ".xml") continue;
        const std::string text = read_artefact(entry.path());
        auto doc = Document::parse(text);
        if (!doc) continue;
        Node root = doc->root_element();
        if (root.namespace_uri() != "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2")
            continue;
        EXPECT_EQ(root.local_name(), "Invoice");
        bool found_id = false;
        for (Node child : root.children()) {
            if (child.is_element() && child.local_name() == "ID") {
                EXPECT_EQ(child.namespace_uri(),
                          "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2");
                EXPECT_FALSE(child.text_content().empty());
                EXPECT_EQ(child.lookup_namespace_uri(child.prefix()), child.namespace_uri());
                found_id = true;
            }
        }
        EXPECT_TRUE(found_id) << entry.path();
        return;
    }
    FAIL() << "no UBL invoice among the samples";
}

}  // namespace
}  // namespace tovik_xmltree
