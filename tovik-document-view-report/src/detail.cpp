// The detail pane of the report view and the parts it shares with the step
// list: outcomes, term chips and Auto Fix buttons.

#include <tovik_document_view_report/render.hpp>

#include <tovik_commands/meta/registry/tool.hpp>
#include <tovik_format_en16931/label.hpp>
#include <tovik_format_en16931/term_meta.hpp>
#include <tovik_gui_next/glyphs.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/chip.hpp>
#include <tovik_gui_next/parts/chrome.hpp>
#include <tovik_gui_next/parts/tooltip.hpp>
#include <tovik_validation/reason.hpp>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <optional>

namespace tovik_document_view_report::render {

namespace {

using tovik_gui_next::icon::Icon;
using tovik_ui::App;
using tovik_ui::ClickEvent;
using tovik_ui::div;
using tovik_ui::Edges;
using tovik_ui::percent;
using tovik_ui::px;
using tovik_ui::Window;
using tovik_validation_core::Finding;
using tovik_validation_core::RuleResult;
using tovik_validation_core::Severity;
using tovik_validation_core::StatusKind;
using tovik_validation_core::ValidatorReport;
namespace parts = tovik_gui_next::parts;
constexpr auto EN = tovik_validation::Lang::English;

std::string cause_words(const ValidatorReport& step) {
    if (!step.status.cause) return {};
    return tovik_validation::reason::reason(*step.status.cause, EN);
}

// An Auto Fix button that opens the confirmation of the entry for the rule.
parts::button::Button fix_button(std::string id, std::string label,
                                 const tovik_commands::meta::tool::Tool& tool, std::string rule,
                                 const Context& cx) {
    auto view = cx.view;
    const auto* entry = &tool;
    return parts::button::Button::make(id, label)
        .icon(Icon::WandSparkles)
        .variant(parts::button::Variant::Magic)
        .on_click(tovik_ui::listener(view, [entry, rule](ReportView& v, const ClickEvent&, Window&,
                                                         App& app) { v.ask(*entry, rule, app); }));
}

Element heading(std::string_view text, Hsla colour) {
    return div()
        .fixed()
        .padding({8, 8, 4, 8})
        .text_size(10)
        .text_colour(colour)
        .child(tovik_gui_next::glyphs::tracked(text).into_element());
}

Element text_line(std::string_view text, float size, Hsla colour) {
    return div().text_size(size).text_colour(colour).child(text);
}

// The chips and buttons of a finding side by side, 4 pixels apart, flowing
// onto further lines where the pane is too narrow for them.
Element wrapping_row(std::vector<Element> items) {
    Element row = div().flex_row().flex_wrap().fixed().gap(4);
    for (auto& e : items) row.child(std::move(e));
    return row;
}

}  // namespace

StepOutcome outcome_of(const Tokens& t, const ValidatorReport& step) {
    switch (step.status.kind) {
        case StatusKind::Passed:
            return {std::nullopt, t.success, Icon::Check};
        case StatusKind::Failed: {
            const auto errors = std::ranges::count_if(
                step.findings, [](const Finding& f) { return f.severity == Severity::Error; });
            std::string meta = errors == 0   ? std::string("failed")
                               : errors == 1 ? std::string("1 error")
                                             : fmt::format("{} errors", errors);
            return {std::move(meta), t.danger, Icon::CircleX};
        }
        case StatusKind::Skipped:
        case StatusKind::Blocked:
            return {cause_words(step), std::nullopt, Icon::Minus};
        case StatusKind::Errored:
            return {cause_words(step), t.second_accent, Icon::TriangleAlert};
    }
    return {std::nullopt, std::nullopt, Icon::Minus};
}

Icon severity_icon(Severity s) {
    switch (s) {
        case Severity::Error:
            return Icon::CircleX;
        case Severity::Warning:
            return Icon::TriangleAlert;
        case Severity::Info:
            return Icon::Info;
    }
    return Icon::Info;
}

Hsla severity_tone(const Tokens& t, Severity s) {
    switch (s) {
        case Severity::Error:
            return t.danger;
        case Severity::Warning:
            return t.warning;
        case Severity::Info:
            return t.accent;
    }
    return t.accent;
}

std::string_view severity_word(Severity s) {
    switch (s) {
        case Severity::Error:
            return "Error";
        case Severity::Warning:
            return "Warning";
        case Severity::Info:
            return "Note";
    }
    return "";
}

// --- fixes

std::optional<Element> wand(const Finding& finding, std::string_view key, std::size_t index,
                            const Context& cx) {
    if (!finding.rule_id) return std::nullopt;
    const auto ready = ready_fixes(*finding.rule_id);
    if (ready.empty()) return std::nullopt;
    const auto& tool = *ready.front();
    return fix_button(fmt::format("fix-{}-{}", key, index), "Auto Fix", tool,
                      finding.rule_id->str(), cx)
        .tooltip(parts::tooltip::Tip::text_builder(tool.label()))
        .into_element();
}

std::vector<Element> fixes(const Finding& finding, const Context& cx) {
    std::vector<Element> out;
    if (!finding.rule_id) return out;
    for (const auto* tool : ready_fixes(*finding.rule_id))
        out.push_back(fix_button(fmt::format("fix-{}-{}", tool->name, *finding.rule_id),
                                 fmt::format("{} · {}", "Auto Fix", tool->label()), *tool,
                                 finding.rule_id->str(), cx)
                          .into_element());
    return out;
}

namespace {

// The elements of an invoice line in the three syntaxes: UBL invoice and
// credit note, CII.
constexpr std::string_view LINE_ELEMENTS[] = {"InvoiceLine", "CreditNoteLine",
                                              "IncludedSupplyChainTradeLineItem"};

// The line a finding lies in, counted from 0: the position of the first line
// element on its location path ("/Invoice[1]/InvoiceLine[3]/…" is in the
// third line); none for a finding outside the lines.
std::optional<std::size_t> line_of(const Finding& finding) {
    const auto where = tovik_validation::place::place(finding);
    if (!where) return std::nullopt;
    std::string_view rest = *where;
    while (!rest.empty()) {
        if (rest.front() == '/') rest.remove_prefix(1);
        const auto step = rest.substr(0, rest.find('/'));
        rest.remove_prefix(step.size());
        const auto open = step.find('[');
        if (open == std::string_view::npos || !step.ends_with(']')) continue;
        if (std::find(std::begin(LINE_ELEMENTS), std::end(LINE_ELEMENTS), step.substr(0, open)) ==
            std::end(LINE_ELEMENTS))
            continue;
        std::size_t n = 0;
        const auto digits = step.substr(open + 1, step.size() - open - 2);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec != std::errc() || end != digits.data() + digits.size() || n == 0)
            return std::nullopt;
        return n - 1;
    }
    return std::nullopt;
}

// The path of form keys below `group` down to `term` ("/BG-29/BT-146"), the
// first instance of a repeatable group on the way; false when the group
// holds no such term.
bool key_below(const tovik_format_en16931::term_meta::GroupMeta& group, std::string_view term,
               std::string& key) {
    using tovik_format_en16931::term_meta::ChildKind;
    for (const auto& child : group.children) {
        if (child.kind == ChildKind::Term) {
            if (child.term->id != term) continue;
            key.append("/").append(child.term->id);
            return true;
        }
        const auto& sub = child.group();
        const auto at = key.size();
        key.append("/").append(sub.id);
        if (child.repeatable) key.append("[0]");
        if (key_below(sub, term, key)) return true;
        key.resize(at);
    }
    return false;
}

// The form key of a term in the line `line` ("/BG-25[2]/BT-131"), so that
// the form shows the line the finding names; none for a term of no line.
std::optional<std::string> line_key(std::string_view term, std::size_t line) {
    for (const auto& child : tovik_format_en16931::term_meta::root().children) {
        if (child.kind == tovik_format_en16931::term_meta::ChildKind::Term ||
            child.group().id != "BG-25")
            continue;
        std::string key = fmt::format("/BG-25[{}]", line);
        if (key_below(child.group(), term, key)) return key;
    }
    return std::nullopt;
}

}  // namespace

