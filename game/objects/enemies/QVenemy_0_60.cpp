// The gun boss of the stage-4 arena: it drops into the arena with its two bits, floats and
// sways above the floor, turns to face the player while idle and fights with a fixed cycle of
// attacks, the sixth joining once its hit points are below half. Its Step steers its base
// point toward a target inside the arena, keeps a trail of its positions for its bits, stirs
// dust while it hovers low and drives its animation; it freezes with the game and the time
// stop, flashes and jolts when hit, and hands over to its defeat sequence at 0 hit points.
#include "game/objects/enemies/GunBoss.h"
#include "game/shapes/ArenaBoss.h"
#include "game/shapes/BossFrame.h"
#include "game/shapes/BossStart.h"
#include "game/shapes/BossStepFrame.h"
#include "game/shapes/EnemyFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/Travel.h"
#include "game/shapes/PlayerPosition.h"

namespace
{
constexpr EnemyStats GUN_STATS = {6000, 8, 22, 280, "koveth", 8, 10, 0};

GameValue GunHp(CInstance* self, CInstance*)
{
    return Game_Global(VAR_boss_hp1) ? GameValue(1) : Game_Var(self, VAR_enemy_hp);
}

// After the record; the template's fields that nothing reads are left out.
constexpr GameStartValue GUN_START_VALUES[] = {
    {VAR_enemy_hp, 0, GameStartKind::Computed, GunHp},
    {VAR_damage_type, 0},
    {VAR_collision_Tiles, 0, GameStartKind::Computed, Game_StartCollisionMap},
    {VAR_hp_temp, 0, GameStartKind::Computed, BossStart_HitPoints},
    {VAR_x_set_left, 672},
    {VAR_x_set_right, 1888},
    {VAR_y_set_bottom, 672},
    {VAR_appearance, 1},
    {VAR_appearance_count, 0},
    {VAR_first_gravity, 0},
    {VAR_camera_vs, 0},
    {VAR_free_move, 1},
    {VAR_move_dis_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_move_dis_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_dis_space_x, 0},
    {VAR_move_x, 0},
    {VAR_move_y, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, Game_StartX},
    {VAR_temp_y, 0, GameStartKind::Computed, Game_StartY},
    {VAR_free_dir, 1},
    {VAR_huwahuwa_mode, 0},
    {VAR_huwahuwa_span, 0},
    {VAR_huwahuwa_round, 0},
    {VAR_attack_number, 0},
    {VAR_attack_number00, 0},
    {VAR_attack_interval, 0},
    {VAR_hp_herf_message, 0},
    {VAR_attack_00a, 0},
    {VAR_attack_00b, 0},
    {VAR_attack_00c, 0},
    {VAR_attack_01a, 0},
    {VAR_attack_01b, 0},
    {VAR_attack_01c, 0},
    {VAR_attack_01d, 0},
    {VAR_attack_01e, 0},
    {VAR_attack_01f, 0},
    {VAR_attack_02a, 0},
    {VAR_attack_03a, 0},
    {VAR_attack_03b, 0},
    {VAR_attack_04a, 0},
    {VAR_attack_05a, 0},
    {VAR_attack_05b, 0},
    {VAR_left_bit, -1},
    {VAR_right_bit, -1},
    {VAR_tesvi_shake, 0},
    {VAR_air_smoke, 0},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_sound_resume, 0},
    {VAR_bosslash_mode, 0},
    {VAR_speed_clear, 0},
    {VAR_sound_range, 0, GameStartKind::Computed, BossStart_SoundRange},
    {VAR_back_on, 1},
    {VAR_sprite_anim, GUN_SPRITE_IDLE},
    {VAR_anim, GUN_SPRITE_IDLE},
    {VAR_temp_anim, GUN_SPRITE_IDLE},
    {VAR_animbool, 0},
    {VAR_anim_speed, 0},
    {VAR_anim_point, 0},
    {VAR_anim_count, 0},
    {VAR_anim_frame_con, 0},
};

