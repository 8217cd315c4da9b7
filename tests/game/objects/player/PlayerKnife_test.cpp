// The attack button on the test stage, pressed through the input object: the charge and slow
// motion, the throw control with follow-ups and rapid fire, the release of the knives, the
// throw animation and the afterimage record.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"

#include "tests/game/objects/player/KnifeStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int CHARGE_STEPS = 45;
constexpr int SLOW_STEPS = 180;
// What the HUD gives back each step at level 1 (the level of no experience).
constexpr double HUD_MP_REGENERATION = 0.0105;

class PlayerKnifeStage : public KnifeStage
{
  protected:
    void SetUp() override { BootKnives(); }

    // Holds the attack button from the next frame for `frames` frames and runs them.
    void HoldAttack(int frames)
    {
        Press(KEY_ATTACK, frames);
        harness.Run(frames);
    }
    // Charges fully and lets go: the release step is run; its frame.
    int64_t ReleaseFullCharge()
    {
        HoldAttack(CHARGE_STEPS);
        harness.Run(1);
        return harness.Frame();
    }
};

TEST_F(PlayerKnifeStage, ATapAsksForOneThrow)
{
    Tap();
    EXPECT_EQ(PlayerReal("tame"), 2);
    EXPECT_EQ(PlayerReal("attack"), 1);
    EXPECT_EQ(PlayerReal("attack_count_E"), 1);
    harness.Run(1);
    EXPECT_EQ(PlayerReal("tame"), 0);
    harness.Run(30);
    EXPECT_EQ(Made("player_bullet").size(), 3u); // one throw of three knives
    EXPECT_EQ(PlayerReal("attack"), 0);
    EXPECT_EQ(PlayerReal("slow"), 0);
}

TEST_F(PlayerKnifeStage, AFullChargeFlashesAndItsReleaseStartsSlowMotionFor180Steps)
{
    const int64_t start = harness.Frame() + 1;
    HoldAttack(CHARGE_STEPS);
    EXPECT_EQ(PlayerReal("tame"), 90);
    EXPECT_EQ(SoundFrames(81), std::vector<int64_t>{start + CHARGE_STEPS - 1});
    EXPECT_EQ(harness.Get("player_vision", "make_colors"), GameHarnessValue(255)); // pure red
    EXPECT_EQ(harness.Get("player_vision", "outline_true"), GameHarnessValue(1));
    EXPECT_EQ(PlayerReal("slow"), 0);

    harness.Run(1);
    const int64_t on = harness.Frame();
    EXPECT_EQ(PlayerReal("tame"), 0);
    EXPECT_EQ(PlayerReal("slow"), 1);
    EXPECT_EQ(harness.GetGlobal("slow_speed"), GameHarnessValue(0.5));
    for (int sound : {9, 121, 165})
        EXPECT_EQ(SoundFrames(sound), std::vector<int64_t>{on}) << sound;
    for (const char* counter : {"slow_count", "slowon", "slow_red"})
        EXPECT_EQ(PlayerReal(counter), 1) << counter;
    const double x = PlayerReal("x");
    const double y = PlayerReal("y");
    ASSERT_EQ(Made("ring_effect").size(), 1u);
    EXPECT_EQ(Made("ring_effect")[0].args[0].real, x);
    EXPECT_EQ(Made("ring_effect")[0].args[1].real, y - 32);
    ASSERT_EQ(Made("sunabokori_ob").size(), 1u); // on the ground: the dust cloud behind
    EXPECT_EQ(Made("sunabokori_ob")[0].args[0].real, x - 32);
    EXPECT_EQ(Made("sunabokori_ob")[0].args[1].real, y);
    EXPECT_EQ(RealOf(harness.FirstInstance("sunabokori_ob"), "image_xscale"), -1);

    // The start-up holds the game for its first steps (the pause gate ends the player's step
    // before these phases); slow motion then runs for 180 counted steps of its own.
    int64_t frames = 0;
    double lastCount = 0;
    while (PlayerReal("slow") == 1 && frames++ < 2 * SLOW_STEPS)
    {
        lastCount = PlayerReal("slow_count");
        harness.Run(1);
    }
    EXPECT_EQ(lastCount, SLOW_STEPS) << "on through its 180th counted step, off in the next";
    EXPECT_EQ(PlayerReal("slow"), 0);
    EXPECT_EQ(PlayerReal("slowresume"), 1);
    EXPECT_EQ(PlayerReal("slow_red"), 14);
    EXPECT_EQ(harness.GetGlobal("slow_speed"), GameHarnessValue(1));
}

