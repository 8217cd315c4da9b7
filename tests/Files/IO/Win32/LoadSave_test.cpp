// LoadSave: mapping of script file names into the save area and the game's folder, and
// whole-file access on top of them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "Files/IO/Win32/LoadSave.h"
#include "Files/Option/Option_Main.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "PondrelM.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"

namespace
{
// A game in <root>/game with the project name "Tgame"; the current folder is the game's.
struct GameFiles : GameFolder
{
    GameFiles() : GameFolder("Tgame") {}
};

// The mapping answers 0 for a refused name as well and then leaves out empty, so callers tell a
// refusal by the empty string. The -1 for a null name is tested separately.
std::string MapSave(const std::string& name)
{
    char out[LOADSAVE_PATH_SIZE];
    EXPECT_EQ(LoadSave_MapToSave(out, sizeof out, name.c_str()), 0);
    return out;
}

std::string MapBundle(const std::string& name)
{
    char out[LOADSAVE_PATH_SIZE];
    EXPECT_EQ(LoadSave_MapToBundle(out, sizeof out, name.c_str()), 0);
    return out;
}

// The message names the resolved path, not the name the script gave.
std::string Refusal(const std::string& full)
{
    return "Error! not allowing file operation with filename '" + full + "'.\n";
}
} // namespace

TEST(LoadSaveMapping, SaveNamesLandInTheSaveAreaOrAreRefused)
{
    GameFiles g;
    struct Case
    {
        std::string name;
        std::string out;     // "" refused
        std::string refused; // the full path named by the refusal
    };
    const std::string root = g.Root();
    // Relative names are resolved against Root()/game, not against the save area: "../outside.txt"
    // becomes Root()/outside.txt and is refused. A path inside the game's folder keeps its
    // relative part under g.prefix, so Game()/abs.txt becomes g.prefix + "abs.txt". A path already
    // in the save area stays as it is.
    const Case cases[] = {
        {"config.ini", g.prefix + "config.ini", ""},
        {"data\\a.txt", g.prefix + "data/a.txt", ""},
        {"sub/../x.ini", g.prefix + "x.ini", ""},
        {g.folder.Game() + "/abs.txt", g.prefix + "abs.txt", ""},
        {g.prefix + "already/here.sav", g.prefix + "already/here.sav", ""},
        {"../outside.txt", "", root + "/outside.txt"},
        {"..\\..\\escape.txt", "", root.substr(0, root.rfind('/')) + "/escape.txt"},
        {"/etc/passwd", "", "/etc/passwd"},
        // Siblings whose names merely begin with the game's or the save area's folder name.
        {root + "/gamez/f.txt", "", root + "/gamez/f.txt"},
        {root + "/game2/f.txt", "", root + "/game2/f.txt"},
        {g.folder.Data() + "/Tgame2/f.txt", "", g.folder.Data() + "/Tgame2/f.txt"},
        {g.prefix + "../Other/f.txt", "", g.folder.Data() + "/Other/f.txt"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so that the text compared below belongs to this name alone.
        CapturedConsole console;
        EXPECT_EQ(MapSave(c.name), c.out) << c.name;
        if (c.out.empty())
            EXPECT_EQ(console.Text(), Refusal(c.refused)) << c.name;
        else
            EXPECT_EQ(console.Text(), "") << c.name;
    }
}

TEST(LoadSaveMapping, NullNamesAndOverlongResults)
{
    GameFiles g;
    // The old content shows that a null name also empties the buffer, so a caller that ignores the
    // -1 does not go on with a stale path.
    char out[LOADSAVE_PATH_SIZE] = "junk";
    EXPECT_EQ(LoadSave_MapToSave(out, sizeof out, nullptr), -1);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "junk");
    EXPECT_EQ(LoadSave_MapToBundle(out, sizeof out, nullptr), -1);
    EXPECT_STREQ(out, "");

    // A result that does not fit is refused whole, never cut to another name.
    char small[16];
    // The name alone has 22 characters, more than the 16 bytes here. The answer is still 0, so the
    // empty buffer is the sign of the refusal.
    EXPECT_EQ(LoadSave_MapToSave(small, sizeof small, "a-rather-long-name.txt"), 0);
    EXPECT_STREQ(small, "");
    // A result as long as the buffer leaves no room for its end: refused; one byte more fits.
    const std::string full = g.prefix + "n.txt";
    for (size_t size : {full.size(), full.size() + 1})
    {
        // Filled with 'x' so that no terminating zero is there by chance; the mapping has to write
        // its own.
        std::vector<char> buffer(size, 'x');
        EXPECT_EQ(LoadSave_MapToSave(buffer.data(), buffer.size(), "n.txt"), 0);
        EXPECT_EQ(std::string(buffer.data()), size > full.size() ? full : "") << size;
    }
}

