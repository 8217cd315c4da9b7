// object_set_parent while instances of the object and of its descendants are live: they leave
// the lists of the ancestors the object no longer has and join those of its new ones, so that
// with, instance_number and instance_exists of an old ancestor never meet them (nor, once they
// are destroyed and freed, what is left of them), and those of a new ancestor do.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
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
// The objects of the game: kid's parent is mum, mum's and aunt's is gran; other stands alone.
enum ObjParentObject : int32_t
{
    OBJPARENT_KID,
    OBJPARENT_MUM,
    OBJPARENT_AUNT,
    OBJPARENT_GRAN,
    OBJPARENT_OTHER,
    OBJPARENT_OBJECTS,
};
// The room's instances, in order: two kids, then one each of aunt, gran and other (mum has
// none of its own).
constexpr int32_t OBJPARENT_FIRST_KID = 100001;
constexpr int32_t OBJPARENT_SECOND_KID = 100002;
// Code entries of the kid's destroy event and of other's step event.
constexpr int32_t OBJPARENT_KID_DESTROY = 1;
constexpr int32_t OBJPARENT_OTHER_STEP = 2;

// A call the game makes: object_set_parent (object, parent); object_delete (object) when parent
// is OBJPARENT_DELETE; the first kid's instance_change (object, not performing events) when
// parent is OBJPARENT_CHANGE_FIRST_KID.
struct ObjParentCall
{
    int32_t object;
    int32_t parent;
};
constexpr int32_t OBJPARENT_DELETE = -100;
constexpr int32_t OBJPARENT_CHANGE_FIRST_KID = -101;

class ObjParentFrame : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(TestFrameLoop_OpenDisplay()); }
    void TearDown() override { TestFrameLoop_CloseGame(); }

    // The game: the five objects (the kid with a destroy event, other with a step event) and
    // room 0 with its instances.
    static GameDataDescription Describe()
    {
        GameDataDescription d = TestGameData::Describe();
        d.objects = {TestGameData_Object("kid", {{1, 0, {OBJPARENT_KID_DESTROY}}}, OBJPARENT_MUM),
                     TestGameData_Object("mum", {}, OBJPARENT_GRAN), TestGameData_Object("aunt", {}, OBJPARENT_GRAN),
                     TestGameData_Object("gran"),
                     TestGameData_Object("other", {{EVENT_STEP, 0, {OBJPARENT_OTHER_STEP}}})};
        TestGameData_PlaceRoom(
            d, "rm_objparent",
            {OBJPARENT_KID, OBJPARENT_KID, OBJPARENT_AUNT, OBJPARENT_GRAN, OBJPARENT_OTHER},
            OBJPARENT_FIRST_KID);
        return d;
    }
    // Loads the game and starts its first room with the object and instance built-ins in
    // place; the frame loop runs.
    void Start(TestGameData& data)
    {
        ASSERT_TRUE(data.Load(GameData_Write(Describe())));
        Function_Game_Register();
        Function_Resource_Register();
        Mainloop_Prepare();
        ASSERT_NE(CurrentRoom, nullptr);
        Runner.runningFlag = true;
    }
    static void Run(const ObjParentCall& call)
    {
        if (call.parent == OBJPARENT_DELETE)
        {
            CallReal("object_delete", {Real(call.object)});
        }
        else if (call.parent == OBJPARENT_CHANGE_FIRST_KID)
        {
            std::vector<ScriptValue> args;
            args.push_back(Real(call.object));
            args.push_back(Real(0));
            CInstance* kid = Instance_FindByID(OBJPARENT_FIRST_KID);
            ScriptValue result = CallBuiltinFor(kid, "instance_change", args);
            ScriptValue_Release(&result);
            EXPECT_EQ(kid->object_index, call.object);
        }
        else
            CallReal("object_set_parent", {Real(call.object), Real(call.parent)});
    }
    // instance_destroy (target) as the game calls it, destroy events included.
    static void Destroy(int32_t target)
    {
        std::vector<ScriptValue> args;
        args.push_back(Real(target));
        ScriptValue result = CallBuiltinFor(nullptr, "instance_destroy", args);
        ScriptValue_Release(&result);
    }
    // instance_number of every object, in index order.
    static std::vector<double> Numbers()
    {
        std::vector<double> n;
        for (int32_t object = 0; object < OBJPARENT_OBJECTS; ++object)
            n.push_back(CallReal("instance_number", {Real(object)}));
        return n;
    }
    // instance_exists of every object, in index order.
    static std::vector<double> Existing()
    {
        std::vector<double> e;
        for (int32_t object = 0; object < OBJPARENT_OBJECTS; ++object)
            e.push_back(CallReal("instance_exists", {Real(object)}));
        return e;
    }

    TestClock clock;
    TestCode code;
    CapturedConsole console;
};
} // namespace

