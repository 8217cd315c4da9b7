// The floating column-raisers' shared record, idle drift, attack, placing and drawing.
#include "game/objects/enemies/ColumnRaiser.h"

#include "game/objects/enemies/EnemyGround.h"
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/BossFrame.h"
#include "game/shapes/Stage2Frame.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// Drives a floating enemy that either drifts in idle or stands trembling in an attack, with the
// looks, reach, attack length and callbacks taken from a ColumnRaiser record. A step runs the
// shared head first, then one of the two states as attack_on chooses, then the placing. Idle moves
// the rest point in temp_x and sets attack_on; the attack clears it again and starts the cooldown
// that Idle counts down. The visible position is worked out afresh from the rest point and the two
// phases, so the bob and the tremble never pile up in it.
constexpr Stage2Stats RAISER_STATS = {500, 30, 12, 6, 7.2, 0};
constexpr Stage2Head RAISER_HEAD = {.death = Stage2Death::Big, .gems = 4};
constexpr int RAISER_GRAZE = 50;
// Idle: the bob's phase speed, the steering's pull and limit, the drift's factor about 1.5;
// walls are looked for 48 pixels ahead at the rest height.
constexpr double RAISER_BOB_RATE = 0.25, RAISER_PULL = 0.01, RAISER_TOP_SPEED = 2, RAISER_DRIFT = 1.5;
constexpr int RAISER_WALL_AHEAD = 48;
// The attack: the tremble's phase speed and growth, the cry (its sound) at the first count,
// then the cooldown after its end; a shake every 6 steps, stronger once the column stands.
constexpr double RAISER_TREMBLE_RATE = 5, RAISER_TREMBLE_GROWTH = 0.02;
constexpr int RAISER_CRY_AT = 1, RAISER_CRY = 186, RAISER_COOL_DOWN = 200;
// The shake's count restarts at -5 and fires at 1, which gives the 6 steps at a slow_speed of 1.
// It starts at 0, so the first attack shakes on its very first step.
constexpr int RAISER_SHAKE_WEAK = 2, RAISER_SHAKE_STRONG = 5, RAISER_SHAKE_RESTART = -5;
// The position: the bob's and the tremble's heights and the tremble's width.
constexpr int RAISER_BOB = 48, RAISER_TREMBLE = 6;

// Its rest point and the attack's start where it was made, and the attack's state.
constexpr GameStartValue RAISER_REST_VALUES[] = {
    {VAR_huwahuwa_round, 0},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_x_velo, 0},
    {VAR_attack_round, 0},
    {VAR_attack_span, 0},
    {VAR_attack_on, 0},
    {VAR_attack_count, 0},
    {VAR_atk_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_atk_y, 0, GameStartKind::Computed, Game_StartY},
};
// After the first cooldown: the shake's count and the afterimages' history.
constexpr GameStartValue RAISER_TRAIL_VALUES[] = {
    {VAR_attack_shake, 0},
    {VAR_afterarray_index, 0, GameStartKind::Array},
    {VAR_afterarray_image, 0, GameStartKind::Array},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_afterarray_xscale, 0, GameStartKind::Array},
};

