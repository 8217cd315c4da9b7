// JPEG_Main: JPEG decoding from memory over libjpeg (grey, RGB and four-component images).
#pragma once

#include <cstddef>
#include <cstdint>

// RGBA pixels (red first, new uint8_t[], the caller frees with delete[]). Grey gives equal
// red, green and blue with alpha 255; three components get alpha 255; four are copied. Null
// for corrupt or truncated data (the library's errors never end the process, and nothing
// past the data is read) or sizes above the maximum texture size.
uint8_t* JPEG_Decode(const void* data, size_t size, int32_t* width, int32_t* height);
