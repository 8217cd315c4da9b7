// The stirring of every pool within its existing surface points: a point inside is written on
// each pool that has it; one below 0, not a number, or past a pool's last point writes nothing
// and never lengthens a surface.
#include <cmath>
#include <vector>

#include "game/shapes/WaterSurface.h"
#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestShotStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class WaterStirStage : public TestShotStage
{
  protected:
    void SetUp() override { BootShots(); }
};

TEST_F(WaterStirStage, OnlyPointsEachPoolAlreadyHasAreWritten)
{
    // With springs 4 pixels apart: a pool 2 units wide (33 points) and one of 1 unit (17).
    const int32_t wide = WaterBody(672, 960, 2);
    const int32_t narrow = WaterBody(1100, 700, 1);
    ASSERT_EQ(TestInstanceArray(wide, VAR_suimen_power).size(), 33u);
    ASSERT_EQ(TestInstanceArray(narrow, VAR_suimen_power).size(), 17u);
    CInstance* self = InstanceOf(wide);
    ASSERT_NE(self, nullptr);
    struct
    {
        double k;
        bool wideWritten, narrowWritten;
    } const cases[] = {
        {3, true, true},    {16, true, true},   {16.9, true, true}, {17, true, false},   {32, true, false},
        {33, false, false}, {-1, false, false}, {-0.5, true, true}, {NAN, false, false}, {1e12, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.k);
        const std::vector<double> before[] = {TestInstanceArray(wide, VAR_suimen_power),
                                              TestInstanceArray(narrow, VAR_suimen_power)};
        Game_WaterStirInside(self, self, harness.ObjectIndex("water_ob"), c.k, -7);
        const int32_t pools[] = {wide, narrow};
        const bool written[] = {c.wideWritten, c.narrowWritten};
        for (int p = 0; p < 2; ++p)
        {
            std::vector<double> expected = before[p];
            if (written[p]) expected[static_cast<size_t>(std::trunc(c.k))] = -7;
            EXPECT_EQ(TestInstanceArray(pools[p], VAR_suimen_power), expected) << p;
        }
    }
}
} // namespace
#endif
