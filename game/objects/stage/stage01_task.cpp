// Stage 01's controller: the stage-controller frame with this stage's values: the clean-up
// list, the enemies and gimmicks of its areas, the boss room of area "i" with its pan,
// messages and fight start, the meeting that hands over to the story event, the title, the
// music, the three exits and the far layer's parallax.
#include "game/shapes/StageController.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// Every enemy of the enemy pass is made at this depth.
constexpr double STAGE01_ENEMY_DEPTH = 500;
// Builds one row of an enemy table. It has to stay constexpr, because the tables that call it are
// constexpr arrays built at compile time.
constexpr StageMake Stage01Enemy(GameObject object, double x, double y)
{
    // The empty braces leave the row without settings, so an enemy made from it gets only its
    // kind, place and depth from the table.
    return {object, x, y, STAGE01_ENEMY_DEPTH, {}};
}

// A table is tied to its area only by its entry in STAGE01_ENEMY_PASS; the letter in the array's
// name has no effect.
constexpr StageMake STAGE01_ENEMIES_A[] = {
    Stage01Enemy(OBJ_QVenemy_0_18, 1584, 1672),
    Stage01Enemy(OBJ_QVenemy_0_18, 1232, 1672),
    Stage01Enemy(OBJ_QVenemy_0_18, 1728, 1672),
};
constexpr StageMake STAGE01_ENEMIES_B[] = {
    Stage01Enemy(OBJ_QVenemy_0_20, 3160, 1624),
    Stage01Enemy(OBJ_QVenemy_0_20, 3240, 1672),
    Stage01Enemy(OBJ_QVenemy_0_21, 3792, 1624),
    Stage01Enemy(OBJ_QVenemy_0_21, 3888, 1664),
};
constexpr StageMake STAGE01_ENEMIES_C[] = {
    Stage01Enemy(OBJ_QVenemy_0_11, 5120, 1512), Stage01Enemy(OBJ_QVenemy_0_20, 4952, 1680),
    Stage01Enemy(OBJ_QVenemy_0_20, 5016, 1744), Stage01Enemy(OBJ_QVenemy_0_21, 5272, 1664),
    Stage01Enemy(OBJ_QVenemy_0_21, 5312, 1728), Stage01Enemy(OBJ_QVenemy_0_25, 5056, 1984),
    Stage01Enemy(OBJ_QVenemy_0_25, 5184, 1984),
};
constexpr StageMake STAGE01_ENEMIES_D[] = {
    Stage01Enemy(OBJ_QVenemy_0_18, 6096, 1640), Stage01Enemy(OBJ_QVenemy_0_18, 5936, 1704),
    Stage01Enemy(OBJ_QVenemy_0_18, 6224, 1704), Stage01Enemy(OBJ_QVenemy_0_25, 6192, 1280),
    Stage01Enemy(OBJ_QVenemy_0_25, 5944, 1152), Stage01Enemy(OBJ_QVenemy_0_25, 6088, 960),
};
constexpr StageMake STAGE01_ENEMIES_E[] = {
    Stage01Enemy(OBJ_QVenemy_0_20, 4896, 824),
    Stage01Enemy(OBJ_QVenemy_0_21, 4944, 864),
    Stage01Enemy(OBJ_QVenemy_0_20, 4656, 1032),
    Stage01Enemy(OBJ_QVenemy_0_21, 4696, 1072),
};
constexpr StageMake STAGE01_ENEMIES_F[] = {
    Stage01Enemy(OBJ_QVenemy_0_27, 3816, 1256), Stage01Enemy(OBJ_QVenemy_0_27, 3864, 1216),
    Stage01Enemy(OBJ_QVenemy_0_27, 3176, 1200), Stage01Enemy(OBJ_QVenemy_0_27, 3216, 1264),
    Stage01Enemy(OBJ_QVenemy_0_27, 2520, 1208), Stage01Enemy(OBJ_QVenemy_0_27, 2600, 1240),
    Stage01Enemy(OBJ_QVenemy_0_27, 2560, 1288),
};
constexpr StageMake STAGE01_ENEMIES_G[] = {
    Stage01Enemy(OBJ_QVenemy_0_25, 1744, 1312),  Stage01Enemy(OBJ_QVenemy_0_25, 1448, 1312),
    Stage01Enemy(OBJ_QVenemy_0_23l, 1680, 1088), Stage01Enemy(OBJ_QVenemy_0_23l, 1648, 864),
    Stage01Enemy(OBJ_QVenemy_0_23r, 1440, 576),
};
constexpr StageMake STAGE01_ENEMIES_K[] = {
    Stage01Enemy(OBJ_QVenemy_0_25, 3408, 2016),
    Stage01Enemy(OBJ_QVenemy_0_25, 3632, 2016),
};
constexpr StageMake STAGE01_ENEMIES_L[] = {
    Stage01Enemy(OBJ_QVenemy_0_23l, 2976, 2112), Stage01Enemy(OBJ_QVenemy_0_23r, 2368, 1984),
    Stage01Enemy(OBJ_QVenemy_0_23r, 2144, 2240), Stage01Enemy(OBJ_QVenemy_0_23l, 2560, 2368),
    Stage01Enemy(OBJ_QVenemy_0_23r, 2880, 2400), Stage01Enemy(OBJ_QVenemy_0_27, 2240, 2296),
    Stage01Enemy(OBJ_QVenemy_0_27, 2192, 2368),  Stage01Enemy(OBJ_QVenemy_0_27, 2288, 2368),
    Stage01Enemy(OBJ_QVenemy_0_27, 2848, 2200),  Stage01Enemy(OBJ_QVenemy_0_27, 2912, 2200),
    Stage01Enemy(OBJ_QVenemy_0_27, 2880, 2248),  Stage01Enemy(OBJ_QVenemy_0_27, 2856, 1960),
    Stage01Enemy(OBJ_QVenemy_0_27, 2904, 1920),  Stage01Enemy(OBJ_QVenemy_0_27, 2240, 1928),
    Stage01Enemy(OBJ_QVenemy_0_27, 2240, 2000),
};
// The poison rows stand in columns with a step of 32, such as x 4832 at y 2320, 2352 and 2384. To
// move a column, change each of its rows, which are not all next to each other here.
constexpr StageMake STAGE01_ENEMIES_N[] = {
    Stage01Enemy(OBJ_QVpoison_0_02, 3584, 2320), Stage01Enemy(OBJ_QVpoison_0_02, 3584, 2352),
    Stage01Enemy(OBJ_QVpoison_0_02, 4352, 2416), Stage01Enemy(OBJ_QVpoison_0_02, 4352, 2384),
    Stage01Enemy(OBJ_QVpoison_0_02, 4448, 2384), Stage01Enemy(OBJ_QVpoison_0_02, 4448, 2352),
    Stage01Enemy(OBJ_QVpoison_0_02, 4736, 2416), Stage01Enemy(OBJ_QVpoison_0_02, 4736, 2384),
    Stage01Enemy(OBJ_QVpoison_0_02, 4832, 2384), Stage01Enemy(OBJ_QVpoison_0_02, 4832, 2352),
    Stage01Enemy(OBJ_QVpoison_0_02, 4832, 2320), Stage01Enemy(OBJ_QVpoison_0_02, 3872, 2384),
    Stage01Enemy(OBJ_QVpoison_0_02, 3872, 2352), Stage01Enemy(OBJ_QVenemy_0_18, 3584, 2408),
    Stage01Enemy(OBJ_QVenemy_0_18, 4928, 2408),  Stage01Enemy(OBJ_QVenemy_0_27, 3488, 2336),
    Stage01Enemy(OBJ_QVenemy_0_27, 3440, 2312),  Stage01Enemy(OBJ_QVenemy_0_27, 4912, 2312),
    Stage01Enemy(OBJ_QVenemy_0_27, 4952, 2336),  Stage01Enemy(OBJ_QVenemy_0_27, 4920, 2360),
};
constexpr StageMake STAGE01_ENEMIES_O[] = {
    Stage01Enemy(OBJ_QVenemy_0_20, 5400, 2312), Stage01Enemy(OBJ_QVenemy_0_20, 5464, 2344),
    Stage01Enemy(OBJ_QVenemy_0_21, 5360, 2536), Stage01Enemy(OBJ_QVenemy_0_21, 5304, 2568),
    Stage01Enemy(OBJ_QVenemy_0_20, 5536, 2704), Stage01Enemy(OBJ_QVenemy_0_20, 5584, 2752),
    Stage01Enemy(OBJ_QVenemy_0_25, 5440, 3136), Stage01Enemy(OBJ_QVenemy_0_25, 5592, 3104),
};
constexpr StageMake STAGE01_ENEMIES_Q[] = {
    Stage01Enemy(OBJ_QVenemy_0_25, 4064, 3168),
    Stage01Enemy(OBJ_QVenemy_0_25, 4280, 3168),
    Stage01Enemy(OBJ_QVenemy_0_40, 3392, 3120),
    Stage01Enemy(OBJ_QVenemy_0_40, 2912, 3120),
};
constexpr StageMake STAGE01_ENEMIES_R[] = {
    Stage01Enemy(OBJ_QVenemy_0_11, 3296, 2600), Stage01Enemy(OBJ_QVenemy_0_11, 3648, 2600),
    Stage01Enemy(OBJ_QVenemy_0_11, 4416, 2600), Stage01Enemy(OBJ_QVenemy_0_20, 4736, 2656),
    Stage01Enemy(OBJ_QVenemy_0_20, 4704, 2704), Stage01Enemy(OBJ_QVenemy_0_21, 4464, 2712),
    Stage01Enemy(OBJ_QVenemy_0_21, 4424, 2664), Stage01Enemy(OBJ_QVenemy_0_20, 4152, 2736),
    Stage01Enemy(OBJ_QVenemy_0_20, 4216, 2672), Stage01Enemy(OBJ_QVenemy_0_21, 3888, 2744),
    Stage01Enemy(OBJ_QVenemy_0_21, 3816, 2672), Stage01Enemy(OBJ_QVenemy_0_20, 3432, 2712),
    Stage01Enemy(OBJ_QVenemy_0_20, 3464, 2664), Stage01Enemy(OBJ_QVenemy_0_21, 3120, 2712),
    Stage01Enemy(OBJ_QVenemy_0_21, 3016, 2664),
};
// A single enemy still needs an array, because the area entries take tables.
constexpr StageMake STAGE01_ENEMIES_S[] = {
    Stage01Enemy(OBJ_QVenemy_0_11, 1600, 2600),
};
constexpr StageMake STAGE01_ENEMIES_T[] = {
    Stage01Enemy(OBJ_QVenemy_0_25, 808, 2784),
    Stage01Enemy(OBJ_QVenemy_0_25, 1096, 2784),
};
constexpr StageMake STAGE01_ENEMIES_U[] = {
    Stage01Enemy(OBJ_QVenemy_0_21, 920, 2320),
    Stage01Enemy(OBJ_QVenemy_0_21, 992, 2288),
    Stage01Enemy(OBJ_QVenemy_0_20, 992, 2168),
    Stage01Enemy(OBJ_QVenemy_0_20, 936, 2128),
};
// Pairs area names with their enemy tables. The letters "h", "i", "j", "m" and "p" have no entry,
// and the boss of "i" is made by Stage01BossRoom instead. An enemy kind new to these tables must
// also go into STAGE01_CLEAN_UP, or the area change will not clear it.
constexpr StageArea STAGE01_ENEMY_PASS[] = {
    {"a", STAGE01_ENEMIES_A}, {"b", STAGE01_ENEMIES_B}, {"c", STAGE01_ENEMIES_C}, {"d", STAGE01_ENEMIES_D},
    {"e", STAGE01_ENEMIES_E}, {"f", STAGE01_ENEMIES_F}, {"g", STAGE01_ENEMIES_G}, {"k", STAGE01_ENEMIES_K},
    {"l", STAGE01_ENEMIES_L}, {"n", STAGE01_ENEMIES_N}, {"o", STAGE01_ENEMIES_O}, {"q", STAGE01_ENEMIES_Q},
    {"r", STAGE01_ENEMIES_R}, {"s", STAGE01_ENEMIES_S}, {"t", STAGE01_ENEMIES_T}, {"u", STAGE01_ENEMIES_U},
};

