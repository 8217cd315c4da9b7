// The boomerang walker on the test stage: its record in either edition, the walk it chooses at
// its mark, the attack's wind-up with its sounds and looks and the throw that keeps it in its
// attack until the shot is back (and attacks again at once with the player still near), the
// throw's heading kept within its facing's sector, and the scene hold.
#include <cmath>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestEnemyStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Its origin stands 32 pixels above the lower floor's top (992).
constexpr double THROWER_ON_LOWER = 960;

class ThrowerStage : public TestEnemyStage
{
  protected:
    void SetUp() override { BootEnemiesAlone(); }
    // A thrower at (x, y) that decides nothing for a long while.
    int32_t Thrower(double x, double y = THROWER_ON_LOWER)
    {
        const int32_t thrower = harness.Create("QVenemy_0_25", x, y, 500);
        SetOf(thrower, "system_random", 1000);
        return thrower;
    }
    // Runs until the thrower's attack begins at its cycle's end (at most 10 steps): that frame.
    int64_t AttackNow(int32_t thrower)
    {
        SetOf(thrower, "system_random", 0);
        SetOf(thrower, "system_count", 99);
        for (int step = 0; step < 10 && RealOf(thrower, "attack_on") == 0; ++step)
            Step();
        EXPECT_EQ(RealOf(thrower, "attack_on"), 1);
        return harness.Frame();
    }
    static int32_t MadeId(const GameHarnessCall& call) { return static_cast<int32_t>(call.result.real); }
};

TEST_F(ThrowerStage, TheCreateSetsItsRecordAndTheLooksOfEitherEdition)
{
    struct
    {
        double edition, stand, run, attack, chage, sprite;
    } const editions[] = {{0, 342, 338, 341, 340, 967}, {1, 347, 343, 346, 345, 347}};
    for (const auto& e : editions)
    {
        harness.SetGlobal("steam_china", e.edition);
        const int32_t thrower = harness.Create("QVenemy_0_25", 900, THROWER_ON_LOWER, 500);
        struct
        {
            const char* variable;
            double value;
        } const cases[] = {
            {"enemy_hp", 43},     {"enemy_atk", 19},       {"experience", 3.2},
            {"invincible", 0},    {"damage_flash", 0},     {"image_blend", 16777215},
            {"xsize", 16},        {"ysize", 48},           {"hotspot", 8},
            {"move_speed", 2},    {"player_distance", 64}, {"dir", 1},
            {"gravity_MAX", 8},   {"gravity_P", 0.37},     {"attack_on", 0},
            {"ivent_freez", 0},   {"stand", e.stand},      {"run", e.run},
            {"attack", e.attack}, {"chage", e.chage},      {"sprite_index", e.sprite},
            {"sprite_anim", 342}, {"anim", 342},           {"temp_anim", 342},
            {"animbool", 0},      {"anim_count", 0},
        };
        for (const auto& c : cases)
            EXPECT_EQ(RealOf(thrower, c.variable), c.value) << e.edition << " " << c.variable;
        const double mp = RealOf(thrower, "enemy_mp");
        EXPECT_GE(mp, 6);
        EXPECT_LT(mp, 7.2);
        CInstance* self = Instance_FindByID(thrower);
        ASSERT_NE(self, nullptr);
        const GameValue& loops = Game_Var(self, VAR_animloop);
        const double rows[2][3] = {{341, 8, 25}, {346, 8, 25}};
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t column = 0; column < 3; ++column)
                EXPECT_EQ(Game_Element(loops, Game_Index(row, column)).Real(), rows[row][column]);
        EXPECT_EQ(Game_Element(Game_Var(self, VAR_animchan), Game_Index(0, 0)).Real(), 23);
        EXPECT_EQ(Game_Element(Game_Var(self, VAR_animchan), Game_Index(0, 1)).Real(), 4);
        harness.Destroy(thrower);
    }
}

