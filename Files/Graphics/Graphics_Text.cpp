// Graphics_Text: the text state, the line splitter with its word wrap, the placement of lines by
// alignment, the measures, the font's line drawers and the text built-ins.
#include "Files/Graphics/Graphics_Text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Files/Base/Utf8.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Font/Font_BuiltinGlyphs.h"
#include "Files/Font/Font_Class.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics/Graphics_Colour.h"
#include "Files/Graphics/Graphics_Primitive.h"
#include "Files/Graphics/Graphics_Texture.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Various.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "PondrelM.h"

namespace
{
const char* const TEXT_FILE = "Files\\Graphics\\Graphics_Text";
// A negative wrap width is turned into this value, and the splitter picks its no-wrap path by
// comparing for equality with it, so a caller that passes exactly 10000000 takes the same path.
constexpr int32_t NO_WRAP = 10000000;
constexpr uint32_t TEXT_BAR_COLOUR = 0xFFFF00u;
constexpr uint32_t OVERLAY_FONT_ENTRY = 15;

// -1 stands for the default font. The number is kept when its font can no longer be found;
// Text_FontInUse looks it up on each call and falls back from there.
int32_t s_font = -1;
int32_t s_halign = TEXT_ALIGN_LEFT;
int32_t s_valign = TEXT_ALIGN_TOP;
// Created on first need by Text_CreateDefaultFont, owned here and deleted by Text_Shutdown.
CFontPN* s_default = nullptr;
DeviceTexture* s_overlayTexture = nullptr;

// Anything but 1 and 2 becomes 0, so 3 or -1 from a script means left or top, and the alignment
// tests below meet no other value.
int32_t ClampAlign(int32_t align) { return align == 1 || align == 2 ? align : 0; }

// The top byte of the draw colour word is masked off, because opacity travels separately through
// DrawAlpha.
int32_t DrawColour() { return static_cast<int32_t>(GR_GetDrawColour() & 0xFFFFFFu); }
float DrawAlpha() { return static_cast<float>(GR_GetDrawAlpha()); }
} // namespace

// ---- Line list -------------------------------------------------------------------------------

void TStringList::Clear()
{
    // The next pointer is read before the node is deleted. The codes of a node are not freed with
    // it: they point into the shared buffer, which goes in one piece below.
    for (TStringListNode* n = head; n;)
    {
        TStringListNode* next = n->next;
        delete n;
        n = next;
    }
    head = tail = nullptr;
    count = 0;
    MemoryManager::Free(buffer);
    buffer = nullptr;
}

// Stores the pointer without copying, so the codes must outlive the node. The splitter meets this
// by passing pointers into the list's own buffer.
void TStringList::Append(int32_t* codes)
{
    auto* node = new TStringListNode{nullptr, codes};
    if (tail)
        tail->next = node;
    else
        head = node;
    tail = node;
    ++count;
}

int32_t Utf32_Length(const int32_t* codes)
{
    // Counts up to the terminating 0; a null pointer gives 0.
    int32_t n = 0;
    while (codes && codes[n]) ++n;
    return n;
}

// ---- State -----------------------------------------------------------------------------------

void Text_CreateDefaultFont()
{
    // Makes repeated calls harmless, so Text_FontInUse and Text_SetFont can call this without
    // testing first.
    if (s_default) return;
    s_default = new CFontPN();
    // The two kinds of game data build the font differently: version 2 data from a record, older
    // data from a glyph table plus a texture painted below.
    if (Runner.version2Data)
    {
        s_default->ConstructFromRecord();
        return;
    }
    // The legacy font draws from its own texture of the overlay's font image.
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[static_cast<size_t>(OVERLAY_FONT_WIDTH) * OVERLAY_FONT_HEIGHT * 4]);
    BuiltinGlyphs_PaintOverlay(pixels.get(), OVERLAY_FONT_WIDTH, OVERLAY_FONT_HEIGHT);
    const int32_t id = GR_Texture_CreateFromData(OVERLAY_FONT_WIDTH, OVERLAY_FONT_HEIGHT, pixels.get(),
                                                 OVERLAY_FONT_WIDTH * OVERLAY_FONT_HEIGHT * 4);
    s_default->ConstructFromTable(BuiltinGlyphs_LegacyTable(), LEGACY_FONT_FIRST, LEGACY_FONT_LAST, id);
}

CFontPN* Text_GetDefaultFont() { return s_default; }

// A font number that finds nothing leads to the default font without changing s_font, so
// Text_GetFont still reports the old number while the text is drawn with the default.
CFontPN* Text_FontInUse()
{
    if (CFontPN* font = Font_Get(s_font)) return font;
    Text_CreateDefaultFont();
    return s_default;
}

// Only a number that exists is stored. Any other selects the default font and is forgotten, so a
// following Text_GetFont gives -1 rather than the number passed.
void Text_SetFont(int32_t font)
{
    if (Font_Exists(font))
    {
        s_font = font;
        return;
    }
    Text_CreateDefaultFont();
    s_font = -1;
}

void Text_SetHAlign(int32_t align) { s_halign = ClampAlign(align); }
void Text_SetVAlign(int32_t align) { s_valign = ClampAlign(align); }
int32_t Text_GetFont() { return s_font; }
int32_t Text_GetHAlign() { return s_halign; }
int32_t Text_GetVAlign() { return s_valign; }
void Draw_SetFont(int32_t font) { Text_SetFont(font); }
void Draw_SetHAlign(int32_t align) { Text_SetHAlign(align); }

// Puts back the values the statics start with and sets the draw colour to black with a full top
// byte, so the draw colour is reset here along with the font and the alignments.
void Text_ResetState()
{
    s_font = -1;
    s_halign = TEXT_ALIGN_LEFT;
    s_valign = TEXT_ALIGN_TOP;
    GR_SetDrawColourWord(0xFF000000u);
}

