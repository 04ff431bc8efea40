#include <tovik_print_core/setup.hpp>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>

#include <fmt/format.h>
#include <tovik_common/large.hpp>
#include <tovik_common/text.hpp>
#include <tovik_formats.hpp>
#include <tovik_print_core/invoice.hpp>
#include <tovik_print_core/terms.hpp>

namespace tovik_print_core::setup {

namespace {

using tovik_common::text::trim_ascii;

}  // namespace

std::expected<morvelpdf_pdf::Bytes, std::string> read_file(std::string_view path) {
    const std::string name(path);
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::unexpected(fmt::format("{}: {}", path, std::strerror(errno)));
    morvelpdf_pdf::Bytes bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) return std::unexpected(fmt::format("{}: {}", path, std::strerror(errno)));
    return bytes;
}

namespace {

// The invoice read for printing: the print model, the field values and the
// business terms.
struct Prepared {
    morvelpdf_core::Invoice model;
    morvelpdf_pdf::FieldValues fields;
    std::vector<morvelpdf_pdf::terms::Term> terms;
};

// Whether a term belongs to an invoice line at `first` or later: its key
// starts with "/BG-25[" and the line's index.
bool of_line_from(const morvelpdf_pdf::terms::Term& term, std::size_t first) {
    constexpr std::string_view LINE = "/BG-25[";
    if (!term.key.starts_with(LINE)) return false;
    std::size_t index = 0;
    const auto* begin = term.key.data() + LINE.size();
    const auto [end, ec] = std::from_chars(begin, term.key.data() + term.key.size(), index);
    return ec == std::errc() && index >= first;
}

// The invoice cut to its first `positions` positions, keeping the sums of
// the whole: a sum the invoice does not state is stated from all positions,
// so that a layout printing a total on its first page prints the right one.
void cut_to(Prepared& prepared, std::size_t positions) {
    auto& model = prepared.model;
    if (model.items.size() <= positions) return;
    auto& totals = model.totals;
    totals.line_net_total = totals.line_net_total.value_or(model.subtotal_cents());
    totals.vat_total = totals.vat_total.value_or(model.tax_cents());
    totals.total_with_vat = totals.total_with_vat.value_or(model.total_cents());
    model.items.resize(positions);
    std::erase_if(prepared.terms, [&](const auto& term) { return of_line_from(term, positions); });
}

// How many elements of the text have the local name of an invoice's or a
// credit note's position (UBL or CII), found by their start tags alone: at
// least the invoice's positions. A comment or a section of character data
// that holds such a tag is counted as well.
std::size_t positions_in(std::string_view xml) {
    static constexpr std::string_view NAMES[] = {"InvoiceLine", "CreditNoteLine",
                                                 "IncludedSupplyChainTradeLineItem"};
    const auto ends_name = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
    };
    std::size_t count = 0;
    for (auto at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
        auto name = xml.substr(at + 1, 64);
        std::size_t end = 0;
        while (end < name.size() && !ends_name(name[end])) ++end;
        if (end == name.size()) continue;
        name = name.substr(0, end);
        if (const auto colon = name.find(':'); colon != std::string_view::npos)
            name.remove_prefix(colon + 1);
        for (const auto wanted : NAMES) count += name == wanted ? 1 : 0;
    }
    return count;
}

// The invoice read for printing: its print model and its terms. `whole`:
// the print of every position, which is refused before the invoice is read
// when it has more positions than can be typeset; otherwise what a first
// page shows, the terms of the lines after it not made.
std::expected<Prepared, std::string> read_invoice(std::string_view xml, bool whole) {
    if (whole)
        if (const auto refused = morvelpdf_pdf::too_many_positions(positions_in(xml)))
            return std::unexpected(refused->display());
    // The invoice's tree lives until the model is made from it.
    return tovik_common::large::in_turn(xml.size(), [&]() -> std::expected<Prepared, std::string> {
        auto read = tovik_formats::read(xml);
        if (!read) return std::unexpected(read.error().message());
        auto model = invoice::convert(read->invoice);
        if (!model) return std::unexpected(std::move(model).error());
        Prepared prepared{std::move(*model),
                          {},
                          whole
                              ? terms::collect(read->invoice, read->binding)
                              : terms::collect(read->invoice, read->binding, FIRST_PAGE_POSITIONS)};
        if (!whole) cut_to(prepared, FIRST_PAGE_POSITIONS);
        return prepared;
    });
}

// The set-up's field values, image files read.
std::expected<morvelpdf_pdf::FieldValues, std::string> fields_of(const PrintSetup& setup,
                                                                 const ImageReader& read_image) {
    morvelpdf_pdf::FieldValues fields;
    for (const auto& field : setup.template_->fields) {
        const auto found = setup.values.find(field.key);
        if (found == setup.values.end()) continue;
        const auto value = trim_ascii(found->second);
        if (value.empty()) continue;
        if (field.kind == morvelpdf_pdf::theme::FieldKind::Image) {
            auto bytes = read_image(value);
            if (!bytes)
                return std::unexpected(
                    fmt::format("{}: {}", english::label(*setup.template_, field), bytes.error()));
            fields.insert(field.key, morvelpdf_pdf::FieldValue{std::move(*bytes)});
        } else {
            fields.set(field.key, std::string(value));
        }
    }
    return fields;
}

