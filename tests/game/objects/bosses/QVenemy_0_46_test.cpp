// The flame boss on the boss-shot stage: its record and its wait, its entry's timeline, its
// glide and hover, the attack cycle by hit points with its titles, the held steps of a pause
// and a time stop with its beam sound, the flash and recoil, its defeat and hand-over, the
// closing of its lower wings against knives, and its drawing from its trail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/objects/bosses/FlameBossStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
using FlameBossSetUpStage = FlameBossStage;

TEST_F(FlameBossSetUpStage, TheCreateSetsItsRecordAndItWaitsUnseenAndClosedAtItsPlace)
{
    const int32_t made = harness.Create("QVenemy_0_46", 1000, 800, 500);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {
        {"enemy_hp", 6000},     {"hp_temp", 6000},      {"enemy_id", 8},         {"enemy_atk", 22},
        {"experience", 230},    {"invincible", 2},      {"damage_flash", 0},     {"dmage_shockwave", 0},
        {"image_blend", WHITE}, {"x_set_left", 672},    {"x_set_right", 1888},   {"y_set_bottom", 1408},
        {"appearance", 0},      {"attack_number", 0},   {"attack_number00", 0},  {"camera_vs", 0},
        {"bosslash_mode", 0},   {"move_dis_x", 1000},   {"move_dis_y", 800},     {"temp_x", 1000},
        {"temp_y", 800},        {"huwahuwa_span", 0},   {"karasu_scale", 1},     {"karasu_close", 0},
        {"hontai_on", 0},       {"hontai_visible", 0},  {"obu_visible", 0},      {"sprite_anim", 431},
        {"anim", 431},          {"temp_anim", 431},     {"sound_resume", 0},     {"speed_clear", 0},
        {"free_dir", 1},        {"back_on", 1},         {"attack_01e", -1},      {"left_book_ob", -1},
        {"right_end_book_ob", -1}, {"attack_06_sound1", 0}, {"obu_l1x", 0},      {"close_gage", 0},
        {"damage_type", 0},
    };
    for (const auto& c : cases)
    {
        const GameHarnessValue value = Of(made, c.variable);
        EXPECT_TRUE(value.IsReal()) << c.variable << " is set by the create event";
        EXPECT_EQ(value.real, c.value) << c.variable;
    }
    EXPECT_EQ(Of(made, "enemy_name").text, "koveth");
    EXPECT_GE(RealOf(made, "enemy_mp"), 8);
    EXPECT_LT(RealOf(made, "enemy_mp"), 10);
    EXPECT_GE(RealOf(made, "sound_range"), 10);
    EXPECT_LT(RealOf(made, "sound_range"), 20);
    EXPECT_EQ(TestInstanceArray(made, VAR_afterarray_x), std::vector<double>{0});
    EXPECT_EQ(TestInstanceArray(made, VAR_damage_category).at(5), 0);

    // Waiting: it keeps behind the player, counts its live steps, stays put and shows nothing.
    Step(20);
    EXPECT_EQ(RealOf(made, "x"), 1000);
    EXPECT_EQ(RealOf(made, "y"), 800);
    EXPECT_EQ(RealOf(made, "depth"), PlayerReal("depth") + 150);
    EXPECT_EQ(RealOf(made, "speed_clear"), 20);
    EXPECT_EQ(RealOf(made, "attack_number"), 0);
    EXPECT_EQ(TestInstanceArray(made, VAR_afterarray_x), std::vector<double>(16, 1000)) << "16 places at most";
    const std::vector<GameHarnessCall> body = DrawsOf(RealOf(made, "sprite_index"), harness.Frame());
    ASSERT_EQ(body.size(), 1u);
    EXPECT_EQ(body[0].args[8].real, 0) << "the body is drawn unseen";

    // With the debug flag a boss is made with one hit point.
    harness.SetGlobal("boss_hp1", 1);
    const int32_t weak = harness.Create("QVenemy_0_46", 1000, 800, 500);
    harness.SetGlobal("boss_hp1", 0);
    EXPECT_EQ(RealOf(weak, "enemy_hp"), 1);
    EXPECT_EQ(RealOf(weak, "hp_temp"), 1);
}

