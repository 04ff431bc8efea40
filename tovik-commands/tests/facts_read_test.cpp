// The facts of a document, read in one walk of the invoice, against the walks
// of the whole form model, on the published examples and on a generated
// invoice of some hundred lines, some with placeholders or without values or
// groups they need.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tovik_commands/facts.hpp>
#include <tovik_format_en16931/form.hpp>
#include <tovik_formats.hpp>

#include "support.hpp"

namespace facts_read_test {

namespace fs = std::filesystem;
using tovik_commands::facts::Facts;
using tovik_commands::facts::TermMeta;

// The three lists as the walks of the whole form give them, each term once:
// `empty` and `placeholders` in form order of first appearance with the first
// value of each term.
struct ByForm {
    std::vector<std::string> empty;
    std::set<std::string, std::less<>> stated;
    std::vector<std::pair<std::string, std::string>> placeholders;
};

ByForm by_form(std::string_view text) {
    ByForm out;
    auto read = tovik_formats::read(text);
    if (!read) return out;
    const auto form = tovik_format_en16931::form::FormGroup::build(read->invoice, read->binding);
    std::vector<const TermMeta*> empty;
    tovik_commands::facts::empty_terms(form, empty);
    for (const auto* t : empty) {
        if (std::find(out.empty.begin(), out.empty.end(), t->id) == out.empty.end())
            out.empty.emplace_back(t->id);
    }
    tovik_commands::facts::stated_terms(form, out.stated);
    std::vector<std::pair<const TermMeta*, std::string>> placeholders;
    tovik_commands::facts::placeholder_terms(form, placeholders);
    for (const auto& [t, value] : placeholders) {
        if (std::none_of(out.placeholders.begin(), out.placeholders.end(),
                         [&](const auto& q) { return q.first == t->id; }))
            out.placeholders.emplace_back(t->id, value);
    }
    return out;
}

void expect_as_by_form(const Facts& facts, const ByForm& expected) {
    std::vector<std::string> empty;
    for (const auto* t : facts.empty) empty.emplace_back(t->id);
    EXPECT_EQ(empty, expected.empty);
    EXPECT_EQ(facts.stated, expected.stated);
    std::vector<std::pair<std::string, std::string>> placeholders;
    for (const auto& [t, value] : facts.placeholders) placeholders.emplace_back(t->id, value);
    EXPECT_EQ(placeholders, expected.placeholders);
}

// The first element of `text` from `start` ("<cac:Price>") to its end tag.
std::string element(std::string_view text, std::string_view start, std::size_t from = 0) {
    const std::size_t at = text.find(start, from);
    std::string end = std::string(start);
    end.insert(1, "/");
    return std::string(text.substr(at, text.find(end, at) + end.size() - at));
}

bool has(const std::vector<std::string>& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The documents of a published file: the file itself, or for a file of rule
// tests the invoices and credit notes it holds.
std::vector<std::string> documents(const fs::path& path) {
    std::string text = commands_test::read_file(path);
    if (text.find("<testSet") == std::string::npos) return {std::move(text)};
    std::vector<std::string> out;
    for (std::string_view root : {"Invoice", "CreditNote"}) {
        const std::string start = "<" + std::string(root) + " ";
        const std::string end = "</" + std::string(root) + ">";
        for (std::size_t at = text.find(start); at != std::string::npos;
             at = text.find(start, at + 1)) {
            const std::size_t stop = text.find(end, at);
            if (stop == std::string::npos) break;
            out.push_back(text.substr(at, stop + end.size() - at));
        }
    }
    return out;
}

TEST(FactsRead, AsTheWholeFormOnThePublishedExamples) {
    const fs::path root = fs::path(TOVIK_ARTEFACTS_DIR) / "samples";
    const fs::path dirs[] = {root / "cen-en16931" / "ubl" / "examples",
                             root / "cen-en16931" / "cii" / "examples",
                             root / "cen-en16931" / "test" / "testfiles",
                             root / "cen-en16931" / "test" / "Invoice-unit-UBL",
                             root / "cen-en16931" / "test" / "CreditNote-unit-UBL",
                             root / "peppol-bis-billing-3" / "examples"};
    std::size_t read = 0;
    std::size_t with_empty = 0;
    for (const auto& dir : dirs) {
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
            const auto texts = documents(entry.path());
            for (std::size_t i = 0; i < texts.size(); ++i) {
                SCOPED_TRACE(entry.path().filename().string() + " #" + std::to_string(i));
                const std::string& text = texts[i];
                auto invoice = tovik_formats::read(text);
                if (!invoice) continue;
                const Facts facts = Facts::read(text);
                const ByForm expected = by_form(text);
                expect_as_by_form(facts, expected);
                EXPECT_EQ(facts.lines, invoice->invoice.lines.size());
                ++read;
                if (!expected.empty.empty()) ++with_empty;
            }
        }
    }
    EXPECT_GE(read, 100u);
    // The rule tests lack required terms, in groups present and absent.
    EXPECT_GE(with_empty, 40u);
}

// The published UBL example with `count` lines made from its first line, each
// `variants[i % variants.size()]` applied to line i, numbered from 1 except
// the line numbered "ENTWURF"; without the seller, the buyer without an
// address, and the invoice number a placeholder.
std::string generated(std::size_t count,
                      const std::vector<std::pair<std::string, std::string>>& variants,
                      std::size_t frame) {
    const std::string example = commands_test::ubl_sample();
    const std::size_t first = example.find("<cac:InvoiceLine>");
    const std::string line = element(example, "<cac:InvoiceLine>");
    std::string head = example.substr(0, first);
    head.replace(head.find("<cbc:ID>12115118</cbc:ID>"), 25, "<cbc:ID>ENTWURF</cbc:ID>");
    const std::string address =
        element(head, "<cac:PostalAddress>", head.find("<cac:AccountingCustomerParty>"));
    head.erase(head.find(address), address.size());
    const std::string seller = element(head, "<cac:AccountingSupplierParty>");
    head.erase(head.find(seller), seller.size());
    std::string text = head;
    for (std::size_t i = 0; i < count; ++i) {
        std::string l = line;
        const auto& [from, to] = variants[i % variants.size()];
        if (!from.empty()) {
            const std::size_t at = l.find(from);
            if (at == std::string::npos) ADD_FAILURE() << "no " << from << " in the line";
            l.replace(at, from.size(), to);
        }
        const std::string id = i == frame ? "ENTWURF" : std::to_string(i + 1);
        l.replace(l.find("<cbc:ID>1</cbc:ID>"), 18, "<cbc:ID>" + id + "</cbc:ID>");
        text += l;
        text += "\n    ";
    }
    text += "</Invoice>\n";
    return text;
}

TEST(FactsRead, AsTheWholeFormOnAGeneratedInvoice) {
    const std::string example = commands_test::ubl_sample();
    const std::string price = element(example, "<cac:Price>");
    const std::string category = element(example, "<cac:ClassifiedTaxCategory>");
    const std::string item = element(example, "<cac:Item>");
    const std::string name = "<cbc:Name>PATAT FRITES 10MM 10KG</cbc:Name>";
    const std::string amount = "<cbc:LineExtensionAmount";
    const std::vector<std::pair<std::string, std::string>> variants = {
        {"", ""},
        // Placeholders: the item name, twice with different words, a note,
        // an allowance's reason.
        {name, "<cbc:Name>Position</cbc:Name>"},
        {"<cbc:InvoicedQuantity", "<cbc:Note> Ort </cbc:Note><cbc:InvoicedQuantity"},
        {name, "<cbc:Name>Käufer</cbc:Name>"},
        {amount,
         "<cac:AllowanceCharge><cbc:ChargeIndicator>false</cbc:ChargeIndicator>"
         "<cbc:AllowanceChargeReason>Straße</cbc:AllowanceChargeReason>"
         "<cbc:Amount currencyID=\"EUR\">1.00</cbc:Amount></cac:AllowanceCharge>" +
             amount},
        // Without required values or groups: the item with the VAT category
        // in it, the item name, the price, the VAT category.
        {item, ""},
        {name, ""},
        {name, "<cbc:Name></cbc:Name>"},
        {price, ""},
        {category, ""},
    };
    const std::size_t count = 300;
    const std::size_t frame = 40;
    const std::string text = generated(count, variants, frame);
    const Facts facts = Facts::read(text);
    const ByForm expected = by_form(text);
    expect_as_by_form(facts, expected);

    // The invoice holds what it is made for.
    for (std::string_view id : {"BT-153", "BT-146", "BT-151", "BT-55", "BT-27", "BT-40"})
        EXPECT_TRUE(has(expected.empty, id)) << id;
    const std::vector<std::pair<std::string, std::string>> first_placeholders = {
        {"BT-1", "ENTWURF"},
        {"BT-153", "Position"},
        {"BT-127", "Ort"},
        {"BT-139", "Straße"},
        {"BT-126", "ENTWURF"}};
    for (const auto& p : first_placeholders) {
        EXPECT_NE(std::find(expected.placeholders.begin(), expected.placeholders.end(), p),
                  expected.placeholders.end())
            << p.first << " " << p.second;
    }
    EXPECT_EQ(facts.lines, count);
    EXPECT_EQ(facts.next_line, std::to_string(count + 1));
    EXPECT_EQ(facts.frame_line, "ENTWURF");
    EXPECT_EQ(facts.total, "250.33");
}

}  // namespace facts_read_test
