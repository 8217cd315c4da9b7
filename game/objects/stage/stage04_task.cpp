// Stage 04's controller: the stage-controller frame with this stage's values. On every change
// of the pause map's letter it clears 35 kinds, then makes the new area's enemies, the boss
// arena's set pieces (area "x") and the areas' mechanisms (orb pairs, moving platforms, hazard
// rows, blade hubs and water, each with its settings); outside the boss arena it sends two
// streams of clouds across the view; it counts its steps; then it runs the scenes: the arena's
// entry (walk-in, dialogues, the figure on the throne, the first fight), two dialogue-line
// triggers, the second fight, the fight camera, the end scene that leads to the ending room,
// the white backdrop's removal, area "d"'s story event, the title, the music and two exits.
// Its draw-begin pins the backdrop to the view and moves the far tiles at a fifth of the
// view's position.
#include "game/shapes/HudViewCorner.h"
#include "game/shapes/SplitFlap.h"
#include "game/shapes/StageController.h"
#include "game/shapes/StoryScene.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// ---- The first pass: enemies ------------------------------------------------------------------

constexpr double STAGE04_ENEMY_DEPTH = 500;
constexpr StageMake Stage04Enemy(GameObject object, double x, double y)
{
    return {object, x, y, STAGE04_ENEMY_DEPTH, {}};
}

