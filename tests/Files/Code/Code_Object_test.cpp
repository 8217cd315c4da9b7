// Script objects: variable maps of pooled cells, named properties, allocation and pooling,
// the object table, marking and the write barrier.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Instance_Class.h"
#include "tests/support/TestWorld.h"

namespace
{
// The key whose multiplicative hash is 0 before the empty marker is avoided.
int32_t KeyHashingToZero()
{
    // Newton's iteration for the inverse of an odd number modulo 2^32. Starting with c itself
    // gives 3 correct low bits, since c * c is 1 modulo 8 for any odd c, and each step doubles
    // them: 3, 6, 12, 24, 48. Five rounds therefore cover all 32 bits, and c * inverse wraps to
    // exactly 1. The arithmetic must stay unsigned, because it relies on wrapping.
    uint32_t c = 1640531535u, inverse = c;
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - c * inverse;
    return static_cast<int32_t>(inverse);
}

// Goes through GetVariableRef, which makes the cell when the variable is not there yet. To ask
// whether a variable exists, the tests use GetVariableBySlot, which gives null and adds nothing.
ScriptValue* Cell(TBObjectBase* object, int32_t slot)
{
    return object->GetVariableRef(slot);
}

class ObjectModel : public ::testing::Test
{
  protected:
    // gtest builds a new fixture for each test, so the world is new each time. The object pool is
    // not: it outlives a test, which is why pool counts are compared with a value read first and
    // not with 0.
    TestWorld world{4, 4};
};
} // namespace

TEST_F(ObjectModel, FirstVariableCreatesAnEightEntryMapAndAnUnsetCell)
{
    // With a slot count of 0 there is no slot array, so each variable of this object goes to the
    // map, which does not exist until the first one is asked for.
    TBObjectBase object(0, VALUE_KIND_UNSET);
    EXPECT_EQ(object.varMap, nullptr);
    ScriptValue* v = Cell(&object, 3);
    ASSERT_NE(object.varMap, nullptr);
    EXPECT_EQ(object.varMap->capacity, 8);
    EXPECT_EQ(object.varMap->count, 1);
    EXPECT_TRUE(v->Is(ValueKind::Unset));
    // Asking again gives the same cell, and the failed lookup of 4 must leave the count at 1:
    // reading a missing variable does not create it.
    EXPECT_EQ(Cell(&object, 3), v);
    EXPECT_EQ(object.GetVariableBySlot(4), nullptr);
    EXPECT_EQ(object.varMap->count, 1);
}

TEST_F(ObjectModel, TheSixthInsertDoublesTheMapAndKeepsEveryEntry)
{
    TBObjectBase object(0, VALUE_KIND_UNSET);
    std::vector<ScriptValue*> cells;
    for (int32_t k = 0; k < 5; ++k)
        cells.push_back(Cell(&object, k * 7));
    // Five entries still fit although the threshold is 4: the growth comes with the insert that
    // finds the count already above it, here the sixth, which finds 5.
    EXPECT_EQ(object.varMap->capacity, 8);
    EXPECT_EQ(object.varMap->growThreshold, 4);
    cells.push_back(Cell(&object, 35));
    EXPECT_EQ(object.varMap->capacity, 16);
    EXPECT_EQ(object.varMap->growThreshold, 9);
    // The map stores pointers to cells, so growing moves the entries and not the values. A
    // ScriptValue* taken before the growth stays usable after it.
    for (int32_t k = 0; k < 6; ++k)
        EXPECT_EQ(object.GetVariableBySlot(k * 7), cells[k]) << k;
}

TEST_F(ObjectModel, InsertingAnExistingKeyReplacesTheCellAndKeepsTheCount)
{
    VariableMap map;
    map.Init(8);
    ScriptValue a, b;
    // The map keeps the pointer it is given and copies no value, so the second insert must make
    // key 12 lead to &b itself and not write into a.
    map.Insert(12, &a);
    map.Insert(12, &b);
    EXPECT_EQ(map.count, 1);
    EXPECT_EQ(map.FindEntry(12)->value, &b);
    EXPECT_TRUE(map.Erase(12));
    // Erasing a missing key reports false and must leave the count alone, or it would fall to -1
    // here.
    EXPECT_FALSE(map.Erase(12));
    EXPECT_EQ(map.count, 0);
    map.Free();
}

