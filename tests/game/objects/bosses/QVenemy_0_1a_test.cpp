// The second boss of stage 5 on the test stage: its record and animation tables, the entry
// sequence (seen before, the first fight with its dialogue and the player turned, the boss rush)
// up to the start of the fight and its first pattern, the floating movement and its arena
// clamp, the cycle of patterns by health, the defeat hand-over (in a time stop too), the end of
// its step (trails, pendulums, gadget turn, sparks, thunder) and its draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/objects/bosses/PemrithStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double KOVETH_PRESENCE_SOUND = 172;

double KovethCell(int32_t id, GameVariable var, int32_t row, int32_t column)
{
    CInstance* instance = Instance_FindByID(id);
    if (!instance) return NAN;
    return Game_Element(Game_Var(instance, var), Game_Index(row, column)).Real();
}

class KovethFrameStage : public PemrithStage
{
  protected:
    void SetUp() override
    {
        onStage = [this]
        {
            RemovePlacedEnemies();
            harness.SetGlobal("exitem_B", 1);
        };
        BootHud({"audio_play_sound", "audio_stop_sound", "audio_sound_gain", "instance_create_depth",
                 "draw_sprite_ext", "gpu_set_fog", "show_debug_message"});
        if (HasFatalFailure()) return;
        Step();
        floorY = PlayerY();
        SetHud("player_level", 99);
    }

    // The boss made as the first phase's defeat sequence makes it: `dx` right of the player and
    // 150 above her floor, its arena 600 pixels to either side of her.
    int32_t Koveth(double dx, bool rush = false)
    {
        const double x = PlayerX();
        boss = harness.Create("QVenemy_0_1a", x + dx, floorY - 150, 0);
        SetOf(boss, "image_alpha", 0);
        SetOf(boss, "bosslash_mode", rush ? 1 : 0);
        SetOf(boss, "x_set_left", x - PEMRITH_ARENA_HALF);
        SetOf(boss, "x_set_right", x + PEMRITH_ARENA_HALF);
        SetOf(boss, "y_set_bottom", floorY);
        return boss;
    }
    double ViewCentreX() { return HudReal("xx") + 320; }
    // The boss's own draws in a frame: its body sprite and the sprites of its attachments.
    size_t KovethDraws(int64_t frame)
    {
        const double body = RealOf(boss, "sprite_index");
        size_t count = 0;
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", frame))
        {
            const double sprite = call.args.at(0).real;
            count += sprite == body || sprite == 472 || (sprite >= 582 && sprite <= 600);
        }
        return count;
    }
    std::vector<double> ArgsOf(const char* builtin, int64_t frame, double first)
    {
        std::vector<double> found;
        for (const GameHarnessCall& call : CallsIn(builtin, frame))
            if (call.args.at(0).real == first)
                for (const auto& arg : call.args)
                    found.push_back(arg.real);
        return found;
    }
};

TEST_F(KovethFrameStage, TheCreateSetsItsRecordTablesAndTheDebugHealth)
{
    const double x = PlayerX() + 200, y = floorY - 100;
    const int32_t koveth = harness.Create("QVenemy_0_1a", x, y, 0);
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {
        {"enemy_hp", 12000},     {"enemy_id", 8},           {"enemy_atk", 22},       {"experience", 180},
        {"invincible", 2},       {"image_blend", 16777215}, {"x_set_left", 5152},    {"x_set_right", 6368},
        {"y_set_bottom", 640},   {"appearance", 0},         {"appearance_count", 0}, {"move_dis_x", x},
        {"move_dis_y", y},       {"temp_x", x},             {"temp_y", y},           {"camera_vs", 1},
        {"free_dir", 1},         {"back_on", 1},            {"hp_temp", 12000},      {"left_book_ob", -1},
        {"torii_x", x},          {"torii_y", y},            {"tama_lx", x - 48},     {"tama_ly", y + 4},
        {"tama_rx", x + 48},     {"tama_ry", y + 4},        {"hole_l1", -1},         {"hole_r2", -1},
        {"gadget_dir", 1},       {"sprite_anim", 281},      {"anim", 281},           {"temp_anim", 281},
        {"attack_00k", 0},       {"attack_06e", 0},         {"bosslash_mode", 0},    {"speed_clear", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(koveth, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(koveth, "enemy_name"), GameHarnessValue("koveth"));
    const double mp = RealOf(koveth, "enemy_mp");
    EXPECT_GE(mp, 8);
    EXPECT_LT(mp, 10);
    for (GameVariable trail : {VAR_afterarray_index, VAR_afterarray_yscale, VAR_afterarray_tnx, VAR_afterarray_snx})
        EXPECT_EQ(TestInstanceArray(koveth, trail), std::vector<double>{0});
    EXPECT_EQ(KovethCell(koveth, VAR_animloop, 0, 0), 277);
    EXPECT_EQ(KovethCell(koveth, VAR_animloop, 0, 1), 4);
    EXPECT_EQ(KovethCell(koveth, VAR_animloop, 0, 2), 15);
    const double chains[][2] = {{377, 370}, {363, 370}, {308, 302}, {313, 307}};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(KovethCell(koveth, VAR_animchan, row, column), chains[row][column]) << row << "," << column;

    harness.SetGlobal("boss_hp1", 1);
    const int32_t weak = harness.Create("QVenemy_0_1a", x, y, 0);
    harness.SetGlobal("boss_hp1", 0);
    EXPECT_EQ(RealOf(weak, "enemy_hp"), 1);
    EXPECT_EQ(RealOf(weak, "hp_temp"), 1);
}

TEST_F(KovethFrameStage, SeenBeforeItGlidesInFadesInAndStartsTheFightAtCountTwoHundredFiftyWithPatternTwo)
{
    harness.SetGlobal("notsave", 8);
    harness.Set("input_task", "ignore_A", 1);
    Koveth(-200);
    const double startX = RealOf(boss, "x");
    for (int step = 1; step <= 249; ++step)
    {
        if (step == 200) harness.Set("scroll", "vertical_shake", 0);
        Step();
        ASSERT_EQ(RealOf(boss, "appearance_count"), step);
        ASSERT_EQ(RealOf(boss, "invincible"), 2) << step;
        ASSERT_EQ(RealOf(boss, "attack_number"), 0) << step;
        if (step == 29)
        {
            EXPECT_EQ(RealOf(boss, "x"), startX) << "no glide before count 30";
        }
        if (step == 30)
        {
            EXPECT_EQ(RealOf(boss, "move_dis_x"), ViewCentreX());
            EXPECT_EQ(RealOf(boss, "move_dis_y"), floorY - 150);
        }
        if (step == 200)
        {
            const int64_t frame = harness.Frame();
            EXPECT_EQ(ArgsOf("audio_play_sound", frame, KOVETH_PRESENCE_SOUND),
                      (std::vector<double>{KOVETH_PRESENCE_SOUND, 10, 1}));
            // It starts silent; the step then sets its volume to the phantoms' opacity.
            const std::vector<double> gains = ArgsOf("audio_sound_gain", frame, KOVETH_PRESENCE_SOUND);
            ASSERT_EQ(gains.size(), 6u);
            EXPECT_EQ(gains[1], 0);
            EXPECT_NEAR(gains[4], 0.01, 1e-12);
            // The entry's shakes are of strength 3 (the view keeps 85 % when it flips).
            const double shake = std::fabs(harness.Get("scroll", "vertical_shake").real);
            EXPECT_GE(shake, 3 * 0.85 - 1e-9);
            EXPECT_LE(shake, 3 + 1e-9);
            EXPECT_NEAR(RealOf(boss, "total_alpha"), 0.001, 1e-12);
            EXPECT_NEAR(RealOf(boss, "genei_alpha"), 0.01, 1e-12);
        }
        // A shake every fourth step from count 200; the phantoms' second phase wraps at count
        // 229 and toggles their cross-fade.
        if (step >= 200 && step <= 204)
        {
            EXPECT_EQ(RealOf(boss, "genei_shake"), (step - 200) % 4 - 3) << step;
        }
        if (step == 228 || step == 229)
        {
            EXPECT_EQ(RealOf(boss, "new_old_switch"), step == 229 ? 1 : 0) << step;
            EXPECT_EQ(RealOf(boss, "genei_rot2"), step == 229 ? -90 : 261) << step;
        }
    }
    EXPECT_EQ(RealOf(boss, "y"), RealOf(boss, "temp_y")) << "no swing before the fight";
    EXPECT_NEAR(RealOf(boss, "x"), std::min(ViewCentreX(), PlayerX() + PEMRITH_ARENA_HALF), 15)
        << "the glide has brought it in";
    EXPECT_NEAR(RealOf(boss, "genei_alpha"), 0.5, 1e-9);
    // Count 250: the fight starts, the first pattern is chosen in the same step.
    Step();
    const int64_t start = harness.Frame();
    EXPECT_EQ(RealOf(boss, "speed_clear"), 250);
    EXPECT_EQ(RealOf(boss, "appearance"), 1);
    EXPECT_EQ(HudReal("boss_mode"), 1);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("boss07"));
    EXPECT_EQ(HudReal("audio_name_true"), 1);
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 0);
    EXPECT_EQ(RealOf(boss, "invincible"), 1);
    EXPECT_EQ(RealOf(boss, "attack_number"), 2);
    EXPECT_EQ(RealOf(boss, "attack_number00"), 1);
    EXPECT_EQ(RealOf(boss, "gadget_rot_on"), 1);
    EXPECT_TRUE(Instances("textbox").empty()) << "no dialogue when seen before";
    const std::vector<GameHarnessCall> caption = MadeIn("patapata_anim_j", start);
    ASSERT_EQ(caption.size(), 1u);
    EXPECT_EQ(caption[0].args[0].real, ViewCentreX());
    EXPECT_EQ(caption[0].args[1].real, HudReal("yy") + 180);
    EXPECT_EQ(caption[0].args[2].real, -1000);
    EXPECT_EQ(Of(static_cast<int32_t>(caption[0].result.real), "set_string"), GameHarnessValue("開始"));
    std::vector<double> sounds = SoundsBetween(start, start);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 171), sounds.end());
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), 56), sounds.end());
    // The torii fades in over 20 steps and the swing grows in 20; pattern 2's opening keeps the
    // orbs hidden meanwhile.
    for (int step = 2; step <= 20; ++step)
    {
        Step();
        ASSERT_NEAR(RealOf(boss, "torii_alpha"), step * 0.05, 1e-9) << step;
        ASSERT_NEAR(RealOf(boss, "huwahuwa_span"), step * 0.05, 1e-9) << step;
        // The body goes on from the entry's 51 steps of 0.001 by 0.01 a step.
        ASSERT_NEAR(RealOf(boss, "total_alpha"), 0.051 + step * 0.01, 1e-9) << step;
        ASSERT_EQ(RealOf(boss, "tama_visible"), 0) << step;
    }
    EXPECT_NEAR(RealOf(boss, "torii_alpha"), 1, 1e-9);
    EXPECT_NEAR(RealOf(boss, "huwahuwa_span"), 1, 1e-9);
    sounds = SoundsBetween(start + 1, harness.Frame());
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 171), 0) << "the torii's sounds once only";
    // The looping sound's volume follows the fading phantoms.
    const std::vector<double> gain = ArgsOf("audio_sound_gain", harness.Frame(), KOVETH_PRESENCE_SOUND);
    ASSERT_EQ(gain.size(), 3u);
    EXPECT_NEAR(gain[1], RealOf(boss, "genei_alpha") + 0.01, 1e-9) << "set before the step's fade";
    // After the start: light shakes at growing intervals, the last before the fade count reaches
    // 25, 250 steps after the start.
    std::vector<int> shakes;
    for (int step = 21; step <= 260; ++step)
    {
        harness.Set("scroll", "vertical_shake", 0);
        Step();
        if (RealOf(boss, "genei_shake") != -3) continue;
        // From -3 the wait runs until it reaches the fade count + 1.
        if (!shakes.empty())
        {
            const double fade = RealOf(boss, "genei_shake_fade");
            const int wait = step - shakes.back();
            EXPECT_GE(wait, fade + 4 - 1e-4) << step;
            EXPECT_LT(wait, fade + 5 - 0.1 + 1e-4) << step;
        }
        shakes.push_back(step);
        // Until the rollers strike the targets nothing else shakes the view.
        if (step > 120) continue;
        const double shake = std::fabs(harness.Get("scroll", "vertical_shake").real);
        EXPECT_GT(shake, 0) << step;
        EXPECT_LE(shake, 1) << step;
    }
    ASSERT_GE(shakes.size(), 3u);
    EXPECT_GT(shakes.back() - shakes[shakes.size() - 2], shakes[1] - shakes[0]) << "growing intervals";
    EXPECT_GT(shakes.back(), 200);
    EXPECT_LT(shakes.back(), 250);
}

