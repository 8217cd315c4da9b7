// The ice boss itself on the boss-shot stage, its arena laid round the test hall: its record,
// its entry (unseen spiral, showing itself, the dialogue or a fight already saved, the fight's
// start), the attack cycle by hit points, its glide, hover, wings and history, its wing
// volleys, pillar row, thrown shards, freezing bubble, storm and roaming pillar, its drawing,
// and its defeat that clears its attack objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/runtime/Game_Runtime.h"
#include "tests/game/objects/enemies/BossShotStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double ICE_BOSS_TEST_DEG = 0.017453292519943295;
constexpr double ICE_BOSS_TEST_WHITE = 16777215;
class IceBossFightStage : public BossShotStage
{
  protected:
    static constexpr double ARENA_LEFT = 400, ARENA_RIGHT = 1616;
    static constexpr double BOSS_X = 960, BOSS_Y = HALL_FLOOR - 160;

    void SetUp() override
    {
        BootHazards();
        if (HasFatalFailure()) return;
        harness.Record("gpu_set_fog");
        harness.Record("show_debug_message");
    }

    // The boss as the stage-05 controller makes it, its arena laid round the hall.
    int32_t EnteringBoss(double x = BOSS_X, double y = BOSS_Y)
    {
        boss = harness.Create("QVenemy_0_3a", x, y, PlayerReal("depth") + 10);
        SetOf(boss, "x_set_left", ARENA_LEFT);
        SetOf(boss, "x_set_right", ARENA_RIGHT);
        SetOf(boss, "y_set_bottom", HALL_FLOOR);
        return boss;
    }
    // A boss whose entry has ended and whose fight runs, between attacks; the player is kept
    // from harm.
    int32_t FightingBoss(double hp = 6000)
    {
        SetPlayer("skill_invincible", 1);
        EnteringBoss();
        const struct
        {
            const char* variable;
            double value;
        } writes[] = {
            {"appearance", 1}, {"appearance_count", 292}, {"huwahuwa_span_on", 1}, {"attack_number", 1},
            {"invincible", 0}, {"enemy_hp", hp},          {"image_alpha", 1},      {"camera_vs", 1},
        };
        for (const auto& w : writes)
            SetOf(boss, w.variable, w.value);
        SetHud("boss_mode", 1);
        return boss;
    }
    std::vector<double> History(GameVariable history) { return TestInstanceArray(boss, history); }
    static double Heading(double x, double y, double tx, double ty)
    {
        double d = std::atan2(-(ty - y), tx - x) * 180 / M_PI;
        if (d < 0) d += 360;
        return static_cast<float>(static_cast<float>(d) + 90.0f);
    }
    // The shake as a shake of that strength leaves it, before or after the scroll's own step.
    bool ShakenBy(double strength)
    {
        const double shake = Shake();
        return std::fabs(shake - strength) < 1e-9 || std::fabs(shake - strength * SHAKE_AFTER_SCROLL) < 1e-9;
    }
    std::vector<GameHarnessCall> DrawsOf(double sprite, int64_t frame)
    {
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", frame))
            if (call.args[0].real == sprite) draws.push_back(call);
        return draws;
    }
};

