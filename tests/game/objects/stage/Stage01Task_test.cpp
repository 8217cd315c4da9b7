// Stage 01's controller in its room: each area's enemies and gimmicks made on entry with their
// positions, depths and settings (the player's side where it decides them), and made afresh
// on coming back; the boss room's approach, pan, messages, entrance and fight start, with and
// without an earlier fight; the boss camera; the meeting with item 91 collected; the exits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "tests/support/TestStage01.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
using Stage01Task = TestStage01;

// The 16 areas with objects, entered with the player at the area's first enemy.
const std::vector<TestAreaCase>& Stage01Areas()
{
    // The first three values are the area's letter and the place to hold the player. That x also
    // decides some expected settings: "f" is entered at 3816, right of its threshold 3232, so its
    // hubs are listed with rot_speed -1, and "n" at 3584, left of 4160, so its spike maker has
    // set_dir -1. Moving a hold point across a threshold means changing those signs too. The
    // static vector outlives the call, so tests may keep pointers to its rows.
    static const std::vector<TestAreaCase> areas = {
        {"a",
         1584,
         1672,
         {
             {"QVenemy_0_18", 1584, 1672, 500, ""},
             {"QVenemy_0_18", 1232, 1672, 500, ""},
             {"QVenemy_0_18", 1728, 1672, 500, ""},
         }},
        {"b",
         3160,
         1624,
         {
             {"QVenemy_0_20", 3160, 1624, 500, ""},
             {"QVenemy_0_20", 3240, 1672, 500, ""},
             {"QVenemy_0_21", 3792, 1624, 500, ""},
             {"QVenemy_0_21", 3888, 1664, 500, ""},
             {"bat_machine_ob", 2752, 1600, 0, ""},
             {"bat_machine_ob", 3008, 1600, 0, "rot_speed=1 hane_number=2"},
             {"bat_machine_ob", 3520, 1600, 0, "rot_speed=1 hane_number=3"},
             {"bat_machine_ob", 4032, 1600, 0, "rot_speed=5 hane_number=2"},
             {"bat_machine_ob", 4288, 1600, 0, "rot_speed=5 hane_number=3"},
         }},
        {"c",
         5120,
         1512,
         {
             {"QVenemy_0_11", 5120, 1512, 500, ""},
             {"QVenemy_0_20", 4952, 1680, 500, ""},
             {"QVenemy_0_20", 5016, 1744, 500, ""},
             {"QVenemy_0_21", 5272, 1664, 500, ""},
             {"QVenemy_0_21", 5312, 1728, 500, ""},
             {"QVenemy_0_25", 5056, 1984, 500, ""},
             {"QVenemy_0_25", 5184, 1984, 500, ""},
             {"move_platform", 4896, 1760, 0, "move_array=0,64,0,0"},
             {"move_platform", 4992, 1952, 0, "move_array=0,-64,0,0"},
             {"move_platform", 5248, 1888, 0, "move_array=0,-64,0,0"},
             {"move_platform", 5344, 1760, 0, "move_array=0,64,0,0"},
         }},
        {"d",
         6096,
         1640,
         {
             {"QVenemy_0_18", 6096, 1640, 500, ""},
             {"QVenemy_0_18", 5936, 1704, 500, ""},
             {"QVenemy_0_18", 6224, 1704, 500, ""},
             {"QVenemy_0_25", 6192, 1280, 500, ""},
             {"QVenemy_0_25", 5944, 1152, 500, ""},
             {"QVenemy_0_25", 6088, 960, 500, ""},
         }},
        {"e",
         4896,
         824,
         {
             {"QVenemy_0_20", 4896, 824, 500, ""},
             {"QVenemy_0_21", 4944, 864, 500, ""},
             {"QVenemy_0_20", 4656, 1032, 500, ""},
             {"QVenemy_0_21", 4696, 1072, 500, ""},
             {"bat_machine_ob", 5120, 800, 0, "rot_speed=1 hane_number=2"},
             {"bat_machine_ob", 5120, 1184, 0, "rot_speed=-1 hane_number=2"},
             {"move_platform", 5312, 896, 0, "move_array=256,0,0,0 nonstop=1"},
             {"move_platform", 4800, 896, 0, "move_array=0,128,0,0"},
             {"move_platform", 5312, 1120, 0, "move_array=160,0,0,0 nonstop=1"},
             {"move_platform", 5568, 1280, 0, "move_array=0,-160,0,0 nonstop=1"},
             {"move_platform", 5472, 1280, 0, "move_array=-160,0,0,0 nonstop=1"},
             {"move_platform", 4672, 1280, 0, "move_array=64,0,0,0"},
             {"move_platform", 4864, 1280, 0, "move_array=64,0,0,0 nonstop=1"},
             {"QVenemy_a_00", 4608, 1344, 500, "xscale=12"},
             {"QVenemy_a_00", 5248, 1344, 500, "xscale=12"},
             {"QVenemy_a_00", 5248, 960, 500, "xscale=12"},
         }},
        {"f",
         3816,
         1256,
         {
             {"QVenemy_0_27", 3816, 1256, 500, ""},
             {"QVenemy_0_27", 3864, 1216, 500, ""},
             {"QVenemy_0_27", 3176, 1200, 500, ""},
             {"QVenemy_0_27", 3216, 1264, 500, ""},
             {"QVenemy_0_27", 2520, 1208, 500, ""},
             {"QVenemy_0_27", 2600, 1240, 500, ""},
             {"QVenemy_0_27", 2560, 1288, 500, ""},
             {"bat_machine_ob", 3520, 1376, 0, "rot_speed=-1 hane_number=2 nonstop=1"},
             {"bat_machine_ob", 2880, 1208, 0, "rot_speed=-1 hane_number=2"},
             {"bat_machine_ob", 2304, 1208, 0, "rot_speed=-1 hane_number=2 nonstop=1"},
             {"move_platform", 3968, 1296, 0, "move_array=256,0,0,0"},
             {"move_platform", 3712, 1296, 0, "move_array=-128,0,0,0"},
             {"move_platform", 3328, 1296, 0, "move_array=128,0,0,0"},
             {"move_platform", 2688, 1296, 0, "move_array=384,0,0,0 nonstop=1"},
             {"move_platform", 2176, 1296, 0, "move_array=256,0,0,0"},
             {"QVenemy_a_00", 2112, 1344, 500, "xscale=12"},
             {"QVenemy_a_00", 2624, 1344, 500, "xscale=16"},
             {"QVenemy_a_00", 3264, 1344, 500, "xscale=16"},
             {"QVenemy_a_00", 3904, 1344, 500, "xscale=12"},
         }},
        {"g",
         1744,
         1312,
         {
             {"QVenemy_0_25", 1744, 1312, 500, ""},
             {"QVenemy_0_25", 1448, 1312, 500, ""},
             {"QVenemy_0_23l", 1680, 1088, 500, ""},
             {"QVenemy_0_23l", 1648, 864, 500, ""},
             {"QVenemy_0_23r", 1440, 576, 500, ""},
         }},
        {"k",
         3408,
         2016,
         {
             {"QVenemy_0_25", 3408, 2016, 500, ""},
             {"QVenemy_0_25", 3632, 2016, 500, ""},
         }},
        {"l",
         2976,
         2112,
         {
             {"QVenemy_0_23l", 2976, 2112, 500, ""},
             {"QVenemy_0_23r", 2368, 1984, 500, ""},
             {"QVenemy_0_23r", 2144, 2240, 500, ""},
             {"QVenemy_0_23l", 2560, 2368, 500, ""},
             {"QVenemy_0_23r", 2880, 2400, 500, ""},
             {"QVenemy_0_27", 2240, 2296, 500, ""},
             {"QVenemy_0_27", 2192, 2368, 500, ""},
             {"QVenemy_0_27", 2288, 2368, 500, ""},
             {"QVenemy_0_27", 2848, 2200, 500, ""},
             {"QVenemy_0_27", 2912, 2200, 500, ""},
             {"QVenemy_0_27", 2880, 2248, 500, ""},
             {"QVenemy_0_27", 2856, 1960, 500, ""},
             {"QVenemy_0_27", 2904, 1920, 500, ""},
             {"QVenemy_0_27", 2240, 1928, 500, ""},
             {"QVenemy_0_27", 2240, 2000, 500, ""},
         }},
        {"n",
         3584,
         2320,
         {
             {"QVpoison_0_02", 3584, 2320, 500, ""},
             {"QVpoison_0_02", 3584, 2352, 500, ""},
             {"QVpoison_0_02", 4352, 2416, 500, ""},
             {"QVpoison_0_02", 4352, 2384, 500, ""},
             {"QVpoison_0_02", 4448, 2384, 500, ""},
             {"QVpoison_0_02", 4448, 2352, 500, ""},
             {"QVpoison_0_02", 4736, 2416, 500, ""},
             {"QVpoison_0_02", 4736, 2384, 500, ""},
             {"QVpoison_0_02", 4832, 2384, 500, ""},
             {"QVpoison_0_02", 4832, 2352, 500, ""},
             {"QVpoison_0_02", 4832, 2320, 500, ""},
             {"QVpoison_0_02", 3872, 2384, 500, ""},
             {"QVpoison_0_02", 3872, 2352, 500, ""},
             {"QVenemy_0_18", 3584, 2408, 500, ""},
             {"QVenemy_0_18", 4928, 2408, 500, ""},
             {"QVenemy_0_27", 3488, 2336, 500, ""},
             {"QVenemy_0_27", 3440, 2312, 500, ""},
             {"QVenemy_0_27", 4912, 2312, 500, ""},
             {"QVenemy_0_27", 4952, 2336, 500, ""},
             {"QVenemy_0_27", 4920, 2360, 500, ""},
             {"rottoge_maker", 4160, 2240, 500, "yscale=6 set_dir=-1"},
         }},
        {"o",
         5400,
         2312,
         {
             {"QVenemy_0_20", 5400, 2312, 500, ""},
             {"QVenemy_0_20", 5464, 2344, 500, ""},
             {"QVenemy_0_21", 5360, 2536, 500, ""},
             {"QVenemy_0_21", 5304, 2568, 500, ""},
             {"QVenemy_0_20", 5536, 2704, 500, ""},
             {"QVenemy_0_20", 5584, 2752, 500, ""},
             {"QVenemy_0_25", 5440, 3136, 500, ""},
             {"QVenemy_0_25", 5592, 3104, 500, ""},
         }},
        {"q",
         4064,
         3168,
         {
             {"QVenemy_0_25", 4064, 3168, 500, ""},
             {"QVenemy_0_25", 4280, 3168, 500, ""},
             {"QVenemy_0_40", 3392, 3120, 500, ""},
             {"QVenemy_0_40", 2912, 3120, 500, ""},
         }},
        {"r",
         3296,
         2600,
         {
             {"QVenemy_0_11", 3296, 2600, 500, ""},
             {"QVenemy_0_11", 3648, 2600, 500, ""},
             {"QVenemy_0_11", 4416, 2600, 500, ""},
             {"QVenemy_0_20", 4736, 2656, 500, ""},
             {"QVenemy_0_20", 4704, 2704, 500, ""},
             {"QVenemy_0_21", 4464, 2712, 500, ""},
             {"QVenemy_0_21", 4424, 2664, 500, ""},
             {"QVenemy_0_20", 4152, 2736, 500, ""},
             {"QVenemy_0_20", 4216, 2672, 500, ""},
             {"QVenemy_0_21", 3888, 2744, 500, ""},
             {"QVenemy_0_21", 3816, 2672, 500, ""},
             {"QVenemy_0_20", 3432, 2712, 500, ""},
             {"QVenemy_0_20", 3464, 2664, 500, ""},
             {"QVenemy_0_21", 3120, 2712, 500, ""},
             {"QVenemy_0_21", 3016, 2664, 500, ""},
         }},
        {"s",
         1600,
         2600,
         {
             {"QVenemy_0_11", 1600, 2600, 500, ""},
         }},
        {"t",
         808,
         2784,
         {
             {"QVenemy_0_25", 808, 2784, 500, ""},
             {"QVenemy_0_25", 1096, 2784, 500, ""},
         }},
        {"u",
         920,
         2320,
         {
             {"QVenemy_0_21", 920, 2320, 500, ""},
             {"QVenemy_0_21", 992, 2288, 500, ""},
             {"QVenemy_0_20", 992, 2168, 500, ""},
             {"QVenemy_0_20", 936, 2128, 500, ""},
         }},
    };
    return areas;
}