TEST_F(KovethFrameStage, AFirstFightTurnsThePlayerAndOpensTheDialogueWhileTheBossRushSkipsAhead)
{
    harness.SetGlobal("notsave", 0);
    harness.Set("input_task", "ignore_A", 1);
    SetPlayer("player_dir", -1);
    Koveth(250);
    Step(200);
    Step(3);
    EXPECT_EQ(PlayerReal("player_dir"), 1) << "turned towards the boss on its right";
    Step(47);
    EXPECT_EQ(RealOf(boss, "appearance_count"), 250);
    // The dialogue opens; the stand-in's dialogue files lack its text, so the box ends at once
    // and the fight starts with it.
    const std::vector<int32_t> boxes = Instances("textbox");
    ASSERT_EQ(boxes.size(), 1u) << "the dialogue opens";
    EXPECT_EQ(Of(boxes[0], "stringserial_H"), GameHarnessValue("#s64"));
    EXPECT_EQ(RealOf(boss, "appearance"), 1);
    EXPECT_EQ(GlobalReal("notsave"), 8);
    EXPECT_EQ(Made("patapata_anim_j").size(), 1u);
    Step(5);
    harness.Destroy(boss);
    harness.Set("input_task", "ignore_A", 0);
    SetHud("boss_mode", 0);

    // The boss rush: at the fighting position at once, the count from 100, the fight at 250.
    harness.SetGlobal("notsave", 3);
    harness.Set("input_task", "ignore_A", 1);
    SetPlayer("player_dir", -1);
    Koveth(100, true);
    Step();
    EXPECT_EQ(RealOf(boss, "appearance_count"), 100);
    EXPECT_EQ(RealOf(boss, "temp_x"), ViewCentreX());
    EXPECT_EQ(RealOf(boss, "temp_y"), floorY - 150);
    Step(149);
    EXPECT_EQ(RealOf(boss, "speed_clear"), 150);
    EXPECT_EQ(RealOf(boss, "attack_number"), 0);
    const size_t captions = Made("patapata_anim_j").size();
    Step();
    EXPECT_EQ(RealOf(boss, "attack_number"), 2) << "the 151st step starts the fight";
    EXPECT_EQ(Made("patapata_anim_j").size(), captions) << "no caption in the boss rush";
    EXPECT_EQ(GlobalReal("notsave"), 3);
    EXPECT_EQ(PlayerReal("player_dir"), -1) << "the boss rush does not turn the player";

    // Seen before, at count 200 the boss on her left (she facing away), exactly at her x
    // (counted as on her right) or on her right with her facing it (left alone). At count 250
    // her look turns from its facing-away pose to face the boss, and the start caption is in
    // the edition's script.
    const GameHarnessValue china = harness.GetGlobal("steam_china");
    const struct
    {
        double dx, facing, turned, china;
        const char* caption;
        bool posed;
    } turns[] = {
        {-250, 1, -1, 0, "開始", true},
        {0, -1, 1, 1, "开始", false},
        {250, 1, 1, 0, "開始", true},
    };
    for (const auto& turn : turns)
    {
        SCOPED_TRACE(turn.dx);
        harness.Destroy(boss);
        SetHud("boss_mode", 0);
        harness.SetGlobal("notsave", 8);
        harness.SetGlobal("steam_china", turn.china);
        harness.Set("input_task", "ignore_A", 1);
        SetPlayer("player_dir", turn.facing);
        Koveth(turn.dx);
        Step(199);
        SetOf(boss, "x", PlayerX() + turn.dx);
        const double standing = PlayerX();
        Step(3);
        EXPECT_EQ(PlayerReal("player_dir"), turn.turned);
        if (turn.facing == turn.turned)
        {
            EXPECT_EQ(PlayerX(), standing) << "no press when she already faces it";
        }
        Step(47);
        if (turn.posed) harness.Set("player_vision", "sprite_anim", 4);
        Step();
        EXPECT_EQ(RealOf(boss, "appearance"), 1);
        if (turn.posed)
        {
            EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 68);
        }
        const std::vector<GameHarnessCall> caption = MadeIn("patapata_anim_j", harness.Frame());
        ASSERT_EQ(caption.size(), 1u);
        EXPECT_EQ(Of(static_cast<int32_t>(caption[0].result.real), "set_string"), GameHarnessValue(turn.caption));
    }
    harness.SetGlobal("steam_china", china);
}

