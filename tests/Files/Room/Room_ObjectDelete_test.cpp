// object_delete while the frame's passes run: an object deleted by its own step event or by
// another object's, or by a collision event while the collision pass walks its instances, and
// what its live instances keep of it.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Room/Room_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestFrameLoop.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltinFor;
using testbuiltins::CallReal;
using testvalues::Real;

namespace
{
// Code entries of the events the games define.
enum ObjDeleteEntry : int32_t
{
    OBJDEL_BEFORE_STEP = 1,
    OBJDEL_GONER_STEP,
    OBJDEL_AFTER_STEP,
    OBJDEL_HUNTER_HITS_PREY,
    OBJDEL_PARENT_STEP,
};

class ObjDeleteFrame : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestFrameLoop_OpenDisplay());
        for (int32_t entry = OBJDEL_BEFORE_STEP; entry <= OBJDEL_PARENT_STEP; ++entry)
            Trace(entry);
    }
    // The entry's runs are noted in the trace.
    void Trace(int32_t entry)
    {
        code.SetAction(entry, [this, entry](CInstance*, CInstance*) { trace.push_back(entry); });
    }
    void TearDown() override { TestFrameLoop_CloseGame(); }

    // Room 0 of the description with instances of the objects, in that order.
    static void Place(GameDataDescription& d, const std::vector<int32_t>& objects)
    {
        TestGameData_PlaceRoom(d, "rm_objdelete", objects);
    }
    // Loads the game and starts its first room with the object and instance built-ins in
    // place; the frame loop runs.
    void Start(TestGameData& data, const GameDataDescription& d)
    {
        ASSERT_TRUE(data.Load(GameData_Write(d)));
        Function_Game_Register();
        Function_Resource_Register();
        Mainloop_Prepare();
        ASSERT_NE(CurrentRoom, nullptr);
        Runner.runningFlag = true;
        trace.clear();
    }
    // The room's live instances of the object index.
    static int32_t LiveOf(int32_t objectIndex)
    {
        int32_t n = 0;
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            if (i->object_index == objectIndex && i->IsLive()) ++n;
        return n;
    }
    // object_delete through the built-in table, noting its result and whether the object
    // still existed right after it.
    void Delete(int32_t objectIndex)
    {
        results.push_back(testbuiltins::CallReal("object_delete", {Real(objectIndex)}));
        results.push_back(testbuiltins::CallReal("object_exists", {Real(objectIndex)}));
    }

    TestClock clock;
    TestCode code;
    CapturedConsole console;
    std::vector<int32_t> trace;
    std::vector<double> results;
};
} // namespace

