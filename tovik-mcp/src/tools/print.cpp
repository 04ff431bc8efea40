#include "print.hpp"

#include <png.h>

#include <algorithm>
#include <charconv>
#include <csetjmp>
#include <limits>

#include <fmt/format.h>
#include <einvoice_catalog/catalog.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_common/text.hpp>
#include <tovik_print_core/setup.hpp>
#include <tovik_validation/detect.hpp>
#include <zandor_parser/document.hpp>
#include <zandor_xmp/meta.hpp>

#include "../text.hpp"
#include "document.hpp"

namespace tovik_mcp::tools::print {

namespace theme = morvelpdf_pdf::theme;

namespace {

// ---- definitions -----------------------------------------------------------

Json fields_property(std::string_view description) {
    Json out = property("object", description);
    out["additionalProperties"] = Json{{"type", "string"}};
    return out;
}

constexpr std::string_view TEMPLATE_DESCRIPTION =
    "Which layout, by the id `list_print_templates` gives. Without one the default layout is "
    "used.";

// ---- words -----------------------------------------------------------------

std::string_view kind_word(theme::FieldKind kind) {
    switch (kind) {
        case theme::FieldKind::Text:
            return "text";
        case theme::FieldKind::MultiLine:
            return "multiline";
        case theme::FieldKind::Colour:
            return "color";
        case theme::FieldKind::Image:
            return "image";
        case theme::FieldKind::Switch:
            return "switch";
    }
    return "text";
}

std::string kilobytes(std::size_t bytes) { return fmt::format("{} KB", (bytes + 1023) / 1024); }

// The shortest decimal form of a single-precision number: 0.1f is 0.1.
std::string short_decimal(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

// A single-precision number as JSON, in its shortest decimal form rather than
// the digits of the wider type.
Json single(float value) { return Json::parse(short_decimal(value), nullptr, false); }

// A JSON number written out as a decimal, never with an exponent: the
// shortest digits that read back as the same number, placed by hand.
std::string decimal_text(const Json& value) {
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>(),
                                   std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    const auto e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    std::string sign;
    if (mantissa.starts_with('-')) {
        sign = "-";
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(),
                    exponent);
    // The digits are d.ddd × 10^exponent: the point goes after exponent + 1 digits.
    const int point = exponent + 1;
    if (point <= 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    if (static_cast<std::size_t>(point) >= digits.size())
        return sign + digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    return sign + digits.substr(0, static_cast<std::size_t>(point)) + "." +
           digits.substr(static_cast<std::size_t>(point));
}

// The number after a page index, counted as text so that the largest index
// does not wrap.
std::string counted_from_one(std::uint64_t index) {
    auto digits = std::to_string(index);
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return digits;
        }
        *it = '0';
    }
    return "1" + digits;
}

bool is_hex(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<std::string_view> switch_value(std::string_view trimmed) {
    static constexpr std::string_view ON[] = {"1", "on", "ja", "an", "yes", "true"};
    static constexpr std::string_view OFF[] = {"0", "no", "off", "aus", "nein", "false"};
    const auto lower = ascii_lower(trimmed);
    for (auto word : ON)
        if (lower == word) return "true";
    for (auto word : OFF)
        if (lower == word) return "false";
    return std::nullopt;
}

std::string takes(const Layout& layout) {
    if (layout.fields.empty()) return "no fields at all";
    std::vector<std::string> parts;
    for (const auto& field : layout.fields)
        parts.push_back(field.kind == theme::FieldKind::Image
                            ? fmt::format("`{}` (a path to an image)", field.key)
                            : fmt::format("`{}` ({})", field.key, kind_word(field.kind)));
    return text::join(parts, ", ");
}

Json mark_record(const morvelpdf_pdf::marks::Mark& mark, bool with_page) {
    Json out;
    out["id"] = mark.key;
    if (with_page) out["page"] = mark.page;
    out["x"] = single(mark.x);
    out["y"] = single(mark.y);
    out["w"] = single(mark.width);
    out["h"] = single(mark.height);
    return out;
}

std::span<const std::uint8_t> as_bytes(const morvelpdf_pdf::Bytes& bytes) {
    return std::span(bytes.data(), bytes.size());
}

// ---- Factur-X ----------------------------------------------------------------

constexpr std::string_view FACTUR_X_NS = "urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#";

// Whether the document's XMP packet carries the properties the Factur-X
// extension schema declares.
bool has_factur_x_metadata(std::string_view pdf) {
    namespace zp = zandor_parser;
    auto parsed = zp::document::PdfDocument::from_bytes(zp::Bytes(pdf.begin(), pdf.end()));
    if (!parsed) return false;
    const auto catalog = parsed->catalog();
    const auto* dict = catalog ? catalog->value.dict_or_stream_dict() : nullptr;
    const auto* metadata = dict ? dict->get("Metadata") : nullptr;
    if (metadata == nullptr) return false;
    const auto resolved = parsed->resolve(*metadata);
    const auto* stream = resolved.as_stream();
    if (stream == nullptr) return false;
    const auto decoded = parsed->decode_stream(*stream);
    if (!decoded) return false;
    const auto xmp = zandor_xmp::XmpMeta::parse(*decoded);
    if (!xmp) return false;
    for (std::string_view name :
         {"DocumentType", "DocumentFileName", "Version", "ConformanceLevel"})
        if (!xmp->simple_text(FACTUR_X_NS, name)) return false;
    return true;
}

// ---- PNG ---------------------------------------------------------------------

struct PngState {
    std::string out;
    std::string error;
};

void png_append(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    state->out.append(reinterpret_cast<const char*>(data), length);
}

void png_flush(png_structp) {}

void png_fail(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    state->error = message;
    png_longjmp(png, 1);
}

void png_warn(png_structp, png_const_charp) {}

}  // namespace

std::vector<Tool> tools() {
    std::vector<Tool> out;
    out.push_back(
        Tool{"list_print_templates",
             "Every layout an invoice can be set in, with the fields each one takes on top of the "
             "invoice itself — a logo, a footer, an accent colour. A layout that declares none is "
             "complete as it stands.",
             object_schema(Json::object(), std::nullopt), Reach::Reads, Mode::Prints, Load::Light,
             list_print_templates});
    out.push_back(Tool{
        "render_pdf",
        "Sets an open invoice in one of the layouts and writes it as a PDF/A-3b with the XML "
        "inside — the same file the window makes. The answer names the path it was written to "
        "and says where every value landed on the page — by the same key `read_field` and "
        "`describe_document` use for it.",
        object_schema(
            Json{{"document", document_property()},
                 {"template", property("string", TEMPLATE_DESCRIPTION)},
                 {"fields",
                  fields_property("What stands in the layout's own fields, by their keys. An "
                                  "image field takes a path to the file, a colour one a hex "
                                  "colour like `#1f4b99`, a switch `true` or `false`. Anything "
                                  "left out keeps the layout's default.")},
                 {"path", property("string",
                                   "Where to write the PDF. Under the server's root, "
                                   "like every other path.")},
                 {"bytes", property("boolean",
                                    "Also hand the PDF back as base64. The exception, not the "
                                    "rule: a file is a file. Without a `path` this is the only "
                                    "way it comes out at all.")}},
            Json::array({"document"})),
        Reach::DestroysFiles, Mode::Prints, Load::Heavy, render_pdf, Size::Whole});
    Json page = property("integer",
                         "Which page, counted from 0. Past the last one, the last one is shown and "
                         "the answer says so.");
    page["minimum"] = 0;
    Json scale = property("number",
                          "How large, 1 being the page at its own size. Above 4 is refused: a "
                          "picture nobody can read past is bytes for nothing.");
    scale["minimum"] = 0.25;
    scale["maximum"] = 4;
    out.push_back(Tool{
        "render_page",
        "One page of the set invoice as a picture, in the answer itself — what `render_pdf` "
        "writes, seen rather than described. The same layout and the same fields. Nothing is "
        "written: this is for looking at what a layout makes of an invoice, and `render_pdf` is "
        "for keeping it.",
        object_schema(
            Json{{"document", document_property()},
                 {"template", property("string", TEMPLATE_DESCRIPTION)},
                 {"fields", fields_property("What stands in the layout's own fields, by their "
                                            "keys — the same as `render_pdf` takes.")},
                 {"page", std::move(page)},
                 {"scale", std::move(scale)}},
            Json::array({"document"})),
        Reach::Reads, Mode::Prints, Load::Heavy, render_page, Size::Whole});
    return out;
}

Handler handler(std::string_view name) {
    static const auto all = tools();
    return handler_in(all, name);
}

// ---- layouts and fields ------------------------------------------------------

Reply templates(std::span<const Layout> layouts) {
    std::vector<std::string> lines;
    Json listed = Json::array();
    for (const auto& layout : layouts) {
        const auto name = tovik_print_core::english::name(layout);
        std::string line = fmt::format("  {} {}", text::pad(layout.id, 12), name);
        Json fields = Json::array();
        std::vector<std::string> described;
        for (const auto& field : layout.fields) {
            const auto label = tovik_print_core::english::label(layout, field);
            described.push_back(
                fmt::format("{} ({}, {})", field.key, kind_word(field.kind), label));
            Json entry;
            entry["key"] = field.key;
            entry["kind"] = kind_word(field.kind);
            entry["label"] = label;
            entry["default"] = field.default_value ? Json(*field.default_value) : Json(nullptr);
            fields.push_back(std::move(entry));
        }
        if (!described.empty()) line += " — " + text::join(described, ", ");
        lines.push_back(std::move(line));
        Json entry;
        entry["id"] = layout.id;
        entry["name"] = name;
        entry["fields"] = std::move(fields);
        listed.push_back(std::move(entry));
    }
    Json data;
    data["templates"] = std::move(listed);
    return Reply{fmt::format("{} layouts\n{}", layouts.size(), text::join(lines, "\n")),
                 std::nullopt, std::move(data)};
}

std::expected<const Layout*, std::string> template_of(const Json& arguments,
                                                      std::span<const Layout> layouts) {
    auto asked = string(arguments, "template");
    if (!asked) {
        for (const auto& layout : layouts)
            if (layout.id == "klassisch") return &layout;
        if (layouts.empty()) return std::unexpected(std::string("no layout is built in"));
        return &layouts.front();
    }
    for (const auto& layout : layouts)
        if (layout.id == *asked) return &layout;
    return std::unexpected(fmt::format(
        "{} is no layout here. `list_print_templates` names them all.", text::cited(*asked)));
}

std::expected<Values, std::string> values_of(const Json& arguments, const Layout& layout) {
    Values out;
    auto given = arguments.find("fields");
    if (given == arguments.end()) return out;
    if (!given->is_object())
        return std::unexpected(std::string("`fields` is an object of keys and values."));
    for (const auto& [key, value] : given->items()) {
        const theme::ThemeField* field = nullptr;
        for (const auto& f : layout.fields)
            if (f.key == key) field = &f;
        if (field == nullptr)
            return std::unexpected(fmt::format("{} has no field `{}`. It takes {}.",
                                               tovik_print_core::english::name(layout), key,
                                               takes(layout)));
        std::string as_given;
        if (value.is_boolean())
            as_given = value.get<bool>() ? "true" : "false";
        else if (value.is_number())
            as_given = value.dump();
        else if (value.is_string())
            as_given = value.get<std::string>();
        else
            return std::unexpected(fmt::format("`{}` is a value, not {}", key, value.dump()));
        const auto trimmed = tovik_common::text::trim(as_given);
        if (trimmed.empty()) {
            out[key] = std::move(as_given);
            continue;
        }
        if (field->kind == theme::FieldKind::Colour) {
            auto digits = trimmed;
            if (digits.starts_with('#')) digits.remove_prefix(1);
            const auto n = digits.size();
            if ((n != 3 && n != 4 && n != 6 && n != 8) || !is_hex(digits))
                return std::unexpected(fmt::format("`{}` is a colour like `#1f4b99`, not `{}`.",
                                                   key, text::cited(trimmed)));
            out[key] = fmt::format("#{}", digits);
        } else if (field->kind == theme::FieldKind::Switch) {
            auto on = switch_value(trimmed);
            if (!on)
                return std::unexpected(
                    fmt::format("`{}` is on or off — `true` or `false` — not `{}`.", key,
                                text::cited(trimmed)));
            out[key] = std::string(*on);
        } else {
            out[key] = std::move(as_given);
        }
    }
    return out;
}

// ---- typesetting -------------------------------------------------------------

std::expected<Typeset, std::string> typeset(const session::Session& session, std::string_view name,
                                            const Layout& layout, const Values& values) {
    const auto* document = TOVIK_TRY(find_open(session, name));
    tovik_print_core::setup::PrintSetup setup{&layout, values};
    // An image field names a file: it is read only under the server's roots,
    // and no larger than a file the server opens.
    auto read_image =
        [&session](std::string_view path) -> std::expected<morvelpdf_pdf::Bytes, std::string> {
        auto resolved = TOVIK_TRY(session.roots.check(path));
        const auto bytes = TOVIK_TRY(document::read_whole(resolved));
        return morvelpdf_pdf::Bytes(bytes.begin(), bytes.end());
    };
    auto marked = TOVIK_TRY(setup.render(document->history.document(), read_image));
    return Typeset{document, std::move(marked)};
}

std::size_t page_count(const morvelpdf_pdf::Marked& marked) {
    if (marked.marks.empty() && marked.lines.empty()) return 0;
    std::size_t highest = 0;
    for (const auto& mark : marked.marks) highest = std::max(highest, mark.page);
    for (const auto& line : marked.lines) highest = std::max(highest, line.page);
    return highest + 1;
}

std::string pages(const morvelpdf_pdf::Marked& marked) {
    const auto count = page_count(marked);
    return count == 1 ? std::string("1 page") : fmt::format("{} pages", count);
}

std::string marks(std::size_t count) {
    return count == 1 ? std::string("1 mark") : fmt::format("{} marks", count);
}

std::optional<std::string> too_large_to_answer(std::string_view name, std::string_view layout,
                                               std::size_t size) {
    if (size <= MAX_BYTES_ANSWER) return std::nullopt;
    return fmt::format(
        "{} set in {} comes to {}, more than the 32 MiB an answer may carry. Without `bytes` it "
        "goes to the `path` alone.",
        name, layout, kilobytes(size));
}

std::optional<std::string> short_of_factur_x(std::string_view pdf, std::string_view xml) {
    std::vector<std::string_view> reasons;
    auto format = tovik_validation::identify(xml, true);
    if (!format || (*format)->grammar == &einvoice_catalog::UBL)
        reasons.push_back("Factur-X is CII and this invoice is not");
    if (!has_factur_x_metadata(pdf)) reasons.push_back("the file carries no Factur-X metadata");
    if (reasons.empty()) return std::nullopt;
    return fmt::format("Attached as `{}`, but this is no Factur-X / ZUGFeRD: {}.", "factur-x.xml",
                       text::join(reasons, "; "));
}

// ---- encoders ----------------------------------------------------------------

std::expected<std::string, std::string> png(const pdf_render::RenderedPage& page) {
    if (page.width == 0 || page.height == 0 ||
        page.pixels.size() < std::size_t{page.width} * page.height * 4)
        return std::unexpected(std::string("PNG: the page has no pixels"));
    PngState state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, png_fail, png_warn);
    if (png == nullptr) return std::unexpected(std::string("PNG: out of memory"));
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return std::unexpected(std::string("PNG: out of memory"));
    }
    // libpng reports errors by jumping back here; nothing below owns memory
    // that the jump would skip, the rows live in `page`.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::unexpected(fmt::format("PNG: {}", state.error));
    }
    png_set_write_fn(png, &state, png_append, png_flush);
    png_set_IHDR(png, info, page.width, page.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    const std::size_t stride = std::size_t{page.width} * 4;
    for (std::uint32_t y = 0; y < page.height; ++y)
        png_write_row(png, const_cast<png_bytep>(page.pixels.data() + y * stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::move(state.out);
}

// ---- the tools ---------------------------------------------------------------

Answer list_print_templates(session::Session&, const Json&) {
    return templates(tovik_print_core::setup::templates());
}

Answer render_pdf(session::Session& session, const Json& given) {
    Json arguments = given;
    const auto name = TOVIK_TRY(take_document(arguments));
    const auto* layout = TOVIK_TRY(template_of(arguments, tovik_print_core::setup::templates()));
    const auto values = TOVIK_TRY(values_of(arguments, *layout));
    const bool wants_bytes = flag(arguments, "bytes");
    std::optional<std::filesystem::path> target;
    if (auto path = string(arguments, "path")) target = TOVIK_TRY(session.roots.check_write(*path));
    if (!target && !wants_bytes)
        return std::unexpected(std::string(
            "`path` is missing: a PDF comes out as a file. Ask for `bytes` instead to have it "
            "through the protocol."));
    auto set = TOVIK_TRY(typeset(session, name, *layout, values));
    const auto& pdf = set.marked.pdf;
    const std::string_view bytes(reinterpret_cast<const char*>(pdf.data()), pdf.size());
    const auto layout_name = tovik_print_core::english::name(*layout);
    // Checked before anything is written: once the file is there, the call
    // does not fail.
    if (wants_bytes)
        if (auto refusal = too_large_to_answer(set.document->name, layout_name, pdf.size()))
            return std::unexpected(std::move(*refusal));
    if (target) TOVIK_TRY_VOID(document::write_file(*target, bytes));

    std::vector<std::string> lines{fmt::format("{} set in {} — {} on {}, {}", set.document->name,
                                               layout_name, marks(set.marked.marks.size()),
                                               pages(set.marked), kilobytes(pdf.size()))};
    lines.push_back(target ? fmt::format("Written to {}", target->string())
                           : std::string("Not written: the bytes are in the answer."));
    const auto why_not = short_of_factur_x(bytes, set.document->history.document());
    if (why_not) lines.push_back(*why_not);

    Json listed = Json::array();
    for (const auto& mark : set.marked.marks) listed.push_back(mark_record(mark, true));
    Json data;
    data["document"] = set.document->name;
    data["template"] = layout->id;
    data["path"] = target ? Json(target->string()) : Json(nullptr);
    data["size"] = pdf.size();
    data["pages"] = page_count(set.marked);
    data["facturx"] = !why_not.has_value();
    data["marks"] = std::move(listed);
    if (wants_bytes) data["bytes"] = text::base64(bytes);
    return Reply{text::join(lines, "\n"), std::nullopt, std::move(data)};
}

Answer render_page(session::Session& session, const Json& given) {
    Json arguments = given;
    const auto name = TOVIK_TRY(take_document(arguments));
    const auto* layout = TOVIK_TRY(template_of(arguments, tovik_print_core::setup::templates()));
    const auto values = TOVIK_TRY(values_of(arguments, *layout));
    std::size_t asked = 0;
    // A page beyond what a page number holds, cited as the call wrote it.
    std::optional<std::string> beyond;
    if (auto it = arguments.find("page"); it != arguments.end()) {
        // The call's types were checked: a whole number from 0, which past
        // the last page means the last.
        if (it->is_number_unsigned())
            asked = static_cast<std::size_t>(it->get<std::uint64_t>());
        else if (it->is_number_integer())
            asked = static_cast<std::size_t>(std::max<std::int64_t>(0, it->get<std::int64_t>()));
        else if (it->is_number_float()) {
            const double v = std::max(0.0, it->get<double>());
            if (v < 18446744073709551616.0) {
                asked = static_cast<std::size_t>(v);
            } else {
                asked = std::numeric_limits<std::size_t>::max();
                beyond = it->dump();
            }
        }
    }
    float scale = 2;
    if (auto it = arguments.find("scale"); it != arguments.end()) {
        if (!it->is_number())
            return std::unexpected(fmt::format("`scale` is a number, not {}", it->dump()));
        const double wanted = it->get<double>();
        if (!(wanted >= 0.25 && wanted <= 4))
            return std::unexpected(
                fmt::format("`scale` is between 0.25 and 4, not {}. At 1 the page is its own size.",
                            decimal_text(*it)));
        scale = static_cast<float>(wanted);
    }
    auto set = TOVIK_TRY(typeset(session, name, *layout, values));
    auto page = pdf_render::render_page(false, as_bytes(set.marked.pdf), asked, scale);
    if (!page) return std::unexpected(fmt::format("{}: {}", set.document->name, page.error()));
    auto picture = TOVIK_TRY(png(*page));

    std::vector<std::string> lines{
        fmt::format("{} set in {} — page {} of {}, {} × {} pixels at {}×, {}", set.document->name,
                    tovik_print_core::english::name(*layout), page->page + 1, page->pages,
                    page->width, page->height, short_decimal(scale), kilobytes(picture.size()))};
    if (beyond)
        lines.push_back(fmt::format("`page` {} was asked for; this document is set on {}.", *beyond,
                                    pages(set.marked)));
    else if (page->page != asked)
        lines.push_back(fmt::format("Page {} was asked for; this document is set on {}.",
                                    counted_from_one(asked), pages(set.marked)));
    Json listed = Json::array();
    for (const auto& mark : set.marked.marks)
        if (mark.page == page->page) listed.push_back(mark_record(mark, false));
    Json data;
    data["document"] = set.document->name;
    data["template"] = layout->id;
    data["page"] = page->page;
    data["pages"] = page->pages;
    data["width"] = page->width;
    data["height"] = page->height;
    data["scale"] = single(scale);
    data["size"] = picture.size();
    data["marks"] = std::move(listed);
    return Reply{text::join(lines, "\n"), Image{std::move(picture), "image/png"}, std::move(data)};
}

}  // namespace tovik_mcp::tools::print
