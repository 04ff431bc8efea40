// The resource policy of the schema front end and the compile door: what is served, what is
// refused and why, and how failures are displayed.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "tovik_xsd/api.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tovik_xsd::api;
using resource::Access;
using resource::Blocked;
using resource::Loader;
using resource::Reason;

constexpr std::uint8_t DOC = 1, DTD = 2;

struct TempTree {
    fs::path root;
    TempTree()
        : root(fs::temp_directory_path() / ("tovik_xsd_loader_" + std::to_string(getpid()))) {
        fs::remove_all(root);
        fs::create_directories(root / "in");
        fs::create_directories(root / "out");
        std::ofstream(root / "in" / "a.xsd") << "inside";
        std::ofstream(root / "out" / "b.xsd") << "outside";
        fs::create_symlink(root / "out" / "b.xsd", root / "in" / "link.xsd");
    }
    ~TempTree() { fs::remove_all(root); }
};

struct LoaderCase {
    const char* name;
    std::string location;
    std::uint8_t kind;
    std::optional<std::vector<std::string>> roots;  // "{tmp}" stands for the temporary tree
    bool allow_any_kind = false;
    bool refuse_all = false;
    // Served content, or the error code with the refusal recorded (none for a read failure).
    std::optional<std::string> served;
    std::uint32_t code = 0;
    std::optional<Reason> reason;
};

std::string subst(std::string s, const fs::path& tmp) {
    auto at = s.find("{tmp}");
    if (at != std::string::npos) s.replace(at, 5, tmp.string());
    return s;
}

std::vector<LoaderCase> loader_cases() {
    using V = std::vector<std::string>;
    return {
        {"MemoryExactName", "types.xsd", DOC, V{}, false, false, "memory", 0, {}},
        {"MemoryNameIsCaseSensitive",
         "Types.xsd",
         DOC,
         V{},
         false,
         false,
         {},
         1501,
         Reason::Outside},
        {"DotSlashIsNotTheMemoryName",
         "./types.xsd",
         DOC,
         V{},
         false,
         false,
         {},
         1501,
         Reason::Outside},
        {"WebAddress",
         "http://example.com/types.xsd",
         DOC,
         std::nullopt,
         false,
         false,
         {},
         1543,
         Reason::Scheme},
        {"OtherScheme",
         "urn+x.y-z:types.xsd",
         DOC,
         std::nullopt,
         false,
         false,
         {},
         1543,
         Reason::Scheme},
        {"DriveLetterIsAPath",
         "C:/nowhere/types.xsd",
         DOC,
         std::nullopt,
         false,
         false,
         {},
         1524,
         {}},
        {"DriveLetterUnderEmptyRoots",
         "C:/nowhere/types.xsd",
         DOC,
         V{},
         false,
         false,
         {},
         1501,
         Reason::Outside},
        {"FileUrlLowerCase",
         "file:///etc/hostname",
         DOC,
         V{},
         false,
         false,
         {},
         1501,
         Reason::Outside},
        {"FileUrlUpperCase",
         "FILE:///etc/hostname",
         DOC,
         V{},
         false,
         false,
         {},
         1501,
         Reason::Outside},
        {"FileUrlLocalhost",
         "File://LocalHost/etc/hostname",
         DOC,
         V{},
         false,
         false,
         {},
         1501,
         Reason::Outside},
        {"FileUrlOneSlash",
         "file:/etc/hostname",
         DOC,
         V{},
         false,
         false,
         {},
         1501,
         Reason::Outside},
        {"FileUrlBadEscape",
         "file:///tmp/%zz.xsd",
         DOC,
         std::nullopt,
         false,
         false,
         {},
         1543,
         Reason::Scheme},
        {"PathUnderEmptyRoots", "/etc/hostname", DOC, V{}, false, false, {}, 1501, Reason::Outside},
        {"DtdOfAMemoryFile", "types.xsd", DTD, std::nullopt, false, false, {}, 1501, Reason::Kind},
        {"DtdAllowed", "types.xsd", DTD, V{}, true, false, "memory", 0, {}},
        {"RefuseAll", "types.xsd", DOC, V{}, false, true, {}, 1501, Reason::Kind},
        {"RefuseAllWithAnyKind", "types.xsd", DOC, V{}, true, true, "memory", 0, {}},
        {"UnderRoot", "{tmp}/in/a.xsd", DOC, V{"{tmp}/in"}, false, false, "inside", 0, {}},
        {"UnderRootAsFileUrl",
         "file://{tmp}/in/a.xsd",
         DOC,
         V{"{tmp}/in"},
         false,
         false,
         "inside",
         0,
         {}},
        {"MissingUnderRoot",
         "{tmp}/in/missing.xsd",
         DOC,
         V{"{tmp}/in"},
         false,
         false,
         {},
         1524,
         {}},
        {"OutsideRoot",
         "{tmp}/out/b.xsd",
         DOC,
         V{"{tmp}/in"},
         false,
         false,
         {},
         1501,
         Reason::Outside},
        {"DotDotLeavesRoot",
         "{tmp}/in/../out/b.xsd",
         DOC,
         V{"{tmp}/in"},
         false,
         false,
         {},
         1501,
         Reason::Outside},
        {"LinkLeavingRoot",
         "{tmp}/in/link.xsd",
         DOC,
         V{"{tmp}/in"},
         false,
         false,
         {},
         1501,
         Reason::Outside},
        {"NoRootListReadsAnyFile",
         "{tmp}/out/b.xsd",
         DOC,
         std::nullopt,
         false,
         false,
         "outside",
         0,
         {}},
    };
}

