// The save-slot script called by its script id, in a file bound to the game library: what a
// slot file holds, reading it back with and without applying it, a write that fails, and
// damaged slot files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_File.h"
#include "Files/Room/Room_Main.h"
#include "Files/Script/Script_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameLibrary.h"

namespace
{
// The clock the save reads: 09:05 on 7 March 2024 in the engine's date form.
double SaveSlotNow = 0;
// The date is read from a variable at the time of the call, so a test can move the clock between
// two saves.
void SaveSlotFixedClock(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    ScriptValue_SetReal(result, SaveSlotNow);
}

// The tests call the script through Slot, then look at the slot file's bytes, its decoded lines,
// or the returned array and the globals. The usual round is to set up globals, write, call Fresh,
// and read back, so that whatever turns up afterwards came from the file.
class SaveSlots : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameDataDescription d = GameLibraryLoad::Describe();
        d.general.projectName = "SaveGame"; // the save area is the folder's
        d.scripts = {{true, "load_save_data", CODE_psl_Script_load_save_data}};
        ASSERT_TRUE(game.Load(d)) << trap.LastReport();
        ASSERT_TRUE(Script_Prepare());
        // The save's clock, through the built-in table.
        SaveSlotNow = Builtin("date_create_datetime", {2024, 3, 7, 9, 5, 0}).Real();
        ASSERT_TRUE(Function_Add("save_slot_fixed_clock", SaveSlotFixedClock, 0, false));
        int32_t clock = -1;
        ASSERT_TRUE(Function_Find("save_slot_fixed_clock", &clock));
        // Game code reaches built-ins through these slots. Pointing this one at the fixed clock
        // changes what the script sees, while the real date function stays in the table under its
        // own name.
        Game_BuiltinSlots[FN_date_current_datetime].index = clock;

        player = GameLibraryLoad::Spawn(Game_Object(OBJ_player), 0, 0);
        // The direction and the room index below are not passed as arguments; they turn up in the
        // file as entries 103 and 102.
        Game_Var(player, VAR_player_dir) = -1;
        CurrentRoomIndex = 6;
        Fresh();
    }
    void TearDown() override
    {
        // The room index is a global shared by the whole test program, so it goes back to "no
        // room" for the next test.
        CurrentRoomIndex = -1;
        Function_File_Reset();
    }

    static GameValue Builtin(const char* name, std::vector<double> arguments)
    {
        // The calls take pointers into this vector, so it has to be complete before the first
        // address is taken; growing it later would leave them dangling.
        std::vector<GameValue> values(arguments.begin(), arguments.end());
        std::vector<ScriptValue*> pointers;
        for (GameValue& v : values)
            pointers.push_back(&v.v);
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        GameValue result;
        VM_CallBuiltin(nullptr, nullptr, &result.v, static_cast<int>(pointers.size()), id, pointers.data());
        return result;
    }
    // The globals as a new game has them.
    static void Fresh()
    {
        // The single argument becomes entry 0. Setting entry 1000 next stretches the array to 1001
        // entries, and those between read as 0.
        Game_Global(VAR_save_temp) = Game_Array(nullptr, nullptr, 1000);
        Game_SetElement(Game_Global(VAR_save_temp), 1000, "#");
        Game_Global(VAR_skill) = Game_Array(nullptr, nullptr);
        Game_Global(VAR_extra_array_A) = Game_Array(nullptr, nullptr);
        for (GameVariable v : {VAR_skilluse, VAR_hpup, VAR_mpup, VAR_experience, VAR_exitem_A, VAR_exitem_B,
                               VAR_juel00, VAR_juel01, VAR_juel02, VAR_juel03, VAR_juel04, VAR_juel05,
                               VAR_juel06, VAR_exaction, VAR_gold, VAR_skill_total, VAR_ex_mode, VAR_OS})
            Game_Global(v) = 0;
    }
    // Mode 1 writes the slot and mode 0 reads it. The values a and b are the position stored by a
    // write, and apply makes a read set the globals as well. All five arguments are passed in
    // either mode.
    GameValue Slot(double mode, double slot, double a = 0, double b = 0, bool apply = false)
    {
        std::vector<GameValue> values = {mode, slot, a, b, apply};
        std::vector<ScriptValue*> pointers;
        for (GameValue& v : values)
            pointers.push_back(&v.v);
        GameValue result;
        // Ids from FUNCTION_ID_SCRIPT_BASE upward name scripts, so the script runs through the
        // same call as a built-in, with the player as self and other.
        VM_CallBuiltin(player, player, &result.v, 5, FUNCTION_ID_SCRIPT_BASE + Script_Find("load_save_data"),
                       pointers.data());
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
        return result;
    }
    std::string File(const char* name) const { return TempFolder::Read(folder.prefix + name); }
    // The decoded lines of a slot file.
    std::vector<std::string> Decoded(const char* name) const
    {
        std::vector<std::string> out;
        const std::string text = File(name);
        for (size_t at = 0; at < text.size();)
        {
            // When the last line has no break, end is npos and the substring simply runs to the
            // end of the text.
            const size_t end = text.find("\r\n", at);
            const GameValue line = text.substr(at, end - at).c_str();
            const char* t = Game_Call(nullptr, nullptr, FN_base64_decode, line).Text();
            out.push_back(t ? t : "");
            // Skipping both characters of the break means that a file ending in CR LF gives no
            // extra empty line.
            at = end == std::string::npos ? text.size() : end + 2;
        }
        return out;
    }
    static std::vector<std::string> Texts(const GameValue& array)
    {
        std::vector<std::string> out;
        const int32_t n = Game_Call(nullptr, nullptr, FN_array_length_1d, array).Int();
        for (int32_t i = 0; i < n; ++i)
        {
            const GameValue e = Game_Element(array, i);
            // Texts are taken as they are and other kinds are formatted by the engine, so arrays
            // of numbers and arrays of texts can be compared alike.
            out.push_back(e.Text() ? e.Text() : Game_Call(nullptr, nullptr, FN_string, e).Text());
        }
        return out;
    }

    // Members are destroyed in reverse order, so the folder is there before the library loads and
    // outlasts it.
    GameFolder folder{"SaveGame"};
    GameLibraryLoad game;
    RuntimeErrorTrap trap;
    CInstance* player = nullptr;
};

