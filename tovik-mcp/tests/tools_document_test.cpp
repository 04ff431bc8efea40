#include "tools/document.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <tovik_common/resident.hpp>
#include <tovik_examples/examples.hpp>
#include <tovik_pdf_attach/oversized.hpp>
#include <zandor_parser/testing/glyph_flood.hpp>

#include "tools/frames.hpp"
#include "tools/tools.hpp"
#include "tools_fixture.hpp"

namespace document = tovik_mcp::tools::document;
namespace frames = tovik_mcp::tools::frames;
namespace tools = tovik_mcp::tools;
namespace fs = std::filesystem;
using tools_fixture::example;
using tools_fixture::slurp;
using tools_fixture::ToolCalls;
using tovik_mcp::root::Roots;
using tovik_mcp::session::Session;
using tovik_mcp::tools::Json;

namespace {

struct DocumentFiles : ToolCalls {
    fs::path dir;
    Session session{{}, {}, Roots::unrestricted(), nullptr};
    void SetUp() override {
        char pattern[] = "/tmp/tovik-mcp-document-XXXXXX";
        dir = fs::canonical(mkdtemp(pattern));
        fs::create_directory(dir / "root");
        session.roots = Roots::of({(dir / "root").string()});
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path put(const std::string& name, std::string_view bytes) {
        auto path = dir / "root" / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    void open_named(std::string_view name) {
        ok("open_document", {{"xml", example("en16931-ubl")}, {"name", name}});
    }
    Session& called() override { return session; }
    std::string ok(std::string_view name, Json arguments) {
        return ToolCalls::ok(name, std::move(arguments)).text;
    }
};

Json command(Json id, std::string_view tool, Json arguments) {
    Json out;
    if (!id.is_null()) out["id"] = std::move(id);
    out["tool"] = tool;
    out["arguments"] = std::move(arguments);
    return out;
}

}  // namespace

TEST(DocumentTools, DefinitionsInListOrderWithClosedSchemas) {
    auto list = document::tools();
    std::vector<std::string> names;
    for (const auto& tool : list) {
        names.push_back(tool.name);
        EXPECT_EQ(tool.schema["type"], "object") << tool.name;
        EXPECT_EQ(tool.schema["additionalProperties"], false) << tool.name;
        for (const auto& [key, property] : tool.schema["properties"].items()) {
            EXPECT_FALSE(property.contains("default")) << tool.name << "." << key;
            EXPECT_TRUE(property.contains("description")) << tool.name << "." << key;
        }
        EXPECT_NE(document::handler(tool.name), nullptr) << tool.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"open_document", "new_document", "open_example",
                                               "list_documents", "list_files", "convert_document",
                                               "close_document", "save_document", "reload_document",
                                               "read_document_xml", "pdf_text"}));
    EXPECT_EQ(list[5].schema["required"].dump(), R"(["document","syntax"])");
    EXPECT_EQ(list[5].schema["properties"].begin().key(), "document");
    EXPECT_EQ(list[10].schema["properties"]["page"].dump(),
              R"({"type":"integer","description":"Only this page, counted from 0.","minimum":0})");
    EXPECT_EQ(
        list[1].schema["properties"]["profile"].dump(),
        R"({"type":"string","enum":["en16931","xrechnung"],"description":"Which ruleset. `xrechnung` is the German one: the same elements, more of them required."})");
}

