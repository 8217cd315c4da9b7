// Font_Class: the font record (CFontPN), its glyph table, reading a font record of the game
// data, sprite fonts, glyph lookup and the measures text layout needs.
#include "Files/Font/Font_Class.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Base/Utf8.h"
#include "Files/Code/Code_Main.h"
#include "Files/Graphics_API/TexturesM.h"
#include "Files/Runner/Runner_Reader.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Platform/MemoryManager.h"

namespace
{
const char* const FONT_FILE = "Files\\Font\\Font_Class";

} // namespace

CFontPN::CFontPN()
{
    Clear();
}

CFontPN::~CFontPN()
{
    Clear();
}

// Shared by the constructor, the destructor and both ways of filling the font. It frees what the
// members hold, so they need valid initial values before the constructor body runs. It leaves
// pageEntry alone, which is why LoadFromData resets that itself.
void CFontPN::Clear()
{
    MemoryManager::Free(name);
    name = nullptr;
    xScale = yScale = 1.0f;
    size = 12.0f;
    ascenderOffset = 0;
    bold = italic = false;
    first = 32;
    last = 128;
    texelPad = 0.0f;
    sprite = -1;
    ReleaseFileFont();
    MemoryManager::Free(glyphBlock);
    glyphBlock = nullptr;
    glyphs = nullptr;
    glyphCount = 0;
    FreeTexture();
    lineHeight = 0;
}

// One block holds three runs in a row: count pointers, count records, then the kerning pairs.
// Sorting can thus swap pointers without moving records, and a single Free in Clear releases
// everything. The pointers in glyphs and the kerning pointers must never be freed on their own.
bool CFontPN::AllocateGlyphs(int32_t count, int64_t kerningPairs)
{
    size_t bytes = sizeof(FontGlyph*) * static_cast<size_t>(count) +
                   sizeof(FontGlyph) * static_cast<size_t>(count) +
                   sizeof(FontKerning) * static_cast<size_t>(kerningPairs);
    // An empty font still asks for one byte, so a null result can only mean that the allocation
    // failed.
    glyphBlock = MemoryManager::Alloc(bytes ? bytes : 1, FONT_FILE, __LINE__, true);
    if (!glyphBlock) return false;
    glyphs = static_cast<FontGlyph**>(glyphBlock);
    auto* records = reinterpret_cast<FontGlyph*>(glyphs + count);
    for (int32_t i = 0; i < count; ++i)
        glyphs[i] = records + i;
    glyphCount = count;
    return true;
}

