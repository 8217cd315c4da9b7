// The winged boss's first three attacks: the gem volley (six wing gems charge one after
// another and each fires an aimed cat spirit when its charge ends), the bomber waves (six
// water spirits released from the middle of the view, alternately right- and left-bound)
// and the blade wings (every gem turns into a blade while the wings bend in two stages).
// Each advances its own counter by the time scale, fires its timed events on their marks and
// steers the boss only through its target point.
#include <iterator>

#include "game/objects/enemies/WingedBoss.h"
#include "game/shapes/BossAttack.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
GameValue WingedSlow()
{
    return Game_Global(VAR_slow_speed);
}
GameValue WingedAboveFloor(CInstance* self, double above)
{
    return Game_Var(self, VAR_y_set_bottom) - GameValue(above);
}
// The middle of the view as the HUD last laid it out.
GameValue WingedViewMiddle()
{
    constexpr double HALF_VIEW = 320;
    return Game_VarOf(Game_Object(OBJ_gauge), VAR_xx) + GameValue(HALF_VIEW);
}
void WingedEndAttack(CInstance* self, std::initializer_list<GameVariable> counters)
{
    for (GameVariable counter : counters)
        Game_Var(self, counter) = 0;
    Game_Var(self, VAR_attack_number) = WINGED_BETWEEN_ATTACKS;
}
void WingedShake(CInstance* self, CInstance* other, int strength)
{
    Game_Script(psl_Script_window_shake, self, other, strength);
}

// ---- Attack 00: the gem volley ----

// Gem k of the right wing starts its charge at these counts.
constexpr double VOLLEY_CHARGE_AT[] = {1, 50, 100, 150, 200, 250};
constexpr int VOLLEY_GEMS = static_cast<int>(std::size(VOLLEY_CHARGE_AT));
constexpr double VOLLEY_END = 450;
// The spirits are aimed this far above the player's origin.
constexpr float VOLLEY_AIM_ABOVE = 24;

// A cat spirit from the gem's centre, just in front of it, aimed at the player.
void VolleyShot(CInstance* self, CInstance* other, int32_t gem)
{
    const GameValue cx = Game_VarOf(gem, VAR_center_x);
    const GameValue cy = Game_VarOf(gem, VAR_center_y);
    const int32_t player = Game_Object(OBJ_player);
    const float px = static_cast<float>(Game_BuiltinOf(player, BV_x).Real());
    const float py = static_cast<float>(Game_BuiltinOf(player, BV_y).Real()) - VOLLEY_AIM_ABOVE;
    const int32_t shot =
        Game_Make(self, other, cx, cy, Game_BuiltinOf(gem, BV_depth) - GameValue(1), OBJ_QVenemy_0_72);
    Game_SetVarOn(shot, VAR_set_dir,
                  BossAttack_HeadingBetween(self, other, static_cast<float>(cx.Real()),
                                            static_cast<float>(cy.Real()), px, py));
    Game_SetBuiltinOn(shot, BV_image_xscale, 0);
    Game_SetBuiltinOn(shot, BV_image_yscale, 0);
    Game_SetVarOn(shot, VAR_y_set_bottom, Game_Var(self, VAR_y_set_bottom));
    Game_SetVarOn(shot, VAR_master_ob, gem);
    WingedShake(self, other, 1);
}
} // namespace

void WingedBoss_Attack00(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_move_dis_x) = Player_X();
    Game_Var(self, VAR_attack_00a) += WingedSlow();
    for (int entry = 0; entry < VOLLEY_GEMS; ++entry)
    {
        if (!WingedBoss_At(self, other, VAR_attack_00a, VOLLEY_CHARGE_AT[entry])) continue;
        const int32_t gem = WingedBoss_Gem(self, other, entry);
        if (gem != BOSS_ATTACK_NOONE) Game_SetVarOn(gem, VAR_white_on, 1);
    }
    // A gem reports the end of its charge for one step only, so each fires once.
    for (int entry = 0; entry < VOLLEY_GEMS; ++entry)
    {
        const int32_t gem = WingedBoss_Gem(self, other, entry);
        if (gem != BOSS_ATTACK_NOONE && Game_VarOf(gem, VAR_white_out)) VolleyShot(self, other, gem);
    }
    if (Game_Var(self, VAR_attack_00a) >= VOLLEY_END) WingedEndAttack(self, {VAR_attack_00a});
}

// ---- Attack 01: the bomber waves ----

constexpr double BOMBERS_HEIGHT = 220;
constexpr double BOMBERS_CENTRE_AT = 20;
constexpr double BOMBERS_POSE_AT = 80;
// The releases, 50 counts apart, alternately right- (0) and left-bound (1).
constexpr double BOMBERS_RELEASE_AT[] = {120, 170, 220, 270, 320, 370};
constexpr int BOMBERS_RELEASE_SOUND = 9;
// Once the last is out and none is left, the attack skips to just before its end.
constexpr double BOMBERS_WATCH_FROM = 370;
constexpr double BOMBERS_WATCH_UNTIL = 440;
constexpr double BOMBERS_SKIP_TO = 445;
constexpr double BOMBERS_END = 450;