TEST_F(IceBossFightStage, TheCreateSetsItsRecordAndItsEntrySpiralsInShowsItselfAndStartsASavedFight)
{
    harness.SetGlobal("notsave", 9); // the fight was reached before: no dialogue
    EnteringBoss();
    const struct
    {
        const char* variable;
        double value;
    } cases[] = {
        {"enemy_hp", 6000},   {"enemy_id", 8},         {"enemy_atk", 30},
        {"experience", 100},  {"invincible", 2},       {"image_blend", ICE_BOSS_TEST_WHITE},
        {"y_set_top", 2208},  {"move_dis_x", BOSS_X},  {"move_dis_y", BOSS_Y},
        {"temp_x", BOSS_X},   {"temp_y", BOSS_Y},      {"move_speed", 0},
        {"attack_number", 0}, {"attack_03c", 1000},    {"wing_l1", 0},
        {"wing_r3", 0},       {"sprite_anim", 281},    {"anim", 281},
        {"temp_anim", 281},   {"bosslash_mode", 0},    {"speed_clear", 0},
        {"image_alpha", 0},   {"appearance_count", 0}, {"star_count", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(boss, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(boss, "enemy_name").text, "pemrith");
    EXPECT_GE(RealOf(boss, "enemy_mp"), 8);
    EXPECT_LT(RealOf(boss, "enemy_mp"), 10);
    EXPECT_EQ(TestInstanceArray(boss, VAR_animloop), (std::vector<double>{566, 5}));
    EXPECT_EQ(TestInstanceArray(boss, VAR_animchan), (std::vector<double>{563, 562}));
    EXPECT_EQ(History(VAR_afterarray_x), std::vector<double>{0});

    harness.ClearCalls();
    harness.Set("input_task", "ignore_A", 1);
    double starSpreadY = 0;
    for (int step = 1; step <= 146; ++step)
    {
        ClearShake();
        Step();
        const int64_t frame = harness.Frame();
        const double count = 2.0 * step;
        ASSERT_EQ(RealOf(boss, "appearance_count"), count);
        EXPECT_EQ(History(VAR_afterarray_x).size(), static_cast<size_t>(std::min(step + 1, 16))) << step;
        // The base stays put; the spiral carries the drawn place until the count reaches 180.
        EXPECT_EQ(RealOf(boss, "temp_x"), BOSS_X);
        double ox = 0, oy = 0;
        if (count < 180)
        {
            const double f = (180 - count) * 0.00555555555555556;
            ox = std::sin(count * 3.5 * ICE_BOSS_TEST_DEG) * f * 96;
            oy = std::cos(count * 5 * ICE_BOSS_TEST_DEG) * f * 48;
        }
        const double span = RealOf(boss, "huwahuwa_span"), h = RealOf(boss, "huwahuwa_round");
        EXPECT_NEAR(RealOf(boss, "x"),
                    BOSS_X + ox +
                        std::sin(h * ICE_BOSS_TEST_DEG) * 8 * std::cos(h * 1.5 * ICE_BOSS_TEST_DEG) * span,
                    1e-3)
            << step;
        EXPECT_NEAR(RealOf(boss, "y"),
                    BOSS_Y + oy +
                        std::cos(2 * h * ICE_BOSS_TEST_DEG) * 16 * std::sin(h * 0.5 * ICE_BOSS_TEST_DEG) *
                            span,
                    1e-3)
            << step;
        // A star every third step while unseen, round where it is drawn and just in front of it.
        const std::vector<GameHarnessCall> stars = MadeIn("brell_star_effect", frame);
        EXPECT_EQ(stars.size(), count < 200 && step % 3 == 1 ? 1u : 0u) << step;
        for (const GameHarnessCall& star : stars)
        {
            EXPECT_LE(std::fabs(star.args[0].real - RealOf(boss, "x")), 8 + 1e-9) << step;
            EXPECT_LE(std::fabs(star.args[1].real - RealOf(boss, "y")), 12 + 1e-9) << step;
            EXPECT_EQ(star.args[2].real, RealOf(boss, "depth") - 5) << step;
            starSpreadY = std::max(starSpreadY, std::fabs(star.args[1].real - RealOf(boss, "y")));
        }
        // Nothing of it is drawn until it shows itself.
        EXPECT_EQ(DrawsOf(RealOf(boss, "sprite_index"), frame).size(), count >= 200 ? 4u : 0u)
            << step; // with its three afterimages
        if (step == 1)
        {
            EXPECT_EQ(SoundsIn(frame), std::vector<double>{193});
        }
        if (step == 100)
        {
            EXPECT_EQ(RealOf(boss, "image_alpha"), 1);
            EXPECT_EQ(RealOf(boss, "huwahuwa_span_on"), 1);
            EXPECT_EQ(SoundsIn(frame), std::vector<double>{9});
            const std::vector<GameHarnessCall> mists = MadeIn("koveth_after_mist", frame);
            ASSERT_EQ(mists.size(), 1u);
            EXPECT_EQ(mists[0].args[2].real, RealOf(boss, "depth") + 10);
            const int32_t mist = static_cast<int32_t>(mists[0].result.real);
            if (Alive(mist))
            {
                EXPECT_EQ(RealOf(mist, "sprite_index"), 337) << "the mist's own look";
            }
            EXPECT_TRUE(ShakenBy(3)) << Shake();
            EXPECT_EQ(MadeIn("brell_snow_par", frame).size(), 5u);
        }
        // The wings grow once the count passes 220, to full size in ten steps.
        EXPECT_NEAR(RealOf(boss, "wing_l2"), count > 220 ? std::min(1.0, 0.1 * (step - 110)) : 0, 1e-6)
            << step;
        // The fight starts on the step the count passes 290, as it was saved already.
        EXPECT_EQ(RealOf(boss, "appearance"), count > 290 ? 1 : 0) << step;
        EXPECT_EQ(RealOf(boss, "attack_number"), count > 290 ? 1 : 0) << step;
        EXPECT_EQ(RealOf(boss, "invincible"), count > 290 ? 0 : 2) << step;
    }
    EXPECT_GT(starSpreadY, 8) << "the stars spread further up and down than across";
    EXPECT_TRUE(Made("textbox").empty()) << "no dialogue in a fight saved as reached";
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 0) << "the fight's start releases the input";
    EXPECT_EQ(HudReal("boss_mode"), 1);
    EXPECT_EQ(HudReal("audio_name_true"), 1);
    EXPECT_EQ(harness.GetGlobal("music_play").text, "boss08");
    EXPECT_EQ(RealOf(boss, "camera_vs"), 1);
    const std::vector<GameHarnessCall> captions = MadeIn("patapata_anim_j", harness.Frame());
    ASSERT_EQ(captions.size(), 1u);
    EXPECT_EQ(captions[0].args[0].real, HudReal("xx") + 320);
    EXPECT_EQ(captions[0].args[1].real, HudReal("yy") + 180);
    EXPECT_EQ(captions[0].args[2].real, -1000);

    // With the debug flag a boss is made with one hit point.
    harness.SetGlobal("boss_hp1", 1);
    const int32_t weak = harness.Create("QVenemy_0_3a", BOSS_X, BOSS_Y, 100);
    harness.SetGlobal("boss_hp1", 0);
    EXPECT_EQ(RealOf(weak, "enemy_hp"), 1);
}

// The stand-in game data carries no text for the boss's dialogue, so its box closes unread and
// the boss waits on; the fight then starts once the fight is saved as reached.
TEST_F(IceBossFightStage, ItsDialogueHoldsTheFightUntilItEndsOrTheFightIsSaved)
{
    harness.SetGlobal("notsave", 0);
    EnteringBoss();
    Step(145);
    EXPECT_EQ(harness.GetGlobal("music_play").text, "ivent02");
    EXPECT_EQ(MadeIn("textbox", harness.Frame()).size(), 1u) << "the dialogue is opened";
    Step(100);
    EXPECT_EQ(RealOf(boss, "appearance"), 0) << "waits for the dialogue";
    EXPECT_EQ(RealOf(boss, "attack_number"), 0);
    EXPECT_EQ(RealOf(boss, "invincible"), 2);
    EXPECT_EQ(RealOf(boss, "appearance_count"), 490) << "the entry clock runs on";
    harness.SetGlobal("notsave", 9);
    Step();
    EXPECT_EQ(RealOf(boss, "appearance"), 1);
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    EXPECT_EQ(RealOf(boss, "invincible"), 0);
    EXPECT_EQ(harness.GetGlobal("music_play").text, "boss08");
}

// Read to its end, the dialogue starts the fight and marks the fight as reached, so that a
// retry skips the dialogue.
TEST_F(IceBossFightStage, ItsDialogueReadToItsEndStartsTheFightAndMarksItReached)
{
    harness.SetGlobal("notsave", 0);
    EnteringBoss();
    CInstance* self = Instance_FindByID(boss);
    ASSERT_NE(self, nullptr);
    // The dialogue as a dialogue file of one message gives it.
    const GameValue lines = Game_Global(VAR_txt);
    Game_Global(VAR_txt) = Game_Array(self, self, "#s75", "Cold words", "#end");
    Step(145);
    const bool opened = harness.FirstInstance("textbox") != NOONE;
    // Read through with the confirm key, tapped every third frame.
    const bool ended = opened && harness.RunUntil(
                                     [&]
                                     {
                                         if (RealOf(boss, "appearance") == 1) return true;
                                         if (harness.Frame() % 3 == 0) Press(KEY_ATTACK);
                                         return false;
                                     },
                                     600, "the dialogue's end");
    Game_Global(VAR_txt) = lines;
    for (int32_t box = harness.FirstInstance("textbox"); box != NOONE; box = harness.FirstInstance("textbox"))
        harness.Destroy(box);
    ASSERT_TRUE(opened) << "the dialogue is up";
    ASSERT_TRUE(ended);
    EXPECT_EQ(harness.GetGlobal("notsave").real, 9);
    EXPECT_EQ(harness.GetGlobal("music_play").text, "boss08");
    EXPECT_EQ(HudReal("boss_mode"), 1);
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
}

// The fight's start caption is written in the edition's script, beneath the view's top left.
TEST_F(IceBossFightStage, ItsFightCaptionIsWrittenInTheEditionsScript)
{
    const GameHarnessValue china = harness.GetGlobal("steam_china");
    const struct
    {
        double china;
        const char* caption;
    } editions[] = {{0, "開始"}, {1, "开始"}};
    for (const auto& e : editions)
    {
        SCOPED_TRACE(e.caption);
        harness.SetGlobal("steam_china", e.china);
        harness.SetGlobal("notsave", 9);
        SetHud("boss_mode", 0);
        EnteringBoss();
        harness.ClearCalls();
        Step(146);
        const std::vector<GameHarnessCall> captions = Made("patapata_anim_j");
        ASSERT_EQ(captions.size(), 1u);
        EXPECT_EQ(Of(static_cast<int32_t>(captions[0].result.real), "set_string"),
                  GameHarnessValue(e.caption));
        harness.Destroy(boss);
    }
    harness.SetGlobal("steam_china", china);
}

TEST_F(IceBossFightStage, ItChoosesItsAttacksInAFixedCycleWithTheLastOneBelowHalfHealth)
{
    const struct
    {
        double hp;
        std::vector<double> picks;
    } cases[] = {
        {6000, {2, 3, 6, 4, 5, 7, 2, 3}},
        {3000, {2, 3, 6, 4, 5, 7, 2, 3}}, // exactly half: not yet
        {2999, {2, 3, 6, 4, 5, 7, 8, 2, 3, 6, 4, 5, 7, 8}}, // the message once
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hp);
        FightingBoss(c.hp);
        std::vector<double> picks;
        std::vector<int64_t> frames;
        int64_t last = harness.Frame();
        while (picks.size() < c.picks.size())
        {
            ASSERT_TRUE(
                harness.RunUntil([&] { return RealOf(boss, "attack_number") >= 2; }, 100, "an attack"));
            picks.push_back(RealOf(boss, "attack_number"));
            frames.push_back(harness.Frame() - last);
            last = harness.Frame();
            // The attack is ended after its second step, as its own last step would end it.
            Step();
            SetOf(boss, "attack_number", 1);
            SetOf(boss, "attack_00a", 0);
        }
        EXPECT_EQ(picks, c.picks);
        // Every attack is chosen on the 31st step between attacks (each ran two steps here);
        // after the last one the empty place takes one more step.
        for (size_t i = 1; i < frames.size(); ++i)
            EXPECT_EQ(frames[i], picks[i - 1] == 8 ? 33 : 32) << i;
        EXPECT_EQ(RealOf(boss, "hp_herf_message"), c.hp < 3000 ? 1 : 0);
        EXPECT_EQ(Made("textbox").size(), c.hp < 3000 ? 1u : 0u);
        harness.Destroy(boss);
    }
}

