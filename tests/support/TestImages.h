// Test images made in memory with the codec libraries' own encoders: PNG of any colour type
// and depth, GIF with several frames and offsets, JPEG of one, three or four components.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A PNG of the colour type and bit depth; rows are packed samples as the format stores them
// (each row (width x channels x depth + 7) / 8 bytes). palette: RGB triples; trns: the
// transparency chunk's bytes (none when empty).
std::vector<uint8_t> TestImages_Png(int width, int height, int colourType, int bitDepth,
                                    const std::vector<uint8_t>& rows, const std::vector<uint8_t>& palette = {},
                                    const std::vector<uint8_t>& trns = {});
// An 8-bit RGBA PNG.
std::vector<uint8_t> TestImages_PngRGBA(int width, int height, const std::vector<uint8_t>& rgba);

struct TestImagesGifFrame
{
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices; // width x height
    bool control = false;         // write a graphics-control block
    uint8_t controlFlags = 0;     // its first byte (bit 0: a transparent index is given)
    uint8_t transparent = 0;      // its fourth byte
    bool interlace = false;       // rows stored in the four interlaced passes
    std::vector<uint8_t> localPalette{}; // the image's own colour map (none when empty)
};
// A GIF with a global colour map (RGB triples, padded to a power of two; none when empty).
std::vector<uint8_t> TestImages_Gif(int screenWidth, int screenHeight, const std::vector<uint8_t>& palette,
                                    const std::vector<TestImagesGifFrame>& frames);

// A baseline JPEG of 1 (grey), 3 (RGB) or 4 (CMYK) components at quality 95; progressive: in several
// scans instead.
std::vector<uint8_t> TestImages_Jpeg(int width, int height, int components, const std::vector<uint8_t>& samples,
                                     bool progressive = false);

// The pixels of a PNG file as 8-bit RGBA, top row first (empty when it cannot be read).
std::vector<uint8_t> TestImages_ReadPng(const std::string& path, uint32_t* width, uint32_t* height);
