#include "tools/print.hpp"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <tovik_examples/examples.hpp>
#include <tovik_print_core/setup.hpp>

#include "text.hpp"
#include "tools/tools.hpp"
#include "tools_fixture.hpp"

namespace print = tovik_mcp::tools::print;
namespace tools = tovik_mcp::tools;
namespace fs = std::filesystem;
using morvelpdf_pdf::theme::FieldKind;
using morvelpdf_pdf::theme::Theme;
using morvelpdf_pdf::theme::ThemeField;
using tools_fixture::example;
using tools_fixture::slurp;
using tools_fixture::ToolCalls;
using tovik_mcp::root::Roots;
using tovik_mcp::session::Session;
using tovik_mcp::tools::Json;

namespace {

// The output and exit status of a shell command; nothing when the program is
// not installed.
struct Run {
    int status = -1;
    std::string out;
};
std::optional<Run> run(const std::string& program, const std::string& arguments) {
    if (std::system(fmt::format("command -v {} >/dev/null 2>&1", program).c_str()) != 0)
        return std::nullopt;
    Run result;
    FILE* pipe = ::popen(fmt::format("{} {} 2>&1", program, arguments).c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    char buffer[4096];
    while (auto n = std::fread(buffer, 1, sizeof buffer, pipe)) result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string quoted(const fs::path& path) { return fmt::format("'{}'", path.string()); }

struct Pixels {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};
Pixels decode(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Pixels out;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return out;
    image.format = PNG_FORMAT_RGBA;
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) return {};
    out.width = image.width;
    out.height = image.height;
    return out;
}

Theme layout(std::string_view id, std::string name, std::vector<ThemeField> fields = {}) {
    Theme out;
    out.id = id;
    out.name = std::move(name);
    out.fields = std::move(fields);
    return out;
}

constexpr std::string_view TYPST_PACKAGE = "@myriaddreamin/typst-ts-node-compiler";

// Where the typesetting process looks for its npm packages.
fs::path node_modules() {
    if (const char* dir = std::getenv("TOVIK_NODE_MODULES"); dir && *dir) return dir;
    return TOVIK_NODE_MODULES_DIR;
}

bool typst_installed() { return fs::exists(node_modules() / TYPST_PACKAGE); }

// A session under a temporary root, the sample invoices open in it, and the
// PDF of each printed once for the whole suite.
struct Print : ToolCalls {
    static inline fs::path dir;
    static inline std::unique_ptr<Session> session;

    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / fmt::format("tovik-mcp-print-{}", ::getpid());
        fs::create_directories(dir);
        dir = fs::canonical(dir);
        session = std::make_unique<Session>(Session{{}, {}, Roots::of({dir.string()}), nullptr});
        for (auto [name, format] : {std::pair{"ubl", "en16931-ubl"}, {"cii", "en16931-cii"}})
            EXPECT_TRUE(tools::call(*session, "open_document",
                                    Json{{"xml", example(format)}, {"name", name}}));
    }
    static void TearDownTestSuite() {
        session.reset();
        fs::remove_all(dir);
    }

    Session& called() override { return *session; }
    // Printing needs the Typst package; without it there is nothing to test.
    void SetUp() override {
        if (!typst_installed())
            GTEST_SKIP() << "the npm package " << TYPST_PACKAGE << " is not installed under "
                         << node_modules() << " (scripts/setup installs it)";
    }
    // The document printed to a file of the suite's root, once.
    const tools::Reply& printed(std::string_view name) {
        static std::map<std::string, tools::Reply, std::less<>> done;
        auto it = done.find(name);
        if (it == done.end()) {
            auto path = dir / fmt::format("{}.pdf", name);
            it = done.emplace(std::string(name),
                              ok("render_pdf", {{"document", name}, {"path", path.string()}}))
                     .first;
        }
        return it->second;
    }
};

}  // namespace

