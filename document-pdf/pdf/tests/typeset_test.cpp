#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <morvelpdf_core/format.hpp>
#include <morvelpdf_pdf/render.hpp>
#include <morvelpdf_pdf/theme.hpp>

#include <pdf_render_portable/render.hpp>
#include <tovik_pdf_attach/read.hpp>

#include "../src/pages.hpp"
#include "../src/typesetter.hpp"

extern "C" char** environ;

namespace {

using namespace morvelpdf_pdf;
namespace fs = std::filesystem;

bool engine_present() {
    return fs::exists(fs::path(TOVIK_NODE_MODULES_DIR) / "@myriaddreamin/typst-ts-node-compiler");
}

#define REQUIRE_ENGINE()   \
    if (!engine_present()) \
    GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)"

std::expected<Marked, RenderError> typeset(const morvelpdf_core::Invoice& invoice,
                                           std::optional<std::string> main = std::nullopt,
                                           std::string_view theme = "klassisch") {
    return render_theme_marked(invoice, theme, {.main_source = std::move(main)}, {}, {});
}

std::string all_text(const Marked& marked) {
    std::string out;
    for (const auto& line : marked.lines) out += line.text + "\n";
    return out;
}

std::string blanks_for_no_break(std::string text) {
    const std::string nbsp = "\u00a0";
    for (auto at = text.find(nbsp); at != std::string::npos; at = text.find(nbsp))
        text.replace(at, nbsp.size(), " ");
    return text;
}

TEST(Typeset, UnknownThemeIsNamed) {
    const auto failed = typeset({}, std::nullopt, "Klassisch");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "unbekanntes Theme: Klassisch");
    EXPECT_EQ(failed.error().display(),
              "Rechnung konnte nicht gerendert werden: unbekanntes Theme: Klassisch");
}

// The layouts' money formatting and the print model's agree digit for digit.
TEST(Typeset, MoneyWithAgreesWithFormatMoney) {
    REQUIRE_ENGINE();
    struct Case {
        std::int64_t cents;
        morvelpdf_core::Currency currency;
    };
    const Case cases[] = {
        {123456, {"EUR", "€", 2, false}},
        {-5, {"EUR", "€", 2, false}},
        {0, {"CHF", "CHF", 2, false}},
        {1234, {"JPY", "¥", 0, true}},
        {-123456789, {"USD", "$", 2, true}},
        {100000, {"JPY", "¥", 0, true}},
        {std::numeric_limits<std::int64_t>::max(), {"EUR", "€", 2, false}},
        {7, {"BHD", "BHD", 3, false}},
        {1000, {"GBP", "£", 2, true}},
    };
    std::string source =
        "#import \"../common.typ\": *\n#set page(width: 16cm, height: auto, margin: 1cm)\n"
        "#set text(font: \"DejaVu Sans Mono\", size: 8pt)\n";
    for (const auto& c : cases)
        source += fmt::format(
            "#money-with((scale: {}, decimals: {}, symbol_before: {}, symbol: \"{}\"))({}) \\\n",
            c.currency.scale(), c.currency.decimals, c.currency.symbol_before ? "true" : "false",
            c.currency.symbol, c.cents);
    const auto marked = typeset({}, source);
    ASSERT_TRUE(marked) << marked.error().message;
    ASSERT_EQ(marked->lines.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(marked->lines[i].text, blanks_for_no_break(morvelpdf_core::format_money(
                                             cases[i].cents, cases[i].currency)));
}

TEST(Typeset, ImpossibleDocumentDateFailsTheCompile) {
    REQUIRE_ENGINE();
    morvelpdf_core::Invoice invoice;
    invoice.date = "31.02.2025";
    const auto failed = typeset(invoice);
    ASSERT_FALSE(failed);
    // Told as a sentence about the invoice's date, not in the engine's words.
    EXPECT_EQ(failed.error().message, "BT-2 31.02.2025 is not a calendar date");
}

TEST(Typeset, CarriedSumOverPages) {
    REQUIRE_ENGINE();
    morvelpdf_core::Invoice invoice;
    invoice.number = "R-1";
    invoice.date = "07.03.2025";
    for (int i = 0; i < 70; ++i) {
        morvelpdf_core::LineItem item;
        item.description = fmt::format("Position {}", i + 1);
        item.unit_price = 100;
        invoice.items.push_back(item);
    }
    const auto marked = typeset(invoice);
    ASSERT_TRUE(marked) << marked.error().message;
    const auto text = all_text(*marked);
    EXPECT_NE(text.find("Übertrag aus Seite 1:"), std::string::npos) << text;
    EXPECT_NE(text.find("Übertrag:"), std::string::npos);
    // Every position row is marked, on whichever page it lands.
    std::size_t descriptions = 0;
    for (const auto& mark : marked->marks) descriptions += mark.key == "BT-153";
    EXPECT_EQ(descriptions, 70u);
    EXPECT_GT(marked->marks.back().page, 0u);

    invoice.items.resize(3);
    const auto short_one = typeset(invoice);
    ASSERT_TRUE(short_one);
    EXPECT_EQ(all_text(*short_one).find("Übertrag"), std::string::npos);
}

// What the shared layout library answers, read back through the keys of marks.
TEST(Typeset, SharedLayoutLibrary) {
    REQUIRE_ENGINE();
    const std::string a59(59, 'a');
    const std::string source = fmt::format(
        "#import \"../common.typ\": *\n#let d = load-inputs()\n"
        "#let key-of = with-inputs(d).key-of\n"
        "#mark(str(wrappable(\"{0}\").len()), [a])\n"
        "#mark(str(wrappable(\"{0}.\").len()), [b])\n"
        "#mark(str(wrappable(\"{0} .\").len()), [c])\n"
        "#mark(key-of(\"BT-153\", group: \"BG-25\", index: 2), [d])\n"
        "#mark(key-of(\"BT-153\", group: \"BG-25\", index: 5), [e])\n"
        "#mark(key-of(\"BT-153\"), [f])\n"
        "#mark(str(calc.round(margins(d).top.cm(), digits: 2)), [g])\n"
        "#mark(repr(doc-date(d)), [h])\n",
        a59);
    const std::vector<terms::Term> terms = {
        {"BT-153", "/BG-25[0]/BG-31/BT-153#0", "Item name", "A",
         "Invoice line 1 · Item information"},
        {"BT-153", "/BG-25[2]/BG-31/BT-153#0", "Item name", "C",
         "Invoice line 3 · Item information"},
    };
    morvelpdf_core::Invoice invoice;
    invoice.date = "07.03.2025";
    auto marked = render_theme_marked(invoice, "klassisch",
                                      {.main_source = source, .reserve = true}, {}, terms);
    ASSERT_TRUE(marked) << marked.error().message;
    std::vector<std::string> keys;
    for (const auto& mark : marked->marks) keys.push_back(mark.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"59", "63", "61", "/BG-25[2]/BG-31/BT-153#0",
                                              "BT-153", "/BG-25[0]/BG-31/BT-153#0", "4.6",
                                              "datetime(year: 2025, month: 3, day: 7)"}));
    // Without an attachment nothing is embedded.
    EXPECT_FALSE(tovik_pdf_attach::read::extract(marked->pdf));
}

