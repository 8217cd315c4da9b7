// Code_Constant: the process-wide table of named constants and the asset-name lookup.
#include "Files/Code/Code_Constant.h"

#include <strings.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Files/Background/Background_Main.h"
#include "Files/Code/Code_AssetNames.h"
#include "Files/Code/Code_Code.h"
#include "Files/Code/Code_GC.h"
#include "Files/Code/Code_Main.h"
#include "Files/Font/Font_Main.h"
#include "Files/Graphics_API/ShaderM.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Object/Object_Main.h"
#include "Files/Option/Option_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Script/Script_Main.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Sound_Main.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Timeline/Timeline_Main.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"

// Builds and searches one table of named values, held as two parallel arrays that grow by one
// entry per add. Built-in rows, the platform hook and option constants go through Constant_Add,
// and searches run from the newest entry back, so a later definition hides an earlier one of the
// same name. Asset_FindIndexByName asks the sprites first, then a cache that remembers what the
// slower resource searches and the constant table answered. That cache is tied to
// ResourceNames_Changes, which is why adding to the table or emptying it calls ResourceNames_Touch
// before anything else.
void (*Platform_RegisterConstants)() = nullptr;

namespace
{
// Handed to MemoryManager::ReallocSlot with each request; the two numbers below tell the request
// for the names from the one for the values.
const char* const CONSTANT_FILE = "Files\\Code\\Code_Constant";
constexpr int NAMES_LINE = 74;
constexpr int VALUES_LINE = 75;

// s_names[i] belongs to s_values[i], and only entries below s_count are filled. The arrays may be
// longer than s_count when one of them grew and the other could not, so loops must be bounded by
// s_count. Both the arrays and the name texts are owned here and freed in Constant_Release.
char** s_names = nullptr;
ScriptValue* s_values = nullptr;
int32_t s_count = 0;

// Short forms that keep the rows below readable. The condition is only stored in the row;
// Constant_RegisterBuiltIns tests it when it walks the table.
constexpr ConstantCondition A = ConstantCondition::Always;
constexpr ConstantCondition V2 = ConstantCondition::Version2;
constexpr ConstantCondition NV2 = ConstantCondition::NotVersion2;
constexpr ConstantCondition NS = ConstantCondition::NoSteam;

// clang-format off
// The audio names, registered twice.
#define AUDIO_CONSTANTS                                                                                        \
    {"audio_falloff_none", 0, A}, {"audio_falloff_inverse_distance", 1, A},                                    \
        {"audio_falloff_inverse_distance_clamped", 2, A}, {"audio_falloff_linear_distance", 3, A},             \
        {"audio_falloff_linear_distance_clamped", 4, A}, {"audio_falloff_exponent_distance", 5, A},            \
        {"audio_falloff_exponent_distance_clamped", 6, A}, {"audio_old_system", 0, A},                         \
        {"audio_new_system", 1, A}, {"audio_mono", 0, A}, {"audio_stereo", 1, A}, {"audio_3d", 2, A}

// Row order matters: rows are appended from top to bottom and the last entry of a name wins a
// search. The audio rows appear twice with equal values, so a search meets the second copy and
// gives the same number. Values need not be unique: vk_enter and vk_return are both 13. As a
// colour example, c_orange is 4235519 = 255 + 160 * 256 + 64 * 65536, that is red 255, green 160,
// blue 64.
const BuiltInConstant BUILT_INS[] = {
    // instance and logic
    {"self", -1, A}, {"other", -2, A}, {"all", -3, A}, {"noone", -4, A}, {"global", -5, A}, {"local", -7, A},
    {"true", 1, A}, {"false", 0, A},
    // pi in single precision, widened
    {"pi", static_cast<double>(3.14159265358979323846f), A},
    // primitive types
    {"pr_pointlist", 1, A}, {"pr_linelist", 2, A}, {"pr_linestrip", 3, A}, {"pr_trianglelist", 4, A},
    {"pr_trianglestrip", 5, A}, {"pr_trianglefan", 6, A},
    // colours: red + green * 256 + blue * 65536
    {"c_aqua", 16776960, A}, {"c_black", 0, A}, {"c_blue", 16711680, A}, {"c_dkgray", 4210752, A},
    {"c_fuchsia", 16711935, A}, {"c_gray", 8421504, A}, {"c_green", 32768, A}, {"c_lime", 65280, A},
    {"c_ltgray", 12632256, A}, {"c_maroon", 128, A}, {"c_navy", 8388608, A}, {"c_olive", 32896, A},
    {"c_purple", 8388736, A}, {"c_red", 255, A}, {"c_silver", 12632256, A}, {"c_teal", 8421376, A},
    {"c_white", 16777215, A}, {"c_yellow", 65535, A}, {"c_orange", 4235519, A},
    // blend modes
    {"bm_normal", 0, A}, {"bm_add", 1, A}, {"bm_max", 2, A}, {"bm_subtract", 3, A},
    // blend factors
    {"bm_zero", 1, A}, {"bm_one", 2, A}, {"bm_src_color", 3, A}, {"bm_src_colour", 3, A},
    {"bm_inv_src_color", 4, A}, {"bm_inv_src_colour", 4, A}, {"bm_src_alpha", 5, A}, {"bm_inv_src_alpha", 6, A},
    {"bm_dest_alpha", 7, A}, {"bm_inv_dest_alpha", 8, A}, {"bm_dest_color", 9, A}, {"bm_dest_colour", 9, A},
    {"bm_inv_dest_colour", 10, A}, {"bm_src_alpha_sat", 11, A},
    // texture filters and mipmapping
    {"tf_point", 0, V2}, {"tf_linear", 1, V2}, {"tf_anisotropic", 2, V2},
    {"mip_off", 0, V2}, {"mip_on", 1, V2}, {"mip_markedonly", 2, V2},
    // audio falloff, systems and channels
    AUDIO_CONSTANTS,
    // text alignment
    {"fa_left", 0, A}, {"fa_center", 1, A}, {"fa_right", 2, A}, {"fa_top", 0, A}, {"fa_middle", 1, A},
    {"fa_bottom", 2, A},
    // mouse buttons
    {"mb_any", -1, A}, {"mb_none", 0, A}, {"mb_left", 1, A}, {"mb_right", 2, A}, {"mb_middle", 3, A},
    // keys: virtual-key codes
    {"vk_nokey", 0, A}, {"vk_anykey", 1, A}, {"vk_enter", 13, A}, {"vk_return", 13, A}, {"vk_shift", 16, A},
    {"vk_control", 17, A}, {"vk_alt", 18, A}, {"vk_escape", 27, A}, {"vk_space", 32, A}, {"vk_backspace", 8, A},
    {"vk_tab", 9, A}, {"vk_pause", 19, A}, {"vk_printscreen", 44, A}, {"vk_left", 37, A}, {"vk_right", 39, A},
    {"vk_up", 38, A}, {"vk_down", 40, A}, {"vk_home", 36, A}, {"vk_end", 35, A}, {"vk_delete", 46, A},
    {"vk_insert", 45, A}, {"vk_pageup", 33, A}, {"vk_pagedown", 34, A},
    {"vk_f1", 112, A}, {"vk_f2", 113, A}, {"vk_f3", 114, A}, {"vk_f4", 115, A}, {"vk_f5", 116, A},
    {"vk_f6", 117, A}, {"vk_f7", 118, A}, {"vk_f8", 119, A}, {"vk_f9", 120, A}, {"vk_f10", 121, A},
    {"vk_f11", 122, A}, {"vk_f12", 123, A},
    {"vk_numpad0", 96, A}, {"vk_numpad1", 97, A}, {"vk_numpad2", 98, A}, {"vk_numpad3", 99, A},
    {"vk_numpad4", 100, A}, {"vk_numpad5", 101, A}, {"vk_numpad6", 102, A}, {"vk_numpad7", 103, A},
    {"vk_numpad8", 104, A}, {"vk_numpad9", 105, A},
    {"vk_divide", 111, A}, {"vk_multiply", 106, A}, {"vk_subtract", 109, A}, {"vk_add", 107, A},
    {"vk_decimal", 110, A}, {"vk_lshift", 160, A}, {"vk_lcontrol", 162, A}, {"vk_lalt", 164, A},
    {"vk_rshift", 161, A}, {"vk_rcontrol", 163, A}, {"vk_ralt", 165, A},
    // gamepad
    {"gp_face1", 32769, A}, {"gp_face2", 32770, A}, {"gp_face3", 32771, A}, {"gp_face4", 32772, A},
    {"gp_shoulderl", 32773, A}, {"gp_shoulderr", 32774, A}, {"gp_shoulderlb", 32775, A},
    {"gp_shoulderrb", 32776, A}, {"gp_select", 32777, A}, {"gp_start", 32778, A}, {"gp_stickl", 32779, A},
    {"gp_stickr", 32780, A}, {"gp_padu", 32781, A}, {"gp_padd", 32782, A}, {"gp_padl", 32783, A},
    {"gp_padr", 32784, A}, {"gp_axislh", 32785, A}, {"gp_axislv", 32786, A}, {"gp_axisrh", 32787, A},
    {"gp_axisrv", 32788, A},
    // event types
    {"ev_create", 0, A}, {"ev_destroy", 1, A}, {"ev_alarm", 2, A}, {"ev_step", 3, A}, {"ev_collision", 4, A},
    {"ev_keyboard", 5, A}, {"ev_mouse", 6, A}, {"ev_other", 7, A}, {"ev_draw", 8, A}, {"ev_keypress", 9, A},
    {"ev_keyrelease", 10, A}, {"ev_trigger", 11, A}, {"ev_clean_up", 12, A},
    {"ev_cleanup", 12, V2}, {"ev_gesture", 13, V2}, {"ev_pre_create", 14, V2},
    // mouse event numbers
    {"ev_left_button", 0, A}, {"ev_right_button", 1, A}, {"ev_middle_button", 2, A}, {"ev_no_button", 3, A},
    {"ev_left_press", 4, A}, {"ev_right_press", 5, A}, {"ev_middle_press", 6, A}, {"ev_left_release", 7, A},
    {"ev_right_release", 8, A}, {"ev_middle_release", 9, A}, {"ev_mouse_enter", 10, A},
    {"ev_mouse_leave", 11, A}, {"ev_global_press", 12, A}, {"ev_global_release", 13, A},
    {"ev_joystick1_left", 16, A}, {"ev_joystick1_right", 17, A}, {"ev_joystick1_up", 18, A},
    {"ev_joystick1_down", 19, A}, {"ev_joystick1_button1", 21, A}, {"ev_joystick1_button2", 22, A},
    {"ev_joystick1_button3", 23, A}, {"ev_joystick1_button4", 24, A}, {"ev_joystick1_button5", 25, A},
    {"ev_joystick1_button6", 26, A}, {"ev_joystick1_button7", 27, A}, {"ev_joystick1_button8", 28, A},
    {"ev_joystick2_left", 31, A}, {"ev_joystick2_right", 32, A}, {"ev_joystick2_up", 33, A},
    {"ev_joystick2_down", 34, A}, {"ev_joystick2_button1", 36, A}, {"ev_joystick2_button2", 37, A},
    {"ev_joystick2_button3", 38, A}, {"ev_joystick2_button4", 39, A}, {"ev_joystick2_button5", 40, A},
    {"ev_joystick2_button6", 41, A}, {"ev_joystick2_button7", 42, A}, {"ev_joystick2_button8", 43, A},
    {"ev_global_left_button", 50, A}, {"ev_global_right_button", 51, A}, {"ev_global_middle_button", 52, A},
    {"ev_global_left_press", 53, A}, {"ev_global_right_press", 54, A}, {"ev_global_middle_press", 55, A},
    {"ev_global_left_release", 56, A}, {"ev_global_right_release", 57, A},
    {"ev_global_middle_release", 58, A}, {"ev_mouse_wheel_up", 60, A}, {"ev_mouse_wheel_down", 61, A},
    // other event numbers
    {"ev_outside", 0, A}, {"ev_boundary", 1, A}, {"ev_game_start", 2, A}, {"ev_game_end", 3, A},
    {"ev_room_start", 4, A}, {"ev_room_end", 5, A}, {"ev_no_more_lives", 6, A}, {"ev_animation_end", 7, A},
    {"ev_end_of_path", 8, A}, {"ev_no_more_health", 9, A},
    {"ev_user0", 10, A}, {"ev_user1", 11, A}, {"ev_user2", 12, A}, {"ev_user3", 13, A}, {"ev_user4", 14, A},
    {"ev_user5", 15, A}, {"ev_user6", 16, A}, {"ev_user7", 17, A}, {"ev_user8", 18, A}, {"ev_user9", 19, A},
    {"ev_user10", 20, A}, {"ev_user11", 21, A}, {"ev_user12", 22, A}, {"ev_user13", 23, A},
    {"ev_user14", 24, A}, {"ev_user15", 25, A}, {"ev_close_button", 30, A},
    // step event numbers
    {"ev_step_normal", 0, A}, {"ev_step_begin", 1, A}, {"ev_step_end", 2, A},
    // gesture event numbers
    {"ev_gesture_tap", 0, V2}, {"ev_gesture_double_tap", 1, V2}, {"ev_gesture_drag_start", 2, V2},
    {"ev_gesture_dragging", 3, V2}, {"ev_gesture_drag_end", 4, V2}, {"ev_gesture_flick", 5, V2},
    {"ev_gesture_pinch_start", 6, V2}, {"ev_gesture_pinch_in", 7, V2}, {"ev_gesture_pinch_out", 8, V2},
    {"ev_gesture_pinch_end", 9, V2}, {"ev_gesture_rotate_start", 10, V2}, {"ev_gesture_rotating", 11, V2},
    {"ev_gesture_rotate_end", 12, V2},
    {"ev_global_gesture_tap", 64, V2}, {"ev_global_gesture_double_tap", 65, V2},
    {"ev_global_gesture_drag_start", 66, V2}, {"ev_global_gesture_dragging", 67, V2},
    {"ev_global_gesture_drag_end", 68, V2}, {"ev_global_gesture_flick", 69, V2},
    {"ev_global_gesture_pinch_start", 70, V2}, {"ev_global_gesture_pinch_in", 71, V2},
    {"ev_global_gesture_pinch_out", 72, V2}, {"ev_global_gesture_pinch_end", 73, V2},
    {"ev_global_gesture_rotate_start", 74, V2}, {"ev_global_gesture_rotating", 75, V2},
    {"ev_global_gesture_rotate_end", 76, V2},
    // asynchronous and other event numbers (65 is not used)
    {"ev_async", 62, A}, {"ev_dialog", 63, A}, {"ev_gui", 64, A}, {"ev_iap", 66, A}, {"ev_cloud", 67, A},
    {"ev_networking", 68, A}, {"ev_steam", 69, A}, {"ev_social", 70, A}, {"ev_push_notification", 71, A},
    {"ev_save_load", 72, A}, {"ev_audio_recording", 73, A}, {"ev_audio_playback", 74, A},
    {"ev_system_event", 75, A},
    // value types and calling conventions
    {"ty_real", 0, A}, {"ty_string", 1, A}, {"dll_cdecl", 0, NS}, {"dll_stdcall", 1, NS},
    // file attributes
    {"fa_readonly", 1, A}, {"fa_hidden", 2, A}, {"fa_sysfile", 4, A}, {"fa_volumeid", 8, A},
    {"fa_directory", 16, A}, {"fa_archive", 32, A},
    // cursors (-5 is not used)
    {"cr_default", 0, A}, {"cr_none", -1, A}, {"cr_arrow", -2, A}, {"cr_cross", -3, A}, {"cr_beam", -4, A},
    {"cr_size_nesw", -6, A}, {"cr_size_ns", -7, A}, {"cr_size_nwse", -8, A}, {"cr_size_we", -9, A},
    {"cr_uparrow", -10, A}, {"cr_hourglass", -11, A}, {"cr_drag", -12, A}, {"cr_nodrop", -13, A},
    {"cr_hsplit", -14, A}, {"cr_vsplit", -15, A}, {"cr_multidrag", -16, A}, {"cr_sqlwait", -17, A},
    {"cr_no", -18, A}, {"cr_appstart", -19, A}, {"cr_help", -20, A}, {"cr_handpoint", -21, A},
    {"cr_size_all", -22, A},
    // particle shapes
    {"pt_shape_pixel", 0, A}, {"pt_shape_disk", 1, A}, {"pt_shape_square", 2, A}, {"pt_shape_line", 3, A},
    {"pt_shape_star", 4, A}, {"pt_shape_circle", 5, A}, {"pt_shape_ring", 6, A}, {"pt_shape_sphere", 7, A},
    {"pt_shape_flare", 8, A}, {"pt_shape_spark", 9, A}, {"pt_shape_explosion", 10, A},
    {"pt_shape_cloud", 11, A}, {"pt_shape_smoke", 12, A}, {"pt_shape_snow", 13, A},
    // particle systems
    {"ps_distr_linear", 0, A}, {"ps_distr_gaussian", 1, A}, {"ps_distr_invgaussian", 2, A},
    {"ps_shape_rectangle", 0, A}, {"ps_shape_ellipse", 1, A}, {"ps_shape_diamond", 2, A},
    {"ps_shape_line", 3, A}, {"ps_force_constant", 0, A}, {"ps_force_linear", 1, A},
    {"ps_force_quadratic", 2, A}, {"ps_deflect_vertical", 0, A}, {"ps_deflect_horizontal", 1, A},
    {"ps_change_all", 0, A}, {"ps_change_shape", 1, A}, {"ps_change_motion", 2, A},
    // effects
    {"ef_explosion", 0, A}, {"ef_ring", 1, A}, {"ef_ellipse", 2, A}, {"ef_firework", 3, A}, {"ef_smoke", 4, A},
    {"ef_smokeup", 5, A}, {"ef_star", 6, A}, {"ef_spark", 7, A}, {"ef_flare", 8, A}, {"ef_cloud", 9, A},
    {"ef_rain", 10, A}, {"ef_snow", 11, A},
    // display orientation
    {"display_landscape", 0, A}, {"display_portrait", 1, A}, {"display_landscape_flipped", 2, A},
    {"display_portrait_flipped", 3, A},
    // operating systems (19 is not used)
    {"os_unknown", -1, A}, {"os_win32", 0, A}, {"os_windows", 0, A}, {"os_macosx", 1, A}, {"os_psp", 2, NV2},
    {"os_ios", 3, A}, {"os_android", 4, A}, {"os_symbian", 5, A}, {"os_linux", 6, A}, {"os_winphone", 7, A},
    {"os_tizen", 8, A}, {"os_win8native", 9, A}, {"os_wiiu", 10, A}, {"os_3ds", 11, A}, {"os_psvita", 12, A},
    {"os_bb10", 13, A}, {"os_ps4", 14, A}, {"os_xboxone", 15, A}, {"os_ps3", 16, A}, {"os_xbox360", 17, A},
    {"os_uwp", 18, A}, {"os_tvos", 20, A},
    // physics joint properties
    {"phy_joint_anchor_1_x", 0, A}, {"phy_joint_anchor_1_y", 1, A}, {"phy_joint_anchor_2_x", 2, A},
    {"phy_joint_anchor_2_y", 3, A}, {"phy_joint_reaction_force_x", 4, A}, {"phy_joint_reaction_force_y", 5, A},
    {"phy_joint_reaction_torque", 6, A}, {"phy_joint_angle", 8, A}, {"phy_joint_motor_speed", 7, A},
    {"phy_joint_motor_torque", 9, A}, {"phy_joint_max_motor_torque", 10, A}, {"phy_joint_translation", 11, A},
    {"phy_joint_speed", 12, A}, {"phy_joint_motor_force", 13, A}, {"phy_joint_max_motor_force", 14, A},
    {"phy_joint_length_1", 15, A}, {"phy_joint_length_2", 16, A}, {"phy_joint_damping_ratio", 17, A},
    {"phy_joint_frequency", 18, A},
    // physics debug drawing (bits)
    {"phy_debug_render_shapes", 1, A}, {"phy_debug_render_joints", 2, A}, {"phy_debug_render_coms", 4, A},
    {"phy_debug_render_aabb", 8, A}, {"phy_debug_render_obb", 16, A}, {"phy_debug_render_core_shapes", 32, A},
    {"phy_debug_render_collision_pairs", 64, A},
    // the audio names a second time
    AUDIO_CONSTANTS,
    // matrices
    {"matrix_view", 0, A}, {"matrix_projection", 1, A}, {"matrix_world", 2, A},
    // store overlay
    {"ov_friends", 0, A}, {"ov_community", 1, A}, {"ov_players", 2, A}, {"ov_settings", 3, A},
    {"ov_gamegroup", 4, A}, {"ov_achievements", 5, A},
    // leaderboards
    {"lb_sort_none", 0, A}, {"lb_sort_ascending", 1, A}, {"lb_sort_descending", 2, A}, {"lb_disp_none", 0, A},
    {"lb_disp_numeric", 1, A}, {"lb_disp_time_sec", 2, A}, {"lb_disp_time_ms", 3, A},
    // user-generated content
    {"ugc_result_success", 1, A}, {"ugc_filetype_community", 0, A}, {"ugc_filetype_microtrans", 1, A},
    {"ugc_visibility_public", 0, A}, {"ugc_visibility_friends_only", 1, A}, {"ugc_visibility_private", 2, A},
    {"ugc_query_RankedByVote", 0, A}, {"ugc_query_RankedByPublicationDate", 1, A},
    {"ugc_query_AcceptedForGameRankedByAcceptanceDate", 2, A}, {"ugc_query_RankedByTrend", 3, A},
    {"ugc_query_FavoritedByFriendsRankedByPublicationDate", 4, A},
    {"ugc_query_CreatedByFriendsRankedByPublicationDate", 5, A}, {"ugc_query_RankedByNumTimesReported", 6, A},
    {"ugc_query_CreatedByFollowedUsersRankedByPublicationDate", 7, A}, {"ugc_query_NotYetRated", 8, A},
    {"ugc_query_RankedByTotalVotesAsc", 9, A}, {"ugc_query_RankedByVotesUp", 10, A},
    {"ugc_query_RankedByTextSearch", 11, A},
    {"ugc_sortorder_CreationOrderDesc", 0, A}, {"ugc_sortorder_CreationOrderAsc", 1, A},
    {"ugc_sortorder_TitleAsc", 2, A}, {"ugc_sortorder_LastUpdatedDesc", 3, A},
    {"ugc_sortorder_SubscriptionDateDesc", 4, A}, {"ugc_sortorder_VoteScoreDesc", 5, A},
    {"ugc_sortorder_ForModeration", 6, A},
    {"ugc_list_Published", 0, A}, {"ugc_list_VotedOn", 1, A}, {"ugc_list_VotedUp", 2, A},
    {"ugc_list_VotedDown", 3, A}, {"ugc_list_WillVoteLater", 4, A}, {"ugc_list_Favorited", 5, A},
    {"ugc_list_Subscribed", 6, A}, {"ugc_list_UsedOrPlayed", 7, A}, {"ugc_list_Followed", 8, A},
    {"ugc_match_Items", 0, A}, {"ugc_match_Items_Mtx", 1, A}, {"ugc_match_Items_ReadyToUse", 2, A},
    {"ugc_match_Collections", 3, A}, {"ugc_match_Artwork", 4, A}, {"ugc_match_Videos", 5, A},
    {"ugc_match_Screenshots", 6, A}, {"ugc_match_AllGuides", 7, A}, {"ugc_match_WebGuides", 8, A},
    {"ugc_match_IntegratedGuides", 9, A}, {"ugc_match_UsableInGame", 10, A},
    {"ugc_match_ControllerBindings", 11, A},
    // time zones
    {"timezone_local", 0, A}, {"timezone_utc", 1, A},
    // buffers: kinds, element types, seek bases
    {"buffer_fixed", 0, A}, {"buffer_grow", 1, A}, {"buffer_wrap", 2, A}, {"buffer_fast", 3, A},
    {"buffer_vbuffer", 4, A}, {"buffer_u8", 1, A}, {"buffer_s8", 2, A}, {"buffer_u16", 3, A},
    {"buffer_s16", 4, A}, {"buffer_u32", 5, A}, {"buffer_s32", 6, A}, {"buffer_f16", 7, A},
    {"buffer_f32", 8, A}, {"buffer_f64", 9, A}, {"buffer_bool", 10, A}, {"buffer_string", 11, A},
    {"buffer_u64", 12, A}, {"buffer_text", 13, A}, {"buffer_seek_start", 0, A},
    {"buffer_seek_relative", 1, A}, {"buffer_seek_end", 2, A}, {"buffer_surface_copy", 0, A},
};
#undef AUDIO_CONSTANTS
// clang-format on

// Whether the whole text is a number: decimal (whole or real) or 0x hexadecimal.
bool ParseNumber(const char* text, size_t length, double* out)
{
    // An empty text must leave here, because the sign test below reads the first character without
    // looking at the length.
    if (length == 0) return false;
    const char* end = text + length;
    const char* p = text;
    bool negative = false;
    // The sign is taken by hand because std::from_chars accepts no leading '+', and because a
    // minus before 0x has to be applied after the digits are read: "-0xFF" gives -255.
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }
    // At least one character must follow the prefix. A bare "0x" goes on to the decimal branch,
    // which reads the 0, stops at the x and refuses the text.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        // The digits are read as an unsigned 64-bit number, so more than 16 significant
        // hexadecimal digits overflow and the text counts as no number. Above 2^53 the conversion
        // to double may round.
        uint64_t v = 0;
        auto r = std::from_chars(p + 2, end, v, 16);
        // Success needs both no error and a read that reached the end: "0x1G" stops at the G and
        // is refused, not taken as 1.
        if (r.ec != std::errc() || r.ptr != end) return false;
        *out = negative ? -static_cast<double>(v) : static_cast<double>(v);
        return true;
    }
    // One sign has been consumed at most, and from_chars would itself accept a minus here, so
    // without this test "--5" would come out as 5. A lone sign is refused too.
    if (p == end || *p == '+' || *p == '-') return false;
    double v = 0;
    // The general format takes whole numbers, fractions and exponents, so "1e3" gives 1000. It
    // does not depend on the locale: the decimal separator is always a point.
    auto r = std::from_chars(p, end, v, std::chars_format::general);
    // "12abc" stops after 12 and is refused; a value too large for a double, such as "1e999",
    // reports an error and is refused as well. Constant_Define then keeps such a text as a string.
    if (r.ec != std::errc() || r.ptr != end) return false;
    *out = negative ? -v : v;
    return true;
}

