// GraphicsRecorder: recording primitives into a model's batches and drawing them from static
// vertex buffers.
#include "Files/Graphics_API/GraphicsRecorder.h"

#include <cstring>

#include "Files/Graphics_API/Graphics_Matrix.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Platform/MemoryManager.h"

// Flattens drawn primitives into three vertex lists per batch, held in engine memory, and draws
// each list from a device buffer made the first time it is needed. Appending runs through Grow,
// which secures the room, and then Put, which writes without a check of its own. Recolouring edits
// the vertices in memory and drops the device buffers, so the next draw uploads them afresh.
// Drawing moves the world matrix for its own calls and then puts the matrix and texture repeat
// back.
RecorderBatch* g_RecordingBatch = nullptr;

namespace
{
// Room for `added` more vertices: an empty list starts at the added amount, then the capacity
// doubles until it holds them. The lists are engine memory (counted in the memory in use, a
// failed allocation reported). False (list unchanged) when memory is short.
bool Grow(RecorderList& list, int64_t added)
{
    const int64_t needed = list.count + added;
    if (needed <= list.capacity) return true;
    int64_t capacity = list.capacity == 0 ? added : list.capacity;
    // A capacity of 4 with 11 vertices needed goes to 8 and then 16. The sum and the doubling are
    // in 64 bits, so neither can wrap before the limit below is tested.
    while (capacity < needed)
        capacity *= 2;
    // The limit of 2^30 vertices keeps the capacity within the 32-bit field it is stored in.
    if (capacity > (int64_t{1} << 30)) return false;
    auto* block = static_cast<RecorderVertex*>(
        MemoryManager::Alloc(static_cast<size_t>(capacity) * sizeof(RecorderVertex), MM_HERE, false));
    if (!block) return false;
    if (list.count > 0) std::memcpy(block, list.vertices, static_cast<size_t>(list.count) * sizeof(RecorderVertex));
    MemoryManager::Free(list.vertices);
    list.vertices = block;
    list.capacity = static_cast<int32_t>(capacity);
    return true;
}

// Nothing here checks the capacity: Grow must have succeeded for at least as many vertices as are
// put.
void Put(RecorderList& list, const RecorderVertex& v) { list.vertices[list.count++] = v; }

void ReleaseList(RecorderList& list)
{
    if (list.device)
    {
        GR_VertexBuffer_Release(list.device);
        delete list.device;
        // The null pointer is what tells RecorderBatch_Draw to build and upload a new buffer.
        list.device = nullptr;
    }
}
} // namespace

void RecorderBatch_AddPrimitive(int32_t kind, int32_t count, const RecorderVertex* vertices)
{
    if (g_RecordingBatch) RecorderBatch_Append(g_RecordingBatch, kind, count, vertices);
}

void RecorderBatch_Append(RecorderBatch* batch, int32_t kind, int32_t n, const RecorderVertex* v)
{
    if (!batch || n <= 0) return;
    switch (kind)
    {
    case GR_PRIM_LINELIST:
    case GR_PRIM_TRIANGLELIST: {
        RecorderList& list = batch->lists[kind == GR_PRIM_LINELIST ? RECORDER_LINES : RECORDER_TRIANGLES];
        if (!Grow(list, n)) return;
        for (int32_t k = 0; k < n; ++k)
            Put(list, v[k]);
        return;
    }
    case GR_PRIM_LINESTRIP: {
        if (n < 2) return;
        RecorderList& list = batch->lists[RECORDER_LINES];
        // Each inner point is stored twice: a strip of 4 points makes 3 segments, so 6 vertices.
        if (!Grow(list, 2 * static_cast<int64_t>(n) - 2)) return;
        for (int32_t k = 0; k + 1 < n; ++k)
        {
            Put(list, v[k]);
            Put(list, v[k + 1]);
        }
        return;
    }
    case GR_PRIM_TRIANGLESTRIP:
    case GR_PRIM_TRIANGLEFAN: {
        if (n < 3) return;
        RecorderList& list = batch->lists[RECORDER_TRIANGLES];
        if (!Grow(list, 3 * static_cast<int64_t>(n - 2))) return;
        if (kind == GR_PRIM_TRIANGLESTRIP)
        {
            // Every second triangle is turned round so that all keep one winding.
            for (int32_t k = 0; k + 2 < n; ++k)
            {
                // Five vertices give (0,1,2), (3,2,1) and (2,3,4): the odd triangle swaps its
                // outer two.
                const bool even = (k & 1) == 0;
                Put(list, v[even ? k : k + 2]);
                Put(list, v[k + 1]);
                Put(list, v[even ? k + 2 : k]);
            }
        }
        else
        {
            // All triangles share vertex 0: five vertices give (0,1,2), (0,2,3) and (0,3,4).
            for (int32_t k = 1; k + 1 < n; ++k)
            {
                Put(list, v[0]);
                Put(list, v[k]);
                Put(list, v[k + 1]);
            }
        }
        return;
    }
    default: {
        RecorderList& list = batch->lists[RECORDER_POINTS];
        if (!Grow(list, n)) return;
        for (int32_t k = 0; k < n; ++k)
            Put(list, v[k]);
        return;
    }
    }
}

