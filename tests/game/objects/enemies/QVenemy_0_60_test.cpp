// The gun boss on the boss-shot stage, in an arena of its own (walls at 400 and 1600, the
// hall's floor as its floor line): its record, its entry with its bits, the frame's gates and
// its hit reactions, its defeat, its low-hover dust and its whole cycle of attacks, each read
// from what it makes, plays and steers toward.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/enemies/GunBossStage.h"
#include "tests/support/TestAchievements.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double GUN_LEFT = GUN_STAGE_ARENA_LEFT, GUN_RIGHT = GUN_STAGE_ARENA_RIGHT;
constexpr double GUN_DEG = 0.0174532925199433;
constexpr double GUN_PURPLE = 8388736;

class GunBossFight : public GunBossStage
{
  protected:
    void SetUp() override
    {
        GunBossStage::SetUp();
        if (HasFatalFailure()) return;
        for (const char* builtin :
             {"audio_pause_sound", "audio_resume_sound", "audio_stop_sound", "gpu_set_fog"})
            harness.Record(builtin);
    }

    // The boss as its room or a spawner makes it, with the arena's set points written right
    // after its Create.
    int32_t Gun(double x, double y) { return ArenaBossAt("QVenemy_0_60", x, y); }
    // The boss put straight into the fight as the boss-rush spawner hands it over: past its
    // entry, hovering 128 above the floor 320 right of the player, with its own two bits.
    int32_t GunInFight(double x, double y)
    {
        Gun(x, y);
        SetOf(boss, "appearance", 0);
        SetOf(boss, "appearance_count", 1000);
        SetOf(boss, "first_gravity", 90);
        SetOf(boss, "attack_number", 1);
        SetOf(boss, "attack_interval", 200);
        SetOf(boss, "huwahuwa_mode", 1);
        SetOf(boss, "camera_vs", 1);
        SetOf(boss, "move_dis_x", PlayerX() + 320);
        SetOf(boss, "move_dis_y", HALL_FLOOR - 128);
        const int32_t right = harness.Create("tesvi_bit_ob", x, y, 0);
        SetOf(right, "set_dir", 0);
        SetOf(boss, "right_bit", right);
        const int32_t left = harness.Create("tesvi_bit_ob", x, y, 0);
        SetOf(left, "set_dir", 1);
        SetOf(boss, "left_bit", left);
        return boss;
    }
    // The boss hovering in place outside the entry and the fight (it neither falls nor attacks).
    int32_t GunHeld(double x, double y)
    {
        Gun(x, y);
        SetOf(boss, "appearance", 0);
        SetOf(boss, "first_gravity", 90);
        return boss;
    }
    // The fighting boss, facing right, with a mine on the floor and the arena closed, defeated
    // with `liveSteps` live steps counted before its defeat step, the store there.
    void DefeatAfter(double liveSteps)
    {
        harness.SetGlobal("steam_api", 1);
        Game_Global(VAR_steam_ach) = Game_Array(nullptr, nullptr, "");
        GunInFight(1000, 800);
        SetOf(boss, "free_dir", 0);
        SetOf(boss, "image_xscale", -1);
        SetOf(boss, "bosslash_mode", 1);
        harness.Create("QVenemy_0_62", 1200, HALL_FLOOR, 0);
        harness.Create("boss_brock_ob", 1500, 900, 0);
        SetHud("boss_mode", 1);
        experienceBefore = GlobalReal("experience");
        Step();
        SetOf(boss, "speed_clear", liveSteps);
        SetOf(boss, "enemy_hp", -5);
        defeatX = B("x");
        defeatY = B("y");
        Step();
    }
    std::string NewestAchievement() { return TestNewestAchievement(); }
    double experienceBefore = 0, defeatX = 0, defeatY = 0;
    double B(const char* variable) { return RealOf(boss, variable); }
    // Whether the frame drew the body, then with the fog on the body again, then the fog off.
    bool FlashDrawnIn(int64_t frame)
    {
        std::string order;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.frame != frame) continue;
            if (call.name == "gpu_set_fog") order += call.args.at(0).real == 1 ? "F" : "f";
            if (call.name == "draw_sprite_ext" && call.args.at(0).real >= 825 && call.args.at(0).real <= 848)
                order += "B";
        }
        return order.find("BFBf") != std::string::npos;
    }
    // The boss's body draws (its sprites 825 to 848) in the frame.
    std::vector<GameHarnessCall> BodyDrawsIn(int64_t frame)
    {
        std::vector<GameHarnessCall> draws;
        // The boss's own sprites: 843 to 847 are the arena throne's figure and pieces.
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", frame))
        {
            const double sprite = call.args.at(0).real;
            if ((sprite >= 825 && sprite <= 842) || sprite == 848) draws.push_back(call);
        }
        return draws;
    }
};

TEST_F(GunBossFight, TheCreateGivesItsRecordTablesAndStartAndTheDebugFlagOneHitPoint)
{
    const int32_t gun = harness.Create("QVenemy_0_60", 1000, 700, 0);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 6000},    {"hp_temp", 6000},   {"enemy_atk", 22},         {"experience", 280},
        {"enemy_id", 8},       {"invincible", 0},   {"x_set_left", 672},       {"x_set_right", 1888},
        {"y_set_bottom", 672}, {"appearance", 1},   {"free_move", 1},          {"free_dir", 1},
        {"move_dis_x", 1000},  {"move_dis_y", 700}, {"temp_x", 1000},          {"temp_y", 700},
        {"attack_number", 0},  {"left_bit", -1},    {"right_bit", -1},         {"sprite_anim", 827},
        {"anim", 827},         {"temp_anim", 827},  {"image_blend", 16777215},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(gun, c.variable), c.value) << c.variable;
    EXPECT_GE(RealOf(gun, "enemy_mp"), 8);
    EXPECT_LE(RealOf(gun, "enemy_mp"), 10);
    EXPECT_GE(RealOf(gun, "sound_range"), 10);
    EXPECT_LE(RealOf(gun, "sound_range"), 20);
    EXPECT_EQ(Of(gun, "enemy_name"), GameHarnessValue("koveth"));
    // The dash loops from frame 3 at speed 20; five poses chain on.
    const GameValue loop = Game_VarOf(gun, VAR_animloop);
    EXPECT_EQ(Game_Element(loop, Game_Index(0, 0)).Real(), 848);
    EXPECT_EQ(Game_Element(loop, Game_Index(0, 1)).Real(), 3);
    EXPECT_EQ(Game_Element(loop, Game_Index(0, 2)).Real(), 20);
    const GameValue chains = Game_VarOf(gun, VAR_animchan);
    const double expected[][2] = {{828, 827}, {842, 827}, {829, 848}, {826, 827}, {837, 839}};
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 2; ++column)
            EXPECT_EQ(Game_Element(chains, Game_Index(row, column)).Real(), expected[row][column]) << row;

    harness.SetGlobal("boss_hp1", 1);
    const int32_t weak = harness.Create("QVenemy_0_60", 1000, 700, 0);
    EXPECT_EQ(RealOf(weak, "enemy_hp"), 1);
    EXPECT_EQ(RealOf(weak, "hp_temp"), 1);
    harness.SetGlobal("boss_hp1", 0);
}