TEST_F(PlayerKnifeStage, DuringSlowMotionTheChargeStopsShortOfFull)
{
    ReleaseFullCharge();
    ASSERT_EQ(PlayerReal("slow"), 1);
    harness.ClearCalls();
    Press(KEY_ATTACK, 60);
    double highest = 0;
    for (int i = 0; i < 60; ++i)
    {
        harness.Run(1);
        highest = std::max(highest, PlayerReal("tame"));
    }
    EXPECT_EQ(highest, 80); // 82 within the step, held back at 80 by its end
    EXPECT_TRUE(SoundFrames(81).empty());
    harness.Run(1); // let go at 80: slow motion stays on
    EXPECT_EQ(PlayerReal("slow"), 1);
}

// Holding on asks for no second throw and shows the full charge once; the count goes on past
// full and its release still switches.
TEST_F(PlayerKnifeStage, AHeldButtonThrowsOnceAndFlashesOnceAtFull)
{
    HoldAttack(60);
    EXPECT_EQ(Made("player_bullet").size(), 3u);
    EXPECT_EQ(PlayerReal("throw_anim"), 0);
    EXPECT_EQ(SoundFrames(81).size(), 1u);
    EXPECT_EQ(PlayerReal("tame"), 120);
    harness.Run(1);
    EXPECT_EQ(PlayerReal("slow"), 1);
}

TEST_F(PlayerKnifeStage, AFullChargeReleasedInTheAirStartsSlowMotionWithoutTheDustCloud)
{
    Press(KEY_ATTACK, CHARGE_STEPS);
    harness.Run(CHARGE_STEPS - 2);
    SetPlayer("y", 700);
    harness.Run(2);
    ASSERT_NE(PlayerReal("ground_D"), 0);
    ASSERT_EQ(PlayerReal("tame"), 90);
    harness.Run(1);
    EXPECT_EQ(PlayerReal("slow"), 1);
    EXPECT_EQ(Made("ring_effect").size(), 1u);
    EXPECT_TRUE(Made("sunabokori_ob").empty());
}

// A dialogue box, ignored input or stopped time loses a full charge at its release, and ends a
// running slow motion in its step with the counters of slow motion started over.
TEST_F(PlayerKnifeStage, ADialogueBoxIgnoredInputOrStoppedTimeLosesTheChargeAndEndsSlowMotion)
{
    struct Hold
    {
        const char* name;
        std::function<void(bool)> set;
    };
    const Hold holds[] = {
        {"dialogue box",
         [this](bool on)
         {
             if (!on)
             {
                 harness.DestroyAll("textbox");
                 return;
             }
             // A message that does not freeze the game, opened as the game opens one.
             harness.SetGlobal("language", 1);
             CInstance* input = Instance_FindByID(harness.FirstInstance("input_task"));
             ASSERT_NE(input, nullptr);
             Game_Script(psl_Script_load_text, input, input);
             Game_Script(psl_Script_message_create, input, input, "#s00");
         }},
        {"ignored input", [this](bool on) { harness.Set("input_task", "ignore_A", on ? 1 : 0); }},
        {"stopped time",
         [this](bool on)
         {
             SetPlayer("pause", on ? 1 : 0);
             SetPlayer("pause_ivent_count", on ? 40 : 0); // a stop past its start-up
         }},
    };
    for (const Hold& hold : holds)
    {
        SCOPED_TRACE(hold.name);
        HoldAttack(CHARGE_STEPS);
        ASSERT_EQ(PlayerReal("tame"), 90);
        hold.set(true);
        harness.Run(1);
        EXPECT_EQ(PlayerReal("slow"), 0);
        EXPECT_EQ(PlayerReal("tame"), 0);
        hold.set(false);
        harness.Run(30);

        ReleaseFullCharge();
        ASSERT_EQ(PlayerReal("slow"), 1);
        harness.Run(40);
        ASSERT_EQ(PlayerReal("slow"), 1);
        ASSERT_GT(PlayerReal("slow_count"), 1);
        hold.set(true);
        harness.Run(1);
        EXPECT_EQ(PlayerReal("slow"), 0);
        EXPECT_EQ(harness.GetGlobal("slow_speed"), GameHarnessValue(1));
        EXPECT_EQ(PlayerReal("slow_count"), 0);
        EXPECT_EQ(PlayerReal("slowon"), 0);
        hold.set(false);
        harness.Run(30);
    }
}

