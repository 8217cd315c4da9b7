// Rooms: the room-switch code, the current room and room names.
#include "Files/Room/Room_Main.h"

int32_t RoomSwitchCode = ROOM_SWITCH_NONE;
int32_t CurrentRoomIndex = -1;

const char* Room_GetName(int32_t)
{
    // The room table is filled when game data is loaded; until then no room exists.
    return "<undefined>";
}

void Room_ResetGlobals()
{
    RoomSwitchCode = ROOM_SWITCH_NONE;
    CurrentRoomIndex = -1;
}
