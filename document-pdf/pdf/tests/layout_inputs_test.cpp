#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <morvelpdf_pdf/render.hpp>
#include <morvelpdf_pdf/theme.hpp>
#include <tovik_formats.hpp>
#include <tovik_print_core/invoice.hpp>
#include <tovik_print_core/terms.hpp>

#include "../../tovik-print-core/tests/long_invoice.hpp"
#include "../src/inputs.hpp"

namespace {

using namespace morvelpdf_pdf;
using inputs::Json;

morvelpdf_core::LineItem item(std::optional<std::string> section, std::int64_t price) {
    morvelpdf_core::LineItem out;
    out.description = "x";
    out.section = std::move(section);
    out.unit_price = price;
    return out;
}

TEST(LayoutInputs, RowsWithSectionsAndSubtotals) {
    morvelpdf_core::Invoice invoice;
    invoice.currency = {"EUR", "€", 2, false};
    invoice.items = {item("A", 100), item("A", 250), item(std::nullopt, 5), item("B", 7)};
    const auto rows = inputs::rows(invoice);
    std::vector<std::string> kinds;
    for (const auto& row : rows)
        kinds.push_back(row["kind"].get<std::string>() +
                        (row.contains("label") ? ":" + row["label"].get<std::string>() : ""));
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"section", "item", "item", "subtotal:Zwischensumme A",
                                        "item", "section", "item", "subtotal:Zwischensumme B"}));
    EXPECT_EQ(rows[3]["amount"], "3,50\u00a0€");
    EXPECT_EQ(rows[4]["pos"], 3);
    EXPECT_EQ(rows[4]["amount_cents"], 5);
    EXPECT_TRUE(inputs::rows(morvelpdf_core::Invoice{}).empty());
}

TEST(LayoutInputs, SummaryPrintsTheStatedTotals) {
    morvelpdf_core::Invoice invoice;
    invoice.currency = {"EUR", "€", 2, false};
    invoice.tax_rate = 19;
    invoice.items = {item(std::nullopt, 1005)};
    auto summary = inputs::summary(invoice);  // nothing stated: computed
    EXPECT_EQ(summary["subtotal"], "10,05\u00a0€");
    EXPECT_EQ(summary["tax_amount"], "1,91\u00a0€");
    EXPECT_EQ(summary["total"], "11,96\u00a0€");
    EXPECT_EQ(summary["due"], "11,96\u00a0€");
    EXPECT_TRUE(summary["allowances"].is_null());

    invoice.totals.line_net_total = 1000;
    invoice.totals.allowance_total = 100;
    invoice.totals.total_without_vat = 900;
    invoice.totals.vat_total = 153;
    invoice.totals.total_with_vat = 1053;
    invoice.totals.paid_amount = 53;
    invoice.totals.amount_due = 1000;
    invoice.vat = {{"S", "19", 500, 95}, {"AA", "7", 400, 28}, {"E", std::nullopt, 0, 0}};
    summary = inputs::summary(invoice);
    EXPECT_EQ(summary["subtotal"], "10,00\u00a0€");
    EXPECT_EQ(summary["allowances"], "1,00\u00a0€");
    EXPECT_EQ(summary["net"], "9,00\u00a0€");
    EXPECT_EQ(summary["tax_amount"], "1,53\u00a0€");
    EXPECT_EQ(summary["total"], "10,53\u00a0€");
    EXPECT_EQ(summary["paid"], "0,53\u00a0€");
    EXPECT_EQ(summary["due"], "10,00\u00a0€");
    EXPECT_EQ(summary["tax_rate"], "19");
    ASSERT_EQ(summary["vat"].size(), 3u);
    EXPECT_EQ(summary["vat"][1]["rate"], "7");
    EXPECT_EQ(summary["vat"][1]["tax"], "0,28\u00a0€");
    EXPECT_TRUE(summary["vat"][2]["rate"].is_null());
}

