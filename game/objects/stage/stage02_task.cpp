// Stage 02's controller: the stage-controller frame with this stage's values: the clean-up
// list, its gimmick and enemy passes, the boss room of area "k" (the change of `quarn_ivent`
// into the boss after message "#s24"), the walk of area "q" that hands over to the workshop
// character's scene, the save-point dialogue "#s31" of map cell (36, 11), the title, the
// music, the two exits and the far layer's parallax.
#include "game/shapes/StageController.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// Compile-time tables say what each map area makes, and a few step functions play the scenes on
// top of them. The events hand the STAGE02 table to the shared StageController functions, and the
// step event runs the boss room, the walk and the save-point dialogue between its opening check
// and the title, music and exits. Scene progress lives in two places: instance variables such as
// VAR_ivent_bool00c hold the state of a running scene, while numbered flags read through
// StageController_Flag keep a scene from starting again. Several scenes write VAR_music_play, so
// the last write in a step counts.
constexpr double STAGE02_DEPTH = 500;
// Gives every entry the same depth and no settings. An object that needs a setting has to be
// written out as a full StageMake, as OBJ_QVenemy_a_00 is in area m's gimmicks.
constexpr StageMake Stage02Enemy(GameObject object, double x, double y)
{
    return {object, x, y, STAGE02_DEPTH, {}};
}

// ---- The gimmick pass ------------------------------------------------------------------------

// A platform over two waypoints (the second its start), with one more setting.
constexpr StageMake Stage02Platform(double x, double y, double dx, double dy, StageSetting more,
                                    StageSetting look = {})
{
    // The waypoints are offsets from the start: (dx, dy) first, then (0, 0). The platform at
    // (1504, 2144) with (0, -128) therefore runs between (1504, 2016) and (1504, 2144).
    return {OBJ_move_platform,
            x,
            y,
            STAGE02_DEPTH,
            {StageSetWaypoints(VAR_move_array, dx, dy, 0, 0), more, look}};
}
// A hub of two blades turning by the player's height at its making.
constexpr StageMake Stage02Hub(double x, double y, StageSetting turn, StageSetting more = {})
{
    // The hub has depth 0, not STAGE02_DEPTH. Without an extra setting the three slots hold the
    // blade count, the turn and nothing.
    StageMake make{OBJ_bat_machine_ob, x, y, 0, {StageSet(VAR_hane_number, 2), turn, {}}};
    // An extra setting takes the middle slot and pushes the turn to the last one. The hub at
    // (1600, 1800) ends up with blade count 2, VAR_green 1, then its turn; the one at (1600, 1424)
    // has no extra and keeps the turn in the middle.
    if (more.kind != StageSetting::Kind::None)
    {
        make.settings[1] = more;
        make.settings[2] = turn;
    }
    return make;
}

