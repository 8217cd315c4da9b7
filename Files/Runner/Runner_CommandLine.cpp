// Runner switches set from the command line and from "options.ini".
#include "Files/Runner/Runner_CommandLine.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "Files/Base/Common.h"
#include "Files/Base/IniFile.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Pondrel.h"

// Turns the command line and the keys of "options.ini" into switches that other modules read as
// globals. ParseCommandLine cuts the text into tokens with CommandLine_NextToken, looks each up in
// a table of options and lets the matching entry store its arguments. The tokens pass through one
// shared buffer and are also collected as the game's parameters. The options file has to be read
// after the parse: a parse clears the overlay flags, and the "Set" switches it leaves behind make
// the file's matching keys give way.
RunnerSwitches CommandLine;
bool AudioOff = false;

namespace
{
char s_token[COMMANDLINE_TOKEN_SIZE];
std::string s_parameters[COMMANDLINE_MAX_PARAMETERS];
int s_parameterCount = 0;

// The C library's atoi, held to the int range instead of overflowing.
int ToInt(const char* text)
{
    // A long can be wider than an int, and strtol stops at the limits of long, so both ends are
    // checked: "99999999999" gives INT_MAX. Null, or text that does not start with a number, gives
    // 0.
    long n = std::strtol(text ? text : "", nullptr, 10);
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

bool IsSeparator(unsigned char c)
{
    // The space and the control characters below it fall under 33. Bytes of 128 and up split a
    // token too, so a UTF-8 path that contains them stays whole only inside quotes.
    return c < 33 || c > 127;
}

void ShowDebugOverlay()
{
    // An assignment, not an OR: "-audiodebug" followed by this leaves 2, while "-audiodebug" after
    // it leaves 0x12.
    CommandLine.debugOverlayFlags = 2;
    CommandLine.debugConditionHandler = true;
}

// The display orientations that "options.ini" allows; this platform has none to choose.
void Display_SetOrientations(bool, bool, bool, bool) {}

bool ReadFlag(IniFile* ini, const char* key)
{
    const char* value = ini->ReadString("DEFAULT", key, "0");
    // Case counts: "True" and "1" turn the key on, but "true" goes on to ToInt, gives 0 and is
    // off.
    if (std::strcmp(value, "True") == 0) return true;
    if (std::strcmp(value, "False") == 0) return false;
    return ToInt(value) != 0;
}

enum class Arg
{
    None,
    One,
    Two
};

struct Option
{
    const char* name;
    Arg arg;
    // The pointers are good only during the call, so text that must last is copied into a
    // std::string. An argument the option does not take arrives as "".
    void (*apply)(const char* first, const char* second);
};

// Matched in this order; the first match applies.
const Option kOptions[] = {
    {"-debug", Arg::None,
     [](const char*, const char*)
     {
         // Depends on the order: with no path set before, "-debug -game x" turns the overlay on
         // and "-game x -debug" does not.
         if (Runner.gameFilePath.empty()) ShowDebugOverlay();
     }},
    {"-trace", Arg::None, [](const char*, const char*) { CommandLine.trace = true; }},
    {"-vmtrace", Arg::None, [](const char*, const char*) { CommandLine.vmTrace = true; }},
    {"-ext", Arg::None, [](const char*, const char*) { CommandLine.noExternalCalls = true; }},
    {"-noerrors", Arg::None, [](const char*, const char*) { ErrorDialogEnabled = false; }},
    {"-oldexec", Arg::None, [](const char*, const char*) { CommandLine.oldExec = true; }},
    {"-noaudio", Arg::None, [](const char*, const char*) { AudioOff = true; }},
    {"-inawindow", Arg::None, [](const char*, const char*) { CommandLine.inAWindow = true; }},
    {"-game", Arg::One, [](const char* path, const char*) { Runner.gameFilePath = path; }},
    {"-exit", Arg::One,
     [](const char* path, const char*)
     {
         Runner.exitGamePath = path;
         // An empty path takes the flag back to false.
         Runner.launchedToReturn = *path != '\0';
     }},
    {"-dir", Arg::One, [](const char* path, const char*) { CommandLine.dirPath = path; }},
    {"-tbdebugpath", Arg::One, [](const char* path, const char*) { CommandLine.tbDebugPath = path; }},
    {"-record", Arg::One,
     [](const char* file, const char*)
     {
         CommandLine.record = true;
         CommandLine.recordFile = file;
     }},
    {"-steam", Arg::None,
     [](const char*, const char*)
     {
         // On at once, so that the constants registered before the game loads see it.
         CommandLine.steam = true;
         SteamSwitch = true;
     }},
    {"-software", Arg::None, [](const char*, const char*) {}},
    {"-intel", Arg::None, [](const char*, const char*) {}},
    {"-vanillaGFX", Arg::None, [](const char*, const char*) {}},
    {"-compresstextures", Arg::None, [](const char*, const char*) {}},
    {"-audiodebug", Arg::None, [](const char*, const char*) { CommandLine.debugOverlayFlags |= 0x10; }},
    {"-networkdebug", Arg::None, [](const char*, const char*) { CommandLine.networkDebug = true; }},
    {"-playback", Arg::One,
     [](const char* file, const char*)
     {
         CommandLine.playback = true;
         CommandLine.recordFile = file;
     }},
    {"-output", Arg::One, [](const char* file, const char*) { Console_SetOutputFile(file); }},
    {"-debugoutput", Arg::One,
     [](const char* file, const char*)
     {
         Console_EnableStartupLog();
         Console_SetDebugOutputFile(file);
     }},
    {"-headless", Arg::None, [](const char*, const char*) { CommandLine.headless = true; }},
    {"-profiledump", Arg::Two,
     [](const char* file, const char* count)
     {
         CommandLine.profileDumpFile = file;
         CommandLine.profileDumpCount = ToInt(count);
     }},
    {"-debugger", Arg::One, [](const char* port, const char*) { CommandLine.debuggerPort = ToInt(port); }},
    {"-sleepmargin", Arg::One,
     [](const char* number, const char*)
     {
         // 0 and above, as the options file takes it: a margin below 0 would make every
         // frame's sleep longer than the frame.
         const int margin = ToInt(number);
         Timing_SetSleepMargin(margin < 1 ? 0 : margin);
         CommandLine.sleepMarginSet = true;
     }},
    {"-multivb", Arg::None, [](const char*, const char*) { CommandLine.vertexBufferSet = true; }},
    {"-novb", Arg::None, [](const char*, const char*) { CommandLine.vertexBufferSet = true; }},
    {"-manualvsync", Arg::None, [](const char*, const char*) { CommandLine.syncMethodSet = true; }},
    {"-nodirectinput", Arg::None, [](const char*, const char*) { CommandLine.noDirectInput = true; }},
};
} // namespace

int CommandLine_NextToken(int position, const char* text)
{
    // Emptied first, so that a call with nothing left to read does not leave the previous token in
    // the buffer.
    s_token[0] = '\0';
    if (!text || position < 0 || text[position] == '\0') return position;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text) + position;
    while (*p && IsSeparator(*p))
        ++p;
    // Separators up to the end of the text hold no token.
    if (*p == '\0') return static_cast<int>(reinterpret_cast<const char*>(p) - text);
    size_t length = 0;
    bool quoted = false;
    // Quotes may open in the middle of a token: a"b c"d gives the one token ab cd. A quote left
    // open runs to the end of the text.
    while (*p && (quoted || !IsSeparator(*p)))
    {
        // Has to come before the test for a single quote, which would close and reopen the quotes
        // and lose the character: "a""b" gives a"b.
        if (*p == '"' && quoted && p[1] == '"')
        {
            // A doubled quote inside quotes is one '"' of the token (names may hold one).
            if (length < sizeof s_token - 1) s_token[length++] = '"';
            p += 2;
            continue;
        }
        if (*p == '"')
            quoted = !quoted;
        else if (length < sizeof s_token - 1)
            s_token[length++] = static_cast<char>(*p);
        ++p;
    }
    s_token[length] = '\0';
    // Option arguments and empty quoted tokens are kept as well, so "-game x" adds two parameters.
    if (s_parameterCount < COMMANDLINE_MAX_PARAMETERS) s_parameters[s_parameterCount++] = s_token;
    return static_cast<int>(reinterpret_cast<const char*>(p) - text);
}

