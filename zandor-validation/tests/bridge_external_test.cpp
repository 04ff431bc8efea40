#include <thread>

#include <zandor_validation/bridge/external.hpp>
#include <zandor_validation/bridge/state.hpp>
#include <zandor_validation/validate.hpp>

#include "../src/bridge/bridge.hpp"
#include "bridge_fixture.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::testing;
namespace external = bridge::external;

// Test profiles: a document is "PDF/A-n" when its catalog /Version is the
// name n, and every embedded file in it must itself pass.
constexpr std::string_view DEFINITIONS =
    "type Object { } type CosDocument extends Object { } type PDDocument extends Object { } "
    "type EmbeddedFile extends Object { }";

std::string profile_text(std::string_view flavour, std::string_view version,
                         std::string_view embedded_property) {
    return fmt::format(
        "<profile flavour='{}'><rules>"
        "<rule object='PDDocument'><id specification='S' clause='1' testNumber='1'/>"
        "<test>Version == '{}'</test><error><message>version</message></error></rule>"
        "<rule object='EmbeddedFile'><id specification='S' clause='2' testNumber='1'/>"
        "<test>{}</test><error><message>embedded</message></error></rule>"
        "</rules></profile>",
        flavour, version, embedded_property);
}

external::NestedSources good_sources() {
    static const std::string p1 = profile_text("PDFA_1_B", "1", "isValidPDFA12");
    static const std::string p2 = profile_text("PDFA_2_B", "2", "isValidPDFA12");
    static const std::string p4 = profile_text("PDFA_4", "4", "isValidPDFA124");
    return {{DEFINITIONS, "", "", "", "", "", "", ""}, {p1, p2, p4}};
}

external::NestedSources broken_sources() {
    return {{DEFINITIONS, "", "", "", "", "", "", ""}, {"<profile", "", ""}};
}

// A PDF whose catalog has the version name and embeds the given bytes.
std::string pdf_with(const std::string& version, const std::optional<std::string>& embedded,
                     const std::string& filter = "") {
    std::vector<std::string> objects{"<< /Type /Catalog /Version /" + version +
                                     (embedded ? " /Names << /EmbeddedFiles << /Names [(f) 2 0 R] "
                                                 ">> >>"
                                               : "") +
                                     " >>"};
    if (embedded) {
        objects.push_back("<< /Type /Filespec /F (f.pdf) /EF << /F 3 0 R /UF 3 0 R >> >>");
        objects.push_back(stream_object("/Type /EmbeddedFile " + filter, *embedded));
    }
    return build_pdf(objects);
}

// A file with a chain of `levels` embedded files below it, each of version 2.
std::string chain(int levels) {
    std::optional<std::string> inner;
    for (int i = 0; i < levels; ++i) inner = pdf_with("2", inner);
    return pdf_with("2", inner);
}

ModelHandle embedded_file_of(const Doc& doc) {
    return child(child(bridge::cos::cos_document(doc), "EmbeddedFiles"), "EF");
}

struct NestedTest : ::testing::Test {
    void SetUp() override { external::set_nested_sources(&good_sources); }
    void TearDown() override { external::set_nested_sources(nullptr); }
};

// Each case runs on a thread of its own, so that its nested validator is
// built from the sources set for it.
template <class F>
void on_fresh_thread(F&& f) {
    std::thread(std::forward<F>(f)).join();
}

TEST_F(NestedTest, VerdictsByFlavour) {
    const struct {
        std::string pdf;
        std::string pdfa12, pdfa124;
    } cases[] = {
        {pdf_with("2", pdf_with("2", std::nullopt)), "Bool(true)", "Bool(true)"},
        {pdf_with("2", pdf_with("1", std::nullopt)), "Bool(true)", "Bool(true)"},
        {pdf_with("2", pdf_with("4", std::nullopt)), "Bool(false)", "Bool(true)"},
        {pdf_with("2", pdf_with("7", std::nullopt)), "Bool(false)", "Bool(false)"},
        {pdf_with("2", std::string("<invoice/>")), "Bool(false)", "Bool(false)"},
        {pdf_with("2", pdf_with("2", std::nullopt), "/Filter /JBIG2Decode"), "Bool(true)",
         "Bool(true)"},
        {pdf_with("2", pdf_with("2", std::nullopt), "/Filter /FlateDecode"), "Bool(false)",
         "Bool(false)"},
        {pdf_with("2", pdf_with("2", std::nullopt), "/Filter /NoSuchDecode"), "Bool(false)",
         "Bool(false)"},
    };
    on_fresh_thread([&] {
        for (const auto& c : cases) {
            auto file = embedded_file_of(load(c.pdf));
            ASSERT_TRUE(file);
            EXPECT_EQ(prop(file, "isValidPDFA12"), c.pdfa12);
            EXPECT_EQ(prop(file, "isValidPDFA124"), c.pdfa124);
        }
    });
}

