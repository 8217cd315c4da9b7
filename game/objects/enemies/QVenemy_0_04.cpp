// The crawler launcher: it never moves. While it is near the view it turns to face the player,
// and at random intervals it takes its attack pose and releases one crawler from its front,
// 32 pixels below its origin, with two sounds and a screen shake. An attack under way runs to
// its end even off the view.
#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
// Its two looks.
constexpr int LAUNCHER_STAND = 263;
constexpr int LAUNCHER_ATTACK = 264;

constexpr EnemyStats LAUNCHER_STATS = {45, 4, 15, 2, "yadokai", 6, 7.2, 0};
constexpr GameStartValue LAUNCHER_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_count, 0},
    {VAR_frame_on, 0},
    {VAR_system_count, 0},
    {VAR_system_random, 0, GameStartKind::Computed, EnemyGround_CycleDelay},
    {VAR_dir, 1},
    {VAR_stand, LAUNCHER_STAND},
    {VAR_attack, LAUNCHER_ATTACK},
    {VAR_attack_on, 0},
    {VAR_attack_count, 0},
};
constexpr EnemyFrame LAUNCHER_FRAME = {};

// The idle wait before an attack, less the instance's own extra.
constexpr int LAUNCHER_IDLE_STEPS = 60;
// After an attack the idle count restarts this much lower at most.
constexpr int LAUNCHER_REST_MAX = 60;
// The attack's marks: the pose, the launch and the end.
constexpr int LAUNCHER_POSE_AT = 5;
constexpr int LAUNCHER_LAUNCH_AT = 45;
constexpr int LAUNCHER_END_AT = 65;
// The launch: its sounds, where the crawler starts from the origin and at what depth, and
// the screen's shake.
constexpr int LAUNCHER_SOUNDS[] = {101, 9};
constexpr int LAUNCHER_MUZZLE_X = 25;
constexpr int LAUNCHER_MUZZLE_Y = 32;
constexpr int LAUNCHER_CRAWLER_DEPTH = 400;
constexpr int LAUNCHER_SHAKE = 3;

// Facing left (`dir` 1) it releases the crawler on its left with the surface kept on the
// crawler's right-hand side (`set_dir` 1); facing right, on its right with `set_dir` 0.
void Launch(CInstance* self, CInstance* other)
{
    for (int sound : LAUNCHER_SOUNDS)
        Game_Sound(self, other, sound);
    const bool left = Game_Var(self, VAR_dir) == 1;
    const GameValue x = Game_X(self) + (left ? -LAUNCHER_MUZZLE_X : LAUNCHER_MUZZLE_X);
    const GameValue y = Game_Y(self) + LAUNCHER_MUZZLE_Y;
    const int32_t crawler = Game_Make(self, other, x, y, LAUNCHER_CRAWLER_DEPTH, OBJ_QVenemy_0_05);
    Game_SetVarOn(crawler, VAR_set_dir, left ? 1 : 0);
    Game_Script(psl_Script_window_shake, self, other, LAUNCHER_SHAKE);
}

constexpr EnemyGroundAttack LAUNCHER_ATTACK_MARKS = {LAUNCHER_POSE_AT, VAR_attack,      LAUNCHER_LAUNCH_AT,
                                                     Launch,           LAUNCHER_END_AT, LAUNCHER_REST_MAX};
} // namespace

void psl_Object_QVenemy_0_04_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, LAUNCHER_STATS, LAUNCHER_START_VALUES);
    EnemyGround_SetStandingUnread(self, other);
}

GAME_PRECREATE_INHERITED(QVenemy_0_04)

void psl_Object_QVenemy_0_04_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, LAUNCHER_FRAME)) return;

    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    // Level with the player it keeps facing left.
    if (count == 1) EnemyGround_FacePlayer(self);
    if (Game_Var(self, VAR_frame_on) == 1)
    {
        if (Game_Var(self, VAR_attack_on) == 0) Game_Var(self, VAR_system_count) += Game_Global(VAR_slow_speed);
        Game_Var(self, VAR_dir) = Game_X(self) > Player_X() ? 1 : -1;
    }
    EnemyGround_StandingCycle(self, other, LAUNCHER_IDLE_STEPS, LAUNCHER_ATTACK_MARKS);
}

void psl_Object_QVenemy_0_04_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, LAUNCHER_FRAME);
}