// The gimmick pass: hubs of turning blades, moving platforms, hazard bars and the spike maker.
// Hubs and platforms are made at depth 0 (their create events choose their own drawing depth).
constexpr double STAGE01_GIMMICK_DEPTH = 0;
// Builds one hub row. The speed is a StageSetting rather than a number because it may depend on
// the player's side at entry, which is not known at compile time; the row carries both values and
// the choice is made later.
constexpr StageMake Stage01Hub(double x, double y, StageSetting speed = {}, int blades = 0,
                               bool nonstop = false)
{
    StageMake make{OBJ_bat_machine_ob, x, y, STAGE01_GIMMICK_DEPTH, {}};
    // A hub given no speed returns here with no settings, and its blades and nonstop arguments are
    // ignored. Stage01Hub(2752, 1600) in area "b" takes this path.
    if (speed.kind == StageSetting::Kind::None) return make;
    make.settings[0] = speed;
    // The settings fill the slots from 0 without a gap: speed, blade count, then nonstop.
    // Stage01Hub(3520, 1376, ..., 2, true) uses three slots, and the same call without true uses
    // two.
    make.settings[1] = StageSet(VAR_hane_number, blades);
    // When nonstop is false the variable is not set to 0; the row just says nothing about it.
    if (nonstop) make.settings[2] = StageSet(VAR_nonstop, 1);
    return make;
}
// Builds one platform row. The route is two waypoints, (dx, dy) and then (0, 0), so one pair of
// numbers describes a movement out and back along a line.
constexpr StageMake Stage01Platform(double x, double y, double dx, double dy, bool nonstop = false)
{
    StageMake make{OBJ_move_platform, x, y, STAGE01_GIMMICK_DEPTH, {}};
    make.settings[0] = StageSetWaypoints(VAR_move_array, dx, dy, 0, 0);
    if (nonstop) make.settings[1] = StageSet(VAR_nonstop, 1);
    return make;
}
// Builds one hazard bar. Although it belongs to the gimmick pass, it uses the enemies' depth of
// 500, not the 0 of hubs and platforms.
constexpr StageMake Stage01Bar(double x, double y, double xscale)
{
    return {OBJ_QVenemy_a_00, x, y, STAGE01_ENEMY_DEPTH, {StageSet(VAR_xscale, xscale)}};
}

