#include <gtest/gtest.h>

#include <tovik_formats.hpp>
#include <tovik_xml_patch.hpp>
#include <tovik_xml_patch/value.hpp>

#include "fixtures.hpp"

namespace {

using tovik_xml_patch::ByteRange;
using tovik_xml_patch::Change;
using tovik_xml_patch::Command;
using tovik_xml_patch::Outcome;
using tovik_xml_patch::PatchError;
using tovik_xml_patch::remap::Remap;
using Kind = PatchError::Kind;

std::expected<Outcome, PatchError> set(std::string_view text, std::string key, std::string value) {
    return Command{Command::SetValue{std::move(key), std::move(value)}}.apply(text);
}
std::expected<Outcome, PatchError> del(std::string_view text, std::string key) {
    return Command{Command::DeleteValue{std::move(key)}}.apply(text);
}
std::expected<Outcome, PatchError> create(std::string_view text, std::string key) {
    return Command{Command::CreateInstance{std::move(key)}}.apply(text);
}
std::expected<Outcome, PatchError> remove(std::string_view text, std::string key) {
    return Command{Command::DeleteInstance{std::move(key)}}.apply(text);
}
std::expected<Outcome, PatchError> move(std::string_view text, std::string key, std::size_t to) {
    return Command{Command::MoveInstance{std::move(key), to}}.apply(text);
}

// The outcome's ranges describe the edit as one replacement.
void expect_replacement(std::string_view old_text, const Outcome& o) {
    ASSERT_EQ(o.old_range.start, o.new_range.start);
    ASSERT_LE(o.old_range.end, old_text.size());
    ASSERT_LE(o.new_range.end, o.text.size());
    const std::string rebuilt =
        std::string(old_text.substr(0, o.old_range.start)) +
        o.text.substr(o.new_range.start, o.new_range.end - o.new_range.start) +
        std::string(old_text.substr(o.old_range.end));
    EXPECT_EQ(rebuilt, o.text);
}

std::string without(std::string text, std::string_view piece) {
    const std::size_t at = text.find(piece);
    if (at == std::string::npos) return "(piece not found)";
    return text.erase(at, piece.size());
}

// Every case of the thirteen, and which check wins for doubly wrong commands.
TEST(CommandErrorsTest, TableOfRefusals) {
    const std::string text = fixtures::ubl_invoice();
    const std::string two = fixtures::ubl_lines(2);
    struct Row {
        const char* what;
        std::expected<Outcome, PatchError> got;
        PatchError expected;
    };
    const Row rows[] = {
        {"set: not xml", set("<Invoice", "/BT-1", "x"), Kind::Unreadable},
        {"set: unknown document element", set("<a/>", "/BT-1", "x"), Kind::Unreadable},
        {"set: a group key", set(text, "/BG-4", "x"), Kind::UnknownKey},
        {"set: empty slot", set(text, "/BT-1#", "x"), Kind::UnknownKey},
        {"set: minus", set(text, "/BT-1#-1", "x"), Kind::UnknownKey},
        {"set: letter", set(text, "/BT-1#x", "x"), Kind::UnknownKey},
        {"set: overflow", set(text, "/BT-1#99999999999999999999999", "x"), Kind::UnknownKey},
        {"set: gap", set(text, "/BG-25[0]/BT-126#2", "x"), Kind::NotPresent},
        {"set: empty text on attribute", set(text, "/BG-25[0]/BT-130", ""), Kind::NoElement},
        {"set: control character", set(text, "/BT-1", "a\fb"), Kind::NotRepresentable},
        {"set: U+FFFE", set(text, "/BT-1", "a\xEF\xBF\xBE"), Kind::NotRepresentable},
        {"set: unbound term", set(text, "/BG-1/BT-21", "x"), Kind::NotCreatable},
        {"set: needs the tax amount", set(text, "/BG-23/BT-116", "100.00"),
         PatchError::requires_field("cbc:TaxAmount")},
        {"delete: required term", del(text, "/BT-1"), Kind::Required},
        {"delete: attribute", del(text, "/BG-25[0]/BT-130"), Kind::NoElement},
        {"delete: no such slot", del(text, "/BT-1#1"), Kind::NotPresent},
        {"delete: placeholder field", del(text, "/BG-4/BT-31"), Kind::NotPresent},
        {"delete: last value of the price", del(text, "/BG-25[0]/BG-29/BT-146"), Kind::LastValue},
        {"create: exists", create(text, "/BG-4"), Kind::Exists},
        {"create: flat group", create(text, "/BG-13"), Kind::NoElement},
        {"create: term key", create(text, "/BT-1"), Kind::UnknownKey},
        {"create: unreadable", create("", "/BG-25"), Kind::Unreadable},
        {"remove: only line", remove(text, "/BG-25[0]"), Kind::Required},
        {"remove: seller", remove(text, "/BG-4"), Kind::Required},
        {"remove: placeholder", remove(text, "/BG-1"), Kind::NotPresent},
        {"remove: term key", remove(text, "/BT-1"), Kind::UnknownKey},
        {"remove: flat group", remove(text, "/BG-13"), Kind::NoElement},
        {"move: not repeatable", move(text, "/BG-4", 0), Kind::NotMovable},
        {"move: out of range", move(two, "/BG-25[0]", 2), Kind::Stale},
        {"move: placeholder", move(text, "/BG-1", 0), Kind::NotPresent},
        // Order of checks: characters before the key, the key before the reading.
        {"set: control character and bad slot", set("<x", "/BT-1#x", "\x01"),
         Kind::NotRepresentable},
        {"set: bad slot and unreadable", set("<x", "/BT-1#x", "a"), Kind::UnknownKey},
        {"set: unreadable and unknown key", set("<x", "/nothing", "a"), Kind::Unreadable},
        {"delete: bad slot and unreadable", del("<x", "/BT-1#-"), Kind::UnknownKey},
        {"delete: slot before attribute kind", del(text, "/BG-25[0]/BT-130#1"), Kind::NotPresent},
        {"delete: last value before required term", del(text, "/BG-25[0]/BG-29/BT-146"),
         Kind::LastValue},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(row.got.has_value());
        EXPECT_EQ(row.got.error(), row.expected) << row.got.error().message();
    }
    // A refused command leaves the caller's text as it was.
    EXPECT_EQ(text, fixtures::ubl_invoice());
}

TEST(SetValueTest, SameTextChangesNothingOtherTextIsWritten) {
    const std::string text = fixtures::ubl_invoice();
    auto same = set(text, "/BT-1", "12345");
    ASSERT_TRUE(same);
    EXPECT_EQ(*same, Outcome::nothing(text));

    for (const char* key : {"/BT-1", "/BT-1#0", "/BT-1#+0"}) {
        auto written = set(text, key, " A&B ");
        ASSERT_TRUE(written) << key;
        EXPECT_EQ(written->change, (Change{Change::Written{"/BT-1#0"}}));
        EXPECT_EQ(written->text, without(text, "12345").insert(text.find("12345"), " A&amp;B "));
        const std::size_t at = text.find("12345");
        EXPECT_EQ(written->old_range, (ByteRange{at, at + 5}));
        EXPECT_EQ(written->new_range, (ByteRange{at, at + 9}));
        expect_replacement(text, *written);
    }
    auto attribute = set(text, "/BG-25[0]/BT-130", "C62");
    ASSERT_TRUE(attribute);
    EXPECT_NE(attribute->text.find("unitCode=\"C62\""), std::string::npos);

    auto cleared = set(text, "/BG-1/BT-22", "");
    ASSERT_TRUE(cleared);
    EXPECT_EQ(*cleared, Outcome::nothing(text));
}

TEST(SetValueTest, MissingValueIsCreated) {
    const std::string text = fixtures::ubl_invoice();
    auto created = set(text, "/BG-4/BT-31", "DE123456789");
    ASSERT_TRUE(created) << created.error().message();
    EXPECT_EQ(created->change, (Change{Change::Written{"/BG-4/BT-31#0"}}));
    const std::string piece =
        "\n      <cac:PartyTaxScheme>"
        "\n        <cbc:CompanyID>DE123456789</cbc:CompanyID>"
        "\n        <cac:TaxScheme>"
        "\n          <cbc:ID>VAT</cbc:ID>"
        "\n        </cac:TaxScheme>"
        "\n      </cac:PartyTaxScheme>";
    EXPECT_EQ(created->text, fixtures::inserted(text, "</cac:PartyName>", piece));
    // One insertion: an empty old range and the piece's length, wherever the
    // common prefix of the two texts ends.
    EXPECT_EQ(created->old_range.start, created->old_range.end);
    EXPECT_EQ(created->new_range.end - created->new_range.start, piece.size());
    expect_replacement(text, *created);
}

TEST(SetValueTest, SecondTaxTotalInTheAccountingCurrency) {
    const std::string text =
        fixtures::inserted(fixtures::ubl_invoice(), "EUR</cbc:DocumentCurrencyCode>",
                           "\n  <cbc:TaxCurrencyCode>SEK</cbc:TaxCurrencyCode>");
    auto created = set(text, "/BG-22/BT-111", "210.50");
    ASSERT_TRUE(created) << created.error().message();
    EXPECT_EQ(created->text,
              fixtures::inserted(text, "19.00</cbc:TaxAmount>\n  </cac:TaxTotal>",
                                 "\n  <cac:TaxTotal>"
                                 "\n    <cbc:TaxAmount currencyID=\"SEK\">210.50</cbc:TaxAmount>"
                                 "\n  </cac:TaxTotal>"));
    expect_replacement(text, *created);
}

TEST(DeleteValueTest, RemovesTheEmptiedWrapperAndItsLines) {
    for (bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "CR LF" : "LF");
        const auto shape = [&](std::string_view s) {
            return crlf ? fixtures::crlf(s) : std::string(s);
        };
        const std::string text = shape(fixtures::ubl_invoice());
        auto removed = del(text, "/BG-4/BT-28");
        ASSERT_TRUE(removed) << removed.error().message();
        EXPECT_EQ(removed->text,
                  without(text, shape("\n      <cac:PartyName>\n        <cbc:Name>Seller</cbc:Name>"
                                      "\n      </cac:PartyName>")));
        EXPECT_EQ(removed->change, (Change{Change::Removed{}}));
        EXPECT_EQ(removed->remap, Remap::after_value_removal("/BG-4/BT-28", 0));
        expect_replacement(text, *removed);
        // Setting an empty text deletes the same way.
        auto cleared = set(text, "/BG-4/BT-28", "");
        ASSERT_TRUE(cleared);
        EXPECT_EQ(cleared->text, removed->text);
    }
}