TEST_F(ObjectModel, AMapClearedToEightGrowsAgainInItsOwnBlockAndBeyond)
{
    VariableMap map;
    map.Init(8);
    std::vector<ScriptValue> cells(200);
    for (int32_t k = 0; k < 40; ++k)
        map.Insert(k * 13, &cells[k]);
    // The block's size is kept in storage, apart from capacity, the part in use. Clearing to 8
    // lowers the capacity and keeps the larger block.
    const VariableMap::Entry* block = map.entries;
    const int32_t storage = map.storage;
    map.ClearTo(8);
    EXPECT_EQ(map.capacity, 8);
    EXPECT_EQ(map.count, 0);
    // Key 13 went in as k = 1 of the first series and comes back as k = 9 of the second (9 * 7 -
    // 50). A stale entry would show here, or later by leading to cells[1] where cells[9] is
    // expected.
    EXPECT_EQ(map.FindEntry(13), nullptr);
    for (int32_t k = 0; k < 200; ++k)
    {
        // The keys run from -50 to 1343, so negative keys are covered too. As long as the capacity
        // fits in the old block, the entries have to be rearranged within it, without a second
        // table to copy from.
        map.Insert(k * 7 - 50, &cells[k]);
        if (map.capacity <= storage)
        {
            EXPECT_EQ(map.entries, block) << k; // no new block yet
        }
    }
    EXPECT_EQ(map.count, 200);
    for (int32_t k = 0; k < 200; ++k)
    {
        const VariableMap::Entry* e = map.FindEntry(k * 7 - 50);
        ASSERT_NE(e, nullptr) << k;
        EXPECT_EQ(e->value, &cells[k]);
    }
    // Removing every other key leaves 100 entries that must all still be found: taking an entry
    // out may not cut off another that was placed further on because of it.
    for (int32_t k = 0; k < 200; k += 2)
        EXPECT_TRUE(map.Erase(k * 7 - 50));
    for (int32_t k = 1; k < 200; k += 2)
        EXPECT_NE(map.FindEntry(k * 7 - 50), nullptr) << k;
    EXPECT_EQ(map.count, 100);
    map.Free();
}

TEST_F(ObjectModel, KeysThatShareAHashStayDistinctVariables)
{
    TBObjectBase object(0, VALUE_KIND_UNSET);
    const int32_t zero = KeyHashingToZero();
    // The keys come in pairs that differ in the top bit alone: 5 and its partner, zero and its
    // partner, -1 and INT32_MAX. Multiplying by an odd constant carries that flip into the top bit
    // of the product and nowhere else, so a hash without that bit is equal for both keys of a
    // pair.
    const int32_t keys[] = {5,        static_cast<int32_t>(5u ^ 0x80000000u),
                            zero,     static_cast<int32_t>(zero ^ 0x80000000),
                            -1,       INT32_MIN,
                            INT32_MAX};
    // Hash 0 marks an empty entry, so a key that hashes to it must be given another value or its
    // entry would look free.
    EXPECT_NE(VariableMap_Hash(zero), 0u);
    EXPECT_EQ(VariableMap_Hash(5), VariableMap_Hash(static_cast<int32_t>(5u ^ 0x80000000u)));
    // All keys are written before any is read back. If entries were matched by hash alone, key 5
    // would read 1, the number stored through its partner.
    for (int32_t i = 0; i < 7; ++i)
        ScriptValue_SetReal(Cell(&object, keys[i]), i);
    EXPECT_EQ(object.varMap->count, 7);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(Cell(&object, keys[i])->real, i) << keys[i];
}

TEST_F(ObjectModel, SlotArrayServesItsRangeAndTheMapEverythingElse)
{
    TBObjectBase* object = TBObjectBase_Alloc(3, VALUE_KIND_UNSET, true);
    // Slots 0 to 2 exist, so 2 is the last index served by the array. Both 3 and -1 fall outside
    // and must get map cells; a check of the upper bound alone would let -1 address memory before
    // the array.
    EXPECT_EQ(object->GetVarRef(2), &object->slots[2]);
    EXPECT_EQ(object->GetVariableRef(1), &object->slots[1]);
    ScriptValue* outside = object->GetVarRef(3);
    EXPECT_NE(outside, nullptr);
    EXPECT_EQ(object->varMap->count, 1);
    EXPECT_NE(object->GetVarRef(-1), nullptr);
    TBObjectBase_Free(object, false);
}

