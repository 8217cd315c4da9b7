// Stage 05's controller in its room: its start values; what each area makes on entry (the
// gimmicks with their settings, the cells that go by their place, area "C"'s backdrop, boss and
// mist, the gem trails, the enemies and the disguise frames) and what an area change clears;
// the pause; the petals, the low clouds, the arena lock and the sway counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestMadeCalls.h"
#include "tests/support/TestStage05.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
using Stage05Task = TestStage05;

// ---- Start values -----------------------------------------------------------------------------

TEST_F(Stage05Task, TheCreateSetsItsStartValuesAndTheGatesStartAt0)
{
    onStage05 = [this]
    {
        for (const char* var :
             {"room_count", "ivent_bool00", "ivent_bool00c", "ivent_bool01a", "ivent_bool02c",
              "ivent_bool03a", "ivent_bool03s", "ivent_bool04a", "stage05_round", "cloud_count2",
              "map_change", "white_count", "sakura_count", "sakura_first", "depth"})
            EXPECT_EQ(Task05(var), GameHarnessValue(0)) << var;
        EXPECT_EQ(Task05("map_string_temp"), GameHarnessValue(""));
        EXPECT_EQ(Task05("stage_start_x"), GameHarnessValue(8));
        EXPECT_EQ(Task05("stage_start_y"), GameHarnessValue(0));
        EXPECT_EQ(harness.GetGlobal("w_or_b"), GameHarnessValue(0));
    };
    BootStage01();
    harness.SetGlobal("w_or_b", 1);
    harness.OnRoomStart(
        [this](int32_t room)
        {
            if (room == STAGE05_ROOM) onStage05();
        });
    ASSERT_TRUE(harness.GotoRoom(STAGE05_ROOM));
    ASSERT_TRUE(harness.RunUntilRoom(STAGE05_ROOM, 5));
    // The room starts in area "A": the first step after the pause map has found the player's
    // cell is an area change.
    ASSERT_TRUE(harness.RunUntil([&] { return Area05() == "A"; }, 3, "area A"));
    EXPECT_EQ(CountOf("water_ob"), 1);
}

// ---- Area entry ---------------------------------------------------------------------------------

// The kinds an area's entry makes, as "kind count" pairs.
struct Stage05CountCase
{
    int column;
    int row;
    const char* letter;
    const char* made;
};

std::map<std::string, int> Stage05Counts(const std::string& words)
{
    std::map<std::string, int> counts;
    std::istringstream in(words);
    std::string kind;
    int n = 0;
    while (in >> kind >> n)
        counts[kind] = n;
    return counts;
}

TEST_F(Stage05Task, EachAreaMakesItsKindsOnEntryAndClearsThePreviousOnes)
{
    const Stage05CountCase cases[] = {
        {10, 1, "z",
         "gear_ob 1 stage05_out_juel 7 QVenemy_0_2cl 1 QVenemy_0_2cr 1 QVenemy_0_2d 1 QVenemy_0_2b 2 "
         "QVenemy_0_44 3"},
        {11, 1, "B",
         "water_ob 2 QVenemy_0_2l 4 QVenemy_0_2j 3 QVenemy_0_2a 5 QVenemy_0_2h 5 QVenemy_0_2cl 2"},
        {16, 1, "C", "tolmaze_background 1 QVenemy_0_0a 1 stage05_mist 1"},
        {15, 2, "D", "water_ob 1 wall_water_ob 4 switch_door 3"},
        {16, 2, "w", "w_or_b_ohuda 2 w_or_b_ob 3 water_ob 1 QVenemy_0_2f 1"},
        {17, 2, "u", "gear_ob 1 QVenemy_0_2g 1 QVenemy_0_2d 2"},
        {18, 2, "v", "stage05_out_juel 17"},
        {13, 2, "x", "QVenemy_0_2a 2 QVenemy_0_2h 1 QVenemy_0_2b 2 QVenemy_0_2cr 2"},
        {12, 2, "y", "QVenemy_0_2a 2 QVenemy_0_2d 1"},
        // A letter without blocks makes nothing.
        {11, 2, "&", ""},
        {10, 3, "l", "fire_ohuda 3 QVenemy_0_2d 1 QVenemy_0_2cl 1"},
        {11, 3, "j",
         "w_or_b_ohuda 5 w_or_b_ob 3 fire_ohuda 1 QVenemy_0_2b 2 QVenemy_0_44 5 QVenemy_0_2cl 1 "
         "QVenemy_0_2cr 1"},
        {12, 3, "p",
         "w_or_b_ohuda 5 w_or_b_ob 2 water_ob 4 water_dummy 7 water_velocity 1 QVenemy_0_2f 8 "
         "QVenemy_0_2h 2 QVenemy_0_2cl 1"},
        {14, 3, "q",
         "w_or_b_ohuda 3 w_or_b_ob 1 water_velocity 1 water_ob 2 water_dummy 4 QVenemy_0_2h 2 "
         "QVenemy_0_2f 3"},
        {15, 3, "r",
         "w_or_b_ohuda 3 w_or_b_ob 2 water_dummy 3 water_ob 2 wall_water_ob 2 water_velocity 1 "
         "QVenemy_0_2f 6"},
        // The cell that goes by its place, not its letter.
        {16, 3, "?", "w_or_b_ohuda 2 water_ob 1 w_or_b_ob 1"},
        {18, 3, "t", "w_or_b_ohuda 14 w_or_b_ob 6 stage05_out_juel 21 QVenemy_0_44 4 QVenemy_0_2h 2"},
        {9, 4, "m", "fire_ohuda 2 QVenemy_0_2b 2 QVenemy_0_44 4"},
        {12, 4, "k", "water_ob 2 wall_water_ob 1 QVenemy_0_2f 2"},
        {13, 4, "i", "w_or_b_ohuda 4 w_or_b_ob 3 QVenemy_0_2d 2"},
        {16, 4, "s", "QVenemy_0_2g 1 QVenemy_0_2j 2 QVenemy_0_2l 1 QVenemy_0_2d 2"},
        {10, 5, "n", "w_or_b_ohuda 3 w_or_b_ob 2 QVenemy_0_2b 2 QVenemy_0_44 2"},
        {15, 5, "g", "QVenemy_0_2l 1 QVenemy_0_2d 2 QVenemy_0_2h 2"},
        {17, 5, "f",
         "w_or_b_ohuda 3 w_or_b_ob 3 water_dummy 3 water_ob 1 QVenemy_0_2h 4 QVenemy_0_2f 2 "
         "QVenemy_0_2b 2"},
        // The other cell that goes by its place: the trail of column 9, row 6.
        {9, 6, "%", "stage05_out_juel 33"},
        {11, 6, "o", "QVenemy_0_2a 2 QVenemy_0_00 8"},
        {14, 6, "c", "w_or_b_ohuda 1 QVenemy_0_2g 1 QVenemy_0_2d 2"},
        {15, 6, "e", "w_or_b_ohuda 2 w_or_b_ob 2 QVenemy_0_2j 1"},
        {11, 7, "+", "stage05_out_juel 31"},
        {12, 7, "b", "QVenemy_0_2b 3 QVenemy_0_44 3"},
        {9, 2, "A", "water_ob 1 stage05_out_juel 19 QVenemy_0_2f 1"},
    };
    const char* kinds[] = {
        "QVenemy_0_00",  "QVenemy_0_0a",     "QVenemy_0_2a", "QVenemy_0_2b",       "QVenemy_0_2cl",
        "QVenemy_0_2cr", "QVenemy_0_2d",     "QVenemy_0_2f", "QVenemy_0_2g",       "QVenemy_0_2h",
        "QVenemy_0_2j",  "QVenemy_0_2l",     "QVenemy_0_44", "fire_ohuda",         "gear_ob",
        "stage05_mist",  "stage05_out_juel", "switch_door",  "tolmaze_background", "w_or_b_ob",
        "w_or_b_ohuda",  "wall_water_ob",    "water_dummy",  "water_ob",           "water_velocity"};
    // The extra boss of "o", which clears that area, called already.
    onStage05 = [this] { SetProgress(242, "1"); };
    BootStage05();
    for (const Stage05CountCase& c : cases)
    {
        SCOPED_TRACE(std::string("area ") + c.letter);
        ASSERT_TRUE(Enter05(c.column, c.row, c.letter));
        EXPECT_EQ(Task05("map_change"), GameHarnessValue(1));
        const std::map<std::string, int> made = Stage05Counts(c.made);
        for (const char* kind : kinds)
        {
            const auto found = made.find(kind);
            EXPECT_EQ(CountOf(kind), found == made.end() ? 0 : found->second) << kind;
        }
    }
    // Moving within an area's cells is no change: nothing is made again.
    ASSERT_TRUE(Enter05(10, 4, "l"));
    const int gates = CountOf("fire_ohuda");
    for (int i = 0; i < 3; ++i)
    {
        HoldPlayer(CellX(10), CellY(3));
        Step();
    }
    EXPECT_EQ(Area05(), "l");
    EXPECT_EQ(Task05("map_change"), GameHarnessValue(0));
    EXPECT_EQ(CountOf("fire_ohuda"), gates);
}

