// The stone throne's drawing on the time-stop stage (room 8): asleep, its backdrop tiers at
// their parallax and colours, the seated figure under its shadow, the piece 300 pixels above its
// seat and the three pedestals (the middle one unshifted when the view is centred on it); with
// the monitor open during the time stop, the monitor's grey picture drawn outside the
// time-stop shader that everything else goes through; and the projector taken away with three
// explosions once the boss is beaten and the monitor has closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/TestGimmickStage.h"
#include "tests/support/TestMadeCalls.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr double THRONE_RGB(int r, int g, int b) { return r | g << 8 | b << 16; }

class ThroneDrawStage : public TestGimmickStage
{
  protected:
    void SetUp() override
    {
        BootGimmicks();
        if (HasFatalFailure()) return;
        for (const char* builtin : {"draw_sprite_pos", "draw_triangle", "gpu_set_fog", "draw_set_colour",
                                    "instance_create_depth"})
            harness.Record(builtin);
        throne = harness.Create("stone_gyokuza_ob", 1280, 672, 800);
    }
    // The calls of the last frame of a built-in whose first argument is `first`.
    std::vector<GameHarnessCall> Last(const char* builtin, double first)
    {
        std::vector<GameHarnessCall> out;
        for (const GameHarnessCall& call : CallsWith(builtin, first))
            if (call.frame == harness.Frame()) out.push_back(call);
        return out;
    }
    // The view's centre the drawing used, from the throne's own quarter parallax.
    double Centre()
    {
        const double start = RealOf(throne, "start_x");
        return start - (start - RealOf(throne, "x")) / 0.25;
    }
    double X(double k)
    {
        const double start = RealOf(throne, "start_x");
        return start - (start - Centre()) * k;
    }

    int32_t throne = NOONE;
};

TEST_F(ThroneDrawStage, AsleepItDrawsItsTiersTheSeatedFigureThePieceAboveAndThreePedestals)
{
    Step(2);
    const double y = RealOf(throne, "y");
    const std::vector<GameHarnessCall> tiers = Last("draw_sprite_ext", 791);
    ASSERT_EQ(tiers.size(), 5u);
    const double frames[] = {3, 2, 1, 1, 1};
    const double xs[] = {X(0.25), X(0.23), X(0.21) + 192, X(0.21), X(0.21) - 192};
    const double colours[] = {THRONE_RGB(110, 110, 110), THRONE_RGB(140, 140, 140), THRONE_RGB(170, 170, 170),
                              THRONE_RGB(170, 170, 170), THRONE_RGB(170, 170, 170)};
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiers[i].args[1].real, frames[i]);
        EXPECT_NEAR(tiers[i].args[2].real, xs[i], 1e-3);
        EXPECT_EQ(tiers[i].args[3].real, y);
        EXPECT_EQ(tiers[i].args[7].real, colours[i]);
    }
    EXPECT_TRUE(Last("draw_sprite_ext", 497).empty()) << "no projector before the arena wakes";
    EXPECT_TRUE(Last("draw_sprite_ext", 495).empty()) << "no monitor either";
    EXPECT_TRUE(CallNamesIn(harness.Frame(), {"shader_set"}).empty());

    // The figure, then its shadow in the dark fog at full strength while the figure is unseen.
    ASSERT_EQ(Last("draw_sprite", 843).size(), 1u);
    const std::vector<GameHarnessCall> shadow = Last("draw_sprite_ext", 843);
    ASSERT_EQ(shadow.size(), 1u);
    EXPECT_EQ(shadow[0].args[8].real, 1);
    bool darkFog = false;
    for (const GameHarnessCall& call : harness.Calls("gpu_set_fog"))
        darkFog |= call.frame == harness.Frame() && call.args[1].real == THRONE_RGB(25, 24, 33);
    EXPECT_TRUE(darkFog);
    const std::vector<GameHarnessCall> piece = Last("draw_sprite", 844);
    ASSERT_EQ(piece.size(), 1u);
    EXPECT_EQ(piece[0].args[3].real, y - 45 - 300) << "300 pixels above its seat";

    // Three pedestals: 2 + 3 + 3 shading triangles, six strips, two side faces and two feet each.
    size_t triangles = 0;
    for (const GameHarnessCall& call : harness.Calls("draw_triangle"))
        triangles += call.frame == harness.Frame();
    EXPECT_EQ(triangles, 8u);
    // The outer pedestals' last triangles reach down to the throne's own y, the rest to its
    // bottom row 7 pixels above.
    size_t toGround = 0;
    for (const GameHarnessCall& call : harness.Calls("draw_triangle"))
        toGround += call.frame == harness.Frame() && call.args[3].real == y && call.args[5].real == y;
    EXPECT_EQ(toGround, 2u);
    EXPECT_EQ(Last("draw_sprite_ext", 797).size(), 18u);
    EXPECT_EQ(Last("draw_sprite_pos", 796).size(), 6u);
    EXPECT_EQ(Last("draw_sprite_ext", 796).size(), 6u);

    // With the view centred on the throne the middle pedestal's strips stand on its middle.
    SetOf(throne, "start_x", Centre());
    Step();
    const std::vector<GameHarnessCall> strips = Last("draw_sprite_ext", 797);
    ASSERT_EQ(strips.size(), 18u);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(strips[i].args[2].real, RealOf(throne, "start_x"), 1e-3) << i;
        EXPECT_EQ(strips[i].args[3].real, y - 48 + 8 * i) << i;
    }

    // Risen (phase 4): only the rising piece, no seated figure and no change of phase 3.
    SetOf(throne, "sprite_count", 4);
    Step();
    EXPECT_EQ(Last("draw_sprite", 845).size(), 1u);
    EXPECT_TRUE(Last("draw_sprite", 843).empty());
    EXPECT_TRUE(Last("draw_sprite", 847).empty());
}