TEST_F(ObjectModel, AllocWritesTheDefaultKindUnlessItIsUndefined)
{
    TBObjectBase* withBool = TBObjectBase_Alloc(4, static_cast<uint32_t>(ValueKind::Bool), true);
    // An undefined default is not written at all. The slots keep kind 0, the same kind the pooling
    // test below expects for a default of Real, so they read as reals and not as undefined.
    TBObjectBase* withUndefined = TBObjectBase_Alloc(4, VALUE_KIND_UNDEFINED, true);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(withBool->slots[i].kind, static_cast<uint32_t>(ValueKind::Bool));
        EXPECT_EQ(withUndefined->slots[i].kind, 0u); // as the allocator gave it: zeroed
    }
    EXPECT_EQ(withBool->slotCapacity, 4);
    // A negative count is taken as 0 and gives no array, so slots must be tested for null before
    // use.
    TBObjectBase* negative = TBObjectBase_Alloc(-3, VALUE_KIND_UNSET, true);
    EXPECT_EQ(negative->slotCount, 0);
    EXPECT_EQ(negative->slots, nullptr);
    TBObjectBase_Free(withBool, false);
    TBObjectBase_Free(withUndefined, false);
    TBObjectBase_Free(negative, false);
}

TEST_F(ObjectModel, FreedObjectsArePooledReleasedAndReusedClean)
{
    TBObjectBase* object = TBObjectBase_Alloc(2, VALUE_KIND_UNSET, true);
    // Objects freed by earlier tests in this process may wait in the pool still.
    const int32_t pooled = TBObjectBase_PoolCount();
    // The text is put once into the slot array (1) and once into the map (40, beyond the two
    // slots). With the local that makes three references, and freeing the object must give back
    // both of its own to leave 1.
    ScriptValue text;
    ScriptValue_MakeString(&text, "shared");
    ScriptValue::Assign(Cell(object, 1), &text);
    ScriptValue::Assign(Cell(object, 40), &text);
    EXPECT_EQ(text.str->refCount.load(), 3);
    int32_t slot = object->gcSlot;
    EXPECT_EQ(GC_ObjectAt(slot), object);

    // A frozen object with a class and hooks of its own comes back as a plain new object.
    object->objFlags &= ~OBJECT_FLAG_EXTENSIBLE;
    object->className = "Frozen";
    object->getOwnPropertyHook = [](TBObjectBase*, ScriptValue*, const char*) {};
    TBObjectBase_Free(object, false);
    EXPECT_EQ(text.str->refCount.load(), 1);
    EXPECT_EQ(GC_ObjectAt(slot), nullptr);
    EXPECT_EQ(TBObjectBase_PoolCount(), pooled + 1);

    // The object just freed is the first handed out again. It has a different slot count this
    // time, so the slot array must be new: an index such as 4 did not exist in its former life.
    TBObjectBase* again = TBObjectBase_Alloc(5, static_cast<uint32_t>(ValueKind::Real), true);
    EXPECT_EQ(again, object);
    EXPECT_EQ(TBObjectBase_PoolCount(), pooled);
    ASSERT_NE(again->varMap, nullptr); // kept empty for reuse
    EXPECT_EQ(again->varMap->count, 0);
    EXPECT_EQ(again->varMap->capacity, 8);
    EXPECT_EQ(again->GetVariableBySlot(40), nullptr);
    EXPECT_EQ(again->slotCount, 5);
    ASSERT_NE(again->slots, nullptr);
    EXPECT_EQ(again->slots[4].kind, 0u);
    EXPECT_GE(again->gcSlot, 0);
    EXPECT_TRUE(again->IsExtensible());
    EXPECT_EQ(again->className, nullptr);
    EXPECT_EQ(again->getOwnPropertyHook, nullptr);
    ScriptValue_Release(&text);
    TBObjectBase_Free(again, false);
}

TEST_F(ObjectModel, FreeContentsKeepsAnEmptyEightEntryMapWhenAsked)
{
    TBObjectBase object(0, VALUE_KIND_UNSET);
    // Twenty strings push the map past 8 entries, so keeping it means both releasing the cells and
    // shrinking the capacity back.
    for (int32_t k = 0; k < 20; ++k)
        ScriptValue_MakeString(Cell(&object, k), "x");
    EXPECT_GT(object.varMap->capacity, 8);
    TBObjectBase_FreeContents(&object, true);
    ASSERT_NE(object.varMap, nullptr);
    EXPECT_EQ(object.varMap->capacity, 8);
    EXPECT_EQ(object.varMap->count, 0);
    EXPECT_EQ(object.GetVariableBySlot(3), nullptr);
    // The kept map has to be usable at once, and the second call, with false, then removes it
    // altogether.
    ScriptValue_MakeString(Cell(&object, 3), "y");
    TBObjectBase_FreeContents(&object, false);
    EXPECT_EQ(object.varMap, nullptr);
}

