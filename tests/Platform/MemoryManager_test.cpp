// Tests of the memory manager: pools, header blocks, resizing, aligned blocks and failures.
#include "Platform/MemoryManager.h"

#include "Platform/CBucket.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "tests/support/TestConsole.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// An empty range counts as a match, so a caller has to pass the length it really wants checked.
// Bytes are read as unsigned char, which lets a fill such as 0xab compare equal without sign
// extension.
bool AllBytesAre(const void* block, size_t size, unsigned char value)
{
    const auto* bytes = static_cast<const unsigned char*>(block);
    return std::all_of(bytes, bytes + size, [value](unsigned char b) { return b == value; });
}

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Shared by the tests that install RecordFailure. Nothing resets these between tests, so a test
// sets g_failureCalls to 0 itself before it counts.
std::string g_failureText;
// Starts at -1, a value that is neither false nor true, so reading 1 later shows that the callback
// really stored its argument.
int g_failureFatal = -1;
int g_failureCalls = 0;
// Installed as a plain function with no object behind it, so what it receives goes into the
// globals above. The text is copied into a string and stays readable after the caller's buffer is
// gone.
void RecordFailure(const char* text, int fatal)
{
    g_failureText = text;
    g_failureFatal = fatal;
    ++g_failureCalls;
}
} // namespace

// A null result has two meanings for a caller: nothing was asked for, or memory ran out. The
// callback count separates them, as a request of 0 bytes must leave it at 0.
TEST(MemoryManagerAlloc, SizeZeroGivesNullWithoutReportingFailure)
{
    MemoryManager::SetAllocationFailureCallback(RecordFailure);
    g_failureCalls = 0;
    EXPECT_EQ(MemoryManager::Alloc(0, MM_HERE, true), nullptr);
    EXPECT_EQ(MemoryManager::AllocAligned(0, 64, MM_HERE, true), nullptr);
    EXPECT_EQ(g_failureCalls, 0);
    // The callback is process-wide state; it is taken out again so that later tests do not report
    // into RecordFailure by accident.
    MemoryManager::SetAllocationFailureCallback(nullptr);
}

// One request and the element size expected to serve it: the smallest class that holds it, so 9
// bytes expect 16. The 16384 class is the exception, as it takes exactly that size and neither
// 16383 nor 16385.
struct PoolCase
{
    size_t request;
    int elementSize; // 0: served by a header block
};

class MemoryManagerPoolChoice : public testing::TestWithParam<PoolCase>
{
};

// Checks the two kinds of block against each other: an address belongs to a pool or is tracked
// through a header, and exactly one of the two questions may answer yes.
TEST_P(MemoryManagerPoolChoice, RequestGoesToItsSizeClass)
{
    const PoolCase c = GetParam();
    void* block = MemoryManager::Alloc(c.request, MM_HERE, true);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AllBytesAre(block, c.request, 0));
    std::memset(block, 0xab, c.request); // the whole request is usable
    CBucketBase* owner = MemoryManager::FindBucket(block);
    if (c.elementSize == 0)
    {
        EXPECT_EQ(owner, nullptr);
        EXPECT_TRUE(MemoryManager::IsTracked(block));
    }
    else
    {
        ASSERT_NE(owner, nullptr);
        EXPECT_EQ(owner->ElementSize(), c.elementSize);
        // Elements are aligned to their own size, so a request for 100 bytes sits on a 128-byte
        // boundary.
        EXPECT_EQ(Address(block) % static_cast<uintptr_t>(c.elementSize), 0u);
        EXPECT_FALSE(MemoryManager::IsTracked(block));
        // An address inside an element must lead to the same pool as its start. For a request of 9
        // this asks about offset 8, which lies in the second half of the 16-byte element.
        EXPECT_EQ(MemoryManager::FindBucket(static_cast<char*>(block) + c.request - 1), owner);
    }
    MemoryManager::Free(block);
}

// The sizes sit on the class edges, in pairs such as 8 and 9 or 512 and 513, where a wrong
// comparison would pick the neighbouring class.
INSTANTIATE_TEST_SUITE_P(SizeClasses, MemoryManagerPoolChoice,
                         testing::Values(PoolCase{1, 8}, PoolCase{8, 8}, PoolCase{9, 16}, PoolCase{16, 16},
                                         PoolCase{17, 32}, PoolCase{33, 64}, PoolCase{64, 64}, PoolCase{65, 128},
                                         PoolCase{129, 256}, PoolCase{256, 256}, PoolCase{257, 512},
                                         PoolCase{512, 512}, PoolCase{513, 0}, PoolCase{4096, 0},
                                         PoolCase{16383, 0}, PoolCase{16384, 16384}, PoolCase{16385, 0},
                                         PoolCase{100000, 0}),
                         [](const testing::TestParamInfo<PoolCase>& info) {
                             // GoogleTest needs a distinct alphanumeric name for each case. The
                             // requests differ from one another, so names such as Request513
                             // cannot collide.
                             return "Request" + std::to_string(info.param.request);
                         });

// The free list works last in, first out. Requests of 40 and 64 bytes both fall in the 64-byte
// class, so the second gets the element just released, provided nothing else allocates from that
// class in between.
TEST(MemoryManagerPools, FreedElementIsHandedOutNext)
{
    void* first = MemoryManager::Alloc(40, MM_HERE, false);
    MemoryManager::Free(first);
    void* second = MemoryManager::Alloc(64, MM_HERE, false);
    EXPECT_EQ(second, first);
    MemoryManager::Free(second);
}

