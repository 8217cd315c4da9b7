// Function_D3D: the GPU state built-ins and the registration of the 3D, matrix and light family.
#include "Files/Graphics_3D/Function_D3D.h"
#include "Files/Graphics_3D/Function_D3D_Family.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Debug/Debug_NetworkInterface.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Texture.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Error.h"
#include "Pondrel.h"

// Gives scripts access to the renderer's render and sampler states, and registers these functions
// together with the names of the 3D, matrix and light family. Each state is a 32-bit word held by
// the renderer; small reader functions turn arguments into words and words back into numbers, and
// shared get and set helpers do the count check, the preset result and the stage check. Most
// builtins are thus one call naming a state, a reader and a message. The key tables drive the
// saving of the whole block to a map and its restoring, so they must agree with the single getters
// and setters on which words hold floats. Function_D3D_Register has to run after the game data's
// version is known, since that decides which family names are added.
#define D3D_BUILTIN(name)                                                                                    \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
// Goes first in a builtin whether or not it uses these parameters: casting to void has no effect,
// so a body may still read argc or args afterwards.
#define D3D_UNUSED (void)self, (void)other, (void)argc, (void)args

namespace
{
// ---- Results, messages and readers ---------------------------------------------------------

void SetReal(ScriptValue* result, double value)
{
    // The result slot is emptied before the number goes in, so a value it still held is given up
    // and not just overwritten.
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, value);
}

// Wrong counts, bad arrays and missing maps go through the runtime-error report of the running
// code (its place and script stack), not fatal: the game goes on.
void Report(const char* message) { Error_ReportAction(message, false); }

// Returns false after reporting a wrong count. The callers in this group store their preset result
// first, so the script still receives a defined number when they return early.
bool CountIs(int argc, int expected, const char* message)
{
    if (argc == expected) return true;
    Report(message);
    return false;
}

// How a state's 32-bit word reads back.
double AsBool(int32_t word) { return word != 0 ? 1.0 : 0.0; }
// Goes through the unsigned type so that a word with its top bit set reads as a positive number:
// 0xFF000000 gives 4278190080, not -16777216.
double AsNumber(int32_t word) { return static_cast<double>(static_cast<uint32_t>(word)); }
// For words that hold the bit pattern of a float. A state set to 1.0 holds 0x3F800000; AsNumber
// would read that as 1065353216, so a float state must be read with this function only.
double AsFloat(int32_t word) { return static_cast<double>(GR_BitsFloat(word)); }
using WordReading = double (*)(int32_t word);

// How an argument becomes a state's word.
int32_t ReadInt(const ScriptValue* args, int n) { return Arg_GetInt32(args, n); }
// Stores exactly 0 or 1 whatever the argument was, unlike ReadInt, which keeps the integer itself.
int32_t ReadBool(const ScriptValue* args, int n) { return Arg_GetBool(args, n) ? 1 : 0; }
// The counterpart of AsFloat: the word gets the float's bits, not its rounded value. A state
// written with one has to be read with the other.
int32_t ReadFloat(const ScriptValue* args, int n) { return GR_FloatBits(Arg_GetFloat(args, n)); }
using ArgReading = int32_t (*)(const ScriptValue* args, int n);

// The cast covers both ends of the range with one comparison: -1 becomes 4294967295 and fails just
// as 8 does.
bool ValidStage(int32_t stage) { return static_cast<uint32_t>(stage) < GR_SAMPLER_STAGES; }

// Up to four values taken out of an array before any of them is read: reading one may run code
// that writes to the array and so moves its row.
struct ArrayValues
{
    // Four slots are enough for the longest list a setter takes (fog, separate alpha blending,
    // colour write mask).
    ScriptValue values[4] = {};
    // How many slots hold a copy, counted from the first; the destructor relies on it.
    int count = 0;
    ArrayValues() = default;
    // Releases the copies on whichever path the setter returns, and does nothing when the
    // arguments were used in place, because count is then still 0.
    ~ArrayValues()
    {
        // Only the first count slots are released; the others were never given a value.
        for (int i = 0; i < count; ++i)
            ScriptValue_Release(&values[i]);
    }
    // Copying is ruled out because two objects would then release the same values.
    ArrayValues(const ArrayValues&) = delete;
    // Assignment is ruled out for the same reason, and it would also drop the values already held
    // without releasing them.
    ArrayValues& operator=(const ArrayValues&) = delete;
};

// The n values (at most four) of a setter that takes them one by one or as one array whose
// first row holds at least n, the array's copied into COPY; null after the fitting message.
const ScriptValue* ValuesOrArray(int argc, const ScriptValue* args, int n, const char* countMessage,
                                 const char* arrayMessage, ArrayValues* copy)
{
    // The values are in the argument list itself, so nothing is copied. This test can come first
    // because the callers ask for 2 or 4 values, so a single array argument never matches it.
    if (argc == n) return args;
    if (argc != 1)
    {
        // A count that is neither n nor 1 is reported as a wrong count; a single argument of the
        // wrong shape gets the array message further down.
        Report(countMessage);
        return nullptr;
    }
    // With n = 2, a call such as gpu_set_blendmode_ext([5, 6]) arrives here with argc 1 and leaves
    // with copies of 5 and 6.
    const ScriptValue& a = args[0];
    // The tests run from left to right, so the array pointer, the row count and the row are each
    // checked before they are used. The limit of four protects the fixed slots of the copy. A
    // longer row is accepted and its extra values are ignored; rows after the first are not looked
    // at.
    if (n <= 4 && a.Is(ValueKind::Array) && a.arr && a.arr->rowCount >= 1 && a.arr->rows[0].length >= n &&
        a.arr->rows[0].values)
    {
        // count goes up only after a slot has been filled, so at every moment it states exactly
        // how many values the destructor has to release.
        for (; copy->count < n; ++copy->count)
            ScriptValue::CopyConstruct(&copy->values[copy->count], &a.arr->rows[0].values[copy->count]);
        // The pointer leads into the caller's ArrayValues, so that object must stay alive as long
        // as the values are being read. The setters keep it as a local variable for this reason.
        return copy->values;
    }
    // Reached for a single argument that is not an array, an array without rows, or a first row
    // that is too short.
    Report(arrayMessage);
    return nullptr;
}

// ---- Shapes of the getters and setters ---------------------------------------------------

void RenderGet(ScriptValue* result, int argc, double preset, int id, WordReading reading, const char* message)
{
    // Storing the preset also makes the result a real number, which is why the last line of this
    // helper may write just the real field.
    SetReal(result, preset);
    if (!CountIs(argc, 0, message)) return;
    result->real = reading(GR_RenderState_Get(id));
}

// Shared body of the setters that store one argument in one render state. ArgReading decides the
// form of the stored word and must suit the WordReading used by the matching getter.
void RenderSet(ScriptValue* result, int argc, const ScriptValue* args, int id, ArgReading reading,
               const char* message)
{
    // The script gets -1 whether or not the state is written, so the result does not tell success
    // from failure.
    SetReal(result, -1.0);
    if (!CountIs(argc, 1, message)) return;
    // The argument is converted only after the count check, so args[0] is known to exist.
    GR_RenderState_Set(id, reading(args, 0));
}

// Plain getters read stage 0; _ext getters take the stage first, and a stage outside 0 to 7
// leaves the preset.
void SamplerGet(ScriptValue* result, int argc, const ScriptValue* args, bool ext, double preset, int state,
                WordReading reading, const char* message)
{
    // The preset stays the answer for a wrong count and for a bad stage. Getters with a preset of
    // -1 let a script tell this from a stored 0; those with a preset of 0 do not.
    SetReal(result, preset);
    if (!CountIs(argc, ext ? 1 : 0, message)) return;
    int32_t stage = ext ? Arg_GetInt32(args, 0) : 0;
    // A bad stage returns silently, without a report, and the renderer is not asked for it.
    if (!ValidStage(stage)) return;
    result->real = reading(GR_SamplerState_Get(stage, state));
}

