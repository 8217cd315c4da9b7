// Graphics_Text: the text state (font, alignments, the built-in default font), the line
// splitter with its word wrap, the placement of lines by alignment, the measures, and the text
// built-ins. One line of glyphs is drawn by the font's line drawers (CFontPN::DrawText and its
// three kin, implemented here): texture fonts put glyph quads straight into the vertex batch,
// sprite fonts draw sprite frames.
#pragma once

#include <cstdint>

class CFontPN;

// ---- Line list -------------------------------------------------------------------------------

// One line: a zero-terminated run of 32-bit code points inside the list's code buffer.
struct TStringListNode
{
    TStringListNode* next;
    int32_t* codes;
};

// The lines of one text operation. The list owns its nodes and the shared code buffer (the
// splitter writes zeros into it to end lines); Clear frees both and sets the count to 0.
struct TStringList
{
    TStringListNode* head = nullptr;
    TStringListNode* tail = nullptr;
    int32_t count = 0;
    int32_t* buffer = nullptr; // count of code points + 1 entries, owned

    TStringList() = default;
    ~TStringList() { Clear(); }
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;
    void Clear();
    void Append(int32_t* codes);
};

// Code points before the zero terminator (0 for null).
int32_t Utf32_Length(const int32_t* codes);

// ---- State -----------------------------------------------------------------------------------

constexpr int32_t TEXT_ALIGN_LEFT = 0, TEXT_ALIGN_CENTRE = 1, TEXT_ALIGN_RIGHT = 2;
constexpr int32_t TEXT_ALIGN_TOP = 0, TEXT_ALIGN_MIDDLE = 1, TEXT_ALIGN_BOTTOM = 2;

// An existing font becomes current; anything else makes the default font (when it does not
// exist yet) and leaves no current font (-1).
void Text_SetFont(int32_t font);
// 1 and 2 are stored as given, every other value stores 0.
void Text_SetHAlign(int32_t align);
void Text_SetVAlign(int32_t align);
int32_t Text_GetFont();
int32_t Text_GetHAlign();
int32_t Text_GetVAlign();
// The same as Text_SetFont and Text_SetHAlign, for compiled game code.
void Draw_SetFont(int32_t font);
void Draw_SetHAlign(int32_t align);

// Makes the built-in font once: the record font for game data with the version-2 flag, the
// legacy table font (over the debug overlay's font image) for older data.
void Text_CreateDefaultFont();
// The built-in font (null until made).
CFontPN* Text_GetDefaultFont();
// The font text operations draw with: the current font when it exists, else the default font
// (made first when needed).
CFontPN* Text_FontInUse();

// Game restart and game end: no current font, both alignments 0, the draw colour black with
// alpha 1.
void Text_ResetState();
// Game end: deletes the default font, forgets the debug overlay's font texture, then does what
// Text_ResetState does.
void Text_Shutdown();

// The debug overlay's font texture (embedded image 15), made on first use; null when no device
// texture can be made. Installed as the overlay's font service.
struct DeviceTexture* Text_OverlayFontTexture();
// The debug overlay's services: that font texture, the last present's time, and the texture
// bindings and batch flushes since the frame began.
struct DebugOverlayServices Text_OverlayServices();

// ---- Text operations -------------------------------------------------------------------------
// Text is UTF-8. A negative sep means the font's line height; a negative width means no
// wrapping. Colours are 0xBBGGRR, alpha 0..1; c1..c4 are top-left, top-right, bottom-right,
// bottom-left. Angles are in degrees.

// Splits the text into lines (the list is cleared first). Without wrapping CR, LF, CR LF and
// LF CR each end one line; with wrapping only LF breaks and lines break at spaces to fit the
// width measured in the font in use's unscaled advances. Old game data's '#' breaks a line.
void Text_SplitLines(const char* text, int32_t wrapWidth, TStringList* lines);
// The same with the font to measure with given (tests and benchmarks).
void Text_SplitLinesWithFont(const CFontPN* font, const char* text, int32_t wrapWidth, TStringList* lines);

void Text_Draw(float x, float y, const char* text, int32_t sep, int32_t width);
void Text_DrawColour(float x, float y, const char* text, int32_t sep, int32_t width, int32_t c1, int32_t c2,
                     int32_t c3, int32_t c4, float alpha);
void Text_DrawTransformed(float x, float y, const char* text, int32_t sep, int32_t width, float xscale,
                          float yscale, float angle);
void Text_DrawTransformedColour(float x, float y, const char* text, int32_t sep, int32_t width, float xscale,
                                float yscale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                                float alpha);
// The widest line's width, below 0 when every line measures below 0; 0 without lines. sep is
// not used.
int32_t Text_Width(const char* text, int32_t sep, int32_t width);
// 0 without lines, else the line height + sep * (lines - 1).
int32_t Text_Height(const char* text, int32_t sep, int32_t width);

// ---- Registration ----------------------------------------------------------------------------

// The 22 text rows of the drawing family, in their registration order.
void Text_AddBuiltinRows();