TEST_F(IceBossFightStage, ItGlidesToItsTargetInsideTheArenaAndTurnsItsWingsWithItsFacing)
{
    FightingBoss();
    // No fight runs, so no attack is chosen.
    SetHud("boss_mode", 0);
    SetOf(boss, "attack_number", 0);
    SetOf(boss, "huwahuwa_span_on", 0);
    SetOf(boss, "move_dis_x", BOSS_X + 1000); // past the right limit
    SetOf(boss, "image_xscale", -1);
    double speed = 0, base = BOSS_X;
    for (int step = 1; step <= 120; ++step)
    {
        Step();
        const double limit = (BOSS_X + 1000 - base) * 0.1;
        speed = std::min(10.0, speed < limit ? speed + 0.5 : limit);
        base = std::min(ARENA_RIGHT, base + speed);
        ASSERT_NEAR(RealOf(boss, "move_speed"), speed, 1e-6) << step;
        ASSERT_NEAR(RealOf(boss, "temp_x"), base, 1e-6) << step;
        EXPECT_NEAR(RealOf(boss, "wing_dir"), std::min(1.0, 0.1 * step), 1e-6) << step;
    }
    EXPECT_EQ(RealOf(boss, "temp_x"), ARENA_RIGHT);
    EXPECT_EQ(RealOf(boss, "x"), ARENA_RIGHT) << "no hover, no tremble";
    EXPECT_EQ(History(VAR_afterarray_x), std::vector<double>(16, ARENA_RIGHT));
    EXPECT_EQ(History(VAR_afterarray_xscale), std::vector<double>(16, -1));
    // And back past the left limit.
    SetOf(boss, "move_dis_x", ARENA_LEFT - 1000);
    Step(130);
    EXPECT_EQ(RealOf(boss, "temp_x"), ARENA_LEFT);

    // The tremble fades in over ten steps and out again.
    SetOf(boss, "shake_span_on", 1);
    Step(10);
    EXPECT_NEAR(RealOf(boss, "shake_span"), 1, 1e-6);
    SetOf(boss, "shake_span_on", 0);
    Step(5);
    EXPECT_NEAR(RealOf(boss, "shake_span"), 0.5, 1e-6);
    // Facing left the wings turn back.
    SetOf(boss, "image_xscale", 1);
    Step(3);
    EXPECT_NEAR(RealOf(boss, "wing_dir"), 0.7, 1e-6);
}

// Where it is drawn: its base, its hover and its tremble, each ramped in by a tenth a step and
// settling there; the tremble fades out to rest. Its base glides up and down as it does across.
TEST_F(IceBossFightStage, ItIsDrawnAtItsBaseWithItsHoverAndTrembleThatRampAndSettle)
{
    FightingBoss();
    SetHud("boss_mode", 0);
    SetOf(boss, "attack_number", 0);
    SetOf(boss, "shake_span_on", 1);
    double settledHover = 0, settledTremble = 0;
    for (int step = 1; step <= 40; ++step)
    {
        const double h0 = RealOf(boss, "huwahuwa_round"), s0 = RealOf(boss, "shake_round");
        Step();
        const double h = RealOf(boss, "huwahuwa_round"), s = RealOf(boss, "shake_round");
        ASSERT_EQ(h, h0 + 1) << step;
        ASSERT_EQ(s, s0 + 2) << step;
        const double hover = RealOf(boss, "huwahuwa_span"), tremble = RealOf(boss, "shake_span");
        const auto sn = [](double d) { return std::sin(d * ICE_BOSS_TEST_DEG); };
        const auto cs = [](double d) { return std::cos(d * ICE_BOSS_TEST_DEG); };
        EXPECT_NEAR(RealOf(boss, "x"),
                    RealOf(boss, "temp_x") + sn(h) * cs(h * 1.5) * 8 * hover +
                        sn(s * 15) * cs(s * 10) * 1.5 * tremble,
                    1e-3)
            << step;
        EXPECT_NEAR(RealOf(boss, "y"),
                    RealOf(boss, "temp_y") + cs(h * 2) * sn(h * 0.5) * 16 * hover +
                        cs(s * 17) * cs(s * 13) * 1.5 * tremble,
                    1e-3)
            << step;
        if (step == 30)
        {
            settledHover = hover;
            settledTremble = tremble;
        }
    }
    EXPECT_NEAR(settledHover, 1, 0.1 + 1e-9);
    EXPECT_EQ(RealOf(boss, "huwahuwa_span"), settledHover) << "the hover stops growing";
    EXPECT_EQ(RealOf(boss, "shake_span"), settledTremble) << "the tremble stops growing";
    SetOf(boss, "shake_span_on", 0);
    Step(30);
    const double rest = RealOf(boss, "shake_span");
    EXPECT_NEAR(rest, 0, 0.1 + 1e-9);
    Step(10);
    EXPECT_EQ(RealOf(boss, "shake_span"), rest) << "the tremble stops fading";

    // Up toward a target above it: the base rises to it, and its x stays.
    const double baseX = RealOf(boss, "temp_x"), baseY = RealOf(boss, "temp_y");
    SetOf(boss, "move_dis_x", baseX);
    SetOf(boss, "move_dis_y", baseY - 200);
    Step(80);
    EXPECT_NEAR(RealOf(boss, "temp_x"), baseX, 1e-6);
    EXPECT_NEAR(RealOf(boss, "temp_y"), baseY - 200, 1);
}

