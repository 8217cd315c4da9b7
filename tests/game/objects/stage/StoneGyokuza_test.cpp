// The stone throne in stage 04's room: its start values, the quarter parallax and its gates;
// the fires from the arena's waking until `stop`; the boss's entrance phase by phase to the
// boss on the 191st step; the red tint; the monitor's opening, face cycle, wink and hurt look,
// and its closing; the projector and the player's picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestMadeCalls.h"
#include "tests/support/TestStage04.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class StoneGyokuza : public TestStage04
{
  public:
    // Stage 04's room in its start area, the arena's scene and the title seen, and a throne
    // made as the controller makes it.
    void BootWithThrone()
    {
        onStage04 = [this]
        {
            SetProgress(216, "1");
            SetProgress(226, "1");
        };
        BootStage04();
        ASSERT_TRUE(Enter04(START));
        throne = harness.Create("stone_gyokuza_ob", 1280, 672, 800);
    }
    double T(GameVariable var) { return Game_VarOf(throne, var).Real(); }
    void Set(GameVariable var, double value) { Game_SetVarOn(throne, var, value); }
    double X() { return Game_BuiltinOf(throne, BV_x).Real(); }
    // The parallax x from the view corner the end step reads (the HUD's from the last draw).
    double Parallax(double startX)
    {
        return startX - (startX - (harness.Get("gauge", "xx").real + 320)) * 0.25;
    }

    int32_t throne = NOONE;
};

TEST_F(StoneGyokuza, StartsDarkFollowsAQuarterOfTheViewAndHoldsInThePauseAndTimeStop)
{
    BootWithThrone();
    EXPECT_EQ(Game_BuiltinOf(throne, BV_depth).Real(), 650);
    EXPECT_EQ(T(VAR_start_x), 1280);
    for (GameVariable var : {VAR_move_on, VAR_fire, VAR_tesvi_alpha, VAR_sprite_count, VAR_red_count,
                             VAR_monitor, VAR_projector_on, VAR_projector_y, VAR_monitor_count})
        EXPECT_EQ(T(var), 0);
    EXPECT_EQ(T(VAR_p_sprite),
              Game_BuiltinOf(harness.FirstInstance("player_vision"), BV_sprite_index).Real());

    // Asleep: it follows the view and counts, throws nothing and sends nothing down.
    StepHeld(30);
    double expected = Parallax(1280);
    StepHeld();
    EXPECT_DOUBLE_EQ(X(), expected);
    EXPECT_EQ(T(VAR_anim), 31);
    EXPECT_EQ(CountOf("boss_fire"), 0);
    EXPECT_EQ(T(VAR_projector_y), 0);

    // The time stop: it keeps its place by the view, but nothing counts.
    harness.Set("player", "pause", 1);
    Set(VAR_start_x, 1000);
    expected = Parallax(1000);
    StepHeld(3);
    EXPECT_DOUBLE_EQ(X(), expected);
    EXPECT_EQ(T(VAR_anim), 31);
    harness.Set("player", "pause", 0);

    // The pause: not even the parallax.
    TapPause();
    const double held = X();
    const double anim = T(VAR_anim);
    Set(VAR_start_x, 2000);
    StepHeld(3);
    EXPECT_EQ(X(), held);
    EXPECT_EQ(T(VAR_anim), anim);
}

