// The defeat of boss 0_28 as its boss leaves it in the test hall: the shared chain of 24
// volleys with the console rumble, the title (which holds the game until it is read) and the
// caption, the music fade, the big explosion with its achievement, the pause, the hop and the
// fall that keeps clear of the player, the rest and the first dialogue, the break-up and the
// climb out of the view, the second dialogue and the closing; the boss-rush end after the big
// explosion; and the game's pause holding every count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "tests/game/objects/bosses/DefeatStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
double Destroy28Sin(double degrees)
{
    return std::sin(degrees * 0.0174532925199433);
}
double Destroy28Cos(double degrees)
{
    return std::cos(degrees * 0.0174532925199433);
}

class Destroy28Stage : public DefeatStage
{
  protected:
    void SetUp() override { BootDefeat(); }

    // Steps the object until its count reaches n, noting the count after every frame; a box on
    // show is read through unless `read` is false.
    void StepToCount(int32_t defeat, double n, bool read = true)
    {
        while (RealOf(defeat, "count") < n && Alive(defeat))
        {
            if (read && BoxMessage() != "" && harness.Frame() % 3 == 0) Press(KEY_CONFIRM);
            Step();
            counts[harness.Frame()] = RealOf(defeat, "count");
        }
    }
    // The counts of the frames in which the object was made.
    std::vector<double> CountsMaking(const char* object)
    {
        std::vector<double> made;
        for (int64_t frame : MadeFrames(object))
            if (counts.count(frame)) made.push_back(counts[frame]);
        return made;
    }
    std::map<int64_t, double> counts;
};

