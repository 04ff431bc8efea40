// `remove_seller_identifier`: remove a seller identifier.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/parties/remove_seller_identifier.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"
#include "actions/shared/positions.hpp"

namespace tovik_commands::meta::remove_seller_identifier {

namespace hu = header_util;
using action::Argument;

std::string_view RemoveSellerIdentifier::label() { return "Remove a seller identifier"; }
std::string_view RemoveSellerIdentifier::doc() { return " Takes one identifier off the seller.\n"; }
std::span<const std::string_view> RemoveSellerIdentifier::aliases() {
    static constexpr std::string_view ALIASES[] = {"remove supplier number",
                                                   "delete seller identifier"};
    return ALIASES;
}
std::span<const std::string_view> RemoveSellerIdentifier::fixes() { return {}; }
std::expected<void, MetaError> apply(const RemoveSellerIdentifier& r, Run& run) {
    auto key = TOVIK_TRY(positions::existing(run, positions::SELLER_IDENTIFIERS, r.at));
    auto done =
        run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteValue{std::move(key)}},
                 Subject::given("BT-29"));
    if (!done) return std::unexpected(std::move(done).error());
    return {};
}
std::string headline(const RemoveSellerIdentifier& r) {
    return fmt::format("Remove seller identifier {}", text::ordinal(r.at));
}
std::vector<Argument> arguments(const RemoveSellerIdentifier& r) {
    return {Argument::plain(text::ordinal(r.at))};
}

}  // namespace tovik_commands::meta::remove_seller_identifier
