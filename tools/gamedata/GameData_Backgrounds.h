// Backgrounds of a game-data description: one "BGND" record each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Record: name, transparent, smooth, preload, page entry, record format; then, when the
// format is 2 or more and the data's major version is 2 or more, the tile set: tile width,
// height, border x, y, columns, frames per tile, tile count, a reserved word, the frame time
// (low word, high word) and the tile-id table.
struct GDBackground
{
    bool present = true; // false: the table entry's offset is 0
    std::string name;    // empty: the record has no name (offset 0)
    bool transparent = false, smooth = false, preload = false;
    int32_t pageEntry = -1; // index into the description's pageEntries; -1 for none
    uint32_t format = 2;
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t tileBorderX = 0, tileBorderY = 0;
    int32_t tileColumns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    uint32_t reserved = 0;
    int64_t frameTime = 0;
    // Written as given; a well-formed record has tileCount x framesPerTile entries.
    std::vector<uint32_t> tileIds;
};
