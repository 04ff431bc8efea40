#pragma once

// Plain-language explanations of PDF/A and PDF/UA rules in German and English:
// what is wrong, what it leads to, how to repair it and the technical detail.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zandor_friendly_errors {

// The lookup key: the three parts of a rule id.
struct Rule {
    std::string specification;
    std::string clause;
    std::uint32_t test_number = 0;

    // The inverse of the rule id's display form "{} {}-t{}"; nothing for a
    // text of another shape.
    static std::optional<Rule> parse(std::string_view text);
    bool operator==(const Rule&) const = default;
};

class Flavour {
  public:
    enum class Kind : std::uint8_t {
        PDFA_1_A,
        PDFA_1_B,
        PDFA_2_A,
        PDFA_2_B,
        PDFA_2_U,
        PDFA_3_A,
        PDFA_3_B,
        PDFA_3_U,
        PDFA_4,
        PDFA_4_E,
        PDFA_4_F,
        PDFUA_1,
        PDFUA_2,
    };
    static constexpr std::array<std::string_view, 13> KEYS = {
        "PDFA_1_A", "PDFA_1_B", "PDFA_2_A", "PDFA_2_B", "PDFA_2_U", "PDFA_3_A", "PDFA_3_B",
        "PDFA_3_U", "PDFA_4",   "PDFA_4_E", "PDFA_4_F", "PDFUA_1",  "PDFUA_2",
    };

    explicit constexpr Flavour(Kind kind) : kind_(kind) {}
    // The flavour whose key equals the text exactly.
    static std::optional<Flavour> find(std::string_view key);
    constexpr Kind kind() const { return kind_; }
    constexpr std::string_view key() const { return KEYS[static_cast<std::size_t>(kind_)]; }
    bool operator==(const Flavour&) const = default;

  private:
    Kind kind_;
};

struct RuleExplanation {
    bool found = false;
    // Found: the row's two flags; zero when not found.
    std::uint8_t first_flag = 0;
    std::uint8_t second_flag = 0;
    // Found: what is wrong; not found: the caller's fallback message.
    std::string what;
    // Found only: what it leads to, how to fix it, the technical condition.
    std::optional<std::string> consequence;
    std::optional<std::string> fix;
    std::optional<std::string> technical;
    bool operator==(const RuleExplanation&) const = default;
};

RuleExplanation explain(Flavour flavour, const Rule& rule, std::string_view fallback, bool english);

}  // namespace zandor_friendly_errors
