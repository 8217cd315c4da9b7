// Data-structure core: id tables, the list and map containers, marks and the text form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "Files/Base/Checksum.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Run/Run_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
// Takes over the buffer a writer allocated: its contents are copied, then it goes back to the
// MemoryManager that supplied it. A null buffer reads as an empty string, so a writer that
// produced nothing shows up as a failed comparison rather than a crash.
std::string Text(char* text)
{
    std::string s = text ? text : "";
    MemoryManager::Free(text);
    return s;
}
// The list allocates the text and hands it out through the pointer; Text copies and frees it, so
// callers hold a plain std::string and can compare the text form directly.
std::string Write(const CDS_List& list)
{
    char* t = nullptr;
    list.WriteToString(&t);
    return Text(t);
}
std::string Write(const CDS_Map& map)
{
    char* t = nullptr;
    map.WriteToString(&t);
    return Text(t);
}

// A real holds no reference, so the local value can simply go out of scope after the list has
// copied it. AddStr needs a release as well.
void AddReal(CDS_List& list, double d)
{
    ScriptValue v = Real(d);
    list.Add(&v);
}
void AddStr(CDS_List& list, const char* s)
{
    ScriptValue v = Str(s);
    list.Add(&v);
    // The list takes a reference of its own when it adds the value. Without this release the local
    // one would stay counted and the text would outlive the list.
    ScriptValue_Release(&v);
}
// Reads the real field without looking at the kind, and GetItem gives null outside the list, so
// the position must be in range and must hold a real for the result to mean anything.
double RealAt(CDS_List& list, int pos)
{
    return list.GetItem(pos)->real;
}
std::string StrAt(CDS_List& list, int pos)
{
    return ScriptValue_TextOrEmpty(list.GetItem(pos));
}

// The table owns the container; the pointer is only borrowed. It stops being valid once the id is
// destroyed, on its own or by DS_FreeAll.
CDS_List* NewList(int32_t* id)
{
    *id = DsList_Create();
    return DsList_Get(*id);
}
CDS_Map* NewMap(int32_t* id)
{
    *id = DsMap_Create();
    return DsMap_Get(*id);
}

// The canonical line the independent decoder prints for one value.
std::string Canonical(const ScriptValue* v)
{
    // Room enough for the longest piece printed here: a letter, a colon, 16 hex digits and the
    // closing zero make 19 characters.
    char buf[64];
    uint64_t bits;
    switch (v->Kind())
    {
    case ValueKind::Real:
    case ValueKind::Bool:
        // Prints the bit pattern rather than a decimal number, so no rounding can hide a
        // difference and 0.0 and -0.0 stay apart. The real 1.0 gives r:3ff0000000000000.
        std::memcpy(&bits, &v->real, 8);
        std::snprintf(buf, sizeof buf, "%s:%016llx", v->Is(ValueKind::Real) ? "r" : "b",
                      static_cast<unsigned long long>(bits));
        return buf;
    case ValueKind::String:
    {
        std::string out = "s:";
        for (const char* p = ScriptValue_TextOrEmpty(v); *p; ++p)
        {
            // Going through unsigned char stops a byte above 7f from being sign-extended: c3
            // prints as c3 and not as ffffffc3. The text "ab" gives s:6162.
            std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(*p));
            out += buf;
        }
        return out;
    }
    case ValueKind::Int32:
        return "i:" + std::to_string(v->i32);
    case ValueKind::Int64:
        return "l:" + std::to_string(v->i64);
    case ValueKind::Undefined:
        return "u";
    case ValueKind::Array:
    {
        std::string out = "a[";
        // A null array prints as a[], like one with no rows. Each row gets its own parentheses, so
        // an empty row still shows, and nested arrays go through the same function again: one
        // undefined value followed by an empty row gives a[(u)()].
        for (int32_t r = 0; v->arr && r < v->arr->rowCount; ++r)
        {
            out += "(";
            for (int32_t c = 0; c < v->arr->rows[r].length; ++c)
                out += (c ? "," : "") + Canonical(&v->arr->rows[r].values[c]);
            out += ")";
        }
        return out + "]";
    }
    default:
        return "?";
    }
}

// Runs the Python decoder over the text and returns what it prints. Because that decoder shares no
// code with the C++ reader and writer, it catches a mistake that both of them make in the same
// way, which a round trip would miss.
std::string PythonDecode(const std::string& text)
{
    // The source folder comes from the build: __FILE__ may be relative to the build folder.
    auto dir = std::filesystem::path(PONDREL_SOURCE_DIR) / "tests" / "Files" / "Support";
    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's file.
    auto tmp = std::filesystem::temp_directory_path() / ("ds_text_" + std::to_string(::getpid()) + ".txt");
    {
        // The inner scope closes the stream, and so flushes it, before the decoder opens the file.
        std::ofstream f(tmp);
        f << text;
    }
    std::string command = "python3 '" + (dir / "ds_text_decode.py").string() + "' '" + tmp.string() + "'";
    std::string out;
    // If the command cannot be started the result stays empty, and the caller's comparison with
    // the expected line fails.
    if (FILE* p = ::popen(command.c_str(), "r"))
    {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    std::filesystem::remove(tmp);
    // Python's print ends its line with a newline, which the expected strings do not have.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}
} // namespace

// ---- Tables ---------------------------------------------------------------------------------

namespace
{
// The tables as at start-up: DS_FreeAll destroys every container but keeps what the tables
// have grown to (their capacity and used length, as a running game's tables do), and these
// tests count slots and ids from the start.
class DsTables : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The containers have to go first: once the slot arrays are freed below, nothing would
        // lead to them any more.
        DS_FreeAll();
        for (int32_t kind = 1; kind <= 6; ++kind)
        {
            DsTable* table = DsTable_ForKind(kind);
            // Each of the six kinds has a table of its own. Freeing the slots and assigning a
            // fresh DsTable puts capacity and used length back to their defaults, so the tests
            // below can expect exact ids and capacities whatever ran before them.
            MemoryManager::Free(table->slots);
            *table = DsTable{};
        }
    }
    void TearDown() override { DS_FreeAll(); }
};
} // namespace

TEST_F(DsTables, LowestFreeIdIsReusedAndKindsAreSeparate)
{
    EXPECT_EQ(DsList_Create(), 0);
    EXPECT_EQ(DsList_Create(), 1);
    EXPECT_EQ(DsMap_Create(), 0);
    DsList_DestroySlot(0);
    // Id 1 is still live and 2 has not been used, yet the new list gets 0: the search starts from
    // the lowest slot and not from the end.
    EXPECT_EQ(DsList_Create(), 0);
    DsList_DestroySlot(0);
    DsList_DestroySlot(1);
    // With both ids free the lower one goes out first, although 1 was the last to be freed.
    EXPECT_EQ(DsList_Create(), 0);
    EXPECT_EQ(DsList_Create(), 1);
    // Lists 0 and 1 are live and so is the one map. Its id 0 equals a list's id, which is fine
    // because an id has meaning only together with its kind.
    EXPECT_EQ(DsList_CountLive(), 2);
    EXPECT_EQ(DsMap_CountLive(), 1);
    DS_FreeAll();
}

TEST_F(DsTables, SeventeenthListGrowsCapacityTo32)
{
    DsTable* table = DsTable_ForKind(DS_TYPE_LIST);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(DsList_Create(), i);
    // Ids 0 to 15 fill the first block of slots exactly. The next creation finds no free slot and
    // doubles the table to 32.
    EXPECT_EQ(table->capacity, 16);
    EXPECT_EQ(DsList_Create(), 16);
    EXPECT_EQ(table->capacity, 32);
    // Slots 17 to 31 came with the growth and hold no container yet, so they must be null and not
    // leftover memory that a lookup would take for a pointer.
    for (int i = 17; i < 32; ++i)
        EXPECT_EQ(table->slots[i], nullptr);
    DS_FreeAll();
}

