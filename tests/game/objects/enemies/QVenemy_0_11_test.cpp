// The falling hazard on the test stage: its record, what lets it go (the player close sideways,
// the body in the view's height), the fall and the landing with their shakes, debris and
// sounds, the rise out of the ground and the landing frames, the hurt only while falling, the
// player's slow mode, the time stop, the pause and a room transition, the platform flag, the
// depth before the player, its far-off draw and a room without a player.
#include <algorithm>
#include <vector>

#include "tests/game/objects/enemies/BossShotStage.h"
#include "tests/support/TestInstanceArray.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double FALL_SOUND_START = 55, FALL_SOUND_CRASH = 128, FALL_SOUND_BLAST = 16;
// Where it comes to rest above the hall's floor: its foot probe (40 below) just clear.
constexpr double FALL_REST_Y = 951;

class FallingHazardStage : public BossShotStage
{
  protected:
    void SetUp() override { BootHazards(); }
    int32_t Hazard(double x, double y) { return harness.Create("QVenemy_0_11", x, y, 500); }
    // The debris made in a frame, as (x, y, depth) and the frame each piece was given.
    struct FallPiece
    {
        double x, y, depth, image;
    };
    std::vector<FallPiece> PiecesMadeIn(int64_t frame)
    {
        std::vector<FallPiece> pieces;
        for (const GameHarnessCall& call : MadeIn("drop_chandelier", frame))
        {
            const int32_t id = static_cast<int32_t>(call.result.real);
            pieces.push_back(
                {call.args[0].real, call.args[1].real, call.args[2].real, RealOf(id, "image_index")});
        }
        return pieces;
    }
};