constexpr StageMake STAGE04_ENEMIES_B[] = {
    Stage04Enemy(OBJ_QVenemy_0_87, 2384, 3368), Stage04Enemy(OBJ_QVenemy_0_87, 2096, 3592),
    Stage04Enemy(OBJ_QVenemy_0_87, 2240, 3824), Stage04Enemy(OBJ_QVenemy_0_93, 2192, 3360),
    Stage04Enemy(OBJ_QVenemy_0_93, 2352, 3552), Stage04Enemy(OBJ_QVenemy_0_93, 2192, 3616),
    Stage04Enemy(OBJ_QVenemy_0_93, 2352, 3808),
};
constexpr StageMake STAGE04_ENEMIES_C[] = {
    Stage04Enemy(OBJ_QVenemy_0_93, 784, 3488),  Stage04Enemy(OBJ_QVenemy_0_93, 976, 3488),
    Stage04Enemy(OBJ_QVenemy_0_93, 1056, 3488), Stage04Enemy(OBJ_QVenemy_0_85r, 816, 3136),
    Stage04Enemy(OBJ_QVenemy_0_85r, 816, 2752),
};
constexpr StageMake STAGE04_ENEMIES_F[] = {
    Stage04Enemy(OBJ_QVenemy_0_90, 960, 2336),
    Stage04Enemy(OBJ_QVenemy_0_90, 960, 2000),
};
constexpr StageMake STAGE04_ENEMIES_G[] = {
    Stage04Enemy(OBJ_QVenemy_0_11, 2560, 1896),  Stage04Enemy(OBJ_QVenemy_0_11, 3136, 1896),
    Stage04Enemy(OBJ_QVenemy_0_88, 1696, 1976),  Stage04Enemy(OBJ_QVenemy_0_88, 2272, 1976),
    Stage04Enemy(OBJ_QVenemy_0_50, 1976, 2080),  Stage04Enemy(OBJ_QVenemy_0_50, 2552, 2080),
    Stage04Enemy(OBJ_QVenemy_0_88, 2848, 1976),  Stage04Enemy(OBJ_QVenemy_0_88, 3424, 1976),
    Stage04Enemy(OBJ_QVenemy_0_50, 3136, 2080),  Stage04Enemy(OBJ_QVenemy_0_85l, 2272, 2080),
    Stage04Enemy(OBJ_QVenemy_0_85l, 2848, 2080), Stage04Enemy(OBJ_QVenemy_0_84, 3136, 1976),
    Stage04Enemy(OBJ_QVenemy_0_84, 3424, 2072),
};
constexpr StageMake STAGE04_ENEMIES_H[] = {
    Stage04Enemy(OBJ_collision_viewout, 4096, 2080), Stage04Enemy(OBJ_collision_viewout, 4128, 2080),
    Stage04Enemy(OBJ_collision_viewout, 4160, 2080), Stage04Enemy(OBJ_collision_viewout, 4192, 2080),
    Stage04Enemy(OBJ_QVenemy_0_85l, 4328, 2080),     Stage04Enemy(OBJ_QVenemy_0_81, 4112, 1896),
    Stage04Enemy(OBJ_QVenemy_0_81, 4208, 1792),      Stage04Enemy(OBJ_QVenemy_0_87, 4112, 1792),
    Stage04Enemy(OBJ_QVenemy_0_87, 4208, 1896),
};
constexpr StageMake STAGE04_ENEMIES_I[] = {
    Stage04Enemy(OBJ_collision_viewout, 4960, 1632),
    Stage04Enemy(OBJ_collision_viewout, 4960, 1696),
    Stage04Enemy(OBJ_QVenemy_0_85l, 4896, 1536),
    Stage04Enemy(OBJ_QVenemy_0_85r, 5344, 1536),
};
constexpr StageMake STAGE04_ENEMIES_J[] = {
    Stage04Enemy(OBJ_collision_viewout, 6016, 2080), Stage04Enemy(OBJ_collision_viewout, 6048, 2080),
    Stage04Enemy(OBJ_collision_viewout, 6080, 2080), Stage04Enemy(OBJ_collision_viewout, 6112, 2080),
    Stage04Enemy(OBJ_QVenemy_0_93, 5992, 2080),      Stage04Enemy(OBJ_QVenemy_0_93, 6088, 2048),
    Stage04Enemy(OBJ_QVenemy_0_93, 6216, 2080),      Stage04Enemy(OBJ_QVenemy_0_84, 6080, 1744),
};
constexpr StageMake STAGE04_ENEMIES_M[] = {
    Stage04Enemy(OBJ_collision_viewout, 6624, 1728), Stage04Enemy(OBJ_collision_viewout, 6656, 1728),
    Stage04Enemy(OBJ_collision_viewout, 6688, 1728), Stage04Enemy(OBJ_collision_viewout, 6720, 1728),
    Stage04Enemy(OBJ_collision_viewout, 6752, 1728), Stage04Enemy(OBJ_collision_viewout, 6784, 1728),
    Stage04Enemy(OBJ_QVenemy_0_93, 6600, 1728),      Stage04Enemy(OBJ_QVenemy_0_93, 6736, 1696),
    Stage04Enemy(OBJ_QVenemy_0_93, 6768, 1728),      Stage04Enemy(OBJ_QVenemy_0_90, 6720, 1616),
    Stage04Enemy(OBJ_QVenemy_0_81, 6640, 1296),      Stage04Enemy(OBJ_QVenemy_0_81, 6800, 1296),
    Stage04Enemy(OBJ_QVenemy_0_81, 6720, 1248),
};
constexpr StageMake STAGE04_ENEMIES_O[] = {
    Stage04Enemy(OBJ_QVenemy_0_88, 5984, 1248),  Stage04Enemy(OBJ_QVenemy_0_88, 5536, 1248),
    Stage04Enemy(OBJ_QVenemy_0_93, 6152, 1376),  Stage04Enemy(OBJ_QVenemy_0_93, 5672, 1376),
    Stage04Enemy(OBJ_QVenemy_0_85r, 5760, 1152),
};
constexpr StageMake STAGE04_ENEMIES_P[] = {
    Stage04Enemy(OBJ_QVenemy_0_50, 4800, 1344),
    Stage04Enemy(OBJ_QVenemy_0_88, 4800, 888),
    Stage04Enemy(OBJ_QVenemy_0_85l, 4864, 1056),
};
constexpr StageMake STAGE04_ENEMIES_R[] = {
    Stage04Enemy(OBJ_QVenemy_0_90, 3344, 1536),
    Stage04Enemy(OBJ_QVenemy_0_90, 3056, 1536),
    Stage04Enemy(OBJ_QVenemy_0_85r, 3304, 1248),
    Stage04Enemy(OBJ_QVenemy_0_85l, 3104, 1248),
};
constexpr StageMake STAGE04_ENEMIES_S[] = {
    Stage04Enemy(OBJ_QVenemy_0_90, 2144, 1200), Stage04Enemy(OBJ_QVenemy_0_90, 1696, 1200),
    Stage04Enemy(OBJ_QVenemy_0_27, 2304, 1480), Stage04Enemy(OBJ_QVenemy_0_27, 2352, 1448),
    Stage04Enemy(OBJ_QVenemy_0_27, 1536, 1464), Stage04Enemy(OBJ_QVenemy_0_27, 1488, 1424),
    Stage04Enemy(OBJ_QVenemy_0_27, 2240, 1640), Stage04Enemy(OBJ_QVenemy_0_27, 2184, 1592),
};
constexpr StageMake STAGE04_ENEMIES_U[] = {
    Stage04Enemy(OBJ_QVenemy_0_49, 3576, 680), Stage04Enemy(OBJ_QVenemy_0_49, 3648, 624),
    Stage04Enemy(OBJ_QVenemy_0_49, 3520, 552), Stage04Enemy(OBJ_QVenemy_0_49, 4104, 832),
    Stage04Enemy(OBJ_QVenemy_0_49, 4168, 744), Stage04Enemy(OBJ_QVenemy_0_49, 4088, 704),
    Stage04Enemy(OBJ_QVenemy_0_93, 3888, 736), Stage04Enemy(OBJ_QVenemy_0_93, 3792, 704),
    Stage04Enemy(OBJ_QVenemy_0_50, 3568, 992),
};
constexpr StageMake STAGE04_ENEMIES_V[] = {
    Stage04Enemy(OBJ_QVenemy_0_50, 2880, 992),
    Stage04Enemy(OBJ_QVenemy_0_85r, 2560, 960),
};
constexpr StageMake STAGE04_ENEMIES_Y[] = {
    Stage04Enemy(OBJ_QVenemy_0_50, 1600, 992),
    Stage04Enemy(OBJ_QVenemy_0_81, 1544, 888),
    Stage04Enemy(OBJ_QVenemy_0_84, 1656, 888),
    Stage04Enemy(OBJ_QVenemy_0_85r, 1280, 960),
};
// Area "x" (the boss arena) and area "d" have blocks of their own, below: the arena's last
// pieces stand at the view corner and the orbs of "d" carry lists.
constexpr StageArea STAGE04_ENEMY_PASS[] = {
    {"b", STAGE04_ENEMIES_B}, {"c", STAGE04_ENEMIES_C}, {"f", STAGE04_ENEMIES_F}, {"g", STAGE04_ENEMIES_G},
    {"h", STAGE04_ENEMIES_H}, {"i", STAGE04_ENEMIES_I}, {"j", STAGE04_ENEMIES_J}, {"m", STAGE04_ENEMIES_M},
    {"o", STAGE04_ENEMIES_O}, {"p", STAGE04_ENEMIES_P}, {"r", STAGE04_ENEMIES_R}, {"s", STAGE04_ENEMIES_S},
    {"u", STAGE04_ENEMIES_U}, {"v", STAGE04_ENEMIES_V}, {"y", STAGE04_ENEMIES_Y},
};
constexpr StagePass STAGE04_PASSES[] = {STAGE04_ENEMY_PASS};

// ---- The boss arena's set pieces ---------------------------------------------------------------

constexpr double STAGE04_ARENA_DEPTH = 800;
struct Stage04Piece
{
    GameObject object;
    double x;
    double y;
};
constexpr Stage04Piece STAGE04_ARENA_PIECES[] = {
    {OBJ_stone_ob, 832, 672},  {OBJ_stone_ob, 1056, 672},      {OBJ_stone_ob, 1504, 672},
    {OBJ_stone_ob, 1728, 672}, {OBJ_boss_cloud_ob, 1280, 512}, {OBJ_stone_gyokuza_ob, 1280, 672},
};
// Made at the view corner, after the pieces above.
constexpr GameObject STAGE04_ARENA_LAYERS[] = {OBJ_boss_dark_ob, OBJ_stage04_mist_lastback,
                                               OBJ_stage04_mist_lastback2, OBJ_stage04_mist_back};

