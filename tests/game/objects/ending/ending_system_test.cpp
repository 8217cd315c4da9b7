// The ending controller in the stand-in's ending room (room 13), entered as the stage
// controllers enter it (the entry position in `mapchange_pos`): its start values, the staff
// file (verbatim lines, page ends, the Chinese edition's file, a missing file) and the cube
// wall; the opening cues and the page machine; the normal ending's scene track with every
// scene's cues, the final scene and its close; the extra ending's clouds, letters, overlay,
// movement, fire and closing event; and the exits (completed, cut short, finished before)
// with their records and rooms.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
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
constexpr int32_t ENDING_KEY_PAUSE = 27, ENDING_KEY_CONFIRM = 90, ENDING_KEY_LEFT = 37, ENDING_KEY_UP = 38,
                  ENDING_KEY_RIGHT = 39, ENDING_KEY_DOWN = 40;
constexpr int32_t ENDING_NOONE = -4;

class EndingSystemStage : public ::testing::Test
{
  protected:
    GameHarness harness;
    // Runs before the ending room's first step (after the controller's Create).
    std::function<void()> onEnding;
    // Where the last room entered put the player before its first step: a stage room puts it
    // at the entrance of the entry position it was entered with.
    std::pair<double, double> arrival = {-1, -1};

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
                if (CInstance* player = Instance("player"))
                    arrival = {Builtin(player, BV_x), Builtin(player, BV_y)};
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

