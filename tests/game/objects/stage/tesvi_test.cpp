// The workshop character of the flight scene as an object in stage 00's first area: the pool
// below her pushed at the surface point under her by 4 + the sine of her phase, with a spray
// every fourth step, whether or not her scene runs; nothing of it without a pool below her;
// she holds while the game is paused and goes on during the player's time stop, drawn through
// its shader; placed left of x 2128 she drifts right and climbs from her first step with her
// clock still waiting; ground smoke every sixth step while she shakes, never over the pool.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/TestStage00Story.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The first area's pool: its left edge and its line.
constexpr double TESVI_POOL_X = 1952;
constexpr double TESVI_POOL_Y = 1712;
constexpr double TESVI_POINT_SPACING = 4;

class TesviFlightObject : public TestStage00Story
{
  protected:
    static constexpr int32_t KEY_STOP = 65; // A, button 2: the time stop

    // Stage 00 with its opening and flight scene seen (the room's own character is removed on
    // the first step), the player left of the scene's start; once the area's pool is there, a
    // character is made at (x, y), stepping after the pool, so that her push is what the pool holds
    // after each step.
    // With `timeStop` the slot holds an extra item of set B, which lets the player stop time.
    int32_t MakeHer(double x, double y, bool timeStop = false, const std::vector<std::string>& record = {})
    {
        onStage = [this, timeStop]
        {
            SetEntry(202, "1");
            SetEntry(201, "1");
            if (timeStop) harness.SetGlobal("exitem_B", 1);
            PutPlayer(1800, 1695);
        };
        BootStory(record);
        if (HasFatalFailure()) return NOONE;
        EXPECT_TRUE(
            harness.RunUntil([&] { return harness.FirstInstance("water_ob") != NOONE; }, 10, "the pool"));
        EXPECT_EQ(harness.FirstInstance("tesvi"), NOONE);
        Step(); // the pool's first step sets its surface up
        return harness.Create("tesvi", x, y, 300);
    }
    double Her(const char* variable) { return harness.Get("tesvi", variable).real; }
    double PoolPoint(int k)
    {
        const GameValue surface = Game_VarOf(harness.FirstInstance("water_ob"), VAR_suimen_power);
        return Game_Element(surface, k).Real();
    }
    // Her clock's values at which ground smoke came, sent off as the controller sends her
    // (`move` 1) and run to her clock's 100th step; each time two puffs at depth 330, 5 pixels
    // right and left of her, 6 pixels over the first clear point above the floor at 1696,
    // drifting apart at half size.
    std::vector<double> SmokeSteps(double x)
    {
        std::vector<double> smokeAt;
        if (MakeHer(x, 1632) == NOONE) return smokeAt;
        Game_SetVarOn(harness.FirstInstance("tesvi"), VAR_move, 1);
        while (Her("move_count") < 100 && !HasFailure())
        {
            Step();
            const std::vector<GameHarnessCall> puffs = MadeAt("tracing_smoke", harness.Frame(), 330);
            if (puffs.empty()) continue;
            smokeAt.push_back(Her("move_count"));
            EXPECT_EQ(puffs.size(), 2u);
            if (puffs.size() != 2) continue;
            EXPECT_EQ(puffs[0].args[0].real, x + 5);
            EXPECT_EQ(puffs[1].args[0].real, x - 5);
            EXPECT_EQ(puffs[0].args[1].real, puffs[1].args[1].real);
            EXPECT_GE(puffs[0].args[1].real, 1686);
            EXPECT_LT(puffs[0].args[1].real, 1690);
            for (int side = 0; side < 2; ++side)
            {
                const int32_t puff = Game_Target(GameValue(puffs[side].result.real));
                EXPECT_EQ(Game_VarOf(puff, VAR_set_dir).Real(), side);
                EXPECT_EQ(Game_BuiltinOf(puff, BV_image_xscale).Real(), 0.5);
                EXPECT_EQ(Game_BuiltinOf(puff, BV_image_yscale).Real(), 0.5);
            }
        }
        return smokeAt;
    }

    // The instances of an object made in a frame at a depth.
    std::vector<GameHarnessCall> MadeAt(const char* object, int64_t frame, double depth)
    {
        std::vector<GameHarnessCall> made;
        for (const GameHarnessCall& call : MadeIn(object, frame))
            if (call.args[2].real == depth) made.push_back(call);
        return made;
    }
};

TEST_F(TesviFlightObject, APoolBelowHerIsPushedUnderHerAndSpraysEveryFourthStepBeforeHerSceneStarts)
{
    const double x = 2176;
    ASSERT_NE(MakeHer(x, 1632), NOONE);
    const int k = static_cast<int>((x - TESVI_POOL_X) / TESVI_POINT_SPACING);
    // The pool fades its forcing by one factor in its own step after hers: what it holds is her
    // push times that factor, the same on every step.
    double factor = 0;
    for (int n = 1; n <= 12; ++n)
    {
        SCOPED_TRACE("her step " + std::to_string(n));
        Step();
        EXPECT_EQ(Her("water_sin"), 6.0 * n);
        const double push = 4 + std::sin(6.0 * (n - 1) * std::numbers::pi / 180);
        if (n == 1) factor = PoolPoint(k) / push;
        EXPECT_NEAR(PoolPoint(k), push * factor, 1e-6);
        const std::vector<GameHarnessCall> sprays = MadeIn("mizusibuki_maker", harness.Frame());
        ASSERT_EQ(sprays.size(), n % 4 == 0 ? 1u : 0u);
        if (sprays.empty()) continue;
        EXPECT_GE(sprays[0].args[0].real, x - 16);
        EXPECT_LE(sprays[0].args[0].real, x + 16);
        EXPECT_GE(sprays[0].args[1].real, TESVI_POOL_Y);
        EXPECT_LE(sprays[0].args[1].real, TESVI_POOL_Y + 16);
        EXPECT_EQ(sprays[0].args[2].real, 0);
    }
    EXPECT_GT(factor, 0.95);
    EXPECT_LE(factor, 1);
    // She waits for the controller: her clock has not run and she has not moved.
    EXPECT_EQ(Her("move_count"), 0);
    EXPECT_EQ(Her("x"), x);
    EXPECT_EQ(Her("y"), 1632);
}

