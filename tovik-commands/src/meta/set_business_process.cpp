// Placeholder body of `set_business_process`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_business_process.hpp>

namespace tovik_commands::meta::set_business_process {

std::string_view SetBusinessProcess::label() { return {}; }
std::string_view SetBusinessProcess::doc() { return {}; }
std::span<const std::string_view> SetBusinessProcess::aliases() { return {}; }
std::span<const std::string_view> SetBusinessProcess::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetBusinessProcess &, Run &) {
  return std::unexpected(not_available("set_business_process"));
}

std::string headline(const SetBusinessProcess &) {
  return "Set business process";
}

std::vector<action::Argument> arguments(const SetBusinessProcess &) {
  return {};
}

} // namespace tovik_commands::meta::set_business_process