    // The stage backdrops' visibility as the last frame's draw-begin set it (stage 00's first).
    std::vector<double> BackdropsShown()
    {
        std::vector<double> shown;
        for (const GameHarnessCall& call : harness.Calls("layer_set_visible"))
            if (call.frame == harness.Frame()) shown.push_back(call.args.at(1).real);
        return shown;
    }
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
        // The Chinese edition releases its characters more slowly.
        EXPECT_NEAR(ER("str_count"), c.china ? 0.09 : 0.2, 1e-9);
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

namespace
{
// The scenery the normal ending's cues set going: objects started by number (with an
// instance of a number no cue names) and objects started whole, and when each should start.
struct EndingSceneryCue
{
    const char* object;
    int number; // -1: started whole
    double scene;
    double at;  // -1: never
};
const std::vector<EndingSceneryCue> ENDING_SCENERY_CUES = {
    {"ending_tourou_A_ob", 0, 1, 30},  {"ending_tourou_A_ob", 1, 1, 80},  {"ending_tourou_A_ob", 5, 0, -1},
    {"ending_gagoiru", -1, 1, 60},     {"ending_gagoiru", -1, 1, 60},     {"ending_bulkan", -1, 2, 40},
    {"ending_inoshishi", -1, 2, 65},   {"ending_tourou_B_ob", -1, 2, 90}, {"ending_tourou_C_ob", 0, 3, 40},
    {"ending_tourou_C_ob", 1, 3, 50},  {"ending_tourou_C_ob", 5, 0, -1},  {"ending_haguruma", -1, 4, 20},
    {"ending_haguruma2", -1, 4, 80},   {"ending_book_ob", 0, 5, 30},      {"ending_book_ob", 1, 5, 40},
    {"ending_book_ob", 2, 5, 50},      {"ending_book_ob", 3, 5, 60},      {"ending_book_ob", 4, 5, 70},
    {"ending_book_ob", 5, 0, -1},      {"ending_yousei_A", 0, 6, 40},     {"ending_yousei_A", 1, 6, 70},
    {"ending_yousei_B", 0, 6, 60},     {"ending_yousei_B", 1, 6, 75},     {"ending_yousei_B", 5, 0, -1},
    {"ending_bessi_ob", 0, 7, 60},     {"ending_bessi_ob", 1, 7, 90},     {"ending_bessi_ob", 2, 7, 100},
    {"ending_bessi_ob", 5, 0, -1},
};

double EndingVar(GameVariable var)
{
    return Game_VarOf(Game_Object(OBJ_ending_system), var).Real();
}
} // namespace

TEST_F(EndingSystemStage, NormalEndingPansThroughItsScenesSetsTheirCuesAndCloses)
{
    BootEnding({"camera_set_view_pos", "layer_set_visible"});
    harness.SetGlobal("steam_api", 1);
    // Twelve pages of one character: the roll lasts into the last scene.
    std::vector<std::string> pages;
    for (int i = 0; i < 12; ++i)
    {
        pages.push_back("X");
        pages.push_back("##");
    }
    WriteStaff("staff.txt", pages);
    std::vector<int32_t> scenery;
    int32_t finale = ENDING_NOONE;
    onEnding = [&]
    {
        for (const EndingSceneryCue& cue : ENDING_SCENERY_CUES)
        {
            const int32_t id = harness.Create(cue.object, 1000, 100);
            if (cue.number >= 0) Game_SetVarOn(id, VAR_number, cue.number);
            scenery.push_back(id);
        }
        finale = harness.Create("ending_orrel_ob", 3200, 100);
    };
    Enter(0);
    ASSERT_EQ(scenery.size(), ENDING_SCENERY_CUES.size());

    // The interval before scene 1 runs from step 180; the scene begins on step 279.
    harness.RunUntil([&] { return EndingVar(VAR_x_count) == 1; }, 300, "scene 1");
    EXPECT_EQ(ER("count"), 279);
    EXPECT_EQ(ER("set_x"), 0);
    EXPECT_EQ(ER("x_alpha"), 1);
    harness.Run(1);
    EXPECT_EQ(ER("set_x"), 0.25);
    EXPECT_NEAR(ER("x_alpha"), 0.975, 1e-6);

    std::vector<double> startedScene(scenery.size(), 0), startedAt(scenery.size(), -1);
    int gems = 0;
    std::set<int32_t> seenGems, burstGems;
    bool sawRain4 = false, sawCubes = false, sawFadeOut = false, sawView = false;
    while (EndingVar(VAR_x_count) < 8 && harness.Frame() < 6000)
    {
        const double sceneBefore = EndingVar(VAR_x_count), progressBefore = EndingVar(VAR_set_x);
        ASSERT_EQ(harness.Run(1), 1);
        const double scene = EndingVar(VAR_x_count), progress = EndingVar(VAR_set_x);
        // Only the panel's own stage backdrop shows: stage 03's on panel 4 back to stage 00's on 7.
        const auto on = [&](double panel) { return scene == panel ? 1.0 : 0.0; };
        EXPECT_EQ(BackdropsShown(), (std::vector<double>{on(7), on(6), on(5), on(4)})) << scene;
        for (size_t i = 0; i < scenery.size(); ++i)
            if (startedAt[i] < 0 && Game_FirstVarOr(scenery[i], VAR_white_on, 0) == 1)
            {
                startedScene[i] = scene;
                startedAt[i] = progress;
            }
        // The gems the controller throws; the scenery's own bursts (into gems around the place
        // where the test stands it) are left out.
        std::vector<CInstance*> now;
        for (CInstance* gem : InstancesOf("juel_ending"))
        {
            if (seenGems.insert(gem->id).second && std::fabs(Builtin(gem, BV_x) - 1000) <= 64 &&
                std::fabs(Builtin(gem, BV_y) - 100) <= 64 && Builtin(gem, BV_depth) == 0)
                burstGems.insert(gem->id);
            if (!burstGems.count(gem->id)) now.push_back(gem);
        }
        const int made = static_cast<int>(now.size()) - gems;
        gems = static_cast<int>(now.size());
        SCOPED_TRACE("scene " + std::to_string(scene) + " at " + std::to_string(progress));
        // A scene ends on the step after its progress reached 128: the gems go, the next
        // interval begins behind the black overlay.
        if (progressBefore == 128)
        {
            EXPECT_EQ(progress, 0);
            EXPECT_EQ(ER("x_interval"), 0);
            EXPECT_EQ(ER("x_alpha"), 1);
            EXPECT_TRUE(scene == 4 || scene == 5 || gems == 0) << gems;
        }
        // Seven gems thrown at once around each point of scene 3.
        if (scene == 3 && (progress == 70 || progress == 90))
        {
            EXPECT_EQ(made, 7);
            const double cx = progress == 70 ? 1386 : 1525;
            for (size_t g = now.size() - 7; g < now.size(); ++g)
            {
                EXPECT_GE(Builtin(now[g], BV_x), cx - 32);
                EXPECT_LT(Builtin(now[g], BV_x), cx + 32);
                EXPECT_GE(Builtin(now[g], BV_y), 85 - 16);
                EXPECT_LT(Builtin(now[g], BV_y), 85 + 16);
                EXPECT_EQ(Builtin(now[g], BV_depth), 0);
                EXPECT_EQ(Builtin(now[g], BV_image_xscale), 1);
                const double kind = Real(now[g], VAR_juel_number), angle = Real(now[g], VAR_angle);
                EXPECT_TRUE(kind >= 0 && kind <= 6 && kind == std::floor(kind)) << kind;
                EXPECT_TRUE(angle >= 0 && angle < 360) << angle;
            }
        }
        else if (scene == 3 && progressBefore != 128)
        {
            EXPECT_EQ(made, 0);
        }
        // Scene 4's rain: the first gem on the step the scene begins, then one every 11 steps.
        if (scene == 4 && sceneBefore == 3)
        {
            EXPECT_EQ(made, 1);
            ASSERT_FALSE(now.empty());
            EXPECT_EQ(Builtin(now.back(), BV_depth), 1000);
            EXPECT_EQ(Builtin(now.back(), BV_image_xscale), 0.5);
            EXPECT_EQ(Builtin(now.back(), BV_image_yscale), 0.5);
            EXPECT_GE(Builtin(now.back(), BV_x), 1680);
            EXPECT_LT(Builtin(now.back(), BV_x), 1830);
            harness.Run(10);
            EXPECT_EQ(CountOf("juel_ending"), 1);
            harness.Run(1);
            EXPECT_EQ(CountOf("juel_ending"), 2);
            gems = 2;
            sawRain4 = true;
        }
        // Scene 6: the cubes at the two points are set going; scene 7 clears the wall and the gems.
        // Scene 6: the cube at each point is set going (and sets off its neighbours in turn).
        if (scene == 6 && (progress == 10 || progress == 60))
        {
            const std::pair<double, double> seed =
                progress == 10 ? std::pair<double, double>{2308, 172} : std::pair<double, double>{2444, 132};
            std::vector<std::pair<double, double>> going;
            for (CInstance* cube : InstancesOf("orrel_cube"))
                if (Real(cube, VAR_cube_on) == 1) going.push_back({Builtin(cube, BV_x), Builtin(cube, BV_y)});
            EXPECT_NE(std::find(going.begin(), going.end(), seed), going.end()) << seed.first;
            sawCubes = progress == 60;
        }
        EXPECT_FALSE(scene == 7 && progress >= 1 && CountOf("orrel_cube") != 0);
        EXPECT_FALSE(scene == 7 && progress < 60 && gems != 0) << gems;
        if (scene == 2 && progress == 120)
        {
            EXPECT_NEAR(ER("x_alpha"), 1 - 8 * 0.06666, 1e-6);
            sawFadeOut = true;
        }
        if (scene == 2 && progress == 40)
        {
            EXPECT_EQ(ER("x"), 576 + 40 + 640);
            EXPECT_EQ(ER("y"), 16);
            const std::vector<GameHarnessCall> views = harness.Calls("camera_set_view_pos");
            EXPECT_EQ(views.back().args.at(1), GameHarnessValue(256 + 40 + 640));
            EXPECT_EQ(views.back().args.at(2), GameHarnessValue(32));
            sawView = true;
        }
    }
    EXPECT_TRUE(sawRain4 && sawCubes && sawFadeOut && sawView);
    for (size_t i = 0; i < scenery.size(); ++i)
    {
        const EndingSceneryCue& cue = ENDING_SCENERY_CUES[i];
        SCOPED_TRACE(std::string(cue.object) + " number " + std::to_string(cue.number));
        EXPECT_EQ(startedAt[i], cue.at);
        EXPECT_TRUE(cue.at < 0 || startedScene[i] == cue.scene) << startedScene[i];
    }

    // Scene 8: the final animation is started every step; the progress stands still and the
    // overlay clears; the scenes close only once the animation has counted past 2700.
    ASSERT_EQ(EndingVar(VAR_x_count), 8);
    EXPECT_EQ(ER("count"), 279 + 7 * 613);
    EXPECT_EQ(Game_FirstVarOr(finale, VAR_anim_start, 0), GameValue(1));
    harness.Run(50);
    EXPECT_EQ(ER("set_x"), 0);
    EXPECT_EQ(ER("x"), 3136);
    EXPECT_EQ(ER("x_alpha"), 0);
    EXPECT_EQ(ER("x_span"), 128);
    Game_SetVarOn(finale, VAR_count, 2700);
    harness.Run(1);
    EXPECT_EQ(ER("window_end"), 0);
    Game_SetVarOn(finale, VAR_count, 2701);
    harness.Run(1);
    EXPECT_EQ(ER("window_end"), 1);
    harness.Run(10);
    EXPECT_NEAR(ER("x_alpha"), 0.05, 1e-6);
    harness.Run(200);
    EXPECT_NEAR(ER("x_alpha"), 1, 1e-5);

    // Pages read after the last scene are centred on the controller; the roll then ends, and
    // 450 steps later the closing sequence sets the mark, opens the closing message and, once it
    // has been read, sends the achievement and leaves 200 steps later for room 9.
    ASSERT_TRUE(harness.RunUntil([&] { return ER("all_end") == 1; }, 1000, "the roll's end"));
    EXPECT_EQ(ER("x_span"), 0);
    ASSERT_TRUE(harness.RunUntil([&] { return ER("last_ivent") == 1; }, 460, "the closing sequence"));
    EXPECT_EQ(ER("all_end_count"), 450);
    const std::vector<CInstance*> marks = InstancesOf("mark00");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(Builtin(marks[0], BV_x), 3136);
    EXPECT_EQ(Builtin(marks[0], BV_y), 260);
    EXPECT_EQ(Builtin(marks[0], BV_depth), 0);
    harness.Run(58);
    EXPECT_EQ(Instance("textbox"), nullptr);
    // The message opens on the 60th step of the sequence.
    harness.Run(1);
    EXPECT_EQ(ER("last_count"), 60);
    EXPECT_NE(Instance("textbox"), nullptr);
    ReadClosingMessage("#s73");
    EXPECT_EQ(NewestAchievement(), "morvane_10");
    EXPECT_EQ(ER("ivent_end_count"), 1);
    EXPECT_NE(SaveEntry(239), GameValue("1"));
    harness.Run(198);
    EXPECT_EQ(harness.Room(), ENDING_ROOM);
    harness.Run(1);
    EXPECT_EQ(harness.Room(), 9);
    EXPECT_EQ(SaveEntry(228), GameValue("1"));
    EXPECT_EQ(SaveEntry(239), GameValue("1"));
    // Room 9's entrance for entry position 2.
    EXPECT_EQ(arrival, (std::pair<double, double>{2238, 670}));
    EXPECT_EQ(harness.End(), 0);
}

TEST_F(EndingSystemStage, ExtraEndingTurnsTheRollIntoLettersThePlayerShootsThenPlaysItsClosingEvent)
{
    BootEnding({"camera_set_view_pos", "audio_play_sound", "layer_set_visible"});
    harness.SetGlobal("steam_api", 1);
    WriteStaff("staff.txt", {"AB C", "##", "D"});
    Enter(1);
    RunToCount(10);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("end2"));

