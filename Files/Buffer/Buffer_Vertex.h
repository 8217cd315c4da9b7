// Buffer_Vertex: vertex buffers that game code fills value by value in a user vertex format,
// ends, optionally freezes into a device buffer and submits; the two writer sets.
#pragma once

#include <cstdint>

struct GR_VertexBuffer;
struct VertexFormat;

// One element of the building format, in the format's order, as the validating writers'
// common case takes it.
struct VertexStep
{
    uint32_t offset = 0; // its offset in the vertex
    // Bit 1 << kind for each writer that fills this element, and kVertexLastStep when it is
    // the vertex's last: read with the offset as one word, the offset in its low half and
    // kVertexLastStep its sign bit.
    uint32_t writers = 0;
};
inline constexpr uint32_t kVertexLastStep = 0x80000000u;
static_assert(kVertexLastStep == 1u << 31, "the vertex's last step is the step word's sign");
// The step of no writer: where the validating writers' common case never applies.
inline constexpr VertexStep kVertexNoStep{};

struct VertexBuffer
{
    uint8_t* data = nullptr;       // memory-manager block; null once frozen
    // Bytes written so far. The fast writers' common case moves vertexAt (below) instead and
    // counts its elements in pendingElements; both are brought into writeOffset, elementIndex
    // and vertexCount (CountPending) before anything else reads or changes them.
    uint32_t writeOffset = 0;
    uint32_t pendingElements = 0;  // fast writes not yet counted
    int32_t elementIndex = 0;      // elements written of the current vertex (fast writers)
    uint32_t capacity = 0;         // bytes of data
    int32_t elementCount = 0;      // elements per vertex of the building format
    uint32_t writtenMask = 0;      // bits of the elements written in the current vertex (validating; see next)
    int32_t vertexCount = 0;       // complete vertices
    bool frozen = false;
    int32_t buildingFormatId = -1; // format given to vertex_begin; -1 outside begin..end
    int32_t contentsFormatId = -1; // format of the finished contents; -1 until then
    VertexFormat* buildingFormat = nullptr;
    int32_t buildingStride = 0;    // stride of the building format, kept for the fast writers
    // Write offsets below this leave room for a vertex of the building format and for any one
    // element (0 without data): the writers' common case tests only this.
    uint32_t roomEnd = 0;
    // Per validating writer (in the order of their table), the bits of the building format's
    // elements that writer fills; set by vertex_begin.
    uint32_t writerElements[11] = {};
    // The validating writers' next write, prepared whenever the buffer's state changes: the
    // step of the next element when the common case applies (a begun buffer with data and
    // room for the vertex, its elements written in order so far, the format still there),
    // else kVertexNoStep; and the address of the current vertex. While it is a step k, the
    // common case does not store writtenMask: the elements written are 0..k-1, and writtenMask
    // is brought up to date before anything else reads or changes it.
    const VertexStep* next = &kVertexNoStep;
    // data + writeOffset once the fast writes are counted (null without data): where the
    // current vertex starts for the validating writers, and where the next element goes for
    // the fast writers, whose common case moves it on by its element and counts the element in
    // pendingElements; and data + roomEnd (null without data), the fast common case's room test.
    uint8_t* vertexAt = nullptr;
    uint8_t* roomEndAt = nullptr;
    VertexStep steps[32] = {};             // per element of the building format
    GR_VertexBuffer* deviceCopy = nullptr; // while frozen
};

// The record of the id, or null for a negative id, one past the table or a free slot.
VertexBuffer* VertexBuffer_GetByIndex(int32_t id);
// A new buffer with a zero-filled block of size bytes in the first free slot (the table grows
// 0 -> 32 -> doubled); its id, or -1 when the block cannot be had.
int32_t VertexBuffer_Create(uint32_t size);
// Installs the validating (true) or the fast (false) writer set in the built-in table: the
// switch point of the release mode.
void VertexBuffer_SelectWriters(bool validating);
// Graphics tear-down: every buffer's device copy is released and deleted.
void VertexBuffer_ReleaseDeviceCopies();
// Deletes every buffer and empties the table (end of a run).
void VertexBuffer_FreeAll();
// A vertex format is being deleted: the buffers that build with it stop taking the writers'
// common case, so that their next write reports the missing format.
void VertexBuffer_FormatDeleted(int32_t formatId);
// Gives the byte-buffer built-ins their view of vertex buffers.
void VertexBuffer_InstallHooks();
// The vertex buffer built-ins (group "Buffers..", after the byte buffers'), validating set.
void VertexBuffer_Register();
