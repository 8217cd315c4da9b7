// Run_Score: the table of the ten best scores with their players' names, its file
// "hiscore.dat" in the save area, and the splash stubs of this platform.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t HIGHSCORE_ENTRIES = 10;
constexpr const char* HIGHSCORE_FILE = "hiscore.dat";

// Enters the score when it beats an entry (an equal score stays ahead); the stored copy of
// the name, or null when the score does not enter the table (nothing changes then).
const char* HighScore_Add(const char* name, int32_t score);
// Every entry gets the default name and 0; the changed flag is left as it is.
void HighScore_Clear();
// Entry index counted from 1 to 10; outside that the name is "" and the score 0.
const char* HighScore_GetName(int32_t index);
int32_t HighScore_GetValue(int32_t index);
// The position (1 to 10) of the last entry added; 0 before any.
int32_t HighScore_LastAdded();
bool HighScore_Changed();
// The name new entries of a cleared table get ("<nobody>" at start); null gives "".
void HighScore_SetDefaultName(const char* name);
// Nothing to show on this platform.
void HighScore_Show();

// Reads "hiscore.dat" from the save area when it is a whole, well-formed file; the changed
// flag is cleared in every case.
void HighScore_Load();
// Parses the bytes of a "hiscore.dat" file into the table; false (the table left as it
// was) when the header is wrong. Entries past a damaged one keep what they had.
bool HighScore_LoadFromBytes(const uint8_t* bytes, size_t size);
// Writes "hiscore.dat" into the save area when the table changed, then clears the flag.
void HighScore_Save();
// The start of a process turn: the default name back to "<nobody>", the table cleared.
void HighScore_Reset();

// The registration routine of the "HighScore.." group: loads the table from its file.
void HighScore_Register();

// Splash screens of older games: nothing is shown on this platform; true so that their
// built-ins report no error.
bool Splash_ShowImage(const char* file, bool fullScreen, int32_t delay);
bool Splash_ShowVideo(const char* file, bool fullScreen, bool loop);
bool Splash_ShowText(const char* file, int32_t delay);
