// The first boss of stage 5 on the test stage: its record and animation tables, the wait for the
// fight's flag and the idle wait before its first pattern, the cycle of patterns by health with
// the half-health message, the arena clamp and the after-image trail, the defeat hand-over (in a
// time stop too, not while paused) with the speed achievement, and its draw: the echoes as the
// trail fills, the hit flash and nothing far outside the view.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/objects/bosses/PemrithStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double PEMRITH_WHITE = 16777215;
constexpr double PEMRITH_OWN_SPRITE = 908;

double PemrithRgb(double r, double g, double b)
{
    return r + g * 256 + b * 65536;
}

// A cell of a two-dimensional table the instance holds.
double PemrithCell(int32_t id, GameVariable var, int32_t row, int32_t column)
{
    CInstance* instance = Instance_FindByID(id);
    if (!instance) return NAN;
    return Game_Element(Game_Var(instance, var), Game_Index(row, column)).Real();
}

class PemrithFrameStage : public PemrithStage
{
  protected:
    void SetUp() override { BootPemrith(); }
};

TEST_F(PemrithFrameStage, TheCreateSetsItsRecordTablesAndTheDebugHealth)
{
    const int32_t pemrith = harness.Create("QVenemy_0_0a", PlayerX() + 300, floorY, 0);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {
        {"enemy_hp", 8000},       {"enemy_id", 8},           {"enemy_atk", 30},       {"experience", 100},
        {"invincible", 2},        {"damage_flash", 0},       {"dmage_shockwave", 0},  {"image_blend", PEMRITH_WHITE},
        {"x_set_left", 5152},     {"x_set_right", 6368},     {"y_set_bottom", 640},   {"appearance_count", 60},
        {"attack_number", 0},     {"attack_number00", 0},    {"attack_00h", 0},       {"attack_06g", 0},
        {"hp_temp", 8000},        {"gravity_C", 0},          {"jump_mode", 0},        {"hp_herf_message", 0},
        {"camera_vs", 0},         {"move_speed", 8},         {"attack_interval", 0},  {"sprite_anim", 281},
        {"anim", 281},            {"temp_anim", 281},        {"animbool", 0},         {"anim_frame_con", 0},
        {"bosslash_mode", 0},     {"speed_clear", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(pemrith, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(pemrith, "enemy_name"), GameHarnessValue("pemrith"));
    const double mp = RealOf(pemrith, "enemy_mp");
    EXPECT_GE(mp, 8);
    EXPECT_LT(mp, 10);
    const double soundRange = RealOf(pemrith, "sound_range");
    EXPECT_GE(soundRange, 10);
    EXPECT_LT(soundRange, 20);
    for (GameVariable trail : {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_x, VAR_afterarray_y,
                               VAR_afterarray_xscale})
        EXPECT_EQ(TestInstanceArray(pemrith, trail), std::vector<double>{0});
    const double loops[][3] = {{566, 5, 15}, {567, 6, 15}, {613, 2, 10}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(PemrithCell(pemrith, VAR_animloop, row, column), loops[row][column]) << row << "," << column;
    const double chains[][2] = {{563, 562}, {564, 570}, {578, 562}, {609, 562}, {610, 562}};
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(PemrithCell(pemrith, VAR_animchan, row, column), chains[row][column]) << row << "," << column;

    harness.SetGlobal("boss_hp1", 1);
    const int32_t weak = harness.Create("QVenemy_0_0a", PlayerX() + 300, floorY, 0);
    harness.SetGlobal("boss_hp1", 0);
    EXPECT_EQ(RealOf(weak, "enemy_hp"), 1);
    EXPECT_EQ(RealOf(weak, "hp_temp"), 1);
}

TEST_F(PemrithFrameStage, ItWaitsForTheFightThenIdlesThirtyStepsClampsToItsArenaAndKeepsSixteenTrailEntries)
{
    Pemrith(300);
    SetOf(boss, "enemy_mp", 7);
    for (int step = 1; step <= 5; ++step)
    {
        Step();
        ASSERT_EQ(RealOf(boss, "attack_number"), 0) << step;
        ASSERT_EQ(RealOf(boss, "invincible"), 2) << step;
        ASSERT_EQ(RealOf(boss, "speed_clear"), step) << "the wait before the fight counts";
        ASSERT_EQ(TestInstanceArray(boss, VAR_afterarray_x).size(), static_cast<size_t>(step + 1));
    }
    EXPECT_NEAR(RealOf(boss, "enemy_mp"), 7.005, 1e-9);
    EXPECT_EQ(RealOf(boss, "depth"), PlayerReal("depth") + 10);

    SetHud("boss_mode", 1);
    Step();
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    EXPECT_EQ(RealOf(boss, "invincible"), 0);
    EXPECT_EQ(RealOf(boss, "attack_interval"), 1);
    for (int step = 2; step <= 30; ++step)
    {
        Step();
        ASSERT_EQ(RealOf(boss, "attack_number"), 1) << step;
    }
    EXPECT_EQ(RealOf(boss, "attack_interval"), 30);
    // The 31st step counted from the fight's start chooses pattern 2 and runs its first step:
    // the player is on its left.
    Step();
    EXPECT_EQ(RealOf(boss, "attack_number"), 2);
    EXPECT_EQ(RealOf(boss, "attack_number00"), 1);
    EXPECT_EQ(RealOf(boss, "attack_00a"), 1);
    EXPECT_EQ(RealOf(boss, "image_xscale"), 1);
    const double leap = RealOf(boss, "attack_00b");
    EXPECT_TRUE(leap == 0 || leap == 1) << leap;
    Step();
    EXPECT_EQ(RealOf(boss, "attack_interval"), 0) << "reset while a pattern runs";

    // Trail: 16 entries from then on, the newest at 0.
    EXPECT_EQ(TestInstanceArray(boss, VAR_afterarray_index).size(), 16u);
    EXPECT_EQ(TestInstanceArray(boss, VAR_afterarray_x).at(0), RealOf(boss, "x"));
    EXPECT_EQ(TestInstanceArray(boss, VAR_afterarray_index).at(0), RealOf(boss, "sprite_index"));
    EXPECT_EQ(TestInstanceArray(boss, VAR_afterarray_xscale).at(0), 1);
    const std::vector<double> before = TestInstanceArray(boss, VAR_afterarray_y);
    Step();
    const std::vector<double> after = TestInstanceArray(boss, VAR_afterarray_y);
    ASSERT_EQ(after.size(), 16u);
    for (size_t k = 1; k < 16; ++k)
        EXPECT_EQ(after[k], before[k - 1]) << k;

    // The arena's bounds hold it, the bound itself included.
    SetOf(boss, "attack_number", 0);
    const double right = RealOf(boss, "x_set_right");
    SetOf(boss, "x", right + 50);
    Step();
    EXPECT_EQ(RealOf(boss, "x"), right);
    SetOf(boss, "x", RealOf(boss, "x_set_left") - 1);
    Step();
    EXPECT_EQ(RealOf(boss, "x"), RealOf(boss, "x_set_left"));

    // The graze reserve refills only below 8.
    SetOf(boss, "enemy_mp", 8);
    Step();
    EXPECT_EQ(RealOf(boss, "enemy_mp"), 8);
}

TEST_F(PemrithFrameStage, TheCycleFollowsItsHealthAndShowsTheHalfHealthMessageOnceOutsideTheBossRush)
{
    Pemrith(300);
    // (position, health) -> the pattern chosen and the next position.
    const struct
    {
        double position, health, pattern, next;
    } cases[] = {
        {0, 8000, 2, 1}, {1, 8000, 3, 2}, {2, 8000, 4, 3}, {3, 8000, 2, 4}, {4, 8000, 5, 5},
        {5, 6000, 6, 0}, {5, 5999, 6, 7}, {7, 5999, 8, 0}, {5, 4000, 6, 7}, {5, 3999, 6, 6},
        {7, 3999, 8, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position);
        SCOPED_TRACE(c.health);
        SetOf(boss, "enemy_hp", c.health);
        ChooseNext(c.position);
        ShieldPlayer();
        Step();
        EXPECT_EQ(RealOf(boss, "attack_number"), c.pattern);
        EXPECT_EQ(RealOf(boss, "attack_number00"), c.next);
    }
    EXPECT_TRUE(Instances("textbox").empty());

    // Pattern 7 and its message, once.
    SetOf(boss, "enemy_hp", 3000);
    ChooseNext(6);
    Step();
    EXPECT_EQ(RealOf(boss, "attack_number"), 7);
    EXPECT_EQ(RealOf(boss, "attack_number00"), 7);
    EXPECT_EQ(RealOf(boss, "hp_herf_message"), 1);
    EXPECT_EQ(Made("textbox").size(), 1u);
    ChooseNext(6);
    Step();
    EXPECT_EQ(RealOf(boss, "attack_number"), 7);
    EXPECT_EQ(Made("textbox").size(), 1u) << "shown once";

    // In the boss rush, never.
    harness.Destroy(boss);
    Pemrith(300);
    SetOf(boss, "bosslash_mode", 1);
    SetOf(boss, "enemy_hp", 3000);
    ChooseNext(6);
    Step();
    EXPECT_EQ(RealOf(boss, "attack_number"), 7);
    EXPECT_EQ(RealOf(boss, "hp_herf_message"), 1);
    EXPECT_EQ(Made("textbox").size(), 1u);
}

TEST_F(PemrithFrameStage, ItsDefeatClearsItsObjectsAndHandsOverWithTheSpeedAchievementWithinSixHundredSteps)
{
    harness.SetGlobal("steam_api", 1);
    const struct
    {
        double speedClear;
        bool achieved;
    } cases[] = {{601, false}, {600, true}};
    size_t defeats = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.speedClear);
        ++defeats;
        Pemrith(300);
        SetOf(boss, "image_xscale", -1);
        SetOf(boss, "bosslash_mode", 1);
        SetOf(boss, "speed_clear", c.speedClear);
        const double x = RealOf(boss, "x"), y = RealOf(boss, "y");
        for (const char* object : {"QVenemy_0_0b", "QVenemy_0_0c", "QVenemy_0_0d", "salwe_rokusei_effect",
                                   "QVenemy_0_09", "QVenemy_0_10"})
            harness.Create(object, PlayerX() + 100, floorY - 200, 0);
        const int32_t walls = harness.Create("boss_brock_ob", PlayerX() + 200, floorY - 32, 0);
        harness.Set("input_task", "ignore_A", 1);
        SetHud("boss_mode", 1);
        const double experience = GlobalReal("experience");
        SetOf(boss, "enemy_hp", 0);
        const int64_t defeat = harness.Frame() + 1;
        Step();
        EXPECT_FALSE(Alive(boss));
        ASSERT_TRUE(Alive(walls));
        EXPECT_EQ(RealOf(walls, "destroy"), 0) << "its arena has no wall blocks to crumble";
        harness.Destroy(walls);
        for (const char* object : {"QVenemy_0_0b", "QVenemy_0_0c", "QVenemy_0_0d", "salwe_rokusei_effect",
                                   "QVenemy_0_09", "QVenemy_0_10"})
            EXPECT_TRUE(Instances(object).empty()) << object;
        EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 0);
        EXPECT_EQ(HudReal("boss_mode"), 0);
        EXPECT_EQ(GlobalReal("experience"), experience + 100);
        const std::vector<GameHarnessCall> sequence = MadeIn("QVdestroy_0_0a", defeat);
        ASSERT_EQ(sequence.size(), 1u);
        EXPECT_EQ(sequence[0].args[0].real, x);
        EXPECT_EQ(sequence[0].args[1].real, y);
        EXPECT_EQ(sequence[0].args[2].real, PlayerReal("depth") + 10);
        const int32_t handed = harness.FirstInstance("QVdestroy_0_0a");
        EXPECT_EQ(RealOf(handed, "image_xscale"), -1);
        EXPECT_EQ(RealOf(handed, "x_set_left"), PlayerX() - PEMRITH_ARENA_HALF);
        EXPECT_EQ(RealOf(handed, "x_set_right"), PlayerX() + PEMRITH_ARENA_HALF);
        EXPECT_EQ(RealOf(handed, "y_set_bottom"), floorY);
        EXPECT_EQ(RealOf(handed, "bosslash_mode"), 1);
        harness.Destroy(handed);
        ExpectBossDefeatEffects(defeat, x);
        const GameValue* front = Game_ElementIn(Game_Global(VAR_steam_ach), 0);
        ASSERT_NE(front, nullptr);
        EXPECT_EQ(front->Text() && std::string(front->Text()) == "morvane_16", c.achieved);
        // The sound manager plays it and is busy for 8 steps.
        Step(10);
        EXPECT_EQ(FramesWith("audio_play_sound", 16).size(), defeats) << "the defeat sound";
    }
}