std::vector<Element> fields(const ValidatorReport& step, const Finding& finding,
                            const Context& cx) {
    const auto e = tovik_validation::explain::explain(step, finding, EN);
    const auto line = line_of(finding);
    std::vector<Element> out;
    for (const std::string_view term : e.terms) {
        const auto name = tovik_format_en16931::label::name(term);
        auto chip =
            parts::chip::Chip::make(name ? fmt::format("{} {}", term, *name) : std::string(term))
                .id(fmt::format("field-{}", term));
        if (e.about) {
            std::vector<parts::hover_card::Entry> rows{
                parts::hover_card::Entry::make("Field", *e.about, "")};
            if (e.purpose)
                rows.push_back(parts::hover_card::Entry::make("Purpose", *e.purpose, ""));
            chip.hover_card_ = parts::hover_card::HoverCard::rows(
                "A click opens the field in the form", std::move(rows));
        }
        auto document = cx.document;
        // A line's term opens in the line the finding names, any other term
        // at its first field.
        std::string id(term);
        if (line)
            if (auto key = line_key(term, *line)) id = std::move(*key);
        out.push_back(std::move(chip)
                          .on_click([document, id](const ClickEvent&, Window&, App& app) {
                              tovik_document::Document::show_form(document, app, id);
                          })
                          .into_element());
    }
    return out;
}

