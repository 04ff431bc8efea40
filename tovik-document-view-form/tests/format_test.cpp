// The form takes the invoice's format from the tree it has read already; the
// answer must be the one detection gives for the same text.

#include "format.hpp"

#include "fixture.hpp"

#include <tovik_formats.hpp>
#include <tovik_validation/detect.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(Format, TheFormTakesTheFormatDetectionGives) {
    std::vector<std::pair<std::string, std::string>> texts;  // name, text
    const fs::path root = fs::path(TOVIK_ARTEFACTS_DIR) / "samples";
    for (const char* dir :
         {"cen-en16931/ubl/examples", "cen-en16931/cii/examples", "peppol-bis-billing-3/examples"})
        for (const auto& entry : fs::directory_iterator(root / dir))
            if (entry.path().extension() == ".xml")
                texts.emplace_back(entry.path().filename().string(), read_file(entry.path()));
    ASSERT_GT(texts.size(), 30u);
    // Claims that detection reads in particular ways: padded, in a CDATA
    // section, missing, unknown.
    const std::string ubl = fixture::ubl1();
    const std::string claim = "<cbc:CustomizationID>";
    ASSERT_NE(ubl.find(claim), std::string::npos);
    texts.emplace_back("padded", replaced(ubl, claim, claim + " \n "));
    texts.emplace_back("cdata", replaced(replaced(ubl, claim, claim + "<![CDATA["),
                                         "</cbc:CustomizationID>", "]]></cbc:CustomizationID>"));
    texts.emplace_back("missing", replaced(replaced(ubl, claim, "<cbc:Note>"),
                                           "</cbc:CustomizationID>", "</cbc:Note>"));
    texts.emplace_back("unknown", replaced(ubl, claim, claim + "urn:nobody:"));

    std::size_t compared = 0, known = 0;
    for (const auto& [name, text] : texts) {
        auto read = tovik_formats::read_parsed(text);
        if (!read) continue;  // the form shows no fields for it
        for (bool in_pdf : {false, true}) {
            auto expected = tovik_validation::identify(text, in_pdf);
            const einvoice_core::Format* want = expected ? *expected : nullptr;
            EXPECT_EQ(tovik_document_view_form::format::claimed(read->tree, text, in_pdf), want)
                << name << (in_pdf ? " in a PDF" : "");
            ++compared;
            if (want) ++known;
        }
    }
    EXPECT_GT(compared, 60u);
    EXPECT_GT(known, 30u);
}

}  // namespace
