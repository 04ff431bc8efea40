#include <tovik_commands/skeleton.hpp>

#include <array>

#include "framework/text.hpp"

namespace tovik_commands::skeleton {

bool is_placeholder(std::string_view value) {
    static constexpr std::array<std::string_view, 15> PLACEHOLDERS = {"Ort",
                                                                      "00000",
                                                                      "ENTWURF",
                                                                      "Käufer",
                                                                      "Straße",
                                                                      "Position",
                                                                      "20260101",
                                                                      "Verkäufer",
                                                                      "2026-01-01",
                                                                      "DE000000000",
                                                                      "+49 000 000000",
                                                                      "Ansprechpartner",
                                                                      "00000000-00000-00",
                                                                      PLACEHOLDER_EMAIL,
                                                                      "DE00000000000000000000"};
    auto t = text::trim(value);
    for (auto p : PLACEHOLDERS) {
        if (t == p) return true;
    }
    return false;
}

}  // namespace tovik_commands::skeleton