void Text_Shutdown()
{
    if (s_default)
    {
        // The page entry is a member of the font, so its handle has to be released before the font
        // is deleted.
        GR_PageEntry_ReleaseHandle(&s_default->builtinEntry);
        delete s_default;
        s_default = nullptr;
    }
    // With the pointer cleared, the next call of Text_OverlayFontTexture creates the texture again
    // instead of handing out the old one.
    s_overlayTexture = nullptr;
    Text_ResetState();
}

DeviceTexture* Text_OverlayFontTexture()
{
    // Created on the first request and reused afterwards. If the creation gives null, the next
    // request tries again.
    if (!s_overlayTexture) s_overlayTexture = CreateEmbeddedTexture(OVERLAY_FONT_ENTRY);
    return s_overlayTexture;
}

namespace
{
// The counters run for the process; the overlay shows them from the frame's start.
int64_t s_bindBase = 0, s_flushBase = 0;
} // namespace

// The lambdas capture nothing and reach the base counts through file statics. A counter is shown
// as its distance from the base: with a base of 1400 and 1500 binds so far, the overlay gets 100.
// The subtraction is done on the wide counts before narrowing to 32 bits.
DebugOverlayServices Text_OverlayServices()
{
    DebugOverlayServices services{};
    services.fontTexture = Text_OverlayFontTexture;
    services.presentTime = GR_GetLastPresentTime;
    services.textureBindings = [] { return static_cast<int32_t>(GR_D3D_GetBindCount() - s_bindBase); };
    services.batchFlushes = [] { return static_cast<int32_t>(GR_Batch_Counters().drawCalls - s_flushBase); };
    services.resetCounters = []
    {
        s_bindBase = GR_D3D_GetBindCount();
        s_flushBase = GR_Batch_Counters().drawCalls;
    };
    return services;
}

// ---- Line splitting --------------------------------------------------------------------------

void Text_SplitLinesWithFont(const CFontPN* font, const char* text, int32_t wrapWidth, TStringList* lines)
{
    // Earlier contents go first, so a list can be used again. A null text then leaves the list
    // empty, which the callers handle as no lines.
    lines->Clear();
    if (!text) return;
    // Old game data's '#' breaks are rewritten in a copy; newer texts are decoded as they are.
    char* converted = nullptr;
    if (!Runner.version2Data)
    {
        // The breaks are rewritten in place, so this works on a duplicate and leaves the caller's
        // text as it was. From here on text points to the copy, which must therefore live until
        // the decoding loop is done.
        converted = Text_Duplicate(text);
        Text_HashToNewline(converted);
        text = converted;
    }
    const size_t bytes = std::strlen(text);
    // One slot per byte is enough, since a UTF-8 character takes at least one byte; the extra slot
    // holds the final 0. A two-byte character fills one slot and leaves another unused.
    auto* codes = static_cast<int32_t*>(MemoryManager::Alloc((bytes + 1) * sizeof(int32_t), TEXT_FILE, __LINE__, false));
    int32_t n = 0;
    for (const char* p = text; *p;) codes[n++] = static_cast<int32_t>(Utf8_Decode(&p));
    codes[n] = 0;
    MemoryManager::Free(converted);
    // The list takes over the buffer. The lines appended below are pointers into it, each ended by
    // writing a 0 over the break, so splitting copies no characters and the lines die with the
    // list.
    lines->buffer = codes;

    const int32_t wrap = wrapWidth < 0 ? NO_WRAP : wrapWidth;
    int32_t start = 0, i = 0;
    // Without wrapping both CR and LF end a line and nothing is measured or trimmed. The wrapping
    // loop further down breaks at LF and treats a CR like any other character.
    if (wrap == NO_WRAP)
    {
        int32_t ended = 0; // the break that ended the previous line; 0 once a pair is used up
        while (start < n)
        {
            i = start;
            while (i < n && codes[i] != 13 && codes[i] != 10) ++i;
            // For A, CR, LF, B the CR ends the line A and is remembered; the LF is then found at
            // the very start of the next line, matches as the second half of the pair and is
            // skipped. Two LFs in a row do not match, so they give an empty line between A and B.
            if (i == start && i < n && ((codes[i] == 10 && ended == 13) || (codes[i] == 13 && ended == 10)))
            {
                ended = 0; // CR LF or LF CR: one break
                start = i + 1;
                continue;
            }
            ended = i < n ? codes[i] : 0;
            // At the end of the text this rewrites the terminator with the same 0. A break that is
            // the last character adds no empty line after it, because start then equals n and the
            // loop ends.
            codes[i] = 0;
            lines->Append(codes + start);
            start = i + 1;
        }
        return;
    }

    while (start < n)
    {
        int64_t sum = 0; // wide enough for any width a script gives
        while (i < n && codes[i] == 32) ++i; // leading spaces stay in the line, unmeasured
        const int32_t firstWord = i;
        // Stops once the width is reached or passed. With 8 per character and a wrap of 20, "ab
        // cd" adds up to 8, 16, 24 and stops after the space. A wrap of 0 measures nothing.
        // Without a font the sum stays 0, so for a positive wrap only line feeds break the text.
        while (i < n && sum < wrap && codes[i] != 10)
        {
            sum += font ? font->GetGlyphAdvance(codes[i]) : 0;
            ++i;
        }
        // Giving back one character is enough, because the loop went on only while the sum was
        // still below the width, so the last character taken is the one that crossed it. In "ab
        // cd" this puts i back on the space at index 2.
        if (sum > wrap) --i; // the character that went over starts the next line
        // A line feed reached within the width ends the line as it stands: trailing spaces are
        // kept, and an empty line is appended for two line feeds in a row. It is tested before the
        // wrap rules so that these do not trim or drop the line.
        if (i < n && codes[i] == 10)
        {
            codes[i] = 0;
            lines->Append(codes + start);
            start = i = i + 1;
            continue;
        }
        if (i == start) break; // a first character wider than the width ends the text
        bool atEnd = false;
        // The cut fell inside a word, so it moves back to the last space of the line. At a space
        // or at the end of the text the cut is already in a good place.
        if (i < n && codes[i] != 32)
        {
            int32_t space = i - 1;
            while (space >= start && codes[space] != 32) --space;
            if (space >= start)
                i = space;
            else
            {
                // An overlong word becomes a line of its own; it ends at the next space, or at a
                // line feed, which still breaks the line there.
                i = start;
                // With 8 per character and a wrap of 20, "abcdefgh ij" has no space to go back to
                // before index 2, so the cut runs on to index 8 and the line is "abcdefgh", wider
                // than asked.
                while (i < n && codes[i] != 32 && codes[i] != 10)
                    ++i;
                // Skips the trimming, which has nothing to remove here: the scan has just passed
                // only non-space characters. If it stopped at a line feed, the 0 written below
                // replaces that line feed, so the word and the feed make one break, not two.
                atEnd = true;
            }
        }
        // Drops the spaces before the cut, moving it to the first of them. Only that one is
        // consumed: in "ab   cd" the line ends at index 2 and the next one starts at index 3, with
        // the two remaining spaces leading it.
        if (!atEnd)
            while (i > start && codes[i - 1] == 32) --i;
        if (i == start)
        {
            // Only leading spaces were left before the break, and starting one space later
            // ends the same way until the first non-space: go there at once, so a long run
            // of spaces is not walked again for each of its spaces.
            start = i = std::max(firstWord, i + 1);
            continue;
        }
        codes[i] = 0;
        lines->Append(codes + start);
        // The character at the cut was overwritten with 0, so it is stepped over. Both indexes
        // move together, because the next round measures from i and cuts from start.
        start = i = i + 1;
    }
}