// --- the pane's parts

Element signpost(const Tokens& t, std::string_view heading_text, Hsla colour,
                 std::string_view text) {
    return div()
        .flex_col()
        .fixed()
        .child(heading(heading_text, colour))
        .child(div().padding({0, 8, 0, 8}).child(text_line(text, 10, t.text[2])));
}

// Its content keeps its natural height, and so does the pane itself: the
// column around it scrolls (a pane as high as that column would leave it
// nothing to scroll and cut the content off).
Element pane(Element content) {
    return div().flex_col().w(percent(100)).fixed().child(std::move(content).fixed());
}

Element column() { return div().flex_col().fixed().w(percent(100)).gap(8).padding(Edges::all(8)); }

Element quoted(const Tokens& t, std::string_view text) {
    // The lead-in is a sentence, longer than a section's heading: in a narrow
    // pane it ends in "…" where the heading's glyph line would drop the
    // letters past the edge. The box is the section heading's.
    Element heading = div()
                          .flex_row()
                          .fixed()
                          .w(percent(100))
                          .padding({8, 8, 4, 8})
                          .text_size(10)
                          .text_colour(t.text[3])
                          .child(div().flexible().min_w(px(0)).truncate().overflow_hidden().child(
                              tovik_gui_next::glyphs::upper(
                                  "Above is our reading. The binding wording is the rule's own:")));
    return div()
        .flex_col()
        .fixed()
        .w(percent(100))
        .child(std::move(heading))
        .child(div()
                   .padding({0, 8, 0, 8})
                   .child(div()
                              .flex_row()
                              .child(div().fixed().w(px(1)).bg(t.line[0]))
                              .child(div()
                                         .flexible()
                                         .padding({0, 0, 0, 8})
                                         .text_size(12)
                                         .text_colour(t.text[1])
                                         .child(text))));
}

Element mono(const Tokens& t, std::string_view text) {
    return div().font("monospace").text_size(11).text_colour(t.text[2]).child(text);
}

// --- the three cases of the pane

Element render_finding_detail(const Tokens& t, const ValidatorReport& step, const Finding& finding,
                              const Context& cx) {
    const auto e = tovik_validation::explain::explain(step, finding, EN);
    const auto word = severity_word(finding.severity);
    Element body = column();
    body.child(parts::text::title(t, e.title ? std::string_view(*e.title) : word));
    body.child(text_line(e.message, 12, t.text[0]));
    if (e.how) body.child(parts::text::hint(t, *e.how));
    if (!e.terms.empty()) body.child(wrapping_row(fields(step, finding, cx)).with_id("terms"));
    if (auto buttons = fixes(finding, cx); !buttons.empty())
        body.child(wrapping_row(std::move(buttons)).with_id("fixes"));
    if (e.source == tovik_validation::explain::Explanation::Source::Ours)
        body.child(quoted(t, tovik_validation::explain::original(finding)).with_id("quoted"));
    if (auto where = tovik_validation::place::place(finding))
        body.child(mono(t, *where).with_id("location"));
    return pane(div()
                    .flex_col()
                    .w(percent(100))
                    .child(signpost(t, word, severity_tone(t, finding.severity),
                                    finding.rule_id.value_or("")))
                    .child(std::move(body)));
}