// The hubs of "b" turn one way while the player enters left of x 3520, the other way else.
constexpr double STAGE01_B_SIDE = 3520;
// The first hub has no speed or blades. For the others an entry at x 2600 picks 1, 1, 5 and 5, and
// an entry at x 4200 picks -1, -1, -5 and -5, so the four always turn the same way as each other.
constexpr StageMake STAGE01_GIMMICKS_B[] = {
    Stage01Hub(2752, 1600),
    Stage01Hub(3008, 1600, StageSetIfPlayerLeft(VAR_rot_speed, STAGE01_B_SIDE, 1, -1), 2),
    Stage01Hub(3520, 1600, StageSetIfPlayerLeft(VAR_rot_speed, STAGE01_B_SIDE, 1, -1), 3),
    Stage01Hub(4032, 1600, StageSetIfPlayerLeft(VAR_rot_speed, STAGE01_B_SIDE, 5, -5), 2),
    Stage01Hub(4288, 1600, StageSetIfPlayerLeft(VAR_rot_speed, STAGE01_B_SIDE, 5, -5), 3),
};
// The outer platforms, at x 4896 and 5344, have a dy of 64 and the inner two have -64, so the
// pairs set off in opposite directions.
constexpr StageMake STAGE01_GIMMICKS_C[] = {
    Stage01Platform(4896, 1760, 0, 64),
    Stage01Platform(4992, 1952, 0, -64),
    Stage01Platform(5248, 1888, 0, -64),
    Stage01Platform(5344, 1760, 0, 64),
};
// This is also the x of both hubs of area "e", so the side is judged from the hubs themselves.
constexpr double STAGE01_E_SIDE = 5120;
// The two hubs have their values swapped (-1, 1 against 1, -1), so they turn against each other
// whichever side the player enters from. Keep the swap when changing a speed.
constexpr StageMake STAGE01_GIMMICKS_E[] = {
    Stage01Hub(5120, 800, StageSetIfPlayerRight(VAR_rot_speed, STAGE01_E_SIDE, -1, 1), 2),
    Stage01Hub(5120, 1184, StageSetIfPlayerRight(VAR_rot_speed, STAGE01_E_SIDE, 1, -1), 2),
    Stage01Platform(5312, 896, 256, 0, true),
    Stage01Platform(4800, 896, 0, 128),
    Stage01Platform(5312, 1120, 160, 0, true),
    Stage01Platform(5568, 1280, 0, -160, true),
    Stage01Platform(5472, 1280, -160, 0, true),
    Stage01Platform(4672, 1280, 64, 0),
    Stage01Platform(4864, 1280, 64, 0, true),
    Stage01Bar(4608, 1344, 12),
    Stage01Bar(5248, 1344, 12),
    Stage01Bar(5248, 960, 12),
};
// Lies between the hubs at x 2880 and 3520. The three hubs of area "f" share this side and the
// same pair of values: an entry at x 4000 gives them all -1, one at x 2200 gives them all 1.
constexpr double STAGE01_F_SIDE = 3232;
constexpr StageMake STAGE01_GIMMICKS_F[] = {
    Stage01Hub(3520, 1376, StageSetIfPlayerRight(VAR_rot_speed, STAGE01_F_SIDE, -1, 1), 2, true),
    Stage01Hub(2880, 1208, StageSetIfPlayerRight(VAR_rot_speed, STAGE01_F_SIDE, -1, 1), 2),
    Stage01Hub(2304, 1208, StageSetIfPlayerRight(VAR_rot_speed, STAGE01_F_SIDE, -1, 1), 2, true),
    Stage01Platform(3968, 1296, 256, 0),
    Stage01Platform(3712, 1296, -128, 0),
    Stage01Platform(3328, 1296, 128, 0),
    Stage01Platform(2688, 1296, 384, 0, true),
    Stage01Platform(2176, 1296, 256, 0),
    Stage01Bar(2112, 1344, 12),
    Stage01Bar(2624, 1344, 16),
    Stage01Bar(3264, 1344, 16),
    Stage01Bar(3904, 1344, 12),
};
// The spike maker's direction is the player's side of it at entry.
constexpr double STAGE01_SPIKES_X = 4160;
// STAGE01_SPIKES_X serves as both the maker's position and the side to compare with, so moving the
// maker moves the test too. An entry at x 3500 sets the direction to -1, one at x 4900 to 1.
constexpr StageMake STAGE01_GIMMICKS_N[] = {
    {OBJ_rottoge_maker,
     STAGE01_SPIKES_X,
     2240,
     STAGE01_ENEMY_DEPTH,
     {StageSet(VAR_yscale, 6), StageSetIfPlayerLeft(VAR_set_dir, STAGE01_SPIKES_X, -1, 1)}},
};
// These areas also have an entry in the enemy pass. The two lists are separate, so an area may
// stand in one, both or neither.
constexpr StageArea STAGE01_GIMMICK_PASS[] = {
    {"b", STAGE01_GIMMICKS_B}, {"c", STAGE01_GIMMICKS_C}, {"e", STAGE01_GIMMICKS_E},
    {"f", STAGE01_GIMMICKS_F}, {"n", STAGE01_GIMMICKS_N},
};
constexpr StagePass STAGE01_PASSES[] = {STAGE01_ENEMY_PASS, STAGE01_GIMMICK_PASS};

