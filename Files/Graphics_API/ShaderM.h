// ShaderM: the program text of the four default shader pairs the vertex batch draws with, and
// the selection state of game shaders as far as the batch needs it.
#pragma once

#include <cstdint>

// The default pairs.
enum GR_DefaultPair : int
{
    GR_PAIR_UNLIT = 0,    // 36-byte vertices, no lighting
    GR_PAIR_LIT = 1,      // 36-byte vertices, per-vertex lighting
    GR_PAIR_COLOUR = 2,   // 16-byte vertices
    GR_PAIR_TEXTURED = 3, // 24-byte vertices
    GR_PAIR_COUNT = 4,
};

// GLSL 3.30 text of each pair's vertex and pixel programs. They read the state manager's
// constant buffers: vertex slot 0 matrices, 1 fog and lighting, 2 lights; pixel slot 0 fog
// colour and alpha test; the texture at stage 0.
//
// Each program comes in forms named by variant bits. A pixel program with GR_VARIANT_ALPHATEST
// does the alpha test and one with GR_VARIANT_FOG the fog (the form with both reads the
// constants to decide and is the pair's general program); the batch draws with the form its
// settings ask for. GR_VARIANT_AFFINE (vertex and pixel programs alike, used together)
// interpolates without perspective, which gives the same pixels while every vertex has w = 1.
enum GR_ShaderVariant : int
{
    GR_VARIANT_ALPHATEST = 1,
    GR_VARIANT_FOG = 2,
    GR_VARIANT_AFFINE = 4,
    GR_VARIANT_COUNT = 8,
};
const char* GR_DefaultShader_VertexSource(int pair);
const char* GR_DefaultShader_PixelSource(int pair);
const char* GR_DefaultShader_VertexVariantSource(int pair, int variant); // only the affine bit counts
const char* GR_DefaultShader_PixelVariantSource(int pair, int variant);

// Game shaders. Until the shader table exists no game shader is ever current, and the batch
// binds its texture at stage 0.
bool GR_Shader_UserCurrent();
int32_t GR_Shader_BaseTextureStage();

// The index of the game shader with that name, or -1. Until the shader table exists every
// name is unknown.
int32_t Shader_FindByName(const char* name);

// The game-shader selection: the shader requested for following draws (-1 none) and the one
// applied to the batch. Until the shader table is loaded it holds no shader, so only -1 is a
// valid index.
int32_t Shader_Count();
int32_t Shader_GetRequested();
int32_t Shader_GetApplied();
// Requests shader index (-1: no shader) and applies it when it differs from the applied one.
// Any other index outside 0..count-1 reports "Illegal shader handle" (not fatal) and changes
// nothing. Does not flush the batch itself; applying a change does.
void Shader_Set(int32_t index);
// Flushes the batch, requests no shader and applies that when pending.
void Shader_Reset();
// Makes the requested shader the applied one (flushing the batch first when they differ).
void Shader_Apply();
// No shader requested or applied (a new game turn).
void Shader_ResetSelection();
