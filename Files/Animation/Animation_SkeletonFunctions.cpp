// Animation_SkeletonFunctions: the skeleton built-ins, registered for the game's sake. No
// instance has a skeleton on this platform yet: each prints that it is not available and
// answers as it does for an instance without a skeleton.
#include "Files/Animation/Animation_SkeletonFunctions.h"

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Texture.h"
#include "Files/Support/Support_Console.h"

namespace
{
void Unavailable()
{
    DebugConsole->Printf("%s() is not available on this platform\n", CurrentBuiltin_Name());
}

void AnswerReal(ScriptValue* result, double d)
{
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

void AnswerEmptyText(ScriptValue* result)
{
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, "");
}
} // namespace

#define SKELETON_BUILTIN(name)                                                                               \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
// A built-in whose answer without a skeleton is the real `value`.
#define SKELETON_REAL(name, value)                                                                           \
    SKELETON_BUILTIN(name)                                                                                   \
    {                                                                                                        \
        (void)self, (void)other, (void)argc, (void)args;                                                     \
        Unavailable();                                                                                       \
        AnswerReal(result, value);                                                                           \
    }
// A built-in whose answer without a skeleton is the empty text.
#define SKELETON_TEXT(name)                                                                                  \
    SKELETON_BUILTIN(name)                                                                                   \
    {                                                                                                        \
        (void)self, (void)other, (void)argc, (void)args;                                                     \
        Unavailable();                                                                                       \
        AnswerEmptyText(result);                                                                             \
    }

SKELETON_REAL(skeleton_animation_set, 0)
SKELETON_TEXT(skeleton_animation_get)
SKELETON_REAL(skeleton_animation_mix, -1)
SKELETON_REAL(skeleton_animation_set_ext, -1)
SKELETON_REAL(skeleton_animation_get_duration, 0)
SKELETON_REAL(skeleton_animation_get_frames, 0)
SKELETON_REAL(skeleton_animation_clear, 0)
SKELETON_REAL(skeleton_skin_set, -1)
SKELETON_TEXT(skeleton_skin_get)
SKELETON_REAL(skeleton_attachment_set, -1)
SKELETON_TEXT(skeleton_attachment_get)
SKELETON_REAL(skeleton_attachment_create, -1)
SKELETON_REAL(skeleton_attachment_create_colour, -1)
SKELETON_REAL(skeleton_collision_draw_set, -1)
SKELETON_REAL(skeleton_bone_data_get, -1)
SKELETON_REAL(skeleton_bone_data_set, -1)
SKELETON_REAL(skeleton_bone_state_get, -1)
SKELETON_REAL(skeleton_bone_state_set, -1)
SKELETON_REAL(draw_skeleton, -1)
SKELETON_REAL(draw_skeleton_time, -1)
SKELETON_REAL(draw_skeleton_instance, -1)
SKELETON_REAL(draw_skeleton_collision, -1)
SKELETON_REAL(skeleton_animation_list, -1)
SKELETON_REAL(skeleton_skin_list, -1)
SKELETON_REAL(skeleton_bone_list, -1)
SKELETON_REAL(skeleton_slot_list, -1)
SKELETON_REAL(skeleton_slot_data, -1)
SKELETON_REAL(skeleton_slot_data_instance, -1)
SKELETON_REAL(skeleton_slot_colour_set, -1)
SKELETON_REAL(skeleton_slot_colour_get, -1)
SKELETON_REAL(skeleton_slot_alpha_get, -1)
SKELETON_REAL(skeleton_animation_get_frame, -1)
SKELETON_REAL(skeleton_animation_set_frame, 0)
SKELETON_REAL(skeleton_get_num_bounds, 0)

// [min x, min y, max x, max y] of the bounding polygons: all 0 without a skeleton.
SKELETON_BUILTIN(skeleton_get_minmax)
{
    (void)self, (void)other, (void)argc, (void)args;
    Unavailable();
    Value_MakeRealArray(result, {0.0, 0.0, 0.0, 0.0});
}

