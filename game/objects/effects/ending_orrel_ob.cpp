// The ending's scene picture: once the ending controller starts it, a fixed timeline of cross-
// fading frames of sprite 879 over a black backing, run by its `count`; until the count reaches
// 1400 it throws bursts of five sparkles onto its silhouette, every 15 steps before the scene
// and faster toward the count of 500, every step to 900, slower again to 1400. A sparkle
// settles a little below where it meets the silhouette, sinks slowly and lasts one pass of its
// animation; most are white, the rest in one of six pastel tints.
#include "game/shapes/Travel.h"
#include "game/shapes/WhiteCopy.h"

namespace
{
constexpr int ORREL_SPRITE = 879;
constexpr double ORREL_OWN_FRAME = 1;
constexpr double ORREL_WIDTH = 192;
constexpr double ORREL_HEIGHT = 128;
constexpr double ORREL_STARS_END = 1400;
constexpr double ORREL_BURST_WAIT = 15;
constexpr double ORREL_BURST_RATE = 0.18;
constexpr int ORREL_BURST = 5;
constexpr double ORREL_BURST_SPREAD = 320;

// The tints of the first six of 13 draws; the other seven stay white.
constexpr int ORREL_TINTS[6][3] = {{251, 149, 255}, {149, 237, 255}, {255, 214, 149},
                                   {255, 149, 149}, {149, 177, 255}, {149, 255, 211}};

// An overlay of the timeline: a frame drawn while the count lies in [from, to), fading in
// ((count - from) x rate), fading out ((to - count) x rate) or at full strength.
enum class OrrelFade
{
    In,
    Out,
    Full,
};
struct OrrelOverlay
{
    double frame, from, to;
    OrrelFade fade;
    double rate;
};
constexpr double ORREL_FOREVER = 1e300;
constexpr double ORREL_300TH = 0.00333333333333333;
constexpr double ORREL_600TH = 0.00166666666666667;
constexpr OrrelOverlay ORREL_OVERLAYS[] = {
    {5, 200, 500, OrrelFade::In, ORREL_300TH},   {5, 500, 600, OrrelFade::Full, 0},
    {11, 600, 1200, OrrelFade::Out, ORREL_600TH}, {5, 600, 900, OrrelFade::Out, ORREL_300TH},
    {6, 100, 400, OrrelFade::In, ORREL_300TH},   {6, 400, 700, OrrelFade::Out, ORREL_300TH},
    {2, 1400, 1600, OrrelFade::Out, 0.005},      {8, 1800, 2000, OrrelFade::In, 0.005},
    {8, 2000, 2100, OrrelFade::Full, 0},         {9, 1900, 2100, OrrelFade::In, 0.005},
    {9, 2100, 2200, OrrelFade::Full, 0},         {10, 2100, 2200, OrrelFade::In, 0.01},
    {10, 2200, ORREL_FOREVER, OrrelFade::Full, 0},
};

GameValue OrrelAlpha(const OrrelOverlay& overlay, const GameValue& count)
{
    switch (overlay.fade)
    {
    case OrrelFade::In:
        return (count - overlay.from) * overlay.rate;
    case OrrelFade::Out:
        return (GameValue(overlay.to) - count) * overlay.rate;
    case OrrelFade::Full:
        break;
    }
    return GameValue(1);
}

// The wait between bursts: falling from 15 to 0 over the first 500 counts, 0 to 900, rising
// back to 15 by 1400.
GameValue OrrelBurstWait(CInstance* self, CInstance* other, const GameValue& count)
{
    GameValue wait = 0;
    if (count < 500)
        wait = GameValue(ORREL_BURST_WAIT) * (GameValue(1) - Game_Sin360(self, other, count * ORREL_BURST_RATE));
    if (count >= 900)
        wait = GameValue(ORREL_BURST_WAIT) * Game_Sin360(self, other, (count - 900) * ORREL_BURST_RATE);
    return wait;
}

void OrrelBurst(CInstance* self, CInstance* other)
{
    for (int i = 0; i < ORREL_BURST; ++i)
    {
        const double tint =
            Game_Call(self, other, FN_floor, Game_Call(self, other, FN_random_range, 0, 12.99)).Real();
        const int32_t star =
            Game_Make(self, other, Game_X(self) + Game_Call(self, other, FN_random_range, 0, ORREL_BURST_SPREAD),
                      Game_Y(self), 0, OBJ_ending_star);
        if (tint >= 0 && tint <= 5)
        {
            const int* rgb = ORREL_TINTS[static_cast<int>(tint)];
            Game_SetVarOn(star, VAR_color, Game_Call(self, other, FN_make_colour_rgb, rgb[0], rgb[1], rgb[2]));
        }
    }
}
} // namespace