// One instance an entry makes: its object, place and the settings checked on it.
struct Stage05Made
{
    const char* object;
    double x;
    double y;
    std::vector<std::pair<GameVariable, double>> settings;
};

// The listed kinds' instances, in creation order (by id), against the list.
void Stage05CheckMade(TestStage05& stage, const std::vector<Stage05Made>& expected, const std::string& area)
{
    const auto seen = stage.InstancesInCreationOrder(TestStage01::KindsOf(expected));
    ASSERT_EQ(seen.size(), expected.size()) << area;
    for (size_t i = 0; i < seen.size(); ++i)
    {
        const std::string what = area + " #" + std::to_string(i) + " " + expected[i].object;
        EXPECT_EQ(seen[i].object, expected[i].object) << what;
        // Instances that move in their first step are checked by their settings only.
        if (!std::isnan(expected[i].x))
        {
            EXPECT_EQ(seen[i].made.x, expected[i].x) << what;
            EXPECT_EQ(seen[i].made.y, expected[i].y) << what;
        }
        for (const auto& [variable, value] : expected[i].settings)
            EXPECT_EQ(Game_VarOf(seen[i].made.id, variable).Real(), value) << what;
    }
}

constexpr double STAGE05_MOVES = NAN;

struct Stage05MadeCase
{
    int column;
    int row;
    const char* letter;
    std::vector<Stage05Made> made;
};

TEST_F(Stage05Task, TheEntriesMakeTheirInstancesInOrderWithTheirSettings)
{
    const Stage05MadeCase cases[] = {
        // Gimmicks before enemies; the object's own values where the entry sets none.
        {15,
         6,
         "e",
         {
             {"w_or_b_ohuda",
              4912,
              2320,
              {{VAR_yscale, 6}, {VAR_color, 0}, {VAR_xscale, 1}, {VAR_end_piece, 1}}},
             {"w_or_b_ohuda", 5328, 2320, {{VAR_yscale, 6}, {VAR_color, 1}}},
             {"w_or_b_ob", 4864, 2384, {{VAR_nonstop, 0}}},
             {"w_or_b_ob", 5120, 2384, {{VAR_nonstop, 0}}},
             {"QVenemy_0_2j", STAGE05_MOVES, STAGE05_MOVES, {}},
         }},
        // Both floor switches find the one door.
        {15,
         2,
         "D",
         {
             {"water_ob", 4544, 1008, {{VAR_xscale, 6}, {VAR_yscale, 0.25}}},
             {"wall_water_ob", 4720, 880, {{VAR_yscale, 4}, {VAR_self_sibuki, 1}}},
             {"wall_water_ob", 4784, 880, {{VAR_yscale, 4}, {VAR_self_sibuki, 1}}},
             {"wall_water_ob", 4848, 880, {{VAR_yscale, 4}, {VAR_self_sibuki, 1}}},
             {"wall_water_ob", 4912, 880, {{VAR_yscale, 4}, {VAR_self_sibuki, 1}}},
             {"switch_door", 4512, 992, {{VAR_switch_mode, 0}, {VAR_door_posx, 4640}, {VAR_door_posy, 1024}}},
             {"switch_door",
              4640,
              1024,
              {{VAR_switch_mode, 1}, {VAR_door_posx, 4640}, {VAR_door_posy, 1024}}},
             {"switch_door", 5072, 992, {{VAR_switch_mode, 0}, {VAR_door_posx, 4640}, {VAR_door_posy, 1024}}},
         }},
        {16,
         3,
         "?",
         {
             {"w_or_b_ohuda", 5264, 1200, {{VAR_yscale, 5}, {VAR_color, 0}, {VAR_end_piece, 0}}},
             {"w_or_b_ohuda", 5616, 1200, {{VAR_yscale, 5}, {VAR_color, 1}, {VAR_end_piece, 0}}},
             {"water_ob", 5280, 1328, {{VAR_xscale, 5}, {VAR_yscale, 0.75}}},
             {"w_or_b_ob", 5664, 1200, {{VAR_nonstop, 1}}},
         }},
        // The gear turns the other way; the disguised enemy of "h" (made after the floors).
        {14,
         4,
         "h",
         {
             {"gear_ob", 4160, 1792, {{VAR_gear_size, 1}, {VAR_rot_speed, -1}}},
             {"QVenemy_0_2l", STAGE05_MOVES, STAGE05_MOVES, {}},
             {"QVenemy_0_2g", STAGE05_MOVES, STAGE05_MOVES, {{VAR_fake_number, 1}}},
         }},
        {17,
         2,
         "u",
         {{"gear_ob", 6080, 992, {{VAR_gear_size, 1}, {VAR_rot_speed, -1}}},
          {"QVenemy_0_2g", STAGE05_MOVES, STAGE05_MOVES, {{VAR_fake_number, 2}}}}},
        {14, 6, "c", {{"QVenemy_0_2g", STAGE05_MOVES, STAGE05_MOVES, {{VAR_fake_number, 0}}}}},
        // A current, still water with its surface line and bodies with their splashes.
        {14,
         3,
         "q",
         {
             {"water_velocity", 4160, 1376, {{VAR_set_xvelo, -4}, {VAR_set_xsize, 128}}},
             {"water_ob", 3904, 1312, {{VAR_xscale, 1}, {VAR_yscale, 0.5}, {VAR_shibuki_on, 16}}},
             {"water_dummy", 4032, 1312, {{VAR_xscale, 4}, {VAR_yscale, 1.5}, {VAR_suimen_on, 1}}},
             {"water_ob", 4320, 1312, {{VAR_xscale, 2}, {VAR_yscale, 1.5}, {VAR_shibuki_on, 32}}},
             {"water_dummy", 3808, 1344, {{VAR_xscale, 3.5}, {VAR_suimen_on, 0}}},
             {"water_dummy", 4288, 1344, {{VAR_xscale, 0.5}}},
             {"water_dummy", 4448, 1344, {{VAR_xscale, 3.5}}},
         }},
        {11, 3, "j", {{"fire_ohuda", 2064, 1824, {{VAR_xscale, 9}, {VAR_shutter, 1}}}}},
        // The currents run right in "p" and left in "r"; the falls of "r" differ in height.
        {12, 3, "p", {{"water_velocity", 2880, 1376, {{VAR_set_xvelo, 4}, {VAR_set_xsize, 128}}}}},
        {15,
         3,
         "r",
         {
             {"wall_water_ob", 4688, 1424, {{VAR_yscale, 5}}},
             {"wall_water_ob", 4912, 1584, {{VAR_yscale, 3}}},
             {"water_velocity", 4560, 1376, {{VAR_set_xvelo, -4}, {VAR_set_xsize, 128}}},
         }},
        {17, 5, "f", {{"water_ob", 6720, 2368, {{VAR_xscale, 2}, {VAR_yscale, 1.5}, {VAR_shibuki_on, 32}}}}},
        // The orbs of "t" that keep going in the time stop.
        {18,
         3,
         "t",
         {
             {"w_or_b_ob", 6672, 1264, {{VAR_nonstop, 1}}},
             {"w_or_b_ob", 6832, 1328, {{VAR_nonstop, 0}}},
             {"w_or_b_ob", 6832, 1584, {{VAR_nonstop, 1}}},
             {"w_or_b_ob", 6608, 1648, {{VAR_nonstop, 0}}},
             {"w_or_b_ob", 6832, 1648, {{VAR_nonstop, 0}}},
             {"w_or_b_ob", 6832, 1264, {{VAR_nonstop, 0}}},
         }},
    };
    BootStage05();
    for (const Stage05MadeCase& c : cases)
    {
        SCOPED_TRACE(std::string("area ") + c.letter);
        ASSERT_TRUE(Enter05(c.column, c.row, c.letter));
        Stage05CheckMade(*this, c.made, c.letter);
    }

    // Area "C": the backdrop, the boss and the mist, in this order (the backdrop and the mist
    // take their own places and depths from their first step on).
    ASSERT_TRUE(Enter05(16, 1, "C"));
    const auto backdrop = InstancesOf("tolmaze_background");
    const auto boss = InstancesOf("QVenemy_0_0a");
    const auto mist = InstancesOf("stage05_mist");
    ASSERT_EQ(backdrop.size(), 1u);
    ASSERT_EQ(boss.size(), 1u);
    ASSERT_EQ(mist.size(), 1u);
    EXPECT_LT(backdrop[0].id, boss[0].id);
    EXPECT_LT(boss[0].id, mist[0].id);
    EXPECT_EQ(harness.Get("tolmaze_background", "start_x"), GameHarnessValue(5760));
    EXPECT_EQ(backdrop[0].depth, 670);
    EXPECT_EQ(boss[0].x, 5936);
    EXPECT_EQ(boss[0].y, 640);
    EXPECT_EQ(boss[0].depth, 500);
    EXPECT_EQ(mist[0].y, 584);
    EXPECT_EQ(CountOf("w_or_b_ohuda"), 0) << "area c's gate is not area C's";
}

