// The poison-breathing flying cat: asleep until it comes into the view, then it keeps station
// beside the player, bobbing, and every 150 to 250 hovering steps, nearly still and with its
// mouth clear, it stops and breathes seven puffs of poison mist toward the side it faces.
#include "game/shapes/EnemyDeath.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/HoverCat.h"

namespace
{
constexpr EnemyStats POISON_CAT_STATS = {43, 2, 20, 2.5, "nekomata", 6, 7, 0};

GameValue PoisonCatHeight(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_random_range, -96, 96);
}

constexpr GameStartValue POISON_CAT_START_VALUES[] = {
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_frame_on, 0},
    {VAR_attack, 0},
    {VAR_attack_count, 0, GameStartKind::Computed, HoverCat_FirstWait},
    {VAR_attack_count2, 0},
    {VAR_random_r, 0, GameStartKind::Computed, Game_StartRandomAngle},
    {VAR_y_span, 0, GameStartKind::Computed, PoisonCatHeight},
    {VAR_move_dis_x, 0},
    {VAR_move_dis_y, 0},
    {VAR_move_x, 0},
    {VAR_move_y, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_huwahuwa_round, 0},
    {VAR_sound_on, 0},
};

constexpr EnemyFrame POISON_CAT_FRAME = {EnemyDepthRule::Zero, 1, EnemySpriteCall::Extended, 32};

// The breath: its look, from its 10th step a puff whenever 5 steps have passed since the last,
// the sound with the first, and its end at 40.
constexpr int POISON_CAT_BREATH_SPRITE = 512;
constexpr int POISON_CAT_PUFFS_FROM = 10;
constexpr int POISON_CAT_PUFF_AT = 3;
constexpr int POISON_CAT_PUFF_RESTART = -2;
constexpr int POISON_CAT_PUFF_DEPTH = 10;
constexpr int POISON_CAT_PUFF_SPREAD = 10;
constexpr int POISON_CAT_SOUND = 147;
constexpr int POISON_CAT_BREATH_END = 40;
// The height offset drawn anew at the end of a breath.
constexpr int POISON_CAT_Y_SPAN = 96;

void PoisonCatBreath(CInstance* self, CInstance* other, const GameValue& slow)
{
    HoverCat_Halt(self, POISON_CAT_BREATH_SPRITE, slow);
    if (Game_Var(self, VAR_attack_count) >= POISON_CAT_PUFFS_FROM &&
        Game_Var(self, VAR_attack_count2) >= POISON_CAT_PUFF_AT)
    {
        Game_Var(self, VAR_attack_count2) = POISON_CAT_PUFF_RESTART;
        const GameValue facing = Game_Builtin(self, BV_image_xscale);
        const int32_t puff =
            Game_Make(self, other, HoverCat_MouthX(self), HoverCat_MouthY(self),
                      Game_Builtin(self, BV_depth) - GameValue(POISON_CAT_PUFF_DEPTH), OBJ_QVpoison_0_03);
        Game_SetVarOn(puff, VAR_set_dir,
                      GameValue(-90) * facing + Game_Call(self, other, FN_random_range,
                                                          -POISON_CAT_PUFF_SPREAD, POISON_CAT_PUFF_SPREAD));
        Game_SetBuiltinOn(puff, BV_image_xscale, 0);
        Game_SetBuiltinOn(puff, BV_image_yscale, 0);
        if (Game_Var(self, VAR_sound_on) == 0)
        {
            Game_Var(self, VAR_sound_on) = 1;
            Game_Sound(self, other, POISON_CAT_SOUND);
        }
    }
    if (Game_Var(self, VAR_attack_count) >= POISON_CAT_BREATH_END)
    {
        HoverCat_Return(self, other, POISON_CAT_Y_SPAN, false);
        Game_Var(self, VAR_sound_on) = 0;
    }
}

constexpr HoverCat POISON_CAT = {513, 24, 64, false, 2, 1, false, PoisonCatBreath};
} // namespace

void psl_Object_QVenemy_0_87_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, POISON_CAT_STATS, POISON_CAT_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_87)

void psl_Object_QVenemy_0_87_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Enemy_StepFrame(self, other, POISON_CAT_FRAME)) return;
    if (Game_Var(self, VAR_frame_on)) HoverCat_Behave(self, other, POISON_CAT);
}

void psl_Object_QVenemy_0_87_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, POISON_CAT_FRAME);
}

// It leaves nothing behind of its own.
void psl_Object_QVenemy_0_87_Destroy_0(CInstance*, CInstance*)
{
    GameFrame frame;
}
