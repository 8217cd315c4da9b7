// Function_Game: the game family of built-ins: instance creation, change, destruction and
// queries, collision and position queries, motion and movement, geometric tests, room
// switching, ending, restarting and pausing the game, and their registration.
#pragma once

#include <cstdint>

struct ScriptValue;
class CInstance;

// Registers the game family's 101 names (100 functions) in their fixed order.
void Function_Game_Register();

// game_end: with an argument, the process exit code becomes it; unless the game-end code is
// running now, the game-end code runs and the loop is asked to end the game.
void Game_EndDirect(int argc, ScriptValue* args);
// room_goto_next for compiled code.
void Room_GotoNextDirect();

// instance_destroy ([target], [perform events]) for compiled code.
void Instance_DestroyDirect(CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Whether the target names at least one live instance.
bool Instance_ExistsDirect(CInstance* self, CInstance* other, int32_t target);
// instance_number for compiled code.
int32_t Instance_NumberDirect(CInstance* self, CInstance* other, int32_t target);

// The point lies in the triangle: the edges from the first corner count as inside, the edge
// between the second and third corners does not; a degenerate triangle holds no point.
bool PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3);

#define GAME_BUILTIN(name)                                                                                   \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
GAME_BUILTIN(instance_create);
GAME_BUILTIN(instance_create_depth);
GAME_BUILTIN(instance_create_layer);
GAME_BUILTIN(instance_copy);
GAME_BUILTIN(instance_change);
GAME_BUILTIN(instance_destroy);
GAME_BUILTIN(position_change);
GAME_BUILTIN(position_destroy);
GAME_BUILTIN(instance_exists);
GAME_BUILTIN(instance_number);
GAME_BUILTIN(instance_find);
GAME_BUILTIN(instance_nearest);
GAME_BUILTIN(instance_furthest);
GAME_BUILTIN(instance_id_get);
GAME_BUILTIN(move_snap);
GAME_BUILTIN(motion_add);
GAME_BUILTIN(motion_set);
GAME_BUILTIN(move_towards_point);
GAME_BUILTIN(move_bounce_solid); // also registered as move_bounce
GAME_BUILTIN(move_bounce_all);
GAME_BUILTIN(move_contact_solid);
GAME_BUILTIN(move_contact_all);
GAME_BUILTIN(move_outside_solid);
GAME_BUILTIN(move_outside_all);
GAME_BUILTIN(move_contact);
GAME_BUILTIN(move_random);
GAME_BUILTIN(move_wrap);
GAME_BUILTIN(path_start);
GAME_BUILTIN(path_end);
GAME_BUILTIN(room_goto);
GAME_BUILTIN(room_goto_next);
GAME_BUILTIN(room_goto_previous);
GAME_BUILTIN(room_restart);
GAME_BUILTIN(room_next);
GAME_BUILTIN(room_previous);
GAME_BUILTIN(game_end);
GAME_BUILTIN(game_restart);
GAME_BUILTIN(game_save);
GAME_BUILTIN(game_load);
GAME_BUILTIN(game_save_buffer);
GAME_BUILTIN(game_load_buffer);
GAME_BUILTIN(sleep);
GAME_BUILTIN(transition_define);
GAME_BUILTIN(transition_exists);
GAME_BUILTIN(collision_point);
GAME_BUILTIN(collision_point_list);
GAME_BUILTIN(collision_rectangle);
GAME_BUILTIN(collision_rectangle_list);
GAME_BUILTIN(collision_circle);
GAME_BUILTIN(collision_circle_list);
GAME_BUILTIN(collision_ellipse);
GAME_BUILTIN(collision_ellipse_list);
GAME_BUILTIN(collision_line);
GAME_BUILTIN(collision_line_list);
GAME_BUILTIN(instance_place);
GAME_BUILTIN(instance_place_list);
GAME_BUILTIN(instance_position);
GAME_BUILTIN(instance_position_list);
GAME_BUILTIN(place_meeting);
GAME_BUILTIN(place_free);
GAME_BUILTIN(place_empty);
GAME_BUILTIN(position_empty);
GAME_BUILTIN(position_meeting);
GAME_BUILTIN(place_snapped);
GAME_BUILTIN(distance_to_point);
GAME_BUILTIN(distance_to_object);
GAME_BUILTIN(point_in_rectangle);
GAME_BUILTIN(point_in_triangle);
GAME_BUILTIN(point_in_circle);
GAME_BUILTIN(rectangle_in_rectangle);
GAME_BUILTIN(rectangle_in_triangle);
GAME_BUILTIN(rectangle_in_circle);
#undef GAME_BUILTIN