TEST_F(DsTables, FreeAllKeepsUsedAndStartsIdsAgainAtZero)
{
    const int32_t usedBefore = DsTable_ForKind(DS_TYPE_LIST)->used; // a high-water mark
    for (int i = 0; i < 3; ++i)
        DsList_Create();
    // Stores a map id in an engine-wide variable, as a running game would. DS_FreeAll has to set
    // it back to -1, or the old id would name whatever map is given that number next.
    AsyncEventMaps.asyncLoad = DsMap_Create();
    DS_FreeAll();
    EXPECT_EQ(DsList_CountLive(), 0);
    EXPECT_EQ(DsMap_CountLive(), 0);
    // The used length does not shrink when the containers go; it remains the larger of its earlier
    // value and the three slots just filled. Ids still start at 0 again, because the freed slots
    // are searched from the bottom.
    EXPECT_EQ(DsTable_ForKind(DS_TYPE_LIST)->used, std::max(usedBefore, 3));
    EXPECT_EQ(DsList_Create(), 0);
    EXPECT_EQ(AsyncEventMaps.asyncLoad, -1);
    DS_FreeAll();
}

TEST_F(DsTables, FromIndexReportsBadIds)
{
    // Collects the runtime errors raised while it is in scope, so the test can read the message
    // that a bad id produces.
    RuntimeErrorTrap trap;
    EXPECT_EQ(DsList_FromIndex(0), nullptr);
    EXPECT_NE(trap.LastReport().find("Data structure with index does not exist."), std::string::npos);
    EXPECT_EQ(DsMap_FromIndex(5), nullptr);
    EXPECT_EQ(DsMap_FromIndex(-1), nullptr);
    // With a map made the table has slots; the id just past them names nothing either, and the
    // engine's adders refuse it.
    const int32_t map = DsMap_Create();
    const int32_t capacity = DsTable_ForKind(DS_TYPE_MAP)->capacity;
    // Makes sure that the capacity really is an id beyond the map just made; the checks below rely
    // on it as the first value outside the slots.
    ASSERT_GT(capacity, map);
    EXPECT_NE(DsMap_FromIndex(map), nullptr);
    EXPECT_EQ(DsMap_FromIndex(capacity), nullptr);
    EXPECT_FALSE(DsMap_AddKeyReal(capacity, "key", 1.0));
    EXPECT_TRUE(DsMap_AddKeyReal(map, "key", 1.0));
}

// ---- The list ---------------------------------------------------------------------------------

TEST(DsList, CapacityGrowsBySixteenThenByAnEighth)
{
    CDS_List list;
    std::vector<int32_t> seen;
    for (int i = 0; i < 257; ++i)
    {
        AddReal(list, i);
        // Notes a capacity only when it differs from the previous one, so the vector ends up as
        // the sequence of growth steps.
        if (seen.empty() || seen.back() != list.Capacity()) seen.push_back(list.Capacity());
    }
    // A full list grows by 16 or by an eighth of its capacity, whichever is more. The two meet at
    // 128, where an eighth is 16; from there 144 + 18 gives 162, 162 + 20 gives 182, and so on
    // with the fraction dropped, until 229 + 28 gives 257.
    const std::vector<int32_t> expected = {16, 32, 48, 64, 80, 96, 112, 128, 144, 162, 182, 204, 229, 257};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(RealAt(list, 256), 256.0);
}

TEST(DsList, InsertDeleteReplaceAtTheEdges)
{
    CDS_List list;
    AddReal(list, 1);
    AddReal(list, 2);
    ScriptValue nine = Real(9);
    list.Insert(2, &nine); // at the count: appends
    list.Insert(4, &nine); // beyond: nothing
    // A position below 0 is ignored just like one beyond the count, so only the first of the three
    // insertions adds an item and the list is 1, 2, 9.
    list.Insert(-1, &nine);
    ASSERT_EQ(list.Size(), 3);
    EXPECT_EQ(RealAt(list, 2), 9.0);
    // Leaves 2 and 9. Positions 3 and 2 in the next two calls are then past the end and must
    // change nothing; position 2 equals the count, where Insert would append but Replace has no
    // item to replace.
    list.Delete(0);
    list.Delete(3);
    list.Replace(2, &nine);
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(RealAt(list, 0), 2.0);
    EXPECT_EQ(list.GetItem(2), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);

    // An insertion into a full list grows it first and keeps every item.
    CDS_List full;
    for (int i = 0; i < 16; ++i)
        AddReal(full, i);
    ASSERT_EQ(full.Capacity(), 16);
    full.Insert(8, &nine);
    ASSERT_EQ(full.Size(), 17);
    EXPECT_EQ(full.Capacity(), 32);
    // Items before position 8 stay where they were, the new 9 stands at 8, and the later ones have
    // moved up by one, so position 16 now holds 15.
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(RealAt(full, i), i < 8 ? i : i == 8 ? 9.0 : i - 1) << i;
}

TEST(DsList, DeleteAndInsertKeepStringReferencesRight)
{
    CDS_List list;
    AddStr(list, "a");
    AddStr(list, "b");
    AddStr(list, "c");
    ScriptValue s = Str("x");
    list.Insert(1, &s);
    ScriptValue_Release(&s);
    // The list is a, x, b, c at this point. Removing position 0 leaves x, b, c, and removing
    // position 2 then takes c.
    list.Delete(0);
    list.Delete(2);
    ASSERT_EQ(list.Size(), 2);
    EXPECT_EQ(StrAt(list, 0), "x");
    EXPECT_EQ(StrAt(list, 1), "b");

    // The slot a deletion leaves at the end holds no reference: what is stored there next does
    // not let go of the text that moved down from it.
    ScriptValue held = Str("held");
    {
        CDS_List texts;
        texts.Add(&held);
        texts.Add(&held);
        // One reference is the local value's and two belong to the list's items, which share the
        // same text.
        EXPECT_EQ(held.str->refCount.load(), 3);
        texts.Delete(0);
        EXPECT_EQ(held.str->refCount.load(), 2);
        // Goes into the slot the deletion vacated. If the moved item's reference were still
        // recorded there, overwriting it would release the text a second time and the count would
        // fall to 1.
        AddReal(texts, 5);
        EXPECT_EQ(held.str->refCount.load(), 2);
        EXPECT_EQ(StrAt(texts, 0), "held");
        EXPECT_EQ(RealAt(texts, 1), 5.0);
    }
    // The list's destructor has released its remaining item, which leaves the reference of the
    // local value alone.
    EXPECT_EQ(held.str->refCount.load(), 1);
    ScriptValue_Release(&held);
}

TEST(DsList, SetGrowsAndNegativeRaises)
{
    CDS_List list;
    ScriptValue v = Real(4);
    // The list is empty, so setting position 5 makes it six items long. Position 0, which was
    // skipped over, reads as the real 0.
    list.Set(5, &v, nullptr);
    EXPECT_EQ(list.Size(), 6);
    EXPECT_EQ(RealAt(list, 0), 0.0);
    RuntimeErrorTrap trap;
    // A negative position raises a runtime error, returns null and leaves the six items as they
    // were.
    EXPECT_EQ(list.Set(-1, &v, nullptr), nullptr);
    EXPECT_NE(trap.LastReport().find("DS_LIST index is negative (-1)"), std::string::npos);
    EXPECT_EQ(list.Size(), 6);
}

TEST(DsList, SetAtAHugePositionChangesNothing)
{
    CDS_List list;
    ScriptValue v = Real(4);
    // The count needed here would be one more than an int32 can hold. The call must give up before
    // it computes or allocates that size, and the list stays empty.
    EXPECT_EQ(list.Set(0x7fffffff, &v, nullptr), nullptr);
    EXPECT_EQ(list.Size(), 0);
}

TEST(DsList, SortOrders)
{
    struct Case
    {
        std::vector<double> in;
        bool ascending;
        std::vector<double> out;
    };
    const Case cases[] = {
        {{3, 1, 2}, true, {1, 2, 3}},
        {{3, 1, 2}, false, {3, 2, 1}},
        {{}, true, {}},
        {{5}, false, {5}},
    };
    for (const Case& c : cases)
    {
        CDS_List list;
        for (double d : c.in)
            AddReal(list, d);
        list.Sort(c.ascending);
        std::vector<double> got;
        for (int i = 0; i < list.Size(); ++i)
            got.push_back(RealAt(list, i));
        EXPECT_EQ(got, c.out);
    }
}

