// The attack objects' fields, Step head, Draw pieces, star trail and breaking ice.
#include "game/shapes/BossAttack.h"

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/EnemyShot.h"

namespace
{
constexpr int BOSS_ATTACK_WHITE = 16777215;
constexpr int BOSS_ATTACK_HIDE_MARGIN = 128;

constexpr GameStartValue BOSS_ATTACK_HIT_VALUES[] = {
    {VAR_damage_flash, 0},
    {VAR_flash_count, 0},
    {VAR_dmage_shockwave, 0},
    {VAR_shockwave_count, 0},
};

// The star trail: a star every fourth step at full speed, sinking at half its own speed.
constexpr double STAR_TRAIL_RESTART = -3;
constexpr double STAR_TRAIL_SINK = 0.5;
// Subtracted from self's depth, because a lower depth is drawn in front.
constexpr int STAR_TRAIL_IN_FRONT = 10;

// The ice's pieces: fragments far behind, chips just in front; the chips fly up (180) at 2 to 3
// pixels a step turning by up to 5 degrees a step, the fragments start up at 1 to 4.
constexpr int ICE_FRAGMENT_DEPTH = 340;
constexpr double ICE_CHIP_UP = 180;
constexpr double ICE_CHIP_TURN = 5;
constexpr double ICE_CHIP_SLOW = 2, ICE_CHIP_FAST = 3;
constexpr double ICE_FRAGMENT_FAST = -4, ICE_FRAGMENT_SLOW = -1;
} // namespace

void BossAttack_SetFields(CInstance* self, CInstance* other, const BossAttackStats& stats)
{
    // The initialiser is positional and its order differs from that of BossAttackStats: id comes
    // second and attack third. Both are plain doubles, so swapping them would still compile and
    // give the object the wrong damage.
    const EnemyStats enemy = {stats.hp,   stats.id,    stats.attack, stats.experience,
                              stats.name, stats.mpLow, stats.mpHigh, stats.invincible};
    Enemy_SetStats(self, other, enemy);
    Game_SetStartValues(self, other, BOSS_ATTACK_HIT_VALUES);
    if (stats.whiteBlend) Game_SetBuiltin(self, BV_image_blend, BOSS_ATTACK_WHITE);
    if (stats.tiles) Game_Var(self, VAR_collision_Tiles) = Game_StartCollisionMap(self, other);
}

bool BossAttack_StepHead(CInstance* self, CInstance* other, const BossAttackHead& head)
{
    // The short circuit means that a paused step does not run the transition gate either. Nothing
    // below, the object's own afterGate included, happens in a step that ends here.
    if (Enemy_PauseGate(self, other) || Enemy_TransitionGate(self, other)) return false;
    if (head.afterGate) head.afterGate(self, other);
    // Read after afterGate, so health that the hook changes counts in the same step. There is no
    // return after the death: the rest of the head still runs on the dying instance, and the
    // caller's own steps follow unless the time stop ends the Step.
    if (Game_Var(self, VAR_enemy_hp) <= 0)
    {
        if (head.death)
            head.death(self, other);
        else
            BossAttack_Die(self, other);
    }
    Enemy_FlashAndShake(self);
    // The death test and the flash and shake come before this gate, so they also run while time is
    // stopped; the slow-motion call and the off-screen removal below do not. With timeStopGate
    // false, theworld is not called at all.
    if (head.timeStopGate && Game_Script(psl_Script_theworld, self, other)) return false;
    Game_Script(psl_Script_slow_motion, self, other);
    if (head.offScreen && Game_Script(psl_Script_frameout, self, other, head.offScreenX, head.offScreenY))
        Game_Call(self, other, FN_instance_destroy);
    // Also true after the removal off screen or a death, so the object's own steps must cope with
    // an instance that has just been destroyed.
    return true;
}

void BossAttack_Die(CInstance* self, CInstance* other)
{
    Enemy_DieSmall(self, other, false);
}

