#include "review.hpp"

#include <cmath>

#include <fmt/format.h>
#include <tovik_commands/facts.hpp>
#include <tovik_commands/suggest.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_sdk_validator/report.hpp>

#include "../check.hpp"
#include "../describe.hpp"
#include "../effect.hpp"
#include "../text.hpp"
#include "catalog.hpp"
#include "frames.hpp"
#include "read.hpp"

namespace tovik_mcp::tools::review {

namespace history_ns = tovik_commands::history;
namespace meta = tovik_commands::meta;

namespace {

// The command an argument names. Left out (or null) it names none, which the
// tools take for the last one; a whole non-negative number is an id. Anything
// else is refused: read as some other command, or as the last, it would take
// back or rewrite a command nobody named.
std::expected<std::optional<history_ns::CommandId>, std::string> command_id(const Json& arguments) {
    auto it = arguments.find("command");
    if (it == arguments.end() || it->is_null()) return std::nullopt;
    if (it->is_number_unsigned()) return history_ns::CommandId{it->get<std::uint64_t>()};
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0)
        return history_ns::CommandId{static_cast<std::uint64_t>(it->get<std::int64_t>())};
    // A whole number sent as 2.0 still names #2, as far as a double holds
    // whole numbers exactly.
    if (it->is_number_float()) {
        const double v = it->get<double>();
        if (v >= 0 && std::floor(v) == v && v <= 9007199254740992.0)
            return history_ns::CommandId{static_cast<std::uint64_t>(v)};
    }
    return std::unexpected(fmt::format(
        "`command` takes the number `document_history` lists a command under, 3 for #3, not {}",
        it->dump()));
}

std::string text_of(const Json& value) { return value.is_string() ? value.get<std::string>() : ""; }

struct Ruleset {
    std::string_view value;
    std::string_view label;
    std::string_view profile;
};
constexpr Ruleset RULESETS[] = {
    {"en16931", "EN 16931", "en16931"},
    {"xrechnung", "XRechnung 3.0", "xrechnung"},
};

}  // namespace

