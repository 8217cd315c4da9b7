// The enemy record: the stats every enemy's Create sets first, in their fixed order, then for
// a standard enemy the hit's flash and shake variables and its tint, then the enemy's own
// start values.
#pragma once

#include <span>

#include "game/runtime/Game_StartValues.h"

struct EnemyStats
{
    double hp;         // `enemy_hp`
    double id;         // `enemy_id`
    double attack;     // `enemy_atk`
    double experience; // `experience`
    // `enemy_name`; the shot-like enemies have none (null).
    const char* name;
    // `enemy_mp` is drawn between these.
    double mpLow, mpHigh;
    // `invincible`: 0 for standard enemies, 3 for shot-like ones.
    double invincible;
    // An enemy nothing can be drawn from by grazing carries no `enemy_mp` at all.
    bool withoutMp = false;
};

// The stats in order: `enemy_hp`, `enemy_id`, `enemy_atk`, `experience`, `damage_category`
// (six zeros), `enemy_name` (when it has one), `enemy_mp` (random_range of the bounds, unless it
// has none) and `invincible`.
void Enemy_SetStats(CInstance* self, CInstance* other, const EnemyStats& stats);
// The hit's flash and shake variables, `damage_flash`, `flash_count`, `dmage_shockwave` and
// `shockwave_count`, at 0, then `image_blend` white.
void Enemy_SetHitLook(CInstance* self, CInstance* other);
// A standard enemy's record: the stats, the hit's look (`Enemy_SetHitLook`), then its own rows
// in table order.
void Enemy_SetRecord(CInstance* self, CInstance* other, const EnemyStats& stats,
                     std::span<const GameStartValue> own);

// A hazard's record of the first six only: `enemy_hp`, `enemy_id`, `enemy_atk`, `experience`,
// `damage_category` (six zeros) and `invincible`; no name and no `enemy_mp`.
void Enemy_SetFirstSix(CInstance* self, const EnemyStats& stats);
// The first six, then the hit's flash and shake variables at 0 and `image_blend` white.
void Enemy_SetFirstSixWithFlash(CInstance* self, CInstance* other, const EnemyStats& stats);

// The shorter record of the enemies that carry no kind number, damage table or name: in order
// `enemy_hp`, `enemy_atk`, `experience`, `enemy_mp` (random_range of the bounds) and
// `invincible`.
struct EnemyBaseStats
{
    double hp;         // `enemy_hp`
    double attack;     // `enemy_atk`
    double experience; // `experience`
    double mpLow, mpHigh;
    double invincible; // `invincible`
};
void Enemy_SetBaseStats(CInstance* self, CInstance* other, const EnemyBaseStats& stats);
// A full enemy's: the shorter stats, the hit's flash and shake variables at 0, `image_blend`
// white, then its own rows in table order.
void Enemy_SetBaseRecord(CInstance* self, CInstance* other, const EnemyBaseStats& stats,
                         std::span<const GameStartValue> own);
// A shot's: the shorter stats, `atk_on` 0, then its own rows in table order.
void Enemy_SetBaseShotRecord(CInstance* self, CInstance* other, const EnemyBaseStats& stats,
                             std::span<const GameStartValue> own);
