// Printed invoices judged from outside: qpdf, pdfdetach, pdfinfo and
// pdftotext on the PDFs the print set-up makes.

#include <tovik_print_core/setup.hpp>

#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <morvelpdf_core/format.hpp>
#include <tovik_formats.hpp>
#include <tovik_print_core/invoice.hpp>
#include <tovik_print_core/terms.hpp>
#include <tovik_print_core/testing/outside.hpp>

namespace {

namespace fs = std::filesystem;
using tovik_print_core::setup::PrintSetup;

using tovik_print_core::testing::engine_present;
using tovik_print_core::testing::have;
using tovik_print_core::testing::read_file;
using tovik_print_core::testing::run;

class Scratch {
  public:
    Scratch() {
        dir_ = fs::temp_directory_path() / fmt::format("tovik-print-{}", ::getpid());
        fs::create_directories(dir_);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path operator/(const std::string& name) const { return dir_ / name; }

  private:
    fs::path dir_;
};

struct Word {
    std::size_t page;
    std::string text;
    double x0, y0, x1, y1;
};

std::vector<Word> words_of(const std::string& bbox_html) {
    std::vector<Word> out;
    static const std::regex word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    std::size_t page = 0;
    for (std::size_t at = bbox_html.find("<page "); at != std::string::npos; ++page) {
        const auto next = bbox_html.find("<page ", at + 1);
        const std::string body =
            bbox_html.substr(at, next == std::string::npos ? std::string::npos : next - at);
        for (std::sregex_iterator it(body.begin(), body.end(), word), end; it != end; ++it)
            out.push_back({page, (*it)[5], std::stod((*it)[1]), std::stod((*it)[2]),
                           std::stod((*it)[3]), std::stod((*it)[4])});
        at = next;
    }
    return out;
}

std::string unescape(std::string text) {
    for (auto [from, to] : {std::pair{"&amp;", "&"},
                            {"&lt;", "<"},
                            {"&gt;", ">"},
                            {"&quot;", "\""},
                            {"&apos;", "'"}}) {
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, std::strlen(from), to);
    }
    return text;
}

// A money text as pdftotext writes it: the no-break space as a blank.
std::string as_extracted(const morvelpdf_core::Invoice& model, std::int64_t amount) {
    auto money = morvelpdf_core::format_money(amount, model.currency);
    const std::string nbsp = "\u00a0";
    if (const auto at = money.find(nbsp); at != std::string::npos)
        money.replace(at, nbsp.size(), " ");
    return money;
}

// Letters only, in lower case: how a value and the words printed for it are
// compared (layouts may print in capitals, small capitals or letter-spaced).
std::string squeezed(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (text.substr(i, 3) == "\u200b") {
            i += 2;
            continue;
        }
        if (std::isspace(c)) continue;
        out += static_cast<char>(std::tolower(c));
    }
    return out;
}

// Terms printed as they stand in the invoice (names, identifiers, texts).
bool printed_as_written(std::string_view id) {
    static const char* const IDS[] = {
        "BT-1",  "BT-27", "BT-31", "BT-35", "BT-36",  "BT-162", "BT-37", "BT-38", "BT-40",
        "BT-43", "BT-44", "BT-48", "BT-50", "BT-51",  "BT-163", "BT-52", "BT-53", "BT-55",
        "BT-58", "BT-84", "BT-85", "BT-86", "BT-153", "BT-154", "BT-22"};
    return std::any_of(std::begin(IDS), std::end(IDS),
                       [&](const char* known) { return id == known; });
}

struct Sample {
    std::string theme;
    const char* path;
    bool cii;
};

class PrintedSample : public ::testing::TestWithParam<Sample> {};

