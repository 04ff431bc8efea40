#pragma once

// The empty invoices the wizard's drafts start from, compiled into the
// program: EN 16931 in the UBL and in the CII syntax, with placeholder values
// ("ENTWURF", "Verkäufer", "Käufer" ...) where the user has given none yet and
// one placeholder invoice line with the identifier "ENTWURF".

#include <string_view>

namespace tovik_invoice_wizard::skeleton {

// The identifier of the placeholder line, removed once a line of the user's
// own stands in the draft.
inline constexpr std::string_view PLACEHOLDER_LINE = "ENTWURF";

std::string_view ubl();
std::string_view cii();

}  // namespace tovik_invoice_wizard::skeleton
