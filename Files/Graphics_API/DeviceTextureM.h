// DeviceTextureM: device textures (an engine-side record that keeps the image and makes its
// device resources on demand), the eight texture stages, the stack of render-target levels,
// the blank stage texture and the screen texture every frame is drawn into.
#pragma once

#include <cstdint>

#include "host/gfx/gfx_device.h"

// Device resources of one texture (null pointer in the record when not made).
struct DeviceTextureResources
{
    gfx::GfxTextureDesc desc;
    gfx::GfxTexture texture;      // sampled texture (also the target when not multisampled)
    gfx::GfxTexture multisampled; // drawn into when anti-aliased; resolved before reading
    gfx::GfxTexture depth;        // depth-stencil of a render target with depth
    int32_t flags;                // DTR_* below
};

enum : int32_t
{
    DTR_RESOLVE_PENDING = 0x1,
    DTR_MULTISAMPLED = 0x2,
    DTR_MIPPABLE = 0x4,
    DTR_MIPS_BUILT = 0x8,
};

// Texture flags.
enum : int32_t
{
    DT_DEPTH = 0x1,            // set together with DT_DEPTH_EXTRA: a render target with depth
    DT_FULL_SIZE = 0x2,        // decode the PNG source without the global downscale
    DT_DEPTH_EXTRA = 0x8,
    DT_MIPS_MARKED = 0x10,     // mipmaps where the sampler asks only for marked textures
    DT_COUNTED = 0x80,         // resources counted as created (texture debug messages)
    DT_KEEP_ON_FLUSH = 0x100,
};

// Creation flags of GR_D3D_CreateTexture.
enum : int32_t
{
    DT_CREATE_TARGET = 0x2,
    DT_CREATE_DEPTH = 0x4,
    DT_CREATE_MARK_MIPS = 0x20,
    DT_CREATE_KEEP = 0x40,
};

struct DeviceTexture
{
    int32_t format;   // format code: 1, 2 BC1; 3, 4 BC2; 5 BC3; 6 32-bit; 9 R16F; 10 R32F; 11 16-bit
    int32_t width;    // stored size
    int32_t height;
    int32_t mipLimit; // > 0: at most this many levels beyond the first
    int32_t textureId; // owning texture-table slot, -1 when none
    int32_t flags;
    DeviceTextureResources* resources;
    void* unused;      // always null on this platform
    int32_t spare0;    // initialised, never read: 0, five -1, three -1.0, -1, 1, -1
    int32_t spare1[5];
    float spare2[3];
    int32_t spare3;
    uint8_t spare4;
    int32_t spare5;
    uint8_t* image;        // width x height x 4 + 16 bytes, null for targets and block sources
    uint8_t* currentImage; // the same block
    const uint8_t* source; // "RAW " or PNG block the texture was made from
    int32_t sourceSize;
    DeviceTexture* next;
};

struct GR_TextureInfo
{
    int32_t width, height, bitsPerPixel, format;
};

// Sizes.
int32_t GR_D3D_TextureSizePow2(int32_t n);
int32_t GR_D3D_GetMaxTextureSize();
void GR_D3D_SetMaxTextureSize();

// Creation and contents.
DeviceTexture* GR_D3D_CreateTexture(int32_t width, int32_t height, int32_t mipLimit, int32_t creationFlags,
                                    int32_t format);
DeviceTexture* GR_D3D_CreateTextureFromRGBA(const void* pixels, int32_t width, int32_t height, GR_TextureInfo* info);
bool GR_D3D_UpdateTexturePixels(DeviceTexture* texture, int32_t width, int32_t height, const void* pixels);
bool GR_D3D_UploadTextureRect(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
DeviceTexture* GR_D3D_CreateTextureFromImage(const void* block, int32_t size, GR_TextureInfo* info, int32_t unused,
                                             bool scale);
void GR_D3D_ReadImageSize(DeviceTexture* texture);
void SetupD3DTexture(DeviceTexture* texture, int32_t mipMode);
void GR_D3D_EnsureTexture(DeviceTexture* texture, bool resolve, int32_t mipMode);
void GR_D3D_PrefetchTexture(DeviceTexture* texture);
void GR_D3D_ReleaseTextureResources(DeviceTexture* texture);
void GR_D3D_FlushTexture(DeviceTexture* texture);
void GR_D3D_DestroyTexture(DeviceTexture* texture);
DeviceTexture* GR_D3D_FirstTexture(); // head of the list of all device textures (newest first)

// Stages.
void GR_D3D_SetTexture(int stage, DeviceTexture* texture);
void GR_D3D_BindTexture(int stage, DeviceTexture* texture, bool forced);
void GR_D3D_ResetTextureStages();
DeviceTexture* GR_D3D_GetStageTexture(int stage);
int64_t GR_D3D_GetBindCount();

// Render-target levels.
bool GR_D3D_PushRenderTargets();
bool GR_D3D_PopRenderTargets();
// The current level's targets, kept while a caller sets others for a moment: on a level of
// their own while one is left, else in the record itself (the deepest level has none above
// it), so that the restore leaves the level where it was either way.
struct GR_KeptRenderTargets
{
    bool pushed = false;
    DeviceTexture* colour[4] = {};
    DeviceTexture* depth = nullptr;
};
GR_KeptRenderTargets GR_D3D_KeepRenderTargets();
void GR_D3D_RestoreRenderTargets(const GR_KeptRenderTargets& kept);
bool GR_D3D_SetRenderTarget(int slot, DeviceTexture* texture);
void GR_D3D_ApplyRenderTargets();
void GR_D3D_RemoveRenderTarget(DeviceTexture* texture);
int32_t GR_D3D_GetRenderTargetLevel();
DeviceTexture* GR_D3D_GetRenderTarget(int slot); // of the current level
DeviceTexture* GR_D3D_GetDepthTarget();          // of the current level

// The engine's own textures.
void GR_D3D_CreateBlankStageTexture();
void GR_D3D_CreateScreenTexture();
void GR_D3D_RecreateScreenTexture();
void GR_D3D_FreeScreenTextures();
DeviceTexture* GR_D3D_GetScreenTexture();
DeviceTexture* GR_D3D_GetBlankStageTexture();

// Empty hooks of this platform.
void GR_D3D_OnRenderStatesReset();
void GR_D3D_OnTextureUsed(DeviceTexture* texture);
void GR_D3D_PreloadTexture(DeviceTexture* texture);

// Services of other modules, with their start values.
// PNG decoding: 32-bit RGBA pixels and their size, in reuse's memory (which keeps them); null =
// no decoder.
struct PNG_Block;
using GR_PngDecoder = uint8_t* (*)(const void* block, int32_t size, bool fullSize, int32_t* width, int32_t* height,
                                   PNG_Block* reuse);
void GR_D3D_SetPngDecoder(GR_PngDecoder decoder);
// Called with the source block of a destroyed texture; the owner of the block frees it unless
// it lies in the game data or the embedded texture table. Null (start value) = never freed.
using GR_SourceRelease = void (*)(const void* block);
void GR_D3D_SetSourceRelease(GR_SourceRelease release);
// Texture debug messages ("Texture unpacked" / "Texture flushed" lines): off at start.
void GR_D3D_SetTextureDebugMessages(bool on);

// Installs this module's operations into the texture table and the batch.
void GR_D3D_InstallTextureHooks();
// Back to the start state (every texture forgotten without device calls; memory freed).
void GR_D3D_TexturesReset();
