// Stage 04's controller in its room: what each area makes on entry (enemies, the boss arena's
// set pieces at the view corner, the mechanisms with their settings) and what an area change
// clears; the two cloud streams by the time scale, held in the arena and in the time stop;
// the step count and the pause; the draw-begin parallax.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestMadeCalls.h"
#include "tests/support/TestStage04.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
using Stage04Task = TestStage04;

// The number of instances of each kind an area's entry makes.
struct Stage04CountCase
{
    // The letter names the area in failure messages, and the whole value is handed to Enter04 to
    // go there.
    TestStage04::Area area;
    // Holds just the kinds with a count above zero. A listed kind is compared only if it is also
    // in the test's kinds array, so a new name here has to be added there too.
    std::map<std::string, int> made;
};

// Boots the stage once and walks through the areas in table order. The counts therefore cover
// clearing as well as making: "f" makes two move_platform and "g" lists none, so the entry into
// "g" must bring that count back to 0.
TEST_F(Stage04Task, EachAreaMakesItsKindsOnEntry)
{
    const Stage04CountCase cases[] = {
        {{"b", 2240, 3420}, {{"QVenemy_0_87", 3}, {"QVenemy_0_93", 4}}},
        {{"f", 960, 1980},
         {{"QVenemy_0_90", 2}, {"QVenemy_a_04", 2}, {"move_platform", 2}, {"QVenemy_a_00", 1}}},
        {{"g", 1600, 1980},
         {{"QVenemy_0_11", 2},
          {"QVenemy_0_88", 4},
          {"QVenemy_0_50", 3},
          {"QVenemy_0_85l", 2},
          {"QVenemy_0_84", 2}}},
        {{"h", 4160, 1620},
         {{"QVenemy_0_85l", 1}, {"QVenemy_0_81", 2}, {"QVenemy_0_87", 2}, {"move_platform", 1}}},
        {{"j", 6080, 1620}, {{"QVenemy_0_93", 3}, {"QVenemy_0_84", 1}, {"move_platform", 2}}},
        {{"m", 6720, 1260},
         {{"QVenemy_0_93", 3}, {"QVenemy_0_90", 1}, {"QVenemy_0_81", 3}, {"move_platform", 1}}},
        {{"o", 5440, 1260}, {{"QVenemy_0_88", 2}, {"QVenemy_0_93", 2}, {"QVenemy_0_85r", 1}}},
        {{"p", 4800, 900}, {{"QVenemy_0_50", 1}, {"QVenemy_0_88", 1}, {"QVenemy_0_85l", 1}}},
        {{"r", 2880, 1260},
         {{"QVenemy_0_90", 2},
          {"QVenemy_0_85r", 1},
          {"QVenemy_0_85l", 1},
          {"QVenemy_a_04", 4},
          {"move_platform", 3},
          {"QVenemy_a_00", 4}}},
        {{"s", 1600, 1260},
         {{"QVenemy_0_90", 2},
          {"QVenemy_0_27", 6},
          {"QVenemy_a_04", 18},
          {"move_platform", 3},
          {"QVenemy_a_00", 1}}},
        {{"t", 960, 1260}, {{"move_platform", 2}, {"QVenemy_a_00", 1}}},
        {{"u", 3520, 540}, {{"QVenemy_0_49", 6}, {"QVenemy_0_93", 2}, {"QVenemy_0_50", 1}}},
        {{"v", 2240, 900}, {{"QVenemy_0_50", 1}, {"QVenemy_0_85r", 1}}},
        {TestStage04::START,
         {{"QVenemy_0_50", 1}, {"QVenemy_0_81", 1}, {"QVenemy_0_84", 1}, {"QVenemy_0_85r", 1}}},
        // A letter without blocks makes nothing.
        {{"k", 4800, 1980}, {}},
    };
    // Each of these is counted in every area, whether or not the case lists it. The last three,
    // bat_machine_ob, water_ob and stone_ob, appear in no case, so they are expected at 0
    // throughout.
    const char* kinds[] = {
        "QVenemy_0_11",  "QVenemy_0_27",  "QVenemy_0_49", "QVenemy_0_50",   "QVenemy_0_81", "QVenemy_0_84",
        "QVenemy_0_85l", "QVenemy_0_85r", "QVenemy_0_87", "QVenemy_0_88",   "QVenemy_0_90", "QVenemy_0_93",
        "QVenemy_a_04",  "move_platform", "QVenemy_a_00", "bat_machine_ob", "water_ob",     "stone_ob"};
    BootStage04();
    for (const Stage04CountCase& c : cases)
    {
        SCOPED_TRACE(std::string("area ") + c.area.letter);
        ASSERT_TRUE(Enter04(c.area));
        // The controller starts with map_change at 0, as TheCreateSetsItsStartValues checks, so
        // the 1 here comes from the stage having run since.
        EXPECT_EQ(Task04("map_change"), GameHarnessValue(1));
        for (const char* kind : kinds)
        {
            const auto found = c.made.find(kind);
            // A kind the case leaves out means 0, not "unchecked". The start area, for example,
            // must have no move_platform.
            EXPECT_EQ(CountOf(kind), found == c.made.end() ? 0 : found->second) << kind;
        }
    }
}

