// IniFile: parsing ini texts, changing them and writing them back in the engine's form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/IniFile.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "PondrelM.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"

namespace
{
// Serialise hands over a heap text that the caller must free through MemoryManager, so the text is
// copied before it is released.
std::string Serialised(IniFile& ini)
{
    char* text = ini.Serialise();
    std::string s(text);
    MemoryManager::Free(text);
    return s;
}

// A game in <root>/game with the project name "IniGame".
struct GameFiles : GameFolder
{
    GameFiles() : GameFolder("IniGame") {}
};
} // namespace

TEST(IniFileParse, EdgeCases)
{
    struct Lookup
    {
        const char* section;
        const char* key;
        const char* value; // null: no such key
    };
    // One ini text and the lookups made on it. A single text can be checked both for keys it must
    // give and for keys it must not.
    struct Case
    {
        const char* text;
        std::vector<Lookup> lookups;
    };
    // Quotes protect ';' and '#', so "a;b#c" is read whole, and an unclosed quote ends with its
    // line. An unquoted empty value leaves no key, while "" leaves a key with an empty text. Where
    // [s] appears twice, the later one answers, so k is 3. After "[broken", which has no closing
    // bracket, j=2 belongs to no section, neither s nor broken.
    const Case cases[] = {
        {"early=1\n[s]\na=b\n", {{"s", "a", "b"}, {"s", "early", nullptr}}},
        {"key=value without sections\n", {{"", "key", nullptr}}},
        {"[s]\nkey =  value  ; note\n", {{"s", "key", "value"}}},
        {"[s]\nk=\"a;b#c\" ignored ; rest\n", {{"s", "k", "a;b#c"}}},
        {"[s]\nk=\"unclosed value\nnext=1\n", {{"s", "k", "unclosed value"}, {"s", "next", "1"}}},
        {"[s]\nk='single quoted'\n", {{"s", "k", "single quoted"}}},
        {"[s]\nk=   ; only a comment\nj=2\n", {{"s", "k", nullptr}, {"s", "j", "2"}}},
        {"[s]\nk=\nj=2", {{"s", "k", nullptr}, {"s", "j", "2"}}},
        {"[s]\n# comment line\nkey=v\n", {{"s", "key", "v"}}},
        {"; top comment [x]\n[s]\r\nk=v\r\nk2 = w \t\r\n", {{"s", "k", "v"}, {"s", "k2", "w"}}},
        {"\xEF\xBB\xBF[s]\nk=v", {{"s", "k", "v"}}},
        {"[s]\nk=1\n[t]\nk=2\n[s]\nk=3\n", {{"s", "k", "3"}, {"t", "k", "2"}}},
        {"[s]\nk=1\n[broken\nj=2\n", {{"s", "k", "1"}, {"s", "j", nullptr}, {"broken", "j", nullptr}}},
        {"[s]\nkey\t =v", {{"s", "key", "v"}}},
        {"[S]\nK=v\n", {{"s", "K", nullptr}, {"S", "k", nullptr}, {"S", "K", "v"}}},
        {"[s]\nk=  spaced inside  \n", {{"s", "k", "spaced inside"}}},
        {"[s]\nk=\"\"\n", {{"s", "k", ""}}},
    };
    for (const Case& c : cases)
    {
        IniFile ini;
        ASSERT_TRUE(ini.OpenFromString(c.text)) << c.text;
        for (const Lookup& l : c.lookups)
        {
            IniKey* key = ini.FindKey(l.section, l.key);
            if (!l.value)
                EXPECT_EQ(key, nullptr) << c.text << " [" << l.section << "] " << l.key;
            else
                EXPECT_STREQ(ini.ReadString(l.section, l.key, "<none>"), l.value) << c.text;
        }
    }
}

