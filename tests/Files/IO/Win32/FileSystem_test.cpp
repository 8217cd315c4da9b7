// FileSystem: path splitting, folder trees and their removal.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Files/IO/Win32/FileSystem.h"
#include "Platform/MemoryManager.h"
#include "tests/support/TestEnvVar.h"
#include "tests/support/TestFiles.h"

namespace
{
// Copies the text into a std::string and then frees the buffer through MemoryManager, as the path
// functions tested here hand their caller a buffer to release. The copy has to come before the
// free. text must not be null, since a std::string cannot be built from a null pointer.
std::string Take(char* text)
{
    std::string s(text);
    MemoryManager::Free(text);
    return s;
}
} // namespace

TEST(FileSystemPaths, SplittingTable)
{
    struct Case
    {
        const char* path;
        const char* drive;
        const char* extension;
        const char* name;
        const char* directory;
    };
    // Both slashes separate. The directory is what stands before the last separator, the name what
    // follows it, and the extension starts at the last dot of the whole path. For "a\b/c.tar.gz"
    // the last separator is the '/', giving "a\b" and "c.tar.gz", and the last dot gives ".gz".
    const Case cases[] = {
        {"C:\\games\\save.dat", "C:", ".dat", "save.dat", "C:\\games"},
        {"/home/p/save.dat", "", ".dat", "save.dat", "/home/p"},
        {"folder.d/file", "", ".d/file", "file", "folder.d"}, // the only dot lies in a folder name
        {"dir/", "", "", "", "dir"},
        {"/root.txt", "", ".txt", "root.txt", ""}, // the only separator is the first character
        {"plain", "", "", "plain", ""},
        {"a\\b/c.tar.gz", "", ".gz", "c.tar.gz", "a\\b"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Take(GetFileDrive(c.path)), c.drive) << c.path;
        EXPECT_EQ(Take(GetFileExtension(c.path)), c.extension) << c.path;
        EXPECT_EQ(Take(GetFileName(c.path)), c.name) << c.path;
        EXPECT_EQ(Take(GetFileDirectory(c.path)), c.directory) << c.path;
    }
    // Local arrays rather than literals, so that the text may be changed in place. A lone "/"
    // keeps its separator, as removing it would turn the root into an empty path.
    char text[] = "dir\\";
    EXPECT_STREQ(RemoveTrailingBackslash(text), "dir");
    char one[] = "/";
    EXPECT_STREQ(RemoveTrailingBackslash(one), "/");
    EXPECT_TRUE(IsDotEntry("."));
    EXPECT_TRUE(IsDotEntry(".."));
    EXPECT_FALSE(IsDotEntry("..."));
}

TEST(FileSystemTrees, CreateAndDelete)
{
    TempFolder folder;
    EXPECT_FALSE(CreateDirectoryTree(""));
    EXPECT_FALSE(CreateDirectoryTree(nullptr));
    EXPECT_TRUE(CreateDirectoryTree("C:")); // a bare drive: nothing to create
    // The current folder is Game(), and "C:" is a legal folder name on Linux, so a drive wrongly
    // taken for a relative name would show up here.
    EXPECT_FALSE(TempFolder::Exists(folder.Game() + "/C:"));

    const std::string outer = folder.Game() + "/outer";
    // Neither level exists yet, so one call has to make both, and the trailing slash must not get
    // in the way. The rest of the test builds on this tree, hence the ASSERT.
    ASSERT_TRUE(CreateDirectoryTree((outer + "/inner/").c_str()));
    EXPECT_TRUE(DirectoryExists((outer + "/inner").c_str()));
    EXPECT_TRUE(CreateDirectoryTree((outer + "/inner").c_str())); // already there
    EXPECT_TRUE(CreateDirectoryTree("rel/a/b"));
    EXPECT_TRUE(DirectoryExists((folder.Game() + "/rel/a/b").c_str()));

    // A read-only file inside the tree goes too; a link to a folder outside is removed
    // as a link, never walked into.
    TempFolder::Write(outer + "/inner/ro.txt", "x");
    ASSERT_EQ(chmod((outer + "/inner/ro.txt").c_str(), 0444), 0);
    TempFolder::Write(folder.Root() + "/keep/precious.txt", "keep");
    // The link leads to Root()/keep. A removal that followed it would delete precious.txt, which
    // is read back after the tree is gone.
    ASSERT_EQ(symlink((folder.Root() + "/keep").c_str(), (outer + "/link").c_str()), 0);
    EXPECT_TRUE(FileExists((outer + "/inner/ro.txt").c_str()));
    EXPECT_FALSE(FileExists((outer + "/inner").c_str()));

    EXPECT_TRUE(DeleteDirectoryTreeW(outer.c_str()));
    EXPECT_FALSE(TempFolder::Exists(outer));
    EXPECT_EQ(TempFolder::Read(folder.Root() + "/keep/precious.txt"), "keep");
    EXPECT_FALSE(DeleteDirectoryTreeW(outer.c_str()));
    // Passes if the call returns; no result is checked.
    DeleteDirectoryTree(nullptr);
}