// A 256-byte pool block holds 1 MB / 256 - 1 elements, handed out from the highest
// address down; every element (the lowest one included) is 256-aligned.
TEST(MemoryManagerPools, BlockOf256ByteElementsYields4095AlignedElements)
{
    // Elements left over from earlier tests would break the run of addresses, so the pool is
    // emptied first. The first allocation is also what makes it possible to look the pool up.
    std::vector<char*> drained{static_cast<char*>(MemoryManager::Alloc(256, MM_HERE, false))};
    CBucketBase* pool = MemoryManager::FindBucket(drained[0]);
    ASSERT_NE(pool, nullptr);
    // FreeCount is read once, before the loop; reading it in the condition while it falls would
    // stop halfway.
    for (int i = pool->FreeCount(); i > 0; --i)
        drained.push_back(static_cast<char*>(MemoryManager::Alloc(256, MM_HERE, false)));
    ASSERT_EQ(pool->FreeCount(), 0);
    std::vector<char*> block;
    // One more than a block holds: 1 MB / 256 is 4096, less one gives 4095, so the last allocation
    // has to open a second block.
    for (int i = 0; i < 4096; ++i)
        block.push_back(static_cast<char*>(MemoryManager::Alloc(256, MM_HERE, false)));
    for (int i = 0; i < 4095; ++i)
    {
        ASSERT_EQ(Address(block[i]) % 256, 0u);
        if (i > 0)
        {
            // Each element lies exactly one size below the one before it, which shows that the
            // whole run comes from a single block without gaps.
            ASSERT_EQ(block[i], block[i - 1] - 256);
        }
    }
    EXPECT_NE(block[4095], block[4094] - 256); // the 4096th comes from the next block
    // A pool may own several blocks, and a lookup has to find it through the newer one as well.
    EXPECT_EQ(MemoryManager::FindBucket(block[4095]), pool);
    for (char* element : drained)
        MemoryManager::Free(element);
    for (char* element : block)
        MemoryManager::Free(element);
}

// Using up the free list forces a new pool block; its elements carry the block's fill
// until cleared.
TEST(MemoryManagerPools, FreshBlockElementsAreFilledUnlessCleared)
{
    // AllocPooled is used directly, so there is no header block to fall back on.
    std::vector<void*> taken{MemoryManager::AllocPooled(512, false)};
    CBucketBase* pool = MemoryManager::FindBucket(taken[0]);
    ASSERT_NE(pool, nullptr);
    // Counting down to 0 inclusive takes one element more than the list holds. With 3 free it
    // makes 4 allocations, and the fourth comes from a new block, which is why taken.back() is the
    // one examined.
    for (int i = pool->FreeCount(); i >= 0; --i)
        taken.push_back(MemoryManager::AllocPooled(512, false));
    const auto* fresh = static_cast<const unsigned char*>(taken.back());
    // The comparison starts one pointer into the element and says nothing about the bytes before
    // that. With 8-byte pointers it covers the remaining 504.
    EXPECT_TRUE(AllBytesAre(fresh + sizeof(void*), 512 - sizeof(void*), 0x78));
    // The older elements are all in use by now, so this one is fresh too; zeros here show that the
    // clear flag replaced the 0x78 fill.
    void* cleared = MemoryManager::AllocPooled(512, true);
    EXPECT_TRUE(AllBytesAre(cleared, 512, 0));
    taken.push_back(cleared);
    // Past the largest small class there is no element to give, and the answer is null where Alloc
    // would turn to a header block.
    EXPECT_EQ(MemoryManager::AllocPooled(513, false), nullptr);
    EXPECT_EQ(MemoryManager::AllocPooled(0, false), nullptr);
    for (void* element : taken)
        MemoryManager::Free(element);
}

TEST(MemoryManagerPools, CheckStopsTheProcessWhenTheFreeListLeavesThePool)
{
    // The statement runs in a child process, so the damaged free list does not reach the other
    // tests. The empty pattern accepts whatever is printed; what counts is that the process dies.
    EXPECT_DEATH(
        {
            void* element = MemoryManager::Alloc(24, MM_HERE, false);
            CBucketBase* owner = MemoryManager::FindBucket(element);
            alignas(32) static char outside[32];
            owner->Free(outside); // a registered pool trusts its caller
            owner->Check();
        },
        "");
}

TEST(MemoryManagerPools, CheckAcceptsAnIntactFreeList)
{
    void* element = MemoryManager::Alloc(24, MM_HERE, false);
    CBucketBase* owner = MemoryManager::FindBucket(element);
    // Released before the check so that the free list has at least this entry to walk.
    MemoryManager::Free(element);
    owner->Check();
    EXPECT_EQ(Bucket_PoolError, 0);
}

TEST(MemoryManagerPools, UnregisteredPoolRefusesForeignElements)
{
    // This pool is used without the manager: the test calls Init itself, and the addresses it
    // hands out are unknown to FindBucket.
    static CBucket<16, 4096, false> pool;
    pool.Init();
    void* element = pool.Alloc(true);
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(AllBytesAre(element, 16, 0));
    EXPECT_EQ(MemoryManager::FindBucket(element), nullptr); // the manager never looks into it
    // Aligned like a real element, so that the refusal has to come from where the address lies and
    // not from its alignment.
    alignas(16) char outside[16];
    EXPECT_FALSE(pool.Free(outside));
    // The first element handed out is the block's last: the place after it is still inside
    // the 4096-byte element area, the one after that lies in the block's slack past it.
    auto* bytes = static_cast<char*>(element);
    // With 255 elements of 16 bytes the last starts at offset 4064. Two places further is 4096,
    // the first offset past the element area.
    EXPECT_FALSE(pool.Free(bytes + 2 * 16));
    // Refused calls must leave the count alone, otherwise it would drop below the number of
    // elements really handed out.
    EXPECT_EQ(pool.InUse(), 1);
    EXPECT_TRUE(pool.Free(element));
    EXPECT_EQ(pool.Alloc(false), element);
    EXPECT_EQ(pool.InUse(), 1);
    // 4096 / 16 gives 256 places. One is not handed out and one is in use, which leaves 254 free.
    EXPECT_EQ(pool.FreeCount(), 4096 / 16 - 2);
}