TEST_F(FallingHazardStage, TheCreateSetsAHarmlessPlatformWithNoMagicToDraw)
{
    const int32_t hazard = Hazard(1100, 500);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {
        {"enemy_hp", 2},
        {"enemy_id", 3},
        {"enemy_atk", 32},
        {"experience", 2},
        {"invincible", 2},
        {"damage_flash", 0},
        {"flash_count", 0},
        {"dmage_shockwave", 0},
        {"shockwave_count", 0},
        {"image_blend", 16777215},
        {"collision_on", 1},
        {"platform_move", 10},
        {"x_move", 0},
        {"y_move", 0},
        {"drop", 0},
        {"drop_end", 0},
        {"anim", 2},
        {"down_through", 1},
        {"not_fighting", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(hazard, c.variable), c.value) << c.variable;
    EXPECT_EQ(TestInstanceArray(hazard, VAR_damage_category), std::vector<double>(6, 0.0));
    EXPECT_EQ(harness.Call("variable_instance_exists", {hazard, "enemy_mp"}).real, 0);
    EXPECT_EQ(harness.Call("variable_instance_exists", {hazard, "enemy_name"}).real, 0);
    EXPECT_EQ(RealOf(hazard, "collision_Tiles"), harness.Get("player", "collision_Tiles").real);
}

TEST_F(FallingHazardStage, ItLetsGoOnlyWithThePlayerCloserThanEightySidewaysAndItselfInTheViewsHeight)
{
    // The player stands at x 720; the view's top is at 720 and it is 360 high.
    struct
    {
        double x, y;
        bool falls;
    } const cases[] = {
        {780, 760, true},  {800, 760, false}, {660, 760, true},  {640, 760, false},  {641, 760, true},
        {780, 719, false}, {780, 720, true},  {780, 1080, true}, {780, 1081, false},
    };
    for (const auto& c : cases)
    {
        const int32_t hazard = Hazard(c.x, c.y);
        harness.ClearCalls();
        Step();
        EXPECT_EQ(RealOf(hazard, "drop"), c.falls ? 1 : 0) << c.x << ", " << c.y;
        EXPECT_EQ(RealOf(hazard, "image_index"), c.falls ? 1 : 0) << c.x << ", " << c.y;
        EXPECT_EQ(FramesWith("audio_play_sound", FALL_SOUND_START).size(), c.falls ? 1u : 0u)
            << c.x << ", " << c.y;
        Step(3);
        EXPECT_EQ(RealOf(hazard, "drop"), c.falls ? 1 : 0) << c.x << ", " << c.y << ": later";
        harness.Destroy(hazard);
    }
}

TEST_F(FallingHazardStage, ItFallsEightAStepLandsOnItsTwentyFourthFallingStepAndRestsOnTheFloor)
{
    const int32_t hazard = Hazard(780, 760);
    ClearShake();
    harness.ClearCalls();
    Step();
    const int64_t let = harness.Frame();
    EXPECT_DOUBLE_EQ(Shake(), 1 * SHAKE_AFTER_SCROLL);
    EXPECT_EQ(SoundsIn(let), std::vector<double>{FALL_SOUND_START});
    const std::vector<FallPiece> start = PiecesMadeIn(let);
    ASSERT_EQ(start.size(), 2u);
    for (const FallPiece& piece : start)
    {
        EXPECT_EQ(piece.x, 780);
        EXPECT_EQ(piece.y, 728);
        EXPECT_EQ(piece.depth, 0);
        EXPECT_EQ(piece.image, 1);
    }
    EXPECT_EQ(RealOf(hazard, "y"), 760) << "the fall starts on the next step";
    EXPECT_EQ(RealOf(hazard, "invincible"), 2);

    for (int step = 1; step <= 23; ++step)
    {
        Step();
        EXPECT_EQ(RealOf(hazard, "y"), 760 + 8 * step) << step;
        EXPECT_EQ(RealOf(hazard, "invincible"), 3) << step;
        EXPECT_EQ(RealOf(hazard, "image_index"), 1) << step;
        EXPECT_EQ(RealOf(hazard, "y_move"), 0) << step << ": it carries no one outside slow mode";
        EXPECT_EQ(RealOf(hazard, "drop_end"), 0) << step;
    }
    ClearShake();
    Step();
    const int64_t landed = harness.Frame();
    EXPECT_EQ(RealOf(hazard, "drop_end"), 1);
    EXPECT_EQ(RealOf(hazard, "y"), 952) << "the fall leaves it 1 pixel deep";
    EXPECT_EQ(RealOf(hazard, "invincible"), 3) << "the landing step still hurts";
    EXPECT_EQ(RealOf(hazard, "image_index"), 1) << "the landing step still shows the falling frame";
    EXPECT_DOUBLE_EQ(Shake(), 4 * SHAKE_AFTER_SCROLL);
    EXPECT_EQ(SoundsIn(landed), (std::vector<double>{FALL_SOUND_CRASH, FALL_SOUND_BLAST}));
    const std::vector<FallPiece> crash = PiecesMadeIn(landed);
    ASSERT_EQ(crash.size(), 6u);
    for (size_t i = 0; i < crash.size(); ++i)
    {
        const bool big = i < 2;
        EXPECT_EQ(crash[i].depth, 0) << i;
        EXPECT_EQ(crash[i].image, big ? 1 : 0) << i;
        EXPECT_EQ(crash[i].y, big ? 952 - 32 : 952 + 21) << i;
        if (big)
            EXPECT_EQ(crash[i].x, 780) << i;
        else
        {
            EXPECT_GE(crash[i].x, 740) << i;
            EXPECT_LE(crash[i].x, 820) << i;
        }
    }

    // Landed: lifted out of the ground, then frames 2 to 9 by half frames, held on 9.
    for (int step = 1; step <= 20; ++step)
    {
        Step();
        EXPECT_EQ(RealOf(hazard, "y"), FALL_REST_Y) << step;
        EXPECT_EQ(RealOf(hazard, "image_index"), std::min(2 + 0.5 * step, 9.0)) << step;
        EXPECT_EQ(RealOf(hazard, "invincible"), 2) << step;
    }
    EXPECT_TRUE(CallsWith("audio_play_sound", FALL_SOUND_CRASH).size() == 1) << "it lands once";
    EXPECT_TRUE(harness.Call("instance_exists", {hazard}).real == 1) << "nothing removes it";
}

TEST_F(FallingHazardStage, BuriedDeepItRisesTenPixelsAStep)
{
    // Landed with its foot 25 pixels in the floor: 10, 10 and 5 pixels up.
    const int32_t hazard = Hazard(950, 700);
    SetOf(hazard, "drop", 1);
    SetOf(hazard, "drop_end", 1);
    SetOf(hazard, "y", FALL_REST_Y + 25);
    for (double y : {FALL_REST_Y + 15, FALL_REST_Y + 5, FALL_REST_Y, FALL_REST_Y})
    {
        Step();
        EXPECT_EQ(RealOf(hazard, "y"), y);
    }
}

TEST_F(FallingHazardStage, FallingItHurtsThePlayerLandedItDoesNot)
{
    const double hp = GlobalReal("hp");
    const int32_t hazard = Hazard(720, 840);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(hazard, "drop_end") == 1; }, 60, "the landing"));
    EXPECT_LT(GlobalReal("hp"), hp) << "it fell on her";

    // A landed one pushed onto her again hurts no more.
    ASSERT_TRUE(harness.RunUntil([&] { return PlayerReal("knock_back") == 0; }, 300, "the get-up"));
    Step(120);
    const double after = GlobalReal("hp");
    SetOf(hazard, "x", PlayerReal("x"));
    Step(30);
    EXPECT_EQ(GlobalReal("hp"), after);
    EXPECT_EQ(PlayerReal("knock_back"), 0);
}