TEST(Typeset, ExtrasListWhatTheLayoutDoesNotPrint) {
    REQUIRE_ENGINE();
    const std::vector<terms::Term> terms = {
        {"BT-1", "/BT-1#0", "Invoice number", "R-1", "Invoice"},
        {"BT-10", "/BT-10#0", "Buyer reference", "Ref 7", "Invoice"},
        {"BT-29", "/BG-4/BT-29#1", "Seller identifier", "S-2", "Seller"},
    };
    const auto print = [&](const char* shown) {
        const std::string source = fmt::format(
            "#import \"../common.typ\": *\n#let d = load-inputs()\n#set text(font: \"DejaVu Sans "
            "Mono\")\n"
            "#let extras = with-inputs(d).extras\n#extras({})\n",
            shown);
        auto marked = render_theme_marked({}, "klassisch", {.main_source = source}, {}, terms);
        EXPECT_TRUE(marked) << marked.error().message;
        return marked ? all_text(*marked) + "|" + std::to_string(marked->marks.size())
                      : std::string();
    };
    EXPECT_EQ(print("(\"BT-1\", \"BT-10\", \"BT-29\")"), "|0");
    const auto listed = print("(\"BT-1\", \"/BG-4/BT-29#1\")");
    EXPECT_EQ(listed, "Weitere Angaben\nInvoice\nBuyer reference\nRef 7\n|1");
}

// A replacement layout written to the layout library's contract, calling
// the helpers with the inputs first: each printed value is marked under its
// term's key (within its group instance where given), the address lines
// under theirs, and what the layout does not print follows in the extras.
TEST(Typeset, ALayoutCallingTheHelpersWithTheInputsCompiles) {
    REQUIRE_ENGINE();
    const std::string source = R"(#import "../common.typ": *
#let d = load-inputs()
#let money = money-with(d.currency)
#set document(title: "Rechnung " + d.meta.number, author: d.seller.name, date: doc-date(d))
#attachment(d)
#set page(paper: "a4", margin: margins(d), background: background(d),
  header: if d.reserve { none } else { carry-header(money) },
  footer: { carry-footer(money); page-number })
