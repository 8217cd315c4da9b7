// The instance creation code of the room stage05: each function sets design values on one
// instance that the room places, right after its Create event. Codes with identical
// statements share one statement list.
#include "game/rooms/RoomCode.h"

namespace
{
using S = RoomCodeStatement;
// Functions 0, 1 and 2 all run this list. The name kBody0 also exists in the stage04 source with
// other contents; the unnamed namespace gives each source its own, so the two do not clash.
constexpr S kBody0[] = {S::Real(1, VAR_gear_size, 1), S::Real(3, VAR_rot_speed, -1)};
// shibuki_on holds a quantity and not just 0 or 1: 32 here and 16 in kBody9. Six functions share
// this list, five near the start and number 74 much later, so check them all before changing a
// size.
constexpr S kBody1[] = {S::Real(1, VAR_xscale, 2), S::Real(2, VAR_yscale, 1.5),
                        S::Real(4, VAR_shibuki_on, 32)};
constexpr S kBody2[] = {S::Real(1, VAR_xscale, 4), S::Real(3, VAR_yscale, 1.5)};
// This gives xscale the same value as kBody18, yet the two are separate lists because the first
// argument differs, 2 here and 1 there. Lists are shared only when the whole statement matches,
// that number included.
constexpr S kBody3[] = {S::Real(2, VAR_xscale, 2)};
constexpr S kBody4[] = {S::Real(2, VAR_xscale, 3)};
// The scales may be fractions, as with 2.5 by 0.75 here. They are stored as doubles, so whole
// numbers such as the 6 in kBody6 convert without loss.
constexpr S kBody5[] = {S::Real(1, VAR_xscale, 2.5), S::Real(3, VAR_yscale, 0.75)};
constexpr S kBody6[] = {S::Real(1, VAR_xscale, 6), S::Real(3, VAR_yscale, 0.25)};
constexpr S kBody7[] = {S::Real(1, VAR_xscale, 6), S::Real(3, VAR_yscale, 0.75)};
constexpr S kBody8[] = {S::Real(1, VAR_xscale, 5), S::Real(3, VAR_yscale, 0.75)};
constexpr S kBody9[] = {S::Real(1, VAR_xscale, 1), S::Real(2, VAR_yscale, 0.5),
                        S::Real(4, VAR_shibuki_on, 16)};
constexpr S kBody10[] = {S::Real(1, VAR_xscale, 5), S::Real(3, VAR_yscale, 1)};
constexpr S kBody11[] = {S::Real(1, VAR_xscale, 3), S::Real(3, VAR_yscale, 1)};
constexpr S kBody12[] = {S::Real(2, VAR_yscale, 5)};
// Only this list sets self_sibuki. kBody14 gives the same yscale of 4 without it, so function 28
// keeps the value from its Create event while functions 25 to 27 get 1.
constexpr S kBody13[] = {S::Real(1, VAR_yscale, 4), S::Real(3, VAR_self_sibuki, 1)};
constexpr S kBody14[] = {S::Real(2, VAR_yscale, 4)};
constexpr S kBody15[] = {S::Real(2, VAR_yscale, 3)};
constexpr S kBody16[] = {S::Real(1, VAR_xscale, 0.5)};
constexpr S kBody17[] = {S::Real(1, VAR_xscale, 3.5)};
constexpr S kBody18[] = {S::Real(1, VAR_xscale, 2)};
// Frame 8 goes with face_number 16 here and 15 in kBody20, where the stage04 lists use frame 7
// with 11 to 14. Keep frame and number together when copying one of these lists.
constexpr S kBody19[] = {S::Builtin(1, BV_image_index, 8), S::Real(2, VAR_face_number, 16)};
// Functions 40 and 41 both run this list, so two instances share face_number 15 and a face_dir of
// -1.
constexpr S kBody20[] = {S::Builtin(1, BV_image_index, 8), S::Real(2, VAR_face_number, 15),
                         S::Real(4, VAR_face_dir, -1)};
// The sign of set_xvelo is what separates this list from kBody22: 4 for function 42, -4 for
// functions 43 and 44. set_xsize stays at positive 128 in both.
constexpr S kBody21[] = {S::Real(1, VAR_set_xvelo, 4), S::Real(3, VAR_set_xsize, 128)};
constexpr S kBody22[] = {S::Real(1, VAR_set_xvelo, -4), S::Real(3, VAR_set_xsize, 128)};
// The 0 is written on purpose as an assignment: without it, color would keep whatever the Create
// event left, which need not be 0.
constexpr S kBody23[] = {S::Real(1, VAR_yscale, 8), S::Real(3, VAR_color, 0)};
constexpr S kBody24[] = {S::Real(1, VAR_xscale, 6), S::Real(3, VAR_color, 1)};
constexpr S kBody25[] = {S::Real(1, VAR_yscale, 6), S::Real(3, VAR_color, 0)};
constexpr S kBody26[] = {S::Real(1, VAR_yscale, 6), S::Real(3, VAR_color, 1)};
// kBody25 has the same yscale and color but says nothing of end_piece, so there the Create event
// decides it. Here it is forced to 0. In this room end_piece is set only in lists that set yscale,
// never beside xscale.
constexpr S kBody27[] = {S::Real(1, VAR_yscale, 6), S::Real(2, VAR_color, 0), S::Real(4, VAR_end_piece, 0)};
constexpr S kBody28[] = {S::Real(1, VAR_yscale, 6), S::Real(2, VAR_color, 1), S::Real(4, VAR_end_piece, 0)};
// Five functions share this list: 52, 61, 64, 77 and 78. kBody36 differs from it only in color, 1
// instead of 0.
constexpr S kBody29[] = {S::Real(1, VAR_yscale, 5), S::Real(2, VAR_color, 0), S::Real(4, VAR_end_piece, 0)};
constexpr S kBody30[] = {S::Real(1, VAR_yscale, 5), S::Real(3, VAR_color, 0)};
constexpr S kBody31[] = {S::Real(1, VAR_xscale, 10), S::Real(2, VAR_color, 1)};
constexpr S kBody32[] = {S::Real(1, VAR_yscale, 4), S::Real(2, VAR_color, 0), S::Real(4, VAR_end_piece, 0)};
constexpr S kBody33[] = {S::Real(1, VAR_xscale, 4), S::Real(2, VAR_color, 0)};
constexpr S kBody34[] = {S::Real(1, VAR_yscale, 4), S::Real(2, VAR_color, 1)};
constexpr S kBody35[] = {S::Real(1, VAR_xscale, 7), S::Real(2, VAR_color, 1)};
constexpr S kBody36[] = {S::Real(1, VAR_yscale, 5), S::Real(2, VAR_color, 1), S::Real(4, VAR_end_piece, 0)};
// The only list here that sets nonstop, and it sets nothing else. Seven functions run it, from 63
// to 104, so any statement added to it reaches all seven instances.
constexpr S kBody37[] = {S::Real(2, VAR_nonstop, 1)};
// The values equal those of kBody45, and kBody39 likewise equals kBody33; only the first argument
// of the color statement differs, 3 against 2. To change every instance with xscale 4 and color 1,
// edit both lists.
constexpr S kBody38[] = {S::Real(1, VAR_xscale, 4), S::Real(3, VAR_color, 1)};
constexpr S kBody39[] = {S::Real(1, VAR_xscale, 4), S::Real(3, VAR_color, 0)};
constexpr S kBody40[] = {S::Real(1, VAR_yscale, 4), S::Real(2, VAR_color, 1), S::Real(4, VAR_end_piece, 0)};
constexpr S kBody41[] = {S::Real(1, VAR_xscale, 1)};
// door_posx and door_posy are fixed numbers, not taken from the instance's own position, so moving
// the instance in the room leaves them at 4640 and 1024.
constexpr S kBody42[] = {S::Real(1, VAR_switch_mode, 1), S::Real(2, VAR_door_posx, 4640),
                         S::Real(4, VAR_door_posy, 1024)};
// The same point as in kBody42 with switch_mode 0 instead of 1. Function 80 runs the other list
// and functions 81 and 82 run this one, so a new point has to be entered in both lists to keep the
// three in agreement.
constexpr S kBody43[] = {S::Real(1, VAR_switch_mode, 0), S::Real(2, VAR_door_posx, 4640),
                         S::Real(4, VAR_door_posy, 1024)};
constexpr S kBody44[] = {S::Real(1, VAR_yscale, 4), S::Real(2, VAR_color, 0)};
constexpr S kBody45[] = {S::Real(1, VAR_xscale, 4), S::Real(2, VAR_color, 1)};
constexpr S kBody46[] = {S::Real(1, VAR_xscale, 6), S::Real(2, VAR_color, 1)};
constexpr S kBody47[] = {S::Real(2, VAR_xscale, 12)};
// List numbers go from 47 to 49 because function 101, between the users of these two lists, has no
// statements. C++ does not allow an array with no elements, so that function uses
// GAME_ROOM_CODE_EMPTY, which takes no list.
constexpr S kBody49[] = {S::Real(1, VAR_xscale, 6), S::Real(2, VAR_color, 0)};
constexpr S kBody50[] = {S::Real(2, VAR_xscale, 7)};
// shutter is set only here, for function 109, together with an xscale of 9.
constexpr S kBody51[] = {S::Real(1, VAR_xscale, 9), S::Real(3, VAR_shutter, 1)};
constexpr S kBody52[] = {S::Real(2, VAR_xscale, 5)};
// Functions 114, 115 and 116 each pick one sprite frame, 4, 6 and 5 in that order, through this
// list and the two after it.
constexpr S kBody53[] = {S::Builtin(2, BV_image_index, 4)};
constexpr S kBody54[] = {S::Builtin(2, BV_image_index, 6)};
constexpr S kBody55[] = {S::Builtin(2, BV_image_index, 5)};
// FromBuiltin reads the instance's own x or y when the function runs and adds the last argument.
// An instance placed at (1000, 500) gets pos_x 1048 and pos_y 500. Because the position is read at
// run time, one list serves 26 instances in different places. The result is stored once and does
// not follow the instance if it moves later.
constexpr S kBody56[] = {S::FromBuiltin(1, VAR_pos_x, BV_x, 48), S::FromBuiltin(3, VAR_pos_y, BV_y, 0)};
// Room y grows downwards, so -40 means up: from (1000, 500) the point is (1040, 460), up and to
// the right. Each diagonal step is 40 on both axes, about 57 in a straight line, against 48 for
// the straight offsets.
constexpr S kBody57[] = {S::FromBuiltin(1, VAR_pos_x, BV_x, 40), S::FromBuiltin(3, VAR_pos_y, BV_y, -40)};
// The 0 still matters: it copies x unchanged into pos_x. Dropping that statement would leave pos_x
// at its Create value instead of the instance's own column.
constexpr S kBody58[] = {S::FromBuiltin(1, VAR_pos_x, BV_x, 0), S::FromBuiltin(3, VAR_pos_y, BV_y, -48)};
// Unlike the other offsets, this one lies on neither an axis nor a diagonal: from (1000, 500) it
// gives (957, 519), about 47 away, to the left and slightly down. Functions 148 to 185 all run it,
// so a change here shifts the point for 38 consecutive instances.
constexpr S kBody59[] = {S::FromBuiltin(1, VAR_pos_x, BV_x, -43), S::FromBuiltin(3, VAR_pos_y, BV_y, 19)};
// Down and to the right, the mirror image of kBody57: (1000, 500) gives (1040, 540).
constexpr S kBody60[] = {S::FromBuiltin(1, VAR_pos_x, BV_x, 40), S::FromBuiltin(3, VAR_pos_y, BV_y, 40)};
// Straight down by 48, the opposite of kBody58. Just three functions use it, 208 to 210, with
// kBody60 on either side of them.
constexpr S kBody61[] = {S::FromBuiltin(1, VAR_pos_x, BV_x, 0), S::FromBuiltin(3, VAR_pos_y, BV_y, 48)};
} // namespace

