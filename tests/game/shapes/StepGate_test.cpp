// The Step gate that moving objects share, in a running room with a view of a file bound to
// the game library.
#include "game/shapes/StepGate.h"

#include <gtest/gtest.h>

#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameLibrary.h"
#include "tests/support/TestGateRoom.h"

namespace
{
class StepGateShape : public TestGateRoom
{
};
} // namespace

TEST_F(StepGateShape, TheStepGateStopsWhilePausedAndRemovesWhatLeftTheView)
{
    CInstance* input = GameLibraryLoad::Spawn(Game_Object(OBJ_input_task), 0, 0);
    Game_Global(VAR_slow_speed) = 1;
    Hold(input, 1, 1, 0);
    EXPECT_FALSE(Game_StepGate(mover, mover));
    Hold(input, 0, 0, 0);
    EXPECT_TRUE(Game_StepGate(mover, mover));
    EXPECT_EQ(mover->image_speed, 1.0f);
    // The player's time stop shuts it too; slow motion sets the animation rate.
    CInstance* player = GameLibraryLoad::Spawn(Game_Object(OBJ_player), 0, 0);
    Hold(player, 1, 1, 0);
    EXPECT_FALSE(Game_StepGate(mover, mover));
    Hold(player, 0, 0, 2);
    Game_Global(VAR_slow_speed) = 0.5;
    EXPECT_TRUE(Game_StepGate(mover, mover));
    EXPECT_EQ(mover->image_speed, 0.5f);

    mover->x = GATE_ROOM_VIEW_X + 10;
    mover->y = GATE_ROOM_VIEW_Y + 10;
    mover->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    EXPECT_FALSE(Game_StepGateLeftView(mover, mover, 0, 0));
    EXPECT_FALSE(mover->instFlags & INSTANCE_FLAG_MARKED);
    mover->y = GATE_ROOM_VIEW_Y + 500;
    mover->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    EXPECT_TRUE(Game_StepGateLeftView(mover, mover, 0, 0));
    EXPECT_TRUE(mover->instFlags & INSTANCE_FLAG_MARKED);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}
