#include <tovik_common/file.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What fsync was called on in this process, by the descriptors' paths.
std::vector<std::string> SYNCED;
// While set, fsync of a folder fails as a disk that cannot take it does.
bool FOLDER_SYNC_FAILS = false;

}  // namespace

// Stands in for the C library's fsync in this test program: notes the path
// and syncs through the system call.
extern "C" int fsync(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char buffer[4096];
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (n > 0) SYNCED.emplace_back(buffer, static_cast<std::size_t>(n));
    struct stat st {};
    if (FOLDER_SYNC_FAILS && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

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

TEST(WriteReplacing, SyncsTheFileAndThenItsDirectory) {
    Dir dir;
    const fs::path target = dir.path / "invoice.xml";
    SYNCED.clear();
    ASSERT_TRUE(tovik_common::file::write_replacing(target, "text"));
    const std::string directory = fs::canonical(dir.path).string();
    const std::vector<std::string> expected{
        fs::canonical(dir.path).string() + "/invoice.xml.tovik-tmp", directory};
    EXPECT_EQ(SYNCED, expected);
}

// Once the new file is renamed into place the write is done: a folder that
// cannot be synced afterwards is said beside the stamp, not as a failure that
// would leave the caller thinking the old file is still there.
TEST(WriteReplacing, AFolderThatCannotBeSyncedAfterTheRenameLeavesTheWriteDone) {
    Dir dir;
    const fs::path target = dir.path / "invoice.xml";
    std::ofstream(target) << "old";
    FOLDER_SYNC_FAILS = true;
    const auto written = tovik_common::file::write_replacing(target, "new");
    FOLDER_SYNC_FAILS = false;
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(slurp(target), "new");
    EXPECT_FALSE(fs::exists(tovik_common::file::temporary(target)));
    EXPECT_EQ(tovik_common::file::stamp(target), written->stamp);
    EXPECT_EQ(written->unsynced, dir.path.string() + ": Input/output error");

    const auto synced = tovik_common::file::write_replacing(target, "again");
    ASSERT_TRUE(synced);
    EXPECT_FALSE(synced->unsynced);
}

// Through a link (or a chain of them, relative or absolute) the file pointed
// at is replaced and the links stay; a dangling link gets its file.
TEST(WriteReplacing, ThroughALinkTheTargetIsReplacedAndTheLinkStays) {
    Dir dir;
    fs::create_directories(dir.path / "real");
    std::ofstream(dir.path / "real" / "invoice.xml") << "old";
    fs::create_symlink("real/invoice.xml", dir.path / "relative.xml");
    fs::create_symlink(dir.path / "relative.xml", dir.path / "chain.xml");
    fs::create_symlink("real/new.xml", dir.path / "dangling.xml");
    const struct {
        const char* link;
        const char* target;
    } cases[] = {
        {"relative.xml", "real/invoice.xml"},
        {"chain.xml", "real/invoice.xml"},
        {"dangling.xml", "real/new.xml"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(tovik_common::file::write_replacing(dir.path / c.link, c.link)) << c.link;
        EXPECT_TRUE(fs::is_symlink(dir.path / c.link)) << c.link;
        EXPECT_EQ(slurp(dir.path / c.target), c.link);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "real"), {}), 2);

    fs::create_symlink("loop-b", dir.path / "loop-a");
    fs::create_symlink("loop-a", dir.path / "loop-b");
    const auto refused = tovik_common::file::write_replacing(dir.path / "loop-a", "x");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().ends_with(": Too many levels of symbolic links"))
        << refused.error();
}

