// Function_Action: the relative flag, what every action shares, the control and question actions
// and the registration of every action name in its fixed order.
#include "Files/Function/Function_Action.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "Files/Base/Common.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Variable.h"
#include "Files/Code/VM_Exec.h"
#include "Files/Debug/InputQuery.h"
#include "Files/Function/Function_Action_Builtins.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Main.h"
#include "Files/IO/IO_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/SoundHardware.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Support/Support_Error.h"
#include "Files/Support/Support_Various.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"

// Holds the state the action built-ins share, answers the control and question actions, and
// registers the action names. Except for the do-nothing names, a call arrives through a wrapper
// that pads a short argument list, so the functions can read their arguments by position.
// action_set_relative stores the flag that later actions read through Action_Relative, so it has
// to run before the action it is meant for. The tests write real 1 or 0 into result through
// Action_SetAnswer, while action_if hands on its argument as it is. Function_Action_Register
// forgets the particle ids before it adds the rows.
int32_t ArgumentRelative = 0;
// Each slot is spelled out as -1 because an empty initializer would give 0, which is not the mark
// for "none made". A larger ACTION_PARTICLE_SLOTS needs longer lists here, or the added slots hold
// 0 until Function_Action_Register runs.
ActionParticleState ActionParticles = {-1, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                                       {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}};

// ---- What the actions share ---------------------------------------------------------------------

bool Action_Relative()
{
    return ArgumentRelative != 0;
}

void Action_SetReal(ScriptValue* result, double value)
{
    // The old content has to be released before the real is written; afterwards its kind and
    // pointer would be overwritten and could no longer be given up.
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, value);
}

void Action_SetAnswer(ScriptValue* result, bool yes)
{
    Action_SetReal(result, yes ? 1.0 : 0.0);
}

// Searches the table from the start on each call and compares names with case. The first match
// ends the search, even when its function pointer is null. When nothing runs, result keeps what
// the caller put in it, so callers set it to a valid value first.
void Action_CallNamed(const char* name, ScriptValue* result, CInstance* self, CInstance* other, int argc,
                      ScriptValue* args)
{
    // The built-in rows only: a script of the same name does not stand in for the engine's own.
    for (int32_t i = 0; i < BuiltinFunctionCount; ++i)
    {
        if (std::strcmp(BuiltinFunctions[i].name, name) != 0) continue;
        if (BuiltinFunctions[i].function) BuiltinFunctions[i].function(result, self, other, argc, args);
        return;
    }
}

namespace
{
// The numeric question codes: 1 smaller than, 2 larger than, anything else equal (a NaN is
// never equal).
bool CompareByCode(double quantity, double value, int32_t code)
{
    // With a quantity of 3 and a value of 5, code 1 answers yes, while code 2 and the equality
    // case answer no. A NaN on either side makes all three comparisons false.
    if (code == 1) return quantity < value;
    if (code == 2) return quantity > value;
    return quantity == value;
}

// The place a question tests: self's position added when the flag is set.
void RelativePlace(const CInstance* self, float* x, float* y)
{
    // Reads self without a check, so callers first make sure that it is a real instance.
    if (!Action_Relative()) return;
    *x += self->x;
    *y += self->y;
}

// Shared by action_if_empty and action_if_collision, which negates it, so the two give opposite
// answers for the same arguments.
bool PlaceIsEmpty(CInstance* self, const ScriptValue* args)
{
    float x = Arg_GetFloat(args, 0), y = Arg_GetFloat(args, 1);
    const bool all = Arg_GetInt32(args, 2) != 0;
    RelativePlace(self, &x, &y);
    // Argument 2 picks the test: nonzero asks Place_Empty against every target, zero asks
    // Place_Free. The flag moves the place, not this choice.
    return all ? Place_Empty(self, x, y, TARGET_ALL) : Place_Free(self, x, y);
}

// Whether the coordinate lies on the grid of the snap (any coordinate does for a snap of 0
// or less).
bool OnGrid(double coordinate, double snap)
{
    // Written as a negated "greater than" so that a NaN snap also counts as no grid, and so that
    // the division below never sees 0.
    if (!(snap > 0.0)) return true;
    // Finds the nearest grid line and measures the distance to it. With a snap of 16, 32.0005
    // gives k = 2 and a distance of 0.0005, which is on the grid; 40 gives 2.5, which rounds to 2
    // in the default mode, and a distance of 8, which is not. The tolerance absorbs the rounding
    // of float positions.
    const double k = std::nearbyint(coordinate / snap);
    return std::fabs(coordinate - k * snap) < 0.001;
}
} // namespace

