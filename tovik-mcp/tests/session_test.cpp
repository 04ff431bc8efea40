#include <tovik_mcp/session.hpp>
#include <tovik_mcp/tabs.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fmt/format.h>

namespace fs = std::filesystem;
using namespace tovik_mcp::session;

namespace {

std::string ubl(std::string_view number) {
    std::string id = number.empty() ? "" : fmt::format("<cbc:ID>{}</cbc:ID>", number);
    return fmt::format(
        "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
        "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">{}"
        "<cbc:IssueDate>2024-01-31</cbc:IssueDate></Invoice>",
        id);
}

Session fresh() { return Session{{}, {}, tovik_mcp::root::Roots::unrestricted(), nullptr}; }

}  // namespace

TEST(Slug, KeepsAlphanumericsAndUnderscoreAndDashesTheRest) {
    struct Case {
        std::string_view in, out;
    } cases[] = {
        {"RE 2024/001", "RE-2024-001"},
        {"Rechnung Nr. 5", "Rechnung-Nr--5"},
        {"  Größe_Ä1 ", "Größe_Ä1"},
        {"\u00a0\u2003x\u3000", "x"},  // Unicode white space trimmed
        {"--a--", "a"},
        {"٣٤ فاتورة", "٣٤-فاتورة"},
        {"?!. ", ""},
        {"", ""},
        {"a\xff"
         "b",
         "a-b"},  // an ill-formed byte is no alphanumeric
    };
    for (const auto& c : cases) EXPECT_EQ(slug(c.in), c.out) << c.in;
}

TEST(NameFor, WishedNameThenNumberThenStemThenDocument) {
    auto session = fresh();
    EXPECT_EQ(session.name_for(ubl("RE 2024/001"), std::nullopt, std::nullopt), "RE-2024-001");
    EXPECT_EQ(session.name_for(ubl("RE 1"), std::nullopt, std::string_view("my one")), "my-one");
    EXPECT_EQ(session.name_for(ubl("RE 1"), std::nullopt, std::string_view("?!")), "RE-1");
    EXPECT_EQ(session.name_for(ubl(""), fs::path("/x/invoice.final.xml"), std::nullopt),
              "invoice-final");
    EXPECT_EQ(session.name_for(ubl(" !! "), fs::path("/x/y.xml"), std::nullopt), "y");
    EXPECT_EQ(session.name_for("no invoice", std::nullopt, std::nullopt), "document");
}

TEST(NameFor, CountsOnFromTwoAcrossOwnAndWindowDocuments) {
    auto session = fresh();
    EXPECT_EQ(session.open(ubl("4711"), std::nullopt).name, "4711");
    EXPECT_EQ(session.open(ubl("4711"), std::nullopt).name, "4711-2");
    EXPECT_EQ(session.open(ubl("4711"), std::nullopt).name, "4711-3");
    EXPECT_EQ(session.open("x", std::nullopt).name, "document");
    EXPECT_EQ(session.open("x", std::nullopt).name, "document-2");
    session.window.push_back(Open{"w", tovik_commands::history::History(ubl("w")),
                                  std::make_shared<const std::string>(ubl("w")), std::nullopt,
                                  InTab{7, false}});
    EXPECT_EQ(session.open(ubl("w"), std::nullopt).name, "w-2");
    EXPECT_EQ(session.open(ubl("W"), std::nullopt).name, "W");  // byte for byte
}

// An opened document's saved text is its history's base itself, not a copy:
// unchanged until a command runs.
TEST(Open, TheSavedTextIsTheHistorysBase) {
    auto session = fresh();
    auto& open = session.open(ubl("4711"), std::nullopt);
    EXPECT_EQ(open.saved, open.history.shared_base());
    EXPECT_FALSE(open.unsaved());
}

// The window's tabs as a test sets them.
struct SetTabs : tovik_mcp::tabs::Tabs {
    std::vector<tovik_mcp::tabs::Tab> tabs;
    std::vector<tovik_mcp::tabs::Tab> open() override { return tabs; }
    std::optional<tovik_mcp::tabs::Ran> run(std::uint64_t, tovik_commands::meta::Meta) override {
        return std::nullopt;
    }
};

