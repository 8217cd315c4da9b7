// The wandering ghost flame on the time-stop stage: its record, its hover round its centre and
// the centre's creep once seen, the 270-step ghost cycle, its turn to the player's side, the
// first step that runs whole, its death in a time stop, and its draw at the cycle's alpha.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/objects/player/TimeStopStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double FLAME_DEGREE = 0.0174532925199433;
constexpr double FLAME_IDLE = 468, FLAME_TURN = 469;

class FlameStage : public TimeStopStage
{
  protected:
    void SetUp() override
    {
        BootStop();
        if (HasFatalFailure()) return;
        harness.Record("draw_sprite_ext");
        viewX = HudReal("xx");
        viewY = HudReal("yy");
    }
    // A flame as the room places it, on its idle sprite.
    int32_t Flame(double x, double y)
    {
        const int32_t flame = harness.Create("QVenemy_0_49", x, y, 0);
        SetOf(flame, "sprite_index", FLAME_IDLE);
        return flame;
    }
    // The hover's offset at phase p.
    static double HoverX(double p)
    {
        return 128 * std::sin(3 * p * FLAME_DEGREE) * std::cos(2 * p * FLAME_DEGREE);
    }
    static double HoverY(double p)
    {
        return 128 * std::sin(5 * p * FLAME_DEGREE) * std::cos(4 * p * FLAME_DEGREE);
    }
    double viewX = 0, viewY = 0;
};

TEST_F(FlameStage, ItStartsWithItsRecordAndItsCentreAndPhaseFromItsPlace)
{
    const double x = viewX + 500, y = viewY + 100;
    const int32_t flame = Flame(x, y);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 50},          {"enemy_id", 0},        {"enemy_atk", 32},
        {"experience", 2},         {"invincible", 0},      {"damage_flash", 0},
        {"flash_count", 0},        {"dmage_shockwave", 0}, {"shockwave_count", 0},
        {"image_blend", 16777215}, {"frame_on", 0},        {"move_speed", 0},
        {"system_count", 0},       {"temp_x", x},          {"temp_y", y},
        {"huwahuwa_count", x + y}, {"count", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(flame, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(flame, "enemy_name"), GameHarnessValue("hitodama"));
    EXPECT_FALSE(harness.Call("variable_instance_exists", {flame, "collision_Tiles"}).real);
}

TEST_F(FlameStage, UnseenItHoversRoundItsPlaceAndOnceSeenItsCentreCreepsTowardThePlayer)
{
    // Beside the view (but near): it hovers round the place where it stands.
    const double x = viewX - 150, y = viewY + 100;
    const int32_t unseen = Flame(x, y);
    double phase = x + y;
    for (int step = 0; step < 20; ++step)
    {
        Step();
        phase += 0.1;
        ASSERT_NEAR(RealOf(unseen, "x"), x + HoverX(phase), 1e-3) << step;
        ASSERT_NEAR(RealOf(unseen, "y"), y + HoverY(phase), 1e-3) << step;
    }
    EXPECT_EQ(RealOf(unseen, "frame_on"), 0);
    EXPECT_EQ(RealOf(unseen, "temp_x"), x);
    harness.Destroy(unseen);

    // In the view: the centre moves 0.025 toward the point 24 pixels above the player, from the
    // flame's drawn place, and speeds up to 1 in 40 steps.
    const int32_t seen = Flame(viewX + 500, viewY + 100);
    Step();
    const double fx = RealOf(seen, "x"), fy = RealOf(seen, "y");
    const double cx = RealOf(seen, "temp_x"), cy = RealOf(seen, "temp_y");
    Step();
    const double heading = std::atan2(PlayerReal("x") - fx, PlayerReal("y") - 24 - fy);
    EXPECT_EQ(RealOf(seen, "frame_on"), 1);
    EXPECT_NEAR(RealOf(seen, "temp_x"), cx + std::sin(heading) * 0.05, 1e-6);
    EXPECT_NEAR(RealOf(seen, "temp_y"), cy + std::cos(heading) * 0.05, 1e-6);
    Step(40);
    EXPECT_NEAR(RealOf(seen, "move_speed"), 1, 1e-9);
}

