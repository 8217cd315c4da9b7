// The time-stop dart on the boss-shot stage, placed as a room places it: its record, hanging
// still while time runs and through the stop's opening, its flight past the opening from 8 to
// 10 a step turned to its heading, its halt when time runs again with the speed it reached, its
// half-sized ring on a solid, its removal far off only in a flight, its small death while it
// waits, its pulsing glow, and no player.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/objects/enemies/GunBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class DartStage : public GunBossStage
{
  protected:
    int32_t Dart(double x, double y, double dir)
    {
        const int32_t dart = harness.Create("QVenemy_0_54", x, y, 104);
        SetOf(dart, "set_dir", dir);
        return dart;
    }
    // The player gone, with the objects that follow her.
    void RemoveDartPlayer()
    {
        for (const char* object : {"player", "player_vision", "player_under", "gauge", "scroll"})
            harness.DestroyAll(object);
    }
    // Steps of a time stop until the dart first moves (the stop's opening is over).
    void RunToFlight(int32_t dart)
    {
        const double x = RealOf(dart, "x"), y = RealOf(dart, "y");
        harness.RunUntil([&] { return !Alive(dart) || RealOf(dart, "x") != x || RealOf(dart, "y") != y; }, 60,
                         "the first flight step");
    }
};

TEST_F(DartStage, TheCreateSetsTheRecord)
{
    const int32_t dart = harness.Create("QVenemy_0_54", 1000, 850, 104);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {{"enemy_hp", 1},   {"enemy_id", 3},   {"enemy_atk", 20},
                 {"experience", 0}, {"invincible", 0}, {"image_blend", WHITE},
                 {"set_dir", 0},    {"des_anim", 0},   {"move_speed", 8}};
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(dart, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(dart, "enemy_name"), GameHarnessValue("suiko"));
    EXPECT_GE(RealOf(dart, "enemy_mp"), 3);
    EXPECT_LT(RealOf(dart, "enemy_mp"), 7.2);
}

TEST_F(DartStage, ItWaitsUntilTheStopsOpeningIsOverThenFliesFrom8To10AndKeepsItsSpeedForTheNextStop)
{
    const int32_t dart = Dart(1000, 900, 180); // up into the open hall
    Step(30);
    EXPECT_EQ(RealOf(dart, "y"), 900) << "time runs";
    SwitchTime(true);
    Step(30);
    ASSERT_LT(PlayerReal("pause_ivent_count"), 40);
    EXPECT_EQ(RealOf(dart, "y"), 900) << "the stop's opening";
    RunToFlight(dart);
    ASSERT_GE(PlayerReal("pause_ivent_count"), 40);
    double y = 900 - 8, speed = 8.2;
    EXPECT_NEAR(RealOf(dart, "y"), y, 1e-3);
    EXPECT_NEAR(RealOf(dart, "x"), 1000, 1e-3);
    EXPECT_NEAR(RealOf(dart, "move_speed"), speed, 1e-9);
    EXPECT_EQ(std::fmod(RealOf(dart, "image_angle") + 360, 360), 180);
    EXPECT_EQ(RealOf(dart, "image_speed"), 0);
    EXPECT_EQ(RealOf(dart, "image_index"), 0);
    for (int step = 2; step <= 4; ++step)
    {
        Step();
        y -= speed;
        speed += 0.2;
        ASSERT_NEAR(RealOf(dart, "y"), y, 1e-3) << step;
        ASSERT_NEAR(RealOf(dart, "move_speed"), speed, 1e-9) << step;
    }
    // Time runs again: it halts where it is and keeps its speed.
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 0);
    const double haltY = RealOf(dart, "y"), haltSpeed = RealOf(dart, "move_speed");
    ASSERT_GT(haltSpeed, 8.5);
    Step(20);
    EXPECT_EQ(RealOf(dart, "y"), haltY);
    EXPECT_EQ(RealOf(dart, "move_speed"), haltSpeed);
    SwitchTime(true);
    RunToFlight(dart);
    EXPECT_NEAR(RealOf(dart, "y"), haltY - haltSpeed, 1e-3) << "resumed at the speed it reached";
}