TEST(LoadSaveMapping, WhitelistsLauncherAndUnrestrictedAccess)
{
    GameFiles g;
    const std::string root = g.Root();
    // The flag false enters a single file; true enters a folder with everything below it, as the
    // /temp checks show.
    LoadSave_AddSaveWhitelist((root + "/picked/File.sav").c_str(), false);
    LoadSave_AddSaveWhitelist((root + "/picked/Az.sav").c_str(), false);
    LoadSave_AddSaveWhitelist((root + "/temp").c_str(), true);
    LoadSave_SetLauncherFolder((root + "/parent").c_str());

    CapturedConsole console;
    // The entry matches whatever the case of its letters, but the result keeps the spelling that
    // was asked for.
    EXPECT_EQ(MapSave(root + "/picked/file.SAV"), root + "/picked/file.SAV"); // case-insensitive entry
    EXPECT_EQ(MapSave(root + "/picked/aZ.sav"), root + "/picked/aZ.sav");      // 'A' and 'Z' on either side
    EXPECT_EQ(MapSave(root + "/picked/other.sav"), "");
    EXPECT_EQ(MapSave(root + "/temp/a/b.bin"), root + "/temp/a/b.bin");
    EXPECT_EQ(MapSave(root + "/temp"), root + "/temp");
    // "tempest" begins with "temp" but is not below it, so a plain prefix comparison would wrongly
    // let it in.
    EXPECT_EQ(MapSave(root + "/tempest/b.bin"), "");
    // The dots are resolved before the whitelist is consulted: the path is really
    // Root()/game2/b.bin.
    EXPECT_EQ(MapSave(root + "/temp/../game2/b.bin"), "");
    EXPECT_EQ(MapSave(root + "/parent/save.dat"), root + "/parent/save.dat");
    EXPECT_EQ(MapSave(root + "/parent2/save.dat"), "");

    // A save-dialog choice inside the game's folder is redirected, with the warning.
    LoadSave_AddSaveWhitelist((g.folder.Game() + "/chosen.sav").c_str(), false);
    // The refusals above have written to this capture, so it is emptied before the exact
    // comparison.
    console.Clear();
    EXPECT_EQ(MapSave(g.folder.Game() + "/chosen.sav"), g.prefix + "chosen.sav");
    EXPECT_EQ(console.Text(), "Warning! Save location - redirected to: '" + g.prefix + "chosen.sav'\n");
    LoadSave_AddSaveWhitelist((root + "/parent/w.sav").c_str(), false);
    console.Clear();
    // Despite the wording of the warning, a whitelisted file in the launcher's folder keeps its
    // path.
    EXPECT_EQ(MapSave(root + "/parent/w.sav"), root + "/parent/w.sav");
    EXPECT_EQ(console.Text(), "Warning! Save location - redirected to  parent app working dir: '" + root +
                                  "/parent/w.sav'\n");

    // Set last, because from here on neither mapping refuses the outside path and the refusals
    // above would no longer hold.
    GameOptions.unrestrictedFileAccess = true;
    EXPECT_EQ(MapSave("/var/elsewhere.txt"), "/var/elsewhere.txt");
    EXPECT_EQ(MapBundle("/var/elsewhere.txt"), "/var/elsewhere.txt");
}

