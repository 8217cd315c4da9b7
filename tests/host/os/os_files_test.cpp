// Files and folders of the platform: absolute paths, folder containment and whole-file
// replacement on a full disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/os/os_files.h"
#include "tests/support/TestEnvVar.h"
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

// A path of this system keeps its backslashes: they belong to the names.
TEST(OSFiles, AbsolutePathSeparatesAtSlashesOnly)
{
    TempFolder folder;
    const std::string cwd = folder.Game();
    EXPECT_EQ(OS_AbsolutePath("a\\b.win"), cwd + "/a\\b.win");
    EXPECT_EQ(OS_AbsolutePath("/x/a\\b/../c\\d"), "/x/c\\d");
    EXPECT_EQ(OS_AbsolutePath("\\etc"), cwd + "/\\etc");
    EXPECT_EQ(OS_AbsolutePath("/x//./y/"), "/x/y/");
    EXPECT_EQ(OS_FullPath("/x/a\\b"), "/x/a/b"); // game names keep both separators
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
    setenv("XDG_DATA_HOME", (folder.Data() + "//").c_str(), 1);
    EXPECT_EQ(OS_GetUserDataDirectory(), folder.Data()); // without the trailing slashes
    setenv("XDG_DATA_HOME", "relative/path", 1); // not absolute: ignored
    TestEnvVar home("HOME", "/home/player/");
    EXPECT_EQ(OS_GetUserDataDirectory(), "/home/player/.local/share");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(OS_GetUserDataDirectory(), "/home/player/.local/share");
}

// A file replaced whole: the new bytes all there, or the old file untouched and no stray file
// beside it, whatever the disk does part way.
TEST(OSFiles, ReplacingAFileOnAFullDiskKeepsTheOldOne)
{
    TempFolder folder;
    const std::string path = folder.Root() + "/kept.txt";
    const std::string old(4096, 'o');
    TempFolder::Write(path, old);
    ::chmod(path.c_str(), 0640);
    const std::string fresh(5000, 'n');
    const long long rooms[] = {0, 1, 4095, 4999};
    for (long long room : rooms)
    {
        SCOPED_TRACE(room);
        FullDisk disk(room);
        std::string problem;
        EXPECT_FALSE(OS_ReplaceFile(path.c_str(), fresh.data(), fresh.size(), &problem));
        EXPECT_NE(problem.find("cannot write it"), std::string::npos) << problem;
        EXPECT_EQ(TempFolder::Read(path), old);
        EXPECT_EQ(TestFiles_List(folder.Root()), (std::vector<std::string>{"data", "game", "kept.txt"}));
    }
    {
        FullDisk disk(5000); // just enough
        EXPECT_TRUE(OS_ReplaceFile(path.c_str(), fresh.data(), fresh.size(), nullptr));
    }
    EXPECT_EQ(TempFolder::Read(path), fresh);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // the permissions stay the file's
    EXPECT_EQ(TestFiles_List(folder.Root()), (std::vector<std::string>{"data", "game", "kept.txt"}));

    // A new file; a file that may not be written; a folder.
    EXPECT_TRUE(OS_ReplaceFile((folder.Root() + "/new.txt").c_str(), "abc", 3, nullptr));
    EXPECT_EQ(TempFolder::Read(folder.Root() + "/new.txt"), "abc");
    if (::geteuid() != 0)
    {
        ::chmod(path.c_str(), 0440);
        EXPECT_FALSE(OS_ReplaceFile(path.c_str(), "x", 1, nullptr));
        EXPECT_EQ(TempFolder::Read(path), fresh);
        ::chmod(path.c_str(), 0640);
    }
    EXPECT_FALSE(OS_ReplaceFile(folder.Game().c_str(), "x", 1, nullptr));
    EXPECT_FALSE(OS_ReplaceFile((folder.Root() + "/absent/x.txt").c_str(), "x", 1, nullptr));

    // Written in pieces: the file changes only when the replacement is kept after writes that
    // all succeeded; one given up, or one whose write failed, leaves it and nothing beside it.
    const auto pieces = [&](long long room, bool keep, std::string* problem)
    {
        FullDisk disk(room);
        OS_FileReplacement* replacement = OS_BeginReplaceFile(path.c_str(), nullptr);
        EXPECT_NE(replacement, nullptr);
        const bool first = OS_WriteReplacement(replacement, "12345", 5);
        EXPECT_EQ(OS_WriteReplacement(replacement, "678", 3), first && room != 5);
        return OS_EndReplaceFile(replacement, keep, problem);
    };
    std::string problem;
    EXPECT_FALSE(pieces(100, false, &problem));
    EXPECT_EQ(problem, "");
    EXPECT_FALSE(pieces(5, true, &problem));
    EXPECT_NE(problem.find("cannot write it"), std::string::npos) << problem;
    EXPECT_FALSE(pieces(3, true, nullptr));
    EXPECT_EQ(TempFolder::Read(path), fresh);
    EXPECT_EQ(TestFiles_List(folder.Root()), (std::vector<std::string>{"data", "game", "kept.txt", "new.txt"}));
    EXPECT_TRUE(pieces(8, true, nullptr));
    EXPECT_EQ(TempFolder::Read(path), "12345678");
    EXPECT_EQ(TestFiles_List(folder.Root()), (std::vector<std::string>{"data", "game", "kept.txt", "new.txt"}));
}