#set text(lang: "de", font: "DejaVu Sans Mono")
#let shown = ("BT-1", "BT-27", key-of(d, "BT-153", group: "BG-25", index: 1)) + SELLER-ADDRESS
Rechnung #bt(d, "BT-1", d.meta.number) \
#bt(d, "BT-27", d.seller.name) \
#address-marked(d, d.seller.address, SELLER-ADDRESS).join(linebreak()) \
#for row in d.rows [#track(row)#bt(d, "BT-153", group: "BG-25", index: row.pos - 1, row.description) \ ]
#theme-field(d, "footer", fallback: [ohne Fußzeile])
#extras(d, shown)
)";
    const std::vector<terms::Term> terms = {
        {"BT-1", "/BT-1#0", "Invoice number", "R-7", "Invoice"},
        {"BT-27", "/BG-4/BT-27#0", "Seller name", "Muster GmbH", "Seller"},
        {"BT-35", "/BG-4/BG-5/BT-35#0", "Seller address line 1", "Hauptstr. 1",
         "Seller · Seller postal address"},
        {"BT-38", "/BG-4/BG-5/BT-38#0", "Seller post code", "12345",
         "Seller · Seller postal address"},
        {"BT-153", "/BG-25[0]/BG-31/BT-153#0", "Item name", "Erste", "Invoice line 1"},
        {"BT-153", "/BG-25[1]/BG-31/BT-153#0", "Item name", "Zweite", "Invoice line 2"},
        {"BT-10", "/BT-10#0", "Buyer reference", "Ref 9", "Invoice"},
    };
    morvelpdf_core::Invoice invoice;
    invoice.number = "R-7";
    invoice.date = "07.03.2025";
    invoice.seller.name = "Muster GmbH";
    invoice.seller.address = {"Hauptstr. 1", "12345 Berlin"};
    for (const char* name : {"Erste", "Zweite"}) {
        morvelpdf_core::LineItem item;
        item.description = name;
        item.unit_price = 100;
        invoice.items.push_back(item);
    }
    auto marked = render_theme_marked(invoice, "klassisch", {.main_source = source}, {}, terms);
    ASSERT_TRUE(marked) << marked.error().message;
    std::vector<std::string> keys;
    for (const auto& mark : marked->marks) keys.push_back(mark.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"/BT-1#0", "/BG-4/BT-27#0", "/BG-4/BG-5/BT-35#0",
                                              "/BG-4/BG-5/BT-38#0", "/BG-25[0]/BG-31/BT-153#0",
                                              "/BG-25[1]/BG-31/BT-153#0",
                                              "/BG-25[0]/BG-31/BT-153#0", "/BT-10#0"}));
    // The first line's name is not among the printed keys: the extras list it.
    EXPECT_EQ(all_text(*marked),
              "Rechnung R-7\nMuster GmbH\nHauptstr. 1\n12345 Berlin\nErste\nZweite\n"
              "ohne Fußzeile\nWeitere Angaben\nInvoice line 1\nItem name\nErste\nInvoice\n"
              "Buyer reference\nRef 9\nSeite 1 / 1\n");
}

// Every layout prints an invoice with nothing in it, and one with a
// letterhead background and room kept for it.
TEST(Typeset, EveryLayoutPrintsEmptyAndReservedInvoices) {
    REQUIRE_ENGINE();
    // A 1 x 1 white PNG.
    const Bytes png = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                       0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                       0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
                       0x0c, 0x49, 0x44, 0x41, 0x54, 0x08, 0xd7, 0x63, 0xf8, 0xff, 0xff, 0x3f,
                       0x00, 0x05, 0xfe, 0x02, 0xfe, 0xdc, 0xcc, 0x59, 0xe7, 0x00, 0x00, 0x00,
                       0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    morvelpdf_core::Invoice filled;
    filled.number = "R-7";
    filled.date = "07.03.2025";
    filled.seller.name = "Seller";
    filled.items.push_back({"Position",
                            "piece",
                            "Detail",
                            std::nullopt,
                            2,
                            150,
                            300,
                            std::nullopt,
                            std::nullopt,
                            {},
                            {}});
    filled.vat = {{"S", "19", 300, 57}};
    for (const auto& layout : theme::themes()) {
        const auto empty = render_theme_marked({}, layout.id, {}, {}, {});
        EXPECT_TRUE(empty) << layout.id << ": " << (empty ? "" : empty.error().message);
        const auto reserved = render_theme_marked(
            filled, layout.id,
            {.attachment = Bytes{'<', 'a', '/', '>'}, .background = png, .reserve = true}, {}, {});
        ASSERT_TRUE(reserved) << layout.id << ": " << reserved.error().message;
        EXPECT_EQ(tovik_pdf_attach::read::extract(reserved->pdf), (Bytes{'<', 'a', '/', '>'}))
            << layout.id;
        EXPECT_FALSE(reserved->marks.empty()) << layout.id;
    }
}

