// The fifth stage's switch orb: touched by the player it flips the stage's gate state
// (`w_or_b`) between 0 and 1, locks itself until the player has left it, and turns half a
// revolution to show the new state; every orb follows the state, whoever switched it. An orb
// with `nonstop` keeps working once a time stop has run 40 steps: a switch made then is written
// as the pending value (2 or 3) that the gates ignore until time runs again.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// The states of `w_or_b`: two settled ones and the two written during a time stop.
constexpr int STATE_0 = 0, STATE_1 = 1, PENDING_0 = 2, PENDING_1 = 3;

constexpr int NONSTOP_SPRITE = 809;
constexpr int NONSTOP_GLOW_SPRITE = 810;
constexpr int SWITCH_SOUND = 64, SWITCH_SOUND_2 = 72;
// A nonstop orb waits this long into a time stop before it works.
constexpr int NONSTOP_WAKE_STEPS = 40;
// How far outside the view the orb still works.
constexpr int WORK_MARGIN_X = 320, WORK_MARGIN_Y = 180;
// A crouching or sliding player this far below the orb passes under it.
constexpr int PASS_UNDER_DEPTH = 12;
constexpr int TOUCH_RADIUS = 12, RELEASE_RADIUS = 16;
constexpr int LOCK_STEPS = 20;
constexpr int TURN_STEPS = 10;
constexpr int TURN_DEGREES_PER_STEP = 18;
constexpr int RING_STEPS = 60;
constexpr double RING_RADIUS = 12, RING_GROWTH = 0.25;
constexpr int WHITE = 16777215;
constexpr int BM_NORMAL = 0, BM_ADD = 1;
constexpr double GLOW_ALPHA = 0.75, GLOW_PULSE = 0.25;
constexpr int GLOW_RATE = 5;
constexpr int TIME_STOP_SHADER = 1;
constexpr int NOONE = -4;

bool PlayerTimeStop()
{
    return Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
}

bool PlayerWithin(CInstance* self, CInstance* other, int radius)
{
    return Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self), radius,
                     Game_Object(OBJ_player), false, false) != NOONE;
}

// Whether the player passes under the orb crouching or sliding.
bool PassingUnder(CInstance* self)
{
    if (!Game_FirstVarOr(OBJ_player, VAR_crouchdown, 0).Bool() &&
        !Game_FirstVarOr(OBJ_player, VAR_sliding, 0).Bool())
        return false;
    return Player_Y() >= Game_Y(self) + PASS_UNDER_DEPTH;
}

void Switch(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_switch_on) = 1;
    Game_Var(self, VAR_rot) = 1;
    const bool stopped = PlayerTimeStop();
    GameValue& shown = Game_Var(self, VAR_w_or_b_switch);
    if (shown != STATE_0)
    {
        shown = STATE_0;
        Game_Global(VAR_w_or_b) = stopped ? PENDING_0 : STATE_0;
    }
    else
    {
        shown = STATE_1;
        Game_Global(VAR_w_or_b) = stopped ? PENDING_1 : STATE_1;
    }
    Game_Sound(self, other, SWITCH_SOUND);
    Game_Sound(self, other, SWITCH_SOUND_2);
}

void Follow(CInstance* self)
{
    const GameValue state = Game_Global(VAR_w_or_b);
    GameValue& shown = Game_Var(self, VAR_w_or_b_switch);
    if ((state == STATE_0 || state == STATE_1) && state != shown)
    {
        shown = state;
        Game_Var(self, VAR_rot) = 1;
    }
    if (state == PENDING_0 && shown != STATE_0)
    {
        shown = STATE_0;
        Game_Var(self, VAR_rot) = 1;
    }
    if (state == PENDING_1 && shown != STATE_1)
    {
        shown = STATE_1;
        Game_Var(self, VAR_rot) = 1;
    }
}
} // namespace

void psl_Object_w_or_b_ob_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_w_or_b_switch) = Game_Global(VAR_w_or_b);
    Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_w_or_b_switch));
    Game_Var(self, VAR_switch_interval) = 0;
    Game_Var(self, VAR_switch_on) = 0;
    Game_Var(self, VAR_on_off_rot) = 0;
    Game_Var(self, VAR_rot) = 0;
    Game_Var(self, VAR_effect_ring) = 0;
    Game_Var(self, VAR_nonstop) = 0;
}

