// The instance creation code of the room stage02: each function sets design values on one
// instance that the room places, right after its Create event. Codes with identical
// statements share one statement list.
#include "game/rooms/RoomCode.h"

namespace
{
using S = RoomCodeStatement;
// Eight elements are the most the runner takes (MAX_LIST in RoomCode.cpp). It cuts the count to 8,
// so a ninth number would be dropped without an error; a longer list needs that limit raised
// first.
constexpr double kList0[] = {-64, 0, -64, 256, 64, 256, 64, 0};
constexpr double kList1[] = {0, -128, 0, 0};
constexpr double kList2[] = {128, 0, 0, 0};
constexpr double kList3[] = {-320, 0, 0, 0};
// The only list here used with nonstop; the lists of kBody13 to kBody15 go with green instead.
constexpr double kList4[] = {160, 0, 0, 0};
constexpr double kList5[] = {-192, 0, 0, 0};
constexpr double kList6[] = {192, 0, 0, 0};
constexpr S kBody0[] = {S::Real(1, VAR_set_door_number, 1)};
// The array gets all eight numbers of kList0, where the other move_array bodies of this room get
// four. The 0 for through_on is a real write that replaces the earlier value, not a placeholder.
constexpr S kBody1[] = {S::Array(1, VAR_move_array, kList0), S::Real(2, VAR_through_on, 0),
                        S::Real(3, VAR_sprite_numb, 2)};
// The yscale of 1 is written out, so the result does not depend on what the variable held before.
constexpr S kBody2[] = {S::Real(1, VAR_xscale, 3), S::Real(2, VAR_yscale, 1)};
constexpr S kBody3[] = {S::Real(1, VAR_xscale, 8), S::Real(2, VAR_yscale, 2.5)};
constexpr S kBody4[] = {S::Real(1, VAR_switch_mode, 0), S::Real(2, VAR_door_posx, 6080),
                        S::Real(3, VAR_door_posy, 1376)};
// Only the mode is set, so the door position stays as it was, unlike in the mode 1 bodies of
// stage00 and stage01, which write 0, 0.
constexpr S kBody5[] = {S::Real(1, VAR_switch_mode, 1)};
constexpr S kBody6[] = {S::Real(1, VAR_item_number, 62)};
constexpr S kBody7[] = {S::Real(1, VAR_item_number, 42)};
constexpr S kBody8[] = {S::Real(1, VAR_item_number, 72)};
constexpr S kBody9[] = {S::Real(1, VAR_item_number, 22)};
// The face numbers carry on from stage01, which ends at 5: this room has 6, 7 and 8, and stage03
// goes on with 9 and 10.
constexpr S kBody10[] = {S::Builtin(1, BV_image_index, 3), S::Real(2, VAR_face_number, 6),
                         S::Real(3, VAR_face_dir, 1)};
// Used by pieces 12 and 14, so two instances carry face number 7; the number does not identify a
// single instance.
constexpr S kBody11[] = {S::Builtin(1, BV_image_index, 4), S::Real(2, VAR_face_number, 7),
                         S::Real(3, VAR_face_dir, 1)};
constexpr S kBody12[] = {S::Builtin(1, BV_image_index, 4), S::Real(2, VAR_face_number, 8),
                         S::Real(3, VAR_face_dir, -1)};
constexpr S kBody13[] = {S::Array(1, VAR_move_array, kList1), S::Real(2, VAR_green, 1)};
constexpr S kBody14[] = {S::Array(1, VAR_move_array, kList2), S::Real(2, VAR_green, 1)};
constexpr S kBody15[] = {S::Array(1, VAR_move_array, kList3), S::Real(2, VAR_green, 1)};
constexpr S kBody16[] = {S::Real(1, VAR_rot_speed, 1), S::Real(2, VAR_hane_number, 2)};
constexpr S kBody17[] = {S::Array(1, VAR_move_array, kList4), S::Real(2, VAR_nonstop, 1)};
// Compared with kBody16, the speed changes sign and green is set. The two bodies alternate over
// pieces 18 and 20 to 22.
constexpr S kBody18[] = {S::Real(1, VAR_rot_speed, -1), S::Real(2, VAR_hane_number, 2),
                         S::Real(3, VAR_green, 1)};
constexpr S kBody19[] = {S::Real(1, VAR_rot_speed, 1), S::Real(2, VAR_hane_number, 2),
                         S::Real(3, VAR_nonstop, 1)};
constexpr S kBody20[] = {S::Real(1, VAR_xscale, 28)};
constexpr S kBody21[] = {S::Real(1, VAR_yscale, 3.5)};
// Fractions such as 0.25 arrive unchanged, because each value is kept as a double and written as a
// real.
constexpr S kBody22[] = {S::Real(1, VAR_xscale, 14), S::Real(2, VAR_yscale, 0.25)};
// This body and kBody24 differ only in the sign of the first array element, -192 against 192. Keep
// their other statements in step if the two are meant to stay mirrored.
constexpr S kBody23[] = {S::Array(1, VAR_move_array, kList5), S::Real(2, VAR_green, 1),
                         S::Real(3, VAR_sprite_numb, 1)};
constexpr S kBody24[] = {S::Array(1, VAR_move_array, kList6), S::Real(2, VAR_green, 1),
                         S::Real(3, VAR_sprite_numb, 1)};
constexpr S kBody25[] = {S::Builtin(1, BV_image_index, 5)};
// Writing frame 0 still matters: it selects the first frame whatever image_index was before.
constexpr S kBody26[] = {S::Builtin(1, BV_image_index, 0)};
constexpr S kBody27[] = {S::Real(1, VAR_set_door_number, 3)};
} // namespace

