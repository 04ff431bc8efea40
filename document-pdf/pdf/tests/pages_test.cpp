#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pdf_render_portable/render.hpp>

#include "../src/pages.hpp"

namespace {

using pdf_render_portable::PageSize;

// A PDF of the given objects (numbered from 1, the catalog first) with its
// cross-reference table.
std::vector<std::uint8_t> pdf_of(const std::vector<std::string>& objects) {
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
    }
    const auto xref = out.size();
    out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
    for (const auto at : offsets) out += fmt::format("{:010} 00000 n \n", at);
    out += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n",
                       objects.size() + 1, xref);
    return {out.begin(), out.end()};
}

// Page sizes from the page tree: boxes and rotations inherited, crop boxes,
// numbers by reference, kids in order through nested
// nodes; the same sizes a full reader gives.
TEST(PageTree, SizesAsAFullReaderGivesThem) {
    struct Case {
        const char* name;
        std::vector<std::string> objects;
        std::vector<PageSize> sizes;
    };
    const Case cases[] = {
        {"one A4 page",
         {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] >>"},
         {{595.28, 841.89, 0}}},
        {"inherited box and rotation, own crop box",
         {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 600 800] /Rotate 90 >>",
          "<< /Type /Page /Parent 2 0 R >>",
          "<< /Type /Page /Parent 2 0 R /CropBox [10 20 310 420] /Rotate -180 >>"},
         {{800, 600, 90}, {300, 400, 180}}},
        {"indirect numbers",
         {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 500 4 0 R] /CropBox [0 100 450 700] "
          "/Rotate 5 0 R >>",
          "700", "-90"},
         {{600, 450, 270}}},
        {"nested nodes keep the kids' order",
         {"<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 3 /MediaBox [0 0 100 200] >>",
          "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R 6 0 R] /Count 2 /MediaBox [0 0 300 400] >>",
          "<< /Type /Page /Parent 3 0 R >>", "<< /Type /Page /Parent 2 0 R >>",
          "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 50 60] >>"},
         {{300, 400, 0}, {50, 60, 0}, {100, 200, 0}}},
    };
    for (const auto& c : cases) {
        const auto pdf = pdf_of(c.objects);
        const auto sizes = morvelpdf_pdf::pages::sizes(pdf);
        ASSERT_TRUE(sizes) << c.name;
        ASSERT_EQ(sizes->size(), c.sizes.size()) << c.name;
        const auto full = pdf_render_portable::page_sizes(pdf);
        ASSERT_TRUE(full) << c.name << ": " << full.error();
        ASSERT_EQ(full->size(), c.sizes.size()) << c.name;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            for (const auto& size : {(*sizes)[i], (*full)[i]}) {
                EXPECT_NEAR(size.width, c.sizes[i].width, 1e-9) << c.name << " page " << i;
                EXPECT_NEAR(size.height, c.sizes[i].height, 1e-9) << c.name << " page " << i;
                EXPECT_EQ(size.rotation, c.sizes[i].rotation) << c.name << " page " << i;
            }
        }
    }
}

