// The wizard's model: its sections and lines of fillings, the draft replayed
// on the skeleton, the picker of extras and closing.

#include <tovik_invoice_wizard/skeleton.hpp>
#include <tovik_invoice_wizard/wizard.hpp>

#include <tovik_commands/meta/framework/verify.hpp>
#include <tovik_commands/meta/lines/remove_line.hpp>
#include <tovik_commands/meta/shared/term.hpp>
#include <tovik_common/fatal.hpp>
#include <tovik_formats.hpp>
#include <tovik_gui_next/popup.hpp>

#include <tovik_ui/select.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace tovik_invoice_wizard {

namespace {

using tovik_commands::meta::tool::Tool;
namespace tool = tovik_commands::meta::tool;

constexpr std::array<std::string_view, 6> ASKED = {"BT-1",  "BT-2",  "BT-27",
                                                   "BT-31", "BT-44", "BT-84"};

constexpr std::array<std::string_view, 3> INVOICE_TOOLS = {"set_invoice_number", "set_issue_date",
                                                           "set_due_date"};
constexpr std::array<std::string_view, 3> SELLER_TOOLS = {"set_seller_name", "set_seller_vat_id",
                                                          "set_seller_address"};
constexpr std::array<std::string_view, 2> BUYER_TOOLS = {"set_buyer_name", "set_buyer_address"};
constexpr std::array<std::string_view, 1> PAYMENT_TOOLS = {"set_credit_transfer"};

constexpr Extra tool_extra(std::string_view name, std::string_view label) {
    return {Extra::Kind::Tool, name, label};
}
constexpr Extra term_extra(std::string_view id) { return {Extra::Kind::Term, id, {}}; }

constexpr std::array<Extra, 8> INVOICE_EXTRAS = {
    tool_extra("set_buyer_reference", "Buyer reference"),
    tool_extra("set_purchase_order_reference", "Purchase order reference"),
    tool_extra("add_note", "Note"),
    tool_extra("set_currency", "Currency"),
    tool_extra("set_accounting_reference", "Accounting reference"),
    tool_extra("set_contract_reference", "Contract reference"),
    tool_extra("set_project_reference", "Project reference"),
    tool_extra("set_sales_order_reference", "Sales order reference"),
};
constexpr std::array<Extra, 8> SELLER_EXTRAS = {
    tool_extra("set_seller_contact", "Contact"),
    tool_extra("set_seller_electronic_address", "Electronic address"),
    tool_extra("set_seller_registration", "Commercial register"),
    tool_extra("add_seller_identifier", "Seller identifier"),
    term_extra("BT-28"),
    term_extra("BT-36"),
    term_extra("BT-162"),
    term_extra("BT-39"),
};
constexpr std::array<Extra, 10> BUYER_EXTRAS = {
    tool_extra("set_buyer_vat_id", "VAT identifier"),
    tool_extra("set_buyer_contact", "Contact"),
    tool_extra("set_buyer_electronic_address", "Electronic address"),
    tool_extra("set_buyer_identifier", "Buyer identifier"),
    tool_extra("set_buyer_legal_registration", "Legal registration"),
    tool_extra("set_delivery", "Delivery"),
    term_extra("BT-45"),
    term_extra("BT-51"),
    term_extra("BT-163"),
    term_extra("BT-54"),
};
constexpr std::array<Extra, 6> PAYMENT_EXTRAS = {
    tool_extra("set_payment_terms", "Payment terms"),
    term_extra("BT-85"),
    term_extra("BT-86"),
    tool_extra("set_remittance_information", "Remittance information"),
    tool_extra("set_payment_means", "Payment means"),
    tool_extra("set_paid_amount", "Prepaid amount"),
};
constexpr std::array<Extra, 8> LINE_EXTRAS = {
    tool_extra("set_line_item_description", "Description"),
    tool_extra("set_line_seller_item_id", "Seller item number"),
    tool_extra("set_line_standard_item_id", "GTIN"),
    tool_extra("set_line_note", "Note"),
    tool_extra("set_line_period", "Billing period"),
    tool_extra("set_line_buyer_item_id", "Buyer item number"),
    tool_extra("set_line_origin_country", "Country of origin"),
    tool_extra("set_line_accounting_reference", "Accounting reference"),
};

const std::array<WizardSection, 5> SECTIONS = {{
    {"Invoice", "Number and date.", INVOICE_TOOLS, INVOICE_EXTRAS},
    {"Seller", "Who is issuing the invoice.", SELLER_TOOLS, SELLER_EXTRAS},
    {"Buyer", "Who receives it.", BUYER_TOOLS, BUYER_EXTRAS},
    {std::nullopt, {}, {}, {}},
    {"Payment", "Where the money goes. The invoice is made out for a credit transfer.",
     PAYMENT_TOOLS, PAYMENT_EXTRAS},
}};

constexpr std::string_view ADD_LINE = "add_line";

bool same(const draft::Meta& a, const draft::Meta& b) {
    return a.tool() == b.tool() && a.to_arguments() == b.to_arguments();
}

namespace verify = tovik_commands::meta::verify;
using tovik_commands::history::History;

bool is_asked_term(std::string_view term) { return std::ranges::find(ASKED, term) != ASKED.end(); }

bool titled(std::size_t section) {
    return section < SECTIONS.size() && SECTIONS[section].title.has_value();
}

const Tool& add_line_tool() {
    const Tool* t = tool::find(ADD_LINE);
    if (t == nullptr) tovik_common::fatal("the command is there");
    return *t;
}

// Every word of the query occurs in the lower-cased label.
bool answers(std::string_view query, std::string_view label) {
    const std::string lowered = tovik_ui::lower_case(label);
    std::size_t at = 0;
    while (at < query.size()) {
        const auto start = query.find_first_not_of(" \t\r\n\f\v", at);
        if (start == std::string_view::npos) break;
        auto end = query.find_first_of(" \t\r\n\f\v", start);
        if (end == std::string_view::npos) end = query.size();
        if (lowered.find(query.substr(start, end - start)) == std::string::npos) return false;
        at = end;
    }
    return true;
}

}  // namespace

