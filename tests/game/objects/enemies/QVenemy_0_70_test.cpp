// The winged boss on the boss-shot stage, in an arena of its own (walls at 400 and 1600, the
// hall's floor as its floor line): its record and its rest when no one starts it, its glide
// with the sway and the trembling, the trail it keeps, the frame's gates and hit reactions,
// the second half's music, the figure hold of attack 03, its floor smoke and its defeat.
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
constexpr double WINGED_LEFT = GUN_STAGE_ARENA_LEFT, WINGED_RIGHT = GUN_STAGE_ARENA_RIGHT;
constexpr double WINGED_DEG = 0.0174532925199433;
constexpr double WINGED_BLADE_SOUND = 139;
constexpr int32_t WINGED_KEY_CONFIRM = 90; // Z, the confirm button

class WingedBossFight : public GunBossStage
{
  protected:
    void SetUp() override
    {
        GunBossStage::SetUp();
        if (HasFatalFailure()) return;
        for (const char* builtin :
             {"audio_pause_sound", "audio_resume_sound", "audio_stop_sound", "instance_destroy"})
            harness.Record(builtin);
    }

    // The boss as its creator makes it, with the arena's set points written right after its
    // Create; it stays at rest until something sets its target.
    int32_t Winged(double x, double y) { return ArenaBossAt("QVenemy_0_70", x, y); }
    double B(const char* variable) { return RealOf(boss, variable); }