// ---- Asset answers by name ------------------------------------------------------------------
// The sprite table answers by its own name map. The other tables are searched one name at a
// time, so their answers (and the constant entry a name falls to) are kept by name until a
// table or the constants change. Main thread only.

// What a name gives past the sprites: a resource index, else the constant entry (or -1).
struct AssetAnswer
{
    // Zero or more when a resource finder knew the name; then constant is -1. Index 0 is a real
    // resource, so a hit must be tested with >= 0.
    int32_t index;
    // Position in s_values, looked at only when index is -1. Both fields at -1 mean that nothing
    // knows the name, an answer that is kept like the others, so repeated misses are cheap too.
    int32_t constant;
};

// Lets the map be searched with a std::string_view, so a hit builds no std::string. This needs
// is_transparent here as well as std::equal_to<> in the map type; losing either one breaks the
// lookup by view.
struct AssetNameHash
{
    using is_transparent = void;
    // The standard guarantees that a std::string and a std::string_view of the same characters
    // hash alike, which is what lets a stored key be found through a view.
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Past this many names (a game that looks up made-up names without end) the answers start over.
constexpr size_t ASSET_ANSWERS_MAX = 8192;

// Created at the first use and never deleted, so no destructor runs at program exit and the order
// in which other statics are destroyed cannot matter.
std::unordered_map<std::string, AssetAnswer, AssetNameHash, std::equal_to<>>& AssetAnswers()
{
    static auto* answers = new std::unordered_map<std::string, AssetAnswer, AssetNameHash, std::equal_to<>>();
    return *answers;
}
// The value of ResourceNames_Changes for which the kept answers hold. It starts at the largest
// 64-bit number while the counter starts at 0, so the two differ at the outset and the first
// lookup adopts the current count.
uint64_t s_assetAnswersAt = ~0ull;

// The full search behind the cache, costly because each finder is tried in turn until one answers.
AssetAnswer SearchPastSprites(const char* name)
{
    // The order decides between resources of different kinds that share a name: one held by both a
    // sound and a room gives the sound's index. Moving a finder changes what such names mean to
    // the game.
    int32_t (*const finders[])(const char*) = {
        Sound_Find,    Object_Find, Audio_FindByName, Background_Find, Path_Find, Font_Find,
        TimeLine_Find, Script_Find, Room_Find,        Shader_FindByName,
    };
    for (auto find : finders)
    {
        const int32_t index = find(name);
        if (index >= 0) return AssetAnswer{index, -1};
    }
    // Constants come last, so any resource hides a constant of the same name. The entry's position
    // is returned instead of its value, and the caller copies the value from the table.
    return AssetAnswer{-1, Constant_FindByName(name)};
}

// Gives the kept answer for a name or searches and keeps it. The answer is returned by value, so a
// later clearing of the map cannot leave the caller with a dangling reference.
AssetAnswer AnswerPastSprites(const char* name)
{
    auto& answers = AssetAnswers();
    // Everything is dropped at once, since one change can alter any answer: a name that was a miss
    // may now exist, or a newer constant may hide the entry remembered. The size test also limits
    // memory: with 8192 names kept, the next lookup empties the map first, even if its own name
    // was among them.
    if (s_assetAnswersAt != ResourceNames_Changes || answers.size() >= ASSET_ANSWERS_MAX)
    {
        answers.clear();
        s_assetAnswersAt = ResourceNames_Changes;
    }
    const std::string_view key(name);
    const auto found = answers.find(key);
    if (found != answers.end()) return found->second;
    // The finders are outside code and might move the counter while they run. In that case the
    // answer is still returned for this call but not stored under a count that no longer applies.
    const AssetAnswer answer = SearchPastSprites(name);
    // Kept only when the search itself left every table as it found it.
    if (s_assetAnswersAt == ResourceNames_Changes) answers.emplace(std::string(key), answer);
    return answer;
}
} // namespace