TEST(DocumentTools, PdfIsTakenFromTheFirstKibibyteUnlessTheTextIsMarkup) {
    auto at = [](std::size_t position, std::size_t size) {
        std::string bytes(size, 'x');
        bytes.replace(position, 5, "%PDF-");
        return bytes;
    };
    struct Case {
        std::string bytes;
        bool pdf;
    } cases[] = {
        {at(1019, 2000), true},
        {at(1020, 2000), false},
        {at(0, 5), true},
        {"%PDF", false},
        {"\xEF\xBB\xBF \n<Invoice><!-- %PDF-1.7 --></Invoice>", false},
        {"<?xml version=\"1.0\"?><a>%PDF-</a>", false},
        {"\n\n%PDF-1.7\n", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(document::is_pdf(c.bytes), c.pdf) << c.bytes.substr(0, 40);
}

TEST(DocumentTools, FramesReadAsTheirSyntaxAndBreakNoRule) {
    Session session{{}, {}, Roots::unrestricted(), nullptr};
    for (const auto& frame : frames::all()) {
        Json arguments{{"profile", frame.profile}, {"syntax", frame.syntax}};
        auto answer = tools::call(session, "new_document", arguments);
        ASSERT_TRUE(answer) << answer.error();
        EXPECT_TRUE(answer->text.starts_with(fmt::format("{} — {} {}, from the empty frame.",
                                                         session.documents.back().name,
                                                         frame.profile_label, frame.syntax_label)))
            << answer->text;
        EXPECT_NE(answer->text.find("\n  BT-1      Invoice number — ENTWURF\n"), std::string::npos)
            << answer->text;
        EXPECT_NE(answer->text.find("BT-126"), std::string::npos);
        EXPECT_EQ(answer->text.find("error"), std::string::npos) << answer->text;
        EXPECT_EQ(session.documents.back().history.base(), frame.text);
        EXPECT_TRUE(frame.text.ends_with(">\n"));
    }
    std::vector<std::string> names;
    for (const auto& d : session.documents) names.push_back(d.name);
    EXPECT_EQ(names, (std::vector<std::string>{"ENTWURF", "ENTWURF-2", "ENTWURF-3", "ENTWURF-4"}));
}

TEST(DocumentTools, NewDocumentRefusals) {
    Session session{{}, {}, Roots::unrestricted(), nullptr};
    struct Case {
        Json arguments;
        std::string_view refusal;
    } cases[] = {
        {Json::object(), "`profile` is missing: `en16931` or `xrechnung`?"},
        {{{"profile", "EN16931"}, {"syntax", "ubl"}},
         "`profile` is `en16931` or `xrechnung`, not `EN16931`"},
        {{{"profile", "XRechnung"}}, "`profile` is `en16931` or `xrechnung`, not `XRechnung`"},
        {{{"profile", 7}, {"syntax", "ubl"}}, "new_document: `profile` takes a text, not 7."},
        {{{"profile", "en16931"}}, "`syntax` is missing: `ubl` or `cii`?"},
        {{{"profile", "en16931"}, {"syntax", "UBL"}}, "`syntax` is `ubl` or `cii`, not `UBL`"},
    };
    for (const auto& c : cases) {
        auto answer = tools::call(session, "new_document", c.arguments);
        ASSERT_FALSE(answer) << c.arguments.dump();
        EXPECT_EQ(answer.error(), c.refusal);
    }
    EXPECT_TRUE(session.documents.empty());
}

TEST_F(DocumentFiles, OpenRefusalsComeInTheirOrderAndAddNothing) {
    put("a.xml", example("en16931-ubl"));
    struct Case {
        Json arguments;
        std::string refusal;
    } cases[] = {
        {{{"path", "a.xml"}, {"xml", "<a/>"}}, "`path` or `xml`, not both"},
        {{{"path", "a.xml"}, {"xml", "<a/>"}, {"history", 3}},
         "`history` is the object `export_history` gives back, with `commands` in it."},
        {{{"history", Json::object()}},
         "`history.commands` is missing: which commands are to run again?"},
        {{{"history", {{"commands", "x"}}}}, "`history.commands` is a list of commands."},
        {{{"history", {{"commands", {1}}}}}, "`history.commands`: entry 1 is not a command."},
        {{{"history", {{"commands", {Json{{"id", 1}}}}}}},
         "`history.commands`: entry 1 has no `tool`."},
        {{{"history",
           {{"commands", {Json{{"tool", "set_invoice_number"}, {"arguments", {1, 2}}}}}}}},
         "`history.commands`: entry 1 carries `arguments` that are not an object."},
        {{{"history", {{"commands", {command(2.5, "set_invoice_number", {{"number", "A"}})}}}}},
         "`history.commands`: entry 1 has an `id` that is not a number."},
        {{{"history", {{"commands", {command(-1, "set_invoice_number", {{"number", "A"}})}}}}},
         "`history.commands`: entry 1 has an `id` that is not a number."},
        {{{"history", {{"commands", {command("3", "set_invoice_number", {{"number", "A"}})}}}}},
         "`history.commands`: entry 1 has an `id` that is not a number."},
        {{{"history", {{"commands", {command(0, "set_invoice_number", {{"number", "A"}})}}}}},
         "`history.commands`: entry 1 has the id 0; ids run from 1 to 2147483647."},
        {{{"history",
           {{"commands", {command(2147483648LL, "set_invoice_number", {{"number", "A"}})}}}}},
         "`history.commands`: entry 1 has the id 2147483648; ids run from 1 to 2147483647."},
        {{{"history",
           {{"commands",
             {command(4, "set_invoice_number", {{"number", "A"}}),
              command(4, "set_invoice_number", {{"number", "B"}})}}}}},
         "`history.commands`: entry 2 has the id 4, which an earlier entry has."},
        {{{"history", {{"commands", Json::array()}}}},
         "`path` or `xml` is missing: where does the invoice come from?"},
        {Json::object(), "`path` or `xml` is missing: where does the invoice come from?"},
        {{{"path", (dir / "root" / "none.xml").string()}},
         (dir / "root" / "none.xml").string() + ": No such file or directory"},
        {{{"path", (dir / "root" / "pipe.xml").string()}},
         (dir / "root" / "pipe.xml").string() + ": not a regular file"},
    };
    ASSERT_EQ(::mkfifo((dir / "root" / "pipe.xml").c_str(), 0600), 0);
    for (const auto& c : cases) EXPECT_EQ(refused("open_document", c.arguments), c.refusal);
    EXPECT_TRUE(session.documents.empty());
}

TEST_F(DocumentFiles, PathsOutsideTheRootsAreRefusedWithTheRootsText) {
    std::ofstream(dir / "outside.xml") << example("en16931-ubl");
    fs::create_symlink(dir / "outside.xml", dir / "root" / "link.xml");
    put("in.xml", example("en16931-ubl"));
    ok("open_document", {{"path", (dir / "root" / "in.xml").string()}, {"name", "in"}});
    for (auto path : {(dir / "root" / ".." / "outside.xml").string(),
                      (dir / "outside.xml").string(), (dir / "root" / "link.xml").string()}) {
        auto expected = session.roots.check(path).error();
        EXPECT_TRUE(expected.starts_with(path + ": outside what this server may touch.")) << path;
        EXPECT_EQ(refused("open_document", {{"path", path}}), expected) << path;
        EXPECT_EQ(refused("save_document", {{"document", "in"}, {"path", path}}), expected);
        EXPECT_EQ(refused("save_document", {{"document", "nobody"}, {"path", path}}), expected);
    }
    EXPECT_EQ(slurp(dir / "outside.xml"), example("en16931-ubl"));
    EXPECT_EQ(session.documents.size(), 1u);
}

TEST_F(DocumentFiles, PdfWithoutInvoiceAndTextThatIsNotUtf8) {
    auto pdf = put("plain.pdf", "%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n");
    auto latin = put("latin.xml", "<a>\xE4</a>");
    EXPECT_EQ(refused("open_document", {{"path", pdf.string()}}),
              pdf.string() + ": the PDF holds no invoice");
    EXPECT_EQ(refused("open_document", {{"path", latin.string()}}), latin.string() + ": not UTF-8");
}

// A hybrid whose page shows every code of a thousand fonts in every rendering
// mode (two million distinct glyphs from some 150 KB): it opens, its PDF/A
// check says where it stopped, and the next check runs as ever.
TEST_F(DocumentFiles, AHybridShowingMillionsOfDistinctGlyphsOpensWithTheStop) {
    namespace flood = zandor_parser::testing;
    const std::string pdf = flood::glyph_flood_hybrid({}, example("en16931-ubl"));
    const auto path = put("glyphs.pdf", pdf).string();
    const std::size_t base = tovik_common::resident::reset_peak();
    const std::string opened = ok("open_document", {{"path", path}, {"name", "g"}});
    EXPECT_NE(opened.find("\nCheck: "), std::string::npos) << opened;
    auto checked = call("validate_file", {{"path", path}});
    ASSERT_TRUE(checked) << checked.error();
    EXPECT_NE(checked->text.find("Glyphenobjekten"), std::string::npos) << checked->text;
    const std::size_t peak = tovik_common::resident::peak_since(base);
    EXPECT_LT(peak, std::size_t{256} << 20) << (peak >> 20) << " MiB";
}

TEST_F(DocumentFiles, AnAttachedInvoiceTooLargeToReadIsNamedByEveryTool) {
    const std::string pdf =
        tovik_pdf_attach::testing::oversized_hybrid(tovik_pdf_attach::testing::PAST_INVOICE_SIZE);
    const auto path = put("large.pdf", pdf).string();
    put("large-2.pdf", pdf);
    // An attached invoice that is read, but larger than a file that is looked into.
    put("read.pdf", tovik_pdf_attach::testing::oversized_hybrid(std::size_t{17} << 20));
    const std::string sentence = "the attached invoice is larger than 64 MiB";
    EXPECT_EQ(refused("open_document", {{"path", path}}), path + ": " + sentence);
    struct Case {
        std::string tool;
        Json arguments;
        std::string says;
    } cases[] = {
        {"identify_document", {{"path", path}}, path + "\nNo invoice — not readable: " + sentence},
        {"validate_file", {{"path", path}, {"pdfa", false}}, "blocked — not readable: " + sentence},
        {"list_files", Json::object(),
         "  large.pdf                        no invoice — not readable: " + sentence},
    };
    for (const Case& c : cases) {
        auto answer = call(c.tool, c.arguments);
        ASSERT_TRUE(answer) << c.tool << ": " << answer.error();
        EXPECT_NE(answer->text.find(c.says), std::string::npos) << c.tool << ": " << answer->text;
    }
    auto listed = call("list_files", Json::object());
    ASSERT_TRUE(listed);
    const auto& files = (*listed->structured)["files"];
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0]["what"], "no invoice — not readable: " + sentence);
    EXPECT_EQ(files[1]["what"], "no invoice — not readable: " + sentence);
    EXPECT_EQ(files[2]["what"], "17 MB — not looked into, in a PDF");
    for (const auto& file : files) EXPECT_EQ(file["invoice"], false) << file.dump();
    EXPECT_TRUE(session.documents.empty());
}