// ---- Control actions ----------------------------------------------------------------------------

// The eight old names that do nothing share this one.
ACTION_BUILTIN(action_nothing) {}

// The flag stays as set until something writes it again; an action that reads it does not clear
// it. Storing 1 or 0 keeps the value normalized whatever was passed.
ACTION_BUILTIN(action_set_relative)
{
    ArgumentRelative = Arg_GetBool(args, 0) ? 1 : 0;
}

ACTION_BUILTIN(action_if)
{
    // The argument is passed on with its own type and value instead of being reduced to 1 or 0.
    // The release comes first because CopyConstruct fills its target as if it held nothing.
    ScriptValue_Release(result);
    ScriptValue::CopyConstruct(result, &args[0]);
}

ACTION_BUILTIN(action_execute_script)
{
    // Argument 0 is the script index and positions 1 to 5 are its arguments, which is why the
    // copies are taken from i + 1 and the table row declares 6.
    const int32_t script = Arg_GetInt32(args, 0);
    // Always five arguments: copies of the action's arguments 2 to 6.
    constexpr int SCRIPT_ARGUMENTS = 5;
    ScriptValue copies[SCRIPT_ARGUMENTS];
    for (int i = 0; i < SCRIPT_ARGUMENTS; ++i)
        ScriptValue::CopyConstruct(&copies[i], &args[i + 1]);
    // The script writes into a local value, so result is released and replaced only after the call
    // has finished.
    ScriptValue value;
    ScriptValue_SetUndefined(&value);
    // The count belongs to the code that is running now. It is saved and put back around the call
    // so that this code finds its own argument count again afterwards.
    const int32_t savedCount = VM_ArgumentCount;
    VM_ArgumentCount = SCRIPT_ARGUMENTS;
    // Script_Perform releases the copies.
    Script_Perform(script, self, other, SCRIPT_ARGUMENTS, &value, copies);
    VM_ArgumentCount = savedCount;
    // The plain assignment below hands the content of value over to result, so value is not
    // released here; doing that as well would give up the same content twice.
    ScriptValue_Release(result);
    *result = value;
    // An error raised inside the script is still pending here and is reported as an error of the
    // action.
    if (RuntimeErrorPending) Error_ReportAction(VM_GetPendingErrorText(), false);
}

ACTION_BUILTIN(action_inherited)
{
    // The lookup starts from CurrentEventObject, not from self's own object. If an instance of C
    // (parent B, whose parent is A) is running an event that belongs to B, the next one is A's;
    // starting from self would pick B's again. Without a parent nothing happens.
    const CObjectPN* running = Object_FindByIndex(CurrentEventObject);
    if (!running || !running->parent) return;
    PerformEventObj(self, other, running->parent->objectIndex, CurrentEventType, CurrentEventSubtype);
}

// ---- Question actions ---------------------------------------------------------------------------

ACTION_BUILTIN(action_if_variable)
{
    // Compares once, with the MathEpsilon tolerance, and reads the answer from the sign. Comparing
    // 5 with 7 gives a negative number, so codes 1 and 3 answer yes and codes 2, 4 and the
    // equality case answer no.
    const int compared = ScriptValue_Compare(&args[0], &args[1], MathEpsilon, 0);
    bool yes;
    switch (Arg_GetInt32(args, 2))
    {
    case 1: yes = compared < 0; break;
    case 2: yes = compared > 0; break;
    case 3: yes = compared <= 0; break;
    case 4: yes = compared >= 0; break;
    default: yes = compared == 0; break;
    }
    Action_SetAnswer(result, yes);
}

