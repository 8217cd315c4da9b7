// Room_LayerFunctions: the layer built-ins (finding, creating, destroying and changing the
// layers of a room, placing and (de)activating their instances, the target room and the
// forced draw depth) and RoomLayers_Register, which registers them together with the
// element, tilemap and tile built-ins of Room_ElementFunctions.
#pragma once

#include <cstdint>

struct ScriptValue;
class CInstance;
class CRoom;

// The room the layer built-ins act on: the stored room picked by layer_set_target_room when
// that index names one, otherwise the running room (null when there is none).
CRoom* Layer_GetTargetRoom();

#define LAYER_BUILTIN_DECL(name)                                                                             \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

LAYER_BUILTIN_DECL(layer_get_id);
LAYER_BUILTIN_DECL(layer_get_id_at_depth);
LAYER_BUILTIN_DECL(layer_get_depth);
LAYER_BUILTIN_DECL(layer_create);
LAYER_BUILTIN_DECL(layer_destroy);
LAYER_BUILTIN_DECL(layer_destroy_instances);
LAYER_BUILTIN_DECL(layer_add_instance);
LAYER_BUILTIN_DECL(layer_has_instance);
LAYER_BUILTIN_DECL(layer_set_visible);
LAYER_BUILTIN_DECL(layer_get_visible);
LAYER_BUILTIN_DECL(layer_exists);
LAYER_BUILTIN_DECL(layer_x);
LAYER_BUILTIN_DECL(layer_y);
LAYER_BUILTIN_DECL(layer_get_x);
LAYER_BUILTIN_DECL(layer_get_y);
LAYER_BUILTIN_DECL(layer_hspeed);
LAYER_BUILTIN_DECL(layer_vspeed);
LAYER_BUILTIN_DECL(layer_get_hspeed);
LAYER_BUILTIN_DECL(layer_get_vspeed);
LAYER_BUILTIN_DECL(layer_script_begin);
LAYER_BUILTIN_DECL(layer_script_end);
LAYER_BUILTIN_DECL(layer_shader);
LAYER_BUILTIN_DECL(layer_get_script_begin);
LAYER_BUILTIN_DECL(layer_get_script_end);
LAYER_BUILTIN_DECL(layer_get_shader);
LAYER_BUILTIN_DECL(layer_set_target_room);
LAYER_BUILTIN_DECL(layer_get_target_room);
LAYER_BUILTIN_DECL(layer_reset_target_room);
LAYER_BUILTIN_DECL(layer_get_all);
LAYER_BUILTIN_DECL(layer_get_all_elements);
LAYER_BUILTIN_DECL(layer_get_name);
LAYER_BUILTIN_DECL(layer_depth);
LAYER_BUILTIN_DECL(layer_get_element_layer);
LAYER_BUILTIN_DECL(layer_get_element_type);
LAYER_BUILTIN_DECL(layer_element_move);
LAYER_BUILTIN_DECL(layer_force_draw_depth);
LAYER_BUILTIN_DECL(layer_is_draw_depth_forced);
LAYER_BUILTIN_DECL(layer_get_forced_depth);
LAYER_BUILTIN_DECL(instance_activate_layer);
LAYER_BUILTIN_DECL(instance_deactivate_layer);
LAYER_BUILTIN_DECL(layer_instance_get_instance);

#undef LAYER_BUILTIN_DECL

// Registers the layer, element, tilemap and tile built-ins, in their fixed order.
void RoomLayers_Register();