TEST_F(StoneGyokuza, OnceAwakeAPairOfFiresEveryTwentyStepsUntilStopped)
{
    BootWithThrone();
    Set(VAR_move_on, 1);
    StepHeld(9);
    EXPECT_EQ(CountOf("boss_fire"), 0);
    const double centre = Parallax(1280);
    StepHeld();
    auto fires = InstancesOf("boss_fire");
    ASSERT_EQ(fires.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        const double side = i == 0 ? -1 : 1;
        // Jittered by up to 5; the flame's own first end step may have moved it by its own
        // parallax (2.5 here) and sunk it by a tenth.
        EXPECT_NEAR(fires[i].x, centre + side * 79, 7.5 + 1e-3);
        EXPECT_GE(fires[i].y, 672 - 135 - 10);
        EXPECT_LE(fires[i].y, 672 - 135 + 0.1 + 1e-3);
        EXPECT_EQ(fires[i].depth, 650);
        EXPECT_EQ(Game_VarOf(fires[i].id, VAR_start_x).Real(), 1280 + side * 102);
    }
    EXPECT_EQ(T(VAR_fire), -10);
    StepHeld(19);
    EXPECT_EQ(CountOf("boss_fire"), 2);
    StepHeld();
    EXPECT_EQ(CountOf("boss_fire"), 4);
    // Stopped: no more (the flames thrown go on their own), and the counter stays.
    StepHeld(5);
    Set(VAR_stop, 1);
    const double counter = T(VAR_fire);
    int32_t last = 0;
    for (const Made& f : InstancesOf("boss_fire"))
        last = std::max(last, f.id);
    StepHeld(40);
    for (const Made& f : InstancesOf("boss_fire"))
        EXPECT_LE(f.id, last);
    EXPECT_EQ(T(VAR_fire), counter);
}

TEST_F(StoneGyokuza, TheEntranceRunsItsPhasesAndMakesTheBossOnceOnItsStep191)
{
    BootWithThrone();
    ASSERT_TRUE(harness.Record("audio_play_sound"));
    ASSERT_TRUE(harness.Record("instance_create_depth"));
    harness.Set("input_task", "ignore_A", 1);
    harness.ClearCalls();
    Set(VAR_move_on, 1);
    const int64_t woke = harness.Frame();
    std::map<int, int> phaseFrom; // phase -> first end step in it
    int bossAt = 0;
    double landed = 0;
    for (int n = 1; n <= 230; ++n)
    {
        StepHeld();
        const int phase = static_cast<int>(T(VAR_sprite_count));
        if (!phaseFrom.count(phase)) phaseFrom[phase] = n;
        if (!landed && T(VAR_ivent_bool00) >= 100) landed = n;
        if (!bossAt && CountOf("QVenemy_0_60") > 0) bossAt = n;
        if (n == 190)
        {
            EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(1));
        }
    }
    EXPECT_EQ(landed, 50);
    EXPECT_EQ(phaseFrom[1], 51);
    EXPECT_EQ(phaseFrom[2], 63);
    EXPECT_EQ(phaseFrom[3], 92);
    EXPECT_EQ(phaseFrom[4], 99);
    EXPECT_EQ(phaseFrom[5], 162);
    EXPECT_EQ(bossAt, 191);
    EXPECT_EQ(T(VAR_monitor), 1);
    // Made once where the throne stands (the boss has begun its own entry since).
    const auto bosses = InstancesOf("QVenemy_0_60");
    ASSERT_EQ(bosses.size(), 1u);
    const std::vector<GameHarnessCall> made = MadeCalls(harness, "QVenemy_0_60");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].frame - woke, 191);
    EXPECT_EQ(made[0].args.at(0).real, 1280);
    EXPECT_EQ(made[0].args.at(1).real, 288);
    EXPECT_EQ(made[0].args.at(2).real, 450);
    EXPECT_EQ(harness.Get("input_task", "ignore_A"), GameHarnessValue(0));
    // The landing's three sounds in its step, the rest's end's one in its own.
    std::vector<std::pair<int64_t, double>> sounds;
    for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
        sounds.push_back({call.frame - woke, call.args.at(0).real});
    const std::vector<std::pair<int64_t, double>> expectedSounds = {{50, 16}, {50, 60}, {50, 41}, {92, 47}};
    EXPECT_EQ(sounds, expectedSounds);
    // Never again.
    harness.Destroy(bosses[0].id);
    StepHeld(40);
    EXPECT_EQ(CountOf("QVenemy_0_60"), 0);
}

TEST_F(StoneGyokuza, TheRedTintRisesToOneOverAHundredSteps)
{
    BootWithThrone();
    StepHeld(5);
    EXPECT_EQ(T(VAR_red_count), 0);
    Set(VAR_red, 1);
    StepHeld(50);
    EXPECT_NEAR(T(VAR_red_count), 0.5, 1e-9);
    StepHeld(60);
    EXPECT_NEAR(T(VAR_red_count), 1, 1e-5);
}