TEST_F(Destroy28Stage, ItExplodesPausesFallsClearOfThePlayerTalksBreaksUpAndClosesTheFight)
{
    harness.SetGlobal("OS", 6);
    harness.Set("scroll", "wall_mode", 1);
    const int32_t minion = harness.Create("QVenemy_0_32", 1000, 900);
    DefeatHandOver hand;
    hand.xscale = -1;
    const int32_t defeat = Defeat("QVdestroy_0_28", hand);
    EXPECT_EQ(RealOf(defeat, "x_set_left"), 672) << "the boss's bounds replace the defaults";
    EXPECT_EQ(RealOf(defeat, "temp_x"), 960);
    EXPECT_EQ(RealOf(defeat, "x_pos"), 960);

    // Step 1: the minions go, the first volley goes off around the drawn position, the pad rumbles.
    const int64_t first = harness.Frame() + 1;
    StepToCount(defeat, 1);
    EXPECT_FALSE(Alive(minion));
    ASSERT_EQ(MadeIn("bomb_maker", first).size(), 1u);
    ASSERT_EQ(MadeIn("smoke", first).size(), 1u);
    for (const GameHarnessCall& made : {MadeIn("bomb_maker", first)[0], MadeIn("smoke", first)[0]})
    {
        EXPECT_LE(std::fabs(made.args[0].real - 960), 48);
        EXPECT_LE(std::fabs(made.args[1].real - 800), 48);
        EXPECT_EQ(made.args[2].real, 0);
    }
    EXPECT_EQ(harness.Get("input_task", "swc_shake_min").real, 40);
    EXPECT_EQ(harness.Get("input_task", "swc_shake_max").real, 1280);
    EXPECT_NEAR(RealOf(defeat, "temp_y"), 799.8, 1e-9);
    // Positions are kept in single precision.
    EXPECT_NEAR(RealOf(defeat, "x"), 960 + Destroy28Sin(45) * 2 + Destroy28Sin(1) * 3, 1e-4);

    // Step 15: the title holds the game until it is read; the caption and the controls taken.
    StepToCount(defeat, 15);
    const int64_t captionFrame = harness.Frame();
    EXPECT_EQ(BoxMessage(), "#t26");
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    const std::vector<GameHarnessCall> captions = MadeIn("patapata_anim_j", captionFrame);
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0].args[0].real, HudReal("xx") + 320);
    EXPECT_EQ(captions[0].args[1].real, HudReal("yy") + 180);
    EXPECT_EQ(captions[0].args[2].real, -1000);
    EXPECT_EQ(harness.Get("patapata_anim_j", "set_string"), GameHarnessValue("決着"));
    EXPECT_EQ(harness.Get("patapata_anim_j", "anim_len").real, 15);
    EXPECT_EQ(harness.Get("patapata_anim_j", "timer").real, 60);
    // The box holds the game from its own first step on, the object's 16th.
    Step(7);
    EXPECT_EQ(RealOf(defeat, "count"), 16) << "nothing advances while the title holds the game";
    StepToCount(defeat, 19);
    EXPECT_NE(harness.GetGlobal("music_play"), GameHarnessValue("0"));
    StepToCount(defeat, 20);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));

    // Step 255: the big explosion, with the achievement and the big rumble.
    StepToCount(defeat, 255);
    const int64_t big = harness.Frame();
    EXPECT_EQ(CountsMaking("smoke"),
              (std::vector<double>{1,   12,  23,  34,  45,  56,  67,  78,  89,  100, 111, 122,
                                   133, 144, 155, 166, 177, 188, 199, 210, 221, 232, 243, 254}));
    ASSERT_EQ(MadeIn("bomb_maker", big).size(), 1u);
    ASSERT_EQ(MadeIn("hyper_bomb", big).size(), 1u);
    ASSERT_EQ(MadeIn("boss_destroy_ring", big).size(), 1u);
    EXPECT_EQ(MadeIn("hyper_bomb", big)[0].args[2].real, -500);
    EXPECT_EQ(MadeIn("boss_destroy_ring", big)[0].args[2].real, -100);
    bool bigExplosion = false;
    for (int32_t maker : Instances("bomb_maker"))
        bigExplosion = bigExplosion || RealOf(maker, "is_big") == 1;
    EXPECT_TRUE(bigExplosion);
    EXPECT_EQ(LastAchievement(), "morvane_05");
    EXPECT_EQ(harness.Get("input_task", "swc_shake_min").real, 160);
    EXPECT_EQ(RealOf(defeat, "interval"), 1);
    EXPECT_NEAR(RealOf(defeat, "temp_y"), 800 - 51, 1e-6);
    EXPECT_NEAR(RealOf(defeat, "temp_x"), 960 + Destroy28Sin(255 * 45) * 2, 1e-5);
    EXPECT_NEAR(RealOf(defeat, "y"), 749 + Destroy28Cos(510) * 4, 1e-4);

    // Step 295: the end of the pause; the falling sprite, turned to the player on its left.
    StepToCount(defeat, 294);
    EXPECT_EQ(RealOf(defeat, "drop"), 0);
    StepToCount(defeat, 295);
    EXPECT_EQ(RealOf(defeat, "drop"), 1);
    EXPECT_EQ(RealOf(defeat, "sprite_index"), 389);
    EXPECT_EQ(RealOf(defeat, "image_index"), 0) << "the falling sprite from its first frame";
    EXPECT_EQ(RealOf(defeat, "image_xscale"), 1);
    EXPECT_EQ(RealOf(defeat, "gravity_C"), -4);
    // Put down low, the hop carries it into the landing band: it lands only while falling.
    SetOf(defeat, "temp_y", HALL_FLOOR - 45);
    const double restY = RealOf(defeat, "temp_y");
    StepToCount(defeat, 296);
    EXPECT_NEAR(RealOf(defeat, "temp_y"), restY - 3.7, 1e-9) << "the fall starts with a hop";
    EXPECT_EQ(RealOf(defeat, "landing"), 0);

    // Within 128 pixels of the player it eases to the point 128 pixels beyond her.
    SetPlayer("x", std::round(RealOf(defeat, "x")) - 100);
    const double px = PlayerX(), restX = RealOf(defeat, "temp_x");
    StepToCount(defeat, 297);

    EXPECT_NEAR(RealOf(defeat, "temp_x"), restX + (px + 128 - restX) * 0.02, 1e-9);
    // Farther from her it keeps its place; eased against the arena's right side it stays 24
    // pixels inside it.
    const struct
    {
        double bodyX, playerX, restX, after;
    } eases[] = {{900, 1100, 900, 900}, {1100, 900, 1100, 1100}, {1220, 1150, 1224, 1224}};
    for (const auto& ease : eases)
    {
        SCOPED_TRACE(ease.bodyX);
        SetOf(defeat, "x", ease.bodyX);
        SetOf(defeat, "temp_x", ease.restX);
        SetPlayer("x", ease.playerX);
        StepToCount(defeat, RealOf(defeat, "count") + 1);
        EXPECT_NEAR(RealOf(defeat, "temp_x"), ease.after, 1e-9);
    }
    SetPlayer("x", 720);
    // Put up high, it falls no faster than 8 a step.
    SetOf(defeat, "temp_y", HALL_FLOOR - 600);

    // It lands once within 52 pixels of the floor line, falling no faster than 8 a step or than
    // 5 % of the way to 48 above the floor line.
    double lastY = RealOf(defeat, "temp_y");
    while (RealOf(defeat, "landing") == 0)
    {
        ASSERT_LT(RealOf(defeat, "count"), 600) << "no landing";
        const double limit = (HALL_FLOOR - 48 - lastY) * 0.05;
        StepToCount(defeat, RealOf(defeat, "count") + 1);
        const double y = RealOf(defeat, "temp_y");
        ASSERT_LE(y - lastY, std::fmin(8, limit) + 1e-9);
        ASSERT_EQ(RealOf(defeat, "landing"), y >= HALL_FLOOR - 52 && RealOf(defeat, "gravity_C") > 0 ? 1 : 0)
            << "it lands in the first step it falls within 52 pixels of the floor line";
        lastY = y;
    }
    EXPECT_GE(lastY, HALL_FLOOR - 52);
    EXPECT_LT(lastY, HALL_FLOOR - 48);
    const double landed = RealOf(defeat, "count");
    EXPECT_EQ(RealOf(defeat, "landing_count"), 1);

    // The 120th step of the rest opens the first dialogue and turns the player to the body.
    SetPlayer("player_dir", -1);
    StepToCount(defeat, landed + 118);
    EXPECT_EQ(BoxMessage(), "");
    StepToCount(defeat, landed + 119);
    EXPECT_EQ(BoxMessage(), "#s27");
    EXPECT_EQ(PlayerReal("player_dir"), 1);

    // Its end breaks the body up: the sound, the camera back to the player, the shake.
    harness.Set("scroll", "scroll_mode", 1);
    ASSERT_TRUE(ReadUntil([&] { return RealOf(defeat, "break_up") == 1; }, 600, "the break-up"));
    const int64_t breakUp = harness.Frame();
    const std::vector<double> sounds = SoundsIn(breakUp);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 44.0), 1);
    EXPECT_EQ(harness.Get("scroll", "scroll_mode"), GameHarnessValue(0));
    EXPECT_GE(std::fabs(harness.Get("scroll", "vertical_shake").real), 6 * 0.85 - 1e-9);
    EXPECT_NEAR(RealOf(defeat, "up_velo"), -0.1, 1e-9);
    ASSERT_TRUE(CloseBox());
    EXPECT_EQ(CallsWith("audio_play_sound", 44).size(), 1u) << "it breaks up once";

    // It climbs out of the view; sixty steps later the second dialogue opens.
    SetPlayer("fighting_pose", 1);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(defeat, "out_true") == 1; }, 300, "leaving the view"));
    EXPECT_EQ(PlayerReal("fighting_pose"), 0);
    EXPECT_EQ(RealOf(defeat, "message_count"), 1);
    const double outY = RealOf(defeat, "temp_y");
    Step(59);
    EXPECT_EQ(BoxMessage(), "");
    EXPECT_EQ(RealOf(defeat, "temp_y"), outY) << "out of the view it stops climbing";
    Step();
    EXPECT_EQ(BoxMessage(), "#s28");
    const int64_t second = harness.Frame();

    // Its end closes the fight.
    ASSERT_TRUE(ReadUntil([&] { return !Alive(defeat); }, 600, "the closing"));
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("bgm02"));
    EXPECT_EQ(harness.Get("scroll", "wall_mode"), GameHarnessValue(0));
    const std::vector<int64_t> boxes = MadeFrames("textbox");
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), [&](int64_t frame) { return frame >= second; }), 1)
        << "the second dialogue is opened once";
}

