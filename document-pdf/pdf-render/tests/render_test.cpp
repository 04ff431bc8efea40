// Page rendering and text extraction, judged by poppler-utils' pdftoppm and
// pdftotext on hand-made PDFs.

#include <pdf_render/render.hpp>
#include <pdf_render_osx/imp.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A PDF of the given pages, each (width, height, rotation, content).
struct Page {
    double width, height;
    int rotate;
    std::string content;
};

Bytes make_pdf(const std::vector<Page>& pages) {
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    const auto object = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += fmt::format("{} 0 obj\n{}\nendobj\n", offsets.size(), body);
    };
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) kids += fmt::format("{} 0 R ", 4 + 2 * i);
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object(fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages.size()));
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const auto& p = pages[i];
        object(
            fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {} {}] /Rotate {} "
                        "/Resources << /Font << /F1 3 0 R >> >> /Contents {} 0 R >>",
                        p.width, p.height, p.rotate, 5 + 2 * i));
        object(fmt::format("<< /Length {} >>\nstream\n{}\nendstream", p.content.size(), p.content));
    }
    const auto xref = out.size();
    out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", offsets.size() + 1);
    for (auto offset : offsets) out += fmt::format("{:010} 00000 n \n", offset);
    out += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n",
                       offsets.size() + 1, xref);
    return Bytes(out.begin(), out.end());
}

std::string run(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::array<char, 4096> buffer;
    while (pipe && std::fread(buffer.data(), 1, 1, pipe) == 1) out += buffer[0];
    status = pipe ? ::pclose(pipe) : -1;
    return out;
}

bool have(const char* program) {
    int status = 0;
    run(fmt::format("command -v {} >/dev/null 2>&1", program), status);
    return status == 0;
}

class Scratch {
  public:
    Scratch() : dir_(fs::temp_directory_path() / fmt::format("tovik-render-{}", ::getpid())) {
        fs::create_directories(dir_);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return dir_ / name;
    }
    fs::path operator/(const std::string& name) const { return dir_ / name; }

  private:
    fs::path dir_;
};

const char* TEXT =
    "BT /F1 12 Tf 72 700 Td (Hello world) Tj ET BT /F1 12 Tf 72 680 Td (Second line 42) Tj ET";

TEST(PageRendering, SizesMatchPdftoppmAndTheNativeRule) {
    if (!have("pdftoppm"))
        GTEST_SKIP() << "pdftoppm is missing (scripts/setup installs poppler-utils)";
    Scratch scratch;
    const auto pdf = make_pdf({{595, 842, 0, TEXT}, {300, 200, 90, TEXT}, {300, 200, -90, ""}});
    const auto path = scratch.write("in.pdf", pdf);
    for (float scale : {0.45f, 1.0f, 1.5f}) {
        for (std::size_t page = 0; page < 3; ++page) {
            auto portable = pdf_render::render_page(false, pdf, page, scale);
            ASSERT_TRUE(portable) << portable.error();
            int status = 0;
            const auto prefix = scratch / fmt::format("p{}", page);
            run(fmt::format("pdftoppm -r {} -f {} -l {} -singlefile -png '{}' '{}'", 72.0 * scale,
                            page + 1, page + 1, path.string(), prefix.string()),
                status);
            ASSERT_EQ(status, 0);
            std::ifstream png(prefix.string() + ".png", std::ios::binary);
            unsigned char header[24] = {};
            png.read(reinterpret_cast<char*>(header), 24);
            const auto be32 = [&](int at) {
                return (std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) |
                       (std::uint32_t{header[at + 2]} << 8) | header[at + 3];
            };
            EXPECT_EQ(portable->width, be32(16)) << "page " << page << " scale " << scale;
            EXPECT_EQ(portable->height, be32(20)) << "page " << page << " scale " << scale;
            EXPECT_EQ(portable->pixels.size(), std::size_t{portable->width} * portable->height * 4);
        }
    }
    struct Native {
        std::size_t page;
        float scale;
        std::uint32_t width, height;
    };
    for (const auto& c : {Native{0, 0.45f, 268, 379}, Native{1, 1, 200, 300},
                          Native{2, 1, 200, 300}, Native{0, 0.0001f, 1, 1}}) {
        auto native = pdf_render::render_page(true, pdf, c.page, c.scale);
        ASSERT_TRUE(native) << native.error();
        EXPECT_EQ(native->width, c.width);
        EXPECT_EQ(native->height, c.height);
    }
}

TEST(PageRendering, OpaqueWhiteClampedPageAndErrors) {
    const auto pdf = make_pdf({{100, 100, 0, ""}, {100, 100, 0, TEXT}});
    auto page = pdf_render::render_page(false, pdf, 7, 1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->page, 1u);
    EXPECT_EQ(page->pages, 2u);
    auto blank = pdf_render::render_page(false, pdf, 0, 1);
    ASSERT_TRUE(blank);
    for (std::size_t i = 0; i < blank->pixels.size(); ++i) ASSERT_EQ(blank->pixels[i], 255) << i;
    EXPECT_EQ(pdf_render::page_count(pdf), 2u);

    EXPECT_EQ(pdf_render::render_page(false, pdf, 0, 1000).error(),
              "page 0 is too large to render at scale 1000");
    EXPECT_EQ(pdf_render::render_page(true, pdf, 0, 1000).error(),
              "page 0 is too large to render at scale 1000");
    EXPECT_EQ(pdf_render::render_page(true, pdf, 0, 1e30f).error(), "width overflow");
    EXPECT_EQ(pdf_render::render_page(false, pdf, 0, 0).error(),
              "page 0 rendered to an empty bitmap");
    EXPECT_EQ(pdf_render::render_page(false, pdf, 0, NAN).error(),
              "page 0 rendered to an empty bitmap");

    const Bytes junk = {'n', 'o', 't'};
    EXPECT_EQ(pdf_render::render_page(false, junk, 0, 1).error().rfind("failed to parse PDF: ", 0),
              0u);
    EXPECT_EQ(pdf_render::page_count(junk).error().rfind("failed to parse PDF: ", 0), 0u);
    EXPECT_EQ(pdf_render::render_page(true, junk, 0, 1).error(), "not a readable PDF");
    const auto empty = make_pdf({});
    EXPECT_EQ(pdf_render::render_page(false, empty, 0, 1).error(), "PDF has no pages");
    EXPECT_EQ(pdf_render::render_page(true, empty, 0, 1).error(), "PDF has no pages");
}