TEST_F(GunBossFight, TheEntryDropsAimsBesideThePlayerMakesTheBitsAndStartsTheFirstAttackInItsLastStep)
{
    Gun(1000, 700);
    const double px = PlayerX();
    double lastTempY = 700;
    for (int step = 1; step <= 80; ++step)
    {
        Step();
        // The drop: 9 times the cosine of its angle, on top of the steering, until the angle is 90.
        const double angle = std::min(1.5 * step, 90.0);
        EXPECT_NEAR(B("first_gravity"), angle, 1e-9) << step;
        EXPECT_NEAR(B("temp_y") - lastTempY, B("move_y") + 9 * std::cos(angle * GUN_DEG), 1e-6) << step;
        lastTempY = B("temp_y");
        EXPECT_EQ(B("appearance_count"), step);
        EXPECT_EQ(Instances("tesvi_bit_ob").size(), step < 10 ? 0u : 2u) << step;
        if (step == 10)
        {
            EXPECT_EQ(B("move_dis_x"), px + 320);
            EXPECT_EQ(B("move_dis_y"), HALL_FLOOR - 128);
            EXPECT_EQ(B("camera_vs"), 1);
            EXPECT_NEAR(B("huwahuwa_span"), 0.05, 1e-9);
            // The steering gains 0.1 a step toward its new target.
            EXPECT_NEAR(B("move_x"), 0.1, 1e-9);
            const std::vector<GameHarnessCall> bits = MadeIn("tesvi_bit_ob", harness.Frame());
            ASSERT_EQ(bits.size(), 2u);
            EXPECT_EQ(B("right_bit"), bits[0].result.real);
            EXPECT_EQ(B("left_bit"), bits[1].result.real);
            EXPECT_EQ(RealOf(B("right_bit"), "set_dir"), 0);
            EXPECT_EQ(RealOf(B("left_bit"), "set_dir"), 1);
        }
        if (step == 11)
        {
            EXPECT_NEAR(B("move_x"), 0.2, 1e-9);
        }
        if (step == 29)
        {
            EXPECT_NEAR(B("huwahuwa_span"), 1, 1e-9);
        }
        if (step == 79)
        {
            EXPECT_EQ(B("attack_number"), 0);
        }
        if (HasFailure()) return;
    }
    // The trail holds the last 16 positions, the newest first.
    const std::vector<double> trail = TestInstanceArray(boss, VAR_afterarray_x);
    ASSERT_EQ(trail.size(), 16u);
    EXPECT_EQ(trail[0], B("x"));
    EXPECT_EQ(B("appearance"), 0);
    EXPECT_EQ(B("attack_number"), 2);
    EXPECT_EQ(B("attack_00a"), 1);
    EXPECT_EQ(B("attack_number00"), 1);
    // The pause counter left over from the entry is cleared from the attack's next step on.
    EXPECT_EQ(B("attack_interval"), 201);
    EXPECT_EQ(B("speed_clear"), 80);
    // Attack 00 backs off 480 on the boss's side and stops turning.
    EXPECT_EQ(B("move_dis_x"), B("x") <= PlayerX() ? PlayerX() - 480 : PlayerX() + 480);
    EXPECT_EQ(B("free_dir"), 0);
}

TEST_F(GunBossFight, PausedNothingChangesTimeStoppedOnlyFlashAndJoltRunAndItsLoopSoundWaits)
{
    GunHeld(PlayerX() + 60, PlayerY() - 20);
    const int32_t throne = harness.Create("stone_gyokuza_ob", 300, 600, 600);
    Step();
    EXPECT_EQ(RealOf(throne, "monitor_damage"), 0);
    harness.Call("audio_play_sound", {51, 10, 1});
    // A knife's hit (the knives strike before the boss's step): hit points down, the flash
    // counted from this step on and its first jolt cleared at once, so the body is drawn in
    // place, twice, the second time in white fog.
    const double hp = B("enemy_hp");
    auto knife = [this]
    {
        const int32_t k = harness.Create("player_bullet", B("x") - 10, B("y"));
        SetOf(k, "dir", 0);
        Step();
    };
    knife();
    const int64_t hit = harness.Frame();
    EXPECT_LT(B("enemy_hp"), hp);
    // The arena's throne shows the hit on its monitor.
    EXPECT_EQ(RealOf(throne, "monitor_damage"), 1);
    EXPECT_EQ(B("damage_flash"), 1);
    EXPECT_EQ(B("flash_count"), 1);
    EXPECT_EQ(B("dmage_shockwave"), 0);
    std::vector<GameHarnessCall> drawn = BodyDrawsIn(hit);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].args.at(2).real, B("x"));
    EXPECT_TRUE(FlashDrawnIn(hit));
    // A second hit right after the clear keeps its jolt one step: drawn 6 to the right; the
    // flash goes on counting from where it was.
    knife();
    EXPECT_EQ(B("dmage_shockwave"), 6);
    EXPECT_EQ(B("flash_count"), 2);
    drawn = BodyDrawsIn(harness.Frame());
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].args.at(2).real, B("x") + 6);
    Step();
    EXPECT_EQ(B("dmage_shockwave"), 0);
    EXPECT_EQ(B("flash_count"), 3);

    // Paused: the flash, the live steps and the trail stand; the loop sound is paused.
    const double live = B("speed_clear");
    TapPause();
    const int64_t paused = harness.Frame();
    Step(3);
    EXPECT_EQ(B("flash_count"), 3);
    EXPECT_EQ(B("speed_clear"), live);
    EXPECT_FALSE(CallsIn("audio_pause_sound", paused).empty());
    EXPECT_EQ(B("sound_resume"), 1);
    TapPause();
    EXPECT_EQ(B("sound_resume"), 0);
    EXPECT_EQ(harness.Calls("audio_resume_sound").size(), 1u);
    EXPECT_EQ(CallsIn("audio_resume_sound", harness.Frame()).at(0).args.at(0).real, 51);
    const double afterPause = B("speed_clear");
    EXPECT_EQ(afterPause, live + 1);

    // Time stopped: the flash runs out on its sixth step, nothing else of the boss moves, and a
    // hit that takes its last hit points defeats it at once.
    const double x = B("x");
    TapStop();
    EXPECT_EQ(B("flash_count"), 5);
    Step();
    EXPECT_EQ(B("damage_flash"), 0);
    EXPECT_EQ(B("flash_count"), 0);
    EXPECT_EQ(B("speed_clear"), afterPause);
    EXPECT_EQ(B("x"), x);
    EXPECT_EQ(B("sound_resume"), 1);
    SetOf(boss, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(boss));
    EXPECT_EQ(MadeIn("QVdestroy_0_60", harness.Frame()).size(), 1u);
}

