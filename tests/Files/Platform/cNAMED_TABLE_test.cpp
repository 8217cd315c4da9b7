// Tests of the named resource table: slots appended with generated names, emptied slots,
// resizing that keeps records and names at one length, and freeing everything.
#include "Files/Platform/cNAMED_TABLE.h"

#include <gtest/gtest.h>

namespace
{
// Counts live records so that deletions are visible.
struct Record
{
    static inline int live = 0;
    Record() { ++live; }
    ~Record() { --live; }
};
} // namespace

TEST(cNAMED_TABLE, AppendSlotAddsANewRecordNamedAfterItsIndex)
{
    Record::live = 0;
    cNAMED_TABLE<Record> table;
    EXPECT_EQ(table.AppendSlot("__newthing"), 0);
    EXPECT_EQ(table.AppendSlot("__newthing"), 1);
    EXPECT_EQ(table.Length(), 2);
    EXPECT_EQ(table.names.length, 2);
    EXPECT_EQ(Record::live, 2);
    ASSERT_NE(table.Get(1), nullptr);
    EXPECT_STREQ(table.Name(0), "__newthing0");
    EXPECT_STREQ(table.Name(1), "__newthing1");
    for (int outside : {-1, 2})
    {
        EXPECT_EQ(table.Get(outside), nullptr);
        EXPECT_EQ(table.Name(outside), nullptr);
    }
    table.FreeAll();
    EXPECT_EQ(Record::live, 0);
    EXPECT_EQ(table.Length(), 0);
    EXPECT_EQ(table.names.length, 0);
    EXPECT_EQ(table.records.elements, nullptr);
    EXPECT_EQ(table.names.elements, nullptr);
}

TEST(cNAMED_TABLE, EmptySlotDeletesTheRecordAndNameButKeepsTheSlot)
{
    Record::live = 0;
    cNAMED_TABLE<Record> table;
    table.AppendSlot("a");
    table.AppendSlot("a");
    table.EmptySlot(0);
    EXPECT_EQ(Record::live, 1);
    EXPECT_EQ(table.Get(0), nullptr);
    EXPECT_EQ(table.Name(0), nullptr);
    EXPECT_EQ(table.Length(), 2);
    EXPECT_STREQ(table.Name(1), "a1");
    table.EmptySlot(0); // an empty slot empties again without harm
    EXPECT_EQ(table.AppendSlot("a"), 2); // appends after the hole rather than filling it
}

TEST(cNAMED_TABLE, ResizeMovesBothArraysTogether)
{
    Record::live = 0;
    cNAMED_TABLE<Record> table;
    ASSERT_TRUE(table.Resize(3));
    EXPECT_EQ(table.Length(), 3);
    EXPECT_EQ(table.names.length, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(table.Get(i), nullptr);
        EXPECT_EQ(table.Name(i), nullptr);
    }
    table[1] = new Record();
    table.NameSlot(1, "kept");
    ASSERT_TRUE(table.Resize(200)); // a bigger block keeps the slot
    EXPECT_NE(table.Get(1), nullptr);
    EXPECT_STREQ(table.Name(1), "kept1");
    EXPECT_EQ(table.Name(199), nullptr);

    // A length the arrays refuse leaves the table as it was.
    EXPECT_FALSE(table.Resize(-1));
    EXPECT_EQ(table.Length(), 200);
    EXPECT_EQ(table.names.length, 200);
    EXPECT_STREQ(table.Name(1), "kept1");

    ASSERT_TRUE(table.Resize(2)); // shrinking keeps what lies below the new length
    EXPECT_EQ(table.Length(), 2);
    EXPECT_EQ(table.names.length, 2);
    EXPECT_EQ(Record::live, 1);
    table.FreeAll();
    EXPECT_EQ(Record::live, 0);
}

TEST(cNAMED_TABLE, NameSlotReplacesTheOldName)
{
    cNAMED_TABLE<Record> table;
    table.AppendSlot("first");
    table.NameSlot(0, "second");
    EXPECT_STREQ(table.Name(0), "second0");
    table.NameSlot(0, ""); // an empty prefix leaves just the index
    EXPECT_STREQ(table.Name(0), "0");
}
