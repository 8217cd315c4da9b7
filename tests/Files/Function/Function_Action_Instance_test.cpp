// The actions on the acting instance and the game values: the keypad move, relative speeds and
// alarms, the random free place, wrapping and the planning steps, paths, creation, change and
// destruction, sprite transforms, timelines, the lives and health events, and the room requests.
#include "Files/Function/Function_Action.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Function/Function_Game.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "tests/support/TestActions.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestRooms.h"
#include "tests/support/TestWorld.h"

using testactions::Act;
using testactions::Reals;
using testvalues::Real;
using testvalues::Str;

namespace
{
constexpr int32_t ACTI_THING = 0, ACTI_WALL = 1;
// These numbers tie an event to its recorded call: an event made with one of them shows up in
// code.Functions() as that number, in the order the events ran.
enum ActionInstanceEntry : int32_t
{
    ACTI_CREATE = 1,
    ACTI_DESTROY = 2,
    ACTI_NO_LIVES = 3,
    ACTI_NO_HEALTH = 4,
    ACTI_PRECREATE = 5,
    ACTI_CLEANUP = 6,
};

// Gives each test two linked objects, a current room and a 16-pixel sprite. The thing has an event
// for each recorded entry and the wall has none, so an action on walls leaves the call list empty.
class ActionInstance : public ::testing::Test
{
  protected:
    ActionInstance()
    {
        CObjectPN* thing = world.AddObject(ACTI_THING, "thing");
        world.AddObject(ACTI_WALL, "wall");
        EXPECT_TRUE(thing->AddEvent(EVENT_CREATE, 0, TestCode::NewEvent(ACTI_CREATE, ACTI_THING)));
        EXPECT_TRUE(thing->AddEvent(EVENT_DESTROY, 0, TestCode::NewEvent(ACTI_DESTROY, ACTI_THING)));
        EXPECT_TRUE(thing->AddEvent(EVENT_PRECREATE, 0, TestCode::NewEvent(ACTI_PRECREATE, ACTI_THING)));
        EXPECT_TRUE(thing->AddEvent(EVENT_CLEANUP, 0, TestCode::NewEvent(ACTI_CLEANUP, ACTI_THING)));
        // Subtype 6 of the other events is the one run when the lives run out, and subtype 9 the
        // one for health.
        EXPECT_TRUE(thing->AddEvent(EVENT_OTHER, 6, TestCode::NewEvent(ACTI_NO_LIVES, ACTI_THING)));
        EXPECT_TRUE(thing->AddEvent(EVENT_OTHER, 9, TestCode::NewEvent(ACTI_NO_HEALTH, ACTI_THING)));
        // Linking comes after both objects exist and the thing has its events.
        world.Link();
        // The global points at a member of this fixture, so the destructor must clear it before
        // the room goes away.
        CurrentRoom = &room;
        box16 = MakeSprite(15, 15);
    }
    // The actions write to globals that outlive the fixture: the pending error, the room request,
    // the event state, the built-in values and the count of destroyed instances. They are reset
    // here so that no test starts with what another one left.
    ~ActionInstance() override
    {
        CurrentRoom = nullptr;
        RuntimeErrorPending = false;
        Run_Command_Reset();
        Object_ResetEventGlobals();
        Variable_BuiltIn_ResetGlobals();
        Sprite_Release();
        DestroyedCount = 0;
    }
    // Right and bottom are the last pixels inside the box, so 15 and 15 make a box of 16 by 16.
    // With precise off, the box alone counts in collisions.
    static int32_t MakeSprite(int32_t right, int32_t bottom)
    {
        const int32_t index = Sprite_CreateEmpty();
        CSprite* s = Sprite_Get(index);
        s->numb = 1;
        s->bboxRight = right;
        s->bboxBottom = bottom;
        s->precise = false;
        return index;
    }
    CInstance* Boxed(int32_t object, float x, float y, int32_t sprite, bool solid)
    {
        CInstance* i = world.Spawn(object, x, y);
        if (solid) i->instFlags |= INSTANCE_FLAG_SOLID;
        i->SetSpriteIndex(sprite);
        // The box has to be worked out again from the new sprite before a collision test can rely
        // on it.
        i->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        return i;
    }
    // Runs an action and checks that it leaves its result undefined, which is the rule for the
    // actions called this way. The result is released here, so callers own nothing afterwards.
    static void Do(const char* name, CInstance* self, std::vector<ScriptValue> args)
    {
        ScriptValue r = Act(name, self, std::move(args));
        EXPECT_TRUE(r.Is(ValueKind::Undefined)) << name << " writes no result";
        ScriptValue_Release(&r);
    }
    // The relative flag is a global that the action reads, not an argument. It goes back to 0
    // after the call, otherwise the next plain Do would also add to the current values.
    static void DoRelative(const char* name, CInstance* self, std::vector<ScriptValue> args)
    {
        ArgumentRelative = 1;
        Do(name, self, std::move(args));
        ArgumentRelative = 0;
    }

    testactions::ActionTable table;
    TestWorld world;
    TestCode code;
    CRoom room;
    int32_t box16 = -1;
};
} // namespace

// ---- Motion -------------------------------------------------------------------------------------

