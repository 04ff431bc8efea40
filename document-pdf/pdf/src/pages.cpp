#include "pages.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <string_view>

#include <zandor_parser/parse.hpp>
#include <zandor_parser/xref.hpp>

namespace morvelpdf_pdf::pages {

namespace {

using zandor_parser::object::CosDict;
using zandor_parser::object::CosValue;
using zandor_parser::object::ObjRef;

// Deeper trees and more pages than any print has: the reader gives up and
// the caller's full reader decides.
constexpr std::size_t MAX_DEPTH = 64;
constexpr std::size_t MAX_NODES = 1'000'000;
constexpr std::size_t MAX_SUBSECTIONS = 4096;

// One file with a single classic cross-reference section, whose objects are
// found through their rows one at a time: the rows are fixed-width, so an
// object's row is found by arithmetic, and no object is read that is not
// asked for.
class File {
  public:
    static std::optional<File> open(std::span<const std::uint8_t> pdf) {
        File file;
        file.data_ = pdf;
        const std::string_view text(reinterpret_cast<const char*>(pdf.data()), pdf.size());
        const auto header = text.substr(0, 1024).find("%PDF-");
        if (header == std::string_view::npos) return std::nullopt;
        file.base_ = header;
        const auto start = zandor_parser::xref::find_startxref(pdf);
        if (!start || *start > pdf.size() - header) return std::nullopt;
        // "xref", then subsections of "first count" and count rows of 20
        // bytes, then "trailer" and its dictionary.
        std::size_t at = header + *start;
        if (text.compare(at, 4, "xref") != 0) return std::nullopt;
        at += 4;
        while (true) {
            at = file.skip_space(at);
            if (text.compare(at, 7, "trailer") == 0) break;
            const auto first = file.whole(at);
            at = file.skip_blanks(at);
            const auto count = file.whole(at);
            if (!first || !count || file.sections_.size() >= MAX_SUBSECTIONS) return std::nullopt;
            // The end of the header line, then the rows.
            while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
            if (at < text.size() && text[at] == '\r') ++at;
            if (at < text.size() && text[at] == '\n') ++at;
            if (*count > (text.size() - at) / 20) return std::nullopt;
            file.sections_.push_back({*first, *count, at});
            at += *count * 20;
        }
        zandor_parser::parse::NoResolver none;
        zandor_parser::parse::Parser parser(pdf, none, at + 7);
        auto trailer = parser.parse_value();
        if (!trailer || !trailer->as_dict()) return std::nullopt;
        // An updated file has earlier sections: left to the full reader.
        if (trailer->as_dict()->get("Prev")) return std::nullopt;
        const auto* root = trailer->as_dict()->get("Root");
        if (!root || !root->as_ref()) return std::nullopt;
        file.root_ = *root->as_ref();
        return file;
    }

    ObjRef root() const { return root_; }

    // The object in use under a reference, or nothing.
    std::optional<CosValue> load(ObjRef ref) const {
        for (const auto& section : sections_) {
            if (ref.num < section.first || ref.num - section.first >= section.count) continue;
            const auto row = section.rows + 20 * (ref.num - section.first);
            const std::string_view text(reinterpret_cast<const char*>(data_.data()) + row, 18);
            if (text[17] != 'n') return std::nullopt;
            std::size_t offset = 0;
            unsigned generation = 0;
            if (std::from_chars(text.data(), text.data() + 10, offset).ptr != text.data() + 10 ||
                std::from_chars(text.data() + 11, text.data() + 16, generation).ptr !=
                    text.data() + 16 ||
                generation != ref.generation || offset > data_.size() - base_)
                return std::nullopt;
            zandor_parser::parse::NoResolver none;
            zandor_parser::parse::Parser parser(data_, none);
            auto object = parser.parse_indirect_at(base_ + offset);
            if (!object || object->num != ref.num || object->generation != ref.generation)
                return std::nullopt;
            return std::move(object->value);
        }
        return std::nullopt;
    }

    // The value, or the object it refers to (one step: a reference to a
    // reference is none).
    std::optional<CosValue> resolve(const CosValue& value) const {
        const auto* ref = value.as_ref();
        if (!ref) return value;
        auto loaded = load(*ref);
        if (!loaded || loaded->as_ref()) return std::nullopt;
        return loaded;
    }

  private:
    struct Section {
        std::size_t first, count, rows;
    };

