// The one-way rule of a turned solid, decided from the directions to the player.
#include "game/shapes/AngledOneWay.h"

namespace
{
// Radians to degrees as the game writes the factor.
constexpr double ANGLED_DEGREES = 57.324840764;

// The upper bound is left out so that neighbouring quarters do not both claim an angle: 90 fails 0
// to 90 and passes 90 to 180.
bool InRange(const GameValue& a, int from, int below)
{
    return a >= from && a < below;
}

// dir360 yields 0 to 360, so the result lies between 360 and 720. The reference and both player
// directions carry the same extra turn, which must stay on all three for the comparisons to hold.
GameValue Wrapped(CInstance* self, CInstance* other, const GameValue& angle)
{
    return Game_Script(psl_Script_dir360, self, other, angle) + 360;
}
} // namespace

void Game_AngledOneWay(CInstance* self, CInstance* other, const GameValue& nearDistance,
                       const GameValue& farDistance)
{
    const GameValue a = Game_Builtin(self, BV_image_angle);
    const bool firstQuarter = InRange(a, 0, 90) || InRange(a, 270, 360);
    const bool middleHalf = InRange(a, 90, 270);
    GameValue b = 0, c = 0, d = 0, e = 0;
    if (firstQuarter || middleHalf)
    {
        // The near offset points along the surface's downward normal, the far one against it.
        const GameValue nearAngle = firstQuarter ? a : a + 180;
        const GameValue farAngle = firstQuarter ? a + 180 : a;
        b = Game_Script(psl_Script_sin360, self, other, nearAngle) * nearDistance;
        c = Game_Script(psl_Script_cos360, self, other, nearAngle) * nearDistance;
        d = Game_Script(psl_Script_sin360, self, other, farAngle) * farDistance;
        e = Game_Script(psl_Script_cos360, self, other, farAngle) * farDistance;
    }

    const int32_t player = Game_Object(OBJ_player);
    const GameValue dx = Game_BuiltinOf(player, BV_x) - Game_Builtin(self, BV_x);
    const GameValue dy = Game_BuiltinOf(player, BV_y) - Game_Builtin(self, BV_y);
    // The horizontal difference goes in first, so 0 means down and 90 right, as sin360 and cos360
    // expect. With image_angle 0, nearDistance 10 and a player 11 pixels straight above, b is 0
    // and c is 10, so the vector is (0, -1) and a1 is about 180.
    const GameValue a1 = Game_Call(self, other, FN_arctan2, dx + b, dy + c) * ANGLED_DEGREES;
    const GameValue a2 = Game_Call(self, other, FN_arctan2, dx + d, dy + e) * ANGLED_DEGREES;
    GameValue reference = 0;
    if (InRange(a, 0, 180)) reference = a - 90;
    if (a >= 180 && a <= 360) reference = a + 90;
    const GameValue g = Wrapped(self, other, reference);
    const GameValue m = Wrapped(self, other, a1);
    const GameValue n = Wrapped(self, other, a2);

    GameValue& solid = Game_Var(self, VAR_collision_on);
    // In these two quarters g is at least 630, so the half turn is counted back from it; counted
    // forward it would run past 720, the most m and n can reach. At angle 0 the window is 450 up
    // to 630, and an a1 of 180 gives m = 540, which sets solid.
    if (InRange(a, 0, 90) || InRange(a, 180, 270))
    {
        if (n < g - 180) solid = 0;
        if (m >= g - 180 && m < g) solid = 1;
        if (n >= g) solid = 0;
    }
    else if (InRange(a, 90, 180) || InRange(a, 270, 360))
    {
        if (n < g) solid = 0;
        if (m >= g && m < g + 180) solid = 1;
        if (n >= g + 180) solid = 0;
    }
}
