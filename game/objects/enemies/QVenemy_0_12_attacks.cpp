// The attack states of the flying boss of stage 01, each one block of its step that runs while
// `attack_number` holds its state: the low sweep past the player dropping poison bombs, the
// volley of three homing stars, and the high sweep over the player firing straight down.
// Every attack chooses its side from where the anchor is, glides there with the eased
// movement, locks its facing for the part that fires, and returns to the interval state.
#include <cmath>

#include "game/objects/enemies/QVenemy_0_12.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr int KOVETH_BEHIND_OVERLAY = 10;
// An attack's working height counts as reached within 16 pixels; the walls' margin is 24.
constexpr double KOVETH_HEIGHT_NEAR = 16;
constexpr double KOVETH_WALL_MARGIN = 24;
// The ring flash that goes with a shot.
constexpr int KOVETH_RING_FLASH = 320;

// ---- Low sweep (state 2) -----------------------------------------------------------------------

// The approach 240 pixels from the player, 32 above the floor line, reached within 5 pixels;
// the sweep toward 240 beyond her, 64 above the floor line, over once 200 past her.
constexpr double LOW_SWEEP_AHEAD = 240;
constexpr double LOW_SWEEP_APPROACH_HEIGHT = 32;
constexpr double LOW_SWEEP_HEIGHT = 64;
constexpr double LOW_SWEEP_REACHED = 5;
constexpr double LOW_SWEEP_PAST = 200;
// A bomb once the timer passes 1, which then restarts at -24 (never reset between sweeps).
constexpr double LOW_SWEEP_BOMB_AT = 1;
constexpr double LOW_SWEEP_BOMB_RESTART = -24;
constexpr int LOW_SWEEP_BOMB_BEHIND = 15;
constexpr int LOW_SWEEP_BOMB_SOUND = 15;

// ---- Star volley (state 3) ---------------------------------------------------------------------

// The volley 320 pixels from the player, 96 above the floor line, started within 80 pixels.
constexpr double VOLLEY_AHEAD = 320;
constexpr double VOLLEY_HEIGHT = 96;
constexpr double VOLLEY_REACHED = 80;
// A shot once the timer reaches 5, which then restarts at -15; three shots.
constexpr double VOLLEY_SHOT_AT = 5;
constexpr double VOLLEY_SHOT_RESTART = -15;
constexpr double VOLLEY_SHOTS = 3;
// The muzzle 38 pixels ahead and 6 up, the shot 10 depths in front; its heading 75 degrees
// from straight down toward the faced side, swung by 10 with the shot's number.
constexpr double VOLLEY_MUZZLE_AHEAD = 38;
constexpr double VOLLEY_MUZZLE_UP = 6;
constexpr int VOLLEY_IN_FRONT = 10;
constexpr double VOLLEY_HEADING = 75;
constexpr double VOLLEY_SWING = 10;
constexpr double VOLLEY_SWING_PACE = 90;
constexpr int VOLLEY_SHAKE = 1;
constexpr int VOLLEY_SOUND = 3;

// ---- High sweep (state 4) ----------------------------------------------------------------------

// The crossing to 310 pixels beyond the player, 192 above the floor line, reached within 5;
// the sweep back over her, over once 300 past her.
constexpr double HIGH_SWEEP_AHEAD = 310;
constexpr double HIGH_SWEEP_HEIGHT = 192;
constexpr double HIGH_SWEEP_REACHED = 5;
constexpr double HIGH_SWEEP_PAST = 300;
// A shot once the timer passes 5, which then restarts at -15; reset at the end.
constexpr double HIGH_SWEEP_SHOT_AT = 5;
constexpr double HIGH_SWEEP_SHOT_RESTART = -15;
// The muzzle 8 pixels ahead and 5 down, the shot 10 depths in front, straight down.
constexpr double HIGH_SWEEP_MUZZLE_AHEAD = 8;
constexpr double HIGH_SWEEP_MUZZLE_DOWN = 5;
constexpr int HIGH_SWEEP_IN_FRONT = 10;
constexpr int HIGH_SWEEP_SHAKE = 3;
constexpr int HIGH_SWEEP_SOUND = 9;

void BehindOverlay(CInstance* self)
{
    Game_SetBuiltin(self, BV_depth,
                    Game_BuiltinOf(Game_Object(OBJ_player_vision), BV_depth) + GameValue(KOVETH_BEHIND_OVERLAY));
}