TEST(MemoryManagerPools, CheckStopsTheProcessForAnEntryPastTheElementArea)
{
    using SmallPool = CBucket<16, 4096, false>;
    // The type alias above is needed because the preprocessor would take the commas between the
    // template arguments for separators of the macro's own arguments. PushFree then plants the bad
    // entry, and Check has to find it by its address.
    EXPECT_DEATH(
        {
            static SmallPool pool;
            pool.Init();
            auto* last = static_cast<char*>(pool.Alloc(false));
            pool.PushFree(last + 2 * 16); // onto the free list without the ownership test
            pool.Check();
        },
        "");
}

TEST(MemoryManagerHeader, CountersFollowHeaderBlocksOnly)
{
    // Other live blocks may exist already, so the test works with differences from these two
    // readings and not with absolute numbers.
    const uint64_t bytes = MemoryManager::TotalBytes();
    const int64_t blocks = MemoryManager::LiveBlocks();
    void* big = MemoryManager::Alloc(1000, MM_HERE, false);
    void* pooled = MemoryManager::Alloc(100, MM_HERE, false);
    // The counter rises by the 1000 bytes requested, without the 32 bytes of header, and the 100
    // pooled bytes do not show up at all.
    EXPECT_EQ(MemoryManager::TotalBytes(), bytes + 1000);
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks + 1);
    MemoryManager::Free(big);
    MemoryManager::Free(pooled);
    EXPECT_EQ(MemoryManager::TotalBytes(), bytes);
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
}

// 777 bytes is above 512 and is not 16384, so the request gets a header block. The layout is fixed
// here because the tests of aligned blocks find the raw header by the same marker.
TEST(MemoryManagerHeader, HeaderCarriesSizeAndMarkers)
{
    void* block = MemoryManager::Alloc(777, MM_HERE, false);
    // The header takes the 32 bytes right before the address handed out. Its size field therefore
    // lies 28 bytes before the block, and the two markers 24 and 20 bytes before it.
    const auto* words = reinterpret_cast<const uint32_t*>(static_cast<char*>(block) - 32);
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 777u);
    EXPECT_EQ(words[2], 0xdeadc0deu);
    EXPECT_EQ(words[3], 0xbaadb00bu);
    MemoryManager::Free(block);
}

// Covers every kind of address that has no header: null, system heap, stack and pool. The answer
// has to be no for each, since Free decides by it how a block is released.
TEST(MemoryManagerHeader, ForeignBlocksAreNotTrackedAndGoBackToTheSystem)
{
    void* foreign = std::malloc(64);
    int local = 0;
    void* pooled = MemoryManager::Alloc(8, MM_HERE, false);
    EXPECT_FALSE(MemoryManager::IsTracked(nullptr));
    EXPECT_FALSE(MemoryManager::IsTracked(foreign));
    EXPECT_FALSE(MemoryManager::IsTracked(&local));
    EXPECT_FALSE(MemoryManager::IsTracked(pooled));
    EXPECT_EQ(MemoryManager::FindBucket(foreign), nullptr);
    // Free takes over the release here, so a std::free afterwards would release the block twice.
    MemoryManager::Free(foreign); // released through the system heap; the leak checker sees it
    MemoryManager::Free(pooled);
    MemoryManager::Free(nullptr);
}

TEST(MemoryManagerFailure, OversizedRequestReportsThroughTheCallback)
{
    MemoryManager::SetAllocationFailureCallback(RecordFailure);
    const uint64_t bytes = MemoryManager::TotalBytes();
    // 0xFFFFFFDF + 32 no longer stays below 0xFFFFFFFF.
    for (size_t size : {size_t{0xFFFFFFDF}, size_t{0xFFFFFFFF}, size_t{0x100000000}})
    {
        // Reset on each pass, so the expected count of 1 belongs to this size alone.
        g_failureCalls = 0;
        // 0xFFFFFFDF + 32 is exactly 0xFFFFFFFF, the first sum that is refused. The third size
        // needs 33 bits and would become 0 if it were cut to 32, which would give null without a
        // report.
        EXPECT_EQ(MemoryManager::Alloc(size, MM_HERE, true), nullptr);
        EXPECT_EQ(g_failureCalls, 1);
        EXPECT_EQ(g_failureText, "Memory allocation failed: Attempting to allocate " + std::to_string(size) + " bytes\n");
        EXPECT_EQ(g_failureFatal, 1);
    }
    // None of the three refusals may be counted, or the total would drift with every failed
    // request.
    EXPECT_EQ(MemoryManager::TotalBytes(), bytes);
    MemoryManager::SetAllocationFailureCallback(nullptr);
    // Without a callback the failure still comes back as null, so reporting is optional and
    // callers have to test the result.
    EXPECT_EQ(MemoryManager::Alloc(0xFFFFFFFF, MM_HERE, false), nullptr);
}

TEST(MemoryManagerFailure, OutOfMemoryPrintsAndExitsWithMinusOne)
{
    // Has to exist before the handler runs: it intercepts the exit and keeps the code, and without
    // it the test process would end here.
    ExitRecorder exits;
    testing::internal::CaptureStdout();
    OutOfMemoryHandler(123456);
    // The text may still sit in the stdio buffer; flushing moves it to where the capture can read
    // it.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Out of Memory allocating 123456 bytes\n");
    EXPECT_EQ(exits.Codes(), std::vector<int>{-1});
}

