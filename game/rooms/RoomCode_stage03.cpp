// The instance creation code of the room stage03: each function sets design values on one
// instance that the room places, right after its Create event. Codes with identical
// statements share one statement list.
#include "game/rooms/RoomCode.h"

namespace
{
using S = RoomCodeStatement;
constexpr double kList0[] = {0, -128, 0, 0};
constexpr double kList1[] = {192, 0, 0, 0};
constexpr double kList2[] = {0, -64, 0, 0};
// Used by both kBody37 and kBody39, so a change here reaches pieces 43 and 45.
constexpr double kList3[] = {-320, 0, 0, 0};
constexpr S kBody0[] = {S::Real(2, VAR_set_door_number, 2)};
// Lines may skip numbers: the frame shows 1 for the first statement and 3 for the second. Closing
// the gap would change the recorded line but not the values.
constexpr S kBody1[] = {S::Real(1, VAR_gear_size, 1), S::Real(3, VAR_rot_speed, 1)};
constexpr S kBody2[] = {S::Real(2, VAR_rot_speed, -1)};
constexpr S kBody3[] = {S::Real(1, VAR_x_size, 8), S::Real(3, VAR_move_speed, -1)};
constexpr S kBody4[] = {S::Array(1, VAR_move_array, kList0), S::Real(6, VAR_sprite_numb, 0),
                        S::Real(8, VAR_chain_mode, 1)};
// VAR_image is a game variable and not one of the built-in image variables, so this write doesn't
// go through a setter.
constexpr S kBody5[] = {S::Real(1, VAR_rot_speed, 1), S::Real(2, VAR_hane_number, 2),
                        S::Real(5, VAR_image, 1)};
constexpr S kBody6[] = {S::Real(2, VAR_rot_speed, 10)};
constexpr S kBody7[] = {S::Real(1, VAR_rot_speed, -10)};
constexpr S kBody8[] = {S::Real(1, VAR_gear_size, 0), S::Real(3, VAR_rot_speed, 2)};
constexpr S kBody9[] = {S::Real(1, VAR_gear_size, 1), S::Real(3, VAR_rot_speed, -1)};
constexpr S kBody10[] = {S::Real(1, VAR_rot_speed, 10), S::Real(4, VAR_image, 1)};
constexpr S kBody11[] = {S::Real(1, VAR_rot_speed, 1), S::Real(2, VAR_hane_number, 4),
                         S::Real(5, VAR_image, 1)};
constexpr S kBody12[] = {S::Real(1, VAR_rot_speed, 1), S::Real(2, VAR_hane_number, 4),
                         S::Real(3, VAR_reverse, 1), S::Real(5, VAR_image, 1)};
// This body and the next differ only in rot, 180 against 0. The 0 is written out, so the starting
// value does not depend on what was there before.
constexpr S kBody13[] = {S::Real(1, VAR_rot_speed, 10), S::Real(2, VAR_green, 1), S::Real(4, VAR_rot, 180)};
constexpr S kBody14[] = {S::Real(1, VAR_rot_speed, 10), S::Real(2, VAR_green, 1), S::Real(4, VAR_rot, 0)};
constexpr S kBody15[] = {S::Array(1, VAR_move_array, kList1), S::Real(6, VAR_sprite_numb, 0),
                         S::Real(7, VAR_chain_mode, 1), S::Real(9, VAR_nonstop, 1)};
// The same gear size as kBody8 and half its speed, 1 against 2.
constexpr S kBody16[] = {S::Real(1, VAR_gear_size, 0), S::Real(2, VAR_rot_speed, 1)};
// The same statements and lines as kBody4 with a list half as long in its second element, -64
// against -128. Pieces 19, 22 and 27 share it.
constexpr S kBody17[] = {S::Array(1, VAR_move_array, kList2), S::Real(6, VAR_sprite_numb, 0),
                         S::Real(8, VAR_chain_mode, 1)};
// Of the four bodies that set x_size, three have a negative move_speed; kBody35 has a positive one
// and sets reverse as well.
constexpr S kBody18[] = {S::Real(1, VAR_x_size, 6), S::Real(3, VAR_move_speed, -2)};
constexpr S kBody19[] = {S::Real(1, VAR_gear_size, 0), S::Real(2, VAR_rot_speed, 3)};
constexpr S kBody20[] = {S::Real(1, VAR_rot_speed, -1), S::Real(2, VAR_hane_number, 4),
                         S::Real(3, VAR_reverse, 1), S::Real(5, VAR_image, 1)};
constexpr S kBody21[] = {S::Real(1, VAR_gear_size, 1), S::Real(2, VAR_rot_speed, 2),
                         S::Real(4, VAR_reverse, 1)};
constexpr S kBody22[] = {S::Real(1, VAR_rot_speed, 20), S::Real(2, VAR_nonstop, 1)};
constexpr S kBody23[] = {S::Real(1, VAR_gear_size, 0), S::Real(2, VAR_rot_speed, -3)};
constexpr S kBody24[] = {S::Real(1, VAR_x_size, 4), S::Real(3, VAR_move_speed, -2)};
constexpr S kBody25[] = {S::Real(1, VAR_rot_speed, -1), S::Real(2, VAR_hane_number, 4),
                         S::Real(3, VAR_green, 1), S::Real(5, VAR_image, 1)};
constexpr S kBody26[] = {S::Real(2, VAR_xscale, 14)};
// This body and kBody29 give the same face number, 9, and frame, 6, and differ only in face_dir, 1
// against -1.
constexpr S kBody27[] = {S::Builtin(1, BV_image_index, 6), S::Real(2, VAR_face_number, 9),
                         S::Real(4, VAR_face_dir, 1)};
// No face_dir is set here, so pieces 32 and 65 keep the value their instances had before the piece
// ran.
constexpr S kBody28[] = {S::Builtin(1, BV_image_index, 6), S::Real(2, VAR_face_number, 10)};
constexpr S kBody29[] = {S::Builtin(1, BV_image_index, 6), S::Real(2, VAR_face_number, 9),
                         S::Real(4, VAR_face_dir, -1)};
constexpr S kBody30[] = {S::Builtin(2, BV_image_index, 5)};
constexpr S kBody31[] = {S::Real(1, VAR_gear_size, 1), S::Real(2, VAR_rot_speed, 1),
                         S::Real(4, VAR_nonstop, 1)};
constexpr S kBody32[] = {S::Real(1, VAR_rot_speed, 1), S::Real(2, VAR_hane_number, 4),
                         S::Real(3, VAR_nonstop, 1), S::Real(5, VAR_image, 1)};
// The speeds 20 and -20 stand in separate bodies, since a statement holds one finished constant.
// Pieces 37 and 38 take this one and piece 40 the next.
constexpr S kBody33[] = {S::Real(1, VAR_rot_speed, -20)};
constexpr S kBody34[] = {S::Real(1, VAR_rot_speed, 20)};
constexpr S kBody35[] = {S::Real(1, VAR_x_size, 8), S::Real(2, VAR_move_speed, 2),
                         S::Real(4, VAR_reverse, 1)};
constexpr S kBody36[] = {S::Real(1, VAR_rot_speed, -1), S::Real(2, VAR_hane_number, 4),
                         S::Real(3, VAR_nonstop, 1), S::Real(5, VAR_image, 1)};
constexpr S kBody37[] = {S::Array(1, VAR_move_array, kList3), S::Real(5, VAR_reverse, 1),
                         S::Real(6, VAR_sprite_numb, 0), S::Real(8, VAR_chain_mode, 1)};
// Half the speed of kBody25, with the other three statements the same. The value is a double, so
// -0.5 is stored exactly.
constexpr S kBody38[] = {S::Real(1, VAR_rot_speed, -0.5), S::Real(2, VAR_hane_number, 4),
                         S::Real(3, VAR_green, 1), S::Real(5, VAR_image, 1)};
constexpr S kBody39[] = {S::Array(1, VAR_move_array, kList3), S::Real(6, VAR_sprite_numb, 0),
                         S::Real(8, VAR_chain_mode, 1)};
constexpr S kBody40[] = {S::Real(1, VAR_rot_speed, 0.5), S::Real(2, VAR_hane_number, 4),
                         S::Real(3, VAR_reverse, 1), S::Real(5, VAR_image, 1)};
constexpr S kBody41[] = {S::Real(1, VAR_rot_speed, -5)};
constexpr S kBody42[] = {S::Real(1, VAR_gear_size, 0), S::Real(2, VAR_rot_speed, 2)};
constexpr S kBody43[] = {S::Real(2, VAR_reverse, 1)};
// The item numbers 43, 63, 73 and 23 go to pieces 51 to 54, one each.
constexpr S kBody44[] = {S::Real(2, VAR_item_number, 43)};
constexpr S kBody45[] = {S::Real(2, VAR_item_number, 63)};
constexpr S kBody46[] = {S::Real(2, VAR_item_number, 73)};
constexpr S kBody47[] = {S::Real(2, VAR_item_number, 23)};
// An alpha of 0 draws the sprite fully transparent, but the instance still exists. The value goes
// through the built-in's setter, and pieces 58 to 61 share it.
constexpr S kBody48[] = {S::Builtin(2, BV_image_alpha, 0)};
constexpr S kBody49[] = {S::Real(1, VAR_gear_size, 1), S::Real(2, VAR_rot_speed, -1),
                         S::Real(4, VAR_green, 1)};
constexpr S kBody50[] = {S::Real(2, VAR_xscale, 16)};
} // namespace

