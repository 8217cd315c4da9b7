// The warp spark: rises from a torch swaying from side to side, after `life` steps turns and
// flies into the room's warp gate, which takes it in. Drawn as a trail of two segments through
// its last three positions, shading from pale yellow to amber. Paused, in the time stop or
// out of view it is frozen (and out of view not drawn).
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/LineParticle.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr int SPARK_HEAD_RGB[] = {255, 250, 211};
constexpr int SPARK_TAIL_RGB[] = {255, 192, 23};
constexpr int SPARK_WIDE = 1;
constexpr int SPARK_TRAIL_POINTS = 3;
constexpr int SPARK_TRAIL_SEGMENTS = 2;
constexpr double SPARK_TRAIL_SHADE = 0.33;
// The trail shift's end: the arrays grow to six places; only the first three are drawn.
constexpr int SPARK_SHIFT_END = 5;
// The game's own degrees per radian (180 / 3.14).
constexpr double SPARK_DEGREES = 57.324840764;
constexpr double SPARK_SWAY_RATE = 2;
constexpr double SPARK_SWAY_GROWTH = 0.25;
constexpr double SPARK_SWAY_SHRINK = 0.5;
constexpr double SPARK_DRIFT_SETTLE = 0.05;
constexpr double SPARK_SPEED_GROWTH = 0.075;
constexpr double SPARK_TOP_SPEED = 10;
// Drawn this far behind the player's overlay once it flies to the gate.
constexpr int SPARK_FLIGHT_DEPTH = 10;

GameValue Random(CInstance* self, CInstance* other, double low, double high)
{
    return Game_Call(self, other, FN_random_range, low, high);
}

bool OutOfView(CInstance* self, CInstance* other)
{
    return Game_Script(psl_Script_frameout, self, other, 0, 0).Bool();
}

bool TrailThere(CInstance* self)
{
    return Game_Var(self, VAR_particle_array_x).Kind() == ValueKind::Array &&
           Game_Var(self, VAR_particle_array_y).Kind() == ValueKind::Array;
}
} // namespace

GAME_PRECREATE_INHERITED(warp_hinoko)

void psl_Object_warp_hinoko_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_set_color1) =
        Game_Call(self, other, FN_make_colour_rgb, SPARK_HEAD_RGB[0], SPARK_HEAD_RGB[1], SPARK_HEAD_RGB[2]);
    Game_Var(self, VAR_set_color2) =
        Game_Call(self, other, FN_make_colour_rgb, SPARK_TAIL_RGB[0], SPARK_TAIL_RGB[1], SPARK_TAIL_RGB[2]);
    Game_Var(self, VAR_set_wide) = SPARK_WIDE;
    Game_Var(self, VAR_particle_array_x) = Game_Array(self, other);
    Game_Var(self, VAR_particle_array_y) = Game_Array(self, other);
    for (int i = 0; i < SPARK_TRAIL_POINTS; ++i)
    {
        Game_SetElement(Game_Var(self, VAR_particle_array_x), i, Game_X(self));
        Game_SetElement(Game_Var(self, VAR_particle_array_y), i, Game_Y(self));
    }
    Game_Var(self, VAR_velo_y) = Random(self, other, -2, 0.5);
    Game_Var(self, VAR_sin_count) = Random(self, other, 0, 360);
    Game_Var(self, VAR_x_kiten) = 0;
    Game_Var(self, VAR_x_size) = 4;
    Game_Var(self, VAR_size_random) = Random(self, other, 12, 24);
    Game_Var(self, VAR_life) = Random(self, other, 30, 90);
    Game_Var(self, VAR_sweep) = 0;
    Game_Var(self, VAR_sweep_speed) = 0;
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_temp_x) = Game_X(self);
    Game_Var(self, VAR_temp_y) = Game_Y(self);
}

void psl_Object_warp_hinoko_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;
    if (OutOfView(self, other)) return;

    // Toward the gate (a room with sparks holds one: a missing gate is reported).
    const int32_t gate = Game_Object(OBJ_warp);
    const GameValue toward =
        Game_Call(self, other, FN_arctan2, Game_BuiltinOf(gate, BV_x) - Game_Var(self, VAR_temp_x),
                  Game_BuiltinOf(gate, BV_y) - Game_Var(self, VAR_temp_y)) *
        SPARK_DEGREES;
    const GameValue slow = Game_Global(VAR_slow_speed);
    const GameValue speed = Game_Var(self, VAR_sweep_speed) * slow;
    Game_Var(self, VAR_temp_x) += Game_Script(psl_Script_sin360, self, other, toward) * speed;
    Game_Var(self, VAR_temp_y) += Game_Script(psl_Script_cos360, self, other, toward) * speed;
    Game_Var(self, VAR_temp_y) += Game_Var(self, VAR_velo_y) * slow;
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_x_kiten) + Game_Var(self, VAR_temp_x));
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_temp_y));
    Game_Var(self, VAR_count) += 1;
    Game_Var(self, VAR_sin_count) += slow * SPARK_SWAY_RATE;
    Game_Var(self, VAR_x_kiten) = Game_Script(psl_Script_sin360, self, other, Game_Var(self, VAR_sin_count)) *
                                  Game_Var(self, VAR_x_size);

    if (!Game_Var(self, VAR_sweep).Bool())
    {
        if (Game_Var(self, VAR_x_size) < Game_Var(self, VAR_size_random))
            Game_Var(self, VAR_x_size) += SPARK_SWAY_GROWTH;
        if (Game_Var(self, VAR_count) >= Game_Var(self, VAR_life))
        {
            Game_Var(self, VAR_sweep) = 1;
            Game_SetBuiltin(self, BV_depth,
                            Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_depth) + SPARK_FLIGHT_DEPTH);
        }
    }
    else
    {
        if (Game_Var(self, VAR_x_size) > 0) Game_Var(self, VAR_x_size) -= SPARK_SWAY_SHRINK;
        if (Game_Var(self, VAR_velo_y) > 0) Game_Var(self, VAR_velo_y) -= SPARK_DRIFT_SETTLE;
        if (Game_Var(self, VAR_velo_y) < 0) Game_Var(self, VAR_velo_y) += SPARK_DRIFT_SETTLE;
        if (Game_Var(self, VAR_sweep_speed) < SPARK_TOP_SPEED)
            Game_Var(self, VAR_sweep_speed) += SPARK_SPEED_GROWTH;
    }

    // The trail moves up one place.
    Game_LineParticleShiftTrail(self, other, SPARK_SHIFT_END);
}

void psl_Object_warp_hinoko_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (OutOfView(self, other)) return;
    // A spark whose trail has been released has nothing to draw.
    if (!TrailThere(self)) return;
    Game_LineParticleDrawTrail(self, other, SPARK_TRAIL_SEGMENTS, SPARK_TRAIL_SHADE);
}

void psl_Object_warp_hinoko_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_LineParticleDestroy(self, other);
}