class LoaderTable : public ::testing::TestWithParam<LoaderCase> {};

TEST_P(LoaderTable, DecidesAsThePolicySays) {
    TempTree tree;
    const LoaderCase& c = GetParam();
    Access a;
    a.files.push_back({"types.xsd", std::make_shared<const std::string>("memory")});
    if (c.roots) {
        std::vector<std::string> roots;
        for (const auto& r : *c.roots) roots.push_back(subst(r, tree.root));
        a.roots = roots;
    }
    a.allow_any_kind = c.allow_any_kind;
    a.refuse_all = c.refuse_all;
    Loader loader(a);
    std::string location = subst(c.location, tree.root);
    auto r = loader.load(location, c.kind);
    if (c.served) {
        ASSERT_TRUE(r.has_value()) << r.error();
        EXPECT_EQ(r->buffer, *c.served + std::string(1, '\0'));
        EXPECT_TRUE(loader.blocked().empty());
        return;
    }
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), c.code);
    if (c.reason)
        EXPECT_EQ(loader.blocked(), (std::vector<Blocked>{{location, *c.reason}}));
    else
        EXPECT_TRUE(loader.blocked().empty());
    auto taken = loader.take_blocked();
    EXPECT_EQ(taken.size(), c.reason ? 1u : 0u);
    EXPECT_TRUE(loader.blocked().empty());
}

