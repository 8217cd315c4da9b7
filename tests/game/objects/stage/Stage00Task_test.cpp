// Stage 00's controller in its room: its start values; the area set-up on every change of the
// pause map's letter (the 23 managed kinds destroyed, the scenery pass, then the enemy pass),
// held while paused, never without the pause map, nothing made for letters without a block;
// area "g"'s three gate tiles by the extra items taken, and area "w"'s drawbridge lowered from
// the start once the boss scene has set its progress entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t STAGE00_ROOM = 5;
constexpr int32_t STAGE00_KEY_RIGHT = 39;

// What the stage's set-up makes, by object.
const char* const STAGE00_MADE_KINDS[] = {
    "QVenemy_0_00",  "QVenemy_0_01",         "QVenemy_0_02",      "QVenemy_0_03",  "QVenemy_0_04",
    "QVenemy_0_06",  "QVenemy_0_07",         "QVenemy_0_25",      "QVenemy_0_40",  "water_ob",
    "move_platform", "QVenemy_a_00",         "collision_viewout", "hanebashi_ob",  "rot_door",
    "switch_door",   "karakuri_door",        "sika_hakusei_ob",   "wall_water_ob", "tolmaze_ob",
    "stage00_take",  "stage00_enkei_orrelk",
};
const char* const STAGE00_ENEMY_KINDS[] = {"QVenemy_0_00", "QVenemy_0_01",     "QVenemy_0_02", "QVenemy_0_03",
                                           "QVenemy_0_04", "QVenemy_0_06",     "QVenemy_0_07", "QVenemy_0_25",
                                           "QVenemy_0_40", "collision_viewout"};

class Stage00TaskStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    // Boots into room 5 with the player put at (x, y) before the room's first step.
    void Boot(double x = 960, double y = 1695)
    {
        stageRoom = STAGE00_ROOM;
        onStage = [this, x, y]
        {
            // The story's opening, flight scene and conversation seen: the keys drive the player
            // and no scene plays.
            for (const int seen : {200, 201, 202})
                Game_SetElement(Game_Global(VAR_save_temp), seen, "1");
            if (beforeFirstStep) beforeFirstStep();
            PutPlayer(x, y);
        };
        BootHud({"instance_create_depth", "instance_destroy"});
    }
    void PutPlayer(double x, double y)
    {
        for (const char* part : {"player", "player_under"})
        {
            harness.Set(part, "x", x);
            harness.Set(part, "y", y);
        }
    }
    GameHarnessValue Task(const char* variable) { return harness.Get("stage00_task", variable); }

    // Holds the player at (x, y) step by step until the controller has set up `letter`: the
    // frame of the set-up, -1 if it did not come.
    int64_t Enter(const char* letter, double x, double y, int budget = 12)
    {
        for (int i = 0; i < budget; ++i)
        {
            PutPlayer(x, y);
            Step();
            if (Task("map_change") == GameHarnessValue(1) &&
                Task("map_string_temp") == GameHarnessValue(letter))
                return harness.Frame();
        }
        return -1;
    }
    // What the controller made in a frame, by object (the set-up's kinds only).
    std::map<std::string, size_t> MadeBy(int64_t frame, const char* const* kinds, size_t count)
    {
        std::map<std::string, size_t> made;
        for (size_t i = 0; i < count; ++i)
        {
            const size_t n = MadeIn(kinds[i], frame).size();
            if (n) made[kinds[i]] = n;
        }
        return made;
    }
    size_t Creations(int64_t frame)
    {
        size_t total = 0;
        for (const auto& [kind, n] : MadeBy(frame, STAGE00_MADE_KINDS, std::size(STAGE00_MADE_KINDS)))
            total += n;
        return total;
    }
    // The set-up's creations recorded since the calls were last cleared.
    size_t CreationsSinceClear()
    {
        size_t total = 0;
        for (const char* kind : STAGE00_MADE_KINDS)
            total += Made(kind).size();
        return total;
    }
    size_t EnemyCreations(int64_t frame)
    {
        size_t total = 0;
        for (const auto& [kind, n] : MadeBy(frame, STAGE00_ENEMY_KINDS, std::size(STAGE00_ENEMY_KINDS)))
            total += n;
        return total;
    }
    size_t Living(const char* const* kinds, size_t count)
    {
        size_t total = 0;
        for (size_t i = 0; i < count; ++i)
            total += Instances(kinds[i]).size();
        return total;
    }
    double GateTile(int i)
    {
        return harness.Call("tilemap_get_at_pixel", {Task("collision_Tiles"), 6223, 1520 + 32 * i}).real;
    }
    // Every instance the set-up made in the frame stands in open space of the area's own cells
    // (the map letter of its place is the area's); the one-way floors and the bridge's pieces
    // lie in their floor, and the backdrops are drawn by the view, wherever they stand.
    void ExpectInTheAreasCells(int64_t frame, const char* letter)
    {
        const GameValue maps = Game_VarOf(harness.FirstInstance("scroll"), VAR_maps);
        for (const char* kind : STAGE00_MADE_KINDS)
        {
            const std::string k = kind;
            if (k == "stage00_take" || k == "stage00_enkei_orrelk") continue;
            for (const GameHarnessCall& call : MadeIn(kind, frame))
            {
                const double x = call.args[0].real, y = call.args[1].real;
                SCOPED_TRACE(k + " (" + std::to_string(x) + ", " + std::to_string(y) + ")");
                int column = static_cast<int>(std::lround((x + 320) / 640)) - 1;
                const int row = static_cast<int>(std::lround((y + 180) / 360)) - 1 + 9;
                if (column == 19 && row == 13) column = 18; // the room's corrected screen
                const GameValue text = Game_Element(maps, row);
                EXPECT_EQ(std::string(text.Text()).substr(static_cast<size_t>(column), 1), letter);
                if (k == "collision_viewout" || k == "hanebashi_ob") continue;
                EXPECT_EQ(harness.Call("tilemap_get_at_pixel", {Task("collision_Tiles"), x, y - 1}).real, 0)
                    << "inside rock";
            }
        }
    }
    void WalkToTheGate(double items);
    std::vector<int32_t> EnterTheBridge(bool down);
    std::function<void()> beforeFirstStep;
};

