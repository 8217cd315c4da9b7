// TexturesM: the texture table. Everything above the device names a texture by an integer id,
// an index into this table; each entry holds the device texture with the image's size and the
// reciprocals that turn pixel positions into texture coordinates.
#pragma once

#include <cstdint>

struct DeviceTexture;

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
float GR_Texture_GetWidthFraction(int32_t id);
float GR_Texture_GetHeightFraction(int32_t id);
void GR_Texture_Free(int32_t id);
CTexture* GR_Texture_Preload(int32_t id);
CTexture* GR_Texture_SetPriority(int32_t id, int32_t priority);
void GR_Texture_FreeAll();
void GR_Texture_ClearTable();
int32_t GR_Texture_Count();
