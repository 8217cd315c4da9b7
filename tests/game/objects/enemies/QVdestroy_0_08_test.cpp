// The fighter boss's defeat sequence on the time-stop stage, made by the boss's own defeat (the
// boss giving no experience, so that no level-up holds the game): the trembling rise through
// 24 explosions, the caption, title message, input lock and music fade, the large explosion
// with its achievement, the hang, knock-up, fall and landing, the first speech, the leap off
// the screen, the second speech and the hand-back; in the boss rush its end right after the
// large explosion; and the pause holding it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/enemies/FighterBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class PemrithDefeatStage : public FighterBossStage
{
  protected:
    void SetUp() override
    {
        BootPemrith();
        if (HasFatalFailure()) return;
        harness.SetGlobal("steam_api", 1);
        CInstance* none = nullptr;
        Game_Global(VAR_steam_ach) = Game_Array(none, none, "");
        // The dialogue text, which the quick-test boot does not read, as the options screen
        // reads it.
        CInstance* input = Instance_FindByID(harness.FirstInstance("input_task"));
        ASSERT_NE(input, nullptr);
        harness.SetGlobal("language", 0);
        Game_Global(VAR_txt) = Game_Array(input, input);
        Game_Script(psl_Script_load_text, input, input);
    }
    // The boss beaten where it stands at x: the sequence it leaves.
    int32_t Beaten(double x, double bosslash)
    {
        FightingBoss(x);
        SetBoss("experience", 0);
        SetBoss("bosslash_mode", bosslash);
        Step(2);
        SetBoss("enemy_hp", 0);
        Step();
        EXPECT_FALSE(Alive(boss));
        const std::vector<GameHarnessCall> made = Made("QVdestroy_0_08");
        EXPECT_EQ(made.size(), 1u);
        return made.empty() ? NOONE : static_cast<int32_t>(made.back().result.real);
    }
    std::string Box()
    {
        if (harness.FirstInstance("textbox") == NOONE) return "";
        return harness.Get("textbox", "stringserial_H").text;
    }
    bool Ended(const char* id)
    {
        CInstance* input = Instance_FindByID(harness.FirstInstance("input_task"));
        return Game_Script(psl_Script_message_end, input, input, id).Bool();
    }
    // Taps the confirm key every third frame until the message has been read to its end.
    bool ReadToEnd(const char* id)
    {
        return harness.RunUntil(
            [&]
            {
                if (Ended(id)) return true;
                if (harness.Frame() % 3 == 0) Press(KEY_CONFIRM);
                return false;
            },
            600, std::string("reading ") + id);
    }
    std::string Front()
    {
        const GameValue front = Game_Element(Game_Global(VAR_steam_ach), 0);
        return front.Text() ? front.Text() : "";
    }
    // Confirms until the box has gone.
    bool CloseBox()
    {
        return harness.RunUntil(
            [&]
            {
                if (Box() == "") return true;
                if (harness.Frame() % 3 == 0) Press(KEY_CONFIRM);
                return false;
            },
            60, "closing the box");
    }
    double Count(int32_t sequence) { return RealOf(sequence, "count"); }
};

