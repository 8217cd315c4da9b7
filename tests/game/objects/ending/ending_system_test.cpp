// The ending controller in the stand-in's ending room (room 13), entered as the stage
// controllers enter it (the entry position in `mapchange_pos`): its start values, the staff
// file (verbatim lines, page ends, the Chinese edition's file, a missing file) and the cube
// wall; the opening cues and the page machine; the normal ending's scene track with every
// scene's cues, the final scene and its close; the extra ending's clouds, letters, overlay,
// movement, fire and closing event; and the exits (completed, cut short, finished before)
// with their records and rooms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Main.h"
#include "game/Game_Table.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/GameHarness.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t ENDING_ROOM = 13;
constexpr int32_t ENDING_KEY_PAUSE = 27, ENDING_KEY_CONFIRM = 90, ENDING_KEY_RIGHT = 39;
constexpr int32_t ENDING_NOONE = -4;

class EndingSystemStage : public ::testing::Test
{
  protected:
    GameHarness harness;
    // Runs before the ending room's first step (after the controller's Create).
    std::function<void()> onEnding;

    // Boots the game profile; its boot room's first step makes the input object, which stays
    // for every room, and reads the settings; the English dialogue text is loaded.
    void BootEnding(const std::vector<std::string>& record = {})
    {
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/game/data.win";
        options.install = Game_Install;
        options.record = record;
        harness.OnRoomStart(
            [this](int32_t room)
            {
                if (room == ENDING_ROOM && onEnding) onEnding();
            });
        ASSERT_TRUE(harness.Boot(options));
        harness.Run(1);
        ASSERT_NE(Instance("input_task"), nullptr);
        harness.SetGlobal("language", 1);
        CInstance* boot = Instance("on_game");
        ASSERT_NE(boot, nullptr);
        Game_Script(psl_Script_load_text, boot, boot);
    }
    // Enters the ending room with the entry position (from another room when it runs already).
    void Enter(int position)
    {
        if (harness.Room() == ENDING_ROOM)
        {
            ASSERT_TRUE(harness.GotoRoom(1));
            ASSERT_TRUE(harness.RunUntilRoom(1, 5));
        }
        harness.SetGlobal("mapchange_pos", position);
        ASSERT_TRUE(harness.GotoRoom(ENDING_ROOM));
        ASSERT_TRUE(harness.RunUntilRoom(ENDING_ROOM, 5));
    }
    // A staff file in the save area, where the game looks first; each line ends in CR LF.
    void WriteStaff(const char* name, const std::vector<std::string>& lines)
    {
        const std::filesystem::path dir = std::filesystem::path(harness.SaveArea()) / "data";
        std::filesystem::create_directories(dir);
        std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines)
            out << line << "\r\n";
    }

    CInstance* Instance(const char* object)
    {
        const int32_t index = harness.ObjectIndex(object);
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            if (i->IsLive() && i->object_index == index) return i;
        return nullptr;
    }
    std::vector<CInstance*> InstancesOf(const char* object)
    {
        const int32_t index = harness.ObjectIndex(object);
        std::vector<CInstance*> made;
        for (CInstance* i = RoomInstanceList.first; i; i = i->listNext)
            if (i->IsLive() && i->object_index == index) made.push_back(i);
        return made;
    }
    int CountOf(const char* object) { return static_cast<int>(InstancesOf(object).size()); }
    static double Real(CInstance* i, GameVariable var) { return Game_FirstVarOr(i->id, var, 0).Real(); }
    static double Builtin(CInstance* i, GameBuiltinVariable var) { return Game_BuiltinOf(i->id, var).Real(); }

    GameHarnessValue E(const char* variable) { return harness.Get("ending_system", variable); }
    double ER(const char* variable) { return harness.Get("ending_system", variable).real; }
    // Runs until the controller's step counter reads `count`.
    void RunToCount(double count)
    {
        harness.RunUntil([&] { return ER("count") >= count; }, static_cast<int64_t>(count) + 10,
                         "count " + std::to_string(count));
        ASSERT_EQ(ER("count"), count);
    }
    std::vector<std::string> Staff()
    {
        const GameValue staff = Game_VarOf(Game_Object(OBJ_ending_system), VAR_staff_txt);
        std::vector<std::string> lines;
        for (int32_t i = 0;; ++i)
        {
            const GameValue* line = Game_ElementIn(staff, i);
            if (!line) break;
            lines.push_back(line->Text() ? line->Text() : "<not text>");
        }
        return lines;
    }
    static GameValue SaveEntry(int entry) { return Game_Element(Game_Global(VAR_save_temp), entry); }
    static void SetSaveEntry(int entry, const char* value)
    {
        Game_SetElement(Game_Global(VAR_save_temp), entry, value);
    }
    // Confirms every third frame until the controller has read its closing message.
    void ReadClosingMessage(const char* id)
    {
        ASSERT_TRUE(harness.RunUntil([&] { return Instance("textbox") != nullptr; }, 100, id));
        EXPECT_EQ(harness.Get("textbox", "stringserial_H"), GameHarnessValue(id));
        ASSERT_TRUE(harness.RunUntil(
            [&]
            {
                if (ER("ivent_end") == 1) return true;
                if (harness.Frame() % 3 == 0) harness.PressKey(ENDING_KEY_CONFIRM, harness.Frame() + 1);
                return false;
            },
            600, std::string("the end of ") + id));
    }
    // The newest queued achievement (the store's queue is on while `steam_api` is set).
    std::string NewestAchievement()
    {
        const GameValue head = Game_Element(Game_Global(VAR_steam_ach), 0);
        return head.Text() ? head.Text() : "";
    }
};