ACTION_BUILTIN(action_if_number)
{
    // The count is compared as a double, so a fractional value works: 3 instances are "larger
    // than" 2.5.
    const int32_t count = Instance_Number(Arg_GetInt32(args, 0));
    const double value = Arg_GetReal(args, 1);
    const int32_t code = Arg_GetInt32(args, 2);
    Action_SetAnswer(result, CompareByCode(count, value, code));
}

ACTION_BUILTIN(action_if_health)
{
    const double value = Arg_GetReal(args, 0);
    const int32_t code = Arg_GetInt32(args, 1);
    Action_SetAnswer(result, CompareByCode(BuiltinGlobals.health, value, code));
}

ACTION_BUILTIN(action_if_life)
{
    // Both sides are int32 here, unlike score and health, so a fraction in the argument is gone
    // before the comparison. The codes mean the same as in CompareByCode.
    const int32_t lives = BuiltinGlobals.lives, value = Arg_GetInt32(args, 0);
    const int32_t code = Arg_GetInt32(args, 1);
    Action_SetAnswer(result, code == 1 ? lives < value : code == 2 ? lives > value : lives == value);
}

ACTION_BUILTIN(action_if_score)
{
    // The int32 score is widened to double and the argument keeps its fraction: a score of 10 is
    // smaller than 10.5.
    const double value = Arg_GetReal(args, 0);
    const int32_t code = Arg_GetInt32(args, 1);
    Action_SetAnswer(result, CompareByCode(BuiltinGlobals.score, value, code));
}

ACTION_BUILTIN(action_if_object)
{
    // Without a real instance the action returns before writing an answer, and result keeps what
    // the caller put there. The other place and grid questions do the same.
    if (!Instance_IsInstance(self)) return;
    const int32_t object = Arg_GetInt32(args, 0);
    float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2);
    RelativePlace(self, &x, &y);
    Action_SetAnswer(result, Place_Meeting(self, x, y, object));
}

ACTION_BUILTIN(action_if_empty)
{
    if (!Instance_IsInstance(self)) return;
    Action_SetAnswer(result, PlaceIsEmpty(self, args));
}

ACTION_BUILTIN(action_if_collision)
{
    if (!Instance_IsInstance(self)) return;
    Action_SetAnswer(result, !PlaceIsEmpty(self, args));
}

ACTION_BUILTIN(action_if_dice)
{
    const double sides = Arg_GetReal(args, 0);
    // One side or fewer always answers yes. This also keeps zero and negative counts away from the
    // random draw.
    if (1.0 >= sides)
    {
        Action_SetAnswer(result, true);
        return;
    }
    // A die too large for the int32 range (or a NaN) never answers yes.
    const double scaled = std::nearbyint(sides * 1000.0);
    if (!(scaled <= static_cast<double>(INT32_MAX)))
    {
        Action_SetAnswer(result, false);
        return;
    }
    // The draw is made in thousandths of a side, so fractional dice work: 2.5 sides become 2500,
    // and a draw up to 1000 answers yes. As an unsigned number a negative draw would be huge and
    // answer no.
    const uint32_t drawn = static_cast<uint32_t>(Random_Int(static_cast<int>(scaled)));
    Action_SetAnswer(result, drawn <= 1000u);
}

ACTION_BUILTIN(action_if_question)
{
    // The text is kept in a local string because the dialog gets a pointer into it, which has to
    // stay valid until the dialog returns.
    const std::string text = Interaction_ShownText(&args[0]);
    const bool yes = Dialog_Question("", text.c_str());
    Action_SetAnswer(result, yes);
    // The input state is cleared once the dialog has closed, so that keys and clicks used to
    // answer it are not taken for game input.
    IO_Clear();
}