// Whether the anchor is within 16 pixels of the height that far above the floor line.
bool AtHeight(CInstance* self, double above)
{
    const GameValue height = Game_Var(self, VAR_y_set_bottom) - GameValue(above);
    const GameValue y = Game_Var(self, VAR_temp_y);
    return y >= height - GameValue(KOVETH_HEIGHT_NEAR) && y <= height + GameValue(KOVETH_HEIGHT_NEAR);
}
GameValue NearLeftWall(CInstance* self)
{
    return Game_Var(self, VAR_x_set_left) + GameValue(KOVETH_WALL_MARGIN);
}
GameValue NearRightWall(CInstance* self)
{
    return Game_Var(self, VAR_x_set_right) - GameValue(KOVETH_WALL_MARGIN);
}

// The side from the anchor against the player: `right` when the anchor is right of her, `left`
// when left; level with her nothing is chosen yet.
void ChooseSide(CInstance* self, GameVariable state, int right, int left, double rightX, double leftX, double above)
{
    GameValue& chosen = Game_Var(self, state);
    if (chosen != 0) return;
    const GameValue px = Koveth_PlayerX();
    const GameValue tempX = Game_Var(self, VAR_temp_x);
    if (!(tempX < px) && !(tempX > px)) return;
    const bool isRight = tempX > px;
    Game_Var(self, VAR_move_dis_x) = px + GameValue(isRight ? rightX : leftX);
    Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(above);
    chosen = isRight ? right : left;
}

// The upright pose: from the low pose it rises first. False until the boss stands.
bool RiseToStand(CInstance* self)
{
    if (Koveth_PoseIs(self, VAR_sprite_stand)) return true;
    if (Koveth_PoseIs(self, VAR_sprite_down)) Koveth_Pose(self, VAR_sprite_down_to_up);
    return false;
}

// A shot with its ring flash at one point and depth; the ring takes the shot's heading.
void FireWithRing(CInstance* self, CInstance* other, GameObject shot, const GameValue& x, const GameValue& y,
                  const GameValue& depth, const GameValue& heading)
{
    const int32_t made = Game_Make(self, other, x, y, depth, shot);
    Game_SetVarOn(made, VAR_set_dir, heading);
    const int32_t ring = Game_Make(self, other, x, y, depth, OBJ_pemrith_bullet_ring_ob);
    Game_SetBuiltinOn(ring, BV_sprite_index, KOVETH_RING_FLASH);
    Game_SetBuiltinOn(ring, BV_image_angle, heading);
}

void EndAttack(CInstance* self)
{
    Game_Var(self, VAR_attack_number) = KOVETH_INTERVAL;
    Game_Var(self, VAR_houkou_lock) = 0;
}

// ---- Low sweep -------------------------------------------------------------------------------

void LowSweepEnd(CInstance* self)
{
    Game_Var(self, VAR_attack_00a) = 0;
    EndAttack(self);
}

void LowSweep(CInstance* self, CInstance* other)
{
    BehindOverlay(self);
    ChooseSide(self, VAR_attack_00a, 1, 2, LOW_SWEEP_AHEAD, -LOW_SWEEP_AHEAD, LOW_SWEEP_APPROACH_HEIGHT);
    if (!Koveth_PoseIs(self, VAR_sprite_down))
    {
        if (Koveth_PoseIs(self, VAR_sprite_stand)) Koveth_Pose(self, VAR_sprite_up_to_down);
        return;
    }
    GameValue& state = Game_Var(self, VAR_attack_00a);
    const GameValue tempX = Game_Var(self, VAR_temp_x);
    const GameValue floor = Game_Var(self, VAR_y_set_bottom);
    if (AtHeight(self, LOW_SWEEP_APPROACH_HEIGHT))
    {
        const GameValue target = Game_Var(self, VAR_move_dis_x);
        if (state == 1 && (tempX >= target - GameValue(LOW_SWEEP_REACHED) || tempX >= NearRightWall(self)))
        {
            Game_Var(self, VAR_move_dis_x) = Koveth_PlayerX() - GameValue(LOW_SWEEP_AHEAD);
            Game_Var(self, VAR_move_dis_y) = floor - GameValue(LOW_SWEEP_HEIGHT);
            state = 3;
            Game_Var(self, VAR_houkou_lock) = 1;
        }
        else if (state == 2 && (tempX <= target + GameValue(LOW_SWEEP_REACHED) || tempX <= NearLeftWall(self)))
        {
            Game_Var(self, VAR_move_dis_x) = Koveth_PlayerX() + GameValue(LOW_SWEEP_AHEAD);
            Game_Var(self, VAR_move_dis_y) = floor - GameValue(LOW_SWEEP_HEIGHT);
            state = 4;
            Game_Var(self, VAR_houkou_lock) = 1;
        }
    }
    const GameValue slow = Game_Global(VAR_slow_speed);
    if (state == 3)
    {
        Game_Var(self, VAR_attack_00b) += slow;
        const GameValue px = Koveth_PlayerX();
        Game_Var(self, VAR_move_dis_x) = px - GameValue(LOW_SWEEP_AHEAD);
        if (tempX <= px - GameValue(LOW_SWEEP_PAST) || tempX <= NearLeftWall(self)) LowSweepEnd(self);
    }
    if (Game_Var(self, VAR_attack_00a) == 4)
    {
        Game_Var(self, VAR_attack_00b) += slow;
        const GameValue px = Koveth_PlayerX();
        Game_Var(self, VAR_move_dis_x) = px + GameValue(LOW_SWEEP_AHEAD);
        if (tempX >= px + GameValue(LOW_SWEEP_PAST) || tempX >= NearRightWall(self)) LowSweepEnd(self);
    }
    GameValue& timer = Game_Var(self, VAR_attack_00b);
    if (timer > LOW_SWEEP_BOMB_AT)
    {
        timer = LOW_SWEEP_BOMB_RESTART;
        Game_Make(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth) + GameValue(LOW_SWEEP_BOMB_BEHIND),
                  OBJ_QVpoison_0_01);
        Game_Sound(self, other, LOW_SWEEP_BOMB_SOUND);
    }
}