TEST(PrintTools, Definitions) {
    std::vector<std::string> names;
    std::vector<tools::Reach> reaches;
    for (const auto& tool : print::tools()) {
        names.push_back(tool.name);
        reaches.push_back(tool.reach);
        EXPECT_NE(print::handler(tool.name), nullptr);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"list_print_templates", "render_pdf", "render_page"}));
    EXPECT_EQ(reaches, (std::vector<tools::Reach>{tools::Reach::Reads, tools::Reach::DestroysFiles,
                                                  tools::Reach::Reads}));
    EXPECT_EQ(print::tools()[0].schema.dump(),
              R"({"type":"object","additionalProperties":false,"properties":{}})");
    const auto definitions = print::tools();
    const auto& render_page = definitions[2].schema["properties"];
    EXPECT_EQ(render_page["fields"]["additionalProperties"].dump(), R"({"type":"string"})");
    EXPECT_EQ(
        render_page["scale"].dump(),
        R"({"type":"number","description":"How large, 1 being the page at its own size. Above 4 is refused: a picture nobody can read past is bytes for nothing.","minimum":0.25,"maximum":4})");
    EXPECT_EQ(definitions[1].schema["required"], Json::array({"document"}));
}

TEST(PrintTools, LayoutList) {
    auto none = print::templates({});
    EXPECT_EQ(none.text, "0 layouts\n");
    EXPECT_EQ(none.structured->dump(), R"({"templates":[]})");

    const Theme layouts[] = {
        layout("twelve-chars", "Twelve",
               {{"logo", "Logo", std::nullopt, FieldKind::Image},
                {"thanks", "Danke", "ja", FieldKind::Switch}}),
        layout("short", "Short"),
    };
    auto answer = print::templates(layouts);
    EXPECT_EQ(answer.text,
              "2 layouts\n"
              "  twelve-chars Twelve — logo (image, Logo), thanks (switch, Danke)\n"
              "  short        Short");
    EXPECT_EQ(
        answer.structured->dump(),
        R"({"templates":[{"id":"twelve-chars","name":"Twelve","fields":[{"key":"logo","kind":"image","label":"Logo","default":null},{"key":"thanks","kind":"switch","label":"Danke","default":"ja"}]},{"id":"short","name":"Short","fields":[]}]})");
    EXPECT_TRUE(print::templates(std::span(layouts, 1)).text.starts_with("1 layouts\n"));

    // The built-in ones, with their English names.
    auto built_in = print::templates(tovik_print_core::setup::templates());
    EXPECT_NE(built_in.text.find("\n  klassisch    Classic — logo (image, Logo), footer "
                                 "(multiline, Footer), thanks (switch, Thank-you line)\n"),
              std::string::npos)
        << built_in.text;
}

TEST(PrintTools, TemplateChoice) {
    const Theme with_default[] = {layout("kontor", "Kontor"), layout("klassisch", "Klassisch")};
    const Theme without[] = {layout("kontor", "Kontor"), layout("mono", "Mono")};
    struct Case {
        std::span<const Theme> layouts;
        Json arguments;
        std::variant<std::string_view, std::string> chosen;  // id, or the refusal
    };
    const Case cases[] = {
        {with_default, Json::object(), std::string_view("klassisch")},
        {with_default, {{"template", 3}}, std::string_view("klassisch")},
        {without, Json::object(), std::string_view("kontor")},
        {with_default, {{"template", "kontor"}}, std::string_view("kontor")},
        {with_default,
         {{"template", "Kontor"}},
         std::string("Kontor is no layout here. `list_print_templates` names them all.")},
        {{}, Json::object(), std::string("no layout is built in")},
    };
    for (const auto& c : cases) {
        auto chosen = print::template_of(c.arguments, c.layouts);
        if (const auto* id = std::get_if<std::string_view>(&c.chosen)) {
            ASSERT_TRUE(chosen) << c.arguments.dump();
            EXPECT_EQ((*chosen)->id, *id);
        } else {
            ASSERT_FALSE(chosen) << c.arguments.dump();
            EXPECT_EQ(chosen.error(), std::get<std::string>(c.chosen));
        }
    }
}