// The kinds every area change clears, in order: what the passes make, and the blades and
// hazards that hubs and spike makers make in turn.
constexpr GameObject STAGE01_CLEAN_UP[] = {
    OBJ_QVenemy_0_11, OBJ_QVenemy_0_18,  OBJ_QVenemy_0_19,   OBJ_QVenemy_0_20,  OBJ_QVenemy_0_21,
    OBJ_QVenemy_0_22, OBJ_QVenemy_0_23l, OBJ_QVenemy_0_23r,  OBJ_QVenemy_0_24,  OBJ_QVenemy_0_25,
    OBJ_QVenemy_0_26, OBJ_QVenemy_0_27,  OBJ_QVenemy_0_40,   OBJ_QVpoison_0_02, OBJ_QVenemy_a_02,
    OBJ_QVenemy_a_01, OBJ_QVenemy_a_00,  OBJ_bat_machine_ob, OBJ_move_platform, OBJ_rottoge_maker,
};
// The boss room's progress: 00d is the pan's flag, 00c records that message "#s18" was made, and
// 00b that the fight may start once "#s19" has ended or the dialogue is skipped.
constexpr GameVariable STAGE01_SCENE_FLAGS[] = {VAR_ivent_bool00b, VAR_ivent_bool00c, VAR_ivent_bool00d};