TEST_F(GunBossFight, TheDefeatClearsItsObjectsHandsOverToItsWreckAndSendsTheQuickAchievementAt600Steps)
{
    DefeatAfter(600);
    const int64_t frame = harness.Frame();
    EXPECT_FALSE(Alive(boss));
    for (const char* gone : {"tesvi_bit_ob", "QVenemy_0_62"})
        EXPECT_TRUE(Instances(gone).empty()) << gone;
    const std::vector<GameHarnessCall> wrecks = MadeIn("QVdestroy_0_60", frame);
    ASSERT_EQ(wrecks.size(), 1u);
    EXPECT_EQ(wrecks[0].args.at(0).real, defeatX);
    EXPECT_EQ(wrecks[0].args.at(2).real, PlayerReal("depth") + 10);
    const int32_t wreck = IdOf(wrecks[0]);
    EXPECT_EQ(RealOf(wreck, "image_xscale"), -1);
    EXPECT_EQ(RealOf(wreck, "dir"), -1);
    EXPECT_EQ(RealOf(wreck, "x_set_left"), GUN_LEFT);
    EXPECT_EQ(RealOf(wreck, "x_set_right"), GUN_RIGHT);
    EXPECT_EQ(RealOf(wreck, "y_set_bottom"), HALL_FLOOR);
    EXPECT_EQ(RealOf(wreck, "bosslash_mode"), 1);
    ExpectBossDefeatEffects(frame, defeatX, defeatY);
    EXPECT_EQ(GlobalReal("experience"), experienceBefore + 280);
    EXPECT_EQ(HudReal("boss_mode"), 0);
    ASSERT_EQ(Instances("boss_brock_ob").size(), 1u);
    EXPECT_EQ(RealOf(Instances("boss_brock_ob")[0], "destroy"), 1);
    EXPECT_EQ(FramesWith("audio_stop_sound", 51).back(), frame);
    EXPECT_EQ(NewestAchievement(), "morvane_16");
    Step(); // the sound manager plays the defeat's sound
    EXPECT_EQ(FramesWith("audio_play_sound", 16).back(), frame + 1);
}

TEST_F(GunBossFight, ADefeatAfter601LiveStepsSendsNoAchievement)
{
    DefeatAfter(601);
    EXPECT_FALSE(Alive(boss));
    EXPECT_EQ(NewestAchievement(), "");
}

TEST_F(GunBossFight, HoveringLowItRaisesDustEverySixthStepItsTargetStaysInTheArenaAndFarOffItIsNotDrawn)
{
    GunHeld(1000, HALL_FLOOR - 90);
    SetOf(boss, "move_dis_x", GUN_RIGHT + 500);
    std::vector<int> puffSteps;
    for (int step = 1; step <= 18; ++step)
    {
        Step();
        const std::vector<GameHarnessCall> puffs = MadeIn("tracing_smoke", harness.Frame());
        if (puffs.empty()) continue;
        puffSteps.push_back(step);
        ASSERT_EQ(puffs.size(), 2u);
        for (size_t i = 0; i < 2; ++i)
        {
            const int32_t puff = IdOf(puffs[i]);
            EXPECT_EQ(puffs[i].args.at(0).real, B("x") + (i == 0 ? 5 : -5));
            EXPECT_EQ(puffs[i].args.at(1).real, HALL_FLOOR - 5);
            EXPECT_EQ(puffs[i].args.at(2).real, 330);
            EXPECT_EQ(RealOf(puff, "set_dir"), static_cast<double>(i));
            EXPECT_EQ(RealOf(puff, "image_xscale"), 0.5);
        }
        EXPECT_TRUE(ShakenBy(2));
    }
    EXPECT_EQ(puffSteps, (std::vector<int>{6, 12, 18}));
    EXPECT_EQ(B("tesvi_shake"), 1);
    EXPECT_EQ(B("move_dis_x"), GUN_RIGHT - 32);
    // Higher up there is no dust.
    SetOf(boss, "temp_y", HALL_FLOOR - 200);
    Step(12);
    EXPECT_EQ(B("tesvi_shake"), 0);
    EXPECT_TRUE(MadeIn("tracing_smoke", harness.Frame()).empty());
    EXPECT_EQ(BodyDrawsIn(harness.Frame()).size(), 1u);
    // More than 128 pixels below the view it is not drawn (nor grazed).
    SetOf(boss, "temp_y", HALL_FLOOR + 600);
    Step();
    EXPECT_TRUE(BodyDrawsIn(harness.Frame()).empty());
}