void Stage04Arena(CInstance* self, CInstance* other)
{
    for (const Stage04Piece& piece : STAGE04_ARENA_PIECES)
        Game_Make(self, other, piece.x, piece.y, STAGE04_ARENA_DEPTH, piece.object);
    for (GameObject layer : STAGE04_ARENA_LAYERS)
        Game_Make(self, other, Game_HudViewX(), Game_HudViewY(), STAGE04_ARENA_DEPTH, layer);
}

// ---- The mechanisms (area "d", then the second pass) ---------------------------------------------

constexpr double STAGE04_MECHANISM_DEPTH = 400;

// A value set on a mechanism right after it was made: a number, a list of 1, 2 or 4 numbers
// (a new array for that instance), or a built-in variable's number.
struct Stage04Setting
{
    enum class Kind
    {
        None,
        Number,
        List,
        Builtin,
    };
    Kind kind = Kind::None;
    GameVariable variable{};
    GameBuiltinVariable builtin{};
    int count = 0;
    double values[4] = {};
};
constexpr Stage04Setting Stage04Number(GameVariable variable, double value)
{
    return {Stage04Setting::Kind::Number, variable, {}, 1, {value}};
}
constexpr Stage04Setting Stage04List(GameVariable variable, int count, double a, double b = 0, double c = 0,
                                     double d = 0)
{
    return {Stage04Setting::Kind::List, variable, {}, count, {a, b, c, d}};
}

constexpr int STAGE04_MOST_SETTINGS = 5;
struct Stage04Mechanism
{
    GameObject object;
    double x;
    double y;
    Stage04Setting settings[STAGE04_MOST_SETTINGS] = {};
};

// An electric orb: its pair number, its path ([0, 0] in place, else one offset and back), the
// beam's on and off steps (none: the pair's other orb leads; 0: [0], the beam never switches;
// else [n, n]), then the time-stop switch and the switching counter's start where given.
constexpr int STAGE04_NO_BEAM = -1;
constexpr Stage04Mechanism Stage04Orb(double x, double y, int number, double dx, double dy, int beam,
                                      bool nonstop = false, int onCount = 0)
{
    Stage04Mechanism orb{OBJ_QVenemy_a_04, x, y, {}};
    int n = 0;
    orb.settings[n++] = Stage04Number(VAR_obu_number, number);
    orb.settings[n++] = dx == 0 && dy == 0 ? Stage04List(VAR_move_array, 2, 0, 0)
                                           : Stage04List(VAR_move_array, 4, dx, dy, 0, 0);
    if (beam == 0) orb.settings[n++] = Stage04List(VAR_on_off, 1, 0);
    if (beam > 0) orb.settings[n++] = Stage04List(VAR_on_off, 2, beam, beam);
    if (nonstop) orb.settings[n++] = Stage04Number(VAR_nonstop, 1);
    if (onCount != 0) orb.settings[n++] = Stage04Number(VAR_on_count, onCount);
    return orb;
}
// A moving platform: one waypoint offset and back to the start, and a time-stop switch set to 1.
constexpr Stage04Mechanism Stage04Platform(double x, double y, double dx, double dy,
                                           GameVariable switchVar = VAR_nonstop, bool switched = false)
{
    Stage04Mechanism platform{OBJ_move_platform, x, y, {Stage04List(VAR_move_array, 4, dx, dy, 0, 0)}};
    if (switched) platform.settings[1] = Stage04Number(switchVar, 1);
    return platform;
}
// A row of hazard segments `length` segments long, upside down when `flipped`.
constexpr Stage04Mechanism Stage04Row(double x, double y, double length, bool flipped = false)
{
    Stage04Mechanism row{OBJ_QVenemy_a_00, x, y, {Stage04Number(VAR_xscale, length)}};
    if (flipped) row.settings[1] = {Stage04Setting::Kind::Builtin, {}, BV_image_yscale, 1, {-1}};
    return row;
}
// A blade hub: speed, blade count, its time-stop switch set to 1, and the blades' image 1.
constexpr Stage04Mechanism Stage04Hub(double x, double y, double speed, GameVariable switchVar)
{
    return {OBJ_bat_machine_ob,
            x,
            y,
            {Stage04Number(VAR_rot_speed, speed), Stage04Number(VAR_hane_number, 3),
             Stage04Number(switchVar, 1), Stage04Number(VAR_image, 1)}};
}