// Only the word 1 counts as linear; any other filter value, such as 2, reads as 0.
double FilterIsLinear(int32_t word) { return word == 1 ? 1.0 : 0.0; }
// Here a word of 0 means yes, the reverse of AsBool, so the two readers must not be exchanged.
double AddressIsWrap(int32_t word) { return word == 0 ? 1.0 : 0.0; }

// What a sampler setter does to one stage with the value read.
using StageApply = void (*)(int stage, int32_t value);

// Plain setters write all eight stages; _ext setters take (stage, value) and change nothing
// for a stage outside 0 to 7.
void SamplerSet(ScriptValue* result, int argc, const ScriptValue* args, bool ext, ArgReading reading,
                StageApply apply, const char* message)
{
    // As with the render states, -1 is returned in every case.
    SetReal(result, -1.0);
    if (!CountIs(argc, ext ? 2 : 1, message)) return;
    if (ext)
    {
        // Stage and value are both converted before the stage is checked, first argument first, so
        // converting the value still happens when the stage turns out to be bad.
        int32_t stage = Arg_GetInt32(args, 0);
        int32_t value = reading(args, 1);
        if (ValidStage(stage)) apply(stage, value);
        return;
    }
    // The value is converted once, before the loop, so every stage receives the same word and any
    // code the conversion runs is run once only.
    int32_t value = reading(args, 0);
    for (int stage = 0; stage < GR_SAMPLER_STAGES; ++stage) apply(stage, value);
}

// StageApply is a plain function pointer and cannot carry a state id, so the id is a template
// parameter: ApplyState<GR_SS_MIPBIAS> is a separate function with the signature SamplerSet
// expects.
template <int State> void ApplyState(int stage, int32_t value) { GR_SamplerState_Set(stage, State, value); }
// Filtering and repeat go through the renderer's cores so that its remembered per-stage
// flags (restored after a display reset) follow the states.
void ApplyFilter(int stage, int32_t value) { GR_SetTextureInterpolationExt(stage, value != 0); }
// The setters that use this read their argument with ReadBool, so the value is 0 or 1 here, with 1
// asking for repeat. The matching getters read GR_SS_ADDRESSU instead, where 0 stands for repeat.
void ApplyRepeat(int stage, int32_t value) { GR_SetTextureRepeatExt(stage, value != 0); }

// "maxaniso" takes 1 to 16; anything else is refused with a line on the debug console (the
// _ext form checks the value before the stage).
void SetMaxAniso(ScriptValue* result, int argc, const ScriptValue* args, bool ext, const char* message)
{
    // Handled apart from SamplerSet because the value has a range to be checked before any stage
    // is touched.
    SetReal(result, -1.0);
    if (!CountIs(argc, ext ? 2 : 1, message)) return;
    // The value is the second argument in the _ext form, (stage, value), and the only one in the
    // plain form.
    int32_t value = Arg_GetInt32(args, ext ? 1 : 0);
    // Both ends are allowed: 1 and 16 pass, 0 and 17 are refused and leave all stages as they
    // were.
    if (value < 1 || value > 16)
    {
        // Both forms print this same text, so the line does not show which of them was called.
        DebugConsole->Printf("%s", "gpu_set_tex_max_aniso() - value must be between 1 and 16");
        return;
    }
    if (ext)
    {
        int32_t stage = Arg_GetInt32(args, 0);
        // A bad stage with a good value is ignored without a console line, unlike a bad value.
        if (ValidStage(stage)) GR_SamplerState_Set(stage, GR_SS_MAXANISO, value);
        return;
    }
    for (int stage = 0; stage < GR_SAMPLER_STAGES; ++stage) GR_SamplerState_Set(stage, GR_SS_MAXANISO, value);
}

// Writes all five blend states together, so no alpha factor and no separate-alpha flag from an
// earlier call is left to mix with the new factors.
void SetBlend(int32_t src, int32_t dest, int32_t srcAlpha, int32_t destAlpha, int32_t separate)
{
    GR_RenderState_Set(GR_RS_SRCBLEND, src);
    GR_RenderState_Set(GR_RS_DESTBLEND, dest);
    GR_RenderState_Set(GR_RS_SRCBLENDALPHA, srcAlpha);
    GR_RenderState_Set(GR_RS_DESTBLENDALPHA, destAlpha);
    GR_RenderState_Set(GR_RS_SEPARATEALPHABLEND, separate);
}

// ---- The keys of the whole block ----------------------------------------------------------

struct StateKey
{
    // The text used as the map key; for a sampler state it is the part before the stage number.
    const char* name;
    // A GR_RS_ id in the render table and a GR_SS_ id in the sampler table. Nothing in the entry
    // says which kind it is, so an entry must stand in the right table.
    int id;
    // True when the state's word holds float bits. It has to match the reader the state's own
    // getter and setter use, or values would come out as bit patterns in the map.
    bool isFloat;
};
// These names are matched whole and with their case. Scripts see them as map keys, so renaming one
// makes gpu_set_state ignore maps that carry the old name.
constexpr StateKey RENDER_KEYS[] = {
    {"blendenable", GR_RS_BLENDENABLE, false},
    {"ztestenable", GR_RS_ZENABLE, false},
    {"zfunc", GR_RS_ZFUNC, false},
    {"zwriteenable", GR_RS_ZWRITEENABLE, false},
    {"fogenable", GR_RS_FOGENABLE, false},
    {"fogcolor", GR_RS_FOGCOLOR, false},
    {"fogstart", GR_RS_FOGSTART, true},
    {"fogend", GR_RS_FOGEND, true},
    {"cullmode", GR_RS_CULLMODE, false},
    {"srcblend", GR_RS_SRCBLEND, false},
    {"destblend", GR_RS_DESTBLEND, false},
    {"srcblendalpha", GR_RS_SRCBLENDALPHA, false},
    {"destblendalpha", GR_RS_DESTBLENDALPHA, false},
    {"sepalphaenable", GR_RS_SEPARATEALPHABLEND, false},
    {"colorwriteenable", GR_RS_COLORWRITEENABLE, false},
    {"alphatestenable", GR_RS_ALPHATESTENABLE, false},
    {"alphatestref", GR_RS_ALPHAREF, false},
    {"alphatestfunc", GR_RS_ALPHAFUNC, false},
};
// No name here is the beginning of another. FindStateKey matches by prefix and depends on that; a
// new name such as "mip" would catch keys meant for "mipfilter" if it stood first.
constexpr StateKey SAMPLER_KEYS[] = {
    {"magfilter", GR_SS_MAGFILTER, false}, {"minfilter", GR_SS_MINFILTER, false},
    {"mipfilter", GR_SS_MIPFILTER, false}, {"addressu", GR_SS_ADDRESSU, false},
    {"addressv", GR_SS_ADDRESSV, false},   {"mipmip", GR_SS_MINMIP, true},
    {"maxmip", GR_SS_MAXMIP, true},        {"mipbias", GR_SS_MIPBIAS, true},
    {"maxaniso", GR_SS_MAXANISO, false},   {"mipenable", GR_SS_MIPENABLE, false},
};

// The direction from state to map: float words come out as their float value, the rest as unsigned
// numbers.
double KeyValue(const StateKey& key, int32_t word) { return key.isFloat ? AsFloat(word) : AsNumber(word); }
// The opposite direction, from a map value to the state's word. It may convert a value of any
// kind, which is the step that can run other code.
int32_t KeyWord(const StateKey& key, const ScriptValue* value)
{
    // The readers expect an argument list and an index, so the single value is passed as a list of
    // one with index 0.
    return key.isFloat ? ReadFloat(value, 0) : ReadInt(value, 0);
}