TEST_F(KovethFrameStage, TheCycleFollowsItsHealthAndTheFloatStaysInsideTheArena)
{
    Koveth(0);
    // (position, health) -> the pattern chosen and the next position.
    const struct
    {
        double position, health, pattern, next;
    } cases[] = {
        {0, 12000, 2, 1}, {1, 12000, 3, 2}, {2, 12000, 4, 3}, {3, 12000, 3, 4}, {4, 12000, 5, 5},
        {5, 12000, 8, 6}, {6, 8000, 3, 0},  {6, 7999, 3, 7},  {7, 7999, 6, 0},  {7, 4000, 6, 0},
        {7, 3999, 6, 8},  {8, 3999, 7, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position);
        SCOPED_TRACE(c.health);
        SetOf(boss, "enemy_hp", c.health);
        ChooseNext(c.position);
        SetOf(boss, "gadget_rot_on", 0);
        Step();
        EXPECT_EQ(RealOf(boss, "attack_number"), c.pattern);
        EXPECT_EQ(RealOf(boss, "attack_number00"), c.next);
        EXPECT_EQ(RealOf(boss, "gadget_rot_on"), 1);
    }
    // Pushed beyond the right bound it stops there.
    SetOf(boss, "attack_number", 9);
    SetOf(boss, "appearance", 1);
    SetOf(boss, "move_dis_x", PlayerX() + 5000);
    Step(400);
    EXPECT_NEAR(RealOf(boss, "temp_x"), PlayerX() + PEMRITH_ARENA_HALF, 0.5);
    EXPECT_LE(RealOf(boss, "temp_x"), PlayerX() + PEMRITH_ARENA_HALF + 1e-6);
}

TEST_F(KovethFrameStage, ItsDefeatClearsItsObjectsAndHandsOverEvenInATimeStop)
{
    harness.SetGlobal("steam_api", 1);
    Koveth(200);
    SetOf(boss, "image_xscale", -1);
    Step();
    SetHud("boss_mode", 1);
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    for (const char* object : {"QVenemy_0_1b", "QVenemy_0_1i", "salwe_nusa_9", "QVenemy_0_33", "wall_water_ob"})
        harness.Create(object, PlayerX() + 300, floorY - 300, 0);
    SetOf(boss, "speed_clear", 600);
    const double experience = GlobalReal("experience");
    const double x = RealOf(boss, "x"), y = RealOf(boss, "y");
    SetOf(boss, "enemy_hp", 0);
    Step();
    const int64_t defeat = harness.Frame();
    EXPECT_FALSE(Alive(boss));
    for (const char* object : {"QVenemy_0_1b", "QVenemy_0_1i", "salwe_nusa_9", "QVenemy_0_33", "wall_water_ob"})
        EXPECT_TRUE(Instances(object).empty()) << object;
    EXPECT_EQ(ArgsOf("audio_stop_sound", defeat, KOVETH_PRESENCE_SOUND).size(), 1u);
    EXPECT_EQ(HudReal("boss_mode"), 0);
    EXPECT_EQ(GlobalReal("experience"), experience + 180);
    const std::vector<GameHarnessCall> sequence = MadeIn("QVdestroy_0_1a", defeat);
    ASSERT_EQ(sequence.size(), 1u);
    EXPECT_EQ(sequence[0].args[0].real, x);
    EXPECT_EQ(sequence[0].args[1].real, y);
    EXPECT_EQ(sequence[0].args[2].real, PlayerReal("depth") + 10);
    const int32_t handed = harness.FirstInstance("QVdestroy_0_1a");
    if (handed != NOONE)
    {
        EXPECT_EQ(RealOf(handed, "image_xscale"), -1);
        EXPECT_EQ(RealOf(handed, "x_set_left"), PlayerX() - PEMRITH_ARENA_HALF);
        EXPECT_EQ(RealOf(handed, "y_set_bottom"), floorY);
        harness.Destroy(handed);
    }
    const GameValue* front = Game_ElementIn(Game_Global(VAR_steam_ach), 0);
    ASSERT_NE(front, nullptr);
    EXPECT_TRUE(front->Text() && std::string(front->Text()) == "morvane_16");
    Step(START_UP_STEPS + 1);
    TapStop();
}

TEST_F(KovethFrameStage, LeavingTheRoomStopsItsLoopingSound)
{
    constexpr int32_t KOVETH_GAME_OVER_ROOM = 4;
    Koveth(200);
    Step(200);
    ASSERT_EQ(ArgsOf("audio_play_sound", harness.Frame(), KOVETH_PRESENCE_SOUND).size(), 3u);
    const int64_t left = harness.Frame();
    ASSERT_TRUE(harness.GotoRoom(KOVETH_GAME_OVER_ROOM));
    ASSERT_TRUE(harness.RunUntilRoom(KOVETH_GAME_OVER_ROOM, 5));
    size_t stops = 0;
    for (const GameHarnessCall& call : harness.Calls("audio_stop_sound"))
        stops += call.frame > left && call.args.at(0).real == KOVETH_PRESENCE_SOUND;
    EXPECT_EQ(stops, 1u);
}