// The variables the areas' settings name.
GameVariable Stage01SettingVariable(const std::string& name)
{
    struct Named
    {
        const char* name;
        GameVariable variable;
    };
    // A new setting word in the area table needs a row here, or the lookup ends in a test failure.
    static const Named named[] = {{"rot_speed", VAR_rot_speed}, {"hane_number", VAR_hane_number},
                                  {"nonstop", VAR_nonstop},     {"move_array", VAR_move_array},
                                  {"xscale", VAR_xscale},       {"yscale", VAR_yscale},
                                  {"set_dir", VAR_set_dir}};
    for (const Named& n : named)
        if (name == n.name) return n.variable;
    // ADD_FAILURE records the failure without leaving the function, so a value must still be
    // returned; the variable handed back is a mere filler and the test has already failed by then.
    ADD_FAILURE() << "no setting " << name;
    return VAR_rot_speed;
}

// Checks one made instance's settings against its words.
void Stage01CheckSettings(int32_t id, const char* settings, const std::string& what)
{
    // Words are split at white space, so an empty settings text gives no words and checks nothing.
    // The first hub of "b" is such a case: its position and depth are compared, its speed is not.
    std::istringstream words(settings);
    std::string word;
    while (words >> word)
    {
        // For "move_array=0,64,0,0" the sign is found at index 10, which gives the name
        // "move_array" and the value "0,64,0,0". Each word needs its "=": without one, name and
        // value would both become the whole word.
        const size_t eq = word.find('=');
        const std::string name = word.substr(0, eq);
        const std::string value = word.substr(eq + 1);
        // The third argument tells a list from a single number by its comma: true for "0,64,0,0",
        // false for "12".
        TestStage01::ExpectSetting(Game_VarOf(id, Stage01SettingVariable(name)), value,
                                   value.find(',') != std::string::npos, what + " " + name);
    }
}