// Each hub tests the player against its own y, so 1424 and 1800 are written twice and must be
// changed in pairs when a hub is moved. The two hubs have their signs swapped, so they turn
// opposite ways while the player is above both or below both.
constexpr StageMake STAGE02_GIMMICKS_E[] = {
    Stage02Platform(1504, 2144, 0, -128, StageSet(VAR_green, 1)),
    Stage02Platform(1632, 1984, 128, 0, StageSet(VAR_green, 1)),
    Stage02Platform(1600, 1632, 160, 0, StageSet(VAR_nonstop, 1)),
    Stage02Platform(1760, 1504, -320, 0, StageSet(VAR_green, 1)),
    Stage02Hub(1600, 1424, StageSetIfPlayerBelow(VAR_rot_speed, 1424, 1, -1)),
    Stage02Hub(1600, 1800, StageSetIfPlayerBelow(VAR_rot_speed, 1800, -1, 1), StageSet(VAR_green, 1)),
};
// The middle hub's signs are the reverse of its neighbours', so with the player above all three,
// or below all three, it turns against the other two.
constexpr StageMake STAGE02_GIMMICKS_F[] = {
    Stage02Hub(2048, 1536, StageSetIfPlayerAbove(VAR_rot_speed, 1536, 1, -1)),
    Stage02Hub(2432, 1728, StageSetIfPlayerAbove(VAR_rot_speed, 1728, -1, 1), StageSet(VAR_green, 1)),
    Stage02Hub(2048, 1920, StageSetIfPlayerAbove(VAR_rot_speed, 1920, 1, -1), StageSet(VAR_nonstop, 1)),
};
// Area g's platform goes round a rectangle hanging below its start.
constexpr double STAGE02_LOOP_ROUTE[] = {-64, 0, -64, 256, 64, 256, 64, 0};
// The route has no (0, 0) point: the start lies midway along the top side. From (2880, 1600) the
// corners are (2816, 1600), (2816, 1856), (2944, 1856) and (2944, 1600), a loop 128 wide and 256
// high.
constexpr StageMake STAGE02_GIMMICKS_G[] = {
    {OBJ_move_platform,
     2880,
     1600,
     STAGE02_DEPTH,
     {StageSetList(VAR_move_array, STAGE02_LOOP_ROUTE), StageSet(VAR_through_on, 0),
      StageSet(VAR_sprite_numb, 2)}},
};
constexpr StageMake STAGE02_GIMMICKS_M[] = {
    Stage02Platform(4912, 1312, -192, 0, StageSet(VAR_green, 1), StageSet(VAR_sprite_numb, 1)),
    Stage02Platform(5024, 1312, 192, 0, StageSet(VAR_green, 1), StageSet(VAR_sprite_numb, 1)),
    Stage02Platform(5520, 1312, -192, 0, StageSet(VAR_green, 1), StageSet(VAR_sprite_numb, 1)),
    {OBJ_wall_water_ob, 4768, 1248, STAGE02_DEPTH, {StageSet(VAR_yscale, 4)}},
    {OBJ_wall_water_ob, 5472, 1248, STAGE02_DEPTH, {StageSet(VAR_yscale, 4)}},
    {OBJ_QVenemy_a_00, 4672, 1344, STAGE02_DEPTH, {StageSet(VAR_xscale, 28)}},
};
// The water here and in area j is made at depth 0, while the platforms and enemies are at 500; the
// lower depth is drawn in front, so the water covers them.
constexpr StageMake STAGE02_GIMMICKS_N[] = {
    {OBJ_water_ob, 5984, 1312, 0, {StageSet(VAR_xscale, 3), StageSet(VAR_yscale, 1)}},
};
constexpr StageMake STAGE02_GIMMICKS_J[] = {
    {OBJ_water_ob, 5184, 896, 0, {StageSet(VAR_xscale, 8), StageSet(VAR_yscale, 2.5)}},
};
// Ties each list to its area letter. A list without a row here is never made, and the letter has
// to match the area's name exactly.
constexpr StageArea STAGE02_GIMMICK_PASS[] = {
    {"e", STAGE02_GIMMICKS_E}, {"f", STAGE02_GIMMICKS_F}, {"g", STAGE02_GIMMICKS_G},
    {"m", STAGE02_GIMMICKS_M}, {"n", STAGE02_GIMMICKS_N}, {"j", STAGE02_GIMMICKS_J},
};

// ---- The enemy pass --------------------------------------------------------------------------