// The player grazes it within 40 pixels of its place.
TEST_F(PemrithFrameStage, ThePlayerGrazesItWithinFortyPixels)
{
    for (const double gap : {36.0, 44.0})
    {
        SCOPED_TRACE(gap);
        const double right = harness.Get("player", "bbox_right").real - PlayerX();
        Pemrith(0);
        SetOf(boss, "x", PlayerX() + right + gap);
        Step();
        ASSERT_EQ(PlayerReal("knock_back"), 0) << "clear of its body";
        EXPECT_EQ(RealOf(boss, "graze_on"), gap < 40 ? 1 : 0);
        harness.Destroy(boss);
    }
}

TEST_F(PemrithFrameStage, TheHandOverRunsInATimeStopButWaitsOutAPauseAndNeitherCountsASpeedStep)
{
    Pemrith(300);
    Step();
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    // In the stop it counts no steps, but its hit flash runs down.
    const double counting = RealOf(boss, "speed_clear");
    SetOf(boss, "damage_flash", 1);
    Step(2);
    EXPECT_EQ(RealOf(boss, "speed_clear"), counting);
    EXPECT_EQ(RealOf(boss, "flash_count"), 2);
    SetOf(boss, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(boss));
    EXPECT_EQ(Made("QVdestroy_0_0a").size(), 1u);
    Step(START_UP_STEPS + 1);
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 0);

    Pemrith(300);
    Step();
    TapPause();
    ASSERT_EQ(harness.Get("input_task", "pause").real, 1);
    const double counted = RealOf(boss, "speed_clear");
    SetOf(boss, "enemy_hp", 0);
    Step(3);
    EXPECT_TRUE(Alive(boss));
    EXPECT_EQ(RealOf(boss, "speed_clear"), counted);
    TapPause();
    Step();
    EXPECT_FALSE(Alive(boss));
    EXPECT_EQ(Made("QVdestroy_0_0a").size(), 2u);
}