TEST(DsList, DescendingSortReversesEqualItems)
{
    CDS_List list;
    // a and b are equal in value but differ in kind, which makes their order visible after the
    // sort.
    ScriptValue a = Real(2), one = Real(1), b = Int32(2);
    list.Add(&a);
    list.Add(&one);
    list.Add(&b);
    // The result is what an ascending sort that keeps equal items in order would give when read
    // backwards: 1, a, b becomes b, a, 1. Equal items therefore swap places, and the Int32 comes
    // first.
    list.Sort(false);
    EXPECT_TRUE(list.GetItem(0)->Is(ValueKind::Int32));
    EXPECT_TRUE(list.GetItem(1)->Is(ValueKind::Real));
    EXPECT_EQ(RealAt(list, 2), 1.0);
}

TEST(DsList, StringsSortByUnsignedBytes)
{
    CDS_List list;
    AddStr(list, "b");
    AddStr(list, "B");
    AddStr(list, "a");
    // Upper case comes before lower case, since the bytes are compared as numbers: B is 42, a is
    // 61 and b is 62 in hexadecimal.
    list.Sort(true);
    EXPECT_EQ(StrAt(list, 0), "B");
    EXPECT_EQ(StrAt(list, 1), "a");
    EXPECT_EQ(StrAt(list, 2), "b");
}

TEST(DsList, FindIndexUsesThePrecision)
{
    CDS_List list;
    AddReal(list, 1);
    ScriptValue near = Real(1.000000001), exact = Real(1);
    // The two numbers are 1e-9 apart, which is within the precision in force when the test starts.
    EXPECT_EQ(list.FindIndex(&near), 0);
    // The sign of the argument is dropped, so this sets a precision of 0 and only an exact match
    // counts.
    DsSetPrecision(-0.0);
    EXPECT_EQ(list.FindIndex(&near), -1);
    // A precision of 0 still finds the value itself.
    EXPECT_EQ(list.FindIndex(&exact), 0);
    // A number of another kind is compared within the precision as well.
    AddReal(list, 7.05);
    ScriptValue seven = Int32(7);
    // 7 and 7.05 are 0.05 apart: too far at a precision of 0, near enough at 0.1 and too far again
    // at 1e-8.
    EXPECT_EQ(list.FindIndex(&seven), -1);
    DsSetPrecision(0.1);
    EXPECT_EQ(list.FindIndex(&seven), 1);
    // The precision is global and other tests compare with it too, so the test leaves it at 1e-8
    // and not at the coarse 0.1.
    DsSetPrecision(-1e-8);
    EXPECT_EQ(DsPrecision, 1e-8);
    EXPECT_EQ(list.FindIndex(&seven), -1);
    // Of equal items, the first is the one found.
    AddReal(list, 1);
    EXPECT_EQ(list.Size(), 3);
    EXPECT_EQ(list.FindIndex(&exact), 0);
    ScriptValue second = Real(7.05);
    AddReal(list, 7.05);
    // The list is now 1, 7.05, 1, 7.05, and the search stops at the earlier of the two matches.
    EXPECT_EQ(list.FindIndex(&second), 1);
}

TEST(DsList, ShuffleKeepsTheItems)
{
    CDS_List list;
    for (int i = 0; i < 50; ++i)
        AddReal(list, i);
    list.Shuffle();
    // Fifty marks for fifty items: if every mark gets set, no number was lost and none appears
    // twice.
    std::vector<bool> seen(50);
    for (int i = 0; i < 50; ++i)
        seen[static_cast<int>(RealAt(list, i))] = true;
    for (bool s : seen)
        EXPECT_TRUE(s);
    // Every position takes part, the last one too: over many shuffles of five items each of
    // them comes to stand last.
    CDS_List five;
    for (int i = 0; i < 5; ++i)
        AddReal(five, i);
    std::vector<bool> lastSeen(5);
    // With an even shuffle the chance that a given item is not last in any of 200 rounds is 0.8 to
    // the power 200, about 4e-20, so the test does not fail by bad luck.
    for (int round = 0; round < 200; ++round)
    {
        five.Shuffle();
        lastSeen[static_cast<int>(RealAt(five, 4))] = true;
    }
    EXPECT_EQ(std::count(lastSeen.begin(), lastSeen.end(), true), 5);
    CDS_List empty;
    // A list without items has no position to draw, so shuffling it must simply return.
    empty.Shuffle();
    EXPECT_EQ(empty.Size(), 0);
}

// ---- Marks -------------------------------------------------------------------------------------

TEST(DsMarks, ClearDestroysAMarkedMapButDeleteDoesNot)
{
    int32_t lid;
    CDS_List* list = NewList(&lid);
    int32_t inner = DsMap_Create();
    AddReal(*list, inner);
    // A mark is a bit added to the kind word of an item whose number is a container's id. It makes
    // the list the owner of that container; the number itself does not change.
    list->GetItem(0)->kind |= DS_MARK_MAP;
    list->Delete(0);
    EXPECT_NE(DsMap_Get(inner), nullptr);

    // The deletion removed the item but left the map alive, so the same id can be added and marked
    // a second time to try Clear.
    AddReal(*list, inner);
    list->GetItem(0)->kind |= DS_MARK_MAP;
    list->Clear();
    EXPECT_EQ(DsMap_Get(inner), nullptr);
    DS_FreeAll();
}

TEST(DsMarks, CopiedMarksDestroyTheNestedMapOnce)
{
    int32_t a, b;
    CDS_List* la = NewList(&a);
    CDS_List* lb = NewList(&b);
    int32_t inner = DsMap_Create();
    AddReal(*la, inner);
    la->GetItem(0)->kind |= DS_MARK_MAP;
    // The copy takes the mark along with the number, so two lists now claim the same map. Nothing
    // counts the owners: the mark is only an id, looked up at the moment a list is cleared.
    lb->Assign(la);
    // Destroys the map through the first list. The second list still holds the id and has no way
    // of knowing.
    la->Clear();
    EXPECT_EQ(DsMap_Get(inner), nullptr);
    // A new map takes the freed id: the stale mark of the copy now names it.
    int32_t again = DsMap_Create();
    EXPECT_EQ(again, inner);
    lb->Clear();
    EXPECT_EQ(DsMap_Get(again), nullptr);
    DS_FreeAll();
}

TEST(DsMarks, NestedMapDiesWithClearOrDestroyButNotDelete)
{
    // Three ways for the entry to go: 0 clears the outer map, 1 destroys it and 2 deletes the
    // single entry. Each round builds its own maps and ends with DS_FreeAll, so the rounds do not
    // affect each other.
    for (int how = 0; how < 3; ++how)
    {
        int32_t outer;
        CDS_Map* map = NewMap(&outer);
        int32_t inner = DsMap_Create();
        ScriptValue key = Str("k"), value = Real(inner);
        // A real has kind word 0, so assigning the mark alone gives a marked real; no other kind
        // bits need to be kept.
        value.kind = DS_MARK_MAP;
        map->Add(&key, &value);
        if (how == 0) map->Clear();
        // After this the map pointer refers to a destroyed object, so nothing later in the round
        // may use it.
        if (how == 1) DsMap_DestroySlot(outer);
        if (how == 2) map->Delete(&key);
        EXPECT_EQ(DsMap_Get(inner) == nullptr, how != 2) << how;
        ScriptValue_Release(&key);
        DS_FreeAll();
    }
}

TEST(DsMarks, FreeAllDestroysAListOwnedByAMapAndPassesItsFreedId)
{
    RuntimeErrorTrap trap;
    int32_t mid;
    CDS_Map* map = NewMap(&mid);
    int32_t lid = DsList_Create();
    ScriptValue key = Real(1), value = Real(lid);
    value.kind = DS_MARK_LIST;
    map->Add(&key, &value);
    // The list can be reached in two ways, through its own table and through the mark in the map.
    // Whichever comes second finds an id that is already free and has to pass over it without
    // raising an error.
    DS_FreeAll();
    EXPECT_EQ(DsList_CountLive(), 0);
    EXPECT_FALSE(trap.Reported());
}