TEST_F(KovethFrameStage, ItsStepEndKeepsTrailsSwingsTheChainsTurnsTheGadgetsAndStrikesThunder)
{
    Koveth(0);
    SetOf(boss, "gadget_rot_on", 1);
    for (int step = 1; step <= 41; ++step)
    {
        Step();
        const size_t held = TestInstanceArray(boss, VAR_afterarray_x).size();
        ASSERT_EQ(held, static_cast<size_t>(std::min(step + 1, 21))) << step;
        ASSERT_EQ(TestInstanceArray(boss, VAR_afterarray_index).size(), static_cast<size_t>(std::min(step + 1, 16)));
        // The torii chain first swings once 11 positions are held: the initial 0 throws it.
        ASSERT_EQ(TestInstanceArray(boss, VAR_afterarray_tnx).size(), static_cast<size_t>(std::max(1, std::min(step - 8, 41))))
            << step;
        if (step == 10)
        {
            EXPECT_EQ(RealOf(boss, "torii_nusa_rot"), -45);
            EXPECT_NEAR(RealOf(boss, "torii_nusa_velo"), (-15 + 45 * 0.05) * 0.999, 1e-9);
        }
        // The gadget turn: out by 0.5 a step to 20.5 on its 41st step.
        ASSERT_EQ(RealOf(boss, "gadget_rot_count"), std::min(step, 41) * 0.5) << step;
        ASSERT_EQ(RealOf(boss, "gadget_dir"), step >= 41 ? -1 : 1);
    }
    Step(40);
    EXPECT_EQ(RealOf(boss, "gadget_rot_count"), 0.5);
    EXPECT_EQ(RealOf(boss, "gadget_rot_on"), 1);
    Step();
    EXPECT_EQ(RealOf(boss, "gadget_rot_on"), 0) << "back at rest after one turn";
    EXPECT_EQ(RealOf(boss, "gadget_dir"), 1);
    EXPECT_EQ(TestInstanceArray(boss, VAR_afterarray_snx).size(), 29u);

    // The draw has placed the side pieces from the position 20 steps back.
    const std::vector<double> xs = TestInstanceArray(boss, VAR_afterarray_x);
    EXPECT_EQ(RealOf(boss, "sb_lx"), xs.at(20) - 100);
    EXPECT_EQ(RealOf(boss, "tama_rx"), xs.at(10) + 48);
    const std::vector<double> ys = TestInstanceArray(boss, VAR_afterarray_y);
    EXPECT_EQ(RealOf(boss, "tama_ly"), ys.at(10) + 4);
    EXPECT_EQ(RealOf(boss, "tama_ry"), ys.at(10) + 4);
    EXPECT_EQ(RealOf(boss, "torii_x"), xs.at(10));

    // Thunder: armed, it strikes on its 90th step with four columns under the side pieces.
    SetOf(boss, "thunder_attack_on", 1);
    Step(89);
    EXPECT_TRUE(Made("QVenemy_0_1e").empty());
    EXPECT_EQ(RealOf(boss, "thunder_count"), 178);
    const double left = RealOf(boss, "sb_lx"), right = RealOf(boss, "sb_rx"), top = RealOf(boss, "sb_y");
    harness.Set("scroll", "vertical_shake", 0);
    Step();
    const std::vector<GameHarnessCall> columns = MadeIn("QVenemy_0_1e", harness.Frame());
    EXPECT_GE(std::fabs(harness.Get("scroll", "vertical_shake").real), 5 * 0.85 - 1e-9) << "the strike shakes the view";
    EXPECT_EQ(SoundsBetween(harness.Frame(), harness.Frame()), (std::vector<double>{53, 9}));
    ASSERT_EQ(columns.size(), 4u);
    const double expected[][3] = {{left, top, 0}, {left, top + 128, 0}, {right, top, 1}, {right, top + 128, 1}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(columns[i].args[0].real, expected[i][0]) << i;
        EXPECT_EQ(columns[i].args[1].real, expected[i][1]) << i;
        EXPECT_EQ(columns[i].args[2].real, RealOf(boss, "depth") + 1) << i;
        const int32_t column = static_cast<int32_t>(columns[i].result.real);
        if (Alive(column))
        {
            EXPECT_EQ(RealOf(column, "dir"), expected[i][2]) << i;
        }
    }
    EXPECT_EQ(RealOf(boss, "thunder_attack_on"), 0);
    EXPECT_EQ(RealOf(boss, "thunder_count"), 0);

    // Sparks under the orbs once the torii is fully shown: a pair every eighth step.
    EXPECT_TRUE(Made("salwe_kona").empty()) << "none while the torii is not shown";
    SetOf(boss, "torii_alpha", 1);
    const size_t before = Made("salwe_kona").size();
    Step(16);
    EXPECT_EQ(Made("salwe_kona").size() - before, 4u);
    // Each spark just behind its orb (as the previous draw placed it), up to 8 pixels to
    // either side and from 20 above to 8 below it.
    double highest = 0;
    for (int step = 0; step < 80; ++step)
    {
        const double orbs[2][2] = {{RealOf(boss, "tama_lx"), RealOf(boss, "tama_ly")},
                                   {RealOf(boss, "tama_rx"), RealOf(boss, "tama_ry")}};
        Step();
        const std::vector<GameHarnessCall> sparks = MadeIn("salwe_kona", harness.Frame());
        if (sparks.empty()) continue;
        ASSERT_EQ(sparks.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
        {
            const double dx = sparks[i].args[0].real - orbs[i][0], dy = sparks[i].args[1].real - orbs[i][1];
            EXPECT_GE(dx, -8);
            EXPECT_LE(dx, 8);
            EXPECT_GE(dy, -20);
            EXPECT_LE(dy, 8);
            highest = std::min(highest, dy);
            EXPECT_EQ(sparks[i].args[2].real, RealOf(boss, "depth") + 10);
        }
    }
    EXPECT_LT(highest, -8) << "sparks rise above the side range";
}

TEST_F(KovethFrameStage, HoveringStillItsToriiChainSettlesWhileItsSideChainsSwingOn)
{
    // Past its entry, the fight not started: it hangs still where it was made, and the trail's
    // first zero throws both chains out.
    Koveth(0);
    SetOf(boss, "appearance", 1);
    std::vector<double> torii, side;
    for (int step = 1; step <= 1400; ++step)
    {
        Step();
        torii.push_back(RealOf(boss, "torii_nusa_rot"));
        side.push_back(RealOf(boss, "side_nusa_rot"));
    }
    // The swing's lowest and highest angle and its passes through the rest in 200 steps.
    struct KovethSwingSpan
    {
        double low = 0, high = 0;
        int crossings = 0;
    };
    auto span = [](const std::vector<double>& angles, int from)
    {
        KovethSwingSpan w;
        for (int i = from; i < from + 200; ++i)
        {
            w.low = std::min(w.low, angles[i]);
            w.high = std::max(w.high, angles[i]);
            w.crossings += i > from && (angles[i] > 0) != (angles[i - 1] > 0);
        }
        return w;
    };
    const struct
    {
        const char* chain;
        const std::vector<double>& angles;
        bool settles;
    } chains[] = {{"torii", torii, true}, {"side", side, false}};
    for (const auto& chain : chains)
    {
        SCOPED_TRACE(chain.chain);
        const KovethSwingSpan early = span(chain.angles, 100), late = span(chain.angles, 1200);
        for (const KovethSwingSpan& w : {early, late})
        {
            EXPECT_GT(w.high, 5);
            EXPECT_NEAR(w.high + w.low, 0, 0.5) << "it swings evenly about the rest";
            EXPECT_GE(w.crossings, 4) << "a swing of about 80 steps";
            EXPECT_LE(w.crossings, 6);
        }
        if (chain.settles)
        {
            EXPECT_LT(late.high, 0.7 * early.high);
        }
        else
        {
            EXPECT_GT(late.high, 0.99 * early.high);
        }
    }
}

TEST_F(KovethFrameStage, ItsDrawLeavesFogOffFlashesThunderAndDrawsNothingFarOutsideTheView)
{
    Koveth(0);
    Step(50);
    SetOf(boss, "tama_visible", 1);
    SetOf(boss, "damage_flash", 1);
    SetOf(boss, "thunder_attack_on", 1);
    SetOf(boss, "thunder_count", 100);
    SetOf(boss, "new_old_switch", 1);
    Step();
    const int64_t frame = harness.Frame();
    std::vector<double> fog;
    for (const GameHarnessCall& call : CallsIn("gpu_set_fog", frame))
        fog.push_back(call.args.at(0).real);
    EXPECT_EQ(std::count(fog.begin(), fog.end(), 1), 2) << "the thunder flash and the hit flash";
    ASSERT_FALSE(fog.empty());
    EXPECT_EQ(fog.back(), 0);
    // 4 side links x 6 + 4 orbs and beams + 6 side pieces + 2 thunder + 2 front + 20 side phantoms
    // + torii + 2 covers + 2 x 10 torii links + 3 echoes + 2 body + flash + 20 body phantoms.
    EXPECT_EQ(KovethDraws(frame), 24u + 4 + 6 + 2 + 2 + 20 + 1 + 2 + 20 + 3 + 2 + 1 + 20);

    SetOf(boss, "temp_x", PlayerX() + 3000);
    Step();
    EXPECT_EQ(KovethDraws(harness.Frame()), 0u);
}

TEST_F(KovethFrameStage, ItsDrawPlacesTheFakeOrbsToriiAndChainsAndShadesTheEchoesBodyAndPhantoms)
{
    Koveth(0);
    Step(50);
    const double x = RealOf(boss, "x"), y = RealOf(boss, "y");
    const struct
    {
        const char* variable;
        double value;
    } states[] = {
        // The body half blended to its other look (0.2 + 0.25 - cos 0 x 0.25).
        {"total_alpha", 1}, {"attack_00a", 0.2}, {"attack_00b", 0},
        {"nise_tama_l", 1}, {"nise_tama_r", 1}, {"nise_lx", x - 200}, {"nise_ly", y - 10},
        {"nise_rx", x + 200}, {"nise_ry", y - 30}, {"torii_alpha", 0.5}, {"attack_06b", 10},
        {"thunder_attack_on", 1}, {"thunder_count", 100},
        // Cross-fading phantoms at full opacity, their pulse at its top (0.2).
        {"new_old_switch", 1}, {"genei_alpha", 1}, {"genei_rot2", 90},
        // A hit's jolt that holds through the step.
        {"dmage_shockwave", 6}, {"shockwave_count", -5},
    };
    for (const auto& state : states)
        SetOf(boss, state.variable, state.value);
    Step();
    std::vector<std::vector<double>> draws;
    for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
    {
        std::vector<double> args;
        for (const auto& arg : call.args)
            args.push_back(arg.real);
        draws.push_back(args);
    }
    const std::vector<double> xs = TestInstanceArray(boss, VAR_afterarray_x);
    const std::vector<double> ys = TestInstanceArray(boss, VAR_afterarray_y);
    ASSERT_EQ(xs.size(), 21u);
    const double rot = RealOf(boss, "tama_rot");
    // (sprite, x, y, angle) of the fake orbs and the torii, half faded in and half lowered.
    std::vector<std::vector<double>> placed;
    size_t lastFake = 0, firstLink = draws.size(), fogged = 0;
    for (size_t i = 0; i < draws.size(); ++i)
    {
        const std::vector<double>& d = draws[i];
        if (d[0] == 582 || d[0] == 583) placed.push_back({d[0], d[2], d[3], d[6], d[8]});
        if (d[0] == 582) lastFake = i;
        if (d[0] == 585 && d[7] == 8421504 && firstLink == draws.size()) firstLink = i;
    }
    const std::vector<std::vector<double>> expectedPlaced = {
        {583, xs[10], ys[10] - 15 + 0.5 * 15, 0, 0.5},
        {582, x - 200, y - 10, 180 - rot, 1},
        {582, x + 200, y - 30, rot, 1},
    };
    EXPECT_EQ(placed, expectedPlaced);
    // The side chains hang from the side pieces, raised by the spread.
    ASSERT_LT(firstLink, draws.size());
    EXPECT_EQ(draws[firstLink][3], ys[20] + 5 + 48 + 40 - 10);
    // The thunder's flash on the side discs brightens with the charge (102 of 180).
    const double flash = 102.0 / 240 + 0.125 + std::sin(RealOf(boss, "animation") * 9 * M_PI / 180) * 0.125;
    for (const std::vector<double>& d : draws)
        if (d[0] == 588 && d[8] != RealOf(boss, "side_torii_alpha"))
        {
            ++fogged;
            EXPECT_NEAR(d[8], flash, 1e-6);
        }
    EXPECT_EQ(fogged, 2u);
    // After the fake orbs: three echoes fading with age, the body jolted by the hit, its other
    // look, then ten phantoms cross-fading from the one to the other.
    ASSERT_GE(draws.size(), lastFake + 1 + 3 + 2 + 20);
    const double echoes[] = {0.25, 0.5, 0.75};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(draws[lastFake + 1 + i][0], TestInstanceArray(boss, VAR_afterarray_index).at(12 - 4 * i)) << i;
        EXPECT_NEAR(draws[lastFake + 1 + i][8], 0.8 * echoes[i], 1e-9) << "echo " << i;
    }
    const std::vector<double>& body = draws[lastFake + 4];
    const std::vector<double>& other = draws[lastFake + 5];
    EXPECT_EQ(body[2], RealOf(boss, "x") + 6);
    EXPECT_NEAR(body[8], 0.8, 1e-9);
    EXPECT_EQ(other[0], 591);
    EXPECT_NEAR(other[8], 0.2, 1e-9);
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(i);
        const std::vector<double>& old = draws[lastFake + 6 + 2 * i];
        const std::vector<double>& fresh = draws[lastFake + 7 + 2 * i];
        EXPECT_EQ(old[0], body[0]);
        EXPECT_EQ(fresh[0], 591);
        EXPECT_NEAR(old[8], 0.2 * (1 - 0.1 * i), 1e-9);
        EXPECT_NEAR(fresh[8], 0.2 * 0.1 * i, 1e-9);
    }
}
TEST_F(KovethFrameStage, PatternFourFlashesCallsTheMirroredPairAndTheSidePiecesFadeInBehindTheTorii)
{
    Koveth(100);
    SetOf(boss, "attack_number00", 2);
    SetHud("boss_mode", 1);
    const int64_t first = harness.Frame() + 1;
    for (int step = 1; step <= 220; ++step)
    {
        Step();
        const int64_t frame = harness.Frame();
        ASSERT_EQ(RealOf(boss, "attack_number"), step < 220 ? 4 : 1) << step;
        ASSERT_EQ(RealOf(boss, "move_dis_y"), floorY - 150) << step;
        // The pattern keeps the gadget turn going: out and back, resting one step at 0.5.
        if (step == 82 || step == 83)
        {
            EXPECT_EQ(RealOf(boss, "gadget_rot_count"), step == 82 ? 0.5 : 1) << step;
        }
        ASSERT_EQ(RealOf(boss, "camera_vs"), step >= 10 && step < 220 ? 0 : 1) << step;
        ASSERT_EQ(RealOf(boss, "tama_visible"), step >= 10 ? 1 : 0) << "shown from the torii's tenth step, " << step;
        // The side pieces: their phantoms from the torii's 20th step, the pieces 40 counts later.
        const double counted = std::max(0, step - 19);
        ASSERT_EQ(RealOf(boss, "side_torii_count"), counted) << step;
        ASSERT_EQ(RealOf(boss, "side_genei_rot1"), counted) << "their phantoms turn with the count, " << step;
        ASSERT_NEAR(RealOf(boss, "side_genei_alpha"),
                    counted <= 40 ? std::min(1.0, counted * 0.05) : std::max(0.0, 1 - (counted - 40) * 0.01), 1e-9)
            << step;
        ASSERT_NEAR(RealOf(boss, "side_torii_alpha"), counted <= 40 ? 0 : std::min(1.0, (counted - 40) * 0.05),
                    1e-9)
            << step;
        if (step == 10)
        {
            EXPECT_EQ(RealOf(boss, "sprite_anim"), 572);
        }
        // Two flashes, ten steps apart.
        if (step == 19 || step == 29)
        {
            EXPECT_EQ(HudReal("flash_effect"), 0) << step;
        }
        if (step == 20 || step == 30)
        {
            EXPECT_EQ(HudReal("flash_effect"), 1) << step;
        }
        if (step == 30)
        {
            const std::vector<GameHarnessCall> made = MadeIn("salwe_nusa_9", frame);
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(made[0].args[0].real, ViewCentreX());
            EXPECT_EQ(made[0].args[1].real, RealOf(boss, "y"));
            EXPECT_EQ(SoundsBetween(frame, frame), std::vector<double>{8});
        }
        if (step == 59)
        {
            SetOf(boss, "move_dis_x", PlayerX() - 100);
        }
        if (step == 60)
        {
            EXPECT_EQ(RealOf(boss, "move_dis_x"), ViewCentreX());
        }
        if (step == 90)
        {
            const std::vector<GameHarnessCall> made = MadeIn("QVenemy_0_0g", frame);
            ASSERT_EQ(made.size(), 2u);
            EXPECT_EQ(made[0].args[0].real, ViewCentreX() + 160);
            EXPECT_EQ(made[1].args[0].real, ViewCentreX() - 160);
            EXPECT_EQ(made[0].args[1].real, floorY - 408);
            EXPECT_EQ(RealOf(static_cast<int32_t>(made[1].result.real), "set_dir"), 1);
        }
        if (step == 100)
        {
            EXPECT_EQ(SoundsBetween(frame, frame), (std::vector<double>{79, 79, 79}));
        }
        if (step == 130)
        {
            EXPECT_EQ(SoundsBetween(frame, frame), (std::vector<double>{44, 44, 44}));
        }
    }
    // The two heads, made together; each makes its five segments in its own first step.
    const std::vector<GameHarnessCall> chains = Made("QVenemy_0_0g");
    ASSERT_FALSE(chains.empty());
    size_t heads = 0;
    for (const GameHarnessCall& call : chains)
        heads += call.frame == chains[0].frame;
    EXPECT_EQ(heads, 2u);
    EXPECT_EQ(MadeIn("salwe_nusa_9", first).size(), 0u);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 596);
    EXPECT_EQ(RealOf(boss, "attack_02a"), 0);
    // Back at rest it waits 30 steps, then starts the cycle's next pattern (position 3: 3).
    // The mirrored pair is cleared first: its shots need the stage controller this stage lacks.
    for (const char* object : {"QVenemy_0_0g", "QVenemy_0_1h"})
        harness.DestroyAll(object);
    for (int step = 1; step <= 31; ++step)
    {
        Step();
        ASSERT_EQ(RealOf(boss, "attack_number"), step <= 30 ? 1 : 3) << step;
    }
}