// Moves the rest point and decides whether an attack begins. The velocity changes by 0.01 a step,
// so a full turn from -2 to 2 takes about 400 steps and it swings past the player before coming
// back.
void Idle(CInstance* self, CInstance* other, const ColumnRaiser& raiser)
{
    GameValue& phase = Game_Var(self, VAR_huwahuwa_round);
    phase += GameValue(RAISER_BOB_RATE) * Game_Global(VAR_slow_speed);
    GameValue& velocity = Game_Var(self, VAR_x_velo);
    if (Game_X(self) < Player_X())
    {
        if (velocity < RAISER_TOP_SPEED) velocity += RAISER_PULL;
        Game_SetBuiltin(self, BV_image_xscale, -1);
    }
    else
    {
        if (velocity > -RAISER_TOP_SPEED) velocity -= RAISER_PULL;
        Game_SetBuiltin(self, BV_image_xscale, 1);
    }
    // The wobble lies between -1.5 and 1.5, so the factor below runs from 0 to 3: the drift can
    // pause but never runs against its velocity.
    const GameValue h = Game_Var(self, VAR_huwahuwa_round);
    const GameValue wobble =
        raiser.wobbleSineFirst
            ? GameValue(RAISER_DRIFT) * Game_Sin360(self, other, h * 2) * Game_Cos360(self, other, h * 1.2)
            : Game_Cos360(self, other, h * 1.2) * RAISER_DRIFT * Game_Sin360(self, other, h * 2);
    GameValue& restX = Game_Var(self, VAR_temp_x);
    restX += Game_Var(self, VAR_x_velo) * (GameValue(RAISER_DRIFT) + wobble);
    // x is put on the rest point before the wall and reach tests, so that they do not see the
    // tremble's offset; Place writes the final x afterwards.
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_temp_x));
    const GameValue x = Game_X(self), restY = Game_Var(self, VAR_temp_y);
    // Only a velocity heading for the wall is cleared, which leaves the way back open. Probing at
    // temp_y keeps the bob from changing the result.
    if (EnemyGround_Solid(self, other, x + RAISER_WALL_AHEAD, restY) && Game_Var(self, VAR_x_velo) > 0)
        Game_Var(self, VAR_x_velo) = 0;
    if (EnemyGround_Solid(self, other, x - RAISER_WALL_AHEAD, restY) && Game_Var(self, VAR_x_velo) < 0)
        Game_Var(self, VAR_x_velo) = 0;
    const GameValue px = Player_X();
    // Only the distance across counts, both ends included: with a reach of 100 and the player at
    // 500, any x from 400 to 600 will do. The attack itself starts on the next step, as this
    // step's state is already chosen.
    if (Game_Var(self, VAR_attack_interval) <= 0 && px - raiser.reach <= x && x <= px + raiser.reach)
    {
        Game_Var(self, VAR_attack_on) = 1;
        Game_Var(self, VAR_atk_x) = x;
        // The current y is kept, bob included, not the rest height in temp_y.
        Game_Var(self, VAR_atk_y) = Game_Y(self);
    }
    GameValue& coolDown = Game_Var(self, VAR_attack_interval);
    // Counted down after the test above, so a cooldown of 200 at a slow_speed of 1 lets the next
    // attack be set on the 201st idle step. The last subtraction may pass 0, hence the test for 0
    // or less.
    if (coolDown > 0) coolDown -= Game_Global(VAR_slow_speed);
}

