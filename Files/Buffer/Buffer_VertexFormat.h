// Buffer_VertexFormat: user vertex formats (ordered elements packed without gaps), their table
// keyed by id, the vertex_format_* built-ins and the input descriptions the batch draws with.
#pragma once

#include <cstdint>

#include "host/gfx/gfx_device.h"

// Element data types; the size in bytes is fixed by the type.
enum : int32_t
{
    VERTEX_TYPE_FLOAT1 = 1,
    VERTEX_TYPE_FLOAT2 = 2,
    VERTEX_TYPE_FLOAT3 = 3,
    VERTEX_TYPE_FLOAT4 = 4,
    VERTEX_TYPE_COLOUR = 5, // four unsigned bytes, normalised
    VERTEX_TYPE_UBYTE4 = 6, // four unsigned bytes, integer
};

// Element usages; the number is also the code of the matching shader input semantic.
enum : int32_t
{
    VERTEX_USAGE_POSITION = 1,
    VERTEX_USAGE_COLOUR = 2,
    VERTEX_USAGE_NORMAL = 3,
    VERTEX_USAGE_TEXCOORD = 4,
    VERTEX_USAGE_BLENDWEIGHT = 5,
    VERTEX_USAGE_BLENDINDICES = 6,
    VERTEX_USAGE_PSIZE = 7,
    VERTEX_USAGE_TANGENT = 8,
    VERTEX_USAGE_BINORMAL = 9,
    VERTEX_USAGE_TESSFACTOR = 10,
    VERTEX_USAGE_POSITIONT = 11,
    VERTEX_USAGE_FOG = 12,
    VERTEX_USAGE_DEPTH = 13,
    VERTEX_USAGE_SAMPLE = 14,
};

// User format ids carry this bit; the counter below it starts at 0 and never goes back.
constexpr int32_t VERTEX_FORMAT_USER_BIT = 0x1000000;
constexpr int32_t VERTEX_FORMAT_MAX_ELEMENTS = 32;

struct VertexElement
{
    int32_t offset; // sum of the sizes of the earlier elements
    int32_t type;   // VERTEX_TYPE_*
    int32_t usage;  // VERTEX_USAGE_*
    uint32_t bit;   // 1 << n for the element added n-th
};

struct VertexFormat
{
    int32_t id = 0;
    int32_t elementCount = 0;
    VertexElement* elements = nullptr;         // elementCount entries, in the order added
    gfx::GfxInputElement* inputElements = nullptr; // one per element once the format is ended
    uint32_t bitMask = 0;                      // OR of every element's bit
    int32_t stride = 0;                        // bytes per vertex; 0 without elements
    uint32_t usageMask = 0;                    // bit (usage mod 32) for every usage present
};

// Bytes of one element of the type (0 for an unknown type).
int32_t VertexElementType_Size(int32_t type);

// The format of the id, or null. A one-entry cache answers repeated lookups of one id.
VertexFormat* VertexFormat_Find(int32_t id);
// That cache: the format last found (null after a miss or when it is deleted).
extern VertexFormat* VertexFormat_LastFound;
// The cached answer when it is the id's, else null (no search; VertexFormat_Find searches).
inline VertexFormat* VertexFormat_FindCached(int32_t id)
{
    VertexFormat* f = VertexFormat_LastFound;
    return f != nullptr && f->id == id ? f : nullptr;
}
// Appends an element with the given bit to the format; returns the new usage mask.
uint32_t VertexFormat_AddElement(VertexFormat* format, int32_t type, int32_t usage, uint32_t bit);
// Game end: flushes the batch, deletes every format (one still under construction too) and
// clears the cache; the id counter stays.
void VertexFormat_DeleteAll();
// Reverses the bytes of every component of count vertices from offset (wrap: positions taken
// modulo size). Never needed on this platform, where vertex data is stored little-endian.
void VertexFormat_ByteSwapVertices(const VertexFormat* format, uint8_t* data, int32_t count, int32_t offset,
                                   int32_t size, bool wrap);

// The stored input descriptions of a format (one per element, in order): their count, with
// *out pointing at them; 0 and null for an unknown id or a format without elements.
int32_t VertexFormat_InputElements(int32_t id, const gfx::GfxInputElement** out);
// Gives the vertex batch the strides and usage masks of user formats.
void VertexFormat_InstallHooks();
// The vertex_format_* built-ins (group "Shaders..").
void VertexFormat_Register();
// Back to the process start state: the table emptied and the id counter at 0 (tests).
void VertexFormat_Reset();
