#pragma once

// One filled value of a business term as the layouts receive it in "terms".

#include <string>

namespace morvelpdf_pdf::terms {

struct Term {
    std::string id;     // "BT-27"
    std::string key;    // "/BG-4/BT-27#0": form key and value index
    std::string label;  // English name
    std::string value;  // as printed
    std::string group;  // "Seller · Seller postal address"; "Invoice" at the root
    bool operator==(const Term&) const = default;
};

}  // namespace morvelpdf_pdf::terms