TEST_F(Stage00TaskStage, CreateSetsTheStartValuesBeforeTheFirstStep)
{
    const std::vector<const char*> flags = {
        "ivent_bool00",  "ivent_bool01a", "ivent_bool01b", "ivent_bool01c", "ivent_bool01d",
        "ivent_bool02a", "ivent_bool02b", "ivent_bool02c", "ivent_bool03a", "ivent_bool03b",
        "ivent_bool03c", "ivent_bool03d", "ivent_bool03e", "ivent_bool04a", "ivent_bool04b",
        "ivent_bool05a", "ivent_bool05b", "ivent_bool06",  "ivent_bool07a", "ivent_bool07b",
        "ivent_bool08a", "ivent_bool08b", "ivent_bool09a", "ivent_bool09b", "ivent_bool09c"};
    std::map<std::string, GameHarnessValue> seen;
    beforeFirstStep = [&]
    {
        for (const char* v : {"blackcount", "room_count", "stage_start_x", "stage_start_y", "map_string_temp",
                              "map_change", "window_lock", "rain_count", "collision_Tiles", "depth"})
            seen[v] = Task(v);
        for (const char* flag : flags)
            seen[flag] = Task(flag);
        seen["layer"] = harness.Call("layer_tilemap_get_id", {"collision_map"});
    };
    Boot();
    EXPECT_EQ(seen["blackcount"], GameHarnessValue(100));
    EXPECT_EQ(seen["room_count"], GameHarnessValue(0));
    EXPECT_EQ(seen["stage_start_x"], GameHarnessValue(0));
    EXPECT_EQ(seen["stage_start_y"], GameHarnessValue(9));
    EXPECT_EQ(seen["map_string_temp"], GameHarnessValue(""));
    EXPECT_EQ(seen["map_change"], GameHarnessValue(0));
    EXPECT_EQ(seen["window_lock"], GameHarnessValue(0));
    EXPECT_EQ(seen["rain_count"], GameHarnessValue(0));
    EXPECT_EQ(seen["depth"], GameHarnessValue(0));
    EXPECT_GE(seen["collision_Tiles"].real, 0);
    EXPECT_EQ(seen["collision_Tiles"], seen["layer"]);
    for (const char* flag : flags)
        EXPECT_EQ(seen[flag], GameHarnessValue(0)) << flag;
}