// Shared change counter, compared for equality only. Whoever changes a table searched by
// SearchPastSprites has to move it, or names already asked for keep their old answers.
uint64_t ResourceNames_Changes = 0;

// Appends without looking for an existing entry of that name, and does not check the name's
// spelling; only Constant_Define does that. The value must not point into this table, because
// growing the array can move it before the copy is made.
void Constant_Add(const char* name, const ScriptValue* value)
{
    // Comes before the argument checks and the growth, so kept answers are given up even when the
    // call then appends nothing.
    ResourceNames_Touch();
    if (!name || !value) return;
    const size_t n = static_cast<size_t>(s_count) + 1;
    // The names grow first. If either request fails the function leaves with s_count unchanged, so
    // a spare slot at the end of one array is never read and the next add asks for the same size
    // again.
    if (!MemoryManager::ReallocSlot(reinterpret_cast<void**>(&s_names), sizeof(char*) * n, CONSTANT_FILE,
                                    NAMES_LINE))
        return;
    // The old address is kept as an integer, because after the move the old pointer must no longer
    // be used, while the owner test below still has to compare against where the slots were.
    const uintptr_t oldValues = reinterpret_cast<uintptr_t>(s_values);
    if (!MemoryManager::ReallocSlot(reinterpret_cast<void**>(&s_values), sizeof(ScriptValue) * n,
                                    CONSTANT_FILE, VALUES_LINE))
        return;
    // Arrays owned by a table slot follow their slot when the table moves.
    if (oldValues && reinterpret_cast<uintptr_t>(s_values) != oldValues)
        for (int32_t i = 0; i < s_count; ++i)
        {
            // An array counts as owned by entry i only if its owner is the old address of that
            // same slot, old base + i * sizeof(ScriptValue). Arrays owned by something else keep
            // their owner. Without this step, owned arrays would point into memory that the table
            // has left.
            ScriptValue& v = s_values[i];
            if (v.Is(ValueKind::Array) && v.arr &&
                reinterpret_cast<uintptr_t>(static_cast<ScriptValue*>(v.arr->owner)) ==
                    oldValues + sizeof(ScriptValue) * static_cast<size_t>(i))
                v.arr->owner = &v;
        }
    ScriptValue* slot = &s_values[s_count];
    // The grown memory holds no valid value yet, so the slot is put into a defined state before
    // the copy is built in it.
    ScriptValue_SetUndefined(slot);
    // Read from the source before copying, so the answer cannot be affected by what the copy does
    // to the array.
    const bool ownerless = value->Is(ValueKind::Array) && value->arr && !value->arr->owner;
    // The copy runs under a null GC context, and the pop must follow every push; a return added
    // between them would leave the context stack unbalanced.
    GC_PushContext(nullptr);
    ScriptValue::CopyConstruct(slot, value);
    GC_PopContext();
    // An array that nobody owned becomes owned by its table slot. This is the link that the loop
    // above repairs at each later move.
    if (ownerless) slot->arr->owner = slot;
    s_names[s_count] = Text_Duplicate(name);
    // Raised last, once value and name are both in place, so searches never reach a half-filled
    // entry.
    ++s_count;
}

