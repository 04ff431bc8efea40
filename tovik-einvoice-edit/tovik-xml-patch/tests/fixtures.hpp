#pragma once

// Small invoice texts shared by the tests, laid out by hand with two-space
// indentation and line feeds.

#include <string>
#include <string_view>

namespace fixtures {

inline constexpr std::string_view UBL_HEAD =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\""
    " xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2\""
    " xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">\n";

// A UBL invoice with a seller without VAT identifier, one tax total, one line.
inline std::string ubl_invoice() {
    return std::string(UBL_HEAD) +
           "  <cbc:ID>12345</cbc:ID>\n"
           "  <cbc:IssueDate>2024-01-31</cbc:IssueDate>\n"
           "  <!-- a comment that stays -->\n"
           "  <cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>\n"
           "  <cac:AccountingSupplierParty>\n"
           "    <cac:Party>\n"
           "      <cac:PartyName>\n"
           "        <cbc:Name>Seller</cbc:Name>\n"
           "      </cac:PartyName>\n"
           "      <cac:PartyLegalEntity>\n"
           "        <cbc:RegistrationName>Seller AG</cbc:RegistrationName>\n"
           "      </cac:PartyLegalEntity>\n"
           "    </cac:Party>\n"
           "  </cac:AccountingSupplierParty>\n"
           "  <cac:TaxTotal>\n"
           "    <cbc:TaxAmount currencyID=\"EUR\">19.00</cbc:TaxAmount>\n"
           "  </cac:TaxTotal>\n"
           "  <cac:LegalMonetaryTotal>\n"
           "    <cbc:PayableAmount currencyID=\"EUR\">119.00</cbc:PayableAmount>\n"
           "  </cac:LegalMonetaryTotal>\n"
           "  <cac:InvoiceLine>\n"
           "    <cbc:ID>1</cbc:ID>\n"
           "    <cbc:InvoicedQuantity unitCode=\"H87\">1</cbc:InvoicedQuantity>\n"
           "    <cbc:LineExtensionAmount currencyID=\"EUR\">100.00</cbc:LineExtensionAmount>\n"
           "    <cac:Item>\n"
           "      <cbc:Name>Thing</cbc:Name>\n"
           "    </cac:Item>\n"
           "    <cac:Price>\n"
           "      <cbc:PriceAmount currencyID=\"EUR\">100.00</cbc:PriceAmount>\n"
           "    </cac:Price>\n"
           "  </cac:InvoiceLine>\n"
           "</Invoice>\n";
}

// A CII invoice whose header settlement has no tax entry yet.
inline std::string cii_invoice() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<rsm:CrossIndustryInvoice"
           " xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\""
           " xmlns:ram=\"urn:un:unece:uncefact:data:standard:"
           "ReusableAggregateBusinessInformationEntity:100\""
           " xmlns:udt=\"urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100\">\n"
           "  <rsm:ExchangedDocument>\n"
           "    <ram:ID>471102</ram:ID>\n"
           "  </rsm:ExchangedDocument>\n"
           "  <rsm:SupplyChainTradeTransaction>\n"
           "    <ram:ApplicableHeaderTradeSettlement>\n"
           "      <ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode>\n"
           "      <ram:SpecifiedTradeSettlementHeaderMonetarySummation>\n"
           "        <ram:DuePayableAmount>0.00</ram:DuePayableAmount>\n"
           "      </ram:SpecifiedTradeSettlementHeaderMonetarySummation>\n"
           "    </ram:ApplicableHeaderTradeSettlement>\n"
           "  </rsm:SupplyChainTradeTransaction>\n"
           "</rsm:CrossIndustryInvoice>\n";
}

// Every line feed written as carriage return and line feed.
inline std::string crlf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Every two-space step of leading indentation written as a tab.
inline std::string tabs(std::string_view text) {
    std::string out;
    bool at_line_start = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (at_line_start && text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') {
            out += '\t';
            ++i;
            continue;
        }
        at_line_start = text[i] == '\n';
        out += text[i];
    }
    return out;
}

// Every two-space step of leading indentation written as `unit`.
inline std::string indented(std::string_view text, std::string_view unit) {
    std::string out;
    bool at_line_start = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (at_line_start && text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') {
            out += unit;
            ++i;
            continue;
        }
        at_line_start = text[i] == '\n';
        out += text[i];
    }
    return out;
}

// The text with `piece` inserted right after the first occurrence of `after`.
inline std::string inserted(std::string text, std::string_view after, std::string_view piece) {
    const std::size_t at = text.find(after);
    if (at == std::string::npos) return "(marker not found)";
    text.insert(at + after.size(), piece);
    return text;
}

}  // namespace fixtures

namespace fixtures {

// The invoice line of ubl_invoice() with another id and name.
inline std::string ubl_line(int id) {
    return "  <cac:InvoiceLine>\n"
           "    <cbc:ID>" +
           std::to_string(id) +
           "</cbc:ID>\n"
           "    <cbc:InvoicedQuantity unitCode=\"H87\">1</cbc:InvoicedQuantity>\n"
           "    <cbc:LineExtensionAmount currencyID=\"EUR\">100.00</cbc:LineExtensionAmount>\n"
           "    <cac:Item>\n"
           "      <cbc:Name>Thing " +
           std::to_string(id) +
           "</cbc:Name>\n"
           "    </cac:Item>\n"
           "    <cac:Price>\n"
           "      <cbc:PriceAmount currencyID=\"EUR\">100.00</cbc:PriceAmount>\n"
           "    </cac:Price>\n"
           "  </cac:InvoiceLine>\n";
}

// ubl_invoice() with lines 1 to n in place of its one line.
inline std::string ubl_lines(int n) {
    std::string text = ubl_invoice();
    const std::size_t start = text.find("  <cac:InvoiceLine>");
    const std::size_t end = text.find("</Invoice>");
    std::string lines;
    for (int i = 1; i <= n; ++i) lines += ubl_line(i);
    return text.substr(0, start) + lines + text.substr(end);
}

}  // namespace fixtures