    // Step 180: three clouds behind and two in front.
    RunToCount(180);
    struct Cloud
    {
        double x, y, depth, anim;
        bool operator==(const Cloud&) const = default;
    };
    auto clouds = [&](const char* object)
    {
        std::vector<Cloud> seen;
        for (CInstance* c : InstancesOf(object))
            seen.push_back({Builtin(c, BV_x), Builtin(c, BV_y), Builtin(c, BV_depth), Real(c, VAR_anim)});
        std::sort(seen.begin(), seen.end(), [](const Cloud& a, const Cloud& b) { return a.x < b.x; });
        return seen;
    };
    EXPECT_EQ(clouds("ending_kumo_back"),
              (std::vector<Cloud>{{64, 308, -80, 0}, {224, 308, -80, 1}, {384, 308, -80, 2}}));
    EXPECT_EQ(clouds("ending_kumo_front"), (std::vector<Cloud>{{64, 308, -90, 0}, {256, 308, -90, 1}}));
    EXPECT_EQ(ER("x_alpha"), 0);

    // The feeder takes one character position every 5 steps: letters where the characters stand
    // on the page (the space makes none), and the turn past the line's end finishes the page.
    struct Letter
    {
        double x, y, depth;
        std::string str;
        double line;
        bool operator==(const Letter&) const = default;
    };
    auto letters = [&]
    {
        std::vector<Letter> seen;
        for (CInstance* l : InstancesOf("ending_moji_enemy"))
        {
            const GameValue str = Game_FirstVarOr(l->id, VAR_str, "");
            seen.push_back({Builtin(l, BV_x), Builtin(l, BV_y), Builtin(l, BV_depth), str.Text() ? str.Text() : "",
                            Real(l, VAR_friend)});
        }
        std::sort(seen.begin(), seen.end(), [](const Letter& a, const Letter& b) { return a.x < b.x; });
        return seen;
    };
    RunToCount(184);
    EXPECT_TRUE(letters().empty());
    RunToCount(205);
    const double left = 320 + 128 - harness.Call("string_width", {"AB C"}).real / 2;
    EXPECT_EQ(letters(), (std::vector<Letter>{{left + 6, 376, -110, "A", 0},
                                              {left + 12, 376, -110, "B", 0},
                                              {left + 24, 376, -110, "C", 0}}));
    EXPECT_EQ(ER("text_end"), 1);
    EXPECT_EQ(ER("friend"), 1);

