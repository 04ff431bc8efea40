// Placeholder body of `set_seller_vat_id`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_seller_vat_id.hpp>

namespace tovik_commands::meta::set_seller_vat_id {

std::string_view SetSellerVatId::label() { return {}; }
std::string_view SetSellerVatId::doc() { return {}; }
std::span<const std::string_view> SetSellerVatId::aliases() { return {}; }
std::span<const std::string_view> SetSellerVatId::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetSellerVatId &, Run &) {
  return std::unexpected(not_available("set_seller_vat_id"));
}

std::string headline(const SetSellerVatId &) { return "Set seller vat id"; }

std::vector<action::Argument> arguments(const SetSellerVatId &) { return {}; }

} // namespace tovik_commands::meta::set_seller_vat_id