// The state one entry of a map given to gpu_set_state names, with a copy of its value.
struct StateEntry
{
    // Points into one of the constant key tables, so it stays valid and is not owned.
    const StateKey* key = nullptr;
    int stage = -1; // -1 for a render state
    // A copy that this struct does not release by itself; gpu_set_state releases it after the
    // entry has been applied.
    ScriptValue value{};
};

// The state a key's text names; false for a key that names none.
bool FindStateKey(const char* text, StateEntry* out)
{
    // Render keys come first and need the full text to match, so "zfunc" is found but "zfunc0" is
    // not. The stage keeps its -1, which marks the entry as a render state.
    for (const StateKey& k : RENDER_KEYS)
    {
        if (std::strcmp(text, k.name) != 0) continue;
        out->key = &k;
        return true;
    }
    for (const StateKey& k : SAMPLER_KEYS)
    {
        // Only the name's own length is compared, so that the stage number may follow:
        // "magfilter3" matches "magfilter" and leaves "3".
        size_t length = std::strlen(k.name);
        if (std::strncmp(text, k.name, length) != 0) continue;
        // The rest is the stage in decimal; no number is stage 0.
        long stage = std::strtol(text + length, nullptr, 10);
        // Rejects "magfilter8" and "magfilter-1" with the entry untouched. strtol yields 0 when no
        // digits follow, so "magfilter" and "magfilterx" both mean stage 0. Giving up here without
        // trying further names loses nothing, as no other name can match the same text.
        if (stage < 0 || stage >= GR_SAMPLER_STAGES) return false;
        out->key = &k;
        out->stage = static_cast<int>(stage);
        return true;
    }
    return false;
}

// Writes one entry to the renderer. The key must have been set by FindStateKey, since it is used
// without a check.
void ApplyStateEntry(const StateEntry& e)
{
    // The sign of the stage separates the two kinds; the id alone could not, because render and
    // sampler ids are passed to different functions.
    if (e.stage < 0)
        GR_RenderState_Set(e.key->id, KeyWord(*e.key, &e.value));
    else
        GR_SamplerState_Set(e.stage, e.key->id, KeyWord(*e.key, &e.value));
}

// ---- The names of the 3D, matrix and light family ---------------------------------------

// The names, argument counts and versions of the family; the bodies live with the 3D drawing,
// matrix and lighting code (D3D_FamilyBody). Legacy names exist only for game data below
// version 2.
struct FamilyName
{
    // Has to equal the name in one of the body tables exactly, since D3D_FamilyBody finds the
    // function by comparing text.
    const char* name;
    // The argument count handed to Function_Add for this name.
    int32_t count;
    // True for names that are left out when the game data is version 2.
    bool legacy;
};
// Being listed here does not make a name available: it also needs a body in one of the three body
// tables. British and American spellings are separate entries and each needs its own body row.
constexpr FamilyName FAMILY[] = {
    // Immediate 3D primitives and shapes.
    {"d3d_primitive_begin", 1, true},
    {"d3d_primitive_begin_texture", 2, true},
    {"d3d_primitive_end", 0, true},
    {"d3d_vertex", 3, true},
    {"d3d_vertex_colour", 5, true},
    {"d3d_vertex_color", 5, true},
    {"d3d_vertex_texture", 5, true},
    {"d3d_vertex_texture_colour", 7, true},
    {"d3d_vertex_texture_color", 7, true},
    {"d3d_vertex_normal", 6, true},
    {"d3d_vertex_normal_colour", 8, true},
    {"d3d_vertex_normal_color", 8, true},
    {"d3d_vertex_normal_texture", 8, true},
    {"d3d_vertex_normal_texture_colour", 10, true},
    {"d3d_vertex_normal_texture_color", 10, true},
    {"d3d_draw_block", 9, true},
    {"d3d_draw_cylinder", 11, true},
    {"d3d_draw_cone", 11, true},
    {"d3d_draw_ellipsoid", 10, true},
    {"d3d_draw_wall", 9, true},
    {"d3d_draw_floor", 9, true},
    // Models.
    {"d3d_model_create", 0, true},
    {"d3d_model_destroy", 1, true},
    {"d3d_model_clear", 1, true},
    {"d3d_model_draw", 5, true},
    {"d3d_model_primitive_begin", 2, true},
    {"d3d_model_primitive_end", 1, true},
    {"d3d_model_vertex", 4, true},
    {"d3d_model_vertex_colour", 6, true},
    {"d3d_model_vertex_color", 6, true},
    {"d3d_model_vertex_texture", 6, true},
    {"d3d_model_vertex_texture_colour", 8, true},
    {"d3d_model_vertex_texture_color", 8, true},
    {"d3d_model_vertex_normal", 7, true},
    {"d3d_model_vertex_normal_colour", 9, true},
    {"d3d_model_vertex_normal_color", 9, true},
    {"d3d_model_vertex_normal_texture", 9, true},
    {"d3d_model_vertex_normal_texture_colour", 11, true},
    {"d3d_model_vertex_normal_texture_color", 11, true},
    {"d3d_model_block", 9, true},
    {"d3d_model_cylinder", 11, true},
    {"d3d_model_cone", 11, true},
    {"d3d_model_ellipsoid", 10, true},
    {"d3d_model_wall", 9, true},
    {"d3d_model_floor", 9, true},
    {"d3d_model_load", 2, true},
    {"d3d_model_save", 2, true},
    {"d3d_model_load_buffer", 2, true},
    {"d3d_model_save_buffer", 2, true},
    // Matrices, the script matrix stack and the frustum.
    {"matrix_build", 9, false},
    {"matrix_build_identity", 0, false},
    {"matrix_build_lookat", 9, false},
    {"matrix_build_projection_ortho", 4, false},
    {"matrix_build_projection_perspective", 4, false},
    {"matrix_build_projection_perspective_fov", 4, false},
    {"matrix_get", 1, false},
    {"matrix_set", 2, false},
    {"matrix_multiply", 2, false},
    {"matrix_transform_vertex", 4, false},
    {"matrix_stack_clear", 0, false},
    {"matrix_stack_push", 0, false},
    {"matrix_stack_pop", 0, false},
    {"matrix_stack_set", 1, false},
    {"matrix_stack_top", 0, false},
    {"matrix_stack_is_empty", 0, false},
    {"frustum_build", 0, false},
    {"frustum_test_sphere", 4, false},
    // The legacy world transform and projections.
    {"d3d_transform_set_identity", 0, true},
    {"d3d_transform_set_translation", 3, true},
    {"d3d_transform_add_translation", 3, true},
    {"d3d_transform_set_scaling", 3, true},
    {"d3d_transform_add_scaling", 3, true},
    {"d3d_transform_set_rotation_x", 1, true},
    {"d3d_transform_set_rotation_y", 1, true},
    {"d3d_transform_set_rotation_z", 1, true},
    {"d3d_transform_add_rotation_x", 1, true},
    {"d3d_transform_add_rotation_y", 1, true},
    {"d3d_transform_add_rotation_z", 1, true},
    {"d3d_transform_set_rotation_axis", 4, true},
    {"d3d_transform_add_rotation_axis", 4, true},
    {"d3d_transform_stack_clear", 0, true},
    {"d3d_transform_stack_empty", 0, true},
    {"d3d_transform_stack_push", 0, true},
    {"d3d_transform_stack_pop", 0, true},
    {"d3d_transform_stack_top", 0, true},
    {"d3d_transform_stack_discard", 0, true},
    {"d3d_transform_vertex", 3, true},
    {"d3d_set_projection", 9, true},
    {"d3d_set_projection_ext", 13, true},
    {"d3d_set_projection_ortho", 5, true},
    {"d3d_set_projection_perspective", 5, true},
    // 3D render states and lights.
    {"d3d_start", 0, true},
    {"d3d_end", 0, true},
    {"d3d_set_perspective", 1, true},
    {"d3d_set_hidden", 1, true},
    {"d3d_set_depth", 1, true},
    {"d3d_set_shading", 1, true},
    {"d3d_set_fog", 4, true},
    {"d3d_set_culling", 1, true},
    {"d3d_set_zwriteenable", 1, true},
    {"d3d_set_lighting", 1, true},
    {"draw_set_lighting", 1, false},
    {"draw_get_lighting", 0, false},
    {"d3d_light_define_ambient", 1, true},
    {"draw_light_define_ambient", 1, false},
    {"draw_light_get_ambient", 0, false},
    {"d3d_light_define_direction", 5, true},
    {"draw_light_define_direction", 5, false},
    {"d3d_light_define_point", 6, true},
    {"draw_light_define_point", 6, false},
    {"d3d_light_enable", 2, true},
    {"draw_light_enable", 2, false},
    {"draw_light_get", 1, false},
};
// Stops the build when a row is added or lost without the number being changed too.
static_assert(std::size(FAMILY) == 113, "the 3D, matrix and light family has 113 names");

} // namespace

