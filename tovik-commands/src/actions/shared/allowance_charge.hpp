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
#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::allowance_charge {

struct Terms {
    std::string_view group;  // "BG-20"
    std::string_view word;   // "allowance"
    bool charge = false;
    std::string_view amount, base_amount, percentage, reason, reason_code;
    std::string_view vat_category = {}, vat_rate = {};  // document level only
};

inline constexpr Terms DOCUMENT_ALLOWANCE{"BG-20", "allowance", false,   "BT-92", "BT-93",
                                          "BT-94", "BT-97",     "BT-98", "BT-95", "BT-96"};
inline constexpr Terms DOCUMENT_CHARGE{"BG-21",  "charge", true,     "BT-99",  "BT-100",
                                       "BT-101", "BT-104", "BT-105", "BT-102", "BT-103"};
inline constexpr Terms LINE_ALLOWANCE{"BG-27",  "allowance", false,    "BT-136",
                                      "BT-137", "BT-138",    "BT-139", "BT-140"};
inline constexpr Terms LINE_CHARGE{"BG-28",  "charge", true,     "BT-141",
                                   "BT-142", "BT-143", "BT-144", "BT-145"};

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
