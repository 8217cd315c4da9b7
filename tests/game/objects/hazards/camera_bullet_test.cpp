// The cameras' flash on the time-stop stage, made as a camera makes it (beside the camera,
// facing set after creation): its fade over 10 steps of its slow-motion age, the lock-on where
// the player's body line crosses its mask (lower while she crouches), the hold that freezes her
// for 180 steps with a sound and a fading view flash over the picture, two holds at once, a
// lock-on lost in the last step, and its running on through the pause and the time stop.
#include <string>
#include <vector>

#include "tests/support/TestHazardStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double CAMERA_FLASH_SPRITE = 1106;
constexpr double CAMERA_FLASH_SOUND = 180;
constexpr double CAMERA_FLASH_WHITE = 16777215;

class CameraFlashStage : public TestHazardStage
{
  protected:
    void SetUp() override
    {
        BootHazards();
        for (const char* builtin : {"draw_rectangle", "draw_set_alpha"})
            harness.Record(builtin);
    }

    // A flash centred (dx, dy) from the player's origin; the stand-in's sprite is a 32-pixel
    // square about its middle.
    int32_t Flash(double dx, double dy, double facing = 1)
    {
        const int32_t flash = harness.Create("camera_bullet", PlayerX() + dx, PlayerY() + dy, 400);
        SetOf(flash, "image_xscale", facing);
        return flash;
    }
    // Over her chest: it covers from 44 to 13 pixels above her feet.
    int32_t FlashOnHer() { return Flash(0, -28); }

    // The flash's own draw in the frame, between the additive and the normal blend mode.
    std::vector<GameHarnessValue> FlashDraw(int64_t frame)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls())
            if (call.frame == frame && (call.name == "gpu_set_blendmode" || call.name == "draw_sprite_ext"))
                calls.push_back(call);
        for (size_t i = 0; i + 2 < calls.size(); ++i)
            if (calls[i].name == "gpu_set_blendmode" && calls[i].args.at(0).real == 1 &&
                calls[i + 1].name == "draw_sprite_ext" &&
                calls[i + 1].args.at(0).real == CAMERA_FLASH_SPRITE &&
                calls[i + 2].name == "gpu_set_blendmode" && calls[i + 2].args.at(0).real == 0)
                return calls[i + 1].args;
        return {};
    }
    // The view flash of the frame: the alpha it was drawn at, or -1 without one.
    double ViewFlashAlpha(int64_t frame)
    {
        double alpha = -1, set = -1;
        const double left = HudReal("xx"), top = HudReal("yy");
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != frame) continue;
            if (call.name == "draw_set_alpha") set = call.args.at(0).real;
            if (call.name == "draw_rectangle" && call.args.at(0).real == left - 1 &&
                call.args.at(1).real == top - 1 && call.args.at(2).real == left + 641 &&
                call.args.at(3).real == top + 361 && call.args.at(4).real == 0)
                alpha = set;
        }
        return alpha;
    }
    // Steps until the player is free again (at most `budget`): how many ran.
    int StepsUntilFree(int budget)
    {
        return StepsWhile([&] { return PlayerReal("stop") != 0; }, budget);
    }
};

TEST_F(CameraFlashStage, AFlashThatMissesFadesOverTenStepsOfItsAgeAndLeavesHerAlone)
{
    struct
    {
        double slow, facing;
        int life;
    } const cases[] = {{1, 1, 10}, {0.5, -1, 20}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slow);
        harness.SetGlobal("slow_speed", c.slow);
        harness.ClearCalls();
        const int32_t flash = Flash(60, -28, c.facing);
        const double x = RealOf(flash, "x"), y = RealOf(flash, "y");
        for (int step = 1; step < c.life; ++step)
        {
            Step();
            ASSERT_TRUE(Alive(flash)) << step;
            const std::vector<GameHarnessValue> draw = FlashDraw(harness.Frame());
            ASSERT_EQ(draw.size(), 9u) << step;
            EXPECT_EQ(draw[1].real, 0) << "frame 0";
            EXPECT_EQ(draw[2].real, x);
            EXPECT_EQ(draw[3].real, y);
            EXPECT_EQ(draw[4].real, c.facing);
            EXPECT_EQ(draw[5].real, 1);
            EXPECT_EQ(draw[6].real, 0);
            EXPECT_EQ(draw[7].real, CAMERA_FLASH_WHITE);
            EXPECT_NEAR(draw[8].real, 1 - step * c.slow * 0.1, 1e-9);
        }
        Step();
        EXPECT_FALSE(Alive(flash));
        EXPECT_TRUE(SoundFrames(CAMERA_FLASH_SOUND).empty());
        EXPECT_EQ(PlayerReal("stop"), 0);
    }
}

