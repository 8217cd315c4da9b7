// The flying cats' hover cycle.
#include "game/shapes/HoverCat.h"
#include "game/shapes/Travel.h"

namespace
{
// Station 160 pixels beside the player; the ellipse 16 across.
constexpr int CAT_BESIDE = 160;
constexpr int CAT_ELLIPSE_X = 16;
// The steering: a fiftieth of the distance, reached by 0.1 (across) and 0.02 (up and down) a
// slowed step.
constexpr double CAT_STEER_SHARE = 0.02;
constexpr double CAT_STEER_X = 0.1;
constexpr double CAT_STEER_Y = 0.02;
// The second phase starts only below this sideways speed, with the mouth clear 16 pixels
// down, right and up, and after this many hovering steps.
constexpr int CAT_STILL_ENOUGH = 4;
constexpr int CAT_PROBE = 16;
constexpr int CAT_HOVER_STEPS = 150;
constexpr int CAT_MOUTH_X = 26;
constexpr int CAT_MOUTH_Y = 3;
// The first wait's and the return's bounds, and the sideways offset's.
constexpr int CAT_FIRST_WAIT_LOW = -200;
constexpr int CAT_FIRST_WAIT_HIGH = 100;
constexpr int CAT_RETURN_WAIT_LOW = -100;
constexpr int CAT_SIDE_SPAN = 96;
// A shudder starts at this step of its phase and turns the bob this far a slowed step.
constexpr int CAT_SHUDDER_FROM = 20;
constexpr int CAT_SHUDDER_RATE = 15;

// One axis of the steering: toward the share of the distance by a fixed step while slower than
// it, else at it at once.
void Steer(CInstance* self, CInstance* other, GameValue& speed, const GameValue& distance, double step,
           const GameValue& slow)
{
    // For a distance of 200 the target is 4, which a resting cat reaches across in about 40 steps
    // at full rate. Sizes are compared without their signs, so a slower speed the wrong way is
    // worked back through 0, while a faster one flips to the target at once. A target of 0 ends in
    // the else branch and stops the axis.
    const GameValue target = distance * GameValue(CAT_STEER_SHARE);
    if (Game_Call(self, other, FN_abs, speed) < Game_Call(self, other, FN_abs, target))
    {
        if (target < 0) speed -= GameValue(step) * slow;
        if (target > 0) speed += GameValue(step) * slow;
    }
    else
        speed = target * slow;
}

void Hover(CInstance* self, CInstance* other, const HoverCat& cat, const GameValue& slow)
{
    Game_SetBuiltin(self, BV_sprite_index, cat.hoverSprite);
    Game_Script(psl_Script_enemy_direction, self, other);
    // Without a player the last hover point stays in place, and the steering below goes on toward
    // it.
    if (cat.playerRequired || Game_Exists(self, other, OBJ_player))
    {
        const int32_t player = Game_Object(OBJ_player);
        const GameValue round = Game_Var(self, VAR_random_r);
        Game_Var(self, VAR_move_dis_y) = Game_BuiltinOf(player, BV_y) - GameValue(cat.above) +
                                         Game_Var(self, VAR_y_span) +
                                         Game_Cos360(self, other, round) * GameValue(cat.ellipseY);
        // Scale 1 puts the point to the player's right, and the mouth, which lies against the sign
        // of the scale, is then on the side toward the player.
        const GameValue side = Game_Builtin(self, BV_image_xscale) == 1 ? CAT_BESIDE : -CAT_BESIDE;
        GameValue pointX =
            Game_BuiltinOf(player, BV_x) + side + Game_Sin360(self, other, round) * GameValue(CAT_ELLIPSE_X);
        if (cat.withXSpan) pointX += Game_Var(self, VAR_x_span);
        Game_Var(self, VAR_move_dis_x) = pointX;
    }
    // The distance is taken from the base `temp_x`, not from `x`, so the bob never feeds back into
    // the steering.
    Steer(self, other, Game_Var(self, VAR_move_x),
          Game_Var(self, VAR_move_dis_x) - Game_Var(self, VAR_temp_x), CAT_STEER_X, slow);
    Steer(self, other, Game_Var(self, VAR_move_y),
          Game_Var(self, VAR_move_dis_y) - Game_Var(self, VAR_temp_y), CAT_STEER_Y, slow);
    Game_Var(self, VAR_attack_count) += slow;
    if (Game_Call(self, other, FN_abs, Game_Var(self, VAR_move_x)) < CAT_STILL_ENOUGH)
    {
        // The count goes on rising while the speed or the mouth holds the phase back, so it starts
        // on the first step that meets all three conditions. From a first wait of -200 to 100 that
        // is at least 350 to 50 full-rate steps.
        if (HoverCat_MouthClear(self, other) && Game_Var(self, VAR_attack_count) >= CAT_HOVER_STEPS)
        {
            // The second phase counts from 0, and HoverCat_Shudder knows its first step by exactly
            // that value. `attack` takes effect at the next call, since HoverCat_Behave has
            // already chosen this step's phase.
            Game_Var(self, VAR_attack_count) = 0;
            Game_Var(self, VAR_attack) = 1;
        }
    }
    if (!cat.shudder) Game_Var(self, VAR_huwahuwa_round) += slow;
}

void Move(CInstance* self, CInstance* other, const HoverCat& cat, const GameValue& slow)
{
    Game_Var(self, VAR_random_r) += GameValue(cat.ellipseRate) * slow;
    // Only the base accumulates. The position is set afresh below as base plus bob, so the bob
    // cannot drift the cat away.
    Game_Var(self, VAR_temp_x) += Game_Var(self, VAR_move_x) * GameValue(cat.baseRate) * slow;
    Game_Var(self, VAR_temp_y) += Game_Var(self, VAR_move_y) * GameValue(cat.baseRate) * slow;
    const GameValue h = Game_Var(self, VAR_huwahuwa_round);
    GameValue dx, dy;
    if (cat.shudder)
    {
        // Both products stay within 2 pixels either way, and the uneven multiples of the phase
        // keep the two axes out of step.
        dx = Game_Sin360(self, other, h) * GameValue(2) * Game_Cos360(self, other, h * GameValue(1.5));
        dy = Game_Cos360(self, other, h * GameValue(2)) * GameValue(2) *
             Game_Sin360(self, other, h * GameValue(1.25));
    }
    else
    {
        // Phase 0 gives (0, 10), 90 gives (5, -10), 180 gives (0, 10) again and 270 gives (-5,
        // -10).
        dx = Game_Sin360(self, other, h) * GameValue(5);
        dy = Game_Cos360(self, other, h * GameValue(2)) * GameValue(10);
    }
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_temp_x) + dx);
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_temp_y) + dy);
}
} // namespace

