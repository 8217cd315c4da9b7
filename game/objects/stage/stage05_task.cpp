// Stage 05's controller. On every change of the pause map's letter it clears 36 kinds (the
// talisman gates and switch orbs, water, gears, fire talismans, doors, the shrine backdrop, the
// enemies and their shots, the mist and the gems), then fills the new area: its gates, orbs,
// water, gears and doors (one cell, column 16 row 3, by its place rather than its letter), area
// "C"'s backdrop, boss and mist, the gem trails, the enemies and the disguise frames of the
// disguised enemies of areas "h" and "u". Every step it counts, lets cherry petals fall in the
// petal cells (row 1, columns 11 to 17) and clears them elsewhere, sends a low cloud across
// the view every 20 steps outside area "x" and locks the view in area "C"'s boss arena; then it
// runs the scenes: area "C"'s boss scene, the boss fights' camera, the arrival of area "+",
// the shopkeeper of area "i", the closing scene (Stage05Closing.h), the extra boss of area "o",
// the stage title and the stage music; last it advances the counter that sways the room's view
// unless the player's time stop is on. Its draw events are in stage05_task_draw.cpp.
#include "game/objects/stage/Stage05Closing.h"
#include "game/shapes/HudViewCorner.h"
#include "game/shapes/SplitFlap.h"
#include "game/shapes/StageController.h"
#include "game/shapes/StoryScene.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// ---- The gimmicks: talisman gates, switch orbs, water, gears and doors ----------------------------

constexpr double STAGE05_GIMMICK_DEPTH = 400;
// Builds one gimmick entry at the shared depth 400 with up to three settings; the ones not given
// stay default-made. An object that needs a fourth setting can't be written with this helper.
constexpr StageMake Stage05Gimmick(GameObject object, double x, double y, StageSetting a = {},
                                   StageSetting b = {}, StageSetting c = {})
{
    return {object, x, y, STAGE05_GIMMICK_DEPTH, {a, b, c}};
}

