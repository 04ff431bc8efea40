// Image XObjects, their masks and alternates, inline images and the JPEG 2000
// object, as reached through the Do and EI operators.

#include <gtest/gtest.h>

#include "../src/bridge/bridge.hpp"
#include "bridge_fixture.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::testing;

std::string link_list(const ModelHandle& object) {
    std::string out;
    for (std::string_view n : object->link_names())
        out += (out.empty() ? "" : " ") + std::string(n);
    return out;
}

struct Page {
    Doc doc;
    std::vector<ModelHandle> ops;
};
Page page(const std::string& content, const std::string& resources,
          const std::vector<std::string>& extra) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources " + resources + " >>",
        stream_object("", content)};
    objects.insert(objects.end(), extra.begin(), extra.end());
    Page p{load(build_pdf(objects)), {}};
    p.ops = child(child(pd_document(p.doc), "pages"), "contentStream")->linked("operators");
    return p;
}

TEST(BridgeImage, ImageXObjects) {
    const std::string resources = "<< /XObject << /Im 5 0 R /Stencil 6 0 R /Jpx 7 0 R >> >>";
    const std::vector<std::string> extra = {
        stream_object(
            "/Subtype /Image /ColorSpace [/DeviceRGB] /BitsPerComponent 8 /Intent /Perceptual "
            "/SMask 8 0 R /Mask 9 0 R /Alternates [<< /Image 10 0 R >> 5 << /Image 11 >>] "
            "/Interpolate true",
            ""),
        stream_object("/Subtype /Image /ImageMask true /ColorSpace /DeviceCMYK /Mask [1 2]", ""),
        stream_object("/Subtype /Image /Filter [/FlateDecode /JPXDecode] /ColorSpace null", ""),
        stream_object("/Subtype /Image /ColorSpace /DeviceGray /Intent /Saturation /SMask null",
                      ""),
        stream_object(
            "/Subtype /Image /ImageMask true /Intent /Saturation /SMask 8 0 R /Alternates []", ""),
        stream_object("/Subtype /Image /ColorSpace /DeviceGray", ""),
    };
    const auto p = page("/Im Do /Im Do 1 0 0 rg /Stencil Do /Jpx Do", resources, extra);
    ASSERT_EQ(p.ops.size(), 5u);
    const auto im = child(p.ops[0], "xObject");
    ASSERT_TRUE(im);
    EXPECT_EQ(im->type_name(), "PDXImage");
    EXPECT_EQ(link_list(im), "imageCS jpxStream Alternates Intent SMask Mask");
    EXPECT_EQ(im->id(), child(p.ops[1], "xObject")->id());
    EXPECT_EQ(types(im, "imageCS"), "PDDeviceRGB");
    EXPECT_EQ(prop(im, "BitsPerComponent"), "Int(8)");
    EXPECT_EQ(prop(im, "Interpolate"), "Bool(true)");
    EXPECT_EQ(prop(im, "Subtype"), "Str(\"Image\")");
    EXPECT_EQ(child(im, "Intent")->context_fragment(), "/Perceptual");
    EXPECT_EQ(types(im, "Alternates"), "PDXImage");
    EXPECT_EQ(count(im, "jpxStream"), 0u);
    const auto smask = child(im, "SMask");
    EXPECT_EQ(smask->type_name(), "PDSMaskImage");
    EXPECT_EQ(prop(smask, "containsSMask"), "Bool(true)");  // /SMask null still counts
    EXPECT_EQ(prop(smask, "isMask"), "Bool(false)");
    EXPECT_EQ(count(smask, "Intent"), 1u);
    EXPECT_EQ(count(smask, "imageCS") + count(smask, "SMask") + count(smask, "Mask") +
                  count(smask, "Alternates"),
              0u);
    const auto mask = child(im, "Mask");
    EXPECT_EQ(mask->type_name(), "PDMaskImage");
    EXPECT_EQ(prop(mask, "isMask"), "Bool(true)");
    EXPECT_EQ(count(mask, "Intent"), 0u);
    EXPECT_EQ(count(mask, "SMask"), 1u);
    // A stencil mask takes the fill colour space; a colour-key /Mask gives no child.
    const auto stencil = child(p.ops[3], "xObject");
    EXPECT_EQ(types(stencil, "imageCS"), "PDDeviceRGB");
    EXPECT_EQ(count(stencil, "Mask"), 0u);
    const auto jpx = child(child(p.ops[4], "xObject"), "jpxStream");
    ASSERT_TRUE(jpx);
    EXPECT_EQ(jpx->type_name(), "JPEG2000");
    EXPECT_EQ(prop(jpx, "nrColorChannels"), "Int(0)");  // the stored bytes are no JP2 file
    EXPECT_EQ(prop(jpx, "hasColorSpace"), "Bool(false)");
    EXPECT_EQ(prop(jpx, "colrEnumCS"), "Null");
}

TEST(BridgeImage, InlineImages) {
    const auto p = page(
        "BI /W 1 /H 1 /BPC 8 /CS /RGB /F [/AHx /Fl] /Intent /Perceptual /I true ID 0 EI "
        "BI /W 1 /H 1 /BPC 8 /CS /CalRGB /F [/AHx 5] ID 0 EI "
        "0 0 1 rg BI /W 1 /H 1 /BPC 1 /IM true /CS /G /F /AHx ID 0 EI "
        "BI /W 1 /H 1 /BPC 8 /CS /Mine ID 0 EI",
        "<< /ColorSpace << /Mine /DeviceCMYK >> >>", {});
    ASSERT_EQ(p.ops.size(), 13u);
    const auto a = child(p.ops[2], "inlineImage");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->type_name(), "PDInlineImage");
    EXPECT_EQ(link_list(a), "imageCS Intent F");
    EXPECT_EQ(types(a, "imageCS"), "PDDeviceRGB");
    EXPECT_EQ(types(a, "F"), "CosIIFilter CosIIFilter");
    EXPECT_EQ(child(a, "F", 1)->context_fragment(), "/Fl");
    EXPECT_EQ(types(a, "Intent"), "CosRenderingIntent");
    EXPECT_EQ(prop(a, "Interpolate"), "Bool(true)");
    EXPECT_EQ(prop(a, "BitsPerComponent"), "Int(8)");
    EXPECT_EQ(prop(a, "Subtype"), "Null");
    const auto b = child(p.ops[5], "inlineImage");
    EXPECT_EQ(count(b, "F"), 0u);
    EXPECT_EQ(count(b, "imageCS"), 0u);  // CalRGB is not defined in the resources
    const auto mask = child(p.ops[9], "inlineImage");
    EXPECT_EQ(types(mask, "imageCS"), "PDDeviceRGB");
    EXPECT_EQ(prop(mask, "isMask"), "Bool(false)");
    EXPECT_EQ(types(mask, "F"), "CosIIFilter");
    EXPECT_EQ(types(child(p.ops[12], "inlineImage"), "imageCS"), "PDDeviceCMYK");
}

}  // namespace