TEST_F(KovethFrameStage, PatternFiveLaysFourLinesOfTalismansWithItsSoundAndReleasesThemAll)
{
    Koveth(100);
    SetOf(boss, "attack_number00", 4);
    SetHud("boss_mode", 1);
    std::vector<int64_t> soundClocks;
    for (int step = 1; step <= 190; ++step)
    {
        Step();
        const int64_t frame = harness.Frame();
        ASSERT_EQ(RealOf(boss, "attack_number"), step < 190 ? 5 : 1) << step;
        ASSERT_EQ(RealOf(boss, "move_dis_y"), floorY - 170) << step;
        ASSERT_EQ(RealOf(boss, "camera_vs"), step >= 10 && step < 160 ? 0 : 1) << step;
        const std::vector<double> sounds = SoundsBetween(frame, frame);
        if (std::find(sounds.begin(), sounds.end(), 169) != sounds.end()) soundClocks.push_back(step);
        if (step == 10)
        {
            EXPECT_EQ(RealOf(boss, "move_dis_x"), ViewCentreX());
        }
        if (step == 60)
        {
            EXPECT_EQ(RealOf(boss, "sprite_anim"), 571);
        }
        // A talisman per step on each growing line: two at once while two windows overlap.
        const size_t laid = MadeIn("QVenemy_0_1i", frame).size();
        const size_t growing = (step >= 100 && step < 119) + (step >= 110 && step < 129) +
                               (step >= 120 && step < 133) + (step >= 130 && step < 143);
        ASSERT_EQ(laid, growing) << step;
        const double heading = 350 * M_PI / 180;
        if (step == 132)
        {
            // Line 3's last (its 13th) hangs from the view's top, 25 pixels a talisman down.
            const std::vector<GameHarnessCall> made = MadeIn("QVenemy_0_1i", frame);
            ASSERT_EQ(made.size(), 2u);
            EXPECT_NEAR(made[0].args[0].real, ViewCentreX() + 296 + 300 * std::sin(heading), 1e-3) << "the game's degree factor";
            EXPECT_NEAR(made[0].args[1].real, HudReal("yy") + 300 * std::cos(heading), 1e-3);
            EXPECT_EQ(made[0].args[2].real, 300);
            EXPECT_NEAR(std::fmod(RealOf(static_cast<int32_t>(made[0].result.real), "image_angle"), 360), 19.2, 1e-4);
            EXPECT_NEAR(made[1].args[0].real, ViewCentreX() - 296 + 50 * std::sin(10 * M_PI / 180), 1e-3)
                << "line 4's third";
        }
        if (step == 100)
        {
            const std::vector<GameHarnessCall> made = MadeIn("QVenemy_0_1i", frame);
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(made[0].args[0].real, ViewCentreX() - 128);
            EXPECT_EQ(made[0].args[1].real, floorY + 25);
        }
        if (step == 159)
        {
            for (int32_t talisman : Instances("QVenemy_0_1i"))
                ASSERT_NE(RealOf(talisman, "ohuda_on"), 1);
        }
    }
    EXPECT_EQ(Made("QVenemy_0_1i").size(), 64u);
    for (int32_t talisman : Instances("QVenemy_0_1i"))
        EXPECT_EQ(RealOf(talisman, "ohuda_on"), 1);
    std::vector<int64_t> expected;
    for (int64_t clock = 101; clock <= 141; clock += 4)
        expected.push_back(clock);
    EXPECT_EQ(soundClocks, expected);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 596);
    for (const char* count : {"attack_03a", "attack_03b", "attack_03c", "attack_03d", "attack_03e"})
        EXPECT_EQ(RealOf(boss, count), 0) << count;
    EXPECT_EQ(RealOf(boss, "attack_03f"), -1) << "the sound timer carries over";
}

