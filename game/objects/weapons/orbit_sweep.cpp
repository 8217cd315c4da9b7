// The orbiting weapons' sweep over the enemies touching a circle.
#include "game/objects/weapons/OrbitSweep.h"

namespace
{
constexpr int ORBIT_SHAKE = 1;

} // namespace

void Orbit_Sweep(CInstance* self, CInstance* other, const GameValue& cx, const GameValue& cy, int radius,
                 const WeaponHitKind& kind)
{
    if (Game_Var(self, VAR_collision_interval) != 0) return;
    Weapon_StrikeCircle(self, other, cx, cy, radius,
                        [&](const GameValue& enemy)
                        {
                            // The pull uses no random numbers and moves only the caller, so it
                            // may follow the hit's number, spark and sound.
                            Weapon_HitEnemy(self, other, enemy, kind);
                            Weapon_PullToward(self, other, Game_Target(enemy));
                            Game_Var(self, VAR_collision_interval) = 1;
                            Game_Script(psl_Script_window_shake, self, other, ORBIT_SHAKE);
                        });
}
