// Stage 03's controller, the clock tower: the stage-controller frame with this stage's values:
// the clean-up list, the enemy pass and the machinery pass with its settings, the collapsing
// bridges of the upper level, the clouds behind the tower, the boss room of area "w" (its pan
// to the left, its message, the companion's move, the fight start, the fight and defeat
// cameras and the poses at two lines of the defeat dialogue), the title, the music, the two
// exits, and the draw-begin backdrop with the far layer shown only right of column 26.
#include <iterator>

#include "game/shapes/StageController.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// ---- The enemy pass --------------------------------------------------------------------------

constexpr double STAGE03_ENEMY_DEPTH = 500;
constexpr StageMake Stage03Enemy(GameObject object, double x, double y)
{
    return {object, x, y, STAGE03_ENEMY_DEPTH, {}};
}

constexpr StageMake STAGE03_ENEMIES_A[] = {Stage03Enemy(OBJ_QVenemy_0_50, 4760, 2048)};
constexpr StageMake STAGE03_ENEMIES_B[] = {
    Stage03Enemy(OBJ_QVenemy_0_84, 3952, 1872),
    Stage03Enemy(OBJ_QVenemy_0_84, 4136, 1544),
};
constexpr StageMake STAGE03_ENEMIES_C[] = {
    Stage03Enemy(OBJ_QVenemy_0_23l, 4952, 1344),
    Stage03Enemy(OBJ_QVenemy_0_23r, 4648, 1344),
};
constexpr StageMake STAGE03_ENEMIES_D[] = {
    Stage03Enemy(OBJ_QVenemy_0_23l, 5552, 864),
    Stage03Enemy(OBJ_QVenemy_0_23l, 5448, 1344),
};
constexpr StageMake STAGE03_ENEMIES_E[] = {
    Stage03Enemy(OBJ_QVenemy_0_82, 6080, 1216),
    Stage03Enemy(OBJ_QVenemy_0_82, 6080, 1544),
    Stage03Enemy(OBJ_QVenemy_0_82, 6080, 1696),
    Stage03Enemy(OBJ_QVenemy_0_82, 6080, 1368),
};
constexpr StageMake STAGE03_ENEMIES_F[] = {
    Stage03Enemy(OBJ_QVenemy_0_27, 6576, 1560),
    Stage03Enemy(OBJ_QVenemy_0_27, 6616, 1600),
    Stage03Enemy(OBJ_QVenemy_0_27, 6872, 960),
    Stage03Enemy(OBJ_QVenemy_0_27, 6904, 1008),
};
constexpr StageMake STAGE03_ENEMIES_G[] = {
    Stage03Enemy(OBJ_QVenemy_0_81, 7216, 1696), Stage03Enemy(OBJ_QVenemy_0_81, 7256, 1672),
    Stage03Enemy(OBJ_QVenemy_0_81, 7360, 1552), Stage03Enemy(OBJ_QVenemy_0_81, 7360, 1504),
    Stage03Enemy(OBJ_QVenemy_0_81, 7512, 1664), Stage03Enemy(OBJ_QVenemy_0_81, 7544, 1696),
    Stage03Enemy(OBJ_QVenemy_0_81, 7232, 1368), Stage03Enemy(OBJ_QVenemy_0_81, 7192, 1400),
    Stage03Enemy(OBJ_QVenemy_0_81, 7360, 1216), Stage03Enemy(OBJ_QVenemy_0_81, 7512, 1216),
    Stage03Enemy(OBJ_QVenemy_0_81, 7560, 1216),
};
constexpr StageMake STAGE03_ENEMIES_I[] = {
    Stage03Enemy(OBJ_QVenemy_0_23r, 6016, 960),
    Stage03Enemy(OBJ_QVenemy_0_23l, 5968, 800),
};
constexpr StageMake STAGE03_ENEMIES_L[] = {
    Stage03Enemy(OBJ_QVenemy_0_49, 4112, 768),  Stage03Enemy(OBJ_QVenemy_0_49, 4368, 744),
    Stage03Enemy(OBJ_QVenemy_0_49, 3952, 512),  Stage03Enemy(OBJ_QVenemy_0_49, 4112, 1056),
    Stage03Enemy(OBJ_QVenemy_0_49, 4112, 1312),
};
constexpr StageMake STAGE03_ENEMIES_M[] = {
    Stage03Enemy(OBJ_QVenemy_0_81, 2768, 920), Stage03Enemy(OBJ_QVenemy_0_81, 2800, 872),
    Stage03Enemy(OBJ_QVenemy_0_81, 2872, 912), Stage03Enemy(OBJ_QVenemy_0_81, 2904, 848),
    Stage03Enemy(OBJ_QVenemy_0_81, 2968, 896), Stage03Enemy(OBJ_QVenemy_0_81, 2352, 928),
    Stage03Enemy(OBJ_QVenemy_0_81, 2408, 888), Stage03Enemy(OBJ_QVenemy_0_81, 2296, 872),
    Stage03Enemy(OBJ_QVenemy_0_81, 2096, 864), Stage03Enemy(OBJ_QVenemy_0_81, 1704, 816),
    Stage03Enemy(OBJ_QVenemy_0_81, 1760, 784), Stage03Enemy(OBJ_QVenemy_0_81, 1640, 784),
    Stage03Enemy(OBJ_QVenemy_0_81, 1624, 848), Stage03Enemy(OBJ_QVenemy_0_81, 1512, 816),
    Stage03Enemy(OBJ_QVenemy_0_81, 1448, 784),
};
constexpr StageMake STAGE03_ENEMIES_N[] = {
    Stage03Enemy(OBJ_QVenemy_0_84, 888, 784),
    Stage03Enemy(OBJ_QVenemy_0_84, 1040, 648),
    Stage03Enemy(OBJ_QVenemy_0_81, 1016, 784),
    Stage03Enemy(OBJ_QVenemy_0_81, 888, 648),
};
constexpr StageMake STAGE03_ENEMIES_O[] = {
    Stage03Enemy(OBJ_QVenemy_0_44, 1608, 480), Stage03Enemy(OBJ_QVenemy_0_44, 1640, 512),
    Stage03Enemy(OBJ_QVenemy_0_44, 1720, 480), Stage03Enemy(OBJ_QVenemy_0_44, 2096, 496),
    Stage03Enemy(OBJ_QVenemy_0_44, 2448, 504), Stage03Enemy(OBJ_QVenemy_0_44, 2488, 480),
    Stage03Enemy(OBJ_QVenemy_0_44, 2584, 512), Stage03Enemy(OBJ_QVenemy_0_44, 2592, 432),
};
constexpr StageMake STAGE03_ENEMIES_Q[] = {
    Stage03Enemy(OBJ_QVenemy_0_49, 3440, 1376), Stage03Enemy(OBJ_QVenemy_0_49, 3600, 1184),
    Stage03Enemy(OBJ_QVenemy_0_49, 3440, 1504), Stage03Enemy(OBJ_QVenemy_0_49, 3632, 1680),
    Stage03Enemy(OBJ_QVenemy_0_49, 3440, 1864), Stage03Enemy(OBJ_QVenemy_0_49, 3600, 1864),
    Stage03Enemy(OBJ_QVenemy_0_84, 3528, 1512), Stage03Enemy(OBJ_QVenemy_0_84, 3528, 1824),
};
constexpr StageMake STAGE03_ENEMIES_R[] = {
    Stage03Enemy(OBJ_QVenemy_0_50, 2232, 2016),
    Stage03Enemy(OBJ_QVenemy_0_50, 2880, 2016),
};
constexpr StageMake STAGE03_ENEMIES_S[] = {
    Stage03Enemy(OBJ_QVenemy_0_82, 1600, 2064), Stage03Enemy(OBJ_QVenemy_0_82, 1600, 1936),
    Stage03Enemy(OBJ_QVenemy_0_82, 1600, 1792), Stage03Enemy(OBJ_QVenemy_0_82, 1600, 1584),
    Stage03Enemy(OBJ_QVenemy_0_84, 1440, 1872), Stage03Enemy(OBJ_QVenemy_0_84, 1752, 1744),
};
constexpr StageMake STAGE03_ENEMIES_U[] = {
    Stage03Enemy(OBJ_QVenemy_0_23l, 2888, 1696),
    Stage03Enemy(OBJ_QVenemy_0_23r, 2800, 1536),
    Stage03Enemy(OBJ_QVenemy_0_23r, 2800, 1280),
    Stage03Enemy(OBJ_QVenemy_0_23l, 2888, 1408),
};
// The boss and its companion come on every entry; once the fight has begun the step takes
// them away again at once.
constexpr StageMake STAGE03_ENEMIES_W[] = {
    Stage03Enemy(OBJ_QVenemy_0_46, 1280, 1200),
    Stage03Enemy(OBJ_QVenemy_0_47, 1280, 1240),
};
constexpr StageArea STAGE03_ENEMY_PASS[] = {
    {"a", STAGE03_ENEMIES_A}, {"b", STAGE03_ENEMIES_B}, {"c", STAGE03_ENEMIES_C}, {"d", STAGE03_ENEMIES_D},
    {"e", STAGE03_ENEMIES_E}, {"f", STAGE03_ENEMIES_F}, {"g", STAGE03_ENEMIES_G}, {"i", STAGE03_ENEMIES_I},
    {"l", STAGE03_ENEMIES_L}, {"m", STAGE03_ENEMIES_M}, {"n", STAGE03_ENEMIES_N}, {"o", STAGE03_ENEMIES_O},
    {"q", STAGE03_ENEMIES_Q}, {"r", STAGE03_ENEMIES_R}, {"s", STAGE03_ENEMIES_S}, {"u", STAGE03_ENEMIES_U},
    {"w", STAGE03_ENEMIES_W},
};