TEST_F(KovethFrameStage, PatternEightArmsTheThunderSpreadsItsSidePiecesAndSweepsTowardsThePlayer)
{
    // The player right of the arena's middle: the boss takes its place 128 pixels left of her,
    // then sweeps right (she is right of it at clock 90).
    Koveth(-300);
    SetOf(boss, "x_set_left", PlayerX() - 800);
    SetOf(boss, "x_set_right", PlayerX() + 400);
    SetOf(boss, "attack_number00", 5);
    SetOf(boss, "appearance", 1); // past its entry, which would steer it to the view's centre
    SetHud("boss_mode", 1);
    std::vector<int64_t> sweepSounds;
    std::vector<int> strongShakes;
    const int64_t before = harness.Frame();
    int64_t sweepStart = 0;
    for (int step = 1; step <= 310; ++step)
    {
        harness.Set("scroll", "vertical_shake", 0);
        Step();
        const int64_t frame = harness.Frame();
        if (step == 90) sweepStart = frame;
        ASSERT_EQ(RealOf(boss, "attack_number"), step < 310 ? 8 : 1) << step;
        // Its own light shakes after the start are of strength 1; the strike's is 5.
        const double shake = std::fabs(harness.Get("scroll", "vertical_shake").real);
        if (shake >= 3 * 0.85 - 1e-9) strongShakes.push_back(step);
        if (step == 90)
        {
            EXPECT_GE(shake, 5 * 0.85 - 1e-9);
        }
        const double spread = RealOf(boss, "attack_06b");
        const double expectedSpread = step < 10    ? 0
                                      : step < 90  ? std::min(64, (step - 9) * 4)
                                      : step < 290 ? std::max(-32, 64 - (step - 89))
                                      : step < 310 ? std::min(0, -32 + (step - 289) * 2)
                                                   : 0;
        ASSERT_EQ(spread, expectedSpread) << step;
        if (step == 1)
        {
            EXPECT_EQ(RealOf(boss, "thunder_attack_on"), 1);
        }
        if (step == 89)
        {
            // The spread lifts the side pieces as it pushes them out.
            const std::vector<double> ys = TestInstanceArray(boss, VAR_afterarray_y);
            EXPECT_EQ(RealOf(boss, "sb_y"), ys.at(20) + 9 + 48 - 64);
            const std::vector<double> xs = TestInstanceArray(boss, VAR_afterarray_x);
            EXPECT_EQ(RealOf(boss, "sb_lx"), xs.at(20) - 100 - 64);
            EXPECT_EQ(RealOf(boss, "sb_rx"), xs.at(20) + 100 + 64);
        }
        if (step == 10)
        {
            EXPECT_EQ(RealOf(boss, "move_dis_x"), PlayerX() - 128);
            EXPECT_EQ(RealOf(boss, "move_dis_y"), floorY - 140);
        }
        if (step == 90)
        {
            EXPECT_EQ(MadeIn("QVenemy_0_1e", frame).size(), 4u) << "the strike comes with the sweep";
            EXPECT_EQ(RealOf(boss, "attack_06c"), 0);
        }
        if (step >= 90 && step < 290)
        {
            ASSERT_GT(RealOf(boss, "move_dis_x"), RealOf(boss, "x") + 80) << "the target runs ahead, " << step;
            ASSERT_EQ(RealOf(boss, "move_dis_y"), floorY - 190) << step;
        }
        if (step >= 290)
        {
            ASSERT_EQ(RealOf(boss, "move_dis_y"), floorY - 150) << step;
        }
        const std::vector<double> sounds = SoundsBetween(frame, frame);
        if (std::find(sounds.begin(), sounds.end(), 53) != sounds.end()) sweepSounds.push_back(step);
    }
    // The strike's own thunder at 90, then the sweep's every 20 steps from clock 109 to 269.
    std::vector<int64_t> expected = {90};
    for (int64_t clock = 109; clock < 270; clock += 20)
        expected.push_back(clock);
    EXPECT_EQ(sweepSounds, expected);
    // The sweep shakes the view every fifth step while it thunders.
    std::vector<int> expectedShakes;
    for (int step = 90; step < 270; step += 5)
        expectedShakes.push_back(step);
    EXPECT_EQ(strongShakes, expectedShakes);
    // And it keeps the crackling loop asked for from the audio manager.
    const std::vector<double> early = SoundsBetween(before + 1, sweepStart - 1);
    const std::vector<double> sweeping = SoundsBetween(sweepStart, harness.Frame());
    EXPECT_EQ(std::count(early.begin(), early.end(), 20), 0);
    EXPECT_NE(std::find(sweeping.begin(), sweeping.end(), 20), sweeping.end());
    // The target 96 ahead draws it along at about 1.9 pixels a step, past the player.
    EXPECT_GT(RealOf(boss, "temp_x"), PlayerX() + 150) << "the sweep ran right";
    for (const char* state : {"attack_06a", "attack_06c", "attack_06d", "attack_06e"})
        EXPECT_EQ(RealOf(boss, state), 0) << state;
}

TEST_F(KovethFrameStage, PatternEightWithThePlayerLeftOfTheMiddleTakesItsPlaceRightOfHerAndSweepsLeft)
{
    Koveth(300);
    SetOf(boss, "x_set_left", PlayerX() - 400);
    SetOf(boss, "x_set_right", PlayerX() + 800);
    SetOf(boss, "attack_number00", 5);
    SetOf(boss, "appearance", 1);
    SetHud("boss_mode", 1);
    for (int step = 1; step <= 310; ++step)
    {
        Step();
        ASSERT_EQ(RealOf(boss, "attack_number"), step < 310 ? 8 : 1) << step;
        if (step == 10)
        {
            EXPECT_EQ(RealOf(boss, "move_dis_x"), PlayerX() + 128);
            EXPECT_EQ(RealOf(boss, "move_dis_y"), floorY - 140);
        }
        if (step == 90)
        {
            EXPECT_EQ(RealOf(boss, "attack_06c"), 1) << "she is left of it";
        }
        if (step >= 90 && step < 290)
        {
            ASSERT_LT(RealOf(boss, "move_dis_x"), RealOf(boss, "x") - 80) << "the target runs ahead, " << step;
        }
    }
    EXPECT_LT(RealOf(boss, "temp_x"), PlayerX() - 150) << "the sweep ran left";
}