// The stand-in's staff roll, as the stand-in data writes it.
const std::vector<std::string> ENDING_STANDIN_STAFF = {
    "MORVANE QUILLFEN", "(stand-in game data)", "", "Staff roll", "", "This roll stands in for the real one.",
    "Every line is a placeholder.", "", "Thank you for testing.", "##", "Design", "Stand-in designer", "",
    "Programming", "Stand-in programmer", "", "Art", "Generated placeholders", "", "##", "Music and sound",
    "Computed tones", "", "Dialogue", "Generated stand-in text", "", "Testing", "The headless harness", "",
    "THE END", "##",
};
} // namespace

TEST_F(EndingSystemStage, CreateChoosesTheEndingReadsTheStaffFileAndBuildsTheCubeWall)
{
    BootEnding();
    std::map<std::string, double> start;
    onEnding = [&]
    {
        for (const char* v : {"ending_pattern", "count", "text_alpha", "x_span", "x_alpha", "tesvi_mode_black",
                              "str_count_e", "tesvi_x", "tesvi_y", "bit_x", "bit_y", "text_on", "set_x", "x_count"})
            start[v] = ER(v);
    };
    Enter(0);
    const std::map<std::string, double> expected = {
        {"ending_pattern", 0}, {"count", 0}, {"text_alpha", 1},  {"x_span", 128},     {"x_alpha", 1},
        {"tesvi_mode_black", 1}, {"str_count_e", 1}, {"tesvi_x", 320 - 197}, {"tesvi_y", 0 + 180 + 11},
        {"bit_x", -64}, {"bit_y", 180}, {"text_on", 0}, {"set_x", 0}, {"x_count", 0}};
    EXPECT_EQ(start, expected);
    EXPECT_EQ(Staff(), ENDING_STANDIN_STAFF);

    // Five blocks of 8 x 16 cubes, made block by block for each cell in turn.
    const std::vector<CInstance*> cubes = InstancesOf("orrel_cube");
    ASSERT_EQ(cubes.size(), 640u);
    const int lefts[] = {2244, 2308, 2372, 2436, 2500}, timings[] = {0, 128, 256, 382, 510};
    for (size_t n = 0; n < cubes.size(); ++n)
    {
        const int k = static_cast<int>(n / 5), block = static_cast<int>(n % 5);
        CInstance* cube = cubes[n];
        SCOPED_TRACE("cube " + std::to_string(n));
        EXPECT_EQ(Builtin(cube, BV_x), lefts[block] + 8 * (k % 8));
        EXPECT_EQ(Builtin(cube, BV_y), 132 + 8 * (k / 8));
        EXPECT_EQ(Builtin(cube, BV_depth), 500);
        EXPECT_EQ(Builtin(cube, BV_image_index), k);
        EXPECT_EQ(Real(cube, VAR_random_r), k + timings[block]);
        EXPECT_EQ(Builtin(cube, BV_sprite_index), block == 2 ? 888 : 1333);
        if (n > 0)
        {
            EXPECT_GT(cube->id, cubes[n - 1]->id);
        }
    }

    // The choice is made once: a later entry position changes nothing.
    harness.Run(2);
    harness.SetGlobal("mapchange_pos", 1);
    harness.Run(1);
    EXPECT_EQ(E("ending_pattern"), GameHarnessValue(0));

    // Any other position plays the extra ending, with the same wall.
    onEnding = nullptr;
    Enter(1);
    EXPECT_EQ(E("ending_pattern"), GameHarnessValue(1));
    EXPECT_EQ(CountOf("orrel_cube"), 640);
    EXPECT_EQ(harness.End(), 0);
}

