// Buffer_Manager: the table that names byte buffers by integer index, the engine functions
// that create, find and delete table buffers, and the buffer_* built-ins with their
// registration (the asynchronous save and load groups among them).
#pragma once

#include <cstdint>

#include "Files/Buffer/IBuffer.h"

// The table: capacity 0 at start, 32 at the first allocation, doubled whenever no slot is
// free. A buffer takes the lowest empty slot.
extern IBuffer** BufferTable;
extern int32_t BufferTableCapacity;

// Kind 3 builds a Buffer_Fast, kinds 0, 1, 2 and 4 a Buffer_Standard; any other kind raises
// "Unknown buffer type, ..." and leaves the slot empty. The index is returned in every case.
int32_t Buffer_Create(int32_t size, int32_t kind, int32_t alignment);
// A fixed buffer (alignment 1) over a memory-manager block the caller hands over; its used
// size is size.
int32_t Buffer_CreateFromMemory(void* block, int32_t size, bool owns);
// Stores a buffer built elsewhere in the lowest empty slot; its index.
int32_t Buffer_Add(IBuffer* buffer);
// The buffer at index, or null for an index outside the table or an empty slot.
IBuffer* Buffer_Get(int32_t index);
// The buffer at index while it is the one of that serial (a buffer made since at the index is
// another one), else null; and the serial of the buffer at index, 0 when there is none.
IBuffer* Buffer_GetOfSerial(int32_t index, uint64_t serial);
uint64_t Buffer_SerialAt(int32_t index);
// Deletes the buffer at index (inside the table) and empties its slot; the reference count
// is not consulted.
void Buffer_Delete(int32_t index);
// IBuffer::Write and IBuffer::WriteRaw(1, ...) by index; an invalid index raises
// "Illegal Buffer Index %d" and gives -1.
int32_t Buffer_WriteByIndex(int32_t index, int32_t type, const ScriptValue* value);
int32_t Buffer_WriteRawByIndex(int32_t index, const void* bytes, int32_t n);
// Non-empty slots.
int32_t Buffer_CountLive();
// Creates the "Buffer_Alloc" lock and registers the buffer_* built-ins.
void Buffer_RegisterBuiltins();
// Deletes every table buffer and frees the table (the end of a run).
void Buffer_FreeAll();

// Drawing surfaces as the surface copies of the buffers see them. Installed by the surface
// layer; while null, no surface exists.
struct BufferSurfaceServices
{
    // The surface's size in pixels; false when it does not exist.
    bool (*size)(int32_t surface, int32_t* width, int32_t* height) = nullptr;
    // Reads the surface's pixels as RGBA bytes, rows top to bottom (4 x width x height).
    bool (*read)(int32_t surface, uint8_t* rgba) = nullptr;
    // Writes a width x height RGBA rectangle at (0, 0).
    bool (*write)(int32_t surface, const uint8_t* rgba, int32_t width, int32_t height) = nullptr;
};
extern BufferSurfaceServices BufferSurfaces;
// Whether the surface exists (through the installed services).
bool Buffer_SurfaceExists(int32_t surface);

// A vertex buffer as the buffer built-ins see it: its data block, vertex count, frozen flag,
// format id (-1 for none) and the bytes per vertex of that format.
struct BufferVertexView
{
    const uint8_t* data = nullptr;
    int32_t dataSize = 0;
    int32_t vertexCount = 0;
    bool frozen = false;
    int32_t format = -1;
    int32_t bytesPerVertex = 0;
};
// Installed by the vertex buffers; while null, no vertex buffer exists.
struct BufferVertexServices
{
    bool (*get)(int32_t vertexBuffer, BufferVertexView* out) = nullptr;
};
extern BufferVertexServices BufferVertices;

// The built-ins, in the order of their registration.
class CInstance;
#define BUFFER_BUILTIN(name)                                                                                 \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
BUFFER_BUILTIN(buffer_create);
BUFFER_BUILTIN(buffer_delete);
BUFFER_BUILTIN(buffer_write);
BUFFER_BUILTIN(buffer_read);
BUFFER_BUILTIN(buffer_poke);
BUFFER_BUILTIN(buffer_peek);
BUFFER_BUILTIN(buffer_seek);
BUFFER_BUILTIN(buffer_save);
BUFFER_BUILTIN(buffer_save_ext);
BUFFER_BUILTIN(buffer_load);
BUFFER_BUILTIN(buffer_load_ext);
BUFFER_BUILTIN(buffer_load_partial);
BUFFER_BUILTIN(buffer_save_async);
BUFFER_BUILTIN(buffer_load_async);
BUFFER_BUILTIN(buffer_async_group_begin);
BUFFER_BUILTIN(buffer_async_group_end);
BUFFER_BUILTIN(buffer_async_group_option);
BUFFER_BUILTIN(buffer_copy);
BUFFER_BUILTIN(buffer_exists);
BUFFER_BUILTIN(buffer_get_type);
BUFFER_BUILTIN(buffer_get_alignment);
BUFFER_BUILTIN(buffer_fill);
BUFFER_BUILTIN(buffer_get_size);
BUFFER_BUILTIN(buffer_tell);
BUFFER_BUILTIN(buffer_resize);
BUFFER_BUILTIN(buffer_md5);
BUFFER_BUILTIN(buffer_sha1);
BUFFER_BUILTIN(buffer_base64_encode);
BUFFER_BUILTIN(buffer_base64_decode);
BUFFER_BUILTIN(buffer_base64_decode_ext);
BUFFER_BUILTIN(buffer_sizeof);
BUFFER_BUILTIN(buffer_get_address);
BUFFER_BUILTIN(buffer_get_surface);
BUFFER_BUILTIN(buffer_set_surface);
BUFFER_BUILTIN(buffer_create_from_vertex_buffer);
BUFFER_BUILTIN(buffer_create_from_vertex_buffer_ext);
BUFFER_BUILTIN(buffer_copy_from_vertex_buffer);
BUFFER_BUILTIN(buffer_compress);
BUFFER_BUILTIN(buffer_decompress);