// Each piece has at least one statement, so each pushes a frame under its own name, even where two
// pieces run the same body, as 4 and 5 do.
GAME_ROOM_CODE(stage02, 0, kBody0)
GAME_ROOM_CODE(stage02, 1, kBody1)
GAME_ROOM_CODE(stage02, 2, kBody2)
GAME_ROOM_CODE(stage02, 3, kBody3)
GAME_ROOM_CODE(stage02, 4, kBody4)
GAME_ROOM_CODE(stage02, 5, kBody4)
GAME_ROOM_CODE(stage02, 6, kBody5)
GAME_ROOM_CODE(stage02, 7, kBody6)
GAME_ROOM_CODE(stage02, 8, kBody7)
GAME_ROOM_CODE(stage02, 9, kBody8)
GAME_ROOM_CODE(stage02, 10, kBody9)
GAME_ROOM_CODE(stage02, 11, kBody10)
GAME_ROOM_CODE(stage02, 12, kBody11)
GAME_ROOM_CODE(stage02, 13, kBody12)
GAME_ROOM_CODE(stage02, 14, kBody11)
GAME_ROOM_CODE(stage02, 15, kBody13)
GAME_ROOM_CODE(stage02, 16, kBody14)
GAME_ROOM_CODE(stage02, 17, kBody15)
GAME_ROOM_CODE(stage02, 18, kBody16)
GAME_ROOM_CODE(stage02, 19, kBody17)
GAME_ROOM_CODE(stage02, 20, kBody18)
GAME_ROOM_CODE(stage02, 21, kBody16)
GAME_ROOM_CODE(stage02, 22, kBody18)
GAME_ROOM_CODE(stage02, 23, kBody19)
GAME_ROOM_CODE(stage02, 24, kBody20)
GAME_ROOM_CODE(stage02, 25, kBody21)
GAME_ROOM_CODE(stage02, 26, kBody22)
GAME_ROOM_CODE(stage02, 27, kBody23)
GAME_ROOM_CODE(stage02, 28, kBody21)
GAME_ROOM_CODE(stage02, 29, kBody24)
GAME_ROOM_CODE(stage02, 30, kBody23)
GAME_ROOM_CODE(stage02, 31, kBody25)
GAME_ROOM_CODE(stage02, 32, kBody26)
GAME_ROOM_CODE(stage02, 33, kBody27)
