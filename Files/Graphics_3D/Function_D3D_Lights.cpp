// Function_D3D_Lights: the 3D render-state built-ins and the eight lights with the ambient
// colour, kept in the script's light table (read back by draw_light_get) and in the device
// light table the state manager uploads.
#include "Files/Graphics_3D/Function_D3D_Family.h"

#include <cmath>
#include <cstring>

#include "Files/Code/Code_Main.h"
#include "Files/Function/Function_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Support/Support_Error.h"

namespace
{
// Render-state calls pass their converted arguments straight on to the graphics layer, while light
// calls write each light twice. One copy goes to s_lights, which draw_light_get and
// D3D_Lights_UniformValues read, and the other to g_DeviceLights, after which MarkDeviceLights
// raises the dirty flag. The two copies are not identical: a directional light is stored negated
// on the script side and unnegated on the device side. Light handlers check the argument count and
// the index before they write, so a refused call leaves both tables as they were. The table at the
// end binds the bodies to script names, some bodies under two names.
constexpr float BYTE_TO_UNIT = 0.003921569f;

// The script side of the lights.
struct LightTable
{
    // Kept as 0 or 1 in a float because D3D_Lights_UniformValues multiplies the colour by it.
    float enabled[8];
    // 0 for a directional light, 1 for a point light; draw_light_get uses it to choose between
    // direction and position.
    int32_t kind[8];
    // Zeroed when the light becomes a point light, so one slot never holds both a direction and a
    // position.
    float direction[8][4];
    // x, y, z and then the range in the fourth place.
    float position[8][4];
    float colour[8][4];
    // The integer exactly as the script passed it; unlike light colours, its top byte is not
    // forced to 0xFF.
    int32_t ambient;
    bool lighting;
};
LightTable s_lights{};

void SetReal(ScriptValue* result, double d)
{
    // The old value is released first, because the setter then overwrites the slot.
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

void Report(const char* text) { Error_ReportAction(text, false); }

bool LightIndex(const ScriptValue* args, int32_t* index)
{
    *index = Arg_GetInt32(args, 0);
    // The unsigned cast lets one comparison catch both ends: -1 becomes 4294967295 and fails just
    // as 8 does.
    if (static_cast<uint32_t>(*index) <= 7) return true;
    Report("Light index out of range - must be between 0 and 7 (inclusive)");
    return false;
}

// To be called after g_DeviceLights has been written; the flag is OR-ed in so other pending dirty
// bits survive.
void MarkDeviceLights() { g_StateManager.dirty |= SM_DIRTY_LIGHTCONSTANTS; }

// Red, green and blue bytes divided by 255 with alpha 1 (the device form; the script form
// multiplies by the rounded reciprocal instead, which differs in the last bit for many bytes).
void DeviceColour(uint32_t c, float out[4])
{
    // The lowest byte is red: 0x0080FF gives 1.0 red, 128 / 255 = about 0.502 green and 0 blue.
    out[0] = static_cast<float>(c & 0xFF) / 255.0f;
    out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    out[3] = 1.0f;
}

// All four bytes / 255 (the script form, alpha forced to 0xFF by the caller).
void ScriptColour(uint32_t c, float out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<float>((c >> (8 * i)) & 0xFF) * BYTE_TO_UNIT;
}

// Writes the colour to both tables, so the two cannot drift apart; the caller still has to mark
// the device table dirty.
void SetColours(int32_t index, int32_t colour)
{
    // With the top byte forced to 0xFF, draw_light_get reports an opaque colour whatever alpha the
    // script gave.
    const uint32_t c = static_cast<uint32_t>(colour) | 0xFF000000u;
    ScriptColour(c, s_lights.colour[index]);
    DeviceColour(c, g_DeviceLights.colour[index]);
}

// ---- Render state ---------------------------------------------------------------------------
D3D_FAMILY_BUILTIN(d3d_start) { SetReal(result, GR_Set3DMode(true) ? 1.0 : 0.0); }
D3D_FAMILY_BUILTIN(d3d_end) { SetReal(result, GR_Set3DMode(false) ? 1.0 : 0.0); }
D3D_FAMILY_BUILTIN(d3d_set_perspective)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GR_SetPerspective(Arg_GetBool(args, 0));
}
D3D_FAMILY_BUILTIN(d3d_set_hidden)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GR_SetHidden(Arg_GetBool(args, 0));
}
D3D_FAMILY_BUILTIN(d3d_set_depth)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GR_SetDrawDepth(Arg_GetFloat(args, 0));
}
D3D_FAMILY_BUILTIN(d3d_set_shading)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GR_SetShading(Arg_GetBool(args, 0));
}
D3D_FAMILY_BUILTIN(d3d_set_fog)
{
    if (!Function_ArgsPassed(argc, 4)) return;
    const bool enable = Arg_GetBool(args, 0);
    // Rounds to the nearest integer, with ties going to the even one in the default rounding mode,
    // so 2.5 becomes 2.
    const double colour = std::nearbyint(Arg_GetReal(args, 1));
    // Converting NaN or an out-of-range double to int32_t is undefined in C++, so those inputs
    // become colour 0 instead. The lower bound itself, -2147483648, is still accepted.
    const int32_t c = std::isnan(colour) || colour >= 2147483648.0 || colour < -2147483648.0
                          ? 0
                          : static_cast<int32_t>(colour);
    const int32_t start = Arg_GetInt32(args, 2), end = Arg_GetInt32(args, 3);
    // Both distances go on as 16-bit integers, so -32768 to 32767 is the range that passes through
    // unchanged.
    GR_SetFog(enable, c, static_cast<int16_t>(start), static_cast<int16_t>(end));
}
D3D_FAMILY_BUILTIN(d3d_set_culling)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GR_SetCulling(Arg_GetBool(args, 0));
}
D3D_FAMILY_BUILTIN(d3d_set_zwriteenable)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    GR_SetZWriteEnable(Arg_GetBool(args, 0));
}
D3D_FAMILY_BUILTIN(draw_set_lighting)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    // Remembered here as well as sent on, since draw_get_lighting and the shader uniforms read
    // this copy.
    s_lights.lighting = Arg_GetBool(args, 0);
    GR_SetLighting(s_lights.lighting);
}
D3D_FAMILY_BUILTIN(draw_get_lighting) { SetReal(result, s_lights.lighting ? 1.0 : 0.0); }

