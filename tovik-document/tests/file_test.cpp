// Reading invoice files and the atomic write.

#include <tovik_document/file.hpp>
#include <tovik_document/open.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace tovik_document;
namespace fs = std::filesystem;

struct Files : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tovik-file-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path put(const std::string& name, const std::string& bytes) {
        fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
};

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
    ::pclose(pipe);
    return out;
}

std::string to_hex(std::string_view s) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : s) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

TEST_F(Files, ReadsByKind) {
    struct Case {
        const char* name;
        std::string bytes;
        Kind kind;
        std::string text;
        bool not_utf8;
    };
    const Case cases[] = {
        {"bom and white space before the root", "\xEF\xBB\xBF \n<a/>", Kind::Xml,
         "\xEF\xBB\xBF \n<a/>", false},
        {"plain xml", "<a>ü</a>", Kind::Xml, "<a>ü</a>", false},
        {"text that is no xml", "hello", Kind::Other, "", false},
        {"empty file", "", Kind::Other, "", false},
        {"pdf without an invoice", "%PDF-1.7\n%%EOF\n", Kind::Pdf, "", false},
        {"one invalid byte", "<a>\x80</a>", Kind::Xml, "<a>\xEF\xBF\xBD</a>", true},
    };
    for (const Case& c : cases) {
        auto r = open::read(put("f", c.bytes));
        ASSERT_TRUE(std::holds_alternative<Content>(r)) << c.name;
        const Content& got = std::get<Content>(r);
        EXPECT_EQ(got.kind, c.kind) << c.name;
        EXPECT_EQ(got.text, c.text) << c.name;
        EXPECT_EQ(got.not_utf8, c.not_utf8) << c.name;
        EXPECT_EQ(got.bytes, c.bytes) << c.name;
    }
    // Larger than an invoice takes: refused before it is read.
    fs::path huge = dir / "huge.xml";
    std::ofstream{huge};
    fs::resize_file(huge, (std::uintmax_t{64} << 20) + 1);
    auto refused = open::read(huge);
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));
    EXPECT_EQ(std::get<std::string>(refused),
              huge.string() + ": larger than 64 MiB, more than an invoice takes");
    auto missing = open::read(dir / "nope.xml");
    ASSERT_TRUE(std::holds_alternative<std::string>(missing));
    EXPECT_EQ(std::get<std::string>(missing),
              (dir / "nope.xml").string() + ": No such file or directory");
}

TEST_F(Files, LossyDecodingMatchesPython) {
    if (run("command -v python3").empty()) GTEST_SKIP() << "python3 not found";
    const std::string samples[] = {
        "\x80",         "\xC0\xAF",        "\xE0\x80\x80",  "\xED\xA0\x80", "\xF0\x8F\xBF\xBF",
        "\xF4\x90\x80", "\xE2\x82",        "a\xF0\x9F\x98", "\xF5\xFF",     "\xE2\x82\xAC\xC3",
        "ok\xC3\xA9",   "\xF0\x9F\x98\x80"};
    // One python run decodes every sample; each answer comes back as hex on its own line.
    std::vector<std::string> hexes;
    std::string args;
    for (const std::string& s : samples) {
        hexes.push_back(to_hex(s));
        args += " " + hexes.back();
    }
    const std::string out =
        run("python3 -c \"import sys\nfor h in sys.argv[1:]: "
            "print(bytes.fromhex(h).decode('utf-8','replace').encode().hex())\"" +
            args);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t nl = out.find('\n', at);
        lines.push_back(out.substr(at, nl - at));
        at = nl == std::string::npos ? out.size() : nl + 1;
    }
    ASSERT_EQ(lines.size(), std::size(samples));
    for (std::size_t i = 0; i < std::size(samples); ++i) {
        EXPECT_EQ(to_hex(open::lossy_utf8(samples[i])), lines[i]) << hexes[i];
        EXPECT_EQ(open::valid_utf8(samples[i]), lines[i] == hexes[i]) << hexes[i];
    }
}

TEST_F(Files, HybridPdfMadeWithQpdfOpensItsInvoice) {
    if (run("command -v qpdf").empty()) GTEST_SKIP() << "qpdf not found";
    put("factur-x.xml", "<rsm:CrossIndustryInvoice/>");
    run("qpdf --empty --add-attachment " + (dir / "factur-x.xml").string() +
        " --filename=factur-x.xml -- " + (dir / "h.pdf").string());
    auto r = open::read(dir / "h.pdf");
    ASSERT_TRUE(std::holds_alternative<Content>(r));
    EXPECT_EQ(std::get<Content>(r).kind, Kind::Pdf);
    EXPECT_EQ(std::get<Content>(r).text, "<rsm:CrossIndustryInvoice/>");
}

TEST_F(Files, WriteKeepsTheModeAndLeavesNoTemporaryFile) {
    fs::path p = put("a.xml", "old");
    ::chmod(p.c_str(), 0640);
    ASSERT_TRUE(file::write(p, "new"));
    EXPECT_EQ(*file::read(p), "new");
    struct stat st {};
    ::stat(p.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_FALSE(fs::exists(file::temporary(p)));
    EXPECT_EQ(file::temporary(p).filename(), "a.xml.tovik-tmp");
}

TEST_F(Files, WriteNeverFollowsAPlantedLink) {
    fs::path victim = put("victim", "precious");
    fs::path p = put("a.xml", "old");
    fs::create_symlink(victim, file::temporary(p));
    auto r = file::write(p, "new");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), file::temporary(p).string() + ": File exists");
    EXPECT_EQ(*file::read(victim), "precious");
    EXPECT_EQ(*file::read(p), "old");
    EXPECT_TRUE(fs::is_symlink(file::temporary(p)));  // not ours to remove
}

TEST_F(Files, StaleTemporaryFileIsReplacedAndFailedRenameRemovesIt) {
    fs::path p = put("a.xml", "old");
    put("a.xml.tovik-tmp", "stale");
    ASSERT_TRUE(file::write(p, "new"));
    EXPECT_EQ(*file::read(p), "new");

    fs::create_directories(dir / "d" / "inner");
    auto r = file::write(dir / "d", "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().rfind((dir / "d").string() + ": ", 0), 0u);
    EXPECT_FALSE(fs::exists(dir / "d.tovik-tmp"));

    auto unwritable = file::write(dir / "no" / "such" / "dir.xml", "x");
    ASSERT_FALSE(unwritable);
    EXPECT_EQ(unwritable.error(),
              (dir / "no" / "such" / "dir.xml.tovik-tmp").string() + ": No such file or directory");
}

TEST_F(Files, CommandLinePathsBecomeAbsolute) {
    char prog[] = "tovik", rel[] = "a.xml", abs[] = "/x/b.xml";
    char* argv[] = {prog, rel, abs};
    auto paths = file::opened_with(3, argv);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], file::start_directory() / "a.xml");
    EXPECT_EQ(paths[1], fs::path("/x/b.xml"));
}

}  // namespace