TEST_F(PlayerKnifeStage, AHardLandingOrAKnockBackAtTheReleaseLosesTheCharge)
{
    for (const char* hold : {"landing_stop", "knock_back"})
    {
        HoldAttack(CHARGE_STEPS);
        ASSERT_EQ(PlayerReal("tame"), 90) << hold;
        SetPlayer(hold, 1);
        harness.Run(1);
        EXPECT_EQ(PlayerReal("slow"), 0) << hold;
        EXPECT_EQ(PlayerReal("tame"), 0) << hold;
        SetPlayer(hold, 0);
        SetPlayer("landing_stop_count", 0);
        harness.Run(30);
    }
}

TEST_F(PlayerKnifeStage, ShortMagicRefusesAThrowWithOneSignUnlessTimeIsStopped)
{
    harness.SetGlobal("mp", 2);
    Tap();
    EXPECT_EQ(PlayerReal("attack"), 0);
    ASSERT_EQ(Made("mini_status").size(), 1u);
    const GameHarnessCall sign = Made("mini_status")[0];
    EXPECT_EQ(sign.args[0].real, PlayerReal("x"));
    EXPECT_EQ(sign.args[1].real, PlayerReal("y") - 80);
    EXPECT_EQ(sign.args[2].real, -500);
    EXPECT_EQ(RealOf(harness.FirstInstance("mini_status"), "set_index"), 2);
    harness.Run(2);
    Tap();
    EXPECT_EQ(Made("mini_status").size(), 1u) << "no second sign while one lives";
    EXPECT_EQ(PlayerReal("attack"), 0);

    harness.Run(2);
    // A time stop past its start-up, in which the player moves and throws.
    SetPlayer("pause", 1);
    SetPlayer("pause_ivent_count", 40);
    const double mp = harness.GetGlobal("mp").real;
    Tap();
    EXPECT_EQ(PlayerReal("attack"), 1) << "stopped time needs no magic";
    harness.Run(3);
    // Nor does its release take any: only the HUD's regeneration moves it.
    EXPECT_NEAR(harness.GetGlobal("mp").real, mp + 4 * HUD_MP_REGENERATION, 1e-9);
}

// Exactly the cost is enough; an empty stock throws nothing, even in stopped time.
TEST_F(PlayerKnifeStage, ThreeMagicPointsPayForAThrowAndAnEmptyStockThrowsNothing)
{
    harness.SetGlobal("mp", 3);
    Tap();
    EXPECT_EQ(PlayerReal("attack"), 1);
    EXPECT_TRUE(Made("mini_status").empty());
    harness.Run(30);
    ASSERT_EQ(PlayerReal("attack"), 0);

    SetPlayer("pause", 1);
    SetPlayer("pause_ivent_count", 40);
    SetPlayer("knife_total", 0);
    harness.ClearCalls();
    Tap();
    EXPECT_EQ(PlayerReal("attack"), 0);
    harness.Run(5);
    EXPECT_TRUE(Made("player_bullet").empty());
}

TEST_F(PlayerKnifeStage, NoThrowStartsWhileSlidingKnockedBackOrDefeated)
{
    constexpr int32_t KEY_JUMP = 88;
    harness.SetGlobal("exaction", 1); // the slide unlocked
    SetPlayer("x", 680);
    harness.Run(3);
    Press(KEY_DOWN, 10);
    Press(KEY_JUMP);
    harness.Run(1);
    ASSERT_EQ(PlayerReal("sliding"), 1);
    Tap();
    EXPECT_EQ(PlayerReal("attack"), 0) << "sliding";
    harness.Run(40);
    ASSERT_EQ(PlayerReal("sliding"), 0);

    SetPlayer("y", 600); // in the air, where the knock-back lasts until the landing
    harness.Run(1);
    SetPlayer("knock_back", 1);
    Tap();
    ASSERT_EQ(PlayerReal("knock_back"), 1);
    EXPECT_EQ(PlayerReal("attack"), 0) << "knocked back";
    SetPlayer("knock_back", 0);
    harness.Run(40);

    SetPlayer("destroy", 1);
    Tap();
    EXPECT_EQ(PlayerReal("attack"), 0) << "defeated";
    EXPECT_TRUE(Made("player_bullet").empty());
}

