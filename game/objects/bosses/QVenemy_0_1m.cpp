// The burst a falling talisman leaves on the floor line: it stands where it was made, plays its
// animation once at the slow-motion rate and is gone half-way through its last image. It hurts
// on contact and can neither be hurt nor grazed.
#include "game/shapes/AnimateOnce.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/EnemyContract.h"

namespace
{
constexpr BossAttackStats FLOOR_BURST_STATS = {1, 45, 3, 7.2, ENEMY_CONTACT_ONLY, false};
} // namespace

void psl_Object_QVenemy_0_1m_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, FLOOR_BURST_STATS);
}

GAME_PRECREATE_INHERITED(QVenemy_0_1m)

void psl_Object_QVenemy_0_1m_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other, {.offScreen = false})) return;
    Game_AnimateOnceEnd(self, other);
}

void psl_Object_QVenemy_0_1m_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
