// The flame apparition of the flame boss: a body and a figure of 13 flame points round it that
// can fade in, spread into a wobbling chain trailing its movement, drift smoothly toward a
// target, and fold back into the boss, handing the visible body over to it. Its entrance runs
// on a timeline once the stage controller starts it. It fires nothing, never tests its hit
// points and never destroys itself; it hurts on contact and the weapons pass through it.
#include <cmath>

#include "game/shapes/BossFrame.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/HoverPoint.h"

namespace
{
constexpr EnemyStats APPARITION_STATS = {30, 0, 25, 1, "hitodama", 3, 5.2, ENEMY_CONTACT_ONLY};
constexpr int APPARITION_WHITE = 16777215;
constexpr int APPARITION_HIDE_MARGIN = 128;

// The flame points: their offsets from the body (set as `x`k, `y`k) and their body parts.
struct ApparitionPoint
{
    GameVariable x, y;
    double dx, dy;
    int part;
};
constexpr ApparitionPoint APPARITION_POINTS[] = {
    {VAR_x1, VAR_y1, 0, -24, 420},   {VAR_x2, VAR_y2, 0, -17, 420},   {VAR_x3, VAR_y3, 0, 8, 420},
    {VAR_x4, VAR_y4, -9, 13, 420},   {VAR_x5, VAR_y5, 9, 13, 420},    {VAR_x6, VAR_y6, 0, 22, 420},
    {VAR_x7, VAR_y7, 0, 29, 420},    {VAR_x8, VAR_y8, 0, 0, 420},     {VAR_x9, VAR_y9, -21, -7, 416},
    {VAR_x10, VAR_y10, 21, -7, 416}, {VAR_x11, VAR_y11, -29, 2, 416}, {VAR_x12, VAR_y12, 29, 2, 416},
    {VAR_x13, VAR_y13, 0, -10, 418},
};
constexpr int APPARITION_FLAME = 416;
// The trail: 14 positions of history, point k lagging at most k - 1 of them.
constexpr int APPARITION_TRAIL_LAST = 13;
// The bodies: dormant (with a shadow), then the two parts of the entrance's animation.
constexpr int APPARITION_DORMANT = 422;
constexpr int APPARITION_RISING = 440;
constexpr int APPARITION_RISEN = 461;
constexpr double APPARITION_BODY_PACE = 0.4;
constexpr double APPARITION_BODY_LAST = 10;
// The boss's body look it switches on at the boss's first appearance.
constexpr int APPARITION_BOSS_BODY = 439;
// The fade and the spread at the slow-motion rate.
constexpr double APPARITION_FADE = 0.1;
constexpr double APPARITION_SPREAD = 0.05;
// The drift: the wanted speed is this share of the distance, reached by these steps.
constexpr double APPARITION_DRIFT_SHARE = 0.02;
constexpr double APPARITION_DRIFT_STEP_X = 0.1;
constexpr double APPARITION_DRIFT_STEP_Y = 0.05;
// The entrance's timeline.
constexpr int APPARITION_WAKE_AT = 20;
constexpr int APPARITION_SPREAD_AT = 65;
constexpr int APPARITION_SINK_AT = 50;
constexpr int APPARITION_BACK_AT = 115;
constexpr int APPARITION_CLOSE_AT = 165;
constexpr int APPARITION_SINK = 64;
constexpr int APPARITION_SPREAD_SOUND = 136;

constexpr GameStartValue APPARITION_START_VALUES[] = {
    {VAR_anim, 0},
    {VAR_anim2, 0},
    {VAR_anim3, 0},
    {VAR_anim_number, 0},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_span, 0},
    {VAR_span_on, 0},
    {VAR_array_span, 0},
    {VAR_total_alpha, 0},
    {VAR_hontai_on, 1},
    {VAR_free_move, 0},
    {VAR_move_dis_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_move_dis_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_dis_space_x, 0},
    {VAR_move_x, 0},
    {VAR_move_y, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_hontai_back, 0},
    {VAR_move_on, 0},
    {VAR_move_count, 0},
    {VAR_move_start, 0},
    {VAR_gray, 0.1},
};

int32_t ApparitionBoss()
{
    return Game_Object(OBJ_QVenemy_0_46);
}

