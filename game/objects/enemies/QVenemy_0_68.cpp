// The lobbed projectile the thrower casts out of the back of the scene: it spins and grows on
// its way toward where the player stood at the throw, lands on its 23rd running step (whole
// steps, whatever the slow motion) and smashes on a stone block within 48 pixels in a puff of
// mist, or else passes to the front and fades out. Harmless in flight; from its landing it
// hurts on touch, and the knives never hurt it.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/ShotGate.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr EnemyStats LOBBED_STATS = {1, ENEMY_SHOT_ID, 36, 0, "suiko", 3, 7.2, ENEMY_CLOSED};

GameValue LobbedTargetX(CInstance*, CInstance*)
{
    return Player_X();
}
GameValue LobbedTargetY(CInstance*, CInstance*)
{
    return Player_Y();
}
constexpr GameStartValue LOBBED_START_VALUES[] = {
    {VAR_set_pos_x, 0, GameStartKind::Computed, LobbedTargetX},
    {VAR_set_pos_y, 0, GameStartKind::Computed, LobbedTargetY},
    {VAR_rot, 0},
    {VAR_start_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_start_y, 0, GameStartKind::Computed, Game_StartY},
};
constexpr ShotGate LOBBED_GATE = {true, ShotDeath::Small, true};

// The flight: 3 degrees of `rot` a step up to 90, landing at 69; the layers: far back before
// 70, on the landing step 410, the front after 70.
constexpr int LOBBED_ROT_END = 90;
constexpr int LOBBED_ROT_STEP = 3;
constexpr int LOBBED_LANDING = 69;
constexpr int LOBBED_LAYER_TURN = 70;
constexpr int LOBBED_BACK_DEPTH = 630;
constexpr int LOBBED_LANDING_DEPTH = 410;
constexpr double LOBBED_SMALLEST = 0.2;
constexpr double LOBBED_GROWTH = 0.8;
constexpr double LOBBED_FADE = 0.05;
constexpr int LOBBED_SPIN = 9;
// The smash: a stone block within this radius shakes by 6, the mist, the screen's shake.
constexpr int LOBBED_STONE_REACH = 48;
constexpr int LOBBED_STONE_SHAKE = 6;
constexpr int LOBBED_MIST_SPRITE = 366;
constexpr int LOBBED_SMASH_SHAKE = 4;

bool LobbedAt(CInstance* self, CInstance* other, int value)
{
    return Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_rot), value).Bool();
}

void LobbedSmash(CInstance* self, CInstance* other)
{
    const GameValue stone = Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self),
                                      LOBBED_STONE_REACH, Game_Object(OBJ_stone_ob), false, false);
    if (!stone.Bool()) return;
    Game_SetVarOn(Game_Target(stone), VAR_dmage_shockwave, LOBBED_STONE_SHAKE);
    Shot_Mist(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth), LOBBED_MIST_SPRITE);
    Game_Call(self, other, FN_instance_destroy);
    Game_Script(psl_Script_window_shake, self, other, LOBBED_SMASH_SHAKE);
    Game_RequestSound(VAR_loop_audio_15);
}
} // namespace

void psl_Object_QVenemy_0_68_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, LOBBED_STATS, LOBBED_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_68)

void psl_Object_QVenemy_0_68_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Shot_StepGate(self, other, LOBBED_GATE)) return;
    GameValue& rot = Game_Var(self, VAR_rot);
    if (rot >= LOBBED_ROT_END) Game_Call(self, other, FN_instance_destroy);
    rot += LOBBED_ROT_STEP;

    const GameValue c = GameValue(1) - Game_Cos360(self, other, Game_Var(self, VAR_rot));
    const GameValue scale = c * LOBBED_GROWTH + LOBBED_SMALLEST;
    Game_SetBuiltin(self, BV_image_xscale, scale);
    Game_SetBuiltin(self, BV_image_yscale, scale);
    const GameValue startX = Game_Var(self, VAR_start_x), startY = Game_Var(self, VAR_start_y);
    Game_SetBuiltin(self, BV_x,
                    startX + (Game_Var(self, VAR_set_pos_x) - startX) / LOBBED_LANDING * LOBBED_ROT_END * c);
    Game_SetBuiltin(self, BV_y,
                    startY + (Game_Var(self, VAR_set_pos_y) - startY) / LOBBED_LANDING * LOBBED_ROT_END * c);

    if (Game_Var(self, VAR_rot) < LOBBED_LAYER_TURN) Game_SetBuiltin(self, BV_depth, LOBBED_BACK_DEPTH);
    if (LobbedAt(self, other, LOBBED_LANDING)) LobbedSmash(self, other);
    if (LobbedAt(self, other, LOBBED_LANDING))
    {
        Game_Var(self, VAR_invincible) = ENEMY_CONTACT_ONLY;
        Game_SetBuiltin(self, BV_depth, LOBBED_LANDING_DEPTH);
    }
    // The rule for the step at 70, which `rot` (a multiple of 3) never meets.
    if (LobbedAt(self, other, LOBBED_LAYER_TURN)) Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
    if (Game_Var(self, VAR_rot) > LOBBED_LAYER_TURN)
    {
        Game_SetBuiltin(self, BV_depth, 0);
        Game_SetBuiltin(self, BV_image_alpha,
                        GameValue(1) - (Game_Var(self, VAR_rot) - LOBBED_LAYER_TURN) * LOBBED_FADE);
    }
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) + LOBBED_SPIN);
}

void psl_Object_QVenemy_0_68_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