// The local value needs no release, since a real holds nothing that is counted or allocated.
void Constant_AddReal(const char* name, double value)
{
    ScriptValue v;
    ScriptValue_SetReal(&v, value);
    Constant_Add(name, &v);
}

// Letters are compared as plain ASCII ranges, independent of the locale. "max_hp2" passes; "2nd",
// "my name" and any name with a byte above 127 fail.
bool Constant_IsValidName(const char* text)
{
    if (!text || !*text) return false;
    auto letter = [](unsigned char c)
    { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!letter(static_cast<unsigned char>(text[0]))) return false;
    for (const char* p = text + 1; *p; ++p)
    {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    }
    return true;
}

bool Constant_Define(const char* name, const char* valueText)
{
    // Has to start as null, because Text_SetTrimmed frees whatever text the slot holds before
    // storing the new one. The copy belongs to this function and is freed on both ways out.
    char* trimmed = nullptr;
    Text_SetTrimmed(&trimmed, name);
    if (!trimmed || !Constant_IsValidName(trimmed))
    {
        char text[1024];
        // snprintf cuts the message to the buffer, so a very long name is shown shortened.
        std::snprintf(text, sizeof text, "Constant name %s  is not valid.", trimmed ? trimmed : "");
        ShowMessageBox(text);
        MemoryManager::Free(trimmed);
        return false;
    }
    // Preset to 0, which is the value that stays when valueText is null.
    ScriptValue value;
    ScriptValue_SetReal(&value, 0.0);
    if (valueText)
    {
        // The number is read from the text without its surrounding blanks.
        const char* start = valueText;
        const char* end = valueText + std::strlen(valueText);
        // The cast matters where char is signed: bytes above 127 would be negative and count as
        // blanks. Both loops also stop when start meets end, so a text of blanks alone ends up
        // empty and gives 0.
        while (start < end && static_cast<unsigned char>(*start) <= 32)
            ++start;
        while (end > start && static_cast<unsigned char>(end[-1]) <= 32)
            --end;
        double number = 0;
        // Only the number test uses the trimmed range. " 12 " gives the real 12, while " abc "
        // becomes a string that keeps its blanks, since the original text is passed on.
        if (start == end)
            ScriptValue_SetReal(&value, 0.0);
        else if (ParseNumber(start, static_cast<size_t>(end - start), &number))
            ScriptValue_SetReal(&value, number);
        else
            ScriptValue_MakeString(&value, valueText);
    }
    // The table makes its own copies, so the local value and the trimmed name are released right
    // after.
    Constant_Add(trimmed, &value);
    ScriptValue_Release(&value);
    MemoryManager::Free(trimmed);
    return true;
}

