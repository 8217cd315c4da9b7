// Event passes: the common walk and its pass serials, alarms, timelines, the room and view
// events and the asynchronous completions.
#include "Files/Room/Room_Events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Timeline/Timeline_Class.h"
#include "Files/Timeline/Timeline_Main.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestWorld.h"

namespace
{
class EventPasses : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Changes another test asked for and never applied are not this pass's business.
        PendingDepthChange.Clear();
        PendingObjectChange.Clear();
        room.width = 100;
        room.height = 100;
        CurrentRoom = &room;
    }
    void TearDown() override
    {
        CurrentRoom = nullptr;
        TimeLine_Release();
        ObjectLists_Free();
        RoomEvents_Reset();
        Object_ResetEventGlobals();
        Run_ResetState();
    }

    void Define(CObjectPN* object, int32_t type, int32_t subtype, int32_t entry)
    {
        ASSERT_TRUE(object->AddEvent(type, subtype, TestCode::NewEvent(entry, object->objectIndex)));
    }
    void Build()
    {
        world.Link();
        ObjectLists_Rebuild();
    }
    // The entries called since the last look, then forgets them.
    std::vector<int32_t> Take()
    {
        std::vector<int32_t> f = code.Functions();
        code.ClearCalls();
        return f;
    }

    TestWorld world;
    TestCode code;
    CRoom room;
};
} // namespace

TEST_F(EventPasses, InstancesMadeDuringAPassAreLeftToLaterPasses)
{
    CObjectPN* maker = world.AddObject(0, "maker");
    CObjectPN* made = world.AddObject(1, "made");
    Define(maker, EVENT_STEP, STEP_BEGIN, 0);
    Define(maker, EVENT_STEP, STEP_NORMAL, 1);
    Define(made, EVENT_STEP, STEP_BEGIN, 2);
    Define(made, EVENT_STEP, STEP_NORMAL, 3);
    Build();
    world.Spawn(0);
    code.SetAction(0, [&](CInstance*, CInstance*) { world.Spawn(1); });
    code.SetAction(1, [&](CInstance*, CInstance*) { world.Spawn(1); });

    HandleStep(STEP_BEGIN);
    EXPECT_EQ(Take(), (std::vector<int32_t>{0})); // the new instance is not visited by begin step
    HandleStep(STEP_NORMAL);
    // Step: the maker (which makes a second one), then only the one made in begin step.
    EXPECT_EQ(Take(), (std::vector<int32_t>{1, 3}));
    HandleStep(STEP_NORMAL);
    EXPECT_EQ(Take(), (std::vector<int32_t>{1, 3, 3}));
}

TEST_F(EventPasses, AnInstanceWhoseObjectChangedDuringThePassRunsItsNewObjectsHandler)
{
    CObjectPN* first = world.AddObject(0, "first");
    CObjectPN* second = world.AddObject(1, "second");
    Define(first, EVENT_STEP, STEP_NORMAL, 0);
    Define(second, EVENT_STEP, STEP_NORMAL, 1);
    Build();
    CInstance* changer = world.Spawn(0);
    CInstance* changed = world.Spawn(0);
    // The first instance's step changes the other's object; the change is applied after the
    // pass, so the other is still in the first object's list when the pass reaches it.
    code.SetAction(0, [&](CInstance* self, CInstance*) {
        if (self == changer) changed->ChangeObject(1);
    });
    HandleStep(STEP_NORMAL);
    const std::vector<RecordedCall>& calls = code.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].function, 0);
    EXPECT_EQ(calls[0].self, changer);
    EXPECT_EQ(calls[0].eventObject, 0);
    // The changed one runs the second object's step, with that object as the event's object,
    // and only once in the pass.
    EXPECT_EQ(calls[1].function, 1);
    EXPECT_EQ(calls[1].self, changed);
    EXPECT_EQ(calls[1].eventObject, 1);
    EXPECT_EQ(calls[1].eventType, EVENT_STEP);
    EXPECT_EQ(calls[1].eventSubtype, STEP_NORMAL);

    // Once the change is applied (as the frame does after the pass) the next pass reaches it
    // through the second object's own list, once.
    for (int32_t i = 0; i < PendingObjectChange.count; ++i)
        PendingObjectChange.elements[i]->ApplyObjectChange();
    PendingObjectChange.Clear();
    PendingDepthChange.Clear(); // the change asked for a depth update too; no layers here
    code.SetAction(0, nullptr);
    code.ClearCalls();
    HandleStep(STEP_NORMAL);
    EXPECT_EQ(Take(), (std::vector<int32_t>{0, 1}));
}

