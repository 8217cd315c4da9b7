// The winged boss's fight on the boss-shot stage, in an arena of its own (walls at 400 and
// 1600, the hall's floor as its floor line): its entry with the wings, the gem ring and the
// spark waves; the boss-rush form of the entry; the wings folding and growing back; the choice
// of its attacks by the HUD's boss mode, the cycle's position and its hit points, with the
// second half's title; its first three attacks run through the selection; and an attack's
// marks in slow motion and its hold in a time stop.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/enemies/GunBossStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class WingedEntryFight : public GunBossStage
{
  protected:
    static constexpr double WINGED_FIGHT_HOVER = HALL_FLOOR - 200;
    double B(const char* variable) { return RealOf(boss, variable); }
    // The boss as its creator makes it for its entry, to the right of the player and in view.
    void Entering(double entryCount = 0)
    {
        ArenaBossAt("QVenemy_0_70", PlayerX() + 200, HALL_FLOOR - 150);
        SetOf(boss, "appearance", 1);
        if (entryCount != 0) SetOf(boss, "appearance_count", entryCount);
    }
    bool SoundIn(double sound, int64_t frame)
    {
        for (int64_t at : FramesWith("audio_play_sound", sound))
            if (at == frame) return true;
        return false;
    }
    std::vector<int32_t> Gems()
    {
        std::vector<int32_t> gems;
        for (double id : TestInstanceArray(boss, VAR_juel_rist))
            gems.push_back(static_cast<int32_t>(id));
        return gems;
    }
    // Runs until the entry is over (at most `budget` steps).
    void FinishEntry(int budget)
    {
        for (int i = 0; i < budget && B("appearance"); ++i)
            Step();
        ASSERT_EQ(B("appearance"), 0);
    }
    // Runs the steps between attacks: 31 running steps at normal speed, then the next attack.
    void ExpectNextAttackAfterPause(double attackNumber)
    {
        Step(30);
        EXPECT_EQ(B("attack_number"), 1);
        Step();
        EXPECT_EQ(B("attack_number"), attackNumber);
    }
    // The game's direction from one point to another (0 down, 90 right).
    static double WingedFightHeading(double x1, double y1, double x2, double y2)
    {
        double d = std::atan2(-(y2 - y1), x2 - x1) * 57.29577951308232;
        if (d < 0) d += 360;
        return d + 90;
    }
};