TEST_F(ActionInstance, MoveByKeypadStopsIgnoresAnEmptyPadAndReportsAWrongText)
{
    // The fifth character is the middle key, which means stop. Starting at direction 90 and speed
    // 4 shows that both are set to 0, while the pad without keys below leaves both as they were.
    CInstance* self = world.Spawn(ACTI_THING);
    self->SetDirection(90);
    self->SetSpeed(4);
    Do("action_move", self, {Str("000010000"), Real(6)});
    EXPECT_EQ(self->direction, 0.0f);
    EXPECT_EQ(self->speed, 0.0f);

    self->SetDirection(90);
    self->SetSpeed(4);
    Do("action_move", self, {Str("000000000"), Real(6)});
    EXPECT_EQ(self->direction, 90.0f);
    EXPECT_EQ(self->speed, 4.0f);

    // The trap collects the error instead of letting it end the test. A text of four characters is
    // not a keypad of nine, so the action reports it and the speed stays at 4.
    RuntimeErrorTrap trap;
    Do("action_move", self, {Str("0100"), Real(6)});
    EXPECT_NE(trap.LastReport().find("Wrong argument to action_move()."), std::string::npos) << trap.LastReport();
    EXPECT_EQ(self->speed, 4.0f);

    // One key: its keypad direction.
    Do("action_move", self, {Str("000000001"), Real(6)});
    EXPECT_EQ(self->direction, 45.0f);
    EXPECT_EQ(self->speed, 6.0f);
}

// A text with a single key always draws that key: the keys read as a keypad from its bottom row.
TEST_F(ActionInstance, EachKeypadKeyGivesItsDirection)
{
    CInstance* self = world.Spawn(ACTI_THING);
    // Indexed by the position in the text, bottom row first: 0 to 2 are down-left, down and
    // down-right, 3 to 5 are left, stop and right, 6 to 8 are the upper row. For example
    // "000000010" has key 7 set and gives 90, straight up.
    const float directions[9] = {225, 270, 315, 180, 0, 0, 135, 90, 45};
    for (int key = 0; key < 9; ++key)
    {
        std::string text(9, '0');
        text[static_cast<size_t>(key)] = '1';
        // No key gives direction 12 or speed 1, so a match below proves that the action wrote both
        // values.
        self->SetDirection(12);
        self->SetSpeed(1);
        Do("action_move", self, {Str(text.c_str()), Real(6)});
        EXPECT_EQ(self->direction, directions[key]) << text;
        EXPECT_EQ(self->speed, key == 4 ? 0.0f : 6.0f) << text;
    }
}

TEST_F(ActionInstance, RelativeSpeedsAddToTheCurrentOnes)
{
    CInstance* self = world.Spawn(ACTI_THING);
    self->SetSpeed(3);
    // With eight keys set the direction is drawn at random, so the speed alone is checked: 3 + 2 =
    // 5.
    DoRelative("action_move", self, {Str("111101111"), Real(2)});
    EXPECT_FLOAT_EQ(self->speed, 5.0f);

    self->SetHSpeed(1);
    DoRelative("action_set_hspeed", self, Reals({2}));
    EXPECT_FLOAT_EQ(self->hspeed, 3.0f);
    Do("action_set_vspeed", self, Reals({-4}));
    EXPECT_FLOAT_EQ(self->vspeed, -4.0f);
    Do("action_reverse_ydir", self, {});
    EXPECT_FLOAT_EQ(self->vspeed, 4.0f);

    self->gravity = 0.5f;
    self->gravity_direction = 10;
    // Both arguments add up, the direction as well as the strength: 10 + 260 = 270 and 0.5 + 0.25
    // = 0.75.
    DoRelative("action_set_gravity", self, Reals({260, 0.25}));
    EXPECT_FLOAT_EQ(self->gravity_direction, 270.0f);
    EXPECT_FLOAT_EQ(self->gravity, 0.75f);

    self->SetPosition(10, 20);
    DoRelative("action_move_to", self, Reals({5, -5}));
    EXPECT_EQ(self->x, 15.0f);
    EXPECT_EQ(self->y, 15.0f);

    // A relative motion adds its vector to the current one.
    self->SetVSpeed(0);
    self->SetHSpeed(3);
    // The y axis points down, so 4 at 90 degrees is the vector (0, -4). Added to (3, 0) it gives
    // (3, -4). The comparison allows a small error because the vector comes from sines and
    // cosines.
    DoRelative("action_set_motion", self, Reals({90, 4}));
    EXPECT_NEAR(self->hspeed, 3.0f, 1e-5f);
    EXPECT_NEAR(self->vspeed, -4.0f, 1e-5f);
    // Without the flag the old vector is replaced, not added to: 2 at 180 degrees is (-2, 0).
    Do("action_set_motion", self, Reals({180, 2}));
    EXPECT_NEAR(self->hspeed, -2.0f, 1e-5f);
    EXPECT_NEAR(self->vspeed, 0.0f, 1e-5f);
    Do("action_reverse_xdir", self, {});
    EXPECT_NEAR(self->hspeed, 2.0f, 1e-5f);

    self->friction = 0.5f;
    DoRelative("action_set_friction", self, Reals({0.25}));
    EXPECT_FLOAT_EQ(self->friction, 0.75f);
    Do("action_set_friction", self, Reals({0.25}));
    EXPECT_FLOAT_EQ(self->friction, 0.25f);
}