std::string rule_text(const tovik_validation_core::Rule& rule,
                      std::optional<std::string_view> ruleset) {
    std::string text;
    if (rule.label)
        text = *rule.label;
    else if (ruleset)
        text = tovik_validation::explain::rule_label(*ruleset, rule.id, EN).value_or("");
    if (rule.checks > 1) {
        if (!text.empty()) text += " · ";
        text += fmt::format("{} checks", rule.checks);
    }
    return text;
}

Element render_rule_line(const Tokens& t, std::string_view id, std::string_view text,
                         RuleResult result) {
    const Hsla id_colour = result == RuleResult::Pass   ? t.text[1]
                           : result == RuleResult::Fail ? t.danger
                                                        : t.text[2];
    return div()
        .flex_row()
        .fixed()
        .gap(8)
        .text_size(12)
        .child(div().fixed().w(px(72)).text_colour(id_colour).child(id))
        .child(div().flexible().text_colour(t.text[2]).child(text));
}

Element render_rule(const Tokens& t, const tovik_validation_core::Rule& rule, RuleResult result,
                    std::optional<std::string_view> ruleset) {
    return render_rule_line(t, rule.id, rule_text(rule, ruleset), result);
}

RuleLines rule_lines(const ValidatorReport& step) {
    RuleLines out;
    for (const RuleResult result :
         {RuleResult::Fail, RuleResult::Pass, RuleResult::NotApplicable}) {
        RuleGroup group;
        group.result = result;
        for (const auto& rule : step.rules)
            if (rule.result == result)
                group.lines.push_back({rule.id, rule_text(rule, step.ruleset)});
        if (group.lines.empty()) continue;
        const std::size_t count = group.lines.size();
        group.title = result == RuleResult::Fail   ? fmt::format("{} {}", count, "broken")
                      : result == RuleResult::Pass ? fmt::format("{} {}", count, "passed")
                                                   : fmt::format(
                                                         "{} {} — the document holds "
                                                         "nothing they check",
                                                         count, "not applicable");
        out.groups.push_back(std::move(group));
    }
    return out;
}

std::string duration_text(std::uint64_t ms) {
    // The step's clock counts whole milliseconds, so 0 is a time below one.
    return ms == 0 ? std::string("< 1 ms") : fmt::format("{} ms", ms);
}

namespace {

// The step's kind over its timing line, its title and, when it did not run,
// why.
Element step_head(const Tokens& t, const ValidatorReport& step) {
    const auto name = kind_name(step.validator);
    const std::string timing = step.rules.empty() ? duration_text(step.duration_ms)
                                                  : fmt::format("{} rules · {}", step.rules.size(),
                                                                duration_text(step.duration_ms));
    Element body = column();
    body.child(parts::text::title(t, step.label ? std::string_view(*step.label) : name));
    if (step.status.kind == StatusKind::Skipped || step.status.kind == StatusKind::Blocked ||
        step.status.kind == StatusKind::Errored)
        body.child(parts::text::hint(t, cause_words(step)));
    return div()
        .flex_col()
        .fixed()
        .w(percent(100))
        .child(div()
                   .flex_col()
                   .fixed()
                   .child(parts::section::section(t, name))
                   .child(div().padding({0, 8, 0, 8}).child(text_line(timing, 10, t.text[2]))))
        .child(std::move(body));
}

Element group_heading(const Tokens& t, const RuleGroup& group) {
    return div()
        .flex_col()
        .fixed()
        .w(percent(100))
        .padding({0, 8, 0, 8})
        .child(parts::section::section(t, group.title));
}

// Up to `RULES_PER_BLOCK` rule lines of a group, from `first` on; the gap
// below a block is the gap between two lines, so that the blocks read as one
// list.
Element rule_block(const Tokens& t, const RuleGroup& group, std::size_t first) {
    const std::size_t end = std::min(group.lines.size(), first + RULES_PER_BLOCK);
    Element block = div()
                        .flex_col()
                        .fixed()
                        .w(percent(100))
                        .gap(4)
                        .padding({0, 16, end == group.lines.size() ? 8.f : 4.f, 16});
    for (std::size_t i = first; i < end; ++i)
        block.child(render_rule_line(t, group.lines[i].id, group.lines[i].text, group.result));
    return block;
}

// What a block of `n` one-line rule lines is high before it was laid out.
float guessed_block_height(std::size_t n) {
    constexpr float LINE = 16;
    return static_cast<float>(n) * (LINE + 4);
}

}  // namespace