TEST_F(StoneGyokuza, TheMonitorOpensCyclesItsFaceWinksShowsItsHurtAndCloses)
{
    BootWithThrone();
    Set(VAR_monitor, 1);
    StepHeld(10);
    EXPECT_NEAR(T(VAR_monitor_count), 1, 1e-5);
    EXPECT_EQ(T(VAR_submonitor_count), 0);
    StepHeld(2);
    EXPECT_NEAR(T(VAR_submonitor_count), 0.2, 1e-9);
    EXPECT_EQ(T(VAR_monitor_life), 12);

    // The face rises from the cycle's step 50; the wink at 80 runs it to 10 and back to 6.
    StepHeld(79 - 12);
    EXPECT_EQ(T(VAR_monitor_anim2), 6);
    EXPECT_EQ(T(VAR_monitor_wink), 0);
    StepHeld();
    EXPECT_EQ(T(VAR_monitor_life), 80);
    EXPECT_EQ(T(VAR_monitor_wink), 1);
    StepHeld(15);
    EXPECT_EQ(T(VAR_monitor_anim2), 9.75);
    StepHeld();
    EXPECT_EQ(T(VAR_monitor_anim2), 6);
    EXPECT_EQ(T(VAR_monitor_wink), 0);
    // The cycle starts again after 160.
    StepHeld(160 - 96);
    EXPECT_EQ(T(VAR_monitor_life), 0);

    // Hit: the hurt look for 90 steps, then the face again from the cycle's middle.
    Set(VAR_monitor_damage, 1);
    StepHeld(89);
    EXPECT_EQ(T(VAR_monitor_damage), 1);
    EXPECT_EQ(T(VAR_monitor_damage_anim), 8);
    StepHeld();
    EXPECT_EQ(T(VAR_monitor_damage), 0);
    EXPECT_EQ(T(VAR_monitor_damage_count), 0);
    EXPECT_EQ(T(VAR_monitor_damage_anim), 0);
    EXPECT_EQ(T(VAR_monitor_anim2), 0);
    EXPECT_EQ(T(VAR_monitor_life), 50);

    // Switched off: it closes by a tenth a step, the side displays as they were.
    const double side = T(VAR_submonitor_count);
    Set(VAR_monitor, 0);
    StepHeld(3);
    EXPECT_NEAR(T(VAR_monitor_count), 0.7, 1e-5);
    StepHeld(10);
    EXPECT_LE(T(VAR_monitor_count), 1e-5);
    EXPECT_EQ(T(VAR_submonitor_count), side);

    // In slow motion it opens and counts at the game's time scale.
    harness.SetGlobal("slow_speed", 0.5);
    Set(VAR_monitor_count, 0);
    Set(VAR_monitor_life, 0);
    Set(VAR_monitor, 1);
    StepHeld(4);
    EXPECT_NEAR(T(VAR_monitor_count), 0.2, 1e-9);
    EXPECT_EQ(T(VAR_monitor_life), 2);
    harness.SetGlobal("slow_speed", 1);
}

TEST_F(StoneGyokuza, TheProjectorComesDownInSeventyStepsAndCopiesThePlayersPicture)
{
    BootWithThrone();
    Set(VAR_move_on, 1);
    StepHeld(10);
    EXPECT_EQ(T(VAR_projector_on), 1);
    EXPECT_EQ(T(VAR_projector_y), 20);
    EXPECT_EQ(T(VAR_projector_anim), 2);
    StepHeld(2);
    EXPECT_EQ(T(VAR_projector_anim), 0);
    StepHeld(70);
    EXPECT_EQ(T(VAR_projector_y), 140);
    const int32_t vision = harness.FirstInstance("player_vision");
    EXPECT_EQ(T(VAR_p_sprite), Game_BuiltinOf(vision, BV_sprite_index).Real());
    EXPECT_EQ(T(VAR_p_xscale), Game_BuiltinOf(vision, BV_image_xscale).Real());
    EXPECT_EQ(T(VAR_p_yscale), Game_BuiltinOf(vision, BV_image_yscale).Real());
}
} // namespace
#endif
