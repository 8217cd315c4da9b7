// A flame of stage 04's boss arena, thrown in pairs by the stone throne: it follows a quarter
// of the view's movement like the throne, plays its 15 frames once while it stretches upward
// and sinks, then goes. It burns green, turning red with the throne's red tint, and grey in
// the player's time stop.
#include <cmath>

#include "game/shapes/ArenaParallax.h"
#include "game/shapes/TimeStopTint.h"

namespace
{
constexpr double FIRE_DEPTH = 650;
constexpr double FIRE_PARALLAX = 0.25;
constexpr double FIRE_AGE_STEP = 0.25;
constexpr double FIRE_LAST_AGE = 14.5;
constexpr double FIRE_SINK = 0.1;
constexpr int FIRE_SPRITE = 799;
constexpr double FIRE_FRAMES = 15;
constexpr double FIRE_COLOUR = 140;

// 0 or 1, each with even chance.
GameValue Coin(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 1));
}
} // namespace

void psl_Object_boss_fire_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, FIRE_DEPTH);
    Game_Var(self, VAR_start_x) = Game_X(self);
    Game_SetBuiltin(self, BV_image_xscale, Coin(self, other) == GameValue(0) ? 1 : -1);
    Game_Var(self, VAR_rd) = Coin(self, other) == GameValue(0) ? 0 : 1;
    Game_Var(self, VAR_anim) = 0;
}

GAME_PRECREATE_INHERITED(boss_fire)

void psl_Object_boss_fire_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Arena_EndStepGate(self, other, FIRE_PARALLAX)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_anim) += GameValue(FIRE_AGE_STEP) * slow;
    if (Game_Var(self, VAR_anim) >= GameValue(FIRE_LAST_AGE)) Game_Call(self, other, FN_instance_destroy);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + GameValue(FIRE_SINK) * slow);
}

// A flame that outlives the throne burns green (no tint to read).
void psl_Object_boss_fire_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const double red = Game_FirstVarOr(OBJ_stone_gyokuza_ob, VAR_red_count, 0).Real();
    GameValue colour = Game_Call(self, other, FN_make_colour_rgb, std::trunc(FIRE_COLOUR * red),
                                 std::trunc(FIRE_COLOUR - FIRE_COLOUR * red), 0);
    const double anim = Game_Var(self, VAR_anim).Real();
    const double growth = anim / FIRE_FRAMES;
    if (Game_TimeStopOn())
        colour = Game_Call(self, other, FN_make_colour_rgb, FIRE_COLOUR, FIRE_COLOUR, FIRE_COLOUR);
    const GameValue mirror = Game_Builtin(self, BV_image_xscale);
    const GameValue xscale =
        Game_Var(self, VAR_rd) == GameValue(0) ? mirror * ((1 - growth) * 0.5) : mirror * (growth * 0.5);
    Game_Call(self, other, FN_draw_sprite_ext, FIRE_SPRITE, std::trunc(anim), Game_X(self), Game_Y(self),
              xscale, (1 + growth) * 0.5, 0, colour, 1);
}