constexpr Stage04Mechanism STAGE04_MECHANISMS_D[] = {
    Stage04Orb(1920, 2992, 10, 0, 0, 120),
    Stage04Orb(1920, 3136, 11, 0, 0, STAGE04_NO_BEAM),
};
constexpr Stage04Mechanism STAGE04_MECHANISMS_C[] = {
    Stage04Orb(848, 2832, 0, 0, 0, 60),
    Stage04Orb(1072, 2832, 1, 0, 0, STAGE04_NO_BEAM),
    Stage04Platform(832, 3392, 128, 0),
    Stage04Platform(960, 3168, 0, 128),
    Stage04Platform(960, 3104, 0, -128, VAR_nonstop, true),
    Stage04Platform(960, 2784, 0, 128, VAR_nonstop, true),
};
constexpr Stage04Mechanism STAGE04_MECHANISMS_E[] = {
    Stage04Orb(1584, 2576, 2, 32, 0, 90),
    Stage04Orb(1616, 2768, 3, -32, 0, STAGE04_NO_BEAM),
    Stage04Orb(2176, 2544, 4, 0, 32, 180, true),
    Stage04Orb(2304, 2576, 5, 0, -32, STAGE04_NO_BEAM),
    Stage04Orb(1680, 2224, 8, 0, 0, 90, true),
    Stage04Orb(1680, 2352, 9, 0, 0, STAGE04_NO_BEAM, true),
    Stage04Orb(1424, 2224, 6, 0, 0, 75, true),
    Stage04Orb(1424, 2352, 7, 0, 0, STAGE04_NO_BEAM, true),
    Stage04Platform(1504, 2720, 192, 0, VAR_reverse, true),
    Stage04Platform(2240, 2656, 0, -128, VAR_green, true),
    Stage04Platform(2240, 2336, 0, 128, VAR_green, true),
    Stage04Platform(1600, 2368, -80, 0),
    Stage04Row(1440, 2784, 10),
    Stage04Row(2080, 2784, 10),
    Stage04Row(1824, 2464, 6),
    Stage04Hub(1920, 2384, -2, VAR_reverse),
    Stage04Hub(1920, 2688, 1, VAR_green),
};
constexpr Stage04Mechanism STAGE04_MECHANISMS_F[] = {
    Stage04Orb(960, 2160, 12, 0, 0, 0), Stage04Orb(1136, 2160, 13, 0, 0, STAGE04_NO_BEAM),
    Stage04Platform(800, 2208, 0, 128), Stage04Platform(800, 2080, 0, -128),
    Stage04Row(704, 2432, 13),
};
constexpr Stage04Mechanism STAGE04_MECHANISMS_H[] = {
    Stage04Platform(4320, 1936, 0, -128),
};
constexpr Stage04Mechanism STAGE04_MECHANISMS_R[] = {
    Stage04Orb(2888, 1392, 16, 16, 0, 0),
    Stage04Orb(2992, 1392, 17, 16, 0, STAGE04_NO_BEAM),
    Stage04Orb(2768, 1536, 14, -16, 0, 0),
    Stage04Orb(2872, 1536, 15, -16, 0, STAGE04_NO_BEAM),
    Stage04Platform(3520, 1632, 0, -128),
    Stage04Platform(3520, 1312, 0, 128),
    Stage04Platform(2880, 1632, 0, -320),
    Stage04Row(3264, 1728, 13),
    Stage04Row(2624, 1728, 16),
    Stage04Row(3104, 1344, 6),
    Stage04Row(3152, 1248, 3, true),
};
constexpr int STAGE04_LATE_SWITCH = 100;
constexpr Stage04Mechanism STAGE04_MECHANISMS_S[] = {
    Stage04Orb(2256, 1360, 18, 0, 0, 0),
    Stage04Orb(2384, 1360, 19, 0, 0, 0),
    Stage04Orb(1888, 1104, 26, 64, 0, 60),
    Stage04Orb(1888, 1264, 27, 64, 0, STAGE04_NO_BEAM),
    Stage04Orb(1840, 1264, 20, 0, 0, 0),
    Stage04Orb(2000, 1264, 21, 0, 0, 0),
    Stage04Orb(1456, 1360, 22, 0, 0, 30),
    Stage04Orb(1584, 1360, 23, 0, 0, 0),
    Stage04Orb(1872, 1328, 28, 0, 0, 90, true),
    Stage04Orb(1872, 1488, 29, 0, 0, STAGE04_NO_BEAM),
    Stage04Orb(1968, 1328, 30, 0, 0, 90, true, STAGE04_LATE_SWITCH),
    Stage04Orb(1968, 1488, 31, 0, 0, STAGE04_NO_BEAM),
    Stage04Orb(1840, 1520, 24, 0, 0, 0),
    Stage04Orb(2000, 1520, 25, 0, 0, 0),
    Stage04Orb(1920, 1552, 32, 0, 0, 0),
    Stage04Orb(1920, 1656, 33, 0, 0, STAGE04_NO_BEAM),
    Stage04Orb(1632, 1688, 34, 0, 0, 0),
    Stage04Orb(1696, 1688, 35, 0, 0, STAGE04_NO_BEAM),
    Stage04Platform(2272, 1696, -192, 0),
    Stage04Platform(1824, 1696, 192, 0),
    Stage04Platform(1760, 1696, -192, 0),
    Stage04Row(1344, 1728, 31),
};
constexpr Stage04Mechanism STAGE04_MECHANISMS_T[] = {
    Stage04Platform(968, 1568, 128, -128),
    Stage04Platform(832, 1376, -64, -64),
    Stage04Row(704, 1728, 16),
};
constexpr Stage04Mechanism STAGE04_MECHANISMS_I[] = {
    {OBJ_wall_water_ob, 5120, 1488, {Stage04Number(VAR_yscale, 3.75)}},
    {OBJ_water_ob, 4960, 1616, {Stage04Number(VAR_xscale, 5), Stage04Number(VAR_yscale, 2.25)}},
    Stage04Row(4640, 1728, 6),
    Stage04Row(5408, 1728, 6),
};
constexpr Stage04Mechanism STAGE04_MECHANISMS_J[] = {
    Stage04Platform(6176, 1952, 0, -128),
    Stage04Platform(5984, 1696, 0, 128),
};
constexpr Stage04Mechanism STAGE04_MECHANISMS_M[] = {
    Stage04Platform(6896, 1568, 0, -256),
};
struct Stage04MechanismArea
{
    const char* letter;
    std::span<const Stage04Mechanism> made;
};
constexpr Stage04MechanismArea STAGE04_MECHANISM_PASS[] = {
    {"d", STAGE04_MECHANISMS_D}, {"c", STAGE04_MECHANISMS_C}, {"e", STAGE04_MECHANISMS_E},
    {"f", STAGE04_MECHANISMS_F}, {"h", STAGE04_MECHANISMS_H}, {"r", STAGE04_MECHANISMS_R},
    {"s", STAGE04_MECHANISMS_S}, {"t", STAGE04_MECHANISMS_T}, {"i", STAGE04_MECHANISMS_I},
    {"j", STAGE04_MECHANISMS_J}, {"m", STAGE04_MECHANISMS_M},
};

GameValue Stage04ListValue(CInstance* self, CInstance* other, const Stage04Setting& setting)
{
    const double* v = setting.values;
    switch (setting.count)
    {
    case 1:
        return Game_Array(self, other, v[0]);
    case 2:
        return Game_Array(self, other, v[0], v[1]);
    default:
        return Game_Array(self, other, v[0], v[1], v[2], v[3]);
    }
}

