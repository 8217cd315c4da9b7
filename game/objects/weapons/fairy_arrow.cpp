// The fairy arrow: on its first step it aims once at the enemy nearest the point 128 pixels in
// front of the player, then flies straight at 16 pixels a step (times the slow-motion rate)
// through walls. It hits every enemy in its circle in one step for 0.6 times the attack
// strength, bursts into a ring and is gone; in stopped time it coasts to a halt, shows its
// first frame and, with the extra action, carries a platform. It is gone 48 pixels outside
// the view.
#include "game/runtime/Game_StartValues.h"
#include "game/shapes/HaltedThrower.h"
#include "game/shapes/SoundRequests.h"
#include "game/shapes/TargetSearch.h"
#include "game/shapes/WeaponHit.h"

namespace
{
// Full speed, and the coasting factor in stopped time.
constexpr int ARROW_SPEED = 16;
constexpr double ARROW_COAST = 0.8;
// The frame clock: half a frame a step, falling back by 16 once past 22; the shown frame
// falls back by 4 once past 5.
constexpr double ARROW_ANIM_STEP = 0.5;
constexpr int ARROW_ANIM_TOP = 22;
constexpr int ARROW_ANIM_BACK = 16;
constexpr int ARROW_FRAME_TOP = 5;
constexpr int ARROW_FRAME_BACK = 4;
// The image's angle is the flight direction less this (the game's 90 is the engine's 0).
constexpr int ARROW_IMAGE_TURN = 90;
// Radians to the game's degrees as the arrow writes the factor (180 / 3.14).
constexpr double ARROW_DEGREES = 57.324840764;
// The hit: its circle 8 pixels ahead of the origin, and its mark on the enemy.
constexpr int ARROW_HIT_AHEAD = 8;
constexpr int ARROW_HIT_RADIUS = 16;
constexpr WeaponHitKind WEAPON_HIT_ARROW = {6, 4, GameSoundHit::Counted, 0.6};
// The burst's depth, the platform's extra action and the view margin.
constexpr int ARROW_BURST_DEPTH = 10;
constexpr int ARROW_PLATFORM_EXACTION = 3;
constexpr int ARROW_VIEW_MARGIN = 48;

// clang-format off
constexpr GameStartValue ARROW_START_VALUES[] = {
    {VAR_anim, 0}, {VAR_des_anim, 0}, {VAR_anim_count, 0}, {VAR_onetime_anim_speed, 50}, {VAR_dir, 0},
    {VAR_image_dir, 0}, {VAR_homing_direction_A, 0}, {VAR_homing_direction_B, 0}, {VAR_homing_direction_C, 0},
    {VAR_destination_dir, 0}, {VAR_onetime_bool, 0}, {VAR_move_speed, ARROW_SPEED}, {VAR_col_on, 0},
};
// clang-format on

// Block 3: the frame clock and the image's angle.
void ArrowAnimate(CInstance* self)
{
    GameValue& anim = Game_Var(self, VAR_anim);
    anim += ARROW_ANIM_STEP;
    if (anim > ARROW_ANIM_TOP) anim -= ARROW_ANIM_BACK;
    Game_SetBuiltin(self, BV_image_index, anim);
    Game_SetBuiltin(self, BV_image_angle, Game_Var(self, VAR_dir) - ARROW_IMAGE_TURN);
    const GameValue frame = Game_Builtin(self, BV_image_index);
    if (frame > ARROW_FRAME_TOP) Game_SetBuiltin(self, BV_image_index, frame - ARROW_FRAME_BACK);
}

// Blocks 4 and 5: coasting on frame 0 in stopped time, else full speed; then the flight.
void ArrowFly(CInstance* self, CInstance* other, bool stopped)
{
    GameValue& speed = Game_Var(self, VAR_move_speed);
    if (stopped)
    {
        if (speed > 0) speed = speed * ARROW_COAST;
        Game_SetBuiltin(self, BV_image_index, 0);
    }
    else
        speed = ARROW_SPEED;
    const GameValue step = Game_Var(self, VAR_move_speed) * Game_Global(VAR_slow_speed);
    const GameValue dir = Game_Var(self, VAR_dir);
    Game_SetBuiltin(self, BV_x, Game_X(self) + Game_Script(psl_Script_sin360, self, other, dir) * step);
    Game_SetBuiltin(self, BV_y, Game_Y(self) + Game_Script(psl_Script_cos360, self, other, dir) * step);
}

// Block 6: on the first step only, the turn toward the chosen enemy, from the moved arrow.
void ArrowAim(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_onetime_bool) != 0) return;
    const int32_t target = Weapon_NearestEnemyAhead(self, other);
    if (target != TARGET_SEARCH_NONE)
    {
        const GameValue toward = Game_Call(self, other, FN_arctan2, Game_BuiltinOf(target, BV_x) - Game_X(self),
                                           Game_BuiltinOf(target, BV_y) - Game_Y(self));
        Game_Var(self, VAR_destination_dir) = toward * ARROW_DEGREES;
        Game_Var(self, VAR_dir) = Game_Var(self, VAR_destination_dir);
    }
    Game_Var(self, VAR_onetime_bool) = 1;
}

// Block 7: with time running, every enemy in the circle ahead is hit in this one step.
void ArrowHit(CInstance* self, CInstance* other)
{
    if (Game_ThrowerTimeStopped()) return;
    Weapon_StrikeCircleAhead(self, other, ARROW_HIT_AHEAD, ARROW_HIT_RADIUS,
                             [&](const GameValue& enemy)
                             {
                                 Weapon_HitEnemy(self, other, enemy, WEAPON_HIT_ARROW);
                                 Game_Var(self, VAR_des_anim) = 1;
                             });
}
} // namespace

void psl_Object_fairy_arrow_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, ARROW_START_VALUES);
}

GAME_PRECREATE_INHERITED(fairy_arrow)

// Destroying the arrow does not end the step: the blocks after it still run.
void psl_Object_fairy_arrow_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    const bool stopped = Game_ThrowerTimeStopped();
    if (!stopped)
        Game_Var(self, VAR_col_on) = 0;
    else if (Game_Global(VAR_exaction) >= ARROW_PLATFORM_EXACTION)
        Game_ThrowerPlatform(self, other);
    ArrowAnimate(self);
    ArrowFly(self, other, stopped);
    ArrowAim(self, other);
    ArrowHit(self, other);
    if (Game_Var(self, VAR_des_anim) == 1)
    {
        Game_Make(self, other, Game_X(self), Game_Y(self), ARROW_BURST_DEPTH, OBJ_arrow_ring_big);
        Game_Call(self, other, FN_instance_destroy);
    }
    if (Game_ThrowerOutsideView(self, ARROW_VIEW_MARGIN, true)) Game_Call(self, other, FN_instance_destroy);
}

// Seen only once it has aimed.
void psl_Object_fairy_arrow_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_onetime_bool)) Game_Call(self, other, FN_draw_self);
}
