// The halted thrower's speed, its platform, the spreading of overlapping thrown weapons and
// the view they leave.
#include "game/shapes/HaltedThrower.h"

#include "game/shapes/GameConstants.h"
#include "game/shapes/Travel.h"

namespace
{
// The platform's distance along `image_dir`, and against it for a weapon turned past 90.
constexpr int PLATFORM_OFFSET = 6;
constexpr int PLATFORM_OFFSET_TURNED = -3;
constexpr int PLATFORM_TURNED = 90;
// The spiral's tries, and the push's factors.
constexpr int SPREAD_TRIES = 20;
constexpr double SPREAD_FIRST_MOVE = 0.3;
constexpr double SPREAD_SECOND_MOVE = 0.1;
constexpr double SPREAD_DECAY = 0.8;
constexpr int SPREAD_PUSH = 5;


// Another instance of the object whose mask meets the caller's overlap box, or noone.
int32_t Overlapping(CInstance* self, CInstance* other, GameObject object, const ThrowerSpreadBox& box)
{
    // The box is centred on the caller's current origin, so moving the caller moves the test: at
    // (100, 50) the knife's box runs from (86, 48.5) to (114, 51.5). The closing 1, 1 ask for
    // precise masks and leave the caller itself out; otherwise it could find itself and never be
    // free.
    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue y = Game_Builtin(self, BV_y);
    return Game_Target(Game_Call(self, other, FN_collision_rectangle, x - box.halfWidth, y - box.halfHeight,
                                 x + box.halfWidth, y + box.halfHeight, Game_Object(object), 1, 1));
}

void MoveBy(CInstance* self, const GameValue& dx, const GameValue& dy)
{
    Game_SetBuiltin(self, BV_x, Game_Builtin(self, BV_x) + dx);
    Game_SetBuiltin(self, BV_y, Game_Builtin(self, BV_y) + dy);
}
} // namespace

void Game_ThrowerPlatform(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_move_speed) > 1 || Game_Var(self, VAR_col_on)) return;
    const GameValue turn = Game_Var(self, VAR_image_dir);
    // Exactly 90 or -90 already counts as turned. At `image_dir` 0 the platform sits at (0, 6),
    // below the origin; at 90 the factor -3 puts it at (-3, 0).
    const int k =
        turn > -PLATFORM_TURNED && turn < PLATFORM_TURNED ? PLATFORM_OFFSET : PLATFORM_OFFSET_TURNED;
    Game_ThrowerPlatformAt(self, other, Game_Sin360(self, other, turn) * k, Game_Cos360(self, other, turn) * k);
}

void Game_ThrowerPlatformAt(CInstance* self, CInstance* other, const GameValue& xpos, const GameValue& ypos)
{
    // `col_on`, set at the end, makes this happen once; without it a slow weapon would make
    // another companion on every call.
    if (Game_Var(self, VAR_move_speed) > 1 || Game_Var(self, VAR_col_on)) return;
    const int32_t platform = Game_Make(self, other, Game_Builtin(self, BV_x) + xpos,
                                       Game_Builtin(self, BV_y) + ypos, 0, OBJ_knife_collision);
    Game_SetBuiltinOn(platform, BV_image_angle, Game_Builtin(self, BV_image_angle));
    Game_SetVarOn(platform, VAR_fit_ob_id, Game_Builtin(self, BV_id));
    Game_SetVarOn(platform, VAR_xpos, xpos);
    Game_SetVarOn(platform, VAR_ypos, ypos);
    Game_Var(self, VAR_col_on) = 1;
}