// The exits: the west door to stage 00, the east door to stage 02, the upper door to stage 04.
constexpr StageExit STAGE01_EXITS[] = {{574, 1662, 5, 1}, {5823, 2048, 7, 0}, {1984, 544, 9, 1}};

// The one set of values that the create, step and draw begin events hand to the shared controller.
// Designated initializers must follow the order in which the struct declares its members, so a new
// value cannot be put in just anywhere.
constexpr StageControllerValues STAGE01 = {
    .stage = 1,
    .startColumn = 18,
    .startRow = 9,
    .sceneFlags = STAGE01_SCENE_FLAGS,
    .cleanUp = STAGE01_CLEAN_UP,
    .passes = STAGE01_PASSES,
    .titleFlag = 213,
    .stageTrack = "bgm01",
    .exits = STAGE01_EXITS,
    .parallaxX = 0.5,
    .parallaxY = 0.77,
};

// The boss room: the approach right of x 3200 in area "i", the pan to 3200, the boss's
// entrance at (3744, 928) and the blocks that close the room.
constexpr int STAGE01_BOSS_FLAGS[] = {220};
// Shared by the approach, the pan, the skip test, the boss camera and the fight start.
// Stage01Meeting also reads its area, so changing "i" here moves the meeting as well.
constexpr StageBossValues STAGE01_BOSS = {
    .boss = OBJ_QVenemy_0_12,
    .area = "i",
    .approachX = 3200,
    .panTargetX = 3200,
    .panFlag = VAR_ivent_bool00d,
    .bossFlags = STAGE01_BOSS_FLAGS,
    .notsave = 2,
    .bossTrack = "boss01",
    .blocks = {{2592, 992}, {3808, 992}},
    .windowLock = true,
};
// The boss enters 64 left of the right-hand block (3808) and 64 above the blocks' y of 992; check
// this position if the blocks move.
constexpr double STAGE01_BOSS_X = 3744;
constexpr double STAGE01_BOSS_Y = 928;
// The boss's message count at which its music starts and at which its message opens.
constexpr int STAGE01_BOSS_MUSIC_AT = 1;
// Both counts are compared for equality, so the boss's message_interval has to stand at exactly 1
// and exactly 30 in a step that runs this code.
constexpr int STAGE01_BOSS_MESSAGE_AT = 30;

