// Function_Game: the game family of built-ins: instance creation, change, destruction and
// queries, collision and position queries, motion and movement, geometric tests, room
// switching, ending, restarting and pausing the game, and their registration.
#include "Files/Function/Function_Game.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Function/Function_Activation.h"
#include "Files/Motion/Motion_Grid.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_GameSave.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Error.h"
#include "Pondrel.h"

// Turns script calls into calls on the instance, room, collision, path and planning code. A
// typical built-in checks its argument count, converts its arguments in order, calls the engine
// and writes the answer; one that returns early leaves the result as it was passed. Built-ins of
// the same shape share a helper that takes the name, the query and a few flags. Targets that can
// name many instances are walked with the `with` iterator, and most code tests IsLive on what the
// walk yields. Function_Game_Register ties the script names to the functions.
#define GAME_BUILTIN(name)                                                                                   \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

namespace
{
// What a search answers when it finds nothing. The creating built-ins pass -1 for a failed
// creation instead.
constexpr double NOONE = -4.0;

// Releases what the result held before writing the number, so a string or other held value in it
// is not lost track of.
void SetReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// Games that carry the object-model flag get instances as object values, others their ids.
bool ObjectModel()
{
    return (GameInfo.flags & GAMEINFO_FLAG_GENERATIONAL_GC) != 0;
}

// The missing value matters only in the id form. With the object model on, a null instance is
// stored as an object value with a null pointer, and missing is not looked at.
void SetInstanceResult(ScriptValue* result, CInstance* instance, double missing)
{
    ScriptValue_Release(result);
    if (ObjectModel())
    {
        ScriptValue_SetKind(result, ValueKind::Object);
        result->obj = instance;
        return;
    }
    ScriptValue_SetReal(result, instance ? static_cast<double>(instance->id) : missing);
}

// The order of the two tests matters: IsLive is a member call, so it may run only once the pointer
// is known to be an instance.
bool IsLive(const CInstance* instance)
{
    return Instance_IsInstance(instance) && instance->IsLive();
}

// Calls fn on each instance the target names (the `with` walk) until it returns false.
template <typename Fn> void ForEachInTarget(int32_t target, CInstance* self, CInstance* other, Fn fn)
{
    // The callback decides how far the walk goes: true moves on to the next instance, false ends
    // it. The walk itself makes no IsLive test here, so a callback that must skip destroyed
    // instances does that itself.
    WithIterator it;
    for (it.Begin(target, self, other, false); it.Current(); it.Advance())
        if (!fn(it.Current())) return;
}
} // namespace

// ---- Direct entries ---------------------------------------------------------------------------

void Game_EndDirect(int argc, ScriptValue* args)
{
    // The exit code is stored before the end is asked for, and also when Game_EndCodeRunning
    // answers true. In that case the call changes only the code and does not reach Game_End.
    if (argc >= 1) Runner.exitCode = ScriptValue::ToInt32(&args[0]);
    if (!Game_EndCodeRunning()) Game_End();
}

void Room_GotoNextDirect()
{
    Room_GotoNext();
}

// Both arguments are optional: with none, the calling instance is destroyed with its events. With
// (object, false), all instances the target names go without events. The count is read here
// because the registration row carries -1 for this name.
void Instance_DestroyDirect(CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    int32_t target = argc >= 1 ? Arg_GetInt32(args, 0) : TARGET_SELF;
    bool events = argc >= 2 ? Arg_GetBool(args, 1) : true;
    ForEachInTarget(target, self, other,
                    [&](CInstance* instance)
                    {
                        // Destroy events run script code, which may end other instances of the
                        // same walk before their turn. Skipping those that are no longer live
                        // keeps them from being destroyed twice. The callback returns true on each
                        // path, so the walk reaches the whole target.
                        if (!instance->IsLive()) return true;
                        if (events)
                            Instance_DestroyWithEvents(instance);
                        else
                            Instance_DestroyNoEvents(instance);
                        return true;
                    });
}

// An object's instances are asked about most often (once per solid object for each solidity
// test): the `with` walk visits the object's list first, then the instances that wait to be
// deactivated or activated, so without any of those waiting the object's list answers alone.
bool Instance_ExistsDirect(CInstance* self, CInstance* other, int32_t target)
{
    // Numbers from 0 up to, but not including, INSTANCE_ID_FIRST are object indices. Instance ids
    // and the negative special targets skip this block and go to the full walk.
    if (target >= 0 && target < INSTANCE_ID_FIRST)
    {
        // An index without an object gives a null start node, so the loop below is skipped and the
        // answer comes from the pending check or the walk.
        const CObjectPN* object = Object_FindByIndex(target);
        for (auto* node = object ? object->instancesWithDescendants.first : nullptr; node && node->item;
             node = node->next)
            if (node->item->IsLive()) return true;
        // Only the answer "no" depends on this check, as a live instance in the list has already
        // returned true. With something waiting in either array, the full walk must decide.
        if (PendingActivationArrays.deactivations.count == 0 && PendingActivationArrays.activations.count == 0)
            return false;
    }
    // Each visited instance overwrites found, and the walk stops at the first live one. The last
    // value is therefore true exactly when a live instance was seen, and an empty walk leaves it
    // false.
    bool found = false;
    ForEachInTarget(target, self, other,
                    [&](CInstance* instance)
                    {
                        found = instance->IsLive();
                        return !found;
                    });
    return found;
}

int32_t Instance_NumberDirect(CInstance* self, CInstance* other, int32_t target)
{
    // Self and other are answered here because Instance_Number is given the target alone and has
    // no way to know who is calling. Each counts as 1 when live and as 0 otherwise.
    if (target == TARGET_SELF) return IsLive(self) ? 1 : 0;
    if (target == TARGET_OTHER) return IsLive(other) ? 1 : 0;
    return Instance_Number(target);
}

// ---- Instance built-ins -----------------------------------------------------------------------

GAME_BUILTIN(instance_create)
{
    (void)self, (void)other;
    // A wrong argument count ends the call before any argument is read, and the result keeps what
    // it held. The other built-ins that use Function_ArgCountIs follow the same pattern.
    if (!Function_ArgCountIs("instance_create", 3, argc)) return;
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    int32_t object = Arg_GetInt32(args, 2);
    // In the id form a null instance, meaning that nothing was created, comes back as -1.
    SetInstanceResult(result, Instance_Create(x, y, object), -1.0);
}

GAME_BUILTIN(instance_create_depth)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("instance_create_depth", 4, argc)) return;
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    int32_t depth = Arg_GetInt32(args, 2);
    int32_t object = Arg_GetInt32(args, 3);
    // The depth passes through int32 before it becomes a float, so a fractional depth does not
    // reach Instance_CreateDepth.
    SetInstanceResult(result, Instance_CreateDepth(x, y, static_cast<float>(depth), object), -1.0);
}

GAME_BUILTIN(instance_create_layer)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("instance_create_layer", 4, argc)) return;
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    // The layer may be given by name or by id. The kind of the value picks one converter, and the
    // variable of the form that was not chosen holds a filler that no call receives.
    const bool byName = args[2].Is(ValueKind::String);
    const char* layerName = byName ? Arg_GetString(args, 2) : nullptr;
    const int32_t layerId = byName ? 0 : Arg_GetInt32(args, 2);
    int32_t object = Arg_GetInt32(args, 3);
    CInstance* instance = byName ? Instance_CreateLayerName(x, y, layerName, object)
                                 : Instance_CreateLayerId(x, y, layerId, object);
    SetInstanceResult(result, instance, -1.0);
}

GAME_BUILTIN(instance_copy)
{
    (void)other;
    if (!Function_ArgCountIs("instance_copy", 1, argc)) return;
    bool events = Arg_GetBool(args, 0);
    // The copy needs a real original to read from and a room to be added to. With either missing
    // nothing is created, and no instance id is used up.
    if (!Instance_IsInstance(self) || !CurrentRoom) return;
    auto* copy = new CInstance(self->x, self->y, Instance_NextId(), self->object_index, true);
    // The new id is set aside before CopyFrom and put back afterwards. Whatever CopyFrom carries
    // over, the copy cannot end up sharing the id of its original.
    int32_t id = copy->id;
    copy->CopyFrom(self, true);
    // The copy is on no layer yet, and has not been destroyed even when its original has (or
    // is running its destroy event): instance_destroy must reach it.
    copy->instFlags &= ~(INSTANCE_FLAG_ON_LAYER | INSTANCE_FLAG_MARKED | INSTANCE_FLAG_DESTROY_DONE);
    copy->id = id;
    // The copy joins the room with its final id and flags, and before its events run, so code in
    // those events works with an instance that already belongs to the room.
    CurrentRoom->AddInstance(copy);
    if (events)
    {
        // Pre-create runs ahead of create, and the created flag is set after both. With events
        // false neither runs, and this function leaves the flag as it was after CopyFrom.
        PerformEventInst(copy, copy, EVENT_PRECREATE, 0);
        PerformEventInst(copy, copy, EVENT_CREATE, 0);
        copy->instFlags |= INSTANCE_FLAG_CREATED;
    }
    // Answers with the id kept in the local variable. It is a plain number whatever ObjectModel()
    // says, as this built-in does not go through SetInstanceResult.
    SetReal(result, static_cast<double>(id));
}