// One made instance: object, position and its settings as "name=value" words (a list is
// "name=a,b", a built-in's value "@name=v").
struct Stage04Made
{
    const char* object;
    // NaN in x or y leaves that coordinate unchecked, for pieces that move as soon as they exist.
    double x;
    double y;
    // Only the settings named here are compared. An empty string checks none, and a setting left
    // out of a row may have any value.
    const char* settings;
};

// Turns a setting's written name into the variable that Game_VarOf reads. A new setting word in
// the tables needs an entry here first. Built-ins such as "@image_yscale" are not looked up here,
// as Stage04CheckSettings handles them itself.
GameVariable Stage04SettingVariable(const std::string& name)
{
    struct Named
    {
        const char* name;
        GameVariable variable;
    };
    static const Named named[] = {
        {"obu_number", VAR_obu_number}, {"move_array", VAR_move_array},   {"on_off", VAR_on_off},
        {"nonstop", VAR_nonstop},       {"on_count", VAR_on_count},       {"reverse", VAR_reverse},
        {"green", VAR_green},           {"xscale", VAR_xscale},           {"yscale", VAR_yscale},
        {"rot_speed", VAR_rot_speed},   {"hane_number", VAR_hane_number}, {"image", VAR_image},
        {"start_x", VAR_start_x},
    };
    for (const Named& n : named)
        if (name == n.name) return n.variable;
    // The failure is recorded without stopping the test, so some valid variable still has to be
    // returned. The comparison that follows for this name means nothing.
    ADD_FAILURE() << "no setting " << name;
    return VAR_obu_number;
}

// Splits the settings at white space and each word at its first "=", then compares one variable
// per word. "obu_number=1 move_array=0,0" gives two checks, the second against the list 0,0.
// Values must contain no spaces, and each word needs its "=".
void Stage04CheckSettings(int32_t id, const std::string& settings, const std::string& what)
{
    std::istringstream words(settings);
    std::string word;
    while (words >> word)
    {
        const size_t eq = word.find('=');
        const std::string name = word.substr(0, eq);
        const std::string value = word.substr(eq + 1);
        // A built-in is read through Game_BuiltinOf, not Game_VarOf, so it leaves the loop body
        // before the name lookup, which would report it as unknown.
        if (name == "@image_yscale")
        {
            EXPECT_EQ(Game_BuiltinOf(id, BV_image_yscale).Real(), std::stod(value)) << what;
            continue;
        }
        // A comma marks a value as a list. on_off is treated as a list by name as well, because
        // area "r" gives it a single element, "on_off=0", with no comma to show it.
        TestStage01::ExpectSetting(Game_VarOf(id, Stage04SettingVariable(name)), value,
                                   value.find(',') != std::string::npos || name == "on_off",
                                   what + " " + name);
    }
}