TEST_F(DartStage, StraightDownItBurstsIntoAHalfSizedRingOnTheFloor)
{
    const int32_t dart = Dart(1000, HALL_FLOOR - 4, 0);
    SwitchTime(true);
    harness.ClearCalls();
    RunToFlight(dart);
    EXPECT_FALSE(Alive(dart));
    const GameHarnessCall ring = OneMadeIn("pemrith_bullet_ring_ob", harness.Frame());
    EXPECT_NEAR(ring.args[0].real, 1000, 1e-6);
    EXPECT_NEAR(ring.args[1].real, HALL_FLOOR + 4, 1e-6);
    EXPECT_EQ(ring.args[2].real, 104) << "on the dart's depth";
    if (Alive(IdOf(ring)))
    {
        EXPECT_EQ(RealOf(IdOf(ring), "sprite_index"), 454);
        EXPECT_EQ(RealOf(IdOf(ring), "image_xscale"), 0.5);
        EXPECT_EQ(RealOf(IdOf(ring), "image_yscale"), 0.5);
    }
    EXPECT_TRUE(MadeIn("bomb", harness.Frame()).empty());
}

TEST_F(DartStage, FarOffItStaysWhileTimeRunsAndIsRemovedOnlyInAFlight)
{
    const int32_t dart = Dart(1000, HALL_VIEW_TOP - 300, 180);
    Step(30);
    ASSERT_TRUE(Alive(dart));
    SwitchTime(true);
    Step(30);
    ASSERT_TRUE(Alive(dart)) << "the stop's opening";
    harness.ClearCalls();
    harness.RunUntil([&] { return !Alive(dart); }, 20, "its removal");
    EXPECT_TRUE(Made("pemrith_bullet_ring_ob").empty());
    EXPECT_TRUE(Made("bomb").empty());
}

TEST_F(DartStage, HitWhileItWaitsItDiesSmallAtOnce)
{
    const int32_t dart = Dart(1000, 850, 0);
    Step();
    ClearShake();
    harness.ClearCalls();
    SetOf(dart, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(dart));
    const GameHarnessCall bomb = OneMadeIn("bomb", harness.Frame());
    EXPECT_EQ(bomb.args[0].real, 1000);
    EXPECT_EQ(bomb.args[1].real, 850);
    EXPECT_EQ(bomb.args[2].real, 0);
    EXPECT_TRUE(ShakenBy(3)) << Shake();
    EXPECT_TRUE(Made("juel").empty());
}

TEST_F(DartStage, ItsGlowIsItsOwnSecondImagePulsingBehindItsBody)
{
    const int32_t dart = Dart(1000, 850, 45);
    Step();
    const double sprite = RealOf(dart, "sprite_index");
    int glows = 0;
    for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
    {
        if (call.args[0].real != sprite || call.args[2].real != 1000) continue;
        ++glows;
        EXPECT_EQ(call.args[1].real, 1);
        EXPECT_EQ(call.args[4].real, 1);
        EXPECT_EQ(call.args[5].real, 1);
        const double count =
            harness.FirstInstance("stage_task") == NOONE ? 0 : harness.Get("stage_task", "count").real;
        EXPECT_NEAR(call.args[8].real, 0.75 + 0.25 * std::sin(count * 5 * 0.0174532925199433), 1e-9);
    }
    EXPECT_EQ(glows, 1);
    EXPECT_FALSE(CallsIn("draw_self", harness.Frame()).empty());
}

TEST_F(DartStage, WithoutAPlayerItNeverMoves)
{
    const int32_t dart = Dart(1000, 850, 90);
    RemoveDartPlayer();
    Step(60);
    ASSERT_TRUE(Alive(dart));
    EXPECT_EQ(RealOf(dart, "x"), 1000);
    EXPECT_EQ(RealOf(dart, "move_speed"), 8);
}
} // namespace
#endif
