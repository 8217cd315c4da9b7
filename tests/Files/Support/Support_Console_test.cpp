// Consoles: where the debug, release and start-up log consoles send their text.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Files/Support/Support_Console.h"
#include "tests/support/TestConsole.h"

namespace
{
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string TempPath(const char* name)
{
    return ::testing::TempDir() + name + std::to_string(::getpid());
}
} // namespace

TEST(Consoles, OutputFilesGetOnlyTheirOwnConsoleLines)
{
    CapturedConsole capture;
    std::string out = TempPath("release.log"), dbg = TempPath("debug.log");
    std::remove(out.c_str());
    std::remove(dbg.c_str());
    Console_SetOutputFile(out.c_str());
    Console_SetDebugOutputFile(dbg.c_str());

    ReleaseConsole->Printf("release %d\n", 1);
    DebugConsole->Printf("debug %s\n", "two");
    StartupConsole->Printf("Create Window\n");

    EXPECT_EQ(ReadFile(out), "release 1\n");
    EXPECT_EQ(ReadFile(dbg), "debug two\n");
    EXPECT_EQ(capture.Text(), "release 1\ndebug two\n");

    // "-debugoutput" switches the start-up log on, written like debug-console lines.
    Console_EnableStartupLog();
    StartupConsole->Printf("Init Graphics\n");
    EXPECT_EQ(ReadFile(dbg), "debug two\nInit Graphics\n");
    EXPECT_TRUE(capture.Contains("Init Graphics\n"));

    Console_Reset();
    StartupConsole->Printf("dropped\n");
    DebugConsole->Printf("after reset\n");
    EXPECT_FALSE(capture.Contains("dropped"));
    EXPECT_EQ(ReadFile(dbg), "debug two\nInit Graphics\n");
    std::remove(out.c_str());
    std::remove(dbg.c_str());
}

TEST(Consoles, Version2DataNormalisesLineBreaks)
{
    CapturedConsole capture;
    Console_SetVersion2(true);
    ReleaseConsole->Printf("a\r\nb\n\rc\n");
    EXPECT_EQ(capture.Text(), "a\nb\nc\n");
    Console_SetVersion2(false);
    capture.Clear();
    ReleaseConsole->Printf("a\r\n");
    EXPECT_EQ(capture.Text(), "a\r\n");
    ReleaseConsole->Printf(nullptr);
    EXPECT_EQ(capture.Text(), "a\r\n");
}
