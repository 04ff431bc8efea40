// Seller, buyer, payee and tax representative actions on UBL and CII
// invoices, through the apply pipeline.

#include <fmt/core.h>

#include "support.hpp"

namespace {

using namespace commands_test;

constexpr std::string_view SYNTAXES[] = {"ubl", "cii"};

TEST(SellerActions, NamesRegistrationAndVatIdentifier) {
    for (auto s : SYNTAXES) {
        auto doc = applied(small(s), "set_seller_name",
                           R"({"name": " Muster GmbH ", "trading_name": "Muster"})");
        auto seller = *read(doc).seller;
        EXPECT_EQ(text_of(seller.name), "Muster GmbH") << s;
        EXPECT_EQ(text_of(seller.trading_name), "Muster") << s;
        doc = applied(doc, "set_seller_name", R"({"name": "Muster AG"})");
        EXPECT_EQ(text_of(read(doc).seller->trading_name), "Muster") << s;
        doc = applied(doc, "set_seller_name", R"({"name": "Muster AG", "trading_name": ""})");
        EXPECT_FALSE(read(doc).seller->trading_name) << s;

        doc = applied(
            doc, "set_seller_registration",
            R"({"legal_registration_identifier": "HRB 1", "additional_legal_information": "GF: A"})");
        seller = *read(doc).seller;
        EXPECT_EQ(text_of(seller.legal_registration_identifier), "HRB 1") << s;
        EXPECT_EQ(text_of(seller.additional_legal_information), "GF: A") << s;

        auto same = run(doc, "set_seller_vat_id", "{}");
        ASSERT_TRUE(same);
        EXPECT_EQ(same->text, doc);
        doc = applied(doc, "set_seller_vat_id", R"({"vat_identifier": " DE999999999 "})");
        EXPECT_EQ(text_of(read(doc).seller->vat_identifier), "DE999999999") << s;
    }
    EXPECT_EQ(make("set_seller_vat_id", "{}").headline(),
              "Leave the seller's VAT identifier as it is");
    EXPECT_EQ(make("set_seller_vat_id", R"({"vat_identifier": " "})").headline(),
              "Empty the seller's VAT identifier");
    EXPECT_EQ(summary("set_seller_vat_id", R"({"vat_identifier": " "})"),
              std::vector<std::string>{"—"});
    EXPECT_EQ(summary("set_seller_name", R"({"name": " A "})"), std::vector<std::string>{" A "});
    EXPECT_EQ(summary("set_seller_registration", "{}"),
              std::vector<std::string>{"Registrierung entfernt"});
    EXPECT_EQ(summary("set_seller_registration", R"({"tax_registration_identifier": " 12 "})"),
              std::vector<std::string>{"Steuernummer 12"});
}

TEST(SellerActions, AddressContactAndElectronicAddress) {
    for (auto s : SYNTAXES) {
        auto doc = applied(
            small(s), "set_seller_address",
            R"({"line1": "Hauptstr. 1", "line2": "Hof", "city": "Berlin", "post_code": "10115", "country": " DE "})");
        auto address = *read(doc).seller->postal_address;
        EXPECT_EQ(text_of(address.line1), "Hauptstr. 1") << s;
        EXPECT_EQ(text_of(address.city), "Berlin") << s;
        doc = applied(doc, "set_seller_address", R"({"line2": "", "country": "AT"})");
        address = *read(doc).seller->postal_address;
        EXPECT_FALSE(address.line2) << s;
        EXPECT_EQ(text_of(address.line1), "Hauptstr. 1") << s;
        EXPECT_EQ(text_of(address.country), "AT") << s;

        doc = applied(doc, "set_seller_contact",
                      R"({"contact_point": "Frau A", "telephone": "+49 1", "email": "a@b.de"})");
        auto contact = *read(doc).seller->contact;
        EXPECT_EQ(text_of(contact.telephone), "+49 1") << s;
        doc = applied(doc, "set_seller_contact", R"({"email": ""})");
        contact = *read(doc).seller->contact;
        EXPECT_FALSE(contact.email) << s;
        EXPECT_EQ(text_of(contact.telephone), "+49 1") << s;
        doc = applied(doc, "set_seller_contact", R"({"contact_point": "", "telephone": ""})");
        EXPECT_FALSE(read(doc).seller->contact) << s;

        doc = applied(doc, "set_seller_electronic_address",
                      R"({"electronic_address": "a@b.de", "electronic_address_scheme": "EM"})");
        auto seller = *read(doc).seller;
        EXPECT_EQ(text_of(seller.electronic_address), "a@b.de") << s;
        EXPECT_EQ(text_of(seller.electronic_address_scheme), "EM") << s;
        doc = applied(doc, "set_seller_electronic_address", R"({"electronic_address": ""})");
        seller = *read(doc).seller;
        EXPECT_FALSE(seller.electronic_address || seller.electronic_address_scheme) << s;
    }
    EXPECT_EQ(
        summary("set_seller_address",
                R"({"line1": " L ", "city": "Berlin", "post_code": "10115", "country": "DE"})"),
        (std::vector<std::string>{"L", "10115 Berlin", "DE"}));
    EXPECT_EQ(summary("set_seller_address", R"({"city": "Berlin", "country": "DE"})"),
              (std::vector<std::string>{"Berlin", "DE"}));
    EXPECT_EQ(summary("set_seller_contact", "{}"), std::vector<std::string>{"Kontakt entfernt"});
    EXPECT_EQ(summary("set_seller_electronic_address", "{}"), std::vector<std::string>{"—"});
}

TEST(SellerActions, IdentifiersKeepTheirSchemes) {
    {
        // CII gives a scheme only to a global identifier, which the edit
        // layer does not open beside a plain one: refused, nothing written.
        auto doc = applied(small("cii"), "add_seller_identifier", R"({"identifier": "ID-A"})");
        auto refused = run(doc, "add_seller_identifier",
                           R"({"identifier": "B", "identifier_scheme": "0088"})");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), "Given(\"BT-29-1\") failed: NotWritable");
    }
    for (auto s : {"ubl"}) {
        // The first identifier has no scheme; the scheme of the second must
        // still land on the second.
        auto doc = applied(small(s), "add_seller_identifier", R"({"identifier": "ID-A"})");
        doc = applied(doc, "add_seller_identifier",
                      R"({"identifier": " 4000001000005 ", "identifier_scheme": "0088"})");
        auto seller = *read(doc).seller;
        ASSERT_EQ(seller.identifiers.size(), 2u) << s;
        // The identifier without a scheme steps behind the new one.
        EXPECT_EQ(seller.identifiers[0].text, "4000001000005") << s;
        EXPECT_EQ(seller.identifiers[1].text, "ID-A") << s;
        ASSERT_EQ(seller.identifier_schemes.size(), 1u) << s;
        // The scheme sits on the element of the identifier it belongs to.
        const auto& id = seller.identifiers[0].element;
        const auto& scheme = seller.identifier_schemes[0].element;
        EXPECT_TRUE(scheme.start == id.start && scheme.end == id.end) << s << "\n" << doc;

        EXPECT_EQ(refusal(doc, "add_seller_identifier", R"({"identifier": "  "})"),
                  "BT-29 is missing");
        EXPECT_EQ(refusal(doc, "remove_seller_identifier", R"({"at": 2})"),
                  "there is no seller identifier 3 — the seller carries 2");
        doc = applied(doc, "remove_seller_identifier", R"({"at": 0})");
        seller = *read(doc).seller;
        ASSERT_EQ(seller.identifiers.size(), 1u) << s;
        EXPECT_EQ(seller.identifiers[0].text, "ID-A") << s;
        EXPECT_TRUE(seller.identifier_schemes.empty()) << s;
    }
    EXPECT_EQ(make("remove_seller_identifier", R"({"at": 0})").headline(),
              "Remove seller identifier 1");
}