std::vector<Tool> tools() {
    std::vector<Tool> out;
    out.push_back(Tool{
        "describe_document",
        "The whole invoice, group by group: every business term that carries a value, with the id "
        "it is known by. Payment, delivery, addresses, references, notes and attachments are in "
        "it as much as the lines and the totals are. The answer carries the same tree as data.",
        one_document(), Reach::Reads, Mode::OnACopy, Load::Heavy, describe});
    Json from = property("integer",
                         "Where the findings go on: the number of the first one to name, counted "
                         "from 1. The answer before says which `from` gives the next.");
    from["minimum"] = 1;
    Json ruleset;
    ruleset["type"] = "string";
    ruleset["enum"] = Json::array({"en16931", "xrechnung"});
    ruleset["description"] =
        "Check it as if BT-24 said this, instead of what it does say. Nothing is written — the "
        "document keeps its own BT-24, and only this one run reads it differently. For asking "
        "whether a German recipient would take an invoice before making it one.";
    out.push_back(Tool{
        "validate_document",
        "Runs the rules over the invoice as it stands and names every finding with the rule "
        "behind it. Which ruleset runs is the invoice's own say — it stands in BT-24, and the "
        "report names what ran: EN 16931, Peppol BIS 3 or XRechnung, and PDF/A for a PDF. "
        "`ruleset` asks the other question: what a recipient under another ruleset would find. "
        "One answer names 100 findings with the rule behind each, in the order they were "
        "found, counts all of them per rule, and says the `from` that gives the next 100; the "
        "report as data carries the same findings.",
        with_document_first(
            Json{{"ruleset", std::move(ruleset)},
                 {"rules", property("boolean",
                                    "List every rule of every ruleset with what became of it — "
                                    "passed, failed, never applied — and not only the ones "
                                    "that broke. A few thousand entries.")},
                 {"pdfa", property("boolean",
                                   "Check the pages of a PDF against PDF/A as well. On by "
                                   "default; off is faster while only the invoice is being "
                                   "worked on.")},
                 {"from", from}},
            Json::array({"document"})),
        Reach::Reads, Mode::OnACopy, Load::Heavy, validate});
    out.push_back(Tool{
        "suggest_next",
        "Which command this invoice wants next, and why. Two things say so: what the model "
        "insists on and the document does not carry, and what the rules complained about. The "
        "same answer the window puts at the top of its command list.",
        with_document_first(
            Json{{"rules", property("boolean",
                                    "Run the rules first and take their findings in too. On by "
                                    "default — without them only the empty fields are "
                                    "answered.")}},
            Json::array({"document"})),
        Reach::Reads, Mode::OnACopy, Load::Heavy, suggest_next});
    out.push_back(Tool{
        "list_fixes",
        "The commands that answer this invoice's findings — one entry per rule, with what it "
        "would put right. Where no command answers a rule by name, the terms the rule names lead "
        "to one. Each of them is a tool that can be called straight away.",
        one_document(), Reach::Reads, Mode::OnACopy, Load::Heavy, list_fixes});
    out.push_back(Tool{"document_history",
                       "Every command issued against this invoice, in order, with the name each "
                       "one answers to. That log is the document: every version of it is produced "
                       "by running the log again.",
                       one_document(), Reach::Reads, Mode::OnACopy, Load::Light, history});
    out.push_back(Tool{
        "export_history",
        "The log as something that can be handed back: every command with its name, its values "
        "and the number it answers to, and the document it all started from. The `history` field "
        "of this answer goes into `open_document` as it stands and produces the same invoice "
        "again — that is how a session outlives the client it was made in.",
        one_document(), Reach::Reads, Mode::OnACopy, Load::Heavy, export_log, Size::Whole});
    Json command = property("integer",
                            "Which command, by the number `document_history` gives it. Defaults "
                            "to the last one.");
    out.push_back(Tool{
        "undo_command",
        "Takes a command out of the log and runs everything after it again. Without a name it is "
        "the last one. What comes out is the invoice that would exist if that command had never "
        "been issued.",
        with_document_first(Json{{"command", command}}, Json::array({"document"})), Reach::Destroys,
        Mode::Command, Load::Light, undo});
    out.push_back(Tool{
        "replace_command",
        "Puts other values into a command that was already issued and runs everything after it "
        "again. What comes out is the invoice that would exist if it had been issued that way in "
        "the first place — which is what a wrong value calls for, and it keeps the command in the "
        "place it had instead of moving it to the end.",
        with_document_first(
            Json{{"command", command},
                 {"tool", property("string",
                                   "A different command to put in its place. "
                                   "Without one it stays the command it is.")},
                 {"arguments",
                  property("object",
                           "What the command says instead — all of its values, as the tool "
                           "takes them. They are not merged into the ones it had: what is not "
                           "named here is not set.")}},
            Json::array({"document", "arguments"})),
        Reach::Edits, Mode::Command, Load::Light, replace});
    return out;
}

Handler handler(std::string_view name) {
    static const auto all = tools();
    return handler_in(all, name);
}

Answer describe(session::Session& session, const Json& given) {
    Json arguments = given;
    auto document = take_open(session, arguments);
    if (!document) return std::unexpected(document.error());
    auto described = describe::document(**document);
    if (!described) return std::unexpected(described.error());
    return Reply{std::move(described->first), std::nullopt, std::move(described->second)};
}