TEST(DeleteValueTest, ReportsValuesThatVanishedWithTheElement) {
    const std::string text =
        fixtures::inserted(fixtures::ubl_invoice(),
                           "      <cbc:PriceAmount currencyID=\"EUR\">100.00</cbc:PriceAmount>",
                           "\n      <cbc:BaseQuantity unitCode=\"H87\">1</cbc:BaseQuantity>");
    auto removed = del(text, "/BG-25[0]/BG-29/BT-149");
    ASSERT_TRUE(removed) << removed.error().message();
    EXPECT_EQ(removed->change, (Change{Change::Removed{{"/BG-25[0]/BG-29/BT-150"}}}));
    EXPECT_EQ(removed->text, fixtures::ubl_invoice());
}

TEST(InstanceCommandsTest, CreateALineAndDeleteItAgain) {
    const std::string text = fixtures::ubl_invoice();
    auto created = create(text, "/BG-25");
    ASSERT_TRUE(created) << created.error().message();
    EXPECT_EQ(created->change, (Change{Change::Created{"/BG-25[1]"}}));
    EXPECT_EQ(created->remap, Remap{});
    expect_replacement(text, *created);
    EXPECT_NE(created->text.find("</cac:InvoiceLine>\n  <cac:InvoiceLine>\n    <cbc:ID></cbc:ID>"),
              std::string::npos);

    auto removed = remove(created->text, "/BG-25[1]");
    ASSERT_TRUE(removed) << removed.error().message();
    EXPECT_EQ(removed->text, text);
    EXPECT_EQ(removed->remap, Remap::after_removal("/BG-25[1]"));
    expect_replacement(created->text, *removed);
}