// The game changes parents (in some cases it also deletes an object or changes the first kid's
// object, which takes effect during the next frame), destroys the first kid and runs a frame,
// which frees it. Every object then counts exactly the live instances of itself and of its
// descendants as they now are; so it does again once the second kid is destroyed and freed too.
// Before that no ancestor, old or new, holds a kid twice or a freed one.
TEST_F(ObjParentFrame, InstancesFollowTheirObjectToItsNewAncestors)
{
    struct Case
    {
        const char* name;
        std::vector<ObjParentCall> calls;
        std::vector<double> numbers; // kid, mum, aunt, gran, other after the first kid went
    } cases[] = {
        {"kid under other", {{OBJPARENT_KID, OBJPARENT_OTHER}}, {1, 0, 1, 2, 2}},
        {"kid without a parent", {{OBJPARENT_KID, -1}}, {1, 0, 1, 2, 1}},
        {"kid under its aunt", {{OBJPARENT_KID, OBJPARENT_AUNT}}, {1, 0, 2, 3, 1}},
        {"kid under its grandparent", {{OBJPARENT_KID, OBJPARENT_GRAN}}, {1, 0, 1, 3, 1}},
        {"kid under its own parent again", {{OBJPARENT_KID, OBJPARENT_MUM}}, {1, 1, 1, 3, 1}},
        {"mum, with the kids, under other", {{OBJPARENT_MUM, OBJPARENT_OTHER}}, {1, 1, 1, 2, 2}},
        {"mum, with the kids, without a parent", {{OBJPARENT_MUM, -1}}, {1, 1, 1, 2, 1}},
        {"gran under the kid, refused", {{OBJPARENT_GRAN, OBJPARENT_KID}}, {1, 1, 1, 3, 1}},
        {"kid under a missing object, refused", {{OBJPARENT_KID, 40}}, {1, 1, 1, 3, 1}},
        {"kid away, then mum under other",
         {{OBJPARENT_KID, -1}, {OBJPARENT_MUM, OBJPARENT_OTHER}},
         {1, 0, 1, 2, 1}},
        {"mum under other, then kid under its aunt",
         {{OBJPARENT_MUM, OBJPARENT_OTHER}, {OBJPARENT_KID, OBJPARENT_AUNT}},
         {1, 0, 2, 3, 1}},
        {"kid under other and back",
         {{OBJPARENT_KID, OBJPARENT_OTHER}, {OBJPARENT_KID, OBJPARENT_MUM}},
         {1, 1, 1, 3, 1}},
        {"kid under its aunt, then mum deleted",
         {{OBJPARENT_KID, OBJPARENT_AUNT}, {OBJPARENT_MUM, OBJPARENT_DELETE}},
         {1, 0, 2, 3, 1}},
        {"first kid changed to other, then kid under its aunt",
         {{OBJPARENT_OTHER, OBJPARENT_CHANGE_FIRST_KID}, {OBJPARENT_KID, OBJPARENT_AUNT}},
         {1, 0, 2, 3, 1}},
    };
    for (const Case& c : cases)
    {
        for (bool frameBetween : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (frameBetween ? ", a frame between" : ""));
            TestGameData data;
            Start(data);
            ASSERT_EQ(Numbers(), (std::vector<double>{2, 2, 1, 4, 1}));
            {
                RuntimeErrorTrap trap;
                for (const ObjParentCall& call : c.calls)
                    Run(call);
            }
            if (frameBetween) Mainloop_Process();
            Destroy(OBJPARENT_FIRST_KID);
            Mainloop_Process();
            EXPECT_EQ(Instance_FindByID(OBJPARENT_FIRST_KID), nullptr);
            EXPECT_EQ(Numbers(), c.numbers);
            std::vector<double> existing;
            for (double n : c.numbers)
                existing.push_back(n > 0 ? 1 : 0);
            EXPECT_EQ(Existing(), existing);

            Destroy(OBJPARENT_KID);
            Mainloop_Process();
            EXPECT_EQ(Instance_FindByID(OBJPARENT_SECOND_KID), nullptr);
            EXPECT_EQ(Numbers(), (std::vector<double>{0, 0, 1, 2, 1}));
            EXPECT_EQ(Existing(), (std::vector<double>{0, 0, 1, 1, 1}));
            TestFrameLoop_ResetRun();
        }
    }
}

