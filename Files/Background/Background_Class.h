// Background_Class: one background: an image with its options, drawn through a texture-page
// entry or a texture of its own, and, in version-2 game data, the tile set that tile maps use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Files/Graphics/Graphics_TexturePage.h"

struct GameDataReader;
class CBitmap32;
class TBitmap;

class CBackground
{
  public:
    CBackground();
    ~CBackground();
    CBackground(const CBackground&) = delete;
    CBackground& operator=(const CBackground&) = delete;

    // Destroys the bitmap, frees an owned page entry and the texture; zeroes size, options
    // and the tile set.
    void Clear();
    // Fills the background from the record at `record` (the name word at +0 is the table's
    // business). Tile-set fields are read when the record format is 2 or more and the game
    // data is version 2. False, with the background cleared, when the record, its page entry
    // or its tile-id table lie outside the image.
    bool LoadFromGameData(const GameDataReader& image, uint64_t record, bool version2);
    // Copies size and options; shares the source's page entry when the source does not own
    // it, copies its bitmap when it has one and makes the texture from that.
    void Assign(const CBackground* source);
    // Gives a copy of a game-data background pixels of its own; false when it already has a
    // bitmap or when the page's pixels cannot be read back.
    bool MakeOwnPixels();
    // Makes the background from an image: options stored, size from the image, the bitmap
    // built with background removal (transparent) and smoothing (smooth, with transparent),
    // keeping the image's alpha or opaque, then its texture and own page entry. An image
    // wider or taller than the largest texture is replaced by an opaque red one of the
    // clamped size, with a message, and the options then apply to that one. False (the
    // background cleared) for a null image.
    bool CreateFromBitmap(const TBitmap* image, bool transparent, bool smooth, bool preload, bool keepAlpha);
    // A w x h image of one opaque colour, or a gradient of the kind, with its texture and
    // entry; the options other than preload are off.
    void CreateColour(int32_t w, int32_t h, int32_t colour, bool preload);
    void CreateGradient(int32_t w, int32_t h, int32_t colour1, int32_t colour2, int32_t kind, bool preload);
    // Takes the other's pixels as this one's alpha; both need bitmaps of their own, else
    // "Both bitmaps need to be duplicated first" on the debug console.
    void SetAlphaFromBackground(const CBackground* other);
    // Reads the named file (the save area's copy first, else the game folder's), frees the
    // texture and decodes the data into the background. True even when nothing decoded.
    bool LoadFromFile(const char* name, bool transparent, bool smooth, bool preload, bool keepAlpha);
    // JPEG (FF D8 FF), then GIF ("GIF8"), then PNG; the first that decodes makes the
    // background. False, with "Failed to decode background data in <name>" on the debug
    // console and the background unchanged, when none does.
    bool DecodeImage(const char* name, const uint8_t* data, size_t size, bool transparent, bool smooth, bool preload,
                     bool keepAlpha);
    // Frees the texture and makes a new one from the bitmap (-1 when there is none).
    void RecreateTexture();
    void FreeTexture();
    // Makes an own page entry covering the whole bitmap unless a shared one is in use.
    void MakePageEntry();

    // Drawing: through the page entry when there is one, else through the own texture. Each
    // answers whether the quad writer accepted it. Angles are degrees; colours engine colours.
    bool Draw(float x, float y) const;
    bool DrawExt(float x, float y, float xscale, float yscale, float angle, int32_t colour, float alpha) const;
    // Nothing (true) when the width or height is not above 0 or the background has no size.
    bool DrawStretched(float x, float y, float w, float h, int32_t colour, float alpha) const;
    bool DrawPart(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                  int32_t colour, float alpha) const;
    bool DrawGeneral(float left, float top, float w, float h, float x, float y, float xscale, float yscale,
                     float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) const;
    bool DrawTiled(float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float regionX,
                   float regionY, float regionWidth, float regionHeight, int32_t colour, float alpha) const;

    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    bool GetTransparent() const { return transparent != 0; }
    bool GetSmooth() const { return smooth != 0; }
    bool GetPreload() const { return preload != 0; }
    int32_t GetTextureId() const { return texture; }
    // Copies the page entry used for drawing into *out; false when there is none. An entry of
    // the game data is the decoded entry the texture-page step refreshes, so its page field
    // is the page's texture id once the texture pages have loaded.
    bool GetPageEntry(TexturePageEntry* out) const;
    // The page entry drawn through itself (null when there is none).
    const TexturePageEntry* PageEntry() const { return pageEntry; }
    bool OwnsPageEntry() const { return pageEntryOwned; }
    CBitmap32* GetBitmap() const { return bitmap; }