    // The fighting boss, defeated with `liveSteps` running steps counted before its defeat step,
    // with one of its attacks' objects, a wing gem, the arena's blocks and the store there.
    void DefeatAfter(double liveSteps)
    {
        harness.SetGlobal("steam_api", 1);
        Game_Global(VAR_steam_ach) = Game_Array(nullptr, nullptr, "");
        Winged(1000, 700);
        SetOf(boss, "bosslash_mode", 1);
        Step(50); // its trail, on which the gems hang, is full
        harness.Create("QVenemy_0_78", 1200, 700, 0);
        // The gems read their places off the wings, which the boss's drawing lays out.
        CInstance* self = Instance_FindByID(boss);
        ASSERT_NE(self, nullptr);
        GameValue places = Game_Array(self, self);
        for (int32_t i = 0; i < 21; ++i)
            Game_SetElement(places, i, 10.0 * i);
        Game_Var(self, VAR_juel_pos) = places;
        gem = harness.Create("QVenemy_0_71", 1000, 700, 800);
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
    int32_t gem = NOONE;
    // The boss's own sprite draws in the frame: halo, glow, link ends and body.
    std::vector<GameHarnessCall> WingedSpritesIn(int64_t frame)
    {
        std::vector<GameHarnessCall> draws;
        const double body = B("sprite_index");
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", frame))
        {
            const double sprite = call.args.at(0).real;
            if (sprite == 452 || sprite == 539 || sprite == 543 || sprite == body) draws.push_back(call);
        }
        return draws;
    }
};

TEST_F(WingedBossFight, TheCreateGivesItsRecordAndUnstartedItRestsUnhurtWhileItsTrailFillsToFifty)
{
    const int32_t winged = harness.Create("QVenemy_0_70", 1000, 700, 0);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 10000},
        {"hp_temp", 10000},
        {"enemy_id", 8},
        {"enemy_atk", 22},
        {"experience", 230},
        {"invincible", 2},
        {"x_set_left", 672},
        {"x_set_right", 1888},
        {"y_set_bottom", 672},
        {"appearance", 0},
        {"move_dis_x", 1000},
        {"move_dis_y", 700},
        {"temp_x", 1000},
        {"temp_y", 700},
        {"camera_vs", 1},
        {"attack_number", 0},
        {"attack_03g", -1},
        {"wing_rot_scale", 1},
        {"reva", 1},
        {"sprite_anim", 536},
        {"anim", 536},
        {"temp_anim", 536},
        {"free_dir", 1},
        {"back_on", 1},
        {"image_blend", 16777215},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(winged, c.variable), c.value) << c.variable;
    EXPECT_GE(RealOf(winged, "enemy_mp"), 8);
    EXPECT_LE(RealOf(winged, "enemy_mp"), 10);
    EXPECT_GE(RealOf(winged, "sound_range"), 10);
    EXPECT_LE(RealOf(winged, "sound_range"), 20);
    EXPECT_EQ(Of(winged, "enemy_name"), GameHarnessValue("koveth"));
    const struct
    {
        GameVariable array;
        double element;
    } arrays[] = {{VAR_juel_rist, -1}, {VAR_ostel_list, -1}, {VAR_juel_pos, 0}, {VAR_afterarray_x, 0}};
    for (const auto& a : arrays)
        EXPECT_EQ(TestInstanceArray(winged, a.array), std::vector<double>{a.element});
    const GameValue loop = Game_VarOf(winged, VAR_animloop);
    EXPECT_EQ(Game_Element(loop, Game_Index(0, 0)).Real(), 277);
    EXPECT_EQ(Game_Element(loop, Game_Index(0, 2)).Real(), 15);
    const GameValue chains = Game_VarOf(winged, VAR_animchan);
    EXPECT_EQ(Game_Element(chains, Game_Index(3, 0)).Real(), 313);
    EXPECT_EQ(Game_Element(chains, Game_Index(3, 1)).Real(), 307);

    harness.SetGlobal("boss_hp1", 1);
    const int32_t weak = harness.Create("QVenemy_0_70", 1000, 700, 0);
    EXPECT_EQ(RealOf(weak, "enemy_hp"), 1);
    EXPECT_EQ(RealOf(weak, "hp_temp"), 1);
    harness.SetGlobal("boss_hp1", 0);
    harness.Destroy(weak);

    // No one starts it: it stays where it was made, unhurt, and keeps its own depth.
    boss = winged;
    Step();
    EXPECT_EQ(TestInstanceArray(boss, VAR_afterarray_x), (std::vector<double>{1000, 0}));
    EXPECT_EQ(TestInstanceArray(boss, VAR_afterarray_y), (std::vector<double>{700, 0}));
    Step(59);
    EXPECT_EQ(B("x"), 1000);
    EXPECT_EQ(B("y"), 700);
    EXPECT_EQ(B("depth"), 0);
    EXPECT_EQ(B("invincible"), 2);
    EXPECT_EQ(B("attack_number"), 0);
    EXPECT_EQ(B("speed_clear"), 60);
    EXPECT_EQ(B("draw_anim"), 60);
    EXPECT_EQ(TestInstanceArray(boss, VAR_afterarray_x), std::vector<double>(50, 1000));
    EXPECT_TRUE(MadeIn("tracing_smoke", harness.Frame()).empty());
    harness.Destroy(boss);
    EXPECT_EQ(Of(boss, "afterarray_x"), GameHarnessValue(0)) << "its destroy event releases the trail";
}

