// PondrelM: the platform side of the runner: the per-user save-area prefix, the game file's
// folder and the executable's path.
#pragma once

#include <string>

// The save-area prefix: the per-user data folder, the game's project name and a '/'; it
// always ends in '/'. "" while the project name is not known. Computed once per game and
// kept; "SavePrePend = %s\n" goes to the start-up log console when it is computed.
std::string GetSavePrePend();

// The game's project name from its general information; the game-data loader sets it once
// the header is read. Characters that would leave the data folder ('/', '\', control
// bytes, a name of dots only) become '_'. Forgets a prefix computed for another name.
void SaveArea_SetProjectName(const char* name);
// Replaces the kept prefix (a relaunch into a game whose save folder is already known).
void SaveArea_SetPrePend(const char* prefix);
// Forgets the project name and the prefix (between games).
void SaveArea_Reset();

// The game file's folder with a trailing '/' ("" when no game file is known); follows the
// current game-file path.
std::string GetGameFileDirectory();
// The executable's path; computed once.
std::string GetExecutablePath();
