// The recovery point on the test stage, made as the game makes it, the player put on it and
// away: the sounds in steps 1 and 44, the refill from step 54 (3 HP and MP a step, the
// time-stop gauge full, the player's own MP-full caption held back) to its end with the caption
// and sound, the can in step 59; a refill that finds HP and MP full, the mode that leaves HP
// out, HP or MP that is not a number; the sequence that runs on after the player has gone and
// resets only past step 60 outside 64 pixels; touches during it; and a point that stands far
// off, paused, in a time stop (drawn tinted) or without a player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/objects/items/SavePointStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double LIFE_X = 760, LIFE_Y = 991;
constexpr double LIFE_SPRITE = 922;

class LifePointStage : public SavePointStage
{
  protected:
    // The stage with a recovery point made on the floor left of the ledge; the player stands
    // away from it on the raised floor.
    void BootLife()
    {
        onSavePointStage = [this] { harness.SetGlobal("exitem_B", 1); };
        BootSavePoint();
        life = harness.Create("life_object", LIFE_X, LIFE_Y);
    }
    void OnPoint()
    {
        harness.Set("player", "x", LIFE_X);
        harness.Set("player", "y", LIFE_Y);
    }
    void Away()
    {
        harness.Set("player", "x", START_X);
        harness.Set("player", "y", START_Y);
    }
    // The touch: the player put on the point and step 0 run; that frame.
    int64_t Touch()
    {
        OnPoint();
        Step();
        return harness.Frame();
    }
    // Runs to the end of step `step` counted from the touch in frame `touched`.
    void RunToStep(int64_t touched, int64_t step)
    {
        ASSERT_GE(touched + step, harness.Frame());
        Step(touched + step - harness.Frame());
    }
    double Life(const char* variable) { return RealOf(life, variable); }
    // Steps (from the touch) of the plays of a sound.
    std::vector<int64_t> SoundSteps(double sound, int64_t touched)
    {
        std::vector<int64_t> steps;
        for (int64_t frame : SoundFrames(sound))
            steps.push_back(frame - touched);
        return steps;
    }
    int32_t life = NOONE;
};

struct LifeRefillCase
{
    const char* name;
    double hp, mp, mode;
    bool hud;              // without the HUD nothing caps or regains HP and MP
    int lastRefillStep;    // the step the refill ends in
    double hpGain, mpGain; // added in each refill step (before the HUD's caps)
};

void PrintTo(const LifeRefillCase& c, std::ostream* out)
{
    *out << c.name;
}

class LifeRefill : public LifePointStage, public ::testing::WithParamInterface<LifeRefillCase>
{
};