TEST(PayeeActions, SetAndRemove) {
    for (auto s : SYNTAXES) {
        auto doc = applied(small(s), "set_payee", R"({"name": " Factor AG "})");
        auto payee = *read(doc).payee;
        EXPECT_EQ(text_of(payee.name), "Factor AG") << s;
        EXPECT_FALSE(payee.identifier) << s;
        doc = applied(doc, "set_payee",
                      R"({"name": "Factor AG", "identifier": "DE98ZZZ09999999999"})");
        payee = *read(doc).payee;
        EXPECT_EQ(text_of(payee.identifier), "DE98ZZZ09999999999") << s;
        doc = applied(doc, "set_payee", R"({"name": "Factor AG", "identifier": ""})");
        payee = *read(doc).payee;
        EXPECT_FALSE(payee.identifier || payee.identifier_scheme) << s;
        doc = applied(doc, "remove_payee", "{}");
        EXPECT_FALSE(read(doc).payee) << s;
        auto again = run(doc, "remove_payee", "{}");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->text, doc);
    }
    EXPECT_EQ(
        summary("set_payee", R"({"name": " F ", "identifier": " I ", "identifier_scheme": "S"})"),
        (std::vector<std::string>{"F", "I"}));
}

TEST(TaxRepresentativeActions, SetAndRemoveTheWholeGroup) {
    for (auto s : SYNTAXES) {
        auto doc = applied(
            small(s), "set_tax_representative",
            R"({"name": "Rep Ltd", "vat_identifier": "DE111111111", "address": {"line1": "Weg 1", "line2": "Hof", "country": "DE"}})");
        auto rep = *read(doc).tax_representative;
        EXPECT_EQ(text_of(rep.name), "Rep Ltd") << s;
        EXPECT_EQ(text_of(rep.vat_identifier), "DE111111111") << s;
        EXPECT_EQ(text_of(rep.postal_address->line1), "Weg 1") << s;
        doc = applied(
            doc, "set_tax_representative",
            R"({"name": "Rep Ltd", "vat_identifier": "DE111111111", "address": {"line2": "", "country": "DE"}})");
        rep = *read(doc).tax_representative;
        EXPECT_FALSE(rep.postal_address->line2) << s;
        EXPECT_EQ(text_of(rep.postal_address->line1), "Weg 1") << s;
        doc = applied(doc, "remove_tax_representative", "{}");
        EXPECT_FALSE(read(doc).tax_representative) << s;
    }
    EXPECT_EQ(
        summary(
            "set_tax_representative",
            R"({"name": "R", "vat_identifier": " V ", "address": {"post_code": "1", "city": "C", "country": "DE"}})"),
        (std::vector<std::string>{"R", "V", "1 C", "DE"}));
}

