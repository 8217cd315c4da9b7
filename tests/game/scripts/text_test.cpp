// The dialogue-text loader called by its script id, in a file bound to the game library: the
// language's file appended to `txt`, its fonts and placeholders, and config.ini.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_File.h"
#include "Files/Script/Script_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameLibrary.h"

namespace
{
// The fixture gives a test its own game folder and a library that knows one script, the loader. A
// test writes the data files and sets the globals the script reads, runs it through LoadText, then
// checks what came out: the lines in `txt`, the font globals and the keys of config.ini.
class DialogueText : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameDataDescription d = GameLibraryLoad::Describe();
        d.general.projectName = "TextGame"; // the save area is the folder's
        d.scripts = {{true, "load_text", CODE_psl_Script_load_text}};
        ASSERT_TRUE(game.Load(d)) << trap.LastReport();
        ASSERT_TRUE(Script_Prepare());
        Game_Global(VAR_txt) = Game_Array(nullptr, nullptr);
        Game_Global(VAR_sound) = 0.5;
        Game_Global(VAR_vibrate) = 1;
        Game_Global(VAR_steam_china) = 0;
        // No language row uses -7, so a font the loader left alone can be told from one it set to
        // 0.
        Game_Global(VAR_font0x) = -7;
        Game_Global(VAR_font5x) = -7;
    }
    // Runs before the members are destroyed, so the reset happens while the folder and the library
    // still exist.
    void TearDown() override { Function_File_Reset(); }

    void Dialogue(const std::string& name, const std::string& bytes)
    {
        TempFolder::Write(folder.folder.Game() + "/data/" + name, bytes);
    }
    // Runs the script as the game does, with the caller as self.
    void LoadText(double language, CInstance* caller = nullptr)
    {
        // The script is called with no arguments; the language reaches it through this global.
        Game_Global(VAR_language) = language;
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        VM_CallBuiltin(caller, caller, &result, 0, FUNCTION_ID_SCRIPT_BASE + Script_Find("load_text"),
                       nullptr);
        ScriptValue_Release(&result);
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    }
    static std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        const GameValue& txt = Game_Global(VAR_txt);
        const int32_t n = Game_Call(nullptr, nullptr, FN_array_length_1d, txt).Int();
        for (int32_t i = 0; i < n; ++i)
        {
            // A null text must not reach std::string, so a non-text element becomes a marker that
            // fails the comparison.
            const char* t = Game_Element(txt, i).Text();
            out.push_back(t ? t : "<not text>");
        }
        return out;
    }
    // A key of config.ini as its number, -999 when absent.
    double Setting(const std::string& section, const std::string& key) const
    {
        // Read afresh on each call, so a test sees what the latest load saved.
        const std::string text = TempFolder::Read(folder.prefix + "config.ini");
        const size_t at = text.find("[" + section + "]");
        if (at == std::string::npos) return -999;
        // In the last section this is npos, the largest size_t, so the test of k against it still
        // lets the key through.
        const size_t end = text.find('[', at + 1);
        // The leading line break keeps a key from matching the tail of a longer one.
        const size_t k = text.find("\n" + key + "=", at);
        if (k == std::string::npos || k > end) return -999;
        // Skips the line break, the key and the '='; for "language" that is 8 + 2 = 10 characters.
        const size_t from = k + key.size() + 2;
        std::string value = text.substr(from, text.find_first_of("\r\n", from) - from);
        // Values may be stored in quotes, which std::stod would refuse: "2.0" with its quotes is 5
        // characters, and the 3 from index 1 remain.
        if (!value.empty() && value.front() == '"') value = value.substr(1, value.size() - 2);
        return std::stod(value);
    }

    // Declared first, so it is built before the library and removed after it.
    GameFolder folder{"TextGame"};
    GameLibraryLoad game;
    RuntimeErrorTrap trap;
};
} // namespace

