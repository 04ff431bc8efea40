#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_validation_core/report.hpp>

// Words for people: causes as sentences, findings with their explanation and
// a short place.
namespace tovik_validation {

enum class Lang : std::uint8_t { German = 0, English = 1 };

namespace reason {

// The sentence for a cause, with its carried text in place.
std::string reason(const tovik_validation_core::Cause& cause, Lang lang);

}  // namespace reason

namespace explain {

struct Explanation {
    enum class Source : std::uint8_t { Ours, Original };
    Source source = Source::Original;
    bool written = false;               // with Ours
    std::optional<std::string> reason;  // with Original: why there is no text of ours
    std::string message;
    std::vector<std::string_view> terms;
    std::optional<std::string> title;
    std::optional<std::string> about;
    std::optional<std::string> purpose;
    std::optional<std::string> how;
};

// The finding's message without its "[rule id]" prefix, a hyphen after it
// and the blanks that follow.
std::string original(const tovik_validation_core::Finding& finding);

Explanation explain(const tovik_validation_core::ValidatorReport& step,
                    const tovik_validation_core::Finding& finding, Lang lang);

// The short text (what the rule concerns) of a rule's help text; none for an
// unknown rule set or rule, or a rule with only a reason.
std::optional<std::string> rule_label(std::string_view ruleset, std::string_view rule_id,
                                      Lang lang);

// A business term's or group's label; none for an unknown id.
std::optional<std::string> term_label(std::string_view term_id, Lang lang);

}  // namespace explain

namespace place {

// The location without the namespace parts written in Clark notation
// ("Q{uri}"); none when nothing is left.
std::optional<std::string> place(const tovik_validation_core::Finding& finding);

}  // namespace place

}  // namespace tovik_validation
