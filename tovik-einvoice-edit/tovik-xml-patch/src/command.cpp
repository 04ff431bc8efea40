#include <tovik_xml_patch.hpp>

#include <fmt/format.h>

namespace tovik_xml_patch {

PatchError PatchError::requires_field(std::string element_name) {
    PatchError e(Kind::Requires);
    e.element = std::move(element_name);
    return e;
}

std::string PatchError::message() const {
    switch (kind) {
        case Kind::Unreadable:
            return "the document cannot be read";
        case Kind::UnknownKey:
            return "no group with this key";
        case Kind::NotPresent:
            return "the group is not in the document";
        case Kind::Required:
            return "the last instance of a required group stays";
        case Kind::NoElement:
            return "the group has no element of its own in this syntax";
        case Kind::NotWritable:
            return "the field cannot be written directly";
        case Kind::Requires:
            return fmt::format("needs a field in {} first", element);
        case Kind::NotRepresentable:
            return "the text holds characters XML cannot represent";
        case Kind::Exists:
            return "the group is already in the document";
        case Kind::NotCreatable:
            return "the group cannot be created in this syntax";
        case Kind::NotMovable:
            return "the instance cannot be moved in this syntax";
        case Kind::LastValue:
            return "the last value of the instance \xE2\x80\x94 delete the instance instead";
        case Kind::Stale:
            return "the document no longer matches the form";
    }
    return {};
}

Outcome Outcome::nothing(std::string_view text) {
    return Outcome{Change{Change::Nothing{}}, std::string(text), remap::Remap{}, {0, 0}, {0, 0}};
}

}  // namespace tovik_xml_patch

namespace tovik_xml_patch {

KnownValues currencies(const tovik_format_en16931::terms::invoice::Invoice& invoice) {
    KnownValues known;
    if (invoice.currency) known.emplace("BT-5", invoice.currency->text);
    if (invoice.vat_accounting_currency)
        known.emplace("BT-6", invoice.vat_accounting_currency->text);
    return known;
}

}  // namespace tovik_xml_patch