TEST_F(ThroneDrawStage, InTheTimeStopTheMonitorShowsItsGreyPictureOutsideTheShaderAndTheProjectorGoesOnceBeaten)
{
    TapStop();
    Step(2);
    ASSERT_EQ(PlayerReal("pause"), 1);
    SetOf(throne, "projector_on", 1);
    SetOf(throne, "projector_y", 140);
    SetOf(throne, "monitor_count", 1);
    SetOf(throne, "submonitor_count", 4);
    Step();
    const double y = RealOf(throne, "y");
    const std::vector<GameHarnessCall> projector = Last("draw_sprite_ext", 497);
    ASSERT_EQ(projector.size(), 3u);
    EXPECT_NEAR(projector[0].args[2].real, X(0.27), 1e-3);
    EXPECT_EQ(projector[0].args[3].real, y - 200) << "fully lowered";
    EXPECT_NEAR(projector[1].args[2].real, X(0.185) + 150, 1e-3);
    EXPECT_EQ(projector[2].args[4].real, -1) << "the left piece mirrored";

    const std::vector<GameHarnessCall> monitor = Last("draw_sprite_ext", 496);
    ASSERT_EQ(monitor.size(), 1u);
    EXPECT_EQ(monitor[0].args[8].real, 0.5);
    EXPECT_EQ(Last("draw_sprite_pos", 496).size(), 2u);
    EXPECT_TRUE(Last("draw_sprite_ext", 495).empty());
    EXPECT_EQ(Last("draw_sprite_ext", 500).size(), 1u);
    EXPECT_EQ(Last("draw_sprite_ext", 501).size(), 1u);
    EXPECT_EQ(Last("draw_sprite_ext", 503).size(), 2u);
    // Fully open side displays stand at the monitor's own size, in the grey fog of the stop.
    EXPECT_EQ(Last("draw_sprite_ext", 500)[0].args[4].real, 1);
    EXPECT_EQ(Last("draw_sprite_ext", 503)[0].args[5].real, 1);
    bool greyFog = false;
    for (const GameHarnessCall& call : harness.Calls("gpu_set_fog"))
        greyFog |= call.frame == harness.Frame() && call.args[1].real == THRONE_RGB(227, 227, 227);
    EXPECT_TRUE(greyFog);
    // Tiers and projector tinted, the monitor plain, the figure and pedestals tinted again.
    std::vector<std::string> order;
    for (const GameHarnessCall& call : harness.Calls())
    {
        if (call.frame != harness.Frame()) continue;
        const bool throneSprite = !call.args.empty() && call.args[0].IsReal() &&
                                  (call.args[0].real == 791 || call.args[0].real == 496 || call.args[0].real == 843);
        if (call.name == "shader_set" || call.name == "shader_reset" || (call.name == "draw_sprite_ext" && throneSprite))
            order.push_back(call.name == "draw_sprite_ext" ? std::to_string(static_cast<int>(call.args[0].real))
                                                           : call.name);
    }
    const std::vector<std::string> expected = {"shader_set", "791", "791", "791", "791", "791", "shader_reset",
                                               "496",        "shader_set", "843", "shader_reset"};
    // Other objects draw through the shader too: the throne's own run starts just before its
    // first tier.
    const auto first = std::find(order.begin(), order.end(), "791");
    ASSERT_NE(first, order.begin());
    const std::vector<std::string> throneOrder(first - 1, std::min(order.end(), first - 1 + 11));
    EXPECT_EQ(throneOrder, expected);

    // Beaten and closed: the projector goes with three explosions at its lowered pieces.
    SetOf(throne, "monitor_count", 0);
    harness.Create("QVdestroy_0_60", 200, 200, 0);
    Step();
    EXPECT_EQ(RealOf(throne, "projector_on"), 0);
    const std::vector<GameHarnessCall> closed = Last("draw_sprite_ext", 497);
    ASSERT_EQ(closed.size(), 3u);
    EXPECT_EQ(closed[0].args[1].real, 0) << "the closed projector shows its first frame";
    EXPECT_EQ(closed[1].args[1].real, 4);
    const std::vector<GameHarnessCall> bombs = MadeCallsIn(harness, "bomb", harness.Frame());
    ASSERT_EQ(bombs.size(), 3u);
    EXPECT_NEAR(bombs[0].args[0].real, X(0.27), 1e-3);
    EXPECT_EQ(bombs[0].args[1].real, y - 200);
    EXPECT_EQ(bombs[1].args[1].real, y - 220);
    EXPECT_EQ(bombs[2].args[2].real, RealOf(throne, "depth"));
    Step();
    EXPECT_TRUE(Last("draw_sprite_ext", 497).empty());
}
} // namespace
#endif
