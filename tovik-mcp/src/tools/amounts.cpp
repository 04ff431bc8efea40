// explain_amount: the amounts the rules derive on an open invoice, and the
// calculation behind one of them drawn as a tree of figures.

#include <algorithm>

#include <fmt/format.h>
#include <tovik_commands/recalculate.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_formats.hpp>

#include "../text.hpp"
#include "read.hpp"

namespace tovik_mcp::tools::read {

namespace graph = calc_graph::graph;

namespace {

std::string_view mode_name(money::decimal::Rounding mode) {
    using R = money::decimal::Rounding;
    switch (mode) {
        case R::HalfEven:
            return "HalfEven";
        case R::HalfUp:
            return "HalfUp";
        case R::Down:
            return "Down";
        case R::Up:
            return "Up";
        case R::Floor:
            return "Floor";
        case R::Ceil:
            return "Ceil";
    }
    return "HalfEven";
}

std::string operation(const graph::Op& op) {
    using K = graph::Op::Kind;
    switch (op.kind) {
        case K::Input:
            return "given";
        case K::Constant:
            return "fixed";
        case K::Add:
            return "+";
        case K::Sub:
            return "−";
        case K::Mul:
            return "×";
        case K::Sum:
            return "Σ";
        case K::Round:
            return fmt::format("rounded to {}, {}", op.places, mode_name(op.mode));
    }
    return "given";
}

// Blanks on the left up to `columns` characters; never cut.
std::string pad_left(std::string_view value, std::size_t columns) {
    const auto width = text::width(value);
    return std::string(width < columns ? columns - width : 0, ' ') + std::string(value);
}

std::string amounts(std::size_t count) {
    return count == 1 ? std::string("1 amount") : fmt::format("{} amounts", count);
}

Json node_record(const Figure& figure) {
    Json out;
    out["id"] = figure.id;
    out["label"] = figure.label;
    out["note"] = figure.note;
    out["operation"] = figure.operation;
    out["value"] = figure.value;
    out["residual"] = figure.residual ? Json(*figure.residual) : Json(nullptr);
    if (figure.inputs.size() <= text::ANSWER_VALUES) {
        out["inputs"] = figure.inputs;
    } else {
        out["inputs"] =
            std::vector(figure.inputs.begin(), figure.inputs.begin() + text::ANSWER_VALUES);
        out["inputs_count"] = figure.inputs.size();
    }
    return out;
}

Reply listing(const std::string& name, const std::vector<tovik_commands::Derived>& derived) {
    std::vector<std::string> lines{
        fmt::format("{} — {} the rules work out. Name one as `term` for its calculation.", name,
                    amounts(derived.size()))};
    std::size_t differ = 0;
    std::size_t shown = 0;
    Json listed = Json::array();
    for (const auto& amount : derived) {
        const bool differs = amount.differs();
        if (differs) ++differ;
        if (shown == text::ANSWER_VALUES) continue;
        ++shown;
        std::string ending;
        if (differs) {
            ending = amount.stated ? fmt::format(" — the document says {}", *amount.stated)
                                   : std::string(" — the document does not carry it");
        }
        lines.push_back(fmt::format("  {} {}  {}{}", text::pad(amount.key, 28),
                                    pad_left(amount.value, 12), amount.rule, ending));
        Json entry;
        entry["term"] = amount.term;
        entry["key"] = amount.key;
        entry["rule"] = amount.rule;
        entry["stated"] = amount.stated ? Json(*amount.stated) : Json(nullptr);
        entry["computed"] = amount.value;
        entry["differs"] = differs;
        entry["required"] = amount.always;
        listed.push_back(std::move(entry));
    }
    if (shown < derived.size())
        lines.push_back(fmt::format(
            "  and {} more, not named here: `explain_amount` with a `term` gives that term's.",
            derived.size() - shown));
    if (differ == 0)
        lines.push_back("Every one of them is what the document already says.");
    else if (differ == 1)
        lines.push_back("One of them differs — `recalculate_totals` writes it.");
    else
        lines.push_back(
            fmt::format("{} of them differ — `recalculate_totals` writes them.", differ));
    Json data;
    data["document"] = name;
    data["differ"] = differ;
    data["amounts"] = std::move(listed);
    if (shown < derived.size()) data["count"] = derived.size();
    return Reply{text::join(lines, "\n"), std::nullopt, std::move(data)};
}

}  // namespace

std::string worked_out_terms(const std::vector<tovik_commands::Derived>& derived) {
    std::vector<std::string_view> terms;
    for (const auto& amount : derived)
        if (terms.empty() || terms.back() != amount.term) terms.push_back(amount.term);
    if (terms.empty()) return "nothing — this document carries no amounts they reach";
    return text::join(terms, ", ");
}

void tree(const graph::CalcGraph& calc, graph::NodeId node, const std::string& prefix, bool last,
          bool root, std::set<graph::NodeId>& drawn, std::vector<Figure>& out) {
    struct Pending {
        graph::NodeId node;
        std::string prefix;
        bool last;
        bool root;
    };
    // A calculation over many lines is wide rather than deep, but the walk
    // keeps its own stack all the same: inputs pushed in reverse come off in
    // order, so the figures follow a depth-first drawing.
    std::vector<Pending> stack{{node, prefix, last, root}};
    while (!stack.empty()) {
        auto here = std::move(stack.back());
        stack.pop_back();
        const auto* found = calc.find(here.node);
        if (found == nullptr) continue;
        const bool repeated = !drawn.insert(here.node).second;
        const std::string_view branch = here.root ? "" : here.last ? "└─ " : "├─ ";
        Figure figure;
        figure.line = fmt::format("{}{}{}#{} {}", here.prefix, branch, repeated ? "↩ " : "",
                                  here.node, found->label);
        figure.label = found->label;
        figure.note = found->formula;
        figure.operation = operation(found->op);
        figure.value = found->value.to_string();
        figure.inputs = found->inputs;
        if (found->rounding) figure.residual = found->rounding->to_string();
        figure.id = here.node;
        figure.repeated = repeated;
        out.push_back(std::move(figure));
        if (repeated) continue;
        const std::string below =
            here.root ? std::string() : here.prefix + (here.last ? "   " : "│  ");
        for (std::size_t i = found->inputs.size(); i-- > 0;)
            stack.push_back({found->inputs[i], below, i + 1 == found->inputs.size(), false});
    }
}

std::vector<std::string> figure_lines(const std::vector<Figure>& figures) {
    std::size_t line_width = 0;
    std::size_t value_width = 0;
    for (const auto& figure : figures) {
        line_width = std::max(line_width, text::width(figure.line));
        value_width = std::max(value_width, text::width(figure.value));
    }
    std::vector<std::string> out;
    for (const auto& figure : figures) {
        std::string tail;
        if (figure.repeated) {
            tail = "  (↩ above)";
        } else {
            tail = fmt::format("  [{}]", figure.operation);
            if (figure.residual) tail += fmt::format("  (rest {})", *figure.residual);
            if (!figure.note.empty()) tail += fmt::format("  · {}", figure.note);
        }
        out.push_back(fmt::format("{}  = {}{}", text::pad(figure.line, line_width),
                                  pad_left(figure.value, value_width), tail));
    }
    return out;
}

Answer explain_amount(session::Session& session, const Json& given) {
    Json arguments = given;
    const auto name = TOVIK_TRY(take_document(arguments));
    auto term = string(arguments, "term");
    const auto* document = TOVIK_TRY(find_open(session, name));
    auto read = tovik_formats::read(document->history.document());
    if (!read) return std::unexpected(fmt::format("{}: not readable", document->name));
    auto recalculation = tovik_commands::recalculate::run(read->invoice);
    if (!recalculation) return std::unexpected(recalculation.error().message());
    const auto& derived = recalculation->derived;
    if (!term) return listing(document->name, derived);

    const auto* meta = TOVIK_TRY(only_term(*term));
    std::vector<const tovik_commands::Derived*> matching;
    for (const auto& amount : derived)
        if (amount.term == meta->id) matching.push_back(&amount);
    if (matching.empty())
        return std::unexpected(fmt::format(
            "{} — {} — is no amount the rules work out. On this document they work out {}.", *term,
            meta->name_en, worked_out_terms(derived)));

    std::vector<std::string> lines{
        fmt::format("{} in {} — {}", *term, document->name, meta->name_en)};
    Json occurrences = Json::array();
    std::size_t drawn_figures = 0;
    std::size_t explained = 0;
    for (const auto* amount : matching) {
        if (drawn_figures >= text::ANSWER_VALUES) break;
        ++explained;
        lines.emplace_back();
        if (matching.size() > 1) lines.push_back(amount->key);
        const bool differs = amount->differs();
        std::string sentence = fmt::format("{}, by {}.", amount->value, amount->rule);
        if (!differs)
            sentence += " The document says the same.";
        else if (!amount->stated)
            sentence += " The document does not carry it.";
        else
            sentence += fmt::format(
                " The document says {} — `recalculate_totals` writes what the rule demands.",
                *amount->stated);
        lines.push_back(std::move(sentence));
        std::set<graph::NodeId> drawn;
        std::vector<Figure> figures;
        tree(recalculation->graph, amount->node, "", true, true, drawn, figures);
        const auto all_figures = figures.size();
        figures.resize(std::min(all_figures, text::ANSWER_VALUES - drawn_figures));
        drawn_figures += figures.size();
        lines.push_back(text::join(figure_lines(figures), "\n"));
        if (figures.size() < all_figures)
            lines.push_back(fmt::format(
                "  and {} more steps, not drawn here: `explain_amount` with the `term` of an "
                "input explains that input.",
                all_figures - figures.size()));

        Json entry;
        entry["key"] = amount->key;
        entry["rule"] = amount->rule;
        entry["stated"] = amount->stated ? Json(*amount->stated) : Json(nullptr);
        entry["computed"] = amount->value;
        entry["differs"] = differs;
        entry["required"] = amount->always;
        entry["root"] = amount->node;
        Json nodes = Json::array();
        for (const auto& figure : figures) nodes.push_back(node_record(figure));
        entry["nodes"] = std::move(nodes);
        occurrences.push_back(std::move(entry));
    }
    if (explained < matching.size())
        lines.push_back(fmt::format("\n{} more of {} are not explained here.",
                                    matching.size() - explained, *term));
    Json data;
    data["document"] = document->name;
    data["term"] = *term;
    data["name"] = meta->name_en;
    data["occurrences"] = std::move(occurrences);
    if (explained < matching.size()) data["count"] = matching.size();
    return Reply{text::join(lines, "\n"), std::nullopt, std::move(data)};
}

}  // namespace tovik_mcp::tools::read
