#include "catalog.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <einvoice_catalog/catalog.hpp>
#include <einvoice_rules_pdfa/counts.hpp>
#include <tovik_commands/meta/registry/tool.hpp>
#include <tovik_print_core/setup.hpp>
#include <tovik_sdk_validator/report.hpp>
#include <tovik_validation/detect.hpp>
#include <tovik_validation/pipeline.hpp>
#include <tovik_validation/reason.hpp>

#include "../check.hpp"
#include "../text.hpp"
#include "document.hpp"

namespace tovik_mcp::tools::catalog {

namespace fs = std::filesystem;

namespace {

struct Engine {
    std::string_view step, name, origin, corpus;
};

// What each engine's own conformance tests hold it to, as their recorded
// counts show; an engine without a recorded outside count claims none.
const std::string PDFA_CORPUS = fmt::format("{} conformance files made by outside producers",
                                            einvoice_rules_pdfa::counts::CONFORMANCE_FIXTURES);
const Engine ENGINES[] = {
    {"pdfa", "PDF/A", "own engine", PDFA_CORPUS},
    {"xsd", "XSD", "own engine", "no outside corpus recorded yet"},
    {"schematron", "Schematron", "own engine", "2,079 invoices agreeing with Saxon-HE"},
};

constexpr std::string_view NOTES[] = {
    "Every engine is this system's own code, held to account by its own conformance cases.",
    "Fuzz drivers for the PDF reader and the PDF/A validation are run by hand, not with every "
    "build.",
};

Json schema(std::vector<std::string_view> required,
            std::vector<std::pair<std::string_view, Json>> properties) {
    Json all = Json::object();
    for (auto& [name, value] : properties) all[std::string(name)] = std::move(value);
    return object_schema(std::move(all),
                         required.empty() ? std::nullopt : std::optional<Json>(required));
}

std::string_view syntax_of(const einvoice_core::Format& format) {
    if (format.grammar == &einvoice_catalog::UBL) return "UBL";
    if (format.grammar == &einvoice_catalog::CII) return "CII";
    return "CDAR";
}

Json container_of(const einvoice_core::Format& format) {
    if (!format.in_pdf) return nullptr;
    return *format.in_pdf ? "pdf" : "xml";
}

}  // namespace

std::vector<Tool> tools() {
    Json from = property("integer",
                         "Where the findings go on: the number of the first one to name, counted "
                         "from 1. The answer before says which `from` gives the next.");
    from["minimum"] = 1;
    return {
        {"list_formats",
         "Every format this server knows, with the upstream release that is compiled into it: EN "
         "16931 UBL and CII, XRechnung, Factur-X / ZUGFeRD, Peppol BIS Billing 3.0, France CTC.",
         schema({}, {}), Reach::Reads, Mode::OnACopy, Load::Here,
         [](session::Session&, const Json&) -> Answer { return list_formats(); }},
        {"server_info",
         "What this server is: its version, the directories it may read and write under, what it "
         "checks with and against how large a suite, and how many formats, layouts and tools it "
         "carries. Nothing is sent anywhere — every engine is a port that runs in this process.",
         schema({}, {}), Reach::Reads, Mode::OnTheWhole, Load::Light,
         [](session::Session& s, const Json&) -> Answer { return server_info(s); }},
        {"identify_document",
         "What these bytes are, without checking them against anything: which format, which "
         "syntax, which release. Something that is no invoice is answered as such rather than "
         "refused — going through a folder, that is a fact about the file.",
         schema({}, {{"path", property("string",
                                       "The file to look at. XML, or a PDF carrying an invoice.")},
                     {"xml", property("string",
                                      "The invoice as text, when it does not come from a file.")}}),
         Reach::ReadsFiles, Mode::OnACopy, Load::Heavy,
         [](session::Session& s, const Json& a) { return identify_document(s, a); }},
        {"validate_file",
         "Runs the rules over a file without opening it. For looking at a stack of invoices: "
         "nothing is kept, nothing is named, and there is nothing to close afterwards. One "
         "answer names 100 findings, in the order they were found, and says the `from` that "
         "gives the next 100.",
         schema(
             {"path"},
             {{"path", property("string", "The file to check.")},
              {"rules",
               property("boolean",
                        "List every rule with what became of it, not only the ones that broke.")},
              {"pdfa", property("boolean",
                                "Check the pages of a PDF against PDF/A as well. On by default.")},
              {"from", from}}),
         Reach::ReadsFiles, Mode::OnACopy, Load::Heavy,
         [](session::Session& s, const Json& a) { return validate_file(s, a); }},
        {"explain_rule",
         "What a rule is about, looked up by its id — without needing a document that breaks it. "
         "Gives our reading, the business terms it touches, which rulesets carry it, and the "
         "commands that answer it. The rule's own normative wording only exists inside a "
         "finding: name a document where it fires and it comes with it.",
         schema(
             {"rule"},
             {{"rule", property("string",
                                "The rule id as a report spells it: `BR-CO-15`, `BR-DE-1`, "
                                "`PEPPOL-EN16931-R040`.")},
              {"ruleset", property("string",
                                   "Which ruleset to read it in, by the id `list_formats` gives. "
                                   "Without one, every ruleset that carries the rule is tried.")},
              {"document", property("string",
                                    "An open document where the rule fires. Its finding carries "
                                    "the rule's own normative wording.")}}),
         Reach::Reads, Mode::OnACopy, Load::Here,
         [](session::Session& s, const Json& a) { return explain_rule(s, a); }},
    };
}

Reply server_info(const session::Session& session) {
    std::size_t commands = tovik_commands::meta::tool::TOOLS.size();
    std::size_t total = written().size() + commands;
    std::size_t formats = tovik_validation::formats().size();
    std::size_t layouts = tovik_print_core::setup::templates().size();
    std::vector<std::string> names;
    for (const auto& document : session.documents) names.push_back(document.name);
    for (const auto& document : session.window) names.push_back(document.name);

    std::string roots;
    Json roots_data;
    const auto& directories = session.roots.directories();
    if (!directories) {
        roots = "Anywhere on this machine — no root was set.";
        roots_data = nullptr;
    } else if (directories->empty()) {
        roots = "Nowhere: this server has no directory it may touch.";
        roots_data = Json::array();
    } else {
        std::string list;
        roots_data = Json::array();
        for (const auto& directory : *directories) {
            list += (list.empty() ? "" : ", ") + directory.string();
            roots_data.push_back(directory.string());
        }
        roots = fmt::format("Reads and writes under {}, and nowhere else.", list);
    }

    std::string text = "tovik-mcp 0.1.0\n" + roots + "\n";
    for (const auto& engine : ENGINES)
        text += fmt::format("\n  {} {} {}", text::pad(engine.name, 12),
                            text::pad(engine.origin, 22), engine.corpus);
    for (auto note : NOTES) text += fmt::format("\n{}", note);
    text += fmt::format("\n\n{} formats, {} layouts, {} tools — {} written and {} commands.\n",
                        formats, layouts, total, total - commands, commands);
    if (names.empty())
        text += "Nothing is open.";
    else if (names.size() == 1)
        text += fmt::format("1 document open: {}", names[0]);
    else
        text += fmt::format("{} documents open: {}", names.size(), text::join(names, ", "));

    Json data;
    data["name"] = "tovik-mcp";
    data["version"] = "0.1.0";
    data["roots"] = roots_data;
    data["pdfa"] = true;
    data["engines"] = Json::array();
    for (const auto& engine : ENGINES)
        data["engines"].push_back({{"step", engine.step},
                                   {"name", engine.name},
                                   {"origin", engine.origin},
                                   {"corpus", engine.corpus}});
    data["notes"] = Json::array();
    for (auto note : NOTES) data["notes"].push_back(note);
    data["formats"] = formats;
    data["templates"] = layouts;
    data["tools"] = {{"total", total}, {"written", total - commands}, {"commands", commands}};
    data["documents"] = names;
    return Reply{std::move(text), std::nullopt, std::move(data)};
}

Reply list_formats() {
    auto formats = tovik_validation::formats();
    std::string lines;
    Json list = Json::array();
    for (const auto* format : formats) {
        if (!lines.empty()) lines += "\n";
        lines += fmt::format("  {} {} {} {}", text::pad(format->id, 24),
                             text::pad(syntax_of(*format), 4), text::pad(format->rules_version, 12),
                             format->description);
        Json entry;
        entry["id"] = format->id;
        entry["group"] = format->family;
        entry["description"] = format->description;
        entry["syntax"] = syntax_of(*format);
        entry["version"] = format->rules_version;
        entry["spec_version"] = format->spec_version;
        entry["container"] = container_of(*format);
        list.push_back(std::move(entry));
    }
    Json data;
    data["formats"] = std::move(list);
    data["pdfa"] = true;
    return Reply{fmt::format("{} formats\n{}", formats.size(), lines), std::nullopt,
                 std::move(data)};
}

Answer identify_document(const session::Session& session, const Json& arguments) {
    auto path = string(arguments, "path");
    auto xml = string(arguments, "xml");
    if (!path && !xml)
        return std::unexpected("`path` or `xml` is missing: what should be looked at?");
    if (path && xml) return std::unexpected("`path` or `xml`, not both");
    std::string bytes, label;
    if (path) {
        auto allowed = session.roots.check(*path);
        if (!allowed) return std::unexpected(allowed.error());
        auto read = document::read_whole(*allowed);
        if (!read) return std::unexpected(read.error());
        bytes = std::move(*read);
        label = allowed->string();
    } else {
        bytes = *xml;
        label = "the text passed in";
    }
    bool in_pdf = false;
    auto attached = tovik_validation::embedded_invoice(bytes);
    if (attached) {
        bytes = std::move(*attached);
        in_pdf = true;
    }
    // An attached invoice too large to read is the answer: the PDF's own
    // bytes are no invoice either.
    const bool unread =
        !attached && attached.error().kind != tovik_validation_core::CauseKind::NoInvoice;
    if (unread) in_pdf = true;
    std::string_view container = in_pdf ? "pdf" : "xml";
    auto found = unread ? decltype(tovik_validation::identify(bytes, in_pdf))(
                              std::unexpected(std::move(attached.error())))
                        : tovik_validation::identify(bytes, in_pdf);
    if (!found) {
        auto why = tovik_validation::reason::reason(found.error(), tovik_validation::Lang::English);
        Json data;
        data["invoice"] = false;
        data["why"] = why;
        data["container"] = container;
        return Reply{fmt::format("{}\nNo invoice — {}", label, why), std::nullopt, std::move(data)};
    }
    const auto& format = **found;
    Json data;
    data["invoice"] = true;
    data["id"] = format.id;
    data["group"] = format.family;
    data["description"] = format.description;
    data["syntax"] = syntax_of(format);
    data["version"] = format.rules_version;
    data["spec_version"] = format.spec_version;
    data["container"] = container;
    return Reply{
        fmt::format("{}\n{} — {}\n{} {}, {}", label, format.id, format.description,
                    syntax_of(format), format.rules_version, in_pdf ? "inside a PDF" : "as XML"),
        std::nullopt, std::move(data)};
}

Answer validate_file(const session::Session& session, const Json& arguments) {
    auto path = string(arguments, "path");
    if (!path) return std::unexpected("`path` is missing.");
    auto allowed = session.roots.check(*path);
    if (!allowed) return std::unexpected(allowed.error());
    auto bytes = document::read_whole(*allowed);
    if (!bytes) return std::unexpected(bytes.error());
    bool pdfa = true;
    if (auto it = arguments.find("pdfa"); it != arguments.end() && it->is_boolean())
        pdfa = it->get<bool>();
    auto report =
        check::with_engine(std::move(*bytes), {.pdfa = pdfa, .rules = flag(arguments, "rules")});
    Json data;
    data["path"] = allowed->string();
    const auto page = check::page_of(arguments, "validate_file");
    auto worded = fmt::format("{}\n\n{}", allowed->string(), check::describe(report, page));
    auto fixes = check::fixes_in(report);
    data["report"] = check::bounded(std::move(report), page.skipped);
    data["fixes"] = std::move(fixes);
    return Reply{std::move(worded), std::nullopt, std::move(data)};
}

Text look_up(std::string_view ruleset, std::string_view rule) {
    namespace core = tovik_validation_core;
    auto step = core::ValidatorReport::finish(core::ValidatorKind::Schematron,
                                              core::ValidatorStatus::passed(), {});
    step.ruleset = ruleset;
    core::Finding finding;
    finding.rule_id = std::string(rule);
    auto explained =
        tovik_validation::explain::explain(step, finding, tovik_validation::Lang::English);
    using Source = tovik_validation::explain::Explanation::Source;
    if (explained.source == Source::Ours) {
        RuleExplanation explanation;
        explanation.error = explained.message;
        for (auto term : explained.terms) explanation.terms.emplace_back(term);
        explanation.title = explained.title;
        explanation.field = explained.about;
        explanation.purpose = explained.purpose;
        return explanation;
    }
    if (explained.reason) return Withheld{*explained.reason};
    return NotFound{};
}

std::vector<const tovik_commands::meta::tool::Tool*> fixes_for(std::string_view rule) {
    auto listed = tovik_commands::meta::tool::fixes_for(rule);
    if (!listed.empty()) return listed;
    for (const auto* format : tovik_validation::formats()) {
        auto text = look_up(format->id, rule);
        if (auto* explanation = std::get_if<RuleExplanation>(&text);
            explanation && !explanation->terms.empty())
            return check::by_terms(explanation->terms);
    }
    return {};
}

std::string way_out(std::string_view tool, const tovik_commands::meta::MetaError& error) {
    namespace meta = tovik_commands::meta;
    std::vector<const meta::tool::Tool*> offered;
    if (const auto* missing = std::get_if<meta::MetaError::Missing>(&error.value)) {
        std::string term(missing->term);
        offered = check::by_terms(std::span(&term, 1));
    } else if (const auto* off = std::get_if<meta::MetaError::NotOnList>(&error.value)) {
        std::string term(off->term);
        offered = check::by_terms(std::span(&term, 1));
    }
    std::vector<std::string> lines;
    if (const auto* broken = std::get_if<meta::MetaError::Broken>(&error.value)) {
        // A way out the catalogue names for this refusal comes first and
        // stands instead of the rule's fixes, which need what the refused
        // change would have made.
        for (const auto& rule : broken->broken) {
            auto named = meta::tool::ways_out(tool, rule.rule);
            for (const auto* way : named) {
                auto line = fmt::format("\n  → {}", way->call);
                if (std::find(lines.begin(), lines.end(), line) == lines.end())
                    lines.push_back(line);
            }
            if (named.empty())
                for (const auto* fix : fixes_for(rule.rule)) offered.push_back(fix);
        }
    }
    for (const auto* fix : offered) {
        if (fix->name == tool) continue;
        auto line = fmt::format("\n  → `{}` — {}", fix->name, fix->label());
        if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
    }
    std::string out;
    for (const auto& line : lines) out += line;
    return out;
}

Answer explain_rule(const session::Session& session, const Json& arguments) {
    auto rule = string(arguments, "rule");
    if (!rule) return std::unexpected("`rule` is missing.");
    std::vector<std::string_view> rulesets;
    if (auto asked = string(arguments, "ruleset")) {
        const einvoice_core::Format* match = nullptr;
        for (const auto* format : tovik_validation::formats())
            if (format->id == *asked) match = format;
        if (match == nullptr)
            return std::unexpected(fmt::format(
                "{} is not a ruleset here. `list_formats` names them all.", text::cited(*asked)));
        rulesets.push_back(match->id);
    } else {
        for (const auto* format : tovik_validation::formats()) rulesets.push_back(format->id);
    }
    std::optional<std::pair<RuleExplanation, std::string_view>> shown;
    std::vector<std::string_view> also_in;
    std::vector<std::pair<std::string_view, std::string>> withheld;
    for (auto ruleset : rulesets) {
        auto text = look_up(ruleset, *rule);
        if (auto* explanation = std::get_if<RuleExplanation>(&text)) {
            if (!shown)
                shown.emplace(std::move(*explanation), ruleset);
            else
                also_in.push_back(ruleset);
        } else if (auto* held = std::get_if<Withheld>(&text)) {
            withheld.emplace_back(ruleset, std::move(held->why));
        }
    }
    std::optional<std::string> normative;
    if (auto name = string(arguments, "document")) {
        if (const auto* document = session.find(*name)) {
            auto report = check::run(*document);
            for (const auto& finding : report.issues)
                if (finding.rule == *rule) {
                    normative = finding.normative;
                    break;
                }
        }
    }
    if (!shown && !withheld.empty()) {
        std::vector<std::string_view> ids;
        Json sets = Json::array();
        for (const auto& [id, why] : withheld) {
            ids.push_back(id);
            sets.push_back({{"id", id}, {"why", why}});
        }
        Json data;
        data["rule"] = *rule;
        data["rulesets"] = std::move(sets);
        data["explained"] = false;
        data["normative"] = normative ? Json(*normative) : Json(nullptr);
        return Reply{
            fmt::format("{} — in {}, and deliberately without a reading of ours: {}\n{}", *rule,
                        text::join(ids, ", "), withheld.front().second,
                        normative.value_or("Name a document where it fires for its own wording.")),
            std::nullopt, std::move(data)};
    }
    if (!shown)
        return std::unexpected(fmt::format(
            "{} is in none of the rulesets here. `list_formats` names them; a rule id is spelled "
            "the way a report spells it.",
            text::cited(*rule)));
    const auto& [explanation, from] = *shown;
    auto commands = tovik_commands::meta::tool::fixes_for(*rule);
    if (commands.empty()) commands = check::by_terms(explanation.terms);
    std::vector<std::string> lines;
    lines.push_back(fmt::format("{} — {}", *rule, from));
    if (explanation.title) lines.push_back(*explanation.title);
    if (explanation.field) lines.push_back(fmt::format("Field: {}", *explanation.field));
    lines.push_back(explanation.error);
    if (explanation.purpose) lines.push_back(fmt::format("Why: {}", *explanation.purpose));
    if (!explanation.terms.empty())
        lines.push_back(fmt::format("Terms: {}", text::join(explanation.terms, ", ")));
    if (!normative)
        lines.emplace_back(
            "The rule's own wording is only carried by a finding — name a `document` where it "
            "fires.");
    else
        lines.push_back("Above is our reading. The binding wording is the rule's own:\n" +
                        *normative);
    for (const auto* command : commands)
        lines.push_back(fmt::format("Fix: `{}` — {}", command->name, command->label()));
    if (commands.empty() && !explanation.terms.empty())
        lines.push_back(fmt::format(
            "No command carries {} — `set_field` writes any term, `read_field` names its key.",
            text::join(explanation.terms, ", ")));
    if (!also_in.empty()) lines.push_back(fmt::format("Also in: {}", text::join(also_in, ", ")));
    Json data;
    data["rule"] = *rule;
    data["ruleset"] = from;
    data["explained"] = true;
    data["title"] = explanation.title ? Json(*explanation.title) : Json(nullptr);
    data["field"] = explanation.field ? Json(*explanation.field) : Json(nullptr);
    data["error"] = explanation.error;
    data["purpose"] = explanation.purpose ? Json(*explanation.purpose) : Json(nullptr);
    data["terms"] = explanation.terms;
    data["normative"] = normative ? Json(*normative) : Json(nullptr);
    data["also_in"] = also_in;
    data["fixes"] = Json::array();
    for (const auto* command : commands)
        data["fixes"].push_back({{"tool", command->name}, {"label", command->label()}});
    return Reply{text::join(lines, "\n"), std::nullopt, std::move(data)};
}

}  // namespace tovik_mcp::tools::catalog
