// The seesaw plank: a one-way floor along its turned surface that tilts towards the side the
// player stands on (at most 45 degrees either way), carries the player down its incline and
// swings back towards level when the player leaves.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/AngledOneWay.h"

namespace
{
constexpr int TILT_MAX = 45;
constexpr double TILT_SPEED_MAX = 0.5;
// The tilt speed per pixel of the player's offset from the turning point.
constexpr double TILT_PER_PIXEL = 0.001;
// Unloaded, the tilt speed decays and the tilt creeps back towards level.
constexpr double TILT_SPEED_DECAY = 0.9;
constexpr double TILT_CREEP = 0.2;
// The carry per degree of tilt.
constexpr double CARRY_X_PER_DEGREE = 0.05;
constexpr double CARRY_Y_PER_DEGREE = 0.1;
// The plank keeps still far outside the view.
constexpr int FAR_MARGIN = 128;

constexpr GameStartValue PLANK_START_VALUES[] = {
    {VAR_dir, 0},    {VAR_collision_on, 0}, {VAR_space, 10},   {VAR_space2, -6}, {VAR_platform_move, 10},
    {VAR_x_move, 0}, {VAR_y_move, 0},       {VAR_on_power, 0},
};
} // namespace

void psl_Object_sloop_test_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, PLANK_START_VALUES);
}

GAME_PRECREATE_INHERITED(sloop_test_ob)

void psl_Object_sloop_test_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, FAR_MARGIN, FAR_MARGIN)) return;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    GameValue& tilt = Game_Var(self, VAR_dir);
    Game_SetBuiltin(self, BV_image_angle, Game_Script(psl_Script_dir360, self, other, tilt));
    Game_AngledOneWay(self, other, Game_Var(self, VAR_space), Game_Var(self, VAR_space2));
    if (Game_Script(psl_Script_theworld, self, other)) return;

    Game_Var(self, VAR_x_move) = (GameValue(0) - tilt) * CARRY_X_PER_DEGREE;
    Game_Var(self, VAR_y_move) = Game_Call(self, other, FN_abs, tilt) * CARRY_Y_PER_DEGREE;
    GameValue& loaded = Game_Var(self, VAR_platform_move);
    loaded += 1;
    GameValue& speed = Game_Var(self, VAR_on_power);
    if (loaded <= 1)
    {
        const int32_t player = Game_Object(OBJ_player);
        if (Game_VarOf(player, VAR_ground_D) == 0)
        {
            // Left of the turning point pushes the tilt speed up, right of it down.
            const GameValue px = Game_BuiltinOf(player, BV_x);
            const GameValue x = Game_Builtin(self, BV_x);
            if (px < x || px > x) speed -= (px - x) * TILT_PER_PIXEL;
            if (speed >= TILT_SPEED_MAX) speed = TILT_SPEED_MAX;
            if (speed <= -TILT_SPEED_MAX) speed = -TILT_SPEED_MAX;
        }
    }
    else
    {
        speed = speed * TILT_SPEED_DECAY;
        if (tilt >= 0) tilt -= TILT_CREEP;
        if (tilt <= 0) tilt += TILT_CREEP;
    }
    tilt += speed;
    if (tilt >= TILT_MAX) tilt = TILT_MAX;
    if (tilt <= -TILT_MAX) tilt = -TILT_MAX;
}