// The fight below half its hit points: attacks 00 to 05 in turn, each 31 steps after the last
// ended, each read from what it makes; the half-health title opens with the first attack 05.
TEST_F(GunBossFight, BelowHalfItsHitPointsItRunsAllSixAttacksInTurnWithThirtyStepsBetween)
{
    GunInFight(1000, 800);
    SetOf(boss, "enemy_hp", 2999);
    const double playerHp = GlobalReal("hp");
    const int64_t firstFrame = harness.Frame() + 1;
    auto stepOf = [firstFrame](const GameHarnessCall& call)
    { return static_cast<int>(call.frame - firstFrame) + 1; };
    std::vector<double> started;
    int startStep[8] = {}, endStep[8] = {};
    struct Pose
    {
        double x, y, xscale;
    };
    std::vector<Pose> poses{{0, 0, 0}}; // the boss as each step found it
    std::vector<int> droneSteps;
    double attack = 1;
    for (int step = 1; step <= 2600 && started.size() < 7; ++step)
    {
        poses.push_back({B("x"), B("y"), B("image_xscale")});
        Step();
        harness.SetGlobal("hp", playerHp);
        const double now = B("attack_number");
        if (now != attack)
        {
            const int a = static_cast<int>(now == 1 ? attack : now);
            if (now != 1) started.push_back(now);
            int& mark = now == 1 ? endStep[a] : startStep[a];
            if (!mark) mark = step;
            attack = now;
        }
        const int s4 = startStep[4];
        if (now == 4 && (step == s4 + 99 || step == s4 + 119 || step == s4 + 129))
            for (const GameHarnessCall& made : MadeIn("QVenemy_0_63", harness.Frame()))
            {
                EXPECT_EQ(RealOf(IdOf(made), "set_dir"), 180);
                EXPECT_EQ(RealOf(IdOf(made), "y_set_bottom"), HALL_FLOOR);
            }
        if (now == 5 && step == startStep[5])
        {
            EXPECT_EQ(RealOf(B("right_bit"), "juko_color"), GUN_PURPLE);
            EXPECT_EQ(RealOf(B("left_bit"), "juko_alpha"), 1);
        }
        // The drones are shot down as soon as they are out.
        if (now == 6)
            for (int32_t drone : Instances("QVenemy_0_66"))
            {
                droneSteps.push_back(step);
                harness.Destroy(drone);
            }
        if (now == 7 && step == startStep[7] + 60)
        {
            EXPECT_EQ(B("camera_vs"), 0);
        }
    }
    ASSERT_EQ(started, (std::vector<double>{2, 3, 4, 5, 6, 7, 2}));
    for (int a = 3; a <= 7; ++a)
        EXPECT_EQ(startStep[a], endStep[a - 1] + 31) << a;
    EXPECT_EQ(startStep[2], 1);
    auto stepsOf = [&](const char* object)
    {
        std::vector<int> steps;
        for (const GameHarnessCall& made : Made(object))
            if (made.frame >= firstFrame) steps.push_back(stepOf(made));
        return steps;
    };

    // 00: missiles every 4 steps in the firing pose, from the near and then the far muzzle.
    const std::vector<GameHarnessCall> missiles = Made("QVenemy_0_61");
    ASSERT_GE(missiles.size(), 10u);
    for (size_t i = 0; i < missiles.size(); ++i)
    {
        const int step = stepOf(missiles[i]);
        const Pose& p = poses.at(step);
        EXPECT_EQ(missiles[i].args.at(0).real, p.x - (i % 2 == 0 ? 7 : 25) * p.xscale) << i;
        EXPECT_EQ(missiles[i].args.at(1).real, p.y + 21) << i;
        if (i > 0)
        {
            EXPECT_EQ(step - stepOf(missiles[i - 1]), 4) << i;
        }
        EXPECT_LT(step, endStep[2]) << i;
    }
    EXPECT_LE(endStep[2], 280);
    // 01: one to three mines while it dashes, the landing's two sounds, the looped dash sound once.
    const std::vector<int> mines = stepsOf("QVenemy_0_62");
    EXPECT_GE(mines.size(), 1u);
    EXPECT_LE(mines.size(), 3u);
    for (int mine : mines)
        EXPECT_TRUE(mine > startStep[3] + 99 && mine <= endStep[3]) << mine;
    std::vector<int> landings, loops;
    for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
    {
        if (call.args.at(0).real == 60) landings.push_back(stepOf(call));
        if (call.args.at(0).real == 51) loops.push_back(call.args.at(2).real == 1 ? stepOf(call) : -1);
    }
    ASSERT_EQ(landings.size(), 1u);
    EXPECT_FALSE(FramesWith("audio_play_sound", 16).empty());
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_GT(loops[0], landings[0]);
    EXPECT_FALSE(FramesWith("audio_stop_sound", 51).empty());
    // 02: three homing missiles at its counts 100, 120 and 130.
    const int s4 = startStep[4];
    EXPECT_EQ(stepsOf("QVenemy_0_63"), (std::vector<int>{s4 + 99, s4 + 119, s4 + 129}));
    // 03: twelve volleys of two shots and two rings every 15 counts from its count 94; the
    // bits' lines red at half alpha again after it.
    const std::vector<int> shots = stepsOf("QVenemy_0_65");
    ASSERT_EQ(shots.size(), 24u);
    const std::vector<int> rings = stepsOf("white_ring");
    for (size_t i = 0; i < 12; ++i)
    {
        const int volley = startStep[5] + 93 + 15 * static_cast<int>(i);
        EXPECT_EQ(shots[2 * i], volley) << i;
        EXPECT_EQ(shots[2 * i + 1], volley) << i;
        EXPECT_GE(std::count(rings.begin(), rings.end(), volley), 2) << i;
    }
    EXPECT_EQ(endStep[5], startStep[5] + 269);
    for (const char* bit : {"right_bit", "left_bit"})
    {
        EXPECT_EQ(RealOf(B(bit), "juko_color"), 255) << bit;
        EXPECT_EQ(RealOf(B(bit), "juko_alpha"), 0.5) << bit;
    }
    // 04: three drones at 50, 70 and 90; with all of them gone the attack ends 30 counts later.
    const int s6 = startStep[6];
    EXPECT_EQ(droneSteps, (std::vector<int>{s6 + 49, s6 + 69, s6 + 89}));
    EXPECT_EQ(endStep[6], s6 + 120);
    // 05: the half-health title at its start, the flyer at 200, the view its own again at 450.
    EXPECT_EQ(stepsOf("textbox"), (std::vector<int>{startStep[7]}));
    EXPECT_EQ(B("hp_herf_message"), 1);
    EXPECT_EQ(stepsOf("tesvi_away_ob"), (std::vector<int>{startStep[7] + 199}));
    EXPECT_EQ(endStep[7], startStep[7] + 449);
    EXPECT_EQ(B("camera_vs"), 1);
    EXPECT_EQ(B("image_angle"), 0);
}

