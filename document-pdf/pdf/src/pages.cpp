#include "pages.hpp"

#include <algorithm>
#include <array>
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

    // Where the object in use under a reference starts in the file, or
    // nothing.
    std::optional<std::size_t> offset_of(ObjRef ref) const {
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
            return base_ + offset;
        }
        return std::nullopt;
    }

    // The object in use under a reference, or nothing.
    std::optional<CosValue> load(ObjRef ref) const {
        const auto at = offset_of(ref);
        if (!at) return std::nullopt;
        zandor_parser::parse::NoResolver none;
        zandor_parser::parse::Parser parser(data_, none);
        auto object = parser.parse_indirect_at(*at);
        if (!object || object->num != ref.num || object->generation != ref.generation)
            return std::nullopt;
        return std::move(object->value);
    }

    std::string_view text() const {
        return {reinterpret_cast<const char*>(data_.data()), data_.size()};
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

// A link annotation as far as a mark needs it.
struct Link {
    std::string url;
    Box rect;
};

void place_link(Link link, std::size_t index, const Box& shown, std::vector<marks::Placed>& out) {
    if (!link.url.starts_with(SCHEME)) return;
    const auto& rect = link.rect;
    // Any two opposite corners.
    const double left = std::min(rect.x0, rect.x1), right = std::max(rect.x0, rect.x1);
    const double bottom = std::min(rect.y0, rect.y1), top = std::max(rect.y0, rect.y1);
    link.url.erase(0, SCHEME.size());
    out.push_back(
        {std::move(link.url), index, left - shown.x0, shown.y1 - top, right - left, top - bottom});
}

// An annotation read through the object parser: its link to a URL, or
// nothing for any other annotation and an unreadable one.
std::optional<Link> parsed_link(const File& file, const CosValue& entry) {
    const auto annot = file.resolve(entry);
    const auto* dict = annot ? annot->as_dict() : nullptr;
    const auto* subtype = dict ? dict->get("Subtype") : nullptr;
    if (!subtype || !subtype->as_name() || !subtype->as_name()->is("Link")) return std::nullopt;
    const auto* action_value = dict->get("A");
    const auto action = action_value ? file.resolve(*action_value) : std::nullopt;
    const auto* action_dict = action ? action->as_dict() : nullptr;
    const auto* kind = action_dict ? action_dict->get("S") : nullptr;
    if (!kind || !kind->as_name() || !kind->as_name()->is("URI")) return std::nullopt;
    const auto* uri_value = action_dict->get("URI");
    const auto uri_resolved = uri_value ? file.resolve(*uri_value) : std::nullopt;
    const auto* uri = uri_resolved ? uri_resolved->as_string() : nullptr;
    if (!uri) return std::nullopt;
    const auto* rect_value = dict->get("Rect");
    const auto rect = rect_value ? four_numbers(file, *rect_value) : std::nullopt;
    if (!rect) return std::nullopt;
    return Link{uri->as_string(), *rect};
}

// A scan of one annotation object in the plain form the typesetting engine
// writes (a dictionary of direct values, the action inline, the URL a literal
// string of printable ASCII without escapes), which reads a print's thousands
// of links without building their objects. Whatever falls outside that form
// it leaves to the object parser, whose reading it gives in every case it
// settles.
class LinkScan {
  public:
    enum class Outcome : std::uint8_t { Link, NoLink, Unsettled };

    LinkScan(std::string_view text, std::size_t at)
        : p_(text.data() + std::min(at, text.size())), end_(text.data() + text.size()) {}

    Outcome read(ObjRef ref, Link& out) {
        if (!header(ref) || !dict(0, out)) return Outcome::Unsettled;
        blanks();
        if (word() != "endobj") return Outcome::Unsettled;
        if (subtype_ != "Link" || action_ != "URI" || !has_url_ || !has_rect_)
            return Outcome::NoLink;
        return Outcome::Link;
    }

  private:
    // Deeper values than an annotation has are left to the parser.
    static constexpr int MAX_DEPTH = 8;

    // The classes of bytes (ISO 32000-1, 7.2.2): white space, delimiters,
    // regular characters.
    enum Class : std::uint8_t { REGULAR, WHITE, DELIMITER };
    static constexpr std::array<Class, 256> CLASSES = [] {
        std::array<Class, 256> classes{};
        for (const unsigned char c : std::string_view(" \n\r\t\f", 5)) classes[c] = WHITE;
        classes[0] = WHITE;
        for (const unsigned char c : std::string_view("()<>[]{}/%")) classes[c] = DELIMITER;
        return classes;
    }();
    Class here() const { return CLASSES[static_cast<unsigned char>(*p_)]; }

    bool at(char a, char b) const { return end_ - p_ >= 2 && p_[0] == a && p_[1] == b; }
    bool at(char a) const { return p_ != end_ && *p_ == a; }
    void blanks() {
        while (p_ != end_ && here() == WHITE) ++p_;
    }
    // A run of regular characters (a number, a keyword, a name's body).
    std::string_view word() {
        const char* from = p_;
        while (p_ != end_ && here() == REGULAR) ++p_;
        return {from, static_cast<std::size_t>(p_ - from)};
    }
    static bool digits(std::string_view w) {
        if (w.empty()) return false;
        for (const char d : w)
            if (d < '0' || d > '9') return false;
        return true;
    }
    bool whole(std::uint64_t wanted) {
        const auto w = word();
        std::uint64_t value = 0;
        const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
        return digits(w) && ec == std::errc() && end == w.data() + w.size() && value == wanted;
    }
    bool header(ObjRef ref) {
        blanks();
        if (!whole(ref.num)) return false;
        blanks();
        if (!whole(ref.generation)) return false;
        blanks();
        if (word() != "obj") return false;
        blanks();
        return true;
    }

    std::optional<std::string_view> name() {
        if (!at('/')) return std::nullopt;
        ++p_;
        const auto body = word();
        // An escaped character is the parser's to decode.
        if (body.find('#') != std::string_view::npos) return std::nullopt;
        return body;
    }
    // Whether a word is one number as the parser reads it: a sign, digits
    // with at most one point, a digit before the point; short enough to be
    // read exactly as a whole number too.
    static bool plain_number(std::string_view w) {
        if (!w.empty() && w.front() == '-') w.remove_prefix(1);
        if (w.empty() || w.size() > 15 || w.front() < '0' || w.front() > '9') return false;
        bool point = false;
        for (const char d : w) {
            if (d == '.' && !point)
                point = true;
            else if (d < '0' || d > '9')
                return false;
        }
        return true;
    }
    // Whether the words after a whole number make it the start of a
    // reference ("1 0 R"); the place stays where it is.
    bool reference_follows() {
        const char* from = p_;
        blanks();
        bool reference = false;
        if (p_ != end_ && *p_ >= '0' && *p_ <= '9' && digits(word())) {
            blanks();
            reference = word() == "R";
        }
        p_ = from;
        return reference;
    }
    // A number of a rectangle: a reference there leaves its "R" where the
    // next number or the closing bracket should be.
    // Its digits make a whole number below 2^53 and its point a power of
    // ten up to 10^15, both exact as doubles: their quotient is the correctly
    // rounded value, the one the parser reads.
    std::optional<double> number() {
        auto w = word();
        if (!plain_number(w)) return std::nullopt;
        const bool negative = w.front() == '-';
        if (negative) w.remove_prefix(1);
        std::int64_t digits = 0, scale = 1;
        bool point = false;
        for (const char d : w) {
            if (d == '.') {
                point = true;
                continue;
            }
            digits = digits * 10 + (d - '0');
            if (point) scale *= 10;
        }
        const double value = static_cast<double>(digits) / static_cast<double>(scale);
        // "-0" is the whole number 0; "-0.0" is the real -0.
        return negative && (value != 0 || point) ? -value : value;
    }
    // A literal string without escapes, nested parentheses or line ends,
    // of printable ASCII: its bytes are its text.
    std::optional<std::string_view> plain_string() {
        if (!at('(')) return std::nullopt;
        const char* from = ++p_;
        while (p_ != end_ && *p_ != ')') {
            const auto c = static_cast<unsigned char>(*p_);
            if (c < 0x20 || c > 0x7e || c == '(' || c == '\\') return std::nullopt;
            ++p_;
        }
        if (p_ == end_) return std::nullopt;
        return std::string_view(from, static_cast<std::size_t>(p_++ - from));
    }
    std::optional<Box> rect() {
        if (!at('[')) return std::nullopt;
        ++p_;
        double v[4];
        for (double& n : v) {
            blanks();
            const auto read = number();
            if (!read) return std::nullopt;
            n = *read;
        }
        blanks();
        if (!at(']')) return std::nullopt;
        ++p_;
        return Box{v[0], v[1], v[2], v[3]};
    }

    // Passes over a direct value; false for one the parser should read.
    bool skip(int depth) {
        if (p_ == end_ || depth > MAX_DEPTH) return false;
        switch (*p_) {
            case '/':
                return name().has_value();
            case '(':
                return plain_string().has_value();
            case '[':
                ++p_;
                while (true) {
                    blanks();
                    if (at(']')) {
                        ++p_;
                        return true;
                    }
                    if (!skip(depth + 1)) return false;
                }
            case '<': {
                Link ignored;
                return at('<', '<') && dict(depth + 1, ignored, false);
            }
            default:
                break;
        }
        // A number or true, false, null; a reference and anything else is
        // left to the parser.
        const auto w = word();
        if (plain_number(w)) return !(digits(w) && reference_follows());
        return w == "true" || w == "false" || w == "null";
    }

    // The keys read, each of which may stand once in its dictionary.
    enum Key : std::uint8_t { SUBTYPE = 1, RECT = 2, ACTION = 4, KIND = 8, URI = 16 };
    // The key of the annotation's dictionary (`annotation`) or its action's
    // that is read, or 0 for one passed over.
    static std::uint8_t wanted(std::string_view key, bool annotation, bool action) {
        if (annotation) {
            if (key == "Subtype") return SUBTYPE;
            if (key == "Rect") return RECT;
            if (key == "A") return ACTION;
        } else if (action) {
            if (key == "S") return KIND;
            if (key == "URI") return URI;
        }
        return 0;
    }

    // The annotation's dictionary (`top`) or its action's, or one passed
    // over: the keys read once each, their values of their plain kinds.
    bool dict(int depth, Link& out, bool top = true) {
        if (!at('<', '<')) return false;
        p_ += 2;
        const bool annotation = top && depth == 0, action = top && depth == 1;
        std::uint8_t seen = 0;
        while (true) {
            blanks();
            if (at('>', '>')) {
                p_ += 2;
                return true;
            }
            const auto key = name();
            if (!key) return false;
            const auto which = wanted(*key, annotation, action);
            if (seen & which) return false;
            seen |= which;
            blanks();
            switch (which) {
                case SUBTYPE: {
                    const auto value = name();
                    if (!value) return false;
                    subtype_ = *value;
                    break;
                }
                case RECT: {
                    const auto value = rect();
                    if (!value) return false;
                    out.rect = *value;
                    has_rect_ = true;
                    break;
                }
                case ACTION:
                    if (!dict(depth + 1, out)) return false;
                    break;
                case KIND: {
                    const auto value = name();
                    if (!value) return false;
                    action_ = *value;
                    break;
                }
                case URI: {
                    const auto value = plain_string();
                    if (!value) return false;
                    out.url.assign(value->data(), value->size());
                    has_url_ = true;
                    break;
                }
                default:
                    if (!skip(depth + 1)) return false;
            }
        }
    }

    const char* p_;
    const char* end_;
    std::string_view subtype_, action_;
    bool has_url_ = false, has_rect_ = false;
};

// A page's link annotations to "tovik:", placed on the unturned page whose
// shown part is `shown`.
void take_links(const File& file, const CosDict& page, std::size_t index, const Box& shown,
                std::vector<marks::Placed>& out) {
    const auto* annots_value = page.get("Annots");
    const auto annots = annots_value ? file.resolve(*annots_value) : std::nullopt;
    const auto* list = annots ? annots->as_array() : nullptr;
    if (!list) return;
    for (const auto& entry : *list) {
        if (const auto* ref = entry.as_ref())
            if (const auto at = file.offset_of(*ref)) {
                Link link;
                const auto outcome = LinkScan(file.text(), *at).read(*ref, link);
                if (outcome == LinkScan::Outcome::NoLink) continue;
                if (outcome == LinkScan::Outcome::Link) {
                    place_link(std::move(link), index, shown, out);
                    continue;
                }
            }
        if (auto link = parsed_link(file, entry)) place_link(std::move(*link), index, shown, out);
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
