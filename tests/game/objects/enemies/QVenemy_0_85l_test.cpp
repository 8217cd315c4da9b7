// The stationary gunners and their shot on the time-stop stage: the record and facing, the
// arming band and the front side, the burst's timeline of 36 shots with its casings, the shot's
// snap to the player and its tracer in normal time and its flight in slow mode, the slow mode's
// fifth-step counters, the reset beside the view, and the death with its reward.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/enemies/WingBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class TwinGunnerStage : public WingBossStage
{
  protected:
    void SetUp() override
    {
        BootWingBoss();
        if (HasFatalFailure()) return;
        harness.Record("draw_line");
    }

    // A gunner `dx` beside the player (at her height less `dy`), its idle wait already over.
    int32_t Gunner(const char* object, double dx, double dy = 0)
    {
        const int32_t gunner = harness.Create(object, PlayerX() + dx, PlayerY() - dy, 500);
        SetOf(gunner, "system_count", 100);
        return gunner;
    }
};

TEST_F(TwinGunnerStage, TheTwinsCarryTheirRecordAndFacing)
{
    const struct
    {
        const char* object;
        double dir;
    } cases[] = {{"QVenemy_0_85l", 1}, {"QVenemy_0_85r", -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.object);
        const int32_t gunner = harness.Create(c.object, PlayerX() + 150, PlayerY() - 200, 500);
        EXPECT_EQ(RealOf(gunner, "enemy_hp"), 300);
        EXPECT_EQ(RealOf(gunner, "enemy_id"), 4);
        EXPECT_EQ(Of(gunner, "enemy_name"), GameHarnessValue("yadokai"));
        EXPECT_EQ(RealOf(gunner, "dir"), c.dir);
        EXPECT_EQ(RealOf(gunner, "image_xscale"), c.dir);
        const double delay = RealOf(gunner, "system_random");
        EXPECT_EQ(delay, std::round(delay));
        EXPECT_GE(delay, 0);
        EXPECT_LE(delay, 15);
        Step();
        EXPECT_EQ(RealOf(gunner, "depth"), PlayerReal("depth") + 10);
        harness.Destroy(gunner);
    }
}

TEST_F(TwinGunnerStage, ItArmsOnlyWithThePlayerStrictlyInFrontWithinNinetySixOfItsHeight)
{
    constexpr double LEFT_EDGE = -1e9;
    const struct
    {
        const char* object;
        double dx, dy;
        bool arms;
    } cases[] = {
        {"QVenemy_0_85l", 150, 0, true},       {"QVenemy_0_85l", 150, 96, true},
        {"QVenemy_0_85l", 150, -96, true},     {"QVenemy_0_85l", 150, 97, false},
        {"QVenemy_0_85l", 150, -97, false},
        {"QVenemy_0_85l", -150, 0, false},     {"QVenemy_0_85l", 0, 0, false},
        {"QVenemy_0_85r", LEFT_EDGE, 0, true}, {"QVenemy_0_85r", 150, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.object) + " " + std::to_string(c.dx) + " " + std::to_string(c.dy));
        // Left of the player but inside the view (a gunner left of the view is called off).
        const double dx = c.dx == LEFT_EDGE ? HudReal("xx") + 20 - PlayerX() : c.dx;
        const int32_t gunner = Gunner(c.object, dx, c.dy);
        Step();
        EXPECT_EQ(RealOf(gunner, "attack_on"), c.arms ? 1 : 0);
        harness.Destroy(gunner);
        Step();
    }
}