// ---- The machinery pass ----------------------------------------------------------------------

// Machinery is made at this depth; the rotors' and platforms' own create events move them.
constexpr double STAGE03_GIMMICK_DEPTH = 400;
// The hazards of "e" turn in front of the machinery.
constexpr double STAGE03_FRONT_DEPTH = 80;

constexpr StageMake Stage03Make(GameObject object, double x, double y, StageSetting a = {},
                                StageSetting b = {}, StageSetting c = {}, StageSetting d = {},
                                StageSetting e = {})
{
    return {object, x, y, STAGE03_GIMMICK_DEPTH, {a, b, c, d, e}};
}
constexpr StageMake Stage03Gear(double x, double y, double size, StageSetting speed, StageSetting mode = {})
{
    return Stage03Make(OBJ_gear_ob, x, y, StageSet(VAR_gear_size, size), speed, mode);
}
// A platform between an offset and its start, showing its chain drive as background wheels.
constexpr StageMake Stage03Platform(double x, double y, double dx, double dy, StageSetting mode = {})
{
    StageMake make = Stage03Make(OBJ_move_platform, x, y, StageSetWaypoints(VAR_move_array, dx, dy, 0, 0));
    int slot = 1;
    if (mode.kind != StageSetting::Kind::None) make.settings[slot++] = mode;
    make.settings[slot++] = StageSet(VAR_sprite_numb, 0);
    make.settings[slot++] = StageSet(VAR_chain_mode, 1);
    make.settings[slot] = StageSet(VAR_backobject, 1);
    return make;
}
constexpr StageMake Stage03Belt(double x, double y, double cells, double speed, StageSetting more = {})
{
    return Stage03Make(OBJ_conveyer_ob, x, y, StageSet(VAR_x_size, cells), StageSet(VAR_move_speed, speed),
                       more);
}
constexpr StageMake Stage03Strip(double x, double y, double widths)
{
    return Stage03Make(OBJ_QVenemy_a_00, x, y, StageSet(VAR_xscale, widths));
}
// The boss room's strips: drawn fully transparent, they still hurt.
constexpr StageMake Stage03HiddenStrip(double x, double y)
{
    return Stage03Make(OBJ_QVenemy_a_00, x, y, StageSetBuiltin(BV_image_alpha, 0));
}

