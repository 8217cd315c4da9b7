// The fighter boss on the time-stop stage: its record, the debug flag and the regrowth of its
// magic points; the entrance flight and landing with its wave, the wait and the fight's start;
// the defeat with its hand-over, in a time stop too; the after-images and the hit flash of its
// Draw; the walking phase's walks, at normal speed and in slow mode; the guard raised,
// blocking, timing out and broken; and the rotation through a whole fight (its four attacks
// are tested on their own).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "tests/game/objects/enemies/FighterBossStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double PEMRITH_WHITE = 16777215;

class PemrithBossStage : public FighterBossStage
{
  protected:
    void SetUp() override { BootPemrith(); }

    // The boss's draws in the frame: its after-images (the fading draws right before its body),
    // its body and, during the flash, the body again; empty when its body is not drawn.
    std::vector<GameHarnessCall> BossDraws(int64_t frame)
    {
        const std::vector<GameHarnessCall> calls = CallsIn("draw_sprite_ext", frame);
        const double x = BossReal("x") + BossReal("dmage_shockwave");
        size_t body = calls.size();
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].args[0].real >= 269 && calls[i].args[0].real <= 282 && calls[i].args[2].real == x &&
                calls[i].args[8].real == 1)
            {
                body = i;
                break;
            }
        if (body == calls.size()) return {};
        size_t first = body;
        while (first > 0 && body - first < 3 && calls[first - 1].args[8].real < 1)
            --first;
        size_t last = body + 1;
        if (last < calls.size() && calls[last].args[2].real == x && calls[last].args[0].real == calls[body].args[0].real)
            ++last;
        return std::vector<GameHarnessCall>(calls.begin() + first, calls.begin() + last);
    }
    double Table(GameVariable var, int row, int column)
    {
        CInstance* self = Instance_FindByID(boss);
        return self ? Game_Element(Game_Var(self, var), Game_Index(row, column)).Real() : -1;
    }
    // Runs the boss's steps until its clock reads `mark` (at most `budget` steps).
    void RunClockTo(const char* clock, double mark, int budget = 400)
    {
        harness.RunUntil(
            [&]
            {
                KeepPlayerWell();
                return BossReal(clock) >= mark;
            },
            budget, std::string(clock) + " reaching its mark");
    }
    // A thrown weapon of the player at (x, y) flying along `dir`.
    int32_t Thrown(const char* object, double x, double y, double dir)
    {
        const int32_t weapon = harness.Create(object, x, y);
        SetOf(weapon, "dir", dir);
        return weapon;
    }
};

