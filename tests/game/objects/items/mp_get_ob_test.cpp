// The MP orb on the test stage, made as mp_sweeper makes it (depth 0, `set_index` 1 written
// after the create event for a graze orb): its growing turn allowance, the pick-up after the
// move with its gains, the HUD's time stock, the sound request and the outline flash, the
// flight after a knock-back, the pause, the trail it draws, and missing partners.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/objects/effects/EffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double ORB_TEST_DEGREES = 57.324840764;
constexpr double ORB_TEST_PI = 3.14159265358979323846;

class OrbStage : public EffectStage
{
  protected:
    void SetUp() override
    {
        BootEffects({"audio_play_sound", "draw_sprite", "draw_line_width_color", "instance_create_depth"});
        Step(); // the HUD has drawn once and knows the view's corner
        player = harness.FirstInstance("player");
        ASSERT_NE(player, NOONE);
    }

    // An orb as mp_sweeper makes it, heading `dir`.
    int32_t Orb(double x, double y, double dir, double kind = 0)
    {
        const int32_t orb = harness.Create("mp_get_ob", x, y, 0);
        if (kind != 0) SetOf(orb, "set_index", kind);
        SetOf(orb, "dir", dir);
        return orb;
    }
    // Knocks her back as the game does: a spirit with no MP to hand out touches her body and
    // hits her, and is taken away. She is thrown up and stays knocked back until she lands.
    // The invincibility of an earlier get-up runs out first: it would let the touch pass.
    void KnockBackByAHit()
    {
        ASSERT_TRUE(harness.RunUntil([&] { return PlayerReal("invincible") == 0; }, 120, "no invincibility"));
        const int32_t spirit = harness.Create("QVenemy_0_00", PlayerReal("x"), PlayerReal("y") - 16, 500);
        SetOf(spirit, "enemy_mp", 0);
        Step();
        harness.Destroy(spirit);
        ASSERT_EQ(PlayerReal("knock_back"), 1);
    }
    // The game's heading from the orb to the player (0 down the screen, 90 right).
    double HeadingToPlayer(int32_t orb)
    {
        return std::atan2(PlayerReal("x") - RealOf(orb, "x"), PlayerReal("y") - RealOf(orb, "y")) *
               ORB_TEST_DEGREES;
    }
    // The player's box and a point just right of it, level with its middle.
    double PlayerRight() { return RealOf(player, "bbox_right"); }
    double PlayerMiddleY() { return (RealOf(player, "bbox_top") + RealOf(player, "bbox_bottom")) / 2; }

    struct OrbGains
    {
        double mp, hp, stock;
    };
    // What the globals and the HUD's time stock gain over one step, beyond what the same step
    // gains without an orb (the HUD's own regeneration and refill).
    OrbGains GainsOfOneStep(double kind)
    {
        auto read = [this] {
            return OrbGains{GlobalReal("mp"), GlobalReal("hp"), HudReal("time_stop_count")};
        };
        const OrbGains before = read();
        Step();
        const OrbGains plain = read();
        const int32_t orb = Orb(PlayerRight() + 20, PlayerMiddleY(), 270, kind);
        Step();
        EXPECT_FALSE(Alive(orb)) << "absorbed";
        const OrbGains after = read();
        // Health does not drift by itself; below 1 point the first step's defeat sets it to 0.
        return {(after.mp - plain.mp) - (plain.mp - before.mp), after.hp - plain.hp,
                (after.stock - plain.stock) - (plain.stock - before.stock)};
    }
    // Back to a state where the next gains are measured cleanly: no popup, the stock low.
    void ResetGains()
    {
        DestroyAll("graze");
        SetGlobal("mp", 10);
        SetGlobal("hp", 50);
        SetHud("time_stop_count", 0);
    }
    // Whether the orb's box lies wholly outside the view (from the corner the HUD records)
    // enlarged by the margin.
    bool OutsideTheView(int32_t orb, double margin)
    {
        const double vx = HudReal("xx"), vy = HudReal("yy");
        return RealOf(orb, "bbox_top") - margin > vy + 360 || RealOf(orb, "bbox_bottom") + margin < vy ||
               RealOf(orb, "bbox_left") - margin > vx + 640 || RealOf(orb, "bbox_right") + margin < vx;
    }
    void SetGlobal(const char* name, double value) { harness.SetGlobal(name, value); }
    int SoundsPlayed(double sound) { return static_cast<int>(SoundFrames(sound).size()); }
    std::vector<int64_t> SoundFrames(double sound) { return FramesWith("audio_play_sound", sound); }