const char* CommandLine_Token()
{
    return s_token;
}

int CommandLine_ParameterCount()
{
    return s_parameterCount;
}

const char* CommandLine_ParameterString(int index)
{
    if (index < 0 || index >= s_parameterCount) return "";
    // Points into the list, so it holds only until the next parse or reset.
    return s_parameters[index].c_str();
}

void ParseCommandLine(const char* text)
{
    // Only these switches return to their defaults; others, such as trace or headless, stay on
    // from an earlier parse. Null text still gets this reset.
    CommandLine.debugOverlayFlags = 0;
    CommandLine.record = false;
    CommandLine.playback = false;
    CommandLine.noExternalCalls = false;
    CommandLine.oldExec = false;
    CommandLine.inAWindow = false;
    AudioOff = false;
    for (int i = 0; i < s_parameterCount; ++i)
        s_parameters[i].clear();
    s_parameterCount = 0;
    if (!text) return;

    int position = 0;
    while (text[position] != '\0')
    {
        position = CommandLine_NextToken(position, text);
        // A copy, because reading the option's arguments overwrites s_token.
        std::string token = s_token;
        // An empty pair of quotes ends up here too; the position has moved past it, so the loop
        // still advances.
        if (token.empty()) continue; // only separators were left
        for (const Option& option : kOptions)
        {
            // The whole name must match, case included. A token that matches nothing, such as the
            // program path, remains only a parameter.
            if (token != option.name) continue;
            std::string first, second;
            if (option.arg != Arg::None)
            {
                // Takes the next token whatever it looks like: "-game -debug" makes "-debug" the
                // path. At the end of the text it is empty, so a final "-debugger" sets port 0.
                position = CommandLine_NextToken(position, text);
                first = s_token;
            }
            if (option.arg == Arg::Two)
            {
                position = CommandLine_NextToken(position, text);
                second = s_token;
            }
            option.apply(first.c_str(), second.c_str());
            break;
        }
    }
}