    // The overlay clears from step 279 over 100 steps; until then nothing moves.
    RunToCount(278);
    EXPECT_EQ(ER("tesvi_mode_black"), 1);
    harness.Run(1);
    EXPECT_NEAR(ER("tesvi_mode_black"), 0.99, 1e-9);
    RunToCount(378);
    EXPECT_NEAR(ER("tesvi_mode_black"), 0, 1e-5);
    EXPECT_EQ(ER("bit_on"), 0);
    // The extra ending plays no scenes: the controller and the view stay where they started.
    EXPECT_EQ(ER("x_count"), 0);
    EXPECT_EQ(ER("x"), 320);
    EXPECT_EQ(ER("y"), 180);
    EXPECT_EQ(harness.Calls("camera_set_view_pos").back().args.at(2), GameHarnessValue(196));

    // A first-time player cannot cut the ending short.
    harness.PressKey(ENDING_KEY_PAUSE, harness.Frame() + 1);
    harness.Run(2);
    EXPECT_EQ(ER("enroute_end"), 0);

    // The character moves 2 pixels a step while held, the bit eases after it and fires at once
    // and then every 16 steps while the button is held, each shot with its sound.
    harness.PressKey(ENDING_KEY_RIGHT, harness.Frame() + 1, 10);
    harness.Run(12);
    EXPECT_EQ(ER("tesvi_x"), 123 + 20);
    EXPECT_EQ(ER("tesvi_y"), 191);
    EXPECT_EQ(ER("bit_on"), 1);
    EXPECT_GT(ER("bit_x"), -64);
    EXPECT_LT(ER("bit_x"), 143);
    harness.ClearCalls();
    harness.PressKey(ENDING_KEY_CONFIRM, harness.Frame() + 1, 20);
    harness.Run(22);
    const std::vector<CInstance*> shots = InstancesOf("ending_tesvi_bullet");
    EXPECT_EQ(shots.size(), 2u);
    for (CInstance* shot : shots)
        EXPECT_EQ(Builtin(shot, BV_depth), -101);
    std::vector<int64_t> fired;
    for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
        if (call.args.at(0) == GameHarnessValue(3)) fired.push_back(call.frame);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[1] - fired[0], 16);
    EXPECT_EQ(ER("bullet_count"), 0);
    // A move tests its bound before moving, so the character may end one move past it.
    harness.Set("ending_system", "tesvi_x", 320 + 271);
    harness.PressKey(ENDING_KEY_RIGHT, harness.Frame() + 1, 4);
    harness.Run(6);
    EXPECT_EQ(ER("tesvi_x"), 320 + 273);
    // At its bound exactly it still moves once.
    harness.Set("ending_system", "tesvi_y", 180 + 312);
    harness.PressKey(ENDING_KEY_DOWN, harness.Frame() + 1, 4);
    harness.Run(6);
    EXPECT_EQ(ER("tesvi_y"), 180 + 314);
    // The same to the left (four moves of 2, the last from its bound) and upward.
    harness.Set("ending_system", "tesvi_x", 320 - 266);
    harness.PressKey(ENDING_KEY_LEFT, harness.Frame() + 1, 4);
    harness.Run(6);
    EXPECT_EQ(ER("tesvi_x"), 320 - 274);
    harness.Set("ending_system", "tesvi_y", 180 + 48);
    harness.PressKey(ENDING_KEY_UP, harness.Frame() + 1, 4);
    harness.Run(6);
    EXPECT_EQ(ER("tesvi_y"), 180 + 46);

    // The held page fades after 300 steps, and the letters left are told to leave.
    RunToCount(505);
    for (CInstance* l : InstancesOf("ending_moji_enemy"))
        EXPECT_EQ(Real(l, VAR_end_on), 0);
    harness.Run(1);
    for (CInstance* l : InstancesOf("ending_moji_enemy"))
        EXPECT_EQ(Real(l, VAR_end_on), 1);
    // The feeder ran on past the page during the hold, so the next page's letter carries the
    // line count on from there.
    EXPECT_EQ(ER("friend"), 3);
    for (CInstance* l : InstancesOf("ending_moji_enemy"))
        harness.Destroy(l->id);
    RunToCount(612);
    const std::vector<Letter> next = letters();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].str, "D");
    EXPECT_EQ(next[0].line, 3);

    // After the roll the overlay covers the play; then every shot goes and the closing event
    // runs at its place with the robot.
    harness.Set("ending_system", "e_score", 120);
    SetSaveEntry(238, "");
    ASSERT_TRUE(harness.RunUntil([&] { return ER("all_end") == 1; }, 600, "the roll's end"));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));
    ASSERT_TRUE(harness.RunUntil([&] { return ER("ex_end_ivent") == 1; }, 120, "the closing event"));
    // Stage 01's backdrop, hidden by the panel rule, is shown again behind the closing event.
    EXPECT_EQ(BackdropsShown(), (std::vector<double>{0, 0, 1, 0, 0}));
    EXPECT_EQ(CountOf("ending_tesvi_bullet"), 0);
    EXPECT_NEAR(ER("tesvi_mode_black"), 1, 1e-5);
    const double countdown = ER("all_end_count");
    // The countdown ran while the overlay rose (not on the step the event began).
    EXPECT_EQ(countdown, 100);
    harness.Run(1);
    EXPECT_EQ(ER("x"), 3520);
    EXPECT_EQ(ER("y"), 0);
    EXPECT_EQ(harness.Calls("camera_set_view_pos").back().args.at(1), GameHarnessValue(3200));
    EXPECT_EQ(harness.Calls("camera_set_view_pos").back().args.at(2), GameHarnessValue(0));
    EXPECT_EQ(ER("ex_end_count"), 1);
    harness.Run(98);
    EXPECT_EQ(CountOf("ex_ending_ivent_player_robo"), 0);
    harness.Run(1);
    const std::vector<CInstance*> robots = InstancesOf("ex_ending_ivent_player_robo");
    ASSERT_EQ(robots.size(), 1u);
    EXPECT_EQ(Builtin(robots[0], BV_x), 3134);
    EXPECT_EQ(Builtin(robots[0], BV_y), 0);
    EXPECT_EQ(Builtin(robots[0], BV_depth), 450);
    EXPECT_NEAR(ER("tesvi_mode_black"), 0, 1e-5);
    EXPECT_EQ(ER("all_end_count"), countdown);
    // The event's actor ends it; the overlay covers the view again and the countdown goes on.
    harness.Set("ending_system", "ex_end_count", 1000);
    harness.Run(1);
    EXPECT_NEAR(ER("tesvi_mode_black"), 0.01, 1e-9) << "it covers from the count of 1000 on";
    ASSERT_TRUE(harness.RunUntil([&] { return ER("ex_end_ivent") == 0; }, 120, "the event's end"));
    EXPECT_NEAR(ER("tesvi_mode_black"), 1, 1e-5);
    ASSERT_TRUE(harness.RunUntil([&] { return ER("last_ivent") == 1; }, 400, "the closing sequence"));
    EXPECT_EQ(ER("tesvi_mode_black"), 1);
    const std::vector<CInstance*> marks = InstancesOf("mark00");
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(Builtin(marks[0], BV_x), 3520);
    EXPECT_EQ(Builtin(marks[0], BV_y), 244);
    ReadClosingMessage("#s74");
    EXPECT_EQ(NewestAchievement(), "morvane_11");
    ASSERT_TRUE(harness.RunUntil([&] { return harness.Room() != ENDING_ROOM; }, 220, "the room change"));
    EXPECT_EQ(harness.Room(), 10);
    EXPECT_EQ(SaveEntry(234), GameValue("1"));
    EXPECT_EQ(SaveEntry(238), GameValue("120"));
    EXPECT_EQ(arrival, (std::pair<double, double>{4864, 672}));
    EXPECT_EQ(harness.End(), 0);
}

