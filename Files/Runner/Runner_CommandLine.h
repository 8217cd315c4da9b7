// Runner switches set from the command line.
#pragma once

struct RunnerSwitches
{
    bool headless = false; // "-headless": errors are printed, never shown in dialogs
    bool oldExec = false;  // "-oldexec": code bodies run through Code_Execute do nothing
};
extern RunnerSwitches CommandLine;
