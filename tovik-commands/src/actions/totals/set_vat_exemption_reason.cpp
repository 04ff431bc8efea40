// `set_vat_exemption_reason`: the exemption reason and its code on the
// breakdown entry of one category (and rate).

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/totals/set_vat_exemption_reason.hpp>
#include <tovik_commands/recalculate/vat_breakdown.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::set_vat_exemption_reason {

using money::decimal::Decimal;

namespace {
constexpr std::string_view ALIASES[] = {"exemption reason", "reason for the VAT exemption",
                                        "VAT exemption reason"};

struct NoSuchBreakdown {
    std::string category;
    std::optional<std::string> rate;
    std::string message() const {
        if (rate) return fmt::format("no breakdown with category {} at {} %", category, *rate);
        return fmt::format("no breakdown with category {}", category);
    }
};

std::string_view trimmed(const tovik_format_en16931::terms::OptValue& value) {
    return value ? text::trim(value->text) : std::string_view();
}
}  // namespace

std::string_view SetVatExemptionReason::label() {
    return "Set the exemption reason of one VAT breakdown";
}
std::string_view SetVatExemptionReason::doc() {
    return " Sets the reason a breakdown is exempt from VAT.\n";
}
std::span<const std::string_view> SetVatExemptionReason::aliases() { return ALIASES; }
std::span<const std::string_view> SetVatExemptionReason::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetVatExemptionReason& record, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    const std::string_view category = text::trim(record.category);
    if (category.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-118"}});
    if (!recalculate::vat_breakdown::is_category(category))
        return std::unexpected(MetaError{MetaError::NotOnList{"BT-118", std::string(category)}});
    const std::string_view rate_text = record.rate ? text::trim(*record.rate) : std::string_view();
    std::optional<Decimal> rate;
    if (!rate_text.empty()) {
        auto parsed = amount::parse("BT-119", rate_text);
        if (!parsed) return std::unexpected(MetaError{MetaError::Command{parsed.error()}});
        rate = *parsed;
    } else if (recalculate::vat_breakdown::is_rated(category)) {
        return std::unexpected(MetaError{MetaError::Missing{"BT-119"}});
    }
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < invoice->vat_breakdowns.size() && !found; ++i) {
        const auto& entry = invoice->vat_breakdowns[i];
        if (trimmed(entry.category_code) != category) continue;
        if (rate) {
            const std::string_view stated = trimmed(entry.rate);
            Decimal number;
            if (!stated.empty()) {
                auto parsed = Decimal::parse(stated);
                if (!parsed) continue;
                number = *parsed;
            }
            if (number != *rate) continue;
        }
        found = i;
    }
    if (!found) {
        std::optional<std::string> shown;
        if (!rate_text.empty()) shown = std::string(rate_text);
        return std::unexpected(
            MetaError::refused(NoSuchBreakdown{std::string(category), std::move(shown)}));
    }
    if (record.exemption_reason)
        TOVIK_TRY_VOID(run.set(fmt::format("/BG-23[{}]/{}", *found, "BT-120"),
                               text::trim(*record.exemption_reason), Subject::given("BT-120")));
    if (record.exemption_reason_code)
        TOVIK_TRY_VOID(run.set(fmt::format("/BG-23[{}]/{}", *found, "BT-121"),
                               text::trim(*record.exemption_reason_code),
                               Subject::given("BT-121")));
    return {};
}

std::string headline(const SetVatExemptionReason& record) {
    return fmt::format("Change the exemption reason for {}", record.category);
}

std::vector<action::Argument> arguments(const SetVatExemptionReason& record) {
    auto content = [](const std::optional<std::string>& value) {
        return value ? text::trim(*value) : std::string_view();
    };
    if (!content(record.exemption_reason).empty())
        return {action::Argument::plain(std::string(content(record.exemption_reason)))};
    if (!content(record.exemption_reason_code).empty())
        return {action::Argument::plain(std::string(content(record.exemption_reason_code)))};
    return {action::Argument::plain("Grund entfernt")};
}

}  // namespace tovik_commands::meta::set_vat_exemption_reason
