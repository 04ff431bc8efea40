// Schema documents parsed ahead on helper threads: a compile on four threads gives what a
// compile on one gives, document for document, component for component, diagnostic for
// diagnostic.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <tovik_xml/parser/ctxt.hpp>

#include "schema_processor/read_ahead.hpp"
#include "support/memory_files.hpp"
#include "tovik_xsd/api.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::schemas_internals;

std::string_view name_text(const Name& n) { return n ? n.view() : std::string_view("-"); }

// Every node of every document (links, names, namespaces, text, lines), the buckets and the
// components in the order they were made.
std::string schema_fingerprint(const Schema& s) {
    std::string out;
    for (std::size_t d = 0; d < s.documents.size(); ++d) {
        const tovik_xml::tree::Document& doc = *s.documents[d];
        out += fmt::format("doc {} {}\n", d + 1, doc.url.value_or("-"));
        for (std::size_t i = 0; i < doc.nodes.size(); ++i) {
            const tovik_xml::tree::Node& n = doc.nodes[i];
            out +=
                fmt::format("  {} k{} {} ns={} p{} n{} c{} a{} l{} [{}]\n", i + 1, n.kind,
                            name_text(n.name), n.ns ? name_text(doc.ns(n.ns).uri) : "-", n.parent,
                            n.next, n.first_child, n.first_attr, n.line, n.content.value_or("-"));
        }
    }
    for (const SchemaBucket& b : s.buckets) {
        out += fmt::format("bucket k{} {} tns={} doc{} owner{} {}{}{}\n", b.kind,
                           name_text(b.location), name_text(b.target_ns), b.doc, b.owner_import,
                           b.located, b.parsed, b.imported);
        for (const SchemaSchemaRelation& r : b.relations)
            out += fmt::format("  rel k{} b{} ns={}\n", r.kind, r.bucket, name_text(r.import_ns));
    }
    for (const SchemaType& t : s.types)
        out += fmt::format("type {} {} k{} c{} f{}\n", name_text(t.name), name_text(t.target_ns),
                           t.kind, t.content_type, t.flags);
    for (const SchemaElement& e : s.elements)
        out += fmt::format("element {} {} t{}\n", name_text(e.name), name_text(e.target_ns),
                           e.type_def);
    for (const SchemaAttribute& a : s.attributes)
        out += fmt::format("attribute {} {}\n", name_text(a.name), name_text(a.target_ns));
    out += fmt::format("particles {} groups {} uses {}\n", s.particles.size(),
                       s.model_groups.size(), s.attribute_uses.size());
    return out;
}

struct CompiledSet {
    std::string fingerprint;
    std::vector<api::Diagnostic> diagnostics;
    std::vector<api::resource::Blocked> blocked;
    std::optional<api::Validator> validator;
};

CompiledSet compile_set(const tovik_xsd::testing::Files& files, std::string_view entry,
                        unsigned threads) {
    api::Builder b;
    b.deny_local_files();
    for (const auto& [name, bytes] : files) b.add_file(name, bytes);
    auto v = std::move(b).compile_entry(entry, threads);
    CompiledSet out;
    if (!v) {
        out.diagnostics = v.error().diagnostics;
        out.blocked = v.error().blocked;
        return out;
    }
    out.fingerprint = schema_fingerprint(*v->schema);
    out.diagnostics = v->diagnostics;
    out.blocked = v->blocked;
    out.validator = std::move(*v);
    return out;
}

struct AheadSet {
    const char* dir;
    const char* entry;
    const char* sample;  // validated with both compiles
};

class ReadAheadSets : public ::testing::TestWithParam<AheadSet> {};

