// The poison hazards: a rising cloud, a gas bomb that lands and lets out six of them, a fixed
// cloud, and a drifting puff. None has an enemy record, none is hit or hurts; their one effect
// is the poison touch on the player's time powers, which the clouds keep applying while time is
// stopped (the bomb does nothing then).
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/PoisonTouch.h"
#include "game/shapes/StepGate.h"

namespace
{
constexpr int POISON_RED = 255;

// ---- The rising cloud ----
// It harms for its first 90 steps, fades from 100 by a twentieth a step and is gone at 120.
constexpr int CLOUD_HARM_STEPS = 90;
constexpr int CLOUD_FADE_FROM = 100;
constexpr double CLOUD_FADE_STEP = 0.05;
constexpr int CLOUD_LIFE = 120;

// ---- The gas bomb ----
constexpr double BOMB_THROW = -2;
constexpr double BOMB_PULL = 0.1;
constexpr int BOMB_FRAME_MARGIN_X = 320;
constexpr int BOMB_FRAME_MARGIN_Y = 180;
// The ground is tested this far below it; landing sounds and shakes.
constexpr int BOMB_GROUND_BELOW = 16;
constexpr int BOMB_LAND_SOUND = 18;
constexpr int BOMB_LAND_SHAKE = 2;
// A cloud each time the timer reaches 1, which then starts again at -4; six clouds in all,
// placed around the landing point by the clouds' count.
constexpr int BOMB_RELEASE_AT = 1;
constexpr int BOMB_RELEASE_RESTART = -4;
constexpr int BOMB_LAST_CLOUD = 5;
constexpr int BOMB_CLOUD_TURN_X = 45;
constexpr int BOMB_CLOUD_TURN_Y = 90;
constexpr int BOMB_CLOUD_REACH_X = 10;
constexpr int BOMB_CLOUD_REACH_Y = 15;

// ---- The drifting puff ----
constexpr double PUFF_SPEED = 5;
constexpr double PUFF_SLOWEST = 0.5;
constexpr double PUFF_SLOW_DOWN = 0.2;
constexpr double PUFF_GROWTH = 0.05;
constexpr int PUFF_HARM_STEPS = 120;
constexpr int PUFF_FADE_FROM = 120;
constexpr int PUFF_FADE_STEPS = 60;
constexpr int PUFF_LIFE = 180;
constexpr int PUFF_FRAME_MARGIN_X = 320;
constexpr int PUFF_FRAME_MARGIN_Y = 180;
// Its animation is over on its last frame.
constexpr double PUFF_LAST_FRAME = 0.5;

GameValue SlowSpeed()
{
    return Game_Global(VAR_slow_speed);
}

constexpr GameStartValue BOMB_START_VALUES[] = {
    {VAR_gravity_C, BOMB_THROW},
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_bomb_on, 0},
    {VAR_bomb_count, 0},
    {VAR_bomb_count2, 0},
};
constexpr GameStartValue PUFF_START_VALUES[] = {
    {VAR_set_dir, 0},
    {VAR_set_speed, PUFF_SPEED},
    {VAR_scale, 0},
    {VAR_count, 0},
};
} // namespace

void psl_Object_QVpoison_0_00_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_count) = 0;
    Game_SetBuiltin(self, BV_image_blend, POISON_RED);
}

GAME_PRECREATE_INHERITED(QVpoison_0_00)

void psl_Object_QVpoison_0_00_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    Game_Script(psl_Script_slow_motion, self, other);
    GameValue& count = Game_Var(self, VAR_count);
    if (count < CLOUD_HARM_STEPS) Poison_Touch(self, other);
    if (Game_Script(psl_Script_theworld, self, other)) return;
    Game_SetBuiltin(self, BV_y, Game_Y(self) - SlowSpeed());
    count += SlowSpeed();
    if (count >= CLOUD_FADE_FROM)
        Game_SetBuiltin(self, BV_image_alpha, GameValue(1) - (count - CLOUD_FADE_FROM) * CLOUD_FADE_STEP);
    if (count >= CLOUD_LIFE) Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_QVpoison_0_01_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, BOMB_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVpoison_0_01)