constexpr StageSetting STAGE03_BACK = StageSet(VAR_backobject, 1);
constexpr StageSetting STAGE03_IMAGE = StageSet(VAR_image, 1);
constexpr StageSetting STAGE03_GREEN = StageSet(VAR_green, 1);
constexpr StageSetting STAGE03_NONSTOP = StageSet(VAR_nonstop, 1);
constexpr StageSetting STAGE03_REVERSE = StageSet(VAR_reverse, 1);
constexpr StageSetting Stage03Speed(double speed)
{
    return StageSet(VAR_rot_speed, speed);
}
constexpr StageSetting Stage03Arms(double arms)
{
    return StageSet(VAR_hane_number, arms);
}

constexpr StageMake STAGE03_GIMMICKS_B[] = {
    Stage03Make(OBJ_QVenemy_a_03, 4224, 1992, Stage03Speed(-1), STAGE03_BACK),
    Stage03Make(OBJ_QVenemy_a_03, 4224, 1608, Stage03Speed(10), STAGE03_BACK),
    Stage03Make(OBJ_bat_machine_ob, 4160, 1800, Stage03Speed(1), Stage03Arms(2), STAGE03_IMAGE),
};
constexpr StageMake STAGE03_GIMMICKS_C[] = {
    Stage03Gear(4800, 1632, 1, Stage03Speed(1)),
    Stage03Gear(4720, 984, 0, StageSetIfPlayerLower(VAR_rot_speed, 1180, 2, -2)),
    Stage03Gear(4872, 984, 1, StageSetIfPlayerLower(VAR_rot_speed, 1180, -1, 1)),
    Stage03Platform(4800, 1472, 0, -128),
    Stage03Platform(4624, 1152, 0, -128),
    Stage03Belt(4672, 1248, 8, -1),
    Stage03Make(OBJ_QVenemy_a_03, 4672, 1560, Stage03Speed(-10), STAGE03_BACK),
    Stage03Make(OBJ_QVenemy_a_03, 4624, 1264, Stage03Speed(10), STAGE03_BACK),
    Stage03Make(OBJ_QVenemy_a_03, 4976, 1080, Stage03Speed(-10), STAGE03_BACK),
    Stage03Make(OBJ_QVenemy_a_03, 4872, 824, Stage03Speed(5), STAGE03_BACK, STAGE03_IMAGE),
};
constexpr StageMake STAGE03_GIMMICKS_D[] = {
    Stage03Make(OBJ_bat_machine_ob, 5552, 912, StageSetIfPlayerHigher(VAR_rot_speed, 1080, 1, -1),
                Stage03Arms(4), STAGE03_IMAGE),
    Stage03Make(OBJ_bat_machine_ob, 5328, 1168, StageSetIfPlayerHigher(VAR_rot_speed, 1080, 1, -1),
                Stage03Arms(4), STAGE03_REVERSE, STAGE03_IMAGE),
};
// The two hazards of "e" start half a turn apart, whichever way the player comes in.
constexpr StageMake Stage03FrontHazard(double x, double y, StageSetting start)
{
    StageMake make =
        Stage03Make(OBJ_QVenemy_a_03, x, y, Stage03Speed(10), STAGE03_GREEN, STAGE03_BACK, start);
    make.depth = STAGE03_FRONT_DEPTH;
    return make;
}
constexpr StageMake STAGE03_GIMMICKS_E[] = {
    Stage03FrontHazard(6160, 1328, StageSetIfPlayerHigher(VAR_rot, 1440, 180, 0)),
    Stage03FrontHazard(6000, 1488, StageSetIfPlayerHigher(VAR_rot, 1440, 0, 180)),
};
constexpr StageMake STAGE03_GIMMICKS_F[] = {
    Stage03Strip(6496, 1728, 14),
    Stage03Gear(6880, 1664, 0, Stage03Speed(1)),
    Stage03Gear(6560, 1408, 0, Stage03Speed(3)),
    Stage03Gear(6720, 1280, 1, Stage03Speed(2), STAGE03_REVERSE),
    Stage03Gear(6880, 1280, 0, Stage03Speed(-3)),
    Stage03Platform(6560, 1664, 192, 0),
    Stage03Platform(6880, 1544, 0, -64),
    Stage03Platform(6560, 1288, 0, -64),
    Stage03Platform(6880, 1160, 0, -64),
    Stage03Belt(6624, 1440, 6, -2, STAGE03_BACK),
    Stage03Belt(6656, 1024, 4, -2),
    Stage03Make(OBJ_bat_machine_ob, 6720, 1520, Stage03Speed(-1), Stage03Arms(4), STAGE03_REVERSE,
                STAGE03_IMAGE, STAGE03_BACK),
    Stage03Make(OBJ_bat_machine_ob, 6720, 904, StageSetIfPlayerLeftHigher(VAR_rot_speed, 6720, 1340, 1, -1),
                Stage03Arms(4), STAGE03_GREEN, STAGE03_IMAGE, STAGE03_BACK),
    Stage03Make(OBJ_QVenemy_a_03, 6512, 1504, Stage03Speed(-5), STAGE03_BACK, STAGE03_IMAGE),
    Stage03Make(OBJ_QVenemy_a_03, 6928, 1376, Stage03Speed(5), STAGE03_BACK, STAGE03_IMAGE),
    Stage03Make(OBJ_QVenemy_a_03, 6720, 1120, Stage03Speed(5), StageSet(VAR_rot, 180), STAGE03_BACK,
                STAGE03_IMAGE),
    Stage03Make(OBJ_QVenemy_a_03, 6616, 1080, Stage03Speed(-10), STAGE03_BACK),
};
constexpr StageMake STAGE03_GIMMICKS_H[] = {
    Stage03Gear(7360, 752, 1, Stage03Speed(-1), STAGE03_GREEN),
    Stage03Make(OBJ_bat_machine_ob, 7216, 616, Stage03Speed(0.5), Stage03Arms(4), STAGE03_GREEN,
                STAGE03_IMAGE),
    Stage03Strip(7104, 992, 16),
};
constexpr StageMake STAGE03_GIMMICKS_I[] = {
    Stage03Gear(6112, 840, 1, Stage03Speed(1), STAGE03_NONSTOP),
    Stage03Gear(6256, 736, 0, Stage03Speed(2)),
    Stage03Make(OBJ_bat_machine_ob, 6112, 840, Stage03Speed(1), Stage03Arms(4), STAGE03_NONSTOP,
                STAGE03_IMAGE),
    Stage03Make(OBJ_bat_machine_ob, 6080, 488, StageSetIfPlayerLeft(VAR_rot_speed, 6080, 1, -1),
                Stage03Arms(4), STAGE03_NONSTOP, STAGE03_IMAGE, STAGE03_BACK),
    Stage03Belt(5952, 608, 8, 2, STAGE03_REVERSE),
    Stage03Make(OBJ_QVenemy_a_03, 5904, 664, Stage03Speed(5), STAGE03_BACK, STAGE03_IMAGE),
    Stage03Make(OBJ_QVenemy_a_03, 6256, 840, Stage03Speed(-5), STAGE03_BACK),
};
// The two rotors of "k" turn against each other, whichever side the player comes from.
constexpr StageMake STAGE03_GIMMICKS_K[] = {
    Stage03Make(OBJ_bat_machine_ob, 4864, 464, StageSetIfPlayerLeft(VAR_rot_speed, 5120, -0.5, 0.5),
                Stage03Arms(3), STAGE03_REVERSE, STAGE03_IMAGE, STAGE03_BACK),
    Stage03Make(OBJ_bat_machine_ob, 5376, 464, StageSetIfPlayerLeft(VAR_rot_speed, 5120, 0.5, -0.5),
                Stage03Arms(3), STAGE03_GREEN, STAGE03_IMAGE, STAGE03_BACK),
    Stage03Platform(5024, 568, -320, 0),
    Stage03Platform(5536, 576, -320, 0, STAGE03_REVERSE),
    Stage03Strip(4608, 640, 32),
};
constexpr StageMake STAGE03_GIMMICKS_W[] = {
    Stage03HiddenStrip(640, 1216),
    Stage03HiddenStrip(672, 1232),
    Stage03HiddenStrip(1856, 1232),
    Stage03HiddenStrip(1888, 1216),
};
constexpr StageArea STAGE03_GIMMICK_PASS[] = {
    {"b", STAGE03_GIMMICKS_B}, {"c", STAGE03_GIMMICKS_C}, {"d", STAGE03_GIMMICKS_D},
    {"e", STAGE03_GIMMICKS_E}, {"f", STAGE03_GIMMICKS_F}, {"h", STAGE03_GIMMICKS_H},
    {"i", STAGE03_GIMMICKS_I}, {"k", STAGE03_GIMMICKS_K}, {"w", STAGE03_GIMMICKS_W},
};
// Enemies first, then machinery.
constexpr StagePass STAGE03_PASSES[] = {STAGE03_ENEMY_PASS, STAGE03_GIMMICK_PASS};

