// The flash camera that starts facing towards smaller x.
#include "game/objects/enemies/EnemyCamera.h"

void psl_Object_QVenemy_0_2cl_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // The 1 is the starting facing, the same sign the thunder caller's `dir` takes when the player
    // is at smaller x.
    EnemyCamera_Create(self, other, 1);
}

GAME_PRECREATE_INHERITED(QVenemy_0_2cl)

void psl_Object_QVenemy_0_2cl_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // The facing is not passed again; step and draw hand over only the two instances.
    EnemyCamera_Step(self, other);
}

void psl_Object_QVenemy_0_2cl_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyCamera_Draw(self, other);
}
