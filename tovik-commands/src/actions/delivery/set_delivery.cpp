// `set_delivery`: set the delivery details.

#include <algorithm>
#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/shared/address.hpp>
#include <tovik_commands/meta/delivery/set_delivery.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/binding.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_delivery {

namespace hu = header_util;
using action::Argument;

std::string_view SetDelivery::label() { return "Set the delivery details"; }
std::string_view SetDelivery::doc() {
    return " Sets the whole delivery: recipient, location, address, date and period.\n";
}
std::span<const std::string_view> SetDelivery::aliases() {
    static constexpr std::string_view ALIASES[] = {"delivery address", "delivery date",
                                                   "delivery details", "shipping address",
                                                   "place of supply"};
    return ALIASES;
}
std::span<const std::string_view> SetDelivery::fixes() { return {}; }
namespace {

// The given date in the document's style; an empty text stays empty.
std::expected<std::optional<std::string>, MetaError> prepared(
    const std::optional<std::string>& given, std::string_view term,
    const tovik_format_en16931::binding::SyntaxBinding& binding) {
    if (!given) return std::nullopt;
    const auto text = hu::trimmed(*given);
    if (text.empty()) return std::optional<std::string>(std::string());
    return std::optional<std::string>(TOVIK_TRY(hu::date_in_style(term, text, binding)));
}

}  // namespace

std::expected<void, MetaError> apply(const SetDelivery& r, Run& run) {
    auto read = TOVIK_TRY(hu::read(run));
    const auto actual = TOVIK_TRY(prepared(r.actual_delivery_date, "BT-72", read.binding));
    std::optional<std::string> start, end;
    if (r.period) {
        start = TOVIK_TRY(prepared(r.period->start_date, "BT-73", read.binding));
        end = TOVIK_TRY(prepared(r.period->end_date, "BT-74", read.binding));
    }
    if (r.deliver_to_name)
        TOVIK_TRY_VOID(hu::put(run, "/BG-13/BT-70", *r.deliver_to_name, "BT-70"));

    {
        auto now = TOVIK_TRY(hu::read(run));
        const auto& delivery = now.invoice.delivery;
        identifier::IdentifierValues values{hu::value_text(delivery.location_identifier),
                                            r.location_identifier, r.location_identifier_scheme,
                                            delivery.location_identifier_scheme.has_value()};
        TOVIK_TRY_VOID(identifier::write(run, identifier::delivery_location(), values));
    }
    if (actual)
        TOVIK_TRY_VOID(hu::set_value(run, "/BG-13/BT-72", *actual, Subject::given("BT-72")));

    if (start || end) {
        auto now = TOVIK_TRY(hu::read(run));
        const auto& period = now.invoice.delivery.invoicing_period;
        const auto current_start = period ? hu::value_text(period->start_date) : std::string();
        const auto current_end = period ? hu::value_text(period->end_date) : std::string();
        if ((start ? *start : current_start).empty() && (end ? *end : current_end).empty()) {
            TOVIK_TRY_VOID(run.cut("/BG-13/BG-14"));
        } else {
            std::vector<std::pair<std::string_view, std::string>> writes;
            if (start) writes.emplace_back("BT-73", *start);
            if (end) writes.emplace_back("BT-74", *end);
            // A new date is written before the other one is removed, so the
            // period never falls away on the way.
            std::stable_sort(writes.begin(), writes.end(), [](const auto& a, const auto& b) {
                return !a.second.empty() && b.second.empty();
            });
            for (auto& [term, text] : writes)
                TOVIK_TRY_VOID(hu::set_value(run, fmt::format("/BG-13/BG-14/{}", term),
                                             std::move(text), Subject::given(term)));
        }
    }

    if (!r.address) return {};
    const auto& a = *r.address;
    return address::write(
        run, address::DELIVERY,
        {a.line1, a.line2, a.line3, a.city, a.post_code, a.country_subdivision, a.country});
}
std::string headline(const SetDelivery&) { return "Change the delivery"; }
std::vector<Argument> arguments(const SetDelivery& r) {
    std::vector<Argument> out;
    if (hu::counts(r.deliver_to_name))
        out.push_back(Argument::plain(hu::trimmed(*r.deliver_to_name)));
    if (hu::counts(r.location_identifier))
        out.push_back(
            Argument::plain(fmt::format("Lieferort {}", hu::trimmed(*r.location_identifier))));
    if (hu::counts(r.actual_delivery_date))
        out.push_back(
            Argument::plain(fmt::format("delivered on {}", hu::trimmed(*r.actual_delivery_date))));
    if (r.period) {
        const bool start = hu::counts(r.period->start_date), end = hu::counts(r.period->end_date);
        if (start && end)
            out.push_back(
                Argument::plain(fmt::format("{} bis {}", hu::trimmed(*r.period->start_date),
                                            hu::trimmed(*r.period->end_date))));
        else if (start)
            out.push_back(
                Argument::plain(fmt::format("ab {}", hu::trimmed(*r.period->start_date))));
        else if (end)
            out.push_back(Argument::plain(fmt::format("bis {}", hu::trimmed(*r.period->end_date))));
        else
            out.push_back(Argument::plain("no period"));
    }
    if (r.address) {
        if (hu::counts(r.address->line1))
            out.push_back(Argument::plain(hu::trimmed(*r.address->line1)));
        if (auto place = hu::post_code_city(r.address->post_code, r.address->city); !place.empty())
            out.push_back(Argument::plain(std::move(place)));
        if (auto country = hu::trimmed(r.address->country); !country.empty())
            out.push_back(Argument::plain(std::move(country)));
    }
    if (out.empty()) out.push_back(Argument::plain("no delivery details"));
    return out;
}

}  // namespace tovik_commands::meta::set_delivery