// The after-change check of the draft's replays. While `each` is set it is the
// thread's validator and judges every action on its own, as any history does;
// otherwise it finds nothing, and the replay is judged as a whole once it is
// done (see `WizardView::replay`).
class ReplayCheck final : public verify::SchemaValidator {
  public:
    bool each = false;

    verify::Report validate_bytes(std::string_view bytes) override {
        if (!each) return {};
        return verify::VALIDATOR().validate_bytes(bytes);
    }
    verify::Explanation explain(const verify::ValidatorReport& report,
                                const verify::Finding& finding) const override {
        return verify::VALIDATOR().explain(report, finding);
    }
    bool available() const override { return !each || verify::VALIDATOR().available(); }
};

namespace {

// The draft's replays build every action on the one before: new elements of a
// batch of values come first, and each stage keeps its reading for the next
// action and for the summary.
tovik_commands::meta::Pipeline replay_pipeline(ReplayCheck& check) {
    return {.recalculate = {}, .validator = &check, .creates_first = true, .keep_reading = true};
}

}  // namespace

std::span<const WizardSection> sections() { return SECTIONS; }
std::span<const Extra> line_extras() { return LINE_EXTRAS; }
std::span<const std::string_view> asked_for_terms() { return ASKED; }

// --- construction

tovik_ui::Entity<WizardView> WizardView::make(tovik_ui::Window& window, tovik_ui::App& app) {
    WizardView v;
    v.check_ = std::make_shared<ReplayCheck>();
    v.history = History(std::string(skeleton::ubl()), replay_pipeline(*v.check_));
    tovik_ui::InputOptions options;
    options.placeholder = "Search fields";
    v.search = tovik_ui::TextInput::make(app, std::string(), std::move(options));
    auto entity =
        app.insert(std::move(v), [&](WizardView& fresh, const tovik_ui::Entity<WizardView>& self) {
            fresh.self_ = self.downgrade();
            fresh.subscribe(window, app);
        });
    app.update(entity, [&](WizardView& view, tovik_ui::App& app) { view.build(window, app); });
    // The wizard takes the keys (Escape) from the start.
    window.focus(entity->focus);
    return entity;
}

