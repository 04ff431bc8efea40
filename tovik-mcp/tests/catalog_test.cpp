#include "tools/catalog.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>
#include <einvoice_rules_pdfa/counts.hpp>
#include <tovik_examples/examples.hpp>

namespace catalog = tovik_mcp::tools::catalog;
namespace fs = std::filesystem;
using tovik_mcp::root::Roots;
using tovik_mcp::session::Session;
using tovik_mcp::tools::Json;

namespace {

Session with_roots(Roots roots) { return Session{{}, {}, std::move(roots), nullptr}; }

std::string example_xml() {
    for (const auto& example : tovik_examples::examples())
        if (example.format == "en16931-ubl") return std::string(example.xml);
    return {};
}

struct Folder : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char pattern[] = "/tmp/tovik-mcp-catalog-XXXXXX";
        dir = fs::canonical(mkdtemp(pattern));
        std::ofstream(dir / "invoice.xml") << example_xml();
        std::ofstream(dir / "note.txt") << "no invoice here";
    }
    void TearDown() override { fs::remove_all(dir); }
};

}  // namespace

TEST(ServerInfo, TextAndDataByRootsAndDocuments) {
    auto session = with_roots(Roots::of({"/"}));
    session.open(example_xml(), std::nullopt, "mine");
    session.window.push_back(session.documents[0]);
    session.window[0].name = "tabbed";
    auto reply = catalog::server_info(session);
    // The written tools grow as their modules land; the commands stay 117.
    auto written = tovik_mcp::tools::written().size();
    EXPECT_EQ(reply.text,
              "tovik-mcp 0.1.0\n"
              "Reads and writes under /, and nowhere else.\n"
              "\n" +
                  fmt::format("  PDF/A        own engine             {} conformance files made by "
                              "outside producers\n",
                              einvoice_rules_pdfa::counts::CONFORMANCE_FIXTURES) +
                  "  XSD          own engine             no outside corpus recorded yet\n"
                  "  Schematron   own engine             2,079 invoices agreeing with Saxon-HE\n"
                  "Every engine is this system's own code, held to account by its own conformance "
                  "cases.\n"
                  "Fuzz drivers for the PDF reader and the PDF/A validation are run by hand, not "
                  "with every build.\n"
                  "\n" +
                  fmt::format("18 formats, 18 layouts, {} tools — {} written and 117 commands.\n",
                              written + 117, written) +
                  "2 documents open: mine, tabbed");
    const auto& data = *reply.structured;
    EXPECT_EQ(data["roots"].dump(), R"(["/"])");
    EXPECT_EQ(data["tools"].dump(),
              fmt::format(R"({{"total":{},"written":{},"commands":117}})", written + 117, written));
    EXPECT_EQ(data["documents"].dump(), R"(["mine","tabbed"])");
    std::vector<std::string> keys;
    for (const auto& [key, value] : data.items()) keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"name", "version", "roots", "pdfa", "engines", "notes",
                                        "formats", "templates", "tools", "documents"}));

    auto none = catalog::server_info(with_roots(Roots::of({})));
    EXPECT_NE(none.text.find("\nNowhere: this server has no directory it may touch.\n"),
              std::string::npos);
    EXPECT_EQ((*none.structured)["roots"].dump(), "[]");
    EXPECT_TRUE(none.text.ends_with("\nNothing is open."));
    auto anywhere = catalog::server_info(with_roots(Roots::unrestricted()));
    EXPECT_NE(anywhere.text.find("\nAnywhere on this machine — no root was set.\n"),
              std::string::npos);
    EXPECT_TRUE((*anywhere.structured)["roots"].is_null());
}

TEST(ListFormats, OneLinePerFormatInCatalogueOrder) {
    auto reply = catalog::list_formats();
    EXPECT_EQ(reply.text.substr(0, reply.text.find('\n', reply.text.find('\n') + 1)),
              "18 formats\n"
              "  en16931-cii              CII  1.3.16       CEN EN 16931 core rules, CII binding");
    const auto& formats = (*reply.structured)["formats"];
    ASSERT_EQ(formats.size(), 18u);
    EXPECT_EQ(formats[17]["id"], "fr-ctc-ubl-extended");
    std::vector<std::string> keys;
    for (const auto& [key, value] : formats[0].items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "group", "description", "syntax", "version",
                                              "spec_version", "container"}));
    EXPECT_EQ((*reply.structured)["pdfa"], true);
}