TEST(PrintTools, FieldValues) {
    const auto with = layout("x", "Layout X",
                             {{"footer", "Footer", std::nullopt, FieldKind::MultiLine},
                              {"accent", "Accent", std::nullopt, FieldKind::Colour},
                              {"thanks", "Thanks", std::nullopt, FieldKind::Switch},
                              {"logo", "Logo", std::nullopt, FieldKind::Image},
                              {"title", "Title", std::nullopt, FieldKind::Text}});
    struct Case {
        Json fields;
        std::variant<print::Values, std::string> result;
    };
    const Case cases[] = {
        {Json::object(), print::Values{}},
        {{{"accent", "1f4b99"}}, print::Values{{"accent", "#1f4b99"}}},
        {{{"accent", " #1F4B99 "}}, print::Values{{"accent", "#1F4B99"}}},
        {{{"accent", "#abc"}, {"title", 12.5}},
         print::Values{{"accent", "#abc"}, {"title", "12.5"}}},
        {{{"accent", "abcd1234"}}, print::Values{{"accent", "#abcd1234"}}},
        {{{"accent", "##abc"}}, "`accent` is a colour like `#1f4b99`, not `##abc`."},
        {{{"accent", "#12345"}}, "`accent` is a colour like `#1f4b99`, not `#12345`."},
        {{{"accent", "1234567"}}, "`accent` is a colour like `#1f4b99`, not `1234567`."},
        {{{"accent", "123456789"}}, "`accent` is a colour like `#1f4b99`, not `123456789`."},
        {{{"accent", "12g"}}, "`accent` is a colour like `#1f4b99`, not `12g`."},
        {{{"accent", "   "}}, print::Values{{"accent", "   "}}},
        {{{"thanks", true}}, print::Values{{"thanks", "true"}}},
        {{{"thanks", " YES "}}, print::Values{{"thanks", "true"}}},
        {{{"thanks", "Nein"}}, print::Values{{"thanks", "false"}}},
        {{{"thanks", 0}}, print::Values{{"thanks", "false"}}},
        {{{"thanks", 2}}, "`thanks` is on or off — `true` or `false` — not `2`."},
        {{{"thanks", " \t"}}, print::Values{{"thanks", " \t"}}},
        {{{"footer", "  line one\n"}}, print::Values{{"footer", "  line one\n"}}},
        {{{"logo", " logo.png "}}, print::Values{{"logo", " logo.png "}}},
        {{{"title", nullptr}}, "`title` is a value, not null"},
        {{{"title", Json::array({1})}}, "`title` is a value, not [1]"},
        {{{"accent", "#abc"}, {"colour", "red"}},
         "Layout X has no field `colour`. It takes `footer` (multiline), `accent` (color), "
         "`thanks` (switch), `logo` (a path to an image), `title` (text)."},
        {{{"thanks", "maybe"}, {"accent", "#abc"}},
         "`thanks` is on or off — `true` or `false` — not `maybe`."},
    };
    for (const auto& c : cases) {
        auto values = print::values_of(Json{{"fields", c.fields}}, with);
        if (const auto* expected = std::get_if<print::Values>(&c.result)) {
            ASSERT_TRUE(values) << c.fields.dump() << ": " << values.error();
            EXPECT_EQ(*values, *expected) << c.fields.dump();
        } else {
            ASSERT_FALSE(values) << c.fields.dump();
            EXPECT_EQ(values.error(), std::get<std::string>(c.result));
        }
    }
    EXPECT_EQ(print::values_of(Json::object(), with), print::Values{});
    for (const auto& wrong : {Json::array(), Json("a=b")})
        EXPECT_EQ(print::values_of(Json{{"fields", wrong}}, with).error(),
                  "`fields` is an object of keys and values.");
    EXPECT_EQ(print::values_of(Json{{"fields", {{"a", "b"}}}}, layout("y", "Plain")).error(),
              "Plain has no field `a`. It takes no fields at all.");
}

TEST(PrintTools, CountsInWords) {
    morvelpdf_pdf::Marked none;
    EXPECT_EQ(print::page_count(none), 0u);
    EXPECT_EQ(print::pages(none), "0 pages");
    morvelpdf_pdf::Marked first;
    first.marks.push_back({"/BT-1", 0, 0, 0, 0, 0});
    first.lines.push_back({"a", {}, 0, 0, 0});
    EXPECT_EQ(print::pages(first), "1 page");
    first.lines.push_back({"b", {}, 1, 0, 0});
    EXPECT_EQ(print::page_count(first), 2u);
    EXPECT_EQ(print::pages(first), "2 pages");
    EXPECT_EQ(print::marks(0), "0 marks");
    EXPECT_EQ(print::marks(1), "1 mark");
    EXPECT_EQ(print::marks(2), "2 marks");
}

