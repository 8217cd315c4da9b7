// GraphicsRecorder: the batches a 3D model records its replayed primitives into (triangles,
// lines and points, strips and fans turned into lists), kept as static device vertex buffers.
#pragma once

#include <cstdint>

#include "Files/Graphics_API/VertexBuilderM.h"

struct DeviceTexture;

// The batch's built-in 36-byte vertex: position, normal, colour (alpha on top), u, v.
using RecorderVertex = GR_VertexNormal;

enum : int
{
    RECORDER_TRIANGLES = 0,
    RECORDER_LINES = 1,
    RECORDER_POINTS = 2,
};

struct RecorderList
{
    RecorderVertex* vertices = nullptr;
    GR_VertexBuffer* device = nullptr; // built on first draw
    int32_t count = 0;
    int32_t capacity = 0;
};

// One model's recording for one texture.
struct RecorderBatch
{
    RecorderBatch* next = nullptr;
    RecorderBatch* prev = nullptr;
    uint32_t recordingColour = 0; // the draw colour (bit 0 clear) at recording; 0 when unused
    int64_t textureKey = -1;      // the texture argument of the draw that made it
    DeviceTexture* texture = nullptr;
    RecorderList lists[3];
};

// The batch being recorded into while a model replays its commands; null otherwise.
extern RecorderBatch* g_RecordingBatch;

// Appends one primitive's vertices to the recording batch as lists (kind 1 and others points,
// 2 lines, 3 line strip as pairs, 4 triangles, 5 strip and 6 fan as triangles).
void RecorderBatch_AddPrimitive(int32_t kind, int32_t count, const RecorderVertex* vertices);
// Appends to the given batch.
void RecorderBatch_Append(RecorderBatch* batch, int32_t kind, int32_t count, const RecorderVertex* vertices);
// Releases the device copies of all three lists.
void RecorderBatch_ReleaseDeviceCopies(RecorderBatch* batch);
// Releases the device copies and the vertex arrays, then the batch.
void RecorderBatch_Free(RecorderBatch* batch);
// Every vertex that took the old recording colour takes the new one; the device copies go.
void RecorderBatch_Recolour(RecorderBatch* batch, uint32_t colour);
// Draws the lists moved by (x, y, z) before the world transform, with texture repeat on.
void RecorderBatch_Draw(RecorderBatch* batch, float x, float y, float z);