// Each gem aims at its place plus its offset; the trail is made anew on every entry.
TEST_F(Stage05Task, TheGemTrailsAimFromTheirPlacesAndComeBackWhole)
{
    BootStage05();
    // The room starts in "A": its last gem.
    ASSERT_TRUE(Enter05(9, 2, "A"));
    auto gems = InstancesOf("stage05_out_juel");
    ASSERT_EQ(gems.size(), 19u);
    std::sort(gems.begin(), gems.end(), [](const Made& a, const Made& b) { return a.id < b.id; });
    EXPECT_EQ(harness.Get("water_ob", "xscale"), GameHarnessValue(5));
    const int32_t lastA = gems.back().id;
    EXPECT_EQ(Game_BuiltinOf(lastA, BV_depth).Real(), 500);
    EXPECT_EQ(Game_VarOf(lastA, VAR_pos_x).Real(), 1324);
    EXPECT_EQ(Game_VarOf(lastA, VAR_pos_y).Real(), 468);

    // "t": 21 gems, the first aiming from (6896, 1080) at (6849, 1088); a visit elsewhere and
    // back makes 21 new ones and the gates again with the table's values, while the gate state
    // stays as it was.
    ASSERT_TRUE(Enter05(18, 3, "t"));
    gems = InstancesOf("stage05_out_juel");
    ASSERT_EQ(gems.size(), 21u);
    std::sort(gems.begin(), gems.end(), [](const Made& a, const Made& b) { return a.id < b.id; });
    EXPECT_EQ(gems[0].x, 6896);
    EXPECT_EQ(gems[0].y, 1080);
    EXPECT_EQ(Game_VarOf(gems[0].id, VAR_pos_x).Real(), 6849);
    EXPECT_EQ(Game_VarOf(gems[0].id, VAR_pos_y).Real(), 1088);
    const int32_t firstT = gems[0].id;
    harness.SetGlobal("w_or_b", 1);
    for (const Made& gem : gems)
        if (gem.id != firstT) harness.Destroy(gem.id);
    ASSERT_TRUE(Enter05(18, 2, "v"));
    EXPECT_EQ(CountOf("stage05_out_juel"), 17);
    EXPECT_EQ(CountOf("w_or_b_ohuda"), 0);
    ASSERT_TRUE(Enter05(18, 3, "t"));
    EXPECT_EQ(CountOf("stage05_out_juel"), 21);
    EXPECT_EQ(CountOf("w_or_b_ohuda"), 14);
    EXPECT_EQ(CountOf("w_or_b_ob"), 6);
    EXPECT_EQ(harness.GetGlobal("w_or_b"), GameHarnessValue(1));

    // The cell (9, 6): its trail, and nothing of it once the player walks out.
    ASSERT_TRUE(Enter05(9, 6, "%"));
    EXPECT_EQ(CountOf("stage05_out_juel"), 33);
    ASSERT_TRUE(Enter05(10, 6, "n"));
    EXPECT_EQ(CountOf("stage05_out_juel"), 0);
}

// The drop-through floors are not cleared: each entry into "c" or "h" adds six more.
TEST_F(Stage05Task, TheFloorsOfCAndHStayInTheRoom)
{
    BootStage05();
    const int before = CountOf("collision_viewout");
    ASSERT_TRUE(Enter05(14, 6, "c"));
    EXPECT_EQ(CountOf("collision_viewout"), before + 6);
    ASSERT_TRUE(Enter05(15, 6, "e"));
    EXPECT_EQ(CountOf("collision_viewout"), before + 6);
    ASSERT_TRUE(Enter05(14, 4, "h"));
    EXPECT_EQ(CountOf("collision_viewout"), before + 12);
    ASSERT_TRUE(Enter05(14, 7, "c"));
    EXPECT_EQ(CountOf("collision_viewout"), before + 18);
}

// The kinds an area change clears that no entry makes: the gimmicks' and the enemies' own
// pieces and shots, made here by hand beside the player.
TEST_F(Stage05Task, AnAreaChangeClearsTheGimmicksPiecesAndTheEnemiesShots)
{
    const char* kinds[] = {"w_or_b_col",        "fire_ohuda_par", "QVenemy_a_05",   "QVenemy_0_2e",
                           "QVenemy_0_2i",      "QVenemy_0_2k",   "QVenemy_0_2m",   "camera_bullet",
                           "komainu_bullet_ob", "hanabi",         "komainu_thunder"};
    BootStage05();
    ASSERT_TRUE(Enter05(12, 2, "y"));
    for (const char* kind : kinds)
        ASSERT_NE(harness.Create(kind, CellX(12) + 100, CellY(2)), NOONE) << kind;
    // The letter "&" makes nothing of its own.
    ASSERT_TRUE(Enter05(11, 2, "&"));
    for (const char* kind : kinds)
        EXPECT_EQ(CountOf(kind), 0) << kind;
}

// ---- The pause ----------------------------------------------------------------------------------

