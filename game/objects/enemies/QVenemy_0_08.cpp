// The fighter boss of stage 00: it flies in with a kick and lands, waits for the HUD's fight
// to start, then keeps its distance in a walking phase between attacks picked by a fixed
// rotation (the charge joins it below half health). Its hit points spent, it hands over to its
// defeat sequence. It is drawn with three fading after-images and its white hit flash.
#include "game/objects/enemies/Pemrith.h"
#include "game/shapes/BossStart.h"
#include "game/shapes/BossFrame.h"
#include "game/shapes/BossStepFrame.h"
#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/WaterSurface.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr EnemyStats PEMRITH_STATS = {1000, 8, 13, 100, "pemrith", 8, 10, ENEMY_OPEN};

constexpr int PEMRITH_STAND = 281;
// The rows after the record, up to the animation tables.
constexpr GameStartValue PEMRITH_START_VALUES[] = {
    {VAR_x_set_left, 10896},
    {VAR_x_set_right, 12144},
    {VAR_y_set_bottom, 1696},
    {VAR_appearance, 0},
    {VAR_appearance_count, 60},
    {VAR_message_interval, 0},
    {VAR_sprite_stand, PEMRITH_STAND},
    {VAR_sprite_run, 280},
    {VAR_sprite_attack, 269},
    {VAR_sprite_attack_tame, 270},
    {VAR_sprite_jump, 276},
    {VAR_sprite_rising, 279},
    {VAR_sprite_kick, 277},
    {VAR_sprite_dash, 271},
    {VAR_sprite_gurd, 273},
    {VAR_sprite_jump_shot, 282},
    {VAR_sprite_falling, 272},
    {VAR_sprite_landing, 278},
    {VAR_sprite_big_shot, 274},
    {VAR_sprite_big_shot_tame, 275},
    {VAR_attack_number, PEMRITH_WAITING},
    {VAR_attack_number00, 0},
    {VAR_attack_00a, 0},
    {VAR_attack_01a, 0},
    {VAR_attack_02a, 0},
    {VAR_attack_02b, 0},
    {VAR_attack_03a, 0},
    {VAR_attack_04a, 0},
    {VAR_left_move, 0},
    {VAR_right_move, 0},
    {VAR_move_count, 0},
    {VAR_gurad_mode, 0},
    {VAR_gurad_count, 0},
    {VAR_kuraisugi_count, 0},
    {VAR_hp_temp, 0, GameStartKind::Computed, BossStart_HitPoints},
    {VAR_damage_count, 0},
    {VAR_gravity_C, 0},
    {VAR_jump_mode, 0},
    {VAR_one_time, 0},
    {VAR_temp_x, 0},
    {VAR_temp_y, 0},
    {VAR_player_x, 0},
    {VAR_shake_count, 0},
    {VAR_sound_count, 0},
    {VAR_sound_range, 0, GameStartKind::Computed, BossStart_SoundRange},
    {VAR_hp_herf_message, 0},
    {VAR_afterarray_index, 0, GameStartKind::Array},
    {VAR_afterarray_image, 0, GameStartKind::Array},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_afterarray_xscale, 0, GameStartKind::Array},
    {VAR_sprite_anim, PEMRITH_STAND},
    {VAR_anim, PEMRITH_STAND},
    {VAR_animbool, 0},
    {VAR_temp_anim, PEMRITH_STAND},
    {VAR_anim_speed, 0},
    {VAR_anim_point, 0},
    {VAR_anim_count, 0},
    {VAR_anim_frame_con, 0},
};
constexpr GameStartValue PEMRITH_LAST_START_VALUES[] = {
    {VAR_bosslash_mode, 0},
    {VAR_speed_clear, 0},
};
// The animations the driver plays by its own clock {sprite, loop frame, frames per 60 steps}:
// the kick, the strike's wind-up and the big shot; and those that hand over to standing at
// their last frame: the landing and the strike.
constexpr int PEMRITH_LOOPS[3][3] = {{277, 4, 15}, {270, 2, 10}, {274, 6, 20}};
constexpr int PEMRITH_CHAINS[2][2] = {{278, PEMRITH_STAND}, {269, PEMRITH_STAND}};

// It stays 10 behind the player and hands only its facing to its defeat sequence; the graze
// reserve refills by 0.005 a step while below 4; a hit's jolt swings back at four fifths.
constexpr BossDefeat PEMRITH_DEFEAT = {OBJ_QVdestroy_0_08};
constexpr BossStepFrame PEMRITH_FRAME = {
    BOSS_NO_LOOP_SOUND, 10, Boss_DefeatAs<PEMRITH_DEFEAT>, nullptr, nullptr, false, 4, 0.005,
    ENEMY_SHAKE_KEEP};