TEST(MemoryManagerFailure, TheFatalBoxIsPrintedWithoutADisplayAndSkippedWhenHeadless)
{
    // With SDL's offscreen driver no window can appear, so the handler has to take its way for a
    // missing display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::new_handler handler = std::get_new_handler();
    ASSERT_NE(handler, nullptr);
    ExitRecorder exits;
    for (bool headless : {false, true})
    {
        CommandLine.headless = headless;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // operator new calls its handler again and again until memory is found or the handler
        // leaves. Once exit has been intercepted, throwing bad_alloc is what ends that loop.
        EXPECT_THROW(handler(), std::bad_alloc);
        std::fflush(stdout);
        std::string box = testing::internal::GetCapturedStderr();
        std::string line = testing::internal::GetCapturedStdout();
        // The box text goes to stderr and the plain line to stdout. Only the box depends on the
        // headless flag; the line is expected in both passes.
        EXPECT_EQ(box, headless ? "" : "Fatal Memory Error\nOut of Memory!\n");
        EXPECT_NE(line.find("Out of Memory allocating"), std::string::npos);
    }
    // CommandLine is shared by the whole process, so the flag goes back to false for the tests
    // that follow.
    CommandLine.headless = false;
    EXPECT_EQ(exits.Codes(), (std::vector<int>{-1, -1}));
}

// Calls the installed handler through the standard library and recognises it by its effects: the
// printed line, the exit code -1 and the exception.
TEST(MemoryManagerFailure, NewHandlerIsTheOutOfMemoryHandler)
{
    std::new_handler handler = std::get_new_handler();
    ASSERT_NE(handler, nullptr);
    ExitRecorder exits;
    testing::internal::CaptureStdout();
    EXPECT_THROW(handler(), std::bad_alloc); // with exit intercepted, the allocation fails
    std::fflush(stdout);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Out of Memory allocating"), std::string::npos);
    EXPECT_EQ(exits.LastCode(), -1);
}

TEST(MemoryManagerRealloc, PooledBlockNeverShrinksAndGrowsIntoTheNextClass)
{
    auto* block = static_cast<unsigned char*>(MemoryManager::Alloc(8, MM_HERE, false));
    std::memcpy(block, "ABCDEFGH", 8);
    EXPECT_EQ(MemoryManager::Realloc(block, 6, MM_HERE), block);
    // A new size of 0 does not release the block. The caller keeps it and still has to free it.
    EXPECT_EQ(MemoryManager::Realloc(block, 0, MM_HERE), block);
    // 9 bytes no longer fit the 8-byte element, so the contents move to the 16-byte class and the
    // address has to change.
    auto* grown = static_cast<unsigned char*>(MemoryManager::Realloc(block, 9, MM_HERE));
    ASSERT_NE(grown, block);
    EXPECT_EQ(MemoryManager::FindBucket(grown)->ElementSize(), 16);
    EXPECT_EQ(std::memcmp(grown, "ABCDEFGH", 8), 0);
    // Clearing reaches the end of the new element: bytes 8 to 15 are zero although 9 bytes were
    // requested.
    EXPECT_TRUE(AllBytesAre(grown + 8, 8, 0));
    // The last element released is the next one handed out, so getting the old address back proves
    // that the growth released it. It is in use again after this and needs its own Free.
    EXPECT_EQ(MemoryManager::Alloc(8, MM_HERE, false), block); // the old element was freed
    MemoryManager::Free(block);
    MemoryManager::Free(grown);
}

TEST(MemoryManagerRealloc, NullGivesZeroedBlock)
{
    // 3 and 300 bytes come from pools and 3000 from a header block, so both ways of making a new
    // block have to clear it.
    for (size_t size : {size_t{3}, size_t{300}, size_t{3000}})
    {
        void* block = MemoryManager::Realloc(nullptr, size, MM_HERE);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(AllBytesAre(block, size, 0));
        MemoryManager::Free(block);
    }
}

TEST(MemoryManagerRealloc, HeaderBlockGrowsWithItsContents)
{
    const int64_t blocks = MemoryManager::LiveBlocks();
    auto* block = static_cast<unsigned char*>(MemoryManager::Alloc(600, MM_HERE, false));
    std::memset(block, 0x5a, 600);
    EXPECT_EQ(MemoryManager::Realloc(block, 600, MM_HERE), block);
    auto* grown = static_cast<unsigned char*>(MemoryManager::Realloc(block, 20000, MM_HERE));
    EXPECT_TRUE(AllBytesAre(grown, 600, 0x5a));
    EXPECT_TRUE(AllBytesAre(grown + 600, 20000 - 600, 0));
    // Growth replaces the block and does not add one: the count is one above the start, not two.
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks + 1);
    MemoryManager::Free(grown);
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
}