TEST_F(Stage00TaskStage, TheStartAreaIsSetUpInTheFirstStepsAndPlacedManagedKindsGoToo)
{
    beforeFirstStep = [this] { harness.Create("switch_door", 1200, 1600, 500); };
    Boot();
    // The room's first steps set up "a": its five pieces of scenery, no enemies.
    ASSERT_GE(Enter("a", 960, 1695), 0);
    const std::vector<GameHarnessCall> made = Made("stage00_take");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(Instances("switch_door").size(), 0u) << "the placed one is gone";
    EXPECT_EQ(Instances("stage00_take").size(), 2u);
    EXPECT_EQ(Instances("tolmaze_ob").size(), 1u);
    EXPECT_EQ(Instances("water_ob").size(), 1u);
    EXPECT_EQ(Instances("rot_door").size(), 1u);
    EXPECT_EQ(Living(STAGE00_ENEMY_KINDS, std::size(STAGE00_ENEMY_KINDS)), 0u);
    const int32_t water = Instances("water_ob")[0];
    EXPECT_EQ(RealOf(water, "xscale"), 4);
    EXPECT_EQ(RealOf(water, "yscale"), 0.75);
    // The second backdrop is mirrored (where they were made: they follow the view from their
    // first step on).
    std::vector<double> scales;
    for (const GameHarnessCall& call : made)
        scales.push_back(RealOf(static_cast<int32_t>(call.result.real), "image_xscale") * 10000 + call.args.at(0).real);
    std::sort(scales.begin(), scales.end());
    EXPECT_EQ(scales, (std::vector<double>{-10000 + 2560, 10000 + 928}));
}

struct Stage00AreaCase
{
    const char* letter;
    double x, y;
    size_t scenery, enemies;
};

TEST_F(Stage00TaskStage, EachAreaMakesItsSceneryThenItsEnemies)
{
    const Stage00AreaCase cases[] = {
        {"b", 3300, 1600, 2, 5},  {"c", 4900, 1600, 0, 22}, {"d", 4100, 1300, 0, 4},
        {"e", 6000, 1300, 6, 8},  {"f", 7300, 1650, 0, 12}, {"g", 5900, 1600, 1, 6},
        {"h", 5300, 1700, 0, 8},  {"i", 4400, 2000, 0, 4},  {"j", 3400, 2000, 0, 9},
        {"l", 4000, 2250, 11, 5}, {"m", 6700, 2500, 0, 5},  {"n", 6000, 2700, 0, 3},
        {"o", 7300, 2500, 0, 6},  {"p", 8000, 2700, 2, 4},  {"q", 9200, 2500, 0, 7},
        {"r", 8400, 2300, 4, 0},  {"s", 6800, 2000, 0, 6},  {"t", 7800, 1600, 3, 9},
        {"v", 9000, 1600, 0, 15}, {"w", 11000, 1600, 8, 0}, {"y", 8000, 900, 0, 2},
        {"a", 1200, 1600, 5, 0},
    };
    Boot();
    size_t enemies = 0;
    for (const Stage00AreaCase& c : cases)
    {
        SCOPED_TRACE(c.letter);
        const int64_t frame = Enter(c.letter, c.x, c.y);
        ASSERT_GE(frame, 0);
        EXPECT_EQ(EnemyCreations(frame), c.enemies);
        EXPECT_EQ(Creations(frame), c.scenery + c.enemies);
        enemies += EnemyCreations(frame);
        // The scenery comes first: every enemy is made after the last piece of scenery.
        int64_t lastScenery = -1, firstEnemy = -1, index = 0;
        for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
        {
            if (call.frame != frame || call.args.size() != 4) continue;
            bool managed = false;
            for (const char* kind : STAGE00_MADE_KINDS)
                managed = managed || call.args[3].real == harness.ObjectIndex(kind);
            if (!managed) continue; // what the made instances make themselves
            bool enemy = false;
            for (const char* kind : STAGE00_ENEMY_KINDS)
                enemy = enemy || call.args[3].real == harness.ObjectIndex(kind);
            if (enemy && firstEnemy < 0) firstEnemy = index;
            if (!enemy) lastScenery = index;
            ++index;
        }
        if (c.scenery && c.enemies)
        {
            EXPECT_LT(lastScenery, firstEnemy);
        }
        ExpectInTheAreasCells(frame, c.letter);
        // Every enemy of the pass is made at depth 500.
        for (const char* kind : STAGE00_ENEMY_KINDS)
            for (const GameHarnessCall& call : MadeIn(kind, frame))
                EXPECT_EQ(call.args[2].real, 500) << kind;
    }
    EXPECT_EQ(enemies, 140u);
}