void WizardView::subscribe(tovik_ui::Window& window, tovik_ui::App& app) {
    tovik_ui::Window* w = &window;
    search_subscription = app.subscribe<tovik_ui::InputEvent>(
        search, std::function<void(const tovik_ui::InputEvent&, tovik_ui::App&)>(
                    [weak = self_, w](const tovik_ui::InputEvent& ev, tovik_ui::App& app) {
                        using K = tovik_ui::InputEvent::Kind;
                        if (ev.kind == K::Focus || ev.kind == K::Blur) return;
                        auto v = weak.upgrade();
                        if (!v) return;
                        // The offers are drawn from the search's text: a change
                        // only needs them drawn again.
                        app.update(*v, [&ev, w](WizardView& view, tovik_ui::App& app) {
                            if (ev.kind != K::Change) view.take_first(*w, app);
                        });
                    }));
}

draft::Watcher WizardView::watcher() const {
    // The reaction runs as a task of its own: an editor's event can arrive
    // while the wizard is being changed (a blur when a new field takes the
    // focus).
    return [weak = self_](draft::Reaction reaction, tovik_ui::App& app) {
        app.spawn([weak, reaction](tovik_ui::App& app) {
            auto v = weak.upgrade();
            if (!v) return;
            app.update(*v, [reaction](WizardView& view, tovik_ui::App& app) {
                if (reaction == draft::Reaction::Rebuild) view.rebuild(app);
            });
        });
    };
}

std::span<const Extra> WizardView::extras_for(Spot spot) const {
    if (spot.kind == Spot::Kind::Line) return LINE_EXTRAS;
    if (spot.index == LINES_SECTION) return LINE_EXTRAS;
    if (spot.index >= SECTIONS.size()) return {};
    return SECTIONS[spot.index].extras;
}

std::vector<std::string_view> WizardView::hidden_terms(Spot spot) const {
    std::vector<std::string_view> out;
    const auto here = at(spot);
    for (const Extra& e : extras_for(spot)) {
        if (e.kind != Extra::Kind::Term || is_asked_term(e.name)) continue;
        const bool shown =
            std::ranges::any_of(here, [&](const Filling* f) { return f->shows(e.name); });
        if (!shown) out.push_back(e.name);
    }
    return out;
}

void WizardView::build(tovik_ui::Window& window, tovik_ui::App& app) {
    std::vector<std::pair<std::string, std::string>> typed_values;
    for (const auto& list : fillings)
        for (const auto& f : list)
            for (auto& pair : f.written(app)) typed_values.push_back(std::move(pair));

    std::vector<std::vector<Filling>> made(SECTIONS.size());
    for (std::size_t s = 0; s < SECTIONS.size(); ++s) {
        if (!titled(s)) continue;
        const auto hidden = hidden_terms(Spot::section(s));
        for (std::string_view name : SECTIONS[s].tools) {
            const Tool* t = tool::find(name);
            if (t == nullptr) tovik_common::fatal("the command is there");
            made[s].push_back(Filling::make(*t, 0, hidden, watcher(), window, app));
        }
    }
    for (auto& list : made)
        for (auto& f : list)
            for (const auto& [term, text] : typed_values) f.set(term, text, window, app);
    fillings = std::move(made);
    if (lines.empty()) lines.push_back(new_line(1, window, app));
    rebuild(app);
}

Line WizardView::new_line(std::uint64_t number, tovik_ui::Window& window, tovik_ui::App& app) {
    const Tool& t = add_line_tool();
    const auto hidden = hidden_terms(Spot::line(lines.size()));
    return Line{Filling::make(t, number, hidden, watcher(), window, app), {}};
}

// --- the draft