// Checks that the area's objects are there, made as its table says, and nothing else of
// those kinds.
void Stage01CheckArea(TestStage01& stage, const TestAreaCase& area)
{
    // Goes kind by kind, so the order of rows of different kinds in the table does not matter, and
    // kinds the table does not name for this area are not looked at here.
    for (const std::string& kind : TestStage01::KindsOf(area.made))
    {
        std::vector<TestAreaMade> expected;
        for (const TestAreaMade& e : area.made)
            if (kind == e.object) expected.push_back(e);
        const auto made = stage.InstancesOf(kind.c_str());
        // Equal counts are needed before the loop indexes both lists by the same i. The assertion
        // leaves this function only; the calling test goes on to its next check, with the failure
        // recorded.
        ASSERT_EQ(made.size(), expected.size()) << "area " << area.letter << " " << kind;
        for (size_t i = 0; i < made.size(); ++i)
        {
            const std::string what =
                std::string("area ") + area.letter + " " + kind + " #" + std::to_string(i);
            // The i-th instance is compared with the i-th row of its kind, so rows of one kind
            // must stay in the order in which InstancesOf returns them.
            EXPECT_EQ(made[i].x, expected[i].x) << what;
            EXPECT_EQ(made[i].y, expected[i].y) << what;
            // A platform's Create event puts it behind the player's sight object in this room;
            // a hub's and the drum's put them at depths of their own.
            double depth = expected[i].depth;
            // For these kinds the table's depth column is overruled. With player_vision at depth
            // 100, a platform is expected at 110 although its row says 0.
            if (kind == "move_platform") depth = stage.harness.Get("player_vision", "depth").real + 10;
            if (kind == "bat_machine_ob") depth = 90;
            if (kind == "rottoge_maker") depth = 500;
            EXPECT_EQ(made[i].depth, depth) << what;
            Stage01CheckSettings(made[i].id, expected[i].settings, what);
        }
    }
}