TEST_F(ActionInstance, MoveStartPointAndWrapPlaceTheInstance)
{
    CInstance* self = world.Spawn(ACTI_THING, 70, 80);
    // The start point is moved away from the spawn place of (70, 80), so returning to it is a
    // visible change.
    self->xstart = 10; // where the room placed it
    self->ystart = 20;
    Do("action_move_start", self, {});
    EXPECT_EQ(self->x, 10.0f);
    EXPECT_EQ(self->y, 20.0f);

    // Relative: the point is 5 above self, straight up.
    DoRelative("action_move_point", self, Reals({0, -5, 3}));
    EXPECT_FLOAT_EQ(self->direction, 90.0f);
    EXPECT_FLOAT_EQ(self->speed, 3.0f);

    // Moving right and down out of a 320 x 240 room: the wrap brings it in on the sides asked.
    room.width = 320;
    room.height = 240;
    // Direction 0 wraps horizontally, 1 vertically, 2 both ways and 3 not at all. A wrapped
    // coordinate loses the room's size: 330 - 320 = 10 and 250 - 240 = 10.
    const struct
    {
        int direction;
        float x, y;
    } wraps[] = {{0, 10, 250}, {1, 330, 10}, {2, 10, 10}, {3, 330, 250}};
    for (const auto& w : wraps)
    {
        // A wrap moves the instance, so each case starts again from outside the room.
        self->SetPosition(330, 250);
        self->SetHSpeed(2);
        self->SetVSpeed(2);
        Do("action_wrap", self, Reals({static_cast<double>(w.direction)}));
        EXPECT_EQ(self->x, w.x) << "direction " << w.direction;
        EXPECT_EQ(self->y, w.y) << "direction " << w.direction;
    }
}

// The planning steps take the goal relative to self when the flag is set, and check every
// instance (here a wall that is not solid) only when asked: the potential step for an avoid
// value above 0 only.
TEST_F(ActionInstance, PlanningStepsGoRelativeAndCheckAllOnlyWhenAsked)
{
    Function_Game_Register(); // the planners the actions call
    // The instance covers x 100 to 115 and the wall x 120 to 135. A step of 10 would reach 125 and
    // overlap the wall, so it is refused when every instance counts and made when only solid ones
    // do.
    CInstance* self = Boxed(ACTI_THING, 100, 0, box16, false);
    Boxed(ACTI_WALL, 120, 0, box16, false);
    const struct
    {
        const char* name;
        double checkAll;
        float x;
    } steps[] = {
        {"action_linear_step", 0, 110},    {"action_linear_step", 1, 100},   {"action_potential_step", 0, 110},
        {"action_potential_step", -1, 110}, {"action_potential_step", 1, 100},
    };
    for (const auto& step : steps)
    {
        self->SetPosition(100, 0);
        // The goal is (110, 0) through the flag. Read as an absolute place, (10, 0) would lie to
        // the left and the x values below could not come out.
        DoRelative(step.name, self, Reals({10, 0, 10, step.checkAll}));
        EXPECT_EQ(self->x, step.x) << step.name << " check " << step.checkAll;
        EXPECT_EQ(self->y, 0.0f) << step.name << " check " << step.checkAll;
    }
}

TEST_F(ActionInstance, MoveRandomStaysInAFullRoomAndSnapsInAnEmptyOne)
{
    room.width = 320;
    room.height = 240;
    CInstance* self = Boxed(ACTI_THING, 7, 9, box16, false);
    Do("action_move_random", self, Reals({16, 8}));
    EXPECT_EQ(std::fmod(self->x, 16.0f), 0.0f) << self->x;
    EXPECT_EQ(std::fmod(self->y, 8.0f), 0.0f) << self->y;
    EXPECT_GE(self->x, 0.0f);
    // The box reaches 15 pixels to the right of x, so this asks for the whole box to be inside the
    // room, not just its origin.
    EXPECT_LE(self->x + 15.0f, 320.0f);

    // A solid wall over the whole room leaves no free place.
    Boxed(ACTI_WALL, -50, -50, MakeSprite(500, 500), true);
    // The wall covers -50 to 450 both ways, more than the room of 320 by 240. Each try collides,
    // and the instance has to stay exactly where it was put.
    self->SetPosition(7, 9);
    Do("action_move_random", self, Reals({0, 0}));
    EXPECT_EQ(self->x, 7.0f);
    EXPECT_EQ(self->y, 9.0f);
}

