// What the glyph objects of one validation may hold. Each distinct glyph is
// kept until the validation ends; a page that shows every code of many fonts
// in every rendering mode asks for millions of them in a small file. Past the
// glyph budget no more are made, the result says so, and the validation's
// memory stays within a multiple of the file's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <tovik_common/resident.hpp>
#include <zandor_validation/bridge/font.hpp>
#include <zandor_validation/bridge/glyph.hpp>
#include <zandor_validation/bridge/state.hpp>
#include <zandor_validation/validate.hpp>

#include <zandor_parser/testing/glyph_flood.hpp>
#include "bridge_fixture.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::testing;
using zandor_parser::testing::FloodFont;
using zandor_parser::testing::glyph_flood_pdf;
using zandor_parser::testing::GlyphFlood;

const zandor_model::TypeRegistry& flood_registry() {
    static const zandor_model::TypeRegistry r = [] {
        const std::string_view texts[] = {"type Object { } type CosDocument extends Object { }"};
        return *zandor_model::TypeRegistry::from_sources(texts);
    }();
    return r;
}

const std::string GLYPH_ERROR = fmt::format(
    "Budget: mehr als {} Bytes an Glyphenobjekten (eines je Schrift, Darstellungsmodus und "
    "Zeichencode) je Validierung; die Glyphen darüber hinaus sind nicht geprüft",
    bridge::GLYPH_BUDGET_BYTES);

TEST(GlyphBudget, DistinctGlyphsPastTheBudgetAreNotMade) {
    struct Case {
        const char* name;
        GlyphFlood flood;
        bool passed;
    } cases[] = {
        {"20 Type 1 fonts, every code in every mode", {FloodFont::Type1, 20, 8, 256}, false},
        {"1,000 Type 1 fonts, every code in every mode", {FloodFont::Type1, 1000, 8, 256}, true},
        {"100 Type 0 fonts, 2,560 codes in every mode", {FloodFont::Type0, 100, 8, 2560}, true},
    };
    zandor_profile::Profile walk_all;  // walks every object, checks nothing
    walk_all.flavour = "PDFA_2_B";
    for (const Case& c : cases) {
        const std::string pdf = glyph_flood_pdf(c.flood);
        const std::vector<std::uint8_t> bytes(pdf.begin(), pdf.end());
        const std::size_t base = tovik_common::resident::reset_peak();
        const auto r = validate_bytes_with(bytes, walk_all, flood_registry(), Detail::Failures);
        const std::size_t peak = tovik_common::resident::peak_since(base);
        ASSERT_TRUE(r) << c.name;
        EXPECT_EQ(r->errors,
                  c.passed ? std::vector<std::string>{GLYPH_ERROR} : std::vector<std::string>{})
            << c.name;
        EXPECT_EQ(r->compliant, !c.passed) << c.name;
        // The file is some 100 KB; without the budget these took a gigabyte.
        EXPECT_LT(peak, std::max<std::size_t>(20 * pdf.size(), std::size_t{256} << 20))
            << c.name << ": " << (peak >> 20) << " MiB";
    }
}

// A page of one font showing one glyph with each of two million Tj: one
// glyph, but two million text operators and string operands, each walked
// and checked, in a file of some 20 KB. Before the strings of a content
// stream were read again from its bytes, each was held as a record, with an
// entry of the walk's, until the validation ended: 443 MiB.
TEST(GlyphBudget, MillionsOfStringOperandsAreWalkedWithinTheBound) {
    constexpr int SHOWN = 2'000'000;
    const std::string pdf = zandor_parser::testing::one_glyph_tj_page(SHOWN);
    const std::vector<std::uint8_t> bytes(pdf.begin(), pdf.end());
    zandor_profile::Profile strings;
    strings.flavour = "PDFA_2_B";
    zandor_profile::Rule rule;
    rule.object = "CosString";
    rule.id = {"ISO_19005_2", "6.1.6", 1};
    rule.test = "value == 'A'";
    rule.error.message = "not A";
    strings.rules.push_back(rule);
    const std::size_t base = tovik_common::resident::reset_peak();
    const auto r = validate_bytes_with(bytes, strings, flood_registry(), Detail::Failures);
    const std::size_t peak = tovik_common::resident::peak_since(base);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->errors, std::vector<std::string>{});
    EXPECT_TRUE(r->compliant);
    // Every string checked once.
    EXPECT_EQ(r->checks_run, static_cast<std::uint64_t>(SHOWN));
    if (tovik_common::resident::PEAKS_TELL) {
        EXPECT_LT(peak, std::max<std::size_t>(20 * pdf.size(), std::size_t{256} << 20))
            << (peak >> 20) << " MiB";
    }
}

