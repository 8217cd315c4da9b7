// The glide and the plain fall pose: a falling player holding the jump button sinks at a fixed
// slow speed, skims water below and blows dust off the ground below; without the button it
// shows the fall pose.
#include <cmath>

#include "game/objects/player/Player_Air.h"

namespace
{
constexpr double GLIDE_SPEED_SHARE = 0.2; // of `gravity_MAX`
constexpr double WATER_REACH = 160;       // how far below water is looked for
constexpr int GROUND_SAMPLES = 10;        // samples 16 px apart: ground within 144 px
constexpr int SURFACE_STEPS = 5;          // steps of 4 px up from a solid sample
constexpr int DUST_DEPTH = 330;

// Skimming the water w: a splash every fourth step near its surface, and a push on the
// surface spring of the column under the player.
void GlideOverWater(CInstance* self, CInstance* other, int32_t water)
{
    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue waterY = Game_BuiltinOf(water, BV_y);
    if (!(waterY > Game_Builtin(self, BV_y) - 32)) return;
    GameValue& splash = Game_Var(self, VAR_mizusibuki);
    splash += 1;
    if (splash > 3)
    {
        const GameValue dx = Game_Call(self, other, FN_random_range, -16, 16);
        const GameValue dy = Game_Call(self, other, FN_random_range, 0, 16);
        Game_Make(self, other, x + dx, waterY + dy, 0, OBJ_mizusibuki_maker);
        splash = 0;
    }
    // The column index, truncated towards zero; a column left of the water or a broken wave
    // scale writes nothing (an array has no negative or non-finite element).
    const double column =
        std::trunc(((x - Game_BuiltinOf(water, BV_x)) / Game_VarOf(water, VAR_wave_scale)).Real());
    if (!(column >= 0 && column < 1e9)) return;
    const GameValue push =
        GameValue(3) + Game_Script(psl_Script_sin360, self, other, Game_Var(self, VAR_water_sin));
    Game_SetVarOn(water, VAR_suimen_power, push, static_cast<int32_t>(column));
}

// A pair of puffs 6 px above the ground surface found under the player, when ground lies
// within reach.
void GlideDust(CInstance* self, CInstance* other)
{
    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue y = Game_Builtin(self, BV_y);
    for (int i = 0; i < GROUND_SAMPLES; ++i)
    {
        if (!Player_Solid(self, other, x, y + 16 * i)) continue;
        for (int j = 0; j < SURFACE_STEPS; ++j)
        {
            const GameValue surface = y + 16 * i - 4 * j;
            if (Player_Solid(self, other, x, surface)) continue;
            const GameValue g = surface - 6;
            const int32_t right = Game_Make(self, other, x + 5, g, DUST_DEPTH, OBJ_tracing_smoke);
            const int32_t left = Game_Make(self, other, x - 5, g, DUST_DEPTH, OBJ_tracing_smoke);
            Game_SetVarOn(right, VAR_set_dir, 0);
            Game_SetVarOn(left, VAR_set_dir, 1);
            for (int32_t puff : {right, left})
            {
                Game_SetBuiltinOn(puff, BV_image_xscale, 0.5);
                Game_SetBuiltinOn(puff, BV_image_yscale, 0.5);
            }
            return;
        }
        return;
    }
}
} // namespace

void Player_Glide(CInstance* self, CInstance* other)
{
    const GameValue glideSpeed = Game_Var(self, VAR_gravity_MAX) * GLIDE_SPEED_SHARE;
    if (!(Game_Var(self, VAR_ground_D) == 2 && Game_Var(self, VAR_gravity_C) >= glideSpeed)) return;

    if (!Game_Var(self, VAR_p_button01))
    {
        const GameValue anim = Player_VisionAnim();
        if (anim != ANIM_FALL && anim != ANIM_SLOW_START_AIRBORNE && anim != ANIM_KNOCKED)
            Player_SetVisionAnim(ANIM_FALL);
        return;
    }

    Game_Var(self, VAR_gravity_C) = glideSpeed;
    Game_Var(self, VAR_time_decrease) += 0.25;
    bool overWater = false;
    const int32_t waterObject = Game_Object(OBJ_water_ob);
    if (Game_Exists(self, other, OBJ_water_ob))
    {
        const GameValue x = Game_Builtin(self, BV_x);
        const GameValue y = Game_Builtin(self, BV_y);
        const GameValue water =
            Game_Call(self, other, FN_collision_line, x, y, x, y + WATER_REACH, waterObject, true, true);
        if (water != TARGET_NOONE)
        {
            overWater = true;
            GlideOverWater(self, other, Game_Target(water));
        }
    }
    Game_Var(self, VAR_water_sin) += 6;
    Game_Var(self, VAR_air_smoke) += Game_Global(VAR_slow_speed);
    if (!overWater && Game_Var(self, VAR_air_smoke) > 5)
    {
        GlideDust(self, other);
        Game_Var(self, VAR_air_smoke) = 0;
    }
    if (Player_VisionAnim() != ANIM_GLIDE) Player_SetVisionAnim(ANIM_GLIDE);
}