TEST_F(ObjectModel, FreedCellsAreReusedLastInFirstOut)
{
    TBObjectBase* object = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    ScriptValue* first = Cell(object, 1);
    ScriptValue* second = Cell(object, 2);
    // HandedOut is a running total that does not fall when cells come back. Both cells are
    // returned below and one is taken again, so the total rises by 1; a count of cells in use
    // would end one lower than here.
    int64_t handed = VariableCellPool::HandedOut();
    TBObjectBase_Free(object, false);
    TBObjectBase* other = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    ScriptValue* reused = Cell(other, 9);
    // Either cell may come first, because the object gives its cells back in the order of its map,
    // not in the order they were made.
    EXPECT_TRUE(reused == first || reused == second);
    EXPECT_EQ(VariableCellPool::HandedOut(), handed + 1);
    EXPECT_TRUE(reused->Is(ValueKind::Unset));
    TBObjectBase_Free(other, false);
}

TEST_F(ObjectModel, NamedPropertiesNeedAnExtensibleObject)
{
    TBObjectBase object(0, VALUE_KIND_UNSET);
    object.objFlags &= ~OBJECT_FLAG_EXTENSIBLE;
    // On an object that is not extensible the add is dropped without a message, before even a map
    // is made.
    object.AddInt("count", 3, 1);
    EXPECT_EQ(object.varMap, nullptr);
    EXPECT_FALSE(object.HasVariable("count"));

    object.objFlags |= OBJECT_FLAG_EXTENSIBLE;
    object.AddInt("count", 3, 1);
    object.AddString("label", "hi", 7);
    object.AddBool("flag", true, 1);
    int marker = 0;
    // The flags argument has all eight low bits set, yet the ownership bit must not arrive: the
    // target is a local int that the object may not free.
    object.AddPtr("where", &marker, 0xff); // never the ownership bit
    ScriptValue pointer;
    pointer.ptr = &marker;
    // Here the bit comes in twice, in the value's own flags and in the argument, and must be
    // dropped from both.
    pointer.flags = VALUE_FLAG_OWNED;
    pointer.kind = static_cast<uint32_t>(ValueKind::Pointer);
    object.AddValue("copied", &pointer, 0xff);
    EXPECT_TRUE(object.HasVariable("count"));
    ScriptValue* count = object.FindVariableByName("count");
    ASSERT_NE(count, nullptr);
    // There is no separate integer kind for AddInt: the 3 is stored as the real 3.0.
    EXPECT_TRUE(count->Is(ValueKind::Real));
    EXPECT_EQ(count->real, 3.0);
    EXPECT_EQ(count->flags, 1u);
    EXPECT_STREQ(ScriptValue_GetStringText(object.FindVariableByName("label")), "hi");
    EXPECT_EQ(object.FindVariableByName("label")->flags, 7u);
    EXPECT_TRUE(object.FindVariableByName("flag")->Is(ValueKind::Bool));
    EXPECT_EQ(object.FindVariableByName("where")->flags & VALUE_FLAG_OWNED, 0u);
    EXPECT_EQ(object.FindVariableByName("copied")->flags & VALUE_FLAG_OWNED, 0u);
    EXPECT_EQ(object.FindVariableByName("missing"), nullptr);
    object.AddString("label", "again", 1); // the old string is released
    EXPECT_STREQ(ScriptValue_GetStringText(object.FindVariableByName("label")), "again");
}

