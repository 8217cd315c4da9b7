// The dash's after-images on the test stage, left by a real dash (the double tap of the right
// key with `exaction` 5): each holds the frame it was given and fades from 0.5 by 0.025 a
// step, gone in its 20th step; the pause holds the fading, the player's time stop does not.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t AFTERIMAGE_KEY_RIGHT = 39;
constexpr double AFTERIMAGE_FADE = 0.025;
// The alpha the player gives a new copy, and the steps it lives.
constexpr double AFTERIMAGE_START_ALPHA = 0.5;
constexpr int AFTERIMAGE_STEPS = 20;

class AfterimageStage : public EffectStage
{
  protected:
    void SetUp() override
    {
        BootEffects();
        if (HasFatalFailure()) return;
        harness.SetGlobal("exaction", 5);
        // The player leaves no copies until the spacing that a new player starts with has
        // run out.
        ASSERT_TRUE(
            harness.RunUntil([this] { return PlayerReal("after_span") <= 0; }, 30, "the spacing run out"));
    }

    // Taps right, then holds it for `held` frames: the dash runs from the second press on.
    // The first copy it leaves (the frame after it was made).
    int32_t DashUntilAfterimage(int64_t held)
    {
        harness.PressKey(AFTERIMAGE_KEY_RIGHT, harness.Frame() + 1, 1);
        harness.PressKey(AFTERIMAGE_KEY_RIGHT, harness.Frame() + 3, held);
        if (!harness.RunUntil([this] { return Count("after_effect_ob") > 0; }, 12, "a copy left by the dash"))
            return NOONE;
        EXPECT_EQ(PlayerReal("dash_mode"), 1);
        return Instances("after_effect_ob").front();
    }
    // The steps a copy has faded (from its alpha).
    double Faded(int32_t copy)
    {
        return (AFTERIMAGE_START_ALPHA - RealOf(copy, "image_alpha")) / AFTERIMAGE_FADE;
    }
};

// The copy's own step holds the frame from its first step on (the engine may have moved it on
// once before that step, as it moves any new instance's frame).
TEST_F(AfterimageStage, ACopyHoldsItsFrameFadesEveryStepAndGoesInItsTwentiethStep)
{
    const int32_t copy = DashUntilAfterimage(40);
    ASSERT_NE(copy, NOONE);
    const double sprite = RealOf(copy, "sprite_index");
    EXPECT_EQ(sprite, harness.Get("player_vision", "sprite_index").real) << "the player's body";
    EXPECT_EQ(RealOf(copy, "image_alpha"), AFTERIMAGE_START_ALPHA) << "made in this step, not yet faded";
    double faded = 0;
    double frame = -1;
    int steps = 0;
    while (Alive(copy) && steps < AFTERIMAGE_STEPS + 2)
    {
        Step();
        ++steps;
        if (!Alive(copy)) break;
        SCOPED_TRACE(steps);
        EXPECT_NEAR(Faded(copy), faded + 1, 1e-4) << "0.025 a step";
        faded = Faded(copy);
        if (steps == 1) frame = RealOf(copy, "image_index");
        EXPECT_EQ(RealOf(copy, "image_index"), frame) << "the frame is held";
        EXPECT_EQ(RealOf(copy, "image_speed"), 0);
        EXPECT_EQ(RealOf(copy, "sprite_index"), sprite);
    }
    EXPECT_FALSE(Alive(copy));
    EXPECT_EQ(steps, AFTERIMAGE_STEPS) << "gone in its 20th step";
    EXPECT_NEAR(faded, AFTERIMAGE_STEPS - 1, 1e-4) << "the last alpha seen was that of its 19th step";
}

TEST_F(AfterimageStage, ThePauseHoldsTheFadingAndItGoesOnAfterwards)
{
    const int32_t copy = DashUntilAfterimage(2);
    ASSERT_NE(copy, NOONE);
    Step(2); // the key is up again
    SetPaused(true);
    const double held = RealOf(copy, "image_alpha");
    for (int i = 0; i < 30; ++i)
        Step();
    ASSERT_TRUE(Alive(copy)) << "a paused copy stays";
    EXPECT_EQ(RealOf(copy, "image_alpha"), held);
    EXPECT_EQ(RealOf(copy, "image_speed"), 0);
    SetPaused(false);
    const double faded = Faded(copy);
    Step();
    EXPECT_NEAR(Faded(copy), faded + 1, 1e-4) << "fading again after the pause";
    const int left = static_cast<int>(AFTERIMAGE_STEPS - Faded(copy) + 0.5);
    EXPECT_EQ(StepsUntilGone(copy, AFTERIMAGE_STEPS), left);
}

TEST_F(AfterimageStage, ItKeepsFadingWhileThePlayerStopsTime)
{
    harness.SetGlobal("exitem_B", 1); // the time stop is unlocked
    const int32_t copy = DashUntilAfterimage(2);
    ASSERT_NE(copy, NOONE);
    Step(2); // the key is up again
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1) << "time is stopped";
    int steps = 0;
    double faded = Faded(copy);
    while (Alive(copy) && steps < AFTERIMAGE_STEPS)
    {
        Step();
        ++steps;
        ASSERT_EQ(PlayerReal("pause"), 1) << "still stopped";
        if (!Alive(copy)) break;
        EXPECT_NEAR(Faded(copy), faded + 1, 1e-4);
        faded = Faded(copy);
    }
    EXPECT_FALSE(Alive(copy)) << "gone within the stop";
}
} // namespace
#endif