TEST_F(FlameBossSetUpStage, ItsEntryRunsItsTimelineAndOpensTheFight)
{
    WaitingBoss();
    // The controllers of stage 03 and of the boss rush, told when the fight begins.
    const int32_t stage03 = harness.Create("stage03_task", 0, 0, 0);
    const int32_t stage06 = harness.Create("stage06_task", 0, 0, 0);
    Step();
    harness.Set("gauge", "boss_mode", 0);
    harness.ClearCalls();
    // The apparition hands the body over as it does at the end of its return.
    SetOf(boss, "hontai_on", 1);
    SetOf(boss, "appearance", 1);
    SetOf(boss, "sprite_anim", 439);
    for (int step = 1; step <= 150; ++step)
    {
        ClearShake();
        // The entry's effects come from where the boss stood before this step's glide.
        const double bx = RealOf(boss, "x"), by = RealOf(boss, "y");
        Step();
        const int64_t frame = harness.Frame();
        ASSERT_EQ(RealOf(boss, "appearance_count"), step);
        EXPECT_NEAR(RealOf(boss, "huwahuwa_span"), std::min(1.0, 0.05 * step), 1e-9) << step;
        const double round = RealOf(boss, "huwahuwa_round"), span = RealOf(boss, "huwahuwa_span");
        EXPECT_NEAR(RealOf(boss, "x"), RealOf(boss, "temp_x") + std::sin(round * DEG) * 5 * span, 1e-3) << step;
        EXPECT_NEAR(RealOf(boss, "y"), RealOf(boss, "temp_y") + std::cos(2 * round * DEG) * 10 * span, 1e-3) << step;
        const std::vector<GameHarnessCall> sparks = MadeIn("particle", frame);
        if (step == 30)
        {
            EXPECT_EQ(sparks.size(), 8u);
            for (const GameHarnessCall& spark : sparks)
            {
                EXPECT_EQ(spark.args[0].real, bx);
                EXPECT_EQ(spark.args[1].real, by);
                EXPECT_EQ(spark.args[2].real, RealOf(boss, "depth"));
            }
            const std::vector<GameHarnessCall> rings = MadeIn("pemrith_bullet_ring_ob", frame);
            ASSERT_EQ(rings.size(), 1u);
            if (Alive(IdOf(rings[0])))
            {
                EXPECT_EQ(RealOf(IdOf(rings[0]), "sprite_index"), 337);
            }
            EXPECT_EQ(SoundsIn(frame), std::vector<double>{8});
            EXPECT_TRUE(ShakenBy(2)) << Shake();
            EXPECT_EQ(RealOf(boss, "obu_visible"), 1);
        }
        else if (step == 110)
        {
            ASSERT_EQ(sparks.size(), 18u);
            const double offsets[6][2] = {{36, 18}, {72, 54}, {36, 68}, {-36, 18}, {-72, 54}, {-36, 68}};
            for (size_t i = 0; i < sparks.size(); ++i)
            {
                const int32_t spark = IdOf(sparks[i]);
                const double dx = offsets[i / 3][0];
                EXPECT_NEAR(sparks[i].args[0].real, bx + dx, 1e-9) << i;
                EXPECT_NEAR(sparks[i].args[1].real, by + offsets[i / 3][1], 1e-9) << i;
                ASSERT_TRUE(Alive(spark));
                EXPECT_EQ(RealOf(spark, "set_color1"), 65535);
                EXPECT_EQ(RealOf(spark, "set_color2"), 494007);
                EXPECT_EQ(RealOf(spark, "set_wide"), 2);
                EXPECT_TRUE(dx > 0 ? RealOf(spark, "velo_x") >= 0 : RealOf(spark, "velo_x") <= 0) << i;
            }
            EXPECT_EQ(SoundsIn(frame), std::vector<double>{59});
            EXPECT_TRUE(ShakenBy(5)) << Shake();
        }
        else
            EXPECT_TRUE(sparks.empty()) << step;
        if (step == 60)
        {
            EXPECT_EQ(SoundsIn(frame), std::vector<double>{40});
        }
        EXPECT_EQ(RealOf(boss, "wing_alpha_on"), step >= 60 ? 1 : 0) << step;
        EXPECT_EQ(RealOf(boss, "obu_on"), step >= 100 ? 1 : 0) << step;
        if (step >= 100 && step < 150)
        {
            EXPECT_EQ(RealOf(boss, "sprite_anim"), 438) << step;
        }
        EXPECT_EQ(RealOf(boss, "invincible"), step >= 150 ? 1 : 2) << step;
        EXPECT_EQ(RealOf(boss, "attack_number"), step >= 150 ? 1 : 0) << step;
        EXPECT_EQ(RealOf(boss, "camera_vs"), step >= 150 ? 1 : 0) << step;
    }
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 431);
    EXPECT_EQ(RealOf(stage03, "ivent_bool00c"), 1);
    // The boss-rush controller takes the signal in the step it is written: it raises the boss
    // bar and clears the flag again.
    EXPECT_EQ(RealOf(stage06, "ivent_bool00b"), 0);
    EXPECT_EQ(harness.Get("gauge", "boss_mode"), GameHarnessValue(1));
    // The first attack comes in the 30th step after the entry's last.
    Step(29);
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    Step();
    EXPECT_EQ(RealOf(boss, "attack_number"), 2);
    EXPECT_EQ(RealOf(boss, "appearance_count"), 180) << "the count runs on";
}

TEST_F(FlameBossSetUpStage, ItGlidesTowardItsTargetInsideTheWallsAndAtHalfPaceInSlowMotion)
{
    WaitingBoss();
    SetOf(boss, "move_dis_x", 5000); // beyond the right wall
    SetOf(boss, "move_dis_y", BOSS_Y - 100);
    double tx = BOSS_X, ty = BOSS_Y, vx = 0, vy = 0;
    auto glide = [](double& v, double wanted, double step, double slow)
    {
        if (std::fabs(v) < std::fabs(wanted))
            v += (wanted < 0 ? -step : wanted > 0 ? step : 0) * slow;
        else
            v = wanted;
    };
    for (int step = 1; step <= 120; ++step)
    {
        Step();
        glide(vx, (ARENA_RIGHT - tx) * 0.02, 0.1, 1);
        glide(vy, (BOSS_Y - 100 - ty) * 0.02, 0.05, 1);
        tx += vx;
        ty += vy;
        ASSERT_NEAR(RealOf(boss, "x"), tx, 1e-3) << step;
        ASSERT_NEAR(RealOf(boss, "y"), ty, 1e-3) << step;
    }
    Step(600);
    EXPECT_NEAR(RealOf(boss, "x"), ARENA_RIGHT, 0.5) << "no further than the wall";
    EXPECT_NEAR(RealOf(boss, "y"), BOSS_Y - 100, 0.5);

    // In slow motion the glide and its hover phase run at half pace.
    SetOf(boss, "move_dis_x", ARENA_LEFT);
    SlowMotionOn();
    RemoveKnives();
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    tx = RealOf(boss, "temp_x");
    vx = RealOf(boss, "move_x");
    const double round = RealOf(boss, "huwahuwa_round");
    for (int step = 1; step <= 20; ++step)
    {
        Step();
        glide(vx, (ARENA_LEFT - tx) * 0.02, 0.1, 0.5);
        tx += vx * 0.5;
        ASSERT_NEAR(RealOf(boss, "x"), tx, 1e-3) << step;
    }
    EXPECT_NEAR(RealOf(boss, "huwahuwa_round"), round + 10, 1e-9);
}

