// The command line: tokens, the parameter list, every option, and "options.ini".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Files/Base/Common.h"
#include "Files/Base/IniFile.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Error.h"
#include "Pondrel.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"

namespace
{
// Reads the list back through the public count and index calls, so a test can compare a whole
// parse with one expected vector.
std::vector<std::string> Parameters()
{
    std::vector<std::string> out;
    for (int i = 0; i < CommandLine_ParameterCount(); ++i)
        out.push_back(CommandLine_ParameterString(i));
    return out;
}

// Parsing writes to globals that outlive a test. Clearing them at both ends means a test neither
// inherits values from an earlier one nor leaves its own behind, even when a failed ASSERT returns
// early.
struct CleanSwitches
{
    CleanSwitches()
    {
        // This clears more than a new parse does. The headless switch survives a second
        // ParseCommandLine, but must be gone after this call, or the "-HEADLESS" row would still
        // see the value set by the "-headless" row.
        CommandLine_Reset();
        Runner.gameFilePath.clear();
        Runner.exitGamePath.clear();
        Runner.launchedToReturn = false;
        // The options.ini table relies on this 10: it is the margin expected when neither the
        // command line nor a usable key gives one.
        Timing_SetSleepMargin(10);
        ErrorDialogEnabled = true;
    }
    ~CleanSwitches()
    {
        CommandLine_Reset();
        Runner.gameFilePath.clear();
        Runner.exitGamePath.clear();
        Runner.launchedToReturn = false;
        Timing_SetSleepMargin(10);
        ErrorDialogEnabled = true;
        // The consoles are put back here because -output and -debugoutput send them to files.
        Console_Reset();
    }
};
} // namespace

TEST(CommandLineTokens, SplittingTable)
{
    CleanSwitches clean;
    struct Case
    {
        std::string text;
        std::vector<std::string> tokens;
    };
    // Quotes group text and are dropped, even in mid-token: a"b c"d gives "ab cd". An empty pair
    // still makes an empty token, and an unclosed quote runs to the end. Backslashes stay as they
    // are. Outside quotes the two bytes of the accented letter separate tokens like blanks do,
    // giving "caf" and "s".
    const Case cases[] = {
        {"prog -game \"C:\\My Games\\data.win\"", {"prog", "-game", "C:\\My Games\\data.win"}},
        {"prog -game C:\\My Games\\data.win", {"prog", "-game", "C:\\My", "Games\\data.win"}},
        {"prog a\"b c\"d", {"prog", "ab cd"}},
        {"prog caf\xC3\xA9s x", {"prog", "caf", "s", "x"}},
        {"  prog\t\r\n-x   ", {"prog", "-x"}},
        {"prog \"\" end", {"prog", "", "end"}},
        {"prog \"open quote to the end", {"prog", "open quote to the end"}},
        {"", {}},
        {"   ", {}},
    };
    // One CleanSwitches serves the whole table, so each parse has to replace the list of the row
    // before. The empty text, for instance, follows a row that left two tokens.
    for (const Case& c : cases)
    {
        ParseCommandLine(c.text.c_str());
        EXPECT_EQ(Parameters(), c.tokens) << c.text;
    }
    ParseCommandLine(nullptr);
    EXPECT_EQ(CommandLine_ParameterCount(), 0);
}

TEST(CommandLineTokens, ParameterListLimits)
{
    CleanSwitches clean;
    ParseCommandLine("prog one");
    EXPECT_STREQ(CommandLine_ParameterString(1), "one");
    // With two tokens the valid indexes are 0 and 1. Index 2 and index -1 both give an empty
    // string, not null, so a caller can compare the result directly.
    EXPECT_STREQ(CommandLine_ParameterString(CommandLine_ParameterCount()), "");
    EXPECT_STREQ(CommandLine_ParameterString(-1), "");

    // A token longer than the buffer is cut; the next token is read whole.
    std::string longToken(5000, 'x');
    // Of the 5000 characters 4095 are kept. The other 905 are dropped and do not become a token of
    // their own, hence a count of 3.
    ParseCommandLine(("prog " + longToken + " next").c_str());
    ASSERT_EQ(CommandLine_ParameterCount(), 3);
    EXPECT_EQ(std::string(CommandLine_ParameterString(1)), std::string(4095, 'x'));
    EXPECT_STREQ(CommandLine_ParameterString(2), "next");

    // Past 100 tokens the options still work but the list holds no more.
    std::string many = "prog";
    // The line has 122 tokens: "prog", p0 to p119 and the option. As "prog" takes index 0, the
    // last kept index, 99, holds p98.
    for (int i = 0; i < 120; ++i)
        many += " p" + std::to_string(i);
    many += " -headless";
    ParseCommandLine(many.c_str());
    EXPECT_EQ(CommandLine_ParameterCount(), 100);
    EXPECT_STREQ(CommandLine_ParameterString(99), "p98");
    EXPECT_TRUE(CommandLine.headless);
}

