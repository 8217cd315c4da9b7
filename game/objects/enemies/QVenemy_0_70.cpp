// The winged boss of the stage-4 arena, the second to fight there: it glides above the arena
// floor toward the target point its attacks set, swaying in a figure of eight and trembling
// when it strains, with two long wings trailing on its recent positions. Its Step switches the
// music when the title of its second half has played, freezes with the game and the time stop
// (holding its long blade sound through both), flashes and jolts when hit, and hands over to
// its defeat sequence at 0 hit points; every running step ends by recording its trail, puffing
// smoke along the floor while it rumbles and driving its animation.
#include "game/shapes/ArenaBoss.h"
#include "game/shapes/BossStart.h"
#include "game/shapes/BossStepFrame.h"
#include "game/shapes/EnemyRecord.h"
#include "game/shapes/Travel.h"

namespace
{
constexpr EnemyStats WINGED_STATS = {10000, 8, 22, 230, "koveth", 8, 10, 2};

// The pose it starts in; its entry and attacks ask for others.
constexpr int WINGED_SPRITE_IDLE = 536;
// Its long blade sound, held while the game is paused or time is stopped.
constexpr int WINGED_BLADE_SOUND = 139;

GameValue WingedHp(CInstance* self, CInstance*)
{
    return Game_Global(VAR_boss_hp1) ? GameValue(1) : Game_Var(self, VAR_enemy_hp);
}

// After the record, in the order the boss's fields are kept.
constexpr GameStartValue WINGED_START_VALUES[] = {
    {VAR_enemy_hp, 0, GameStartKind::Computed, WingedHp},
    {VAR_hp_temp, 0, GameStartKind::Computed, BossStart_HitPoints},
    {VAR_damage_type, 0},
    {VAR_x_set_left, 672},
    {VAR_x_set_right, 1888},
    {VAR_y_set_bottom, 672},
    {VAR_appearance, 0},
    {VAR_appearance_count, 0},
    {VAR_move_dis_x, 0, GameStartKind::Computed, BossStart_X},
    {VAR_move_dis_y, 0, GameStartKind::Computed, BossStart_Y},
    {VAR_dis_space_x, 0},
    {VAR_move_x, 0},
    {VAR_move_y, 0},
    {VAR_temp_x, 0, GameStartKind::Computed, BossStart_X},
    {VAR_temp_y, 0, GameStartKind::Computed, BossStart_Y},
    {VAR_huwahuwa_round, 0},
    {VAR_huwahuwa_span, 0},
    {VAR_shake_rot, 0},
    {VAR_shake_scale, 0},
    {VAR_camera_vs, 1},
    {VAR_ostel_shake, 0},
    {VAR_air_smoke, 0},
    {VAR_attack_number, 0},
    {VAR_attack_number00, 0},
    {VAR_attack_interval, 0},
    {VAR_hp_herf_message, 0},
    {VAR_attack_00a, 0},
    {VAR_attack_01a, 0},
    {VAR_attack_02a, 0},
    {VAR_attack_02b, 0},
    {VAR_attack_02c, 0},
    {VAR_attack_03a, 0},
    {VAR_attack_03b, 0},
    {VAR_attack_03c, 0},
    {VAR_attack_03d, 0},
    {VAR_attack_03e, 0},
    {VAR_attack_03f, 0},
    {VAR_attack_04a, 0},
    {VAR_attack_04b, 0},
    {VAR_attack_04c, 0},
    {VAR_attack_05a, 0},
    {VAR_attack_05b, 0},
    {VAR_attack_05c, 0},
    {VAR_attack_05d, 0},
    {VAR_attack_06a, 0},
    {VAR_attack_06b, 0},
    {VAR_attack_03g, -1},
    {VAR_ostel_list, -1, GameStartKind::Array},
    {VAR_wing_on, 0},
    {VAR_wing_len, 0},
    {VAR_wing_rot_on, 0},
    {VAR_wing_rot, 0},
    {VAR_wing_rot_scale, 1},
    {VAR_juel_on, 0},
    {VAR_juel_size, 0},
    {VAR_juel_rot, 0},
    {VAR_juel_interval, 0},
    {VAR_juel_sweep, 0},
    {VAR_sweep_count, 0},
    {VAR_juel_pos, 0, GameStartKind::Array},
    {VAR_juel_rist, -1, GameStartKind::Array},
    {VAR_reva, 1},
    {VAR_draw_anim, 0},
    {VAR_afterarray_x, 0, GameStartKind::Array},
    {VAR_afterarray_y, 0, GameStartKind::Array},
    {VAR_sound_resume, 0},
    {VAR_sprite_anim, WINGED_SPRITE_IDLE},
    {VAR_anim, 0, GameStartKind::Computed, BossStart_AskedLook},
    {VAR_temp_anim, 0, GameStartKind::Computed, BossStart_ShownLook},
    {VAR_animbool, 0},
    {VAR_anim_speed, 0},
    {VAR_anim_point, 0},
    {VAR_anim_count, 0},
    {VAR_anim_frame_con, 0},
    {VAR_bosslash_mode, 0},
    {VAR_speed_clear, 0},
    // Common fields nothing of this boss reads.
    {VAR_hp_herf_message2, 0},
    {VAR_appearance_stop, 0},
    {VAR_message_interval, 0},
    {VAR_free_move, 0},
    {VAR_dir_dis, 0},
    {VAR_dir, 0},
    {VAR_left_move, 0},
    {VAR_right_move, 0},
    {VAR_move_count, 0},
    {VAR_gurad_mode, 0},
    {VAR_gurad_count, 0},
    {VAR_kuraisugi_count, 0},
    {VAR_damage_count, 0},
    {VAR_gravity_C, 0},
    {VAR_jump_mode, 0},
    {VAR_one_time, 0},
    {VAR_player_x, 0},
    {VAR_shake_count, 0},
    {VAR_sound_count, 0},
    {VAR_free_dir, 1},
    {VAR_back_on, 1},
    {VAR_sound_range, 0, GameStartKind::Computed, BossStart_SoundRange},
};

// The animation tables: one looping sprite (from frame 4 at speed 15) and four chains. None of
// them is a sprite this boss shows; the animation driver reads them all the same.
constexpr double WINGED_LOOP[] = {277, 4, 15};
constexpr double WINGED_CHAINS[][2] = {{461, 431}, {363, 370}, {308, 302}, {313, 307}};

// ---- The frame ----

// The title of the second half; once it has played the fight's second track starts.
constexpr const char* WINGED_SECOND_TITLE = "#t50";
constexpr const char* WINGED_SECOND_TRACK = "boss05";

void WingedTitleEnd(CInstance* self, CInstance* other)
{
    if (!Game_Script(psl_Script_message_end, self, other, WINGED_SECOND_TITLE)) return;
    Game_Global(VAR_music_play) = WINGED_SECOND_TRACK;
    Game_SetVarOn(Game_Object(OBJ_gauge), VAR_audio_name_true, 1);
    if (Game_Exists(self, other, OBJ_boss_cloud_ob))
        Game_SetVarOn(Game_Object(OBJ_boss_cloud_ob), VAR_speed_up, 1);
}

// Attack 03's figures stand still from this count on, in time stops too, with the view on the
// player.
constexpr int WINGED_FIGURES_ATTACK = 5;
constexpr double WINGED_FIGURES_HOLD = 71;

void WingedFigureHold(CInstance* self, CInstance*)
{
    if (Game_Var(self, VAR_attack_number) != WINGED_FIGURES_ATTACK) return;
    if (!(Game_Var(self, VAR_attack_03a) >= WINGED_FIGURES_HOLD)) return;
    Game_Var(self, VAR_move_x) = 0;
    Game_Var(self, VAR_move_y) = 0;
    Game_SetVarOn(Game_Object(OBJ_scroll), VAR_v_scrollx, Game_BuiltinOf(Game_Object(OBJ_player), BV_x));
}

// What its attacks leave in the room, destroyed at the defeat in this order. The wing gems go
// by themselves once the boss is gone.
constexpr GameObject WINGED_LEFTOVERS[] = {OBJ_QVenemy_0_72, OBJ_QVenemy_0_73, OBJ_QVenemy_0_74,
                                           OBJ_QVenemy_0_75, OBJ_QVenemy_0_76, OBJ_QVenemy_0_77,
                                           OBJ_QVenemy_0_78, OBJ_QVenemy_0_79};

void WingedDefeat(CInstance* self, CInstance* other)
{
    Game_Call(self, other, FN_audio_stop_sound, WINGED_BLADE_SOUND);
    Boss_DestroyEach(self, other, WINGED_LEFTOVERS);
    Boss_MakeDefeatSequence(self, other, OBJ_QVdestroy_0_70);
    Boss_FinishDefeat(self, other);
}

// It keeps the depth it was created at.
constexpr BossStepFrame WINGED_FRAME = {WINGED_BLADE_SOUND, 0, WingedDefeat, nullptr, WingedFigureHold, true};

// ---- Glide, sway and trembling ----

// The sway: 5 pixels sideways at its phase and 10 up and down at twice it, times its span. The
// trembling turns 15 degrees a step and adds up to 2 pixels each way, times its scale.
constexpr double WINGED_SWAY_X = 5;
constexpr double WINGED_SWAY_Y = 10;
constexpr double WINGED_TREMBLE_TURN = 15;
constexpr double WINGED_TREMBLE = 2;

void WingedGlide(CInstance* self, CInstance* other)
{
    Boss_GlideSteer(self);
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_shake_rot) += GameValue(WINGED_TREMBLE_TURN) * slow;
    Game_Var(self, VAR_huwahuwa_round) += slow;
    Game_Var(self, VAR_temp_x) += Game_Var(self, VAR_move_x) * slow;
    Game_Var(self, VAR_temp_y) += Game_Var(self, VAR_move_y) * slow;
    const GameValue round = Game_Var(self, VAR_huwahuwa_round);
    const GameValue span = Game_Var(self, VAR_huwahuwa_span);
    const GameValue rot = Game_Var(self, VAR_shake_rot);
    const GameValue scale = Game_Var(self, VAR_shake_scale);
    Game_SetBuiltin(self, BV_x,
                    Game_Var(self, VAR_temp_x) + Game_Sin360(self, other, round) * GameValue(WINGED_SWAY_X) * span +
                        Game_Sin360(self, other, rot) * GameValue(WINGED_TREMBLE) *
                            Game_Cos360(self, other, rot * GameValue(1.5)) * scale);
    Game_SetBuiltin(self, BV_y,
                    Game_Var(self, VAR_temp_y) +
                        Game_Cos360(self, other, round * GameValue(2)) * GameValue(WINGED_SWAY_Y) * span +
                        Game_Cos360(self, other, rot * GameValue(2)) * GameValue(WINGED_TREMBLE) *
                            Game_Sin360(self, other, rot * GameValue(1.25)) * scale);
}