void Text_SplitLines(const char* text, int32_t wrapWidth, TStringList* lines)
{
    Text_SplitLinesWithFont(Text_FontInUse(), text, wrapWidth, lines);
}

// ---- Line drawers ----------------------------------------------------------------------------

namespace
{
// The texture a texture font draws from, or null.
const CTexture* FontTexture(const CFontPN& font)
{
    // A font with a page entry draws from the page that entry names; its own texture number is
    // used only without one. A texture entry that holds no device texture counts as missing.
    const CTexture* t = GR_Texture_GetEntry(font.pageEntry ? font.pageEntry->tp : font.texture);
    return t && t->texture ? t : nullptr;
}

// Texture coordinates of a glyph: on a page entry with the texel pad, else on the texture.
void GlyphUvs(const CFontPN& font, const CTexture& t, const FontGlyph& g, float uv[4])
{
    // Glyph positions are relative to the font's rectangle on the page, so the entry's origin is
    // added. With the entry at 64, a glyph at 10 of width 8 and a pad of 0.5, the sides lie at
    // 73.5 and 82.5 texels before scaling to 0 .. 1.
    if (const TexturePageEntry* e = font.pageEntry)
    {
        const float p = font.texelPad;
        uv[0] = (static_cast<float>(e->x + g.x) - p) * t.reciprocalWidth;
        uv[1] = (static_cast<float>(e->y + g.y) - p) * t.reciprocalHeight;
        uv[2] = (static_cast<float>(e->x + g.x + g.w) + p) * t.reciprocalWidth;
        uv[3] = (static_cast<float>(e->y + g.y + g.h) + p) * t.reciprocalHeight;
        return;
    }
    uv[0] = static_cast<float>(g.x) * t.reciprocalWidth;
    uv[1] = static_cast<float>(g.y) * t.reciprocalHeight;
    uv[2] = static_cast<float>(g.x + g.w) * t.reciprocalWidth;
    uv[3] = static_cast<float>(g.y + g.h) * t.reciprocalHeight;
}

struct Corner
{
    float x, y;
};

// Six vertices TL, TR, BR, BR, BL, TL; false when the batch gives none.
bool PutQuad(DeviceTexture* texture, const Corner k[4], const float uv[4], const uint32_t c[4], float z)
{
    // The corners and the colours come in the same order, TL, TR, BR, BL, while uv holds left,
    // top, right, bottom. The two shared corners are written once and then copied, which gives the
    // six vertices of two triangles.
    auto* v = static_cast<GR_VertexTextured*>(GR_Batch_Reserve(GR_PRIM_TRIANGLELIST, texture, GR_FORMAT_TEXTURED, 6));
    if (!v) return false;
    v[0] = {uv[0], uv[1], c[0], k[0].x, k[0].y, z};
    v[1] = {uv[2], uv[1], c[1], k[1].x, k[1].y, z};
    v[2] = {uv[2], uv[3], c[2], k[2].x, k[2].y, z};
    v[3] = v[2];
    v[4] = {uv[0], uv[3], c[3], k[3].x, k[3].y, z};
    v[5] = v[0];
    return true;
}

// One line of a texture or sprite font, unrotated, at the scales given.
void DrawLineUnrotated(const CFontPN& font, float x, float y, const int32_t* codes, float xs, float ys, float angle,
                       int32_t colour, float alpha)
{
    // The offset is in unscaled font units, so it is scaled before the line is moved up by it.
    y -= static_cast<float>(font.ascenderOffset) * ys;
    if (font.sprite >= 0)
    {
        for (const int32_t* c = codes; *c; ++c)
        {
            // Found again for every glyph: a skeleton sprite's draw runs its instance's skeleton
            // events, whose game code may delete the sprite.
            CSprite* sprite = Sprite_Get(font.sprite);
            if (!sprite) return;
            // A character without a glyph is skipped without moving the pen, so it leaves no gap.
            const FontGlyph* g = font.GetGlyph(*c);
            if (!g) continue;
            // A space moves the pen but draws no image. For a sprite font the glyph's w is passed
            // on as the first argument of Draw; it is not used as a width here.
            if (*c != 32)
                sprite->Draw(static_cast<float>(g->w), x + static_cast<float>(g->offset) * xs, y, xs, ys, angle, colour,
                             alpha);
            x += static_cast<float>(g->shift) * xs;
        }
        return;
    }
    uint32_t colours[4];
    // Colour, alpha and depth are the same along the line, so they are prepared once before the
    // glyph loop.
    GR_CornerColours(colour, alpha, colours);
    const float p = font.texelPad, z = GR_GetDrawDepth();
    for (const int32_t* c = codes; *c; ++c)
    {
        const FontGlyph* g = font.GetGlyph(*c); // before the reservation: a glyph cache may flush
        if (!g) continue;
        const CTexture* t = FontTexture(font);
        if (!t) return;
        float uv[4];
        GlyphUvs(font, *t, *g, uv);
        // With the pen at 100, an offset of 1, a width of 8 and a scale of 2, the glyph spans 102
        // to 118. The pad is added afterwards and unscaled, so a pad of 0.5 gives a quad from
        // 101.5 to 118.5.
        const float x0 = x + static_cast<float>(g->offset) * xs, x1 = x0 + static_cast<float>(g->w) * xs;
        const float y1 = y + static_cast<float>(g->h) * ys;
        const Corner k[4] = {{x0 - p, y - p}, {x1 + p, y - p}, {x1 + p, y1 + p}, {x0 - p, y1 + p}};
        // When no vertices can be had, the rest of the line is given up.
        if (!PutQuad(t->texture, k, uv, colours, z)) return;
        x += static_cast<float>(g->shift) * xs;
    }
}

// The gradient colours of a glyph spanning s .. s + a of a line W wide; a line of width 0 takes
// c1 along the top and c4 along the bottom.
void GradientColours(int32_t c1, int32_t c2, int32_t c3, int32_t c4, float s, float a, int32_t width, int32_t out[4])
{
    // Handled apart because the fractions below divide by the width.
    if (width == 0)
    {
        out[0] = out[1] = c1;
        out[2] = out[3] = c4;
        return;
    }
    const float w = static_cast<float>(width);
    out[0] = Colour_Merge(c1, c2, s / w);
    out[1] = Colour_Merge(c1, c2, (s + a) / w);
    out[2] = Colour_Merge(c4, c3, (s + a) / w);
    out[3] = Colour_Merge(c4, c3, s / w);
}
} // namespace

