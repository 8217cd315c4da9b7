// Font_Main: the font table by index and name, filled from the game data's "FONT" chunk and
// by the built-ins that add, replace and delete fonts.
#pragma once

#include <cstdint>

class CFontPN;

// Whether fonts made from font files are anti-aliased (the switch in force when each is
// made); on at start.
extern bool FontAddAntiAlias;

// Starts the font library once (a failure is written to the debug console), then deletes
// every font and name and frees the table (the chunk walker's reset); the anti-alias switch
// goes back on.
void Font_Init();
// Releases every font's resources and the font library, then runs Font_Init, which starts
// the library again (shutdown).
void Font_Release();
// Starts the font library when it has not been started; false after a failure.
bool Font_InitFreeType();
// Fills the table from the "FONT" chunk data (inside the loaded image). False, after a
// message on the debug console, when a record or what it names lies outside the image.
bool Font_Load(const uint8_t* chunk, uint32_t size, const uint8_t* image);

CFontPN* Font_Get(int32_t index); // null outside the table and for an empty slot
bool Font_Exists(int32_t index);
const char* Font_GetName(int32_t index); // "<undefined>" when there is no font
int32_t Font_Count();
int32_t Font_CountExisting();
int32_t Font_Capacity();             // slots the table holds (grows by 5)
int32_t Font_Find(const char* name); // first existing font of that name, or -1

// A font made from a font file in the save area or the game's files; the new index. A file
// that cannot be used still gives a font, one without glyphs. -1 only for a null name or
// when the table cannot grow.
int32_t Font_Add(const char* file, float size, bool bold, bool italic, int32_t first, int32_t last);
// Sprite fonts: one glyph per frame for the codes first, first + 1, ... or for the text.
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* glyphs, bool proportional, int32_t separation);
// Replacing fills any slot inside the table, an emptied one included; false outside it.
bool Font_ReplaceSprite(int32_t font, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t font, int32_t sprite, const char* glyphs, bool proportional,
                           int32_t separation);
bool Font_Delete(int32_t index); // empties the slot; indices are never reused
// Destroys a font taken out of the table now, or once the text drawing holding it is done.
void Font_Dispose(CFontPN* font);
