// The talisman boss's warp-hole shot: it spins and flies, speeding up to 12, straight at its
// entry hole; caught by the hole it slides into its middle and shrinks away in 10 steps,
// comes out of the paired exit hole growing back in 10 more, and flies on in the exit's
// direction, with a sound, until it meets a wall or leaves the view. It leaves mist puffs on
// its way and glows white in a steady pulse.
#include "game/runtime/Game_Direct.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr BossAttackStats WARP_SHOT_STATS = {1, 37, 1, 1, ENEMY_CONTACT_ONLY, true};

// The mist timer starts at a whole random phase of its 20 steps.
constexpr double WARP_SHOT_PUFF_CYCLE = 20;
// Rounding random_range(0, 20) gives a whole number from 0 to 20, so shots made in the same step
// do not puff in unison. A shot that starts at 15 reaches 20 after 5 steps at full speed and gets
// its large puff first; the small puff at 10 waits for the next cycle.
GameValue WarpShotPuffPhase(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, WARP_SHOT_PUFF_CYCLE));
}

// Marks "no hole" in `target` and `exit_ob`. The collision test has its own empty value,
// BOSS_ATTACK_NOONE, and the two are compared in different places.
constexpr double WARP_SHOT_NONE = -1;
// `stop` and `warp_on` are separate on purpose: `stop` is 1 just during the passage, while
// `warp_on` stays 1 once a hole has caught the shot, so a shot passes through one pair of holes at
// most.
constexpr GameStartValue WARP_SHOT_START_VALUES[] = {
    {VAR_set_dir, 0},
    {VAR_set_speed, 3},
    {VAR_effect_count, 0, GameStartKind::Computed, WarpShotPuffPhase},
    {VAR_angle, 0},
    {VAR_stop, 0},
    {VAR_warp_on, 0},
    {VAR_warp_count, 0},
    {VAR_exit_ob, WARP_SHOT_NONE},
    {VAR_target, WARP_SHOT_NONE},
    {VAR_image_rot, 0},
};

constexpr double WARP_SHOT_MARGIN_X = 640, WARP_SHOT_MARGIN_Y = 64;
// A hole within 8 pixels catches it.
constexpr double WARP_SHOT_CATCH = 8;
// The passage: 10 steps sinking (sliding a tenth of the way a step), 10 emerging.
constexpr double WARP_SHOT_SINK = 10;
// Counted on the same counter as the sinking, so 20 is the end of the passage and not the length
// of its second half.
constexpr double WARP_SHOT_OUT = 20;
constexpr double WARP_SHOT_SLIDE = 0.1;
constexpr double WARP_SHOT_SCALE_RATE = 0.1;
constexpr int WARP_SHOT_OUT_SOUND = 3;
// It speeds up by half a pixel a step up to 12.
constexpr double WARP_SHOT_TOP_SPEED = 12;
constexpr double WARP_SHOT_ACCELERATION = 0.5;
// The puffs: a small one at 10 in the cycle, another at 20, within 16 pixels, 3 depths in front.
constexpr double WARP_SHOT_SMALL_PUFF = 10;
constexpr double WARP_SHOT_PUFF_SPREAD = 16;
constexpr double WARP_SHOT_PUFF_IN_FRONT = 3;
constexpr int WARP_SHOT_SMALL_PUFF_LOOK = 556;
constexpr double WARP_SHOT_SMALL_PUFF_SCALE = 0.5;
constexpr int WARP_SHOT_PUFF_LOOK = 815;
// The spin: 3 degrees per step of its spin counter.
constexpr double WARP_SHOT_SPIN = 3;
// The wall's puff rises 1.5 pixels a step and sinks a depth a step.
constexpr double WARP_SHOT_WALL_PUFF_DEPTH = 101;
constexpr int WARP_SHOT_WALL_PUFF_LOOK = 466;
constexpr double WARP_SHOT_WALL_PUFF_RISE = -1.5;
// The glow: alpha 0.5 +- 0.5 at 30 degrees per spin step.
constexpr int WARP_SHOT_WHITE = 16777215;
constexpr double WARP_SHOT_GLOW = 0.5;
constexpr double WARP_SHOT_GLOW_RATE = 30;

// The -1 mark is ruled out before the existence test. A hole can also vanish while a shot still
// holds its handle, so callers ask again each time they use one.
bool WarpShotHoleThere(CInstance* self, CInstance* other, const GameValue& hole)
{
    return hole != GameValue(WARP_SHOT_NONE) && Game_ExistsTarget(self, other, hole);
}

