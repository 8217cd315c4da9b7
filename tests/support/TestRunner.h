// TestRunner: runs the runner in this process on a one-room game written into a temporary
// game folder, with a test action as the room's creation code.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TempFolder;
struct GameDataDescription;

// Writes "data.win" (project name as given, so the save area is <data>/<projectName>/) into
// the folder's game folder and runs it offscreen for two frames (or `frames`) on the null
// device; action runs as the room's creation code. Returns the runner's exit code. describe,
// when given, may change the description before it is written; extraArguments follow
// "-game <path>" on the command line.
int TestRunner_RunGame(TempFolder& folder, const char* projectName, const std::function<void()>& action,
                       const std::function<void(GameDataDescription&)>& describe = nullptr,
                       const std::vector<std::string>& extraArguments = {}, int frames = 2);

// Puts back what a run of the runner in this process leaves set and the next game's start
// would set again: the frame loop's counters and services, the save area, the frame sleep's
// margin, the game-end list, the reported errors, the pixel-exact collision tests, the command line, the
// runner's globals, the console and the display, the room globals, the collector's object table
// and pool, and the gamepads' back end.
void TestRunner_ResetAfterRun();

// Frees every script object still registered with the collector (collector on or off), then
// its object table, its pool and the script-object runtime's well-known objects, as a fresh
// process has none.
void TestRunner_ResetScriptObjects();
