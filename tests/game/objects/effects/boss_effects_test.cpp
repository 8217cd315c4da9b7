// The bosses' short effects on the test stage, made as their creators make them (a point and
// depth of their own, then the variables they set): the gate effects play once and drift at
// the slow-motion rate, hold still while paused or stopped and go 32 pixels out of view; the
// charge follows its boss and stays without one; the supershot particle circles its boss while
// it falls; the mist puff fades in 50 running steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class BossEffectStage : public EffectStage
{
  protected:
    void SetUp() override
    {
        BootEffects();
        Step(2);
    }

    int32_t Camera() { return static_cast<int32_t>(harness.Call("view_get_camera", {0}).real); }
    double ViewX() { return harness.Call("camera_get_view_x", {Camera()}).real; }
    double ViewY() { return harness.Call("camera_get_view_y", {Camera()}).real; }
    // The boss of these effects past its entrance, floating round its anchor at (x, y) while it
    // waits for a fight that does not start.
    int32_t KovethWaiting(double x, double y)
    {
        const int32_t boss = harness.Create("QVenemy_0_12", x, y, 100);
        SetOf(boss, "appearance", 1);
        SetOf(boss, "temp_x", x);
        SetOf(boss, "temp_y", y);
        return boss;
    }

    // Steps until gone; checks that the effect drifts `drift` x slow_speed down a step meanwhile.
    int Lifetime(int32_t effect, double fall)
    {
        int steps = 0;
        while (Alive(effect) && steps < 200)
        {
            const double y = RealOf(effect, "y");
            Step();
            ++steps;
            if (Alive(effect))
            {
                EXPECT_NEAR(RealOf(effect, "y") - y, fall, 1e-3) << steps;
            }
        }
        return steps;
    }
};

TEST_F(BossEffectStage, GateEffectsPlayAndDriftAtTheSlowMotionRate)
{
    struct
    {
        const char* object;
        double fall; // pixels a step at full speed
    } const cases[] = {
        {"koveth_after_star", 0.2},
        {"brell_star_effect", 1},
        {"koveth_after_mist", 0.5},
        {"koveth_power_chage", 0},
    };
    for (const auto& c : cases)
    {
        int lives[2] = {};
        for (int i = 0; i < 2; ++i)
        {
            const double slow = i == 0 ? 1 : 0.5;
            SCOPED_TRACE(std::string(c.object) + " at " + std::to_string(slow));
            harness.SetGlobal("slow_speed", slow);
            const int32_t effect = harness.Create(c.object, ViewX() + 320, ViewY() + 180, 150);
            if (std::string(c.object) == "koveth_after_mist")
            {
                SetOf(effect, "y_ran", 0.5);
                SetOf(effect, "depth_mode", 1);
            }
            const double depth = RealOf(effect, "depth");
            Step();
            EXPECT_EQ(RealOf(effect, "image_speed"), slow) << "the slow-motion rate";
            if (std::string(c.object) == "koveth_after_mist")
            {
                EXPECT_EQ(RealOf(effect, "depth"), depth + 1);
            }
            lives[i] = 1 + Lifetime(effect, c.fall * slow);
            EXPECT_FALSE(Alive(effect));
        }
        harness.SetGlobal("slow_speed", 1);
        EXPECT_GT(lives[0], 2) << c.object;
        EXPECT_NEAR(lives[1], 2 * lives[0], 2) << c.object << ": twice as long at half speed";
    }
}

