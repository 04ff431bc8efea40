#pragma once

// Typesetting one print-model invoice with one embedded theme: the layout
// inputs, the compile through the Typst engine, and the PDF/A-3b bytes with
// the clickable areas and the text lines.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <morvelpdf_core/invoice.hpp>
#include <morvelpdf_pdf/marks.hpp>
#include <morvelpdf_pdf/terms.hpp>
#include <morvelpdf_pdf/text.hpp>

namespace morvelpdf_pdf {

using Bytes = std::vector<std::uint8_t>;

// A user's value for one user field of a theme.
struct FieldValue {
    struct Text {
        std::string text;
        bool operator==(const Text&) const = default;
    };
    std::variant<Text, Bytes> value;
    bool operator==(const FieldValue&) const = default;
};

class FieldValues {
  public:
    // Stores a text under a key, replacing an earlier value.
    void set(std::string key, std::string text);
    void insert(std::string key, FieldValue value);
    const FieldValue* get(std::string_view key) const;
    const std::vector<std::pair<std::string, FieldValue>>& entries() const { return entries_; }

  private:
    std::vector<std::pair<std::string, FieldValue>> entries_;
};

struct Marked {
    Bytes pdf;
    std::vector<marks::Mark> marks;
    std::vector<text::TextLine> lines;
};

// When a print's text lines are read: with the print, or later through
// `text_lines` when a view asks for them; the print then comes without them,
// its marks placed from the page sizes alone.
enum class Lines : std::uint8_t { WithPrint, Later };

struct RenderError {
    std::string message;
    // "Rechnung konnte nicht gerendert werden: {}".
    std::string display() const;
};

// The refusal of a print of so many positions that no layout could typeset
// it within the typesetting process's memory ceiling; none when it may fit.
// The print functions below say it first; a caller may ask before it reads
// the invoice's terms.
std::optional<RenderError> too_many_positions(std::size_t positions);

// A print kept in view with a theme, for as long as this lives: a view that
// shows the print and typesets it again after each edit holds one, and
// typesets its prints under it (`Typesetting`), so that the engine's memo of
// its print outlasts the pauses between edits and the print after an edit is
// laid out again from what did not change. Only the process that typesets
// this view's print is held; once the hold is let go, it rests as usual.
class InView {
  public:
    explicit InView(std::string theme);
    ~InView();
    InView(InView&& other) noexcept;
    InView& operator=(InView&& other) noexcept;
    InView(const InView&) = delete;
    InView& operator=(const InView&) = delete;

    const std::string& theme() const { return theme_; }
    // What a print carries to say which hold it is for; 0 for none.
    std::uint64_t id() const { return id_; }

    // While one lives, the prints typeset on its thread are for the hold
    // `id` (a task in the background takes the number, not the hold, which
    // may be let go meanwhile: its print is then held by nothing).
    class Typesetting {
      public:
        explicit Typesetting(std::uint64_t id);
        ~Typesetting();
        Typesetting(const Typesetting&) = delete;
        Typesetting& operator=(const Typesetting&) = delete;

      private:
        std::uint64_t outer_;
    };

  private:
    void let_go();
    std::string theme_;
    std::uint64_t id_ = 0;
};

// How a theme typesets an invoice, beyond the invoice and the theme.
struct Typeset {
    // Replaces the theme's "theme.typ".
    std::optional<std::string> main_source = std::nullopt;
    // The file the layout attaches.
    std::optional<Bytes> attachment = std::nullopt;
    // Written as PDF/A-3b.
    bool pdfa = true;
    std::optional<Bytes> background = std::nullopt;
    // The theme keeps its reserved top and bottom margins free and draws no
    // running header.
    bool reserve = false;
};

// Typesets an invoice with a theme.
std::expected<Marked, RenderError> render_theme_marked(const morvelpdf_core::Invoice& invoice,
                                                       std::string_view theme_id,
                                                       const Typeset& typeset,
                                                       const FieldValues& fields,
                                                       const std::vector<terms::Term>& terms,
                                                       Lines lines = Lines::WithPrint);

// The form the system prints with: PDF/A-3b, the invoice XML attached as
// "factur-x.xml", no background, ordinary margins.
std::expected<Marked, RenderError> render_invoice_marked(const morvelpdf_core::Invoice& invoice,
                                                         std::string_view xml,
                                                         std::string_view theme_id,
                                                         const FieldValues& fields,
                                                         const std::vector<terms::Term>& terms,
                                                         Lines lines = Lines::WithPrint);

// The text lines of every page of a typeset PDF, as `Marked::lines` holds
// them; the reader's message when the bytes cannot be read.
std::expected<std::vector<text::TextLine>, std::string> text_lines(
    std::span<const std::uint8_t> pdf);

// Which colour profiles `without_colour_profiles` leaves out.
enum class Profiles : std::uint8_t {
    // Every one: for reading the text, where colours do not count.
    All,
    // The output intent's and the engine's own grey one, whose colours the
    // screen shows alike without them; a profile of another kind (a logo's
    // own) and then the output intent stay, so the pixels stay the same.
    Standard,
};

// A typeset PDF as a reader that draws it on screen or reads its text takes
// it, changed in place (bytes of the same length, so no offset moves): the
// catalog's output intent renamed and each ICC colour space
// "[/ICCBased n 0 R]" written as the device space of its component count, as
// `which` allows. A reader builds colour transforms from these for every page,
// which costs more than reading the text or drawing a small page. Not for the
// file that is saved or sent.
Bytes without_colour_profiles(std::span<const std::uint8_t> pdf, Profiles which);

// The copy of a typeset PDF that a screen draws: without the standard colour
// profiles (`Profiles::Standard`) and without the pages' annotations (the
// marks' links, which draw nothing and which a view places itself), so that
// a page costs less to draw and looks the same.
Bytes for_screen(std::span<const std::uint8_t> pdf);

// A printed date "07.03.2025" as (year, month, day); day 1..31, month 1..12.
struct DeDate {
    std::int64_t year, month, day;
    bool operator==(const DeDate&) const = default;
};
std::optional<DeDate> parse_de_date(std::string_view text);

// Timings of the last compile inside the engine, for the benchmark.
struct EngineTimings {
    double compile_ms = 0;
    double export_ms = 0;
};
EngineTimings last_engine_timings();

}  // namespace morvelpdf_pdf
