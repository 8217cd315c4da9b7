// Per-event object lists and the collision pair list.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "tests/support/TestCode.h"

namespace
{
// Checks how the event maps of all objects are turned into one list of object indices per event
// type and subtype, and collision events into a list of object pairs. Tests insert objects, add
// events and call ObjectLists_Rebuild; the helpers then copy the global results into vectors for
// comparison. Handlers are never run here, only their presence counts. The option globals decide
// whether the pair list is built, so the fixture restores them after each test.
class ObjectLists : public ::testing::Test
{
  protected:
    void SetUp() override { Object_Init(); }
    // The lists go first because collision pairs hold pointers to the objects released next. The
    // two options are returned to values under which the pair list is built.
    void TearDown() override
    {
        ObjectLists_Free();
        Object_Release();
        GameInfoOptionMask = ~0ull;
        GameOptions.collisionTree = false;
    }

    // The parent is stored as an index only; a test that needs inheritance has to call
    // Object_LinkAndExpand afterwards. The new object is handed to the object table and not
    // deleted here.
    static CObjectPN* Make(int32_t index, int32_t parent = -1)
    {
        auto* object = new CObjectPN(index);
        object->parentIndex = parent;
        EXPECT_TRUE(Object_Insert(index, object));
        return object;
    }
    static void Define(CObjectPN* object, int32_t type, int32_t subtype)
    {
        EXPECT_TRUE(object->AddEvent(type, subtype, TestCode::NewEvent(0, object->objectIndex)));
    }
    static std::vector<int32_t> List(int32_t type, int32_t subtype)
    {
        // A cell that was not built may give a null pointer, but its count is then 0, and an empty
        // range from null is valid.
        const int32_t* indices = ObjectLists_Indices(type, subtype);
        return std::vector<int32_t>(indices, indices + ObjectLists_Count(type, subtype));
    }
    // Keeps the stored order of the pairs and of the two sides, so the tests check both.
    static std::vector<std::pair<int32_t, int32_t>> Pairs()
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (int32_t i = 0; i < CollisionPairs.count; ++i)
            out.emplace_back(CollisionPairs.pairs[i].first, CollisionPairs.pairs[i].second);
        return out;
    }
    TestCode code;
};
} // namespace

TEST_F(ObjectLists, AnInheritedStepPutsTheObjectInTheStepList)
{
    Make(0);
    CObjectPN* parent = Make(1);
    Make(2, 1);
    Make(4);
    Define(parent, EVENT_STEP, 0);
    Define(Object_FindByIndex(4), EVENT_STEP, 0);
    // Has to come before the rebuild: it gives object 2 the step event of its parent. Index 3 is a
    // gap and is passed over, and the list comes out in ascending order.
    Object_LinkAndExpand();
    ObjectLists_Rebuild();
    EXPECT_EQ(List(EVENT_STEP, 0), (std::vector<int32_t>{1, 2, 4}));
    EXPECT_TRUE(List(EVENT_STEP, 1).empty());
}

TEST_F(ObjectLists, EachBuiltCellHoldsItsSubtypeUpToTheHighestBuilt)
{
    CObjectPN* object = Make(0);
    struct Case
    {
        // Most rows come in twos around the last subtype that gets a list, such as alarm 12 and 13
        // or draw 77 and 78. Clean-up and trigger events get no list even for subtype 0.
        int32_t type, subtype;
        bool listed;
    } cases[] = {{EVENT_CREATE, 0, true},     {EVENT_DESTROY, 0, true},     {EVENT_ALARM, 12, true},
                 {EVENT_ALARM, 13, false},    {EVENT_STEP, 16, true},       {EVENT_STEP, 17, false},
                 {EVENT_KEYBOARD, 128, true}, {EVENT_KEYBOARD, 129, false}, {EVENT_DRAW, 77, true},
                 {EVENT_DRAW, 78, false},     {EVENT_OTHER, 128, true},     {EVENT_GESTURE, 128, true},
                 {EVENT_PRECREATE, 0, true},  {EVENT_PRECREATE, 1, false},  {EVENT_CLEANUP, 0, false},
                 {EVENT_TRIGGER, 0, false}};
    for (const Case& c : cases)
        Define(object, c.type, c.subtype);
    ObjectLists_Rebuild();
    for (const Case& c : cases)
        EXPECT_EQ(List(c.type, c.subtype).size(), c.listed ? 1u : 0u) << c.type << "," << c.subtype;
    // Queries beyond the cells answer with a zero count or a null pointer, so callers need no
    // range check of their own.
    EXPECT_EQ(ObjectLists_Count(EVENT_STEP, -1), 0);
    EXPECT_EQ(ObjectLists_Count(15, 0), 0);
    EXPECT_EQ(ObjectLists_Indices(0, 256), nullptr);
}

