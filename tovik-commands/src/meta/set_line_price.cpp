// Placeholder body of `set_line_price`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_line_price.hpp>

namespace tovik_commands::meta::set_line_price {

std::string_view SetLinePrice::label() { return {}; }
std::string_view SetLinePrice::doc() { return {}; }
std::span<const std::string_view> SetLinePrice::aliases() { return {}; }
std::span<const std::string_view> SetLinePrice::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLinePrice &, Run &) {
  return std::unexpected(not_available("set_line_price"));
}

std::string headline(const SetLinePrice &) { return "Set line price"; }

std::vector<action::Argument> arguments(const SetLinePrice &) { return {}; }

} // namespace tovik_commands::meta::set_line_price
