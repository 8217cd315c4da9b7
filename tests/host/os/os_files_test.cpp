// Files and folders of the platform: absolute paths and folder containment.
#include <gtest/gtest.h>

#include <string>

#include "host/os/os_files.h"
#include "tests/support/TestFiles.h"

TEST(OSFiles, FullPathIsAbsoluteAndNormalised)
{
    TempFolder folder;
    const std::string cwd = folder.Game();
    struct Case
    {
        const char* name;
        std::string full;
    };
    const Case cases[] = {
        {"a.txt", cwd + "/a.txt"},
        {"data\\a.txt", cwd + "/data/a.txt"},
        {"./sub//x", cwd + "/sub/x"},
        {"sub/../x", cwd + "/x"},
        {"../x", folder.Root() + "/x"},
        {"..\\..\\x", folder.Root().substr(0, folder.Root().rfind('/')) + "/x"},
        {"/a/../../../etc/passwd", "/etc/passwd"},
        {"\\etc\\passwd", "/etc/passwd"},
        {"sub/", cwd + "/sub/"},
        {"", cwd},
        {"/", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OS_FullPath(c.name), c.full) << c.name;
}

TEST(OSFiles, PathWithinComparesWholeComponents)
{
    struct Case
    {
        const char* path;
        const char* folder;
        bool within;
    };
    const Case cases[] = {
        {"/a/b", "/a", true}, {"/a/b", "/a/", true},    {"/a", "/a", true},           {"/a", "/a/", true},
        {"/ab", "/a", false}, {"/ab/c", "/a/", false},  {"/game2/x", "/game", false}, {"/x", "/", true},
        {"/x", "", false},    {"/a/b/c", "/a/b", true}, {"/a/bc", "/a/b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OS_PathWithin(c.path, c.folder), c.within) << c.path << " in " << c.folder;
}

TEST(OSFiles, UserDataFolderFollowsXdgThenHome)
{
    TempFolder folder;
    EXPECT_EQ(OS_GetUserDataDirectory(), folder.Data());
    setenv("XDG_DATA_HOME", "relative/path", 1); // not absolute: ignored
    setenv("HOME", "/home/player/", 1);
    EXPECT_EQ(OS_GetUserDataDirectory(), "/home/player/.local/share");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(OS_GetUserDataDirectory(), "/home/player/.local/share");
}