void RecorderBatch_ReleaseDeviceCopies(RecorderBatch* batch)
{
    if (!batch) return;
    for (RecorderList& list : batch->lists)
        ReleaseList(list);
}

void RecorderBatch_Free(RecorderBatch* batch)
{
    if (!batch) return;
    RecorderBatch_ReleaseDeviceCopies(batch);
    for (RecorderList& list : batch->lists)
        MemoryManager::Free(list.vertices);
    delete batch;
}

void RecorderBatch_Recolour(RecorderBatch* batch, uint32_t colour)
{
    if (!batch) return;
    // Vertices are matched by colour value, so one recorded with a different colour of its own
    // keeps it.
    const uint32_t old = batch->recordingColour;
    for (RecorderList& list : batch->lists)
        for (int32_t i = 0; i < list.count; ++i)
            if (list.vertices[i].colour == old) list.vertices[i].colour = colour;
    RecorderBatch_ReleaseDeviceCopies(batch);
    batch->recordingColour = colour;
}

void RecorderBatch_Draw(RecorderBatch* batch, float x, float y, float z)
{
    if (!batch) return;
    Matrix4 saved, moved, world;
    GR_GetMatrix(GR_MATRIX_WORLD, saved.m);
    Matrix_SetIdentity(moved);
    moved.m[12] = x;
    moved.m[13] = y;
    moved.m[14] = z;
    // The offset goes on the left of the product, so it acts in the model's own space and is then
    // turned and scaled by the world matrix.
    Matrix_Multiply(world, moved, saved);
    GR_SetMatrix(GR_MATRIX_WORLD, world.m);
    GR_InvalidateCullRect();
    const bool repeat = GR_GetTextureRepeat();
    GR_SetTextureRepeat(true);
    static const int32_t KINDS[3] = {GR_PRIM_TRIANGLELIST, GR_PRIM_LINELIST, GR_PRIM_POINTLIST};
    for (int i = 0; i < 3; ++i)
    {
        RecorderList& list = batch->lists[i];
        if (list.count == 0) continue;
        if (!list.device)
        {
            auto* record = new GR_VertexBuffer{};
            if (!GR_VertexBuffer_Create(record, GR_FORMAT_NORMAL, list.count, 0))
            {
                delete record;
                // A list whose buffer cannot be made is left out of this draw; its device pointer
                // stays null, so the next draw tries again.
                continue;
            }
            GR_VertexBuffer_Upload(record, list.vertices, list.count * static_cast<int32_t>(sizeof(RecorderVertex)));
            list.device = record;
        }
        GR_VertexBuffer_Draw(KINDS[i], list.count, 0, GR_FORMAT_NORMAL, batch->texture, list.device);
    }
    GR_SetTextureRepeat(repeat);
    GR_SetMatrix(GR_MATRIX_WORLD, saved.m);
    GR_InvalidateCullRect();
}
