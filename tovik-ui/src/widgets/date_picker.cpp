#include <tovik_ui/date_picker.hpp>
#include <tovik_ui/window.hpp>

#include "common.hpp"

#include <tovik_common/utf8.hpp>

#include <chrono>
#include <cstdio>

namespace tovik_ui {

namespace {

constexpr const char* MONTHS[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};
constexpr const char* WEEKDAYS[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
constexpr float DAY_SIZE = 28;

bool leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days since 1970-01-01 of a valid date (proleptic Gregorian calendar).
long days_from_civil(int y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

CalendarDate civil_from_days(long z) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const int y = static_cast<int>(static_cast<long>(yoe) + era * 400) + (m <= 2);
    return {y, m, d};
}

CalendarDate today() {
    const auto now = std::chrono::system_clock::now();
    return civil_from_days(static_cast<long>(
        std::chrono::duration_cast<std::chrono::days>(now.time_since_epoch()).count()));
}

// Room for any date a user may mean to type, and for a slip or two.
constexpr std::size_t MOST_TYPED = 32;

std::optional<unsigned> digits(std::string_view t) {
    if (t.empty()) return std::nullopt;
    unsigned v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    return v;
}

std::string_view trim_blanks(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
}

std::optional<CalendarDate> checked(std::optional<unsigned> y, std::optional<unsigned> m,
                                    std::optional<unsigned> d) {
    if (!y || !m || !d) return std::nullopt;
    const CalendarDate date{static_cast<int>(*y), *m, *d};
    if (!date.valid()) return std::nullopt;
    return date;
}

// The shown form "31.01.2024" or "2024-01-31", blanks around it ignored.
std::optional<CalendarDate> read_shown_or_hyphenated(std::string_view t) {
    if (auto shown = read_shown_date(t)) return shown;
    t = trim_blanks(t);
    if (t.size() != 10 || t[4] != '-' || t[7] != '-') return std::nullopt;
    return checked(digits(t.substr(0, 4)), digits(t.substr(5, 2)), digits(t.substr(8, 2)));
}

// What a key adds to the typed text: printable characters only.
std::string printable(std::string_view text) {
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
    return out;
}

// The owner hears that the typed text or its refusal changed.
void tell_typing(App& app, const Entity<DatePicker>& picker) { app.emit(picker, TypingEvent{}); }

std::string two(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02u", v % 100);
    return buf;
}

}  // namespace

std::optional<CalendarDate> read_shown_date(std::string_view t) {
    t = trim_blanks(t);
    if (t.size() != 10 || t[2] != '.' || t[5] != '.') return std::nullopt;
    return checked(digits(t.substr(6, 4)), digits(t.substr(3, 2)), digits(t.substr(0, 2)));
}

unsigned days_in_month(int year, unsigned month) {
    static constexpr unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && leap(year) ? 29 : DAYS[month - 1];
}

bool CalendarDate::valid() const {
    return year >= 1 && year <= 9999 && day >= 1 && day <= days_in_month(year, month);
}

std::string CalendarDate::shown() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u.%02u.%04d", day, month, year);
    return buf;
}

CalendarDate CalendarDate::plus_days(int days) const {
    return civil_from_days(days_from_civil(year, month, day) + days);
}

unsigned CalendarDate::weekday() const {
    // 1970-01-01 was a Thursday (3 counted from Monday).
    const long z = days_from_civil(year, month, day);
    return static_cast<unsigned>(((z % 7) + 7 + 3) % 7);
}

Entity<DatePicker> DatePicker::make(App& app, std::optional<CalendarDate> date,
                                    std::string placeholder) {
    DatePickerOptions options;
    options.placeholder = std::move(placeholder);
    return make(app, date, std::move(options));
}

Entity<DatePicker> DatePicker::make(App& app, std::optional<CalendarDate> date,
                                    DatePickerOptions options) {
    DatePicker p;
    if (date && date->valid()) p.date_ = date;
    if (!options.read) options.read = read_shown_or_hyphenated;
    if (!options.refusal)
        options.refusal = [](std::string_view t) { return "Not a date: " + std::string(t); };
    p.options_ = std::move(options);
    p.cursor_ = p.date_.value_or(today());
    return app.insert(std::move(p));
}

void DatePicker::set_date(App& app, const Entity<DatePicker>& picker,
                          std::optional<CalendarDate> date) {
    app.update(picker, [&](DatePicker& p, App&) {
        p.date_ = date && date->valid() ? date : std::nullopt;
        if (p.date_) p.cursor_ = *p.date_;
    });
}

void DatePicker::set_open(App& app, const Entity<DatePicker>& picker, bool open) {
    // Opening shows a refused text kept in the field again; closing gives
    // up what was typed.
    const bool dropped = !open && !picker->typed_.empty();
    app.update(picker, [&](DatePicker& p, App&) {
        p.open_ = open;
        if (!open) {
            p.typed_.clear();
            p.refusal_.clear();
        }
        if (open) p.cursor_ = p.date_.value_or(p.cursor_);
    });
    if (dropped) tell_typing(app, picker);
}

void DatePicker::leave(App& app, const Entity<DatePicker>& picker, bool stays_open) {
    if (picker->typed_.empty()) {
        if (picker->open_) set_open(app, picker, false);
        return;
    }
    take_typed(app, picker);
    if (!stays_open && picker->open_)
        app.update(picker, [](DatePicker& p, App&) { p.open_ = false; });
}

void DatePicker::pick(App& app, const Entity<DatePicker>& picker, CalendarDate date) {
    if (!date.valid()) return;
    app.update(picker, [&](DatePicker& p, App&) {
        p.date_ = date;
        p.cursor_ = date;
        p.open_ = false;
        p.typed_.clear();
        p.refusal_.clear();
    });
    app.emit(picker, DatePickerEvent{date});
}

void DatePicker::take_typed(App& app, const Entity<DatePicker>& picker) {
    if (picker->typed_.empty()) {
        pick(app, picker, picker->cursor_);
        return;
    }
    const auto date = picker->options_.read(picker->typed_);
    if (date && date->valid()) {
        pick(app, picker, *date);
        return;
    }
    app.update(picker, [](DatePicker& p, App&) { p.refusal_ = p.options_.refusal(p.typed_); });
    tell_typing(app, picker);
}

void DatePicker::move_cursor(App& app, const Entity<DatePicker>& picker, int days) {
    app.update(picker, [&](DatePicker& p, App&) {
        const CalendarDate next = p.cursor_.plus_days(days);
        if (next.valid()) p.cursor_ = next;
    });
}

void DatePicker::show_month(App& app, const Entity<DatePicker>& picker, int months) {
    app.update(picker, [&](DatePicker& p, App&) {
        const int index = p.cursor_.year * 12 + static_cast<int>(p.cursor_.month) - 1 + months;
        CalendarDate next{index / 12, static_cast<unsigned>(index % 12) + 1, p.cursor_.day};
        next.day = std::min(next.day, days_in_month(next.year, next.month));
        if (next.valid()) p.cursor_ = next;
    });
}

bool DatePicker::key(App& app, const Entity<DatePicker>& picker, const KeyEvent& ev) {
    const Keystroke& k = ev.keystroke;
    auto type = [&](std::string text) {
        app.update(picker, [&](DatePicker& p, App&) {
            p.refusal_.clear();
            if (p.typed_.size() + text.size() <= MOST_TYPED) p.typed_ += text;
        });
        tell_typing(app, picker);
        return true;
    };
    if (k.alt || k.meta) return false;
    // Tab leaves the field as Enter would take it; a text that is no date
    // keeps the keys here, with its refusal shown.
    if (k.key == "tab" && !k.control && !picker->typed_.empty()) {
        leave(app, picker, true);
        return picker->holds_refused();
    }
    if (k.control) {
        if (picker->open_ && k.key == "v") return type(printable(app.platform().read_clipboard()));
        return false;
    }
    if (!picker->open_) {
        if (k.key == "escape" && !picker->typed_.empty()) {
            set_open(app, picker, false);
            return true;
        }
        if (k.key == "enter" || k.key == "space" || k.key == "down") {
            set_open(app, picker, true);
            return true;
        }
        // Typing into the closed field opens it on what was typed.
        if (std::string text = printable(ev.text); !text.empty() && k.key != "space") {
            set_open(app, picker, true);
            return type(std::move(text));
        }
        return false;
    }
    if (k.key == "escape") {
        set_open(app, picker, false);
        return true;
    }
    if (k.key == "enter" || (k.key == "space" && picker->typed_.empty())) {
        take_typed(app, picker);
        return true;
    }
    if (k.key == "backspace") {
        app.update(picker, [](DatePicker& p, App&) {
            p.refusal_.clear();
            if (p.typed_.empty()) return;
            std::size_t end = p.typed_.size() - 1;
            while (end > 0 && (static_cast<unsigned char>(p.typed_[end]) & 0xC0) == 0x80) --end;
            p.typed_.resize(end);
        });
        tell_typing(app, picker);
        return true;
    }
    const int step = k.key == "left"    ? -1
                     : k.key == "right" ? 1
                     : k.key == "up"    ? -7
                     : k.key == "down"  ? 7
                                        : 0;
    if (step != 0) {
        move_cursor(app, picker, step);
        return true;
    }
    if (k.key == "pageup" || k.key == "pagedown") {
        show_month(app, picker, k.key == "pageup" ? -1 : 1);
        return true;
    }
    if (std::string text = printable(ev.text); !text.empty()) return type(std::move(text));
    if (k.key == "space") return type(" ");
    return false;
}

Element date_picker(const Entity<DatePicker>& picker, Window& window, App& app) {
    const DatePicker& p = picker.get();
    const std::string id = "date-" + std::to_string(picker.id());
    const bool focused = window.is_focused(p.focus_);
    const WeakEntity<DatePicker> weak = picker.downgrade();
    auto keys = [weak](const KeyEvent& ev, Window&, App& app) {
        auto e = weak.upgrade();
        return e && DatePicker::key(app, *e, ev);
    };
    // A refused text left in the closed field is shown there, as typed.
    const bool kept = !p.open_ && !p.typed_.empty();
    Element field =
        widgets::control_frame(id, p.focus_, focused, app)
            .child(text(kept      ? p.typed_
                        : p.date_ ? p.date_->shown()
                                  : p.options_.placeholder)
                       .text_colour(widgets::colour(app, kept      ? "danger"
                                                         : p.date_ ? "foreground"
                                                                   : "muted_foreground")))
            .on_click([weak](const ClickEvent&, Window&, App& app) {
                if (auto e = weak.upgrade()) DatePicker::set_open(app, *e, !(*e)->open_);
            })
            .on_key_down(keys)
            .on_focus_change([weak](bool gained, Window&, App& app) {
                auto e = weak.upgrade();
                if (e && !gained) DatePicker::leave(app, *e, false);
            });
    if (focused) widgets::focus_ring(field, app);
    if (!p.open_) return field;

    // The calendar of the cursor's month, weeks from Monday.
    const CalendarDate c = p.cursor_;
    const CalendarDate first{c.year, c.month, 1};
    auto nav = [&](const char* label, const char* suffix, int months) {
        return div()
            .with_id(id + suffix)
            .w(px(DAY_SIZE))
            .h(px(DAY_SIZE))
            .centred()
            .rounded(4)
            .cursor(Cursor::PointingHand)
            .child(text(label))
            .on_click([weak, months](const ClickEvent&, Window&, App& app) {
                if (auto e = weak.upgrade()) DatePicker::show_month(app, *e, months);
            });
    };
    Element head = div()
                       .flex_row()
                       .items(Align::Center)
                       .justify(Justify::SpaceBetween)
                       .child(nav("‹", "-previous", -1))
                       .child(text(std::string(MONTHS[c.month - 1]) + " " + std::to_string(c.year)))
                       .child(nav("›", "-next", 1));
    Element grid = div().flex_col().gap(2);
    Element names = div().flex_row().gap(2);
    for (const char* d : WEEKDAYS)
        names.child(div()
                        .w(px(DAY_SIZE))
                        .centred()
                        .child(text(d).text_colour(widgets::colour(app, "muted_foreground"))));
    grid.child(std::move(names));
    const unsigned last = days_in_month(c.year, c.month);
    unsigned day = 1;
    const unsigned lead = first.weekday();
    const Hsla accent = widgets::colour(app, "accent");
    const Hsla primary = widgets::colour(app, "primary");
    const Hsla primary_fg = widgets::colour(app, "primary_foreground");
    for (unsigned week = 0; day <= last; ++week) {
        Element row = div().flex_row().gap(2);
        for (unsigned wd = 0; wd < 7; ++wd) {
            if ((week == 0 && wd < lead) || day > last) {
                row.child(div().w(px(DAY_SIZE)).h(px(DAY_SIZE)));
                continue;
            }
            const CalendarDate d{c.year, c.month, day};
            const bool picked = p.date_ && *p.date_ == d;
            Element cell = div()
                               .with_id(id + "-" + std::to_string(d.year) + "-" + two(d.month) +
                                        "-" + two(d.day))
                               .w(px(DAY_SIZE))
                               .h(px(DAY_SIZE))
                               .centred()
                               .rounded(4)
                               .cursor(Cursor::PointingHand)
                               .child(text(std::to_string(day)))
                               .on_click([weak, d](const ClickEvent&, Window&, App& app) {
                                   if (auto e = weak.upgrade()) DatePicker::pick(app, *e, d);
                               });
            if (picked)
                cell.bg(primary).text_colour(primary_fg);
            else if (d == c)
                cell.bg(accent);
            row.child(std::move(cell));
            ++day;
        }
        grid.child(std::move(row));
    }
    // The typing line: what was typed, with a caret, or what may be typed.
    const Hsla muted = widgets::colour(app, "muted_foreground");
    Element entry = div()
                        .with_id(id + "-typed")
                        .flex_row()
                        .items(Align::Center)
                        .padding(Edges::xy(6, 3))
                        .rounded(4)
                        .border(Edges::all(1), widgets::colour(app, "input_border"))
                        .bg(widgets::colour(app, "background"));
    if (p.typed_.empty())
        entry.child(div().w(px(1)).h(px(14)).bg(widgets::colour(app, "caret")))
            .child(text(p.options_.entry_placeholder).text_colour(muted));
    else
        entry.child(text(p.typed_).text_colour(widgets::colour(app, "foreground")))
            .child(div().w(px(1)).h(px(14)).bg(widgets::colour(app, "caret")));
    Element popup =
        widgets::popup_frame(id + "-calendar", 6, DAY_SIZE * 7 + 2 * 6 + 2 * 8 + 2, 8, app)
            // A press inside keeps the focus, and with it the keys.
            .track_focus(p.focus_)
            .on_key_down(keys)
            .child(std::move(entry));
    if (!p.refusal_.empty())
        popup.child(div()
                        .with_id(id + "-refusal")
                        .text_size(11)
                        .text_colour(widgets::colour(app, "danger"))
                        .child(p.refusal_));
    popup.child(std::move(head)).child(std::move(grid));
    // A press beside the open calendar closes it, taking what was typed.
    return widgets::hang_below(std::move(field), std::move(popup), id, window,
                               [weak](Window&, App& app) {
                                   if (auto e = weak.upgrade()) DatePicker::leave(app, *e, true);
                               });
}

}  // namespace tovik_ui
