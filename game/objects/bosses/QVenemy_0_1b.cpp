// The talisman boss's settling piece: it glides in 20 steps from the boss to its grid cell,
// turning once around and unfolding from a mirrored half-size image to full size, harmless and
// out of reach meanwhile; settled, it floats with a small wobble, hurts on contact and breaks
// with one hit, leaving an aimed shot behind.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr BossAttackStats SETTLING_PIECE_STATS = {1, 30, 3, 7.2, ENEMY_CLOSED, false};

constexpr GameStartValue SETTLING_PIECE_START_VALUES[] = {
    {VAR_start_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_start_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_end_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_end_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_first_count, 0},
    {VAR_huwahuwa_rot, 0},
};

constexpr double SETTLING_PIECE_MARGIN = 64;
constexpr double SETTLING_PIECE_DEPTH = 0;
constexpr int SETTLING_PIECE_DEATH_SHAKE = 3;
// The entry lasts 20 steps: a twentieth of the glide a step, 18 degrees of the turn a step.
constexpr double SETTLING_PIECE_ENTRY = 20;
constexpr double SETTLING_PIECE_GLIDE = 0.05;
constexpr double SETTLING_PIECE_TURN_HALF = 180, SETTLING_PIECE_TURN_MIDDLE = 10, SETTLING_PIECE_TURN = 18;
// Width from -0.5 (mirrored) to 1, height from 0.5 to 1.
constexpr double SETTLING_PIECE_HALF = 0.5;
constexpr double SETTLING_PIECE_UNFOLD = 0.1;
constexpr double SETTLING_PIECE_GROW = 0.025;
// The wobble: 5 degrees a step, within 2.5 pixels each way.
constexpr double SETTLING_PIECE_WOBBLE_RATE = 5;
constexpr double SETTLING_PIECE_WOBBLE = 2.5;
constexpr double SETTLING_PIECE_WOBBLE_X1 = 1.2, SETTLING_PIECE_WOBBLE_X2 = 1.4,
                 SETTLING_PIECE_WOBBLE_Y = 1.6;

// The small death with the piece's shot left where it broke, at its depth, before it goes.
void SettlingPieceDie(CInstance* self, CInstance* other)
{
    Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_bomb);
    Game_RequestSound(VAR_loop_audio_16);
    Game_Make(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth), OBJ_QVenemy_0_1d);
    Game_Call(self, other, FN_instance_destroy, Game_Builtin(self, BV_id), true);
    Game_Script(psl_Script_window_shake, self, other, SETTLING_PIECE_DEATH_SHAKE);
}

void SettlingPieceEnter(CInstance* self)
{
    GameValue& entry = Game_Var(self, VAR_first_count);
    entry += GameValue(1) * Game_Global(VAR_slow_speed);
    const auto along = [&](GameVariable from, GameVariable to)
    {
        return Game_Var(self, from) +
               (Game_Var(self, to) - Game_Var(self, from)) * GameValue(SETTLING_PIECE_GLIDE) * entry;
    };
    Game_SetBuiltin(self, BV_x, along(VAR_start_x, VAR_end_x));
    Game_SetBuiltin(self, BV_y, along(VAR_start_y, VAR_end_y));
    Game_SetBuiltin(self, BV_image_angle,
                    GameValue(SETTLING_PIECE_TURN_HALF) -
                        (GameValue(SETTLING_PIECE_TURN_MIDDLE) - entry) * GameValue(SETTLING_PIECE_TURN));
    Game_SetBuiltin(self, BV_image_xscale,
                    (entry * GameValue(SETTLING_PIECE_UNFOLD) - GameValue(1)) *
                            GameValue(SETTLING_PIECE_HALF) +
                        entry * GameValue(SETTLING_PIECE_GROW));
    Game_SetBuiltin(self, BV_image_yscale,
                    GameValue(SETTLING_PIECE_HALF) + entry * GameValue(SETTLING_PIECE_GROW));
}
} // namespace

void psl_Object_QVenemy_0_1b_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, SETTLING_PIECE_STATS);
    Game_SetStartValues(self, other, SETTLING_PIECE_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_1b)

void psl_Object_QVenemy_0_1b_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other,
                             {.death = SettlingPieceDie,
                              .offScreenX = SETTLING_PIECE_MARGIN,
                              .offScreenY = SETTLING_PIECE_MARGIN}))
        return;
    Game_SetBuiltin(self, BV_depth, SETTLING_PIECE_DEPTH);
    if (Game_Var(self, VAR_first_count) < SETTLING_PIECE_ENTRY)
        SettlingPieceEnter(self);
    else
        Game_Var(self, VAR_invincible) = ENEMY_OPEN;
    Game_Var(self, VAR_huwahuwa_rot) += GameValue(SETTLING_PIECE_WOBBLE_RATE) * Game_Global(VAR_slow_speed);
}

void psl_Object_QVenemy_0_1b_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (BossAttack_DrawSkipped(self, other)) return;
    const GameValue h = Game_Var(self, VAR_huwahuwa_rot);
    const GameValue dx = Game_Sin360(self, other, h * GameValue(SETTLING_PIECE_WOBBLE_X1)) *
                         GameValue(SETTLING_PIECE_WOBBLE) *
                         Game_Cos360(self, other, h * GameValue(SETTLING_PIECE_WOBBLE_X2));
    const GameValue dy = Game_Cos360(self, other, h * GameValue(SETTLING_PIECE_WOBBLE_Y)) *
                         GameValue(SETTLING_PIECE_WOBBLE) * Game_Sin360(self, other, h);
    BossAttack_DrawBodyAndFlash(self, other, {.dx = Game_Var(self, VAR_dmage_shockwave) + dx, .dy = dy});
    BossAttack_Graze(self, other);
}