TEST_F(FallingHazardStage, TheKnivesPassThroughItHangingFallingOrLanded)
{
    struct
    {
        const char* state;
        double drop, dropEnd;
        bool opened; // a hanging one opened to the weapons by hand: the knives do reach it
    } const cases[] = {
        {"hanging", 0, 0, false}, {"falling", 1, 0, false}, {"landed", 1, 1, false}, {"opened", 0, 0, true}};
    for (const auto& c : cases)
    {
        // Out of the player's reach; each knife is thrown level with its body.
        const int32_t hazard = Hazard(1000, 800);
        SetOf(hazard, "drop", c.drop);
        SetOf(hazard, "drop_end", c.dropEnd);
        if (c.opened) SetOf(hazard, "invincible", 0);
        for (int i = 0; i < 3; ++i)
        {
            const int32_t knife = harness.Create("player_bullet", 1000 - 40, RealOf(hazard, "y") + 30);
            SetOf(knife, "dir", 0);
            Step(4);
        }
        if (c.opened)
            EXPECT_LT(RealOf(hazard, "enemy_hp"), 2) << c.state;
        else
        {
            EXPECT_EQ(RealOf(hazard, "enemy_hp"), 2) << c.state;
            EXPECT_EQ(RealOf(hazard, "damage_flash"), 0) << c.state;
        }
        harness.Destroy(hazard);
    }
}

TEST_F(FallingHazardStage, InTheSlowModeItFallsTwoAStepAndCarriesItsRider)
{
    SlowMotionOn();
    if (HasFatalFailure()) return;
    // The player stands on its top surface (24 below its origin) as it lets go.
    const int32_t hazard = Hazard(720, 880);
    SetPlayer("x", 720);
    SetPlayer("y", 880 + 23);
    Step();
    ASSERT_EQ(RealOf(hazard, "drop"), 1);
    for (int step = 1; step <= 5; ++step)
    {
        Step();
        EXPECT_EQ(RealOf(hazard, "y"), 880 + 2 * step) << step << ": the game's slow speed plays no part";
        EXPECT_EQ(RealOf(hazard, "y_move"), 2) << step;
        EXPECT_EQ(PlayerReal("y"), 880 + 2 * step + 23) << step << ": carried down with it";
        EXPECT_EQ(PlayerReal("platform_move"), 1) << step;
    }
}

TEST_F(FallingHazardStage, InATimeStopAFallingOneHangsHarmlessAndGoesOnFromTheSameHeight)
{
    const int32_t hazard = Hazard(780, 730);
    Step(3); // let go, then two falling steps
    ASSERT_EQ(RealOf(hazard, "y"), 746);
    SwitchTime(true);
    if (HasFatalFailure()) return;
    const double y = RealOf(hazard, "y");
    SetOf(hazard, "y_move", 5);
    Step(10);
    EXPECT_EQ(RealOf(hazard, "y"), y);
    EXPECT_EQ(RealOf(hazard, "invincible"), 2);
    EXPECT_EQ(RealOf(hazard, "y_move"), 0) << "its carried move is cleared in the stop too";
    SwitchTime(false);
    if (HasFatalFailure()) return;
    const double resumed = RealOf(hazard, "y");
    Step();
    EXPECT_EQ(RealOf(hazard, "y"), resumed + 8);
    EXPECT_EQ(RealOf(hazard, "invincible"), 3);
}