TEST_F(FlameBossSetUpStage, ItPicksItsAttacksInAFixedCycleThatGrowsAsItLosesHitPoints)
{
    // With the HUD's boss mode on before its entry is over, it starts with attack 00 at once.
    RushBoss();
    SetHud("boss_mode", 1);
    Step();
    ASSERT_EQ(RealOf(boss, "attack_number"), 2);
    std::vector<double> picked = {RealOf(boss, "attack_number")};
    // Each attack is ended after its second step, as its last step ends it.
    auto next = [&]
    {
        Step();
        SetOf(boss, "attack_number", 1);
        const int64_t ended = harness.Frame();
        harness.RunUntil([&] { return RealOf(boss, "attack_number") != 1; }, 100, "the next attack");
        EXPECT_EQ(harness.Frame() - ended, 31) << "the pause between attacks";
        picked.push_back(RealOf(boss, "attack_number"));
    };
    for (int i = 0; i < 5; ++i)
        next();
    EXPECT_EQ(picked, (std::vector<double>{2, 3, 4, 5, 6, 2}));
    EXPECT_EQ(harness.FirstInstance("textbox"), NOONE);
    // At exactly 4000 the short cycle still holds.
    SetOf(boss, "enemy_hp", 4000);
    picked.clear();
    for (int i = 0; i < 5; ++i)
        next();
    EXPECT_EQ(picked, (std::vector<double>{3, 4, 5, 6, 2}));
    // Brought below 2000 at once: attacks 05 and 06 join the running pass, each with its title.
    SetOf(boss, "enemy_hp", 1500);
    picked.clear();
    for (int i = 0; i < 7; ++i)
    {
        next();
        if (picked.back() == 7)
        {
            ASSERT_NE(harness.FirstInstance("textbox"), NOONE);
            EXPECT_EQ(harness.Get("textbox", "stringserial_H").text, "#t34");
        }
        if (picked.back() == 8)
        {
            const std::vector<GameHarnessCall> marks = MadeIn("mark01", harness.Frame());
            ASSERT_EQ(marks.size(), 1u);
            EXPECT_NEAR(marks[0].args[0].real, (RealOf(boss, "x") + PlayerReal("x")) / 2, 1e-6);
            EXPECT_NEAR(marks[0].args[1].real, (RealOf(boss, "y") + PlayerReal("y") - 24) / 2 + 32, 1e-6);
            EXPECT_EQ(marks[0].args[2].real, 0);
            EXPECT_EQ(harness.Get("textbox", "stringserial_H").text, "#t35");
        }
    }
    EXPECT_EQ(picked, (std::vector<double>{3, 4, 5, 6, 7, 8, 2}));
    EXPECT_EQ(Made("textbox").size(), 2u) << "each title once";
    next();
    next();
    next();
    next();
    next();
    next();
    EXPECT_EQ(Made("textbox").size(), 2u);
    EXPECT_EQ(Made("mark01").size(), 1u);

    // In the boss rush the titles stay unopened.
    harness.Destroy(boss);
    for (int32_t box : Instances("textbox"))
        harness.Destroy(box);
    harness.ClearCalls();
    RushBoss(1);
    SetOf(boss, "enemy_hp", 1500);
    Step();
    picked = {RealOf(boss, "attack_number")};
    for (int i = 0; i < 7; ++i)
        next();
    EXPECT_EQ(picked, (std::vector<double>{2, 3, 4, 5, 6, 7, 8, 2}));
    EXPECT_EQ(RealOf(boss, "hp_herf_message"), 1);
    EXPECT_EQ(RealOf(boss, "hp_herf_message2"), 1);
    EXPECT_TRUE(Made("textbox").empty());
    EXPECT_TRUE(Made("mark01").empty());
}