TEST_F(ObjectModel, CopyPropertiesSharesStringsAndCopiesValues)
{
    TBObjectBase source(0, VALUE_KIND_UNSET), copy(0, VALUE_KIND_UNSET);
    ScriptValue_MakeString(Cell(&source, 1), "text");
    ScriptValue_SetReal(Cell(&source, 2), 2.5);
    // An object the source owns stays the source's alone: the copy holds it without the flag.
    ScriptValue* owned = Cell(&source, 3);
    // If the copy had the ownership flag as well, both objects would free this one when they go
    // out of scope.
    owned->ptr = new TBObjectBase(0, VALUE_KIND_UNSET);
    owned->flags = VALUE_FLAG_OWNED;
    owned->kind = static_cast<uint32_t>(ValueKind::Pointer);
    ScriptValue_SetReal(Cell(&copy, 7), 1.0); // replaced by the copy
    copy.CopyPropertiesFrom(&source);
    // Three and not four: the variable 7 that the copy had before is gone, so copying replaces the
    // contents and does not merge them.
    EXPECT_EQ(copy.varMap->count, 3);
    EXPECT_EQ(Cell(&copy, 3)->ptr, owned->ptr);
    EXPECT_EQ(Cell(&copy, 3)->flags & VALUE_FLAG_OWNED, 0u);
    EXPECT_EQ(copy.GetVariableBySlot(7), nullptr);
    EXPECT_EQ(Cell(&copy, 1)->str, Cell(&source, 1)->str);
    EXPECT_EQ(Cell(&source, 1)->str->refCount.load(), 2);
    // The string is shared by reference count, but each object has cells of its own, so a write to
    // one does not reach the other.
    ScriptValue_SetReal(Cell(&copy, 2), 9.0);
    EXPECT_EQ(Cell(&source, 2)->real, 2.5);
}

TEST_F(ObjectModel, TheObjectTableGrowsByHalfAndRefillsLowFreePlacesFirst)
{
    std::vector<TBObjectBase*> objects;
    for (int i = 0; i < 128; ++i)
        objects.push_back(TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false));
    // The table is exactly full at 128 objects. One more makes it grow by half, 128 + 64 = 192.
    EXPECT_EQ(GC_SlotTable.capacity, 128);
    objects.push_back(TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false));
    EXPECT_EQ(GC_SlotTable.capacity, 192);
    EXPECT_EQ(GC_SlotTable.count, 129);
    TBObjectBase* low = objects[5];
    TBObjectBase_Free(low, false);
    // Place 5 is free again, and so are the places after 128. The low one must be chosen, which
    // keeps the table dense.
    objects[5] = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    EXPECT_EQ(objects[5]->gcSlot, 5);
    for (TBObjectBase* o : objects)
        TBObjectBase_Free(o, false);
    EXPECT_EQ(GC_SlotTable.count, 0);
}

TEST_F(ObjectModel, DeletingARegisteredObjectEmptiesItsPlace)
{
    auto* ref = new CScriptRef(0, VALUE_KIND_UNSET);
    EXPECT_EQ(ref->objectKind, OBJECT_KIND_SCRIPTREF);
    int32_t slot = ref->gcSlot;
    ASSERT_GE(slot, 0);
    // The destructor itself clears the place in the table. Otherwise the collector would find a
    // pointer to freed memory there, whichever way the object was destroyed.
    delete ref;
    EXPECT_EQ(GC_ObjectAt(slot), nullptr);

    TBObjectBase* plain = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    slot = plain->gcSlot;
    delete plain; // not through TBObjectBase_Free
    EXPECT_EQ(GC_ObjectAt(slot), nullptr);
}

TEST_F(ObjectModel, MethodValuesAreDeletedNotPooled)
{
    const int32_t pooled = TBObjectBase_PoolCount();
    ScriptValue method;
    CScriptRef* ref = ScriptValue_NewScriptRef(&method);
    EXPECT_TRUE(method.Is(ValueKind::Object));
    EXPECT_EQ(method.obj, ref);
    EXPECT_TRUE(ref->boundFirst.Is(ValueKind::Unset));
    EXPECT_EQ(ref->slotCount, Code_Variable_InstanceCount());
    // A CScriptRef is another class than the plain objects of the pool, so it must not be handed
    // out as one of them. After this call method still holds the old pointer and may not be read
    // or released.
    TBObjectBase_Free(ref, false);
    EXPECT_EQ(TBObjectBase_PoolCount(), pooled);
}

TEST_F(ObjectModel, InstancesAreNeverPooled)
{
    const int32_t pooled = TBObjectBase_PoolCount();
    CInstance instance(0, 0, 100001, -1, false);
    // The instance lives on the stack, so the call may neither delete nor pool it. It also keeps
    // its place in the object table until its destructor runs.
    TBObjectBase_Free(&instance, false);
    EXPECT_EQ(TBObjectBase_PoolCount(), pooled);
    EXPECT_EQ(instance.objectKind, OBJECT_KIND_INSTANCE);
    EXPECT_GE(instance.gcSlot, 0);
}