TEST_F(TwinGunnerStage, ABurstFiresThirtySixSnappingShotsWithCasingsAndItsTimeline)
{
    const int32_t gunner = Gunner("QVenemy_0_85l", 200, 40);
    harness.ClearCalls();
    const int64_t start = harness.Frame();
    Step();
    ASSERT_EQ(RealOf(gunner, "attack_on"), 1);
    EXPECT_EQ(RealOf(gunner, "sprite_index"), 507);
    Step(63);
    ASSERT_EQ(Made("QVenemy_0_86").size(), 1u);
    const GameHarnessCall first = Made("QVenemy_0_86")[0];
    EXPECT_EQ(first.frame, start + 64);
    EXPECT_EQ(first.args[0].real, RealOf(gunner, "x") - 60);
    EXPECT_EQ(first.args[1].real, RealOf(gunner, "y") - 8);
    const std::vector<GameHarnessCall> casings = Made("balkan_yakkyou");
    ASSERT_EQ(casings.size(), 1u);
    EXPECT_EQ(casings[0].args[0].real, RealOf(gunner, "x") + 20);
    EXPECT_EQ(casings[0].args[2].real, -1);
    // The shot: in front of the muzzle it snaps to the player, shows its tracer and ends on its
    // third step.
    const std::vector<int32_t> shots = Instances("QVenemy_0_86");
    ASSERT_EQ(shots.size(), 1u);
    const int32_t shot = shots[0];
    EXPECT_EQ(RealOf(shot, "set_dir"), -90);
    Step();
    EXPECT_EQ(RealOf(shot, "x"), PlayerX());
    EXPECT_EQ(RealOf(shot, "start_x"), first.args[0].real);
    std::vector<GameHarnessCall> tracer;
    for (const GameHarnessCall& call : harness.Calls("draw_line"))
        if (call.frame == harness.Frame() && call.args[0].real == first.args[0].real) tracer.push_back(call);
    ASSERT_EQ(tracer.size(), 1u);
    EXPECT_NEAR(tracer[0].args[2].real, first.args[0].real - 640, 1e-6);
    Step();
    EXPECT_EQ(RealOf(shot, "x"), PlayerX());
    tracer.clear();
    for (const GameHarnessCall& call : harness.Calls("draw_line"))
        if (call.frame == harness.Frame() && call.args[0].real == first.args[0].real) tracer.push_back(call);
    EXPECT_EQ(tracer.size(), 1u) << "the tracer shows for two steps";
    Step();
    EXPECT_FALSE(Alive(shot));
    // The rest of the burst: a shot every fifth step until the count reaches 240.
    Step(360 - 67);
    std::vector<GameHarnessCall> made = Made("QVenemy_0_86");
    ASSERT_EQ(made.size(), 36u);
    for (size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i].frame, start + 64 + 5 * static_cast<int64_t>(i));
    EXPECT_EQ(Made("balkan_yakkyou").size(), 36u);
    EXPECT_EQ(RealOf(gunner, "sprite_index"), 508);
    EXPECT_EQ(RealOf(gunner, "attack_count"), 0);
    EXPECT_FALSE(FramesWith("audio_play_sound", 146).empty());
}

TEST_F(TwinGunnerStage, InSlowModeItsCountersTakeAFifthAndItsShotFliesAsABullet)
{
    SlowMotionOn();
    const int32_t gunner = Gunner("QVenemy_0_85l", 200, 40);
    Step(10);
    ASSERT_EQ(RealOf(gunner, "attack_on"), 1);
    EXPECT_NEAR(RealOf(gunner, "attack_count"), 2, 1e-9);
    const int32_t shot = harness.Create("QVenemy_0_86", PlayerX() + 100, PlayerY() - 50, 0);
    SetOf(shot, "set_dir", -90);
    Step(5);
    EXPECT_NEAR(RealOf(shot, "x"), PlayerX() + 100 - 40, 1e-3);
    EXPECT_TRUE(Alive(shot));
}

TEST_F(TwinGunnerStage, BesideTheViewItsAttackIsCalledOffAndItDiesWithItsReward)
{
    // Moved just left of the view, then to its right edge; the last one dies.
    int32_t gunner = NOONE;
    for (double offset : {-1.0, 640.0})
    {
        SCOPED_TRACE(offset);
        if (gunner != NOONE) harness.Destroy(gunner);
        gunner = Gunner("QVenemy_0_85l", 200, 40);
        Step(3);
        ASSERT_EQ(RealOf(gunner, "attack_on"), 1);
        harness.Call("variable_instance_set", {gunner, "x", HudReal("xx") + offset});
        Step();
        EXPECT_EQ(RealOf(gunner, "attack_on"), 0);
        EXPECT_EQ(RealOf(gunner, "system_count"), 0);
        EXPECT_EQ(RealOf(gunner, "sprite_index"), 508);
    }

    const double experience = GlobalReal("experience");
    SetOf(gunner, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(gunner));
    EXPECT_EQ(Made("juel").size(), 4u);
    EXPECT_EQ(GlobalReal("experience"), experience + 5);
}
} // namespace
#endif