// In these tables a gate (OBJ_w_or_b_ohuda) sets color to 0 or 1 and just one of xscale and
// yscale, never both.
constexpr StageMake STAGE05_GIMMICKS_c[] = {
    Stage05Gimmick(OBJ_w_or_b_ohuda, 3984, 2352, StageSet(VAR_yscale, 5), StageSet(VAR_color, 0)),
};
constexpr StageMake STAGE05_GIMMICKS_e[] = {
    Stage05Gimmick(OBJ_w_or_b_ohuda, 4912, 2320, StageSet(VAR_yscale, 6), StageSet(VAR_color, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 5328, 2320, StageSet(VAR_yscale, 6), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ob, 4864, 2384),
    Stage05Gimmick(OBJ_w_or_b_ob, 5120, 2384),
};
constexpr StageMake STAGE05_GIMMICKS_f[] = {
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6320, 1872, StageSet(VAR_yscale, 6), StageSet(VAR_color, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6224, 2128, StageSet(VAR_yscale, 8), StageSet(VAR_color, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6320, 2128, StageSet(VAR_xscale, 6), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ob, 6064, 2032),
    Stage05Gimmick(OBJ_w_or_b_ob, 6400, 2432),
    Stage05Gimmick(OBJ_w_or_b_ob, 6736, 2032),
    Stage05Gimmick(OBJ_water_dummy, 6144, 2400, StageSet(VAR_xscale, 2)),
    Stage05Gimmick(OBJ_water_dummy, 6528, 2400, StageSet(VAR_xscale, 3)),
    Stage05Gimmick(OBJ_water_dummy, 6272, 2368, StageSet(VAR_xscale, 4), StageSet(VAR_yscale, 1.5),
                   StageSet(VAR_suimen_on, 1)),
    Stage05Gimmick(OBJ_water_ob, 6720, 2368, StageSet(VAR_xscale, 2), StageSet(VAR_yscale, 1.5),
                   StageSet(VAR_shibuki_on, 32)),
};
// The gears of "h", "u" and "z" carry the same settings and differ only in place.
constexpr StageMake STAGE05_GIMMICKS_h[] = {
    Stage05Gimmick(OBJ_gear_ob, 4160, 1792, StageSet(VAR_gear_size, 1), StageSet(VAR_rot_speed, -1)),
};
// The orbs form a triangle about x 3520: one at the middle and one 80 pixels to either side, 56
// lower. end_piece is set to 0 on three gates; on the fourth, the one with an xscale, the table
// leaves it alone.
constexpr StageMake STAGE05_GIMMICKS_i[] = {
    Stage05Gimmick(OBJ_w_or_b_ohuda, 3312, 1488, StageSet(VAR_yscale, 6), StageSet(VAR_color, 1),
                   StageSet(VAR_end_piece, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 3728, 1488, StageSet(VAR_yscale, 6), StageSet(VAR_color, 0),
                   StageSet(VAR_end_piece, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 3520, 1744, StageSet(VAR_yscale, 5), StageSet(VAR_color, 0),
                   StageSet(VAR_end_piece, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 3376, 1936, StageSet(VAR_xscale, 10), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ob, 3520, 1656),
    Stage05Gimmick(OBJ_w_or_b_ob, 3440, 1712),
    Stage05Gimmick(OBJ_w_or_b_ob, 3600, 1712),
};
// The fire gate here is the only one in these tables that sets shutter; those of "l" and "m" give
// just a scale.
constexpr StageMake STAGE05_GIMMICKS_j[] = {
    Stage05Gimmick(OBJ_w_or_b_ohuda, 2128, 1200, StageSet(VAR_yscale, 4), StageSet(VAR_color, 0),
                   StageSet(VAR_end_piece, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 2128, 1328, StageSet(VAR_yscale, 4), StageSet(VAR_color, 0),
                   StageSet(VAR_end_piece, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 2032, 1488, StageSet(VAR_xscale, 10), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 2096, 1744, StageSet(VAR_yscale, 6), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 2288, 1744, StageSet(VAR_yscale, 6), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ob, 2432, 1360),
    Stage05Gimmick(OBJ_w_or_b_ob, 2192, 1744),
    Stage05Gimmick(OBJ_w_or_b_ob, 2192, 1904),
    Stage05Gimmick(OBJ_fire_ohuda, 2064, 1824, StageSet(VAR_xscale, 9), StageSet(VAR_shutter, 1)),
};
constexpr StageMake STAGE05_GIMMICKS_k[] = {
    Stage05Gimmick(OBJ_water_ob, 2592, 1632, StageSet(VAR_xscale, 5), StageSet(VAR_yscale, 1)),
    Stage05Gimmick(OBJ_water_ob, 2976, 1680, StageSet(VAR_xscale, 3), StageSet(VAR_yscale, 1)),
    Stage05Gimmick(OBJ_wall_water_ob, 2736, 1536, StageSet(VAR_yscale, 3)),
};
constexpr StageMake STAGE05_GIMMICKS_l[] = {
    Stage05Gimmick(OBJ_fire_ohuda, 1776, 1104, StageSet(VAR_yscale, 5)),
    Stage05Gimmick(OBJ_fire_ohuda, 1424, 1264, StageSet(VAR_yscale, 5)),
    Stage05Gimmick(OBJ_fire_ohuda, 1488, 1472, StageSet(VAR_xscale, 7)),
};
constexpr StageMake STAGE05_GIMMICKS_m[] = {
    Stage05Gimmick(OBJ_fire_ohuda, 816, 1712, StageSet(VAR_xscale, 5)),
    Stage05Gimmick(OBJ_fire_ohuda, 736, 1872, StageSet(VAR_xscale, 5)),
};
constexpr StageMake STAGE05_GIMMICKS_n[] = {
    Stage05Gimmick(OBJ_w_or_b_ohuda, 1552, 1904, StageSet(VAR_yscale, 4), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 1744, 2064, StageSet(VAR_xscale, 4), StageSet(VAR_color, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 1616, 2320, StageSet(VAR_xscale, 7), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ob, 1792, 1984),
    Stage05Gimmick(OBJ_w_or_b_ob, 1424, 2288),
};
// The shallow water comes in two runs of water_ob, water_dummy and water_ob, at x 2592, 2752 and
// 3040 and again 640 pixels to the right at 3232, 3392 and 3680. Moving one run alone breaks that
// repeat.
constexpr StageMake STAGE05_GIMMICKS_p[] = {
    Stage05Gimmick(OBJ_w_or_b_ohuda, 2608, 1296, StageSet(VAR_xscale, 4), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 3152, 1168, StageSet(VAR_yscale, 5), StageSet(VAR_color, 0),
                   StageSet(VAR_end_piece, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 3248, 1168, StageSet(VAR_yscale, 5), StageSet(VAR_color, 1),
                   StageSet(VAR_end_piece, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 3248, 1296, StageSet(VAR_xscale, 4), StageSet(VAR_color, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 3696, 1296, StageSet(VAR_xscale, 4), StageSet(VAR_color, 0)),
    Stage05Gimmick(OBJ_w_or_b_ob, 3104, 1184, StageSet(VAR_nonstop, 1)),
    Stage05Gimmick(OBJ_w_or_b_ob, 3520, 1376),
    Stage05Gimmick(OBJ_water_ob, 2592, 1312, StageSet(VAR_xscale, 2), StageSet(VAR_yscale, 1.5),
                   StageSet(VAR_shibuki_on, 32)),
    Stage05Gimmick(OBJ_water_dummy, 2752, 1312, StageSet(VAR_xscale, 4), StageSet(VAR_yscale, 1.5),
                   StageSet(VAR_suimen_on, 1)),
    Stage05Gimmick(OBJ_water_ob, 3040, 1312, StageSet(VAR_xscale, 2), StageSet(VAR_yscale, 1.5),
                   StageSet(VAR_shibuki_on, 32)),
    Stage05Gimmick(OBJ_water_ob, 3232, 1312, StageSet(VAR_xscale, 2), StageSet(VAR_yscale, 1.5),
                   StageSet(VAR_shibuki_on, 32)),
    Stage05Gimmick(OBJ_water_dummy, 3392, 1312, StageSet(VAR_xscale, 4), StageSet(VAR_yscale, 1.5),
                   StageSet(VAR_suimen_on, 1)),
    Stage05Gimmick(OBJ_water_ob, 3680, 1312, StageSet(VAR_xscale, 2), StageSet(VAR_yscale, 1.5),
                   StageSet(VAR_shibuki_on, 32)),
    Stage05Gimmick(OBJ_water_dummy, 3008, 1344, StageSet(VAR_xscale, 0.5)),
    Stage05Gimmick(OBJ_water_dummy, 3168, 1344, StageSet(VAR_xscale, 1)),
    Stage05Gimmick(OBJ_water_dummy, 3360, 1344, StageSet(VAR_xscale, 0.5)),
    Stage05Gimmick(OBJ_water_dummy, 3648, 1344, StageSet(VAR_xscale, 0.5)),
    Stage05Gimmick(OBJ_water_dummy, 3808, 1344, StageSet(VAR_xscale, 3.5)),
    Stage05Gimmick(OBJ_water_velocity, 2880, 1376, StageSet(VAR_set_xvelo, 4), StageSet(VAR_set_xsize, 128)),
};
// The water_dummy at (3808, 1344) is in the list of "p" too, and the one at (4448, 1344) in that
// of "r". An area change clears water_dummy before the new area is filled, so water shared by two
// areas has to be listed by both; change both entries together.
constexpr StageMake STAGE05_GIMMICKS_q[] = {
    Stage05Gimmick(OBJ_w_or_b_ohuda, 3984, 1200, StageSet(VAR_yscale, 4), StageSet(VAR_color, 1),
                   StageSet(VAR_end_piece, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 4336, 1200, StageSet(VAR_yscale, 4), StageSet(VAR_color, 0),
                   StageSet(VAR_end_piece, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 4336, 1296, StageSet(VAR_xscale, 4), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ob, 4288, 1168, StageSet(VAR_nonstop, 1)),
    Stage05Gimmick(OBJ_water_velocity, 4160, 1376, StageSet(VAR_set_xvelo, -4), StageSet(VAR_set_xsize, 128)),
    Stage05Gimmick(OBJ_water_ob, 3904, 1312, StageSet(VAR_xscale, 1), StageSet(VAR_yscale, 0.5),
                   StageSet(VAR_shibuki_on, 16)),
    Stage05Gimmick(OBJ_water_dummy, 4032, 1312, StageSet(VAR_xscale, 4), StageSet(VAR_yscale, 1.5),
                   StageSet(VAR_suimen_on, 1)),
    Stage05Gimmick(OBJ_water_ob, 4320, 1312, StageSet(VAR_xscale, 2), StageSet(VAR_yscale, 1.5),
                   StageSet(VAR_shibuki_on, 32)),
    Stage05Gimmick(OBJ_water_dummy, 3808, 1344, StageSet(VAR_xscale, 3.5)),
    Stage05Gimmick(OBJ_water_dummy, 4288, 1344, StageSet(VAR_xscale, 0.5)),
    Stage05Gimmick(OBJ_water_dummy, 4448, 1344, StageSet(VAR_xscale, 3.5)),
};
// The water_velocity entries carry a sign: set_xvelo is 4 in "p" but -4 in "q" and here. set_xsize
// is 128 in each.
constexpr StageMake STAGE05_GIMMICKS_r[] = {
    Stage05Gimmick(OBJ_w_or_b_ohuda, 4624, 1168, StageSet(VAR_yscale, 5), StageSet(VAR_color, 0),
                   StageSet(VAR_end_piece, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 4800, 1136, StageSet(VAR_yscale, 4), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 4976, 1168, StageSet(VAR_yscale, 5), StageSet(VAR_color, 0),
                   StageSet(VAR_end_piece, 0)),
    Stage05Gimmick(OBJ_w_or_b_ob, 4688, 1176),
    Stage05Gimmick(OBJ_w_or_b_ob, 4912, 1176),
    Stage05Gimmick(OBJ_water_dummy, 4448, 1344, StageSet(VAR_xscale, 3.5)),
    Stage05Gimmick(OBJ_water_dummy, 4928, 1344, StageSet(VAR_xscale, 2)),
    Stage05Gimmick(OBJ_water_dummy, 4672, 1312, StageSet(VAR_xscale, 4), StageSet(VAR_yscale, 1.5),
                   StageSet(VAR_suimen_on, 1)),
    Stage05Gimmick(OBJ_water_ob, 4608, 1584, StageSet(VAR_xscale, 2.5), StageSet(VAR_yscale, 0.75)),
    Stage05Gimmick(OBJ_water_ob, 4832, 1680, StageSet(VAR_xscale, 2.5), StageSet(VAR_yscale, 0.75)),
    Stage05Gimmick(OBJ_wall_water_ob, 4688, 1424, StageSet(VAR_yscale, 5)),
    Stage05Gimmick(OBJ_wall_water_ob, 4912, 1584, StageSet(VAR_yscale, 3)),
    Stage05Gimmick(OBJ_water_velocity, 4560, 1376, StageSet(VAR_set_xvelo, -4), StageSet(VAR_set_xsize, 128)),
};

constexpr StageMake STAGE05_GIMMICKS_t[] = {
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6640, 1168, StageSet(VAR_yscale, 4), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6800, 1168, StageSet(VAR_yscale, 4), StageSet(VAR_color, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6512, 1296, StageSet(VAR_xscale, 4), StageSet(VAR_color, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6832, 1296, StageSet(VAR_xscale, 4), StageSet(VAR_color, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6640, 1328, StageSet(VAR_yscale, 4), StageSet(VAR_color, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6800, 1328, StageSet(VAR_yscale, 4), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6672, 1456, StageSet(VAR_xscale, 4), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6640, 1488, StageSet(VAR_yscale, 4), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6800, 1488, StageSet(VAR_yscale, 4), StageSet(VAR_color, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6512, 1616, StageSet(VAR_xscale, 4), StageSet(VAR_color, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6672, 1616, StageSet(VAR_xscale, 4), StageSet(VAR_color, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6832, 1616, StageSet(VAR_xscale, 4), StageSet(VAR_color, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6640, 1648, StageSet(VAR_yscale, 4), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 6800, 1648, StageSet(VAR_yscale, 4), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ob, 6672, 1264, StageSet(VAR_nonstop, 1)),
    Stage05Gimmick(OBJ_w_or_b_ob, 6832, 1328),
    Stage05Gimmick(OBJ_w_or_b_ob, 6832, 1584, StageSet(VAR_nonstop, 1)),
    Stage05Gimmick(OBJ_w_or_b_ob, 6608, 1648),
    Stage05Gimmick(OBJ_w_or_b_ob, 6832, 1648),
    Stage05Gimmick(OBJ_w_or_b_ob, 6832, 1264),
};
constexpr StageMake STAGE05_GIMMICKS_u[] = {
    Stage05Gimmick(OBJ_gear_ob, 6080, 992, StageSet(VAR_gear_size, 1), StageSet(VAR_rot_speed, -1)),
};
// The two nonstop orbs stand 96 pixels to either side of the third at x 5440, which sits 40
// higher.
constexpr StageMake STAGE05_GIMMICKS_w[] = {
    Stage05Gimmick(OBJ_w_or_b_ohuda, 5264, 944, StageSet(VAR_xscale, 6), StageSet(VAR_color, 1)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 5456, 944, StageSet(VAR_xscale, 6), StageSet(VAR_color, 0)),
    Stage05Gimmick(OBJ_w_or_b_ob, 5344, 896, StageSet(VAR_nonstop, 1)),
    Stage05Gimmick(OBJ_w_or_b_ob, 5440, 856),
    Stage05Gimmick(OBJ_w_or_b_ob, 5536, 896, StageSet(VAR_nonstop, 1)),
    Stage05Gimmick(OBJ_water_ob, 5248, 976, StageSet(VAR_xscale, 6), StageSet(VAR_yscale, 0.75)),
};
// All three doors name the same place, (4640, 1024), in door_posx and door_posy, and the second
// one stands right there with switch_mode 1 while the other two have 0. Moving that door means
// changing its own x and y and the pair in each of the three entries. The four water walls are 64
// pixels apart.
constexpr StageMake STAGE05_GIMMICKS_D[] = {
    Stage05Gimmick(OBJ_water_ob, 4544, 1008, StageSet(VAR_xscale, 6), StageSet(VAR_yscale, 0.25)),
    Stage05Gimmick(OBJ_wall_water_ob, 4720, 880, StageSet(VAR_yscale, 4), StageSet(VAR_self_sibuki, 1)),
    Stage05Gimmick(OBJ_wall_water_ob, 4784, 880, StageSet(VAR_yscale, 4), StageSet(VAR_self_sibuki, 1)),
    Stage05Gimmick(OBJ_wall_water_ob, 4848, 880, StageSet(VAR_yscale, 4), StageSet(VAR_self_sibuki, 1)),
    Stage05Gimmick(OBJ_wall_water_ob, 4912, 880, StageSet(VAR_yscale, 4), StageSet(VAR_self_sibuki, 1)),
    Stage05Gimmick(OBJ_switch_door, 4512, 992, StageSet(VAR_switch_mode, 0), StageSet(VAR_door_posx, 4640),
                   StageSet(VAR_door_posy, 1024)),
    Stage05Gimmick(OBJ_switch_door, 4640, 1024, StageSet(VAR_switch_mode, 1), StageSet(VAR_door_posx, 4640),
                   StageSet(VAR_door_posy, 1024)),
    Stage05Gimmick(OBJ_switch_door, 5072, 992, StageSet(VAR_switch_mode, 0), StageSet(VAR_door_posx, 4640),
                   StageSet(VAR_door_posy, 1024)),
};
constexpr StageMake STAGE05_GIMMICKS_z[] = {
    Stage05Gimmick(OBJ_gear_ob, 1600, 640, StageSet(VAR_gear_size, 1), StageSet(VAR_rot_speed, -1)),
};
constexpr StageMake STAGE05_GIMMICKS_A[] = {
    Stage05Gimmick(OBJ_water_ob, 736, 1280, StageSet(VAR_xscale, 5), StageSet(VAR_yscale, 1)),
};
constexpr StageMake STAGE05_GIMMICKS_B[] = {
    Stage05Gimmick(OBJ_water_ob, 2400, 672, StageSet(VAR_xscale, 1), StageSet(VAR_yscale, 0.5),
                   StageSet(VAR_shibuki_on, 16)),
    Stage05Gimmick(OBJ_water_ob, 3936, 672, StageSet(VAR_xscale, 1), StageSet(VAR_yscale, 0.5),
                   StageSet(VAR_shibuki_on, 16)),
};

// The cell's own block, run between the letters "r" and "t".
constexpr StageMake STAGE05_GIMMICKS_CELL_16_3[] = {
    Stage05Gimmick(OBJ_w_or_b_ohuda, 5264, 1200, StageSet(VAR_yscale, 5), StageSet(VAR_color, 0),
                   StageSet(VAR_end_piece, 0)),
    Stage05Gimmick(OBJ_w_or_b_ohuda, 5616, 1200, StageSet(VAR_yscale, 5), StageSet(VAR_color, 1),
                   StageSet(VAR_end_piece, 0)),
    Stage05Gimmick(OBJ_water_ob, 5280, 1328, StageSet(VAR_xscale, 5), StageSet(VAR_yscale, 0.75)),
    Stage05Gimmick(OBJ_w_or_b_ob, 5664, 1200, StageSet(VAR_nonstop, 1)),
};

// The passes go by letter, but the block of cell (16, 3) has to run between "r" and "t", so the
// letters are split over two tables. Upper and lower case letters are different areas, and an area
// without a row gets no gimmicks from these passes.
constexpr StageArea STAGE05_GIMMICKS_BEFORE_CELL[] = {
    {"c", STAGE05_GIMMICKS_c}, {"e", STAGE05_GIMMICKS_e}, {"f", STAGE05_GIMMICKS_f},
    {"h", STAGE05_GIMMICKS_h}, {"i", STAGE05_GIMMICKS_i}, {"j", STAGE05_GIMMICKS_j},
    {"k", STAGE05_GIMMICKS_k}, {"l", STAGE05_GIMMICKS_l}, {"m", STAGE05_GIMMICKS_m},
    {"n", STAGE05_GIMMICKS_n}, {"p", STAGE05_GIMMICKS_p}, {"q", STAGE05_GIMMICKS_q},
    {"r", STAGE05_GIMMICKS_r},
};
// Each letter has a single row across both tables. A new letter goes here or above depending on
// whether its gimmicks are to be made after or before the cell's block.
constexpr StageArea STAGE05_GIMMICKS_AFTER_CELL[] = {
    {"t", STAGE05_GIMMICKS_t}, {"u", STAGE05_GIMMICKS_u}, {"w", STAGE05_GIMMICKS_w},
    {"D", STAGE05_GIMMICKS_D}, {"z", STAGE05_GIMMICKS_z}, {"A", STAGE05_GIMMICKS_A},
    {"B", STAGE05_GIMMICKS_B},
};

// ---- Area "C": the shrine backdrop (which sets its own depth), the boss and the mist ----------

constexpr StageMake STAGE05_BACKDROP_C[] = {
    Stage05Gimmick(OBJ_tolmaze_background, 5760, 672),
};
// The mist copies its x into pos_x when created, so 5120 is the anchor of its parallax and not
// just a starting place. The arena lock and the arena scene both return at once unless the boss
// made here exists.
constexpr StageMake STAGE05_ARENA_C[] = {
    {OBJ_QVenemy_0_0a, 5936, 640, 500, {}},
    {OBJ_stage05_mist, 5120, 584, 570, {}},
};

// ---- The gem trails ---------------------------------------------------------------------------

// A gem flies toward its aim point, its place plus an offset about 48 pixels long in the
// direction of its flight.
constexpr double STAGE05_GEM_DEPTH = 500;
// The offset is added here, so the tables hold a start and a short vector: the gem at (616, 2224)
// with 47, -9 gets the aim point (663, 2215), about 47.9 pixels away.
constexpr StageMake Stage05Gem(double x, double y, double dx, double dy)
{
    return {OBJ_stage05_out_juel,
            x,
            y,
            STAGE05_GEM_DEPTH,
            {StageSet(VAR_pos_x, x + dx), StageSet(VAR_pos_y, y + dy)}};
}

// The trail of cell column 9 row 6, whatever its letter.

constexpr StageMake STAGE05_TRAIL_CELL_9_6[] = {
    Stage05Gem(616, 2224, 47, -9),  Stage05Gem(624, 2240, 47, -10), Stage05Gem(632, 2248, 47, -10),
    Stage05Gem(632, 2272, 47, -10), Stage05Gem(640, 2288, 47, -10), Stage05Gem(648, 2312, 47, -11),
    Stage05Gem(648, 2336, 47, -11), Stage05Gem(656, 2360, 47, -11), Stage05Gem(664, 2368, 47, -11),
    Stage05Gem(656, 2392, 47, -12), Stage05Gem(656, 2408, 46, -12), Stage05Gem(640, 2432, 46, -12),
    Stage05Gem(640, 2448, 46, -12), Stage05Gem(648, 2480, 46, -13), Stage05Gem(656, 2488, 46, -13),
    Stage05Gem(664, 2496, 46, -13), Stage05Gem(688, 2488, 46, -13), Stage05Gem(696, 2496, 46, -13),
    Stage05Gem(728, 2504, 46, -14), Stage05Gem(752, 2512, 46, -14), Stage05Gem(760, 2512, 46, -14),
    Stage05Gem(784, 2512, 46, -14), Stage05Gem(808, 2528, 46, -14), Stage05Gem(816, 2520, 46, -14),
    Stage05Gem(840, 2520, 46, -14), Stage05Gem(864, 2520, 46, -14), Stage05Gem(872, 2528, 46, -15),
    Stage05Gem(904, 2528, 46, -15), Stage05Gem(912, 2536, 46, -15), Stage05Gem(944, 2536, 46, -15),
    Stage05Gem(952, 2544, 46, -15), Stage05Gem(992, 2536, 46, -15), Stage05Gem(1000, 2544, 45, -15),
};
// The trail of "v" ends at (6896, 1056) and this one starts 24 pixels below that, so the two lists
// join into one line.
constexpr StageMake STAGE05_TRAIL_t[] = {
    Stage05Gem(6896, 1080, -47, 8), Stage05Gem(6904, 1112, -47, 7), Stage05Gem(6904, 1128, -47, 7),
    Stage05Gem(6912, 1160, -48, 7), Stage05Gem(6920, 1168, -48, 6), Stage05Gem(6928, 1184, -48, 6),
    Stage05Gem(6944, 1200, -48, 6), Stage05Gem(6952, 1232, -48, 5), Stage05Gem(6952, 1256, -48, 5),
    Stage05Gem(6960, 1288, -48, 5), Stage05Gem(6968, 1320, -48, 4), Stage05Gem(6976, 1344, -48, 4),
    Stage05Gem(6976, 1368, -48, 3), Stage05Gem(6968, 1384, -48, 3), Stage05Gem(6968, 1408, -48, 3),
    Stage05Gem(6976, 1424, -48, 3), Stage05Gem(6984, 1440, -48, 2), Stage05Gem(7000, 1448, -48, 2),
    Stage05Gem(7024, 1472, -48, 2), Stage05Gem(7032, 1496, -48, 1), Stage05Gem(7048, 1512, -48, 1),
};
// The offset turns little by little along the list, from (-46, 14) to (-47, 8), so a gem moved to
// another place needs its offset worked out again.
constexpr StageMake STAGE05_TRAIL_v[] = {
    Stage05Gem(6728, 712, -46, 14), Stage05Gem(6736, 728, -46, 14), Stage05Gem(6744, 744, -46, 13),
    Stage05Gem(6744, 776, -46, 13), Stage05Gem(6752, 800, -46, 13), Stage05Gem(6760, 816, -46, 12),
    Stage05Gem(6784, 848, -47, 12), Stage05Gem(6792, 856, -47, 12), Stage05Gem(6800, 864, -47, 11),
    Stage05Gem(6824, 888, -47, 11), Stage05Gem(6832, 904, -47, 11), Stage05Gem(6840, 944, -47, 10),
    Stage05Gem(6848, 976, -47, 10), Stage05Gem(6856, 984, -47, 9),  Stage05Gem(6880, 1024, -47, 9),
    Stage05Gem(6888, 1048, -47, 8), Stage05Gem(6896, 1056, -47, 8),
};
constexpr StageMake STAGE05_TRAIL_z[] = {
    Stage05Gem(1288, 424, 44, 20), Stage05Gem(1296, 400, 43, 20), Stage05Gem(1304, 392, 43, 21),
    Stage05Gem(1328, 384, 43, 21), Stage05Gem(1352, 384, 43, 21), Stage05Gem(1376, 384, 43, 21),
    Stage05Gem(1408, 368, 43, 22),
};
// The last gem, at (1280, 448), lies next to the first one of "z" at (1288, 424): the two lists
// join there.
constexpr StageMake STAGE05_TRAIL_A[] = {
    Stage05Gem(648, 984, 47, 9),   Stage05Gem(656, 960, 47, 9),   Stage05Gem(664, 936, 47, 10),
    Stage05Gem(680, 920, 47, 10),  Stage05Gem(696, 896, 47, 10),  Stage05Gem(712, 872, 47, 11),
    Stage05Gem(736, 848, 47, 11),  Stage05Gem(768, 832, 47, 12),  Stage05Gem(800, 824, 47, 12),
    Stage05Gem(840, 816, 46, 12),  Stage05Gem(856, 800, 46, 12),  Stage05Gem(888, 784, 46, 13),
    Stage05Gem(912, 768, 46, 13),  Stage05Gem(928, 752, 46, 13),  Stage05Gem(952, 728, 46, 14),
    Stage05Gem(968, 720, 46, 14),  Stage05Gem(1000, 712, 46, 14), Stage05Gem(1032, 704, 46, 14),
    Stage05Gem(1280, 448, 44, 20),
};
constexpr StageMake STAGE05_TRAIL_PLUS[] = {
    Stage05Gem(1920, 2544, 43, -21), Stage05Gem(1936, 2560, 43, -22), Stage05Gem(1944, 2576, 43, -22),
    Stage05Gem(1936, 2600, 42, -23), Stage05Gem(1920, 2624, 42, -23), Stage05Gem(1936, 2760, 41, -25),
    Stage05Gem(1928, 2712, 41, -24), Stage05Gem(1944, 2728, 41, -25), Stage05Gem(1944, 2768, 41, -25),
    Stage05Gem(1944, 2784, 41, -26), Stage05Gem(1928, 2808, 40, -26), Stage05Gem(1928, 2848, 40, -26),
    Stage05Gem(1944, 2872, 40, -27), Stage05Gem(1960, 2880, 40, -27), Stage05Gem(1976, 2888, 39, -28),
    Stage05Gem(2016, 2888, 39, -28), Stage05Gem(2040, 2880, 39, -28), Stage05Gem(2072, 2872, 39, -28),
    Stage05Gem(2096, 2872, 39, -29), Stage05Gem(2104, 2872, 39, -29), Stage05Gem(2152, 2872, 38, -29),
    Stage05Gem(2176, 2872, 38, -29), Stage05Gem(2200, 2864, 38, -30), Stage05Gem(2232, 2856, 38, -30),
    Stage05Gem(2256, 2872, 37, -30), Stage05Gem(2288, 2872, 37, -31), Stage05Gem(2344, 2888, 36, -32),
    Stage05Gem(1936, 2864, 40, -27), Stage05Gem(1944, 2744, 41, -25), Stage05Gem(2296, 2872, 37, -31),
    Stage05Gem(1984, 2888, 39, -28),
};

// The trail of cell (9, 6) is not listed here because it goes by place; Stage05EnterArea makes it
// just before this pass.
constexpr StageArea STAGE05_TRAILS[] = {
    {"t", STAGE05_TRAIL_t}, {"v", STAGE05_TRAIL_v},    {"z", STAGE05_TRAIL_z},
    {"A", STAGE05_TRAIL_A}, {"+", STAGE05_TRAIL_PLUS},
};

// ---- The enemies (and area "c"'s and "h"'s drop-through floors, which stay in the room) -------

constexpr double STAGE05_ENEMY_DEPTH = 500;
// Enemies take no settings from the tables; the one value added later is fake_number, which
// Stage05EnterArea writes. The drop-through floors go through this helper as well and so share
// depth 500.
constexpr StageMake Stage05Enemy(GameObject object, double x, double y)
{
    return {object, x, y, STAGE05_ENEMY_DEPTH, {}};
}

constexpr StageMake STAGE05_ENEMIES_b[] = {
    Stage05Enemy(OBJ_QVenemy_0_2b, 2912, 2720), Stage05Enemy(OBJ_QVenemy_0_2b, 3112, 2752),
    Stage05Enemy(OBJ_QVenemy_0_2b, 3456, 2784), Stage05Enemy(OBJ_QVenemy_0_44, 3080, 2696),
    Stage05Enemy(OBJ_QVenemy_0_44, 3136, 2632), Stage05Enemy(OBJ_QVenemy_0_44, 3296, 2792),
};
// The floors come as two groups of three, 32 pixels apart, with a gap from x 4096 to 4192. The
// list of "h" repeats this floor row and its 0_2g enemy 736 pixels higher up.
constexpr StageMake STAGE05_ENEMIES_c[] = {
    Stage05Enemy(OBJ_collision_viewout, 4032, 2688), Stage05Enemy(OBJ_collision_viewout, 4064, 2688),
    Stage05Enemy(OBJ_collision_viewout, 4096, 2688), Stage05Enemy(OBJ_collision_viewout, 4192, 2688),
    Stage05Enemy(OBJ_collision_viewout, 4224, 2688), Stage05Enemy(OBJ_collision_viewout, 4256, 2688),
    Stage05Enemy(OBJ_QVenemy_0_2g, 4160, 2840),      Stage05Enemy(OBJ_QVenemy_0_2d, 4096, 2368),
    Stage05Enemy(OBJ_QVenemy_0_2d, 4264, 2272),
};
constexpr StageMake STAGE05_ENEMIES_e[] = {
    Stage05Enemy(OBJ_QVenemy_0_2j, 5120, 2288),
};
constexpr StageMake STAGE05_ENEMIES_f[] = {
    Stage05Enemy(OBJ_QVenemy_0_2h, 6064, 2304), Stage05Enemy(OBJ_QVenemy_0_2h, 6720, 2304),
    Stage05Enemy(OBJ_QVenemy_0_2f, 6632, 2416), Stage05Enemy(OBJ_QVenemy_0_2f, 6296, 2448),
    Stage05Enemy(OBJ_QVenemy_0_2b, 6064, 1920), Stage05Enemy(OBJ_QVenemy_0_2b, 6688, 1920),
    Stage05Enemy(OBJ_QVenemy_0_2h, 5952, 2112), Stage05Enemy(OBJ_QVenemy_0_2h, 6944, 2112),
};
constexpr StageMake STAGE05_ENEMIES_g[] = {
    Stage05Enemy(OBJ_QVenemy_0_2l, 5120, 1920), Stage05Enemy(OBJ_QVenemy_0_2d, 5440, 2080),
    Stage05Enemy(OBJ_QVenemy_0_2d, 4800, 2080), Stage05Enemy(OBJ_QVenemy_0_2h, 4992, 1984),
    Stage05Enemy(OBJ_QVenemy_0_2h, 5248, 1984),
};
// The 0_2g here gets fake_number 1 from the disguise table after this list is made; the one of "u"
// gets 2, while those of "c" and "s" have no row there.
constexpr StageMake STAGE05_ENEMIES_h[] = {
    Stage05Enemy(OBJ_collision_viewout, 4032, 1952), Stage05Enemy(OBJ_collision_viewout, 4064, 1952),
    Stage05Enemy(OBJ_collision_viewout, 4096, 1952), Stage05Enemy(OBJ_collision_viewout, 4192, 1952),
    Stage05Enemy(OBJ_collision_viewout, 4224, 1952), Stage05Enemy(OBJ_collision_viewout, 4256, 1952),
    Stage05Enemy(OBJ_QVenemy_0_2l, 4240, 1576),      Stage05Enemy(OBJ_QVenemy_0_2g, 4160, 2104),
};
constexpr StageMake STAGE05_ENEMIES_i[] = {
    Stage05Enemy(OBJ_QVenemy_0_2d, 3424, 1536),
    Stage05Enemy(OBJ_QVenemy_0_2d, 3616, 1536),
};
constexpr StageMake STAGE05_ENEMIES_j[] = {
    Stage05Enemy(OBJ_QVenemy_0_2b, 2240, 2080),  Stage05Enemy(OBJ_QVenemy_0_2b, 2080, 1696),
    Stage05Enemy(OBJ_QVenemy_0_44, 2240, 2032),  Stage05Enemy(OBJ_QVenemy_0_44, 2160, 1968),
    Stage05Enemy(OBJ_QVenemy_0_44, 2144, 1656),  Stage05Enemy(OBJ_QVenemy_0_44, 2176, 1600),
    Stage05Enemy(OBJ_QVenemy_0_44, 2120, 1568),  Stage05Enemy(OBJ_QVenemy_0_2cl, 2320, 1184),
    Stage05Enemy(OBJ_QVenemy_0_2cr, 2032, 1376),
};
constexpr StageMake STAGE05_ENEMIES_k[] = {
    Stage05Enemy(OBJ_QVenemy_0_2f, 2856, 1640),
    Stage05Enemy(OBJ_QVenemy_0_2f, 2752, 1664),
};
constexpr StageMake STAGE05_ENEMIES_l[] = {
    Stage05Enemy(OBJ_QVenemy_0_2d, 1584, 1664),
    Stage05Enemy(OBJ_QVenemy_0_2cl, 1600, 1184),
};
constexpr StageMake STAGE05_ENEMIES_m[] = {
    Stage05Enemy(OBJ_QVenemy_0_2b, 1136, 1696), Stage05Enemy(OBJ_QVenemy_0_44, 776, 1568),
    Stage05Enemy(OBJ_QVenemy_0_44, 752, 1616),  Stage05Enemy(OBJ_QVenemy_0_44, 856, 1952),
    Stage05Enemy(OBJ_QVenemy_0_44, 896, 1992),  Stage05Enemy(OBJ_QVenemy_0_2b, 976, 2016),
};
constexpr StageMake STAGE05_ENEMIES_n[] = {
    Stage05Enemy(OBJ_QVenemy_0_2b, 1520, 2432),
    Stage05Enemy(OBJ_QVenemy_0_2b, 1800, 2432),
    Stage05Enemy(OBJ_QVenemy_0_44, 1664, 1992),
    Stage05Enemy(OBJ_QVenemy_0_44, 1728, 1968),
};
// The eight 0_00 form a ring around (2560, 2352): four at 48 pixels up, down, left and right and
// four on the diagonals at 32 by 32. Stage05ExtraBoss can take them away again in the step they
// are made.
constexpr StageMake STAGE05_ENEMIES_o[] = {
    Stage05Enemy(OBJ_QVenemy_0_2a, 2336, 2312), Stage05Enemy(OBJ_QVenemy_0_2a, 2784, 2392),
    Stage05Enemy(OBJ_QVenemy_0_00, 2560, 2304), Stage05Enemy(OBJ_QVenemy_0_00, 2560, 2400),
    Stage05Enemy(OBJ_QVenemy_0_00, 2608, 2352), Stage05Enemy(OBJ_QVenemy_0_00, 2512, 2352),
    Stage05Enemy(OBJ_QVenemy_0_00, 2528, 2384), Stage05Enemy(OBJ_QVenemy_0_00, 2528, 2320),
    Stage05Enemy(OBJ_QVenemy_0_00, 2592, 2320), Stage05Enemy(OBJ_QVenemy_0_00, 2592, 2384),
};
constexpr StageMake STAGE05_ENEMIES_p[] = {
    Stage05Enemy(OBJ_QVenemy_0_2f, 2696, 1360),  Stage05Enemy(OBJ_QVenemy_0_2f, 2616, 1392),
    Stage05Enemy(OBJ_QVenemy_0_2f, 2776, 1360),  Stage05Enemy(OBJ_QVenemy_0_2f, 3016, 1392),
    Stage05Enemy(OBJ_QVenemy_0_2f, 3224, 1360),  Stage05Enemy(OBJ_QVenemy_0_2h, 2880, 1184),
    Stage05Enemy(OBJ_QVenemy_0_2h, 3520, 1184),  Stage05Enemy(OBJ_QVenemy_0_2f, 3320, 1392),
    Stage05Enemy(OBJ_QVenemy_0_2f, 3688, 1360),  Stage05Enemy(OBJ_QVenemy_0_2f, 3520, 1376),
    Stage05Enemy(OBJ_QVenemy_0_2cl, 3200, 1248),
};
constexpr StageMake STAGE05_ENEMIES_q[] = {
    Stage05Enemy(OBJ_QVenemy_0_2h, 4096, 1192), Stage05Enemy(OBJ_QVenemy_0_2h, 4224, 1192),
    Stage05Enemy(OBJ_QVenemy_0_2f, 4024, 1360), Stage05Enemy(OBJ_QVenemy_0_2f, 4168, 1392),
    Stage05Enemy(OBJ_QVenemy_0_2f, 4384, 1376),
};
constexpr StageMake STAGE05_ENEMIES_r[] = {
    Stage05Enemy(OBJ_QVenemy_0_2f, 4648, 1360), Stage05Enemy(OBJ_QVenemy_0_2f, 4800, 1392),
    Stage05Enemy(OBJ_QVenemy_0_2f, 4952, 1376), Stage05Enemy(OBJ_QVenemy_0_2f, 4632, 1608),
    Stage05Enemy(OBJ_QVenemy_0_2f, 4856, 1712), Stage05Enemy(OBJ_QVenemy_0_2f, 4968, 1696),
};
constexpr StageMake STAGE05_ENEMIES_s[] = {
    Stage05Enemy(OBJ_QVenemy_0_2g, 5760, 1720), Stage05Enemy(OBJ_QVenemy_0_2j, 5328, 1584),
    Stage05Enemy(OBJ_QVenemy_0_2l, 5768, 1584), Stage05Enemy(OBJ_QVenemy_0_2j, 6192, 1584),
    Stage05Enemy(OBJ_QVenemy_0_2d, 5520, 1696), Stage05Enemy(OBJ_QVenemy_0_2d, 6000, 1696),
};
constexpr StageMake STAGE05_ENEMIES_t[] = {
    Stage05Enemy(OBJ_QVenemy_0_44, 6536, 1520), Stage05Enemy(OBJ_QVenemy_0_44, 6584, 1560),
    Stage05Enemy(OBJ_QVenemy_0_44, 6544, 1232), Stage05Enemy(OBJ_QVenemy_0_44, 6584, 1184),
    Stage05Enemy(OBJ_QVenemy_0_2h, 6936, 1664), Stage05Enemy(OBJ_QVenemy_0_2h, 6720, 1248),
};
constexpr StageMake STAGE05_ENEMIES_u[] = {
    Stage05Enemy(OBJ_QVenemy_0_2g, 6080, 1336),
    Stage05Enemy(OBJ_QVenemy_0_2d, 5984, 832),
    Stage05Enemy(OBJ_QVenemy_0_2d, 6304, 1024),
};
constexpr StageMake STAGE05_ENEMIES_w[] = {
    Stage05Enemy(OBJ_QVenemy_0_2f, 5272, 992),
};
constexpr StageMake STAGE05_ENEMIES_x[] = {
    Stage05Enemy(OBJ_QVenemy_0_2a, 4160, 864),  Stage05Enemy(OBJ_QVenemy_0_2a, 3520, 864),
    Stage05Enemy(OBJ_QVenemy_0_2h, 3840, 960),  Stage05Enemy(OBJ_QVenemy_0_2b, 3704, 992),
    Stage05Enemy(OBJ_QVenemy_0_2cr, 3520, 928), Stage05Enemy(OBJ_QVenemy_0_2cr, 4160, 928),
    Stage05Enemy(OBJ_QVenemy_0_2b, 3984, 992),
};
constexpr StageMake STAGE05_ENEMIES_y[] = {
    Stage05Enemy(OBJ_QVenemy_0_2a, 2776, 920),
    Stage05Enemy(OBJ_QVenemy_0_2a, 2880, 840),
    Stage05Enemy(OBJ_QVenemy_0_2d, 2880, 928),
};
constexpr StageMake STAGE05_ENEMIES_z[] = {
    Stage05Enemy(OBJ_QVenemy_0_2cl, 1728, 736), Stage05Enemy(OBJ_QVenemy_0_2cr, 1584, 832),
    Stage05Enemy(OBJ_QVenemy_0_2d, 1600, 928),  Stage05Enemy(OBJ_QVenemy_0_2b, 1504, 928),
    Stage05Enemy(OBJ_QVenemy_0_2b, 1696, 928),  Stage05Enemy(OBJ_QVenemy_0_44, 1456, 720),
    Stage05Enemy(OBJ_QVenemy_0_44, 1360, 656),  Stage05Enemy(OBJ_QVenemy_0_44, 1840, 656),
};
constexpr StageMake STAGE05_ENEMIES_A[] = {
    Stage05Enemy(OBJ_QVenemy_0_2f, 776, 1296),
};
// The kinds used here are in STAGE05_CLEAN_UP, so the area is emptied when left and filled afresh
// on each entry. An enemy kind added to a table but not to that list would stay in the room after
// an area change.
constexpr StageMake STAGE05_ENEMIES_B[] = {
    Stage05Enemy(OBJ_QVenemy_0_2l, 2224, 448),  Stage05Enemy(OBJ_QVenemy_0_2j, 2608, 440),
    Stage05Enemy(OBJ_QVenemy_0_2l, 2984, 432),  Stage05Enemy(OBJ_QVenemy_0_2j, 3504, 432),
    Stage05Enemy(OBJ_QVenemy_0_2l, 3760, 432),  Stage05Enemy(OBJ_QVenemy_0_2j, 4016, 432),
    Stage05Enemy(OBJ_QVenemy_0_2l, 4272, 432),  Stage05Enemy(OBJ_QVenemy_0_2a, 2288, 592),
    Stage05Enemy(OBJ_QVenemy_0_2a, 2608, 592),  Stage05Enemy(OBJ_QVenemy_0_2a, 2928, 592),
    Stage05Enemy(OBJ_QVenemy_0_2a, 3632, 592),  Stage05Enemy(OBJ_QVenemy_0_2a, 3968, 576),
    Stage05Enemy(OBJ_QVenemy_0_2h, 4088, 608),  Stage05Enemy(OBJ_QVenemy_0_2h, 3704, 608),
    Stage05Enemy(OBJ_QVenemy_0_2h, 3312, 608),  Stage05Enemy(OBJ_QVenemy_0_2h, 3120, 608),
    Stage05Enemy(OBJ_QVenemy_0_2h, 2520, 608),  Stage05Enemy(OBJ_QVenemy_0_2cl, 2688, 608),
    Stage05Enemy(OBJ_QVenemy_0_2cl, 3200, 608),
};

// "C" has no row: its boss comes from STAGE05_ARENA_C. "v", "D" and "+" have gems or gimmicks in
// the other tables but no enemies here.
constexpr StageArea STAGE05_ENEMIES[] = {
    {"b", STAGE05_ENEMIES_b}, {"c", STAGE05_ENEMIES_c}, {"e", STAGE05_ENEMIES_e}, {"f", STAGE05_ENEMIES_f},
    {"g", STAGE05_ENEMIES_g}, {"h", STAGE05_ENEMIES_h}, {"i", STAGE05_ENEMIES_i}, {"j", STAGE05_ENEMIES_j},
    {"k", STAGE05_ENEMIES_k}, {"l", STAGE05_ENEMIES_l}, {"m", STAGE05_ENEMIES_m}, {"n", STAGE05_ENEMIES_n},
    {"o", STAGE05_ENEMIES_o}, {"p", STAGE05_ENEMIES_p}, {"q", STAGE05_ENEMIES_q}, {"r", STAGE05_ENEMIES_r},
    {"s", STAGE05_ENEMIES_s}, {"t", STAGE05_ENEMIES_t}, {"u", STAGE05_ENEMIES_u}, {"w", STAGE05_ENEMIES_w},
    {"x", STAGE05_ENEMIES_x}, {"y", STAGE05_ENEMIES_y}, {"z", STAGE05_ENEMIES_z}, {"A", STAGE05_ENEMIES_A},
    {"B", STAGE05_ENEMIES_B},
};

// The disguise frame given to every disguised enemy on entering an area: 1 in "h", 2 in "u".
struct Stage05Disguise
{
    // Compared as a string with the area's letter, so case counts.
    const char* letter;
    double frame;
};
constexpr Stage05Disguise STAGE05_DISGUISES[] = {{"h", 1}, {"u", 2}};

// ---- The stage's values -----------------------------------------------------------------------

constexpr GameObject STAGE05_CLEAN_UP[] = {
    OBJ_w_or_b_ohuda,  OBJ_w_or_b_ob,          OBJ_water_dummy,   OBJ_water_ob,
    OBJ_gear_ob,       OBJ_fire_ohuda,         OBJ_wall_water_ob, OBJ_water_velocity,
    OBJ_switch_door,   OBJ_tolmaze_background, OBJ_w_or_b_col,    OBJ_fire_ohuda_par,
    OBJ_QVenemy_a_05,  OBJ_QVenemy_0_0a,       OBJ_QVenemy_0_2a,  OBJ_QVenemy_0_2b,
    OBJ_QVenemy_0_2cl, OBJ_QVenemy_0_2cr,      OBJ_QVenemy_0_2d,  OBJ_QVenemy_0_2e,
    OBJ_QVenemy_0_2f,  OBJ_QVenemy_0_2g,       OBJ_QVenemy_0_2h,  OBJ_QVenemy_0_2i,
    OBJ_QVenemy_0_2j,  OBJ_QVenemy_0_2k,       OBJ_QVenemy_0_2l,  OBJ_QVenemy_0_2m,
    OBJ_QVenemy_0_44,  OBJ_QVenemy_0_00,       OBJ_camera_bullet, OBJ_komainu_bullet_ob,
    OBJ_hanabi,        OBJ_komainu_thunder,    OBJ_stage05_mist,  OBJ_stage05_out_juel,
};
// Create sets each of these to 0, so a new scene variable needs an entry here to start from 0 in
// every stay. They are not just switches: ivent_bool00a, 01a and 02a count steps.
constexpr GameVariable STAGE05_SCENE_FLAGS[] = {
    VAR_ivent_bool00,  VAR_ivent_bool00a, VAR_ivent_bool00b, VAR_ivent_bool00c, VAR_ivent_bool01,
    VAR_ivent_bool01a, VAR_ivent_bool02,  VAR_ivent_bool02a, VAR_ivent_bool02b, VAR_ivent_bool02c,
    VAR_ivent_bool03a, VAR_ivent_bool03b, VAR_ivent_bool03c, VAR_ivent_bool03d, VAR_ivent_bool03e,
    VAR_ivent_bool03f, VAR_ivent_bool03g, VAR_ivent_bool03h, VAR_ivent_bool03i, VAR_ivent_bool03j,
    VAR_ivent_bool03k, VAR_ivent_bool03l, VAR_ivent_bool03m, VAR_ivent_bool03n, VAR_ivent_bool03o,
    VAR_ivent_bool03p, VAR_ivent_bool03q, VAR_ivent_bool03r, VAR_ivent_bool03s, VAR_ivent_bool04a,
};

// The progress elements: the stage title shown, the arrival scene done, the shopkeeper scene
// done, the extra boss called.
constexpr int STAGE05_TITLE_FLAG = 217;
// This flag also holds back the title and the music, as Stage05TitleAndMusic returns until it is
// set. Stage05Arrival therefore has to set it in a stay that begins elsewhere too.
constexpr int STAGE05_ARRIVAL_FLAG = 232;
// Set once the robot has left; from then on Stage05Shopkeeper returns at its first test.
constexpr int STAGE05_SHOP_FLAG = 233;
// Set when the boss is made, not when it is beaten, so it is called once.
constexpr int STAGE05_EXTRA_BOSS_FLAG = 242;

// The frame's area test and clean-up; the area's blocks run in the step, in their own order.
constexpr StageControllerValues STAGE05 = {
    .stage = 5,
    .startColumn = 8,
    .startRow = 0,
    .sceneFlags = STAGE05_SCENE_FLAGS,
    .cleanUp = STAGE05_CLEAN_UP,
    .passes = {},
    .titleFlag = STAGE05_TITLE_FLAG,
    .stageTrack = "bgm05",
    .exits = {},
    .parallaxX = 0.2,
    .parallaxY = 0.85,
};

// ---- The area set-up ----------------------------------------------------------------------------

// The two cells whose blocks go by their place (column, row) rather than their letter.
struct Stage05Cell
{
    int column;
    int row;
};
// The place is tested in addition to the letter passes: a letter's row and this block can both run
// in one area change, and neither shuts out the other.
constexpr Stage05Cell STAGE05_GIMMICK_CELL = {16, 3};
constexpr Stage05Cell STAGE05_TRAIL_CELL = {9, 6};

// The step of an area change, after the clean-up: every block whose letter (or cell) holds.
void Stage05EnterArea(CInstance* self, CInstance* other)
{
    const GameValue area = Game_Var(self, VAR_map_string_temp);
    // Several tables can answer to one letter: "t" gets its gimmicks, then its gem trail, then its
    // enemies, made in that order.
    StageController_RunPass(self, other, STAGE05_GIMMICKS_BEFORE_CELL, area);
    if (StoryScene_InCell(STAGE05_GIMMICK_CELL.column, STAGE05_GIMMICK_CELL.row))
        StageController_Make(self, other, STAGE05_GIMMICKS_CELL_16_3);
    StageController_RunPass(self, other, STAGE05_GIMMICKS_AFTER_CELL, area);
    // Area "C" has a row in none of the letter tables, so what it holds comes from the two lists
    // below.
    const bool arena = area == GameValue("C");
    if (arena) StageController_Make(self, other, STAGE05_BACKDROP_C);
    if (arena) StageController_Make(self, other, STAGE05_ARENA_C);
    if (StoryScene_InCell(STAGE05_TRAIL_CELL.column, STAGE05_TRAIL_CELL.row))
        StageController_Make(self, other, STAGE05_TRAIL_CELL_9_6);
    StageController_RunPass(self, other, STAGE05_TRAILS, area);
    StageController_RunPass(self, other, STAGE05_ENEMIES, area);
    // This has to follow the enemy pass, which makes the 0_2g: run earlier, just after the
    // clean-up, the existence test would fail and fake_number would not be set.
    for (const Stage05Disguise& disguise : STAGE05_DISGUISES)
        if (area == GameValue(disguise.letter) && Game_Exists(self, other, OBJ_QVenemy_0_2g))
            Game_SetVarOn(Game_Object(OBJ_QVenemy_0_2g), VAR_fake_number, disguise.frame);
}

// ---- Every step -----------------------------------------------------------------------------

constexpr double STAGE05_VIEW_W = 640;
// Petals: from the third counted step, in row 1 of the pause map from column 11 to 17; a
// burst of 20 over the view on arrival, then one just above the view whenever the timer
// reaches 1 (it then restarts from -25).
constexpr double STAGE05_PETAL_FIRST_COUNT = 3;
// Cells are tested here, not area letters, so petals can start or end without an area change.
constexpr double STAGE05_PETAL_ROW = 1;
constexpr double STAGE05_PETAL_FIRST_COLUMN = 11;
constexpr double STAGE05_PETAL_LAST_COLUMN = 17;
constexpr int STAGE05_PETAL_BURST = 20;
// A burst petal starts at least 30 pixels above the bottom of the 360 pixel view; falling about
// 0.75 a step, it has some 40 steps or more before it is destroyed.
constexpr double STAGE05_PETAL_BURST_H = 330;
constexpr double STAGE05_PETAL_ABOVE = 5;
constexpr double STAGE05_PETAL_DEPTH = 110;
// The timer climbs from -25 to 1 in 26 steps at slow_speed 1, so that is the gap between two
// single petals.
constexpr double STAGE05_PETAL_AGAIN = -25;
// Low clouds: one every 20 steps at normal speed, 280 pixels below the view's top, outside "x".
constexpr double STAGE05_CLOUD_EVERY = 20;
constexpr double STAGE05_CLOUD_Y = 280;
// The boss arena of area "C" locks the view once the player is this far in.
constexpr double STAGE05_ARENA_X = 5584;

// Draws a real number, not a whole one, from 0 to high.
GameValue Stage05Random(CInstance* self, CInstance* other, double high)
{
    return Game_Call(self, other, FN_random_range, 0, high);
}
// The caller picks the height; x is drawn over the view's width at the moment of the call, so the
// petal starts where the view is now.
void Stage05Petal(CInstance* self, CInstance* other, const GameValue& y)
{
    const GameValue x = Game_HudViewX() + Stage05Random(self, other, STAGE05_VIEW_W);
    Game_Make(self, other, x, y, STAGE05_PETAL_DEPTH, OBJ_stage05_sakura_ob);
}

// The petal cells' petals, and their removal anywhere else (without a pause map: no cell).
void Stage05Petals(CInstance* self, CInstance* other)
{
    // With no OBJ_scroll both read 0; column 0 is below 11, so this counts as outside the petal
    // cells.
    const GameValue column = Game_FirstVarOr(OBJ_scroll, VAR_map_point_x, 0);
    const GameValue row = Game_FirstVarOr(OBJ_scroll, VAR_map_point_y, 0);
    if (!(column >= GameValue(STAGE05_PETAL_FIRST_COLUMN) && column <= GameValue(STAGE05_PETAL_LAST_COLUMN) &&
          row == GameValue(STAGE05_PETAL_ROW)))
    {
        // Given an object, instance_destroy removes all its instances. This runs in each step
        // outside the cells and has nothing to do once no petal is left.
        Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_stage05_sakura_ob));
        // Clearing this makes the next arrival in a petal cell start with a new burst.
        // sakura_count is not cleared, so the single petals pick up their wait where it was.
        Game_Var(self, VAR_sakura_first) = 0;
        return;
    }
    // sakura_first lets the burst run once per arrival; without it 20 petals would be added in
    // each step.
    if (!Game_Var(self, VAR_sakura_first).Bool())
    {
        for (int i = 0; i < STAGE05_PETAL_BURST; ++i)
        {
            const GameValue x = Game_HudViewX() + Stage05Random(self, other, STAGE05_VIEW_W);
            const GameValue y = Game_HudViewY() + Stage05Random(self, other, STAGE05_PETAL_BURST_H);
            Game_Make(self, other, x, y, STAGE05_PETAL_DEPTH, OBJ_stage05_sakura_ob);
        }
        Game_Var(self, VAR_sakura_first) = 1;
    }
    // In the first burst step the timer goes from 0 to 1 at slow_speed 1, so a single petal joins
    // the 20 at once.
    Game_Var(self, VAR_sakura_count) += GameValue(1) * Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_sakura_count) >= GameValue(1))
    {
        Stage05Petal(self, other, Game_HudViewY() - STAGE05_PETAL_ABOVE);
        Game_Var(self, VAR_sakura_count) = STAGE05_PETAL_AGAIN;
    }
}

void Stage05Clouds(CInstance* self, CInstance* other)
{
    // slow_speed feeds the timer, so at 0.5 a cloud comes every 40 steps. The timer stands still
    // in area "x" and while the world is stopped, since the step event then skips this call.
    Game_Var(self, VAR_cloud_count2) += GameValue(1) * Game_Global(VAR_slow_speed);
    if (!(Game_Var(self, VAR_cloud_count2) >= GameValue(STAGE05_CLOUD_EVERY))) return;
    Game_Var(self, VAR_cloud_count2) = 0;
    // The id of the new cloud is kept so that under_mode is set on this one only, not on clouds
    // already in the room.
    const int32_t cloud = StageController_Cloud(self, other, STAGE05_CLOUD_Y);
    Game_SetVarOn(cloud, VAR_under_mode, 1);
}

// Area "C" with its boss present and the player far enough in: the view eases to the point
// the arena scene moves instead of following the player, and before the scene has begun the
// player's own buttons are ignored. Time stop or not.
void Stage05ArenaLock(CInstance* self, CInstance* other)
{
    // The step event runs this before Stage05ArenaScene, so in the step in which the player first
    // crosses 5584 ivent_bool00 is still 0 and ignore_A gets set; the scene then sets ivent_bool00
    // to 1 and later steps leave ignore_A alone.
    if (Game_Var(self, VAR_map_string_temp) != GameValue("C")) return;
    if (!Game_Exists(self, other, OBJ_QVenemy_0_0a)) return;
    if (!(Player_X() >= GameValue(STAGE05_ARENA_X))) return;
    // Set anew in each step in which the three tests hold; this function does not put it back to 0
    // when they stop holding.
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_scroll_mode, 1);
    if (!Game_Var(self, VAR_ivent_bool00).Bool()) Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 1);
}

// The counter by which the pause map sways the view: it stands still in the player's time stop.
void Stage05Round(CInstance* self)
{
    // The test is on the player's own pause and not on StageController_Stopped, which is what
    // holds back the petals and clouds.
    if (Game_VarOf(Game_Object(OBJ_player), VAR_pause).Bool()) return;
    Game_Var(self, VAR_stage05_round) += GameValue(1) * Game_Global(VAR_slow_speed);
}
// ---- The scenes --------------------------------------------------------------------------------

// `notsave` once area "C"'s fight, and once its second phase, has started.
constexpr int STAGE05_FIGHT = 7;
constexpr int STAGE05_SECOND_FIGHT = 8;
// Area "C": the pan's end, the boss's looks on the way, the dialogue's count.
constexpr double STAGE05_PAN_END = 5760;
// The pan moves 1 pixel a step, so the boss turns 60 steps before it ends at 5760.
constexpr double STAGE05_PAN_TURN = 5700;
constexpr int STAGE05_BOSS_WAKES = 608;
constexpr int STAGE05_BOSS_TURNS = 609;
// The count begins in the step after the view target has reached 5760, so the dialogue opens 30
// steps after the target stops.
constexpr int STAGE05_DIALOGUE_AT = 30;
// The fight caption: at the view's centre, in front, turning from 15 flaps away, for 60 steps.
constexpr double STAGE05_CAPTION_DX = 320;
constexpr double STAGE05_CAPTION_DY = 180;
constexpr double STAGE05_CAPTION_DEPTH = -1000;
constexpr int STAGE05_CAPTION_LEN = 15;
constexpr int STAGE05_CAPTION_TIMER = 60;
// Area "+": the dialogue's count and the count the scene's end starts the room again from.
constexpr int STAGE05_ARRIVAL_DIALOGUE_AT = 60;
constexpr int STAGE05_ARRIVAL_COUNT = 10;

// Area "i": the player comes down to y 2016; the robot comes at (3520, 1936); the walk to the
// meeting point x 3614 starts after 40 grounded steps and ends strictly between 3609 and 3619.
constexpr double STAGE05_SHOP_DOWN_Y = 2016;
constexpr double STAGE05_ROBOT_X = 3520;
constexpr double STAGE05_ROBOT_Y = 1936;
constexpr int STAGE05_SHOP_WALK_AFTER = 40;
// The bounds themselves are outside: at x 3609 the player still walks right and at 3619 still
// walks left, so the walk ends less than 5 pixels from 3614.
constexpr double STAGE05_MEET_LEFT = 3609;
constexpr double STAGE05_MEET_RIGHT = 3619;
// Area "o": the walk-in at x 2432, the pan to 2560, the boss at (2688, 2368) and the block that
// closes the room at (1952, 2432).
constexpr double STAGE05_EXTRA_WALK_X = 2432;
// The pan goes 1 pixel a step; the boss appears in the first step that finds the view target
// already at 2560.
constexpr double STAGE05_EXTRA_PAN_END = 2560;
constexpr double STAGE05_EXTRA_BOSS_X = 2688;
constexpr double STAGE05_EXTRA_BOSS_Y = 2368;
constexpr double STAGE05_EXTRA_BLOCK_X = 1952;
constexpr double STAGE05_EXTRA_BLOCK_Y = 2432;
constexpr double STAGE05_BLOCK_DEPTH = 100;

// True from 7 to 8, ends included. The fight's start writes 7, so this also holds from then on in
// a first fight and not just in a retry; ivent_bool00c keeps that from starting the fight a second
// time.
bool Stage05FightMarked()
{
    const GameValue& notsave = Game_Global(VAR_notsave);
    return notsave >= GameValue(STAGE05_FIGHT) && notsave <= GameValue(STAGE05_SECOND_FIGHT);
}

// Block 1: area "C"'s boss scene, with the arena lock's test: the opening, the pan into the
// arena, the dialogue (skipped in a retried fight) and the fight's start.
void Stage05ArenaScene(CInstance* self, CInstance* other)
{
    // The boss is the condition for the whole scene: once it is gone nothing below runs, whatever
    // the flags say.
    if (Game_Var(self, VAR_map_string_temp) != GameValue("C") || !Game_Exists(self, other, OBJ_QVenemy_0_0a))
        return;
    if (Player_X() >= GameValue(STAGE05_ARENA_X))
    {
        // Runs in the first step past the line only, as ivent_bool00 turns 1 just below.
        if (StoryScene_Is(self, VAR_ivent_bool00, 0))
        {
            StoryScene_Music("1");
            StoryScene_Set(OBJ_QVenemy_0_0a, VAR_sprite_anim, STAGE05_BOSS_WAKES);
        }
        // Once this is set the scene goes on even if the player steps back behind 5584; the arena
        // lock, in contrast, is not renewed there.
        Game_Var(self, VAR_ivent_bool00) = 1;
    }
    if (StoryScene_Is(self, VAR_ivent_bool00, 1))
    {
        // The view target kept in OBJ_scroll is itself the progress of the pan, so there is no
        // separate counter. It starts from whatever target the view had: from 5600 the pan takes
        // 160 steps.
        const GameValue target = StoryScene_Read(OBJ_scroll, VAR_v_scrollx);
        if (target < GameValue(STAGE05_PAN_END))
        {
            StoryScene_Set(OBJ_scroll, VAR_v_scrollx, target + 1);
            // The test for 608 makes this happen once: after the change sprite_anim is 609 and the
            // test fails. A boss that has been given another animation in the meantime is left
            // alone.
            if (target + 1 >= GameValue(STAGE05_PAN_TURN) &&
                StoryScene_Read(OBJ_QVenemy_0_0a, VAR_sprite_anim) == GameValue(STAGE05_BOSS_WAKES))
                StoryScene_Set(OBJ_QVenemy_0_0a, VAR_sprite_anim, STAGE05_BOSS_TURNS);
        }
        else
            Game_Var(self, VAR_ivent_bool00a) += 1;
        // The count keeps growing past 30, so the equality passes and the dialogue is opened once.
        if (StoryScene_Is(self, VAR_ivent_bool00a, STAGE05_DIALOGUE_AT))
        {
            if (!Stage05FightMarked())
            {
                StoryScene_Message(self, other, "#s61");
                StoryScene_Music("ivent02");
            }
            else
                Game_Var(self, VAR_ivent_bool00b) = 1;
        }
        // A marked fight is taken here without waiting for the count: the step in which the player
        // crosses 5584 already goes on to start the fight, and the boss camera takes the view over
        // from the pan. A first fight waits for the end of "#s61".
        if (StoryScene_Ended(self, other, "#s61") || Stage05FightMarked())
            Game_Var(self, VAR_ivent_bool00b) = 1;
    }
    // Nothing in this scene sets ivent_bool00b back, so it is ivent_bool00c that makes this block
    // run once.
    if (StoryScene_Is(self, VAR_ivent_bool00b, 1) && StoryScene_Is(self, VAR_ivent_bool00c, 0))
    {
        // This is the switch the mist in stage05_scenery.cpp reads for its colour and its
        // lightning; set any earlier, both would start during the dialogue.
        StoryScene_Set(OBJ_gauge, VAR_boss_mode, 1);
        SplitFlap_Make(self, other, Game_HudViewX() + STAGE05_CAPTION_DX,
                       Game_HudViewY() + STAGE05_CAPTION_DY, STAGE05_CAPTION_DEPTH, OBJ_patapata_anim_j,
                       Game_Global(VAR_steam_china) ? "开始" : "開始", STAGE05_CAPTION_LEN,
                       STAGE05_CAPTION_TIMER);
        StoryScene_Music("boss07");
        StoryScene_Set(OBJ_gauge, VAR_audio_name_true, 1);
        // A retry of the second phase keeps its 8; other values become 7. Writing 7 without the
        // test would turn such a retry's mark back into that of the first phase.
        if (Game_Global(VAR_notsave) != GameValue(STAGE05_SECOND_FIGHT))
            Game_Global(VAR_notsave) = STAGE05_FIGHT;
        // Stage05BossCamera runs after this in the same step and acts on camera_vs, so the view
        // target goes straight from the pan to the midpoint of player and boss.
        StoryScene_Set(OBJ_QVenemy_0_0a, VAR_camera_vs, 1);
        StoryScene_Lock(false);
        Game_Var(self, VAR_ivent_bool00c) = 1;
    }
}

// Block 2: the view between the player and each boss that asks for it, the player held inside.
void Stage05BossCamera(CInstance* self, CInstance* other)
{
    // Each boss that asks writes the same view target, so with two of them asking the later one in
    // this list decides.
    for (GameObject boss : {OBJ_QVenemy_0_0a, OBJ_QVenemy_0_1a, OBJ_QVenemy_0_3a})
    {
        // The existence test comes first and prevents reading camera_vs from a boss that is not
        // there.
        if (!Game_Exists(self, other, boss) || !StoryScene_Read(boss, VAR_camera_vs).Bool()) continue;
        const GameValue x = Game_BuiltinOf(Game_Object(boss), BV_x);
        // With the player at 5600 and the boss at 5936 the target is 5768.
        StoryScene_Set(OBJ_scroll, VAR_v_scrollx, (Player_X() + x) / 2);
        StoryScene_Set(OBJ_scroll, VAR_wall_mode, 1);
    }
}

// Block 3: the arrival scene, only in a stay that starts in area "+"; anywhere else its flag is
// set at once and it never plays.
void Stage05Arrival(CInstance* self, CInstance* other)
{
    const bool inPlus = Game_Var(self, VAR_map_string_temp) == GameValue("+");
    if (inPlus && !StageController_Flag(STAGE05_ARRIVAL_FLAG))
    {
        // Set and tested in the same step, so the count in ivent_bool01a starts with the first
        // step in "+". The dialogue opens at 60, and once, because the count goes on.
        Game_Var(self, VAR_ivent_bool01) = 1;
        StoryScene_Lock(true);
        if (StoryScene_Is(self, VAR_ivent_bool01, 1))
        {
            Game_Var(self, VAR_ivent_bool01a) += 1;
            if (StoryScene_Is(self, VAR_ivent_bool01a, STAGE05_ARRIVAL_DIALOGUE_AT))
                StoryScene_Message(self, other, "#s59");
        }
        // The flag closes the scene: with it set, the outer test fails from the next step on and
        // the lock is not renewed.
        if (StoryScene_Ended(self, other, "#s59"))
        {
            // The 60 steps and the dialogue have carried the count beyond 10, where the music
            // starts. Set back to 10, it is met by Stage05TitleAndMusic later in this same step,
            // before the next step adds 1.
            Game_Var(self, VAR_room_count) = STAGE05_ARRIVAL_COUNT;
            StageController_SetFlag(STAGE05_ARRIVAL_FLAG);
            StoryScene_Lock(false);
        }
    }
    if (!inPlus && !StageController_Flag(STAGE05_ARRIVAL_FLAG)) StageController_SetFlag(STAGE05_ARRIVAL_FLAG);
}

// Block 4: the shopkeeper scene of area "i": the player comes down, the robot brings the
// shopkeeper, the player is walked to the meeting point and turned to face her, the talk, and
// the controls back once the robot has gone.
void Stage05Shopkeeper(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_map_string_temp) != GameValue("i") || StageController_Flag(STAGE05_SHOP_FLAG))
        return;
    const int32_t player = Game_Object(OBJ_player);
    // ivent_bool02 is the first stage: until the player has come down nothing else in the scene
    // runs, and the counting starts in the step after.
    if (StoryScene_Is(self, VAR_ivent_bool02, 0))
    {
        if (Game_BuiltinOf(player, BV_y) >= GameValue(STAGE05_SHOP_DOWN_Y))
        {
            StoryScene_Lock(true);
            Game_Var(self, VAR_ivent_bool02) = 1;
            StoryScene_Music("1");
        }
        return;
    }
    // Counts only steps in which ground_D is 0, so the count waits while the player is in the air
    // and the walk does not start in mid-fall.
    if (Game_VarOf(player, VAR_ground_D) == GameValue(0)) Game_Var(self, VAR_ivent_bool02a) += 1;
    // The first counted step brings the robot, 10 deeper than OBJ_player_vision, so that it is
    // drawn behind it.
    if (StoryScene_Is(self, VAR_ivent_bool02a, 1))
        Game_Make(self, other, STAGE05_ROBOT_X, STAGE05_ROBOT_Y,
                  Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_depth) + 10,
                  OBJ_tesvi_stage05_ivent_robo);
    // The shopkeeper's object is not there at first, so its existence is tested before landing is
    // read from it. ivent_bool02c turns 1 when the talk ends and keeps "#s60" from being asked for
    // after that.
    if (StoryScene_Is(self, VAR_ivent_bool02c, 0) && Game_Exists(self, other, OBJ_tesvi_stage05_ivent) &&
        StoryScene_Read(OBJ_tesvi_stage05_ivent, VAR_landing).Bool())
    {
        StoryScene_Message(self, other, "#s60");
        StoryScene_Music("ivent08");
    }
    // From 40 on this runs in each step beside the talk: walking and dialogue do not wait for each
    // other.
    if (Game_Var(self, VAR_ivent_bool02a) >= GameValue(STAGE05_SHOP_WALK_AFTER))
    {
        const GameValue x = Game_BuiltinOf(player, BV_x);
        // ivent_bool02b is 0 until the meeting point has been reached once. After that no more
        // walking is asked for, even if x leaves the range.
        if (StoryScene_Is(self, VAR_ivent_bool02b, 0))
        {
            // The walk works through the input object's button variables and not by moving the
            // player's x.
            if (x <= GameValue(STAGE05_MEET_LEFT)) StoryScene_Set(OBJ_input_task, VAR_v_button_right, 1);
            if (x >= GameValue(STAGE05_MEET_RIGHT)) StoryScene_Set(OBJ_input_task, VAR_v_button_left, 1);
        }
        if (x > GameValue(STAGE05_MEET_LEFT) && x < GameValue(STAGE05_MEET_RIGHT))
        {
            Game_Var(self, VAR_ivent_bool02b) = 1;
            // player_dir 1 is the side away from her: a press to the left turns the player round,
            // and it is repeated while the player stands in the range until player_dir changes.
            if (Game_VarOf(player, VAR_player_dir) == GameValue(1))
                StoryScene_Set(OBJ_input_task, VAR_v_button_left, 1);
        }
    }
    if (StoryScene_Ended(self, other, "#s60"))
    {
        StoryScene_Music("0");
        Game_Var(self, VAR_ivent_bool02c) = 1;
        StoryScene_Set(OBJ_tesvi_stage05_ivent, VAR_back_on, 1);
    }
    // The robot is also absent before it first comes, so its absence alone would end the scene too
    // soon; ivent_bool02c says that the talk is over.
    if (StoryScene_Is(self, VAR_ivent_bool02c, 1) && !Game_Exists(self, other, OBJ_tesvi_stage05_ivent_robo))
    {
        StoryScene_Music("bgm05");
        StageController_SetFlag(STAGE05_SHOP_FLAG);
        StoryScene_Lock(false);
    }
}

// Block 6: the extra boss of area "o", while the game's switch allows it: the area's enemies and
// item go in every step until the boss is called; the player walks in, the view pans right and
// the boss and the block that closes the room appear once.
void Stage05ExtraBoss(CInstance* self, CInstance* other)
{
    // plus_alpha 0 turns the extra boss off altogether, and the enemies of "o" then stay.
    if (Game_Global(VAR_plus_alpha) == GameValue(0)) return;
    if (Game_Var(self, VAR_map_string_temp) != GameValue("o") ||
        StageController_Flag(STAGE05_EXTRA_BOSS_FLAG))
        return;
    // The enemy pass of an area change has made these earlier in the same step, so they are gone
    // before the step ends. After the boss has been called the test above returns first, and a
    // later entry into "o" keeps its enemies.
    for (GameObject kind : {OBJ_QVenemy_0_2a, OBJ_QVenemy_0_00, OBJ_QVitem_0_95})
        Game_Call(self, other, FN_instance_destroy, Game_Object(kind));
    if (StoryScene_Is(self, VAR_ivent_bool04a, 0))
    {
        if (Player_X() >= GameValue(STAGE05_EXTRA_WALK_X))
        {
            // The wait ends here: the pan goes on whether or not the player stays beyond 2432. The
            // return below leaves its first pixel to the next step.
            Game_Var(self, VAR_ivent_bool04a) = 1;
            StoryScene_Set(OBJ_scroll, VAR_scroll_mode, 1);
            StoryScene_Lock(true);
            StoryScene_Music("1");
        }
        return;
    }
    // As in the arena scene, the view target itself is the progress of the pan: 1 pixel a step
    // until 2560, and while it is short of that the return keeps the boss from being made.
    const GameValue target = StoryScene_Read(OBJ_scroll, VAR_v_scrollx);
    if (target < GameValue(STAGE05_EXTRA_PAN_END))
    {
        StoryScene_Set(OBJ_scroll, VAR_v_scrollx, target + 1);
        return;
    }
    // The flag set below makes this part run once; this test adds that no second boss is made
    // while one is in the room.
    if (Game_Exists(self, other, OBJ_QVenemy_0_3a)) return;
    // 10 deeper than the player, so the boss is drawn behind.
    Game_Make(self, other, STAGE05_EXTRA_BOSS_X, STAGE05_EXTRA_BOSS_Y,
              Game_BuiltinOf(Game_Object(OBJ_player), BV_depth) + 10, OBJ_QVenemy_0_3a);
    StageController_SetFlag(STAGE05_EXTRA_BOSS_FLAG);
    const int32_t block = Game_Make(self, other, STAGE05_EXTRA_BLOCK_X, STAGE05_EXTRA_BLOCK_Y,
                                    STAGE05_BLOCK_DEPTH, OBJ_boss_brock_ob);
    // A scale of -1 mirrors the block about its origin, so it reaches to the other side of x 1952
    // than an unmirrored one would.
    Game_SetBuiltinOn(block, BV_image_xscale, -1);
}

// Block 7: once the arrival is behind, the stage title (until a stay has lasted 300 steps) and
// the stage music at step 10.
void Stage05TitleAndMusic(CInstance* self, CInstance* other)
{
    // Stage05Arrival sets the flag earlier in the step, so in a stay that starts outside "+" this
    // test passes from the first step on.
    if (!StageController_Flag(STAGE05_ARRIVAL_FLAG)) return;
    StageController_Title(self, other, STAGE05);
    StageController_Music(self, STAGE05);
}
} // namespace

void psl_Object_stage05_task_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_room_count) = 0;
    // Taken from STAGE05 rather than written out here, so that the start cell has one source.
    Game_Var(self, VAR_stage_start_x) = STAGE05.startColumn;
    Game_Var(self, VAR_stage_start_y) = STAGE05.startRow;
    for (GameVariable flag : STAGE05.sceneFlags)
        Game_Var(self, flag) = 0;
    Game_Var(self, VAR_stage05_round) = 0;
    Game_Var(self, VAR_cloud_count2) = 0;
    Game_Var(self, VAR_map_string_temp) = "";
    Game_Var(self, VAR_map_change) = 0;
    Game_SetBuiltin(self, BV_depth, 0);
    // Every start of the room begins with the gates in state 0.
    Game_Global(VAR_w_or_b) = 0;
    Game_Var(self, VAR_white_count) = 0;
    Game_Var(self, VAR_sakura_count) = 0;
    Game_Var(self, VAR_sakura_first) = 0;
}

void psl_Object_stage05_task_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // When this returns false nothing else runs: neither the count nor the scenes move on in that
    // step.
    if (!StageController_Enter(self, other, STAGE05)) return;
    // The filling has to come after the clean-up done through StageController_Enter, which would
    // otherwise destroy what was just made, as the same kinds are on its list.
    if (Game_Var(self, VAR_map_change) == GameValue(1)) Stage05EnterArea(self, other);
    // Counted before the tests that read it: the first step that gets here sees 1, so the petals
    // can start in the third.
    Game_Var(self, VAR_room_count) += 1;
    // Asked once, so that petals and clouds agree within a step. The calls to the scenes below do
    // not depend on it.
    const bool stopped = StageController_Stopped(self, other);
    if (!stopped && Game_Var(self, VAR_room_count) >= GameValue(STAGE05_PETAL_FIRST_COUNT))
        Stage05Petals(self, other);
    if (Game_Var(self, VAR_map_string_temp) != GameValue("x") && !stopped) Stage05Clouds(self, other);
    // The order of these calls matters. The lock reads ivent_bool00 before the scene sets it; the
    // boss camera overwrites the pan's view target; the arrival sets the flag and the count that
    // the title and music read near the end of the step.
    Stage05ArenaLock(self, other);
    Stage05ArenaScene(self, other);
    Stage05BossCamera(self, other);
    Stage05Arrival(self, other);
    Stage05Shopkeeper(self, other);
    Stage05_ClosingScene(self, other);
    Stage05ExtraBoss(self, other);
    Stage05TitleAndMusic(self, other);
    // Called whatever stopped says, since the function has its own test.
    Stage05Round(self);
}

GAME_PRECREATE_INHERITED(stage05_task)