TEST_F(PemrithBossStage, TheCreateSetsItsRecordAndTheDebugFlagOneHitPoint)
{
    Boss(1000, STANDING_Y);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 1000},        {"enemy_id", 8},          {"enemy_atk", 13},         {"experience", 100},
        {"invincible", 0},         {"damage_flash", 0},      {"dmage_shockwave", 0},    {"image_blend", PEMRITH_WHITE},
        {"appearance", 0},         {"appearance_count", 60}, {"message_interval", 0},   {"sprite_stand", 281},
        {"sprite_run", 280},       {"sprite_attack", 269},   {"sprite_attack_tame", 270}, {"sprite_jump", 276},
        {"sprite_rising", 279},    {"sprite_kick", 277},     {"sprite_dash", 271},      {"sprite_gurd", 273},
        {"sprite_jump_shot", 282}, {"sprite_falling", 272},  {"sprite_landing", 278},   {"sprite_big_shot", 274},
        {"sprite_big_shot_tame", 275}, {"attack_number", 0}, {"attack_number00", 0},    {"hp_temp", 1000},
        {"damage_count", 0},       {"gurad_mode", 0},        {"sprite_anim", 281},      {"anim", 281},
        {"temp_anim", 281},        {"bosslash_mode", 0},     {"speed_clear", 0},        {"hp_herf_message", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BossReal(c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(boss, "enemy_name"), GameHarnessValue("pemrith"));
    EXPECT_GE(BossReal("enemy_mp"), 8);
    EXPECT_LE(BossReal("enemy_mp"), 10);
    EXPECT_GE(BossReal("sound_range"), 10);
    EXPECT_LE(BossReal("sound_range"), 20);
    for (GameVariable history :
         {VAR_afterarray_index, VAR_afterarray_image, VAR_afterarray_x, VAR_afterarray_y, VAR_afterarray_xscale})
        EXPECT_EQ(TestInstanceArray(boss, history), std::vector<double>{0});
    const double loops[3][3] = {{277, 4, 15}, {270, 2, 10}, {274, 6, 20}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(Table(VAR_animloop, row, column), loops[row][column]) << row << "," << column;
    const double chains[2][2] = {{278, 281}, {269, 281}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(Table(VAR_animchan, row, column), chains[row][column]) << row << "," << column;
    harness.Destroy(boss);

    harness.SetGlobal("boss_hp1", 1);
    Boss(1000, STANDING_Y);
    EXPECT_EQ(BossReal("enemy_hp"), 1);
    EXPECT_EQ(BossReal("hp_temp"), 1);
    harness.SetGlobal("boss_hp1", 0);

    // Magic points drawn below 4 grow back by 0.005 a step, up to just past 4.
    SetBoss("enemy_mp", 3.992);
    Step();
    EXPECT_NEAR(BossReal("enemy_mp"), 3.997, 1e-9);
    Step(2);
    EXPECT_NEAR(BossReal("enemy_mp"), 4.002, 1e-9);
}

TEST_F(PemrithBossStage, ItFliesInForSixtyStepsLandsWithAWaveAndWaitsForTheFight)
{
    // Water in the view, made first so that it has its surface before the boss stirs it.
    // Its springs 2 pixels apart: 65 points, so the spring three from the right end is there.
    const int32_t water = harness.Create("water_ob", 700, 1000, 500);
    SetOf(water, "xscale", 2);
    SetOf(water, "wave_scale", 2);
    Step();
    ASSERT_EQ(TestInstanceArray(water, VAR_suimen_power).size(), 65u);
    Boss(0, 0);
    for (int step = 1; step <= 60; ++step)
    {
        Step();
        const double left = 60 - step;
        ASSERT_EQ(BossReal("x"), ARENA_RIGHT - 528 + 14 * left) << step;
        ASSERT_EQ(BossReal("y"), STANDING_Y - 7 * left) << step;
        ASSERT_EQ(BossReal("depth"), PlayerReal("depth") + 10) << step;
        if (step < 60)
        {
            ASSERT_EQ(BossReal("appearance"), 0) << step;
            ASSERT_EQ(BossReal("sprite_index"), 277) << step << ": the kick pose";
        }
    }
    const int64_t landing = harness.Frame();
    EXPECT_EQ(BossReal("appearance"), 1);
    EXPECT_EQ(BossReal("sprite_index"), 278);
    EXPECT_EQ(PlayerReal("fighting_pose"), 1);
    EXPECT_TRUE(SoundIn(16, landing));
    EXPECT_TRUE(SoundIn(36, landing)) << "the splash";
    EXPECT_NEAR(std::fabs(Shake()), 6, 1.0);
    const std::vector<GameHarnessCall> dust = MadeIn("sunabokori_ob", landing);
    ASSERT_EQ(dust.size(), 2u);
    EXPECT_EQ(dust[0].args[0].real, 572 + 32);
    EXPECT_EQ(dust[1].args[0].real, 572 - 32);
    EXPECT_EQ(dust[0].args[1].real, STANDING_Y + 32);
    EXPECT_EQ(RealOf(static_cast<int32_t>(dust[0].result.real), "image_xscale"), 1);
    EXPECT_EQ(RealOf(static_cast<int32_t>(dust[1].result.real), "image_xscale"), -1);
    const std::vector<GameHarnessCall> drops = MadeIn("mizushibuki_collision", landing);
    ASSERT_EQ(drops.size(), 14u);
    for (size_t i = 0; i < drops.size(); ++i)
    {
        EXPECT_EQ(drops[i].args[0].real, i < 7 ? 700 : 700 + 128) << i;
        EXPECT_EQ(RealOf(static_cast<int32_t>(drops[i].result.real), "velo_X"), i < 7 ? 1 : -1) << i;
    }
    // Both ends are lifted by 4, 3 points in from each end, and faded by the water's step.
    const std::vector<double> lifted = TestInstanceArray(water, VAR_suimen_power);
    EXPECT_LE(lifted.at(3), -4 * 0.98);
    EXPECT_LE(lifted.at(2 * 32 - 3), -4 * 0.98);
    EXPECT_GE(BossReal("damage_count"), 30) << "ready to guard by the landing";
    EXPECT_EQ(BossReal("speed_clear"), 60);

    // It waits, counting the steps since the landing, until the HUD's fight is on.
    Step(30);
    EXPECT_EQ(BossReal("message_interval"), 30);
    EXPECT_EQ(BossReal("attack_number"), 0);
    EXPECT_EQ(BossReal("x"), 572) << "it does not walk while waiting";
    SetHud("boss_mode", 1);
    Step();
    EXPECT_EQ(BossReal("attack_number"), 1);
    EXPECT_EQ(BossReal("attack_00a"), 1) << "the walking phase runs in the same step";
}

TEST_F(PemrithBossStage, TheDefeatRunsInATimeStopHandsOverAndSendsTheQuickAchievementWithinSixHundred)
{
    harness.SetGlobal("steam_api", 1);
    CInstance* none = nullptr;
    Game_Global(VAR_steam_ach) = Game_Array(none, none, "");
    // A defeat while time is stopped, after 601 steps of the fight: no achievement (and, with
    // no experience given, no level-up holding the game).
    FightingBoss(1000);
    SetBoss("experience", 0);
    Step();
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    const double cleared = BossReal("speed_clear");
    Step();
    EXPECT_EQ(BossReal("speed_clear"), cleared) << "a time stop holds the count";
    SetBoss("speed_clear", 601);
    SetBoss("enemy_hp", -5);
    Step();
    EXPECT_FALSE(Alive(boss));
    ASSERT_EQ(Made("QVdestroy_0_08").size(), 1u);
    harness.Destroy(static_cast<int32_t>(Made("QVdestroy_0_08")[0].result.real));
    const GameValue late = Game_Element(Game_Global(VAR_steam_ach), 0);
    EXPECT_EQ(std::string(late.Text() ? late.Text() : ""), "");
    Step(START_UP_STEPS + 1);
    TapStop();
    ASSERT_EQ(PlayerReal("pause"), 0);

    FightingBoss(1000);
    Step(3);
    const int32_t small = harness.Create("QVenemy_0_09", 300, 600);
    const int32_t big = harness.Create("QVenemy_0_10", 300, 700);
    SetBoss("image_xscale", -1);
    SetBoss("bosslash_mode", 1);
    const double x = BossReal("x"), y = BossReal("y"), depth = BossReal("depth");
    const double experience = GlobalReal("experience");
    SetBoss("enemy_hp", 0);
    harness.ClearCalls();
    Step();
    const int64_t frame = harness.Frame();
    EXPECT_FALSE(Alive(boss));
    EXPECT_FALSE(Alive(small)) << "the boss's shots go with it";
    EXPECT_FALSE(Alive(big));
    const std::vector<GameHarnessCall> sequence = MadeIn("QVdestroy_0_08", frame);
    ASSERT_EQ(sequence.size(), 1u);
    EXPECT_EQ(sequence[0].args[0].real, x);
    EXPECT_EQ(sequence[0].args[1].real, y);
    EXPECT_EQ(sequence[0].args[2].real, depth);
    const int32_t beaten = static_cast<int32_t>(sequence[0].result.real);
    EXPECT_EQ(RealOf(beaten, "image_xscale"), -1);
    EXPECT_EQ(RealOf(beaten, "bosslash_mode"), 1);
    ExpectBossDefeatEffects(frame, x);
    EXPECT_EQ(GlobalReal("experience"), experience + 100);
    EXPECT_EQ(HudReal("boss_mode"), 0);
    const GameValue front = Game_Element(Game_Global(VAR_steam_ach), 0);
    EXPECT_EQ(std::string(front.Text() ? front.Text() : ""), "morvane_16");
    Step();
    EXPECT_TRUE(SoundIn(16, frame) || SoundIn(16, frame + 1)) << "the explosion's sound";
}

TEST_F(PemrithBossStage, ItIsDrawnWithThreeFadingAfterImagesAndItsFlashedBody)
{
    FightingBoss(1000);
    for (int step = 1; step <= 17; ++step)
    {
        Step();
        const std::vector<GameHarnessCall> draws = BossDraws(harness.Frame());
        const size_t after = (step >= 5) + (step >= 10) + (step >= 15);
        ASSERT_EQ(draws.size(), after + 1) << step;
        const std::vector<double> index = TestInstanceArray(boss, VAR_afterarray_index);
        ASSERT_EQ(index.size(), static_cast<size_t>(std::min(step + 1, 16))) << step;
        const std::vector<double> image = TestInstanceArray(boss, VAR_afterarray_image);
        const std::vector<double> xs = TestInstanceArray(boss, VAR_afterarray_x);
        const std::vector<double> ys = TestInstanceArray(boss, VAR_afterarray_y);
        const std::vector<double> scales = TestInstanceArray(boss, VAR_afterarray_xscale);
        const int ages[3] = {15, 10, 5};
        const double alphas[3] = {0.25, 0.5, 0.75};
        size_t k = 0;
        for (int i = 0; i < 3; ++i)
        {
            if (static_cast<int>(index.size()) <= ages[i]) continue;
            const GameHarnessCall& d = draws[k++];
            const int age = ages[i];
            EXPECT_EQ(d.args[1].real, image[age]) << step << " age " << age;
            EXPECT_EQ(d.args[2].real, xs[age]) << step << " age " << age;
            EXPECT_EQ(d.args[3].real, ys[age]) << step << " age " << age;
            EXPECT_EQ(d.args[4].real, scales[age]) << step << " age " << age;
            EXPECT_EQ(d.args[5].real, 1);
            EXPECT_EQ(d.args[6].real, 0);
            EXPECT_EQ(d.args[8].real, alphas[i]);
        }
        EXPECT_EQ(draws.back().args[2].real, BossReal("x")) << step;
        EXPECT_EQ(draws.back().args[8].real, 1) << step;
    }
    // Element 0 is this step's record; element k the record of k steps ago.
    EXPECT_EQ(TestInstanceArray(boss, VAR_afterarray_x).at(0), BossReal("x"));

    // A knife's hit (its hit handled before the boss's step in the frame, which already flips
    // the jolt): the body is drawn shaken by the jolt, and again in white fog while the flash
    // lasts; the jolt flips side every second step, losing a fifth; the flash lasts six steps.
    Thrown("player_bullet", BossReal("x") - 10, BossReal("y"), 0);
    const double hp = BossReal("enemy_hp");
    ASSERT_TRUE(harness.RunUntil([&] { return BossReal("enemy_hp") != hp; }, 5, "the knife's hit"));
    EXPECT_EQ(BossReal("hp_temp"), BossReal("enemy_hp"));
    std::vector<double> jolts, flashes;
    for (int step = 0; step < 7; ++step)
    {
        if (step > 0) Step();
        const int64_t frame = harness.Frame();
        const std::vector<GameHarnessCall> draws = BossDraws(frame);
        const bool flash = BossReal("damage_flash") == 1;
        ASSERT_FALSE(draws.empty()) << step;
        EXPECT_EQ(draws.back().args[2].real, BossReal("x") + BossReal("dmage_shockwave")) << step;
        const size_t bodies = draws.back().args[8].real == 1 && draws.size() >= 2 &&
                                      draws[draws.size() - 2].args[8].real == 1
                                  ? 2
                                  : 1;
        EXPECT_EQ(bodies, flash ? 2u : 1u) << step;
        if (flash)
        {
            const std::vector<GameHarnessCall> fog = CallsIn("gpu_set_fog", frame);
            const auto on = std::find_if(fog.begin(), fog.end(), [](const GameHarnessCall& c) {
                return c.args[0].real == 1 && c.args[1].real == PEMRITH_WHITE && c.args[2].real == 0 &&
                       c.args[3].real == 1;
            });
            EXPECT_NE(on, fog.end()) << step;
        }
        jolts.push_back(BossReal("dmage_shockwave"));
        flashes.push_back(BossReal("damage_flash"));
    }
    const double expectedJolts[] = {-4.8, -4.8, 3.84, 3.84, -3.072, -3.072, 2.4576};
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(jolts[i], expectedJolts[i], 1e-9) << i;
    EXPECT_EQ(flashes, (std::vector<double>{1, 1, 1, 1, 1, 0, 0})) << "six steps with the hit's own";

    // Far outside the view nothing of it is drawn.
    SetBoss("x", HudReal("xx") - 300);
    SetBoss("x_set_left", 0);
    Step();
    EXPECT_TRUE(BossDraws(harness.Frame()).empty());
}

TEST_F(PemrithBossStage, AtTwentyItWalksSixtyOneStepsToKeepTwoHundredFiftySixPixelsAwayThenTheRotationPicks)
{
    struct
    {
        double x, right; // the boss's place and its arena's right limit
        double rightMove, leftMove, xAfter;
        const char* what;
    } const cases[] = {
        {1000, ARENA_RIGHT, 0, 1, 878, "far: it walks toward the player"},
        {900, ARENA_RIGHT, 1, 0, 1022, "near: it walks away"},
        {playerX + 256, ARENA_RIGHT, 0, 0, playerX + 256, "exactly 256 away: it stands"},
        {950, 1000, 1, 0, 1000, "at the limit it runs on the spot"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FightingBoss(c.x);
        SetBoss("x_set_right", c.right);
        Step(19);
        EXPECT_EQ(BossReal("x"), c.x);
        EXPECT_EQ(BossReal("right_move") + BossReal("left_move"), 0);
        Step();
        EXPECT_EQ(BossReal("image_xscale"), 1) << "facing the player on its left";
        EXPECT_EQ(BossReal("right_move"), c.rightMove);
        EXPECT_EQ(BossReal("left_move"), c.leftMove);
        Step(59);
        EXPECT_EQ(BossReal("sprite_index"), c.rightMove + c.leftMove ? 280 : 281);
        EXPECT_EQ(BossReal("move_count"), c.rightMove + c.leftMove ? 60 : 0);
        Step();
        EXPECT_EQ(BossReal("x"), c.xAfter);
        EXPECT_EQ(BossReal("right_move") + BossReal("left_move"), 0);
        EXPECT_EQ(BossReal("move_count"), 0);
        EXPECT_EQ(BossReal("sprite_index"), 281);
        Step(10);
        EXPECT_EQ(BossReal("attack_number"), 1);
        Step();
        EXPECT_EQ(BossReal("attack_number"), 2) << "the slam, first of the rotation";
        EXPECT_EQ(BossReal("attack_number00"), 1);
        EXPECT_EQ(BossReal("attack_00a"), 0);
        harness.Destroy(boss);
    }
}

TEST_F(PemrithBossStage, InSlowModeTheWalkingPhaseRunsOnHalfSteps)
{
    SlowMotionOn();
    if (HasFatalFailure()) return;
    RemoveKnives();
    FightingBoss(1000);
    int decided = 0, ended = 0;
    for (int step = 1; step <= 165; ++step)
    {
        Step();
        ASSERT_EQ(PlayerReal("slow"), 1) << step;
        if (!decided && BossReal("left_move") == 1) decided = step;
        if (decided && !ended && BossReal("left_move") == 0) ended = step;
    }
    EXPECT_EQ(decided, 40) << "at 20 of the clock";
    EXPECT_EQ(ended, 40 + 120) << "the walk's 60 counted in half steps";
    EXPECT_EQ(BossReal("x"), 1000 - 121) << "a pixel a step";
    EXPECT_EQ(BossReal("attack_00a"), 82.5);
}

TEST_F(PemrithBossStage, TheGuardRisesBlocksInFrontTimesOutAndBreaksOnABackHitOrDamage)
{
    FightingBoss(1000);
    Step(35);
    ASSERT_GE(BossReal("damage_count"), 30);
    // A knife at the probe point, 64 pixels in front, flying away: the guard rises.
    int32_t knife = Thrown("player_bullet", BossReal("x") - 64, BossReal("y"), 180);
    Step();
    harness.Destroy(knife);
    EXPECT_EQ(BossReal("gurad_mode"), 1);
    EXPECT_EQ(BossReal("gurad_count"), 1);
    EXPECT_EQ(BossReal("kuraisugi_count"), 0);
    const double x = BossReal("x"), clock = BossReal("attack_00a");
    Step(3);
    EXPECT_EQ(BossReal("invincible"), 0) << "the wind-up";
    Step();
    EXPECT_EQ(BossReal("invincible"), 3) << "at 5";
    Step();
    EXPECT_EQ(BossReal("sprite_index"), 273);
    EXPECT_EQ(BossReal("x"), x) << "the walk waits";
    EXPECT_EQ(BossReal("attack_00a"), clock);

    // A knife and a stun knife coming at its front are knocked down, one of each in a step
    // (their boxes, 32 pixels wide, reach into the 32 pixels in front of it, not behind).
    const double hp = BossReal("enemy_hp");
    knife = Thrown("player_bullet", x - 40, BossReal("y"), 0);
    const int32_t stun = Thrown("player_bullet_stanknife", x - 44, BossReal("y"), 0);
    harness.ClearCalls();
    Step();

    const int64_t blocked = harness.Frame();
    EXPECT_FALSE(Alive(knife));
    EXPECT_FALSE(Alive(stun));
    EXPECT_EQ(BossReal("enemy_hp"), hp);
    EXPECT_EQ(BossReal("dmage_shockwave"), 2);
    const std::vector<GameHarnessCall> drops = MadeIn("knife_drop_ob", blocked);
    ASSERT_EQ(drops.size(), 2u);
    EXPECT_GE(drops[0].args[0].real, x - 40) << "where the knife was";
    EXPECT_LE(drops[0].args[0].real, x - 30);
    EXPECT_NE(RealOf(static_cast<int32_t>(drops[0].result.real), "sprite_index"), 42);
    EXPECT_EQ(RealOf(static_cast<int32_t>(drops[1].result.real), "sprite_index"), 42);
    const std::vector<GameHarnessCall> popups = MadeIn("mini_status", blocked);
    ASSERT_EQ(popups.size(), 2u);
    for (const GameHarnessCall& popup : popups)
    {
        EXPECT_LE(std::fabs(popup.args[0].real - x), 32);
        EXPECT_LE(std::fabs(popup.args[1].real - (BossReal("y") - 80)), 32);
        EXPECT_EQ(popup.args[2].real, -500);
        EXPECT_EQ(RealOf(static_cast<int32_t>(popup.result.real), "set_index"), 8);
    }
    Step();
    std::vector<double> sounds = SoundsIn(blocked);
    for (double s : SoundsIn(blocked + 1))
        sounds.push_back(s);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 43.0), 1);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 98.0), 1);

    // Past 50 the guard times out, and the walking phase goes on where it stood.
    harness.RunUntil([&] { return BossReal("gurad_mode") == 0; }, 60, "the timeout");
    EXPECT_EQ(BossReal("gurad_count"), 0);
    EXPECT_EQ(BossReal("invincible"), 0);
    EXPECT_EQ(BossReal("damage_count"), 31) << "ready again at once";
    Step();
    EXPECT_EQ(BossReal("attack_00a"), clock + 1);

    // A knife behind ends a guard; its hit then only counts as damage.
    knife = Thrown("player_bullet", BossReal("x") - 64, BossReal("y"), 180);
    Step();
    harness.Destroy(knife);
    ASSERT_EQ(BossReal("gurad_mode"), 1);
    Step(6);
    knife = Thrown("player_bullet", BossReal("x") + 16, BossReal("y"), 180);
    Step();
    EXPECT_EQ(BossReal("gurad_mode"), 0);
    EXPECT_EQ(BossReal("gurad_count"), 1) << "counted on in the step that ended it";
    EXPECT_EQ(BossReal("invincible"), 0);

    // Damage in a guard's wind-up breaks it and the guard waits for its readiness again (the
    // knife that struck its back taken away first: lying behind it, it would end the guard).
    const double struck = BossReal("enemy_hp");
    harness.RunUntil([&] { return BossReal("enemy_hp") != struck; }, 5, "the back knife's hit");
    EXPECT_EQ(BossReal("gurad_mode"), 0);
    harness.Destroy(knife);
    Step();
    knife = Thrown("player_bullet", BossReal("x") - 64, BossReal("y"), 180);
    Step();
    harness.Destroy(knife);
    ASSERT_EQ(BossReal("gurad_mode"), 1);
    const double before = BossReal("enemy_hp");
    knife = Thrown("player_bullet", BossReal("x") - 30, BossReal("y"), 0);
    harness.RunUntil([&] { return BossReal("enemy_hp") != before; }, 5, "the hit");
    Step();
    EXPECT_EQ(BossReal("gurad_mode"), 0);
    EXPECT_EQ(BossReal("kuraisugi_count"), 1);
    EXPECT_LE(BossReal("damage_count"), 2) << "set back to 0 by the hit";

    // The readiness climbs back one a step: a knife in front raises the guard again at 30, not
    // at 29.
    harness.RunUntil([&] { return BossReal("damage_count") == 29; }, 40, "the readiness at 29");
    for (double guard : {0, 1})
    {
        knife = Thrown("player_bullet", BossReal("x") - 64, BossReal("y"), 180);
        Step();
        harness.Destroy(knife);
        EXPECT_EQ(BossReal("gurad_mode"), guard) << BossReal("damage_count");
    }
}