TEST_F(DocumentFiles, SaveCloseReopenKeepsTheTextAndTheTargetsMode) {
    auto path = put("invoice.xml", example("en16931-ubl"));
    ::chmod(path.c_str(), 0640);
    auto opened = ok("open_document", {{"path", path.string()}, {"name", "inv"}});
    EXPECT_TRUE(opened.find("inv") != std::string::npos);
    ok("set_invoice_number", {{"document", "inv"}, {"number", "R-2026-7"}});
    ok("set_buyer_name", {{"document", "inv"}, {"name", "Neue Käuferin GmbH"}});
    const std::string text = session.documents[0].history.document();
    EXPECT_EQ(refused("close_document", {{"document", "inv"}}),
              "inv has changes that are not on disk (2 commands in its log). `save_document` "
              "writes them; `force: true` throws them away.");
    EXPECT_EQ(refused("close_document", {{"document", "inv"}, {"force", "true"}}),
              "close_document: `force` takes `true` or `false`, not \"true\".");
    EXPECT_EQ(ok("save_document", {{"document", "inv"}}),
              fmt::format("inv written to {}.", path.string()));
    EXPECT_EQ(slurp(path), text);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_FALSE(fs::exists(path.string() + ".tovik-tmp"));
    EXPECT_EQ(ok("close_document", {{"document", "inv"}}), "inv closed.");
    ok("open_document", {{"path", path.string()}, {"name", "inv"}});
    EXPECT_EQ(session.documents[0].history.document(), text);
}

// When the file changed under a document because another copy of it in
// this session saved it there, the refusal says which copy.
TEST_F(DocumentFiles, ASaveNamesTheOtherCopyThatWroteTheFile) {
    auto path = put("t.xml", example("en16931-ubl"));
    ok("open_document", {{"path", path.string()}, {"name", "mine"}});
    ok("open_document", {{"path", path.string()}, {"name", "other"}});
    ok("set_invoice_number", {{"document", "other"}, {"number", "R-1"}});
    ok("save_document", {{"document", "other"}});
    ok("set_invoice_number", {{"document", "mine"}, {"number", "R-2"}});
    EXPECT_EQ(refused("save_document", {{"document", "mine"}}),
              fmt::format("{} was changed since the document `mine` was read or saved here: "
                          "`other`, another copy of the file in this session, saved it there "
                          "since, so it was not written over. `reload_document` reads it again "
                          "(the log goes); `save_document {{force: true}}` writes over what "
                          "`other` saved.",
                          path.string()));
    EXPECT_NE(slurp(path).find("R-1"), std::string::npos);
    // Another program writing after that copy is another program again.
    std::ofstream(path, std::ios::binary | std::ios::app) << "<!-- theirs -->";
    EXPECT_TRUE(refused("save_document", {{"document", "mine"}})
                    .starts_with(path.string() + " was changed by another program since the "
                                                 "document `mine` was read or saved here"));
}

// Another program's write is not written over unasked, and a save with
// nothing to save leaves the file as it is.
TEST_F(DocumentFiles, ASaveDoesNotWriteOverAnotherProgramsChange) {
    auto path = put("t.xml", example("en16931-ubl"));
    ok("open_document", {{"path", path.string()}, {"name", "t"}});
    ok("set_invoice_number", {{"document", "t"}, {"number", "R-1"}});
    ok("save_document", {{"document", "t"}});
    const auto inode = [&] { return tovik_mcp::session::stamp(path)->inode; };
    const auto written = inode();
    EXPECT_EQ(ok("save_document", {{"document", "t"}}),
              fmt::format("t has no changes since {} was read or saved: nothing was written.",
                          path.string()));
    EXPECT_EQ(inode(), written);

    const auto theirs = slurp(path) + "<!-- theirs -->";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << theirs;
    ok("set_invoice_number", {{"document", "t"}, {"number", "R-2"}});
    EXPECT_EQ(refused("save_document", {{"document", "t"}}),
              fmt::format("{} was changed by another program since the document `t` was read "
                          "or saved here, so it was not written over. `reload_document` reads it "
                          "again (the log goes); `save_document {{force: true}}` writes over the "
                          "other program's change.",
                          path.string()));
    EXPECT_EQ(slurp(path), theirs);
    ok("save_document", {{"document", "t"}, {"force", true}});
    EXPECT_NE(slurp(path).find("R-2"), std::string::npos);
    // What was written here is the new stand: the next save needs no force.
    ok("set_invoice_number", {{"document", "t"}, {"number", "R-3"}});
    ok("save_document", {{"document", "t"}});
    EXPECT_NE(slurp(path).find("R-3"), std::string::npos);
    // A reload takes the other program's text and its stand.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << theirs;
    ok("reload_document", {{"document", "t"}, {"force", true}});
    ok("set_invoice_number", {{"document", "t"}, {"number", "R-4"}});
    ok("save_document", {{"document", "t"}});
    EXPECT_NE(slurp(path).find("R-4"), std::string::npos);
}

TEST_F(DocumentFiles, SaveRefusesAPlantedLinkAtTheTemporarySibling) {
    auto path = put("invoice.xml", example("en16931-ubl"));
    std::ofstream(dir / "victim") << "keep";
    fs::create_symlink(dir / "victim", path.string() + ".tovik-tmp");
    ok("open_document", {{"path", path.string()}, {"name", "inv"}});
    ok("set_invoice_number", {{"document", "inv"}, {"number", "X-1"}});
    EXPECT_EQ(refused("save_document", {{"document", "inv"}}),
              path.string() + ".tovik-tmp: File exists");
    EXPECT_EQ(slurp(dir / "victim"), "keep");
    EXPECT_EQ(slurp(path), example("en16931-ubl"));
    EXPECT_TRUE(session.documents[0].unsaved());
}

TEST_F(DocumentFiles, SaveWithoutFileNeedsAPathAndThenRemembersIt) {
    ok("new_document", {{"profile", "en16931"}, {"syntax", "ubl"}});
    EXPECT_EQ(refused("save_document", {{"document", "ENTWURF"}}),
              "ENTWURF came from no file — `path` says where it should go.");
    EXPECT_EQ(refused("reload_document", {{"document", "ENTWURF"}}),
              "ENTWURF came from no file — there is nothing to go back to.");
    auto target = dir / "root" / "new.xml";
    ok("save_document", {{"document", "ENTWURF"}, {"path", target.string()}});
    ok("set_invoice_number", {{"document", "ENTWURF"}, {"number", "N-1"}});
    ok("save_document", {{"document", "ENTWURF"}});
    EXPECT_EQ(slurp(target), session.documents[0].history.document());
    EXPECT_EQ(ok("close_document", {{"document", "ENTWURF"}}), "ENTWURF closed.");
}

TEST_F(DocumentFiles, ReloadDropsTheLogAndIdsStartAgain) {
    auto path = put("invoice.xml", example("en16931-ubl"));
    ok("open_document", {{"path", path.string()}, {"name", "inv"}});
    ok("set_invoice_number", {{"document", "inv"}, {"number", "A-1"}});
    ok("set_invoice_number", {{"document", "inv"}, {"number", "A-2"}});
    EXPECT_EQ(refused("reload_document", {{"document", "inv"}}),
              "inv has changes that are not on disk (2 commands in its log). `save_document` "
              "writes them, `export_history` keeps them; `force: true` throws them away.");
    auto answer = ok("reload_document", {{"document", "inv"}, {"force", true}});
    EXPECT_TRUE(answer.starts_with(fmt::format(
        "inv read again from {}. The 2 commands in its log are gone.\n\n", path.string())))
        << answer;
    EXPECT_EQ(session.documents[0].history.document(), example("en16931-ubl"));
    EXPECT_EQ(session.documents[0].history.next_id().value, 1u);
}