// Follows two links: the shot's `exit_ob` is the hole that caught it, and that hole's own
// `exit_ob` is its partner. If either is gone the shot stays where it is and keeps its heading.
// `turn` is true once, at count 10; later calls just keep the shot on an exit that may be moving.
void WarpShotPlaceOnExit(CInstance* self, CInstance* other, bool turn)
{
    const GameValue entered = Game_Var(self, VAR_exit_ob);
    if (!WarpShotHoleThere(self, other, entered)) return;
    const GameValue exit = Game_VarOf(Game_Target(entered), VAR_exit_ob);
    if (!WarpShotHoleThere(self, other, exit)) return;
    const int32_t hole = Game_Target(exit);
    Game_SetBuiltin(self, BV_x, Game_BuiltinOf(hole, BV_x));
    Game_SetBuiltin(self, BV_y, Game_BuiltinOf(hole, BV_y));
    if (turn) Game_Var(self, VAR_set_dir) = Game_VarOf(hole, VAR_set_dir);
}

void WarpShotScale(CInstance* self, const GameValue& scale)
{
    Game_SetBuiltin(self, BV_image_xscale, scale);
    Game_SetBuiltin(self, BV_image_yscale, scale);
}

// Runs in each step after the catch, also long after the passage. At count 4 the scale is 0.6, at
// 10 it is 0 and the shot jumps to the exit, at 15 it is 0.5, and from 20 on it is 1 with `stop`
// cleared.
void WarpShotPass(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& count = Game_Var(self, VAR_warp_count);
    count += slow;
    if (count < WARP_SHOT_SINK)
    {
        const GameValue target = Game_Var(self, VAR_target);
        if (WarpShotHoleThere(self, other, target))
        {
            // A tenth of the remaining gap is closed per step, so 8 pixels become 7.2, then 6.48.
            // The slide goes to `target`, the hole the shot was sent to.
            const int32_t hole = Game_Target(target);
            Game_SetBuiltin(self, BV_x,
                            Game_X(self) +
                                GameValue(WARP_SHOT_SLIDE) * (Game_BuiltinOf(hole, BV_x) - Game_X(self)));
            Game_SetBuiltin(self, BV_y,
                            Game_Y(self) +
                                GameValue(WARP_SHOT_SLIDE) * (Game_BuiltinOf(hole, BV_y) - Game_Y(self)));
        }
        WarpShotScale(self, GameValue(1) - GameValue(WARP_SHOT_SCALE_RATE) * Game_Var(self, VAR_warp_count));
    }
    if (Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_warp_count), WARP_SHOT_SINK)
            .Bool())
        WarpShotPlaceOnExit(self, other, true);
    const GameValue passed = Game_Var(self, VAR_warp_count);
    if (passed >= WARP_SHOT_SINK && passed < WARP_SHOT_OUT)
    {
        WarpShotScale(self, GameValue(WARP_SHOT_SCALE_RATE) * (passed - GameValue(WARP_SHOT_SINK)));
        WarpShotPlaceOnExit(self, other, false);
    }
    if (passed >= WARP_SHOT_OUT)
    {
        // `stop` is still 1 just in the first step at or past 20, which keeps the sound to one
        // play although this branch runs from then on.
        if (Game_Var(self, VAR_stop) == 1) Game_Sound(self, other, WARP_SHOT_OUT_SOUND);
        Game_Var(self, VAR_stop) = 0;
        WarpShotScale(self, 1);
    }
}

// A hole whose own `exit_ob` is -1 leads nowhere, so the shot flies on over it. A catch stores the
// entry hole, halts the flight and hands the following steps to WarpShotPass.
void WarpShotEnter(CInstance* self, CInstance* other)
{
    const GameValue hole = Game_CollisionCircle(self, other, Game_X(self), Game_Y(self), WARP_SHOT_CATCH,
                                                Game_Object(OBJ_salwe_warphole), true, true);
    if (hole == GameValue(BOSS_ATTACK_NOONE)) return;
    if (Game_VarOf(Game_Target(hole), VAR_exit_ob) == WARP_SHOT_NONE) return;
    Game_Var(self, VAR_stop) = 1;
    Game_Var(self, VAR_exit_ob) = hole;
    Game_Var(self, VAR_warp_on) = 1;
}

// Returns the new puff so that the caller can still change it; the small puff is halved this way,
// the large one keeps its own scale.
int32_t WarpShotPuff(CInstance* self, CInstance* other, int look)
{
    const GameValue dx =
        Game_Call(self, other, FN_random_range, -WARP_SHOT_PUFF_SPREAD, WARP_SHOT_PUFF_SPREAD);
    const GameValue dy =
        Game_Call(self, other, FN_random_range, -WARP_SHOT_PUFF_SPREAD, WARP_SHOT_PUFF_SPREAD);
    const int32_t puff =
        Game_Make(self, other, Game_X(self) + dx, Game_Y(self) + dy,
                  Game_Builtin(self, BV_depth) - GameValue(WARP_SHOT_PUFF_IN_FRONT), OBJ_koveth_after_mist);
    Game_SetBuiltinOn(puff, BV_sprite_index, look);
    return puff;
}