void CFontPN::DrawText(float x, float y, const int32_t* codes, int32_t colour, float alpha) const
{
    if (!codes) return;
    // The font's own scales are passed here, since the line drawer applies just the scales it is
    // given.
    DrawLineUnrotated(*this, x, y, codes, xScale, yScale, 0.0f, colour, alpha);
}

void CFontPN::DrawTextColour(float x, float y, const int32_t* codes, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                             float alpha) const
{
    if (!codes) return;
    const int32_t width = TextWidth(codes);
    y -= static_cast<float>(ascenderOffset) * yScale;
    CSprite* s = sprite >= 0 ? Sprite_Get(sprite) : nullptr;
    if (sprite >= 0 && !s) return;
    float done = 0.0f;
    for (const int32_t* c = codes; *c; ++c)
    {
        const FontGlyph* g = GetGlyph(*c);
        if (!g) continue;
        // The gradient share of a glyph is its advance, not its drawn width, so neighbouring
        // glyphs meet without a step in colour.
        const float a = static_cast<float>(g->shift) * xScale;
        int32_t k[4];
        GradientColours(c1, c2, c3, c4, done, a, width, k);
        const float gx = x + static_cast<float>(g->offset) * xScale;
        if (s)
        {
            if (*c != 32)
                s->DrawGeneral(g->w, 0, 0, static_cast<float>(s->width), static_cast<float>(s->height), gx, y, xScale,
                               yScale, 0, k[0], k[1], k[2], k[3], alpha);
        }
        else if (pageEntry)
            GR_PageEntry_DrawGeneral(const_cast<TexturePageEntry*>(pageEntry), g->x, g->y, g->w, g->h, gx, y, xScale,
                                     yScale, 0, k[0], k[1], k[2], k[3], alpha);
        else
            GR_Texture_DrawGeneral(texture, g->x, g->y, g->w, g->h, gx, y, xScale, yScale, 0, k[0], k[1], k[2], k[3],
                                   alpha);
        // Kept apart from x, because the gradient needs the distance from the start of the line
        // and x also holds the position on screen.
        done += a;
        x += a;
    }
}

