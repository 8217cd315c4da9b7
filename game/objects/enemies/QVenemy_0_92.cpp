// The breathing flying cat: the hover cycle of the flying cats, its station 48 pixels above
// and 160 beside the player with offsets of its own, its base moving at half the rate; its
// second phase is a breath: it stops, shudders from step 20 and from step 40 breathes a breath
// shot every 5 steps toward the side it faces, swaying 10 degrees, until step 120.
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HoverCat.h"
#include "game/shapes/SoundRequests.h"

namespace
{
constexpr EnemyStats BREATH_CAT_STATS = {200, 2, 21, 5, "nekomata", 6, 7, 0};

GameValue BreathCatHeight(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -16, 16);
}

constexpr GameStartValue BREATH_CAT_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_frame_on, 0},
    {VAR_attack, 0},
    {VAR_attack_count, 0, GameStartKind::Computed, HoverCat_FirstWait},
    {VAR_attack_count2, 0},
    {VAR_random_r, 0, GameStartKind::Computed, Game_StartRandomAngle},
    {VAR_y_span, 0, GameStartKind::Computed, BreathCatHeight},
    {VAR_x_span, 0, GameStartKind::Computed, HoverCat_FirstSide},
    {VAR_move_dis_x, 0},
    {VAR_move_dis_y, 0},
    {VAR_move_x, 0},
    {VAR_move_y, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_round, 0},
    {VAR_fire_angle, 0},
};

void BreathCatDie(CInstance* self, CInstance* other)
{
    Enemy_DieWith(self, other, 2, false, 2);
}
constexpr EnemyFrame BREATH_CAT_FRAME = {EnemyDepthRule::Zero, 2, EnemySpriteCall::Extended, 32,
                                         BreathCatDie};

// The breath: its sound on its first step, its look, a shot every 5 steps from 40 (while it
// shudders; the timer restarts at 5 and fires at 10), its end at 120 with `y_span` drawn from
// -32 to 32.
constexpr int BREATH_CAT_SOUND = 150;
constexpr int BREATH_CAT_SPRITE = 509;
constexpr int BREATH_CAT_SHOTS_FROM = 40;
constexpr int BREATH_CAT_SHOT_AT = 10;
constexpr int BREATH_CAT_SHOT_RESTART = 5;
constexpr int BREATH_CAT_END = 120;
constexpr int BREATH_CAT_Y_SPAN = 32;
// The shot leaves 17 pixels to the faced side and 10 up, far in front, swaying 10 degrees.
constexpr int BREATH_CAT_MOUTH_X = 17;
constexpr int BREATH_CAT_MOUTH_Y = 10;
constexpr int BREATH_CAT_SHOT_DEPTH = -200;
constexpr int BREATH_CAT_SWAY = 10;
constexpr int BREATH_CAT_SHAKE = 1;

void BreathCatShot(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_count2) = BREATH_CAT_SHOT_RESTART;
    const GameValue facing = Game_Builtin(self, BV_image_xscale);
    const int32_t shot =
        Game_Make(self, other, Game_X(self) - GameValue(BREATH_CAT_MOUTH_X) * facing,
                  Game_Y(self) - GameValue(BREATH_CAT_MOUTH_Y), BREATH_CAT_SHOT_DEPTH, OBJ_QVenemy_0_80);
    const GameValue sway = Game_Script(psl_Script_sin360, self, other,
                                       Game_Var(self, VAR_fire_angle) * GameValue(BREATH_CAT_SWAY)) *
                           GameValue(BREATH_CAT_SWAY);
    Game_SetVarOn(shot, VAR_set_dir, GameValue(-90) * facing + sway);
    Game_RequestSound(VAR_loop_audio_16);
    Game_Script(psl_Script_window_shake, self, other, BREATH_CAT_SHAKE);
}

void BreathCatShots(CInstance* self, CInstance* other, const GameValue& slow)
{
    if (Game_Var(self, VAR_attack_count) >= BREATH_CAT_SHOTS_FROM)
    {
        if (Game_Var(self, VAR_attack_count2) >= BREATH_CAT_SHOT_AT) BreathCatShot(self, other);
        Game_Var(self, VAR_fire_angle) += slow;
    }
}

constexpr HoverCatShudder BREATH_CAT_PHASE = {BREATH_CAT_SOUND, BREATH_CAT_SPRITE, BreathCatShots,
                                              BREATH_CAT_END, BREATH_CAT_Y_SPAN};
void BreathCatBreath(CInstance* self, CInstance* other, const GameValue& slow)
{
    HoverCat_Shudder(self, other, BREATH_CAT_PHASE, slow);
}

constexpr HoverCat BREATH_CAT = {510, 48, 24, true, 1, 0.5, true, BreathCatBreath, true};
} // namespace

void psl_Object_QVenemy_0_92_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, BREATH_CAT_STATS, BREATH_CAT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_92)

void psl_Object_QVenemy_0_92_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, BREATH_CAT_FRAME)) return;
    if (Game_Var(self, VAR_frame_on)) HoverCat_Behave(self, other, BREATH_CAT);
}

void psl_Object_QVenemy_0_92_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, BREATH_CAT_FRAME);
}

// It leaves nothing behind of its own.
void psl_Object_QVenemy_0_92_Destroy_0(CInstance*, CInstance*)
{
    GameFrame frame;
}
