// Stage 00's controller: its start values, and the first section of its step: the pause gate,
// the area change read from the pause map's letter and, on a change, every managed object's
// instances destroyed and the new area's scenery and enemies made at fixed places. Area "g"
// closes or opens its way through with three collision tiles, and area "w" starts its
// drawbridge lowered once the stage's boss scene has taken place. The stage's story scenes
// follow in the same step, after the set-up (Stage00_Story).
#include <span>

#include "game/objects/stage/Stage00Story.h"
#include "game/shapes/StageController.h"

namespace
{
constexpr double STAGE00_FADE_START = 100;
// The stage room's top-left screen in the pause map.
constexpr int STAGE00_START_COLUMN = 0;
constexpr int STAGE00_START_ROW = 9;
// The story flags, all 0 at the start.
constexpr GameVariable STAGE00_SCENE_FLAGS[] = {
    VAR_ivent_bool00,  VAR_ivent_bool01a, VAR_ivent_bool01b, VAR_ivent_bool01c, VAR_ivent_bool01d,
    VAR_ivent_bool02a, VAR_ivent_bool02b, VAR_ivent_bool02c, VAR_ivent_bool03a, VAR_ivent_bool03b,
    VAR_ivent_bool03c, VAR_ivent_bool03d, VAR_ivent_bool03e, VAR_ivent_bool04a, VAR_ivent_bool04b,
    VAR_ivent_bool05a, VAR_ivent_bool05b, VAR_ivent_bool06,  VAR_ivent_bool07a, VAR_ivent_bool07b,
    VAR_ivent_bool08a, VAR_ivent_bool08b, VAR_ivent_bool09a, VAR_ivent_bool09b, VAR_ivent_bool09c,
};
// The objects whose instances go at every area change, in this order (the spawns of the
// enemies and whatever the room placed of them too).
constexpr GameObject STAGE00_MANAGED[] = {
    OBJ_QVenemy_0_00, OBJ_QVenemy_0_01,  OBJ_QVenemy_0_02,         OBJ_QVenemy_0_03,      OBJ_QVenemy_0_04,
    OBJ_QVenemy_0_05, OBJ_QVenemy_0_06,  OBJ_QVenemy_0_07,         OBJ_QVenemy_0_25,      OBJ_QVenemy_0_40,
    OBJ_water_ob,     OBJ_move_platform, OBJ_QVenemy_a_00,         OBJ_collision_viewout, OBJ_hanebashi_ob,
    OBJ_rot_door,     OBJ_switch_door,   OBJ_karakuri_door,        OBJ_sika_hakusei_ob,   OBJ_wall_water_ob,
    OBJ_tolmaze_ob,   OBJ_stage00_take,  OBJ_stage00_enkei_orrelk,
};

// Scenery and enemies are made at these depths unless the object sets its own.
constexpr double STAGE00_BACK = 700;
constexpr double STAGE00_MID = 500;
// GameMaker draws lower depths in front. At 150, the drawbridge pieces with sprite number 0 stand
// before everything made at 500, and the chain pieces at 140 are drawn over them in turn. Changing
// one of the three depths can therefore alter what covers the bridge.
constexpr double STAGE00_TOWER = 150;
constexpr double STAGE00_CHAIN = 140;

// ---- The scenery pass -------------------------------------------------------------------------

// A scenery make: what StageMake holds, and whether the instance is mirrored (`image_xscale` -1).
struct Stage00Piece
{
    GameObject object;
    double x;
    double y;
    double depth;
    // Room for three settings, which the largest entries fill with a category and two centre
    // coordinates; a fourth would not compile. Stage00Make writes a slot only if its kind is Value
    // or Waypoints. A variable that is not listed keeps whatever the object gave it.
    StageSetting settings[3] = {};
    // It follows the settings, so a mirrored piece without settings still needs an empty `{}` in
    // their place, as the second OBJ_stage00_take of area "a" has.
    bool mirrored = false;
};
struct Stage00SceneryArea
{
    const char* letter;
    // A view of one of the constant arrays below, not a copy. Its data pointer also serves as the
    // array's identity in Stage00Scenery.
    std::span<const Stage00Piece> makes;
};

constexpr Stage00Piece STAGE00_SCENERY_A[] = {
    {OBJ_stage00_take, 928, 1392, STAGE00_BACK},
    {OBJ_stage00_take, 2560, 1424, STAGE00_BACK, {}, true},
    {OBJ_tolmaze_ob, 2208, 1504, STAGE00_BACK},
    {OBJ_water_ob, 1952, 1712, STAGE00_MID, {StageSet(VAR_xscale, 4), StageSet(VAR_yscale, 0.75)}},
    {OBJ_rot_door, 1728, 1600, STAGE00_MID},
};
constexpr Stage00Piece STAGE00_SCENERY_B[] = {
    {OBJ_stage00_take, 2616, 1400, STAGE00_BACK},
    {OBJ_water_ob, 2976, 1680, STAGE00_MID, {StageSet(VAR_xscale, 4), StageSet(VAR_yscale, 0.75)}},
};
// The category 0 door and OBJ_sika_hakusei_ob stand at (5568, 1312), and the other four doors
// carry that point as center_x and center_y. Categories 1 and 2 sit 24 to either side of it (5544
// and 5592), while the category 3 pair sits 64 lower at 5344 and 5664. Moving the centre means
// changing all six entries.
constexpr Stage00Piece STAGE00_SCENERY_E[] = {
    {OBJ_karakuri_door, 5568, 1312, STAGE00_BACK, {StageSet(VAR_category, 0)}},
    {OBJ_karakuri_door,
     5544,
     1312,
     STAGE00_BACK,
     {StageSet(VAR_category, 1), StageSet(VAR_center_x, 5568), StageSet(VAR_center_y, 1312)}},
    {OBJ_karakuri_door,
     5592,
     1312,
     STAGE00_BACK,
     {StageSet(VAR_category, 2), StageSet(VAR_center_x, 5568), StageSet(VAR_center_y, 1312)}},
    {OBJ_karakuri_door,
     5344,
     1376,
     STAGE00_BACK,
     {StageSet(VAR_category, 3), StageSet(VAR_center_x, 5568), StageSet(VAR_center_y, 1312)}},
    {OBJ_karakuri_door,
     5664,
     1376,
     STAGE00_BACK,
     {StageSet(VAR_category, 3), StageSet(VAR_center_x, 5568), StageSet(VAR_center_y, 1312)}},
    {OBJ_sika_hakusei_ob, 5568, 1312, STAGE00_BACK},
};
// Only xscale is set here, so yscale stays as the object has it. Stage00Scenery recognises this
// array by its address and then writes the gate tiles, so the table entry for "g" must keep
// pointing at it.
constexpr Stage00Piece STAGE00_SCENERY_G[] = {
    {OBJ_water_ob, 6240, 1664, STAGE00_MID, {StageSet(VAR_xscale, 5)}},
};
// The two OBJ_switch_door entries with switch_mode 0 carry (4496, 2304) as their door position,
// which is exactly where the switch_mode 1 entry is made. Move that one and both door positions
// have to follow.
constexpr Stage00Piece STAGE00_SCENERY_L[] = {
    {OBJ_water_ob, 4128, 2400, STAGE00_MID, {StageSet(VAR_xscale, 3)}},
    {OBJ_water_ob, 4768, 2384, STAGE00_MID, {StageSet(VAR_xscale, 2.5), StageSet(VAR_yscale, 0.25)}},
    {OBJ_wall_water_ob, 4240, 2304, STAGE00_MID, {StageSet(VAR_yscale, 3)}},
    {OBJ_wall_water_ob, 4592, 2272, STAGE00_MID, {StageSet(VAR_yscale, 2)}},
    {OBJ_QVenemy_a_00, 5024, 2368, STAGE00_MID, {StageSet(VAR_xscale, 3)}},
    {OBJ_QVenemy_a_00, 5280, 2400, STAGE00_MID, {StageSet(VAR_xscale, 10)}},
    {OBJ_QVenemy_a_00, 6048, 2400, STAGE00_MID, {StageSet(VAR_xscale, 4)}},
    {OBJ_move_platform, 5344, 2336, STAGE00_MID, {StageSetWaypoints(VAR_move_array, 192, 0, 0, 0)}},
    {OBJ_switch_door,
     4352,
     2336,
     STAGE00_MID,
     {StageSet(VAR_switch_mode, 0), StageSet(VAR_door_posx, 4496), StageSet(VAR_door_posy, 2304)}},
    {OBJ_switch_door,
     4704,
     2368,
     STAGE00_MID,
     {StageSet(VAR_switch_mode, 0), StageSet(VAR_door_posx, 4496), StageSet(VAR_door_posy, 2304)}},
    {OBJ_switch_door, 4496, 2304, STAGE00_MID, {StageSet(VAR_switch_mode, 1)}},
};
constexpr Stage00Piece STAGE00_SCENERY_P[] = {
    {OBJ_water_ob, 8608, 2784, STAGE00_MID, {StageSet(VAR_xscale, 3.5)}},
    {OBJ_wall_water_ob, 8784, 2656, STAGE00_MID, {StageSet(VAR_yscale, 4)}},
};
// The same arrangement as in area "l": both switch_mode 0 entries name (8672, 2368), the place of
// the switch_mode 1 entry at the end, so these three also change together.
constexpr Stage00Piece STAGE00_SCENERY_R[] = {
    {OBJ_water_ob, 8448, 2400, STAGE00_MID, {StageSet(VAR_xscale, 6)}},
    {OBJ_switch_door,
     8864,
     2368,
     STAGE00_MID,
     {StageSet(VAR_switch_mode, 0), StageSet(VAR_door_posx, 8672), StageSet(VAR_door_posy, 2368)}},
    {OBJ_switch_door,
     8544,
     2464,
     STAGE00_MID,
     {StageSet(VAR_switch_mode, 0), StageSet(VAR_door_posx, 8672), StageSet(VAR_door_posy, 2368)}},
    {OBJ_switch_door, 8672, 2368, STAGE00_MID, {StageSet(VAR_switch_mode, 1)}},
};
constexpr Stage00Piece STAGE00_SCENERY_T[] = {
    {OBJ_move_platform, 8000, 1984, STAGE00_MID, {StageSetWaypoints(VAR_move_array, 0, -128, 0, 0)}},
    {OBJ_move_platform, 8064, 1792, STAGE00_MID, {StageSetWaypoints(VAR_move_array, -128, 0, 0, 0)}},
    {OBJ_move_platform, 8064, 1728, STAGE00_MID, {StageSetWaypoints(VAR_move_array, 0, -128, 0, 0)}},
};
// Area "w"'s far backdrop and pool; its drawbridge's pieces follow (STAGE00_BRIDGE).
constexpr Stage00Piece STAGE00_SCENERY_W[] = {
    {OBJ_stage00_enkei_orrelk, 12360, 1224, STAGE00_BACK},
    {OBJ_water_ob, 11360, 1760, STAGE00_MID, {StageSet(VAR_xscale, 5)}},
};

// The scenery pass's letters in the order they are tested.
constexpr Stage00SceneryArea STAGE00_SCENERY[] = {
    {"a", STAGE00_SCENERY_A}, {"b", STAGE00_SCENERY_B}, {"e", STAGE00_SCENERY_E},
    {"g", STAGE00_SCENERY_G}, {"l", STAGE00_SCENERY_L}, {"p", STAGE00_SCENERY_P},
    {"r", STAGE00_SCENERY_R}, {"t", STAGE00_SCENERY_T}, {"w", STAGE00_SCENERY_W},
};

// A drawbridge piece: where it is made, its depth, its sprite number and whether it is mirrored.
struct Stage00BridgePiece
{
    double x;
    double y;
    double depth;
    double spriteNumber;
    // The first two pairs are symmetric about x 11520: (11344 + 11696) / 2 and (11332 + 11708) / 2
    // both give it. That is also the x Stage00BossArrival pans the camera to before it raises the
    // bridge's flag, so shifting the bridge means shifting STAGE00_ARENA_X as well.
    bool mirrored;
};
// The two chain pieces both start at (11344, 1704); they place themselves in their step.
constexpr Stage00BridgePiece STAGE00_BRIDGE[] = {
    {11344, 1704, STAGE00_MID, 1, false},   {11696, 1704, STAGE00_MID, 1, true},
    {11332, 1504, STAGE00_TOWER, 0, false}, {11708, 1504, STAGE00_TOWER, 0, true},
    {11344, 1704, STAGE00_CHAIN, 2, false}, {11344, 1704, STAGE00_CHAIN, 2, true},
};
// The progress element that holds "1" once the boss scene has lowered the bridge for good.
constexpr int STAGE00_BRIDGE_DOWN_FLAG = 204;

// Area "g"'s way through: the three collision tiles at this x and these rows, solid while no
// extra item of set B has been taken.
constexpr double STAGE00_GATE_X = 6223;
// The top row of the gate. With the step of 32, the three tiles are written at y 1520, 1552 and
// 1584.
constexpr double STAGE00_GATE_TOP = 1520;
constexpr double STAGE00_GATE_STEP = 32;
constexpr int STAGE00_GATE_TILES = 3;

// ---- The enemy pass ---------------------------------------------------------------------------

// A run of one object at several places.
struct Stage00Run
{
    GameObject object;
    // Each element is an {x, y} pair. Depth is not stored, because Stage00Enemies gives every
    // instance STAGE00_MID.
    std::span<const double[2]> at;
};
struct Stage00EnemyArea
{
    const char* letter;
    // Runs are made from first to last. An object may appear in more than one run, which keeps the
    // creation order when another object comes in between.
    std::span<const Stage00Run> runs;
};

// The positions of each area's runs, in creation order.
constexpr double B0[][2] = {{3664, 1664}, {3488, 1632}, {2816, 1568}, {2944, 1632}};
// A single place still needs the outer braces, since a run is a span of {x, y} pairs.
constexpr double B1[][2] = {{3088, 1704}};
constexpr double C0[][2] = {{4712, 1648}, {4664, 1560}, {4784, 1608}, {4632, 1624}};
constexpr double C1[][2] = {{5008, 1344}, {4600, 1344}};
constexpr double C2[][2] = {{4696, 832}, {4776, 832}, {4744, 896}, {4840, 872}, {4824, 920}, {4904, 896}};
constexpr double C3[][2] = {{4768, 1504}, {4800, 1504}, {4704, 1440}, {4736, 1440}, {4832, 1440},
                            {4864, 1440}, {4704, 1312}, {4736, 1312}, {4832, 1312}, {4864, 1312}};
constexpr double D0[][2] = {{4088, 1248}, {4056, 1304}, {4256, 1320}, {4296, 1280}};
constexpr double E0[][2] = {{6824, 1312}, {6552, 1312}, {6288, 1312}, {6008, 1312}};
constexpr double E1[][2] = {{5536, 1344}, {5320, 1344}};
constexpr double E2[][2] = {{6408, 1312}, {6704, 1312}};
constexpr double F0[][2] = {{7224, 1312}, {7376, 1312}};
constexpr double F1[][2] = {{7184, 1592}, {7208, 1568}, {7240, 1616},
                            {7248, 1552}, {7440, 1624}, {7544, 1560}};
constexpr double F2[][2] = {{7520, 1632}, {7552, 1632}};
constexpr double F3[][2] = {{7504, 992}, {7176, 992}};
constexpr double G0[][2] = {{5936, 1664}, {6832, 1696}, {6616, 1632}, {6152, 1600}};
constexpr double G1[][2] = {{6304, 1680}, {6456, 1712}};
constexpr double H0[][2] = {{5432, 2016}, {5632, 2048}};
constexpr double H1[][2] = {{5576, 1600}, {5600, 1552}, {5536, 1568},
                            {5352, 1768}, {5232, 1872}, {5344, 1944}};
constexpr double I0[][2] = {{4096, 2016}, {4240, 2016}, {4744, 2016}, {4864, 2016}};
constexpr double J0[][2] = {{3624, 2016}};
constexpr double J1[][2] = {{3440, 2088}, {3584, 2176}, {3440, 2288}, {3584, 2352}};
constexpr double J2[][2] = {{3392, 2336}, {3424, 2336}, {3488, 2368}, {3520, 2368}};
constexpr double L0[][2] = {{5232, 2336}, {6272, 2368}};
constexpr double L1[][2] = {{4008, 2304}};
constexpr double L2[][2] = {{4224, 2416}};
constexpr double L3[][2] = {{5992, 2368}};
constexpr double M0[][2] = {{6600, 2688}};
constexpr double M1[][2] = {{6688, 2368}, {6816, 2752}, {6944, 2784}, {6552, 2400}};
constexpr double N0[][2] = {{6032, 2784}, {6104, 2784}, {6248, 2752}};
constexpr double O0[][2] = {{7488, 2784}};
constexpr double O1[][2] = {{7296, 2416}, {7336, 2344}, {7408, 2392}, {7384, 2248}, {7168, 2376}};
constexpr double P0[][2] = {{8008, 2688}, {8224, 2656}};
constexpr double P1[][2] = {{8560, 2720}};
constexpr double P2[][2] = {{8640, 2800}};
constexpr double Q0[][2] = {{9208, 2776}, {9136, 2640}, {9392, 2616}, {9456, 2400},
                            {9272, 2536}, {9432, 2744}, {9312, 2328}};
constexpr double S0[][2] = {{6656, 2016}, {6784, 2016}, {7296, 2016}, {7424, 2016}};
constexpr double S1[][2] = {{6968, 2048}, {7112, 2048}};
constexpr double T0[][2] = {{7888, 1968}, {7944, 1928}, {7984, 1968}, {8048, 1904}, {8112, 1944}};
constexpr double T1[][2] = {{7936, 2016}, {8064, 2016}};
constexpr double T2[][2] = {{7928, 1872}, {8016, 1848}};
constexpr double V0[][2] = {{8512, 1712}};
constexpr double V1[][2] = {{8592, 1696}, {8800, 1664}, {9176, 1632}, {9296, 1632},
                            {9712, 1664}, {9936, 1632}, {10128, 1664}};
constexpr double V2[][2] = {{9888, 1544}, {9936, 1488}, {9952, 1552}, {8504, 1608},
                            {8536, 1560}, {8552, 1632}, {8592, 1576}};
constexpr double Y0[][2] = {{8000, 912}, {8208, 944}};

constexpr Stage00Run RUNS_B[] = {{OBJ_QVenemy_0_02, B0}, {OBJ_QVenemy_0_06, B1}};
// Four, two, six and ten places, so entering area "c" makes 22 instances. OBJ_QVenemy_0_00 has two
// separate runs because the OBJ_QVenemy_0_01 pair is created between them.
constexpr Stage00Run RUNS_C[] = {
    {OBJ_QVenemy_0_00, C0}, {OBJ_QVenemy_0_01, C1}, {OBJ_QVenemy_0_00, C2}, {OBJ_collision_viewout, C3}};
constexpr Stage00Run RUNS_D[] = {{OBJ_QVenemy_0_00, D0}};
constexpr Stage00Run RUNS_E[] = {{OBJ_QVenemy_0_02, E0}, {OBJ_QVenemy_0_01, E1}, {OBJ_QVenemy_0_02, E2}};
constexpr Stage00Run RUNS_F[] = {
    {OBJ_QVenemy_0_01, F0}, {OBJ_QVenemy_0_00, F1}, {OBJ_collision_viewout, F2}, {OBJ_QVenemy_0_25, F3}};
constexpr Stage00Run RUNS_G[] = {{OBJ_QVenemy_0_03, G0}, {OBJ_QVenemy_0_06, G1}};
constexpr Stage00Run RUNS_H[] = {{OBJ_QVenemy_0_02, H0}, {OBJ_QVenemy_0_00, H1}};
constexpr Stage00Run RUNS_I[] = {{OBJ_QVenemy_0_01, I0}};
constexpr Stage00Run RUNS_J[] = {{OBJ_QVenemy_0_01, J0}, {OBJ_QVenemy_0_00, J1}, {OBJ_collision_viewout, J2}};
// OBJ_QVenemy_0_03 is split into two runs of one place, with OBJ_QVenemy_0_06 made between them.
// Merging the two would change the creation order.
constexpr Stage00Run RUNS_L[] = {
    {OBJ_QVenemy_0_04, L0}, {OBJ_QVenemy_0_03, L1}, {OBJ_QVenemy_0_06, L2}, {OBJ_QVenemy_0_03, L3}};
constexpr Stage00Run RUNS_M[] = {{OBJ_QVenemy_0_04, M0}, {OBJ_QVenemy_0_07, M1}};
constexpr Stage00Run RUNS_N[] = {{OBJ_QVenemy_0_07, N0}};
constexpr Stage00Run RUNS_O[] = {{OBJ_QVenemy_0_04, O0}, {OBJ_QVenemy_0_00, O1}};
constexpr Stage00Run RUNS_P[] = {{OBJ_QVenemy_0_04, P0}, {OBJ_QVenemy_0_03, P1}, {OBJ_QVenemy_0_06, P2}};
constexpr Stage00Run RUNS_Q[] = {{OBJ_QVenemy_0_00, Q0}};
constexpr Stage00Run RUNS_S[] = {{OBJ_QVenemy_0_01, S0}, {OBJ_QVenemy_0_02, S1}};
constexpr Stage00Run RUNS_T[] = {{OBJ_QVenemy_0_00, T0}, {OBJ_QVenemy_0_07, T1}, {OBJ_QVenemy_0_00, T2}};
constexpr Stage00Run RUNS_V[] = {{OBJ_collision_viewout, V0}, {OBJ_QVenemy_0_02, V1}, {OBJ_QVenemy_0_00, V2}};
constexpr Stage00Run RUNS_Y[] = {{OBJ_QVenemy_0_40, Y0}};

// The enemy pass's letters in the order they are tested.
constexpr Stage00EnemyArea STAGE00_ENEMIES[] = {
    {"b", RUNS_B}, {"c", RUNS_C}, {"d", RUNS_D}, {"e", RUNS_E}, {"f", RUNS_F}, {"g", RUNS_G}, {"h", RUNS_H},
    {"i", RUNS_I}, {"j", RUNS_J}, {"l", RUNS_L}, {"m", RUNS_M}, {"n", RUNS_N}, {"o", RUNS_O}, {"p", RUNS_P},
    {"q", RUNS_Q}, {"s", RUNS_S}, {"t", RUNS_T}, {"v", RUNS_V}, {"y", RUNS_Y},
};

// Makes one scenery piece and then writes its settings to the returned instance. As the writes
// come after the making, they replace any value the instance already had in those variables.
void Stage00Make(CInstance* self, CInstance* other, const Stage00Piece& make)
{
    const int32_t made = Game_Make(self, other, make.x, make.y, make.depth, make.object);
    for (const StageSetting& setting : make.settings)
    {
        // Waypoints reuse the setting's four number fields as the elements of a game array, in the
        // order value, threshold, otherwise, last. A new array is built for each piece, so no two
        // platforms share one.
        if (setting.kind == StageSetting::Kind::Waypoints)
            Game_SetVarOn(
                made, setting.variable,
                Game_Array(self, other, setting.value, setting.threshold, setting.otherwise, setting.last));
        else if (setting.kind == StageSetting::Kind::Value)
            Game_SetVarOn(made, setting.variable, setting.value);
    }
    // `image_xscale` is a built-in and needs its own setter. It is separate from the ordinary
    // variable xscale that some settings write.
    if (make.mirrored) Game_SetBuiltinOn(made, BV_image_xscale, -1);
}

// The three tiles of area "g"'s way through: solid (tile data 1) while `exitem_B` is 0, else
// cleared. Written at every entry; nothing puts them back when the player leaves.
void Stage00GateTiles(CInstance* self, CInstance* other)
{
    // Tile data is worked out once for the whole gate: with `exitem_B` at 0 it is 1 and the way is
    // shut, with any other value it is 0 and the way is open. Taking the item while inside the
    // area changes nothing here until the area is entered again.
    const GameValue data = Game_Global(VAR_exitem_B) == GameValue(0) ? 1 : 0;
    for (int i = 0; i < STAGE00_GATE_TILES; ++i)
        Game_Call(self, other, FN_tilemap_set_at_pixel, Game_Var(self, VAR_collision_Tiles), data,
                  STAGE00_GATE_X, STAGE00_GATE_TOP + STAGE00_GATE_STEP * i);
}

// Area "w"'s drawbridge, piece by piece; each piece starts lowered when the bridge is down.
void Stage00Bridge(CInstance* self, CInstance* other)
{
    for (const Stage00BridgePiece& piece : STAGE00_BRIDGE)
    {
        // All six pieces are the same object. The sprite number and the mirroring written next are
        // what tell them apart, above all for the two chains, which share a position and a depth.
        const int32_t made = Game_Make(self, other, piece.x, piece.y, piece.depth, OBJ_hanebashi_ob);
        Game_SetVarOn(made, VAR_sprite_number, piece.spriteNumber);
        if (piece.mirrored) Game_SetBuiltinOn(made, BV_image_xscale, -1);
        // Entry 204 is the one Stage00FightStart sets as STAGE00_FIGHT_FLAG, so the two constants
        // must stay equal. Once it is set, Stage00BossArrival returns at once and will not lower
        // the bridge again, which is why the pieces have to start lowered here.
        if (StageController_Flag(STAGE00_BRIDGE_DOWN_FLAG))
        {
            Game_SetVarOn(made, VAR_angle, 0);
            Game_SetVarOn(made, VAR_hashi_first_on, 1);
        }
    }
}

// Makes the scenery of the given area. A letter without an entry in the table makes nothing, and
// as no letter is listed twice, at most one block matches.
void Stage00Scenery(CInstance* self, CInstance* other, const GameValue& area)
{
    for (const Stage00SceneryArea& block : STAGE00_SCENERY)
    {
        if (area != GameValue(block.letter)) continue;
        for (const Stage00Piece& make : block.makes)
            Stage00Make(self, other, make);
        // The areas with extra work are told by the address of their array, not by their letter.
        // If the table's entry pointed at another array, even one with equal contents, the gate or
        // the bridge would silently be left out.
        if (block.makes.data() == STAGE00_SCENERY_G) Stage00GateTiles(self, other);
        if (block.makes.data() == STAGE00_SCENERY_W) Stage00Bridge(self, other);
    }
}

// Makes the enemies of the given area, and the OBJ_collision_viewout instances listed with them.
// Nothing records which were made before, so every entry brings the full set back.
void Stage00Enemies(CInstance* self, CInstance* other, const GameValue& area)
{
    for (const Stage00EnemyArea& block : STAGE00_ENEMIES)
    {
        if (area != GameValue(block.letter)) continue;
        // Run by run, then place by place, so the order in the tables is the order of creation.
        for (const Stage00Run& run : block.runs)
            for (const auto& at : run.at)
                Game_Make(self, other, at[0], at[1], STAGE00_MID, run.object);
    }
}
} // namespace