// ---- The step's tail ----

// The trail keeps 50 positions for the wings and what rides on them.
constexpr int WINGED_TRAIL_LAST = 49;
// While it rumbles, a pair of floor puffs comes when the count passes 5.
constexpr double WINGED_SMOKE_EVERY = 5;

void WingedTail(CInstance* self, CInstance* other)
{
    const GameValue slow = Game_Global(VAR_slow_speed);
    Game_Var(self, VAR_draw_anim) += slow;
    Boss_RecordTrail(self, other, WINGED_TRAIL_LAST);
    if (Game_Var(self, VAR_ostel_shake))
    {
        GameValue& count = Game_Var(self, VAR_air_smoke);
        count += slow;
        if (count > WINGED_SMOKE_EVERY) Boss_FloorPuffs(self, other);
    }
    Game_Script(psl_Script_cnc_animation, self, other, 0);
}
} // namespace

// ---- Events ----

void psl_Object_QVenemy_0_70_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetRecord(self, other, WINGED_STATS, WINGED_START_VALUES);
    Game_Var(self, VAR_animloop) = Game_Array(self, other, 0, 0);
    for (int32_t column = 0; column < 3; ++column)
        Game_SetElement(Game_Var(self, VAR_animloop), Game_Index(0, column), WINGED_LOOP[column]);
    int32_t row = 0;
    for (const auto& chain : WINGED_CHAINS)
    {
        for (int32_t column = 0; column < 2; ++column)
            Game_SetElement(Game_Var(self, VAR_animchan), Game_Index(row, column), chain[column]);
        ++row;
    }
}

void psl_Object_QVenemy_0_70_Destroy_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    (void)other;
    Game_Var(self, VAR_afterarray_x) = 0;
    Game_Var(self, VAR_afterarray_y) = 0;
}

GAME_PRECREATE_INHERITED(QVenemy_0_70)

void psl_Object_QVenemy_0_70_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    WingedTitleEnd(self, other);
    if (!Boss_StepFrame(self, other, WINGED_FRAME)) return;
    WingedGlide(self, other);
    WingedTail(self, other);
}