// The kinds both passes make, what those make in turn (shots, glows, hazards and drive
// wheels) and two kinds this room may hold from elsewhere.
constexpr GameObject STAGE03_CLEAN_UP[] = {
    OBJ_water_ob,      OBJ_QVenemy_a_03, OBJ_QVenemy_a_00, OBJ_bat_machine_ob, OBJ_gear_ob,
    OBJ_move_platform, OBJ_conveyer_ob,  OBJ_chain_draw,   OBJ_rotate_draw,    OBJ_QVenemy_a_01,
    OBJ_QVenemy_0_27,  OBJ_QVenemy_0_44, OBJ_QVenemy_0_45, OBJ_QVenemy_0_23l,  OBJ_QVenemy_0_23r,
    OBJ_QVenemy_0_50,  OBJ_QVenemy_0_49, OBJ_QVenemy_0_80, OBJ_QVenemy_0_81,   OBJ_QVenemy_0_82,
    OBJ_QVenemy_0_83,  OBJ_QVenemy_0_84, OBJ_QVenemy_0_46, OBJ_QVenemy_0_47,   OBJ_usagi_shader,
};
constexpr GameVariable STAGE03_SCENE_FLAGS[] = {VAR_ivent_bool00b, VAR_ivent_bool00c, VAR_cloud_count,
                                                VAR_ivent_bool01};

