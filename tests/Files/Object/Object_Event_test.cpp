// Event dispatch: handlers and their owners, event_inherited, the nesting limit, the room-switch
// filter, passes over the room and timeline moments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Activation.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Script/Script_Class.h"
#include "Files/Script/Script_Main.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestWorld.h"

namespace
{
// Drives the event dispatcher over a small world and checks which handlers ran, in what order, and
// what the event globals held meanwhile. A test adds objects, attaches handlers, calls
// world.Link() and then spawns instances; a dispatch call follows, and TestCode has recorded every
// handler that ran by its entry number, with self, other and the published event. An action set
// for an entry runs inside that handler, which is how nesting, room switches and destruction in
// mid-pass are produced. RoomSwitchCode, CurrentRoom, EventDepth and the other globals are shared
// between tests, so the fixture resets state after each one.
class Dispatch : public ::testing::Test
{
  protected:
    // Runs before the members are destroyed, so timelines and scripts are released while world and
    // code still exist. CurrentRoom has to be cleared because tests point it at a CRoom on their
    // own stack.
    void TearDown() override
    {
        TimeLine_Release();
        Script_Release();
        CurrentRoom = nullptr;
        RuntimeErrorPending = false;
        Object_ResetEventGlobals();
    }

    // The object defines (type, subtype) with code entry `entry`.
    static void Define(CObjectPN* object, int32_t type, int32_t subtype, int32_t entry)
    {
        // The object's own index becomes the owner, the value a handler later publishes as its
        // event object. A failed ASSERT_TRUE returns from this helper alone; the calling test
        // carries on.
        ASSERT_TRUE(object->AddEvent(type, subtype, TestCode::NewEvent(entry, object->objectIndex)));
    }

    TestWorld world;
    TestCode code;
};

// Searched for as a substring of the report, so it has to match the runtime's wording exactly,
// while text around it may differ.
const char* const DEPTH_MESSAGE =
    "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting";
} // namespace

TEST_F(Dispatch, AnInheritedHandlerPublishesTheAncestorThatDefinesIt)
{
    world.AddObject(0, "grand");
    CObjectPN* parent = world.AddObject(1, "parent", 0);
    world.AddObject(2, "child", 1);
    // The middle ancestor alone has a handler, so the expected event object is 1: neither the
    // instance's own object 2 nor the root 0.
    Define(parent, EVENT_STEP, 2, 5);
    world.Link();
    CInstance* instance = world.Spawn(2);

    // Start values that differ from what the dispatch publishes (subtype 2, object 1), so the
    // checks at the end prove that the outer event was put back and not just left alone.
    CurrentEventType = 9;
    CurrentEventSubtype = 4;
    CurrentEventObject = 7;
    PerformEventInst(instance, nullptr, EVENT_STEP, 2);
    ASSERT_EQ(code.Functions(), (std::vector<int32_t>{5}));
    const RecordedCall& call = code.Calls()[0];
    EXPECT_EQ(call.self, instance);
    // A null other reaches the handler as null; it is not replaced by self.
    EXPECT_EQ(call.other, nullptr);
    EXPECT_EQ(call.eventType, EVENT_STEP);
    EXPECT_EQ(call.eventSubtype, 2);
    EXPECT_EQ(call.eventObject, 1);
    EXPECT_EQ(CurrentEventType, 9);
    EXPECT_EQ(CurrentEventSubtype, 4);
    EXPECT_EQ(CurrentEventObject, 7);
    EXPECT_EQ(EventDepth, 0);
}

// event_inherited has to go on from the owner of the running handler, not from the instance's
// object. Here 12 (owner 2) leads to 11 (owner 1) and then 10 (owner 0); a search that restarted
// at object C would find B's handler again and again.
TEST_F(Dispatch, EventInheritedRunsEachLevelOnce)
{
    CObjectPN* a = world.AddObject(0, "A");
    CObjectPN* b = world.AddObject(1, "B", 0);
    CObjectPN* c = world.AddObject(2, "C", 1);
    Define(a, EVENT_STEP, 0, 10);
    Define(b, EVENT_STEP, 0, 11);
    Define(c, EVENT_STEP, 0, 12);
    world.Link();
    // The root's handler asks for its parent too, so the chain also has to end by itself at an
    // object without one.
    for (int32_t entry : {10, 11, 12})
        code.SetAction(entry, Event_PerformInherited);
    CInstance* instance = world.Spawn(2);

    PerformEventInst(instance, instance, EVENT_STEP, 0);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{12, 11, 10}));
    std::vector<int32_t> owners;
    for (const RecordedCall& call : code.Calls())
        owners.push_back(call.eventObject);
    EXPECT_EQ(owners, (std::vector<int32_t>{2, 1, 0}));
}

