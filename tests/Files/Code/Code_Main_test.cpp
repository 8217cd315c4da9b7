// Values and arrays: copying, assignment, release, copy on write, packed indices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "Files/Code/Code_Main.h"
#include "Platform/CBucket.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{


// An array value {0: 1, 1: 2, ...} of n reals owned by the value.
void MakeArray(ScriptValue* v, int n)
{
    ScriptValue_SetUndefined(v);
    for (int i = n - 1; i >= 0; --i)
    {
        ScriptValue e = Real(i + 1);
        ScriptValue_SetElement(v, &e, i);
    }
}

int32_t RefCountOf(const ScriptValue& v) { return v.arr->refCount.load(); }
} // namespace

TEST(Values, StringsAreSharedAndFreedWithTheirLastReference)
{
    ScriptValue a = Str("hello");
    ScriptValue b;
    ScriptValue::CopyConstruct(&b, &a);
    EXPECT_EQ(a.str, b.str);
    EXPECT_EQ(a.str->refCount.load(), 2);
    ScriptValue_Release(&a);
    EXPECT_STREQ(ScriptValue_GetStringText(&b), "hello");
    EXPECT_EQ(b.str->refCount.load(), 1);
    ScriptValue_Release(&b);
}

TEST(Values, RepeatedTextFillsEveryCopyWhateverTheCount)
{
    for (const char* text : {"a", "xyz"})
        for (size_t count : {0u, 1u, 2u, 3u, 5u, 8u, 13u, 1000u})
        {
            std::string expected;
            for (size_t i = 0; i < count; ++i) expected += text;
            std::string filled(expected.size() + 1, '#');
            Text_FillRepeated(filled.data(), text, std::strlen(text), count);
            EXPECT_EQ(filled.substr(0, expected.size()), expected) << text << " x " << count;
            EXPECT_EQ(filled.back(), '#') << "nothing is written past the copies";
        }
}

TEST(Values, StringWithNullTextReadsEmptyAndFreesOnlyTheRecord)
{
    ScriptValue v;
    ScriptValue_MakeString(&v, nullptr);
    ASSERT_NE(v.str, nullptr);
    EXPECT_EQ(v.str->text, nullptr);
    EXPECT_EQ(ScriptValue_GetStringText(&v), nullptr);
    ScriptValue_Release(&v);
}

// A short string's block is a pooled element with room for its record, text and NUL; a freed
// one is handed to the next string of its class on the same thread, whatever that string's
// length within the class, and holds the new text. A text shortened in place (as a join into
// the only holder does) frees its block into the class of its new length.
TEST(Values, ShortStringBlocksGoToTheNextStringOfTheirClass)
{
    struct Case
    {
        size_t freed, next; // text lengths, both in one class
    };
    // Classes of 32, 64, 128, 256 and 512 bytes hold a 16-byte record and the NUL.
    for (Case c : {Case{15, 0}, Case{16, 47}, Case{47, 16}, Case{48, 111}, Case{112, 239}, Case{240, 495},
                   Case{495, 240}})
    {
        const std::string first(c.freed, 'a'), second(c.next, 'b');
        ScriptValue v;
        ScriptValue_MakeStringLen(&v, first.data(), first.size());
        const SharedString* block = v.str;
        CBucketBase* pool = MemoryManager::FindBucket(block);
        ASSERT_NE(pool, nullptr) << c.freed;
        EXPECT_GE(static_cast<size_t>(pool->ElementSize()), sizeof(SharedString) + c.next + 1);
        ScriptValue_Release(&v);
        ScriptValue_MakeStringLen(&v, second.data(), second.size());
        EXPECT_EQ(v.str, block) << c.freed << " then " << c.next;
        EXPECT_EQ(std::string(ScriptValue_GetStringText(&v)), second);
        EXPECT_EQ(v.str->length, static_cast<int32_t>(c.next));
        ScriptValue_Release(&v);
    }

    // Made with 100 bytes (a 128-byte block), shortened to 10: it serves a string of 15. (A
    // 32-byte string is held meanwhile, so that the thread has room to keep one more.)
    ScriptValue room;
    ScriptValue_MakeStringLen(&room, "room", 4);
    const std::string hundred(100, 'c');
    ScriptValue v;
    ScriptValue_MakeStringLen(&v, hundred.data(), hundred.size());
    const SharedString* block = v.str;
    v.str->text[10] = '\0';
    v.str->length = 10;
    ScriptValue_Release(&v);
    ScriptValue_MakeStringLen(&v, "fifteen bytes!!", 15);
    EXPECT_EQ(v.str, block);
    EXPECT_STREQ(ScriptValue_GetStringText(&v), "fifteen bytes!!");
    ScriptValue_Release(&v);
    ScriptValue_Release(&room);

    // A long text has a block of its own size, not kept for others.
    const std::string long_text(600, 'd');
    ScriptValue_MakeStringLen(&v, long_text.data(), long_text.size());
    EXPECT_EQ(MemoryManager::FindBucket(v.str), nullptr);
    EXPECT_EQ(std::string(ScriptValue_GetStringText(&v)), long_text);
    ScriptValue_Release(&v);
}