Answer validate(session::Session& session, const Json& given) {
    Json arguments = given;
    const bool rules = flag(arguments, "rules");
    bool pdfa = true;
    if (auto it = arguments.find("pdfa"); it != arguments.end() && it->is_boolean())
        pdfa = it->get<bool>();
    auto ruleset = string(arguments, "ruleset");
    const auto page = check::page_of(arguments, "validate_document");
    auto found = take_open(session, arguments);
    if (!found) return std::unexpected(found.error());
    const auto& document = **found;
    check::Report report;
    std::string read_as;
    if (!ruleset) {
        report = check::run(document, {.pdfa = pdfa, .rules = rules});
    } else {
        const Ruleset* chosen = nullptr;
        for (const auto& candidate : RULESETS)
            if (candidate.value == *ruleset) chosen = &candidate;
        if (chosen == nullptr)
            return std::unexpected(fmt::format(
                "`ruleset` is `en16931` or `xrechnung`, not `{}`. Peppol is not one of them: it is "
                "a ruleset a document is sent under, not one it can be read as.",
                text::cited(*ruleset)));
        auto named = read::term_values(frames::find(chosen->profile, "ubl")->text, "BT-24");
        if (named.empty())
            return std::unexpected(fmt::format("the empty {} frame names no BT-24", chosen->label));
        const std::string identifier = named.front();
        const auto& current = document.history.document();
        auto key = read::term_key(current, "BT-24");
        if (!key) return std::unexpected("BT-24 has no place in this document.");
        auto action = meta::Meta::from_tool("set_field", Json{{"key", *key}, {"text", identifier}});
        if (!action) return std::unexpected(action.error().message());
        auto applied = meta::apply(current, *action);
        if (!applied) return std::unexpected(applied.error().message());
        bool written = false;
        for (const auto& value : read::term_values(applied->text, "BT-24"))
            if (text::trim(value) == identifier) written = true;
        if (!written)
            return std::unexpected(
                "BT-24 cannot be written into this document, so it cannot be read as another "
                "ruleset either.");
        report = check::with_engine(std::move(applied->text), {.pdfa = false, .rules = rules});
        read_as = fmt::format(
            "Read as {}: BT-24 says `{}` for this run and for nothing else — {} is unchanged, and "
            "the pages of a PDF are left out of it.\n\n",
            chosen->label, identifier, document.name);
    }
    Json data;
    data["document"] = document.name;
    data["read_as"] = ruleset ? Json(*ruleset) : Json(nullptr);
    auto worded = fmt::format("{}\n\n{}{}", document.name, read_as, check::describe(report, page));
    auto fixes = check::fixes_in(report);
    data["report"] = check::bounded(std::move(report), page.skipped);
    data["fixes"] = std::move(fixes);
    return Reply{std::move(worded), std::nullopt, std::move(data)};
}

Answer suggest_next(session::Session& session, const Json& given) {
    Json arguments = given;
    auto name = take_document(arguments);
    if (!name) return std::unexpected(name.error());
    bool rules = true;
    if (auto it = arguments.find("rules"); it != arguments.end() && it->is_boolean())
        rules = it->get<bool>();
    const auto* document = TOVIK_TRY(find_open(session, *name));
    auto facts = tovik_commands::facts::Facts::read(document->history.document());
    std::optional<tovik_commands::suggest::Findings> findings;
    if (rules) {
        findings.emplace();
        auto report = check::run(*document);
        for (const auto& issue : report.issues) {
            if (issue.severity != tovik_sdk_validator::report::Severity::Error) continue;
            if (issue.rule) findings->rules.emplace_back(issue.message, *issue.rule);
            for (const auto& term : issue.terms)
                findings->terms.emplace_back(issue.message, term.id);
        }
    }
    const auto& offers = check::offers();
    auto suggestions =
        tovik_commands::suggest::next(offers, facts, findings ? &*findings : nullptr);
    std::vector<std::string> lines;
    if (suggestions.empty())
        lines.push_back(fmt::format(
            "{}: nothing stands out. Everything the model insists on is filled{}.", document->name,
            rules ? ", and no rule named a field" : " — the rules were not asked"));
    else if (suggestions.size() == 1)
        lines.push_back(fmt::format("{}: one thing worth doing next.", document->name));
    else
        lines.push_back(
            fmt::format("{}: {} things worth doing next.", document->name, suggestions.size()));
    Json listed = Json::array();
    for (const auto& suggestion : suggestions) {
        const auto* tool = offers.tools[suggestion.index];
        lines.push_back(fmt::format("  {} {}", text::pad(tool->name, 28), suggestion.reason));
        Json entry;
        entry["tool"] = tool->name;
        entry["label"] = tool->label();
        entry["why"] = suggestion.reason;
        listed.push_back(std::move(entry));
    }
    Json data;
    data["document"] = document->name;
    data["checked"] = rules;
    data["suggestions"] = std::move(listed);
    return Reply{text::join(lines, "\n"), std::nullopt, std::move(data)};
}