// The selection's cycle position is set where a fight would stand, to start at a later attack.
TEST_F(GunBossFight, AtHalfItsHitPointsOrMoreAttack04IsFollowedBy00AndInTheBossRushTheTitleStaysClosed)
{
    struct
    {
        double hp, bossRush, after04, next;
    } const cases[] = {{3000, 0, 0, 2}, {2999, 1, 5, 7}};
    for (const auto& c : cases)
    {
        GunInFight(1000, 800);
        SetOf(boss, "enemy_hp", c.hp);
        SetOf(boss, "bosslash_mode", c.bossRush);
        SetOf(boss, "attack_number00", 4);
        Step();
        EXPECT_EQ(B("attack_number"), 6) << c.hp;
        EXPECT_EQ(B("attack_number00"), c.after04) << c.hp;
        int steps = 0;
        while (B("attack_number") != c.next && steps++ < 400)
        {
            Step();
            for (int32_t drone : Instances("QVenemy_0_66"))
                harness.Destroy(drone);
        }
        EXPECT_EQ(B("attack_number"), c.next) << c.hp;
        EXPECT_EQ(B("hp_herf_message"), c.bossRush) << c.hp;
        EXPECT_TRUE(Made("textbox").empty()) << c.hp;
        for (const char* object : {"QVenemy_0_60", "tesvi_bit_ob"})
            for (int32_t id : Instances(object))
                harness.Destroy(id);
    }
}

TEST_F(GunBossFight, TheGroundDashDropsTenAStepHoldsInsideTheArenaEndsAtItsWallAndRisesBesideThePlayer)
{
    GunInFight(1000, 800);
    SetOf(boss, "x_set_left", 700);
    SetOf(boss, "attack_number00", 1);
    const double floorLine = HALL_FLOOR - 48;
    int stop = 0, landed = 0, braked = 0, ended = 0;
    double lowest = 1e9;
    for (int step = 1; step <= 500 && !ended; ++step)
    {
        const double before = B("temp_y");
        Step();
        const int64_t frame = harness.Frame();
        if (!stop && B("attack_01b") == 1)
        {
            stop = step;
            EXPECT_EQ(B("free_move"), 0);
            EXPECT_EQ(B("move_x"), 0);
        }
        if (stop && !landed && B("attack_01b") == 1)
        {
            EXPECT_EQ(B("temp_y"), before + 10) << step;
        }
        if (stop && !landed && B("sprite_anim") == 829)
        {
            landed = step;
            EXPECT_EQ(B("temp_y"), floorLine);
            EXPECT_EQ(FramesWith("audio_play_sound", 16).back(), frame);
            EXPECT_EQ(FramesWith("audio_play_sound", 60).back(), frame);
            EXPECT_TRUE(ShakenBy(5));
        }
        if (landed) lowest = std::min(lowest, B("temp_x"));
        if (!braked && B("sprite_anim") == 826)
        {
            braked = step;
            EXPECT_EQ(FramesWith("audio_play_sound", 41).back(), frame);
        }
        if (B("attack_number") == 1) ended = step;
    }
    EXPECT_EQ(stop, 60);
    EXPECT_GT(landed, stop);
    ASSERT_NE(ended, 0);
    // The boss reached the wall short of passing the player: held 32 inside it, the dash ended.
    EXPECT_EQ(lowest, 700 + 32);
    EXPECT_GT(braked, 0);
    EXPECT_EQ(B("move_dis_y"), HALL_FLOOR - 128);
    EXPECT_EQ(B("move_dis_x"), B("x") <= PlayerX() ? PlayerX() - 256 : PlayerX() + 256);
    EXPECT_EQ(B("free_move"), 1);
    EXPECT_EQ(B("attack_01e"), 0);
    // Its mines lie on the floor under it, one to three, never two within 16 pixels.
    const std::vector<GameHarnessCall> mines = Made("QVenemy_0_62");
    ASSERT_GE(mines.size(), 1u);
    EXPECT_LE(mines.size(), 3u);
    for (size_t i = 0; i < mines.size(); ++i)
    {
        EXPECT_EQ(mines[i].args.at(1).real, floorLine + 48) << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_GT(std::fabs(mines[i].args.at(0).real - mines[j].args.at(0).real), 16) << i << " " << j;
    }
}

// A mine already lying within 16 pixels of the drop point holds the due ones back: the dash
// held at its wall, within 256 pixels of the player, from before its mines count drops none.
TEST_F(GunBossFight, AMineLyingAtTheDropPointHoldsTheDueMinesBack)
{
    GunInFight(950, 800);
    SetOf(boss, "move_dis_x", 950);
    SetOf(boss, "x_set_left", 900);
    SetOf(boss, "attack_number00", 1);
    harness.RunUntil([&] { return B("attack_01a") >= 100; }, 400, "the dash's hundredth count");
    ASSERT_EQ(B("temp_x"), 900 + 32) << "held at its wall";
    ASSERT_LT(B("x"), PlayerX() + 256);
    harness.Create("QVenemy_0_62", B("x"), B("y") + 48, 0);
    harness.ClearCalls();
    harness.RunUntil([&] { return B("attack_number") == 1; }, 400, "the dash's end");
    EXPECT_TRUE(Made("QVenemy_0_62").empty());
}