void BossAttack_DrawBody(CInstance* self, CInstance* other, const BossAttackBody& body)
{
    // Colour and opacity are fixed here instead of being read from the instance, so a change to
    // image_blend or image_alpha does not show in this draw.
    Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
              Game_Builtin(self, BV_image_index), Game_X(self) + body.dx, Game_Y(self) + body.dy,
              Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
              body.angled ? Game_Builtin(self, BV_image_angle) : GameValue(0), BOSS_ATTACK_WHITE, 1);
}

void BossAttack_DrawBodyAndFlash(CInstance* self, CInstance* other, const BossAttackBody& body)
{
    BossAttack_DrawBody(self, other, body);
    if (!Game_Var(self, VAR_damage_flash)) return;
    // Fog from 0 to 1 replaces the sprite's colours with plain white but keeps its transparency,
    // which gives a white silhouette exactly over the body. Fog is a lasting draw state, so it has
    // to be switched off afterwards or whatever is drawn next would turn white too.
    Game_Call(self, other, FN_gpu_set_fog, true, BOSS_ATTACK_WHITE, 0, 1);
    BossAttack_DrawBody(self, other, body);
    Game_Call(self, other, FN_gpu_set_fog, false, BOSS_ATTACK_WHITE, 0, 0);
}

void BossAttack_FlashOver(CInstance* self, CInstance* other, void (*draws)(CInstance* self, CInstance* other))
{
    if (!Game_Var(self, VAR_damage_flash)) return;
    Game_Call(self, other, FN_gpu_set_fog, true, BOSS_ATTACK_WHITE, 0, 1);
    // The callback runs only during a flash and entirely inside the fog, so it must not switch the
    // fog itself, and the object has to draw its normal body separately beforehand.
    draws(self, other);
    Game_Call(self, other, FN_gpu_set_fog, false, BOSS_ATTACK_WHITE, 0, 0);
}

bool BossAttack_DrawSkipped(CInstance* self, CInstance* other)
{
    return Game_Script(psl_Script_frameout, self, other, BOSS_ATTACK_HIDE_MARGIN, BOSS_ATTACK_HIDE_MARGIN)
        .Bool();
}

void BossAttack_Graze(CInstance* self, CInstance* other)
{
    EnemyShot_Graze(self, other, ENEMY_SHOT_GRAZE_RADIUS);
}

void BossAttack_StarTrail(CInstance* self, CInstance* other, double spread)
{
    GameValue& count = Game_Var(self, VAR_effect_count);
    count += Game_Global(VAR_slow_speed);
    if (count < 1) return;
    // The count is set, not reduced, so anything above 1 is lost. At a slow_speed of 1 it goes
    // from -3 through -2, -1 and 0 to 1, a star every fourth step; at 0.5 it takes eight steps.
    count = STAR_TRAIL_RESTART;
    const GameValue x = Game_X(self) + Game_Call(self, other, FN_random_range, -spread, spread);
    const GameValue y = Game_Y(self) + Game_Call(self, other, FN_random_range, -spread, spread);
    const int32_t star =
        Game_Make(self, other, x, y, Game_Builtin(self, BV_depth) - GameValue(STAR_TRAIL_IN_FRONT),
                  OBJ_brell_star_effect);
    Game_SetVarOn(star, VAR_move_speed, STAR_TRAIL_SINK);
}