TEST_F(Dispatch, EventInheritedSkipsAParentWithoutTheEvent)
{
    CObjectPN* a = world.AddObject(0, "A");
    world.AddObject(1, "B", 0);
    // B, the direct parent, defines nothing, so the search from C has to reach A: 12 is followed
    // by 10 with no empty step between.
    CObjectPN* c = world.AddObject(2, "C", 1);
    Define(a, EVENT_STEP, 0, 10);
    Define(c, EVENT_STEP, 0, 12);
    world.Link();
    code.SetAction(12, Event_PerformInherited);
    code.SetAction(10, Event_PerformInherited); // A has no parent: nothing more runs
    PerformEventInst(world.Spawn(2), nullptr, EVENT_STEP, 0);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{12, 10}));
    Event_PerformInherited(nullptr, nullptr); // outside any event: nothing
    EXPECT_EQ(code.Calls().size(), 2u);
}

TEST_F(Dispatch, The33rdNestedEventIsRefusedAndReportedOnce)
{
    // Has to exist before the dispatch, since it collects the dialog and the report that the
    // refused event produces.
    RuntimeErrorTrap trap;
    CObjectPN* object = world.AddObject(0, "looper");
    Define(object, EVENT_OTHER, 10, 3);
    world.Link();
    int32_t deepest = 0;
    code.SetAction(3,
                   [&deepest](CInstance* self, CInstance* other)
                   {
                       // EventDepth already counts the running handler: the first call sees 1, the
                       // next 2, up to the limit. Recording the maximum shows that the last
                       // handler allowed ran at exactly EVENT_DEPTH_LIMIT.
                       if (EventDepth > deepest) deepest = EventDepth;
                       PerformEventInst(self, other, EVENT_OTHER, 10); // event_perform of itself
                   });
    PerformEventInst(world.Spawn(0), nullptr, EVENT_OTHER, 10);
    EXPECT_EQ(code.Calls().size(), static_cast<size_t>(EVENT_DEPTH_LIMIT));
    EXPECT_EQ(deepest, EVENT_DEPTH_LIMIT);
    // The refused call must leave the counter balanced: after all the nested handlers return it is
    // back at 0, or later events would start with less room to nest.
    EXPECT_EQ(EventDepth, 0);
    // One report for the whole chain: the handlers that unwind after the refusal add none of their
    // own.
    ASSERT_EQ(trap.dialog.Shown().size(), 1u);
    EXPECT_NE(trap.LastReport().find(DEPTH_MESSAGE), std::string::npos) << trap.LastReport();
    EXPECT_NE(trap.LastReport().find("FATAL ERROR"), std::string::npos);
    // The fatal error asks for the end of the game through the same variable that carries a
    // pending room change.
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_QUIT);
}

TEST_F(Dispatch, MissingObjectsAndEventsRunNothing)
{
    RuntimeErrorTrap trap;
    world.AddObject(0, "plain");
    world.Link();
    CInstance* instance = world.Spawn(0);
    // Four ways to find nothing: an object without the event, an index with no object, a negative
    // index and a null instance. All are ordinary outcomes and must not raise a runtime error.
    PerformEvent(instance, instance, 0, EVENT_STEP, 0);
    PerformEvent(instance, instance, 55, EVENT_STEP, 0);
    PerformEvent(instance, instance, -1, EVENT_STEP, 0);
    PerformEventInst(nullptr, instance, EVENT_STEP, 0);
    EXPECT_TRUE(code.Calls().empty());
    EXPECT_FALSE(trap.Reported());
}

