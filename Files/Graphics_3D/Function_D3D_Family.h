// Function_D3D_Family: the bodies of the 3D, matrix and light family that Function_D3D
// registers under their names (3D drawing and models, matrices and the frustum, 3D render
// states and lights).
#pragma once

#include <cstddef>
#include <iterator>

#include "Files/Code/Code_Function.h"

#define D3D_FAMILY_BUILTIN(name)                                                                             \
    void F_##name([[maybe_unused]] ScriptValue* result, [[maybe_unused]] CInstance* self,                    \
                  [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc,                              \
                  [[maybe_unused]] ScriptValue* args)

struct D3DFamilyBody
{
    const char* name;
    BuiltinFunction function;
};

extern const D3DFamilyBody D3D_MATRIX_BODIES[];
extern const size_t D3D_MATRIX_BODY_COUNT;
extern const D3DFamilyBody D3D_LIGHT_BODIES[];
extern const size_t D3D_LIGHT_BODY_COUNT;
extern const D3DFamilyBody D3D_DRAW_BODIES[];
extern const size_t D3D_DRAW_BODY_COUNT;

// The body registered under the name; null when the family has none.
BuiltinFunction D3D_FamilyBody(const char* name);

// Start-up state (the built-ins' registration): the script matrix stack at the identity with
// top 0, the frustum planes zero; every light disabled, the tables zero, lighting off.
void D3D_MatrixStack_Reset();
void D3D_Lights_Reset();

// The light table as the engine's light uniforms of a game shader take it.
struct LightUniformValues
{
    float ambient[4];    // the ambient colour's four bytes, lowest first, each / 255
    float direction[32]; // the eight directions (negated and w = 1 for directional lights)
    float colour[32];    // each light's colour times its enable factor
    float posRange[32];  // the eight positions with their ranges
    int32_t lighting;    // 1 when lighting is on
};
void D3D_Lights_UniformValues(LightUniformValues* out);
