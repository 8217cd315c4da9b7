// A cloud of the sea of clouds in stage 04's room: its start values in view coordinates, an
// upper cloud's life of 199 end steps and a lower one's of 399, transparent until its near
// edge moves, held by the time stop; its four corners as drawn, and the time-stop shader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestStage04.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class CloudSea : public TestStage04
{
  public:
    void BootInStartArea()
    {
        onStage04 = [this]
        {
            SetProgress(216, "1");
            SetProgress(226, "1");
        };
        BootStage04();
        ASSERT_TRUE(Enter04(START));
        // No new clouds from the controller while these are watched.
        ASSERT_TRUE(Enter04(ARENA));
        for (const Made& cloud : InstancesOf("cloud_ob"))
            harness.Destroy(cloud.id);
    }
    double V(int32_t id, GameVariable var) { return Game_VarOf(id, var).Real(); }
    // A cloud made as the controller makes one, `dx` right of the view's left edge.
    int32_t MakeCloud(double dx, double dy, bool lower)
    {
        const double vx = harness.Get("gauge", "xx").real;
        const double vy = harness.Get("gauge", "yy").real;
        const int32_t cloud = harness.Create("cloud_ob", vx + dx, vy + dy, 800);
        if (lower) Game_SetVarOn(cloud, VAR_under_mode, 1);
        return cloud;
    }
};

struct CloudLifeCase
{
    bool lower;
    int clearSteps; // end steps with the near edge still (fully transparent)
    int life;       // the end step it goes on
};

TEST_F(CloudSea, ACloudComesNearAndGoesOnItsLastEndStep)
{
    BootInStartArea();
    for (const CloudLifeCase& c : {CloudLifeCase{false, 19, 199}, CloudLifeCase{true, 39, 399}})
    {
        SCOPED_TRACE(c.lower ? "lower" : "upper");
        const int32_t cloud = MakeCloud(200, c.lower ? 280 : 128, c.lower);
        EXPECT_EQ(V(cloud, VAR_start_x1), 136);
        EXPECT_EQ(V(cloud, VAR_start_x2), 264);
        EXPECT_EQ(V(cloud, VAR_start_y), c.lower ? 280 : 128);
        EXPECT_DOUBLE_EQ(V(cloud, VAR_x_velo1), 136.0 / 320 - 1);
        EXPECT_DOUBLE_EQ(V(cloud, VAR_x_velo2), 264.0 / 320 - 1);
        StepHeld(c.clearSteps);
        EXPECT_EQ(V(cloud, VAR_z_sc2), 0);
        StepHeld();
        EXPECT_GT(V(cloud, VAR_z_sc2), 0);
        // The time stop holds it.
        harness.Set("player", "pause", 1);
        const double z = V(cloud, VAR_z_pos1);
        StepHeld(10);
        EXPECT_EQ(V(cloud, VAR_z_pos1), z);
        harness.Set("player", "pause", 0);
        StepHeld(c.life - c.clearSteps - 2);
        EXPECT_EQ(CountOf("cloud_ob"), 1);
        StepHeld();
        EXPECT_EQ(CountOf("cloud_ob"), 0);
    }
}

TEST_F(CloudSea, ACloudIsDrawnAsAQuadSpreadingFromTheViewsMiddleLine)
{
    BootInStartArea();
    ASSERT_TRUE(harness.Record("draw_sprite_pos"));
    ASSERT_TRUE(harness.Record("shader_set"));
    ASSERT_TRUE(harness.Record("shader_reset"));
    for (const bool lower : {false, true})
    {
        SCOPED_TRACE(lower ? "lower" : "upper");
        const int32_t cloud = MakeCloud(100, lower ? 280 : 128, lower);
        StepHeld(60);
        harness.Set("player", "pause", lower ? 1 : 0);
        harness.ClearCalls();
        StepHeld();
        // The arena's throne draws quads of its own.
        std::vector<GameHarnessCall> draws;
        for (const GameHarnessCall& call : harness.Calls("draw_sprite_pos"))
            if (call.args[0].real == (lower ? 789 : 788)) draws.push_back(call);
        ASSERT_EQ(draws.size(), 1u);
        const auto& a = draws[0].args;
        const double far = V(cloud, VAR_z_sc1), near = V(cloud, VAR_z_sc2);
        const double x1 = V(cloud, VAR_xx) + 36, x2 = V(cloud, VAR_xx) + 164;
        const double y = V(cloud, VAR_yy) + (lower ? 280 : 128);
        const double s1 = (36.0 / 320 - 1) * 960, s2 = (164.0 / 320 - 1) * 960;
        const double top = lower ? near : far, bottom = lower ? far : near;
        const double topY = lower ? y + near * 64 * 1.3 : y - far * 192 * 1.3;
        const double bottomY = lower ? y + far * 96 * 1.3 : y - near * 96 * 1.3;
        const double expected[] = {
            lower ? 789.0 : 788.0, 0,       x1 + s1 * top,    topY,    x2 + s2 * top, topY,
            x2 + s2 * bottom,      bottomY, x1 + s1 * bottom, bottomY, near};
        ASSERT_EQ(a.size(), std::size(expected));
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i].real, expected[i], 1e-9) << "argument " << i;
        // In the time stop the cloud's own draw is the one right after the shader is set.
        const auto calls = harness.Calls();
        size_t at = 0;
        while (at < calls.size() && calls[at].name != "draw_sprite_pos")
            ++at;
        ASSERT_LT(at, calls.size());
        EXPECT_EQ(at > 0 && calls[at - 1].name == "shader_set" && calls[at - 1].args.at(0).real == 1, lower);
        harness.Set("player", "pause", 0);
        harness.Destroy(cloud);
    }
}
} // namespace
#endif
