// TexturesM: the texture table. Everything above the device names a texture by an integer id,
// an index into this table; each entry holds the device texture with the image's size and the
// reciprocals that turn pixel positions into texture coordinates.
#pragma once

#include <cstdint>

struct DeviceTexture;
class CBitmap32;

struct CTexture
{
    DeviceTexture* texture; // null when destroyed
    int16_t width;          // the image's own size
    int16_t height;
    float reciprocalWidth; // 1 / the size the device texture was stored with
    float reciprocalHeight;
    uint8_t inUse;
};

// What the table needs of device textures. Every member may be null (that operation then
// makes no texture); installed by the device-texture service.
struct GR_TextureDeviceHooks
{
    DeviceTexture* (*createFromRGBA)(const void* pixels, int32_t width, int32_t height);
    DeviceTexture* (*createFromImage)(const void* block, int32_t size, bool scale, int32_t* width, int32_t* height);
    DeviceTexture* (*createTexture)(int32_t width, int32_t height, int32_t mipLimit, int32_t flags, int32_t format);
    bool (*updatePixels)(DeviceTexture* texture, int32_t width, int32_t height, const uint32_t* pixels);
    void (*destroy)(DeviceTexture* texture);
    void (*storedSize)(const DeviceTexture* texture, int32_t* width, int32_t* height);
    void (*setTextureId)(DeviceTexture* texture, int32_t id);
};
void GR_Texture_SetDeviceHooks(const GR_TextureDeviceHooks& hooks);

// Creation; each returns the new id, or -1 when no device texture was made.
int32_t GR_Texture_CreateFromData(int32_t width, int32_t height, const void* data, int32_t size);
// A texture holding a bitmap's pixels (taken as red, green, blue, alpha in memory whatever the
// bitmap's byte order); -1 for null or an invalid bitmap.
int32_t GR_Texture_CreateFromBitmap(const CBitmap32* bitmap);
int32_t GR_Texture_CreateFromImageBlock(const void* block, int32_t size, bool fullSize);
int32_t GR_Texture_CreateFromImage(const void* data, int32_t size);
int32_t GR_Texture_CreateAlpha(int32_t width, int32_t height, const uint8_t* coverage);
int32_t GR_Texture_CreateRenderTarget(int32_t width, int32_t height, bool target, bool extra, int32_t kind);
int32_t GR_Texture_Register(DeviceTexture* texture, int32_t width, int32_t height);
// Surfaces get depth buffers (a setting of the surfaces); false at start.
void GR_Texture_SetSurfaceDepth(bool on);

int32_t GR_Texture_FindFreeSlot();
bool GR_Texture_Exists(int32_t id);
DeviceTexture* GR_Texture_Get(int32_t id);
CTexture* GR_Texture_GetEntry(int32_t id);
// The size the texture's pixels are laid out in, which texture coordinates divide by: the
// size whose reciprocals the entry stores (a power of two for images made at run time, which
// may be larger than the image). False (sizes 0) for an id not in use.
bool GR_Texture_GetStoredSize(int32_t id, int32_t* width, int32_t* height);
float GR_Texture_GetWidthFraction(int32_t id);
float GR_Texture_GetHeightFraction(int32_t id);
void GR_Texture_Free(int32_t id);
CTexture* GR_Texture_Preload(int32_t id);
CTexture* GR_Texture_SetPriority(int32_t id, int32_t priority);
void GR_Texture_FreeAll();
void GR_Texture_ClearTable();
int32_t GR_Texture_Count();
// For every device texture: drop its device copy (keep the image) when all is set or its
// keep-on-flush flag is clear.
void GR_Texture_FlushAll(bool all);

// ---------------------------------------------------------------------------------------------
// Texture groups ("TGIN") and embedded images ("EMBI") of the game data.

struct TextureGroup
{
    const char* name; // in the game data, null when none
    int32_t textureCount, spriteCount, skeletonCount, fontCount, tilesetCount;
    int32_t* textures;         // owned: texture pages (then remapped to ids), then atlas-page ids
    int32_t textureArrayCount; // texture pages + atlas pages of the skeleton sprites
    const uint8_t* sprites;    // little-endian id lists in the game data (word after the count)
    const uint8_t* skeletons;
    const uint8_t* fonts;
    const uint8_t* tilesets;
};

struct EmbeddedImage
{
    const char* name;        // null when none
    const uint8_t* data;     // null when none
};

// The skeleton sprites' atlas pages a group lists after its texture pages. Null (the start,
// until skeleton sprites exist) = no atlas pages.
struct GR_TextureGroupSkeletonHooks
{
    int32_t (*atlasPageCount)(int32_t sprite);
    int32_t (*atlasPageTexture)(int32_t sprite, int32_t page);
};
void TextureGroup_SetSkeletonHooks(const GR_TextureGroupSkeletonHooks& hooks);

// Reads the chunk; offsets in it name positions in the loaded game data (GameDataView).
// False for a version above 1 or a record that does not lie inside the data.
bool TextureGroup_LoadChunk(const uint8_t* chunk, uint32_t size);
// Texture-page indices below the page table's size become the pages' texture ids.
void TextureGroup_RemapTextures(const int32_t* pageIds, int32_t pageCount);
const TextureGroup* TextureGroup_FindByName(const char* name);
const TextureGroup* TextureGroup_FindByItem(int32_t textureId);
int32_t TextureGroup_Count();
const TextureGroup* TextureGroup_Get(int32_t index);
void TextureGroup_Free();

// False unless the version is 1 and every entry lies inside the data.
bool EmbeddedImage_LoadChunk(const uint8_t* chunk, uint32_t size);
// The first entry named exactly name, or with substring the first whose name contains it.
const EmbeddedImage* EmbeddedImage_Find(const char* name, bool substring);
void EmbeddedImage_Free();
