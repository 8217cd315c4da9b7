// The save-area prefix and the game file's folder.
#include <gtest/gtest.h>

#include "Files/Support/Support_Console.h"
#include "Pondrel.h"
#include "PondrelM.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"

TEST(SaveArea, PrefixIsTheDataFolderAndTheProjectName)
{
    TempFolder folder;
    CapturedConsole console;
    Console_EnableStartupLog();
    EXPECT_EQ(GetSavePrePend(), ""); // no project name yet
    SaveArea_SetProjectName("MyGame");
    EXPECT_EQ(GetSavePrePend(), folder.Data() + "/MyGame/");
    EXPECT_TRUE(console.Contains("SavePrePend = " + folder.Data() + "/MyGame/\n"));

    // Kept once computed; a new name computes it again.
    setenv("XDG_DATA_HOME", "/elsewhere", 1);
    EXPECT_EQ(GetSavePrePend(), folder.Data() + "/MyGame/");
    SaveArea_SetProjectName("Other");
    EXPECT_EQ(GetSavePrePend(), "/elsewhere/Other/");
    SaveArea_Reset();
    EXPECT_EQ(GetSavePrePend(), "");
    Console_Reset();
}

TEST(SaveArea, ProjectNamesCannotLeaveTheDataFolder)
{
    TempFolder folder;
    struct Case
    {
        const char* name;
        const char* folderName;
    };
    const Case cases[] = {
        {"..", "__"},
        {".", "_"},
        {"../../.ssh", ".._.._.ssh"},
        {"a/b\\c", "a_b_c"},
        {"line\nbreak", "line_break"},
        {"Dots.In.Name", "Dots.In.Name"},
    };
    for (const Case& c : cases)
    {
        SaveArea_SetProjectName(c.name);
        EXPECT_EQ(GetSavePrePend(), folder.Data() + "/" + c.folderName + "/") << c.name;
    }
    SaveArea_Reset();
}

TEST(SaveArea, GameFileDirectoryFollowsTheGamePath)
{
    TempFolder folder;
    Runner.gameFilePath = "";
    EXPECT_EQ(GetGameFileDirectory(), "");
    Runner.gameFilePath = "/games/one/data.win";
    EXPECT_EQ(GetGameFileDirectory(), "/games/one/");
    Runner.gameFilePath = "/games/two/../three/data.win";
    EXPECT_EQ(GetGameFileDirectory(), "/games/three/");
    Runner.gameFilePath = "sub/data.win";
    EXPECT_EQ(GetGameFileDirectory(), folder.Game() + "/sub/");
    Runner.gameFilePath.clear();
}