TEST_F(Stage05Task, ThePauseHoldsTheCountAndTheAreaChangeUntilItEnds)
{
    BootStage05();
    ASSERT_TRUE(Enter05(9, 2, "A"));
    TapPause();
    const double paused = Task05Real("room_count");
    const double round = Task05Real("stage05_round");
    for (int i = 0; i < 40; ++i)
    {
        HoldPlayer(CellX(15), CellY(6));
        Step();
    }
    EXPECT_EQ(Task05Real("room_count"), paused);
    EXPECT_EQ(Task05Real("stage05_round"), round);
    EXPECT_EQ(Area05(), "A");
    EXPECT_EQ(CountOf("w_or_b_ohuda"), 0);
    HoldPlayer(CellX(15), CellY(6));
    TapPause();
    EXPECT_EQ(Area05(), "e");
    EXPECT_EQ(Task05Real("room_count"), paused + 1);
    EXPECT_EQ(CountOf("w_or_b_ohuda"), 2);

    // Without the pause map no change is seen, and the rest of the step runs on.
    harness.Destroy(harness.FirstInstance("scroll"));
    const double count = Task05Real("room_count");
    for (int i = 0; i < 3; ++i)
    {
        HoldPlayer(CellX(14), CellY(6));
        Step();
    }
    EXPECT_EQ(Area05(), "e");
    EXPECT_EQ(CountOf("w_or_b_ohuda"), 2);
    EXPECT_EQ(Task05Real("room_count"), count + 3);
}

// ---- Every step ---------------------------------------------------------------------------------

// The petals' ids made after `after`.
int Stage05PetalsAfter(TestStage05& stage, int32_t after)
{
    int n = 0;
    for (const TestStage01::Made& petal : stage.InstancesOf("stage05_sakura_ob"))
        n += petal.id > after;
    return n;
}
int32_t Stage05LastPetal(TestStage05& stage)
{
    int32_t last = 0;
    for (const TestStage01::Made& petal : stage.InstancesOf("stage05_sakura_ob"))
        last = std::max(last, petal.id);
    return last;
}

TEST_F(Stage05Task, PetalsFallInRow1FromTheThirdStepAndGoWhenThePlayerLeaves)
{
    onStage05 = [this] { HoldPlayer(CellX(11), CellY(1)); };
    BootStage05();
    ASSERT_TRUE(harness.RunUntil([&] { return Task05Real("room_count") >= 2; }, 3, "two counted steps"));
    EXPECT_EQ(CountOf("stage05_sakura_ob"), 0) << "none before the third step";
    ASSERT_TRUE(harness.Record("instance_create_depth"));
    const double vx = harness.Get("gauge", "xx").real;
    const double vy = harness.Get("gauge", "yy").real;
    StepHeld05();
    ASSERT_EQ(Task05Real("room_count"), 3);
    // The burst of 20 and, the timer reaching 1 at once, a single one.
    EXPECT_EQ(CountOf("stage05_sakura_ob"), 21);
    for (const Made& petal : InstancesOf("stage05_sakura_ob"))
        EXPECT_EQ(petal.depth, 110);
    // The burst spreads over the view's width and its top 330 pixels; the single one comes in
    // just above the view.
    const std::vector<GameHarnessCall> made = MadeCalls(harness, "stage05_sakura_ob");
    ASSERT_EQ(made.size(), 21u);
    for (size_t i = 0; i < made.size(); ++i)
    {
        SCOPED_TRACE("petal " + std::to_string(i));
        EXPECT_GE(made[i].args[0].real, vx);
        EXPECT_LE(made[i].args[0].real, vx + 640);
        if (i + 1 < made.size())
        {
            EXPECT_GE(made[i].args[1].real, vy);
            EXPECT_LE(made[i].args[1].real, vy + 330);
        }
        else
            EXPECT_EQ(made[i].args[1].real, vy - 5);
    }
    EXPECT_EQ(Task05("sakura_first"), GameHarnessValue(1));
    EXPECT_EQ(Task05("sakura_count"), GameHarnessValue(-25));
    // Then one every 26th step.
    int32_t last = Stage05LastPetal(*this);
    StepHeld05(25);
    EXPECT_EQ(Stage05PetalsAfter(*this, last), 0);
    StepHeld05();
    EXPECT_EQ(Stage05PetalsAfter(*this, last), 1);
    EXPECT_EQ(Task05("sakura_count"), GameHarnessValue(-25));

    // In the time stop the count goes on, the timer stands and the petals stay even outside.
    harness.Set("player", "pause", 1);
    const double count = Task05Real("room_count");
    last = Stage05LastPetal(*this);
    ASSERT_TRUE(Enter05(10, 1, "z"));
    StepHeld05(30);
    EXPECT_GT(Task05Real("room_count"), count + 30);
    EXPECT_EQ(Task05("sakura_count"), GameHarnessValue(-25));
    EXPECT_EQ(Stage05PetalsAfter(*this, last), 0);
    EXPECT_GT(CountOf("stage05_sakura_ob"), 0);
    harness.Set("player", "pause", 0);
    StepHeld05();
    EXPECT_EQ(CountOf("stage05_sakura_ob"), 0);
    EXPECT_EQ(Task05("sakura_first"), GameHarnessValue(0));
    EXPECT_EQ(Task05("sakura_count"), GameHarnessValue(-25)) << "the timer keeps its value outside";

    // Back in the petal cells: a new burst, the timer going on from where it was.
    ASSERT_TRUE(Enter05(16, 1, "C"));
    EXPECT_EQ(CountOf("stage05_sakura_ob"), 20);
    EXPECT_EQ(Task05("sakura_count"), GameHarnessValue(-24));
    // Column 17 is the last of them.
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (harness.Get("scroll", "map_point_x").real == 17) return true;
            HoldPlayer(CellX(17), CellY(1));
            return false;
        },
        10, "cell (17, 1)"));
    StepHeld05();
    EXPECT_GT(CountOf("stage05_sakura_ob"), 0);
    // The timer runs by the time scale.
    harness.Set("stage05_task", "sakura_count", -25);
    harness.SetGlobal("slow_speed", 0.5);
    StepHeld05(4);
    EXPECT_EQ(Task05("sakura_count"), GameHarnessValue(-23));
    harness.SetGlobal("slow_speed", 1);
    // Row 2 below the petal cells has none.
    ASSERT_TRUE(Enter05(16, 2, "w"));
    StepHeld05();
    EXPECT_EQ(CountOf("stage05_sakura_ob"), 0);
}

struct Stage05CloudCase
{
    double slowSpeed;
    int steps;
    int clouds;
    double timer; // the low clouds' timer afterwards
};