// A string operand is made afresh each time its content is read, and keeps
// the id that stands for it: two pages drawing one stream offer its strings
// as the same objects to the walk, which checks them once.
TEST(GlyphBudget, StringOperandsKeepTheirIdsOverReadings) {
    const Doc doc = load(build_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 4 0 R /Resources << "
         "/Font << /F1 5 0 R >> >> >>",
         stream_object("", "BT /F1 12 Tf (A) Tj (A) Tj ET"),
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents [4 0 R] /Resources << "
         "/Font << /F1 5 0 R >> >> >>"}));
    ASSERT_TRUE(doc);
    bridge::reset_budgets();
    bridge::font::reset_state();
    const auto pages = pd_document(doc)->linked("pages");
    ASSERT_EQ(pages.size(), 2u);
    std::vector<std::vector<std::uint64_t>> ids;
    std::vector<std::vector<ModelHandle>> held;  // so that no record's address is reused
    for (const ModelHandle& page : pages) {
        const auto& ops = held.emplace_back(child(page, "contentStream")->linked("operators"));
        ASSERT_EQ(ops.size(), 5u);
        ids.push_back({child(ops[2], "showString")->id(), child(ops[3], "showString")->id()});
    }
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_NE(ids[0][0], ids[0][1]);
    bridge::release_decoded_content();
}

// The same page with each glyph shown by TJ of a one-string array, as many
// times as the work budget lets a validation read (each weighs 4, read
// twice): a million and a half arrays and strings in them, each walked and
// checked once, in a file of some 27 KB. Before array operands were read
// again from the bytes, each array and its string were held as records,
// with entries of the walk's, until the validation ended.
TEST(GlyphBudget, MillionsOfArrayOperandsAreWalkedWithinTheBound) {
    constexpr int SHOWN = 1'500'000;
    const std::string pdf = zandor_parser::testing::one_glyph_tj_page(SHOWN, true);
    const std::vector<std::uint8_t> bytes(pdf.begin(), pdf.end());
    zandor_profile::Profile rules;
    rules.flavour = "PDFA_2_B";
    zandor_profile::Rule string;
    string.object = "CosString";
    string.id = {"ISO_19005_2", "6.1.6", 1};
    string.test = "value == 'A'";
    string.error.message = "not A";
    rules.rules.push_back(string);
    zandor_profile::Rule array;
    array.object = "CosArray";
    array.id = {"ISO_19005_2", "6.1.7", 1};
    array.test = "size > 0";
    array.error.message = "empty";
    rules.rules.push_back(array);
    const std::size_t base = tovik_common::resident::reset_peak();
    const auto r = validate_bytes_with(bytes, rules, flood_registry(), Detail::Failures);
    const std::size_t peak = tovik_common::resident::peak_since(base);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->errors, std::vector<std::string>{});
    EXPECT_TRUE(r->compliant);
    // Every array and every string checked once (with the pages' Kids and
    // the page's MediaBox).
    EXPECT_EQ(r->checks_run, static_cast<std::uint64_t>(2 * SHOWN + 2));
    if (tovik_common::resident::PEAKS_TELL) {
        EXPECT_LT(peak, std::max<std::size_t>(20 * pdf.size(), std::size_t{256} << 20))
            << (peak >> 20) << " MiB";
    }
}

// An array operand and its strings are made afresh each time their content
// is read, and keep the ids that stand for them: two pages drawing one
// stream offer them as the same objects to the walk.
TEST(GlyphBudget, ArrayOperandsAndTheirStringsKeepTheirIdsOverReadings) {
    const Doc doc = load(build_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 4 0 R /Resources << "
         "/Font << /F1 5 0 R >> >> >>",
         stream_object("", "BT /F1 12 Tf [(A) -5 (A)] TJ [(A)] TJ ET"),
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents [4 0 R] /Resources << "
         "/Font << /F1 5 0 R >> >> >>"}));
    ASSERT_TRUE(doc);
    bridge::reset_budgets();
    bridge::font::reset_state();
    const auto pages = pd_document(doc)->linked("pages");
    ASSERT_EQ(pages.size(), 2u);
    std::vector<std::vector<std::uint64_t>> ids;
    std::vector<std::vector<ModelHandle>> held;  // so that no record's address is reused
    for (const ModelHandle& page : pages) {
        auto& kept = held.emplace_back(child(page, "contentStream")->linked("operators"));
        ASSERT_EQ(kept.size(), 5u);
        std::vector<std::uint64_t>& page_ids = ids.emplace_back();
        for (std::size_t op : {2u, 3u}) {
            const ModelHandle array = child(kept[op], "specialStrings");
            ASSERT_TRUE(array);
            page_ids.push_back(array->id());
            for (const ModelHandle& element : array->linked("elements")) {
                kept.push_back(element);
                if (element->type_name() == "CosString") page_ids.push_back(element->id());
            }
        }
    }
    ASSERT_EQ(ids[0].size(), 5u);  // two arrays, three strings
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(std::set<std::uint64_t>(ids[0].begin(), ids[0].end()).size(), ids[0].size());
    bridge::release_decoded_content();
}

