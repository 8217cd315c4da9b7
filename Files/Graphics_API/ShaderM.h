// ShaderM: the program text of the four default shader pairs the vertex batch draws with; the
// game's shaders from the "SHDR" chunk with their selection and the engine's own uniforms; and
// the device side of those shaders (compiled-shader containers, constant buffers with CPU
// copies, uniforms, samplers and input layouts cached per vertex format).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/gfx/gfx_device.h"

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

// ---- Compiled-shader containers and device shaders -------------------------------------
//
// A container holds reflection tables and a program. On this platform the program is GLSL 3.30
// text that follows the device's naming: constant buffer slot n of the vertex stage is the
// std140 uniform block `vs_cb<n>` (of the pixel stage `ps_cb<n>`), whose members sit at the
// container's byte offsets (16-byte registers); the sampler of register n is `ps_tex<n>`; the
// input of semantic S and index i is `in_S<i>`. Any other program is refused by the device.

// Semantic codes of shader inputs (the index in this table is the code).
const char* GR_Shader_SemanticName(int32_t code);           // "INVALID" outside 0..13
int32_t GR_Shader_SemanticCode(const char* name);           // 1..12 by name (any case), else 4

struct ShaderConstantBufferInfo
{
    std::string name;
    int32_t slot = -1;
    int32_t size = 0;
};
struct ShaderUniformInfo
{
    std::string name;
    int32_t buffer = -1, offset = 0, size = 4, type = 5, columns = 1, rows = 1, arrayElements = 0;
};
struct ShaderSamplerInfo
{
    std::string name;
    int32_t reg = -1;
};
struct ShaderInputInfo
{
    std::string semantic;
    int32_t index = 0;
};

// A parsed container: every table and the program copied out of the game data.
struct ShaderReflection
{
    uint32_t firstWord = 0;
    std::vector<ShaderConstantBufferInfo> buffers;
    std::vector<ShaderUniformInfo> uniforms;
    std::vector<ShaderSamplerInfo> samplers;
    std::vector<ShaderInputInfo> inputs;
    std::vector<uint8_t> bytecode;
};
// Reads a container that starts at `data` with `available` bytes up to the end of the game
// data. False (nothing kept) when a count, offset, name or the program runs outside them.
bool GR_Shader_ParseReflection(const uint8_t* data, size_t available, ShaderReflection* out);

struct ShaderConstantBuffer
{
    int32_t slot = -1;
    int32_t size = 0;
    int32_t stage = 0; // 0 vertex, 1 pixel
    std::vector<uint8_t> cpu;
    gfx::GfxBuffer buffer;
    uint8_t dirty = 1;
};
struct ShaderUniform
{
    std::string name;
    int32_t buffer = -1; // into the device shader's buffers (pixel ones after the vertex ones)
    int32_t offset = 0, size = 4, type = 5, columns = 1, rows = 1, arrayElements = 0;
};
struct ShaderSampler
{
    std::string name;
    int32_t reg = -1;
    int32_t stage = 1;
};
struct ShaderInputElement
{
    int32_t semantic = 0; // semantic code
    int32_t index = 0;
};
struct InputLayoutCacheEntry
{
    int32_t format = -1;
    gfx::GfxInputLayout layout;
};

class CDeviceShader
{
  public:
    gfx::GfxVertexShader vertexShader;
    gfx::GfxPixelShader pixelShader;
    ShaderReflection vertexReflection, pixelReflection;
    std::vector<ShaderConstantBuffer> buffers;
    std::vector<ShaderSampler> samplers;
    std::vector<ShaderUniform> uniforms;
    std::vector<ShaderInputElement> inputs;
    std::vector<InputLayoutCacheEntry> layouts;
    int32_t lastLayout = -1;

    // Uploads every dirty constant buffer and binds each at its slot and stage.
    void BindConstantBuffers();
    // The input layout for a vertex format (made once per format and kept).
    gfx::GfxInputLayout GetInputLayout(int32_t format);
    // Where a uniform's bytes live in its buffer's CPU copy.
    uint8_t* UniformData(const ShaderUniform& u) { return buffers[u.buffer].cpu.data() + u.offset; }
};

// The device-shader table (only grows).
int32_t GR_Shader_DeviceCount();
CDeviceShader* GR_Shader_Device(int32_t index);

// Makes a device shader from two containers (each with the bytes available after it). Returns
// its index, -1 when the vertex program is refused, -2 when the pixel program is.
int32_t GR_Shader_Create(const uint8_t* vertex, size_t vertexAvailable, const uint8_t* pixel, size_t pixelAvailable);

class CShader;
// Register of the sampler named `name` (or "sampler__" + name), or -1.
int32_t GR_Shader_FindSampler(const CShader* shader, const char* name);
// Handle (position in the uniform array) of the uniform named `name` (or "_" + name), or -1.
int32_t GR_Shader_FindUniform(const CShader* shader, const char* name);

