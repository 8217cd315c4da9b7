// The gliding patroller: it picks left or right by a coin toss in its first step and, while
// it is near the view, glides in bursts of a random speed that die away by a fixed decay,
// each starting as soon as the last has stopped. A wall 16 pixels ahead stops it; it plays
// its turning animation and goes on the other way. It hurts by contact only.
#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"

namespace
{
// Its two looks: gliding or resting, and the turn at a wall.
constexpr int GLIDER_STAND = 261;
constexpr int GLIDER_CHANGE = 262;

GameValue GliderCoin(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_round, Game_Call(self, other, FN_random_range, 0, 1));
}

constexpr EnemyStats GLIDER_STATS = {45, 6, 15, 2, "sugameuo", 3, 4.2, 0};
constexpr GameStartValue GLIDER_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_count, 0},
    {VAR_frame_on, 0},
    {VAR_move_speed, 0},
    {VAR_system_count, 0},
    {VAR_dir, 1},
    {VAR_stand, GLIDER_STAND},
    {VAR_change, GLIDER_CHANGE},
    {VAR_random_dir, 0, GameStartKind::Computed, GliderCoin},
    // The fields of its family that it never reads.
    {VAR_xsize, 16},
    {VAR_ysize, 48},
    {VAR_hotspot, 8},
    {VAR_system_random, 0, GameStartKind::Computed, EnemyGround_CycleDelay},
    {VAR_player_distance, 64},
    {VAR_left_move, 0},
    {VAR_right_move, 0},
    {VAR_move_count, 0},
    {VAR_gravity_C, 0},
    {VAR_gravity_MAX, 8},
    {VAR_gravity_P, 0.25},
    {VAR_attack_on, 0},
    {VAR_attack_count, 0},
    {VAR_left_dash, 0},
    {VAR_right_dash, 0},
};
constexpr EnemyFrame GLIDER_FRAME = {};

// A burst starts at 2 plus a random -1 to 2, and loses this share of its speed a step; at
// this speed or below it has stopped.
constexpr int GLIDER_BURST_BASE = 2;
constexpr int GLIDER_BURST_LOW = -1;
constexpr int GLIDER_BURST_HIGH = 2;
constexpr double GLIDER_DECAY = 0.95;
constexpr double GLIDER_STOPPED = 0.1;
// It looks for a wall this far ahead; stopped by one it stands a pixel further out.
constexpr int GLIDER_WALL_AHEAD = 16;

// A solid point 16 pixels ahead (side -1 left, +1 right) while heading that way takes back
// this step's move, stands it on the whole pixel a pixel further from the wall, and starts
// the turning animation.
void GliderWall(CInstance* self, CInstance* other, int side, int headingDir)
{
    if (!(EnemyGround_Solid(self, other, Game_X(self) + GLIDER_WALL_AHEAD * side, Game_Y(self)) &&
          Game_Var(self, VAR_dir) == headingDir))
        return;
    Game_SetBuiltin(self, BV_x, Game_X(self) - EnemyGround_Stride(self) * side);
    Game_SetBuiltin(self, BV_x, Game_Call(self, other, FN_round, Game_X(self)) - side);
    Game_Var(self, VAR_move_speed) = 0;
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_change));
    Game_SetBuiltin(self, BV_image_index, 0);
}
} // namespace

void psl_Object_QVenemy_0_06_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, GLIDER_STATS, GLIDER_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_06)

void psl_Object_QVenemy_0_06_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, GLIDER_FRAME)) return;

    // Drawn every step; only the first step's toss chooses the direction.
    Game_Var(self, VAR_random_dir) = GliderCoin(self, other);
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    if (count == 1) Game_Var(self, VAR_dir) = Game_Var(self, VAR_random_dir) == 0 ? 1 : -1;

    GameValue& timer = Game_Var(self, VAR_system_count);
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (Game_Var(self, VAR_frame_on) == 1)
    {
        timer += Game_Global(VAR_slow_speed);
        if (Game_Script(psl_Script_slow_round, self, other, timer, 1) &&
            Game_Builtin(self, BV_sprite_index) == Game_Var(self, VAR_stand))
            speed = Game_Call(self, other, FN_random_range, GLIDER_BURST_LOW, GLIDER_BURST_HIGH) + GLIDER_BURST_BASE;
    }
    speed = speed * GLIDER_DECAY;
    // Stopped, the timer runs 0, 1 (a burst when it can start), 2 and back to 0.
    if (speed <= GLIDER_STOPPED && (timer < 0 || timer > 1)) timer = 0;

    const int side = Game_Var(self, VAR_dir) == 1 ? -1 : 1;
    Game_SetBuiltin(self, BV_x, Game_X(self) + EnemyGround_Stride(self) * side);
    GliderWall(self, other, -1, 1);
    GliderWall(self, other, 1, -1);

    if (Game_Builtin(self, BV_sprite_index) == Game_Var(self, VAR_change) &&
        Game_Builtin(self, BV_image_index) >= Game_Builtin(self, BV_image_number) - 1)
    {
        Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_stand));
        Game_Var(self, VAR_dir) = GameValue(0) - Game_Var(self, VAR_dir);
    }
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_round, Game_Y(self)));
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_dir));
}

void psl_Object_QVenemy_0_06_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, GLIDER_FRAME);
}