ACTION_BUILTIN(action_if_mouse)
{
    const int32_t button = Arg_GetInt32(args, 0);
    bool yes;
    // Codes 1 to 3 name a button and answer yes while it is down or when it has been released.
    // Each other code, such as 0 or 4, asks whether no button is reported at all.
    if (button >= 1 && button <= 3)
        yes = IO_ButtonDown(button, 0) || IO_ButtonReleased(button, 0);
    else
        yes = IO_GetMouseButton(0) == 0;
    Action_SetAnswer(result, yes);
}

ACTION_BUILTIN(action_if_aligned)
{
    if (!Instance_IsInstance(self)) return;
    const double hsnap = Arg_GetReal(args, 0), vsnap = Arg_GetReal(args, 1);
    // Both axes have to lie on their grid; a snap of 0 leaves its axis out of the question.
    Action_SetAnswer(result, OnGrid(self->x, hsnap) && OnGrid(self->y, vsnap));
}

ACTION_BUILTIN(action_if_sound)
{
    const int32_t sound = Arg_GetInt32(args, 0);
    bool playing = false;
    if (NewAudioOption)
        playing = Audio_IsPlaying(sound);
    else if (CSoundLegacy* legacy = Sound_Data(sound))
    {
        // The older sound system is asked by file name together with the hardware id. An index
        // without sound data skips this branch and answers no.
        const int32_t hardwareId = legacy->GetHardwareId();
        playing = LegacySound_IsPlaying(legacy->fileName, hardwareId);
    }
    Action_SetAnswer(result, playing);
}

ACTION_BUILTIN(action_if_next_room)
{
    // Only compares the current room with the last one; it does not change rooms.
    // action_if_previous_room does the same with the first.
    Action_SetAnswer(result, CurrentRoomIndex != Room_Last());
}

ACTION_BUILTIN(action_if_previous_room)
{
    Action_SetAnswer(result, CurrentRoomIndex != Room_First());
}

// ---- Registration -------------------------------------------------------------------------------

ACTION_BUILTIN(action_move);
// These declarations let the table below name functions defined in other source files. The group
// down to action_set_health lives in Function_Action_Instance.cpp. Definitions use the same macro,
// so the signatures agree, and a name without a definition fails at link time.
ACTION_BUILTIN(action_set_motion);
ACTION_BUILTIN(action_set_hspeed);
ACTION_BUILTIN(action_set_vspeed);
ACTION_BUILTIN(action_set_gravity);
ACTION_BUILTIN(action_set_friction);
ACTION_BUILTIN(action_move_point);
ACTION_BUILTIN(action_move_to);
ACTION_BUILTIN(action_move_start);
ACTION_BUILTIN(action_move_random);
ACTION_BUILTIN(action_snap);
ACTION_BUILTIN(action_wrap);
ACTION_BUILTIN(action_reverse_xdir);
ACTION_BUILTIN(action_reverse_ydir);
ACTION_BUILTIN(action_move_contact);
ACTION_BUILTIN(action_bounce);
ACTION_BUILTIN(action_path);
ACTION_BUILTIN(action_path_end);
ACTION_BUILTIN(action_path_position);
ACTION_BUILTIN(action_path_speed);
ACTION_BUILTIN(action_linear_step);
ACTION_BUILTIN(action_potential_step);
ACTION_BUILTIN(action_kill_object);
ACTION_BUILTIN(action_create_object);
ACTION_BUILTIN(action_create_object_motion);
ACTION_BUILTIN(action_create_object_random);
ACTION_BUILTIN(action_change_object);
ACTION_BUILTIN(action_kill_position);
ACTION_BUILTIN(action_set_sprite);
ACTION_BUILTIN(action_sprite_set);
ACTION_BUILTIN(action_sprite_transform);
ACTION_BUILTIN(action_sprite_color);
ACTION_BUILTIN(action_another_room);
ACTION_BUILTIN(action_current_room);
ACTION_BUILTIN(action_previous_room);
ACTION_BUILTIN(action_next_room);
ACTION_BUILTIN(action_set_alarm);
ACTION_BUILTIN(action_set_timeline);
ACTION_BUILTIN(action_set_timeline_position);
ACTION_BUILTIN(action_set_timeline_speed);
ACTION_BUILTIN(action_timeline_set);
ACTION_BUILTIN(action_timeline_start);
ACTION_BUILTIN(action_timeline_pause);
ACTION_BUILTIN(action_timeline_stop);
ACTION_BUILTIN(action_end_game);
ACTION_BUILTIN(action_restart_game);
ACTION_BUILTIN(action_save_game);
ACTION_BUILTIN(action_load_game);
ACTION_BUILTIN(action_set_score);
ACTION_BUILTIN(action_set_life);
ACTION_BUILTIN(action_set_health);