void HoverCat_Behave(CInstance* self, CInstance* other, const HoverCat& cat)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    // The motion follows either phase, so the ellipse keeps turning during an attack, and a phase
    // that zeroes `move_x` and `move_y` holds the base still while the bob goes on.
    if (!Game_Var(self, VAR_attack))
        Hover(self, other, cat, slow);
    else
        cat.secondPhase(self, other, slow);
    Move(self, other, cat, slow);
}

GameValue HoverCat_MouthX(CInstance* self)
{
    return Game_X(self) - GameValue(CAT_MOUTH_X) * Game_Builtin(self, BV_image_xscale);
}
GameValue HoverCat_MouthY(CInstance* self)
{
    return Game_Y(self) + GameValue(CAT_MOUTH_Y);
}

void HoverCat_Steer(CInstance* self, CInstance* other, GameValue& speed, const GameValue& distance,
                    double step, const GameValue& slow)
{
    Steer(self, other, speed, distance, step, slow);
}

bool HoverCat_MouthClear(CInstance* self, CInstance* other)
{
    const GameValue mx = HoverCat_MouthX(self), my = HoverCat_MouthY(self);
    bool blocked = false;
    // The angles 0, 90 and 180 probe below, right and above whichever way the cat faces. A cat at
    // (200, 100) with scale 1 has its mouth at (174, 103) and probes (174, 119), (190, 103) and
    // (174, 87).
    for (int i = 0; i < 3; ++i)
        if (Game_Script(psl_Script_TestCollision, self, other,
                        mx + Game_Sin360(self, other, 90 * i) * GameValue(CAT_PROBE),
                        my + Game_Cos360(self, other, 90 * i) * GameValue(CAT_PROBE)))
            blocked = true;
    return !blocked;
}

GameValue HoverCat_FirstWait(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, CAT_FIRST_WAIT_LOW, CAT_FIRST_WAIT_HIGH);
}
GameValue HoverCat_FirstSide(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -CAT_SIDE_SPAN, CAT_SIDE_SPAN);
}

void HoverCat_Halt(CInstance* self, int sprite, const GameValue& slow)
{
    Game_SetBuiltin(self, BV_sprite_index, sprite);
    Game_Var(self, VAR_move_x) = 0;
    Game_Var(self, VAR_move_y) = 0;
    // Both counters grow by the slowed step, so slow motion stretches the phase. The hover cycle
    // resets only `attack_count`; `attack_count2` carries on from phase to phase unless the attack
    // sets it.
    Game_Var(self, VAR_attack_count) += slow;
    Game_Var(self, VAR_attack_count2) += slow;
}

void HoverCat_Return(CInstance* self, CInstance* other, int ySpan, bool withXSpan)
{
    // Starting at or below 0 puts 150 to 250 full-rate hovering steps before the next phase can
    // begin.
    Game_Var(self, VAR_attack_count) = Game_Call(self, other, FN_random_range, CAT_RETURN_WAIT_LOW, 0);
    Game_Var(self, VAR_attack) = 0;
    Game_Var(self, VAR_y_span) = Game_Call(self, other, FN_random_range, -ySpan, ySpan);
    if (withXSpan) Game_Var(self, VAR_x_span) = HoverCat_FirstSide(self, other);
}

void HoverCat_Shudder(CInstance* self, CInstance* other, const HoverCatShudder& phase, const GameValue& slow)
{
    // This must come before HoverCat_Halt, which moves the count off 0; after it the cry would be
    // missed.
    if (Game_Var(self, VAR_attack_count) == 0) Game_Sound(self, other, phase.cry);
    HoverCat_Halt(self, phase.sprite, slow);
    // At full rate the 20th step is the first to attack, and 15 degrees a step turn the bob once
    // in 24 steps.
    if (Game_Var(self, VAR_attack_count) >= CAT_SHUDDER_FROM)
    {
        Game_Var(self, VAR_huwahuwa_round) += GameValue(CAT_SHUDDER_RATE) * slow;
        phase.attack(self, other, slow);
    }
    // The attack has already run in this step, so it also gets the last one. The return clears
    // `attack`, and the cat hovers on from rest at the next call.
    if (Game_Var(self, VAR_attack_count) >= phase.end) HoverCat_Return(self, other, phase.ySpan, true);
}
