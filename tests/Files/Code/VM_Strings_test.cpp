// String handles of the operand stack: references move in and out, handles are reused.
#include <gtest/gtest.h>

#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Strings.h"

TEST(VMStrings, HandlesCarryTheReferenceInAndOut)
{
    VMString_Reset();
    EXPECT_EQ(VMString_Put(nullptr), 0u);
    EXPECT_EQ(VMString_Take(0), nullptr);

    SharedString* a = SharedString_Create("ab", 2);
    SharedString* b = SharedString_Create("cd", 2);
    uint32_t ha = VMString_Put(a);
    uint32_t hb = VMString_Put(b);
    EXPECT_NE(ha, 0u);
    EXPECT_NE(ha, hb);
    EXPECT_EQ(VMString_Count(), 2);
    EXPECT_EQ(VMString_Get(ha), a);
    EXPECT_EQ(a->refCount.load(), 1); // the table took the reference, it added none

    EXPECT_EQ(VMString_Take(ha), a);
    EXPECT_EQ(VMString_Take(ha), nullptr); // a handle gives its reference back once
    EXPECT_EQ(VMString_Get(ha), nullptr);
    EXPECT_EQ(VMString_Get(12345), nullptr);
    SharedString_Release(a);

    SharedString* c = SharedString_Create("ef", 2);
    EXPECT_EQ(VMString_Put(c), ha); // the freed handle is reused
    EXPECT_EQ(VMString_Count(), 2);

    VMString_Reset(); // releases b and c
    EXPECT_EQ(VMString_Count(), 0);
    EXPECT_EQ(VMString_Get(hb), nullptr);
}
