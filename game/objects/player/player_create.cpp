// The player's Create: every variable of the character gets its start value, in one fixed
// order; the collision tile map, the knife stock, the afterimage and knife arrays and the
// last-step position are computed. PreCreate runs the parent's handler, as every object's does.
#include "game/runtime/Game_StartValues.h"

namespace
{
// The computed starts.
GameValue PlayerKnifeTotal(CInstance*, CInstance*) // 18 + 3 x the global `exitem_A`
{
    // With `exitem_A` at 2 this gives 18 + 6 = 24. The global is read once, while Create runs, so
    // a later change to it does not reach `knife_total` through this function.
    return GameValue(18) + GameValue(3) * Game_Global(VAR_exitem_A);
}
// Fills `x_temp`, so that a first comparison with the current place shows no movement; a plain 0
// would look like a jump from the room's origin. The unused second parameter stays because the
// table calls its functions with both instances.
GameValue PlayerX(CInstance* self, CInstance*) // the instance's place at creation
{
    return Game_Builtin(self, BV_x);
}
// The same for `y_temp`.
GameValue PlayerY(CInstance* self, CInstance*)
{
    return Game_Builtin(self, BV_y);
}

constexpr GameStartKind ARRAY = GameStartKind::Array;
// A row of this kind takes its value from the function in its fourth field, and the 0 before it is
// only a filler. The functions defined above read a global or a built-in and no other row, so they
// do not depend on their place in the table.
constexpr GameStartKind COMPUTED = GameStartKind::Computed;

// Every variable in the order the Create assigns them.
// clang-format off
constexpr GameStartValue PLAYER_START_VALUES[] = {
    {VAR_gravity_C, 0}, {VAR_velocity_A, 0}, {VAR_player_dir, 1}, {VAR_jumprelease, 1}, {VAR_crouchdown, 0},
    {VAR_sliding, 0}, {VAR_sliding_count, 0}, {VAR_sliding_friction2, 0}, {VAR_sliding_box2, 0},
    {VAR_sliding_hit, 0}, {VAR_sliding_mid, 0}, {VAR_secondjump, 0}, {VAR_secondjump_effect, 0},
    {VAR_jumprelease2, 0}, {VAR_smokecount, 0}, {VAR_attack, 0}, {VAR_attack_count_E, 0}, {VAR_attack_dir, 0},
    {VAR_atk_power, 5}, {VAR_def_power, 0}, {VAR_knock_back, 0}, {VAR_invincible, 0},
    {VAR_invincible_count, 0}, {VAR_destroy, 0}, {VAR_up_vision_on, 0}, {VAR_frame, 0}, {VAR_velocity_B, 3.3},
    {VAR_velocity_C, 3}, {VAR_gravity_P, 0.37}, {VAR_gravity_MAX, 8}, {VAR_ground_D, 0}, {VAR_ground_D2, 0},
    {VAR_jump_speed_, 8}, {VAR_sliding_len, 12}, {VAR_sliding_friction, 12}, {VAR_sliding_speed, 6},
    {VAR_sliding_box, 28}, {VAR_collision_Tiles, 0, COMPUTED, Game_StartCollisionMap},
    {VAR_afterarray_index, 0, ARRAY}, {VAR_afterarray_image, 0, ARRAY},
    {VAR_afterarray_x, 0, ARRAY}, {VAR_afterarray_y, 0, ARRAY},
    {VAR_afterarray_xscale, 0, ARRAY}, {VAR_run_start_dir, 0}, {VAR_personal, 0},
    {VAR_personal_on, 0}, {VAR_skill_on, 0}, {VAR_landing_stop, 0}, {VAR_landing_stop_count, 0},
    {VAR_landing_C, 0}, {VAR_landing_velocity, 0}, {VAR_pauseon, 0}, {VAR_pause, 0}, {VAR_resume, 0},
    {VAR_pause_ivent_count, 0}, {VAR_pause_back_ring, 40}, {VAR_out_world_resume, 0},
    {VAR_knife_total, 0, COMPUTED, PlayerKnifeTotal}, {VAR_knife_00, 0}, {VAR_knife_01, 0}, {VAR_knife_02, 0},
    {VAR_skill_ignore, 0}, {VAR_skill_invincible, 0}, {VAR_skill00, 0}, {VAR_skill00_count, 0},
    {VAR_skill00_loop, 0}, {VAR_skill00_loop2, 0}, {VAR_skill01, 0}, {VAR_skill02, 0}, {VAR_skill02_count, 0},
    {VAR_skill02_loop, 0}, {VAR_skill02_angle, 0}, {VAR_skill03, 0}, {VAR_skill07, 0}, {VAR_p_button_up, 0},
    {VAR_p_button_down, 1}, {VAR_p_button_right, 0}, {VAR_p_button_left, 0}, {VAR_p_button00, 0},
    {VAR_p_button01, 0}, {VAR_p_button02, 0}, {VAR_p_button03, 0}, {VAR_p_button04, 0},
    {VAR_p_button_up_count, 0}, {VAR_p_button_down_count, 0}, {VAR_p_button_right_count, 0},
    {VAR_p_button_left_count, 0}, {VAR_p_button00_count, 0}, {VAR_p_button01_count, 0},
    {VAR_p_button02_count, 0}, {VAR_p_button03_count, 0}, {VAR_p_button04_count, 0}, {VAR_time_decrease, 0},
    {VAR_after_span, 5}, {VAR_in_water, 0}, {VAR_on_water, 0}, {VAR_water_resistance, 1}, {VAR_w_ypos, 0},
    {VAR_water_sin, 0}, {VAR_mizusibuki, 0}, {VAR_knife_array, 30, ARRAY}, {VAR_air_smoke, 0},
    {VAR_sloop, 0}, {VAR_platform_move, 0}, {VAR_mpmax, 1}, {VAR_count, 0}, {VAR_gameover_on, 0},
    {VAR_gameover_count, 0}, {VAR_mp_sweep, 1}, {VAR_slow, 0}, {VAR_slowon, 0}, {VAR_slowresume, 0},
    {VAR_slow_count, 0}, {VAR_slow_interval, 0}, {VAR_slow_red, 0}, {VAR_tame, 0}, {VAR_up_velo_limit, 0},
    {VAR_water_freez_x, 0}, {VAR_water_freez_y, 0}, {VAR_water_in, 0}, {VAR_down_ignore, 0},
    {VAR_throw_anim, 0}, {VAR_rensya, 0}, {VAR_rensya_sound, 0}, {VAR_fighting_pose, 0},
    {VAR_fighting_true, 0}, {VAR_fighting_count, 0}, {VAR_time_paralyze_on, 0}, {VAR_time_paralyze, 0},
    {VAR_time_paralyze_count, 0}, {VAR_time_paralize_eguri, 0}, {VAR_sliding_or_through, 0}, {VAR_stop, 0},
    {VAR_stop_count, 0}, {VAR_dash_mode, 0}, {VAR_dash_count1, 0}, {VAR_dash_count2, 0}, {VAR_dash_xvelo, 0},
    {VAR_dash_after, 0}, {VAR_x_temp, 0, COMPUTED, PlayerX}, {VAR_y_temp, 0, COMPUTED, PlayerY},
};
// clang-format on
} // namespace

// The zeros matter to the damage code: `knock_back`, `invincible`, `destroy` and
// `skill_invincible` all start clear, so a new player can be hurt at once, and `gameover_on` at 0
// keeps the game-over count still. With `def_power` at 0 an enemy attack of 7 costs the full 7.
void psl_Object_player_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    // No row sets the hit points: they live in the global `hp`, which damage lowers directly, so
    // these start values do not refill them. A new per-player variable needs its own row in the
    // table to have a start value here.
    Game_SetStartValues(self, other, PLAYER_START_VALUES);
}

// PreCreate runs before Create, so where the parent's handler sets a variable that also has a row
// in the table, the row's value is the one that stays.
GAME_PRECREATE_INHERITED(player)