TEST(DsMarks, CyclesOfMarksEndWithoutTouchingFreedContainers)
{
    // A map that owns itself, and a list and a map that own each other.
    int32_t self;
    CDS_Map* map = NewMap(&self);
    ScriptValue key = Real(0), value = Real(self);
    value.kind = DS_MARK_MAP;
    map->Add(&key, &value);
    // While clearing, the map comes upon its own id. It must not destroy itself in the middle of
    // its own walk, so it is emptied and stays live.
    map->Clear();
    EXPECT_NE(DsMap_Get(self), nullptr);
    map->Add(&key, &value);
    // Here the map is being destroyed when it meets its own id; the nested request has to be
    // recognised, or the object would be freed twice.
    DsMap_DestroySlot(self);
    EXPECT_EQ(DsMap_Get(self), nullptr);

    int32_t lid;
    CDS_List* list = NewList(&lid);
    int32_t mid;
    CDS_Map* other = NewMap(&mid);
    ScriptValue toList = Real(lid);
    toList.kind = DS_MARK_LIST;
    other->Add(&key, &toList);
    AddReal(*list, mid);
    list->GetItem(0)->kind |= DS_MARK_MAP;
    // The list destroys the map, and the map's entry names the list that is still being cleared.
    // The list must survive, because the outer call goes on working with it.
    list->Clear();
    EXPECT_EQ(DsMap_Get(mid), nullptr);
    EXPECT_NE(DsList_Get(lid), nullptr);
    DS_FreeAll();
}

// ---- The map ------------------------------------------------------------------------------------

TEST(DsMap, KeyIdentity)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case
    {
        ScriptValue first;
        ScriptValue second;
        bool sameKey;
    };
    // Numbers of different kinds are one key when their values are equal as doubles, so 7 matches
    // Int32 and Int64. The match is exact and ignores the search precision: 1 and 1 + 1e-12 are
    // two keys, and so are 0.0 and -0.0, whose bytes differ. Text does not match a number even
    // when it looks the same.
    std::vector<Case> cases = {
        {Real(7), Int32(7), true},      {Real(7), Int64(7), true},  {Real(1), Bool(true), true},
        {Real(0.0), Real(-0.0), false}, {Real(5), Str("5"), false}, {Real(1), Real(1 + 1e-12), false},
        {Str("a"), Str("a"), true},     {Str(""), Str("b"), false},
        // Infinities of one sign are one key; a NaN key is never found again, not even by itself.
        {Real(inf), Real(inf), true},   {Real(-inf), Real(-inf), true}, {Real(inf), Real(-inf), false},
        {Real(nan), Real(nan), false},  {Bool(true), Real(1), true},
    };
    // Each case in maps of few entries (kept in a short list) and in a map grown past that (kept
    // in buckets), of many buckets and of one (where every key shares the bucket): finding,
    // adding and deleting the second key reach the first key's entry only when the two are one
    // key.
    const struct
    {
        int buckets;
        int fillers; // other keys added first, with the value -1
    } maps[] = {{256, 0}, {1, 0}, {1, 20}};
    for (const auto& m : maps)
        for (size_t i = 0; i < cases.size(); ++i)
        {
            SCOPED_TRACE(testing::Message() << m.buckets << " buckets, " << m.fillers << " fillers, case " << i);
            CDS_Map map(m.buckets);
            for (int f = 0; f < m.fillers; ++f)
            {
                // The filler keys run from 1000 upwards and equal none of the keys under test.
                // Their value -1 lets the walk below leave them out.
                ScriptValue key = Real(1000 + f), v = Real(-1);
                map.Add(&key, &v);
            }
            ScriptValue one = Real(1), two = Real(2);
            EXPECT_TRUE(map.Add(&cases[i].first, &one));
            EXPECT_EQ(map.Find(&cases[i].second) != nullptr, cases[i].sameKey);
            // Add refuses a key that is already there and reports false, so the returned value is
            // the opposite of sameKey.
            EXPECT_EQ(map.Add(&cases[i].second, &two), !cases[i].sameKey);
            EXPECT_EQ(map.Size(), m.fillers + (cases[i].sameKey ? 1 : 2));
            // Deleting the second key leaves the first key's entry (value 1) only when they are
            // different keys; a NaN key is never found, so nothing goes.
            const bool nanKey = cases[i].second.Is(ValueKind::Real) && std::isnan(cases[i].second.real);
            // With one shared key this removes the only entry apart from the fillers and nothing
            // is left. With two keys it removes the second, value 2, and leaves 1.
            map.Delete(&cases[i].second);
            std::vector<double> left;
            map.ForEach([&](const CDS_MapEntry* e) { if (e->value.real != -1) left.push_back(e->value.real); });
            // The walk order depends on hashes and bucket count, so the values are sorted before
            // they are compared.
            std::sort(left.begin(), left.end());
            std::vector<double> stays;
            if (!cases[i].sameKey) stays.push_back(1);
            if (nanKey) stays.push_back(2);
            EXPECT_EQ(left, stays);
            EXPECT_EQ(map.Size(), m.fillers + static_cast<int>(left.size()));
        }
    // The strings in the cases serve all three map shapes, so they can be released only after the
    // last round.
    for (Case& c : cases)
    {
        ScriptValue_Release(&c.first);
        ScriptValue_Release(&c.second);
    }
}

TEST(DsMap, KeyHashesAreTheCrcOfTheNamingBytes)
{
    const double reals[] = {0.0, -0.0, 1.0, 7.0, -123.456, 1e300, std::nan("")};
    for (double d : reals)
    {
        ScriptValue v = Real(d);
        // A real is hashed by its eight raw bytes, which is why 0.0 and -0.0 get different hashes
        // and a NaN still has one.
        EXPECT_EQ(DsMap_KeyHash(&v), CRC32_Data(&d, 8)) << d;
    }
    ScriptValue i = Int32(7), seven = Real(7.0), s = Str("abc"), u = Undefined(), none;
    ScriptValue_SetKind(&none, ValueKind::String);
    // An integer is turned into a double before hashing. Without that, Int32 7 and the real 7
    // could land in different buckets and would not be found as one key.
    EXPECT_EQ(DsMap_KeyHash(&i), DsMap_KeyHash(&seven));
    EXPECT_EQ(DsMap_KeyHash(&s), CRC32_String("abc"));
    // A string value without text and an undefined value each get a fixed hash, so neither needs
    // any bytes to read.
    EXPECT_EQ(DsMap_KeyHash(&none), 0xFFFFFFFFu);
    EXPECT_EQ(DsMap_KeyHash(&u), 0u);
    ScriptValue_Release(&s);
}

TEST(DsMap, SetReplacesTheStoredKeyKind)
{
    CDS_Map map;
    ScriptValue r = Real(7), i = Int32(7), v1 = Real(1), v2 = Real(2), out = Undefined();
    map.Add(&r, &v1);
    // The key is already present as a real. Set keeps the single entry but replaces both its key,
    // now an Int32, and its value, and hands the former value 1 out.
    map.Set(&i, &v2, &out);
    EXPECT_EQ(map.Size(), 1);
    EXPECT_EQ(out.real, 1.0);
    EXPECT_TRUE(map.FindFirst()->key.Is(ValueKind::Int32));
    EXPECT_EQ(map.FindFirst()->value.real, 2.0);
    ScriptValue absent = Real(3), v3 = Real(30);
    // There is no former value for a new key, so out receives the value just stored.
    map.Set(&absent, &v3, &out);
    EXPECT_EQ(out.real, 30.0);
}

TEST(DsMap, OneBucketKeepsAdditionOrder)
{
    CDS_Map map(1);
    for (int k : {5, 1, 9})
    {
        ScriptValue key = Real(k), v = Real(0);
        map.Add(&key, &v);
    }
    EXPECT_EQ(map.FindFirst()->key.real, 5.0);
    EXPECT_EQ(map.FindLast()->key.real, 9.0);
    ScriptValue k5 = Real(5), k1 = Real(1), k9 = Real(9), k4 = Real(4);
    EXPECT_EQ(map.FindNext(&k5)->key.real, 1.0);
    EXPECT_EQ(map.FindNext(&k9), nullptr);
    // FindNext starts from the entry of the given key; for a key that is not in the map there is
    // no place to go on from, and the answer is null, the same as at the end.
    EXPECT_EQ(map.FindNext(&k4), nullptr);
    EXPECT_EQ(map.FindPrevious(&k5), nullptr);
    EXPECT_EQ(map.FindPrevious(&k1)->key.real, 5.0);
    map.Delete(&k1);
    EXPECT_EQ(map.Size(), 2);
    // The middle entry is gone, so its neighbours must be joined: 5 leads straight to 9.
    EXPECT_EQ(map.FindNext(&k5)->key.real, 9.0);
}

