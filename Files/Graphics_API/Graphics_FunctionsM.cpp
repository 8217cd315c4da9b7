// Graphics_FunctionsM: viewport and scissor; pixel read-back.
#include "Files/Graphics_API/Graphics_FunctionsM.h"

#include <algorithm>
#include <cstring>

#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Platform/TBitmap.h"

using namespace gfx;

namespace
{
int32_t s_rect[4] = {0, 0, 0, 0};
}

void GR_D3D_SetViewportScissor(int32_t x, int32_t y, int32_t width, int32_t height)
{
    s_rect[0] = x;
    s_rect[1] = y;
    s_rect[2] = width;
    s_rect[3] = height;
    GfxDevice* d = GR_Render_Device();
    if (!d || !d->HasDevice())
        return;
    d->SetViewport(GfxViewport{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                               static_cast<float>(height), 0.0f, 1.0f});
    // The far edges added in 64 bits: a viewport near the end of the int range stops there.
    auto edge = [](int32_t start, int32_t size) {
        return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(start) + size, INT32_MIN, INT32_MAX));
    };
    d->SetScissorRect(GfxRect{x, y, edge(x, width), edge(y, height)});
}

void GR_D3D_GetViewportScissor(int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    *x = s_rect[0];
    *y = s_rect[1];
    *width = s_rect[2];
    *height = s_rect[3];
}

namespace
{
// The part of a w x h rectangle at (x, y) that lies inside a texture of the given size: the
// source start (sx, sy), the destination start inside the rectangle (dx, dy) and the clipped
// size. False when nothing is inside. Computed in 64 bits so that no position a script gives
// can overflow.
struct ClippedRect
{
    int32_t sx, sy, dx, dy, width, height;
};

bool ClipToTexture(const DeviceTexture* t, int32_t x, int32_t y, int32_t w, int32_t h, ClippedRect* out)
{
    if (!t || w <= 0 || h <= 0) return false;
    int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(int64_t{x} + w, t->width), bottom = std::min<int64_t>(int64_t{y} + h, t->height);
    if (right <= left || bottom <= top) return false;
    out->sx = static_cast<int32_t>(left);
    out->sy = static_cast<int32_t>(top);
    out->dx = static_cast<int32_t>(left - x);
    out->dy = static_cast<int32_t>(top - y);
    out->width = static_cast<int32_t>(right - left);
    out->height = static_cast<int32_t>(bottom - top);
    return true;
}
} // namespace

uint8_t* GR_D3D_ReadTextureRect(DeviceTexture* t, int32_t x, int32_t y, int32_t w, int32_t h)
{
    GR_Batch_Flush();
    GfxDevice* d = GR_Render_Device();
    if (!d || !d->HasDevice()) return nullptr;
    // Clip: the destination start moves by what lies left of or above the texture.
    ClippedRect c;
    if (!ClipToTexture(t, x, y, w, h, &c)) return nullptr;
    GR_D3D_EnsureTexture(t, true, -1);
    if (!t->resources) return nullptr;
    int32_t bytes = 0;
    if (!Bitmap_PixelBytes(w, h, &bytes)) return nullptr;
    auto* block = new uint8_t[static_cast<size_t>(bytes)]();
    GfxResult r = d->ReadTexture(t->resources->texture, c.sx, c.sy, c.width, c.height,
                                 block + (static_cast<size_t>(c.dy) * static_cast<size_t>(w) + c.dx) * 4,
                                 static_cast<uint32_t>(w) * 4);
    if (Failed(r)) GR_CheckHResult(r, "GR_D3D_Context->Map", __FILE__, __LINE__);
    return block;
}

void GR_D3D_WriteTextureRect(const uint8_t* pixels, DeviceTexture* t, int32_t x, int32_t y, int32_t w, int32_t h)
{
    GR_Batch_Flush();
    GfxDevice* d = GR_Render_Device();
    if (!pixels || !d || !d->HasDevice()) return;
    // Clip like the read: pixels left of or above the texture are skipped in the source.
    ClippedRect c;
    if (!ClipToTexture(t, x, y, w, h, &c)) return;
    GR_D3D_EnsureTexture(t, true, -1);
    if (!t->resources) return;
    const uint32_t pitch = static_cast<uint32_t>(w) * 4;
    const uint8_t* from = pixels + (static_cast<size_t>(c.dy) * static_cast<size_t>(w) + c.dx) * 4;
    GfxResult r = d->UpdateTexture(t->resources->texture, 0, c.sx, c.sy, c.width, c.height, from, pitch);
    if (Failed(r)) GR_CheckHResult(r, "GR_D3D_Context->UpdateSubresource", __FILE__, __LINE__);
}

uint8_t* GR_Texture_GetPixels(DeviceTexture* t, int32_t x, int32_t y, int32_t w, int32_t h)
{
    return GR_D3D_ReadTextureRect(t, x, y, w, h);
}

uint8_t* GR_ReadScreenPixels(int32_t, int32_t, int32_t x, int32_t y, int32_t& width, int32_t& height)
{
    GR_Batch_Flush();
    return GR_D3D_ReadTextureRect(GR_D3D_GetScreenTexture(), x, y, width, height);
}

void GR_Functions_Reset() { std::memset(s_rect, 0, sizeof s_rect); }
