// The bosses' shared computed start values (see BossStart.h).
#include "game/shapes/BossStart.h"

namespace
{
constexpr double SOUND_RANGE_LOW = 10;
constexpr double SOUND_RANGE_HIGH = 20;
} // namespace

void BossStart_Record(CInstance* self, CInstance* other, const EnemyStats& stats)
{
    Enemy_SetRecord(self, other, stats, {});
    // This must follow the record, which would otherwise overwrite the single hit point. Start
    // values computed later through BossStart_HitPoints then copy the 1 as well.
    if (Game_Global(VAR_boss_hp1)) Game_Var(self, VAR_enemy_hp) = 1;
}

GameValue BossStart_HitPoints(CInstance* self, CInstance*)
{
    return Game_Var(self, VAR_enemy_hp);
}
GameValue BossStart_SoundRange(CInstance* self, CInstance* other)
{
    // Each call draws anew, so two bosses can start with different waits.
    return Game_Call(self, other, FN_random_range, SOUND_RANGE_LOW, SOUND_RANGE_HIGH);
}
GameValue BossStart_AskedLook(CInstance* self, CInstance*)
{
    return Game_Var(self, VAR_sprite_anim);
}
GameValue BossStart_ShownLook(CInstance* self, CInstance*)
{
    return Game_Var(self, VAR_anim);
}