// The new ancestors count the moved instances at once; the old ones, whose lists a walk may
// be going along, stop counting them by the next frame. Moved away and back before that, the
// instances count once for each ancestor, at once and afterwards.
TEST_F(ObjParentFrame, NewAncestorsCountTheInstancesAtOnceOldOnesByTheNextFrame)
{
    {
        TestGameData data;
        Start(data);
        CallReal("object_set_parent", {Real(OBJPARENT_KID), Real(OBJPARENT_OTHER)});
        EXPECT_EQ(CallReal("instance_number", {Real(OBJPARENT_OTHER)}), 3);
        EXPECT_EQ(CallReal("instance_number", {Real(OBJPARENT_KID)}), 2);
        Mainloop_Process();
        EXPECT_EQ(Numbers(), (std::vector<double>{2, 0, 1, 2, 3}));
        EXPECT_EQ(CallReal("object_get_parent", {Real(OBJPARENT_KID)}), OBJPARENT_OTHER);
        TestFrameLoop_ResetRun();
    }
    {
        TestGameData data;
        Start(data);
        CallReal("object_set_parent", {Real(OBJPARENT_KID), Real(-1)});
        CallReal("object_set_parent", {Real(OBJPARENT_KID), Real(OBJPARENT_MUM)});
        EXPECT_EQ(Numbers(), (std::vector<double>{2, 2, 1, 4, 1}));
        Mainloop_Process();
        EXPECT_EQ(Numbers(), (std::vector<double>{2, 2, 1, 4, 1}));
        TestFrameLoop_ResetRun();
    }
}

// instance_destroy of mum walks its list of instances with descendants; the first kid's
// destroy event gives the kid another parent (or none). The walk goes on along the list as it
// was and destroys the second kid too; afterwards mum counts nothing, the new parent nothing
// but its own, and nothing freed is met.
TEST_F(ObjParentFrame, AParentChangeDuringAWalkOfTheOldParentsList)
{
    for (int32_t newParent : {static_cast<int32_t>(OBJPARENT_OTHER), -1})
    {
        SCOPED_TRACE(testing::Message() << "new parent " << newParent);
        TestGameData data;
        Start(data);
        std::vector<int32_t> destroyed;
        code.SetAction(OBJPARENT_KID_DESTROY,
                       [&](CInstance* self, CInstance*)
                       {
                           destroyed.push_back(self->id);
                           if (destroyed.size() == 1)
                               CallReal("object_set_parent", {Real(OBJPARENT_KID), Real(newParent)});
                       });
        Destroy(OBJPARENT_MUM);
        EXPECT_EQ(destroyed, (std::vector<int32_t>{OBJPARENT_FIRST_KID, OBJPARENT_SECOND_KID}));
        Mainloop_Process();
        EXPECT_EQ(Numbers(), (std::vector<double>{0, 0, 1, 2, 1}));
        EXPECT_EQ(CallReal("instance_exists", {Real(OBJPARENT_MUM)}), 0);
        EXPECT_EQ(CallReal("object_get_parent", {Real(OBJPARENT_KID)}), newParent);
        code.SetAction(OBJPARENT_KID_DESTROY, [](CInstance*, CInstance*) {});
        TestFrameLoop_ResetRun();
    }
}

