#pragma once

// Shared values of the editing actions: the error of a bad amount, date or
// calculation, and the amounts the recalculation derives from an invoice.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <calc_graph/graph.hpp>

namespace tovik_commands {

// A bad amount or date value, or a failed calculation.
struct CommandError {
    enum class Kind : std::uint8_t { NotAnAmount, TooLarge, NotADate, Calc, TooPrecise, Exponent };
    Kind kind = Kind::NotAnAmount;
    std::string_view term;              // the argument or business term concerned
    std::string text;                   // the offending text or value
    calc_graph::graph::CalcError calc;  // Kind::Calc only

    static CommandError not_an_amount(std::string_view term, std::string text);
    static CommandError too_large(std::string_view term, std::string text);
    static CommandError not_a_date(std::string_view term, std::string text);
    static CommandError calculation(calc_graph::graph::CalcError error);
    // A number with more decimals, or more digits, than a decimal keeps.
    static CommandError too_precise(std::string_view term, std::string text);
    // A number written with an exponent, whose value a decimal holds.
    static CommandError exponent(std::string_view term, std::string text);

    // "{} is not a number: {}", "{} is too large to work out: {}",
    // "{} is not a date: {}", "the calculation failed: {}", "{} has more
    // than 28 decimals: {}", "{} has more digits than can be kept
    // exactly: {}" or "{} is not a decimal number: write it without an
    // exponent ({})".
    std::string message() const;
    bool operator==(const CommandError&) const = default;
};

// One amount the recalculation derives.
struct Derived {
    std::string key;                    // the form key it is written to
    std::string value;                  // the computed value, two decimals
    std::optional<std::string> stated;  // what the document states for it
    std::string_view term;              // "BT-109"
    std::string_view rule;              // "BR-CO-13", the subject of its write
    bool always = false;                // written even when the document lacks it
    std::uint32_t node = 0;             // the amount's node in the graph

    // Whether writing the amount would change the document: a missing amount
    // when it is always written or not zero; a stated one when its text is no
    // number or a different number.
    bool differs() const;
};

// The derived amounts in the recalculation's order and the graph they were
// computed with.
struct Recalculation {
    std::vector<Derived> derived;
    calc_graph::graph::CalcGraph graph;
};

}  // namespace tovik_commands
