// The hovering shooter's bouncing shot: it sets off toward the player within 30 degrees,
// speeds up to 1.5 pixels a step, bounces off walls (tilted by their slope), grows from a
// narrow shape to full size, cycles its tint through white, red and purple and trails fading
// white after-images. It bursts into a red ring once its life of 250 to 400 steps has run out
// or it is hit, and goes when it is far off. It holds still only through a time stop's opening.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/SpawnedEnemyFrame.h"
#include "game/shapes/StepGate.h"
#include "game/shapes/WallBounce.h"

#include <cmath>

namespace
{
constexpr EnemyStats BOUNCER_STATS = {1, 2, 27, 2.5, "nekomata", 5.7, 6.2, ENEMY_OPEN};
constexpr int BOUNCER_SPREAD = 30;
constexpr int BOUNCER_LIFE_BASE = 250;
constexpr int BOUNCER_LIFE_SPREAD = 150;

GameValue BouncerHeading(CInstance* self, CInstance* other)
{
    const int32_t player = Game_Object(OBJ_player);
    return Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self),
                     Game_BuiltinOf(player, BV_x), Game_BuiltinOf(player, BV_y)) +
           GameValue(90) + Game_Call(self, other, FN_random_range, -BOUNCER_SPREAD, BOUNCER_SPREAD);
}
GameValue BouncerLife(CInstance* self, CInstance* other)
{
    return GameValue(BOUNCER_LIFE_BASE) + Game_Call(self, other, FN_random_range, 0, BOUNCER_LIFE_SPREAD);
}
GameValue BouncerFrame(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 2));
}

// The rows after the stats, up to the starting frame (`anim`), which the frame takes at once;
// then the rest. `des_anim` to `effect_count` but `move_speed`, `count` and the round rows are
// kept though nothing reads them; `anim` ends as the tint cycle's counter.
constexpr GameStartValue BOUNCER_START_VALUES[] = {
    {VAR_damage_flash, 0},
    {VAR_flash_count, 0},
    {VAR_dmage_shockwave, 0},
    {VAR_shockwave_count, 0},
    {VAR_atk_on, 0},
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0, GameStartKind::Computed, BouncerHeading},
    {VAR_des_anim, 0},
    {VAR_smoke_anim_count, 0},
    {VAR_move_speed, 0},
    {VAR_second_speed, 0},
    {VAR_effect_count, 0},
    {VAR_life, 0, GameStartKind::Computed, BouncerLife},
    {VAR_anim, 0, GameStartKind::Computed, BouncerFrame},
};
constexpr GameStartValue BOUNCER_LATE_START_VALUES[] = {
    {VAR_count, 0},
    {VAR_round_count, 0, GameStartKind::Computed, Game_StartRandomAngle},
    {VAR_round_len, 0},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_afterarray_xs, 0, GameStartKind::Array},
    {VAR_afterarray_ys, 0, GameStartKind::Array},
    {VAR_xscale, 0.25},
    {VAR_yscale, 0.5},
    {VAR_anim, 0},
};

// Far off it goes; its removal margins.
constexpr int BOUNCER_GONE_X = 320;
constexpr int BOUNCER_GONE_Y = 180;
constexpr int BOUNCER_HIDE_MARGIN = 128;
// The time stop holds it only while the stop's opening runs (its first 40 steps).
constexpr int BOUNCER_STOP_OPENING = 40;
// The speed, gained by a twentieth a slowed step up to 1.5.
constexpr double BOUNCER_TOP_SPEED = 1.5;
constexpr double BOUNCER_ACCELERATION = 0.05;
// The growth a step (not slowed) to full size.
constexpr double BOUNCER_XSCALE_GROWTH = 0.015;
constexpr double BOUNCER_YSCALE_GROWTH = 0.01;
// The tint cycle: half a step a step from 0 to 2; white, red at 1 and purple at 2.
constexpr double BOUNCER_TINT_RATE = 0.5;
constexpr int BOUNCER_TINT_LAST = 2;
constexpr int BOUNCER_WHITE = 16777215;
// The trail keeps 31 positions and scales; every third is drawn, fading by a fifteenth each.
constexpr int BOUNCER_TRAIL_LENGTH = 30;
constexpr int BOUNCER_TRAIL_GAP = 3;
constexpr double BOUNCER_TRAIL_FADE = 15;

// The pause, the transition, the death, the flash and shake, its own time-stop test, the slow
// motion and the removal far off (the Step goes on for this last step). False when a gate ends
// the Step.
bool BouncerStepFrame(CInstance* self, CInstance* other)
{
    if (Enemy_PauseGate(self, other) || Enemy_TransitionGate(self, other)) return false;
    if (Game_Var(self, VAR_enemy_hp) <= 0) Enemy_DieRing(self, other);
    Enemy_FlashAndShake(self);
    if (Game_FirstVarOr(OBJ_player, VAR_pause, 0) &&
        Game_FirstVarOr(OBJ_player, VAR_pause_ivent_count, 0) < BOUNCER_STOP_OPENING)
        return false;
    Game_Script(psl_Script_slow_motion, self, other);
    Game_StepGateLeftView(self, other, BOUNCER_GONE_X, BOUNCER_GONE_Y);
    return true;
}