// The dash loops from frame 3 at 20/60 of a frame a step; the one-shot poses chain on.
constexpr double GUN_LOOP[] = {GUN_SPRITE_DASH, 3, 20};
// clang-format off
constexpr double GUN_CHAINS[][2] = {
    {GUN_SPRITE_TURN, GUN_SPRITE_IDLE},
    {GUN_SPRITE_FIRE_END, GUN_SPRITE_IDLE},
    {GUN_SPRITE_LANDING, GUN_SPRITE_DASH},
    {GUN_SPRITE_RECOVER, GUN_SPRITE_IDLE},
    {GUN_SPRITE_WIND_UP, GUN_SPRITE_FIRING},
};
// clang-format on

// ---- Defeat ----

// What its attacks leave in the room, destroyed at the defeat in this order.
constexpr GameObject GUN_LEFTOVERS[] = {OBJ_tesvi_bit_ob, OBJ_QVenemy_0_61, OBJ_QVenemy_0_62,
                                        OBJ_QVenemy_0_63, OBJ_QVenemy_0_65, OBJ_QVenemy_0_66,
                                        OBJ_QVenemy_0_67, OBJ_QVenemy_0_68, OBJ_QVenemy_0_69};
constexpr int GUN_BEHIND_PLAYER = 10;

// The wreck faces as the boss did and takes its facing as its `dir` too.
void GunDefeat(CInstance* self, CInstance* other)
{
    Boss_DestroyEach(self, other, GUN_LEFTOVERS);
    Game_Call(self, other, FN_audio_stop_sound, GUN_LOOP_SOUND);
    const int32_t wreck = Boss_MakeDefeatSequence(self, other, OBJ_QVdestroy_0_60);
    const GameValue facing = Game_Builtin(self, BV_image_xscale);
    Game_SetBuiltinOn(wreck, BV_image_xscale, facing);
    Game_SetVarOn(wreck, VAR_dir, facing);
    Boss_FinishDefeat(self, other);
}

// The arena's throne shows the boss's hits on its monitor.
void GunFlashOnThrone(CInstance* self, CInstance* other)
{
    if (Game_Exists(self, other, OBJ_stone_gyokuza_ob))
        Game_SetVarOn(Game_Object(OBJ_stone_gyokuza_ob), VAR_monitor_damage, 1);
}

constexpr BossStepFrame GUN_FRAME = {GUN_LOOP_SOUND, GUN_BEHIND_PLAYER, GunDefeat, GunFlashOnThrone};
// The Draw: the body jolted sideways, the white flash and a graze of radius 40.
constexpr EnemyFrame GUN_DRAW = {EnemyDepthRule::BehindPlayer, 0, EnemySpriteCall::Extended, 40};

// ---- Entry, hovering, facing, float and selection ----

// The entry: at 10 it aims 320 pixels right of the player 128 above the floor, floats and
// makes its bits; the drop's angle rises 1.5 a step to 90; at 80 the fight starts.
constexpr int GUN_ENTRY_AIM = 10;
constexpr int GUN_ENTRY_END = 80;
constexpr double GUN_ENTRY_AIM_RIGHT = 320;
constexpr double GUN_HOVER_HEIGHT = 128;
constexpr double GUN_DROP_ANGLE_STEP = 1.5;
constexpr double GUN_DROP_ANGLE_END = 90;
constexpr double GUN_FIRST_INTERVAL = 200;

void GunEntry(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_appearance_count);
    count += 1;
    if (count == GUN_ENTRY_AIM)
    {
        Game_Var(self, VAR_huwahuwa_mode) = 1;
        Game_Var(self, VAR_move_dis_x) = Player_X() + GameValue(GUN_ENTRY_AIM_RIGHT);
        Game_Var(self, VAR_move_dis_y) = Game_Var(self, VAR_y_set_bottom) - GameValue(GUN_HOVER_HEIGHT);
        Game_Var(self, VAR_camera_vs) = 1;
        const GameValue depth = Game_Builtin(self, BV_depth);
        const int32_t right = Game_Make(self, other, Game_X(self), Game_Y(self), depth, OBJ_tesvi_bit_ob);
        Game_SetVarOn(right, VAR_set_dir, 0);
        Game_Var(self, VAR_right_bit) = right;
        const int32_t left = Game_Make(self, other, Game_X(self), Game_Y(self), depth, OBJ_tesvi_bit_ob);
        Game_SetVarOn(left, VAR_set_dir, 1);
        Game_Var(self, VAR_left_bit) = left;
    }
    GameValue& drop = Game_Var(self, VAR_first_gravity);
    if (drop < GUN_DROP_ANGLE_END) drop += GUN_DROP_ANGLE_STEP;
    if (Game_Var(self, VAR_appearance_count) == GUN_ENTRY_END)
    {
        Game_Var(self, VAR_appearance) = 0;
        Game_Var(self, VAR_attack_number) = GUN_BETWEEN_ATTACKS;
        Game_Var(self, VAR_attack_interval) = GUN_FIRST_INTERVAL;
    }
}