// Indices run from 0 to 245, and from 117 onwards every function uses one of the six position
// lists kBody56 to kBody61. The long runs of one list are separate instances, not repeats that can
// be merged: each needs its own function even where the statements are equal. To give one instance
// a different offset, point its line at another list instead of editing the shared one.
GAME_ROOM_CODE(stage05, 0, kBody0)
GAME_ROOM_CODE(stage05, 1, kBody0)
GAME_ROOM_CODE(stage05, 2, kBody0)
GAME_ROOM_CODE(stage05, 3, kBody1)
GAME_ROOM_CODE(stage05, 4, kBody2)
GAME_ROOM_CODE(stage05, 5, kBody3)
GAME_ROOM_CODE(stage05, 6, kBody1)
GAME_ROOM_CODE(stage05, 7, kBody2)
GAME_ROOM_CODE(stage05, 8, kBody4)
GAME_ROOM_CODE(stage05, 9, kBody5)
GAME_ROOM_CODE(stage05, 10, kBody5)
GAME_ROOM_CODE(stage05, 11, kBody6)
GAME_ROOM_CODE(stage05, 12, kBody7)
GAME_ROOM_CODE(stage05, 13, kBody8)
GAME_ROOM_CODE(stage05, 14, kBody2)
GAME_ROOM_CODE(stage05, 15, kBody2)
GAME_ROOM_CODE(stage05, 16, kBody2)
GAME_ROOM_CODE(stage05, 17, kBody1)
GAME_ROOM_CODE(stage05, 18, kBody1)
GAME_ROOM_CODE(stage05, 19, kBody1)
GAME_ROOM_CODE(stage05, 20, kBody9)
GAME_ROOM_CODE(stage05, 21, kBody9)
GAME_ROOM_CODE(stage05, 22, kBody10)
GAME_ROOM_CODE(stage05, 23, kBody11)
GAME_ROOM_CODE(stage05, 24, kBody12)
GAME_ROOM_CODE(stage05, 25, kBody13)
GAME_ROOM_CODE(stage05, 26, kBody13)
GAME_ROOM_CODE(stage05, 27, kBody13)
GAME_ROOM_CODE(stage05, 28, kBody14)
GAME_ROOM_CODE(stage05, 29, kBody9)
GAME_ROOM_CODE(stage05, 30, kBody15)
GAME_ROOM_CODE(stage05, 31, kBody16)
GAME_ROOM_CODE(stage05, 32, kBody16)
GAME_ROOM_CODE(stage05, 33, kBody17)
GAME_ROOM_CODE(stage05, 34, kBody16)
GAME_ROOM_CODE(stage05, 35, kBody17)
GAME_ROOM_CODE(stage05, 36, kBody18)
GAME_ROOM_CODE(stage05, 37, kBody15)
GAME_ROOM_CODE(stage05, 38, kBody10)
GAME_ROOM_CODE(stage05, 39, kBody19)
GAME_ROOM_CODE(stage05, 40, kBody20)
GAME_ROOM_CODE(stage05, 41, kBody20)
GAME_ROOM_CODE(stage05, 42, kBody21)
GAME_ROOM_CODE(stage05, 43, kBody22)
GAME_ROOM_CODE(stage05, 44, kBody22)
GAME_ROOM_CODE(stage05, 45, kBody23)
GAME_ROOM_CODE(stage05, 46, kBody24)
GAME_ROOM_CODE(stage05, 47, kBody25)
GAME_ROOM_CODE(stage05, 48, kBody25)
GAME_ROOM_CODE(stage05, 49, kBody26)
GAME_ROOM_CODE(stage05, 50, kBody27)
GAME_ROOM_CODE(stage05, 51, kBody28)
GAME_ROOM_CODE(stage05, 52, kBody29)
GAME_ROOM_CODE(stage05, 53, kBody30)
GAME_ROOM_CODE(stage05, 54, kBody31)
GAME_ROOM_CODE(stage05, 55, kBody32)
GAME_ROOM_CODE(stage05, 56, kBody32)
GAME_ROOM_CODE(stage05, 57, kBody33)
GAME_ROOM_CODE(stage05, 58, kBody34)
GAME_ROOM_CODE(stage05, 59, kBody35)
GAME_ROOM_CODE(stage05, 60, kBody31)
GAME_ROOM_CODE(stage05, 61, kBody29)
GAME_ROOM_CODE(stage05, 62, kBody36)
GAME_ROOM_CODE(stage05, 63, kBody37)
GAME_ROOM_CODE(stage05, 64, kBody29)
GAME_ROOM_CODE(stage05, 65, kBody36)
GAME_ROOM_CODE(stage05, 66, kBody37)
GAME_ROOM_CODE(stage05, 67, kBody38)
GAME_ROOM_CODE(stage05, 68, kBody39)
GAME_ROOM_CODE(stage05, 69, kBody39)
GAME_ROOM_CODE(stage05, 70, kBody40)
GAME_ROOM_CODE(stage05, 71, kBody32)
GAME_ROOM_CODE(stage05, 72, kBody37)
GAME_ROOM_CODE(stage05, 73, kBody38)
GAME_ROOM_CODE(stage05, 74, kBody1)
GAME_ROOM_CODE(stage05, 75, kBody16)
GAME_ROOM_CODE(stage05, 76, kBody41)
GAME_ROOM_CODE(stage05, 77, kBody29)
GAME_ROOM_CODE(stage05, 78, kBody29)
GAME_ROOM_CODE(stage05, 79, kBody34)
GAME_ROOM_CODE(stage05, 80, kBody42)
GAME_ROOM_CODE(stage05, 81, kBody43)
GAME_ROOM_CODE(stage05, 82, kBody43)
GAME_ROOM_CODE(stage05, 83, kBody33)
GAME_ROOM_CODE(stage05, 84, kBody33)
GAME_ROOM_CODE(stage05, 85, kBody34)
GAME_ROOM_CODE(stage05, 86, kBody34)
GAME_ROOM_CODE(stage05, 87, kBody44)
GAME_ROOM_CODE(stage05, 88, kBody33)
GAME_ROOM_CODE(stage05, 89, kBody34)
GAME_ROOM_CODE(stage05, 90, kBody45)
GAME_ROOM_CODE(stage05, 91, kBody37)
GAME_ROOM_CODE(stage05, 92, kBody44)
GAME_ROOM_CODE(stage05, 93, kBody34)
GAME_ROOM_CODE(stage05, 94, kBody34)
GAME_ROOM_CODE(stage05, 95, kBody44)
GAME_ROOM_CODE(stage05, 96, kBody33)
GAME_ROOM_CODE(stage05, 97, kBody33)
GAME_ROOM_CODE(stage05, 98, kBody37)
GAME_ROOM_CODE(stage05, 99, kBody46)
GAME_ROOM_CODE(stage05, 100, kBody47)
GAME_ROOM_CODE_EMPTY(stage05, 101)
GAME_ROOM_CODE(stage05, 102, kBody49)
GAME_ROOM_CODE(stage05, 103, kBody37)
GAME_ROOM_CODE(stage05, 104, kBody37)
GAME_ROOM_CODE(stage05, 105, kBody3)
GAME_ROOM_CODE(stage05, 106, kBody50)
GAME_ROOM_CODE(stage05, 107, kBody12)
GAME_ROOM_CODE(stage05, 108, kBody12)
GAME_ROOM_CODE(stage05, 109, kBody51)
GAME_ROOM_CODE(stage05, 110, kBody26)
GAME_ROOM_CODE(stage05, 111, kBody26)
GAME_ROOM_CODE(stage05, 112, kBody52)
GAME_ROOM_CODE(stage05, 113, kBody52)
GAME_ROOM_CODE(stage05, 114, kBody53)
GAME_ROOM_CODE(stage05, 115, kBody54)
GAME_ROOM_CODE(stage05, 116, kBody55)
GAME_ROOM_CODE(stage05, 117, kBody56)
GAME_ROOM_CODE(stage05, 118, kBody56)
GAME_ROOM_CODE(stage05, 119, kBody56)
GAME_ROOM_CODE(stage05, 120, kBody56)
GAME_ROOM_CODE(stage05, 121, kBody56)
GAME_ROOM_CODE(stage05, 122, kBody56)
GAME_ROOM_CODE(stage05, 123, kBody56)
GAME_ROOM_CODE(stage05, 124, kBody56)
GAME_ROOM_CODE(stage05, 125, kBody56)
GAME_ROOM_CODE(stage05, 126, kBody56)
GAME_ROOM_CODE(stage05, 127, kBody56)
GAME_ROOM_CODE(stage05, 128, kBody57)
GAME_ROOM_CODE(stage05, 129, kBody57)
GAME_ROOM_CODE(stage05, 130, kBody57)
GAME_ROOM_CODE(stage05, 131, kBody57)
GAME_ROOM_CODE(stage05, 132, kBody58)
GAME_ROOM_CODE(stage05, 133, kBody58)
GAME_ROOM_CODE(stage05, 134, kBody58)
GAME_ROOM_CODE(stage05, 135, kBody58)
GAME_ROOM_CODE(stage05, 136, kBody58)
GAME_ROOM_CODE(stage05, 137, kBody58)
GAME_ROOM_CODE(stage05, 138, kBody58)
GAME_ROOM_CODE(stage05, 139, kBody58)
GAME_ROOM_CODE(stage05, 140, kBody58)
GAME_ROOM_CODE(stage05, 141, kBody58)
GAME_ROOM_CODE(stage05, 142, kBody58)
GAME_ROOM_CODE(stage05, 143, kBody58)
GAME_ROOM_CODE(stage05, 144, kBody57)
GAME_ROOM_CODE(stage05, 145, kBody56)
GAME_ROOM_CODE(stage05, 146, kBody58)
GAME_ROOM_CODE(stage05, 147, kBody58)
GAME_ROOM_CODE(stage05, 148, kBody59)
GAME_ROOM_CODE(stage05, 149, kBody59)
GAME_ROOM_CODE(stage05, 150, kBody59)
GAME_ROOM_CODE(stage05, 151, kBody59)
GAME_ROOM_CODE(stage05, 152, kBody59)
GAME_ROOM_CODE(stage05, 153, kBody59)
GAME_ROOM_CODE(stage05, 154, kBody59)
GAME_ROOM_CODE(stage05, 155, kBody59)
GAME_ROOM_CODE(stage05, 156, kBody59)
GAME_ROOM_CODE(stage05, 157, kBody59)
GAME_ROOM_CODE(stage05, 158, kBody59)
GAME_ROOM_CODE(stage05, 159, kBody59)
GAME_ROOM_CODE(stage05, 160, kBody59)
GAME_ROOM_CODE(stage05, 161, kBody59)
GAME_ROOM_CODE(stage05, 162, kBody59)
GAME_ROOM_CODE(stage05, 163, kBody59)
GAME_ROOM_CODE(stage05, 164, kBody59)
GAME_ROOM_CODE(stage05, 165, kBody59)
GAME_ROOM_CODE(stage05, 166, kBody59)
GAME_ROOM_CODE(stage05, 167, kBody59)
GAME_ROOM_CODE(stage05, 168, kBody59)
GAME_ROOM_CODE(stage05, 169, kBody59)
GAME_ROOM_CODE(stage05, 170, kBody59)
GAME_ROOM_CODE(stage05, 171, kBody59)
GAME_ROOM_CODE(stage05, 172, kBody59)
GAME_ROOM_CODE(stage05, 173, kBody59)
GAME_ROOM_CODE(stage05, 174, kBody59)
GAME_ROOM_CODE(stage05, 175, kBody59)
GAME_ROOM_CODE(stage05, 176, kBody59)
GAME_ROOM_CODE(stage05, 177, kBody59)
GAME_ROOM_CODE(stage05, 178, kBody59)
GAME_ROOM_CODE(stage05, 179, kBody59)
GAME_ROOM_CODE(stage05, 180, kBody59)
GAME_ROOM_CODE(stage05, 181, kBody59)
GAME_ROOM_CODE(stage05, 182, kBody59)
GAME_ROOM_CODE(stage05, 183, kBody59)
GAME_ROOM_CODE(stage05, 184, kBody59)
GAME_ROOM_CODE(stage05, 185, kBody59)
GAME_ROOM_CODE(stage05, 186, kBody60)
GAME_ROOM_CODE(stage05, 187, kBody60)
GAME_ROOM_CODE(stage05, 188, kBody60)
GAME_ROOM_CODE(stage05, 189, kBody60)
GAME_ROOM_CODE(stage05, 190, kBody60)
GAME_ROOM_CODE(stage05, 191, kBody60)
GAME_ROOM_CODE(stage05, 192, kBody60)
GAME_ROOM_CODE(stage05, 193, kBody60)
GAME_ROOM_CODE(stage05, 194, kBody60)
GAME_ROOM_CODE(stage05, 195, kBody60)
GAME_ROOM_CODE(stage05, 196, kBody60)
GAME_ROOM_CODE(stage05, 197, kBody60)
GAME_ROOM_CODE(stage05, 198, kBody60)
GAME_ROOM_CODE(stage05, 199, kBody60)
GAME_ROOM_CODE(stage05, 200, kBody60)
GAME_ROOM_CODE(stage05, 201, kBody60)
GAME_ROOM_CODE(stage05, 202, kBody60)
GAME_ROOM_CODE(stage05, 203, kBody60)
GAME_ROOM_CODE(stage05, 204, kBody56)
GAME_ROOM_CODE(stage05, 205, kBody56)
GAME_ROOM_CODE(stage05, 206, kBody60)
GAME_ROOM_CODE(stage05, 207, kBody60)
GAME_ROOM_CODE(stage05, 208, kBody61)
GAME_ROOM_CODE(stage05, 209, kBody61)
GAME_ROOM_CODE(stage05, 210, kBody61)
GAME_ROOM_CODE(stage05, 211, kBody60)
GAME_ROOM_CODE(stage05, 212, kBody60)
GAME_ROOM_CODE(stage05, 213, kBody56)
GAME_ROOM_CODE(stage05, 214, kBody56)
GAME_ROOM_CODE(stage05, 215, kBody56)
GAME_ROOM_CODE(stage05, 216, kBody56)
GAME_ROOM_CODE(stage05, 217, kBody56)
GAME_ROOM_CODE(stage05, 218, kBody56)
GAME_ROOM_CODE(stage05, 219, kBody56)
GAME_ROOM_CODE(stage05, 220, kBody56)
GAME_ROOM_CODE(stage05, 221, kBody56)
GAME_ROOM_CODE(stage05, 222, kBody56)
GAME_ROOM_CODE(stage05, 223, kBody56)
GAME_ROOM_CODE(stage05, 224, kBody56)
GAME_ROOM_CODE(stage05, 225, kBody57)
GAME_ROOM_CODE(stage05, 226, kBody57)
GAME_ROOM_CODE(stage05, 227, kBody57)
GAME_ROOM_CODE(stage05, 228, kBody57)
GAME_ROOM_CODE(stage05, 229, kBody58)
GAME_ROOM_CODE(stage05, 230, kBody58)
GAME_ROOM_CODE(stage05, 231, kBody58)
GAME_ROOM_CODE(stage05, 232, kBody58)
GAME_ROOM_CODE(stage05, 233, kBody58)
GAME_ROOM_CODE(stage05, 234, kBody58)
GAME_ROOM_CODE(stage05, 235, kBody58)
GAME_ROOM_CODE(stage05, 236, kBody58)
GAME_ROOM_CODE(stage05, 237, kBody58)
GAME_ROOM_CODE(stage05, 238, kBody58)
GAME_ROOM_CODE(stage05, 239, kBody58)
GAME_ROOM_CODE(stage05, 240, kBody58)
GAME_ROOM_CODE(stage05, 241, kBody58)
GAME_ROOM_CODE(stage05, 242, kBody58)
GAME_ROOM_CODE(stage05, 243, kBody58)
GAME_ROOM_CODE(stage05, 244, kBody58)
GAME_ROOM_CODE(stage05, 245, kBody58)