// Attack 00 sends its shots to the side it faces and drifts up and away; attack 02 sends
// them homing down toward that side and edges toward the point 96 pixels left of the player.
TEST_F(IceBossFightStage, ItsWingVolleysFireTheSixWingsAsTurningShotsFromWhereTheyAreDrawn)
{
    const struct
    {
        double place, number;
        const char* clock;
        double start, above, side, pose, secondLeg, homing;
    } volleys[] = {
        {0, 2, "attack_00a", 70, 48, 256, 663, -90, 0},
        {3, 4, "attack_02a", 50, 144, 96, 668, -45, 1},
    };
    const struct
    {
        int mark;
        const char* wing;
        int age;
        double dx, turn, dy;
    } shots[] = {
        {100, "wing_r1", 6, 12, 10, 15},  {120, "wing_l2", 4, -20, 11, 0}, {140, "wing_r3", 2, 12, 10, -15},
        {160, "wing_l1", 6, -12, 10, 15}, {180, "wing_r2", 4, 20, 11, 0},  {200, "wing_l3", 2, -12, 10, -15},
    };
    for (const auto& v : volleys)
    {
        SCOPED_TRACE(v.clock);
        FightingBoss();
        Step(20); // the wings have grown
        SetOf(boss, "attack_number00", v.place);
        SetOf(boss, "attack_interval", 30);
        const double playerX = PlayerReal("x");
        const double bossX = RealOf(boss, "x");
        harness.ClearCalls();
        Step();
        ASSERT_EQ(RealOf(boss, "attack_number"), v.number);
        EXPECT_EQ(RealOf(boss, v.clock), v.start);
        EXPECT_EQ(RealOf(boss, "move_dis_y"), HALL_FLOOR - v.above);
        EXPECT_EQ(RealOf(boss, "move_dis_x"), bossX > playerX ? playerX + v.side : playerX - v.side);
        EXPECT_EQ(RealOf(boss, "sprite_anim"), v.pose);

        const int firstStep = static_cast<int>(100 - v.start + 1),
                  lastStep = static_cast<int>(270 - v.start + 1);
        size_t next = 0;
        for (int step = 2; step <= lastStep; ++step)
        {
            const std::vector<double> xs = History(VAR_afterarray_x), ys = History(VAR_afterarray_y);
            const double bx = RealOf(boss, "x"), by = RealOf(boss, "y"),
                         turn = std::cos(RealOf(boss, "wing_dir") * M_PI);
            const double targetX = RealOf(boss, "move_dis_x"), targetY = RealOf(boss, "move_dis_y");
            const double baseX = RealOf(boss, "temp_x");
            const double facing = RealOf(boss, "image_xscale");
            // From clock 100 it no longer turns to her: she crosses to its other side then.
            if (step == firstStep) SetPlayer("x", 2 * bx - PlayerReal("x"));
            Step();
            const int64_t frame = harness.Frame();
            if (step == firstStep)
            {
                EXPECT_EQ(RealOf(boss, "image_xscale"), facing);
            }
            const std::vector<GameHarnessCall> made = MadeIn("QVenemy_0_3b", frame);
            if (next < std::size(shots) && shots[next].mark - v.start + 1 == step)
            {
                const auto& s = shots[next++];
                SCOPED_TRACE(s.wing);
                ASSERT_EQ(made.size(), 1u);
                const double sx = xs[s.age] + s.dx + turn * s.turn, sy = ys[s.age] + s.dy;
                EXPECT_NEAR(made[0].args[0].real, sx, 1e-6);
                EXPECT_NEAR(made[0].args[1].real, sy, 1e-6);
                EXPECT_EQ(made[0].args[2].real, RealOf(boss, "depth") + 10);
                const int32_t shot = static_cast<int32_t>(made[0].result.real);
                EXPECT_NEAR(RealOf(shot, "first_dir"), Heading(bx, by, sx, sy), 1e-3);
                EXPECT_EQ(RealOf(shot, "second_dir"),
                          RealOf(boss, "image_xscale") == 1 ? v.secondLeg : -v.secondLeg);
                EXPECT_EQ(RealOf(shot, "is_homing"), v.homing);
                EXPECT_NEAR(RealOf(boss, s.wing), -9.9, 1e-6) << "launched, and regrowing";
                const std::vector<double> sounds = SoundsIn(frame);
                EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 192.0), 1);
            }
            else
                ASSERT_TRUE(made.empty()) << step;
            EXPECT_EQ(RealOf(boss, "shake_span_on"), step >= firstStep && step < firstStep + 100 ? 1 : 0)
                << step;
            if (step == firstStep)
            {
                EXPECT_EQ(RealOf(boss, "move_dis_x"), targetX) << "the drift starts after clock 100";
                EXPECT_EQ(RealOf(boss, "move_dis_y"), targetY);
            }
            if (step > firstStep && step < firstStep + 100)
            {
                if (v.homing)
                {
                    EXPECT_EQ(RealOf(boss, "move_dis_x"), targetX + (baseX > PlayerReal("x") - 96 ? -2 : 2))
                        << step;
                }
                else
                {
                    EXPECT_EQ(RealOf(boss, "move_dis_y"), targetY - 0.5) << step;
                    EXPECT_EQ(RealOf(boss, "move_dis_x"),
                              targetX + (RealOf(boss, "image_xscale") == 1 ? 0.5 : -0.5))
                        << step;
                }
            }
            if (step == firstStep + 100)
            {
                EXPECT_EQ(RealOf(boss, "move_dis_x"), targetX) << "the drift ends at clock 200";
                EXPECT_EQ(RealOf(boss, "move_dis_y"), targetY);
            }
            if (step < lastStep)
            {
                EXPECT_EQ(RealOf(boss, "attack_number"), v.number) << step;
            }
        }
        EXPECT_EQ(next, std::size(shots));
        EXPECT_EQ(RealOf(boss, "attack_number"), 1);
        EXPECT_EQ(RealOf(boss, v.clock), 0);
        EXPECT_EQ(RealOf(boss, "sprite_anim"), 664);
        harness.Destroy(boss);
        for (int32_t shot = harness.FirstInstance("QVenemy_0_3b"); shot != NOONE;
             shot = harness.FirstInstance("QVenemy_0_3b"))
            harness.Destroy(shot);
    }
}

TEST_F(IceBossFightStage, ItsPillarRowSpraysMistAndRaisesThirteenPillarsAheadOfIt)
{
    FightingBoss();
    SetOf(boss, "attack_number00", 1);
    SetOf(boss, "attack_interval", 30);
    const double playerX = PlayerReal("x");
    const double bossX = RealOf(boss, "x");
    harness.ClearCalls();
    Step();
    ASSERT_EQ(RealOf(boss, "attack_number"), 3);
    EXPECT_EQ(RealOf(boss, "move_dis_x"), bossX > playerX ? playerX - 256 : playerX + 256);
    int pillars = 0, mists = 0, driftingShards = 0;
    for (int step = 2; step <= 192; ++step)
    {
        const double x = RealOf(boss, "x"), y = RealOf(boss, "y"), xscale = RealOf(boss, "image_xscale");
        // From clock 80 it no longer turns to her: she crosses to its other side then.
        if (step == 80) SetPlayer("x", 2 * x - PlayerReal("x"));
        ClearShake();
        Step();
        const int64_t frame = harness.Frame();
        if (step == 80)
        {
            EXPECT_EQ(RealOf(boss, "image_xscale"), xscale);
        }
        if (step == 50)
        {
            EXPECT_EQ(RealOf(boss, "move_dis_y"), HALL_FLOOR - 40);
        }
        if (step == 80)
        {
            EXPECT_EQ(RealOf(boss, "sprite_anim"), 660);
        }
        // It faces the player from where the step found it.
        if (step < 80)
        {
            EXPECT_EQ(RealOf(boss, "image_xscale"), x < PlayerReal("x") ? -1 : 1) << step;
        }
        const std::vector<double> sounds = SoundsIn(frame);
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 191.0), step == 100 ? 1 : 0) << step;
        // A mist every third step from clock 100, swinging with its count.
        const std::vector<GameHarnessCall> mist = MadeIn("brell_ice_effect", frame);
        if (step >= 100 && (step - 100) % 3 == 0)
        {
            ASSERT_EQ(mist.size(), 1u) << step;
            EXPECT_NEAR(mist[0].args[0].real, x - 7 * xscale, 5 + 1e-9);
            EXPECT_NEAR(mist[0].args[1].real, y + 10, 2 + 1e-9);
            EXPECT_EQ(mist[0].args[2].real, 110);
            const int32_t id = static_cast<int32_t>(mist[0].result.real);
            EXPECT_NEAR(RealOf(id, "set_dir"), (-10 + std::sin(mists * 30 * ICE_BOSS_TEST_DEG) * 12) * xscale,
                        1e-4);
            ++mists;
        }
        else
            ASSERT_TRUE(mist.empty()) << step;
        // A pillar every sixth step from clock 120, its shards where the next will rise.
        const std::vector<GameHarnessCall> pillar = MadeIn("QVenemy_0_3c", frame);
        const std::vector<GameHarnessCall> shards = MadeIn("brell_ice_hahen_ob", frame);
        if (step >= 120 && (step - 120) % 6 == 0)
        {
            ASSERT_EQ(pillar.size(), 1u) << step;
            EXPECT_NEAR(pillar[0].args[0].real, x - (32 + 48 * pillars) * xscale, 1e-6);
            EXPECT_EQ(pillar[0].args[1].real, HALL_FLOOR + 96);
            EXPECT_EQ(pillar[0].args[2].real, 350);
            ASSERT_EQ(shards.size(), 6u);
            for (const GameHarnessCall& shard : shards)
            {
                EXPECT_NEAR(shard.args[0].real, x - (32 + 48 * (pillars + 1)) * xscale, 1e-6);
                EXPECT_EQ(shard.args[1].real, HALL_FLOOR);
                const int32_t id = static_cast<int32_t>(shard.result.real);
                if (!Alive(id)) continue;
                const double launch = RealOf(id, "gravity_C"), drift = RealOf(id, "velocity_X");
                EXPECT_TRUE(launch >= -8 && launch <= -4) << launch;
                EXPECT_LE(std::fabs(drift), 1) << drift;
                if (drift != 0) ++driftingShards;
                // Its still frame: the launch's speed less 4 (the launch as its first step left it).
                EXPECT_NEAR(RealOf(id, "image_index"), std::fabs(launch) - 4, 0.2 + 1e-9) << launch;
            }
            EXPECT_EQ(harness.Get("audio_task", "loop_audio_15").real, 1);
            harness.Set("audio_task", "loop_audio_15", 0);
            EXPECT_TRUE(ShakenBy(2)) << step << " " << Shake();
            ++pillars;
        }
        else
            ASSERT_TRUE(pillar.empty() && shards.empty()) << step;
        if (step < 192)
        {
            ASSERT_EQ(RealOf(boss, "attack_number"), 3) << step;
        }
    }
    EXPECT_EQ(pillars, 13);
    EXPECT_GT(driftingShards, 0) << "the shards drift either way";
    EXPECT_EQ(mists, 31);
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    EXPECT_EQ(RealOf(boss, "move_dis_y"), HALL_FLOOR - 96);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 664);
    for (const char* counter : {"attack_01a", "attack_01b", "attack_01c", "attack_01d", "attack_01e"})
        EXPECT_EQ(RealOf(boss, counter), 0) << counter;
}