    std::size_t skip_space(std::size_t at) const {
        while (at < data_.size() && std::strchr(" \t\r\n\f", static_cast<char>(data_[at])) &&
               data_[at] != 0)
            ++at;
        return at;
    }
    std::size_t skip_blanks(std::size_t at) const {
        while (at < data_.size() && (data_[at] == ' ' || data_[at] == '\t')) ++at;
        return at;
    }
    // A number of at most 10 digits at `at`, which is moved past it.
    std::optional<std::size_t> whole(std::size_t& at) const {
        const auto* begin = reinterpret_cast<const char*>(data_.data()) + at;
        const auto* end = reinterpret_cast<const char*>(data_.data()) +
                          std::min(data_.size(), at + std::size_t{10});
        std::size_t value = 0;
        const auto [past, ec] = std::from_chars(begin, end, value);
        if (ec != std::errc() || past == begin) return std::nullopt;
        at += static_cast<std::size_t>(past - begin);
        return value;
    }

    std::span<const std::uint8_t> data_;
    std::size_t base_ = 0;
    std::vector<Section> sections_;
    ObjRef root_;
};

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// What a page takes from its ancestors.
struct Inherited {
    std::optional<Box> media;
    std::optional<Box> crop;
    std::optional<std::int64_t> rotate;
};

std::optional<double> number(const File& file, const CosValue& value) {
    const auto resolved = file.resolve(value);
    if (!resolved) return std::nullopt;
    if (const auto* i = resolved->as_int()) return static_cast<double>(i->value);
    if (const auto* r = resolved->as_real(); r && std::isfinite(r->value)) return r->value;
    return std::nullopt;
}

// An array of four numbers, as written; nothing for anything else.
std::optional<Box> four_numbers(const File& file, const CosValue& value) {
    const auto resolved = file.resolve(value);
    const auto* array = resolved ? resolved->as_array() : nullptr;
    if (!array || array->size() != 4) return std::nullopt;
    double v[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const auto n = number(file, (*array)[i]);
        if (!n) return std::nullopt;
        v[i] = *n;
    }
    return Box{v[0], v[1], v[2], v[3]};
}

// A rectangle of four numbers, lower-left corner first; nothing for
// anything else (corners in another order are left to the full reader).
std::optional<Box> box(const File& file, const CosValue& value) {
    const auto read = four_numbers(file, value);
    if (!read || read->x0 > read->x1 || read->y0 > read->y1) return std::nullopt;
    return read;
}

// Reads the page attributes a node sets over those it inherits; false when
// one of them is present but unreadable.
bool take(const File& file, const CosDict& node, Inherited& into) {
    if (const auto* media = node.get("MediaBox")) {
        into.media = box(file, *media);
        if (!into.media) return false;
    }
    if (const auto* crop = node.get("CropBox")) {
        into.crop = box(file, *crop);
        if (!into.crop) return false;
    }
    if (const auto* rotate = node.get("Rotate")) {
        const auto resolved = file.resolve(*rotate);
        const auto* n = resolved ? resolved->as_int() : nullptr;
        if (!n) return false;
        into.rotate = n->value;
    }
    return true;
}

std::optional<pdf_render_portable::PageSize> size_of(const Inherited& page) {
    if (!page.media) return std::nullopt;
    const auto& media = *page.media;
    if (media.x1 <= media.x0 || media.y1 <= media.y0) return std::nullopt;
    Box shown = media;
    if (page.crop) {
        // A crop box that reaches beyond the media box is left to the full
        // reader, which has its own way of cutting it.
        const auto& crop = *page.crop;
        if (crop.x0 < media.x0 || crop.y0 < media.y0 || crop.x1 > media.x1 || crop.y1 > media.y1 ||
            crop.x1 <= crop.x0 || crop.y1 <= crop.y0)
            return std::nullopt;
        shown = crop;
    }
    pdf_render_portable::PageSize size{shown.x1 - shown.x0, shown.y1 - shown.y0, 0};
    // Multiples of 90 degrees, either way round; another angle is left to
    // the full reader.
    auto rotate = page.rotate.value_or(0) % 360;
    if (rotate < 0) rotate += 360;
    if (rotate % 90 != 0) return std::nullopt;
    size.rotation = static_cast<int>(rotate);
    if (size.rotation == 90 || size.rotation == 270) std::swap(size.width, size.height);
    return size;
}

// The shown part of a page (its crop box, else its media box); `size_of`
// has checked both.
Box shown_box(const Inherited& page) { return page.crop ? *page.crop : *page.media; }

constexpr std::string_view SCHEME = "tovik:";

// A page's link annotations to "tovik:", placed on the unturned page whose
// shown part is `shown`.
void take_links(const File& file, const CosDict& page, std::size_t index, const Box& shown,
                std::vector<marks::Placed>& out) {
    const auto* annots_value = page.get("Annots");
    const auto annots = annots_value ? file.resolve(*annots_value) : std::nullopt;
    const auto* list = annots ? annots->as_array() : nullptr;
    if (!list) return;
    for (const auto& entry : *list) {
        const auto annot = file.resolve(entry);
        const auto* dict = annot ? annot->as_dict() : nullptr;
        const auto* subtype = dict ? dict->get("Subtype") : nullptr;
        if (!subtype || !subtype->as_name() || !subtype->as_name()->is("Link")) continue;
        const auto* action_value = dict->get("A");
        const auto action = action_value ? file.resolve(*action_value) : std::nullopt;
        const auto* action_dict = action ? action->as_dict() : nullptr;
        const auto* kind = action_dict ? action_dict->get("S") : nullptr;
        if (!kind || !kind->as_name() || !kind->as_name()->is("URI")) continue;
        const auto* uri_value = action_dict->get("URI");
        const auto uri_resolved = uri_value ? file.resolve(*uri_value) : std::nullopt;
        const auto* uri = uri_resolved ? uri_resolved->as_string() : nullptr;
        if (!uri) continue;
        auto url = uri->as_string();
        if (!url.starts_with(SCHEME)) continue;
        const auto* rect_value = dict->get("Rect");
        const auto rect = rect_value ? four_numbers(file, *rect_value) : std::nullopt;
        if (!rect) continue;
        // Any two opposite corners.
        const double left = std::min(rect->x0, rect->x1), right = std::max(rect->x0, rect->x1);
        const double bottom = std::min(rect->y0, rect->y1), top = std::max(rect->y0, rect->y1);
        out.push_back({url.substr(SCHEME.size()), index, left - shown.x0, shown.y1 - top,
                       right - left, top - bottom});
    }
}

std::optional<Pages> walk(std::span<const std::uint8_t> pdf, bool with_links) {
    const auto file = File::open(pdf);
    if (!file) return std::nullopt;
    const auto catalog = file->load(file->root());
    const auto* catalog_dict = catalog ? catalog->as_dict() : nullptr;
    if (!catalog_dict) return std::nullopt;
    const auto* root = catalog_dict->get("Pages");
    if (!root || !root->as_ref()) return std::nullopt;

    // Depth first, kids in order, each with what it inherits; a node met
    // twice (a cycle, or one shared by two parents) makes the tree unreadable.
    struct Pending {
        ObjRef ref;
        Inherited inherited;
        std::size_t depth;
    };
    std::vector<Pending> stack{{*root->as_ref(), {}, 0}};
    std::set<ObjRef> seen;
    Pages out;
    while (!stack.empty()) {
        auto [ref, inherited, depth] = std::move(stack.back());
        stack.pop_back();
        if (depth > MAX_DEPTH || seen.size() >= MAX_NODES || !seen.insert(ref).second)
            return std::nullopt;
        const auto loaded = file->load(ref);
        const auto* node = loaded ? loaded->as_dict() : nullptr;
        if (!node || !take(*file, *node, inherited)) return std::nullopt;
        const auto* type = node->get("Type");
        const auto* name = type ? type->as_name() : nullptr;
        if (name && name->is("Page")) {
            const auto size = size_of(inherited);
            if (!size) return std::nullopt;
            if (with_links && size->rotation == 0)
                take_links(*file, *node, out.sizes.size(), shown_box(inherited), out.links);
            out.sizes.push_back(*size);
            continue;
        }
        if (!name || !name->is("Pages")) return std::nullopt;
        const auto* kids_value = node->get("Kids");
        const auto kids = kids_value ? file->resolve(*kids_value) : std::nullopt;
        const auto* list = kids ? kids->as_array() : nullptr;
        if (!list) return std::nullopt;
        for (auto kid = list->rbegin(); kid != list->rend(); ++kid) {
            const auto* kid_ref = kid->as_ref();
            if (!kid_ref) return std::nullopt;
            stack.push_back({*kid_ref, inherited, depth + 1});
        }
    }
    return out;
}

}  // namespace

std::optional<std::vector<pdf_render_portable::PageSize>> sizes(std::span<const std::uint8_t> pdf) {
    auto pages = walk(pdf, false);
    if (!pages) return std::nullopt;
    return std::move(pages->sizes);
}

std::optional<Pages> read(std::span<const std::uint8_t> pdf) { return walk(pdf, true); }

}  // namespace morvelpdf_pdf::pages