TEST_F(FlameBossSetUpStage, PausedItHoldsEverythingAndTimeStoppedItStillFlashesRecoilsAndHoldsItsBeamSound)
{
    RushBoss();
    Step(5);
    harness.Call("audio_play_sound", {BEAM_SOUND, 10, 1});
    // A knife hit: the flash and the recoil.
    const int32_t knife = harness.Create("player_bullet", RealOf(boss, "x") - 10, RealOf(boss, "y"));
    SetOf(knife, "dir", 0);
    const double hp = RealOf(boss, "enemy_hp");
    harness.RunUntil([&] { return RealOf(boss, "damage_flash") == 1; }, 5, "the hit");
    EXPECT_LT(RealOf(boss, "enemy_hp"), hp);
    int flashing = 0;
    while (RealOf(boss, "damage_flash") == 1 && flashing < 10)
    {
        Step();
        ++flashing;
    }
    EXPECT_LE(flashing, 6);
    EXPECT_EQ(RealOf(boss, "dmage_shockwave"), 0);

    // Time stopped: the depth, flash and recoil go on; nothing else; the beam sound is held.
    SwitchTime(true);
    Step();
    const double x = RealOf(boss, "x"), count = RealOf(boss, "appearance_count"), clear = RealOf(boss, "speed_clear");
    SetOf(boss, "damage_flash", 1);
    SetOf(boss, "dmage_shockwave", 4);
    SetPlayer("depth", PlayerReal("depth") - 3);
    Step();
    EXPECT_EQ(RealOf(boss, "flash_count"), 1);
    EXPECT_EQ(RealOf(boss, "dmage_shockwave"), 0);
    EXPECT_EQ(RealOf(boss, "depth"), PlayerReal("depth") + 150);
    Step(5);
    EXPECT_EQ(RealOf(boss, "damage_flash"), 0) << "six steps, time-stopped ones too";
    EXPECT_EQ(RealOf(boss, "x"), x);
    EXPECT_EQ(RealOf(boss, "appearance_count"), count);
    EXPECT_EQ(RealOf(boss, "speed_clear"), clear);
    EXPECT_EQ(harness.Call("audio_is_paused", {BEAM_SOUND}).real, 1);
    EXPECT_EQ(RealOf(boss, "sound_resume"), 1);
    SwitchTime(false);
    harness.RunUntil([&] { return RealOf(boss, "sound_resume") == 0; }, 5, "the resume");
    EXPECT_EQ(harness.Call("audio_is_paused", {BEAM_SOUND}).real, 0);
    EXPECT_EQ(harness.Call("audio_is_playing", {BEAM_SOUND}).real, 1);
    EXPECT_EQ(RealOf(boss, "speed_clear"), clear + 1);

    // Paused: nothing changes, not even the depth, and a boss out of hit points waits.
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause").real, 1);
    const double depth = RealOf(boss, "depth");
    SetPlayer("depth", PlayerReal("depth") - 3);
    SetOf(boss, "enemy_hp", 0);
    Step(3);
    EXPECT_TRUE(Alive(boss));
    EXPECT_EQ(RealOf(boss, "depth"), depth);
    EXPECT_EQ(harness.Call("audio_is_paused", {BEAM_SOUND}).real, 1);
    TapPause();
    harness.RunUntil([&] { return !Alive(boss); }, 5, "the defeat after the pause");
    EXPECT_FALSE(Made("QVdestroy_0_46").empty());
    EXPECT_EQ(harness.Call("audio_is_playing", {BEAM_SOUND}).real, 0) << "the defeat stops the beam sound";
}

TEST_F(FlameBossSetUpStage, DefeatedInATimeStopItClearsItsAttackObjectsAndHandsTheArenaToItsSequence)
{
    harness.SetGlobal("steam_api", 1);
    const double achievements = harness.Get("input_task", "ach_len").real;
    const double experience = GlobalReal("experience");
    RushBoss(1);
    SetHud("boss_mode", 1);
    Step(10);
    const char* attackObjects[] = {"QVenemy_0_47", "QVenemy_0_48", "QVenemy_0_51", "QVenemy_0_52", "QVenemy_0_53",
                                   "QVenemy_0_54", "QVenemy_0_55", "QVenemy_0_56", "QVenemy_0_57"};
    for (const char* object : attackObjects)
        harness.Create(object, 900, 700, 0);
    harness.Create("QVenemy_0_57", 900, 700, 0);
    harness.Create("boss_brock_ob", 640, 960, 0);
    SwitchTime(true);
    harness.ClearCalls();
    // Time-stopped steps are not counted: 600 live steps still earn the quick defeat.
    SetOf(boss, "speed_clear", 600);
    SetOf(boss, "enemy_hp", -3);
    Step();
    const int64_t frame = harness.Frame();
    EXPECT_FALSE(Alive(boss));
    const double x = MadeIn("bomb_maker", frame).at(0).args[0].real;
    ExpectBossDefeatEffects(frame, x);
    const std::vector<GameHarnessCall> sequences = MadeIn("QVdestroy_0_46", frame);
    ASSERT_EQ(sequences.size(), 1u);
    EXPECT_EQ(sequences[0].args[0].real, x);
    EXPECT_EQ(sequences[0].args[2].real, PlayerReal("depth") + 10);
    const int32_t sequence = IdOf(sequences[0]);
    ASSERT_TRUE(Alive(sequence));
    EXPECT_EQ(RealOf(sequence, "image_xscale"), x >= (ARENA_LEFT + ARENA_RIGHT) / 2 ? -1 : 1);
    EXPECT_EQ(RealOf(sequence, "x_set_left"), ARENA_LEFT);
    EXPECT_EQ(RealOf(sequence, "x_set_right"), ARENA_RIGHT);
    EXPECT_EQ(RealOf(sequence, "y_set_bottom"), ARENA_FLOOR);
    EXPECT_EQ(RealOf(sequence, "bosslash_mode"), 1);
    for (const char* object : attackObjects)
        EXPECT_TRUE(Instances(object).empty()) << object;
    EXPECT_EQ(GlobalReal("notsave"), 10);
    EXPECT_EQ(GlobalReal("experience"), experience + 230);
    EXPECT_EQ(HudReal("boss_mode"), 0);
    EXPECT_EQ(harness.Get("boss_brock_ob", "destroy").real, 1);
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_15").real, 1);
    EXPECT_TRUE(ShakenBy(3)) << Shake();
    EXPECT_EQ(harness.Get("input_task", "ach_len").real, achievements + 1) << "defeated within 600 steps";

    // 601 live steps are one too many. Defeated right at the arena's middle, its sequence faces left.
    WaitingBoss((ARENA_LEFT + ARENA_RIGHT) / 2);
    SetOf(boss, "speed_clear", 601);
    SetOf(boss, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(boss));
    const std::vector<GameHarnessCall> middle = MadeIn("QVdestroy_0_46", harness.Frame());
    ASSERT_EQ(middle.size(), 1u);
    ASSERT_EQ(middle[0].args[0].real, (ARENA_LEFT + ARENA_RIGHT) / 2);
    ASSERT_TRUE(Alive(IdOf(middle[0])));
    EXPECT_EQ(RealOf(IdOf(middle[0]), "image_xscale"), -1);
    EXPECT_EQ(harness.Get("input_task", "ach_len").real, achievements + 1);
}