TEST_F(Stage05Task, LowCloudsAndTheSwayCounterRunByTheTimeScaleAndHoldInTheTimeStop)
{
    const Stage05CloudCase cases[] = {{1, 40, 2, 0}, {0.5, 40, 1, 0}, {1, 19, 0, 19}};
    BootStage05();
    ASSERT_TRUE(Enter05(9, 2, "A"));
    for (const Stage05CloudCase& c : cases)
    {
        SCOPED_TRACE("slow_speed " + std::to_string(c.slowSpeed) + ", " + std::to_string(c.steps) + " steps");
        for (const Made& cloud : InstancesOf("cloud_ob"))
            harness.Destroy(cloud.id);
        harness.Set("stage05_task", "cloud_count2", 0);
        harness.SetGlobal("slow_speed", c.slowSpeed);
        const double round = Task05Real("stage05_round");
        StepHeld05(c.steps);
        EXPECT_DOUBLE_EQ(Task05Real("stage05_round"), round + c.steps * c.slowSpeed);
        const double vx = harness.Get("gauge", "xx").real;
        const double vy = harness.Get("gauge", "yy").real;
        const auto clouds = InstancesOf("cloud_ob");
        EXPECT_EQ(static_cast<int>(clouds.size()), c.clouds);
        EXPECT_DOUBLE_EQ(Task05Real("cloud_count2"), c.timer) << "the timer starts again from 0";
        int32_t newest = 0;
        for (const Made& cloud : clouds)
        {
            EXPECT_EQ(cloud.depth, 800);
            EXPECT_EQ(Game_VarOf(cloud.id, VAR_under_mode), GameValue(1));
            newest = std::max(newest, cloud.id);
        }
        // The view sways with the counter: the cloud of the last step is at this view's bottom.
        for (const Made& cloud : clouds)
        {
            if (cloud.id != newest) continue;
            EXPECT_GE(cloud.x, vx);
            EXPECT_LE(cloud.x, vx + 640);
            EXPECT_EQ(cloud.y, vy + 280);
        }
    }
    harness.SetGlobal("slow_speed", 1);

    // The time stop: no cloud, the timers and the sway counter stand, the count goes on.
    harness.Set("player", "pause", 1);
    const int clouds = CountOf("cloud_ob");
    const double timer = Task05Real("cloud_count2");
    const double round = Task05Real("stage05_round");
    const double count = Task05Real("room_count");
    StepHeld05(25);
    EXPECT_EQ(CountOf("cloud_ob"), clouds);
    EXPECT_EQ(Task05Real("cloud_count2"), timer);
    EXPECT_EQ(Task05Real("stage05_round"), round);
    EXPECT_EQ(Task05Real("room_count"), count + 25);
    harness.Set("player", "pause", 0);

    // Area "x": no clouds, the timer keeps its value.
    ASSERT_TRUE(Enter05(13, 2, "x"));
    const double held = Task05Real("cloud_count2");
    StepHeld05(25);
    EXPECT_EQ(CountOf("cloud_ob"), clouds);
    EXPECT_EQ(Task05Real("cloud_count2"), held);
}

TEST_F(Stage05Task, TheArenaOfCLocksTheViewOnceThePlayerIsFarEnoughInWithTheBossThere)
{
    BootStage05();
    ASSERT_TRUE(Enter05(16, 1, "C"));
    // Without the boss nothing locks.
    harness.Destroy(harness.FirstInstance("QVenemy_0_0a"));
    HoldPlayer(5600, CellY(1));
    StepHeld05();
    EXPECT_EQ(harness.Get("scroll", "scroll_mode"), GameHarnessValue(0));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0));
    // The boss back with a new entry: short of x 5584 nothing; at 5584 the view locks and the
    // controls are taken in that step, also in the time stop.
    ASSERT_TRUE(Enter05(16, 2, "w"));
    ASSERT_TRUE(Enter05(16, 1, "C"));
    HoldPlayer(5583, CellY(1));
    StepHeld05();
    EXPECT_EQ(harness.Get("scroll", "scroll_mode"), GameHarnessValue(0));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0));
    harness.Set("player", "pause", 1);
    HoldPlayer(5584, CellY(1));
    StepHeld05();
    EXPECT_EQ(harness.Get("scroll", "scroll_mode"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    harness.Set("player", "pause", 0);
}

// ---- The scenes ---------------------------------------------------------------------------------

class Stage05Scenes : public TestStage05
{
  public:
    std::string Music() { return harness.GetGlobal("music_play").text; }
    // Into area "C" with the arrival scene and the title behind.
    void BootIntoArena()
    {
        onStage05 = [this]
        {
            SetProgress(217, "1");
            SetProgress(232, "1");
        };
        BootStage05();
        ASSERT_TRUE(Enter05(16, 1, "C"));
    }
    // The fight's start: caption, music, marker, the boss's camera and the controls back.
    void ExpectFightStarted(double notsave)
    {
        EXPECT_EQ(Task05("ivent_bool00c"), GameHarnessValue(1));
        EXPECT_EQ(harness.Get("gauge", "boss_mode"), GameHarnessValue(1));
        EXPECT_EQ(harness.Get("gauge", "audio_name_true"), GameHarnessValue(1));
        EXPECT_EQ(Music(), "boss07");
        EXPECT_EQ(harness.GetGlobal("notsave"), GameHarnessValue(notsave));
        EXPECT_EQ(harness.Get("QVenemy_0_0a", "camera_vs"), GameHarnessValue(1));
        EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0));
        ASSERT_EQ(CountOf("patapata_anim_j"), 1);
        EXPECT_EQ(harness.Get("patapata_anim_j", "set_string"), GameHarnessValue("開始"));
        EXPECT_EQ(harness.Get("patapata_anim_j", "anim_len"), GameHarnessValue(15));
        EXPECT_EQ(harness.Get("patapata_anim_j", "timer"), GameHarnessValue(60));
    }
    static constexpr double ARENA_X = 5584;
};

TEST_F(Stage05Scenes, TheArenaOfCPansInTalksAndThenStartsTheFightOnce)
{
    BootIntoArena();
    const double y = CellY(1);
    // Short of x 5584 nothing begins.
    StepAt(ARENA_X - 1, y);
    EXPECT_EQ(Task05("ivent_bool00"), GameHarnessValue(0));
    StepAt(ARENA_X, y);
    EXPECT_EQ(Task05("ivent_bool00"), GameHarnessValue(1));
    EXPECT_EQ(Music(), "1");
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    // The pan goes one pixel a step (started here near its end); past 5700 the boss turns.
    harness.Set("scroll", "v_scrollx", 5690);
    StepAt(ARENA_X, y, 10);
    EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue(5700));
    EXPECT_EQ(harness.Get("QVenemy_0_0a", "sprite_anim"), GameHarnessValue(609));
    // The pan's end, then 30 counted steps, then the dialogue; the player may step back meanwhile.
    StepAt(ARENA_X - 100, y, 60);
    EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue(5760));
    StepAt(ARENA_X - 100, y, 29);
    EXPECT_EQ(Task05("ivent_bool00a"), GameHarnessValue(29));
    EXPECT_NE(Music(), "ivent02");
    StepAt(ARENA_X - 100, y);
    EXPECT_EQ(Music(), "ivent02");
    EXPECT_EQ(Task05("ivent_bool00b"), GameHarnessValue(0));
    ASSERT_TRUE(RunHeldAt(
        ARENA_X, y, [&] { return Task05("ivent_bool00c") == GameHarnessValue(1); }, 600, "the fight's start",
        true));
    ExpectFightStarted(7);
    // The fight camera: the view between the player and the boss, the player held inside.
    StepAt(ARENA_X, y);
    const double bossX = harness.Get("QVenemy_0_0a", "x").real;
    EXPECT_EQ(harness.Get("scroll", "v_scrollx").real, (ARENA_X + bossX) / 2);
    EXPECT_EQ(harness.Get("scroll", "wall_mode"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0)) << "the controls stay the player's";
    // Once only.
    harness.Set("input_task", "ignore_A", 1);
    StepAt(ARENA_X, y, 2);
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    EXPECT_EQ(CountOf("patapata_anim_j"), 1);
}

// A fight retried in its first (7) or its second phase (8) starts at once, the marker kept.
class Stage05RetriedFight : public Stage05Scenes, public ::testing::WithParamInterface<int>
{
};

TEST_P(Stage05RetriedFight, StartsAtOnceWithoutItsDialogue)
{
    const int notsave = GetParam();
    BootIntoArena();
    harness.SetGlobal("notsave", notsave);
    StepAt(ARENA_X, CellY(1));
    ExpectFightStarted(notsave);
    EXPECT_EQ(Task05("ivent_bool00b"), GameHarnessValue(1));
    EXPECT_EQ(harness.FirstInstance("textbox"), NOONE);
}

INSTANTIATE_TEST_SUITE_P(Notsave, Stage05RetriedFight, ::testing::Values(7, 8));