TEST_F(DocumentFiles, HistoryReplaysKeepingOrRenumberingIds) {
    Json kept{{"origin", example("en16931-ubl")},
              {"commands",
               {command(5, "set_invoice_number", {{"number", "K-5"}}),
                command(9, "set_buyer_name", {{"name", "Käufer Neu"}})}}};
    auto answer = ok("open_document", {{"history", kept}, {"name", "kept"}});
    EXPECT_TRUE(answer.starts_with("2 commands from the log ran again on it.\n\n")) << answer;
    const auto& log = session.documents[0].history;
    ASSERT_EQ(log.stages().size(), 2u);
    EXPECT_EQ(log.stages()[0].id.value, 5u);
    EXPECT_EQ(log.stages()[1].id.value, 9u);
    EXPECT_EQ(log.next_id().value, 10u);
    EXPECT_TRUE(session.documents[0].unsaved());

    Json mixed{{"commands",
                {command(7, "set_invoice_number", {{"number", "M-1"}}),
                 command(nullptr, "set_invoice_number", {{"number", "M-2"}}),
                 command(nullptr, "remove_line", {{"line", "no-such-line"}})}}};
    answer = ok("open_document", {{"xml", example("en16931-ubl")}, {"history", mixed}});
    EXPECT_NE(answer.find("3 commands from the log ran again on it.\n\nThese commands no longer "
                          "run:\n  #3 "),
              std::string::npos)
        << answer;
    const auto& renumbered = session.documents[1].history;
    ASSERT_EQ(renumbered.stages().size(), 3u);
    for (std::uint64_t i = 0; i < 3; ++i) EXPECT_EQ(renumbered.stages()[i].id.value, i + 1);

    answer = ok("open_document",
                {{"xml", example("en16931-ubl")}, {"history", {{"commands", Json::array()}}}});
    EXPECT_TRUE(answer.starts_with("0 commands from the log ran again on it.\n\n"));
}

TEST_F(DocumentFiles, OpeningAnOpenFileAgainGivesASecondCopy) {
    auto path = put("invoice.xml", example("en16931-ubl"));
    ok("open_document", {{"path", path.string()}, {"name", "first"}});
    auto answer = ok("open_document", {{"path", path.string()}, {"name", "first"}});
    EXPECT_TRUE(
        answer.starts_with("That file is already open as `first`. This is a second copy "
                           "of it: saving either one writes the same file.\n\n"))
        << answer;
    EXPECT_EQ(session.documents[1].name, "first-2");
}

TEST_F(DocumentFiles, ConvertRunsTheLogOnTheOtherFrame) {
    ok("new_document", {{"profile", "xrechnung"}, {"syntax", "ubl"}, {"name", "draft"}});
    ok("set_invoice_number", {{"document", "draft"}, {"number", "C-1"}});
    EXPECT_EQ(refused("convert_document", {{"document", "draft"}, {"syntax", "ubl"}}),
              "draft is already UBL.");
    EXPECT_EQ(refused("convert_document", {{"document", "nope"}, {"syntax", "xml"}}),
              "`syntax` is `ubl` or `cii`, not `xml`");
    EXPECT_EQ(refused("convert_document", {{"document", "nope"}, {"syntax", "cii"}}),
              "nope is not open. `list_documents` says what is open.");
    auto answer = ok("convert_document", {{"document", "draft"}, {"syntax", "cii"}});
    EXPECT_TRUE(
        answer.starts_with("ENTWURF — draft as CII, from the empty XRechnung 3.0 frame with "
                           "the same 1 command.\n\n1 command from the log ran again on "
                           "it.\n\n"))
        << answer;
    ASSERT_EQ(session.documents.size(), 2u);
    EXPECT_EQ(session.documents[1].history.base(), frames::find("xrechnung", "cii")->text);
    EXPECT_EQ(session.documents[1].history.stages()[0].id.value, 1u);
    EXPECT_TRUE(session.documents[1].history.stages()[0].result.has_value());

    auto path = put("invoice.xml", example("en16931-ubl"));
    ok("open_document", {{"path", path.string()}, {"name", "read"}});
    EXPECT_EQ(refused("convert_document", {{"document", "read"}, {"syntax", "cii"}}),
              fmt::format("read was not written here from an empty frame but read from {}, so "
                          "what it says is not in its log and nothing here can write it again as "
                          "CII. `save_document` keeps it as it is; a document started with "
                          "`new_document` converts.",
                          path.string()));
}

TEST_F(DocumentFiles, ListAndExamples) {
    auto answer = call("list_documents", Json::object());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, "Nothing open. `open_document` brings an invoice in.");
    EXPECT_EQ(answer->structured->dump(), R"({"documents":[]})");

    auto names = call("open_example", Json::object());
    ASSERT_TRUE(names);
    ASSERT_FALSE((*names->structured)["rulesets"].empty());
    const std::string first = (*names->structured)["rulesets"][0]["name"];
    std::string lower;
    for (char c : first) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto opened = ok("open_example", {{"ruleset", lower}});
    EXPECT_NE(opened.find(
                  fmt::format(" example of {}. It came from the ruleset's own test suite", first)),
              std::string::npos)
        << opened;
    const auto& syntaxes = (*names->structured)["rulesets"][0]["syntaxes"];
    const bool has_cii = std::find(syntaxes.begin(), syntaxes.end(), "CII") != syntaxes.end();
    EXPECT_TRUE(
        opened.starts_with(fmt::format("{} — the {} example of {}.", session.documents.back().name,
                                       has_cii ? "CII" : syntaxes[0].get<std::string>(), first)))
        << opened;
    const auto* chosen = tovik_examples::rulesets()[0].default_example();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(session.documents.back().name, tovik_mcp::session::slug(chosen->file));
    auto single = call("list_documents", Json::object());
    ASSERT_TRUE(single);
    EXPECT_TRUE(single->text.starts_with("1 document open\n  ")) << single->text;
    ok("open_example", {{"ruleset", first}, {"syntax", "uBl"}});
    EXPECT_EQ(refused("open_example", {{"ruleset", "Nowhere"}}),
              "Nowhere is not a ruleset here. `open_example` without arguments names them.");
    EXPECT_TRUE(refused("open_example", {{"ruleset", first}, {"syntax", "edifact"}})
                    .starts_with(fmt::format("{} has no edifact example. It has: ", first)));

    EXPECT_EQ(refused("list_documents", {{"check", "true"}}),
              "list_documents: `check` takes `true` or `false`, not \"true\".");
    answer = call("list_documents", Json::object());
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->text.starts_with("2 documents open\n  ")) << answer->text;
    EXPECT_FALSE((*answer->structured)["documents"][0].contains("check"));
    answer = call("list_documents", {{"check", true}});
    ASSERT_TRUE(answer);
    EXPECT_TRUE((*answer->structured)["documents"][0].contains("check"));
}