TEST(FileSystemFolders, WorkingAndTemporaryFolders)
{
    TempFolder folder;
    EXPECT_EQ(Take(GetWorkingDirectory()), folder.Game());
    {
        // Each change of TMPDIR is followed by InitTempDirectory before the folder is read. The
        // block ends tmpdir's life before the last InitTempDirectory, which must run after the
        // variable has been put back.
        TestEnvVar tmpdir("TMPDIR", "/tmp/pondrel-scratch");
        InitTempDirectory();
        EXPECT_EQ(Take(GetTempDirectory()), "/tmp/pondrel-scratch");
        setenv("TMPDIR", "", 1); // set but empty: the system's folder
        InitTempDirectory();
        EXPECT_EQ(Take(GetTempDirectory()), "/tmp");
        unsetenv("TMPDIR");
        InitTempDirectory();
        EXPECT_EQ(Take(GetTempDirectory()), "/tmp");
    }
    InitTempDirectory(); // the caller's folder again
}

TEST(FileSystemPrograms, ArgumentsReachTheProgramAsGivenWithoutAShell)
{
    TempFolder folder;
    const std::string work = folder.Root() + "/work";
    TempFolder::Write(work + "/.keep", "");
    EXPECT_FALSE(ExecuteProgram(nullptr, "x", nullptr, true));
    EXPECT_FALSE(ExecuteProgram("/no/such/program", nullptr, nullptr, true));
    // Quotes group words and are dropped, so touch gets five names: "a b.txt", "plain.txt", "x;
    // touch injected", "$(touch" and "sub)". A shell would have run the substitution and made
    // "sub". The final true waits for the program, so the files are there when checked.
    ASSERT_TRUE(ExecuteProgram("touch", "\"a b.txt\" plain.txt \"x; touch injected\" $(touch sub)",
                               work.c_str(), true));
    EXPECT_TRUE(TempFolder::Exists(work + "/a b.txt"));
    EXPECT_TRUE(TempFolder::Exists(work + "/plain.txt"));
    EXPECT_TRUE(TempFolder::Exists(work + "/x; touch injected"));
    EXPECT_TRUE(TempFolder::Exists(work + "/$(touch"));
    EXPECT_FALSE(TempFolder::Exists(work + "/injected"));
    EXPECT_FALSE(TempFolder::Exists(work + "/sub"));
    EXPECT_FALSE(TempFolder::Exists(folder.Game() + "/plain.txt"));
}

namespace
{
// The children of this process that still exist, ended ones (zombies) included.
int ChildCount()
{
    int count = 0;
    const std::string me = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc"))
    {
        const std::string name = entry.path().filename().string();
        // Process folders in /proc are named by their pid, so names with anything but digits are
        // skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process can end between the listing and this read; its entry is then passed over.
        if (!std::getline(stat, line)) continue;
        // pid (name) state ppid ...: the name may hold spaces and parentheses.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        // Starting after the last ')' keeps a name such as "a) b" from shifting the fields: "42
        // (a) b) S 7" leaves " S 7", so state is "S" and ppid is "7".
        std::istringstream rest(line.substr(close + 1));
        std::string state, ppid;
        rest >> state >> ppid;
        if (ppid == me) ++count;
    }
    return count;
}
} // namespace

// A document whose name begins with '-' reaches the desktop's opener as a name, not as one of
// its options.
TEST(FileSystemPrograms, ADocumentNamedLikeAnOptionReachesTheOpenerAsAName)
{
    TempFolder folder;
    const std::string opener = folder.Root() + "/xdg-open", log = folder.Root() + "/opened.txt";
    // The script writes one argument per line to a ".part" file and then renames it, so the log
    // never appears half written to the loop below.
    TempFolder::Write(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + log + ".part\"\nmv \"" + log +
                                  ".part\" \"" + log + "\"\n");
    chmod(opener.c_str(), 0755);
    // The folder goes in front, so this xdg-open is found before an installed one, while the rest
    // of PATH still lets the script find mv.
    TestEnvVar path("PATH", (folder.Root() + ":" + std::getenv("PATH")).c_str());
    ASSERT_TRUE(ExecuteShell("-notes.txt", nullptr, nullptr));
    // Gives up after 200 waits of 25 ms, about 5 seconds. Waiting for the children too keeps them
    // out of the count that the next test expects to start at 0.
    for (int tries = 0; (!TempFolder::Exists(log) || ChildCount() > 0) && tries < 200; ++tries)
        usleep(25 * 1000);
    EXPECT_EQ(TempFolder::Read(log), "./-notes.txt\n");
}

TEST(FileSystemPrograms, ProgramsNotWaitedForAreCollectedWhenTheyEnd)
{
    // The count covers the whole process, so a child left over from another test would spoil the
    // result below.
    ASSERT_EQ(ChildCount(), 0);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(ExecuteProgram("true", nullptr, nullptr, false));
    int left = ChildCount();
    for (int tries = 0; left > 0 && tries < 200; ++tries)
    {
        usleep(25 * 1000);
        left = ChildCount();
    }
    // An ended child stays in /proc as a zombie until its parent waits for it, so 0 shows that the
    // four were collected and not merely that they ended.
    EXPECT_EQ(left, 0);
}
