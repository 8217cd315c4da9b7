// Font_Class: the font record (CFontPN), its glyph table, reading a font record of the game
// data, sprite fonts, glyph lookup and the measures text layout needs.
#pragma once

#include <cstdint>

#include "Files/Graphics/Graphics_TexturePage.h"

struct GameDataReader;
struct DeviceTexture;
struct FT_FaceRec_; // a FreeType face

// A kerning pair carried with a glyph; text layout never applies it.
struct FontKerning
{
    int16_t other;
    int16_t amount;
};

// One glyph. In the game data: u16 code, i16 x, y, w, h, shift, offset, kerning count, then
// the pairs (16 bytes + 4 per pair).
struct FontGlyph
{
    uint16_t code;
    int16_t x, y;   // the image's left and top edge within the font's page entry or texture
    int16_t w, h;   // image size; in a sprite font w holds the frame index
    int16_t shift;  // advance to the next glyph, unscaled pixels
    int16_t offset; // from the pen position to the image's left edge
    int16_t kerningCount;
    FontKerning* kerning; // kerningCount pairs, or null
};
constexpr uint32_t FONT_GLYPH_SIZE = 16;
// The glyph drawn for a code the font lacks.
constexpr int32_t FONT_MISSING_GLYPH = 9647;

// One cell of a run-time font's glyph cache: a fixed rectangle of the cache texture.
struct FontCacheCell
{
    FontCacheCell* next;     // towards the tail (filled longer ago)
    FontCacheCell* previous; // towards the head
    FontGlyph* glyph;        // the glyph whose image the cell holds, or null
    int32_t x, y;            // the cell's top-left pixel
    int64_t lastUsed;        // the batch frame it was last looked up in (-1: never)
};

// The glyph cache of a font made from a font file: one texture of equal cells, refilled
// oldest first. Glyph images are rasterised into a cell on first use.
struct FontGlyphCache
{
    FontCacheCell* head = nullptr; // most recently filled
    FontCacheCell* tail = nullptr; // the one to fill next
    DeviceTexture* deviceTexture = nullptr; // its CPU copy of the pixels is written
    int32_t texture = -1;                   // texture id; also the font's texture
    int32_t cellCount = 0;
    FT_FaceRec_* face = nullptr;
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t textureWidth = 0, textureHeight = 0;
    int32_t paddingX = 0, paddingY = 0;
    FontCacheCell* cells = nullptr; // all cells in one block, in layout order

    // Makes the texture (every pixel white and transparent) and lays out the cells; the
    // number of cells fits the texture, is at most wanted and at least 1.
    void Init(int32_t width, int32_t height, FT_FaceRec_* face, int32_t wanted);
    // Rasterises the glyph into the oldest cell (flushing the vertex batch first when that
    // cell was drawn from this frame) and uploads the cell; returns the cell.
    FontCacheCell* Insert(FontGlyph* glyph, int64_t frame, bool antiAlias);
    // Frees the cells and forgets the texture and face (their owner releases them).
    void Release();
};

// FreeType's library handle, shared by every font made from a file. Start gives 0 or the
// library's error code; Stop releases the handle (every face must be gone by then).
int32_t Font_StartFreeType();
void Font_StopFreeType();

class CFontPN
{
  public:
    CFontPN();
    virtual ~CFontPN();
    CFontPN(const CFontPN&) = delete;
    CFontPN& operator=(const CFontPN&) = delete;

    // Empties the font: defaults (size 12, first 32, last 128, scales 1), no glyphs, no texture.
    void Clear();
    // Fills the font from the record at `record` of the image; formatVersion is the general
    // information's. False (with the reason in *problem) when the record or anything it
    // points at lies outside the image; the font is then empty.
    bool LoadFromData(const GameDataReader& image, uint32_t record, uint32_t formatVersion,
                      const char** problem);
    // A font drawn from the frames of a sprite, one glyph per code of the UTF-8 text.
    void ConstructFromSprite(int32_t spriteIndex, const char* glyphText, bool proportional,
                             int32_t separation);
    // A font rasterised at run time from a font file in the save area or the game's files.
    // A file that cannot be read or that FreeType refuses leaves a font without glyphs
    // (the reason is on the debug console).
    void ConstructFromFile(const char* file, float pointSize, bool isBold, bool isItalic, int32_t firstCode,
                           int32_t lastCode);
    // Reads the font file, opens it with FreeType and builds the glyph table and the cache.
    void LoadFreeTypeFont();

