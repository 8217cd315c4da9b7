// The bouncing piece's start, step and draw, shared by the thrown can and the chandelier's debris.
#include "game/shapes/BouncingPiece.h"

#include "game/runtime/Game_Runtime.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/GameConstants.h"

namespace
{
// The push out of a wall: 25 tries on a spiral that grows by 4 pixels and turns a quarter each try.
constexpr int PUSH_TRIES = 25;
constexpr int PUSH_GROWTH = 4;
constexpr int PUSH_TURN = 90;
// Gravity 0.1 a step up to 6; a fall faster than 2 ends the rolling.
constexpr double GRAVITY = 0.1;
constexpr double FALL_MAX = 6;
constexpr double ROLL_ENDS_ABOVE = 2;
// A landing: at most 12 pixels of lift, 60 % of the fall comes back up, at most 3; a rebound
// weaker than 0.5 settles the piece; 20 % of the sideways speed is lost; the slope probe looks
// 5 pixels to each side over 10 pixels down, each free point worth 0.2.
constexpr int LIFT_MAX = 12;
constexpr double REBOUND = 0.6;
constexpr double SETTLES_ABOVE = -0.5;
constexpr double REBOUND_MAX = -3;
constexpr double LANDING_DRAG = 0.8;
constexpr int SLOPE_REACH = 5;
constexpr int SLOPE_DEPTH = 10;
constexpr double SLOPE_PULL = 0.2;
// The sideways speed stays between 0.3 and 1.75 either way.
constexpr double DRIFT_MAX = 1.75;
constexpr double DRIFT_MIN = 0.3;
// Water: below the rise of 0.75 it lifts by 0.2 a step and cuts a fall to 2; it slows the drift
// and the spin.
constexpr double WATER_RISE_MAX = -0.75;
constexpr double WATER_LIFT = 0.2;
constexpr double WATER_FALL_MAX = 2;
constexpr double WATER_DRAG = 0.9;
constexpr double WATER_SPIN_DRAG = 0.95;
// Life: blinking from 200 steps past the extra life, gone at 300.
constexpr int BLINK_AFTER = 200;
constexpr int GONE_AFTER = 300;
// Depth behind the player, further behind inside a trash box.
constexpr int DEPTH_BEHIND = 35;
constexpr int DEPTH_IN_BOX = 45;
// The spin of 7 degrees a step, the blink's quarter turn a step, the white of an untinted draw.
constexpr int SPIN = 7;
constexpr int BLINK_TURN = 90;
constexpr int WHITE = 0xFFFFFF;
constexpr int SOUND_BOUNCE = 104;
constexpr int SOUND_SETTLE = 105;

GameValue RiseSpeed(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -2, -1);
}
GameValue DriftSpeed(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -1, 1);
}
GameValue ExtraLife(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, 0, 60);
}

constexpr GameStartValue FLIGHT_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_juel_number, 0},
    {VAR_kabe_out, 0},
    {VAR_angle, 0},
    {VAR_image, 0},
    {VAR_count, 0},
    {VAR_bound, 0},
    {VAR_top, 0},
    {VAR_gravity_C, 0, GameStartKind::Computed, RiseSpeed},
    {VAR_velocity_X, 0, GameStartKind::Computed, DriftSpeed},
    {VAR_angle_range, SPIN},
};
constexpr GameStartValue LIFE_START_VALUES[] = {
    {VAR_suction, 0},     {VAR_flash, 0},
    {VAR_flash_count, 0}, {VAR_random_end, 0, GameStartKind::Computed, ExtraLife},
    {VAR_move_speed, 0},
};
constexpr GameStartValue STATE_START_VALUES[] = {
    {VAR_korogari, 0},
    {VAR_dust_mode, 0},
};

class Piece
{
  public:
    Piece(CInstance* self, CInstance* other, const GameBouncingPiece& how)
        : self(self), other(other), how(how)
    {
    }

    GameValue X() const { return Game_X(self); }
    GameValue Y() const { return Game_Y(self); }
    void SetX(const GameValue& x) { Game_SetBuiltin(self, BV_x, x); }
    void SetY(const GameValue& y) { Game_SetBuiltin(self, BV_y, y); }

    bool Solid(const GameValue& px, const GameValue& py) const
    {
        return Game_Script(psl_Script_TestCollision, self, other, px, py) > 0.5;
    }
    // The box tests are made only while a trash box holds the piece and one exists.
    bool BoxTests() const
    {
        return Game_Var(self, VAR_dust_mode).Bool() && Game_Exists(self, other, OBJ_dust_box);
    }
    bool InBox(const GameValue& px, const GameValue& py) const
    {
        return Game_Call(self, other, FN_collision_point, px, py, Game_Object(OBJ_dust_box), 1, 0) !=
               TARGET_NOONE;
    }
    // The test of a kind of ground, solid or the box.
    bool Ground(bool box, const GameValue& px, const GameValue& py) const
    {
        return box ? InBox(px, py) : Solid(px, py);
    }