// Runs one attacking step. The bob's phase and temp_x are not touched here, so the body hangs
// where the attack found it and only the tremble moves it.
void Attack(CInstance* self, CInstance* other, const ColumnRaiser& raiser)
{
    const GameValue& slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_attack_round) += GameValue(RAISER_TREMBLE_RATE) * slow;
    GameValue& span = Game_Var(self, VAR_attack_span);
    // The tremble swells to its full width over about 50 steps instead of starting with a jerk.
    if (span < 1) span += RAISER_TREMBLE_GROWTH;
    // Tested before the count grows, while the column is tested after it: at a slow_speed of 1 the
    // cry comes on the second attacking step and the column on the 60th.
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_attack_count), RAISER_CRY_AT))
        Game_Sound(self, other, RAISER_CRY);
    Game_SetBuiltin(self, BV_sprite_index, raiser.attackLook);
    Game_Var(self, VAR_attack_count) += slow;
    if (EnemyGround_Reached(self, other, Game_Var(self, VAR_attack_count), COLUMN_RAISER_COLUMN_AT))
        raiser.column(self, other);
    // The column's test stands ahead of this reset, so an endAt of exactly 60 still raises it;
    // with a smaller one the count would go back to 0 before reaching it.
    if (Game_Var(self, VAR_attack_count) >= raiser.endAt)
    {
        Game_Var(self, VAR_attack_count) = 0;
        // With the span at 0 the tremble drops out of Place at once, so attack_round can keep its
        // phase for the next attack.
        Game_Var(self, VAR_attack_span) = 0;
        Game_Var(self, VAR_attack_on) = 0;
        Game_Var(self, VAR_attack_interval) = RAISER_COOL_DOWN;
        Game_SetBuiltin(self, BV_sprite_index, raiser.idleLook);
        Game_Var(self, VAR_x_velo) = 0;
    }
    GameValue& shake = Game_Var(self, VAR_attack_shake);
    shake += slow;
    if (shake >= 1)
    {
        // The count is read after the reset above, so a shake that falls on the ending step is a
        // weak one.
        Game_Script(psl_Script_window_shake, self, other,
                    Game_Var(self, VAR_attack_count) < COLUMN_RAISER_COLUMN_AT ? RAISER_SHAKE_WEAK
                                                                               : RAISER_SHAKE_STRONG);
        Game_Var(self, VAR_attack_shake) = RAISER_SHAKE_RESTART;
    }
    // Also runs on the step that ends the attack, when attack_on and attack_count are already 0.
    if (raiser.afterAttackStep) raiser.afterAttackStep(self, other);
}

// Sets x and y from the rest point plus offsets: up to 48 pixels of bob in height, and up to 6 of
// tremble each way scaled by the span, so at most 3 at a span of 0.5. The sine and cosine run at
// different rates, which makes the path look irregular.
void Place(CInstance* self, CInstance* other)
{
    const GameValue h = Game_Var(self, VAR_huwahuwa_round), a = Game_Var(self, VAR_attack_round);
    const GameValue span = Game_Var(self, VAR_attack_span);
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) +
                        Game_Sin360(self, other, h * 2.5) * RAISER_BOB * Game_Cos360(self, other, h * 1.5) +
                        Game_Sin360(self, other, a * 2.5) * RAISER_TREMBLE *
                            Game_Cos360(self, other, a * 1.5) * span);
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) + Game_Cos360(self, other, a * 2) * RAISER_TREMBLE *
                                                     Game_Sin360(self, other, a * 3.5) * span);
}
} // namespace

void ColumnRaiser_Create(CInstance* self, CInstance* other, const ColumnRaiser& raiser)
{
    Stage2_SetRecord(self, other, RAISER_STATS);
    Game_Var(self, VAR_frame_on) = 0;
    Stage2_SetCollisionMap(self, other);
    Game_SetStartValues(self, other, RAISER_REST_VALUES);
    // With no first cooldown nothing is drawn from the random numbers, and an attack can be set on
    // the first idle step.
    Game_Var(self, VAR_attack_interval) =
        raiser.firstCoolDownMost ? Game_Call(self, other, FN_random_range, 0, raiser.firstCoolDownMost)
                                 : GameValue(0);
    Game_SetStartValues(self, other, RAISER_TRAIL_VALUES);
}

void ColumnRaiser_Step(CInstance* self, CInstance* other, const ColumnRaiser& raiser)
{
    // When the head returns false nothing else runs in this step, the afterimages' record
    // included.
    if (!Stage2_StepHead(self, other, RAISER_HEAD)) return;
    if (Game_Var(self, VAR_frame_on))
    {
        if (Game_Var(self, VAR_attack_on))
            Attack(self, other, raiser);
        else
            Idle(self, other, raiser);
        // Has to follow both states, since Idle leaves x on the bare rest point.
        Place(self, other);
    }
    Boss_RecordAfterImages(self, other);
}

void ColumnRaiser_Draw(CInstance* self, CInstance* other, const ColumnRaiser& raiser)
{
    Stage2_Draw(self, other, RAISER_GRAZE, raiser.underBody);
}
