// Stage 04's transformation scene as the robot boss's defeat sequence drives it, on the test
// stage: whole pixels every step, the transformation on `hensin` (541, then 540 seven pixels
// back, ending in 536) with its three sounds once each, the bag's three-step fall and landing
// sound, the transformation's last frame drawn behind her, the poses 559 and 560 held on frame
// 8 and 561 looping its last two frames, and `ostel_on` hiding her alone. No pause holds it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class TransformSceneStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    void SetUp() override
    {
        onStage = [this] { RemovePlacedEnemies(); };
        BootHud({"audio_play_sound", "draw_sprite_ext"});
        if (HasFatalFailure()) return;
        Step();
    }
    // Her draws of the last frame: the calls of draw_sprite_ext with their sprite and frame.
    std::vector<GameHarnessCall> DrawsOfLastFrame(double x)
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
            if (call.frame == harness.Frame() && std::fabs(call.args[2].real - x) <= 8) draws.push_back(call);
        return draws;
    }
    bool RunUntil(const std::function<bool()>& done, int64_t budget, const char* what)
    {
        return harness.RunUntil(done, budget, what);
    }
};

TEST_F(TransformSceneStage, TransformsDropsTheBagHoldsItsPosesAndHidesWhileTheLeftoverStays)
{
    // Made as the defeat sequence makes her, facing left; she waits on whole pixels.
    const int32_t tesvi = harness.Create("tesvi_stage04_ivent", 900.4, 800.6);
    SetOf(tesvi, "image_xscale", -1);
    Step();
    EXPECT_EQ(RealOf(tesvi, "x"), 900);
    EXPECT_EQ(RealOf(tesvi, "y"), 801);
    SetOf(tesvi, "sprite_index", 494);
    Step(3);
    EXPECT_EQ(RealOf(tesvi, "sprite_index"), 494);
    EXPECT_EQ(RealOf(tesvi, "hensin_count"), 0);

    // The cue during a pause: the pause holds nothing of hers.
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause").real, 1);
    SetOf(tesvi, "hensin", 1);
    Step();
    EXPECT_EQ(RealOf(tesvi, "hensin_count"), 1);
    EXPECT_EQ(RealOf(tesvi, "sprite_index"), 541);
    Step(2);
    EXPECT_EQ(RealOf(tesvi, "hensin_count"), 3);
    TapPause();

    // Sprite 541's end: 540, seven pixels further back (to the right, facing left).
    ASSERT_TRUE(RunUntil([&] { return RealOf(tesvi, "sprite_index") == 540; }, 20, "sprite 540"));
    EXPECT_EQ(RealOf(tesvi, "x"), 907);
    const int64_t transform = harness.Frame();
    ASSERT_TRUE(RunUntil([&] { return RealOf(tesvi, "bag") == 1; }, 40, "the bag"));
    const int64_t bagOut = harness.Frame();
    EXPECT_EQ(RealOf(tesvi, "bag_pos_y"), 6);
    Step(2);
    EXPECT_EQ(RealOf(tesvi, "bag_pos_y"), 18);
    EXPECT_TRUE(FramesWith("audio_play_sound", 49).empty()) << "it sounds the step after it lands";
    Step();
    EXPECT_EQ(FramesWith("audio_play_sound", 49), std::vector<int64_t>{bagOut + 3});

    // The end of 540 shows 536 and tells the defeat sequence; each sound played once, in order.
    double last540 = -1, frames540 = 0;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            if (RealOf(tesvi, "sprite_index") == 540)
            {
                last540 = RealOf(tesvi, "image_index");
                frames540 = RealOf(tesvi, "image_number");
            }
            return RealOf(tesvi, "anim_stop0") == 1;
        },
        60, "the transformation's end"));
    EXPECT_EQ(RealOf(tesvi, "sprite_index"), 536);
    // 536 takes over in the step whose frame of 540 reaches a frame and a half before its end:
    // at half a frame a step, the last frame of 540 left after a step is its last but one.
    EXPECT_EQ(last540, frames540 - 2);
    Step(40);
    std::vector<int64_t> cues;
    for (double sound : {79.0, 156.0, 2.0})
    {
        const std::vector<int64_t> frames = FramesWith("audio_play_sound", sound);
        ASSERT_EQ(frames.size(), 1u) << sound;
        EXPECT_GT(frames[0], transform);
        cues.push_back(frames[0]);
    }
    EXPECT_LT(cues[0], bagOut);
    EXPECT_LT(cues[0], cues[1]);
    EXPECT_LT(cues[1], cues[2]);
    EXPECT_EQ(FramesWith("audio_play_sound", 49).size(), 1u);
    EXPECT_EQ(RealOf(tesvi, "sprite_index"), 536) << "the transformation plays once";

    // Drawn: the bag lying 8 pixels to her right, mirrored; the leftover; then herself.
    std::vector<GameHarnessCall> draws = DrawsOfLastFrame(907);
    ASSERT_EQ(draws.size(), 3u);
    const double bag[] = {542, 1, 915, 801 - 2 + 18, -1, 1, 0, 16777215, 1};
    const double leftover[] = {540, 38, 907, 801, -1, 1, 0, 16777215, 1};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(draws[0].args[i].real, bag[i]) << i;
        EXPECT_EQ(draws[1].args[i].real, leftover[i]) << i;
    }
    EXPECT_EQ(draws[2].args[0].real, 536);
    EXPECT_EQ(draws[2].args[2].real, 907);

    // Poses 559 and 560 play through once, then hold frame 8; 561 loops its last two frames.
    for (const char* held : {"anim_stop1", "anim_stop2"})
    {
        SCOPED_TRACE(held);
        const double pose = std::string(held) == "anim_stop1" ? 559 : 560;
        SetOf(tesvi, "sprite_index", pose);
        SetOf(tesvi, "image_index", 0);
        Step();
        EXPECT_EQ(RealOf(tesvi, held), 0);
        ASSERT_TRUE(RunUntil([&] { return RealOf(tesvi, held) == 1; }, 20, held));
        Step(5);
        EXPECT_EQ(std::floor(RealOf(tesvi, "image_index")), 8);
        EXPECT_EQ(RealOf(tesvi, "sprite_index"), pose);
    }
    // Set again, 559 goes straight to its held frame.
    SetOf(tesvi, "sprite_index", 559);
    SetOf(tesvi, "image_index", 0);
    Step();
    EXPECT_EQ(std::floor(RealOf(tesvi, "image_index")), 8);
    SetOf(tesvi, "sprite_index", 561);
    SetOf(tesvi, "image_index", 0);
    Step(3);
    double before = RealOf(tesvi, "image_index"), speed = 0;
    bool looped = false;
    for (int i = 0; i < 8; ++i)
    {
        Step();
        const double now = RealOf(tesvi, "image_index");
        EXPECT_GE(now, 1);
        EXPECT_LT(now, 4);
        EXPECT_EQ(RealOf(tesvi, "sprite_index"), 561);
        if (now > before)
            speed = now - before;
        else
        {
            looped = true;
            ASSERT_GT(speed, 0);
            EXPECT_NEAR(before + speed - now, 2, 1e-9) << "back over the last two frames";
        }
        before = now;
    }
    EXPECT_TRUE(looped);

    // Hidden: the bag and the leftover stay drawn; she lives on, on whole pixels.
    SetOf(tesvi, "ostel_on", 1);
    SetOf(tesvi, "x", 907.7);
    Step();
    draws = DrawsOfLastFrame(908);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].args[0].real, 542);
    EXPECT_EQ(draws[1].args[0].real, 540);
    EXPECT_EQ(RealOf(tesvi, "x"), 908);
    EXPECT_TRUE(Alive(tesvi));
}
} // namespace
#endif
