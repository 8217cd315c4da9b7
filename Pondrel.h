// Pondrel: process-wide runner state of the entry function and the restart loop.
#pragma once

#include <cstdint>
#include <string>

struct RunnerGlobals
{
    int32_t exitCode = 0;       // process exit code; game_end with an argument sets it
    bool runningFlag = false;   // 1 while the main loop runs
    bool quitReceived = false;
    bool relaunchFlag = false;
    bool childGameFlag = false; // playing a game started by another game
    bool launchedToReturn = false; // "-exit" named a game to return to when this one ends
    bool version2Data = false;     // the game data's major version is 2 or more (kept across relaunches)
    std::string gameFilePath;      // the game-data file: "data.win" beside the executable or "-game"
    std::string exitGamePath;      // "-exit": the game file to return to when this game ends
};
extern RunnerGlobals Runner;

// Runs the runner with the process arguments; returns the exit code.
int Pondrel_Main(int argc, char** argv);
