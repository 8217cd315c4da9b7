// Tests of the growable arrays: lengths, slots, ownership of elements and storage in the manager.
#include "Files/Platform/cARRAY_CLASS.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
// Counts live instances so that deletions are visible.
struct Tracked
{
    // One counter serves the whole binary, so a test that reads it sets it to 0 first.
    static inline int live = 0;
    Tracked() { ++live; }
    ~Tracked() { --live; }
};

// Copies the text into a block from the manager, with one extra byte for the terminator: "first"
// takes 6 bytes. The caller owns the result, and the tests hand it to an array that has to give it
// back to the manager.
char* ManagerText(const char* text)
{
    auto* copy = static_cast<char*>(MemoryManager::Alloc(std::strlen(text) + 1, MM_HERE, false));
    std::strcpy(copy, text);
    return copy;
}
} // namespace

TEST(cARRAY_CLASS, SetLengthGrowsWithNullEntriesAndClearDeletesElements)
{
    Tracked::live = 0;
    cARRAY_CLASS<Tracked*> array;
    EXPECT_TRUE(array.SetLength(3));
    EXPECT_EQ(array.length, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(array[i], nullptr);
    array[0] = new Tracked();
    array[2] = new Tracked();
    EXPECT_TRUE(array.SetLength(300)); // moves to a bigger block, keeping the entries
    EXPECT_NE(array[0], nullptr);
    EXPECT_EQ(array[1], nullptr);
    EXPECT_NE(array[2], nullptr);
    for (int i = 3; i < 300; ++i)
        ASSERT_EQ(array[i], nullptr);
    EXPECT_EQ(array.Get(300), nullptr);
    EXPECT_EQ(array.Get(-1), nullptr);
    EXPECT_TRUE(array.SetLength(300)); // same length: nothing happens
    // Both objects created above are still alive, so neither the move to the bigger block nor the
    // repeated length deleted anything.
    EXPECT_EQ(Tracked::live, 2);
    // 298 of the 300 entries are null here, so clearing has to cope with null entries as well as
    // delete the two real ones.
    EXPECT_TRUE(array.SetLength(0));
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(array.elements, nullptr);
    EXPECT_EQ(array.length, 0);
}

TEST(cARRAY_CLASS, ShrinkThenGrowGivesNullEntries)
{
    cARRAY_CLASS_NO_DELETE<int*> array;
    // These integers live on the stack, so an array that deleted its elements would corrupt memory
    // here. That is why the variant without deletion is used.
    int values[4] = {};
    array.SetLength(4);
    for (int i = 0; i < 4; ++i)
        array[i] = &values[i];
    // Entries 2 and 3 fall off the end here. Their old pointers must not reappear when the length
    // goes back to 4.
    array.SetLength(2);
    array.SetLength(4); // the storage never shrank, yet the re-grown entries are empty
    EXPECT_EQ(array[1], &values[1]);
    EXPECT_EQ(array[2], nullptr);
    EXPECT_EQ(array[3], nullptr);
    array.SetLength(0); // does not delete what it points to
}

TEST(cARRAY_CLASS, OwnedTextsAreFreedByTheManager)
{
    const int64_t blocks = MemoryManager::LiveBlocks();
    cARRAY_CLASS<char*> names;
    names.SetLength(2);
    names[0] = ManagerText("first");
    names[1] = static_cast<char*>(MemoryManager::Alloc(2000, MM_HERE, true));
    // The array storage and the 6-byte text also come from the manager, yet the count rises by
    // one. Small allocations are not counted as live blocks; the 2000-byte one is.
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks + 1);
    names.SetLength(0);
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
}