void CFontPN::DrawTextTransformed(float x, float y, const int32_t* codes, float xscale, float yscale, float angle,
                                  int32_t colour, float alpha) const
{
    if (!codes) return;
    // Angles this close to 0 degrees take the simpler path without sine and cosine. The angle is
    // still handed on, as a sprite font passes it to the sprite's Draw.
    if (std::fabs(angle) < 0.001f)
    {
        DrawLineUnrotated(*this, x, y, codes, xscale, yscale, angle, colour, alpha);
        return;
    }
    // The factor is pi / 180. A positive angle turns the line towards smaller y: at 90 degrees s
    // is 1 and c is 0, so an advance of 10 lowers y by 10 and leaves x alone.
    const float t = angle * 0.017453292f, s = std::sin(t), c = std::cos(t);
    const float asc = static_cast<float>(ascenderOffset);
    // The ascender offset is taken off at right angles to the rotated line. At 0 degrees this
    // would be the plain y shift of the unrotated line; at 90 degrees it moves x instead.
    x -= s * yscale * asc;
    y -= c * yscale * asc;
    CSprite* spr = sprite >= 0 ? Sprite_Get(sprite) : nullptr;
    if (sprite >= 0 && !spr) return;
    uint32_t colours[4];
    GR_CornerColours(colour, alpha, colours);
    const float p = texelPad, z = GR_GetDrawDepth();
    for (const int32_t* code = codes; *code; ++code)
    {
        // The sprite is found again for every glyph, as in the unrotated line.
        if (sprite >= 0 && !(spr = Sprite_Get(sprite))) return;
        const FontGlyph* g = GetGlyph(*code);
        if (!g) continue;
        const float off = static_cast<float>(g->offset) * xscale;
        const float X = x + off * c, Y = y - off * s;
        if (spr)
        {
            if (*code != 32) spr->Draw(static_cast<float>(g->w), X, Y, xscale, yscale, angle, colour, alpha);
        }
        else
        {
            const CTexture* tex = FontTexture(*this);
            if (!tex) return;
            float uv[4];
            GlyphUvs(*this, *tex, *g, uv);
            const float w = static_cast<float>(g->w), h = static_cast<float>(g->h);
            const Corner tl{X, Y};
            // The width runs along the line and the height across it. At 90 degrees, unscaled, a
            // glyph of 8 by 12 with its top left at (0, 0) has its top right at (0, -8), its
            // bottom right at (12, -8) and its bottom left at (12, 0).
            const Corner tr{tl.x + w * xscale * c, tl.y - w * xscale * s};
            const Corner br{tr.x + h * yscale * s, tr.y + h * yscale * c};
            const Corner bl{tl.x + h * yscale * s, tl.y + h * yscale * c};
            const Corner k[4] = {{tl.x - p, tl.y - p}, {tr.x - p, tr.y - p}, {br.x + p, br.y + p}, {bl.x + p, bl.y + p}};
            if (!PutQuad(tex->texture, k, uv, colours, z)) return;
        }
        // The pen moves along the rotated line, so both coordinates change. They are floats and
        // are not rounded between glyphs.
        x += static_cast<float>(g->shift) * xscale * c;
        y -= static_cast<float>(g->shift) * xscale * s;
    }
}

void CFontPN::DrawTextTransformedColour(float x, float y, const int32_t* codes, float xscale, float yscale,
                                        float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) const
{
    if (!codes) return;
    const int32_t width = TextWidth(codes);
    const float t = angle * 0.017453292f, s = std::sin(t), c = std::cos(t);
    const float asc = static_cast<float>(ascenderOffset);
    x -= s * yscale * asc;
    y -= c * yscale * asc;
    CSprite* spr = sprite >= 0 ? Sprite_Get(sprite) : nullptr;
    if (sprite >= 0 && !spr) return;
    float done = 0.0f;
    for (const int32_t* code = codes; *code; ++code)
    {
        const FontGlyph* g = GetGlyph(*code);
        if (!g) continue;
        // The gradient is measured with the font's own xScale, as in DrawTextColour, while the pen
        // moves by the xscale passed in. Stretching the text therefore leaves the colour of a
        // given glyph unchanged.
        const float a = static_cast<float>(g->shift) * xScale;
        int32_t k[4];
        GradientColours(c1, c2, c3, c4, done, a, width, k);
        const float off = static_cast<float>(g->offset) * xscale;
        const float X = x + off * c, Y = y - off * s;
        if (spr)
        {
            // The sprite is given the angle in degrees, while the two texture calls below are
            // given t, the same angle in radians.
            if (*code != 32)
                spr->DrawGeneral(g->w, 0, 0, static_cast<float>(spr->width), static_cast<float>(spr->height), X, Y,
                                 xscale, yscale, angle, k[0], k[1], k[2], k[3], alpha);
        }
        else if (pageEntry)
            GR_PageEntry_DrawGeneral(const_cast<TexturePageEntry*>(pageEntry), g->x, g->y, g->w, g->h, X, Y, xscale,
                                     yscale, t, k[0], k[1], k[2], k[3], alpha);
        else
            GR_Texture_DrawGeneral(texture, g->x, g->y, g->w, g->h, X, Y, xscale, yscale, t, k[0], k[1], k[2], k[3],
                                   alpha);
        done += a;
        x += static_cast<float>(g->shift) * xscale * c;
        y -= static_cast<float>(g->shift) * xscale * s;
    }
}

// ---- Text operations -------------------------------------------------------------------------

namespace
{
// A negative separation means the font's height of "M". Zero is a real value and puts the lines on
// top of each other.
int32_t LineSep(const CFontPN& font, int32_t sep) { return sep < 0 ? font.TextHeight("M") : sep; }

// Holds the font in use while its lines are drawn (see CFontPN::holds).
class FontHold
{
  public:
    explicit FontHold(CFontPN* f) : font(f) { ++font->holds; }
    ~FontHold()
    {
        // Holds can nest, since a sprite's draw may run game code that draws with the same font
        // again: the count goes to 2, the inner end leaves 1, and the outer end reaches 0. Only
        // then is a font that was released meanwhile disposed of, so the outer loop can keep using
        // its pointer.
        if (--font->holds == 0 && font->released) Font_Dispose(font);
    }
    // A copied hold would lower the count twice for one increase, so copying is ruled out.
    FontHold(const FontHold&) = delete;
    FontHold& operator=(const FontHold&) = delete;

