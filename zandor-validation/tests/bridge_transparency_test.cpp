// Transparency detection over page content, forms, patterns and Type 3 glyphs.

#include <gtest/gtest.h>

#include <chrono>

#include "../src/bridge/bridge.hpp"
#include "bridge_fixture.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::testing;

// The page's containsTransparency for its content, resources and objects from 5 on.
std::string transparency(const std::string& content, const std::string& resources,
                         const std::vector<std::string>& extra = {}) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources " + resources + " >>",
        stream_object("", content)};
    objects.insert(objects.end(), extra.begin(), extra.end());
    const Doc doc = load(build_pdf(objects));
    return prop(child(pd_document(doc), "pages"), "containsTransparency");
}

TEST(BridgeTransparency, ContentCases) {
    const std::string gs =
        "<< /ExtGState << /Half << /ca 0.5 >> /StrokeHalf << /CA 0.5 >> /Normal << /BM /Normal >> "
        "/Comp << /BM /Compatible >> /Mul1 << /BM [/Multiply] >> /Norm1 << /BM [/Normal] >> "
        "/Two << /BM [/Normal /Multiply] >> /Five << /BM [5] >> /Mask << /SMask << /S /Luminosity "
        ">> >> "
        "/NoMask << /SMask /None >> >> "
        "/XObject << /ImS 5 0 R /Im0 6 0 R /Im1 7 0 R /Grp 8 0 R /Self 9 0 R >> "
        "/Pattern << /TP 10 0 R /SP 11 0 R >> /Font << /T3 12 0 R >> >>";
    const std::vector<std::string> extra = {
        stream_object("/Subtype /Image /SMask 6 0 R", ""),
        stream_object("/Subtype /Image /SMaskInData 0", ""),
        stream_object("/Subtype /Image /SMaskInData 1", ""),
        stream_object("/Subtype /Form /Group << /S /Transparency >>", "0 0 m"),
        stream_object("/Subtype /Form", "/Self Do"),
        stream_object("/PatternType 1 /Resources << /ExtGState << /S3 << /CA 0.3 >> >> >>",
                      "/S3 gs 0 0 m S"),
        "<< /PatternType 2 /Shading << >> >>",
        "<< /Type /Font /Subtype /Type3 /CharProcs << /a 13 0 R /b 14 0 R >> /Encoding << "
        "/Differences [97 /a /b] >> "
        "/Resources << /ExtGState << /H << /ca 0.5 >> >> /Pattern << /TP 10 0 R >> >> >>",
        stream_object("", "0 0 d0 /H gs 0 0 m f"),
        stream_object("", "0 0 0 0 0 0 d1 /Pattern cs /TP scn f"),
    };
    const std::pair<std::string, std::string> cases[] = {
        {"/Half gs f", "Bool(true)"},
        {"q /Half gs Q f", "Bool(false)"},
        {"/Normal gs f", "Bool(false)"},
        {"/Comp gs f", "Bool(true)"},
        {"/Mul1 gs f", "Bool(true)"},
        {"/Norm1 gs f", "Bool(false)"},
        {"/Two gs f", "Bool(true)"},
        {"/Five gs f", "Bool(false)"},
        {"/Mask gs /NoMask gs f", "Bool(false)"},
        {"/Mask gs f", "Bool(true)"},
        {"/ImS Do", "Bool(true)"},
        {"/Im0 Do", "Bool(false)"},
        {"/Im1 Do", "Bool(true)"},
        {"/Grp Do", "Bool(true)"},
        {"/Self Do", "Bool(false)"},
        {"/Half gs 3 Tr (a) Tj 7 Tr (a) Tj", "Bool(false)"},
        {"/Half gs 1 Tr (a) Tj", "Bool(false)"},
        {"/StrokeHalf gs 1 Tr (a) Tj", "Bool(true)"},
        {"/Pattern cs /TP scn 0 0 m f", "Bool(true)"},
        {"/Pattern cs /SP scn 0 0 m f", "Bool(false)"},
        {"/TP scn f", "Bool(false)"},  // the fill space is not a pattern space
        {"/T3 1 Tf (a) Tj", "Bool(true)"},
        {"/T3 1 Tf (b) Tj", "Bool(false)"},  // colour operators are ignored after d1
        {"/T3 1 Tf /Nothing 1 Tf (a) Tj", "Bool(false)"},
    };
    for (const auto& [content, want] : cases)
        EXPECT_EQ(transparency(content, gs, extra), want) << content;
}

TEST(BridgeTransparency, ChainOfFormsEachDrawingTheNextTwice) {
    // 60 forms, each drawing the next twice: 2^60 paths, each form walked once.
    constexpr int N = 60;
    for (const std::string last : {"0 0 m f", "/Half gs f"}) {
        std::string xobjects;
        std::vector<std::string> extra;
        for (int i = 0; i < N; ++i) {
            xobjects += fmt::format("/X{} {} 0 R ", i, 5 + i);
            extra.push_back(stream_object(
                "/Subtype /Form", i + 1 < N ? fmt::format("/X{} Do /X{} Do", i + 1, i + 1) : last));
        }
        const auto start = std::chrono::steady_clock::now();
        const std::string resources =
            fmt::format("<< /XObject << {} >> /ExtGState << /Half << /ca 0.5 >> >> >>", xobjects);
        EXPECT_EQ(transparency("/X0 Do", resources, extra),
                  last == "0 0 m f" ? "Bool(false)" : "Bool(true)");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

TEST(BridgeTransparency, DeepNestingOfFormsEnds) {
    // 5,000 forms each drawing the next: walked to a fixed depth, no deeper.
    constexpr int N = 5000;
    std::string xobjects;
    std::vector<std::string> extra;
    for (int i = 0; i < N; ++i) {
        xobjects += fmt::format("/X{} {} 0 R ", i, 5 + i);
        extra.push_back(stream_object("/Subtype /Form",
                                      i + 1 < N ? fmt::format("/X{} Do", i + 1) : "/Half gs f"));
    }
    const std::string resources =
        fmt::format("<< /XObject << {} >> /ExtGState << /Half << /ca 0.5 >> >> >>", xobjects);
    EXPECT_EQ(transparency("/X0 Do", resources, extra), "Bool(false)");
    EXPECT_EQ(transparency(fmt::format("/X{} Do", N - 3), resources, extra), "Bool(true)");
}

}  // namespace
