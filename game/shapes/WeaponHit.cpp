// The weapon side of the hit rule: the enemy name test, the hit window, the strike circle, one
// hit's effects, the weapon's pull toward the enemy, its cool-down and its tremble.
#include "game/shapes/WeaponHit.h"

#include "game/shapes/EnemyContract.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/SoundRequests.h"

namespace
{
// Enemies are the objects whose names begin with this.
constexpr const char* ENEMY_PREFIX = "QVenemy_";
constexpr int ENEMY_PREFIX_LENGTH = 8;
// An enemy this close outside the view is still hit.
constexpr int HIT_VIEW_MARGIN = 10;
// Numbers and sparks land within 16 pixels of the enemy's origin either way.
constexpr int HIT_SCATTER = 32;
constexpr int HIT_SCATTER_HALF = 16;
// A weapon that hits is pulled this far toward the enemy.
constexpr int HIT_PULL = 10;
// A weapon cooling down is ready again once it has counted past this many steps.
constexpr int COOL_DOWN_STEPS = 5;
// Degrees to radians as the game writes the factor.
constexpr double HIT_RADIANS = 0.0174532925;
// The tremble after a hit fades by this much a step.
constexpr double TREMBLE_FADE = 0.1;

// A point within the scatter of the enemy's coordinate.
GameValue Scattered(CInstance* self, CInstance* other, const GameValue& at)
{
    return at + Game_Call(self, other, FN_random_range, 0, HIT_SCATTER) - HIT_SCATTER_HALF;
}
} // namespace

bool IsEnemy(CInstance* self, CInstance* other, const GameValue& instance)
{
    const GameValue name =
        Game_Call(self, other, FN_object_get_name, Game_BuiltinOf(Game_Target(instance), BV_object_index));
    return Game_Call(self, other, FN_string_copy, name, 1, ENEMY_PREFIX_LENGTH) == ENEMY_PREFIX;
}

bool Weapon_MayHit(CInstance* self, CInstance* other, const GameValue& enemy)
{
    if (!IsEnemy(self, other, enemy)) return false;
    const int32_t target = Game_Target(enemy);
    if (!Enemy_TakesWeaponHits(Game_VarOf(target, VAR_invincible))) return false;
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    const GameValue ex = Game_BuiltinOf(target, BV_x);
    const GameValue ey = Game_BuiltinOf(target, BV_y);
    return left - HIT_VIEW_MARGIN < ex && ex < left + GAME_VIEW_WIDTH + HIT_VIEW_MARGIN &&
           top - HIT_VIEW_MARGIN < ey && ey < top + GAME_VIEW_HEIGHT + HIT_VIEW_MARGIN;
}

GameValue Weapon_AheadX(CInstance* self, CInstance* other, int ahead)
{
    const GameValue angle = (Game_Var(self, VAR_dir) + 90) * HIT_RADIANS;
    return Game_X(self) + Game_Call(self, other, FN_sin, angle) * ahead;
}

GameValue Weapon_AheadY(CInstance* self, CInstance* other, int ahead)
{
    const GameValue angle = (Game_Var(self, VAR_dir) + 90) * HIT_RADIANS;
    return Game_Y(self) + Game_Call(self, other, FN_cos, angle) * ahead;
}

void Weapon_HitEnemy(CInstance* self, CInstance* other, const GameValue& enemy, const WeaponHitKind& kind)
{
    const int32_t target = Game_Target(enemy);
    const GameValue attack = Game_FirstVarOr(OBJ_player, VAR_atk_power, 0);
    const GameValue power = kind.power == 1 ? attack : attack * kind.power;
    Game_SetVarOn(target, VAR_enemy_hp, Game_VarOf(target, VAR_enemy_hp) - power);
    Game_SetVarOn(target, VAR_damage_flash, 1);
    Game_SetVarOn(target, VAR_dmage_shockwave, kind.shockwave);
    Game_SetVarOn(target, VAR_damage_type, kind.damageType);

    const GameValue ex = Game_BuiltinOf(target, BV_x);
    const GameValue ey = Game_BuiltinOf(target, BV_y);
    const bool silent =
        Game_Call(self, other, FN_variable_instance_exists, enemy, "not_damage_counter").Bool() &&
        Game_VarOf(target, VAR_not_damage_counter).Bool();
    if (!silent)
    {
        const GameValue nx = Scattered(self, other, ex);
        const GameValue ny = Scattered(self, other, ey);
        const int32_t number = Game_Make(self, other, nx, ny, 0, OBJ_counter_object);
        Game_SetVarOn(number, VAR_counter_val, power);
        Game_SetVarOn(number, VAR_counter_img, 0);
    }
    const GameValue sx = Scattered(self, other, ex);
    const GameValue sy = Scattered(self, other, ey);
    const int32_t spark = Game_Make(self, other, sx, sy, 0, OBJ_impact_effect);
    Game_SetBuiltinOn(spark, BV_image_angle, Game_Call(self, other, FN_random_range, 0, 3) * 90);

    Game_RequestSound(VAR_loop_audio_03, kind.sound);
}

void Weapon_PullToward(CInstance* self, CInstance* other, int32_t enemy)
{
    auto toward = [&]
    {
        return Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self),
                         Game_BuiltinOf(enemy, BV_x), Game_BuiltinOf(enemy, BV_y)) +
               90;
    };
    Game_SetBuiltin(self, BV_x,
                    Game_X(self) + Game_Script(psl_Script_sin360, self, other, toward()) * HIT_PULL);
    Game_SetBuiltin(self, BV_y,
                    Game_Y(self) + Game_Script(psl_Script_cos360, self, other, toward()) * HIT_PULL);
}

void Weapon_CoolDown(CInstance* self)
{
    Weapon_CoolDownOf(self, VAR_collision_interval, VAR_interval_count, COOL_DOWN_STEPS);
}

void Weapon_CoolDownOf(CInstance* self, GameVariable interval, GameVariable count, int steps)
{
    if (Game_Var(self, interval) != 1) return;
    GameValue& counted = Game_Var(self, count);
    counted += 1;
    if (counted > steps)
    {
        counted = 0;
        Game_Var(self, interval) = 0;
    }
}

void Weapon_TrembleFade(CInstance* self)
{
    GameValue& tremble = Game_Var(self, VAR_hit_friction);
    if (tremble > 0) tremble -= TREMBLE_FADE;
    if (tremble <= TREMBLE_FADE) tremble = 0;
}
