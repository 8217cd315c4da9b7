// The spawned enemy's Step gates and its ring death.
#include "game/shapes/SpawnedEnemyFrame.h"

#include <cmath>

#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr int RING_DEPTH = 110;
constexpr int RING_RED = 255;
} // namespace

bool SpawnedEnemy_StepFrame(CInstance* self, CInstance* other, const SpawnedEnemyFrame& frame)
{
    if (Enemy_PauseGate(self, other)) return false;
    if (Enemy_TransitionGate(self, other)) return false;
    if (!std::isnan(frame.depth)) Game_SetBuiltin(self, BV_depth, frame.depth);
    if (Game_Var(self, VAR_enemy_hp) <= 0 && frame.death) frame.death(self, other);
    Enemy_FlashAndShake(self);
    if (frame.timeStopGate)
    {
        if (Game_Script(psl_Script_theworld, self, other)) return false;
        Game_Script(psl_Script_slow_motion, self, other);
    }
    if (frame.removeX || frame.removeY) Game_StepGateLeftView(self, other, frame.removeX, frame.removeY);
    return true;
}

void Enemy_DieRing(CInstance* self, CInstance* other)
{
    const int32_t ring = Game_Make(self, other, Game_X(self), Game_Y(self), RING_DEPTH, OBJ_white_ring);
    Game_SetVarOn(ring, VAR_color, RING_RED);
    Game_Call(self, other, FN_instance_destroy);
}
