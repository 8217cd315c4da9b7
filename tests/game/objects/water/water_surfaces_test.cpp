// The pool's and the waterfall's surfaces go with them when their room ends, as they do when
// the instances are destroyed: a stage room with water entered again and again (after a death,
// a stage left) leaves no surfaces behind.
#include <cstdint>

#include <gtest/gtest.h>

#include "tests/game/objects/effects/ScreenEffectStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class WaterRoomSurfaceStage : public ScreenEffectStage
{
  protected:
    // A pool and a waterfall made at every start of the room, as the stage controllers make
    // them, with what their creators set.
    void MakeWaterOnEveryVisit()
    {
        onStage = [this]
        {
            const int32_t pool = harness.Create("water_ob", 900, 800, 500);
            harness.Call("variable_instance_set", {pool, "xscale", 4});
            harness.Call("variable_instance_set", {pool, "yscale", 0.75});
            const int32_t fall = harness.Create("wall_water_ob", 1000, 700, 500);
            harness.Call("variable_instance_set", {fall, "yscale", 3});
        };
    }
    bool SurfaceOf(const char* object, const char* variable)
    {
        return SurfaceExists(harness.Get(object, variable).real);
    }
};

TEST_F(WaterRoomSurfaceStage, PoolsAndWaterfallsLeaveNoSurfacesBehindWhenTheirRoomEnds)
{
    MakeWaterOnEveryVisit();
    BootEffectRoom(false);
    ASSERT_TRUE(SurfaceOf("water_ob", "water_surf"));
    ASSERT_TRUE(SurfaceOf("wall_water_ob", "wall_water_surf"));
    const int32_t live = LiveSurfaces();
    ASSERT_NO_FATAL_FAILURE(ExpectRoomVisitsKeepSurfaces(live));

    // Destroyed, each frees its surface once (its destroy event), and nothing else goes.
    harness.Destroy(harness.FirstInstance("water_ob"));
    harness.Destroy(harness.FirstInstance("wall_water_ob"));
    EXPECT_EQ(LiveSurfaces(), live - 2);
}
} // namespace
#endif
