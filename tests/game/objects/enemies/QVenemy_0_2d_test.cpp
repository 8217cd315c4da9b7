// The second stage's thunder caller on the test stage: its record, the facing that follows the
// player only in the view, the wait counted only there, and the attack's timetable: the call
// with its sounds, three bolts and shake, the attack look, the two crawling shots with their
// sounds and shake, and the end with a new wait drawn; a killing hit on the step its shot (or a
// camera's flash) is due still launches it.
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/LeaperStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double CALLER_STAND = 628, CALLER_ATTACK = 629;
constexpr double CALLER_X = 960, CALLER_Y = 960;

class CallerStage : public LeaperStage
{
};

TEST_F(CallerStage, ItsRecordWaitsUpToAHundredExtraSteps)
{
    const int32_t caller = harness.Create("QVenemy_0_2d", CALLER_X, CALLER_Y, 500);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 170}, {"enemy_atk", 15},       {"experience", 10},
        {"invincible", 0}, {"stand", CALLER_STAND}, {"attack", CALLER_ATTACK},
        {"attack_on", 0},  {"attack_count", 0},     {"dir", 1},
        {"frame_on", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(caller, c.variable), c.value) << c.variable;
    const double wait = RealOf(caller, "system_random");
    EXPECT_EQ(wait, std::nearbyint(wait));
    EXPECT_LE(wait, 100);
}

TEST_F(CallerStage, ItCallsThreeBoltsThenTakesItsLookThenLaunchesTwoCrawlersAndWaitsAgain)
{
    const int32_t caller = harness.Create("QVenemy_0_2d", CALLER_X, CALLER_Y, 500);
    SetOf(caller, "system_random", 3);
    harness.ClearCalls();
    Step(62);
    EXPECT_EQ(RealOf(caller, "attack_on"), 0);
    harness.Set("scroll", "vertical_shake", 0);
    Step();
    const int64_t start = harness.Frame();
    EXPECT_EQ(RealOf(caller, "attack_on"), 1);
    EXPECT_EQ(RealOf(caller, "attack_count"), 1);
    for (double sound : {53.0, 186.0})
        EXPECT_EQ(SoundFrames(sound), std::vector<int64_t>{start}) << sound;
    const double depth = RealOf(caller, "depth");
    const std::vector<GameHarnessCall> bolts = Made("komainu_thunder");
    ASSERT_EQ(bolts.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(bolts[i].args[0].real, CALLER_X);
        EXPECT_EQ(bolts[i].args[1].real, CALLER_Y - 128 - 128 * i);
        EXPECT_EQ(bolts[i].args[2].real, depth + 1);
    }
    EXPECT_NE(harness.Get("scroll", "vertical_shake").real, 0);
    Step(3);
    EXPECT_EQ(RealOf(caller, "sprite_index"), 1059) << "its own sprite until the look";
    Step();
    EXPECT_EQ(RealOf(caller, "sprite_index"), CALLER_ATTACK);
    Step(40);
    const std::vector<GameHarnessCall> shots = Made("komainu_bullet_ob");
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[0].frame, start + 44);
    const double sides[] = {-25, 25}, turns[] = {1, 0};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(shots[i].args[0].real, CALLER_X + sides[i]);
        EXPECT_EQ(shots[i].args[1].real, CALLER_Y + 32);
        EXPECT_EQ(shots[i].args[2].real, 400);
        EXPECT_EQ(RealOf(static_cast<int32_t>(shots[i].result.real), "set_dir"), turns[i]);
    }
    for (double sound : {9.0, 184.0})
        EXPECT_EQ(SoundFrames(sound), std::vector<int64_t>{start + 44}) << sound;
    Step(19);
    EXPECT_EQ(RealOf(caller, "attack_count"), 64);
    Step();
    EXPECT_EQ(RealOf(caller, "attack_on"), 0);
    EXPECT_EQ(RealOf(caller, "sprite_index"), CALLER_STAND);
    const double setBack = RealOf(caller, "system_count");
    EXPECT_EQ(setBack, std::nearbyint(setBack));
    EXPECT_LE(setBack, -100);
    EXPECT_GE(setBack, -300);
    EXPECT_EQ(RealOf(caller, "x"), CALLER_X);
    EXPECT_EQ(Made("komainu_thunder").size(), 3u);
}

// The death block does not end the Step: a hit that kills the caller or a camera on the step
// its shot is due still launches that shot, beside the explosion.
TEST_F(CallerStage, AKillingHitOnTheStepItsShotIsDueStillLaunchesIt)
{
    struct
    {
        const char* object;
        double countBefore; // the attack timer one step before the shot
        const char* shot;
        size_t shots;
    } const cases[] = {
        {"QVenemy_0_2cl", 119, "camera_bullet", 1},
        {"QVenemy_0_2d", 44, "komainu_bullet_ob", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.object);
        const int32_t enemy = harness.Create(c.object, CALLER_X, CALLER_Y, 500);
        SetOf(enemy, "system_random", 1000);
        Step();
        SetOf(enemy, "attack_on", 1);
        SetOf(enemy, "attack_count", c.countBefore);
        SetOf(enemy, "enemy_hp", 0);
        // Without its experience: a level gained would freeze the stage for the next case.
        SetOf(enemy, "experience", 0);
        harness.ClearCalls();
        Step();
        EXPECT_EQ(Made("bomb_maker").size(), 1u);
        EXPECT_EQ(Made(c.shot).size(), c.shots);
        EXPECT_TRUE(Instances(c.object).empty());
        for (const char* leftover : {c.shot, "bomb_maker", "mini_status"})
            for (int32_t made : Instances(leftover))
                harness.Destroy(made);
    }
}

TEST_F(CallerStage, ItFacesThePlayerOnlyInTheViewAndLevelWithHerFacesRight)
{
    const double px = PlayerReal("x");
    struct
    {
        double x, firstDir, laterDir;
        bool seen;
    } const cases[] = {
        {px + 100, 1, 1, true},
        {px, 1, -1, true},    // level: kept at first, then -1
        {600, -1, -1, false}, // left of the view, never in it: faces her once
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        const int32_t caller = harness.Create("QVenemy_0_2d", c.x, CALLER_Y, 500);
        SetOf(caller, "system_random", 1000);
        Step();
        EXPECT_EQ(RealOf(caller, "frame_on"), c.seen ? 1 : 0);
        if (c.seen)
        {
            EXPECT_EQ(RealOf(caller, "dir"), c.laterDir);
        }
        else
        {
            EXPECT_EQ(RealOf(caller, "dir"), c.firstDir);
            EXPECT_EQ(RealOf(caller, "system_count"), 0);
        }
        harness.Destroy(caller);
    }
}
} // namespace
#endif
