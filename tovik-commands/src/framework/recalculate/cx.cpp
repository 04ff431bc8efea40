// The context of a recalculation run.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/recalculate/cx.hpp>

#include <fmt/format.h>

namespace tovik_commands::recalculate {

using money::decimal::Decimal;

namespace {

bool has_content(const tovik_format_en16931::terms::OptValue& stated) {
    return stated && !stated->text.empty();
}

}  // namespace

bool required(std::string_view term) {
    return term == "BT-106" || term == "BT-109" || term == "BT-112" || term == "BT-115" ||
           term == "BT-116" || term == "BT-117";
}

std::expected<calc_graph::book::Value, CommandError> Cx::input(
    const std::string& key, std::string_view term, std::string label,
    const tovik_format_en16931::terms::OptValue& stated) {
    if (auto found = values.find(key); found != values.end()) return found->second;
    Decimal number;
    std::string formula;
    if (has_content(stated)) {
        auto parsed = amount::parse(term, stated->text);
        if (!parsed) return std::unexpected(parsed.error());
        number = *parsed;
        formula = fmt::format("{} as the document states it", term);
    } else {
        formula = fmt::format("{} is absent, counts as 0", term);
    }
    auto node = book.input(std::move(label), std::move(formula), number);
    values.emplace(key, node);
    return node;
}

std::optional<calc_graph::book::Value> Cx::get(std::string_view key) const {
    auto found = values.find(std::string(key));
    if (found == values.end()) return std::nullopt;
    return found->second;
}

calc_graph::book::Value Cx::sum(std::span<const calc_graph::book::Value> operands,
                                std::string label, std::string formula) {
    if (operands.empty())
        return book.constant(std::move(label), "nothing to add, counts as 0", Decimal());
    return book.sum(operands).named(std::move(label), std::move(formula));
}

void Cx::derive_within(std::string key, std::string_view term, std::string_view rule,
                       const tovik_format_en16931::terms::OptValue& stated,
                       calc_graph::book::Value computed, const Decimal& tolerance) {
    calc_graph::book::Value standing = computed;
    if (!tolerance.is_zero() && stated) {
        auto written = Decimal::parse(stated->text);
        auto worked = computed.value();
        if (written && worked) {
            // The larger minus the smaller cannot overflow when both fit: the
            // difference of two 96-bit mantissas is checked all the same.
            const Decimal& high = *written > *worked ? *written : *worked;
            const Decimal& low = *written > *worked ? *worked : *written;
            auto difference = high.checked_sub(low);
            if (difference && !difference->is_zero() && *difference < tolerance) {
                standing = book.input("taken from the document",
                                      fmt::format("the calculation gives {}, tolerance {}",
                                                  worked->to_string(), tolerance.to_string()),
                                      *written);
            }
        }
    }
    values.emplace(key, standing);
    std::optional<std::string> text;
    if (stated) text = stated->text;
    pending.push_back(Pending{std::move(key), term, std::move(text), rule, std::move(standing)});
}

std::expected<Recalculation, CommandError> Cx::finish() && {
    if (auto error = book.first_error()) return std::unexpected(CommandError::calculation(*error));
    Recalculation result;
    result.graph = book.graph();
    result.derived.reserve(pending.size());
    for (Pending& item : pending) {
        const auto& node = item.value.result();
        if (!node) return std::unexpected(CommandError::calculation(node.error()));
        const auto* record = result.graph.find(*node);
        if (record == nullptr)
            return std::unexpected(
                CommandError::calculation(calc_graph::graph::CalcError::bad_node(*node)));
        Derived derived;
        derived.key = std::move(item.key);
        derived.value = record->value.to_string_fixed(2);
        derived.stated = std::move(item.stated);
        derived.term = item.term;
        derived.rule = item.rule;
        derived.node = *node;
        derived.always = required(item.term);
        result.derived.push_back(std::move(derived));
    }
    return result;
}

}  // namespace tovik_commands::recalculate