TEST_F(IceBossFightStage, ItsThrowsGlideItForwardAndThrowNineShardsWithTheirSpeeds)
{
    FightingBoss();
    SetOf(boss, "attack_number00", 4);
    SetOf(boss, "attack_interval", 30);
    harness.ClearCalls();
    Step();
    ASSERT_EQ(RealOf(boss, "attack_number"), 5);
    const double speeds[9][2] = {
        {1.7320508, -2},  {1, -2.5857864},  {0, -4},          {-1, -5.4142136}, {-1.7320508, -6},
        {-2, -5.4142136}, {-1.7320508, -4}, {-1, -2.5857864}, {0, -2},
    };
    int thrown = 0;
    double glideFacing = 0;
    for (int step = 2; step <= 181; ++step)
    {
        const double x = RealOf(boss, "x"), y = RealOf(boss, "y"), baseX = RealOf(boss, "temp_x");
        // Its end turns it to her again: she stands behind it then.
        if (step == 181) SetPlayer("x", x + 200 * RealOf(boss, "image_xscale"));
        Step();
        const int64_t frame = harness.Frame();
        const double playerX = PlayerReal("x");
        if (step == 30)
        {
            EXPECT_EQ(RealOf(boss, "move_dis_x"), x < playerX ? playerX + 128 : playerX - 128);
        }
        if (step == 70)
        {
            EXPECT_EQ(RealOf(boss, "move_dis_y"), HALL_FLOOR - 40);
        }
        if (step < 90)
        {
            EXPECT_EQ(RealOf(boss, "image_xscale"), x < playerX ? -1 : 1) << step;
            glideFacing = RealOf(boss, "image_xscale");
        }
        else if (step < 180)
        {
            EXPECT_EQ(RealOf(boss, "image_xscale"), glideFacing) << "the glide keeps its facing";
            EXPECT_EQ(RealOf(boss, "move_dis_x"), baseX - 64 * glideFacing) << step;
        }
        const std::vector<GameHarnessCall> made = MadeIn("QVenemy_0_3d", frame);
        if (step >= 90 && step < 180 && (step - 90) % 11 == 0)
        {
            ASSERT_EQ(made.size(), 1u) << step;
            EXPECT_EQ(made[0].args[0].real, x);
            EXPECT_EQ(made[0].args[1].real, y);
            EXPECT_EQ(made[0].args[2].real, RealOf(boss, "depth") - 10);
            const int32_t shard = static_cast<int32_t>(made[0].result.real);
            EXPECT_NEAR(RealOf(shard, "velocity_X"), speeds[thrown][0], 1e-4) << thrown;
            EXPECT_NEAR(RealOf(shard, "gravity_C"), speeds[thrown][1], 1e-4) << thrown;
            const std::vector<double> sounds = SoundsIn(frame);
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 15.0), 1);
            ++thrown;
        }
        else
            ASSERT_TRUE(made.empty()) << step;
        if (step < 181)
        {
            ASSERT_EQ(RealOf(boss, "attack_number"), 5) << step;
        }
        else
            EXPECT_EQ(RealOf(boss, "image_xscale"), x < playerX ? -1 : 1) << "the end faces her";
    }
    EXPECT_EQ(thrown, 9);
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    EXPECT_EQ(RealOf(boss, "attack_03a"), 0);
    EXPECT_EQ(RealOf(boss, "attack_03b"), 0);
    EXPECT_EQ(RealOf(boss, "attack_03c"), 1000);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 664);
}

TEST_F(IceBossFightStage, ItsFreezingBubbleLeavesAheadOfItWhileItTrembles)
{
    FightingBoss();
    SetOf(boss, "attack_number00", 2);
    SetOf(boss, "attack_interval", 30);
    Step();
    ASSERT_EQ(RealOf(boss, "attack_number"), 6);
    harness.ClearCalls();
    int released = 0;
    double facing = 0;
    for (int step = 2; step <= 130; ++step)
    {
        ClearShake();
        const double x = RealOf(boss, "x"), y = RealOf(boss, "y");
        // From clock 70 it no longer turns to her: she crosses to its other side then.
        if (step == 70) SetPlayer("x", 2 * x - PlayerReal("x"));
        Step();
        const int64_t frame = harness.Frame();
        const double playerX = PlayerReal("x");
        if (step == 10)
        {
            EXPECT_EQ(RealOf(boss, "move_dis_x"), x < playerX ? playerX - 256 : playerX + 256);
            EXPECT_EQ(RealOf(boss, "move_dis_y"), HALL_FLOOR - 96);
        }
        if (step < 70)
        {
            EXPECT_EQ(RealOf(boss, "image_xscale"), x < playerX ? -1 : 1) << step;
            facing = RealOf(boss, "image_xscale");
        }
        else
            EXPECT_EQ(RealOf(boss, "image_xscale"), facing) << step;
        EXPECT_EQ(RealOf(boss, "shake_span_on"), step >= 70 && step < 130 ? 1 : 0) << step;
        if (step >= 70 && step < 130)
        {
            EXPECT_EQ(RealOf(boss, "sprite_anim"), 663) << step;
        }
        const std::vector<GameHarnessCall> made = MadeIn("QVenemy_0_3e", frame);
        if (step == 100)
        {
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(made[0].args[0].real, x - 15 * facing);
            EXPECT_EQ(made[0].args[1].real, y + 2);
            EXPECT_EQ(made[0].args[2].real, RealOf(boss, "depth") - 10);
            const int32_t bubble = static_cast<int32_t>(made[0].result.real);
            if (Alive(bubble))
            {
                EXPECT_EQ(RealOf(bubble, "set_dir"), -90 * facing);
            }
            EXPECT_TRUE(ShakenBy(2)) << Shake();
            const std::vector<double> sounds = SoundsIn(frame);
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 191.0), 1);
            ++released;
        }
        else
            ASSERT_TRUE(made.empty()) << step;
        if (step < 130)
        {
            ASSERT_EQ(RealOf(boss, "attack_number"), 6) << step;
        }
    }
    EXPECT_EQ(released, 1);
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    EXPECT_EQ(RealOf(boss, "attack_04a"), 0);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 664);
}