void BossAttack_BreakIce(CInstance* self, CInstance* other, const BossAttackIce& ice)
{
    // Each call takes one value from the shared random sequence. The callers store x and y in
    // separate statements because C++ does not fix the order in which arguments are evaluated, and
    // another order would scatter the pieces differently.
    const auto near = [&](double low, double high, GameValue from)
    { return from + Game_Call(self, other, FN_random_range, low, high); };
    for (int i = 0; i < ice.passes; ++i)
    {
        // Chips come only out of the first passes, so their number cannot exceed passes: with
        // passes 6 and chips 2 the result is two chips and six fragments.
        if (i < ice.chips)
        {
            const GameValue x = near(-ice.spreadX, ice.spreadX, Game_X(self));
            const GameValue y = near(ice.top, ice.bottom, Game_Y(self));
            const int32_t chip = Game_Make(self, other, x, y, Game_Builtin(self, BV_depth) - GameValue(1),
                                           OBJ_brell_ice_kakera);
            Game_SetVarOn(chip, VAR_angle,
                          Game_Call(self, other, FN_random_range, -ICE_CHIP_TURN, ICE_CHIP_TURN));
            // Spread evenly around straight up: a chipTurn of 30 gives headings from 150 to 210.
            Game_SetVarOn(chip, VAR_set_dir, near(-ice.chipTurn, ice.chipTurn, ICE_CHIP_UP));
            Game_SetVarOn(chip, VAR_set_speed,
                          Game_Call(self, other, FN_random_range, ICE_CHIP_SLOW, ICE_CHIP_FAST));
        }
        // The fragment draws a position of its own, so it does not start where this pass's chip
        // did.
        const GameValue x = near(-ice.spreadX, ice.spreadX, Game_X(self));
        const GameValue y = near(ice.top, ice.bottom, Game_Y(self));
        const int32_t fragment = Game_Make(self, other, x, y, ICE_FRAGMENT_DEPTH, OBJ_brell_ice_hahen_ob);
        // Drawn once and used twice, so that the frame matches the speed: a rise of -2.7 moves the
        // fragment up and sets image_index to 2.7, which shows frame 2.
        const GameValue rise = Game_Call(self, other, FN_random_range, ICE_FRAGMENT_FAST, ICE_FRAGMENT_SLOW);
        Game_SetVarOn(fragment, VAR_gravity_C, rise);
        Game_SetVarOn(fragment, VAR_velocity_X,
                      Game_Call(self, other, FN_random_range, -ice.drift, ice.drift));
        Game_SetBuiltinOn(fragment, BV_image_index, Game_Call(self, other, FN_abs, rise));
    }
}

// point_direction counts from 0 at the right with 90 up, so adding 90 turns it into the heading
// sin360 and cos360 use: right becomes 90 and up 180. The sum is not wrapped: straight down is 270
// + 90 = 360, not 0, and down to the right goes beyond 360, so bring it through dir360 before
// comparing it with a range.
GameValue BossAttack_HeadingBetween(CInstance* self, CInstance* other, const GameValue& fromX,
                                    const GameValue& fromY, const GameValue& toX, const GameValue& toY)
{
    constexpr float HEADING_FROM_DIRECTION = 90;
    const GameValue toward = Game_Call(self, other, FN_point_direction, fromX, fromY, toX, toY);
    // The addition is done in single precision and only the rounded sum is widened; adding in
    // double would change the last digits of the aim.
    return static_cast<double>(static_cast<float>(toward.Real()) + HEADING_FROM_DIRECTION);
}

GameValue BossAttack_HeadingTo(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y)
{
    return BossAttack_HeadingBetween(self, other, Game_X(self), Game_Y(self), x, y);
}

GameValue BossAttack_HeadingToPlayer(CInstance* self, CInstance* other, double above)
{
    const int32_t player = Game_Object(OBJ_player);
    // Room y grows downwards, so a positive above is subtracted to aim over the player's origin,
    // and a negative one aims below it.
    return BossAttack_HeadingTo(self, other, Game_BuiltinOf(player, BV_x),
                                Game_BuiltinOf(player, BV_y) - GameValue(above));
}

void BossAttack_RingBurst(CInstance* self, CInstance* other)
{
    constexpr int RING_RED = 157, RING_GREEN = 228, RING_BLUE = 255;
    BossAttack_RingBurst(self, other,
                         Game_Call(self, other, FN_make_colour_rgb, RING_RED, RING_GREEN, RING_BLUE));
}

void BossAttack_RingBurst(CInstance* self, CInstance* other, const GameValue& colour)
{
    constexpr int RING_SHAKE = 1;
    // The ring gets depth 0 whatever self's depth is, unlike the stars and chips, which are placed
    // relative to it.
    const int32_t ring = Game_Make(self, other, Game_X(self), Game_Y(self), 0, OBJ_white_ring);
    Game_SetVarOn(ring, VAR_color, colour);
    Game_Script(psl_Script_window_shake, self, other, RING_SHAKE);
}