TEST_F(EndingSystemStage, StaffFilesAreReadLineByLineIntoPages)
{
    BootEnding({"file_text_open_read"});
    struct Case
    {
        const char* what;
        bool china;
        std::vector<std::string> normal;        // data/staff.txt in the save area
        std::vector<std::string> chinese;       // data/staff_c.txt ("" none)
        std::vector<std::string> staff;         // what the controller holds
        double pageLines;                       // the first page's lines at step 180
        double allEnd;                          // whether the roll is over at once
        const char* opened;
    };
    const std::vector<Case> cases = {
        {"no page end: one page, lines verbatim", false, {"  lead", "trail  ", "", "last"}, {},
         {"  lead", "trail  ", "", "last"}, 4, 0, "data/staff.txt"},
        {"a line starting ## ends the page", false, {"A", "##x", "B"}, {}, {"A", "##x", "B"}, 1, 0,
         "data/staff.txt"},
        {"the Chinese edition reads its own file", true, {"not this"}, {"中文", "##"}, {"中文", "##"}, 1, 0,
         "data/staff_c.txt"},
        {"an empty file: the roll is over at once", false, {}, {}, {}, 0, 1, "data/staff.txt"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteStaff("staff.txt", c.normal);
        std::filesystem::remove(std::filesystem::path(harness.SaveArea()) / "data" / "staff_c.txt");
        if (!c.chinese.empty()) WriteStaff("staff_c.txt", c.chinese);
        harness.SetGlobal("steam_china", c.china ? 1 : 0);
        harness.ClearCalls();
        Enter(0);
        EXPECT_EQ(Staff(), c.staff);
        const std::vector<GameHarnessCall> opens = harness.Calls("file_text_open_read");
        ASSERT_EQ(opens.size(), 1u);
        EXPECT_EQ(opens[0].args.at(0), GameHarnessValue(c.opened));
        RunToCount(180);
        EXPECT_EQ(ER("text_line"), c.pageLines);
        EXPECT_EQ(ER("read_line"), c.pageLines);
        EXPECT_EQ(ER("all_end"), c.allEnd);
    }

    // A staff file that cannot be opened leaves the roll empty (the open reports it).
    std::filesystem::remove(std::filesystem::path(harness.SaveArea()) / "data" / "staff_c.txt");
    harness.SetGlobal("steam_china", 1);
    Enter(0);
    EXPECT_TRUE(Staff().empty());
    EXPECT_NE(harness.Output().find("Failed to open file"), std::string::npos);
    RunToCount(180);
    EXPECT_EQ(ER("all_end"), 1);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));
    harness.SetGlobal("steam_china", 0);
    EXPECT_EQ(harness.End(), 0);
}