// The area's instances of the listed kinds, in creation order (by id), against the list.
void Stage04CheckMade(TestStage04& stage, const std::vector<Stage04Made>& expected, const std::string& area)
{
    // Only kinds that occur in the expected list are fetched, so a case may describe part of an
    // area: "s" lists its three move_platform here and says nothing of its 18 orbs. Once a kind is
    // listed, all its instances must be listed, or the sizes differ.
    const auto seen = stage.InstancesInCreationOrder(TestStage01::KindsOf(expected));
    // Guards the indexing below. A failed ASSERT returns from this helper only, so the calling
    // test goes on with its next check.
    ASSERT_EQ(seen.size(), expected.size()) << area;
    for (size_t i = 0; i < seen.size(); ++i)
    {
        const std::string what = area + " #" + std::to_string(i) + " " + expected[i].object;
        EXPECT_EQ(seen[i].object, expected[i].object) << what;
        // NaN compares unequal to everything, itself included, so an unchecked coordinate has to
        // be skipped instead of compared.
        if (!std::isnan(expected[i].x))
        {
            EXPECT_EQ(seen[i].made.x, expected[i].x) << what;
        }
        if (!std::isnan(expected[i].y))
        {
            EXPECT_EQ(seen[i].made.y, expected[i].y) << what;
        }
        Stage04CheckSettings(seen[i].made.id, expected[i].settings, what);
    }
}

struct Stage04MadeCase
{
    TestStage04::Area area;
    // The rows stand in creation order, since row i is compared with the i-th instance by id.
    std::vector<Stage04Made> made;
};

