#include <tovik_validation/reason.hpp>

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

std::string original(const Finding& finding) {
    const std::string& message = finding.message;
    if (!finding.rule_id) return message;
    const std::string& id = *finding.rule_id;
    if (message.size() < id.size() + 2 || message[0] != '[' ||
        message.compare(1, id.size(), id) != 0 || message[id.size() + 1] != ']') {
        return message;
    }
    std::string_view rest = std::string_view(message).substr(id.size() + 2);
    if (rest.starts_with('-')) rest.remove_prefix(1);
    const std::size_t first = rest.find_first_not_of(" \t\r\n");
    return first == std::string_view::npos ? std::string() : std::string(rest.substr(first));
}

Explanation explain(const tovik_validation_core::ValidatorReport&, const Finding& finding, Lang) {
    // No written texts are carried yet for any rule: every finding keeps its
    // own wording.
    Explanation e;
    e.source = Explanation::Source::Original;
    e.message = original(finding);
    return e;
}

}  // namespace explain

namespace place {

std::optional<std::string> place(const Finding& finding) {
    if (!finding.location) return std::nullopt;
    const std::string& in = *finding.location;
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
