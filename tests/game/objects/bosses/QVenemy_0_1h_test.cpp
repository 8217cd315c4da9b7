// The stopped-time shot on the shot stage: its floor line with and without the boss; it hangs
// at its aim while time runs, flies 6 pixels a step only once the time stop has lasted 40
// steps, and bursts in a green ring on its floor line; its halo drawn added, pulsing with the
// stage's counter, under its own sprite.
#include <cmath>
#include <vector>

#include "tests/game/objects/bosses/TalismanBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double STOPPED_SHOT_HALO = 589;
constexpr double STOPPED_SHOT_GREEN = 65280;

class StoppedTimeShotStage : public TalismanBossStage
{
  protected:
    void SetUp() override { BootIceBoss(); }
    // A shot as a chain head fires it: at depth 20, its aim written right after.
    int32_t StoppedShot(double x, double y, double setDir)
    {
        const int32_t shot = harness.Create("QVenemy_0_1h", x, y, 20);
        SetOf(shot, "set_dir", setDir);
        return shot;
    }
};

TEST_F(StoppedTimeShotStage, ItsFloorLineIs640OrThirtyTwoBelowTheBossFloorReference)
{
    const int32_t alone = StoppedShot(PlayerX() + 100, PlayerY() - 200, 0);
    EXPECT_EQ(RealOf(alone, "y_set_bottom"), 640);
    EXPECT_EQ(RealOf(alone, "set_dir"), 0);
    InertBoss(PlayerX(), PlayerY() - 300, 900);
    const int32_t withBoss = StoppedShot(PlayerX() + 100, PlayerY() - 200, 0);
    EXPECT_EQ(RealOf(withBoss, "y_set_bottom"), 932);
}

TEST_F(StoppedTimeShotStage,
       ItHangsWhileTimeRunsFliesOnlyFromTheFortiethStepOfATimeStopAndBurstsGreenOnItsFloor)
{
    const double x = PlayerX() + 150, y = PlayerY() - 200;
    // Aimed down and to the right (45 degrees), its floor 100 pixels lower.
    const int32_t shot = StoppedShot(x, y, 45);
    SetOf(shot, "y_set_bottom", y + 100);
    Step(30);
    EXPECT_EQ(RealOf(shot, "x"), x);
    EXPECT_EQ(RealOf(shot, "y"), y);
    EXPECT_EQ(RealOf(shot, "image_angle"), 135);
    EXPECT_EQ(RealOf(shot, "image_index"), 0);

    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    int flying = 0;
    double sx = x, sy = y;
    ClearShake();
    harness.ClearCalls();
    for (int frame = 0; frame < 120 && Alive(shot); ++frame)
    {
        const double stopAge = PlayerReal("pause_ivent_count");
        Step();
        if (!Alive(shot)) break;
        const bool moved = RealOf(shot, "y") != sy;
        if (!moved)
        {
            ASSERT_EQ(flying, 0) << "it flies on once it has begun";
            ASSERT_LT(stopAge, 40);
            ASSERT_EQ(RealOf(shot, "image_angle"), 135);
            continue;
        }
        ++flying;
        ASSERT_GE(stopAge + 1, 40);
        sx += 6 * std::sin(45 * M_PI / 180);
        sy += 6 * std::cos(45 * M_PI / 180);
        // The game's sine is worked out in single precision.
        ASSERT_NEAR(RealOf(shot, "x"), sx, 1e-3);
        ASSERT_NEAR(RealOf(shot, "y"), sy, 1e-3);
        sx = RealOf(shot, "x");
        sy = RealOf(shot, "y");
        ASSERT_EQ(RealOf(shot, "image_angle"), 139);
    }
    // 100 pixels down at 4.24 a step: the 24th flying step reaches the floor.
    EXPECT_FALSE(Alive(shot));
    EXPECT_EQ(flying, 23);
    const std::vector<GameHarnessCall> rings = Made("white_ring");
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_NEAR(rings[0].args[1].real, sy + 6 * std::cos(45 * M_PI / 180), 1e-3);
    EXPECT_EQ(rings[0].args[2].real, 0);
    EXPECT_EQ(RealOf(MadeId(rings[0]), "color"), STOPPED_SHOT_GREEN);
    EXPECT_GT(Shake(), 0.5);
}

TEST_F(StoppedTimeShotStage, ItDrawsItsHaloAddedWithTheStageCountersPulseThenItself)
{
    const int32_t shot = StoppedShot(PlayerX() + 150, PlayerY() - 200, 45);
    harness.ClearCalls();
    Step();
    const int64_t frame = harness.Frame();
    const std::vector<GameHarnessCall> halos = SpriteDrawsIn(STOPPED_SHOT_HALO, frame);
    ASSERT_EQ(halos.size(), 1u);
    const GameHarnessCall& halo = halos[0];
    EXPECT_EQ(halo.args[1].real, 1);
    EXPECT_EQ(halo.args[2].real, RealOf(shot, "x"));
    EXPECT_EQ(halo.args[3].real, RealOf(shot, "y"));
    EXPECT_EQ(halo.args[4].real, 1);
    EXPECT_EQ(halo.args[5].real, 1);
    EXPECT_EQ(halo.args[6].real, 0);
    const double count = harness.Get("stage_task", "count").real;
    EXPECT_NEAR(halo.args[8].real, 0.75 + 0.25 * std::sin(count * 5 * M_PI / 180), 1e-6);
    EXPECT_EQ(DrawSelfsIn(frame), 1);
    // The blend modes around the halo: added before it, back to normal before the own sprite.
    double before = -1, after = -1;
    bool haloSeen = false, afterSelf = false;
    for (const GameHarnessCall& call : harness.Calls())
    {
        if (call.frame != frame) continue;
        if (call.name == "draw_sprite_ext" && call.args[0].real == STOPPED_SHOT_HALO) haloSeen = true;
        if (call.name == "gpu_set_blendmode" && !haloSeen) before = call.args[0].real;
        if (call.name == "gpu_set_blendmode" && haloSeen && after < 0) after = call.args[0].real;
        if (call.name == "draw_self" && haloSeen) afterSelf = after >= 0;
    }
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 0);
    EXPECT_TRUE(afterSelf);
}
} // namespace
#endif