TEST_F(PlayerKnifeStage, AThrowEndingInAFallShowsTheFall)
{
    SetPlayer("y", 400); // falling for some 70 steps
    harness.Run(2);
    Tap();
    harness.Run(23);
    ASSERT_EQ(PlayerReal("attack"), 0);
    ASSERT_EQ(PlayerReal("ground_D"), 2);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim"), GameHarnessValue(2));
}

TEST_F(PlayerKnifeStage, AThrowLasts24StepsAndItsKnivesLeaveThreeStepsIn)
{
    Tap();
    const int64_t start = harness.Frame();
    harness.Run(22);
    EXPECT_EQ(PlayerReal("attack"), 1);
    harness.Run(1);
    EXPECT_EQ(PlayerReal("attack"), 0);
    EXPECT_EQ(PlayerReal("attack_count_E"), 0);
    const std::vector<GameHarnessCall> knives = Made("player_bullet");
    ASSERT_EQ(knives.size(), 3u);
    for (const GameHarnessCall& knife : knives)
        EXPECT_EQ(knife.frame, start + 3);
}

TEST_F(PlayerKnifeStage, UpAndDownHeldInTheAirThrowUpward)
{
    SetPlayer("y", 700);
    harness.Run(2);
    ASSERT_NE(PlayerReal("ground_D"), 0);
    Press(KEY_UP, 3);
    Press(KEY_DOWN, 3);
    Tap();
    EXPECT_EQ(PlayerReal("attack_dir"), 90);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim"), GameHarnessValue(44)); // shown over 43 in the air
    EXPECT_EQ(harness.Get("player_vision", "anim_count"), GameHarnessValue(0));
}

TEST_F(PlayerKnifeStage, OnTheGroundAChainedThrowWithDownHeldStillGoesForward)
{
    Tap();
    harness.Run(9);
    ASSERT_EQ(PlayerReal("ground_D"), 0);
    Press(KEY_DOWN, 2);
    Tap();
    EXPECT_EQ(PlayerReal("attack_count_E"), 0) << "chained";
    EXPECT_EQ(PlayerReal("attack_dir"), 0);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim"), GameHarnessValue(59)); // the ground chain's second throw
}

TEST_F(PlayerKnifeStage, OnTheGroundAFreshThrowWithDownHeldGoesForward)
{
    Press(KEY_DOWN, 5);
    Tap();
    EXPECT_EQ(PlayerReal("attack_dir"), 0);
    harness.Run(3);
    const std::vector<GameHarnessCall> knives = Made("player_bullet");
    ASSERT_EQ(knives.size(), 3u);
    for (const GameHarnessCall& knife : knives)
        EXPECT_EQ(RealOf(static_cast<int32_t>(knife.result.real), "dir"), 0);
}

// A follow-up turns to the side held at its press and throws that way.
TEST_F(PlayerKnifeStage, AFollowUpTurnsToTheHeldSide)
{
    Tap();
    harness.Run(9);
    ASSERT_EQ(PlayerReal("player_dir"), 1);
    Press(KEY_LEFT, 2);
    Tap();
    ASSERT_EQ(PlayerReal("attack_count_E"), 0) << "chained";
    EXPECT_EQ(PlayerReal("player_dir"), -1);
    EXPECT_EQ(PlayerReal("attack_dir"), 180);
}

TEST_F(PlayerKnifeStage, AnEmptyStockChainsNoFollowUp)
{
    Tap();
    harness.Run(9);
    SetPlayer("knife_total", 0); // refilled only at the end of the next step
    Tap();
    EXPECT_EQ(PlayerReal("attack_count_E"), 11) << "not chained";
    EXPECT_EQ(PlayerReal("throw_anim"), 0);
    EXPECT_EQ(PlayerReal("rensya"), 0);
}

// The meter outlives a chain; the next fresh throw starts it, and the chain's animations, over.
TEST_F(PlayerKnifeStage, AFreshThrowAfterAChainStartsTheMeterAndTheAnimationsOver)
{
    Tap();
    harness.Run(9);
    Tap();
    ASSERT_EQ(PlayerReal("rensya"), 12);
    harness.Run(30);
    ASSERT_EQ(PlayerReal("attack"), 0);
    harness.ClearCalls();
    Tap();
    EXPECT_EQ(PlayerReal("rensya"), 0);
    EXPECT_EQ(PlayerReal("throw_anim"), 0);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim"), GameHarnessValue(10));
    EXPECT_TRUE(Made("knife_ransya_ob").empty());
}