constexpr StageMake STAGE02_ENEMIES_A[] = {
    Stage02Enemy(OBJ_QVenemy_0_38, 976, 2656),
    Stage02Enemy(OBJ_QVenemy_0_38, 816, 2816),
    Stage02Enemy(OBJ_QVenemy_0_42, 1128, 2056),
    Stage02Enemy(OBJ_QVenemy_0_42, 1040, 1968),
};
constexpr StageMake STAGE02_ENEMIES_B[] = {
    Stage02Enemy(OBJ_QVenemy_0_38, 1592, 2752),
    Stage02Enemy(OBJ_QVenemy_0_38, 1744, 2784),
};
constexpr StageMake STAGE02_ENEMIES_C[] = {
    Stage02Enemy(OBJ_QVenemy_0_38, 3032, 2816),
    Stage02Enemy(OBJ_QVenemy_0_38, 2896, 2784),
    Stage02Enemy(OBJ_QVenemy_0_38, 2744, 2528),
};
constexpr StageMake STAGE02_ENEMIES_D[] = {
    Stage02Enemy(OBJ_QVenemy_0_42, 2168, 2320),
    Stage02Enemy(OBJ_QVenemy_0_42, 2232, 2360),
};
constexpr StageMake STAGE02_ENEMIES_E[] = {
    Stage02Enemy(OBJ_QVenemy_0_38, 1376, 2368),
    Stage02Enemy(OBJ_QVenemy_0_39, 1472, 1224),
    Stage02Enemy(OBJ_QVenemy_0_39, 1712, 1224),
};
constexpr StageMake STAGE02_ENEMIES_F[] = {
    Stage02Enemy(OBJ_QVenemy_0_39, 2144, 1256), Stage02Enemy(OBJ_QVenemy_0_39, 2400, 1288),
    Stage02Enemy(OBJ_QVenemy_0_27, 2208, 1416), Stage02Enemy(OBJ_QVenemy_0_27, 2256, 1448),
    Stage02Enemy(OBJ_QVenemy_0_27, 2272, 1408), Stage02Enemy(OBJ_QVenemy_0_45, 2208, 1608),
    Stage02Enemy(OBJ_QVenemy_0_45, 2264, 1632), Stage02Enemy(OBJ_QVenemy_0_44, 2208, 2008),
    Stage02Enemy(OBJ_QVenemy_0_44, 2264, 2016), Stage02Enemy(OBJ_QVenemy_0_39, 2240, 1832),
};
constexpr StageMake STAGE02_ENEMIES_G[] = {
    Stage02Enemy(OBJ_QVenemy_0_45, 2704, 1784), Stage02Enemy(OBJ_QVenemy_0_45, 2664, 1744),
    Stage02Enemy(OBJ_QVenemy_0_45, 2728, 1704), Stage02Enemy(OBJ_QVenemy_0_45, 2968, 1392),
    Stage02Enemy(OBJ_QVenemy_0_45, 3024, 1384), Stage02Enemy(OBJ_QVenemy_0_45, 2992, 1336),
    Stage02Enemy(OBJ_QVenemy_0_45, 2992, 1960), Stage02Enemy(OBJ_QVenemy_0_45, 3056, 1944),
    Stage02Enemy(OBJ_QVenemy_0_45, 3024, 1888),
};
constexpr StageMake STAGE02_ENEMIES_H[] = {
    Stage02Enemy(OBJ_QVenemy_0_40, 3520, 1232), Stage02Enemy(OBJ_QVenemy_0_45, 3504, 872),
    Stage02Enemy(OBJ_QVenemy_0_45, 3536, 832),  Stage02Enemy(OBJ_QVenemy_0_45, 3592, 864),
    Stage02Enemy(OBJ_QVenemy_0_45, 3472, 816),
};
constexpr StageMake STAGE02_ENEMIES_I[] = {
    Stage02Enemy(OBJ_QVenemy_0_40, 4240, 1264), Stage02Enemy(OBJ_QVenemy_0_40, 4064, 1264),
    Stage02Enemy(OBJ_QVenemy_0_42, 4048, 848),  Stage02Enemy(OBJ_QVenemy_0_42, 4128, 784),
    Stage02Enemy(OBJ_QVenemy_0_42, 4160, 872),  Stage02Enemy(OBJ_QVenemy_0_42, 4240, 808),
    Stage02Enemy(OBJ_QVenemy_0_44, 4088, 528),  Stage02Enemy(OBJ_QVenemy_0_44, 4168, 504),
    Stage02Enemy(OBJ_QVenemy_0_44, 4136, 568),  Stage02Enemy(OBJ_QVenemy_0_44, 4232, 520),
};
// The two OBJ_collision_viewout entries are no enemies, but need only a place and the common
// depth, so they go through the same helper.
constexpr StageMake STAGE02_ENEMIES_J[] = {
    Stage02Enemy(OBJ_collision_viewout, 5184, 928), Stage02Enemy(OBJ_collision_viewout, 5184, 992),
    Stage02Enemy(OBJ_QVenemy_0_40, 4840, 944),      Stage02Enemy(OBJ_QVenemy_0_42, 4776, 856),
    Stage02Enemy(OBJ_QVenemy_0_42, 4912, 856),      Stage02Enemy(OBJ_QVenemy_0_44, 6000, 928),
    Stage02Enemy(OBJ_QVenemy_0_44, 6040, 880),      Stage02Enemy(OBJ_QVenemy_0_44, 6112, 912),
    Stage02Enemy(OBJ_QVenemy_0_44, 6136, 840),      Stage02Enemy(OBJ_QVenemy_0_44, 6208, 960),
    Stage02Enemy(OBJ_QVenemy_0_44, 6224, 888),
};
constexpr StageMake STAGE02_ENEMIES_M[] = {
    Stage02Enemy(OBJ_QVpoison_0_02, 5120, 1248), Stage02Enemy(OBJ_QVpoison_0_02, 5120, 1216),
    Stage02Enemy(OBJ_QVpoison_0_02, 4960, 1280), Stage02Enemy(OBJ_QVpoison_0_02, 4960, 1256),
    Stage02Enemy(OBJ_QVenemy_0_45, 5056, 1232),  Stage02Enemy(OBJ_QVenemy_0_45, 5184, 1232),
    Stage02Enemy(OBJ_QVenemy_0_45, 4880, 1232),
};
constexpr StageMake STAGE02_ENEMIES_N[] = {
    Stage02Enemy(OBJ_QVenemy_0_38, 6752, 1312),
    Stage02Enemy(OBJ_QVenemy_0_38, 6552, 1344),
};
constexpr StageMake STAGE02_ENEMIES_O[] = {
    Stage02Enemy(OBJ_QVenemy_0_38, 7440, 1632), Stage02Enemy(OBJ_QVenemy_0_38, 7528, 1600),
    Stage02Enemy(OBJ_QVenemy_0_42, 7208, 1272), Stage02Enemy(OBJ_QVenemy_0_42, 7336, 1176),
    Stage02Enemy(OBJ_QVenemy_0_42, 7456, 1264),
};
constexpr StageMake STAGE02_ENEMIES_Q[] = {
    Stage02Enemy(OBJ_QVenemy_0_38, 6048, 1664),
    Stage02Enemy(OBJ_QVenemy_0_38, 6304, 1696),
};
constexpr StageMake STAGE02_ENEMIES_R[] = {
    Stage02Enemy(OBJ_QVenemy_0_41, 4032, 1696), Stage02Enemy(OBJ_QVenemy_0_41, 4160, 1696),
    Stage02Enemy(OBJ_QVenemy_0_41, 4288, 1696), Stage02Enemy(OBJ_QVenemy_0_27, 4504, 1544),
    Stage02Enemy(OBJ_QVenemy_0_27, 4560, 1568), Stage02Enemy(OBJ_QVenemy_0_27, 4520, 1600),
    Stage02Enemy(OBJ_QVenemy_0_27, 4560, 1640), Stage02Enemy(OBJ_QVenemy_0_39, 4504, 1704),
    Stage02Enemy(OBJ_QVenemy_0_39, 4576, 1704), Stage02Enemy(OBJ_QVenemy_0_41, 4672, 1696),
    Stage02Enemy(OBJ_QVenemy_0_41, 4800, 1696), Stage02Enemy(OBJ_QVenemy_0_41, 4928, 1696),
};
constexpr StageMake STAGE02_ENEMIES_S[] = {
    Stage02Enemy(OBJ_QVenemy_0_42, 3376, 1584), Stage02Enemy(OBJ_QVenemy_0_42, 3672, 1584),
    Stage02Enemy(OBJ_QVenemy_0_39, 3352, 2152), Stage02Enemy(OBJ_QVenemy_0_39, 3712, 2152),
    Stage02Enemy(OBJ_QVenemy_0_38, 3560, 2400),
};
constexpr StageMake STAGE02_ENEMIES_T[] = {
    Stage02Enemy(OBJ_QVenemy_0_40, 4096, 2064),
    Stage02Enemy(OBJ_QVenemy_0_40, 4400, 2064),
    Stage02Enemy(OBJ_QVenemy_0_38, 4664, 2016),
};
constexpr StageMake STAGE02_ENEMIES_U[] = {
    Stage02Enemy(OBJ_QVenemy_0_42, 2736, 848),
    Stage02Enemy(OBJ_QVenemy_0_42, 2880, 840),
    Stage02Enemy(OBJ_QVenemy_0_42, 2856, 928),
    Stage02Enemy(OBJ_QVenemy_0_42, 2944, 888),
};
constexpr StageMake STAGE02_ENEMIES_V[] = {Stage02Enemy(OBJ_QVenemy_0_40, 1608, 944)};
constexpr StageMake STAGE02_ENEMIES_W[] = {
    Stage02Enemy(OBJ_QVenemy_0_40, 4728, 560),
    Stage02Enemy(OBJ_QVenemy_0_40, 4880, 560),
};
// Areas k, l and p have no row in either pass. For k that means the boss room's cast comes from
// Stage02BossRoom and not from these tables.
constexpr StageArea STAGE02_ENEMY_PASS[] = {
    {"a", STAGE02_ENEMIES_A}, {"b", STAGE02_ENEMIES_B}, {"c", STAGE02_ENEMIES_C}, {"d", STAGE02_ENEMIES_D},
    {"e", STAGE02_ENEMIES_E}, {"f", STAGE02_ENEMIES_F}, {"g", STAGE02_ENEMIES_G}, {"h", STAGE02_ENEMIES_H},
    {"i", STAGE02_ENEMIES_I}, {"j", STAGE02_ENEMIES_J}, {"m", STAGE02_ENEMIES_M}, {"n", STAGE02_ENEMIES_N},
    {"o", STAGE02_ENEMIES_O}, {"q", STAGE02_ENEMIES_Q}, {"r", STAGE02_ENEMIES_R}, {"s", STAGE02_ENEMIES_S},
    {"t", STAGE02_ENEMIES_T}, {"u", STAGE02_ENEMIES_U}, {"v", STAGE02_ENEMIES_V}, {"w", STAGE02_ENEMIES_W},
};
// Gimmicks first, then enemies.
constexpr StagePass STAGE02_PASSES[] = {STAGE02_GIMMICK_PASS, STAGE02_ENEMY_PASS};