// Checks place, order and settings, where the count test looks at numbers alone. Moving a row
// within a case changes what is tested, even if the set of rows stays the same.
TEST_F(Stage04Task, TheAreasMakeEnemiesThenMechanismsWithTheirSettingsInOrder)
{
    // The order is not that of obu_number: "e" makes orbs 8 and 9 before 6 and 7, and "r" makes 16
    // and 17 before 14 and 15. In the pairs that have an on_off, it is written on the first orb
    // only, and the second row leaves it unchecked.
    const Stage04MadeCase cases[] = {
        {TestStage04::AREA_C,
         {
             {"QVenemy_0_93", 784, 3488, ""},
             {"QVenemy_0_93", 976, 3488, ""},
             {"QVenemy_0_93", 1056, 3488, ""},
             {"QVenemy_0_85r", 816, 3136, ""},
             {"QVenemy_0_85r", 816, 2752, ""},
             {"QVenemy_a_04", 848, 2832, "obu_number=0 move_array=0,0 on_off=60,60"},
             {"QVenemy_a_04", 1072, 2832, "obu_number=1 move_array=0,0"},
             {"move_platform", 832, 3392, "move_array=128,0,0,0"},
             {"move_platform", 960, 3168, "move_array=0,128,0,0"},
             {"move_platform", 960, 3104, "move_array=0,-128,0,0 nonstop=1"},
             {"move_platform", 960, 2784, "move_array=0,128,0,0 nonstop=1"},
         }},
        {TestStage04::AREA_D,
         {
             {"QVenemy_a_04", 1920, 2992, "obu_number=10 move_array=0,0 on_off=120,120"},
             {"QVenemy_a_04", 1920, 3136, "obu_number=11 move_array=0,0"},
         }},
        {{"e", 1600, 2340},
         {
             {"QVenemy_a_04", 1584, 2576, "obu_number=2 move_array=32,0,0,0 on_off=90,90"},
             {"QVenemy_a_04", 1616, 2768, "obu_number=3 move_array=-32,0,0,0"},
             {"QVenemy_a_04", 2176, 2544, "obu_number=4 move_array=0,32,0,0 on_off=180,180 nonstop=1"},
             {"QVenemy_a_04", 2304, 2576, "obu_number=5 move_array=0,-32,0,0"},
             {"QVenemy_a_04", 1680, 2224, "obu_number=8 move_array=0,0 on_off=90,90 nonstop=1"},
             {"QVenemy_a_04", 1680, 2352, "obu_number=9 move_array=0,0 nonstop=1"},
             {"QVenemy_a_04", 1424, 2224, "obu_number=6 move_array=0,0 on_off=75,75 nonstop=1"},
             {"QVenemy_a_04", 1424, 2352, "obu_number=7 move_array=0,0 nonstop=1"},
             {"move_platform", 1504, 2720, "move_array=192,0,0,0 reverse=1"},
             {"move_platform", 2240, 2656, "move_array=0,-128,0,0 green=1"},
             {"move_platform", 2240, 2336, "move_array=0,128,0,0 green=1"},
             {"move_platform", 1600, 2368, "move_array=-80,0,0,0"},
             {"QVenemy_a_00", 1440, 2784, "xscale=10"},
             {"QVenemy_a_00", 2080, 2784, "xscale=10"},
             {"QVenemy_a_00", 1824, 2464, "xscale=6"},
             {"bat_machine_ob", 1920, 2384, "rot_speed=-2 hane_number=3 reverse=1 image=1"},
             {"bat_machine_ob", 1920, 2688, "rot_speed=1 hane_number=3 green=1 image=1"},
         }},
        {{"r", 2880, 1260},
         {
             {"QVenemy_a_04", 2888, 1392, "obu_number=16 move_array=16,0,0,0 on_off=0"},
             {"QVenemy_a_04", 2992, 1392, "obu_number=17 move_array=16,0,0,0"},
             {"QVenemy_a_04", 2768, 1536, "obu_number=14 move_array=-16,0,0,0 on_off=0"},
             {"QVenemy_a_04", 2872, 1536, "obu_number=15 move_array=-16,0,0,0"},
             {"QVenemy_a_00", 3264, 1728, "xscale=13 @image_yscale=1"},
             {"QVenemy_a_00", 2624, 1728, "xscale=16"},
             {"QVenemy_a_00", 3104, 1344, "xscale=6"},
             {"QVenemy_a_00", 3152, 1248, "xscale=3 @image_yscale=-1"},
         }},
        {{"i", 4800, 1620},
         {
             {"wall_water_ob", 5120, 1488, "yscale=3.75"},
             {"water_ob", 4960, 1616, "xscale=5 yscale=2.25"},
             {"QVenemy_a_00", 4640, 1728, "xscale=6"},
             {"QVenemy_a_00", 5408, 1728, "xscale=6"},
         }},
        // Diagonal platforms.
        {{"t", 960, 1260},
         {
             {"move_platform", 968, 1568, "move_array=128,-128,0,0"},
             {"move_platform", 832, 1376, "move_array=-64,-64,0,0"},
             {"QVenemy_a_00", 704, 1728, "xscale=16"},
         }},
        {{"s", 1600, 1260},
         {
             {"move_platform", 2272, 1696, "move_array=-192,0,0,0"},
             {"move_platform", 1824, 1696, "move_array=192,0,0,0"},
             {"move_platform", 1760, 1696, "move_array=-192,0,0,0"},
         }},
    };
    BootStage04();
    for (const Stage04MadeCase& c : cases)
    {
        SCOPED_TRACE(std::string("area ") + c.area.letter);
        ASSERT_TRUE(Enter04(c.area));
        Stage04CheckMade(*this, c.made, c.area.letter);
    }
    // The orb pair of "s" whose switching starts late, among the 18 orbs there.
    ASSERT_TRUE(Enter04({"s", 1600, 1260}));
    // Counts the matches, because the checks inside the loop would pass unseen if no orb had
    // obu_number 30.
    int late = 0;
    for (const TestStage01::Made& orb : InstancesOf("QVenemy_a_04"))
        if (Game_VarOf(orb.id, VAR_obu_number).Real() == 30)
        {
            ++late;
            Stage04CheckSettings(orb.id, "move_array=0,0 on_off=90,90 nonstop=1 on_count=100", "orb 30");
            EXPECT_EQ(orb.x, 1968);
            EXPECT_EQ(orb.y, 1328);
        }
    EXPECT_EQ(late, 1);
}

