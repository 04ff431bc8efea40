#include <tovik_validation/reason.hpp>

#include <tovik_einvoice_helpertexts/lookup.hpp>

#include <zandor_friendly_errors/explain.hpp>

#include <fmt/format.h>

namespace tovik_validation {

using tovik_validation_core::Cause;
using tovik_validation_core::CauseKind;
using tovik_validation_core::Finding;

namespace reason {

namespace {

struct Wording {
    std::string_view german;
    std::string_view english;
};

// By cause, in the order of CauseKind; "{}" takes the carried text.
constexpr Wording WORDINGS[] = {
    {"kein PDF", "not a PDF"},
    {"keine Rechnung im Dokument", "no invoice in the document"},
    {"kein bekanntes Rechnungsformat (Wurzelelement {})",
     "not a known invoice format (root element {})"},
    {"die Rechnung nennt kein Profil (Guideline/CustomizationID)",
     "the invoice names no profile (Guideline/CustomizationID)"},
    {"unbekanntes Profil: {}", "unknown profile: {}"},
    {"nicht lesbar: {}", "not readable: {}"},
    {"dieser Build enthält den Prüfer nicht", "this build does not carry the checker"},
    {"Prüfer nicht einsatzbereit: {}", "the checker could not run: {}"},
};

}  // namespace

std::string reason(const Cause& cause, Lang lang) {
    const Wording& w = WORDINGS[static_cast<std::size_t>(cause.kind)];
    const std::string_view pattern = lang == Lang::German ? w.german : w.english;
    if (pattern.find("{}") == std::string_view::npos) return std::string(pattern);
    return fmt::format(fmt::runtime(pattern), cause.text);
}

}  // namespace reason

namespace explain {

namespace help = tovik_einvoice_helpertexts;

namespace {

help::Lang help_lang(Lang lang) {
    return lang == Lang::German ? help::Lang::German : help::Lang::English;
}

}  // namespace

std::string original(const Finding& finding) {
    const std::string_view message = finding.message;
    if (!finding.rule_id) return std::string(message);
    const std::string_view id = *finding.rule_id;
    if (message.size() < id.size() + 2 || message[0] != '[' ||
        message.compare(1, id.size(), id) != 0 || message[id.size() + 1] != ']') {
        return std::string(message);
    }
    std::string_view rest = std::string_view(message).substr(id.size() + 2);
    if (rest.starts_with('-')) rest.remove_prefix(1);
    const std::size_t first = rest.find_first_not_of(" \t\r\n");
    return first == std::string_view::npos ? std::string() : std::string(rest.substr(first));
}

namespace {

// The PDF/A explanation table's row for the finding's rule, when the step's
// flavour and the rule id are known to it.
std::optional<Explanation> pdfa(const tovik_validation_core::ValidatorReport& step,
                                const Finding& finding, const std::string& message, Lang lang) {
    if (!step.ruleset || !finding.rule_id) return std::nullopt;
    const auto flavour = zandor_friendly_errors::Flavour::find(*step.ruleset);
    const auto rule = zandor_friendly_errors::Rule::parse(*finding.rule_id);
    if (!flavour || !rule) return std::nullopt;
    zandor_friendly_errors::RuleExplanation row =
        zandor_friendly_errors::explain(*flavour, *rule, message, lang == Lang::English);
    Explanation e;
    if (!row.found) {
        e.message = message;
        return e;
    }
    e.source = Explanation::Source::Ours;
    e.written = row.first_flag == 0;
    e.message = std::move(row.what);
    e.purpose = std::move(row.consequence);
    e.how = std::move(row.fix);
    return e;
}

}  // namespace

Explanation explain(const tovik_validation_core::ValidatorReport& step, const Finding& finding,
                    Lang lang) {
    std::string message = original(finding);
    if (step.validator == tovik_validation_core::ValidatorKind::Pdfa) {
        if (auto e = pdfa(step, finding, message, lang)) return std::move(*e);
    }
    Explanation e;
    e.source = Explanation::Source::Original;
    if (step.validator == tovik_validation_core::ValidatorKind::Schematron && step.ruleset &&
        finding.rule_id) {
        if (const auto rules = help::data::Ruleset::find(*step.ruleset)) {
            const help::Explanation h =
                help::explain(*rules, *finding.rule_id, message, help_lang(lang));
            if (h.source.kind == help::Source::Kind::Ours) {
                e.source = Explanation::Source::Ours;
                e.written = h.source.written;
                e.message = std::string(h.message);
                e.terms.assign(h.terms.begin(), h.terms.end());
                if (h.title) e.title = std::string(*h.title);
                if (h.about) e.about = std::string(*h.about);
                if (h.purpose) e.purpose = std::string(*h.purpose);
                return e;
            }
            if (h.source.reason) e.reason = std::string(*h.source.reason);
        }
    }
    // No text of ours: the finding keeps its own wording.
    e.message = std::move(message);
    return e;
}

std::optional<std::string> rule_label(std::string_view ruleset, std::string_view rule_id,
                                      Lang lang) {
    const auto rules = help::data::Ruleset::find(ruleset);
    if (!rules) return std::nullopt;
    const help::LookUp found = help::look_up(*rules, rule_id, help_lang(lang));
    if (const auto* text = std::get_if<help::RuleText>(&found)) return std::string(text->about);
    return std::nullopt;
}

std::optional<std::string> term_label(std::string_view term_id, Lang lang) {
    if (const auto f = help::field(term_id, help_lang(lang))) return std::string(f->label);
    return std::nullopt;
}

}  // namespace explain

namespace place {

std::optional<std::string> place(const Finding& finding) {
    if (!finding.location) return std::nullopt;
    const std::string_view in = *finding.location;
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        if (in[i] == '{') {
            const std::size_t close = in.find('}', i);
            if (close == std::string::npos) {
                out.append(in, i, std::string::npos);
                break;
            }
            if (!out.empty() && out.back() == 'Q') out.pop_back();
            i = close + 1;
            continue;
        }
        out.push_back(in[i++]);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace place

}  // namespace tovik_validation