TEST_F(ActionInstance, MoveRandomTakesPlacesLeftOfZeroAndTheOnePlaceOfAZeroRange)
{
    // A box that starts 4 pixels right of and below the origin may stand at x and y down to -4.
    const int32_t offset = Sprite_CreateEmpty();
    CSprite* s = Sprite_Get(offset);
    s->numb = 1;
    // The box begins at 4, so at x = -4 its left edge lies on the room's edge at 0. A lower limit
    // of 0 for x would wrongly leave out those places.
    s->bboxLeft = 4;
    s->bboxTop = 4;
    s->bboxRight = 15;
    s->bboxBottom = 15;
    s->precise = false;
    room.width = 16;
    room.height = 16;
    CInstance* self = Boxed(ACTI_THING, 100, 100, offset, false);
    // Each call draws a new place, so one pass would say little about the limits of -4 and 0.
    for (int i = 0; i < 20; ++i)
    {
        Do("action_move_random", self, Reals({0, 0}));
        EXPECT_GE(self->x, -4.0f);
        EXPECT_LE(self->x, 0.0f);
        EXPECT_GE(self->y, -4.0f);
        EXPECT_LE(self->y, 0.0f);
    }

    // A room exactly as large as the box allows has one place.
    room.width = 15;
    room.height = 15;
    CInstance* fitted = Boxed(ACTI_THING, 5, 5, box16, false);
    Do("action_move_random", fitted, Reals({0, 0}));
    EXPECT_EQ(fitted->x, 0.0f);
    EXPECT_EQ(fitted->y, 0.0f);
}

// A snap of 0 or below leaves the coordinate off the grid; an instance with a mask and no sprite
// keeps the mask's box inside the room (a 16-pixel room for a 16-pixel box: one place).
TEST_F(ActionInstance, MoveRandomSnapsOnlyAbove0AndKeepsAMaskedBoxInside)
{
    room.width = 320;
    room.height = 240;
    // With no sprite and no mask there is no box to keep inside the room.
    CInstance* unboxed = world.Spawn(ACTI_THING);
    bool offGrid = false;
    // A free draw can land on a multiple of 16 by chance, so up to thirty are made and the first
    // one off the grid settles it. If a negative snap did make a grid, none would ever be off it.
    for (int i = 0; i < 30 && !offGrid; ++i)
    {
        Do("action_move_random", unboxed, Reals({-16, -16}));
        offGrid = std::fmod(unboxed->x, 16.0f) != 0.0f;
    }
    EXPECT_TRUE(offGrid) << "a negative snap is no grid";

    room.width = 16;
    room.height = 16;
    CInstance* masked = world.Spawn(ACTI_THING, 5, 5);
    // The mask gives the box although the instance has no sprite. If the action looked at the
    // sprite alone it would see no box and could place the instance anywhere in the room.
    masked->SetMaskIndex(box16);
    masked->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    for (int i = 0; i < 20; ++i)
    {
        Do("action_move_random", masked, Reals({0, 0}));
        EXPECT_EQ(masked->x, 0.0f);
        EXPECT_EQ(masked->y, 0.0f);
    }
}

// ---- Alarms, timelines, paths -------------------------------------------------------------------

TEST_F(ActionInstance, RelativeAlarmsAddOnlyToARunningAlarm)
{
    CInstance* self = world.Spawn(ACTI_THING);
    // A value of -1 means the alarm is not running. The relative 10 must then give 10, not 9,
    // while the running alarm below goes from 5 to 15.
    self->SetAlarm(0, -1);
    DoRelative("action_set_alarm", self, Reals({10, 0}));
    EXPECT_EQ(self->GetAlarm(0), 10);
    self->SetAlarm(1, 5);
    DoRelative("action_set_alarm", self, Reals({10, 1}));
    EXPECT_EQ(self->GetAlarm(1), 15);
    Do("action_set_alarm", self, Reals({10, 1}));
    EXPECT_EQ(self->GetAlarm(1), 10);
    Do("action_set_alarm", self, Reals({10, 12})); // no such alarm: nothing
    // Reading an alarm number that does not exist gives -1, the same as a stopped alarm.
    EXPECT_EQ(self->GetAlarm(12), -1);
}

// The relative sums of the whole-number values wrap around the int32 range as the stored value
// does.
TEST_F(ActionInstance, RelativeSumsWrapAroundTheInt32Range)
{
    CInstance* self = world.Spawn(ACTI_THING);
    // One past the highest value must come out as the lowest. The score then goes 2 past the top
    // to INT32_MIN + 1, and the lives go 1 below the bottom to INT32_MAX.
    self->SetAlarm(2, INT32_MAX);
    DoRelative("action_set_alarm", self, Reals({1, 2}));
    EXPECT_EQ(self->GetAlarm(2), INT32_MIN);
    BuiltinGlobals.score = INT32_MAX;
    // Score and lives belong to the game, not to an instance, so these actions run without a self.
    DoRelative("action_set_score", nullptr, Reals({2}));
    EXPECT_EQ(BuiltinGlobals.score, INT32_MIN + 1);
    BuiltinGlobals.lives = INT32_MIN;
    DoRelative("action_set_life", nullptr, Reals({-1}));
    EXPECT_EQ(BuiltinGlobals.lives, INT32_MAX);
}

