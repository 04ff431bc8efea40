// The budgets of one validation over hostile content: decoded bytes (content is decoded once,
// whatever asks for it) and the nesting of saved graphics states. Each passed budget is one
// error of the result.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <set>

#include <tovik_common/resident.hpp>
#include <zandor_validation/bridge/font.hpp>
#include <zandor_validation/bridge/state.hpp>
#include <zandor_validation/validate.hpp>

#include "bridge_fixture.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::testing;

std::string budget_deflated(const std::string& in) {
    uLongf size = compressBound(in.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(in.data()), in.size(), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

std::vector<std::string> budget_page(const std::string& content_stream) {
    return {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 4 0 R "
            "/Resources << >> >>",
            content_stream};
}

const zandor_model::TypeRegistry& budget_registry() {
    static const zandor_model::TypeRegistry r = [] {
        const std::string_view texts[] = {"type Object { } type CosDocument extends Object { }"};
        return *zandor_model::TypeRegistry::from_sources(texts);
    }();
    return r;
}

// Walks every object; nothing is checked.
zandor_profile::Profile budget_profile() {
    zandor_profile::Profile p;
    p.flavour = "PDFA_2_B";
    return p;
}

std::vector<std::string> budget_errors_of(const std::string& pdf) {
    const std::vector<std::uint8_t> bytes(pdf.begin(), pdf.end());
    auto r = validate_bytes_with(bytes, budget_profile(), budget_registry(), Detail::Failures);
    EXPECT_TRUE(r) << (r ? "" : r.error().display());
    if (!r) return {};
    std::vector<std::string> out;
    for (const std::string& e : r->errors)
        if (e.starts_with("Budget: ")) out.push_back(e);
    EXPECT_EQ(r->compliant, out.empty());
    return out;
}

TEST(ContentBudget, ContentIsDecodedOncePerValidation) {
    std::string content = "q 1 0 0 1 0 0 cm /F1 12 Tf 0 0 m 5 5 l S Q\n";
    for (int i = 0; i < 6; ++i) content += content;
    const std::string compressed = budget_deflated(content);
    const Doc doc = load(
        build_pdf(budget_page("<< /Length " + std::to_string(compressed.size()) +
                              " /Filter /FlateDecode >>\nstream\n" + compressed + "\nendstream")));
    ASSERT_TRUE(doc);
    bridge::reset_budgets();
    // The operators, the resource names and the transparency walk all read the page's content.
    const ModelHandle page = child(pd_document(doc), "pages");
    EXPECT_EQ(prop(page, "containsTransparency"), prop(page, "containsTransparency"));
    const ModelHandle stream = child(page, "contentStream");
    EXPECT_NE(prop(stream, "undefinedResourceNames"), "none");
    EXPECT_GT(count(stream, "operators"), 0u);
    EXPECT_GT(count(child(page, "contentStream"), "operators"), 0u);
    EXPECT_EQ(bridge::DECODE_BUDGET_TOTAL - bridge::DECODE_BUDGET_LEFT, content.size());
    bridge::release_decoded_content();
}

TEST(ContentBudget, PassedBudgetsAreErrorsOfTheResult) {
    const std::string decode_error = fmt::format(
        "Budget: dekodierte Daten größer als {} Bytes je Validierung oder {} Bytes je Stream; "
        "die Streams darüber hinaus sind nicht geprüft",
        bridge::DECODE_BUDGET_TOTAL, bridge::DECODE_BUDGET_STREAM);
    const std::string depth_error = fmt::format(
        "Budget: Grafikzustand tiefer als {} Ebenen verschachtelt (q); die Zustände darüber "
        "hinaus sind nicht verfolgt",
        bridge::GSTATE_DEPTH_BUDGET);
    // Zeros compressed twice: a few hundred kilobytes past the limit of one stream.
    const std::string bomb =
        budget_deflated(budget_deflated(std::string(bridge::DECODE_BUDGET_STREAM + 1, 0)));
    std::string spaced_q;
    for (std::size_t i = 0; i < 200'000; ++i) spaced_q += "q ";
    struct Case {
        const char* name;
        std::string stream;
        std::vector<std::string> errors;
    } cases[] = {
        {"a page of plain content", stream_object("", "q 0 0 m 1 1 l S Q"), {}},
        {"a page Flate-compressed twice past the stream limit",
         "<< /Length " + std::to_string(bomb.size()) +
             " /Filter [/FlateDecode /FlateDecode] >>\nstream\n" + bomb + "\nendstream",
         {decode_error}},
        {"200,000 nested q", stream_object("", spaced_q), {depth_error}},
        {"q nested as deep as the budget",
         stream_object("",
                       [] {
                           std::string s;
                           for (std::size_t i = 0; i < bridge::GSTATE_DEPTH_BUDGET; ++i) s += "q ";
                           return s;
                       }()),
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(budget_errors_of(build_pdf(budget_page(c.stream))), c.errors) << c.name;
}

// "0 0 m 1 1 l S" as often as asked: three operators and seven tokens each.
std::string strokes(std::size_t count) {
    std::string content;
    for (std::size_t i = 0; i < count; ++i) content += "0 0 m 1 1 l S\n";
    return content;
}

std::size_t work_used() { return bridge::WORK_BUDGET_TOKENS - bridge::WORK_BUDGET_LEFT; }

TEST(ContentBudget, ContentIsTokenizedOnceAndEveryWalkIsCharged) {
    const std::size_t operators = 3 * 40;
    const std::size_t tokens = 7 * 40;
    const Doc doc = load(build_pdf(budget_page(stream_object("", strokes(40)))));
    ASSERT_TRUE(doc);
    bridge::reset_budgets();
    const ModelHandle page = child(pd_document(doc), "pages");
    EXPECT_EQ(prop(page, "containsTransparency"), "Bool(false)");
    // Tokenizing, then the transparency walk; a second question is answered without one.
    EXPECT_EQ(work_used(), 2 * tokens);
    EXPECT_EQ(prop(page, "containsTransparency"), "Bool(false)");
    EXPECT_EQ(work_used(), 2 * tokens);
    const ModelHandle stream = child(page, "contentStream");
    EXPECT_EQ(prop(stream, "undefinedResourceNames"), "Str(\"\")");
    EXPECT_EQ(work_used(), 3 * tokens);
    // Each walk over the operator objects is charged, with the second reading of its tokens
    // that makes the objects left for later.
    EXPECT_EQ(count(stream, "operators"), operators);
    EXPECT_EQ(count(stream, "operators"), operators);
    EXPECT_EQ(work_used(), 7 * tokens);
    EXPECT_FALSE(bridge::WORK_BUDGET_PASSED);
    bridge::release_decoded_content();
}

TEST(ContentBudget, OperatorsPastTheWorkBudgetAreNotWalked) {
    const std::size_t operators = 3 * 40;
    const std::size_t tokens = 7 * 40;
    struct Case {
        std::size_t left;
        std::size_t walked;  // operator objects given
        bool passed;
    } cases[] = {
        {3 * tokens, operators, false},  // tokenizing, then the walk and its second reading
        {tokens + 2 * 7, 3, true},       // one stroke's operators and operands, read twice
        {tokens + 2 * 10, 4, true},      // and the operands and operator of the next moveto
        {tokens, 0, true},
        {tokens - 1, 0, true},  // too many to tokenize: no tokens at all
    };
    const std::string work_error = fmt::format(
        "Budget: mehr als {} Inhaltselemente (Operatoren, Operanden, Array-Elemente und "
        "gezeigte Zeichen, bei jedem Lesen eines Inhalts gezählt) je Validierung gelesen; die "
        "Inhalte darüber hinaus sind nicht geprüft",
        bridge::WORK_BUDGET_TOKENS);
    const std::string pdf = build_pdf(budget_page(stream_object("", strokes(40))));
    for (const Case& c : cases) {
        const Doc doc = load(pdf);
        ASSERT_TRUE(doc);
        bridge::reset_budgets();
        bridge::WORK_BUDGET_LEFT = c.left;
        const ModelHandle stream = child(child(pd_document(doc), "pages"), "contentStream");
        EXPECT_EQ(count(stream, "operators"), c.walked) << c.left;
        EXPECT_EQ(bridge::WORK_BUDGET_PASSED, c.passed) << c.left;
        EXPECT_EQ(bridge::budget_errors(),
                  c.passed ? std::vector<std::string>{work_error} : std::vector<std::string>{})
            << c.left;
        bridge::release_decoded_content();
    }
    bridge::reset_budgets();
}

TEST(ContentBudget, ContentSharedByPagesIsWalkedOnce) {
    // Thirty pages draw object 4; two more start with it and go on with a
    // transparent fill (object 5) or an opaque one (object 6).
    const std::size_t shared_pages = 30;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "",
                                        "",
                                        stream_object("", strokes(40)),
                                        stream_object("", "/Half gs 0 0 1 1 re f"),
                                        stream_object("", "0 0 1 1 re f")};
    std::string kids;
    auto add_page = [&](const std::string& contents) {
        kids += std::to_string(objects.size() + 1) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents " +
                          contents + " >>");
    };
    for (std::size_t i = 0; i < shared_pages; ++i) add_page("4 0 R");
    add_page("[4 0 R 5 0 R]");
    add_page("[4 0 R 6 0 R]");
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(shared_pages + 2) +
                 " /Resources << /ExtGState << /Half << /ca 0.5 >> >> >> >>";
    objects[2] = "<< /Unused true >>";
    const Doc doc = load(build_pdf(objects));
    ASSERT_TRUE(doc);
    bridge::reset_budgets();
    const auto pages = pd_document(doc)->linked("pages");
    ASSERT_EQ(pages.size(), shared_pages + 2);
    for (std::size_t i = 0; i < shared_pages; ++i)
        EXPECT_EQ(prop(pages[i], "containsTransparency"), "Bool(false)") << i;
    // Tokenized once and walked once, whatever the number of pages.
    EXPECT_EQ(work_used(), 2 * 7 * 40);
    EXPECT_EQ(prop(pages[shared_pages], "containsTransparency"), "Bool(true)");
    EXPECT_EQ(prop(pages[shared_pages + 1], "containsTransparency"), "Bool(false)");
    bridge::release_decoded_content();
}

TEST(ContentBudget, NestingLevelsPastTheBudgetAreStillCounted) {
    std::string content;
    for (std::size_t i = 0; i < bridge::GSTATE_DEPTH_BUDGET + 10; ++i) content += "q ";
    content += "Q Q q";
    const Doc doc = load(build_pdf(budget_page(stream_object("", content))));
    bridge::reset_budgets();
    const auto ops = child(child(pd_document(doc), "pages"), "contentStream")->linked("operators");
    ASSERT_EQ(ops.size(), bridge::GSTATE_DEPTH_BUDGET + 13);
    // The deepest q, and the q after two Q: levels past the budget pair as ever.
    EXPECT_EQ(prop(ops[bridge::GSTATE_DEPTH_BUDGET + 9], "nestingLevel"),
              fmt::format("Int({})", bridge::GSTATE_DEPTH_BUDGET + 10));
    EXPECT_EQ(prop(ops.back(), "nestingLevel"),
              fmt::format("Int({})", bridge::GSTATE_DEPTH_BUDGET + 9));
    EXPECT_TRUE(bridge::GSTATE_DEPTH_PASSED);
    bridge::reset_budgets();
    bridge::release_decoded_content();
}

}  // namespace

namespace {

std::string repeated(std::string_view part, std::size_t bytes) {
    std::string out;
    out.reserve(bytes + part.size());
    while (out.size() < bytes) out += part;
    return out;
}

}  // namespace

// One operator carrying megabytes (a shown string, a TJ or dash array, a run
// of operands) costs what the content's bytes do, not what it would take to
// make an object of every element, and ends with the budget's error.
TEST(ContentBudget, OneOperatorCarryingMegabytesEndsWithTheBudget) {
    const std::size_t size = std::size_t{8} << 20;
    const std::string operator_error = fmt::format(
        "Budget: ein Operator trägt mehr als {} Operanden, Array-Elemente oder gezeigte Zeichen; "
        "der Inhalt ab diesem Operator ist nicht geprüft",
        bridge::OPERATOR_TOKENS_BUDGET);
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"a shown string", "BT /F1 12 Tf (" + std::string(size, 'A') + ") Tj ET"},
        {"a TJ array", "BT /F1 12 Tf [" + repeated("(A)", size) + "] TJ ET"},
        {"a dash array", "[" + repeated("1 ", size) + "] 0 d"},
        {"operands before a moveto", repeated("0 ", size) + "m"},
    };
    for (Case& c : cases) {
        const std::string twice = budget_deflated(budget_deflated(c.content));
        c.content = {};
        const std::string pdf = build_pdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 4 0 R /Resources << "
             "/Font << /F1 5 0 R >> >> >>",
             "<< /Length " + std::to_string(twice.size()) +
                 " /Filter [/FlateDecode /FlateDecode] >>\nstream\n" + twice + "\nendstream",
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
        const std::size_t base = tovik_common::resident::reset_peak();
        EXPECT_EQ(budget_errors_of(pdf), std::vector<std::string>{operator_error}) << c.name;
        // The decoded content and its tape, with room to spare.
        EXPECT_LT(tovik_common::resident::peak_since(base), std::size_t{200} << 20) << c.name;
    }
}

