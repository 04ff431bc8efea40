#include <gtest/gtest.h>

#include <tovik_xml_patch.hpp>

namespace {

using tovik_xml_patch::Change;
using tovik_xml_patch::Outcome;
using tovik_xml_patch::PatchError;
using Kind = PatchError::Kind;

TEST(PatchErrorTest, EveryCaseHasItsMessageInCaseOrder) {
    struct Row {
        Kind kind;
        int ordinal;
        const char* message;
    };
    const Row rows[] = {
        {Kind::Unreadable, 0, "the document cannot be read"},
        {Kind::UnknownKey, 1, "no group with this key"},
        {Kind::NotPresent, 2, "the group is not in the document"},
        {Kind::Required, 3, "the last instance of a required group stays"},
        {Kind::NoElement, 4, "the group has no element of its own in this syntax"},
        {Kind::NotWritable, 5, "the field cannot be written directly"},
        {Kind::Requires, 6, "needs a field in  first"},
        {Kind::NotRepresentable, 7, "the text holds characters XML cannot represent"},
        {Kind::Exists, 8, "the group is already in the document"},
        {Kind::NotCreatable, 9, "the group cannot be created in this syntax"},
        {Kind::NotMovable, 10, "the instance cannot be moved in this syntax"},
        {Kind::LastValue, 11,
         "the last value of the instance \xE2\x80\x94 delete the instance instead"},
        {Kind::Stale, 12, "the document no longer matches the form"},
    };
    ASSERT_EQ(std::size(rows), 13u);
    for (const Row& row : rows) {
        EXPECT_EQ(static_cast<int>(row.kind), row.ordinal);
        EXPECT_EQ(PatchError(row.kind).message(), row.message);
    }
}

TEST(PatchErrorTest, RequiresNamesTheElement) {
    const PatchError e = PatchError::requires_field("cac:TaxScheme");
    EXPECT_EQ(e.kind, Kind::Requires);
    EXPECT_EQ(e.message(), "needs a field in cac:TaxScheme first");
}

TEST(OutcomeTest, NothingCopiesTheTextWithEmptyRanges) {
    const Outcome o = Outcome::nothing("<a/>");
    EXPECT_EQ(o.text, "<a/>");
    EXPECT_TRUE(std::holds_alternative<Change::Nothing>(o.change.value));
    EXPECT_TRUE(std::holds_alternative<tovik_xml_patch::remap::Remap::Unchanged>(o.remap.value));
    EXPECT_EQ(o.old_range, (tovik_xml_patch::ByteRange{0, 0}));
    EXPECT_EQ(o.new_range, (tovik_xml_patch::ByteRange{0, 0}));
}

}  // namespace
