#pragma once

// The constant help-text tables: rule sets, rule ids, the index of rule
// texts per rule set, the text records and the reason texts. All sorted at
// build time; nothing here is ever allocated or freed.

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tovik_einvoice_helpertexts {

// Language of the texts: 0 German, 1 English.
enum class Lang : std::uint8_t { German = 0, English = 1 };

}  // namespace tovik_einvoice_helpertexts

namespace tovik_einvoice_helpertexts::data {

// A rule set known to the texts: 0 to 18 in the byte order of the ids,
// 19 none.
struct Ruleset {
    static constexpr std::uint8_t COUNT = 19;
    static constexpr std::uint8_t NONE = 19;

    std::uint8_t value = NONE;

    // Exact, case-sensitive match of a rule-set id ("xrechnung-ubl").
    static std::optional<Ruleset> find(std::string_view id);
    // The id text; empty for none.
    std::string_view id() const;

    friend constexpr auto operator<=>(Ruleset, Ruleset) = default;
};

// The 19 rule-set ids in value order, and the 19 values.
extern const std::span<const std::string_view> RULESETS;
extern const std::span<const Ruleset> ALL;

inline constexpr std::uint16_t NO_TEXT = 65535;
inline constexpr std::uint8_t NO_REASON = 255;

// How an index entry is explained.
enum class Status : std::uint8_t {
    Written = 0,      // a text written for this rule
    OtherKind = 1,    // a text written for another kind of rule serves
    NotApplying = 2,  // national rule that does not apply: reason only
    OutOfScope = 3,   // rule outside the delivered scope: reason only
};

struct IndexEntry {
    std::uint16_t rule;  // into RULES
    std::uint16_t text;  // into TEXTS; NO_TEXT for none
    Ruleset rule_set;
    std::uint8_t status;  // a Status value
    std::uint8_t reason;  // into REASONS; NO_REASON for none
};

// Four texts in one language; purpose only where the reason for the rule is
// not obvious.
struct Block {
    std::string_view title;
    std::string_view about;
    std::string_view message;
    std::optional<std::string_view> purpose;
};

struct TextRecord {
    Block de;
    Block en;
    std::span<const std::string_view> terms;  // "BT-1", "BG-14", ...
    std::uint8_t flag;
};

// Rule ids in byte order.
extern const std::span<const std::string_view> RULES;
// Sorted by (rule set, index into RULES).
extern const std::span<const IndexEntry> INDEX;
extern const std::span<const TextRecord> TEXTS;
// The German reason texts.
extern const std::span<const std::string_view> REASONS;

}  // namespace tovik_einvoice_helpertexts::data