// The exits: the lower door back to stage 02's other entrance, the west door to stage 04.
constexpr StageExit STAGE03_EXITS[] = {{6464, 2049, 7, 1}, {575, 1377, 9, 0}};

constexpr StageControllerValues STAGE03 = {
    .stage = 3,
    .startColumn = 22,
    .startRow = 5,
    .sceneFlags = STAGE03_SCENE_FLAGS,
    .cleanUp = STAGE03_CLEAN_UP,
    .passes = STAGE03_PASSES,
    .titleFlag = 215,
    .stageTrack = "bgm03",
    .exits = STAGE03_EXITS,
    .parallaxX = 0.2,
    .parallaxY = 0.2,
};

// ---- The bridges of the upper level ----------------------------------------------------------

// The bridges stand while the player is in map columns 24 to 26 of the rows up to 7.
constexpr double STAGE03_BRIDGE_LAST_ROW = 7;
constexpr double STAGE03_BRIDGE_FIRST_COLUMN = 24;
constexpr double STAGE03_BRIDGE_LAST_COLUMN = 26;
constexpr double STAGE03_BRIDGE_Y = 592;
// The segments in the order they are made; the last two replay backwards in a time stop.
constexpr double STAGE03_BRIDGE_X[] = {1536, 1728, 2752, 2944, 2176, 2368};
constexpr size_t STAGE03_BRIDGE_REVERSIBLE_FROM = 4;
constexpr GameObject STAGE03_BRIDGE_PIECES[] = {OBJ_break_bridge_ob, OBJ_break_bridge_des_ob, OBJ_break_smoke,
                                                OBJ_hahen_ob};

