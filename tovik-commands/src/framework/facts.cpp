// Facts of a document and the next-step suggestions made from them.

#include <algorithm>
#include <span>
#include <unordered_set>

#include <fmt/core.h>
#include <tovik_commands/facts.hpp>
#include <tovik_commands/skeleton.hpp>
#include <tovik_commands/suggest.hpp>
#include <tovik_common/fatal.hpp>
#include <tovik_common/large.hpp>
#include <tovik_formats.hpp>

#include "framework/text.hpp"

namespace tovik_commands::facts {

using tovik_format_en16931::form::FormField;
using tovik_format_en16931::form::FormGroup;

namespace {

bool has_value(const FormField& f) { return !f.is_empty(); }

// The next line identifier by the one rule of new lines.
std::string next_line_of(const tovik_format_en16931::terms::invoice::Invoice& invoice) {
    std::vector<std::string_view> identifiers;
    identifiers.reserve(invoice.lines.size());
    for (const auto& line : invoice.lines)
        if (line.identifier) identifiers.push_back(line.identifier->text);
    return text::next_line_identifier(identifiers);
}

// Visits the group and, depth first, the subgroups `descend` admits.
template <class Descend, class Visit>
void walk_groups(const FormGroup& root, Descend descend, Visit visit) {
    std::vector<const FormGroup*> stack{&root};
    while (!stack.empty()) {
        const FormGroup* g = stack.back();
        stack.pop_back();
        visit(*g);
        for (auto it = g->groups.rbegin(); it != g->groups.rend(); ++it) {
            if (descend(*it)) stack.push_back(&*it);
        }
    }
}

}  // namespace

void empty_terms(const FormGroup& group, std::vector<const TermMeta*>& out) {
    walk_groups(
        group, [](const FormGroup& g) { return g.present || g.required; },
        [&](const FormGroup& g) {
            for (const auto& f : g.fields) {
                if (f.meta != nullptr && f.meta->required && !has_value(f)) out.push_back(f.meta);
            }
        });
}

void stated_terms(const FormGroup& group, std::set<std::string, std::less<>>& out) {
    walk_groups(
        group, [](const FormGroup& g) { return g.present; },
        [&](const FormGroup& g) {
            for (const auto& f : g.fields) {
                if (f.meta != nullptr && has_value(f)) out.emplace(f.meta->id);
            }
        });
}

void placeholder_terms(const FormGroup& group,
                       std::vector<std::pair<const TermMeta*, std::string>>& out) {
    walk_groups(
        group, [](const FormGroup& g) { return g.present; },
        [&](const FormGroup& g) {
            for (const auto& f : g.fields) {
                if (f.meta == nullptr) continue;
                for (const auto& v : f.values) {
                    if (skeleton::is_placeholder(v.text)) {
                        out.emplace_back(f.meta, std::string(text::trim(v.text)));
                        break;
                    }
                }
            }
        });
}

namespace {

using tovik_format_en16931::term_meta::ChildKind;
using tovik_format_en16931::term_meta::GroupMeta;
using tovik_format_en16931::value::Value;

// Gathers `empty`, `stated` and `placeholders` while the invoice is walked,
// without a form model. The walk meets a group's terms in table order, then
// its subgroups in table order with their instances in order, which is the
// order the form lists them in; a subgroup the walk does not meet is absent
// from the form, where only a required one counts, for its required terms.
// Nothing of a group is kept once it is walked: besides the facts themselves
// only the places of the groups open on the way down are held.
class Gather final : public tovik_format_en16931::term_meta::Visitor {
  public:
    explicit Gather(Facts& facts) : facts_(facts) {
        open_.push_back({&tovik_format_en16931::term_meta::root(), 0});
    }