TEST(PrintTools, BytesOverTheCapAreNotAnswered) {
    EXPECT_EQ(print::too_large_to_answer("inv", "Classic", std::size_t{32} << 20), std::nullopt);
    EXPECT_EQ(print::too_large_to_answer("inv", "Classic", (std::size_t{32} << 20) + 1),
              "inv set in Classic comes to 32769 KB, more than the 32 MiB an answer may carry. "
              "Without `bytes` it goes to the `path` alone.");
}

TEST_F(Print, RenderPdfRefusalsInTheirOrder) {
    const auto outside = dir.parent_path() / "outside.pdf";
    struct Case {
        Json arguments;
        std::string refusal;
    };
    const Case cases[] = {
        {{{"template", "nope"}}, "`document` is missing: which document is meant?"},
        {{{"document", "gone"}, {"template", "nope"}, {"fields", 1}},
         "nope is no layout here. `list_print_templates` names them all."},
        {{{"document", "gone"}, {"fields", 1}}, "`fields` is an object of keys and values."},
        {{{"document", "gone"}, {"bytes", false}},
         "`path` is missing: a PDF comes out as a file. Ask for `bytes` instead to have it "
         "through the protocol."},
        {{{"document", "gone"}, {"path", outside.string()}},
         fmt::format("{}: outside what this server may touch. Files under {}, and nowhere else.",
                     outside.string(), dir.string())},
        {{{"document", "gone"}, {"bytes", true}},
         "gone is not open. `list_documents` says what is open."},
        {{{"document", "ubl"}, {"bytes", true}, {"fields", {{"logo", "/etc/hostname"}}}},
         fmt::format("Logo: /etc/hostname: outside what this server may touch. Files under {}, "
                     "and nowhere else.",
                     dir.string())},
    };
    for (const auto& c : cases) EXPECT_EQ(refused("render_pdf", c.arguments), c.refusal);
    EXPECT_FALSE(fs::exists(outside));

    // Links that lead out of the root, as a folder on the way or as the file.
    const auto away = dir.parent_path() / fmt::format("tovik-mcp-away-{}", ::getpid());
    fs::create_directories(away);
    fs::create_directory_symlink(away, dir / "away");
    std::ofstream(away / "linked.pdf") << "outside";
    fs::create_symlink(away / "linked.pdf", dir / "linked.pdf");
    fs::create_symlink(away / "dangling.pdf", dir / "dangling.pdf");
    fs::create_symlink("dangling.pdf", dir / "chained.pdf");
    for (const auto& path :
         {dir / "away" / "out.pdf", dir / "linked.pdf", dir / "dangling.pdf", dir / "chained.pdf"})
        EXPECT_TRUE(refused("render_pdf", {{"document", "ubl"}, {"path", path.string()}})
                        .ends_with(fmt::format(
                            ": outside what this server may touch. Files under {}, and nowhere "
                            "else.",
                            dir.string())))
            << path;
    EXPECT_EQ(slurp(away / "linked.pdf"), "outside");
    EXPECT_FALSE(fs::exists(away / "out.pdf"));
    EXPECT_FALSE(fs::exists(away / "dangling.pdf"));
    fs::remove_all(away);
}

