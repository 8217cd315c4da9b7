// One of the six pieces of boss 0_0a's star figure: it holds the frame and mirroring the boss
// gave it, fades in over 10 steps, flickers between white and pale blue every 2 steps, and once
// the boss sets `big_on` grows to twice its size while it fades out, gone in the 10th step of
// that. Drawn unrotated and added to what lies below, at 65 % of its opacity. Its pace is fixed,
// whatever the slow motion.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr double PIECE_RATE = 0.1;
constexpr int PIECE_BIGGEST = 2;
constexpr int PIECE_OPAQUE = 1;
constexpr double PIECE_DRAWN_OPACITY = 0.65;
// The flicker: white at the second step of each cycle of four, pale blue at the fourth.
constexpr int PIECE_WHITE_AT = 2;
constexpr int PIECE_BLUE_AT = 4;
constexpr int PIECE_WHITE = 16777215;
constexpr int PIECE_BLUE[] = {186, 201, 255};
constexpr int BLEND_NORMAL = 0;
constexpr int BLEND_ADD = 1;

constexpr GameStartValue PIECE_START_VALUES[] = {
    {VAR_big_on, 0},
    {VAR_scale, 1},
    {VAR_alpha, 0},
};
} // namespace

void psl_Object_salwe_rokusei_effect_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, PIECE_START_VALUES);
    Game_SetBuiltin(self, BV_image_alpha, 0);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_Var(self, VAR_color_count) = 0;
}

GAME_PRECREATE_INHERITED(salwe_rokusei_effect)

void psl_Object_salwe_rokusei_effect_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_StepHeld(self, other)) return;

    GameValue& alpha = Game_Var(self, VAR_alpha);
    if (Game_Var(self, VAR_big_on))
    {
        GameValue& scale = Game_Var(self, VAR_scale);
        scale += PIECE_RATE;
        alpha -= PIECE_RATE;
        // The step runs on.
        if (scale >= PIECE_BIGGEST) Game_Call(self, other, FN_instance_destroy);
    }
    else if (alpha < PIECE_OPAQUE)
    {
        alpha += PIECE_RATE;
    }
    Game_SetBuiltin(self, BV_image_speed, 0);

    GameValue& flicker = Game_Var(self, VAR_color_count);
    flicker += 1;
    if (flicker == PIECE_WHITE_AT) Game_SetBuiltin(self, BV_image_blend, PIECE_WHITE);
    if (flicker == PIECE_BLUE_AT)
    {
        Game_SetBuiltin(
            self, BV_image_blend,
            Game_Call(self, other, FN_make_colour_rgb, PIECE_BLUE[0], PIECE_BLUE[1], PIECE_BLUE[2]));
        flicker = 0;
    }
}

void psl_Object_salwe_rokusei_effect_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_ADD);
    const GameValue scale = Game_Var(self, VAR_scale);
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), Game_X(self), Game_Y(self),
              Game_Builtin(self, BV_image_xscale) * scale, Game_Builtin(self, BV_image_yscale) * scale, 0,
              Game_Builtin(self, BV_image_blend), Game_Var(self, VAR_alpha) * PIECE_DRAWN_OPACITY);
    Game_Call(self, other, FN_gpu_set_blendmode, BLEND_NORMAL);
}