  private:
    CFontPN* font;
};

// Integer placement: the lines moved up by the vertical alignment, each line moved left by its
// horizontal alignment, the line height between lines.
template <typename DrawLine>
void DrawLines(float x, float y, const char* text, int32_t sep, int32_t width, DrawLine drawLine)
{
    CFontPN* font = Text_FontInUse();
    if (!font) return;
    // Taken after the null test, because the constructor writes to the font, and before splitting
    // and drawing, so it covers each use of the pointer down to the end of the function.
    FontHold hold(font);
    TStringList lines;
    Text_SplitLinesWithFont(font, text, width, &lines);
    const int64_t step = LineSep(*font, sep);
    // A full step is counted for the last line as well. Three lines with a step of 20 make 60, so
    // middle alignment moves the text up by 30 and bottom alignment by 60. The half is a whole
    // number: a total of 35 moves it by 17.
    const int64_t total = step * lines.count;
    if (s_valign == TEXT_ALIGN_MIDDLE)
        y -= static_cast<float>(total / 2);
    else if (s_valign == TEXT_ALIGN_BOTTOM)
        y -= static_cast<float>(total);
    for (TStringListNode* line = lines.head; line; line = line->next)
    {
        // An empty line is neither measured nor drawn, but y still moves on below, so blank lines
        // keep their space.
        if (line->codes[0])
        {
            // Negated in 64 bits: a width that overflowed the measure is the lowest int.
            const int64_t w = font->TextWidth(line->codes);
            const int64_t offset = s_halign == TEXT_ALIGN_CENTRE  ? -(w / 2)
                                   : s_halign == TEXT_ALIGN_RIGHT ? -w
                                                                  : 0;
            drawLine(*font, x + static_cast<float>(offset), y, line->codes);
        }
        y += static_cast<float>(step);
    }
}

// Floating placement along the rotated line direction.
template <typename DrawLine>
void DrawLinesTransformed(float x, float y, const char* text, int32_t sep, int32_t width, float xscale, float yscale,
                          float angle, DrawLine drawLine)
{
    CFontPN* font = Text_FontInUse();
    if (!font) return;
    FontHold hold(font);
    TStringList lines;
    Text_SplitLinesWithFont(font, text, width, &lines);
    const float t = angle * 3.14159274f / 180.0f, s = std::sin(t), c = std::cos(t);
    const float step = static_cast<float>(LineSep(*font, sep));
    // The step from one line to the next, at right angles to the writing direction. At 0 degrees
    // it is all in y; at 90 degrees dx holds the whole step and dy is about 0, so the lines follow
    // one another in x.
    const float dx = s * yscale * step, dy = c * yscale * step;
    const float count = static_cast<float>(lines.count);
    // The same alignment as in DrawLines, but along the rotated step and with fractions kept: an
    // odd total is halved exactly.
    if (s_valign == TEXT_ALIGN_MIDDLE)
    {
        x -= count * dx * 0.5f;
        y -= count * dy * 0.5f;
    }
    else if (s_valign == TEXT_ALIGN_BOTTOM)
    {
        x -= count * dx;
        y -= count * dy;
    }
    // The font's scale and the call's are combined here, so the transformed drawers place glyphs
    // with these values and do not multiply by the font's scale again.
    const float xs = font->xScale * xscale, ys = font->yScale * yscale;
    for (TStringListNode* line = lines.head; line; line = line->next)
    {
        if (line->codes[0])
        {
            const float w = static_cast<float>(font->TextWidth(line->codes));
            // The shift lies along the writing direction, so it is split over x and y when the
            // line is drawn. A centred line measuring 100 at an xscale of 2 gets -100; at 90
            // degrees that adds 100 to y and leaves x nearly as it was.
            const float offset = s_halign == TEXT_ALIGN_CENTRE ? -(w * xscale * 0.5f)
                                 : s_halign == TEXT_ALIGN_RIGHT ? -(w * xscale)
                                                                : 0.0f;
            drawLine(*font, x + offset * c, y - offset * s, line->codes, xs, ys);
        }
        x += dx;
        y += dy;
    }
}
} // namespace

void Text_Draw(float x, float y, const char* text, int32_t sep, int32_t width)
{
    DebugOverlay_BeginTiming(TEXT_BAR_COLOUR, "Text");
    // Colour and alpha are read once before the first line, so the whole text uses the same values
    // even if a sprite font's draw runs code that changes the draw state.
    const int32_t colour = DrawColour();
    const float alpha = DrawAlpha();
    DrawLines(x, y, text, sep, width, [&](const CFontPN& font, float lx, float ly, const int32_t* codes)
              { font.DrawText(lx, ly, codes, colour, alpha); });
    DebugOverlay_EndTiming();
}

void Text_DrawColour(float x, float y, const char* text, int32_t sep, int32_t width, int32_t c1, int32_t c2,
                     int32_t c3, int32_t c4, float alpha)
{
    // Colours and alpha come from the caller; the current draw colour and draw alpha play no part.
    // Font and alignments are still those of the text state.
    DrawLines(x, y, text, sep, width, [&](const CFontPN& font, float lx, float ly, const int32_t* codes)
              { font.DrawTextColour(lx, ly, codes, c1, c2, c3, c4, alpha); });
}

void Text_DrawTransformed(float x, float y, const char* text, int32_t sep, int32_t width, float xscale,
                          float yscale, float angle)
{
    DebugOverlay_BeginTiming(TEXT_BAR_COLOUR, "Text");
    const int32_t colour = DrawColour();
    const float alpha = DrawAlpha();
    DrawLinesTransformed(x, y, text, sep, width, xscale, yscale, angle,
                         [&](const CFontPN& font, float lx, float ly, const int32_t* codes, float xs, float ys)
                         { font.DrawTextTransformed(lx, ly, codes, xs, ys, angle, colour, alpha); });
    DebugOverlay_EndTiming();
}

void Text_DrawTransformedColour(float x, float y, const char* text, int32_t sep, int32_t width, float xscale,
                                float yscale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                                float alpha)
{
    DrawLinesTransformed(x, y, text, sep, width, xscale, yscale, angle,
                         [&](const CFontPN& font, float lx, float ly, const int32_t* codes, float xs, float ys)
                         { font.DrawTextTransformedColour(lx, ly, codes, xs, ys, angle, c1, c2, c3, c4, alpha); });
}

