// The instance creation code of the room stage01: each function sets design values on one
// instance that the room places, right after its Create event. Codes with identical
// statements share one statement list.
#include "game/rooms/RoomCode.h"

namespace
{
using S = RoomCodeStatement;
// The kList and kBody names sit in an unnamed namespace, so each room file has its own set: kList0
// here starts with 0, 64, while the one of stage00 starts with 192.
constexpr double kList0[] = {0, 64, 0, 0};
constexpr double kList1[] = {0, -64, 0, 0};
// Used by both kBody14 and kBody22, so a change to it reaches pieces 21, 29 and 32.
constexpr double kList2[] = {256, 0, 0, 0};
constexpr double kList3[] = {0, 128, 0, 0};
constexpr double kList4[] = {160, 0, 0, 0};
constexpr double kList5[] = {-160, 0, 0, 0};
constexpr double kList6[] = {0, -160, 0, 0};
// Used by both kBody19 and kBody20, which differ only in the nonstop statement.
constexpr double kList7[] = {64, 0, 0, 0};
constexpr double kList8[] = {128, 0, 0, 0};
constexpr double kList9[] = {-128, 0, 0, 0};
constexpr double kList10[] = {384, 0, 0, 0};
constexpr S kBody0[] = {S::Array(1, VAR_move_array, kList0)};
// Pieces 2 and 5 run this body, yet each run builds a new array from the list, so the two
// instances don't share one array.
constexpr S kBody1[] = {S::Array(1, VAR_move_array, kList1)};
// The statements are independent constant writes, and no variable appears twice in a body, so no
// statement here relies on the result of an earlier one.
constexpr S kBody2[] = {S::Builtin(1, BV_image_index, 2), S::Real(2, VAR_face_number, 4),
                        S::Real(3, VAR_face_dir, -1)};
constexpr S kBody3[] = {S::Builtin(1, BV_image_index, 2), S::Real(2, VAR_face_number, 5),
                        S::Real(3, VAR_face_dir, -1)};
// The four item numbers of this room (61, 21, 41 and 71) are each used by one piece, 6 to 9. They
// also differ from those of stage02 and stage03, so check all three files before adding one.
constexpr S kBody4[] = {S::Real(1, VAR_item_number, 61)};
constexpr S kBody5[] = {S::Real(1, VAR_item_number, 21)};
constexpr S kBody6[] = {S::Real(1, VAR_item_number, 41)};
constexpr S kBody7[] = {S::Real(1, VAR_item_number, 71)};
// The next four bodies pair the speeds 1 and 5 with the hane numbers 2 and 4, one body per
// combination.
constexpr S kBody8[] = {S::Real(1, VAR_rot_speed, 1), S::Real(2, VAR_hane_number, 2)};
constexpr S kBody9[] = {S::Real(1, VAR_rot_speed, 1), S::Real(2, VAR_hane_number, 4)};
constexpr S kBody10[] = {S::Real(1, VAR_rot_speed, 5), S::Real(2, VAR_hane_number, 2)};
constexpr S kBody11[] = {S::Real(1, VAR_rot_speed, 5), S::Real(2, VAR_hane_number, 4)};
// Shared by pieces 14 to 17 and 20, so this one number sets xscale on five instances.
constexpr S kBody12[] = {S::Real(1, VAR_xscale, 12)};
constexpr S kBody13[] = {S::Real(1, VAR_xscale, 16)};
// The runner's temporary still holds the new array while the second statement runs. Only when the
// piece returns is move_array the array's sole holder.
constexpr S kBody14[] = {S::Array(1, VAR_move_array, kList2), S::Real(2, VAR_nonstop, 1)};
constexpr S kBody15[] = {S::Array(1, VAR_move_array, kList3)};
constexpr S kBody16[] = {S::Array(1, VAR_move_array, kList4), S::Real(2, VAR_nonstop, 1)};
constexpr S kBody17[] = {S::Array(1, VAR_move_array, kList5), S::Real(2, VAR_nonstop, 1)};
constexpr S kBody18[] = {S::Array(1, VAR_move_array, kList6), S::Real(2, VAR_nonstop, 1)};
constexpr S kBody19[] = {S::Array(1, VAR_move_array, kList7)};
constexpr S kBody20[] = {S::Array(1, VAR_move_array, kList7), S::Real(2, VAR_nonstop, 1)};
constexpr S kBody21[] = {S::Array(1, VAR_move_array, kList8)};
// Without a nonstop statement the variable is not reset to 0; it keeps whatever it held before the
// piece. That is the whole difference from kBody20.
constexpr S kBody22[] = {S::Array(1, VAR_move_array, kList2)};
constexpr S kBody23[] = {S::Array(1, VAR_move_array, kList9)};
constexpr S kBody24[] = {S::Array(1, VAR_move_array, kList10), S::Real(2, VAR_nonstop, 1)};
// The same speed as kBody8 with the sign turned round, and the same hane number.
constexpr S kBody25[] = {S::Real(1, VAR_rot_speed, -1), S::Real(2, VAR_hane_number, 2)};
constexpr S kBody26[] = {S::Real(1, VAR_rot_speed, -1), S::Real(2, VAR_hane_number, 2),
                         S::Real(3, VAR_nonstop, 1)};
// Mode 1 comes with a door position written as 0, 0, which replaces any earlier values. Leaving
// those two statements out would keep them instead.
constexpr S kBody27[] = {S::Real(1, VAR_switch_mode, 1), S::Real(2, VAR_door_posx, 0),
                         S::Real(3, VAR_door_posy, 0)};
// Pieces 40 and 41 both get the position (3728, 2432), while pieces 43 and 44 get that of kBody29.
constexpr S kBody28[] = {S::Real(1, VAR_switch_mode, 0), S::Real(2, VAR_door_posx, 3728),
                         S::Real(3, VAR_door_posy, 2432)};
constexpr S kBody29[] = {S::Real(1, VAR_switch_mode, 0), S::Real(2, VAR_door_posx, 4592),
                         S::Real(3, VAR_door_posy, 2431)};
constexpr S kBody30[] = {S::Real(1, VAR_set_door_number, 3)};
constexpr S kBody31[] = {S::Builtin(1, BV_image_index, 5)};
constexpr S kBody32[] = {S::Real(1, VAR_yscale, 6)};
} // namespace