TEST_F(WingedBossFight, ItGlidesEasingIntoItsTargetWithinTheWallsSwaysTremblesAndTrailsItsPath)
{
    Winged(1000, 700);
    SetOf(boss, "move_dis_x", 1100);
    std::vector<double> xs;
    double lastMove = 0;
    bool eased = false;
    for (int step = 1; step <= 400; ++step)
    {
        Step();
        const double move = B("move_x");
        const double wanted = (1100 - (B("temp_x") - move)) * 0.02;
        if (!eased && move < wanted - 1e-9)
            EXPECT_NEAR(move, lastMove + 0.1, 1e-9) << step;
        else
        {
            eased = true;
            EXPECT_NEAR(move, wanted, 1e-9) << step;
        }
        EXPECT_LE(B("temp_x"), 1100) << step;
        lastMove = move;
        xs.insert(xs.begin(), B("x"));
        if (HasFailure()) return;
    }
    EXPECT_TRUE(eased);
    EXPECT_NEAR(B("x"), 1100, 0.1);
    EXPECT_EQ(B("move_dis_x"), 1100);
    // The trail: entry k is where it was k running steps ago, 50 entries.
    xs.resize(50);
    EXPECT_EQ(TestInstanceArray(boss, VAR_afterarray_x), xs);

    // A target past the left wall stops it at the wall; a vertical target has no limit.
    SetOf(boss, "move_dis_x", WINGED_LEFT - 300);
    SetOf(boss, "move_dis_y", 1400);
    Step(700);
    EXPECT_NEAR(B("temp_x"), WINGED_LEFT, 0.1);
    EXPECT_EQ(B("move_dis_x"), WINGED_LEFT - 300);
    EXPECT_NEAR(B("temp_y"), 1400, 0.1);

    // The sway and the trembling on top of the base point.
    SetOf(boss, "huwahuwa_span", 1);
    SetOf(boss, "shake_scale", 1);
    const double round = B("huwahuwa_round") + 1, rot = B("shake_rot") + 15;
    Step();
    EXPECT_EQ(B("huwahuwa_round"), round);
    EXPECT_EQ(B("shake_rot"), rot);
    auto s = [](double d) { return std::sin(d * WINGED_DEG); };
    auto c = [](double d) { return std::cos(d * WINGED_DEG); };
    EXPECT_NEAR(B("x"), B("temp_x") + s(round) * 5 + s(rot) * 2 * c(rot * 1.5), 1e-3);
    EXPECT_NEAR(B("y"), B("temp_y") + c(round * 2) * 10 + c(rot * 2) * 2 * s(rot * 1.25), 1e-3);

    // In slow motion the gain, the phases and the drawing clock run at half the rate.
    SlowOn();
    if (HasFatalFailure()) return;
    SetOf(boss, "move_x", 0);
    SetOf(boss, "move_dis_x", WINGED_RIGHT);
    const double clock = B("draw_anim"), phase = B("huwahuwa_round");
    Step();
    EXPECT_NEAR(B("move_x"), 0.05, 1e-9);
    EXPECT_NEAR(B("huwahuwa_round"), phase + 0.5, 1e-9);
    EXPECT_NEAR(B("draw_anim"), clock + 0.5, 1e-9);
}

TEST_F(WingedBossFight, PausedItStandsTimeStoppedOnlyItsFlashJoltFigureHoldAndDefeatRun)
{
    Winged(PlayerX() + 60, PlayerY() - 20);
    SetOf(boss, "invincible", 1);
    Step();
    harness.Call("audio_play_sound", {WINGED_BLADE_SOUND, 10, 1});
    // A knife's hit: the flash counted from this step on, the jolt cleared at once; a second
    // hit right after the clear keeps its jolt one step.
    const double hp = B("enemy_hp");
    auto knife = [this]
    {
        const int32_t k = harness.Create("player_bullet", B("x") - 10, B("y"));
        SetOf(k, "dir", 0);
        Step();
    };
    knife();
    EXPECT_LT(B("enemy_hp"), hp);
    EXPECT_EQ(B("damage_flash"), 1);
    EXPECT_EQ(B("flash_count"), 1);
    EXPECT_EQ(B("dmage_shockwave"), 0);
    knife();
    EXPECT_EQ(B("dmage_shockwave"), 6);
    EXPECT_EQ(B("flash_count"), 2);
    Step();
    EXPECT_EQ(B("dmage_shockwave"), 0);
    EXPECT_EQ(B("flash_count"), 3);

    // Paused: the flash, the live steps and the trail stand and the blade sound is paused.
    const double live = B("speed_clear");
    const std::vector<double> trail = TestInstanceArray(boss, VAR_afterarray_x);
    TapPause();
    const int64_t paused = harness.Frame();
    Step(3);
    EXPECT_EQ(B("flash_count"), 3);
    EXPECT_EQ(B("speed_clear"), live);
    EXPECT_EQ(TestInstanceArray(boss, VAR_afterarray_x), trail);
    EXPECT_FALSE(CallsIn("audio_pause_sound", paused).empty());
    EXPECT_EQ(B("sound_resume"), 1);
    TapPause();
    EXPECT_EQ(B("sound_resume"), 0);
    EXPECT_EQ(B("speed_clear"), live + 1);
    ASSERT_EQ(harness.Calls("audio_resume_sound").size(), 1u);
    EXPECT_EQ(harness.Calls("audio_resume_sound").back().args.at(0).real, WINGED_BLADE_SOUND);
    const double afterPause = B("speed_clear");

    // Time stopped: the flash runs out on its sixth step and nothing else of the boss moves,
    // but attack 03's figure hold still stops it with the view on the player, and a hit that
    // takes its last hit points defeats it at once.
    const double x = B("x");
    TapStop();
    EXPECT_EQ(B("flash_count"), 5);
    Step();
    EXPECT_EQ(B("damage_flash"), 0);
    EXPECT_EQ(B("flash_count"), 0);
    EXPECT_EQ(B("speed_clear"), afterPause);
    EXPECT_EQ(B("x"), x);
    SetOf(boss, "attack_number", 5);
    SetOf(boss, "attack_03a", 70);
    SetOf(boss, "move_x", 3);
    Step();
    EXPECT_EQ(B("move_x"), 3) << "held only from count 71";
    SetOf(boss, "attack_03a", 71);
    SetOf(boss, "move_y", 2);
    harness.Set("scroll", "v_scrollx", 0);
    Step();
    EXPECT_EQ(B("move_x"), 0);
    EXPECT_EQ(B("move_y"), 0);
    EXPECT_EQ(harness.Get("scroll", "v_scrollx").real, PlayerX());
    SetOf(boss, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(boss));
    EXPECT_EQ(MadeIn("QVdestroy_0_70", harness.Frame()).size(), 1u);
}

