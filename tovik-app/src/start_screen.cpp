// The start screen: the product's mark and name, the two ways to begin, the
// example invoices of every rule set and the line that opens the SDK card.

#include <tovik_app/app.hpp>

#include <tovik_app/brand.hpp>
#include <tovik_examples/examples.hpp>
#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/logo.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/motion/spec.hpp>
#include <tovik_gui_next/motion/tween.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/chip.hpp>
#include <tovik_gui_next/parts/chrome.hpp>
#include <tovik_gui_next/parts/switch.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <tovik_common/utf8.hpp>

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

namespace tovik_app {

using namespace tovik_gui_next::parts;
using tovik_gui_next::icon::Icon;
using tovik_gui_next::tokens::Tokens;
using tovik_ui::ClickEvent;
using tovik_ui::ClickHandler;
using tovik_ui::div;
using tovik_ui::Edges;
using tovik_ui::Element;
using tovik_ui::px;
namespace hover = tovik_gui_next::hover;
namespace motion = tovik_gui_next::motion;

namespace chrome {

Element command(const Tokens& t, std::string id, Icon icon, std::string_view label,
                const std::vector<std::string>& caps, App& app) {
    const tovik_ui::Hsla rest = t.wash(0.06f);
    auto keys = div().flex_row().fixed().gap(4).items(tovik_ui::Align::Center);
    for (const auto& cap : caps) keys.child(key_cap::KeyCap::make(cap).into_element());
    return div()
        .with_id(id)
        .flex_row()
        .h(px(30))
        .padding(Edges::xy(8, 0))
        .gap(8)
        .rounded(6)
        .items(tovik_ui::Align::Center)
        .bg(motion::mix(rest, t.hovered(rest), hover::value(id, app)))
        .pressed_bg(t.pressed(rest))
        .cursor(tovik_ui::Cursor::PointingHand)
        .on_hover(hover::handler(id))
        .child(tovik_gui_next::icon::at(icon, t.accent, 14))
        .child(div().text_size(13).text_colour(t.text[0]).child(label))
        .child(div().flexible())
        .child(std::move(keys));
}

}  // namespace chrome

namespace {

ClickHandler open_example(tovik_ui::WeakEntity<TovikApp> weak, const tovik_examples::Example* ex) {
    return tovik_ui::listener(std::move(weak),
                              [ex](TovikApp& o, const ClickEvent&, Window& w, App& app) {
                                  o.open_new(std::string(ex->xml), std::string(ex->file), w, app);
                              });
}

// The example of the given syntax, if the rule set has one.
const tovik_examples::Example* example_in(const tovik_examples::RuleSet& rs,
                                          std::string_view syntax) {
    for (const auto* ex : rs.examples)
        if (ex->syntax == syntax) return ex;
    return nullptr;
}

}  // namespace

Element TovikApp::example_row(const Tokens& t, const tovik_examples::RuleSet& rs, App& app,
                              Window& window) const {
    const std::string id = fmt::format("example-{}", rs.label);
    const float h = hover::value(id, app);
    auto row = div()
                   .with_id(id)
                   .flex_row()
                   .h(px(30))
                   .padding(Edges::xy(8, 0))
                   .gap(8)
                   .rounded(6)
                   .text_size(12)
                   .items(tovik_ui::Align::Center)
                   .bg(motion::mix(t.selected_accent().with_alpha(0), t.selected_accent(), h));
    if (const auto* ex = rs.default_example()) {
        const ClickHandler open = open_example(self_, ex);
        row.on_click(open)
            .pressed_bg(t.pressed(t.selected_accent()))
            .cursor(tovik_ui::Cursor::PointingHand)
            .on_hover(hover::handler(id));
        // Tab reaches the row, and Enter or Space opens its example.
        tovik_gui_next::parts::button::take_keys(row, id, 6, open, t, window);
    }
    row.child(div()
                  .flexible()
                  .text_colour(motion::mix(t.text[0], t.accent, h))
                  .child(std::string(rs.label)));
    row.child(div().fixed().w(px(56)).text_colour(t.text[2]).child(std::string(rs.version)));
    auto slots = div().flex_row().fixed().w(px(104)).gap(4);
    for (std::string_view syntax : {"UBL", "CII"}) {
        auto slot = div().flex_row().fixed().w(px(50));
        if (const auto* found = example_in(rs, syntax))
            slot.child(chip::Chip::make(syntax)
                           .id(fmt::format("example-{}-{}", rs.label, syntax))
                           .on_click(open_example(self_, found))
                           .into_element());
        slots.child(std::move(slot));
    }
    return std::move(row).child(std::move(slots));
}

// A cycle of one second at the normal motion speed moves soft colour spots
// over a dozen glyphs: 20 steps a second keep it smooth.
constexpr tovik_ui::Duration SDK_SWEEP_STEP = std::chrono::milliseconds(50);

Element TovikApp::sdk_row(const Tokens& t, App& app) const {
    static constexpr std::array<std::string_view, 3> WORDS{"MORVEL", "Sdk", "0.1"};
    std::vector<std::vector<std::string>> words;
    std::size_t count = 0;
    for (std::string_view word : WORDS) {
        auto& chars = words.emplace_back();
        std::size_t at = 0;
        while (at < word.size()) {
            const std::size_t from = at;
            tovik_common::utf8::next_loose(word, at);
            chars.emplace_back(word.substr(from, at - from));
        }
        count += chars.size();
    }
    // The pink spots travel half the line per cycle of one second.
    const float phase = sdk_phase(app);
    const float last = std::max<float>(1, static_cast<float>(count) - 1);
    auto row =
        div()
            .with_id("sdk")
            .flex_row()
            .h(px(30))
            .padding(Edges::xy(8, 0))
            .gap(4)
            .rounded(6)
            .text_size(13)
            .items(tovik_ui::Align::Center)
            .bg(motion::mix(t.wash(0.06f), t.hovered(t.wash(0.06f)), hover::value("sdk", app)))
            .pressed_bg(t.pressed(t.wash(0.06f)))
            .cursor(tovik_ui::Cursor::PointingHand)
            .on_hover(hover::handler("sdk"));
    row.on_click(tovik_ui::listener(
        sdk_card, [](popup::SdkCard& card, const ClickEvent&, Window&, App&) { card.show(); }));
    std::size_t n = 0;
    for (const auto& chars : words) {
        bool letter = false;
        for (const auto& c : chars)
            letter = letter || std::isalpha(static_cast<unsigned char>(c[0])) != 0;
        auto group = div().flex_row().fixed().gap(letter ? 1.04f : 0);
        for (const auto& c : chars) {
            const float place = static_cast<float>(n++) / last;
            const tovik_ui::Hsla colour = brand::sdk_ink(t, place, phase);
            group.child(div().text_colour(colour).child(c));
        }
        row.child(std::move(group));
    }
    // The sweep moves by the clock alone: the line alone is painted again,
    // at a rate its slow colour change needs, and nothing else is drawn.
    if (!tovik_gui_next::motion::reduced(app))
        row.moving_by_clock(SDK_SWEEP_STEP, [t, last, started = started](Element& line,
                                                                           tovik_ui::Instant now) {
            const float p = brand::sdk_phase_at(now, started);
            std::size_t k = 0;
            for (std::size_t g = 0; g + 1 < line.children.size(); ++g)
                for (auto& glyph : line.children[g].children) {
                    const tovik_ui::Hsla colour =
                        brand::sdk_ink(t, static_cast<float>(k++) / last, p);
                    glyph.style.text_colour = colour;
                    glyph.text_style.colour = colour;
                    for (auto& text : glyph.children) text.text_style.colour = colour;
                }
            return true;
        });
    return std::move(row).child("🎉");
}

Element TovikApp::render_start(Window& window, App& app, motion::tween::Frames&) const {
    const Tokens t = Tokens::current(app);
    auto weak = self_;
    auto col = div().flex_col().fixed().w(px(420)).margin(Edges{0, 0, 24, 0});
    // Until the first document of the run opens, the mark draws itself on.
    const tovik_gui_next::logo::Logo mark{.colour = t.text[0], .size = 40};
    Element logo = opened_any
                       ? tovik_gui_next::logo::Logo(mark).into_element()
                       : tovik_ui::animated(
                             "start-mark", motion::spec::START_MARK.animation(),
                             [mark](float drawn) { return mark.with_drawn(drawn).into_element(); });
    col.child(div()
                  .flex_row()
                  .gap(12)
                  .padding(Edges::xy(8, 0))
                  .items(tovik_ui::Align::Center)
                  .child(std::move(logo))
                  .child(div().text_size(18).text_colour(t.text[0]).child("MORVEL")));
    auto rule = [&t] { return div().padding(Edges{16, 8, 16, 8}).child(rule::hairline(t)); };
    col.child(rule());
    col.child(
        chrome::command(t, "start-new", Icon::Plus, "New invoice", key_caps("secondary-n"), app)
            .on_click(tovik_ui::listener(weak, [](TovikApp& o, const ClickEvent&, Window& w,
                                                  App& app) { o.start_wizard(w, app); })));
    col.child(chrome::command(t, "start-open", Icon::FolderOpen, "Open / edit invoice …",
                              key_caps("secondary-o"), app)
                  .on_click(tovik_ui::listener(weak, [](TovikApp& o, const ClickEvent&, Window& w,
                                                        App& app) { o.open_dialog(w, app); })));
    col.child(div()
                  .padding(Edges{12, 0, 0, 8})
                  .text_size(11)
                  .text_colour(t.text[2])
                  .child("XML and ZUGFeRD PDF, or dropped anywhere in the window."));
    col.child(rule());
    auto examples = div().with_id("examples").flex_col().child(section::section(t, "Examples"));
    for (const auto& rs : tovik_examples::rulesets())
        examples.child(example_row(t, rs, app, window));
    col.child(std::move(examples));
    col.child(rule());
    col.child(sdk_row(t, app));
    return div().flexible().centred().child(std::move(col));
}

}  // namespace tovik_app
