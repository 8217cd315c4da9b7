// Texture pages and their page entries in a game-data description.
#pragma once

#include <cstdint>
#include <vector>

// A texture page: its image file bytes (PNG or the raw form), written into "TXTR".
struct GDTexture
{
    uint32_t flags = 0; // bit 0: the page is made for scaling
    uint32_t extra = 0; // written with data of major version 2 and later
    std::vector<uint8_t> data;
};

// A frame's rectangle on a texture page, written into "TPAG". Records refer to entries by
// their index in the description's list.
struct GDPageEntry
{
    int16_t sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
    int16_t targetX = 0, targetY = 0, targetWidth = 0, targetHeight = 0;
    int16_t untrimmedWidth = 0, untrimmedHeight = 0;
    int16_t page = 0; // index of the texture page
};
