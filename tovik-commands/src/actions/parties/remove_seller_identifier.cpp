// `remove_seller_identifier`: remove a seller identifier.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/remove_seller_identifier.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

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
std::string Refused::message() const {
    return fmt::format("there is no seller identifier {} — the seller carries {}",
                       text::ordinal(at), count);
}
std::expected<void, MetaError> apply(const RemoveSellerIdentifier& r, Run& run) {
    auto read = TOVIK_TRY(hu::read(run));
    const std::size_t count = read.invoice.seller ? read.invoice.seller->identifiers.size() : 0;
    if (r.at >= count)
        return std::unexpected(
            MetaError::refused(Refused{Refused::Kind::NoSuchIdentifier, r.at, count}));
    auto done = run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteValue{
                             fmt::format("/BG-4/BT-29#{}", r.at)}},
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