TEST_F(FlameBossSetUpStage, TwentyKnifeFlashStepsCloseItsLowerWingsWhichThenKnockKnivesAway)
{
    RushBoss();
    Step(20);
    // Knife hits until the gauge is full: each new flash adds 1 for each of its steps.
    int knives = 0;
    while (RealOf(boss, "karasu_close") == 0 && knives < 10)
    {
        const int32_t knife = harness.Create("player_bullet", RealOf(boss, "x") - 10, RealOf(boss, "y"));
        SetOf(knife, "dir", 0);
        harness.RunUntil([&] { return RealOf(boss, "damage_flash") == 1; }, 5, "the hit");
        harness.RunUntil([&] { return RealOf(boss, "damage_flash") == 0 || RealOf(boss, "karasu_close") == 1; }, 10,
                         "the flash's end");
        ++knives;
    }
    ASSERT_EQ(RealOf(boss, "karasu_close"), 1);
    const int64_t closed = harness.Frame();
    // Five flashing steps a knife, less the drain of the steps between the hits.
    EXPECT_EQ(knives, 5);
    EXPECT_EQ(RealOf(boss, "close_gage"), 0);
    const std::vector<GameHarnessCall> printed = harness.Calls("show_debug_message");
    ASSERT_FALSE(printed.empty());
    EXPECT_GE(printed.back().args[0].real, 20);
    EXPECT_LT(printed.back().args[0].real, 21);
    // It folds in 20 steps, the first in the step it closes; knife hits meanwhile count for nothing.
    EXPECT_NEAR(RealOf(boss, "karasu_scale"), 0.95, 1e-9);
    SetOf(boss, "damage_flash", 1);
    SetOf(boss, "damage_type", 1);
    int32_t early = NOONE;
    for (int step = 1; step <= 19; ++step)
    {
        // A knife on the line while the pair is still folding is left alone.
        if (step == 10)
        {
            early = harness.Create("player_bullet", RealOf(boss, "x") + 30, RealOf(boss, "y") + 58);
            SetOf(early, "move_speed", 0);
        }
        Step();
        ASSERT_NEAR(RealOf(boss, "karasu_scale"), 0.95 - 0.05 * step, 1e-9) << step;
        if (step == 18)
        {
            EXPECT_TRUE(Made("knife_drop_ob").empty()) << "not yet closed";
            if (Alive(early)) harness.Destroy(early);
        }
    }
    EXPECT_EQ(RealOf(boss, "close_gage"), 0);
    // Closed, the lower pair's orbs are folded in under the boss.
    EXPECT_NEAR(RealOf(boss, "obu_l3x"), History("x", 15) - RealOf(boss, "obu_space") * 36 - 135 * 0.3, 1e-6);
    EXPECT_NEAR(RealOf(boss, "obu_r3x"), History("x", 15) + RealOf(boss, "obu_space") * 36 + 135 * 0.3, 1e-6);
    // Closed, it knocks one crossing knife a step away.
    harness.ClearCalls();
    ClearShake();
    const double lineY = RealOf(boss, "y") + 58;
    const int32_t first = harness.Create("player_bullet", RealOf(boss, "x") + 30, lineY);
    const int32_t second = harness.Create("player_bullet", RealOf(boss, "x") - 30, lineY);
    const int32_t wide = harness.Create("player_bullet", RealOf(boss, "x") + 100, lineY + 40);
    for (int32_t knife : {first, second, wide})
        SetOf(knife, "move_speed", 0);
    const double firstX = RealOf(first, "x"), secondX = RealOf(second, "x");
    Step();
    const std::vector<GameHarnessCall> drops = MadeIn("knife_drop_ob", harness.Frame());
    ASSERT_EQ(drops.size(), 1u) << "one knife a step";
    EXPECT_NE(Alive(first), Alive(second));
    // The knife drops from where it was caught.
    EXPECT_NEAR(drops[0].args[0].real, Alive(first) ? secondX : firstX, 12);
    EXPECT_NEAR(drops[0].args[1].real, lineY, 12);
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_1006").real, 1);
    EXPECT_EQ(harness.Get("audio_task", "loop_audio_66").real, 1);
    EXPECT_TRUE(ShakenBy(0.5)) << Shake();
    // A stronger shake already running is left as it is.
    harness.Set("scroll", "vertical_shake", 3);
    Step();
    EXPECT_GE(Shake(), 1);
    EXPECT_FALSE(Alive(first));
    EXPECT_FALSE(Alive(second));
    EXPECT_EQ(Made("knife_drop_ob").size(), 2u);
    if (Alive(wide)) harness.Destroy(wide);
    // The line reaches 66 pixels to each side.
    const int32_t far = harness.Create("player_bullet", RealOf(boss, "x") + 60, RealOf(boss, "y") + 58);
    SetOf(far, "move_speed", 0);
    Step();
    EXPECT_FALSE(Alive(far));
    EXPECT_EQ(Made("knife_drop_ob").size(), 3u);
    // It opens again 171 counted steps after it began to close, in 20 steps.
    harness.RunUntil([&] { return RealOf(boss, "karasu_close") == 0; }, 200, "the opening");
    EXPECT_EQ(harness.Frame() - closed, 171);
    EXPECT_EQ(RealOf(boss, "close_count"), 0);
    Step(20);
    EXPECT_NEAR(RealOf(boss, "karasu_scale"), 1, 1e-9);
    // Flashes of other weapons leave the gauge alone; a knife flash that brings it to 20 closes.
    SetOf(boss, "damage_flash", 1);
    SetOf(boss, "damage_type", 2);
    Step();
    EXPECT_EQ(RealOf(boss, "close_gage"), 0);
    SetOf(boss, "close_gage", 19);
    SetOf(boss, "damage_flash", 1);
    SetOf(boss, "damage_type", 1);
    Step();
    EXPECT_EQ(RealOf(boss, "karasu_close"), 1);
}