// Bodies are numbered in the order in which the pieces first use them, so a body that is used
// again shows a lower number than its neighbours: piece 34 goes back to kBody8 and piece 38 to
// kBody3.
GAME_ROOM_CODE(stage01, 0, kBody0)
GAME_ROOM_CODE(stage01, 1, kBody0)
GAME_ROOM_CODE(stage01, 2, kBody1)
GAME_ROOM_CODE(stage01, 3, kBody2)
GAME_ROOM_CODE(stage01, 4, kBody3)
GAME_ROOM_CODE(stage01, 5, kBody1)
GAME_ROOM_CODE(stage01, 6, kBody4)
GAME_ROOM_CODE(stage01, 7, kBody5)
GAME_ROOM_CODE(stage01, 8, kBody6)
GAME_ROOM_CODE(stage01, 9, kBody7)
GAME_ROOM_CODE(stage01, 10, kBody8)
GAME_ROOM_CODE(stage01, 11, kBody9)
GAME_ROOM_CODE(stage01, 12, kBody10)
GAME_ROOM_CODE(stage01, 13, kBody11)
GAME_ROOM_CODE(stage01, 14, kBody12)
GAME_ROOM_CODE(stage01, 15, kBody12)
GAME_ROOM_CODE(stage01, 16, kBody12)
GAME_ROOM_CODE(stage01, 17, kBody12)
GAME_ROOM_CODE(stage01, 18, kBody13)
GAME_ROOM_CODE(stage01, 19, kBody13)
GAME_ROOM_CODE(stage01, 20, kBody12)
GAME_ROOM_CODE(stage01, 21, kBody14)
GAME_ROOM_CODE(stage01, 22, kBody15)
GAME_ROOM_CODE(stage01, 23, kBody16)
GAME_ROOM_CODE(stage01, 24, kBody17)
GAME_ROOM_CODE(stage01, 25, kBody18)
GAME_ROOM_CODE(stage01, 26, kBody19)
GAME_ROOM_CODE(stage01, 27, kBody20)
GAME_ROOM_CODE(stage01, 28, kBody21)
GAME_ROOM_CODE(stage01, 29, kBody22)
GAME_ROOM_CODE(stage01, 30, kBody23)
GAME_ROOM_CODE(stage01, 31, kBody24)
GAME_ROOM_CODE(stage01, 32, kBody22)
GAME_ROOM_CODE(stage01, 33, kBody25)
GAME_ROOM_CODE(stage01, 34, kBody8)
GAME_ROOM_CODE(stage01, 35, kBody26)
GAME_ROOM_CODE(stage01, 36, kBody25)
GAME_ROOM_CODE(stage01, 37, kBody26)
GAME_ROOM_CODE(stage01, 38, kBody3)
GAME_ROOM_CODE(stage01, 39, kBody27)
GAME_ROOM_CODE(stage01, 40, kBody28)
GAME_ROOM_CODE(stage01, 41, kBody28)
GAME_ROOM_CODE(stage01, 42, kBody27)
GAME_ROOM_CODE(stage01, 43, kBody29)
GAME_ROOM_CODE(stage01, 44, kBody29)
GAME_ROOM_CODE(stage01, 45, kBody30)
GAME_ROOM_CODE(stage01, 46, kBody31)
GAME_ROOM_CODE(stage01, 47, kBody32)