std::vector<std::pair<draft::Meta, const Filling*>> WizardView::collect(tovik_ui::App& app) const {
    std::vector<std::pair<draft::Meta, const Filling*>> out;
    const auto take = [&](const Filling& f) {
        auto outcome = f.filled(app);
        auto* ready = std::get_if<draft::filled::Ready>(&outcome);
        if (ready == nullptr) return false;
        out.emplace_back(std::move(ready->action), &f);
        return true;
    };
    for (std::size_t s = 0; s < SECTIONS.size(); ++s) {
        if (titled(s)) {
            if (s < fillings.size())
                for (const auto& f : fillings[s]) take(f);
            continue;
        }
        bool any_line = false;
        for (const auto& line : lines) {
            if (!take(line.filling)) continue;
            any_line = true;
            for (const auto& extra : line.extras) take(extra);
        }
        if (any_line)
            out.emplace_back(draft::Meta(tovik_commands::meta::remove_line::RemoveLine{
                                 {std::string(skeleton::PLACEHOLDER_LINE)}}),
                             nullptr);
    }
    return out;
}

std::vector<draft::Meta> WizardView::actions(tovik_ui::App& app) const {
    std::vector<draft::Meta> out;
    for (auto& [action, from] : collect(app)) out.push_back(std::move(action));
    return out;
}

void WizardView::rebuild(tovik_ui::App& app) {
    auto collected = collect(app);
    std::vector<draft::Meta> list;
    std::vector<const Filling*> sources;
    for (auto& [action, from] : collected) {
        list.push_back(std::move(action));
        sources.push_back(from);
    }
    replay(std::move(list));

    // A refused action is shown beside the fields it came from.
    for (auto& list_of : fillings)
        for (auto& f : list_of) f.refusal.reset();
    for (auto& line : lines) {
        line.filling.refusal.reset();
        for (auto& f : line.extras) f.refusal.reset();
    }
    const auto& stages = history.stages();
    for (std::size_t i = 0; i < stages.size() && i < sources.size(); ++i)
        if (!stages[i].result && sources[i] != nullptr)
            const_cast<Filling*>(sources[i])->refusal = stages[i].result.error().message();

    // The last action's reading of the draft, kept by the history; the
    // skeleton alone is read here.
    const auto& last = history.stages().empty() ? nullptr : history.stages().back().reading;
    std::optional<tovik_formats::Read> fresh;
    if (!last) {
        if (auto read = tovik_formats::read(history.document())) fresh.emplace(std::move(*read));
    }
    if (!last && !fresh) {
        summary.reset();
        line_count = 0;
        return;
    }
    const auto& invoice = last ? last->invoice() : fresh->invoice;
    line_count = invoice.lines.size();
    summary.reset();
    if (invoice.totals && invoice.totals->total_with_vat)
        summary = invoice.totals->total_with_vat->text + " " +
                  (invoice.currency ? invoice.currency->text : std::string());
}

// Every action applies to the text the one before produced. The after-change
// check judges the replay as a whole: when the draft adds no error to the
// skeleton, every action stands as applied. Otherwise the actions are applied
// again, each checked on its own as a history does, so that the one adding the
// error is refused and shown at its filling, and the draft keeps the text from
// before it. Which of the two a list of actions gives depends on the list
// alone, not on the drafts before it.
void WizardView::replay(std::vector<draft::Meta> list) {
    if (!check_) check_ = std::make_shared<ReplayCheck>();
    const tovik_commands::meta::Pipeline pipeline = replay_pipeline(*check_);
    const std::string skeleton_text(skeleton::ubl());
    const auto fresh = [&] { return History(skeleton_text, pipeline); };
    if (history.base() != skeleton_text) {
        history = fresh();
        checked_each_ = false;
    }
    if (spare_.base() != skeleton_text) spare_ = fresh();

    // Actions apply to the text the one before produced and nothing else, so
    // the stages of the unchanged leading actions of a history made the same
    // way stand as they are: only the actions from the first changed one on
    // are applied again.
    const auto extend = [&](History& h, bool each, std::vector<draft::Meta> actions) {
        check_->each = each;
        const auto& before = h.stages();
        std::size_t kept = 0;
        while (kept < before.size() && kept < actions.size() &&
               same(before[kept].action, actions[kept]))
            ++kept;
        while (h.stages().size() > kept) h.remove(h.stages().back().id);
        for (std::size_t i = kept; i < actions.size(); ++i) h.push(std::move(actions[i]));
        check_->each = false;
    };
    // The replay without the check first: when it stands, the checked one is
    // not needed.
    History& loose = checked_each_ ? spare_ : history;
    History& strict = checked_each_ ? history : spare_;
    extend(loose, false, list);
    // A commit that changed no action leaves the draft as it was judged.
    if (judged_ != loose.document()) {
        judged_ = loose.document();
        stands_ = verify::added(skeleton_text, judged_).empty();
    }
    const bool stands = stands_;
    if (!stands) extend(strict, true, std::move(list));
    if (stands == checked_each_) {
        std::swap(history, spare_);
        checked_each_ = !stands;
    }
}

