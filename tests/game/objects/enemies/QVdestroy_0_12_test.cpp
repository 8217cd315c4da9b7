// The stage-01 boss's defeat on the time-stop stage, made as the beaten boss leaves it: the
// explosion chain with the caption, the line and the lock, the music stopped, the big
// explosion; in the story the hop, the fall clear of the player, the two lines around the
// flight out of the view and the hand-back; in the boss rush its end after the big explosion.
#include <cmath>
#include <string>
#include <vector>

#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/enemies/BossShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double KOVETH_DEFEAT_LEFT = 660, KOVETH_DEFEAT_RIGHT = 1240, KOVETH_DEFEAT_FLOOR = 1024;
constexpr int32_t KOVETH_DEFEAT_CONFIRM = 90; // Z

class KovethDefeatStage : public BossShotStage
{
  protected:
    void SetUp() override
    {
        BootHazards();
        if (HasFatalFailure()) return;
        harness.Record("draw_self");
    }
    // The sequence as the beaten boss makes it, facing left, with its arena and flag.
    int32_t Sequence(double x, double y, bool rush)
    {
        sequence = harness.Create("QVdestroy_0_12", x, y, 320);
        SetOf(sequence, "image_xscale", 1);
        SetOf(sequence, "x_set_left", KOVETH_DEFEAT_LEFT);
        SetOf(sequence, "x_set_right", KOVETH_DEFEAT_RIGHT);
        SetOf(sequence, "y_set_bottom", KOVETH_DEFEAT_FLOOR);
        SetOf(sequence, "bosslash_mode", rush ? 1 : 0);
        first = harness.Frame() + 1;
        return sequence;
    }
    // Runs to the sequence's step n (its first is 1).
    void ToStep(int64_t n) { Step(first + n - 1 - harness.Frame()); }
    std::string BoxMessage()
    {
        if (harness.FirstInstance("textbox") == NOONE) return "";
        return harness.Get("textbox", "stringserial_H").text;
    }
    // Taps the confirm key every third frame until the box is gone (at most 400 frames).
    bool ReadBox()
    {
        return harness.RunUntil(
            [&]
            {
                if (harness.FirstInstance("textbox") == NOONE) return true;
                if (harness.Frame() % 3 == 0) harness.PressKey(KOVETH_DEFEAT_CONFIRM, harness.Frame() + 1);
                return false;
            },
            400, "reading the box");
    }
    std::vector<int64_t> MadeFrames(const char* object)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : Made(object))
            frames.push_back(call.frame);
        return frames;
    }

    int32_t sequence = NOONE;
    int64_t first = 0;
};

TEST_F(KovethDefeatStage, TheChainShakesAndRaisesItWithTheCaptionLineAndLockThenTheBigExplosion)
{
    harness.SetGlobal("music_play", "boss01");
    harness.SetGlobal("steam_api", 1);
    Game_Global(VAR_steam_ach) = Game_Array(nullptr, nullptr, "");
    Sequence(900, 900, false);
    harness.ClearCalls();
    ToStep(14);
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 0);
    ToStep(15);
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 1);
    EXPECT_EQ(BoxMessage(), "#t21");
    const std::vector<GameHarnessCall> captions = Made("patapata_anim_j");
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0].args[0].real, HudReal("xx") + 320);
    EXPECT_EQ(captions[0].args[1].real, HudReal("yy") + 180);
    EXPECT_EQ(Of(static_cast<int32_t>(captions[0].result.real), "set_string"), GameHarnessValue("決着"));
    ToStep(19);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("boss01"));
    ToStep(20);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));
    ReadBox();

    ToStep(254);
    // Shaking 2 pixels round where it was beaten and rising 0.2 a step.
    EXPECT_NEAR(RealOf(sequence, "temp_y"), 900 - 0.2 * 254, 1e-6);
    EXPECT_NEAR(RealOf(sequence, "temp_x"), 900 + 2 * std::sin(45 * 254 * 3.14159265358979323846 / 180), 1e-9);
    std::vector<int64_t> small = MadeFrames("bomb_maker");
    ASSERT_EQ(small.size(), 24u);
    for (size_t i = 0; i < small.size(); ++i)
        EXPECT_EQ(small[i], first + static_cast<int64_t>(11 * i)) << i;
    EXPECT_EQ(MadeFrames("smoke"), small);
    // Within 48 of where it is drawn: its shake of 2 and its wobble of 3 round 900.
    for (const GameHarnessCall& call : Made("smoke"))
        EXPECT_LE(std::fabs(call.args[0].real - 900), 48 + 5);
    ToStep(255);
    const std::vector<GameHarnessCall> last = MadeIn("bomb_maker", harness.Frame());
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(RealOf(static_cast<int32_t>(last[0].result.real), "is_big"), 1);
    EXPECT_EQ(MadeIn("hyper_bomb", harness.Frame()).size(), 1u);
    EXPECT_EQ(MadeIn("boss_destroy_ring", harness.Frame()).size(), 1u);
    EXPECT_EQ(RealOf(sequence, "interval"), 1);
    const GameValue newest = Game_Element(Game_Global(VAR_steam_ach), 0);
    EXPECT_STREQ(newest.Text(), "morvane_04");
    EXPECT_GE(std::fabs(harness.Get("scroll", "vertical_shake").real), 16 * 0.85 - 1e-9);
}

