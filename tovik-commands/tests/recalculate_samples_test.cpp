// The recalculation on the published example invoices: every derived amount
// agrees with what the document states, so nothing would be written back.
// (The CEN rules report none of these examples as breaking a calculation rule,
// so none is exempt.)

#include <tovik_commands/recalculate.hpp>
#include <tovik_formats.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(RecalculateSamples, NothingToWriteBackOnThePublishedExamples) {
    const fs::path root = fs::path(TOVIK_ARTEFACTS_DIR) / "samples";
    const fs::path dirs[] = {root / "cen-en16931" / "ubl" / "examples",
                             root / "cen-en16931" / "cii" / "examples",
                             root / "peppol-bis-billing-3" / "examples"};
    std::size_t checked = 0;
    for (const auto& dir : dirs) {
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            SCOPED_TRACE(name);
            const std::string text = slurp(entry.path());
            auto read = tovik_formats::read(text);
            ASSERT_TRUE(read.has_value()) << "unreadable";
            auto result = tovik_commands::recalculate::run(read->invoice);
            ASSERT_TRUE(result.has_value()) << result.error().message();
            std::set<std::string> written;
            for (const auto& derived : result->derived)
                if (derived.differs()) written.insert(derived.key + " " + derived.value);
            EXPECT_TRUE(written.empty()) << ::testing::PrintToString(written);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 43u);
}

}  // namespace
