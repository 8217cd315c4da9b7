// The leaping cat: it paces at 64 pixels from the player and, with her close at the end of a
// cycle, crouches and leaps at her in a fast dash (four strides a step) with a take-off sound,
// splashing once into water.
#include "game/objects/enemies/EnemyLeaper.h"

namespace
{
constexpr EnemyLeaper CAT_LEAPER = {
    {20, 2, 18, 2, "nekomata", 5.7, 6.2, 0},
    0.37, -4, 255, 256, 257, 4, 100, 2, 0,
};
} // namespace

void psl_Object_QVenemy_0_02_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyLeaper_Create(self, other, CAT_LEAPER);
}

GAME_PRECREATE_INHERITED(QVenemy_0_02)

void psl_Object_QVenemy_0_02_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyLeaper_Step(self, other, CAT_LEAPER);
}

void psl_Object_QVenemy_0_02_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyLeaper_Draw(self, other);
}

void psl_Object_QVenemy_0_02_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    EnemyLeaper_Destroy(self);
}