GAME_BUILTIN(instance_change)
{
    (void)result, (void)other;
    if (!Function_ArgCountIs("instance_change", 2, argc)) return;
    int32_t object = Arg_GetInt32(args, 0);
    bool events = Arg_GetBool(args, 1);
    // The object and the events flag are converted even when the caller is no instance, so an
    // unreadable argument is still noticed. The change itself then does nothing.
    if (Instance_IsInstance(self)) Instance_Change(self, object, events);
}

GAME_BUILTIN(instance_destroy)
{
    (void)result;
    Instance_DestroyDirect(self, other, argc, args);
}

GAME_BUILTIN(position_change)
{
    (void)result, (void)self, (void)other;
    if (!Function_ArgCountIs("position_change", 4, argc)) return;
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    int32_t object = Arg_GetInt32(args, 2);
    bool events = Arg_GetBool(args, 3);
    Position_Change(x, y, object, events);
}

GAME_BUILTIN(position_destroy)
{
    (void)result, (void)self, (void)other;
    if (!Function_ArgCountIs("position_destroy", 2, argc)) return;
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    Position_Destroy(x, y);
}

GAME_BUILTIN(instance_exists)
{
    if (!Function_ArgCountIs("instance_exists", 1, argc)) return;
    // The argument may name an object, an instance id or a special target; Instance_ExistsDirect
    // picks the short way through the object's list or the full walk.
    SetReal(result, Instance_ExistsDirect(self, other, Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}

GAME_BUILTIN(instance_number)
{
    if (!Function_ArgCountIs("instance_number", 1, argc)) return;
    SetReal(result, Instance_NumberDirect(self, other, Arg_GetInt32(args, 0)));
}

GAME_BUILTIN(instance_find)
{
    if (!Function_ArgCountIs("instance_find", 2, argc)) return;
    int32_t target = Arg_GetInt32(args, 0);
    int32_t n = Arg_GetInt32(args, 1);
    // Starting at -1 gives the first live instance the index 0. With n = 1 and a walk of live A,
    // destroyed B, live C, A makes the counter 0, B leaves it there, and C makes it 1 and is the
    // answer.
    int32_t counter = -1;
    CInstance* found = nullptr;
    ForEachInTarget(target, self, other,
                    [&](CInstance* instance)
                    {
                        if (instance->IsLive()) ++counter;
                        // The second IsLive test matters for n = -1: a destroyed instance met
                        // before any live one would otherwise match the starting value of the
                        // counter. With the test, a negative n finds nothing.
                        if (counter == n && instance->IsLive()) found = instance;
                        return found == nullptr;
                    });
    SetInstanceResult(result, found, NOONE);
}

GAME_BUILTIN(instance_nearest)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("instance_nearest", 3, argc)) return;
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    CInstance* nearest = Instance_Nearest(x, y, Arg_GetInt32(args, 2));
    // Answers the id as a number in both models, while instance_find returns an object value when
    // ObjectModel() is true. The furthest search below does the same.
    SetReal(result, nearest ? static_cast<double>(nearest->id) : NOONE);
}

GAME_BUILTIN(instance_furthest)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("instance_furthest", 3, argc)) return;
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    CInstance* furthest = Instance_Furthest(x, y, Arg_GetInt32(args, 2));
    SetReal(result, furthest ? static_cast<double>(furthest->id) : NOONE);
}

GAME_BUILTIN(instance_id_get)
{
    (void)other;
    if (!Function_ArgCountIs("instance_id_get", 1, argc)) return;
    int32_t n = Arg_GetInt32(args, 0);
    // The value is read through the built-in variable instance_id, looked up by name, with n as
    // its array index. This keeps the function and the variable giving the same answer.
    int32_t slot = Variable_BuiltIn_Find("instance_id");
    ScriptValue_Release(result);
    // Undefined is stored first, so the result is well formed even when the variable is not found
    // and Variable_GetValue is not called.
    ScriptValue_SetUndefined(result);
    if (slot >= 0) Variable_GetValue(self, slot, n, result);
}

GAME_BUILTIN(move_snap)
{
    (void)result, (void)other;
    if (!Function_ArgCountIs("move_snap", 2, argc)) return;
    float hsnap = Arg_GetFloat(args, 0);
    float vsnap = Arg_GetFloat(args, 1);
    Instance_Snap(self, hsnap, vsnap);
}

// ---- Motion and movement built-ins --------------------------------------------------------------
// They act on the calling instance and set no result.

GAME_BUILTIN(motion_add)
{
    (void)result, (void)other;
    if (!Function_ArgCountIs("motion_add", 2, argc)) return;
    float direction = Arg_GetFloat(args, 0);
    float speed = Arg_GetFloat(args, 1);
    if (Instance_IsInstance(self)) self->AddMotion(direction, speed);
}

GAME_BUILTIN(motion_set)
{
    (void)result, (void)other;
    if (!Function_ArgCountIs("motion_set", 2, argc)) return;
    float direction = Arg_GetFloat(args, 0);
    float speed = Arg_GetFloat(args, 1);
    if (!Instance_IsInstance(self)) return;
    // Direction and speed are both replaced, whatever the motion was before. motion_add hands the
    // same two values to AddMotion instead.
    self->SetDirection(direction);
    self->SetSpeed(speed);
}

GAME_BUILTIN(move_towards_point)
{
    (void)result, (void)other;
    if (!Function_ArgCountIs("move_towards_point", 3, argc)) return;
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    float speed = Arg_GetFloat(args, 2);
    Move_TowardsPoint(self, x, y, speed);
}

// Also registered as move_bounce.
GAME_BUILTIN(move_bounce_solid)
{
    (void)result, (void)other;
    if (!Function_ArgCountIs("move_bounce_solid", 1, argc)) return;
    // The last argument separates the two bounce built-ins: false for the solid form and true for
    // the one that takes all instances. The script's own flag goes in the middle.
    Move_Bounce(self, Arg_GetBool(args, 0), false);
}

GAME_BUILTIN(move_bounce_all)
{
    (void)result, (void)other;
    if (!Function_ArgCountIs("move_bounce_all", 1, argc)) return;
    Move_Bounce(self, Arg_GetBool(args, 0), true);
}

namespace
{
// The contact and outside moves: direction and maximum distance.
template <void (*Move)(CInstance*, float, float, bool)>
void ContactMove(const char* name, bool all, CInstance* self, int argc, ScriptValue* args)
{
    // The move function is a template parameter, so the contact and outside built-ins differ only
    // in that function, in the name used for the count check and in the all flag.
    if (!Function_ArgCountIs(name, 2, argc)) return;
    float direction = Arg_GetFloat(args, 0);
    float maxDistance = Arg_GetFloat(args, 1);
    Move(self, direction, maxDistance, all);
}
} // namespace

GAME_BUILTIN(move_contact_solid)
{
    (void)result, (void)other;
    ContactMove<Move_Contact>("move_contact_solid", false, self, argc, args);
}

GAME_BUILTIN(move_contact_all)
{
    (void)result, (void)other;
    ContactMove<Move_Contact>("move_contact_all", true, self, argc, args);
}

GAME_BUILTIN(move_outside_solid)
{
    (void)result, (void)other;
    ContactMove<Move_Outside>("move_outside_solid", false, self, argc, args);
}

GAME_BUILTIN(move_outside_all)
{
    (void)result, (void)other;
    ContactMove<Move_Outside>("move_outside_all", true, self, argc, args);
}

GAME_BUILTIN(move_contact)
{
    (void)result, (void)other;
    if (!Function_ArgCountIs("move_contact", 1, argc)) return;
    float direction = Arg_GetFloat(args, 0);
    if (!Instance_IsInstance(self)) return;
    // The present position decides the direction of the work. From a free place the instance moves
    // until contact; from a blocked one it is moved out along the same direction. This form has no
    // distance argument, so -1 is passed in its place, and only solids count.
    if (Place_Free(self, self->x, self->y))
        Move_Contact(self, direction, -1.0f, false);
    else
        Move_Outside(self, direction, -1.0f, false);
}