// The list says what each document comes to as it stands now: after the
// reading its opening made, after a command (and a description of the
// changed text), after that command is taken back, and after the file is read
// again.
TEST_F(DocumentFiles, TheListFollowsEveryStateOfADocument) {
    const auto path = put("lines.xml", tools_fixture::many_lines(2));
    ok("open_document", {{"path", path.string()}, {"name", "d"}});
    auto listed = [&] {
        auto answer = call("list_documents", Json::object());
        EXPECT_TRUE(answer);
        if (!answer) return std::string();
        const auto& entry = (*answer->structured)["documents"][0];
        return fmt::format("{} | {} {} {}", answer->text, entry["lines"].dump(),
                           entry["amount_due"].dump(), entry["unsaved"].dump());
    };
    auto line = [](std::string_view name) {
        return Json{{"document", "d"},     {"identifier", name}, {"name", "Pen"},
                    {"quantity", "2"},     {"unit", "C62"},      {"net_price", "5"},
                    {"vat_category", "S"}, {"vat_rate", "21"}};
    };
    const auto opened = listed();
    EXPECT_EQ(opened, fmt::format("1 document open\n  d — {}, 2 lines, 177.87 EUR | "
                                  "2 \"177.87\" false",
                                  path.string()));
    ok("add_line", line("X"));
    ok("describe_document", {{"document", "d"}});
    EXPECT_EQ(listed(), fmt::format("1 document open\n  d (unsaved, 1 command) — {}, 3 lines, "
                                    "367.84 EUR | 3 \"367.84\" true",
                                    path.string()));
    ok("undo_command", {{"document", "d"}, {"command", 1}});
    EXPECT_EQ(listed(), opened);
    ok("add_line", line("Y"));
    put("lines.xml", tools_fixture::many_lines(4));
    ok("reload_document", {{"document", "d"}, {"force", true}});
    EXPECT_EQ(listed(), fmt::format("1 document open\n  d — {}, 4 lines, 177.87 EUR | "
                                    "4 \"177.87\" false",
                                    path.string()));
}

TEST(DocumentTools, SpellingsOfAValueOnAPrintedPage) {
    struct Case {
        std::string_view value;
        std::vector<std::string> spellings;
    } cases[] = {
        {"1234567.89", {"1234567.89", "1234567,89", "1.234.567,89"}},
        {"-1234.5", {"-1234.5", "-1234,5", "-1.234,5"}},
        {" 19.00 ", {"19.00", "19,00"}},
        {"123456.", {"123456.", "123456,", "123.456,"}},
        {"1234", {"1234"}},
        {"2024-01-15", {"2024-01-15"}},
        {".5", {".5"}},
        {"1.2.3", {"1.2.3"}},
    };
    for (const auto& c : cases) EXPECT_EQ(document::spelt(c.value), c.spellings) << c.value;
}

TEST(DocumentTools, ContainsIgnoringCaseLowersInFull) {
    struct Case {
        std::string_view text, needle;
        bool contained;
    } cases[] = {
        {"Rechnung.PDF", "pdf", true}, {"rechnung.pdf", "PDF", true}, {"anything", "", true},
        {"STRASSE", "straße", false},  {"ÄRGER", "ärg", true},        {"abc", "abcd", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(document::contains_ignoring_case(c.text, c.needle), c.contained)
            << c.text << " / " << c.needle;
}

TEST_F(DocumentFiles, ListFilesSaysWhatEachEntryIs) {
    put("b-invoice.xml", example("en16931-ubl"));
    put("A-note.txt", "no invoice here");
    put("scan.PDF", "%PDF-1.4\n%%EOF\n");
    fs::create_directory(dir / "root" / "sub");
    std::ofstream(dir / "outside.xml") << example("en16931-ubl");
    fs::create_symlink(dir / "outside.xml", dir / "root" / "z-link.xml");
    fs::create_symlink(dir / "root" / "missing", dir / "root" / "y-dangling");
    std::string big(std::size_t{16} << 20, ' ');
    put("c-exact.xml", big);
    big.push_back(' ');
    put("d-large.xml", big);

    auto answer = call("list_files", Json::object());
    ASSERT_TRUE(answer) << answer.error();
    const auto root = (dir / "root").string();
    const auto& files = (*answer->structured)["files"];
    ASSERT_EQ(files.size(), 8u);
    std::vector<std::string> names;
    for (const auto& f : files) names.push_back(f["name"]);
    EXPECT_EQ(names,
              (std::vector<std::string>{"A-note.txt", "b-invoice.xml", "c-exact.xml", "d-large.xml",
                                        "scan.PDF", "sub", "y-dangling", "z-link.xml"}));
    EXPECT_TRUE(answer->text.starts_with(root + " — 8 entries, 1 of them an invoice\n"))
        << answer->text;
    EXPECT_EQ(files[1]["invoice"], true);
    EXPECT_EQ(files[1]["container"], "xml");
    EXPECT_TRUE(files[0]["what"].get<std::string>().starts_with("no invoice — "));
    EXPECT_TRUE(files[2]["what"].get<std::string>().starts_with("no invoice — "));
    EXPECT_EQ(files[3]["what"], "16 MB — not looked into");
    EXPECT_EQ(
        files[5].dump(),
        fmt::format(R"({{"name":"sub","path":"{}/sub","what":"folder","invoice":false}})", root));
    EXPECT_EQ(files[6]["bytes"], 0);
    EXPECT_EQ(files[6]["what"], "cannot be read");
    EXPECT_EQ(files[7]["invoice"], false);
    EXPECT_NE(answer->text.find("\n  A-note.txt                       no invoice — "),
              std::string::npos)
        << answer->text;

    answer = call("list_files", {{"path", root}, {"search", "pdf"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer->structured)["files"].size(), 1u);
    fs::create_directory(dir / "root" / "empty");
    answer = call("list_files", {{"path", root + "/empty"}});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->text, root + "/empty — 0 entries, 0 of them invoices");
    EXPECT_EQ((*answer->structured)["files"].dump(), "[]");
    EXPECT_EQ(refused("list_files", {{"path", (dir / "outside.xml").string()}}),
              session.roots.check((dir / "outside.xml").string()).error());
    session.roots = Roots::unrestricted();
    EXPECT_EQ(refused("list_files", Json::object()), "`path` is missing: which folder?");
    session.roots = Roots::of({root, dir.string()});
    EXPECT_EQ(refused("list_files", Json::object()),
              fmt::format("`path` is missing: this server reads under {}, {} — which of them?",
                          session.roots.directories()->at(0).string(),
                          session.roots.directories()->at(1).string()));
}

TEST_F(DocumentFiles, ReadXmlAndPdfTextRefusals) {
    open_named("inv");
    ok("set_invoice_number", {{"document", "inv"}, {"number", "P-1"}});
    EXPECT_EQ(ok("read_document_xml", {{"document", "inv"}}),
              session.documents[0].history.document());
    EXPECT_EQ(refused("read_document_xml", {{"document", "nope"}}),
              "nope is not open. `list_documents` says what is open.");
    EXPECT_EQ(refused("pdf_text", {{"document", "inv"}, {"term", "BT-19"}}),
              "BT-19 is not set in inv — there is nothing of it to look for on the page. "
              "`read_field` says what the document carries.");
    EXPECT_EQ(refused("pdf_text", {{"document", "inv"}, {"page", "1"}}),
              "pdf_text: `page` takes a whole number, not \"1\".");
    EXPECT_EQ(refused("pdf_text", {{"document", "inv"}, {"page", 1}}),
              "inv did not come from a PDF, so there are no pages to read. `read_document_xml` "
              "is the invoice itself; `render_pdf` sets it on a page.");
}

namespace {

// A one-page PDF carrying the invoice as an embedded "factur-x.xml".
std::string pdf_carrying(std::string_view xml) {
    std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles 4 0 R >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Names [(factur-x.xml) 5 0 R] >>",
        "<< /Type /Filespec /F (factur-x.xml) /UF (factur-x.xml) /AFRelationship /Data "
        "/EF << /F 6 0 R >> >>",
        fmt::format("<< /Type /EmbeddedFile /Subtype /text#2Fxml /Length {} >>\nstream\n{}\n"
                    "endstream",
                    xml.size(), xml),
    };
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        offsets.push_back(out.size());
        out += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, bodies[i]);
    }
    const std::size_t xref = out.size();
    out += fmt::format("xref\n0 {}\n0000000000 65535 f\r\n", bodies.size() + 1);
    for (auto offset : offsets) out += fmt::format("{:010} 00000 n\r\n", offset);
    out += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n",
                       bodies.size() + 1, xref);
    return out;
}

}  // namespace