Answer list_fixes(session::Session& session, const Json& given) {
    Json arguments = given;
    auto found = take_open(session, arguments);
    if (!found) return std::unexpected(found.error());
    const auto& document = **found;
    auto report = check::run(document);
    Json fixes = check::fixes_in(report);
    std::vector<std::string> blocks;
    for (const auto& fix : fixes) {
        auto rule = fix.find("rule");
        auto finding = fix.find("finding");
        std::vector<std::string> lines;
        if (auto tools = fix.find("tools"); tools != fix.end() && tools->is_array())
            for (const auto& tool : *tools) {
                auto name = tool.find("tool");
                auto label = tool.find("label");
                lines.push_back(fmt::format(
                    "`{}` — {}",
                    name != tool.end() && name->is_string() ? name->get<std::string>() : "?",
                    label != tool.end() ? text_of(*label) : ""));
            }
        if (lines.empty()) {
            std::vector<std::string> terms;
            if (auto listed = fix.find("terms"); listed != fix.end() && listed->is_array())
                for (const auto& term : *listed)
                    if (term.is_string()) terms.push_back(term.get<std::string>());
            lines.push_back(fmt::format(
                "no command carries {} — `set_field` writes any term, `read_field` names its key",
                text::join(terms, ", ")));
        }
        blocks.push_back(fmt::format(
            "  {}: {}\n    {}",
            rule != fix.end() && rule->is_string() ? rule->get<std::string>() : "—",
            finding != fix.end() ? text_of(*finding) : "", text::join(lines, "\n    ")));
    }
    std::string answer = blocks.empty()
                             ? fmt::format("{}: no finding here leads to a command.", document.name)
                             : fmt::format("{}\n{}", document.name, text::join(blocks, "\n"));
    return Reply{std::move(answer), std::nullopt, Json{{"fixes", std::move(fixes)}}};
}

Json exported(const session::Open& document) {
    Json commands = Json::array();
    for (const auto& stage : document.history.stages()) {
        Json entry;
        entry["id"] = stage.id.value;
        entry["tool"] = stage.action.tool();
        entry["arguments"] = stage.action.to_arguments();
        commands.push_back(std::move(entry));
    }
    Json out;
    out["document"] = document.name;
    out["path"] = document.origin ? Json(document.origin->path.string()) : Json(nullptr);
    out["history"] = Json{{"origin", document.history.base()}, {"commands", std::move(commands)}};
    return out;
}

Answer history(session::Session& session, const Json& given) {
    Json arguments = given;
    auto found = take_open(session, arguments);
    if (!found) return std::unexpected(found.error());
    const auto& document = **found;
    // A tab's commands are in the window's log, not in the session's.
    std::vector<tabs::Logged> logged;
    if (document.tab) {
        logged = document.tab->log;
    } else {
        for (const auto& stage : document.history.stages())
            logged.push_back(
                {stage.id.value, stage.action.headline(),
                 stage.result ? std::nullopt : std::optional(stage.result.error().message())});
    }
    if (logged.empty())
        return Reply{fmt::format("{}: nothing changed yet.", document.name), std::nullopt,
                     std::nullopt};
    std::vector<std::string> lines;
    for (const auto& command : logged)
        lines.push_back(fmt::format(
            "  {} {}{}", history_ns::CommandId{command.id}.to_string(), command.headline,
            command.failure
                ? fmt::format("  — no longer runs: {}", text::cut(*command.failure, 300))
                : std::string()));
    return Reply{fmt::format("{}, {}\n{}", document.name, describe::commands(logged.size()),
                             text::join(lines, "\n")),
                 std::nullopt, std::nullopt};
}