bool Code_Constant_Prepare()
{
    const int32_t count = Options_ConstantCount();
    // Stops at the first refused name. Constants defined before it stay in the table, so a false
    // result does not mean that nothing was added.
    for (int32_t i = 0; i < count; ++i)
        if (!Constant_Define(Options_ConstantName(i), Options_ConstantValue(i))) return false;
    return true;
}

// Walks from the newest entry to the oldest, so a name added twice gives the later position.
// Letter case counts: "C_RED" does not find "c_red". The position holds until Constant_Release, as
// entries are only ever appended.
int32_t Constant_FindByName(const char* name)
{
    if (!name) return -1;
    for (int32_t i = s_count - 1; i >= 0; --i)
        if (s_names[i] && std::strcmp(s_names[i], name) == 0) return i;
    return -1;
}

// Ignores letter case, unlike Constant_FindByName, so the two can pick different entries: a later
// "Speed" hides an earlier "speed" here even when "speed" is asked for. The pointer leads into the
// table and must not be kept across Constant_Add, which may move the array.
const ScriptValue* Constant_FindValue(const char* name)
{
    if (!name) return nullptr;
    for (int32_t i = s_count - 1; i >= 0; --i)
        if (s_names[i] && strcasecmp(s_names[i], name) == 0) return &s_values[i];
    return nullptr;
}