void Game_ThrowerSpread(CInstance* self, CInstance* other, GameObject object, const ThrowerSpreadBox& box)
{
    if (Overlapping(self, other, object, box) != TARGET_NOONE)
    {
        const GameValue tx = Game_Builtin(self, BV_x);
        const GameValue ty = Game_Builtin(self, BV_y);
        // Try i lies i pixels out at i x 90 degrees: 1 right, 2 up, 3 left, 4 down, up to 19 left.
        // Try 0 is the starting place, already known to overlap. A free place does not end the
        // loop, so a farther one overwrites the push; if none is free, the push keeps its earlier
        // value.
        for (int i = 0; i < SPREAD_TRIES; ++i)
        {
            const GameValue angle = GameValue(i) * 90;
            Game_SetBuiltin(self, BV_x, tx + Game_Sin360(self, other, angle) * i);
            Game_SetBuiltin(self, BV_y, ty + Game_Cos360(self, other, angle) * i);
            if (Overlapping(self, other, object, box) == TARGET_NOONE)
            {
                Game_Var(self, box.pushX) = Game_Builtin(self, BV_x) - tx;
                Game_Var(self, box.pushY) = Game_Builtin(self, BV_y) - ty;
            }
        }
        // The tries only measure. The caller goes back to where it stood, so that the moves below
        // cover just a share of the offset.
        Game_SetBuiltin(self, BV_x, tx);
        Game_SetBuiltin(self, BV_y, ty);
    }
    // This also runs without an overlap and spends a push left from an earlier step: (10, 0) moves
    // the weapon 3 pixels.
    MoveBy(self, Game_Var(self, box.pushX) * SPREAD_FIRST_MOVE,
           Game_Var(self, box.pushY) * SPREAD_FIRST_MOVE);
    int32_t touching = TARGET_NOONE;
    if (box.stepAside)
    {
        // The first move may have freed the weapon, so the test is repeated. With the other 4
        // pixels to the right, `pushX` drops by 4; the tenth is moved either way.
        touching = Overlapping(self, other, object, box);
        if (touching != TARGET_NOONE)
        {
            Game_Var(self, box.pushX) -= Game_BuiltinOf(touching, BV_x) - Game_Builtin(self, BV_x);
            Game_Var(self, box.pushY) -= Game_BuiltinOf(touching, BV_y) - Game_Builtin(self, BV_y);
        }
        MoveBy(self, Game_Var(self, box.pushX) * SPREAD_SECOND_MOVE,
               Game_Var(self, box.pushY) * SPREAD_SECOND_MOVE);
    }
    if (Overlapping(self, other, object, box) == TARGET_NOONE)
    {
        Game_Var(self, box.pushX) = 0;
        Game_Var(self, box.pushY) = 0;
    }
    Game_Var(self, box.pushX) = Game_Var(self, box.pushX) * SPREAD_DECAY;
    Game_Var(self, box.pushY) = Game_Var(self, box.pushY) * SPREAD_DECAY;
    touching = Overlapping(self, other, object, box);
    if (touching != TARGET_NOONE)
    {
        const GameValue away =
            Game_Call(self, other, FN_point_direction, Game_Builtin(self, BV_x), Game_Builtin(self, BV_y),
                      Game_BuiltinOf(touching, BV_x), Game_BuiltinOf(touching, BV_y)) -
            180;
        // The push left for the next step is 5 long however near the other weapon is; a free place
        // found by the spiral then replaces it.
        Game_Var(self, box.pushX) = Game_Sin360(self, other, away) * SPREAD_PUSH;
        Game_Var(self, box.pushY) = Game_Cos360(self, other, away) * SPREAD_PUSH;
    }
}

bool Game_ThrowerOutsideView(CInstance* self, int margin, bool above)
{
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    // The margin itself still counts as inside: with the view's left at 0 and a margin of 32, x
    // -32 is inside and -33 is outside.
    return x < left - margin || x > left + GAME_VIEW_WIDTH + margin || (above && y < top - margin) ||
           y > top + GAME_VIEW_HEIGHT + margin;
}

void Game_ThrowerSpeed(CInstance* self, const ThrowerSpeeds& speeds)
{
    GameValue& speed = Game_Var(self, VAR_move_speed);
    // The hit is asked first, so a weapon that has hit keeps braking in stopped time too, and its
    // animation is left alone.
    if (Game_Var(self, VAR_move_stop) == 1)
    {
        if (speed > 0) speed = speed * speeds.brake;
    }
    else if (Game_ThrowerTimeStopped())
    {
        if (speed > 0) speed = speed * speeds.coast;
        Game_SetBuiltin(self, BV_image_speed, 0);
        if (speeds.coastOnFirstFrame) Game_SetBuiltin(self, BV_image_index, 0);
    }
    else
    {
        speed = speeds.full;
        Game_SetBuiltin(self, BV_image_speed, 1);
    }
}