// Past the budget a glyph met before is still linked; a new one is not made.
TEST(GlyphBudget, GlyphsMadeBeforeTheBudgetPassedAreStillLinked) {
    const Doc doc = load(build_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 4 0 R /Resources << "
         "/Font << /F1 5 0 R >> >> >>",
         stream_object("", "BT /F1 12 Tf (AB) Tj ET"),
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 7 0 R /Resources << "
         "/Font << /F1 5 0 R >> >> >>",
         stream_object("", "BT /F1 12 Tf (ABCA) Tj 1 Tr (A) Tj ET")}));
    ASSERT_TRUE(doc);
    bridge::reset_budgets();
    bridge::font::reset_state();
    const auto pages = pd_document(doc)->linked("pages");
    ASSERT_EQ(pages.size(), 2u);
    const auto first =
        child(child(pages[0], "contentStream"), "operators", 2)->linked("usedGlyphs");
    ASSERT_EQ(first.size(), 2u);
    EXPECT_FALSE(bridge::GLYPH_BUDGET_PASSED);
    // Then the budget is spent: of (ABCA) the C is not made, nor the A of mode 1.
    bridge::GLYPH_BUDGET_LEFT = 0;
    const auto ops = child(pages[1], "contentStream")->linked("operators");
    ASSERT_EQ(ops.size(), 6u);
    EXPECT_TRUE(bridge::GLYPH_BUDGET_PASSED);
    EXPECT_EQ(ops[2]->linked("usedGlyphs"),
              (std::vector<ModelHandle>{first[0], first[1], first[0]}));
    EXPECT_EQ(ops[4]->type_name(), "Op_Tj");
    EXPECT_EQ(count(ops[4], "usedGlyphs"), 0u);
    EXPECT_EQ(bridge::budget_errors(), std::vector<std::string>{GLYPH_ERROR});
    bridge::reset_budgets();
    bridge::release_decoded_content();
}

// A text operator painting with plain colour spaces is made, glyphs and all,
// when the walk takes it, not when the stream's operators are first listed:
// a page of millions of text operators is not held as objects at once.
TEST(GlyphBudget, TextOperatorsAreMadeAsTheWalkTakesThem) {
    const Doc doc = load(build_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 4 0 R /Resources << "
         "/Font << /F1 5 0 R >> >> >>",
         stream_object("", "BT /F1 12 Tf (A) Tj [(B)] TJ ET"),
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"}));
    ASSERT_TRUE(doc);
    bridge::reset_budgets();
    bridge::font::reset_state();
    const ModelHandle stream = child(child(pd_document(doc), "pages"), "contentStream");
    const auto operators = stream->linked_one_by_one("operators");
    ASSERT_TRUE(operators);
    // The glyph names recorded as used with the font so far.
    const auto font =
        doc->resolve(zandor_parser::object::CosValue(zandor_parser::object::ObjRef{5, 0}))
            .dict_ptr();
    const auto used = [&] {
        const auto* usage = bridge::font::used_glyphs(font.get());
        return usage ? usage->names : std::set<std::string>{};
    };
    ModelHandle op;
    EXPECT_EQ(used(), std::set<std::string>{});
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(operators->next(op));  // BT, Tf, Tj
    EXPECT_EQ(op->type_name(), "Op_Tj");
    EXPECT_EQ(used(), std::set<std::string>{"A"});
    ASSERT_TRUE(operators->next(op));
    EXPECT_EQ(op->type_name(), "Op_TJ_Big");
    EXPECT_EQ(used(), (std::set<std::string>{"A", "B"}));
    EXPECT_EQ(prop(child(op, "usedGlyphs"), "name"), "Str(\"B\")");
    bridge::release_decoded_content();
}

}  // namespace
