// The stationary gunners' shot: in normal time it reaches a player in front of the muzzle at
// once, showing a yellow tracer for two steps, and ends on its third step; while the player's
// slow mode is on it is a bullet flying at 8 pixels a step. Weapons pass through it; touching
// it hurts.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyShot.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr EnemyStats TRACER_STATS = {20, ENEMY_SHOT_ID, 27, 2, nullptr, 1, 2, ENEMY_CONTACT_ONLY};
constexpr GameStartValue TRACER_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_set_dir, 0},
    {VAR_set_speed, 8},
    {VAR_master_ob, -1},
};
constexpr GameStartValue TRACER_LAST_START_VALUES[] = {
    {VAR_count, 0},
    {VAR_start_x, 0, GameStartKind::Computed, Game_StartX},
};
constexpr EnemyShotFrame TRACER_FRAME = {};
constexpr int TRACER_LIFE = 3;
constexpr int TRACER_YELLOW = 65535;
constexpr int TRACER_WHITE = 16777215;
constexpr int TRACER_LENGTH = 640;

bool PlayerFlag(GameVariable flag)
{
    return Game_FirstVarOr(OBJ_player, flag, 0).Bool();
}
bool TracerShown(CInstance* self)
{
    const GameValue count = Game_Var(self, VAR_count);
    return count >= 1 && count <= 2;
}
} // namespace

void psl_Object_QVenemy_0_86_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    EnemyShot_SetRecord(self, other, TRACER_STATS, TRACER_START_VALUES);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_SetStartValues(self, other, TRACER_LAST_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_86)

void psl_Object_QVenemy_0_86_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!EnemyShot_StepFrame(self, other, TRACER_FRAME)) return;
    const bool leftward = Game_Var(self, VAR_set_dir) == -90;
    Game_SetBuiltin(self, BV_image_xscale, leftward ? 1 : -1);
    Game_SetBuiltin(self, BV_image_speed, 0);
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_Var(self, VAR_count) += 1;
    if (!PlayerFlag(VAR_slow))
    {
        if (TracerShown(self))
        {
            const GameValue px = Player_X();
            const GameValue start = Game_Var(self, VAR_start_x);
            if ((leftward && px < start) || (!leftward && px > start)) Game_SetBuiltin(self, BV_x, px);
        }
        if (Game_Var(self, VAR_count) >= TRACER_LIFE) Game_Call(self, other, FN_instance_destroy);
        return;
    }
    const GameValue heading = Game_Var(self, VAR_set_dir);
    const GameValue speed = Game_Var(self, VAR_set_speed);
    Game_HeadingMove(self, other, heading, speed);
}

void psl_Object_QVenemy_0_86_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const bool slow = PlayerFlag(VAR_slow), stopped = PlayerFlag(VAR_pause);
    if (!slow && !stopped && TracerShown(self))
    {
        const GameValue start = Game_Var(self, VAR_start_x);
        const GameValue y = Game_Y(self);
        Game_Call(self, other, FN_draw_set_colour, TRACER_YELLOW);
        Game_Call(self, other, FN_draw_line, start, y,
                  start + GameValue(TRACER_LENGTH) *
                              Game_Script(psl_Script_sin360, self, other, Game_Var(self, VAR_set_dir)),
                  y);
        Game_Call(self, other, FN_draw_set_colour, TRACER_WHITE);
    }
    if (slow || stopped) Game_Call(self, other, FN_draw_self);
}
