// Placeholder body of `set_specification`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_specification.hpp>

namespace tovik_commands::meta::set_specification {

std::string_view SetSpecification::label() { return {}; }
std::string_view SetSpecification::doc() { return {}; }
std::span<const std::string_view> SetSpecification::aliases() { return {}; }
std::span<const std::string_view> SetSpecification::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetSpecification &, Run &) {
  return std::unexpected(not_available("set_specification"));
}

std::string headline(const SetSpecification &) { return "Set specification"; }

std::vector<action::Argument> arguments(const SetSpecification &) { return {}; }

} // namespace tovik_commands::meta::set_specification
