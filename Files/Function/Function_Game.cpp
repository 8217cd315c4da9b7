// Game built-ins: ending the game.
#include "Files/Function/Function_Game.h"

#include "Files/Code/Code_Main.h"
#include "Files/Room/Room_Main.h"
#include "Pondrel.h"

void Game_EndDirect(int argc, ScriptValue* args)
{
    if (argc >= 1) Runner.exitCode = ScriptValue::ToInt32(&args[0]);
    if (RoomSwitchCode == ROOM_SWITCH_END_GAME || RoomSwitchCode == ROOM_SWITCH_QUIT) return;
    RoomSwitchCode = ROOM_SWITCH_END_GAME;
}
