// The wreck's fire and fragments on the test stage, as the robot boss's defeat sequence makes
// them: the puff rising 1.5 pixels a step for one run of its animation (the big fire sinking a
// depth unit a step) and held by a pause; the fragments' flight, bounces on their floor line,
// fading and end, step by step against a model of the motion, with the large piece on frame 1
// clattering at its bounces, and no pause holding them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Files/Code/Code_Code.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Main.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class WreckPiecesStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    void SetUp() override
    {
        onStage = [this] { RemovePlacedEnemies(); };
        BootHud({"audio_play_sound"});
        if (HasFatalFailure()) return;
        Step();
    }
};

// The fragment's motion as the defeat sequence sets it off.
struct WreckFragmentModel
{
    double x, y, dir, speed, floor;
    int mode, frame;
    double fall = 0, alpha = 1;
    int count = 0, bounces = 0, clatters = 0;
    bool gone = false;

    static double Sin(double d)
    {
        const double s = static_cast<float>(std::sin(d * 0.0174532925199433));
        return std::fabs(s) < 0.00001 ? 0 : s;
    }
    static double Cos(double d)
    {
        const double c = std::cos(d * 0.0174532925199433);
        return std::fabs(c) < 0.00001 ? 0 : c;
    }
    void Fade()
    {
        if (alpha > 0.00001)
            alpha -= 0.05;
        else
            gone = true;
    }
    void Step()
    {
        count += 1;
        if (mode == 0 && bounces >= 3) Fade();
        if (mode == 1)
        {
            if (bounces >= 1) Fade();
            if (frame == 0 && count >= 30) Fade();
        }
        if (count == 1) fall = Cos(dir) * speed;
        x += Sin(dir) * speed;
        y += fall;
        fall += 0.1;
        if (y >= floor - 5)
        {
            if (fall < 2) fall = 4;
            fall = -fall * 0.8;
            bounces += 1;
            speed *= 0.8;
            if (mode == 1 && frame == 1) clatters += 1;
        }
    }
};

TEST_F(WreckPiecesStage, APuffRisesForOneRunOfItsAnimationAndAPauseHoldsIt)
{
    struct
    {
        double sprite; // -1: the object's own
        double sinks;
    } const cases[] = {{-1, 0}, {466, 1}, {220, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.sprite);
        const int32_t puff = harness.Create("tesvi_des_fire_A", 900, 800, 40);
        if (c.sprite >= 0) SetOf(puff, "sprite_index", c.sprite);
        const double speed = RealOf(puff, "image_speed");
        Step(2);
        EXPECT_NEAR(RealOf(puff, "y"), 800 - 3, 1e-4);
        EXPECT_EQ(RealOf(puff, "depth"), 40 + 2 * c.sinks);
        TapPause();
        const double y = RealOf(puff, "y"), frame = RealOf(puff, "image_index");
        Step(4);
        EXPECT_EQ(RealOf(puff, "y"), y);
        EXPECT_EQ(RealOf(puff, "image_index"), frame);
        TapPause();
        Step();
        EXPECT_EQ(RealOf(puff, "image_speed"), speed);
        EXPECT_LT(RealOf(puff, "y"), y);
        // It goes at the end of its animation, not before.
        const double frames = RealOf(puff, "image_number");
        int steps = 0;
        while (Alive(puff) && steps < 200)
        {
            EXPECT_LT(RealOf(puff, "image_index"), frames);
            Step();
            ++steps;
        }
        EXPECT_FALSE(Alive(puff));
        EXPECT_GT(steps, 0);
    }
}

// The loaded puff carries a create event of its own, bound to its compiled body, which sets
// nothing: the puff's state after its creation is what its creator gave it.
TEST_F(WreckPiecesStage, APuffHasItsOwnEmptyCreateEvent)
{
    EXPECT_EQ(harness.OwnEventFunction("tesvi_des_fire_A", EVENT_CREATE, 0), "psl_Object_tesvi_des_fire_A_Create_0");
    const int32_t puff = harness.Create("tesvi_des_fire_A", 900, 800, 40);
    EXPECT_EQ(RealOf(puff, "x"), 900);
    EXPECT_EQ(RealOf(puff, "y"), 800);
    EXPECT_EQ(RealOf(puff, "depth"), 40);
}

