// GIF_Main: GIF decoding from memory over giflib: the first image on the logical screen.
#pragma once

#include <cstddef>
#include <cstdint>

// RGBA pixels (red first, new uint8_t[], the caller frees with delete[]) of the logical
// screen's size, with the first image placed at its offset and clipped to the screen; pixels
// it does not cover are transparent black. The transparent index of its graphics-control
// block gives alpha 0. Null for data giflib does not read, or sizes above the maximum
// texture size.
uint8_t* GIF_Decode(const void* data, size_t size, int32_t* width, int32_t* height);