// A game in progress: three skills, a fractional experience, flags and extra entries.
void SaveSlotsPlay()
{
    Game_Global(VAR_skill) = Game_Array(nullptr, nullptr, 5, 7, 9);
    Game_Global(VAR_skilluse) = 2;
    // The fraction shows how experience is stored: 1234.6 is written as "1234", cut and not
    // rounded to 1235.
    Game_Global(VAR_experience) = 1234.6;
    Game_Global(VAR_hpup) = 3;
    Game_Global(VAR_juel03) = 11;
    Game_Global(VAR_juel06) = 4;
    Game_Global(VAR_gold) = 450;
    Game_Global(VAR_ex_mode) = 1;
    Game_Global(VAR_extra_array_A) = Game_Array(nullptr, nullptr, "a", "b");
    // This entry is set directly in the array and has no named global in this setup, so it shows
    // that plain entries are saved too.
    Game_SetElement(Game_Global(VAR_save_temp), 500, 1);
}
} // namespace

TEST_F(SaveSlots, ASlotFileHoldsTheEntriesOnePerLine)
{
    SaveSlotsPlay();
    EXPECT_EQ(Slot(1, 0, 320, 144).Real(), 0);
    const std::string text = File("game0.sav");
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    // The array has 1001 entries but the file has 1000 lines: the "#" at index 1000 is not
    // written.
    EXPECT_EQ(lines, 1000u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1); // every break is CR LF
    // A write goes to the .tmp name first, as the failing write further down shows, so nothing may
    // remain under that name after a good one.
    EXPECT_FALSE(TempFolder::Exists(folder.prefix + "game0.sav.tmp"));

    const std::vector<std::string> line = Decoded("game0.sav");
    ASSERT_EQ(line.size(), 1000u);
    struct Entry
    {
        // Several entries come from the setup: 0 to 2 are the skills, 18 is how many there are,
        // 100 and 101 are the position passed in, 113 and 116 are juel03 and juel06, and 118 is
        // the gold. Entry 120 joins the extra array with a comma after each element, hence "a,b,".
        int index;
        const char* text;
    } entries[] = {{0, "1000"},
                   {1, "7"},
                   {2, "9"},
                   {3, "0"},
                   {18, "3"},
                   {19, "2"},
                   {100, "320"},
                   {101, "144"},
                   {102, "6"},
                   {103, "-1"},
                   {104, "3"},
                   {106, "1234"},
                   {107, "09:05 07/03/2024"},
                   {113, "11"},
                   {116, "4"},
                   {118, "450"},
                   {120, "a,b,"},
                   {241, "1"},
                   {500, "1"},
                   {999, "0"}};
    // Entry 0 holds the first skill: 5 (the 1000 of a new game is overwritten).
    entries[0].text = "5";
    for (const Entry& e : entries)
        EXPECT_EQ(line[static_cast<size_t>(e.index)], e.text) << e.index;

    // Fields of two digits are written as they are: 23:59 on 31 December 2025.
    SaveSlotNow = Builtin("date_create_datetime", {2025, 12, 31, 23, 59, 0}).Real();
    Slot(1, 0, 320, 144);
    EXPECT_EQ(Decoded("game0.sav")[107], "23:59 31/12/2025");
}

