#include <zandor_validation/bridge/state.hpp>

#include "../src/bridge/bridge.hpp"
#include "bridge_fixture.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::testing;

// Object 2 is the file specification, reached from the EmbeddedFiles tree;
// the /AF that names it stands where the case puts it.
std::string is_associated(const std::string& catalog, const std::string& page,
                          const std::vector<std::string>& more, std::uint8_t part) {
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 3 0 R /Names << /EmbeddedFiles << /Names [(a) 2 0 R] >> >> " +
            catalog + " >>",
        "<< /Type /Filespec /F (a.xml) >>",
        "<< /Type /Pages /Kids [4 0 R] >>",
        "<< /Type /Page /Parent 3 0 R " + page + " >>",
    };
    objects.insert(objects.end(), more.begin(), more.end());
    const std::uint8_t saved = bridge::FLAVOUR_PART;
    bridge::FLAVOUR_PART = part;
    auto spec = child(bridge::cos::cos_document(load(build_pdf(objects))), "EmbeddedFiles");
    const std::string answer = prop(spec, "isAssociatedFile");
    bridge::FLAVOUR_PART = saved;
    return answer;
}

TEST(BridgeAf, WhereAnAfArrayCounts) {
    const std::string form_using_itself =
        stream_object("/Subtype /Form /AF [2 0 R] /Resources << /XObject << /Me 5 0 R >> >>", "");
    const struct {
        std::string catalog, page;
        std::vector<std::string> more;
        std::string expected;
    } cases[] = {
        {"/AF [2 0 R]", "", {}, "Bool(true)"},
        {"/AF 2 0 R", "", {}, "Bool(false)"},  // a single dictionary, not an array
        {"", "/AF [2 0 R]", {}, "Bool(true)"},
        {"", "", {}, "Bool(false)"},
        {"/StructTreeRoot << /K << /S /P /AF [2 0 R] >> >>", "", {}, "Bool(true)"},
        {"/StructTreeRoot << /K [5 << /S /P /K [<< /S /Span /AF [2 0 R] >>] >>] >>",
         "",
         {},
         "Bool(true)"},
        {"/StructTreeRoot << /AF [2 0 R] >>", "", {}, "Bool(false)"},        // the root itself
        {"/StructTreeRoot 5 0 R", "", {"<< /K [5 0 R] >>"}, "Bool(false)"},  // its own kid
        {"", "/Resources << /XObject << /X 5 0 R >> >>", {form_using_itself}, "Bool(true)"},
        {"",
         "/Resources << /XObject << /I 5 0 R >> >>",
         {stream_object("/Subtype /Image /AF [2 0 R]", "")},
         "Bool(true)"},
        {"",
         "/Resources << /Font << /F 5 0 R >> >>",
         {"<< /Subtype /Type1 /AF [2 0 R] >>"},
         "Bool(false)"},
        {"",
         "/Resources << /Font << /F << /Subtype /Type3 /Resources << /XObject << /X 5 0 R >> >> >> "
         ">> >>",
         {form_using_itself},
         "Bool(true)"},
        {"",
         "/Resources << /Pattern << /P 5 0 R >> >>",
         {stream_object("/PatternType 1 /AF [2 0 R]", "")},
         "Bool(false)"},
        {"",
         "/Resources << /Pattern << /P 5 0 R >> >>",
         {stream_object("/PatternType 1 /Resources << /XObject << /X 6 0 R >> >>", ""),
          stream_object("/Subtype /Form /AF [2 0 R]", "")},
         "Bool(true)"},
        {"",
         "/Resources << /ExtGState << /G << /Font [5 0 R 12] >> >> >>",
         {"<< /Subtype /Type3 /Resources << /XObject << /X 6 0 R >> >> >>",
          stream_object("/Subtype /Form /AF [2 0 R]", "")},
         "Bool(true)"},
        {"", "/Annots [5 0 R]", {"<< /Subtype /FileAttachment /AF [2 0 R] >>"}, "Bool(true)"},
        {"",
         "/Annots [5 0 R]",
         {"<< /AP << /N << /On 6 0 R >> >> >>", stream_object("/Subtype /Form /AF [2 0 R]", "")},
         "Bool(true)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_associated(c.catalog, c.page, c.more, 3), c.expected)
            << c.catalog << " | " << c.page;
}

TEST(BridgeAf, OnlyUnderPartThree) {
    for (std::uint8_t part : {1, 2, 4})
        EXPECT_EQ(is_associated("/AF [2 0 R]", "", {}, part), "Bool(false)") << int(part);
    EXPECT_EQ(is_associated("/AF [2 0 R]", "", {}, 3), "Bool(true)");
}

TEST(BridgeAf, FileSpecificationFacts) {
    auto spec = child(bridge::cos::cos_document(load(build_pdf({
                          "<< /Type /Catalog /Names << /EmbeddedFiles << /Names [(a) 2 0 R] >> "
                          ">> >>",
                          "<< /Type /Filespec /F (a.xml) /UF 3 /AFRelationship /Data /Desc () "
                          "/EF << /F 3 0 R /UF 3 0 R /DOS 4 0 R >> >>",
                          stream_object("/Subtype /text#2Fxml", "<a/>"),
                          "<< >>",
                      }))),
                      "EmbeddedFiles");
    EXPECT_EQ(prop(spec, "UF"), "Str(\"Int { value: 3, source: \\\"3\\\" }\")");
    EXPECT_EQ(prop(spec, "AFRelationship"), "Str(\"Data\")");
    EXPECT_EQ(prop(spec, "containsDesc"), "Bool(true)");
    EXPECT_EQ(prop(spec, "containsEF"), "Bool(true)");
    EXPECT_EQ(prop(spec, "presentInEmbeddedFiles"), "Bool(true)");
    auto files = spec->linked("EF");
    ASSERT_EQ(files.size(), 2u);  // /DOS is no stream
    EXPECT_EQ(files[0]->id(), files[1]->id());
    EXPECT_EQ(prop(files[0], "Subtype"), "Str(\"text/xml\")");
}

}  // namespace