TEST(LoadSaveMapping, BundleNamesLandInTheGameFolderOrGiveTheEmptyPath)
{
    GameFiles g;
    const std::string root = g.Root();
    const std::string game = g.folder.Game() + "/";
    // Run from another folder, so that the current folder and the game's folder differ.
    TempFolder::Write(root + "/run/.keep", "");
    ASSERT_EQ(chdir((root + "/run").c_str()), 0);

    struct Case
    {
        std::string name;
        std::string out;
    };
    // What counts is the resolved path. "../game/x.txt" leaves the folder and comes back, so it is
    // accepted, while game + "../gamez/x.txt" begins with the folder's own text but ends up in
    // Root()/gamez and is refused.
    const Case cases[] = {
        {"sprite.png", game + "sprite.png"},
        {"data\\level1.txt", game + "data/level1.txt"},
        {game + "inside.txt", game + "inside.txt"},
        {game + "sub/../inside.txt", game + "inside.txt"},
        {"../game/x.txt", game + "x.txt"},
        {"../x.txt", ""},
        {"/etc/passwd", ""},
        {root + "/gamez/x.txt", ""},
        {game + "../gamez/x.txt", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapBundle(c.name), c.out) << c.name;

    // The list for opening lets a file outside the game's folder through and, like the one for
    // saving, ignores case and returns the spelling asked for.
    LoadSave_AddOpenWhitelist((root + "/picked.txt").c_str());
    EXPECT_EQ(MapBundle(root + "/Picked.TXT"), root + "/Picked.TXT");
}

TEST(LoadSaveFiles, WholeFilesAreWrittenReadAndDeletedInTheSaveArea)
{
    GameFiles g;
    // The explicit length keeps the bytes after the embedded zero. Together with the "\r\n" they
    // show that the content is written and read unchanged, without text conversion.
    const std::string bytes("a\0b\r\nc", 6);
    EXPECT_FALSE(LoadSave_SaveFileExists("dir/sub/f.bin"));
    // dir/sub does not exist yet, so the write has to make the folders itself.
    ASSERT_TRUE(LoadSave_WriteSaveFile("dir/sub/f.bin", bytes.data(), static_cast<int>(bytes.size())));
    EXPECT_EQ(TempFolder::Read(g.prefix + "dir/sub/f.bin"), bytes);
    EXPECT_TRUE(LoadSave_SaveFileExists("dir/sub/f.bin"));

    // Starts at a value that no read gives, so a size left unset would be noticed.
    int size = -1;
    char* data = LoadSave_ReadSaveFile("dir/sub/f.bin", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 6);
    EXPECT_EQ(std::string(data, 6), bytes);
    // The buffer holds one byte more than size reports, a closing zero that lets text be used as a
    // C string. The caller frees the buffer through MemoryManager.
    EXPECT_EQ(data[6], '\0');
    MemoryManager::Free(data);

    // Not in the game's folder: the save area is another place.
    EXPECT_FALSE(LoadSave_BundleFileExists("dir/sub/f.bin"));
    EXPECT_TRUE(LoadSave_DeleteSaveFile("dir/sub/f.bin"));
    EXPECT_FALSE(LoadSave_SaveFileExists("dir/sub/f.bin"));
    EXPECT_FALSE(LoadSave_DeleteSaveFile("dir/sub/f.bin"));
    EXPECT_EQ(LoadSave_ReadSaveFile("dir/sub/f.bin", &size), nullptr);

    // An empty file reads as an empty, terminated buffer.
    ASSERT_TRUE(LoadSave_WriteSaveFile("empty.txt", "", 0));
    data = LoadSave_ReadSaveFile("empty.txt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(data[0], '\0');
    MemoryManager::Free(data);
}

TEST(LoadSaveFiles, RefusedNamesTouchNothingOutside)
{
    GameFiles g;
    CapturedConsole console;
    const std::string outside = g.Root() + "/outside/deep/f.txt";
    // Resolves to the path in outside. The check that follows shows that the refusal comes before
    // any folder is made.
    EXPECT_FALSE(LoadSave_WriteSaveFile("../outside/deep/f.txt", "x", 1));
    EXPECT_FALSE(TempFolder::Exists(g.Root() + "/outside"));
    // The file now exists, so the failures below come from the refusal and not from a missing
    // file.
    TempFolder::Write(outside, "keep");
    EXPECT_FALSE(LoadSave_DeleteSaveFile(outside.c_str()));
    EXPECT_FALSE(LoadSave_SaveFileExists(outside.c_str()));
    // The size pointer may be null when the caller does not need the length.
    EXPECT_EQ(LoadSave_ReadSaveFile(outside.c_str(), nullptr), nullptr);
    EXPECT_EQ(LoadSave_ReadBundleFile(outside.c_str(), nullptr), nullptr);
    EXPECT_EQ(TempFolder::Read(outside), "keep");
    // Looks for the message within the text, since several operations share this capture.
    EXPECT_TRUE(console.Contains(Refusal(outside)));
}

TEST(LoadSaveFiles, GameFolderFilesReadAndFoldersAreNoFiles)
{
    GameFiles g;
    TempFolder::Write(g.folder.Game() + "/levels/one.txt", "level");
    int size = 0;
    char* data = LoadSave_ReadBundleFile("levels\\one.txt", &size);
    ASSERT_NE(data, nullptr);
    // Built from the pointer and the size, so the reported length is checked along with the
    // content.
    EXPECT_EQ(std::string(data, static_cast<size_t>(size)), "level");
    MemoryManager::Free(data);
    EXPECT_TRUE(LoadSave_BundleFileExists("levels/one.txt"));
    EXPECT_FALSE(LoadSave_BundleFileExists("levels"));
    // A refused mapping gives the empty path, so it must count as a file that does not open.
    EXPECT_FALSE(LoadSave_FileOpens(""));
    // On Linux fopen can succeed on a folder when opening it for reading, so an open handle alone
    // does not prove that there is a file to read; the answer has to be null.
    EXPECT_EQ(LoadSave_ReadWholeFile((g.folder.Game() + "/levels").c_str(), nullptr), nullptr);
}