ACTION_BUILTIN(action_sound);
ACTION_BUILTIN(action_end_sound);
ACTION_BUILTIN(action_sleep);
ACTION_BUILTIN(action_message);
ACTION_BUILTIN(action_show_info);
ACTION_BUILTIN(action_show_video);
ACTION_BUILTIN(action_replace_sprite);
ACTION_BUILTIN(action_replace_sound);
ACTION_BUILTIN(action_replace_background);
ACTION_BUILTIN(action_draw_variable);
ACTION_BUILTIN(action_draw_score);
ACTION_BUILTIN(action_highscore_show);
ACTION_BUILTIN(action_highscore_clear);
ACTION_BUILTIN(action_draw_life);
ACTION_BUILTIN(action_draw_life_images);
ACTION_BUILTIN(action_draw_health);
ACTION_BUILTIN(action_set_caption);
ACTION_BUILTIN(action_partsyst_create);
ACTION_BUILTIN(action_partsyst_destroy);
ACTION_BUILTIN(action_partsyst_clear);
ACTION_BUILTIN(action_parttype_create_old);
ACTION_BUILTIN(action_parttype_create);
ACTION_BUILTIN(action_parttype_color);
ACTION_BUILTIN(action_parttype_life);
ACTION_BUILTIN(action_parttype_speed);
ACTION_BUILTIN(action_parttype_gravity);
ACTION_BUILTIN(action_parttype_secondary);
ACTION_BUILTIN(action_partemit_create);
ACTION_BUILTIN(action_partemit_destroy);
ACTION_BUILTIN(action_partemit_burst);
ACTION_BUILTIN(action_partemit_stream);
ACTION_BUILTIN(action_cd_play);
ACTION_BUILTIN(action_cd_stop);
ACTION_BUILTIN(action_cd_pause);
ACTION_BUILTIN(action_cd_resume);
ACTION_BUILTIN(action_cd_present);
ACTION_BUILTIN(action_cd_playing);
ACTION_BUILTIN(action_set_cursor);
ACTION_BUILTIN(action_webpage);
ACTION_BUILTIN(action_draw_sprite);
ACTION_BUILTIN(action_draw_background);
ACTION_BUILTIN(action_draw_text);
ACTION_BUILTIN(action_draw_text_transformed);
ACTION_BUILTIN(action_draw_rectangle);
ACTION_BUILTIN(action_draw_gradient_hor);
ACTION_BUILTIN(action_draw_gradient_vert);
ACTION_BUILTIN(action_draw_ellipse);
ACTION_BUILTIN(action_draw_ellipse_gradient);
ACTION_BUILTIN(action_draw_line);
ACTION_BUILTIN(action_draw_arrow);
ACTION_BUILTIN(action_color);
ACTION_BUILTIN(action_font);
ACTION_BUILTIN(action_fullscreen);
ACTION_BUILTIN(action_snapshot);
ACTION_BUILTIN(action_effect);