// The idle boss turns toward the player through its turning pose.
void GunFacing(CInstance* self)
{
    const GameValue px = Player_X();
    if (Game_Builtin(self, BV_image_xscale) == 1 && Game_X(self) < px)
    {
        Game_SetBuiltin(self, BV_image_xscale, -1);
        Game_Var(self, VAR_sprite_anim) = GUN_SPRITE_TURN;
    }
    if (Game_Builtin(self, BV_image_xscale) == -1 && Game_X(self) > px)
    {
        Game_SetBuiltin(self, BV_image_xscale, 1);
        Game_Var(self, VAR_sprite_anim) = GUN_SPRITE_TURN;
    }
}

// The float fades in over 20 steps and out over 10, whole steps either way.
constexpr double GUN_FLOAT_IN = 0.05;
constexpr double GUN_FLOAT_OUT = 0.1;

void GunFloat(CInstance* self)
{
    GameValue& span = Game_Var(self, VAR_huwahuwa_span);
    if (Game_Var(self, VAR_huwahuwa_mode))
    {
        if (span < 1) span += GUN_FLOAT_IN;
    }
    else if (span > 0)
        span -= GUN_FLOAT_OUT;
}

// The selection: 30 counts of hovering, then the attack of the cycle's position; the last
// attack joins the cycle only below half the hit points, and its first start shows the
// half-health message outside the boss rush.
constexpr double GUN_INTERVAL = 30;
constexpr int GUN_CYCLE_LENGTH = 6;
constexpr int GUN_LAST_ATTACK = 5;
constexpr double GUN_HALF_HP = 3000;
constexpr const char* GUN_HALF_MESSAGE = "#t43";

void GunSelect(CInstance* self, CInstance* other)
{
    if (Game_Var(self, VAR_attack_number) != GUN_BETWEEN_ATTACKS)
    {
        Game_Var(self, VAR_attack_interval) = 0;
        return;
    }
    GameValue& interval = Game_Var(self, VAR_attack_interval);
    interval += Game_Global(VAR_slow_speed);
    if (!(interval > GUN_INTERVAL)) return;
    GameValue& next = Game_Var(self, VAR_attack_number00);
    if (next == GUN_LAST_ATTACK && !Game_Var(self, VAR_hp_herf_message))
    {
        Boss_HalfHealthMessage(self, other, GUN_HALF_MESSAGE);
    }
    for (int position = 0; position < GUN_CYCLE_LENGTH; ++position)
        if (next == position) Game_Var(self, VAR_attack_number) = GUN_FIRST_ATTACK + position;
    next += 1;
    if (next >= GUN_CYCLE_LENGTH) next = 0;
    if (Game_Var(self, VAR_enemy_hp) >= GUN_HALF_HP && next >= GUN_LAST_ATTACK) next = 0;
}

// The attack blocks in their order, each with its `attack_number`.
constexpr void (*GUN_ATTACKS[])(CInstance*, CInstance*) = {
    GunBoss_Attack00, GunBoss_Attack01, GunBoss_Attack02,
    GunBoss_Attack03, GunBoss_Attack04, GunBoss_Attack05,
};

// ---- The step's tail ----

constexpr double GUN_TARGET_INSET = 32;
constexpr double GUN_DROP_SPEED = 9;
constexpr double GUN_SWAY_X = 5;
constexpr double GUN_SWAY_Y = 10;
constexpr int GUN_TRAIL_LAST = 15;
// Dust rises while it hovers within 100 pixels of the floor, every 6 counts.
constexpr double GUN_DUST_HEIGHT = 100;
constexpr double GUN_DUST_EVERY = 5;