Answer export_log(session::Session& session, const Json& given) {
    Json arguments = given;
    auto found = take_open(session, arguments);
    if (!found) return std::unexpected(found.error());
    const auto& document = **found;
    const auto& stages = document.history.stages();
    std::string answer;
    if (document.tab && !document.tab->log.empty()) {
        // The window keeps the values of its commands: what can be handed on
        // from here is the tab's text as it stands.
        std::vector<std::string> lines;
        for (const auto& command : document.tab->log)
            lines.push_back(fmt::format("  {} {}", history_ns::CommandId{command.id}.to_string(),
                                        command.headline));
        answer = fmt::format(
            "{} lies in a tab of the window, whose log holds {}. The window keeps their values, "
            "so the `history` field of this answer carries the tab's text as it stands now and no "
            "commands: handed to `open_document` it starts from that text.\n{}",
            document.name, describe::commands(document.tab->log.size()), text::join(lines, "\n"));
    } else if (stages.empty()) {
        answer = fmt::format(
            "{}: nothing has been issued yet. The `history` field still carries the document it "
            "started from.",
            document.name);
    } else {
        std::vector<std::string> lines;
        for (const auto& stage : stages)
            lines.push_back(fmt::format("  {} {} — {}", stage.id.to_string(), stage.action.tool(),
                                        stage.action.headline()));
        answer = fmt::format(
            "{}, {}. The `history` field of this answer goes back into `open_document` as it "
            "stands; it carries the document the log started from, so it needs no file at the "
            "other end.\n{}",
            document.name, describe::commands(stages.size()), text::join(lines, "\n"));
    }
    return Reply{std::move(answer), std::nullopt, exported(document)};
}

Answer undo(session::Session& session, const Json& given) {
    Json arguments = given;
    auto name = take_document(arguments);
    if (!name) return std::unexpected(name.error());
    auto given_id = command_id(arguments);
    if (!given_id) return std::unexpected(given_id.error());
    auto id = *given_id;
    auto found = session.ours(*name);
    if (!found) return std::unexpected(found.error());
    auto& document = **found;
    if (!id) {
        if (document.history.stages().empty())
            return std::unexpected(fmt::format("{}: nothing to take back.", document.name));
        id = document.history.stages().back().id;
    }
    auto removed = document.history.remove(*id);
    if (!removed)
        return std::unexpected(
            fmt::format("there is no {} in {}.", id->to_string(), document.name));
    return Reply{fmt::format("{} taken back: {}{}\n\n{}", id->to_string(), removed->headline(),
                             stranded(document.history), check::line(document)),
                 std::nullopt, std::nullopt};
}

Answer replace(session::Session& session, const Json& given) {
    Json arguments = given;
    auto name = take_document(arguments);
    if (!name) return std::unexpected(name.error());
    auto given_id = command_id(arguments);
    if (!given_id) return std::unexpected(given_id.error());
    auto id = *given_id;
    auto tool = string(arguments, "tool");
    auto values = arguments.find("arguments");
    if (values == arguments.end())
        return std::unexpected("`arguments` is missing: what should it say instead?");
    if (!values->is_object())
        return std::unexpected(
            fmt::format("`arguments` holds the command's own values, not {}", values->dump()));
    auto found = session.ours(*name);
    if (!found) return std::unexpected(found.error());
    auto& document = **found;
    if (!id) {
        if (document.history.stages().empty())
            return std::unexpected(fmt::format("{}: nothing has been issued yet.", document.name));
        id = document.history.stages().back().id;
    }
    const auto* stage = document.history.stage(*id);
    if (stage == nullptr)
        return std::unexpected(
            fmt::format("there is no {} in {}.", id->to_string(), document.name));
    const std::string tool_name = tool ? *tool : std::string(stage->action.tool());
    auto action = meta::Meta::from_tool(tool_name, numbers_as_text(tool_name, *values));
    if (!action) return std::unexpected(action.error().message());
    auto old = document.history.replace(*id, std::move(*action));
    stage = document.history.stage(*id);
    if (!stage->result) {
        auto refusal =
            fmt::format("{}: {}{}", stage->action.headline(), stage->result.error().message(),
                        catalog::way_out(stage->action.tool(), stage->result.error()));
        document.history.replace(*id, std::move(*old));
        return std::unexpected(std::move(refusal));
    }
    return Reply{
        fmt::format("{} was: {}\n\n{}{}\n\n{}", id->to_string(), old->headline(),
                    effect::stage(*stage), stranded(document.history), check::line(document)),
        std::nullopt, std::nullopt};
}

}  // namespace tovik_mcp::tools::review
