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
// Adds a background from an image file (PNG, GIF or JPEG) or a URL: the new index, or -1 for
// a null name or a local file in neither the save area nor the game folder. A name starting
// "http://" or "https://" (case-sensitive) gets an empty slot at once and the download is
// started through BackgroundDownloads. keep-alpha is "not transparent". An image that does
// not decode leaves an empty background in the new slot.
int32_t Background_Add(const char* name, bool transparent, bool smooth, bool preload);
// Local files only; transparent on, smooth off, the image's own alpha kept.
int32_t Background_AddAlpha(const char* name, bool preload);
// Loads into an existing slot (0..count-1; an empty slot gets a background): false for a bad
// index, a null name or a missing file; a URL starts the download and answers false.
bool Background_Replace(int32_t index, const char* name, bool transparent, bool smooth, bool preload);
bool Background_ReplaceAlpha(int32_t index, const char* name, bool preload);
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

// Installs the background sizes into the stored rooms (the scale of stretched backgrounds)
// and the bitmap services of the backgrounds.
void Background_InstallHooks();

// Downloads of background images: HTTP requests come with the networking step. Null (the
// start value): the request fails at once and the slot stays empty. optionBits: bit 0
// transparent, bit 1 smooth, bit 2 preload.
struct BackgroundDownloadServices
{
    void (*start)(const char* url, int32_t index, int32_t optionBits) = nullptr;
};
extern BackgroundDownloadServices BackgroundDownloads;
