#pragma once

// The date picker: a field showing the picked date as day.month.year
// ("%d.%m.%Y") or a placeholder, which opens a month calendar below it. A day
// clicked (or chosen with the arrow keys and Enter) becomes the date and is
// reported as a `DatePickerEvent`; the program's own settings report nothing.

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>

#include <optional>
#include <string>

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

struct DatePickerEvent {
    std::optional<CalendarDate> date;  // the picked date, none when cleared
};

class DatePicker {
  public:
    // An invalid date starts the picker empty.
    static Entity<DatePicker> make(App& app, std::optional<CalendarDate> date,
                                   std::string placeholder = {});

    const std::optional<CalendarDate>& date() const { return date_; }
    // The shown text: the date as "%d.%m.%Y", empty without one.
    std::string text() const { return date_ ? date_->shown() : std::string(); }
    bool is_open() const { return open_; }
    // The day the keyboard stands on while open, and the month shown.
    CalendarDate cursor() const { return cursor_; }
    const FocusHandle& focus_handle() const { return focus_; }

    // From the program: no event. An invalid date clears the picker.
    static void set_date(App& app, const Entity<DatePicker>& picker,
                         std::optional<CalendarDate> date);
    // What the user does: open or close the calendar, pick a day (reported).
    static void set_open(App& app, const Entity<DatePicker>& picker, bool open);
    static void pick(App& app, const Entity<DatePicker>& picker, CalendarDate date);
    static void move_cursor(App& app, const Entity<DatePicker>& picker, int days);
    static void show_month(App& app, const Entity<DatePicker>& picker, int months);
    static bool key(App& app, const Entity<DatePicker>& picker, const KeyEvent& ev);

  private:
    std::optional<CalendarDate> date_;
    std::string placeholder_;
    bool open_ = false;
    CalendarDate cursor_;
    FocusHandle focus_;
    friend Element date_picker(const Entity<DatePicker>& picker, Window& window, App& app);
};

// The picker's element (id "date-" and the entity id); each day of the open
// calendar has the id "date-{entity}-{yyyy}-{mm}-{dd}".
Element date_picker(const Entity<DatePicker>& picker, Window& window, App& app);

}  // namespace tovik_ui