TEST_F(EndingSystemStage, AnEndingFinishedBeforeCanBeCutShortOrEndsWithoutItsClosingSequence)
{
    BootEnding();
    struct Case
    {
        int position;
        int doneEntry;
        int room;
        std::pair<double, double> entrance;
    };
    for (const Case& c : {Case{0, 239, 9, {2238, 670}}, Case{1, 234, 10, {4864, 672}}})
    {
        SCOPED_TRACE("entry position " + std::to_string(c.position));
        SetSaveEntry(c.doneEntry, "1");
        SetSaveEntry(228, "0");
        SetSaveEntry(238, "7");
        WriteStaff("staff.txt", {"A"});
        Enter(c.position);
        harness.Set("ending_system", "e_score", 50);
        // Not before the roll has started; then the press cuts the ending short once, and the
        // fade lasts 100 steps before the room changes.
        RunToCount(100);
        harness.PressKey(ENDING_KEY_PAUSE, harness.Frame() + 1);
        harness.Run(2);
        EXPECT_EQ(ER("enroute_end"), 0);
        // Nor on the step the roll starts.
        RunToCount(179);
        harness.PressKey(ENDING_KEY_PAUSE, harness.Frame() + 1);
        harness.Run(1);
        ASSERT_EQ(ER("count"), 180);
        harness.Run(1);
        EXPECT_EQ(ER("enroute_end"), 0);
        RunToCount(200);
        harness.PressKey(ENDING_KEY_PAUSE, harness.Frame() + 1, 5);
        ASSERT_TRUE(harness.RunUntil([&] { return ER("enroute_end") == 1; }, 5, "the cut"));
        const double pressed = ER("count");
        EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("1"));
        EXPECT_NEAR(ER("enroute_count"), 0.01, 1e-9);
        harness.Run(100 - 1);
        EXPECT_EQ(harness.Room(), ENDING_ROOM);
        EXPECT_NEAR(ER("enroute_count"), 1, 1e-5);
        EXPECT_EQ(ER("count"), pressed + 99);
        harness.Run(1);
        EXPECT_EQ(harness.Room(), c.room);
        EXPECT_EQ(arrival, c.entrance);
        EXPECT_EQ(SaveEntry(228), GameValue(c.position == 0 ? "1" : "0"));
        EXPECT_EQ(SaveEntry(238), GameValue(c.position == 0 ? "7" : "50"));

        // Let run to its end, it leaves on the countdown's last step without a closing
        // sequence or records; once the roll is over the pause action cuts nothing.
        SetSaveEntry(228, "0");
        WriteStaff("staff.txt", {});
        Enter(c.position);
        harness.Set("ending_system", "e_score", 99);
        RunToCount(200);
        harness.PressKey(ENDING_KEY_PAUSE, harness.Frame() + 1);
        harness.Run(2);
        EXPECT_EQ(ER("enroute_end"), 0);
        // (The extra ending's closing event comes first, and its actor ends it.)
        ASSERT_TRUE(harness.RunUntil(
            [&]
            {
                if (ER("ex_end_ivent") == 1 && ER("ex_end_count") < 1000) harness.Set("ending_system", "ex_end_count", 1000);
                return ER("all_end_count") == 449;
            },
            800, "the countdown"));
        EXPECT_EQ(ER("last_ivent"), 0);
        harness.Run(1);
        EXPECT_EQ(harness.Room(), c.room);
        EXPECT_EQ(Instance("textbox"), nullptr);
        EXPECT_EQ(SaveEntry(228), GameValue("0"));
        EXPECT_EQ(SaveEntry(238), GameValue(c.position == 0 ? "7" : "50"));
    }
    EXPECT_EQ(harness.End(), 0);
}

