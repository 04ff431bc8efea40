#include <tovik_document_fields/fields.hpp>

#include <tovik_format_en16931/codelist.hpp>

#include <tovik_common/text.hpp>
#include <tovik_ui/window.hpp>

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

// As many characters of a refused text as the actions' refusals quote.
constexpr std::size_t QUOTED_CHARS = 100;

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

namespace {

// The title a code input shows for an entry of its list.
std::string entry_title(std::string_view code, std::string_view title) {
    return fmt::format("{} — {}", code, title);
}

}  // namespace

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
                built.push_back({std::string(code), entry_title(code, title)});
        it = items.emplace(std::string(*name), std::move(built)).first;
    }
    return it->second;
}

bool CodeItem::answers(std::string_view query) const {
    return tovik_ui::lower_case(title_).find(tovik_ui::lower_case(query)) != std::string::npos;
}

namespace {

// The select entries of a code list: made once per list and shared by every
// code input over it. Made outside the lock, so that a thread asking for one
// list never waits while another makes a different one; when two make the
// same list at once, the first one kept is the one every input gets.
std::shared_ptr<const tovik_ui::SelectItems> list_select_items(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<const tovik_ui::SelectItems>, std::less<>>
        shared;  // by list name
    {
        std::lock_guard lock(mutex);
        if (auto it = shared.find(name); it != shared.end()) return it->second;
    }
    std::vector<tovik_ui::SelectItem> items;
    if (const auto codes = codelist::list_entries(name)) {
        items.reserve(codes->size());
        for (const auto& [code, title] : *codes)
            items.push_back({std::string(code), entry_title(code, title)});
    }
    auto made = tovik_ui::SelectItems::make(std::move(items));
    std::lock_guard lock(mutex);
    return shared.try_emplace(std::string(name), std::move(made)).first->second;
}

// The select entries of the list bound to a term.
std::shared_ptr<const tovik_ui::SelectItems> select_items(std::string_view term_id) {
    const auto name = codelist::list(term_id);
    if (!name) return tovik_ui::SelectItems::make({});
    return list_select_items(*name);
}

std::optional<tovik_ui::CalendarDate> picker_date(std::string_view value) {
    const auto d = calendar(value);
    if (!d) return std::nullopt;
    return tovik_ui::CalendarDate{d->year, d->month, d->day};
}

// A typed date is read as the field shows it (day.month.year) or as the
// invoice's dates are written (either syntax's form), and refused with the
// words an action refuses it with.
tovik_ui::Entity<tovik_ui::DatePicker> date_picker(tovik_ui::App& app, const TermMeta& term,
                                                   std::string_view value,
                                                   const EditorOptions& options) {
    tovik_ui::DatePickerOptions o;
    o.placeholder = options.date_placeholder;
    o.entry_placeholder = std::string(tovik_ui::SHOWN_DATE_PATTERN);
    o.read = [](std::string_view typed) {
        if (auto shown = tovik_ui::read_shown_date(typed)) return shown;
        return picker_date(typed);
    };
    o.refusal = [id = std::string(term.id)](std::string_view typed) {
        return fmt::format(
            "{} is not a date: {}", id,
            tovik_common::text::debug_quoted(tovik_common::text::trim(typed), QUOTED_CHARS));
    };
    return tovik_ui::DatePicker::make(app, picker_date(value), std::move(o));
}

tovik_ui::Entity<tovik_ui::TextInput> text_input(tovik_ui::App& app, std::string_view value,
                                                 const EditorOptions& options, bool multi_line,
                                                 bool numeric) {
    tovik_ui::InputOptions o;
    o.placeholder = options.placeholder;
    if (multi_line) {
        o.multi_line = true;
        o.min_rows = 1;
        o.max_rows = 6;
    }
    if (numeric) o.validator = [](std::string_view t) { return looks_numeric(t); };
    return tovik_ui::TextInput::make(app, std::string(value), std::move(o));
}

}  // namespace

void prepare_code_lists() {
    for (const std::string_view name : codelist::list_names()) list_select_items(name);
}

Editor Editor::make(Kind kind, const TermMeta& term, std::string_view value,
                    const EditorOptions& options, tovik_ui::Window&, tovik_ui::App& app) {
    switch (kind) {
        case Kind::Text:
            if (options.multi_line)
                return Editor(Area{text_input(app, value, options, true, false)});
            return Editor(Line{text_input(app, value, options, false, false)});
        case Kind::Number:
            return Editor(Number{text_input(app, value, options, false, true)});
        case Kind::Date:
            return Editor(Date{date_picker(app, term, value, options)});
        case Kind::Code: {
            auto select = tovik_ui::Select::make(
                app, select_items(term.id), {options.code_placeholder, options.search_placeholder});
            if (!value.empty()) tovik_ui::Select::choose_value(app, select, value);
            return Editor(Code{std::move(select)});
        }
    }
    return Editor(Line{text_input(app, value, options, false, false)});
}

std::string Editor::text(DateStyle style, tovik_ui::App&) const {
    if (const auto* l = std::get_if<Line>(&control_))
        return std::string(tovik_common::text::trim(l->input->text()));
    if (const auto* a = std::get_if<Area>(&control_))
        return std::string(tovik_common::text::trim(a->input->text()));
    if (const auto* n = std::get_if<Number>(&control_)) {
        std::string out(tovik_common::text::trim(n->input->text()));
        std::replace(out.begin(), out.end(), ',', '.');
        return out;
    }
    if (const auto* d = std::get_if<Date>(&control_)) {
        const auto& picked = d->picker->date();
        if (!picked) return {};
        return date::write(style, {picked->year, picked->month, picked->day});
    }
    const auto* item = std::get<Code>(control_).select->chosen_item();
    return item ? item->value : std::string();
}

void Editor::set_text(std::string_view text, tovik_ui::Window&, tovik_ui::App& app) {
    std::visit(
        [&](auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Date>)
                tovik_ui::DatePicker::set_date(app, c.picker, picker_date(text));
            else if constexpr (std::is_same_v<C, Code>)
                tovik_ui::Select::choose_value(app, c.select, text);
            else
                tovik_ui::TextInput::set_text(app, c.input, text);
        },
        control_);
}

const tovik_ui::FocusHandle& Editor::handle(tovik_ui::App&) const {
    return std::visit(
        [](const auto& c) -> const tovik_ui::FocusHandle& {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Date>)
                return c.picker->focus_handle();
            else if constexpr (std::is_same_v<C, Code>)
                return c.select->focus_handle();
            else
                return c.input->focus_handle();
        },
        control_);
}

void Editor::focus(tovik_ui::Window& window, tovik_ui::App& app) const {
    window.focus(handle(app));
}

bool Editor::is_focused(tovik_ui::Window& window, tovik_ui::App& app) const {
    return window.is_focused(handle(app));
}

bool Editor::holds_typed() const {
    if (const auto* d = std::get_if<Date>(&control_)) return d->picker && d->picker->holds_typed();
    if (const auto* c = std::get_if<Code>(&control_)) return c->select && c->select->holds_typed();
    return false;
}

bool Editor::holds_refused() const {
    const auto* d = std::get_if<Date>(&control_);
    return d && d->picker && d->picker->holds_refused();
}

void Editor::take_typed(tovik_ui::Window& window, tovik_ui::App& app) const {
    if (const auto* d = std::get_if<Date>(&control_))
        tovik_ui::DatePicker::take_typed(app, d->picker);
    else if (const auto* c = std::get_if<Code>(&control_))
        tovik_ui::Select::take_typed(app, window, c->select);
}

}  // namespace tovik_document_fields