// A relative timeline position on an instance that has no timeline state yet counts from the
// -1 that the missing state reads as, as the speed does.
TEST_F(ActionInstance, ARelativeTimelinePositionWithoutStateCountsFromMinusOne)
{
    CInstance* self = world.Spawn(ACTI_THING);
    // The state must be missing before the call, or the sum would start from a stored position
    // instead of -1. The action then creates the state and stores -1 + 3 = 2.
    ASSERT_EQ(self->pathState, nullptr);
    DoRelative("action_set_timeline_position", self, Reals({3}));
    ASSERT_NE(self->pathState, nullptr);
    EXPECT_EQ(self->pathState->timeline_position, 2.0f);
}

TEST_F(ActionInstance, TimelineAndPathStateIsMadeWhenMissing)
{
    CInstance* self = world.Spawn(ACTI_THING);
    ASSERT_EQ(self->pathState, nullptr);
    DoRelative("action_set_timeline_speed", self, Reals({1}));
    ASSERT_NE(self->pathState, nullptr);
    EXPECT_EQ(self->pathState->timeline_speed, 0.0f) << "-1 without state, plus 1";

    // The arguments are the timeline, the position, the start choice and the loop choice. The
    // start choice is reversed from what one may expect: 1 leaves the timeline paused and 0 runs
    // it.
    Do("action_timeline_set", self, Reals({3, 25, 1, 1}));
    EXPECT_EQ(self->pathState->timeline_index, 3);
    EXPECT_EQ(self->pathState->timeline_position, 25.0f);
    EXPECT_EQ(self->instFlags & INSTANCE_FLAG_TIMELINE_RUNNING, 0u) << "start 1 leaves it paused";
    EXPECT_NE(self->instFlags & INSTANCE_FLAG_TIMELINE_LOOP, 0u);
    Do("action_timeline_start", self, {});
    EXPECT_NE(self->instFlags & INSTANCE_FLAG_TIMELINE_RUNNING, 0u);
    // Stopping goes back to position 0, unlike the pause further down, which keeps the position.
    Do("action_timeline_stop", self, {});
    EXPECT_EQ(self->pathState->timeline_position, 0.0f);
    EXPECT_EQ(self->instFlags & INSTANCE_FLAG_TIMELINE_RUNNING, 0u);
    // Setting a timeline this way also runs it. Its position of 4 is the base for the relative 6
    // below, which gives 10.
    Do("action_set_timeline", self, Reals({2, 4}));
    EXPECT_NE(self->instFlags & INSTANCE_FLAG_TIMELINE_RUNNING, 0u);
    DoRelative("action_set_timeline_position", self, Reals({6}));
    EXPECT_EQ(self->pathState->timeline_position, 10.0f);
    Do("action_timeline_pause", self, {});
    EXPECT_EQ(self->instFlags & INSTANCE_FLAG_TIMELINE_RUNNING, 0u);
    EXPECT_EQ(self->pathState->timeline_position, 10.0f) << "a pause keeps the place";
    // Loop only for a loop value of exactly 1.
    Do("action_timeline_set", self, Reals({3, 0, 0, 2}));
    EXPECT_EQ(self->instFlags & INSTANCE_FLAG_TIMELINE_LOOP, 0u);
    EXPECT_NE(self->instFlags & INSTANCE_FLAG_TIMELINE_RUNNING, 0u) << "start 0 runs it";

    // A fresh instance is needed because the first one already has its state. A missing path speed
    // counts as 0, so 0 + 2 = 2, whereas the missing timeline speed above counted as -1.
    CInstance* walker = world.Spawn(ACTI_THING);
    DoRelative("action_path_speed", walker, Reals({2}));
    ASSERT_NE(walker->pathState, nullptr);
    EXPECT_EQ(walker->pathState->path_speed, 2.0f);
    Do("action_path_position", walker, Reals({1.5}));
    EXPECT_EQ(walker->pathState->path_position, 1.0f) << "clamped";
}

TEST_F(ActionInstance, PathActionsStartLeaveAndMoveAlongThePath)
{
    const int32_t path = Path_Add();
    CPath* p = Path_Get(path);
    // The path is a straight line from (0, 0) to (100, 0). The instance stands off it at (50, 50),
    // so the two start modes end in different places.
    p->SetKind(PATH_KIND_STRAIGHT);
    p->AddPoint(0, 0, 100);
    p->AddPoint(100, 0, 100);
    CInstance* self = world.Spawn(ACTI_THING, 50, 50);

    // From the path's start, with its end action.
    Do("action_path", self, Reals({static_cast<double>(path), 4, 2, 0}));
    ASSERT_NE(self->pathState, nullptr);
    EXPECT_EQ(self->pathState->path_index, path);
    EXPECT_EQ(self->pathState->path_speed, 4.0f);
    EXPECT_EQ(self->pathState->path_endaction, 2);
    // A last argument of 0 puts the instance on the path's first point.
    EXPECT_EQ(self->x, 0.0f);
    EXPECT_EQ(self->y, 0.0f);

    // From where the instance stands.
    self->SetPosition(50, 50);
    Do("action_path", self, Reals({static_cast<double>(path), 4, 1, 1}));
    EXPECT_EQ(self->pathState->path_endaction, 1);
    EXPECT_EQ(self->x, 50.0f);
    EXPECT_EQ(self->y, 50.0f);
    // A last argument of 1 leaves the instance in place and makes (50, 50) the start of the path,
    // so the path is followed from there.
    EXPECT_EQ(self->pathState->pathXStart, 50.0f);

    Do("action_path_position", self, Reals({0.5}));
    // The position is a fraction of the path, so 0.5 + 0.25 is three quarters of the way.
    DoRelative("action_path_position", self, Reals({0.25}));
    EXPECT_EQ(self->pathState->path_position, 0.75f);

    Do("action_path_end", self, {});
    EXPECT_EQ(self->pathState->path_index, -1);
    // The fixture's destructor does not release the path table, so the test that fills it does.
    Path_Release();
}