    int32_t player = NOONE;
};

// The smaller angle between two headings, in degrees.
double OrbTurnBetween(double a, double b)
{
    double d = std::fmod(std::fabs(a - b), 360);
    return d > 180 ? 360 - d : d;
}

TEST_F(OrbStage, ItsTurnAllowanceGrowsADegreeAStepUpToThirty)
{
    // Pointed straight away from the player before each step, the orb turns by its whole
    // allowance.
    const int32_t orb = Orb(PlayerReal("x") - 200, PlayerReal("y") - 100, 0);
    for (int step = 1; step <= 34; ++step)
    {
        const double away = HeadingToPlayer(orb) + 180;
        SetOf(orb, "dir", away);
        Step();
        ASSERT_TRUE(Alive(orb));
        EXPECT_NEAR(OrbTurnBetween(RealOf(orb, "dir"), away), std::min(step, 30), 1e-6) << "step " << step;
    }
}

TEST_F(OrbStage, ItIsAbsorbedWhereItsCircleMeetsThePlayerAfterItsMove)
{
    struct
    {
        double fromRight; // its start beside the player's box
        double dir;
        bool absorbed;
    } const cases[] = {
        {20, 270, true}, // moving 8 toward her ends 12 from her box
        {20, 0, false},  // moving down past her stays 20 beside her
        {10, 90, false}, // touching her before the move, 18 away after it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fromRight + c.dir);
        const double mp = GlobalReal("mp");
        const int32_t orb = Orb(PlayerRight() + c.fromRight, PlayerMiddleY(), c.dir);
        Step();
        EXPECT_EQ(Alive(orb), !c.absorbed);
        if (c.absorbed)
        {
            EXPECT_GT(GlobalReal("mp"), mp);
        }
        DestroyAll("mp_get_ob");
        DestroyAll("graze");
    }
}

TEST_F(OrbStage, EachKindGivesItsGainsAndFeedsTheTimeStock)
{
    struct
    {
        double kind, gems, hp;
        double mp, hpGain;
    } const cases[] = {
        {0, 0, 50, 0.13, 0},        {0, 1000, 50, 0.23, 0}, {1, 0, 50, 0.45, 0.45},
        {1, 1000, 50, 0.65, 0.525}, {1, 0, 0.5, 0.45, 0}, // below 1 HP it gives no HP
        {1, 0, 1, 0.45, 0.45}, // from 1 HP up it does
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind * 10000 + c.gems + c.hp);
        ResetGains();
        SetGlobal("juel00", c.gems);
        SetGlobal("hp", c.hp);
        const OrbGains gains = GainsOfOneStep(c.kind);
        EXPECT_NEAR(gains.mp, c.mp, 1e-9);
        EXPECT_NEAR(gains.hp, c.hpGain, 1e-9);
        EXPECT_NEAR(gains.stock, 1, 1e-9);
    }
    SetGlobal("juel00", 0);
}

