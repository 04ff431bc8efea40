#include <gtest/gtest.h>

#include <tovik_format_cii.hpp>
#include <tovik_format_en16931/sequence.hpp>
#include <tovik_format_ubl.hpp>

namespace {

using tovik_format_en16931::sequence::Sequence;
using tovik_format_en16931::sequence::SequenceChild;

TEST(Sequence, GeneratedTablesHaveTheirCounts) {
    EXPECT_EQ(tovik_format_ubl::SEQUENCE.type_count(), 232u);
    EXPECT_EQ(tovik_format_ubl::SEQUENCE.entry_count(), 2251u);
    EXPECT_EQ(tovik_format_cii::SEQUENCE.type_count(), 44u);
    EXPECT_EQ(tovik_format_cii::SEQUENCE.entry_count(), 159u);
}

TEST(Sequence, UblDocumentTypes) {
    const auto inv = tovik_format_ubl::SEQUENCE.children("inv:InvoiceType");
    ASSERT_EQ(inv.size(), 54u);
    EXPECT_EQ(inv[0], (SequenceChild{"ext:UBLExtensions", "ext:UBLExtensionsType", false, false}));
    bool line = false;
    for (const auto& c : inv)
        if (c.name == "cac:InvoiceLine")
            line = c.required && c.repeatable && c.type_name == "cac:InvoiceLineType";
    EXPECT_TRUE(line);
    EXPECT_EQ(tovik_format_ubl::SEQUENCE.children("cn:CreditNoteType").size(), 51u);
    const auto addr = tovik_format_ubl::SEQUENCE.children("cac:AddressLineType");
    ASSERT_EQ(addr.size(), 1u);
    EXPECT_EQ(addr[0], (SequenceChild{"cbc:Line", "cbc:LineType", true, false}));
    EXPECT_TRUE(tovik_format_ubl::SEQUENCE.children("cbc:IDType").empty());
    EXPECT_TRUE(tovik_format_ubl::SEQUENCE.children("cac:UnknownType").empty());
    EXPECT_TRUE(tovik_format_ubl::SEQUENCE.children("").empty());
}

TEST(Sequence, CiiTable) {
    const auto dt = tovik_format_cii::SEQUENCE.children("udt:DateTimeType");
    ASSERT_EQ(dt.size(), 1u);
    EXPECT_EQ(dt[0], (SequenceChild{"udt:DateTimeString", "", true, false}));
    bool contact = false, tax = false, role = false;
    for (const auto& c : tovik_format_cii::SEQUENCE.children("ram:TradePartyType")) {
        if (c.name == "ram:DefinedTradeContact") contact = !c.repeatable;
        if (c.name == "ram:SpecifiedTaxRegistration")
            tax = c.repeatable && c.type_name == "ram:TaxRegistrationType";
        if (c.name == "ram:RoleCode") role = true;
    }
    EXPECT_TRUE(contact);
    EXPECT_TRUE(tax);
    EXPECT_FALSE(role);
    const auto line = tovik_format_cii::SEQUENCE.children("ram:DocumentLineDocumentType");
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0], (SequenceChild{"ram:LineID", "udt:IDType", true, false}));
    EXPECT_EQ(line[1], (SequenceChild{"ram:IncludedNote", "ram:NoteType", false, false}));
}

TEST(Sequence, TextFormat) {
    static constexpr std::string_view text =
        "# a comment\r\n"
        "\r\n"
        "t:A *!x=y !*p:q=p:QType x  n=a=b\r\n"
        "t:B\r\n"
        "t:C =z\r\n";
    const Sequence s(text);
    const auto a = s.children("t:A");
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0], (SequenceChild{"!x", "y", false, true}));
    EXPECT_EQ(a[1], (SequenceChild{"p:q", "p:QType", true, true}));
    EXPECT_EQ(a[2], (SequenceChild{"n", "a=b", false, false}));
    EXPECT_TRUE(s.children("t:B").empty());
    EXPECT_EQ(s.type_count(), 3u);
    ASSERT_EQ(s.children("t:C").size(), 1u);
    EXPECT_EQ(s.children("t:C")[0].name, "");

    static constexpr std::string_view lf = "t:A !x=y\nt:A z=\n";
    const Sequence later(lf);
    ASSERT_EQ(later.children("t:A").size(), 1u);
    EXPECT_EQ(later.children("t:A")[0].name, "z");
}

}  // namespace
