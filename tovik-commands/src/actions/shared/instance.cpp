// Picker entries for index arguments.

#include <tovik_commands/meta/shared/instance.hpp>

#include <fmt/core.h>
#include <tovik_format_en16931/form.hpp>
#include <tovik_formats.hpp>

#include "framework/text.hpp"

#include <algorithm>

namespace tovik_commands::meta::instance {
namespace {

using tovik_format_en16931::term_meta::ChildKind;
using tovik_format_en16931::term_meta::GroupMeta;
using tovik_format_en16931::term_meta::SemanticType;
using tovik_format_en16931::term_meta::TermMeta;
using tovik_format_en16931::value::Value;

// What a picker needs of one group instance the document holds: the terms
// that hold a value, each with its display text (and every value's text for
// the term listed), and the instances of its subgroups. The form would give
// a field, key and path to every term of every line, absent ones too, many
// times the text on a long invoice.
struct Held {
    struct Term {
        const TermMeta* meta;
        std::optional<std::string> shown;
        std::vector<std::string> all;
    };
    const GroupMeta* meta;
    std::vector<Term> terms;
    std::vector<Held> groups;
};

class Gather final : public tovik_format_en16931::term_meta::Visitor {
  public:
    explicit Gather(std::string_view listed) : listed_(listed) {
        stack_.push_back({&tovik_format_en16931::terms::invoice::Invoice::meta(), {}, {}});
    }
    void term(const TermMeta& term, std::span<const Value> values) override {
        if (values.empty()) return;
        Held::Term held{&term, first(values), {}};
        if (!listed_.empty() && term.id == listed_)
            for (const auto& v : values) held.all.emplace_back(text::trim(v.text));
        stack_.back().terms.push_back(std::move(held));
    }
    void group_start(const GroupMeta& group, std::optional<std::size_t>) override {
        stack_.push_back({&group, {}, {}});
    }
    void group_end(const GroupMeta&) override {
        if (stack_.size() <= 1) return;
        Held done = std::move(stack_.back());
        stack_.pop_back();
        stack_.back().groups.push_back(std::move(done));
    }
    Held finish() { return std::move(stack_.front()); }

  private:
    std::string_view listed_;
    std::vector<Held> stack_;
};

// One instance with its meta. The walks below follow the meta's order of
// terms and subgroups, as the form does.
struct Frame {
    const GroupMeta* meta;
    const Held* held;
};

const Held::Term* term_of(const Held& held, std::string_view id) {
    for (const auto& t : held.terms)
        if (t.meta->id == id) return &t;
    return nullptr;
}

// The terms of the instance in the meta's order.
template <class F>
void each_term(const Frame& f, F&& visit) {
    for (const auto& child : f.meta->children)
        if (child.kind == ChildKind::Term)
            if (const auto* t = term_of(*f.held, child.term->id)) visit(*t);
}

// The subgroup instances, pushed so that they come off the stack in the
// meta's order and each group's instances in document order.
void push_children(const Frame& f, std::vector<Frame>& stack) {
    const std::size_t at = stack.size();
    for (const auto& child : f.meta->children) {
        if (child.kind == ChildKind::Term) continue;
        const GroupMeta& sub = child.group();
        for (const Held& h : f.held->groups)
            if (h.meta == &sub) stack.push_back({&sub, &h});
    }
    std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(at), stack.end());
}

bool is_line(const Frame& f) { return f.meta->id == "BG-25"; }

std::optional<std::string> line_of(const Frame& f) {
    const auto* t = term_of(*f.held, "BT-126");
    return t ? t->shown : std::nullopt;
}

// Instances with the target's identifier, in document order.
void collect(const Frame& start, std::string_view id, bool into_lines, std::vector<Frame>& out) {
    std::vector<Frame> stack{start};
    while (!stack.empty()) {
        const Frame f = stack.back();
        stack.pop_back();
        if (f.meta->id == id) out.push_back(f);
        if (f.held != start.held && is_line(f) && !into_lines) continue;
        push_children(f, stack);
    }
}

bool named(const TermMeta& t) {
    return t.semantic == SemanticType::Identifier ||
           t.semantic == SemanticType::DocumentReference || t.semantic == SemanticType::Text;
}

std::string label_of(const Frame& g) {
    std::vector<std::string> texts;
    for (const bool first_pass : {true, false}) {
        std::vector<Frame> stack{g};
        while (!stack.empty() && texts.size() < 3) {
            const Frame at = stack.back();
            stack.pop_back();
            each_term(at, [&](const Held::Term& term) {
                if (texts.size() >= 3 || named(*term.meta) != first_pass || !term.shown) return;
                texts.push_back(*term.shown);
            });
            push_children(at, stack);
        }
    }
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += " · ";
        out += texts[i];
    }
    return out;
}

}  // namespace

std::optional<std::string> first(std::span<const tovik_format_en16931::value::Value> values) {
    for (const auto& v : values) {
        auto t = text::trim(v.text);
        if (t.empty()) continue;
        if (text::chars(t) > 32) return fmt::format("{}…", text::first_chars(t, 32));
        return std::string(t);
    }
    return std::nullopt;
}

std::vector<Instance> instances(std::string_view text, const term::Indexed& target,
                                std::optional<std::string_view> line) {
    std::vector<Instance> out;
    auto read = tovik_formats::read(text);
    if (!read) return out;
    Gather gather(target.kind == term::Indexed::Kind::Term ? target.term->id : std::string_view());
    read->invoice.visit(gather);
    const Held root = gather.finish();
    Frame start{root.meta, &root};
    if (line) {
        std::vector<Frame> lines;
        collect(start, "BG-25", false, lines);
        const auto named_line = std::find_if(lines.begin(), lines.end(),
                                             [&](const Frame& l) { return line_of(l) == *line; });
        if (named_line == lines.end()) return out;
        start = *named_line;
    }
    if (target.kind == term::Indexed::Kind::Term) {
        std::vector<Frame> stack{start};
        while (!stack.empty()) {
            const Frame f = stack.back();
            stack.pop_back();
            if (const auto* t = term_of(*f.held, target.term->id))
                for (std::size_t i = 0; i < t->all.size(); ++i)
                    out.push_back({t->all[i], std::nullopt, i});
            if (f.held != start.held && is_line(f)) continue;
            push_children(f, stack);
        }
        return out;
    }
    std::vector<Frame> found;
    collect(start, target.group->id, line.has_value(), found);
    for (std::size_t i = 0; i < found.size(); ++i)
        out.push_back(
            {label_of(found[i]), is_line(found[i]) ? line_of(found[i]) : std::nullopt, i});
    return out;
}

}  // namespace tovik_commands::meta::instance
