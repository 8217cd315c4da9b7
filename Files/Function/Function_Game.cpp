// Function_Game: the game family of built-ins: instance creation, change, destruction and
// queries, room switching, ending, restarting and pausing the game, and their registration.
#include "Files/Function/Function_Game.h"

#include <string>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Error.h"
#include "Pondrel.h"

#define GAME_BUILTIN(name)                                                                                   \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

namespace
{
constexpr double NOONE = -4.0;

// A wrong argument count is reported (not fatal) naming the built-in; the built-in then
// returns with its preset result.
bool CountIs(const char* name, int expected, int argc)
{
    if (argc == expected) return true;
    std::string text = name;
    text += "() - wrong number of arguments";
    Error_Report(text.c_str(), false);
    return false;
}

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

bool IsLive(const CInstance* instance)
{
    return instance && instance->IsLive();
}

// Calls fn on each instance the target names (the `with` walk) until it returns false.
template <typename Fn> void ForEachInTarget(int32_t target, CInstance* self, CInstance* other, Fn fn)
{
    WithIterator it;
    for (it.Begin(target, self, other, false); it.Current(); it.Advance())
        if (!fn(it.Current())) return;
}
} // namespace

// ---- Direct entries ---------------------------------------------------------------------------

void Game_EndDirect(int argc, ScriptValue* args)
{
    if (argc >= 1) Runner.exitCode = ScriptValue::ToInt32(&args[0]);
    if (!Game_EndCodeRunning()) Game_End();
}

void Room_GotoNextDirect()
{
    Room_GotoNext();
}

void Instance_DestroyDirect(CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    int32_t target = argc >= 1 ? Arg_GetInt32(args, 0) : TARGET_SELF;
    bool events = argc >= 2 ? Arg_GetBool(args, 1) : true;
    ForEachInTarget(target, self, other,
                    [&](CInstance* instance)
                    {
                        if (!instance->IsLive()) return true;
                        if (events)
                            Instance_DestroyWithEvents(instance);
                        else
                            Instance_DestroyNoEvents(instance);
                        return true;
                    });
}

bool Instance_ExistsDirect(CInstance* self, CInstance* other, int32_t target)
{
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
    if (target == TARGET_SELF) return IsLive(self) ? 1 : 0;
    if (target == TARGET_OTHER) return IsLive(other) ? 1 : 0;
    // Counting an object's instances comes with the instance queries; until then none.
    return 0;
}

// ---- Instance built-ins -----------------------------------------------------------------------

GAME_BUILTIN(instance_create)
{
    (void)self, (void)other;
    if (!CountIs("instance_create", 3, argc)) return;
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    int32_t object = Arg_GetInt32(args, 2);
    SetInstanceResult(result, Instance_Create(x, y, object), -1.0);
}

GAME_BUILTIN(instance_create_depth)
{
    (void)self, (void)other;
    if (!CountIs("instance_create_depth", 4, argc)) return;
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    int32_t depth = Arg_GetInt32(args, 2);
    int32_t object = Arg_GetInt32(args, 3);
    SetInstanceResult(result, Instance_CreateDepth(x, y, static_cast<float>(depth), object), -1.0);
}

GAME_BUILTIN(instance_create_layer)
{
    (void)self, (void)other;
    if (!CountIs("instance_create_layer", 4, argc)) return;
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    int32_t object = Arg_GetInt32(args, 3);
    CInstance* instance = args[2].Is(ValueKind::String)
                              ? Instance_CreateLayerName(x, y, Arg_GetString(args, 2), object)
                              : Instance_CreateLayerId(x, y, Arg_GetInt32(args, 2), object);
    SetInstanceResult(result, instance, -1.0);
}