// A new kind of enemy or gimmick added to a pass needs its own entry here to be part of the
// clean-up. The list also names kinds that neither pass makes, such as OBJ_heitai_bullet_ob and
// OBJ_QVenemy_0_43. The three frozen leapers of area q are covered by OBJ_QVenemy_0_40.
constexpr GameObject STAGE02_CLEAN_UP[] = {
    OBJ_QVenemy_0_27,  OBJ_QVenemy_0_38, OBJ_QVenemy_0_39,  OBJ_QVenemy_0_40,  OBJ_QVenemy_0_41,
    OBJ_QVenemy_0_42,  OBJ_QVenemy_0_44, OBJ_QVenemy_0_45,  OBJ_QVenemy_0_43,  OBJ_heitai_bullet_ob,
    OBJ_QVpoison_0_02, OBJ_water_ob,     OBJ_wall_water_ob, OBJ_move_platform, OBJ_bat_machine_ob,
    OBJ_QVenemy_a_00,  OBJ_QVenemy_a_01,
};
// What the scenes below keep in them: 00b, message "#s24" has been created; 00c, the boss room's
// phase; 00e, the camera pan; 01a, the save-point dialogue is running; 01b, its step counter,
// which goes well past 1 in spite of the name; 02a, the frozen leapers have been made.
constexpr GameVariable STAGE02_SCENE_FLAGS[] = {VAR_ivent_bool00b, VAR_ivent_bool00c, VAR_ivent_bool00e,
                                                VAR_ivent_bool01a, VAR_ivent_bool01b, VAR_ivent_bool02a};