// Chains in the air or upward build no meter; an air chain keeps its count at the first throw.
TEST_F(PlayerKnifeStage, AChainInTheAirOrUpwardBuildsNoRapidFire)
{
    for (const bool air : {false, true})
    {
        SCOPED_TRACE(air);
        if (air)
        {
            SetPlayer("y", 400);
            harness.Run(2);
            ASSERT_NE(PlayerReal("ground_D"), 0);
        }
        else
            Press(KEY_UP, 12);
        Tap();
        harness.Run(9);
        Tap();
        ASSERT_EQ(PlayerReal("attack_count_E"), 0) << "chained";
        EXPECT_EQ(PlayerReal("rensya"), 0);
        if (air)
        {
            EXPECT_EQ(PlayerReal("throw_anim"), 0);
        }
        EXPECT_TRUE(Made("knife_ransya_ob").empty());
        harness.Run(60);
        SetPlayer("knife_total", 18);
    }
}

TEST_F(PlayerKnifeStage, InSlowMotionTheRapidFireSoundRepeatsAtHalfRate)
{
    ReleaseFullCharge();
    harness.Run(40); // past the start-up's hold
    ASSERT_EQ(PlayerReal("slow"), 1);
    harness.ClearCalls();
    Tap();
    harness.Run(9);
    Tap();
    const int64_t chained = harness.Frame();
    ASSERT_EQ(Made("knife_ransya_ob").size(), 1u);
    harness.Run(22);
    ASSERT_EQ(PlayerReal("attack"), 1);
    EXPECT_EQ(SoundFrames(125), (std::vector<int64_t>{chained + 2, chained + 15}));
}

TEST_F(PlayerKnifeStage, APressLateInAThrowChainsIntoRapidFire)
{
    // A press at count 13 brings the meter to 10, enough for the effect.
    Tap();
    harness.Run(11);
    Tap();
    EXPECT_EQ(PlayerReal("rensya"), 10);
    EXPECT_EQ(Made("knife_ransya_ob").size(), 1u);
    harness.Run(30);
    ASSERT_EQ(PlayerReal("attack"), 0);
    harness.ClearCalls();

    // A press at count 10 is lost.
    Tap();
    harness.Run(8);
    Tap();
    EXPECT_EQ(PlayerReal("attack_count_E"), 10);
    EXPECT_EQ(PlayerReal("throw_anim"), 0);
    harness.Run(1); // the step of the let-go asks for nothing
    EXPECT_EQ(PlayerReal("attack_count_E"), 11);
    harness.Run(19);
    ASSERT_EQ(PlayerReal("attack"), 0);

    // At count 11 it chains, and on the ground the meter starts the rapid-fire effect.
    Tap();
    harness.Run(9);
    Tap();
    const int64_t chained = harness.Frame();
    EXPECT_EQ(PlayerReal("throw_anim"), 1);
    EXPECT_EQ(PlayerReal("attack_count_E"), 0);
    EXPECT_EQ(PlayerReal("rensya"), 12);
    EXPECT_EQ(Made("knife_ransya_ob").size(), 1u);
    EXPECT_EQ(SoundFrames(126), std::vector<int64_t>{chained});
    harness.Run(23);
    EXPECT_EQ(PlayerReal("attack"), 1);
    EXPECT_NE(harness.FirstInstance("knife_ransya_ob"), NOONE);
    EXPECT_EQ(SoundFrames(125), (std::vector<int64_t>{chained + 1, chained + 8, chained + 15, chained + 22}));
    harness.Run(1); // the chain ends: the effect goes with its sound
    EXPECT_EQ(PlayerReal("attack"), 0);
    EXPECT_EQ(harness.FirstInstance("knife_ransya_ob"), NOONE);
    EXPECT_EQ(FramesOf("audio_stop_sound", 126), std::vector<int64_t>{harness.Frame()});
    EXPECT_EQ(PlayerReal("rensya_sound"), 0);
}

