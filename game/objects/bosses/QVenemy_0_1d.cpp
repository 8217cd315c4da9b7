// The shot a broken settling piece leaves: aimed once at a point 32 pixels above the player, it
// grows in over 20 steps (harmful but out of reach until it is grown), flies on with rising
// speed up to 10 and bursts in a red ring on the first solid ground under it.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/HeadingMove.h"

namespace
{
constexpr BossAttackStats PIECE_SHOT_STATS = {1, 39, 3, 7.2, ENEMY_CONTACT_ONLY, true};

// It aims at a point this far above the player's origin.
constexpr double PIECE_SHOT_AIM_ABOVE = 32;

GameValue PieceShotHeading(CInstance* self, CInstance* other)
{
    return BossAttack_HeadingToPlayer(self, other, PIECE_SHOT_AIM_ABOVE);
}

constexpr GameStartValue PIECE_SHOT_START_VALUES[] = {
    {VAR_set_dir, 0, GameStartKind::Computed, PieceShotHeading},
    {VAR_set_speed, 1},
    {VAR_scale, 0},
};

// Speed up by a tenth a step to 10; grow by a twentieth a step (at any speed) to full size.
constexpr double PIECE_SHOT_TOP_SPEED = 10;
constexpr double PIECE_SHOT_ACCELERATION = 0.1;
constexpr double PIECE_SHOT_GROWTH = 0.05;
// The ground is tested 3 pixels below the origin.
constexpr double PIECE_SHOT_GROUND_BELOW = 3;
constexpr int PIECE_SHOT_RED = 255;
} // namespace

void psl_Object_QVenemy_0_1d_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, PIECE_SHOT_STATS);
    Game_SetStartValues(self, other, PIECE_SHOT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_1d)

void psl_Object_QVenemy_0_1d_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other, {.offScreen = false})) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    GameValue& speed = Game_Var(self, VAR_set_speed);
    Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), speed, slow);
    if (speed < PIECE_SHOT_TOP_SPEED) speed += GameValue(PIECE_SHOT_ACCELERATION) * slow;
    GameValue& scale = Game_Var(self, VAR_scale);
    if (scale < 1)
        scale += PIECE_SHOT_GROWTH;
    else
        Game_Var(self, VAR_invincible) = ENEMY_OPEN;
    Game_SetBuiltin(self, BV_image_xscale, scale);
    Game_SetBuiltin(self, BV_image_yscale, scale);
    if (Game_Script(psl_Script_TestCollision, self, other, Game_X(self),
                    Game_Y(self) + GameValue(PIECE_SHOT_GROUND_BELOW))
            .Bool())
    {
        BossAttack_RingBurst(self, other, PIECE_SHOT_RED);
        Game_Call(self, other, FN_instance_destroy);
    }
}

void psl_Object_QVenemy_0_1d_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