// The exits: the west door to stage 01, the upper door to stage 03.
constexpr StageExit STAGE02_EXITS[] = {{576, 2048, 6, 1}, {3776, 607, 8, 0}};

// The track name "bgm02" is written a second time in Stage02SaveDialogue, which brings the music
// back after its scene, so a new stage track has to be entered in both places.
constexpr StageControllerValues STAGE02 = {
    .stage = 2,
    .startColumn = 26,
    .startRow = 9,
    .sceneFlags = STAGE02_SCENE_FLAGS,
    .cleanUp = STAGE02_CLEAN_UP,
    .passes = STAGE02_PASSES,
    .titleFlag = 214,
    .stageTrack = "bgm02",
    .exits = STAGE02_EXITS,
    .parallaxX = 0.3,
    .parallaxY = 0.3,
};

// The backdrop layer's drawing depth, set before it is pinned to the view.
constexpr double STAGE02_BACKDROP_DEPTH = 700;

// ---- The boss room ---------------------------------------------------------------------------

constexpr int STAGE02_BOSS_FLAGS[] = {221, 224};
// The two blocks stand 576 to either side of the pan target: 7680 - 576 = 7104 and 7680 + 576 =
// 8256. Moving the room means moving all three, and STAGE02_CHANGE_X with them. Flag 224 in
// bossFlags is also STAGE02_SAVE_FLAG, so once it is set, by whichever use, the save-point
// dialogue no longer starts.
constexpr StageBossValues STAGE02_BOSS = {
    .boss = OBJ_QVenemy_0_28,
    .area = "k",
    .approachX = 7616,
    .panTargetX = 7680,
    .panFlag = VAR_ivent_bool00e,
    .bossFlags = STAGE02_BOSS_FLAGS,
    .notsave = 3,
    .bossTrack = "boss02",
    .blocks = {{7104, 992}, {8256, 992}},
    .windowLock = true,
};
// Equal to the boss's panTargetX, so the pan comes to rest on the figure that changes.
constexpr double STAGE02_CHANGE_X = 7680;
constexpr double STAGE02_CHANGE_Y = 1025;

