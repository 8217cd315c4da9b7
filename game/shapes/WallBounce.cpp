// The wall bounce along `set_dir`.
#include "game/shapes/WallBounce.h"

#include "game/shapes/Travel.h"

namespace
{
// The probes: this far out toward the wall, the two side points this far along it, and the
// slope probes from 3 pixels back, 0 to 6 pixels on (along both axes at once), turning the
// bounce by 7.5 degrees for each pixel of difference between the two sides.
constexpr int BOUNCE_PROBE_OUT = 5;
constexpr int BOUNCE_PROBE_SIDE = 4;
constexpr int BOUNCE_PROBE_BACK = 3;
constexpr int BOUNCE_SLOPE_STEPS = 7;
constexpr double BOUNCE_TURN_PER_PIXEL = 7.5;

bool BounceSolid(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    return Game_Script(psl_Script_TestCollision, self, other, x, y).Bool();
}
} // namespace

bool Game_WallBounce(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self), y = Game_Y(self);
    for (int i = 0; i < 4; ++i)
    {
        const GameValue wall = i * 90;
        const GameValue outX = Game_Sin360(self, other, wall) * BOUNCE_PROBE_OUT;
        const GameValue outY = Game_Cos360(self, other, wall) * BOUNCE_PROBE_OUT;
        if (!BounceSolid(self, other, x + outX, y + outY)) continue;
        const GameValue ax = x + outX + Game_Sin360(self, other, wall + 90) * BOUNCE_PROBE_SIDE;
        const GameValue ay = y + outY + Game_Cos360(self, other, wall + 90) * BOUNCE_PROBE_SIDE;
        const GameValue bx = x + outX + Game_Sin360(self, other, wall - 90) * BOUNCE_PROBE_SIDE;
        const GameValue by = y + outY + Game_Cos360(self, other, wall - 90) * BOUNCE_PROBE_SIDE;
        const GameValue backX = Game_Sin360(self, other, wall) * BOUNCE_PROBE_BACK;
        const GameValue backY = Game_Cos360(self, other, wall) * BOUNCE_PROBE_BACK;
        int first = 0, second = 0;
        for (int k = 0; k < BOUNCE_SLOPE_STEPS; ++k)
        {
            if (BounceSolid(self, other, ax - backX + k, ay - backY + k)) first = k;
            if (BounceSolid(self, other, bx - backX + k, by - backY + k)) second = k;
            if (first != 0 && second != 0) break;
        }
        GameValue& heading = Game_Var(self, VAR_set_dir);
        heading = Game_Script(psl_Script_dir360, self, other,
                              (wall - 180) - (heading - wall) +
                                  GameValue((second - first) * BOUNCE_TURN_PER_PIXEL));
        return true;
    }
    return false;
}
