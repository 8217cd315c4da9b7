// The boss destroy ring's surface: drawn through offscreen OpenGL it starts fully transparent,
// so that under additive drawing the part outside its circles adds nothing; it goes with the
// ring when the ring's room ends before the ring has grown.
#include <cstdint>

#include <gtest/gtest.h>

#include "tests/game/objects/effects/ScreenEffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class DestroyRingSurfaceStage : public ScreenEffectStage
{
};

TEST_F(DestroyRingSurfaceStage, TheRingsNewSurfaceIsClearAndStaysClearOutsideItsCircles)
{
    BootEffectRoom(true);
    if (IsSkipped() || HasFatalFailure()) return;
    const int32_t ring = harness.Create("boss_destroy_ring", 900, 800, -100);
    const GameHarnessValue surface = harness.Call("variable_instance_get", {ring, "boss_ring"});
    ASSERT_TRUE(SurfaceExists(surface.real));
    const double corners[][2] = {{0, 0}, {511, 0}, {0, 511}, {511, 511}, {256, 256}};
    for (const auto& p : corners)
        EXPECT_EQ(static_cast<int64_t>(Builtin("surface_getpixel_ext", {surface, p[0], p[1]})), 0)
            << p[0] << ", " << p[1];
    Step(5);
    for (const auto& p : corners)
    {
        const auto pixel = static_cast<int64_t>(Builtin("surface_getpixel_ext", {surface, p[0], p[1]}));
        if (p[0] == 256)
            EXPECT_NE(pixel, 0) << "the grey disc";
        else
            EXPECT_EQ(pixel, 0) << p[0] << ", " << p[1];
    }
}

// A ring still growing when its room ends (a death, the pause menu's quit, the stage left)
// leaves no surface behind: rooms where a ring is made on every visit keep their count.
TEST_F(DestroyRingSurfaceStage, ARingStillGrowingLeavesNoSurfaceBehindWhenItsRoomEnds)
{
    onStage = [this] { harness.Create("boss_destroy_ring", 900, 800, -100); };
    BootEffectRoom(false);
    ASSERT_TRUE(SurfaceExists(Real("boss_destroy_ring", "boss_ring")));
    ASSERT_NO_FATAL_FAILURE(ExpectRoomVisitsKeepSurfaces(LiveSurfaces()));
}
} // namespace
#endif