TEST_F(ThrowerStage, AtItsMarkItWalksTowardAFarPlayerAndAwayFromANearOne)
{
    struct
    {
        double offset; // its x less the player's
        double left, right, dir;
    } const cases[] = {
        {64, 0, 0, 1}, {-64, 0, 0, -1}, {100, 1, 0, 1}, {30, 0, 1, 1}, {-100, 0, 1, -1}, {-30, 1, 0, -1},
    };
    const int32_t thrower = Thrower(760);
    Step(5);
    const double px = PlayerReal("x");
    // The step of its mark, standing at the offset.
    const auto stepAtTheMark = [&](double offset)
    {
        SetOf(thrower, "x", px + offset);
        SetOf(thrower, "y", THROWER_ON_LOWER);
        for (const char* zero : {"left_move", "right_move", "move_count", "system_random"})
            SetOf(thrower, zero, 0);
        SetOf(thrower, "system_count", 29);
        SetOf(thrower, "sprite_anim", 342);
        Step();
    };
    for (const auto& c : cases)
    {
        stepAtTheMark(c.offset);
        EXPECT_EQ(RealOf(thrower, "left_move"), c.left) << c.offset;
        EXPECT_EQ(RealOf(thrower, "right_move"), c.right) << c.offset;
        EXPECT_EQ(RealOf(thrower, "dir"), c.dir) << c.offset;
        EXPECT_EQ(RealOf(thrower, "image_xscale"), c.dir) << c.offset;
        const bool walks = c.left + c.right > 0;
        EXPECT_EQ(RealOf(thrower, "sprite_anim"), walks ? 338 : 342) << c.offset;
        if (walks)
        {
            EXPECT_EQ(RealOf(thrower, "sprite_index"), 338) << c.offset << ": the animation shows it";
        }
        SetOf(thrower, "system_random", 1000);
    }
    // A walk lasts 61 steps, the one of the mark included; then it stands.
    stepAtTheMark(100);
    SetOf(thrower, "system_random", 1000);
    Step(59);
    EXPECT_EQ(RealOf(thrower, "left_move"), 1);
    EXPECT_EQ(RealOf(thrower, "sprite_anim"), 338);
    Step();
    EXPECT_EQ(RealOf(thrower, "left_move"), 0);
    EXPECT_EQ(RealOf(thrower, "sprite_anim"), 342);
}

TEST_F(ThrowerStage, ItsCycleEndsInAnAttackOnlyWithThePlayerLessThan64PixelsBelowIt)
{
    const double px = PlayerReal("x"), py = PlayerReal("y");
    const struct
    {
        double below; // the player's y less its own
        double attacks;
    } cases[] = {{63, 1}, {64, 0}};
    for (const auto& c : cases)
    {
        const int32_t thrower = Thrower(px + 100, py - c.below);
        SetOf(thrower, "system_random", 0);
        SetOf(thrower, "system_count", 100);
        Step();
        EXPECT_EQ(RealOf(thrower, "attack_on"), c.attacks) << c.below;
        harness.Destroy(thrower);
        Step();
    }
}