    void term(const TermMeta& term, std::span<const Value> values) override {
        bool filled = false;
        for (const auto& v : values) filled = filled || !v.text.empty();
        if (term.required && !filled) add_empty(term);
        if (filled && stated_.insert(&term).second) facts_.stated.emplace(term.id);
        if (placeholders_.contains(&term)) return;
        for (const auto& v : values) {
            if (skeleton::is_placeholder(v.text)) {
                placeholders_.insert(&term);
                facts_.placeholders.emplace_back(&term, std::string(text::trim(v.text)));
                break;
            }
        }
    }

    void group_start(const GroupMeta& group, std::optional<std::size_t>) override {
        Open& parent = open_.back();
        const auto children = parent.meta->children;
        // A further instance of the subgroup met last.
        const bool again = parent.next > 0 && children[parent.next - 1].kind != ChildKind::Term &&
                           children[parent.next - 1].group().id == group.id;
        if (!again) {
            std::size_t at = parent.next;
            while (at < children.size() &&
                   (children[at].kind == ChildKind::Term || children[at].group().id != group.id))
                ++at;
            if (at == children.size())
                tovik_common::fatal(fmt::format("the walk met {} out of table order", group.id));
            pass_absent(parent, at);
            parent.next = at + 1;
        }
        open_.push_back({&group, 0});
    }

    void group_end(const GroupMeta&) override {
        if (open_.size() <= 1) return;
        close();
    }

    // Closes the root once the walk is done.
    void finish() {
        while (!open_.empty()) close();
    }

  private:
    struct Open {
        const GroupMeta* meta;
        std::size_t next;  // the first child the walk has not come to
    };

    void add_empty(const TermMeta& term) {
        if (empty_.insert(&term).second) facts_.empty.push_back(&term);
    }

    // A subgroup absent from the form; the form descends into it when it is
    // required, and all its terms are empty.
    void absent(const GroupMeta& group) {
        for (const auto& child : group.children) {
            if (child.kind == ChildKind::Term) {
                if (child.term != nullptr && child.term->required) add_empty(*child.term);
            } else if (child.required) {
                absent(child.group());
            }
        }
    }

    // The subgroups of `open` the walk passed over on the way to child `to`.
    void pass_absent(Open& open, std::size_t to) {
        const auto children = open.meta->children;
        for (std::size_t i = open.next; i < to; ++i) {
            if (children[i].kind != ChildKind::Term && children[i].required)
                absent(children[i].group());
        }
        open.next = to;
    }

    void close() {
        pass_absent(open_.back(), open_.back().meta->children.size());
        open_.pop_back();
    }

    Facts& facts_;
    std::vector<Open> open_;
    std::unordered_set<const TermMeta*> empty_;
    std::unordered_set<const TermMeta*> stated_;
    std::unordered_set<const TermMeta*> placeholders_;
};

}  // namespace

Facts Facts::read(std::string_view text) {
    return tovik_common::large::in_turn(text.size(), [&] {
        Facts facts;
        facts.next_line = "1";
        const auto read = tovik_formats::read(text);
        if (!read) return facts;
        const auto& invoice = read->invoice;
        facts.next_line = next_line_of(invoice);
        Gather gather(facts);
        invoice.visit(gather);
        gather.finish();
        for (const auto& line : invoice.lines) {
            if (line.identifier && skeleton::is_placeholder(line.identifier->text)) {
                facts.frame_line = std::string(text::trim(line.identifier->text));
                break;
            }
        }
        if (invoice.totals && invoice.totals->total_with_vat)
            facts.total = std::string(text::trim(invoice.totals->total_with_vat->text));
        facts.lines = invoice.lines.size();
        return facts;
    });
}

}  // namespace tovik_commands::facts