TEST(InstanceCommandsTest, DeleteTheFirstOfTwoLines) {
    const std::string text = fixtures::ubl_lines(2);
    auto removed = remove(text, "/BG-25[0]");
    ASSERT_TRUE(removed) << removed.error().message();
    EXPECT_EQ(removed->text, without(text, fixtures::ubl_line(1)));
    EXPECT_EQ(removed->change, (Change{Change::Removed{}}));
    EXPECT_EQ(removed->remap.apply("/BG-25[1]/BT-126"), "/BG-25[0]/BT-126");
    expect_replacement(text, *removed);
}

TEST(InstanceCommandsTest, MovesUpAndDownAndInPlace) {
    const std::string text = fixtures::ubl_lines(3);
    const std::string head = text.substr(0, text.find("  <cac:InvoiceLine>"));
    const std::string tail = "</Invoice>\n";
    const auto l = [](int i) { return fixtures::ubl_line(i); };

    auto up = move(text, "/BG-25[2]", 0);
    ASSERT_TRUE(up) << up.error().message();
    EXPECT_EQ(up->text, head + l(3) + l(1) + l(2) + tail);
    EXPECT_EQ(up->change, (Change{Change::Moved{"/BG-25[0]"}}));
    EXPECT_EQ(up->remap.apply("/BG-25[0]"), "/BG-25[1]");
    EXPECT_EQ(up->remap.apply("/BG-25[1]"), "/BG-25[2]");
    expect_replacement(text, *up);

    auto down = move(text, "/BG-25[0]", 2);
    ASSERT_TRUE(down) << down.error().message();
    EXPECT_EQ(down->text, head + l(2) + l(3) + l(1) + tail);
    EXPECT_EQ(down->change, (Change{Change::Moved{"/BG-25[2]"}}));
    expect_replacement(text, *down);

    auto back = move(down->text, "/BG-25[2]", 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text, text);

    auto still = move(text, "/BG-25[1]", 1);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->text, text);
    EXPECT_EQ(still->change, (Change{Change::Moved{"/BG-25[1]"}}));
    EXPECT_EQ(still->remap, Remap{});

    const std::string crlf = fixtures::crlf(text);
    auto crlf_up = move(crlf, "/BG-25[2]", 0);
    ASSERT_TRUE(crlf_up);
    EXPECT_EQ(crlf_up->text, fixtures::crlf(up->text));
}