// Looks at the arena in two ways: the live instances show where the pieces are after the entry,
// and the recorded creation calls show where they were first put.
TEST_F(Stage04Task, TheArenaMakesItsSetPiecesAndItsLayersAtTheViewCorner)
{
    BootStage04();
    // The corner is the HUD's from its last draw, which the room's first step has not seen yet.
    ASSERT_TRUE(Enter04(TestStage04::START));
    // Both values are read before the arena is entered, because the mist layers' creation
    // arguments are compared with this corner further down, not with the view as it stands
    // afterwards.
    const double vx = harness.Get("gauge", "xx").real;
    const double vy = harness.Get("gauge", "yy").real;
    // Recording has to start before the entry, or the creation calls looked up below would be
    // missing.
    harness.Record("instance_create_depth");
    ASSERT_TRUE(Enter04(TestStage04::ARENA));
    // The x of each stone is left open, but start_x pins its origin: 832, 1056, 1504 and 1728 lie
    // 448 and 224 to either side of 1280, the start_x of stone_gyokuza_ob. The y of 672 is still
    // compared.
    Stage04CheckMade(*this,
                     {
                         // The stones and the throne follow the view from their creation x at once,
                         // the veil keeps to the view's corner.
                         {"stone_ob", std::nan(""), 672, "start_x=832"},
                         {"stone_ob", std::nan(""), 672, "start_x=1056"},
                         {"stone_ob", std::nan(""), 672, "start_x=1504"},
                         {"stone_ob", std::nan(""), 672, "start_x=1728"},
                         {"boss_cloud_ob", std::nan(""), 512, ""},
                         {"stone_gyokuza_ob", std::nan(""), 672, "start_x=1280"},
                         {"boss_dark_ob", std::nan(""), std::nan(""), ""},
                         {"stage04_mist_lastback", std::nan(""), std::nan(""), ""},
                         {"stage04_mist_lastback2", std::nan(""), std::nan(""), ""},
                         {"stage04_mist_back", std::nan(""), std::nan(""), ""},
                     },
                     "x");
    // The vortex's centre is made at (1280, 512) and the mist layers at the view's corner, at
    // depth 800; they take their own places and depths from then on.
    const std::vector<GameHarnessCall> cloud = MadeCalls(harness, "boss_cloud_ob");
    // Exactly one creation is expected, and the element must exist before its arguments are read:
    // x, y and depth in that order.
    ASSERT_EQ(cloud.size(), 1u);
    EXPECT_EQ(cloud[0].args[0].real, 1280);
    EXPECT_EQ(cloud[0].args[1].real, 512);
    EXPECT_EQ(cloud[0].args[2].real, 800);
    // The live instance no longer has the 800 it was created with, so this depth has to be read
    // from the instance and not from the call.
    EXPECT_EQ(InstancesOf("boss_cloud_ob")[0].depth, 655);
    for (const char* layer : {"stage04_mist_lastback", "stage04_mist_lastback2", "stage04_mist_back"})
    {
        const std::vector<GameHarnessCall> made = MadeCalls(harness, layer);
        ASSERT_EQ(made.size(), 1u) << layer;
        EXPECT_EQ(made[0].args[0].real, vx) << layer;
        EXPECT_EQ(made[0].args[1].real, vy) << layer;
        EXPECT_EQ(made[0].args[2].real, 800) << layer;
    }
    // Like the cloud, this layer was created at 800 and has moved to a depth of its own by now.
    EXPECT_EQ(InstancesOf("stage04_mist_back")[0].depth, 600);
    // These set depths of their own.
    EXPECT_EQ(InstancesOf("stone_gyokuza_ob")[0].depth, 650);
    EXPECT_EQ(InstancesOf("stone_ob")[0].depth, 450);
    // Leaving clears them all.
    ASSERT_TRUE(Enter04(TestStage04::START));
    for (const char* piece : {"stone_ob", "boss_cloud_ob", "stone_gyokuza_ob", "boss_dark_ob",
                              "stage04_mist_lastback", "stage04_mist_lastback2", "stage04_mist_back"})
        EXPECT_EQ(CountOf(piece), 0) << piece;
}

