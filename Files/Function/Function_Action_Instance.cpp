// Function_Action_Instance: the actions on the acting instance (motion, paths, sprites, alarms,
// timelines), the actions that create and destroy instances, switch rooms, save and load, and
// set the score, lives and health.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Function/Function_Action.h"
#include "Files/Function/Function_Action_Builtins.h"
#include "Files/Function/Function_Game.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Error.h"
#include "Files/Variable/Variable_BuiltIn.h"

namespace
{
// The argument, plus the current value when the flag is set.
float RelativeTo(float argument, float current)
{
    // With the flag set, an argument of 5 on a current value of 3 gives 8; without it the result
    // is 5. The caller supplies the current value, so the same helper serves positions, speeds and
    // path values.
    return Action_Relative() ? argument + current : argument;
}

// int32 sums of the game values wrap as the stored int32 does.
int32_t WrappingSum(int32_t a, int32_t b)
{
    // Adding as unsigned avoids signed overflow, which is undefined in C++. 2147483647 plus 1
    // becomes -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The directions of the nine keypad characters, read from the bottom row; index 4 stops.
constexpr float KEYPAD_DIRECTION[9] = {225.0f, 270.0f, 315.0f, 180.0f, 0.0f, 0.0f, 135.0f, 90.0f, 45.0f};
// Index k stands for keypad digit k + 1: index 0 is lower left at 225 degrees, index 5 is right at
// 0 and index 8 is upper right at 45. The 0 stored at index 4 is only a filler.
constexpr int KEYPAD_STOP = 4;

void MoveByDirections(CInstance* self, const char* directions, float speed)
{
    // The length has to be exactly nine because the draw below indexes both the string and
    // KEYPAD_DIRECTION with 0 to 8.
    if (!directions || std::strlen(directions) != 9)
    {
        Error_ReportAction("Wrong argument to action_move().", false);
        return;
    }
    // Without a '1' the drawing loop below would never end. Speed and direction stay as they were
    // in that case.
    if (!std::strchr(directions, '1')) return;
    self->SetSpeed(RelativeTo(speed, self->speed));
    int k;
    // Draws again until it hits a marked character, which gives each marked direction the same
    // chance. "100000001" ends with k at 0 or 8, so the direction is 225 or 45.
    do
        k = Random_Int(9);
    while (directions[k] != '1');
    self->SetDirection(KEYPAD_DIRECTION[k]);
    // The stop key comes last so that it overrides the speed set above, including one that was
    // added to the current speed.
    if (k == KEYPAD_STOP) self->SetSpeed(0.0f);
}

// One coordinate of a random place: low plus a random offset below the range (a range of 0
// gives low itself), snapped down to the grid when the snap is above 0. Signed throughout.
double RandomCoordinate(double low, double high, int32_t snap)
{
    // The width of the range is saturated to int32 before the draw, since converting a double
    // outside that range is undefined. With low 0, high 640 and snap 32, an offset of 100 gives
    // floor(100 / 32) * 32 = 96.
    double v = low + Random_Int(Real_SaturateToInt32(high - low));
    if (snap > 0) v = std::floor(v / snap) * snap;
    return v;
}

void MoveRandom(CInstance* self, int32_t hsnap, int32_t vsnap)
{
    // Without a current room there are no bounds to draw from, so the instance stays where it is.
    if (!CurrentRoom) return;
    const double width = CurrentRoom->width, height = CurrentRoom->height;
    // An instance with neither an existing sprite nor an existing mask has no box to keep inside,
    // so its origin may land anywhere in the room.
    double xmin = 0.0, xmax = width, ymin = 0.0, ymax = height;
    if (Sprite_Exists(self->sprite_index) || Sprite_Exists(self->mask_index))
    {
        // The whole box stays inside the room.
        self->RefreshBoundingBox();
        // The limits apply to the origin, so the distances from the origin to the box edges are
        // taken off. With x at 100, a box from 84 to 115 and a room 640 wide, xmin is 16 and xmax
        // is 640 + 100 - 115 = 625. The box has to be refreshed first, or these distances could be
        // out of date.
        const double x = self->x, y = self->y;
        xmin = std::nearbyint(x - self->bbox_left);
        xmax = std::nearbyint(width + x - self->bbox_right);
        ymin = std::nearbyint(y - self->bbox_top);
        ymax = std::nearbyint(height + y - self->bbox_bottom);
    }
    constexpr int ATTEMPTS = 99;
    // The number of tries is limited so that a crowded room cannot hold the game in this loop. If
    // no try finds a free place, the instance does not move and nothing is reported.
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt)
    {
        const float x = static_cast<float>(RandomCoordinate(xmin, xmax, hsnap));
        const float y = static_cast<float>(RandomCoordinate(ymin, ymax, vsnap));
        if (Place_Free(self, x, y))
        {
            self->SetPosition(x, y);
            return;
        }
    }
}

// A motion-planning step through its built-in: goal, step size and the check-all switch.
void PlanningStep(const char* builtin, CInstance* self, CInstance* other, const ScriptValue* args, bool checkAll)
{
    // Only the goal follows the relative flag; the step size and the check-all switch are passed
    // on as given.
    float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    if (Action_Relative())
    {
        x += self->x;
        y += self->y;
    }
    ScriptValue step[4];
    ScriptValue_SetReal(&step[0], x);
    ScriptValue_SetReal(&step[1], y);
    ScriptValue_SetReal(&step[2], Arg_GetFloat(args, 2));
    ScriptValue_SetReal(&step[3], checkAll ? 1.0 : 0.0);
    // The answer of the built-in is not wanted, but it may own something and is released. It
    // starts undefined so that the release is valid even when no built-in ran. The four arguments
    // are plain reals and need no release.
    ScriptValue answer;
    ScriptValue_SetUndefined(&answer);
    Action_CallNamed(builtin, &answer, self, other, 4, step);
    ScriptValue_Release(&answer);
}

// The creation of an action: the instance at the place (relative to self when the flag is
// set), then the hook (motion), pre-create and create events, and the creation bit.
template <typename Setup> void CreateObject(CInstance* self, int32_t object, float x, float y, Setup setup)
{
    // The object is checked before anything else, so an unknown index is reported even when there
    // is no current room.
    if (!Object_Exists(object))
    {
        char text[96];
        std::snprintf(text, sizeof text, "Creating instance for non-existing object: %d", object);
        Error_ReportAction(text, false);
        return;
    }
    // A script object acting as self has no position to be relative to.
    if (Action_Relative() && Instance_IsInstance(self))
    {
        x += self->x;
        y += self->y;
    }
    if (!CurrentRoom) return;
    CInstance* created = CurrentRoom->CreateInstance(x, y, object);
    if (!created) return;
    // The setup runs before the events so that the create event already sees the given motion and
    // can still change it.
    setup(created);
    PerformEventInst(created, created, EVENT_PRECREATE, 0);
    PerformEventInst(created, created, EVENT_CREATE, 0);
    // The bit is set only after both events have run, so their code does not yet find it set by
    // this function.
    created->instFlags |= INSTANCE_FLAG_CREATED;
}

// The sprite is set only when it exists (the report otherwise); true when it was set.
bool SetSprite(CInstance* self, int32_t sprite)
{
    // The setter is called for an unknown sprite too, because it makes the report. Callers stop on
    // false and leave scale, frame and speed alone.
    Instance_SetSprite(self, sprite);
    return Sprite_Exists(sprite);
}

// Changes only the running bit. The index and position stay, so a paused timeline goes on from
// where it stopped.
void RunTimeline(CInstance* self, bool running)
{
    if (running)
        self->instFlags |= INSTANCE_FLAG_TIMELINE_RUNNING;
    else
        self->instFlags &= ~INSTANCE_FLAG_TIMELINE_RUNNING;
}

void SetTimeline(CInstance* self, const ScriptValue* args)
{
    // The position is taken as given even when the relative flag is set;
    // action_set_timeline_position is the one that adds.
    self->SetTimelineIndex(Arg_GetInt32(args, 0));
    self->PathTimelineState().timeline_position = Arg_GetFloat(args, 1);
}
} // namespace