namespace
{
// The keys of a map in walk order, through ForEach and through the FindNext chain.
std::vector<double> WalkKeys(const CDS_Map& map)
{
    std::vector<double> keys;
    map.ForEach([&](const CDS_MapEntry* e) { keys.push_back(e->key.real); });
    return keys;
}
std::vector<double> ChainKeys(const CDS_Map& map)
{
    std::vector<double> keys;
    // Each step looks the current key up again and goes on from there, unlike ForEach, which walks
    // the entries directly. Comparing the two shows whether lookup and walk agree on the order.
    for (CDS_MapEntry* e = map.FindFirst(); e; e = map.FindNext(&e->key))
        keys.push_back(e->key.real);
    return keys;
}
} // namespace

TEST(DsMap, WalksGoInBucketOrderAcrossTheWholeTableAndSkipEmptiedBuckets)
{
    // 256 is a power of two and the others are not. The bucket is the hash masked with the count
    // less one, so 200 gives the mask 199 and only 32 different buckets, and 1000 gives 999 and
    // 256 buckets. With 300 keys some must share a bucket in each case.
    for (int buckets : {256, 200, 1000})
    {
        CDS_Map map(buckets);
        std::vector<std::pair<uint32_t, int>> order; // (bucket, key) in addition order
        for (int k = 0; k < 300; ++k)
        {
            ScriptValue key = Real(k), v = Real(k);
            map.Add(&key, &v);
            // Works out the bucket with the same mask as the map, so the expected order does not
            // come from the map's own walk.
            order.push_back({DsMap_KeyHash(&key) & static_cast<uint32_t>(buckets - 1), k});
        }
        auto expected = [&](auto keep)
        {
            std::vector<std::pair<uint32_t, int>> kept;
            for (const auto& p : order)
                if (keep(p.second)) kept.push_back(p);
            // Sorts by bucket alone. Being stable, it keeps keys of one bucket in the order they
            // were added, which is how the map chains them.
            std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            std::vector<double> keys;
            for (const auto& p : kept)
                keys.push_back(p.second);
            return keys;
        };
        std::vector<double> all = expected([](int) { return true; });
        EXPECT_EQ(WalkKeys(map), all) << buckets;
        EXPECT_EQ(ChainKeys(map), all) << buckets;
        EXPECT_EQ(map.FindLast()->key.real, all.back()) << buckets;
        ScriptValue last = Real(all.back());
        EXPECT_EQ(map.FindPrevious(&last)->key.real, all[all.size() - 2]) << buckets;
        // Emptying buckets (every key below 200) leaves the rest in the same order.
        for (int k = 0; k < 200; ++k)
        {
            ScriptValue key = Real(k);
            // Many buckets lose their last entry here. The walks and both ends must then skip them
            // and not stop at the first empty one.
            map.Delete(&key);
        }
        std::vector<double> rest = expected([](int k) { return k >= 200; });
        EXPECT_EQ(WalkKeys(map), rest) << buckets;
        EXPECT_EQ(ChainKeys(map), rest) << buckets;
        EXPECT_EQ(map.FindFirst()->key.real, rest.front()) << buckets;
        EXPECT_EQ(map.FindLast()->key.real, rest.back()) << buckets;
        map.Clear();
        EXPECT_EQ(map.FindFirst(), nullptr);
        EXPECT_EQ(map.FindLast(), nullptr);
        EXPECT_TRUE(WalkKeys(map).empty());
        // A map that was cleared must accept entries again, with its first and last entry found
        // afresh and not left at a former bucket.
        ScriptValue again = Real(7), v = Real(1);
        map.Add(&again, &v);
        EXPECT_EQ(WalkKeys(map), std::vector<double>{7});
        EXPECT_EQ(map.FindLast()->key.real, 7.0);
    }
}

TEST(DsMap, EntriesRemovedAndAddedAgainKeepTheirOwnKeysAndValues)
{
    // Enough entries for several of the map's node blocks; removed entries' nodes are taken
    // again by later additions, and an emptied map starts afresh.
    CDS_Map map(64);
    auto keyOf = [](int k) { return Str(("key" + std::to_string(k)).c_str()); };
    auto add = [&](int k)
    {
        ScriptValue key = keyOf(k), value = Str(("value" + std::to_string(k)).c_str());
        EXPECT_TRUE(map.Add(&key, &value)) << k;
        ScriptValue_Release(&key);
        ScriptValue_Release(&value);
    };
    auto holds = [&](int k)
    {
        ScriptValue key = keyOf(k);
        const CDS_MapEntry* e = map.Find(&key);
        // The entry belongs to the map and keeps its own reference to the key, so the key used for
        // searching can be released before the entry is read.
        ScriptValue_Release(&key);
        if (!e) return std::string("-");
        return std::string(ScriptValue_GetStringText(&e->value));
    };
    for (int round = 0; round < 2; ++round)
    {
        for (int k = 0; k < 1500; ++k)
            add(k);
        for (int k = 0; k < 1500; k += 2)
        {
            ScriptValue key = keyOf(k);
            map.Delete(&key);
            ScriptValue_Release(&key);
        }
        for (int k = 1500; k < 2000; ++k)
            add(k);
        // Of the first 1500 entries the 750 with odd numbers remain, and 500 new ones were added,
        // partly in nodes that the deleted entries had used.
        EXPECT_EQ(map.Size(), 750 + 500);
        // An even number below 1500 must be absent, and the others must still have the value made
        // from their own number. A node handed out twice would show up here as a wrong text.
        for (int k = 0; k < 2000; ++k)
            ASSERT_EQ(holds(k), k < 1500 && k % 2 == 0 ? "-" : "value" + std::to_string(k)) << round;
        EXPECT_EQ(static_cast<int>(WalkKeys(map).size()), map.Size());
        // Emptied one entry at a time in the first round, at once in the second.
        if (round == 0)
            for (int k = 0; k < 2000; ++k)
            {
                ScriptValue key = keyOf(k);
                map.Delete(&key);
                ScriptValue_Release(&key);
            }
        else
            map.Clear();
        EXPECT_EQ(map.Size(), 0);
        EXPECT_EQ(map.FindFirst(), nullptr);
        EXPECT_EQ(holds(1), "-");
    }
    add(5);
    EXPECT_EQ(holds(5), "value5");
}

TEST(DsMap, SmallMapsWalkInBucketOrderBeforeAndAfterTheyOutgrowTheirChain)
{
    // Counts on both sides of the point where a map makes its bucket array, over bucket counts
    // whose keys crowd few buckets; every step is checked against the bucket order.
    for (int buckets : {256, 1, 3, 4})
        for (int count : {0, 1, 2, 7, 8, 9, 20})
        {
            const uint32_t mask = static_cast<uint32_t>(buckets - 1);
            CDS_Map map(buckets);
            std::vector<int> added;
            auto expected = [&]
            {
                std::vector<int> keys = added;
                // The expected order is rebuilt from the list of added keys at each stage, so it
                // follows deletions and later additions without asking the map.
                std::stable_sort(keys.begin(), keys.end(),
                                 [&](int a, int b)
                                 {
                                     ScriptValue ka = Real(a), kb = Real(b);
                                     return (DsMap_KeyHash(&ka) & mask) < (DsMap_KeyHash(&kb) & mask);
                                 });
                return std::vector<double>(keys.begin(), keys.end());
            };
            auto check = [&](const char* stage)
            {
                const std::vector<double> all = expected();
                EXPECT_EQ(WalkKeys(map), all) << buckets << " " << count << " " << stage;
                EXPECT_EQ(ChainKeys(map), all) << buckets << " " << count << " " << stage;
                EXPECT_EQ(map.Size(), static_cast<int32_t>(all.size()));
                if (all.empty())
                {
                    EXPECT_EQ(map.FindFirst(), nullptr);
                    EXPECT_EQ(map.FindLast(), nullptr);
                    return;
                }
                EXPECT_EQ(map.FindLast()->key.real, all.back()) << buckets << " " << count << " " << stage;
                for (size_t i = 0; i < all.size(); ++i)
                {
                    ScriptValue key = Real(all[i]);
                    ASSERT_NE(map.Find(&key), nullptr) << all[i];
                    EXPECT_EQ(map.Find(&key)->value.real, all[i] * 10);
                    CDS_MapEntry* previous = map.FindPrevious(&key);
                    if (i == 0)
                        EXPECT_EQ(previous, nullptr);
                    else
                        EXPECT_EQ(previous ? previous->key.real : -1.0, all[i - 1]) << stage;
                }
            };
            auto add = [&](int k)
            {
                ScriptValue key = Real(k), v = Real(k * 10.0);
                EXPECT_TRUE(map.Add(&key, &v));
                // The second attempt must be refused at each size, both while the map is a short
                // chain and after it has buckets.
                EXPECT_FALSE(map.Add(&key, &v));
                added.push_back(k);
            };
            for (int k = 0; k < count; ++k)
                add(k);
            check("added");
            // Every other key deleted, then new keys added past the chain's end.
            for (int k = 0; k < count; k += 2)
            {
                ScriptValue key = Real(k);
                map.Delete(&key);
                // Takes the key out of the expected list without disturbing the order of the rest.
                added.erase(std::find(added.begin(), added.end(), k));
            }
            check("deleted");
            // Keys from 100 up do not meet those from the first round. A count of 9 leaves 1, 3, 5
            // and 7 after the deletions and then grows to 13 entries, so maps near the limit are
            // tried from both sides.
            for (int k = 100; k < 100 + count; ++k)
                add(k);
            check("added again");
            map.Clear();
            added.clear();
            check("cleared");
        }
}

