#include <tovik_common/file.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Dir {
    fs::path path = fs::temp_directory_path() /
                    ("tovik-file-test-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Dir() { fs::create_directories(path); }
    ~Dir() { fs::remove_all(path); }
};

TEST(WriteReplacing, ReplacesKeepingTheModeAndLeavesNoTemporary) {
    Dir dir;
    const fs::path target = dir.path / "invoice.xml";
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(tovik_common::file::write_replacing(target, "new text"));
    EXPECT_EQ(slurp(target), "new text");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_FALSE(fs::exists(tovik_common::file::temporary(target)));
}

TEST(WriteReplacing, AStalePlainTemporaryIsClearedAPlantedLinkStopsTheWrite) {
    Dir dir;
    const fs::path target = dir.path / "a.xml";
    const fs::path tmp = tovik_common::file::temporary(target);
    EXPECT_EQ(tmp, dir.path / "a.xml.tovik-tmp");

    std::ofstream(tmp) << "left over";
    ASSERT_TRUE(tovik_common::file::write_replacing(target, "one"));
    EXPECT_EQ(slurp(target), "one");

    std::ofstream(dir.path / "victim") << "keep me";
    fs::create_symlink(dir.path / "victim", tmp);
    const auto refused = tovik_common::file::write_replacing(target, "two");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), tmp.string() + ": File exists");
    EXPECT_EQ(slurp(dir.path / "victim"), "keep me");
    EXPECT_EQ(slurp(target), "one");
}

TEST(WriteReplacing, AMissingDirectoryIsAnError) {
    Dir dir;
    const fs::path target = dir.path / "no-such-dir" / "a.xml";
    const auto refused = tovik_common::file::write_replacing(target, "x");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              tovik_common::file::temporary(target).string() + ": No such file or directory");
}

}  // namespace