TEST_F(EventPasses, MarkedAndDeactivatedInstancesAndMissingObjectsAreSkipped)
{
    CObjectPN* object = world.AddObject(0, "o");
    Define(object, EVENT_STEP, STEP_END, 0);
    Build();
    CInstance* marked = world.Spawn(0);
    CInstance* asleep = world.Spawn(0);
    CInstance* live = world.Spawn(0);
    marked->instFlags |= INSTANCE_FLAG_MARKED;
    asleep->instFlags |= INSTANCE_FLAG_DEACTIVATED;
    // An instance that destroys itself in its own event does not break the walk.
    code.SetAction(0, [](CInstance* self, CInstance*) { self->instFlags |= INSTANCE_FLAG_MARKED; });
    HandleStep(STEP_END);
    ASSERT_EQ(code.Calls().size(), 1u);
    EXPECT_EQ(code.Calls()[0].self, live);

    Object_Delete(0); // the list still names it
    code.ClearCalls();
    HandleStep(STEP_END);
    EXPECT_TRUE(code.Calls().empty());
}

TEST_F(EventPasses, AlarmsCountDownAndFireAtZero)
{
    CObjectPN* first = world.AddObject(0, "first");
    CObjectPN* second = world.AddObject(1, "second");
    Define(first, EVENT_ALARM, 1, 1);
    Define(second, EVENT_ALARM, 0, 0);
    Define(second, EVENT_ALARM, 2, 2);
    Build();
    CInstance* a = world.Spawn(0);
    CInstance* b = world.Spawn(1);
    a->SetAlarm(1, 3);
    b->SetAlarm(0, 1);
    b->SetAlarm(2, 0);

    HandleAlarm();
    EXPECT_EQ(Take(), (std::vector<int32_t>{0})); // an alarm of 1 fires this step
    EXPECT_EQ(b->GetAlarm(0), 0);                 // it fired; the next step takes it to -1
    EXPECT_EQ(b->GetAlarm(2), -1);                // set to 0: becomes -1 without firing
    HandleAlarm();
    EXPECT_TRUE(Take().empty());
    HandleAlarm();
    EXPECT_EQ(Take(), (std::vector<int32_t>{1})); // set to 3: the third step after
    for (int i = 0; i < 3; ++i)
        HandleAlarm();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(a->GetAlarm(1), -1);

    // Alarm 0 of every object runs before alarm 1 of any object.
    a->SetAlarm(1, 1);
    b->SetAlarm(0, 1);
    HandleAlarm();
    EXPECT_EQ(Take(), (std::vector<int32_t>{0, 1}));
}

namespace
{
struct TimelineCase
{
    const char* name;
    float start;
    float speed;
    bool loop;
    int steps;
    // Per step, the moment times that ran in it.
    std::vector<std::vector<int32_t>> moments;
    float endPosition;
};
} // namespace