TEST_P(ReadAheadSets, FourThreadsCompileWhatOneCompiles) {
    const auto files = tovik_xsd::testing::schema_files(tovik_xsd::testing::artefacts() /
                                                        "schemas" / GetParam().dir);
    const CompiledSet one = compile_set(files, GetParam().entry, 1);
    ASSERT_TRUE(one.validator);
    ASSERT_GT(one.validator->schema->documents.size(), 3u);
    for (int round = 0; round < 3; ++round) {
        const CompiledSet four = compile_set(files, GetParam().entry, 4);
        ASSERT_TRUE(four.validator);
        EXPECT_EQ(one.fingerprint, four.fingerprint);
        EXPECT_EQ(one.diagnostics, four.diagnostics);
        EXPECT_EQ(one.blocked, four.blocked);
        const std::string sample = tovik_xsd::testing::read_bytes(tovik_xsd::testing::artefacts() /
                                                                  "samples" / GetParam().sample);
        EXPECT_EQ(one.validator->validate(sample), four.validator->validate(sample));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Published, ReadAheadSets,
    ::testing::Values(AheadSet{"ubl-2.1-invoice", "maindoc/UBL-Invoice-2.1.xsd",
                               "cen-en16931/ubl/examples/ubl-tc434-example1.xml"},
                      AheadSet{"ubl-2.1-creditnote", "maindoc/UBL-CreditNote-2.1.xsd",
                               "cen-en16931/ubl/examples/ubl-tc434-creditnote1.xml"},
                      AheadSet{"cii-d16b", "data/standard/CrossIndustryInvoice_100pD16B.xsd",
                               "cen-en16931/cii/examples/CII_example1.xml"},
                      AheadSet{"facturx-2.5.2-extended", "FACTUR-X_EXTENDED.xsd",
                               "cen-en16931/cii/examples/CII_example1.xml"}));

constexpr std::string_view XS = R"(xmlns:xs="http://www.w3.org/2001/XMLSchema")";

std::string schema_text(std::string_view tns, std::string_view body) {
    return fmt::format(R"(<xs:schema {} targetNamespace="{}">{}</xs:schema>)", XS, tns, body);
}

std::string import_text(std::string_view ns, std::string_view location) {
    return fmt::format(R"(<xs:import namespace="{}" schemaLocation="{}"/>)", ns, location);
}

// Sets whose documents go wrong in the ways the reader reports (the reading stops at the first
// error, so one fault each): the diagnostics of a compile on four threads are those of one, in
// the same order.
TEST(ReadAhead, FaultyDocumentsReportAsOnOneThread) {
    const struct {
        const char* fault;
        tovik_xsd::testing::Files files;
    } cases[] = {
        {"not well-formed, two deep",
         {{"a.xsd", schema_text("urn:a", import_text("urn:bad", "bad.xsd"))},
          {"bad.xsd",
           "<xs:schema " + std::string(XS) + R"( targetNamespace="urn:bad"><xs:element>)"}}},
        {"not a schema document", {{"a.xsd", R"(<schema targetNamespace="urn:a"/>)"}}},
        {"a component error two deep",
         {{"a.xsd", schema_text("urn:a", import_text("urn:b", "b.xsd"))},
          {"b.xsd", schema_text("urn:b", R"(<xs:element name="b"><xs:complexType><xs:sequence>)"
                                         R"(<xs:element name="c" minOccurs="2" maxOccurs="1"/>)"
                                         R"(</xs:sequence></xs:complexType></xs:element>)")}}},
        {"missing, remote and then read",
         {{"a.xsd", schema_text("urn:a", import_text("urn:gone", "gone.xsd") +
                                             import_text("urn:far", "http://example.com/far.xsd") +
                                             import_text("urn:b", "b.xsd"))},
          {"b.xsd", schema_text("urn:b", R"(<xs:element name="b" type="xs:strin"/>)")}}},
        {"an internal subset with an entity",
         {{"a.xsd",
           R"(<!DOCTYPE xs:schema [<!ENTITY t "urn:a">]>)" +
               schema_text("&t;", R"(<xs:element name="d" type="xs:int" default="x"/>)")}}},
        {"a document importing itself",
         {{"a.xsd", schema_text("urn:a", import_text("urn:a2", "a.xsd"))}}},
        {"a document named twice",
         {{"a.xsd",
           schema_text("urn:a", import_text("urn:b", "b.xsd") + import_text("urn:c", "c.xsd"))},
          {"b.xsd", schema_text("urn:b", "")},
          {"c.xsd", schema_text("urn:c", import_text("urn:b", "b.xsd") +
                                             R"(<xs:element name="c" type="xs:strin"/>)")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        tovik_xsd::testing::Files files = c.files;
        files.emplace("main.xsd",
                      schema_text("urn:main", import_text("urn:a", "a.xsd") +
                                                  R"(<xs:element name="m" type="xs:string"/>)"));
        const CompiledSet one = compile_set(files, "main.xsd", 1);
        ASSERT_FALSE(one.diagnostics.empty());
        for (int round = 0; round < 3; ++round) {
            const CompiledSet four = compile_set(files, "main.xsd", 4);
            EXPECT_EQ(one.diagnostics, four.diagnostics);
            EXPECT_EQ(one.blocked, four.blocked);
            EXPECT_EQ(one.fingerprint, four.fingerprint);
        }
    }
}

// Directly: what a document names is parsed ahead, under its resolved name, with the parser's
// records; what was not named, or is not an in-memory file, is left to the reader.
TEST(ReadAhead, ParsesWhatADocumentNamesAndHandsItOver) {
    auto dict = tovik_xml::dict::Dict::create();
    dict->freeze();
    schema_processor::parse_doc::MemoryFiles files{
        {"dir/main.xsd",
         std::make_shared<const std::string>(schema_text(
             "urn:main", import_text("urn:a", "a.xsd") + import_text("urn:b", "sub/b.xsd") +
                             import_text("urn:x", "x.xsd")))},
        {"dir/a.xsd", std::make_shared<const std::string>(schema_text("urn:a", ""))},
        {"dir/sub/b.xsd",
         std::make_shared<const std::string>("<?xml version='1.0'?>\n<b><unclosed></b>")},
        {"dir/unnamed.xsd", std::make_shared<const std::string>(schema_text("urn:u", ""))},
    };
    auto parser = tovik_xml::parser::ctxt::ParserCtxt::with_default_sax();
    parser->dict = dict;
    parser->str_xml = dict->intern("xml");
    parser->str_xmlns = dict->intern("xmlns");
    parser->str_xml_ns = dict->intern(XML_NS);
    auto main = parser->read_memory(*files[0].second, std::string("dir/main.xsd"), std::nullopt,
                                    tovik_xml::parser::ctxt::DROP_BLANK_TEXT);
    ASSERT_TRUE(main);
    main->url = "dir/main.xsd";
    schema_processor::parse_doc::ReadAhead ahead(dict, files, 2,
                                                 tovik_xml::parser::ctxt::DROP_BLANK_TEXT);
    ahead.discover(*main);
    auto a = ahead.take("dir/a.xsd");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->doc->url, "dir/a.xsd");
    EXPECT_TRUE(a->errors.empty());
    EXPECT_EQ(a->doc->dict, dict);
    EXPECT_FALSE(ahead.take("dir/a.xsd"));  // handed over once
    // Not well-formed: no document; the reader parses it again and reports it itself.
    EXPECT_FALSE(ahead.take("dir/sub/b.xsd"));
    EXPECT_FALSE(ahead.take("dir/x.xsd"));        // not an in-memory file
    EXPECT_FALSE(ahead.take("dir/unnamed.xsd"));  // named by nobody
    EXPECT_EQ(ahead.parsed_count(), 2u);          // a.xsd and sub/b.xsd
}

// Without helpers the reader parses what it asks for; a document handed over is not queued
// again when another document names it.
TEST(ReadAhead, WithoutHelpersAndNamedAgain) {
    auto dict = tovik_xml::dict::Dict::create();
    dict->freeze();
    const std::string main_text = schema_text("urn:main", import_text("urn:a", "a.xsd"));
    schema_processor::parse_doc::MemoryFiles files{
        {"main.xsd", std::make_shared<const std::string>(main_text)},
        {"a.xsd", std::make_shared<const std::string>(schema_text("urn:a", ""))},
    };
    auto parser = tovik_xml::parser::ctxt::ParserCtxt::with_default_sax();
    parser->dict = dict;
    parser->str_xml = dict->intern("xml");
    parser->str_xmlns = dict->intern("xmlns");
    parser->str_xml_ns = dict->intern(XML_NS);
    auto main = parser->read_memory(main_text, std::string("main.xsd"));
    ASSERT_TRUE(main);
    schema_processor::parse_doc::ReadAhead ahead(dict, files, 0, 0);
    ahead.discover(*main);
    EXPECT_EQ(ahead.parsed_count(), 0u);
    ASSERT_TRUE(ahead.take("a.xsd"));
    ahead.discover(*main);
    EXPECT_FALSE(ahead.take("a.xsd"));
    EXPECT_EQ(ahead.parsed_count(), 1u);
}

}  // namespace
