// Placeholder body of `set_not_subject_to_vat`: the record, its JSON form and
// its catalogue row are in place; the action itself is not written yet and
// refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/set_not_subject_to_vat.hpp>

namespace tovik_commands::meta::set_not_subject_to_vat {

std::string_view SetNotSubjectToVat::label() { return {}; }
std::string_view SetNotSubjectToVat::doc() { return {}; }
std::span<const std::string_view> SetNotSubjectToVat::aliases() { return {}; }
std::span<const std::string_view> SetNotSubjectToVat::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetNotSubjectToVat &, Run &) {
  return std::unexpected(not_available("set_not_subject_to_vat"));
}

std::string headline(const SetNotSubjectToVat &) {
  return "Set not subject to vat";
}

std::vector<action::Argument> arguments(const SetNotSubjectToVat &) {
  return {};
}

} // namespace tovik_commands::meta::set_not_subject_to_vat