GameValue Stage03ScrollVar(GameVariable var)
{
    return Game_FirstVarOr(OBJ_scroll, var, 0);
}

void Stage03Bridges(CInstance* self, CInstance* other)
{
    const GameValue mx = Stage03ScrollVar(VAR_map_point_x);
    const GameValue my = Stage03ScrollVar(VAR_map_point_y);
    GameValue& built = Game_Var(self, VAR_bridge_create);
    if (my <= GameValue(STAGE03_BRIDGE_LAST_ROW) && mx >= GameValue(STAGE03_BRIDGE_FIRST_COLUMN) &&
        mx <= GameValue(STAGE03_BRIDGE_LAST_COLUMN) && built == GameValue(0))
    {
        for (size_t i = 0; i < std::size(STAGE03_BRIDGE_X); ++i)
        {
            const int32_t segment =
                Game_Make(self, other, STAGE03_BRIDGE_X[i], STAGE03_BRIDGE_Y, 0, OBJ_break_bridge_ob);
            if (i >= STAGE03_BRIDGE_REVERSIBLE_FROM) Game_SetVarOn(segment, VAR_reverse, 1);
        }
        built = 1;
    }
    const bool inBlock = my < GameValue(STAGE03_BRIDGE_LAST_ROW + 1) &&
                         mx > GameValue(STAGE03_BRIDGE_FIRST_COLUMN - 1) &&
                         mx < GameValue(STAGE03_BRIDGE_LAST_COLUMN + 1);
    if (!inBlock && Game_Var(self, VAR_bridge_create) == GameValue(1))
    {
        for (GameObject piece : STAGE03_BRIDGE_PIECES)
            Game_Call(self, other, FN_instance_destroy, Game_Object(piece));
        Game_Var(self, VAR_bridge_create) = 0;
    }
}

// ---- The clouds ------------------------------------------------------------------------------

constexpr double STAGE03_CLOUD_EVERY = 10;
constexpr double STAGE03_CLOUD_Y = 128;
constexpr double STAGE03_CLOUD_DEPTH = 800;
constexpr double STAGE03_VIEW_WIDTH = 640;

// One cloud every 10 steps of game time, somewhere along the top of the view; none while
// time is stopped.
void Stage03Clouds(CInstance* self, CInstance* other)
{
    if (Game_Script(psl_Script_theworld, self, other)) return;
    GameValue& timer = Game_Var(self, VAR_cloud_count);
    timer += Game_Global(VAR_slow_speed);
    if (timer < GameValue(STAGE03_CLOUD_EVERY)) return;
    timer = 0;
    const GameValue x = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0) +
                        Game_Call(self, other, FN_random_range, 0, STAGE03_VIEW_WIDTH);
    const GameValue y = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) + STAGE03_CLOUD_Y;
    Game_Make(self, other, x, y, STAGE03_CLOUD_DEPTH, OBJ_cloud_ob);
}

// ---- The boss room ---------------------------------------------------------------------------