TEST_F(DocumentFiles, APdfKeepsItsPagesAndCarriesTheSavedInvoice) {
    auto path = put("invoice.pdf", pdf_carrying(example("en16931-cii")));
    ok("open_document", {{"path", path.string()}, {"name", "pdf"}});
    ASSERT_TRUE(session.documents[0].origin->pdf != nullptr);
    EXPECT_EQ(session.documents[0].history.document(), example("en16931-cii"));
    // The calls work on copies of the session: a copy shares the PDF's
    // bytes rather than holding them again.
    const auto copied = session;
    EXPECT_EQ(copied.documents[0].origin->pdf.get(), session.documents[0].origin->pdf.get());
    ok("set_invoice_number", {{"document", "pdf"}, {"number", "PDF-7"}});
    const std::string text = session.documents[0].history.document();

    // Saved under a name ending in .xml it is still the PDF with the new invoice.
    auto copy = dir / "root" / "copy.xml";
    EXPECT_EQ(ok("save_document", {{"document", "pdf"}, {"path", copy.string()}}),
              fmt::format("pdf written as a PDF (its invoice replaced) to {}.", copy.string()));
    const auto written = slurp(copy);
    EXPECT_TRUE(written.starts_with(pdf_carrying(example("en16931-cii"))));
    EXPECT_TRUE(document::is_pdf(written));
    if (std::system("command -v qpdf >/dev/null 2>&1") == 0) {
        auto check = fmt::format("qpdf --check '{}' >/dev/null 2>&1", copy.string());
        EXPECT_EQ(std::system(check.c_str()), 0);
    }
    ok("open_document", {{"path", copy.string()}, {"name", "again"}});
    EXPECT_EQ(session.documents[1].history.document(), text);
    EXPECT_TRUE(session.documents[1].origin->pdf != nullptr);

    auto pages = call("pdf_text", {{"document", "again"}, {"search", "a\"b"}, {"page", 4}});
    ASSERT_TRUE(pages) << pages.error();
    EXPECT_EQ(pages->text,
              fmt::format("again — 0 lines on 1 page in {}, carrying \"a\\\"b\"", copy.string()));
    EXPECT_EQ(
        pages->structured->dump(),
        fmt::format(
            R"({{"document":"again","path":"{}","pages":1,"search":"a\"b","total":0,"lines":[]}})",
            copy.string()));
}

TEST_F(DocumentFiles, AFileSwappedForALinkOutOfTheRootsIsNeitherSavedNorReloaded) {
    auto path = put("invoice.xml", example("en16931-ubl"));
    ok("open_document", {{"path", path.string()}, {"name", "inv"}});
    ok("set_invoice_number", {{"document", "inv"}, {"number", "L-1"}});
    std::ofstream(dir / "outside.xml") << "outside";
    fs::remove(path);
    fs::create_symlink(dir / "outside.xml", path);
    const auto expected = session.roots.check(path.string()).error();
    EXPECT_EQ(refused("save_document", {{"document", "inv"}}), expected);
    EXPECT_EQ(refused("reload_document", {{"document", "inv"}, {"force", true}}), expected);
    EXPECT_EQ(slurp(dir / "outside.xml"), "outside");
    EXPECT_EQ(session.documents[0].history.stages().size(), 1u);
}

// A link that leads nowhere yet is judged by where a write would create its
// file: through dangling links, chains of them and relative ones out of the
// roots nothing is written, while links that end inside them are written
// through and stay.
TEST_F(DocumentFiles, LinksToFilesNotYetThereAreJudgedByWhereTheyLead) {
    const auto root = dir / "root";
    const auto away = dir / "away";
    fs::create_directories(away);
    fs::create_directories(root / "sub");
    fs::create_symlink(away / "dangling.xml", root / "dangling.xml");
    fs::create_symlink("chain-2.xml", root / "chain-1.xml");
    fs::create_symlink(away / "chained.xml", root / "chain-2.xml");
    fs::create_symlink("../away/relative.xml", root / "relative.xml");
    fs::create_symlink("sub/fresh.xml", root / "inside.xml");
    fs::create_symlink("inside.xml", root / "to-inside.xml");
    open_named("inv");
    struct Case {
        std::string link;
        std::string target;  // relative to the root; empty: refused with the roots' text
    } cases[] = {
        {"dangling.xml", ""},
        {"chain-1.xml", ""},
        {"relative.xml", ""},
        {"inside.xml", "sub/fresh.xml"},
        {"to-inside.xml", "sub/fresh.xml"},
    };
    const std::string text = session.documents[0].history.document();
    for (const auto& c : cases) {
        const auto given = (root / c.link).string();
        if (c.target.empty()) {
            const auto expected = fmt::format(
                "{}: outside what this server may touch. Files under {}, and nowhere else.", given,
                root.string());
            EXPECT_EQ(refused("save_document", {{"document", "inv"}, {"path", given}}), expected);
        } else {
            EXPECT_EQ(ok("save_document", {{"document", "inv"}, {"path", given}}),
                      fmt::format("inv written to {}.", (root / c.target).string()));
            EXPECT_EQ(slurp(root / c.target), text);
            EXPECT_TRUE(fs::is_symlink(given)) << c.link;
        }
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(away), {}), 0);

    // Without a path: the file it was saved to became such a link since.
    fs::remove(root / "sub" / "fresh.xml");
    fs::create_symlink(away / "swapped.xml", root / "sub" / "fresh.xml");
    ok("set_invoice_number", {{"document", "inv"}, {"number", "D-1"}});
    EXPECT_EQ(refused("save_document", {{"document", "inv"}}),
              fmt::format("{}: outside what this server may touch. Files under {}, and nowhere "
                          "else.",
                          (root / "sub" / "fresh.xml").string(), root.string()));
    EXPECT_EQ(std::distance(fs::directory_iterator(away), {}), 0);
}

// Between the check and the write, the file or a folder on its way is
// swapped for a link out of the roots: the write does not follow it.
TEST_F(DocumentFiles, ALinkSwappedInAfterTheCheckIsNotWrittenThrough) {
    const auto root = dir / "root";
    const auto away = dir / "away";
    fs::create_directories(away);
    std::ofstream(away / "victim.xml") << "keep";
    struct Case {
        std::string path;  // under the root
        std::function<void()> swap;
        std::string refused;  // the path the refusal names
    } cases[] = {
        {"file.xml", [&] { fs::create_symlink(away / "victim.xml", root / "file.xml"); },
         (root / "file.xml").string()},
        {"folder/file.xml", [&] { fs::create_directory_symlink(away, root / "folder"); },
         (root / "folder" / "file.xml.tovik-tmp").string()},
    };
    for (const auto& c : cases) {
        const auto target = session.roots.check_write((root / c.path).string());
        ASSERT_TRUE(target) << target.error();
        c.swap();
        const auto written = document::write_file(*target, "swapped");
        ASSERT_FALSE(written) << c.path;
        EXPECT_EQ(written.error(), c.refused + ": Too many levels of symbolic links");
    }
    EXPECT_EQ(slurp(away / "victim.xml"), "keep");
    EXPECT_EQ(std::distance(fs::directory_iterator(away), {}), 1);
}