TEST(DsMap, BucketCountsOutOfRangeAreCorrected)
{
    // Zero and negative counts become one bucket, and a huge one is cut to MAX_BUCKETS. A count in
    // between is kept even if it is no power of two.
    EXPECT_EQ(CDS_Map(0).BucketCount(), 1);
    EXPECT_EQ(CDS_Map(-5).BucketCount(), 1);
    EXPECT_EQ(CDS_Map(12).BucketCount(), 12);
    EXPECT_EQ(CDS_Map(0x7fffffff).BucketCount(), CDS_Map::MAX_BUCKETS);
    // The mask for 12 is 11, which reaches only 8 of the 12 buckets. That wastes some space but
    // loses no key, as long as adding and finding use the same mask.
    CDS_Map odd(12);
    for (int k = 0; k < 100; ++k)
    {
        ScriptValue key = Real(k), v = Real(k);
        odd.Add(&key, &v);
    }
    ScriptValue k50 = Real(50);
    EXPECT_EQ(odd.Find(&k50)->value.real, 50.0);
}

TEST(DsMap, CreateFromPairsFirstOccurrenceWins)
{
    // Each of the three entries takes a key, a number and a text. The number is the value when the
    // text is null; otherwise the text is, as for "t". The second "a" is refused like any repeated
    // key, so 1 stays and the map has two entries.
    int32_t id = DsMap_CreateFromPairs(3, "a", 1.0, static_cast<const char*>(nullptr), "a", 2.0,
                                       static_cast<const char*>(nullptr), "t", 0.0, "x");
    CDS_Map* map = DsMap_Get(id);
    ASSERT_NE(map, nullptr);
    ScriptValue a = Str("a"), t = Str("t");
    EXPECT_EQ(map->Size(), 2);
    EXPECT_EQ(map->Find(&a)->value.real, 1.0);
    EXPECT_STREQ(ScriptValue_TextOrEmpty(&map->Find(&t)->value), "x");
    ScriptValue_Release(&a);
    ScriptValue_Release(&t);
    DS_FreeAll();
}

TEST(DsMap, AssignKeepsNestedMapClearDestroysIt)
{
    int32_t src, dst;
    CDS_Map* s = NewMap(&src);
    CDS_Map* d = NewMap(&dst);
    int32_t inner = DsMap_Create();
    ScriptValue key = Real(1), value = Real(inner);
    value.kind = DS_MARK_MAP;
    d->Add(&key, &value);
    // Replaces the contents with those of the empty map. The marked entry goes, but the map it
    // names stays alive, unlike with Clear. Its id is added again below to show the difference on
    // the same container.
    d->Assign(s);
    EXPECT_NE(DsMap_Get(inner), nullptr);
    d->Add(&key, &value);
    d->Clear();
    EXPECT_EQ(DsMap_Get(inner), nullptr);
    DS_FreeAll();
}

// ---- Text form ----------------------------------------------------------------------------------

TEST(DsText, ListForms)
{
    CDS_List list;
    EXPECT_EQ(Write(list), "2E01000000000000");
    AddReal(list, 1.0);
    // Numbers are written low byte first. After the header and the count of 1 comes the item: four
    // bytes of kind, 0 for a real, and the eight bytes of 1.0, which end in F03F.
    EXPECT_EQ(Write(list), "2E0100000100000000000000000000000000F03F");
    CDS_List s;
    AddStr(s, "ab");
    // A string has kind 1, then its length in bytes, 2, and then the bytes 61 and 62 without a
    // closing zero.
    EXPECT_EQ(Write(s), "2E0100000100000001000000020000006162");
}

TEST(DsText, ReadingAcceptsLowerCaseAndRefusesOtherHeaders)
{
    CDS_List list;
    AddReal(list, 3);
    // An accepted text replaces what the list held, so the item added above is gone.
    EXPECT_TRUE(list.ReadFromString("2e01000000000000", false));
    EXPECT_EQ(list.Size(), 0);
    AddReal(list, 3);
    // This is a map's header. A list refuses it before it changes anything, so the item with the
    // value 3 is still there after both failed reads.
    EXPECT_FALSE(list.ReadFromString("9201000000000000", false));
    EXPECT_FALSE(list.ReadFromString("", false));
    EXPECT_EQ(list.Size(), 1);
}

TEST(DsText, RoundTripOfEveryWrittenKind)
{
    CDS_List list;
    ScriptValue values[] = {Real(-2.5), Int32(-7),   Int64(1234567890123LL),
                            Bool(true), Undefined(), Str("h\xc3\xa9")};
    for (ScriptValue& v : values)
        list.Add(&v);
    ScriptValue arr;
    ScriptValue_SetUndefined(&arr);
    ScriptValue one = Real(1), two = Str("two");
    ValueArray_SetElement(&arr, &one, 0);
    // Row and column are packed into one index; this one means row 1, column 2. The second row
    // thus becomes longer than the first, which checks that each row's length is written on its
    // own.
    ValueArray_SetElement(&arr, &two, 1 * ARRAY_ROW_STRIDE + 2);
    list.Add(&arr);
    std::string text = Write(list);

    CDS_List back;
    ASSERT_TRUE(back.ReadFromString(text.c_str(), false));
    ASSERT_EQ(back.Size(), list.Size());
    // Comparing the canonical lines covers kind and exact value together, including the nested
    // array.
    for (int i = 0; i < list.Size(); ++i)
        EXPECT_EQ(Canonical(back.GetItem(i)), Canonical(list.GetItem(i))) << i;
    EXPECT_EQ(Write(back), text);

    std::string expected = "list";
    for (int i = 0; i < list.Size(); ++i)
        expected += " " + Canonical(list.GetItem(i));
    EXPECT_EQ(PythonDecode(text), expected);

    // Of the six values only the string holds a reference; the list and its copy have their own.
    ScriptValue_Release(&values[5]);
    ScriptValue_Release(&arr);
    ScriptValue_Release(&two);
}

TEST(DsText, MapRoundTripAgreesWithTheDecoder)
{
    CDS_Map map(4);
    ScriptValue k1 = Str("name"), v1 = Str("pond"), k2 = Real(2), v2 = Int64(-5), k3 = Int32(3),
                v3 = Real(0.25);
    map.Add(&k1, &v1);
    map.Add(&k2, &v2);
    map.Add(&k3, &v3);
    std::string text = Write(map);
    std::string expected = "map";
    // The entries are written in walk order, which follows the four buckets and not the order of
    // addition. The expected line is therefore built with the same walk.
    map.ForEach([&](const CDS_MapEntry* e)
                { expected += " " + Canonical(&e->key) + "=" + Canonical(&e->value); });
    EXPECT_EQ(PythonDecode(text), expected);

    // This map has the default bucket count, not 4. The text holds only keys and values, so
    // entries may come in another order here and are checked by key.
    CDS_Map back;
    ASSERT_TRUE(back.ReadFromString(text.c_str()));
    EXPECT_EQ(back.Size(), 3);
    EXPECT_STREQ(ScriptValue_TextOrEmpty(&back.Find(&k1)->value), "pond");
    EXPECT_EQ(back.Find(&k3)->value.real, 0.25);
    for (ScriptValue* v : {&k1, &v1})
        ScriptValue_Release(v);
}