TEST(InstanceCommandsTest, CarriageReturnLineFeedCreateAndDelete) {
    const std::string text = fixtures::crlf(fixtures::ubl_lines(2));
    auto created = create(text, "/BG-25");
    ASSERT_TRUE(created);
    auto lf = create(fixtures::ubl_lines(2), "/BG-25");
    ASSERT_TRUE(lf);
    EXPECT_EQ(created->text, fixtures::crlf(lf->text));
    auto removed = remove(text, "/BG-25[1]");
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->text, fixtures::crlf(fixtures::ubl_lines(1)));
}

// Whatever the text, the document stays well-formed and reads the value back.
TEST(SetValueTest, AnyTextKeepsTheDocumentWellFormed) {
    const char* texts[] = {"a<b>&c;\"'", "]]>",        "x\ny",
                           "tab\there",  "<!-- x -->", "&amp;",
                           "\r\nz",      "  pad  ",    "\xE2\x82\xAC \xF0\x9D\x84\x9E"};
    struct Target {
        const char* key;
        bool attribute;
    };
    const Target targets[] = {{"/BT-1", false}, {"/BG-4/BT-31", false}, {"/BG-25[0]/BT-130", true}};
    for (bool crlf : {false, true}) {
        const std::string text =
            crlf ? fixtures::crlf(fixtures::ubl_invoice()) : fixtures::ubl_invoice();
        for (const Target& target : targets) {
            for (const char* value : texts) {
                SCOPED_TRACE(std::string(target.key) + " <- " + value);
                auto o = set(text, target.key, value);
                ASSERT_TRUE(o) << o.error().message();
                auto read = tovik_formats::read(o->text);
                ASSERT_TRUE(read) << read.error().message();
                const auto root =
                    tovik_format_en16931::form::FormGroup::build(read->invoice, read->binding);
                auto field = tovik_xml_patch::value::find_field(root, target.key);
                ASSERT_TRUE(field);
                ASSERT_EQ(field->first->values.size(), 1u);
                // What a reader makes of the text: line breaks normalised in
                // element content, turned into blanks in attribute values.
                std::string expected;
                for (std::size_t i = 0; value[i] != 0; ++i) {
                    const char c = value[i];
                    if (target.attribute && (c == '\t' || c == '\n' || c == '\r'))
                        expected += ' ';
                    else if (!target.attribute && c == '\r')
                        expected += value[i + 1] == '\n' ? "" : "\n";
                    else
                        expected += c;
                }
                const std::size_t first = expected.find_first_not_of(" \t\n");
                expected =
                    first == std::string::npos
                        ? ""
                        : expected.substr(first, expected.find_last_not_of(" \t\n") + 1 - first);
                EXPECT_EQ(field->first->values[0].text, expected);
                // No line end of the other kind crept in.
                const bool has_lone_lf = o->text.find("\n") != std::string::npos && [&] {
                    for (std::size_t i = 0; i < o->text.size(); ++i)
                        if (o->text[i] == '\n' && (i == 0 || o->text[i - 1] != '\r')) return true;
                    return false;
                }();
                EXPECT_EQ(has_lone_lf, !crlf);
                if (!crlf) {
                    EXPECT_EQ(o->text.find('\r'), std::string::npos);
                }
            }
        }
    }
}