// Works in two passes: check everything, then copy. On failure the font is back in its cleared
// state and *problem points to a literal that the caller must not free.
bool CFontPN::LoadFromData(const GameDataReader& image, uint32_t record, uint32_t formatVersion,
                           const char** problem)
{
    Clear();
    pageEntry = nullptr;
    auto fail = [&](const char* why)
    {
        *problem = why;
        Clear();
        pageEntry = nullptr;
        return false;
    };
    const bool current = formatVersion >= 17;
    const uint64_t at = record;
    uint32_t fontName, sizeWord, boldWord, italicWord, range, rangeEnd, page, count;
    float xs, ys;
    int32_t ascender = 0;
    // The newer layout puts the ascender word at +40, which moves the glyph count to +44 and the
    // offset table behind it to +48.
    const uint64_t countAt = at + (current ? 44 : 40);
    if (!image.U32(at + 4, &fontName) || !image.U32(at + 8, &sizeWord) || !image.U32(at + 12, &boldWord) ||
        !image.U32(at + 16, &italicWord) || !image.U32(at + 20, &range) || !image.U32(at + 24, &rangeEnd) ||
        !image.U32(at + 28, &page) || !image.F32(at + 32, &xs) || !image.F32(at + 36, &ys) ||
        (current && !image.I32(at + 40, &ascender)) || !image.U32(countAt, &count))
        return fail("the record runs past the end of the game data");
    // The count is later held in an int32_t, so a value above its range is refused before the
    // cast.
    if (count > 0x7FFFFFFFu || !image.Table(countAt + 4, count))
        return fail("its glyph count runs past the end of the game data");
    // Page 0 means that the font has no page entry, which is allowed; any other value has to
    // resolve to one.
    if (page != 0 && !(pageEntry = TexturePage_GameDataEntry(image, page)))
        return fail("its page entry lies outside the game data");

    // A negative word of the newer layout is a float with its sign bit set.
    if (current && static_cast<int32_t>(sizeWord) < 0)
    {
        // Clearing the sign bit recovers the float: 0xC1400000 becomes 0x41400000, which is 12.0.
        // A plain word 12 takes the other branch and also gives 12.0.
        uint32_t bits = sizeWord & 0x7FFFFFFFu;
        std::memcpy(&size, &bits, sizeof size);
    }
    else
        size = static_cast<float>(static_cast<int32_t>(sizeWord));
    ascenderOffset = ascender;
    bold = boldWord != 0;
    italic = italicWord != 0;
    // The word packs three values: 0x02000020 gives first 32, charset 0 and antialias 1, as the
    // top byte is stored one higher than its value and 0 stays 0.
    first = static_cast<int32_t>(range & 0xFFFF);
    charset = (range >> 16) & 0xFF ? static_cast<int32_t>((range >> 16) & 0xFF) : 0;
    antialias = range >> 24 ? static_cast<int32_t>(range >> 24) - 1 : 0;
    last = static_cast<int32_t>(rangeEnd);
    xScale = xs;
    yScale = ys;
    lineHeight = 0;

    // Every glyph and its kerning pairs must lie inside the image before any is copied.
    int64_t pairs = 0;
    // A glyph takes 16 bytes plus 4 for each kerning pair, so one with two pairs needs 24. The sum
    // of the pairs sizes the pool, and a negative count is refused because it would shrink that
    // sum.
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t glyph = 0;
        int16_t kerning = 0;
        image.U32(countAt + 4 + 4ull * i, &glyph);
        if (glyph == 0 || !image.Has(glyph, FONT_GLYPH_SIZE) || !image.I16(glyph + 14ull, &kerning) ||
            kerning < 0 || !image.Has(glyph + 16ull, 4ull * static_cast<uint64_t>(kerning)))
            return fail("a glyph lies outside the game data");
        pairs += kerning;
    }
    if (!AllocateGlyphs(static_cast<int32_t>(count), pairs)) return fail("there is no memory for its glyphs");
    // The pool begins right behind the last record, the same layout that AllocateGlyphs sized.
    auto* kerningPool = reinterpret_cast<FontKerning*>(reinterpret_cast<FontGlyph*>(glyphs + count) + count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The reads in this pass go unchecked because the first pass has already proved that the
        // same ranges lie inside the image.
        uint32_t glyph = 0;
        image.U32(countAt + 4 + 4ull * i, &glyph);
        FontGlyph& g = *glyphs[i];
        image.U16(glyph, &g.code);
        int16_t* fields[] = {&g.x, &g.y, &g.w, &g.h, &g.shift, &g.offset, &g.kerningCount};
        for (int f = 0; f < 7; ++f)
            image.I16(glyph + 2ull + 2ull * static_cast<uint64_t>(f), fields[f]);
        g.kerning = g.kerningCount > 0 ? kerningPool : nullptr;
        for (int16_t k = 0; k < g.kerningCount; ++k)
        {
            image.I16(glyph + 16ull + 4ull * static_cast<uint64_t>(k), &kerningPool[k].other);
            image.I16(glyph + 18ull + 4ull * static_cast<uint64_t>(k), &kerningPool[k].amount);
        }
        // Moves on by this glyph's pairs, so each glyph's kerning pointer covers its own stretch
        // of the pool.
        kerningPool += g.kerningCount;
        lineHeight = std::max<int32_t>(lineHeight, g.h);
    }
    const char* text = nullptr;
    if (!image.String(fontName, &text)) return fail("its font name lies outside the game data");
    // A font without a name keeps the null that Clear left.
    if (text) name = Text_Duplicate(text);
    return true;
}

