// The stopped-knife cap and the water on the test stage: the oldest frozen knives go once the
// list of thrown knives passes 20, the water resistance follows `in_water`, entering and
// leaving a body of water splashes at the edge crossed (but not in stopped time), and slow
// motion in water slows the step further. The water objects stand inert in the room.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/player/TimeStopStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PlayerWaterStage : public TimeStopStage
{
  protected:
    void SetUp() override { BootStop(); }

    CInstance* PlayerInstance() { return Instance_FindByID(harness.FirstInstance("player")); }
    // The player's knife list made of the values, as the knives and the stuck knives leave it.
    void SetKnifeList(const std::vector<GameValue>& entries)
    {
        CInstance* player = PlayerInstance();
        ASSERT_NE(player, nullptr);
        GameValue list = 0;
        for (size_t i = 0; i < entries.size(); ++i)
            Game_SetElement(list, static_cast<int32_t>(i), entries[i]);
        Game_Var(player, VAR_knife_array) = list;
    }
    // A knife frozen in the open air, where it settles at once and stays.
    int32_t FrozenKnife()
    {
        const int32_t knife = harness.Create("knife_stop_ob", 1000, 800);
        EXPECT_NE(knife, NOONE);
        return knife;
    }

    double Box(const char* edge) { return PlayerReal(edge); }
    // A body of water whose box spans the rows top..bottom (at least 16 high) across the whole
    // stage floor. Pools and volumes (64 x 64 from their top-left corner) take their size from
    // what their creators set, `xscale` and `yscale`, in every step; a waterfall (16 x 32 from
    // its top centre) takes its height from `yscale` in its first step, which reaches at least
    // to the bottom.
    int32_t Water(const char* object, double top, double bottom)
    {
        const bool body = object != std::string("wall_water_ob");
        const double size = body ? 64 : 32;
        const double origin = body ? 0 : 8;
        const double height = bottom - top + 1;
        const int32_t water = harness.Create(object, 672 + origin * 20, top);
        EXPECT_NE(water, NOONE);
        SetOf(water, "image_xscale", 20);
        SetOf(water, "image_yscale", height / size);
        if (body) SetOf(water, "xscale", 20);
        // A waterfall's height is a whole number of its 4-pixel edge rows.
        SetOf(water, "yscale", body ? height / size : std::ceil(height / 4) / 8);
        EXPECT_NEAR(RealOf(water, "bbox_top"), top, 1) << object;
        return water;
    }
};

TEST_F(PlayerWaterStage, OnlyFrozenKnivesFromTheTwentiethEntryOnAreDestroyed)
{
    std::vector<int32_t> kept;
    std::vector<GameValue> list;
    for (int i = 0; i < 19; ++i)
    {
        kept.push_back(FrozenKnife());
        list.emplace_back(kept.back());
    }
    SetKnifeList(list);
    Step();
    for (int32_t knife : kept)
        EXPECT_TRUE(Alive(knife)) << "19 entries: none examined";

    // Entries 20 on: frozen knives, "" where one was picked up, a knife still flying, a knife
    // already gone, and a plain number (here the frozen knife's object index, which must not be
    // taken for all its instances).
    kept.push_back(FrozenKnife());
    list.emplace_back(kept.back());
    const int32_t first = FrozenKnife();
    const int32_t flying = harness.Create("player_bullet", 900, 850);
    const int32_t gone = FrozenKnife();
    harness.Destroy(gone);
    const int32_t last = FrozenKnife();
    const int32_t lastButOne = FrozenKnife();
    for (const GameValue& entry :
         {GameValue(first), GameValue(""), GameValue(flying), GameValue(gone),
          GameValue(harness.ObjectIndex("knife_stop_ob")), GameValue(lastButOne), GameValue(last)})
        list.push_back(entry);
    SetKnifeList(list);
    Step();
    for (int32_t knife : kept)
        EXPECT_TRUE(Alive(knife)) << "entries 0 to 19 are never examined";
    EXPECT_FALSE(Alive(first));
    EXPECT_FALSE(Alive(lastButOne));
    EXPECT_FALSE(Alive(last));
    EXPECT_TRUE(Alive(flying)) << "a knife still flying is left alone";
    CInstance* player = PlayerInstance();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(Game_Call(player, player, FN_array_length_1d, Game_Var(player, VAR_knife_array)).Real(), 27)
        << "the list keeps its entries";

    // A list that is no array (as the room's end leaves it) is not indexed.
    Game_Var(player, VAR_knife_array) = 0;
    Step();
    EXPECT_EQ(PlayerReal("knife_array"), 0);
}

TEST_F(PlayerWaterStage, TheResistanceFollowsInWater)
{
    for (const auto& [inWater, resistance] : {std::pair{1, 0.5}, std::pair{0, 1.0}, std::pair{1, 0.5}})
    {
        SetPlayer("in_water", inWater);
        Step();
        EXPECT_EQ(PlayerReal("water_resistance"), resistance) << inWater;
    }
}