// [point count, attachment name, x0, y0, ...] of a bounding polygon: [0, ""] without one.
SKELETON_BUILTIN(skeleton_get_bounds)
{
    (void)self, (void)other, (void)argc, (void)args;
    Unavailable();
    const MixedArrayItem items[2] = {{0.0, nullptr}, {0.0, ""}};
    Value_MakeMixedArray(result, 2, items);
}

// The slots found go into the list; the result value is left as the caller passed it.
SKELETON_BUILTIN(skeleton_find_slot)
{
    (void)result, (void)self, (void)other, (void)argc, (void)args;
    Unavailable();
}

#undef SKELETON_REAL
#undef SKELETON_TEXT

void SkeletonFunctions_AddRows()
{
    static const BuiltinRow rows[] = {
        BUILTIN_ROW(skeleton_animation_set, 1),
        BUILTIN_ROW(skeleton_animation_get, 0),
        BUILTIN_ROW(skeleton_animation_mix, 3),
        BUILTIN_ROW(skeleton_animation_set_ext, 2),
        {"skeleton_animation_get_ext", F_skeleton_animation_get, 1},
        BUILTIN_ROW(skeleton_animation_get_duration, 1),
        BUILTIN_ROW(skeleton_animation_get_frames, 1),
        BUILTIN_ROW(skeleton_animation_clear, 1),
        BUILTIN_ROW(skeleton_skin_set, 2),
        BUILTIN_ROW(skeleton_skin_get, 2),
        BUILTIN_ROW(skeleton_attachment_set, 2),
        BUILTIN_ROW(skeleton_attachment_get, 2),
        BUILTIN_ROW(skeleton_attachment_create, 8),
        BUILTIN_ROW(skeleton_attachment_create_colour, 10),
        {"skeleton_attachment_create_color", F_skeleton_attachment_create_colour, 10},
        BUILTIN_ROW(skeleton_collision_draw_set, 1),
        BUILTIN_ROW(skeleton_bone_data_get, 2),
        BUILTIN_ROW(skeleton_bone_data_set, 2),
        BUILTIN_ROW(skeleton_bone_state_get, 2),
        BUILTIN_ROW(skeleton_bone_state_set, 2),
        BUILTIN_ROW(draw_skeleton, 11),
        BUILTIN_ROW(draw_skeleton_time, 11),
        BUILTIN_ROW(draw_skeleton_instance, 4),
        BUILTIN_ROW(draw_skeleton_collision, 9),
    };
    Function_AddRows(rows);
}

void SkeletonFunctions_AddListRows()
{
    static const BuiltinRow rows[] = {
        BUILTIN_ROW(skeleton_animation_list, 2),
        BUILTIN_ROW(skeleton_skin_list, 2),
        BUILTIN_ROW(skeleton_bone_list, 2),
        BUILTIN_ROW(skeleton_slot_list, 2),
        BUILTIN_ROW(skeleton_slot_data, 2),
        BUILTIN_ROW(skeleton_slot_data_instance, 1),
        BUILTIN_ROW(skeleton_slot_colour_set, 3),
        {"skeleton_slot_color_set", F_skeleton_slot_colour_set, 3},
        BUILTIN_ROW(skeleton_slot_colour_get, 1),
        {"skeleton_slot_color_get", F_skeleton_slot_colour_get, 1},
        BUILTIN_ROW(skeleton_slot_alpha_get, 1),
        BUILTIN_ROW(skeleton_animation_get_frame, 1),
        BUILTIN_ROW(skeleton_animation_set_frame, 2),
        BUILTIN_ROW(skeleton_get_minmax, 0),
        BUILTIN_ROW(skeleton_get_num_bounds, 0),
        BUILTIN_ROW(skeleton_get_bounds, 1),
        BUILTIN_ROW(skeleton_find_slot, 3),
    };
    Function_AddRows(rows);
}
