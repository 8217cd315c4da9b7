// Knives in the scenery: the stuck knife, which backs out of the wall until its tip is free,
// wobbles, rests, and on the player's call pulls out, turns and flies back to be picked up;
// and the falling knife, which pops up, spins and falls until it is below the view.
#include <numbers>

#include "game/runtime/Game_StartValues.h"
#include "game/shapes/GameConstants.h"
#include "game/shapes/KnifeLook.h"
#include "game/shapes/SoundRequests.h"

namespace
{
// Degrees to radians, exactly.
constexpr double STUCK_RADIANS = std::numbers::pi / 180;
// Settling: at most 15 tries, backing off 3 pixels more each time, until the point 5 pixels
// ahead is free.
constexpr int SETTLE_TRIES = 15;
constexpr int SETTLE_BACK_OFF = 3;
constexpr int SETTLE_TIP = 5;
// The wobble: 10 steps of 45 degrees, its size a tenth of the steps left.
constexpr int WOBBLE_STEPS = 10;
constexpr int WOBBLE_TURN = 45;
constexpr double WOBBLE_SIZE = 0.1;
// The call-back: 2 pixels a step out of the wall up to 10, 29 steps of turning by up to
// 9 degrees, then 12 pixels a step to a point 32 pixels above the player.
constexpr int UNPLUG_STEP = 2;
constexpr int UNPLUG_OUT = 10;
constexpr int TURN_STEPS = 30;
constexpr int TURN_RATE = 9;
constexpr int RETURN_SPEED = 12;
constexpr int RETURN_ABOVE_PLAYER = 32;
constexpr int PICK_UP_RADIUS = 5;
constexpr double RETURN_DEGREES = 57.324840764;
// A strike shakes the screen lightly unless it shakes more already.
constexpr double STRIKE_SHAKE = 0.5;
constexpr int STRIKE_FLASH_DEPTH = -10;
// The view test's margin on the right and bottom.
constexpr int STUCK_VIEW_INSET = 32;

// The falling knife: its spin of 9 degrees a step, and gravity.
constexpr int DROP_SPIN = 9;
constexpr double DROP_GRAVITY = 0.1;

constexpr GameStartValue STUCK_START_VALUES[] = {
    {VAR_collision_count, WOBBLE_STEPS},
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_KnifeCollisionMap},
    {VAR_dir, 0},
    {VAR_temp_x, 0},
    {VAR_temp_y, 0},
    {VAR_stop, 0},
    {VAR_destroy, 0},
    {VAR_back_mode, 0},
    {VAR_unplug, 0},
    {VAR_hom_rot, 0},
    {VAR_back_angle, 0},
};

void MoveTo(CInstance* self, const GameValue& x, const GameValue& y)
{
    Game_SetBuiltin(self, BV_x, x);
    Game_SetBuiltin(self, BV_y, y);
}

// Clears the knife's first entry in the player's list of stuck knives, when it is there. The
// list holds "" where a knife was picked up: such entries are passed over, as a text never
// equals an id.
void ForgetKnife(CInstance* self, CInstance* other)
{
    const int32_t player = Game_Object(OBJ_player);
    const GameValue list = Game_VarOf(player, VAR_knife_array);
    const GameValue id = Game_Builtin(self, BV_id);
    const GameValue length = Game_Call(self, other, FN_array_length_1d, list);
    for (GameValue k = 0; k < length; k += 1)
    {
        const GameValue entry = Game_Element(list, k.Int());
        if (entry.Text() || !(entry == id)) continue;
        Game_SetVarOn(player, VAR_knife_array, "", k.Int());
        return;
    }
}

// Settling: backs out along its line until the tip is free; none free drops it.
void Settle(CInstance* self, CInstance* other, const GameValue& fx, const GameValue& fy)
{
    if (Game_Var(self, VAR_stop) != 0) return;
    for (int i = 0; i < SETTLE_TRIES; ++i)
    {
        const int back = SETTLE_BACK_OFF * i;
        MoveTo(self, Game_X(self) - fx * back, Game_Y(self) - fy * back);
        if (!Game_Script(psl_Script_TestCollision, self, other, Game_X(self) + fx * SETTLE_TIP,
                         Game_Y(self) + fy * SETTLE_TIP))
        {
            Game_Var(self, VAR_temp_x) = Game_X(self);
            Game_Var(self, VAR_temp_y) = Game_Y(self);
            Game_Var(self, VAR_stop) = 1;
            break;
        }
    }
    if (Game_Var(self, VAR_stop) != 0) return;
    Game_Make(self, other, Game_X(self), Game_Y(self), Game_Builtin(self, BV_depth), OBJ_knife_drop_ob);
    Game_Call(self, other, FN_instance_destroy);
}

