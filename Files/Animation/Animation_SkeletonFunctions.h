// Animation_SkeletonFunctions: the skeleton built-ins of the drawing family.
#pragma once

// Declares the script-facing skeleton functions, which share one signature: the result goes out
// through a ScriptValue pointer, and the arguments come in as a counted array beside the two
// instances. Two further functions add their table rows in separate runs. Forward declarations are
// enough here because both types appear just as pointers.
struct ScriptValue;
class CInstance;

// The two runs of the drawing family's order: skeleton_animation_set/1 ...
// draw_skeleton_collision/9, and skeleton_animation_list/2 ... skeleton_find_slot/3.
void SkeletonFunctions_AddRows();
void SkeletonFunctions_AddListRows();

// Stamps out one prototype per row with the F_ prefix, so skeleton_skin_set becomes
// F_skeleton_skin_set. Definitions must repeat this parameter list exactly: a different one would
// be a separate overload and leave the declared function undefined. The macro is undefined after
// the last row to keep its name out of including files.
#define SKELETON_BUILTIN(name)                                                                               \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
SKELETON_BUILTIN(skeleton_animation_set);
SKELETON_BUILTIN(skeleton_animation_get); // also skeleton_animation_get_ext
SKELETON_BUILTIN(skeleton_animation_mix);
SKELETON_BUILTIN(skeleton_animation_set_ext);
SKELETON_BUILTIN(skeleton_animation_get_duration);
SKELETON_BUILTIN(skeleton_animation_get_frames);
SKELETON_BUILTIN(skeleton_animation_clear);
SKELETON_BUILTIN(skeleton_skin_set);
SKELETON_BUILTIN(skeleton_skin_get);
SKELETON_BUILTIN(skeleton_attachment_set);
SKELETON_BUILTIN(skeleton_attachment_get);
SKELETON_BUILTIN(skeleton_attachment_create);
SKELETON_BUILTIN(skeleton_attachment_create_colour);
SKELETON_BUILTIN(skeleton_collision_draw_set);
SKELETON_BUILTIN(skeleton_bone_data_get);
SKELETON_BUILTIN(skeleton_bone_data_set);
SKELETON_BUILTIN(skeleton_bone_state_get);
SKELETON_BUILTIN(skeleton_bone_state_set);
SKELETON_BUILTIN(draw_skeleton);
SKELETON_BUILTIN(draw_skeleton_time);
SKELETON_BUILTIN(draw_skeleton_instance);
SKELETON_BUILTIN(draw_skeleton_collision);
SKELETON_BUILTIN(skeleton_animation_list);
SKELETON_BUILTIN(skeleton_skin_list);
SKELETON_BUILTIN(skeleton_bone_list);
SKELETON_BUILTIN(skeleton_slot_list);
SKELETON_BUILTIN(skeleton_slot_data);
SKELETON_BUILTIN(skeleton_slot_data_instance);
SKELETON_BUILTIN(skeleton_slot_colour_set);
SKELETON_BUILTIN(skeleton_slot_colour_get);
SKELETON_BUILTIN(skeleton_slot_alpha_get);
SKELETON_BUILTIN(skeleton_animation_get_frame);
SKELETON_BUILTIN(skeleton_animation_set_frame);
SKELETON_BUILTIN(skeleton_get_minmax);
SKELETON_BUILTIN(skeleton_get_num_bounds);
SKELETON_BUILTIN(skeleton_get_bounds);
SKELETON_BUILTIN(skeleton_find_slot);
#undef SKELETON_BUILTIN
