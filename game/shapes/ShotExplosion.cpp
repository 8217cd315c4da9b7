// The shot explosion's start, hold and end.
#include "game/shapes/ShotExplosion.h"

#include "game/shapes/AnimateOnce.h"
#include "game/shapes/EnemyContract.h"

void Game_ShotExplosionStart(CInstance* self, int sprite)
{
    Game_Var(self, VAR_des_anim) = 1;
    Game_SetBuiltin(self, BV_sprite_index, sprite);
    Game_SetBuiltin(self, BV_image_index, 0);
}

bool Game_ShotExploding(CInstance* self)
{
    if (!Game_Var(self, VAR_des_anim)) return false;
    Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
    return true;
}

void Game_ShotExplosionEnd(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_des_anim)) Game_AnimateOnceEnd(self, other, ANIMATE_ONCE_HALF_LAST_FRAME);
}
