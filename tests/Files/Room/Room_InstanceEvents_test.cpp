// Instances destroyed from inside their own events while the frame's passes run: a clean-up
// event or a destroy event that destroys its instance again, with or without events. The
// instance built-ins called by a script object acting as self.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Graphics.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Physics/Function_Physics.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFrameLoop.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestValues.h"
#include "tools/asm/Asm.h"

namespace
{
// Code entries of the events the games define.
enum InstEventsEntry : int32_t
{
    INSTEV_STEP = 1,
    INSTEV_DESTROY,
    INSTEV_CLEANUP,
};

// How an event calls instance_destroy: not at all, on its own instance with events (no
// arguments) or on its own instance by id without events.
enum class DestroyCall
{
    NONE,
    WITH_EVENTS,
    BY_ID_WITHOUT_EVENTS,
};

class InstEventsFrame : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(TestFrameLoop_OpenDisplay()); }
    void TearDown() override { TestFrameLoop_CloseGame(); }

    // Room 0 of the description with one instance of each of the objects, in that order.
    static void Place(GameDataDescription& d, const std::vector<int32_t>& objects)
    {
        TestGameData_PlaceRoom(d, "rm_instevents", objects);
    }
    // Loads the game and starts its first room with the game built-ins in place.
    static void Start(TestGameData& data, const GameDataDescription& d)
    {
        ASSERT_TRUE(data.Load(GameData_Write(d)));
        Function_Game_Register();
        Function_Resource_Register();
        Mainloop_Prepare();
        ASSERT_NE(CurrentRoom, nullptr);
        Runner.runningFlag = true;
    }
    // The call made by an event of self.
    static void Destroy(CInstance* self, DestroyCall call)
    {
        std::vector<ScriptValue> args;
        if (call == DestroyCall::NONE) return;
        if (call == DestroyCall::BY_ID_WITHOUT_EVENTS)
            args = {testvalues::Real(self->id), testvalues::Real(0)};
        ScriptValue result = testbuiltins::CallBuiltinFor(self, "instance_destroy", args);
        ScriptValue_Release(&result);
    }

    // Runs two frames of a room whose one instance's step runs a with block over a script
    // object with the body (its values on the stack taken off); the values the body gave
    // inst_note come back. The instance is left as it was: not destroyed, copied, changed or
    // moved (unless the body restarts the room, which then holds one new runner).
    static void RunInStructWith(const std::string& body, std::vector<double>* noted,
                                bool restartsRoom = false);

    TestClock clock;
    TestCode code;
    CapturedConsole console;
    std::vector<int32_t> trace;
};
} // namespace

