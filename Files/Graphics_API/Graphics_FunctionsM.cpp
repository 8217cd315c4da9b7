// Graphics_FunctionsM: viewport and scissor; pixel read-back.
#include "Files/Graphics_API/Graphics_FunctionsM.h"

#include <algorithm>
#include <cstring>

#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBuilderM.h"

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
    d->SetScissorRect(GfxRect{x, y, x + width, y + height});
}

void GR_D3D_GetViewportScissor(int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    *x = s_rect[0];
    *y = s_rect[1];
    *width = s_rect[2];
    *height = s_rect[3];
}

uint8_t* GR_D3D_ReadTextureRect(DeviceTexture* t, int32_t x, int32_t y, int32_t w, int32_t h)
{
    GR_Batch_Flush();
    GfxDevice* d = GR_Render_Device();
    if (!t || !d || !d->HasDevice() || w <= 0 || h <= 0)
        return nullptr;
    // Clip: the destination start moves by what lies left of or above the texture.
    int32_t dx = 0, dy = 0, cw = w, ch = h, sx = x, sy = y;
    if (sx < 0)
    {
        dx = -sx;
        cw += sx;
        sx = 0;
    }
    if (sy < 0)
    {
        dy = -sy;
        ch += sy;
        sy = 0;
    }
    cw = std::min(cw, t->width - sx);
    ch = std::min(ch, t->height - sy);
    if (cw <= 0 || ch <= 0)
        return nullptr;
    GR_D3D_EnsureTexture(t, true, -1);
    if (!t->resources)
        return nullptr;
    auto* block = new uint8_t[static_cast<size_t>(w) * h * 4]();
    GfxResult r = d->ReadTexture(t->resources->texture, sx, sy, cw, ch, block + (static_cast<size_t>(dy) * w + dx) * 4,
                                 static_cast<uint32_t>(w) * 4);
    if (Failed(r))
        GR_CheckHResult(r, "GR_D3D_Context->Map", __FILE__, __LINE__);
    return block;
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