// Draws up to 100 random positions and takes the first one where the instance is free. When none
// of them is free the instance stays where it was, and the script gets no sign of it.
GAME_BUILTIN(move_random)
{
    (void)result, (void)other;
    if (!Function_ArgCountIs("move_random", 2, argc)) return;
    int32_t hsnap = Arg_GetInt32(args, 0);
    int32_t vsnap = Arg_GetInt32(args, 1);
    if (!Instance_IsInstance(self) || !CurrentRoom) return;
    const double roomWidth = CurrentRoom->width, roomHeight = CurrentRoom->height;
    double x1 = 0.0, x2 = roomWidth, y1 = 0.0, y2 = roomHeight;
    // Without a sprite or a mask there is no box to keep inside, so the origin may land anywhere
    // from 0 to the room's width and height.
    if (Sprite_Exists(self->sprite_index) || Sprite_Exists(self->mask_index))
    {
        // The whole box stays inside the room.
        self->RefreshBoundingBox();
        const double x = self->x, y = self->y;
        // The limits apply to the origin, not to the box. In a room 640 wide, with x = 100,
        // bbox_left = 84 and bbox_right = 115, x1 is 16 and x2 is 640 + 100 - 115 = 625. At those
        // two origins the box touches 0 and 640.
        x1 = std::nearbyint(x - self->bbox_left);
        x2 = std::nearbyint(roomWidth + x - self->bbox_right);
        y1 = std::nearbyint(y - self->bbox_top);
        y2 = std::nearbyint(roomHeight + y - self->bbox_bottom);
    }
    auto pick = [](double low, double high, int32_t snap)
    {
        // The span is saturated to int32 before it goes to Random_Int, so a huge room cannot
        // overflow the conversion.
        double v = low + Random_Int(Real_SaturateToInt32(high - low));
        // Snapping rounds down to a multiple of the grid: 77 with a snap of 16 becomes 64. A snap
        // of zero or less leaves the drawn value alone, which also avoids a division by zero.
        if (snap > 0) v = std::floor(v / snap) * snap;
        return static_cast<float>(v);
    };
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const float x = pick(x1, x2, hsnap);
        const float y = pick(y1, y2, vsnap);
        if (Place_Free(self, x, y))
        {
            // The position is set only after Place_Free accepted it, so the failed attempts never
            // move the instance.
            self->SetPosition(x, y);
            return;
        }
    }
}

GAME_BUILTIN(move_wrap)
{
    (void)result, (void)other;
    if (!Function_ArgCountIs("move_wrap", 3, argc)) return;
    bool horizontal = Arg_GetBool(args, 0);
    bool vertical = Arg_GetBool(args, 1);
    float margin = Arg_GetFloat(args, 2);
    if (!Instance_IsInstance(self) || !CurrentRoom) return;
    const float width = static_cast<float>(CurrentRoom->width),
                height = static_cast<float>(CurrentRoom->height);
    if (horizontal)
    {
        // One wrap shifts by the room size plus twice the margin. With width 640 and margin 16, x
        // = -20 becomes 640 - 20 + 32 = 652, which is not above 656, so the next test does not
        // send it back. From the right, 660 becomes 660 - 640 - 32 = -12. A call wraps once,
        // however far out the instance is.
        if (self->x < -margin) self->SetPosition(width + self->x + 2.0f * margin, self->y);
        if (self->x > width + margin) self->SetPosition(self->x - width - 2.0f * margin, self->y);
    }
    if (vertical)
    {
        // The vertical wrap reads self->x again, so it keeps the x that the horizontal wrap may
        // just have set.
        if (self->y < -margin) self->SetPosition(self->x, height + self->y + 2.0f * margin);
        if (self->y > height + margin) self->SetPosition(self->x, self->y - height - 2.0f * margin);
    }
}

GAME_BUILTIN(path_start)
{
    (void)result, (void)other;
    if (!Function_ArgCountIs("path_start", 4, argc)) return;
    int32_t path = Arg_GetInt32(args, 0);
    float speed = Arg_GetFloat(args, 1);
    int32_t endAction = Arg_GetInt32(args, 2);
    bool absolute = Arg_GetBool(args, 3);
    // The script says absolute, while StartPath takes the opposite flag, hence the negation.
    if (Instance_IsInstance(self)) self->StartPath(path, speed, 1.0f, 0.0f, !absolute, endAction);
}

GAME_BUILTIN(path_end)
{
    (void)result, (void)other, (void)args;
    if (!Function_ArgCountIs("path_end", 0, argc)) return;
    // A path is ended by starting path -1 at speed 0, so both built-ins go through the same
    // StartPath.
    if (Instance_IsInstance(self)) self->StartPath(-1, 0.0f, 1.0f, 0.0f, false, 0);
}

// ---- Room and game built-ins ------------------------------------------------------------------

GAME_BUILTIN(room_goto)
{
    (void)result, (void)self, (void)other;
    if (!Function_ArgCountIs("room_goto", 1, argc)) return;
    Room_Goto(Arg_GetInt32(args, 0));
}

GAME_BUILTIN(room_goto_next)
{
    (void)result, (void)self, (void)other, (void)args;
    if (!Function_ArgCountIs("room_goto_next", 0, argc)) return;
    Room_GotoNext();
}

GAME_BUILTIN(room_goto_previous)
{
    (void)result, (void)self, (void)other, (void)args;
    if (!Function_ArgCountIs("room_goto_previous", 0, argc)) return;
    Room_GotoPrevious();
}

GAME_BUILTIN(room_restart)
{
    (void)result, (void)self, (void)other, (void)args;
    if (!Function_ArgCountIs("room_restart", 0, argc)) return;
    Room_Restart();
}

GAME_BUILTIN(room_next)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("room_next", 1, argc)) return;
    int32_t room = Arg_GetInt32(args, 0);
    // Answers -1 both for a room that does not exist and for the last one. The checks come first,
    // so Room_Next is asked only about a room that has a successor.
    double next = Room_Exists(room) && room != Room_Last() ? Room_Next(room) : -1;
    SetReal(result, next);
}

GAME_BUILTIN(room_previous)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("room_previous", 1, argc)) return;
    int32_t room = Arg_GetInt32(args, 0);
    // The mirror of room_next: the first room and an unknown room both give -1.
    double previous = Room_Exists(room) && room != Room_First() ? Room_Previous(room) : -1;
    SetReal(result, previous);
}

GAME_BUILTIN(game_end)
{
    (void)result, (void)self, (void)other;
    // No count check here: the exit code is optional, and Game_EndDirect looks at argc itself.
    Game_EndDirect(argc, args);
}

GAME_BUILTIN(game_restart)
{
    (void)result, (void)self, (void)other, (void)args;
    if (!Function_ArgCountIs("game_restart", 0, argc)) return;
    Game_Restart();
}

// Saving is done at once; a load is queued for the start of the next step.
GAME_BUILTIN(game_save)
{
    (void)result, (void)self, (void)other;
    if (!Function_ArgCountIs("game_save", 1, argc)) return;
    GameSave_ToFile(Arg_GetString(args, 0));
}

GAME_BUILTIN(game_load)
{
    (void)result, (void)self, (void)other;
    if (!Function_ArgCountIs("game_load", 1, argc)) return;
    GameLoad_FromFile(Arg_GetString(args, 0));
}

GAME_BUILTIN(game_save_buffer)
{
    (void)result, (void)self, (void)other;
    if (!Function_ArgCountIs("game_save_buffer", 1, argc)) return;
    GameSave_ToBuffer(Arg_GetInt32(args, 0));
}

GAME_BUILTIN(game_load_buffer)
{
    (void)result, (void)self, (void)other;
    if (!Function_ArgCountIs("game_load_buffer", 1, argc)) return;
    GameLoad_FromBuffer(Arg_GetInt32(args, 0));
}

GAME_BUILTIN(sleep)
{
    (void)result, (void)self, (void)other;
    if (!Function_ArgCountIs("sleep", 1, argc)) return;
    // The value is widened to 64 bits before it is multiplied by 1000. A sleep of 3000000 ms makes
    // 3000000000, which does not fit in an int32. Zero and negative times return at once.
    int64_t milliseconds = Arg_GetInt32(args, 0);
    if (milliseconds > 0) Timing_SleepPrecise(milliseconds * 1000);
}

GAME_BUILTIN(transition_define)
{
    (void)self, (void)other, (void)args;
    if (!Function_ArgCountIs("transition_define", 2, argc)) return;
    // The arguments are counted but not read, and the answer is -1 whatever they hold.
    // transition_exists below works the same way.
    SetReal(result, -1.0);
}

GAME_BUILTIN(transition_exists)
{
    (void)self, (void)other, (void)args;
    if (!Function_ArgCountIs("transition_exists", 1, argc)) return;
    SetReal(result, -1.0);
}