TEST_P(LifeRefill, SoundsRefillCanAndCaptionFollowTheTouch)
{
    const LifeRefillCase& c = GetParam();
    BootLife();
    if (!c.hud)
        harness.DestroyAll("gauge");
    EXPECT_EQ(Life("depth"), PlayerReal("depth") + 50);
    harness.SetGlobal("hp", c.hp);
    harness.SetGlobal("mp", c.mp);
    harness.SetGlobal("ex_mode", c.mode);
    Step();
    const int64_t touched = Touch();
    EXPECT_EQ(Life("life_recovery"), 1);
    EXPECT_EQ(Life("life_count"), 1);
    RunToStep(touched, 53);
    EXPECT_EQ(SoundSteps(106, touched), (std::vector<int64_t>{1}));
    EXPECT_EQ(SoundSteps(107, touched), (std::vector<int64_t>{44}));
    EXPECT_EQ(Life("life_max"), 0);
    if (c.hud) SetHud("time_stop_count", 0);

    for (int step = 54; step <= c.lastRefillStep; ++step)
    {
        SCOPED_TRACE(step);
        const double hp = GlobalReal("hp"), mp = GlobalReal("mp");
        Step();
        // The HUD caps both at their maxima and regains a little MP each step.
        const double hpMax = c.hud ? 100 + 10 * GlobalReal("hpup") : 1e9;
        const double mpMax = c.hud ? 100 + 10 * GlobalReal("mpup") : 1e9;
        if (!std::isnan(hp))
        {
            EXPECT_NEAR(GlobalReal("hp"), std::min(hp + c.hpGain, hpMax), 0.05);
        }
        if (!std::isnan(mp))
        {
            EXPECT_NEAR(GlobalReal("mp"), std::min(mp + c.mpGain, mpMax), 0.05);
        }
        if (c.hud)
        {
            EXPECT_EQ(HudReal("time_stop_count"), 85 + 15 * 1);
            SetHud("time_stop_count", 0);
        }
        EXPECT_EQ(PlayerReal("mpmax"), 1);
        EXPECT_EQ(Life("life_max"), step == c.lastRefillStep ? 0 : 1);
        if (step == 59)
        {
            const std::vector<GameHarnessCall> can = MadeIn("akikan_ob", harness.Frame());
            ASSERT_EQ(can.size(), 1u);
            EXPECT_EQ(can[0].args[0], GameHarnessValue(LIFE_X));
            EXPECT_EQ(can[0].args[1], GameHarnessValue(LIFE_Y - 24));
            EXPECT_EQ(can[0].args[2], GameHarnessValue(Life("depth") - 10));
        }
    }
    EXPECT_EQ(SoundSteps(113, touched), (std::vector<int64_t>{c.lastRefillStep}));
    // The recovery caption made in the last refill step (the HUD's own time-gauge caption may
    // come with it), and the player's MP-full caption (set 4) held back meanwhile.
    const std::vector<GameHarnessCall> captions = MadeIn("mini_status", touched + c.lastRefillStep);
    ASSERT_FALSE(captions.empty());
    for (const GameHarnessCall& caption : captions)
        EXPECT_EQ(caption.args, (std::vector<GameHarnessValue>{LIFE_X, LIFE_Y - 80, -500,
                                                               harness.ObjectIndex("mini_status")}));
    int recovery = 0;
    for (int32_t id : Instances("mini_status"))
    {
        recovery += Of(id, "set_index") == GameHarnessValue(6);
        EXPECT_NE(Of(id, "set_index"), GameHarnessValue(4));
    }
    EXPECT_EQ(recovery, 1);

    // Nothing more comes while the player stays.
    RunToStep(touched, 120);
    EXPECT_EQ(SoundFrames(113).size(), 1u);
    EXPECT_EQ(SoundFrames(106).size(), 1u);
    EXPECT_EQ(Made("akikan_ob").size(), 1u);
}

constexpr double LIFE_NAN = std::numeric_limits<double>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(Cases, LifeRefill,
                         ::testing::Values(LifeRefillCase{"HalfHp", 50, 100, 0, true, 70, 3, 3},
                                           LifeRefillCase{"FullAlready", 100, 100, 0, true, 54, 3, 3},
                                           LifeRefillCase{"HpReachesItsMaximumExactly", 52, 100, 0, true, 69,
                                                          3, 3},
                                           LifeRefillCase{"ModeTwoOnMpAlone", 50, 40, 2, true, 73, 0, 3},
                                           LifeRefillCase{"WithoutTheHudHpNotANumberEndsAtOnce", LIFE_NAN, 50,
                                                          0, false, 54, 3, 3},
                                           LifeRefillCase{"WithoutTheHudMpNotANumberEndsAtOnce", 50, LIFE_NAN,
                                                          0, false, 54, 3, 3}),
                         [](const ::testing::TestParamInfo<LifeRefillCase>& info)
                         { return std::string(info.param.name); });

TEST_F(LifePointStage, TheSequenceRunsOnAfterThePlayerHasGoneAndResetsOnlyPastStep60)
{
    BootLife();
    harness.SetGlobal("hp", 50);
    harness.SetGlobal("mp", 100);
    const int64_t touched = Touch();
    Away();
    RunToStep(touched, 59);
    EXPECT_EQ(Life("life_count"), 60);
    EXPECT_EQ(Life("life_complete"), 1);
    const std::vector<GameHarnessCall> can = MadeIn("akikan_ob", harness.Frame());
    ASSERT_EQ(can.size(), 1u);
    EXPECT_EQ(can[0].args[0], GameHarnessValue(START_X)) << "thrown where the player is then";
    EXPECT_EQ(can[0].args[1], GameHarnessValue(START_Y - 24));
    Step();
    EXPECT_EQ(Life("life_count"), 0);
    EXPECT_EQ(Life("leave"), 1);
    EXPECT_EQ(Life("life_recovery"), 0);
    EXPECT_EQ(Life("life_complete"), 0);
    EXPECT_EQ(Life("life_max"), 1) << "the refill goes on";
    RunToStep(touched, 70);
    EXPECT_EQ(SoundSteps(113, touched), (std::vector<int64_t>{70}));
    EXPECT_EQ(harness.Get("mini_status", "x"), GameHarnessValue(START_X));

    // Free again: a new touch starts a new sequence.
    const int64_t again = Touch();
    Step();
    EXPECT_EQ(SoundSteps(106, again), (std::vector<int64_t>{1 - (again - touched), 1}));
}