bool Asset_FindIndexByName(const char* name, ScriptValue* result)
{
    // The old content is released first, so result must already hold a valid value, and name must
    // not point into text that result owns. Setting -1 at once covers each of the failing returns
    // below.
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, -1.0);
    if (!name) return false;
    // Sprites are asked on every call and stay out of the cache. A hit, index 0 included, is
    // wrapped in the same answer form, so the code below treats both sources alike.
    int32_t index = Sprite_Find(name);
    const AssetAnswer answer = index >= 0 ? AssetAnswer{index, -1} : AnswerPastSprites(name);
    if (answer.index >= 0)
    {
        ScriptValue_SetReal(result, static_cast<double>(answer.index));
        return true;
    }
    // No resource knew the name, so the result takes the constant's own value, which may be a
    // string or another kind and not just a number. The position is used without a range check; it
    // relies on kept answers being dropped whenever the table changes.
    const int32_t entry = answer.constant;
    if (entry < 0) return false;
    GC_PushContext(nullptr);
    ScriptValue::Assign(result, &s_values[entry]);
    GC_PopContext();
    return true;
}

void Constant_RegisterBuiltIns()
{
    // Both switches are read once, here, so they must be set before this call; changing them later
    // neither adds nor removes entries. Calling the function twice would append every wanted row
    // twice.
    const bool version2 = Runner.version2Data;
    const bool steam = SteamSwitch;
    for (const BuiltInConstant& row : BUILT_INS)
    {
        bool wanted = true;
        switch (row.when)
        {
        case ConstantCondition::Always:
            break;
        case ConstantCondition::Version2:
            // With version-2 data ev_cleanup is added and os_psp is left out; without it the
            // reverse holds. A name left out is simply unknown to later searches.
            wanted = version2;
            break;
        case ConstantCondition::NotVersion2:
            wanted = !version2;
            break;
        case ConstantCondition::NoSteam:
            wanted = !steam;
            break;
        }
        if (wanted) Constant_AddReal(row.name, row.value);
    }
    // Runs after the rows, so a platform constant that repeats a built-in name wins in the
    // searches.
    if (Platform_RegisterConstants) Platform_RegisterConstants();
}