TEST_F(Print, RenderPdfWritesTheInvoiceWithItsXml) {
    const auto& answer = printed("ubl");
    const auto path = dir / "ubl.pdf";
    const auto pdf = slurp(path);
    ASSERT_TRUE(pdf.starts_with("%PDF-"));
    ASSERT_TRUE(answer.structured);
    const auto& data = *answer.structured;
    const auto marks = data["marks"].size();
    std::vector<std::string> lines;
    std::stringstream in(answer.text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u) << answer.text;
    const auto pages = data["pages"].get<std::size_t>();
    EXPECT_EQ(lines[0], fmt::format("ubl set in Classic — {} marks on {} {}, {} KB", marks, pages,
                                    pages == 1 ? "page" : "pages", (pdf.size() + 1023) / 1024));
    EXPECT_EQ(lines[1], fmt::format("Written to {}", path.string()));
    EXPECT_EQ(lines[2],
              "Attached as `factur-x.xml`, but this is no Factur-X / ZUGFeRD: Factur-X "
              "is CII and this invoice is not; the file carries no Factur-X metadata.");
    std::vector<std::string> keys;
    for (const auto& [key, value] : data.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"document", "template", "path", "size", "pages",
                                              "facturx", "marks"}));
    EXPECT_EQ(data["size"], pdf.size());
    EXPECT_EQ(data["facturx"], false);
    ASSERT_GT(marks, 1u);
    for (const auto& mark : data["marks"]) {
        ASSERT_EQ(mark.size(), 6u);
        EXPECT_TRUE(mark["page"].is_number_unsigned());
        // Cut at the page's edge, as single-precision fractions.
        EXPECT_LE(mark["x"].get<double>() + mark["w"].get<double>(), 1.0 + 1e-6);
        EXPECT_LE(mark["y"].get<double>() + mark["h"].get<double>(), 1.0 + 1e-6);
    }

    // The outside readers: the attachment is the document's text, the file
    // is sound.
    const auto xml = session->find("ubl")->history.document();
    if (auto detached = run(
            "pdfdetach", fmt::format("-save 1 -o {} {}", quoted(dir / "out.xml"), quoted(path)))) {
        EXPECT_EQ(detached->status, 0) << detached->out;
        EXPECT_EQ(slurp(dir / "out.xml"), xml);
    }
    if (auto checked = run("qpdf", fmt::format("--check {}", quoted(path)))) {
        EXPECT_EQ(checked->status, 0) << checked->out;
        EXPECT_NE(checked->out.find("No syntax or stream encoding errors"), std::string::npos);
    }
}

TEST_F(Print, FacturXOnlyForCiiWithTheMetadata) {
    const auto& cii = printed("cii");
    ASSERT_TRUE(cii.structured);
    EXPECT_EQ((*cii.structured)["facturx"], true);
    EXPECT_EQ(std::count(cii.text.begin(), cii.text.end(), '\n'), 1) << cii.text;

    const auto ubl_pdf = slurp(dir / "ubl.pdf");
    const auto cii_pdf = slurp(dir / "cii.pdf");
    const auto cii_xml = session->find("cii")->history.document();
    const auto ubl_xml = session->find("ubl")->history.document();
    EXPECT_EQ(print::short_of_factur_x(cii_pdf, cii_xml), std::nullopt);
    EXPECT_EQ(print::short_of_factur_x(cii_pdf, ubl_xml),
              "Attached as `factur-x.xml`, but this is no Factur-X / ZUGFeRD: Factur-X is CII "
              "and this invoice is not.");
    // The namespace's text in the bytes is no metadata: a comment after the
    // end of the file carries it, the XMP packet does not.
    EXPECT_EQ(print::short_of_factur_x(ubl_pdf + "% urn:factur-x.eu:1p0:en16931\n", cii_xml),
              "Attached as `factur-x.xml`, but this is no Factur-X / ZUGFeRD: the file carries "
              "no Factur-X metadata.");
    EXPECT_EQ(print::short_of_factur_x("no pdf", "<x/>"),
              "Attached as `factur-x.xml`, but this is no Factur-X / ZUGFeRD: Factur-X is CII "
              "and this invoice is not; the file carries no Factur-X metadata.");
}

TEST_F(Print, AnImageFieldLargerThanAFileTheServerOpensIsRefused) {
    // Sparse: the size is refused before anything is read.
    const auto huge = dir / "huge.png";
    { std::ofstream(huge) << "x"; }
    fs::resize_file(huge, (std::size_t{64} << 20) + 1);
    EXPECT_EQ(
        refused("render_pdf",
                {{"document", "ubl"}, {"bytes", true}, {"fields", {{"logo", huge.string()}}}}),
        fmt::format("Logo: {}: larger than 64 MiB, more than an invoice takes", huge.string()));
    fs::remove(huge);
}

