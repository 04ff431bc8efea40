// `add_seller_identifier`: add a seller identifier.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/parties/add_seller_identifier.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::add_seller_identifier {

namespace hu = header_util;
using action::Argument;

std::string_view AddSellerIdentifier::label() { return "Add a seller identifier"; }
std::string_view AddSellerIdentifier::doc() {
    return " Adds one more identifier to the seller, with the scheme it is read in.\n";
}
std::span<const std::string_view> AddSellerIdentifier::aliases() {
    static constexpr std::string_view ALIASES[] = {"supplier number", "seller identifier",
                                                   "creditor number", "GLN"};
    return ALIASES;
}
std::span<const std::string_view> AddSellerIdentifier::fixes() { return {}; }
namespace {

using tovik_format_en16931::value::Value;

// Whether one of the schemes stands on the identifier's element.
bool has_scheme(const Value& identifier, const std::vector<Value>& schemes) {
    for (const auto& scheme : schemes) {
        if (scheme.element == identifier.element) return true;
    }
    return false;
}

}  // namespace

std::expected<void, MetaError> apply(const AddSellerIdentifier& r, Run& run) {
    const auto identifier = hu::trimmed(r.identifier);
    if (identifier.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-29"}});
    auto read = TOVIK_TRY(hu::read(run));
    std::vector<Value> identifiers, schemes;
    if (read.invoice.seller) {
        identifiers = read.invoice.seller->identifiers;
        schemes = read.invoice.seller->identifier_schemes;
    }
    const bool scheme = hu::counts(r.identifier_scheme);
    // A new scheme value is placed by its slot among the schemes, which
    // points at the right identifier only while every earlier identifier
    // carries a scheme. Identifiers without one therefore step behind the
    // new identifier: they are taken out and appended again after it.
    std::vector<std::string> behind;
    if (scheme) {
        for (std::size_t i = identifiers.size(); i-- > 0;) {
            if (has_scheme(identifiers[i], schemes)) continue;
            behind.insert(behind.begin(), identifiers[i].text);
            auto removed = run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteValue{
                                        fmt::format("/BG-4/BT-29#{}", i)}},
                                    Subject::given("BT-29"));
            if (!removed) return std::unexpected(std::move(removed).error());
        }
    }
    const std::size_t n = identifiers.size() - behind.size();
    TOVIK_TRY_VOID(run.set(fmt::format("/BG-4/BT-29#{}", n), identifier, Subject::given("BT-29")));
    if (scheme) {
        TOVIK_TRY_VOID(run.set(fmt::format("/BG-4/BT-29-1#{}", schemes.size()),
                               hu::trimmed(*r.identifier_scheme), Subject::given("BT-29-1")));
    }
    for (std::size_t i = 0; i < behind.size(); ++i)
        TOVIK_TRY_VOID(
            run.set(fmt::format("/BG-4/BT-29#{}", n + 1 + i), behind[i], Subject::given("BT-29")));
    return {};
}
std::string headline(const AddSellerIdentifier&) { return "Add a seller identifier"; }
std::vector<Argument> arguments(const AddSellerIdentifier& r) {
    std::vector<Argument> out{Argument::plain(hu::trimmed(r.identifier))};
    if (hu::counts(r.identifier_scheme))
        out.push_back(Argument::plain(fmt::format("Schema {}", hu::trimmed(*r.identifier_scheme))));
    return out;
}

}  // namespace tovik_commands::meta::add_seller_identifier