TEST_F(Stage05Scenes, TheChineseReleaseGetsItsOwnFightCaption)
{
    BootIntoArena();
    harness.SetGlobal("notsave", 8);
    harness.SetGlobal("steam_china", 1);
    StepAt(ARENA_X, CellY(1));
    ASSERT_EQ(CountOf("patapata_anim_j"), 1);
    EXPECT_EQ(harness.Get("patapata_anim_j", "set_string"), GameHarnessValue("开始"));
    harness.SetGlobal("steam_china", 0);
}

// The fight camera follows each of the stage's bosses that asks for it, and none that does not.
TEST_F(Stage05Scenes, TheBossCameraFramesEachBossThatAsksForIt)
{
    struct
    {
        const char* boss;
        bool watching;
    } const cases[] = {
        {"QVenemy_0_1a", true}, {"QVenemy_0_1a", false}, {"QVenemy_0_3a", true}, {"QVenemy_0_3a", false}};
    BootIntoArena();
    ASSERT_TRUE(Enter05(11, 2, "&"));
    const double px = CellX(11), py = CellY(2);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.boss) + (c.watching ? " watching" : " not watching"));
        const double bx = px + 200;
        const int32_t boss = harness.Create(c.boss, bx, py);
        ASSERT_NE(boss, NOONE);
        Game_SetVarOn(boss, VAR_camera_vs, c.watching ? 1 : 0);
        harness.Set("scroll", "scroll_mode", 1);
        harness.Set("scroll", "v_scrollx", 12345);
        harness.Set("scroll", "wall_mode", 0);
        StepAt(px, py);
        if (c.watching)
        {
            // (The boss has taken its first step by then, which moves it a little.)
            EXPECT_NEAR(harness.Get("scroll", "v_scrollx").real, (px + bx) / 2, 16);
            EXPECT_EQ(harness.Get("scroll", "wall_mode"), GameHarnessValue(1));
        }
        else
        {
            EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue(12345));
            EXPECT_EQ(harness.Get("scroll", "wall_mode"), GameHarnessValue(0));
        }
        harness.Destroy(boss);
    }
}

TEST_F(Stage05Scenes, AStayStartingInPlusPlaysTheArrivalThenTheMusicAndTheTitle)
{
    onStage05 = [this] { HoldPlayer(CellX(11), CellY(7)); };
    BootStage05();
    ASSERT_TRUE(Enter05(11, 7, "+"));
    EXPECT_EQ(Task05("ivent_bool01"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    ASSERT_TRUE(RunHeldAt(
        CellX(11), CellY(7), [&] { return Task05("ivent_bool01a").real >= 59; }, 70, "59 steps", false));
    EXPECT_EQ(harness.FirstInstance("textbox"), NOONE);
    StepAt(CellX(11), CellY(7));
    ASSERT_EQ(Task05("ivent_bool01a"), GameHarnessValue(60));
    EXPECT_NE(harness.FirstInstance("textbox"), NOONE);
    EXPECT_NE(Progress(232), GameHarnessValue("1"));
    ASSERT_TRUE(RunHeldAt(
        CellX(11), CellY(7), [&] { return Progress(232) == GameHarnessValue("1"); }, 600,
        "the end of the arrival", true));
    // Its end starts the count again at 10, which asks for the stage music in the same step.
    EXPECT_EQ(Task05("room_count"), GameHarnessValue(10));
    EXPECT_EQ(Music(), "bgm05");
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0));
    // The title 50 steps later.
    StepAt(CellX(11), CellY(7), 49);
    EXPECT_EQ(CountOf("patapata_anim_j"), 0);
    StepAt(CellX(11), CellY(7));
    ASSERT_EQ(CountOf("patapata_anim_j"), 1);
    EXPECT_EQ(harness.Get("patapata_anim_j", "set_string"), GameHarnessValue("紅蓮の大聖堂"));
}

TEST_F(Stage05Scenes, AStayStartingElsewhereSkipsTheArrivalForGood)
{
    BootStage05();
    ASSERT_TRUE(Enter05(9, 2, "A"));
    EXPECT_EQ(Progress(232), GameHarnessValue("1"));
    ASSERT_TRUE(harness.RunUntil([&] { return Task05Real("room_count") >= 10; }, 12, "step 10"));
    EXPECT_EQ(Music(), "bgm05");
    ASSERT_TRUE(Enter05(11, 7, "+"));
    StepHeld05(2);
    EXPECT_EQ(Task05("ivent_bool01"), GameHarnessValue(0));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0));
}