TEST_F(SaveSlots, ReadingBackGivesTheTextsAndAppliesOnlyWhenAsked)
{
    SaveSlotsPlay();
    Slot(1, 1, 0, 0);
    // The globals are cleared after the write, so values left over from the setup cannot pass for
    // values read from the file.
    Fresh();

    // Without apply: the texts come back and no global moves.
    GameValue d = Slot(0, 1);
    std::vector<std::string> texts = Texts(d);
    ASSERT_EQ(texts.size(), 1001u);
    EXPECT_EQ(texts[500], "1");
    // The entry was saved as the number 1; a plain read hands it back as text, and turning it into
    // a number is left to the apply step.
    EXPECT_EQ(Game_Element(d, 500).Kind(), ValueKind::String);
    EXPECT_EQ(texts[1000], "#");
    EXPECT_EQ(Game_Global(VAR_experience).Real(), 0);
    EXPECT_EQ(Game_Call(nullptr, nullptr, FN_array_length_1d, Game_Global(VAR_skill)).Real(), 0);

    // With apply: the named globals as numbers.
    Slot(0, 1, 0, 0, true);
    // The list is rebuilt to the length stored in entry 18, here 3, from entries 0 to 2.
    EXPECT_EQ(Texts(Game_Global(VAR_skill)), (std::vector<std::string>{"5", "7", "9"}));
    EXPECT_EQ(Game_Element(Game_Global(VAR_skill), 2).Kind(), ValueKind::Real);
    EXPECT_EQ(Game_Global(VAR_experience).Real(), 1234);
    EXPECT_EQ(Game_Global(VAR_skilluse).Real(), 2);
    EXPECT_EQ(Game_Global(VAR_hpup).Real(), 3);
    EXPECT_EQ(Game_Global(VAR_juel03).Real(), 11);
    EXPECT_EQ(Game_Global(VAR_gold).Real(), 450);
    EXPECT_EQ(Game_Global(VAR_ex_mode).Real(), 1);
    // The comma after the last element must not produce a third, empty element when "a,b," is
    // split.
    EXPECT_EQ(Texts(Game_Global(VAR_extra_array_A)), (std::vector<std::string>{"a", "b"}));
}

TEST_F(SaveSlots, AMissingSlotGivesZerosAndChangesNothing)
{
    Game_Global(VAR_gold) = 77;
    // Apply is on, and still no global may change: with no file there is nothing to apply, so the
    // gold stays 77 instead of becoming 0. The entries read "0", unlike those past the end of a
    // short file, which are empty.
    const std::vector<std::string> texts = Texts(Slot(0, 2, 0, 0, true));
    ASSERT_EQ(texts.size(), 1001u);
    EXPECT_EQ(texts[0], "0");
    EXPECT_EQ(texts[999], "0");
    EXPECT_EQ(texts[1000], "#");
    EXPECT_EQ(Game_Global(VAR_gold).Real(), 77);
}

TEST_F(SaveSlots, AFailedWriteKeepsTheOldSlot)
{
    SaveSlotsPlay();
    Slot(1, 0, 1, 1);
    const std::string before = File("game0.sav");
    // The new file cannot be made: a folder stands where it would go.
    ASSERT_EQ(mkdir((folder.prefix + "game0.sav.tmp").c_str(), 0700), 0);
    // The new amount tells the two saves apart: the old file must survive the failed write
    // unchanged, and 999 must appear once a write succeeds.
    Game_Global(VAR_gold) = 999;
    {
        CapturedConsole console;
        Slot(1, 0, 2, 2);
        EXPECT_TRUE(console.Contains("Save slot not written, the old one is kept: game0.sav"))
            << console.Text();
    }
    EXPECT_EQ(File("game0.sav"), before);
    rmdir((folder.prefix + "game0.sav.tmp").c_str());
    // Once it can be written, the slot is replaced.
    Slot(1, 0, 2, 2);
    EXPECT_EQ(Decoded("game0.sav")[118], "999");
}