// ---- Render-state getters --------------------------------------------------------------------

D3D_BUILTIN(gpu_get_blendenable)
{
    D3D_UNUSED;
    // AsBool folds any nonzero word to 1, which matters because gpu_set_blendenable stores the
    // integer it is given.
    RenderGet(result, argc, 0.0, GR_RS_BLENDENABLE, AsBool, "gpu_get_blendenable() - shouldn't take any arguments");
}

D3D_BUILTIN(gpu_get_ztestenable)
{
    D3D_UNUSED;
    RenderGet(result, argc, 0.0, GR_RS_ZENABLE, AsBool, "gpu_get_ztestenable() - shouldn't take any arguments");
}

D3D_BUILTIN(gpu_get_zfunc)
{
    D3D_UNUSED;
    RenderGet(result, argc, 0.0, GR_RS_ZFUNC, AsNumber, "gpu_get_zfunc() - shouldn't take any arguments");
}

D3D_BUILTIN(gpu_get_zwriteenable)
{
    D3D_UNUSED;
    RenderGet(result, argc, 0.0, GR_RS_ZWRITEENABLE, AsBool, "gpu_get_zwriteenable() - shouldn't take any arguments");
}

D3D_BUILTIN(gpu_get_fog)
{
    D3D_UNUSED;
    // There is no count check, so extra arguments are ignored. The order is the one gpu_set_fog
    // takes. The colour includes its top byte: after fog was enabled with colour 255 the word is
    // 0xFF0000FF and reads as 4278190335.
    const double values[4] = {AsBool(GR_RenderState_Get(GR_RS_FOGENABLE)), AsNumber(GR_RenderState_Get(GR_RS_FOGCOLOR)),
                              AsFloat(GR_RenderState_Get(GR_RS_FOGSTART)), AsFloat(GR_RenderState_Get(GR_RS_FOGEND))};
    Value_MakeRealArray(result, 4, values);
}

D3D_BUILTIN(gpu_get_cullmode)
{
    D3D_UNUSED;
    RenderGet(result, argc, 0.0, GR_RS_CULLMODE, AsNumber, "gpu_get_cullmode() - shouldn't take any arguments");
}

D3D_BUILTIN(gpu_get_blendmode)
{
    D3D_UNUSED;
    // Here -1 is also a regular answer: the current factors match none of the known pairs.
    SetReal(result, -1.0);
    if (!CountIs(argc, 0, "gpu_get_blendmode() - shouldn't take any arguments")) return;
    int32_t src = GR_RenderState_Get(GR_RS_SRCBLEND), dest = GR_RenderState_Get(GR_RS_DESTBLEND);
    // A preset is reported only when colour and alpha use the same factors. After
    // gpu_set_blendmode_ext_sepalpha(5, 6, 1, 6) the sources 5 and 1 differ, so the result stays
    // -1. The separate-alpha flag itself is not looked at.
    if (src != GR_RenderState_Get(GR_RS_SRCBLENDALPHA) || dest != GR_RenderState_Get(GR_RS_DESTBLENDALPHA)) return;
    // The pairs (source, destination) are recognised by number: 5, 6 gives 0; 5, 2 gives 1; 5, 4
    // gives 2; and 1, 4 gives 3. The order matters, so 2, 5 gives -1.
    if (src == 5 && dest == 6)
        result->real = 0.0;
    else if (src == 5 && dest == 2)
        result->real = 1.0;
    else if (src == 5 && dest == 4)
        result->real = 2.0;
    else if (src == 1 && dest == 4)
        result->real = 3.0;
}

D3D_BUILTIN(gpu_get_blendmode_ext)
{
    D3D_UNUSED;
    SetReal(result, -1.0);
    if (!CountIs(argc, 0, "gpu_get_blendmode_ext() - shouldn't take any arguments")) return;
    // Only the two colour factors are returned; separate alpha factors, if set, show up in the
    // sepalpha getter alone.
    const double values[2] = {AsNumber(GR_RenderState_Get(GR_RS_SRCBLEND)),
                              AsNumber(GR_RenderState_Get(GR_RS_DESTBLEND))};
    Value_MakeRealArray(result, 2, values);
}

D3D_BUILTIN(gpu_get_blendmode_ext_sepalpha)
{
    D3D_UNUSED;
    SetReal(result, -1.0);
    if (!CountIs(argc, 0, "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments")) return;
    // The same order as the setter's four parameters: source and destination for colour, then for
    // alpha.
    const double values[4] = {
        AsNumber(GR_RenderState_Get(GR_RS_SRCBLEND)), AsNumber(GR_RenderState_Get(GR_RS_DESTBLEND)),
        AsNumber(GR_RenderState_Get(GR_RS_SRCBLENDALPHA)), AsNumber(GR_RenderState_Get(GR_RS_DESTBLENDALPHA))};
    Value_MakeRealArray(result, 4, values);
}

D3D_BUILTIN(gpu_get_blendmode_src)
{
    D3D_UNUSED;
    RenderGet(result, argc, 0.0, GR_RS_SRCBLEND, AsNumber, "gpu_get_blendmode_src() - shouldn't take any arguments");
}

D3D_BUILTIN(gpu_get_blendmode_dest)
{
    D3D_UNUSED;
    RenderGet(result, argc, 0.0, GR_RS_DESTBLEND, AsNumber, "gpu_get_blendmode_dest() - shouldn't take any arguments");
}

D3D_BUILTIN(gpu_get_blendmode_srcalpha)
{
    D3D_UNUSED;
    RenderGet(result, argc, 0.0, GR_RS_SRCBLENDALPHA, AsNumber,
              "gpu_get_blendmode_srcalpha() - shouldn't take any arguments");
}

D3D_BUILTIN(gpu_get_blendmode_destalpha)
{
    D3D_UNUSED;
    RenderGet(result, argc, 0.0, GR_RS_DESTBLENDALPHA, AsNumber,
              "gpu_get_blendmode_destalpha() - shouldn't take any arguments");
}

