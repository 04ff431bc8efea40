// Placeholder body of `add_line_classification`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/add_line_classification.hpp>

namespace tovik_commands::meta::add_line_classification {

std::string_view AddLineClassification::label() { return {}; }
std::string_view AddLineClassification::doc() { return {}; }
std::span<const std::string_view> AddLineClassification::aliases() {
  return {};
}
std::span<const std::string_view> AddLineClassification::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddLineClassification &, Run &) {
  return std::unexpected(not_available("add_line_classification"));
}

std::string headline(const AddLineClassification &) {
  return "Add line classification";
}

std::vector<action::Argument> arguments(const AddLineClassification &) {
  return {};
}

} // namespace tovik_commands::meta::add_line_classification
