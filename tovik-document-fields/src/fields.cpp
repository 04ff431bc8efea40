#include <tovik_document_fields/fields.hpp>

#include <tovik_format_en16931/codelist.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace tovik_document_fields {

namespace codelist = tovik_format_en16931::codelist;
namespace date = tovik_format_en16931::date;
using tovik_format_en16931::term_meta::SemanticType;

bool looks_numeric(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    bool separator = false;
    for (char c : text) {
        if (c == '.' || c == ',') {
            if (separator) return false;
            separator = true;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

namespace {

bool calendar_date(const date::Date& d) {
    if (d.month < 1 || d.month > 12 || d.day < 1) return false;
    static constexpr unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    unsigned last = DAYS[d.month - 1];
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    if (d.month == 2 && leap) last = 29;
    return d.day <= last;
}

std::optional<date::Date> calendar(std::string_view value) {
    auto d = date::parse(value);
    if (d && calendar_date(*d)) return d;
    return std::nullopt;
}

// Unicode white space at both ends (the ASCII ones, NBSP and the U+2000 block
// that texts carry in practice).
std::string trimmed(std::string_view s) {
    auto space_at_front = [](std::string_view t) -> std::size_t {
        if (t.empty()) return 0;
        const unsigned char c = t[0];
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        if (t.starts_with("\xC2\xA0") || t.starts_with("\xC2\x85")) return 2;
        if (t.size() >= 3 && c == 0xE2 && static_cast<unsigned char>(t[1]) == 0x80 &&
            (static_cast<unsigned char>(t[2]) <= 0x8A || t[2] == '\xA8' || t[2] == '\xA9' ||
             t[2] == '\xAF'))
            return 3;
        if (t.starts_with("\xE3\x80\x80") || t.starts_with("\xE2\x81\x9F")) return 3;
        return 0;
    };
    auto space_at_back = [](std::string_view t) -> std::size_t {
        if (t.empty()) return 0;
        const unsigned char c = t.back();
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        for (std::string_view w : {"\xC2\xA0", "\xC2\x85", "\xE3\x80\x80", "\xE2\x81\x9F",
                                   "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF"})
            if (t.ends_with(w)) return w.size();
        if (t.size() >= 3 && static_cast<unsigned char>(t[t.size() - 3]) == 0xE2 &&
            static_cast<unsigned char>(t[t.size() - 2]) == 0x80 &&
            static_cast<unsigned char>(t.back()) <= 0x8A)
            return 3;
        return 0;
    };
    while (std::size_t n = space_at_front(s)) s.remove_prefix(n);
    while (std::size_t n = space_at_back(s)) s.remove_suffix(n);
    return std::string(s);
}

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

Kind kind_of(const TermMeta& term, std::string_view value) {
    switch (term.semantic) {
        case SemanticType::Amount:
        case SemanticType::UnitPriceAmount:
        case SemanticType::Quantity:
        case SemanticType::Percentage:
            return value.empty() || looks_numeric(value) ? Kind::Number : Kind::Text;
        case SemanticType::Date:
            return value.empty() || date::parse(value) ? Kind::Date : Kind::Text;
        case SemanticType::Code: {
            const auto codes = codelist::codes(term.id);
            if (!codes) return Kind::Text;
            if (value.empty()) return Kind::Code;
            for (const auto& [code, name] : *codes)
                if (code == value) return Kind::Code;
            return Kind::Text;
        }
        case SemanticType::Identifier:
        case SemanticType::DocumentReference:
        case SemanticType::Text:
        case SemanticType::BinaryObject:
            break;
    }
    return Kind::Text;
}

std::vector<CodeItem> CodeItem::list(std::string_view term_id) {
    const auto name = codelist::list(term_id);
    if (!name) return {};
    static std::mutex mutex;
    static std::map<std::string, std::vector<CodeItem>, std::less<>> items;  // by list name
    std::lock_guard lock(mutex);
    auto it = items.find(*name);
    if (it == items.end()) {
        std::vector<CodeItem> built;
        if (auto codes = codelist::codes(term_id))
            for (const auto& [code, title] : *codes)
                built.push_back({std::string(code), fmt::format("{} — {}", code, title)});
        it = items.emplace(std::string(*name), std::move(built)).first;
    }
    return it->second;
}

bool CodeItem::answers(std::string_view query) const {
    return lower_ascii(title_).find(lower_ascii(query)) != std::string::npos;
}

std::size_t Area::rows() const {
    const std::size_t lines =
        1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return std::clamp<std::size_t>(lines, 1, 6);
}

bool Number::edit(std::string next) {
    if (!looks_numeric(next)) return false;
    text = std::move(next);
    return true;
}

std::string DatePick::shown() const {
    if (!date) return {};
    return fmt::format("{:02}.{:02}.{:04}", date->day, date->month, date->year);
}

std::vector<std::size_t> CodeSelect::matches() const {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].answers(query)) out.push_back(i);
    return out;
}

Editor Editor::make(Kind kind, const TermMeta& term, std::string_view value,
                    const EditorOptions& options) {
    Editor e;
    switch (kind) {
        case Kind::Text:
            if (options.multi_line)
                e.control_ = Area{std::string(value), options.placeholder};
            else
                e.control_ = Line{std::string(value), options.placeholder};
            break;
        case Kind::Number:
            e.control_ = Number{std::string(value), options.placeholder};
            break;
        case Kind::Date:
            e.control_ = DatePick{calendar(value)};
            break;
        case Kind::Code: {
            CodeSelect select{CodeItem::list(term.id), std::nullopt, {}};
            e.control_ = std::move(select);
            e.set_text(value);
            break;
        }
    }
    return e;
}

std::string Editor::text(DateStyle style) const {
    if (const auto* l = std::get_if<Line>(&control_)) return trimmed(l->text);
    if (const auto* a = std::get_if<Area>(&control_)) return trimmed(a->text);
    if (const auto* n = std::get_if<Number>(&control_)) {
        std::string out = trimmed(n->text);
        std::replace(out.begin(), out.end(), ',', '.');
        return out;
    }
    if (const auto* d = std::get_if<DatePick>(&control_))
        return d->date ? date::write(style, *d->date) : std::string();
    const auto& c = std::get<CodeSelect>(control_);
    return c.chosen ? c.items[*c.chosen].code : std::string();
}

void Editor::set_text(std::string_view text) {
    std::visit(
        [&](auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, DatePick>) {
                c.date = calendar(text);
            } else if constexpr (std::is_same_v<C, CodeSelect>) {
                c.chosen.reset();
                for (std::size_t i = 0; i < c.items.size(); ++i)
                    if (c.items[i].code == text) {
                        c.chosen = i;
                        break;
                    }
            } else {
                if (c.text != text) c.text = std::string(text);
            }
        },
        control_);
}

}  // namespace tovik_document_fields