// ---- Collision, position and distance queries, and the geometric tests -------------------------
// Ids come back as reals, -4 for none; the searches are the instance queries of Run_Command.

namespace
{
// Unlike SetInstanceResult this does not ask ObjectModel(): the collision and position queries
// give a number in either case.
void SetInstance(ScriptValue* result, const CInstance* instance)
{
    SetReal(result, instance ? static_cast<double>(instance->id) : NOONE);
}

void SetAnswer(ScriptValue* result, bool answer)
{
    SetReal(result, answer ? 1.0 : 0.0);
}

// -1 and -2 name the calling and the other instance (place_meeting, position_meeting).
int32_t ResolveSelfOther(int32_t target, const CInstance* self, const CInstance* other)
{
    // The id replaces the special target because the query behind it receives a single number and
    // could not tell who other is. When the pointer is no instance, the special number is passed
    // on unchanged.
    if (target == TARGET_SELF) return Instance_IsInstance(self) ? self->id : target;
    if (target == TARGET_OTHER) return Instance_IsInstance(other) ? other->id : target;
    return target;
}

// The destination list and the ordered flag, read in argument order.
struct ListArgs
{
    int32_t listId;
    bool ordered;
};

// The list forms: the query fills a temporary list; the destination receives the matches'
// ids, nearest to the reference point first when ordered. The result is the match count; a
// destination that does not exist leaves everything untouched.
template <typename Query>
void ListForm(ScriptValue* result, ListArgs listArgs, float refX, float refY, Query&& query)
{
    const bool ordered = listArgs.ordered;
    // The destination is looked up before the query runs, so a bad list id costs no search.
    CDS_List* destination = DsList_Get(listArgs.listId);
    if (!destination) return;
    // A separate list keeps items already in the destination out of the count and out of the sort.
    // The destination is not cleared, so repeated calls gather their matches in it.
    CDS_List found;
    query(&found);
    const int32_t count = found.Size();
    // The query stores instance pointers. They are kept as pointers until the order is settled,
    // because sorting needs each instance's position, and are turned into ids only when they are
    // added to the destination.
    std::vector<const CInstance*> matches;
    matches.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        matches.push_back(static_cast<const CInstance*>(found.GetItem(i)->ptr));
    if (ordered)
    {
        auto distance = [&](const CInstance* instance)
        {
            // Compares squared distances, as the square root would not change the order: offsets
            // of 3 and 4 give 25. The distance is taken to the instance's own x and y, not to its
            // box or mask.
            const double dx = static_cast<double>(instance->x) - refX,
                         dy = static_cast<double>(instance->y) - refY;
            return dx * dx + dy * dy;
        };
        // The sort is stable, so instances at the same distance keep the order in which the query
        // found them. Without the ordered flag that order is kept for the whole list.
        std::stable_sort(matches.begin(), matches.end(),
                         [&](const CInstance* a, const CInstance* b) { return distance(a) < distance(b); });
    }
    for (const CInstance* instance : matches)
    {
        ScriptValue id;
        ScriptValue_SetReal(&id, static_cast<double>(instance->id));
        destination->Add(&id);
    }
    // No match answers 0 and adds nothing, which differs from a missing destination, where the
    // result is not written at all.
    SetReal(result, static_cast<double>(count));
}

// The shape arguments every collision built-in shares after its coordinates.
struct ShapeFlags
{
    int32_t target;
    bool precise;
    bool notme;
};

ShapeFlags ReadShapeFlags(const ScriptValue* args, int first)
{
    // Braces fix the evaluation from left to right. In a plain function call the order of the
    // three conversions would be unspecified, and with it which unreadable argument is reported
    // first.
    return ShapeFlags{Arg_GetInt32(args, first), Arg_GetBool(args, first + 1), Arg_GetBool(args, first + 2)};
}

// The searches of a shape given by two points (x1, y1)-(x2, y2): the rectangle, the ellipse
// inscribed in it and the line.
using TwoPointQuery = CInstance* (*)(CInstance*, float, float, float, float, int32_t, bool, bool, CDS_List*);

// x1, y1, x2, y2, then the flags: the first match's id.
void TwoPointShape(const char* name, TwoPointQuery query, ScriptValue* result, CInstance* self, int argc,
                   ScriptValue* args)
{
    if (!Function_ArgCountIs(name, 7, argc)) return;
    const float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1);
    const float x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    const ShapeFlags f = ReadShapeFlags(args, 4);
    // With null in the list's place the query's return value is the answer, and a null instance
    // becomes -4.
    SetInstance(result, query(self, x1, y1, x2, y2, f.target, f.precise, f.notme, nullptr));
}

// The same, then the list and the ordered flag: the matches ordered by their distance from the
// middle of the two points, or from the first point when fromFirst (the line's start).
void TwoPointShapeList(const char* name, TwoPointQuery query, bool fromFirst, ScriptValue* result,
                       CInstance* self, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs(name, 9, argc)) return;
    const float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1);
    const float x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    const ShapeFlags f = ReadShapeFlags(args, 4);
    // For the corners (0, 0) and (10, 20) the reference is the middle, (5, 10). For a line it is
    // the first point, so an ordered list runs from the line's start outwards.
    const float refX = fromFirst ? x1 : (x1 + x2) * 0.5f, refY = fromFirst ? y1 : (y1 + y2) * 0.5f;
    // The query is passed as a lambda so that ListForm can test the destination before anything is
    // searched. The lambda's return value is not needed, since the matches arrive through the
    // list.
    ListForm(result, ListArgs{Arg_GetInt32(args, 7), Arg_GetBool(args, 8)}, refX, refY,
             [&](CDS_List* list) { query(self, x1, y1, x2, y2, f.target, f.precise, f.notme, list); });
}

// ---- Geometry ----------------------------------------------------------------------------------

bool PointInCircle(float px, float py, float cx, float cy, float r)
{
    // The border belongs to the circle: a point 3 across and 4 down from the centre is at distance
    // 5 and lies inside for r = 5. A negative radius holds no point.
    const float dx = px - cx, dy = py - cy;
    const float distance = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    return r >= distance;
}

// Answers 0 for no contact, 1 for a rectangle wholly inside the circle and 2 for a partial
// overlap. The rectangle and triangle tests below use the same three codes.
int32_t RectangleInCircle(float x1, float y1, float x2, float y2, float cx, float cy, float r)
{
    const float r2 = r * r;
    auto squared = [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy); };
    // Clamping the centre to the rectangle gives the rectangle's nearest point, which relies on x1
    // <= x2 and y1 <= y2. For (0, 0)-(10, 10) and a circle at (13, 5) with r = 5, the nearest
    // point is (10, 5) and its squared distance 9 is within 25, so they meet. The corner (0, 0) is
    // at 194, so the answer is 2.
    const float nx = std::min(x2, std::max(x1, cx)), ny = std::min(y2, std::max(y1, cy));
    if (squared(nx, ny) > r2) return 0;
    // A circle is convex, so four corners inside it mean that the whole rectangle is inside.
    const bool inside =
        squared(x1, y1) <= r2 && squared(x2, y1) <= r2 && squared(x2, y2) <= r2 && squared(x1, y2) <= r2;
    return inside ? 1 : 2;
}

int32_t RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2,
                             float dy2)
{
    // Both rectangles are put in order first, so their corners may be given in any order. The
    // comparisons below depend on low values coming first.
    if (sx1 > sx2) std::swap(sx1, sx2);
    if (sy1 > sy2) std::swap(sy1, sy2);
    if (dx1 > dx2) std::swap(dx1, dx2);
    if (dy1 > dy2) std::swap(dy1, dy2);
    // Only the first rectangle inside the second gives 1. When the second lies inside the first,
    // neither test below applies to it and the answer is 2.
    if (sx1 >= dx1 && sx2 <= dx2 && sy1 >= dy1 && sy2 <= dy2) return 1;
    // The comparisons are strict, so touching edges count as overlap: (0, 0)-(10, 10) against (10,
    // 0)-(20, 10) answers 2.
    if (sx2 < dx1 || sx1 > dx2 || sy2 < dy1 || sy1 > dy2) return 0;
    return 2;
}