GAME_PRECREATE_INHERITED(w_or_b_ob)

void psl_Object_w_or_b_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_speed, 0);
    const bool nonstop = Game_Var(self, VAR_nonstop).Bool();
    if (nonstop) Game_SetBuiltin(self, BV_sprite_index, NONSTOP_SPRITE);
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (nonstop)
    {
        if (PlayerTimeStop() && Game_FirstVarOr(OBJ_player, VAR_pause_ivent_count, 0) < NONSTOP_WAKE_STEPS)
            return;
    }
    else if (Game_Script(psl_Script_theworld, self, other))
        return;
    if (Game_Script(psl_Script_frameout, self, other, WORK_MARGIN_X, WORK_MARGIN_Y)) return;

    const bool under = PassingUnder(self);
    const GameValue slow = Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_switch_on))
    {
        Game_Var(self, VAR_switch_interval) += slow;
        if (Game_Var(self, VAR_switch_interval) >= LOCK_STEPS)
        {
            if (!PlayerWithin(self, other, RELEASE_RADIUS) || under)
            {
                Game_Var(self, VAR_switch_interval) = 0;
                Game_Var(self, VAR_switch_on) = 0;
            }
        }
    }
    else if (!under && PlayerWithin(self, other, TOUCH_RADIUS))
        Switch(self, other);

    if (!PlayerTimeStop())
    {
        GameValue& state = Game_Global(VAR_w_or_b);
        if (state == PENDING_1) state = STATE_1;
        if (state == PENDING_0) state = STATE_0;
    }

    if (Game_Var(self, VAR_rot))
    {
        Game_Var(self, VAR_on_off_rot) += slow;
        if (Game_Var(self, VAR_on_off_rot) >= TURN_STEPS)
        {
            Game_Var(self, VAR_on_off_rot) = 0;
            Game_Var(self, VAR_rot) = 0;
            Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_w_or_b_switch));
        }
    }
    Game_SetBuiltin(self, BV_image_angle, GameValue(TURN_DEGREES_PER_STEP) * Game_Var(self, VAR_on_off_rot));

    Follow(self);

    Game_Var(self, VAR_effect_ring) += slow;
    if (Game_Var(self, VAR_effect_ring) >= RING_STEPS) Game_Var(self, VAR_effect_ring) = 0;
}

void psl_Object_w_or_b_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const bool nonstop = Game_Var(self, VAR_nonstop).Bool();
    if (!nonstop && PlayerTimeStop()) Game_Call(self, other, FN_shader_set, TIME_STOP_SHADER);

    const GameValue shown = Game_Var(self, VAR_w_or_b_switch);
    const GameValue ring = (shown == STATE_0 || shown == PENDING_0)
                               ? Game_Call(self, other, FN_make_colour_rgb, 100, 188, 255)
                               : Game_Call(self, other, FN_make_colour_rgb, 255, 82, 82);
    Game_Call(self, other, FN_draw_set_colour, ring);
    const GameValue phase = Game_Var(self, VAR_effect_ring);
    Game_Call(self, other, FN_draw_set_alpha, GameValue(1) - phase / GameValue(RING_STEPS));
    Game_Call(self, other, FN_draw_circle, Game_X(self) - GameValue(1), Game_Y(self) - GameValue(1),
              GameValue(RING_RADIUS) + phase * GameValue(RING_GROWTH), true);
    Game_Call(self, other, FN_draw_set_colour, WHITE);
    Game_Call(self, other, FN_draw_set_alpha, 1);

    if (nonstop)
    {
        Game_Call(self, other, FN_gpu_set_blendmode, BM_ADD);
        const GameValue clock = Game_FirstVarOr(OBJ_stage_task, VAR_count, 0);
        const GameValue pulse = Game_Script(psl_Script_sin360, self, other, GameValue(GLOW_RATE) * clock);
        Game_Call(self, other, FN_draw_sprite_ext, NONSTOP_GLOW_SPRITE, 0, Game_X(self), Game_Y(self), 1, 1,
                  0, WHITE, GameValue(GLOW_ALPHA) + GameValue(GLOW_PULSE) * pulse);
        Game_Call(self, other, FN_gpu_set_blendmode, BM_NORMAL);
    }
    Game_Call(self, other, FN_draw_self);
    if (!nonstop && PlayerTimeStop()) Game_Call(self, other, FN_shader_reset);
}
