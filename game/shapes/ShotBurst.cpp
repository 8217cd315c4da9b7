// The shot's burst on the ground.
#include "game/shapes/ShotBurst.h"

#include "game/shapes/ShotGate.h"

void Shot_MistOnSolid(CInstance* self, CInstance* other, int sprite, double scale)
{
    if (!Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self)).Bool()) return;
    Shot_Mist(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth), sprite, scale);
    Game_Call(self, other, FN_instance_destroy);
}
