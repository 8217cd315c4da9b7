// The sword knife's cuts and trail on the test stage: the edge from the origin to the tip (and
// 48 pixels behind while rushing) cuts every enemy it touches for three quarters of the
// attack, pulling the blade 10 pixels toward each, then rests five steps; what it passes
// over; the list it builds dies in its step; the 17-entry trail and the ribbon of up to 16
// quads drawn from it, the blade and its highlight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/weapons/SwordStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class SwordCutsStage : public SwordStage
{
  protected:
    void SetUp() override { BootSword({"draw_sprite_pos", "draw_sprite", "draw_self"}); }

    int32_t SwordAt(double x, double y)
    {
        return harness.Create("sord_knife", x, y, PlayerReal("depth") + 10);
    }
    // The blade's pull of 10 pixels toward (ex, ey), the vertical part aimed from the moved blade.
    static void SwordPullToward(double& x, double& y, double ex, double ey)
    {
        x += SwordSin(SwordToward(x, y, ex, ey)) * 10;
        y += SwordCos(SwordToward(x, y, ex, ey)) * 10;
    }
    double Power() { return PlayerReal("atk_power"); }

    // The index a list made and freed at once takes: the same before and after a step that
    // freed every list it made.
    double SwordFreeList()
    {
        const double list = harness.Call("ds_list_create").real;
        harness.Call("ds_list_destroy", {list});
        return list;
    }

    // The blade's trail entry `i` of one history.
    double Trail(int32_t sword, GameVariable history, int i)
    {
        return Game_Element(Game_Var(Instance_FindByID(sword), history), i).Real();
    }
    int TrailLength(int32_t sword)
    {
        CInstance* blade = Instance_FindByID(sword);
        return Game_Call(blade, blade, FN_array_length_1d, Game_Var(blade, VAR_afterarray_x)).Int();
    }
    // The ribbon's quads drawn in the frame.
    std::vector<GameHarnessCall> RibbonIn(int64_t frame)
    {
        std::vector<GameHarnessCall> quads;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_pos"))
            if (call.frame == frame && call.args.at(0).real == 74) quads.push_back(call);
        return quads;
    }
};

TEST_F(SwordCutsStage, TwoEnemiesOnTheEdgeAreBothCutInOneStepEachPullingTheBlade)
{
    // Pointing up: the edge runs from the origin to 47 pixels above it.
    const int32_t sword = SwordAt(1000, 900);
    const int32_t a = SwordEnemy(1000, 880);
    const int32_t b = SwordEnemy(1000, 860);
    harness.Set("audio_task", "audio_03_overlap", 0);
    Step();
    const double power = Power();
    ASSERT_GT(power, 0);
    for (int32_t enemy : {a, b})
    {
        EXPECT_NEAR(RealOf(enemy, "enemy_hp"), 100 - power * 0.75, 1e-9);
        EXPECT_EQ(RealOf(enemy, "damage_flash"), 1);
        EXPECT_EQ(RealOf(enemy, "dmage_shockwave"), 6);
        EXPECT_EQ(RealOf(enemy, "damage_type"), 7);
    }
    // The enemies stepped before the blade: it pulls toward where they are now, one after
    // the other in the order the room's instances are visited.
    auto pulledBy = [&](int32_t first, int32_t second)
    {
        double x = 1000, y = 900;
        SwordPullToward(x, y, RealOf(first, "x"), RealOf(first, "y"));
        SwordPullToward(x, y, RealOf(second, "x"), RealOf(second, "y"));
        return std::fabs(RealOf(sword, "x") - x) < 1e-3 && std::fabs(RealOf(sword, "y") - y) < 1e-3;
    };
    EXPECT_TRUE(pulledBy(a, b) || pulledBy(b, a)) << RealOf(sword, "x") << ", " << RealOf(sword, "y");
    EXPECT_NEAR(RealOf(sword, "y"), 880, 0.1) << "20 pixels up";

    const std::vector<GameHarnessCall> numbers = Made("counter_object");
    ASSERT_EQ(numbers.size(), 2u);
    for (const GameHarnessCall& number : numbers)
    {
        EXPECT_NEAR(RealOf(static_cast<int32_t>(number.result.real), "counter_val"), power * 0.75, 1e-9);
        EXPECT_EQ(number.args[2].real, 0);
    }
    EXPECT_EQ(Made("impact_effect").size(), 2u);
    EXPECT_EQ(harness.Get("audio_task", "audio_03_overlap"), GameHarnessValue(2));
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_03"), GameHarnessValue(1));
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_1033"), GameHarnessValue(1));
    EXPECT_GE(std::fabs(harness.Get("scroll", "vertical_shake").real), 1) << "the screen shakes";
    EXPECT_EQ(RealOf(sword, "collision_interval"), 1);
    EXPECT_EQ(RealOf(sword, "interval_count"), 1) << "the hit step counts at once";
}

