// TestGateRoom: a running room with one 640x360 view at (GATE_ROOM_VIEW_X, GATE_ROOM_VIEW_Y),
// in a file bound to the game library, with an enemy instance to move; for the tests of the
// pause, time-stop, slow-motion and off-screen gates and of the step gate built on them.
#pragma once

#include <gtest/gtest.h>

#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameLibrary.h"

constexpr int32_t GATE_ROOM_VIEW_X = 100, GATE_ROOM_VIEW_Y = 200;

class TestGateRoom : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameDataDescription d = GameLibraryLoad::Describe();
        d.general.major = 2;
        d.general.roomOrder = {0};
        GDRoom room;
        room.name = "gates";
        room.viewsEnabled = true;
        GDRoomView view;
        view.visible = true;
        view.xview = GATE_ROOM_VIEW_X;
        view.yview = GATE_ROOM_VIEW_Y;
        view.wview = 640;
        view.hview = 360;
        room.views = {view};
        d.rooms = {room};
        ASSERT_TRUE(game.Load(d)) << trap.LastReport();
        StartGame();
        ASSERT_NE(CurrentRoom, nullptr);
        mover = GameLibraryLoad::Spawn(Game_Object(OBJ_QVenemy_0_01), 0, 0);
    }
    // The room's instances go, and no room is current any more (as in a fresh process).
    void TearDown() override { Room_ResetGlobals(); }

    // The owner of a gate with its pause state for this step.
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
