#pragma once

// Writing the contact of a party.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tovik_commands::meta {
class Run;
struct MetaError;
}  // namespace tovik_commands::meta

namespace tovik_commands::meta::contact {

// The contact group key and its terms: contact point, telephone, e-mail.
struct ContactTerms {
    std::string_view group;
    std::string_view point, telephone, email;
};

inline constexpr ContactTerms SELLER{"/BG-4/BG-6", "BT-41", "BT-42", "BT-43"};
inline constexpr ContactTerms BUYER{"/BG-7/BG-9", "BT-56", "BT-57", "BT-58"};

// The contact's current texts (trimmed, empty when absent) and the given
// optional texts, each in the order contact point, telephone, e-mail.
struct ContactValues {
    std::string current_point, current_telephone, current_email;
    const std::optional<std::string>& point;
    const std::optional<std::string>& telephone;
    const std::optional<std::string>& email;
};

// Writes the given values; when nothing would remain, removes the contact
// group instead.
std::expected<void, MetaError> write(Run& run, const ContactTerms& terms,
                                     const ContactValues& values);

}  // namespace tovik_commands::meta::contact