Element render_step_detail(const Tokens& t, const ValidatorReport& step) {
    Element out = div().flex_col().fixed().w(percent(100));
    for (auto& e : render_step_rows(t, step, rule_lines(step), nullptr, 0)) out.child(std::move(e));
    return out;
}

std::vector<Element> render_step_rows(const Tokens& t, const ValidatorReport& step,
                                      const RuleLines& lines, const tovik_ui::ScrollHandle* scroll,
                                      float view_height) {
    std::vector<Element> out;
    out.push_back(step_head(t, step));
    // Whether the pane's child at `index` lies well away from the view as of
    // the last layout (a block never laid out counts from where the blocks
    // before it would end): such a block stands in as a blank box of that
    // height, so that a list of many hundred rules builds and lays out only
    // the lines in sight while the scroll range stays as it was.
    const tovik_ui::Rect view = scroll ? scroll->viewport_bounds() : tovik_ui::Rect{{0, 0}, {0, 0}};
    const float height = view.size.height > 0 ? view.size.height : view_height;
    float estimate = 0;  // where the next child starts, when nothing better is known
    auto away = [&](std::size_t index, float guess) -> std::optional<float> {
        if (!scroll || height <= 0) return std::nullopt;
        float top = estimate, h = guess;
        if (const auto b = scroll->child_bounds(index)) {
            top = b->top();
            h = b->size.height;
        }
        estimate = top + h;
        if (top + h >= view.top() - height / 4 && top <= view.top() + 1.25f * height)
            return std::nullopt;
        return h;
    };
    if (scroll) estimate = scroll->child_bounds(0) ? scroll->child_bounds(0)->bottom() : 0;
    for (const auto& group : lines.groups) {
        const std::size_t heading_at = out.size();
        out.push_back(group_heading(t, group));
        if (scroll)
            estimate = scroll->child_bounds(heading_at) ? scroll->child_bounds(heading_at)->bottom()
                                                        : estimate + 32;
        for (std::size_t first = 0; first < group.lines.size(); first += RULES_PER_BLOCK) {
            const std::size_t n = std::min(RULES_PER_BLOCK, group.lines.size() - first);
            if (const auto blank = away(out.size(), guessed_block_height(n)))
                out.push_back(div().w(percent(100)).h(px(*blank)).fixed());
            else
                out.push_back(rule_block(t, group, first));
        }
    }
    return out;
}

Element render_all_clear(const Tokens& t, const tovik_validation_core::Report& report) {
    const auto names = scope_of(report);
    std::size_t rules = 0;
    std::uint64_t ms = 0;
    for (const auto& step : report.steps) {
        // The rules of a step that did not run to the end are not checked.
        if (checked(step)) rules += step.rules.size();
        ms += step.duration_ms;
    }
    Element box = div().flex_col().size(percent(100)).centred().gap(4);
    if (names.empty()) {
        return std::move(box)
            .child(tovik_gui_next::icon::at(Icon::Minus, t.text[2], 14))
            .child(parts::text::title(t, "Not checked"))
            .child(parts::text::label(t, "no known invoice format"));
    }
    const bool valid = report.valid;
    const std::string joined = fmt::format("{}", fmt::join(names, ", "));
    const std::string line =
        rules == 0 ? fmt::format("{} · {}", joined, duration_text(ms))
                   : fmt::format("{} · {} rules · {}", joined, rules, duration_text(ms));
    return std::move(box)
        .child(tovik_gui_next::icon::at(valid ? Icon::CircleCheck : Icon::CircleX,
                                        valid ? t.success : t.danger, 14))
        .child(parts::text::title(t, valid ? "Valid" : "Invalid"))
        .child(parts::text::label(t, line));
}

}  // namespace tovik_document_view_report::render