TEST_F(EventPasses, TimelineMomentsRunInTheStepThatPassesThem)
{
    const std::vector<TimelineCase> cases = {
        {"forward from 0", 0.0f, 1.0f, false, 7, {{0}, {}, {}, {}, {}, {5}, {}}, 7.0f},
        {"backward from 6 with loop", 6.0f, -1.0f, true, 8, {{}, {5}, {}, {}, {}, {}, {0}, {5}}, 4.0f},
        {"backward from 6 without loop", 6.0f, -1.0f, false, 7, {{}, {5}, {}, {}, {}, {}, {0}}, -1.0f},
        {"forward looping", 4.0f, 2.0f, true, 3, {{5}, {0}, {}}, 4.0f},
        {"forward looping at the last moment's time", 3.0f, 1.0f, true, 4, {{}, {}, {5}, {0}}, 1.0f},
        {"speed 0 does not move", 3.0f, 0.0f, false, 2, {{0}, {}}, 3.0f},
    };
    for (const TimelineCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* timeline = new CTimeLine();
        ASSERT_TRUE(timeline->AppendEventMoment(0, TestCode::NewEvent(10, -1)));
        ASSERT_TRUE(timeline->AppendEventMoment(5, TestCode::NewEvent(11, -1)));
        ASSERT_TRUE(TimeLine_Set(0, timeline, "tl"));
        world.AddObject(0, "o");
        CInstance* instance = world.Spawn(0);
        instance->SetTimelineIndex(0);
        instance->SetTimelinePosition(c.start);
        instance->pathState->timeline_speed = c.speed;
        instance->instFlags |= INSTANCE_FLAG_TIMELINE_RUNNING;
        if (c.loop) instance->instFlags |= INSTANCE_FLAG_TIMELINE_LOOP;
        code.ClearCalls();
        for (int step = 0; step < c.steps; ++step)
        {
            HandleTimelines();
            std::vector<int32_t> times;
            for (const RecordedCall& call : code.Calls())
                times.push_back(call.eventSubtype);
            code.ClearCalls();
            EXPECT_EQ(times, c.moments[static_cast<size_t>(step)]) << "step " << step + 1;
        }
        EXPECT_FLOAT_EQ(instance->GetTimelinePosition(), c.endPosition);
        delete instance;
        TimeLine_Release();
    }
}

TEST_F(EventPasses, TimelinePositionSetByAMomentIsKept)
{
    auto* timeline = new CTimeLine();
    ASSERT_TRUE(timeline->AppendEventMoment(0, TestCode::NewEvent(10, -1)));
    ASSERT_TRUE(timeline->AppendEventMoment(5, TestCode::NewEvent(11, -1)));
    ASSERT_TRUE(TimeLine_Set(0, timeline, "tl"));
    world.AddObject(0, "o");
    CInstance* instance = world.Spawn(0);
    instance->SetTimelineIndex(0);
    instance->SetTimelinePosition(0.0f);
    instance->instFlags |= INSTANCE_FLAG_TIMELINE_RUNNING;
    code.SetAction(10, [](CInstance* self, CInstance*) { self->SetTimelinePosition(5.0f); });
    HandleTimelines();
    EXPECT_EQ(Take(), (std::vector<int32_t>{10}));
    EXPECT_FLOAT_EQ(instance->GetTimelinePosition(), 5.0f); // not 6: the speed is not added
    EXPECT_FLOAT_EQ(instance->pathState->timelinePrevPosition, 0.0f);
    HandleTimelines();
    EXPECT_EQ(Take(), (std::vector<int32_t>{11}));

    // With speed 0, the moments between the previous position and one set by code run.
    instance->pathState->timeline_speed = 0.0f;
    instance->SetTimelinePrevPosition(0.0f);
    instance->SetTimelinePosition(5.5f);
    HandleTimelines();
    EXPECT_EQ(Take(), (std::vector<int32_t>{10, 11}));
    HandleTimelines();
    EXPECT_TRUE(Take().empty());

    // Not running, or naming no timeline: nothing runs and the position stays.
    instance->pathState->timeline_speed = 1.0f;
    instance->SetTimelinePosition(0.0f);
    instance->instFlags &= ~INSTANCE_FLAG_TIMELINE_RUNNING;
    HandleTimelines();
    instance->instFlags |= INSTANCE_FLAG_TIMELINE_RUNNING;
    instance->SetTimelineIndex(7);
    HandleTimelines();
    EXPECT_TRUE(Take().empty());
    EXPECT_FLOAT_EQ(instance->GetTimelinePosition(), 0.0f);
}

namespace
{
// Bytecode that appends the two decimal digits of value to the global "ran".
std::string AppendToRan(int value)
{
    return "    push.v $ran$ global\n    push.i 100\n    mul.i.v\n    push.i " + std::to_string(value) +
           "\n    add.i.v\n    pop.v.v $ran$ global\n";
}
const char* const RESET_RAN = ".code reset\n    push.i 0\n    pop.v.i $ran$ global\n";
} // namespace