TEST_F(Dispatch, APendingRoomSwitchFiltersEventsForOneInstance)
{
    CObjectPN* object = world.AddObject(0, "obj");
    const int32_t types[] = {EVENT_CREATE, EVENT_PRECREATE, EVENT_DESTROY,  EVENT_ALARM,    EVENT_OTHER,
                             EVENT_STEP,   EVENT_DRAW,      EVENT_KEYPRESS, EVENT_COLLISION};
    // The entry number is the event type itself, so the recorded function list reads directly as
    // the list of types that got through the filter.
    for (int32_t type : types)
        Define(object, type, 0, type);
    world.Link();
    CInstance* instance = world.Spawn(0);
    CRoom room;
    CurrentRoom = &room;
    // Marks a room change as pending for every case in the table; the filter looks at this value
    // when an event is dispatched.
    RoomSwitchCode = 4;

    struct Case
    {
        // Either kind of persistence is enough to let the same five types through; step, draw, key
        // press and collision stay blocked. With neither, even the create and destroy events are
        // dropped.
        bool persistentInstance, persistentRoom;
        std::vector<int32_t> ran;
    } cases[] = {
        {false, false, {}},
        {true, false, {EVENT_CREATE, EVENT_PRECREATE, EVENT_DESTROY, EVENT_ALARM, EVENT_OTHER}},
        {false, true, {EVENT_CREATE, EVENT_PRECREATE, EVENT_DESTROY, EVENT_ALARM, EVENT_OTHER}},
    };
    for (const Case& c : cases)
    {
        code.ClearCalls();
        // Sets or clears the bit explicitly, because the instance is reused and would otherwise
        // carry the flag over from the case before.
        instance->instFlags = c.persistentInstance ? (instance->instFlags | INSTANCE_FLAG_PERSISTENT)
                                                   : (instance->instFlags & ~INSTANCE_FLAG_PERSISTENT);
        room.persistent = c.persistentRoom;
        for (int32_t type : types)
            PerformEventInst(instance, instance, type, 0);
        EXPECT_EQ(code.Functions(), c.ran) << c.persistentInstance << c.persistentRoom;
    }
    // With no switch pending a step event runs again, although the instance is not persistent at
    // this point.
    RoomSwitchCode = ROOM_SWITCH_NONE;
    code.ClearCalls();
    PerformEventInst(instance, instance, EVENT_STEP, 0);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{EVENT_STEP}));
}

TEST_F(Dispatch, CleanUpRunsUnlessAnErrorIsPending)
{
    CObjectPN* object = world.AddObject(0, "obj");
    Define(object, EVENT_CLEANUP, 0, 1);
    world.Link();
    CInstance* instance = world.Spawn(0);
    // The instance is not persistent and no room is set up here, so a step event would be dropped
    // in this state.
    RoomSwitchCode = 2; // the room-switch filter does not apply to clean-up
    PerformEventInst(instance, instance, EVENT_CLEANUP, 0);
    EXPECT_EQ(code.Calls().size(), 1u);
    RuntimeErrorPending = true;
    PerformEventInst(instance, instance, EVENT_CLEANUP, 0);
    // Removes the pending switch so that the error flag alone can explain why the pass runs
    // nothing.
    RoomSwitchCode = ROOM_SWITCH_NONE;
    PerformEventAll(EVENT_CLEANUP, 0);
    EXPECT_EQ(code.Calls().size(), 1u);
    RuntimeErrorPending = false;
    PerformEventAll(EVENT_CLEANUP, 0);
    EXPECT_EQ(code.Calls().size(), 2u);
}

TEST_F(Dispatch, APassOverTheRoomStopsAfterARoomSwitch)
{
    CObjectPN* object = world.AddObject(0, "obj");
    Define(object, EVENT_STEP, 0, 1);
    Define(object, EVENT_OTHER, 4, 2);
    world.Link();
    CInstance* first = world.Spawn(0);
    CInstance* second = world.Spawn(0);
    CInstance* persistent = world.Spawn(0);
    // Spawned last, so in the second pass it has to be reached after an instance that the pending
    // switch holds back.
    persistent->instFlags |= INSTANCE_FLAG_PERSISTENT;
    // The first instance's events ask for another room.
    auto gotoRoom = [first](CInstance* self, CInstance*)
    {
        // The switch begins in the middle of the pass, after the first handler has started, so the
        // instances behind it meet a filter that was not active when the pass began.
        if (self == first) RoomSwitchCode = 3;
    };
    code.SetAction(1, gotoRoom);
    code.SetAction(2, gotoRoom);

    PerformEventAll(EVENT_STEP, 0);
    // A step is blocked for persistent instances as well, so one call is all that remains of
    // three.
    ASSERT_EQ(code.Calls().size(), 1u);
    EXPECT_EQ(code.Calls()[0].self, first);
    // A pass over the room hands the instance over as both self and other.
    EXPECT_EQ(code.Calls()[0].other, first);

    RoomSwitchCode = ROOM_SWITCH_NONE;
    code.ClearCalls();
    PerformEventAll(EVENT_OTHER, 4); // other events go on for persistent instances
    // Three instances, two calls: first runs and requests the switch, second is skipped,
    // persistent still gets its event. ClearCalls emptied the record but kept the actions.
    ASSERT_EQ(code.Calls().size(), 2u);
    EXPECT_EQ(code.Calls()[1].self, persistent);

    // RoomSwitchCode still holds 3 from the pass above. The difference from that pass is the
    // starting moment: now not even the persistent instance is served.
    code.ClearCalls();
    PerformEventAll(EVENT_OTHER, 4); // started while the switch is pending: nothing at all
    EXPECT_TRUE(code.Calls().empty());
    (void)second;
}