TEST_F(BossEffectStage, GateEffectsHoldStillWhilePausedAndGoOutsideTheView)
{
    const int32_t star = harness.Create("brell_star_effect", ViewX() + 320, ViewY() + 180, 100);
    Step(2);
    SetPaused(true);
    const double y = RealOf(star, "y"), frame = RealOf(star, "image_index");
    Step(20);
    EXPECT_TRUE(Alive(star));
    EXPECT_EQ(RealOf(star, "y"), y);
    EXPECT_EQ(RealOf(star, "image_index"), frame);
    SetPaused(false);

    // 32 pixels of margin: just inside stays, beyond goes (the stand-in's sprite is 32 wide, origin 16).
    const int32_t inside = harness.Create("koveth_after_star", ViewX() - 16 - 32 + 1, ViewY() + 180, 100);
    const int32_t outside = harness.Create("koveth_after_star", ViewX() - 16 - 32 - 2, ViewY() + 180, 100);
    Step();
    EXPECT_TRUE(Alive(inside));
    EXPECT_FALSE(Alive(outside));
}

TEST_F(BossEffectStage, TheChargeFollowsItsBossAndStaysWithoutOne)
{
    const int32_t boss = KovethWaiting(ViewX() + 300, ViewY() + 150);
    SetOf(boss, "image_xscale", -1);
    const int32_t charge = harness.Create("koveth_power_chage", ViewX() + 300 + 7, ViewY() + 157, 150);
    SetOf(boss, "temp_x", ViewX() + 310);
    Step();
    EXPECT_EQ(RealOf(charge, "x"), RealOf(boss, "x") + 7);
    EXPECT_EQ(RealOf(charge, "y"), RealOf(boss, "y") + 7);
    harness.Destroy(boss);
    const double x = RealOf(charge, "x"), y = RealOf(charge, "y");
    Step();
    ASSERT_TRUE(Alive(charge));
    EXPECT_EQ(RealOf(charge, "x"), x);
    EXPECT_EQ(RealOf(charge, "y"), y);
}

TEST_F(BossEffectStage, TheSupershotParticleCirclesItsBossUnseenAndEndsBelowItsAreaOrWithIt)
{
    const double pi = std::acos(-1.0);
    const int32_t boss = KovethWaiting(ViewX() + 300, ViewY() + 40);
    SetOf(boss, "image_xscale", -1);
    SetOf(boss, "attack_05c", 10); // a radius of 35
    SetOf(boss, "y_set_bottom", ViewY() + 200);
    for (double turn : {2.0, -2.0})
    {
        SCOPED_TRACE(turn);
        SetOf(boss, "attack_05f", turn > 0 ? 1 : 0);
        // 54 falls land it on the line exactly, where it already ends.
        const double y0 = ViewY() + 40 + 127;
        const int32_t shot = harness.Create("koveth_supershot_e_ob", ViewX() + 300, y0, 110);
        double dir = RealOf(shot, "set_dir");
        EXPECT_TRUE(dir >= 0 && dir <= 360) << dir;
        int steps = 0;
        while (Alive(shot) && steps < 100)
        {
            const double y = RealOf(shot, "y");
            Step();
            ++steps;
            if (y >= ViewY() + 200 + 48)
            {
                EXPECT_FALSE(Alive(shot)) << "48 below the boss's area, at step " << steps;
                break;
            }
            ASSERT_TRUE(Alive(shot)) << steps;
            dir += turn;
            const double s = std::sin(dir * pi / 180), c = std::cos(dir * pi / 180);
            EXPECT_NEAR(RealOf(shot, "set_dir"), dir, 1e-9);
            // 8 pixels ahead of the boss as it is drawn (it floats round its anchor).
            const double ahead = RealOf(boss, "x") + 8;
            EXPECT_NEAR(RealOf(shot, "set_x"), ahead, 1e-9);
            EXPECT_NEAR(RealOf(shot, "x"), ahead + c * 35, 1e-3);
            EXPECT_NEAR(RealOf(shot, "y"), y + 1.5, 1e-3);
            EXPECT_NEAR(RealOf(shot, "depth"), RealOf(boss, "depth") + 5 - s * 100, 1) << "depths are whole";
            EXPECT_NEAR(RealOf(shot, "image_index"), 4.5 - s * 4.5, 1e-5) << "kept in single precision";
            EXPECT_EQ(RealOf(shot, "image_alpha"), 0) << "unseen without the player's slow mode";
        }
        EXPECT_EQ(steps, 55) << "from 127 below the boss to 48 below its area at 1.5 a step";
    }

    const int32_t shot = harness.Create("koveth_supershot_e_ob", ViewX() + 300, ViewY() + 168, 110);
    Step();
    ASSERT_TRUE(Alive(shot));
    harness.Destroy(boss);
    Step();
    EXPECT_FALSE(Alive(shot)) << "gone with its boss";
}