// ---- Star volley -----------------------------------------------------------------------------

void VolleyShot(CInstance* self, CInstance* other)
{
    const GameValue facing = Game_Builtin(self, BV_image_xscale);
    const GameValue swing =
        GameValue(VOLLEY_SWING) *
        Game_Sin360(self, other, Game_Var(self, VAR_attack_01d) * GameValue(VOLLEY_SWING_PACE));
    GameValue heading;
    if (facing == 1) heading = GameValue(-VOLLEY_HEADING) + swing;
    if (facing == -1) heading = GameValue(VOLLEY_HEADING) + swing;
    // A facing of neither side (none of the attacks leaves one) fires no shot.
    if (heading.Kind() != ValueKind::Real) return;
    FireWithRing(self, other, OBJ_QVenemy_0_13, Game_X(self) - GameValue(VOLLEY_MUZZLE_AHEAD) * facing,
                 Game_Y(self) - GameValue(VOLLEY_MUZZLE_UP), Game_Builtin(self, BV_depth) - GameValue(VOLLEY_IN_FRONT),
                 heading);
    Game_Script(psl_Script_window_shake, self, other, VOLLEY_SHAKE);
    Game_Sound(self, other, VOLLEY_SOUND);
}

void StarVolley(CInstance* self, CInstance* other)
{
    BehindOverlay(self);
    ChooseSide(self, VAR_attack_01a, 1, 2, VOLLEY_AHEAD, -VOLLEY_AHEAD, VOLLEY_HEIGHT);
    if (RiseToStand(self) && AtHeight(self, VOLLEY_HEIGHT))
    {
        const GameValue side = Game_Var(self, VAR_attack_01a);
        const GameValue tempX = Game_Var(self, VAR_temp_x);
        const GameValue target = Game_Var(self, VAR_move_dis_x);
        if ((side == 1 && (tempX >= target - GameValue(VOLLEY_REACHED) || tempX >= NearRightWall(self))) ||
            (side == 2 && (tempX <= target + GameValue(VOLLEY_REACHED) || tempX < NearLeftWall(self))))
        {
            Koveth_Pose(self, VAR_sprite_attack);
            Game_Var(self, VAR_attack_01b) = 1;
            Game_Var(self, VAR_houkou_lock) = 1;
        }
    }
    if (Game_Var(self, VAR_attack_01b) != 1) return;
    GameValue& timer = Game_Var(self, VAR_attack_01c);
    timer += Game_Global(VAR_slow_speed);
    if (timer >= VOLLEY_SHOT_AT)
    {
        timer = VOLLEY_SHOT_RESTART;
        Game_Var(self, VAR_attack_01d) += 1;
        VolleyShot(self, other);
    }
    if (Game_Var(self, VAR_attack_01d) >= VOLLEY_SHOTS)
    {
        for (GameVariable field : {VAR_attack_01a, VAR_attack_01b, VAR_attack_01c, VAR_attack_01d})
            Game_Var(self, field) = 0;
        Koveth_Pose(self, VAR_sprite_stand);
        EndAttack(self);
    }
}