void Stage04Mechanisms(CInstance* self, CInstance* other, const GameValue& area)
{
    for (const Stage04MechanismArea& block : STAGE04_MECHANISM_PASS)
    {
        if (area != GameValue(block.letter)) continue;
        for (const Stage04Mechanism& make : block.made)
        {
            const int32_t made = Game_Make(self, other, make.x, make.y, STAGE04_MECHANISM_DEPTH, make.object);
            for (const Stage04Setting& setting : make.settings)
            {
                switch (setting.kind)
                {
                case Stage04Setting::Kind::Number:
                    Game_SetVarOn(made, setting.variable, setting.values[0]);
                    break;
                case Stage04Setting::Kind::List:
                    Game_SetVarOn(made, setting.variable, Stage04ListValue(self, other, setting));
                    break;
                case Stage04Setting::Kind::Builtin:
                    Game_SetBuiltinOn(made, setting.builtin, setting.values[0]);
                    break;
                case Stage04Setting::Kind::None:
                    break;
                }
            }
        }
    }
}

// ---- Clouds ------------------------------------------------------------------------------------

constexpr double STAGE04_UPPER_CLOUD_EVERY = 10;
constexpr double STAGE04_LOWER_CLOUD_EVERY = 20;
constexpr double STAGE04_UPPER_CLOUD_Y = 128;
constexpr double STAGE04_LOWER_CLOUD_Y = 280;

// Outside the boss arena, and while neither the pause nor the player's time stop holds, an
// upper cloud every 10 steps and a lower one every 20 at normal speed (the timers run by the
// game's time scale and start again from 0).
void Stage04Clouds(CInstance* self, CInstance* other)
{
    const bool stopped = StageController_Stopped(self, other);
    if (Game_Var(self, VAR_map_string_temp) == GameValue("x") || stopped) return;
    Game_Var(self, VAR_cloud_count) += GameValue(1) * Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_cloud_count) >= GameValue(STAGE04_UPPER_CLOUD_EVERY))
    {
        Game_Var(self, VAR_cloud_count) = 0;
        StageController_Cloud(self, other, STAGE04_UPPER_CLOUD_Y);
    }
    Game_Var(self, VAR_cloud_count2) += GameValue(1) * Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_cloud_count2) >= GameValue(STAGE04_LOWER_CLOUD_EVERY))
    {
        Game_Var(self, VAR_cloud_count2) = 0;
        const int32_t cloud = StageController_Cloud(self, other, STAGE04_LOWER_CLOUD_Y);
        Game_SetVarOn(cloud, VAR_under_mode, 1);
    }
}

// ---- The stage's values ------------------------------------------------------------------------

constexpr GameObject STAGE04_CLEAN_UP[] = {
    OBJ_stone_ob,          OBJ_boss_cloud_ob,         OBJ_stone_gyokuza_ob,
    OBJ_boss_dark_ob,      OBJ_stage04_mist_lastback, OBJ_stage04_mist_lastback2,
    OBJ_stage04_mist_back, OBJ_QVenemy_a_04,          OBJ_move_platform,
    OBJ_QVenemy_a_00,      OBJ_wall_water_ob,         OBJ_water_ob,
    OBJ_QVenemy_0_58,      OBJ_bat_machine_ob,        OBJ_QVenemy_a_01,
    OBJ_QVenemy_0_80,      OBJ_QVenemy_0_81,          OBJ_QVenemy_0_84,
    OBJ_QVenemy_0_85l,     OBJ_QVenemy_0_85r,         OBJ_QVenemy_0_86,
    OBJ_QVenemy_0_87,      OBJ_QVenemy_0_88,          OBJ_QVenemy_0_89,
    OBJ_QVenemy_0_90,      OBJ_QVenemy_0_91,          OBJ_QVenemy_0_92,
    OBJ_QVenemy_0_93,      OBJ_QVenemy_0_27,          OBJ_QVenemy_0_44,
    OBJ_QVenemy_0_45,      OBJ_QVenemy_0_50,          OBJ_QVenemy_0_11,
    OBJ_QVenemy_0_49,      OBJ_usagi_shader,
};
constexpr GameVariable STAGE04_SCENE_FLAGS[] = {
    VAR_cloud_count,   VAR_cloud_count2,  VAR_ivent_bool01,  VAR_ivent_bool01a, VAR_ivent_bool01b,
    VAR_ivent_bool01c, VAR_ivent_bool01d, VAR_ivent_bool01e, VAR_ivent_bool01f, VAR_ivent_bool02,
    VAR_ivent_bool02a, VAR_ivent_bool03a, VAR_ivent_bool03b, VAR_ivent_bool03c,
};

// The exits: the lower-left door to stage 03, the bottom door to stage 01.
constexpr StageExit STAGE04_EXITS[] = {{2623, 3105, 8, 1}, {1214, 3776, 6, 2}};

constexpr StageControllerValues STAGE04 = {
    .stage = 4,
    .startColumn = 19,
    .startRow = 0,
    .sceneFlags = STAGE04_SCENE_FLAGS,
    .cleanUp = STAGE04_CLEAN_UP,
    .passes = STAGE04_PASSES,
    .titleFlag = 216,
    .stageTrack = "bgm04",
    .exits = STAGE04_EXITS,
    .parallaxX = 0.2,
    .parallaxY = 0.2,
};

// ---- The scenes --------------------------------------------------------------------------------