int32_t RectangleInTriangle(float x1, float y1, float x2, float y2, const float tx[3], const float ty[3])
{
    // The corners go around the rectangle from (x1, y1). Coordinates are used as given, since
    // neither the corner count nor the projections need x1 to be the smaller one.
    const float rx[4] = {x1, x2, x2, x1}, ry[4] = {y1, y1, y2, y2};
    int inside = 0;
    for (int i = 0; i < 4; ++i)
        if (PointInTriangle(rx[i], ry[i], tx[0], ty[0], tx[1], ty[1], tx[2], ty[2])) ++inside;
    if (inside == 4) return 1;
    // One to three corners inside already prove a partial overlap. With none inside the shapes may
    // still cross, for example when the triangle lies wholly within the rectangle, so the axis
    // test has to decide.
    if (inside > 0) return 2;
    // Separating axes: x, y and the normal of each triangle edge.
    float axisX[5] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f}, axisY[5] = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    for (int e = 0; e < 3; ++e)
    {
        // The modulo joins the last vertex back to the first, so the third edge is covered too.
        const int n = (e + 1) % 3;
        // The normal is the edge turned by a quarter: the edge from (0, 0) to (4, 0) gives the
        // axis (0, 4). It is not scaled to length 1, because both shapes are projected on the same
        // axis and only the order of the values counts.
        axisX[2 + e] = -(ty[n] - ty[e]);
        axisY[2 + e] = tx[n] - tx[e];
    }
    for (int a = 0; a < 5; ++a)
    {
        // Each shape is reduced to the interval it covers on the axis. The first corner starts
        // both ends of it, and the loop widens it with the others.
        float rMin = rx[0] * axisX[a] + ry[0] * axisY[a], rMax = rMin;
        for (int i = 1; i < 4; ++i)
        {
            const float p = rx[i] * axisX[a] + ry[i] * axisY[a];
            rMin = std::min(rMin, p);
            rMax = std::max(rMax, p);
        }
        float tMin = tx[0] * axisX[a] + ty[0] * axisY[a], tMax = tMin;
        for (int i = 1; i < 3; ++i)
        {
            const float p = tx[i] * axisX[a] + ty[i] * axisY[a];
            tMin = std::min(tMin, p);
            tMax = std::max(tMax, p);
        }
        // One axis with a gap proves that the shapes are apart. Equality counts as a gap, so a
        // rectangle that only touches the triangle answers 0 here, unlike the test of two
        // rectangles. Two equal vertices give a zero axis where every projection is 0, which also
        // ends in 0.
        if (rMax <= tMin || rMin >= tMax) return 0;
    }
    // No axis separates two convex shapes, so they overlap even though no corner of the rectangle
    // was inside the triangle.
    return 2;
}

// position_meeting's tree search: the first live game instance of the target whose mask
// holds the point ends the search.
struct PositionMeetingQuery
{
    int32_t target;
    float x, y;
    // Stays false unless the callback accepts an instance, so a search without hits needs no
    // further handling.
    bool found = false;
};

// Called by the tree search for each candidate. Returning true rejects the candidate and lets the
// search go on; returning false ends it, after found was set.
bool PositionMeeting_Hit(CInstance* hit, void* user)
{
    auto* query = static_cast<PositionMeetingQuery*>(user);
    if (!hit || !hit->IsLive() || hit->objectKind != OBJECT_KIND_INSTANCE) return true;
    const int32_t target = query->target;
    // A target at or above INSTANCE_ID_FIRST must equal the candidate's id. Otherwise TARGET_ALL
    // accepts any candidate, and an object index accepts its own instances first and then those of
    // objects that have it as an ancestor.
    if (target >= INSTANCE_ID_FIRST)
    {
        if (hit->id != target) return true;
    }
    else if (target != TARGET_ALL && hit->object_index != target)
    {
        const CObjectPN* record = hit->ObjectRecord();
        if (!record || !record->HasAncestor(target)) return true;
    }
    // Being returned by the tree search is not enough. The exact point kept in the query, not the
    // floored pixel, is tested against the instance last, after the cheaper checks.
    if (!hit->CollisionPoint(query->x, query->y, true)) return true;
    query->found = true;
    return false;
}

// The tree is searched with the pixel that holds the point (floored, as the boxes' integer
// edges need) and the point itself is tested, so the answer is the list scan's.
bool PositionMeeting(float x, float y, int32_t target)
{
    // Three outcomes follow from the mode: -1 answers false without a search, 1 uses the tree, and
    // any other value falls through to the list scan at the end. A tree that is not in use is
    // given 2 and so takes the scan.
    const int32_t mode = CollisionTree_InUse ? CollisionTree_Prepare(target, nullptr) : 2;
    if (mode == -1) return false;
    if (mode == 1)
    {
        CollisionTree_Flush();
        // When there is no tree even though the mode asked for one, control leaves the block and
        // the list scan answers.
        if (CollisionTree_Get())
        {
            // Floor and a plain cast differ below zero: -0.5 belongs to pixel -1, while a cast
            // would give 0. Coordinates outside the int32 range are saturated rather than wrapped.
            const int32_t px = Real_SaturateToInt32(std::floor(static_cast<double>(x)));
            const int32_t py = Real_SaturateToInt32(std::floor(static_cast<double>(y)));
            PositionMeetingQuery query{target, x, y};
            // The search area is one pixel, with the same column and row at both ends. The query
            // object lives on this stack frame, which is enough because the result is read right
            // after the search returns.
            CollisionTree_Search(RTreeRect{px, py, px, py}, PositionMeeting_Hit, &query);
            return query.found;
        }
    }
    return Position_Meeting(x, y, target);
}

// The gap between two boxes: zero on an axis where they overlap.
float BoxDistance(const CInstance* a, const CInstance* b)
{
    // Works on one axis. With a ending at 10 and b starting at 15 the gap is 5; with b ending at
    // -3 and a starting at 0 it is -3. The sign does no harm, as both gaps are squared. The
    // subtraction is done in 64 bits because the difference of two int32 edges can overflow.
    auto gap = [](int32_t aLow, int32_t aHigh, int32_t bLow, int32_t bHigh)
    {
        const int64_t after = static_cast<int64_t>(bLow) - aHigh;
        if (after > 0) return static_cast<float>(after);
        const int64_t before = static_cast<int64_t>(bHigh) - aLow;
        return before < 0 ? static_cast<float>(before) : 0.0f;
    };
    const float gx = gap(a->bbox_left, a->bbox_right, b->bbox_left, b->bbox_right);
    const float gy = gap(a->bbox_top, a->bbox_bottom, b->bbox_top, b->bbox_bottom);
    // Boxes apart on one axis only give that axis's gap; a diagonal gap of 3 and 4 gives 5. The
    // stored boxes are read as they are, so the caller refreshes both beforehand.
    return std::sqrt(gx * gx + gy * gy);
}
} // namespace

// Writes the point as point 1 plus v times the edge to point 2 plus u times the edge to point 3,
// and accepts it when the weights fit. For (0, 0), (4, 0), (0, 4) and the point (1, 1) the
// denominator is 256 and both weights are 64 / 256 = 0.25. The vertices may run in either
// direction.
bool PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3)
{
    const float ax = x2 - x1, ay = y2 - y1, bx = x3 - x1, by = y3 - y1, wx = px - x1, wy = py - y1;
    const float aa = ax * ax + ay * ay, ab = ax * bx + ay * by, bb = bx * bx + by * by;
    const float wa = wx * ax + wy * ay, wb = wx * bx + wy * by;
    const float denominator = aa * bb - ab * ab;
    // Zero means that the three points lie on one line or coincide. Such a triangle holds no
    // point, and the division below is avoided.
    if (denominator == 0.0f) return false;
    const float inv = 1.0f / denominator;
    const float u = (aa * wb - wa * ab) * inv;
    const float v = (wa * bb - wb * ab) * inv;
    // The two edges that meet at point 1 belong to the triangle, while the edge between points 2
    // and 3 does not. In the example above, (2, 2) has weights 0.5 and 0.5 and is outside.
    return u >= 0.0f && v >= 0.0f && u + v < 1.0f;
}

// ---- Shape queries -------------------------------------------------------------------------------