// The events a new parent brings run from the next frame on for the object's instances, and
// those of a parent taken away no longer do.
TEST_F(ObjParentFrame, InheritedEventsRunInTheFramesAfterAParentChange)
{
    TestGameData data;
    Start(data);
    std::vector<int32_t> stepped;
    code.SetAction(OBJPARENT_OTHER_STEP, [&](CInstance* self, CInstance*) { stepped.push_back(self->id); });
    Mainloop_Process();
    EXPECT_EQ(stepped, (std::vector<int32_t>{100005}));

    CallReal("object_set_parent", {Real(OBJPARENT_KID), Real(OBJPARENT_OTHER)});
    stepped.clear();
    Mainloop_Process();
    std::sort(stepped.begin(), stepped.end());
    EXPECT_EQ(stepped, (std::vector<int32_t>{OBJPARENT_FIRST_KID, OBJPARENT_SECOND_KID, 100005}));

    CallReal("object_set_parent", {Real(OBJPARENT_KID), Real(-1)});
    stepped.clear();
    Mainloop_Process();
    EXPECT_EQ(stepped, (std::vector<int32_t>{100005}));
    code.SetAction(OBJPARENT_OTHER_STEP, [](CInstance*, CInstance*) {});
    TestFrameLoop_ResetRun();
}

// A step event changes a parent, which rebuilds the step list under the step pass: an object put
// in or taken out before the one stepping moves the later ones up or down the list. The pass
// still steps every object it had not reached once and none twice; an object put in before the
// stepping one steps from the next frame. The stepping object's later instances run the step it
// has after the change: none, once it has lost its inherited one.
TEST_F(ObjParentFrame, AParentChangeDuringTheStepPassStepsEachObjectOnce)
{
    struct Case
    {
        const char* name;
        std::vector<ObjParentCall> before;
        int32_t stepper; // the instance whose step makes the change
        ObjParentCall change;
        std::vector<int32_t> firstFrame, secondFrame; // the instances stepped, sorted
    } cases[] = {
        {"the kid gains the step before other's",
         {{OBJPARENT_AUNT, OBJPARENT_OTHER}},
         100005,
         {OBJPARENT_KID, OBJPARENT_OTHER},
         {100003, 100005},
         {OBJPARENT_FIRST_KID, OBJPARENT_SECOND_KID, 100003, 100005}},
        {"the kid loses the step before aunt's",
         {{OBJPARENT_KID, OBJPARENT_OTHER}, {OBJPARENT_AUNT, OBJPARENT_OTHER}},
         100003,
         {OBJPARENT_KID, -1},
         {OBJPARENT_FIRST_KID, OBJPARENT_SECOND_KID, 100003, 100005},
         {100003, 100005}},
        {"the kid loses the step its first instance runs",
         {{OBJPARENT_KID, OBJPARENT_OTHER}},
         OBJPARENT_FIRST_KID,
         {OBJPARENT_KID, -1},
         {OBJPARENT_FIRST_KID, 100005},
         {100005}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestGameData data;
        Start(data);
        for (const ObjParentCall& call : c.before)
            Run(call);
        std::vector<int32_t> stepped;
        bool changed = false;
        code.SetAction(OBJPARENT_OTHER_STEP,
                       [&](CInstance* self, CInstance*)
                       {
                           stepped.push_back(self->id);
                           if (self->id != c.stepper || changed) return;
                           changed = true;
                           Run(c.change);
                       });
        Mainloop_Process();
        std::sort(stepped.begin(), stepped.end());
        EXPECT_EQ(stepped, c.firstFrame);
        stepped.clear();
        Mainloop_Process();
        std::sort(stepped.begin(), stepped.end());
        EXPECT_EQ(stepped, c.secondFrame);
        code.SetAction(OBJPARENT_OTHER_STEP, [](CInstance*, CInstance*) {});
        TestFrameLoop_ResetRun();
    }
}