namespace
{
// The actions read their declared arguments by position; a call with fewer gets the missing
// ones as undefined values instead of reading past the caller's arguments.
template <BuiltinFunction Function, int Count>
void Padded(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    // With enough arguments the caller's own array and full count go through, so extra arguments
    // stay visible to the function.
    if (argc >= Count)
    {
        Function(result, self, other, argc, args);
        return;
    }
    // A zero-length array is not valid C++, hence at least one element even for actions that take
    // no arguments.
    ScriptValue padded[Count > 0 ? Count : 1];
    for (int i = 0; i < Count; ++i)
    {
        if (i < argc && args)
            padded[i] = args[i]; // the caller keeps ownership, as with its own array
        else
            ScriptValue_SetUndefined(&padded[i]);
    }
    // The function is told Count, not the smaller number it was called with. action_set_motion
    // called with one argument sees two, the second undefined. Nothing in padded is released here,
    // because its entries are either borrowed from the caller or undefined.
    Function(result, self, other, Count, padded);
}

// The count is written once and used twice, for the padding and for the declared number of
// arguments, so the two cannot disagree. ROW(action_wrap, 1) becomes the name "action_wrap",
// Padded<F_action_wrap, 1> and 1.
#define ROW(name, count) BuiltinRow{#name, Padded<F_##name, count>, count}
// Gives a second name to an existing function, as with the two spellings of color and colour.
#define SHARED(name, function, count) BuiltinRow{#name, Padded<F_##function, count>, count}
// The do-nothing function reads no argument and serves every count.
#define NOTHING(name, count) BuiltinRow{#name, F_action_nothing, count}
// Rows are added in the order they stand in, which is meant to stay fixed. A count has to cover
// the highest position its function reads: action_create_object_random reads positions 0 to 5 and
// so declares 6. Too small a count would let a short call read past the array.
const BuiltinRow ACTION_ROWS[] = {
    NOTHING(action_path_old, 3),
    ROW(action_set_sprite, 2),
    NOTHING(action_draw_font, 1),
    NOTHING(action_draw_font_old, 6),
    NOTHING(action_fill_color, 1),
    NOTHING(action_fill_colour, 1),
    NOTHING(action_line_color, 1),
    NOTHING(action_line_colour, 1),
    NOTHING(action_highscore, 0),
    ROW(action_set_relative, 1),
    ROW(action_move, 2),
    ROW(action_set_motion, 2),
    ROW(action_set_hspeed, 1),
    ROW(action_set_vspeed, 1),
    ROW(action_set_gravity, 2),
    ROW(action_set_friction, 1),
    ROW(action_move_point, 3),
    ROW(action_move_to, 2),
    ROW(action_move_start, 0),
    ROW(action_move_random, 2),
    ROW(action_snap, 2),
    ROW(action_wrap, 1),
    ROW(action_reverse_xdir, 0),
    ROW(action_reverse_ydir, 0),
    ROW(action_move_contact, 3),
    ROW(action_bounce, 2),
    ROW(action_path, 4),
    ROW(action_path_end, 0),
    ROW(action_path_position, 1),
    ROW(action_path_speed, 1),
    ROW(action_linear_step, 4),
    ROW(action_potential_step, 4),
    ROW(action_kill_object, 0),
    ROW(action_create_object, 3),
    ROW(action_create_object_motion, 5),
    ROW(action_create_object_random, 6),
    ROW(action_change_object, 2),
    ROW(action_kill_position, 2),
    ROW(action_sprite_set, 3),
    ROW(action_sprite_transform, 4),
    ROW(action_sprite_color, 2),
    SHARED(action_sprite_colour, action_sprite_color, 2),
    ROW(action_sound, 2),
    ROW(action_end_sound, 1),
    ROW(action_if_sound, 1),
    ROW(action_another_room, 1),
    ROW(action_current_room, 0),
    ROW(action_previous_room, 0),
    ROW(action_next_room, 0),
    ROW(action_if_previous_room, 0),
    ROW(action_if_next_room, 0),
    ROW(action_set_alarm, 2),
    ROW(action_sleep, 2),
    ROW(action_set_timeline, 2),
    ROW(action_set_timeline_position, 1),
    ROW(action_set_timeline_speed, 1),
    ROW(action_timeline_set, 4),
    ROW(action_timeline_start, 0),
    ROW(action_timeline_pause, 0),
    ROW(action_timeline_stop, 0),
    ROW(action_message, 1),
    ROW(action_show_info, 0),
    ROW(action_show_video, 3),
    ROW(action_end_game, 0),
    ROW(action_restart_game, 0),
    ROW(action_save_game, 1),
    ROW(action_load_game, 1),
    ROW(action_replace_sprite, 3),
    ROW(action_replace_sound, 2),
    ROW(action_replace_background, 2),
    ROW(action_if_empty, 3),
    ROW(action_if_collision, 3),
    ROW(action_if, 1),
    ROW(action_if_number, 3),
    ROW(action_if_object, 3),
    ROW(action_if_question, 1),
    ROW(action_if_dice, 1),
    ROW(action_if_mouse, 1),
    ROW(action_if_aligned, 2),
    ROW(action_execute_script, 6),
    ROW(action_inherited, 0),
    ROW(action_if_variable, 3),
    ROW(action_draw_variable, 3),
    ROW(action_set_score, 1),
    ROW(action_if_score, 2),
    ROW(action_draw_score, 3),
    ROW(action_highscore_show, 11),
    ROW(action_highscore_clear, 0),
    ROW(action_set_life, 1),
    ROW(action_if_life, 2),
    ROW(action_draw_life, 3),
    ROW(action_draw_life_images, 3),
    ROW(action_set_health, 1),
    ROW(action_if_health, 2),
    ROW(action_draw_health, 6),
    ROW(action_set_caption, 6),
    ROW(action_partsyst_create, 1),
    ROW(action_partsyst_destroy, 0),
    ROW(action_partsyst_clear, 0),
    ROW(action_parttype_create_old, 6),
    ROW(action_parttype_create, 6),
    ROW(action_parttype_color, 6),
    SHARED(action_parttype_colour, action_parttype_color, 6),
    ROW(action_parttype_life, 3),
    ROW(action_parttype_speed, 6),
    ROW(action_parttype_gravity, 3),
    ROW(action_parttype_secondary, 5),
    ROW(action_partemit_create, 6),
    ROW(action_partemit_destroy, 1),
    ROW(action_partemit_burst, 3),
    ROW(action_partemit_stream, 3),
    ROW(action_cd_play, 2),
    ROW(action_cd_stop, 0),
    ROW(action_cd_pause, 0),
    ROW(action_cd_resume, 0),
    ROW(action_cd_present, 0),
    ROW(action_cd_playing, 0),
    ROW(action_set_cursor, 2),
    ROW(action_webpage, 1),
    ROW(action_draw_sprite, 4),
    ROW(action_draw_background, 4),
    ROW(action_draw_text, 3),
    ROW(action_draw_text_transformed, 6),
    ROW(action_draw_rectangle, 5),
    ROW(action_draw_gradient_hor, 6),
    ROW(action_draw_gradient_vert, 6),
    ROW(action_draw_ellipse, 5),
    ROW(action_draw_ellipse_gradient, 6),
    ROW(action_draw_line, 4),
    ROW(action_draw_arrow, 5),
    ROW(action_color, 1),
    SHARED(action_colour, action_color, 1),
    ROW(action_font, 2),
    ROW(action_fullscreen, 1),
    ROW(action_snapshot, 1),
    ROW(action_effect, 6),
};
#undef NOTHING
#undef SHARED
#undef ROW
} // namespace

void Function_Action_Register()
{
    // Repeats the static initial values so that ids from an earlier run are not taken for live
    // ones when registration runs again. The ids are only forgotten; nothing they name is
    // destroyed here.
    ActionParticles.system = -1;
    for (int32_t i = 0; i < ACTION_PARTICLE_SLOTS; ++i)
    {
        ActionParticles.types[i] = -1;
        ActionParticles.emitters[i] = -1;
    }
    Function_AddRows(ACTION_ROWS);
}