// One boot serves the whole walk through the areas, so each entry also tests the clearing of the
// area before it. An area that cannot be entered ends the test, since the later steps build on it.
TEST_F(Stage01Task, EveryAreaMakesItsObjectsOnEntryAndAfreshOnComingBack)
{
    BootStage01();
    const TestAreaCase* previous = nullptr;
    for (const TestAreaCase& area : Stage01Areas())
    {
        SCOPED_TRACE(std::string("area ") + area.letter);
        ASSERT_TRUE(EnterArea(area.letter, area.holdX, area.holdY));
        // The change flag must still be 1 when EnterArea returns. The area check that follows
        // compares exact positions, so no step may be put between the entry and the check.
        EXPECT_EQ(Task("map_change"), GameHarnessValue(1));
        Stage01CheckArea(*this, area);
        // What the last area made is gone, unless this area makes the same kinds.
        if (previous)
        {
            const std::vector<std::string> now = TestStage01::KindsOf(area.made);
            for (const std::string& kind : TestStage01::KindsOf(previous->made))
            {
                // A kind shared by both areas is skipped because the exact count in
                // Stage01CheckArea already covers it. From "b" to "c", for example, QVenemy_0_20
                // is in both tables and is skipped, while bat_machine_ob is only in that of "b"
                // and must be down to 0.
                if (std::find(now.begin(), now.end(), kind) != now.end()) continue;
                EXPECT_EQ(CountOf(kind.c_str()), 0) << kind << " of area " << previous->letter;
            }
        }
        previous = &area;
    }
    // Back to the first area: its objects made again, once each, at their places; then to the
    // second and back once more.
    const TestAreaCase& a = Stage01Areas()[0];
    const TestAreaCase& b = Stage01Areas()[1];
    // The walk above ended in "u", so the first entry into "a" is a change of area, and the visit
    // to "b" makes the second one a change as well. Objects left over from an earlier visit would
    // show up as a count that is too high.
    for (const TestAreaCase* area : {&a, &b, &a})
    {
        SCOPED_TRACE(std::string("again ") + area->letter);
        ASSERT_TRUE(EnterArea(area->letter, area->holdX, area->holdY));
        Stage01CheckArea(*this, *area);
    }
}

// The hubs' turning sides are read from the player's x when the area is entered.
struct Stage01SideCase
{
    const char* letter;
    double x;
    double y;
    const char* object;
    size_t first;                  // the first instance that gets a speed (b's first hub keeps its own)
    std::vector<double> rotSpeeds; // of the object's instances from `first` on
};

TEST_F(Stage01Task, TheHubsTurnByThePlayersSideOfTheThresholdAtEntry)
{
    // Each pair of rows stands on the two sides of a threshold, one pixel apart, and so fixes
    // which side the threshold itself belongs to. In "b" x 3520 already counts as the right side,
    // while in "e" 5120 and in "f" 3232 still count as the left. The comparisons differ from area
    // to area and cannot be made uniform without failing here.
    const Stage01SideCase cases[] = {
        {"b", 3519, 1600, "bat_machine_ob", 1, {1, 1, 5, 5}},
        {"b", 3520, 1600, "bat_machine_ob", 1, {-1, -1, -5, -5}},
        {"e", 5120, 1000, "bat_machine_ob", 0, {1, -1}},
        {"e", 5121, 1000, "bat_machine_ob", 0, {-1, 1}},
        {"f", 3232, 1250, "bat_machine_ob", 0, {1, 1, 1}},
        {"f", 3233, 1250, "bat_machine_ob", 0, {-1, -1, -1}},
    };
    BootStage01();
    for (const Stage01SideCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.letter) + " at x " + std::to_string(c.x));
        // Through an area without hubs, so that the next entry is a change.
        ASSERT_TRUE(EnterArea("a", 1584, 1672));
        ASSERT_TRUE(EnterArea(c.letter, c.x, c.y));
        const auto hubs = InstancesOf(c.object);
        // The hubs before `first` count towards the total too: "b" needs 1 + 4 = 5 hubs, as many
        // as its area table lists.
        ASSERT_EQ(hubs.size(), c.first + c.rotSpeeds.size());
        // The speeds are shifted by `first`: in "b" rotSpeeds[2], which is 5 or -5, belongs to hub
        // 3.
        for (size_t i = 0; i < c.rotSpeeds.size(); ++i)
            EXPECT_EQ(Game_VarOf(hubs[c.first + i].id, VAR_rot_speed).Real(), c.rotSpeeds[i])
                << "hub " << c.first + i;
    }
    // The spike maker of "n" points by the side too.
    for (const auto& [x, dir] : {std::pair{4159.0, -1.0}, std::pair{4160.0, 1.0}})
    {
        ASSERT_TRUE(EnterArea("a", 1584, 1672));
        ASSERT_TRUE(EnterArea("n", x, 2300));
        // With exactly one maker in the room, the FirstInstance lookup below can only mean this
        // one. The threshold 4160 itself belongs to the right side, where the direction is 1.
        ASSERT_EQ(CountOf("rottoge_maker"), 1);
        EXPECT_EQ(Game_VarOf(harness.FirstInstance("rottoge_maker"), VAR_set_dir).Real(), dir) << "x " << x;
    }
}
// ---- Boss room --------------------------------------------------------------------------

