// Graphics_TexturePage: texture-page entries (a frame's rectangle on a texture page) and the
// decoded copies of the entries that game-data records refer to.
#pragma once

#include <cstdint>

struct GameDataReader;

// Eleven signed 16-bit fields, in the order the game data stores them (22 bytes there).
struct TexturePageEntry
{
    int16_t x, y; // source rectangle on the page
    int16_t w, h;
    int16_t xOffset, yOffset;      // where the trimmed image sits in the untrimmed frame
    int16_t cropWidth, cropHeight; // and its size
    int16_t ow, oh;                // untrimmed size
    int16_t tp;                    // texture id of the page
};
constexpr uint32_t TEXTURE_PAGE_ENTRY_SIZE = 22;

// What a sprite frame, a background or a font gives for its texture: a page entry (whose
// page field is the texture id), else a texture id, else nothing (null and -1).
struct TextureHandle
{
    const TexturePageEntry* entry;
    int32_t id;
};

// The decoded entry at an offset of the game-data image. Entries are decoded once and keep
// their address until the next reset, so records may hold them. Null when the offset is 0
// or the entry does not lie wholly inside the image.
TexturePageEntry* TexturePage_GameDataEntry(const GameDataReader& image, uint32_t offset);
// Reads every decoded entry again (the texture-page step writes the pages' texture ids into
// the image after the records that name the entries were read).
void TexturePage_RefreshGameDataEntries(const GameDataReader& image);
// Forgets every decoded entry (the chunk walker's reset, after the records are gone).
void TexturePage_ResetGameDataEntries();