TEST_F(IceBossFightStage, ItsStormBreathesMistSetsTheRowFiresVolleysAndDropsCurtains)
{
    FightingBoss();
    SetOf(boss, "y_set_top", HALL_FLOOR - 256);
    SetOf(boss, "attack_number00", 5);
    SetOf(boss, "attack_interval", 30);
    Step();
    ASSERT_EQ(RealOf(boss, "attack_number"), 7);
    EXPECT_EQ(RealOf(boss, "attack_number00"), 0) << "at full health the cycle starts again";
    int mists = 0, volleys = 0, curtains = 0;
    const double shifts[] = {20, 0, 1, 2};
    // Its poses from these steps on.
    const struct
    {
        int from;
        double pose;
    } poses[] = {{80, 669}, {200, 664}, {300, 663}, {460, 664}, {520, 665}, {660, 664}};
    size_t pose = 0;
    std::vector<int32_t> row;
    for (int step = 2; step <= 700; ++step)
    {
        const double x = RealOf(boss, "x"), y = RealOf(boss, "y"), xscale = RealOf(boss, "image_xscale");
        const double viewX = HudReal("xx");
        Step();
        const int64_t frame = harness.Frame();
        const double playerX = PlayerReal("x");
        // It faces her while it crosses to her other side, until its mist pose.
        if (step < 80)
        {
            EXPECT_EQ(RealOf(boss, "image_xscale"), x < playerX ? -1 : 1) << step;
        }
        while (pose + 1 < std::size(poses) && step >= poses[pose + 1].from)
            ++pose;
        if (step >= poses[0].from)
        {
            EXPECT_EQ(RealOf(boss, "sprite_anim"), poses[pose].pose) << step;
        }
        {
            const std::vector<double> sounds = SoundsIn(frame);
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 191.0), step == 100 ? 1 : 0) << step;
        }
        if (step == 460)
        {
            EXPECT_EQ(RealOf(boss, "move_dis_y"), HALL_FLOOR - 160) << "it rises for the curtains";
        }
        if (step == 20)
        {
            EXPECT_EQ(RealOf(boss, "move_dis_x"), x < playerX ? playerX + 256 : playerX - 256);
            EXPECT_EQ(RealOf(boss, "move_dis_y"), HALL_FLOOR - 192);
        }
        if (step == 220)
        {
            EXPECT_EQ(RealOf(boss, "move_dis_x"), x < playerX ? playerX - 256 : playerX + 256);
            EXPECT_EQ(RealOf(boss, "move_dis_y"), HALL_FLOOR - 40);
        }
        if (step == 300)
        {
            EXPECT_EQ(RealOf(boss, "image_xscale"), x < playerX ? -1 : 1);
        }
        const std::vector<GameHarnessCall> mist = MadeIn("brell_ice_effect", frame);
        if (step >= 100 && step < 200 && (step - 100) % 3 == 0)
        {
            ASSERT_EQ(mist.size(), 1u) << step;
            EXPECT_NEAR(mist[0].args[0].real, x - 3 * xscale, 5 + 1e-9);
            EXPECT_NEAR(mist[0].args[1].real, y - 20, 2 + 1e-9);
            const int32_t id = static_cast<int32_t>(mist[0].result.real);
            EXPECT_NEAR(RealOf(id, "set_dir"), (185 + std::sin(mists * 30 * ICE_BOSS_TEST_DEG) * 15) * xscale,
                        1e-4);
            ++mists;
        }
        else
            ASSERT_TRUE(mist.empty()) << step;
        const std::vector<GameHarnessCall> pillars = MadeIn("QVenemy_0_3f", frame);
        if (step == 150)
        {
            ASSERT_EQ(pillars.size(), 9u);
            for (size_t n = 0; n < 9; ++n)
            {
                EXPECT_EQ(pillars[n].args[0].real, (ARENA_LEFT + ARENA_RIGHT) / 2 - 432 + 96.0 * n) << n;
                EXPECT_EQ(pillars[n].args[1].real, HALL_FLOOR - 256);
                EXPECT_EQ(pillars[n].args[2].real, PlayerReal("depth") + 10);
                row.push_back(static_cast<int32_t>(pillars[n].result.real));
                SetOf(row.back(), "y_set_bottom", HALL_FLOOR); // they land on the hall's floor
            }
            const std::vector<double> sounds = SoundsIn(frame);
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 50.0), 1);
        }
        else
            ASSERT_TRUE(pillars.empty()) << step;
        const std::vector<GameHarnessCall> shots = MadeIn("QVenemy_0_3g", frame);
        if (step >= 320 && step < 440 && (step - 320) % 6 == 0)
        {
            ASSERT_EQ(shots.size(), 1u) << step;
            EXPECT_EQ(shots[0].args[0].real, x - 15);
            EXPECT_NEAR(shots[0].args[1].real, y + 1 + std::sin(volleys * 45 * ICE_BOSS_TEST_DEG) * 24, 1e-4);
            const int32_t id = static_cast<int32_t>(shots[0].result.real);
            if (Alive(id))
            {
                EXPECT_EQ(RealOf(id, "set_dir"), xscale == 1 ? -90 : 90);
                EXPECT_EQ(RealOf(id, "image_angle"), xscale == 1 ? 0 : 180);
            }
            ++volleys;
        }
        else if (step >= 540 && step < 660 && (step - 540) % 6 == 0)
        {
            ASSERT_EQ(shots.size(), 10u) << step;
            const double shift = shifts[curtains < 4 ? curtains : 1 + (curtains - 1) % 3];
            for (size_t n = 0; n < 10; ++n)
            {
                EXPECT_EQ(shots[n].args[0].real, viewX - 16 + 64.0 * n + 16 * shift) << step << " " << n;
                EXPECT_EQ(shots[n].args[1].real, HALL_FLOOR - 256);
            }
            ++curtains;
        }
        else
            ASSERT_TRUE(shots.empty()) << step;
        EXPECT_EQ(RealOf(boss, "shake_span_on"),
                  (step >= 300 && step < 460) || (step >= 540 && step < 660) ? 1 : 0)
            << step;
        EXPECT_EQ(RealOf(boss, "camera_vs"), step >= 520 && step < 660 ? 0 : 1) << step;
        if (step < 700)
        {
            ASSERT_EQ(RealOf(boss, "attack_number"), 7) << step;
        }
        if (step == 699)
        {
            for (int32_t pillar : row)
                EXPECT_TRUE(Alive(pillar)) << pillar;
        }
    }
    EXPECT_EQ(mists, 34);
    EXPECT_EQ(volleys, 20);
    EXPECT_EQ(curtains, 20);
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    EXPECT_EQ(RealOf(boss, "move_dis_y"), HALL_FLOOR - 96);
    for (const char* counter : {"attack_05a", "attack_05b", "attack_05c", "attack_05d", "attack_05e"})
        EXPECT_EQ(RealOf(boss, counter), 0) << counter;
    // The landed row stands until the storm's end breaks it.
    for (int32_t pillar : row)
        EXPECT_FALSE(Alive(pillar)) << pillar;
}

