// Placeholder body of `set_buyer_vat_id`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_buyer_vat_id.hpp>

namespace tovik_commands::meta::set_buyer_vat_id {

std::string_view SetBuyerVatId::label() { return {}; }
std::string_view SetBuyerVatId::doc() { return {}; }
std::span<const std::string_view> SetBuyerVatId::aliases() { return {}; }
std::span<const std::string_view> SetBuyerVatId::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetBuyerVatId &, Run &) {
  return std::unexpected(not_available("set_buyer_vat_id"));
}

std::string headline(const SetBuyerVatId &) { return "Set buyer vat id"; }

std::vector<action::Argument> arguments(const SetBuyerVatId &) { return {}; }

} // namespace tovik_commands::meta::set_buyer_vat_id
