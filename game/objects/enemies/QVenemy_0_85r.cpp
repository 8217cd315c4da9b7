// The right-facing stationary gunner: it fires its bursts to the right.
#include "game/objects/enemies/EnemyGunner.h"

void psl_Object_QVenemy_0_85r_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyGunner_Create(self, other, -1);
}

GAME_PRECREATE_INHERITED(QVenemy_0_85r)

void psl_Object_QVenemy_0_85r_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyGunner_Step(self, other);
}

void psl_Object_QVenemy_0_85r_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyGunner_Draw(self, other, 54);
}
