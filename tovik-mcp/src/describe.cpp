#include "describe.hpp"

#include <fmt/format.h>
#include <tovik_format_en16931/form.hpp>
#include <tovik_formats.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "line_forms.hpp"
#include "text.hpp"

namespace tovik_mcp::describe {

namespace form = tovik_format_en16931::form;
namespace term_meta = tovik_format_en16931::term_meta;

namespace {

std::string_view type_name(term_meta::SemanticType type) {
    static constexpr std::string_view NAMES[] = {
        "Amount",     "UnitPriceAmount",   "Quantity", "Percentage",
        "Identifier", "DocumentReference", "Code",     "Date",
        "Text",       "BinaryObject"};
    return NAMES[static_cast<std::size_t>(type)];
}

// The values a field carries, as the model holds them.
std::vector<std::string_view> filled_values(const form::FormField& field) {
    std::vector<std::string_view> out;
    for (const auto& value : field.values)
        if (!value.text.empty()) out.push_back(value.text);
    return out;
}

Json optional_text(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

// How many values one answer still names, and how many it left out.
struct Budget {
    std::size_t left = text::ANSWER_VALUES;
    std::size_t skipped = 0;
};

// The form tree is as deep as the business-term table, never as the input.
std::size_t value_count(const form::FormGroup& group) {
    std::size_t count = 0;
    for (const auto& field : group.fields) count += filled_values(field).size();
    for (const auto& child : group.groups)
        if (child.present) count += value_count(child);
    return count;
}

std::vector<std::string_view> taken(std::vector<std::string_view> values, Budget& budget) {
    const auto keep = std::min(values.size(), budget.left);
    budget.skipped += values.size() - keep;
    budget.left -= keep;
    values.resize(keep);
    return values;
}

// Whether the budget is spent; what the group holds is then counted as left out.
bool spent(const form::FormGroup& group, Budget& budget) {
    if (budget.left > 0) return false;
    budget.skipped += value_count(group);
    return true;
}

void say_group(const form::FormGroup& group, std::size_t depth, std::vector<std::string>& lines,
               Budget& budget) {
    if (group.filled_count() == 0 || spent(group, budget)) return;
    std::string indent(2 * depth, ' ');
    if (group.meta->id.empty())
        lines.push_back(group.title());
    else
        lines.push_back(fmt::format("{}{} {}", indent, group.meta->id, group.title()));
    for (const auto& field : group.fields) {
        if (field.is_empty()) continue;
        auto values = taken(filled_values(field), budget);
        if (values.empty()) continue;
        std::vector<std::string> shown;
        for (const auto value : values) shown.push_back(text::value(value));
        lines.push_back(fmt::format("{}  {} {}: {}", indent, text::pad(field.meta->id, 9),
                                    field.meta->name_en, text::join(shown, "; ")));
    }
    for (const auto& child : group.groups)
        if (child.present) say_group(child, depth + 1, lines, budget);
}

Json group_data(const form::FormGroup& group, Budget& budget) {
    Json out;
    out["id"] = group.meta->id;
    out["name"] = group.meta->name_en;
    out["title"] = group.title();
    out["key"] = group.key;
    out["path"] = optional_text(group.path);
    out["fields"] = Json::array();
    for (const auto& field : group.fields) {
        if (field.is_empty()) continue;
        Json entry;
        entry["id"] = field.meta->id;
        entry["name"] = field.meta->name_en;
        entry["type"] = type_name(field.meta->semantic);
        entry["key"] = field.key;
        entry["path"] = optional_text(field.path);
        entry["values"] = Json::array();
        for (const auto value : taken(filled_values(field), budget))
            entry["values"].push_back(text::value_data(value));
        out["fields"].push_back(std::move(entry));
    }
    out["groups"] = Json::array();
    for (const auto& child : group.groups)
        if (child.present && child.filled_count() > 0 && !spent(child, budget))
            out["groups"].push_back(group_data(child, budget));
    return out;
}

Json path_of(const session::Open& open) {
    return open.origin ? Json(open.origin->path.string()) : Json(nullptr);
}

}  // namespace

std::string commands(std::size_t count) {
    return count == 1 ? "1 command" : fmt::format("{} commands", count);
}

namespace {

// The counts a description gives of lines it does not show.
struct Tally {
    std::size_t terms = 0;
    std::size_t filled = 0;
    std::size_t values = 0;
};

// Only the first lines can be shown within the answer's values; the ones
// past them are counted a batch at a time.
Tally tally_lines(std::vector<line_forms::InvoiceLine> lines, std::size_t first,
                  const tovik_format_en16931::binding::SyntaxBinding& binding) {
    Tally out;
    line_forms::each_line(std::move(lines), first, binding, [&](const form::FormGroup& group) {
        out.terms += group.term_count();
        out.filled += group.filled_count();
        out.values += value_count(group);
    });
    return out;
}

}  // namespace

namespace {

// What the document list says of one text: read once per text, however often
// the list is asked for, and kept while that text lives. A description reads
// the whole invoice anyway and leaves these behind, so a document just opened
// is listed without being read again.
struct Facts {
    bool readable = false;
    std::size_t lines = 0;
    std::optional<std::string> amount_due;
    std::optional<std::string> currency;
    std::string format;
};

using Reading = std::expected<tovik_formats::Read, tovik_format_en16931::ExtractError>;
using SharedText = tovik_commands::history::SharedText;

// Of a reading whose lines are all still in its invoice.
Facts facts_of_reading(const Reading& read) {
    if (!read) return {};
    const auto& invoice = read->invoice;
    Facts out;
    out.readable = true;
    out.lines = invoice.lines.size();
    if (invoice.totals && invoice.totals->amount_due)
        out.amount_due = invoice.totals->amount_due->text;
    if (invoice.currency) out.currency = invoice.currency->text;
    out.format = read->binding.label();
    return out;
}

class KnownFacts {
  public:
    std::optional<Facts> find(const SharedText& text) {
        std::lock_guard lock(mutex_);
        auto it = known_.find(text.get());
        if (it == known_.end()) return std::nullopt;
        if (it->second.text.lock() == text) return it->second.facts;
        known_.erase(it);
        return std::nullopt;
    }