TEST_F(WreckPiecesStage, AFragmentFliesBouncesOnItsFloorLineFadesAndGoes)
{
    struct
    {
        const char* what;
        int mode;
        double frame; // as the maker sets it; the room's animation pass moves it once more
        double dir, speed, spin, floorBelow;
        bool paused, clatters;
    } const cases[] = {
        {"small fragment, paused", 0, 0, 90, 5, 3, 40, true, false},
        {"large piece standing on frame 1", 1, 0.5, -120, 5, 8, 60, false, true},
        {"large piece made on frame 1", 1, 1, 170, 8, -8, 60, false, false},
        {"large piece on frame 0, no floor near", 1, 0, -170, 8, -8, 2000, false, false},
        {"large piece on frame 0 landing early", 1, 0, 120, 5, 8, 10, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.paused) TapPause();
        const double x0 = 900, y0 = 700;
        const int32_t piece = harness.Create("tesvi_hahen_ob", x0, y0, 30);
        const double spin = RealOf(piece, "angle");
        EXPECT_GE(spin, -10);
        EXPECT_LT(spin, 10);
        EXPECT_EQ(RealOf(piece, "y_set_bottom"), 1408);
        EXPECT_EQ(RealOf(piece, "under_span"), 5);
        EXPECT_EQ(RealOf(piece, "alpha"), 1);
        SetOf(piece, "set_mode", c.mode);
        SetOf(piece, "set_dir", c.dir);
        SetOf(piece, "set_speed", c.speed);
        SetOf(piece, "y_set_bottom", y0 + c.floorBelow);
        SetOf(piece, "angle", c.spin);
        SetOf(piece, "image_index", c.frame);
        SetOf(piece, "image_angle", 0);
        WreckFragmentModel model{x0, y0, c.dir, c.speed, y0 + c.floorBelow, c.mode, 0};
        double shown = -1;
        const size_t soundsBefore = FramesWith("audio_play_sound", 142).size();
        int steps = 0;
        while (steps < 300)
        {
            Step();
            if (steps == 0)
            {
                // The frame it stands on from its first step: its rounded value decides.
                shown = RealOf(piece, "image_index");
                model.frame = static_cast<int>(std::nearbyint(shown));
            }
            model.Step();
            ++steps;
            if (model.gone)
            {
                EXPECT_FALSE(Alive(piece)) << "the fade that finds no opacity left ends it";
                break;
            }
            ASSERT_TRUE(Alive(piece)) << "step " << steps;
            EXPECT_NEAR(RealOf(piece, "x"), model.x, 0.05) << "step " << steps;
            EXPECT_NEAR(RealOf(piece, "y"), model.y, 0.05) << "step " << steps;
            EXPECT_EQ(RealOf(piece, "landing_count"), model.bounces) << "step " << steps;
            EXPECT_NEAR(RealOf(piece, "image_alpha"), model.alpha, 1e-6) << "step " << steps;
            const double turned = RealOf(piece, "image_angle") * 0.0174532925199433;
            const double expected = c.spin * steps * 0.0174532925199433;
            EXPECT_NEAR(std::cos(turned), std::cos(expected), 1e-4) << "step " << steps;
            EXPECT_NEAR(std::sin(turned), std::sin(expected), 1e-4) << "step " << steps;
            if (c.mode == 0)
                EXPECT_EQ(RealOf(piece, "sprite_index"), 492);
            else
                EXPECT_EQ(RealOf(piece, "image_index"), shown) << "a large piece keeps its frame";
        }
        EXPECT_TRUE(model.gone);
        EXPECT_EQ(FramesWith("audio_play_sound", 142).size() - soundsBefore,
                  static_cast<size_t>(model.clatters));
        EXPECT_EQ(model.clatters > 0, c.clatters);
        if (c.floorBelow > 1000)
        {
            EXPECT_EQ(steps, 50) << "30 steps, then 20 fading";
        }
        if (c.paused) TapPause();
    }
}
} // namespace
#endif