// ---- Motion -------------------------------------------------------------------------------------

ACTION_BUILTIN(action_move)
{
    if (!Instance_IsInstance(self)) return;
    const char* directions = Arg_GetString(args, 0);
    const float speed = Arg_GetFloat(args, 1);
    MoveByDirections(self, directions, speed);
}

ACTION_BUILTIN(action_set_motion)
{
    if (!Instance_IsInstance(self)) return;
    const float direction = Arg_GetFloat(args, 0), speed = Arg_GetFloat(args, 1);
    // In relative mode direction and speed go to AddMotion as one motion. They are not added
    // number by number to the current direction and speed, as RelativeTo would do.
    if (Action_Relative())
    {
        self->AddMotion(direction, speed);
        return;
    }
    self->SetDirection(direction);
    self->SetSpeed(speed);
}

ACTION_BUILTIN(action_set_hspeed)
{
    if (Instance_IsInstance(self)) self->SetHSpeed(RelativeTo(Arg_GetFloat(args, 0), self->hspeed));
}

ACTION_BUILTIN(action_set_vspeed)
{
    if (Instance_IsInstance(self)) self->SetVSpeed(RelativeTo(Arg_GetFloat(args, 0), self->vspeed));
}

ACTION_BUILTIN(action_set_gravity)
{
    if (!Instance_IsInstance(self)) return;
    // Direction and strength are added separately here, unlike in action_set_motion. A current
    // direction of 270 plus 90 is stored as 360; this code does not wrap it.
    self->gravity_direction = RelativeTo(Arg_GetFloat(args, 0), self->gravity_direction);
    self->gravity = RelativeTo(Arg_GetFloat(args, 1), self->gravity);
}

