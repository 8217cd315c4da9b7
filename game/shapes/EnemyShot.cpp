// The shot-like enemy's record, gates and removal.
#include "game/shapes/EnemyShot.h"

#include <cmath>

// Sets up a shot-like enemy, decides each Step whether it may act, and ends it on contact or far
// away. The record starts `atk_on` at 0, and once that flag is set the contact check destroys the
// shot. Both removal checks return true when self is destroyed, so the caller can stop there,
// since the running event is not cut short by the destruction.
void EnemyShot_SetRecord(CInstance* self, CInstance* other, const EnemyStats& stats,
                         std::span<const GameStartValue> own)
{
    Enemy_SetStats(self, other, stats);
    Game_Var(self, VAR_atk_on) = 0;
    Game_SetStartValues(self, other, own);
}

bool EnemyShot_StepFrame(CInstance* self, CInstance* other, const EnemyShotFrame& frame)
{
    // Tested first, so a waiting shot leaves before the pause, time-stop and slow-motion scripts
    // are run.
    if (frame.waitsFarOff && Game_Script(psl_Script_frameout, self, other, ENEMY_SHOT_FAR_X, ENEMY_SHOT_FAR_Y))
        return false;
    if (Game_Script(psl_Script_pause_code, self, other)) return false;
    if (frame.transitionGate && Game_Exists(self, other, OBJ_input_task) &&
        Game_VarOf(Game_Object(OBJ_input_task), VAR_ignore_A))
        return false;
    if (Game_Script(psl_Script_theworld, self, other)) return false;
    Game_Script(psl_Script_slow_motion, self, other);
    return true;
}

bool EnemyShot_EndOnContact(CInstance* self, CInstance* other)
{
    if (!Game_Var(self, VAR_atk_on)) return false;
    Game_Call(self, other, FN_instance_destroy);
    return true;
}

bool EnemyShot_RemoveFarOff(CInstance* self, CInstance* other)
{
    // Each comparison with NaN is false, so a box test could never find such a shot outside the
    // view.
    if (std::isnan(Game_X(self).Real()) || std::isnan(Game_Y(self).Real()))
    {
        Game_Call(self, other, FN_instance_destroy);
        return true;
    }
    return Game_StepGateLeftView(self, other, ENEMY_SHOT_FAR_X, ENEMY_SHOT_FAR_Y);
}

void EnemyShot_Graze(CInstance* self, CInstance* other, int radius)
{
    Game_Script(psl_Script_mp_sweeper, self, other, radius);
}