// The progress elements: the arena's entry scene done, area "d"'s event seen.
constexpr int STAGE04_ARENA_DONE_FLAG = 226;
constexpr int STAGE04_STORY_FLAG = 229;
// `notsave` once the first fight, and once the second, has started.
constexpr int STAGE04_FIRST_FIGHT = 5;
constexpr int STAGE04_SECOND_FIGHT = 6;
// The walk-in: the camera follows the player down to x 1280, who walks left down to x 1150.
constexpr double STAGE04_WALK_CAMERA_X = 1280;
constexpr double STAGE04_WALK_STOP_X = 1150;
constexpr double STAGE04_FADE_STEP = 0.01;
constexpr int STAGE04_SHAKE = 5;
// The fight caption: at the view's centre, in front, turning from 15 flaps away, for 60 steps.
constexpr double STAGE04_CAPTION_DX = 320;
constexpr double STAGE04_CAPTION_DY = 180;
constexpr double STAGE04_CAPTION_DEPTH = -1000;
constexpr int STAGE04_CAPTION_LEN = 15;
constexpr int STAGE04_CAPTION_TIMER = 60;
constexpr double STAGE04_BLOCK_X = 1952;
constexpr double STAGE04_BLOCK_Y = 640;
// The player's reaction: her look at step 1 and step 10 of it.
constexpr int STAGE04_REACTION_LOOK = 23;
constexpr int STAGE04_REACTION_LOOK_LATER = 68;
constexpr int STAGE04_REACTION_LATER_AT = 10;
// The end scene: the figure 64 pixels past the view's right edge, its sprites, particles and
// sounds, and the white-out that leads to the ending room.
constexpr double STAGE04_FIGURE_DX = 640 + 64;
constexpr double STAGE04_FIGURE_DY = 180;
constexpr int STAGE04_FIGURE_SPRITE = 459;
constexpr int STAGE04_FIGURE_SPRITE_LATER = 460;
constexpr int STAGE04_FIGURE_LATER_AT = 120;
constexpr int STAGE04_WHITE_OUT_AT = 170;
constexpr int STAGE04_PARTICLES = 7;
constexpr int STAGE04_PARTICLE_SOUND = 140;
constexpr int STAGE04_WHITE_OUT_SOUND = 127;
constexpr double STAGE04_WHITE_DONE = 500;
constexpr int STAGE04_ENDING_ROOM = 13;
// The story figure's sprite once the first boss keeps its promise.
constexpr int STAGE04_PROMISE_SPRITE = 494;
// Area "d"'s event: left of x 1648, the second figure at (2048, 3122).
constexpr double STAGE04_STORY_SIDE = 1648;
constexpr double STAGE04_STORY_X = 2048;
constexpr double STAGE04_STORY_Y = 3122;
constexpr int STAGE04_WHITE_BACK_STEPS = 5;

constexpr StoryPhrases STAGE04_WHO_PHRASES = {"誰！？",   "Who are you!?", "是谁",
                                              "누구야?!", "Qui est là ?",  "Wer bist du?!"};
constexpr StoryPhrases STAGE04_PROMISE_PHRASES = {
    "約束は約束だし",  "Since I did promise",     "约定就是约定",
    "약속은 약속이니", "Bon, je vais te montrer", "Versprochen ist"};

bool Stage04FightMarked()
{
    const GameValue& notsave = Game_Global(VAR_notsave);
    return notsave == GameValue(STAGE04_FIRST_FIGHT) || notsave == GameValue(STAGE04_SECOND_FIGHT);
}
// The figure on the throne fades in by a hundredth a step while not yet whole; false once it is.
bool Stage04FadeFigureIn()
{
    const GameValue alpha = StoryScene_Read(OBJ_stone_gyokuza_ob, VAR_tesvi_alpha);
    if (!(alpha < GameValue(1))) return false;
    StoryScene_Set(OBJ_stone_gyokuza_ob, VAR_tesvi_alpha, alpha + STAGE04_FADE_STEP);
    return true;
}
// The fight's caption at the view's centre, the boss mode, the shake and the music.
void Stage04FightStart(CInstance* self, CInstance* other, const char* track)
{
    Game_Script(psl_Script_window_shake, self, other, STAGE04_SHAKE);
    StoryScene_Set(OBJ_gauge, VAR_boss_mode, 1);
    SplitFlap_Make(self, other, Game_HudViewX() + STAGE04_CAPTION_DX, Game_HudViewY() + STAGE04_CAPTION_DY,
                   STAGE04_CAPTION_DEPTH, OBJ_patapata_anim_j, Game_Global(VAR_steam_china) ? "开始" : "開始",
                   STAGE04_CAPTION_LEN, STAGE04_CAPTION_TIMER);
    StoryScene_Music(track);
    StoryScene_Set(OBJ_gauge, VAR_audio_name_true, 1);
}

