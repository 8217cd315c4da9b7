// The hit's flash and shake as the enemy runs them down.
#include "game/shapes/EnemyContract.h"

namespace
{
// The flash lasts this many counted steps.
constexpr int FLASH_STEPS = 6;
// Each change of the shake keeps four fifths of it, with the sign turned; within this of 0 it
// is over.
constexpr double SHAKE_KEEP = 0.8;
constexpr double SHAKE_END = 0.1;
} // namespace

void Enemy_FlashAndShake(CInstance* self)
{
    Enemy_FlashAndShakeKeeping(self, SHAKE_KEEP);
}

void Enemy_FlashAndShakeKeeping(CInstance* self, double keep)
{
    GameValue& flashCount = Game_Var(self, VAR_flash_count);
    if (Game_Var(self, VAR_damage_flash)) flashCount += 1;
    if (flashCount >= FLASH_STEPS)
    {
        flashCount = 0;
        Game_Var(self, VAR_damage_flash) = 0;
    }

    GameValue& phase = Game_Var(self, VAR_shockwave_count);
    GameValue& offset = Game_Var(self, VAR_dmage_shockwave);
    phase += 1;
    if (phase >= 1 && offset != 0)
    {
        offset = GameValue(0) - offset * GameValue(keep);
        phase = -1;
    }
    if (offset > -SHAKE_END && offset < SHAKE_END) offset = 0;
}