TEST_F(LifePointStage, TouchesDuringTheSequenceAndAStayPastItStartNothing)
{
    BootLife();
    const int64_t touched = Touch();
    // Off and on the point again during the sequence, then staying on it.
    Step(5);
    Away();
    Step(5);
    OnPoint();
    RunToStep(touched, 100);
    EXPECT_EQ(SoundFrames(106).size(), 1u);
    EXPECT_EQ(Life("life_count"), 101);
    EXPECT_EQ(Life("life_complete"), 1);
    // Moving off within 64 pixels does not reset it; further off does.
    harness.Set("player", "x", LIFE_X + 40);
    Step();
    EXPECT_EQ(Life("life_count"), 102);
    Away();
    Step();
    EXPECT_EQ(Life("life_count"), 0);
    EXPECT_EQ(SoundFrames(106).size(), 1u);
}

enum class LifeHold
{
    FarOff,
    Paused,
    TimeStopped,
    NoPlayer,
};
std::string LifeHoldName(const ::testing::TestParamInfo<LifeHold>& info);
void PrintTo(LifeHold hold, std::ostream* out)
{
    *out << LifeHoldName(::testing::TestParamInfo<LifeHold>(hold, 0));
}

class LifeHeld : public LifePointStage, public ::testing::WithParamInterface<LifeHold>
{
};

TEST_P(LifeHeld, TheSequenceStandsAndGoesOnAfterwards)
{
    const LifeHold hold = GetParam();
    BootLife();
    const int64_t touched = Touch();
    RunToStep(touched, 9);
    ASSERT_EQ(Life("life_count"), 10);
    if (hold == LifeHold::FarOff) SetOf(life, "y", LIFE_Y - 630);
    if (hold == LifeHold::Paused) TapPause();
    if (hold == LifeHold::TimeStopped) TapStop();
    if (hold == LifeHold::NoPlayer) RemovePlayer();
    Step();
    const double held = Life("life_count");
    EXPECT_LE(held, 11);
    harness.ClearCalls();
    // Past the time stop's start-up, and past the steps of the can and the refill.
    Step(70);
    EXPECT_EQ(Life("life_count"), held);
    EXPECT_TRUE(Made("akikan_ob").empty());
    EXPECT_TRUE(SoundFrames(107).empty());
    if (hold == LifeHold::NoPlayer) return;

    const std::vector<GameHarnessCall> draws = DrawsIn(harness.Frame(), LIFE_SPRITE, LIFE_X, Life("y"));
    EXPECT_EQ(draws.size(), hold == LifeHold::FarOff ? 0u : 1u);
    EXPECT_EQ(DrawnTinted(harness.Frame(), LIFE_SPRITE), hold == LifeHold::TimeStopped);
    if (hold == LifeHold::FarOff) SetOf(life, "y", LIFE_Y);
    if (hold == LifeHold::Paused) TapPause();
    if (hold == LifeHold::TimeStopped) TapStop();
    ASSERT_TRUE(
        harness.RunUntil([&] { return !SoundFrames(107).empty(); }, 60, "the second sound after the hold"));
}

std::string LifeHoldName(const ::testing::TestParamInfo<LifeHold>& info)
{
    switch (info.param)
    {
    case LifeHold::FarOff:
        return "FarOff";
    case LifeHold::Paused:
        return "Paused";
    case LifeHold::TimeStopped:
        return "TimeStopped";
    case LifeHold::NoPlayer:
        return "NoPlayer";
    }
    return "";
}
INSTANTIATE_TEST_SUITE_P(Holds, LifeHeld,
                         ::testing::Values(LifeHold::FarOff, LifeHold::Paused, LifeHold::TimeStopped,
                                           LifeHold::NoPlayer),
                         LifeHoldName);
} // namespace
#endif
