// Standin_Assets: the generated assets of the stand-in game data: placeholder art, glyph
// strips, tile sets, font resources, sounds, texture pages and the text files under data/.
// Everything is computed from its inputs only (no clock, no network), so that two builds of
// the stand-in are byte-identical.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/gamedata/GameData_Writer.h"

// An RGBA image, rows top to bottom, 4 bytes per pixel.
struct StandinImage
{
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// What the art of one sprite depends on (a row of the sprite table).
struct StandinSpriteArt
{
    int32_t index = 0;
    std::string cls; // the sprite table's class: "default", "player-anim", "font-strip", ...
    int32_t frames = 1, width = 8, height = 8, xOrigin = 0, yOrigin = 0;
    std::vector<std::string> glyphs; // font strips: the UTF-8 glyph drawn in each frame
};

// Draws placeholder art with the DejaVu faces.
class StandinArt
{
  public:
    StandinArt();
    ~StandinArt();
    StandinArt(const StandinArt&) = delete;
    StandinArt& operator=(const StandinArt&) = delete;

    // Opens DejaVu Sans and DejaVu Sans Mono in fontDir. False, with the reason, when a face
    // is missing or unreadable.
    bool Open(const std::string& fontDir, std::string* error);
    // One frame of a sprite (width x height of the sprite). Most classes draw a rectangle in
    // a colour hashed from the index (lighter each frame), a darker border, "<index>:<frame>"
    // when it fits and a cross at the origin; "font-strip" draws the frame's glyph in white on
    // transparent, "player-anim" a 16x48 body on the bottom row, "screen" a light picture.
    // Glyphs are cached: keep one StandinArt per thread.
    StandinImage SpriteFrame(const StandinSpriteArt& sprite, int32_t frame) const;
    // A tile set's image: 256x128, 8 columns x 4 rows of 32x32 tiles, tile k showing collision
    // shape k in the set's colour (tile 0 transparent).
    StandinImage TileSet(int32_t index) const;
    // A font resource rasterised from faceFile (a file name in fontDir) at sizePx: its glyphs
    // (codes ascending, boxes on the atlas) go to font->glyphs, its atlas to *atlas: white
    // ink, coverage in alpha, every cell one line high. Sets fontName, size, bold, first and
    // last; the resource name and pageEntry (the packed atlas) are the caller's.
    bool Font(const std::string& faceFile, int32_t sizePx, bool bold, GDFont* font, StandinImage* atlas,
              std::string* error) const;

  private:
    struct Faces;
    std::unique_ptr<Faces> faces_;
};

// Packs images onto 2048x2048 texture pages: shelves in the order images are added, 1-px
// padding. Pages are written as PNG with fixed settings.
class StandinPacker
{
  public:
    // Places the image and appends its page entry to description->pageEntries; returns the
    // entry's index, or -1 (and no entry) for an image larger than a page.
    int32_t Add(GameDataDescription* description, const StandinImage& image);
    // Encodes the pages as PNG into description->textures.
    void Finish(GameDataDescription* description);

  private:
    std::vector<StandinImage> pages_;
    int32_t shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

// A sound of the sound table as a RIFF WAVE file (16-bit mono 44100 Hz): kind "sfx" (a tone
// faded in and out), "loop" (whole periods, seamless) or "jingle" (three rising notes),
// lengthMs long, its pitch chosen by the index. Any other kind is drawn as "sfx".
std::vector<uint8_t> Standin_SoundWav(int32_t index, const std::string& kind, int32_t lengthMs);

// Writes the data/ folder of a profile: the six dialogue files and the staff roll. The cue
// phrases come from tablesDir/dialogue_cues.tsv. False, with the reason, on a bad table or a
// write failure.
bool Standin_WriteDataFiles(const std::string& tablesDir, const std::string& dataDir, std::string* error);