constexpr int STAGE03_BOSS_FLAG = 225;
constexpr int STAGE03_BOSS_FLAGS[] = {STAGE03_BOSS_FLAG};
constexpr StageBossValues STAGE03_BOSS = {
    .boss = OBJ_QVenemy_0_46,
    .area = "w",
    .approachX = 1376,
    .panTargetX = 1280,
    .panFlag = VAR_ivent_bool01,
    .bossFlags = STAGE03_BOSS_FLAGS,
    .notsave = 4,
    .bossTrack = "boss03",
    .blocks = {{640, 1376}, {1920, 1376}},
    .windowLock = false,
    .fromRight = true,
};
// `notsave` after this boss was defeated (its health ran out): the other message opens.
constexpr double STAGE03_BOSS_DEFEATED = 10;
// The player's animations: standing, the battle stance, and the scene's stand in their place.
constexpr double STAGE03_ANIM_STAND = 4;
constexpr double STAGE03_ANIM_STANCE = 67;
constexpr double STAGE03_ANIM_SCENE = 68;
// The defeated boss's pose at the line of the finger snap.
constexpr double STAGE03_DEFEAT_POSE_SPRITE = 459;
// The player is walked to this far in front of the landed boss, give or take 8 pixels.
constexpr double STAGE03_STAND_OFF = 192;
constexpr double STAGE03_STAND_SLACK = 8;

// The line of the finger snap in "#s37" and of the feeling in "#s38", one per language.
constexpr const char* STAGE03_SNAP_PHRASES[] = {
    "この指を鳴らせば", "When I snap my fingers", "Un claquement de doigts", "이 손가락을 튕기면 모든 것이",
    "只要打响手指",     "Ich muss nur meine",
};
constexpr const char* STAGE03_FEELING_PHRASES[] = {
    "この感じ…", "This feeling", "Non...", "이 느낌... ", "这种感觉……", "Aber wenn das so ist",
};

// A boss room whose fight has begun holds neither the boss nor its companion.
void Stage03BossRoomFought(CInstance* self, CInstance* other)
{
    if (!StageController_Flag(STAGE03_BOSS_FLAG)) return;
    if (Game_Var(self, VAR_map_change) != GameValue(1) ||
        Game_Var(self, VAR_map_string_temp) != GameValue(STAGE03_BOSS.area))
        return;
    Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_QVenemy_0_46));
    Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_QVenemy_0_47));
}

// The entrance: the pan to the left, the message (unless an earlier fight was begun), the
// companion's move that brings the boss in, and the fight start once the boss says so.
void Stage03BossRoom(CInstance* self, CInstance* other)
{
    if (StageController_Flag(STAGE03_BOSS_FLAG)) return;
    StageController_Approach(self, other, STAGE03_BOSS);
    if (Game_Var(self, VAR_ivent_bool01) == GameValue(1))
    {
        const int32_t vision = Game_Object(OBJ_player_vision);
        const GameValue anim = Game_FirstVarOr(vision, VAR_sprite_anim, 0);
        if (anim == GameValue(STAGE03_ANIM_STAND) || anim == GameValue(STAGE03_ANIM_STANCE))
            Game_SetVarOn(vision, VAR_sprite_anim, STAGE03_ANIM_SCENE);
        if (StageController_Pan(self, other, STAGE03_BOSS))
        {
            const bool skipped = StageController_DialogueSkipped(STAGE03_BOSS);
            if (!skipped && Game_Var(self, VAR_ivent_bool00b) == GameValue(0))
            {
                const bool defeated = Game_Global(VAR_notsave) == GameValue(STAGE03_BOSS_DEFEATED);
                Game_Script(psl_Script_message_create, self, other, defeated ? "#s79" : "#s33");
                Game_Var(self, VAR_ivent_bool00b) = 1;
                Game_Global(VAR_music_play) = "ivent06";
            }
            if (Game_Script(psl_Script_message_end, self, other, "#s33") ||
                Game_Script(psl_Script_message_end, self, other, "#s79") || skipped)
            {
                Game_SetVarOn(Game_Object(OBJ_QVenemy_0_47), VAR_move_on, 1);
                Game_Global(VAR_music_play) = "0";
            }
        }
    }
    if (Game_Var(self, VAR_ivent_bool00c) == GameValue(1))
        StageController_FightStart(self, other, STAGE03_BOSS);
}