TEST(CommandLineOptions, EveryOption)
{
    struct Case
    {
        const char* line;
        // Takes no argument and reads the globals the parse wrote, so it must run before the row's
        // CleanSwitches is destroyed.
        std::function<bool()> check;
    };
    // Options act from left to right, so order matters. A -game before -debug turns the latter
    // off, and -audiodebug adds 0x10 only to flags already set: after -debug the result is 2 +
    // 0x10 = 0x12, before it just 2. A sleep margin that is no number counts as 0 but is still
    // marked as set.
    const Case cases[] = {
        {"p -debug", [] { return CommandLine.debugOverlayFlags == 2 && CommandLine.debugConditionHandler; }},
        {"p -game g.win -debug",
         [] { return CommandLine.debugOverlayFlags == 0 && !CommandLine.debugConditionHandler; }},
        {"p -trace", [] { return CommandLine.trace; }},
        {"p -vmtrace", [] { return CommandLine.vmTrace; }},
        {"p -ext", [] { return CommandLine.noExternalCalls; }},
        {"p -noerrors", [] { return !ErrorDialogEnabled; }},
        {"p -oldexec", [] { return CommandLine.oldExec; }},
        {"p -noaudio", [] { return AudioOff; }},
        {"p -inawindow", [] { return CommandLine.inAWindow; }},
        {"p -game \"/a b/data.win\"", [] { return Runner.gameFilePath == "/a b/data.win"; }},
        {"p -game one -game two", [] { return Runner.gameFilePath == "two"; }},
        {"p -game", [] { return Runner.gameFilePath.empty(); }},
        {"p -exit back.win", [] { return Runner.exitGamePath == "back.win" && Runner.launchedToReturn; }},
        {"p -exit", [] { return Runner.exitGamePath.empty() && !Runner.launchedToReturn; }}, // nothing to return to
        {"p -dir d", [] { return CommandLine.dirPath == "d"; }},
        {"p -tbdebugpath t", [] { return CommandLine.tbDebugPath == "t"; }},
        {"p -record r.rec",
         [] { return CommandLine.record && !CommandLine.playback && CommandLine.recordFile == "r.rec"; }},
        {"p -playback b.rec", [] { return CommandLine.playback && CommandLine.recordFile == "b.rec"; }},
        {"p -steam", [] { return CommandLine.steam; }},
        {"p -software -intel -vanillaGFX -compresstextures",
         [] { return CommandLine_ParameterCount() == 5 && CommandLine.debugOverlayFlags == 0; }},
        {"p -audiodebug -debug", [] { return CommandLine.debugOverlayFlags == 2; }},
        {"p -debug -audiodebug", [] { return CommandLine.debugOverlayFlags == 0x12; }},
        {"p -networkdebug", [] { return CommandLine.networkDebug; }},
        {"p -headless", [] { return CommandLine.headless; }},
        {"p -profiledump prof.txt 25",
         [] { return CommandLine.profileDumpFile == "prof.txt" && CommandLine.profileDumpCount == 25; }},
        {"p -sleepmargin 3", [] { return g_SleepMargin == 3 && CommandLine.sleepMarginSet; }},
        {"p -sleepmargin abc", [] { return g_SleepMargin == 0 && CommandLine.sleepMarginSet; }},
        {"p -sleepmargin -5", [] { return g_SleepMargin == 0 && CommandLine.sleepMarginSet; }}, // never below 0
        {"p -sleepmargin -2147483648", [] { return g_SleepMargin == 0; }},
        {"p -multivb", [] { return CommandLine.vertexBufferSet; }},
        {"p -novb", [] { return CommandLine.vertexBufferSet; }},
        {"p -manualvsync", [] { return CommandLine.syncMethodSet; }},
        {"p -nodirectinput", [] { return CommandLine.noDirectInput; }},
        // Other letter cases are no options; they only enter the parameter list.
        {"p -Debug -HEADLESS -Game x",
         []
         {
             // The five parameters are p, the three misspelt options and x: an unknown -Game does
             // not take the next token as its value.
             return CommandLine.debugOverlayFlags == 0 && !CommandLine.headless &&
                    Runner.gameFilePath.empty() && CommandLine_ParameterCount() == 5;
         }},
    };
    for (const Case& c : cases)
    {
        // Built anew for each row, since rows such as "p -game" expect values that an earlier row
        // has changed.
        CleanSwitches clean;
        ParseCommandLine(c.line);
        EXPECT_TRUE(c.check()) << c.line;
    }
}

TEST(CommandLineOptions, DebugIsIgnoredWhenAGameFileIsKnown)
{
    CleanSwitches clean;
    // Set after the cleanup, which empties the path, and before the parse, which looks at it when
    // it meets -debug. The effect is that of an earlier -game.
    Runner.gameFilePath = "/beside/the/runner/data.win";
    ParseCommandLine("p -debug");
    EXPECT_EQ(CommandLine.debugOverlayFlags, 0);
}