TEST(LayoutInputs, FieldsByKind) {
    const theme::File tree[] = {
        {"t/theme.meta",
         "feld.colour = Farbe | Farbe | #1f4b99\nfeld.plain = Farbe | Farbe ohne Vorgabe\n"
         "feld.switch = Schalter | Schalter\nfeld.on = Schalter | Schalter an | ja\n"
         "feld.text = Text | Text\nfeld.image = Bild | Bild\n"},
        {"t/theme.typ", ""},
    };
    const auto list = theme::build_list(tree);
    ASSERT_EQ(list.size(), 1u);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, FieldValue>> values;
        Json expected;
    };
    const auto text = [](const char* t) { return FieldValue{FieldValue::Text{t}}; };
    const Case cases[] = {
        {"unset",
         {},
         Json::parse(
             R"({"colour":"#1f4b99","plain":null,"switch":false,"on":true,"text":null,"image":null})")},
        {"given",
         {{"colour", text("  #abc ")},
          {"plain", text("#ABCDEF12")},
          {"switch", text("Ja")},
          {"on", text("no")},
          {"text", text("   ")},
          {"image", text("logo.png")},
          {"other", text("ignored")}},
         Json::parse(
             R"({"colour":"#abc","plain":"#ABCDEF12","switch":true,"on":false,"text":null,"image":null})")},
        {"refused colours",
         {{"colour", text("abc")},
          {"plain", text("#abcde")},
          {"switch", text("yes")},
          {"image", FieldValue{Bytes{}}}},
         Json::parse(
             R"({"colour":null,"plain":null,"switch":false,"on":true,"text":null,"image":null})")},
        {"ggg",
         {{"plain", text("#ggg")}, {"switch", text("1")}},
         Json::parse(
             R"({"colour":"#1f4b99","plain":null,"switch":true,"on":true,"text":null,"image":null})")},
    };
    for (const auto& c : cases) {
        FieldValues values;
        for (const auto& [key, value] : c.values) values.insert(key, value);
        inputs::Files files;
        EXPECT_EQ(inputs::fields(list[0], values, files), c.expected) << c.name;
        EXPECT_TRUE(files.empty());
    }
    FieldValues image;
    image.insert("image", FieldValue{Bytes{1, 2, 3}});
    inputs::Files files;
    const auto fields = inputs::fields(list[0], image, files);
    EXPECT_EQ(fields["image"], Json::parse(R"({"$bytes":"/.inputs/field-5"})"));
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].first, ".inputs/field-5");
    EXPECT_EQ(files[0].second.size(), 3u);
}

TEST(LayoutInputs, PrintedDates) {
    struct Case {
        const char* text;
        std::optional<DeDate> date;
    };
    const Case cases[] = {
        {"07.03.2025", DeDate{2025, 3, 7}},
        {"31.02.2025", DeDate{2025, 2, 31}},
        {" 1 . 12 . -44 ", DeDate{-44, 12, 1}},
        {"07.03.2025.junk", DeDate{2025, 3, 7}},
        {"2025-3-7", std::nullopt},
        {"32.01.2025", std::nullopt},
        {"01.13.2025", std::nullopt},
        {"01..2025", std::nullopt},
        {"01.02", std::nullopt},
        {"a.b.c", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_de_date(c.text), c.date) << c.text;
}

TEST(LayoutInputs, TopLevelKeysInOrder) {
    morvelpdf_core::Invoice invoice;
    invoice.date = "07.03.2025";
    invoice.seller.name = "S";
    invoice.seller.address = {"Hauptstr. 1", "10115 Berlin"};
    const auto* klassisch = theme::theme("klassisch");
    ASSERT_NE(klassisch, nullptr);
    inputs::Files files;
    const std::optional<Bytes> xml = Bytes{'<', 'a', '/', '>'}, none;
    const auto d = inputs::build(invoice, *klassisch, {},
                                 {{"BT-1", "/BT-1#0", "Invoice number", "R1", "Invoice"}},
                                 {&xml, &none, true}, files);
    std::vector<std::string> keys;
    for (const auto& [key, value] : d.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"seller", "buyer", "meta", "items", "rows", "summary",
                                              "currency", "payment", "note", "terms", "term_keys",
                                              "doc_date", "attachment", "attachment_name",
                                              "background", "reserve", "fields"}));
    EXPECT_EQ(d["seller"]["address_oneline"], "Hauptstr. 1, 10115 Berlin");
    EXPECT_TRUE(d["seller"]["email"].is_null());
    EXPECT_EQ(d["doc_date"], Json::parse("[2025, 3, 7]"));
    EXPECT_EQ(d["attachment_name"], "factur-x.xml");
    EXPECT_EQ(d["attachment"], Json::parse(R"({"$bytes":"/.inputs/attachment"})"));
    EXPECT_TRUE(d["background"].is_null());
    EXPECT_EQ(d["currency"]["scale"], 100);
    EXPECT_EQ(d["terms"][0]["key"], "/BT-1#0");
    EXPECT_EQ(d["fields"]["thanks"], true);
    ASSERT_EQ(files.size(), 1u);
}

// The key index: the first key of each id, and per group instance (the
// key's first step) the first key of each id; position rows carry their own
// line's part of it.
TEST(LayoutInputs, TermKeysByIdAndInstance) {
    const std::vector<terms::Term> terms = {
        {"BT-153", "/BG-25[0]/BG-31/BT-153#0", "Item name", "A", "Line 1"},
        {"BT-153", "/BG-25[1]/BG-31/BT-153#0", "Item name", "B", "Line 2"},
        {"BT-131", "/BG-25[1]/BT-131#0", "Net amount", "5", "Line 2"},
        {"BT-131", "/BG-25[1]/BT-131#1", "Net amount", "6", "Line 2"},
        {"BT-1", "/BT-1#0", "Invoice number", "R1", "Invoice"},
        {"BT-9", "BT-9", "Due date", "1.1.2025", "Invoice"},
    };
    EXPECT_EQ(inputs::term_keys(terms), Json::parse(R"({
        "by-id": {"BT-153": "/BG-25[0]/BG-31/BT-153#0", "BT-131": "/BG-25[1]/BT-131#0",
                  "BT-1": "/BT-1#0", "BT-9": "BT-9"},
        "instances": {"BG-25[0]": {"BT-153": "/BG-25[0]/BG-31/BT-153#0"},
                      "BG-25[1]": {"BT-153": "/BG-25[1]/BG-31/BT-153#0",
                                   "BT-131": "/BG-25[1]/BT-131#0"},
                      "BT-1#0": {"BT-1": "/BT-1#0"}}})"));

    morvelpdf_core::Invoice invoice;
    invoice.items.resize(3);
    invoice.items[2].section = "Extra";
    const auto* klassisch = theme::theme("klassisch");
    ASSERT_NE(klassisch, nullptr);
    inputs::Files files;
    const std::optional<Bytes> none;
    const auto d = inputs::build(invoice, *klassisch, {}, terms, {&none, &none, false}, files);
    std::vector<Json> keys;
    for (const auto& row : d["rows"]) keys.push_back(row.value("keys", Json()));
    EXPECT_EQ(keys,
              (std::vector<Json>{
                  d["term_keys"]["instances"]["BG-25[0]"], d["term_keys"]["instances"]["BG-25[1]"],
                  Json(),          // the section's title row
                  Json::object(),  // a line without terms
                  Json(),          // the section's subtotal row
              }));
}

// The inputs' text is what the JSON library's compact dump in ASCII writes,
// byte for byte: escapes, characters beyond ASCII as UTF-16 units, invalid
// UTF-8 replaced, numbers, nesting and key order.
TEST(LayoutInputs, TextAsTheLibraryDumpsIt) {
    const std::string invalid = "a\xff\xc3(b";
    static constexpr char nul_text[] = "nul \0 unit \x1f del \x7f";
    Json nested = Json::object();
    nested["z"] = Json::array({1, -2, 0.1, 1e300, -0.0, 18446744073709551615ull, true, nullptr});
    nested["a"] = Json::object();
    nested[invalid] = invalid;
    nested["empty"] = Json::array();
    const Json cases[] = {
        Json("plain"),
        Json("quote \" backslash \\ slash / tab \t line \n cr \r bs \b ff \f"),
        Json(std::string(nul_text, sizeof nul_text - 1)),
        Json("Größe 3,50\u00a0€ – 日本 😀"),
        Json("\U0010ffff at the end: \u00e9"),
        Json(invalid),
        Json(""),
        Json(42),
        Json(nullptr),
        nested,
        Json::array({nested, Json::array({Json::array()})}),
    };
    for (const auto& value : cases)
        EXPECT_EQ(inputs::text(value),
                  value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace))
            << value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);

    morvelpdf_core::Invoice invoice;
    invoice.seller.name = "Müller \"&\" Söhne";
    invoice.items = {item("A", 100), item(std::nullopt, 5)};
    const auto* klassisch = theme::theme("klassisch");
    ASSERT_NE(klassisch, nullptr);
    inputs::Files files;
    const std::optional<Bytes> none;
    const auto d = inputs::build(invoice, *klassisch, {},
                                 {{"BT-1", "/BT-1#0", "Invoice number", "R\t1", "Invoice"}},
                                 {&none, &none, false}, files);
    EXPECT_EQ(inputs::text(d), d.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace));
}