// The entrance: a flight of 60 steps, 14 pixels left and 7 down a step, to the landing 528
// pixels inside the right limit, on the floor.
constexpr int PEMRITH_LANDING_INSET = 528;
constexpr int PEMRITH_FLIGHT_X = 14;
constexpr int PEMRITH_FLIGHT_Y = 7;
constexpr int PEMRITH_STANDING = 32; // the standing boss's origin lies this far above the floor
constexpr int PEMRITH_LANDING_SHAKE = 6;
constexpr int PEMRITH_LANDING_SOUND = 16;
constexpr int PEMRITH_DUST_OFFSET = 32;
constexpr int PEMRITH_LANDING_WAVE = -4;
constexpr int PEMRITH_WAVE_DROPLETS = 7;

// The rotation's attacks by place, and the places of a cycle at full health and below half.
constexpr int PEMRITH_ROTATION[] = {PEMRITH_SLAM, PEMRITH_LEAP, PEMRITH_KICK,
                                    PEMRITH_KICK, PEMRITH_LEAP, PEMRITH_CHARGE};
constexpr int PEMRITH_HALF_HEALTH = 500;
constexpr int PEMRITH_LAST_PLACE_LOW = 5;
constexpr int PEMRITH_LAST_PLACE = 4;

// A hit on the guard breaks it, and sets the readiness back while fewer than this many guards
// have been broken since the last one began.
constexpr int PEMRITH_BROKEN_GUARDS = 5;

// The after-images of 15, 10 and 5 steps ago; nothing is drawn this far outside the view; the
// graze's radius.
constexpr int PEMRITH_AFTER_AGES[3] = {15, 10, 5};
constexpr int PEMRITH_HIDE_MARGIN = 128;
constexpr int PEMRITH_GRAZE = 40;

void PemrithEntrance(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_appearance_count);
    if (count > 0) count -= 1;
    const GameValue left = Game_Var(self, VAR_appearance_count);
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_x_set_right) - GameValue(PEMRITH_LANDING_INSET) +
                        GameValue(PEMRITH_FLIGHT_X) * left);
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_y_set_bottom) - GameValue(PEMRITH_STANDING) -
                        GameValue(PEMRITH_FLIGHT_Y) * left);
    Game_Var(self, VAR_sprite_anim) = Game_Var(self, VAR_sprite_kick);
    if (left > 0) return;

    Game_SetVarOn(Game_Object(OBJ_player), VAR_fighting_pose, 1);
    Game_Var(self, VAR_appearance) = 1;
    Game_Var(self, VAR_sprite_anim) = Game_Var(self, VAR_sprite_landing);
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_vertical_shake, PEMRITH_LANDING_SHAKE);
    Game_Sound(self, other, PEMRITH_LANDING_SOUND);
    const GameValue x = Game_X(self), y = Game_Y(self) + GameValue(PEMRITH_DUST_OFFSET);
    Pemrith_Dust(self, other, x + GameValue(PEMRITH_DUST_OFFSET), y, 1);
    Pemrith_Dust(self, other, x - GameValue(PEMRITH_DUST_OFFSET), y, -1);
    if (Game_Exists(self, other, OBJ_water_ob))
        Game_WaterEndsWave(self, other, PEMRITH_LANDING_WAVE, PEMRITH_WAVE_DROPLETS);
}

// A hit seen since the last check: during a guard it breaks the guard.
void PemrithDamageCheck(CInstance* self)
{
    if (Game_Var(self, VAR_hp_temp) == Game_Var(self, VAR_enemy_hp)) return;
    Game_Var(self, VAR_hp_temp) = Game_Var(self, VAR_enemy_hp);
    if (Game_Var(self, VAR_gurad_mode) != 1) return;
    Game_Var(self, VAR_gurad_count) = 0;
    Game_Var(self, VAR_gurad_mode) = 0;
    Game_Var(self, VAR_invincible) = ENEMY_OPEN;
    if (Game_Var(self, VAR_kuraisugi_count) < PEMRITH_BROKEN_GUARDS) Game_Var(self, VAR_damage_count) = 0;
    Game_Var(self, VAR_kuraisugi_count) += 1;
}
} // namespace

bool Pemrith_At(CInstance* self, CInstance* other, GameVariable clock, int mark)
{
    return Game_Script(psl_Script_slow_round, self, other, Game_Var(self, clock), mark).Bool();
}

bool Pemrith_FacesLeft(CInstance* self)
{
    return Game_Builtin(self, BV_image_xscale) == 1;
}