void WarpShotPuffs(CInstance* self, CInstance* other, const GameValue& slow)
{
    GameValue& count = Game_Var(self, VAR_effect_count);
    // The mist timer stands still during the passage.
    if (Game_Var(self, VAR_stop) == 0) count += slow;
    if (Game_Script(psl_Script_slow_round, self, other, Game_Var(self, VAR_effect_count),
                    WARP_SHOT_SMALL_PUFF)
            .Bool())
    {
        const int32_t puff = WarpShotPuff(self, other, WARP_SHOT_SMALL_PUFF_LOOK);
        Game_SetBuiltinOn(puff, BV_image_xscale, WARP_SHOT_SMALL_PUFF_SCALE);
        Game_SetBuiltinOn(puff, BV_image_yscale, WARP_SHOT_SMALL_PUFF_SCALE);
    }
    if (Game_Var(self, VAR_effect_count) >= WARP_SHOT_PUFF_CYCLE)
    {
        WarpShotPuff(self, other, WARP_SHOT_PUFF_LOOK);
        Game_Var(self, VAR_effect_count) = 0;
    }
}

// Uses the shot's own `image_rot` for the angle but the built-in scales, so the body and its glow
// shrink and grow together in the passage.
void WarpShotDraw(CInstance* self, CInstance* other, const GameValue& alpha)
{
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index), 0, Game_X(self),
              Game_Y(self), Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
              Game_Var(self, VAR_image_rot), WARP_SHOT_WHITE, alpha);
}
} // namespace

void psl_Object_QVenemy_0_0f_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    BossAttack_SetFields(self, other, WARP_SHOT_STATS);
    Game_SetStartValues(self, other, WARP_SHOT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_0f)

void psl_Object_QVenemy_0_0f_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BossAttack_StepHead(self, other,
                             {.offScreenX = WARP_SHOT_MARGIN_X, .offScreenY = WARP_SHOT_MARGIN_Y}))
        return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    // Until it is caught the shot takes a new heading in every step while its target exists, so it
    // follows a moving hole and the heading given by its maker is replaced. If the hole is gone,
    // the last heading stands.
    const GameValue target = Game_Var(self, VAR_target);
    if (Game_Var(self, VAR_warp_on) == 0 && WarpShotHoleThere(self, other, target))
    {
        const int32_t hole = Game_Target(target);
        Game_Var(self, VAR_set_dir) =
            BossAttack_HeadingTo(self, other, Game_BuiltinOf(hole, BV_x), Game_BuiltinOf(hole, BV_y));
    }
    // The flight comes before the catch and the passage: a shot caught in this step has already
    // moved, and one that leaves the exit flies on from the next step.
    if (Game_Var(self, VAR_stop) == 0)
        Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_set_speed), slow);
    if (Game_Var(self, VAR_warp_on) == 0)
        WarpShotEnter(self, other);
    else
        WarpShotPass(self, other, slow);
    // Not tied to `stop`, so the speed also grows inside the holes. From 3 it takes 18 full steps
    // to reach 12; in slow motion the last addition may pass 12 by less than 0.5.
    GameValue& speed = Game_Var(self, VAR_set_speed);
    if (speed < WARP_SHOT_TOP_SPEED) speed += GameValue(WARP_SHOT_ACCELERATION) * slow;
    WarpShotPuffs(self, other, slow);
    GameValue& spin = Game_Var(self, VAR_angle);
    spin += slow;
    Game_Var(self, VAR_image_rot) = spin * GameValue(WARP_SHOT_SPIN);
    if (Game_Script(psl_Script_TestCollision, self, other, Game_X(self), Game_Y(self)).Bool())
    {
        const int32_t puff = Game_Make(self, other, Game_X(self), Game_Y(self), WARP_SHOT_WALL_PUFF_DEPTH,
                                       OBJ_koveth_after_mist);
        Game_SetBuiltinOn(puff, BV_sprite_index, WARP_SHOT_WALL_PUFF_LOOK);
        Game_SetVarOn(puff, VAR_depth_mode, 1);
        Game_SetVarOn(puff, VAR_y_ran, WARP_SHOT_WALL_PUFF_RISE);
        Game_Call(self, other, FN_instance_destroy);
    }
}

void psl_Object_QVenemy_0_0f_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    WarpShotDraw(self, other, 1);
    // With fog from 0 to 1 the sprite comes out as a flat white shape. The alpha swings between 0
    // and 1 over 12 spin steps: 1 at spin 3, 0 at spin 9.
    Game_Call(self, other, FN_gpu_set_fog, true, WARP_SHOT_WHITE, 0, 1);
    WarpShotDraw(
        self, other,
        GameValue(WARP_SHOT_GLOW) +
            GameValue(WARP_SHOT_GLOW) *
                Game_Sin360(self, other, Game_Var(self, VAR_angle) * GameValue(WARP_SHOT_GLOW_RATE)));
    // Fog is a global drawing state; left on, it would whiten whatever is drawn next.
    Game_Call(self, other, FN_gpu_set_fog, false, WARP_SHOT_WHITE, 0, 0);
    BossAttack_Graze(self, other);
}