TEST_F(PemrithFrameStage, ItsDrawShowsTheEchoesAsTheTrailFillsTheHitFlashAndNothingFarOutsideTheView)
{
    Pemrith(200);
    const double echoColours[] = {PemrithRgb(160, 77, 147), PemrithRgb(199, 121, 187), PemrithRgb(225, 174, 217)};
    for (int step = 1; step <= 16; ++step)
    {
        Step();
        const int64_t frame = harness.Frame();
        const int echoes = (step >= 5) + (step >= 10) + (step >= 15);
        int shaded = 0;
        for (const GameHarnessCall& call : CallsIn("shader_set", frame))
            shaded += call.args.at(0).real == 1;
        ASSERT_EQ(shaded, echoes) << step;
        std::vector<double> colours;
        for (const GameHarnessCall& call : CallsIn("gpu_set_fog", frame))
            if (call.args.at(0).real == 1) colours.push_back(call.args.at(1).real);
        std::vector<double> expected(echoColours + 3 - echoes, echoColours + 3);
        ASSERT_EQ(colours, expected) << step;
    }
    // The newest echo shows the trail's entry 5 twice, then the body at the boss's place.
    const int64_t frame = harness.Frame();
    const std::vector<double> xs = TestInstanceArray(boss, VAR_afterarray_x);
    std::vector<GameHarnessCall> draws;
    for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", frame))
        if (call.args.at(0).real == PEMRITH_OWN_SPRITE) draws.push_back(call);
    ASSERT_EQ(draws.size(), 7u);
    EXPECT_EQ(draws[4].args[2].real, xs.at(5));
    EXPECT_EQ(draws[5].args[4].real, 1) << "its horizontal scale";
    EXPECT_EQ(draws[6].args[2].real, RealOf(boss, "x"));

    // Each echo shows its trail entry's sprite, frame, place and facing, not the boss's own:
    // turned round and moved, the newest echo still shows entry 5.
    SetOf(boss, "image_xscale", -1);
    SetOf(boss, "y", floorY - 24);
    Step();
    draws.clear();
    for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
        if (call.args.at(0).real == PEMRITH_OWN_SPRITE) draws.push_back(call);
    ASSERT_EQ(draws.size(), 7u);
    const struct
    {
        GameVariable trail;
        int arg;
    } fields[] = {{VAR_afterarray_image, 1}, {VAR_afterarray_x, 2}, {VAR_afterarray_y, 3},
                  {VAR_afterarray_xscale, 4}};
    for (const auto& field : fields)
        for (int draw : {4, 5})
        {
            const double entry = TestInstanceArray(boss, field.trail).at(5);
            EXPECT_EQ(draws[draw].args[field.arg].real, field.arg == 1 ? std::trunc(entry) : entry) << field.arg;
        }
    EXPECT_EQ(draws[4].args[4].real, 1);
    EXPECT_EQ(draws[4].args[3].real, floorY);
    EXPECT_EQ(draws[6].args[4].real, -1) << "the body turned";

    // A hit shakes the body and flashes it white; the echoes stay.
    SetOf(boss, "damage_flash", 1);
    SetOf(boss, "dmage_shockwave", 6);
    Step();
    draws.clear();
    for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
        if (call.args.at(0).real == PEMRITH_OWN_SPRITE) draws.push_back(call);
    ASSERT_EQ(draws.size(), 8u);
    EXPECT_FLOAT_EQ(draws[6].args[2].real, RealOf(boss, "x") + RealOf(boss, "dmage_shockwave"));
    EXPECT_EQ(draws[7].args[2].real, draws[6].args[2].real);
    EXPECT_EQ(CallsIn("gpu_set_fog", harness.Frame()).back().args[0].real, 0);

    // Its box up to 128 pixels beyond the view's right or bottom edge, it is still drawn.
    const double bboxRight = RealOf(boss, "bbox_left") - RealOf(boss, "x");
    const double bboxBelow = RealOf(boss, "bbox_top") - RealOf(boss, "y");
    const double y = RealOf(boss, "y");
    const struct
    {
        const char* edge;
        double x, y;
    } near[] = {
        {"right", HudReal("xx") + 640 + 100 - bboxRight, y},
        {"bottom", RealOf(boss, "x"), HudReal("yy") + 360 + 100 - bboxBelow},
    };
    for (const auto& place : near)
    {
        SCOPED_TRACE(place.edge);
        SetOf(boss, "x", place.x);
        SetOf(boss, "y", place.y);
        SetOf(boss, "x_set_right", place.x + 100);
        Step();
        ASSERT_EQ(RealOf(boss, "x"), place.x);
        bool shown = false;
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
            shown = shown || call.args.at(0).real == PEMRITH_OWN_SPRITE;
        EXPECT_TRUE(shown);
    }
    SetOf(boss, "y", y);

    const double far = HudReal("xx") + 640 + 200;
    SetOf(boss, "x_set_right", far + 100);
    SetOf(boss, "x", far);
    Step();
    bool drawn = false;
    for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
        drawn = drawn || call.args.at(0).real == PEMRITH_OWN_SPRITE;
    EXPECT_FALSE(drawn);
    EXPECT_TRUE(CallsIn("shader_set", harness.Frame()).empty());
}
} // namespace
#endif