TEST_F(FlameBossSetUpStage, ItIsDrawnFromItsTrailAndStoresTheOrbPlacesItsAttacksFireFrom)
{
    RushBoss();
    Step();
    // A short trail: the circle, the body and nothing hung on the trail.
    EXPECT_EQ(DrawsOf(452, harness.Frame()).size(), 1u);
    EXPECT_TRUE(DrawsOf(437, harness.Frame()).empty());
    EXPECT_TRUE(DrawsOf(433, harness.Frame()).empty());
    // Ten tenths make 1 within the game's comparison.
    harness.RunUntil([&] { return RealOf(boss, "obu_space") >= 1 - 1e-6 && RealOf(boss, "wing_alpha") >= 1 - 1e-6; },
                     200, "the spread");
    SetOf(boss, "damage_flash", 1);
    Step();
    const int64_t frame = harness.Frame();
    const double counts[][2] = {{452, 1}, {437, 2}, {433, 4}, {434, 2}, {435, 4}, {436, 2}, {432, 4}, {424, 6}};
    for (const auto& c : counts)
        EXPECT_EQ(DrawsOf(c[0], frame).size(), static_cast<size_t>(c[1])) << c[0];
    const std::vector<GameHarnessCall> body = DrawsOf(RealOf(boss, "sprite_index"), frame);
    ASSERT_EQ(body.size(), 2u) << "the body and its white copy";
    size_t fogOn = 0;
    for (const GameHarnessCall& fog : CallsIn("gpu_set_fog", frame))
        if (fog.args[0].real == 1 && fog.args[1].real == WHITE && fog.args[2].real == 0 && fog.args[3].real == 1) ++fogOn;
    EXPECT_GE(fogOn, 1u);
    // The orbs' places, from the trail and the spread.
    const double s = RealOf(boss, "obu_space");
    const struct
    {
        const char* x;
        const char* y;
        int k;
        double dx, dy;
    } orbs[] = {{"obu_r1x", "obu_r1y", 5, -36, 18},  {"obu_l1x", "obu_l1y", 5, 36, 18},
                {"obu_l2x", "obu_l2y", 13, -72, -18}, {"obu_r2x", "obu_r2y", 13, 72, -18},
                {"obu_l3x", "obu_l3y", 15, -36, 68},  {"obu_r3x", "obu_r3y", 15, 36, 68}};
    std::vector<GameHarnessCall> drawnOrbs = DrawsOf(424, frame);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(RealOf(boss, orbs[i].x), History("x", orbs[i].k) + orbs[i].dx * s, 1e-6) << orbs[i].x;
        EXPECT_NEAR(RealOf(boss, orbs[i].y), History("y", orbs[i].k) + orbs[i].dy * s, 1e-6) << orbs[i].y;
        EXPECT_NEAR(drawnOrbs[i].args[2].real, RealOf(boss, orbs[i].x), 1e-6) << i;
    }
    // A chain spans its two anchors: 53 pixels of it to the distance.
    const std::vector<GameHarnessCall> chains = DrawsOf(432, frame);
    const double len = std::hypot(RealOf(boss, "obu_l2x") - RealOf(boss, "obu_r1x"),
                                  RealOf(boss, "obu_l2y") - RealOf(boss, "obu_r1y"));
    EXPECT_NEAR(chains[0].args[2].real, RealOf(boss, "obu_r1x"), 1e-6);
    EXPECT_NEAR(chains[0].args[5].real, len / 53, 1e-4);
    // A charging orb's glow grows with its timer to full size at most.
    SetOf(boss, "obu_chage_l1", 1);
    SetOf(boss, "obu_chage_l1c", 80);
    Step();
    const std::vector<GameHarnessCall> glows = DrawsOf(445, harness.Frame());
    ASSERT_EQ(glows.size(), 1u);
    EXPECT_EQ(glows[0].args[4].real, 1);
    // With its body switched off the body fades out by a tenth a step.
    const double shown = RealOf(boss, "hontai_visible");
    ASSERT_GT(shown, 0.5);
    SetOf(boss, "hontai_on", 0);
    Step();
    EXPECT_NEAR(RealOf(boss, "hontai_visible"), shown - 0.1, 1e-9);
    // Outside the view by more than 128 it draws nothing and keeps the stored places.
    const double stored = RealOf(boss, "obu_l1x");
    SetOf(boss, "temp_x", HudReal("xx") + 640 + 400);
    SetOf(boss, "move_dis_x", HudReal("xx") + 640 + 400);
    SetArena(boss);
    SetOf(boss, "x_set_right", 5000);
    Step();
    EXPECT_TRUE(DrawsOf(452, harness.Frame()).empty());
    EXPECT_EQ(RealOf(boss, "obu_l1x"), stored);
}
// The entry's timeline beyond its marks: the orbs, the wings and the spread grow by tenths from
// the steps that switch them on, the HUD flashes at the wake and at the burst, and the
// boss-rush controller on its own hears the fight begin. A boss still waiting for its body
// runs none of it.
TEST_F(FlameBossSetUpStage, ItsEntryGrowsItsPartsByTenthsFromTheirMarksAndFlashesTheHudTwice)
{
    WaitingBoss();
    harness.Create("stage06_task", 0, 0, 0);
    Step(40);
    EXPECT_EQ(RealOf(boss, "appearance_count"), 0) << "no entry before the body is handed over";
    EXPECT_EQ(RealOf(boss, "huwahuwa_span"), 0);
    EXPECT_EQ(RealOf(boss, "obu_visible"), 0);
    harness.Set("gauge", "boss_mode", 0);
    SetOf(boss, "hontai_on", 1);
    SetOf(boss, "appearance", 1);
    SetOf(boss, "sprite_anim", 439);
    auto grown = [](int step, int from) { return std::clamp(0.1 * (step - from + 1), 0.0, 1.0); };
    for (int step = 1; step <= 150; ++step)
    {
        SetHud("flash_effect", 0);
        SetHud("flash_count", 0);
        Step();
        ASSERT_EQ(RealOf(boss, "appearance_count"), step);
        EXPECT_EQ(HudReal("flash_effect"), step == 30 || step == 110 ? 1 : 0) << step;
        EXPECT_NEAR(RealOf(boss, "obu_scale"), grown(step, 30), 1e-6) << step;
        EXPECT_NEAR(RealOf(boss, "wing_alpha"), grown(step, 60), 1e-6) << step;
        EXPECT_NEAR(RealOf(boss, "obu_space"), grown(step, 100), 1e-6) << step;
    }
    EXPECT_EQ(HudReal("boss_mode"), 1) << "the boss-rush controller raises the boss bar";
}

