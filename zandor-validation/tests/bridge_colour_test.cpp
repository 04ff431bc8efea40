// Colour spaces read from resources, their model objects, and the agreement
// of Separation colour spaces that share a colorant name.

#include <gtest/gtest.h>

#include <zandor_validation/bridge/op.hpp>

#include "../src/bridge/bridge.hpp"
#include "bridge_fixture.hpp"
#include "bridge_fixture_files.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::testing;
using bridge::CsNode;
using bridge::ResourcesHandler;

// A document whose object 1 is the resources dictionary given; further
// objects follow from 2.
struct Resources {
    Doc doc;
    ResourcesHandler handler;
};
Resources resources(const std::string& dict, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> objects = {dict};
    objects.insert(objects.end(), extra.begin(), extra.end());
    Resources r{load(build_pdf(objects, "", false)), {}};
    const auto d =
        r.doc->resolve(zandor_parser::object::CosValue(zandor_parser::object::ObjRef{1, 0}));
    r.handler = ResourcesHandler{r.doc, d.dict_ptr(), nullptr, false};
    return r;
}

// The model type of the colour space a name denotes, or "none".
std::string type_of(const Resources& r, std::string_view name) {
    const auto node = r.handler.colorspace(name);
    return node ? std::string(bridge::cs_model_gs(r.doc, *node, r.handler, nullptr, 0)->type_name())
                : "none";
}

TEST(BridgeColour, SpacesReadFromResources) {
    const std::vector<std::string> extra = {stream_object("/N 3", icc_rgb_profile()),
                                            stream_object("/PatternType 2 /Shading << >>", "")};
    const std::pair<std::string, std::string> cases[] = {
        {"<< /ColorSpace << /C [/DeviceRGB] >> >>", "PDDeviceRGB"},
        {"<< /ColorSpace << /C [/DeviceRGB] /DefaultRGB [/ICCBased 2 0 R] >> >>", "PDICCBased"},
        {"<< /ColorSpace << /C [/DeviceGray /X] >> >>", "none"},
        {"<< /ColorSpace << /C /G >> >>", "none"},
        {"<< /ColorSpace << /C /devicergb /devicergb /DeviceCMYK >> >>", "PDDeviceCMYK"},
        {"<< /ColorSpace << /C [/CalCMYK << >>] >> >>", "PDDeviceCMYK"},
        {"<< /ColorSpace << /C [/CalCMYK << >>] /DefaultCMYK /DeviceGray >> >>", "PDDeviceGray"},
        {"<< /ColorSpace << /C /DeviceRGB /DefaultRGB 5 >> >>", "none"},
        {"<< /ColorSpace << /C /DeviceRGB /DefaultRGB /DeviceRGB >> >>", "PDDeviceRGB"},
        {"<< /ColorSpace << /C /C >> >>", "none"},
        {"<< /ColorSpace << /C /D /D /C >> >>", "none"},
        {"<< /ColorSpace << /C [/Indexed /DeviceRGB 1 <000000FFFFFF>] >> >>", "PDIndexed"},
        {"<< /ColorSpace << /C [/Lab << >>] >> >>", "PDLab"},
        {"<< /ColorSpace << /C << /PatternType 1 >> >> >>", "none"},
        {"<< /ColorSpace << /C 3 0 R >> >>", "PDShadingPattern"},
        {"<< /ColorSpace << /C [/Pattern /DeviceRGB] >> >>", "PDPattern"},
        {"<< /ColorSpace << /C [/Foo /DeviceRGB] >> >>", "none"},
    };
    for (const auto& [dict, want] : cases)
        EXPECT_EQ(type_of(resources(dict, extra), "C"), want) << dict;
}

