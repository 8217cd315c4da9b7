// PNG_Main: PNG decoding from memory over libpng (with the global texture scale's
// reduction), the 2 x 2 box halving, and write_png_file into the save area.
#pragma once

#include <cstdint>
#include <cstddef>

// Decoded images, from every decoder: width x height pixels, rows top to bottom, each pixel
// the bytes red, green, blue, alpha in memory. Blocks are allocated with new uint8_t[] and
// belong to the caller (free with delete[]).
//
// Each decode has its own state, freed before the decoder returns: a second decode decodes
// its own data. Every bit depth and colour type comes out as 8 bits per channel with alpha
// (colour types without alpha or transparency chunk: alpha 255). Images whose width or
// height is above the maximum texture size (or 0) are refused before any pixel memory is
// allocated.

// Decodes a PNG. reduce: halve the image while the global texture scale allows (see
// g_TextureGlobalScale). Null on failure, with width and height set to -1 ("Not a PNG" or
// "ReadPNG :: a PNG error occured" on the debug console).
uint8_t* PNG_Decode(const void* data, size_t size, int32_t* width, int32_t* height, bool reduce);

// A block that one caller decodes into again and again (new uint8_t[] of size bytes, or null):
// a decode that fits reuses its memory, a larger one replaces it. Freed by PNG_FreeBlock.
struct PNG_Block
{
    uint8_t* bytes = nullptr;
    size_t size = 0;
};
// PNG_Decode into *reuse's memory (grown as needed): the answer points into the block and
// stays the block's (valid until its next decode). With reuse null, the same as PNG_Decode.
uint8_t* PNG_DecodeInto(const void* data, size_t size, int32_t* width, int32_t* height, bool reduce, PNG_Block* reuse);
void PNG_FreeBlock(PNG_Block* block);
// Kept for callers of the single-state form: each decode's state is already freed, so this
// does nothing. The block PNG_Decode answered is not touched (the caller frees it).
void PNG_Release();
// Reads only the header for the size; false (sizes -1) when it is not a readable PNG.
bool PNG_ReadSize(const void* data, size_t size, int32_t* width, int32_t* height);

// Halves source (sourceWidth x sourceHeight RGBA) into destination (newWidth x newHeight):
// each new pixel is the per-channel average (truncated) of the 2 x 2 block at the 16.16
// fixed-point stepped position. destination may be source (in place).
void Image_BoxHalve(int32_t newWidth, int32_t newHeight, const uint8_t* source, int32_t sourceWidth,
                    int32_t sourceHeight, uint8_t* destination);

// The texture scale that texture_global_scale sets (a power of two; 1 at start). Decodes that
// ask for reduction halve the image log2(scale) times (never below 1 pixel on a side).
extern int32_t g_TextureGlobalScale;

// Writes RGBA pixels (red first, rows top to bottom) as an 8-bit RGBA PNG. The name is mapped
// into the save area and its parent folder is created. True only when every stage succeeded;
// a failure of libpng reports its stage on the debug console.
bool write_png_file(const char* fileName, const uint8_t* rgba, int32_t width, int32_t height);
// The same to a path used as it is: no save-area mapping, no folders made (a missing folder
// fails). The image goes to a file beside the path and takes the place of any earlier file
// only once it is written whole: a failure part way leaves the earlier file as it was.
bool write_png_file_at(const char* path, const uint8_t* rgba, int32_t width, int32_t height);