TEST_F(ThrowerStage, ItWindsUpThrowsAndStaysInItsAttackUntilTheShotIsBack)
{
    const double px = PlayerReal("x");
    const int32_t thrower = Thrower(px + 100);
    Step(3);
    harness.ClearCalls();
    const int64_t start = AttackNow(thrower);
    EXPECT_EQ(RealOf(thrower, "attack_count"), 1);
    EXPECT_EQ(RealOf(thrower, "sprite_index"), 340) << "the wind-up";
    EXPECT_EQ(RealOf(thrower, "dir"), 1) << "facing her";
    Step(49);
    EXPECT_EQ(SoundFrames(132), (std::vector<int64_t>{start, start + 9, start + 19, start + 29}));
    EXPECT_EQ(SoundFrames(19), (std::vector<int64_t>{start + 39}));
    EXPECT_EQ(RealOf(thrower, "sprite_index"), 341) << "the throw's look";
    const std::vector<GameHarnessCall> shots = Made("QVenemy_0_26");
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].frame, start + 49);
    EXPECT_EQ(shots[0].args[0].real, RealOf(thrower, "x"));
    EXPECT_EQ(shots[0].args[2].real, 0);
    const int32_t shot = MadeId(shots[0]);
    EXPECT_EQ(RealOf(shot, "return_object"), thrower);
    const double heading = RealOf(shot, "set_dir");
    EXPECT_GE(heading, 225);
    EXPECT_LT(heading, 315);

    int steps = 0;
    while (Alive(shot) && steps < 200)
    {
        EXPECT_EQ(RealOf(thrower, "attack_on"), 1) << steps;
        Step();
        ++steps;
    }
    ASSERT_FALSE(Alive(shot));
    EXPECT_EQ(RealOf(thrower, "attack_on"), 0);
    EXPECT_EQ(RealOf(thrower, "sprite_anim"), 342);
    EXPECT_EQ(Made("QVenemy_0_26").size(), 1u) << "one shot out at a time";
    Step();
    EXPECT_EQ(RealOf(thrower, "attack_on"), 1) << "she is still near: at once again";
    EXPECT_EQ(RealOf(thrower, "attack_count"), 1);
}

TEST_F(ThrowerStage, TheThrowKeepsWithinItsFacingsSector)
{
    struct
    {
        double side; // its x less the player's when the attack starts
        double dx;   // where the player is at the throw: right (+) or left (-) of its origin
        double dy;   // and below (+) or above (-) it
        double low, high; // the heading's range
    } const cases[] = {{-100, 0, 200, 45, 45},
                       {-100, 0, -200, 135, 135},
                       {100, 0, 200, 315, 315},
                       {100, 0, -200, 225, 225},
                       // Right of and below it, but under 45 degrees below level: inside its
                       // sector once the heading past 360 is brought back, so not at its edge.
                       {-100, 200, 132, 50, 85}};
    const double px = PlayerReal("x"), py = PlayerReal("y");
    for (const auto& c : cases)
    {
        // Inside the view, the player beside it.
        const int32_t thrower = Thrower(900);
        SetPlayer("x", 900 - c.side);
        Step(3);
        AttackNow(thrower);
        Step(48);
        SetPlayer("x", RealOf(thrower, "x") + c.dx);
        SetPlayer("y", RealOf(thrower, "y") + c.dy);
        harness.ClearCalls();
        Step();
        const std::vector<GameHarnessCall> shots = Made("QVenemy_0_26");
        ASSERT_EQ(shots.size(), 1u) << c.side << " " << c.dy;
        const double heading = RealOf(MadeId(shots[0]), "set_dir");
        EXPECT_GE(heading, c.low) << c.side << " " << c.dy;
        EXPECT_LE(heading, c.high) << c.side << " " << c.dy;
        harness.Destroy(MadeId(shots[0]));
        harness.Destroy(thrower);
        SetPlayer("x", px);
        SetPlayer("y", py);
        Step(30);
    }
}

TEST_F(ThrowerStage, HeldForASceneItDoesNotActButCanBeDefeated)
{
    const int32_t thrower = Thrower(PlayerReal("x") + 100);
    SetOf(thrower, "ivent_freez", 1);
    SetOf(thrower, "system_random", 0);
    Step(60);
    EXPECT_EQ(RealOf(thrower, "count"), 0);
    EXPECT_EQ(RealOf(thrower, "system_count"), 0);
    EXPECT_EQ(RealOf(thrower, "attack_on"), 0);
    EXPECT_EQ(RealOf(thrower, "frame_on"), 0);
    SetOf(thrower, "enemy_hp", 0);
    Step();
    EXPECT_FALSE(Alive(thrower));
    EXPECT_EQ(Made("bomb_maker").size(), 1u);
}
} // namespace
#endif