// A string made from a text holds exactly its bytes, its length and the NUL after them for every
// length of the short classes and past them; each text is read from a block of its own size
// (nothing beyond it is read).
TEST(Values, StringsHoldExactlyTheTextsBytesWhateverTheLength)
{
    for (size_t length = 0; length <= 530; ++length)
    {
        std::string pattern;
        for (size_t i = 0; i < length; ++i)
            pattern += static_cast<char>(1 + (i * 37 + length) % 254);
        auto* text = static_cast<char*>(std::malloc(length ? length : 1));
        std::memcpy(text, pattern.data(), length);
        ScriptValue v;
        ScriptValue_MakeStringLen(&v, text, length);
        std::free(text);
        ASSERT_TRUE(v.Is(ValueKind::String));
        ASSERT_EQ(v.str->length, static_cast<int32_t>(length));
        EXPECT_EQ(std::string(v.str->text, length), pattern) << length;
        EXPECT_EQ(v.str->text[length], '\0') << length;
        ScriptValue_Release(&v);
    }
}

// The blocks a thread kept for its next strings go back to their pools when the thread ends.
TEST(Values, StringBlocksKeptByAThreadGoBackToThePoolsWhenItEnds)
{
    ScriptValue probe;
    ScriptValue_MakeStringLen(&probe, "x", 1); // a 32-byte block
    CBucketBase* pool = MemoryManager::FindBucket(probe.str);
    ASSERT_NE(pool, nullptr);
    const int inUse = pool->InUse();
    std::thread worker(
        []
        {
            ScriptValue held[20];
            for (ScriptValue& v : held)
                ScriptValue_MakeStringLen(&v, "worker", 6);
            for (ScriptValue& v : held)
                ScriptValue_Release(&v);
        });
    worker.join();
    EXPECT_EQ(pool->InUse(), inUse);
    ScriptValue_Release(&probe);
}

TEST(Values, AssignStringReleasesOldContents)
{
    ScriptValue v = Str("old");
    SharedString* old = v.str;
    SharedString_AddRef(old);
    ScriptValue_AssignString(&v, "new");
    EXPECT_EQ(old->refCount.load(), 1);
    EXPECT_STREQ(ScriptValue_GetStringText(&v), "new");
    SharedString_Release(old);
    ScriptValue_Release(&v);
}

TEST(Values, AssignToItselfChangesNothingEvenForTheLastArrayReference)
{
    ScriptValue a;
    MakeArray(&a, 3);
    ValueArray* array = a.arr;
    ScriptValue::Assign(&a, &a);
    EXPECT_EQ(a.arr, array);
    EXPECT_EQ(RefCountOf(a), 1);
    EXPECT_EQ(a.arr->rows[0].values[2].real, 3.0);
    ScriptValue_Release(&a);
}

TEST(Values, AssignFromAnElementOfItsOwnArray)
{
    // a holds the only reference to A; A[0] holds a string and A[1] an inner array.
    ScriptValue a;
    ScriptValue_SetUndefined(&a);
    ScriptValue s = Str("kept");
    ScriptValue_SetElement(&a, &s, 0);
    ScriptValue_Release(&s);
    ScriptValue inner;
    MakeArray(&inner, 2);
    ScriptValue_SetElement(&a, &inner, 1);
    ScriptValue_Release(&inner);

    ScriptValue::Assign(&a, &a.arr->rows[0].values[0]);
    ASSERT_TRUE(a.Is(ValueKind::String));
    EXPECT_STREQ(ScriptValue_GetStringText(&a), "kept");
    EXPECT_EQ(a.str->refCount.load(), 1);
    ScriptValue_Release(&a);

    MakeArray(&inner, 2);
    ScriptValue_SetUndefined(&a);
    ScriptValue_SetElement(&a, &inner, 0);
    ScriptValue_Release(&inner);
    ScriptValue::Assign(&a, &a.arr->rows[0].values[0]);
    ASSERT_TRUE(a.Is(ValueKind::Array));
    EXPECT_EQ(RefCountOf(a), 1);
    EXPECT_EQ(a.arr->rows[0].values[1].real, 2.0);
    // Writes through the new holder are safe and in place.
    ScriptValue nine = Real(9);
    ScriptValue_SetElement(&a, &nine, 0);
    EXPECT_EQ(a.arr->rows[0].values[0].real, 9.0);
    ScriptValue_Release(&a);
}

