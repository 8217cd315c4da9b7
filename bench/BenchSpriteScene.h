// The sprite scene the sprite and shader benchmarks draw: a 1024 x 768 target, 10,000 rotated
// and scaled sprites of four 32 x 32 frames on one 64 x 64 page, placed the same on every side
// of a comparison.
#pragma once

#include <cstdint>
#include <vector>

#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"

namespace benchsprites
{
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSprites = 10000;
constexpr int kPage = 64; // four 32 x 32 frames

// Where, how large and how turned sprite i is, the same on both sides.
struct Placement
{
    float x, y, scale, angle;
    int frame;
};
inline Placement Place(int i)
{
    return {float(32 + (i * 37) % (kWidth - 64)), float(32 + (i * 53) % (kHeight - 64)),
            0.5f + float(i % 7) * 0.25f, float((i * 29) % 360), i % 4};
}

inline std::vector<uint32_t> PagePixels()
{
    std::vector<uint32_t> pixels(kPage * kPage);
    for (int y = 0; y < kPage; ++y)
        for (int x = 0; x < kPage; ++x)
            pixels[size_t(y * kPage + x)] = ((x / 32 + 2 * (y / 32)) & 1) ? 0xFF8040C0u : 0xC040C080u;
    return pixels;
}

// A sprite of four 32 x 32 frames on the page, with its origin at its centre: what a sprite
// made at run time holds (its own page entries).
inline int32_t MakeSprite(int32_t page)
{
    const int32_t index = Sprite_CreateEmpty();
    CSprite* sprite = Sprite_Get(index);
    sprite->width = sprite->height = 32;
    sprite->xOrigin = sprite->yOrigin = 16;
    sprite->numb = 4;
    sprite->pageEntries =
        static_cast<TexturePageEntry**>(MemoryManager::Alloc(4 * sizeof(TexturePageEntry*), __FILE__, __LINE__, true));
    for (int16_t f = 0; f < 4; ++f)
        sprite->pageEntries[f] = new TexturePageEntry{
            static_cast<int16_t>(32 * (f % 2)), static_cast<int16_t>(32 * (f / 2)), 32, 32, 0, 0, 32, 32, 32, 32,
            static_cast<int16_t>(page)};
    sprite->pageEntriesOwned = true;
    sprite->ownedPageEntryCount = 4;
    sprite->ComputeCullRadius();
    return index;
}
} // namespace benchsprites