TEST(MemoryManagerRealloc, HeaderBlocksGrownStayTrackedAndCounted)
{
    // Header block to header block (resized by the system heap), pooled to header block and
    // header block to the page pool: contents kept, the rest zero, the counters exact.
    struct Case
    {
        size_t from, to;
    };
    // 3000 to 3001 adds a single byte, the smallest stretch that has to be cleared. 1000 to 16384
    // leaves the header blocks for the page pool, so the block must vanish from both counters.
    for (const Case c : {Case{600, 20000}, Case{3000, 3001}, Case{100, 5000}, Case{1000, 16384}, Case{20000, 2000000}})
    {
        const uint64_t bytes = MemoryManager::TotalBytes();
        const int64_t blocks = MemoryManager::LiveBlocks();
        auto* block = static_cast<unsigned char*>(MemoryManager::Alloc(c.from, MM_HERE, true));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x3c, c.from);
        auto* grown = static_cast<unsigned char*>(MemoryManager::Realloc(block, c.to, MM_HERE));
        ASSERT_NE(grown, nullptr) << c.from << " -> " << c.to;
        EXPECT_TRUE(AllBytesAre(grown, c.from, 0x3c)) << c.from << " -> " << c.to;
        EXPECT_TRUE(AllBytesAre(grown + c.from, c.to - c.from, 0)) << c.from << " -> " << c.to;
        // 16384 is the one target here that a pool serves; the others are above 512 and keep or
        // gain a header.
        const bool pooled = c.to == 16384;
        EXPECT_EQ(MemoryManager::IsTracked(grown), !pooled) << c.from << " -> " << c.to;
        EXPECT_EQ(MemoryManager::TotalBytes(), bytes + (pooled ? 0 : c.to)) << c.from << " -> " << c.to;
        EXPECT_EQ(MemoryManager::LiveBlocks(), blocks + (pooled ? 0 : 1)) << c.from << " -> " << c.to;
        MemoryManager::Free(grown);
        EXPECT_EQ(MemoryManager::TotalBytes(), bytes);
        EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
    }
}

// The growth that leaves the new bytes as the heap gives them keeps everything else Realloc
// keeps: the contents, the pooled or tracked kind of the block, the counters, the failure
// report and the old block on failure; no block gives a new one.
TEST(MemoryManagerRealloc, UnclearedGrowthKeepsContentsKindAndCounters)
{
    struct Case
    {
        size_t from, to;
    };
    // The last pair, 600 to 300, asks for less than the block holds and has to leave it as it is.
    for (const Case c : {Case{8, 9}, Case{256, 512}, Case{600, 20000}, Case{3000, 3001}, Case{100, 5000},
                         Case{1000, 16384}, Case{20000, 2000000}, Case{600, 300}})
    {
        const uint64_t bytes = MemoryManager::TotalBytes();
        const int64_t blocks = MemoryManager::LiveBlocks();
        auto* block = static_cast<unsigned char*>(MemoryManager::Alloc(c.from, MM_HERE, false));
        ASSERT_NE(block, nullptr);
        std::memset(block, 0x3c, c.from);
        auto* grown = static_cast<unsigned char*>(MemoryManager::ReallocUncleared(block, c.to, MM_HERE));
        ASSERT_NE(grown, nullptr) << c.from << " -> " << c.to;
        // Only the bytes that both sizes cover are compared, since the growth leaves the rest
        // undefined.
        EXPECT_TRUE(AllBytesAre(grown, std::min(c.from, c.to), 0x3c)) << c.from << " -> " << c.to;
        if (c.to <= c.from)
        {
            EXPECT_EQ(grown, block) << c.from << " -> " << c.to; // blocks never shrink
        }
        // A block keeps the larger of the two sizes. After 600 to 300 it still counts as 600 bytes
        // and is tracked, although 300 alone would fit a pool.
        const size_t kept = std::max(c.from, c.to);
        const bool pooled = kept <= 512 || kept == 16384;
        EXPECT_EQ(MemoryManager::IsTracked(grown), !pooled) << c.from << " -> " << c.to;
        EXPECT_EQ(MemoryManager::TotalBytes(), bytes + (pooled ? 0 : kept)) << c.from << " -> " << c.to;
        EXPECT_EQ(MemoryManager::LiveBlocks(), blocks + (pooled ? 0 : 1)) << c.from << " -> " << c.to;
        MemoryManager::Free(grown);
        EXPECT_EQ(MemoryManager::TotalBytes(), bytes);
        EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
    }
    void* fresh = MemoryManager::ReallocUncleared(nullptr, 300, MM_HERE);
    ASSERT_NE(fresh, nullptr);
    MemoryManager::Free(fresh);

    MemoryManager::SetAllocationFailureCallback(RecordFailure);
    g_failureCalls = 0;
    void* block = MemoryManager::Alloc(32, MM_HERE, false);
    std::memset(block, 0x11, 32);
    // A failed growth returns null but does not release the old block. The caller still owns it,
    // so it is checked for its bytes and freed below.
    EXPECT_EQ(MemoryManager::ReallocUncleared(block, 0x1FFFFFFFF, MM_HERE), nullptr);
    EXPECT_EQ(g_failureCalls, 1);
    MemoryManager::SetAllocationFailureCallback(nullptr);
    EXPECT_TRUE(AllBytesAre(block, 32, 0x11));
    MemoryManager::Free(block);
}

TEST(MemoryManagerRealloc, FailedGrowthKeepsTheOldBlock)
{
    // A runner started earlier in the same process may have left a callback that ends it.
    MemoryManager::SetAllocationFailureCallback(RecordFailure);
    g_failureCalls = 0;
    void* block = MemoryManager::Alloc(32, MM_HERE, false);
    std::memset(block, 0x11, 32);
    EXPECT_EQ(MemoryManager::Realloc(block, 0x1FFFFFFFF, MM_HERE), nullptr);
    void* slot = block;
    // ReallocSlot stores the new address through the pointer it is given, but only on success.
    // After this failure slot must still hold the old block, or the caller would lose it.
    EXPECT_EQ(MemoryManager::ReallocSlot(&slot, 0x1FFFFFFFF, MM_HERE), nullptr);
    // One report from Realloc and one from ReallocSlot.
    EXPECT_EQ(g_failureCalls, 2);
    MemoryManager::SetAllocationFailureCallback(nullptr);
    EXPECT_EQ(slot, block);
    EXPECT_TRUE(AllBytesAre(block, 32, 0x11));
    // 32 bytes fill their class, so 64 needs the next one and the block moves. From here on block
    // is a stale address, and slot is the one to free.
    EXPECT_NE(MemoryManager::ReallocSlot(&slot, 64, MM_HERE), nullptr);
    EXPECT_NE(slot, block);
    EXPECT_TRUE(AllBytesAre(slot, 32, 0x11));
    MemoryManager::Free(slot);
}