void GunDust(CInstance* self, CInstance* other)
{
    const GameValue floor = Game_Var(self, VAR_y_set_bottom);
    const GameValue sprite = Game_Var(self, VAR_sprite_anim);
    const bool onGround =
        sprite == GUN_SPRITE_LANDING || sprite == GUN_SPRITE_BRAKE || sprite == GUN_SPRITE_DASH;
    Game_Var(self, VAR_tesvi_shake) = Game_Y(self) >= floor - GameValue(GUN_DUST_HEIGHT) && !onGround ? 1 : 0;
    if (!Game_Var(self, VAR_tesvi_shake)) return;
    GameValue& count = Game_Var(self, VAR_air_smoke);
    count += Game_Global(VAR_slow_speed);
    if (!(count > GUN_DUST_EVERY)) return;
    Boss_FloorPuffs(self, other);
}

void GunTail(CInstance* self, CInstance* other)
{
    GameValue& target = Game_Var(self, VAR_move_dis_x);
    const GameValue low = Game_Var(self, VAR_x_set_left) + GameValue(GUN_TARGET_INSET);
    if (target < low) target = low;
    const GameValue high = Game_Var(self, VAR_x_set_right) - GameValue(GUN_TARGET_INSET);
    if (target > high) target = high;

    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_huwahuwa_round) += slow;
    Game_Var(self, VAR_temp_x) += Game_Var(self, VAR_move_x) * slow;
    Game_Var(self, VAR_temp_y) +=
        Game_Var(self, VAR_move_y) * slow +
        GameValue(GUN_DROP_SPEED) * Game_Cos360(self, other, Game_Var(self, VAR_first_gravity));
    const GameValue round = Game_Var(self, VAR_huwahuwa_round);
    const GameValue span = Game_Var(self, VAR_huwahuwa_span);
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) +
                        GameValue(GUN_SWAY_X) * span * Game_Sin360(self, other, round));
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) +
                        GameValue(GUN_SWAY_Y) * span * Game_Cos360(self, other, GameValue(2) * round));

    Boss_RecordTrail(self, other, GUN_TRAIL_LAST);
    GunDust(self, other);
    Game_Script(psl_Script_cnc_animation, self, other, 0);
}
} // namespace

// ---- Shared with the attacks ----

bool GunBoss_At(CInstance* self, CInstance* other, GameVariable counter, double mark)
{
    return Game_Script(psl_Script_slow_round, self, other, Game_Var(self, counter), mark).Bool();
}

GameValue GunBoss_OwnSide(CInstance* self, double distance)
{
    const GameValue px = Player_X();
    return Game_X(self) <= px ? px - GameValue(distance) : px + GameValue(distance);
}

// ---- Events ----

void psl_Object_QVenemy_0_60_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, GUN_STATS, GUN_START_VALUES);
    BossStart_AnimationLoop(self, GUN_LOOP);
    BossStart_AnimationChains(self, GUN_CHAINS);
}

void psl_Object_QVenemy_0_60_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    (void)other;
    Boss_ReleaseTrail(self);
}

GAME_PRECREATE_INHERITED(QVenemy_0_60)

void psl_Object_QVenemy_0_60_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!Boss_StepFrame(self, other, GUN_FRAME)) return;
    if (Game_Var(self, VAR_appearance)) GunEntry(self, other);
    if (Game_Var(self, VAR_free_move)) Boss_GlideSteer(self);
    if (Game_Var(self, VAR_free_dir) && Game_Var(self, VAR_sprite_anim) == GUN_SPRITE_IDLE) GunFacing(self);
    GunFloat(self);
    GunSelect(self, other);
    for (int i = 0; i < static_cast<int>(std::size(GUN_ATTACKS)); ++i)
        if (Game_Var(self, VAR_attack_number) == GUN_FIRST_ATTACK + i) GUN_ATTACKS[i](self, other);
    GunTail(self, other);
}

void psl_Object_QVenemy_0_60_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_DrawFrame(self, other, GUN_DRAW);
}