TEST_F(PemrithBossStage, AFightRunsTheRotationAndBelowHalfHealthTheChargeJoinsItOnce)
{
    FightingBoss(1000);
    Step();
    std::vector<double> picked;
    for (int pick = 0; pick < 7; ++pick)
    {
        if (pick == 4) SetBoss("enemy_hp", 499); // before the fifth pick
        const double state = RunUntilStateLeaves(1, 200);
        picked.push_back(state);
        if (state == 5)
        {
            EXPECT_EQ(BossReal("hp_herf_message"), 1);
            EXPECT_EQ(harness.Get("textbox", "stringserial_H"), GameHarnessValue("#t07"));
        }
        ASSERT_EQ(RunUntilStateLeaves(state, 400), 1) << "every attack returns to the walking phase";
        if (state == 5)
        {
            for (int32_t box = harness.FirstInstance("textbox"); box != NOONE; box = harness.FirstInstance("textbox"))
                harness.Destroy(box);
        }
    }
    EXPECT_EQ(picked, (std::vector<double>{2, 3, 4, 4, 3, 5, 2}));

    // In the boss rush the message is never shown.
    harness.Destroy(boss);
    FightingBoss(1000);
    SetBoss("bosslash_mode", 1);
    SetBoss("attack_number00", 5);
    SetBoss("enemy_hp", 400);
    Step();
    EXPECT_EQ(RunUntilStateLeaves(1, 200), 5);
    EXPECT_EQ(BossReal("hp_herf_message"), 1);
    EXPECT_EQ(harness.FirstInstance("textbox"), NOONE);
}
} // namespace
#endif
