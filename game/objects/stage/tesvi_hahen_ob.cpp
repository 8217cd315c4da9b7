// A fragment of the wreck of stage 04's robot boss, made by its defeat sequence, which gives
// it its look and its motion; the engine draws it. It flies along `set_dir` at `set_speed`
// under a growing fall speed, spinning by `angle`, bounces on the floor line `y_set_bottom` and
// fades out: a small one (`set_mode` 0) after its third bounce, a large piece (`set_mode` 1,
// its frame fixed) after its first, and the large piece on frame 0 also from its 30th step.
// The large piece on frame 1 clatters at each bounce outside the ending room. Nothing holds
// it.
#include "game/runtime/Game_Runtime.h"

namespace
{
// The fragment's start values: the floor line and how far above it the bounce happens.
constexpr double FRAGMENT_FLOOR = 1408;
constexpr double FRAGMENT_UNDER_SPAN = 5;
constexpr double FRAGMENT_SPIN = 10; // its spin is drawn from -10 to 10 degrees a step
constexpr int SMALL_FRAGMENT_SPRITE = 492;
constexpr double FRAGMENT_GRAVITY = 0.1;
// A bounce: a fall speed below 2 (an upward one too) counts as 4, and both speeds keep 80 %.
constexpr double BOUNCE_LEAST = 2;
constexpr double BOUNCE_FLOOR_SPEED = 4;
constexpr double BOUNCE_KEEP = 0.8;
constexpr int SMALL_FADES_AFTER = 3;  // bounces
constexpr int LARGE_FADES_AFTER = 1;  // bounces
constexpr int LARGE_FRAME0_LIFE = 30; // steps
constexpr double FADE_RATE = 0.05;
constexpr int CLATTER_SOUND = 142;
constexpr int ENDING_ROOM = 13;

// Less opaque by 0.05, or gone once no opacity is left (the rest of the step still runs).
void Fade(CInstance* self, CInstance* other)
{
    GameValue& alpha = Game_Var(self, VAR_alpha);
    if (alpha > 0)
        alpha -= FADE_RATE;
    else
        Game_Call(self, other, FN_instance_destroy);
}

GameValue RoundedFrame(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_round, Game_Builtin(self, BV_image_index));
}

void Bounce(CInstance* self, CInstance* other)
{
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    if (fall < BOUNCE_LEAST) fall = BOUNCE_FLOOR_SPEED;
    Game_Var(self, VAR_gravity_C) = -Game_Var(self, VAR_gravity_C) * BOUNCE_KEEP;
    Game_Var(self, VAR_landing_count) += 1;
    Game_Var(self, VAR_set_speed) = Game_Var(self, VAR_set_speed) * BOUNCE_KEEP;
    if (Game_Var(self, VAR_set_mode) == 1 && RoundedFrame(self, other) == 1 &&
        Game_Builtin(self, BV_room) != ENDING_ROOM)
        Game_Sound(self, other, CLATTER_SOUND);
}
} // namespace

GAME_PRECREATE_INHERITED(tesvi_hahen_ob)

void psl_Object_tesvi_hahen_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_y_set_bottom) = FRAGMENT_FLOOR;
    Game_Var(self, VAR_under_span) = FRAGMENT_UNDER_SPAN;
    for (GameVariable var :
         {VAR_set_mode, VAR_set_dir, VAR_set_speed, VAR_gravity_C, VAR_count, VAR_landing_count})
        Game_Var(self, var) = 0;
    Game_Var(self, VAR_alpha) = 1;
    Game_Var(self, VAR_angle) = Game_Call(self, other, FN_random_range, -FRAGMENT_SPIN, FRAGMENT_SPIN);
}

void psl_Object_tesvi_hahen_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_count) += 1;
    if (Game_Var(self, VAR_set_mode) == 0)
    {
        Game_SetBuiltin(self, BV_sprite_index, SMALL_FRAGMENT_SPRITE);
        if (Game_Var(self, VAR_landing_count) >= SMALL_FADES_AFTER) Fade(self, other);
    }
    if (Game_Var(self, VAR_set_mode) == 1)
    {
        Game_SetBuiltin(self, BV_image_speed, 0);
        if (Game_Var(self, VAR_landing_count) >= LARGE_FADES_AFTER) Fade(self, other);
        if (RoundedFrame(self, other) == 0 && Game_Var(self, VAR_count) >= LARGE_FRAME0_LIFE)
            Fade(self, other);
    }
    const GameValue dir = Game_Var(self, VAR_set_dir);
    if (Game_Var(self, VAR_count) == 1)
        Game_Var(self, VAR_gravity_C) =
            Game_Script(psl_Script_cos360, self, other, dir) * Game_Var(self, VAR_set_speed);
    Game_SetBuiltin(self, BV_x,
                    Game_X(self) +
                        Game_Script(psl_Script_sin360, self, other, dir) * Game_Var(self, VAR_set_speed));
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Var(self, VAR_gravity_C));
    Game_Var(self, VAR_gravity_C) += FRAGMENT_GRAVITY;
    if (Game_Y(self) >= Game_Var(self, VAR_y_set_bottom) - Game_Var(self, VAR_under_span))
        Bounce(self, other);
    Game_SetBuiltin(self, BV_image_angle, Game_Builtin(self, BV_image_angle) + Game_Var(self, VAR_angle));
    Game_SetBuiltin(self, BV_image_alpha, Game_Var(self, VAR_alpha));
}