TEST_F(FlameStage, ItTurnsGhostlyAndSolidOnItsCycleOf270Steps)
{
    const int32_t flame = Flame(viewX - 150, viewY + 100);
    std::vector<int> changes; // the steps after which `invincible` changed
    double invincible = RealOf(flame, "invincible");
    for (int step = 1; step <= 280; ++step)
    {
        Step();
        const double now = RealOf(flame, "invincible");
        if (now != invincible) changes.push_back(step);
        invincible = now;
        EXPECT_EQ(RealOf(flame, "image_alpha"), now == 3 ? 0.5 : 1) << step;
    }
    EXPECT_EQ(changes, (std::vector<int>{60, 120, 240, 275}));
    EXPECT_EQ(RealOf(flame, "system_count"), 10);
}

TEST_F(FlameStage, OnItsIdleSpriteItTurnsToThePlayersSideAndPlaysItsTurn)
{
    // Left of the player: it turns to face left and plays the turn, then idles again.
    const int32_t flame = Flame(PlayerReal("x") - 300, viewY + 100);
    SetOf(flame, "temp_x", PlayerReal("x") - 300);
    Step();
    EXPECT_EQ(RealOf(flame, "image_xscale"), -1);
    EXPECT_EQ(RealOf(flame, "sprite_index"), FLAME_TURN);
    int steps = 0;
    while (RealOf(flame, "sprite_index") == FLAME_TURN && steps < 60)
    {
        Step();
        ++steps;
    }
    EXPECT_EQ(RealOf(flame, "sprite_index"), FLAME_IDLE);
    EXPECT_EQ(RealOf(flame, "image_xscale"), -1);
    // Right of her it faces right without a turn when it already does.
    const int32_t right = Flame(PlayerReal("x") + 300, viewY + 100);
    Step();
    EXPECT_EQ(RealOf(right, "image_xscale"), 1);
    EXPECT_EQ(RealOf(right, "sprite_index"), FLAME_IDLE);
}

TEST_F(FlameStage, ItsFirstStepRunsWholeInATimeStopAndFarOffThenItWaits)
{
    Step();
    TapStop();
    Step();
    ASSERT_EQ(PlayerReal("pause"), 1);
    for (double dx : {500.0, -600.0})
    {
        SCOPED_TRACE(dx);
        const double x = viewX + dx, y = viewY + 100;
        const int32_t flame = Flame(x, y);
        Step();
        EXPECT_EQ(RealOf(flame, "count"), 1);
        EXPECT_EQ(RealOf(flame, "system_count"), 1);
        EXPECT_NEAR(RealOf(flame, "x"), RealOf(flame, "temp_x") + HoverX(x + y + 0.1), 1e-3);
        const double held = RealOf(flame, "x");
        Step(3);
        EXPECT_EQ(RealOf(flame, "x"), held);
        EXPECT_EQ(RealOf(flame, "count"), 1);
    }
}

TEST_F(FlameStage, KilledInATimeStopItExplodesWithItsExperienceAndGems)
{
    const int32_t flame = Flame(viewX + 500, viewY + 100);
    Step();
    TapStop();
    const double experience = GlobalReal("experience");
    SetOf(flame, "enemy_hp", 0);
    harness.ClearCalls();
    Step();
    EXPECT_FALSE(Alive(flame));
    EXPECT_EQ(Made("bomb_maker").size(), 1u);
    EXPECT_EQ(Made("mini_status").size(), 1u);
    EXPECT_FALSE(Made("juel").empty());
    EXPECT_EQ(GlobalReal("experience"), experience + 2);
}

TEST_F(FlameStage, ItIsDrawnUnrotatedAtItsFacingAndTheCyclesAlpha)
{
    const int32_t flame = Flame(viewX + 500, viewY + 100);
    Step(60);
    ASSERT_EQ(RealOf(flame, "image_alpha"), 0.5);
    SetOf(flame, "image_angle", 40);
    harness.ClearCalls();
    Step();
    std::vector<GameHarnessCall> draws;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite_ext"))
        if (call.args[2].real == RealOf(flame, "x") && call.args[3].real == RealOf(flame, "y"))
            draws.push_back(call);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[4].real, RealOf(flame, "image_xscale"));
    EXPECT_EQ(draws[0].args[5].real, 1);
    EXPECT_EQ(draws[0].args[6].real, 0);
    EXPECT_EQ(draws[0].args[8].real, 0.5);
}
} // namespace
#endif