// ---- Lights ---------------------------------------------------------------------------------
D3D_FAMILY_BUILTIN(draw_light_define_ambient)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    s_lights.ambient = Arg_GetInt32(args, 0);
    // The device form takes only the three colour bytes and sets alpha to 1, while the script copy
    // keeps all four bytes.
    DeviceColour(static_cast<uint32_t>(s_lights.ambient), g_DeviceLights.ambient);
    MarkDeviceLights();
}

// The unsigned cast keeps a colour with its top bit set positive: a stored -1 reads back as
// 4294967295.
D3D_FAMILY_BUILTIN(draw_light_get_ambient) { SetReal(result, static_cast<uint32_t>(s_lights.ambient)); }

D3D_FAMILY_BUILTIN(draw_light_define_direction)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    int32_t i;
    if (!LightIndex(args, &i)) return;
    const float dx = Arg_GetFloat(args, 1), dy = Arg_GetFloat(args, 2), dz = Arg_GetFloat(args, 3);
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A direction of length 0 has no direction: it is stored as zeros rather than NaN.
    float n[3] = {0.0f, 0.0f, 0.0f};
    // NaN fails the first test. The second catches an infinite length, which large finite
    // components can also produce when their squares overflow. For (3, 0, 4) the length is 5 and n
    // becomes (0.6, 0, 0.8).
    if (length > 0.0f && std::isfinite(length))
    {
        n[0] = dx / length;
        n[1] = dy / length;
        n[2] = dz / length;
    }
    // The script side holds the vector pointing back towards the light: (0.6, 0, 0.8) is stored as
    // -0.6, 0, -0.8 with w = 1.
    s_lights.direction[i][0] = -n[0];
    s_lights.direction[i][1] = -n[1];
    s_lights.direction[i][2] = -n[2];
    s_lights.direction[i][3] = 1.0f;
    // Clears what an earlier point light may have left in this slot, since the uniforms copy
    // positions for every light whatever its kind.
    std::memset(s_lights.position[i], 0, sizeof s_lights.position[i]);
    s_lights.kind[i] = 0;
    SetColours(i, Arg_GetInt32(args, 4));
    g_DeviceLights.kind[i] = 0;
    // The device side takes the direction without the sign change; three floats are copied.
    std::memcpy(g_DeviceLights.vector[i], n, sizeof n);
    MarkDeviceLights();
}

D3D_FAMILY_BUILTIN(draw_light_define_point)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    int32_t i;
    if (!LightIndex(args, &i)) return;
    const float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2), z = Arg_GetFloat(args, 3);
    const float range = Arg_GetFloat(args, 4);
    // The reverse of the directional case: a leftover direction would otherwise still reach the
    // uniforms.
    std::memset(s_lights.direction[i], 0, sizeof s_lights.direction[i]);
    s_lights.position[i][0] = x;
    s_lights.position[i][1] = y;
    s_lights.position[i][2] = z;
    s_lights.position[i][3] = range;
    s_lights.kind[i] = 1;
    SetColours(i, Arg_GetInt32(args, 5));
    g_DeviceLights.kind[i] = 1;
    // The same device vector holds a position for kind 1 and a direction for kind 0, so kind and
    // vector must be written together.
    g_DeviceLights.vector[i][0] = x;
    g_DeviceLights.vector[i][1] = y;
    g_DeviceLights.vector[i][2] = z;
    g_DeviceLights.range[i] = range;
    MarkDeviceLights();
}