TEST_F(TesviFlightObject, WithoutAPoolBelowHerNothingIsStirredAndHerPhaseStillAdvances)
{
    ASSERT_NE(MakeHer(2400, 1632), NOONE);
    harness.ClearCalls();
    Step(12);
    EXPECT_EQ(Her("water_sin"), 72);
    EXPECT_TRUE(Made("mizusibuki_maker").empty());
    EXPECT_EQ(Her("mizusibuki"), 0);
}

TEST_F(TesviFlightObject, PlacedLeftOf2128SheDriftsRightAndClimbsFromHerFirstStepWhileHerClockWaits)
{
    ASSERT_NE(MakeHer(1800, 1600), NOONE);
    Step();
    EXPECT_EQ(Her("move_left"), 0);
    EXPECT_EQ(Her("move_right"), 1);
    EXPECT_EQ(Her("move_up"), 1);
    EXPECT_NEAR(Her("x_velo"), 0.05, 1e-9);
    EXPECT_NEAR(Her("y_velo"), -0.02, 1e-9);
    EXPECT_NEAR(Her("x"), 1800.05, 1e-3);
    EXPECT_NEAR(Her("y"), 1599.98, 1e-3);
    Step(9);
    EXPECT_NEAR(Her("x_velo"), 0.5, 1e-9);
    EXPECT_NEAR(Her("y_velo"), -0.2, 1e-9);
    EXPECT_EQ(Her("move_count"), 0);
    EXPECT_EQ(Her("sprite_anim"), 825);
}

TEST_F(TesviFlightObject, WhileSheShakesSmokeRisesFromTheGroundEverySixthStep)
{
    const double x = 2400;
    const std::vector<double> smokeAt = SmokeSteps(x);
    EXPECT_EQ(smokeAt, (std::vector<double>{42, 48, 54, 60, 66, 72, 78, 84, 90, 96}));
}

TEST_F(TesviFlightObject, OverThePoolSheMakesNoGroundSmokeHoweverLongSheShakes)
{
    EXPECT_TRUE(SmokeSteps(2176).empty());
    EXPECT_GT(Her("air_smoke"), 5) << "the counter runs on over the water";
}
TEST_F(TesviFlightObject, DuringThePlayersTimeStopSheGoesOnAndIsDrawnThroughItsShader)
{
    // In the view, left of 2128: she drifts right and climbs from her first step.
    ASSERT_NE(MakeHer(1800, 1600, true, {"draw_sprite_ext", "shader_set", "shader_reset"}), NOONE);
    Game_SetVarOn(harness.FirstInstance("tesvi"), VAR_move, 1); // as the controller sends her off
    Press(KEY_STOP);
    ASSERT_TRUE(
        harness.RunUntil([&] { return harness.Get("player", "pause").real == 1; }, 60, "the time stop"));
    const double clock = Her("move_count");
    const double x = Her("x"), y = Her("y");
    Step(30);
    EXPECT_EQ(Her("move_count"), clock + 30);
    EXPECT_GT(Her("x"), x);
    EXPECT_LT(Her("y"), y);
    // The last frame's draw of her, between the time-stop shader and its reset.
    std::vector<GameHarnessCall> calls;
    for (const GameHarnessCall& call : harness.Calls())
        if (call.frame == harness.Frame()) calls.push_back(call);
    int tinted = 0;
    for (size_t i = 1; i + 1 < calls.size(); ++i)
        if (calls[i].name == "draw_sprite_ext" && calls[i].args.at(2).real == Her("x") &&
            calls[i].args.at(3).real == Her("y"))
            tinted += calls[i - 1].name == "shader_set" && calls[i - 1].args.at(0).real == 1 &&
                      calls[i + 1].name == "shader_reset";
    EXPECT_EQ(tinted, 1);
}
TEST_F(TesviFlightObject, WhileTheGameIsPausedSheHoldsAndGoesOnAfterwards)
{
    ASSERT_NE(MakeHer(1800, 1600), NOONE);
    Game_SetVarOn(harness.FirstInstance("tesvi"), VAR_move, 1); // as the controller sends her off
    Step(10);
    Press(KEY_PAUSE);
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            CInstance* task = Instance("stage00_task");
            return task && Game_Script(psl_Script_pause_code, task, task).Bool();
        },
        10, "the pause"));
    const double clock = Her("move_count"), x = Her("x"), y = Her("y"), phase = Her("water_sin");
    Step(20);
    EXPECT_EQ(Her("move_count"), clock);
    EXPECT_EQ(Her("x"), x);
    EXPECT_EQ(Her("y"), y);
    EXPECT_EQ(Her("water_sin"), phase);
    Press(KEY_PAUSE);
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            CInstance* task = Instance("stage00_task");
            return task && !Game_Script(psl_Script_pause_code, task, task).Bool();
        },
        30, "the end of the pause"));
    Step(5);
    EXPECT_GT(Her("move_count"), clock);
    EXPECT_GT(Her("x"), x);
}
} // namespace
#endif