// A write that must land exactly where its path was checked follows no link:
// neither a folder on the way nor the last name leads it elsewhere, while a
// plain path is written as `write_replacing` writes it.
TEST(WriteReplacingExact, FollowsNoLinkAndWritesAPlainPath) {
    Dir dir;
    const fs::path base = fs::canonical(dir.path);  // no link on the way
    fs::create_directories(base / "in" / "deeper");
    fs::create_directories(base / "away");
    std::ofstream(base / "away" / "kept.xml") << "kept";
    fs::create_symlink(base / "away" / "kept.xml", base / "in" / "file-link.xml");
    fs::create_symlink(base / "away" / "new.xml", base / "in" / "dangling.xml");
    fs::create_directory_symlink(base / "away", base / "in" / "folder-link");
    const std::string loop = "Too many levels of symbolic links";
    const struct {
        fs::path path;
        std::string refusal;  // empty: written
    } cases[] = {
        {base / "in" / "file-link.xml", (base / "in" / "file-link.xml").string() + ": " + loop},
        {base / "in" / "dangling.xml", (base / "in" / "dangling.xml").string() + ": " + loop},
        {base / "in" / "folder-link" / "x.xml",
         (base / "in" / "folder-link" / "x.xml.tovik-tmp").string() + ": " + loop},
        {base / "in" / "folder-link" / "deeper" / "x.xml",
         (base / "in" / "folder-link" / "deeper" / "x.xml.tovik-tmp").string() + ": " + loop},
        {base / "in" / "deeper" / "x.xml", ""},
        {base / "in" / "plain.xml", ""},
    };
    for (const auto& c : cases) {
        const auto written = tovik_common::file::write_replacing_exact(c.path, "exact");
        if (c.refusal.empty()) {
            ASSERT_TRUE(written) << c.path << ": " << written.error();
            EXPECT_EQ(slurp(c.path), "exact");
            EXPECT_FALSE(fs::exists(tovik_common::file::temporary(c.path))) << c.path;
        } else {
            ASSERT_FALSE(written) << c.path;
            EXPECT_EQ(written.error(), c.refusal);
        }
    }
    EXPECT_EQ(slurp(base / "away" / "kept.xml"), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(base / "away"), {}), 1);
    EXPECT_TRUE(fs::is_symlink(base / "in" / "file-link.xml"));

    const fs::path moded = base / "in" / "moded.xml";
    std::ofstream(moded) << "old";
    ::chmod(moded.c_str(), 0640);
    SYNCED.clear();
    ASSERT_TRUE(tovik_common::file::write_replacing_exact(moded, "new"));
    EXPECT_EQ(slurp(moded), "new");
    struct stat st {};
    ASSERT_EQ(::stat(moded.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    const std::vector<std::string> synced{moded.string() + ".tovik-tmp", (base / "in").string()};
    EXPECT_EQ(SYNCED, synced);
}

// A file of `size` bytes that takes no room: a hole.
fs::path sparse(const fs::path& path, std::uintmax_t size) {
    std::ofstream{path};
    fs::resize_file(path, size);
    return path;
}

TEST(ReadWhole, ReadsRegularFilesUpToTheCap) {
    using tovik_common::file::MAX_READ;
    using tovik_common::file::read_whole;
    using tovik_common::file::ReadError;
    Dir dir;
    std::ofstream(dir.path / "small.xml") << "<a/>";
    EXPECT_EQ(read_whole(dir.path / "small.xml"), "<a/>");
    const auto at_cap = read_whole(sparse(dir.path / "at-cap", MAX_READ));
    ASSERT_TRUE(at_cap);
    EXPECT_EQ(at_cap->size(), MAX_READ);

    ASSERT_EQ(::mkfifo((dir.path / "pipe").c_str(), 0600), 0);
    const std::string too_large = "larger than 64 MiB, more than an invoice takes";
    const struct {
        fs::path path;
        std::string reason;
    } refused[] = {
        {sparse(dir.path / "over-cap", MAX_READ + 1), too_large},
        {dir.path / "pipe", "not a regular file"},
        {dir.path, "Is a directory"},
        {dir.path / "missing.xml", "No such file or directory"},
    };
    for (const auto& c : refused)
        EXPECT_EQ(read_whole(c.path).error(), (ReadError{c.path.string(), c.reason}));
    EXPECT_EQ(read_whole(dir.path / "pipe").error().message(),
              (dir.path / "pipe").string() + ": not a regular file");
}

// A read that must take its bytes exactly where its path was checked follows
// no link, neither a folder on the way nor the last name, and refuses what is
// no regular file as `read_whole` does.
TEST(ReadWholeExact, FollowsNoLinkAndReadsAPlainPath) {
    using tovik_common::file::read_whole_exact;
    using tovik_common::file::ReadError;
    Dir dir;
    const fs::path base = fs::canonical(dir.path);  // no link on the way
    fs::create_directories(base / "in" / "deeper");
    fs::create_directories(base / "away" / "deeper");
    std::ofstream(base / "away" / "x.xml") << "away";
    std::ofstream(base / "away" / "deeper" / "x.xml") << "away";
    std::ofstream(base / "in" / "deeper" / "x.xml") << "in";
    fs::create_symlink(base / "away" / "x.xml", base / "in" / "file-link.xml");
    fs::create_directory_symlink(base / "away", base / "in" / "folder-link");
    ASSERT_EQ(::mkfifo((base / "in" / "pipe").c_str(), 0600), 0);
    const std::string loop = "Too many levels of symbolic links";
    const struct {
        fs::path path;
        std::string read;  // else the reason of the refusal
        bool refused;
    } cases[] = {
        {base / "in" / "file-link.xml", loop, true},
        {base / "in" / "folder-link" / "x.xml", loop, true},
        {base / "in" / "folder-link" / "deeper" / "x.xml", loop, true},
        {base / "in" / "pipe", "not a regular file", true},
        {base / "in", "Is a directory", true},
        {base / "in" / "missing.xml", "No such file or directory", true},
        {base / "in" / "deeper" / "x.xml", "in", false},
    };
    for (const auto& c : cases) {
        const auto read = read_whole_exact(c.path);
        if (c.refused)
            EXPECT_EQ(read.error(), (ReadError{c.path.string(), c.read})) << c.path;
        else
            EXPECT_EQ(read, c.read) << c.path;
    }
}

}  // namespace
