// The path built-ins as compiled code calls them, through the built-in table after the resource
// registration: the traversal time of paths with points where the follower stands still.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Path/Path_Main.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testvalues::Real;

namespace
{
class PathRows : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Function_Clear();
        Function_Resource_Register();
    }
    void TearDown() override
    {
        Function_Clear();
        Path_Release();
    }
    // A new path (closed or open) with the points {x, y, speed}, made by the built-ins.
    static double MakePath(bool closed, const std::vector<std::vector<double>>& points)
    {
        const double path = CallReal("path_add", {});
        CallBuiltin("path_set_closed", {Real(path), Real(closed ? 1 : 0)});
        for (const std::vector<double>& p : points)
            CallBuiltin("path_add_point", {Real(path), Real(p[0]), Real(p[1]), Real(p[2])});
        return path;
    }
};
} // namespace

// A segment of no length takes no time, whatever the speed at its ends: a one-point path takes
// none, and a point repeated where the speed is 0 adds nothing to the others' time.
TEST_F(PathRows, ASegmentOfNoLengthAddsNoTime)
{
    struct Case
    {
        bool closed;
        std::vector<std::vector<double>> points;
        double time; // at factor 3
    } cases[] = {
        {true, {{5, 5, 0}}, 0},
        // 10 pixels at a mean speed of 50%, twice: 40 steps at speed 1.
        {false, {{0, 0, 100}, {10, 0, 0}, {10, 0, 0}, {20, 0, 100}}, 3 * 40},
    };
    for (const Case& c : cases)
    {
        const double path = MakePath(c.closed, c.points);
        EXPECT_EQ(CallReal("path_get_time", {Real(path), Real(3)}), c.time) << c.points.size();
    }
}