TEST(BridgeColour, ModelObjectsOfIccAndDeviceN) {
    const auto r = resources(
        "<< /ColorSpace << /CMYK [/ICCBased 2 0 R] /Real [/ICCBased 3 0 R] /NotStream [/ICCBased 4 "
        "0 R] "
        "/DN [/DeviceN [/Cyan 5 /Spot] /DeviceCMYK 6 0 R] /DN2 [/DeviceN [/Cyan /Black /None] "
        "/DeviceCMYK 6 0 R] "
        "/DN3 [/DeviceN [/Spot] /DeviceCMYK 6 0 R << /Process << /Components [/Spot] >> "
        "/Colorants << /Spot [/Separation /Spot /DeviceGray 6 0 R] /G /DeviceGray >> >>] >> >>",
        {stream_object("/N 4", icc_rgb_profile()), stream_object("/N 4.0", icc_rgb_profile()),
         "<< /N 3 >>", "<< >>", stream_object("/FunctionType 4 /Domain [0 1] /Range [0 1]", "{}")});
    auto object = [&](std::string_view name, const bridge::CsPaint* paint = nullptr) {
        return bridge::cs_model_gs(r.doc, *r.handler.colorspace(name), r.handler, paint, 0);
    };
    const bridge::CsPaint paint{1, true};
    const auto cmyk = object("CMYK", &paint);
    EXPECT_EQ(cmyk->type_name(), "PDICCBasedCMYK");
    EXPECT_EQ(prop(cmyk, "OPM"), "Int(1)");
    EXPECT_EQ(prop(cmyk, "overprintFlag"), "Bool(true)");
    EXPECT_EQ(prop(cmyk, "ICCProfileIndirect"), "Str(\"2 0\")");
    EXPECT_EQ(prop(cmyk, "nrComponents"), "Int(4)");
    EXPECT_EQ(types(cmyk, "iccProfile"), "ICCInputProfile");
    const auto real = object("Real");
    EXPECT_EQ(real->type_name(), "PDICCBased");
    EXPECT_EQ(prop(real, "nrComponents"), "Int(-1)");
    const auto not_stream = object("NotStream");
    EXPECT_EQ(prop(not_stream, "ICCProfileIndirect"), "Str(\"4 0\")");
    EXPECT_EQ(prop(not_stream, "ICCProfileMD5"), "Null");
    EXPECT_EQ(count(not_stream, "iccProfile"), 0u);
    const auto dn = object("DN");
    EXPECT_EQ(prop(dn, "nrComponents"), "Int(3)");
    EXPECT_EQ(count(dn, "colorantNames"), 2u);
    EXPECT_EQ(prop(dn, "areColorantsPresent"), "Bool(false)");
    EXPECT_EQ(types(dn, "alternate"), "PDDeviceCMYK");
    EXPECT_EQ(prop(object("DN2"), "areColorantsPresent"), "Bool(true)");
    const auto dn3 = object("DN3");
    EXPECT_EQ(prop(dn3, "areColorantsPresent"), "Bool(true)");
    EXPECT_EQ(types(dn3, "Colorants"), "PDSeparation");  // /G is no Separation
}

