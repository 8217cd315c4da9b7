// The trail particles of the aimed flame shot: each drifts on in the direction and at the
// speed the shot had when it was left behind, fades in over ten steps, keeps its speed while
// its life lasts (counted at the slow-motion rate), then slows by a twentieth a step. It ends
// when its speed is spent, when its animation reaches its last half frame, or far outside the
// view; nothing ends it with its shot. It carries no record: it never hurts and is never hit.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr double PART_LIFE = 10;
constexpr double PART_SLOWING = 0.95;
constexpr double PART_FADE_IN = 0.1;
constexpr double PART_FAR_X = 320;
constexpr double PART_FAR_Y = 180;
constexpr int PART_WHITE = 16777215;

GameValue PartXs(CInstance* self, CInstance* other)
{
    return Game_Array(self, other, Game_X(self));
}
GameValue PartYs(CInstance* self, CInstance* other)
{
    return Game_Array(self, other, Game_Y(self));
}

// The rewind mode's start values are kept although nothing sets the mode's flags.
constexpr GameStartValue PART_START_VALUES[] = {
    {VAR_set_dir, 0},
    {VAR_move_speed, 0},
    {VAR_life, PART_LIFE},
    {VAR_master_ob, -1},
    {VAR_alpha, 0},
    {VAR_nonstop, 0},
    {VAR_green, 0},
    {VAR_reverse, 0},
    {VAR_x_array, 0, GameStartKind::Computed, PartXs},
    {VAR_y_array, 0, GameStartKind::Computed, PartYs},
    {VAR_life_array, 0, GameStartKind::Array},
    {VAR_move_speed_array, 0, GameStartKind::Array},
    {VAR_move_end, 0},
    {VAR_count, 0},
    {VAR_end_count, 0},
};
} // namespace

void psl_Object_druskel_part_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, PART_START_VALUES);
}

GAME_PRECREATE_INHERITED(druskel_part)

void psl_Object_druskel_part_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    Game_Script(psl_Script_slow_motion, self, other);
    // Far outside the view it is destroyed; the step runs on.
    if (Game_Script(psl_Script_frameout, self, other, PART_FAR_X, PART_FAR_Y).Bool())
        Game_Call(self, other, FN_instance_destroy);
    if (Game_Script(psl_Script_theworld, self, other)) return;

    // The drift and the fade-in are not slowed; only the life is.
    const GameValue dir = Game_Var(self, VAR_set_dir);
    GameValue& speed = Game_Var(self, VAR_move_speed);
    Game_HeadingMove(self, other, dir, speed);
    GameValue& life = Game_Var(self, VAR_life);
    if (life > 0)
        life -= Game_Global(VAR_slow_speed);
    else
    {
        speed = speed * PART_SLOWING;
        if (speed <= 0) Game_Call(self, other, FN_instance_destroy);
    }
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - GameValue(0.5))
        Game_Call(self, other, FN_instance_destroy);
    GameValue& alpha = Game_Var(self, VAR_alpha);
    if (alpha < 1) alpha += GameValue(PART_FADE_IN);
}

void psl_Object_druskel_part_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_move_end).Bool()) return;
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), Game_X(self), Game_Y(self), 1, 1, 0, PART_WHITE,
              Game_Var(self, VAR_alpha));
}