TEST_F(WingedEntryFight, ItsEntryRaisesWingsAndGemRingInSparkWavesAndTheHudsBossModeStartsTheGemVolley)
{
    const double px = PlayerX();
    Entering();
    const int32_t ending = harness.Create("juel_ending", px, HALL_FLOOR - 300, 0);
    // A gem that waits out the whole entry on the order, so that every order stays readable.
    SetOf(ending, "number", 1e9);
    std::vector<int> waves, sweeps;
    int grownAt = 0, fullAt = 0;
    for (int count = 1; count <= 270; ++count)
    {
        SCOPED_TRACE(count);
        const double x = B("x"), y = B("y");
        const std::vector<double> places = TestInstanceArray(boss, VAR_juel_pos);
        SetOf(ending, "sweep", 0);
        Step();
        const int64_t frame = harness.Frame();
        ASSERT_EQ(B("appearance_count"), count);
        EXPECT_EQ(SoundIn(44, frame), count == 1);
        EXPECT_EQ(SoundIn(50, frame), count == 90);
        EXPECT_EQ(SoundIn(8, frame), count == 137);
        EXPECT_EQ(B("ostel_shake"), count < 60 ? 1 : 0);
        EXPECT_EQ(B("wing_len"), count < 90 ? 0 : std::min(count - 89, 48));
        EXPECT_EQ(B("juel_on"), count >= 138 ? 1 : 0);
        EXPECT_EQ(B("invincible"), count == 270 ? 1 : 2);
        if (RealOf(ending, "sweep") == 1) sweeps.push_back(count);
        if (grownAt == 0 && B("juel_size") > 0) grownAt = count;
        if (fullAt == 0 && B("juel_size") >= 1) fullAt = count;
        if (count == 1)
        {
            EXPECT_EQ(B("sprite_anim"), 538);
            EXPECT_EQ(B("sprite_index"), 538);
            EXPECT_EQ(B("move_dis_y"), WINGED_FIGHT_HOVER);
            EXPECT_NEAR(B("huwahuwa_span"), 0.05, 1e-12);
        }
        if (count == 20)
        {
            EXPECT_EQ(B("move_dis_x"), PlayerX() + 64);
            EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 68);
        }
        if (count == 60)
        {
            EXPECT_EQ(B("depth"), 440);
        }
        if (count == 90)
        {
            EXPECT_EQ(B("wing_rot_on"), 1);
        }
        // The gems: fourteen, made once at the boss behind it, numbered, held in order.
        const std::vector<GameHarnessCall> gems = MadeIn("QVenemy_0_71", frame);
        EXPECT_EQ(gems.size(), count == 137 ? 14u : 0u);
        for (size_t i = 0; i < gems.size(); ++i)
        {
            EXPECT_EQ(gems[i].args.at(0).real, x);
            EXPECT_EQ(gems[i].args.at(1).real, y);
            EXPECT_EQ(gems[i].args.at(2).real, 800);
            EXPECT_EQ(RealOf(IdOf(gems[i]), "number"), static_cast<double>(i));
            EXPECT_EQ(RealOf(IdOf(gems[i]), "image_xscale"), 0) << "drawn unseen at first";
            EXPECT_EQ(Gems().at(i), IdOf(gems[i]));
        }
        // A wave: a spark from the floor to each gem place and its mirror.
        const std::vector<GameHarnessCall> sparks = MadeIn("ostel_juel", frame);
        if (sparks.empty()) continue;
        waves.push_back(count);
        ASSERT_EQ(sparks.size(), 14u);
        ASSERT_EQ(places.size(), 21u);
        for (size_t s = 0; s < sparks.size(); ++s)
        {
            const size_t place = s / 2;
            const double endX = x + (s % 2 ? -1 : 1) * places[3 * place];
            const int32_t spark = IdOf(sparks[s]);
            EXPECT_EQ(RealOf(spark, "end_x"), endX);
            EXPECT_EQ(RealOf(spark, "end_y"), y + places[3 * place + 1]);
            EXPECT_LE(std::fabs(sparks[s].args.at(0).real - endX), 96);
            EXPECT_EQ(sparks[s].args.at(1).real, HALL_FLOOR + 6);
            EXPECT_EQ(sparks[s].args.at(2).real, 410);
            EXPECT_EQ(RealOf(spark, "image_index"), static_cast<double>(place));
            EXPECT_LE(std::fabs(RealOf(spark, "angle")), 10);
        }
        if (HasFailure()) return;
    }
    // Every third step from the gems' making until they are 0.7 of their size at count 236.
    std::vector<int> expectedWaves, expectedSweeps;
    for (int count = 137; count < 236; count += 3)
        expectedWaves.push_back(count);
    for (int count = 137; count < 236; ++count)
        expectedSweeps.push_back(count);
    EXPECT_EQ(waves, expectedWaves);
    EXPECT_EQ(sweeps, expectedSweeps);
    EXPECT_EQ(grownAt, 167);
    EXPECT_EQ(fullAt, 266);
    EXPECT_EQ(B("appearance"), 0);
    EXPECT_EQ(harness.FirstInstance("textbox"), NOONE) << "no stage controller: no speech";

    // Without the HUD's boss mode no attack comes; the wings sway and the ring turns on.
    const double sway = B("wing_rot"), turn = B("juel_rot");
    Step(5);
    EXPECT_EQ(B("attack_number"), 0);
    EXPECT_EQ(B("wing_rot"), sway + 5);
    EXPECT_EQ(B("juel_rot"), turn + 5);

    // Boss mode: attack 00 starts in that step with the first gem's charge; the boss follows
    // the player's x at its height, and each of the first six gems fires one spirit at the
    // point 24 above the player when its charge ends.
    SetHud("boss_mode", 1);
    Step();
    EXPECT_EQ(B("attack_number"), 2);
    EXPECT_EQ(B("attack_00a"), 1);
    EXPECT_EQ(B("attack_number00"), 1);
    const std::vector<int32_t> ring = Gems();
    ASSERT_EQ(ring.size(), 14u);
    EXPECT_EQ(RealOf(ring[0], "white_on"), 1);
    EXPECT_EQ(RealOf(ring[1], "white_on"), 0);
    std::vector<int> shotCounts;
    std::vector<int32_t> shotGems;
    for (int count = 2; count <= 450; ++count)
    {
        SCOPED_TRACE(count);
        std::vector<std::vector<double>> gemsBefore;
        for (int k = 0; k < 6; ++k)
            gemsBefore.push_back(
                {RealOf(ring[k], "center_x"), RealOf(ring[k], "center_y"), RealOf(ring[k], "depth")});
        ClearShake();
        Step();
        const double aimX = PlayerX(), aimY = PlayerY() - 24;
        EXPECT_EQ(B("move_dis_x"), PlayerX());
        EXPECT_EQ(B("move_dis_y"), WINGED_FIGHT_HOVER);
        if (count % 50 == 0 && count <= 250)
        {
            EXPECT_EQ(RealOf(ring[count / 50], "white_on"), 1);
        }
        for (const GameHarnessCall& made : MadeIn("QVenemy_0_72", harness.Frame()))
        {
            const int32_t shot = IdOf(made);
            const int32_t gem = static_cast<int32_t>(RealOf(shot, "master_ob"));
            size_t k = 0;
            while (k < 6 && ring[k] != gem)
                ++k;
            ASSERT_LT(k, 6u);
            shotCounts.push_back(count);
            shotGems.push_back(gem);
            EXPECT_EQ(made.args.at(0).real, gemsBefore[k][0]);
            EXPECT_EQ(made.args.at(1).real, gemsBefore[k][1]);
            EXPECT_EQ(made.args.at(2).real, gemsBefore[k][2] - 1);
            EXPECT_NEAR(RealOf(shot, "set_dir"),
                        WingedFightHeading(gemsBefore[k][0], gemsBefore[k][1], aimX, aimY), 1e-3);
            EXPECT_EQ(RealOf(shot, "y_set_bottom"), HALL_FLOOR);
            EXPECT_TRUE(ShakenBy(1));
        }
        EXPECT_EQ(B("attack_number"), count < 450 ? 2 : 1);
        if (HasFailure()) return;
    }
    EXPECT_EQ(shotGems, std::vector<int32_t>(ring.begin(), ring.begin() + 6));
    ASSERT_EQ(shotCounts.size(), 6u);
    for (size_t i = 1; i < shotCounts.size(); ++i)
        EXPECT_EQ(shotCounts[i] - shotCounts[i - 1], i == 1 ? 49 : 50);
    EXPECT_EQ(B("attack_00a"), 0);
    ExpectNextAttackAfterPause(3);
}

