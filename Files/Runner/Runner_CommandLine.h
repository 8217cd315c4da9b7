// Runner switches set from the command line and from "options.ini".
#pragma once

#include <cstdint>
#include <string>

class IniFile;

struct RunnerSwitches
{
    // Reset at the start of every command-line parse.
    int32_t debugOverlayFlags = 0; // "-debug" 2, "-audiodebug" |= 0x10
    bool record = false;           // "-record": input is recorded into recordFile
    bool playback = false;         // "-playback": input is played back from recordFile
    bool noExternalCalls = false;  // "-ext": calls into external libraries are refused
    bool oldExec = false;          // "-oldexec": code bodies run through Code_Execute do nothing
    bool inAWindow = false;        // "-inawindow": the full-screen settings of the game are ignored

    // Kept from one turn of the process to the next.
    bool headless = false; // "-headless": errors are printed, never shown in dialogs
    bool trace = false;    // "-trace": every script call is printed
    bool vmTrace = false;  // "-vmtrace": the interpreter's instruction trace
    // "-debug": failed conditions of the physics library are reported as runtime errors.
    bool debugConditionHandler = false;
    bool steam = false;               // "-steam"
    bool networkDebug = false;        // "-networkdebug": received network data is printed
    bool noDirectInput = false;       // "-nodirectinput"
    bool sleepMarginSet = false;      // "-sleepmargin" given: "SleepMargin" is not read
    bool vertexBufferSet = false;     // "-multivb" / "-novb" given: "VertexBufferMethod" is not read
    bool syncMethodSet = false;       // "-manualvsync" given: "AlternateSyncMethod" is not read
    int32_t vertexBufferMethod = 0;   // "VertexBufferMethod" 0, 1 or 2; no further effect
    bool alternateSyncMethod = false; // "AlternateSyncMethod"; no further effect
    std::string recordFile;           // shared by "-record" and "-playback"
    std::string dirPath;              // "-dir"; nothing reads it
    std::string tbDebugPath;          // "-tbdebugpath"; nothing reads it
    std::string profileDumpFile;      // "-profiledump" file
    int32_t profileDumpCount = 0;     // "-profiledump" count
    int32_t debuggerPort = -1;        // "-debugger": the loopback port the remote debugger connects to
};
extern RunnerSwitches CommandLine;

// "-noaudio": all audio off (reset to on by every command-line parse).
extern bool AudioOff;

// Most parameters kept, and the longest token (with its terminator).
constexpr int COMMANDLINE_MAX_PARAMETERS = 100;
constexpr int COMMANDLINE_TOKEN_SIZE = 4096;

// Resets the per-turn switches, then reads the UTF-8 command line (program path first)
// option by option. Null or empty does nothing beyond the reset.
void ParseCommandLine(const char* text);
// Reads one token of text from the byte offset position into the token buffer and appends
// it to the parameter list; returns the offset after it (unchanged at the end of the text).
// Bytes outside 33..127 separate tokens outside quotes; a '"' opens or closes quotes and is
// not kept, except that two of them inside quotes give one '"' of the token.
// A token longer than the buffer is cut to 4095 bytes (the rest of it is passed over);
// tokens past the 100th are read but not kept.
int CommandLine_NextToken(int position, const char* text);
const char* CommandLine_Token(); // the token last read

// The parameters of `parameter_count` and `parameter_string` ("" outside 0 .. count - 1).
int CommandLine_ParameterCount();
const char* CommandLine_ParameterString(int index);

// "options.ini": the "Windows" keys, then the "DEFAULT" keys.
void Options_ReadDefaults(IniFile* ini);
void Options_ReadWindowsKeys(IniFile* ini);

// Everything back to the start-up state of the process.
void CommandLine_Reset();
