// The frame loop's shared state as game code sees it: the application surface's id before the
// first frame has made the surface, and after the state is reset for a new game turn.
#include "Files/Run/Run_Main.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "Files/Code/Code_Variable.h"
#include "Files/Graphics/Graphics_Surface.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRunner.h"
#include "tests/support/TestValues.h"

using namespace testvalues;

namespace
{
// `application_surface` as the game's code reads it.
double ReadApplicationSurface()
{
    ScriptValue out;
    ScriptValue_SetKind(&out, ValueKind::Unset);
    EXPECT_TRUE(Variable_GetValue(GlobalObject, Variable_BuiltIn_Find("application_surface"), ARRAY_INDEX_NONE, &out));
    EXPECT_TRUE(out.Is(ValueKind::Real));
    return out.real;
}
} // namespace

TEST(ApplicationSurfaceVariable, ReadsTheNoSurfaceValueBeforeTheFirstFrame)
{
    // The room's creation code runs before any frame is drawn: there is no application
    // surface yet, so the id names none.
    TempFolder folder;
    double before = 0.0, exists = -1.0;
    EXPECT_EQ(TestRunner_RunGame(folder, "AppSurfaceGame",
                                 [&]
                                 {
                                     before = ReadApplicationSurface();
                                     exists = testbuiltins::CallReal("surface_exists", {Real(before)});
                                 }),
              0);
    EXPECT_EQ(before, static_cast<double>(static_cast<int32_t>(0xFEEEDEADu)));
    EXPECT_EQ(exists, 0.0) << before;

    // A new turn starts without the surface again.
    ApplicationSurfaceId = 3;
    Run_ResetState();
    EXPECT_EQ(ApplicationSurfaceId, SURFACE_NO_APPLICATION_SURFACE);
}
