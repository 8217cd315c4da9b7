// The hands of the clock-tower stage's great clock: they show the computer's local time, each
// step turning 0.1 degree toward the direction the current hour and minute give (so a new
// minute sweeps the minute hand over 60 steps), with their shadows, fittings and the hub over
// the pivot drawn from a 60-step animation cycle. Nothing pauses it.
#include <cmath>

#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr double UP = -180;
constexpr double HOUR_TURN = 30, HOUR_MINUTE_TURN = 0.5, MINUTE_TURN = 6;
constexpr double SWEEP = 0.1;
constexpr int DEPTH = 600;
constexpr int CYCLE = 60;
constexpr int HOUR_HAND = 780, MINUTE_HAND = 781, HUB = 782, FITTINGS = 783, SHADOWS = 785;
constexpr int HOUR_LAST = 29, MINUTE_LAST = 47, HUB_LAST = 27;
constexpr double HUB_RATE = 0.5;
constexpr double SHADOW_ALPHA = 0.5;
constexpr int WHITE = 16777215;

struct Targets
{
    GameValue hour, minute;
};

// The directions the current local hour and minute give, brought into 0 to 360.
Targets Now(CInstance* self, CInstance* other)
{
    const GameValue date = Game_Call(self, other, FN_date_current_datetime);
    const GameValue h = Game_Call(self, other, FN_date_get_hour, date);
    const GameValue m = Game_Call(self, other, FN_date_get_minute, date);
    return {Game_Script(psl_Script_dir360, self, other, GameValue(UP) - h * HOUR_TURN - m * HOUR_MINUTE_TURN),
            Game_Script(psl_Script_dir360, self, other, GameValue(UP) - m * MINUTE_TURN)};
}

// The frame of a layer: the cycle's value, held at the layer's last frame, truncated.
double FrameOf(const GameValue& value, int last)
{
    return value >= last ? last : std::trunc(value.Real());
}

void Fitting(CInstance* self, CInstance* other, int frame, const GameValue& dir, double distance)
{
    const GameValue x = Game_X(self) + Game_Script(psl_Script_sin360, self, other, dir) * distance;
    const GameValue y = Game_Y(self) + Game_Script(psl_Script_cos360, self, other, dir) * distance;
    Game_Call(self, other, FN_draw_sprite, FITTINGS, frame, x, y);
}
} // namespace

void psl_Object_stage03_hari_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const Targets now = Now(self, other);
    Game_Var(self, VAR_hh) = now.hour;
    Game_Var(self, VAR_mm) = now.minute;
    Game_Var(self, VAR_anim) = 0;
}

GAME_PRECREATE_INHERITED(stage03_hari_ob)

void psl_Object_stage03_hari_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const Targets now = Now(self, other);
    GameValue& hh = Game_Var(self, VAR_hh);
    hh = Game_Script(psl_Script_homing360, self, other, hh, now.hour, SWEEP);
    GameValue& mm = Game_Var(self, VAR_mm);
    mm = Game_Script(psl_Script_homing360, self, other, mm, now.minute, SWEEP);
    Game_SetBuiltin(self, BV_depth, DEPTH);
    GameValue& anim = Game_Var(self, VAR_anim);
    anim += 1;
    if (anim >= CYCLE) anim = 0;
}

void psl_Object_stage03_hari_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue x = Game_X(self), y = Game_Y(self);
    const GameValue anim = Game_Var(self, VAR_anim);
    const GameValue hh = Game_Var(self, VAR_hh), mm = Game_Var(self, VAR_mm);
    Game_Call(self, other, FN_draw_sprite_ext, SHADOWS, 1, x, y + 10, 1, 1, hh, WHITE, SHADOW_ALPHA);
    Game_Call(self, other, FN_draw_sprite_ext, SHADOWS, 2, x, y + 15, 1, 1, mm, WHITE, SHADOW_ALPHA);
    Game_Call(self, other, FN_draw_sprite_ext, SHADOWS, 0, x, y, 1, 1, 0, WHITE, SHADOW_ALPHA);
    Game_Call(self, other, FN_draw_sprite_ext, SHADOWS, 0, x, y + 16, 1, 1, 0, WHITE, SHADOW_ALPHA);
    Game_Call(self, other, FN_draw_sprite_ext, HOUR_HAND, FrameOf(anim, HOUR_LAST), x, y, 1, 1, hh, WHITE, 1);
    Fitting(self, other, 0, hh + 180, 31);
    Fitting(self, other, 1, hh, 53);
    Fitting(self, other, 2, hh, 27);
    Game_Call(self, other, FN_draw_sprite_ext, MINUTE_HAND, FrameOf(anim, MINUTE_LAST), x, y, 1, 1, mm, WHITE,
              1);
    Fitting(self, other, 0, mm + 180, 41);
    Fitting(self, other, 1, mm, 72);
    Game_Call(self, other, FN_draw_sprite, HUB, FrameOf(anim * HUB_RATE, HUB_LAST), x, y);
}

// The destroy and room-end events have no work of their own.
void psl_Object_stage03_hari_ob_Destroy_0(CInstance*, CInstance*)
{
    GameFrame frame;
}

void psl_Object_stage03_hari_ob_Other_5(CInstance*, CInstance*)
{
    GameFrame frame;
}
