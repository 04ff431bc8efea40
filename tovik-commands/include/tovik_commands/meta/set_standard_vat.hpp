#pragma once

// The argument record of `set_standard_vat` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_standard_vat {

struct SetStandardVat {
    std::string rate;

    static constexpr std::string_view NAME = "SetStandardVat";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("rate", self.rate,
          action::FieldInfo{.description = "The rate everything is taxed at from now on.",
                            .term = "BT-152"});
    }
    static constexpr std::string_view TOOL = "set_standard_vat";
    static constexpr action::Family FAMILY = action::Family::VatTreatment;
    static constexpr std::uint8_t PRIORITY = 0;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetStandardVat& record, Run& run);
std::string headline(const SetStandardVat& record);
std::vector<action::Argument> arguments(const SetStandardVat& record);

}  // namespace tovik_commands::meta::set_standard_vat
