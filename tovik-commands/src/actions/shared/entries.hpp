#pragma once

// The argument summaries that adding and changing an entry share: a note, a
// bank account for the transfer, a supporting document.

#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::entries {

// The note, then its subject code where given and not blank.
template <class R>
std::vector<action::Argument> note_chips(const R& r) {
    std::vector<action::Argument> out{action::Argument::plain(header_util::trimmed(r.note))};
    if (header_util::counts(r.subject_code))
        out.push_back(action::Argument::plain(header_util::trimmed(*r.subject_code)));
    return out;
}

// The account identifier, then the holder and the BIC where given and not blank.
template <class R>
std::vector<action::Argument> credit_transfer_chips(const R& r) {
    std::vector<action::Argument> out{
        action::Argument::plain(header_util::trimmed(r.account_identifier))};
    for (const auto* given : {&r.account_name, &r.service_provider_identifier})
        if (header_util::counts(*given))
            out.push_back(action::Argument::plain(header_util::trimmed(**given)));
    return out;
}

// The reference, then the description and the file name where given and not blank.
template <class R>
std::vector<action::Argument> supporting_document_chips(const R& r) {
    std::vector<action::Argument> out{action::Argument::plain(header_util::trimmed(r.reference))};
    for (const auto* given : {&r.description, &r.attached_document_filename})
        if (header_util::counts(*given))
            out.push_back(action::Argument::plain(header_util::trimmed(**given)));
    return out;
}

}  // namespace tovik_commands::meta::entries
