// The shared writers of addresses, contacts and identifiers.

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/shared/address.hpp>
#include <tovik_commands/meta/shared/contact.hpp>
#include <tovik_commands/meta/shared/identifier.hpp>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta {
namespace {

std::string key_of(std::string_view group, std::string_view term) {
    return fmt::format("{}/{}", group, term);
}

std::expected<void, MetaError> put(Run& run, std::string_view group, std::string_view term,
                                   std::string_view value) {
    return run.set(key_of(group, term), text::trim(value), Subject::given(term));
}

}  // namespace

namespace address {

std::expected<void, MetaError> write(Run& run, const AddressTerms& terms,
                                     const AddressValues& values) {
    // The country code goes first: a syntax that wants it in every address
    // (CII) cannot open a new address group with another field.
    TOVIK_TRY_VOID(put(run, terms.group, terms.country, values.country));
    const std::pair<std::string_view, const std::optional<std::string>*> optional[] = {
        {terms.line1, &values.line1},         {terms.line2, &values.line2},
        {terms.line3, &values.line3},         {terms.city, &values.city},
        {terms.post_code, &values.post_code}, {terms.subdivision, &values.subdivision},
    };
    for (const auto& [term, value] : optional) {
        if (!*value) continue;
        TOVIK_TRY_VOID(put(run, terms.group, term, **value));
    }
    return {};
}

}  // namespace address

namespace contact {

std::expected<void, MetaError> write(Run& run, const ContactTerms& terms,
                                     const ContactValues& values) {
    if (!values.point && !values.telephone && !values.email) return {};
    auto result = [](const std::optional<std::string>& given, const std::string& current) {
        return given ? std::string(text::trim(*given)) : current;
    };
    if (result(values.point, values.current_point).empty() &&
        result(values.telephone, values.current_telephone).empty() &&
        result(values.email, values.current_email).empty()) {
        return run.cut(std::string(terms.group));
    }
    const std::pair<std::string_view, const std::optional<std::string>*> fields[] = {
        {terms.point, &values.point},
        {terms.telephone, &values.telephone},
        {terms.email, &values.email}};
    for (const auto& [term, value] : fields) {
        if (!*value) continue;
        TOVIK_TRY_VOID(put(run, terms.group, term, **value));
    }
    return {};
}

}  // namespace contact

namespace identifier {

IdentifierTerms seller_electronic_address() { return {"/BG-4", "BT-34", "BT-34-1"}; }
IdentifierTerms buyer_electronic_address() { return {"/BG-7", "BT-49", "BT-49-1"}; }
IdentifierTerms buyer_identifier() { return {"/BG-7", "BT-46", "BT-46-1"}; }
IdentifierTerms buyer_legal_registration() { return {"/BG-7", "BT-47", "BT-47-1"}; }
IdentifierTerms payee_identifier() { return {"/BG-10", "BT-60", "BT-60-1"}; }
IdentifierTerms payee_legal_registration() { return {"/BG-10", "BT-61", "BT-61-1"}; }
IdentifierTerms delivery_location() { return {"/BG-13", "BT-71", "BT-71-1"}; }
IdentifierTerms line_object(std::size_t line) {
    return {fmt::format("/BG-25[{}]", line), "BT-128", "BT-128-1"};
}
IdentifierTerms line_standard(std::size_t line) {
    return {fmt::format("/BG-25[{}]/BG-31", line), "BT-157", "BT-157-1"};
}

std::expected<void, MetaError> write(Run& run, const IdentifierTerms& terms,
                                     const IdentifierValues& values) {
    if (!values.identifier && !values.scheme) return {};
    const std::string resulting =
        values.identifier ? std::string(text::trim(*values.identifier)) : values.current;
    const std::optional<std::string> scheme =
        values.scheme ? std::optional<std::string>(std::string(text::trim(*values.scheme)))
                      : std::nullopt;
    const bool clearing_scheme = scheme && scheme->empty() && values.has_scheme;
    if (resulting.empty() || clearing_scheme) {
        auto emptied = run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::SetValue{
                                    key_of(terms.group, terms.identifier), ""}},
                                Subject::given(terms.identifier));
        if (!emptied) return std::unexpected(std::move(emptied).error());
        if (resulting.empty()) {
            if (scheme && !scheme->empty()) return put(run, terms.group, terms.scheme, *scheme);
            return {};
        }
    }
    TOVIK_TRY_VOID(put(run, terms.group, terms.identifier, resulting));
    if (scheme && !scheme->empty()) return put(run, terms.group, terms.scheme, *scheme);
    return {};
}

}  // namespace identifier

}  // namespace tovik_commands::meta