TEST_F(PlayerKnifeStage, AForwardReleaseWithTwoKnivesLeftMakesTwo)
{
    Tap();
    harness.Run(2);
    const double mp = harness.GetGlobal("mp").real;
    const double timeCost = PlayerReal("time_decrease");
    harness.ClearCalls();
    // While time runs the stock refills at the end of every step: two knives are left only
    // for the release's step.
    SetPlayer("knife_total", 2);
    harness.Run(1);
    const double x = PlayerReal("x");
    const double y = PlayerReal("y");
    const std::vector<GameHarnessCall> knives = Made("player_bullet");
    ASSERT_EQ(knives.size(), 2u);
    EXPECT_EQ(knives[0].args[0].real, x + 32);
    EXPECT_EQ(knives[0].args[1].real, y - 27);
    EXPECT_EQ(knives[1].args[0].real, x + 16);
    EXPECT_EQ(knives[1].args[1].real, y - 36);
    for (const GameHarnessCall& knife : knives)
        EXPECT_EQ(RealOf(static_cast<int32_t>(knife.result.real), "dir"), 0);
    EXPECT_EQ(PlayerReal("knife_total"), 18) << "spent to -1, then refilled";
    EXPECT_NEAR(harness.GetGlobal("mp").real, mp - 3 + HUD_MP_REGENERATION, 1e-9);
    // The release's time cost of 10 is asked for outside a stop, so the HUD drops it.
    EXPECT_EQ(timeCost, 0);
    EXPECT_EQ(PlayerReal("time_decrease"), 0);
    EXPECT_EQ(SoundFrames(76), std::vector<int64_t>{harness.Frame()});
    ASSERT_EQ(Made("player_bullet_run").size(), 1u);
    EXPECT_EQ(Made("player_bullet_run")[0].args[0].real, x + 30);
    EXPECT_EQ(Made("player_bullet_run")[0].args[1].real, y - 20);
}

TEST_F(PlayerKnifeStage, ADownwardReleaseSlantsTheKnivesAndRecoilsLessEachTime)
{
    struct
    {
        double limit, recoil;
    } const cases[] = {{0, -3},    {1, -3},    {2, -2.2},  {10, -2.2},
                       {11, -1.8}, {15, -1.8}, {16, -1.2}, {30, -1.2}};
    bool left = false;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.limit);
        SetPlayer("y", 600);
        SetPlayer("gravity_C", 0);
        harness.Run(1);
        SetPlayer("up_velo_limit", c.limit);
        harness.ClearCalls();
        left = !left;
        Press(left ? KEY_LEFT : KEY_RIGHT, 5);
        Press(KEY_DOWN, 5);
        Tap();
        harness.Run(3);
        EXPECT_EQ(PlayerReal("attack_dir"), 270);
        EXPECT_EQ(PlayerReal("gravity_C"), c.recoil);
        EXPECT_EQ(PlayerReal("up_velo_limit"), c.limit + 1);
        const std::vector<GameHarnessCall> knives = Made("player_bullet");
        ASSERT_EQ(knives.size(), 3u);
        const double d = left ? -1 : 1;
        EXPECT_EQ(knives[0].args[0].real, PlayerReal("x") + 36 * d);
        for (const GameHarnessCall& knife : knives)
            EXPECT_EQ(RealOf(static_cast<int32_t>(knife.result.real), "dir"), left ? 215 : 325);
        const std::vector<GameHarnessCall> flashes = Made("player_bullet_run");
        ASSERT_EQ(flashes.size(), 1u);
        EXPECT_EQ(flashes[0].args[0].real, knives[0].args[0].real - 16 * d) << "20 ahead";
        EXPECT_EQ(flashes[0].args[1].real, knives[0].args[1].real + 22) << "10 up";
        EXPECT_EQ(RealOf(static_cast<int32_t>(flashes[0].result.real), "image_angle"), left ? 215 : 325);
        harness.Run(21);
        SetPlayer("knife_total", 18);
    }
}

// In stopped time the knives cost the time gauge 10 at their release instead of magic.
TEST_F(PlayerKnifeStage, InStoppedTimeTheReleaseCostsTenOfTheTimeGauge)
{
    SetPlayer("pause", 1);
    SetPlayer("pause_ivent_count", 40); // a stop past its start-up
    harness.Set("gauge", "time_stop_count", 100);
    Tap();
    harness.Run(1);
    const double before = harness.Get("gauge", "time_stop_count").real;
    harness.Run(2); // the release, and the HUD's step after it
    ASSERT_EQ(Made("player_bullet").size(), 3u);
    const double spent = before - harness.Get("gauge", "time_stop_count").real;
    EXPECT_GE(spent, 10);
    EXPECT_LT(spent, 11);
}