// A tab that holds what it held at the last look keeps its name and its text
// (not a new copy); one that changed is read anew, and a new tab takes no
// name a kept one has, whatever the order of the tabs.
TEST(Window, AnUnchangedTabKeepsItsNameAndText) {
    auto session = fresh();
    auto tabs = std::make_shared<SetTabs>();
    session.tabs = tabs;
    tabs->tabs = {{ubl("A-1"), std::nullopt, 1, false}, {ubl("B-1"), std::nullopt, 2, false}};
    session.ask_the_window();
    ASSERT_EQ(session.window.size(), 2u);
    const auto a = session.window[0].saved;
    const auto b = session.window[1].saved;

    // B changes and takes A's number; a new tab in front does too; A is
    // marked unsaved.
    tabs->tabs = {{ubl("A-1"), std::nullopt, 3, false},
                  {ubl("A-1"), std::nullopt, 1, true},
                  {ubl("A-1"), std::nullopt, 2, false}};
    session.ask_the_window();
    ASSERT_EQ(session.window.size(), 3u);
    std::vector<std::uint64_t> ids;
    for (const auto& open : session.window) ids.push_back(open.tab->id);
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{3, 1, 2}));
    EXPECT_EQ(session.window[1].name, "A-1");
    EXPECT_EQ(session.window[1].saved, a);
    EXPECT_TRUE(session.window[1].unsaved());
    EXPECT_NE(session.window[2].saved, b);
    EXPECT_EQ(*session.window[2].saved, ubl("A-1"));
    EXPECT_NE(session.window[0].name, "A-1");
    EXPECT_NE(session.window[2].name, "A-1");
    EXPECT_NE(session.window[0].name, session.window[2].name);
}

// A tab handed over by its text's handle is read from that handle and keeps
// it: the window's text is neither copied nor compared byte for byte.
TEST(Window, ATabHandedOverByItsHandleSharesTheWindowsText) {
    auto session = fresh();
    auto tabs = std::make_shared<SetTabs>();
    session.tabs = tabs;
    auto text = std::make_shared<const std::string>(ubl("A-1"));
    tovik_mcp::tabs::Tab tab{{}, std::nullopt, 1, false};
    tab.shared = text;
    tabs->tabs = {tab};
    session.ask_the_window();
    ASSERT_EQ(session.window.size(), 1u);
    EXPECT_EQ(session.window[0].name, "A-1");
    EXPECT_EQ(session.window[0].saved, text);
    EXPECT_EQ(session.window[0].history.shared_document(), text);
    session.ask_the_window();
    ASSERT_EQ(session.window.size(), 1u);
    EXPECT_EQ(session.window[0].saved, text);
}

TEST(Lookups, ByNameOrAnySpellingOfThePath) {
    auto session = fresh();
    char pattern[] = "/tmp/tovik-mcp-session-XXXXXX";
    fs::path dir = fs::canonical(mkdtemp(pattern));
    auto file = dir / "a.xml";
    session.open(ubl("A-1"), Origin{file, nullptr});
    session.open(ubl("B-1"), std::nullopt);
    auto old = fs::current_path();
    fs::current_path(dir);
    for (std::string spelled :
         {file.string(), dir.string() + "//a.xml", dir.string() + "/./a.xml",
          dir.string() + "/sub/../a.xml", std::string("a.xml"), std::string("A-1")}) {
        const auto* found = session.find(spelled);
        ASSERT_NE(found, nullptr) << spelled;
        EXPECT_EQ(found->name, "A-1");
    }
    fs::current_path(old);
    fs::remove_all(dir);
    EXPECT_EQ(session.find("a-1"), nullptr);
    EXPECT_EQ(session.find("B-1")->name, "B-1");
    EXPECT_EQ(by_path(session.documents, "B-1"), std::nullopt);  // no path, name only
}

TEST(Lookups, WindowDocumentsAreWritableButNotOurs) {
    auto session = fresh();
    session.window.push_back(Open{"T-1", tovik_commands::history::History(ubl("T-1")),
                                  std::make_shared<const std::string>(ubl("T-1")), std::nullopt,
                                  InTab{42, true}});
    ASSERT_NE(session.find("T-1"), nullptr);
    auto where = session.writable("T-1");
    ASSERT_TRUE(where.has_value());
    EXPECT_EQ(std::get<InWindow>(*where).tab, 42u);
    EXPECT_EQ(session.ours("T-1").error(),
              "T-1 lies in a tab of the window. A command still reaches it — the window's log "
              "runs that one and can take it back — but the file and that log are the window's, "
              "so this is done there. `open_document` on its file gives a document of your own.");
    for (auto refusal : {session.ours("nope").error(), session.writable("nope").error(),
                         session.readable("nope").error()})
        EXPECT_EQ(refusal, "nope is not open. `list_documents` says what is open.");
}