TEST_F(SaveSlots, DamagedSlotFilesReadSafely)
{
    const std::string longLine(200000, 'A');
    std::string binary = "MQ==\r\n";
    // The length is given because the text starts with a zero byte; without it the string would
    // end before its first character.
    binary += std::string("\x00\xff\x80garbage\x01", 11) + "\r\n";
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<std::pair<int, std::string>> entries; // of the returned array
        // This value also tells which rows count as damaged. Where it is 0, the console must carry
        // the warning; the last two rows, with -3 and 7, must read without one.
        double gold;                                      // entry 118 applied
        // In the last row entry 18 claims 50 skills, but it is itself the count, so just entries 0
        // to 17 can hold skills and 18 are applied.
        double skills = 0;                                // the skills applied
    } cases[] = {
        {"three lines", "MQ==\r\nMg==\r\nMw==\r\n", {{0, "1"}, {2, "3"}, {3, ""}, {999, ""}}, 0},
        {"no final break", "MQ==", {{0, "1"}, {1, ""}}, 0},
        {"not base64", "!!!!\r\n%%%\r\n", {{999, ""}}, 0},
        {"a very long line", longLine + "\r\n", {{1, ""}}, 0},
        {"binary bytes", binary, {{0, "1"}, {2, ""}}, 0},
        {"more lines than entries", std::string(), {{999, "0"}}, 0},
        {"more skills claimed than entries hold", std::string(), {{18, "50"}}, 7, 18},
    };
    // 1,200 lines, entry 118 "-3".
    for (int k = 0; k < 1200; ++k)
        cases[5].bytes += (k == 118 ? "LTM=" : "MA==") + std::string("\r\n");
    // The two generated files are filled by position in the table, so a row added above them would
    // shift these indexes. The first has 1,200 lines, and those past entry 999 must be ignored.
    cases[5].gold = -3;
    // Entry 18 claims 50 skills, entry 118 "7".
    for (int k = 0; k < 1000; ++k)
        cases[6].bytes += (k == 18 ? "NTA=" : k == 118 ? "Nw==" : "MA==") + std::string("\r\n");
    for (const Case& c : cases)
    {
        TempFolder::Write(folder.prefix + "game2.sav", c.bytes);
        // Starting from 5 shows that the damaged entry really was applied as 0; a read that
        // skipped it would leave the 5.
        Game_Global(VAR_gold) = 5;
        // The console is captured anew for each case, so a warning from one cannot satisfy the
        // check of another.
        CapturedConsole console;
        const GameValue d = Slot(0, 2, 0, 0, true);
        EXPECT_EQ(console.Contains("Save slot game2.sav has damaged entries"), c.gold == 0) << c.what;
        const std::vector<std::string> texts = Texts(d);
        ASSERT_EQ(texts.size(), 1001u) << c.what;
        EXPECT_EQ(texts[1000], "#") << c.what;
        for (const auto& [index, text] : c.entries)
            EXPECT_EQ(texts[static_cast<size_t>(index)], text) << c.what << " entry " << index;
        // Entries that are not numbers are read as 0 rather than stopping the game.
        EXPECT_EQ(Game_Global(VAR_gold).Real(), c.gold) << c.what;
        // The extra array must stay an array even when its entry is missing or empty, so code that
        // indexes it keeps working.
        EXPECT_EQ(Game_Global(VAR_extra_array_A).Kind(), ValueKind::Array) << c.what;
        EXPECT_EQ(Game_Call(nullptr, nullptr, FN_array_length_1d, Game_Global(VAR_skill)).Real(), c.skills)
            << c.what;
    }
}

namespace
{
// How many frames of the save script the chain held when the file built-ins ran.
std::vector<int> saveSlotFramesSeen;
// The count walks the chain from the newest frame to the oldest. The results go to a variable
// outside the test because the replacements below are plain functions and cannot capture anything.
void SaveSlotCountFrames()
{
    int frames = 0;
    for (ScriptStackFrame* f = Game_ScriptStackTop; f; f = f->previous)
        if (std::string(f->name) == "psl_Script_load_save_data") ++frames;
    saveSlotFramesSeen.push_back(frames);
}
} // namespace

// Reading and writing run inside the script's one frame: an error report names it once.
TEST_F(SaveSlots, ReadAndWriteRunInTheScriptsOneFrame)
{
    // The list lives outside the fixture, so it is emptied in case the test runs more than once in
    // one process.
    saveSlotFramesSeen.clear();
    Function_Replace("file_text_open_write",
                     [](ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
                     {
                         SaveSlotCountFrames();
                         ScriptValue_SetReal(result, -1); // the write stops here
                     });
    Function_Replace("file_exists",
                     [](ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
                     {
                         SaveSlotCountFrames();
                         ScriptValue_SetReal(result, 0); // the read stops here
                     });
    Slot(1, 0, 100, 200);
    Slot(0, 0);
    // One number per call: the write reaches the open once and the read reaches the existence
    // check once. A helper that pushed a second frame under the script's name would give 2 here.
    EXPECT_EQ(saveSlotFramesSeen, (std::vector<int>{1, 1}));
}