    // Only while never pushed out yet: a piece found in a wall moves to the first free point
    // of the spiral; when none is free it stays at the last one tried and searches again next step.
    void PushOut()
    {
        GameValue& pushed = Game_Var(self, VAR_kabe_out);
        if (pushed != 0) return;
        const GameValue x0 = X(), y0 = Y();
        if (!Solid(x0 - 2, y0 - 2) && !Solid(x0 + 2, y0 - 2) && !Solid(x0 - 2, y0 + 2) &&
            !Solid(x0 + 2, y0 + 2))
            return;
        for (int i = 0; i < PUSH_TRIES; ++i)
        {
            const GameValue turn = i * PUSH_TURN;
            const GameValue reach = i * PUSH_GROWTH;
            const GameValue x = x0 + Game_Script(psl_Script_sin360, self, other, turn) * reach;
            const GameValue y = y0 + Game_Script(psl_Script_cos360, self, other, turn) * reach;
            SetX(x);
            SetY(y);
            if (!Solid(x, y) && !Solid(x + 2, y - 2) && !Solid(x - 2, y + 2) && !Solid(x + 2, y + 2))
            {
                pushed = 1;
                return;
            }
        }
    }

    // Sound 104 while the piece lies wholly inside the view and is not rolling.
    void BounceSound()
    {
        if (!how.sounds) return;
        const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
        const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
        if (Game_Builtin(self, BV_bbox_left) > left &&
            Game_Builtin(self, BV_bbox_right) < left + GAME_VIEW_WIDTH &&
            Game_Builtin(self, BV_bbox_top) > top &&
            Game_Builtin(self, BV_bbox_bottom) < top + GAME_VIEW_HEIGHT && Game_Var(self, VAR_korogari) == 0)
            Game_Sound(self, other, SOUND_BOUNCE);
    }

    void Land(bool box)
    {
        for (int i = 0; i < LIFT_MAX; ++i)
        {
            const GameValue x = X(), y = Y();
            if (!Ground(box, x + 1, y + 2) && !Ground(box, x - 1, y + 2)) break;
            SetY(y - 1);
        }
        GameValue& spin = Game_Var(self, VAR_angle_range);
        spin = GameValue(0) - spin;
        GameValue& fall = Game_Var(self, VAR_gravity_C);
        fall = (GameValue(0) - fall) * REBOUND;
        if (fall > SETTLES_ABOVE)
        {
            GameValue& rolling = Game_Var(self, VAR_korogari);
            if (rolling == 0 && how.sounds) Game_Sound(self, other, SOUND_SETTLE);
            rolling = 1;
        }
        if (fall < REBOUND_MAX) fall = REBOUND_MAX;
        BounceSound();
        Game_Var(self, VAR_bound) = 1;
        GameValue& drift = Game_Var(self, VAR_velocity_X);
        drift = drift * LANDING_DRAG;
        // Where the ground falls away on one side the piece speeds up towards it.
        const GameValue x = X(), y = Y();
        int right = 0, left = 0;
        for (int i = 0; i < SLOPE_DEPTH; ++i)
        {
            right += !Solid(x + SLOPE_REACH, y + i);
            left += !Solid(x - SLOPE_REACH, y + i);
        }
        drift += GameValue(right - left) * SLOPE_PULL;
    }

    bool InWater(GameObject water) const
    {
        return Game_Exists(self, other, water) && Game_Call(self, other, FN_collision_point, X(), Y() - 2,
                                                            Game_Object(water), 1, 0) != TARGET_NOONE;
    }