TEST(DsText, OldestMapForm)
{
    struct Case
    {
        const char* text;
        bool ok;
        int size;
    };
    // An entry is a digit, a key and a value, and both colon and comma are accepted between
    // fields. A real is 16 hex digits with the high byte first, 3FF0000000000000 for 1.0, the
    // reverse of the newer form's byte order. The refused texts leave the map empty.
    const Case cases[] = {
        {"0:3FF0000000000000:4000000000000000", true, 1},
        {"0:3FF0000000000000:4000000000000000,0,4000000000000000,3FF0000000000000", true, 2},
        {"3:6B6579:76616C7565", true, 1},
        {"0:3FF00000000000000:4000000000000000", false, 0}, // 17 digits
        {"0:3FF0000000000000", false, 0},                   // no value field
        {"0:3FF000000000000Z:4000000000000000", false, 0},
    };
    for (const Case& c : cases)
    {
        CDS_Map map;
        EXPECT_EQ(map.ReadFromString(c.text), c.ok) << c.text;
        EXPECT_EQ(map.Size(), c.size) << c.text;
    }
    CDS_Map map;
    ASSERT_TRUE(map.ReadFromString("0:3FF0000000000000:4000000000000000"));
    ScriptValue one = Real(1);
    EXPECT_EQ(map.Find(&one)->value.real, 2.0);
    CDS_Map strings;
    ASSERT_TRUE(strings.ReadFromString("3:6B6579:76616C7565"));
    ScriptValue key = Str("key");
    EXPECT_STREQ(ScriptValue_TextOrEmpty(&strings.Find(&key)->value), "value");

    // Bit 0 of the digit makes the key a string, bit 1 the value; lower-case digits read as
    // upper-case ones; a string field's length is half its digits, the odd one left out.
    CDS_Map lower, keyText, valueText, odd;
    ASSERT_TRUE(lower.ReadFromString("0:3ff0000000000000:4000000000000000"));
    EXPECT_EQ(lower.Find(&one)->value.real, 2.0);
    ASSERT_TRUE(keyText.ReadFromString("1:6B6579:4000000000000000"));
    ASSERT_NE(keyText.Find(&key), nullptr);
    EXPECT_TRUE(keyText.Find(&key)->value.Is(ValueKind::Real));
    EXPECT_EQ(keyText.Find(&key)->value.real, 2.0);
    ASSERT_TRUE(valueText.ReadFromString("2:3FF0000000000000:76616C7565"));
    ASSERT_NE(valueText.Find(&one), nullptr);
    EXPECT_TRUE(valueText.FindFirst()->key.Is(ValueKind::Real));
    EXPECT_STREQ(ScriptValue_TextOrEmpty(&valueText.Find(&one)->value), "value");
    // The key has five digits, which make two bytes, 6B and 65. The last 7 is skipped, and reading
    // goes on correctly with the value.
    ASSERT_TRUE(odd.ReadFromString("3:6B657:76616C7565"));
    ScriptValue ke = Str("ke");
    ASSERT_NE(odd.Find(&ke), nullptr);
    EXPECT_STREQ(ScriptValue_TextOrEmpty(&odd.Find(&ke)->value), "value");
    ScriptValue_Release(&ke);
    ScriptValue_Release(&key);
}

TEST(DsText, OldHeaderReadsPayloadlessKinds)
{
    // Header 301, count 2: an int32 7 whose payload 5 is then read as the next kind (undefined).
    CDS_List list;
    ASSERT_TRUE(list.ReadFromString("2D010000020000000700000005000000", false));
    ASSERT_EQ(list.Size(), 2);
    EXPECT_TRUE(list.GetItem(0)->Is(ValueKind::Int32));
    // No payload was read for the item, so its number is 0 and not the 5 that follows in the text.
    EXPECT_EQ(list.GetItem(0)->i32, 0);
    EXPECT_TRUE(list.GetItem(1)->Is(ValueKind::Undefined));

    // The other kinds that carry no payload in that form: the real 1 after each is the next value.
    const struct
    {
        const char* kind;
        ValueKind read;
    } cases[] = {{"0A000000", ValueKind::Int64}, {"0D000000", ValueKind::Bool}, {"03000000", ValueKind::Pointer}};
    for (const auto& c : cases)
    {
        CDS_List old;
        // In order: header 301, a count of 2, the kind under test, then the kind word 0 and the
        // eight bytes of 1.0. If the reader took a payload for the first item, the real would not
        // come out as 1.
        const std::string text = std::string("2D01000002000000") + c.kind + "00000000" "000000000000F03F";
        ASSERT_TRUE(old.ReadFromString(text.c_str(), false)) << c.kind;
        ASSERT_EQ(old.Size(), 2) << c.kind;
        EXPECT_TRUE(old.GetItem(0)->Is(c.read)) << c.kind;
        if (c.read != ValueKind::Pointer)
        {
            EXPECT_EQ(old.GetItem(0)->i64, 0) << c.kind;
        }
        EXPECT_TRUE(old.GetItem(1)->Is(ValueKind::Real)) << c.kind;
        EXPECT_EQ(RealAt(old, 1), 1.0) << c.kind;
    }
}

TEST(DsText, LegacyModeMakesStrings)
{
    // Header 302, count 1: kind 0, double 1.0, string "hi".
    CDS_List list;
    ASSERT_TRUE(list.ReadFromString("2E0100000100000000000000000000000000F03F020000006869", true));
    // In this mode an item carries both a number and a text, and the text is what is kept,
    // although the kind word says real. The double still has to be read past to reach it.
    EXPECT_EQ(StrAt(list, 0), "hi");
}

TEST(DsText, UnsupportedKindsPrintAndStayInStep)
{
    CapturedConsole console;
    CDS_List list;
    ScriptValue obj = Kind(ValueKind::Vec3);
    list.Add(&obj);
    AddReal(list, 4);
    // The value cannot be written, but what is put in its place must be exactly what the reader
    // will consume. Otherwise the real 4 behind it would be read from the wrong position.
    std::string text = Write(list);
    EXPECT_TRUE(console.Contains("Attempting to WriteValue for unsupported type 4"));
    CDS_List back;
    ASSERT_TRUE(back.ReadFromString(text.c_str(), false));
    EXPECT_TRUE(console.Contains("Attempting to ReadValue for unsupported type 4"));
    EXPECT_TRUE(back.GetItem(0)->Is(ValueKind::Undefined));
    EXPECT_EQ(RealAt(back, 1), 4.0);
}

TEST(DsText, MarksAreNotWrittenAndKindWordsDoNotBringThemIn)
{
    CDS_List list;
    AddReal(list, 3);
    list.GetItem(0)->kind |= DS_MARK_MAP;
    // The kind word is a plain 0 in spite of the mark, followed by the bytes of 3.0.
    EXPECT_EQ(Write(list), "2E01000001000000000000000000000000000840");
    // A kind word with the map mark set (0x80000000) is not a known kind: undefined.
    CapturedConsole console;
    CDS_List forged;
    ASSERT_TRUE(forged.ReadFromString("2E01000001000000000000800000000000000840", false));
    // Compares the whole kind word, mark bits included. A mark that came in through a text would
    // make the list destroy whichever map has the id 3 when it is cleared.
    EXPECT_EQ(forged.GetItem(0)->kind, static_cast<uint32_t>(ValueKind::Undefined));
}