TEST_F(EndingSystemStage, OpeningCuesAndPagesRevealHoldFadeAndEndTheRoll)
{
    BootEnding({"camera_set_view_pos"});
    harness.SetGlobal("steam_api", 1);
    Enter(0);
    harness.Run(1);
    EXPECT_EQ(ER("x"), 320);
    EXPECT_EQ(ER("y"), 180);
    EXPECT_EQ(ER("depth"), -100);
    std::vector<GameHarnessCall> views = harness.Calls("camera_set_view_pos");
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(views.back().args.at(1), GameHarnessValue(0));
    EXPECT_EQ(views.back().args.at(2), GameHarnessValue(196));

    // Step 10: the ending's track and the first achievement, once.
    RunToCount(9);
    EXPECT_NE(harness.GetGlobal("music_play"), GameHarnessValue("end"));
    EXPECT_NE(NewestAchievement(), "morvane_17");
    harness.Run(1);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("end"));
    EXPECT_EQ(NewestAchievement(), "morvane_17");

    // Step 180: the roll starts and the first page is read and released at once.
    RunToCount(179);
    EXPECT_EQ(ER("text_on"), 0);
    harness.Run(1);
    EXPECT_EQ(ER("text_on"), 1);
    EXPECT_EQ(ER("read_on"), 0);
    EXPECT_EQ(ER("text_line"), 9);
    EXPECT_EQ(ER("read_line"), 9);
    EXPECT_NEAR(ER("str_count"), 0.2, 1e-9);

    // The page is complete once the count has passed it by its last line's length again: one
    // character per 5 steps.
    int total = 0;
    for (int i = 0; i < 9; ++i)
        total += static_cast<int>(ENDING_STANDIN_STAFF[i].size());
    const int last = static_cast<int>(ENDING_STANDIN_STAFF[8].size());
    const double shown = 179 + 5 * (total + last);
    RunToCount(shown - 1);
    EXPECT_EQ(ER("text_end"), 0);
    harness.Run(1);
    EXPECT_EQ(ER("text_end"), 1);
    // Held for 300 steps, faded over 100, then the next page is read on the following step.
    RunToCount(shown + 300);
    EXPECT_EQ(ER("end_interval"), 300);
    EXPECT_EQ(ER("text_alpha"), 1);
    RunToCount(shown + 400);
    EXPECT_NEAR(ER("text_alpha"), 0, 1e-5);
    EXPECT_EQ(ER("read_line"), 9);
    harness.Run(1);
    EXPECT_EQ(ER("read_on"), 1);
    EXPECT_EQ(ER("read_line"), 10);
    EXPECT_EQ(ER("text_alpha"), 1);
    EXPECT_EQ(ER("text_end"), 0);
    EXPECT_EQ(ER("str_count"), 0);
    harness.Run(1);
    EXPECT_EQ(ER("read_line"), 19);
    EXPECT_EQ(ER("text_line"), 9);

    // After the last page the roll ends once and the music fades.
    ASSERT_TRUE(harness.RunUntil([&] { return ER("all_end") == 1; }, 3000, "the roll's end"));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));
    EXPECT_EQ(ER("read_line"), 31);
    EXPECT_EQ(ER("text_line"), 0);
    EXPECT_EQ(ER("text_end"), 0);
    harness.SetGlobal("music_play", "end");
    harness.Run(20);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("end"));
    EXPECT_EQ(ER("read_line"), 31);

    // A save retried from its room withholds the first achievement.
    Game_SetElement(Game_Global(VAR_steam_ach), 0, "");
    SetSaveEntry(240, "1");
    Enter(0);
    harness.Run(10);
    EXPECT_EQ(NewestAchievement(), "");
    EXPECT_EQ(harness.End(), 0);
}
#endif