TEST_F(OrbStage, ThePickUpAsksForItsSoundAndFlashesTheOutlineBelowGraphicLevelTwo)
{
    struct
    {
        double kind, level;
        double colour; // none: -1
    } const cases[] = {
        {0, 1, 255 + 168 * 256 + 223 * 65536},
        {1, 0, 0 + 159 * 256 + 255 * 65536},
        {1, 2, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind * 10 + c.level);
        ResetGains();
        Step(12); // the sound manager is idle again
        SetGlobal("graphic_level", c.level);
        harness.Set("player_vision", "make_colors", 255);
        harness.Set("player_vision", "outline_true", 0);
        harness.ClearCalls();
        const OrbGains gains = GainsOfOneStep(c.kind);
        EXPECT_NEAR(gains.stock, 1, 1e-9) << "the gains do not depend on the level";
        EXPECT_GT(gains.mp, 0);
        EXPECT_EQ(Count("graze"), 1);
        Step(2);
        EXPECT_EQ(SoundsPlayed(28), 1) << "loop_audio_28 played once";
        if (c.colour < 0)
        {
            EXPECT_EQ(harness.Get("player_vision", "make_colors").real, 255);
            EXPECT_EQ(harness.Get("player_vision", "outline_true").real, 0);
        }
        else
        {
            EXPECT_EQ(harness.Get("player_vision", "make_colors").real, c.colour);
            EXPECT_EQ(harness.Get("player_vision", "outline_true").real, 1);
        }
    }
    SetGlobal("graphic_level", 1);
}

TEST_F(OrbStage, AfterAKnockBackItFleesUnabsorbedAndIsGoneSixtyFourPixelsOutsideTheView)
{
    const double mp = GlobalReal("mp");
    KnockBackByAHit();
    const int32_t orb = Orb(PlayerRight() + 20, PlayerMiddleY(), 270);
    // Fleeing toward the view's far side, it flies on after she has landed.
    SetOf(orb, "out_dir", 90);
    const double x = RealOf(orb, "x");
    Step();
    ASSERT_TRUE(Alive(orb));
    EXPECT_LT(RealOf(orb, "x"), x) << "in that step it still moved toward her";
    EXPECT_EQ(RealOf(orb, "outframe"), 1);
    int steps = 0;
    bool landed = false;
    while (Alive(orb) && steps < 400)
    {
        if (PlayerReal("knock_back") == 0) landed = true;
        const double speed = RealOf(orb, "outacceleration");
        const double out = RealOf(orb, "out_dir");
        const double x0 = RealOf(orb, "x"), y0 = RealOf(orb, "y");
        Step();
        ++steps;
        EXPECT_NEAR(GlobalReal("mp"), mp, 0.5) << "never absorbed (the HUD's own regeneration aside)";
        if (!Alive(orb)) break;
        EXPECT_NEAR(RealOf(orb, "outacceleration"), speed + 0.2, 1e-9);
        EXPECT_NEAR(std::hypot(RealOf(orb, "x") - x0, RealOf(orb, "y") - y0), 8 + speed + 0.2, 1e-4)
            << "faster every step";
        EXPECT_NEAR(RealOf(orb, "out_dir"), out + 3, 1e-9);
        EXPECT_FALSE(OutsideTheView(orb, 64)) << "still within 64 of the view";
    }
    EXPECT_FALSE(Alive(orb));
    EXPECT_TRUE(landed) << "it flew on after her knock-back was over";
    EXPECT_EQ(Count("graze"), 0);
}

TEST_F(OrbStage, PausedItHangsAndIsDrawnAndInATimeStopItFliesOn)
{
    const int32_t orb = Orb(PlayerReal("x") - 200, PlayerReal("y") - 100, 0);
    SetPaused(true);
    const double x = RealOf(orb, "x"), y = RealOf(orb, "y");
    harness.ClearCalls();
    Step(3);
    EXPECT_EQ(RealOf(orb, "x"), x);
    EXPECT_EQ(RealOf(orb, "y"), y);
    EXPECT_EQ(RealOf(orb, "homing"), 1);
    int drawn = 0;
    for (const GameHarnessCall& call : CallsWith("draw_sprite", 207))
        if (call.args[2].real == x && call.args[3].real == y) ++drawn;
    EXPECT_EQ(drawn, 3);
    SetPaused(false);

    SetPlayer("pause", 1); // the player's time stop
    for (int step = 0; step < 3; ++step)
    {
        const double x0 = RealOf(orb, "x"), y0 = RealOf(orb, "y");
        Step();
        EXPECT_NEAR(std::hypot(RealOf(orb, "x") - x0, RealOf(orb, "y") - y0), 8, 1e-4) << "full speed";
    }
    SetPlayer("pause", 0);
}