// ---- Sprites ------------------------------------------------------------------------------------

TEST_F(ActionInstance, SpriteTransformMirrorsAfterScaling)
{
    CInstance* self = world.Spawn(ACTI_THING);
    struct Case
    {
        int mirror;
        float xscale, yscale;
    };
    // Mirror 1 turns the sign of the x scale, 2 that of the y scale and 3 both. Any mirroring
    // happens after the scales are set, so 2 becomes -2. The value 4 names no mirroring and leaves
    // the scales as given.
    const Case cases[] = {{0, 2, 3}, {1, -2, 3}, {2, 2, -3}, {3, -2, -3}, {4, 2, 3}};
    for (const Case& c : cases)
    {
        Do("action_sprite_transform", self, Reals({2, 3, 30, static_cast<double>(c.mirror)}));
        EXPECT_EQ(self->image_xscale, c.xscale) << "mirror " << c.mirror;
        EXPECT_EQ(self->image_yscale, c.yscale) << "mirror " << c.mirror;
        EXPECT_EQ(self->image_angle, 30.0f);
    }

    // Scales of 1 and an angle of 0 come back first, so that blend and alpha are what differ in
    // the simple-draw checks below.
    Do("action_sprite_transform", self, Reals({1, 1, 0, 0}));
    Do("action_sprite_color", self, Reals({16777215, 1}));
    EXPECT_NE(self->instFlags & INSTANCE_FLAG_SIMPLE_DRAW, 0u);
    Do("action_sprite_color", self, Reals({255, 0.5}));
    EXPECT_EQ(self->image_blend, 255u);
    EXPECT_EQ(self->image_alpha, 0.5f);
    EXPECT_EQ(self->instFlags & INSTANCE_FLAG_SIMPLE_DRAW, 0u);
    // The alpha alone is enough to end the simple drawing.
    Do("action_sprite_color", self, Reals({16777215, 1}));
    Do("action_sprite_color", self, Reals({16777215, 0.5}));
    EXPECT_EQ(self->instFlags & INSTANCE_FLAG_SIMPLE_DRAW, 0u);

    RuntimeErrorTrap trap;
    // Sprite 42 does not exist. The action has to report it and leave before the scale of 4 is
    // stored.
    Do("action_set_sprite", self, Reals({42, 4}));
    EXPECT_NE(trap.LastReport().find("Setting instance to non-existing sprite: 42"), std::string::npos);
    EXPECT_EQ(self->image_xscale, 1.0f) << "a missing sprite changes nothing";
    Do("action_set_sprite", self, Reals({static_cast<double>(box16), 4}));
    EXPECT_EQ(self->sprite_index, box16);
    // The one scale argument goes to both axes.
    EXPECT_EQ(self->image_xscale, 4.0f);
    EXPECT_EQ(self->image_yscale, 4.0f);
    Do("action_set_sprite", self, Reals({static_cast<double>(box16), 0}));
    EXPECT_EQ(self->image_xscale, 4.0f) << "a scale of 0 keeps the scales";
    EXPECT_EQ(self->image_yscale, 4.0f);

    // A subimage of 0 is taken as any other at or above 0; a negative one keeps the current.
    self->image_index = 2;
    Do("action_sprite_set", self, Reals({static_cast<double>(box16), 0, 0.5}));
    EXPECT_EQ(self->image_index, 0.0f);
    EXPECT_EQ(self->image_speed, 0.5f);
    self->image_index = 2;
    Do("action_sprite_set", self, Reals({static_cast<double>(box16), -1, 1}));
    EXPECT_EQ(self->image_index, 2.0f);
}

// ---- Instances ----------------------------------------------------------------------------------

// The motion and instance actions read their values first to last, so that the first one that
// does not convert is the one the error names. Before, most read them as the arguments of one
// call, last first in this build, and the create-with-motion action read the speed and the
// direction before the object and the place.
TEST_F(ActionInstance, ValuesAreReadFirstToLast)
{
    // The instance is a wall, which has no events, so creating, changing or moving it here cannot
    // run event code in between.
    CInstance* self = world.Spawn(ACTI_WALL, 100, 50);
    RuntimeErrorTrap trap;
    using testbuiltins::Numbers;
    // Each row gives an action, values it accepts and the index of the argument that has to be
    // read first. The good values matter because a reported error must come from an argument the
    // check spoils, not from the values themselves.
    const testbuiltins::ArgumentOrderCase actions[] = {
        {"action_move_to", Numbers({100, 50}), 0},
        {"action_move_random", Numbers({1, 1}), 0},
        {"action_move_contact", Numbers({0, 0, 0}), 0},
        {"action_bounce", Numbers({0, 0}), 0},
        {"action_snap", Numbers({1, 1}), 0},
        {"action_create_object", Numbers({ACTI_WALL, 0, 0}), 0},
        {"action_create_object_motion", Numbers({ACTI_WALL, 0, 0, 0, 0}), 0},
        {"action_create_object_random", Numbers({ACTI_WALL, ACTI_WALL, ACTI_WALL, ACTI_WALL, 0, 0}), 0},
        {"action_change_object", Numbers({ACTI_WALL, 0}), 0},
    };
    for (const auto& a : actions)
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, a.name, a.good, a.first, {}, self);

    // The directions are taken before the speed.
    EXPECT_TRUE(
        testbuiltins::FirstErrorNamesArgument(trap, "action_move", {testvalues::Undefined(), Str("north")}, 0, self));
    trap.Next();
}