// Showing a code again links the glyph object made the first time.
TEST(ContentBudget, GlyphsShownAgainAreMadeOnce) {
    const Doc doc = load(build_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 4 0 R /Resources << "
         "/Font << /F1 5 0 R >> >> >>",
         stream_object("", "BT /F1 12 Tf " + repeated("(ABAB) Tj ", 10 * 4000) + "ET"),
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}));
    ASSERT_TRUE(doc);
    bridge::reset_budgets();
    bridge::font::reset_state();
    std::set<const ModelObject*> distinct;
    std::size_t shown = 0;
    for (const ModelHandle& op :
         child(child(pd_document(doc), "pages"), "contentStream")->linked("operators"))
        if (op->type_name() == "Op_Tj")
            for (const ModelHandle& glyph : op->linked("usedGlyphs")) {
                distinct.insert(glyph.get());
                ++shown;
            }
    EXPECT_EQ(shown, 4u * 4000);
    EXPECT_EQ(distinct.size(), 2u);
    bridge::release_decoded_content();
}

// A text operator showing more than one operator may carry keeps its object, with its string
// and font but no glyphs; the content after it is left unread.
TEST(ContentBudget, ATextOperatorShowingTooMuchEndsTheWalk) {
    const std::size_t too_many = bridge::OPERATOR_TOKENS_BUDGET + 1;
    struct Case {
        const char* name;
        std::string shown;
        std::size_t glyphs;  // of the text operator
        std::size_t after;   // operators read after it
    } cases[] = {
        {"as many as one may carry", "(" + std::string(too_many - 1, 'A') + ") Tj", too_many - 1,
         3},
        {"one more in a string", "(" + std::string(too_many, 'A') + ") Tj", 0, 0},
        {"one more over the strings of a TJ",
         "[(" + std::string(too_many / 2, 'A') + ") -5 (" +
             std::string(too_many - too_many / 2, 'B') + ")] TJ",
         0, 0},
    };
    for (const Case& c : cases) {
        const Doc doc = load(build_pdf(
            {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Contents 4 0 R /Resources << "
             "/Font << /F1 5 0 R >> >> >>",
             stream_object("", "BT /F1 12 Tf " + c.shown + " (B) Tj ET Q"),
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}));
        ASSERT_TRUE(doc);
        bridge::reset_budgets();
        bridge::font::reset_state();
        const auto ops =
            child(child(pd_document(doc), "pages"), "contentStream")->linked("operators");
        ASSERT_EQ(ops.size(), 3 + c.after) << c.name;
        EXPECT_EQ(count(ops[2], "usedGlyphs"), c.glyphs) << c.name;
        EXPECT_EQ(count(ops[2], "font"), 1u) << c.name;
        EXPECT_EQ(bridge::OPERATOR_BUDGET_PASSED, c.after == 0) << c.name;
        bridge::release_decoded_content();
    }
    bridge::reset_budgets();
}