D3D_BUILTIN(gpu_get_colorwriteenable)
{
    D3D_UNUSED;
    SetReal(result, 0.0);
    if (!CountIs(argc, 0, "gpu_get_colorwriteenable_r() - shouldn't take any arguments")) return;
    // One word holds all four channel switches as the bits 1, 2, 4 and 8. A mask of 13 (1 + 4 + 8)
    // gives the array 1, 0, 1, 1.
    int32_t mask = GR_RenderState_Get(GR_RS_COLORWRITEENABLE);
    const double values[4] = {AsBool(mask & 1), AsBool(mask & 2), AsBool(mask & 4), AsBool(mask & 8)};
    Value_MakeRealArray(result, 4, values);
}

D3D_BUILTIN(gpu_get_alphatestenable)
{
    D3D_UNUSED;
    RenderGet(result, argc, 0.0, GR_RS_ALPHATESTENABLE, AsBool,
              "gpu_get_alphatestenable() - shouldn't take any arguments");
}

D3D_BUILTIN(gpu_get_alphatestref)
{
    D3D_UNUSED;
    RenderGet(result, argc, 0.0, GR_RS_ALPHAREF, AsNumber, "gpu_get_alphatestref() - shouldn't take any arguments");
}

D3D_BUILTIN(gpu_get_alphatestfunc)
{
    D3D_UNUSED;
    RenderGet(result, argc, 0.0, GR_RS_ALPHAFUNC, AsNumber, "gpu_get_alphatestfunc() - shouldn't take any arguments");
}

// ---- Sampler-state getters -------------------------------------------------------------------

D3D_BUILTIN(gpu_get_texfilter)
{
    D3D_UNUSED;
    // The magnification filter answers for the stage as a whole; a different minification filter,
    // which gpu_set_state can set, does not show here.
    SamplerGet(result, argc, args, false, 0.0, GR_SS_MAGFILTER, FilterIsLinear,
               "gpu_get_texfilter() - shouldn't take any arguments");
}

D3D_BUILTIN(gpu_get_texfilter_ext)
{
    D3D_UNUSED;
    SamplerGet(result, argc, args, true, 0.0, GR_SS_MAGFILTER, FilterIsLinear,
               "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index");
}

D3D_BUILTIN(gpu_get_texrepeat)
{
    D3D_UNUSED;
    // Only the U direction is read, so a stage whose V direction was set differently through
    // gpu_set_state still answers for U.
    SamplerGet(result, argc, args, false, 0.0, GR_SS_ADDRESSU, AddressIsWrap,
               "gpu_get_texrepeat() - shouldn't take any arguments");
}

D3D_BUILTIN(gpu_get_texrepeat_ext)
{
    D3D_UNUSED;
    SamplerGet(result, argc, args, true, 0.0, GR_SS_ADDRESSU, AddressIsWrap,
               "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index");
}

D3D_BUILTIN(gpu_get_tex_mip_filter)
{
    D3D_UNUSED;
    SamplerGet(result, argc, args, false, -1.0, GR_SS_MIPFILTER, AsNumber,
               "gpu_get_texmipfilter() - shouldn't take any arguments");
}

D3D_BUILTIN(gpu_get_tex_mip_filter_ext)
{
    D3D_UNUSED;
    SamplerGet(result, argc, args, true, -1.0, GR_SS_MIPFILTER, AsNumber,
               "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index");
}

D3D_BUILTIN(gpu_get_tex_mip_bias)
{
    D3D_UNUSED;
    // Read as float bits because the bias setters store it with ReadFloat; the lowest and highest
    // mip level are handled the same way.
    SamplerGet(result, argc, args, false, -1.0, GR_SS_MIPBIAS, AsFloat,
               "gpu_get_texmipbias() - shouldn't take any parameters");
}

D3D_BUILTIN(gpu_get_tex_mip_bias_ext)
{
    D3D_UNUSED;
    SamplerGet(result, argc, args, true, -1.0, GR_SS_MIPBIAS, AsFloat,
               "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index");
}

D3D_BUILTIN(gpu_get_tex_min_mip)
{
    D3D_UNUSED;
    SamplerGet(result, argc, args, false, -1.0, GR_SS_MINMIP, AsFloat,
               "gpu_get_texminmip() - shouldn't take any parameters");
}

D3D_BUILTIN(gpu_get_tex_min_mip_ext)
{
    D3D_UNUSED;
    SamplerGet(result, argc, args, true, -1.0, GR_SS_MINMIP, AsFloat,
               "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index");
}

D3D_BUILTIN(gpu_get_tex_max_mip)
{
    D3D_UNUSED;
    SamplerGet(result, argc, args, false, -1.0, GR_SS_MAXMIP, AsFloat,
               "gpu_get_texmaxmip() - shouldn't take any parameters");
}

D3D_BUILTIN(gpu_get_tex_max_mip_ext)
{
    D3D_UNUSED;
    SamplerGet(result, argc, args, true, -1.0, GR_SS_MAXMIP, AsFloat,
               "gpu_get_texmaxmip_ext() - should take stage index");
}

D3D_BUILTIN(gpu_get_tex_max_aniso)
{
    D3D_UNUSED;
    SamplerGet(result, argc, args, false, -1.0, GR_SS_MAXANISO, AsNumber,
               "gpu_get_texmaxaniso() - shouldn't take any parameters");
}

D3D_BUILTIN(gpu_get_tex_max_aniso_ext)
{
    D3D_UNUSED;
    SamplerGet(result, argc, args, true, -1.0, GR_SS_MAXANISO, AsNumber,
               "gpu_get_texmaxaniso_ext() - should take stage index");
}

D3D_BUILTIN(gpu_get_tex_mip_enable)
{
    D3D_UNUSED;
    // Returns the stored word as a number and does not reduce it to 0 or 1, matching the setter,
    // which stores the integer unchanged.
    SamplerGet(result, argc, args, false, -1.0, GR_SS_MIPENABLE, AsNumber,
               "gpu_get_texmipenable() - shouldn't take any parameters");
}

D3D_BUILTIN(gpu_get_tex_mip_enable_ext)
{
    D3D_UNUSED;
    SamplerGet(result, argc, args, true, -1.0, GR_SS_MIPENABLE, AsNumber,
               "gpu_get_texmipenable_ext() - should take stage index");
}

// ---- Render-state setters --------------------------------------------------------------------

// The count messages of the four boolean setters are kept to the byte: "\f" in them is one
// form-feed character, and what follows it is "alse".
D3D_BUILTIN(gpu_set_blendenable)
{
    D3D_UNUSED;
    // ReadInt keeps the integer as given: 5 is stored as 5. The getter then answers 1, while the
    // map from gpu_get_state shows 5.
    RenderSet(result, argc, args, GR_RS_BLENDENABLE, ReadInt,
              "gpu_set_blendenable() - wrong number of parameters (takes a single true\false parameter)");
}

D3D_BUILTIN(gpu_set_ztestenable)
{
    D3D_UNUSED;
    RenderSet(result, argc, args, GR_RS_ZENABLE, ReadInt,
              "gpu_set_ztestenable() - wrong number of parameters (takes a single true\false parameter)");
}

D3D_BUILTIN(gpu_set_zfunc)
{
    D3D_UNUSED;
    RenderSet(result, argc, args, GR_RS_ZFUNC, ReadInt, "gpu_set_zfunc() - should be passed a single parameter");
}

D3D_BUILTIN(gpu_set_zwriteenable)
{
    D3D_UNUSED;
    // With ReadBool the stored word is 0 or 1, so the getter and the map of gpu_get_state agree.
    RenderSet(result, argc, args, GR_RS_ZWRITEENABLE, ReadBool,
              "gpu_set_zwriteenable() - wrong number of parameters (takes a single true\false parameter)");
}