// The stand-in room 10 has no ground at the scene's place (it lies outside the room), so the
// robot's shopkeeper would never land: the test sets a landed shopkeeper beside the robot and,
// once the talk has sent her back, takes the robot away instead of waiting out its flight home.
TEST_F(Stage05Scenes, TheShopkeeperSceneOfIWaitsForTheGroundWalksThePlayerOverAndTalks)
{
    BootIntoArena();
    const double x = CellX(13);
    ASSERT_TRUE(Enter05(13, 4, "i"));
    StepAt(x, 2015);
    EXPECT_EQ(Task05("ivent_bool02"), GameHarnessValue(0));
    StepAt(x, 2016);
    EXPECT_EQ(Task05("ivent_bool02"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    EXPECT_EQ(Music(), "1");
    // In the air nothing counts and no robot comes; on the ground the first step brings it.
    harness.Set("player", "ground_D", 1);
    StepAt(x, 2016);
    EXPECT_EQ(Task05("ivent_bool02a"), GameHarnessValue(0));
    EXPECT_EQ(CountOf("tesvi_stage05_ivent_robo"), 0);
    harness.Set("player", "ground_D", 0);
    StepAt(x, 2016);
    ASSERT_EQ(CountOf("tesvi_stage05_ivent_robo"), 1);
    const Made robot = InstancesOf("tesvi_stage05_ivent_robo")[0];
    EXPECT_EQ(robot.x, 3520);
    EXPECT_EQ(robot.y, 1936);
    EXPECT_EQ(robot.depth, harness.Get("player_vision", "depth").real + 10);
    // The shopkeeper lands: the talk and its music.
    const int32_t shopkeeper = harness.Create("tesvi_stage05_ivent", 3600, 2016);
    Game_SetVarOn(shopkeeper, VAR_landing, 1);
    StepAt(x, 2016);
    EXPECT_EQ(Music(), "ivent08");
    EXPECT_NE(harness.FirstInstance("textbox"), NOONE);
    // From the 40th grounded step the player is walked to the meeting point and turned round.
    harness.Set("input_task", "v_button_right", 0);
    harness.Set("input_task", "v_button_left", 0);
    for (int i = 0; i < 40 && Task05Real("ivent_bool02a") < 39; ++i)
    {
        harness.Set("player", "ground_D", 0);
        StepAt(x, 2016);
    }
    ASSERT_EQ(Task05("ivent_bool02a"), GameHarnessValue(39));
    EXPECT_EQ(harness.Get("input_task", "v_button_right"), GameHarnessValue(0))
        << "not walked before the 40th";
    struct
    {
        double x;
        const char* button;
    } const walks[] = {{3609, "v_button_right"}, {3619, "v_button_left"}};
    for (const auto& walk : walks)
    {
        SCOPED_TRACE(walk.x);
        harness.Set("input_task", "v_button_right", 0);
        harness.Set("input_task", "v_button_left", 0);
        harness.Set("player", "ground_D", 0);
        StepAt(walk.x, 2016);
        EXPECT_EQ(harness.Get("input_task", walk.button), GameHarnessValue(1));
        EXPECT_EQ(Task05("ivent_bool02b"), GameHarnessValue(0));
    }
    // Facing left already, she is not turned.
    harness.Set("input_task", "v_button_left", 0);
    harness.Set("player", "player_dir", -1);
    StepAt(3614, 2016);
    EXPECT_EQ(harness.Get("input_task", "v_button_left"), GameHarnessValue(0));
    harness.Set("input_task", "v_button_left", 0);
    harness.Set("player", "player_dir", 1);
    StepAt(3614, 2016);
    EXPECT_EQ(Task05("ivent_bool02b"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("input_task", "v_button_left"), GameHarnessValue(1));
    // The talk's end sends the shopkeeper away; the robot's leaving ends the scene.
    ASSERT_TRUE(RunHeldAt(
        3614, 2016, [&] { return Task05("ivent_bool02c") == GameHarnessValue(1); }, 600,
        "the end of the talk", true));
    EXPECT_EQ(Music(), "0");
    EXPECT_EQ(harness.Get("tesvi_stage05_ivent", "back_on"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    // The talk, closed while the shopkeeper is still on her way back, is not opened again.
    ASSERT_TRUE(harness.Record("instance_create_depth"));
    ASSERT_TRUE(RunHeldAt(
        3614, 2016, [&] { return harness.FirstInstance("textbox") == NOONE; }, 300, "the box closed", true));
    StepAt(3614, 2016, 2);
    EXPECT_EQ(harness.FirstInstance("textbox"), NOONE);
    EXPECT_TRUE(MadeCalls(harness, "textbox").empty()) << "the talk is not opened again";
    harness.Destroy(robot.id);
    StepAt(3614, 2016);
    EXPECT_EQ(Music(), "bgm05");
    EXPECT_EQ(Progress(233), GameHarnessValue("1"));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0));
}

TEST_F(Stage05Scenes, TheExtraBossOfOClearsTheAreaPansAndComesOnceWhileTheSwitchAllowsIt)
{
    BootIntoArena();
    const double y = CellY(6);
    // With the switch off the area keeps its enemies.
    harness.SetGlobal("plus_alpha", 0);
    ASSERT_TRUE(Enter05(11, 6, "o"));
    EXPECT_EQ(CountOf("QVenemy_0_2a"), 2);
    EXPECT_EQ(CountOf("QVenemy_0_00"), 8);
    // With it on they go, with the item, in every step.
    harness.SetGlobal("plus_alpha", 1);
    harness.Create("QVitem_0_95", 2300, 2300);
    StepAt(CellX(11), y);
    EXPECT_EQ(CountOf("QVenemy_0_2a"), 0);
    EXPECT_EQ(CountOf("QVenemy_0_00"), 0);
    EXPECT_EQ(CountOf("QVitem_0_95"), 0);
    StepAt(2431, y);
    EXPECT_EQ(Task05("ivent_bool04a"), GameHarnessValue(0));
    StepAt(2432, y);
    EXPECT_EQ(Task05("ivent_bool04a"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("scroll", "scroll_mode"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    EXPECT_EQ(Music(), "1");
    // The pan, one pixel a step (started near its end), then the boss and the block.
    harness.Set("scroll", "v_scrollx", 2555);
    StepAt(2432, y, 5);
    EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue(2560));
    EXPECT_EQ(CountOf("QVenemy_0_3a"), 0);
    ASSERT_TRUE(harness.Record("instance_create_depth"));
    StepAt(2432, y);
    ASSERT_EQ(CountOf("QVenemy_0_3a"), 1);
    // The boss comes at (2688, 2368), at the player's depth + 10.
    const std::vector<GameHarnessCall> boss = MadeCalls(harness, "QVenemy_0_3a");
    ASSERT_EQ(boss.size(), 1u);
    EXPECT_EQ(boss[0].args[0].real, 2688);
    EXPECT_EQ(boss[0].args[1].real, 2368);
    EXPECT_EQ(boss[0].args[2].real, harness.Get("player", "depth").real + 10);
    EXPECT_EQ(Progress(242), GameHarnessValue("1"));
    const auto blocks = InstancesOf("boss_brock_ob");
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].x, 1952);
    EXPECT_EQ(blocks[0].y, 2432);
    EXPECT_EQ(blocks[0].depth, 100);
    EXPECT_EQ(Game_BuiltinOf(blocks[0].id, BV_image_xscale).Real(), -1);
    // Done: the block no longer runs.
    harness.Create("QVitem_0_95", 2300, 2300);
    StepAt(2432, y, 2);
    EXPECT_EQ(CountOf("QVitem_0_95"), 1);
    EXPECT_EQ(CountOf("QVenemy_0_3a"), 1);
}

// The closing scene from the second-phase boss's last dialogue, which the test opens (its
// defeat sequence opens it in the game), with the scene's own actors. The player stands right
// of the flying actor's arrival point.
TEST_F(Stage05Scenes, TheClosingSceneRunsFromTheLastDialogueToTheRoomChange)
{
    constexpr int32_t KEY_UP = 38;
    BootIntoArena();
    for (const char* builtin :
         {"audio_play_sound", "audio_pause_sound", "audio_resume_sound", "audio_stop_sound", "room_goto"})
        ASSERT_TRUE(harness.Record(builtin));
    // The boss is gone by now.
    harness.Destroy(harness.FirstInstance("QVenemy_0_0a"));
    const double px = 6300, py = CellY(1);
    const auto clock = [&] { return Task05Real("ivent_bool03b"); };
    const auto soundCalls = [&](double sound)
    {
        int n = 0;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
            n += call.args.at(0).real == sound;
        return n;
    };
    Game_Script(psl_Script_message_create, Input(), Input(), "#s66");
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return Task05("ivent_bool03a") == GameHarnessValue(1); }, 600, "#s66", true));

    // The arrival: the flying actor at 10, the view between it and the player, who turns to it.
    harness.Set("player", "player_dir", 1);
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return clock() >= 10; }, 12, "step 10", false));
    ASSERT_EQ(CountOf("tesvi_stage05_ivent_ostel"), 1);
    const Made flyer = InstancesOf("tesvi_stage05_ivent_ostel")[0];
    EXPECT_EQ(flyer.x, 6150);
    EXPECT_EQ(flyer.y, 316);
    EXPECT_EQ(flyer.depth, 420);
    // With the flying actor to her right the player is left as she is.
    harness.Set("player", "player_dir", 1);
    harness.Set("player", "fighting_pose", 1);
    StepAt(6100, py);
    EXPECT_NE(harness.Get("scroll", "v_scrollx"), GameHarnessValue((6100 + 6150) / 2));
    EXPECT_EQ(harness.Get("player", "fighting_pose"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("input_task", "v_button_left"), GameHarnessValue(0));
    harness.Set("player", "player_dir", 1);
    StepAt(px, py);
    EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue((px + 6150) / 2));
    EXPECT_EQ(harness.Get("player", "fighting_pose"), GameHarnessValue(0));
    EXPECT_EQ(harness.Get("input_task", "v_button_left"), GameHarnessValue(1));
    // The robot at 450, the other actor at 550 beyond the view's right edge.
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return clock() >= 450; }, 460, "step 450", false));
    ASSERT_EQ(CountOf("tesvi_stage05_ivent_robo"), 1);
    EXPECT_EQ(harness.Get("tesvi_stage05_ivent_robo", "back_pattern"), GameHarnessValue(1));
    const Made robot = InstancesOf("tesvi_stage05_ivent_robo")[0];
    EXPECT_EQ(robot.x, 5477);
    EXPECT_EQ(robot.depth, 410);
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return clock() >= 550; }, 110, "step 550", false));
    ASSERT_EQ(CountOf("drusk_stage05_ivent"), 1);
    EXPECT_EQ(InstancesOf("drusk_stage05_ivent")[0].x, harness.Get("gauge", "xx").real + 704);

    // The talk: the spirit, landed, opens "#s67"; its end gives the talking actor (ostel, whom
    // the flying actor has set down beside itself) its action, whose end opens "#s68".
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return Ended("#s67"); }, 900, "#s67", true));
    ASSERT_EQ(CountOf("ostel_stage05_ivent"), 1);
    const int32_t actor = harness.FirstInstance("ostel_stage05_ivent");
    StepAt(px, py);
    EXPECT_EQ(Game_BuiltinOf(actor, BV_sprite_index).Real(), 540);
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return harness.FirstInstance("textbox") == NOONE; }, 600, "the box closed", true));
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return Game_VarOf(actor, VAR_anim_stop0) == 1; }, 100, "the action's end", false));
    StepAt(px, py);
    EXPECT_EQ(Task05("ivent_bool03c"), GameHarnessValue(1));
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return Task05("ivent_bool03d") == GameHarnessValue(1); }, 600, "#s68", true));

    // The quake: at 30 the music fades, the rumble loops and the player braces; a shake every
    // fourth step, none in the time stop, which pauses the rumble.
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return Task05Real("ivent_bool03e") >= 30; }, 32, "quake 30", false));
    EXPECT_EQ(Music(), "3");
    const auto rumble = harness.Calls("audio_play_sound");
    ASSERT_FALSE(rumble.empty());
    EXPECT_EQ(rumble.back().args.at(0).real, 172);
    EXPECT_EQ(rumble.back().args.at(2).real, 1) << "looped";
    EXPECT_EQ(harness.Get("player", "fighting_pose"), GameHarnessValue(1));
    StepAt(px, py);
    EXPECT_EQ(Task05("ivent_bool03f"), GameHarnessValue(-3));
    EXPECT_NE(harness.Get("scroll", "vertical_shake").real, 0);
    harness.Set("player", "pause", 1);
    harness.Set("scroll", "vertical_shake", 0);
    StepAt(px, py, 4);
    EXPECT_EQ(harness.Get("scroll", "vertical_shake").real, 0) << "no shake in the time stop";
    EXPECT_FALSE(harness.Calls("audio_pause_sound").empty());
    EXPECT_TRUE(harness.Calls("audio_resume_sound").empty());
    harness.Set("player", "pause", 0);
    StepAt(px, py);
    EXPECT_FALSE(harness.Calls("audio_resume_sound").empty());
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return Task05Real("ivent_bool03e") >= 120; }, 100, "quake 120", false));
    EXPECT_EQ(Music(), "ivent06");

    // "#s69" ends: the departures (sound 44 at 10, 100 and 120, none at 60), "#s70" at 160.
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return Task05("ivent_bool03g") == GameHarnessValue(1); }, 600, "#s69", true));
    const int departures = soundCalls(44);
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return Task05Real("ivent_bool03h") >= 60; }, 70, "departure 60", false));
    EXPECT_EQ(harness.Get("drusk_stage05_ivent", "back_on"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("tesvi_stage05_ivent", "back_on"), GameHarnessValue(1));
    EXPECT_EQ(soundCalls(44), departures + 1);
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return Task05Real("ivent_bool03h") >= 120; }, 70, "departure 120", false));
    EXPECT_EQ(harness.Get("ostel_stage05_ivent", "back_on"), GameHarnessValue(1));
    EXPECT_EQ(soundCalls(44), departures + 3);
    // The controls are still the scene's (the boss's defeat took them) until "#s70" has ended.
    harness.Set("input_task", "ignore_A", 1);
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return Task05Real("ivent_bool03h") >= 160; }, 50, "departure 160", false));
    EXPECT_NE(harness.FirstInstance("textbox"), NOONE);
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return harness.Get("input_task", "ignore_A") == GameHarnessValue(0); }, 700, "#s70",
        true));
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return harness.FirstInstance("textbox") == NOONE; }, 600, "the box closed", true));

    // Ten first pillars, one every 31 steps while their clock is below 300.
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return Task05Real("ivent_bool03l") >= 300; }, 300, "the first pillars", false));
    EXPECT_EQ(Task05("ivent_bool03n"), GameHarnessValue(10));
    EXPECT_EQ(CountOf("stage05_ending_right"), 10);

    // Boarding: on the ground beside the flying actor the marker shows; pressing up opens "#s71".
    // The actor has flown in and landed: its x is where it came down.
    const double seat = harness.Get("tesvi_stage05_ivent_ostel", "x").real;
    // (The player's draw shows the marker and clears it, so it is looked at through the draw.)
    ASSERT_TRUE(harness.Record("draw_sprite"));
    harness.ClearCalls();
    harness.Set("player", "ground_D", 0);
    StepAt(seat + 31, py);
    EXPECT_FALSE(harness.Calls("draw_sprite").empty());
    EXPECT_EQ(Task05("ivent_bool03i"), GameHarnessValue(0));
    harness.PressKey(KEY_UP, harness.Frame() + 1);
    harness.Set("player", "ground_D", 0);
    StepAt(seat + 31, py);
    ASSERT_EQ(harness.Get("input_task", "button_up_count"), GameHarnessValue(1));
    harness.Set("player", "ground_D", 0);
    StepAt(seat + 31, py);
    ASSERT_EQ(Task05("ivent_bool03i"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    // The braced pose becomes the look up at the flying actor.
    harness.Set("player_vision", "sprite_anim", 67);
    StepAt(seat + 40, py);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim"), GameHarnessValue(68));
    ASSERT_TRUE(RunHeldAt(
        seat + 40, py, [&] { return Task05("ivent_bool03j") == GameHarnessValue(1); }, 600, "#s71", true));
    // Walked to the seat (the flying actor's x + 29): left while right of it, aboard within 4
    // pixels of it.
    harness.Set("input_task", "v_button_left", 0);
    StepAt(seat + 40, py);
    EXPECT_EQ(harness.Get("input_task", "v_button_left"), GameHarnessValue(1));
    EXPECT_EQ(Task05("ivent_bool03k"), GameHarnessValue(0));
    harness.Set("player_vision", "sprite_anim", 68);
    StepAt(seat + 33, py);
    EXPECT_EQ(Task05("ivent_bool03k"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("tesvi_stage05_ivent_ostel", "sprite_anim"), GameHarnessValue(858));
    // Its clock set to 1000, which its own step (after the controller's) runs on at once.
    EXPECT_EQ(harness.Get("tesvi_stage05_ivent_ostel", "move_count"), GameHarnessValue(1001));
    EXPECT_EQ(harness.Get("player_vision", "image_alpha"), GameHarnessValue(0));
    EXPECT_EQ(Music(), "1");

    // The flight: second pillars from 240, stones from 300, particles from 420.
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return Task05Real("ivent_bool03q") >= 300; }, 310, "the first stone", false));
    EXPECT_EQ(CountOf("stage05_ending_stone"), 1);
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return Task05Real("ivent_bool03q") >= 420; }, 430, "the flight", false));
    EXPECT_GT(CountOf("stage05_ending_right"), 10);
    EXPECT_GT(CountOf("stage05_ending_stone"), 0);
    EXPECT_EQ(CountOf("stage05_ending_par"), 1);
    EXPECT_EQ(Task05("white_count"), GameHarnessValue(0));
    // Once the flying actor has flown out of the scene: the white-out and, at 500, the room change.
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return CountOf("tesvi_stage05_ivent_ostel") == 0; }, 120, "the flying actor's end",
        false));
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return Task05Real("white_count") >= 499; }, 520, "white 499", false));
    EXPECT_TRUE(harness.Calls("room_goto").empty());
    StepAt(px, py);
    EXPECT_FALSE(harness.Calls("room_goto").empty()) << "the room changes at 500";
    ASSERT_TRUE(RunHeldAt(
        px, py, [&] { return harness.Room() == 13; }, 5, "room 13", false));
    EXPECT_EQ(harness.GetGlobal("mapchange_pos"), GameHarnessValue(1));
    const auto gotos = harness.Calls("room_goto");
    ASSERT_FALSE(gotos.empty());
    EXPECT_EQ(gotos.back().args.at(0).real, 13);
    EXPECT_FALSE(harness.Calls("audio_stop_sound").empty());
}
} // namespace
#endif