INSTANTIATE_TEST_SUITE_P(Requests, LoaderTable, ::testing::ValuesIn(loader_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr const char* SCHEMA =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='e'/></xs:schema>";

TEST(CompileDoor, AnEntryOutsideTheMemoryFilesIsBlockedOnAFreshBuilderAndAfterDenying) {
    for (bool deny : {false, true}) {
        Builder b;
        b.add_file("main.xsd", SCHEMA);
        if (deny) b.deny_local_files();
        ASSERT_TRUE(b.access().roots.has_value());
        EXPECT_TRUE(b.access().roots->empty());
        auto v = std::move(b).compile_entry("/etc/hostname");
        ASSERT_FALSE(v.has_value());
        EXPECT_EQ(v.error().blocked, (std::vector<Blocked>{{"/etc/hostname", Reason::Outside}}));
        ASSERT_FALSE(v.error().diagnostics.empty());
        EXPECT_EQ(v.error().diagnostics.front().code, 1501u);
        EXPECT_TRUE(v.error().display().starts_with("schema failed to compile: "));
    }
}

TEST(CompileDoor, AnIncludeOfALocalFileIsRefusedAndNothingOfItLeaks) {
    std::string secret;
    {
        std::ifstream in("/etc/hostname");
        std::getline(in, secret);
    }
    Builder b;
    b.add_file("main.xsd",
               "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
               "<xs:include schemaLocation='/etc/hostname'/><xs:element name='e'/></xs:schema>");
    auto v = std::move(b).compile_entry("main.xsd");
    ASSERT_FALSE(v.has_value());
    EXPECT_EQ(v.error().blocked, (std::vector<Blocked>{{"/etc/hostname", Reason::Outside}}));
    for (const Diagnostic& d : v.error().diagnostics) {
        if (!secret.empty() && secret != "hostname" && secret != "etc") {
            EXPECT_EQ(d.text.find(secret), std::string::npos) << d.display();
            for (const auto& s : {d.str1, d.str2, d.str3}) {
                if (s) {
                    EXPECT_EQ(s->find(secret), std::string::npos);
                }
            }
        }
    }
}

TEST(CompileDoor, LocalFilesUnderNamedRootsCompile) {
    TempTree tree;
    std::ofstream(tree.root / "in" / "main.xsd") << SCHEMA;
    Builder b;
    b.allow_roots({(tree.root / "in").string()});
    auto v = std::move(b).compile_entry((tree.root / "in" / "main.xsd").string());
    ASSERT_TRUE(v.has_value()) << v.error().display();
    EXPECT_NE(v->schema->get_elem("e", std::nullopt), 0u);
    EXPECT_EQ(v->access.roots, (std::vector<std::string>{(tree.root / "in").string()}));
}

TEST(CompileDoor, DiagnosticsAndErrorsDisplayAsWritten) {
    Diagnostic d;
    d.text = "Something is wrong.\n\n";
    EXPECT_EQ(d.message(), "Something is wrong.");
    EXPECT_EQ(d.display(), "Something is wrong.");
    d.file = "a.xsd";
    EXPECT_EQ(d.display(), "a.xsd: Something is wrong.");
    d.line = 7;
    EXPECT_EQ(d.display(), "a.xsd:7: Something is wrong.");
    d.text = "Trailing blank \n";
    EXPECT_EQ(d.message(), "Trailing blank ");

    SchemaError warnings_only;
    Diagnostic w = d;
    w.level = 1;
    warnings_only.diagnostics = {w};
    EXPECT_EQ(warnings_only.display(), "schema failed to compile");
    SchemaError e = warnings_only;
    Diagnostic err = d;
    err.level = 2;
    err.text = "First error.\n";
    e.diagnostics.push_back(err);
    e.diagnostics.push_back(d);
    EXPECT_EQ(e.display(), "schema failed to compile: a.xsd:7: First error.");
}

TEST(CompileDoor, ASchemaErrorKeepsEveryReportInOrderWithFileAndLine) {
    Builder b;
    b.add_file("main.xsd",
               "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>\n"
               "<xs:element name='e' type='nope'/>\n"
               "<xs:element name='f' type='nada'/>\n"
               "</xs:schema>");
    auto v = std::move(b).compile_entry("main.xsd");
    ASSERT_FALSE(v.has_value());
    ASSERT_EQ(v.error().diagnostics.size(), 2u);
    EXPECT_EQ(v.error().diagnostics[0].display(),
              "main.xsd:2: element decl. 'e', attribute 'type': The QName value 'nope' does not "
              "resolve to a(n) type definition.");
    EXPECT_EQ(v.error().diagnostics[1].line, 3);
    EXPECT_EQ(v.error().diagnostics[1].domain, 16u);
    EXPECT_EQ(v.error().display(),
              "schema failed to compile: " + v.error().diagnostics[0].display());
}

}  // namespace