// The flames fade in, spread and trail while `span_on` holds, and close, fold and fade after;
// the first fading step back at the boss hands the body over to it.
void ApparitionSpread(CInstance* self, const GameValue& slow)
{
    GameValue& alpha = Game_Var(self, VAR_total_alpha);
    GameValue& span = Game_Var(self, VAR_span);
    GameValue& trail = Game_Var(self, VAR_array_span);
    if (Game_Var(self, VAR_span_on).Bool())
    {
        if (alpha < 1)
            alpha += GameValue(APPARITION_FADE) * slow;
        else if (span < 1)
            span += GameValue(APPARITION_SPREAD) * slow;
        else if (trail < APPARITION_TRAIL_LAST)
            trail += 1;
        return;
    }
    if (trail > 0)
        trail -= 1;
    else if (span > 0)
        span -= GameValue(APPARITION_SPREAD) * slow;
    else if (alpha > 0)
    {
        const int32_t boss = ApparitionBoss();
        if (Game_Var(self, VAR_hontai_back).Bool() && !Game_FirstVarOr(boss, VAR_hontai_on, 0).Bool())
        {
            Game_Var(self, VAR_hontai_on) = 0;
            Game_SetVarOn(boss, VAR_hontai_on, 1);
            if (!Game_FirstVarOr(boss, VAR_appearance, 0).Bool())
            {
                Game_SetVarOn(boss, VAR_appearance, 1);
                Game_SetVarOn(boss, VAR_sprite_anim, APPARITION_BOSS_BODY);
            }
        }
        Game_Var(self, VAR_total_alpha) -= GameValue(APPARITION_FADE) * slow;
    }
}

// One axis of the drift: the speed steps toward 2 % of the way to the target, and takes it
// once within reach.
void ApparitionDrift(CInstance* self, CInstance* other, GameVariable speed, const GameValue& target,
                     GameVariable from, double step)
{
    HoverPoint_Approach(self, other, Game_Var(self, speed),
                        (target - Game_Var(self, from)) * APPARITION_DRIFT_SHARE, step, false);
}

void ApparitionTimeline(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_move_count);
    count += 1;
    if (count == GameValue(APPARITION_WAKE_AT))
    {
        Game_Var(self, VAR_move_start) = 1;
        Game_Var(self, VAR_anim) = 0;
    }
    if (count == GameValue(APPARITION_SPREAD_AT))
    {
        Game_Var(self, VAR_span_on) = 1;
        Game_Sound(self, other, APPARITION_SPREAD_SOUND);
    }
    if (count == GameValue(APPARITION_SINK_AT)) Game_Var(self, VAR_move_dis_y) += APPARITION_SINK;
    if (count == GameValue(APPARITION_BACK_AT)) Game_Var(self, VAR_hontai_back) = 1;
    if (count == GameValue(APPARITION_CLOSE_AT)) Game_Var(self, VAR_span_on) = 0;
}

void ApparitionBodyAnimation(CInstance* self)
{
    if (Game_Var(self, VAR_anim_number) == GameValue(0))
    {
        Game_Var(self, VAR_anim2) += APPARITION_BODY_PACE;
        if (Game_Var(self, VAR_anim2) >= APPARITION_BODY_LAST)
        {
            Game_Var(self, VAR_anim2) = APPARITION_BODY_LAST;
            Game_Var(self, VAR_anim_number) = 1;
        }
    }
    if (Game_Var(self, VAR_anim_number) == GameValue(1))
    {
        Game_Var(self, VAR_anim3) += APPARITION_BODY_PACE;
        if (Game_Var(self, VAR_anim3) >= APPARITION_BODY_LAST)
            Game_Var(self, VAR_anim3) = APPARITION_BODY_LAST;
    }
}

GameValue ApparitionWhole(const GameValue& v)
{
    return std::trunc(v.Real());
}

void ApparitionSprite(CInstance* self, CInstance* other, int sprite, const GameValue& frame,
                      const GameValue& x, const GameValue& y, const GameValue& colour, const GameValue& alpha)
{
    Game_Call(self, other, FN_draw_sprite_ext, sprite, frame, x, y, 1, 1, 0, colour, alpha);
}

// The flames and their figure's parts, each at its lagging place in the history, wobbling with
// the spread.
void ApparitionDrawFlames(CInstance* self, CInstance* other)
{
    const GameValue id = Game_Builtin(self, BV_id);
    const GameValue anim = Game_Var(self, VAR_anim);
    const GameValue span = Game_Var(self, VAR_span);
    const GameValue alpha = Game_Var(self, VAR_total_alpha);
    int i = 0;
    for (const ApparitionPoint& point : APPARITION_POINTS)
    {
        const GameValue k = Game_Call(self, other, FN_string, i + 1);
        const GameValue px = Game_Call(self, other, FN_variable_instance_get, id, GameValue("x") + k);
        const GameValue py = Game_Call(self, other, FN_variable_instance_get, id, GameValue("y") + k);
        const int32_t lag = Game_Call(self, other, FN_min, i, Game_Var(self, VAR_array_span)).Int();
        const GameValue ax = Game_Element(Game_Var(self, VAR_afterarray_x), lag);
        const GameValue ay = Game_Element(Game_Var(self, VAR_afterarray_y), lag);
        const GameValue r = Game_Sin360(self, other, anim * 3 + 60 * i) * 20 * span;
        const GameValue fx = ax + px + Game_Sin360(self, other, anim * 5 + 30 * i) * r;
        const GameValue fy = ay + py + Game_Cos360(self, other, anim * 10 + 30 * i) * r;
        const GameValue frame = ApparitionWhole(anim * 0.5 + 3 * i);
        ApparitionSprite(self, other, APPARITION_FLAME, frame, fx, fy, APPARITION_WHITE, alpha);
        ApparitionSprite(self, other, point.part, frame, fx, fy, APPARITION_WHITE,
                         (GameValue(1) - span) * alpha);
        ++i;
    }
}