TEST(IniFileParse, TextWithoutSectionsAndReadInt)
{
    IniFile ini;
    ASSERT_TRUE(ini.OpenFromString("nothing here at all"));
    // A text without any section still opens successfully; the result is simply an empty section
    // list. The same object then takes a second text.
    EXPECT_EQ(ini.Sections(), nullptr);
    ASSERT_TRUE(ini.OpenFromString("[n]\na=42abc\nb=-7\nc=x\nd=99999999999\n"));
    EXPECT_EQ(ini.ReadInt("n", "a", 0), 42);
    EXPECT_EQ(ini.ReadInt("n", "b", 0), -7);
    // The key exists but its value starts with no digit, so the result is 0 and not the default 5.
    // The default is used just for a missing key, as the last ReadInt shows.
    EXPECT_EQ(ini.ReadInt("n", "c", 5), 0);
    // 99999999999 does not fit in 32 bits and is held at the largest int instead of wrapping
    // round.
    EXPECT_EQ(ini.ReadInt("n", "d", 0), 2147483647);
    EXPECT_EQ(ini.ReadInt("n", "missing", 5), 5);
    EXPECT_STREQ(ini.ReadString("n", "missing", "def"), "def");
}

TEST(IniFileWrite, SerialiseReversesOrderQuotesValuesAndDropsComments)
{
    IniFile ini;
    ASSERT_TRUE(ini.OpenFromString("; comment\n[a]\nx=1 ; note\ny = 'two words'\n[b]\nz=3\n"));
    // Sections and the keys inside them come out last first, each value in double quotes and each
    // line ended by CR LF.
    const std::string expected = "[b]\r\nz=\"3\"\r\n[a]\r\ny=\"two words\"\r\nx=\"1\"\r\n";
    // The length leaves out the closing NUL: 5 + 7 for [b] and z, then 5 + 15 + 7 for [a], y and
    // x, makes 39.
    EXPECT_EQ(ini.SerialisedLength(), static_cast<int>(expected.size()));
    EXPECT_EQ(Serialised(ini), expected);

    // What was written reads back the same, in reverse order again.
    IniFile again;
    ASSERT_TRUE(again.OpenFromString(expected.c_str()));
    EXPECT_EQ(Serialised(again), "[a]\r\nx=\"1\"\r\ny=\"two words\"\r\n[b]\r\nz=\"3\"\r\n");

    // A new key in a new section comes first.
    EXPECT_FALSE(ini.Dirty());
    // The value holds a ';', which would start a comment if it were written without quotes.
    EXPECT_TRUE(ini.WriteString("new", "k", "v;1"));
    EXPECT_TRUE(ini.Dirty());
    // A null value does not remove the key: it stays, with an empty text, and is written as x="".
    EXPECT_TRUE(ini.WriteString("a", "x", nullptr));
    EXPECT_EQ(Serialised(ini),
              "[new]\r\nk=\"v;1\"\r\n[b]\r\nz=\"3\"\r\n[a]\r\ny=\"two words\"\r\nx=\"\"\r\n");
    // Without a section name or a key name nothing can be stored, and the call says so with false.
    EXPECT_FALSE(ini.WriteString(nullptr, "k", "v"));
    EXPECT_FALSE(ini.WriteString("a", nullptr, "v"));
}

TEST(IniFileWrite, HiddenRepeatsAreLeftOutSoTheValueReadStaysAcrossWriteBacks)
{
    // The last [a] hides the whole first one: x is 5, and y, which stands only in the first [a],
    // is not found.
    const char* text = "[a]\nx=1\ny=2\nx=3\n[b]\nz=4\n[a]\nx=5\nw=6\n";
    IniFile ini;
    ASSERT_TRUE(ini.OpenFromString(text));
    EXPECT_STREQ(ini.ReadString("a", "x", "<none>"), "5");
    EXPECT_STREQ(ini.ReadString("a", "y", "<none>"), "<none>");
    const std::string once = Serialised(ini);
    // Leaving the first [a] out matters because writing reverses the order. Were both written, the
    // old section would come last in the file and its x would win at the next read.
    EXPECT_EQ(once, "[a]\r\nw=\"6\"\r\nx=\"5\"\r\n[b]\r\nz=\"4\"\r\n");

    // Written back and read again, twice: the same values each time.
    std::string written = once;
    // Each round turns the order round again, so two rounds check the values in both orders.
    for (int round = 0; round < 2; ++round)
    {
        IniFile again;
        ASSERT_TRUE(again.OpenFromString(written.c_str()));
        EXPECT_STREQ(again.ReadString("a", "x", "<none>"), "5");
        EXPECT_STREQ(again.ReadString("a", "w", "<none>"), "6");
        EXPECT_STREQ(again.ReadString("b", "z", "<none>"), "4");
        written = Serialised(again);
    }

    // A key repeated within its one section: the later one, once.
    IniFile keys;
    ASSERT_TRUE(keys.OpenFromString("[k]\nv=old\nv=new\n"));
    EXPECT_EQ(Serialised(keys), "[k]\r\nv=\"new\"\r\n");
}