TEST(BridgeColour, SeparationConsistency) {
    struct Case {
        std::string name;
        std::vector<std::string> extra;  // objects 2 and 3: the two tint transforms
        std::string second_alternate;
        bool consistent;
    };
    const std::string fn = "/FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1]";
    const Case cases[] = {
        {"equal contents",
         {stream_object(fn, "{dup dup dup}"), stream_object(fn, "{dup dup dup}")},
         "/DeviceCMYK",
         true},
        {"other filter, same data",
         {stream_object(fn, "{dup dup dup}"), stream_object(fn + " /Filter /ASCIIHexDecode",
                                                            "7B647570206475702064757"
                                                            "07D>")},
         "/DeviceCMYK",
         true},
        {"other data",
         {stream_object(fn, "{dup dup dup}"), stream_object(fn, "{dup dup pop}")},
         "/DeviceCMYK",
         false},
        {"keys in another order",
         {"<< /FunctionType 2 /Domain [0 1] /N 1 >>", "<< /N 1 /Domain [0 1] /FunctionType 2 >>"},
         "/DeviceCMYK",
         true},
        {"integer against real",
         {"<< /FunctionType 2 /Domain [0 1] /N 1 >>", "<< /FunctionType 2 /Domain [0.0 1] /N 1 >>"},
         "/DeviceCMYK",
         false},
        {"other alternate",
         {"<< /FunctionType 2 /N 1 >>", "<< /FunctionType 2 /N 1 >>"},
         "/DeviceRGB",
         false},
        {"self-containing dictionaries",
         {"<< /FunctionType 2 /Me 2 0 R >>", "<< /FunctionType 2 /Me 3 0 R >>"},
         "/DeviceCMYK",
         true},
    };
    for (const Case& c : cases) {
        bridge::op::reset_state();
        const auto r =
            resources(fmt::format("<< /ColorSpace << /A [/Separation /Spot /DeviceCMYK 2 0 R] "
                                  "/B [/Separation /Spot {} 3 0 R] >> >>",
                                  c.second_alternate),
                      c.extra);
        const auto a = r.handler.colorspace("A");
        const auto b = r.handler.colorspace("B");
        ASSERT_TRUE(a && b) << c.name;
        const auto object = bridge::cs_model_gs(r.doc, *b, r.handler, nullptr, 0);
        EXPECT_EQ(prop(object, "areTintAndAlternateConsistent"),
                  c.consistent ? "Bool(true)" : "Bool(false)")
            << c.name;
        EXPECT_EQ(prop(object, "name"), "Str(\"Spot\")");
        // Once inconsistent, every object of the name says so.
        if (!c.consistent) {
            const auto again = bridge::cs_model_gs(r.doc, *a, r.handler, nullptr, 0);
            EXPECT_EQ(prop(again, "areTintAndAlternateConsistent"), "Bool(false)") << c.name;
        }
    }
    // Without a tint transform against one with it: inconsistent; a string
    // colorant records nothing and is consistent.
    bridge::op::reset_state();
    const auto r = resources(
        "<< /ColorSpace << /A [/Separation /S2 /DeviceGray] /B [/Separation /S2 /DeviceGray 2 0 R] "
        "/C [/Separation (S3) /DeviceGray 2 0 R] >> >>",
        {"<< /FunctionType 2 >>"});
    r.handler.colorspace("A");
    EXPECT_EQ(prop(bridge::cs_model_gs(r.doc, *r.handler.colorspace("B"), r.handler, nullptr, 0),
                   "areTintAndAlternateConsistent"),
              "Bool(false)");
    const auto s3 = bridge::cs_model_gs(r.doc, *r.handler.colorspace("C"), r.handler, nullptr, 0);
    EXPECT_EQ(prop(s3, "name"), "Null");
    EXPECT_EQ(prop(s3, "areTintAndAlternateConsistent"), "Bool(true)");
    // A nested run's tables are its own.
    auto outer = bridge::op::take_separations();
    EXPECT_TRUE(outer.occurrences.contains("S2"));
    bridge::op::restore_separations(std::move(outer));
    bridge::op::reset_state();
}

TEST(BridgeColour, DeepComparisonEndsOnLongChains) {
    // Two equal chains of 3,000 dictionaries linked by reference: the
    // comparison stops at its depth limit (unequal) instead of recursing on.
    constexpr int N = 3000;
    std::vector<std::string> objects = {"<< >>"};
    for (int chain = 0; chain < 2; ++chain)
        for (int i = 0; i < N; ++i)
            objects.push_back(i + 1 < N ? fmt::format("<< /Next {} 0 R >>", objects.size() + 2)
                                        : "<< /End true >>");
    const Doc doc = load(build_pdf(objects, "", false));
    using zandor_parser::object::CosValue;
    using zandor_parser::object::ObjRef;
    EXPECT_FALSE(bridge::op::cos_deep_eq(*doc, CosValue(ObjRef{2, 0}), CosValue(ObjRef{2 + N, 0})));
    EXPECT_TRUE(
        bridge::op::cos_deep_eq(*doc, CosValue(ObjRef{N - 5, 0}), CosValue(ObjRef{2 * N - 5, 0})));
}

}  // namespace