// Objects 0, 1 and 2 each with a step event, one instance of 0, three of 1, one of 2; one of
// their steps deletes object 1 on its first run of the first frame (the pass walks the links of
// the instance lists) or of the second (it walks the order the first frame copied). The pass
// goes on with the next object, never meets object 1's instances after the deletion, and later
// frames leave object 1 out.
TEST_F(ObjDeleteFrame, AStepEventDeletingAnObjectOfThePassEndsThatObjectsWalk)
{
    const std::vector<int32_t> without = {OBJDEL_BEFORE_STEP, OBJDEL_AFTER_STEP};
    const std::vector<int32_t> with = {OBJDEL_BEFORE_STEP, OBJDEL_GONER_STEP, OBJDEL_GONER_STEP,
                                       OBJDEL_GONER_STEP, OBJDEL_AFTER_STEP};
    struct Case
    {
        const char* name;
        int32_t deleter; // the entry whose first run in the frame deletes object 1
        std::vector<int32_t> deletingFrame;
    } cases[] = {
        {"itself", OBJDEL_GONER_STEP, {OBJDEL_BEFORE_STEP, OBJDEL_GONER_STEP, OBJDEL_AFTER_STEP}},
        {"one visited before it", OBJDEL_BEFORE_STEP, without},
        {"one visited after it", OBJDEL_AFTER_STEP, with},
    };
    for (const Case& c : cases)
    {
        for (int32_t deletingFrame : {1, 2})
        {
            SCOPED_TRACE(testing::Message() << c.name << ", frame " << deletingFrame);
            TestGameData data;
            GameDataDescription d = TestGameData::Describe();
            d.objects = {TestGameData_Object("before", {{3, 0, {OBJDEL_BEFORE_STEP}}}),
                         TestGameData_Object("goner", {{3, 0, {OBJDEL_GONER_STEP}}}),
                         TestGameData_Object("after", {{3, 0, {OBJDEL_AFTER_STEP}}})};
            Place(d, {0, 1, 1, 1, 2});
            Start(data, d);
            results.clear();
            int32_t frame = 1;
            bool deleted = false;
            code.SetAction(c.deleter,
                           [&, entry = c.deleter](CInstance*, CInstance*)
                           {
                               trace.push_back(entry);
                               if (deleted || frame != deletingFrame) return;
                               deleted = true;
                               Delete(1);
                           });
            for (; frame < deletingFrame; ++frame)
            {
                Mainloop_Process();
                EXPECT_EQ(trace, with);
                trace.clear();
            }

            Mainloop_Process();
            EXPECT_EQ(trace, c.deletingFrame);
            EXPECT_EQ(results, (std::vector<double>{1, 0}));
            // The instances stay in the room, live; the table no longer names their object.
            EXPECT_EQ(LiveOf(1), 3);
            EXPECT_EQ(CallReal("instance_number", {Real(1)}), 0);

            trace.clear();
            ++frame;
            Mainloop_Process();
            Mainloop_Process();
            EXPECT_EQ(trace, (std::vector<int32_t>{OBJDEL_BEFORE_STEP, OBJDEL_AFTER_STEP, OBJDEL_BEFORE_STEP,
                                                   OBJDEL_AFTER_STEP}));
            EXPECT_EQ(CallReal("object_exists", {Real(1)}), 0);
            EXPECT_EQ(CallReal("object_add", {}), 3); // the index is not given out again
            EXPECT_EQ(LiveOf(1), 3);
            TestFrameLoop_ResetRun();
            Trace(c.deleter);
            trace.clear();
        }
    }
}

// A hunter overlapping two prey instances, the collision pass in its object-pair list mode;
// the hunter's collision event with the prey deletes the prey object while the pass walks the
// prey's instances. The event runs once; no pair with the prey runs afterwards.
TEST_F(ObjDeleteFrame, ACollisionEventDeletingTheOtherObjectEndsThePairsWalk)
{
    TestGameData data;
    GameDataDescription d = TestGameData::Describe();
    d.objects = {TestGameData_Object("hunter", {{4, 1, {OBJDEL_HUNTER_HITS_PREY}}}), TestGameData_Object("prey", {})};
    Place(d, {0, 1, 1});
    Start(data, d);
    GameOptions.collisionTree = false;
    CollisionTree_InUse = false;
    ObjectLists_BuildCollisionPairs();
    ASSERT_GT(CollisionPairs.count, 0);
    const int32_t sprite = Sprite_CreateEmpty();
    CSprite* s = Sprite_Get(sprite);
    s->numb = 1;
    s->bboxLeft = s->bboxTop = 0;
    s->bboxRight = s->bboxBottom = 15;
    for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
    {
        i->SetSpriteIndex(sprite);
        i->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    }
    code.SetAction(OBJDEL_HUNTER_HITS_PREY,
                   [&](CInstance*, CInstance* other)
                   {
                       trace.push_back(OBJDEL_HUNTER_HITS_PREY);
                       EXPECT_EQ(other->object_index, 1);
                       Delete(1);
                   });

    Mainloop_Process();
    EXPECT_EQ(trace, (std::vector<int32_t>{OBJDEL_HUNTER_HITS_PREY}));
    EXPECT_EQ(results, (std::vector<double>{1, 0}));
    EXPECT_EQ(LiveOf(1), 2);
    trace.clear();
    Mainloop_Process();
    EXPECT_TRUE(trace.empty());
    TestFrameLoop_ResetRun();
}