// The separation is unnamed because line spacing cannot affect a width; it stays in the signature
// beside Text_Height's. The text is split just as for drawing, so the result fits the lines that
// would be drawn.
int32_t Text_Width(const char* text, int32_t, int32_t width)
{
    CFontPN* font = Text_FontInUse();
    if (!font) return 0;
    TStringList lines;
    Text_SplitLinesWithFont(font, text, width, &lines);
    // The widest of the lines themselves: a font whose advances are negative (a sprite font
    // with a negative separation) measures its lines below 0, and so does the text.
    if (!lines.head) return 0;
    int32_t widest = font->TextWidth(lines.head->codes);
    for (TStringListNode* line = lines.head->next; line; line = line->next)
    {
        const int32_t w = font->TextWidth(line->codes);
        if (w > widest) widest = w;
    }
    return widest;
}

int32_t Text_Height(const char* text, int32_t sep, int32_t width)
{
    CFontPN* font = Text_FontInUse();
    if (!font) return 0;
    TStringList lines;
    Text_SplitLinesWithFont(font, text, width, &lines);
    if (lines.count == 0) return 0;
    const int32_t lineHeight = font->TextHeight("M");
    // The first line counts with its own height and each further line adds the separation. With a
    // line height of 20 and a sep of 30, three lines give 20 + 2 * 30 = 80. DrawLines aligns by 3
    // * 30 = 90 instead.
    const int64_t step = sep < 0 ? lineHeight : sep;
    // Summed in 64 bits: a script's sep may be anywhere in the int range, so the height stops
    // at the largest int rather than wrapping to a negative or small one.
    const int64_t h = lineHeight + step * (lines.count - 1);
    return static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
}

// ---- Built-ins -------------------------------------------------------------------------------

#define TEXT_BUILTIN(name)                                                                                   \
    void F_##name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
// A comma expression without a semicolon, so that a built-in can add its own unused parameters to
// the same statement, as in TEXT_UNUSED, (void)result.
#define TEXT_UNUSED (void)self, (void)other, (void)argc

namespace
{
float F(const ScriptValue* args, int n) { return Arg_GetFloat(args, n); }
int32_t I(const ScriptValue* args, int n) { return Arg_GetInt32(args, n); }

void SetReal(ScriptValue* result, double d)
{
    // The old value is released before it is overwritten, so whatever it held is given up first.
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, d);
}

// The text of any value (whole reals without decimals, other reals with two), freed on exit.
struct ValueText
{
    // Owned by this object and valid as long as it lives. Copying is deleted because two owners
    // would free the same text twice.
    char* text;
    explicit ValueText(const ScriptValue* value) : text(ScriptValue_ToText(value)) {}
    ~ValueText() { MemoryManager::Free(text); }
    ValueText(const ValueText&) = delete;
    ValueText& operator=(const ValueText&) = delete;
};
} // namespace

// The built-ins convert their values in argument order, each into a local, before they draw or
// measure: a conversion may raise the type error that ends the game or run a script object's
// valueOf or toString, so the first bad value is the one reported and the scripts run in the
// order the values were given (conversions written as a call's own arguments would run in
// whatever order the compiler chose).
namespace
{
// Four colours then the alpha, from argument `first` on.
struct TextColours
{
    int32_t c1, c2, c3, c4;
    float alpha;
    // Members are initialised in the order they are declared, whatever the order of this list. The
    // arguments are thus converted from first to last as long as c1 to c4 and alpha stay declared
    // in that order.
    TextColours(const ScriptValue* args, int first)
        : c1(I(args, first)), c2(I(args, first + 1)), c3(I(args, first + 2)), c4(I(args, first + 3)),
          alpha(F(args, first + 4))
    {
    }
};

// xscale, yscale and the angle, from argument `first` on.
struct TextTransform
{
    float xscale, yscale, angle;
    // As with the colours, the order of the member declarations fixes the order of conversion: two
    // scales, then the angle in degrees.
    TextTransform(const ScriptValue* args, int first)
        : xscale(F(args, first)), yscale(F(args, first + 1)), angle(F(args, first + 2))
    {
    }
};

// The position, then the text of any value, then sep and width when the form has them.
struct TextPlace
{
    float x, y;
    ValueText s;
    int32_t sep = -1, width = -1;
    // x, y and the text are converted in the initialiser list and sep and width in the body, which
    // matches arguments 0 to 4. Without ext the last two stay -1, meaning the font's line height
    // and no wrapping.
    TextPlace(const ScriptValue* args, bool ext) : x(F(args, 0)), y(F(args, 1)), s(&args[2])
    {
        if (!ext) return;
        sep = I(args, 3);
        width = I(args, 4);
    }
};
} // namespace

TEXT_BUILTIN(draw_text)
{
    // The count is tested before args is touched, since the helpers below index it directly.
    if (!Function_ArgsPassed(argc, 3)) return;
    TEXT_UNUSED, (void)result;
    // A named local, so that the converted text lives until the draw call has returned.
    const TextPlace p(args, false);
    Text_Draw(p.x, p.y, p.s.text, -1, -1);
}

TEXT_BUILTIN(draw_text_ext)
{
    if (!Function_ArgsPassed(argc, 5)) return;
    TEXT_UNUSED, (void)result;
    const TextPlace p(args, true);
    Text_Draw(p.x, p.y, p.s.text, p.sep, p.width);
}

TEXT_BUILTIN(draw_text_colour)
{
    if (!Function_ArgsPassed(argc, 8)) return;
    TEXT_UNUSED, (void)result;
    const TextPlace p(args, false);
    // Built after p, so arguments 3 to 7 are converted after 0 to 2. Swapping the two declarations
    // would change the order in which bad values are reported.
    const TextColours k(args, 3);
    Text_DrawColour(p.x, p.y, p.s.text, -1, -1, k.c1, k.c2, k.c3, k.c4, k.alpha);
}

TEXT_BUILTIN(draw_text_ext_colour)
{
    if (!Function_ArgsPassed(argc, 10)) return;
    TEXT_UNUSED, (void)result;
    const TextPlace p(args, true);
    // The colours start at 5 here, because sep and width take up 3 and 4; with the alpha they end
    // at 9, the last of the ten.
    const TextColours k(args, 5);
    Text_DrawColour(p.x, p.y, p.s.text, p.sep, p.width, k.c1, k.c2, k.c3, k.c4, k.alpha);
}