TEST_F(DialogueText, EachLanguageReadsItsFileAndPicksItsFonts)
{
    struct Case
    {
        int language;
        const char* file;
        double font0x, font5x;
        const char* jump;
    } cases[] = {
        {0, "dial.txt", 0, 4, "[ジャンプボタン]"}, {1, "dial_e.txt", 0, 4, "[Jump Button]"},
        {2, "dial_c.txt", 1, 5, "[跳跃键]"},       {3, "dial_k.txt", 2, 6, "[점프 버튼]"},
        {4, "dial_f.txt", 3, 7, "[Saut]"},         {5, "dial_g.txt", 0, 4, "[Sprungtaste]"},
    };
    // All the files are there before the first load, and each names itself in its first line, so
    // opening the wrong one shows up.
    for (const Case& c : cases)
        Dialogue(c.file, std::string("first of ") + c.file + "\nsecond\n");
    // With steam_china at 0, language 2 must still read dial_c.txt although this file exists too.
    Dialogue("dial_sc.txt", "not this edition\n");
    for (const Case& c : cases)
    {
        // The loader appends, so without a new array the lines of the earlier languages would
        // still be in front.
        Game_Global(VAR_txt) = Game_Array(nullptr, nullptr);
        LoadText(c.language);
        EXPECT_EQ(Lines(), (std::vector<std::string>{std::string("first of ") + c.file, "second"}))
            << c.language;
        EXPECT_EQ(Game_Global(VAR_font0x).Real(), c.font0x) << c.language;
        EXPECT_EQ(Game_Global(VAR_font5x).Real(), c.font5x) << c.language;
        EXPECT_STREQ(Game_Element(Game_Global(VAR_inst_b), 1).Text(), c.jump) << c.language;
        // The saved number is one above the global: language 0 is stored as 1, language 5 as 6.
        EXPECT_EQ(Setting("sound", "language"), c.language + 1) << c.language;
    }
    EXPECT_STREQ(Game_Element(Game_Global(VAR_inst_b), 2).Text(), "[Zeitstopptaste]");
}

TEST_F(DialogueText, LinesAppendInFileOrderAndASecondCallAddsACopy)
{
    // Both characters of each CR LF are stripped, the blank line stays as an empty text, and the
    // last break adds no fifth line. The placeholder inside the text is left as written.
    Dialogue("dial_e.txt", "#s00\r\nHello [Jump Button]\r\n\r\n#end\r\n");
    LoadText(1);
    const std::vector<std::string> once = {"#s00", "Hello [Jump Button]", "", "#end"};
    EXPECT_EQ(Lines(), once);
    EXPECT_STREQ(Game_Element(Game_Global(VAR_inst_b), 2).Text(), "[Stop Time Button.]");
    LoadText(1);
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(Lines(), twice);
}

TEST_F(DialogueText, DamagedOrMissingFilesReadWhatIsThere)
{
    struct Case
    {
        const char* bytes; // null: no file
        std::vector<std::string> lines;
    } cases[] = {
        {"one\ntwo", {"one", "two"}}, // no final line break
        {"", {}},
        {"\n", {""}},
        {nullptr, {}},
    };
    for (const Case& c : cases)
    {
        // Earlier rows wrote this file, so the row without one has to remove it.
        if (c.bytes)
            Dialogue("dial_g.txt", c.bytes);
        else
            std::remove((folder.folder.Game() + "/data/dial_g.txt").c_str());
        Game_Global(VAR_txt) = Game_Array(nullptr, nullptr);
        Game_Global(VAR_font5x) = -7;
        // Differs from the 0.5 of SetUp, so finding 0.25 in config.ini proves that this pass
        // saved, even with the file missing.
        Game_Global(VAR_sound) = 0.25;
        LoadText(5);
        EXPECT_EQ(Lines(), c.lines) << (c.bytes ? c.bytes : "missing");
        EXPECT_EQ(Game_Global(VAR_font5x).Real(), 4); // still set
        EXPECT_EQ(Setting("sound", "master_gain"), 0.25);
        Game_Global(VAR_sound) = 0.5;
    }
    // A missing file leaves what txt held.
    Game_Global(VAR_txt) = Game_Array(nullptr, nullptr, "kept");
    // The last row above removed dial_g.txt, so this load finds no file.
    LoadText(5);
    EXPECT_EQ(Lines(), std::vector<std::string>{"kept"});
    // A language without a row opens nothing and keeps the fonts, but still saves.
    Game_Global(VAR_font0x) = -7;
    LoadText(6);
    EXPECT_EQ(Game_Global(VAR_font0x).Real(), -7);
    EXPECT_EQ(Setting("sound", "language"), 7);
}

TEST_F(DialogueText, OnlyTheBootScreenWritesTheWindowSettings)
{
    Dialogue("dial_e.txt", "line\n");
    LoadText(1); // from the options screen: no boot controller
    // -999 means the key is absent; this relies on the test's folder starting without a
    // config.ini.
    EXPECT_EQ(Setting("sound", "vsync"), -999);
    EXPECT_EQ(Setting("sound", "windoww"), -999);
    EXPECT_EQ(Setting("sound", "master_gain"), 0.5);
    EXPECT_EQ(Setting("gamepad", "vibrate"), 1);

    CInstance* boot = GameLibraryLoad::Spawn(Game_Object(OBJ_on_game), 0, 0);
    // Set on the instance and not as globals: the loader takes the window settings from its
    // caller.
    Game_Var(boot, VAR_vsync) = 1;
    Game_Var(boot, VAR_select_v) = 3;
    LoadText(1, boot);
    EXPECT_EQ(Setting("sound", "vsync"), 1);
    EXPECT_EQ(Setting("sound", "windoww"), 3);
    EXPECT_EQ(Setting("sound", "language"), 2);
}