TEST_F(Print, RenderPdfBytesAndReplacingWrites) {
    const auto path = dir / "kept.pdf";
    { std::ofstream(path) << "old"; }
    ::chmod(path.c_str(), 0640);
    auto answer = ok("render_pdf", {{"document", "cii"}, {"path", path.string()}, {"bytes", true}});
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(answer.structured);
    EXPECT_EQ(answer.structured->back(), tovik_mcp::text::base64(slurp(path)));
    EXPECT_EQ(std::prev(answer.structured->end()).key(), "bytes");
    EXPECT_FALSE(fs::exists(dir / "kept.pdf.tovik-tmp"));

    answer = ok("render_pdf", {{"document", "cii"}, {"bytes", true}});
    EXPECT_NE(answer.text.find("\nNot written: the bytes are in the answer."), std::string::npos);
    ASSERT_TRUE(answer.structured);
    EXPECT_TRUE((*answer.structured)["path"].is_null());

    // A link planted at the temporary sibling stops the write.
    const auto target = dir / "planted.pdf";
    { std::ofstream(target) << "before"; }
    fs::create_symlink(dir / "elsewhere", dir / "planted.pdf.tovik-tmp");
    auto refusal = refused("render_pdf", {{"document", "cii"}, {"path", target.string()}});
    EXPECT_FALSE(refusal.empty());
    EXPECT_EQ(slurp(target), "before");
    EXPECT_FALSE(fs::exists(dir / "elsewhere"));
}

TEST_F(Print, RenderPageArguments) {
    struct Case {
        Json scale;
        std::string refusal;
    };
    const Case refusals[] = {
        {0.24, "`scale` is between 0.25 and 4, not 0.24. At 1 the page is its own size."},
        {4.01, "`scale` is between 0.25 and 4, not 4.01. At 1 the page is its own size."},
        {0, "`scale` is between 0.25 and 4, not 0. At 1 the page is its own size."},
        {1e300,
         fmt::format("`scale` is between 0.25 and 4, not 1{}. At 1 the page is its own size.",
                     std::string(300, '0'))},
        {-0.5, "`scale` is between 0.25 and 4, not -0.5. At 1 the page is its own size."},
        {1.5e-7, "`scale` is between 0.25 and 4, not 0.00000015. At 1 the page is its own size."},
        {-12, "`scale` is between 0.25 and 4, not -12. At 1 the page is its own size."},
        {"2", "`scale` is a number, not \"2\""},
        {nullptr, "`scale` is a number, not null"},
    };
    // Refused before the document is looked for.
    for (const auto& c : refusals)
        EXPECT_EQ(refused("render_page", {{"document", "gone"}, {"scale", c.scale}}), c.refusal);

    const struct {
        Json page;
        std::string_view refusal;
    } mistyped_pages[] = {
        {-1, "render_page: `page` is 0 at least, not -1."},
        {1.5, "render_page: `page` takes a whole number, not 1.5."},
        {"1", "render_page: `page` takes a whole number, not \"1\"."},
    };
    for (const auto& c : mistyped_pages)
        EXPECT_EQ(refused("render_page", {{"document", "ubl"}, {"page", c.page}}), c.refusal);
    for (const auto& page : {Json(0), Json(0.0)}) {
        auto answer = ok("render_page", {{"document", "ubl"}, {"page", page}, {"scale", 0.25}});
        ASSERT_TRUE(answer.structured) << page.dump();
        EXPECT_EQ((*answer.structured)["page"], 0) << page.dump();
        EXPECT_EQ(answer.text.find('\n'), std::string::npos) << answer.text;
        EXPECT_TRUE(answer.text.starts_with("ubl set in Classic — page 1 of ")) << answer.text;
        EXPECT_NE(answer.text.find(" pixels at 0.25×, "), std::string::npos);
    }
    auto last = ok("render_page", {{"document", "ubl"}, {"page", 7}, {"scale", 4}});
    ASSERT_TRUE(last.structured);
    const auto pages = (*last.structured)["pages"].get<std::size_t>();
    EXPECT_EQ((*last.structured)["page"], pages - 1);
    EXPECT_NE(last.text.find(fmt::format("— page {} of {}, ", pages, pages)), std::string::npos);
    EXPECT_TRUE(last.text.ends_with(
        fmt::format("\nPage 8 was asked for; this document is set on "
                    "{}.",
                    pages == 1 ? std::string("1 page") : fmt::format("{} pages", pages))))
        << last.text;
    EXPECT_EQ((*last.structured)["scale"], 4);
}