// A replacement that cannot be put in place (a folder took the name meanwhile), or that names
// no file at all, says why, and leaves nothing of its own behind.
TEST(OSFiles, AReplacementThatCannotTakeItsPlaceOrHasNoNameSaysWhyAndLeavesNothing)
{
    TempFolder folder;
    const std::string path = folder.Root() + "/taken";
    OS_FileReplacement* replacement = OS_BeginReplaceFile(path.c_str(), nullptr);
    ASSERT_NE(replacement, nullptr);
    EXPECT_TRUE(OS_WriteReplacement(replacement, "bytes", 5));
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    TempFolder::Write(path + "/inside.txt", "kept");
    std::string problem;
    EXPECT_FALSE(OS_EndReplaceFile(replacement, true, &problem));
    EXPECT_EQ(problem.rfind("cannot put it in place: ", 0), 0u) << problem;
    EXPECT_EQ(TempFolder::Read(path + "/inside.txt"), "kept");
    EXPECT_EQ(TestFiles_List(folder.Root()), (std::vector<std::string>{"data", "game", "taken"}));

    for (const char* name : {"", static_cast<const char*>(nullptr)})
    {
        problem.clear();
        EXPECT_EQ(OS_BeginReplaceFile(name, &problem), nullptr);
        EXPECT_EQ(problem, std::string("no file name: ") + std::strerror(ENOENT));
        EXPECT_FALSE(OS_ReplaceFile(name, "x", 1, nullptr));
    }
    EXPECT_EQ(TestFiles_List(folder.Root()), (std::vector<std::string>{"data", "game", "taken"}));
}

// A visitor that stops the listing gets no further names, and the listing says it did not
// finish; one that takes every name sees each once, a folder as a folder.
TEST(OSFiles, AListingStoppedByItsVisitorEndsThereAndSaysSo)
{
    TempFolder folder;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        TempFolder::Write(folder.Root() + "/" + name, name);
    struct Seen
    {
        std::vector<std::pair<std::string, bool>> names;
        size_t stopAt = 0; // 0: never stops
    };
    auto visit = [](void* context, const char* name, bool isDirectory)
    {
        auto* seen = static_cast<Seen*>(context);
        seen->names.emplace_back(name, isDirectory);
        return seen->names.size() != seen->stopAt;
    };
    Seen all;
    EXPECT_TRUE(OS_ListDirectory(folder.Root().c_str(), visit, &all));
    std::sort(all.names.begin(), all.names.end());
    EXPECT_EQ(all.names, (std::vector<std::pair<std::string, bool>>{
                             {"a.txt", false}, {"b.txt", false}, {"c.txt", false}, {"data", true}, {"game", true}}));
    Seen two;
    two.stopAt = 2;
    EXPECT_FALSE(OS_ListDirectory(folder.Root().c_str(), visit, &two));
    EXPECT_EQ(two.names.size(), 2u);
}

// A working folder whose path is longer than the system's path limit is read whole.
TEST(OSFiles, AWorkingFolderDeeperThanThePathLimitIsReadWhole)
{
    TempFolder folder;
    const std::string name(200, 'd');
    std::string expected = OS_GetCurrentDirectory();
    ASSERT_FALSE(expected.empty());
    int depth = 0;
    while (expected.size() <= PATH_MAX + 200 && ::mkdir(name.c_str(), 0755) == 0 && ::chdir(name.c_str()) == 0)
    {
        ++depth;
        expected += "/" + name;
    }
    const std::string got = OS_GetCurrentDirectory();
    // Left a folder at a time: a path this long is too long to be named whole.
    for (; depth > 0; --depth)
        EXPECT_TRUE(::chdir("..") == 0 && ::rmdir(name.c_str()) == 0);
    EXPECT_GT(expected.size(), static_cast<size_t>(PATH_MAX));
    EXPECT_EQ(got, expected);
}
