// Sprites and fonts of a game-data description ("SPRT" and "FONT" records).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct GDSprite
{
    bool present = true; // false: the table entry's offset is 0
    std::string name;
    int32_t width = 0, height = 0;
    int32_t bboxLeft = 0, bboxRight = 0, bboxBottom = 0, bboxTop = 0;
    bool transparent = true, smooth = false, preload = true;
    int32_t bboxMode = 0;
    int32_t collisionKind = 0; // 1 precise, 2 rotated rectangle
    int32_t xOrigin = 0, yOrigin = 0;
    // The extended form (frame count word -1) carries a version word and the kind, and in
    // data of major version 2 and later the playback speed and its type.
    bool extended = false;
    uint32_t formVersion = 1;
    int32_t kind = 0; // 0 bitmap, 1 vector, 2 skeleton
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    // Kind 0: one page-entry index per frame (-1 writes offset 0), and the bit-packed masks:
    // each height rows of (width + 7) / 8 bytes, leftmost pixel in the top bit.
    std::vector<int32_t> frames;
    std::vector<std::vector<uint8_t>> masks;
    // Kind 1: the vector-format version, from 8 the page entries of its bitmap fills.
    uint32_t vectorVersion = 8;
    std::vector<int32_t> vectorEntries;
    // Kinds 1 and 2: the rest of the body, written as given (vector data, skeleton block).
    std::vector<uint8_t> body;
};

// A page of a skeleton block: its size and its encoded (PNG) image.
struct GDSkeletonPage
{
    int32_t width = 0, height = 0;
    std::vector<uint8_t> image;
};

// The skeleton block of a kind-2 sprite (its `body`): version 2 with every page, versions 0
// and 1 with the first page only (an empty one when there is none). The JSON and atlas texts
// are scrambled as the runner unscrambles them (Skeleton_Scramble).
std::vector<uint8_t> GD_SkeletonBlock(uint32_t version, const std::string& json, const std::string& atlas,
                                      const std::vector<GDSkeletonPage>& pages);

struct GDGlyph
{
    uint16_t code = 0;
    int16_t x = 0, y = 0, w = 0, h = 0;
    int16_t shift = 0, offset = 0;
    std::vector<std::pair<int16_t, int16_t>> kerning; // {other code, amount}
};

struct GDFont
{
    bool present = true;
    std::string name;     // the resource name
    std::string fontName; // the font it was made from
    // Format version 17 and later: a whole non-negative size is written as an integer, any
    // other as a float with its sign bit set. Earlier versions: an integer.
    float size = 12.0f;
    bool bold = false, italic = false;
    int32_t first = 32;
    int32_t charset = 0;   // 0 writes nothing (the loader then takes 0)
    int32_t antialias = 0; // stored as level + 1; 0 writes nothing
    int32_t last = 127;
    int32_t pageEntry = -1; // index of the font image's page entry, -1 none
    float xScale = 1.0f, yScale = 1.0f;
    int32_t ascenderOffset = 0;  // version 17 and later
    std::vector<GDGlyph> glyphs; // written in this order (the loader expects codes ascending)
};
