// Graphics_FunctionsM: the device viewport and scissor, and reading pixels back from device
// textures and the screen.
#pragma once

#include <cstdint>

struct DeviceTexture;

// Remembers the rectangle, sets the viewport (depth 0 to 1) and the scissor to it.
void GR_D3D_SetViewportScissor(int32_t x, int32_t y, int32_t width, int32_t height);
// The rectangle last set (the screen clear compares against it).
void GR_D3D_GetViewportScissor(int32_t* x, int32_t* y, int32_t* width, int32_t* height);

// A new zeroed block of width x height x 4 bytes (R, G, B, A; top row first; delete[]) with
// the part of the rectangle inside the texture filled in; null when nothing is inside.
uint8_t* GR_D3D_ReadTextureRect(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
// Writes a width x height block of RGBA pixels (rows of width x 4 bytes, top row first) into
// the texture at (x, y), clipped to the texture: pixels outside it are skipped.
void GR_D3D_WriteTextureRect(const uint8_t* pixels, DeviceTexture* texture, int32_t x, int32_t y, int32_t width,
                             int32_t height);
uint8_t* GR_Texture_GetPixels(DeviceTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height);
// Reads the screen texture after flushing the batch (the area size is not used).
uint8_t* GR_ReadScreenPixels(int32_t areaWidth, int32_t areaHeight, int32_t x, int32_t y, int32_t& width,
                             int32_t& height);

void GR_Functions_Reset();