GAME_BUILTIN(instance_copy)
{
    (void)other;
    if (!CountIs("instance_copy", 1, argc)) return;
    bool events = Arg_GetBool(args, 0);
    if (!self || !CurrentRoom) return;
    auto* copy = new CInstance(self->x, self->y, Instance_NextId(), self->object_index, true);
    int32_t id = copy->id;
    copy->CopyFrom(self, true);
    copy->instFlags &= ~INSTANCE_FLAG_ON_LAYER;
    copy->id = id;
    CurrentRoom->AddInstance(copy);
    if (events)
    {
        PerformEventInst(copy, copy, EVENT_PRECREATE, 0);
        PerformEventInst(copy, copy, EVENT_CREATE, 0);
        copy->instFlags |= INSTANCE_FLAG_CREATED;
    }
    SetReal(result, static_cast<double>(id));
}

GAME_BUILTIN(instance_change)
{
    (void)result, (void)other;
    if (!CountIs("instance_change", 2, argc)) return;
    int32_t object = Arg_GetInt32(args, 0);
    bool events = Arg_GetBool(args, 1);
    Instance_Change(self, object, events);
}

GAME_BUILTIN(instance_destroy)
{
    (void)result;
    Instance_DestroyDirect(self, other, argc, args);
}

GAME_BUILTIN(position_change)
{
    (void)result, (void)self, (void)other;
    if (!CountIs("position_change", 4, argc)) return;
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    int32_t object = Arg_GetInt32(args, 2);
    bool events = Arg_GetBool(args, 3);
    Position_Change(x, y, object, events);
}

GAME_BUILTIN(position_destroy)
{
    (void)result, (void)self, (void)other;
    if (!CountIs("position_destroy", 2, argc)) return;
    float x = Arg_GetFloat(args, 0);
    float y = Arg_GetFloat(args, 1);
    Position_Destroy(x, y);
}

GAME_BUILTIN(instance_exists)
{
    if (!CountIs("instance_exists", 1, argc)) return;
    SetReal(result, Instance_ExistsDirect(self, other, Arg_GetInt32(args, 0)) ? 1.0 : 0.0);
}

GAME_BUILTIN(instance_number)
{
    if (!CountIs("instance_number", 1, argc)) return;
    SetReal(result, Instance_NumberDirect(self, other, Arg_GetInt32(args, 0)));
}

GAME_BUILTIN(instance_find)
{
    if (!CountIs("instance_find", 2, argc)) return;
    int32_t target = Arg_GetInt32(args, 0);
    int32_t n = Arg_GetInt32(args, 1);
    int32_t counter = -1;
    CInstance* found = nullptr;
    ForEachInTarget(target, self, other,
                    [&](CInstance* instance)
                    {
                        if (instance->IsLive()) ++counter;
                        if (counter == n && instance->IsLive()) found = instance;
                        return found == nullptr;
                    });
    SetInstanceResult(result, found, NOONE);
}

// The nearest and furthest searches come with the instance queries; until then: noone.
GAME_BUILTIN(instance_nearest)
{
    (void)self, (void)other, (void)args;
    if (!CountIs("instance_nearest", 3, argc)) return;
    SetReal(result, NOONE);
}

GAME_BUILTIN(instance_furthest)
{
    (void)self, (void)other, (void)args;
    if (!CountIs("instance_furthest", 3, argc)) return;
    SetReal(result, NOONE);
}

GAME_BUILTIN(instance_id_get)
{
    (void)other;
    if (!CountIs("instance_id_get", 1, argc)) return;
    int32_t n = Arg_GetInt32(args, 0);
    int32_t slot = Variable_BuiltIn_Find("instance_id");
    ScriptValue_Release(result);
    ScriptValue_SetUndefined(result);
    if (slot >= 0) Variable_GetValue(self, slot, n, result);
}

GAME_BUILTIN(move_snap)
{
    (void)result, (void)other;
    if (!CountIs("move_snap", 2, argc)) return;
    float hsnap = Arg_GetFloat(args, 0);
    float vsnap = Arg_GetFloat(args, 1);
    Instance_Snap(self, hsnap, vsnap);
}

// ---- Room and game built-ins ------------------------------------------------------------------

GAME_BUILTIN(room_goto)
{
    (void)result, (void)self, (void)other;
    if (!CountIs("room_goto", 1, argc)) return;
    Room_Goto(Arg_GetInt32(args, 0));
}

