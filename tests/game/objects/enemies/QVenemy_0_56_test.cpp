// The flame boss's curving shot on the boss-shot stage, made as the boss makes it (created,
// then its heading and turn written): its record with its launch point, its braking from 8 to
// a stop, its one aim at the point halfway from its launch point to the player, its turn by
// `rot` a step while it speeds up to 5 (at full and at half speed), its burst when made inside
// a solid, a time stop that holds it but lets a hit kill it, and no player at the aim.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/GunBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double CURVING_RAD = 0.0174532925199433;

class CurvingShotStage : public GunBossStage
{
  protected:
    int32_t Curving(double x, double y, double dir, double rot)
    {
        const int32_t shot = harness.Create("QVenemy_0_56", x, y, 0);
        SetOf(shot, "set_dir", dir);
        SetOf(shot, "rot", rot);
        return shot;
    }
    // The player gone, with the objects that follow her.
    void RemoveCurvingPlayer()
    {
        for (const char* object : {"player", "player_vision", "player_under", "gauge", "scroll"})
            harness.DestroyAll(object);
    }
    static double Heading(double fromX, double fromY, double toX, double toY)
    {
        return std::atan2(-(toY - fromY), toX - fromX) / CURVING_RAD + 90;
    }
    static double Turn(double a) { return std::remainder(a, 360); }
};

TEST_F(CurvingShotStage, TheCreateSetsTheRecordWithItsLaunchPoint)
{
    const int32_t shot = harness.Create("QVenemy_0_56", 1000, 850, 0);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {{"enemy_hp", 1},   {"enemy_id", 3},        {"enemy_atk", 21},   {"experience", 0},
                 {"invincible", 0}, {"image_blend", WHITE}, {"set_dir", 0},      {"des_anim", 0},
                 {"move_speed", 8}, {"second_speed", 0},    {"effect_count", 0}, {"smoke_anim_count", 0},
                 {"start_x", 1000}, {"start_y", 850},       {"rot", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(shot, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(shot, "enemy_name"), GameHarnessValue("suiko"));
}

TEST_F(CurvingShotStage, ItBrakesToAStopAimsHalfwayToThePlayerOnceThenSpeedsUpTo5Turning)
{
    const struct
    {
        double rot;
        bool slow;
        int aimStep; // the step at whose end it aims
    } cases[] = {{-0.2, false, 17}, {0, false, 17}, {0.2, true, 33}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rot);
        if (c.slow) SlowOn();
        const double rate = c.slow ? 0.5 : 1;
        const double startX = 1000, startY = 850;
        const int32_t shot = Curving(startX, startY, 180, c.rot); // up, away from the player
        double x = startX, y = startY, dir = 180, speed = 8;
        bool aimed = false;
        for (int step = 1; step <= c.aimStep + (c.slow ? 60 : 40); ++step)
        {
            Step();
            x += std::sin(dir * CURVING_RAD) * speed * rate;
            y += std::cos(dir * CURVING_RAD) * speed * rate;
            if (!aimed)
            {
                if (speed > 1e-5)
                    speed -= 0.5 * rate;
                else
                {
                    aimed = true;
                    ASSERT_EQ(step, c.aimStep);
                    const double px = PlayerReal("x"), py = PlayerReal("y");
                    dir = Heading(x, y, (startX + px) / 2, (startY + py) / 2);
                }
            }
            else
            {
                dir += c.rot;
                if (speed < 5 - 1e-5) speed += 0.2 * rate; // the game compares with play
            }
            ASSERT_NEAR(RealOf(shot, "x"), x, 1e-3) << step;
            ASSERT_NEAR(RealOf(shot, "y"), y, 1e-3) << step;
            ASSERT_NEAR(Turn(RealOf(shot, "set_dir") - dir), 0, 1e-4) << step;
            ASSERT_NEAR(RealOf(shot, "move_speed"), speed, 1e-9) << step;
            ASSERT_EQ(RealOf(shot, "second_speed"), aimed ? 1 : 0) << step;
            if (!c.slow && step == 16)
            {
                ASSERT_NEAR(y, startY - 68, 1e-9);
            }
        }
        EXPECT_NEAR(speed, 5, 1e-6);
        harness.Destroy(shot);
    }
}

TEST_F(CurvingShotStage, WithoutAPlayerAtItsAimItKeepsItsHeading)
{
    const int32_t shot = Curving(1000, 850, 180, 0);
    Step(10);
    RemoveCurvingPlayer();
    Step(12);
    ASSERT_TRUE(Alive(shot));
    EXPECT_EQ(RealOf(shot, "second_speed"), 1);
    EXPECT_NEAR(Turn(RealOf(shot, "set_dir") - 180), 0, 1e-9);
    const double y = RealOf(shot, "y");
    Step(3);
    EXPECT_LT(RealOf(shot, "y"), y) << "on up";
}

TEST_F(CurvingShotStage, MadeInsideASolidItBurstsInItsFirstStepAfterItsFirstMove)
{
    const int32_t shot = Curving(1000, HALL_FLOOR + 10, 0, 0.2);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(shot));
    const std::vector<GameHarnessCall> mists = Made("koveth_after_mist");
    ASSERT_EQ(mists.size(), 1u);
    EXPECT_NEAR(mists[0].args[1].real, HALL_FLOOR + 18, 1e-6);
    if (Alive(IdOf(mists[0])))
    {
        EXPECT_EQ(RealOf(IdOf(mists[0]), "sprite_index"), 453);
        EXPECT_EQ(RealOf(IdOf(mists[0]), "image_xscale"), 0.5);
    }
    EXPECT_TRUE(harness.Calls("audio_play_sound").empty());
}

TEST_F(CurvingShotStage, AStopHoldsItsBrakingAndAimButAHitStillKillsItSmall)
{
    const int32_t shot = Curving(1000, 850, 180, 0.2);
    Step(14);
    SwitchTime(true);
    const double y = RealOf(shot, "y"), speed = RealOf(shot, "move_speed");
    Step(10);
    EXPECT_EQ(RealOf(shot, "y"), y);
    EXPECT_EQ(RealOf(shot, "move_speed"), speed);
    EXPECT_EQ(RealOf(shot, "second_speed"), 0);
    ClearShake();
    harness.ClearCalls();
    SetOf(shot, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(shot));
    EXPECT_EQ(OneMadeIn("bomb", harness.Frame()).args[1].real, y);
    EXPECT_TRUE(ShakenBy(3)) << Shake();
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_16").real, 1);
}
} // namespace
#endif
