// The instance creation code of the room stage00: each function sets design values on one
// instance that the room places, right after its Create event. Codes with identical
// statements share one statement list.
#include "game/rooms/RoomCode.h"

namespace
{
using S = RoomCodeStatement;
// The list's length becomes the array's length, since Game_RunRoomCode passes one argument per
// element: {192, 0, 0, 0} makes an array of four. The trailing zeros have to stay, because {192}
// alone would make an array of one.
constexpr double kList0[] = {192, 0, 0, 0};
constexpr double kList1[] = {0, -128, 0, 0};
constexpr double kList2[] = {-128, 0, 0, 0};
// The statement holds a span over kList0 and not a copy, so the list needs static storage and has
// to be declared above its body.
constexpr S kBody0[] = {S::Array(1, VAR_move_array, kList0)};
constexpr S kBody1[] = {S::Real(1, VAR_draw_image_number, 1)};
constexpr S kBody2[] = {S::Real(1, VAR_draw_image_number, 2)};
// A built-in is written through its setter, not in place like the game variables. The -1 mirrors
// the sprite left to right at normal width.
constexpr S kBody3[] = {S::Builtin(1, BV_image_xscale, -1)};
// These two are game variables, separate from the built-in image_xscale that kBody3 sets.
constexpr S kBody4[] = {S::Real(1, VAR_xscale, 4), S::Real(2, VAR_yscale, 0.75)};
// With no yscale statement, the instance keeps the yscale it had before the piece ran.
constexpr S kBody5[] = {S::Real(1, VAR_xscale, 5)};
constexpr S kBody6[] = {S::Real(1, VAR_xscale, 3)};
constexpr S kBody7[] = {S::Real(1, VAR_xscale, 3.5)};
constexpr S kBody8[] = {S::Real(1, VAR_xscale, 6)};
constexpr S kBody9[] = {S::Real(1, VAR_xscale, 10)};
constexpr S kBody10[] = {S::Real(1, VAR_xscale, 4)};
constexpr S kBody11[] = {S::Array(1, VAR_move_array, kList1)};
constexpr S kBody12[] = {S::Array(1, VAR_move_array, kList2)};
constexpr S kBody13[] = {S::Builtin(1, BV_image_index, 1), S::Real(2, VAR_face_number, 3),
                         S::Real(3, VAR_face_dir, 1)};
constexpr S kBody14[] = {S::Builtin(1, BV_image_index, 1), S::Real(2, VAR_face_number, 2),
                         S::Real(3, VAR_face_dir, 1)};
constexpr S kBody15[] = {S::Builtin(1, BV_image_index, 0), S::Real(2, VAR_face_number, 1),
                         S::Real(3, VAR_face_dir, -1)};
// Five pieces use this body (22 and 24 to 27), so an edit here changes all five instances. To
// change one alone, give its piece a body of its own.
constexpr S kBody16[] = {S::Real(1, VAR_switch_mode, 0), S::Real(2, VAR_door_posx, 4504),
                         S::Real(3, VAR_door_posy, 2304)};
constexpr S kBody17[] = {S::Real(1, VAR_switch_mode, 1), S::Real(2, VAR_door_posx, 0),
                         S::Real(3, VAR_door_posy, 0)};
constexpr S kBody18[] = {S::Real(1, VAR_yscale, 3)};
constexpr S kBody19[] = {S::Real(1, VAR_yscale, 2)};
constexpr S kBody20[] = {S::Real(1, VAR_xscale, 2.5), S::Real(2, VAR_yscale, 0.25)};
constexpr S kBody21[] = {S::Real(1, VAR_yscale, 5)};
// Category 0 comes without a center, so center_x and center_y keep their earlier values. The three
// bodies below set the same center, (5568, 1312), and differ only in category.
constexpr S kBody22[] = {S::Real(1, VAR_category, 0)};
constexpr S kBody23[] = {S::Real(1, VAR_category, 1), S::Real(2, VAR_center_x, 5568),
                         S::Real(3, VAR_center_y, 1312)};
constexpr S kBody24[] = {S::Real(1, VAR_category, 2), S::Real(2, VAR_center_x, 5568),
                         S::Real(3, VAR_center_y, 1312)};
constexpr S kBody25[] = {S::Real(1, VAR_category, 3), S::Real(2, VAR_center_x, 5568),
                         S::Real(3, VAR_center_y, 1312)};
constexpr S kBody26[] = {S::Builtin(1, BV_image_index, 5)};
constexpr S kBody27[] = {S::Builtin(1, BV_image_index, 2)};
} // namespace

// The second argument becomes part of the function's name, as in psl_RoomCC_stage00_0_Create, and
// of the name its frame shows, so it must not be renumbered. The body's number is private to this
// file and may differ: piece 5 runs kBody4.
GAME_ROOM_CODE(stage00, 0, kBody0)
GAME_ROOM_CODE(stage00, 1, kBody1)
GAME_ROOM_CODE(stage00, 2, kBody2)
GAME_ROOM_CODE(stage00, 3, kBody3)
GAME_ROOM_CODE(stage00, 4, kBody4)
GAME_ROOM_CODE(stage00, 5, kBody4)
GAME_ROOM_CODE(stage00, 6, kBody5)
GAME_ROOM_CODE(stage00, 7, kBody6)
GAME_ROOM_CODE(stage00, 8, kBody7)
GAME_ROOM_CODE(stage00, 9, kBody8)
GAME_ROOM_CODE(stage00, 10, kBody6)
GAME_ROOM_CODE(stage00, 11, kBody9)
GAME_ROOM_CODE(stage00, 12, kBody10)
GAME_ROOM_CODE(stage00, 13, kBody11)
GAME_ROOM_CODE(stage00, 14, kBody12)
GAME_ROOM_CODE(stage00, 15, kBody11)
GAME_ROOM_CODE(stage00, 16, kBody3)
GAME_ROOM_CODE(stage00, 17, kBody13)
GAME_ROOM_CODE(stage00, 18, kBody14)
GAME_ROOM_CODE(stage00, 19, kBody15)
GAME_ROOM_CODE(stage00, 20, kBody5)
GAME_ROOM_CODE(stage00, 21, kBody3)
GAME_ROOM_CODE(stage00, 22, kBody16)
GAME_ROOM_CODE(stage00, 23, kBody17)
GAME_ROOM_CODE(stage00, 24, kBody16)
GAME_ROOM_CODE(stage00, 25, kBody16)
GAME_ROOM_CODE(stage00, 26, kBody16)
GAME_ROOM_CODE(stage00, 27, kBody16)
GAME_ROOM_CODE(stage00, 28, kBody18)
GAME_ROOM_CODE(stage00, 29, kBody19)
GAME_ROOM_CODE(stage00, 30, kBody20)
GAME_ROOM_CODE(stage00, 31, kBody21)
GAME_ROOM_CODE(stage00, 32, kBody22)
GAME_ROOM_CODE(stage00, 33, kBody23)
GAME_ROOM_CODE(stage00, 34, kBody24)
GAME_ROOM_CODE(stage00, 35, kBody25)
GAME_ROOM_CODE(stage00, 36, kBody25)
GAME_ROOM_CODE(stage00, 37, kBody26)
GAME_ROOM_CODE(stage00, 38, kBody27)
