// The value model against Saxon-HE run now on the same table (one Saxon run
// for all cases), minus the written departures. Skipped when java or the
// Saxon-HE jar is missing.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "saxon_cases.hpp"

namespace {

using namespace saxon_cases;

constexpr const char* SAXON_JAR = "/usr/share/java/Saxon-HE.jar";

TEST(SaxonLive, ValueModelAgreesWithSaxonMinusDepartures) {
    if (!std::filesystem::exists(SAXON_JAR))
        GTEST_SKIP() << "Saxon-HE not installed (" << SAXON_JAR << ")";
    if (std::system("java -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "java not found";
    if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not found";

    auto out = std::filesystem::temp_directory_path() /
               ("xpath-saxon-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                ".txt");
    std::string command = "python3 '" + data_path("run_saxon.py") + "' '" + data_path("cases.txt") +
                          "' '" + SAXON_JAR + "' > '" + out.string() + "' 2> /dev/null";
    int status = std::system(command.c_str());
    auto saxon = read_lines(out.string());
    std::filesystem::remove(out);
    ASSERT_EQ(status, 0) << "Saxon run failed: " << command;
    compare_with(read_cases(data_path("cases.txt")), saxon,
                 read_departures(data_path("departures.txt")));
}

}  // namespace