TEST_F(PlayerWaterStage, EnteringAndLeavingSplashAtTheEdgeCrossed)
{
    const double bottom = Box("bbox_bottom");
    const double y = PlayerY();
    struct
    {
        const char* what;
        double top, bottom;
        bool atTop;
    } const cases[] = {
        {"the surface, its middle below y - 24", y - 30, y + 100, true},
        {"from below, its middle above y - 24", y - 200, bottom - 2, false},
        {"its middle between y - 24 and y", y - 40, y + 10, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        harness.Set("audio_task", "loop_audio_40", 0);
        harness.ClearCalls();
        const int32_t water = Water("water_ob", c.top, c.bottom);
        Step();
        const double edge = RealOf(water, c.atTop ? "bbox_top" : "bbox_bottom");
        EXPECT_EQ(PlayerReal("on_water"), 1);
        EXPECT_EQ(PlayerReal("w_ypos"), edge);
        EXPECT_EQ(harness.Get("audio_task", "loop_audio_40"), GameHarnessValue(1));
        std::vector<GameHarnessCall> splash = Made("mizusibuki_maker");
        ASSERT_EQ(splash.size(), 1u);
        const std::vector<GameHarnessCall> drops = Made("water_sibuki");
        ASSERT_EQ(drops.size(), 10u);
        for (const GameHarnessCall& made : {splash[0], drops[0], drops[9]})
        {
            EXPECT_EQ(made.args[0].real, PlayerX());
            EXPECT_EQ(made.args[1].real, edge);
            EXPECT_EQ(made.args[2].real, -10);
        }
        Step();
        EXPECT_EQ(Made("water_sibuki").size(), 10u) << "one splash on entering";

        harness.Destroy(water);
        harness.ClearCalls();
        Step();
        EXPECT_EQ(PlayerReal("on_water"), 0);
        splash = Made("mizusibuki_maker");
        ASSERT_EQ(splash.size(), 1u) << "leaving splashes too";
        EXPECT_EQ(splash[0].args[1].real, edge) << "at the edge last crossed";
        EXPECT_EQ(Made("water_sibuki").size(), 10u);
    }
}

TEST_F(PlayerWaterStage, AWaterBodyComesBeforeADummyAndStoppedTimeMakesNoSplash)
{
    const double y = PlayerY();
    const int32_t dummy = Water("water_dummy", y - 200, y + 100);
    const int32_t water = Water("water_ob", y - 30, y + 100);
    Step();
    EXPECT_EQ(PlayerReal("w_ypos"), RealOf(water, "bbox_top"));
    harness.Destroy(water);
    harness.Destroy(dummy);
    Step();
    ASSERT_EQ(PlayerReal("on_water"), 0);

    StopPastStartUp();
    harness.ClearCalls();
    const int32_t still = Water("water_ob", y - 30, y + 100);
    Step();
    EXPECT_EQ(PlayerReal("on_water"), 1) << "the state still changes";
    harness.Destroy(still);
    Step();
    EXPECT_EQ(PlayerReal("on_water"), 0);
    EXPECT_TRUE(Made("mizusibuki_maker").empty());
    EXPECT_TRUE(Made("water_sibuki").empty());
}

// Slow motion started by a full charge of the attack button; the player then runs right up to
// full speed, and a step's move shows the slow factor of the water around it.
TEST_F(PlayerWaterStage, SlowMotionInWaterAboveTheLowestTwentyFourPixelsHalvesTheMove)
{
    constexpr int32_t KEY_ATTACK = 90; // Z
    constexpr int RUN_UP = 4;          // steps to full speed, 3.3 pixels a step
    harness.SetGlobal("mp", 100);
    const double bottom = Box("bbox_bottom") - PlayerY(); // the box's bottom below the origin
    struct
    {
        const char* what;
        const char* object;
        double top; // the water's top below the origin; it reaches under the floor
        bool slow;
        double move;
    } const cases[] = {
        {"a body above the lowest 24 pixels", "water_ob", bottom - 30, true, 1.65},
        {"a body over the lowest 24 pixels only", "water_ob", bottom - 23, true, 3.3},
        {"a wall of water anywhere on the box", "wall_water_ob", bottom - 10, true, 1.65},
        {"a dummy above the lowest 24 pixels", "water_dummy", bottom - 30, true, 1.65},
        {"a dummy over the lowest 24 pixels only", "water_dummy", bottom - 23, true, 3.3},
        // The pool marks her under water: its resistance halves the move, no slow factor.
        {"no slow motion, deep in water", "water_ob", bottom - 200, false, 1.65},
    };
    bool slowOn = false;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.slow && !slowOn)
        {
            Press(KEY_ATTACK, 45);
            Step(46);
            ASSERT_EQ(PlayerReal("slow"), 1);
            Step(20); // its start-up holds the input
            slowOn = true;
        }
        if (!c.slow && slowOn)
        {
            SetPlayer("slow_count", 180); // slow motion runs out
            Step();
            ASSERT_EQ(PlayerReal("slow"), 0);
            slowOn = false;
        }
        Step(4); // at rest
        Place(680, PlayerY());
        const int32_t water = Water(c.object, PlayerY() + c.top, PlayerY() + bottom + 40);
        Press(KEY_RIGHT, RUN_UP + 1);
        Step(RUN_UP);
        ASSERT_NEAR(PlayerReal("velocity_A"), 3.3, 1e-9);
        const double x = PlayerX();
        Step();
        EXPECT_NEAR(PlayerX() - x, c.move, 1e-4); // positions are single precision
        if (std::string(c.object) != "wall_water_ob")
        {
            EXPECT_EQ(PlayerReal("on_water"), 1);
        }
        harness.Destroy(water);
    }
}
} // namespace
#endif
