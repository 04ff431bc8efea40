#include <tovik_mcp/root.hpp>

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using tovik_mcp::root::resolve;
using tovik_mcp::root::Roots;

namespace {

// A scratch tree: base/home/{docs/a.xml, out -> base/elsewhere}, base/elsewhere.
struct Tree : ::testing::Test {
    fs::path base;
    fs::path old_cwd;

    void SetUp() override {
        char pattern[] = "/tmp/tovik-mcp-root-XXXXXX";
        base = fs::canonical(mkdtemp(pattern));
        fs::create_directories(base / "home" / "docs");
        fs::create_directories(base / "elsewhere");
        std::ofstream(base / "home" / "docs" / "a.xml") << "<a/>";
        fs::create_directory_symlink(base / "elsewhere", base / "home" / "out");
        fs::create_directories(base / "home2");
        old_cwd = fs::current_path();
        fs::current_path(base / "home" / "docs");
    }
    void TearDown() override {
        fs::current_path(old_cwd);
        fs::remove_all(base);
    }
};

}  // namespace

TEST_F(Tree, ResolveFoldsCanonicalisesAndKeepsMissingTails) {
    std::string b = base.string();
    struct Case {
        std::string in, out;
    } cases[] = {
        {b + "/home/docs/a.xml", b + "/home/docs/a.xml"},
        {b + "/home/docs/../docs/./a.xml", b + "/home/docs/a.xml"},
        {b + "/home/out/x.xml", b + "/elsewhere/x.xml"},  // link followed
        {b + "/home/out/../docs", b + "/home/docs"},      // folded before the disk
        {b + "/home/new/deeper/file.xml", b + "/home/new/deeper/file.xml"},  // missing tail kept
        {"a.xml", b + "/home/docs/a.xml"},  // against the current dir
        {"~/x", b + "/home/docs/~/x"},      // a tilde is a name
        {"/..", "/"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve(c.in).string(), c.out) << c.in;
}

// Where the folding agrees (no ".." after a link), Python's realpath resolves
// the same paths the same way.
TEST_F(Tree, ResolveAgreesWithPythonRealpath) {
    if (std::system("python3 -c '' 2>/dev/null") != 0) GTEST_SKIP() << "python3 is not installed";
    std::string b = base.string();
    std::vector<std::string> inputs = {b + "/home/docs/a.xml",
                                       b + "/home/out/x.xml",
                                       b + "//home/./docs/../docs/",
                                       b + "/home/missing/y",
                                       "a.xml",
                                       "../../home2"};
    auto list = base / "inputs.txt";
    {
        std::ofstream out(list);
        for (const auto& in : inputs) out << in << "\n";
    }
    auto command =
        "python3 -c 'import os,sys\nfor l in open(sys.argv[1]).read().splitlines(): "
        "print(os.path.realpath(l))' " +
        list.string();
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[4096];
    std::size_t i = 0;
    while (fgets(line, sizeof line, pipe) != nullptr) {
        std::string expected(line);
        expected.pop_back();
        ASSERT_LT(i, inputs.size());
        EXPECT_EQ(resolve(inputs[i]).string(), expected) << inputs[i];
        ++i;
    }
    pclose(pipe);
    EXPECT_EQ(i, inputs.size());
}

TEST_F(Tree, CheckAcceptsUnderARootOnly) {
    std::string b = base.string();
    auto roots = Roots::of({b + "/home"});
    struct Case {
        std::string in;
        bool accepted;
    } cases[] = {
        {b + "/home/docs/a.xml", true},
        {b + "/home/docs/../../home/docs/a.xml", true},  // up and back under the root
        {b + "/home/docs/../../elsewhere/x", false},     // up and out
        {b + "/home/out/x.xml", false},                  // a link pointing out
        {b + "/home/not/yet/there.xml", true},           // to be written
        {b + "/home2/x", false},                         // a sibling sharing the prefix
        {"a.xml", true},
    };
    for (const auto& c : cases) EXPECT_EQ(roots.check(c.in).has_value(), c.accepted) << c.in;
    EXPECT_EQ(roots.check(b + "/home/docs/../docs/a.xml").value(), base / "home/docs/a.xml");
}

TEST_F(Tree, RefusalsNameThePathAsGivenAndTheRoots) {
    std::string b = base.string();
    EXPECT_EQ(Roots::of({b + "/home"}).check("/etc/passwd").error(),
              "/etc/passwd: outside what this server may touch. Files under " + b +
                  "/home, and nowhere else.");
    EXPECT_EQ(Roots::of({b + "/home", b + "/home2"}).check("").error(),
              ": outside what this server may touch. Files under " + b + "/home, " + b +
                  "/home2, and nowhere else.");
    EXPECT_EQ(Roots::of({}).check("x").error(), "x: this server has no directory it may touch.");
    EXPECT_TRUE(Roots::unrestricted().check("/etc/passwd").has_value());
}

// A write lands where the links of the last name lead, also when they lead
// to nothing yet: the whole chain is followed and its end judged.
TEST_F(Tree, CheckWriteJudgesWhereTheLinksOfTheLastNameLead) {
    const fs::path docs = base / "home" / "docs";
    fs::create_symlink(base / "elsewhere" / "new.xml", docs / "dangling.xml");
    fs::create_symlink("chain-2.xml", docs / "chain-1.xml");
    fs::create_symlink(base / "elsewhere" / "chained.xml", docs / "chain-2.xml");
    fs::create_symlink("../../elsewhere/relative.xml", docs / "relative.xml");
    fs::create_symlink("../fresh/inside.xml", docs / "inside.xml");
    fs::create_symlink("inside.xml", docs / "to-inside.xml");
    fs::create_symlink("a.xml", docs / "existing.xml");
    fs::create_symlink("loop-b", docs / "loop-a");
    fs::create_symlink("loop-a", docs / "loop-b");
    const auto roots = Roots::of({(base / "home").string()});
    const std::string outside = ": outside what this server may touch. Files under " +
                                (base / "home").string() + ", and nowhere else.";
    struct Case {
        std::string name;
        std::string written;  // where the write lands, relative to base; empty: refused
        std::string refusal;  // after the path as given
    } cases[] = {
        {"dangling.xml", "", outside},
        {"chain-1.xml", "", outside},
        {"relative.xml", "", outside},
        {"loop-a", "", ": Too many levels of symbolic links"},
        {"inside.xml", "home/fresh/inside.xml", ""},
        {"to-inside.xml", "home/fresh/inside.xml", ""},
        {"existing.xml", "home/docs/a.xml", ""},
        {"new.xml", "home/docs/new.xml", ""},
    };
    for (const auto& c : cases) {
        const auto given = (docs / c.name).string();
        const auto checked = roots.check_write(given);
        if (c.written.empty()) {
            ASSERT_FALSE(checked) << c.name;
            EXPECT_EQ(checked.error(), given + c.refusal);
        } else {
            ASSERT_TRUE(checked) << c.name << ": " << checked.error();
            EXPECT_EQ(*checked, base / c.written);
        }
    }
    // A relative link is read against its own folder, not the current one.
    fs::current_path(base / "elsewhere");
    EXPECT_EQ(roots.check_write((docs / "to-inside.xml").string()).value(),
              base / "home" / "fresh" / "inside.xml");
}