TEST(MemoryManagerRealloc, ForeignBlockStopsTheProcess)
{
    // The death test matches its pattern against stderr only, which is why stdout is sent there
    // first. The question mark is escaped because it would otherwise be a regular expression
    // operator.
    EXPECT_DEATH(
        {
            dup2(2, 1); // the debug console may write to the standard output
            void* foreign = std::malloc(16);
            MemoryManager::Realloc(foreign, 64, MM_HERE);
        },
        "Why are we reallocing a block that we didn't alloc\\?!");
}

struct AlignedCase
{
    size_t size;
    size_t alignment;
};

class MemoryManagerAligned : public testing::TestWithParam<AlignedCase>
{
};

// Checks the promises together: the address is a multiple of the alignment, the requested bytes
// are zero and writable, and Free finds the real start of the block.
TEST_P(MemoryManagerAligned, BlockIsAlignedClearedAndReleasedWhole)
{
    const AlignedCase c = GetParam();
    const uint64_t bytes = MemoryManager::TotalBytes();
    const int64_t blocks = MemoryManager::LiveBlocks();
    void* block = MemoryManager::AllocAligned(c.size, c.alignment, MM_HERE, true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Address(block) % c.alignment, 0u);
    EXPECT_TRUE(AllBytesAre(block, c.size, 0));
    std::memset(block, 0xee, c.size);
    // The test asks which kind of block it got and does not predict it, because room for the
    // alignment can carry a small request past its pool class.
    const bool pooled = MemoryManager::FindBucket(block) != nullptr;
    EXPECT_EQ(MemoryManager::IsTracked(block), !pooled);
    MemoryManager::Free(block);
    // Any padding added for the alignment was counted with the block, so equal totals show that it
    // was released with it.
    EXPECT_EQ(MemoryManager::TotalBytes(), bytes);
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
}

// The alignment is larger than the size in pairs such as 100 and 128, and smaller in pairs such as
// 20000 and 256.
INSTANTIATE_TEST_SUITE_P(Alignments, MemoryManagerAligned,
                         testing::Values(AlignedCase{100, 128}, AlignedCase{1, 8}, AlignedCase{100, 16},
                                         AlignedCase{300, 64}, AlignedCase{600, 128}, AlignedCase{5000, 4096},
                                         AlignedCase{20000, 256}),
                         [](const testing::TestParamInfo<AlignedCase>& info) {
                             return "Size" + std::to_string(info.param.size) + "Align" +
                                    std::to_string(info.param.alignment);
                         });

TEST(MemoryManagerAlignedMarkers, MovedBlockCarriesMarkerAndShift)
{
    void* block = MemoryManager::AllocAligned(1000, 4096, MM_HERE, false);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(MemoryManager::FindBucket(block), nullptr);
    const auto* words = static_cast<const uint32_t*>(block);
    // The top bit of the word before the block tells a moved block from an unmoved one. The lower
    // 31 bits then hold the distance in bytes from the raw block.
    if (words[-1] & 0x80000000u)
    {
        EXPECT_EQ(words[-2], 0x1234abcdu);
        const uint32_t shift = words[-1] & 0x7fffffffu;
        EXPECT_GT(shift, 0u);
        EXPECT_LT(shift, 4096u);
        // The marker lies 24 bytes, or 6 words, before the raw block, and the raw block lies shift
        // bytes before this one. A shift of 4064 gives 1016 words, so the marker is at index
        // -1022.
        EXPECT_EQ(words[-(static_cast<int>(shift) / 4) - 6], 0xdeadc0deu); // the raw header
    }
    else
    {
        EXPECT_EQ(words[-6], 0xdeadc0deu); // the raw block happened to be aligned already
    }
    EXPECT_EQ(MemoryManager::AllocAligned(64, 48, MM_HERE, false), nullptr); // not a power of two
    MemoryManager::Free(block);
}

