// The objects of stage 05's closing scene, which run every step with no pause, time-stop or
// slow-motion gate: the bands of light that open over 90 steps (a back band following the
// view at 0.7, drawn at half alpha; a front band fixed, at 0.75), the particles that rise from
// the view's bottom edge and go 64 pixels above its top, and the stones that rise by a random
// height, then rest, turning, and wrap around the view.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/HudViewCorner.h"

namespace
{
constexpr int OPEN_STEPS = 90;
constexpr double BAND_HALF_WIDTH = 16, BAND_SWING = 15;
constexpr double BACK_FOLLOW = 0.7;
constexpr double BACK_ALPHA = 0.5, FRONT_ALPHA = 0.75;
// The band reaches 15 pixels past the top and the bottom of the 360-pixel view.
constexpr double BAND_TOP = -15, BAND_BOTTOM = 375;
constexpr double PARTICLE_RISE = 10;
constexpr double PARTICLE_GONE_ABOVE = 64;
constexpr double STONE_LEN_LOW = 32, STONE_LEN_HIGH = 191;
constexpr double STONE_FIRST_FRAME_RATE = 0.01875, STONE_FRAME_RATE = 0.046875;
constexpr double STONE_SPEED_LOW = 0.8, STONE_SPEED_HIGH = 1.8;
constexpr double STONE_TURN = 2;
constexpr double RISE_END = 180;
// The stones wrap within 4 pixels left of the view to 644 right of its left edge.
constexpr double WRAP_LEFT = -4, WRAP_RIGHT = 644, WRAP_SPAN = 648;

GameValue CameraX(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_camera_get_view_x, Game_Builtin(self, BV_view_camera, 0));
}
GameValue Random(CInstance* self, CInstance* other, double low, double high)
{
    return Game_Call(self, other, FN_random_range, low, high);
}
GameValue Round(CInstance* self, CInstance* other, const GameValue& value)
{
    return Game_Call(self, other, FN_round, value);
}
} // namespace

void psl_Object_stage05_ending_right_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_random_number) = 0;
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_x_size) = 0;
    Game_Var(self, VAR_back_mode) = 1;
    Game_Var(self, VAR_temp_lx) = GameValue(BACK_FOLLOW) * CameraX(self, other);
    Game_Var(self, VAR_x_pos) = Game_X(self);
}

GAME_PRECREATE_INHERITED(stage05_ending_right)

void psl_Object_stage05_ending_right_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_count) < OPEN_STEPS) Game_Var(self, VAR_count) += GameValue(1);
    Game_Var(self, VAR_x_size) =
        GameValue(BAND_HALF_WIDTH) + GameValue(BAND_SWING) * Game_Script(psl_Script_sin360, self, other,
                                                                         Game_Var(self, VAR_random_number));
}

void psl_Object_stage05_ending_right_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_Var(self, VAR_back_mode)) return;
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_x_pos) -
                        (Game_Var(self, VAR_temp_lx) - GameValue(BACK_FOLLOW) * CameraX(self, other)));
}

void psl_Object_stage05_ending_right_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_set_alpha, Game_Var(self, VAR_back_mode) ? BACK_ALPHA : FRONT_ALPHA);
    const GameValue w =
        Game_Script(psl_Script_sin360, self, other, Game_Var(self, VAR_count)) * Game_Var(self, VAR_x_size);
    const GameValue x = Game_X(self), vy = Game_HudViewY();
    Game_Call(self, other, FN_draw_rectangle, x - w, vy + GameValue(BAND_TOP), x + w,
              vy + GameValue(BAND_BOTTOM), false);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

GAME_PRECREATE_INHERITED(stage05_ending_par)

void psl_Object_stage05_ending_par_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_y,
                    Game_Y(self) - (GameValue(PARTICLE_RISE) - Game_Builtin(self, BV_image_index)));
    if (Game_Y(self) < Game_HudViewY() - GameValue(PARTICLE_GONE_ABOVE))
        Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_stage05_ending_stone_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_len) = Random(self, other, STONE_LEN_LOW, STONE_LEN_HIGH);
    Game_SetBuiltin(
        self, BV_image_index,
        Round(self, other,
              (Game_Var(self, VAR_len) - GameValue(STONE_LEN_LOW)) * GameValue(STONE_FIRST_FRAME_RATE)));
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_Var(self, VAR_move_pos) = 0;
    Game_Var(self, VAR_move_speed) = Random(self, other, STONE_SPEED_LOW, STONE_SPEED_HIGH);
    Game_Var(self, VAR_start_y) = Game_Y(self);
    Game_Var(self, VAR_rot) = Random(self, other, -STONE_TURN, STONE_TURN);
}

GAME_PRECREATE_INHERITED(stage05_ending_stone)

void psl_Object_stage05_ending_stone_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_move_pos) < RISE_END)
        Game_Var(self, VAR_move_pos) += Game_Var(self, VAR_move_speed);
    const GameValue half = Game_Var(self, VAR_len) / GameValue(2);
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_start_y) - half +
                        Game_Script(psl_Script_cos360, self, other, Game_Var(self, VAR_move_pos)) * half);
    Game_SetBuiltin(
        self, BV_image_index,
        Round(self, other,
              (Game_Var(self, VAR_len) - GameValue(STONE_LEN_LOW)) * GameValue(STONE_FRAME_RATE)));
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) + Game_Var(self, VAR_rot));
    const GameValue vx = Game_HudViewX();
    if (Game_X(self) < vx + GameValue(WRAP_LEFT))
        Game_SetBuiltin(self, BV_x, Game_X(self) + GameValue(WRAP_SPAN));
    if (Game_X(self) > vx + GameValue(WRAP_RIGHT))
        Game_SetBuiltin(self, BV_x, Game_X(self) - GameValue(WRAP_SPAN));
}