TEST(Typeset, NodeMissingNamesCauseAndRemedy) {
    typesetter::shutdown();
    ::setenv("TOVIK_NODE", "/nonexistent/node", 1);
    const auto failed = typeset({});
    ::unsetenv("TOVIK_NODE");
    ASSERT_FALSE(failed);
    EXPECT_EQ(
        failed.error().display(),
        "Rechnung konnte nicht gerendert werden: TOVIK_NODE nennt kein ausführbares "
        "Node.js-Programm "
        "(/nonexistent/node); TOVIK_NODE auf das node-Programm setzen oder die Variable entfernen");
}

TEST(Typeset, MissingPackageNamesCauseAndRemedy) {
    if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not on PATH";
    typesetter::shutdown();
    ::setenv("TOVIK_NODE_MODULES", "/nonexistent/node_modules", 1);
    const auto failed = typeset({});
    ::unsetenv("TOVIK_NODE_MODULES");
    typesetter::shutdown();
    ASSERT_FALSE(failed);
    EXPECT_NE(
        failed.error().message.find("das npm-Paket @myriaddreamin/typst-ts-node-compiler fehlt"),
        std::string::npos)
        << failed.error().message;
    EXPECT_NE(failed.error().message.find("scripts/setup"), std::string::npos);
}

// Long documents are read by several threads: every page's lines still
// carry their own page.
TEST(Typeset, LinesOfManyPagesKeepTheirPages) {
    REQUIRE_ENGINE();
    const int pages = 45;
    const auto marked = typeset({}, fmt::format("#set page(width: 10cm, height: 5cm)\n"
                                                "#for i in range(1, {}) [Seite #i #pagebreak()]\n"
                                                "Seite {}\n",
                                                pages, pages));
    ASSERT_TRUE(marked) << marked.error().message;
    ASSERT_EQ(marked->lines.size(), static_cast<std::size_t>(pages));
    for (int i = 0; i < pages; ++i) {
        EXPECT_EQ(marked->lines[i].text, fmt::format("Seite {}", i + 1));
        EXPECT_EQ(marked->lines[i].page, static_cast<std::size_t>(i));
    }
}

// The engine's prints are read by the page-tree reader, not left to the full
// reader, and it gives the full reader's sizes: pages of several sizes, and
// a layout's many pages.
TEST(Typeset, PageSizesComeFromThePageTree) {
    REQUIRE_ENGINE();
    morvelpdf_core::Invoice long_invoice;
    long_invoice.items.resize(120);
    for (auto& item : long_invoice.items) item.description = "Position";
    const std::pair<const char*, std::expected<Marked, RenderError>> prints[] = {
        {"mixed sizes", typeset({},
                                "#set page(width: 10cm, height: 5cm)\nA\n"
                                "#set page(width: 20cm, height: 30cm)\nB\n"
                                "#set page(paper: \"a5\", flipped: true)\nC\n")},
        {"120 positions", typeset(long_invoice)},
    };
    for (const auto& [name, marked] : prints) {
        ASSERT_TRUE(marked) << name << ": " << marked.error().message;
        const auto sizes = pages::sizes(marked->pdf);
        const auto full = pdf_render_portable::page_sizes(marked->pdf);
        ASSERT_TRUE(sizes) << name;
        ASSERT_TRUE(full) << name;
        ASSERT_EQ(sizes->size(), full->size()) << name;
        EXPECT_GE(sizes->size(), 3u) << name;
        for (std::size_t i = 0; i < sizes->size(); ++i) {
            EXPECT_DOUBLE_EQ((*sizes)[i].width, (*full)[i].width) << name << " page " << i;
            EXPECT_DOUBLE_EQ((*sizes)[i].height, (*full)[i].height) << name << " page " << i;
            EXPECT_EQ((*sizes)[i].rotation, (*full)[i].rotation) << name << " page " << i;
        }
    }
}