namespace tovik_commands::suggest {

namespace {

constexpr int FAMILY_ORDER[] = {1, 0, 2, 3, 4, 5, 7, 6, 8, 9, 10};

int family_rank(meta::action::Family f) {
    for (int i = 0; i < 11; ++i) {
        if (FAMILY_ORDER[i] == static_cast<int>(f)) return i;
    }
    return 11;
}

bool starts(std::string_view name, std::string_view prefix) { return name.starts_with(prefix); }

}  // namespace

Offers Offers::make() {
    Offers o;
    for (const auto& t : meta::tool::TOOLS) o.tools.push_back(&t);
    std::stable_sort(o.tools.begin(), o.tools.end(), [](const auto* a, const auto* b) {
        auto ra = family_rank(a->family()), rb = family_rank(b->family());
        return ra != rb ? ra < rb : a->priority() < b->priority();
    });
    std::map<std::string, std::vector<std::pair<std::size_t, std::size_t>>, std::less<>> pairs;
    for (std::size_t i = 0; i < o.tools.size(); ++i) {
        const auto* t = o.tools[i];
        for (auto rule : t->fixes()) o.by_rule[std::string(rule)].push_back(i);
        auto fields = t->fields();
        auto flat = meta::field::Field::flatten(fields);
        for (const auto* f : flat) {
            if (f->kind == meta::field::Field::Kind::Term &&
                (starts(t->name, "set_") || starts(t->name, "add_")))
                pairs[std::string(f->term->id)].emplace_back(flat.size(), i);
            if (f->kind == meta::field::Field::Kind::Pick) o.needs_line.insert(i);
        }
    }
    for (auto& [term, list] : pairs) {
        std::sort(list.begin(), list.end());
        auto& out = o.by_term[term];
        for (const auto& p : list) {
            if (std::find(out.begin(), out.end(), p.second) == out.end()) out.push_back(p.second);
        }
    }
    return o;
}

std::optional<std::size_t> Offers::for_term(std::string_view term, std::size_t lines) const {
    auto it = by_term.find(term);
    if (it == by_term.end() || it->second.empty()) return std::nullopt;
    if (lines > 0 || needs_line.empty()) return it->second.front();
    for (auto p : it->second) {
        if (!needs_line.contains(p)) return p;
    }
    return std::nullopt;
}

std::optional<std::size_t> Offers::for_stated_term(std::string_view term, std::size_t lines) const {
    auto first = for_term(term, lines);
    if (!first || starts(tools[*first]->name, "set_")) return first;
    const auto& list = by_term.find(term)->second;
    auto at = std::find(list.begin(), list.end(), *first);
    for (++at; at != list.end(); ++at) {
        if (lines == 0 && needs_line.contains(*at)) continue;
        if (starts(tools[*at]->name, "set_")) return *at;
    }
    return first;
}

std::vector<Suggestion> next(const Offers& offers, const facts::Facts& facts,
                             const Findings* findings) {
    std::vector<Suggestion> out;
    auto add = [&](std::optional<std::size_t> index, std::string reason) {
        if (!index || out.size() >= 5) return;
        for (const auto& s : out) {
            if (s.index == *index) return;
        }
        out.push_back({std::move(reason), *index});
    };
    for (const auto* t : facts.empty)
        add(offers.for_term(t->id, facts.lines), fmt::format("{} is missing", t->name_en));
    const bool frame = facts.frame_line && facts.lines > 1;
    if (frame) {
        for (std::size_t i = 0; i < offers.tools.size(); ++i) {
            if (offers.tools[i]->name != "remove_line") continue;
            add(i, fmt::format("line `{}` is the empty frame's and has done its work",
                               *facts.frame_line));
            break;
        }
    }
    for (const auto& [t, value] : facts.placeholders) {
        if (frame && t->id == "BT-126") continue;
        add(offers.for_stated_term(t->id, facts.lines),
            fmt::format("{} still says `{}`", t->name_en, value));
    }
    if (findings != nullptr) {
        if (!offers.by_rule.empty()) {
            for (const auto& [message, rule] : findings->rules) {
                auto it = offers.by_rule.find(rule);
                if (it != offers.by_rule.end() && !it->second.empty())
                    add(it->second.front(), message);
            }
        }
        for (const auto& [message, term] : findings->terms)
            add(offers.for_term(term, facts.lines), message);
    }
    return out;
}

}  // namespace tovik_commands::suggest
