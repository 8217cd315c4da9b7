// The spirit's arrival scenes on the test stage, made as their stage controllers make them:
// the flames fade in and string out behind the gliding swarm, pull together into the
// silhouette, dissolve into the figure, which sinks, lands, and 80 steps later opens its
// dialogue and ends the fight poses; the stage-5 one then rises out of the view on its cue.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/objects/bosses/DefeatStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class DruskIventStage : public DefeatStage
{
  protected:
    void SetUp() override
    {
        BootDefeat();
    }
    // The scene as its controller makes it: 704 right of and 180 below the view's corner.
    int32_t Scene(const char* object, double depth)
    {
        return harness.Create(object, HudReal("xx") + 704, HudReal("yy") + 180, depth);
    }
    // The alphas this frame's draws of a sprite were given.
    std::vector<double> AlphasOf(double sprite)
    {
        std::vector<double> alphas;
        for (const GameHarnessCall& call : CallsIn("draw_sprite_ext", harness.Frame()))
            if (call.args[0].real == sprite) alphas.push_back(call.args[8].real);
        return alphas;
    }
};

TEST_F(DruskIventStage, TheStage4SceneGathersLandsBesideThePlayerAndEndsBothFights)
{
    const int32_t scene = Scene("drusk_stage04_ivent", PlayerReal("depth"));
    SetOf(scene, "image_xscale", -1);
    const double playerX = PlayerX();
    Step();
    EXPECT_EQ(RealOf(scene, "depth"), 0);
    EXPECT_EQ(RealOf(scene, "count"), 1);
    EXPECT_EQ(RealOf(scene, "end_x"), playerX + 128) << "facing left, it stops right of the player";
    EXPECT_EQ(RealOf(scene, "end_y"), 672 - 52);
    EXPECT_EQ(SoundsIn(harness.Frame()), std::vector<double>{136});
    // Thirteen flames, their silhouettes still unseen, and the figure fading out.
    EXPECT_EQ(AlphasOf(416).size(), 13u + 4u);
    for (double alpha : AlphasOf(420)) EXPECT_EQ(alpha, 0);
    const std::vector<double> figure = AlphasOf(RealOf(scene, "sprite_index"));
    ASSERT_FALSE(figure.empty());
    EXPECT_NEAR(figure.back(), 0.9, 1e-9);

    // The trail: entry k holds the place k steps back.
    Step(4);
    const double nowX = RealOf(scene, "x");
    Step();
    EXPECT_EQ(Game_Element(Game_VarOf(harness.FirstInstance("drusk_stage04_ivent"), VAR_afterarray_x), 0).Real(),
              nowX) << "the trail's first entry is where the step began";

    // The pause holds the whole scene.
    TapPause();
    const double frozen = RealOf(scene, "count");
    Step(3);
    EXPECT_EQ(RealOf(scene, "count"), frozen);
    TapPause();

    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(scene, "count") == 178; }, 300, "the chain pulled in"));
    EXPECT_EQ(RealOf(scene, "array_span"), 0);
    EXPECT_EQ(RealOf(scene, "span"), 1);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(scene, "count") == 219; }, 100, "sinking"));
    EXPECT_EQ(RealOf(scene, "image_index"), 9.5);
    EXPECT_LE(RealOf(scene, "total_alpha"), 1e-9) << "the flames are gone";
    const double beforeLanding = RealOf(scene, "temp_x");
    Step();
    EXPECT_EQ(RealOf(scene, "sprite_index"), 457);
    EXPECT_EQ(SoundsIn(harness.Frame()), std::vector<double>{14});
    EXPECT_NEAR(RealOf(scene, "end_x"), beforeLanding + 8, 1e-9) << "8 pixels against its facing";
    EXPECT_EQ(RealOf(scene, "end_y"), 672 - 32);
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(scene, "sprite_index") == 458; }, 80, "standing"));

    // A defeat sequence still on the stage when the dialogue opens (made late: its own scene
    // would hold the game in its dialogues).
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(scene, "count") == 298; }, 100, "near the dialogue"));
    const int32_t spared = harness.Create("QVdestroy_0_60", PlayerX() + 300, 900);
    SetPlayer("fighting_pose", 1);
    Step(2);
    ASSERT_EQ(RealOf(scene, "count"), 300);
    EXPECT_EQ(BoxMessage(), "#s53");
    EXPECT_EQ(PlayerReal("fighting_pose"), 0);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 4);
    ASSERT_TRUE(Alive(spared));
    EXPECT_EQ(RealOf(spared, "not_fighting"), 1);
}

TEST_F(DruskIventStage, TheStage4SceneFacingRightStopsLeftOfThePlayer)
{
    const int32_t scene = Scene("drusk_stage04_ivent", PlayerReal("depth"));
    SetOf(scene, "image_xscale", 1);
    const double playerX = PlayerX();
    Step();
    EXPECT_EQ(RealOf(scene, "end_x"), playerX - 128);
    // Taken once: the player moving on changes nothing.
    SetPlayer("x", playerX + 50);
    Step();
    EXPECT_EQ(RealOf(scene, "end_x"), playerX - 128);
}

TEST_F(DruskIventStage, TheStage5SceneStopsRightOfThePlayerAndRisesAwayOnItsCue)
{
    const int32_t scene = Scene("drusk_stage05_ivent", 400);
    const double playerX = PlayerX();
    Step();
    EXPECT_EQ(RealOf(scene, "end_x"), playerX + 32) << "whatever its facing";
    ASSERT_TRUE(harness.RunUntil([&] { return RealOf(scene, "count") == 300; }, 400, "the dialogue"));
    EXPECT_EQ(BoxMessage(), "#s67");
    Step(5);
    const double count = RealOf(scene, "count"), y = RealOf(scene, "y");
    SetOf(scene, "back_on", 1);
    Step();
    EXPECT_EQ(RealOf(scene, "count"), count) << "the departure stops the scene's clock";
    EXPECT_EQ(RealOf(scene, "sprite_index"), 431);
    EXPECT_NEAR(RealOf(scene, "y"), y - 0.05, 1e-3);
    Step();
    EXPECT_NEAR(RealOf(scene, "y"), y - 0.15, 1e-3) << "ever faster";
    Step(200);
    EXPECT_NEAR(RealOf(scene, "gravity_C"), 8, 0.05) << "up to 8 a step";
    EXPECT_TRUE(Alive(scene)) << "it stays, above the view, till the room ends";
}
} // namespace
#endif
