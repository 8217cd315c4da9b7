// The robot's return once the engineer is back in. Pattern 0: it turns back along its arrival
// line, steers ever more sharply home to where it was made, slowing as it nears it, turns blue,
// fades into a reopened warp hole with a second ripple of blocks, and is gone when the hole has
// closed; the screen shakes every sixth step throughout. Pattern 1: it climbs straight up,
// faster up to 8 pixels a step, and is gone once its hum has faded above the view's top.
#include "game/objects/stage/TesviRobo.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr double RETURN_GROW = 0.02;
constexpr double RETURN_GAIN = 0.025;
constexpr double RETURN_SLOWING = 0.05;
constexpr double RETURN_STEER_FROM = 80;
constexpr double RETURN_STEER_GAIN = 0.05;
constexpr double RETURN_STEER_TOP = 5;
constexpr double RETURN_TURN_AT = 60;
constexpr double RETURN_HOME = 5;
constexpr double RETURN_FADE = 0.05;
constexpr double RETURN_HUM_DOWN = 0.02;
constexpr double RETURN_HUM_UP = 0.01;
constexpr double RETURN_CLIMB_GAIN = 0.05;
constexpr double RETURN_CLIMB_TOP = 8;
constexpr double RETURN_UP = 180;
constexpr double RETURN_VIEW_LINE = 64;

void ReturnMove(CInstance* self, CInstance* other)
{
    const GameValue dir = Game_Var(self, VAR_move_dir), speed = Game_Var(self, VAR_move_speed);
    Game_Var(self, VAR_temp_x) += Game_Sin360(self, other, dir) * speed;
    Game_Var(self, VAR_temp_y) += Game_Cos360(self, other, dir) * speed;
}

void ReturnGone(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_instance_destroy);
    Game_Call(self, other, FN_audio_stop_sound, ROBO_HUM);
}

void ReturnHome(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_back_count);
    GameValue& hole = Game_Var(self, VAR_warp_scale);
    GameValue& body = Game_Var(self, VAR_hontai_alpha);
    if (body > 0 && hole < 1) hole += GameValue(RETURN_GROW);
    GameValue& span = Game_Var(self, VAR_huwahuwa_span);
    if (span > 0) span -= GameValue(RETURN_GROW);
    GameValue& dir = Game_Var(self, VAR_move_dir);
    if (count == 1)
    {
        Game_Sound(self, other, ROBO_HOLE_OPENS);
        Game_Sound(self, other, ROBO_WHOOSH);
        dir -= 180;
        TesviRobo_Hum(self, other);
    }
    // Home is where the robot was made.
    const GameValue homeX = Game_Var(self, VAR_hole_x) - 4, homeY = Game_Var(self, VAR_hole_y) - 2;
    const GameValue d = Game_Call(self, other, FN_point_distance, Game_X(self), Game_Y(self), homeX, homeY);
    const GameValue bearing =
        Game_Call(self, other, FN_point_direction, Game_X(self), Game_Y(self), homeX, homeY) + 90;
    GameValue& speed = Game_Var(self, VAR_move_speed);
    const GameValue wanted = d * RETURN_SLOWING;
    if (wanted > speed) speed += GameValue(RETURN_GAIN);
    if (speed > wanted) speed = wanted;
    if (count >= RETURN_STEER_FROM)
    {
        GameValue rate = (count - RETURN_STEER_FROM) * RETURN_STEER_GAIN;
        if (rate > RETURN_STEER_TOP) rate = RETURN_STEER_TOP;
        dir = Game_Script(psl_Script_homing360, self, other, dir, bearing, rate);
    }
    if (count == RETURN_TURN_AT)
    {
        Game_SetBuiltin(self, BV_image_xscale, 1);
        Game_Var(self, VAR_sprite_anim) = ROBO_POSE_TURNING;
    }
    GameValue& hum = Game_Var(self, VAR_hikou_sound);
    if (body < 1)
    {
        if (hum > 0)
            hum -= GameValue(RETURN_HUM_DOWN);
        else
            Game_Call(self, other, FN_audio_stop_sound, ROBO_HUM);
    }
    else if (hum < 1)
        hum += GameValue(RETURN_HUM_UP);
    ReturnMove(self, other);
    if (d <= RETURN_HOME)
    {
        GameValue& blue = Game_Var(self, VAR_blue);
        if (blue < 1)
            blue += GameValue(RETURN_FADE);
        else
        {
            Game_SetBuiltin(self, BV_image_alpha, 0);
            if (body > 0)
                body -= GameValue(RETURN_FADE);
            else if (hole > 0)
            {
                hole -= GameValue(RETURN_GROW);
                if (!Game_Var(self, VAR_last_block).Bool())
                {
                    TesviRobo_BlockGrid(self, other);
                    Game_Var(self, VAR_last_block) = 1;
                }
            }
            else
                ReturnGone(self, other);
        }
    }
    Game_Var(self, VAR_warp_shake) += 1;
}

void ReturnUp(CInstance* self, CInstance* other)
{
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (speed < RETURN_CLIMB_TOP) speed += GameValue(RETURN_CLIMB_GAIN);
    Game_Var(self, VAR_move_dir) = RETURN_UP;
    GameValue& hum = Game_Var(self, VAR_hikou_sound);
    // The view's top edge as the HUD keeps it; 0 without a HUD.
    if (Game_Y(self) < Game_FirstVarOr(OBJ_gauge, VAR_yy, 0) + RETURN_VIEW_LINE)
    {
        if (hum > 0)
            hum -= GameValue(RETURN_HUM_UP);
        else
            ReturnGone(self, other);
    }
    else if (hum < 1)
        hum += GameValue(RETURN_HUM_UP);
    ReturnMove(self, other);
}
} // namespace

void TesviRobo_Return(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_back_count) += 1;
    const GameValue pattern = Game_Var(self, VAR_back_pattern);
    if (pattern == 0) ReturnHome(self, other);
    if (pattern == 1) ReturnUp(self, other);
}