TEST_F(PlayerKnifeStage, AnUpwardReleaseDrawsItsKnivesAndFlashBehindThePlayer)
{
    Press(KEY_UP, 4);
    Tap();
    harness.Run(3);
    const double behind =
        harness.Call("variable_instance_get", {harness.FirstInstance("player"), "depth"}).real + 10;
    const std::vector<GameHarnessCall> knives = Made("player_bullet");
    ASSERT_EQ(knives.size(), 2u);
    for (const GameHarnessCall& knife : knives)
    {
        EXPECT_EQ(RealOf(static_cast<int32_t>(knife.result.real), "depth"), behind);
        EXPECT_EQ(RealOf(static_cast<int32_t>(knife.result.real), "dir"), 90);
    }
    const int32_t flash = harness.FirstInstance("player_bullet_run");
    ASSERT_NE(flash, NOONE);
    EXPECT_EQ(RealOf(flash, "depth"), behind);
    EXPECT_EQ(RealOf(flash, "image_angle"), 90);
    ASSERT_EQ(Made("player_bullet_run").size(), 1u);
    EXPECT_EQ(Made("player_bullet_run")[0].args[0].real, knives[1].args[0].real + 8);
    EXPECT_EQ(Made("player_bullet_run")[0].args[1].real, knives[1].args[1].real - 24) << "48 up";
}

// Upward chains alternate two animations, on the ground and in the air.
TEST_F(PlayerKnifeStage, UpwardChainsAlternateTwoAnimations)
{
    struct
    {
        bool air;
        double anims[3];
    } const cases[] = {{false, {43, 46, 43}}, {true, {44, 46, 44}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.air);
        if (c.air)
        {
            SetPlayer("y", 400);
            harness.Run(2);
        }
        Press(KEY_UP, 30);
        Tap();
        EXPECT_EQ(harness.Get("player_vision", "sprite_anim"), GameHarnessValue(c.anims[0]));
        for (int chain = 1; chain < 3; ++chain)
        {
            harness.Run(chain == 1 ? 9 : 10);
            Tap();
            ASSERT_EQ(PlayerReal("attack_count_E"), 0) << chain;
            ASSERT_EQ(PlayerReal("ground_D") != 0, c.air) << chain;
            EXPECT_EQ(harness.Get("player_vision", "sprite_anim"), GameHarnessValue(c.anims[chain])) << chain;
        }
        harness.Run(60);
        SetPlayer("knife_total", 18);
    }
}

TEST_F(PlayerKnifeStage, KnivesThrownOnTheRunTakeTheRunsSpeed)
{
    SetPlayer("x", 910);
    Press(KEY_RIGHT, 30);
    harness.Run(10);
    Tap();
    harness.Run(2);
    harness.ClearCalls();
    harness.Run(1);
    const double speed = PlayerReal("velocity_A");
    ASSERT_GT(speed, 0);
    const std::vector<GameHarnessCall> knives = Made("player_bullet");
    ASSERT_EQ(knives.size(), 3u);
    for (const GameHarnessCall& knife : knives)
        EXPECT_EQ(RealOf(static_cast<int32_t>(knife.result.real), "velocity_X"), speed);
}