GAME_ROOM_CODE(stage03, 0, kBody0)
GAME_ROOM_CODE(stage03, 1, kBody1)
GAME_ROOM_CODE(stage03, 2, kBody2)
GAME_ROOM_CODE(stage03, 3, kBody3)
GAME_ROOM_CODE(stage03, 4, kBody4)
GAME_ROOM_CODE(stage03, 5, kBody5)
GAME_ROOM_CODE(stage03, 6, kBody6)
GAME_ROOM_CODE(stage03, 7, kBody7)
GAME_ROOM_CODE(stage03, 8, kBody6)
GAME_ROOM_CODE(stage03, 9, kBody4)
GAME_ROOM_CODE(stage03, 10, kBody8)
GAME_ROOM_CODE(stage03, 11, kBody9)
GAME_ROOM_CODE(stage03, 12, kBody10)
GAME_ROOM_CODE(stage03, 13, kBody11)
GAME_ROOM_CODE(stage03, 14, kBody12)
GAME_ROOM_CODE(stage03, 15, kBody13)
GAME_ROOM_CODE(stage03, 16, kBody14)
GAME_ROOM_CODE(stage03, 17, kBody15)
GAME_ROOM_CODE(stage03, 18, kBody16)
GAME_ROOM_CODE(stage03, 19, kBody17)
GAME_ROOM_CODE(stage03, 20, kBody18)
GAME_ROOM_CODE(stage03, 21, kBody19)
GAME_ROOM_CODE(stage03, 22, kBody17)
GAME_ROOM_CODE(stage03, 23, kBody20)
GAME_ROOM_CODE(stage03, 24, kBody21)
GAME_ROOM_CODE(stage03, 25, kBody22)
GAME_ROOM_CODE(stage03, 26, kBody23)
GAME_ROOM_CODE(stage03, 27, kBody17)
GAME_ROOM_CODE(stage03, 28, kBody24)
GAME_ROOM_CODE(stage03, 29, kBody25)
GAME_ROOM_CODE(stage03, 30, kBody26)
GAME_ROOM_CODE(stage03, 31, kBody27)
GAME_ROOM_CODE(stage03, 32, kBody28)
GAME_ROOM_CODE(stage03, 33, kBody29)
GAME_ROOM_CODE(stage03, 34, kBody30)
GAME_ROOM_CODE(stage03, 35, kBody31)
GAME_ROOM_CODE(stage03, 36, kBody32)
GAME_ROOM_CODE(stage03, 37, kBody33)
GAME_ROOM_CODE(stage03, 38, kBody33)
GAME_ROOM_CODE(stage03, 39, kBody7)
GAME_ROOM_CODE(stage03, 40, kBody34)
GAME_ROOM_CODE(stage03, 41, kBody35)
GAME_ROOM_CODE(stage03, 42, kBody36)
GAME_ROOM_CODE(stage03, 43, kBody37)
GAME_ROOM_CODE(stage03, 44, kBody38)
GAME_ROOM_CODE(stage03, 45, kBody39)
GAME_ROOM_CODE(stage03, 46, kBody40)
GAME_ROOM_CODE(stage03, 47, kBody41)
GAME_ROOM_CODE(stage03, 48, kBody42)
GAME_ROOM_CODE(stage03, 49, kBody43)
GAME_ROOM_CODE(stage03, 50, kBody43)
GAME_ROOM_CODE(stage03, 51, kBody44)
GAME_ROOM_CODE(stage03, 52, kBody45)
GAME_ROOM_CODE(stage03, 53, kBody46)
GAME_ROOM_CODE(stage03, 54, kBody47)
GAME_ROOM_CODE(stage03, 55, kBody30)
GAME_ROOM_CODE(stage03, 56, kBody30)
GAME_ROOM_CODE(stage03, 57, kBody27)
GAME_ROOM_CODE(stage03, 58, kBody48)
GAME_ROOM_CODE(stage03, 59, kBody48)
GAME_ROOM_CODE(stage03, 60, kBody48)
GAME_ROOM_CODE(stage03, 61, kBody48)
GAME_ROOM_CODE(stage03, 62, kBody49)
GAME_ROOM_CODE(stage03, 63, kBody40)
GAME_ROOM_CODE(stage03, 64, kBody50)
GAME_ROOM_CODE(stage03, 65, kBody28)
