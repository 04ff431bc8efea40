// What a print says the document is, and whether the figures of each
// position give its amount: every layout, read back with pdftotext and
// pdfinfo.

#include <tovik_print_core/invoice.hpp>
#include <tovik_print_core/setup.hpp>
#include <tovik_print_core/testing/outside.hpp>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <money/decimal.hpp>
#include <tovik_formats.hpp>

namespace print_content_test {

namespace fs = std::filesystem;
using money::decimal::Decimal;
using tovik_print_core::setup::PrintSetup;
using tovik_print_core::testing::read_file;
using tovik_print_core::testing::run;

std::string sample(const std::string& path) {
    return read_file(fs::path(TOVIK_ARTEFACTS_DIR) / "samples/cen-en16931" / path);
}

struct Printed {
    std::string text;    // pdftotext in reading order
    std::string layout;  // pdftotext -layout
    std::string title;   // the PDF's title, as pdfinfo reads it
};

void print(const std::string& theme, const std::string& xml, Printed& out) {
    if (!tovik_print_core::testing::engine_present())
        GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
    for (const char* tool : {"pdftotext", "pdfinfo"})
        if (!tovik_print_core::testing::have(tool))
            GTEST_SKIP() << tool << " is missing (scripts/setup installs it)";
    const PrintSetup setup{morvelpdf_pdf::theme::theme(theme), {}};
    ASSERT_NE(setup.template_, nullptr) << theme;
    const auto marked =
        setup.render(xml, tovik_print_core::setup::read_file, morvelpdf_pdf::Lines::Later);
    ASSERT_TRUE(marked) << marked.error();
    static std::atomic<int> count = 0;
    const auto pdf = fs::temp_directory_path() /
                     fmt::format("tovik-content-{}-{}-{}.pdf", ::getpid(), theme, count++);
    std::ofstream(pdf, std::ios::binary)
        .write(reinterpret_cast<const char*>(marked->pdf.data()),
               static_cast<std::streamsize>(marked->pdf.size()));
    int status = 0;
    out.text = run(fmt::format("pdftotext '{}' -", pdf.string()), status);
    EXPECT_EQ(status, 0);
    out.layout = run(fmt::format("pdftotext -layout '{}' -", pdf.string()), status);
    EXPECT_EQ(status, 0);
    const auto info = run(fmt::format("pdfinfo '{}' 2>/dev/null", pdf.string()), status);
    fs::remove(pdf);
    static const std::regex title(R"(Title:\s*([^\n]*))");
    if (std::smatch m; std::regex_search(info, m, title)) out.title = m[1];
}

// Without white space and in lower case: layouts write headings in capitals
// and letter-spaced, which pdftotext reads as letters apart.
std::string squeezed(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// In lower case, the umlauts and ß aside.
std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// ---------------------------------------------------------------- the kind

struct Kind {
    const char* code;  // BT-3
    const char* title;
    bool credit;
    // What a print that asks for no payment says instead, squeezed.
    const char* notice = nullptr;
};

constexpr Kind KINDS[] = {
    {"380", "Rechnung", false},
    {"381", "Gutschrift", true, "derbetragwirdihnengutgeschrieben"},
    {"384", "Rechnungskorrektur", false},
    // Self-billed: issued by the buyer, paid to the reader.
    {"389", "Gutschrift", true, "abrechnungimgutschriftsverfahren"},
    // The self-billed debit note: more asked for on a self-billed invoice,
    // issued by the buyer all the same.
    {"527", "Gutschrift", true, "abrechnungimgutschriftsverfahren"},
};

// What asks the reader to pay, in the words every layout uses.
constexpr const char* PAYMENT_REQUESTS[] = {"überweisen", "zahlbetrag", "zuzahlen",
                                            "fälligam",   "zahlteil",   "zahlung"};

struct KindCase {
    std::string theme;
    const char* path;
    const Kind* kind;
};

void PrintTo(const KindCase& c, std::ostream* out) {
    *out << c.theme << " " << c.path << " as " << c.kind->code;
}

class DocumentKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(DocumentKind, TitleHeadingAndPaymentFollowTheTypeCode) {
    const auto& kind = *GetParam().kind;
    static const std::regex type_code(R"(<cbc:(?:Invoice|CreditNote)TypeCode[^>]*>([^<]*))");
    auto xml = sample(GetParam().path);
    std::smatch code;
    ASSERT_TRUE(std::regex_search(xml, code, type_code));
    xml.replace(static_cast<std::size_t>(code.position(1)),
                static_cast<std::size_t>(code.length(1)), kind.code);
    auto read = tovik_formats::read(xml);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->invoice.type_code->text, kind.code);
    const auto number = read->invoice.number->text;
    Printed printed;
    ASSERT_NO_FATAL_FAILURE(print(GetParam().theme, xml, printed));
    if (printed.text.empty()) return;  // skipped

    EXPECT_EQ(printed.title, fmt::format("{} {}", kind.title, number));
    // A reader's search finds the word whole, in capitals and spaced too.
    EXPECT_NE(lowered(printed.text).find(lowered(kind.title)), std::string::npos)
        << kind.title << " not whole in\n"
        << printed.text;
    const auto text = squeezed(printed.text);
    // The heading: the word and the number, whose later words may wrap.
    const auto heading = fmt::format("{} {}", kind.title, number.substr(0, number.find(' ')));
    EXPECT_NE(text.find(squeezed(heading)), std::string::npos)
        << "no heading " << heading << " in\n"
        << printed.text;
    if (kind.credit) {
        const auto notice = text.find(kind.notice);
        EXPECT_NE(notice, std::string::npos) << kind.notice << " not in\n" << printed.text;
        // The notice "Abrechnung …" aside, the print never calls itself a Rechnung.
        auto rest = text;
        if (notice != std::string::npos) rest.erase(notice, std::string_view(kind.notice).size());
        EXPECT_EQ(rest.find("rechnung"), std::string::npos) << printed.text;
        for (const char* request : PAYMENT_REQUESTS)
            EXPECT_EQ(text.find(request), std::string::npos) << request << " in\n" << printed.text;
    } else {
        EXPECT_EQ(text.find("gutschrift"), std::string::npos) << printed.text;
        EXPECT_NE(text.find("zahlbetrag"), std::string::npos) << printed.text;
    }
}

std::vector<KindCase> kind_cases() {
    std::vector<KindCase> out;
    for (const auto& theme : morvelpdf_pdf::theme::themes())
        for (const char* path :
             {"ubl/examples/ubl-tc434-example1.xml", "ubl/examples/ubl-tc434-creditnote1.xml"})
            for (const auto& kind : KINDS) out.push_back({std::string(theme.id), path, &kind});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Layouts, DocumentKind, ::testing::ValuesIn(kind_cases()),
                         [](const auto& info) {
                             return fmt::format("{}_{}_{}", info.param.theme,
                                                std::string_view(info.param.path).find("credit") ==
                                                        std::string_view::npos
                                                    ? "invoice"
                                                    : "creditnote",
                                                info.param.kind->code);
                         });

// ---------------------------------------------------------------- the prices

// A German number ("36.109,00") as a decimal.
Decimal german(std::string text) {
    std::erase(text, '.');
    std::replace(text.begin(), text.end(), ',', '.');
    auto value = Decimal::parse(text);
    EXPECT_TRUE(value) << text;
    return value ? *value : Decimal();
}

Decimal times(const Decimal& a, const Decimal& b) {
    auto product = a.checked_mul(b);
    EXPECT_TRUE(product);
    return product ? *product : Decimal();
}

Decimal plus(const Decimal& a, const Decimal& b) {
    auto sum = a.checked_add(b);
    EXPECT_TRUE(sum);
    return sum ? *sum : Decimal();
}

struct PriceSample {
    const char* path;
    std::size_t lines;
    const char* currency;   // as printed beside amounts
    const char* tolerance;  // how far the invoice's own rounding of a line may go
    const char* price;      // the first line's price as printed
};

constexpr PriceSample PRICE_SAMPLES[] = {
    {"ubl/examples/sample-discount-price.xml", 1, "€", "0", "0,1212 €"},
    // The line amounts are rounded to whole forints.
    {"cii/examples/huf_example_cii.xml", 3, "HUF", "0.5", "36.109,00 HUF / 100 litre"},
};

struct PriceCase {
    std::string theme;
    const PriceSample* sample;
};

void PrintTo(const PriceCase& c, std::ostream* out) { *out << c.theme << " " << c.sample->path; }

class LineFigures : public ::testing::TestWithParam<PriceCase> {};

TEST_P(LineFigures, QuantityTimesPricePerBaseWithAdjustmentsIsTheAmount) {
    const auto& s = *GetParam().sample;
    Printed printed;
    ASSERT_NO_FATAL_FAILURE(print(GetParam().theme, sample(s.path), printed));
    if (printed.layout.empty()) return;  // skipped

    // pos, name, quantity, unit, price [/ base unit], amount; then the
    // position's allowances and charges, one a line.
    const std::string money = fmt::format(R"((-?[0-9.]+,[0-9]+) {})", s.currency);
    const std::regex row(fmt::format(
        R"(^\s*[0-9]+\s.*?\s(-?[0-9.]+(?:,[0-9]+)?)\s+\S+\s+{}(?: / ([0-9.]+(?:,[0-9]+)?) \S+)?\s+{}\s*$)",
        money, money));
    const std::regex adjustment(fmt::format(R"((Zuschlag|Nachlass)(?: \([^)]*\))?: {})", money));
    const auto tolerance = *Decimal::parse(s.tolerance);

    struct Line {
        Decimal quantity, price, base, amount, adjustments;
    };
    std::vector<Line> lines;
    std::istringstream in(printed.layout);
    for (std::string text; std::getline(in, text);) {
        if (std::smatch m; std::regex_match(text, m, row)) {
            lines.push_back({german(m[1]), german(m[2]),
                             m[3].matched ? german(m[3]) : *Decimal::parse("1"), german(m[4]),
                             Decimal()});
            if (lines.size() == 1) {
                EXPECT_NE(text.find(s.price), std::string::npos) << text;
            }
        } else if (std::regex_search(text, m, adjustment) && !lines.empty()) {
            const auto amount = german(m[2]);
            lines.back().adjustments =
                plus(lines.back().adjustments, m[1] == "Zuschlag" ? amount : -amount);
        }
    }
    ASSERT_EQ(lines.size(), s.lines) << printed.layout;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        // q × p ÷ b + adjustments = amount, both sides times b.
        const auto left = plus(times(l.quantity, l.price), times(l.adjustments, l.base));
        const auto right = times(l.amount, l.base);
        const auto gap = left.checked_sub(right);
        ASSERT_TRUE(gap);
        EXPECT_LE(gap->abs(), times(tolerance, l.base))
            << "line " << i + 1 << ": " << l.quantity << " × " << l.price << " ÷ " << l.base
            << " + " << l.adjustments << " is not " << l.amount;
    }
}

std::vector<PriceCase> price_cases() {
    std::vector<PriceCase> out;
    for (const auto& theme : morvelpdf_pdf::theme::themes())
        for (const auto& s : PRICE_SAMPLES) out.push_back({std::string(theme.id), &s});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Layouts, LineFigures, ::testing::ValuesIn(price_cases()),
                         [](const auto& info) {
                             std::string name = info.param.theme + "_" +
                                                fs::path(info.param.sample->path).stem().string();
                             for (auto& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace print_content_test
