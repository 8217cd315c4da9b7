// Font_BuiltinGlyphs: the runner's own bitmap glyphs (a 5 x 7 design in 8 x 12 cells), the
// glyph table of the debug overlay's 256 x 128 font image, the painting of that image, and
// the image and glyph table of the built-in record font.
#pragma once

#include <cstdint>

// One glyph rectangle on a font image (bytes, as the tables store them).
struct BuiltinGlyphRect
{
    uint8_t x, y, width, height;
};

// The overlay font image: 32 columns by 8 rows of 8 x 16 cells, one per 8-bit code; the glyph
// of a code is the 8 x 12 top of its cell.
constexpr int32_t OVERLAY_FONT_WIDTH = 256, OVERLAY_FONT_HEIGHT = 128;
BuiltinGlyphRect BuiltinGlyphs_Overlay(uint8_t code);
// Paints the overlay font image into width x height RGBA pixels (white, coverage in alpha):
// printable codes 33..126 get their glyph, 127..136 an outlined box, the rest stay clear.
void BuiltinGlyphs_PaintOverlay(uint8_t* rgba, int32_t width, int32_t height);

// The legacy table font: 105 entries of {x, y, w, h} for codes 32..136 over the overlay image.
constexpr int32_t LEGACY_FONT_FIRST = 32, LEGACY_FONT_LAST = 136;
const uint8_t* BuiltinGlyphs_LegacyTable();

// The record font: codes 32..127 on an image of 16 columns by 6 rows of 8 x 16 cells.
constexpr int32_t RECORD_FONT_FIRST = 32, RECORD_FONT_COUNT = 96;
constexpr int32_t RECORD_FONT_WIDTH = 128, RECORD_FONT_HEIGHT = 96;
BuiltinGlyphRect BuiltinGlyphs_Record(int32_t index); // index 0..95 = code 32..127
void BuiltinGlyphs_PaintRecord(uint8_t* rgba); // RECORD_FONT_WIDTH x RECORD_FONT_HEIGHT RGBA
