// The runtime-error entry: allocation failures and text to number conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestConsole.h"

// Each error test puts a RuntimeErrorTrap in scope before provoking a failure, so the call comes
// back and its result, report text and exit code can be checked.
TEST(RuntimeErrors, OversizedAllocationBecomesARuntimeError)
{
    RuntimeErrorTrap trap;
    MemoryManager::SetAllocationFailureCallback(VM_AllocationFailed);
    // 0xFFFFFFF0 is 2^32 - 16, or 4294967280 in decimal; the report must show it unsigned, not as
    // -16.
    void* block = MemoryManager::Alloc(0xFFFFFFF0ull, __FILE__, __LINE__, true);
    EXPECT_EQ(block, nullptr);
    EXPECT_NE(trap.LastReport().find("Memory allocation failed: Attempting to allocate 4294967280 bytes"),
              std::string::npos)
        << trap.LastReport();
    EXPECT_EQ(trap.exits.LastCode(), 1);
    // The callback is shared by the whole process, so leaving it set would carry this handler into
    // later tests.
    MemoryManager::SetAllocationFailureCallback(nullptr);
}

TEST(RuntimeErrors, StringToNumberConversionsReportOnlyWhenAsked)
{
    RuntimeErrorTrap trap;
    bool failed = false;
    // A leading number is enough: "2.5x" gives 2.5 and the trailing x is no failure.
    EXPECT_EQ(VM_StringToReal("2.5x", 1, &failed), 2.5);
    EXPECT_FALSE(failed);
    // -9000000000 does not fit in 32 bits, so a narrowed result would show here.
    EXPECT_EQ(VM_StringToInt64("-9000000000", 1, &failed), -9000000000LL);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(VM_StringToBool("TRUE", 1, &failed));
    EXPECT_FALSE(trap.Reported());

    // With 0 as second argument a failure only sets the flag; with 1 it is also reported.
    VM_StringToReal("abc", 0, &failed);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(trap.Reported());
    VM_StringToReal("abc", 1, &failed);
    EXPECT_NE(trap.LastReport().find("unable to convert string \"abc\" to float"), std::string::npos);
    trap.Next();
    VM_StringToBool("nope", 1, &failed);
    EXPECT_NE(trap.LastReport().find("unable to convert string \"nope\" to bool"), std::string::npos);
}

TEST(RuntimeValues, TextAndValueRoutines)
{
    char* both = Text_Concat("ab", "cd");
    // A null operand counts as empty text, yet the result is still a block the caller must free.
    // Two nulls give null.
    char* left = Text_Concat("ab", nullptr);
    char* right = Text_Concat(nullptr, "cd");
    EXPECT_STREQ(both, "abcd");
    EXPECT_STREQ(left, "ab");
    EXPECT_STREQ(right, "cd");
    EXPECT_EQ(Text_Concat(nullptr, nullptr), nullptr);
    MemoryManager::Free(both);
    MemoryManager::Free(left);
    MemoryManager::Free(right);
    // The count stops at the terminator or the bound, whichever comes first: 3 here, 4 below.
    EXPECT_EQ(Text_BoundedLength("abc\0def", 7), 3u);
    EXPECT_EQ(Text_BoundedLength("abcdef", 4), 4u);
    EXPECT_TRUE(Math_IsInfinite(-HUGE_VAL));
    EXPECT_FALSE(Math_IsInfinite(1e308));
    EXPECT_TRUE(Math_IsNaN(std::nan("")));
    EXPECT_FALSE(Math_IsNaN(0.0));

    ScriptValue v;
    ScriptValue_InitUnset(&v);
    EXPECT_EQ(v.Kind(), ValueKind::Unset);
    // Gives v a string first, so the later set has to replace one.
    ScriptValue_MakeString(&v, "first");
    ScriptValue source;
    ScriptValue_MakeString(&source, "second");
    ScriptValue_SetStringRecord(&v, source.str); // a copy, not the same record
    EXPECT_STREQ(ScriptValue_GetStringText(&v), "second");
    EXPECT_NE(v.str, source.str);
    ScriptValue_Release(&v);
    ScriptValue_Release(&source);
}
