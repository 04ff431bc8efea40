#include <pdf_render_portable/render.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>

#include <fmt/format.h>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include "open.hpp"

namespace pdf_render_portable {

namespace {
// 128 megapixels, half a gigabyte of RGBA.
constexpr double MAX_PIXELS = 128.0 * 1024 * 1024;
}  // namespace

std::expected<std::unique_ptr<poppler::document>, std::string> open(
    std::span<const std::uint8_t> pdf) {
    // The interpreter's own complaints go nowhere; failures come back as values.
    static const bool quiet = [] {
        poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr);
        return true;
    }();
    (void)quiet;
    if (pdf.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return std::unexpected(std::string("failed to parse PDF: the file is too large"));
    if (pdf.empty()) return std::unexpected(std::string("failed to parse PDF: the file is empty"));
    std::unique_ptr<poppler::document> doc(poppler::document::load_from_raw_data(
        reinterpret_cast<const char*>(pdf.data()), static_cast<int>(pdf.size())));
    if (!doc)
        return std::unexpected(std::string("failed to parse PDF: the document cannot be read"));
    if (doc->is_locked())
        return std::unexpected(
            std::string("failed to parse PDF: the document is locked by a password"));
    return doc;
}

PageSize size_of(const poppler::page& page) {
    const auto box = page.page_rect(poppler::crop_box);
    PageSize size{box.width(), box.height(), 0};
    switch (page.orientation()) {
        case poppler::page::landscape:
            size.rotation = 90;
            break;
        case poppler::page::upside_down:
            size.rotation = 180;
            break;
        case poppler::page::seascape:
            size.rotation = 270;
            break;
        default:
            break;
    }
    if (size.rotation == 90 || size.rotation == 270) std::swap(size.width, size.height);
    return size;
}

std::expected<std::size_t, std::string> page_count(std::span<const std::uint8_t> pdf) {
    auto doc = open(pdf);
    if (!doc) return std::unexpected(doc.error());
    return static_cast<std::size_t>((*doc)->pages());
}

std::expected<std::vector<PageSize>, std::string> page_sizes(std::span<const std::uint8_t> pdf) {
    auto doc = open(pdf);
    if (!doc) return std::unexpected(doc.error());
    std::vector<PageSize> out;
    for (int i = 0; i < (*doc)->pages(); ++i) {
        std::unique_ptr<poppler::page> page((*doc)->create_page(i));
        out.push_back(page ? size_of(*page) : PageSize{});
    }
    return out;
}

std::expected<RenderedPage, std::string> render_page(std::span<const std::uint8_t> pdf,
                                                     std::size_t index, float scale, Order order) {
    auto doc = open(pdf);
    if (!doc) return std::unexpected(doc.error());
    const auto pages = static_cast<std::size_t>((*doc)->pages());
    if (pages == 0) return std::unexpected(std::string("PDF has no pages"));
    if (index >= pages) index = pages - 1;
    std::unique_ptr<poppler::page> page((*doc)->create_page(static_cast<int>(index)));
    if (!page) return std::unexpected(fmt::format("failed to load page {}", index));

    // A bitmap beyond MAX_PIXELS is refused before it is drawn: the
    // interpreter would stop the program on an allocation it cannot make.
    const auto size = size_of(*page);
    const double pixels = std::ceil(size.width * static_cast<double>(scale)) *
                          std::ceil(size.height * static_cast<double>(scale));
    if (!(scale > 0) || !(pixels >= 0))
        return std::unexpected(fmt::format("page {} rendered to an empty bitmap", index));
    if (pixels > MAX_PIXELS)
        return std::unexpected(
            fmt::format("page {} is too large to render at scale {}", index, scale));

    poppler::page_renderer renderer;
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    renderer.set_image_format(poppler::image::format_argb32);
    renderer.set_paper_color(0xffffffff);
    const double dpi = 72.0 * static_cast<double>(scale);
    const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    if (!image.is_valid() || image.width() <= 0 || image.height() <= 0)
        return std::unexpected(fmt::format("page {} rendered to an empty bitmap", index));

    RenderedPage out;
    out.page = index;
    out.pages = pages;
    out.width = static_cast<std::uint32_t>(image.width());
    out.height = static_cast<std::uint32_t>(image.height());
    const std::size_t row_bytes = static_cast<std::size_t>(out.width) * 4;
    const char* data = image.const_data();
    const auto stride = static_cast<std::size_t>(image.bytes_per_row());
    // ARGB32 in native (little-endian) order is B, G, R, A in memory; drawn
    // over opaque paper, so already premultiplied. BGRA rows are appended as
    // they are, without clearing the buffer first.
    if (order == Order::Bgra) {
        out.pixels.reserve(row_bytes * out.height);
        for (std::uint32_t y = 0; y < out.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint8_t*>(data + y * stride);
            out.pixels.insert(out.pixels.end(), row, row + row_bytes);
        }
        return out;
    }
    out.pixels.resize(row_bytes * out.height);
    for (std::uint32_t y = 0; y < out.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(data + y * stride);
        std::uint8_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * row_bytes;
        for (std::uint32_t x = 0; x < out.width; ++x) {
            dst[x * 4 + 0] = row[x * 4 + 2];
            dst[x * 4 + 1] = row[x * 4 + 1];
            dst[x * 4 + 2] = row[x * 4 + 0];
            dst[x * 4 + 3] = row[x * 4 + 3];
        }
    }
    return out;
}

namespace {

PageWords words_of(const poppler::document& doc, int index) {
    PageWords page_words;
    std::unique_ptr<poppler::page> page(doc.create_page(index));
    if (!page) return page_words;
    page_words.size = size_of(*page);
    for (const auto& box : page->text_list(poppler::page::text_list_include_font)) {
        Word word;
        const auto text = box.text();
        for (std::size_t k = 0; k < text.size(); ++k) {
            char32_t c = text[k];
            if (c >= 0xD800 && c < 0xDC00 && k + 1 < text.size()) {
                c = 0x10000 + ((c - 0xD800) << 10) + (text[k + 1] - 0xDC00);
                ++k;
            }
            word.text += c;
        }
        const auto bbox = box.bbox();
        word.top = bbox.top();
        word.bottom = bbox.bottom();
        word.size = box.get_font_size();
        if (!(word.size > 0)) word.size = bbox.height();
        const auto n = word.text.size();
        for (std::size_t k = 0; k < n; ++k) {
            const auto cb = box.char_bbox(k);
            if (cb.width() > 0 || cb.x() > 0) {
                word.lefts.push_back(cb.x());
                word.rights.push_back(cb.right());
            } else {  // no box for this character: share the word evenly
                const double w = bbox.width() / static_cast<double>(n);
                word.lefts.push_back(bbox.x() + w * static_cast<double>(k));
                word.rights.push_back(bbox.x() + w * static_cast<double>(k + 1));
            }
        }
        if (!word.text.empty()) page_words.words.push_back(std::move(word));
    }
    return page_words;
}

// Pages per reading thread below which a document is read on one thread.
constexpr int PAGES_PER_THREAD = 8;
constexpr unsigned MAX_THREADS = 4;

}  // namespace

std::expected<std::vector<PageWords>, std::string> words(std::span<const std::uint8_t> pdf) {
    auto doc = open(pdf);
    if (!doc) return std::unexpected(doc.error());
    const int pages = (*doc)->pages();
    std::vector<PageWords> out(static_cast<std::size_t>(std::max(pages, 0)));
    // Long documents are read by several threads, each with a document of
    // its own over the same bytes, page i by thread i mod n.
    const unsigned n = std::clamp(std::min(std::thread::hardware_concurrency(),
                                           static_cast<unsigned>(pages / PAGES_PER_THREAD)),
                                  1u, MAX_THREADS);
    const auto read = [&](const poppler::document& d, unsigned first) {
        for (int i = static_cast<int>(first); i < pages; i += static_cast<int>(n))
            out[static_cast<std::size_t>(i)] = words_of(d, i);
    };
    std::vector<std::unique_ptr<poppler::document>> docs;
    for (unsigned t = 1; t < n; ++t) {
        std::unique_ptr<poppler::document> d(poppler::document::load_from_raw_data(
            reinterpret_cast<const char*>(pdf.data()), static_cast<int>(pdf.size())));
        if (!d) break;
        docs.push_back(std::move(d));
    }
    std::vector<std::thread> threads;
    std::vector<bool> done(n, false);
    for (std::size_t t = 0; t < docs.size(); ++t) {
        try {
            threads.emplace_back([&, t] { read(*docs[t], static_cast<unsigned>(t + 1)); });
            done[t + 1] = true;
        } catch (const std::system_error&) {
            break;  // no thread to be had: its pages are read below
        }
    }
    read(**doc, 0);
    for (auto& thread : threads) thread.join();
    for (unsigned t = 1; t < n; ++t)
        if (!done[t])
            for (int i = static_cast<int>(t); i < pages; i += static_cast<int>(n))
                out[static_cast<std::size_t>(i)] = words_of(**doc, i);
    return out;
}

}  // namespace pdf_render_portable