TEST_F(KovethDefeatStage, InTheStoryItFallsSpeaksFliesOutOfViewSpeaksAndHandsBack)
{
    Sequence(PlayerX() + 60, 880, false);
    ToStep(294);
    EXPECT_EQ(RealOf(sequence, "drop"), 0);
    ToStep(295);
    EXPECT_EQ(RealOf(sequence, "drop"), 1);
    EXPECT_EQ(RealOf(sequence, "gravity_C"), -4);
    EXPECT_EQ(RealOf(sequence, "sprite_index"), 330);
    EXPECT_EQ(RealOf(sequence, "image_xscale"), 1) << "facing the player on its left";
    ReadBox();

    // The fall: a hop first, drifting away from the player, landing within 52 of the floor line.
    const double startX = RealOf(sequence, "temp_x");
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(sequence, "landing") == 1; }, 200, "the landing"));
    EXPECT_GE(RealOf(sequence, "temp_y"), KOVETH_DEFEAT_FLOOR - 52);
    EXPECT_GT(RealOf(sequence, "temp_x"), startX) << "away from the player";
    const int64_t landed = harness.Frame();
    harness.Set("player", "player_dir", -1);
    harness.ClearCalls();
    Step(119 - (harness.Frame() - landed) - 1);
    EXPECT_EQ(BoxMessage(), "");
    Step();
    EXPECT_EQ(BoxMessage(), "#s22");
    EXPECT_EQ(PlayerReal("player_dir"), 1) << "turned toward the boss";

    const int64_t spoke = harness.Frame();

    // At the end of the line it breaks away and flies up out of the view.
    ASSERT_TRUE(ReadBox());
    EXPECT_EQ(RealOf(sequence, "break_up"), 1);
    const std::vector<int64_t> breaks = FramesWith("audio_play_sound", 44);
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_GE(breaks[0], spoke);
    EXPECT_EQ(harness.Get("scroll", "scroll_mode").real, 0);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(sequence, "out_true") == 1; }, 300, "the flight"));
    EXPECT_EQ(PlayerReal("fighting_pose"), 0);
    EXPECT_NEAR(RealOf(sequence, "up_velo"), -8, 0.1 + 1e-9);
    const int64_t out = harness.Frame();
    harness.Set("scroll", "wall_mode", 1);
    ASSERT_TRUE(harness.RunUntil([&] { return BoxMessage() == "#s23"; }, 100, "the last line"));
    EXPECT_EQ(harness.Frame() - out, 60);

    ASSERT_TRUE(ReadBox());
    Step();
    EXPECT_FALSE(Alive(sequence));
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 0);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("bgm01"));
    EXPECT_EQ(harness.Get("scroll", "wall_mode").real, 0);
}

TEST_F(KovethDefeatStage, InTheBossRushItEndsRightAfterTheBigExplosionWithoutLineOrSilence)
{
    harness.SetGlobal("music_play", "boss01");
    Sequence(900, 900, true);
    ToStep(20);
    EXPECT_EQ(BoxMessage(), "");
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 1) << "the caption's lock is the rush's to lift";
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("boss01"));
    ToStep(255);
    EXPECT_TRUE(Alive(sequence));
    ToStep(256);
    EXPECT_FALSE(Alive(sequence));
}
} // namespace
#endif