GAME_BUILTIN(collision_point)
{
    (void)other;
    if (!Function_ArgCountIs("collision_point", 5, argc)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const ShapeFlags f = ReadShapeFlags(args, 2);
    SetInstance(result, Collision_Point(self, x, y, f.target, f.precise, f.notme, nullptr));
}

GAME_BUILTIN(collision_point_list)
{
    (void)other;
    if (!Function_ArgCountIs("collision_point_list", 7, argc)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const ShapeFlags f = ReadShapeFlags(args, 2);
    // The tested point is also the reference for the order, so an ordered list begins with the
    // instance whose origin is nearest to it.
    ListForm(result, ListArgs{Arg_GetInt32(args, 5), Arg_GetBool(args, 6)}, x, y,
             [&](CDS_List* list) { Collision_Point(self, x, y, f.target, f.precise, f.notme, list); });
}

GAME_BUILTIN(collision_rectangle)
{
    (void)other;
    TwoPointShape("collision_rectangle", Collision_Rectangle, result, self, argc, args);
}

GAME_BUILTIN(collision_rectangle_list)
{
    (void)other;
    TwoPointShapeList("collision_rectangle_list", Collision_Rectangle, false, result, self, argc, args);
}

GAME_BUILTIN(collision_circle)
{
    (void)other;
    if (!Function_ArgCountIs("collision_circle", 6, argc)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1), r = Arg_GetFloat(args, 2);
    const ShapeFlags f = ReadShapeFlags(args, 3);
    // A circle is searched as the ellipse inscribed in its square: centre 50 and radius 10 give
    // the limits 40 and 60 on that axis.
    SetInstance(result,
                Collision_Ellipse(self, x - r, y - r, x + r, y + r, f.target, f.precise, f.notme, nullptr));
}

GAME_BUILTIN(collision_circle_list)
{
    (void)other;
    if (!Function_ArgCountIs("collision_circle_list", 8, argc)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1), r = Arg_GetFloat(args, 2);
    const ShapeFlags f = ReadShapeFlags(args, 3);
    // Sorts from the centre of the circle, which is the same as the middle of the square's two
    // corners.
    ListForm(result, ListArgs{Arg_GetInt32(args, 6), Arg_GetBool(args, 7)}, x, y,
             [&](CDS_List* list)
             { Collision_Ellipse(self, x - r, y - r, x + r, y + r, f.target, f.precise, f.notme, list); });
}

GAME_BUILTIN(collision_ellipse)
{
    (void)other;
    TwoPointShape("collision_ellipse", Collision_Ellipse, result, self, argc, args);
}

GAME_BUILTIN(collision_ellipse_list)
{
    (void)other;
    TwoPointShapeList("collision_ellipse_list", Collision_Ellipse, false, result, self, argc, args);
}

GAME_BUILTIN(collision_line)
{
    (void)other;
    TwoPointShape("collision_line", Collision_Line, result, self, argc, args);
}

GAME_BUILTIN(collision_line_list)
{
    (void)other;
    TwoPointShapeList("collision_line_list", Collision_Line, true, result, self, argc, args);
}

// ---- Instance and position queries ---------------------------------------------------------------

GAME_BUILTIN(instance_place)
{
    (void)other;
    if (!Function_ArgCountIs("instance_place", 3, argc)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    SetInstance(result, Instance_Place(self, x, y, Arg_GetInt32(args, 2), nullptr));
}

GAME_BUILTIN(instance_place_list)
{
    (void)other;
    if (!Function_ArgCountIs("instance_place_list", 5, argc)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const int32_t target = Arg_GetInt32(args, 2);
    // Distances are measured from the position being tried, not from where the calling instance
    // stands now.
    ListForm(result, ListArgs{Arg_GetInt32(args, 3), Arg_GetBool(args, 4)}, x, y,
             [&](CDS_List* list) { Instance_Place(self, x, y, target, list); });
}

GAME_BUILTIN(instance_position)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("instance_position", 3, argc)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    SetInstance(result, Instance_Position(x, y, Arg_GetInt32(args, 2), nullptr));
}

GAME_BUILTIN(instance_position_list)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("instance_position_list", 5, argc)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const int32_t target = Arg_GetInt32(args, 2);
    ListForm(result, ListArgs{Arg_GetInt32(args, 3), Arg_GetBool(args, 4)}, x, y,
             [&](CDS_List* list) { Instance_Position(x, y, target, list); });
}

GAME_BUILTIN(place_meeting)
{
    if (!Function_ArgCountIs("place_meeting", 3, argc)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const int32_t target = Arg_GetInt32(args, 2);
    // Noone is answered here with false, so the special number does not reach the search as if it
    // were a target.
    if (target == TARGET_NOONE)
    {
        SetAnswer(result, false);
        return;
    }
    SetAnswer(result, Place_Meeting(self, x, y, ResolveSelfOther(target, self, other)));
}

GAME_BUILTIN(place_free)
{
    (void)other;
    if (!Function_ArgCountIs("place_free", 2, argc)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    SetAnswer(result, Place_Free(self, x, y));
}

GAME_BUILTIN(place_empty)
{
    (void)other;
    if (!Function_ArgCountIs("place_empty", 3, argc)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    SetAnswer(result, Place_Empty(self, x, y, Arg_GetInt32(args, 2)));
}

GAME_BUILTIN(position_empty)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("position_empty", 2, argc)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    // Empty means that no instance at all holds the point, so the meeting query is run for all
    // instances and its answer is turned round.
    SetAnswer(result, !Position_Meeting(x, y, TARGET_ALL));
}

GAME_BUILTIN(position_meeting)
{
    if (!Function_ArgCountIs("position_meeting", 3, argc)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    // Self and other become ids before the search, because PositionMeeting_Hit compares its target
    // only with ids, objects and TARGET_ALL.
    const int32_t target = ResolveSelfOther(Arg_GetInt32(args, 2), self, other);
    ScriptValue_Release(result);
    // This answer is stored as a boolean value, while place_meeting and the other tests through
    // SetAnswer give the real numbers 1 and 0.
    ScriptValue_SetBool(result, PositionMeeting(x, y, target));
}

GAME_BUILTIN(place_snapped)
{
    (void)other;
    if (!Function_ArgCountIs("place_snapped", 2, argc)) return;
    const double snaps[2] = {Arg_GetReal(args, 0), Arg_GetReal(args, 1)};
    if (!Instance_IsInstance(self)) return;
    const double coordinates[2] = {self->x, self->y};
    bool snapped = true;
    for (int i = 0; i < 2; ++i)
    {
        // An axis whose snap is zero, negative or not a number is ignored, and the negated
        // comparison catches the last case too. With both axes ignored the answer is true.
        if (!(snaps[i] > 0.0)) continue;
        const double n = std::nearbyint(coordinates[i] / snaps[i]);
        // Compares with the nearest multiple and allows for small float errors. With a snap of 16,
        // x = 32.0005 is off by 0.0005 and counts as snapped, while 33 is off by 1 and does not.
        if (std::fabs(coordinates[i] - n * snaps[i]) >= 0.001) snapped = false;
    }
    SetAnswer(result, snapped);
}

GAME_BUILTIN(distance_to_point)
{
    (void)other;
    if (!Function_ArgCountIs("distance_to_point", 2, argc)) return;
    const float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    if (!Instance_IsInstance(self)) return;
    // The box is brought up to date before its edges are read, as the instance may have moved
    // since it was last computed.
    self->RefreshBoundingBox();
    // Zero while the value lies within the edges. For a box from 10 to 20, the value 25 gives 5
    // and the value 4 gives -6; squaring removes the sign.
    auto gap = [](float v, int32_t low, int32_t high)
    {
        const double d = v;
        if (d > high) return d - high;
        if (d < low) return d - low;
        return 0.0;
    };
    const double dx = gap(x, self->bbox_left, self->bbox_right),
                 dy = gap(y, self->bbox_top, self->bbox_bottom);
    SetReal(result, std::sqrt(dx * dx + dy * dy));
}

GAME_BUILTIN(distance_to_object)
{
    if (!Function_ArgCountIs("distance_to_object", 1, argc)) return;
    const int32_t target = Arg_GetInt32(args, 0);
    // The starting value is also the answer when the target has no other live instance or the
    // caller is no instance. A real distance above 1000000 is reported as 1000000 too.
    float best = 1000000.0f;
    if (Instance_IsInstance(self))
    {
        self->RefreshBoundingBox();
        WithIterator it;
        for (it.Begin(target, self, other, false); CInstance* instance = it.Current(); it.Advance())
        {
            // The caller may belong to the target itself, for example when it asks about its own
            // object. Its distance to itself is 0 and would hide all the others.
            if (instance == self || !instance->IsLive()) continue;
            // BoxDistance reads the stored edges, so each candidate's box is refreshed just before
            // it is measured.
            instance->RefreshBoundingBox();
            best = std::min(best, BoxDistance(self, instance));
        }
    }
    SetReal(result, best);
}

// ---- Geometric tests -----------------------------------------------------------------------------

GAME_BUILTIN(point_in_rectangle)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("point_in_rectangle", 6, argc)) return;
    float v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = Arg_GetFloat(args, i);
    // The order is point, first corner, second corner, and all four edges belong to the rectangle.
    // The corners are not sorted, so a first corner to the right of or below the second matches
    // nothing.
    SetAnswer(result, v[0] >= v[2] && v[4] >= v[0] && v[1] >= v[3] && v[5] >= v[1]);
}

GAME_BUILTIN(point_in_triangle)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("point_in_triangle", 8, argc)) return;
    float v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = Arg_GetFloat(args, i);
    SetAnswer(result, PointInTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
}

GAME_BUILTIN(point_in_circle)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("point_in_circle", 5, argc)) return;
    float v[5];
    for (int i = 0; i < 5; ++i)
        v[i] = Arg_GetFloat(args, i);
    SetAnswer(result, PointInCircle(v[0], v[1], v[2], v[3], v[4]));
}