TEST_F(Stage00TaskStage, ReturningToAnAreaMakesItsWholeSetAgain)
{
    Boot();
    const int64_t first = Enter("c", 4900, 1600);
    ASSERT_GE(first, 0);
    ASSERT_EQ(EnemyCreations(first), 22u);
    // Some of c's enemies defeated, then d and back.
    for (int32_t id : Instances("QVenemy_0_00"))
        harness.Destroy(id);
    ASSERT_GE(Enter("d", 4100, 1300), 0);
    EXPECT_EQ(Instances("collision_viewout").size(), 0u);
    const int64_t again = Enter("c", 4900, 1600);
    ASSERT_GE(again, 0);
    EXPECT_EQ(EnemyCreations(again), 22u);
    EXPECT_EQ(Instances("collision_viewout").size(), 10u);
    // A move inside one area changes nothing.
    harness.ClearCalls();
    for (int i = 0; i < 5; ++i)
    {
        PutPlayer(4700, 1000 + 100 * i);
        Step();
        EXPECT_EQ(Task("map_change"), GameHarnessValue(0));
    }
    EXPECT_EQ(CreationsSinceClear(), 0u);
}

TEST_F(Stage00TaskStage, WhilePausedTheChangeWaitsAndWithoutThePauseMapNothingHappens)
{
    Boot();
    ASSERT_GE(Enter("a", 960, 1695), 0);
    TapPause();
    // The pause screen takes its steps to open before a second press closes it.
    for (int i = 0; i < 40; ++i)
    {
        PutPlayer(3300, 1600);
        Step();
        ASSERT_EQ(Task("map_string_temp"), GameHarnessValue("a"));
    }
    // The first unpaused step sets up "b".
    harness.ClearCalls();
    TapPause();
    PutPlayer(3300, 1600);
    Step();
    EXPECT_EQ(Task("map_string_temp"), GameHarnessValue("b"));
    EXPECT_EQ(CreationsSinceClear(), 2u + 5u);

    // The pause map gone: no change is seen, nothing is destroyed or made.
    harness.Destroy(harness.FirstInstance("scroll"));
    const size_t living = Living(STAGE00_MADE_KINDS, std::size(STAGE00_MADE_KINDS));
    harness.ClearCalls();
    for (int i = 0; i < 5; ++i)
    {
        PutPlayer(4900, 1600);
        Step();
        EXPECT_EQ(Task("map_change"), GameHarnessValue(0));
    }
    EXPECT_EQ(Task("map_string_temp"), GameHarnessValue("b"));
    EXPECT_EQ(CreationsSinceClear(), 0u);
    EXPECT_TRUE(harness.Calls("instance_destroy").empty());
    EXPECT_EQ(Living(STAGE00_MADE_KINDS, std::size(STAGE00_MADE_KINDS)), living);
}
TEST_F(Stage00TaskStage, ALetterWithoutABlockDestroysEverythingAndMakesNothing)
{
    struct Case
    {
        const char* what;
        double x, y;
    };
    const Case cases[] = {
        {"a rock cell", 960, 1900},
        {"an area with no objects", 8800, 1950},
        {"off the map's left", -6000, 1600},
        {"off the map's bottom", 3300, 40000},
        {"no number", std::numeric_limits<double>::quiet_NaN(), 1600},
    };
    Boot();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_GE(Enter("b", 3300, 1600), 0);
        ASSERT_GT(Living(STAGE00_MADE_KINDS, std::size(STAGE00_MADE_KINDS)), 0u);
        harness.ClearCalls();
        bool changed = false;
        for (int i = 0; i < 4 && !changed; ++i)
        {
            PutPlayer(c.x, c.y);
            Step();
            changed = Task("map_change") == GameHarnessValue(1);
        }
        ASSERT_TRUE(changed);
        EXPECT_NE(Task("map_string_temp"), GameHarnessValue("b"));
        EXPECT_EQ(Living(STAGE00_MADE_KINDS, std::size(STAGE00_MADE_KINDS)), 0u);
        EXPECT_EQ(CreationsSinceClear(), 0u);
    }
}