D3D_FAMILY_BUILTIN(draw_light_enable)
{
    if (!Function_ArgsPassed(argc, 2)) return;
    int32_t i;
    if (!LightIndex(args, &i)) return;
    const bool on = Arg_GetBool(args, 1);
    // Only the switch changes; colour and placement stay, so a light can be defined while off and
    // enabled later.
    s_lights.enabled[i] = on ? 1.0f : 0.0f;
    g_DeviceLights.enabled[i] = on;
    MarkDeviceLights();
}

D3D_FAMILY_BUILTIN(draw_light_get)
{
    if (argc != 1)
    {
        Report("draw_light_get() - wrong number of arguments - should take light index");
        return;
    }
    const int32_t i = Arg_GetInt32(args, 0);
    if (static_cast<uint32_t>(i) > 7)
    {
        Report("draw_light_get() - light index out of range");
        return;
    }
    // The four values returned are position and range for a point light, or negated direction and
    // 1 for a directional one.
    const float* values = s_lights.kind[i] == 1 ? s_lights.position[i] : s_lights.direction[i];
    uint32_t colour = 0;
    for (int c = 0; c < 4; ++c)
    {
        // Turns the stored fraction back into a byte. Byte 128 was stored as about 0.50196081,
        // which times 255 is just above 128 and truncates to 128.
        const double b = std::trunc(static_cast<double>(s_lights.colour[i][c]) * 255.0);
        colour |= (static_cast<uint32_t>(b > 0.0 ? (b > 255.0 ? 255.0 : b) : 0.0) & 0xFF) << (8 * c);
    }
    ScriptValue_Release(result);
    // Seven reals in a fixed order that scripts index by: enabled, kind, the four values, then the
    // packed colour.
    Value_MakeRealArray(result, {s_lights.enabled[i], static_cast<double>(s_lights.kind[i]), values[0], values[1],
                                 values[2], values[3], static_cast<double>(colour)});
}
} // namespace

#define ROW(name) D3DFamilyBody{#name, F_##name}
// Registers an existing body under a second script name, so both names behave identically.
#define AS(name, body) D3DFamilyBody{#name, F_##body}
// The extern declaration in the header gives this const array external linkage; without it the
// array would be private to this source file.
const D3DFamilyBody D3D_LIGHT_BODIES[] = {
    ROW(d3d_start),
    ROW(d3d_end),
    ROW(d3d_set_perspective),
    ROW(d3d_set_hidden),
    ROW(d3d_set_depth),
    ROW(d3d_set_shading),
    ROW(d3d_set_fog),
    ROW(d3d_set_culling),
    ROW(d3d_set_zwriteenable),
    AS(d3d_set_lighting, draw_set_lighting),
    ROW(draw_set_lighting),
    ROW(draw_get_lighting),
    AS(d3d_light_define_ambient, draw_light_define_ambient),
    ROW(draw_light_define_ambient),
    ROW(draw_light_get_ambient),
    AS(d3d_light_define_direction, draw_light_define_direction),
    ROW(draw_light_define_direction),
    AS(d3d_light_define_point, draw_light_define_point),
    ROW(draw_light_define_point),
    AS(d3d_light_enable, draw_light_enable),
    ROW(draw_light_enable),
    ROW(draw_light_get),
};
#undef AS
#undef ROW
const size_t D3D_LIGHT_BODY_COUNT = std::size(D3D_LIGHT_BODIES);

// A fresh value-initialised table is all zeros: lights off, kind 0, black ambient, lighting off.
void D3D_Lights_Reset() { s_lights = LightTable{}; }

// Flattens the script table into the uniform layout, where component c of light i sits at i * 4 +
// c; the green of light 2 lands at index 9.
void D3D_Lights_UniformValues(LightUniformValues* out)
{
    const uint32_t ambient = static_cast<uint32_t>(s_lights.ambient);
    for (int c = 0; c < 4; ++c) out->ambient[c] = static_cast<float>((ambient >> (8 * c)) & 0xFF) / 255.0f;
    for (int i = 0; i < 8; ++i)
        for (int c = 0; c < 4; ++c)
        {
            out->direction[i * 4 + c] = s_lights.direction[i][c];
            // A disabled light multiplies to zero in all four components, so it adds no colour
            // while its slot stays in place.
            out->colour[i * 4 + c] = s_lights.colour[i][c] * s_lights.enabled[i];
            out->posRange[i * 4 + c] = s_lights.position[i][c];
        }
    out->lighting = s_lights.lighting ? 1 : 0;
}