TEST(cARRAY_CLASS, ArrayDestructorReleasesStorageAndElements)
{
    // The inner scope ends the array's life before the count is read, so the destructor alone has
    // to delete the element in the last slot.
    Tracked::live = 0;
    {
        cARRAY_CLASS<Tracked*> array;
        array.SetLength(5);
        array[4] = new Tracked();
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(cARRAY_CLASS_SLOTS, AddAtFreeSlotFillsHolesThenAppendsAndGrowsByTheStep)
{
    // Starts with room for 2 entries and grows by 3 at a time, which gives the capacity of 5
    // checked below.
    cARRAY_CLASS_SLOTS<const char*> list(2, 3);
    const char* a = "a";
    const char* b = "b";
    const char* c = "c";
    EXPECT_EQ(list.AddAtFreeSlot(a), 0);
    EXPECT_EQ(list.AddAtFreeSlot(b), 1);
    EXPECT_EQ(list.capacity, 2);
    EXPECT_EQ(list.AddAtFreeSlot(c), 2); // full: grows by the step
    EXPECT_EQ(list.capacity, 5);
    EXPECT_EQ(list.used, 3);
    list[1] = nullptr;
    EXPECT_EQ(list.AddAtFreeSlot(c), 1); // the hole below the used count
    EXPECT_EQ(list.used, 3);
    EXPECT_EQ(list.AddAtFreeSlot(a), 3); // room left: appended without growing
    EXPECT_EQ(list.capacity, 5);
    EXPECT_EQ(list.Get(3), a);
    EXPECT_EQ(list.Get(4), nullptr); // beyond the used count
    list.SetCapacity(0);
    EXPECT_EQ(list.capacity, 0);
    EXPECT_EQ(list.used, 0);
    EXPECT_EQ(list.elements, nullptr);
}

TEST(cARRAY_CLASS_SLOTS, GrowStepIsAtLeastOneAndStartingEmptyWorks)
{
    // A step of 0 could never make room for a first entry, so the constructor raises it to 1.
    cARRAY_CLASS_SLOTS<int*> list(0, 0);
    EXPECT_EQ(list.growStep, 1);
    int value = 0;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(list.AddAtFreeSlot(&value), i);
    // From capacity 0 with a step of 1, each of the ten additions grows the storage by one slot.
    EXPECT_EQ(list.capacity, 10);
}

TEST(cARRAY_CLASS_SLOTS, SmallerCapacityKeepsTheUsedCountInside)
{
    cARRAY_CLASS_SLOTS<int*> list(8, 8);
    int values[6] = {};
    for (int& v : values)
        list.AddAtFreeSlot(&v);
    // Six entries are in use, so cutting the capacity to 4 drops the last two and must lower the
    // used count as well.
    EXPECT_TRUE(list.SetCapacity(4));
    EXPECT_EQ(list.used, 4);
    EXPECT_EQ(list.AddAtFreeSlot(&values[5]), 4); // grows again instead of writing past the end
    // 4 slots plus the step of 8.
    EXPECT_EQ(list.capacity, 12);
    // Slot 4 took the new entry, so the fresh slots start at 5. Get answers null beyond the used
    // count whatever is stored there, so the slots are read by index instead.
    for (int i = 5; i < 12; ++i)
        EXPECT_EQ(list[i], nullptr);
}

TEST(cARRAY_STRUCTURE, RecordsAreZeroedWhenAddedAndStorageFreedAtZero)
{
    // The double is aligned to 8 bytes, so a record takes 16 bytes with padding, and 100 of them
    // give the 1600 bytes mentioned below.
    struct Pair
    {
        int a;
        double b;
    };
    const int64_t blocks = MemoryManager::LiveBlocks();
    cARRAY_STRUCTURE<Pair> records;
    records.SetLength(2);
    records[0] = {1, 2.5};
    records.SetLength(100); // 1600 bytes: a header block
    EXPECT_EQ(records[0].a, 1);
    EXPECT_EQ(records[0].b, 2.5);
    EXPECT_EQ(records[99].a, 0);
    EXPECT_EQ(records[99].b, 0.0);
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks + 1);
    records.SetLength(0);
    EXPECT_EQ(records.elements, nullptr);
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
}

TEST(cARRAY_MEMORY, ClearFreesOnlyManagerBlocks)
{
    const int64_t blocks = MemoryManager::LiveBlocks();
    static char image[64] = "a name inside a loaded image";
    void* foreign = std::malloc(8);
    cARRAY_MEMORY<char*> texts;
    texts.SetLength(5);
    texts[0] = ManagerText("pooled");
    texts[1] = static_cast<char*>(MemoryManager::Alloc(1000, MM_HERE, false));
    // Points into the middle of a static array, so it is no start of a block from any allocator.
    // Entry 4 stays null, which gives Clear a null to pass over too.
    texts[2] = image + 7;
    texts[3] = static_cast<char*>(foreign);
    texts.Clear();
    EXPECT_EQ(texts.length, 0);
    EXPECT_EQ(texts.elements, nullptr);
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
    std::free(foreign); // not the array's to free
}

TEST(cARRAY_MEMORY, SetLengthZeroFreesTheBlocks)
{
    const int64_t blocks = MemoryManager::LiveBlocks();
    cARRAY_MEMORY<void*> list;
    list.SetLength(1);
    list[0] = MemoryManager::Alloc(4000, MM_HERE, false);
    list.SetLength(0);
    EXPECT_EQ(MemoryManager::LiveBlocks(), blocks);
}