// Sets up what the first step relies on: the stored area letter it compares with, the scene flags
// and counters, and the tilemap that the gate tiles are written to.
void psl_Object_stage00_task_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_blackcount) = STAGE00_FADE_START;
    // Stage00_StoryFlight and Revisit act when this count equals 1, so it has to start below that.
    Game_Var(self, VAR_room_count) = 0;
    Game_Var(self, VAR_stage_start_x) = STAGE00_START_COLUMN;
    Game_Var(self, VAR_stage_start_y) = STAGE00_START_ROW;
    // ivent_bool08b and ivent_bool09b are in this list although they are counters:
    // Stage00AfterBoss counts the first up to 120 and Stage00RobotScene the second up to 30. They
    // must begin at 0 for their messages and the robot to come on time.
    for (GameVariable flag : STAGE00_SCENE_FLAGS)
        Game_Var(self, flag) = 0;
    Game_Var(self, VAR_map_string_temp) = "";
    Game_Var(self, VAR_map_change) = 0;
    // While this is set, Stage00BossCamera leaves the camera alone.
    Game_Var(self, VAR_window_lock) = 0;
    Game_Var(self, VAR_rain_count) = 0;
    // Looked up once by layer name and kept, because Stage00GateTiles needs the id at every entry
    // into area "g".
    Game_Var(self, VAR_collision_Tiles) = Game_Call(self, other, FN_layer_tilemap_get_id, "collision_map");
    Game_SetBuiltin(self, BV_depth, 0);
}