void psl_Object_QVpoison_0_01_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Game_StepGate(self, other)) return;
    // Leaving the view removes it, but this step still runs to its end.
    Game_StepGateLeftView(self, other, BOMB_FRAME_MARGIN_X, BOMB_FRAME_MARGIN_Y);

    if (Game_Var(self, VAR_bomb_on) == 0)
    {
        GameValue& fall = Game_Var(self, VAR_gravity_C);
        fall += SlowSpeed() * BOMB_PULL;
        Game_SetBuiltin(self, BV_y, Game_Y(self) + fall * SlowSpeed());
        if (Game_Script(psl_Script_TestCollision, self, other, Game_X(self),
                        Game_Y(self) + BOMB_GROUND_BELOW))
        {
            Game_Var(self, VAR_bomb_on) = 1;
            Game_Sound(self, other, BOMB_LAND_SOUND);
            Game_Script(psl_Script_window_shake, self, other, BOMB_LAND_SHAKE);
        }
        return;
    }

    GameValue& timer = Game_Var(self, VAR_bomb_count);
    timer += SlowSpeed();
    Game_SetBuiltin(self, BV_image_alpha, 0);
    if (timer >= BOMB_RELEASE_AT)
    {
        const GameValue released = Game_Var(self, VAR_bomb_count2);
        const GameValue x =
            Game_X(self) +
            Game_Script(psl_Script_sin360, self, other, released * BOMB_CLOUD_TURN_X) * BOMB_CLOUD_REACH_X;
        const GameValue y =
            Game_Y(self) +
            Game_Script(psl_Script_cos360, self, other, released * BOMB_CLOUD_TURN_Y) * BOMB_CLOUD_REACH_Y;
        Game_Make(self, other, x, y, 0, OBJ_QVpoison_0_00);
        Game_Var(self, VAR_bomb_count) = BOMB_RELEASE_RESTART;
        Game_Var(self, VAR_bomb_count2) += 1;
    }
    if (Game_Var(self, VAR_bomb_count2) > BOMB_LAST_CLOUD) Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_QVpoison_0_02_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_blend, POISON_RED);
}

GAME_PRECREATE_INHERITED(QVpoison_0_02)

void psl_Object_QVpoison_0_02_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    Game_Script(psl_Script_slow_motion, self, other);
    Poison_Touch(self, other);
    // Called for its hold on the animation in a time stop; the cloud does nothing else.
    Game_Script(psl_Script_theworld, self, other);
}

void psl_Object_QVpoison_0_03_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, PUFF_START_VALUES);
    Game_SetBuiltin(self, BV_image_blend, POISON_RED);
}

GAME_PRECREATE_INHERITED(QVpoison_0_03)

void psl_Object_QVpoison_0_03_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    Game_Script(psl_Script_slow_motion, self, other);
    if (Game_Var(self, VAR_count) < PUFF_HARM_STEPS) Poison_Touch(self, other);
    if (Game_Script(psl_Script_theworld, self, other)) return;
    Game_StepGateLeftView(self, other, PUFF_FRAME_MARGIN_X, PUFF_FRAME_MARGIN_Y);

    const GameValue dir = Game_Var(self, VAR_set_dir);
    GameValue& speed = Game_Var(self, VAR_set_speed);
    Game_SetBuiltin(self, BV_x,
                    Game_X(self) + Game_Script(psl_Script_sin360, self, other, dir) * speed * SlowSpeed());
    Game_SetBuiltin(self, BV_y,
                    Game_Y(self) + Game_Script(psl_Script_cos360, self, other, dir) * speed * SlowSpeed());
    if (speed > PUFF_SLOWEST) speed -= SlowSpeed() * PUFF_SLOW_DOWN;
    Game_SetBuiltin(self, BV_image_angle, dir);
    Game_SetBuiltin(self, BV_depth, Game_Builtin(self, BV_depth) + 1);
    if (Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - PUFF_LAST_FRAME)
        Game_Call(self, other, FN_instance_destroy);

    GameValue& scale = Game_Var(self, VAR_scale);
    if (scale < 1) scale += PUFF_GROWTH;
    Game_SetBuiltin(self, BV_image_xscale, scale);
    Game_SetBuiltin(self, BV_image_yscale, scale);

    GameValue& count = Game_Var(self, VAR_count);
    count += SlowSpeed();
    if (count >= PUFF_LIFE) Game_Call(self, other, FN_instance_destroy);
    if (count >= PUFF_FADE_FROM)
        Game_SetBuiltin(self, BV_image_alpha, GameValue(1) - (count - PUFF_FADE_FROM) / PUFF_FADE_STEPS);
}

void psl_Object_QVpoison_0_03_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
