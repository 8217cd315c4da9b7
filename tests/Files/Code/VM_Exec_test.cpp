// The runtime-error entry: allocation failures and text to number conversions.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/VM_Exec.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestConsole.h"

TEST(RuntimeErrors, OversizedAllocationBecomesARuntimeError)
{
    RuntimeErrorTrap trap;
    MemoryManager::SetAllocationFailureCallback(VM_AllocationFailed);
    void* block = MemoryManager::Alloc(0xFFFFFFF0ull, __FILE__, __LINE__, true);
    EXPECT_EQ(block, nullptr);
    EXPECT_NE(trap.LastReport().find("Memory allocation failed: Attempting to allocate 4294967280 bytes"),
              std::string::npos)
        << trap.LastReport();
    EXPECT_EQ(trap.exits.LastCode(), 1);
    MemoryManager::SetAllocationFailureCallback(nullptr);
}

TEST(RuntimeErrors, StringToNumberConversionsReportOnlyWhenAsked)
{
    RuntimeErrorTrap trap;
    bool failed = false;
    EXPECT_EQ(VM_StringToReal("2.5x", 1, &failed), 2.5);
    EXPECT_FALSE(failed);
    EXPECT_EQ(VM_StringToInt64("-9000000000", 1, &failed), -9000000000LL);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(VM_StringToBool("TRUE", 1, &failed));
    EXPECT_FALSE(trap.Reported());

    VM_StringToReal("abc", 0, &failed);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(trap.Reported());
    VM_StringToReal("abc", 1, &failed);
    EXPECT_NE(trap.LastReport().find("unable to convert string \"abc\" to float"), std::string::npos);
    trap.Next();
    VM_StringToBool("nope", 1, &failed);
    EXPECT_NE(trap.LastReport().find("unable to convert string \"nope\" to bool"), std::string::npos);
}