// Runs in two phases told apart by VAR_ivent_bool00c: at 0 the approach, the pan and the talk, at
// 1 the start of the fight. This function only reads that variable; any other value makes it do
// nothing.
void Stage02BossRoom(CInstance* self, CInstance* other)
{
    // Flag 221 closes the whole room, so neither the figure nor the fight comes back on a later
    // visit.
    if (StageController_Flag(STAGE02_BOSS_FLAGS[0])) return;
    if (Game_Var(self, VAR_ivent_bool00c) == GameValue(0))
    {
        // The check that none exists keeps this from making one on each step. It also means that
        // OBJ_quarn_ivent is made anew if it disappears in area k while VAR_ivent_bool00c is still
        // 0, so the phase has to move on no later than the figure goes.
        if (Game_Var(self, VAR_map_string_temp) == GameValue(STAGE02_BOSS.area) &&
            !Game_Exists(self, other, OBJ_quarn_ivent))
            Game_Make(self, other, STAGE02_CHANGE_X, STAGE02_CHANGE_Y, STAGE02_DEPTH, OBJ_quarn_ivent);
        StageController_Approach(self, other, STAGE02_BOSS);
        // This is the panFlag named in STAGE02_BOSS, so the two must stay the same variable. The
        // pan is advanced only while it is 1, and the talk waits until StageController_Pan returns
        // true.
        if (Game_Var(self, VAR_ivent_bool00e) == GameValue(1) &&
            StageController_Pan(self, other, STAGE02_BOSS))
        {
            const bool skipped = StageController_DialogueSkipped(STAGE02_BOSS);
            // VAR_ivent_bool00b lets the message and its music start only once, although this
            // block runs on every step after the pan. A skipped dialogue leaves it at 0 and never
            // asks for "ivent02".
            if (!skipped && Game_Var(self, VAR_ivent_bool00b) == GameValue(0))
            {
                Game_Script(psl_Script_message_create, self, other, "#s24");
                Game_Var(self, VAR_ivent_bool00b) = 1;
                Game_Global(VAR_music_play) = "ivent02";
            }
            // The change into the boss, asked for on every step until the boss has come.
            if (Game_Script(psl_Script_message_end, self, other, "#s24") || skipped)
                Game_SetVarOn(Game_Object(OBJ_quarn_ivent), VAR_anim_on, 1);
        }
    }
    // A separate test and not an else, so a phase change made during the block above starts the
    // fight in the same step.
    if (Game_Var(self, VAR_ivent_bool00c) == GameValue(1))
        StageController_FightStart(self, other, STAGE02_BOSS);
}

// ---- Area q: the walk into the workshop character's scene -----------------------------------

constexpr int STAGE02_SCENE_FLAG = 223;
// Exactly 5376 still counts as walking; anything greater starts the scene. The two tests below are
// complementary, so one of them always applies in area q.
constexpr double STAGE02_SCENE_SIDE = 5376;
constexpr double STAGE02_SCENE_X = 5664;
constexpr double STAGE02_SCENE_Y = 1592;
constexpr double STAGE02_SCENE_DEPTH = 700;
// The three leapers that wait, frozen, for the workshop character's fire.
constexpr double STAGE02_FROZEN_X[] = {5592, 5520, 5632};
// All three leapers share this height, and their depth of 400 draws them in front of the enemies
// at 500.
constexpr double STAGE02_FROZEN_Y = 1680;
constexpr double STAGE02_FROZEN_DEPTH = 400;

