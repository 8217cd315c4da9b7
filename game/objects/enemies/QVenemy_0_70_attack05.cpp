// The winged boss's charge: it rises above the player, takes its charge pose and trembles more
// and more, a pillar grows on top of it, and it drives across the arena toward the side the
// player stood on, shaking the screen and raising flames from the floor every few counts and
// leaving a column of four aimed mines every 48 pixels of its way. Then the pillar goes and
// the boss comes back to its usual height above the player. Its base point is kept 32 pixels
// inside the arena's walls throughout.
#include "game/objects/enemies/WingBossLateAttacks.h"

namespace
{
constexpr double CHARGE_HIGH = 240;
constexpr double CHARGE_USUAL_HIGH = 200;
constexpr double CHARGE_POSE_AT = 30;
constexpr double CHARGE_PILLAR_AT = 120;
constexpr double CHARGE_DRIVE_AT = 140;
constexpr double CHARGE_STOP_AT = 360;
constexpr double CHARGE_BACK_AT = 380;
constexpr double CHARGE_END = 420;
// The tremble grows by this much a count from the pose on (as the game writes it, not 1/90).
constexpr double CHARGE_TREMBLE_RATE = 0.0111111;
constexpr int CHARGE_POSE = 537;
constexpr int CHARGE_POSE_USUAL = 538;
constexpr int CHARGE_POSE_SOUND = 8;
constexpr int CHARGE_PILLAR_SOUNDS[] = {9, 12};
constexpr double CHARGE_PILLAR_ABOVE = 44;
constexpr double CHARGE_PILLAR_IN_FRONT = 10;
// A flame and a shake of 4 each time the flame timer reaches 3; the timer restarts at -1.
constexpr double CHARGE_FLAME_EVERY = 3;
constexpr double CHARGE_FLAME_RESTART = -1;
constexpr int CHARGE_SHAKE = 4;
constexpr double CHARGE_FLAME_SPREAD = 32;
constexpr double CHARGE_FLAME_RISE = 16;
constexpr int CHARGE_FLAME_DEPTH = 101;
constexpr int CHARGE_FLAME_SPRITE = 466;
// The target stays 96 pixels ahead; a column of four mines comes every 48 pixels, 48 apart from
// 24 above the floor, each aimed 24 above the player's origin.
constexpr double CHARGE_AHEAD = 96;
constexpr double CHARGE_MINE_EVERY = 48;
constexpr int CHARGE_MINES = 4;
constexpr double CHARGE_MINE_LOWEST = 24;
constexpr double CHARGE_MINE_GAP = 48;
constexpr double CHARGE_MINE_IN_FRONT = 5;
constexpr double CHARGE_AIM_ABOVE = 24;
constexpr double CHARGE_HEADING_FROM_DIRECTION = 90;
constexpr double CHARGE_WALL_INSET = 32;

GameValue ChargePlayer(GameBuiltinVariable axis)
{
    return Game_BuiltinOf(Game_Object(OBJ_player), axis);
}

void ChargePillar(CInstance* self, CInstance* other)
{
    const int32_t pillar =
        Game_Make(self, other, Game_X(self), Game_Y(self) - GameValue(CHARGE_PILLAR_ABOVE),
                  Game_Builtin(self, BV_depth) - GameValue(CHARGE_PILLAR_IN_FRONT), OBJ_QVenemy_0_77);
    Game_SetBuiltinOn(pillar, BV_image_xscale, 0);
    for (int sound : CHARGE_PILLAR_SOUNDS)
        Game_Sound(self, other, sound);
}

void ChargeFlame(CInstance* self, CInstance* other)
{
    Game_Script(psl_Script_window_shake, self, other, CHARGE_SHAKE);
    Game_Var(self, VAR_attack_05b) = CHARGE_FLAME_RESTART;
    Game_SetVarOn(Game_Object(OBJ_audio_task), VAR_loop_audio_16, 1);
    const GameValue x =
        Game_X(self) + Game_Call(self, other, FN_random_range, -CHARGE_FLAME_SPREAD, CHARGE_FLAME_SPREAD);
    const GameValue y =
        Game_Var(self, VAR_y_set_bottom) - Game_Call(self, other, FN_random_range, 0, CHARGE_FLAME_RISE);
    const int32_t flame = Game_Make(self, other, x, y, CHARGE_FLAME_DEPTH, OBJ_tesvi_des_fire_A);
    Game_SetBuiltinOn(flame, BV_sprite_index, CHARGE_FLAME_SPRITE);
}

// A column of four mines at the boss's x, each aimed at the player.
void ChargeMines(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_05d) = Game_X(self);
    for (int i = 0; i < CHARGE_MINES; ++i)
    {
        const int32_t mine =
            Game_Make(self, other, Game_X(self),
                      Game_Var(self, VAR_y_set_bottom) - GameValue(CHARGE_MINE_LOWEST + CHARGE_MINE_GAP * i),
                      Game_Builtin(self, BV_depth) - GameValue(CHARGE_MINE_IN_FRONT), OBJ_QVenemy_0_78);
        const GameValue toward =
            Game_Call(self, other, FN_point_direction, Game_BuiltinOf(mine, BV_x), Game_BuiltinOf(mine, BV_y),
                      ChargePlayer(BV_x), ChargePlayer(BV_y) - GameValue(CHARGE_AIM_ABOVE));
        Game_SetVarOn(mine, VAR_set_dir, toward + GameValue(CHARGE_HEADING_FROM_DIRECTION));
    }
}