// The time limit: the base and 60 ms for every position, saturating.
TEST(Typeset, TimeLimitGrowsWithThePositions) {
    using std::chrono::milliseconds;
    struct Case {
        milliseconds base;
        std::size_t lines;
        milliseconds limit;
    };
    const Case cases[] = {
        {milliseconds(30000), 0, milliseconds(30000)},
        {milliseconds(30000), 1000, milliseconds(90000)},
        {milliseconds(30000), 3000, milliseconds(210000)},
        {milliseconds(300), 40, milliseconds(2700)},
        {milliseconds(30000), std::numeric_limits<std::size_t>::max(), milliseconds::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typesetter::time_limit(c.base, c.lines), c.limit) << c.lines;
}

// A typesetting process that never answers, or dies, ends the request with a
// message and the next request starts afresh.
TEST(Typeset, SilenceAndCrashEndTheRequestAndTheNextStartsAfresh) {
    REQUIRE_ENGINE();
    const fs::path dir = fs::temp_directory_path() / fmt::format("tovik-typesetter-{}", ::getpid());
    fs::create_directories(dir);
    const auto script = [&](const char* name, const char* body) {
        const auto path = dir / name;
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(body, f);
        std::fclose(f);
        fs::permissions(path, fs::perms::owner_all);
        return path.string();
    };
    const auto silent = script("silent", "#!/bin/sh\nexec sleep 30\n");
    const auto crash = script("crash", "#!/bin/sh\necho boom >&2\nexit 7\n");

    typesetter::shutdown();
    typesetter::set_timeout(std::chrono::milliseconds(300));
    ::setenv("TOVIK_NODE", silent.c_str(), 1);
    auto failed = typeset({});
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message.find("did not answer"), std::string::npos)
        << failed.error().message;
    // The limit grows with the invoice, and the message says what was stopped.
    morvelpdf_core::Invoice long_one;
    long_one.items.resize(40);
    failed = typeset(long_one);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message.find(
                  "The print was stopped after 2.7 s; the invoice has 40 positions."),
              std::string::npos)
        << failed.error().message;

    // A crash ends the request by itself: a time limit far above what the
    // crash takes keeps a slow start on a busy machine from reading as silence.
    typesetter::set_timeout(std::chrono::milliseconds(10000));
    ::setenv("TOVIK_NODE", crash.c_str(), 1);
    failed = typeset({});
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message.find("mit Status 7 beendet (boom)"), std::string::npos)
        << failed.error().message;

    ::unsetenv("TOVIK_NODE");
    typesetter::set_timeout(std::chrono::milliseconds(30000));
    EXPECT_TRUE(typeset({}));
    fs::remove_all(dir);
}

// The engine's process gets its three standard streams and its lifeline and
// nothing else of ours: a descriptor left open without close-on-exec (here the write end of a
// pipe at 200) does not reach it.
TEST(Typeset, TheProcessInheritsNoOtherDescriptor) {
    REQUIRE_ENGINE();
    const fs::path dir = fs::temp_directory_path() / fmt::format("tovik-fds-{}", ::getpid());
    fs::create_directories(dir);
    const fs::path lister = dir / "lister";
    {
        std::FILE* f = std::fopen(lister.c_str(), "w");
        std::fputs("#!/bin/sh\necho \"open: $(ls /proc/$$/fd | tr '\\n' ' ')\" >&2\nexit 7\n", f);
        std::fclose(f);
    }
    fs::permissions(lister, fs::perms::owner_all);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::dup2(ends[1], 200), 200);

    typesetter::shutdown();
    ::setenv("TOVIK_NODE", lister.c_str(), 1);
    const auto failed = typeset({});
    ::unsetenv("TOVIK_NODE");
    ::close(200);
    ::close(ends[0]);
    ::close(ends[1]);
    fs::remove_all(dir);
    ASSERT_FALSE(failed);
    const std::string& message = failed.error().message;
    ASSERT_NE(message.find("open: 0 1 "), std::string::npos) << message;
    EXPECT_EQ(message.find(" 200 "), std::string::npos) << message;
    EXPECT_EQ(message.find(" 200)"), std::string::npos) << message;
}

namespace {

// A stand-in for the engine's process in a fresh `dir`: it makes the file
// "started", waits until the file "go" is there and ends with status 3.
fs::path stuck_process(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const auto stuck = dir / "stuck";
    std::FILE* f = std::fopen(stuck.c_str(), "w");
    std::fputs(fmt::format("#!/bin/sh\ntouch '{0}/started'\n"
                           "while [ ! -e '{0}/go' ]; do sleep 0.05; done\nexit 3\n",
                           dir.string())
                   .c_str(),
               f);
    std::fclose(f);
    fs::permissions(stuck, fs::perms::owner_all);
    return stuck;
}

}  // namespace

