// The water imp: the leaping enemy with a tougher body and a much higher leap whose dash is no
// faster than its walk, silent at take-off; it splashes both into and out of water.
#include "game/objects/enemies/EnemyLeaper.h"

namespace
{
constexpr EnemyLeaper IMP_LEAPER = {
    {32, 3, 20, 2, "suiko", 3, 7.2, 0},
    0.25, -8, 258, 259, 260, 1, -1, 4, -4,
};
} // namespace

void psl_Object_QVenemy_0_03_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyLeaper_Create(self, other, IMP_LEAPER);
}

GAME_PRECREATE_INHERITED(QVenemy_0_03)

void psl_Object_QVenemy_0_03_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyLeaper_Step(self, other, IMP_LEAPER);
}

void psl_Object_QVenemy_0_03_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyLeaper_Draw(self, other);
}

void psl_Object_QVenemy_0_03_Destroy_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    EnemyLeaper_Destroy(self);
}
