// Font_Main: the font table by index and name, filled from the game data's "FONT" chunk and
// by the built-ins that add, replace and delete fonts.
#include "Files/Font/Font_Main.h"

#include <cstring>
#include <string>

#include "Files/Code/Code_Main.h"
#include "Files/Font/Font_Class.h"
#include "Files/Platform/cNAMED_TABLE.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_GameDataChunk.h"

namespace
{
constexpr int32_t GROW_STEP = 5;

// A font's id is its slot index here. Slots from s_count up to the length are spare room.
cNAMED_TABLE<CFontPN> s_fonts; // length = capacity
// Slots handed out so far, counting those since emptied. Deleting a font doesn't lower it, so the
// other fonts keep their ids and Reserve doesn't reuse the hole.
int32_t s_count = 0;
bool s_freeTypeStarted = false;

// Puts the font in a new slot at the end named "__newfont<index>", growing the table by 5
// when it is full; the index, or -1 (the font deleted) without memory.
int32_t Reserve(CFontPN* font)
{
    // With 7 fonts loaded into 7 slots, the next one resizes the table to 12, and the four after
    // it need no growth.
    if (s_count >= s_fonts.Length() && !s_fonts.Resize(s_count + GROW_STEP))
    {
        delete font;
        return -1;
    }
    int32_t index = s_count++;
    s_fonts[index] = font;
    s_fonts.NameSlot(index, "__newfont");
    return index;
}

// The slot takes the font; an emptied slot is named "__newfont<index>" again.
void Store(int32_t index, CFontPN* font)
{
    CFontPN* old = s_fonts[index];
    // The old font's texture goes first because Font_Dispose may delete the object. The slot
    // already points at the new font by then, so a lookup can't return the old one.
    if (old) old->FreeTexture();
    s_fonts[index] = font;
    Font_Dispose(old);
    if (!s_fonts.Name(index)) s_fonts.NameSlot(index, "__newfont");
}

// The codes first, first + 1, ... one per frame of the sprite, as UTF-8 text.
std::string CodeRun(int32_t sprite, int32_t first)
{
    std::string text;
    const CSprite* s = Sprite_Get(sprite);
    int32_t frames = s ? s->numb : 0;
    for (int32_t i = 0; i < frames; ++i)
    {
        // A negative first code wraps to a huge unsigned value, so -1 becomes 0xFFFFFFFF and the
        // run stops at the range check below with no text.
        uint32_t cp = static_cast<uint32_t>(first + i);
        if (cp > 0x10FFFF) break;
        // The lead byte carries the high bits and each following byte six more: 0xE9 gives C3 A9,
        // and 0x20AC gives E2 82 AC.
        if (cp < 0x80)
            text.push_back(static_cast<char>(cp));
        else if (cp < 0x800)
        {
            text.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else if (cp < 0x10000)
        {
            text.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            text.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else
        {
            text.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            text.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        if (cp == 0) break; // a NUL would end the text
    }
    return text;
}
} // namespace

// Read when a font is made from a file, so a change affects only fonts added afterwards.
bool FontAddAntiAlias = true;

bool Font_InitFreeType()
{
    if (s_freeTypeStarted) return true;
    int32_t error = Font_StartFreeType();
    if (error != 0)
    {
        DebugConsole->Printf("Error while initialising FreeType %d\n", error);
        return false;
    }
    s_freeTypeStarted = true;
    return true;
}

void Font_Init()
{
    // A failed start is only reported on the console; the table is reset regardless.
    Font_InitFreeType();
    s_fonts.FreeAll();
    s_count = 0;
    FontAddAntiAlias = true;
}

void Font_Release()
{
    for (int32_t i = 0; i < s_count; ++i)
        if (CFontPN* font = s_fonts.Get(i)) font->FreeTexture();
    // The faces go with their fonts before the library that made them.
    s_fonts.FreeAll();
    s_count = 0;
    Font_StopFreeType();
    // Must be cleared before Font_Init, which would otherwise take the library as running and
    // leave its handle null.
    s_freeTypeStarted = false;
    Font_Init();
}

bool Font_Load(const uint8_t* chunk, uint32_t size, const uint8_t*)
{
    const GameDataReader& image = GameDataView;
    uint64_t at = 0;
    uint32_t count = 0;
    if (!GameData_OpenCountedChunk(chunk, size, &at, &count, 0x7FFFFFFEu)) return false;
    // The old fonts go only once the chunk has opened, so a chunk that is refused leaves the table
    // as it was.
    s_fonts.FreeAll();
    s_count = 0;
    if (!s_fonts.Resize(static_cast<int32_t>(count))) return false;
    // Set before the records are read: when a later record is damaged, the fonts before it stay in
    // the table although the result is false.
    s_count = static_cast<int32_t>(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t record = 0, nameOffset = 0;
        const char* name = nullptr;
        // The record offsets start 4 bytes past at, 4 bytes each, so font 3 has its offset at at +
        // 16.
        image.U32(at + 4 + 4ull * i, &record);
        // A zero offset means no font, but the index is still used up, so later fonts keep their
        // numbers.
        if (record == 0) continue;
        if (!image.U32(record, &nameOffset) || !image.Name(nameOffset, &name))
        {
            GameData_Damaged("font %u: its name lies outside the game data", i);
            return false;
        }
        auto* font = new CFontPN();
        const char* problem = "";
        if (!font->LoadFromData(image, record, GameInfo.version, &problem))
        {
            GameData_Damaged("font %u (%s): %s", i, GameData_Printable(name).c_str(), problem);
            // The font isn't in the table yet, so nothing else would free it.
            delete font;
            return false;
        }
        s_fonts[static_cast<int32_t>(i)] = font;
        s_fonts.names[static_cast<int32_t>(i)] = Text_Duplicate(name);
    }
    return true;
}

CFontPN* Font_Get(int32_t index)
{
    // With 6 slots used out of 10, index 8 gives null although the table has room for it.
    return index < s_count ? s_fonts.Get(index) : nullptr;
}

bool Font_Exists(int32_t index)
{
    return Font_Get(index) != nullptr;
}

const char* Font_GetName(int32_t index)
{
    const char* name = Font_Exists(index) ? s_fonts.Name(index) : nullptr;
    return name ? name : "<undefined>";
}

int32_t Font_Count()
{
    // Includes emptied slots, which makes it the bound for walking indices, not the number of live
    // fonts.
    return s_count;
}

int32_t Font_CountExisting()
{
    int32_t n = 0;
    for (int32_t i = 0; i < s_count; ++i)
        n += s_fonts.Get(i) ? 1 : 0;
    return n;
}

int32_t Font_Capacity()
{
    return s_fonts.Length();
}

int32_t Font_Find(const char* name)
{
    if (!name) return -1;
    // Case matters, and the lowest index wins when names repeat.
    for (int32_t i = 0; i < s_count; ++i)
        if (s_fonts.Get(i) && s_fonts.Name(i) && std::strcmp(s_fonts.Name(i), name) == 0) return i;
    return -1;
}

int32_t Font_Add(const char* file, float size, bool bold, bool italic, int32_t first, int32_t last)
{
    if (!file) return -1;
    auto* font = new CFontPN();
    font->ConstructFromFile(file, size, bold, italic, first, last);
    // An unreadable file still gets an index, for a font without glyphs. Reserve owns the font
    // from here on and deletes it if the table can't grow.
    return Reserve(font);
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* glyphs, bool proportional, int32_t separation)
{
    auto* font = new CFontPN();
    font->ConstructFromSprite(sprite, glyphs, proportional, separation);
    return Reserve(font);
}

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation)
{
    // A first code of 0 yields a lone NUL, which c_str passes on as an empty text.
    std::string text = CodeRun(sprite, first);
    return Font_AddSpriteExt(sprite, text.c_str(), proportional, separation);
}

bool Font_ReplaceSpriteExt(int32_t font, int32_t sprite, const char* glyphs, bool proportional,
                           int32_t separation)
{
    // Only the range is checked, so a deleted font's index is accepted and its slot filled again.
    if (font < 0 || font >= s_count) return false;
    auto* replacement = new CFontPN();
    replacement->ConstructFromSprite(sprite, glyphs, proportional, separation);
    Store(font, replacement);
    return true;
}

bool Font_ReplaceSprite(int32_t font, int32_t sprite, int32_t first, bool proportional, int32_t separation)
{
    std::string text = CodeRun(sprite, first);
    return Font_ReplaceSpriteExt(font, sprite, text.c_str(), proportional, separation);
}

bool Font_Delete(int32_t index)
{
    CFontPN* font = Font_Get(index);
    if (!font) return false;
    font->FreeTexture();
    s_fonts[index] = nullptr; // out of the slot before it is emptied: a drawing may hold it
    s_fonts.EmptySlot(index);
    Font_Dispose(font);
    return true;
}

void Font_Dispose(CFontPN* font)
{
    if (!font) return;
    // While text drawing holds the font it is only marked, and the object stays valid until the
    // last hold ends. Callers take it out of its slot first and must not use the pointer
    // afterwards.
    if (font->holds > 0)
        font->released = true;
    else
        delete font;
}