// Called many times a frame: it only writes requested states.
D3D_BUILTIN(gpu_set_fog)
{
    D3D_UNUSED;
    SetReal(result, -1.0);
    // Declared before the pointer is fetched and kept to the end of the function, because that
    // pointer may lead into it.
    ArrayValues copy;
    const ScriptValue* v = ValuesOrArray(
        argc, args, 4,
        "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))",
        "gpu_set_fog() - invalid array (must be 4 values)", &copy);
    if (!v) return;
    // The switch is read on its own first. When it is 0 the other three values are not converted
    // at all, though all four must still be passed.
    int32_t enable = ReadInt(v, 0);
    GR_RenderState_Set(GR_RS_FOGENABLE, enable);
    // Colour and range stay as they were while fog is being switched off.
    if (enable == 0) return;
    // Keeps the low 24 bits and forces the top byte to 255, so colour 0x000000FF is stored as
    // 0xFF0000FF and anything the script put in the top byte is dropped.
    GR_RenderState_Set(GR_RS_FOGCOLOR, static_cast<int32_t>((static_cast<uint32_t>(ReadInt(v, 1)) & 0xFFFFFFu) |
                                                            0xFF000000u));
    // Start and end are stored as float bits, which is why both are marked as floats in the render
    // key table.
    GR_RenderState_Set(GR_RS_FOGSTART, ReadFloat(v, 2));
    GR_RenderState_Set(GR_RS_FOGEND, ReadFloat(v, 3));
}

D3D_BUILTIN(gpu_set_cullmode)
{
    D3D_UNUSED;
    RenderSet(result, argc, args, GR_RS_CULLMODE, ReadInt, "gpu_set_cullmode() - should be passed a single parameter");
}

// Called many times a frame: it only writes requested states.
D3D_BUILTIN(gpu_set_blendmode)
{
    D3D_UNUSED;
    SetReal(result, -1.0);
    if (!CountIs(argc, 1, "gpu_set_blendmode() - should be passed a single parameter")) return;
    GR_SetBlendModePreset(Arg_GetInt32(args, 0));
    // Clears the flag that gpu_set_blendmode_ext_sepalpha may have left set, so a preset does not
    // go on with separate alpha blending.
    GR_RenderState_Set(GR_RS_SEPARATEALPHABLEND, 0);
}

D3D_BUILTIN(gpu_set_blendmode_ext)
{
    D3D_UNUSED;
    SetReal(result, -1.0);
    ArrayValues copy;
    const ScriptValue* v =
        ValuesOrArray(argc, args, 2, "gpu_set_blendmode_ext() - should be passed two parameters",
                      "gpu_set_blendmode_ext() - invalid array (must be 2 values)", &copy);
    if (!v) return;
    int32_t src = ReadInt(v, 0), dest = ReadInt(v, 1);
    // The same pair goes to colour and alpha, so gpu_get_blendmode can recognise it: after (5, 2)
    // it answers 1.
    SetBlend(src, dest, src, dest, 0);
}

D3D_BUILTIN(gpu_set_blendmode_ext_sepalpha)
{
    D3D_UNUSED;
    SetReal(result, -1.0);
    ArrayValues copy;
    const ScriptValue* v =
        ValuesOrArray(argc, args, 4, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters",
                      "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)", &copy);
    if (!v) return;
    // Read first to last (a call's own arguments have no order of evaluation).
    int32_t src = ReadInt(v, 0), dest = ReadInt(v, 1), srcAlpha = ReadInt(v, 2), destAlpha = ReadInt(v, 3);
    // The last argument turns separate alpha blending on, even when both pairs are equal.
    SetBlend(src, dest, srcAlpha, destAlpha, 1);
}

D3D_BUILTIN(gpu_set_colourwriteenable)
{
    D3D_UNUSED;
    SetReal(result, -1.0);
    ArrayValues copy;
    const ScriptValue* v =
        ValuesOrArray(argc, args, 4, "gpu_set_colourwriteenable() - should be passed four parameters",
                      "gpu_set_colourwriteenable() - invalid array (must be 4 values)", &copy);
    if (!v) return;
    // Read first to last (a call's own arguments have no order of evaluation).
    bool red = ReadInt(v, 0) != 0, green = ReadInt(v, 1) != 0, blue = ReadInt(v, 2) != 0, alpha = ReadInt(v, 3) != 0;
    // All four channels are written at once. To change one of them, a script has to pass the
    // current state of the other three, for instance from the getter's array.
    GR_SetColourWriteEnable(red, green, blue, alpha);
}

D3D_BUILTIN(gpu_set_alphatestenable)
{
    D3D_UNUSED;
    RenderSet(result, argc, args, GR_RS_ALPHATESTENABLE, ReadBool,
              "gpu_set_alphatestenable() - wrong number of parameters (takes a single true\false parameter)");
}

D3D_BUILTIN(gpu_set_alphatestref)
{
    D3D_UNUSED;
    RenderSet(result, argc, args, GR_RS_ALPHAREF, ReadInt,
              "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)");
}

D3D_BUILTIN(gpu_set_alphatestfunc)
{
    D3D_UNUSED;
    RenderSet(result, argc, args, GR_RS_ALPHAFUNC, ReadInt,
              "gpu_set_alphatestfunc() - should be passed a single parameter");
}

// ---- Sampler-state setters -------------------------------------------------------------------

D3D_BUILTIN(gpu_set_texfilter)
{
    D3D_UNUSED;
    // Goes through ApplyFilter and not ApplyState, so each of the eight stages is set by the
    // renderer's own filtering function.
    SamplerSet(result, argc, args, false, ReadBool, ApplyFilter, "gpu_set_texfilter() - should be passed a single parameter");
}

D3D_BUILTIN(gpu_set_texfilter_ext)
{
    D3D_UNUSED;
    SamplerSet(result, argc, args, true, ReadBool, ApplyFilter,
               "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)");
}

D3D_BUILTIN(gpu_set_texrepeat)
{
    D3D_UNUSED;
    SamplerSet(result, argc, args, false, ReadBool, ApplyRepeat, "gpu_set_texrepeat() - should be passed a single parameter");
}

D3D_BUILTIN(gpu_set_texrepeat_ext)
{
    D3D_UNUSED;
    SamplerSet(result, argc, args, true, ReadBool, ApplyRepeat,
               "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)");
}

D3D_BUILTIN(gpu_set_tex_mip_filter)
{
    D3D_UNUSED;
    SamplerSet(result, argc, args, false, ReadInt, ApplyState<GR_SS_MIPFILTER>,
               "gpu_set_texmipfilter() - should be passed a single parameter");
}

D3D_BUILTIN(gpu_set_tex_mip_filter_ext)
{
    D3D_UNUSED;
    SamplerSet(result, argc, args, true, ReadInt, ApplyState<GR_SS_MIPFILTER>,
               "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)");
}

D3D_BUILTIN(gpu_set_tex_mip_bias)
{
    D3D_UNUSED;
    // The float's bits are stored in the state, so -0.5 keeps its sign and fraction. The reader
    // here, the getter's AsFloat and the key table's float mark have to change together.
    SamplerSet(result, argc, args, false, ReadFloat, ApplyState<GR_SS_MIPBIAS>,
               "gpu_set_texmipbias() - should be passed a single parameter");
}

D3D_BUILTIN(gpu_set_tex_mip_bias_ext)
{
    D3D_UNUSED;
    SamplerSet(result, argc, args, true, ReadFloat, ApplyState<GR_SS_MIPBIAS>,
               "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)");
}

D3D_BUILTIN(gpu_set_tex_min_mip)
{
    D3D_UNUSED;
    SamplerSet(result, argc, args, false, ReadFloat, ApplyState<GR_SS_MINMIP>,
               "gpu_set_texminmip() - should be passed a single parameter");
}