// Maps the characters of glyphText to the sprite's frames in order: the first character gets frame
// 0, the next frame 1. The text decides the codes, and the sort at the end makes them searchable.
void CFontPN::ConstructFromSprite(int32_t spriteIndex, const char* glyphText, bool proportional,
                                  int32_t separation)
{
    Clear();
    CSprite* s = Sprite_Get(spriteIndex);
    // Refusing here leaves a cleared font with sprite -1 and no glyphs.
    if (!s || s->numb <= 0 || !s->pageEntries || !s->pageEntries[0]) return;
    sprite = spriteIndex;

    std::vector<uint16_t> codes;
    bool hasSpace = false;
    for (const char* p = glyphText ? glyphText : ""; *p;)
    {
        auto code = static_cast<uint16_t>(Utf8_Decode(&p));
        hasSpace |= code == 32;
        codes.push_back(code);
    }
    // Characters beyond the last frame are dropped: five characters on a sprite of three frames
    // keep the first three.
    int32_t count =
        std::min<int32_t>(static_cast<int32_t>(std::min<size_t>(codes.size(), 0x7FFFFFFF)), s->numb);
    codes.resize(static_cast<size_t>(count));
    const bool appended = !hasSpace;
    // Text layout needs an advance for the space, so a text without one gets an extra glyph at the
    // end, which may have no frame behind it.
    if (appended)
    {
        codes.push_back(32);
        ++count;
    }
    if (!AllocateGlyphs(count, 0))
    {
        sprite = -1;
        return;
    }
    int32_t widest = -999;
    for (int32_t j = 0; j < count; ++j)
    {
        int32_t left = 0, right = s->width;
        // The frame test keeps the appended space from reading past the page entries; it then
        // starts from the sprite's full width.
        if (proportional && j < s->numb)
        {
            const TexturePageEntry* entry = s->pageEntries ? s->pageEntries[j] : nullptr;
            if (entry && s->kind != SPRITE_KIND_VECTOR)
            {
                left = entry->xOffset;
                right = left + entry->cropWidth;
            }
            else
            {
                int32_t bounds[4] = {0, 0, 0, 0};
                s->GetFrameBounds(j, bounds);
                left = bounds[0];
                right = bounds[2];
            }
        }
        FontGlyph& g = *glyphs[j];
        g.code = codes[static_cast<size_t>(j)];
        g.x = g.y = 0;
        // For a sprite font this field holds the frame index, not a width. It has to be stored in
        // the glyph because sorting separates a glyph's position from its frame.
        g.w = static_cast<int16_t>(j);
        g.h = static_cast<int16_t>(s->height);
        // Added in 64 bits: a script's separation may be anywhere in the int range, and the
        // advance is held in 16 bits, so it stops at the nearest end of those.
        const int64_t shift = static_cast<int64_t>(separation) + right - left;
        // With proportional spacing a frame cropped at xOffset 3 with width 10 has left 3 and
        // right 13; separation 2 gives an advance of 12, and the offset of -3 takes away the empty
        // left margin.
        g.shift = static_cast<int16_t>(std::clamp<int64_t>(shift, INT16_MIN, INT16_MAX));
        g.offset = static_cast<int16_t>(-left);
        g.kerningCount = 0;
        g.kerning = nullptr;
        lineHeight = s->height;
        if (g.code != 32) widest = std::max<int32_t>(widest, g.shift);
    }
    // The added space is as wide as the widest other glyph: advances 6, 9 and 7 make it 9. This
    // has to come before the sort, while the space is still the last entry.
    if (appended) glyphs[count - 1]->shift = static_cast<int16_t>(widest);
    // Stable, so glyphs for a repeated character keep their frame order.
    std::stable_sort(glyphs, glyphs + count,
                     [](const FontGlyph* a, const FontGlyph* b) { return a->code < b->code; });
    // There is at least one glyph here: the sprite has a frame, and an empty text still gets the
    // added space.
    first = glyphs[0]->code;
    last = first + count;
}

// A binary search, so glyphs must be in ascending code order. ConstructFromSprite sorts them; a
// loaded font relies on the order in its data. With no glyphs hi starts at -1 and the result is
// -1.
int32_t CFontPN::FindGlyph(int32_t code) const
{
    int32_t lo = 0, hi = glyphCount - 1;
    while (lo <= hi)
    {
        int32_t mid = lo + (hi - lo) / 2;
        int32_t have = glyphs[mid]->code;
        if (code < have)
            hi = mid - 1;
        else if (code > have)
            lo = mid + 1;
        else
            return mid;
    }
    return -1;
}

const FontGlyph* CFontPN::GetGlyph(int32_t code) const
{
    int32_t index = FindGlyph(code);
    // The code test skips a second, identical search when the missing-glyph code itself is what
    // was asked for.
    if (index < 0 && code != FONT_MISSING_GLYPH) index = FindGlyph(FONT_MISSING_GLYPH);
    if (index < 0) return nullptr;
    // Only fonts with glyph cells need this; it runs on each lookup, before the caller sees the
    // glyph.
    if (glyphCells) CacheGlyph(index);
    return glyphs[index];
}

int32_t CFontPN::GetGlyphAdvance(int32_t code) const
{
    const FontGlyph* glyph = GetGlyph(code);
    return glyph ? glyph->shift : 0;
}

// Expects codes ending in 0; a null pointer gives width 0, and a code with neither a glyph nor a
// fallback adds nothing.
int32_t CFontPN::TextWidth(const int32_t* codes) const
{
    int32_t width = 0;
    for (const int32_t* c = codes; c && *c; ++c)
    {
        const FontGlyph* glyph = GetGlyph(*c);
        float shift = glyph ? static_cast<float>(glyph->shift) : 0.0f;
        // The running sum is cut to an integer after every glyph, so scaled widths lose fractions
        // as they go: two advances of 5 at xScale 0.5 give 2, then 4, not 5. Rounding once at the
        // end would change the result.
        width = Real_TruncToInt32(shift * xScale + static_cast<float>(width));
    }
    return width;
}

// One line's height, whatever the text: lineHeight 15 at yScale 1.5 is 22.5, cut to 22.
int32_t CFontPN::TextHeight(const char*) const
{
    return Real_TruncToInt32(static_cast<float>(lineHeight) * yScale);
}

TextureHandle CFontPN::GetTexture() const
{
    // The page entry wins: when there is one, the handle carries -1 and not the font's own
    // texture.
    return TextureHandle{pageEntry, pageEntry ? -1 : texture};
}

void CFontPN::FreeTexture()
{
    if (texture >= 0) GR_Texture_Free(texture);
    // Resetting to -1 makes a second call harmless, as 0 counts as a valid texture.
    texture = -1;
}