// An object with step, destroy and clean-up events; its step destroys its instance, and the
// destroy or clean-up event destroys it again. The destruction runs once: the clean-up event
// runs once, the destroy event only when the step asked for the events, and the instance is
// gone after the frame.
TEST_F(InstEventsFrame, AnInstanceDestroyedAgainByItsOwnDestroyOrCleanUpEventIsDestroyedOnce)
{
    struct Case
    {
        const char* name;
        DestroyCall step, destroy, cleanup;
        std::vector<int32_t> expected;
    } cases[] = {
        {"clean-up by id without events, in a destruction without events",
         DestroyCall::BY_ID_WITHOUT_EVENTS,
         DestroyCall::NONE,
         DestroyCall::BY_ID_WITHOUT_EVENTS,
         {INSTEV_STEP, INSTEV_CLEANUP}},
        {"clean-up with events, in a destruction without events",
         DestroyCall::BY_ID_WITHOUT_EVENTS,
         DestroyCall::NONE,
         DestroyCall::WITH_EVENTS,
         {INSTEV_STEP, INSTEV_CLEANUP}},
        {"destroy by id without events, in a destruction with events",
         DestroyCall::WITH_EVENTS,
         DestroyCall::BY_ID_WITHOUT_EVENTS,
         DestroyCall::NONE,
         {INSTEV_STEP, INSTEV_DESTROY, INSTEV_CLEANUP}},
        {"clean-up by id without events, in a destruction with events",
         DestroyCall::WITH_EVENTS,
         DestroyCall::NONE,
         DestroyCall::BY_ID_WITHOUT_EVENTS,
         {INSTEV_STEP, INSTEV_DESTROY, INSTEV_CLEANUP}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestGameData data;
        GameDataDescription d = TestGameData::Describe();
        d.objects = {TestGameData_Object(
            "destroyed", {{3, 0, {INSTEV_STEP}}, {1, 0, {INSTEV_DESTROY}}, {12, 0, {INSTEV_CLEANUP}}})};
        Place(d, {0});
        Start(data, d);
        trace.clear();
        code.SetAction(INSTEV_STEP,
                       [&](CInstance* self, CInstance*)
                       {
                           trace.push_back(INSTEV_STEP);
                           Destroy(self, c.step);
                       });
        code.SetAction(INSTEV_DESTROY,
                       [&](CInstance* self, CInstance*)
                       {
                           trace.push_back(INSTEV_DESTROY);
                           Destroy(self, c.destroy);
                       });
        // A clean-up that keeps running itself is cut short after a few runs (the trace shows them).
        code.SetAction(INSTEV_CLEANUP,
                       [&](CInstance* self, CInstance*)
                       {
                           trace.push_back(INSTEV_CLEANUP);
                           if (trace.size() < 6) Destroy(self, c.cleanup);
                       });

        Mainloop_Process();
        EXPECT_EQ(trace, c.expected);
        EXPECT_EQ(testbuiltins::CallReal("instance_number", {testvalues::Real(0)}), 0);
        EXPECT_EQ(RoomInstanceList.first, nullptr);
        trace.clear();
        Mainloop_Process();
        EXPECT_TRUE(trace.empty());
        TestFrameLoop_ResetRun();
    }
}

namespace
{
// The script object make_struct gives, and the values inst_note was given.
TBObjectBase* s_instEventsStruct = nullptr;
std::vector<double> s_instEventsNoted;
int32_t s_instEventsStructsMade = 0;
} // namespace

void InstEventsFrame::RunInStructWith(const std::string& body, std::vector<double>* noted, bool restartsRoom)
{
    GameDataDescription d = TestGameData::Describe();
    std::string error;
    ASSERT_TRUE(Asm_Assemble(".code with_struct\n call.i make_struct 0\n pushenv done object\nbody:" + body +
                                 "done: popenv body\n",
                             &d, &error))
        << error;
    ASSERT_TRUE(
        Asm_Assemble(".code note_user0\n push.i 10\n conv.i.v\n call.i inst_note 1\n popz.v\n", &d, &error))
        << error;
    const int32_t withStruct = Asm_CodeIndex(d, "with_struct");
    ASSERT_GE(withStruct, 0);
    // The runner's step runs the block; the other kind's user event 0 notes 10.
    d.objects = {TestGameData_Object("runner", {{3, 0, {withStruct}}}),
                 TestGameData_Object("other_kind", {{7, 10, {Asm_CodeIndex(d, "note_user0")}}})};
    // Sprite 0, for the actions that set one.
    GDSprite sprite;
    sprite.name = "spr_instevents";
    sprite.width = 16;
    sprite.height = 16;
    sprite.bboxRight = 15;
    sprite.bboxBottom = 15;
    d.sprites = {sprite};
    Place(d, {0});
    TestGameData data;
    Function_Game_Register();
    Function_Action_Register();
    Function_Graphics_Register();
    Function_Misc_Register();
    Physics_RegisterBuiltins();
    Variable_BuiltIn_Init();
    s_instEventsStruct = TBObjectBase_Alloc(0, VALUE_KIND_UNSET, false);
    s_instEventsNoted.clear();
    s_instEventsStructsMade = 0;
    ASSERT_TRUE(Function_Add(
        "make_struct",
        [](ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
        {
            ++s_instEventsStructsMade;
            result->obj = s_instEventsStruct;
            result->flags = 0;
            result->kind = static_cast<uint32_t>(ValueKind::Object);
        },
        0, false));
    ASSERT_TRUE(Function_Add(
        "inst_note",
        [](ScriptValue*, CInstance*, CInstance*, int, ScriptValue* args)
        { s_instEventsNoted.push_back(ScriptValue::ToReal(&args[0])); },
        1, false));
    ASSERT_TRUE(data.Load(GameData_Write(d)));
    Mainloop_Prepare();
    ASSERT_NE(CurrentRoom, nullptr);
    Runner.runningFlag = true;
    CInstance* runner = RoomInstanceList.first;
    ASSERT_NE(runner, nullptr);
    const float x = runner->x, y = runner->y;
    Mainloop_Process();
    EXPECT_EQ(s_instEventsStructsMade, 1);
    *noted = s_instEventsNoted;
    if (restartsRoom)
    {
        ASSERT_NE(RoomInstanceList.first, nullptr);
        runner = RoomInstanceList.first;
    }
    else
        EXPECT_EQ(RoomInstanceList.first, runner);
    EXPECT_EQ(runner->listNext, nullptr);
    EXPECT_TRUE(runner->IsLive());
    EXPECT_EQ(runner->object_index, 0);
    EXPECT_EQ(DestroyedCount, 0);
    EXPECT_EQ(runner->x, x);
    EXPECT_EQ(runner->y, y);
    EXPECT_EQ(runner->speed, 0.0f);
    EXPECT_EQ(runner->sprite_index, -1);
    // The runner still runs its step.
    Mainloop_Process();
    EXPECT_EQ(s_instEventsStructsMade, 2);
    VM_Reset();
    TBObjectBase_Free(s_instEventsStruct, false);
    s_instEventsStruct = nullptr;
    TestFrameLoop_ResetRun();
}

// A with block over a script object, run by the step of an instance of the room: each instance built-in
// that acts on self (or on its own calling instance) finds no instance in the object. Nothing
// is destroyed, copied, changed, deactivated or activated, the questions about self answer 0,
// and the room's instance runs on as before; an object's fields were read and written as an
// instance's before.
TEST_F(InstEventsFrame, InstanceBuiltinsCalledWithAScriptObjectAsSelfFindNoInstance)
{
    struct Case
    {
        const char* name;
        const char* body; // the with block's body, its values on the stack taken off
        std::vector<double> noted;
    } cases[] = {
        {"instance_destroy", " call.i instance_destroy 0\n popz.v\n", {}},
        {"instance_destroy of self", " push.i -1\n conv.i.v\n call.i instance_destroy 1\n popz.v\n", {}},
        {"instance_copy", " push.i 1\n conv.i.v\n call.i instance_copy 1\n popz.v\n", {}},
        {"instance_change",
         " push.i 1\n conv.i.v\n push.i 1\n conv.i.v\n call.i instance_change 2\n popz.v\n",
         {}},
        {"instance_number",
         " push.i -1\n conv.i.v\n call.i instance_number 1\n call.i inst_note 1\n popz.v\n",
         {0}},
        {"instance_exists",
         " push.i -1\n conv.i.v\n call.i instance_exists 1\n call.i inst_note 1\n popz.v\n",
         {0}},
        {"instance_find",
         " push.i 0\n conv.i.v\n push.i -1\n conv.i.v\n call.i instance_find 2\n"
         " call.i inst_note 1\n popz.v\n",
         {-4}},
        // The runner is deactivated with the rest, and activated again.
        {"instance_deactivate_all not me",
         " push.i 1\n conv.i.v\n call.i instance_deactivate_all 1\n popz.v\n call.i instance_activate_all 0\n"
         " popz.v\n",
         {}},
        {"instance_deactivate_region not me",
         " push.i 1\n conv.i.v\n push.i 1\n conv.i.v\n push.i 1000\n conv.i.v\n push.i 1000\n conv.i.v\n"
         " push.i -500\n conv.i.v\n push.i -500\n conv.i.v\n call.i instance_deactivate_region 6\n popz.v\n"
         " call.i instance_activate_all 0\n popz.v\n",
         {}},
        {"instance_deactivate_object",
         " push.i -1\n conv.i.v\n call.i instance_deactivate_object 1\n popz.v\n",
         {}},
        {"instance_activate_object",
         " push.i -1\n conv.i.v\n call.i instance_activate_object 1\n popz.v\n",
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> noted;
        RunInStructWith(c.body, &noted);
        EXPECT_EQ(noted, c.noted);
    }
}

namespace
{
// A built-in called in a with block over a script object: its name, whole-number arguments,
// whether its result is noted, and the values noted.
struct InstEventsCase
{
    const char* name;
    std::vector<int32_t> args;
    bool noted;
    std::vector<double> expected;
};

// A with block's body calling the built-in with whole-number arguments; its result goes to
// inst_note when noted.
std::string InstEventsCall(const char* name, const std::vector<int32_t>& args, bool noted)
{
    std::string body;
    for (size_t i = args.size(); i-- > 0;)
        body += " push.i " + std::to_string(args[i]) + "\n conv.i.v\n";
    body += std::string(" call.i ") + name + " " + std::to_string(args.size()) + "\n";
    if (noted) body += " call.i inst_note 1\n";
    return body + " popz.v\n";
}
} // namespace

// The motion, placement and distance built-ins called in a with block over a script object find
// no instance to move or to test: nothing moves, the place questions answer as for no instance
// (free, empty, meeting nothing) and distance_to_object gives its no-instance distance; before,
// each read (and the moves wrote) the object's memory as an instance's.
TEST_F(InstEventsFrame, MotionBuiltinsCalledWithAScriptObjectAsSelfMoveNothing)
{
    const InstEventsCase cases[] = {
        {"motion_add", {90, 4}, false, {}},
        {"motion_set", {90, 4}, false, {}},
        {"move_towards_point", {50, 60, 3}, false, {}},
        {"move_bounce_solid", {1}, false, {}},
        {"move_bounce_all", {0}, false, {}},
        {"move_contact_solid", {0, 10}, false, {}},
        {"move_contact_all", {0, 10}, false, {}},
        {"move_outside_solid", {0, 10}, false, {}},
        {"move_outside_all", {0, 10}, false, {}},
        {"move_contact", {0}, false, {}},
        {"move_random", {1, 1}, false, {}},
        {"move_snap", {16, 16}, false, {}},
        {"move_wrap", {1, 1, 0}, false, {}},
        {"path_start", {0, 4, 0, 0}, false, {}},
        {"path_end", {}, false, {}},
        {"place_free", {10, 10}, true, {1}},
        {"place_empty", {10, 10, -3}, true, {1}},
        {"place_meeting", {10, 10, -3}, true, {0}},
        {"place_meeting of other", {10, 10, -2}, true, {0}},
        {"place_snapped", {16, 16}, false, {}},
        {"instance_place", {10, 10, -3}, true, {-4}},
        {"distance_to_point", {10, 10}, false, {}},
        {"distance_to_object", {-3}, true, {1000000}},
        {"mp_linear_step", {50, 60, 2, 0}, false, {}},
        {"mp_potential_step", {50, 60, 2, 0}, false, {}},
        {"mp_linear_step_object", {50, 60, 2, 1}, false, {}},
    };
    for (const InstEventsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        std::vector<double> noted;
        RunInStructWith(InstEventsCall(name.substr(0, name.find(' ')).c_str(), c.args, c.noted), &noted);
        EXPECT_EQ(noted, c.expected);
    }
}

// The actions on the acting instance called in a with block over a script object (plain and
// relative) find no instance to act on: nothing moves, no sprite, alarm, path or timeline is
// set, the place questions answer as for no instance and the drawing actions draw where they
// are told (a sprite's negative frame at 0); before, each read (and most wrote)
// the object's memory as an instance's.
TEST_F(InstEventsFrame, ActionsCalledWithAScriptObjectAsSelfActOnNothing)
{
    const InstEventsCase cases[] = {
        {"action_set_motion", {90, 4}, false, {}},
        {"action_set_hspeed", {3}, false, {}},
        {"action_set_vspeed", {3}, false, {}},
        {"action_set_gravity", {270, 1}, false, {}},
        {"action_set_friction", {1}, false, {}},
        {"action_reverse_xdir", {}, false, {}},
        {"action_reverse_ydir", {}, false, {}},
        {"action_move_to", {30, 40}, false, {}},
        {"action_move_start", {}, false, {}},
        {"action_move_point", {30, 40, 2}, false, {}},
        {"action_move_random", {1, 1}, false, {}},
        {"action_move_contact", {0, 10, 1}, false, {}},
        {"action_bounce", {1, 1}, false, {}},
        {"action_snap", {16, 16}, false, {}},
        {"action_wrap", {2}, false, {}},
        {"action_linear_step", {50, 60, 2, 1}, false, {}},
        {"action_potential_step", {50, 60, 2, 1}, false, {}},
        {"action_path", {0, 4, 0, 0}, false, {}},
        {"action_path_end", {}, false, {}},
        {"action_path_position", {1}, false, {}},
        {"action_path_speed", {2}, false, {}},
        {"action_change_object", {1, 1}, false, {}},
        {"action_kill_object", {}, false, {}},
        {"action_set_sprite", {0, 1}, false, {}},
        {"action_sprite_set", {0, 0, 1}, false, {}},
        {"action_sprite_transform", {2, 2, 45, 3}, false, {}},
        {"action_sprite_color", {255, 1}, false, {}},
        {"action_set_alarm", {10, 0}, false, {}},
        {"action_set_timeline", {0, 0}, false, {}},
        {"action_set_timeline_position", {1}, false, {}},
        {"action_set_timeline_speed", {1}, false, {}},
        {"action_timeline_set", {0, 0, 0, 0}, false, {}},
        {"action_timeline_start", {}, false, {}},
        {"action_timeline_pause", {}, false, {}},
        {"action_timeline_stop", {}, false, {}},
        {"action_if_object", {1, 10, 10}, false, {}},
        {"action_if_empty", {10, 10, 1}, false, {}},
        {"action_if_collision", {10, 10, 1}, false, {}},
        {"action_if_aligned", {16, 16}, false, {}},
        {"action_kill_position", {10, 10}, false, {}},
        {"action_draw_sprite", {0, 10, 10, -1}, false, {}},
        {"action_draw_rectangle", {0, 0, 10, 10, 0}, false, {}},
        {"action_draw_ellipse", {0, 0, 10, 10, 1}, false, {}},
        {"action_draw_line", {0, 0, 10, 10}, false, {}},
        {"action_draw_arrow", {0, 0, 10, 10, 4}, false, {}},
        {"action_draw_score", {10, 10, 0}, false, {}},
        {"action_draw_life", {10, 10, 0}, false, {}},
        {"action_draw_health", {0, 0, 10, 10, 0, 0}, false, {}},
    };
    for (bool relative : {false, true})
        for (const InstEventsCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (relative ? " relative" : ""));
            std::vector<double> noted;
            RunInStructWith(InstEventsCall("action_set_relative", {relative ? 1 : 0}, false) +
                                InstEventsCall(c.name, c.args, c.noted) +
                                InstEventsCall("action_set_relative", {0}, false),
                            &noted);
            EXPECT_EQ(noted, c.expected);
        }
}

// The drawing, alarm, event and skeleton built-ins that read the acting instance, called in a
// with block over a script object, find none: draw_self draws nothing, a drawn sprite's negative
// frame stays as given, alarm_get answers -1 and alarm_set sets nothing, event_perform runs no
// event, and the skeleton animation built-ins find no skeleton; before, each read (and alarm_set wrote) the
// object's memory as an instance's.
TEST_F(InstEventsFrame, DrawingAlarmAndEventBuiltinsCalledWithAScriptObjectAsSelfFindNoInstance)
{
    const InstEventsCase cases[] = {
        {"draw_self", {}, false, {}},
        {"draw_sprite", {0, -1, 10, 10}, false, {}},
        {"draw_sprite_ext", {0, -1, 10, 10, 1, 1, 0, 0xffffff, 1}, false, {}},
        {"alarm_get", {0}, true, {-1}},
        {"alarm_set", {0, 5}, false, {}},
        {"event_perform", {3, 0}, false, {}},
        {"skeleton_animation_get_frame", {0}, true, {-1}},
        {"skeleton_animation_clear", {0}, true, {0}},
        {"skeleton_animation_set", {0}, true, {0}},
    };
    for (const InstEventsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> noted;
        RunInStructWith(InstEventsCall(c.name, c.args, c.noted), &noted);
        EXPECT_EQ(noted, c.expected);
    }
}

// The physics built-ins acting on the calling instance's body, called in a with block over a
// script object, find no body and report it (the overlap test answering 0); before, each read
// the object's memory as an instance's.
TEST_F(InstEventsFrame, PhysicsBuiltinsCalledWithAScriptObjectAsSelfFindNoBody)
{
    const InstEventsCase cases[] = {
        {"physics_apply_force", {0, 0, 1, 1}, false, {}},
        {"physics_apply_impulse", {0, 0, 1, 1}, false, {}},
        {"physics_apply_local_force", {0, 0, 1, 1}, false, {}},
        {"physics_apply_local_impulse", {0, 0, 1, 1}, false, {}},
        {"physics_apply_torque", {1}, false, {}},
        {"physics_test_overlap", {0, 0, 0, -3}, true, {0}},
    };
    for (const InstEventsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        console.Clear();
        std::vector<double> noted;
        RunInStructWith(InstEventsCall(c.name, c.args, c.noted), &noted);
        EXPECT_EQ(noted, c.expected);
        EXPECT_TRUE(console.Contains("does not have an associated physics representation")) << console.Text();
    }
}

// The create actions, relative, called in a with block over a script object have no instance to
// be relative to: the new instance stands where the action was told (noted from a with block
// over it, which then destroys it); before, the object's memory was read as an instance's x and y.
TEST_F(InstEventsFrame, RelativeCreateActionsCalledWithAScriptObjectAsSelfCreateAtThePointGiven)
{
    const std::string noteCreated = "\n.builtin x y\n push.i 1\n pushenv created_done\ncreated:"
                                    " push.v $x$\n call.i inst_note 1\n popz.v\n push.v $y$\n"
                                    " call.i inst_note 1\n popz.v\n call.i instance_destroy 0\n popz.v\n"
                                    "created_done: popenv created\n";
    const InstEventsCase cases[] = {
        {"action_create_object", {1, 30, 40}, false, {}},
        {"action_create_object_motion", {1, 30, 40, 2, 90}, false, {}},
        {"action_create_object_random", {1, 1, 1, 1, 30, 40}, false, {}},
    };
    for (const InstEventsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<double> noted;
        RunInStructWith(InstEventsCall("action_set_relative", {1}, false) +
                            InstEventsCall(c.name, c.args, false) +
                            InstEventsCall("action_set_relative", {0}, false) + noteCreated,
                        &noted);
        EXPECT_EQ(noted, (std::vector<double>{30, 40}));
    }
}

// event_perform_object called in a with block over a script object while a room switch is
// pending: the event of a room that is not persistent does not run, as for an instance that is
// not persistent; before, the object's memory was read as an instance's flags.
TEST_F(InstEventsFrame, EventPerformObjectDuringARoomSwitchWithAScriptObjectAsSelfReadsNoInstanceFlags)
{
    std::vector<double> noted;
    RunInStructWith(InstEventsCall("room_restart", {}, false) +
                        InstEventsCall("event_perform_object", {1, 7, 10}, false),
                    &noted, true);
    EXPECT_TRUE(noted.empty());
    // Outside a room switch the event runs with the object as self.
    RunInStructWith(InstEventsCall("event_perform_object", {1, 7, 10}, false), &noted);
    EXPECT_EQ(noted, (std::vector<double>{10}));
}