ACTION_BUILTIN(action_set_friction)
{
    if (Instance_IsInstance(self)) self->friction = RelativeTo(Arg_GetFloat(args, 0), self->friction);
}

ACTION_BUILTIN(action_reverse_xdir)
{
    if (Instance_IsInstance(self)) self->SetHSpeed(-self->hspeed);
}

ACTION_BUILTIN(action_reverse_ydir)
{
    if (Instance_IsInstance(self)) self->SetVSpeed(-self->vspeed);
}

ACTION_BUILTIN(action_move_to)
{
    if (!Instance_IsInstance(self)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    // Both coordinates are worked out from the old position and set in one call, so the instance
    // never stands at a place where only x has changed.
    self->SetPosition(RelativeTo(x, self->x), RelativeTo(y, self->y));
}

ACTION_BUILTIN(action_move_start)
{
    if (Instance_IsInstance(self)) self->SetPosition(self->xstart, self->ystart);
}

ACTION_BUILTIN(action_move_point)
{
    if (!Instance_IsInstance(self)) return;
    // Only the target point follows the relative flag; the speed in argument 2 is used as it is.
    const float x = RelativeTo(Arg_GetFloat(args, 0), self->x), y = RelativeTo(Arg_GetFloat(args, 1), self->y);
    Move_TowardsPoint(self, x, y, Arg_GetFloat(args, 2));
}

ACTION_BUILTIN(action_move_random)
{
    if (Instance_IsInstance(self))
    {
        const int32_t hsnap = Arg_GetInt32(args, 0), vsnap = Arg_GetInt32(args, 1);
        MoveRandom(self, hsnap, vsnap);
    }
}

ACTION_BUILTIN(action_move_contact)
{
    if (self)
    {
        const float direction = Arg_GetFloat(args, 0), maxDistance = Arg_GetFloat(args, 1);
        const bool all = Arg_GetBool(args, 2);
        Move_Contact(self, direction, maxDistance, all);
    }
}

ACTION_BUILTIN(action_bounce)
{
    if (self)
    {
        const bool precise = Arg_GetBool(args, 0), all = Arg_GetBool(args, 1);
        Move_Bounce(self, precise, all);
    }
}

ACTION_BUILTIN(action_snap)
{
    if (self)
    {
        const float hsnap = Arg_GetFloat(args, 0), vsnap = Arg_GetFloat(args, 1);
        Instance_Snap(self, hsnap, vsnap);
    }
}

ACTION_BUILTIN(action_wrap)
{
    if (!Instance_IsInstance(self)) return;
    const int32_t direction = Arg_GetInt32(args, 0);
    // Direction 0 turns on the first switch, 1 the second and 2 both. With another value both
    // switches are off.
    Instance_Wrap(self, direction == 0 || direction == 2, direction == 1 || direction == 2);
}

ACTION_BUILTIN(action_linear_step)
{
    if (Instance_IsInstance(self)) PlanningStep("mp_linear_step", self, other, args, Arg_GetBool(args, 3));
}

ACTION_BUILTIN(action_potential_step)
{
    // The check-all argument is read as a number here and only counts above 0, so -1 turns it off.
    // action_linear_step reads the same position as a bool.
    if (Instance_IsInstance(self))
        PlanningStep("mp_potential_step", self, other, args, Arg_GetInt32(args, 3) > 0);
}

// ---- Paths --------------------------------------------------------------------------------------

ACTION_BUILTIN(action_path)
{
    if (!Instance_IsInstance(self)) return;
    const int32_t path = Arg_GetInt32(args, 0);
    const float speed = Arg_GetFloat(args, 1);
    const int32_t endAction = Arg_GetInt32(args, 2);
    const bool relativeStart = Arg_GetBool(args, 3);
    // The action passes the end action before the relative start, but StartPath takes them the
    // other way round. The start has its own switch in argument 3, so the relative flag plays no
    // part.
    self->StartPath(path, speed, 1.0f, 0.0f, relativeStart, endAction);
}

ACTION_BUILTIN(action_path_end)
{
    // The path is ended by starting path -1 with speed 0.
    if (Instance_IsInstance(self)) self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}

ACTION_BUILTIN(action_path_position)
{
    if (!Instance_IsInstance(self)) return;
    // pathState may be null; the current position then counts as 0, so a relative 0.25 gives 0.25.
    const float current = self->pathState ? self->pathState->path_position : 0.0f;
    self->SetPathPosition(RelativeTo(Arg_GetFloat(args, 0), current));
}

ACTION_BUILTIN(action_path_speed)
{
    if (!Instance_IsInstance(self)) return;
    const float current = self->pathState ? self->pathState->path_speed : 0.0f;
    // The new speed is worked out from the checked pointer first and then stored through
    // PathTimelineState, so a null pathState is not read here.
    const float speed = RelativeTo(Arg_GetFloat(args, 0), current);
    self->PathTimelineState().path_speed = speed;
}

// ---- Instances ----------------------------------------------------------------------------------

ACTION_BUILTIN(action_create_object)
{
    const int32_t object = Arg_GetInt32(args, 0);
    const float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2);
    CreateObject(self, object, x, y, [](CInstance*) {});
}