TEST_F(ObjectLists, ARebuildDropsAnObjectWhoseEventWasCleared)
{
    CObjectPN* a = Make(0);
    CObjectPN* b = Make(1);
    Define(a, EVENT_DRAW, 0);
    Define(b, EVENT_DRAW, 0);
    ObjectLists_Rebuild();
    int32_t capacity = ObjectEventLists[EVENT_DRAW][0].capacity;
    EXPECT_EQ(List(EVENT_DRAW, 0), (std::vector<int32_t>{0, 1}));
    // Erasing from the map does not touch the lists; object 0 leaves them at the next rebuild.
    a->events.Erase(EventKey(EVENT_DRAW, 0));
    ObjectLists_Rebuild();
    EXPECT_EQ(List(EVENT_DRAW, 0), (std::vector<int32_t>{1}));
    EXPECT_EQ(ObjectEventLists[EVENT_DRAW][0].capacity, capacity); // arrays are reused
}

TEST_F(ObjectLists, ListsGrowPastTheirFirstBlock)
{
    for (int32_t i = 0; i < 23; ++i)
        Define(Make(i), EVENT_STEP, 2);
    ObjectLists_Rebuild();
    std::vector<int32_t> all = List(EVENT_STEP, 2);
    ASSERT_EQ(all.size(), 23u);
    for (int32_t i = 0; i < 23; ++i)
        EXPECT_EQ(all[i], i);
    // Capacity 25 for 23 entries: the array grows in blocks, not to the exact count.
    EXPECT_EQ(ObjectEventLists[EVENT_STEP][2].capacity, 25);
}

TEST_F(ObjectLists, OnePairPerUnorderedPairOfObjects)
{
    for (int32_t i = 0; i < 7; ++i)
        Make(i);
    Define(Object_FindByIndex(3), EVENT_COLLISION, 5);
    Define(Object_FindByIndex(5), EVENT_COLLISION, 3);
    Define(Object_FindByIndex(6), EVENT_COLLISION, 1);
    Define(Object_FindByIndex(2), EVENT_COLLISION, 2);
    Define(Object_FindByIndex(0), EVENT_COLLISION, 42); // names no object
    ObjectLists_Rebuild();
    // 3 against 5 and 5 against 3 collapse into the pair met first, {3, 5}. In {6, 1} the definer
    // stays first although its index is higher, and an object may pair with itself. Target 42
    // yields no pair.
    EXPECT_EQ(Pairs(), (std::vector<std::pair<int32_t, int32_t>>{{2, 2}, {3, 5}, {6, 1}}));
    // Both sides are marked: 1 defines no collision event and is flagged as a target.
    for (int32_t i : {1, 2, 3, 5, 6})
        EXPECT_TRUE(Object_FindByIndex(i)->flags & OBJECT_FLAG_COLLISION_EVENTS) << i;
    for (int32_t i : {0, 4})
        EXPECT_FALSE(Object_FindByIndex(i)->flags & OBJECT_FLAG_COLLISION_EVENTS) << i;
    EXPECT_EQ(CollisionPairs.pairs[2].firstObject, Object_FindByIndex(6));
    EXPECT_EQ(CollisionPairs.pairs[2].secondObject, Object_FindByIndex(1));
    EXPECT_EQ(CollisionPairs.pairs[2].active, 1);
    // Collision events live in the pair list alone and have no per-subtype list.
    EXPECT_EQ(ObjectLists_Count(EVENT_COLLISION, 5), 0);
}

TEST_F(ObjectLists, WithoutThePairListOnlyTheFlagsAreSet)
{
    GameInfoOptionMask = 0;
    // With the option mask at 0 this switch decides: on, no pairs are built; off, they are.
    GameOptions.collisionTree = true;
    Make(0);
    Make(1);
    Define(Object_FindByIndex(0), EVENT_COLLISION, 1);
    ObjectLists_Rebuild();
    EXPECT_EQ(CollisionPairs.count, 0);
    EXPECT_TRUE(Object_FindByIndex(0)->flags & OBJECT_FLAG_COLLISION_EVENTS);
    EXPECT_TRUE(Object_FindByIndex(1)->flags & OBJECT_FLAG_COLLISION_EVENTS);

    // One physics object is enough, even one that is merely the target of the event.
    Object_FindByIndex(1)->physicsEnabled = 1; // a physics object brings the list back
    ObjectLists_Rebuild();
    EXPECT_EQ(Pairs(), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));

    Object_FindByIndex(1)->physicsEnabled = 0; // and so does the collision tree's switch off
    GameOptions.collisionTree = false;
    ObjectLists_Rebuild();
    EXPECT_EQ(Pairs(), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));
}

TEST_F(ObjectLists, FlagsOnlyMarksAnObjectWhoseCollisionTargetNamesNoObject)
{
    GameInfoOptionMask = 0;
    GameOptions.collisionTree = true;
    Make(0);
    Make(2); // index 1 names no object
    Define(Object_FindByIndex(0), EVENT_COLLISION, 1);
    ObjectLists_Rebuild();
    EXPECT_EQ(CollisionPairs.count, 0);
    // Differs from the pair list mode, where object 0 with the unknown target 42 stays unmarked:
    // here the definer is flagged before or without finding its target.
    EXPECT_TRUE(Object_FindByIndex(0)->flags & OBJECT_FLAG_COLLISION_EVENTS);
    EXPECT_FALSE(Object_FindByIndex(2)->flags & OBJECT_FLAG_COLLISION_EVENTS);
}