// Block 1: the arena's entry scene, while its progress element is not set.
void Stage04ArenaEntry(CInstance* self, CInstance* other)
{
    if (StageController_Flag(STAGE04_ARENA_DONE_FLAG)) return;
    // Arrival.
    if (Game_Var(self, VAR_map_string_temp) == GameValue("x") && StoryScene_Is(self, VAR_ivent_bool01, 0))
    {
        StoryScene_Lock(true);
        StoryScene_Music("1");
        Game_Var(self, VAR_ivent_bool01) = 1;
        StoryScene_Set(OBJ_scroll, VAR_scroll_mode, 1);
    }
    // Walk-in.
    if (StoryScene_Is(self, VAR_ivent_bool01, 1) && StoryScene_Is(self, VAR_ivent_bool01a, 0))
    {
        const GameValue x = Player_X();
        if (x > GameValue(STAGE04_WALK_CAMERA_X)) StoryScene_Set(OBJ_scroll, VAR_v_scrollx, x);
        if (x > GameValue(STAGE04_WALK_STOP_X))
        {
            StoryScene_Set(OBJ_input_task, VAR_v_button_left, 1);
            if (Stage04FightMarked()) Stage04FadeFigureIn();
        }
        if (x <= GameValue(STAGE04_WALK_STOP_X))
        {
            Game_Var(self, VAR_ivent_bool01a) = 1;
            if (!Stage04FightMarked())
                StoryScene_Message(self, other, "#s40");
            else
                Game_Var(self, VAR_ivent_bool01e) = 1;
        }
    }
    // The first dialogue's end.
    if (StoryScene_Is(self, VAR_ivent_bool01a, 1) && StoryScene_Ended(self, other, "#s40"))
        Game_Var(self, VAR_ivent_bool01d) = 1;
    // The player's reaction.
    if (StoryScene_Is(self, VAR_ivent_bool01b, 1))
    {
        Game_Var(self, VAR_ivent_bool01c) += 1;
        if (StoryScene_Is(self, VAR_ivent_bool01c, 1))
        {
            StoryScene_Set(OBJ_player, VAR_player_dir, 1);
            StoryScene_Set(OBJ_player_vision, VAR_sprite_anim, STAGE04_REACTION_LOOK);
        }
        if (StoryScene_Is(self, VAR_ivent_bool01c, STAGE04_REACTION_LATER_AT))
            StoryScene_Set(OBJ_player_vision, VAR_sprite_anim, STAGE04_REACTION_LOOK_LATER);
    }
    // The figure fades in.
    if (StoryScene_Is(self, VAR_ivent_bool01d, 1) && StoryScene_Is(self, VAR_ivent_bool01e, 0) &&
        Game_Exists(self, other, OBJ_stone_gyokuza_ob) && !Stage04FadeFigureIn())
    {
        Game_Var(self, VAR_ivent_bool01e) = 1;
        if (!Stage04FightMarked())
        {
            StoryScene_Message(self, other, "#s41");
            StoryScene_Music("ivent02");
        }
    }
    // The first fight.
    if (StoryScene_Is(self, VAR_ivent_bool01e, 1) && StoryScene_Is(self, VAR_ivent_bool01f, 0) &&
        (StoryScene_Ended(self, other, "#s41") || Stage04FightMarked()))
    {
        StoryScene_Set(OBJ_gauge, VAR_flash_effect, 1);
        for (GameObject piece : {OBJ_boss_cloud_ob, OBJ_stone_ob, OBJ_stone_gyokuza_ob,
                                 OBJ_stage04_mist_lastback2, OBJ_boss_dark_ob})
            StoryScene_Set(piece, VAR_move_on, 1);
        Game_Var(self, VAR_ivent_bool01f) = 1;
        Stage04FightStart(self, other, "boss04");
        if (Game_Global(VAR_notsave) != GameValue(STAGE04_SECOND_FIGHT))
            Game_Global(VAR_notsave) = STAGE04_FIRST_FIGHT;
        Game_Make(self, other, STAGE04_BLOCK_X, STAGE04_BLOCK_Y, 0, OBJ_boss_brock_ob);
    }
}

// Block 2: the lines that set the player's reaction going and the story figure's new look.
void Stage04LineTriggers(CInstance* self, CInstance* other)
{
    if (StoryScene_LineFound(self, other, STAGE04_WHO_PHRASES, "#s40")) Game_Var(self, VAR_ivent_bool01b) = 1;
    if (StoryScene_LineFound(self, other, STAGE04_PROMISE_PHRASES, "#s45") &&
        Game_Exists(self, other, OBJ_tesvi_stage04_ivent))
    {
        Game_SetBuiltinOn(Game_Object(OBJ_tesvi_stage04_ivent), BV_sprite_index, STAGE04_PROMISE_SPRITE);
        StoryScene_Set(OBJ_QVdestroy_0_60, VAR_kemuri, 1);
    }
}

// Block 3: the second fight, once the boss's entrance has reached its mark and its dialogue ended.
void Stage04SecondFight(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_QVenemy_0_70)) return;
    if (StoryScene_Read(OBJ_QVenemy_0_70, VAR_appearance_count) == GameValue(1))
        StoryScene_Set(OBJ_stone_gyokuza_ob, VAR_red, 1);
    if ((StoryScene_Ended(self, other, "#s47") || StoryScene_Ended(self, other, "#s48") ||
         Game_Global(VAR_notsave) == GameValue(STAGE04_SECOND_FIGHT)) &&
        StoryScene_Is(self, VAR_ivent_bool02a, 1) && StoryScene_Is(self, VAR_ivent_bool02, 0))
    {
        Stage04FightStart(self, other, "boss06");
        Game_Global(VAR_notsave) = STAGE04_SECOND_FIGHT;
        Game_Var(self, VAR_ivent_bool02) = 1;
        StoryScene_Lock(false);
    }
}

// Block 4: the camera between the player and what the fight is about.
void Stage04Frame(GameObject object)
{
    const GameValue x = Game_BuiltinOf(Game_Object(object), BV_x);
    StoryScene_Set(OBJ_scroll, VAR_v_scrollx, (Player_X() + x) / 2);
    StoryScene_Set(OBJ_scroll, VAR_wall_mode, 1);
}
void Stage04FightCamera(CInstance* self, CInstance* other)
{
    if (Game_Exists(self, other, OBJ_QVenemy_0_60) && StoryScene_Read(OBJ_QVenemy_0_60, VAR_camera_vs))
        Stage04Frame(OBJ_QVenemy_0_60);
    if (!Game_Exists(self, other, OBJ_QVdestroy_0_60)) return;
    if (Game_Exists(self, other, OBJ_QVenemy_0_70))
    {
        if (StoryScene_Read(OBJ_QVenemy_0_70, VAR_camera_vs)) Stage04Frame(OBJ_QVenemy_0_70);
    }
    else if (Game_Exists(self, other, OBJ_QVdestroy_0_70))
        Stage04Frame(OBJ_QVdestroy_0_70);
    else
        Stage04Frame(OBJ_QVdestroy_0_60);
}

