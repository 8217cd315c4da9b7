// Runner switches set from the command line.
#pragma once

struct RunnerSwitches
{
    bool headless = false; // "-headless": errors are printed, never shown in dialogs
};
extern RunnerSwitches CommandLine;