GAME_BUILTIN(rectangle_in_rectangle)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("rectangle_in_rectangle", 8, argc)) return;
    float v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = Arg_GetFloat(args, i);
    SetReal(result, RectangleInRectangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
}

GAME_BUILTIN(rectangle_in_triangle)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("rectangle_in_triangle", 10, argc)) return;
    float v[10];
    for (int i = 0; i < 10; ++i)
        v[i] = Arg_GetFloat(args, i);
    // After the four rectangle values the vertices come as x, y pairs, which are split here into
    // the two arrays the test expects.
    const float tx[3] = {v[4], v[6], v[8]}, ty[3] = {v[5], v[7], v[9]};
    SetReal(result, RectangleInTriangle(v[0], v[1], v[2], v[3], tx, ty));
}

GAME_BUILTIN(rectangle_in_circle)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("rectangle_in_circle", 7, argc)) return;
    float v[7];
    for (int i = 0; i < 7; ++i)
        v[i] = Arg_GetFloat(args, i);
    SetReal(result, RectangleInCircle(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
}

// ---- Motion planning built-ins -----------------------------------------------------------------
// The planners act on the calling instance; the _object forms test against one object or
// instance id. The path forms report a missing path and leave the result as preset.

namespace
{
// Passed as the target by the planner forms that have no object argument.
constexpr int32_t MOTION_ANY_INSTANCE = -3;
constexpr const char* MISSING_PATH = "Trying to assign to a non-existing path.";

CPath* PathForPlanner(int32_t index)
{
    // Both the planners and mp_grid_path get their path here, so a missing one is reported with
    // the same message. Null tells the caller to stop without writing a result.
    if (!Path_Exists(index))
    {
        Error_ReportAction(MISSING_PATH, false);
        return nullptr;
    }
    return Path_Get(index);
}

using MotionStep = bool (*)(CInstance*, float, float, float, int32_t, bool);

// x goal, y goal, step size, then check all or the object.
void PlannerStep(const char* name, MotionStep step, bool objectForm, ScriptValue* result, CInstance* self, int argc,
                 ScriptValue* args)
{
    if (!Function_ArgCountIs(name, 4, argc)) return;
    const float gx = Arg_GetFloat(args, 0), gy = Arg_GetFloat(args, 1), size = Arg_GetFloat(args, 2);
    // The fourth argument has two meanings. In the object form it names what to avoid, and the all
    // flag is fixed to true; in the other form it is the flag itself, and the target is any
    // instance.
    const int32_t object = objectForm ? Arg_GetInt32(args, 3) : MOTION_ANY_INSTANCE;
    const bool all = objectForm ? true : Arg_GetBool(args, 3);
    if (!Instance_IsInstance(self)) return;
    SetReal(result, step(self, gx, gy, size, object, all) ? 1.0 : 0.0);
}

// path, x goal, y goal, step size, [factor,] then check all or the object.
void PlannerPath(const char* name, bool potential, bool objectForm, ScriptValue* result, CInstance* self, int argc,
                 ScriptValue* args)
{
    // The potential form has one argument more, the factor, which moves the last argument from
    // index 4 to index 5. Reading it at count - 1 serves both forms.
    const int count = potential ? 6 : 5;
    if (!Function_ArgCountIs(name, count, argc)) return;
    // Every argument is converted before the path is looked up: a script object's valueOf, run
    // by a conversion, may delete the path.
    const int32_t index = Arg_GetInt32(args, 0);
    const float gx = Arg_GetFloat(args, 1), gy = Arg_GetFloat(args, 2), size = Arg_GetFloat(args, 3);
    // The linear form has no factor; the 1 is a filler that Motion_LinearPath is not given.
    const float factor = potential ? Arg_GetFloat(args, 4) : 1.0f;
    const int32_t object = objectForm ? Arg_GetInt32(args, count - 1) : MOTION_ANY_INSTANCE;
    const bool all = objectForm ? true : Arg_GetBool(args, count - 1);
    CPath* path = PathForPlanner(index);
    if (!path) return;
    if (!Instance_IsInstance(self)) return;
    // The planner works on the path that was passed in, and the result tells only whether it
    // succeeded.
    const bool done = potential ? Motion_PotentialPath(self, path, gx, gy, size, factor, object, all)
                                : Motion_LinearPath(self, path, gx, gy, size, object, all);
    SetReal(result, done ? 1.0 : 0.0);
}

// The grid of the first argument, null (nothing done) for a missing one. The grid built-ins
// with more arguments convert them all before they look the grid up: a script object's
// valueOf, run by a conversion, may destroy the grid.
CGrid* GridArgument(ScriptValue* args)
{
    return MPGrid_Get(Arg_GetInt32(args, 0));
}
} // namespace

GAME_BUILTIN(mp_linear_step)
{
    (void)other;
    PlannerStep("mp_linear_step", Motion_LinearStep, false, result, self, argc, args);
}

GAME_BUILTIN(mp_linear_step_object)
{
    (void)other;
    PlannerStep("mp_linear_step_object", Motion_LinearStep, true, result, self, argc, args);
}

GAME_BUILTIN(mp_potential_step)
{
    (void)other;
    PlannerStep("mp_potential_step", Motion_PotentialStep, false, result, self, argc, args);
}

GAME_BUILTIN(mp_potential_step_object)
{
    (void)other;
    PlannerStep("mp_potential_step_object", Motion_PotentialStep, true, result, self, argc, args);
}

GAME_BUILTIN(mp_linear_path)
{
    (void)other;
    PlannerPath("mp_linear_path", false, false, result, self, argc, args);
}

GAME_BUILTIN(mp_linear_path_object)
{
    (void)other;
    PlannerPath("mp_linear_path_object", false, true, result, self, argc, args);
}

GAME_BUILTIN(mp_potential_path)
{
    (void)other;
    PlannerPath("mp_potential_path", true, false, result, self, argc, args);
}

GAME_BUILTIN(mp_potential_path_object)
{
    (void)other;
    PlannerPath("mp_potential_path_object", true, true, result, self, argc, args);
}

GAME_BUILTIN(mp_potential_settings)
{
    (void)result, (void)self, (void)other;
    if (!Function_ArgCountIs("mp_potential_settings", 4, argc)) return;
    // Read in order, so that of several unreadable arguments the first is the one reported.
    const float maxRotation = Arg_GetFloat(args, 0);
    const float rotateStep = Arg_GetFloat(args, 1);
    const float aheadSteps = Arg_GetFloat(args, 2);
    const bool onSpot = Arg_GetBool(args, 3);
    Motion_SetPotentialSettings(maxRotation, rotateStep, aheadSteps, onSpot);
}

GAME_BUILTIN(mp_grid_create)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("mp_grid_create", 6, argc)) return;
    int32_t v[6];
    // The loop converts the six values in argument order. Written directly in the call to
    // MPGrid_Create, their order would be unspecified.
    for (int i = 0; i < 6; ++i)
        v[i] = Arg_GetInt32(args, i);
    SetReal(result, MPGrid_Create(v[0], v[1], v[2], v[3], v[4], v[5]));
}

GAME_BUILTIN(mp_grid_destroy)
{
    (void)result, (void)self, (void)other;
    if (!Function_ArgCountIs("mp_grid_destroy", 1, argc)) return;
    MPGrid_Destroy(Arg_GetInt32(args, 0));
}

GAME_BUILTIN(mp_grid_clear_all)
{
    (void)result, (void)self, (void)other;
    if (!Function_ArgCountIs("mp_grid_clear_all", 1, argc)) return;
    if (CGrid* grid = GridArgument(args)) grid->SetAll(GRID_CELL_FREE);
}

namespace
{
// Adding and clearing a cell differ only in the value stored: GRID_CELL_FORBIDDEN blocks it and
// GRID_CELL_FREE opens it. An unknown grid id is passed over without an error.
void GridCellBuiltin(const char* name, int32_t value, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs(name, 3, argc)) return;
    const int32_t id = Arg_GetInt32(args, 0), column = Arg_GetInt32(args, 1), row = Arg_GetInt32(args, 2);
    if (CGrid* grid = MPGrid_Get(id)) grid->SetCell(column, row, value);
}

void GridRectangleBuiltin(const char* name, int32_t value, int argc, ScriptValue* args)
{
    if (!Function_ArgCountIs(name, 5, argc)) return;
    const int32_t id = Arg_GetInt32(args, 0);
    int32_t v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = Arg_GetInt32(args, i + 1);
    // The four values go on in the order the script gave them, and this helper does not sort the
    // corners.
    if (CGrid* grid = MPGrid_Get(id)) grid->SetRectangle(v[0], v[1], v[2], v[3], value);
}
} // namespace