TEST_F(ActionInstance, CreateObjectRunsItsEventsAtTheRelativePlace)
{
    CInstance* self = world.Spawn(ACTI_WALL, 100, 50);
    // The two callbacks copy the speed at the moment their event runs. Looking at the instance
    // after the action would not show whether the speed was set before or after the events.
    float speedInCreate = -1, speedInPrecreate = -1;
    code.SetAction(ACTI_CREATE, [&](CInstance* s, CInstance*) { speedInCreate = s->speed; });
    code.SetAction(ACTI_PRECREATE, [&](CInstance* s, CInstance*) { speedInPrecreate = s->speed; });
    // The arguments are object, x, y, speed and direction. The place is relative to self at (100,
    // 50), so the new instance stands at (105, 56).
    DoRelative("action_create_object_motion", self, Reals({ACTI_THING, 5, 6, 3, 90}));
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{ACTI_PRECREATE, ACTI_CREATE}));
    EXPECT_EQ(speedInCreate, 3.0f) << "the motion is set before the create event";
    EXPECT_EQ(speedInPrecreate, 3.0f) << "and before the pre-create event";
    // This refers to an entry of the recorded list, so it is read before the list is cleared
    // below.
    const RecordedCall& call = code.Calls()[0];
    EXPECT_EQ(call.self->x, 105.0f);
    EXPECT_EQ(call.self->y, 56.0f);
    EXPECT_EQ(call.self->direction, 90.0f);
    EXPECT_NE(call.self->instFlags & INSTANCE_FLAG_CREATED, 0u);

    RuntimeErrorTrap trap;
    code.ClearCalls();
    Do("action_create_object", self, Reals({9, 0, 0}));
    EXPECT_NE(trap.LastReport().find("Creating instance for non-existing object: 9"), std::string::npos);
    EXPECT_TRUE(code.Calls().empty());
    Do("action_create_object_random", self, Reals({7, 8, 9, 10, 0, 0}));
    EXPECT_TRUE(code.Calls().empty()) << "none of the four exists: nothing";
    // Object 9 does not exist, yet the thing is made whichever place a draw would pick. The choice
    // is therefore made among the objects that exist, and no attempt is lost to a missing one.
    Do("action_create_object_random", self, Reals({9, ACTI_THING, 9, 9, 1, 2}));
    ASSERT_EQ(code.Functions(), (std::vector<int32_t>{ACTI_PRECREATE, ACTI_CREATE}));
    EXPECT_EQ(code.Calls()[0].self->x, 1.0f);
    EXPECT_EQ(code.Calls()[0].self->y, 2.0f);
}

// Each of the four objects can be drawn: with the thing in the fourth place only, the thing
// still comes up among forty draws (all but certain: the chance to miss it is below 1e-4).
TEST_F(ActionInstance, CreateObjectRandomDrawsFromAllFourObjects)
{
    CInstance* self = world.Spawn(ACTI_WALL);
    bool thingMade = false;
    for (int i = 0; i < 40 && !thingMade; ++i)
    {
        code.ClearCalls();
        Do("action_create_object_random", self, Reals({ACTI_WALL, ACTI_WALL, ACTI_WALL, ACTI_THING, 0, 0}));
        // The wall has no events, so a recorded call can only come from the thing. Missing it
        // forty times in a row has a chance of 0.75 to the 40th power, about 0.00001.
        thingMade = !code.Calls().empty();
    }
    EXPECT_TRUE(thingMade);
}

TEST_F(ActionInstance, ChangeObjectRunsTheEventsOnlyWhenAsked)
{
    CInstance* quiet = world.Spawn(ACTI_THING);
    // The last argument decides about the events. With 0 the object index changes and nothing
    // runs.
    Do("action_change_object", quiet, Reals({ACTI_WALL, 0}));
    EXPECT_EQ(quiet->object_index, ACTI_WALL);
    EXPECT_TRUE(code.Calls().empty());

    CInstance* loud = world.Spawn(ACTI_THING);
    Do("action_change_object", loud, Reals({ACTI_WALL, 1}));
    EXPECT_EQ(loud->object_index, ACTI_WALL);
    // The events are those of the object being left. The wall has none of its own, so no create
    // event follows.
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{ACTI_DESTROY, ACTI_CLEANUP}));
}