// From 2000 hit points up to 4000 the cycle holds attacks 00 to 05; in slow motion the pause
// between attacks counts half steps.
TEST_F(FlameBossSetUpStage, BetweenTwoAndFourThousandItsCycleHoldsSixAttacksAndSlowMotionStretchesThePause)
{
    std::vector<double> picked;
    auto next = [&](int64_t pause)
    {
        Step();
        SetOf(boss, "attack_number", 1);
        const int64_t ended = harness.Frame();
        harness.RunUntil([&] { return RealOf(boss, "attack_number") != 1; }, 200, "the next attack");
        EXPECT_EQ(harness.Frame() - ended, pause) << "the pause between attacks";
        picked.push_back(RealOf(boss, "attack_number"));
    };
    for (const double hp : {3999.0, 2000.0})
    {
        SCOPED_TRACE(hp);
        RushBoss(1);
        SetHud("boss_mode", 1);
        SetOf(boss, "enemy_hp", hp);
        Step();
        ASSERT_EQ(RealOf(boss, "attack_number"), 2);
        picked = {2};
        for (int i = 0; i < 6; ++i)
            next(31);
        EXPECT_EQ(picked, (std::vector<double>{2, 3, 4, 5, 6, 7, 2}));
        harness.Destroy(boss);
    }
    SetPlayer("skill_invincible", 1);
    RushBoss(1);
    SetHud("boss_mode", 1);
    Step();
    SlowMotionOn();
    RemoveKnives();
    ASSERT_EQ(GlobalReal("slow_speed"), 0.5);
    harness.RunUntil([&] { return RealOf(boss, "attack_number") != 1; }, 200, "an attack");
    next(61);
    // Between attacks in slow motion the body fades and an orb charges at half pace.
    Step();
    SetOf(boss, "attack_number", 1);
    const int64_t ended = harness.Frame();
    SetOf(boss, "hontai_on", 0);
    SetOf(boss, "obu_chage_l2", 1);
    SetOf(boss, "obu_chage_l2c", 0);
    const double shown = RealOf(boss, "hontai_visible");
    ASSERT_GT(shown, 0.5);
    Step();
    EXPECT_NEAR(RealOf(boss, "hontai_visible"), shown - 0.05, 1e-9);
    EXPECT_NEAR(RealOf(boss, "obu_chage_l2c"), 0.5, 1e-9);
    harness.RunUntil([&] { return RealOf(boss, "attack_number") != 1; }, 200, "the next attack");
    EXPECT_EQ(harness.Frame() - ended, 61);
}

