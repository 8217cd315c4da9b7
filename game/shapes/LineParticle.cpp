// The line spark's create, step, trail drawing and release of its trail arrays.
#include "game/shapes/LineParticle.h"

#include <cmath>

#include "game/runtime/Game_Runtime.h"

namespace
{
// The trail: five positions, newest first, joined by four segments; the oldest segment
// lies three quarters of the way from the head colour to the tail colour.
constexpr int TRAIL_POINTS = 5;
constexpr int TRAIL_SEGMENTS = 4;
constexpr double TRAIL_SHADE = 0.25;
// Default look: near-white shading toward violet, one pixel wide.
constexpr int HEAD_RGB[] = {248, 248, 248};
constexpr int TAIL_RGB[] = {168, 96, 248};
constexpr int DEFAULT_WIDE = 1;
// The throw: sideways up to 10 either way, vertically from 8 up to 3 down.
constexpr int THROW_X = 10;
constexpr int THROW_UP = -8;
constexpr int THROW_DOWN = 3;
// Each step: the sideways speed changes by 0.05 with the sign of the vertical speed, the pull
// adds 0.25 while the vertical speed is below 8; the spark ends at age 30.
constexpr double SIDE_DRIFT = 0.05;
constexpr double PULL = 0.25;
constexpr double PULL_LIMIT = 8;
constexpr double LIFETIME = 30;
constexpr double WHITE = 16777215;

// The time factor: 1 at normal speed, 0.25 at half speed.
GameValue TimeFactor()
{
    return Game_Global(VAR_slow_speed) * 1.5 - 0.5;
}

// The colour's three channels as the colour built-ins give them.
struct Channels
{
    GameValue r, g, b;
};
Channels Split(CInstance* self, CInstance* other, const GameValue& colour)
{
    return {Game_Call(self, other, FN_colour_get_red, colour),
            Game_Call(self, other, FN_colour_get_green, colour),
            Game_Call(self, other, FN_colour_get_blue, colour)};
}
// A channel on its way from a to b, truncated toward zero.
double Shade(const GameValue& a, const GameValue& b, double shade, int segment)
{
    return std::trunc((a + (b - a) * shade * segment).Real());
}
} // namespace

void Game_LineParticleCreate(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_set_color1) =
        Game_Call(self, other, FN_make_colour_rgb, HEAD_RGB[0], HEAD_RGB[1], HEAD_RGB[2]);
    Game_Var(self, VAR_set_color2) =
        Game_Call(self, other, FN_make_colour_rgb, TAIL_RGB[0], TAIL_RGB[1], TAIL_RGB[2]);
    Game_Var(self, VAR_set_wide) = DEFAULT_WIDE;
    Game_Var(self, VAR_particle_array_x) = Game_Array(self, other);
    Game_Var(self, VAR_particle_array_y) = Game_Array(self, other);
    for (int i = 0; i < TRAIL_POINTS; ++i)
    {
        Game_SetElement(Game_Var(self, VAR_particle_array_x), i, Game_Builtin(self, BV_x));
        Game_SetElement(Game_Var(self, VAR_particle_array_y), i, Game_Builtin(self, BV_y));
    }
    Game_Var(self, VAR_velo_x) = Game_Call(self, other, FN_random_range, 0, THROW_X);
    Game_Var(self, VAR_velo_y) = Game_Call(self, other, FN_random_range, THROW_UP, THROW_DOWN);
    if (Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 1)) == 1)
        Game_Var(self, VAR_velo_x) = GameValue(0) - Game_Var(self, VAR_velo_x);
    Game_Var(self, VAR_count) = 0;
}

void Game_LineParticleStep(CInstance* self, CInstance* other)
{
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    const GameValue f = TimeFactor();
    Game_SetBuiltin(self, BV_x, Game_Builtin(self, BV_x) + Game_Var(self, VAR_velo_x) * f);
    Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) + Game_Var(self, VAR_velo_y) * f);
    // Both tests read the vertical speed; both change the sideways one.
    if (Game_Var(self, VAR_velo_y) > 0) Game_Var(self, VAR_velo_x) -= GameValue(SIDE_DRIFT) * f;
    if (Game_Var(self, VAR_velo_y) < 0) Game_Var(self, VAR_velo_x) += GameValue(SIDE_DRIFT) * f;
    if (Game_Var(self, VAR_velo_y) < PULL_LIMIT) Game_Var(self, VAR_velo_y) += GameValue(PULL) * f;
    // The trail moves up one place (the arrays grow to six; the sixth is never drawn).
    Game_LineParticleShiftTrail(self, other, TRAIL_POINTS);
    Game_Var(self, VAR_count) += GameValue(1) * f;
    if (Game_Var(self, VAR_count) >= LIFETIME) Game_Call(self, other, FN_instance_destroy);
}

void Game_LineParticleDraw(CInstance* self, CInstance* other)
{
    Game_LineParticleDrawTrail(self, other, TRAIL_SEGMENTS, TRAIL_SHADE);
}

void Game_LineParticleDrawTrail(CInstance* self, CInstance* other, int segments, double shade)
{
    const Channels head = Split(self, other, Game_Var(self, VAR_set_color1));
    const Channels tail = Split(self, other, Game_Var(self, VAR_set_color2));
    for (int i = 0; i < segments; ++i)
    {
        Game_Call(self, other, FN_draw_set_colour,
                  Game_Call(self, other, FN_make_colour_rgb, Shade(head.r, tail.r, shade, i),
                            Shade(head.g, tail.g, shade, i), Shade(head.b, tail.b, shade, i)));
        const GameValue& trailX = Game_Var(self, VAR_particle_array_x);
        const GameValue& trailY = Game_Var(self, VAR_particle_array_y);
        Game_Call(self, other, FN_draw_line_width, Game_Element(trailX, i), Game_Element(trailY, i),
                  Game_Element(trailX, i + 1), Game_Element(trailY, i + 1), Game_Var(self, VAR_set_wide));
    }
    Game_Call(self, other, FN_draw_set_colour, WHITE);
}

void Game_LineParticleDestroy(CInstance* self, CInstance*)
{
    Game_Var(self, VAR_particle_array_x) = 0;
    Game_Var(self, VAR_particle_array_y) = 0;
}

void Game_LineParticleShiftTrail(CInstance* self, CInstance* other, int limit)
{
    const struct
    {
        GameVariable trail;
        GameBuiltinVariable head;
    } trails[] = {{VAR_particle_array_x, BV_x}, {VAR_particle_array_y, BV_y}};
    for (const auto& t : trails)
    {
        Game_Var(self, t.trail) =
            Game_Script(psl_Script_array_shift, self, other, Game_Var(self, t.trail), 0, limit);
        Game_SetElement(Game_Var(self, t.trail), 0, Game_Builtin(self, t.head));
    }
}
