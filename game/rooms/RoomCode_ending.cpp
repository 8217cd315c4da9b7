// The instance creation code of the room ending: each function sets design values on one
// instance that the room places, right after its Create event. Codes with identical
// statements share one statement list.
#include "game/rooms/RoomCode.h"

namespace
{
using S = RoomCodeStatement;
constexpr S kBody0[] = {S::Real(2, VAR_number, 0)};
constexpr S kBody1[] = {S::Real(2, VAR_number, 1)};
constexpr S kBody2[] = {S::Real(1, VAR_number, 1), S::Builtin(3, BV_image_index, 1)};
constexpr S kBody3[] = {S::Real(1, VAR_number, 2), S::Builtin(2, BV_image_index, 1),
                        S::Builtin(4, BV_image_xscale, -1)};
constexpr S kBody4[] = {S::Real(1, VAR_number, 3), S::Builtin(3, BV_image_index, 2)};
constexpr S kBody5[] = {S::Real(1, VAR_number, 4), S::Builtin(3, BV_image_index, 3)};
constexpr S kBody6[] = {S::Real(1, VAR_number, 2), S::Builtin(3, BV_image_index, 2)};
} // namespace

GAME_ROOM_CODE(ending, 0, kBody0)
GAME_ROOM_CODE(ending, 1, kBody1)
GAME_ROOM_CODE(ending, 2, kBody0)
GAME_ROOM_CODE(ending, 3, kBody1)
GAME_ROOM_CODE(ending, 4, kBody0)
GAME_ROOM_CODE(ending, 5, kBody2)
GAME_ROOM_CODE(ending, 6, kBody3)
GAME_ROOM_CODE(ending, 7, kBody4)
GAME_ROOM_CODE(ending, 8, kBody5)
GAME_ROOM_CODE(ending, 9, kBody0)
GAME_ROOM_CODE(ending, 10, kBody0)
GAME_ROOM_CODE(ending, 11, kBody1)
GAME_ROOM_CODE(ending, 12, kBody1)
GAME_ROOM_CODE(ending, 13, kBody0)
GAME_ROOM_CODE(ending, 14, kBody2)
GAME_ROOM_CODE(ending, 15, kBody6)