// The meeting: with item 91 collected, the story event of area "i", left of x 3200.
constexpr int STAGE01_ITEM_ELEMENT = 91;
constexpr int STAGE01_MEETING_FLAG = 222;
// The comparison is strict: a player at x 3199 starts the meeting, one at 3200 does not.
constexpr double STAGE01_MEETING_SIDE = 3200;
constexpr double STAGE01_MEETING_X = 3600;
constexpr double STAGE01_MEETING_Y = 700;

// Runs the boss scene as a chain that is tested again in every step: approach, pan, "#s18", boss,
// entrance, "#s19", fight. Progress is kept in the scene flags and in which instances exist, so a
// step can pick up wherever the last one stopped.
void Stage01BossRoom(CInstance* self, CInstance* other)
{
    // Once flag 220 is set nothing below runs again. Only the first entry of STAGE01_BOSS_FLAGS is
    // tested here.
    if (StageController_Flag(STAGE01_BOSS_FLAGS[0])) return;
    StageController_Approach(self, other, STAGE01_BOSS);
    const int32_t player = Game_Object(OBJ_player);
    const int32_t input = Game_Object(OBJ_input_task);
    const bool skipped = StageController_DialogueSkipped(STAGE01_BOSS);
    // The messages and the boss wait until the pan returns true; until then a step gets no further
    // than moving it on.
    if (StageController_Pan(self, other, STAGE01_BOSS))
    {
        if (!Game_Exists(self, other, OBJ_QVenemy_0_12))
        {
            // With the dialogue skipped no message is made, and the boss can be made as soon as no
            // textbox is open.
            if (!skipped && Game_Var(self, VAR_ivent_bool00c) == GameValue(0))
            {
                Game_Script(psl_Script_message_create, self, other, "#s18");
                // Without this mark "#s18" would be created again in later steps. It stays 1 after
                // the box closes, so the code then goes on to make the boss.
                Game_Var(self, VAR_ivent_bool00c) = 1;
            }
            if (Game_Exists(self, other, OBJ_textbox))
            {
                // The player turns to face the boss's side while the message is open.
                if (Game_VarOf(player, VAR_player_dir) == GameValue(1))
                {
                    // The left button and the direction are set together. Since the direction is
                    // then -1, the test above fails in later steps and the press is not repeated
                    // unless the player turns back.
                    Game_SetVarOn(input, VAR_v_button_left, 1);
                    Game_SetVarOn(player, VAR_player_dir, -1);
                }
            }
            else
                Game_Make(self, other, STAGE01_BOSS_X, STAGE01_BOSS_Y, 0, OBJ_QVenemy_0_12);
        }
        // Outside the boss test, so the pose is written in every step in which the pan returns
        // true, with or without a boss.
        Game_SetVarOn(player, VAR_fighting_pose, 1);
    }
    // The entrance is over once the boss says so (one that has not set the flag has not entered).
    if (Game_Exists(self, other, OBJ_QVenemy_0_12) &&
        Game_FirstVarOr(OBJ_QVenemy_0_12, VAR_appearance, false))
    {
        if (!skipped)
        {
            const GameValue interval = Game_VarOf(Game_Object(OBJ_QVenemy_0_12), VAR_message_interval);
            if (interval == GameValue(STAGE01_BOSS_MUSIC_AT)) Game_Global(VAR_music_play) = "ivent02";
            if (interval == GameValue(STAGE01_BOSS_MESSAGE_AT))
            {
                // The message and the 00b mark are set in the same step, because the test below
                // asks whether "#s19" has ended only when 00b is 1.
                Game_Script(psl_Script_message_create, self, other, "#s19");
                Game_Var(self, VAR_ivent_bool00b) = 1;
            }
        }
        else
            Game_Var(self, VAR_ivent_bool00b) = 1;
    }
    // The skip test is needed beside the message test: on the skipped path "#s19" is never created
    // here, so the fight cannot depend on its end.
    if (Game_Var(self, VAR_ivent_bool00b) == GameValue(1) &&
        (Game_Script(psl_Script_message_end, self, other, "#s19") ||
         StageController_DialogueSkipped(STAGE01_BOSS)))
        StageController_FightStart(self, other, STAGE01_BOSS);
}