void Options_ReadWindowsKeys(IniFile* ini)
{
    if (!ini) return;
    // The command line wins over the file: once one of its options has set the flag, the key is
    // not looked at.
    if (!CommandLine.vertexBufferSet && ini->FindKey("Windows", "VertexBufferMethod"))
    {
        int method = ini->ReadInt("Windows", "VertexBufferMethod", 0);
        // A value outside 0 to 2 leaves the method as it was.
        if (method >= 0 && method <= 2) CommandLine.vertexBufferMethod = method;
    }
    if (!CommandLine.syncMethodSet && ini->FindKey("Windows", "AlternateSyncMethod"))
        CommandLine.alternateSyncMethod = ini->ReadInt("Windows", "AlternateSyncMethod", 0) != 0;
    if (!CommandLine.sleepMarginSet && ini->FindKey("Windows", "SleepMargin"))
    {
        int margin = ini->ReadInt("Windows", "SleepMargin", 10);
        // Held at 0 or above as for "-sleepmargin": -5 becomes 0.
        Timing_SetSleepMargin(margin < 1 ? 0 : margin);
    }
}

void Options_ReadDefaults(IniFile* ini)
{
    if (!ini) return;
    Options_ReadWindowsKeys(ini);
    bool landscape = ReadFlag(ini, "OrientLandscape");
    bool landscapeFlipped = ReadFlag(ini, "OrientLandscapeFlipped");
    bool portrait = ReadFlag(ini, "OrientPortrait");
    bool portraitFlipped = ReadFlag(ini, "OrientPortraitFlipped");
    Display_SetOrientations(landscape, landscapeFlipped, portrait, portraitFlipped);
    // These two keys only turn things on; a 0 does not undo a switch from the command line. Unlike
    // "-debug", this one does not look at the game file path.
    if (ini->ReadInt("DEFAULT", "Debug", 0) != 0) ShowDebugOverlay();
    if (ini->ReadInt("DEFAULT", "Trace", 0) != 0) CommandLine.trace = true;
}

void CommandLine_Reset()
{
    for (int i = 0; i < s_parameterCount; ++i)
        s_parameters[i].clear();
    s_parameterCount = 0;
    s_token[0] = '\0';
    // Clears the "Set" switches as well, so the options file counts again. Values that options
    // stored elsewhere, such as Runner.gameFilePath or ErrorDialogEnabled, are not touched here.
    CommandLine = RunnerSwitches{};
    AudioOff = false;
}