TEST_F(WingedEntryFight, TheRushEntryFoldedWingsThenTheBomberWavesAndTheBladeWingsThroughTheSelection)
{
    // The boss rush's creator starts the entry at 50: the pose, the glide targets and the
    // floor stay; the depth, the wings and the end come, and the rush's controller is told.
    const int32_t rush = harness.Create("stage06_task", 0, 0, 0);
    Entering(50);
    SetOf(boss, "bosslash_mode", 1);
    const double x0 = B("move_dis_x"), y0 = B("move_dis_y");
    Step(10);
    EXPECT_EQ(B("depth"), 440);
    EXPECT_EQ(B("ostel_shake"), 0);
    FinishEntry(220);
    EXPECT_EQ(B("appearance_count"), 270);
    EXPECT_EQ(B("sprite_anim"), 536);
    EXPECT_EQ(B("move_dis_x"), x0);
    EXPECT_EQ(B("move_dis_y"), y0);
    // The rush's controller took the signal in its step and raised the boss bar.
    EXPECT_EQ(RealOf(rush, "ivent_bool00c"), 0);
    EXPECT_EQ(HudReal("boss_mode"), 1);
    EXPECT_EQ(B("invincible"), 1);
    EXPECT_EQ(Instances("QVenemy_0_71").size(), 14u);
    harness.Destroy(rush);
    // The bar starts the cycle; the test holds it back until it has seen the wings fold.
    SetHud("boss_mode", 0);
    SetOf(boss, "attack_number", 0);
    SetOf(boss, "attack_interval", 0);

    // The wings fold once the gems have shrunk away and grow back with the ring quickly on:
    // no gem and no spark more.
    const int64_t folded = harness.Frame();
    SetOf(boss, "wing_on", 0);
    Step(10);
    EXPECT_EQ(B("wing_len"), 48);
    EXPECT_LE(B("juel_size"), 1e-9);
    Step(60);
    EXPECT_EQ(B("wing_len"), 0);
    SetOf(boss, "wing_on", 1);
    Step(48);
    EXPECT_EQ(B("wing_len"), 48);
    EXPECT_EQ(B("juel_on"), 0);
    const double shrunk = B("juel_size");
    Step();
    EXPECT_EQ(B("juel_on"), 1);
    EXPECT_NEAR(B("juel_size"), shrunk + 0.1, 1e-9);
    Step(10);
    EXPECT_GE(B("juel_size"), 1 - 1e-9);
    EXPECT_EQ(Instances("QVenemy_0_71").size(), 14u);
    EXPECT_EQ(Made("QVenemy_0_71").size(), 14u);
    for (const GameHarnessCall& spark : Made("ostel_juel"))
        EXPECT_LT(spark.frame, folded);

    // Attack 01 at its place in the cycle: higher, to the middle of the view, six bombers.
    SetOf(boss, "attack_number00", 1);
    SetHud("boss_mode", 1);
    Step();
    EXPECT_EQ(B("attack_number"), 3);
    EXPECT_EQ(B("move_dis_y"), HALL_FLOOR - 220);
    std::vector<double> sides;
    std::vector<int> releases;
    for (int count = 2; count <= 405; ++count)
    {
        SCOPED_TRACE(count);
        const double middle = HudReal("xx") + 320;
        if (count == 200 || count == 400)
            for (int32_t bomber : Instances("QVenemy_0_73"))
                harness.Destroy(bomber); // shot down
        Step();
        const int64_t frame = harness.Frame();
        EXPECT_EQ(B("camera_vs"), count >= 20 && count < 405 ? 0 : 1);
        if (count == 20)
        {
            EXPECT_EQ(B("move_dis_x"), middle);
        }
        EXPECT_EQ(B("sprite_anim"), count >= 80 && count < 405 ? 554 : count < 80 ? 536 : 538);
        EXPECT_EQ(SoundIn(9, frame), !MadeIn("QVenemy_0_73", frame).empty());
        for (const GameHarnessCall& made : MadeIn("QVenemy_0_73", frame))
        {
            releases.push_back(count);
            EXPECT_EQ(made.args.at(0).real, B("x"));
            EXPECT_EQ(made.args.at(1).real, B("y"));
            EXPECT_EQ(made.args.at(2).real, B("depth") - 10);
            const int32_t bomber = IdOf(made);
            sides.push_back(RealOf(bomber, "left_or_right"));
            EXPECT_EQ(RealOf(bomber, "y_set_bottom"), HALL_FLOOR);
        }
        // Bombers shot down before the last release do not end it early; at 400 none is left.
        if (count == 201)
        {
            EXPECT_EQ(B("attack_01a"), 201);
        }
        if (count == 400)
        {
            EXPECT_EQ(B("attack_01a"), 445);
        }
        EXPECT_EQ(B("attack_number"), count < 405 ? 3 : 1);
        if (HasFailure()) return;
    }
    EXPECT_EQ(releases, (std::vector<int>{120, 170, 220, 270, 320, 370}));
    EXPECT_EQ(sides, (std::vector<double>{0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(B("move_dis_y"), WINGED_FIGHT_HOVER);
    EXPECT_EQ(B("attack_01a"), 0);

    // Attack 02: the gems turn to blades, the wings bend in two stages and come back.
    ExpectNextAttackAfterPause(4);
    EXPECT_EQ(B("attack_02a"), 1);
    const int64_t bladesFrom = harness.Frame();
    std::vector<int> flashes;
    for (int count = 2; count <= 260; ++count)
    {
        SCOPED_TRACE(count);
        const double middle = HudReal("xx") + 320;
        ClearShake();
        Step();
        const int64_t frame = harness.Frame();
        EXPECT_EQ(B("move_dis_x"), middle);
        if (count == 30) flashes.push_back(static_cast<int>(HudReal("flash_effect")));
        EXPECT_EQ(B("wing_rot_on"), count >= 30 && count < 260 ? 0 : 1);
        // The wings' sway fades out a tenth a step while it is off.
        const double swayScale = B("wing_rot_scale");
        if (count < 30)
        {
            EXPECT_NEAR(swayScale, 1, 1e-9);
        }
        if (count == 35)
        {
            EXPECT_NEAR(swayScale, 0.5, 1e-9);
        }
        if (count >= 45 && count < 260)
        {
            EXPECT_NEAR(swayScale, 0, 0.1 + 1e-9);
        }
        const double blades = count >= 30 && count < 230 ? 1 : 0;
        for (int32_t gem : Gems())
            EXPECT_EQ(RealOf(gem, "blade_mode"), blades);
        EXPECT_EQ(B("move_dis_y"), count >= 30 && count < 210 ? HALL_FLOOR - 180 : WINGED_FIGHT_HOVER);
        EXPECT_EQ(SoundIn(83, frame), count == 140);
        EXPECT_EQ(SoundIn(152, frame), count == 155);
        if (count == 30)
        {
            EXPECT_TRUE(ShakenBy(2));
        }
        if (count == 160)
        {
            EXPECT_TRUE(ShakenBy(10));
        }
        if (count == 139 || count == 209)
        {
            EXPECT_NEAR(B("attack_02b"), 1, 1e-9);
        }
        if (count == 159 || count == 209)
        {
            EXPECT_NEAR(B("attack_02c"), 1, 1e-9);
        }
        if (count == 139)
        {
            EXPECT_EQ(B("attack_02c"), 0);
        }
        if (count == 40)
        {
            EXPECT_NEAR(B("attack_02b"), 0.01, 1e-12);
        }
        if (count == 210)
        {
            EXPECT_NEAR(B("attack_02b"), 1 - 0.02, 1e-9);
        }
        EXPECT_EQ(B("attack_number"), count < 260 ? 4 : 1);
        if (HasFailure()) return;
    }
    EXPECT_EQ(flashes, std::vector<int>{1});
    EXPECT_EQ(B("attack_02b"), 0);
    EXPECT_EQ(B("attack_02c"), 0);
    EXPECT_EQ(B("attack_02a"), 0);
    // It makes none of its attack objects (what the player's hurt makes aside).
    for (const char* object : {"QVenemy_0_71", "QVenemy_0_72", "QVenemy_0_73", "QVenemy_0_74", "QVenemy_0_75",
                               "QVenemy_0_76", "QVenemy_0_77", "QVenemy_0_78", "QVenemy_0_79", "ostel_juel"})
        for (const GameHarnessCall& made : Made(object))
            EXPECT_LT(made.frame, bladesFrom) << object;
    ExpectNextAttackAfterPause(5);
    EXPECT_EQ(B("attack_number00"), 4);
}

// The choice between attacks by the cycle's position and the hit points, and the second
// half's title at the first choice of attack 05.
TEST_F(WingedEntryFight, TheSelectionFollowsTheCycleByHitPointsAndTheSecondHalfOpensWithItsTitleOnce)
{
    struct
    {
        const char* name;
        double hp, position, titled, rush;
        double attack, next;
        const char* music;
        bool title;
    } const cases[] = {
        {"first", 10000, 0, 0, 0, 2, 1, "", false},
        {"fifth of five", 10000, 4, 0, 0, 6, 0, "", false},
        {"half exactly stays at five", 5000, 4, 0, 0, 6, 0, "", false},
        {"below half goes on", 4999, 4, 0, 0, 6, 5, "", false},
        {"second half's title", 4999, 5, 0, 0, 7, 6, "3", true},
        {"second half in the rush", 4999, 5, 0, 1, 7, 6, "boss05", false},
        {"title only once", 4999, 5, 1, 0, 7, 6, "", false},
        {"seventh of seven", 4999, 6, 1, 0, 8, 0, "", false},
    };
    SetHud("boss_mode", 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        harness.SetGlobal("music_play", "");
        ArenaBossAt("QVenemy_0_70", PlayerX() + 200, HALL_FLOOR - 200);
        SetOf(boss, "enemy_hp", c.hp);
        SetOf(boss, "attack_number00", c.position);
        SetOf(boss, "hp_herf_message", c.titled);
        SetOf(boss, "bosslash_mode", c.rush);
        Step();
        EXPECT_EQ(B("attack_number"), c.attack);
        EXPECT_EQ(B("attack_number00"), c.next);
        EXPECT_EQ(B("attack_interval"), 0);
        EXPECT_EQ(B("hp_herf_message"), c.position == 5 ? 1 : c.titled);
        EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue(c.music));
        const int32_t box = harness.FirstInstance("textbox");
        EXPECT_EQ(box != NOONE, c.title);
        if (box != NOONE)
        {
            EXPECT_EQ(harness.Get("textbox", "stringserial_H"), GameHarnessValue("#t50"));
            harness.Destroy(box);
        }
        harness.Destroy(boss);
    }
    // Without the gems of its entry attack 00 still runs its course.
    ArenaBossAt("QVenemy_0_70", PlayerX() + 200, HALL_FLOOR - 200);
    Step(450);
    EXPECT_EQ(B("attack_number"), 1);
    EXPECT_TRUE(Made("QVenemy_0_72").empty());
}
TEST_F(WingedEntryFight, InSlowMotionAnAttacksMarksComeOnceAtTheirCountsAndATimeStopHoldsIt)
{
    SlowOn();
    if (HasFatalFailure()) return;
    ArenaBossAt("QVenemy_0_70", PlayerX() + 200, HALL_FLOOR - 200);
    SetOf(boss, "attack_number00", 2);
    SetHud("boss_mode", 1);
    std::vector<double> flashedAt;
    for (int i = 1; i <= 80; ++i)
    {
        SetHud("flash_effect", 0);
        Step();
        ASSERT_NEAR(B("attack_02a"), 0.5 * i, 1e-9);
        if (HudReal("flash_effect") == 1) flashedAt.push_back(B("attack_02a"));
    }
    EXPECT_EQ(flashedAt, std::vector<double>{30});
    EXPECT_EQ(B("move_dis_y"), HALL_FLOOR - 180);
    EXPECT_NEAR(B("attack_02b"), 0.005, 1e-12);
    SwitchTime(true);
    const double count = B("attack_02a"), spread = B("attack_02b");
    Step(10);
    EXPECT_EQ(B("attack_02a"), count);
    EXPECT_EQ(B("attack_02b"), spread);
}

// In slow motion its entry still counts a step at a time, but its glide, the wings' sway and
// the gem ring's turn run at half the rate; the sway's span fades in to 1 and stays there.
TEST_F(WingedEntryFight, InSlowMotionItsEntryGlidesAndTurnsItsWingsAndRingAtHalfTheRate)
{
    SlowOn();
    if (HasFatalFailure()) return;
    Entering();
    for (int count = 1; count <= 120; ++count)
    {
        SCOPED_TRACE(count);
        const double x = B("temp_x"), y = B("temp_y");
        Step();
        ASSERT_EQ(B("appearance_count"), count);
        EXPECT_NEAR(B("temp_x"), x + B("move_x") * 0.5, 1e-9);
        EXPECT_NEAR(B("temp_y"), y + B("move_y") * 0.5, 1e-9);
        EXPECT_NEAR(B("juel_rot"), 0.5 * count, 1e-9);
        EXPECT_NEAR(B("wing_rot"), count < 90 ? 0 : 0.5 * (count - 89), 1e-9);
        EXPECT_NEAR(B("huwahuwa_span"), std::min(0.05 * count, 1.0), 1e-9);
        if (HasFailure()) return;
    }
    EXPECT_NE(B("move_y"), 0) << "it glided to its hover height";
}
// A swept ending gem with the boss in the room takes its end point, once, from the boss's gem
// places: the place of its own number, mirrored to the side it drifts toward.
TEST_F(WingedEntryFight, ASweptGemGlidesToItsNumbersPlaceBesideTheBossOnTheSideItDrifts)
{
    Entering();
    FinishEntry(400);
    Step(2);
    const std::vector<double> places = TestInstanceArray(boss, VAR_juel_pos);
    ASSERT_GE(places.size(), 9u);
    ASSERT_NE(places[6], 0);
    int32_t gems[2] = {};
    const double drifts[2] = {1, -1};
    const double made[2] = {PlayerX() - 100, PlayerX() + 100};
    for (int i = 0; i < 2; ++i)
    {
        gems[i] = harness.Create("juel_ending", made[i], HALL_FLOOR - 300, 0);
        SetOf(gems[i], "juel_number", 2);
        SetOf(gems[i], "velocity_X", drifts[i]);
        SetOf(gems[i], "number", 0);
        SetOf(gems[i], "sweep", 1);
    }
    Step();
    const double bx = B("x"), by = B("y");
    double ends[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(drifts[i]);
        ends[i] = RealOf(gems[i], "end_x");
        EXPECT_NEAR(ends[i], bx + drifts[i] * places[6], 1e-9);
        EXPECT_NEAR(RealOf(gems[i], "end_y"), by + places[7], 1e-9);
        const double sx = RealOf(gems[i], "start_x");
        EXPECT_NEAR(RealOf(gems[i], "x"), sx + (ends[i] - sx) * (1 - std::cos(3 * M_PI / 180)), 1e-3);
        EXPECT_EQ(RealOf(gems[i], "sweep_count"), 3);
    }
    // The end stays where it was taken while the boss sways on.
    Step(29);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(RealOf(gems[i], "end_x"), ends[i]);
        EXPECT_NEAR(RealOf(gems[i], "x"), ends[i], 1e-3);
    }
    Step();
    EXPECT_FALSE(Alive(gems[0]));
    EXPECT_FALSE(Alive(gems[1]));
}

} // namespace
#endif
