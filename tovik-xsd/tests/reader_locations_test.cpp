// Schema documents are read only through the resource loader: without one every location is
// refused, and nothing of a refused file reaches a report.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/memory_files.hpp"

namespace {

using namespace tovik_xsd;
using tovik_xsd::testing::Files;
namespace fs = std::filesystem;

constexpr std::string_view SECRET = "tovik-xsd-secret-7f3a9c";

std::string main_including(std::string_view location) {
    return "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:include schemaLocation='" +
           std::string(location) + "'/></xs:schema>";
}

bool mentions(const tovik_xml::error::XmlError& e, std::string_view text) {
    if (text.empty()) return false;
    for (const auto* s : {&e.str_arg1, &e.str_arg2, &e.str_arg3, &e.file, &e.node_name})
        if (*s && (*s)->find(text) != std::string::npos) return true;
    if (e.context && e.context->input.text.find(text) != std::string::npos) return true;
    return e.message.find(text) != std::string::npos;
}

struct Case {
    const char* location;
    bool with_loader;
};

class RefusedLocations : public ::testing::TestWithParam<Case> {};

TEST_P(RefusedLocations, FailToLoadWithoutLeakingBytes) {
    // A readable file beside the test, holding a marker that must never appear in a report.
    fs::path local = fs::current_path() / "tovik_xsd_local.xsd";
    struct Remove {
        fs::path p;
        ~Remove() {
            std::error_code ec;
            fs::remove(p, ec);
        }
    } remove_after{local};
    {
        std::ofstream f(local);
        f << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='" << SECRET
          << "'/></xs:schema>";
    }
    std::string hostname = tovik_xsd::testing::read_bytes("/etc/hostname");
    while (!hostname.empty() && (hostname.back() == '\n' || hostname.back() == '\r'))
        hostname.pop_back();

    auto c = schema_processor::ctxt::SchemaParserCtxt::with_dict("main",
                                                                 tovik_xml::dict::Dict::create());
    if (GetParam().with_loader)
        c->resource_loader = std::make_shared<tovik_xsd::testing::MemoryLoader>(Files{});
    auto r = schema_processor::parse_doc::add_schema_doc(
        *c, schemas_internals::BUCKET_MAIN, {}, 0, main_including(GetParam().location), {}, {}, {});
    ASSERT_TRUE(r.is_ok());
    auto read = schema_processor::parse_doc::parse_new_doc(*c, static_cast<std::uint32_t>(r.value));
    EXPECT_EQ(read.tag, 1);

    bool failed_load = false;
    for (const auto& e : c->errors) {
        EXPECT_FALSE(mentions(e, SECRET)) << e.message;
        EXPECT_FALSE(mentions(e, hostname)) << e.message;
        if (e.domain == 16 && e.code == 3050 &&
            e.message.find("Failed to load the document '" + std::string(GetParam().location) +
                           "' for inclusion") != std::string::npos)
            failed_load = true;
    }
    EXPECT_TRUE(failed_load);
    EXPECT_EQ(c->schema().documents.size(), 1u);
    EXPECT_EQ(c->schema().elements.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Reader, RefusedLocations,
                         ::testing::Values(Case{"file:///etc/hostname", false},
                                           Case{"file:///etc/hostname", true},
                                           Case{"tovik_xsd_local.xsd", false},
                                           Case{"tovik_xsd_local.xsd", true}));

// The main document given as bytes is known by its in-memory location.
TEST(ReaderLocations, BytesAreAnInMemoryBuffer) {
    auto c = schema_processor::ctxt::SchemaParserCtxt::with_dict("main",
                                                                 tovik_xml::dict::Dict::create());
    auto r = schema_processor::parse_doc::add_schema_doc(
        *c, schemas_internals::BUCKET_MAIN, {}, 0,
        std::string("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'/>"), {}, {}, {});
    ASSERT_TRUE(r.is_ok());
    EXPECT_EQ(c->schema().bucket(1).location.view(), "in_memory_buffer");
}

}  // namespace

namespace {

// Entities and DTDs named by a schema document are never fetched, even when the loader has them.
TEST(ReaderLocations, ExternalEntitiesAndDtdsAreRefused) {
    Files files{{"main.xsd",
                 "<!DOCTYPE xs:schema SYSTEM 'schema.dtd' [<!ENTITY e SYSTEM 'secret.txt'>]>"
                 "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:annotation>"
                 "<xs:documentation>&e;</xs:documentation></xs:annotation></xs:schema>"},
                {"secret.txt", std::string(SECRET)},
                {"schema.dtd", "<!ENTITY x '" + std::string(SECRET) + "'>"}};
    auto c = schema_processor::ctxt::SchemaParserCtxt::with_dict("main.xsd",
                                                                 tovik_xml::dict::Dict::create());
    auto loader = std::make_shared<tovik_xsd::testing::MemoryLoader>(files);
    c->resource_loader = loader;
    schema_processor::parse_doc::read_schema_set(*c, "main.xsd");
    EXPECT_EQ(loader->requests, 1);  // main.xsd only
    bool refused = false;
    for (const auto& e : c->errors) {
        EXPECT_FALSE(mentions(e, SECRET)) << e.message;
        if (e.domain == 8 && e.code == 1501) refused = true;
    }
    EXPECT_TRUE(refused);
    for (const auto& d : c->schema().documents)
        for (const auto& n : d->nodes)
            EXPECT_FALSE(n.content && n.content->find(SECRET) != std::string::npos);
}

}  // namespace
