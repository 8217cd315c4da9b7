// Rooms: the room-switch code, the current room and room names.
#pragma once

#include <cstdint>

// -1 none, a room index, -100 end the game, -200 restart, -300 load, -400 quit.
constexpr int32_t ROOM_SWITCH_NONE = -1;
constexpr int32_t ROOM_SWITCH_END_GAME = -100;
constexpr int32_t ROOM_SWITCH_RESTART = -200;
constexpr int32_t ROOM_SWITCH_LOAD = -300;
constexpr int32_t ROOM_SWITCH_QUIT = -400;

extern int32_t RoomSwitchCode;
extern int32_t CurrentRoomIndex; // -1 before the first room

// The room's name, or "<undefined>" when no room has that index.
const char* Room_GetName(int32_t index);
void Room_ResetGlobals();