// Fills an area with made and hand-placed instances, then changes area twice. The second change
// goes to "k", which makes none of the kinds checked, so anything left of them there would be a
// leftover.
TEST_F(Stage04Task, AnAreaChangeClearsEveryInstanceOfTheListButTheFloorsAndClouds)
{
    BootStage04();
    ASSERT_TRUE(Enter04({"e", 1600, 2340}));
    // The hubs make their blades, the orbs their beams; some made by hand too.
    StepHeld(12);
    harness.Create("QVenemy_a_01", 100, 100);
    harness.Create("usagi_shader", 100, 100);
    harness.Create("QVenemy_0_45", 100, 100);
    // An orb's beam and kinds no entry of this stage makes.
    const char* byHand[] = {"QVenemy_0_58", "QVenemy_0_80", "QVenemy_0_86", "QVenemy_0_89",
                            "QVenemy_0_91", "QVenemy_0_92", "QVenemy_0_44"};
    // A kind that could not be created would count 0 later for the wrong reason, so each creation
    // is confirmed first.
    for (const char* kind : byHand)
        ASSERT_NE(harness.Create(kind, 1600, 2340), NOONE) << kind;
    ASSERT_TRUE(Enter04({"h", 4160, 1620}));
    for (const char* kind : byHand)
        EXPECT_EQ(CountOf(kind), 0) << kind;
    EXPECT_EQ(CountOf("collision_viewout"), 4);
    const int clouds = CountOf("cloud_ob");
    // With no cloud at this point the comparison after the next change would hold trivially.
    EXPECT_GT(clouds, 0);
    ASSERT_TRUE(Enter04({"k", 4800, 1980}));
    // QVenemy_0_81, QVenemy_0_87 and move_platform are made by "h" itself, so they test the second
    // change. The others date from "e" or were placed by hand there.
    for (const char* kind : {"QVenemy_a_04", "QVenemy_0_58", "bat_machine_ob", "QVenemy_a_01", "QVenemy_a_00",
                             "move_platform", "usagi_shader", "QVenemy_0_45", "QVenemy_0_81", "QVenemy_0_87"})
        EXPECT_EQ(CountOf(kind), 0) << kind;
    // Still the four from "h": the change to "k" neither removed them nor added more.
    EXPECT_EQ(CountOf("collision_viewout"), 4);
    // At least as many, not exactly as many, because the streams may add clouds while the entry's
    // steps run.
    EXPECT_GE(CountOf("cloud_ob"), clouds);
    // Each entry into "h" adds another set of floors.
    ASSERT_TRUE(Enter04({"h", 4160, 1620}));
    // The four floors of the first visit are still there and the second visit adds four, which
    // makes 8.
    EXPECT_EQ(CountOf("collision_viewout"), 8);
}

// ---- Clouds and the count ------------------------------------------------------------------------

struct Stage04CloudCase
{
    double slowSpeed;
    int steps;
    int upper;
    int lower;
    // What is left on each timer after the last cloud of its stream, in scaled steps.
    double upperTimer; // the timers afterwards
    double lowerTimer;
};