TEST(DsText, BadInputIsRefused)
{
    struct Case
    {
        const char* what;
        const char* text;
    };
    // A count of FFFFFFFF is -1, and FFFFFF7F is the largest int32 with only four bytes behind it.
    // The row count 00000080 is the lowest negative number, and the row length 00000010 asks for
    // 268435456 values.
    const Case cases[] = {
        {"negative count", "2E010000FFFFFFFF"},
        {"huge count", "2E010000FFFFFF7F00000000"},
        {"array with negative rows", "2E010000010000000200000000000080"},
        {"array with a huge row", "2E01000001000000020000000100000000000010"},
    };
    for (const Case& c : cases)
    {
        CDS_List list;
        AddReal(list, 42);
        // Only the refusal is checked here. The array cases have a count that fits, so they fail
        // later than the count does, while the items are being read.
        EXPECT_FALSE(list.ReadFromString(c.text, false)) << c.what;
    }
    // A count the text cannot hold is refused before the list changes.
    for (const char* text : {"2E010000FFFFFFFF", "2E010000FFFFFF7F00000000", "2E01000002000000" "05000000"})
    {
        CDS_List list;
        AddReal(list, 42);
        EXPECT_FALSE(list.ReadFromString(text, false)) << text;
        ASSERT_EQ(list.Size(), 1) << text;
        EXPECT_EQ(RealAt(list, 0), 42.0) << text;
    }
    // An array whose first row takes the rest of the text, leaving no room for the second
    // row's length, is refused; with that length there it reads.
    CDS_List rows;
    // Two rows are announced. The first holds one undefined value, kind 5, and uses up the text.
    EXPECT_FALSE(rows.ReadFromString("2E01000001000000" "02000000" "02000000" "01000000" "05000000", false));
    ASSERT_TRUE(rows.ReadFromString("2E01000001000000" "02000000" "02000000" "01000000" "05000000" "00000000", false));
    EXPECT_EQ(Canonical(rows.GetItem(0)), "a[(u)()]");
    CDS_Map map;
    // The map counts are -1 and the largest int32; both must be refused before any entry is made.
    EXPECT_FALSE(map.ReadFromString("92010000FFFFFFFF"));
    EXPECT_FALSE(map.ReadFromString("92010000FFFFFF7F"));
    EXPECT_EQ(map.Size(), 0);
    // Every entry takes a key and a value of at least 4 bytes each: two entries do not fit in
    // one entry's 8 bytes.
    EXPECT_FALSE(map.ReadFromString("92010000" "02000000" "05000000" "05000000"));
    EXPECT_EQ(map.Size(), 0);
    // The one entry has an undefined key and an undefined value, four bytes each, which is the
    // smallest an entry can be.
    EXPECT_TRUE(map.ReadFromString("92010000" "01000000" "05000000" "05000000"));
    EXPECT_EQ(map.Size(), 1);
}

TEST(DsText, DeepArrayNestingIsRefused)
{
    // 200 arrays each holding one row of one array.
    std::string text = "2E01000001000000";
    for (int i = 0; i < 200; ++i)
        text += "020000000100000001000000";
    text += "0500000000000000";
    CDS_List list;
    EXPECT_FALSE(list.ReadFromString(text.c_str(), false));
}

namespace
{
// Gives the eight digits of a 32-bit number, low byte first, as the text form expects: 10000 is
// 2710 in hexadecimal and becomes 10270000. The buffer holds those digits and the closing zero.
std::string HexInt32(uint32_t v)
{
    char buf[9];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, v >> 24);
    return buf;
}
} // namespace

TEST(DsText, NestedArraysCannotEachClaimTheRestOfTheText)
{
    // Forty arrays one inside the other, each with one row as long as the whole rest of the
    // text allows, over 40000 zero bytes: each row alone fits what is left, but not beside
    // the values the enclosing rows still have to read.
    const uint32_t padding = 40000;
    std::string text = "2E010000" + HexInt32(1);
    for (int level = 0; level < 40; ++level)
        text += "02000000" + HexInt32(1) + HexInt32(padding / 4);
    text += std::string(2 * padding, '0');
    CDS_List list;
    AddReal(list, 42);
    EXPECT_FALSE(list.ReadFromString(text.c_str(), false));

    // Well-formed nesting with values after the inner arrays still reads, and writes back the
    // same text: list [ array [ (array [(1)], 2), (3) ], 4 ].
    const std::string real1 = "00000000000000000000F03F", real2 = "000000000000000000000040",
                      real3 = "000000000000000000000840", real4 = "000000000000000000001040";
    // The outer array has two rows. The first has two values, an inner array holding 1 and then
    // the real 2; the second has the real 3. The 4 is the list's second item. The room reserved
    // for the values after the inner array must not be counted so high that this is refused.
    const std::string nested = "2E010000" + HexInt32(2) + "02000000" + HexInt32(2) + HexInt32(2) +
                               "02000000" + HexInt32(1) + HexInt32(1) + real1 + real2 + HexInt32(1) + real3 +
                               real4;
    CDS_List back;
    ASSERT_TRUE(back.ReadFromString(nested.c_str(), false));
    ASSERT_EQ(back.Size(), 2);
    EXPECT_EQ(Canonical(back.GetItem(0)),
              "a[(a[(r:3ff0000000000000)],r:4000000000000000)(r:4008000000000000)]");
    EXPECT_EQ(RealAt(back, 1), 4.0);
    EXPECT_EQ(Write(back), nested);
}

TEST(DsText, PointerPayloadStaysAnOpaqueNumber)
{
    // Kind 3 with the int64 0x1122334455667788: only the low 32 bits are kept, never owned.
    CDS_List list;
    ASSERT_TRUE(list.ReadFromString("2E010000010000000300000088776655443322110", false));
    const ScriptValue* v = list.GetItem(0);
    ASSERT_TRUE(v->Is(ValueKind::Pointer));
    EXPECT_EQ(v->i64, 0x55667788);
    // Without the owned flag, releasing the value does not treat the number as something to free.
    EXPECT_EQ(v->flags & VALUE_FLAG_OWNED, 0u);
    // A low half with its top bit set stays a positive number.
    CDS_List high;
    ASSERT_TRUE(high.ReadFromString("2E01000001000000" "03000000" "EFCDAB8944332211", false));
    // The low half is 89ABCDEF, or 2309737967. Widening it as a signed number would give a
    // negative result.
    EXPECT_EQ(high.GetItem(0)->i64, int64_t{0x89ABCDEF});
}

TEST(DsText, HundredThousandItemsRoundTrip)
{
    CDS_List list;
    for (int i = 0; i < 100000; ++i)
        AddReal(list, i * 0.5);
    std::string text = Write(list);
    // Header and count take 16 digits and each real 24, four bytes of kind and eight of number, so
    // the text has 2400016 digits.
    EXPECT_EQ(text.size(), 16u + 100000u * 24u);
    CDS_List back;
    ASSERT_TRUE(back.ReadFromString(text.c_str(), false));
    EXPECT_EQ(back.Size(), 100000);
    // Multiples of a half are exact in a double, so the last item, 49999.5, can be compared for
    // equality.
    EXPECT_EQ(RealAt(back, 99999), 99999 * 0.5);
}

// ---- Machine identity -----------------------------------------------------------------------

TEST(DsSecure, IdentityIsEightyHexDigitsAndBindsToTheDevice)
{
    // Puts a fixed name in place of the device's own, so the result does not depend on the
    // computer that runs the test.
    DsSecure_DeviceIdentity = [] { return "machine-a"; };
    std::string a = Text(DsSecure_MachineId());
    ASSERT_EQ(a.size(), 80u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(Text(DsSecure_MachineId()), a);
    EXPECT_TRUE(DsSecure_MatchesMachine(a.c_str()));
    // Only the first 80 characters count, so text behind them does no harm, while one character
    // too few is refused.
    EXPECT_TRUE(DsSecure_MatchesMachine((a + "trailing").c_str()));
    EXPECT_FALSE(DsSecure_MatchesMachine(a.substr(0, 79).c_str()));
    std::string damaged = a;
    // Changes one digit near the end into another valid one. The match must fail although the text
    // still has the right length and form, so the last digits are checked too.
    damaged[75] = damaged[75] == '0' ? '1' : '0';
    EXPECT_FALSE(DsSecure_MatchesMachine(damaged.c_str()));
    EXPECT_FALSE(DsSecure_MatchesMachine(nullptr));
    DsSecure_DeviceIdentity = [] { return "machine-b"; };
    EXPECT_FALSE(DsSecure_MatchesMachine(a.c_str()));
    // The function is a global setting; null takes the test's replacement away again for whatever
    // runs later.
    DsSecure_DeviceIdentity = nullptr;
}
