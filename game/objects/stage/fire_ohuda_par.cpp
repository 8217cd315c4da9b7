// One flame of a fire talisman's stream. The talisman makes a whole new generation every
// processed begin step and gives each flame its end point, size, frame, facing and tint; the
// flame's first step, later in that frame, puts it there (bent onto a circle around the player
// when asked) and gives off its spark; its second step, in the next frame, does the same once
// more and removes it. The room draws it with its own sprite.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/StepGate.h"

namespace
{
// The drawn size is a quarter of the flame's size.
constexpr double DRAWN_SIZE = 0.25;
// The circle the flames keep out of: 64 pixels around the point 24 above the player.
constexpr double REPEL_RADIUS = 64, REPEL_RISE = 24;
constexpr int SPARK_DEPTH_AHEAD = 3;
constexpr int LARGE_SPARK_SPRITE = 556, SMALL_SPARK_SPRITE = 815;
constexpr double LARGE_SPARK_SCALE = 0.5;

void Spark(CInstance* self, CInstance* other, int sprite, bool large)
{
    const int32_t spark =
        Game_Make(self, other, Game_X(self), Game_Y(self),
                  Game_Builtin(self, BV_depth) - GameValue(SPARK_DEPTH_AHEAD), OBJ_koveth_after_mist);
    Game_SetBuiltinOn(spark, BV_sprite_index, sprite);
    if (!large) return;
    Game_SetBuiltinOn(spark, BV_image_xscale, LARGE_SPARK_SCALE);
    Game_SetBuiltinOn(spark, BV_image_yscale, LARGE_SPARK_SCALE);
}

// A flame within the circle is put on it, a quarter turn clockwise on the screen from its
// bearing (the offset takes the sine for x and the cosine for y of a bearing measured from +x).
void Repel(CInstance* self, CInstance* other)
{
    const int32_t player = Game_Object(OBJ_player);
    const GameValue playerX = Game_BuiltinOf(player, BV_x);
    const GameValue cy = Game_BuiltinOf(player, BV_y) - GameValue(REPEL_RISE);
    if (Game_Call(self, other, FN_point_distance, Game_X(self), Game_Y(self), playerX, cy) > REPEL_RADIUS)
        return;
    const GameValue m = (Game_Call(self, other, FN_point_direction, playerX, cy, Game_X(self), Game_Y(self)) +
                         Game_Call(self, other, FN_point_direction, playerX, cy, Game_Var(self, VAR_end_x),
                                   Game_Var(self, VAR_end_y))) /
                        GameValue(2);
    Game_SetBuiltin(self, BV_x,
                    playerX + Game_Script(psl_Script_sin360, self, other, m) * GameValue(REPEL_RADIUS));
    Game_SetBuiltin(self, BV_y,
                    cy + Game_Script(psl_Script_cos360, self, other, m) * GameValue(REPEL_RADIUS));
}
} // namespace

void psl_Object_fire_ohuda_par_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_Var(self, VAR_end_x) = Game_X(self);
    Game_Var(self, VAR_end_y) = Game_Y(self);
    Game_Var(self, VAR_des) = 0;
    Game_Var(self, VAR_xscale) = 1;
    Game_Var(self, VAR_yscale) = 1;
    Game_SetBuiltin(self, BV_image_xscale, GameValue(DRAWN_SIZE) * Game_Var(self, VAR_xscale));
    Game_SetBuiltin(self, BV_image_yscale, GameValue(DRAWN_SIZE) * Game_Var(self, VAR_yscale));
    Game_Var(self, VAR_fire_on) = 0;
    Game_Var(self, VAR_fire_on_mini) = 0;
    Game_Var(self, VAR_player_repel) = 0;
}

GAME_PRECREATE_INHERITED(fire_ohuda_par)

void psl_Object_fire_ohuda_par_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    if (Game_Var(self, VAR_des) == 1) Game_Call(self, other, FN_instance_destroy);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_end_x));
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_end_y));
    Game_Var(self, VAR_des) = 1;
    Game_SetBuiltin(self, BV_image_xscale, GameValue(DRAWN_SIZE) * Game_Var(self, VAR_xscale));
    Game_SetBuiltin(self, BV_image_yscale, GameValue(DRAWN_SIZE) * Game_Var(self, VAR_yscale));
    if (Game_Var(self, VAR_player_repel) == 1) Repel(self, other);
    if (Game_Var(self, VAR_fire_on) == 1) Spark(self, other, LARGE_SPARK_SPRITE, true);
    if (Game_Var(self, VAR_fire_on_mini) == 1) Spark(self, other, SMALL_SPARK_SPRITE, false);
}