TEST(BuyerActions, AllSevenOnBothSyntaxes) {
    for (auto s : SYNTAXES) {
        auto doc =
            applied(small(s), "set_buyer_name", R"({"name": " Kunde ", "trading_name": "K"})");
        doc = applied(
            doc, "set_buyer_address",
            R"({"line1": "Gasse 2", "city": "Wien", "post_code": "1010", "country": "AT"})");
        doc =
            applied(doc, "set_buyer_contact", R"({"contact_point": "Herr B", "email": "b@c.at"})");
        doc = applied(doc, "set_buyer_electronic_address",
                      R"({"electronic_address": "b@c.at", "electronic_address_scheme": "EM"})");
        doc = applied(doc, "set_buyer_legal_registration",
                      R"({"legal_registration_identifier": "FN 1"})");
        doc = applied(doc, "set_buyer_identifier", R"({"identifier": "K-77"})");
        doc = applied(doc, "set_buyer_vat_id", R"({"vat_identifier": "ATU12345678"})");
        auto buyer = *read(doc).buyer;
        EXPECT_EQ(text_of(buyer.name), "Kunde") << s;
        EXPECT_EQ(text_of(buyer.trading_name), "K") << s;
        EXPECT_EQ(text_of(buyer.postal_address->city), "Wien") << s;
        EXPECT_EQ(text_of(buyer.contact->email), "b@c.at") << s;
        EXPECT_EQ(text_of(buyer.electronic_address_scheme), "EM") << s;
        EXPECT_EQ(text_of(buyer.legal_registration_identifier), "FN 1") << s;
        EXPECT_EQ(text_of(buyer.identifier), "K-77") << s;
        EXPECT_EQ(text_of(buyer.vat_identifier), "ATU12345678") << s;

        doc = applied(doc, "set_buyer_name", R"({"name": "Kunde", "trading_name": "  "})");
        doc = applied(doc, "set_buyer_contact", R"({"contact_point": "", "email": ""})");
        doc = applied(doc, "set_buyer_identifier", R"({"identifier": ""})");
        doc = applied(doc, "set_buyer_vat_id", R"({"vat_identifier": ""})");
        buyer = *read(doc).buyer;
        EXPECT_FALSE(buyer.trading_name) << s;
        EXPECT_FALSE(buyer.contact) << s;
        EXPECT_FALSE(buyer.identifier) << s;
        EXPECT_FALSE(buyer.vat_identifier) << s;
    }
    EXPECT_EQ(make("set_buyer_identifier", R"({"identifier": ""})").headline(),
              "Empty the buyer identifier");
    EXPECT_EQ(make("set_buyer_vat_id", "{}").headline(),
              "Leave the buyer's VAT identifier as it is");
    EXPECT_TRUE(make("set_buyer_vat_id", "{}").arguments().empty());
    // A scheme alone goes to the address the buyer has, which stays.
    EXPECT_EQ(summary("set_buyer_electronic_address", R"({"electronic_address_scheme": "EM"})"),
              (std::vector<std::string>{"Schema EM"}));
    EXPECT_EQ(
        summary("set_buyer_legal_registration",
                R"({"legal_registration_identifier": "FN", "legal_registration_scheme": "0204"})"),
        (std::vector<std::string>{"FN", "Register 0204"}));
}

}  // namespace
