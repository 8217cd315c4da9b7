// Language_Manager: the table of localised strings of the "LANG" chunk.
#pragma once

#include <cstdint>

// Reads a "LANG" chunk (inside the loaded image), replacing the table. A chunk with no
// language or no entry gives an empty table with no current language (-1); otherwise the
// current language is 0. False, with a message on the debug console and an empty table,
// when the chunk is too short for its counts and tables or names a text outside the image.
bool Language_Load(const uint8_t* chunk, uint32_t size);
// Frees the table (its texts stay in the image); the current language becomes -1.
void Language_Release();

int32_t Language_Count();
int32_t Language_EntryCount();
int32_t Language_Current();
// Texts point into the game data; null outside the table or where the chunk names none.
const char* Language_EntryName(int32_t entry);
const char* Language_Name(int32_t language);
const char* Language_Region(int32_t language);
const char* Language_String(int32_t language, int32_t entry);
