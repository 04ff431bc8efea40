#pragma once

// Small invoice texts for the tests: a UBL invoice around a body, a CII
// invoice around a body, and slicing helpers.

#include <string>
#include <string_view>

#include <tovik_format_en16931/value.hpp>

namespace fixtures {

inline std::string ubl(std::string_view body) {
    return "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
           "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\" "
           "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">" +
           std::string(body) + "</Invoice>";
}

inline std::string cii(std::string_view body) {
    return "<rsm:CrossIndustryInvoice "
           "xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\" "
           "xmlns:ram=\"urn:un:unece:uncefact:data:standard:"
           "ReusableAggregateBusinessInformationEntity:100\" "
           "xmlns:udt=\"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100\">" +
           std::string(body) + "</rsm:CrossIndustryInvoice>";
}

inline std::string_view slice(std::string_view text, tovik_format_en16931::value::ByteRange r) {
    return text.substr(r.start, r.end - r.start);
}

}  // namespace fixtures