TEST_F(ObjectModel, MarkingFollowsLongChainsWithoutRecursion)
{
    std::vector<TBObjectBase*> chain;
    // At 200000 links, marking that called itself for each object would need as many stack frames
    // and overflow the stack.
    for (int i = 0; i < 200000; ++i)
    {
        chain.push_back(TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false));
        if (i > 0)
        {
            ScriptValue* link = Cell(chain[i - 1], 0);
            link->obj = chain[i];
            link->kind = static_cast<uint32_t>(ValueKind::Object);
            // The links are not owned, so freeing one object of the chain leaves the next alone
            // and the loop at the end can free each exactly once.
            link->flags = 0;
        }
    }
    // An object counts as marked when its stamp equals this counter. Raising it makes all earlier
    // stamps out of date without visiting any object.
    ++GC_CollectionCounter;
    GC_MarkGeneration = 3;
    GC_MarkedCount = 0;
    // One bit for each table place, rounded up to whole words: 192 places need (192 + 31) / 32 =
    // 6. It is sized after the allocations, since those can still grow the table.
    std::vector<uint32_t> bits((GC_SlotTable.capacity + 31) / 32, 0);
    chain[0]->GCMark(bits.data(), GC_SlotTable.capacity);
    EXPECT_EQ(GC_MarkedCount, 200000);
    int32_t last = chain.back()->gcSlot;
    // The upper part of the place picks the word and the low five bits the bit in it: place 70 is
    // bit 6 of word 2.
    EXPECT_TRUE(bits[last >> 5] & (1u << (last & 31)));
    chain[0]->GCMark(bits.data(), GC_SlotTable.capacity); // already marked this collection
    EXPECT_EQ(GC_MarkedCount, 200000);
    for (TBObjectBase* o : chain)
        TBObjectBase_Free(o, false);
}

TEST_F(ObjectModel, MarkingSkipsOlderGenerationsBelowTheFirstObject)
{
    TBObjectBase* root = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    TBObjectBase* old = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    TBObjectBase* young = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    root->gcGeneration = 2; // the first object of a run is marked whatever its generation
    old->gcGeneration = 2;
    root->prototype = old;
    root->AddObject("child", young, 1);
    ++GC_CollectionCounter;
    GC_MarkGeneration = 0;
    GC_MarkedCount = 0;
    // Without a bitmap the marking still stamps and counts. Generation 0 is the limit, so root, as
    // the start, and young are marked, while old is passed over although the prototype leads to
    // it.
    root->GCMark(nullptr, 0);
    EXPECT_EQ(GC_MarkedCount, 2);
    EXPECT_EQ(young->gcMarkStamp, GC_CollectionCounter);
    EXPECT_NE(old->gcMarkStamp, GC_CollectionCounter);
    root->prototype = nullptr;
    for (TBObjectBase* o : {root, old, young})
        TBObjectBase_Free(o, false);
}