// While a tool runs, the file or a folder on its way keeps trading places
// with a link to a file out of the roots: no tool reads the file out there,
// each reads the file inside or refuses the link.
TEST_F(DocumentFiles, ALinkSwappedInDuringTheCallIsNotReadThrough) {
    const auto root = dir / "root";
    const auto away = dir / "away";
    fs::create_directories(away);
    fs::create_directories(root / "folder");
    const auto inside = example("en16931-ubl");
    const std::string outside = "<outside-the-roots/>";
    std::ofstream(away / "invoice.xml") << outside;
    std::ofstream(root / "invoice.xml") << inside;
    std::ofstream(root / "folder" / "invoice.xml") << inside;
    fs::create_symlink(away / "invoice.xml", root / "file-link");
    fs::create_directory_symlink(away, root / "folder-link");
    // The document `document_diff` compares, opened before the swapping.
    ok("open_document", {{"path", (root / "invoice.xml").string()}, {"name", "diffed"}});
    ok("open_document", {{"path", (root / "folder" / "invoice.xml").string()}, {"name", "deep"}});

    // Whether an answer came from the file out of the roots.
    using Judge = std::function<bool(const tools::Answer&)>;
    const Judge opened = [&](const tools::Answer& answer) {
        return answer && session.documents.back().history.document() == outside;
    };
    const Judge validated = [](const tools::Answer& answer) {
        return answer && answer->text.find("\nValid.") == std::string::npos;
    };
    const Judge identified = [](const tools::Answer& answer) {
        return answer && answer->text.find("No invoice") != std::string::npos;
    };
    const Judge diffed = [](const tools::Answer& answer) {
        return answer && answer->text.find("has changed") != std::string::npos;
    };
    struct Case {
        std::string swapped, link;  // traded places, under the root
        std::string path;           // what the tool is given, under the root
        std::string tool;
        Json arguments;
        Judge outside;
    } cases[] = {
        {"invoice.xml", "file-link", "invoice.xml", "open_document", {}, opened},
        {"folder", "folder-link", "folder/invoice.xml", "open_document", {}, opened},
        {"invoice.xml", "file-link", "invoice.xml", "validate_file", {{"pdfa", false}}, validated},
        {"folder", "folder-link", "folder/invoice.xml", "identify_document", {}, identified},
        {"invoice.xml", "file-link", "", "document_diff", {{"document", "diffed"}}, diffed},
        {"folder", "folder-link", "", "document_diff", {{"document", "deep"}}, diffed},
    };
    for (const auto& c : cases) {
        std::atomic<bool> stop{false};
        std::atomic<int> swaps{0};
        const auto a = root / c.swapped, b = root / c.link;
        std::thread swapper([&] {
            while (!stop) {
                if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0)
                    ++swaps;
            }
        });
        int through = 0, refused = 0;
        std::vector<std::string> read_outside;
        // A hundred calls, and more while none met the file inside: on a slow
        // machine the swapper may win every one of the first hundred.
        constexpr int CALLS = 100, AT_MOST = 5'000;
        for (int i = 0; i < CALLS || (through == 0 && i < AT_MOST); ++i) {
            Json arguments = c.arguments;
            if (!c.path.empty()) arguments["path"] = (root / c.path).string();
            const auto answer = call(c.tool, arguments);
            if (c.outside(answer)) read_outside.push_back(answer->text.substr(0, 200));
            answer ? ++through : ++refused;
            if (c.tool == "open_document" && answer) session.documents.pop_back();
        }
        stop = true;
        swapper.join();
        if (swaps % 2) ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
        EXPECT_TRUE(read_outside.empty())
            << c.tool << " by " << c.swapped << ": " << read_outside.size() << " read out of "
            << "the roots, first: " << read_outside.front();
        EXPECT_GT(swaps.load(), 0);
        // Some calls have to have met the file inside, else nothing was tried.
        EXPECT_GT(through, 0) << c.tool << " by " << c.swapped << ", " << refused << " refused";
    }
    EXPECT_EQ(slurp(away / "invoice.xml"), outside);
}

TEST_F(DocumentFiles, AFailedWriteNamesTheTemporaryFileAndLeavesTheTarget) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    auto folder = dir / "root" / "locked";
    fs::create_directory(folder);
    auto path = folder / "invoice.xml";
    std::ofstream(path) << example("en16931-ubl");
    ok("open_document", {{"path", path.string()}, {"name", "inv"}});
    ok("set_invoice_number", {{"document", "inv"}, {"number", "W-1"}});
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    auto refusal = refused("save_document", {{"document", "inv"}});
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(refusal, path.string() + ".tovik-tmp: Permission denied");
    EXPECT_EQ(slurp(path), example("en16931-ubl"));
}

namespace {

struct OneTab : tovik_mcp::tabs::Tabs {
    tovik_mcp::tabs::Tab tab;
    std::vector<tovik_mcp::tabs::Tab> open() override { return {tab}; }
    std::optional<tovik_mcp::tabs::Ran> run(std::uint64_t, tovik_commands::meta::Meta) override {
        return tovik_mcp::tabs::Ran::done(tab.log.size() + 1);
    }
};

}  // namespace

TEST_F(DocumentFiles, AFileInAWindowTabOpensAsASecondCopy) {
    auto path = put("tabbed.xml", example("en16931-ubl"));
    auto tabs = std::make_shared<OneTab>();
    tabs->tab = {example("en16931-ubl"), path, 7, false};
    session.tabs = tabs;
    auto answer = ok("open_document", {{"path", path.string()}, {"name", "mine"}});
    ASSERT_EQ(session.window.size(), 1u);
    const std::string tab = session.window[0].name;
    EXPECT_TRUE(answer.starts_with(fmt::format(
        "That file lies in a tab of the window as `{0}`. This is a second copy: a command given "
        "on this one changes it alone, and either side saving writes over the other. Naming `{0}` "
        "instead sends the command to the tab.\n\n",
        tab)))
        << answer;
    auto listed = call("list_documents", Json::object());
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->text.starts_with("2 documents open\n  ")) << listed->text;
    EXPECT_EQ((*listed->structured)["documents"].size(), 2u);
    EXPECT_EQ(ok("document_history", {{"document", tab}}), tab + ": nothing changed yet.");
    auto exported = call("export_history", {{"document", tab}});
    ASSERT_TRUE(exported);
    EXPECT_EQ((*exported->structured)["history"]["origin"], example("en16931-ubl"));
    EXPECT_EQ((*exported->structured)["history"]["commands"].dump(), "[]");
    EXPECT_TRUE(refused("undo_command", {{"document", tab}}).starts_with(tab + " lies in a tab"));
    EXPECT_TRUE(refused("close_document", {{"document", tab}}).starts_with(tab + " lies in a tab"));
    EXPECT_EQ(refused("pdf_text", {{"document", tab}}),
              tab +
                  " lies in a tab and its pages stayed there. `open_document` on its file brings "
                  "them along.");
}

