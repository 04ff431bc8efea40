// The XPath differential with Saxon-HE run now (one JVM for every case):
// the recorded results must still be Saxon's, and the evaluator must agree
// with them minus the written departures. Skipped when java or the Saxon-HE
// jar is missing.

#include <cstdlib>
#include <filesystem>

#include "saxon_xpath_cases.hpp"

namespace {

constexpr const char* SAXON_JAR = "/usr/share/java/Saxon-HE.jar";
// The JVM runs once over short work (the runner's source compiled on the fly): its client
// compiler alone and one collector thread give the same answers for far less processor time.
constexpr const char* JAVA = "java -XX:TieredStopAtLevel=1 -XX:+UseSerialGC";

TEST(SaxonXPathLive, RecordingIsCurrentAndEvaluatorAgrees) {
    if (!std::filesystem::exists(SAXON_JAR))
        GTEST_SKIP() << "Saxon-HE not installed (" << SAXON_JAR << ")";
    if (std::system("java -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "java not found";
    // The runner is one Java source file, which java compiles on the fly: that
    // needs a JDK, not a bare runtime.
    if (std::system("javac -version > /dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no JDK (javac) to run SaxonXPath.java";
    }
    if (!std::filesystem::exists(saxon_xpath::samples_dir())) {
        GTEST_SKIP() << "no samples under " << saxon_xpath::samples_dir();
    }
    auto out = std::filesystem::temp_directory_path() /
               ("xpath-saxon-live-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".txt");
    std::string command =
        std::string(JAVA) + " -Duser.timezone=UTC -cp '" + std::string(SAXON_JAR) + "' '" +
        saxon_xpath::data_path("SaxonXPath.java") + "' '" + saxon_xpath::data_path("cases.txt") +
        "' '" + saxon_xpath::samples_dir() + "' > '" + out.string() + "' 2> /dev/null";
    int status = std::system(command.c_str());
    auto live = saxon_xpath::read_lines(out.string());
    std::filesystem::remove(out);
    ASSERT_EQ(status, 0) << "Saxon run failed: " << command;
    EXPECT_EQ(live, saxon_xpath::read_lines(saxon_xpath::data_path("expected.txt")))
        << "expected.txt is stale: record it again with SaxonXPath.java";
    saxon_xpath::compare_with(live);
}

}  // namespace