void WingedBoss_Attack01(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_move_dis_y) = WingedAboveFloor(self, BOMBERS_HEIGHT);
    GameValue& count = Game_Var(self, VAR_attack_01a);
    count += WingedSlow();
    if (WingedBoss_At(self, other, VAR_attack_01a, BOMBERS_CENTRE_AT))
    {
        Game_Var(self, VAR_camera_vs) = 0;
        Game_Var(self, VAR_move_dis_x) = WingedViewMiddle();
    }
    if (WingedBoss_At(self, other, VAR_attack_01a, BOMBERS_POSE_AT))
        Game_Var(self, VAR_sprite_anim) = WINGED_SPRITE_CASTING;
    for (int i = 0; i < static_cast<int>(std::size(BOMBERS_RELEASE_AT)); ++i)
    {
        if (!WingedBoss_At(self, other, VAR_attack_01a, BOMBERS_RELEASE_AT[i])) continue;
        const int32_t bomber = Game_Make(self, other, Game_X(self), Game_Y(self),
                                         Game_Builtin(self, BV_depth) - GameValue(10), OBJ_QVenemy_0_73);
        Game_SetVarOn(bomber, VAR_y_set_bottom, Game_Var(self, VAR_y_set_bottom));
        Game_SetVarOn(bomber, VAR_left_or_right, i % 2);
        Game_SetBuiltinOn(bomber, BV_image_xscale, 0);
        Game_SetBuiltinOn(bomber, BV_image_yscale, 0);
        Game_Sound(self, other, BOMBERS_RELEASE_SOUND);
    }
    if (Game_Var(self, VAR_attack_01a) >= BOMBERS_WATCH_FROM &&
        Game_Var(self, VAR_attack_01a) < BOMBERS_WATCH_UNTIL && !Game_Exists(self, other, OBJ_QVenemy_0_73))
        Game_Var(self, VAR_attack_01a) = BOMBERS_SKIP_TO;
    if (Game_Var(self, VAR_attack_01a) >= BOMBERS_END)
    {
        Game_Var(self, VAR_camera_vs) = 1;
        WingedEndAttack(self, {VAR_attack_01a});
        Game_Var(self, VAR_sprite_anim) = WINGED_SPRITE_POSE;
        Game_Var(self, VAR_move_dis_y) = WingedAboveFloor(self, WINGED_HOVER);
    }
}

// ---- Attack 02: the blade wings ----

constexpr double BLADES_OUT_AT = 30;
constexpr double BLADES_DIP = 180;
constexpr double BLADES_SPREAD_FROM = 40;
constexpr double BLADES_SPREAD_RATE = 0.01;
constexpr double BLADES_SNAP_FROM = 140;
constexpr double BLADES_SNAP_RATE = 0.05;
constexpr double BLADES_BACK_FROM = 210;
constexpr double BLADES_BACK_RATE = 0.02;
constexpr double BLADES_SWISH_AT = 140;
constexpr int BLADES_SWISH_SOUND = 83;
constexpr double BLADES_CUT_AT = 155;
constexpr int BLADES_CUT_SOUND = 152;
constexpr double BLADES_SLAM_AT = 160;
constexpr double BLADES_IN_AT = 230;
constexpr double BLADES_END = 260;

namespace
{
void WingedBlades(int mode)
{
    Game_SetVarOn(Game_Object(OBJ_QVenemy_0_71), VAR_blade_mode, mode);
}
} // namespace

void WingedBoss_Attack02(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_02a) += WingedSlow();
    Game_Var(self, VAR_move_dis_x) = WingedViewMiddle();
    if (WingedBoss_At(self, other, VAR_attack_02a, BLADES_OUT_AT))
    {
        Game_SetVarOn(Game_Object(OBJ_gauge), VAR_flash_effect, 1);
        Game_Var(self, VAR_wing_rot_on) = 0;
        WingedBlades(1);
        WingedShake(self, other, 2);
        Game_Var(self, VAR_move_dis_y) = WingedAboveFloor(self, BLADES_DIP);
    }
    const GameValue count = Game_Var(self, VAR_attack_02a);
    const GameValue slow = WingedSlow();
    GameValue& spread = Game_Var(self, VAR_attack_02b);
    GameValue& snap = Game_Var(self, VAR_attack_02c);
    if (count >= BLADES_SPREAD_FROM && count < BLADES_BACK_FROM && spread < 1)
        spread += GameValue(BLADES_SPREAD_RATE) * slow;
    if (WingedBoss_At(self, other, VAR_attack_02a, BLADES_SWISH_AT))
        Game_Sound(self, other, BLADES_SWISH_SOUND);
    if (count >= BLADES_SNAP_FROM && count < BLADES_BACK_FROM && snap < 1)
        snap += GameValue(BLADES_SNAP_RATE) * slow;
    if (WingedBoss_At(self, other, VAR_attack_02a, BLADES_CUT_AT)) Game_Sound(self, other, BLADES_CUT_SOUND);
    if (WingedBoss_At(self, other, VAR_attack_02a, BLADES_SLAM_AT)) WingedShake(self, other, 10);
    if (count >= BLADES_BACK_FROM)
    {
        if (spread > 0) spread -= GameValue(BLADES_BACK_RATE) * slow;
        if (snap > 0) snap -= GameValue(BLADES_BACK_RATE) * slow;
        Game_Var(self, VAR_move_dis_y) = WingedAboveFloor(self, WINGED_HOVER);
    }
    if (WingedBoss_At(self, other, VAR_attack_02a, BLADES_IN_AT)) WingedBlades(0);
    if (Game_Var(self, VAR_attack_02a) >= BLADES_END)
    {
        WingedEndAttack(self, {VAR_attack_02a, VAR_attack_02b, VAR_attack_02c});
        Game_Var(self, VAR_wing_rot_on) = 1;
    }
}