TEST_F(Destroy28Stage, InBossRushItShowsNoTitleLeavesTheMusicAndEndsInThePausesFirstStep)
{
    harness.SetGlobal("OS", 6);
    harness.SetGlobal("music_play", "boss02");
    DefeatHandOver hand;
    hand.x = 700; // against the left edge: it shakes 24 pixels inside the arena
    hand.bossRush = 1;
    const int32_t defeat = Defeat("QVdestroy_0_28", hand);

    // The game's pause holds the count.
    StepToCount(defeat, 5);
    TapPause();
    Step(10);
    EXPECT_EQ(RealOf(defeat, "count"), 5);
    TapPause();
    StepToCount(defeat, 12);
    EXPECT_EQ(CountsMaking("smoke"), (std::vector<double>{1, 12}));
    // The hover runs at the pace of slow motion.
    const double slow = harness.GetGlobal("slow_speed").real;
    const double phase = RealOf(defeat, "huwahuwa_round");
    harness.SetGlobal("slow_speed", 0.5);
    StepToCount(defeat, 13);
    EXPECT_EQ(RealOf(defeat, "huwahuwa_round"), phase + 0.5);
    harness.SetGlobal("slow_speed", slow);

    StepToCount(defeat, 15);
    EXPECT_EQ(BoxMessage(), "") << "no title in boss rush";
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    EXPECT_EQ(MadeIn("patapata_anim_j", harness.Frame()).size(), 1u);
    EXPECT_GE(RealOf(defeat, "temp_x"), 672 + 24);

    // A dialogue box on show leaves the chain's rumble out, not the big explosion's.
    OpenMessage("#s27");
    harness.Set("input_task", "swc_shake_min", 999);
    StepToCount(defeat, 30, false);
    EXPECT_EQ(harness.Get("input_task", "swc_shake_min").real, 999);
    const int32_t minion = harness.Create("QVenemy_0_32", 1000, 900);
    StepToCount(defeat, 255, false);
    EXPECT_FALSE(Alive(minion));
    EXPECT_EQ(harness.Get("input_task", "swc_shake_min").real, 160);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("boss02"));
    EXPECT_TRUE(Alive(defeat));
    Step();
    EXPECT_FALSE(Alive(defeat)) << "gone at the end of the pause's first step";
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("boss02"));
}
} // namespace
#endif
