#pragma once

// The context of one recalculation run: the book every figure is a node of,
// the figures already entered by form key, and the derived amounts in the
// order they were worked out.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <calc_graph/book.hpp>
#include <money/decimal.hpp>
#include <tovik_commands.hpp>
#include <tovik_commands/recalculate.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>
#include <tovik_format_en16931/value.hpp>

namespace tovik_commands::recalculate {

// A derived amount while the run is under way.
struct Pending {
    std::string key;
    std::string_view term;
    std::optional<std::string> stated;
    std::string_view rule;
    calc_graph::book::Value value;
};

struct Cx {
    explicit Cx(const tovik_format_en16931::terms::invoice::Invoice& invoice,
                const Before* before = nullptr)
        : invoice(invoice), before(before) {}

    // The invoice the run reads; it outlives the context.
    const tovik_format_en16931::terms::invoice::Invoice& invoice;
    // The categories before the action, which decide where a stated tax
    // amount may stand (none: every category is untouched); they outlive the
    // context.
    const Before* before;
    std::vector<Pending> pending;
    calc_graph::book::Book book;
    std::unordered_map<std::string, calc_graph::book::Value> values;

    // The figure at the key as the document states it (absent or blank counts
    // as 0); entered once, so a second request gives the same node.
    std::expected<calc_graph::book::Value, CommandError> input(
        const std::string& key, std::string_view term, std::string label,
        const tovik_format_en16931::terms::OptValue& stated);
    // The value entered under the key, if any.
    std::optional<calc_graph::book::Value> get(std::string_view key) const;
    // One node summing the values; a constant 0 for an empty list.
    calc_graph::book::Value sum(std::span<const calc_graph::book::Value> values, std::string label,
                                std::string formula);
    // Enters the amount at the key: the computed value, or the stated one when
    // it differs by less than a non-zero tolerance.
    void derive_within(std::string key, std::string_view term, std::string_view rule,
                       const tovik_format_en16931::terms::OptValue& stated,
                       calc_graph::book::Value computed, const money::decimal::Decimal& tolerance);
    // The derived amounts and the graph, or the first error of the run.
    std::expected<Recalculation, CommandError> finish() &&;
};

// Whether an amount of that term must be written even when it is zero.
bool required(std::string_view term);

}  // namespace tovik_commands::recalculate