// What the page tree alone cannot settle is left to the full reader.
TEST(PageTree, UnsettledTreesAreLeftToTheFullReader) {
    const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
    const std::string pages = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    struct Case {
        const char* name;
        std::vector<std::string> objects;
    };
    const Case cases[] = {
        {"no media box", {catalog, pages, "<< /Type /Page /Parent 2 0 R >>"}},
        {"a media box of three numbers",
         {catalog, pages, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10] >>"}},
        {"corners out of order",
         {catalog, pages, "<< /Type /Page /Parent 2 0 R /MediaBox [10 10 0 0] >>"}},
        {"an empty media box",
         {catalog, pages, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 0 10] >>"}},
        {"a crop box reaching beyond the media box",
         {catalog, pages,
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /CropBox [5 -5 10 10] >>"}},
        {"a rotation of 45 degrees",
         {catalog, pages, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Rotate 45 >>"}},
        {"a kid without type", {catalog, pages, "<< /MediaBox [0 0 10 10] >>"}},
        {"a cycle",
         {catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 10 10] >>",
          "<< /Type /Pages /Kids [2 0 R] /Count 1 >>"}},
        {"a missing kid", {catalog, "<< /Type /Pages /Kids [9 0 R] /Count 1 >>"}},
        {"no catalog", {"<< /Type /Pages /Kids [] /Count 0 >>"}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(morvelpdf_pdf::pages::sizes(pdf_of(c.objects))) << c.name;
    // Files of another build: updated (an earlier section), or without a
    // classic table.
    const auto one_page =
        pdf_of({catalog, pages, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>"});
    ASSERT_TRUE(morvelpdf_pdf::pages::sizes(one_page));
    const auto changed = [&](std::string_view from, std::string_view to) {
        std::string text(one_page.begin(), one_page.end());
        text.replace(text.find(from), from.size(), to);
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    EXPECT_FALSE(morvelpdf_pdf::pages::sizes(changed("/Root 1 0 R", "/Root 1 0 R /Prev 9")));
    EXPECT_FALSE(morvelpdf_pdf::pages::sizes(changed("xref\n0 4", "xreg\n0 4")));
    EXPECT_FALSE(morvelpdf_pdf::pages::sizes(changed("0 4\n", "0 400\n")));
    EXPECT_FALSE(morvelpdf_pdf::pages::sizes({}));
    const std::string junk = "%PDF-1.7\nno objects";
    EXPECT_FALSE(morvelpdf_pdf::pages::sizes(std::vector<std::uint8_t>(junk.begin(), junk.end())));
}

// The pages' links to "tovik:" become placed values, page by page: the rest
// of the URL as the key, the rectangle from the top-left corner of the shown
// part of the page. Other links, other annotations and unreadable ones are
// passed over; a turned page's links too.
TEST(PageTree, LinksToTheSchemeArePlacedValues) {
    const auto pdf = pdf_of({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 600 800] >>",
        "<< /Type /Page /Parent 2 0 R /Annots [6 0 R 7 0 R 8 0 R"
        " << /Type /Annot /Subtype /Link /Rect [100 700 40 720]"
        "    /A << /S /URI /URI (tovik:/BG-4/BT-27#0) >> >>"
        " << /Subtype /Link /Rect [1 2 3] /A << /S /URI /URI (tovik:BT-2) >> >>"
        " << /Subtype /Text /Rect [0 0 10 10] /A << /S /URI /URI (tovik:BT-3) >> >>"
        " 11 0 R 12 0 R 13 0 R 14 0 R 15 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /CropBox [50 100 550 700] /Annots 9 0 R >>",
        "<< /Type /Page /Parent 2 0 R /Rotate 90 /Annots [6 0 R] >>",
        "<< /Subtype /Link /Rect [10 20 30 40] /A << /S /URI /URI (tovik:BT-1) >> >>",
        "<< /Subtype /Link /Rect [10 20 30 40] /A << /S /URI /URI (https://example.com) >> >>",
        "<< /Subtype /Link /Rect [10 20 30 40] /A << /S /GoTo /D [3 0 R /Fit] >> >>",
        "[<< /Subtype /Link /Rect [60 600 160 612] /A 10 0 R >>"
        " << /Subtype /Link /Rect [0 0 5 5] /A << /S /URI /URI (tovik:) >> >>]",
        "<< /S /URI /URI <746F76696B3A42542D3434> >>",
        // As the engine writes them, and with what only the object parser reads:
        // a reference, an escape, an escaped name, a comment.
        "<< /Type /Annot /Subtype /Link /Rect [62.5 700 -3 712.25] /Border [0 0 0] /A << /Type "
        "/Action /S /URI /URI (tovik:/BG-25[1]/BT-126#0) >> /F 4 /StructParent 3 /Contents "
        "(tovik:/BG-25[1]/BT-126#0) >>",
        "<< /Subtype /Link /Rect [0 0 10 10] /Border [0 0 0 11 0 R] /A << /S /URI /URI "
        "(tovik:BT-\\0619) >> >>",
        "<< /Subtype /Li#6Ek /Rect [0 0 10 10] % a comment\n /A << /S /URI /URI (tovik:BT-5) >> >>",
        "<< /Subtype /Link /Rect [1 2 3 4] /A << /S /URI /URI (https://example.com/tovik:) >> >>",
        "<< /Subtype /Widget /Rect [1 2 3 4] /A << /S /URI /URI (tovik:BT-6) >> >>",
    });
    const auto read = morvelpdf_pdf::pages::read(pdf);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->sizes.size(), 3u);
    struct Expected {
        const char* key;
        std::size_t page;
        double x, y, width, height;
    };
    const Expected expected[] = {
        {"BT-1", 0, 10, 760, 20, 20},
        {"/BG-4/BT-27#0", 0, 40, 80, 60, 20},
        {"/BG-25[1]/BT-126#0", 0, -3, 87.75, 65.5, 12.25},
        {"BT-19", 0, 0, 790, 10, 10},
        {"BT-5", 0, 0, 790, 10, 10},
        {"BT-44", 1, 10, 88, 100, 12},
        {"", 1, -50, 695, 5, 5},
    };
    ASSERT_EQ(read->links.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const auto& link = read->links[i];
        const auto& want = expected[i];
        EXPECT_EQ(link.key, want.key) << i;
        EXPECT_EQ(link.page, want.page) << i;
        EXPECT_DOUBLE_EQ(link.x, want.x) << i;
        EXPECT_DOUBLE_EQ(link.y, want.y) << i;
        EXPECT_DOUBLE_EQ(link.width, want.width) << i;
        EXPECT_DOUBLE_EQ(link.height, want.height) << i;
    }
    // The sizes alone read no annotation and give the same sizes.
    const auto sizes = morvelpdf_pdf::pages::sizes(pdf);
    ASSERT_TRUE(sizes);
    EXPECT_EQ(sizes->size(), 3u);
}

}  // namespace