// Runs each case from an empty sky and zeroed timers, then sorts the clouds found into the two
// streams and compares their numbers, their places and the time left on the timers.
TEST_F(Stage04Task, TheCloudStreamsRunByTheTimeScale)
{
    // Each step adds slow_speed to both timers; the upper stream makes a cloud at 10 and the lower
    // at 20. 40 steps at 1 and 80 at 0.5 both come to 40, so 4 and 2 clouds. 39 steps at 0.5 come
    // to 19.5: one upper cloud with 9.5 left over, and no lower one yet.
    const Stage04CloudCase cases[] = {
        {1, 40, 4, 2, 0, 0}, {0.5, 80, 4, 2, 0, 0}, {1, 9, 0, 0, 9, 9}, {0.5, 39, 1, 0, 9.5, 19.5}};
    BootStage04();
    ASSERT_TRUE(Enter04(TestStage04::START));
    for (const Stage04CloudCase& c : cases)
    {
        SCOPED_TRACE("slow_speed " + std::to_string(c.slowSpeed) + ", " + std::to_string(c.steps) + " steps");
        // Clouds from the boot or the previous case would be counted with this one's.
        for (const TestStage01::Made& cloud : InstancesOf("cloud_ob"))
            harness.Destroy(cloud.id);
        // The cases share one stage, so the timers carry over. The 9 left by the third case would
        // bring the fourth case's first upper cloud after only 2 steps of 0.5.
        harness.Set("stage04_task", "cloud_count", 0);
        harness.Set("stage04_task", "cloud_count2", 0);
        harness.SetGlobal("slow_speed", c.slowSpeed);
        const double count = Task04Real("room_count");
        StepHeld(c.steps);
        // room_count goes up by one a step whatever the time scale: 80 steps at 0.5 add 80, not
        // 40.
        EXPECT_EQ(Task04Real("room_count"), count + c.steps);
        int upper = 0, lower = 0;
        const double vx = harness.Get("gauge", "xx").real;
        const double vy = harness.Get("gauge", "yy").real;
        for (const TestStage01::Made& cloud : InstancesOf("cloud_ob"))
        {
            EXPECT_EQ(cloud.depth, 800);
            EXPECT_GE(cloud.x, vx);
            EXPECT_LE(cloud.x, vx + 640);
            // under_mode at 1 marks the lower stream, and anything else is counted as upper. The y
            // check then ties each stream to its own height below the view's top, 280 or 128.
            if (Game_FirstVarOr(cloud.id, VAR_under_mode, 0) == GameValue(1))
            {
                ++lower;
                EXPECT_EQ(cloud.y, vy + 280);
            }
            else
            {
                ++upper;
                EXPECT_EQ(cloud.y, vy + 128);
            }
        }
        EXPECT_EQ(upper, c.upper);
        EXPECT_EQ(lower, c.lower);
        // Each timer starts again from 0 with its cloud.
        EXPECT_DOUBLE_EQ(Task04Real("cloud_count"), c.upperTimer);
        EXPECT_DOUBLE_EQ(Task04Real("cloud_count2"), c.lowerTimer);
    }
    // The time scale is a global, so it is put back to 1 after the last case's 0.5.
    harness.SetGlobal("slow_speed", 1);
}

// Compares three ways of holding the stage. The arena and the player's time stop hold the clouds
// while room_count goes on; the pause holds room_count and the area change too.
TEST_F(Stage04Task, NoCloudsInTheArenaOrTheTimeStopWhileTheCountGoesOnButNotInThePause)
{
    // The arena's entry scene, which takes the controls, seen already.
    onStage04 = [this] { SetProgress(226, "1"); };
    // The hook is set before the boot so that the progress entry is already there when the arena
    // is entered.
    BootStage04();
    ASSERT_TRUE(Enter04(TestStage04::ARENA));
    const int clouds = CountOf("cloud_ob");
    const double count = Task04Real("room_count");
    const double timer = Task04Real("cloud_count");
    // Long enough for both streams to show themselves: at the normal time scale 25 steps would
    // bring two upper clouds and one lower.
    StepHeld(25);
    EXPECT_EQ(CountOf("cloud_ob"), clouds);
    EXPECT_EQ(Task04Real("room_count"), count + 25);
    EXPECT_EQ(Task04Real("cloud_count"), timer) << "the timers keep their values in the arena";

    // The player's time stop, in an area with clouds.
    ASSERT_TRUE(Enter04(TestStage04::START));
    // This is a flag on the player, not the pause opened by TapPause further down, which is why
    // room_count still advances here.
    harness.Set("player", "pause", 1);
    const int before = CountOf("cloud_ob");
    const double counted = Task04Real("room_count");
    StepHeld(25);
    EXPECT_EQ(CountOf("cloud_ob"), before);
    EXPECT_EQ(Task04Real("room_count"), counted + 25);
    // Lifted again so that the pause below is tested by itself.
    harness.Set("player", "pause", 0);

    // The pause: nothing counts, and a change of area waits for its end.
    TapPause();
    // Read after the press, so a step counted before the pause took hold is not held against it.
    const double paused = Task04Real("room_count");
    // The pause screen takes its steps to open before a second press closes it.
    for (int i = 0; i < 40; ++i)
    {
        // The player is put at area "c" before each step, so a controller that still followed the
        // position would change area within these 40 steps.
        HoldPlayer(TestStage04::AREA_C.x, TestStage04::AREA_C.y);
        Step();
    }
    EXPECT_EQ(Task04Real("room_count"), paused);
    EXPECT_EQ(Area04(), "y");
    // The start area makes no orbs, so one found here would mean that "c" had already been built.
    EXPECT_EQ(CountOf("QVenemy_a_04"), 0);
    HoldPlayer(TestStage04::AREA_C.x, TestStage04::AREA_C.y);
    TapPause();
    EXPECT_EQ(Area04(), "c");
    // Just one step has counted since the pause ended, and the area change and the making of the
    // two orbs of "c" happen within it.
    EXPECT_EQ(Task04Real("room_count"), paused + 1);
    EXPECT_EQ(CountOf("QVenemy_a_04"), 2);
}