TEST_F(WingedBossFight, TheDefeatClearsItsAttacksLeavesItsGemsHandsOverAndSendsTheQuickAchievementAt600)
{
    DefeatAfter(600);
    const int64_t frame = harness.Frame();
    EXPECT_FALSE(Alive(boss));
    EXPECT_TRUE(Instances("QVenemy_0_78").empty());
    // The wing gems are not destroyed with the attacks' objects: they leave by themselves.
    bool attacksCleared = false;
    for (const GameHarnessCall& call : CallsIn("instance_destroy", frame))
    {
        if (call.args.empty() || !call.args[0].IsReal()) continue;
        EXPECT_NE(call.args[0].real, harness.ObjectIndex("QVenemy_0_71"));
        attacksCleared = attacksCleared || call.args[0].real == harness.ObjectIndex("QVenemy_0_78");
    }
    EXPECT_TRUE(attacksCleared);
    EXPECT_FALSE(Alive(gem));
    const std::vector<GameHarnessCall> sequences = MadeIn("QVdestroy_0_70", frame);
    ASSERT_EQ(sequences.size(), 1u);
    EXPECT_EQ(sequences[0].args.at(0).real, defeatX);
    EXPECT_EQ(sequences[0].args.at(1).real, defeatY);
    EXPECT_EQ(sequences[0].args.at(2).real, PlayerReal("depth") + 10);
    const int32_t sequence = IdOf(sequences[0]);
    EXPECT_EQ(RealOf(sequence, "x_set_left"), WINGED_LEFT);
    EXPECT_EQ(RealOf(sequence, "x_set_right"), WINGED_RIGHT);
    EXPECT_EQ(RealOf(sequence, "y_set_bottom"), HALL_FLOOR);
    EXPECT_EQ(RealOf(sequence, "bosslash_mode"), 1);
    ExpectBossDefeatEffects(frame, defeatX);
    EXPECT_EQ(GlobalReal("experience"), experienceBefore + 230);
    EXPECT_EQ(HudReal("boss_mode"), 0);
    ASSERT_EQ(Instances("boss_brock_ob").size(), 1u);
    EXPECT_EQ(RealOf(Instances("boss_brock_ob")[0], "destroy"), 1);
    EXPECT_EQ(FramesWith("audio_stop_sound", WINGED_BLADE_SOUND).back(), frame);
    EXPECT_TRUE(ShakenBy(3));
    EXPECT_EQ(NewestAchievement(), "morvane_16");
    Step(); // the sound manager plays the defeat's sound
    EXPECT_EQ(FramesWith("audio_play_sound", 16).back(), frame + 1);
}