// Uniform setters acting on the applied shader; false and nothing written for a negative or
// unknown handle or without an applied shader with a device shader.
bool GR_Shader_SetUniformI(int32_t handle, int32_t count, const int32_t* values);
bool GR_Shader_SetUniformF(int32_t handle, int32_t count, const float* values);
bool GR_Shader_SetUniformFArray(int32_t handle, int32_t count, const float* values);
bool GR_Shader_SetUniformIArray(int32_t handle, int32_t count, const int32_t* values);
bool GR_Shader_SetUniformMatrixArray(int32_t handle, int32_t count, const float* matrices);
// Writes bytes of data into a uniform's CPU copy (narrow arrays on 16-byte registers, 4x4
// matrices of type-1 shaders transposed) and marks its buffer dirty.
void GR_Shader_WriteUniform(CDeviceShader* shader, int32_t handle, const void* data, int32_t bytes);

// The input layout of a vertex format for a vertex program with the given inputs, found in or
// added to the cache. Null when the format feeds none of the inputs or the device refuses.
gfx::GfxInputLayout GR_D3D_FindOrCreateInputLayout(int32_t format, int32_t* lastIndex,
                                                   std::vector<InputLayoutCacheEntry>* cache,
                                                   const ShaderInputElement* inputs, int32_t inputCount,
                                                   gfx::GfxVertexShader vertexShader);

// Device loss: every device object of every device shader released (reflections and CPU copies
// kept), then made again; uniform handles stay valid and written values are uploaded again.
void GR_Shader_ReleaseAll();
void GR_Shader_RecreateAll();
// Every device shader released and the table emptied (the game ends).
void GR_Shader_DeleteAll();

// ---- The game's shaders ------------------------------------------------------------------

class CShader
{
  public:
    int32_t index = -1;
    const char* name = nullptr; // in the game data
    int32_t type = 1;
    uint32_t data[6] = {};        // further entry offsets, kept
    const uint8_t* vertex = nullptr; // container, or an error text when the pixel one is absent
    size_t vertexAvailable = 0;
    const uint8_t* pixel = nullptr;
    size_t pixelAvailable = 0;
    uint32_t blobs[6] = {}, blobSizes[4] = {};
    std::string errorText; // empty when usable
    bool hasError = false;
    bool errorReported = false; // the error is reported once per run
    uint8_t errorStage = 0; // 0 vertex, 1 pixel
    std::vector<const char*> attributes;
    int32_t deviceShader = -1;
    int32_t baseTextureSampler = -1;
    // pn_Matrices, pn_Lights_Direction, pn_Lights_PosRange, pn_Lights_Colour, pn_AmbientColour,
    // pn_LightingEnabled.
    int32_t handles[6] = {-1, -1, -1, -1, -1, -1};
};

// Reads the "SHDR" chunk (offsets from the start of the game data); empty entries take no
// index. False for a table or entry that lies outside the game data.
bool Shader_LoadChunk(const uint8_t* chunk, uint32_t size);
int32_t Shader_Count();
CShader* Shader_Get(int32_t index);
bool Shader_Exists(int32_t index);
// The index of the first shader with exactly that name, or -1.
int32_t Shader_FindByName(const char* name);
bool Shader_CreateDeviceShader(CShader* shader);
// Reports a shader's error text (not fatal) the first time it is applied; the input state is
// kept.
void Shader_ReportError(CShader* shader);
// Frees every shader record (device shaders stay) and the selection.
void Shader_Release();

// Selection. Requested: the shader of following draws (-1 none); applied: the one the batch
// draws with.
int32_t Shader_GetRequested();
int32_t Shader_GetApplied();
CShader* Shader_AppliedShader();
// Requests shader index (-1: no shader) and applies it when it differs from the applied one.
// Any other index outside 0..count-1 reports "Illegal shader handle" (not fatal) and changes
// nothing. Does not flush the batch itself; applying a change does.
void Shader_Set(int32_t index);
// Flushes the batch, requests no shader and applies that when pending.
void Shader_Reset();
// Only records the request (the screen clear applies it).
void Shader_SetPending(CShader* shader);
bool Shader_ChangePending();
// Flushes the batch, makes the requested shader the applied one, reports its error when it
// has one and writes the engine's uniforms (matrices, lights) into it.
void Shader_Apply();
// No shader requested or applied (a new game turn).
void Shader_ResetSelection();

// What the batch asks: whether a game shader is applied, and its base-texture stage.
bool GR_Shader_UserCurrent();
int32_t GR_Shader_BaseTextureStage();
// The batch's matrices changed: the applied shader's pn_Matrices takes the five matrices.
void GR_Shader_MatricesChanged();

// The shader built-ins (group "Shaders..").
void Shader_RegisterBuiltins();