void BouncerKeepTrail(CInstance* self, CInstance* other, GameVariable trail, const GameValue& now)
{
    Game_Var(self, trail) =
        Game_Script(psl_Script_array_shift, self, other, Game_Var(self, trail), 0, BOUNCER_TRAIL_LENGTH);
    Game_SetElement(Game_Var(self, trail), 0, now);
}

void BouncerBody(CInstance* self, CInstance* other, const GameValue& tint)
{
    Game_Call(self, other, FN_draw_sprite_ext, std::trunc(Game_Builtin(self, BV_sprite_index).Real()),
              std::trunc(Game_Builtin(self, BV_image_index).Real()),
              Game_X(self) + Game_Var(self, VAR_dmage_shockwave), Game_Y(self),
              Game_Builtin(self, BV_image_xscale), Game_Builtin(self, BV_image_yscale),
              Game_Builtin(self, BV_image_angle), tint, 1);
}
} // namespace

void psl_Object_QVenemy_0_91_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetStats(self, other, BOUNCER_STATS);
    Game_SetStartValues(self, other, BOUNCER_START_VALUES);
    Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_anim));
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetStartValues(self, other, BOUNCER_LATE_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_91)

void psl_Object_QVenemy_0_91_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!BouncerStepFrame(self, other)) return;
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_HeadingMove(self, other, Game_Var(self, VAR_set_dir), Game_Var(self, VAR_move_speed), slow);
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (speed < BOUNCER_TOP_SPEED) speed += GameValue(BOUNCER_ACCELERATION) * slow;
    GameValue& life = Game_Var(self, VAR_life);
    life -= slow;
    if (life < 0) Enemy_DieRing(self, other);
    Game_WallBounce(self, other);
    GameValue& xscale = Game_Var(self, VAR_xscale);
    if (xscale < 1) xscale += BOUNCER_XSCALE_GROWTH;
    GameValue& yscale = Game_Var(self, VAR_yscale);
    if (yscale < 1) yscale += BOUNCER_YSCALE_GROWTH;
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_xscale));
    Game_SetBuiltin(self, BV_image_yscale, Game_Var(self, VAR_yscale));
    GameValue& anim = Game_Var(self, VAR_anim);
    anim += BOUNCER_TINT_RATE;
    if (anim > BOUNCER_TINT_LAST) anim = 0;
    BouncerKeepTrail(self, other, VAR_afterarray_x, Game_X(self));
    BouncerKeepTrail(self, other, VAR_afterarray_y, Game_Y(self));
    BouncerKeepTrail(self, other, VAR_afterarray_xs, Game_Builtin(self, BV_image_xscale));
    BouncerKeepTrail(self, other, VAR_afterarray_ys, Game_Builtin(self, BV_image_yscale));
}

void psl_Object_QVenemy_0_91_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, BOUNCER_HIDE_MARGIN, BOUNCER_HIDE_MARGIN)) return;
    const GameValue sprite = Game_Builtin(self, BV_sprite_index);
    const GameValue xs = Game_Var(self, VAR_afterarray_x), ys = Game_Var(self, VAR_afterarray_y);
    const GameValue xscales = Game_Var(self, VAR_afterarray_xs), yscales = Game_Var(self, VAR_afterarray_ys);
    const GameValue length = Game_Call(self, other, FN_array_length_1d, xs);
    // Its trail: always white, frame 0; the alpha falls to nothing from the fifteenth entry.
    for (int i = 0; GameValue(i) < length; i += BOUNCER_TRAIL_GAP)
        Game_Call(self, other, FN_draw_sprite_ext, sprite, 0, Game_Element(xs, i), Game_Element(ys, i),
                  Game_Element(xscales, i), Game_Element(yscales, i), 0, BOUNCER_WHITE,
                  GameValue(1) - GameValue(i) / GameValue(BOUNCER_TRAIL_FADE));
    const GameValue cycle = Game_Call(self, other, FN_round, Game_Var(self, VAR_anim));
    GameValue tint = BOUNCER_WHITE;
    if (cycle == 1) tint = Game_Call(self, other, FN_make_colour_rgb, 255, 0, 39);
    if (cycle == 2) tint = Game_Call(self, other, FN_make_colour_rgb, 144, 0, 255);
    BouncerBody(self, other, tint);
    if (Game_Var(self, VAR_damage_flash))
    {
        Game_Call(self, other, FN_gpu_set_fog, true, BOUNCER_WHITE, 0, 1);
        BouncerBody(self, other, tint);
        Game_Call(self, other, FN_gpu_set_fog, false, BOUNCER_WHITE, 0, 0);
    }
}