TEST_F(WingedBossFight, ADefeatAfter601LiveStepsSendsNoAchievement)
{
    DefeatAfter(601);
    EXPECT_FALSE(Alive(boss));
    EXPECT_EQ(NewestAchievement(), "");
}

TEST_F(WingedBossFight, ItPuffsSmokeEverySixthStepWhileItRumblesAndTheEndOfItsSecondTitleSwitchesTheMusic)
{
    Winged(1000, 700);
    SetOf(boss, "ostel_shake", 1);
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
            EXPECT_EQ(RealOf(puff, "image_yscale"), 0.5);
        }
        EXPECT_TRUE(ShakenBy(2));
    }
    EXPECT_EQ(puffSteps, (std::vector<int>{6, 12, 18}));
    Step(2);
    SetOf(boss, "ostel_shake", 0);
    Step(10);
    EXPECT_EQ(B("air_smoke"), 2);
    EXPECT_TRUE(MadeIn("tracing_smoke", harness.Frame()).empty());

    // The second half's title, once at its end, switches the music and speeds up the clouds.
    const int32_t cloud = harness.Create("boss_cloud_ob", 1000, 300, 500);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue(""));
    // The title as a dialogue file of one message gives it.
    CInstance* opener = Instance_FindByID(boss);
    ASSERT_NE(opener, nullptr);
    const GameValue lines = Game_Global(VAR_txt);
    Game_Global(VAR_txt) = Game_Array(opener, opener, "#t50", "Second half", "#end");
    Game_Script(psl_Script_message_create, opener, opener, "#t50");
    // Read through with the confirm key, tapped every third frame.
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (harness.GetGlobal("music_play") == GameHarnessValue("boss05")) return true;
            if (harness.Frame() % 3 == 0) Press(WINGED_KEY_CONFIRM);
            return false;
        },
        600, "the title's end"));
    EXPECT_NE(harness.FirstInstance("textbox"), NOONE) << "switched while the title is still up";
    EXPECT_EQ(HudReal("audio_name_true"), 1);
    EXPECT_EQ(RealOf(cloud, "speed_up"), 1);
    harness.Destroy(harness.FirstInstance("textbox"));
    Game_Global(VAR_txt) = lines;
}

// The spine of a wing at rest with no sway and no spread: the direction after segment i.
// The spine's turn after segment i, with the wings' sway (`sway` its sine, `bend` its cosine,
// both times the sway's scale).
double WingedSpineDir(int i, double dir, double sway = 0, double bend = 0)
{
    if (i >= 5 && i < 10) return dir - 20 - 2 * sway;
    if (i >= 10 && i < 20) return dir + 10 - sway;
    if (i >= 25) return dir - 1.5 - bend;
    return dir;
}

// The gem places (three entries each: x, y, direction less 90) on a 48-segment wing.
std::vector<double> WingedGemPlaces(double sway, double bend)
{
    constexpr double deg = 0.0174532925199433;
    std::vector<double> expected;
    double ox = 0, oy = 0, dir = 120;
    for (int i = 0; i < 48; ++i)
    {
        const double px = ox, py = oy, pd = dir, w1 = (48 - i) * (16.0 / 48);
        dir = WingedSpineDir(i, dir, sway, bend);
        ox += std::sin(dir * deg) * 8;
        oy += std::cos(dir * deg) * 8;
        if (i % 6 == 0 && i > 0 && expected.size() < 21)
            expected.insert(expected.end(),
                            {px + std::sin((pd - 90) * deg) * w1, py + std::cos((pd - 90) * deg) * w1, dir - 90});
    }
    return expected;
}