// ---- High sweep ------------------------------------------------------------------------------

void HighSweepEnd(CInstance* self)
{
    Game_Var(self, VAR_attack_02a) = 0;
    Game_Var(self, VAR_attack_02b) = 0;
    Koveth_Pose(self, VAR_sprite_stand);
    EndAttack(self);
}

// One step of the sweep toward `ahead` from the player, over once `past` beyond her or at
// the wall it heads for.
void HighSweepLeg(CInstance* self, double ahead, bool toRight)
{
    const GameValue px = Koveth_PlayerX();
    Game_Var(self, VAR_move_dis_x) = px + GameValue(ahead);
    Koveth_Pose(self, VAR_sprite_underattack);
    Game_Var(self, VAR_houkou_lock) = 1;
    Game_Var(self, VAR_attack_02b) += Game_Global(VAR_slow_speed);
    const GameValue tempX = Game_Var(self, VAR_temp_x);
    const bool over = toRight
                          ? (tempX >= px + GameValue(HIGH_SWEEP_PAST) || tempX >= NearRightWall(self))
                          : (tempX <= px - GameValue(HIGH_SWEEP_PAST) || tempX <= NearLeftWall(self));
    if (over) HighSweepEnd(self);
}

void HighSweep(CInstance* self, CInstance* other)
{
    BehindOverlay(self);
    ChooseSide(self, VAR_attack_02a, 1, 2, -HIGH_SWEEP_AHEAD, HIGH_SWEEP_AHEAD, HIGH_SWEEP_HEIGHT);
    GameValue& state = Game_Var(self, VAR_attack_02a);
    if (RiseToStand(self) && AtHeight(self, HIGH_SWEEP_HEIGHT))
    {
        const GameValue tempX = Game_Var(self, VAR_temp_x);
        const GameValue target = Game_Var(self, VAR_move_dis_x);
        if (state == 1 && (tempX <= target + GameValue(HIGH_SWEEP_REACHED) || tempX <= NearLeftWall(self)))
        {
            state = 3;
            Game_Var(self, VAR_move_dis_x) = Koveth_PlayerX() + GameValue(HIGH_SWEEP_AHEAD);
        }
        else if (state == 2 && (tempX >= target - GameValue(HIGH_SWEEP_REACHED) || tempX >= NearRightWall(self)))
        {
            state = 4;
            Game_Var(self, VAR_move_dis_x) = Koveth_PlayerX() - GameValue(HIGH_SWEEP_AHEAD);
        }
    }
    if (Game_Var(self, VAR_attack_02a) == 3) HighSweepLeg(self, HIGH_SWEEP_AHEAD, true);
    if (Game_Var(self, VAR_attack_02a) == 4) HighSweepLeg(self, -HIGH_SWEEP_AHEAD, false);
    GameValue& timer = Game_Var(self, VAR_attack_02b);
    if (timer > HIGH_SWEEP_SHOT_AT)
    {
        timer = HIGH_SWEEP_SHOT_RESTART;
        FireWithRing(self, other, OBJ_QVenemy_0_14,
                     Game_X(self) - GameValue(HIGH_SWEEP_MUZZLE_AHEAD) * Game_Builtin(self, BV_image_xscale),
                     Game_Y(self) + GameValue(HIGH_SWEEP_MUZZLE_DOWN),
                     Game_Builtin(self, BV_depth) - GameValue(HIGH_SWEEP_IN_FRONT), 0);
        Game_Script(psl_Script_window_shake, self, other, HIGH_SWEEP_SHAKE);
        Game_Sound(self, other, HIGH_SWEEP_SOUND);
    }
}

struct KovethAttackBlock
{
    int state;
    void (*run)(CInstance* self, CInstance* other);
};
constexpr KovethAttackBlock KOVETH_ATTACK_BLOCKS[] = {
    {KOVETH_LOW_SWEEP, LowSweep},
    {KOVETH_STAR_VOLLEY, StarVolley},
    {KOVETH_HIGH_SWEEP, HighSweep},
};
} // namespace

void Koveth_AttackBlocks(CInstance* self, CInstance* other)
{
    for (const KovethAttackBlock& block : KOVETH_ATTACK_BLOCKS)
        if (Game_Var(self, VAR_attack_number) == block.state) block.run(self, other);
}
