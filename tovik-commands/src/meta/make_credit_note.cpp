// Placeholder body of `make_credit_note`: the record, its JSON form and its
// catalogue row are in place; the action itself is not written yet and refuses.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/make_credit_note.hpp>

namespace tovik_commands::meta::make_credit_note {

std::string_view MakeCreditNote::label() { return {}; }
std::string_view MakeCreditNote::doc() { return {}; }
std::span<const std::string_view> MakeCreditNote::aliases() { return {}; }
std::span<const std::string_view> MakeCreditNote::fixes() { return {}; }

std::expected<void, MetaError> apply(const MakeCreditNote &, Run &) {
  return std::unexpected(not_available("make_credit_note"));
}

std::string headline(const MakeCreditNote &) { return "Make credit note"; }

std::vector<action::Argument> arguments(const MakeCreditNote &) { return {}; }

} // namespace tovik_commands::meta::make_credit_note