TEST_F(PlayerKnifeStage, SkillThrowsMakeTheirWeaponsInsteadOfKnivesAndCostNothing)
{
    const int32_t scroll = harness.Create("scroll", 960, 900);
    SetOf(scroll, "vertical_shake", 0);
    Tap();
    SetPlayer("skill01", 1);
    SetPlayer("skill03", 1);
    harness.Run(2);
    const double mp = harness.GetGlobal("mp").real;
    const double timeCost = PlayerReal("time_decrease");
    const double total = PlayerReal("knife_total");
    harness.ClearCalls();
    harness.Run(1);
    const double x = PlayerReal("x");
    const double y = PlayerReal("y");
    EXPECT_TRUE(Made("player_bullet").empty());
    ASSERT_EQ(Made("player_bullet_stanknife").size(), 1u);
    EXPECT_EQ(Made("player_bullet_stanknife")[0].args[0].real, x + 32);
    EXPECT_EQ(Made("player_bullet_stanknife")[0].args[1].real, y - 27);
    EXPECT_EQ(RealOf(harness.FirstInstance("player_bullet_stanknife"), "dir"), 0);
    ASSERT_EQ(Made("player_bullet_chainsaw").size(), 1u);
    EXPECT_EQ(Made("player_bullet_chainsaw")[0].args[2].real, -10);
    EXPECT_EQ(RealOf(harness.FirstInstance("player_bullet_chainsaw"), "dir"), 1);
    std::vector<double> order;
    for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
        order.push_back(call.args[0].real);
    EXPECT_EQ(order, (std::vector<double>{20, 53, 93, 76}));
    // The throw shakes the screen by 3; the camera's step, later in the same frame, makes the
    // shake's first flip.
    EXPECT_DOUBLE_EQ(RealOf(scroll, "vertical_shake"), -(3 * 0.85));
    EXPECT_EQ(harness.GetGlobal("mp"), GameHarnessValue(mp));
    EXPECT_EQ(PlayerReal("time_decrease"), timeCost);
    EXPECT_EQ(PlayerReal("knife_total"), total);
}

TEST_F(PlayerKnifeStage, TheThrowFlashEndsInItsSeventhStepAlsoInStoppedTime)
{
    for (int pause : {0, 1})
    {
        SCOPED_TRACE(pause);
        SetPlayer("pause", pause);
        SetPlayer("pause_ivent_count", pause ? 40 : 0); // a stop past its start-up
        Tap();
        harness.Run(3);
        const int32_t flash = harness.FirstInstance("player_bullet_run");
        ASSERT_NE(flash, NOONE);
        int steps = 0;
        while (harness.Call("instance_exists", {flash}).real == 1 && steps < 20)
        {
            harness.Run(1);
            ++steps;
        }
        EXPECT_EQ(steps, 7);
        harness.Run(20);
    }
}

// The throw animation by chain position, standing and running.
TEST_F(PlayerKnifeStage, GroundChainsCycleFourAnimationsAndTheFifthStartsOver)
{
    struct
    {
        bool running;
        double anims[5];
    } const cases[] = {{false, {10, 59, 61, 62, 10}}, {true, {60, 20, 65, 22, 60}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.running);
        SetPlayer("x", 910); // clear of the low block at x 800-895, 160 pixels of run ahead
        if (c.running) Press(KEY_RIGHT, 70);
        harness.Run(c.running ? 10 : 1);
        Tap();
        EXPECT_EQ(harness.Get("player_vision", "sprite_anim"), GameHarnessValue(c.anims[0]));
        for (int chain = 1; chain < 5; ++chain)
        {
            harness.Run(chain == 1 ? 9 : 10); // count 11: a fresh throw counts 1 in its step, a follow-up 0
            Tap();
            ASSERT_EQ(PlayerReal("attack_count_E"), 0) << chain;
            EXPECT_EQ(harness.Get("player_vision", "sprite_anim"), GameHarnessValue(c.anims[chain])) << chain;
        }
        harness.Run(30);
        SetPlayer("knife_total", 18);
    }
}

TEST_F(PlayerKnifeStage, AnAirborneForwardThrowShows21)
{
    SetPlayer("y", 600);
    harness.Run(2);
    Tap();
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim"), GameHarnessValue(21));
    harness.Run(5);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim"), GameHarnessValue(21));
}

TEST_F(PlayerKnifeStage, AfterimagesAreRecordedFromThe20thPass)
{
    auto length = [this]
    {
        CInstance* player = Instance_FindByID(harness.FirstInstance("player"));
        return player
                   ? Game_Call(player, player, FN_array_length_1d, Game_Var(player, VAR_afterarray_x)).Int()
                   : -1;
    };
    ASSERT_EQ(PlayerReal("count"), 0);
    harness.Run(19);
    EXPECT_EQ(length(), 1);
    harness.Run(1);
    EXPECT_EQ(length(), 2) << "the 20th pass";
    harness.Run(13);
    EXPECT_EQ(length(), 15);
    harness.Run(1);
    EXPECT_EQ(length(), 16) << "the 34th pass";
    harness.Run(10);
    EXPECT_EQ(length(), 16);
    EXPECT_EQ(PlayerReal("count"), 44);
}
} // namespace
#endif
