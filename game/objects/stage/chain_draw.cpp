// The drive chain of a chained moving platform: it stands at the platform's start and draws
// the chain between the first two points of the platform's route, 16 pixels above them, with
// a wheel at each end; with `backobject` set it draws the two wheel sets of a drive far
// behind instead. The platform hands it its route and advances its `chain` phase; it only
// turns the phase into the end pieces' frame.
#include <cmath>

#include "game/runtime/Game_StartValues.h"

namespace
{
constexpr int DEPTH = 600;
constexpr int CHAIN = 762;     // frame 0 a link, frame 1 the end wheel
constexpr int DRIVE_END = 772; // frame 0 the mount, frames 1 and 2 the end piece
constexpr int WHEEL_SET = 773; // frame 1 the wheel, frame 2 the small gear
constexpr double ABOVE = 16;   // the chain runs this far above the route's points
constexpr double OUTWARD = 8;  // the end wheels stand this far beyond the points
constexpr double LINK = 16;
constexpr double GEAR_DX = 18, GEAR_DY = 19;
constexpr double GEAR_REST = 22.5;
constexpr double GEAR_RATE = 3;
constexpr double ANIM_SHARE = 0.2;
constexpr int WHITE = 16777215;

GameValue NewRoute(CInstance* self, CInstance* other)
{
    return Game_Array(self, other);
}

constexpr GameStartValue CHAIN_START_VALUES[] = {
    {VAR_move_array, 0, GameStartKind::Computed, NewRoute},
    {VAR_chain, 0},
    {VAR_anim, 0},
};

struct Point
{
    GameValue x, y;
};

// The point r pixels from p in direction d of the game's own trigonometry.
Point Along(CInstance* self, CInstance* other, const Point& p, const GameValue& d, double r)
{
    return {p.x + Game_Script(psl_Script_sin360, self, other, d) * r,
            p.y + Game_Script(psl_Script_cos360, self, other, d) * r};
}

void Draw(CInstance* self, CInstance* other, int sprite, const GameValue& frame, const Point& at,
          const GameValue& angle)
{
    Game_Call(self, other, FN_draw_sprite_ext, sprite, frame, at.x, at.y, 1, 1, angle, WHITE, 1);
}
} // namespace

void psl_Object_chain_draw_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, CHAIN_START_VALUES);
}

GAME_PRECREATE_INHERITED(chain_draw)

void psl_Object_chain_draw_Step_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_depth, DEPTH);
    GameValue& anim = Game_Var(self, VAR_anim);
    anim = Game_Var(self, VAR_chain) * ANIM_SHARE;
    if (anim > 1) anim = 0;
    if (anim < 0) anim = 1;
}

void psl_Object_chain_draw_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue route = Game_Var(self, VAR_move_array);
    if (Game_Call(self, other, FN_array_length_1d, route) * 0.5 < 2) return;
    const GameValue x = Game_X(self), y = Game_Y(self);
    const Point a{x + Game_Element(route, 0), y + Game_Element(route, 1) - ABOVE};
    const Point b{x + Game_Element(route, 2), y + Game_Element(route, 3) - ABOVE};
    const GameValue dir = Game_Call(self, other, FN_point_direction, a.x, a.y, b.x, b.y) + 90;
    const GameValue length = Game_Call(self, other, FN_point_distance, a.x, a.y, b.x, b.y);
    const Point outerA = Along(self, other, a, dir + 180, OUTWARD);
    const Point outerB = Along(self, other, b, dir, OUTWARD);
    const GameValue chain = Game_Var(self, VAR_chain);
    if (Game_Var(self, VAR_backobject))
    {
        const GameValue gearAngle = GameValue(GEAR_REST) - chain * GEAR_RATE;
        const GameValue piece = std::trunc((Game_Var(self, VAR_anim) + 1).Real());
        Draw(self, other, WHEEL_SET, 1, outerA, chain);
        Draw(self, other, WHEEL_SET, 1, outerB, chain);
        Draw(self, other, WHEEL_SET, 2, {outerA.x + GEAR_DX, outerA.y + GEAR_DY}, gearAngle);
        Draw(self, other, WHEEL_SET, 2, {outerB.x + GEAR_DX, outerB.y + GEAR_DY}, gearAngle);
        Draw(self, other, DRIVE_END, piece, outerA, dir + 90);
        Draw(self, other, DRIVE_END, piece, outerB, dir - 90);
        Draw(self, other, DRIVE_END, 0, outerA, 0);
        Draw(self, other, DRIVE_END, 0, outerB, 0);
        return;
    }
    for (int i = 0; GameValue(i) <= length / LINK; ++i)
        Draw(self, other, CHAIN, 0, Along(self, other, a, dir, (GameValue(LINK * i) + chain).Real()),
             dir - 90);
    Draw(self, other, CHAIN, 1, outerA, dir + 90);
    Draw(self, other, CHAIN, 1, outerB, dir - 90);
}