TEST(CommandLineOptions, OutputFilesReceiveTheirConsoles)
{
    CleanSwitches clean;
    TempFolder folder;
    CapturedConsole console;
    const std::string out = folder.Root() + "/release.log";
    const std::string dbg = folder.Root() + "/debug.log";
    // The paths are quoted so that a blank in the temporary folder's name cannot split them.
    ParseCommandLine(("p -output \"" + out + "\" -debugoutput \"" + dbg + "\"").c_str());
    ReleaseConsole->Printf("release line\n");
    DebugConsole->Printf("debug line\n");
    StartupConsole->Printf("Create Window\n");
    // The files are read while the consoles are still in use, so each Printf must have reached its
    // file by the time it returns. The startup line goes to the debug file and not to this one.
    EXPECT_EQ(TempFolder::Read(out), "release line\n");
    EXPECT_EQ(TempFolder::Read(dbg), "debug line\nCreate Window\n");
}

TEST(CommandLineOptions, ResetCoversOnlyThePerTurnSwitches)
{
    CleanSwitches clean;
    // Here -debug stands before -audiodebug so that both flag bits are set, and the second parse
    // has to clear the two of them.
    ParseCommandLine(
        "p -oldexec -noaudio -inawindow -record r -ext -debug -audiodebug -headless -steam -trace "
        "-sleepmargin 4");
    // A second parse without a cleanup between. The line has no program name, so its first token
    // is both entry 0 of the list and a working option.
    ParseCommandLine("-game \"relaunch.win\"");
    EXPECT_FALSE(CommandLine.oldExec);
    EXPECT_FALSE(AudioOff);
    EXPECT_FALSE(CommandLine.inAWindow);
    EXPECT_FALSE(CommandLine.record);
    EXPECT_FALSE(CommandLine.noExternalCalls);
    EXPECT_EQ(CommandLine.debugOverlayFlags, 0);
    // From here on the switches keep their values although the second line does not name them. The
    // margin stays at 4 and does not return to 10.
    EXPECT_TRUE(CommandLine.headless);
    EXPECT_TRUE(CommandLine.steam);
    EXPECT_TRUE(CommandLine.trace);
    EXPECT_EQ(g_SleepMargin, 4);
    EXPECT_STREQ(CommandLine_ParameterString(0), "-game");
    EXPECT_EQ(Runner.gameFilePath, "relaunch.win");
}

TEST(OptionsIni, WindowsAndDefaultKeys)
{
    struct Case
    {
        const char* commandLine;
        const char* ini;
        std::function<bool()> check;
    };
    // A command-line choice beats the file: -sleepmargin 7 wins over 4, and -novb keeps method 0
    // against a 1. Values out of range fall to 0, as -3 and method 5 do, while a missing key
    // leaves the margin at 10. Section names are case-sensitive. Debug=1 works even with a known
    // game file, unlike -debug.
    const Case cases[] = {
        {"p", "[Windows]\nSleepMargin=4\n", [] { return g_SleepMargin == 4; }},
        {"p", "[Windows]\nSleepMargin=-3\n", [] { return g_SleepMargin == 0; }},
        {"p", "[Windows]\nOther=1\n", [] { return g_SleepMargin == 10; }},
        {"p -sleepmargin 7", "[Windows]\nSleepMargin=4\n", [] { return g_SleepMargin == 7; }},
        {"p", "[Windows]\nVertexBufferMethod=2\n", [] { return CommandLine.vertexBufferMethod == 2; }},
        {"p", "[Windows]\nVertexBufferMethod=5\n", [] { return CommandLine.vertexBufferMethod == 0; }},
        {"p -novb", "[Windows]\nVertexBufferMethod=1\n", [] { return CommandLine.vertexBufferMethod == 0; }},
        {"p", "[Windows]\nAlternateSyncMethod=1\n", [] { return CommandLine.alternateSyncMethod; }},
        {"p -manualvsync", "[Windows]\nAlternateSyncMethod=1\n",
         [] { return !CommandLine.alternateSyncMethod; }},
        {"p -game g.win", "[DEFAULT]\nDebug=1\n", [] { return CommandLine.debugOverlayFlags == 2; }},
        {"p", "[DEFAULT]\nDebug=0\nTrace=1\n",
         [] { return CommandLine.debugOverlayFlags == 0 && CommandLine.trace; }},
        {"p", "[DEFAULT]\nOrientLandscape=True\nOrientPortrait=False\n", [] { return !CommandLine.trace; }},
        {"p", "[windows]\nSleepMargin=4\n", [] { return g_SleepMargin == 10; }},
    };
    for (const Case& c : cases)
    {
        CleanSwitches clean;
        // The parse must come first. It marks which settings the command line has fixed, and it
        // clears the overlay flags, so a Debug=1 read before it would be lost.
        ParseCommandLine(c.commandLine);
        IniFile ini;
        ASSERT_TRUE(ini.OpenFromString(c.ini));
        Options_ReadDefaults(&ini);
        EXPECT_TRUE(c.check()) << c.commandLine << " / " << c.ini;
    }
    // A null file is accepted, so a caller without an options.ini can make the same call.
    Options_ReadDefaults(nullptr);
}