// Requests at the same time go to processes of their own: while one process
// hangs, a print from another thread is typeset by a second one.
TEST(Typeset, ABusyProcessDoesNotHoldUpAnotherThread) {
    REQUIRE_ENGINE();
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: one process";
    const fs::path dir = fs::temp_directory_path() / fmt::format("tovik-pool-{}", ::getpid());
    const auto stuck = stuck_process(dir);
    typesetter::shutdown();
    ::setenv("TOVIK_NODE", stuck.c_str(), 1);
    std::atomic<bool> done = false;
    std::expected<Marked, RenderError> first = std::unexpected(RenderError{});
    std::thread hanging([&] {
        first = typeset({});
        done = true;
    });
    for (int i = 0; i < 600 && !fs::exists(dir / "started"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::unsetenv("TOVIK_NODE");
    const bool started = fs::exists(dir / "started");
    EXPECT_TRUE(started);
    if (started) {
        const auto second = typeset({});
        EXPECT_TRUE(second) << second.error().message;
        EXPECT_FALSE(done);  // the first still waits for its process
    }
    std::FILE* go = std::fopen((dir / "go").c_str(), "w");
    std::fclose(go);
    hanging.join();
    ASSERT_FALSE(first);
    EXPECT_NE(first.error().message.find("mit Status 3 beendet"), std::string::npos)
        << first.error().message;
    fs::remove_all(dir);
}

// A print of a thousand positions runs alone: while it hangs, no second
// process starts for a print from another thread, which waits and is
// typeset once the long one is answered.
TEST(Typeset, ALongPrintRunsAlone) {
    REQUIRE_ENGINE();
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: one process";
    const fs::path dir = fs::temp_directory_path() / fmt::format("tovik-alone-{}", ::getpid());
    const auto stuck = stuck_process(dir);
    typesetter::shutdown();
    ::setenv("TOVIK_NODE", stuck.c_str(), 1);
    morvelpdf_core::Invoice long_one;
    long_one.items.resize(1000);
    std::expected<Marked, RenderError> first = std::unexpected(RenderError{});
    std::thread hanging([&] { first = typeset(long_one); });
    for (int i = 0; i < 600 && !fs::exists(dir / "started"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::unsetenv("TOVIK_NODE");
    EXPECT_TRUE(fs::exists(dir / "started"));
    std::atomic<bool> done = false;
    std::expected<Marked, RenderError> second = std::unexpected(RenderError{});
    std::thread waiting([&] {
        second = typeset({});
        done = true;
    });
    // Beside a free core a short print takes well under this when it may start.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_FALSE(done);
    EXPECT_EQ(typesetter::running_processes(), 1u);
    std::FILE* go = std::fopen((dir / "go").c_str(), "w");
    std::fclose(go);
    hanging.join();
    waiting.join();
    ASSERT_FALSE(first);
    EXPECT_NE(first.error().message.find("mit Status 3 beendet"), std::string::npos)
        << first.error().message;
    EXPECT_TRUE(second) << second.error().message;
    fs::remove_all(dir);
}

// A print that needs more memory than the ceiling is refused with a notice
// that says so, its process ended; the next print starts a new one.
TEST(Typeset, PastTheMemoryCeilingThePrintIsRefusedWithANotice) {
    REQUIRE_ENGINE();
    typesetter::shutdown();
    typesetter::set_memory_ceiling(std::size_t{64} << 20);
    morvelpdf_core::Invoice invoice;
    invoice.items.resize(30);
    const auto refused = typeset(invoice);
    typesetter::set_memory_ceiling(typesetter::DEFAULT_MEMORY_CEILING);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find(
                  "Print refused: typesetting this invoice takes more than the 64 MB of memory "
                  "the typesetting process may use; the invoice has 30 positions."),
              std::string::npos)
        << refused.error().message;
    const auto next = typeset(invoice);
    EXPECT_TRUE(next) << next.error().message;
}

// A print of more positions than any layout could typeset within the ceiling
// is refused before a typesetting process is asked; one just below it is not.
TEST(Typeset, FarPastTheCeilingThePrintIsRefusedBeforeTypesetting) {
    typesetter::shutdown();
    typesetter::set_memory_ceiling(std::size_t{64} << 20);
    const auto most = (std::size_t{64} << 20) / (100 << 10);
    EXPECT_FALSE(too_many_positions(most));
    const auto refused = too_many_positions(most + 1);
    morvelpdf_core::Invoice invoice;
    invoice.items.resize(most + 1);
    const auto printed = typeset(invoice);
    const auto started = typesetter::running_processes();
    typesetter::set_memory_ceiling(0);
    const auto unbounded = too_many_positions(1'000'000);
    typesetter::set_memory_ceiling(typesetter::DEFAULT_MEMORY_CEILING);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message,
              "Print refused: the invoice has 656 positions, and typesetting it would take more "
              "than the 64 MB of memory the typesetting process may use; invoices of up to 655 "
              "positions are printed");
    ASSERT_FALSE(printed);
    EXPECT_EQ(printed.error().message, refused->message);
    EXPECT_EQ(started, 0u);
    EXPECT_FALSE(unbounded);
}

// The children of a process, by pid, from /proc.
std::vector<pid_t> children_of(pid_t parent) {
    std::vector<pid_t> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        int ppid = 0;
        char state = 0;
        if (close == std::string::npos ||
            std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) != 2)
            continue;
        if (ppid == parent) out.push_back(static_cast<pid_t>(std::stoi(line)));
    }
    return out;
}