    void keep(const SharedText& text, Facts facts) {
        std::lock_guard lock(mutex_);
        std::erase_if(known_, [](const auto& entry) { return entry.second.text.expired(); });
        known_[text.get()] = Known{text, std::move(facts)};
    }

  private:
    struct Known {
        std::weak_ptr<const std::string> text;
        Facts facts;
    };
    std::mutex mutex_;
    std::map<const std::string*, Known> known_;
};

KnownFacts& known_facts() {
    static KnownFacts known;
    return known;
}

Facts facts_of(const session::Open& open) {
    const auto& text = open.history.shared_document();
    if (!text) return facts_of_reading(tovik_formats::read(open.history.document()));
    if (auto known = known_facts().find(text)) return std::move(*known);
    auto facts = facts_of_reading(tovik_formats::read(*text));
    known_facts().keep(text, facts);
    return facts;
}

// Keeps what the list says of the document's text, from a reading of it made
// for another answer.
void keep_facts(const session::Open& open, const Reading& read) {
    if (const auto& text = open.history.shared_document())
        known_facts().keep(text, facts_of_reading(read));
}

}  // namespace

std::expected<std::pair<std::string, Json>, std::string> document(const session::Open& open) {
    auto read = tovik_formats::read(open.history.document());
    keep_facts(open, read);
    if (!read) return std::unexpected(fmt::format("{}: not readable", open.name));
    auto& all_lines = read->invoice.lines;
    auto later = line_forms::take_later(read->invoice);
    auto root = form::FormGroup::build(read->invoice, read->binding);
    Tally rest;
    if (!later.empty()) {
        // Lines the shown ones leave room for are lines to show: the whole
        // form then, rare as a thousand lines without a value are.
        Budget probe;
        std::vector<std::string> ignored;
        say_group(root, 0, ignored, probe);
        const auto* line_meta = &tovik_format_en16931::terms::lines::InvoiceLine::meta();
        if (probe.left > 0 || root.groups.empty() || root.groups.back().meta != line_meta) {
            std::move(later.begin(), later.end(), std::back_inserter(all_lines));
            later.clear();
            root = form::FormGroup::build(read->invoice, read->binding);
        } else {
            rest = tally_lines(std::move(later), all_lines.size(), read->binding);
        }
    }
    std::vector<std::string> lines;
    lines.push_back(fmt::format("{} — {}", open.name, read->binding.label()));
    if (open.origin) lines.push_back(open.origin->path.string());
    if (open.unsaved()) lines.emplace_back("unsaved");
    lines.push_back(fmt::format("{} of {} terms carry a value", root.filled_count() + rest.filled,
                                root.term_count() + rest.terms));
    lines.emplace_back();
    Budget said;
    say_group(root, 0, lines, said);
    said.skipped += rest.values;
    if (said.skipped > 0)
        lines.push_back(fmt::format(
            "\n{} more values are not shown here. `read_field` with a term's id (as BT-129) reads "
            "every value of that term.",
            said.skipped));

    Json data;
    data["document"] = open.name;
    data["format"] = read->binding.label();
    data["syntax"] = read->binding.id();
    data["path"] = path_of(open);
    data["unsaved"] = open.unsaved();
    data["terms"] = root.term_count() + rest.terms;
    data["filled"] = root.filled_count() + rest.filled;
    Budget given;
    data["invoice"] = group_data(root, given);
    given.skipped += rest.values;
    data["values"] = {{"shown", text::ANSWER_VALUES - given.left},
                      {"count", text::ANSWER_VALUES - given.left + given.skipped}};
    return std::pair{text::join(lines, "\n"), std::move(data)};
}

std::string document_text(const session::Open& open) {
    auto described = document(open);
    return described ? std::move(described->first) : described.error();
}

namespace {

// A tab's commands are in the window's log, not in the session's.
std::size_t logged(const session::Open& open) {
    return open.tab ? open.tab->log.size() : open.history.stages().size();
}

}  // namespace

std::string summary(const session::Open& open) {
    std::vector<std::string> tags;
    if (open.tab) tags.emplace_back("in a tab of the window");
    if (open.unsaved()) tags.emplace_back("unsaved");
    if (auto count = logged(open); count > 0) tags.push_back(commands(count));
    std::string tagged = tags.empty() ? "" : fmt::format(" ({})", text::join(tags, ", "));
    std::string place = open.origin ? open.origin->path.string() : "no file";
    const auto facts = facts_of(open);
    if (!facts.readable) return fmt::format("{}{} — {}, not readable", open.name, tagged, place);
    return fmt::format("{}{} — {}, {} {}, {} {}", open.name, tagged, place, facts.lines,
                       facts.lines == 1 ? "line" : "lines", facts.amount_due.value_or("—"),
                       facts.currency.value_or("—"));
}

Json summary_data(const session::Open& open) {
    const auto facts = facts_of(open);
    Json out;
    out["name"] = open.name;
    out["path"] = path_of(open);
    out["readable"] = facts.readable;
    out["in_a_tab"] = open.tab.has_value();
    out["unsaved"] = open.unsaved();
    out["commands"] = logged(open);
    if (!facts.readable) {
        out["lines"] = nullptr;
        out["amount_due"] = nullptr;
        out["currency"] = nullptr;
        out["format"] = nullptr;
        return out;
    }
    out["lines"] = facts.lines;
    out["amount_due"] = optional_text(facts.amount_due);
    out["currency"] = optional_text(facts.currency);
    out["format"] = facts.format;
    return out;
}

}  // namespace tovik_mcp::describe