// Below half health the cycle goes on to the roaming pillar, with the half-health message once.
TEST_F(IceBossFightStage, ItsRoamingPillarLeavesAheadOfItAndItTremblesUntilThePillarIsGone)
{
    FightingBoss(2000);
    SetOf(boss, "attack_number00", 5);
    SetOf(boss, "attack_interval", 30);
    Step();
    ASSERT_EQ(RealOf(boss, "attack_number"), 7);
    EXPECT_EQ(RealOf(boss, "attack_number00"), 6);
    SetOf(boss, "attack_number", 1);
    SetOf(boss, "attack_05a", 0);
    SetOf(boss, "attack_interval", 30);
    Step();
    ASSERT_EQ(RealOf(boss, "attack_number"), 8);
    EXPECT_EQ(RealOf(boss, "hp_herf_message"), 1);
    harness.ClearCalls();
    int32_t pillar = NOONE;
    for (int step = 2; step <= 150; ++step)
    {
        const double x = RealOf(boss, "x"), y = RealOf(boss, "y");
        // It turns to her again as it lets the pillar go: she crosses to its other side then.
        if (step == 90) SetPlayer("x", 2 * x - PlayerReal("x"));
        Step();
        const int64_t frame = harness.Frame();
        const double playerX = PlayerReal("x");
        if (step == 30)
        {
            EXPECT_EQ(RealOf(boss, "move_dis_x"), x < playerX ? playerX + 256 : playerX - 256);
            EXPECT_EQ(RealOf(boss, "move_dis_y"), HALL_FLOOR - 128);
        }
        EXPECT_EQ(RealOf(boss, "shake_span_on"), step >= 70 ? 1 : 0) << step;
        if (step >= 70)
        {
            EXPECT_EQ(RealOf(boss, "sprite_anim"), 663) << step;
        }
        const std::vector<GameHarnessCall> made = MadeIn("QVenemy_0_3h", frame);
        if (step == 90)
        {
            const double facing = RealOf(boss, "image_xscale");
            EXPECT_EQ(facing, x < playerX ? -1 : 1);
            ASSERT_EQ(made.size(), 1u);
            EXPECT_EQ(made[0].args[0].real, x);
            EXPECT_EQ(made[0].args[1].real, y);
            EXPECT_EQ(made[0].args[2].real, RealOf(boss, "depth") - 10);
            pillar = static_cast<int32_t>(made[0].result.real);
            EXPECT_EQ(RealOf(pillar, "set_dir"), facing == 1 ? -90 : 90);
            EXPECT_EQ(RealOf(pillar, "image_angle"), facing == 1 ? -90 : 90);
            EXPECT_EQ(RealOf(pillar, "image_xscale"), 0);
            EXPECT_EQ(RealOf(pillar, "image_yscale"), 0);
            const std::vector<double> sounds = SoundsIn(frame);
            EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 50.0), 1);
        }
        else
            ASSERT_TRUE(made.empty()) << step;
        ASSERT_EQ(RealOf(boss, "attack_number"), 8) << "waits while its pillar is out, " << step;
    }
    ASSERT_TRUE(Alive(pillar));
    harness.Destroy(pillar);
    Step();
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    EXPECT_EQ(RealOf(boss, "shake_span_on"), 0);
    EXPECT_EQ(RealOf(boss, "sprite_anim"), 664);
    EXPECT_EQ(RealOf(boss, "attack_06a"), 0);
    // Then one empty place, and the cycle starts again.
    Step(31);
    EXPECT_EQ(RealOf(boss, "attack_number"), 1);
    Step();
    EXPECT_EQ(RealOf(boss, "attack_number"), 2);
}

// In slow motion its pause between attacks, every attack's clock, its hover and its tremble
// run at half pace.
TEST_F(IceBossFightStage, InSlowMotionItsPauseItsAttacksAndItsSwayRunAtHalfPace)
{
    SlowMotionOn();
    RemoveKnives();
    FightingBoss();
    SetOf(boss, "hp_herf_message", 1);
    Step(60);
    EXPECT_EQ(RealOf(boss, "attack_number"), 1) << "30 of its pause's 31 steps";
    const double hover = RealOf(boss, "huwahuwa_round"), tremble = RealOf(boss, "shake_round");
    Step();
    EXPECT_EQ(RealOf(boss, "attack_number"), 2);
    EXPECT_EQ(RealOf(boss, "huwahuwa_round"), hover + 0.5);
    EXPECT_EQ(RealOf(boss, "shake_round"), tremble + 1);
    const struct
    {
        double place, number;
        const char* clock;
        double first; // the clock after the step that chose the attack
    } attacks[] = {
        {0, 2, "attack_00a", 70},  {1, 3, "attack_01a", 0.5}, {2, 6, "attack_04a", 0.5},
        {3, 4, "attack_02a", 50},  {4, 5, "attack_03a", 0.5}, {5, 7, "attack_05a", 0.5},
        {6, 8, "attack_06a", 0.5},
    };
    for (const auto& a : attacks)
    {
        SCOPED_TRACE(a.clock);
        SetOf(boss, "attack_number", 1);
        SetOf(boss, a.clock, 0);
        SetOf(boss, "attack_number00", a.place);
        SetOf(boss, "attack_interval", 30);
        Step();
        ASSERT_EQ(RealOf(boss, "attack_number"), a.number);
        EXPECT_EQ(RealOf(boss, a.clock), a.first);
        Step(4);
        EXPECT_EQ(RealOf(boss, a.clock), a.first + 2);
        SetOf(boss, a.clock, 0);
    }
    // The storm's volleys come every twelfth step instead of every sixth.
    SetOf(boss, "attack_number", 7);
    SetOf(boss, "attack_05a", 320);
    SetOf(boss, "attack_05d", 0.5);
    harness.ClearCalls();
    std::vector<int> volleys;
    for (int step = 0; step < 14; ++step)
    {
        Step();
        if (!MadeIn("QVenemy_0_3g", harness.Frame()).empty()) volleys.push_back(step);
    }
    EXPECT_EQ(volleys, (std::vector<int>{0, 12}));
    ASSERT_EQ(PlayerReal("slow"), 1) << "still in slow motion";
}

// The game's pause holds everything; a time stop holds its attack and its motion, while a
// hit still flashes and jolts it.
TEST_F(IceBossFightStage, PausedOrInStoppedTimeItHoldsItsAttackButAHitStillFlashesAndJoltsIt)
{
    FightingBoss();
    SetOf(boss, "attack_interval", 30);
    Step(10);
    ASSERT_EQ(RealOf(boss, "attack_number"), 2);
    const double clock = RealOf(boss, "attack_00a"), steps = RealOf(boss, "speed_clear");
    TapPause();
    Step(5);
    EXPECT_EQ(RealOf(boss, "attack_00a"), clock) << "paused";
    EXPECT_EQ(RealOf(boss, "speed_clear"), steps);
    TapPause();
    SwitchTime(true);
    if (HasFatalFailure()) return;
    const double held = RealOf(boss, "attack_00a"), heldX = RealOf(boss, "x");
    SetOf(boss, "damage_flash", 1);
    SetOf(boss, "flash_count", 0);
    SetOf(boss, "dmage_shockwave", 4);
    SetOf(boss, "shockwave_count", 0);
    Step();
    EXPECT_EQ(RealOf(boss, "flash_count"), 1);
    EXPECT_NEAR(RealOf(boss, "dmage_shockwave"), -3.2, 1e-9);
    Step(4);
    EXPECT_EQ(RealOf(boss, "attack_00a"), held) << "time stopped";
    EXPECT_EQ(RealOf(boss, "x"), heldX);
    // It swings back at four fifths a flip until it is within 0.1 of 0, and then ends.
    Step(60);
    EXPECT_EQ(RealOf(boss, "dmage_shockwave"), 0);
}

