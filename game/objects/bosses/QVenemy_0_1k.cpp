// One of the talisman boss's two guards: it grows in 320 pixels from the boss, closes in to 130
// while circling it the other way from the ring, holds there turning ever faster up to half a
// degree a step, and on the boss's word flies back out and is gone. Harmless and out of reach
// while it moves in or out, harmful while it holds; never hurt by the weapons; grazeable.
#include "game/shapes/BossAttack.h"
#include "game/shapes/BossRing.h"
#include "game/shapes/EnemyContract.h"

namespace
{
constexpr BossAttackStats GUARD_STATS = {1, 30, 5, 10, ENEMY_CLOSED, false};

// It starts and ends 320 pixels out and holds at 130, moving 10 pixels a step.
constexpr double GUARD_FAR = 320;
constexpr double GUARD_NEAR = 130;
constexpr double GUARD_MOVE = 10;
// The two guards sit 45 degrees apart in the formation.
constexpr double GUARD_SPACING = 45;
constexpr double GUARD_SPIN = 2;
} // namespace

void psl_Object_QVenemy_0_1k_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, GUARD_STATS);
    BossRing_SetFields(self, other, GUARD_FAR);
}

GAME_PRECREATE_INHERITED(QVenemy_0_1k)

void psl_Object_QVenemy_0_1k_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other, {.offScreen = false})) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) + GameValue(GUARD_SPIN));
    GameValue& dis = Game_Var(self, VAR_dis);
    if (Game_Var(self, VAR_end_on).Bool())
    {
        if (dis < GUARD_FAR)
        {
            dis += GameValue(GUARD_MOVE) * slow;
            Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
        }
        else
            Game_Call(self, other, FN_instance_destroy);
    }
    else if (!BossRing_GrowIn(self))
    {
        BossRing_SpeedUp(self, slow);
        Game_Var(self, VAR_rot) -= Game_Var(self, VAR_rot_velo);
        if (Game_Var(self, VAR_dis) > GUARD_NEAR)
            Game_Var(self, VAR_dis) -= GameValue(GUARD_MOVE) * slow;
        else
            Game_Var(self, VAR_invincible) = ENEMY_CONTACT_ONLY;
    }
    BossRing_Place(self, other, GUARD_SPACING);
}

void psl_Object_QVenemy_0_1k_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossRing_DrawBodyAndPulse(self, other);
}