ACTION_BUILTIN(action_create_object_motion)
{
    const int32_t object = Arg_GetInt32(args, 0);
    const float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2);
    const float speed = Arg_GetFloat(args, 3), direction = Arg_GetFloat(args, 4);
    // The hook captures speed and direction by reference, which is valid because CreateObject
    // calls it before it returns. Both values are absolute; the relative flag only moves the
    // place.
    CreateObject(self, object, x, y,
                 [&](CInstance* created)
                 {
                     created->SetSpeed(speed);
                     created->SetDirection(direction);
                 });
}

ACTION_BUILTIN(action_create_object_random)
{
    int32_t objects[4];
    bool any = false;
    for (int i = 0; i < 4; ++i)
    {
        objects[i] = Arg_GetInt32(args, i);
        any = any || Object_Exists(objects[i]);
    }
    // At least one of the four must exist, otherwise the loop below would draw forever.
    if (!any) return;
    int32_t object;
    // Draws again until it hits an existing object, so unused positions can hold an index that
    // does not exist. Naming an object twice raises its chance: with 5, 5, 7 and a nonexistent 9,
    // object 5 comes up two times in three.
    do
        object = objects[Random_Int(4)];
    while (!Object_Exists(object));
    const float x = Arg_GetFloat(args, 4), y = Arg_GetFloat(args, 5);
    CreateObject(self, object, x, y, [](CInstance*) {});
}

ACTION_BUILTIN(action_change_object)
{
    if (Instance_IsInstance(self))
    {
        const int32_t object = Arg_GetInt32(args, 0);
        const bool performEvents = Arg_GetBool(args, 1);
        Instance_Change(self, object, performEvents);
    }
}