    // Tile-set description (version-2 game data only; zero otherwise).
    int32_t GetTileWidth() const { return tileWidth; }
    int32_t GetTileHeight() const { return tileHeight; }
    int32_t GetTileBorderX() const { return tileBorderX; }
    int32_t GetTileBorderY() const { return tileBorderY; }
    int32_t GetTileColumns() const { return tileColumns; }
    int32_t GetFramesPerTile() const { return framesPerTile; }
    int32_t GetTileCount() const { return tileCount; }
    int64_t GetFrameTime() const;
    uint32_t GetFrameTimeLow() const { return frameTimeLow; }
    uint32_t GetFrameTimeHigh() const { return frameTimeHigh; }
    // Entry of the tile-id table for tile `tile` at animation frame `frame` (taken modulo
    // the frames per tile); 0 outside the table or for a tile set without frames.
    uint32_t GetTileId(int32_t tile, int32_t frame) const;
    // A tilemap's animation frame time after one step at stepsPerSecond steps per second:
    // it grows by 1,000,000 / frame time (microseconds) / stepsPerSecond and wraps at the
    // frames per tile. A tile set whose frame time or frame count is 0 or less (or a speed
    // of 0 or less) does not animate: the result is 0.
    double AdvanceTileFrame(double frameTime, double stepsPerSecond) const;

  private:
    int32_t width = 0, height = 0;
    uint8_t transparent = 0;
    uint8_t smooth = 0;
    uint8_t preload = 0;
    int32_t texture = -1;
    CBitmap32* bitmap = nullptr;
    // The entry drawn through: a decoded game-data entry (shared, not owned) or ownEntry;
    // null when there is none.
    const TexturePageEntry* pageEntry = nullptr;
    TexturePageEntry ownEntry{}; // the entry made by this background
    bool pageEntryOwned = false; // pageEntry is ownEntry
    int32_t tileWidth = 0, tileHeight = 0;
    int32_t tileBorderX = 0, tileBorderY = 0;
    int32_t tileColumns = 0;
    int32_t framesPerTile = 0;
    int32_t tileCount = 0;
    uint32_t frameTimeLow = 0, frameTimeHigh = 0;
    const uint8_t* tileIds = nullptr; // inside the game-data image, tileCount x framesPerTile words
};

// What backgrounds need of the bitmap and texture steps. Every member may be null; the
// operation then does what it does for a background without pixels.
struct BackgroundBitmapHooks
{
    void (*destroy)(CBitmap32* bitmap) = nullptr;
    CBitmap32* (*copy)(const CBitmap32* bitmap) = nullptr;
    // Makes a texture from the bitmap; -1 when none is made.
    int32_t (*createTexture)(const CBitmap32* bitmap) = nullptr;
    // Reads the page entry's source pixels back from its page into a new bitmap of the
    // untrimmed size divided by scale, placed at the target offset divided by scale (own
    // pixels of a copy); null when they cannot be read.
    CBitmap32* (*readPageEntry)(const TexturePageEntry* entry, int32_t scale, int32_t* width, int32_t* height) = nullptr;
};
extern BackgroundBitmapHooks BackgroundBitmapServices;

// The services above over CBitmap32 and the texture table.
void Background_InstallBitmapServices();
