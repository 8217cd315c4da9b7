// A crawling shot's trail piece on the test stage: its record, its drift along its heading
// from rest up to 2 pixels a step, its pose, its depth growing with its age, its harmless
// phase from frame 16 and its end on its last frame; the first 40 steps of a time stop hold it.
#include <cmath>
#include <vector>

#include "tests/game/objects/enemies/LeaperStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double TRAIL_X = 900, TRAIL_Y = 900;

class TrailStage : public LeaperStage
{
  protected:
    int32_t Piece(double heading)
    {
        const int32_t piece = harness.Create("QVenemy_0_2e", TRAIL_X, TRAIL_Y, 399);
        SetOf(piece, "set_dir", heading);
        return piece;
    }
};

TEST_F(TrailStage, ItsRecordIsASmallEnemysWithoutATileMap)
{
    const int32_t piece = harness.Create("QVenemy_0_2e", TRAIL_X, TRAIL_Y, 399);
    struct
    {
        const char* variable;
        double value;
    } const cases[] = {{"enemy_hp", 1}, {"enemy_atk", 28}, {"experience", 0}, {"invincible", 3},
                       {"count", 0},    {"set_dir", 0},    {"set_speed", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RealOf(piece, c.variable), c.value) << c.variable;
    EXPECT_EQ(Of(piece, "collision_Tiles"), GameHarnessValue());
}

TEST_F(TrailStage, ItDriftsFromRestUpToTwoAStepPointedAlongItsWayFurtherBackWithAge)
{
    struct
    {
        double heading, dx, dy, angle;
    } const cases[] = {{180, 0, -1, 0}, {90, 1, 0, -90}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.heading);
        const int32_t piece = Piece(c.heading);
        double travelled = 0;
        for (int s = 1; s <= 12; ++s)
        {
            Step();
            travelled += std::min(2.0, 0.05 * (s - 1));
            EXPECT_NEAR(RealOf(piece, "x"), TRAIL_X + c.dx * travelled, 1e-3)
                << s; // kept in single precision
            EXPECT_NEAR(RealOf(piece, "y"), TRAIL_Y + c.dy * travelled, 1e-3) << s;
            EXPECT_EQ(RealOf(piece, "image_angle"), c.angle);
            EXPECT_EQ(RealOf(piece, "depth"), 101 + s - 1);
        }
        harness.Destroy(piece);
    }
}

TEST_F(TrailStage, ItTurnsHarmlessAtFrameSixteenAndEndsOnItsLastFrame)
{
    const int32_t piece = Piece(180);
    // The frame its step saw: the frame the animation has reached when the step ends (the
    // animation advances before the steps, and the step sets the rate it then runs at).
    double frame = 0;
    int steps = 0;
    while (steps < 100)
    {
        Step();
        ++steps;
        if (!Alive(piece)) break;
        frame = RealOf(piece, "image_index");
        EXPECT_EQ(RealOf(piece, "invincible"), frame >= 16 ? 2 : 3) << "frame " << frame;
        EXPECT_LT(frame, 19);
    }
    EXPECT_FALSE(Alive(piece));
    EXPECT_GE(frame, 16) << "it turned harmless before its end";
    EXPECT_GT(steps, 19);
}

TEST_F(TrailStage, ATimeStopHoldsItOnlyForItsFirstFortySteps)
{
    const int32_t piece = Piece(180);
    Step(5);
    const double y = RealOf(piece, "y");
    SetPlayer("pause", 1);
    SetPlayer("pause_ivent_count", 10);
    Step();
    EXPECT_EQ(RealOf(piece, "y"), y);
    EXPECT_EQ(RealOf(piece, "image_speed"), 0);
    SetPlayer("pause_ivent_count", 45);
    Step();
    EXPECT_LT(RealOf(piece, "y"), y);
    EXPECT_EQ(RealOf(piece, "image_speed"), 1);
    SetPlayer("pause", 0);
}
} // namespace
#endif
