// Ostel in stage 5's closing scene on the test stage, made as its creator makes it (facing
// left) and cued as the stage-5 controller cues it: the action's sounds once each at their
// frames, the bag dropped at frame 13 and landing, the after-pose with the last frame left
// behind, and the departure, also one that comes before the action has ended.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/objects/bosses/DefeatStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Creates the character on the defeat stage and drives it from outside through two variables:
// sprite_index 540 starts the action and back_on starts the departure. The tests then follow the
// scene through its own variables and through the logged draw and sound calls. AllSounds counts
// from a frame noted at the cue, while DrawsOf sees the current frame only, so a step must have
// run before draws are checked.
class OstelIventStage : public DefeatStage
{
  protected:
    void SetUp() override { BootDefeat({"draw_sprite"}); }
    int32_t Ostel()
    {
        const int32_t ostel = harness.Create("ostel_stage05_ivent", PlayerX() + 100, PlayerReal("y"), 0);
        SetOf(ostel, "image_xscale", -1);
        return ostel;
    }
    std::vector<GameHarnessCall> DrawsOf(double sprite)
    {
        // The result is grouped by builtin, with the extended draws first, so it doesn't give the
        // order on screen.
        std::vector<GameHarnessCall> draws;
        for (const char* builtin : {"draw_sprite_ext", "draw_sprite"})
            for (const GameHarnessCall& call : CallsIn(builtin, harness.Frame()))
                if (call.args[0].real == sprite) draws.push_back(call);
        return draws;
    }
    // The scene's own sounds played since the frame (the pause menu's are left out).
    std::vector<double> AllSounds(int64_t from)
    {
        std::vector<double> sounds;
        for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
        {
            const double sound = call.args.at(0).real;
            if (call.frame >= from && (sound == 79 || sound == 156 || sound == 2 || sound == 49))
                sounds.push_back(sound);
        }
        return sounds;
    }
};

TEST_F(OstelIventStage, ItsActionPlaysItsSoundsDropsTheBagLeavesItsLastFrameAndThenItFliesAway)
{
    const int32_t ostel = Ostel();
    Step(5);
    EXPECT_EQ(RealOf(ostel, "count"), 5);
    EXPECT_EQ(RealOf(ostel, "bag"), 0);
    // Both are read before the cue, as the reference for where the bag and the left-behind frame
    // are drawn later.
    const double x = RealOf(ostel, "x"), ground = RealOf(ostel, "set_bag_y");

    const int64_t cue = harness.Frame();
    SetOf(ostel, "sprite_index", 540);
    ASSERT_TRUE(harness.RunUntil([&] { return !AllSounds(cue).empty(); }, 60, "the first sound"));
    EXPECT_EQ(RealOf(ostel, "image_index"), 10) << "the first sound on frame 10, as the bag drops on 13";
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(ostel, "bag") == 1; }, 60, "the bag's drop"));
    EXPECT_EQ(RealOf(ostel, "image_index"), 13);
    EXPECT_EQ(AllSounds(cue), std::vector<double>{79});
    EXPECT_EQ(RealOf(ostel, "bag_pos_y"), 6) << "it falls from the step it is dropped in";
    Step(2);
    // The bag falls 6 a step: 6 in the step of the drop, then 12 and 18, where it lands. The
    // landing sound is still due at this point and comes with the next step.
    EXPECT_EQ(RealOf(ostel, "bag_pos_y"), 18);
    EXPECT_EQ(RealOf(ostel, "sound1"), 0);
    Step();
    EXPECT_EQ(AllSounds(cue), (std::vector<double>{79, 49})) << "the landing a step after it is down";

    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(ostel, "anim_stop0") == 1; }, 60, "the action's end"));
    EXPECT_EQ(RealOf(ostel, "sprite_index"), 536);
    EXPECT_EQ(AllSounds(cue), (std::vector<double>{79, 49, 156, 2}));
    Step();
    const std::vector<GameHarnessCall> bag = DrawsOf(542);
    ASSERT_EQ(bag.size(), 1u);
    EXPECT_EQ(bag[0].args[1].real, 1) << "on the ground";
    EXPECT_EQ(bag[0].args[2].real, x + 8) << "facing left, the bag lies right of it";
    // The 18 is the distance the bag has fallen, added to a start 2 above the ground line.
    EXPECT_EQ(bag[0].args[3].real, ground - 2 + 18);
    const std::vector<GameHarnessCall> left = DrawsOf(540);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].args[1].real, 38);
    EXPECT_EQ(left[0].args[3].real, ground);

    // The pause holds it, its clock included.
    TapPause();
    // Read once the pause is already on, so steps spent on the key press don't count against the
    // hold.
    const double count = RealOf(ostel, "count");
    Step(3);
    EXPECT_EQ(RealOf(ostel, "count"), count);
    TapPause();

    // The pause is lifted before the departure is cued, and this height is the base for the two
    // climbs below.
    const double y = RealOf(ostel, "y");
    SetOf(ostel, "back_on", 1);
    Step();
    EXPECT_EQ(RealOf(ostel, "sprite_index"), 538);
    EXPECT_NEAR(RealOf(ostel, "y"), y - 0.05, 1e-3);
    Step();
    // The climb gains 0.05 a step: 0.05 in the first and 0.10 in the second, 0.15 together.
    EXPECT_NEAR(RealOf(ostel, "y"), y - 0.15, 1e-3);
    ASSERT_EQ(DrawsOf(539).size(), 1u) << "the flight overlay";
    // At a count of 57, for example, frame 5 is drawn.
    EXPECT_EQ(DrawsOf(539)[0].args[1].real, std::floor(RealOf(ostel, "count") * 0.1)) << "a frame every 10 steps";
    EXPECT_EQ(DrawsOf(542).size(), 1u) << "the bag stays";
    EXPECT_EQ(AllSounds(cue).size(), 4u) << "each sound once";
}

TEST_F(OstelIventStage, ADepartureBeforeTheActionEndsCutsItShort)
{
    const int32_t ostel = Ostel();
    SetOf(ostel, "sprite_index", 540);
    const int64_t cue = harness.Frame();
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(ostel, "bag") == 1; }, 60, "the bag's drop"));
    // Cued as soon as the bag has dropped, when it has fallen 6 of its 18 and only the first sound
    // has played.
    SetOf(ostel, "back_on", 1);
    Step(60);
    // Sixty steps would have been enough to finish the fall, yet the end flag stays 0 and the bag
    // stays at 6, so neither the landing sound nor the two after it are played.
    EXPECT_EQ(RealOf(ostel, "anim_stop0"), 0);
    EXPECT_EQ(RealOf(ostel, "bag_pos_y"), 6) << "the bag stops where it is";
    EXPECT_EQ(AllSounds(cue), std::vector<double>{79});
}
} // namespace
#endif