GAME_BUILTIN(mp_grid_add_cell)
{
    (void)result, (void)self, (void)other;
    GridCellBuiltin("mp_grid_add_cell", GRID_CELL_FORBIDDEN, argc, args);
}

GAME_BUILTIN(mp_grid_clear_cell)
{
    (void)result, (void)self, (void)other;
    GridCellBuiltin("mp_grid_clear_cell", GRID_CELL_FREE, argc, args);
}

GAME_BUILTIN(mp_grid_get_cell)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("mp_grid_get_cell", 3, argc)) return;
    const int32_t id = Arg_GetInt32(args, 0), column = Arg_GetInt32(args, 1), row = Arg_GetInt32(args, 2);
    const CGrid* grid = MPGrid_Get(id);
    // A missing grid answers as a forbidden cell, so a script that tests cells before moving
    // treats it as blocked.
    SetReal(result, grid ? grid->GetCell(column, row) : GRID_CELL_FORBIDDEN);
}

GAME_BUILTIN(mp_grid_add_rectangle)
{
    (void)result, (void)self, (void)other;
    GridRectangleBuiltin("mp_grid_add_rectangle", GRID_CELL_FORBIDDEN, argc, args);
}

GAME_BUILTIN(mp_grid_clear_rectangle)
{
    (void)result, (void)self, (void)other;
    GridRectangleBuiltin("mp_grid_clear_rectangle", GRID_CELL_FREE, argc, args);
}

GAME_BUILTIN(mp_grid_add_instances)
{
    (void)result;
    if (!Function_ArgCountIs("mp_grid_add_instances", 3, argc)) return;
    const int32_t id = Arg_GetInt32(args, 0), target = Arg_GetInt32(args, 1);
    const bool precise = Arg_GetBool(args, 2);
    CGrid* grid = MPGrid_Get(id);
    // The grid is looked up once, after the conversions, and the walk over the instances is
    // skipped when there is none.
    if (!grid) return;
    ForEachInTarget(target, self, other,
                    [&](CInstance* instance)
                    {
                        // The callback goes on after each instance, so the whole target is marked
                        // on the grid and not just the first match.
                        grid->AddInstance(instance, precise);
                        return true;
                    });
}

GAME_BUILTIN(mp_grid_path)
{
    (void)self, (void)other;
    if (!Function_ArgCountIs("mp_grid_path", 7, argc)) return;
    // The path's index first, as before; then the rest, all before the path and the grid are
    // looked up.
    const int32_t pathIndex = Arg_GetInt32(args, 1), id = Arg_GetInt32(args, 0);
    int32_t v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = Arg_GetInt32(args, i + 2);
    const bool diagonals = Arg_GetBool(args, 6);
    CPath* path = PathForPlanner(pathIndex);
    if (!path) return;
    CGrid* grid = MPGrid_Get(id);
    // Set before the grid is tested, so a missing grid answers 0, the same as no route found. A
    // missing path has already returned above with the result unwritten.
    SetReal(result, 0.0);
    if (!grid) return;
    SetReal(result, grid->FindPath(path, v[0], v[1], v[2], v[3], diagonals) ? 1.0 : 0.0);
}

GAME_BUILTIN(mp_grid_draw)
{
    (void)result, (void)self, (void)other;
    if (!Function_ArgCountIs("mp_grid_draw", 1, argc)) return;
    if (const CGrid* grid = GridArgument(args)) grid->Draw();
}

GAME_BUILTIN(mp_grid_to_ds_grid)
{
    (void)result, (void)self, (void)other;
    if (!Function_ArgCountIs("mp_grid_to_ds_grid", 2, argc)) return;
    // The first id is converted in a statement of its own, so it is read before the second one.
    const int32_t grid = Arg_GetInt32(args, 0);
    MPGrid_ToDsGrid(grid, Arg_GetInt32(args, 1));
}

// ---- Registration -------------------------------------------------------------------------------

void Function_Game_Register()
{
// A short alias to keep the table readable. It is undefined again after the table, so the name
// does not leak into later code.
#define ROW BUILTIN_ROW
    // Each number has to agree with the count its function passes to Function_ArgCountIs.
    // instance_destroy and game_end carry -1, as they read argc themselves. The table is static,
    // so it stays valid after this function has returned.
    static const BuiltinRow rows[] = {
        ROW(move_random, 2),
        ROW(place_free, 2),
        ROW(place_empty, 3),
        ROW(place_meeting, 3),
        ROW(place_snapped, 2),
        ROW(move_snap, 2),
        ROW(move_towards_point, 3),
        ROW(move_contact, 1),
        ROW(move_contact_solid, 2),
        ROW(move_contact_all, 2),
        ROW(move_outside_solid, 2),
        ROW(move_outside_all, 2),
        {"move_bounce", F_move_bounce_solid, 1}, // one function under two names
        ROW(move_bounce_solid, 1),
        ROW(move_bounce_all, 1),
        ROW(move_wrap, 3),
        ROW(motion_set, 2),
        ROW(motion_add, 2),
        ROW(distance_to_point, 2),
        ROW(distance_to_object, 1),
        ROW(path_start, 4),
        ROW(path_end, 0),
        ROW(mp_linear_step, 4),
        ROW(mp_linear_path, 5),
        ROW(mp_linear_step_object, 4),
        ROW(mp_linear_path_object, 5),
        ROW(mp_potential_settings, 4),
        ROW(mp_potential_step, 4),
        ROW(mp_potential_path, 6),
        ROW(mp_potential_step_object, 4),
        ROW(mp_potential_path_object, 6),
        ROW(mp_grid_create, 6),
        ROW(mp_grid_destroy, 1),
        ROW(mp_grid_clear_all, 1),
        ROW(mp_grid_clear_cell, 3),
        ROW(mp_grid_clear_rectangle, 5),
        ROW(mp_grid_add_cell, 3),
        ROW(mp_grid_get_cell, 3),
        ROW(mp_grid_add_rectangle, 5),
        ROW(mp_grid_add_instances, 3),
        ROW(mp_grid_path, 7),
        ROW(mp_grid_draw, 1),
        ROW(mp_grid_to_ds_grid, 2),
        ROW(collision_point, 5),
        ROW(collision_point_list, 7),
        ROW(collision_rectangle, 7),
        ROW(collision_rectangle_list, 9),
        ROW(collision_circle, 6),
        ROW(collision_circle_list, 8),
        ROW(collision_ellipse, 7),
        ROW(collision_ellipse_list, 9),
        ROW(collision_line, 7),
        ROW(collision_line_list, 9),
        ROW(instance_find, 2),
        ROW(instance_exists, 1),
        ROW(instance_number, 1),
        ROW(instance_position, 3),
        ROW(instance_position_list, 5),
        ROW(instance_nearest, 3),
        ROW(instance_furthest, 3),
        ROW(instance_place, 3),
        ROW(instance_place_list, 5),
        ROW(instance_create, 3),
        ROW(instance_create_depth, 4),
        ROW(instance_create_layer, 4),
        ROW(instance_copy, 1),
        ROW(instance_change, 2),
        ROW(instance_destroy, -1),
        ROW(position_empty, 2),
        ROW(position_meeting, 3),
        ROW(position_destroy, 2),
        ROW(position_change, 4),
        ROW(instance_id_get, 1),
        ROW(instance_deactivate_all, 1),
        ROW(instance_deactivate_object, 1),
        ROW(instance_deactivate_region, 6),
        ROW(instance_activate_all, 0),
        ROW(instance_activate_object, 1),
        ROW(instance_activate_region, 5),
        ROW(instance_deactivate_region_special, 8),
        ROW(room_goto, 1),
        ROW(room_goto_previous, 0),
        ROW(room_goto_next, 0),
        ROW(room_previous, 1),
        ROW(room_next, 1),
        ROW(room_restart, 0),
        ROW(game_end, -1),
        ROW(game_restart, 0),
        ROW(game_load, 1),
        ROW(game_save, 1),
        ROW(game_save_buffer, 1),
        ROW(game_load_buffer, 1),
        ROW(transition_define, 2),
        ROW(transition_exists, 1),
        ROW(sleep, 1),
        ROW(point_in_rectangle, 6),
        ROW(point_in_triangle, 8),
        ROW(point_in_circle, 5),
        ROW(rectangle_in_rectangle, 8),
        ROW(rectangle_in_triangle, 10),
        ROW(rectangle_in_circle, 7),
    };
#undef ROW
    // Adding or removing a row stops the build until this number is changed as well, which catches
    // a row lost by accident.
    static_assert(sizeof rows / sizeof rows[0] == 101, "the game family registers 101 names");
    Function_AddRows(rows);
}
