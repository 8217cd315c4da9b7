// TestFrameLoop: the display on a null device at 60 Hz that the frame loop presents to, and the
// room, event, command and runner state a written game's run leaves, put back to their start.
#pragma once

#include "Files/Function/Function_Game.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Option/Option_Main.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_CollisionTree.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Main.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Pondrel.h"
#include "host/gfx/gfx_null.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"

// A null device whose output is found and whose refresh rate is 60 Hz.
inline gfx::GfxDevice* TestFrameLoop_NullDevice()
{
    gfx::NullDeviceOptions options;
    options.containingOutputResult = gfx::kOk;
    options.refreshRate = 60.0f;
    return gfx::CreateNullDevice(options);
}

// Opens an 8 x 8 display with vsync on that null device; false when it does not open.
inline bool TestFrameLoop_OpenDisplay()
{
    TestDisplay_Reset();
    GR_Display_SetDeviceFactory(TestFrameLoop_NullDevice, false);
    GR_Display_InstallHooks();
    if (!GR_Display_Init(nullptr, 8, 8, GR_DISPLAY_VSYNC))
        return false;
    g_Display.refreshRate = 60.0f;
    return true;
}

// Frees the live rooms and resets the room hooks and layers, the frame loop, the event
// globals, the commands, the run state, the runner, the game speed and the room switch.
inline void TestFrameLoop_ResetRun()
{
    Room_ReleaseLive();
    RoomHooks = RoomSystemHooks{};
    RoomLayers = RoomLayerServices{};
    Mainloop_Reset();
    RoomEvents_Reset();
    Run_Command_Reset();
    Run_ResetState();
    Object_ResetEventGlobals();
    Runner = RunnerGlobals{};
    GameSpeed = GameSpeedRecord{};
    RoomSwitchCode = ROOM_SWITCH_NONE;
    CurrentRoomIndex = -1;
}

// After a written game's run: the run's state as above, the display, the window's quit
// request, the game's option switches, the collision tree's use, the sprites and the errors
// its code reported (a later test reads the last report).
inline void TestFrameLoop_CloseGame()
{
    TestFrameLoop_ResetRun();
    TestErrors_Forget();
    TestDisplay_Reset();
    Window_ResetQuit();
    GameOptions = GameOptionSwitches{};
    CollisionTree_InUse = false;
    Sprite_Release();
}