// Only while idle and free to turn does it face the player, through its turning pose.
TEST_F(GunBossFight, OnlyIdleDoesItTurnToThePlayerPlayingItsTurn)
{
    GunHeld(PlayerX() - 200, HALL_FLOOR - 128);
    struct
    {
        double pose, facing, playerSide, wantFacing, wantPose;
    } const cases[] = {
        {827, 1, 1, -1, 828}, {827, -1, -1, 1, 828}, {827, -1, 1, -1, 827},
        {829, 1, 1, 1, 829},  {839, -1, -1, -1, 839},
    };
    for (const auto& c : cases)
    {
        SetPlayer("x", B("x") + 200 * c.playerSide);
        SetOf(boss, "sprite_anim", c.pose);
        SetOf(boss, "image_xscale", c.facing);
        Step();
        EXPECT_EQ(B("image_xscale"), c.wantFacing) << c.pose << " " << c.facing;
        EXPECT_EQ(B("sprite_anim"), c.wantPose) << c.pose << " " << c.facing;
    }
}

TEST_F(GunBossFight, InSlowMotionTheHomingLaunchesComeOnTheirMarksAtHalfTheRateAndThePauseLastsTwiceAsLong)
{
    SlowOn();
    GunInFight(1000, 800);
    SetOf(boss, "attack_number00", 2);
    const int64_t first = harness.Frame() + 1;
    int ended = 0, next = 0;
    for (int step = 1; step <= 700 && !next; ++step)
    {
        // The slow motion kept on past its own time limit.
        SetPlayer("slow_count", 0);
        Step();
        ASSERT_EQ(GlobalReal("slow_speed"), 0.5) << step;
        if (!ended && B("attack_number") == 1) ended = step;
        if (ended && B("attack_number") == 5) next = step;
    }
    std::vector<int64_t> launches;
    for (const GameHarnessCall& made : Made("QVenemy_0_63"))
        launches.push_back(made.frame - first + 1);
    EXPECT_EQ(launches, (std::vector<int64_t>{200, 240, 260}));
    ASSERT_NE(ended, 0);
    EXPECT_EQ(next, ended + 61);
}

TEST_F(GunBossFight, AVolleyFiresFromEachBitsMuzzleAlongItsBarrelTurnedToTheFacingWithPurpleRings)
{
    GunInFight(1000, 800);
    SetOf(boss, "attack_number00", 3);
    struct BitState
    {
        double px, py, angle, depth;
    };
    auto stateOf = [this](const char* bit)
    {
        const int32_t id = static_cast<int32_t>(B(bit));
        return BitState{RealOf(id, "juko_px"), RealOf(id, "juko_py"), RealOf(id, "angle"),
                        RealOf(id, "depth")};
    };
    BitState right{}, left{};
    double facing = 0;
    for (int step = 1; step <= 94; ++step)
    {
        right = stateOf("right_bit");
        left = stateOf("left_bit");
        facing = B("image_xscale");
        Step();
    }
    const int64_t frame = harness.Frame();
    const std::vector<GameHarnessCall> shots = MadeIn("QVenemy_0_65", frame);
    ASSERT_EQ(shots.size(), 2u);
    const double turn = facing == 1 ? -90 : 90, nearer = facing == 1 ? -1 : 1;
    const BitState* from[] = {&right, &left};
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(shots[i].args.at(0).real, from[i]->px) << i;
        EXPECT_EQ(shots[i].args.at(1).real, from[i]->py) << i;
        EXPECT_EQ(shots[i].args.at(2).real, from[i]->depth + (i == 0 ? nearer : -nearer)) << i;
        EXPECT_EQ(RealOf(IdOf(shots[i]), "set_dir"), from[i]->angle + turn) << i;
        EXPECT_EQ(RealOf(IdOf(shots[i]), "y_set_bottom"), HALL_FLOOR) << i;
    }
    const std::vector<GameHarnessCall> rings = MadeIn("white_ring", frame);
    ASSERT_EQ(rings.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(rings[i].args.at(0).real, from[i]->px) << i;
        EXPECT_EQ(rings[i].args.at(2).real, 0) << i;
        EXPECT_EQ(RealOf(IdOf(rings[i]), "color"), 175 + 95 * 256 + 255 * 65536) << i;
    }
    EXPECT_EQ(FramesWith("audio_play_sound", 15).back(), frame);
}

