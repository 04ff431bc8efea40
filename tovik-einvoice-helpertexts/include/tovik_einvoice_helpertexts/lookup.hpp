#pragma once

// Lookups over the help-text tables: binary searches that return views into
// the constant tables and allocate nothing.

#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include <tovik_einvoice_helpertexts/data.hpp>
#include <tovik_einvoice_helpertexts/fields.hpp>

namespace tovik_einvoice_helpertexts {

// A rule's text in one language.
struct RuleText {
    std::string_view title;
    std::string_view about;
    std::string_view message;
    std::optional<std::string_view> purpose;
    std::span<const std::string_view> terms;
    data::Status status;
};

// Why the system has no text of its own for a rule (German).
struct Reason {
    std::string_view text;
};

// Nothing, a text, or a reason.
using LookUp = std::variant<std::monostate, RuleText, Reason>;

LookUp look_up(data::Ruleset rule_set, std::string_view rule, Lang lang);

// Where an explanation's texts come from.
struct Source {
    enum class Kind : std::uint8_t { Ours, Original };
    Kind kind = Kind::Original;
    bool written = false;                    // ours: a text written for this very rule
    std::optional<std::string_view> reason;  // original: why there is no text of ours
};

struct Explanation {
    Source source;
    std::string_view message;  // may view the original message passed in
    std::span<const std::string_view> terms;
    std::optional<std::string_view> title;
    std::optional<std::string_view> about;
    std::optional<std::string_view> purpose;
    std::optional<std::string_view> how;
};

// The rule's texts when it has one; otherwise the original message, with
// the rule's reason when it has one. The result's message may view
// `original`, which must outlive it.
Explanation explain(data::Ruleset rule_set, std::string_view rule, std::string_view original,
                    Lang lang);

// A field's help in one language.
struct FieldText {
    std::string_view id;
    std::string_view what;
    std::string_view why;
    std::optional<std::string_view> example;
    std::string_view label;
    std::string_view parent;
    std::optional<std::string_view> data_type;
    std::optional<std::string_view> code_list;
    std::span<const fields::Note> notes;
    std::span<const std::string_view> rules;
    std::optional<std::string_view> source_note;
};

std::optional<FieldText> field(std::string_view id, Lang lang);

}  // namespace tovik_einvoice_helpertexts