void ChargeDrive(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_move_dis_x) = Game_X(self) + GameValue(CHARGE_AHEAD) * Game_Var(self, VAR_attack_05c);
    const GameValue travelled = Game_Call(self, other, FN_abs, Game_Var(self, VAR_attack_05d) - Game_X(self));
    if (travelled >= CHARGE_MINE_EVERY) ChargeMines(self, other);
}
} // namespace

void WingBoss_Attack05(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_attack_05a) += slow;
    Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(CHARGE_HIGH);
    const auto count = [self]() { return Game_Var(self, VAR_attack_05a); };
    if (count() < CHARGE_POSE_AT) Game_Var(self, VAR_move_dis_x) = ChargePlayer(BV_x);
    if (WingLate_At(self, other, VAR_attack_05a, CHARGE_POSE_AT))
    {
        Game_Var(self, VAR_sprite_anim) = CHARGE_POSE;
        Game_Sound(self, other, CHARGE_POSE_SOUND);
    }
    if (count() >= CHARGE_POSE_AT && count() < CHARGE_PILLAR_AT)
        Game_Var(self, VAR_shake_scale) =
            (count() - GameValue(CHARGE_POSE_AT)) * GameValue(CHARGE_TREMBLE_RATE);
    if (WingLate_At(self, other, VAR_attack_05a, CHARGE_PILLAR_AT)) ChargePillar(self, other);
    if (count() >= CHARGE_PILLAR_AT && count() < CHARGE_STOP_AT)
    {
        Game_Var(self, VAR_attack_05b) += slow;
        if (Game_Var(self, VAR_attack_05b) >= CHARGE_FLAME_EVERY) ChargeFlame(self, other);
    }
    if (WingLate_At(self, other, VAR_attack_05a, CHARGE_DRIVE_AT))
    {
        Game_Var(self, VAR_attack_05c) = Game_X(self) < ChargePlayer(BV_x) ? 1 : -1;
        Game_Var(self, VAR_attack_05d) = Game_X(self);
    }
    if (count() >= CHARGE_DRIVE_AT && count() < CHARGE_STOP_AT) ChargeDrive(self, other);
    if (WingLate_At(self, other, VAR_attack_05a, CHARGE_STOP_AT))
    {
        if (Game_Exists(self, other, OBJ_QVenemy_0_77))
            Game_SetVarOn(Game_Object(OBJ_QVenemy_0_77), VAR_des, 1);
        Game_Var(self, VAR_shake_scale) = 0;
    }
    if (WingLate_At(self, other, VAR_attack_05a, CHARGE_BACK_AT))
    {
        Game_Var(self, VAR_sprite_anim) = CHARGE_POSE_USUAL;
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(CHARGE_USUAL_HIGH);
        Game_Var(self, VAR_move_dis_x) = ChargePlayer(BV_x);
    }
    if (count() >= CHARGE_END)
    {
        for (GameVariable counter : {VAR_attack_05a, VAR_attack_05b, VAR_attack_05c, VAR_attack_05d})
            Game_Var(self, counter) = 0;
        Game_Var(self, VAR_attack_number) = WING_LATE_BETWEEN;
    }
    GameValue& baseX = Game_Var(self, VAR_temp_x);
    const GameValue low = Game_Var(self, VAR_x_set_left) + GameValue(CHARGE_WALL_INSET);
    const GameValue high = Game_Var(self, VAR_x_set_right) - GameValue(CHARGE_WALL_INSET);
    if (baseX < low) baseX = low;
    if (baseX > high) baseX = high;
}