// A block moved forward to its alignment can be grown: it keeps its bytes, the bytes past what
// it could hold come cleared, and it goes back whole when freed. A size it already holds keeps it.
TEST(MemoryManagerAlignedMarkers, GrowingAMovedBlockKeepsItsBytes)
{
    const uint64_t bytes = MemoryManager::TotalBytes();
    const int64_t blocks = MemoryManager::LiveBlocks();
    // Blocks that happened to come aligned are held until the search ends. Freed at once, the same
    // address could be handed out again and the 16 attempts would test nothing new.
    std::vector<void*> alreadyAligned;
    void* block = nullptr;
    for (int i = 0; i < 16 && !block; ++i)
    {
        void* b = MemoryManager::AllocAligned(5000, 4096, MM_HERE, false);
        ASSERT_NE(b, nullptr);
        if (static_cast<const uint32_t*>(b)[-1] & 0x80000000u)
            block = b;
        else
            alreadyAligned.push_back(b);
    }
    for (void* b : alreadyAligned)
        MemoryManager::Free(b);
    ASSERT_NE(block, nullptr) << "every raw block came aligned";
    const size_t shift = static_cast<const uint32_t*>(block)[-1] & 0x7fffffffu;
    // The raw block has 5000 + 4095 = 9095 bytes, and the move forward uses up shift of them. A
    // shift of 3000 leaves 6095 usable.
    const size_t usable = 5000 + 4095 - shift;
    auto* bytesOf = static_cast<unsigned char*>(block);
    // Neighbouring bytes differ by 7, so contents copied from a slightly wrong offset would show;
    // a uniform fill would hide that.
    for (size_t i = 0; i < 5000; ++i)
        bytesOf[i] = static_cast<unsigned char>(i * 7);

    EXPECT_EQ(MemoryManager::Realloc(block, 5000, MM_HERE), block);
    EXPECT_EQ(MemoryManager::Realloc(block, usable, MM_HERE), block);
    // 20000 is more than the raw block holds at any shift, so this growth cannot be met in place.
    void* grown = MemoryManager::Realloc(block, 20000, MM_HERE);
    ASSERT_NE(grown, nullptr);
    EXPECT_TRUE(MemoryManager::IsTracked(grown));
    const auto* after = static_cast<const unsigned char*>(grown);
    for (size_t i = 0; i < 5000; ++i)
        ASSERT_EQ(after[i], static_cast<unsigned char>(i * 7)) << i;
    // Bytes from 5000 up to usable belonged to the old block and were not written by the test, so
    // only those past usable have a defined value.
    EXPECT_TRUE(AllBytesAre(after + usable, 20000 - usable, 0));
    MemoryManager::Free(grown);
    EXPECT_EQ(MemoryManager::TotalBytes(), bytes);
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
}

TEST(MemoryManagerLocks, ReferenceCountLockIsRecursiveAndSeparate)
{
    MemoryManager::InitMutex();
    // Taken twice by the same thread; a lock that is not recursive would stop the test at the
    // second call.
    MemoryManager::Lock();
    MemoryManager::Lock();
    // The allocator's own lock is another lock: another thread allocates meanwhile.
    std::thread other([] { MemoryManager::Free(MemoryManager::Alloc(700, MM_HERE, false)); });
    // Returns only if the other thread could allocate and free while this one holds the reference
    // count lock. With a shared lock the test would hang here.
    other.join();
    MemoryManager::Unlock();
    MemoryManager::Unlock();
    // A new thread can take the lock only after both Unlock calls have taken effect, so this join
    // would hang if one level were still held.
    std::thread after([] {
        RefCountLock hold;
    });
    after.join();
}

TEST(MemoryManagerLocks, ThreadsAllocateAndFreeConcurrently)
{
    const int64_t blocks = MemoryManager::LiveBlocks();
    const uint64_t bytes = MemoryManager::TotalBytes();
    // Each thread has its own generator and its own list of blocks, so the allocator is all they
    // share. Fixed seeds repeat the same sequence of operations per thread, though not how the
    // threads interleave.
    auto worker = [](unsigned seed) {
        std::mt19937 random(seed);
        std::vector<std::pair<unsigned char*, size_t>> live;
        for (int i = 0; i < 20000; ++i)
        {
            if (live.size() > 64 || (!live.empty() && random() % 2))
            {
                size_t at = random() % live.size();
                auto [block, size] = live[at];
                // Every block is filled with the low byte of its size, 44 for 300 bytes. Another
                // value means that the memory was also given to someone else.
                ASSERT_TRUE(AllBytesAre(block, size, static_cast<unsigned char>(size)));
                MemoryManager::Free(block);
                live.erase(live.begin() + static_cast<long>(at));
                continue;
            }
            // About one request in eight is between 513 and 20512 bytes, the others between 1 and
            // 512, so header blocks and pools are used side by side.
            size_t size = random() % 8 == 0 ? 513 + random() % 20000 : 1 + random() % 512;
            auto* block = static_cast<unsigned char*>(MemoryManager::Alloc(size, MM_HERE, false));
            ASSERT_NE(block, nullptr);
            std::memset(block, static_cast<unsigned char>(size), size);
            live.emplace_back(block, size);
        }
        for (auto [block, size] : live)
            MemoryManager::Free(block);
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < 4; ++t)
        threads.emplace_back(worker, t + 1);
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
    EXPECT_EQ(MemoryManager::TotalBytes(), bytes);
}