D3D_BUILTIN(gpu_set_tex_min_mip_ext)
{
    D3D_UNUSED;
    SamplerSet(result, argc, args, true, ReadFloat, ApplyState<GR_SS_MINMIP>,
               "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)");
}

D3D_BUILTIN(gpu_set_tex_max_mip)
{
    D3D_UNUSED;
    SamplerSet(result, argc, args, false, ReadFloat, ApplyState<GR_SS_MAXMIP>,
               "gpu_set_texmaxmip() - should be passed a single parameter");
}

D3D_BUILTIN(gpu_set_tex_max_mip_ext)
{
    D3D_UNUSED;
    SamplerSet(result, argc, args, true, ReadFloat, ApplyState<GR_SS_MAXMIP>,
               "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)");
}

D3D_BUILTIN(gpu_set_tex_max_aniso)
{
    D3D_UNUSED;
    SetMaxAniso(result, argc, args, false, "gpu_set_texmaxaniso() - should be passed a single parameter");
}

D3D_BUILTIN(gpu_set_tex_max_aniso_ext)
{
    D3D_UNUSED;
    SetMaxAniso(result, argc, args, true,
                "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)");
}

D3D_BUILTIN(gpu_set_tex_mip_enable)
{
    D3D_UNUSED;
    SamplerSet(result, argc, args, false, ReadInt, ApplyState<GR_SS_MIPENABLE>,
               "gpu_set_texmipenable() - should be passed a single parameter");
}

D3D_BUILTIN(gpu_set_tex_mip_enable_ext)
{
    D3D_UNUSED;
    SamplerSet(result, argc, args, true, ReadInt, ApplyState<GR_SS_MIPENABLE>,
               "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)");
}

// ---- The whole block ---------------------------------------------------------------------------

D3D_BUILTIN(gpu_push_state)
{
    D3D_UNUSED;
    (void)result;
    // Saves the state block for a later gpu_pop_state. The result slot is left as it came in.
    GR_StatePush();
}

D3D_BUILTIN(gpu_pop_state)
{
    D3D_UNUSED;
    (void)result;
    // Takes back the block saved by gpu_push_state; like the push, it checks no argument count and
    // sets no result.
    GR_StatePop();
}

// A new map: every render state under its key, then every sampler state of every stage under
// its key followed by the stage number.
D3D_BUILTIN(gpu_get_state)
{
    D3D_UNUSED;
    // Held until the function returns, so it covers creating the map, looking it up and filling
    // it.
    DsMutexGuard guard;
    int32_t id = DsMap_Create();
    // The id is stored before the map is looked up, so the script receives it in either case. The
    // map is a new one on each call and belongs to the script from here on.
    SetReal(result, id);
    CDS_Map* map = DsMap_Get(id);
    if (!map) return;
    // KeyValue picks the reading for each key, so the fog range appears as ordinary numbers and
    // not as bit patterns.
    for (const StateKey& k : RENDER_KEYS) map->AddTextKey(k.name, KeyValue(k, GR_RenderState_Get(k.id)), nullptr);
    for (const StateKey& k : SAMPLER_KEYS)
    {
        // With 18 render keys, and 10 sampler keys for each of 8 stages, the finished map holds 98
        // entries.
        for (int stage = 0; stage < GR_SAMPLER_STAGES; ++stage)
        {
            // Ample room: the longest names have nine letters, and with one stage digit and the
            // final zero they need 11 bytes.
            char key[32];
            // Builds names such as "magfilter3", the form FindStateKey takes apart again, so a map
            // made here can be handed to gpu_set_state.
            std::snprintf(key, sizeof key, "%s%d", k.name, stage);
            map->AddTextKey(key, KeyValue(k, GR_SamplerState_Get(stage, k.id)), nullptr);
        }
    }
}

// Applies every entry of the map whose key names a state; other entries are ignored.
D3D_BUILTIN(gpu_set_state)
{
    D3D_UNUSED;
    // The result is -1 on success too; only the error report shows that nothing was applied.
    SetReal(result, -1.0);
    if (!CountIs(argc, 1, "gpu_set_state() - wrong number of arguments - should take ds_map")) return;
    DsMutexGuard guard;
    // The id is converted while the guard is already held, so lookup and copying happen under the
    // same lock.
    CDS_Map* map = DsMap_Get(Arg_GetInt32(args, 0));
    if (!map)
    {
        Report("gpu_set_state() - ds_map index is invalid");
        return;
    }
    // The entries that name states are copied out before any is applied: applying one converts
    // its value, which may run code that changes or destroys the map.
    std::vector<StateEntry> entries;
    // This pass only collects. No state is set inside it, so the map is not changed while it is
    // being walked.
    map->ForEach(
        [&](const CDS_MapEntry* entry)
        {
            // An entry whose key is not a string gets a null text and is skipped, since every
            // state name is text.
            const char* text =
                entry->key.Is(ValueKind::String) ? ScriptValue_GetStringText(&entry->key) : nullptr;
            StateEntry e;
            // The check comes before the value is copied, so a skipped entry leaves nothing to
            // release.
            if (!text || !FindStateKey(text, &e)) return;
            // The copy keeps the value available even if the map entry is gone by the time the
            // state is applied.
            ScriptValue::CopyConstruct(&e.value, &entry->value);
            // The vector's entry now carries the copied value, which is why it is not released
            // here but once, after it has been applied.
            entries.push_back(e);
        });
    // Entries are applied in the order the map was walked. "magfilter" and "magfilter0" both name
    // stage 0, so if a map holds both, the one met later wins.
    for (StateEntry& e : entries)
    {
        ApplyStateEntry(e);
        // Each value is released straight after use; the struct has no destructor that would do it
        // when the vector goes away.
        ScriptValue_Release(&e.value);
    }
}

// ---- Batch, textures and blending --------------------------------------------------------------

D3D_BUILTIN(draw_flush)
{
    D3D_UNUSED;
    (void)result;
    GR_Batch_Flush();
}

D3D_BUILTIN(draw_texture_flush)
{
    D3D_UNUSED;
    SetReal(result, 0.0);
    // Draws still waiting in the batch are sent out before the textures are flushed, because they
    // may need those textures.
    GR_Batch_Flush();
    GR_Texture_FlushAll(false);
    // The note goes out only when the debug side is taking the game's output, so normal runs queue
    // nothing.
    if (Debug_GameTakesOutput()) Debug_QueueOutput(4, "Flushed all textures");
}

D3D_BUILTIN(draw_enable_alphablend)
{
    D3D_UNUSED;
    (void)result;
    // On a wrong count this leaves with the state unchanged. Unlike the gpu_ setters, this
    // function sets no result of its own.
    if (!Function_ArgsPassed(argc, 1)) return;
    // Writes the same state as gpu_set_blendenable, so the two overwrite each other and
    // gpu_get_blendenable reports either.
    GR_RenderState_Set(GR_RS_BLENDENABLE, Arg_GetInt32(args, 0));
}

// ---- Registration ------------------------------------------------------------------------------