// A map of several hundred properties (as an instance with its accessor properties has):
// every young object in it is marked once, objects of older generations and values that
// hold no object are passed over, whatever their place in the map.
TEST_F(ObjectModel, MarkingReachesEveryYoungObjectOfALargeMap)
{
    TBObjectBase* root = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    TBObjectBase* shared = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    std::vector<TBObjectBase*> young, old;
    for (int i = 0; i < 300; ++i)
    {
        const std::string name = "p" + std::to_string(i);
        // The first matching case wins, so 0 and 21 are reals. Of the 300 names, 100 hold reals,
        // 28 old objects, 16 the shared one and 156 a young object each.
        if (i % 3 == 0)
        {
            root->AddReal(name.c_str(), i, 1);
        }
        else if (i % 7 == 0)
        {
            old.push_back(TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false));
            old.back()->gcGeneration = 1;
            root->AddObject(name.c_str(), old.back(), 1);
        }
        else if (i % 11 == 0)
        {
            root->AddObject(name.c_str(), shared, 1); // the same object under several names
        }
        else
        {
            young.push_back(TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false));
            root->AddObject(name.c_str(), young.back(), 1);
        }
    }
    // A young object behind an old one stays unmarked; one behind a young one is marked.
    TBObjectBase* behindOld = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    TBObjectBase* behindYoung = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    // The first old object is p7 and the last young one p299. An old object that is passed over is
    // not searched either, so what hangs on it is not reached.
    old.front()->AddObject("next", behindOld, 1);
    young.back()->AddObject("next", behindYoung, 1);

    ++GC_CollectionCounter;
    GC_MarkGeneration = 0;
    GC_MarkedCount = 0;
    std::vector<uint32_t> bits((GC_SlotTable.capacity + 31) / 32, 0);
    root->GCMark(bits.data(), GC_SlotTable.capacity);
    // The stamp and the bit must agree: an object with one of them and not the other would be
    // treated as marked in one place and unmarked in another.
    auto marked = [&](const TBObjectBase* o)
    { return o->gcMarkStamp == GC_CollectionCounter && (bits[o->gcSlot >> 5] & (1u << (o->gcSlot & 31))); };
    // This comes to 156 + 3 = 159. The shared object adds one although 16 properties hold it,
    // because its stamp stops the later visits.
    EXPECT_EQ(GC_MarkedCount, static_cast<int32_t>(young.size()) + 3); // root, shared, behindYoung
    EXPECT_TRUE(marked(root));
    EXPECT_TRUE(marked(shared));
    EXPECT_TRUE(marked(behindYoung));
    EXPECT_FALSE(marked(behindOld));
    for (const TBObjectBase* o : young)
        EXPECT_TRUE(marked(o));
    for (const TBObjectBase* o : old)
        EXPECT_NE(o->gcMarkStamp, GC_CollectionCounter);
    for (TBObjectBase* o : {root, shared, behindOld, behindYoung})
        TBObjectBase_Free(o, false);
    for (TBObjectBase* o : young)
        TBObjectBase_Free(o, false);
    for (TBObjectBase* o : old)
        TBObjectBase_Free(o, false);
}

TEST_F(ObjectModel, WriteBarrierRemembersYoungObjectsStoredIntoOlderOnes)
{
    TBObjectBase* container = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    TBObjectBase* stored = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    container->gcGeneration = 3;
    GC_WriteBarrier(container, stored);
    EXPECT_FALSE(GC_Generations[0].set.Contains(stored)); // the collector is off

    GC_Enabled = true;
    // The container is of generation 3 and the stored object is young. The stored object is
    // remembered for generation 0 and the container for 1 and 2, the generations below its own;
    // its own set does not need it.
    GC_WriteBarrier(container, stored);
    EXPECT_TRUE(GC_Generations[0].set.Contains(stored));
    EXPECT_TRUE(GC_Generations[1].set.Contains(container));
    EXPECT_TRUE(GC_Generations[2].set.Contains(container));
    EXPECT_FALSE(GC_Generations[3].set.Contains(container));
    // Taken out first, so that the next check shows what the reversed call does and not what the
    // earlier one left.
    GC_Generations[0].set.Remove(stored);
    GC_WriteBarrier(stored, container); // old into young: nothing
    EXPECT_FALSE(GC_Generations[0].set.Contains(stored));
    EXPECT_EQ(GC_PushContext(container), container);
    EXPECT_EQ(GC_GetContext(), container);
    GC_PopContext();
    GC_Enabled = false;
    // With the collector off the object is returned as usual but not pushed. GC_GetContext
    // therefore gives null, and no pop may follow.
    EXPECT_EQ(GC_PushContext(container), container);
    EXPECT_EQ(GC_GetContext(), nullptr);
    TBObjectBase_Free(container, false);
    TBObjectBase_Free(stored, false);
}

TEST_F(ObjectModel, GenerationResetRestoresTheSlotRangeAndEmptiesTheSet)
{
    GCGeneration& g = GC_Generations[1];
    TBObjectBase* o = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    g.set.Add(o);
    // The larger slot comes first, so the second call has to lower the minimum and leave the
    // maximum at 7.
    g.IncludeSlot(7);
    g.IncludeSlot(3);
    EXPECT_EQ(g.slotMin, 3);
    EXPECT_EQ(g.slotMax, 7);
    g.Reset();
    // The empty range is the largest int to -1, so the next slot sets both ends without a special
    // case: including 7 gives a minimum and a maximum of 7.
    EXPECT_EQ(g.slotMin, 2147483647);
    EXPECT_EQ(g.slotMax, -1);
    EXPECT_FALSE(g.set.Contains(o));
    EXPECT_EQ(g.set.capacity, 16);
    TBObjectBase_Free(o, false);
}
