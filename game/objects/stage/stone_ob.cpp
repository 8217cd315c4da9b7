// A stone block of stage 04's boss arena: it follows 0.075 of the view's movement, flickers
// between two frames once the arena wakes (the red pair once the throne is red) with an
// animated sprite above it, shakes sideways when struck (reversing every second end step and
// losing a fifth each time), and rests on frame 0 once the last boss is beaten.
#include <cmath>

#include "game/shapes/ArenaParallax.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
// Step_2 keeps the position, the shake and the animation clock, and Draw_0 turns them into frames
// and offsets without changing them. The shake is added only when the body is drawn, so it never
// builds up in the stone's x. The throne's red state is read afresh on each draw, so the stone
// keeps no copy of it.
constexpr double STONE_DEPTH = 450;
constexpr double STONE_PARALLAX = 0.075;
constexpr double STONE_SHAKE_KEEP = 0.8;
constexpr double STONE_SHAKE_STILL = 0.1;
constexpr double STONE_BODY_GREY = 225;
constexpr double STONE_RED_FRAMES = 3;
constexpr double STONE_FRAMES = 1;
constexpr double STONE_ABOVE = 206;
constexpr int STONE_ABOVE_SPRITE = 800;
constexpr int STONE_ABOVE_RED_SPRITE = 467;
constexpr double STONE_ABOVE_SCALE = 0.5;
constexpr double STONE_WHITE = 16777215;
} // namespace

void psl_Object_stone_ob_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, STONE_DEPTH);
    Game_Var(self, VAR_start_x) = Game_X(self);
    for (GameVariable var : {VAR_move_on, VAR_anim, VAR_dmage_shockwave, VAR_shockwave_count, VAR_stop})
        Game_Var(self, var) = 0;
}

GAME_PRECREATE_INHERITED(stone_ob)

void psl_Object_stone_ob_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    GameValue& shake = Game_Var(self, VAR_dmage_shockwave);
    GameValue& count = Game_Var(self, VAR_shockwave_count);
    count += 1;
    // After a reversal the count restarts at -1 and needs two steps to reach 1 again. A shake of
    // 10 therefore runs -8, -8, 6.4, 6.4 and so on.
    if (count >= GameValue(1) && shake != GameValue(0))
    {
        shake = -(shake * STONE_SHAKE_KEEP);
        count = -1;
    }
    // Shrinking by a fifth never reaches zero by itself, so anything under 0.1 is cut to rest; a
    // shake of 10 gets there at its 21st reversal.
    if (GameValue(-STONE_SHAKE_STILL) < shake && shake < GameValue(STONE_SHAKE_STILL)) shake = 0;
    Game_SetBuiltin(self, BV_x, Arena_ParallaxX(self, STONE_PARALLAX));
    // The test comes after the shake and the parallax, so in a time stop the stone still follows
    // the view and settles, and just its animation clock waits.
    if (Game_Script(psl_Script_theworld, self, other)) return;
    if (Game_Var(self, VAR_move_on))
        Game_Var(self, VAR_anim) += GameValue(1) * Game_Global(VAR_slow_speed);
    else
        Game_Var(self, VAR_anim) = 1;
}

// Without a throne the stone reads it as not red.
void psl_Object_stone_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue colour =
        Game_Call(self, other, FN_make_colour_rgb, STONE_BODY_GREY, STONE_BODY_GREY, STONE_BODY_GREY);
    Game_TimeStopTinted(
        self, other,
        [&]
        {
            const GameValue sprite = Game_Builtin(self, BV_sprite_index);
            const GameValue bodyX = Game_X(self) + Game_Var(self, VAR_dmage_shockwave);
            if (Game_Var(self, VAR_stop))
            {
                Game_Call(self, other, FN_draw_sprite_ext, sprite, 0, bodyX, Game_Y(self), 1, 1, 0, colour,
                          1);
                // This leaves only the lambda, so Game_TimeStopTinted still gets control back. A
                // stopped stone ignores the red state and has nothing above it.
                return;
            }
            const bool red = Game_FirstVarOr(OBJ_stone_gyokuza_ob, VAR_red, 0).Bool();
            const GameValue anim = Game_Var(self, VAR_anim);
            // The cosine moves the value half a frame either way before truncation: 1.5 and 0.5
            // give frames 1 and 0, and in red 3.5 and 2.5 give 3 and 2. A full cycle takes 2 units
            // of anim.
            const double flicker = (red ? STONE_RED_FRAMES : STONE_FRAMES) +
                                   0.5 * Game_Script(psl_Script_cos360, self, other, anim * 180).Real();
            Game_Call(self, other, FN_draw_sprite_ext, sprite, std::trunc(flicker), bodyX, Game_Y(self), 1, 1,
                      0, colour, 1);
            if (!Game_Var(self, VAR_move_on)) return;
            const double frameAbove = std::trunc(anim.Real() * 0.5);
            const GameValue aboveY = Game_Y(self) - STONE_ABOVE;
            if (red)
            {
                // The red sprite grows with the throne's red_count, from half size at 0 to full
                // size at 1.
                const double scale =
                    STONE_ABOVE_SCALE + 0.5 * Game_FirstVarOr(OBJ_stone_gyokuza_ob, VAR_red_count, 0).Real();
                Game_Call(self, other, FN_draw_sprite_ext, STONE_ABOVE_RED_SPRITE, frameAbove, Game_X(self),
                          aboveY, scale, scale, 0, STONE_WHITE, 1);
            }
            else
                Game_Call(self, other, FN_draw_sprite_ext, STONE_ABOVE_SPRITE, frameAbove, Game_X(self),
                          aboveY, STONE_ABOVE_SCALE, STONE_ABOVE_SCALE, 0, STONE_WHITE, 1);
        });
}