TEST_F(Stage04Task, TheCreateSetsItsStartValues)
{
    // The checks run from the hook, ahead of the explicit Step below, because running the stage
    // changes some of these values: map_change, for one, is 1 after an area entry.
    onStage04 = [this]
    {
        for (const char* var : {"room_count", "cloud_count", "cloud_count2", "map_change", "window_lock",
                                "ivent_bool01", "ivent_bool01f", "ivent_bool02", "ivent_bool03c"})
            EXPECT_EQ(Task04(var), GameHarnessValue(0)) << var;
        EXPECT_EQ(Task04("map_string_temp"), GameHarnessValue(""));
        EXPECT_EQ(Task04("stage_start_x"), GameHarnessValue(19));
        EXPECT_EQ(Task04("stage_start_y"), GameHarnessValue(0));
        EXPECT_EQ(harness.Get("stage04_task", "depth"), GameHarnessValue(0));
    };
    BootStage04();
    Step();
    // The first area is settled by now, without any call to Enter04.
    EXPECT_EQ(Area04(), "y");
}

// Records the engine's layer, tilemap and camera calls over one step and compares what was set
// with the view position read in that same step.
TEST_F(Stage04Task, TheDrawBeginPinsTheBackdropAndMovesTheFarTilesAtAFifth)
{
    BootStage04();
    ASSERT_TRUE(harness.Record("layer_x"));
    ASSERT_TRUE(harness.Record("tilemap_x"));
    ASSERT_TRUE(harness.Record("tilemap_y"));
    ASSERT_TRUE(harness.Record("camera_get_view_x"));
    ASSERT_TRUE(harness.Record("camera_get_view_y"));
    // Also while paused.
    TapPause();
    // Drops the calls made while the pause was opening, so that only those of the single paused
    // step below are compared.
    harness.ClearCalls();
    Step();
    const auto vx = harness.Calls("camera_get_view_x");
    const auto vy = harness.Calls("camera_get_view_y");
    const auto layer = harness.Calls("layer_x");
    const auto tx = harness.Calls("tilemap_x");
    const auto ty = harness.Calls("tilemap_y");
    // back() needs at least one element, so each list is checked before its last call is used.
    ASSERT_FALSE(vx.empty());
    ASSERT_FALSE(vy.empty());
    ASSERT_FALSE(layer.empty());
    ASSERT_FALSE(tx.empty());
    ASSERT_FALSE(ty.empty());
    // Argument 0 is the layer or tilemap and argument 1 the new position. With the view at x 1600,
    // the backdrop must be set to 1600 and the far tiles to 320.
    EXPECT_EQ(layer.back().args.at(1).real, vx.back().result.real);
    EXPECT_DOUBLE_EQ(tx.back().args.at(1).real, 0.2 * vx.back().result.real);
    EXPECT_DOUBLE_EQ(ty.back().args.at(1).real, 0.2 * vy.back().result.real);
    // At a view x of 0 the horizontal checks would hold for any factor, so the view has to be away
    // from the room's left edge.
    EXPECT_GT(vx.back().result.real, 0);
}
} // namespace
#endif