// Takes control of the player from the moment area q is entered until the scene object exists. The
// leapers are made before the position tests, so they are already there even if the player enters
// area q beyond the line.
void Stage02Walk(CInstance* self, CInstance* other)
{
    if (StageController_Flag(STAGE02_SCENE_FLAG)) return;
    const int32_t input = Game_Object(OBJ_input_task);
    const int32_t player = Game_Object(OBJ_player);
    if (Game_Var(self, VAR_map_string_temp) == GameValue("q"))
    {
        // VAR_ivent_bool02a makes this happen once; without it three more leapers would appear on
        // every step of the walk.
        if (Game_Var(self, VAR_ivent_bool02a) == GameValue(0))
        {
            for (double x : STAGE02_FROZEN_X)
            {
                const int32_t made =
                    Game_Make(self, other, x, STAGE02_FROZEN_Y, STAGE02_FROZEN_DEPTH, OBJ_QVenemy_0_40);
                // Set on the new instance right after it is made, so it is frozen before this
                // function goes on to anything else.
                Game_SetVarOn(made, VAR_ivent_freez, 1);
            }
            Game_Var(self, VAR_ivent_bool02a) = 1;
        }
        if (Player_X() <= GameValue(STAGE02_SCENE_SIDE))
        {
            // Repeated on each step of the walk: the player's own input is shut out, the facing is
            // forced to the right and the right button is held down virtually, which carries the
            // player toward the line.
            Game_SetVarOn(input, VAR_ignore_A, 1);
            Game_SetVarOn(player, VAR_player_dir, 1);
            Game_SetVarOn(input, VAR_v_button_right, 1);
        }
    }
    // Past the line, in whatever area, the scene takes over.
    if (Player_X() > GameValue(STAGE02_SCENE_SIDE))
    {
        // Set again here because the player may cross the line without having walked through area
        // q. This function does not clear VAR_ignore_A afterwards.
        Game_SetVarOn(input, VAR_ignore_A, 1);
        Game_SetVarOn(player, VAR_player_dir, 1);
        if (!Game_Exists(self, other, OBJ_tesvi_stage02_ivent))
        {
            Game_Make(self, other, STAGE02_SCENE_X, STAGE02_SCENE_Y, STAGE02_SCENE_DEPTH,
                      OBJ_tesvi_stage02_ivent);
            Game_Global(VAR_music_play) = "1";
        }
        // Set as soon as the scene starts, not when it ends. From the next step on the function
        // returns at its first line, so it no longer forces input or facing.
        StageController_SetFlag(STAGE02_SCENE_FLAG);
    }
}

// ---- The save point of map cell (36, 11) ------------------------------------------------------

constexpr int STAGE02_SAVE_FLAG = 224;
constexpr double STAGE02_SAVE_COLUMN = 36;
constexpr double STAGE02_SAVE_ROW = 11;
constexpr double STAGE02_SAVE_REACH = 128;
constexpr double STAGE02_SAVE_ABOVE = 32;
constexpr int STAGE02_SAVE_SOUND = 120;
// The counter already reaches 1 in the step that starts the dialogue, so the message appears on
// the 30th step counting that one, and its end is asked for from the 31st.
constexpr int STAGE02_SAVE_MESSAGE_AT = 30;
// These are search keys for the text of "#s31", so their odd spelling and capitals matter: a
// change to the line in the dialogue has to be repeated here.
constexpr const char* STAGE02_THANKS_LINES[] = {
    "お礼なんてイイのヨ", "You don't need to thank", "不用谢我",
    "감사하지 않아도",    "Inutile de me remeRciEr", "K-Kein GRUnddD"};

// The save point within 128 pixels of the point 32 above the player (noone when none).
int32_t Stage02SavePoint(CInstance* self, CInstance* other)
{
    const int32_t player = Game_Object(OBJ_player);
    // The search goes by the save point's bounding box, not its exact pixels, and any overlap with
    // the circle is enough.
    return Game_Target(Game_Call(self, other, FN_collision_circle, Game_BuiltinOf(player, BV_x),
                                 Game_BuiltinOf(player, BV_y) - STAGE02_SAVE_ABOVE, STAGE02_SAVE_REACH,
                                 Game_Object(OBJ_save_object), false, true));
}

// Starts the dialogue once, when the save point near the player in cell (36, 11) shows a save
// count of 1. The cell, flag and existence checks come first, so the collision searches run only
// where the scene can happen.
void Stage02SaveStart(CInstance* self, CInstance* other)
{
    if (!(Game_FirstVarOr(OBJ_scroll, VAR_map_point_x, 0) == GameValue(STAGE02_SAVE_COLUMN) &&
          Game_FirstVarOr(OBJ_scroll, VAR_map_point_y, 0) == GameValue(STAGE02_SAVE_ROW)))
        return;
    if (StageController_Flag(STAGE02_SAVE_FLAG) || !Game_Exists(self, other, OBJ_save_object)) return;
    const int32_t save = Stage02SavePoint(self, other);
    if (save == TARGET_NOONE) return;
    const int32_t player = Game_Object(OBJ_player);
    const GameValue sx = Game_BuiltinOf(save, BV_x);
    const GameValue sy = Game_BuiltinOf(save, BV_y);
    // Standing on it in a time stop ends the stop first.
    if (Game_Target(Game_Call(self, other, FN_collision_rectangle, sx - 16, sy - 96, sx + 16, sy, player,
                              true, true)) != TARGET_NOONE &&
        Game_VarOf(player, VAR_pause))
        Game_SetVarOn(player, VAR_out_world_resume, 1);
    // Only the value 1 starts the scene. Stage02SaveDialogue, called right after this function,
    // puts the count back to 0 in the same step.
    if (Game_VarOf(save, VAR_save_count) == GameValue(1))
    {
        Game_Var(self, VAR_ivent_bool01a) = 1;
        Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 1);
        // The flag is set at the start, so the dialogue cannot begin a second time even if it is
        // broken off before its end.
        StageController_SetFlag(STAGE02_SAVE_FLAG);
        Game_Sound(self, other, STAGE02_SAVE_SOUND);
        Game_Global(VAR_music_play) = "ivent04";
    }
}