// Asked for BGRA, both renderers give the RGBA pixels with red and blue
// swapped: an orange page tells the channels apart.
TEST(PageRendering, BgraIsRgbaWithRedAndBlueSwapped) {
    const auto pdf = make_pdf({{40, 30, 0, "1 0.5 0 rg 0 0 40 30 re f"}});
    for (const bool native : {false, true}) {
        const auto rgba = pdf_render::render_page(native, pdf, 0, 1);
        const auto bgra = pdf_render::render_page(native, pdf, 0, 1, pdf_render::Order::Bgra);
        ASSERT_TRUE(rgba && bgra) << native;
        ASSERT_EQ(rgba->pixels.size(), bgra->pixels.size());
        EXPECT_EQ(std::vector<int>(rgba->pixels.begin(), rgba->pixels.begin() + 4),
                  (std::vector<int>{255, 128, 0, 255}))
            << native;
        auto swapped = rgba->pixels;
        for (std::size_t i = 0; i + 3 < swapped.size(); i += 4)
            std::swap(swapped[i], swapped[i + 2]);
        EXPECT_EQ(bgra->pixels, swapped) << native;
    }
}

TEST(TextExtraction, LinesMatchPdftotextBoxes) {
    if (!have("pdftotext"))
        GTEST_SKIP() << "pdftotext is missing (scripts/setup installs poppler-utils)";
    Scratch scratch;
    const auto pdf = make_pdf({{595, 842, 0, TEXT},
                               {200, 200, 0, ""},
                               {300, 400, 0, "BT /F1 10 Tf 20 300 Td (Third) Tj ET"}});
    auto lines = pdf_render::extract_text(pdf);
    ASSERT_TRUE(lines) << lines.error();
    ASSERT_EQ(lines->size(), 3u);
    EXPECT_EQ((*lines)[0].text, "Hello world");
    EXPECT_EQ((*lines)[1].text, "Second line 42");
    EXPECT_EQ((*lines)[2].text, "Third");
    EXPECT_EQ((*lines)[2].page, 2u);  // a page without text keeps its index

    int status = 0;
    const auto html =
        run(fmt::format("pdftotext -f 1 -l 1 -bbox '{}' -", scratch.write("t.pdf", pdf).string()),
            status);
    static const std::regex word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    std::size_t compared = 0;
    for (std::sregex_iterator it(html.begin(), html.end(), word), end; it != end; ++it) {
        const std::string text = (*it)[5];
        const double x0 = std::stod((*it)[1]), y0 = std::stod((*it)[2]), x1 = std::stod((*it)[3]),
                     y1 = std::stod((*it)[4]);
        bool found = false;
        for (const auto& line : *lines) {
            if (line.page != 0) continue;
            const auto at = line.text.find(text);
            if (at == std::string::npos) continue;
            found = true;
            EXPECT_NEAR(line.xs[at] * 595, x0, 0.5) << text;
            EXPECT_NEAR(line.xs[at + text.size()] * 595, x1, 0.5) << text;
            EXPECT_NEAR(line.top * 842, y0, 0.5) << text;
            EXPECT_NEAR((line.top + line.height) * 842, y1, 0.5) << text;
        }
        EXPECT_TRUE(found) << text;
        ++compared;
    }
    EXPECT_EQ(compared, 5u);
    EXPECT_EQ(pdf_render::extract_text(Bytes{'x'}).error().rfind("failed to parse PDF: ", 0), 0u);
}

TEST(TextExtraction, GlyphsJoinIntoLines) {
    using pdf_render_portable::text::Written;
    const auto glyph = [](char32_t c, double x, double y, double width = 5) {
        return Written{std::u32string(1, c), x, y, y - 8, 10, width};
    };
    // A third of the size apart: a space; a tenth: joined, the previous
    // character reaching to the next; drawn bottom-up: sorted first.
    const auto lines = pdf_render_portable::text::join(
        {glyph('z', 10, 200), glyph('a', 10, 100), glyph('b', 15, 100), glyph('c', 23.3, 100),
         glyph('d', 29.3, 100), glyph(' ', 40, 150)},
        4, 100, 400);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "ab cd");
    EXPECT_EQ(lines[0].page, 4u);
    ASSERT_EQ(lines[0].xs.size(), 6u);
    EXPECT_FLOAT_EQ(lines[0].xs[3], 0.233f);  // the space ends where c starts
    EXPECT_FLOAT_EQ(lines[0].xs[4], 0.293f);  // c reaches to d
    EXPECT_FLOAT_EQ(lines[0].top, 92.f / 400);
    EXPECT_EQ(lines[1].text, "z");
}

}  // namespace
