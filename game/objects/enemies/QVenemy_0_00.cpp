// The drifting spirit: once it has come into the view it heads for a point just above the
// player, through walls, gathering speed up to a pixel a step; it hurts only by touching.
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HeadingMove.h"

namespace
{
constexpr EnemyStats SPIRIT_STATS = {10, 0, 13, 1, "hitodama", 3, 5.2, 0};
constexpr GameStartValue SPIRIT_START_VALUES[] = {
    {VAR_frame_on, 0},
    {VAR_move_speed, 0},
    {VAR_system_count, 0},
};
constexpr EnemyFrame SPIRIT_FRAME = {EnemyDepthRule::Zero, 0, EnemySpriteCall::Plain};

// Gathers speed up to this, by this much a step.
constexpr double SPIRIT_TOP_SPEED = 1;
constexpr double SPIRIT_SPEED_GAIN = 0.025;
// The point it heads for is this far above the player's origin.
constexpr int SPIRIT_AIM_ABOVE = 24;
// Radians to degrees as the game writes the factor (180 / 3.14).
constexpr double SPIRIT_DEGREES = 57.324840764;
// A spirit released with `invincible` set loses it on this counted step.
constexpr int SPIRIT_UNGUARDED_AT = 15;

void SpiritHome(CInstance* self, CInstance* other)
{
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (speed < SPIRIT_TOP_SPEED) speed += SPIRIT_SPEED_GAIN;
    const int32_t player = Game_Object(OBJ_player);
    const GameValue x = Game_Builtin(self, BV_x);
    const GameValue y = Game_Builtin(self, BV_y);
    const GameValue heading =
        Game_Call(self, other, FN_arctan2, Game_BuiltinOf(player, BV_x) - x,
                  Game_BuiltinOf(player, BV_y) - SPIRIT_AIM_ABOVE - y) *
        SPIRIT_DEGREES;
    const GameValue step = speed * Game_Global(VAR_slow_speed);
    Game_HeadingMove(self, other, heading, step);
}
} // namespace

void psl_Object_QVenemy_0_00_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, SPIRIT_STATS, SPIRIT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_00)

// Without a player it holds still and counts nothing.
void psl_Object_QVenemy_0_00_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, SPIRIT_FRAME)) return;
    if (!Game_Exists(self, other, OBJ_player)) return;
    if (Game_Var(self, VAR_frame_on) == 1) SpiritHome(self, other);
    GameValue& count = Game_Var(self, VAR_system_count);
    count += 1;
    if (count == SPIRIT_UNGUARDED_AT) Game_Var(self, VAR_invincible) = 0;
}

void psl_Object_QVenemy_0_00_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, SPIRIT_FRAME);
}