// --- lines

void WizardView::add_line(tovik_ui::Window& window, tovik_ui::App& app) {
    Line line = new_line(lines.size() + 1, window, app);
    line.filling.focus_first(window, app);
    lines.push_back(std::move(line));
}

void WizardView::remove_line(std::size_t index, tovik_ui::Window& window, tovik_ui::App& app) {
    if (index >= lines.size()) return;
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
    if (lines.empty()) lines.push_back(new_line(1, window, app));
    picker.reset();
    closing.reset();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i].filling.renumber(i + 1);
        for (auto& extra : lines[i].extras) extra.renumber(i + 1);
    }
    // The keys stood on the button that went with the line: they go on in
    // the line that takes its place, else in the one before it.
    lines[std::min(index, lines.size() - 1)].filling.focus_first(window, app);
    rebuild(app);
}

// --- fillings at a spot

std::vector<const Filling*> WizardView::at(Spot spot) const {
    std::vector<const Filling*> out;
    if (spot.kind == Spot::Kind::Section) {
        if (spot.index < fillings.size())
            for (const auto& f : fillings[spot.index]) out.push_back(&f);
    } else if (spot.index < lines.size()) {
        out.push_back(&lines[spot.index].filling);
        for (const auto& f : lines[spot.index].extras) out.push_back(&f);
    }
    return out;
}

std::vector<Filling*> WizardView::at_mut(Spot spot) {
    std::vector<Filling*> out;
    for (const Filling* f : std::as_const(*this).at(spot)) out.push_back(const_cast<Filling*>(f));
    return out;
}

// --- the picker

bool WizardView::asked_for(Spot spot, const Extra& extra) const {
    if (extra.kind == Extra::Kind::Term) return is_asked_term(extra.name);
    if (spot.kind == Spot::Kind::Line) return extra.name == ADD_LINE;
    if (!titled(spot.index)) return false;
    const auto tools = SECTIONS[spot.index].tools;
    return std::ranges::find(tools, extra.name) != tools.end();
}

bool WizardView::taken(Spot spot, const Extra& extra) const {
    const auto here = at(spot);
    if (extra.kind == Extra::Kind::Tool)
        return std::ranges::any_of(
            here, [&](const Filling* f) { return f->tool && f->tool->name == extra.name; });
    return std::ranges::any_of(here, [&](const Filling* f) { return f->shows(extra.name); });
}

bool WizardView::written(Spot spot, const Extra& extra, tovik_ui::App& app) const {
    const auto here = at(spot);
    if (extra.kind == Extra::Kind::Tool)
        return std::ranges::any_of(here, [&](const Filling* f) {
            return f->tool && f->tool->name == extra.name && f->touched(app);
        });
    return std::ranges::any_of(here,
                               [&](const Filling* f) { return f->written_at(extra.name, app); });
}

