#include "actions/shared/lines_figures.hpp"

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta/shared/implied.hpp>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::lines_figures {

using money::decimal::Decimal;

std::expected<Decimal, MetaError> quantity_of(
    const tovik_format_en16931::terms::lines::InvoiceLine& line) {
    if (!line.quantity || text::trim(line.quantity->text).empty()) return Decimal();
    auto parsed = amount::parse("BT-129", line.quantity->text);
    if (!parsed) return std::unexpected(MetaError{MetaError::Command{parsed.error()}});
    return *parsed;
}

std::expected<Decimal, MetaError> bounded(std::string_view term, std::string_view given) {
    auto parsed = amount::parse(term, given);
    if (!parsed) return std::unexpected(MetaError{MetaError::Command{parsed.error()}});
    auto checked = amount::within(term, *parsed);
    if (!checked) return std::unexpected(MetaError{MetaError::Command{checked.error()}});
    return *checked;
}

std::expected<std::optional<std::string>, MetaError> discount_following(
    const tovik_format_en16931::terms::lines::InvoiceLine& line, std::string_view gross,
    const Decimal& net) {
    auto worked = TOVIK_TRY(implied::price_discount(gross, net));
    if (worked) return worked;
    if (line.price && line.price->price_discount) return std::string();
    return std::nullopt;
}

std::expected<void, MetaError> write_price_pair(Run& run, const ValueWrite& first,
                                                const ValueWrite& second) {
    auto written = run.set(first.key, first.text, first.subject);
    if (written) return run.set(second.key, second.text, second.subject);
    const auto* patch = std::get_if<MetaError::Patch>(&written.error().value);
    if (patch == nullptr || patch->error.kind != tovik_xml_patch::PatchError::Kind::Requires)
        return written;
    TOVIK_TRY_VOID(run.set(second.key, second.text, second.subject));
    return run.set(first.key, first.text, first.subject);
}

}  // namespace tovik_commands::meta::lines_figures