TEST_F(NestedTest, StateIsRestoredAndVerdictsCached) {
    on_fresh_thread([] {
        auto doc = load(pdf_with("2", pdf_with("4", std::nullopt)));
        auto spec = child(bridge::cos::cos_document(doc), "EmbeddedFiles");
        ASSERT_TRUE(spec);
        auto files = spec->linked("EF");
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0]->id(), files[1]->id());  // /F and /UF name one stream
        bridge::FLAVOUR_PART = 2;
        bridge::DECODE_BUDGET_LEFT = bridge::DECODE_BUDGET_TOTAL;
        const std::uint64_t id_before = bridge::NEXT_ID;
        EXPECT_EQ(prop(files[0], "isValidPDFA124"), "Bool(true)");
        EXPECT_EQ(bridge::FLAVOUR_PART, 2);
        EXPECT_EQ(external::nesting_depth(), 0);
        const std::uint64_t id_after = bridge::NEXT_ID;
        EXPECT_GT(id_after, id_before);  // ids run on through the nested runs
        EXPECT_LT(bridge::DECODE_BUDGET_LEFT, bridge::DECODE_BUDGET_TOTAL);  // one budget
        EXPECT_EQ(prop(files[0], "isValidPDFA124"), "Bool(true)");
        EXPECT_EQ(bridge::NEXT_ID, id_after);  // the second answer came from the cache
    });
}

TEST_F(NestedTest, DepthCap) {
    on_fresh_thread([] {
        // Levels 1 to 3 are loaded and judged.
        EXPECT_EQ(prop(embedded_file_of(load(chain(3))), "isValidPDFA12"), "Bool(true)");
        // A fourth level is judged not valid without loading, so its parents fail.
        EXPECT_EQ(prop(embedded_file_of(load(chain(4))), "isValidPDFA12"), "Bool(false)");
        // Fifty levels end within the cap.
        EXPECT_EQ(prop(embedded_file_of(load(chain(50))), "isValidPDFA12"), "Bool(false)");
        EXPECT_EQ(external::nesting_depth(), 0);
    });
}

TEST_F(NestedTest, BrokenSourcesAreNotRetriedOnTheThread) {
    external::set_nested_sources(&broken_sources);
    on_fresh_thread([] {
        auto pdf = pdf_with("2", pdf_with("2", std::nullopt));
        EXPECT_EQ(prop(embedded_file_of(load(pdf)), "isValidPDFA12"), "Bool(false)");
        external::set_nested_sources(&good_sources);
        EXPECT_EQ(prop(embedded_file_of(load(pdf)), "isValidPDFA12"), "Bool(false)");
    });
    on_fresh_thread([] {
        auto pdf = pdf_with("2", pdf_with("2", std::nullopt));
        EXPECT_EQ(prop(embedded_file_of(load(pdf)), "isValidPDFA12"), "Bool(true)");
    });
}

TEST_F(NestedTest, MissingSourcesAreNotKeptOnTheThread) {
    external::set_nested_sources(nullptr);
    on_fresh_thread([] {
        auto pdf = pdf_with("2", pdf_with("2", std::nullopt));
        EXPECT_EQ(prop(embedded_file_of(load(pdf)), "isValidPDFA12"), "Bool(false)");
        external::set_nested_sources(&good_sources);
        EXPECT_EQ(prop(embedded_file_of(load(pdf)), "isValidPDFA12"), "Bool(true)");
    });
}

TEST_F(NestedTest, InsideAValidationThePartComesBack) {
    on_fresh_thread([] {
        auto registry =
            zandor_model::TypeRegistry::from_sources(std::vector<std::string_view>{DEFINITIONS});
        ASSERT_TRUE(registry);
        auto profile =
            zandor_profile::Profile::from_xml(profile_text("PDFA_2_B", "2", "isValidPDFA12"));
        ASSERT_TRUE(profile);
        const std::string ok = pdf_with("2", pdf_with("2", std::nullopt));
        const std::string bad = pdf_with("2", pdf_with("4", std::nullopt));
        auto good = validate_bytes_with(std::vector<std::uint8_t>(ok.begin(), ok.end()), *profile,
                                        *registry, Detail::Failures);
        ASSERT_TRUE(good);
        EXPECT_TRUE(good->compliant);
        EXPECT_EQ(bridge::FLAVOUR_PART, 2);
        auto failed = validate_bytes_with(std::vector<std::uint8_t>(bad.begin(), bad.end()),
                                          *profile, *registry, Detail::Failures);
        ASSERT_TRUE(failed);
        ASSERT_EQ(failed->failed_checks.size(), 1u);
        EXPECT_EQ(failed->failed_checks[0].context,
                  "root/EmbeddedFiles[0](CosFileSpecification)/EF[0](EmbeddedFile)");
        EXPECT_EQ(bridge::FLAVOUR_PART, 2);
    });
}

}  // namespace