std::optional<std::string> WizardView::label_of(Spot spot, const Extra& extra) const {
    if (extra.kind == Extra::Kind::Tool) return std::string(extra.label);
    for (const Filling* f : at(spot)) {
        for (const auto* field : draft::Field::flatten(f->fields)) {
            if (field->kind == draft::Field::Kind::Term && field->term != nullptr &&
                field->term->id == extra.name && !field->required)
                return std::string(field->term->name_en);
        }
    }
    return std::nullopt;
}

std::vector<PickerEntry> WizardView::offered(Spot spot, tovik_ui::App& app) const {
    std::vector<PickerEntry> out;
    const std::string query = tovik_ui::lower_case(search ? search->text() : std::string());
    for (const Extra& e : extras_for(spot)) {
        if (asked_for(spot, e)) continue;
        auto label = label_of(spot, e);
        if (!label) continue;
        if (!answers(query, *label)) continue;
        const bool is_taken = taken(spot, e);
        out.push_back({e.kind, std::string(e.name), std::move(*label), is_taken,
                       is_taken && written(spot, e, app)});
    }
    return out;
}

void WizardView::toggle_picker(Spot spot, tovik_ui::Window& window, tovik_ui::App& app) {
    if (picker == spot && !closing) {
        close_picker(app);
        return;
    }
    ++openings;
    picker = spot;
    closing.reset();
    tovik_ui::TextInput::set_text(app, search, "");
    window.focus(search->focus_handle());
}

void WizardView::close_picker(tovik_ui::App& app) {
    if (!picker || closing) return;
    closing = app.now();
    const auto span = tovik_gui_next::popup::span_of(motion);
    app.after(span, [weak = self_, span](tovik_ui::App& app) {
        auto v = weak.upgrade();
        if (!v) return;
        app.update(*v, [span](WizardView& view, tovik_ui::App& app) {
            if (view.picker && view.closing && app.now() - *view.closing >= span) {
                view.picker.reset();
                view.closing.reset();
            }
        });
    });
}

void WizardView::escape(tovik_ui::App& app) {
    if (confirm_discard) {
        confirm_discard = false;
        return;
    }
    if (picker && !closing) {
        close_picker(app);
        return;
    }
    ask_to_close(app);
}

void WizardView::take_first(tovik_ui::Window& window, tovik_ui::App& app) {
    if (!picker || closing) return;
    const Spot spot = *picker;
    for (const auto& entry : offered(spot, app)) {
        if (entry.taken) continue;
        for (const Extra& e : extras_for(spot)) {
            if (e.kind == entry.kind && e.name == entry.name) {
                toggle_extra(spot, e, window, app);
                return;
            }
        }
    }
}

void WizardView::toggle_extra(Spot spot, const Extra& extra, tovik_ui::Window& window,
                              tovik_ui::App& app) {
    if (asked_for(spot, extra)) return;
    const bool is_taken = taken(spot, extra);
    if (is_taken && written(spot, extra, app)) return;
    if (extra.kind == Extra::Kind::Term) {
        auto here = at_mut(spot);
        if (is_taken) {
            for (Filling* f : here)
                if (f->shows(extra.name)) {
                    f->conceal(extra.name);
                    break;
                }
        } else {
            for (Filling* f : here) {
                const bool has = std::ranges::any_of(
                    draft::Field::flatten(f->fields), [&](const draft::Field* field) {
                        return field->kind == draft::Field::Kind::Term && field->term &&
                               field->term->id == extra.name && !field->required;
                    });
                if (has) {
                    f->reveal(extra.name, window, app);
                    break;
                }
            }
        }
    } else if (is_taken) {
        const auto of_tool = [&](const Filling& f) { return f.tool && f.tool->name == extra.name; };
        if (spot.kind == Spot::Kind::Line) {
            if (spot.index < lines.size()) std::erase_if(lines[spot.index].extras, of_tool);
        } else if (spot.index < fillings.size()) {
            std::erase_if(fillings[spot.index], of_tool);
        }
    } else {
        const Tool* t = tool::find(extra.name);
        if (t == nullptr) return;
        if (spot.kind == Spot::Kind::Line && spot.index >= lines.size()) return;
        if (spot.kind == Spot::Kind::Section && spot.index >= fillings.size()) return;
        const std::uint64_t number = spot.kind == Spot::Kind::Line ? spot.index + 1 : 0;
        auto made = Filling::make(*t, number, hidden_terms(spot), watcher(), window, app);
        if (spot.kind == Spot::Kind::Line)
            lines[spot.index].extras.push_back(std::move(made));
        else
            fillings[spot.index].push_back(std::move(made));
    }
    rebuild(app);
}

