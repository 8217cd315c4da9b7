// The shot the workshop character fires in stage 02's scene: it flies down and to the right,
// bursts on the first solid tile, and bursts on the first leaper (0_40) it touches, taking 60
// hit points from it with a flash, a spark and the hit sound. It has no pause or time-stop gate
// and no lifetime.
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr double FIRE_STEP_X = 9, FIRE_STEP_Y = 7;
constexpr double FIRE_PROBE = 5; // the burst point, right of and below its origin
constexpr double FIRE_REACH = 16;
constexpr double FIRE_DAMAGE = 60;
constexpr int FIRE_SHOCKWAVE = 6;
constexpr int SPARK_SPREAD = 32;
constexpr int SPARK_TURNS = 3;
constexpr int RING_SPRITE = 366;
constexpr double RING_SCALE = 0.5;
constexpr int RING_IN_FRONT = 50;

void Burst(CInstance* self, CInstance* other)
{
    const int32_t ring = Game_Make(self, other, Game_X(self) + FIRE_PROBE, Game_Y(self) + FIRE_PROBE,
                                   Game_Builtin(self, BV_depth) - RING_IN_FRONT, OBJ_pemrith_bullet_ring_ob);
    Game_SetBuiltinOn(ring, BV_sprite_index, RING_SPRITE);
    Game_SetBuiltinOn(ring, BV_image_xscale, RING_SCALE);
    Game_SetBuiltinOn(ring, BV_image_yscale, RING_SCALE);
    Game_Call(self, other, FN_instance_destroy);
}
} // namespace

GAME_PRECREATE_INHERITED(tesvi_fire_ob)

void psl_Object_tesvi_fire_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_x, Game_X(self) + FIRE_STEP_X);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + FIRE_STEP_Y);
    Game_SetBuiltin(self, BV_image_xscale, -1);
    GameValue& tiles = Game_Var(self, VAR_collision_Tiles);
    tiles = Game_Call(self, other, FN_layer_tilemap_get_id, "collision_map");
    if (Game_Call(self, other, FN_tilemap_get_at_pixel, tiles, Game_X(self) + FIRE_PROBE,
                  Game_Y(self) + FIRE_PROBE))
        Burst(self, other);

    const GameValue hit = Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self), FIRE_REACH,
                                    Game_Object(OBJ_QVenemy_0_40), false, false);
    const int32_t enemy = Game_Target(hit);
    if (enemy == TARGET_NOONE) return;
    Game_SetVarOn(enemy, VAR_enemy_hp, Game_VarOf(enemy, VAR_enemy_hp) - FIRE_DAMAGE);
    Game_SetVarOn(enemy, VAR_damage_flash, 1);
    Game_SetVarOn(enemy, VAR_dmage_shockwave, FIRE_SHOCKWAVE);
    const GameValue sparkX = Game_BuiltinOf(enemy, BV_x) +
                             Game_Call(self, other, FN_random_range, 0, SPARK_SPREAD) - SPARK_SPREAD / 2;
    const GameValue sparkY = Game_BuiltinOf(enemy, BV_y) +
                             Game_Call(self, other, FN_random_range, 0, SPARK_SPREAD) - SPARK_SPREAD / 2;
    const int32_t spark = Game_Make(self, other, sparkX, sparkY, 0, OBJ_impact_effect);
    Game_SetBuiltinOn(spark, BV_image_angle, Game_Call(self, other, FN_random_range, 0, SPARK_TURNS) * 90);
    Game_SetVarOn(Game_Object(OBJ_audio_task), VAR_loop_audio_03, 1);
    Burst(self, other);
}
