// read_events hands over the nodes of exactly the tree that Document::parse
// builds, and refuses the same texts with the same errors.

#include <gtest/gtest.h>
#include <tovik_xmltree/tree.hpp>

#include "artefact_files.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace tovik_xmltree {
namespace {

namespace fs = std::filesystem;

// One line per node event: what a tree walk and the handler both write.
void list_start(std::string& out, std::string_view uri, std::string_view prefix,
                std::string_view local, std::span<const Attribute> attributes,
                std::span<const NamespaceBinding> namespaces, Range tag) {
    out += "<{" + std::string(uri) + "}" + std::string(prefix) + ":" + std::string(local);
    out += " @" + std::to_string(tag.start) + "-" + std::to_string(tag.end);
    for (const Attribute& a : attributes) {
        out += " {" + std::string(a.namespace_uri) + "}" + std::string(a.prefix) + ":" +
               std::string(a.local_name) + "=" + std::string(a.value) + "@" +
               std::to_string(a.range.start) + "-" + std::to_string(a.value_range.end);
    }
    for (const NamespaceBinding& b : namespaces)
        out += " xmlns:" + std::string(b.prefix) + "=" + std::string(b.uri);
    out += "\n";
}

std::string list_tree(const Document& doc) {
    std::string out;
    // Depth first with an explicit stack; an element's end follows its subtree.
    std::vector<std::pair<Node, bool>> stack;
    for (Node top = doc.document_node().last_child(); top; top = top.previous_sibling())
        stack.emplace_back(top, false);
    while (!stack.empty()) {
        auto [n, closing] = stack.back();
        stack.pop_back();
        if (closing) {
            out += ">\n";
            continue;
        }
        switch (n.type()) {
            case NodeType::Element:
                list_start(out, n.namespace_uri(), n.prefix(), n.local_name(), n.attributes(),
                           n.namespaces(), n.start_tag_range());
                stack.emplace_back(n, true);
                for (Node c = n.last_child(); c; c = c.previous_sibling())
                    stack.emplace_back(c, false);
                break;
            case NodeType::Text:
                out += "text " + std::string(n.text()) + "\n";
                break;
            case NodeType::Comment:
                out += "comment " + std::string(n.text()) + "\n";
                break;
            case NodeType::ProcessingInstruction:
                out += "pi " + std::string(n.pi_target()) + " " + std::string(n.text()) + "\n";
                break;
            case NodeType::Document:
                break;
        }
    }
    return out;
}

// Lists the events and checks that name and scope numbers mean what they say.
class Lister : public Handler {
  public:
    std::string out;
    std::string problem;

    void start_element(const StartTag& tag) override {
        list_start(out, tag.namespace_uri, tag.prefix, tag.local_name, tag.attributes,
                   tag.namespaces, tag.range);
        const auto name = std::tuple(std::string(tag.namespace_uri), std::string(tag.prefix),
                                     std::string(tag.local_name));
        if (auto [it, fresh] = names_.try_emplace(tag.name_id, name); !fresh && it->second != name)
            problem = "one name number for two names";
        if (auto [it, fresh] = name_ids_.try_emplace(name, tag.name_id);
            !fresh && it->second != tag.name_id)
            problem = "two name numbers for one name";
        std::vector<std::pair<std::string, std::string>> bindings;
        for (const NamespaceBinding& b : tag.namespaces)
            bindings.emplace_back(std::string(b.prefix), std::string(b.uri));
        if (auto [it, fresh] = scopes_.try_emplace(tag.scope_id, bindings);
            !fresh && it->second != bindings)
            problem = "one scope number for two scopes";
    }
    void end_element() override { out += ">\n"; }
    void text(std::string_view text) override { out += "text " + std::string(text) + "\n"; }
    void comment(std::string_view text) override { out += "comment " + std::string(text) + "\n"; }
    void processing_instruction(std::string_view target, std::string_view data) override {
        out += "pi " + std::string(target) + " " + std::string(data) + "\n";
    }

  private:
    std::map<std::uint32_t, std::tuple<std::string, std::string, std::string>> names_;
    std::map<std::tuple<std::string, std::string, std::string>, std::uint32_t> name_ids_;
    std::map<std::uint32_t, std::vector<std::pair<std::string, std::string>>> scopes_;
};

Options dtd_allowed() {
    Options options;
    options.allow_dtd = true;
    return options;
}

void expect_same(const std::string& text, const Options& options, const std::string& what) {
    auto doc = Document::parse(text, options);
    Lister lister;
    auto read = read_events(text, lister, options);
    ASSERT_EQ(doc.has_value(), read.has_value()) << what;
    if (!doc) {
        EXPECT_EQ(doc.error().kind, read.error().kind) << what;
        EXPECT_EQ(doc.error().message(), read.error().message()) << what;
        EXPECT_EQ(doc.error().pos, read.error().pos) << what;
        return;
    }
    EXPECT_EQ(lister.out, list_tree(*doc)) << what;
    EXPECT_TRUE(lister.problem.empty()) << what << ": " << lister.problem;
}

TEST(Events, SmallTextsGiveTheTreesNodes) {
    const std::string texts[] = {
        "<?xml version='1.0'?>\n<!--c--><?p d?><a xmlns='urn:a' xmlns:b='urn:b' b:x='1' y='&lt;'>"
        "t1<b:c>t2<![CDATA[<raw>]]>t3</b:c><d xmlns='' xmlns:b='urn:b2'><b:e b:z='2'/></d>"
        "<!-- in --><?q r s?>\r\n&#65;&amp;</a><!--after-->",
        "<!DOCTYPE r [<!ENTITY e '<i k=\"&amp;v\">x</i>y'><!ENTITY f 'z&e;'>]><r>&f;&e;</r>",
        "<r><s/><s/><s></s><t xmlns:p='u'><p:s/></t><t xmlns:p='u'/></r>",
        "<r a='1\n\t2'><x/>   </r>",
    };
    for (const std::string& text : texts) expect_same(text, dtd_allowed(), text);
}

TEST(Events, RefusedTextsGiveTheSameError) {
    const std::pair<std::string, std::uint32_t> texts[] = {
        {"<a><b></c></a>", 0},
        {"<a x='1' x='2'/>", 0},
        {"<a><p:b/></a>", 0},
        {"<!DOCTYPE a [<!ENTITY e '</a>'>]><a>&e;</a>", 0},
        {"<a>&nope;</a>", 0},
        {"<a><b/>x<c/></a>", 4},
        {"<a x='1' y='2' z='3' w='4'/>", 4},
        {"<a><b><c><d/></c></b></a>", 0},
        {"<a>text", 0},
    };
    for (const auto& [text, limit] : texts) {
        Options options = dtd_allowed();
        if (limit != 0) options.nodes_limit = limit;
        options.depth_limit = 3;
        expect_same(text, options, text);
    }
}

TEST(Events, EveryArtefactGivesTheTreesNodes) {
    std::size_t files = 0;
    for (const fs::path& path : testing::artefact_files()) {
        expect_same(testing::read_artefact(path), dtd_allowed(), path.string());
        ++files;
    }
    EXPECT_GT(files, 600u) << "artefacts not found under " << TOVIK_ARTEFACTS_DIR;
}

}  // namespace
}  // namespace tovik_xmltree