// Starts the meeting once. It needs the item, an unset flag 222, and the player left of x 3200 in
// area "i"; if one is missing it returns without changing anything.
void Stage01Meeting(CInstance* self, CInstance* other)
{
    const GameValue& progress = Game_Global(VAR_save_temp);
    // The element is compared with the text "91", not with a number or a truth value.
    if (Game_Element(progress, STAGE01_ITEM_ELEMENT) != GameValue("91")) return;
    if (StageController_Flag(STAGE01_MEETING_FLAG)) return;
    if (!(Player_X() < GameValue(STAGE01_MEETING_SIDE) &&
          Game_Var(self, VAR_map_string_temp) == GameValue(STAGE01_BOSS.area)))
        return;
    Game_SetVarOn(Game_Object(OBJ_input_task), VAR_ignore_A, 1);
    Game_SetVarOn(Game_Object(OBJ_player), VAR_player_dir, -1);
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_scroll_mode, 1);
    if (!Game_Exists(self, other, OBJ_tesvi_stage01_ivent))
    {
        Game_Make(self, other, STAGE01_MEETING_X, STAGE01_MEETING_Y, 0, OBJ_tesvi_stage01_ivent);
        Game_Global(VAR_music_play) = "1";
    }
    // Set outside the test above, so the meeting counts as started even if the event instance was
    // already there. Later steps return at the flag check, and the input, direction and scroll
    // settings are not written again from here.
    StageController_SetFlag(STAGE01_MEETING_FLAG);
}