TEST(IniFileWrite, DeleteKeysAndSections)
{
    IniFile ini;
    ASSERT_TRUE(ini.OpenFromString("[a]\nx=1\ny=2\n[b]\nz=3\n"));
    EXPECT_TRUE(ini.DeleteKey("a", "x"));
    EXPECT_TRUE(ini.Dirty());
    // Deleting answers true only when something was removed, so a second delete of the same key or
    // section gives false.
    EXPECT_FALSE(ini.DeleteKey("a", "x"));
    EXPECT_FALSE(ini.DeleteKey("none", "x"));
    EXPECT_TRUE(ini.DeleteSection("b"));
    EXPECT_FALSE(ini.DeleteSection("b"));
    EXPECT_EQ(Serialised(ini), "[a]\r\ny=\"2\"\r\n");
}

TEST(IniFileFiles, ReadsSaveAreaFirstThenGameFolderAndWritesToTheSaveArea)
{
    GameFiles g;
    TempFolder::Write(g.folder.Game() + "/cfg.ini", "[s]\nfrom=game\n");
    {
        // The inner scope closes this object before the file it wrote is read from the save area
        // below.
        IniFile ini("cfg.ini", true);
        EXPECT_STREQ(ini.ReadString("s", "from", ""), "game");
        // Unchanged: closing writes nothing.
        MemoryManager::Free(ini.Serialise());
        EXPECT_FALSE(TempFolder::Exists(g.prefix + "cfg.ini"));
        EXPECT_TRUE(ini.WriteString("s", "from", "save"));
        // Serialising a changed file also clears the dirty state, whereas the unchanged one above
        // left no file behind.
        MemoryManager::Free(ini.Serialise());
        EXPECT_FALSE(ini.Dirty());
    }
    EXPECT_EQ(TempFolder::Read(g.prefix + "cfg.ini"), "[s]\r\nfrom=\"save\"\r\n");
    EXPECT_EQ(TempFolder::Read(g.folder.Game() + "/cfg.ini"), "[s]\nfrom=game\n");
    // Both places now hold a cfg.ini, and the copy in the save area is the one read. The game's
    // own copy has kept its bytes.
    IniFile ini("cfg.ini", false);
    EXPECT_STREQ(ini.ReadString("s", "from", ""), "save");

    // A file found in neither place gives an empty ini, not a failure.
    IniFile missing("nowhere.ini", true);
    EXPECT_EQ(missing.Sections(), nullptr);
}

TEST(IniFileFiles, FlushCommandWritesAtOnce)
{
    GameFiles g;
    IniFile ini("sub/flush.ini", true);
    EXPECT_TRUE(ini.WriteString("s", "k", "v"));
    EXPECT_FALSE(TempFolder::Exists(g.prefix + "sub/flush.ini"));
    // This section name is a command, not data: the pending change reaches the disk during the
    // call, with no Serialise and no closing. The command itself does not appear in the written
    // file.
    EXPECT_TRUE(ini.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_EQ(TempFolder::Read(g.prefix + "sub/flush.ini"), "[s]\r\nk=\"v\"\r\n");
    // Other keys of the command section also answer true, but nothing is stored, so the section
    // never shows up in a lookup.
    EXPECT_TRUE(ini.WriteString("SYSTEM_COMMAND", "anything", "else"));
    EXPECT_EQ(ini.FindSection("SYSTEM_COMMAND"), nullptr);
}

TEST(IniFileFiles, NamesOutsideTheSaveAreaCreateNothing)
{
    GameFiles g;
    CapturedConsole console;
    {
        IniFile ini("../escape/deep/x.ini", true);
        // The change is accepted in memory. It is the writing to disk that is refused, and not
        // even the folders of the path are made.
        EXPECT_TRUE(ini.WriteString("s", "k", "v"));
        MemoryManager::Free(ini.Serialise());
    }
    EXPECT_FALSE(TempFolder::Exists(g.folder.Root() + "/escape"));
    // The message carries the resolved path: "../escape" has become a folder beside the game's
    // save area, directly under the root.
    EXPECT_TRUE(console.Contains("Error! not allowing file operation with filename '" + g.folder.Root() +
                                 "/escape/deep/x.ini'.\n"));
}