TEST_F(Dispatch, APassSkipsInstancesDestroyedOrDeactivatedBeforeTheirTurn)
{
    CObjectPN* object = world.AddObject(0, "obj");
    Define(object, EVENT_STEP, 0, 1);
    world.Link();
    CInstance* a = world.Spawn(0);
    CInstance* b = world.Spawn(0);
    CInstance* c = world.Spawn(0);
    CInstance* d = world.Spawn(0);
    d->instFlags |= INSTANCE_FLAG_DEACTIVATED;
    code.SetAction(1,
                   [b](CInstance* self, CInstance*)
                   {
                       // Destroys itself and the next instance: both stay linked until the pass ends.
                       self->instFlags |= INSTANCE_FLAG_MARKED;
                       // When c's turn comes it marks b once more, which changes nothing. The
                       // result is a and c: b was marked before its turn, d was deactivated before
                       // the pass.
                       b->instFlags |= INSTANCE_FLAG_MARKED;
                   });
    PerformEventAll(EVENT_STEP, 0);
    std::vector<CInstance*> ran;
    for (const RecordedCall& call : code.Calls())
        ran.push_back(call.self);
    EXPECT_EQ(ran, (std::vector<CInstance*>{a, c}));
}

TEST_F(Dispatch, EventsRunWithTheRelativeFlagCleared)
{
    CObjectPN* object = world.AddObject(0, "obj");
    Define(object, EVENT_STEP, 0, 1);
    world.Link();
    // Starts at -1 so that a handler that did not run cannot be mistaken for one that saw a
    // cleared flag.
    int32_t seen = -1;
    code.SetAction(1, [&seen](CInstance*, CInstance*) { seen = ArgumentRelative; });
    ArgumentRelative = 1;
    PerformEventInst(world.Spawn(0), nullptr, EVENT_STEP, 0);
    EXPECT_EQ(seen, 0);
    // The dispatcher puts the caller's value back, so an action with the relative flag set can
    // trigger events without losing it.
    EXPECT_EQ(ArgumentRelative, 1);
    ArgumentRelative = 0;
}

TEST_F(Dispatch, TimelineMomentsPublishTheTimelineAndTheirTime)
{
    ASSERT_TRUE(Script_SetCount(1));
    auto* script = new CScript("moment_script");
    script->codeIndex = TestCode::Script(0);
    ASSERT_TRUE(Script_Set(0, script));
    ASSERT_TRUE(Script_Prepare());
    // Takes the first slot, so the timeline under test is not the first one and its index stands
    // out in the event object check.
    TimeLine_Add();
    int32_t index = TimeLine_Add();
    CTimeLine* timeline = TimeLine_Get(index);
    // The event's owner is -1, so the index published as the event object has to come from the
    // timeline and not from the event.
    ASSERT_TRUE(timeline->AppendEventMoment(5, TestCode::NewEvent(3, -1)));
    timeline->AddMoment(9, 0);
    world.AddObject(0, "obj");
    world.Link();
    CInstance* instance = world.Spawn(0);

    int32_t depthSeen = -1;
    code.SetAction(3, [&depthSeen](CInstance*, CInstance*) { depthSeen = EventDepth; });
    // The last argument is the position of the moment in the timeline, while the published subtype
    // is its time: position 0 gives 5 and position 1 gives 9.
    PerformTimelineMoment(instance, instance, index, 0);
    PerformTimelineMoment(instance, instance, index, 1);
    ASSERT_EQ(code.Functions(), (std::vector<int32_t>{3, TestCode::Script(0)}));
    EXPECT_EQ(code.Calls()[0].eventType, EVENT_TYPE_TIMELINE);
    EXPECT_EQ(code.Calls()[0].eventSubtype, 5);
    EXPECT_EQ(code.Calls()[0].eventObject, index);
    EXPECT_EQ(code.Calls()[1].eventSubtype, 9);
    // A moment added by script index calls that script with no arguments.
    EXPECT_EQ(code.Calls()[1].argc, 0);
    EXPECT_EQ(depthSeen, 0); // moments do not count as nested events
    EXPECT_EQ(CurrentEventType, 0);

    code.ClearCalls();
    PerformTimelineMoment(instance, instance, index, 2); // no such moment
    PerformTimelineMoment(instance, instance, 7, 0);     // no such timeline
    // A pending room switch stops a moment that exists and ran before.
    RoomSwitchCode = 1;
    PerformTimelineMoment(instance, instance, index, 0);
    EXPECT_TRUE(code.Calls().empty());
}