void Pemrith_Dust(CInstance* self, CInstance* other, const GameValue& x, const GameValue& y, int xscale)
{
    constexpr int PEMRITH_DUST_DEPTH = 500;
    Game_SetBuiltinOn(Game_Make(self, other, x, y, PEMRITH_DUST_DEPTH, OBJ_sunabokori_ob), BV_image_xscale,
                      xscale);
}

void Pemrith_Rotation(CInstance* self, CInstance* other)
{
    GameValue& place = Game_Var(self, VAR_attack_number00);
    for (int i = 0; i < static_cast<int>(std::size(PEMRITH_ROTATION)); ++i)
    {
        if (place != i) continue;
        if (PEMRITH_ROTATION[i] == PEMRITH_CHARGE && Game_Var(self, VAR_hp_herf_message) == 0)
        {
            Boss_HalfHealthMessage(self, other, "#t07");
        }
        Game_Var(self, VAR_attack_number) = PEMRITH_ROTATION[i];
        break;
    }
    Game_Var(self, VAR_attack_number00) += 1;
    const int last =
        Game_Var(self, VAR_enemy_hp) < PEMRITH_HALF_HEALTH ? PEMRITH_LAST_PLACE_LOW : PEMRITH_LAST_PLACE;
    if (Game_Var(self, VAR_attack_number00) > last) Game_Var(self, VAR_attack_number00) = 0;
}

void psl_Object_QVenemy_0_08_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // The debug flag's single hit point comes before the start values, so that the last-seen
    // hit points copy it.
    BossStart_Record(self, other, PEMRITH_STATS);
    Game_SetStartValues(self, other, PEMRITH_START_VALUES);
    BossStart_AnimationLoops(self, PEMRITH_LOOPS);
    BossStart_AnimationChains(self, PEMRITH_CHAINS);
    Game_SetStartValues(self, other, PEMRITH_LAST_START_VALUES);
}

GAME_PRECREATE_INHERITED(QVenemy_0_08)

void psl_Object_QVenemy_0_08_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Boss_StepFrame(self, other, PEMRITH_FRAME)) return;
    if (Game_Var(self, VAR_appearance) == 1)
        Game_Var(self, VAR_message_interval) += 1;
    else
        PemrithEntrance(self, other);
    if (Game_FirstVarOr(OBJ_gauge, VAR_boss_mode, 0).Bool() &&
        Game_Var(self, VAR_attack_number) == PEMRITH_WAITING)
        Game_Var(self, VAR_attack_number) = PEMRITH_WALKING;
    if (Game_Var(self, VAR_gurad_mode) == 0) Pemrith_Walk(self, other);
    if (Game_Var(self, VAR_gurad_mode) == 1) Pemrith_Guard(self, other);
    PemrithDamageCheck(self);
    Game_Var(self, VAR_damage_count) += Game_Global(VAR_slow_speed);
    if (Game_Var(self, VAR_attack_number) == PEMRITH_SLAM) Pemrith_Slam(self, other);
    if (Game_Var(self, VAR_attack_number) == PEMRITH_LEAP) Pemrith_Leap(self, other);
    if (Game_Var(self, VAR_jump_mode) == 1) Pemrith_JumpRule(self, other);
    if (Game_Var(self, VAR_sprite_anim) == Game_Var(self, VAR_sprite_jump_shot)) Pemrith_Volley(self, other);
    if (Game_Var(self, VAR_attack_number) == PEMRITH_KICK) Pemrith_Kick(self, other);
    if (Game_Var(self, VAR_attack_number) == PEMRITH_CHARGE) Pemrith_Charge(self, other);
    Pemrith_ChargeTail(self, other);
    Boss_RecordAfterImages(self, other);
    Game_Script(psl_Script_cnc_animation, self, other, 0);
}

void psl_Object_QVenemy_0_08_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Script(psl_Script_frameout, self, other, PEMRITH_HIDE_MARGIN, PEMRITH_HIDE_MARGIN)) return;
    Boss_DrawAfterImages(self, other, PEMRITH_AFTER_AGES);
    Enemy_DrawBodyAndFlash(self, other, EnemySpriteCall::Extended);
    Game_Script(psl_Script_mp_sweeper, self, other, PEMRITH_GRAZE);
}

void psl_Object_QVenemy_0_08_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Boss_ReleaseAfterImages(self);
    constexpr GameObject PEMRITH_SHOTS[] = {OBJ_QVenemy_0_09, OBJ_QVenemy_0_10};
    Boss_DestroyEach(self, other, PEMRITH_SHOTS);
}