TEST_F(Print, RenderPageMatchesTheOutsideRasteriser) {
    auto answer = ok("render_page", {{"document", "ubl"}, {"scale", 0.5}});
    ASSERT_TRUE(answer.image);
    EXPECT_EQ(answer.image->mime, "image/png");
    ASSERT_TRUE(answer.structured);
    const auto& data = *answer.structured;
    std::vector<std::string> keys;
    for (const auto& [key, value] : data.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"document", "template", "page", "pages", "width",
                                              "height", "scale", "size", "marks"}));
    EXPECT_EQ(data["size"], answer.image->bytes.size());
    EXPECT_EQ(data["scale"], 0.5);
    ASSERT_FALSE(data["marks"].empty());
    for (const auto& mark : data["marks"]) EXPECT_FALSE(mark.contains("page"));
    const auto ours = decode(answer.image->bytes);
    EXPECT_EQ(ours.width, data["width"]);
    EXPECT_EQ(ours.height, data["height"]);

    const auto png = dir / "page.png";
    std::ofstream(png, std::ios::binary) << answer.image->bytes;
    if (auto checked = run("pngcheck", quoted(png))) {
        EXPECT_EQ(checked->status, 0) << checked->out;
        EXPECT_NE(
            checked->out.find(fmt::format("({}x{}, 32-bit RGB+alpha", ours.width, ours.height)),
            std::string::npos)
            << checked->out;
    }
    // The same page of the same PDF through poppler's own rasteriser at 36 dpi.
    const auto pdf = dir / "page.pdf";
    ok("render_pdf", {{"document", "ubl"}, {"path", pdf.string()}});
    auto theirs_file = dir / "theirs";
    auto rendered = run("pdftoppm", fmt::format("-r 36 -f 1 -l 1 -singlefile -png {} {}",
                                                quoted(pdf), quoted(theirs_file)));
    if (!rendered) GTEST_SKIP() << "pdftoppm is not installed";
    ASSERT_EQ(rendered->status, 0) << rendered->out;
    const auto theirs = decode(slurp(dir / "theirs.png"));
    ASSERT_EQ(theirs.width, ours.width);
    ASSERT_EQ(theirs.height, ours.height);
    std::uint64_t difference = 0;
    for (std::size_t i = 0; i < ours.rgba.size(); ++i)
        difference += static_cast<std::uint64_t>(std::abs(ours.rgba[i] - theirs.rgba[i]));
    const double mean = static_cast<double>(difference) / static_cast<double>(ours.rgba.size());
    EXPECT_LT(mean, 2.0) << "mean difference per channel";
}