TEXT_BUILTIN(draw_text_transformed)
{
    if (!Function_ArgsPassed(argc, 6)) return;
    TEXT_UNUSED, (void)result;
    const TextPlace p(args, false);
    const TextTransform t(args, 3);
    Text_DrawTransformed(p.x, p.y, p.s.text, -1, -1, t.xscale, t.yscale, t.angle);
}

TEXT_BUILTIN(draw_text_ext_transformed)
{
    if (!Function_ArgsPassed(argc, 8)) return;
    TEXT_UNUSED, (void)result;
    const TextPlace p(args, true);
    const TextTransform t(args, 5);
    Text_DrawTransformed(p.x, p.y, p.s.text, p.sep, p.width, t.xscale, t.yscale, t.angle);
}

TEXT_BUILTIN(draw_text_transformed_colour)
{
    if (!Function_ArgsPassed(argc, 11)) return;
    TEXT_UNUSED, (void)result;
    const TextPlace p(args, false);
    const TextTransform t(args, 3);
    // The transform takes arguments 3 to 5, so the colours and the alpha fill 6 to 10.
    const TextColours k(args, 6);
    Text_DrawTransformedColour(p.x, p.y, p.s.text, -1, -1, t.xscale, t.yscale, t.angle, k.c1, k.c2, k.c3, k.c4,
                               k.alpha);
}

TEXT_BUILTIN(draw_text_ext_transformed_colour)
{
    if (!Function_ArgsPassed(argc, 13)) return;
    TEXT_UNUSED, (void)result;
    const TextPlace p(args, true);
    const TextTransform t(args, 5);
    // The longest form: place in 0 to 4, transform in 5 to 7, colours and alpha in 8 to 12.
    const TextColours k(args, 8);
    Text_DrawTransformedColour(p.x, p.y, p.s.text, p.sep, p.width, t.xscale, t.yscale, t.angle, k.c1, k.c2, k.c3,
                               k.c4, k.alpha);
}

TEXT_BUILTIN(string_width)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    TEXT_UNUSED;
    // The argument is read through Arg_GetString, not through the any-value conversion that
    // draw_text uses, and nothing is freed here.
    const char* s = Arg_GetString(args, 0);
    SetReal(result, Text_Width(s, -1, -1));
}

TEXT_BUILTIN(string_width_ext)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    TEXT_UNUSED;
    const char* s = Arg_GetString(args, 0);
    // The two variables of one declaration are initialised from left to right, so sep is converted
    // before width. Sep has no effect on the result, but its conversion still takes place.
    const int32_t sep = I(args, 1), width = I(args, 2);
    SetReal(result, Text_Width(s, sep, width));
}

TEXT_BUILTIN(string_height)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    TEXT_UNUSED;
    const char* s = Arg_GetString(args, 0);
    SetReal(result, Text_Height(s, -1, -1));
}

TEXT_BUILTIN(string_height_ext)
{
    if (!Function_ArgsPassed(argc, 3)) return;
    TEXT_UNUSED;
    const char* s = Arg_GetString(args, 0);
    const int32_t sep = I(args, 1), width = I(args, 2);
    SetReal(result, Text_Height(s, sep, width));
}

TEXT_BUILTIN(draw_set_font)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    TEXT_UNUSED, (void)result;
    // An unknown font number is accepted and selects the default font.
    Text_SetFont(I(args, 0));
}

TEXT_BUILTIN(draw_set_halign)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    TEXT_UNUSED, (void)result;
    Text_SetHAlign(I(args, 0));
}

TEXT_BUILTIN(draw_set_valign)
{
    if (!Function_ArgsPassed(argc, 1)) return;
    TEXT_UNUSED, (void)result;
    Text_SetVAlign(I(args, 0));
}

TEXT_BUILTIN(draw_get_font)
{
    // The getters take no arguments, so there is no count to test.
    TEXT_UNUSED, (void)args;
    SetReal(result, Text_GetFont());
}

TEXT_BUILTIN(draw_get_halign)
{
    TEXT_UNUSED, (void)args;
    SetReal(result, Text_GetHAlign());
}

TEXT_BUILTIN(draw_get_valign)
{
    TEXT_UNUSED, (void)args;
    SetReal(result, Text_GetVAlign());
}

void Text_AddBuiltinRows()
{
#define ROW BUILTIN_ROW
    // The number in a row is the same count that its function tests for on entry, so the two must
    // be changed together. The "color" spellings are rows of their own that point to the same
    // functions as the "colour" ones.
    static const BuiltinRow rows[] = {
        ROW(draw_get_font, 0),
        ROW(draw_set_font, 1),
        ROW(draw_get_halign, 0),
        ROW(draw_set_halign, 1),
        ROW(draw_get_valign, 0),
        ROW(draw_set_valign, 1),
        ROW(string_width, 1),
        ROW(string_height, 1),
        ROW(string_width_ext, 3),
        ROW(string_height_ext, 3),
        ROW(draw_text, 3),
        ROW(draw_text_ext, 5),
        ROW(draw_text_transformed, 6),
        ROW(draw_text_ext_transformed, 8),
        {"draw_text_color", F_draw_text_colour, 8},
        ROW(draw_text_colour, 8),
        {"draw_text_transformed_color", F_draw_text_transformed_colour, 11},
        ROW(draw_text_transformed_colour, 11),
        {"draw_text_ext_color", F_draw_text_ext_colour, 10},
        ROW(draw_text_ext_colour, 10),
        {"draw_text_ext_transformed_color", F_draw_text_ext_transformed_colour, 13},
        ROW(draw_text_ext_transformed_colour, 13),
    };
    Function_AddRows(rows);
#undef ROW
}