TEST(Values, CopyingAnArrayShares)
{
    ScriptValue a, b;
    MakeArray(&a, 2);
    ScriptValue_SetUndefined(&b);
    ScriptValue::Assign(&b, &a);
    EXPECT_EQ(a.arr, b.arr);
    EXPECT_EQ(RefCountOf(a), 2);
    ScriptValue_Release(&a);
    EXPECT_EQ(RefCountOf(b), 1);
    EXPECT_EQ(b.arr->rows[0].values[1].real, 2.0);
    ScriptValue_Release(&b);
}

TEST(Arrays, WriteThroughNonOwnerCopiesAndThroughOwnerGoesInPlace)
{
    ScriptValue a, b;
    MakeArray(&a, 2);
    ASSERT_EQ(a.arr->owner, &a);
    ScriptValue_SetUndefined(&b);
    ScriptValue::Assign(&b, &a);

    // Through b (not the owner, count 2): b gets its own copy.
    *ScriptValue::ArrayElementForWrite(&b, 0) = Real(50);
    EXPECT_NE(a.arr, b.arr);
    EXPECT_EQ(a.arr->rows[0].values[0].real, 1.0);
    EXPECT_EQ(b.arr->rows[0].values[0].real, 50.0);
    EXPECT_EQ(b.arr->owner, &b);
    EXPECT_EQ(RefCountOf(a), 1);
    ScriptValue_Release(&b);

    // Through a (the owner): in place, a sharer sees it.
    ScriptValue c;
    ScriptValue_SetUndefined(&c);
    ScriptValue::Assign(&c, &a);
    ScriptValue seven = Real(7);
    ScriptValue_SetElement(&a, &seven, 0);
    EXPECT_EQ(a.arr, c.arr);
    EXPECT_EQ(c.arr->rows[0].values[0].real, 7.0);
    ScriptValue_Release(&c);
    ScriptValue_Release(&a);
}

TEST(Arrays, PackedIndexGrowsRowsAndColumns)
{
    struct Case
    {
        int32_t index;
        int32_t rowCount;
        int32_t lastRowLength;
    } cases[] = {{5, 1, 6}, {32002, 2, 3}, {64000, 3, 1}};
    for (const Case& c : cases)
    {
        ScriptValue v;
        ScriptValue_SetUndefined(&v);
        *ScriptValue::ArrayElementForWrite(&v, c.index) = Real(1);
        ASSERT_TRUE(v.Is(ValueKind::Array));
        EXPECT_EQ(v.arr->rowCount, c.rowCount) << c.index;
        EXPECT_EQ(v.arr->rows[c.rowCount - 1].length, c.lastRowLength) << c.index;
        for (int32_t r = 0; r + 1 < c.rowCount; ++r) EXPECT_EQ(v.arr->rows[r].length, 0) << c.index;
        // Fresh elements read as the real 0.
        ScriptValue out;
        ScriptValue_SetUndefined(&out);
        EXPECT_TRUE(ScriptValue_GetElement(&out, &v, (c.rowCount - 1) * 32000));
        EXPECT_TRUE(out.Is(ValueKind::Real));
        EXPECT_EQ(out.real, c.index == 64000 ? 1.0 : 0.0);
        ScriptValue_Release(&v);
    }
}

TEST(Arrays, IndexSplitTruncatesTowardZero)
{
    EXPECT_EQ(ArrayIndex_Row(-1), 0);
    EXPECT_EQ(ArrayIndex_Column(-1), -1);
    EXPECT_EQ(ArrayIndex_Row(-32000), -1);
    EXPECT_EQ(ArrayIndex_Column(-32000), 0);
    EXPECT_EQ(ArrayIndex_Row(32002), 1);
    EXPECT_EQ(ArrayIndex_Column(32002), 2);
}

TEST(Arrays, ReadReferenceOutOfBoundsGivesTheEngineMessages)
{
    RuntimeErrorTrap trap;
    ScriptValue a;
    MakeArray(&a, 2);

    ScriptValue* e = ScriptValue::ElementRef(&a, 3);
    ASSERT_NE(e, nullptr); // a scratch value compiled code may write through
    EXPECT_NE(trap.LastReport().find("second index out of bounds request 0,3 maximum size is 1"), std::string::npos);
    EXPECT_EQ(trap.exits.LastCode(), 1);
    *e = Real(99); // harmless
    EXPECT_EQ(a.arr->rowCount, 1);

    trap.Next();
    e = ScriptValue::ElementRef(&a, 64000);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(trap.LastReport().find("first index out of bounds request 2 maximum size is 1"), std::string::npos);

    trap.Next();
    EXPECT_EQ(ScriptValue::ElementRef(&a, 1)->real, 2.0);
    EXPECT_FALSE(trap.Reported());

    ScriptValue notArray = Real(3);
    EXPECT_EQ(ScriptValue::ElementRef(&notArray, 0), &notArray);
    EXPECT_NE(trap.LastReport().find("trying to index variable that is not an array"), std::string::npos);
    ScriptValue_Release(&a);
}

