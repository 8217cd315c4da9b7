// The instance creation code of the room stage04: each function sets design values on one
// instance that the room places, right after its Create event. Codes with identical
// statements share one statement list.
#include "game/rooms/RoomCode.h"

namespace
{
using S = RoomCodeStatement;
// This list is used only for move_array and holds two values, while the other move_array lists
// hold four. No count is passed beside a list in S::Array, so the length is part of the data and
// should not be padded out. The lists stand before the bodies because the kBody initialisers name
// them.
constexpr double kList0[] = {0, 0};
// Both kBody10 and kBody54 take their on_off values from here, so an edit reaches two instances.
// Add a new list if only one of them should change.
constexpr double kList1[] = {60, 60};
// The zeros are written out because position matters: here the second value is -128, while kList4
// has its 128 in the first place.
constexpr double kList2[] = {0, -128, 0, 0};
constexpr double kList3[] = {0, 128, 0, 0};
constexpr double kList4[] = {128, 0, 0, 0};
constexpr double kList5[] = {32, 0, 0, 0};
constexpr double kList6[] = {90, 90};
constexpr double kList7[] = {-32, 0, 0, 0};
constexpr double kList8[] = {192, 0, 0, 0};
constexpr double kList9[] = {0, 32, 0, 0};
constexpr double kList10[] = {180, 180};
constexpr double kList11[] = {0, -32, 0, 0};
constexpr double kList12[] = {75, 75};
constexpr double kList13[] = {-80, 0, 0, 0};
constexpr double kList14[] = {120, 120};
// A single value, where the other on_off lists hold a pair such as {60, 60}. Twelve or so bodies
// share it, so lengthening it would alter on_off for all of them at once.
constexpr double kList15[] = {0};
constexpr double kList16[] = {0, -320, 0, 0};
constexpr double kList17[] = {-16, 0, 0, 0};
constexpr double kList18[] = {16, 0, 0, 0};
constexpr double kList19[] = {30, 30};
constexpr double kList20[] = {64, 0, 0, 0};
constexpr double kList21[] = {-192, 0, 0, 0};
// This list and kList23 are the only move_array lists with two nonzero values; the others set one
// place or none.
constexpr double kList22[] = {128, -128, 0, 0};
constexpr double kList23[] = {-64, -64, 0, 0};
constexpr double kList24[] = {0, -256, 0, 0};
// Real assigns a number to a variable of the object, so xscale here is not the built-in
// image_xscale. The first argument rises within a list but is not a position in it: this list goes
// 1, 3 and kBody59 goes 1, 2, 5, 9, 12. Keep that rising order when adding a statement.
constexpr S kBody0[] = {S::Real(1, VAR_xscale, 5), S::Real(3, VAR_yscale, 2.25)};
// Builtin writes one of the engine's own instance variables, here the sprite frame, and Real
// writes face_number beside it. kBody1 to kBody4 share frame 7 and differ in face_number, from 11
// to 14. Only kBody1 and kBody4 set face_dir; the other two leave it as the Create event made it.
constexpr S kBody1[] = {S::Builtin(1, BV_image_index, 7), S::Real(2, VAR_face_number, 12),
                        S::Real(4, VAR_face_dir, -1)};
// Functions 2 and 5 both run this list, so two instances of the room carry face_number 11. The
// number is therefore not unique to an instance.
constexpr S kBody2[] = {S::Builtin(1, BV_image_index, 7), S::Real(2, VAR_face_number, 11)};
constexpr S kBody3[] = {S::Builtin(1, BV_image_index, 7), S::Real(2, VAR_face_number, 13)};
constexpr S kBody4[] = {S::Builtin(1, BV_image_index, 7), S::Real(2, VAR_face_number, 14),
                        S::Real(4, VAR_face_dir, -1)};
// The number in a list's name follows the order of first use and is not the function index: kBody5
// belongs to function 6, because function 5 reuses kBody2.
constexpr S kBody5[] = {S::Real(2, VAR_item_number, 44)};
constexpr S kBody6[] = {S::Real(2, VAR_item_number, 64)};
constexpr S kBody7[] = {S::Real(2, VAR_item_number, 24)};
constexpr S kBody8[] = {S::Real(2, VAR_item_number, 74)};
constexpr S kBody9[] = {S::Real(2, VAR_yscale, 3.75)};
// The obu_number values run from 0 to 35 across the bodies, and each belongs to exactly one list
// and one function. Pointing a second function at such a list would give two instances the same
// number, which is why bodies that differ in nothing else stay separate.
constexpr S kBody10[] = {S::Real(1, VAR_obu_number, 0), S::Array(2, VAR_move_array, kList0),
                         S::Array(5, VAR_on_off, kList1)};
// Number 1 goes with number 0 above: the same move_array, but no on_off. A variable that a list
// leaves out keeps what the Create event gave it, so leaving it out is not the same as writing 0.
constexpr S kBody11[] = {S::Real(1, VAR_obu_number, 1), S::Array(2, VAR_move_array, kList0)};
// Same movement values as kBody37, with nonstop added. The two must stay apart because functions
// 39, 40, 43 and 80 run kBody37 without touching nonstop.
constexpr S kBody12[] = {S::Array(1, VAR_move_array, kList2), S::Real(6, VAR_nonstop, 1)};
constexpr S kBody13[] = {S::Array(1, VAR_move_array, kList3), S::Real(6, VAR_nonstop, 1)};
constexpr S kBody14[] = {S::Array(1, VAR_move_array, kList4)};
constexpr S kBody15[] = {S::Array(1, VAR_move_array, kList3)};
// Numbers 2 and 3 take opposite values, 32 here and -32 in kBody17, where numbers 0 and 1 share
// one list. Numbers 4 and 5 do the same in the second place, with 32 and -32. Change both sides if
// the pair should remain mirrored.
constexpr S kBody16[] = {S::Real(1, VAR_obu_number, 2), S::Array(2, VAR_move_array, kList5),
                         S::Array(6, VAR_on_off, kList6)};
constexpr S kBody17[] = {S::Real(1, VAR_obu_number, 3), S::Array(2, VAR_move_array, kList7)};
constexpr S kBody18[] = {S::Array(1, VAR_move_array, kList8), S::Real(6, VAR_reverse, 1)};
constexpr S kBody19[] = {S::Array(1, VAR_move_array, kList2), S::Real(6, VAR_green, 1)};
// Of numbers 4 and 5, only 4 sets nonstop, whereas 6 and 7 both set it, as do 8 and 9. The setting
// is made for each instance separately and cannot be assumed from its neighbour.
constexpr S kBody20[] = {S::Real(1, VAR_obu_number, 4), S::Array(2, VAR_move_array, kList9),
                         S::Array(7, VAR_on_off, kList10), S::Real(12, VAR_nonstop, 1)};
constexpr S kBody21[] = {S::Real(1, VAR_obu_number, 5), S::Array(2, VAR_move_array, kList11)};
constexpr S kBody22[] = {S::Array(1, VAR_move_array, kList3), S::Real(6, VAR_green, 1)};
constexpr S kBody23[] = {S::Real(2, VAR_xscale, 10)};
// Four functions run this list: 26, 44, 45 and 48. A new width for one of those instances needs
// its own list.
constexpr S kBody24[] = {S::Real(2, VAR_xscale, 6)};
constexpr S kBody25[] = {S::Real(1, VAR_obu_number, 6), S::Array(2, VAR_move_array, kList0),
                         S::Array(5, VAR_on_off, kList12), S::Real(10, VAR_nonstop, 1)};
constexpr S kBody26[] = {S::Real(1, VAR_obu_number, 7), S::Array(3, VAR_move_array, kList0),
                         S::Real(8, VAR_nonstop, 1)};
constexpr S kBody27[] = {S::Real(1, VAR_obu_number, 8), S::Array(2, VAR_move_array, kList0),
                         S::Array(5, VAR_on_off, kList6), S::Real(10, VAR_nonstop, 1)};
constexpr S kBody28[] = {S::Real(1, VAR_obu_number, 9), S::Array(3, VAR_move_array, kList0),
                         S::Real(8, VAR_nonstop, 1)};
constexpr S kBody29[] = {S::Array(1, VAR_move_array, kList13)};
constexpr S kBody30[] = {S::Real(1, VAR_obu_number, 10), S::Array(2, VAR_move_array, kList0),
                         S::Array(6, VAR_on_off, kList14)};
constexpr S kBody31[] = {S::Real(1, VAR_obu_number, 11), S::Array(2, VAR_move_array, kList0)};
// The four settings here apply to function 34 alone. kBody33 has the same hane_number and image,
// but turns the other way at half the rate, 1 against -2, and sets green in place of reverse.
constexpr S kBody32[] = {S::Real(1, VAR_rot_speed, -2), S::Real(2, VAR_hane_number, 3),
                         S::Real(3, VAR_reverse, 1), S::Real(5, VAR_image, 1)};
constexpr S kBody33[] = {S::Real(1, VAR_rot_speed, 1), S::Real(2, VAR_hane_number, 3),
                         S::Real(3, VAR_green, 1), S::Real(5, VAR_image, 1)};
constexpr S kBody34[] = {S::Real(2, VAR_xscale, 13)};
constexpr S kBody35[] = {S::Real(1, VAR_obu_number, 12), S::Array(2, VAR_move_array, kList0),
                         S::Array(6, VAR_on_off, kList15)};
constexpr S kBody36[] = {S::Real(1, VAR_obu_number, 13), S::Array(2, VAR_move_array, kList0)};
constexpr S kBody37[] = {S::Array(1, VAR_move_array, kList2)};
constexpr S kBody38[] = {S::Real(2, VAR_xscale, 16)};
constexpr S kBody39[] = {S::Real(2, VAR_xscale, 31)};
// image_yscale is the engine's own vertical scale, and -1 draws the sprite flipped at its normal
// height. The xscale beside it is the object's variable, so the two statements use different
// kinds.
constexpr S kBody40[] = {S::Real(1, VAR_xscale, 3), S::Builtin(3, BV_image_yscale, -1)};
constexpr S kBody41[] = {S::Array(1, VAR_move_array, kList16)};
// Number 15 comes before 14 because lists follow the order of the functions, and function 53 holds
// 15. The same swap occurs with 17 and 16, 25 and 24, and 31 and 30, so look up the value and not
// the place.
constexpr S kBody42[] = {S::Real(1, VAR_obu_number, 15), S::Array(2, VAR_move_array, kList17)};
constexpr S kBody43[] = {S::Real(1, VAR_obu_number, 14), S::Array(2, VAR_move_array, kList17),
                         S::Array(6, VAR_on_off, kList15)};
constexpr S kBody44[] = {S::Real(1, VAR_obu_number, 17), S::Array(2, VAR_move_array, kList18)};
constexpr S kBody45[] = {S::Real(1, VAR_obu_number, 16), S::Array(2, VAR_move_array, kList18),
                         S::Array(6, VAR_on_off, kList15)};
// Numbers 18 to 25 all set on_off, unlike the earlier numbers, where only the even ones do. Number
// 22 takes {30, 30} from kList19; the other seven take the single 0.
constexpr S kBody46[] = {S::Real(1, VAR_obu_number, 18), S::Array(2, VAR_move_array, kList0),
                         S::Array(5, VAR_on_off, kList15)};
constexpr S kBody47[] = {S::Real(1, VAR_obu_number, 19), S::Array(2, VAR_move_array, kList0),
                         S::Array(5, VAR_on_off, kList15)};
constexpr S kBody48[] = {S::Real(1, VAR_obu_number, 20), S::Array(2, VAR_move_array, kList0),
                         S::Array(5, VAR_on_off, kList15)};
constexpr S kBody49[] = {S::Real(1, VAR_obu_number, 21), S::Array(2, VAR_move_array, kList0),
                         S::Array(5, VAR_on_off, kList15)};
constexpr S kBody50[] = {S::Real(1, VAR_obu_number, 22), S::Array(2, VAR_move_array, kList0),
                         S::Array(5, VAR_on_off, kList19)};
constexpr S kBody51[] = {S::Real(1, VAR_obu_number, 23), S::Array(2, VAR_move_array, kList0),
                         S::Array(5, VAR_on_off, kList15)};
constexpr S kBody52[] = {S::Real(1, VAR_obu_number, 25), S::Array(2, VAR_move_array, kList0),
                         S::Array(5, VAR_on_off, kList15)};
constexpr S kBody53[] = {S::Real(1, VAR_obu_number, 24), S::Array(2, VAR_move_array, kList0),
                         S::Array(5, VAR_on_off, kList15)};
constexpr S kBody54[] = {S::Real(1, VAR_obu_number, 26), S::Array(2, VAR_move_array, kList20),
                         S::Array(6, VAR_on_off, kList1)};
constexpr S kBody55[] = {S::Real(1, VAR_obu_number, 27), S::Array(2, VAR_move_array, kList20)};
constexpr S kBody56[] = {S::Real(1, VAR_obu_number, 28), S::Array(2, VAR_move_array, kList0),
                         S::Array(5, VAR_on_off, kList6), S::Real(10, VAR_nonstop, 1)};
constexpr S kBody57[] = {S::Real(1, VAR_obu_number, 29), S::Array(2, VAR_move_array, kList0)};
constexpr S kBody58[] = {S::Real(1, VAR_obu_number, 31), S::Array(2, VAR_move_array, kList0)};
// The only list that sets on_count, and the longest one here. Its partner, number 31 in kBody58,
// sets neither on_off nor nonstop.
constexpr S kBody59[] = {S::Real(1, VAR_obu_number, 30), S::Array(2, VAR_move_array, kList0),
                         S::Array(5, VAR_on_off, kList6), S::Real(9, VAR_nonstop, 1),
                         S::Real(12, VAR_on_count, 100)};
// Functions 71 and 73 run this list and function 72 runs kBody61, so consecutive instances get
// -192, 192, -192 as their first value.
constexpr S kBody60[] = {S::Array(1, VAR_move_array, kList21)};
constexpr S kBody61[] = {S::Array(1, VAR_move_array, kList8)};
constexpr S kBody62[] = {S::Real(1, VAR_obu_number, 32), S::Array(2, VAR_move_array, kList0),
                         S::Array(5, VAR_on_off, kList15)};
constexpr S kBody63[] = {S::Real(1, VAR_obu_number, 33), S::Array(2, VAR_move_array, kList0)};
constexpr S kBody64[] = {S::Real(1, VAR_obu_number, 34), S::Array(2, VAR_move_array, kList0),
                         S::Array(5, VAR_on_off, kList15)};
constexpr S kBody65[] = {S::Real(1, VAR_obu_number, 35), S::Array(2, VAR_move_array, kList0)};
constexpr S kBody66[] = {S::Array(1, VAR_move_array, kList22)};
constexpr S kBody67[] = {S::Array(1, VAR_move_array, kList23)};
constexpr S kBody68[] = {S::Array(1, VAR_move_array, kList24)};
// A one-statement list still has to be an array, since the function macro below is given the name
// of a list.
constexpr S kBody69[] = {S::Builtin(2, BV_image_index, 1)};
constexpr S kBody70[] = {S::Builtin(2, BV_image_index, 3)};
constexpr S kBody71[] = {S::Real(2, VAR_set_door_number, 4)};
} // namespace

