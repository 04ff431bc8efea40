// Placeholder body of `set_payment_terms`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_payment_terms.hpp>

namespace tovik_commands::meta::set_payment_terms {

std::string_view SetPaymentTerms::label() { return {}; }
std::string_view SetPaymentTerms::doc() { return {}; }
std::span<const std::string_view> SetPaymentTerms::aliases() { return {}; }
std::span<const std::string_view> SetPaymentTerms::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetPaymentTerms &, Run &) {
  return std::unexpected(not_available("set_payment_terms"));
}

std::string headline(const SetPaymentTerms &) { return "Set payment terms"; }

std::vector<action::Argument> arguments(const SetPaymentTerms &) { return {}; }

} // namespace tovik_commands::meta::set_payment_terms