GAME_BUILTIN(room_goto_next)
{
    (void)result, (void)self, (void)other, (void)args;
    if (!CountIs("room_goto_next", 0, argc)) return;
    Room_GotoNext();
}

GAME_BUILTIN(room_goto_previous)
{
    (void)result, (void)self, (void)other, (void)args;
    if (!CountIs("room_goto_previous", 0, argc)) return;
    Room_GotoPrevious();
}

GAME_BUILTIN(room_restart)
{
    (void)result, (void)self, (void)other, (void)args;
    if (!CountIs("room_restart", 0, argc)) return;
    Room_Restart();
}

GAME_BUILTIN(room_next)
{
    (void)self, (void)other;
    if (!CountIs("room_next", 1, argc)) return;
    int32_t room = Arg_GetInt32(args, 0);
    double next = Room_Exists(room) && room != Room_Last() ? Room_Next(room) : -1;
    SetReal(result, next);
}

GAME_BUILTIN(room_previous)
{
    (void)self, (void)other;
    if (!CountIs("room_previous", 1, argc)) return;
    int32_t room = Arg_GetInt32(args, 0);
    double previous = Room_Exists(room) && room != Room_First() ? Room_Previous(room) : -1;
    SetReal(result, previous);
}

GAME_BUILTIN(game_end)
{
    (void)result, (void)self, (void)other;
    Game_EndDirect(argc, args);
}

GAME_BUILTIN(game_restart)
{
    (void)result, (void)self, (void)other, (void)args;
    if (!CountIs("game_restart", 0, argc)) return;
    Game_Restart();
}

// Saving and loading the game state come with the saved-game format; until then they read
// their argument and do nothing.
GAME_BUILTIN(game_save)
{
    (void)result, (void)self, (void)other;
    if (!CountIs("game_save", 1, argc)) return;
    (void)Arg_GetString(args, 0);
}

GAME_BUILTIN(game_load)
{
    (void)result, (void)self, (void)other;
    if (!CountIs("game_load", 1, argc)) return;
    (void)Arg_GetString(args, 0);
}

GAME_BUILTIN(game_save_buffer)
{
    (void)result, (void)self, (void)other;
    if (!CountIs("game_save_buffer", 1, argc)) return;
    (void)Arg_GetInt32(args, 0);
}

GAME_BUILTIN(game_load_buffer)
{
    (void)result, (void)self, (void)other;
    if (!CountIs("game_load_buffer", 1, argc)) return;
    (void)Arg_GetInt32(args, 0);
}

GAME_BUILTIN(sleep)
{
    (void)result, (void)self, (void)other;
    if (!CountIs("sleep", 1, argc)) return;
    int64_t milliseconds = Arg_GetInt32(args, 0);
    if (milliseconds > 0) Timing_SleepPrecise(milliseconds * 1000);
}

GAME_BUILTIN(transition_define)
{
    (void)self, (void)other, (void)args;
    if (!CountIs("transition_define", 2, argc)) return;
    SetReal(result, -1.0);
}

GAME_BUILTIN(transition_exists)
{
    (void)self, (void)other, (void)args;
    if (!CountIs("transition_exists", 1, argc)) return;
    SetReal(result, -1.0);
}

// ---- Built-ins whose work comes with later parts of the engine --------------------------------
// Each checks its argument count and leaves its result as preset.