TEST_F(CameraFlashStage, ItLocksOnWhereHerBodyLineCrossesItsMaskLowerWhileSheCrouches)
{
    struct
    {
        const char* what;
        double dx, dy;
        bool standing, crouching;
    } const cases[] = {
        {"over her head, down to 22 above her feet", 0, -37, true, false},
        {"over her chest, down to 13 above her feet", 0, -28, true, true},
        {"below her body line, from 2 above her feet", 0, 14, false, false},
        {"beside her", 40, -28, false, false},
    };
    for (const bool crouch : {false, true})
    {
        if (crouch)
        {
            ASSERT_TRUE(Crouch());
        }
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.what) + (crouch ? ", crouching" : ", standing"));
            const int32_t flash = Flash(c.dx, c.dy);
            Step();
            EXPECT_EQ(RealOf(flash, "lock_on"), (crouch ? c.crouching : c.standing) ? 1 : 0);
            harness.Destroy(flash);
        }
    }
}

TEST_F(CameraFlashStage, ALockOnHoldsHerFrozenFor180StepsWithItsSoundAndAFadingViewFlash)
{
    harness.ClearCalls();
    const double x0 = PlayerX();
    const int32_t flash = FlashOnHer();
    Step();
    ASSERT_EQ(RealOf(flash, "lock_on"), 1);
    EXPECT_EQ(PlayerReal("stop"), 0) << "the hold starts in the next step";
    // The view flash is drawn from the lock-on's own frame, at full strength there.
    EXPECT_EQ(ViewFlashAlpha(harness.Frame()), 1);
    const int64_t locked = harness.Frame();
    // She steps before the flash: she walks in the hold's first step and is frozen after it.
    Press(KEY_RIGHT, 200);
    double x1 = x0;
    for (int held = 1; held < 180; ++held)
    {
        Step();
        ASSERT_EQ(PlayerReal("stop"), 1) << held;
        if (held == 1) x1 = PlayerX();
        ASSERT_EQ(PlayerX(), x1) << "frozen";
        ASSERT_NEAR(ViewFlashAlpha(harness.Frame()), held < 10 ? 1 - held * 0.1 : -1, 1e-9) << held;
    }
    EXPECT_EQ(SoundFrames(CAMERA_FLASH_SOUND), std::vector<int64_t>{locked + 1});
    Step();
    EXPECT_FALSE(Alive(flash)) << "gone in the 180th step of the hold";
    EXPECT_LE(StepsUntilFree(5), 2);
    EXPECT_EQ(PlayerReal("stop"), 0);
}

TEST_F(CameraFlashStage, TwoHoldsKeepHerFrozenUntilTheLaterEnds)
{
    const int32_t first = FlashOnHer();
    Step(50);
    const int32_t second = FlashOnHer();
    // The first's hold is 49 steps old; the second locks on in its first step.
    for (int step = 1; step <= 180; ++step)
    {
        Step();
        ASSERT_EQ(PlayerReal("stop"), 1) << step;
        ASSERT_EQ(Alive(first), step < 131) << step;
        ASSERT_TRUE(Alive(second)) << step;
    }
    Step();
    ASSERT_FALSE(Alive(second));
    EXPECT_LE(StepsUntilFree(5), 2);
}

TEST_F(CameraFlashStage, ALockOnFoundInTheLastFlashingStepIsLostWithTheFlash)
{
    const double x0 = PlayerX(), y0 = PlayerY();
    const int32_t flash = Flash(60, -28);
    Step(9);
    Place(x0 + 60, y0);
    Step();
    EXPECT_FALSE(Alive(flash));
    Step(3);
    EXPECT_EQ(PlayerReal("stop"), 0);
    EXPECT_TRUE(SoundFrames(CAMERA_FLASH_SOUND).empty());
}

TEST_F(CameraFlashStage, TheFlashLocksOnAndHoldsThroughThePauseAndTheTimeStop)
{
    for (const bool pause : {true, false})
    {
        SCOPED_TRACE(pause ? "pause" : "time stop");
        if (pause)
            TapPause();
        else
            StopPastStartUp();
        harness.ClearCalls();
        const int32_t flash = FlashOnHer();
        Step(5);
        EXPECT_EQ(RealOf(flash, "count"), 5);
        EXPECT_EQ(RealOf(flash, "lock_on"), 1);
        EXPECT_EQ(RealOf(flash, "lock_on_count"), 4);
        EXPECT_EQ(SoundFrames(CAMERA_FLASH_SOUND).size(), 1u);
        EXPECT_EQ(PlayerReal("stop"), 1);
        harness.Destroy(flash);
        if (pause)
            TapPause();
        else
            TapStop();
        Step(40);
        EXPECT_EQ(PlayerReal("stop"), 0);
    }
}

TEST_F(CameraFlashStage, InSlowModeItsSoundPlaysOnceAsItsHoldCountsByHalves)
{
    SlowMotionOn();
    harness.ClearCalls();
    const int32_t flash = FlashOnHer();
    Step();
    ASSERT_EQ(RealOf(flash, "lock_on"), 1);
    Step(4);
    EXPECT_EQ(RealOf(flash, "lock_on_count"), 2);
    EXPECT_EQ(SoundFrames(CAMERA_FLASH_SOUND), std::vector<int64_t>{harness.Frame() - 2});
}

} // namespace
#endif