TEST_F(ActionInstance, KillPositionIsRelativeToSelfWhenTheFlagIsSet)
{
    // The target covers 100 to 115 on both axes. The point (15, 15) misses it, but counted from
    // self at (90, 90) it becomes (105, 105) and hits.
    CInstance* target = Boxed(ACTI_THING, 100, 100, box16, false);
    CInstance* self = world.Spawn(ACTI_WALL, 90, 90);
    Do("action_kill_position", self, Reals({15, 15}));
    EXPECT_TRUE(code.Calls().empty()) << "nothing at (15, 15)";
    DoRelative("action_kill_position", self, Reals({15, 15}));
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{ACTI_DESTROY, ACTI_CLEANUP}));
    // The kill marks the instance and does not free it, which is why the pointer can still be
    // read.
    EXPECT_NE(target->instFlags & INSTANCE_FLAG_MARKED, 0u);
}

TEST_F(ActionInstance, KillObjectTwiceRunsTheDestroyEventOnce)
{
    CInstance* self = world.Spawn(ACTI_THING);
    // The count is compared with its value before the kills. The second kill finds the instance
    // already marked and must neither run the events nor count it again.
    const int32_t waiting = DestroyedCount;
    Do("action_kill_object", self, {});
    Do("action_kill_object", self, {});
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{ACTI_DESTROY, ACTI_CLEANUP}));
    EXPECT_NE(self->instFlags & INSTANCE_FLAG_MARKED, 0u);
    EXPECT_EQ(DestroyedCount, waiting + 1);
}

// ---- Game values --------------------------------------------------------------------------------

TEST_F(ActionInstance, LivesAndHealthFireTheirEventsOnlyWhenTheyRunOut)
{
    // An instance with the two events has to exist, or there would be nobody to run them and
    // nothing to record.
    world.Spawn(ACTI_THING);
    BuiltinGlobals.lives = 1;
    // Going from 1 to 0 crosses the limit and fires the event. Going from 0 to -1 does not,
    // because the lives had already run out, though the new value is stored.
    Do("action_set_life", nullptr, Reals({0}));
    Do("action_set_life", nullptr, Reals({-1}));
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{ACTI_NO_LIVES}));
    EXPECT_EQ(BuiltinGlobals.lives, -1);
    DoRelative("action_set_life", nullptr, Reals({4}));
    EXPECT_EQ(BuiltinGlobals.lives, 3);

    code.ClearCalls();
    BuiltinGlobals.health = 100;
    // From 100 to -100 the health passes 0 without ever being equal to it, so the event depends on
    // crossing the limit and not on hitting it.
    DoRelative("action_set_health", nullptr, Reals({-200}));
    EXPECT_EQ(BuiltinGlobals.health, -100.0);
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{ACTI_NO_HEALTH}));
    code.ClearCalls();
    BuiltinGlobals.health = 5;
    Do("action_set_health", nullptr, Reals({0}));
    EXPECT_EQ(code.Functions(), (std::vector<int32_t>{ACTI_NO_HEALTH})) << "0 health has run out";

    BuiltinGlobals.score = 40;
    DoRelative("action_set_score", nullptr, Reals({2}));
    EXPECT_EQ(BuiltinGlobals.score, 42);
    Do("action_set_score", nullptr, Reals({7}));
    EXPECT_EQ(BuiltinGlobals.score, 7);
}

TEST_F(ActionInstance, RoomActionsOnlyRecordTheSwitch)
{
    // The call returns with the request stored in RoomSwitchCode, and the room itself does not
    // change here.
    Do("action_restart_game", nullptr, {});
    EXPECT_EQ(RoomSwitchCode, ROOM_SWITCH_RESTART);
    Run_Command_Reset();
    RoomSwitchCode = ROOM_SWITCH_NONE;
}

// The room actions record the switch the room order gives: three rooms in the order 2, 0, 1, the
// game in room 0.
TEST(ActionRoomRequests, FollowTheRoomOrder)
{
    testactions::ActionTable table;
    TestRoomOrder rooms;
    // From room 0 in the order 2, 0, 1 the next room is 1 and the previous one is 2. Numeric order
    // would give no previous room at all, so the row for it proves that the room order is used.
    const struct
    {
        const char* name;
        std::vector<double> args;
        int32_t code;
    } requests[] = {
        {"action_next_room", {}, 1},
        {"action_previous_room", {}, 2},
        {"action_current_room", {}, 0},
        {"action_another_room", {2}, 2},
        {"action_end_game", {}, ROOM_SWITCH_END_GAME},
    };
    for (const auto& r : requests)
    {
        // The start state is set before each request, so that a code left by the previous one
        // cannot pass for this one's result.
        CurrentRoomIndex = 0;
        RoomSwitchCode = ROOM_SWITCH_NONE;
        std::vector<ScriptValue> args;
        for (double v : r.args)
            args.push_back(Real(v));
        ScriptValue result = Act(r.name, nullptr, std::move(args));
        ScriptValue_Release(&result);
        EXPECT_EQ(RoomSwitchCode, r.code) << r.name;
        Run_Command_Reset();
    }
    // This test has no fixture, so it puts the built-in values back itself.
    Variable_BuiltIn_ResetGlobals();
}
