// The boss destroy ring drawn through offscreen OpenGL: its new surface starts fully
// transparent, so that under additive drawing the part outside its circles adds nothing.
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
} // namespace
#endif
