#include <tovik_document_view_printtemplate/image.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
namespace image = tovik_document_view_printtemplate::image;

struct Folder {
    fs::path root = fs::temp_directory_path() / ("tovik-image-test-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(root); }
    ~Folder() { fs::remove_all(root); }
    fs::path file(const std::string& name, std::string_view bytes, std::uintmax_t size = 0) const {
        const auto path = root / name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        if (size) fs::resize_file(path, size);  // sparse: nothing written
        return path;
    }
};

const std::string PNG("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);

TEST(ImageFile, TheKindsTheEngineDrawsAreTakenAndNothingElse) {
    struct Case {
        std::string bytes;
        std::optional<image::Format> format;
    };
    const std::vector<Case> cases = {
        {PNG, image::Format::Png},
        {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, image::Format::Jpeg},
        {"GIF89a\x01\0\x01\0"s, image::Format::Gif},
        {"GIF87a", image::Format::Gif},
        {"RIFF\x24\0\0\0WEBPVP8 "s, image::Format::WebP},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", image::Format::Svg},
        {"\xEF\xBB\xBF\n <?xml version=\"1.0\"?>\n<!-- logo -->\n<svg/>", image::Format::Svg},
        {"", std::nullopt},
        {"\x89PNG", std::nullopt},                  // cut short
        {"RIFF\x24\0\0\0WAVEfmt "s, std::nullopt},  // a sound
        {"%PDF-1.7\n", std::nullopt},
        {"<?xml version=\"1.0\"?><Invoice/>", std::nullopt},
        {"Logo: see attachment <svg>", std::nullopt},  // text that mentions an SVG
    };
    for (const auto& c : cases)
        EXPECT_EQ(image::sniff(c.bytes), c.format) << testing::PrintToString(c.bytes);
}

TEST(ImageFile, ReadGivesTheBytesOrOneClearRefusal) {
    const Folder folder;
    const auto png = folder.file("logo.png", PNG);
    EXPECT_EQ(image::read(png.string()).value().size(), PNG.size());

    const auto text = folder.file("notes.txt", "Bank: Sparkasse\n");
    EXPECT_EQ(image::read(text.string()).error(),
              text.string() + ": not an image file (PNG, JPEG, GIF, WebP or SVG)");

    // The limit itself is taken; one byte more is refused unread.
    const auto full = folder.file("full.png", PNG, image::LIMIT);
    EXPECT_EQ(image::read(full.string()).value().size(), image::LIMIT);
    const auto large = folder.file("large.png", PNG, image::LIMIT + 1);
    EXPECT_EQ(image::read(large.string()).error(),
              large.string() + ": larger than 8 MB, too large for a print image");

    const auto missing = folder.root / "missing.png";
    EXPECT_EQ(image::read(missing.string()).error(),
              missing.string() + ": No such file or directory");
    // A folder is no file to read.
    EXPECT_TRUE(image::read(folder.root.string()).error().starts_with(folder.root.string() + ": "));
}

}  // namespace
