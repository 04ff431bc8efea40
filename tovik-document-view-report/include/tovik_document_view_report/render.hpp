#pragma once

// The parts of the report view's drawing: a step's outcome, the detail pane
// (a finding, a step, the summary of a run), the term chips and the Auto Fix
// buttons.

#include <tovik_document_view_report/report.hpp>

#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovik_document_view_report::render {

using tovik_gui_next::tokens::Tokens;
using tovik_ui::Element;
using tovik_ui::Hsla;

// What the handlers of the drawn parts act on.
struct Context {
    tovik_ui::WeakEntity<ReportView> view;
    tovik_document::Handle document;
};

// A step's status as the list shows it.
struct StepOutcome {
    std::optional<std::string> meta;
    std::optional<Hsla> tone;
    tovik_gui_next::icon::Icon icon;
};

StepOutcome outcome_of(const Tokens& t, const tovik_validation_core::ValidatorReport& step);

// A severity's icon and colour, and its word ("Error", "Warning", "Note").
tovik_gui_next::icon::Icon severity_icon(tovik_validation_core::Severity severity);
Hsla severity_tone(const Tokens& t, tovik_validation_core::Severity severity);
std::string_view severity_word(tovik_validation_core::Severity severity);

// The Auto Fix button of a finding row: the first ready fix of its rule.
std::optional<Element> wand(const tovik_validation_core::Finding& finding, std::string_view key,
                            std::size_t index, const Context& cx);
// The Auto Fix buttons of the finding detail, one per ready fix.
std::vector<Element> fixes(const tovik_validation_core::Finding& finding, const Context& cx);
// The chips of the explanation's business terms.
std::vector<Element> fields(const tovik_validation_core::ValidatorReport& step,
                            const tovik_validation_core::Finding& finding, const Context& cx);

Element render_finding_detail(const Tokens& t, const tovik_validation_core::ValidatorReport& step,
                              const tovik_validation_core::Finding& finding, const Context& cx);
// A measured time as the report shows it: whole milliseconds, or "< 1 ms" for a
// step that took less than one.
std::string duration_text(std::uint64_t ms);
Element render_step_detail(const Tokens& t, const tovik_validation_core::ValidatorReport& step);

// The texts of a step's rule lines by result (broken, passed, not
// applicable), each group with its heading: worked out once per report, as the
// short titles of a long rule set are looked up one by one.
struct RuleLine {
    std::string id;
    std::string text;
};
struct RuleGroup {
    tovik_validation_core::RuleResult result{};
    std::string title;
    std::vector<RuleLine> lines;
};
struct RuleLines {
    std::vector<RuleGroup> groups;
};
RuleLines rule_lines(const tovik_validation_core::ValidatorReport& step);
// The rule lines of a block that the detail pane builds or leaves blank as one.
inline constexpr std::size_t RULES_PER_BLOCK = 16;
// The step detail as the rows of the scrolling pane that `scroll` follows:
// its head, then per group its heading and its rule lines in blocks. A block
// away from the view stands in as a blank box; without `scroll` every block
// is built. `view_height` stands for the pane's height before it was laid out.
std::vector<Element> render_step_rows(const Tokens& t,
                                      const tovik_validation_core::ValidatorReport& step,
                                      const RuleLines& lines, const tovik_ui::ScrollHandle* scroll,
                                      float view_height);
// A rule line's text: its label, else its short title from the rule set, and
// the number of checks from two on.
std::string rule_text(const tovik_validation_core::Rule& rule,
                      std::optional<std::string_view> ruleset);
Element render_rule_line(const Tokens& t, std::string_view id, std::string_view text,
                         tovik_validation_core::RuleResult result);
Element render_all_clear(const Tokens& t, const tovik_validation_core::Report& report);
Element render_rule(const Tokens& t, const tovik_validation_core::Rule& rule,
                    tovik_validation_core::RuleResult result,
                    std::optional<std::string_view> ruleset);

// A section with a coloured heading over a small text.
Element signpost(const Tokens& t, std::string_view heading, Hsla colour, std::string_view text);
// A column as wide as the pane around an element, as high as the element:
// the detail pane around it scrolls.
Element pane(Element content);
// A full-size column, 8 pixels between its children.
Element column();
// The rule's own wording under its lead-in.
Element quoted(const Tokens& t, std::string_view text);
// One monospace line.
Element mono(const Tokens& t, std::string_view text);

}  // namespace tovik_document_view_report::render