TEST_F(IceBossFightStage, ItIsDrawnWithAfterImagesWingsAndItsHitSilhouette)
{
    FightingBoss();
    SetHud("boss_mode", 0);
    SetOf(boss, "attack_number", 0);
    Step(20);
    SetOf(boss, "damage_flash", 1);
    harness.ClearCalls();
    Step();
    const int64_t frame = harness.Frame();
    const std::vector<double> xs = History(VAR_afterarray_x);
    const std::vector<GameHarnessCall> body = DrawsOf(RealOf(boss, "sprite_index"), frame);
    // Three afterimages, the body and its white silhouette.
    ASSERT_EQ(body.size(), 5u);
    const double alphas[] = {0.25, 0.5, 0.75, 1, 1};
    const double ages[] = {12, 8, 4};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(body[i].args[8].real, alphas[i]) << i;
        if (i < 3)
        {
            EXPECT_EQ(body[i].args[2].real, xs[static_cast<size_t>(ages[i])]) << i;
        }
    }
    size_t whiteFog = 0;
    for (const GameHarnessCall& fog : CallsIn("gpu_set_fog", frame))
        if (fog.args[0].real == 1 && fog.args[1].real == ICE_BOSS_TEST_WHITE) ++whiteFog;
    EXPECT_EQ(whiteFog, 1u) << "the silhouette";
    // The six wings, right before left row by row: each hangs from the history entry of its
    // age, the left ones mirrored in their frames and their lean, the lower ones upside down.
    const std::vector<GameHarnessCall> small = DrawsOf(671, frame), large = DrawsOf(670, frame);
    ASSERT_EQ(small.size(), 4u);
    ASSERT_EQ(large.size(), 2u);
    {
        const std::vector<double> ys = History(VAR_afterarray_y);
        const double lean = (RealOf(boss, "y") - ys[2]) * 8, wingDir = RealOf(boss, "wing_dir");
        const double turn = std::cos(wingDir * M_PI);
        ASSERT_GT(std::fabs(lean), 1e-3) << "it hovers, so the wings lean";
        const struct
        {
            const GameHarnessCall& draw;
            const char* wing;
            int age;
            double dx, turn, dy;
            bool left, lower;
        } wings[] = {
            {small[0], "wing_r1", 6, 12, 10, 15, false, false},
            {small[1], "wing_l1", 6, -12, 10, 15, true, false},
            {large[0], "wing_r2", 4, 20, 11, 0, false, false},
            {large[1], "wing_l2", 4, -20, 11, 0, true, false},
            {small[2], "wing_r3", 2, 12, 10, -15, false, true},
            {small[3], "wing_l3", 2, -12, 10, -15, true, true},
        };
        for (const auto& w : wings)
        {
            SCOPED_TRACE(w.wing);
            const double size = RealOf(boss, w.wing);
            const std::vector<GameHarnessValue>& a = w.draw.args;
            EXPECT_NEAR(a[1].real, wingDir * 2.9 + (w.left ? 3 : 0), 1e-9);
            EXPECT_NEAR(a[2].real, xs[static_cast<size_t>(w.age)] + w.dx + turn * w.turn, 1e-6);
            EXPECT_NEAR(a[3].real, ys[static_cast<size_t>(w.age)] + w.dy, 1e-6);
            EXPECT_EQ(a[4].real, -size);
            EXPECT_EQ(a[5].real, w.lower ? -size : size);
            EXPECT_NEAR(a[6].real, w.left ? -lean : lean, 1e-6);
        }
    }
    // A launched wing is not drawn.
    SetOf(boss, "wing_r2", -10);
    harness.ClearCalls();
    Step();
    EXPECT_EQ(DrawsOf(670, harness.Frame()).size(), 1u);
}

// Far outside the view it is not drawn; back near it, it is.
TEST_F(IceBossFightStage, ItIsNotDrawnFarOutsideTheView)
{
    FightingBoss();
    SetHud("boss_mode", 0);
    SetOf(boss, "attack_number", 0);
    SetOf(boss, "camera_vs", 0);
    SetOf(boss, "x_set_right", 8000);
    const double viewX = HudReal("xx");
    const struct
    {
        double x;
        bool drawn;
    } places[] = {{viewX + 640 + 600, false}, {viewX + 320, true}};
    for (const auto& p : places)
    {
        SCOPED_TRACE(p.x);
        for (const char* v : {"temp_x", "move_dis_x", "x"})
            SetOf(boss, v, p.x);
        Step(20);
        harness.ClearCalls();
        Step();
        EXPECT_EQ(DrawsOf(RealOf(boss, "sprite_index"), harness.Frame()).empty(), !p.drawn);
    }
}

// Graze points are handed out while the player is close, and the reserve refills by a
// thousandth a step while fewer than 8 are left; it is kept 10 behind the player.
TEST_F(IceBossFightStage, ItIsGrazedCloseByRefillsItsReserveAndStaysBehindThePlayer)
{
    FightingBoss();
    SetHud("boss_mode", 0);
    SetOf(boss, "attack_number", 0);
    SetOf(boss, "huwahuwa_span_on", 0);
    SetOf(boss, "depth", 0);
    const struct
    {
        double mp, after;
    } refills[] = {{5, 5.001}, {7.9995, 8.0005}, {8.0005, 8.0005}};
    for (const auto& r : refills)
    {
        SetOf(boss, "enemy_mp", r.mp);
        Step();
        EXPECT_NEAR(RealOf(boss, "enemy_mp"), r.after, 1e-9) << r.mp;
    }
    EXPECT_EQ(RealOf(boss, "depth"), PlayerReal("depth") + 10);

    // Beside the player, within the graze's reach.
    const double mp = RealOf(boss, "enemy_mp");
    for (const char* v : {"temp_x", "move_dis_x"})
        SetOf(boss, v, PlayerReal("x") + 30);
    for (const char* v : {"temp_y", "move_dis_y"})
        SetOf(boss, v, PlayerReal("y") - 16);
    Step(10);
    EXPECT_LT(RealOf(boss, "enemy_mp"), mp - 1) << "grazed";
}

TEST_F(IceBossFightStage, ItsDefeatClearsEveryAttackObjectAndHandsTheArenaToItsSequence)
{
    FightingBoss();
    Step();
    std::vector<int32_t> attacks;
    for (const char* object : {"QVenemy_0_3b", "QVenemy_0_3c", "QVenemy_0_3d", "QVenemy_0_3e", "QVenemy_0_3f",
                               "QVenemy_0_3g", "QVenemy_0_3h"})
        attacks.push_back(harness.Create(object, BOSS_X, BOSS_Y - 100, 100));
    harness.Set("input_task", "ignore_A", 1);
    SetOf(boss, "image_xscale", -1);
    SetOf(boss, "enemy_hp", 0);
    const double experience = harness.GetGlobal("experience").real;
    harness.ClearCalls();
    Step();
    for (int32_t attack : attacks)
        EXPECT_FALSE(Alive(attack));
    EXPECT_FALSE(Alive(boss));
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 0);
    EXPECT_EQ(harness.GetGlobal("experience").real, experience + 100);
    EXPECT_EQ(HudReal("boss_mode"), 0);
    const int32_t sequence = harness.FirstInstance("QVdestroy_0_3a");
    ASSERT_NE(sequence, NOONE);
    EXPECT_EQ(RealOf(sequence, "image_xscale"), -1);
    EXPECT_EQ(RealOf(sequence, "x_set_left"), ARENA_LEFT);
    EXPECT_EQ(RealOf(sequence, "x_set_right"), ARENA_RIGHT);
    EXPECT_EQ(RealOf(sequence, "y_set_bottom"), HALL_FLOOR);
    EXPECT_EQ(MadeIn("bomb_maker", harness.Frame()).size(), 1u);
    EXPECT_EQ(MadeIn("boss_destroy_ring", harness.Frame()).size(), 1u);
}
} // namespace
#endif
