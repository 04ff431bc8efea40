#pragma once

// The one writer of allowances and charges, on document level (BG-20, BG-21)
// and on a line (BG-27, BG-28): adding, changing by position and removing,
// driven by a table of the terms that differ between the two. The actions
// keep their catalogue data and call in here.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/allowance_charge.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::allowance_charge {

// The terms of the fields, the group and the word for messages.
struct Terms : FieldTerms {
    std::string_view group;  // "BG-20"
    std::string_view word;   // "allowance"
    bool charge = false;
};

inline constexpr Terms DOCUMENT_ALLOWANCE{DOCUMENT_ALLOWANCE_FIELDS, "BG-20", "allowance", false};
inline constexpr Terms DOCUMENT_CHARGE{DOCUMENT_CHARGE_FIELDS, "BG-21", "charge", true};
inline constexpr Terms LINE_ALLOWANCE{LINE_ALLOWANCE_FIELDS, "BG-27", "allowance", false};
inline constexpr Terms LINE_CHARGE{LINE_CHARGE_FIELDS, "BG-28", "charge", true};

// The argument fields an add or a change carries.
struct Given {
    const std::string& amount;
    const std::optional<std::string>& base_amount;
    const std::optional<std::string>& percentage;
    const std::optional<std::string>& reason;
    const std::optional<std::string>& reason_code;
    const std::string* vat_category = nullptr;             // document level
    const std::optional<std::string>* vat_rate = nullptr;  // document level

    template <class R>
    static Given of(const R& r) {
        Given given{r.amount, r.base_amount, r.percentage, r.reason, r.reason_code};
        if constexpr (requires { r.vat_category; }) {
            given.vat_category = &r.vat_category;
            given.vat_rate = &r.vat_rate;
        }
        return given;
    }
};

std::expected<void, MetaError> add_document(Run& run, const Terms& terms, const Given& given);
std::expected<void, MetaError> set_document(Run& run, const Terms& terms, std::size_t at,
                                            const Given& given);
std::expected<void, MetaError> remove_document(Run& run, const Terms& terms, std::size_t at);

// On a line, the line net amount follows each change.
std::expected<void, MetaError> add_line(Run& run, const Terms& terms, const line::LineRef& line,
                                        const Given& given);
std::expected<void, MetaError> set_line(Run& run, const Terms& terms, const line::LineRef& line,
                                        std::size_t at, const Given& given);
std::expected<void, MetaError> remove_line(Run& run, const Terms& terms, const line::LineRef& line,
                                           std::size_t at);

// The argument summary of a line allowance or charge; `trim` leaves blank
// texts out.
std::vector<action::Argument> line_chips(const Given& given, bool trim);

}  // namespace tovik_commands::meta::allowance_charge