// --- missing values

std::set<std::string> WizardView::marked(Spot spot, const Filling& filling,
                                         tovik_ui::App& app) const {
    // The asked-for terms count for the base fillings of a titled section
    // only; a tool extra or a line marks its required fields once begun.
    const bool base = spot.kind == Spot::Kind::Section && titled(spot.index) &&
                      std::ranges::find(SECTIONS[spot.index].tools, filling.tool->name) !=
                          SECTIONS[spot.index].tools.end();
    const auto asked = base ? asked_for_terms() : std::span<const std::string_view>{};
    std::set<std::string> out;
    for (auto& key : filling.missing_keys(asked, app))
        if (filling.editors.contains(key)) out.insert(std::move(key));
    return out;
}

namespace {

// The names of the marked fields of a filling, in field order.
void marked_names(const Filling& filling, const std::set<std::string>& keys,
                  std::vector<std::string>& out) {
    for (const draft::Field* f : draft::Field::flatten(filling.fields))
        if (f->term != nullptr && keys.contains(f->key)) out.emplace_back(f->term->name_en);
}

}  // namespace

std::vector<std::string> WizardView::open(std::size_t section, tovik_ui::App& app) const {
    std::vector<std::string> out;
    const Spot spot = Spot::section(section);
    for (const Filling* f : at(spot)) marked_names(*f, marked(spot, *f, app), out);
    return out;
}

std::vector<std::pair<std::string, std::vector<std::string>>> WizardView::open_all(
    tovik_ui::App& app) const {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    for (std::size_t s = 0; s < SECTIONS.size(); ++s) {
        std::vector<std::string> texts;
        std::string title;
        if (titled(s)) {
            title = std::string(*SECTIONS[s].title);
            texts = open(s, app);
        } else {
            title = "Lines";
            for (std::size_t i = 0; i < lines.size(); ++i)
                for (const Filling* f : at(Spot::line(i)))
                    marked_names(*f, marked(Spot::line(i), *f, app), texts);
        }
        if (!texts.empty()) out.emplace_back(std::move(title), std::move(texts));
    }
    return out;
}

// --- closing and creating

bool WizardView::typed(tovik_ui::App& app) const {
    // A value in a field, or keys typed into a date or code field and not
    // taken yet (or a date refused there).
    const auto holds = [&app](const Filling& f) {
        return f.touched(app) || std::ranges::any_of(f.editors, [](const auto& entry) {
                   return entry.second.holds_typed() || entry.second.holds_refused();
               });
    };
    for (const auto& list : fillings)
        for (const auto& f : list)
            if (holds(f)) return true;
    for (const auto& line : lines) {
        if (holds(line.filling)) return true;
        for (const auto& f : line.extras)
            if (holds(f)) return true;
    }
    return false;
}

void WizardView::ask_to_close(tovik_ui::App& app) {
    if (!typed(app)) {
        answer_discard(true, app);
        return;
    }
    confirm_discard = true;
}

void WizardView::answer_discard(bool discard, tovik_ui::App& app) {
    confirm_discard = false;
    if (!discard) return;
    if (auto self = self_.upgrade()) app.emit(*self, WizardEvent{wizard_event::Cancelled{}});
}

void WizardView::create(tovik_ui::App& app) {
    rebuild(app);
    if (auto self = self_.upgrade())
        app.emit(*self, WizardEvent{wizard_event::Created{history.document()}});
}

}  // namespace tovik_invoice_wizard
