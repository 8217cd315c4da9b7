// The flame hitbox: the invisible reach of a fire talisman's flame. It only carries its
// record and the size its talisman gives it; the talisman removes it.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"

namespace
{
constexpr EnemyStats FLAME_HITBOX_STATS = {2, 3, 50, 2, nullptr, 0, 0, ENEMY_CONTACT_ONLY};
} // namespace

void psl_Object_QVenemy_a_05_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    (void)other;
    Enemy_SetFirstSix(self, FLAME_HITBOX_STATS);
}

GAME_PRECREATE_INHERITED(QVenemy_a_05)

void psl_Object_QVenemy_a_05_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    (void)self;
    (void)other;
}

void psl_Object_QVenemy_a_05_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    (void)self;
    (void)other;
}
