// Background_Main: the background table by index and name, filled from the game data's
// "BGND" chunk.
#pragma once

#include <cstdint>

class CBackground;

// Reads the "BGND" chunk (data inside the image): a count, then that many record offsets
// (0 leaves a slot empty with no name). False, after a message on the debug console, when
// the chunk, a record, its page entry or its tile-id table lie outside the image.
bool Background_LoadChunk(const uint8_t* chunk, uint32_t size, const uint8_t* image);

CBackground* Background_Data(int32_t index); // null outside the table and for an empty slot
bool Background_Exists(int32_t index);
const char* Background_GetName(int32_t index); // "<undefined>" for a bad index or empty slot
int32_t Background_Count();
int32_t Background_Find(const char* name); // first existing background of that name, or -1

// Appends a slot named "__newbackground<index>" holding a new empty background; the new
// index, or -1 without memory.
int32_t Background_AppendSlot();
int32_t Background_AddEmpty();
bool Background_Assign(int32_t destination, int32_t source);
int32_t Background_Duplicate(int32_t index); // new index, or -1 for a missing source
bool Background_Delete(int32_t index);       // empties the slot and frees its name

// Start-up after the graphics device: each background's texture and page entry.
void Background_InitTextures();
// Destroys every background and its name; count 0.
void Background_FreeAll();
// As Background_FreeAll and also frees the names (before a game-data file is loaded).
void Background_ClearTable();
// Shutdown: names, textures, then the backgrounds.
void Background_Shutdown();

// Installs the background sizes into the stored rooms (the scale of stretched backgrounds).
void Background_InstallHooks();