    // The glyph of the code (the glyph of 9647 when the font lacks it), or null. In a font
    // made from a file the glyph is rasterised into the glyph cache first when it has no cell.
    const FontGlyph* GetGlyph(int32_t code) const;
    int32_t GetGlyphAdvance(int32_t code) const;
    // Width of a zero-terminated array of codes, truncated after every glyph.
    int32_t TextWidth(const int32_t* codes) const;
    int32_t TextHeight(const char* text) const;
    TextureHandle GetTexture() const; // the page entry when there is one, else the texture id
    void FreeTexture();

    // The two built-in fonts: the record font (96 glyphs, codes 32..127, its own image) and the
    // legacy table font (105 glyphs, codes 32..136, over the debug overlay's font image).
    void ConstructFromRecord();
    void ConstructFromTable(const uint8_t* table, int32_t firstCode, int32_t lastCode, int32_t textureId);

    // One line of glyphs (Graphics_Text): zero-terminated codes from (x, y), colours 0xBBGGRR,
    // c1..c4 top-left, top-right, bottom-right, bottom-left; angles in degrees. The transformed
    // forms take the combined scales (the font's times the caller's).
    void DrawText(float x, float y, const int32_t* codes, int32_t colour, float alpha) const;
    void DrawTextColour(float x, float y, const int32_t* codes, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                        float alpha) const;
    void DrawTextTransformed(float x, float y, const int32_t* codes, float xscale, float yscale, float angle,
                             int32_t colour, float alpha) const;
    void DrawTextTransformedColour(float x, float y, const int32_t* codes, float xscale, float yscale, float angle,
                                   int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) const;

    const char* GetName() const { return name; }
    const char* GetFontName() const { return name; }
    double GetSize() const { return size; }
    bool GetBold() const { return bold; }
    bool GetItalic() const { return italic; }
    int32_t GetFirst() const { return first; }
    int32_t GetLast() const { return last; }

    char* name = nullptr; // the font it was made from (owned)
    float size = 12.0f;
    int32_t ascenderOffset = 0;
    bool bold = false, italic = false;
    int32_t charset = 0;
    int32_t antialias = 0;
    int32_t first = 32, last = 128;
    int32_t sprite = -1;
    int32_t lineHeight = 0;
    int32_t texture = -1;
    const TexturePageEntry* pageEntry = nullptr; // not owned
    int32_t glyphCount = 0;
    FontGlyph** glyphs = nullptr; // sorted by code
    float xScale = 1.0f, yScale = 1.0f;
    float texelPad = 0.0f;
    TexturePageEntry builtinEntry{}; // the page entry of a built-in font (its whole image)
    // Fonts made from font files: the file's bytes (kept as long as the face), the face, the
    // cache and one cell pointer per glyph of the table (null until rasterised).
    char* fontFile = nullptr;
    int32_t fontFileSize = 0;
    FT_FaceRec_* face = nullptr;
    mutable FontGlyphCache glyphCache;
    FontCacheCell** glyphCells = nullptr;
    // Text drawing holds the font while it draws its lines: a sprite font's glyph may be a
    // skeleton sprite whose draw runs game code, which may delete or replace the font. A font
    // let go of meanwhile is destroyed by the last holder (Font_Dispose).
    int32_t holds = 0;
    bool released = false;

  private:
    // Index of the code in the glyph table, or -1.
    int32_t FindGlyph(int32_t code) const;
    // Fonts made from files: rasterises glyph index into the cache when it has no cell and
    // stamps its cell with the current frame.
    void CacheGlyph(int32_t index) const;
    // Releases the face, the file's bytes, the cache's cells and the glyph cells.
    void ReleaseFileFont();
    // One block: the glyph table, the glyphs, then the kerning pairs.
    bool AllocateGlyphs(int32_t count, int64_t kerningPairs);
    void* glyphBlock = nullptr;
};