TEST_F(EventPasses, AMomentThatDeletesATimelineEndsTheMomentsOfItsStepWhenAnotherTakesItsIndex)
{
    // Timelines 0, 1 and 2, each with moments at 0 and 1; moment k of timeline t appends
    // t x 10 + k + 1 to the global "ran" (two decimal digits each). The instance loops timeline
    // 1 at speed 2, so both of its moments are due in one step; its moment 0 deletes a timeline.
    struct Case
    {
        int32_t deleted;
        double ran;           // the moments that ran, in order
        float position;       // after the step: the loop is taken only from its own timeline
        const char* atIndex1; // the timeline then at index 1
    };
    const Case cases[] = {
        {1, 11.0, 2.0f, "tl2"},   // its own: timeline 2 moves to index 1, its moments do not run
        {0, 11.0, 2.0f, "tl2"},   // an earlier one: timeline 1 moves to 0 and timeline 2 to index 1
        {2, 1112.0, 0.0f, "tl1"}, // a later one: nothing moves, the step's moments all run
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.deleted);
        Function_Clear();
        Function_Resource_Register();
        std::string source = RESET_RAN;
        for (int t = 0; t < 3; ++t)
            for (int k = 0; k < 2; ++k)
            {
                source += ".code m" + std::to_string(t) + std::to_string(k) + "\n";
                if (t == 1 && k == 0)
                    source += "    push.i " + std::to_string(c.deleted) +
                              "\n    conv.i.v\n    call.i timeline_delete 1\n    popz.v\n";
                source += AppendToRan(t * 10 + k + 1);
            }
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        ScriptValue none = bc.Run("reset");
        ScriptValue_Release(&none);
        for (int t = 0; t < 3; ++t)
        {
            auto* timeline = new CTimeLine();
            for (int k = 0; k < 2; ++k)
            {
                const int32_t body = bc.CodeIndex("m" + std::to_string(t) + std::to_string(k));
                ASSERT_TRUE(timeline->AppendEventMoment(k, new CEvent(new CCode(body, 0), -1)));
            }
            ASSERT_TRUE(TimeLine_Set(t, timeline, ("tl" + std::to_string(t)).c_str()));
        }
        world.AddObject(0, "o");
        CInstance* instance = world.Spawn(0);
        instance->SetTimelineIndex(1);
        instance->SetTimelinePosition(0.0f);
        instance->pathState->timeline_speed = 2.0f;
        instance->instFlags |= INSTANCE_FLAG_TIMELINE_RUNNING | INSTANCE_FLAG_TIMELINE_LOOP;
        HandleTimelines();
        EXPECT_EQ(bc.Global("ran").real, c.ran);
        EXPECT_FLOAT_EQ(instance->GetTimelinePosition(), c.position);
        EXPECT_STREQ(TimeLine_GetName(1), c.atIndex1);
        delete instance;
        TimeLine_Release();
    }
    Function_Clear();
}