void ApparitionDrawBody(CInstance* self, CInstance* other)
{
    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue opacity = GameValue(1) - Game_Var(self, VAR_total_alpha);
    if (Game_Var(self, VAR_move_start).Bool())
    {
        if (Game_Var(self, VAR_anim_number) == GameValue(0))
            ApparitionSprite(self, other, APPARITION_RISING, ApparitionWhole(Game_Var(self, VAR_anim2)), x, y,
                             APPARITION_WHITE, opacity);
        if (Game_Var(self, VAR_anim_number) == GameValue(1))
            ApparitionSprite(self, other, APPARITION_RISEN, ApparitionWhole(Game_Var(self, VAR_anim3)), x, y,
                             APPARITION_WHITE, opacity);
        return;
    }
    // The dormant body's shadow shows left of the view's middle, fully from 100 pixels on.
    GameValue shade = (Game_FirstVarOr(OBJ_gauge, VAR_xx, 0) + 320 - x) * 0.01;
    if (shade < 0) shade = 0;
    if (shade > 1) shade = 1;
    const GameValue frame = ApparitionWhole(Game_Var(self, VAR_anim) * 0.3);
    ApparitionSprite(self, other, APPARITION_DORMANT, frame, x, y, APPARITION_WHITE, opacity);
    const GameValue colour = Game_Call(self, other, FN_make_colour_rgb, 25, 30, 34);
    Game_Call(self, other, FN_gpu_set_fog, true, colour, 0, 1);
    ApparitionSprite(self, other, APPARITION_DORMANT, frame, x, y, colour, shade);
    Game_Call(self, other, FN_gpu_set_fog, false, APPARITION_WHITE, 0, 0);
}
} // namespace

void psl_Object_QVenemy_0_47_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, APPARITION_STATS, {});
    for (const ApparitionPoint& point : APPARITION_POINTS)
    {
        Game_Var(self, point.x) = point.dx;
        Game_Var(self, point.y) = point.dy;
    }
    Game_SetStartValues(self, other, APPARITION_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_47)

void psl_Object_QVenemy_0_47_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other).Bool()) return;
    Game_SetBuiltin(self, BV_depth, 0);
    if (Game_Script(psl_Script_theworld, self, other).Bool()) return;
    Game_Var(self, VAR_anim) += 1;
    Boss_RecordHistory(self, other, VAR_afterarray_x, Game_X(self), APPARITION_TRAIL_LAST);
    Boss_RecordHistory(self, other, VAR_afterarray_y, Game_Y(self), APPARITION_TRAIL_LAST);
    const GameValue slow = Game_Global(VAR_slow_speed);
    ApparitionSpread(self, slow);

    const int32_t boss = ApparitionBoss();
    if (Game_Var(self, VAR_hontai_back).Bool())
    {
        Game_Var(self, VAR_move_dis_x) = Game_BuiltinOf(boss, BV_x);
        Game_Var(self, VAR_move_dis_y) = Game_BuiltinOf(boss, BV_y);
    }
    ApparitionDrift(self, other, VAR_move_x, Game_Var(self, VAR_dis_space_x) + Game_Var(self, VAR_move_dis_x),
                    VAR_temp_x, APPARITION_DRIFT_STEP_X);
    ApparitionDrift(self, other, VAR_move_y, Game_Var(self, VAR_move_dis_y), VAR_temp_y,
                    APPARITION_DRIFT_STEP_Y);
    Game_Var(self, VAR_temp_x) += Game_Var(self, VAR_move_x) * slow;
    Game_Var(self, VAR_temp_y) += Game_Var(self, VAR_move_y) * slow;
    GameValue pullX = 0, pullY = 0;
    if (Game_Var(self, VAR_hontai_back).Bool())
    {
        const GameValue loose = GameValue(1) - Game_Var(self, VAR_span);
        pullX = (Game_BuiltinOf(boss, BV_x) - Game_Var(self, VAR_temp_x)) * loose;
        pullY = (Game_BuiltinOf(boss, BV_y) - Game_Var(self, VAR_temp_y)) * loose;
    }
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_temp_x) + pullX);
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_temp_y) + pullY);

    if (Game_Var(self, VAR_move_on).Bool()) ApparitionTimeline(self, other);
    if (Game_Var(self, VAR_move_start).Bool()) ApparitionBodyAnimation(self);
}

void psl_Object_QVenemy_0_47_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, APPARITION_HIDE_MARGIN, APPARITION_HIDE_MARGIN).Bool())
        return;
    ApparitionDrawFlames(self, other);
    if (Game_Var(self, VAR_hontai_on).Bool()) ApparitionDrawBody(self, other);
}

// Present and empty: destroying it runs nothing of its own.
void psl_Object_QVenemy_0_47_Destroy_0(CInstance*, CInstance*)
{
    GameFrame frame;
}