constexpr double STAGE01_BOSS_ROOM_X = 3300; // in area "i", right of the approach's x
constexpr double STAGE01_BOSS_ROOM_Y = 928;

// The helpers hold the player at one place in the boss room, because the controller's scene there
// depends on where she stands. ReadToEnd taps the confirm key on the way, whereas RunHeld passes
// false as its last argument so that waiting does not press any key.
class Stage01BossRoom : public TestStage01
{
  public:
    // Keeps the player in the boss room and taps the confirm key every third frame until the
    // message has been read to its end.
    bool ReadToEnd(const char* id)
    {
        // The 400 bounds the run, so that a message that does not end gives a failed test and not
        // an endless loop; callers wrap the result in ASSERT_TRUE.
        return RunHeldAt(
            STAGE01_BOSS_ROOM_X, STAGE01_BOSS_ROOM_Y, [&] { return Ended(id); }, 400,
            std::string("reading ") + id);
    }
    // Runs held in the boss room until `done`.
    bool RunHeld(const std::function<bool()>& done, int64_t budget, const std::string& what)
    {
        return RunHeldAt(STAGE01_BOSS_ROOM_X, STAGE01_BOSS_ROOM_Y, done, budget, what, false);
    }
    // Writes straight into the boss's own variables, which lets a test bring about a moment of the
    // entrance or the fight without playing up to it. The boss must have been made before.
    void SetBoss(const char* variable, double value) { harness.Set("QVenemy_0_12", variable, value); }

    // The fight start's effects, in the step it ran.
    void ExpectFightStarted()
    {
        // Progress entries hold text, so the comparison is with "1" in quotes, unlike the numeric
        // flags below.
        EXPECT_EQ(Progress(220), GameHarnessValue("1"));
        EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0));
        EXPECT_EQ(harness.Get("gauge", "boss_mode"), GameHarnessValue(1));
        EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("boss01"));
        EXPECT_EQ(harness.Get("gauge", "audio_name_true"), GameHarnessValue(1));
        EXPECT_EQ(harness.GetGlobal("notsave"), GameHarnessValue(2));
        const auto captions = InstancesOf("patapata_anim_j");
        // A wrong count leaves this helper at once, before captions[0] is read; the blocks are
        // then not looked at, and the calling test continues.
        ASSERT_EQ(captions.size(), 1u);
        // The caption keeps its place in the view, which may have moved by a pixel since.
        EXPECT_NEAR(captions[0].x, harness.Get("gauge", "xx").real + 320, 1);
        // The offsets 320 and 180 are half of a 640 by 360 screen, which puts the caption in the
        // middle of the view: with xx at 2880 it is expected at x 3200.
        EXPECT_NEAR(captions[0].y, harness.Get("gauge", "yy").real + 180, 1);
        EXPECT_EQ(captions[0].depth, -1000);
        EXPECT_EQ(harness.Get("patapata_anim_j", "set_string"), GameHarnessValue("開始"));
        EXPECT_EQ(harness.Get("patapata_anim_j", "anim_len"), GameHarnessValue(15));
        EXPECT_EQ(harness.Get("patapata_anim_j", "timer"), GameHarnessValue(60));
        const auto blocks = InstancesOf("boss_brock_ob");
        // The two blocks close the fight's arena on both sides. Their x values 2592 and 3808 lie
        // 608 to the left and right of 3200, where the approach's pan stops, and the left one is
        // mirrored.
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_EQ(blocks[0].x, 2592);
        EXPECT_EQ(blocks[0].y, 992);
        EXPECT_EQ(blocks[0].depth, 100);
        EXPECT_EQ(Game_BuiltinOf(blocks[0].id, BV_image_xscale).Real(), -1);
        EXPECT_EQ(blocks[1].x, 3808);
        EXPECT_EQ(blocks[1].y, 992);
        EXPECT_EQ(blocks[1].depth, 100);
        EXPECT_EQ(Game_BuiltinOf(blocks[1].id, BV_image_xscale).Real(), 1);
    }
};