TEST_F(Print, PdfTextOfAPrintedInvoiceMatchesTheOutsideReader) {
    printed("cii");
    const auto path = dir / "cii.pdf";
    ok("open_document", {{"path", path.string()}, {"name", "printed"}});
    EXPECT_TRUE(
        ok("document_diff", {{"document", "printed"}}).text.ends_with("\nNothing differs."));
    auto answer = ok("pdf_text", {{"document", "printed"}});
    ASSERT_TRUE(answer.structured);
    const auto& lines = (*answer.structured)["lines"];
    ASSERT_GT(lines.size(), 10u);

    auto layout = run("pdftotext", fmt::format("-bbox-layout {} -", quoted(path)));
    if (!layout) GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_EQ(layout->status, 0);
    // Lines of the outside reader: the words of each <line>, with the page
    // height to scale the top edge.
    struct Theirs {
        std::size_t page;
        std::string text;
        double top;
    };
    std::vector<Theirs> theirs;
    struct Word {
        std::size_t page;
        std::string text;
        double x, top;
    };
    std::vector<Word> their_words;
    const std::regex page_re(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    const std::regex line_re(R"re(<line xMin="[0-9.]+" yMin="([0-9.]+)")re");
    const std::regex word_re(R"re(<word xMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    std::stringstream in(layout->out);
    double width = 1, height = 1;
    std::size_t page = 0;
    bool first_page = true;
    for (std::string row; std::getline(in, row);) {
        std::smatch m;
        if (std::regex_search(row, m, page_re)) {
            if (!first_page) ++page;
            first_page = false;
            width = std::stod(m[1]);
            height = std::stod(m[2]);
        } else if (std::regex_search(row, m, line_re)) {
            theirs.push_back({page, {}, std::stod(m[1]) / height});
        } else if (std::regex_search(row, m, word_re) && !theirs.empty()) {
            auto& text = theirs.back().text;
            text += (text.empty() ? "" : " ") + m[2].str();
            their_words.push_back({page, m[2].str(), std::stod(m[1]) / width, theirs.back().top});
        }
    }
    auto unescape = [](std::string text) {
        for (auto [from, to] : {std::pair{"&amp;", "&"},
                                {"&lt;", "<"},
                                {"&gt;", ">"},
                                {"&quot;", "\""},
                                {"&apos;", "'"}}) {
            for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at))
                text.replace(at, std::string_view(from).size(), to);
        }
        return text;
    };
    // The outside reader splits a baseline into columns where the extraction
    // keeps one line: every word of a line must stand on that page at the
    // same height in the outside reader's lines, and the words add up.
    auto words = [](const std::string& text) {
        std::vector<std::string> out;
        std::stringstream in(text);
        for (std::string word; in >> word;) out.push_back(word);
        return out;
    };
    std::size_t ours_words = 0, theirs_words = 0, matched = 0;
    for (const auto& other : theirs) theirs_words += words(unescape(other.text)).size();
    for (const auto& line : lines) {
        std::multiset<std::string> there;
        for (const auto& other : theirs)
            if (other.page == line["page"] && std::abs(other.top - line["y"].get<double>()) < 0.01)
                for (auto& word : words(unescape(other.text))) there.insert(word);
        for (const auto& word : words(line["text"].get<std::string>())) {
            ++ours_words;
            if (auto it = there.find(word); it != there.end()) {
                there.erase(it);
                ++matched;
            } else {
                ADD_FAILURE() << word << " of " << line.dump();
            }
        }
    }
    EXPECT_EQ(matched, ours_words);
    EXPECT_EQ(ours_words, theirs_words);

    // Each line starts where the outside reader has its first word.
    for (const auto& line : lines) {
        const auto first = words(line["text"].get<std::string>()).front();
        const bool placed = std::any_of(their_words.begin(), their_words.end(), [&](const Word& w) {
            return w.page == line["page"] && unescape(w.text) == first &&
                   std::abs(w.top - line["y"].get<double>()) < 0.01 &&
                   std::abs(w.x - line["x"].get<double>()) < 0.002;
        });
        EXPECT_TRUE(placed) << line.dump();
    }
}

// A page past the last is named as the call asked for it: counted from 1
// while a page number holds it, else as the call wrote it.
TEST_F(Print, APagePastTheLastIsNamedAsAskedFor) {
    const struct {
        Json page;
        std::string_view asked;
    } cases[] = {
        {7, "Page 8 was asked for"},
        {std::numeric_limits<std::uint64_t>::max(), "Page 18446744073709551616 was asked for"},
        {1e19, "Page 10000000000000000001 was asked for"},
        {1e308, "`page` 1e+308 was asked for"},
    };
    for (const auto& c : cases) {
        auto answer = ok("render_page", {{"document", "ubl"}, {"page", c.page}, {"scale", 0.25}});
        const auto line = answer.text.substr(answer.text.find('\n') + 1);
        EXPECT_TRUE(line.starts_with(fmt::format("{}; this document is set on ", c.asked)))
            << c.page.dump() << ": " << answer.text;
    }
}