TEST_F(EventPasses, AMomentThatTakesOutAMomentOfItsTimelineLeavesTheOtherDueMomentsToRunOnce)
{
    // Moments at 0, 1 and 2, all due in one step; moment k appends k + 1 to the global "ran"
    // (two decimal digits each), the clearing one after it has taken out the moment at `cleared`.
    struct Case
    {
        const char* name;
        int32_t clearing;
        int32_t cleared;
        float start, speed;
        double ran; // the moments that ran, in order
    };
    const Case cases[] = {
        {"forward, itself", 0, 0, 0.0f, 3.0f, 10203.0},
        {"forward, an earlier one", 1, 0, 0.0f, 3.0f, 10203.0},
        {"backward, an earlier one", 2, 0, 2.0f, -3.0f, 302.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Function_Clear();
        Function_Resource_Register();
        std::string source = RESET_RAN;
        for (int k = 0; k < 3; ++k)
        {
            source += ".code m" + std::to_string(k) + "\n";
            if (k == c.clearing)
                source += "    push.i " + std::to_string(c.cleared) +
                          "\n    conv.i.v\n    push.i 0\n    conv.i.v\n    call.i timeline_moment_clear 2\n"
                          "    popz.v\n";
            source += AppendToRan(k + 1);
        }
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        ScriptValue none = bc.Run("reset");
        ScriptValue_Release(&none);
        auto* timeline = new CTimeLine();
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(timeline->AppendEventMoment(
                k, new CEvent(new CCode(bc.CodeIndex("m" + std::to_string(k)), 0), -1)));
        ASSERT_TRUE(TimeLine_Set(0, timeline, "tl"));
        world.AddObject(0, "o");
        CInstance* instance = world.Spawn(0);
        instance->SetTimelineIndex(0);
        instance->SetTimelinePosition(c.start);
        instance->pathState->timeline_speed = c.speed;
        instance->instFlags |= INSTANCE_FLAG_TIMELINE_RUNNING;
        HandleTimelines();
        EXPECT_EQ(bc.Global("ran").real, c.ran);
        EXPECT_FLOAT_EQ(instance->GetTimelinePosition(), c.start + c.speed);
        EXPECT_EQ(TimeLine_Get(0)->GetMomentCount(), 2);
        delete instance;
        TimeLine_Release();
    }
    Function_Clear();
}

TEST_F(EventPasses, OutsideRoomFiresOnceAndIntersectBoundaryEveryStep)
{
    CObjectPN* object = world.AddObject(0, "o");
    Define(object, EVENT_OTHER, OTHER_OUTSIDE_ROOM, 0);
    Define(object, EVENT_OTHER, OTHER_INTERSECT_BOUNDARY, 1);
    Define(object, EVENT_OTHER, OTHER_OUTSIDE_VIEW_0, 2);
    Build();
    CInstance* point = world.Spawn(0, 99.0f, 50.0f); // no sprite and no mask: a point
    const std::vector<std::pair<float, std::vector<int32_t>>> steps = {
        {100.0f, {}},     // on the edge counts as inside
        {101.0f, {0, 1}}, // leaves
        {102.0f, {1}},    // stays outside
        {50.0f, {}},      // back inside
        {-1.0f, {0, 1}},  // leaves again on the other side
    };
    for (const auto& [x, expected] : steps)
    {
        point->x = x;
        HandleOther();
        EXPECT_EQ(Take(), expected) << "x " << x; // views are off: no view event
    }
}

TEST_F(EventPasses, OutsideViewFollowsTheViewRectangleAndItsRotation)
{
    CObjectPN* object = world.AddObject(0, "o");
    Define(object, EVENT_OTHER, OTHER_OUTSIDE_VIEW_0 + 1, 1);
    Define(object, EVENT_OTHER, OTHER_BOUNDARY_VIEW_0 + 1, 2);
    Build();
    room.width = room.height = 1000;
    room.viewsEnabled = true;
    CView& view = room.views[1];
    view.visible = true;
    view.xview = 0.0f, view.yview = 0.0f, view.wview = 100.0f, view.hview = 100.0f;
    CInstance* point = world.Spawn(0);

    struct Case
    {
        float angle, x, y;
        bool outside;
    };
    const Case cases[] = {
        {0.0f, 50.0f, 50.0f, false},
        {0.0f, 150.0f, 50.0f, true},
        {0.0f, 100.0f, 100.0f, false},
        // Turned by 45 degrees about its centre: a corner of the rectangle lies outside, a
        // point on the axis beyond the old edge lies inside.
        {45.0f, 2.0f, 2.0f, true},
        {45.0f, 50.0f, -10.0f, false},
        {45.0f, 50.0f, 50.0f, false},
        {45.0f, 200.0f, 50.0f, true},
    };
    for (const Case& c : cases)
    {
        view.angle = c.angle;
        point->x = c.x;
        point->y = c.y;
        HandleOther();
        // A point never gets the boundary-view event.
        EXPECT_EQ(Take(), c.outside ? std::vector<int32_t>{1} : std::vector<int32_t>{})
            << c.angle << " " << c.x << "," << c.y;
    }
    view.visible = false;
    point->x = 500.0f;
    HandleOther();
    EXPECT_TRUE(Take().empty());
}

TEST_F(EventPasses, BoxesMeetTheViewEdgesAndTheRoomEdges)
{
    CObjectPN* object = world.AddObject(0, "o");
    Define(object, EVENT_OTHER, OTHER_OUTSIDE_VIEW_0 + 1, 1);
    Define(object, EVENT_OTHER, OTHER_BOUNDARY_VIEW_0 + 1, 2);
    Define(object, EVENT_OTHER, OTHER_INTERSECT_BOUNDARY, 3);
    Define(object, EVENT_OTHER, OTHER_OUTSIDE_ROOM, 0);
    Build();
    room.width = room.height = 1000;
    room.viewsEnabled = true;
    CView& view = room.views[1];
    view.visible = true;
    view.xview = 0.0f, view.yview = 0.0f, view.wview = 100.0f, view.hview = 100.0f;
    int32_t sprite = Sprite_CreateEmpty();
    CSprite* s = Sprite_Get(sprite);
    s->numb = 1;
    s->bboxRight = s->bboxBottom = 15; // a 16 x 16 box from the instance's position
    CInstance* box = world.Spawn(0);
    box->SetSpriteIndex(sprite);

    struct Case
    {
        float angle, x, y;
        std::vector<int32_t> fired;
    };
    const Case cases[] = {
        {0.0f, 40.0f, 40.0f, {}},
        {0.0f, 90.0f, 40.0f, {2}},
        {0.0f, 84.0f, 40.0f, {}},
        {0.0f, 85.0f, 40.0f, {2}}, // the box's right edge on the view's
        {0.0f, 0.0f, 40.0f, {2}},
        {0.0f, 120.0f, 40.0f, {1}},
        {0.0f, -5.0f, 40.0f, {3, 2}},
        // The room's edges count as inside.
        {0.0f, 985.0f, 40.0f, {1}},
        {0.0f, 1000.0f, 40.0f, {3, 1}},
        {0.0f, 1001.0f, 40.0f, {0, 3, 1}},
        // Turned by 45 degrees: a diamond about the centre.
        {45.0f, 44.0f, 44.0f, {}},
        {45.0f, 0.0f, 0.0f, {2}},
        {45.0f, -30.0f, -30.0f, {0, 3, 1}},
    };
    for (const Case& c : cases)
    {
        view.angle = c.angle;
        box->x = c.x;
        box->y = c.y;
        box->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        HandleOther();
        EXPECT_EQ(Take(), c.fired) << c.angle << " " << c.x << "," << c.y;
    }
    Sprite_Release();
}

namespace
{
int g_cleanUps = 0;
int g_wantsEvent = 0; // the user data of a request whose completion asks for an event
int32_t CompleteWithMap(HttpRequestContext* request, void*, int32_t* asyncLoad)
{
    *asyncLoad = DsMap_Create();
    return request->userData == &g_wantsEvent ? 62 : 59;
}
void CountCleanUp(HttpRequestContext*)
{
    ++g_cleanUps;
}
} // namespace

TEST_F(EventPasses, AsynchronousEventsFireOnlyForTheirSubtypes)
{
    CObjectPN* object = world.AddObject(0, "o");
    for (int32_t subtype : {59, 60, 62, 65, 75, 76})
        Define(object, EVENT_OTHER, subtype, subtype - 50);
    Build();
    world.Spawn(0);
    for (int32_t subtype : {59, 60, 62, 65, 75, 76})
        AsyncEvent_Fire(subtype);
    EXPECT_EQ(Take(), (std::vector<int32_t>{10, 12, 25}));
}

TEST_F(EventPasses, CompletedRequestsFireOnceAndLeaveTheList)
{
    CObjectPN* object = world.AddObject(0, "o");
    Define(object, EVENT_OTHER, 62, 0);
    Build();
    world.Spawn(0);
    // Each event's async_load, and whether it was a progress map ("P", five entries) or the
    // completion's empty map ("C").
    std::vector<int32_t> seenMaps;
    std::string kinds;
    code.SetAction(0,
                   [&](CInstance*, CInstance*)
                   {
                       seenMaps.push_back(AsyncEventMaps.asyncLoad);
                       CDS_Map* map = DsMap_Get(AsyncEventMaps.asyncLoad);
                       kinds += map && map->Size() == 5 ? "P" : map && map->Size() == 0 ? "C" : "?";
                   });
    g_cleanUps = 0;

    auto* waiting = new HttpRequestContext(nullptr, 0, CompleteWithMap, nullptr, nullptr, true);
    waiting->active = 0; // not started: left alone
    auto* progress = new HttpRequestContext("http://localhost/x", 0, CompleteWithMap, nullptr, nullptr, true);
    progress->status = HTTP_STATUS_IN_PROGRESS;
    auto* done = new HttpRequestContext(nullptr, 0, CompleteWithMap, CountCleanUp, &g_wantsEvent, true);
    done->status = HTTP_STATUS_COMPLETE;
    auto* refused = new HttpRequestContext(nullptr, 0, CompleteWithMap, nullptr, nullptr, true);
    refused->status = HTTP_STATUS_COMPLETE; // its callback asks for no event
    ASSERT_EQ(HttpRequests, waiting);

    HandleAsyncCompletions();
    // Each completion starts the walk again from the head, so the request in progress ahead
    // of the two completed ones reports its progress once per walk: before the first
    // completion, after it, and after the second, which fires nothing.
    EXPECT_EQ(kinds, "PCPP");
    for (int32_t map : seenMaps)
        EXPECT_GE(map, 0);
    EXPECT_EQ(AsyncEventMaps.asyncLoad, -1);
    EXPECT_EQ(g_cleanUps, 1);
    ASSERT_EQ(HttpRequests, waiting);
    ASSERT_EQ(waiting->next, progress);
    EXPECT_EQ(progress->next, nullptr);

    kinds.clear();
    HandleAsyncCompletions(); // the request in progress reports again
    EXPECT_EQ(kinds, "P");
}

TEST_F(EventPasses, TheWalkOfALongListFollowsItWhenAStepChangesIt)
{
    // Enough instances of one object for the walk to read ahead of the visited node.
    CObjectPN* object = world.AddObject(0, "many");
    Define(object, EVENT_STEP, STEP_NORMAL, 0);
    Build();
    constexpr int32_t COUNT = EVENTS_WALK_AHEAD_FROM + 100;
    std::vector<CInstance*> all;
    for (int32_t i = 0; i < COUNT; ++i)
        all.push_back(world.Spawn(0));
    std::vector<CInstance*> visited;
    code.SetAction(0,
                   [&](CInstance* self, CInstance*)
                   {
                       visited.push_back(self);
                       if (self == all[100])
                       {
                           // The nodes just ahead of the walk go (not the next one, which the
                           // walk holds), and a new instance joins the end of the list.
                           for (int32_t k = 102; k < 102 + 2 * EVENTS_WALK_AHEAD; ++k)
                           {
                               delete all[k];
                               all[k] = nullptr;
                           }
                           world.Spawn(0);
                       }
                   });
    HandleStep(STEP_NORMAL);
    std::vector<CInstance*> kept;
    for (CInstance* instance : all)
        if (instance) kept.push_back(instance);
    // Every instance that was still there when reached, once and in list order; the new one
    // waits for the next pass.
    EXPECT_EQ(visited, kept);
    ASSERT_EQ(object->instances.count, static_cast<int32_t>(kept.size()) + 1);
    visited.clear();
    HandleStep(STEP_NORMAL);
    EXPECT_EQ(visited.size(), kept.size() + 1);
    EXPECT_EQ(visited.front(), all[0]);
}

namespace
{
// The instances of the object's list in list order.
std::vector<CInstance*> ListOrder(const CObjectPN* object)
{
    std::vector<CInstance*> order;
    for (auto* node = object->instances.first; node; node = node->next)
        order.push_back(node->item);
    return order;
}

struct OrderChangeCase
{
    const char* name;
    int32_t count;  // instances of the walked object
    int32_t change; // 0 nodes ahead go, 1 an instance of the object is made, 2 one of another object
    int32_t at;     // the instance whose step makes the change (counted from the end when negative)
};
} // namespace

TEST_F(EventPasses, AWalkOfAnUnchangedListFollowsTheListWhenAStepChangesTheLists)
{
    const OrderChangeCase cases[] = {
        {"short list, nodes ahead go", 40, 0, 10},
        {"short list, an instance of the object is made", 40, 1, 10},
        {"short list, an instance of another object is made", 40, 2, 10},
        {"long list, nodes ahead go", EVENTS_WALK_AHEAD_FROM + 100, 0, 10},
        {"long list, an instance of the object is made", EVENTS_WALK_AHEAD_FROM + 100, 1, 10},
        // Among the last instances, which the walk of the copy reaches with nothing left to
        // fetch ahead, and at the last one.
        {"near the end, nodes ahead go", 40, 0, -4},
        {"near the end, an instance of the object is made", 40, 1, -3},
        {"at the last instance, an instance of the object is made", 40, 1, -1},
        {"at the last instance, an instance of another object is made", 40, 2, -1},
        {"a list shorter than the read-ahead, nodes ahead go", 5, 0, 1},
    };
    CObjectPN* object = world.AddObject(0, "walked");
    world.AddObject(1, "other");
    Define(object, EVENT_STEP, STEP_NORMAL, 0);
    Build();
    for (const OrderChangeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<CInstance*> all;
        for (int32_t i = 0; i < c.count; ++i)
            all.push_back(world.Spawn(0));
        std::vector<CInstance*> visited;
        bool changeNow = false;
        const int32_t at = c.at >= 0 ? c.at : c.count + c.at;
        code.SetAction(0,
                       [&](CInstance* self, CInstance*)
                       {
                           visited.push_back(self);
                           if (!changeNow || self != all[at]) return;
                           if (c.change == 0)
                               for (int32_t k = at + 2; k < at + 10 && k < c.count; ++k)
                               {
                                   delete all[k];
                                   all[k] = nullptr;
                               }
                           else
                               world.Spawn(c.change == 1 ? 0 : 1);
                       });
        // A pass over the unchanged list; the next pass walks the order it took.
        HandleStep(STEP_NORMAL);
        EXPECT_EQ(visited, all);
        ASSERT_EQ(object->walkOrderStamp, object->instancesChanged);
        visited.clear();
        changeNow = true;
        HandleStep(STEP_NORMAL);
        changeNow = false;
        std::vector<CInstance*> kept;
        for (CInstance* instance : all)
            if (instance) kept.push_back(instance);
        // Every instance still there when reached, once, in list order; the new one waits.
        EXPECT_EQ(visited, kept);
        // The passes after the change see the list as it is now, the new instance at its end.
        for (int32_t pass = 0; pass < 2; ++pass)
        {
            visited.clear();
            HandleStep(STEP_NORMAL);
            EXPECT_EQ(visited, ListOrder(object));
        }
        EXPECT_EQ(visited.size(), kept.size() + (c.change == 1 ? 1u : 0u));
        while (CInstance* instance = RoomInstanceList.first)
            delete instance;
    }
}

TEST_F(EventPasses, AWalkStartedByAStepWalksTheSameObjectInOrder)
{
    // A step body fires an asynchronous event, whose walk goes over the same object's instances
    // while the step's walk is in the middle of them: on the pass that copies the order and on
    // the one that walks the copy.
    CObjectPN* object = world.AddObject(0, "nested");
    Define(object, EVENT_STEP, STEP_NORMAL, 0);
    Define(object, EVENT_OTHER, 62, 1);
    Build();
    std::vector<CInstance*> all;
    for (int32_t i = 0; i < 30; ++i)
        all.push_back(world.Spawn(0));
    std::vector<CInstance*> stepped, fired;
    code.SetAction(0,
                   [&](CInstance* self, CInstance*)
                   {
                       stepped.push_back(self);
                       if (self == all[5]) AsyncEvent_Fire(62);
                   });
    code.SetAction(1, [&](CInstance* self, CInstance*) { fired.push_back(self); });
    for (int32_t pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE(pass);
        stepped.clear();
        fired.clear();
        HandleStep(STEP_NORMAL);
        EXPECT_EQ(stepped, all);
        EXPECT_EQ(fired, all);
    }
    // The step walk copied the order; the walk inside it left the copy whole.
    EXPECT_EQ(object->walkOrderStamp, object->instancesChanged);
    fired.clear();
    AsyncEvent_Fire(62);
    EXPECT_EQ(fired, all);
}