TEST(DeleteValueTest, LaterSlotsMoveDown) {
    const std::string ids =
        "\n      <cac:PartyIdentification>\n        <cbc:ID>A</cbc:ID>\n      "
        "</cac:PartyIdentification>"
        "\n      <cac:PartyIdentification>\n        <cbc:ID>B</cbc:ID>\n      "
        "</cac:PartyIdentification>"
        "\n      <cac:PartyIdentification>\n        <cbc:ID>C</cbc:ID>\n      "
        "</cac:PartyIdentification>";
    const std::string text = fixtures::inserted(fixtures::ubl_invoice(), "<cac:Party>", ids);
    auto removed = del(text, "/BG-4/BT-29");
    ASSERT_TRUE(removed) << removed.error().message();
    EXPECT_EQ(removed->text,
              without(text,
                      "\n      <cac:PartyIdentification>\n        <cbc:ID>A</cbc:ID>\n      "
                      "</cac:PartyIdentification>"));
    EXPECT_EQ(removed->change, (Change{Change::Removed{}}));
    EXPECT_EQ(removed->remap.apply("/BG-4/BT-29#0"), std::nullopt);
    EXPECT_EQ(removed->remap.apply("/BG-4/BT-29#1"), "/BG-4/BT-29#0");
    EXPECT_EQ(removed->remap.apply("/BG-4/BT-29#2"), "/BG-4/BT-29#1");
    // A second value is created next to the existing ones.
    auto added = set(removed->text, "/BG-4/BT-29#2", "D");
    ASSERT_TRUE(added) << added.error().message();
    EXPECT_NE(added->text.find("<cbc:ID>C</cbc:ID>\n      </cac:PartyIdentification>\n      "
                               "<cac:PartyIdentification>\n        <cbc:ID>D</cbc:ID>"),
              std::string::npos)
        << added->text;
    EXPECT_EQ(set(removed->text, "/BG-4/BT-29#3", "D").error(), Kind::NotPresent);
}

// After the invoice currency changed, every amount follows it except the VAT
// total in accounting currency, whose binding names its own currency.
TEST(RestateCurrenciesTest, AmountsFollowTheInvoiceCurrency) {
    auto replaced = [](std::string text, std::string_view from, std::string_view to) {
        for (auto at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    const std::string before = replaced(fixtures::ubl_invoice(),
                                        "<cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>",
                                        "<cbc:DocumentCurrencyCode>USD</cbc:DocumentCurrencyCode>\n"
                                        "  <cbc:TaxCurrencyCode>EUR</cbc:TaxCurrencyCode>");
    const Command restate{Command::RestateCurrencies{}};
    auto o = restate.apply(before);
    ASSERT_TRUE(o) << o.error().message();
    expect_replacement(before, *o);
    const std::string tax = "<cbc:TaxAmount currencyID=\"EUR\">19.00</cbc:TaxAmount>";
    EXPECT_EQ(o->text, replaced(replaced(before, "currencyID=\"EUR\"", "currencyID=\"USD\""),
                                "<cbc:TaxAmount currencyID=\"USD\">19.00</cbc:TaxAmount>", tax));
    ASSERT_TRUE(std::holds_alternative<Change::Restated>(o->change.value));
    EXPECT_EQ(std::get<Change::Restated>(o->change.value).keys.size(), 3u);
    const auto read = tovik_formats::read(o->text);
    ASSERT_TRUE(read);
    ASSERT_TRUE(read->invoice.totals && read->invoice.totals->vat_total_accounting_currency);
    EXPECT_EQ(read->invoice.totals->vat_total_accounting_currency->text, "19.00");

    // Nothing left to do, and nothing to do in a syntax without the attribute.
    auto again = restate.apply(o->text);
    ASSERT_TRUE(again);
    EXPECT_TRUE(std::holds_alternative<Change::Nothing>(again->change.value));
    EXPECT_EQ(again->text, o->text);
    auto cii = restate.apply(fixtures::cii_invoice());
    ASSERT_TRUE(cii);
    EXPECT_TRUE(std::holds_alternative<Change::Nothing>(cii->change.value));
    EXPECT_EQ(restate.apply("<not an invoice/>").error(), Kind::Unreadable);
}

// A value whose new element the path would not select again is refused: the
// seller's tax registration (any tax scheme but VAT) would be created with the
// implied scheme "VAT" and read back as the seller's VAT identifier.
TEST(SetValueTest, AValueThatWouldNotReadBackIsRefused) {
    const std::string doc = fixtures::ubl_invoice();
    EXPECT_EQ(set(doc, "/BG-4/BT-32", "201/113/40209").error(), Kind::NotWritable);
    auto vat = set(doc, "/BG-4/BT-31", "DE123456789");
    ASSERT_TRUE(vat) << vat.error().message();
    const auto read = tovik_formats::read(vat->text);
    ASSERT_TRUE(read && read->invoice.seller && read->invoice.seller->vat_identifier);
    EXPECT_EQ(read->invoice.seller->vat_identifier->text, "DE123456789");
}

}  // namespace