// ---- WithIterator -------------------------------------------------------------------------------

namespace
{
// Collects what a with statement would visit. Begin places the iterator on the first instance, and
// a null Current ends the loop, so an empty target never enters the body.
std::vector<CInstance*> Visit(int32_t target, CInstance* self, CInstance* other, bool secondList)
{
    std::vector<CInstance*> out;
    WithIterator it;
    for (it.Begin(target, self, other, secondList); it.Current(); it.Advance())
        out.push_back(it.Current());
    return out;
}
} // namespace

TEST_F(Dispatch, WithVisitsSelfOtherAllAndIds)
{
    world.AddObject(0, "obj");
    world.Link();
    CInstance* a = world.Spawn(0);
    CInstance* b = world.Spawn(0);
    // Negative targets are special: -1 is self, -2 other, -3 all instances and -4 nobody. An
    // instance id picks that one instance, and an id that nobody has gives an empty loop, as a
    // null other does.
    EXPECT_EQ(Visit(-1, a, b, false), (std::vector<CInstance*>{a}));
    EXPECT_EQ(Visit(-2, a, b, false), (std::vector<CInstance*>{b}));
    EXPECT_TRUE(Visit(-2, a, nullptr, false).empty());
    EXPECT_EQ(Visit(-3, nullptr, nullptr, false), (std::vector<CInstance*>{a, b}));
    EXPECT_EQ(Visit(b->id, nullptr, nullptr, false), (std::vector<CInstance*>{b}));
    EXPECT_TRUE(Visit(b->id + 100, nullptr, nullptr, false).empty());
    EXPECT_TRUE(Visit(-4, a, b, false).empty());
}

// The object's list first, then the pending entries of instances that still sit in the
// deactivated list (each once: one flipped back and forth from the active list is in the
// object's list already), then the rest of the deactivated list.
TEST_F(Dispatch, WithOverAnObjectVisitsDescendantsThenPendingThenTheSecondList)
{
    world.AddObject(0, "parent");
    world.AddObject(1, "child", 0);
    world.AddObject(2, "other");
    world.Link();
    CRoom room;
    CurrentRoom = &room;
    // Calls the builtin the way a script would, with the instance id as its one argument. The
    // change is queued until UpdateActiveLists, and the test depends on that delay.
    auto flip = [](BuiltinFunction f, const CInstance* instance)
    {
        ScriptValue arg, result;
        ScriptValue_SetReal(&arg, instance->id);
        ScriptValue_SetUndefined(&result);
        f(&result, nullptr, nullptr, 1, &arg);
    };
    CInstance* p = world.Spawn(0);
    CInstance* c = world.Spawn(1);
    world.Spawn(2);
    CInstance* asleep = world.Spawn(0);
    CInstance* back = world.Spawn(0);
    CInstance* backChild = world.Spawn(1); // only the exact object is taken from the arrays
    CInstance* flicker = world.Spawn(0);
    for (CInstance* i : {asleep, back, backChild, flicker})
        flip(F_instance_deactivate_object, i);
    // Moves the four instances to the deactivated list; whatever is flipped after this point stays
    // a pending entry.
    UpdateActiveLists();
    CInstance* goingOff = world.Spawn(0);
    flip(F_instance_deactivate_object, goingOff); // still in the object's list
    flip(F_instance_activate_object, back);
    flip(F_instance_activate_object, backChild);
    flip(F_instance_activate_object, flicker);
    flip(F_instance_deactivate_object, flicker);
    flip(F_instance_activate_object, flicker); // three entries over both arrays
    flip(F_instance_activate_object, p);       // active already: no entry

    // Object 0 takes in its child's instance c through its list, but backChild, whose object is 1,
    // is not picked from the pending entries. flicker comes before back although back was
    // activated first.
    EXPECT_EQ(Visit(0, nullptr, nullptr, false), (std::vector<CInstance*>{p, c, goingOff, flicker, back}));
    // The second list adds asleep alone: flicker and back are still linked there but have been
    // visited already.
    EXPECT_EQ(Visit(0, nullptr, nullptr, true),
              (std::vector<CInstance*>{p, c, goingOff, flicker, back, asleep}));
    EXPECT_EQ(Visit(1, nullptr, nullptr, false), (std::vector<CInstance*>{c, backChild}));
    EXPECT_EQ(Visit(9, nullptr, nullptr, true), std::vector<CInstance*>{});
    // Applies the pending entries while the room is still current; only then is the pointer to the
    // local room dropped.
    UpdateActiveLists();
    CurrentRoom = nullptr;
}