TEST_F(GunBossFight, TheDashOffScreenLeansSpeedsUpUnslowedSendsTheFlyerAndComesBackFromTheOtherEdge)
{
    GunInFight(1000, 800);
    SetOf(boss, "enemy_hp", 2999);
    SetOf(boss, "bosslash_mode", 1);
    SetOf(boss, "attack_number00", 5);
    double beforeDash = 0;
    for (int step = 1; step <= 450; ++step)
    {
        if (step == 60) beforeDash = B("temp_x");
        const double x = B("x");
        Step();
        const int64_t frame = harness.Frame();
        const double left = HudReal("xx"), top = HudReal("yy");
        if (step == 50)
        {
            EXPECT_EQ(B("move_dis_x"), std::clamp(x, GUN_LEFT + 32, GUN_RIGHT - 32));
            EXPECT_EQ(B("camera_vs"), 0);
            EXPECT_EQ(FramesWith("audio_play_sound", 41).back(), frame);
        }
        if (step == 120)
        {
            // 0.2 a step more up to 15, leaning twice its speed toward the side it faces.
            EXPECT_NEAR(B("attack_05b"), 12.2, 1e-9);
            EXPECT_NEAR(B("image_angle"), 24.4, 1e-5); // the angle is kept in single precision
        }
        if (step == 199)
        {
            EXPECT_NEAR(beforeDash - B("temp_x"), 1545, 1e-6);
        }
        if (step == 200)
        {
            const std::vector<GameHarnessCall> flyers = MadeIn("tesvi_away_ob", frame);
            ASSERT_EQ(flyers.size(), 1u);
            EXPECT_EQ(flyers[0].args.at(0).real, left - 48);
            EXPECT_EQ(flyers[0].args.at(1).real, top + 180);
            EXPECT_EQ(RealOf(IdOf(flyers[0]), "image_xscale"), 1);
            EXPECT_EQ(FramesWith("audio_play_sound", 47).back(), frame);
        }
        if (step == 280)
        {
            EXPECT_EQ(B("temp_x"), left + 640 + 96);
            EXPECT_EQ(RealOf(B("right_bit"), "juko_alpha"), 0);
        }
        if (step == 420)
        {
            EXPECT_EQ(B("image_angle"), 0);
            EXPECT_EQ(B("free_move"), 1);
            EXPECT_EQ(RealOf(B("left_bit"), "juko_alpha"), 0.5);
        }
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(B("attack_number"), 1);
    EXPECT_EQ(B("camera_vs"), 1);
    EXPECT_EQ(B("attack_05a"), 0);
}

TEST_F(GunBossFight, TheStrafingRunBacksOffWindsUpCrossesLowAndEndsThirtyFiveCountsAfterPassingThePlayer)
{
    GunInFight(1000, 800);
    const double px = PlayerX();
    int jumped = 0, ended = 0, firing = 0;
    for (int step = 1; step <= 300 && !ended; ++step)
    {
        // The player is put 40 pixels behind the crossing boss (not yet past her), then 200
        // pixels behind: it has passed her.
        if (step == 129) SetPlayer("x", B("x") + 40);
        if (step == 131) SetPlayer("x", B("x") + 200);
        const double facing = B("image_xscale");
        Step();
        const double count = B("attack_00a");
        // Each missile flies the way the boss faces, drawn just behind it.
        for (const GameHarnessCall& made : MadeIn("QVenemy_0_61", harness.Frame()))
        {
            EXPECT_EQ(made.args.at(2).real, B("depth") - 1) << step;
            EXPECT_EQ(RealOf(IdOf(made), "image_xscale"), facing) << step;
        }
        if (step == 1)
        {
            EXPECT_EQ(B("move_dis_x"), px + 480);
            EXPECT_EQ(B("move_dis_y"), HALL_FLOOR - 128);
            EXPECT_EQ(B("free_dir"), 0);
        }
        if (step == 60)
        {
            EXPECT_EQ(B("sprite_anim"), 837);
        }
        if (!firing && B("sprite_anim") == 839) firing = step;
        if (step == 90)
        {
            EXPECT_EQ(B("move_dis_x"), px - 256);
            EXPECT_EQ(B("move_dis_y"), HALL_FLOOR - 96);
        }
        if (step == 120)
        {
            EXPECT_EQ(B("move_dis_y"), HALL_FLOOR - 128);
        }
        if (!jumped && count == 245) jumped = step;
        if (jumped && step == jumped + 5)
        {
            EXPECT_EQ(B("sprite_anim"), 842);
            EXPECT_EQ(B("free_dir"), 1);
        }
        if (B("attack_number") == 1) ended = step;
    }
    EXPECT_GT(firing, 60);
    EXPECT_LT(firing, 90);
    EXPECT_EQ(jumped, 131);
    EXPECT_EQ(ended, jumped + 35);
    EXPECT_EQ(B("attack_00a"), 0);
    EXPECT_EQ(B("attack_00b"), 0);
    EXPECT_EQ(B("attack_00c"), 0);
    EXPECT_FALSE(Made("QVenemy_0_61").empty());
}

// Starting on the player's left it faces right: it crosses to 256 beyond her, and its missiles
// fly right.
TEST_F(GunBossFight, FromThePlayersLeftTheStrafingRunCrossesRightwardAndItsMissilesFlyRight)
{
    const double px = PlayerX();
    GunInFight(px - 320, 800);
    SetOf(boss, "move_dis_x", px - 320);
    int missiles = 0;
    for (int step = 1; step <= 100; ++step)
    {
        Step();
        if (step == 90)
        {
            EXPECT_EQ(B("image_xscale"), -1);
            EXPECT_EQ(B("move_dis_x"), px + 256);
        }
        for (const GameHarnessCall& made : MadeIn("QVenemy_0_61", harness.Frame()))
        {
            ++missiles;
            EXPECT_EQ(RealOf(IdOf(made), "image_xscale"), -1) << step;
        }
    }
    EXPECT_GT(missiles, 0);
}

// Facing right the dash runs to its right wall, held 32 inside it, short of passing the player,
// and lays its mines behind it on the way.
TEST_F(GunBossFight, FacingRightTheGroundDashHoldsInsideItsRightWallAndLaysItsMinesOnTheWay)
{
    const double px = PlayerX();
    GunInFight(px - 300, 800);
    SetOf(boss, "move_dis_x", px - 300);
    SetOf(boss, "x_set_right", px + 100);
    SetOf(boss, "attack_number00", 1);
    double highest = -1e9;
    int ended = 0;
    for (int step = 1; step <= 500 && !ended; ++step)
    {
        Step();
        if (B("attack_01a") > 60)
        {
            highest = std::max(highest, B("temp_x"));
            EXPECT_EQ(B("image_xscale"), -1) << step;
        }
        if (B("attack_number") == 1) ended = step;
        if (HasFailure()) return;
    }
    ASSERT_NE(ended, 0);
    EXPECT_EQ(highest, px + 100 - 32);
    const std::vector<GameHarnessCall> mines = Made("QVenemy_0_62");
    ASSERT_GE(mines.size(), 1u);
    for (const GameHarnessCall& mine : mines)
        EXPECT_EQ(mine.args.at(2).real, B("depth") + 1);
}

// The homing missiles leave from above its nose, drawn in front of it; once it is 128 past the
// player it turns back to her own side 240 beside her, free to turn again, and ends 15 counts on.
TEST_F(GunBossFight, TheHomingRunLaunchesAboveItsNoseAndOncePastThePlayerTurnsBackBesideHer)
{
    GunInFight(1000, 800);
    SetOf(boss, "attack_number00", 2);
    int launches = 0, ended = 0;
    for (int step = 1; step <= 300 && !ended; ++step)
    {
        if (step == 135) SetPlayer("x", B("x") + 200);
        const double x = B("x"), y = B("y"), facing = B("image_xscale");
        Step();
        for (const GameHarnessCall& made : MadeIn("QVenemy_0_63", harness.Frame()))
        {
            ++launches;
            EXPECT_EQ(made.args.at(0).real, x + 24 * facing) << step;
            EXPECT_EQ(made.args.at(1).real, y - 20) << step;
            EXPECT_EQ(made.args.at(2).real, B("depth") + 2) << step;
        }
        if (step == 135)
        {
            EXPECT_EQ(B("attack_02a"), 245);
            EXPECT_EQ(B("move_dis_x"), x <= PlayerX() ? PlayerX() - 240 : PlayerX() + 240);
            EXPECT_EQ(B("free_dir"), 1);
        }
        if (B("attack_number") == 1) ended = step;
    }
    EXPECT_EQ(launches, 3);
    EXPECT_EQ(ended, 150);
}

// The volleys: low beyond the player from 80, the bits' barrels swinging from 120 to 170, then
// up beside her from 175.
TEST_F(GunBossFight, TheVolleysComeFromLowWithTheBitsSwingingFrom120To170ThenFromHigh)
{
    GunInFight(1000, 800);
    SetOf(boss, "attack_number00", 3);
    for (int step = 1; step <= 200; ++step)
    {
        Step();
        const double count = B("attack_03a"), px = PlayerX(), facing = B("image_xscale");
        if (count == 80)
        {
            EXPECT_EQ(B("move_dis_x"), facing == 1 ? px + 320 : px - 320);
            EXPECT_EQ(B("move_dis_y"), HALL_FLOOR - 48);
        }
        if (count == 175)
        {
            EXPECT_EQ(B("move_dis_x"), facing == 1 ? px - 128 : px + 128);
            EXPECT_EQ(B("move_dis_y"), HALL_FLOOR - 192);
        }
        for (const char* bit : {"right_bit", "left_bit"})
            EXPECT_EQ(RealOf(B(bit), "angle_on"), count >= 120 && count < 170 ? 1 : 0) << bit << " " << count;
        if (HasFailure()) return;
    }
}

// The drones: it crosses to 64 beyond the player at 30, releases them behind itself, at 90
// goes back to 192 on its own side and at 230 over to 192 on her other side.
TEST_F(GunBossFight, TheDronesComeOutBehindItAfterItCrossesToThePlayersOtherSide)
{
    WithRoomController(); // the drones' shots read its count
    GunInFight(1000, 800);
    SetOf(boss, "attack_number00", 4);
    const double playerHp = GlobalReal("hp");
    for (int step = 1; step <= 90; ++step)
    {
        const double x = B("x");
        Step();
        harness.SetGlobal("hp", playerHp);
        const double count = B("attack_04a"), px = PlayerX();
        if (count == 30)
        {
            EXPECT_EQ(B("move_dis_x"), x <= px ? px + 64 : px - 64);
            EXPECT_EQ(B("move_dis_y"), HALL_FLOOR - 160);
        }
        if (count == 90)
        {
            EXPECT_EQ(B("move_dis_x"), x <= px ? px - 192 : px + 192);
            EXPECT_EQ(B("move_dis_y"), HALL_FLOOR - 128);
        }
    }
    const std::vector<GameHarnessCall> drones = Made("QVenemy_0_66");
    ASSERT_EQ(drones.size(), 3u);
    for (const GameHarnessCall& drone : drones)
        EXPECT_EQ(drone.args.at(2).real, B("depth") + 5);
    // While a drone is out it waits; at 230 it comes back over to 192 beyond the player, 192
    // above the floor, and the attack ends at 300.
    bool cameBack = false;
    for (int step = 91; step <= 400 && B("attack_04a") != 0; ++step)
    {
        const double x = B("x");
        Step();
        harness.SetGlobal("hp", playerHp);
        if (B("attack_04a") == 230)
        {
            cameBack = true;
            EXPECT_EQ(B("move_dis_x"), x <= PlayerX() ? PlayerX() + 192 : PlayerX() - 192);
            EXPECT_EQ(B("move_dis_y"), HALL_FLOOR - 192);
        }
    }
    EXPECT_TRUE(cameBack);
    EXPECT_EQ(B("attack_04a"), 0);
}

// From the player's left it dashes off to the right, leaning the other way; the flyer comes in
// from the right edge facing left, and the boss jumps to beyond the left edge.
TEST_F(GunBossFight, FromThePlayersLeftTheDashOffScreenGoesRightAndTheFlyerComesFromTheRightEdge)
{
    const double px = PlayerX();
    GunInFight(px - 320, 800);
    SetOf(boss, "move_dis_x", px - 320);
    SetOf(boss, "enemy_hp", 2999);
    SetOf(boss, "bosslash_mode", 1);
    SetOf(boss, "attack_number00", 5);
    for (int step = 1; step <= 280; ++step)
    {
        Step();
        const int64_t frame = harness.Frame();
        const double left = HudReal("xx"), top = HudReal("yy");
        if (step == 120)
        {
            EXPECT_EQ(B("image_xscale"), -1);
            EXPECT_NEAR(B("image_angle"), -24.4, 1e-5);
        }
        if (step == 200)
        {
            const std::vector<GameHarnessCall> flyers = MadeIn("tesvi_away_ob", frame);
            ASSERT_EQ(flyers.size(), 1u);
            EXPECT_EQ(flyers[0].args.at(0).real, left + 640 + 48);
            EXPECT_EQ(flyers[0].args.at(1).real, top + 180);
            EXPECT_EQ(RealOf(IdOf(flyers[0]), "image_xscale"), -1);
        }
        if (step == 280)
        {
            EXPECT_EQ(B("temp_x"), left - 96);
        }
        if (HasFatalFailure()) return;
    }
}

// In slow motion the dash off screen still gains its full 0.2 a step: only its counts slow.
TEST_F(GunBossFight, InSlowMotionTheDashOffScreenStillSpeedsUpAFullStepAtATime)
{
    SlowOn();
    GunInFight(1000, 800);
    SetOf(boss, "enemy_hp", 2999);
    SetOf(boss, "bosslash_mode", 1);
    SetOf(boss, "attack_number00", 5);
    int dashing = 0;
    for (int step = 1; step <= 300 && dashing < 61; ++step)
    {
        SetPlayer("slow_count", 0);
        Step();
        ASSERT_EQ(GlobalReal("slow_speed"), 0.5) << step;
        if (B("attack_05a") >= 60) ++dashing;
    }
    ASSERT_EQ(dashing, 61);
    EXPECT_NEAR(B("attack_05b"), 12.2, 1e-9);
}

} // namespace
#endif
