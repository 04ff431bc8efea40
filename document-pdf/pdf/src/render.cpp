#include <morvelpdf_pdf/render.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <mutex>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <pdf_render_portable/render.hpp>
#include <tovik_common/text.hpp>
#include <tovik_common/utf8.hpp>
#include <zandor_parser/filters.hpp>

#include "factur_x.hpp"
#include "failure.hpp"
#include "inputs.hpp"
#include "pages.hpp"
#include "typesetter.hpp"

namespace morvelpdf_pdf {

namespace {

using tovik_common::text::trim_ascii;

std::optional<std::int64_t> whole_number(std::string_view text) {
    text = trim_ascii(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::mutex timings_lock;
EngineTimings timings;

// The marks of the layout's links to "tovik:", placed on their pages, page
// by page.
std::vector<marks::Mark> place_marks(const std::vector<marks::Placed>& links,
                                     const std::vector<pdf_render_portable::PageSize>& sizes) {
    std::vector<marks::Mark> out;
    out.reserve(links.size());
    for (const auto& placed : links) {
        if (placed.page >= sizes.size()) continue;
        const auto& size = sizes[placed.page];
        marks::place(placed, size.width, size.height, out);
    }
    return out;
}

// An indirect object's dictionary and stream data as they stand in the file,
// found by its number; nothing parts where it cannot be found.
struct RawObject {
    std::string_view dict;
    std::string_view data;
};

RawObject raw_object(std::string_view pdf, std::string_view number) {
    const auto at = pdf.find(fmt::format("\n{} 0 obj", number));
    if (at == std::string_view::npos) return {};
    const auto stream = pdf.find("stream", at);
    const auto end = pdf.find("endobj", at);
    if (stream == std::string_view::npos || (end != std::string_view::npos && end < stream))
        return {pdf.substr(at, end == std::string_view::npos ? 200 : end - at), {}};
    RawObject out{pdf.substr(at, stream - at), {}};
    auto begin = stream + 6;
    if (begin < pdf.size() && pdf[begin] == '\r') ++begin;
    if (begin < pdf.size() && pdf[begin] == '\n') ++begin;
    const auto length = out.dict.find("/Length ");
    if (length == std::string_view::npos) return out;
    std::size_t size = 0;
    const auto digits = out.dict.substr(length + 8);
    const auto [past, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    // An indirect length ("/Length 5 0 R") is not followed here.
    if (ec != std::errc() || std::string_view(past, 4) == " 0 R" || begin + size > pdf.size())
        return out;
    out.data = pdf.substr(begin, size);
    return out;
}

// The number of colour components that an ICC profile stream declares (its
// /N), or 0.
int components_of(const RawObject& profile) {
    const auto n = profile.dict.find("/N ");
    if (n == std::string_view::npos || n + 3 >= profile.dict.size()) return 0;
    return profile.dict[n + 3] - '0';
}

// The grey profile the engine writes for grey colours, known by the profile
// ID in its header (ICC.1 7.2.18: bytes 84 to 99). Its tone curve is the
// standard RGB one, so its greys are the screen's greys.
constexpr std::array<std::uint8_t, 16> ENGINE_GREY = {
    0xbb, 0xba, 0x62, 0x08, 0xbb, 0xa6, 0xb0, 0x0f, 0xc9, 0x7a, 0x69, 0xb7, 0x67, 0xa6, 0xed, 0xc1};
constexpr std::size_t MAX_PROFILE = std::size_t{1} << 20;

bool is_engine_grey(const RawObject& profile) {
    if (components_of(profile) != 1 || profile.data.empty()) return false;
    const zandor_parser::ByteView raw(reinterpret_cast<const std::uint8_t*>(profile.data.data()),
                                      profile.data.size());
    zandor_parser::Bytes decoded;
    if (profile.dict.find("/Filter /FlateDecode") != std::string_view::npos) {
        auto inflated = zandor_parser::filters::flate_decode(raw, MAX_PROFILE);
        if (!inflated) return false;
        decoded = std::move(*inflated);
    } else if (profile.dict.find("/Filter") == std::string_view::npos) {
        decoded.assign(raw.begin(), raw.end());
    } else {
        return false;
    }
    return decoded.size() >= 100 &&
           std::equal(ENGINE_GREY.begin(), ENGINE_GREY.end(), decoded.begin() + 84);
}

}  // namespace

Bytes without_colour_profiles(std::span<const std::uint8_t> pdf, Profiles which) {
    Bytes copy(pdf.begin(), pdf.end());
    const std::string_view text(reinterpret_cast<const char*>(pdf.data()), pdf.size());
    const auto put = [&](std::size_t at, std::string_view with) {
        std::copy(with.begin(), with.end(), copy.begin() + static_cast<std::ptrdiff_t>(at));
    };
    // The output intents' profiles, by object number: colours in them are
    // already in the space the page is drawn for.
    std::vector<std::string_view> intended;
    constexpr std::string_view DEST = "/DestOutputProfile ";
    for (auto at = text.find(DEST); at != std::string_view::npos; at = text.find(DEST, at + 1)) {
        const auto ref = text.substr(at + DEST.size(), 24);
        const auto end = ref.find(" 0 R");
        if (end != std::string_view::npos && end > 0) intended.push_back(ref.substr(0, end));
    }
    // A space with a profile of another kind (a logo's own) keeps it, and then
    // the output intent stays too: its colours are drawn for that intent.
    bool kept = false;
    constexpr std::string_view ICC = "[/ICCBased ";
    for (auto at = text.find(ICC); at != std::string_view::npos; at = text.find(ICC, at + 1)) {
        const auto close = text.find(']', at);
        if (close == std::string_view::npos || close - at > 40) continue;
        const auto ref = text.substr(at + ICC.size(), close - at - ICC.size());
        const auto space = ref.find(' ');
        if (space == std::string_view::npos || ref.substr(space) != " 0 R") continue;
        const auto number = ref.substr(0, space);
        const auto profile = raw_object(text, number);
        if (which == Profiles::Standard &&
            std::find(intended.begin(), intended.end(), number) == intended.end() &&
            !is_engine_grey(profile)) {
            kept = true;
            continue;
        }
        std::string_view device;
        switch (components_of(profile)) {
            case 1:
                device = "/DeviceGray";
                break;
            case 3:
                device = "/DeviceRGB";
                break;
            case 4:
                device = "/DeviceCMYK";
                break;
            default:
                kept = true;
                continue;
        }
        std::string with = "[" + std::string(device);
        with.resize(close - at, ' ');
        put(at, with);
    }
    const auto catalog = text.find("/Type /Catalog");
    if (catalog != std::string_view::npos && (which == Profiles::All || !kept)) {
        const auto begin = text.rfind("obj", catalog);
        const auto end = text.find("endobj", catalog);
        if (begin != std::string_view::npos && end != std::string_view::npos)
            if (const auto at = text.substr(begin, end - begin).find("/OutputIntents");
                at != std::string_view::npos)
                put(begin + at, "/OutputIntentX");
    }
    return copy;
}

Bytes for_screen(std::span<const std::uint8_t> pdf) {
    Bytes copy = without_colour_profiles(pdf, Profiles::Standard);
    // A page's /Annots renamed: the reader no longer reads its annotations.
    const std::string_view text(reinterpret_cast<const char*>(pdf.data()), pdf.size());
    constexpr std::string_view ANNOTS = "/Annots";
    for (auto at = text.find(ANNOTS); at != std::string_view::npos;
         at = text.find(ANNOTS, at + ANNOTS.size()))
        copy[at + ANNOTS.size() - 1] = 'X';
    return copy;
}

namespace {

std::vector<text::TextLine> lines_of(const std::vector<pdf_render_portable::PageWords>& pages) {
    std::vector<text::TextLine> out;
    for (std::size_t index = 0; index < pages.size(); ++index) {
        const auto& page = pages[index];
        std::vector<text::Run> runs;
        for (const auto& word : page.words) {
            text::Run run;
            for (char32_t c : word.text) tovik_common::utf8::append(run.text, c);
            run.xs.push_back(word.lefts.front());
            run.xs.insert(run.xs.end(), word.rights.begin(), word.rights.end());
            run.y = word.bottom;
            run.top = word.top;
            run.bottom = word.bottom;
            run.size = word.size;
            runs.push_back(std::move(run));
        }
        auto lines = text::join(std::move(runs), index, page.size.width, page.size.height);
        out.insert(out.end(), std::make_move_iterator(lines.begin()),
                   std::make_move_iterator(lines.end()));
    }
    return out;
}

}  // namespace

void FieldValues::set(std::string key, std::string text) {
    insert(std::move(key), FieldValue{FieldValue::Text{std::move(text)}});
}

void FieldValues::insert(std::string key, FieldValue value) {
    for (auto& entry : entries_)
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    entries_.emplace_back(std::move(key), std::move(value));
}

const FieldValue* FieldValues::get(std::string_view key) const {
    for (const auto& entry : entries_)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

std::string RenderError::display() const {
    return fmt::format("Rechnung konnte nicht gerendert werden: {}", message);
}

std::optional<DeDate> parse_de_date(std::string_view text) {
    text = trim_ascii(text);
    std::string_view parts[3];
    for (int i = 0; i < 3; ++i) {
        const auto dot = text.find('.');
        if (dot == std::string_view::npos && i < 2) return std::nullopt;
        parts[i] = text.substr(0, dot);
        text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    }
    const auto day = whole_number(parts[0]);
    const auto month = whole_number(parts[1]);
    const auto year = whole_number(parts[2]);
    if (!day || !month || !year) return std::nullopt;
    if (*day < 1 || *day > 31 || *month < 1 || *month > 12) return std::nullopt;
    return DeDate{*year, *month, *day};
}

EngineTimings last_engine_timings() {
    std::lock_guard guard(timings_lock);
    return timings;
}

namespace {
// The hold the prints typeset on this thread are for (`InView::Typesetting`).
thread_local std::uint64_t typesetting_for = 0;
}  // namespace

InView::InView(std::string theme) : theme_(std::move(theme)), id_(typesetter::hold(theme_)) {}

InView::~InView() { let_go(); }

InView::InView(InView&& other) noexcept
    : theme_(std::move(other.theme_)), id_(std::exchange(other.id_, 0)) {}

InView& InView::operator=(InView&& other) noexcept {
    if (this != &other) {
        let_go();
        theme_ = std::move(other.theme_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void InView::let_go() {
    if (const auto id = std::exchange(id_, 0)) typesetter::release(id);
}

InView::Typesetting::Typesetting(std::uint64_t id) : outer_(std::exchange(typesetting_for, id)) {}

InView::Typesetting::~Typesetting() { typesetting_for = outer_; }

std::optional<RenderError> too_many_positions(std::size_t positions) {
    if (auto refused = typesetter::beyond_ceiling(positions))
        return RenderError{std::move(refused->message)};
    return std::nullopt;
}

std::expected<Marked, RenderError> render_theme_marked(
    const morvelpdf_core::Invoice& invoice, std::string_view theme_id, const Typeset& typeset,
    const FieldValues& fields, const std::vector<terms::Term>& terms, Lines lines) {
    const theme::Theme* chosen = theme::theme(theme_id);
    if (!chosen)
        return std::unexpected(RenderError{fmt::format("unbekanntes Theme: {}", theme_id)});

    // What the PDF or the engine cannot hold is said before the engine
    // spends time on it.
    if (auto refused = too_many_positions(invoice.items.size()))
        return std::unexpected(std::move(*refused));
    if (auto refused = failure::check(invoice, terms))
        return std::unexpected(RenderError{std::move(*refused)});

    typesetter::Request request;
    request.theme = std::string(chosen->id);
    request.main = fmt::format("{}/theme.typ", chosen->id);
    request.sources = chosen->sources();
    if (typeset.main_source) {
        std::erase_if(request.sources, [&](const auto& s) { return s.first == request.main; });
        request.sources.emplace_back(request.main, *typeset.main_source);
    }
    for (const auto& [path, bytes] : chosen->assets())
        request.files.emplace_back(std::string(path), bytes);
    request.fonts = theme::fonts();
    request.pdfa = typeset.pdfa;
    request.lines = invoice.items.size();
    request.view = typesetting_for;
    request.inputs =
        inputs::write(invoice, *chosen, fields, terms,
                      {&typeset.attachment, &typeset.background, typeset.reserve}, request.files);

    auto response = typesetter::compile(request);
    if (!response) {
        // The engine's own texts are told in words; the typesetting process's
        // are already.
        const auto& failed = response.error();
        std::vector<std::string> images;
        for (const auto& field : chosen->fields)
            if (const auto* value = fields.get(field.key);
                field.kind == theme::FieldKind::Image && value &&
                std::holds_alternative<Bytes>(value->value))
                images.push_back(field.label);
        switch (failed.stage) {
            case typesetter::Failure::Stage::Standard:
                return std::unexpected(RenderError{
                    fmt::format("PDF/A-Standard ungültig: {}",
                                failure::explain(failed.message, invoice, terms, images))});
            case typesetter::Failure::Stage::Export:
                return std::unexpected(RenderError{
                    fmt::format("PDF-Export fehlgeschlagen: {}",
                                failure::explain(failed.message, invoice, terms, images))});
            case typesetter::Failure::Stage::Compile:
                return std::unexpected(
                    RenderError{failure::explain(failed.message, invoice, terms, images)});
            default:
                return std::unexpected(RenderError{failed.message});
        }
    }
    {
        std::lock_guard guard(timings_lock);
        timings = {response->compile_ms, response->export_ms};
    }

    Marked marked;
    marked.pdf = std::move(response->pdf);
    // The page tree and the pages' links are read, no page's content; the
    // engine writes files this reader reads.
    auto tree = pages::read(marked.pdf);
    if (tree) marked.marks = place_marks(tree->links, tree->sizes);
    if (lines == Lines::Later) {
        // A file that reader cannot follow is left to the full reader: a
        // print neither can read fails.
        if (!tree)
            if (const auto sizes = pdf_render_portable::page_sizes(marked.pdf); !sizes)
                return std::unexpected(
                    RenderError{fmt::format("PDF-Export fehlgeschlagen: {}", sizes.error())});
        return marked;
    }
    auto pages = pdf_render_portable::words(without_colour_profiles(marked.pdf, Profiles::All));
    if (!pages)
        return std::unexpected(
            RenderError{fmt::format("PDF-Export fehlgeschlagen: {}", pages.error())});
    marked.lines = lines_of(*pages);
    return marked;
}

std::expected<Marked, RenderError> render_invoice_marked(
    const morvelpdf_core::Invoice& invoice, std::string_view xml, std::string_view theme_id,
    const FieldValues& fields, const std::vector<terms::Term>& terms, Lines lines) {
    auto marked = render_theme_marked(
        invoice, theme_id, {.attachment = Bytes(xml.begin(), xml.end())}, fields, terms, lines);
    if (!marked) return marked;
    if (auto profile = factur_x::profile_of(xml, terms)) {
        auto updated = factur_x::add_metadata(marked->pdf, *profile);
        if (!updated) return std::unexpected(RenderError{updated.error()});
        marked->pdf = std::move(*updated);
    }
    return marked;
}

std::expected<std::vector<text::TextLine>, std::string> text_lines(
    std::span<const std::uint8_t> pdf) {
    auto pages = pdf_render_portable::words(without_colour_profiles(pdf, Profiles::All));
    if (!pages) return std::unexpected(std::move(pages).error());
    return lines_of(*pages);
}

}  // namespace morvelpdf_pdf
