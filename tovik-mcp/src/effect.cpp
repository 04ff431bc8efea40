#include "effect.hpp"

#include "text.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace tovik_mcp::effect {

using tovik_commands::meta::Subject;
namespace patch = tovik_xml_patch;

std::string command(const tovik_commands::meta::Meta& action) {
    auto headline = action.headline();
    auto arguments = action.arguments();
    if (arguments.empty()) return headline;
    std::string joined;
    for (const auto& argument : arguments) {
        if (!joined.empty()) joined += ", ";
        // An action may have cited a long value in its summary already.
        joined += text::cited_once(argument.text);
    }
    return fmt::format("{} — {}", headline, joined);
}

std::string reason(const Subject& subject) {
    switch (subject.kind) {
        case Subject::Kind::Structure:
            return "structure";
        case Subject::Kind::Given:
            return fmt::format("given {}", subject.id);
        case Subject::Kind::Implied:
            return fmt::format("worked out {}", subject.id);
        case Subject::Kind::Rule:
            return std::string(subject.id);
    }
    return {};
}

namespace {

struct StepText {
    std::string operator()(const patch::Command::DeleteInstance& c) const {
        return fmt::format("{} removed", c.key);
    }
    std::string operator()(const patch::Command::CreateInstance& c) const {
        return fmt::format("{} created", c.key);
    }
    std::string operator()(const patch::Command::MoveInstance& c) const {
        return fmt::format("{} to position {}", c.key, c.to);
    }
    std::string operator()(const patch::Command::DeleteValue& c) const {
        return fmt::format("{} deleted", c.key);
    }
    std::string operator()(const patch::Command::SetValue& c) const {
        if (c.text.empty()) return fmt::format("{} deleted", c.key);
        return fmt::format("{} = {}", c.key, text::cited(c.text));
    }
    std::string operator()(const patch::Command::RestateCurrencies&) const {
        return "amounts restated in the invoice currency";
    }
};

using text::width;

}  // namespace

std::string steps(const tovik_commands::meta::Effect& effect) {
    if (effect.steps.empty()) return "Nothing to do — the document already stands that way.";
    std::vector<std::string> labels;
    std::size_t column = 0;
    for (const auto& step : effect.steps) {
        labels.push_back(reason(step.subject));
        column = std::max(column, width(labels.back()));
    }
    std::string out = "Steps";
    std::vector<std::string_view> worked_out;
    for (std::size_t i = 0; i < effect.steps.size(); ++i) {
        const auto& step = effect.steps[i];
        auto text = std::visit(StepText{}, step.command.value);
        if (std::holds_alternative<patch::Change::Nothing>(step.change.value))
            text = fmt::format("{} (nothing to do)", text);
        out += fmt::format("\n  {}{}  {}", labels[i], std::string(column - width(labels[i]), ' '),
                           text);
        if (step.subject.kind == Subject::Kind::Implied) worked_out.push_back(step.subject.id);
    }
    if (!worked_out.empty())
        out += fmt::format(
            "\n\n{} stands on its own: EN 16931 states no equation for it and no validator checks "
            "it.",
            fmt::join(worked_out, ", "));
    if (!effect.notes.empty()) {
        out += "\n\nLeft as stated";
        for (const auto& note : effect.notes) out += fmt::format("\n  {}", note);
    }
    if (!effect.broken.empty()) {
        out += "\n\nBroken, and written anyway";
        for (const auto& broken : effect.broken) {
            out += fmt::format("\n  {}: {}", broken.rule, broken.text);
            if (broken.place) out += fmt::format(" [{}]", *broken.place);
        }
    }
    return out;
}

std::string stage(const tovik_commands::history::Stage& stage) {
    auto head = fmt::format("{} {}", stage.id.to_string(), command(stage.action));
    if (!stage.result)
        return fmt::format("{}\n\nRefused: {}", head, stage.result.error().message());
    return fmt::format("{}\n\n{}", head, steps(*stage.result));
}

bool wrote_the_number(const tovik_commands::meta::Effect& effect) {
    for (const auto& step : effect.steps)
        if (step.subject.kind == Subject::Kind::Given && step.subject.id == "BT-1") return true;
    return false;
}

}  // namespace tovik_mcp::effect