// The scene is played as one chain: approach, pan, first message, boss, second message, fight,
// boss camera. Each part starts from the state the part before it left, so the parts cannot be
// reordered or run alone.
TEST_F(Stage01BossRoom, TheApproachPansTheMessagesBringTheBossAndItsEndStartsTheFight)
{
    BootStage01();
    // No title caption in the way of the fight caption.
    SetProgress(213, "1");
    ASSERT_TRUE(EnterArea("a", 1584, 1672));
    // Into the boss room on its left side first, where the camera follows the player.
    ASSERT_TRUE(EnterArea("i", 3100, STAGE01_BOSS_ROOM_Y));
    // Several steps are taken, not one, so that an approach starting late on this side would be
    // caught too.
    for (int i = 0; i < 5; ++i)
    {
        HoldPlayer(3100, STAGE01_BOSS_ROOM_Y);
        Step();
    }
    EXPECT_EQ(Task("ivent_bool00d"), GameHarnessValue(0)) << "no approach left of x 3200";
    // A known track is set first, so that the "1" expected after the step must have been written
    // by the approach itself.
    harness.SetGlobal("music_play", "bgm01");
    HoldPlayer(STAGE01_BOSS_ROOM_X, STAGE01_BOSS_ROOM_Y);
    harness.Set("player", "player_dir", 1);
    Step();
    EXPECT_EQ(harness.Get("scroll", "scroll_mode"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("1"));
    EXPECT_EQ(Task("ivent_bool00d"), GameHarnessValue(1));

    // The camera target moves right by 1 a step up to 3200.
    const double panned = harness.Get("scroll", "v_scrollx").real;
    // If the target were already at 3200 there would be no pan to watch, and the steps below would
    // expect values past its end.
    ASSERT_LT(panned, 3200);
    for (int i = 1; i <= 3; ++i)
    {
        HoldPlayer(STAGE01_BOSS_ROOM_X, STAGE01_BOSS_ROOM_Y);
        Step();
        EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue(panned + i));
    }
    // Skips the long middle of the pan and watches its end: from 3190 it takes ten steps, 3191 to
    // 3200. The message is still closed in the step that reaches 3200 and opens in the following
    // one.
    harness.Set("scroll", "v_scrollx", 3190);
    for (double expected = 3191; expected <= 3200; ++expected)
    {
        HoldPlayer(STAGE01_BOSS_ROOM_X, STAGE01_BOSS_ROOM_Y);
        Step();
        EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue(expected));
        EXPECT_EQ(BoxMessage(), "") << "no message during the pan";
    }
    // At 3200 the message opens and the player turns to the left.
    HoldPlayer(STAGE01_BOSS_ROOM_X, STAGE01_BOSS_ROOM_Y);
    // Turned to the right by hand, so that the -1 found after the step shows that the scene turned
    // her.
    harness.Set("player", "player_dir", 1);
    Step();
    EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue(3200));
    EXPECT_EQ(BoxMessage(), "#s18");
    EXPECT_EQ(Task("ivent_bool00c"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("player", "player_dir"), GameHarnessValue(-1));
    EXPECT_EQ(harness.Get("input_task", "v_button_left"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("player", "fighting_pose"), GameHarnessValue(1));
    // The boss must not be there while the first message is open; it is made after the reading.
    EXPECT_EQ(CountOf("QVenemy_0_12"), 0);

    // The boss comes once the box has gone.
    ASSERT_TRUE(ReadToEnd("#s18"));
    ASSERT_TRUE(RunHeld([&] { return CountOf("QVenemy_0_12") > 0; }, 30, "the boss"));
    const auto bosses = InstancesOf("QVenemy_0_12");
    ASSERT_EQ(bosses.size(), 1u);
    EXPECT_EQ(bosses[0].x, 3744);
    EXPECT_EQ(bosses[0].y, 928);
    EXPECT_EQ(bosses[0].depth, 0);
    EXPECT_EQ(BoxMessage(), "") << "#s18 opens once";

    // The entrance over, its count brings the music and the second message: the boss counts
    // the steps since its landing, and its step comes before the controller's.
    SetBoss("camera_vs", 0);
    SetBoss("appearance", 1);
    // The boss adds its step before the controller looks, so the 0 written here is seen as 1,
    // which starts the music but opens no message yet.
    SetBoss("message_interval", 0);
    HoldPlayer(STAGE01_BOSS_ROOM_X, STAGE01_BOSS_ROOM_Y);
    Step();
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("ivent02"));
    EXPECT_EQ(BoxMessage(), "");
    // Seen as 30 by the controller in the same way, the count at which the second message opens.
    // Writing 30 here would have it see 31.
    SetBoss("message_interval", 29);
    HoldPlayer(STAGE01_BOSS_ROOM_X, STAGE01_BOSS_ROOM_Y);
    Step();
    EXPECT_EQ(BoxMessage(), "#s19");
    EXPECT_EQ(Task("ivent_bool00b"), GameHarnessValue(1));
    // Puts the count beyond the one that opened the message, before the many steps of the reading.
    SetBoss("message_interval", 31);
    EXPECT_EQ(CountOf("boss_brock_ob"), 0);

    // Its end starts the fight, once.
    ASSERT_TRUE(ReadToEnd("#s19"));
    HoldPlayer(STAGE01_BOSS_ROOM_X, STAGE01_BOSS_ROOM_Y);
    Step();
    ExpectFightStarted();
    HoldPlayer(STAGE01_BOSS_ROOM_X, STAGE01_BOSS_ROOM_Y);
    // A fight start that ran again in these steps would add two more blocks each time, so the
    // count of 2 shows that it ran once.
    Step(3);
    EXPECT_EQ(CountOf("boss_brock_ob"), 2);

    // The boss camera: the midpoint of player and boss, the player kept in the view.
    SetBoss("camera_vs", 1);
    HoldPlayer(3400, STAGE01_BOSS_ROOM_Y);
    // Cleared first, so that the 1 expected below must come from the boss camera's step.
    harness.Set("scroll", "wall_mode", 0);
    Step();
    // The boss's x is read after the step because the boss moves before the controller computes
    // the camera. With the boss at 3744 the target would be (3400 + 3744) / 2 = 3572.
    const double bossX = harness.Get("QVenemy_0_12", "x").real;
    EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue((3400 + bossX) / 2.0));
    EXPECT_EQ(harness.Get("scroll", "wall_mode"), GameHarnessValue(1));
    // A locked camera is left alone.
    harness.Set("stage01_task", "window_lock", 1);
    // 3000 is far from the midpoint, so a camera that still followed would be noticed.
    harness.Set("scroll", "v_scrollx", 3000);
    HoldPlayer(3400, STAGE01_BOSS_ROOM_Y);
    Step();
    EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue(3000));
}

