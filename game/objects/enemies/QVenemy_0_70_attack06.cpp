// The winged boss's gem blades: it moves above the player and rises a little, every gem of its
// ring flashes and takes its beam pose, and a blade grows out of each gem, 48 pixels out along
// the gem's angle. While the blades stand the screen shakes every six counts, with the boss's
// long blade sound, and the boss drifts after a player more than 128 pixels away; then the
// blades shrink away, the gems leave their beam pose and the boss goes back to its usual
// height.
#include "game/objects/enemies/WingedBoss.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr double BLADES_HIGH = 230;
constexpr double BLADES_USUAL_HIGH = 200;
constexpr double BLADES_POSE_AT = 60;
constexpr double BLADES_RAISE_AT = 180;
constexpr double BLADES_DOWN_AT = 440;
constexpr double BLADES_POSE_OFF_AT = 450;
constexpr double BLADES_END = 460;
constexpr int BLADES_GEMS = 14;
constexpr double BLADES_REACH = 48;
constexpr int BLADES_DEPTH = 400;
constexpr int BLADES_POSE_SOUND = 11;
// The long blade sound the boss's frame holds through pauses and stops, then sound 9.
constexpr int BLADES_RAISE_SOUNDS[] = {139, 9};
// A shake of 5 each time the shake timer reaches 1; it restarts at -5.
constexpr double BLADES_SHAKE_AT = 1;
constexpr double BLADES_SHAKE_RESTART = -5;
constexpr int BLADES_SHAKE = 5;
// The boss follows a player farther than 128 pixels away, its target 112 pixels toward her.
constexpr double BLADES_FOLLOW_BEYOND = 128;
constexpr double BLADES_FOLLOW_STEP = 112;

// One blade on each gem of the ring, numbered by its entry (an entry without a live gem gets
// none).
void BladesRaise(CInstance* self, CInstance* other)
{
    for (int i = 0; i < BLADES_GEMS; ++i)
    {
        const GameValue* entry = Game_ElementIn(Game_Var(self, VAR_juel_rist), i);
        if (!entry || !Game_ExistsTarget(self, other, *entry)) continue;
        const int32_t gem = Game_Target(*entry);
        const GameValue angle = Game_BuiltinOf(gem, BV_image_angle);
        const int32_t blade =
            Game_Make(self, other,
                      Game_BuiltinOf(gem, BV_x) + Game_Sin360(self, other, angle) * GameValue(BLADES_REACH),
                      Game_BuiltinOf(gem, BV_y) + Game_Cos360(self, other, angle) * GameValue(BLADES_REACH),
                      BLADES_DEPTH, OBJ_QVenemy_0_79);
        Game_SetVarOn(blade, VAR_number, i);
    }
    for (int sound : BLADES_RAISE_SOUNDS)
        Game_Sound(self, other, sound);
}

void BladesRumble(CInstance* self, CInstance* other)
{
    GameValue& timer = Game_Var(self, VAR_attack_06b);
    timer += Game_Global(VAR_slow_speed);
    if (timer >= BLADES_SHAKE_AT)
    {
        Game_Script(psl_Script_window_shake, self, other, BLADES_SHAKE);
        timer = BLADES_SHAKE_RESTART;
        Game_SetVarOn(Game_Object(OBJ_audio_task), VAR_loop_audio_16, 1);
    }
    const GameValue px = Player_X();
    if (Game_X(self) < px - GameValue(BLADES_FOLLOW_BEYOND))
        Game_Var(self, VAR_move_dis_x) = Game_X(self) + GameValue(BLADES_FOLLOW_STEP);
    if (Game_X(self) > px + GameValue(BLADES_FOLLOW_BEYOND))
        Game_Var(self, VAR_move_dis_x) = Game_X(self) - GameValue(BLADES_FOLLOW_STEP);
}
} // namespace

void WingedBoss_Attack06(CInstance* self, CInstance* other)
{
    Game_Var(self, VAR_attack_06a) += Game_Global(VAR_slow_speed);
    const int32_t gems = Game_Object(OBJ_QVenemy_0_71);
    if (WingedBoss_At(self, other, VAR_attack_06a, 1))
        Game_Var(self, VAR_move_dis_x) = Player_X();
    if (WingedBoss_At(self, other, VAR_attack_06a, BLADES_POSE_AT))
    {
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(BLADES_HIGH);
        Game_SetVarOn(gems, VAR_white_on, 1);
        Game_SetVarOn(gems, VAR_beam_mode, 1);
        Game_Sound(self, other, BLADES_POSE_SOUND);
    }
    if (WingedBoss_At(self, other, VAR_attack_06a, BLADES_RAISE_AT)) BladesRaise(self, other);
    if (Game_Var(self, VAR_attack_06a) >= BLADES_RAISE_AT && Game_Var(self, VAR_attack_06a) < BLADES_DOWN_AT)
        BladesRumble(self, other);
    if (WingedBoss_At(self, other, VAR_attack_06a, BLADES_DOWN_AT))
        Game_SetVarOn(Game_Object(OBJ_QVenemy_0_79), VAR_des, 1);
    if (WingedBoss_At(self, other, VAR_attack_06a, BLADES_POSE_OFF_AT)) Game_SetVarOn(gems, VAR_beam_mode, 0);
    if (Game_Var(self, VAR_attack_06a) >= BLADES_END)
    {
        Game_Var(self, VAR_attack_06a) = 0;
        Game_Var(self, VAR_attack_06b) = 0;
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(BLADES_USUAL_HIGH);
        Game_Var(self, VAR_attack_number) = WINGED_BETWEEN_ATTACKS;
    }
}