TEST_F(EndingSystemStage, TheScreenShowsTheScoreLinesAndTheSkipHintOverScrollingBackdrops)
{
    BootEnding({"draw_text", "draw_sprite", "draw_sprite_ext", "tilemap_x"});
    Game_SetElement(Game_Global(VAR_save_temp), 234, "1");
    Game_SetElement(Game_Global(VAR_save_temp), 238, "#");
    Enter(1);
    const auto textsAt = [&](double dx, double dy)
    {
        std::vector<std::string> texts;
        const double x = ER("x"), y = ER("y");
        for (const GameHarnessCall& call : harness.Calls("draw_text"))
            if (call.frame == harness.Frame() && call.args[0].real == x + dx && call.args[1].real == y + dy)
                texts.push_back(call.args[2].text);
        return texts;
    };
    // No score yet: no score line, and the unset best stays unset.
    harness.Run(1);
    EXPECT_TRUE(textsAt(0, 64).empty());
    EXPECT_EQ(Game_Element(Game_Global(VAR_save_temp), 238), GameValue("#"));
    harness.Set("ending_system", "e_score", 500);
    harness.Run(1);
    EXPECT_EQ(textsAt(0, 64), std::vector<std::string>{"SCORE = 500"});
    EXPECT_TRUE(textsAt(0, 48).empty()) << "the best is repaired to 0 and not shown";
    EXPECT_EQ(Game_Element(Game_Global(VAR_save_temp), 238), GameValue("0"));
    Game_SetElement(Game_Global(VAR_save_temp), 238, "800");
    harness.Run(1);
    EXPECT_EQ(textsAt(0, 48), std::vector<std::string>{"HIGH SCORE = 800"});
    bool robot = false;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
        robot |= call.frame == harness.Frame() && call.args[0].real == 827 && call.args[4].real == -1;
    EXPECT_TRUE(robot) << "the steered robot, mirrored";

    // The scene picture's overlay (frames 3 and 4, which the picture itself never draws) once
    // the picture has started: frame 4 fading in over frame 3 from 200, alone from 500 and
    // fading out from 1400 to 1600. The picture counts on in its step before the draw.
    const int32_t picture = harness.Create("ending_orrel_ob", ER("x"), ER("y"));
    struct Overlay
    {
        double anim, count;
        std::vector<std::pair<double, double>> frames; // frame, alpha
    };
    for (const Overlay& c : {Overlay{0, 0, {}}, Overlay{1, 299, {{3, 1}, {4, 100 * 0.00333333333333333}}},
                             Overlay{1, 999, {{4, 1}}}, Overlay{1, 1499, {{4, 0.5}}}})
    {
        SCOPED_TRACE(c.count);
        Game_SetVarOn(picture, VAR_anim_start, c.anim);
        Game_SetVarOn(picture, VAR_count, c.count);
        harness.Run(1);
        std::vector<std::pair<double, double>> frames;
        for (const GameHarnessCall& call : harness.Calls())
            if (call.frame == harness.Frame() && call.args.size() > 1 && call.args[0].real == 879 &&
                (call.args[1].real == 3 || call.args[1].real == 4))
                frames.push_back({call.args[1].real, call.name == "draw_sprite" ? 1 : call.args[8].real});
        ASSERT_EQ(frames.size(), c.frames.size());
        for (size_t i = 0; i < frames.size(); ++i)
        {
            EXPECT_EQ(frames[i].first, c.frames[i].first);
            EXPECT_NEAR(frames[i].second, c.frames[i].second, 1e-9);
        }
    }
    harness.DestroyAll("ending_orrel_ob");

    // Seen before, the skip hint fades in from step 180 at the bottom right.
    ASSERT_TRUE(harness.RunUntil([&] { return ER("count") > 181; }, 300, "step 181"));
    EXPECT_EQ(textsAt(288, 328), std::vector<std::string>{"SKIP = PAUSE BUTTON"});

    // The backdrops scroll at half the camera's speed (the view follows the controller).
    harness.Set("ending_system", "x", ER("x") + 640);
    harness.Run(1);
    ASSERT_NE(ER("x"), 320);
    std::vector<double> scrolled;
    for (const GameHarnessCall& call : harness.Calls("tilemap_x"))
        if (call.frame == harness.Frame()) scrolled.push_back(call.args[1].real);
    ASSERT_EQ(scrolled.size(), 4u);
    EXPECT_EQ(scrolled[0], (ER("x") - 320) / 2);
}
#endif