TEST_F(Stage01BossRoom, AfterAnEarlierFightTheMessagesAreSkipped)
{
    BootStage01();
    SetProgress(213, "1");
    // This is the value a fight start leaves in notsave, set here before the boss room is entered.
    // The later check of notsave in ExpectFightStarted is therefore already met; the other effects
    // are what this test proves.
    harness.SetGlobal("notsave", 2);
    ASSERT_TRUE(EnterArea("a", 1584, 1672));
    // The camera target already at 3200: no pan, the boss at once.
    harness.Set("scroll", "v_scrollx", 3200);
    ASSERT_TRUE(EnterArea("i", STAGE01_BOSS_ROOM_X, STAGE01_BOSS_ROOM_Y));
    EXPECT_EQ(BoxMessage(), "");
    // Unlike in the full scene, the boss is already there when the entry returns, with no message
    // read before it.
    EXPECT_EQ(CountOf("QVenemy_0_12"), 1);
    EXPECT_EQ(CountOf("boss_brock_ob"), 0);
    SetBoss("camera_vs", 0);
    SetBoss("message_interval", 0);
    // With the entrance marked as over, the very next step starts the fight; the count does not
    // have to reach 30 as it does for the second message.
    SetBoss("appearance", 1);
    HoldPlayer(STAGE01_BOSS_ROOM_X, STAGE01_BOSS_ROOM_Y);
    Step();
    EXPECT_EQ(BoxMessage(), "") << "no #s19 with notsave 2";
    ExpectFightStarted();
    // The scene is over for this save: the boss's going brings nothing back.
    harness.Destroy(harness.FirstInstance("QVenemy_0_12"));
    // Gives the controller several steps in which it could bring the boss back or add blocks. The
    // two blocks of the fight stay although the boss is gone.
    for (int i = 0; i < 5; ++i)
    {
        HoldPlayer(STAGE01_BOSS_ROOM_X, STAGE01_BOSS_ROOM_Y);
        Step();
    }
    EXPECT_EQ(CountOf("QVenemy_0_12"), 0);
    EXPECT_EQ(CountOf("boss_brock_ob"), 2);
}
// ---- Meeting ----------------------------------------------------------------------------

// Element 91 as item 91 leaves it, or not collected, and where in area "i" the player enters.
struct Stage01MeetingCase
{
    // Also becomes the last part of the test's name, so it must be unique among the cases and hold
    // only letters, digits or underscores.
    const char* name;
    const char* item;
    double x;
    bool meets;
};
// Each case is a test of its own with a new fixture, so no progress entry or event from one case
// reaches the next.
class Stage01Meeting : public TestStage01, public ::testing::WithParamInterface<Stage01MeetingCase>
{
};

TEST_P(Stage01Meeting, StartsOnceLeftOfTheBossRoomOnlyWithItem91)
{
    const Stage01MeetingCase& c = GetParam();
    {
        SCOPED_TRACE(std::string("element 91 ") + c.item);
        // The hook runs during the boot, so both entries are in place before the player is taken
        // to area "i". The case is captured by value, so the stored hook does not depend on the
        // local reference.
        onStage = [this, c]
        {
            SetProgress(91, c.item);
            SetProgress(213, "1");
        };
        BootStage01();
        ASSERT_TRUE(EnterArea("a", 1584, 1672));
        harness.SetGlobal("music_play", "bgm01");
        harness.Set("player", "player_dir", 1);
        ASSERT_TRUE(EnterArea("i", c.x, 928));
        // Without a meeting the test ends here. The input must still be free, which at x 3200 also
        // shows that the boss room's approach, which locks it, has not begun there either.
        if (!c.meets)
        {
            EXPECT_EQ(CountOf("tesvi_stage01_ivent"), 0);
            EXPECT_NE(Progress(222), GameHarnessValue("1"));
            EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0));
            return;
        }
        const auto events = InstancesOf("tesvi_stage01_ivent");
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].x, 3600);
        EXPECT_EQ(events[0].y, 700);
        EXPECT_EQ(events[0].depth, 0);
        EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("1"));
        EXPECT_EQ(Progress(222), GameHarnessValue("1"));
        EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
        EXPECT_EQ(harness.Get("player", "player_dir"), GameHarnessValue(-1));
        EXPECT_EQ(harness.Get("scroll", "scroll_mode"), GameHarnessValue(1));

        // Once: gone, it is not made again.
        harness.Destroy(events[0].id);
        // The track is put back so that a second start, which would write "1" again, is seen even
        // if its event object were missed.
        harness.SetGlobal("music_play", "bgm01");
        for (int i = 0; i < 3; ++i)
        {
            HoldPlayer(3100, 928);
            Step();
        }
        EXPECT_EQ(CountOf("tesvi_stage01_ivent"), 0);
        EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("bgm01"));
    }
}

INSTANTIATE_TEST_SUITE_P(Item91, Stage01Meeting,
                         ::testing::Values(Stage01MeetingCase{"NotCollected", "0", 3100, false},
                                           Stage01MeetingCase{"Collected", "91", 3100, true},
                                           // At x 3200 itself: not left of it.
                                           Stage01MeetingCase{"CollectedAtTheEdge", "91", 3200, false}),
                         [](const ::testing::TestParamInfo<Stage01MeetingCase>& info)
                         { return info.param.name; });