TEST(Arrays, WriteReferenceWithNegativeIndexReportsAndGivesScratch)
{
    RuntimeErrorTrap trap;
    ScriptValue a;
    MakeArray(&a, 2);
    for (int32_t index : {-1, -32000})
    {
        trap.Next();
        ScriptValue* e = ScriptValue::ArrayElementForWrite(&a, index);
        ASSERT_NE(e, nullptr);
        *e = Real(5);
        EXPECT_TRUE(trap.Reported()) << index;
        EXPECT_EQ(a.arr->rowCount, 1);
        EXPECT_EQ(a.arr->rows[0].length, 2);
    }
    ScriptValue_Release(&a);
}

TEST(Arrays, WriteReferenceWithNegativeColumnStillMakesTheRow)
{
    // Index -1 through a value without rows: the value becomes an array, its row table grows
    // to row 0 (left empty) and then the column is refused.
    RuntimeErrorTrap trap;
    ScriptValue fresh;
    ScriptValue_SetUndefined(&fresh);
    ScriptValue* e = ScriptValue::ArrayElementForWrite(&fresh, -1);
    ASSERT_NE(e, nullptr);
    *e = Real(5);
    EXPECT_NE(trap.LastReport().find("second index out of bounds request 0,-1 maximum size is 1"), std::string::npos);
    ASSERT_TRUE(fresh.Is(ValueKind::Array));
    ASSERT_NE(fresh.arr, nullptr);
    EXPECT_EQ(fresh.arr->rowCount, 1);
    EXPECT_EQ(fresh.arr->rows[0].length, 0);
    ScriptValue_Release(&fresh);
}

TEST(Arrays, CopyingReadOutOfRangeRecordsTheIndexError)
{
    ScriptValue a, out;
    MakeArray(&a, 2);
    ScriptValue_MakeString(&out, "old");
    ArrayIndexErrorState.pending = false;
    EXPECT_FALSE(ScriptValue_GetElement(&out, &a, 32005));
    EXPECT_TRUE(out.Is(ValueKind::Real));
    EXPECT_EQ(out.real, 0.0);
    EXPECT_TRUE(ArrayIndexErrorState.pending);
    EXPECT_EQ(ArrayIndexErrorState.row, 1);
    EXPECT_EQ(ArrayIndexErrorState.column, 5);
    EXPECT_EQ(ArrayIndexErrorState.rowCount, 1);
    EXPECT_EQ(ArrayIndexErrorState.rowLength, -1);

    // Index -1 on a one-dimensional array: no element and no growth.
    ValueArray_SetElement(&a, &out, -1);
    EXPECT_EQ(a.arr->rows[0].length, 2);
    ScriptValue_Release(&a);
}

TEST(Arrays, ElementSetFromAnElementOfTheSameRowThatMoves)
{
    ScriptValue a;
    ScriptValue_SetUndefined(&a);
    ScriptValue s = Str("moved");
    ScriptValue_SetElement(&a, &s, 0);
    ScriptValue_Release(&s);
    // Growing row 0 to 1000 elements moves it; the source element lives in it.
    ScriptValue_SetElement(&a, &a.arr->rows[0].values[0], 999);
    EXPECT_STREQ(ScriptValue_GetStringText(&a.arr->rows[0].values[999]), "moved");
    EXPECT_EQ(a.arr->rows[0].values[0].str->refCount.load(), 2);
    ScriptValue_Release(&a);
}

TEST(Arrays, ElementPointerWithoutMessages)
{
    ScriptValue a;
    MakeArray(&a, 2);
    EXPECT_EQ(ScriptValue_ArrayElementPtr(&a, 1)->real, 2.0);
    EXPECT_EQ(ScriptValue_ArrayElementPtr(&a, 2), nullptr);
    ScriptValue r = Real(1);
    EXPECT_EQ(ScriptValue_ArrayElementPtr(&r, 0), nullptr);
    ScriptValue_Release(&a);
}

TEST(Arrays, NestedArraysAreReleasedWithTheirHolder)
{
    ScriptValue outer, inner;
    ScriptValue_SetUndefined(&outer);
    MakeArray(&inner, 3);
    ScriptValue_SetElement(&outer, &inner, 32000 * 2 + 1);
    EXPECT_EQ(RefCountOf(inner), 2);
    ScriptValue_Release(&outer);
    EXPECT_EQ(RefCountOf(inner), 1);
    ScriptValue_Release(&inner);
}