TEST_F(Folder, IdentifyAnswersOrRefuses) {
    auto session = with_roots(Roots::of({dir.string()}));
    auto found =
        catalog::identify_document(session, Json{{"path", (dir / "invoice.xml").string()}});
    ASSERT_TRUE(found.has_value()) << found.error();
    EXPECT_EQ(found->text, (dir / "invoice.xml").string() +
                               "\nen16931-ubl — CEN EN 16931 core rules, UBL binding\nUBL 1.3.16, "
                               "as XML");
    EXPECT_EQ(found->structured->dump(),
              R"j({"invoice":true,"id":"en16931-ubl","group":"EN 16931 (CEN)","description":)j"
              R"j("CEN EN 16931 core rules, UBL binding","syntax":"UBL","version":"1.3.16",)j"
              R"j("spec_version":"1.3.16","container":"xml"})j");

    auto text = catalog::identify_document(session, Json{{"xml", "plain words"}});
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->text.starts_with("the text passed in\nNo invoice — ")) << text->text;
    EXPECT_EQ((*text->structured)["invoice"], false);
    EXPECT_EQ((*text->structured)["container"], "xml");

    struct Case {
        Json arguments;
        std::string refusal;
    } cases[] = {
        {Json::object(), "`path` or `xml` is missing: what should be looked at?"},
        {Json{{"path", "/etc/passwd"}, {"xml", "<a/>"}}, "`path` or `xml`, not both"},
        {Json{{"path", 5}}, "`path` or `xml` is missing: what should be looked at?"},
        {Json{{"path", "/etc/passwd"}},
         "/etc/passwd: outside what this server may touch. Files under " + dir.string() +
             ", and nowhere else."},
        {Json{{"path", (dir / "gone.xml").string()}},
         (dir / "gone.xml").string() + ": No such file or directory"},
        // A named pipe is refused at once instead of waiting for a writer.
        {Json{{"path", (dir / "pipe.xml").string()}},
         (dir / "pipe.xml").string() + ": not a regular file"},
    };
    ASSERT_EQ(::mkfifo((dir / "pipe.xml").c_str(), 0600), 0);
    for (const auto& c : cases) {
        auto answer = catalog::identify_document(session, c.arguments);
        ASSERT_FALSE(answer.has_value()) << c.arguments.dump();
        EXPECT_EQ(answer.error(), c.refusal);
    }
}

TEST_F(Folder, ValidateFileDescribesTheReportWithItsJson) {
    auto session = with_roots(Roots::of({dir.string()}));
    auto path = (dir / "invoice.xml").string();
    auto reply = catalog::validate_file(session, Json{{"path", path}, {"pdfa", "yes"}});
    ASSERT_TRUE(reply.has_value()) << reply.error();
    EXPECT_TRUE(reply->text.starts_with(path + "\n\n")) << reply->text;
    std::vector<std::string> keys;
    for (const auto& [key, value] : reply->structured->items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"path", "report", "fixes"}));
    EXPECT_TRUE((*reply->structured)["report"].contains("outcome"));
    // Rules listed only when asked with true.
    auto listed = catalog::validate_file(session, Json{{"path", path}, {"rules", true}});
    auto unlisted = catalog::validate_file(session, Json{{"path", path}, {"rules", "true"}});
    EXPECT_NE(listed->text.find(" rules: "), std::string::npos) << listed->text;
    EXPECT_EQ(unlisted->text.find(" rules: "), std::string::npos);
    EXPECT_EQ(catalog::validate_file(session, Json::object()).error(), "`path` is missing.");
}

TEST(ExplainRule, Refusals) {
    auto session = with_roots(Roots::of({}));
    EXPECT_EQ(catalog::explain_rule(session, Json::object()).error(), "`rule` is missing.");
    EXPECT_EQ(
        catalog::explain_rule(session, Json{{"rule", "BR-1"}, {"ruleset", "EN16931-UBL"}}).error(),
        "EN16931-UBL is not a ruleset here. `list_formats` names them all.");
    EXPECT_EQ(catalog::explain_rule(session, Json{{"rule", "NOPE-1"}}).error(),
              "NOPE-1 is in none of the rulesets here. `list_formats` names them; a rule id is "
              "spelled the way a report spells it.");
}
