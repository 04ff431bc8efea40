#pragma once

// The date picker: a field showing the picked date as day.month.year
// ("%d.%m.%Y") or a placeholder, which opens a month calendar below it. A day
// clicked (or chosen with the arrow keys and Enter) becomes the date and is
// reported as a `DatePickerEvent`; the program's own settings report nothing.
// A date may also be typed: the text is read on Enter, and as the field is
// left (Tab, a press beside, the focus going elsewhere), by the picker's
// reader; one that is no date stays in the field with the reader's refusal
// under it (Tab then keeps the focus on it). Escape, and a press beside the
// calendar with nothing typed, close it without a change.

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/typing.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tovik_ui {

struct CalendarDate {
    int year = 1970;
    unsigned month = 1;  // 1 to 12
    unsigned day = 1;    // 1 to the month's last day
    // Whether year, month and day name a day of the Gregorian calendar.
    bool valid() const;
    // "%d.%m.%Y": two-digit day and month, four-digit year, with points.
    std::string shown() const;
    // The day moved by a number of days (across months and years).
    CalendarDate plus_days(int days) const;
    // 0 for Monday to 6 for Sunday.
    unsigned weekday() const;
    friend auto operator<=>(const CalendarDate&, const CalendarDate&) = default;
};
unsigned days_in_month(int year, unsigned month);
// A date typed as the picker shows it ("%d.%m.%Y", blanks around it ignored);
// nothing unless it names a calendar day.
std::optional<CalendarDate> read_shown_date(std::string_view text);
// The shown form's pattern, for the placeholder of a typing line.
inline constexpr std::string_view SHOWN_DATE_PATTERN = "DD.MM.YYYY";

struct DatePickerEvent {
    std::optional<CalendarDate> date;  // the picked date, none when cleared
};
// Besides: a `TypingEvent` whenever the typed text (`typed()`) or its
// refusal (`refusal()`) changed.

struct DatePickerOptions {
    std::string placeholder;        // of the empty field
    std::string entry_placeholder;  // of the empty typing line
    // Reads a typed text; nothing when it is no date. Without one the shown
    // form (day.month.year) and year-month-day with hyphens are read.
    std::function<std::optional<CalendarDate>(std::string_view)> read;
    // The words under a typed text that is no date.
    std::function<std::string(std::string_view)> refusal;
};

class DatePicker {
  public:
    // An invalid date starts the picker empty.
    static Entity<DatePicker> make(App& app, std::optional<CalendarDate> date,
                                   std::string placeholder = {});
    static Entity<DatePicker> make(App& app, std::optional<CalendarDate> date,
                                   DatePickerOptions options);

    const std::optional<CalendarDate>& date() const { return date_; }
    // The shown text: the date as "%d.%m.%Y", empty without one.
    std::string text() const { return date_ ? date_->shown() : std::string(); }
    bool is_open() const { return open_; }
    // The day the keyboard stands on while open, and the month shown.
    CalendarDate cursor() const { return cursor_; }
    // The text typed while open, and why it was refused (empty when not).
    const std::string& typed() const { return typed_; }
    const std::string& refusal() const { return refusal_; }
    const FocusHandle& focus_handle() const { return focus_; }

    // From the program: no event. An invalid date clears the picker.
    static void set_date(App& app, const Entity<DatePicker>& picker,
                         std::optional<CalendarDate> date);
    // What the user does: open or close the calendar, pick a day (reported).
    static void set_open(App& app, const Entity<DatePicker>& picker, bool open);
    static void pick(App& app, const Entity<DatePicker>& picker, CalendarDate date);
    static void move_cursor(App& app, const Entity<DatePicker>& picker, int days);
    static void show_month(App& app, const Entity<DatePicker>& picker, int months);
    // Enter on a typed text: its date is picked (reported) when the reader
    // takes it, otherwise the refusal stands and the calendar stays open.
    static void take_typed(App& app, const Entity<DatePicker>& picker);
    // Text typed and not taken yet: leaving the field, or saving, takes it.
    bool holds_typed() const { return !typed_.empty() && refusal_.empty(); }
    // Text typed that was refused: it stays in the field until mended or
    // given up with Escape.
    bool holds_refused() const { return !typed_.empty() && !refusal_.empty(); }
    static bool key(App& app, const Entity<DatePicker>& picker, const KeyEvent& ev);
    // The field is left: a typed text is taken as by Enter; one refused
    // stays, in the open calendar when `stays_open`, else in the field.
    static void leave(App& app, const Entity<DatePicker>& picker, bool stays_open);

  private:
    std::optional<CalendarDate> date_;
    DatePickerOptions options_;
    bool open_ = false;
    std::string typed_;
    std::string refusal_;
    CalendarDate cursor_;
    FocusHandle focus_;
    friend Element date_picker(const Entity<DatePicker>& picker, Window& window, App& app);
};

// The picker's element (id "date-" and the entity id); each day of the open
// calendar has the id "date-{entity}-{yyyy}-{mm}-{dd}".
Element date_picker(const Entity<DatePicker>& picker, Window& window, App& app);

}  // namespace tovik_ui
