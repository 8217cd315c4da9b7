// VertexBuilderM: the one vertex batch every drawer reserves vertices in, the ring of dynamic
// vertex buffers it is uploaded through, the draw call with the default shader pairs, the
// device vertex-buffer record, the five matrices and the clear of the current target.
#pragma once

#include <cstdint>

#include "host/gfx/gfx_device.h"

struct DeviceTexture; // a device texture; the batch only passes it to the texture binder

// Built-in vertex formats, named by their stride.
enum : int32_t
{
    GR_FORMAT_COLOUR = 16,   // x, y, z, colour
    GR_FORMAT_TEXTURED = 24, // u, v, colour, x, y, z
    GR_FORMAT_NORMAL = 36,   // x, y, z, nx, ny, nz, colour, u, v
    GR_FORMAT_USER_BIT = 0x1000000,
};

// Primitive kinds.
enum : int32_t
{
    GR_PRIM_POINTLIST = 1,
    GR_PRIM_LINELIST = 2,
    GR_PRIM_LINESTRIP = 3,
    GR_PRIM_TRIANGLELIST = 4,
    GR_PRIM_TRIANGLESTRIP = 5,
    GR_PRIM_TRIANGLEFAN = 6,
};

// Matrix slots.
enum : int
{
    GR_MATRIX_VIEW = 0,
    GR_MATRIX_PROJECTION = 1,
    GR_MATRIX_WORLD = 2,
    GR_MATRIX_WORLDVIEW = 3,
    GR_MATRIX_WORLDVIEWPROJ = 4,
};

// The vertex layouts as drawers write them.
struct GR_VertexColour
{
    float x, y, z;
    uint32_t colour;
};
struct GR_VertexTextured
{
    float u, v;
    uint32_t colour;
    float x, y, z;
};
struct GR_VertexNormal
{
    float x, y, z, nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(GR_VertexColour) == 16 && sizeof(GR_VertexTextured) == 24 && sizeof(GR_VertexNormal) == 36);

// A device vertex buffer: the ring's dynamic records, frozen vertex buffers and models.
struct GR_VertexBuffer
{
    GR_VertexBuffer* next;
    int32_t flags; // 2 = dynamic
    gfx::GfxBuffer buffer;
    int32_t format;
    int32_t stride;
    int32_t offset;   // write offset in bytes
    int32_t capacity; // bytes
    int64_t lastFrame;
};

// The batch.
void* GR_Batch_Reserve(int32_t kind, DeviceTexture* texture, int32_t format, int32_t count);
void GR_Batch_Unreserve(int32_t count);
void GR_Batch_Flush();
constexpr int32_t GR_Batch_GetMaxVertices() { return 0x4000; }
constexpr int32_t GR_Batch_MinDynamicBufferBytes() { return 0x90000; }
void GR_Batch_EndFrame();
// Forgets the texture as the batch's current texture (any texture when null).
void GR_Batch_ForgetTexture(DeviceTexture* texture = nullptr);
// Binds a texture at a stage through the texture binder (below).
void GR_Batch_SetStageTexture(int stage, DeviceTexture* texture);

// What a batch looks like from outside (tests, the debug overlay).
struct GR_BatchInfo
{
    int32_t kind; // -1 when empty
    DeviceTexture* texture;
    int32_t format;
    int32_t stride;
    int32_t count;
    int32_t capacityBytes;
    int32_t capacityVertices;
    bool strip;
};
GR_BatchInfo GR_Batch_Info();
struct GR_BatchCounters
{
    int64_t reservations;
    int64_t drawCalls;
    int64_t frameVertices;
    int64_t clears;
    int64_t frame;
    int32_t ringRecords;
};
GR_BatchCounters GR_Batch_Counters();
void GR_Batch_ResetCounters();

// The one place a draw is issued.
void GR_D3D_DrawVertices(int32_t kind, int32_t count, int32_t byteOffset, int32_t format, gfx::GfxBuffer buffer);

// Device vertex buffers.
// False when the device refuses the buffer (the record then has none); true without a device.
bool GR_VertexBuffer_Create(GR_VertexBuffer* record, int32_t format, int32_t count, int32_t flags);
void GR_VertexBuffer_Upload(GR_VertexBuffer* record, const void* data, int32_t bytes);
void GR_VertexBuffer_Release(GR_VertexBuffer* record);
void GR_VertexBuffer_Draw(int32_t kind, int32_t count, int32_t byteOffset, int32_t format, DeviceTexture* texture,
                          GR_VertexBuffer* record);
inline bool GR_VertexFormat_HasPositionAndColour(uint32_t usageMask) { return (usageMask & 6) == 6; }
inline bool GR_IsNotTriangleFan(int32_t kind) { return kind != GR_PRIM_TRIANGLEFAN; }
inline bool GR_VertexBuffer_IsValid(const GR_VertexBuffer*) { return true; }
inline int32_t GR_GetFogMode() { return 1; }
inline int32_t GR_GetFrameQueryZero() { return 0; }

// One element of a user vertex format: its data type (1..4 float1..float4, 5 colour, 6 four
// bytes), its usage (1 position, 2 colour, 3 normal, 4 texture coordinate, ...) and its offset.
struct GR_VertexElement
{
    int32_t type;
    int32_t usage;
    int32_t offset;
};
// The semantic name of a usage code (0 "INVALID" .. 13 "DEPTH"; other codes "INVALID").
const char* GR_VertexUsage_SemanticName(int32_t usage);
// One input description per element, in order: semantic from the usage, semantic index = the
// number of earlier elements of the same usage, device format from the type (1 Float1, 2 Float2,
// 3 Float3, 5 four normalised bytes, 6 four integer bytes, any other Float4), the element's
// offset. Writes count descriptions to out.
void GR_VertexFormat_BuildInputElements(const GR_VertexElement* elements, int32_t count, gfx::GfxInputElement* out);

// Device objects of the batch (default shaders, input layouts, the ring).
void GR_VertexBuilder_CreateDeviceObjects();
void GR_VertexBuilder_ReleaseDeviceObjects();

// Matrices: 16 floats each, row by row.
void GR_GetMatrix(int slot, float out[16]);
void GR_SetMatrix(int slot, const float matrix[16]);
void GR_SetMatrices(const float* world, const float* view, const float* projection);

// Clear: flags 1 colour, 2 depth and stencil. Clears the targets of the current render-target
// level (the back buffer when it has none). When the viewport covers the whole target the
// targets are cleared directly; otherwise a strip drawn over the viewport clears only it (and
// leaves the stencil alone).
void GR_D3D_Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags);

// Services of other modules, with their start values.
// Binds a device texture at a stage; null binder = nothing is bound.
using GR_TextureBinder = void (*)(int stage, DeviceTexture* texture);
void GR_Batch_SetTextureBinder(GR_TextureBinder binder);
// A user vertex format: its stride and usage mask; false for an unknown id. Null lookup =
// every user format is unknown.
using GR_VertexFormatLookup = bool (*)(int32_t format, int32_t* stride, uint32_t* usageMask);
void GR_Batch_SetVertexFormatLookup(GR_VertexFormatLookup lookup);

// Back to the start state (device objects forgotten, not released; memory freed).
void GR_VertexBuilder_Reset();
