// The sturdy flying cat: the hover cycle of the poison cat, its station 96 pixels above the
// player with a sideways offset of its own and its base moving at half the rate; its second
// phase is a volley phase: it stops, shudders from step 20 and from step 50 fires a fan of
// three shots toward the side it faces every 10 steps until step 120, each volley with a sound
// and a shake. Its magic points refill slowly while they are low.
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HoverCat.h"

namespace
{
constexpr EnemyStats VOLLEY_CAT_STATS = {420, 2, 21, 7, "nekomata", 10, 15, 0};

GameValue VolleyCatHeight(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -32, 32);
}

constexpr GameStartValue VOLLEY_CAT_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_frame_on, 0},
    {VAR_attack, 0},
    {VAR_attack_count, 0, GameStartKind::Computed, HoverCat_FirstWait},
    {VAR_attack_count2, 0},
    {VAR_random_r, 0, GameStartKind::Computed, Game_StartRandomAngle},
    {VAR_y_span, 0, GameStartKind::Computed, VolleyCatHeight},
    {VAR_x_span, 0, GameStartKind::Computed, HoverCat_FirstSide},
    {VAR_move_dis_x, 0},
    {VAR_move_dis_y, 0},
    {VAR_move_x, 0},
    {VAR_move_y, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_round, 0},
};

void VolleyCatDie(CInstance* self, CInstance* other)
{
    Enemy_DieWith(self, other, 3, true, 3);
}
constexpr EnemyFrame VOLLEY_CAT_FRAME = {EnemyDepthRule::Zero, 3, EnemySpriteCall::Extended, 54,
                                         VolleyCatDie};

// The slow refill of a low store of magic points.
constexpr int VOLLEY_CAT_MP_LOW = 4;
constexpr double VOLLEY_CAT_MP_REFILL = 0.001;
// The volley phase: its sound on its first step, its look, a volley every 10 steps from 50
// (while it shudders), its end at 120 with `y_span` drawn from -32 to 32.
constexpr int VOLLEY_CAT_CRY = 148;
constexpr int VOLLEY_CAT_SPRITE = 515;
constexpr int VOLLEY_CAT_VOLLEYS_FROM = 50;
constexpr int VOLLEY_CAT_VOLLEY_GAP = 10;
constexpr int VOLLEY_CAT_END = 120;
constexpr int VOLLEY_CAT_Y_SPAN = 32;
// The fan leaves 68 pixels to the faced side and 5 down, straight across and 30 degrees to
// either side, one depth in front.
constexpr int VOLLEY_CAT_MUZZLE_X = 68;
constexpr int VOLLEY_CAT_MUZZLE_Y = 5;
constexpr int VOLLEY_CAT_FAN = 30;
constexpr int VOLLEY_CAT_SOUND = 15;
constexpr int VOLLEY_CAT_SHAKE = 3;

void VolleyCatFire(CInstance* self, CInstance* other)
{
    const GameValue facing = Game_Builtin(self, BV_image_xscale);
    const GameValue x = Game_X(self) - GameValue(VOLLEY_CAT_MUZZLE_X) * facing;
    const GameValue y = Game_Y(self) + GameValue(VOLLEY_CAT_MUZZLE_Y);
    const GameValue across = GameValue(-90) * facing;
    for (int turn : {0, VOLLEY_CAT_FAN, -VOLLEY_CAT_FAN})
    {
        const int32_t shot =
            Game_Make(self, other, x, y, Game_Builtin(self, BV_depth) - GameValue(1), OBJ_QVenemy_0_89);
        Game_SetVarOn(shot, VAR_set_dir, across + GameValue(turn));
    }
    Game_Var(self, VAR_attack_count2) = 0;
    Game_Sound(self, other, VOLLEY_CAT_SOUND);
    Game_Script(psl_Script_window_shake, self, other, VOLLEY_CAT_SHAKE);
}

void VolleyCatVolleys(CInstance* self, CInstance* other, const GameValue&)
{
    if (Game_Var(self, VAR_attack_count) >= VOLLEY_CAT_VOLLEYS_FROM &&
        Game_Var(self, VAR_attack_count2) >= VOLLEY_CAT_VOLLEY_GAP)
        VolleyCatFire(self, other);
}

constexpr HoverCatShudder VOLLEY_CAT_PHASE = {VOLLEY_CAT_CRY, VOLLEY_CAT_SPRITE, VolleyCatVolleys,
                                              VOLLEY_CAT_END, VOLLEY_CAT_Y_SPAN};
void VolleyCatPhase(CInstance* self, CInstance* other, const GameValue& slow)
{
    HoverCat_Shudder(self, other, VOLLEY_CAT_PHASE, slow);
}

constexpr HoverCat VOLLEY_CAT = {516, 96, 64, true, 1, 0.5, true, VolleyCatPhase};
} // namespace

void psl_Object_QVenemy_0_88_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, VOLLEY_CAT_STATS, VOLLEY_CAT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_88)

void psl_Object_QVenemy_0_88_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, VOLLEY_CAT_FRAME)) return;
    GameValue& mp = Game_Var(self, VAR_enemy_mp);
    if (mp < VOLLEY_CAT_MP_LOW) mp += VOLLEY_CAT_MP_REFILL;
    if (Game_Var(self, VAR_frame_on)) HoverCat_Behave(self, other, VOLLEY_CAT);
}

void psl_Object_QVenemy_0_88_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, VOLLEY_CAT_FRAME);
}

// It leaves nothing behind of its own.
void psl_Object_QVenemy_0_88_Destroy_0(CInstance*, CInstance*)
{
    GameFrame frame;
}