TEST_F(KovethFrameStage, PatternSixCallsUpAndDismissesTwoRingsAndPatternSevenThrowsTwelveFireTalismans)
{
    Koveth(100);
    SetOf(boss, "attack_number00", 7);
    SetOf(boss, "appearance", 1);
    SetOf(boss, "enemy_hp", 3000);
    SetHud("boss_mode", 1);
    for (int step = 1; step <= 620; ++step)
    {
        Step();
        const int64_t frame = harness.Frame();
        ASSERT_EQ(RealOf(boss, "attack_number"), step < 620 ? 6 : 1) << step;
        if (step == 30)
        {
            EXPECT_EQ(RealOf(boss, "sprite_anim"), 593);
            EXPECT_EQ(RealOf(boss, "move_dis_y"), floorY - 190);
        }
        if (step == 60)
        {
            const double inner = harness.ObjectIndex("QVenemy_0_1j"), outer = harness.ObjectIndex("QVenemy_0_1k");
            std::vector<std::pair<double, double>> order; // (object, number)
            for (const GameHarnessCall& call : CallsIn("instance_create_depth", frame))
            {
                if (call.args[3].real != inner && call.args[3].real != outer) continue;
                const int32_t piece = static_cast<int32_t>(call.result.real);
                order.emplace_back(call.args[3].real, RealOf(piece, "number"));
                EXPECT_EQ(call.args[0].real, RealOf(boss, "x"));
                EXPECT_EQ(call.args[2].real, RealOf(boss, "depth") - 10);
                EXPECT_EQ(RealOf(piece, "image_xscale"), 0);
                EXPECT_EQ(RealOf(piece, "image_yscale"), 0);
                EXPECT_EQ(RealOf(piece, "master_ob"), boss);
            }
            std::vector<std::pair<double, double>> expected;
            for (int i = 0; i < 8; ++i)
            {
                if (i < 6) expected.emplace_back(inner, i);
                expected.emplace_back(outer, i);
            }
            EXPECT_EQ(order, expected);
            const std::vector<double> sounds = SoundsBetween(frame, frame);
            EXPECT_NE(std::find(sounds.begin(), sounds.end(), 21), sounds.end());
        }
        if (step == 600)
        {
            for (const char* ring : {"QVenemy_0_1j", "QVenemy_0_1k"})
                for (int32_t piece : Instances(ring))
                    EXPECT_EQ(RealOf(piece, "end_on"), 1) << ring;
            EXPECT_EQ(RealOf(boss, "move_dis_y"), floorY - 150);
        }
    }
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 596);
    EXPECT_EQ(RealOf(boss, "attack_04a"), 0);

    // Pattern 7, the player left of the boss: the row lands from the arena's left bound - 32.
    ChooseNext(8);
    SetOf(boss, "temp_x", PlayerX() + 200);
    std::vector<int> throws;
    std::vector<double> landings;
    for (int step = 1; step <= 414; ++step)
    {
        Step();
        ASSERT_EQ(RealOf(boss, "attack_number"), step < 414 ? 7 : 1) << step;
        ASSERT_EQ(RealOf(boss, "move_dis_x"), ViewCentreX()) << step;
        for (const GameHarnessCall& call : MadeIn("salwe_kaen_ohuda", harness.Frame()))
        {
            throws.push_back(step);
            EXPECT_EQ(call.args[2].real, RealOf(boss, "depth") - 50);
            const int32_t talisman = static_cast<int32_t>(call.result.real);
            if (Alive(talisman))
            {
                landings.push_back(RealOf(talisman, "end_x"));
                EXPECT_EQ(RealOf(talisman, "y_set_bottom"), floorY);
            }
        }
        if (step == 10)
        {
            EXPECT_EQ(RealOf(boss, "attack_05d"), 0);
        }
    }
    std::vector<int> expectedThrows;
    std::vector<double> expectedLandings;
    for (int k = 0; k < 12; ++k)
    {
        expectedThrows.push_back(40 + 27 * k);
        expectedLandings.push_back(RealOf(boss, "x_set_left") - 32 + 112 * k);
    }
    EXPECT_EQ(throws, expectedThrows);
    EXPECT_EQ(landings, expectedLandings);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 596);
    for (const char* state : {"attack_05a", "attack_05b", "attack_05c", "attack_05d"})
        EXPECT_EQ(RealOf(boss, state), 0) << state;

    // The player right of the boss: the row lands from the arena's right bound + 32.
    ChooseNext(8);
    SetOf(boss, "temp_x", PlayerX() - 200);
    Step(40);
    EXPECT_EQ(RealOf(boss, "attack_05d"), 1);
    const std::vector<GameHarnessCall> fromRight = MadeIn("salwe_kaen_ohuda", harness.Frame());
    ASSERT_EQ(fromRight.size(), 1u);
    const int32_t first = static_cast<int32_t>(fromRight[0].result.real);
    ASSERT_TRUE(Alive(first));
    EXPECT_EQ(RealOf(first, "end_x"), RealOf(boss, "x_set_right") + 32);
}

TEST_F(KovethFrameStage, PatternTwoThrowsItsGridOfTargetsReleasesTheRollersAndCalmsDownAfterTheRecall)
{
    // Past its entry and with its orbs placed by the draw; the fight's first pattern is 2.
    Koveth(100);
    SetOf(boss, "appearance", 1);
    Step(30);
    SetHud("boss_mode", 1);
    const double left = HudReal("xx"), top = HudReal("yy");
    std::vector<std::pair<double, double>> cells;
    std::vector<int> rollers;
    for (int step = 1; step <= 200; ++step)
    {
        Step();
        const int64_t frame = harness.Frame();
        ASSERT_EQ(RealOf(boss, "attack_number"), 2) << step;
        if (step == 1)
        {
            EXPECT_EQ(RealOf(boss, "tama_visible"), 0);
            EXPECT_EQ(RealOf(boss, "nise_tama_l"), 1);
            EXPECT_EQ(RealOf(boss, "nise_lx"), RealOf(boss, "tama_lx"));
            EXPECT_EQ(RealOf(boss, "nise_rx"), RealOf(boss, "tama_rx"));
            EXPECT_EQ(RealOf(boss, "nise_ry"), RealOf(boss, "tama_ry"));
        }
        ASSERT_EQ(RealOf(boss, "camera_vs"), step > 50 ? 0 : 1) << step;
        // The look's pulse turns 9 degrees a step, kept within a turn.
        ASSERT_GE(RealOf(boss, "attack_00b"), 0) << step;
        ASSERT_LT(RealOf(boss, "attack_00b"), 360) << step;
        for (const GameHarnessCall& call : MadeIn("QVenemy_0_1b", frame))
        {
            const int32_t target = static_cast<int32_t>(call.result.real);
            cells.emplace_back((RealOf(target, "end_x") - left - 176) / 32, (RealOf(target, "end_y") - top - 136) / 32);
            EXPECT_EQ(RealOf(target, "image_xscale"), 0.5);
            EXPECT_EQ(RealOf(target, "image_yscale"), 0.5);
            const std::vector<double> sounds = SoundsBetween(frame, frame);
            EXPECT_NE(std::find(sounds.begin(), sounds.end(), 169), sounds.end()) << "each throw sounds";
            EXPECT_EQ(call.args[0].real, RealOf(boss, "x"));
            EXPECT_EQ((step - 51) % 3, 0) << "a target every third step from the main phase's first";
        }
        for (const GameHarnessCall& call : MadeIn("QVenemy_0_1c", frame))
        {
            rollers.push_back(step);
            const int32_t roller = static_cast<int32_t>(call.result.real);
            const bool right = rollers.size() == 1;
            EXPECT_EQ(call.args[0].real, left + (right ? 560 : 80));
            EXPECT_EQ(call.args[1].real, top + 120);
            EXPECT_EQ(RealOf(roller, "set_number"), right ? 0 : 1);
            EXPECT_EQ(RealOf(roller, "x_velo"), right ? 2.2 : -2.2);
            EXPECT_EQ(RealOf(boss, right ? "nise_tama_r" : "nise_tama_l"), 0);
        }
    }
    std::vector<std::pair<double, double>> expectedCells;
    for (int e = 0; e < 3; ++e)
        for (int d = 0; d < 10; ++d)
            if (e > 0 || d < 3 || d > 6) expectedCells.emplace_back(d, e);
    EXPECT_EQ(cells, expectedCells);
    // The release timer counts from the step of the 26th throw (step 126) on.
    EXPECT_EQ(rollers, (std::vector<int>{135, 145}));
    EXPECT_NEAR(RealOf(boss, "nise_lx"), left + 80, 1) << "the fake orbs glided to the view's edges";
    EXPECT_NEAR(RealOf(boss, "nise_rx"), left + 560, 1);
    EXPECT_NEAR(RealOf(boss, "nise_ry"), top + 120, 1);

    // A roller that has counted its end out is recalled with the other one.
    SetOf(harness.FirstInstance("QVenemy_0_1c"), "end_count", 60);
    Step();
    EXPECT_TRUE(Instances("QVenemy_0_1c").empty());
    EXPECT_EQ(RealOf(boss, "tama_visible"), 1);
    EXPECT_EQ(RealOf(boss, "camera_vs"), 1);
    EXPECT_EQ(RealOf(boss, "move_dis_x"), PlayerX());
    int closing = 1;
    while (RealOf(boss, "attack_number") == 2 && closing < 100)
    {
        Step();
        ++closing;
    }
    EXPECT_EQ(closing, 50) << "the fade runs out over 50 steps, the recall's included";
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 596);
    // All its state is cleared, the grid's column and row too, for its next play.
    for (const char* state : {"attack_00a", "attack_00b", "attack_00c", "attack_00d", "attack_00e", "attack_00f",
                              "attack_00g", "attack_00h", "attack_00i", "attack_00k"})
        EXPECT_EQ(RealOf(boss, state), 0) << state;
}