// The commands the window ran in a tab are the tab's history, as the window
// reports them.
TEST_F(DocumentFiles, TheHistoryOfAWindowTabIsTheWindowsLog) {
    auto tabs = std::make_shared<OneTab>();
    tabs->tab = {example("en16931-ubl"), std::nullopt, 7, true};
    for (std::uint64_t id = 1; id <= 80; ++id)
        tabs->tab.log.push_back({id, fmt::format("Change line {}", id), std::nullopt});
    tabs->tab.log[1].failure = "there is no line 2";
    session.tabs = tabs;
    ok("list_documents", Json::object());
    ASSERT_EQ(session.window.size(), 1u);
    const std::string tab = session.window[0].name;
    const std::string listing = ok("document_history", {{"document", tab}});
    EXPECT_TRUE(listing.starts_with(tab + ", 80 commands\n  #1 Change line 1\n  #2 Change line "
                                          "2  — no longer runs: there is no line 2\n  #3 "))
        << listing;
    EXPECT_TRUE(listing.ends_with("\n  #80 Change line 80")) << listing;
    // Listed and exported from the same log.
    auto listed = call("list_documents", Json::object());
    ASSERT_TRUE(listed);
    EXPECT_EQ((*listed->structured)["documents"][0]["commands"], 80);
    EXPECT_NE(listed->text.find("80 commands"), std::string::npos) << listed->text;
    const auto exported = ok("export_history", {{"document", tab}});
    EXPECT_TRUE(exported.starts_with(tab + " lies in a tab of the window, whose log holds 80 "
                                           "commands."))
        << exported;
    EXPECT_NE(exported.find("\n  #80 Change line 80"), std::string::npos);
    // A command sent to the tab is answered with the number the window gave it.
    const auto sent = ok("add_note", {{"document", tab}, {"note", "from here"}});
    EXPECT_TRUE(sent.starts_with("#81 Attach a note")) << sent;
}

TEST_F(DocumentFiles, ValidatingAPdfChecksItsPagesUnlessAskedNotTo) {
    auto path = put("invoice.pdf", pdf_carrying(example("en16931-cii")));
    ok("open_document", {{"path", path.string()}, {"name", "pdf"}});
    auto pdfa_steps = [&](Json arguments) {
        arguments["document"] = "pdf";
        auto answer = call("validate_document", arguments);
        EXPECT_TRUE(answer) << (answer ? "" : answer.error());
        std::size_t steps = 0;
        if (!answer) return steps;
        for (const auto& step : (*answer->structured)["report"]["steps"])
            if (step.dump().find("\"PDF/A\"") != std::string::npos ||
                step.dump().find("\"pdfa\"") != std::string::npos)
                ++steps;
        return steps;
    };
    const auto checked = pdfa_steps(Json::object());
    EXPECT_GT(checked, 0u);
    EXPECT_EQ(refused("validate_document", {{"document", "pdf"}, {"pdfa", "false"}}),
              "validate_document: `pdfa` takes `true` or `false`, not \"false\".");
    EXPECT_EQ(pdfa_steps({{"pdfa", false}}), 0u);
    EXPECT_EQ(pdfa_steps({{"pdfa", true}, {"ruleset", "xrechnung"}}), 0u);
}

TEST_F(DocumentFiles, ACommandThatCannotRunInTheOtherSyntaxStaysInTheConvertedLog) {
    ok("new_document", {{"profile", "en16931"}, {"syntax", "ubl"}, {"name", "two"}});
    ok("add_preceding_invoice", {{"document", "two"}, {"reference", "R-1"}});
    ok("add_preceding_invoice", {{"document", "two"}, {"reference", "R-2"}});
    auto answer = ok("convert_document", {{"document", "two"}, {"syntax", "cii"}, {"name", "cii"}});
    EXPECT_NE(answer.find("2 commands from the log ran again on it.\n\nThese commands no longer "
                          "run:\n  #2 "),
              std::string::npos)
        << answer;
    ASSERT_EQ(session.documents.size(), 2u);
    const auto& stages = session.documents[1].history.stages();
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_TRUE(stages[0].result.has_value());
    EXPECT_FALSE(stages[1].result.has_value());
    EXPECT_EQ(stages[1].id.value, 2u);
    EXPECT_EQ(session.documents[0].history.stages().size(), 2u);
}

// A name is a line of a few hundred characters at most: a longer one, or one
// with a control character, is refused and cited shortened; a name made of a
// long invoice number is cut, so that every listing stays short.
TEST_F(DocumentFiles, NamesHaveABound) {
    const std::string longest(tovik_mcp::session::LONGEST_NAME, 'n');
    const std::string megabyte(1'000'000, 'm');
    const struct {
        std::string_view tool;
        Json arguments;
        std::string refusal;  // empty: taken
    } cases[] = {
        {"new_document",
         {{"profile", "en16931"}, {"syntax", "ubl"}, {"name", megabyte}},
         fmt::format("`name` \"{}…\" (1000000 characters) is longer than a name may be: 200 "
                     "characters at most.",
                     std::string(100, 'm'))},
        {"open_document",
         {{"xml", example("en16931-ubl")}, {"name", std::string(100'000, 'o')}},
         fmt::format("`name` \"{}…\" (100000 characters) is longer than a name may be: 200 "
                     "characters at most.",
                     std::string(100, 'o'))},
        {"open_document",
         {{"xml", example("en16931-ubl")}, {"name", "two\nlines"}},
         "`name` two\nlines holds a control character (U+000A); a name is a line of text."},
        {"open_example",
         {{"ruleset", "EN 16931"}, {"name", "bell\u0007"}},
         "`name` bell\u0007 holds a control character (U+0007); a name is a line of text."},
        {"open_document", {{"xml", example("en16931-ubl")}, {"name", longest}}, ""},
    };
    for (const auto& c : cases) {
        if (c.refusal.empty()) {
            ok(std::string(c.tool), c.arguments);
            continue;
        }
        EXPECT_EQ(refused(std::string(c.tool), c.arguments), c.refusal) << c.tool;
    }
    ASSERT_EQ(session.documents.size(), 1u);
    EXPECT_EQ(session.documents[0].name, longest);

    // Named after an invoice number of a megabyte: cut to the bound.
    auto xml = example("en16931-ubl");
    const auto at = xml.find("<cbc:ID>") + 8;
    xml.replace(at, xml.find("</cbc:ID>") - at, megabyte);
    ok("open_document", {{"xml", xml}});
    ASSERT_EQ(session.documents.size(), 2u);
    EXPECT_EQ(session.documents[1].name, std::string(200, 'm'));
    EXPECT_LT(ok("list_documents", Json::object()).size(), 1000u);
}

// A value set to what the document already says is logged as every command
// is, and the answer says that nothing changed.
TEST_F(DocumentFiles, TheSameValueAgainSaysNothingChanged) {
    open_named("inv");
    const auto first = ok("set_invoice_number", {{"document", "inv"}, {"number", "R-9"}});
    EXPECT_EQ(first.find("Nothing changed"), std::string::npos) << first;
    const auto again = ok("set_invoice_number", {{"document", "inv"}, {"number", "R-9"}});
    EXPECT_NE(again.find("\n\nNothing changed: the document already said this. #2 stays in the "
                         "log all the same; `undo_command` takes it out."),
              std::string::npos)
        << again;
    EXPECT_EQ(session.documents[0].history.stages().size(), 2u);
}