// Block 5: the end scene. The figure's and the defeat sequence's built-ins are read only while
// they exist (the dialogues that lead here come from them, so they do).
void Stage04EndScene(CInstance* self, CInstance* other)
{
    const int32_t player = Game_Object(OBJ_player);
    const int32_t figure = Game_Object(OBJ_drusk_stage04_ivent);
    if (StoryScene_Ended(self, other, "#s52") && StoryScene_Is(self, VAR_ivent_bool03a, 0))
    {
        Game_Var(self, VAR_ivent_bool03a) = 1;
        const int32_t made =
            Game_Make(self, other, Game_HudViewX() + STAGE04_FIGURE_DX, Game_HudViewY() + STAGE04_FIGURE_DY,
                      Game_BuiltinOf(player, BV_depth), OBJ_drusk_stage04_ivent);
        const bool left =
            Game_Exists(self, other, OBJ_QVdestroy_0_70) &&
            Game_BuiltinOf(player, BV_x) < Game_BuiltinOf(Game_Object(OBJ_QVdestroy_0_70), BV_x);
        Game_SetBuiltinOn(made, BV_image_xscale, left ? -1 : 1);
    }
    if (StoryScene_Ended(self, other, "#s53")) Game_Var(self, VAR_ivent_bool03b) = 1;
    if (!StoryScene_Is(self, VAR_ivent_bool03b, 1)) return;
    Game_Var(self, VAR_ivent_bool03c) += 1;
    const bool figureHere = Game_Exists(self, other, OBJ_drusk_stage04_ivent);
    if (StoryScene_Is(self, VAR_ivent_bool03c, 1) && figureHere)
        Game_SetBuiltinOn(figure, BV_sprite_index, STAGE04_FIGURE_SPRITE);
    if (StoryScene_Is(self, VAR_ivent_bool03c, STAGE04_FIGURE_LATER_AT) && figureHere)
    {
        Game_SetBuiltinOn(figure, BV_sprite_index, STAGE04_FIGURE_SPRITE_LATER);
        for (int i = 0; i < STAGE04_PARTICLES; ++i)
        {
            const GameValue xscale = Game_BuiltinOf(figure, BV_image_xscale);
            const int32_t particle =
                Game_Make(self, other, Game_BuiltinOf(figure, BV_x) - GameValue(16) * xscale,
                          Game_BuiltinOf(figure, BV_y) - 5, Game_BuiltinOf(figure, BV_depth) - 5,
                          OBJ_particle_straight);
            Game_SetVarOn(particle, VAR_x_velo, Game_Call(self, other, FN_random_range, -6, -1) * xscale);
            Game_SetVarOn(particle, VAR_y_velo, Game_Call(self, other, FN_random_range, -4, 4));
        }
        Game_Sound(self, other, STAGE04_PARTICLE_SOUND);
    }
    if (StoryScene_Is(self, VAR_ivent_bool03c, STAGE04_WHITE_OUT_AT))
    {
        Game_Sound(self, other, STAGE04_WHITE_OUT_SOUND);
        StoryScene_Set(OBJ_QVdestroy_0_70, VAR_white_out, 1);
        StoryScene_Music("0");
    }
    if (StoryScene_Read(OBJ_QVdestroy_0_70, VAR_white_count) >= GameValue(STAGE04_WHITE_DONE))
    {
        Game_Global(VAR_mapchange_pos) = 0;
        Game_Call(self, other, FN_room_goto, STAGE04_ENDING_ROOM);
    }
}

// Block 6: a white backdrop left from before goes in the room's first steps once the story
// event has been seen.
void Stage04WhiteBack(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_room_count) < GameValue(STAGE04_WHITE_BACK_STEPS) &&
        StageController_Flag(STAGE04_STORY_FLAG) && Game_Exists(self, other, OBJ_stage04_back_w_ob))
        Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_stage04_back_w_ob));
}

// Block 7: area "d"'s story event and its camera.
void Stage04StoryEvent(CInstance* self, CInstance* other)
{
    if (!StageController_Flag(STAGE04_STORY_FLAG) &&
        Player_X() < GameValue(STAGE04_STORY_SIDE) &&
        Game_Var(self, VAR_map_string_temp) == GameValue("d"))
    {
        StoryScene_Lock(true);
        StoryScene_Set(OBJ_player, VAR_player_dir, -1);
        StoryScene_Set(OBJ_scroll, VAR_scroll_mode, 1);
        if (!Game_Exists(self, other, OBJ_tesvi_stage04_ivent_2))
        {
            Game_Make(self, other, STAGE04_STORY_X, STAGE04_STORY_Y, 0, OBJ_tesvi_stage04_ivent_2);
            StoryScene_Music("1");
        }
        StageController_SetFlag(STAGE04_STORY_FLAG);
    }
    if (Game_Exists(self, other, OBJ_tesvi_stage04_ivent_2) &&
        StoryScene_Read(OBJ_tesvi_stage04_ivent_2, VAR_camera_vs) && StoryScene_Is(self, VAR_window_lock, 0))
    {
        const GameValue x = Game_BuiltinOf(Game_Object(OBJ_tesvi_stage04_ivent_2), BV_x);
        StoryScene_Set(OBJ_scroll, VAR_v_scrollx, (Player_X() + x) / 2);
    }
}
} // namespace

void psl_Object_stage04_task_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    StageController_Create(self, STAGE04);
}

void psl_Object_stage04_task_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!StageController_Enter(self, other, STAGE04)) return;
    if (Game_Var(self, VAR_map_change) == GameValue(1))
    {
        const GameValue area = Game_Var(self, VAR_map_string_temp);
        if (area == GameValue("x")) Stage04Arena(self, other);
        Stage04Mechanisms(self, other, area);
    }
    Stage04Clouds(self, other);
    Game_Var(self, VAR_room_count) += 1;
    Stage04ArenaEntry(self, other);
    Stage04LineTriggers(self, other);
    Stage04SecondFight(self, other);
    Stage04FightCamera(self, other);
    Stage04EndScene(self, other);
    Stage04WhiteBack(self, other);
    Stage04StoryEvent(self, other);
    StageController_Title(self, other, STAGE04);
    StageController_Music(self, STAGE04);
    StageController_Exits(self, other, STAGE04);
}

void psl_Object_stage04_task_Draw_72(CInstance* self, CInstance* other)
{
    GameFrame frame;
    StageController_DrawBegin(self, other, STAGE04);
}

GAME_PRECREATE_INHERITED(stage04_task)

// The controller draws nothing.
void psl_Object_stage04_task_Draw_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_stage04_task_Draw_64(CInstance*, CInstance*)
{
    GameFrame frame;
}