void Function_D3D_Register()
{
    // A count of -1 marks the functions that take either separate values or one array; their
    // bodies check the count in ValuesOrArray. Rows written out in braces give a second name to an
    // existing body, so both names share its behaviour and its messages.
    static const BuiltinRow rows[] = {
        BUILTIN_ROW(gpu_get_blendenable, 0),
        BUILTIN_ROW(gpu_get_ztestenable, 0),
        BUILTIN_ROW(gpu_get_zfunc, 0),
        BUILTIN_ROW(gpu_get_zwriteenable, 0),
        BUILTIN_ROW(gpu_get_fog, 0),
        BUILTIN_ROW(gpu_get_cullmode, 0),
        BUILTIN_ROW(gpu_get_blendmode, 0),
        BUILTIN_ROW(gpu_get_blendmode_ext, 0),
        BUILTIN_ROW(gpu_get_blendmode_ext_sepalpha, 0),
        BUILTIN_ROW(gpu_get_blendmode_src, 0),
        BUILTIN_ROW(gpu_get_blendmode_dest, 0),
        BUILTIN_ROW(gpu_get_blendmode_srcalpha, 0),
        BUILTIN_ROW(gpu_get_blendmode_destalpha, 0),
        BUILTIN_ROW(gpu_get_colorwriteenable, 0),
        {"gpu_get_colourwriteenable", F_gpu_get_colorwriteenable, 0},
        BUILTIN_ROW(gpu_get_alphatestenable, 0),
        BUILTIN_ROW(gpu_get_alphatestref, 0),
        BUILTIN_ROW(gpu_get_alphatestfunc, 0),

        BUILTIN_ROW(gpu_get_texfilter, 0),
        {"gpu_get_tex_filter", F_gpu_get_texfilter, 0},
        BUILTIN_ROW(gpu_get_texfilter_ext, 1),
        {"gpu_get_tex_filter_ext", F_gpu_get_texfilter_ext, 1},
        BUILTIN_ROW(gpu_get_texrepeat, 0),
        {"gpu_get_tex_repeat", F_gpu_get_texrepeat, 0},
        BUILTIN_ROW(gpu_get_texrepeat_ext, 1),
        {"gpu_get_tex_repeat_ext", F_gpu_get_texrepeat_ext, 1},
        BUILTIN_ROW(gpu_get_tex_mip_filter, 0),
        BUILTIN_ROW(gpu_get_tex_mip_filter_ext, 1),
        BUILTIN_ROW(gpu_get_tex_mip_bias, 0),
        BUILTIN_ROW(gpu_get_tex_mip_bias_ext, 1),
        BUILTIN_ROW(gpu_get_tex_min_mip, 0),
        BUILTIN_ROW(gpu_get_tex_min_mip_ext, 1),
        BUILTIN_ROW(gpu_get_tex_max_mip, 0),
        BUILTIN_ROW(gpu_get_tex_max_mip_ext, 1),
        BUILTIN_ROW(gpu_get_tex_max_aniso, 0),
        BUILTIN_ROW(gpu_get_tex_max_aniso_ext, 1),
        BUILTIN_ROW(gpu_get_tex_mip_enable, 0),
        BUILTIN_ROW(gpu_get_tex_mip_enable_ext, 1),

        BUILTIN_ROW(gpu_set_blendenable, 1),
        BUILTIN_ROW(gpu_set_ztestenable, 1),
        BUILTIN_ROW(gpu_set_zfunc, 1),
        BUILTIN_ROW(gpu_set_zwriteenable, 1),
        BUILTIN_ROW(gpu_set_fog, -1),
        BUILTIN_ROW(gpu_set_cullmode, 1),
        BUILTIN_ROW(gpu_set_blendmode, 1),
        BUILTIN_ROW(gpu_set_blendmode_ext, -1),
        BUILTIN_ROW(gpu_set_blendmode_ext_sepalpha, -1),
        {"gpu_set_colorwriteenable", F_gpu_set_colourwriteenable, -1},
        BUILTIN_ROW(gpu_set_colourwriteenable, -1),
        BUILTIN_ROW(gpu_set_alphatestenable, 1),
        BUILTIN_ROW(gpu_set_alphatestref, 1),
        BUILTIN_ROW(gpu_set_alphatestfunc, 1),

        BUILTIN_ROW(gpu_set_texfilter, 1),
        {"gpu_set_tex_filter", F_gpu_set_texfilter, 1},
        BUILTIN_ROW(gpu_set_texfilter_ext, 2),
        {"gpu_set_tex_filter_ext", F_gpu_set_texfilter_ext, 2},
        BUILTIN_ROW(gpu_set_texrepeat, 1),
        {"gpu_set_tex_repeat", F_gpu_set_texrepeat, 1},
        BUILTIN_ROW(gpu_set_texrepeat_ext, 2),
        {"gpu_set_tex_repeat_ext", F_gpu_set_texrepeat_ext, 2},
        BUILTIN_ROW(gpu_set_tex_mip_filter, 1),
        BUILTIN_ROW(gpu_set_tex_mip_filter_ext, 2),
        BUILTIN_ROW(gpu_set_tex_mip_bias, 1),
        BUILTIN_ROW(gpu_set_tex_mip_bias_ext, 2),
        BUILTIN_ROW(gpu_set_tex_min_mip, 1),
        BUILTIN_ROW(gpu_set_tex_min_mip_ext, 2),
        BUILTIN_ROW(gpu_set_tex_max_mip, 1),
        BUILTIN_ROW(gpu_set_tex_max_mip_ext, 2),
        BUILTIN_ROW(gpu_set_tex_max_aniso, 1),
        BUILTIN_ROW(gpu_set_tex_max_aniso_ext, 2),
        BUILTIN_ROW(gpu_set_tex_mip_enable, 1),
        BUILTIN_ROW(gpu_set_tex_mip_enable_ext, 2),

        BUILTIN_ROW(gpu_push_state, 0),
        BUILTIN_ROW(gpu_pop_state, 0),
        BUILTIN_ROW(gpu_get_state, 0),
        BUILTIN_ROW(gpu_set_state, 1),

        BUILTIN_ROW(draw_flush, 0),
        BUILTIN_ROW(draw_texture_flush, 0),
        BUILTIN_ROW(draw_enable_alphablend, 1),
        {"Tobrin_EnableAlphaBlend", F_draw_enable_alphablend, 1},
    };
    // Counts the aliases as well, so adding either a function or a second name means changing this
    // number.
    static_assert(std::size(rows) == 80, "the GPU state family has 80 names");
    Function_AddRows(rows);

    // The legacy 3D names belong to game data below version 2 only.
    D3D_MatrixStack_Reset();
    // The light state is reset along with the matrix stack, so registering starts the family from
    // its initial state whatever was set before.
    D3D_Lights_Reset();
    for (const FamilyName& name : FAMILY)
    {
        // Modern names are added for every version. The version flag is read at this moment, so
        // setting it later does not add or remove names.
        if (name.legacy && Runner.version2Data) continue;
        // A name without a body is passed over without a message, so a spelling that differs
        // between this list and a body table shows up only as a function the game cannot find.
        if (BuiltinFunction body = D3D_FamilyBody(name.name)) Function_Add(name.name, body, name.count, false);
    }
}

// Finds the function behind a family name, or null when no table has it. It compares the text row
// by row, which is enough because registration asks once for each name.
BuiltinFunction D3D_FamilyBody(const char* name)
{
    const struct
    {
        // Points to a body table defined elsewhere in the family; the count beside it is needed
        // because the pointer does not carry the length.
        const D3DFamilyBody* rows;
        size_t count;
    } tables[] = {
        {D3D_MATRIX_BODIES, D3D_MATRIX_BODY_COUNT},
        {D3D_LIGHT_BODIES, D3D_LIGHT_BODY_COUNT},
        {D3D_DRAW_BODIES, D3D_DRAW_BODY_COUNT},
    };
    // Tables are searched in the order matrix, light, draw, and the first match is returned, so a
    // name standing in two tables would use the earlier one.
    for (const auto& table : tables)
        for (size_t i = 0; i < table.count; ++i)
            if (std::strcmp(table.rows[i].name, name) == 0) return table.rows[i].function;
    // Function_D3D_Register relies on this null to leave the name out, so it must not be replaced
    // by a placeholder function.
    return nullptr;
}