// The call-back: pulled out, turned towards the player, then flown back to it.
void CallBack(CInstance* self, CInstance* other, const GameValue& fx, const GameValue& fy)
{
    GameValue& unplug = Game_Var(self, VAR_unplug);
    GameValue& turning = Game_Var(self, VAR_hom_rot);
    if (unplug == 0) Game_RequestSound(VAR_loop_audio_1007);
    if (unplug < UNPLUG_OUT) unplug += UNPLUG_STEP;
    if (turning < TURN_STEPS)
        MoveTo(self, Game_Var(self, VAR_temp_x) - fx * unplug, Game_Var(self, VAR_temp_y) - fy * unplug);
    if (unplug >= UNPLUG_OUT)
    {
        turning += 1;
        Game_Var(self, VAR_back_angle) = Game_Builtin(self, BV_image_angle);
    }
    if (!(turning > 0)) return;
    const int32_t player = Game_Object(OBJ_player);
    const GameValue px = Game_BuiltinOf(player, BV_x);
    const GameValue py = Game_BuiltinOf(player, BV_y) - RETURN_ABOVE_PLAYER;
    if (turning < TURN_STEPS)
    {
        const GameValue toward =
            Game_Call(self, other, FN_arctan2, px - Game_X(self), py - Game_Y(self)) * RETURN_DEGREES;
        const GameValue scale = Game_Builtin(self, BV_image_xscale);
        const GameValue angle = Game_Builtin(self, BV_image_angle);
        if (scale == -1)
            Game_SetBuiltin(self, BV_image_angle,
                            Game_Script(psl_Script_homing360, self, other, angle, toward - 90, TURN_RATE));
        if (scale == 1)
            Game_SetBuiltin(self, BV_image_angle,
                            Game_Script(psl_Script_homing360, self, other, angle, toward + 90, TURN_RATE));
        return;
    }
    const GameValue from =
        Game_Call(self, other, FN_arctan2, Game_X(self) - px, Game_Y(self) - py) * RETURN_DEGREES;
    MoveTo(self, Game_X(self) - Game_Script(psl_Script_sin360, self, other, from) * RETURN_SPEED,
           Game_Y(self) - Game_Script(psl_Script_cos360, self, other, from) * RETURN_SPEED);
}
} // namespace

void psl_Object_knife_stop_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, STUCK_START_VALUES);
    Game_RequestSound(VAR_loop_audio_1006);
    // Without the camera controller there is no shake to raise.
    const GameValue shake = Game_FirstVarOr(OBJ_scroll, VAR_vertical_shake, 0);
    if (Game_Call(self, other, FN_abs, shake) < 1)
        Game_SetVarOn(Game_Object(OBJ_scroll), VAR_vertical_shake, STRIKE_SHAKE);
    Game_Make(self, other, Game_X(self), Game_Y(self), STRIKE_FLASH_DEPTH, OBJ_knife_stick_ob);
    Game_TakeUpgradedKnifeLook(self);
}

GAME_PRECREATE_INHERITED(knife_stop_ob)

void psl_Object_knife_stop_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue dir = Game_Var(self, VAR_dir);
    const GameValue radians = (dir + 90) * STUCK_RADIANS;
    const GameValue fx = Game_Call(self, other, FN_sin, radians);
    const GameValue fy = Game_Call(self, other, FN_cos, radians);
    Settle(self, other, fx, fy);

    GameValue& wobble = Game_Var(self, VAR_collision_count);
    if (wobble > 0) wobble -= 1;
    const GameValue w =
        Game_Script(psl_Script_sin360, self, other, wobble * WOBBLE_TURN) * (wobble * WOBBLE_SIZE);
    GameValue& called = Game_Var(self, VAR_back_mode);
    if (called == 0)
    {
        const GameValue across = dir * STUCK_RADIANS;
        MoveTo(self, Game_Var(self, VAR_temp_x) + Game_Call(self, other, FN_sin, across) * w,
               Game_Var(self, VAR_temp_y) + Game_Call(self, other, FN_cos, across) * w);
    }
    if (called == 1 && (Game_Var(self, VAR_stop) == 0 || wobble >= 1)) called = 0;
    if (called == 1) CallBack(self, other, fx, fy);

    if (Game_Var(self, VAR_hom_rot) >= TURN_STEPS &&
        Game_Call(self, other, FN_collision_circle, Game_X(self), Game_Y(self), PICK_UP_RADIUS,
                  Game_Object(OBJ_player), 0, 1) != TARGET_NOONE)
    {
        Game_RequestSound(VAR_loop_audio_78);
        ForgetKnife(self, other);
        Game_Call(self, other, FN_instance_destroy);
        Game_Global(VAR_mp) += 1;
    }

    // The view test joins its four conditions so that all must hold, which no position does.
    const GameValue left = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0);
    const GameValue top = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0);
    if (Game_X(self) < left && Game_X(self) > left + GAME_VIEW_WIDTH - STUCK_VIEW_INSET &&
        Game_Y(self) < top && Game_Y(self) > top + GAME_VIEW_HEIGHT - STUCK_VIEW_INSET)
    {
        ForgetKnife(self, other);
        Game_Call(self, other, FN_instance_destroy);
    }
}

void psl_Object_knife_drop_ob_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_gravity_C) = Game_Call(self, other, FN_random_range, -4, -2);
    Game_Var(self, VAR_gravity_X) = Game_Call(self, other, FN_random_range, -0.5, 0.5);
    Game_TakeUpgradedKnifeLook(self);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_Var(self, VAR_rot_dir) =
        Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 1));
    Game_Var(self, VAR_rot_random) = Game_Call(self, other, FN_random_range, -2, 2);
}

GAME_PRECREATE_INHERITED(knife_drop_ob)

void psl_Object_knife_drop_ob_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other) || Game_Script(psl_Script_theworld, self, other))
        return;
    GameValue& fall = Game_Var(self, VAR_gravity_C);
    fall += DROP_GRAVITY;
    if (Game_Y(self) > Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) + GAME_VIEW_HEIGHT)
        Game_Call(self, other, FN_instance_destroy);
    MoveTo(self, Game_X(self) + Game_Var(self, VAR_gravity_X), Game_Y(self) + fall);
    const GameValue spin = GameValue(DROP_SPIN) + Game_Var(self, VAR_rot_random);
    const GameValue angle = Game_Builtin(self, BV_image_angle);
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_rot_dir) == 0 ? angle + spin : angle - spin);
}
