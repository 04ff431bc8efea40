// Every published sample: plain invoices read with exact spans and a full
// form; the invoices embedded in test sets read or are refused with a reader
// error, never a crash.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tovik_format_en16931/extract.hpp>
#include <tovik_format_en16931/form.hpp>
#include <tovik_formats.hpp>

#include "fixtures.hpp"

namespace {

using namespace tovik_format_en16931;
namespace fs = std::filesystem;

std::string load(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<fs::path> sample_files() {
    std::vector<fs::path> files;
    for (const auto& e :
         fs::recursive_directory_iterator(fs::path(TOVIK_ARTEFACTS_DIR) / "samples"))
        if (e.is_regular_file() && e.path().extension() != ".adoc") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Checks every value's ranges against the text it was read from.
class RangeCheck : public term_meta::Visitor {
  public:
    explicit RangeCheck(std::string_view xml) : xml_(xml) {}
    std::size_t values = 0, spans = 0;
    void term(const term_meta::TermMeta& t, std::span<const value::Value> vs) override {
        for (const value::Value& v : vs) {
            ++values;
            ASSERT_LE(v.element.end, xml_.size()) << t.id;
            EXPECT_EQ(xml_[v.element.start], '<') << t.id;
            EXPECT_EQ(xml_[v.element.end - 1], '>') << t.id;
            if (v.span) {
                ++spans;
                EXPECT_EQ(fixtures::slice(xml_, *v.span), v.text) << t.id;
            }
            if (v.content) {
                EXPECT_LE(v.element.start, v.content->start) << t.id;
                EXPECT_LE(v.content->end, v.element.end) << t.id;
            }
        }
    }

  private:
    std::string_view xml_;
};

// The form's bound paths agree with joining each binding path onto its
// group's bound path the general way.
void check_paths(const form::FormGroup& g, const binding::SyntaxBinding& b, std::size_t& checked) {
    for (const auto& f : g.fields) {
        const auto term_path = b.term_path(f.meta->id);
        const auto general =
            term_path ? form::bound_path(g.path, *term_path, false, 0, b) : std::nullopt;
        EXPECT_EQ(f.path, general) << f.key;
        ++checked;
    }
    for (const auto& sub : g.groups) check_paths(sub, b, checked);
}

void check_keys(const form::FormGroup& g, std::set<std::string>& keys,
                std::set<std::string_view>& terms) {
    EXPECT_TRUE(keys.insert(g.key).second || g.key.empty()) << g.key;
    for (const auto& f : g.fields) {
        EXPECT_TRUE(keys.insert(f.key).second) << f.key;
        terms.insert(f.meta->id);
    }
    for (const auto& sub : g.groups) check_keys(sub, keys, terms);
}

TEST(Samples, PlainInvoicesReadWithExactSpans) {
    std::size_t invoices = 0, values = 0, spans = 0;
    std::map<std::string_view, std::size_t> by_binding;
    for (const fs::path& p : sample_files()) {
        const std::string xml = load(p);
        auto doc = tovik_xmltree::Document::parse(xml, reader_options());
        if (!doc) continue;
        const auto root = doc->root_element();
        const std::string_view name = root.local_name();
        if (name != "Invoice" && name != "CreditNote" && name != "CrossIndustryInvoice") continue;
        ++invoices;
        auto r = tovik_formats::read(xml);
        ASSERT_TRUE(r) << p << ": " << r.error().message();
        ++by_binding[r->binding.id()];
        if (r->binding.id() == "ubl-credit-note" && !r->invoice.lines.empty()) {
            EXPECT_TRUE(r->invoice.lines[0].quantity) << p;  // cbc:CreditedQuantity
        }
        RangeCheck check(xml);
        r->invoice.visit(check);
        values += check.values;
        spans += check.spans;
        EXPECT_GT(check.values, 10u) << p;
        EXPECT_TRUE(r->invoice.number) << p;

        const auto f = form::FormGroup::build(r->invoice, r->binding);
        EXPECT_GE(f.term_count(), 180u) << p;
        EXPECT_GT(f.filled_count(), 10u) << p;
        std::set<std::string> keys;
        std::set<std::string_view> terms;
        check_keys(f, keys, terms);
        EXPECT_EQ(terms.size(), 180u) << p;
        std::size_t checked = 0;
        check_paths(f, r->binding, checked);
        EXPECT_EQ(checked, f.term_count());
        EXPECT_TRUE(keys.count("/BT-1"));
        if (!r->invoice.lines.empty()) {
            EXPECT_TRUE(keys.count("/BG-25[0]/BT-126")) << p;
        }
    }
    EXPECT_EQ(invoices, 76u);
    EXPECT_GT(by_binding["ubl-invoice"], 0u);
    EXPECT_GT(by_binding["ubl-credit-note"], 0u);
    EXPECT_GT(by_binding["cii"], 0u);
    std::printf("UBL invoices: %zu, UBL credit notes: %zu, CII: %zu\n", by_binding["ubl-invoice"],
                by_binding["ubl-credit-note"], by_binding["cii"]);
    // Nearly every value stands literally in the text.
    EXPECT_GT(spans * 100, values * 95) << spans << " of " << values;
    std::printf("invoices: %zu, values: %zu, with exact span: %zu\n", invoices, values, spans);
}

TEST(Samples, EmbeddedTestSetInvoicesReadOrAreRefused) {
    std::size_t sets = 0, embedded = 0, read = 0, refused = 0;
    for (const fs::path& p : sample_files()) {
        const std::string xml = load(p);
        auto doc = tovik_xmltree::Document::parse(xml, reader_options());
        if (!doc || doc->root_element().local_name() != "testSet") continue;
        ++sets;
        for (auto test : doc->root_element().children()) {
            if (!test.is_element() || test.local_name() != "test") continue;
            for (auto child : test.children()) {
                if (!child.is_element() || child.local_name() == "assert") continue;
                ++embedded;
                const auto range = child.range();
                auto r =
                    tovik_formats::read(std::string_view(xml).substr(range.start, range.size()));
                if (r) {
                    ++read;
                    (void)form::FormGroup::build(r->invoice, r->binding);
                } else {
                    ++refused;
                    EXPECT_FALSE(r.error().message().empty());
                }
            }
        }
    }
    EXPECT_GT(sets, 400u);
    EXPECT_GT(embedded, sets);
    EXPECT_EQ(read + refused, embedded);
    EXPECT_GT(read, embedded / 2);
    std::printf("test sets: %zu, embedded invoices: %zu, read: %zu, refused: %zu\n", sets, embedded,
                read, refused);
}

}  // namespace