TEST_F(PemrithDefeatStage, TheStoryEndRisesThroughItsExplosionsFallsSpeaksLeapsAwayAndHandsEverythingBack)
{
    const int32_t beaten = Beaten(1000, 0);
    ASSERT_NE(beaten, NOONE);
    const double x0 = RealOf(beaten, "x"), y0 = RealOf(beaten, "y");
    EXPECT_EQ(RealOf(beaten, "x_pos"), x0);
    std::vector<double> explosions;
    float y = static_cast<float>(y0); // positions are kept in single precision
    for (int step = 1; step <= 255; ++step)
    {
        // The title message holds the game until it is read.
        ASSERT_TRUE(harness.RunUntil(
            [&]
            {
                if (Box() == "#t08" && harness.Frame() % 3 == 0) Press(KEY_CONFIRM);
                return Count(beaten) == step;
            },
            300, "the next step of the sequence"));
        y = static_cast<float>(y - 0.2);
        const int64_t frame = harness.Frame();
        ASSERT_NEAR(RealOf(beaten, "x"), x0 + 2 * std::sin(45.0 * step * 0.017453292519943295), 1e-4) << step;
        ASSERT_EQ(RealOf(beaten, "y"), y) << step;
        const std::vector<GameHarnessCall> bursts = MadeIn("bomb_maker", frame);
        if (step < 255 && !bursts.empty())
        {
            explosions.push_back(step);
            ASSERT_EQ(bursts.size(), 1u);
            EXPECT_LE(std::fabs(bursts[0].args[0].real - RealOf(beaten, "x")), 48);
            EXPECT_EQ(MadeIn("smoke", frame).size(), 1u);
        }
        if (step == 15)
        {
            EXPECT_EQ(Box(), "#t08");
            EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 1);
            const std::vector<GameHarnessCall> caption = MadeIn("patapata_anim_j", frame);
            ASSERT_EQ(caption.size(), 1u);
            EXPECT_EQ(caption[0].args[0].real, HudReal("xx") + 320);
            EXPECT_EQ(caption[0].args[1].real, HudReal("yy") + 180);
            EXPECT_EQ(caption[0].args[2].real, -1000);
            EXPECT_EQ(harness.Get("patapata_anim_j", "set_string"), GameHarnessValue("決着"));
            EXPECT_EQ(harness.Get("patapata_anim_j", "anim_len").real, 15);
            EXPECT_EQ(harness.Get("patapata_anim_j", "timer").real, 60);
        }
        if (step == 20)
        {
            EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));
        }
        if (step == 255)
        {
            ASSERT_EQ(bursts.size(), 1u);
            EXPECT_EQ(RealOf(static_cast<int32_t>(bursts[0].result.real), "is_big"), 1);
            EXPECT_EQ(MadeIn("hyper_bomb", frame).size(), 1u);
            EXPECT_EQ(MadeIn("boss_destroy_ring", frame).size(), 1u);
            EXPECT_EQ(RealOf(beaten, "interval"), 1);
            EXPECT_EQ(Front(), "morvane_03");
        }
    }
    ASSERT_EQ(explosions.size(), 24u);
    for (size_t i = 0; i < explosions.size(); ++i)
        EXPECT_EQ(explosions[i], 1 + 11 * static_cast<double>(i)) << i;

    // It hangs to 295, is knocked up and falls away from the player to the floor. Lifted as if
    // beaten high in its kick, it falls far enough to reach its top speed.
    SetOf(beaten, "y", RealOf(beaten, "y") - 160);
    const double hangX = RealOf(beaten, "x"), hangY = RealOf(beaten, "y");
    Step(39);
    EXPECT_EQ(RealOf(beaten, "y"), hangY);
    EXPECT_EQ(RealOf(beaten, "drop"), 0);
    Step();
    EXPECT_EQ(RealOf(beaten, "drop"), 1);
    EXPECT_EQ(RealOf(beaten, "gravity_C"), -4);
    EXPECT_EQ(RealOf(beaten, "sprite_index"), 291);
    EXPECT_EQ(RealOf(beaten, "image_xscale"), 1) << "turned to the player on its left";
    Step();
    EXPECT_EQ(RealOf(beaten, "sprite_index"), 292);
    EXPECT_EQ(RealOf(beaten, "x"), hangX + 3) << "drifting away from the player";
    // Its fall gains 0.3 a step up to 8.
    double fastest = 0;
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            fastest = std::max(fastest, RealOf(beaten, "gravity_C"));
            return RealOf(beaten, "landing") == 1;
        },
        120, "the landing"));
    EXPECT_GE(fastest, 8 - 1e-9);
    EXPECT_LE(fastest, 8.3 + 1e-9);
    EXPECT_TRUE(SoundIn(14, harness.Frame()));
    EXPECT_EQ(RealOf(beaten, "sprite_index"), 293);
    EXPECT_EQ(RealOf(beaten, "gravity_C"), 0);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(beaten, "sprite_index") == 290; }, 20, "the lying pose"));

    // At 120 steps after the landing the first speech; its end sends the body leaping away.
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(beaten, "landing_count") == 120; }, 130, "the first speech"));
    EXPECT_EQ(Box(), "#s09");
    EXPECT_EQ(PlayerReal("player_dir"), 1) << "turned to the body";
    ASSERT_TRUE(ReadToEnd("#s09"));
    ASSERT_TRUE(CloseBox());
    EXPECT_EQ(RealOf(beaten, "break_up"), 1);
    EXPECT_EQ(RealOf(beaten, "sprite_index"), 279);
    EXPECT_EQ(harness.Get("scroll", "scroll_mode").real, 0);
    EXPECT_EQ(Made("sunabokori_ob").size(), 1u) << "the leap's dust";
    EXPECT_EQ(CallsWith("audio_play_sound", 83).size(), 1u);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(beaten, "out_true") == 1; }, 120, "the body out of the view"));
    EXPECT_EQ(PlayerReal("fighting_pose"), 0);
    const double outX = RealOf(beaten, "x");
    ASSERT_TRUE(harness.RunUntil([&] { return Box() == "#s10"; }, 80, "the second speech"));
    EXPECT_EQ(RealOf(beaten, "message_count"), 61);
    EXPECT_EQ(RealOf(beaten, "x"), outX) << "the flight stops once out of the view";
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 1);
    ASSERT_TRUE(ReadToEnd("#s10"));
    ASSERT_TRUE(harness.RunUntil([&] { return !Alive(beaten); }, 2, "the sequence's end"));
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 0);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("bgm00"));
    EXPECT_EQ(harness.Get("scroll", "wall_mode").real, 0);
}

TEST_F(PemrithDefeatStage, InTheBossRushItEndsAfterTheLargeExplosionAndThePauseHoldsIt)
{
    const int32_t beaten = Beaten(1000, 1);
    ASSERT_NE(beaten, NOONE);
    harness.SetGlobal("music_play", "bgm05");
    // Paused before its caption locks the player's input (the pause button with it).
    Step(5);
    TapPause();
    const double count = Count(beaten), y = RealOf(beaten, "y");
    Step(20);
    EXPECT_EQ(Count(beaten), count) << "held by the pause";
    EXPECT_EQ(RealOf(beaten, "y"), y);
    TapPause();
    ASSERT_TRUE(harness.RunUntil([&] { return !Alive(beaten); }, 300, "the sequence's end"));
    EXPECT_EQ(Made("hyper_bomb").size(), 1u);
    const std::vector<GameHarnessCall> big = Made("hyper_bomb");
    EXPECT_EQ(harness.Frame(), big[0].frame + 1) << "removed in the step after the large explosion";
    EXPECT_EQ(Box(), "") << "no title message";
    EXPECT_EQ(Made("patapata_anim_j").size(), 1u) << "the caption still shows";
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 1) << "the boss rush's controller releases it";
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("bgm05"));
}
} // namespace
#endif
