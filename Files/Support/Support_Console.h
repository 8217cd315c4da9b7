// Consoles: the logging interface and the three console globals every module writes to.
#pragma once

#include <cstddef>

struct tagIConsole
{
    virtual ~tagIConsole() = default;
    virtual bool Output(const char* text) = 0;
    virtual void Printf(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// Writes every text to the standard output and, by its file flag, to the "-debugoutput"
// file (flag set) or the "-output" file (flag clear).
struct TConsole : tagIConsole
{
    bool fileFlag;
    constexpr explicit TConsole(bool withFileFlag) : fileFlag(withFileFlag) {}
    bool Output(const char*) override { return true; }
    void Printf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
};

// Drops everything.
struct DummyConsole : tagIConsole
{
    bool Output(const char*) override { return true; }
    void Printf(const char*, ...) override __attribute__((format(printf, 2, 3))) {}
};

extern tagIConsole* DebugConsole;   // engine warnings and errors
extern tagIConsole* ReleaseConsole; // the player's log (show_debug_message, error lines)
extern tagIConsole* StartupConsole; // set-up step lines; dropped unless "-debugoutput"

// "-debugoutput": the start-up log console starts writing like the debug console.
void Console_EnableStartupLog();
// Back to the start-up state (start-up log dropped, no files, debugger output off).
void Console_Reset();

// Files named by "-output" and "-debugoutput" (owned copies, null when not given).
void Console_SetOutputFile(const char* path);
void Console_SetDebugOutputFile(const char* path);
// The debug command "OutputDebugOn" / "OutputDebugOff".
void Console_SetDebuggerOutput(bool on);
// Game data of format version 2 or later: line breaks are normalised to LF.
void Console_SetVersion2(bool on);

// Where console text reaches the standard output; tests capture it.
using ConsoleWriter = void (*)(const char* text, size_t length);
void Console_SetStdoutWriter(ConsoleWriter writer); // null restores the real output