TEST_F(BossEffectStage, WithoutAPlayerTheSupershotReadsSlowModeAsOffAndGoesWithoutItsBoss)
{
    // The game-over room holds neither a player nor the boss: the particle's step reads the
    // player's slow mode as off instead of stopping the game, and the missing boss ends it.
    constexpr int32_t GAME_OVER_ROOM = 4;
    ASSERT_TRUE(harness.GotoRoom(GAME_OVER_ROOM));
    ASSERT_TRUE(harness.RunUntilRoom(GAME_OVER_ROOM, 5));
    ASSERT_EQ(Count("player"), 0);
    const int32_t shot = harness.Create("koveth_supershot_e_ob", 300, 100, 110);
    Step();
    EXPECT_FALSE(Alive(shot));
}

TEST_F(BossEffectStage, TheMistPuffFadesIn50RunningSteps)
{
    const int32_t puff = harness.Create("brell_mist_effect", ViewX() + 320, ViewY() + 180, 90);
    Step(10);
    EXPECT_NEAR(RealOf(puff, "image_alpha"), 0.8, 1e-6);
    SetPaused(true);
    Step(10);
    EXPECT_NEAR(RealOf(puff, "image_alpha"), 0.8, 1e-6) << "held while paused";
    SetPaused(false);
    // The frame that resumed ran a step: 39 of the 50 are left.
    EXPECT_EQ(StepsUntilGone(puff, 60), 39);
}
TEST_F(BossEffectStage, TheIceShardGainsFullGravityAndEndsAtTheViewsBottom)
{
    for (double slow : {1.0, 0.5})
    {
        SCOPED_TRACE(slow);
        harness.SetGlobal("slow_speed", slow);
        const double top = HudReal("yy");
        const int32_t shard = harness.Create("brell_ice_hahen_ob", ViewX() + 300, top + 100, 340);
        EXPECT_EQ(RealOf(shard, "image_speed"), 0);
        const double frame = RealOf(shard, "image_index");
        EXPECT_EQ(frame, std::floor(frame));
        SetOf(shard, "gravity_C", -4);
        SetOf(shard, "velocity_X", 1);
        double y = RealOf(shard, "y"), x = RealOf(shard, "x"), speed = -4;
        int steps = 0;
        while (Alive(shard) && steps < 200)
        {
            Step();
            ++steps;
            if (speed < 8) speed += 0.2;
            y += speed * slow;
            x += slow;
            if (y >= top + 360)
            {
                EXPECT_FALSE(Alive(shard)) << steps;
                break;
            }
            ASSERT_TRUE(Alive(shard)) << steps;
            EXPECT_NEAR(RealOf(shard, "gravity_C"), speed, 1e-6) << "unscaled gain, capped at 8";
            EXPECT_NEAR(RealOf(shard, "y"), y, 1e-2);
            EXPECT_NEAR(RealOf(shard, "x"), x, 1e-2);
            EXPECT_EQ(RealOf(shard, "image_index"), frame);
        }
        EXPECT_GE(y, top + 360);
        EXPECT_LT(steps, 200);
    }
    harness.SetGlobal("slow_speed", 1);

    // Without a HUD the limit is 360 itself.
    harness.Destroy(harness.FirstInstance("gauge"));
    const int32_t shard = harness.Create("brell_ice_hahen_ob", 900, 358, 340);
    SetOf(shard, "gravity_C", 1.8);
    Step();
    EXPECT_FALSE(Alive(shard)) << "at y 360 it goes";
}
} // namespace
#endif