// Counts steps in VAR_ivent_bool01b while VAR_ivent_bool01a is 1, creates the message at 30, and
// undoes the scene's settings when the message has ended.
void Stage02SaveDialogue(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_ivent_bool01a) != GameValue(1)) return;
    // The save point does not save while the dialogue runs.
    const int32_t save = Stage02SavePoint(self, other);
    // The save point is looked up afresh each step and may be out of reach by now, in which case
    // its count is left alone.
    if (save != TARGET_NOONE) Game_SetVarOn(save, VAR_save_count, 0);
    // A reference to the variable itself, so adding to it is what stores the new count.
    GameValue& count = Game_Var(self, VAR_ivent_bool01b);
    count += 1;
    if (count == GameValue(STAGE02_SAVE_MESSAGE_AT))
        Game_Script(psl_Script_message_create, self, other, "#s31");
    // The message's end is not asked for before the message has been created, so the scene cannot
    // close during the opening wait.
    if (count > GameValue(STAGE02_SAVE_MESSAGE_AT) &&
        Game_Script(psl_Script_message_end, self, other, "#s31"))
    {
        // The counter goes back to 0 along with the running mark, and the player's input is given
        // back. Leaving out the last of these would keep VAR_ignore_A set after the talk.
        Game_Var(self, VAR_ivent_bool01b) = 0;
        Game_Var(self, VAR_ivent_bool01a) = 0;
        Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 0);
        Game_Global(VAR_music_play) = "bgm02";
        // Given the object and not one instance, this removes all OBJ_mark01 there are; false
        // keeps their Destroy event from running.
        Game_Call(self, other, FN_instance_destroy, Game_Object(OBJ_mark01), false);
    }
}

// While the line of thanks shows, the music fades out fast.
void Stage02ThanksLine(CInstance* self, CInstance* other)
{
    // Tries the line in each of the six languages and stops at the first one found, so no check of
    // the chosen language is needed.
    for (const char* line : STAGE02_THANKS_LINES)
        if (Game_Script(psl_Script_dial_find, self, other, line, "#s31"))
        {
            Game_Global(VAR_music_play) = "4";
            return;
        }
}
} // namespace

void psl_Object_stage02_task_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    StageController_Create(self, STAGE02);
}

void psl_Object_stage02_task_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // When this returns false the rest of the step is skipped: no scene, title, music or exit is
    // handled.
    if (!StageController_Begin(self, other, STAGE02)) return;
    Stage02BossRoom(self, other);
    // Called here and not inside Stage02BossRoom, whose early return would stop it once flag 221
    // is set.
    StageController_BossCamera(self, other, STAGE02_BOSS);
    Stage02Walk(self, other);
    // Must come before Stage02SaveDialogue: the start sees the save count of 1, then the dialogue
    // clears it in the same step.
    Stage02SaveStart(self, other);
    Stage02SaveDialogue(self, other);
    // Follows the dialogue so that its music request is written last and replaces one made earlier
    // in the step.
    Stage02ThanksLine(self, other);
    StageController_Title(self, other, STAGE02);
    StageController_Music(self, STAGE02);
    StageController_Exits(self, other, STAGE02);
}

void psl_Object_stage02_task_Draw_72(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // The backdrop layer takes its drawing depth, then is pinned to the view.
    Game_Call(self, other, FN_layer_depth, Game_Call(self, other, FN_layer_get_id, "Background"),
              STAGE02_BACKDROP_DEPTH);
    StageController_DrawBegin(self, other, STAGE02);
}

GAME_PRECREATE_INHERITED(stage02_task)

// The controller draws nothing.
void psl_Object_stage02_task_Draw_0(CInstance*, CInstance*)
{
    // The empty Draw event has an effect: an object without one would get the default drawing of
    // its sprite.
    GameFrame frame;
}

void psl_Object_stage02_task_Draw_64(CInstance*, CInstance*)
{
    GameFrame frame;
}