TEST_F(SwordCutsStage, TheEdgePassesOverWhatAWeaponMayNotHit)
{
    struct
    {
        const char* what;
        const char* object;
        double y, invincible, silent;
        bool cut, number;
    } const cases[] = {
        {"an enemy", "QVenemy_0_00", 900, 0, 0, true, true},
        {"invincible 1", "QVenemy_0_00", 900, 1, 0, true, true},
        {"invincible 2", "QVenemy_0_00", 900, 2, 0, false, false},
        {"no damage numbers", "QVenemy_0_00", 900, 0, 1, true, false},
        {"10 pixels above the view", "QVenemy_0_00", 730, 0, 0, false, false},
        {"not an enemy", "pemrith_bullet_ring_ob", 900, 0, 0, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        harness.ClearCalls();
        // A target near the point ahead of the player holds the blade in place; the thing
        // tested lies 25 pixels up its edge.
        const int32_t target = SwordEnemy(860, 960);
        const int32_t sword = SwordAt(1000, c.y);
        const int32_t thing = harness.Create(c.object, 1000, c.y - 25);
        if (std::string(c.object) == "QVenemy_0_00")
        {
            SetOf(thing, "enemy_hp", 100);
            SetOf(thing, "invincible", c.invincible);
            if (c.silent) SetOf(thing, "not_damage_counter", 1);
        }
        Step();
        ASSERT_EQ(RealOf(sword, "attack"), 1);
        EXPECT_EQ(RealOf(sword, "collision_interval"), c.cut ? 1 : 0) << "only a cut starts the cool-down";
        EXPECT_EQ(RealOf(sword, "y") < c.y - 9, c.cut) << "only a cut pulls";
        if (std::string(c.object) == "QVenemy_0_00")
        {
            EXPECT_EQ(RealOf(thing, "enemy_hp") < 100, c.cut);
        }
        EXPECT_EQ(Made("counter_object").size(), c.number ? 1u : 0u);
        EXPECT_EQ(Made("impact_effect").size(), c.cut ? 1u : 0u) << "a spark with every cut";
        EXPECT_EQ(harness.Get("audio_task", "loop_audio_1033") == GameHarnessValue(1), c.cut);
        for (int32_t id : {target, sword, thing})
            if (Alive(id)) harness.Destroy(id);
        Step(10); // the sound manager clears its requests
    }
}

TEST_F(SwordCutsStage, WhileRushingTheEdgeAlsoReaches48PixelsBehindTheOrigin)
{
    // The target lies to the right, 200 pixels off; another enemy sits 30 pixels behind the
    // blade's origin, farther from the point ahead of the player.
    const int32_t sword = SwordAt(700, 900);
    const int32_t target = SwordEnemy(900, 900);
    const int32_t behind = SwordEnemy(670, 900);
    Step();
    ASSERT_EQ(RealOf(sword, "attack"), 1);
    ASSERT_NEAR(RealOf(sword, "dis"), 200, 1);
    // Aiming in place from up to the right: only the 47 pixels in front count.
    for (int step = 0; step < 4; ++step)
    {
        Step();
        ASSERT_EQ(RealOf(sword, "rush"), 0);
        EXPECT_EQ(RealOf(behind, "enemy_hp"), 100) << step;
    }
    Step();
    ASSERT_EQ(RealOf(sword, "rush"), 1);
    EXPECT_EQ(RealOf(sword, "rush_speed"), 48);
    EXPECT_NEAR(RealOf(behind, "enemy_hp"), 100 - Power() * 0.75, 1e-9) << "the starting step reaches behind";
    EXPECT_LT(RealOf(sword, "x"), 700 - 9) << "pulled back toward it";
    EXPECT_EQ(RealOf(sword, "start_x"), 700) << "the rush was laid out before the cut";
    EXPECT_EQ(RealOf(target, "enemy_hp"), 100);
}

TEST_F(SwordCutsStage, AHoveringBladeCutsAnEnemyOnItsEdgeEverySixthStep)
{
    // While actions are ignored the blade hovers whatever is on screen; its skill stays
    // selected, so the player does not send it away.
    SetSkills({6});
    harness.Set("input_task", "ignore_A", 1);
    const int32_t sword = SwordAtPlayer();
    Step(200);
    ASSERT_EQ(RealOf(sword, "attack"), 0);
    const double x = RealOf(sword, "x"), y = RealOf(sword, "y");
    const double along = RealOf(sword, "set_dir");
    const int32_t enemy = SwordEnemy(x + SwordSin(along) * 24, y + SwordCos(along) * 24);
    std::vector<int> cuts;
    double hp = 100;
    for (int step = 1; step <= 13; ++step)
    {
        Step();
        if (RealOf(enemy, "enemy_hp") < hp) cuts.push_back(step);
        hp = RealOf(enemy, "enemy_hp");
        EXPECT_EQ(RealOf(sword, "attack"), 0);
        EXPECT_EQ(RealOf(sword, "collision_interval"), step % 6 == 0 ? 0 : 1) << step;
    }
    EXPECT_EQ(cuts, (std::vector<int>{1, 7, 13}));
    EXPECT_EQ(Made("counter_object").size(), 3u);
}

TEST_F(SwordCutsStage, TheListOfTouchedInstancesDiesInItsStep)
{
    const int32_t sword = SwordAt(1000, 900);
    SwordEnemy(1000, 880);
    const double free = SwordFreeList();
    Step();
    ASSERT_EQ(RealOf(sword, "collision_interval"), 1);
    EXPECT_EQ(SwordFreeList(), free);
}

TEST_F(SwordCutsStage, TheTrailHolds17EntriesAndTheRibbonUpTo16QuadsFromTheNewest)
{
    EXPECT_EQ(harness.Call("sprite_get_number", {74}).real, 16) << "one ribbon frame per quad";
    // Made while the game is paused: the held steps add no entry and draw no ribbon.
    TapPause();
    const int32_t sword = SwordAtPlayer();
    Step(3);
    EXPECT_EQ(TrailLength(sword), 1);
    EXPECT_TRUE(RibbonIn(harness.Frame()).empty());
    TapPause();
    ASSERT_EQ(RealOf(sword, "app_count"), 1) << "the resuming step runs";
    for (int step = 1; step <= 20; ++step)
    {
        if (step > 1) Step();
        const int entries = std::min(step + 1, 17);
        ASSERT_EQ(TrailLength(sword), entries) << step;
        const std::vector<GameHarnessCall> quads = RibbonIn(harness.Frame());
        ASSERT_EQ(quads.size(), static_cast<size_t>(entries - 1)) << step;
        for (size_t i = 0; i < quads.size(); ++i)
            EXPECT_EQ(quads[i].args[1].real, static_cast<double>(i)) << "frame i for the i-th older quad";
    }
    // The newest entry is this step's place and angle.
    EXPECT_EQ(Trail(sword, VAR_afterarray_x, 0), RealOf(sword, "x"));
    EXPECT_EQ(Trail(sword, VAR_afterarray_y, 0), RealOf(sword, "y"));
    EXPECT_EQ(Trail(sword, VAR_afterarray_a, 0), RealOf(sword, "image_angle"));

    // Each quad: the tips of two stored blades and the inner corners 7 pixels out.
    const std::vector<GameHarnessCall> quads = RibbonIn(harness.Frame());
    ASSERT_EQ(quads.size(), 16u);
    for (int i : {0, 7, 15})
    {
        SCOPED_TRACE(i);
        const std::vector<GameHarnessValue>& args = quads[i].args;
        const double x0 = Trail(sword, VAR_afterarray_x, i), y0 = Trail(sword, VAR_afterarray_y, i);
        const double a0 = Trail(sword, VAR_afterarray_a, i);
        const double x1 = Trail(sword, VAR_afterarray_x, i + 1), y1 = Trail(sword, VAR_afterarray_y, i + 1);
        const double a1 = Trail(sword, VAR_afterarray_a, i + 1);
        const double corners[8] = {
            x0 + SwordSin(a0 - 90.2) * 47, y0 + SwordCos(a0 - 90.2) * 47,
            x1 + SwordSin(a1 - 90.2) * 47, y1 + SwordCos(a1 - 90.2) * 47,
            x1 + SwordSin(a1 - 70) * 7,    y1 + SwordCos(a1 - 70) * 7,
            x0 + SwordSin(a0 - 70) * 7,    y0 + SwordCos(a0 - 70) * 7,
        };
        ASSERT_EQ(args.size(), 11u);
        for (int k = 0; k < 8; ++k)
            EXPECT_NEAR(args[2 + k].real, corners[k], 1e-3) << k;
        EXPECT_EQ(args[10].real, 1);
    }

    // The blade itself once, then its highlight half a pixel off, away from the point.
    int selfDraws = 0;
    for (const GameHarnessCall& call : harness.Calls("draw_self"))
        selfDraws += call.frame == harness.Frame() ? 1 : 0;
    EXPECT_GE(selfDraws, 1);
    std::vector<GameHarnessCall> shines;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite"))
        if (call.frame == harness.Frame() && call.args.at(0).real == 73) shines.push_back(call);
    ASSERT_EQ(shines.size(), 1u);
    const double away = RealOf(sword, "set_dir") + 90;
    EXPECT_EQ(shines[0].args[1].real, 4);
    EXPECT_NEAR(shines[0].args[2].real, RealOf(sword, "x") - 0.5 + SwordSin(away) * 0.5, 1e-3);
    EXPECT_NEAR(shines[0].args[3].real, RealOf(sword, "y") - 0.5 + SwordCos(away) * 0.5, 1e-3);
}

TEST_F(SwordCutsStage, StepsHeldByTheTimeStopsStartUpAddNoTrailEntry)
{
    const int32_t sword = SwordAtPlayer();
    Step(2);
    ASSERT_EQ(TrailLength(sword), 3);
    Press(KEY_STOP);
    Step(STOP_START_UP - 1);
    ASSERT_EQ(PlayerReal("pause"), 1);
    EXPECT_EQ(TrailLength(sword), 3) << "held from the step that starts the stop";
    EXPECT_EQ(RibbonIn(harness.Frame()).size(), 2u) << "still drawn while held";
    Step();
    EXPECT_EQ(TrailLength(sword), 3);
    Step();
    ASSERT_EQ(PlayerReal("pause_ivent_count"), STOP_START_UP);
    EXPECT_EQ(TrailLength(sword), 4) << "from the 40th count it runs";
}
} // namespace
#endif
