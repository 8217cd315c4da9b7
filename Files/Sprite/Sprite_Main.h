// Sprite_Main: the sprite table by index and name, filled from the game data's "SPRT" chunk
// and by the built-ins that add, replace, copy and delete sprites.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Files/Sprite/Sprite_Class.h"

// Deletes every sprite and name and empties the table and the name map (the chunk walker's reset).
void Sprite_Init();
// Frees the names, releases each sprite's textures, deletes the sprites (shutdown).
void Sprite_Release();
// Fills the table from the "SPRT" chunk data (inside the loaded image). False, after a
// message on the debug console, when a record or what it names lies outside the image.
bool Sprite_Load(const uint8_t* chunk, uint32_t size, const uint8_t* image);
// Makes the textures of every sprite (the graphics start).
void Sprite_InitTextures();

CSprite* Sprite_Get(int32_t index); // null outside the table and for an empty slot
bool Sprite_Exists(int32_t index);
const char* Sprite_GetName(int32_t index); // "<undefined>" when there is no sprite
int32_t Sprite_Count();
int32_t Sprite_CountExisting();
int32_t Sprite_Find(const char* name); // through the name map; -1 when unknown or deleted
// A new empty sprite named "__newsprite<index>" at index = the count; -1 without memory.
int32_t Sprite_CreateEmpty();

// Sprites from image files or addresses. The load flags: bit 0 remove background, bit 1
// smooth, bits 2 and 3 the two load flags.
constexpr int32_t SPRITE_LOAD_REMOVE_BACKGROUND = 0x1;
constexpr int32_t SPRITE_LOAD_SMOOTH = 0x2;
constexpr int32_t SPRITE_LOAD_FLAG1 = 0x4;
constexpr int32_t SPRITE_LOAD_FLAG2 = 0x8;
int32_t Sprite_LoadFlags(bool removeBackground, bool smooth, bool flag1, bool flag2);
// A new sprite from a file (save area first, then the game's folder; ".tbs" is a skeleton
// sprite) or an "http://"/"https://" address (downloaded; the index is returned at once).
// -1, with no slot left behind, when the file exists nowhere or cannot be loaded.
int32_t Sprite_Add(const char* file, int32_t frames, bool removeBackground, bool smooth, bool flag1,
                   bool flag2, int32_t xOrigin, int32_t yOrigin);
// As Sprite_Add for files only, with the alpha taken from the file.
int32_t Sprite_AddAlpha(const char* file, int32_t frames, bool removeBackground, bool smooth, bool flag1,
                        bool flag2, int32_t xOrigin, int32_t yOrigin);
// Loads into an existing slot (made when empty). An address starts a download and gives false.
bool Sprite_Replace(int32_t index, const char* file, int32_t frames, bool removeBackground, bool smooth,
                    bool flag1, bool flag2, int32_t xOrigin, int32_t yOrigin);
bool Sprite_ReplaceAlpha(int32_t index, const char* file, int32_t frames, bool removeBackground, bool smooth,
                         bool flag1, bool flag2, int32_t xOrigin, int32_t yOrigin);
bool Sprite_Assign(int32_t destination, int32_t source);
int32_t Sprite_Duplicate(int32_t index); // the new index, or -1 when the source is missing
bool Sprite_Delete(int32_t index);       // empties the slot; indices are never reused
// Every instance of the room (active or deactivated) showing the sprite gets its box recomputed.
void Sprite_RefreshInstances(int32_t index);

// What a download of Sprite_Add or Sprite_Replace asks for.
struct SpriteDownloadRequest
{
    int32_t index;
    int32_t frames;
    int32_t xOrigin, yOrigin;
    int32_t flags; // SPRITE_LOAD_* bits
};

// Image data recognised by its first bytes.
enum SpriteImageKind : int32_t
{
    SPRITE_IMAGE_JPEG = 0, // FF D8 FF
    SPRITE_IMAGE_GIF = 1,  // "GIF8"
    SPRITE_IMAGE_PNG = 2,  // 89 "PNG"
};

// The end of a download (main thread): with HTTP status 200, data, and the slot still
// holding a sprite, decodes the data into it ("Failed to decode data in Sprite_Add %s\n"
// with the address on the debug console when it cannot); then the sprite gets its index
// and name again and the room's instances showing it their boxes. The asynchronous event
// and its map are the download's business.
void Sprite_DownloadComplete(const SpriteDownloadRequest& request, const char* url, int32_t httpStatus,
                             const uint8_t* data, size_t size);

// Image files, skeleton files and downloads are read by later steps; each service is null
// until its module installs it (a file then cannot be loaded, a download is not started).
struct SpriteFileServices
{
    // Loads the image file at path into the sprite; alpha: the alpha-from-file layout.
    bool (*loadImageFile)(CSprite* sprite, const char* path, int32_t frames, int32_t flags, int32_t xOrigin,
                          int32_t yOrigin, bool alpha) = nullptr;
    // A ".json" skeleton file (with its ".atlas" beside it); false when it is not one.
    bool (*loadSkeletonFile)(CSprite* sprite, const char* path) = nullptr;
    // A ".tbs" vector sprite file, placed at the given origin.
    bool (*loadVectorFile)(CSprite* sprite, const char* path, int32_t xOrigin, int32_t yOrigin) = nullptr;
    // Decodes downloaded image data of the kind into the sprite.
    bool (*loadImageData)(CSprite* sprite, const uint8_t* data, size_t size, SpriteImageKind kind,
                          const SpriteDownloadRequest& request) = nullptr;
    // Starts the download of url for the request.
    void (*startDownload)(const char* url, const SpriteDownloadRequest& request) = nullptr;
};
extern SpriteFileServices SpriteFileHooks;
