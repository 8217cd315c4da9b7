// The Step gate that moving objects share, in a running room with a view of a file bound to
// the game library.
#include "game/shapes/StepGate.h"

#include <gtest/gtest.h>

#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameLibrary.h"

namespace
{
constexpr int32_t STEPGATE_VIEW_X = 100, STEPGATE_VIEW_Y = 200;

class StepGateShape : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameDataDescription d = GameLibraryLoad::Describe();
        d.general.major = 2;
        d.general.roomOrder = {0};
        GDRoom room;
        room.name = "stepgate";
        room.viewsEnabled = true;
        GDRoomView view;
        view.visible = true;
        view.xview = STEPGATE_VIEW_X;
        view.yview = STEPGATE_VIEW_Y;
        view.wview = 640;
        view.hview = 360;
        room.views = {view};
        d.rooms = {room};
        ASSERT_TRUE(game.Load(d)) << trap.LastReport();
        StartGame();
        ASSERT_NE(CurrentRoom, nullptr);
        mover = GameLibraryLoad::Spawn(Game_Object(OBJ_QVenemy_0_01), 0, 0);
    }
    void TearDown() override { Room_ReleaseLive(); }

    static void Hold(CInstance* owner, double pause, double pauseon, double resume)
    {
        Game_Var(owner, VAR_pause) = pause;
        Game_Var(owner, VAR_pauseon) = pauseon;
        Game_Var(owner, VAR_resume) = resume;
    }

    GameLibraryLoad game;
    RuntimeErrorTrap trap;
    CInstance* mover = nullptr;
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

    mover->x = STEPGATE_VIEW_X + 10;
    mover->y = STEPGATE_VIEW_Y + 10;
    mover->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    EXPECT_FALSE(Game_StepGateLeftView(mover, mover, 0, 0));
    EXPECT_FALSE(mover->instFlags & INSTANCE_FLAG_MARKED);
    mover->y = STEPGATE_VIEW_Y + 500;
    mover->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
    EXPECT_TRUE(Game_StepGateLeftView(mover, mover, 0, 0));
    EXPECT_TRUE(mover->instFlags & INSTANCE_FLAG_MARKED);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}
