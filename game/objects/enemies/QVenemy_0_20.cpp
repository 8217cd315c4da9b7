// The lunging flier: near the view it hovers beside and above the player, bobbing, and once
// its hover point has spent long enough close to her it stops, winds up and lunges 135 pixels
// towards her with an easing that slows down at the end, then hovers on from there.
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HoverPoint.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr EnemyStats LUNGER_STATS = {38, 2, 23, 2.5, "nekomata", 5.7, 6.2, 0};

constexpr GameStartValue LUNGER_START_VALUES[] = {
    {VAR_frame_on, 0},
    {VAR_attack, 0},
    {VAR_attack_sin, 0},
    {VAR_attack_count, 0},
    {VAR_random_r, 0, GameStartKind::Computed, Game_StartRandomAngle},
    {VAR_move_dis_x, 0},
    {VAR_move_dis_y, 0},
    {VAR_move_x, 0},
    {VAR_move_y, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_round, 0},
};
// Its gems are of grade 1.
constexpr EnemyFrame LUNGER_FRAME = {EnemyDepthRule::Zero, 1, EnemySpriteCall::Extended};
constexpr HoverPoint LUNGER_HOVER = {96, 70, 0.05, false};

// Its two looks.
constexpr int LUNGER_HOVERING = 352;
constexpr int LUNGER_ATTACKING = 353;
// The box around the player that the hover point must stay in: this far to either side, and
// from this far above her origin down to it.
constexpr int LUNGER_NEAR_X = 112;
constexpr int LUNGER_NEAR_ABOVE = 40;
// Counted steps in the box before the attack; steps of wind-up before the lunge.
constexpr int LUNGER_NEAR_STEPS = 10;
constexpr int LUNGER_WIND_UP = 30;
// The lunge: its phase eases towards 180 by this share a step and ends at 90 or more, the
// enemy then 135 pixels out towards the side it faces.
constexpr int LUNGER_PHASE_AIM = 180;
constexpr double LUNGER_EASE = 0.017;
constexpr int LUNGER_PHASE_END = 90;
constexpr int LUNGER_REACH = 135;

void LungerHover(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Script(psl_Script_enemy_direction, self, other);
    HoverPoint_Steer(self, other, LUNGER_HOVER);
    const int32_t player = Game_Object(OBJ_player);
    const GameValue px = Game_BuiltinOf(player, BV_x);
    const GameValue py = Game_BuiltinOf(player, BV_y);
    const GameValue tx = Game_Var(self, VAR_temp_x);
    const GameValue ty = Game_Var(self, VAR_temp_y);
    if (tx >= px - LUNGER_NEAR_X && tx <= px + LUNGER_NEAR_X && ty >= py - LUNGER_NEAR_ABOVE && ty <= py)
        Game_Var(self, VAR_attack_count) += GameValue(1) * slow;
    if (Game_Var(self, VAR_attack_count) >= LUNGER_NEAR_STEPS)
    {
        Game_Var(self, VAR_attack_count) = 0;
        Game_Var(self, VAR_attack) = 1;
    }
    Game_SetBuiltin(self, BV_sprite_index, LUNGER_HOVERING);
    Game_Var(self, VAR_huwahuwa_round) += GameValue(1) * slow;
}

// Still while it winds up; then the lunge's phase eases on, and at its end the hover point
// moves to where the enemy stands.
void LungerAttack(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_move_x) = 0;
    Game_Var(self, VAR_move_y) = 0;
    Game_Var(self, VAR_attack_count) += GameValue(1) * slow;
    if (Game_Var(self, VAR_attack_count) >= LUNGER_WIND_UP)
    {
        GameValue& phase = Game_Var(self, VAR_attack_sin);
        phase += (GameValue(LUNGER_PHASE_AIM) - phase) * LUNGER_EASE * slow;
        if (Game_Var(self, VAR_attack_sin) >= LUNGER_PHASE_END)
        {
            Game_Var(self, VAR_attack_sin) = 0;
            Game_Var(self, VAR_attack) = 0;
            Game_Var(self, VAR_temp_x) = Game_X(self) - HoverPoint_BobX(self, other);
            Game_Var(self, VAR_temp_y) = Game_Y(self) - HoverPoint_BobY(self, other);
            Game_Var(self, VAR_move_x) = 0;
            Game_Var(self, VAR_move_y) = 0;
            Game_Var(self, VAR_attack_count) = 0;
        }
    }
    Game_SetBuiltin(self, BV_sprite_index, LUNGER_ATTACKING);
}
} // namespace

void psl_Object_QVenemy_0_20_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, LUNGER_STATS, LUNGER_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_20)

void psl_Object_QVenemy_0_20_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, LUNGER_FRAME)) return;
    if (Game_Var(self, VAR_frame_on) == 0) return;
    if (Game_Var(self, VAR_attack) == 0) LungerHover(self, other);
    if (Game_Var(self, VAR_attack) == 1) LungerAttack(self, other);
    HoverPoint_Drift(self);
    const GameValue lunge = Game_Sin360(self, other, Game_Var(self, VAR_attack_sin)) * LUNGER_REACH *
                            Game_Builtin(self, BV_image_xscale);
    Game_SetBuiltin(self, BV_x, Game_Var(self, VAR_temp_x) + HoverPoint_BobX(self, other) - lunge);
    Game_SetBuiltin(self, BV_y, Game_Var(self, VAR_temp_y) + HoverPoint_BobY(self, other));
}

void psl_Object_QVenemy_0_20_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, LUNGER_FRAME);
}

// It leaves nothing behind of its own.
void psl_Object_QVenemy_0_20_Destroy_0(CInstance*, CInstance*)
{
    GameFrame frame;
}
