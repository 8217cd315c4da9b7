// Stage 05's closing scene: the bands open over 90 steps to a half-width set by their phase,
// a back band follows the view at 0.7 and is drawn at half alpha, a front band stays and is
// drawn at 0.75; the particles rise by 10 less their frame a step and go 64 pixels above the
// view; the stones rise by their height, turn and wrap around the view; nothing of it waits for
// a pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/objects/stage/Stage05GateStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class ClosingSceneStage : public Stage05GateStage
{
  protected:
    void SetUp() override
    {
        BootGates();
        if (HasFatalFailure()) return;
        vx = HudReal("xx");
        vy = HudReal("yy");
    }
    double CameraX()
    {
        return harness.Call("camera_get_view_x", {harness.Call("view_get_camera", {0})}).real;
    }
    static double Sin(double d) { return std::sin(d * 0.0174532925199433); }
    static double Cos(double d) { return std::cos(d * 0.0174532925199433); }
    // The band's rectangle drawn in the frame just run: its left and right edges.
    std::pair<double, double> BandEdges(int32_t band)
    {
        const double x = RealOf(band, "x");
        for (const GameHarnessCall& call : CallsNow("draw_rectangle"))
            if (call.args.at(1).real == HudReal("yy") - 15 && call.args.at(3).real == HudReal("yy") + 375 &&
                std::fabs((call.args.at(0).real + call.args.at(2).real) / 2 - x) < 1e-3)
                return {call.args.at(0).real, call.args.at(2).real};
        ADD_FAILURE() << "no rectangle of the band";
        return {0, 0};
    }
    double vx = 0, vy = 0;
};

TEST_F(ClosingSceneStage, ABandOpensOverNinetyStepsToTheHalfWidthItsPhaseGives)
{
    struct
    {
        bool set;
        double phase, halfWidth;
    } const cases[] = {{false, 0, 16}, {true, 90, 31}, {true, 270, 1}};
    std::vector<int32_t> bands;
    for (const auto& c : cases)
    {
        bands.push_back(PlaceGimmick("stage05_ending_right", vx + 100 + 100 * bands.size(), 0, 730));
        if (c.set) SetOf(bands.back(), "random_number", c.phase);
    }
    Step();
    for (size_t i = 0; i < bands.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(RealOf(bands[i], "x_size"), cases[i].halfWidth, 1e-12);
        EXPECT_EQ(RealOf(bands[i], "count"), 1);
    }
    Step(44);
    const auto [left, right] = BandEdges(bands[1]);
    EXPECT_NEAR(right - left, 2 * 31 * Sin(45), 1e-3);
    Step(50);
    EXPECT_EQ(RealOf(bands[1], "count"), 90);
    const auto [l2, r2] = BandEdges(bands[1]);
    EXPECT_NEAR(r2 - l2, 62, 1e-3);
}

TEST_F(ClosingSceneStage, ABackBandFollowsTheViewAtSevenTenthsAndAFrontBandStaysEachAtItsAlpha)
{
    const double startX = vx + 320;
    const int32_t back = PlaceGimmick("stage05_ending_right", startX, 0, 730);
    const int32_t front = PlaceGimmick("stage05_ending_right", startX - 40, 0, 570, {{"back_mode", 0}});
    EXPECT_EQ(RealOf(back, "temp_lx"), 0.7 * CameraX());
    Step();
    EXPECT_EQ(RealOf(back, "x"), startX) << "the view has not moved";
    // As if both had been made while the view stood 100 pixels further left: the back band
    // sits 70 pixels right of where it was made, the front band where it was made.
    for (const int32_t band : {back, front})
        SetOf(band, "temp_lx", 0.7 * (CameraX() - 100));
    Step();
    EXPECT_NEAR(RealOf(back, "x"), startX + 70, 1e-3);
    EXPECT_EQ(RealOf(front, "x"), startX - 40);
    std::vector<double> alphas;
    for (const GameHarnessCall& call : CallsNow("draw_set_alpha"))
        if (call.args.at(0).real == 0.5 || call.args.at(0).real == 0.75)
            alphas.push_back(call.args.at(0).real);
    EXPECT_EQ(std::count(alphas.begin(), alphas.end(), 0.5), 1);
    EXPECT_EQ(std::count(alphas.begin(), alphas.end(), 0.75), 1);
}

TEST_F(ClosingSceneStage, AParticleRisesByTenLessItsFrameAndGoesOnceMoreThan64AboveTheView)
{
    const int32_t particle =
        PlaceGimmick("stage05_ending_par", vx + 100, vy + 360, 560, {{"image_index", 3}});
    Step();
    // The frame it was made with (the animation of its making frame may have moved it on before
    // its first step, which holds it from then on).
    const double frame = RealOf(particle, "image_index");
    ASSERT_GE(frame, 3);
    ASSERT_LT(frame, 4);
    EXPECT_EQ(RealOf(particle, "y"), vy + 360 - (10 - frame));
    // Placed so that a step brings it exactly to 64 above the view: it stays; one more and it goes.
    SetOf(particle, "y", vy - 64 + 10 - frame);
    Step();
    EXPECT_EQ(RealOf(particle, "y"), vy - 64);
    EXPECT_TRUE(Alive(particle));
    Step();
    EXPECT_FALSE(Alive(particle));
}

TEST_F(ClosingSceneStage, AStoneRisesByItsHeightEasedThenRestsTurningAndWrapsAroundTheView)
{
    const int32_t stone = PlaceGimmick("stage05_ending_stone", vx + 300, 676, 110);
    const double len = RealOf(stone, "len"), speed = RealOf(stone, "move_speed"), rot = RealOf(stone, "rot");
    ASSERT_GE(len, 32);
    ASSERT_LT(len, 191);
    EXPECT_EQ(RealOf(stone, "image_index"), std::round((len - 32) * 0.01875));
    Step(10);
    EXPECT_NEAR(RealOf(stone, "y"), 676 - len / 2 + Cos(10 * speed) * len / 2, 1e-3);
    EXPECT_EQ(RealOf(stone, "image_index"), std::round((len - 32) * 0.046875));
    const double turned = std::fmod(RealOf(stone, "image_angle") - 10 * rot + 720, 360);
    EXPECT_NEAR(std::fmin(turned, 360 - turned), 0, 1e-3);
    Step(240);
    EXPECT_NEAR(RealOf(stone, "y"), 676 - len, 0.05) << "at rest at the top (positions in single precision)";
    EXPECT_LT(RealOf(stone, "move_pos"), 180 + speed);

    struct
    {
        double dx, after;
    } const wraps[] = {{-4, -4}, {-5, 643}, {644, 644}, {645, -3}};
    for (const auto& w : wraps)
    {
        SCOPED_TRACE(w.dx);
        SetOf(stone, "x", vx + w.dx);
        Step();
        EXPECT_EQ(RealOf(stone, "x"), vx + w.after);
    }
}

TEST_F(ClosingSceneStage, APauseOrATimeStopHoldsNoneOfThem)
{
    const int32_t band = PlaceGimmick("stage05_ending_right", vx + 320, 0, 730);
    const int32_t particle = PlaceGimmick("stage05_ending_par", vx + 100, vy + 360, 560);
    TimeStopOn();
    if (HasFatalFailure()) return;
    const double count = RealOf(band, "count");
    TapPause();
    Step(3);
    EXPECT_GT(RealOf(band, "count"), count);
    EXPECT_FALSE(Alive(particle)) << "risen out of the view meanwhile";
}

} // namespace
#endif