TEST_F(Stage00TaskStage, AreaGsGateTilesFollowTheExtraItemsAndStayWhenThePlayerLeaves)
{
    Boot();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(GateTile(i), 0) << "the room's own grid leaves the way open";
    harness.SetGlobal("exitem_B", 0);
    ASSERT_GE(Enter("g", 5900, 1600), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GateTile(i), 1) << i;
    // Only these three cells: their neighbours stay as the room has them.
    EXPECT_EQ(harness.Call("tilemap_get_at_pixel", {Task("collision_Tiles"), 6223, 1616}).real, 1);
    EXPECT_EQ(harness.Call("tilemap_get_at_pixel", {Task("collision_Tiles"), 6223, 1488}).real, 1);
    EXPECT_EQ(harness.Call("tilemap_get_at_pixel", {Task("collision_Tiles"), 6255, 1552}).real, 0);
    ASSERT_GE(Enter("f", 7300, 1650), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GateTile(i), 1) << "leaving keeps them";
    harness.SetGlobal("exitem_B", 1);
    ASSERT_GE(Enter("g", 5900, 1600), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(GateTile(i), 0) << i;
}

// The player put left of area "g"'s way through walks right for 90 steps.
void Stage00TaskStage::WalkToTheGate(double items)
{
    beforeFirstStep = [this, items] { harness.SetGlobal("exitem_B", items); };
    Boot(6130, 1599);
    ASSERT_GE(Enter("g", 6130, 1599), 0);
    // The area's enemies taken away: the walk meets the gate only.
    for (const char* kind : STAGE00_ENEMY_KINDS)
        for (int32_t id : Instances(kind))
            harness.Destroy(id);
    Step(20);
    Press(STAGE00_KEY_RIGHT, 90);
    Step(90);
}

TEST_F(Stage00TaskStage, TheWalkingPlayerStopsAtTheClosedGate)
{
    WalkToTheGate(0);
    EXPECT_LT(PlayerReal("x"), 6208);
}

TEST_F(Stage00TaskStage, TheWalkingPlayerPassesTheOpenGate)
{
    WalkToTheGate(1);
    EXPECT_GT(PlayerReal("x"), 6240);
}

// Area "w" entered: its six drawbridge pieces as made, and their instances.
std::vector<int32_t> Stage00TaskStage::EnterTheBridge(bool down)
{
    beforeFirstStep = [down]
    {
        if (down) Game_SetElement(Game_Global(VAR_save_temp), 204, "1");
    };
    Boot();
    const int64_t frame = Enter("w", 11000, 1600);
    EXPECT_GE(frame, 0);
    const std::vector<GameHarnessCall> made = MadeIn("hanebashi_ob", frame);
    EXPECT_EQ(made.size(), 6u);
    const double expected[][3] = {{11344, 1704, 500}, {11696, 1704, 500}, {11332, 1504, 150},
                                  {11708, 1504, 150}, {11344, 1704, 140}, {11344, 1704, 140}};
    for (size_t i = 0; i < made.size() && i < 6; ++i)
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(made[i].args[k].real, expected[i][k]) << i << " " << k;
    const std::vector<int32_t> pieces = Instances("hanebashi_ob");
    EXPECT_EQ(pieces.size(), 6u);
    std::vector<double> numbers, scales;
    for (int32_t piece : pieces)
    {
        numbers.push_back(RealOf(piece, "sprite_number"));
        scales.push_back(RealOf(piece, "image_xscale"));
    }
    std::sort(numbers.begin(), numbers.end());
    std::sort(scales.begin(), scales.end());
    EXPECT_EQ(numbers, (std::vector<double>{0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(scales, (std::vector<double>{-1, -1, -1, 1, 1, 1}));
    return pieces;
}

TEST_F(Stage00TaskStage, WithTheBossSceneDoneEveryBridgePieceStartsLowered)
{
    for (int32_t piece : EnterTheBridge(true))
    {
        EXPECT_EQ(RealOf(piece, "angle"), 0);
        EXPECT_EQ(RealOf(piece, "hashi_first_on"), 1);
    }
}

TEST_F(Stage00TaskStage, WithoutItTheBridgePiecesKeepTheirOwnStart)
{
    for (int32_t piece : EnterTheBridge(false))
        EXPECT_NE(Of(piece, "hashi_first_on"), GameHarnessValue(1));
}
} // namespace
#endif