void psl_Object_ending_orrel_ob_Create_0(CInstance* self, CInstance* /*other*/)
{
    GameFrame frame;
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_anim_start) = 0;
    Game_Var(self, VAR_star_count) = 0;
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_image_index, ORREL_OWN_FRAME);
}

GAME_PRECREATE_INHERITED(ending_orrel_ob)

void psl_Object_ending_orrel_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // Its own frame stays the one whose mask the sparkles meet.
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_image_index, ORREL_OWN_FRAME);
    GameValue& count = Game_Var(self, VAR_count);
    if (Game_Var(self, VAR_anim_start).Bool()) count += 1;
    const GameValue wait = OrrelBurstWait(self, other, count);
    GameValue& since = Game_Var(self, VAR_star_count);
    since += 1;
    if (count < ORREL_STARS_END && since >= wait)
    {
        since = 0;
        OrrelBurst(self, other);
    }
}

void psl_Object_ending_orrel_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue x = Game_X(self), y = Game_Y(self);
    Game_Call(self, other, FN_draw_set_colour, 0);
    Game_Call(self, other, FN_draw_rectangle, x - 2, y - 2, x + (ORREL_WIDTH + 2), y + (ORREL_HEIGHT + 2), false);
    Game_Call(self, other, FN_draw_set_colour, GAME_WHITE);
    const GameValue count = Game_Var(self, VAR_count);
    if (count < 500)
        Game_Call(self, other, FN_draw_sprite, ORREL_SPRITE, 0, x, y);
    else if (count < ORREL_STARS_END)
        Game_Call(self, other, FN_draw_sprite, ORREL_SPRITE, 2, x, y);
    for (const OrrelOverlay& overlay : ORREL_OVERLAYS)
        if (count >= overlay.from && count < overlay.to)
            Game_Call(self, other, FN_draw_sprite_ext, ORREL_SPRITE, overlay.frame, x, y, 1, 1, 0, GAME_WHITE,
                      OrrelAlpha(overlay, count));
}

void psl_Object_ending_star_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const bool second = Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 1)) != 0;
    Game_SetBuiltin(self, BV_sprite_index, second ? 881 : 880);
    Game_Var(self, VAR_hand) = 0;
    for (int i = 0; i < 50; ++i)
    {
        Game_SetBuiltin(self, BV_y, Game_Y(self) + 1);
        const GameValue hit = Game_Call(self, other, FN_collision_point, Game_X(self), Game_Y(self),
                                        Game_Object(OBJ_ending_orrel_ob), true, false);
        if (hit.Real() >= 0)
        {
            Game_Var(self, VAR_hand) = i;
            break;
        }
    }
    Game_SetBuiltin(self, BV_y,
                    Game_Y(self) + Game_Call(self, other, FN_random_range, 0, GameValue(110) - Game_Var(self, VAR_hand)));
    Game_Var(self, VAR_color) = GAME_WHITE;
}

GAME_PRECREATE_INHERITED(ending_star)

void psl_Object_ending_star_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_y, Game_Y(self) + 0.25);
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - GameValue(0.5))
        Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_ending_star_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index), Game_Builtin(self, BV_image_index),
              Game_X(self), Game_Y(self), 1, 1, 0, Game_Var(self, VAR_color), 1);
}