TEST_F(Stage01Task, TheMeetingCameraFollowsTheMidpointWhileTheEventAsks)
{
    onStage = [this] { SetProgress(213, "1"); };
    BootStage01();
    // The event is made by hand at the place the meeting uses, so the camera is tested without
    // playing the meeting up to it.
    const int32_t event = harness.Create("tesvi_stage01_ivent", 3600, 700);
    harness.Set("scroll", "scroll_mode", 1);
    harness.Set("scroll", "wall_mode", 0);
    struct Case
    {
        double cameraVs;
        double lock;
        bool follows;
    };
    // The camera follows only in the first case, with the event asking and the window unlocked:
    // player at 3000 and event at 3600 give (3000 + 3600) / 2 = 3300. In the other two the target
    // stays at the 1000 written before the step.
    for (const Case& c : {Case{1, 0, true}, Case{0, 0, false}, Case{1, 1, false}})
    {
        Game_SetVarOn(event, VAR_camera_vs, c.cameraVs);
        harness.Set("stage01_task", "window_lock", c.lock);
        harness.Set("scroll", "v_scrollx", 1000);
        HoldPlayer(3000, 928);
        Step();
        EXPECT_EQ(harness.Get("scroll", "v_scrollx"), GameHarnessValue(c.follows ? 3300 : 1000))
            << "camera_vs " << c.cameraVs << " lock " << c.lock;
        // The meeting's camera leaves wall_mode alone, whereas the boss camera sets it to 1.
        EXPECT_EQ(harness.Get("scroll", "wall_mode"), GameHarnessValue(0));
    }
}

// ---- Exits ------------------------------------------------------------------------------

TEST_F(Stage01Task, EachExitStartsTheFadeToItsRoomInEveryStepThePlayerStaysInIt)
{
    struct Case
    {
        double x;
        double y;
        int room;
        int entry;
    };
    BootStage01();
    for (const Case& c : {Case{574, 1662, 5, 1}, Case{5823, 2048, 7, 0}, Case{1984, 544, 9, 1}})
    {
        SCOPED_TRACE("exit at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
        harness.Set("stage_task", "blackfade", 0);
        // -1 is none of the rooms in the cases, so the room number found later must have been
        // written by the exit.
        harness.Set("stage_task", "goto_room", -1);
        harness.Set("input_task", "ignore_A", 0);
        harness.SetGlobal("music_play", "bgm01");
        // Set to the opposite of what is expected, 0 for entry 1 and 1 for entry 0, so that a
        // value left from before cannot pass.
        harness.SetGlobal("mapchange_pos", 1 - c.entry);
        // Just inside the circle, then twice more.
        for (int i = 0; i < 3; ++i)
        {
            HoldPlayer(c.x + 20, c.y);
            Step();
            EXPECT_EQ(harness.Get("stage_task", "blackfade"), GameHarnessValue(1));
            EXPECT_EQ(harness.Get("stage_task", "goto_room"), GameHarnessValue(c.room));
            EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("3"));
            EXPECT_EQ(harness.GetGlobal("mapchange_pos"), GameHarnessValue(c.entry));
            EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
            // Track and input lock are undone after each step, so the next round passes only if
            // the exit writes them again. The fade flag and the room are not undone and are
            // checked only for staying as they are.
            harness.SetGlobal("music_play", "bgm01");
            harness.Set("input_task", "ignore_A", 0);
        }
        // Far from the circle nothing is asked.
        harness.Set("stage_task", "blackfade", 0);
        // 20 to the right of the centre is inside the circle and 200 is outside it. The track is
        // still the "bgm01" put back by the last round.
        HoldPlayer(c.x + 200, c.y);
        Step();
        EXPECT_EQ(harness.Get("stage_task", "blackfade"), GameHarnessValue(0));
        EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("bgm01"));
    }
}
TEST_F(Stage01Task, StayingInTheUpperExitFadesOutOnceAndRoomNineTakesThePlayerAtItsEntrance)
{
    BootStage01({"room_goto"});
    // Calls up to this frame belong to the boot; the count below takes later ones only.
    const int64_t arrived = harness.Frame();
    // Held in the exit's circle from the first step to the room change.
    double entry = -1;
    // The condition also does the work between steps. It tests the room first, so after the change
    // neither the entry nor the player is touched, and `entry` keeps the last value seen in the
    // old room.
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (harness.Room() != STAGE01_ROOM) return true;
            entry = harness.GetGlobal("mapchange_pos").real;
            HoldPlayer(1984, 544);
            return false;
        },
        120, "the fade to room 9"));
    EXPECT_EQ(harness.Room(), 9);
    std::vector<GameHarnessCall> gotos;
    for (const GameHarnessCall& call : harness.Calls("room_goto"))
        if (call.frame > arrived) gotos.push_back(call);
    // Although the exit repeats its request in every step she stays in the circle, the room change
    // itself must be called a single time.
    ASSERT_EQ(gotos.size(), 1u);
    EXPECT_EQ(gotos[0].args[0], GameHarnessValue(9));
    EXPECT_EQ(entry, 1) << "the entry point the room was left with";
    // Placed by the arrival in the first step, then its own step's fall.
    Step();
    // The x is compared exactly, the y within 1 because the step already includes some fall.
    EXPECT_EQ(harness.Get("player", "x"), GameHarnessValue(1280));
    EXPECT_NEAR(harness.Get("player", "y").real, 3808, 1);
}
} // namespace
#endif
