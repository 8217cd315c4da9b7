// The fixed cannon: it never moves and always faces left. At random intervals it charges for
// 120 counted steps, showing a charge pose with an animated charge effect over it, then fires
// one shot to the left with an explosion, two sounds and a screen shake. An attack under way
// runs to its end even off the view.
#include <cmath>

#include "game/objects/enemies/EnemyGround.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"

namespace
{
// Its three looks.
constexpr int CANNON_STAND = 354;
constexpr int CANNON_CHARGE = 355;
constexpr int CANNON_FIRE = 356;

constexpr EnemyStats CANNON_STATS = {85, 4, 15, 3, "yadokai", 6, 7.2, 0};
constexpr GameStartValue CANNON_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_count, 0},
    {VAR_frame_on, 0},
    {VAR_system_count, 0},
    {VAR_system_random, 0, GameStartKind::Computed, EnemyGround_CycleDelay},
    // Facing left for good: nothing turns it.
    {VAR_dir, 1},
    {VAR_stand, CANNON_STAND},
    {VAR_chage, CANNON_CHARGE},
    {VAR_attack, CANNON_FIRE},
    {VAR_attack_on, 0},
    {VAR_attack_count, 0},
};

// The idle wait before an attack, less the instance's own extra; after an attack the idle
// count restarts this much lower at most.
constexpr int CANNON_IDLE_STEPS = 60;
constexpr int CANNON_REST_MAX = 60;
// The attack's marks: the charge, the launch and the end.
constexpr int CANNON_CHARGE_AT = 1;
constexpr int CANNON_LAUNCH_AT = 120;
constexpr int CANNON_END_AT = 140;
// The launch: its sounds, the shakes (the second never lowers the first), where the shot and
// the explosion start from the origin and at what depths, and the shot's headings.
constexpr int CANNON_SOUNDS[] = {9, 130};
constexpr int CANNON_LAUNCH_SHAKE = 7;
constexpr int CANNON_AFTER_SHAKE = 3;
constexpr int CANNON_MUZZLE_X = 51;
constexpr int CANNON_MUZZLE_Y = 3;
constexpr int CANNON_SHOT_DEPTH = 400;
constexpr int CANNON_BLAST_DEPTH = 100;
constexpr int CANNON_HEADING_LEFT = 270;
constexpr int CANNON_HEADING_RIGHT = 90;
// The effects over the body: the charge (its frame a third of the count), the firing (one
// frame), both at this offset from the origin.
constexpr int CANNON_CHARGE_EFFECT = 358;
constexpr double CANNON_CHARGE_FRAME_RATE = 0.3333;
constexpr int CANNON_FIRE_EFFECT = 359;
constexpr int CANNON_FIRE_EFFECT_FRAME = 9;
constexpr int CANNON_EFFECT_X = 4;
constexpr int CANNON_EFFECT_Y = 15;
constexpr int CANNON_WHITE = 16777215;

// The shot and the explosion on the side `dir` faces (1 left, else right).
void CannonLaunch(CInstance* self, CInstance* other)
{
    Game_SetBuiltin(self, BV_sprite_index, Game_Var(self, VAR_attack));
    for (int sound : CANNON_SOUNDS)
        Game_Sound(self, other, sound);
    Game_Script(psl_Script_window_shake, self, other, CANNON_LAUNCH_SHAKE);
    const bool left = Game_Var(self, VAR_dir) == 1;
    const GameValue x = Game_X(self) + (left ? -CANNON_MUZZLE_X : CANNON_MUZZLE_X);
    const GameValue y = Game_Y(self) - CANNON_MUZZLE_Y;
    const int32_t shot = Game_Make(self, other, x, y, CANNON_SHOT_DEPTH, OBJ_QVenemy_0_24);
    Game_SetVarOn(shot, VAR_set_dir, left ? CANNON_HEADING_LEFT : CANNON_HEADING_RIGHT);
    Game_Make(self, other, x, y, CANNON_BLAST_DEPTH, OBJ_big_bomb);
    Game_Script(psl_Script_window_shake, self, other, CANNON_AFTER_SHAKE);
}

constexpr EnemyGroundAttack CANNON_ATTACK = {CANNON_CHARGE_AT, VAR_chage,     CANNON_LAUNCH_AT,
                                             CannonLaunch,     CANNON_END_AT, CANNON_REST_MAX};

void CannonEffect(CInstance* self, CInstance* other, int sprite, const GameValue& frame)
{
    Game_Call(self, other, FN_draw_sprite_ext, sprite, frame, Game_X(self) - CANNON_EFFECT_X,
              Game_Y(self) - CANNON_EFFECT_Y, Game_Builtin(self, BV_image_xscale), 1, 0, CANNON_WHITE, 1);
}

// Over the body, after its flash: the charge effect while charging, the firing effect while
// the firing pose shows.
void CannonEffects(CInstance* self, CInstance* other)
{
    const GameValue count = Game_Var(self, VAR_attack_count);
    if (count >= CANNON_CHARGE_AT && count < CANNON_LAUNCH_AT)
        CannonEffect(self, other, CANNON_CHARGE_EFFECT,
                     std::trunc((count * CANNON_CHARGE_FRAME_RATE).Real()));
    else if (Game_Builtin(self, BV_sprite_index) == Game_Var(self, VAR_attack))
        CannonEffect(self, other, CANNON_FIRE_EFFECT, CANNON_FIRE_EFFECT_FRAME);
}

constexpr EnemyFrame CANNON_FRAME = {
    EnemyDepthRule::BehindPlayer, 0, EnemySpriteCall::Extended, 32, nullptr, true, CannonEffects};
} // namespace

void psl_Object_QVenemy_0_23l_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, CANNON_STATS, CANNON_START_VALUES);
    EnemyGround_SetStandingUnread(self, other);
}

GAME_PRECREATE_INHERITED(QVenemy_0_23l)

void psl_Object_QVenemy_0_23l_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, CANNON_FRAME)) return;

    Game_Var(self, VAR_count) += 1;
    if (Game_Var(self, VAR_frame_on) == 1 && Game_Var(self, VAR_attack_on) == 0)
        Game_Var(self, VAR_system_count) += GameValue(1) * Game_Global(VAR_slow_speed);
    EnemyGround_StandingCycle(self, other, CANNON_IDLE_STEPS, CANNON_ATTACK);
}

void psl_Object_QVenemy_0_23l_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, CANNON_FRAME);
}