// Each line ties a function index to a list, and the indices run from 0 to 85 without a gap. The
// index selects the instance, so add or change a list freely but do not renumber these lines. The
// calls stand outside the unnamed namespace, which keeps the lists private to this file without
// hiding the functions.
GAME_ROOM_CODE(stage04, 0, kBody0)
GAME_ROOM_CODE(stage04, 1, kBody1)
GAME_ROOM_CODE(stage04, 2, kBody2)
GAME_ROOM_CODE(stage04, 3, kBody3)
GAME_ROOM_CODE(stage04, 4, kBody4)
GAME_ROOM_CODE(stage04, 5, kBody2)
GAME_ROOM_CODE(stage04, 6, kBody5)
GAME_ROOM_CODE(stage04, 7, kBody6)
GAME_ROOM_CODE(stage04, 8, kBody7)
GAME_ROOM_CODE(stage04, 9, kBody8)
GAME_ROOM_CODE(stage04, 10, kBody9)
GAME_ROOM_CODE(stage04, 11, kBody10)
GAME_ROOM_CODE(stage04, 12, kBody11)
GAME_ROOM_CODE(stage04, 13, kBody12)
GAME_ROOM_CODE(stage04, 14, kBody13)
GAME_ROOM_CODE(stage04, 15, kBody14)
GAME_ROOM_CODE(stage04, 16, kBody15)
GAME_ROOM_CODE(stage04, 17, kBody16)
GAME_ROOM_CODE(stage04, 18, kBody17)
GAME_ROOM_CODE(stage04, 19, kBody18)
GAME_ROOM_CODE(stage04, 20, kBody19)
GAME_ROOM_CODE(stage04, 21, kBody20)
GAME_ROOM_CODE(stage04, 22, kBody21)
GAME_ROOM_CODE(stage04, 23, kBody22)
GAME_ROOM_CODE(stage04, 24, kBody23)
GAME_ROOM_CODE(stage04, 25, kBody23)
GAME_ROOM_CODE(stage04, 26, kBody24)
GAME_ROOM_CODE(stage04, 27, kBody25)
GAME_ROOM_CODE(stage04, 28, kBody26)
GAME_ROOM_CODE(stage04, 29, kBody27)
GAME_ROOM_CODE(stage04, 30, kBody28)
GAME_ROOM_CODE(stage04, 31, kBody29)
GAME_ROOM_CODE(stage04, 32, kBody30)
GAME_ROOM_CODE(stage04, 33, kBody31)
GAME_ROOM_CODE(stage04, 34, kBody32)
GAME_ROOM_CODE(stage04, 35, kBody33)
GAME_ROOM_CODE(stage04, 36, kBody34)
GAME_ROOM_CODE(stage04, 37, kBody35)
GAME_ROOM_CODE(stage04, 38, kBody36)
GAME_ROOM_CODE(stage04, 39, kBody37)
GAME_ROOM_CODE(stage04, 40, kBody37)
GAME_ROOM_CODE(stage04, 41, kBody15)
GAME_ROOM_CODE(stage04, 42, kBody15)
GAME_ROOM_CODE(stage04, 43, kBody37)
GAME_ROOM_CODE(stage04, 44, kBody24)
GAME_ROOM_CODE(stage04, 45, kBody24)
GAME_ROOM_CODE(stage04, 46, kBody34)
GAME_ROOM_CODE(stage04, 47, kBody38)
GAME_ROOM_CODE(stage04, 48, kBody24)
GAME_ROOM_CODE(stage04, 49, kBody39)
GAME_ROOM_CODE(stage04, 50, kBody38)
GAME_ROOM_CODE(stage04, 51, kBody40)
GAME_ROOM_CODE(stage04, 52, kBody41)
GAME_ROOM_CODE(stage04, 53, kBody42)
GAME_ROOM_CODE(stage04, 54, kBody43)
GAME_ROOM_CODE(stage04, 55, kBody44)
GAME_ROOM_CODE(stage04, 56, kBody45)
GAME_ROOM_CODE(stage04, 57, kBody46)
GAME_ROOM_CODE(stage04, 58, kBody47)
GAME_ROOM_CODE(stage04, 59, kBody48)
GAME_ROOM_CODE(stage04, 60, kBody49)
GAME_ROOM_CODE(stage04, 61, kBody50)
GAME_ROOM_CODE(stage04, 62, kBody51)
GAME_ROOM_CODE(stage04, 63, kBody52)
GAME_ROOM_CODE(stage04, 64, kBody53)
GAME_ROOM_CODE(stage04, 65, kBody54)
GAME_ROOM_CODE(stage04, 66, kBody55)
GAME_ROOM_CODE(stage04, 67, kBody56)
GAME_ROOM_CODE(stage04, 68, kBody57)
GAME_ROOM_CODE(stage04, 69, kBody58)
GAME_ROOM_CODE(stage04, 70, kBody59)
GAME_ROOM_CODE(stage04, 71, kBody60)
GAME_ROOM_CODE(stage04, 72, kBody61)
GAME_ROOM_CODE(stage04, 73, kBody60)
GAME_ROOM_CODE(stage04, 74, kBody62)
GAME_ROOM_CODE(stage04, 75, kBody63)
GAME_ROOM_CODE(stage04, 76, kBody64)
GAME_ROOM_CODE(stage04, 77, kBody65)
GAME_ROOM_CODE(stage04, 78, kBody66)
GAME_ROOM_CODE(stage04, 79, kBody67)
GAME_ROOM_CODE(stage04, 80, kBody37)
GAME_ROOM_CODE(stage04, 81, kBody15)
GAME_ROOM_CODE(stage04, 82, kBody68)
GAME_ROOM_CODE(stage04, 83, kBody69)
GAME_ROOM_CODE(stage04, 84, kBody70)
GAME_ROOM_CODE(stage04, 85, kBody71)