ACTION_BUILTIN(action_kill_object)
{
    // An instance whose destruction has already begun is left alone, so the events run once and
    // DestroyedCount rises once.
    if (!Instance_IsInstance(self) || (self->instFlags & INSTANCE_FLAG_DESTROY_DONE)) return;
    // Set before the events run, so a destroy event that calls this action again returns at the
    // check above instead of recursing.
    self->instFlags |= INSTANCE_FLAG_DESTROY_DONE;
    PerformEventInst(self, self, EVENT_DESTROY, 0);
    PerformEventInst(self, self, EVENT_CLEANUP, 0);
    // Removed with the step's deferred destruction; the list-changed flags stay as they are.
    self->instFlags |= INSTANCE_FLAG_MARKED;
    ++DestroyedCount;
}

ACTION_BUILTIN(action_kill_position)
{
    float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    // When self is not a real instance the coordinates are used as room coordinates, even with the
    // flag set.
    if (Action_Relative() && Instance_IsInstance(self))
    {
        x += self->x;
        y += self->y;
    }
    Position_Destroy(x, y);
}

// ---- Sprites ------------------------------------------------------------------------------------

ACTION_BUILTIN(action_set_sprite)
{
    if (!Instance_IsInstance(self) || !SetSprite(self, Arg_GetInt32(args, 0))) return;
    const float scale = Arg_GetFloat(args, 1);
    // A scale of 0 or less leaves the current scale untouched, while the sprite has already been
    // changed.
    if (scale > 0.0f)
    {
        self->SetImageXScale(scale);
        self->SetImageYScale(scale);
    }
}

ACTION_BUILTIN(action_sprite_set)
{
    if (!Instance_IsInstance(self) || !SetSprite(self, Arg_GetInt32(args, 0))) return;
    const float subimage = Arg_GetFloat(args, 1);
    // A negative frame keeps the current one, so the animation goes on across a sprite change. The
    // speed is set in either case.
    if (subimage >= 0.0f) self->image_index = subimage;
    self->image_speed = Arg_GetFloat(args, 2);
}

ACTION_BUILTIN(action_sprite_transform)
{
    if (!Instance_IsInstance(self)) return;
    self->SetImageXScale(Arg_GetFloat(args, 0));
    self->SetImageYScale(Arg_GetFloat(args, 1));
    self->SetImageAngle(Arg_GetFloat(args, 2));
    const int32_t mirror = Arg_GetInt32(args, 3);
    // Mirroring comes after the scales are set because it negates the new values. A scale of 2
    // with mirror 3 ends as -2 on both axes; one that was given as -2 turns back to 2.
    if (mirror == 1 || mirror == 3) self->SetImageXScale(-self->image_xscale);
    if (mirror == 2 || mirror == 3) self->SetImageYScale(-self->image_yscale);
}

ACTION_BUILTIN(action_sprite_color)
{
    if (!Instance_IsInstance(self)) return;
    self->image_blend = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    // Blend and alpha are plain field writes, so UpdateSimpleDraw has to be called by hand after
    // each of them.
    self->UpdateSimpleDraw();
    self->image_alpha = Arg_GetFloat(args, 1);
    self->UpdateSimpleDraw();
}

// ---- Alarms and timelines -----------------------------------------------------------------------

ACTION_BUILTIN(action_set_alarm)
{
    if (!Instance_IsInstance(self)) return;
    const int32_t steps = Arg_GetInt32(args, 0), alarm = Arg_GetInt32(args, 1);
    // Steps are added only to an alarm whose value is not negative. A current 10 plus 5 gives 15,
    // but an alarm at -1 is set to 5, not 4. The sum wraps on overflow.
    const int32_t current = self->GetAlarm(alarm);
    self->SetAlarm(alarm, Action_Relative() && current >= 0 ? WrappingSum(current, steps) : steps);
}

ACTION_BUILTIN(action_set_timeline)
{
    if (!Instance_IsInstance(self)) return;
    SetTimeline(self, args);
    // Always starts the timeline; action_timeline_set is the one that lets the caller choose.
    RunTimeline(self, true);
}

ACTION_BUILTIN(action_set_timeline_position)
{
    if (!Instance_IsInstance(self)) return;
    const float position = RelativeTo(Arg_GetFloat(args, 0), self->GetTimelinePosition());
    self->PathTimelineState().timeline_position = position;
}