TEST_F(OrbStage, AfterSixStepsItsTrailDrawsFiveSegmentsAndStaysAtThatInItsKindsColoursNoneFromTheOrigin)
{
    struct
    {
        double kind;
        int newer[3];
    } const cases[] = {{0, {255, 168, 223}}, {1, {168, 178, 255}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        const int32_t orb = Orb(PlayerReal("x") - 250, PlayerReal("y") - 100, 180, c.kind);
        for (int step = 1; step <= 9; ++step)
        {
            harness.ClearCalls();
            Step();
            const std::vector<GameHarnessCall> lines = harness.Calls("draw_line_width_color");
            ASSERT_EQ(lines.size(), static_cast<size_t>(std::min(step - 1, 5))) << "step " << step;
            for (size_t i = 0; i < lines.size(); ++i)
            {
                const std::vector<GameHarnessValue>& a = lines[i].args;
                ASSERT_EQ(a.size(), 7u);
                for (int end = 0; end < 4; ++end)
                    EXPECT_NE(a[end].real, 0) << "segment " << i;
                EXPECT_EQ(a[4].real, 4);
                const int darker = 20 * static_cast<int>(i);
                auto rgb = [&](int less)
                { return (c.newer[0] - less) + (c.newer[1] - less) * 256.0 + (c.newer[2] - less) * 65536.0; };
                EXPECT_EQ(a[5].real, rgb(darker)) << "segment " << i;
                EXPECT_EQ(a[6].real, rgb(darker + 20)) << "segment " << i;
            }
        }
        EXPECT_EQ(CallsWith("draw_sprite", 207).back().args[1].real, c.kind) << "the kind's frame";
        harness.Destroy(orb);
    }
}

// The player's own step needs `player_vision`, so only the HUD and the sound manager can be
// missing while she plays.
TEST_F(OrbStage, WithoutTheHudOrTheSoundManagerItWritesNothingAndReadsTheCornerAsZero)
{
    struct
    {
        const char* missing; // none: everything there
    } const cases[] = {{nullptr}, {"audio_task"}, {"gauge"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.missing ? c.missing : "all there");
        if (c.missing) DestroyAll(c.missing);
        const bool hud = Count("gauge") > 0;
        const double left = hud ? HudReal("xx") : 0, top = hud ? HudReal("yy") : 0;
        KnockBackByAHit();
        const int32_t orb = Orb(PlayerReal("x"), PlayerReal("y") - 100, 180);
        Step();
        const double out = RealOf(orb, "out_dir");
        Step();
        ASSERT_TRUE(Alive(orb));
        EXPECT_NEAR(RealOf(orb, "dis_x"), left + 320 + std::sin(out * ORB_TEST_PI / 180) * 1280, 1e-3);
        EXPECT_NEAR(RealOf(orb, "dis_y"), top + 180 + std::cos(out * ORB_TEST_PI / 180) * 1280, 1e-3);
        harness.Destroy(orb);

        // The pick-up itself still gives its MP and starts the popup, once she has landed.
        ASSERT_TRUE(harness.RunUntil([&] { return PlayerReal("knock_back") == 0; }, 120, "her landing"));
        DestroyAll("graze");
        const double mp = GlobalReal("mp");
        const int32_t near = Orb(PlayerRight() + 20, PlayerMiddleY(), 270);
        Step();
        EXPECT_FALSE(Alive(near));
        EXPECT_GT(GlobalReal("mp"), mp);
        EXPECT_EQ(Count("graze"), 1);
        EXPECT_EQ(Count("gauge"), hud ? 1 : 0) << "nothing made in its place";
        EXPECT_EQ(Count("audio_task"), c.missing ? 0 : 1);
    }
}
} // namespace
#endif
