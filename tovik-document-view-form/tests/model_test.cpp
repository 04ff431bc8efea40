// The form's model helpers headless: the section split of real invoices and of
// made-up roots, the facts of a build, new lines, offers, keys and places.

#include <tovik_document_view_form/added.hpp>
#include <tovik_document_view_form/build.hpp>
#include <tovik_document_view_form/keys.hpp>
#include <tovik_document_view_form/offer.hpp>
#include <tovik_document_view_form/place.hpp>
#include <tovik_document_view_form/sections.hpp>

#include "fixture.hpp"

#include <fmt/format.h>

namespace {

using namespace tovik_document_view_form;
using tovik_format_en16931::form::FormField;
using tovik_format_en16931::form::FormGroup;
using tovik_format_en16931::term_meta::GroupMeta;
using tovik_format_en16931::term_meta::TermMeta;
using tovik_xml_patch::remap::Remap;

// The split written out: one line per section, "title filled/total: ids".
std::string split_text(const FormGroup& root) {
    std::string out;
    for (const auto& s : sections::split(root)) {
        out += fmt::format("{} {}/{}:", s.title, s.filled, s.total);
        std::string_view last;
        std::size_t repeat = 0;
        auto flush = [&] {
            if (repeat)
                out += repeat > 1 ? fmt::format(" {}x{}", last, repeat) : fmt::format(" {}", last);
        };
        for (std::size_t i : s.groups) {
            const std::string_view id = root.groups[i].meta->id;
            if (id == last) {
                ++repeat;
                continue;
            }
            flush();
            last = id;
            repeat = 1;
        }
        flush();
        out += "\n";
    }
    return out;
}

TEST(Sections, SplitOfTheCenExamples) {
    struct Case {
        const char* file;
        const char* split;
    };
    const Case cases[] = {
        {"ubl/examples/ubl-tc434-example1.xml",
         "Invoice header 7/26: BG-2 BG-1 BG-3\nSeller 7/21: BG-4\nBuyer 7/19: BG-7\n"
         "Other parties 0/14: BG-10 BG-11\nDelivery 0/13: BG-13\nPayment 4/14: BG-16\n"
         "Allowances & charges 0/14: BG-20 BG-21\nTotals 5/10: BG-22\n"
         "VAT breakdown 8/12: BG-23x2\nAttachments 0/6: BG-24\nInvoice lines 180/800: BG-25x20\n"},
        {"cii/examples/CII_example5.xml",
         "Invoice header 21/26: BG-2 BG-1 BG-3\nSeller 19/21: BG-4\nBuyer 17/19: BG-7\n"
         "Other parties 11/14: BG-10 BG-11\nDelivery 12/13: BG-13\nPayment 7/14: BG-16\n"
         "Allowances & charges 14/14: BG-20 BG-21\nTotals 9/10: BG-22\n"
         "VAT breakdown 8/12: BG-23x2\nAttachments 5/6: BG-24\nInvoice lines 62/120: BG-25x3\n"},
        {"ubl/examples/ubl-tc434-creditnote1.xml",
         "Invoice header 7/26: BG-2 BG-1 BG-3\nSeller 11/21: BG-4\nBuyer 11/19: BG-7\n"
         "Other parties 0/14: BG-10 BG-11\nDelivery 2/13: BG-13\nPayment 4/11: BG-16\n"
         "Allowances & charges 0/14: BG-20 BG-21\nTotals 5/10: BG-22\n"
         "VAT breakdown 5/6: BG-23\nAttachments 0/6: BG-24\nInvoice lines 12/40: BG-25\n"},
    };
    for (const auto& c : cases) {
        const auto m = fixture::model(fixture::sample(c.file));
        EXPECT_EQ(split_text(m.root), c.split) << c.file;
    }
}

// A made-up group and terms for roots the real model never gives.
const TermMeta TERM_A{"BT-1", "Invoice number", "", {}, true, false};
const TermMeta TERM_B{"BT-22", "Invoice note", "", {}, false, true};
const GroupMeta ROOT{"", "Invoice", "", {}};
const GroupMeta SELLER{"BG-4", "Seller", "", {}};
const GroupMeta HEADER_NOTE{"BG-1", "Invoice note", "", {}};
const GroupMeta STRANGER{"BG-5", "Seller postal address", "", {}};

FormField field(const TermMeta& t, std::string key, std::vector<std::string> texts) {
    FormField f;
    f.meta = &t;
    f.key = std::move(key);
    for (auto& text : texts) {
        tovik_format_en16931::value::Value v;
        v.text = std::move(text);
        f.values.push_back(std::move(v));
    }
    return f;
}
FormGroup group(const GroupMeta& g, std::string key, std::vector<FormField> fields = {}) {
    FormGroup out;
    out.meta = &g;
    out.key = std::move(key);
    out.fields = std::move(fields);
    return out;
}

TEST(Sections, UnlistedGroupsGoToOtherDetailsInDocumentOrder) {
    FormGroup root =
        group(ROOT, "", {field(TERM_A, "/BT-1", {"7"}), field(TERM_B, "/BT-22", {""})});
    root.groups.push_back(
        group(STRANGER, "/BG-5[0]", {field(TERM_B, "/BG-5[0]/BT-22", {"x", "y"})}));
    root.groups.push_back(group(SELLER, "/BG-4"));
    root.groups.push_back(group(STRANGER, "/BG-5[1]"));
    root.groups.push_back(group(HEADER_NOTE, "/BG-1"));
    const auto split = sections::split(root);
    ASSERT_EQ(split.size(), 12u);
    EXPECT_EQ(split[11].title, "Other details");
    EXPECT_EQ(split[11].groups, (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(split[11].filled, 1u);  // two values of one term count once
    EXPECT_EQ(split[11].total, 1u);
    EXPECT_FALSE(split[11].top_level);
    // The header counts the root's own terms: one with a value, one whose
    // only value is empty text.
    EXPECT_EQ(split[0].groups, (std::vector<std::size_t>{3}));
    EXPECT_EQ(split[0].filled, 1u);
    EXPECT_EQ(split[0].total, 2u);
    EXPECT_EQ(split[1].groups, (std::vector<std::size_t>{1}));
}

TEST(Sections, ARootWithoutGroupsHasElevenSections) {
    const FormGroup root = group(ROOT, "", {field(TERM_A, "/BT-1", {"7"})});
    const auto split = sections::split(root);
    ASSERT_EQ(split.size(), 11u);
    EXPECT_EQ(split[0].title, "Invoice header");
    EXPECT_EQ(split[0].total, 1u);
    EXPECT_EQ(split[10].title, "Invoice lines");
    for (const auto& s : split) EXPECT_TRUE(s.groups.empty());
}

TEST(Build, PlannedInputsCountValuesOfBoundTermsWithoutAttachments) {
    const auto text = fixture::ubl1();
    auto m = fixture::model(text);
    const std::size_t base = build::planned_inputs(m.root, *m.binding);
    auto find = [&](std::string_view key) -> FormField* {
        std::vector<const FormField*> all;
        build::collect_fields(m.root, all);
        for (const FormField* f : all)
            if (f->key == key) return const_cast<FormField*>(f);
        return nullptr;
    };
    // BT-22 of the first note: one value, counted once; with three, three.
    FormField* note = find("/BG-1[0]/BT-22");
    ASSERT_NE(note, nullptr);
    ASSERT_EQ(note->values.size(), 1u);
    note->values.resize(3, note->values.front());
    EXPECT_EQ(build::planned_inputs(m.root, *m.binding), base + 2);
    // An empty field still counts one; BT-21 is not bound in UBL and counts
    // nothing; the attachment content (BT-125) counts nothing either.
    FormField* subject = find("/BG-1[0]/BT-21");
    ASSERT_NE(subject, nullptr);
    EXPECT_FALSE(m.binding->term_path("BT-21").has_value());
    FormField* content = find("/BG-24/BT-125");
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(content->values.empty());
    content->values.resize(2);
    subject->values.resize(4);
    EXPECT_EQ(build::planned_inputs(m.root, *m.binding), base + 2);
}

TEST(Build, CurrenciesAndNewestInstance) {
    const auto text = fixture::ubl1();
    auto read = tovik_formats::read(text);
    ASSERT_TRUE(read);
    const auto currencies = build::currencies(read->invoice);
    EXPECT_EQ(currencies.size(), 1u);  // no VAT accounting currency
    EXPECT_EQ(currencies.at("BT-5"), "EUR");

    const auto m = fixture::model(text);
    EXPECT_EQ(build::newest(m.root, "/BG-25"), "/BG-25[19]");
    EXPECT_EQ(build::newest(m.root, "/BG-23"), "/BG-23[1]");
    EXPECT_EQ(build::newest(m.root, "/BG-25[0]/BG-27"), std::nullopt);
    EXPECT_EQ(build::newest(m.root, "/BG-2"), std::nullopt);  // not repeatable
}

TEST(Added, NewLineTakesTheLastLinesValues) {
    const auto text = fixture::ubl1();
    const auto m = fixture::model(text);
    const auto line = added::new_line(text, m.root);
    EXPECT_EQ(line.identifier, "21");
    EXPECT_EQ(line.name, "New item");
    EXPECT_EQ(line.quantity, "1");
    EXPECT_EQ(line.unit, "EA");
    EXPECT_EQ(line.net_price, "0.00");
    EXPECT_EQ(line.vat_category, "S");
    EXPECT_EQ(line.vat_rate, "6");
}

TEST(Added, NewLineFallsBackToTheBreakdownThenToStandardRate) {
    const auto text = fixture::ubl1();
    auto m = fixture::model(text);
    // Without the lines' VAT the first breakdown with a category answers.
    for (auto& g : m.root.groups) {
        if (g.meta->id == "BG-25")
            for (auto& sub : g.groups)
                if (sub.meta->id == "BG-30")
                    for (auto& f : sub.fields) f.values.clear();
        if (g.key == "/BG-23[0]")
            for (auto& f : g.fields)
                if (f.meta->id == "BT-119") f.values.front().text = "12";
    }
    auto line = added::new_line(text, m.root);
    EXPECT_EQ(line.vat_category, "S");
    EXPECT_EQ(line.vat_rate, "12");
    // The last line's category without a rate: the rate stays absent.
    auto& last = m.root.groups.back();
    for (auto& sub : last.groups)
        if (sub.meta->id == "BG-30")
            for (auto& f : sub.fields)
                if (f.meta->id == "BT-151") {
                    tovik_format_en16931::value::Value v;
                    v.text = "E";
                    f.values.push_back(v);
                }
    line = added::new_line(text, m.root);
    EXPECT_EQ(line.vat_category, "E");
    EXPECT_EQ(line.vat_rate, std::nullopt);

    // No lines, no breakdown, a text that is no invoice.
    const FormGroup bare = group(ROOT, "");
    line = added::new_line("", bare);
    EXPECT_EQ(line.identifier, "1");
    EXPECT_EQ(line.unit, "C62");
    EXPECT_EQ(line.vat_category, "S");
    EXPECT_EQ(line.vat_rate, "19");
}

TEST(Added, TermSkipsBlankFirstValues) {
    FormGroup g = group(STRANGER, "/x", {field(TERM_B, "/x/BT-22", {"  "})});
    g.groups.push_back(group(STRANGER, "/x/y", {field(TERM_B, "/x/y/BT-22", {" deep "})}));
    EXPECT_EQ(added::term(g, "BT-22"), "deep");
    EXPECT_EQ(added::term(g, "BT-1"), std::nullopt);
    EXPECT_EQ(added::case_of(g, "BT-1", "BT-22"), std::nullopt);
}

TEST(Offer, AnswersEveryWordInNameOrId) {
    const offer::Offer iban{"BT-84", "Payment account identifier", false, false};
    const offer::Offer legal{"BT-33", "Seller additional legal information", false, false};
    struct Case {
        const char* query;
        bool iban, legal;
    };
    const Case cases[] = {
        {"", true, true},
        {"   ", true, true},
        {"account", true, false},
        {"bt-3", false, true},
        {"payment 84", true, false},
        {"seller bt-33", false, true},
        {"seller bt-84", false, false},
        {"legal\tinformation", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(offer::answers(c.query, iban), c.iban) << c.query;
        EXPECT_EQ(offer::answers(c.query, legal), c.legal) << c.query;
    }
}

TEST(Keys, FateAcrossRemappings) {
    struct Case {
        std::vector<Remap> remaps;
        const char* key;
        keys::Fate fate;
    };
    using K = keys::Fate::Kind;
    const Case cases[] = {
        {{Remap::after_removal("/BG-25[1]")}, "/BG-25[1]/BT-126#0", {K::Cut, "/BG-25[1]/BT-126#0"}},
        {{Remap::after_removal("/BG-25[1]")},
         "/BG-25[2]/BT-126#0",
         {K::Same, "/BG-25[1]/BT-126#0"}},
        {{Remap::after_removal("/BG-25[1]")},
         "/BG-25[0]/BT-126#0",
         {K::Same, "/BG-25[0]/BT-126#0"}},
        {{Remap::after_value_removal("/BT-22", 0)}, "/BT-22#0", {K::Emptied, "/BT-22#0"}},
        {{Remap::after_value_removal("/BT-22", 0)}, "/BT-22#1", {K::Same, "/BT-22#0"}},
        {{Remap::after_move("/BG-25[2]", 0)}, "/BG-25[2]/BT-1#0", {K::Same, "/BG-25[0]/BT-1#0"}},
        {{Remap::after_move("/BG-25[2]", 0)}, "/BG-25[0]/BT-1#0", {K::Same, "/BG-25[1]/BT-1#0"}},
        {{Remap::after_move("/BG-25[2]", 0)}, "/BG-25[1]", {K::Same, "/BG-25[2]"}},
        {{Remap{Remap::Unchanged{}}}, "/BG-4/BT-27#0", {K::Same, "/BG-4/BT-27#0"}},
        // A later removal decides; a later rename keeps the fate.
        {{Remap::after_removal("/BG-25[1]"), Remap::after_removal("/BG-25[0]")},
         "/BG-25[1]/BT-1#0",
         {K::Cut, "/BG-25[0]/BT-1#0"}},
        {{Remap::after_removal("/BG-25[0]"), Remap::after_value_removal("/BG-25[0]/BT-1", 0)},
         "/BG-25[1]/BT-1#0",
         {K::Emptied, "/BG-25[0]/BT-1#0"}},
        {{Remap::after_value_removal("/BG-25[2]/BT-1", 0), Remap::after_removal("/BG-25[1]")},
         "/BG-25[2]/BT-1#0",
         {K::Emptied, "/BG-25[1]/BT-1#0"}},
        {{}, "/BT-1#0", {K::Same, "/BT-1#0"}},
    };
    for (const auto& c : cases) EXPECT_EQ(keys::moved(c.remaps, c.key), c.fate) << c.key;
}

TEST(Keys, Shorten) {
    const std::string thirty(30, 'a');
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {thirty, thirty},
        {thirty + "b", thirty + "\xE2\x80\xA6"},
        {" one\n\ttwo   three ", "one two three"},
        {" \t\n ", ""},
        {std::string(29, 'x') + "\xC3\xA4\xC3\xA4", std::string(29, 'x') + "\xC3\xA4\xE2\x80\xA6"},
    };
    for (const auto& c : cases) EXPECT_EQ(keys::shorten(c.in), c.out) << c.in;
}

TEST(Place, FieldOfATermOrGroup) {
    const auto m = fixture::model(fixture::ubl1());
    struct Case {
        const char* id;
        const char* key;  // empty: none
    };
    const Case cases[] = {
        {"BG-22", "/BG-22/BT-106"},
        {"BT-131", "/BG-25[0]/BT-131"},
        {"BT-1", "/BT-1"},
        {"BG-25", "/BG-25[0]/BT-126"},
        {"BT-44", "/BG-7/BT-44"},
        {"BG-13", "/BG-13/BT-70"},
        {"BT-999", ""},
    };
    for (const auto& c : cases) {
        const FormField* f = place::field_of(m.root, c.id);
        EXPECT_EQ(f ? f->key : std::string(), c.key) << c.id;
    }
    // A group without fields of its own: the first field of its first
    // subgroup that has fields.
    FormGroup outer = group(STRANGER, "/o");
    outer.groups.push_back(group(SELLER, "/o/a"));
    outer.groups.push_back(group(HEADER_NOTE, "/o/b", {field(TERM_B, "/o/b/BT-22", {})}));
    const FormField* f = place::field_of(outer, "BG-5");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->key, "/o/b/BT-22");
}

}  // namespace