// The wing pieces swing by sines of the drawing count, each pair with its own lag and reach;
// the tips hang from the ends of the wings they belong to; the circle turns two degrees a
// step; the body is drawn shifted by its recoil; a charge glow ends as its timer fills; and
// up to 128 pixels beyond the view it is still drawn.
TEST_F(FlameBossSetUpStage, ItsWingsSwingWithTheirOwnLagsAndTheirTipsHangFromTheirEnds)
{
    RushBoss();
    harness.RunUntil([&] { return RealOf(boss, "obu_space") >= 1 - 1e-6 && RealOf(boss, "wing_alpha") >= 1 - 1e-6; },
                     200, "the spread");
    Step();
    int64_t frame = harness.Frame();
    const double t = RealOf(boss, "draw_anim");
    auto swing = [&](double lag, double size) { return std::sin((t * 5 - lag) * DEG) * size; };
    const double sin1 = swing(0, 20), sin2 = swing(60, 25), sin3 = swing(90, 20), sin4 = swing(150, 25);
    EXPECT_NEAR(DrawsOf(452, frame).at(0).args[6].real, t * 2, 1e-9) << "the circle";
    const struct
    {
        double sprite, angle;
    } angles[] = {{433, sin1}, {434, sin2}, {435, sin3}, {436, sin4}};
    for (const auto& a : angles)
    {
        const std::vector<GameHarnessCall> draws = DrawsOf(a.sprite, frame);
        ASSERT_GE(draws.size(), 2u) << a.sprite;
        EXPECT_NEAR(draws[0].args[6].real, a.angle, 1e-4) << a.sprite;
        EXPECT_NEAR(draws.back().args[6].real, -a.angle, 1e-4) << a.sprite;
    }
    // A tip: the wing's anchor plus the tip's offset, turned with the wing.
    auto tip = [&](double ax, double ay, double dx, double dy, double turn)
    {
        const double r = std::hypot(dx, dy);
        const double dir = (std::atan2(-dy, dx) / DEG + turn + 90) * DEG;
        return std::pair<double, double>{ax + std::sin(dir) * r, ay + std::cos(dir) * r};
    };
    const struct
    {
        double sprite;
        const char *x, *y;
        double dx, dy, turn;
    } tips[] = {{434, "obu_l2x", "obu_l2y", -40, 0, sin1}, {436, "obu_l3x", "obu_l3y", -28, 26, sin3}};
    for (const auto& c : tips)
    {
        const GameHarnessCall drawn = DrawsOf(c.sprite, frame).at(0);
        const auto [x, y] = tip(RealOf(boss, c.x), RealOf(boss, c.y), c.dx, c.dy, c.turn);
        EXPECT_NEAR(drawn.args[2].real, x, 1e-4) << c.sprite;
        EXPECT_NEAR(drawn.args[3].real, y, 1e-4) << c.sprite;
    }

    // A hit: the body is drawn where its recoil throws it.
    SetOf(boss, "damage_flash", 1);
    SetOf(boss, "dmage_shockwave", 6);
    SetOf(boss, "shockwave_count", -5);
    Step();
    frame = harness.Frame();
    const double recoil = RealOf(boss, "dmage_shockwave");
    ASSERT_NE(recoil, 0);
    const std::vector<GameHarnessCall> body = DrawsOf(RealOf(boss, "sprite_index"), frame);
    ASSERT_FALSE(body.empty());
    EXPECT_NEAR(body[0].args[2].real, RealOf(boss, "x") + recoil, 1e-9);

    // The glow is drawn in the step its timer reaches 100, and then the charge is over.
    SetOf(boss, "obu_chage_r2", 1);
    SetOf(boss, "obu_chage_r2c", 99);
    Step();
    EXPECT_EQ(RealOf(boss, "obu_chage_r2c"), 100);
    EXPECT_EQ(DrawsOf(445, harness.Frame()).size(), 1u);
    Step();
    EXPECT_EQ(RealOf(boss, "obu_chage_r2"), 0);
    EXPECT_EQ(RealOf(boss, "obu_chage_r2c"), 0);
    EXPECT_TRUE(DrawsOf(445, harness.Frame()).empty());
    Step();
    EXPECT_TRUE(DrawsOf(445, harness.Frame()).empty()) << "no new charge";

    // Its box 100 pixels beyond the view's right edge: still drawn.
    SetArena(boss);
    SetOf(boss, "x_set_right", 5000);
    const double boxLeft = RealOf(boss, "bbox_left") - RealOf(boss, "x");
    const double place = HudReal("xx") + 640 + 100 - boxLeft;
    SetOf(boss, "temp_x", place);
    SetOf(boss, "move_dis_x", place);
    SetOf(boss, "move_x", 0);
    Step();
    ASSERT_NEAR(RealOf(boss, "bbox_left"), HudReal("xx") + 640 + 100, 8);
    EXPECT_EQ(DrawsOf(452, harness.Frame()).size(), 1u);
}
} // namespace
#endif