    void Step()
    {
        if (Game_Script(psl_Script_pause_code, self, other)) return;
        PushOut();
        if (Game_Script(psl_Script_theworld, self, other)) return;
        const GameValue slow = Game_Global(VAR_slow_speed);
        Game_Var(self, VAR_count) += GameValue(1) * slow;
        Game_Var(self, VAR_bound) = 0;

        const bool settled = Game_Var(self, VAR_korogari).Bool();
        if (how.settledGoes)
        {
            if (settled)
                Game_Call(self, other, FN_instance_destroy);
            else
                Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_angle));
        }
        else
        {
            Game_SetBuiltin(self, BV_image_angle, settled ? GameValue(0) : Game_Var(self, VAR_angle));
            Game_SetBuiltin(self, BV_image_index, settled ? 1 : 0);
        }

        GameValue& fall = Game_Var(self, VAR_gravity_C);
        if (fall > ROLL_ENDS_ABOVE) Game_Var(self, VAR_korogari) = 0;
        fall += GRAVITY * slow;
        if (fall > FALL_MAX) fall = FALL_MAX;

        GameValue& drift = Game_Var(self, VAR_velocity_X);
        SetX(X() + drift * slow);
        const bool box = BoxTests();
        {
            const GameValue side = drift < 0 ? -2 : 2;
            const GameValue x = X() + side, y = Y();
            if (Solid(x, y + 1) || Solid(x, y - 1))
            {
                drift = GameValue(0) - drift;
                BounceSound();
            }
            if (box && (InBox(x, y + 1) || InBox(x, y - 1)))
            {
                drift = GameValue(0) - drift;
                BounceSound();
            }
        }

        SetY(Y() + fall * slow);
        if (fall <= 0)
        {
            const GameValue x = X(), y = Y() - 2;
            if (Solid(x + 1, y) || Solid(x - 1, y))
            {
                fall = GameValue(0) - fall;
                BounceSound();
            }
            if (box && (InBox(x + 1, y) || InBox(x - 1, y)))
            {
                fall = GameValue(0) - fall;
                BounceSound();
            }
        }
        if (fall > 0)
        {
            if (Solid(X() + 1, Y() + 2) || Solid(X() - 1, Y() + 2)) Land(false);
            if (box && (InBox(X() + 1, Y() + 2) || InBox(X() - 1, Y() + 2))) Land(true);
        }

        // Never at rest sideways: a speed of 0 becomes 0.3 to the right.
        if (drift > DRIFT_MAX) drift = DRIFT_MAX;
        if (drift < -DRIFT_MAX) drift = -DRIFT_MAX;
        if (drift >= 0 && drift < DRIFT_MIN) drift = DRIFT_MIN;
        if (drift > -DRIFT_MIN && drift < 0) drift = -DRIFT_MIN;

        Game_Var(self, VAR_angle) += Game_Var(self, VAR_angle_range);

        GameValue& top = Game_Var(self, VAR_top);
        if (fall < 0) top = 1;
        if (fall > 0 && top.Bool())
        {
            top = 0;
            Game_Var(self, VAR_bound) = 1;
        }

        if (how.water)
            for (GameObject water : {OBJ_water_ob, OBJ_water_dummy})
            {
                if (!InWater(water)) continue;
                if (fall > WATER_RISE_MAX)
                {
                    fall -= WATER_LIFT * slow;
                    if (fall > WATER_FALL_MAX) fall = WATER_FALL_MAX;
                }
                drift = drift * WATER_DRAG;
                GameValue& spin = Game_Var(self, VAR_angle_range);
                spin = spin * WATER_SPIN_DRAG;
            }

        const GameValue age = Game_Var(self, VAR_count);
        const GameValue extra = Game_Var(self, VAR_random_end);
        GameValue& blinking = Game_Var(self, VAR_flash);
        if (age > extra + BLINK_AFTER) blinking = 1;
        if (blinking.Bool()) Game_Var(self, VAR_flash_count) += 1;
        if (age > extra + GONE_AFTER) Game_Call(self, other, FN_instance_destroy);

        GameValue& inBox = Game_Var(self, VAR_dust_mode);
        const GameValue playerDepth = Game_BuiltinOf(Game_Object(OBJ_player), BV_depth);
        Game_SetBuiltin(self, BV_depth, playerDepth + (inBox.Bool() ? DEPTH_IN_BOX : DEPTH_BEHIND));
        inBox = 0;
    }

  private:
    CInstance* self;
    CInstance* other;
    const GameBouncingPiece& how;
};
} // namespace

void Game_BouncingPieceCreate(CInstance* self, CInstance* other)
{
    Game_SetStartValues(self, other, FLIGHT_START_VALUES);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetStartValues(self, other, LIFE_START_VALUES);
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_SetStartValues(self, other, STATE_START_VALUES);
}

void Game_BouncingPieceStep(CInstance* self, CInstance* other, const GameBouncingPiece& how)
{
    Piece(self, other, how).Step();
}

void Game_BouncingPieceDraw(CInstance* self, CInstance* other)
{
    GameValue alpha = 1;
    if (Game_Var(self, VAR_flash).Bool())
        alpha = Game_Script(psl_Script_sin360, self, other, Game_Var(self, VAR_flash_count) * BLINK_TURN) * 1;
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), Game_X(self), Game_Y(self),
              Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
              Game_Builtin(self, BV_image_angle), WHITE, alpha);
}