TEST_F(FallingHazardStage, PausedOrInARoomTransitionNothingOfItRuns)
{
    struct
    {
        const char* what;
        const char* object;
        const char* variable;
    } const cases[] = {
        {"transition", "input_task", "ignore_A"},
        {"paused", nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        const int32_t hazard = Hazard(780, 730);
        Step(2);
        const double y = RealOf(hazard, "y");
        SetOf(hazard, "depth", 77);
        SetOf(hazard, "y_move", 5);
        if (c.object)
            harness.Set(c.object, c.variable, 1);
        else
            TapPause();
        const double held = RealOf(hazard, "y");
        Step(3);
        EXPECT_EQ(RealOf(hazard, "y"), held) << c.what;
        EXPECT_EQ(RealOf(hazard, "depth"), 77) << c.what;
        EXPECT_EQ(RealOf(hazard, "y_move"), 5) << c.what;
        if (c.object)
            harness.Set(c.object, c.variable, 0);
        else
            TapPause();
        Step();
        EXPECT_GT(RealOf(hazard, "y"), y) << c.what << ": it falls again";
        EXPECT_EQ(RealOf(hazard, "depth"), PlayerReal("depth") - 10) << c.what;
        harness.Destroy(hazard);
    }
}

TEST_F(FallingHazardStage, ItsPlatformFlagFollowsThePlayersHeightWithAGapBetweenTwentyThreeAndTwentySeven)
{
    // The player's origin is at y 991; the hazard waits out of her reach.
    struct
    {
        double y;
        double flag;
    } const cases[] = {
        {969, 1},   // 991 < 969 + 23: solid
        {966, 1},   // in the gap: kept
        {963, 0},   // 991 > 963 + 27: open
        {966, 0},   // in the gap: kept
        {964.5, 0}, // in the gap: kept
        {968.5, 1}, // 991 < 991.5
    };
    const int32_t hazard = Hazard(1100, 969);
    for (const auto& c : cases)
    {
        SetOf(hazard, "y", c.y);
        Step();
        EXPECT_EQ(RealOf(hazard, "collision_on"), c.flag) << c.y;
    }
}

TEST_F(FallingHazardStage, ItIsDrawnInFrontOfThePlayerUnlessFarOff)
{
    const int32_t hazard = Hazard(1100, 760);
    Step();
    EXPECT_EQ(RealOf(hazard, "depth"), PlayerReal("depth") - 10);
    const size_t near = CallsIn("draw_self", harness.Frame()).size();
    // 128 pixels beyond the view's right edge (1280) its box's left edge (x - 32) is not drawn.
    SetOf(hazard, "x", 1280 + 128 + 32 + 1);
    Step();
    EXPECT_EQ(CallsIn("draw_self", harness.Frame()).size(), near - 1);
    SetOf(hazard, "x", 1280 + 128 + 32);
    Step();
    EXPECT_EQ(CallsIn("draw_self", harness.Frame()).size(), near);
}

TEST_F(FallingHazardStage, WithoutTheHudItTakesTheViewsTopForZero)
{
    harness.DestroyAll("gauge");
    const int32_t inTheBand = Hazard(740, 300);
    const int32_t belowIt = Hazard(760, 760);
    Step();
    EXPECT_EQ(RealOf(inTheBand, "drop"), 1);
    EXPECT_EQ(RealOf(belowIt, "drop"), 0);
}

TEST_F(FallingHazardStage, WithoutAPlayerItKeepsHangingOrFallsEightAStepAndKeepsItsFlag)
{
    const int32_t hanging = Hazard(720, 760);
    const int32_t falling = Hazard(760, 760);
    SetOf(falling, "drop", 1);
    SetOf(hanging, "collision_on", 0);
    for (const char* object : {"player_under", "player_vision", "player", "gauge"})
        harness.DestroyAll(object);
    Step(3);
    EXPECT_EQ(RealOf(hanging, "drop"), 0);
    EXPECT_EQ(RealOf(hanging, "y"), 760);
    EXPECT_EQ(RealOf(hanging, "collision_on"), 0);
    EXPECT_EQ(RealOf(falling, "y"), 784);
    EXPECT_EQ(RealOf(falling, "collision_on"), 1);
}
} // namespace
#endif