TEST_F(WingedBossFight, ItsWingsHangOnItsTrailFromFortyEightEntriesAndPlaceTheGemsBehindHaloGlowLinksAndBody)
{
    for (const char* builtin :
         {"draw_sprite_pos", "draw_sprite_ext", "draw_line", "draw_set_colour", "gpu_set_fog"})
        harness.Record(builtin);
    Winged(PlayerX() + 60, PlayerY() - 20);
    SetOf(boss, "invincible", 1);
    SetOf(boss, "wing_on", 1);
    SetOf(boss, "wing_len", 48);
    SetOf(boss, "wing_rot_scale", 0);
    auto sin360 = [](double d) { return std::sin(d * WINGED_DEG); };
    auto cos360 = [](double d) { return std::cos(d * WINGED_DEG); };
    // Until the trail holds 48 entries no segment is drawn; with exactly 48 the last segment,
    // whose far end would hang on entry 48, is left out.
    Step(46);
    EXPECT_TRUE(CallsIn("draw_sprite_pos", harness.Frame()).empty());
    Step();
    ASSERT_EQ(TestInstanceArray(boss, VAR_afterarray_x).size(), 48u);
    EXPECT_EQ(CallsIn("draw_sprite_pos", harness.Frame()).size(), 94u);
    Step();
    const int64_t frame = harness.Frame();
    const std::vector<GameHarnessCall> segments = CallsIn("draw_sprite_pos", frame);
    ASSERT_EQ(segments.size(), 96u);
    const double x = B("x"), y = B("y");
    // The root segment on the right, then its mirror on the left: 16 pixels each side of a
    // spine pointing at 120 degrees, the frame running back with the clock.
    const GameHarnessCall& root = segments[0];
    EXPECT_EQ(root.args.at(0).real, 535);
    EXPECT_NEAR(root.args.at(1).real, 0 - B("draw_anim") * 0.5, 1e-9);
    EXPECT_NEAR(root.args.at(2).real, x + sin360(210) * 16, 1e-3);
    EXPECT_NEAR(root.args.at(3).real, y + cos360(210) * 16, 1e-3);
    EXPECT_NEAR(root.args.at(8).real, x + sin360(30) * 16, 1e-3);
    EXPECT_NEAR(segments[1].args.at(2).real, x - sin360(210) * 16, 1e-3);
    EXPECT_NEAR(segments[1].args.at(3).real, root.args.at(3).real, 1e-9);
    EXPECT_EQ(root.args.at(10).real, 1);
    // The gems: corner P4 of every sixth segment, with its direction less 90.
    const std::vector<double> expected = WingedGemPlaces(0, 0);
    const std::vector<double> places = TestInstanceArray(boss, VAR_juel_pos);
    ASSERT_EQ(places.size(), 21u);
    for (size_t e = 0; e < places.size(); ++e)
        EXPECT_NEAR(places[e], expected[e], 1e-4) << e;
    // Behind the wings the halo at nearly full size, over them the glow; no link lines outside
    // pose 538, and the colour back to white before the body, drawn once without a hit.
    const std::vector<GameHarnessCall> sprites = WingedSpritesIn(frame);
    ASSERT_EQ(sprites.size(), 3u);
    EXPECT_EQ(sprites[0].args.at(0).real, 452);
    EXPECT_NEAR(sprites[0].args.at(4).real, 48 * 0.02083, 1e-12);
    EXPECT_NEAR(sprites[0].args.at(6).real, B("draw_anim") * 2, 1e-9);
    EXPECT_EQ(sprites[1].args.at(0).real, 539);
    EXPECT_EQ(sprites[1].args.at(1).real, std::trunc(B("draw_anim") * 0.2));
    EXPECT_EQ(sprites[2].args.at(0).real, B("sprite_index"));
    EXPECT_TRUE(CallsIn("draw_line", frame).empty());
    ASSERT_FALSE(CallsIn("draw_set_colour", frame).empty());
    EXPECT_EQ(CallsIn("draw_set_colour", frame).back().args.at(0).real, 16777215);

    // In pose 538 two lines of six links and their end pieces; a knife's hit adds the white
    // copy of the body, jolted by its recoil, with the fog switched off again.
    SetOf(boss, "sprite_anim", 538);
    const int32_t knife = harness.Create("player_bullet", B("x") - 10, B("y"));
    SetOf(knife, "dir", 0);
    Step();
    const int64_t hit = harness.Frame();
    EXPECT_EQ(CallsIn("draw_line", hit).size(), 12u);
    const std::vector<GameHarnessCall> drawn = WingedSpritesIn(hit);
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[2].args.at(0).real, 543);
    EXPECT_EQ(drawn[3].args.at(0).real, 543);
    EXPECT_EQ(drawn[4].args.at(2).real, drawn[5].args.at(2).real);
    // The links curl from 14 right and 2 below its origin, waving with the gem ring's turn,
    // the lower line the upper one mirrored; the end pieces turn with the last link.
    const std::vector<GameHarnessCall> lines = CallsIn("draw_line", hit);
    const double baseX = B("x") + 14, baseY = B("y") + 2, wave = B("juel_rot");
    double lx = 0, ly = 0, linkDir = 180;
    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        const double bx = lx, by = ly;
        linkDir -= 3 + sin360(wave * 4 + i * 30) * 8;
        lx += sin360(linkDir) * 3;
        ly += cos360(linkDir) * 3;
        const std::vector<double> upper = {baseX + bx, baseY + by, baseX + lx, baseY + ly};
        const std::vector<double> lower = {baseX + bx, baseY - by, baseX + lx, baseY - ly};
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_NEAR(lines.at(2 * i).args.at(k).real, upper[k], 1e-6) << k;
            EXPECT_NEAR(lines.at(2 * i + 1).args.at(k).real, lower[k], 1e-6) << k;
        }
    }
    EXPECT_NEAR(drawn[2].args.at(2).real, baseX + lx, 1e-6);
    EXPECT_NEAR(drawn[2].args.at(3).real, baseY + ly, 1e-6);
    EXPECT_NEAR(drawn[2].args.at(6).real, linkDir + 90, 1e-4);
    EXPECT_NEAR(drawn[3].args.at(3).real, baseY - ly, 1e-6);
    EXPECT_NEAR(drawn[3].args.at(6).real, -(linkDir + 90), 1e-4);
    std::string fog;
    for (const GameHarnessCall& call : CallsIn("gpu_set_fog", hit))
        if (call.args.at(1).real == 16777215) fog += call.args.at(0).real == 1 ? "F" : "f";
    EXPECT_NE(fog.find("Ff"), std::string::npos) << fog;

    // With the wings swaying the spine bends by the sway's sine and cosine times its scale
    // (written above 1, it eases back by a tenth in the step).
    SetOf(boss, "sprite_anim", 536);
    SetOf(boss, "wing_rot", 60);
    SetOf(boss, "wing_rot_scale", 1.1);
    Step();
    const double swayScale = B("wing_rot_scale");
    ASSERT_NEAR(swayScale, 1, 1e-9);
    const std::vector<double> swayed = WingedGemPlaces(sin360(60) * swayScale, cos360(60) * swayScale);
    const std::vector<double> swayedPlaces = TestInstanceArray(boss, VAR_juel_pos);
    ASSERT_EQ(swayedPlaces.size(), 21u);
    for (size_t e = 0; e < swayedPlaces.size(); ++e)
        EXPECT_NEAR(swayedPlaces[e], swayed[e], 1e-4) << e;

    // Far outside the view nothing is drawn and the gem places stay as they were.
    SetOf(boss, "juel_pos", 0);
    SetOf(boss, "temp_x", PlayerX() + 2000);
    SetOf(boss, "move_dis_x", PlayerX() + 2000);
    Step();
    EXPECT_TRUE(WingedSpritesIn(harness.Frame()).empty());
    EXPECT_TRUE(CallsIn("draw_sprite_pos", harness.Frame()).empty());
    EXPECT_EQ(Of(boss, "juel_pos"), GameHarnessValue(0));
}
} // namespace
#endif
