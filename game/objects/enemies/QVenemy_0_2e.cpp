// The trail a crawling shot leaves: each piece drifts away from the surface the shot crawls on,
// speeding up from rest to 2 pixels a step, pointing along its way, and plays its animation
// once at full rate whatever the game's speed; it hurts on touch for its first 16 frames and
// not after, the knives pass through it, and newer pieces are drawn in front of older ones.
// Only the first 40 steps of a time stop hold it.
#include "game/shapes/EnemyContract.h"
#include "game/shapes/HeadingMove.h"
#include "game/shapes/Stage2Frame.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr Stage2Stats TRAIL_STATS = {1, 28, 0, 3, 7.2, 3};
constexpr Stage2Head TRAIL_HEAD = {
    .followDepth = false,
    .death = Stage2Death::Small,
    .stop = Stage2Stop::OpeningAfterFar,
    .far = Stage2Far::Destroy,
    .farX = 320,
    .farY = 160,
    .viewTest = false,
};
constexpr double TRAIL_TOP_SPEED = 2;
constexpr double TRAIL_SPEED_UP = 0.05;
// Its upright pose belongs to travel straight up.
constexpr int TRAIL_UPRIGHT = 180;
// Harmless from this frame on.
constexpr int TRAIL_HARMFUL_FRAMES = 16;
// Its depth from its first step, one layer further back per step of age.
constexpr int TRAIL_DEPTH = 101;
} // namespace

void psl_Object_QVenemy_0_2e_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Stage2_SetRecord(self, other, TRAIL_STATS);
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_set_dir) = 0;
    Game_Var(self, VAR_set_speed) = 0;
}

GAME_PRECREATE_INHERITED(QVenemy_0_2e)

void psl_Object_QVenemy_0_2e_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Stage2_StepHead(self, other, TRAIL_HEAD)) return;
    Game_SetBuiltin(self, BV_image_speed, 1);
    const GameValue& slow = Game_Global(VAR_slow_speed);
    const GameValue heading = Game_Var(self, VAR_set_dir);
    const GameValue stride = Game_Var(self, VAR_set_speed) * slow;
    Game_HeadingMove(self, other, heading, stride);
    Game_SetBuiltin(self, BV_image_angle, heading - TRAIL_UPRIGHT);
    GameValue& speed = Game_Var(self, VAR_set_speed);
    if (speed < TRAIL_TOP_SPEED) speed += GameValue(TRAIL_SPEED_UP) * slow;
    const GameValue frameNow = Game_Builtin(self, BV_image_index);
    if (frameNow >= Game_Builtin(self, BV_image_number) - 1) Game_Call(self, other, FN_instance_destroy);
    if (frameNow >= TRAIL_HARMFUL_FRAMES) Game_Var(self, VAR_invincible) = ENEMY_CLOSED;
    GameValue& age = Game_Var(self, VAR_count);
    Game_SetBuiltin(self, BV_depth, age + TRAIL_DEPTH);
    age += slow;
}

void psl_Object_QVenemy_0_2e_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_draw_self);
}