namespace
{
#define PENDING_BUILTIN(name, count)                                                                         \
    GAME_BUILTIN(name)                                                                                       \
    {                                                                                                        \
        (void)result, (void)self, (void)other, (void)args;                                                   \
        CountIs(#name, count, argc);                                                                         \
    }
PENDING_BUILTIN(move_random, 2)
PENDING_BUILTIN(place_free, 2)
PENDING_BUILTIN(place_empty, 3)
PENDING_BUILTIN(place_meeting, 3)
PENDING_BUILTIN(place_snapped, 2)
PENDING_BUILTIN(move_towards_point, 3)
PENDING_BUILTIN(move_contact, 1)
PENDING_BUILTIN(move_contact_solid, 2)
PENDING_BUILTIN(move_contact_all, 2)
PENDING_BUILTIN(move_outside_solid, 2)
PENDING_BUILTIN(move_outside_all, 2)
PENDING_BUILTIN(move_bounce_solid, 1)
PENDING_BUILTIN(move_bounce_all, 1)
PENDING_BUILTIN(move_wrap, 3)
PENDING_BUILTIN(motion_set, 2)
PENDING_BUILTIN(motion_add, 2)
PENDING_BUILTIN(distance_to_point, 2)
PENDING_BUILTIN(distance_to_object, 1)
PENDING_BUILTIN(path_start, 4)
PENDING_BUILTIN(path_end, 0)
PENDING_BUILTIN(mp_linear_step, 4)
PENDING_BUILTIN(mp_linear_path, 5)
PENDING_BUILTIN(mp_linear_step_object, 4)
PENDING_BUILTIN(mp_linear_path_object, 5)
PENDING_BUILTIN(mp_potential_settings, 4)
PENDING_BUILTIN(mp_potential_step, 4)
PENDING_BUILTIN(mp_potential_path, 6)
PENDING_BUILTIN(mp_potential_step_object, 4)
PENDING_BUILTIN(mp_potential_path_object, 6)
PENDING_BUILTIN(mp_grid_create, 6)
PENDING_BUILTIN(mp_grid_destroy, 1)
PENDING_BUILTIN(mp_grid_clear_all, 1)
PENDING_BUILTIN(mp_grid_clear_cell, 3)
PENDING_BUILTIN(mp_grid_clear_rectangle, 5)
PENDING_BUILTIN(mp_grid_add_cell, 3)
PENDING_BUILTIN(mp_grid_get_cell, 3)
PENDING_BUILTIN(mp_grid_add_rectangle, 5)
PENDING_BUILTIN(mp_grid_add_instances, 3)
PENDING_BUILTIN(mp_grid_path, 7)
PENDING_BUILTIN(mp_grid_draw, 1)
PENDING_BUILTIN(mp_grid_to_ds_grid, 2)
PENDING_BUILTIN(collision_point, 5)
PENDING_BUILTIN(collision_point_list, 7)
PENDING_BUILTIN(collision_rectangle, 7)
PENDING_BUILTIN(collision_rectangle_list, 9)
PENDING_BUILTIN(collision_circle, 6)
PENDING_BUILTIN(collision_circle_list, 8)
PENDING_BUILTIN(collision_ellipse, 7)
PENDING_BUILTIN(collision_ellipse_list, 9)
PENDING_BUILTIN(collision_line, 7)
PENDING_BUILTIN(collision_line_list, 9)
PENDING_BUILTIN(instance_position, 3)
PENDING_BUILTIN(instance_position_list, 5)
PENDING_BUILTIN(instance_place, 3)
PENDING_BUILTIN(instance_place_list, 5)
PENDING_BUILTIN(position_empty, 2)
PENDING_BUILTIN(position_meeting, 3)
PENDING_BUILTIN(instance_deactivate_all, 1)
PENDING_BUILTIN(instance_deactivate_object, 1)
PENDING_BUILTIN(instance_deactivate_region, 6)
PENDING_BUILTIN(instance_activate_all, 0)
PENDING_BUILTIN(instance_activate_object, 1)
PENDING_BUILTIN(instance_activate_region, 5)
PENDING_BUILTIN(instance_deactivate_region_special, 8)
PENDING_BUILTIN(point_in_rectangle, 6)
PENDING_BUILTIN(point_in_triangle, 8)
PENDING_BUILTIN(point_in_circle, 5)
PENDING_BUILTIN(rectangle_in_rectangle, 8)
PENDING_BUILTIN(rectangle_in_triangle, 10)
PENDING_BUILTIN(rectangle_in_circle, 7)
#undef PENDING_BUILTIN
} // namespace

// ---- Registration -------------------------------------------------------------------------------

void Function_Game_Register()
{
#define ROW BUILTIN_ROW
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
    static_assert(sizeof rows / sizeof rows[0] == 101, "the game family registers 101 names");
    Function_AddRows(rows);
}