// The inputs written straight as text are the tree's text, byte for byte:
// real invoices (with their terms, a long one with a line index of its own
// per row), sections, invalid UTF-8, files of every kind and empty lists.
TEST(LayoutInputs, WrittenTextIsTheTreesText) {
    struct Case {
        std::string name;
        morvelpdf_core::Invoice invoice;
        std::vector<terms::Term> terms;
    };
    std::vector<Case> cases;
    const auto sample = [](const std::string& path) {
        std::ifstream in(std::string(TOVIK_ARTEFACTS_DIR) + "/samples/cen-en16931/" + path,
                         std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::pair<std::string, std::string> documents[] = {
        {"example1", sample("ubl/examples/ubl-tc434-example1.xml")},
        {"creditnote1", sample("ubl/examples/ubl-tc434-creditnote1.xml")},
        {"CII example1", sample("cii/examples/CII_example1.xml")},
        {"120 lines", tovik_print_core::testing::long_invoice(120, true)},
    };
    for (const auto& [name, xml] : documents) {
        auto read = tovik_formats::read(xml);
        ASSERT_TRUE(read) << name;
        auto invoice = tovik_print_core::invoice::convert(read->invoice);
        ASSERT_TRUE(invoice) << name;
        cases.push_back({name, std::move(*invoice),
                         tovik_print_core::terms::collect(read->invoice, read->binding)});
    }
    ASSERT_GT(cases.back().terms.size(), 360u);

    Case odd{"sections, invalid UTF-8", {}, {}};
    odd.invoice.seller.name = "M\xfcller \"&\" S\xc3";
    odd.invoice.note = "tab\tline\n";
    odd.invoice.date = "07.03.2025";
    odd.invoice.items = {item("A", 100), item("A\xff", 250), item(std::nullopt, 5), item("B", 7)};
    odd.invoice.items[1].detail = "detail \x01";
    odd.invoice.items[2].description = "bad \xc3( text";
    odd.terms = {{"BT-153", "/BG-25[0]/BG-31/BT-153#0", "Item name", "A\xfe", "Line 1"},
                 {"BT-153", "/BG-25[3]/BG-31/BT-153#0", "Item name", "B", "Line 4"},
                 {"BT-131", "/BG-25[3]/BT-131#0", "Net amount", "5", "Line 4"},
                 {"BT-131", "/BG-25[3]/BT-131#1", "Net amount", "6", "Line 4"},
                 {"BT-9", "BT-9", "Due date", "1.1.2025", "Invoice"}};
    cases.push_back(std::move(odd));
    cases.push_back({"empty", {}, {}});

    const auto* klassisch = theme::theme("klassisch");
    ASSERT_NE(klassisch, nullptr);
    const std::optional<Bytes> xml = Bytes{'<', 'a', '/', '>'}, background = Bytes{1, 2}, none;
    FieldValues values;
    values.set("footer", "Fu\xdf \"zeile\"");
    values.insert("logo", FieldValue{Bytes{9, 8, 7}});
    for (const auto& c : cases)
        for (const bool full : {false, true}) {
            const inputs::Extra extra =
                full ? inputs::Extra{&xml, &background, true} : inputs::Extra{&none, &none, false};
            const FieldValues given = full ? values : FieldValues{};
            inputs::Files tree_files, text_files;
            const auto tree = inputs::text(
                inputs::build(c.invoice, *klassisch, given, c.terms, extra, tree_files));
            const auto text =
                inputs::write(c.invoice, *klassisch, given, c.terms, extra, text_files);
            EXPECT_EQ(text, tree) << c.name << (full ? ", with files" : "");
            EXPECT_EQ(text_files, tree_files) << c.name;
            EXPECT_EQ(text_files.size(), full ? 3u : 0u) << c.name;
        }
}

}  // namespace