// The meeting camera: the midpoint of the player and the story event while it asks for it.
void Stage01MeetingCamera(CInstance* self, CInstance* other)
{
    // The existence test comes first because the lines below read variables from the event.
    if (!Game_Exists(self, other, OBJ_tesvi_stage01_ivent)) return;
    const int32_t event = Game_Object(OBJ_tesvi_stage01_ivent);
    // The default of false covers an event that has not set camera_vs yet; the camera is then left
    // alone.
    if (!Game_FirstVarOr(event, VAR_camera_vs, false)) return;
    // A nonzero window_lock takes precedence over the meeting camera.
    if (Game_Var(self, VAR_window_lock) != GameValue(0)) return;
    // With the player at x 3100 and the event at 3600 the target is 3350. It is worked out anew in
    // each step, so it follows both of them.
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_v_scrollx,
                  (Player_X() + Game_BuiltinOf(event, BV_x)) / 2);
}
} // namespace

void psl_Object_stage01_task_Create_0(CInstance* self, CInstance*)
{
    // A named local lasts until the event returns, so the frame covers all the calls below it.
    GameFrame frame;
    StageController_Create(self, STAGE01);
}

void psl_Object_stage01_task_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // When this returns false the whole step is dropped: boss room, meeting, cameras, title, music
    // and exits all wait.
    if (!StageController_Begin(self, other, STAGE01)) return;
    Stage01BossRoom(self, other);
    StageController_BossCamera(self, other, STAGE01_BOSS);
    Stage01Meeting(self, other);
    // Comes after Stage01Meeting, which creates the event this function looks for.
    Stage01MeetingCamera(self, other);
    StageController_Title(self, other, STAGE01);
    // Comes after the boss room and the meeting, since both may write music_play earlier in the
    // same step.
    StageController_Music(self, STAGE01);
    StageController_Exits(self, other, STAGE01);
}

void psl_Object_stage01_task_Draw_72(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // Passes the whole STAGE01 set, which holds the parallax factors, where stage 00 hands its two
    // factors over directly.
    StageController_DrawBegin(self, other, STAGE01);
}

GAME_PRECREATE_INHERITED(stage01_task)

// The controller draws nothing.
void psl_Object_stage01_task_Draw_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

// Stage 00's controller draws its blackcount veil in this event; this one leaves it empty.
void psl_Object_stage01_task_Draw_64(CInstance*, CInstance*)
{
    GameFrame frame;
}