TEST_P(PrintedSample, PassesTheOutsideChecks) {
    if (!engine_present())
        GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
    for (const char* tool : {"qpdf", "pdfdetach", "pdfinfo", "pdftotext", "pdffonts"})
        if (!have(tool)) GTEST_SKIP() << tool << " is missing (scripts/setup installs it)";
    const fs::path source = fs::path(TOVIK_ARTEFACTS_DIR) / "samples/cen-en16931" / GetParam().path;
    const auto xml = read_file(source);
    auto read = tovik_formats::read(xml);
    ASSERT_TRUE(read);
    const auto model = tovik_print_core::invoice::convert(read->invoice);
    ASSERT_TRUE(model) << model.error();

    const PrintSetup setup{morvelpdf_pdf::theme::theme(GetParam().theme), {}};
    ASSERT_NE(setup.template_, nullptr) << GetParam().theme;
    auto marked = setup.render(xml);
    ASSERT_TRUE(marked) << marked.error();
    Scratch scratch;
    const auto pdf = scratch / "print.pdf";
    std::ofstream(pdf, std::ios::binary)
        .write(reinterpret_cast<const char*>(marked->pdf.data()),
               static_cast<std::streamsize>(marked->pdf.size()));

    int status = 0;
    const auto check = run(fmt::format("qpdf --check '{}' 2>&1", pdf.string()), status);
    EXPECT_EQ(status, 0) << check;
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;

    const auto saved = scratch / "saved.xml";
    run(fmt::format("pdfdetach -save 1 -o '{}' '{}' 2>&1", saved.string(), pdf.string()), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(run(fmt::format("pdfdetach -list '{}'", pdf.string()), status).find("factur-x.xml") !=
                  std::string::npos,
              true);
    EXPECT_TRUE(read_file(saved) == xml) << "the attached XML differs from the source";

    const auto meta = run(fmt::format("pdfinfo -meta '{}'", pdf.string()), status);
    EXPECT_NE(meta.find("<pdfaid:part>3</pdfaid:part>"), std::string::npos);
    EXPECT_NE(meta.find("<pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos);
    EXPECT_EQ(meta.find("<fx:ConformanceLevel>") != std::string::npos, GetParam().cii);
    if (GetParam().cii) {
        EXPECT_NE(meta.find("<fx:DocumentFileName>factur-x.xml</fx:DocumentFileName>"),
                  std::string::npos);
        EXPECT_NE(meta.find("<pdfaSchema:prefix>fx</pdfaSchema:prefix>"), std::string::npos);
    }

    // Only the engine's own fonts and those the themes carry: no font of
    // this computer finds its way into a print.
    static const char* const OWN_FONTS[] = {
        "LibertinusSerif", "NewCM",          "DejaVuSansMono",  "Archivo",     "Inter",
        "Geist",           "InstrumentSans", "InstrumentSerif", "SourceSans3", "SourceSerif4",
        "IBMPlexSans",     "Newsreader",     "Commissioner",    "Fraunces",    "Literata",
        "PublicSans",      "Bitter",         "SchibstedGrotesk"};
    std::istringstream fonts(run(fmt::format("pdffonts '{}'", pdf.string()), status));
    std::string font_line;
    for (int row = 0; std::getline(fonts, font_line); ++row) {
        if (row < 2) continue;
        auto name = font_line.substr(0, font_line.find(' '));
        if (const auto plus = name.find('+'); plus != std::string::npos) name.erase(0, plus + 1);
        EXPECT_TRUE(std::any_of(std::begin(OWN_FONTS), std::end(OWN_FONTS),
                                [&](const char* own) { return name.starts_with(own); }))
            << "font from elsewhere: " << font_line;
    }

    // The printed figures are the invoice's own.
    const auto text = run(fmt::format("pdftotext -layout '{}' -", pdf.string()), status);
    EXPECT_NE(text.find(model->number), std::string::npos) << "BT-1 " << model->number;
    const auto& t = model->totals;
    ASSERT_TRUE(t.amount_due);
    for (const auto* total :
         {&t.line_net_total, &t.allowance_total, &t.charge_total, &t.total_without_vat,
          &t.vat_total, &t.total_with_vat, &t.paid_amount, &t.rounding_amount, &t.amount_due})
        if (*total) {
            const auto money = as_extracted(*model, **total);
            EXPECT_NE(text.find(money), std::string::npos) << money;
        }
    for (const auto& row : model->vat) {
        EXPECT_NE(text.find(as_extracted(*model, row.tax)), std::string::npos);
        EXPECT_NE(text.find(as_extracted(*model, row.taxable)), std::string::npos);
    }

    // Every mark holds words of the page (their middles lie in its box), and
    // the number's mark holds the number.
    const auto words = words_of(run(fmt::format("pdftotext -bbox '{}' -", pdf.string()), status));
    const auto sizes = std::pair{595.276, 841.89};
    ASSERT_FALSE(marked->marks.empty());
    bool number_seen = false;
    const auto terms = tovik_print_core::terms::collect(read->invoice, read->binding);
    std::size_t compared = 0;
    for (const auto& mark : marked->marks) {
        const double x0 = mark.x * sizes.first - 1, x1 = (mark.x + mark.width) * sizes.first + 1;
        const double y0 = mark.y * sizes.second - 1, y1 = (mark.y + mark.height) * sizes.second + 1;
        std::string inside;
        for (const auto& w : words)
            if (const double mx = (w.x0 + w.x1) / 2, my = (w.y0 + w.y1) / 2;
                w.page == mark.page && mx >= x0 && mx <= x1 && my >= y0 && my <= y1)
                inside += (inside.empty() ? "" : " ") + unescape(w.text);
        EXPECT_FALSE(inside.empty()) << mark.key;
        // The words in a value's box are the value's own: all of it, or one
        // of its lines when it wraps.
        for (const auto& term : terms)
            if (term.key == mark.key && printed_as_written(term.id)) {
                const auto value = squeezed(term.value), words = squeezed(inside);
                EXPECT_TRUE(!words.empty() &&
                            (value.find(words) != std::string::npos || words.starts_with(value)))
                    << mark.key << ": \"" << inside << "\" for \"" << term.value << "\"";
                ++compared;
            }
        if (mark.key.starts_with("/BT-1#")) {
            number_seen = true;
            EXPECT_EQ(inside, model->number);
        }
    }
    EXPECT_TRUE(number_seen);
    EXPECT_GT(compared, 5u);
}

std::vector<Sample> samples() {
    // Every layout prints a UBL invoice with three VAT groups, document
    // allowances and charges, and a CII invoice; one prints a credit note.
    std::vector<Sample> out;
    for (const auto& theme : morvelpdf_pdf::theme::themes()) {
        const std::string id(theme.id);
        out.push_back({id, "ubl/examples/ubl-tc434-example1.xml", false});
        out.push_back({id, "ubl/examples/ubl-tc434-example2.xml", false});
        out.push_back({id, "cii/examples/CII_example1.xml", true});
    }
    out.push_back({"klassisch", "ubl/examples/ubl-tc434-creditnote1.xml", false});
    out.push_back({"klassisch", "cii/examples/CII_business_example_01.xml", true});
    return out;
}

std::string sample_name(const ::testing::TestParamInfo<Sample>& info) {
    std::string name = info.param.theme + "_" + fs::path(info.param.path).stem().string();
    for (auto& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Layouts, PrintedSample, ::testing::ValuesIn(samples()), sample_name);

}  // namespace