TEST_F(KovethFrameStage, PatternThreeOpensFourWarpHolesFiresPairsThroughThemAndAdvancesItsVariant)
{
    Koveth(-100);
    SetOf(boss, "appearance", 1);
    Step(30);
    SetOf(boss, "attack_number00", 1);
    SetHud("boss_mode", 1);
    std::vector<int> pairs;
    int32_t holes[4] = {NOONE, NOONE, NOONE, NOONE};
    double f80 = 0;
    for (int step = 1; step <= 350; ++step)
    {
        harness.Set("scroll", "vertical_shake", 0);
        Step();
        const int64_t frame = harness.Frame();
        ASSERT_EQ(RealOf(boss, "attack_number"), step < 350 ? 3 : 1) << step;
        if (step == 10)
        {
            // The player exactly at the arena's middle: the second rule wins, 128 right of her.
            EXPECT_EQ(RealOf(boss, "move_dis_x"), PlayerX() + 128);
            EXPECT_EQ(RealOf(boss, "move_dis_y"), floorY - 170);
            EXPECT_EQ(RealOf(boss, "attack_01c"), 120);
            EXPECT_EQ(RealOf(boss, "attack_01d"), 64);
        }
        if (step == 80)
        {
            const std::vector<GameHarnessCall> made = MadeIn("salwe_warphole", frame);
            ASSERT_EQ(made.size(), 4u);
            for (int i = 0; i < 4; ++i)
            {
                holes[i] = static_cast<int32_t>(made[i].result.real);
                EXPECT_EQ(made[i].args[2].real, RealOf(boss, "depth") - 10) << i;
            }
            EXPECT_EQ(RealOf(boss, "hole_l2"), holes[0]);
            EXPECT_EQ(RealOf(boss, "hole_r2"), holes[1]);
            EXPECT_EQ(RealOf(holes[2], "exit_ob"), holes[0]) << "the left entry leads to the left exit";
            EXPECT_EQ(RealOf(holes[3], "exit_ob"), holes[1]);
            const double f = RealOf(boss, "attack_01f");
            EXPECT_EQ(f, RealOf(boss, "x") < PlayerX() ? 85 : -85);
            EXPECT_EQ(RealOf(holes[0], "set_dir"), f);
            f80 = f;
            // Variant 0: the exit holes 32 pixels from the side pieces' middle, a quarter turn
            // either side of the heading (the side pieces as the previous draw placed them).
            const double middle = (RealOf(boss, "sb_lx") + RealOf(boss, "sb_rx")) / 2, sy = RealOf(boss, "sb_y");
            for (int side = 0; side < 2; ++side)
            {
                const double a = (side == 0 ? f - 90 : f + 90) * M_PI / 180;
                EXPECT_NEAR(RealOf(holes[side], "x"), middle + 32 * std::sin(a), 5) << side;
                EXPECT_NEAR(RealOf(holes[side], "y"), sy + 32 * std::cos(a), 5) << side;
            }
            EXPECT_EQ(RealOf(boss, "sprite_anim"), 590);
            EXPECT_EQ(RealOf(boss, "attack_01b"), 1) << "the boss right of the player";
        }
        const std::vector<GameHarnessCall> shots = MadeIn("QVenemy_0_0f", frame);
        if (!shots.empty())
        {
            pairs.push_back(step);
            ASSERT_EQ(shots.size(), 2u);
            const std::vector<double> sounds = SoundsBetween(frame, frame);
            EXPECT_NE(std::find(sounds.begin(), sounds.end(), 9), sounds.end()) << step;
            EXPECT_GE(std::fabs(harness.Get("scroll", "vertical_shake").real), 2 * 0.85 - 1e-9) << step;
            EXPECT_NEAR(shots[0].args[0].real, RealOf(boss, "tama_rx"), 3) << "at the orb, a draw behind";
            EXPECT_EQ(shots[0].args[2].real, RealOf(boss, "depth") - 20);
            EXPECT_EQ(RealOf(static_cast<int32_t>(shots[0].result.real), "set_dir"), 120);
            EXPECT_EQ(RealOf(static_cast<int32_t>(shots[0].result.real), "target"), holes[3]);
            EXPECT_EQ(RealOf(static_cast<int32_t>(shots[1].result.real), "set_dir"), -120);
            EXPECT_EQ(RealOf(static_cast<int32_t>(shots[1].result.real), "target"), holes[2]);
        }
        if (step >= 80 && step < 310)
        {
            // The entry holes follow the orbs (as the previous draw placed them, a step behind);
            // the exit holes never go below the floor line.
            ASSERT_NEAR(RealOf(holes[3], "x"), RealOf(boss, "tama_rx") + 64 * std::sin(120 * M_PI / 180), 5) << step;
            ASSERT_NEAR(RealOf(holes[2], "x"), RealOf(boss, "tama_lx") - 64 * std::sin(120 * M_PI / 180), 5) << step;
            ASSERT_LE(RealOf(holes[0], "y"), floorY + 1e-9);
        }
        // From mark 150 the boss drifts on towards the player's side it noted at mark 80.
        if (step >= 150 && step < 310)
        {
            ASSERT_EQ(RealOf(boss, "move_dis_x"), RealOf(boss, "x") - 48) << step;
            // Variant 0's heading turns a degree a step away from the player's side, and the
            // exit holes follow it (taking it before the step's turn).
            const double turn = f80 > 0 ? -1 : 1;
            ASSERT_EQ(RealOf(boss, "attack_01f"), f80 + (step - 149) * turn) << step;
            ASSERT_EQ(RealOf(holes[0], "set_dir"), f80 + (step - 150) * turn) << step;
            ASSERT_EQ(RealOf(holes[1], "set_dir"), f80 + (step - 150) * turn) << step;
        }
    }
    std::vector<int> expectedPairs;
    for (int step = 130; step < 310; step += 11)
        expectedPairs.push_back(step);
    EXPECT_EQ(pairs, expectedPairs);
    for (int32_t hole : holes)
    {
        if (Alive(hole))
        {
            EXPECT_EQ(RealOf(hole, "end_on"), 1);
        }
    }
    for (const char* hole : {"hole_l1", "hole_r1", "hole_l2", "hole_r2"})
        EXPECT_EQ(RealOf(boss, hole), -1) << hole;
    for (const char* state : {"attack_01a", "attack_01b", "attack_01c", "attack_01d", "attack_01e", "attack_01f", "attack_01h"})
        EXPECT_EQ(RealOf(boss, state), 0) << state;
    EXPECT_EQ(RealOf(boss, "attack_01g"), 1) << "the next play uses variant 1";
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 596);

    // Variant 1: from mark 150 the exit holes beside the side pieces move out and up.
    ChooseNext(1);
    Step(200);
    const double f = RealOf(boss, "attack_01f");
    EXPECT_EQ(f, 25.5);
    EXPECT_EQ(RealOf(boss, "attack_01d"), 96 + 25.5 / 2) << "the entry holes move down from the orbs";
    EXPECT_NEAR(RealOf(static_cast<int32_t>(RealOf(boss, "hole_l2")), "y"), RealOf(boss, "sb_y") + 48 - f, 5);
    EXPECT_NEAR(RealOf(static_cast<int32_t>(RealOf(boss, "hole_r2")), "y"), RealOf(boss, "sb_y") + 48 - f, 5);
    EXPECT_NEAR(RealOf(static_cast<int32_t>(RealOf(boss, "hole_l2")), "x"), RealOf(boss, "sb_lx") - 64 - f, 5);
    EXPECT_NEAR(RealOf(static_cast<int32_t>(RealOf(boss, "hole_r2")), "x"), RealOf(boss, "sb_rx") + 64 + f, 5);
    // Their heading turns towards the player by 0.4 degrees a step from mark 150.
    for (const char* hole : {"hole_l2", "hole_r2"})
    {
        const double dir = std::fmod(RealOf(static_cast<int32_t>(RealOf(boss, hole)), "set_dir") + 720, 360);
        EXPECT_NEAR(std::min(dir, 360 - dir), 51 * 0.4, 1e-6) << hole;
    }
    // Aimed 32 pixels above her feet, the left exit is still turning at its last mark, 309.
    Step(109);
    ASSERT_EQ(RealOf(boss, "attack_01a"), 309);
    EXPECT_NEAR(RealOf(static_cast<int32_t>(RealOf(boss, "hole_l2")), "set_dir"), 160 * 0.4, 1e-6);
    Step(41);
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    EXPECT_EQ(RealOf(boss, "attack_01g"), 2);

    // Variant 2: the exit holes open on the floor line, heading out to either side.
    ChooseNext(1);
    Step(80);
    ASSERT_EQ(RealOf(boss, "attack_01a"), 80);
    const int32_t left = static_cast<int32_t>(RealOf(boss, "hole_l2"));
    const int32_t right = static_cast<int32_t>(RealOf(boss, "hole_r2"));
    EXPECT_EQ(RealOf(left, "y"), floorY - 8);
    EXPECT_EQ(RealOf(left, "set_dir"), -90);
    EXPECT_EQ(RealOf(right, "set_dir"), 90);
    EXPECT_NEAR(RealOf(right, "x"), RealOf(boss, "sb_rx") + 128, 5);
    // From mark 150 they close in along the floor by 1.5 a step; the entry holes draw in to
    // the orbs by 0.5.
    Step(120);
    EXPECT_EQ(RealOf(boss, "attack_01f"), 51 * 1.5);
    EXPECT_EQ(RealOf(boss, "attack_01d"), 128 - 51 * 0.5);
    EXPECT_NEAR(RealOf(left, "x"), RealOf(boss, "sb_lx") - 128 + 51 * 1.5, 5);
    EXPECT_NEAR(RealOf(right, "x"), RealOf(boss, "sb_rx") + 128 - 51 * 1.5, 5);
    Step(150);
    EXPECT_EQ(RealOf(boss, "attack_01g"), 0) << "variant 2 wraps to 0";
}

} // namespace
#endif
