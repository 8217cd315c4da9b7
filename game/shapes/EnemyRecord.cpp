// The enemy record's rows.
#include "game/shapes/EnemyRecord.h"

namespace
{
// Writing element 5 makes `damage_category` an array of six zeros.
constexpr int DAMAGE_CATEGORY_LAST = 5;
constexpr int ENEMY_WHITE = 16777215;

// These start at 0 so that the first Draw finds no flash to paint and no sideways offset to add.
constexpr GameStartValue ENEMY_HIT_START_VALUES[] = {
    {VAR_damage_flash, 0},
    {VAR_flash_count, 0},
    {VAR_dmage_shockwave, 0},
    {VAR_shockwave_count, 0},
};
} // namespace

// The caller's `stats` are only read, so one constant record can serve many instances; the drawn
// `enemy_mp` is what can differ between them.
void Enemy_SetStats(CInstance* self, CInstance* other, const EnemyStats& stats)
{
    Game_Var(self, VAR_enemy_hp) = stats.hp;
    Game_Var(self, VAR_enemy_id) = stats.id;
    Game_Var(self, VAR_enemy_atk) = stats.attack;
    Game_Var(self, VAR_experience) = stats.experience;
    Game_SetElement(Game_Var(self, VAR_damage_category), DAMAGE_CATEGORY_LAST, 0);
    if (stats.name) Game_Var(self, VAR_enemy_name) = stats.name;
    // random_range gives a real number, so bounds of 10 and 20 may yield 13.7, and equal bounds
    // give a fixed amount. With `withoutMp` no number is drawn and both bounds are ignored.
    if (!stats.withoutMp)
        Game_Var(self, VAR_enemy_mp) = Game_Call(self, other, FN_random_range, stats.mpLow, stats.mpHigh);
    Game_Var(self, VAR_invincible) = stats.invincible;
}

void Enemy_SetHitLook(CInstance* self, CInstance* other)
{
    Game_SetStartValues(self, other, ENEMY_HIT_START_VALUES);
    Game_SetBuiltin(self, BV_image_blend, ENEMY_WHITE);
}

// The own rows come last, so a row that names a variable set earlier, such as `image_blend`,
// replaces the common value.
void Enemy_SetRecord(CInstance* self, CInstance* other, const EnemyStats& stats,
                     std::span<const GameStartValue> own)
{
    Enemy_SetStats(self, other, stats);
    Enemy_SetHitLook(self, other);
    Game_SetStartValues(self, other, own);
}

// `name`, `mpLow`, `mpHigh` and `withoutMp` are ignored even when filled in. No engine function is
// called here, which is why `other` is not taken.
void Enemy_SetFirstSix(CInstance* self, const EnemyStats& stats)
{
    Game_Var(self, VAR_enemy_hp) = stats.hp;
    Game_Var(self, VAR_enemy_id) = stats.id;
    Game_Var(self, VAR_enemy_atk) = stats.attack;
    Game_Var(self, VAR_experience) = stats.experience;
    Game_SetElement(Game_Var(self, VAR_damage_category), DAMAGE_CATEGORY_LAST, 0);
    Game_Var(self, VAR_invincible) = stats.invincible;
}

void Enemy_SetFirstSixWithFlash(CInstance* self, CInstance* other, const EnemyStats& stats)
{
    Enemy_SetFirstSix(self, stats);
    Enemy_SetHitLook(self, other);
}

// Unlike Enemy_SetStats, this draws `enemy_mp` unconditionally, so the bounds must be filled in.
void Enemy_SetBaseStats(CInstance* self, CInstance* other, const EnemyBaseStats& stats)
{
    Game_Var(self, VAR_enemy_hp) = stats.hp;
    Game_Var(self, VAR_enemy_atk) = stats.attack;
    Game_Var(self, VAR_experience) = stats.experience;
    Game_Var(self, VAR_enemy_mp) = Game_Call(self, other, FN_random_range, stats.mpLow, stats.mpHigh);
    Game_Var(self, VAR_invincible) = stats.invincible;
}

void Enemy_SetBaseRecord(CInstance* self, CInstance* other, const EnemyBaseStats& stats,
                         std::span<const GameStartValue> own)
{
    Enemy_SetBaseStats(self, other, stats);
    Enemy_SetHitLook(self, other);
    Game_SetStartValues(self, other, own);
}

// The hit look is left out: a shot that is drawn with the flash pass needs those variables from
// its own rows.
void Enemy_SetBaseShotRecord(CInstance* self, CInstance* other, const EnemyBaseStats& stats,
                             std::span<const GameStartValue> own)
{
    Enemy_SetBaseStats(self, other, stats);
    Game_Var(self, VAR_atk_on) = 0;
    Game_SetStartValues(self, other, own);
}