void psl_Object_stage00_task_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // A true result ends the step here, so neither the area change nor the story runs. A letter
    // that changed meanwhile is not lost: it still differs from the stored one on the first step
    // that gets through.
    if (Game_Script(psl_Script_pause_code, self, other)) return;

    // Cleared before the comparison, so the mark lasts from the step that finds a change until the
    // next step that passes the pause gate.
    Game_Var(self, VAR_map_change) = 0;
    // The letter is read plainly from the instance, so this test has to come first. Without
    // OBJ_scroll the stored area simply stays, and the story below still runs.
    if (Game_Exists(self, other, OBJ_scroll))
    {
        const GameValue area = Game_VarOf(Game_Object(OBJ_scroll), VAR_map_string);
        if (Game_Var(self, VAR_map_string_temp) != area)
        {
            Game_Var(self, VAR_map_change) = 1;
            // Storing the letter is what makes the change count once. Otherwise the area would be
            // destroyed and rebuilt on every step.
            Game_Var(self, VAR_map_string_temp) = area;
        }
    }
    if (Game_Var(self, VAR_map_change) == GameValue(1))
    {
        // The destroying has to come before the making, because areas share objects: OBJ_water_ob
        // is in both "a" and "b", and the new pools would go with the old. An object added to the
        // scenery or enemy tables must be added to STAGE00_MANAGED too, or its instances pile up
        // with each entry. The boss OBJ_QVenemy_0_08 is not in the list, so this loop leaves it
        // alone.
        for (GameObject kind : STAGE00_MANAGED)
            Game_Call(self, other, FN_instance_destroy, Game_Object(kind));
        // A copy, so that both passes work from the same letter whatever happens to the
        // controller's variable while instances are being made.
        const GameValue area = Game_Var(self, VAR_map_string_temp);
        Stage00Scenery(self, other, area);
        Stage00Enemies(self, other, area);
    }
    // It comes last because the scenes look at what was just set up: Stage00Visit compares the
    // stored letter with "+", and Stage00BossArrival waits for OBJ_hanebashi_ob to exist before it
    // lowers the bridge. It runs on every step that passes the pause gate, not just on a change.
    Stage00_Story(self, other);
}

GAME_PRECREATE_INHERITED(stage00_task)