// The thread that made the allocator (this one) takes a lighter way in while no other thread
// has used the lock lately; other threads allocating in bursts take that way away and it comes
// back once they are quiet. Blocks change hands between the threads; every byte, the pools'
// counts and the header-block counters must come out as if each operation had run alone.
TEST(MemoryManagerLocks, MainThreadAndWorkerBurstsShareThePools)
{
    std::vector<CBucketBase*> pools;
    std::vector<int> inUse;
    for (size_t size : {8, 16, 32, 64, 128, 256, 512})
    {
        // Allocating one element is the way to learn which pool serves a class. It is freed before
        // InUse is read, so the baseline does not include the probe.
        void* probe = MemoryManager::Alloc(size, MM_HERE, false);
        pools.push_back(MemoryManager::FindBucket(probe));
        MemoryManager::Free(probe);
        inUse.push_back(pools.back()->InUse());
    }
    const int64_t blocks = MemoryManager::LiveBlocks();
    const uint64_t bytes = MemoryManager::TotalBytes();

    struct Handed
    {
        unsigned char* block;
        size_t size;
    };
    std::mutex handLock;
    std::vector<Handed> handed; // blocks made on one thread and freed on another
    // Set from several threads and checked once at the end. A flag lets the loop go on and release
    // its blocks, where an assertion would leave the function and upset the counters.
    std::atomic<bool> corrupt{false};
    auto run = [&](unsigned seed, int operations, bool bursts) {
        std::mt19937 random(seed);
        std::vector<Handed> live;
        for (int i = 0; i < operations; ++i)
        {
            // Workers sleep 1 ms after every 300 operations, which gives the main thread stretches
            // in which the lock is quiet.
            if (bursts && i % 300 == 299)
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a quiet spell
            if (live.size() > 48 || (!live.empty() && random() % 2))
            {
                size_t at = random() % live.size();
                Handed h = live[at];
                // Taken off the list before the block is handed over or freed, so that exactly one
                // thread owns it at any time.
                live.erase(live.begin() + static_cast<long>(at));
                if (!AllBytesAre(h.block, h.size, static_cast<unsigned char>(h.size)))
                    corrupt = true;
                if (random() % 4 == 0)
                {
                    std::lock_guard<std::mutex> hold(handLock);
                    handed.push_back(h);
                    continue;
                }
                MemoryManager::Free(h.block);
                continue;
            }
            if (random() % 4 == 0)
            {
                Handed h{nullptr, 0};
                {
                    // The mutex covers only the shared list. The scope ends before the block is
                    // checked and freed, so it does not keep the threads apart inside the
                    // allocator.
                    std::lock_guard<std::mutex> hold(handLock);
                    if (!handed.empty())
                    {
                        h = handed.back();
                        handed.pop_back();
                    }
                }
                // With nothing handed over, h stays null and the turn goes on to allocate a block.
                if (h.block)
                {
                    if (!AllBytesAre(h.block, h.size, static_cast<unsigned char>(h.size)))
                        corrupt = true;
                    MemoryManager::Free(h.block);
                    continue;
                }
            }
            // The largest request is 513 + 3999 = 4512 bytes, so the 16384 pool stays out of play
            // and the seven pools noted above cover every class in use.
            size_t size = random() % 8 == 0 ? 513 + random() % 4000 : 1 + random() % 512;
            auto* block = static_cast<unsigned char*>(MemoryManager::Alloc(size, MM_HERE, false));
            if (!block)
            {
                corrupt = true;
                continue;
            }
            std::memset(block, static_cast<unsigned char>(size), size);
            live.push_back({block, size});
        }
        for (Handed h : live)
        {
            if (!AllBytesAre(h.block, h.size, static_cast<unsigned char>(h.size)))
                corrupt = true;
            MemoryManager::Free(h.block);
        }
    };
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < 3; ++t)
        workers.emplace_back(run, 100 + t, 6000, true);
    // Runs on the test's own thread while the workers are busy, with ten times their operations
    // and no pauses.
    run(7, 60000, false);
    for (std::thread& t : workers)
        t.join();
    // Blocks handed over but not picked up have no owner left. The workers are joined, so the list
    // can be read without the mutex.
    for (Handed h : handed)
    {
        EXPECT_TRUE(AllBytesAre(h.block, h.size, static_cast<unsigned char>(h.size)));
        MemoryManager::Free(h.block);
    }
    EXPECT_FALSE(corrupt.load());
    for (size_t i = 0; i < pools.size(); ++i)
        EXPECT_EQ(pools[i]->InUse(), inUse[i]) << "pool of class " << i;
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
    EXPECT_EQ(MemoryManager::TotalBytes(), bytes);
}

// Lookups of pooled elements of every class, header blocks and foreign memory, mixed so that
// ranges remembered from one lookup are tried on the next, give the same answer every time.
TEST(MemoryManagerPools, FindBucketAnswersAlikeWhateverWasLookedUpBefore)
{
    std::vector<void*> pooled;
    std::vector<CBucketBase*> owners;
    for (size_t size : {8, 16, 32, 64, 128, 256, 512, 16384})
    {
        for (int i = 0; i < 3; ++i)
        {
            pooled.push_back(MemoryManager::AllocPooled(size, false));
            owners.push_back(MemoryManager::FindBucket(pooled.back()));
            ASSERT_NE(owners.back(), nullptr);
            EXPECT_EQ(owners.back()->ElementSize(), static_cast<int>(size));
        }
    }
    void* header = MemoryManager::Alloc(2000, MM_HERE, false);
    void* foreign = std::malloc(64);
    std::mt19937 random(3);
    for (int round = 0; round < 2000; ++round)
    {
        // With 24 pooled elements the index runs from 0 to 25; 24 stands for the header block and
        // 25 for the foreign one.
        size_t at = random() % (pooled.size() + 2);
        if (at < pooled.size())
        {
            auto* p = static_cast<char*>(pooled[at]);
            // An offset of 0 to 7 stays inside even the smallest element, so the owner must not
            // change.
            ASSERT_EQ(MemoryManager::FindBucket(p + random() % 8), owners[at]);
        }
        else
        {
            ASSERT_EQ(MemoryManager::FindBucket(at == pooled.size() ? header : foreign), nullptr);
        }
    }
    std::free(foreign);
    MemoryManager::Free(header);
    for (void* p : pooled)
        MemoryManager::Free(p);
}

TEST(MemoryManagerReports, DumpTotalPrintsTheByteCounter)
{
    void* block = MemoryManager::Alloc(5000, MM_HERE, false);
    // Read after the allocation and with no other allocation meant to follow before the dump, as
    // the expected text is built from this value.
    const long total = static_cast<long>(MemoryManager::TotalBytes());
    char expected[128];
    std::snprintf(expected, sizeof expected, "Total memory used = %ld(0x%08lx) bytes\n", total,
                  static_cast<unsigned long>(total));
    // Has to be in place before DumpTotal, since it collects what the console prints from then on.
    CapturedConsole console;
    MemoryManager::DumpTotal();
    EXPECT_EQ(console.Text(), expected);
    MemoryManager::Free(block);
}