// A parent deleted by its own step while the pass runs that step, inherited, on its child's
// instances: the run that had begun goes on with the handler it took, and the parent's own
// instance is not met. The same run destroys the parent's instance, which the frame frees.
// The instances of the parent and of the child count for the grandparent until then (a walk
// of its list may be under way); afterwards they do not, and none of them is met freed.
TEST_F(ObjDeleteFrame, InstancesOfADeletedObjectLeaveItsAncestorsLists)
{
    GameDataDescription d = TestGameData::Describe();
    d.objects = {TestGameData_Object("child", {}, 1), TestGameData_Object("parent", {{3, 0, {OBJDEL_PARENT_STEP}}}, 2),
                 TestGameData_Object("grandparent", {})};
    Place(d, {0, 0, 1});
    TestGameData data;
    Start(data, d);
    CInstance* parentOwn = nullptr;
    for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
        if (i->object_index == 1) parentOwn = i;
    ASSERT_NE(parentOwn, nullptr);
    EXPECT_EQ(CallReal("instance_number", {Real(2)}), 3);

    bool deleted = false;
    std::vector<double> counts;
    code.SetAction(OBJDEL_PARENT_STEP,
                   [&](CInstance* self, CInstance*)
                   {
                       trace.push_back(self->object_index);
                       if (deleted) return;
                       deleted = true;
                       Delete(1);
                       counts.push_back(CallReal("instance_number", {Real(2)}));
                       std::vector<ScriptValue> none;
                       ScriptValue destroyed = CallBuiltinFor(parentOwn, "instance_destroy", none);
                       ScriptValue_Release(&destroyed);
                   });
    Mainloop_Process();
    EXPECT_EQ(results, (std::vector<double>{1, 0}));
    EXPECT_EQ(trace, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(counts, (std::vector<double>{3}));
    EXPECT_EQ(LiveOf(1), 0);
    for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
        EXPECT_NE(i, parentOwn); // freed by the frame
    EXPECT_EQ(CallReal("instance_exists", {Real(2)}), 0);
    EXPECT_EQ(CallReal("instance_number", {Real(2)}), 0);
    EXPECT_EQ(CallReal("instance_number", {Real(0)}), 2);

    // The children no longer run the step they inherited.
    trace.clear();
    Mainloop_Process();
    Mainloop_Process();
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(CallReal("instance_exists", {Real(2)}), 0);
    EXPECT_EQ(CallReal("instance_number", {Real(0)}), 2);
    TestFrameLoop_ResetRun();
}

// instance_destroy of a parent walks its list of instances with descendants; the destroy event
// of the first child instance deletes the child object. The walk goes on: the second child is
// destroyed without the event (the table no longer names its object), then the parent's own.
TEST_F(ObjDeleteFrame, ADestroyEventDeletingItsObjectDuringADestroyOfItsParent)
{
    GameDataDescription d = TestGameData::Describe();
    d.objects = {TestGameData_Object("child", {{1, 0, {OBJDEL_GONER_STEP}}}, 1), TestGameData_Object("parent", {})};
    Place(d, {0, 0, 1});
    TestGameData data;
    Start(data, d);
    code.SetAction(OBJDEL_GONER_STEP,
                   [&](CInstance* self, CInstance*)
                   {
                       trace.push_back(self->object_index);
                       Delete(0);
                   });
    std::vector<ScriptValue> parent;
    parent.push_back(Real(1));
    ScriptValue destroyed = CallBuiltinFor(nullptr, "instance_destroy", parent);
    ScriptValue_Release(&destroyed);
    EXPECT_EQ(trace, (std::vector<int32_t>{0}));
    EXPECT_EQ(results, (std::vector<double>{1, 0}));
    EXPECT_EQ(LiveOf(0), 0);
    EXPECT_EQ(LiveOf(1), 0);
    Mainloop_Process();
    EXPECT_EQ(RoomInstanceList.first, nullptr);
    EXPECT_EQ(CallReal("instance_exists", {Real(1)}), 0);
    TestFrameLoop_ResetRun();
}