// Names and values are released one by one before the arrays that hold them. Pointers obtained
// from Constant_Name, Constant_Value or Constant_FindValue are invalid afterwards.
void Constant_Release()
{
    ResourceNames_Touch();
    for (int32_t i = 0; i < s_count; ++i)
    {
        MemoryManager::Free(s_names[i]);
        ScriptValue_Release(&s_values[i]);
    }
    MemoryManager::Free(s_names);
    MemoryManager::Free(s_values);
    // Null arrays and a count of 0 match the state at program start, so the table can be filled
    // again and searches meanwhile find nothing.
    s_names = nullptr;
    s_values = nullptr;
    s_count = 0;
}

// Counts entries, not distinct names: repeated names such as the audio ones are counted each time.
int32_t Constant_Count()
{
    return s_count;
}

// The text stays in place when the table grows, because only the array of pointers moves; it lives
// until Constant_Release.
const char* Constant_Name(int32_t index)
{
    return index >= 0 && index < s_count ? s_names[index] : nullptr;
}

// The address is good only until the next Constant_Add or Constant_Release, since the values
// themselves sit in the array that may move.
const ScriptValue* Constant_Value(int32_t index)
{
    return index >= 0 && index < s_count ? &s_values[index] : nullptr;
}

// Gives the raw rows, including those whose condition does not hold and the repeated audio names,
// so the count can differ from what was registered. The rows are constant and last for the whole
// run; count may be null.
const BuiltInConstant* Constant_BuiltIns(int32_t* count)
{
    if (count) *count = static_cast<int32_t>(sizeof BUILT_INS / sizeof BUILT_INS[0]);
    return BUILT_INS;
}
