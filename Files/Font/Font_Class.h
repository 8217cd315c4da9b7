// Font_Class: the font record (CFontPN), its glyph table, reading a font record of the game
// data, sprite fonts, glyph lookup and the measures text layout needs.
#pragma once

#include <cstdint>

#include "Files/Graphics/Graphics_TexturePage.h"

struct GameDataReader;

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

    // The glyph of the code (the glyph of 9647 when the font lacks it), or null.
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

  private:
    // One block: the glyph table, the glyphs, then the kerning pairs.
    bool AllocateGlyphs(int32_t count, int64_t kerningPairs);
    void* glyphBlock = nullptr;
};

// The FreeType start and texture release of fonts made from font files come with run-time
// fonts; until then these are null (the start succeeds, nothing is released).
struct FontServices
{
    int32_t (*startFreeType)() = nullptr; // 0 on success, else the library's error code
    // Fills the font from a font file; false when it cannot.
    bool (*constructFromFile)(CFontPN* font, const char* file, int32_t size, bool bold, bool italic,
                              int32_t first, int32_t last) = nullptr;
};
extern FontServices FontHooks;