// Whether a process still runs: a zombie waiting for its reaper does not.
bool still_runs(pid_t pid) {
    std::ifstream stat(fmt::format("/proc/{}/stat", pid));
    std::string line;
    if (!std::getline(stat, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// The anonymous resident memory of a process in kB (0 when it is gone).
long anonymous_kb(pid_t pid) {
    std::ifstream status(fmt::format("/proc/{}/status", pid));
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("RssAnon:")) return std::atol(line.c_str() + 8);
    return 0;
}

long children_anonymous_kb() {
    long kb = 0;
    for (const pid_t pid : children_of(::getpid())) kb += anonymous_kb(pid);
    return kb;
}

// A typesetting process that falls quiet drops what the engine kept of its
// last prints and gives the freed memory back, and stays warm for the next.
TEST(Typeset, AQuietProcessGivesItsMemoryBackAndStaysWarm) {
    REQUIRE_ENGINE();
    const std::string pages =
        "#set page(width: 12cm, height: 8cm)\n"
        "#for i in range(1, 600) [Zeile #i: #lorem(40) #parbreak()]\n";
    // What the process holds as the print ends, sampled while it is under way
    // too: on a loaded machine this thread may be held past the quiet spell
    // before it reads the memory right after the print.
    std::atomic<long> sampled = 0;
    std::atomic<bool> printed = false;
    std::thread sampler([&] {
        while (!printed) {
            sampled = children_anonymous_kb();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const auto first = typeset({}, pages);
    printed = true;
    sampler.join();
    ASSERT_TRUE(first) << first.error().message;
    const long busy = std::max(sampled.load(), children_anonymous_kb());
    ASSERT_GT(busy, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    long quiet = busy;
    while (quiet > busy * 3 / 4 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        quiet = children_anonymous_kb();
    }
    EXPECT_LE(quiet, busy * 3 / 4) << "kB right after the print: " << busy;
    EXPECT_GE(typesetter::running_processes(), 1u);
    const auto again = typeset({}, pages);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(all_text(*again), all_text(*first));
}

// A printing program killed outright while its typesetting process is held in
// a long synchronous compile takes that process with it.
TEST(Typeset, AKilledProgramLeavesNoTypesettingProcess) {
    REQUIRE_ENGINE();
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    char program[] = LONG_COMPILE_PROGRAM;
    char* argv[] = {program, nullptr};
    pid_t printer = 0;
    ASSERT_EQ(::posix_spawn(&printer, program, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    char pid_line[32] = {};
    ASSERT_GT(::read(out[0], pid_line, sizeof pid_line - 1), 0);
    ::close(out[0]);

    // The typesetting process appears and gets to its compile (fonts loaded).
    std::vector<pid_t> typesetters;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        typesetters = children_of(printer);
        if (!typesetters.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(typesetters.empty());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    for (const pid_t pid : typesetters) ASSERT_TRUE(still_runs(pid)) << pid;

    ::kill(printer, SIGKILL);
    int status = 0;
    ::waitpid(printer, &status, 0);
    const auto killed = std::chrono::steady_clock::now();
    std::size_t left = typesetters.size();
    while (left > 0 && std::chrono::steady_clock::now() - killed < std::chrono::seconds(20)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        left = static_cast<std::size_t>(std::ranges::count_if(typesetters, still_runs));
    }
    EXPECT_EQ(left, 0u);
    for (const pid_t pid : typesetters)
        if (still_runs(pid)) ::kill(pid, SIGKILL);
}

// Without work the last process ends too, and the next print starts one again.
TEST(Typeset, AfterAQuietSpellNoProcessStaysAndTheNextPrintStartsOne) {
    REQUIRE_ENGINE();
    typesetter::set_rest_after(std::chrono::seconds(1));
    const auto first = typeset({});
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_GE(typesetter::running_processes(), 1u);
    // The processes are looked at once a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (typesetter::running_processes() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(typesetter::running_processes(), 0u);
    typesetter::set_rest_after(typesetter::DEFAULT_REST_AFTER);
    const auto next = typeset({});
    EXPECT_TRUE(next) << next.error().message;
    EXPECT_GE(typesetter::running_processes(), 1u);
}

// A process that ends a print above its rest level stays warm for the next
// print, and ends once it has rested still above that level; one above its
// warm level ends with the print.
TEST(Typeset, AWarmProcessAboveItsRestLevelEndsOnlyWhenItRests) {
    REQUIRE_ENGINE();
    typesetter::shutdown();
    constexpr std::size_t TINY = std::size_t{1} << 20;
    typesetter::set_warm_levels({.rest = TINY, .most = std::numeric_limits<std::size_t>::max()});
    const auto first = typeset({});
    ASSERT_TRUE(first) << first.error().message;
    const auto warm = children_of(::getpid());
    const auto second = typeset({});
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_EQ(warm.size(), 1u);
    EXPECT_EQ(children_of(::getpid()), warm);
    // The processes are looked at once a second.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (typesetter::running_processes() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(typesetter::running_processes(), 0u);

    typesetter::set_warm_levels({.rest = TINY, .most = TINY});
    const auto crowded = typeset({});
    const auto left = typesetter::running_processes();
    typesetter::set_warm_levels({});
    ASSERT_TRUE(crowded) << crowded.error().message;
    EXPECT_EQ(left, 0u);
}

// Waits up to `most` for the typesetting processes to come down to `count`.
std::size_t running_after(std::size_t count, std::chrono::seconds most) {
    const auto deadline = std::chrono::steady_clock::now() + most;
    while (typesetter::running_processes() > count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return typesetter::running_processes();
}

// The process of a print in view stays, with what it memoized, while the
// view keeps the print, however long it rests above its rest level; once
// the print is out of view it rests as any other and ends.
TEST(Typeset, APrintInViewKeepsItsProcessUntilItIsOutOfView) {
    REQUIRE_ENGINE();
    typesetter::shutdown();
    constexpr std::size_t TINY = std::size_t{1} << 20;
    typesetter::set_warm_levels({.rest = TINY, .most = std::numeric_limits<std::size_t>::max()});
    std::optional<InView> view;
    view.emplace("klassisch");
    InView moved = std::move(*view);  // a moved-from hold lets nothing go
    view.reset();
    const auto first = [&] {
        const InView::Typesetting held(moved.id());
        return typeset({});
    }();
    ASSERT_TRUE(first) << first.error().message;
    const auto warm = children_of(::getpid());
    ASSERT_EQ(warm.size(), 1u);
    // Past the idle spell after which a process above its rest level ends.
    std::this_thread::sleep_for(std::chrono::seconds(8));
    EXPECT_EQ(children_of(::getpid()), warm);
    EXPECT_EQ(typesetter::running_processes(), 1u);
    { InView out = std::move(moved); }
    const auto left = running_after(0, std::chrono::seconds(30));
    typesetter::set_warm_levels({});
    EXPECT_EQ(left, 0u);
}

// Only the process that typesets the print in view is held: a print of the
// same layout made at the same time for no view (another tab's, an agent's)
// leaves its process to rest, and so does a print for a hold let go while
// it was typeset. Without work the held process, too, ends after the
// minute the last one stays warm.
TEST(Typeset, OnlyTheProcessOfThePrintInViewIsHeldAndNotForEver) {
    REQUIRE_ENGINE();
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: one process";
    typesetter::shutdown();
    constexpr std::size_t TINY = std::size_t{1} << 20;
    typesetter::set_warm_levels({.rest = TINY, .most = std::numeric_limits<std::size_t>::max()});
    // Two prints at once go to two processes.
    const std::string slow = "#for i in range(1, 300) [Zeile #i: #lorem(30) #parbreak()]\n";
    const InView view("klassisch");
    std::optional<InView> gone;
    gone.emplace("klassisch");
    const auto for_gone = gone->id();
    std::expected<Marked, RenderError> held = std::unexpected(RenderError{});
    std::thread in_view([&] {
        const InView::Typesetting for_view(view.id());
        held = typeset({}, slow);
    });
    const auto other = typeset({}, slow);
    in_view.join();
    ASSERT_TRUE(held) << held.error().message;
    ASSERT_TRUE(other) << other.error().message;
    ASSERT_EQ(typesetter::running_processes(), 2u);
    // The print for no view rests as any process above its rest level.
    EXPECT_EQ(running_after(1, std::chrono::seconds(20)), 1u);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(typesetter::running_processes(), 1u);
    // A print for a hold that is let go before it is answered holds nothing.
    std::thread let_go([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gone.reset();
    });
    const auto late = [&] {
        const InView::Typesetting for_view(for_gone);
        return typeset({}, slow);
    }();
    let_go.join();
    ASSERT_TRUE(late) << late.error().message;
    EXPECT_EQ(typesetter::running_processes(), 2u);
    EXPECT_EQ(running_after(1, std::chrono::seconds(20)), 1u);
    // The held process after a minute's rest, made short.
    typesetter::set_rest_after(std::chrono::seconds(6));
    {
        const InView::Typesetting for_view(view.id());
        ASSERT_TRUE(typeset({}));
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(typesetter::running_processes(), 1u);
    const auto left = running_after(0, std::chrono::seconds(20));
    typesetter::set_rest_after(typesetter::DEFAULT_REST_AFTER);
    typesetter::set_warm_levels({});
    EXPECT_EQ(left, 0u);
}

// A print in view whose memo was dropped before its export (past the warm
// level) holds nothing after it: its process rests at the level it needs,
// as any other.
TEST(Typeset, APrintInViewWithoutItsMemoHoldsNothing) {
    REQUIRE_ENGINE();
    typesetter::shutdown();
    constexpr std::size_t TINY = std::size_t{1} << 20;
    typesetter::set_warm_levels(
        {.rest = TINY, .most = TINY, .held = std::numeric_limits<std::size_t>::max()});
    const InView view("klassisch");
    {
        const InView::Typesetting for_view(view.id());
        ASSERT_TRUE(typeset({}));
    }
    // Kept past its warm level, as a print in view is, but not held.
    EXPECT_EQ(typesetter::running_processes(), 1u);
    const auto left = running_after(0, std::chrono::seconds(20));
    typesetter::set_warm_levels({});
    EXPECT_EQ(left, 0u);
}

}  // namespace