std::expected<Prepared, std::string> prepare(const PrintSetup& setup, std::string_view xml,
                                             const ImageReader& read_image) {
    auto prepared = read_invoice(xml, true);
    if (!prepared) return prepared;
    auto fields = fields_of(setup, read_image);
    if (!fields) return std::unexpected(std::move(fields).error());
    prepared->fields = std::move(*fields);
    return prepared;
}

// The last invoice read for first pages, with its text: the previews of
// every template typeset the same text one after the other, and a long
// invoice's reading builds trees many times the size of what a first page
// keeps of it.
struct FirstPageRead {
    std::mutex lock;
    std::string xml;
    std::optional<std::expected<Prepared, std::string>> read;
};

std::expected<Prepared, std::string> first_page_of(std::string_view xml) {
    static FirstPageRead last;
    {
        const std::lock_guard hold(last.lock);
        if (last.read && last.xml == xml) return *last.read;
    }
    auto read = read_invoice(xml, false);
    const std::lock_guard hold(last.lock);
    last.xml.assign(xml);
    last.read = read;
    return read;
}

}  // namespace

std::expected<morvelpdf_pdf::Marked, std::string> PrintSetup::render(
    std::string_view xml, const ImageReader& read_image, morvelpdf_pdf::Lines lines) const {
    auto prepared = prepare(*this, xml, read_image);
    if (!prepared) return std::unexpected(std::move(prepared).error());
    auto marked = morvelpdf_pdf::render_invoice_marked(prepared->model, xml, template_->id,
                                                       prepared->fields, prepared->terms, lines);
    if (!marked) return std::unexpected(marked.error().display());
    return std::move(*marked);
}

std::expected<morvelpdf_pdf::Marked, std::string> PrintSetup::render_first_page(
    std::string_view xml, const ImageReader& read_image) const {
    auto prepared = first_page_of(xml);
    if (!prepared) return std::unexpected(std::move(prepared).error());
    auto fields = fields_of(*this, read_image);
    if (!fields) return std::unexpected(std::move(fields).error());
    prepared->fields = std::move(*fields);
    // The attached XML draws nothing: a picture does without it.
    auto marked =
        morvelpdf_pdf::render_theme_marked(prepared->model, template_->id, {}, prepared->fields,
                                           prepared->terms, morvelpdf_pdf::Lines::Later);
    if (!marked) return std::unexpected(marked.error().display());
    return std::move(*marked);
}

bool PrintSetup::eq(const PrintSetup& other) const {
    const bool same_template = template_ && other.template_ ? template_->id == other.template_->id
                                                            : template_ == other.template_;
    return same_template && values == other.values;
}

std::span<const morvelpdf_pdf::theme::Theme> templates() { return morvelpdf_pdf::theme::themes(); }

}  // namespace tovik_print_core::setup

namespace tovik_print_core::english {

std::string name(const morvelpdf_pdf::theme::Theme& theme) {
    static constexpr std::pair<std::string_view, std::string_view> NAMES[] = {
        {"klassisch", "Classic"}, {"kontor", "Merchant"}, {"farbband", "Ribbon"},
        {"minimal", "Minimal"},   {"kompakt", "Compact"}, {"mono", "Mono"},
        {"orbit", "Orbit"},       {"prisma", "Prism"},    {"karbon", "Carbon"},
        {"ledger", "Ledger"},     {"atelier", "Atelier"}, {"raster", "Grid"},
        {"summe", "Total"},       {"folio", "Folio"},     {"konsole", "Console"},
        {"kanzlei", "Chancery"},  {"journal", "Journal"}, {"abriss", "Breakdown"},
    };
    for (const auto& [id, english] : NAMES)
        if (id == theme.id) return std::string(english);
    return theme.name;
}

std::string label(const morvelpdf_pdf::theme::Theme& theme,
                  const morvelpdf_pdf::theme::ThemeField& field) {
    struct Label {
        std::string_view id, key, english;
    };
    static constexpr Label LABELS[] = {
        {"klassisch", "logo", "Logo"},
        {"klassisch", "footer", "Footer"},
        {"klassisch", "thanks", "Thank-you line"},
        {"farbband", "accent", "Band colour"},
        {"farbband", "logo", "Logo"},
        {"farbband", "footer", "Footer"},
        {"minimal", "accent", "Heading colour"},
        {"minimal", "footer", "Footer"},
    };
    for (const auto& entry : LABELS)
        if (entry.id == theme.id && entry.key == field.key) return std::string(entry.english);
    return field.label;
}

}  // namespace tovik_print_core::english