ACTION_BUILTIN(action_set_timeline_speed)
{
    if (!Instance_IsInstance(self)) return;
    const float speed = RelativeTo(Arg_GetFloat(args, 0), self->GetTimelineSpeed());
    self->PathTimelineState().timeline_speed = speed;
}

ACTION_BUILTIN(action_timeline_set)
{
    if (!Instance_IsInstance(self)) return;
    SetTimeline(self, args);
    // Argument 2 is reversed against the bit: 0 means run, and any other value leaves the timeline
    // paused at the new position.
    RunTimeline(self, Arg_GetInt32(args, 2) == 0);
    // Only exactly 1 turns looping on; each other value clears the bit, so an earlier setting does
    // not survive.
    if (Arg_GetInt32(args, 3) == 1)
        self->instFlags |= INSTANCE_FLAG_TIMELINE_LOOP;
    else
        self->instFlags &= ~INSTANCE_FLAG_TIMELINE_LOOP;
}

ACTION_BUILTIN(action_timeline_start)
{
    if (Instance_IsInstance(self)) RunTimeline(self, true);
}

ACTION_BUILTIN(action_timeline_pause)
{
    if (Instance_IsInstance(self)) RunTimeline(self, false);
}

ACTION_BUILTIN(action_timeline_stop)
{
    if (!Instance_IsInstance(self)) return;
    // Stopping differs from pausing in that it goes back to position 0, so a later start plays
    // from the beginning. The timeline index is kept.
    self->PathTimelineState().timeline_position = 0.0f;
    RunTimeline(self, false);
}

// ---- Rooms and the game -------------------------------------------------------------------------

ACTION_BUILTIN(action_another_room)
{
    Room_Goto(Arg_GetInt32(args, 0));
}

ACTION_BUILTIN(action_current_room)
{
    Room_Restart();
}

ACTION_BUILTIN(action_next_room)
{
    Room_GotoNext();
}

ACTION_BUILTIN(action_previous_room)
{
    Room_GotoPrevious();
}

ACTION_BUILTIN(action_end_game)
{
    Game_End();
}

ACTION_BUILTIN(action_restart_game)
{
    Game_Restart();
}

// Saving and loading are those of game_save and game_load; their results are not the action's.
ACTION_BUILTIN(action_save_game)
{
    // The built-in writes into a local value, which is then released, so the action's own result
    // stays untouched.
    ScriptValue answer;
    ScriptValue_SetUndefined(&answer);
    F_game_save(&answer, self, other, 1, args);
    ScriptValue_Release(&answer);
}

ACTION_BUILTIN(action_load_game)
{
    ScriptValue answer;
    ScriptValue_SetUndefined(&answer);
    F_game_load(&answer, self, other, 1, args);
    ScriptValue_Release(&answer);
}

// ---- Game values --------------------------------------------------------------------------------

ACTION_BUILTIN(action_set_score)
{
    const int32_t value = Arg_GetInt32(args, 0);
    // With the flag set, the argument is added to the score, and a negative one lowers it. The sum
    // wraps instead of stopping at the int32 limits.
    BuiltinGlobals.score = Action_Relative() ? WrappingSum(value, BuiltinGlobals.score) : value;
}

ACTION_BUILTIN(action_set_life)
{
    const int32_t old = BuiltinGlobals.lives, value = Arg_GetInt32(args, 0);
    BuiltinGlobals.lives = Action_Relative() ? WrappingSum(value, old) : value;
    // The event is raised only when the lives go from above 0 to 0 or below. From 1, a relative -1
    // raises it; from 0, another -1 does not. The new value is stored first, so the event code
    // sees it.
    if (old > 0 && BuiltinGlobals.lives <= 0) PerformEventAll(EVENT_OTHER, 6);
}

ACTION_BUILTIN(action_set_health)
{
    const double old = BuiltinGlobals.health, value = Arg_GetReal(args, 0);
    // Health is a double and is not held at 0: 30 with a relative -50 is stored as -20. As with
    // lives, the event below is raised only on the way down through 0, not again while health is
    // already at or under it.
    BuiltinGlobals.health = Action_Relative() ? value + old : value;
    if (old > 0.0 && BuiltinGlobals.health <= 0.0) PerformEventAll(EVENT_OTHER, 9);
}
