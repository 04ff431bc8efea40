#include <schemas_core/schemas.hpp>

#include <gtest/gtest.h>

#include <cstddef>

namespace {

struct SetCase {
    const schemas_core::SchemaSet* set;
    std::size_t files;
    std::size_t bytes;
};

// The published sets are carried unchanged, entry first.
TEST(SchemaSets, CarryThePublishedFilesWithTheEntryFirst) {
    const SetCase cases[] = {{&schemas_core::UBL_INVOICE_SET, 15, 625162},
                             {&schemas_core::UBL_CREDITNOTE_SET, 15, 624952},
                             {&schemas_core::CII_D16B_SET, 4, 143942},
                             {&schemas_core::FACTURX_EXTENDED_SET, 4, 40180}};
    for (const SetCase& c : cases) {
        const auto files = c.set->files();
        ASSERT_EQ(files.size(), c.files) << c.set->label;
        EXPECT_EQ(files.front().path, c.set->entry);
        std::size_t bytes = 0;
        for (const auto& f : files) bytes += f.bytes.size();
        EXPECT_EQ(bytes, c.bytes) << c.set->label;
    }
    EXPECT_EQ(schemas_core::FACTURX_EXTENDED.set, schemas_core::FACTURX_EXTENDED_CTC.set);
    EXPECT_NE(&schemas_core::FACTURX_EXTENDED, &schemas_core::FACTURX_EXTENDED_CTC);
}

}  // namespace