// While the defeat sequence runs, the camera sits between the player and the fallen boss;
// once the boss has landed the player is walked to a point in front of it.
void Stage03DefeatCamera(CInstance* self, CInstance* other)
{
    if (!Game_Exists(self, other, OBJ_QVdestroy_0_46)) return;
    const int32_t defeat = Game_Object(OBJ_QVdestroy_0_46);
    const int32_t scroll = Game_Object(OBJ_scroll);
    const GameValue playerX = Player_X();
    const GameValue defeatX = Game_BuiltinOf(defeat, BV_x);
    Game_SetVarOn(scroll, VAR_v_scrollx, (playerX + defeatX) / 2);
    Game_SetVarOn(scroll, VAR_wall_mode, 1);
    if (!Game_FirstVarOr(defeat, VAR_landing, false)) return;
    const GameValue point = Game_BuiltinOf(defeat, BV_image_xscale) == GameValue(1)
                                ? defeatX - STAGE03_STAND_OFF
                                : defeatX + STAGE03_STAND_OFF;
    const int32_t input = Game_Object(OBJ_input_task);
    if (playerX < point - STAGE03_STAND_SLACK) Game_SetVarOn(input, VAR_v_button_right, 1);
    if (playerX > point + STAGE03_STAND_SLACK) Game_SetVarOn(input, VAR_v_button_left, 1);
}

bool Stage03LineShown(CInstance* self, CInstance* other, std::span<const char* const> phrases,
                      const char* message)
{
    for (const char* phrase : phrases)
        if (Game_Script(psl_Script_dial_find, self, other, phrase, message)) return true;
    return false;
}

// At the finger snap the fallen boss takes its pose and the player drops her guard; at the
// feeling she takes her stance again and the music changes.
void Stage03DefeatPoses(CInstance* self, CInstance* other)
{
    const int32_t player = Game_Object(OBJ_player);
    const int32_t vision = Game_Object(OBJ_player_vision);
    const int32_t defeat = Game_Object(OBJ_QVdestroy_0_46);
    if (Stage03LineShown(self, other, STAGE03_SNAP_PHRASES, "#s37"))
    {
        if (Game_Exists(self, other, OBJ_QVdestroy_0_46))
            Game_SetBuiltinOn(defeat, BV_sprite_index, STAGE03_DEFEAT_POSE_SPRITE);
        Game_SetVarOn(player, VAR_fighting_pose, 0);
        Game_SetVarOn(player, VAR_fighting_true, 0);
        Game_SetVarOn(vision, VAR_sprite_anim, STAGE03_ANIM_STAND);
        Game_SetVarOn(defeat, VAR_not_fighting, 1);
    }
    if (Stage03LineShown(self, other, STAGE03_FEELING_PHRASES, "#s38"))
    {
        Game_Global(VAR_music_play) = "ivent02";
        Game_SetVarOn(player, VAR_fighting_pose, 1);
        Game_SetVarOn(vision, VAR_sprite_anim, STAGE03_ANIM_STANCE);
    }
}

// ---- Drawing ---------------------------------------------------------------------------------

// Left of this map column the backdrop objects draw the sky; right of it the far tiles show.
constexpr double STAGE03_FAR_LAYER_AFTER_COLUMN = 26;
} // namespace

void psl_Object_stage03_task_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    StageController_Create(self, STAGE03);
    Game_Var(self, VAR_bridge_create) = 0;
}

void psl_Object_stage03_task_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!StageController_Enter(self, other, STAGE03)) return;
    Stage03Bridges(self, other);
    Stage03Clouds(self, other);
    Game_Var(self, VAR_room_count) += 1;
    Stage03BossRoomFought(self, other);
    Stage03BossRoom(self, other);
    StageController_BossCamera(self, other, STAGE03_BOSS);
    Stage03DefeatCamera(self, other);
    Stage03DefeatPoses(self, other);
    StageController_Title(self, other, STAGE03);
    StageController_Music(self, STAGE03);
    StageController_Exits(self, other, STAGE03);
}

void psl_Object_stage03_task_Draw_72(CInstance* self, CInstance* other)
{
    GameFrame frame;
    StageController_DrawBegin(self, other, STAGE03);
    const bool shown = Stage03ScrollVar(VAR_map_point_x) > GameValue(STAGE03_FAR_LAYER_AFTER_COLUMN);
    Game_Call(self, other, FN_layer_set_visible, Game_Call(self, other, FN_layer_get_id, "tile_map3"), shown);
}

GAME_PRECREATE_INHERITED(stage03_task)

// The controller draws nothing.
void psl_Object_stage03_task_Draw_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_stage03_task_Draw_64(CInstance*, CInstance*)
{
    GameFrame frame;
}
