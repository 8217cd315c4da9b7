// Tobrin_Functions: the platform family of built-ins, its constants and the OS queries
// behind them.
#include "Files/Function/Tobrin_Functions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/Checksum.h"
#include "Files/Base/Common.h"
#include "Files/Base/Utf8.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Main.h"
#include "Files/Code/VM_Listing.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Texture.h"
#include "Files/Function/Function_Win8.h"
#include "Files/Function/Tobrin_Services.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/IO/Async_Requests.h"
#include "Files/IO/IO_Builtins.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Platform.h"
#include "Files/IO/IO_Pointer.h"
#include "Files/IO/IO_VirtualKeys.h"
#include "Files/IO/Win32/FileSystem.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Room/Room_Frame.h"
#include "Files/Run/Run_Command.h"
#include "Files/Runner/Runner_Form.h"
#include "Files/Support/Support_Console.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_Error.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "Platform/MemoryManager.h"
#include "Pondrel.h"
#include "PondrelM.h"
#include "host/os/os_info.h"
#include "host/window/window.h"

namespace
{
// ---- Tables --------------------------------------------------------------------------------

// {primary language id, code}, searched in order; the first match wins.
struct LanguageRow
{
    // The ids are all positive, which leaves -1 free in OS_LanguageForLocale to mean that nothing
    // has matched yet.
    int32_t id;
    // Lower case throughout, because the locale's language is lowered before an exact comparison;
    // a capital here would never match. The literal itself is what OS_LanguageForLocale returns,
    // so callers may keep the pointer for the life of the program.
    const char* code;
};
// OS_LanguageForLocale reads these rows in both directions: from code to id, then from id back to
// code. The second pass answers with the first row that carries the id, so changing the order of
// rows that share an id changes the language scripts see.
constexpr LanguageRow LANGUAGE_ROWS[] = {
    {54, "af"},   {28, "sq"},   {132, "gsw"}, {94, "am"},   {1, "ar"},    {43, "hy"},  {77, "as"},
    {44, "az"},   {109, "ba"},  {45, "eu"},   {35, "be"},   {69, "bn"},   {126, "br"}, {2, "bg"},
    {146, "ku"},  {92, "chr"},  {3, "ca"},    {4, "zh"},    {131, "co"},  {26, "hr"},  {5, "cs"},
    {6, "da"},    {140, "prs"}, {101, "dv"},  {19, "nl"},   {9, "en"},    {37, "et"},  {56, "fo"},
    {100, "fil"}, {11, "fi"},   {12, "fr"},   {98, "fy"},   {86, "gl"},   {55, "ka"},  {7, "de"},
    {8, "el"},    {111, "kl"},  {71, "gu"},   {104, "ha"},  {117, "haw"}, {13, "he"},  {57, "hi"},
    {14, "hu"},   {15, "is"},   {112, "ig"},  {33, "id"},   {93, "iu"},   {60, "ga"},  {52, "xh"},
    {53, "zu"},   {16, "it"},   {17, "ja"},   {75, "kn"},   {63, "kk"},   {83, "kh"},  {134, "qut"},
    {135, "rw"},  {87, "kok"},  {18, "ko"},   {64, "ky"},   {84, "lo"},   {38, "lv"},  {39, "lt"},
    {46, "dsb"},  {110, "lb"},  {47, "mk"},   {62, "ms"},   {76, "ml"},   {58, "mt"},  {129, "mi"},
    {122, "arn"}, {78, "mr"},   {124, "moh"}, {80, "mn"},   {97, "ne"},   {20, "no"},  {130, "oc"},
    {72, "or"},   {99, "ps"},   {21, "pl"},   {22, "pt"},   {103, "ff"},  {70, "pa"},  {107, "quz"},
    {24, "ro"},   {23, "rm"},   {25, "ru"},   {133, "sah"}, {59, "smn"},  {79, "sa"},  {108, "nso"},
    {50, "tn"},   {91, "si"},   {27, "sk"},   {36, "sl"},   {10, "es"},   {65, "sw"},  {29, "sv"},
    {90, "syr"},  {40, "tg"},   {95, "tzm"},  {73, "ta"},   {68, "tt"},   {74, "te"},  {30, "th"},
    {81, "bo"},   {115, "ti"},  {31, "tr"},   {66, "tk"},   {34, "uk"},   {46, "hsb"}, {32, "ur"},
    {128, "ug"},  {67, "uz"},   {42, "vi"},   {82, "cy"},   {136, "wo"},  {120, "ii"}, {106, "yo"},
};

// Locale language codes whose primary language the table knows under another code.
constexpr LanguageRow LOCALE_ALIASES[] = {
    {20, "nb"},  {20, "nn"},  {26, "sr"}, {26, "bs"},   {59, "se"},   {59, "sma"},
    {59, "smj"}, {59, "sms"}, {83, "km"}, {134, "quc"}, {146, "ckb"}, {46, "hsb"},
};

// One named number offered to scripts; Tobrin_RegisterConstants walks the table and adds each row
// as a real constant.
struct PlatformConstant
{
    const char* name;
    // A double because constants are registered as reals. The values are whole numbers, so a
    // script's equality test against them is exact.
    double value;
};
// Names may share a value: os_win32 and os_windows are both 0, and device_tablet equals
// device_ios_ipad at 2. Some values must agree with what the queries below answer: OS_GetType
// gives 0, the value of os_windows, and OS_GetDeviceType gives -1, the value of
// device_ios_unknown.
constexpr PlatformConstant PLATFORM_CONSTANTS[] = {
    {"os_unknown", -1},
    {"os_win32", 0},
    {"os_windows", 0},
    {"os_macosx", 1},
    {"os_psp", 2},
    {"os_ios", 3},
    {"os_android", 4},
    {"os_symbian", 5},
    {"os_linux", 6},
    {"os_winphone", 7},
    {"os_tizen", 8},
    {"os_win8native", 9},
    {"os_wiiu", 10},
    {"os_3ds", 11},
    {"os_psvita", 12},
    {"os_bb10", 13},
    {"os_ps4", 14},
    {"os_xboxone", 15},
    {"os_ps3", 16},
    {"os_xbox360", 17},
    {"os_uwp", 18},
    {"os_amazon", 19},
    {"os_llvm_win32", 65536},
    {"os_llvm_macosx", 65537},
    {"os_llvm_psp", 65538},
    {"os_llvm_ios", 65539},
    {"os_llvm_android", 65540},
    {"os_llvm_symbian", 65541},
    {"os_llvm_linux", 65542},
    {"os_llvm_winphone", 65543},
    {"device_ios_unknown", -1},
    {"device_ios_iphone", 0},
    {"device_ios_iphone_retina", 1},
    {"device_ios_ipad", 2},
    {"device_ios_ipad_retina", 3},
    {"device_ios_iphone5", 4},
    {"device_emulator", 256},
    {"device_tablet", 2},
    {"browser_not_a_browser", -1},
    {"browser_unknown", 0},
    {"browser_ie", 1},
    {"browser_firefox", 2},
    {"browser_chrome", 3},
    {"browser_safari", 4},
    {"browser_safari_mobile", 5},
    {"browser_opera", 6},
    {"browser_android_default", 7},
    {"browser_windows_store", 8},
    {"browser_tizen", 9},
    {"browser_ie_mobile", 10},
    {"of_challenge_win", 0},
    {"of_challenge_lose", 1},
    {"of_challenge_tie", 2},
    {"leaderboard_type_number", 0},
    {"leaderboard_type_time_mins_secs", 1},
    {"achievement_our_info", 1002},
    {"achievement_friends_info", 1003},
    {"achievement_leaderboard_info", 1004},
    {"achievement_achievement_info", 1005},
    {"achievement_pic_loaded", 1006},
    {"achievement_challenge_completed", 1007},
    {"achievement_challenge_completed_by_remote", 1008},
    {"achievement_challenge_received", 1009},
    {"achievement_challenge_list_received", 1010},
    {"achievement_challenge_launched", 1011},
    {"achievement_stat_event", 1015},
    {"achievement_filter_all_players", 0},
    {"achievement_filter_friends_only", 1},
    {"achievement_filter_favorites_only", 2},
    {"achievement_filter_friends_alt", 3},
    {"achievement_type_achievement_challenge", 0},
    {"achievement_type_achievement_score", 1},
    {"asset_unknown", -1},
    {"asset_object", 0},
    {"asset_sprite", 1},
    {"asset_sound", 2},
    {"asset_room", 3},
    {"asset_background", 4},
    {"asset_path", 5},
    {"asset_script", 6},
    {"asset_font", 7},
    {"asset_timeline", 8},
    {"ds_type_map", 1},
    {"ds_type_list", 2},
    {"ds_type_stack", 3},
    {"ds_type_queue", 4},
    {"ds_type_grid", 5},
    {"ds_type_priority", 6},
    {"kbv_type_default", 0},
    {"kbv_type_ascii", 1},
    {"kbv_type_url", 2},
    {"kbv_type_email", 3},
    {"kbv_type_numbers", 4},
    {"kbv_type_phone", 5},
    {"kbv_type_phone_name", 6},
    {"kbv_returnkey_default", 0},
    {"kbv_returnkey_go", 1},
    {"kbv_returnkey_google", 2},
    {"kbv_returnkey_join", 3},
    {"kbv_returnkey_next", 4},
    {"kbv_returnkey_route", 5},
    {"kbv_returnkey_search", 6},
    {"kbv_returnkey_send", 7},
    {"kbv_returnkey_yahoo", 8},
    {"kbv_returnkey_done", 9},
    {"kbv_returnkey_continue", 10},
    {"kbv_returnkey_emergency", 11},
    {"kbv_autocapitalize_none", 0},
    {"kbv_autocapitalize_words", 1},
    {"kbv_autocapitalize_sentences", 2},
    {"kbv_autocapitalize_characters", 3},
};

// The shared stub's names: console, store and video services this build lacks.
const char* const SHARED_STUB_NAMES[] = {
    "ps4_share_screenshot_enable",
    "ps4_share_video_enable",
    "ps4_touchpad_mouse_enable",
    "xboxone_get_user_count",
    "xboxone_get_user",
    "xboxone_get_activating_user",
    "xboxone_user_is_active",
    "xboxone_user_is_guest",
    "xboxone_user_is_signed_in",
    "xboxone_user_is_remote",
    "xboxone_gamedisplayname_for_user",
    "xboxone_appdisplayname_for_user",
    "xboxone_user_id_for_user",
    "xboxone_agegroup_for_user",
    "xboxone_gamerscore_for_user",
    "xboxone_reputation_for_user",
    "xboxone_user_for_pad",
    "xboxone_pad_count_for_user",
    "xboxone_pad_for_user",
    "xboxone_sponsor_for_user",
    "xboxone_show_account_picker",
    "xboxone_sprite_add_from_gamerpicture",
    "xboxone_show_profile_card_for_user",
    "xboxone_generate_player_session_id",
    "xboxone_set_savedata_user",
    "xboxone_get_savedata_user",
    "xboxone_get_file_error",
    "xboxone_was_terminated",
    "xboxone_is_suspending",
    "xboxone_is_constrained",
    "xboxone_suspend",
    "xboxone_show_help",
    "xboxone_check_privilege",
    "xboxone_fire_event",
    "xboxone_get_stats_for_user",
    "xboxone_stats_setup",
    "xboxone_stats_set_stat_real",
    "xboxone_stats_set_stat_int",
    "xboxone_stats_set_stat_string",
    "xboxone_stats_delete_stat",
    "xboxone_stats_get_stat",
    "xboxone_stats_get_stat_names",
    "xboxone_stats_add_user",
    "xboxone_stats_remove_user",
    "xboxone_stats_flush_user",
    "xboxone_stats_get_leaderboard",
    "xboxone_stats_get_social_leaderboard",
    "xboxone_achievements_set_progress",
    "xboxone_set_rich_presence",
    "xboxone_matchmaking_create",
    "xboxone_matchmaking_find",
    "xboxone_matchmaking_start",
    "xboxone_matchmaking_stop",
    "xboxone_matchmaking_session_get_users",
    "xboxone_matchmaking_session_leave",
    "xboxone_matchmaking_send_invites",
    "xboxone_matchmaking_set_joinable_session",
    "xboxone_matchmaking_join_invite",
    "xboxone_matchmaking_join_session",
    "xboxone_matchmaking_set_find_timeout",
    "xboxone_chat_add_user_to_channel",
    "xboxone_chat_remove_user_from_channel",
    "xboxone_chat_set_muted",
    "xboxone_chat_get_muted",
    "xboxone_chat_add_user",
    "xboxone_chat_remove_user",
    "xboxone_chat_set_communication_relationship",
    "xboxone_set_service_configuration_id",
    "xboxone_read_player_leaderboard",
    "xboxlive_get_user_count",
    "xboxlive_get_user",
    "xboxlive_get_activating_user",
    "xboxlive_user_is_active",
    "xboxlive_user_is_guest",
    "xboxlive_user_is_signed_in",
    "xboxlive_user_is_signing_in",
    "xboxlive_user_is_remote",
    "xboxlive_gamedisplayname_for_user",
    "xboxlive_appdisplayname_for_user",
    "xboxlive_gamertag_for_user",
    "xboxlive_user_id_for_user",
    "xboxlive_agegroup_for_user",
    "xboxlive_gamerscore_for_user",
    "xboxlive_reputation_for_user",
    "xboxlive_user_for_pad",
    "xboxlive_pad_count_for_user",
    "xboxlive_pad_for_user",
    "xboxlive_sponsor_for_user",
    "xboxlive_show_account_picker",
    "xboxlive_sprite_add_from_gamerpicture",
    "xboxlive_show_profile_card_for_user",
    "xboxlive_generate_player_session_id",
    "xboxlive_read_player_leaderboard",
    "xboxlive_set_savedata_user",
    "xboxlive_get_savedata_user",
    "xboxlive_get_file_error",
    "uwp_was_terminated",
    "uwp_is_suspending",
    "uwp_is_constrained",
    "uwp_suspend",
    "uwp_show_help",
    "uwp_check_privilege",
    "xboxlive_fire_event",
    "xboxlive_get_stats_for_user",
    "xboxlive_stats_setup",
    "xboxlive_stats_set_stat_real",
    "xboxlive_stats_set_stat_int",
    "xboxlive_stats_set_stat_string",
    "xboxlive_stats_delete_stat",
    "xboxlive_stats_get_stat",
    "xboxlive_stats_get_stat_names",
    "xboxlive_stats_add_user",
    "xboxlive_stats_remove_user",
    "xboxlive_stats_flush_user",
    "xboxlive_stats_get_leaderboard",
    "xboxlive_stats_get_social_leaderboard",
    "xboxlive_achievements_set_progress",
    "xboxlive_set_rich_presence",
    "xboxlive_matchmaking_create",
    "xboxlive_matchmaking_find",
    "xboxlive_matchmaking_start",
    "xboxlive_matchmaking_stop",
    "xboxlive_matchmaking_session_get_users",
    "xboxlive_matchmaking_session_leave",
    "xboxlive_matchmaking_send_invites",
    "xboxlive_matchmaking_set_joinable_session",
    "xboxlive_matchmaking_join_invite",
    "xboxlive_matchmaking_join_session",
    "xboxlive_matchmaking_set_find_timeout",
    "xboxlive_chat_add_user_to_channel",
    "xboxlive_chat_remove_user_from_channel",
    "xboxlive_chat_set_muted",
    "xboxlive_chat_get_muted",
    "xboxlive_chat_add_user",
    "xboxlive_chat_remove_user",
    "xboxlive_chat_set_communication_relationship",
    "xboxlive_set_service_configuration_id",
    "psn_get_leaderboard_score_range",
    "psn_default_user_name",
    "psn_name_for_pad",
    "psn_unlock_trophy",
    "psn_get_trophy_unlock_state",
    "psn_init_np_libs",
    "psn_exit_np_libs",
    "psn_get_leaderboard_score",
    "psn_post_leaderboard_score",
    "psn_post_leaderboard_score_comment",
    "psn_check_np_availability",
    "psn_tick_error_dialog",
    "psn_get_friends_scores",
    "psn_name_for_user",
    "psn_default_user",
    "psn_user_for_pad",
    "matchmaking_reset_create_params",
    "matchmaking_add_create_param",
    "matchmaking_session_create",
    "matchmaking_session_get_users",
    "matchmaking_session_get_owner",
    "matchmaking_session_set_closed",
    "matchmaking_session_set_open",
    "matchmaking_session_set_hidden",
    "matchmaking_reset_find_params",
    "matchmaking_add_find_param",
    "matchmaking_session_find",
    "matchmaking_session_join",
    "matchmaking_session_leave",
    "matchmaking_session_update",
    "matchmaking_start",
    "matchmaking_stop",
    "matchmaking_session_invite_start",
    "matchmaking_send_invites_no_ui",
    "matchmaking_send_invites",
    "matchmaking_tick_invites",
    "matchmaking_join_invite",
    "psn_set_content_restriction",
    "psn_load_modules",
    "psn_get_avatar_url",
    "psn_get_tus_data",
    "psn_set_tus_data",
    "psn_get_tus_variable",
    "psn_set_tus_variable",
    "psn_delete_tus_data",
    "psn_content_restriction_add",
    "psn_net_check",
    "psn_setup_trophies",
    "psn_tick",
    "psn_init_trophy",
    "psn_np_status",
    "psn_show_error_dialog",
    "psn_check_free_space",
    "video_open",
    "video_close",
    "video_draw",
    "video_set_volume",
    "switch_get_operation_mode",
    "switch_get_performance_mode",
    "switch_set_performance_config",
    "switch_set_cpu_boost_mode",
    "switch_get_performance_config",
    "switch_language_get_desired_language",
    "switch_set_local_network_mode",
    "switch_controller_vibration_permitted",
    "switch_controller_show_strap_guide",
    "switch_controller_support_show",
    "switch_controller_support_set_defaults",
    "switch_controller_support_set_all",
    "switch_controller_support_set_identification_color",
    "switch_controller_support_set_identification_colour",
    "switch_controller_support_set_show_explain_text",
    "switch_controller_support_set_show_identification_colors",
    "switch_controller_support_set_show_identification_colours",
    "switch_controller_support_set_left_justify",
    "switch_controller_support_set_permit_joycon_dual",
    "switch_controller_support_set_singleplayer_only",
    "switch_controller_support_set_maintain_connections",
    "switch_controller_support_set_player_min",
    "switch_controller_support_set_player_max",
    "switch_controller_support_set_explain_text",
    "switch_controller_support_get_player_count",
    "switch_controller_support_get_selected_id",
    "switch_controller_joycon_set_holdtype",
    "switch_controller_joycon_get_holdtype",
    "switch_controller_joycon_left_connected",
    "switch_controller_joycon_right_connected",
    "switch_controller_set_supported_styles",
    "switch_controller_get_supported_styles",
    "switch_controller_set_handheld_activation_mode",
    "switch_controller_get_handheld_activation_mode",
    "switch_controller_vibrate_hd",
    "switch_controller_acceleration",
    "switch_controller_angular_velocity",
    "switch_controller_direction",
    "switch_controller_angle",
    "switch_controller_is_at_rest",
    "switch_controller_get_sixaxis_handle_count",
    "switch_controller_set_gyro_zero_drift_mode",
    "switch_controller_get_gyro_zero_drift_mode",
    "switch_controller_is_sensor_fusion_enabled",
    "switch_controller_enable_sensor_fusion",
    "switch_controller_set_sensor_fusion_params",
    "switch_controller_get_sensor_fusion_params",
    "switch_controller_reset_sensor_fusion_params",
    "switch_screenshot_disable",
    "switch_screenshot_enable",
    "switch_screenshot_set_orientation",
    "switch_recording_enable",
    "switch_recording_disable",
    "switch_save_data_mount",
    "switch_save_data_commit",
    "switch_save_data_unmount",
    "switch_theme_set",
    "switch_add_ssl_certificate",
    "switch_accounts_get_accounts",
    "switch_accounts_get_nickname",
    "switch_accounts_open_preselected_user",
    "switch_accounts_open_user",
    "switch_accounts_close_user",
    "switch_accounts_login_user",
    "switch_accounts_is_user_open",
    "switch_accounts_is_user_online",
    "switch_accounts_select_account",
    "switch_accounts_get_online_token",
    "switch_irsensor_get_mode",
    "switch_irsensor_set_mode",
    "switch_irsensor_common_config_set_all",
    "switch_irsensor_common_config_set_exposure_time",
    "switch_irsensor_common_config_set_light_target",
    "switch_irsensor_common_config_set_gain",
    "switch_irsensor_common_config_is_negative_image_used",
    "switch_irsensor_cluster_config_set_defaults",
    "switch_irsensor_cluster_config_set_window_of_interest",
    "switch_irsensor_cluster_config_set_object_pixel_count_min",
    "switch_irsensor_cluster_config_set_object_pixel_count_max",
    "switch_irsensor_cluster_config_set_object_intensity_min",
    "switch_irsensor_cluster_config_set_external_light_filtering",
    "switch_irsensor_cluster_create_state_buffer",
    "switch_irsensor_moment_config_set_defaults",
    "switch_irsensor_moment_config_set_window_of_interest",
    "switch_irsensor_moment_config_set_preprocess",
    "switch_irsensor_moment_config_set_preprocess_intensity_threshold",
    "switch_irsensor_moment_create_state_buffer",
    "switch_irsensor_image_config_set_defaults",
    "switch_irsensor_image_config_set_format",
    "switch_irsensor_image_config_set_orig_format",
    "switch_irsensor_image_config_set_trimming_format",
    "switch_irsensor_image_config_set_trimming_start",
    "switch_irsensor_image_config_set_external_light_filtering",
    "switch_irsensor_image_create_state_buffers",
    "switch_irsensor_hand_config_set_mode",
    "switch_irsensor_hand_create_state_buffers",
    "switch_bnvib_load",
    "switch_bnvib_unload",
    "switch_bnvib_get_value",
    "switch_bnvib_is_looping",
    "switch_bnvib_get_loop_end_position",
    "switch_bnvib_get_loop_interval",
    "switch_bnvib_get_loop_start_position",
    "switch_bnvib_get_length",
    "switch_bnvib_get_sampling_rate",
    "switch_matchmaking_start",
    "switch_matchmaking_stop",
    "switch_matchmaking_session_create",
    "switch_matchmaking_session_leave",
    "switch_matchmaking_session_find",
    "switch_matchmaking_session_join",
    "switch_matchmaking_session_autojoin",
    "switch_gameserver_login_user",
    "switch_gameserver_logout_user",
    "switch_controller_get_default joycon_assignment",
    "switch_controller_set_default_joycon_assignment",
    "switch_controller_start_lr_assignment",
    "switch_controller_stop_lr_assignment",
    "switch_leaderboard_get_scores",
    "switch_leaderboard_post_score",
    "switch_leaderboard_post_common_data",
    "switch_error_show_os_code",
    "switch_show_store",
    "switch_error_get_os_code_info",
    "switch_error_begin",
    "switch_error_end",
    "switch_error_set_application_code",
    "switch_error_set_dialog_message",
    "switch_error_set_fullscreen_message",
    "switch_error_set_language_code",
};
// The count has to be changed together with the list. It also catches a dropped comma between two
// names: the language would join the neighbouring literals into one long name, both built-ins
// would vanish, and the total would be one short.
static_assert(sizeof SHARED_STUB_NAMES / sizeof SHARED_STUB_NAMES[0] == 324);
} // namespace

namespace
{
// ---- Module state ----------------------------------------------------------------------------

bool s_releaseModeFlag = false; // the last psl_release_mode choice
// Tobrin_Functions_Reset clears the other two variables but leaves this one alone. If a reset runs
// between two games, clearing the text there would make tbg_player_launch_args answer with an
// empty string in the game that was just started.
std::string s_launchArgs;       // the launch text that tbg_player_run left for the next game
// Empty means not asked for yet: DeviceIdentity fills it on first use. Its characters are handed
// out by pointer, so a caller must not hold that pointer across a reset.
std::string s_deviceIdentity;   // the machine identifier for secure saves

// Two to the power 31, one above the largest signed 32-bit integer. Both GUI setters write it to
// the offsets before looking at arguments, so an offset that was not passed stays distinguishable
// from an explicit 0.
constexpr double GUI_NO_OFFSET = 2147483648.0;

// ---- Results and arguments -------------------------------------------------------------------

void SetReal(ScriptValue* result, double value)
{
    // The old value goes first, because the slot may own something, such as a string, that plain
    // overwriting would leak.
    ScriptValue_Release(result);
    ScriptValue_SetReal(result, value);
}

// A null text becomes the empty string. The text must not belong to the value that the result slot
// holds at the moment, since that value is released before the new string is made.
void SetText(ScriptValue* result, const char* text)
{
    // Released before the new string is stored, as in SetReal.
    ScriptValue_Release(result);
    ScriptValue_MakeString(result, text ? text : "");
}

// Tells numeric kinds apart without converting anything, so no script code runs. A boolean counts
// as a number; a string of digits does not.
bool IsNumber(const ScriptValue& v)
{
    return v.Is(ValueKind::Real) || v.Is(ValueKind::Int32) || v.Is(ValueKind::Int64) || v.Is(ValueKind::Bool);
}

// Argument n, or the fallback when the call passed fewer.
double RealOr(const ScriptValue* args, int argc, int n, double fallback)
{
    // The index counts from 0. The fallback stands in only for an argument that was not passed;
    // one that was passed, whatever its kind, goes to the argument reader.
    return n < argc ? Arg_GetReal(args, n) : fallback;
}
int32_t IntOr(const ScriptValue* args, int argc, int n, int32_t fallback)
{
    // Callers pick the fallback so that an omitted argument lands on a known path: -1 as a device
    // number falls outside the device table, and 0 as a virtual key handle turns into index -1,
    // which is reported as illegal.
    return n < argc ? Arg_GetInt32(args, n) : fallback;
}
const char* TextOr(const ScriptValue* args, int argc, int n)
{
    // Never yields null, whether the argument was left out or the reader gave nothing, so callers
    // can run strlen on the answer directly.
    const char* text = n < argc ? Arg_GetString(args, n) : nullptr;
    return text ? text : "";
}

// An argument fault: the running code's runtime-error report around the text, not fatal.
void ScriptError(const char* text)
{
    // The call does not end the game, so control can come back here. Callers therefore have to
    // leave by themselves after reporting, and each of them does.
    Error_ReportAction(text, false);
}

// ---- Files of the save area and the game's folder ---------------------------------------------

std::string SavePath(const char* name)
{
    // The mapping writes into a local buffer of the size shared with the load and save layer;
    // returning it as a std::string copies the characters before the buffer goes away. An empty
    // answer means that the name was refused, and callers test for that.
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_MapToSave(path, sizeof path, name);
    return path;
}

std::string BundlePath(const char* name)
{
    // The counterpart of SavePath for the folder the game was shipped in, with the same buffer
    // size and the same empty answer for a refused name.
    char path[LOADSAVE_PATH_SIZE];
    LoadSave_MapToBundle(path, sizeof path, name);
    return path;
}

bool IsFileAt(const std::string& path)
{
    // The empty test comes first so that a refused mapping counts as no file instead of being
    // passed on to the file system.
    return !path.empty() && FileExists(path.c_str());
}

// ---- Digests ---------------------------------------------------------------------------------

std::string Hex(const uint8_t* bytes, size_t count)
{
    // Lower-case digits; scripts compare digests as text, so a change of case would break stored
    // values.
    static const char DIGITS[] = "0123456789abcdef";
    std::string text;
    // Each byte gives exactly two characters, high half first, so leading zeros survive: 0x0B
    // becomes "0b" and the text is always twice the byte count, 32 characters for MD5 and 40 for
    // SHA-1.
    for (size_t i = 0; i < count; ++i)
    {
        text += DIGITS[bytes[i] >> 4];
        text += DIGITS[bytes[i] & 15];
    }
    return text;
}

// One running MD5 or SHA-1 calculation behind a common face, so that the string and file built-ins
// need not care which was chosen. The choice is fixed by the constructor, and only the matching
// context is initialised; the other must not be touched.
struct Digest
{
    bool sha1;
    MD5Context md5;
    SHA1Context sha;

    explicit Digest(bool useSha1) : sha1(useSha1)
    {
        if (sha1)
            SHA1Reset(&sha);
        else
            MD5Init(&md5);
    }
    // May be called repeatedly; the digest depends on the joined bytes and not on how they were
    // cut into pieces, which FileDigest relies on.
    void Add(const void* data, size_t length)
    {
        if (sha1)
            SHA1Input(&sha, data, length);
        else
            MD5Update(&md5, data, length);
    }
    // Closes the calculation, so it is to be called once, after the last Add. Adding more data or
    // asking again afterwards would work on a finished context.
    std::string Text()
    {
        if (!sha1)
        {
            MD5Final(&md5);
            return Hex(md5.digest, sizeof md5.digest);
        }
        SHA1Result(&sha);
        // SHA-1 leaves five 32-bit words, and its text form wants the most significant byte of
        // each first. The shift runs 24, 16, 8, 0: word 1, byte 2 is shifted by 8 and lands in
        // bytes[6]. Extracting by shifts keeps the result independent of the machine's byte order.
        uint8_t bytes[20];
        for (int w = 0; w < 5; ++w)
            for (int b = 0; b < 4; ++b)
                bytes[w * 4 + b] = static_cast<uint8_t>(sha.intermediateHash[w] >> (24 - 8 * b));
        return Hex(bytes, sizeof bytes);
    }
};

// The text as 16-bit little-endian units: a code point above 0xFFFF gives its low 16 bits,
// then its bits above 16.
std::vector<uint8_t> Utf16Units(const char* text)
{
    std::vector<uint8_t> bytes;
    auto unit = [&bytes](uint32_t u)
    {
        // Low byte first, written by hand so that the order does not depend on the machine: "A"
        // gives 41 00 in hexadecimal.
        bytes.push_back(static_cast<uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<uint8_t>((u >> 8) & 0xFF));
    };
    const char* cursor = text;
    // Decoding moves the cursor past one whole character at a time. The loop ends at the
    // terminating zero, which is not added, so an empty or null text gives no bytes at all.
    while (cursor && *cursor)
    {
        const uint32_t cp = Utf8_Decode(&cursor);
        // For U+1F600 this adds F600, stored as 00 F6, and the next line adds 0001, stored as 01
        // 00. Digests of such text are tied to this layout, so any other way of splitting the
        // character would change them.
        unit(cp & 0xFFFF);
        if (cp >= 0x10000) unit(cp >> 16);
    }
    return bytes;
}

// The digest of a file: from the save area in pieces of at most 2048 bytes, else the game
// folder's copy read whole; "" when neither holds it.
bool FileDigest(const char* name, bool sha1, std::string* out)
{
    Digest digest(sha1);
    // The save area is asked first, so a file the game has written there hides the shipped file of
    // the same name.
    const std::string save = SavePath(name);
    if (IsFileAt(save))
    {
        FILE* f = LoadSave_fopen(save.c_str(), "rb");
        // A copy that exists but cannot be opened ends the search; the game folder's copy is not
        // used in its place, and the output text is left as the caller had it.
        if (!f) return false;
        uint8_t piece[2048];
        size_t n;
        // The count that was read is what gets added, since the last piece is usually shorter: a
        // file of 5000 bytes goes in as 2048, 2048 and 904.
        while ((n = std::fread(piece, 1, sizeof piece, f)) > 0)
            digest.Add(piece, n);
        std::fclose(f);
        *out = digest.Text();
        return true;
    }
    int size = 0;
    char* bytes = LoadSave_ReadBundleFile(name, &size);
    if (!bytes) return false;
    // An empty file still has a digest, that of zero bytes, and so differs from a file that was
    // not found. A size below zero is treated as 0 so that it cannot turn into a huge unsigned
    // length.
    digest.Add(bytes, size > 0 ? static_cast<size_t>(size) : 0);
    // The bundle reader hands over a buffer that this function owns; the digest has already taken
    // in the bytes, so it can be freed before the text is made.
    MemoryManager::Free(bytes);
    *out = digest.Text();
    return true;
}

// ---- URL opening -----------------------------------------------------------------------------

bool StartsWithFileScheme(const char* text)
{
    static const char SCHEME[] = "file:/";
    for (int i = 0; i < 6; ++i)
    {
        // A text shorter than six characters is handled without a length check: its terminating
        // zero differs from the scheme's character at that place and ends the loop before anything
        // beyond it is read.
        char c = text[i];
        // Only ASCII capitals are lowered, so "FILE:/" matches too and the outcome does not depend
        // on the C locale.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != SCHEME[i]) return false;
    }
    return true;
}

// Sorts the first argument into a file name or an address and hands the result to OS_OpenURL.
// Further arguments are accepted when plainForm is false, but only args[0] is ever read.
void OpenAddress(ScriptValue* result, int argc, ScriptValue* args, bool plainForm)
{
    // Set before the checks, so that every early return below leaves a defined number in the
    // result.
    SetReal(result, 0.0); // nothing opened
    if (plainForm && argc != 1)
    {
        ScriptError("Illegal argument count");
        return;
    }
    // The kind is tested instead of converted: a number is refused and not turned into text.
    if (argc < 1 || !args[0].Is(ValueKind::String))
    {
        ScriptError("Illegal argument type");
        return;
    }
    const char* address = ScriptValue_GetStringText(&args[0]);
    if (!address) address = "";
    const char* colon = std::strchr(address, ':');
    std::string path;
    if (!colon || colon - address == 1)
    {
        // A file name (or a drive-letter path): the save area's copy, else the game folder's.
        std::string save = SavePath(address), bundle = BundlePath(address);
        // Both mappings were worked out above, but the save area's file wins when both exist, the
        // same preference that FileDigest has.
        if (IsFileAt(save))
            path = save;
        else if (IsFileAt(bundle))
            path = bundle;
        else
        {
            ScriptError("Protocol missing from URL. Should start with http, https, mailto etc or reference a "
                        "saved or included file.");
            return;
        }
        if (!path.empty())
        {
            // Absolute paths here begin with '/': the address is "file://" and the path.
            std::string url = "file://" + path;
            // Goes straight to the opener and returns, so the file scheme built here never meets
            // the refusal of "file:/" further down. That refusal is for addresses a script wrote
            // itself.
            SetReal(result, OS_OpenURL(url.c_str()));
            return;
        }
    }
    if (StartsWithFileScheme(address))
    {
        ScriptError("file URI protocol not support.");
        return;
    }
    // The script receives the opener's own code: 0 when the launch was accepted, 1 when it was
    // not.
    SetReal(result, OS_OpenURL(address));
}

// ---- GUI -------------------------------------------------------------------------------------

void ApplyGuiTransform()
{
    // The transform is reapplied at once only while the GUI pass is being drawn; at other times a
    // setter just stores its values in Gui.
    if (RoomFrame.guiPass) DrawGUI_SetTransform();
}

// A negative width means that no GUI size was set, and the window's width is used;
// DisplaySetGuiMaximise stores -1 to reach exactly this case. A width of 0 counts as set.
double GuiWidth()
{
    return Gui.width >= 0.0f ? Gui.width : GR_Display_GetWindowWidth();
}
// Follows the same sign rule as GuiWidth, and independently of it: one dimension can be fixed
// while the other follows the window.
double GuiHeight()
{
    return Gui.height >= 0.0f ? Gui.height : GR_Display_GetWindowHeight();
}

double Dpi(bool vertical)
{
    float x = 96.0f, y = 96.0f;
    // When the window layer cannot tell, both directions fall back to 96 dots per inch, whatever
    // it may have written to the two variables.
    if (!hostwin::DisplayGetDPI(&x, &y)) return 96.0;
    return vertical ? y : x;
}

// ---- Virtual keys ----------------------------------------------------------------------------

VirtualKeyRecord* VirtualKeyByHandle(const ScriptValue* args, int argc)
{
    // In 64 bits: the lowest handle has no 32-bit index below it.
    const int64_t index = static_cast<int64_t>(IntOr(args, argc, 0, 0)) - 1;
    // Handles are record indexes plus one, so handle 1 is the first record and 0, which is also
    // what an omitted argument becomes, gives index -1 and is refused. A null answer has already
    // been reported, so callers simply do nothing.
    if (!VirtualKeys || index < 0 || index >= VirtualKeyCount)
    {
        ScriptError("Illegal virtual key handle");
        return nullptr;
    }
    return &VirtualKeys[index];
}

// ---- Achievements, advertising, analytics --------------------------------------------------

// The checks of the posting names: exactly two arguments, a string and a number.
bool PostArgumentsValid(int argc, const ScriptValue* args)
{
    // Both failures return with the script's result untouched; the callers leave without setting
    // one.
    if (argc != 2)
    {
        ScriptError("Illegal argument count");
        return false;
    }
    // The second argument must already be a number, so the integer read that follows in
    // AchievementPostScore does not have to convert a string or an object.
    if (!args[0].Is(ValueKind::String) || !IsNumber(args[1]))
    {
        ScriptError("Illegal argument type");
        return false;
    }
    return true;
}

// Slots run from 0 to 4, five in all. Anything else is reported here, so callers only need to
// leave.
bool AdSlotValid(int32_t slot)
{
    if (slot >= 0 && slot <= 4) return true;
    ScriptError("Illegal advertising slot number");
    return false;
}

// The cloud names' argument checks: two arguments, at least one of them a string (the other
// is read as text by the argument reader).
bool CloudArgumentsValid(int argc, const ScriptValue* args)
{
    if (argc != 2)
    {
        ScriptError("Illegal argument count");
        return false;
    }
    // Only a call in which neither argument is a string is turned away: ("save.dat", 5) passes and
    // the 5 is read as text later, while (1, 2) is an error.
    if (!args[0].Is(ValueKind::String) && !args[1].Is(ValueKind::String))
    {
        ScriptError("Illegal argument type");
        return false;
    }
    return true;
}

// ---- The built-ins ---------------------------------------------------------------------------

#define TOBRIN_BUILTIN(name)                                                                                 \
    void name(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
// Marks all five parameters as used, because every built-in must have the same signature to fit
// the registration table while many need only some of it.
#define TOBRIN_UNUSED (void)self, (void)other, (void)argc, (void)args, (void)result

// Takes a free record and fills it with a rectangle and a key code. The script gets back a handle
// for the delete, show and hide built-ins, or -1 when no record is free.
TOBRIN_BUILTIN(VirtualKeyAdd)
{
    TOBRIN_UNUSED;
    // The arguments are converted before a record is taken: a script object's valueOf may add
    // a virtual key of its own, which takes the record that was free before it ran.
    const int32_t x = IntOr(args, argc, 0, 0);
    const int32_t y = IntOr(args, argc, 1, 0);
    const int32_t width = IntOr(args, argc, 2, 0);
    const int32_t height = IntOr(args, argc, 3, 0);
    const int32_t key = IntOr(args, argc, 4, 0);
    // From here to the end no script code can run, so the record found stays this call's own until
    // its flags mark it as taken.
    VirtualKeyRecord* r = IO_FindFreeVirtualKey();
    if (!r)
    {
        SetReal(result, -1.0);
        return;
    }
    r->x1 = x;
    r->y1 = y;
    r->width = width;
    r->height = height;
    r->key = key;
    // The far edges wrap in 32 bits, as the options file's keys do: a corner and size that sum
    // past the int32 range must not overflow signed arithmetic.
    r->x2 = static_cast<int32_t>(static_cast<uint32_t>(r->x1) + static_cast<uint32_t>(r->width));
    // Example of the wrap: 2147483647 plus 1 is added as unsigned numbers and comes out as
    // -2147483648, where signed addition would be undefined behaviour.
    r->y2 = static_cast<int32_t>(static_cast<uint32_t>(r->y1) + static_cast<uint32_t>(r->height));
    r->u = r->v = 0;
    r->button = 0;
    // Bit 1 is set and bit 2 is left clear. Bit 2 is the one virtual_key_show sets and
    // virtual_key_hide clears, so a new key starts out in the hidden state.
    r->flags = 1;
    // One more than the record's id, which keeps 0 from ever being a valid handle.
    // VirtualKeyByHandle subtracts the one again and indexes the table, so a record's id has to
    // equal its position there.
    SetReal(result, r->id + 1);
}
// Subtracting the table's start from the record pointer gives back the index that the delete
// routine wants. An illegal handle has been reported by the lookup and deletes nothing.
TOBRIN_BUILTIN(VirtualKeyDelete)
{
    TOBRIN_UNUSED;
    // The record the handle named: converting the handle again would run a script object's
    // valueOf a second time.
    if (VirtualKeyRecord* r = VirtualKeyByHandle(args, argc))
        IO_DeleteVirtualKey(static_cast<int32_t>(r - VirtualKeys));
}
TOBRIN_BUILTIN(VirtualKeyShow)
{
    TOBRIN_UNUSED;
    // Only bit 2 changes; the other flags keep their state, and showing a key twice has no further
    // effect. The cast is needed because the OR is calculated as an int.
    if (VirtualKeyRecord* r = VirtualKeyByHandle(args, argc)) r->flags = static_cast<int16_t>(r->flags | 2);
}
TOBRIN_BUILTIN(VirtualKeyHide)
{
    TOBRIN_UNUSED;
    // Clears bit 2 and nothing else, so the record stays allocated and its handle can be shown
    // again later.
    if (VirtualKeyRecord* r = VirtualKeyByHandle(args, argc)) r->flags = static_cast<int16_t>(r->flags & ~2);
}

// The window position of the device named by argument 0 mapped into GUI space; false (no
// result) for a device outside the table.
bool DeviceToGui(int argc, ScriptValue* args, float* x, float* y)
{
    // An omitted argument becomes device -1 and is turned away. On false the two outputs are never
    // written, so callers must test the answer before using them.
    const int32_t device = IntOr(args, argc, 0, -1);
    if (device < 0 || device >= IO_DEVICE_COUNT) return false;
    Window_ToGUI(static_cast<float>(InputState.deviceX[device]),
                 static_cast<float>(InputState.deviceY[device]), x, y);
    return true;
}
TOBRIN_BUILTIN(MouseXToGui)
{
    TOBRIN_UNUSED;
    float x, y;
    // Floor and not truncation: a position of -0.5, just left of the GUI's edge, becomes -1 and is
    // not mistaken for column 0.
    if (DeviceToGui(argc, args, &x, &y)) SetReal(result, std::floor(x));
}
TOBRIN_BUILTIN(MouseYToGui)
{
    TOBRIN_UNUSED;
    float x, y;
    if (DeviceToGui(argc, args, &x, &y)) SetReal(result, std::floor(y));
}
// Unlike the GUI forms above, an unknown device still gives a result here, namely 0, because the
// range check sits in Input_GetDeviceWindowX.
TOBRIN_BUILTIN(MouseXRaw)
{
    TOBRIN_UNUSED;
    SetReal(result, Input_GetDeviceWindowX(IntOr(args, argc, 0, -1)));
}
TOBRIN_BUILTIN(MouseYRaw)
{
    TOBRIN_UNUSED;
    SetReal(result, Input_GetDeviceWindowY(IntOr(args, argc, 0, -1)));
}
// Shared by many names that have nothing to report here. A number is stored so that scripts which
// test the answer see a plain 0 and not whatever the slot held.
TOBRIN_BUILTIN(ReturnZero)
{
    TOBRIN_UNUSED;
    SetReal(result, 0.0);
}
TOBRIN_BUILTIN(ReturnOne)
{
    TOBRIN_UNUSED;
    SetReal(result, 1.0);
}
// For names whose scripts expect text: storing 0 instead would change the kind of value they get
// back.
TOBRIN_BUILTIN(ReturnEmptyText)
{
    TOBRIN_UNUSED;
    SetText(result, "");
}
// Leaves the result slot exactly as the caller prepared it, which is different from ReturnZero;
// swapping one for the other changes what a script sees.
TOBRIN_BUILTIN(NoResult)
{
    TOBRIN_UNUSED;
}
TOBRIN_BUILTIN(OsIsPaused)
{
    TOBRIN_UNUSED;
    SetReal(result, Platform_IsPaused() ? 1.0 : 0.0);
}
TOBRIN_BUILTIN(WindowHasFocus)
{
    TOBRIN_UNUSED;
    SetReal(result, Window_HasFocus() ? 1.0 : 0.0);
}

// A switch goes through the room layer's function, while the draw switch below is a plain field.
// Values above 0.5 mean on, so 0.5 itself and an omitted argument mean off.
TOBRIN_BUILTIN(ApplicationSurfaceEnable)
{
    TOBRIN_UNUSED;
    Application_SurfaceEnable(RealOr(args, argc, 0, 0.0) > 0.5);
}
TOBRIN_BUILTIN(ApplicationSurfaceIsEnabled)
{
    TOBRIN_UNUSED;
    SetReal(result, RoomFrame.appSurfaceEnable ? 1.0 : 0.0);
}
TOBRIN_BUILTIN(ApplicationSurfaceDrawEnable)
{
    TOBRIN_UNUSED;
    RoomFrame.appSurfaceDrawEnable = RealOr(args, argc, 0, 0.0) > 0.5;
}
// Gives the script an array of four reals in the order in which Window_GetAppSurfaceRect fills its
// outputs. They start at 0 so that the array is defined even if an output is not written.
TOBRIN_BUILTIN(ApplicationGetPosition)
{
    TOBRIN_UNUSED;
    int32_t corners[4] = {0, 0, 0, 0};
    Window_GetAppSurfaceRect(&corners[0], &corners[1], &corners[2], &corners[3]);
    Value_MakeRealArray(result, {static_cast<double>(corners[0]), static_cast<double>(corners[1]),
                                 static_cast<double>(corners[2]), static_cast<double>(corners[3])});
}

TOBRIN_BUILTIN(DisplayGetDpiX)
{
    TOBRIN_UNUSED;
    SetReal(result, Dpi(false));
}
TOBRIN_BUILTIN(DisplayGetDpiY)
{
    TOBRIN_UNUSED;
    SetReal(result, Dpi(true));
}
TOBRIN_BUILTIN(DisplayGetGuiWidth)
{
    TOBRIN_UNUSED;
    SetReal(result, GuiWidth());
}
TOBRIN_BUILTIN(DisplayGetGuiHeight)
{
    TOBRIN_UNUSED;
    SetReal(result, GuiHeight());
}
// Sets a fixed size and drops any maximise settings, so the two modes never apply together. Called
// without arguments, both sizes become -1 and the GUI follows the window again.
TOBRIN_BUILTIN(DisplaySetGuiSize)
{
    TOBRIN_UNUSED;
    // The GUI size is held in whole units: a fractional size is truncated as an integer argument.
    Gui.width = static_cast<float>(IntOr(args, argc, 0, -1));
    Gui.height = static_cast<float>(IntOr(args, argc, 1, -1));
    Gui.maximise = false;
    Gui.maximiseOffsetX = Gui.maximiseOffsetY = GUI_NO_OFFSET;
    Gui.maximiseScaleX = Gui.maximiseScaleY = 1.0f;
    // Comes after all the fields are set, because the transform has to see the new size and the
    // cleared maximise state together.
    ApplyGuiTransform();
    SetReal(result, 0.0);
}
// The reverse of DisplaySetGuiSize: turns maximising on and forgets the fixed size. The optional
// arguments are, in order, the horizontal scale, the vertical scale, and the two offsets.
TOBRIN_BUILTIN(DisplaySetGuiMaximise)
{
    TOBRIN_UNUSED;
    Gui.maximise = true;
    Gui.maximiseOffsetX = Gui.maximiseOffsetY = GUI_NO_OFFSET;
    Gui.maximiseScaleX = Gui.maximiseScaleY = 1.0f;
    Gui.width = Gui.height = -1.0f;
    // Each setting has its default by now, so a short call leaves the rest in place: one argument
    // of 2 gives scales 2 and 1 with both offsets still marked as not given.
    if (argc > 0) Gui.maximiseScaleX = static_cast<float>(Arg_GetReal(args, 0));
    if (argc > 1) Gui.maximiseScaleY = static_cast<float>(Arg_GetReal(args, 1));
    if (argc > 2) Gui.maximiseOffsetX = Arg_GetReal(args, 2);
    if (argc > 3) Gui.maximiseOffsetY = Arg_GetReal(args, 3);
    ApplyGuiTransform();
}

TOBRIN_BUILTIN(GetTimer)
{
    TOBRIN_UNUSED;
    SetReal(result, static_cast<double>(Timing_Time()));
}
TOBRIN_BUILTIN(OsGetLanguage)
{
    TOBRIN_UNUSED;
    SetText(result, OS_GetLanguage());
}
TOBRIN_BUILTIN(OsGetRegion)
{
    TOBRIN_UNUSED;
    // The region is a temporary string; it lives until the end of this statement, long enough for
    // SetText to take its characters.
    SetText(result, OS_GetRegion().c_str());
}
TOBRIN_BUILTIN(OsGetInfo)
{
    TOBRIN_UNUSED;
    SetReal(result, OS_GetInfo());
}
TOBRIN_BUILTIN(OsGetConfig)
{
    TOBRIN_UNUSED;
    SetText(result, GameInfo.configName ? GameInfo.configName : "");
}
TOBRIN_BUILTIN(OsIsNetworkConnected)
{
    TOBRIN_UNUSED;
    SetReal(result, OS_IsNetworkConnected() ? 1.0 : 0.0);
}
TOBRIN_BUILTIN(OsLockOrientation)
{
    TOBRIN_UNUSED;
    // The flag chooses between locking the current orientation and the game's allowed ones;
    // the OS hook behind both does nothing here, but the flag is still read as a number.
    if (argc > 0) (void)Arg_GetReal(args, 0);
    SetReal(result, 0.0);
}
TOBRIN_BUILTIN(OsPowersaveEnable)
{
    TOBRIN_UNUSED;
    // The argument is converted and thrown away, so a script object's conversion, or an error in
    // it, still happens as it would for a setting that had an effect.
    if (argc > 0) (void)Arg_GetBool(args, 0);
}
TOBRIN_BUILTIN(GetDevice)
{
    TOBRIN_UNUSED;
    SetReal(result, OS_GetDeviceType());
}

TOBRIN_BUILTIN(UrlOpen)
{
    TOBRIN_UNUSED;
    // The last argument makes OpenAddress insist on exactly one argument.
    OpenAddress(result, argc, args, true);
}
TOBRIN_BUILTIN(UrlOpenMore)
{
    TOBRIN_UNUSED;
    // Serves both the two- and three-argument names; the extra arguments are ignored.
    OpenAddress(result, argc, args, false);
}
TOBRIN_BUILTIN(UrlGetDomain)
{
    TOBRIN_UNUSED;
    SetText(result, "localhost");
}

TOBRIN_BUILTIN(Base64Encode)
{
    TOBRIN_UNUSED;
    const char* text = TextOr(args, argc, 0);
    const size_t length = std::strlen(text);
    // Room for four characters per started group of three bytes, plus four to spare. Five bytes
    // give 4 * (1 + 1) + 4 = 12, while their encoding takes 8 and a terminator. The buffer starts
    // as zeros, so the text is ended wherever the encoder stops.
    std::vector<char> out(4 * (length / 3 + 1) + 4, 0);
    Base64_Encode(out.data(), text, length);
    SetText(result, out.data());
}
TOBRIN_BUILTIN(Base64Decode)
{
    TOBRIN_UNUSED;
    const char* text = TextOr(args, argc, 0);
    // Four characters decode to at most three bytes, and four more bytes are spare: 8 characters
    // give 8 * 3 / 4 + 4 = 10 for at most 6 decoded bytes. Multiplying before dividing keeps short
    // inputs from being rounded down too early.
    const size_t size = std::strlen(text) * 3 / 4 + 4;
    std::vector<char> out(size, 0);
    // The decoder is offered one byte less than the buffer holds, so the terminator written next
    // has a place of its own. An empty text still has a buffer of 4 bytes.
    Base64_Decode(text, size - 1, out.data(), true);
    out[size - 1] = 0;
    SetText(result, out.data()); // up to the first zero byte
}

template <bool SHA1> TOBRIN_BUILTIN(StringDigestUtf8)
{
    TOBRIN_UNUSED;
    const char* text = TextOr(args, argc, 0);
    Digest digest(SHA1);
    // The terminating zero is not part of the digest. An empty or omitted text gives the digest of
    // zero bytes, not an empty string.
    digest.Add(text, std::strlen(text));
    SetText(result, digest.Text().c_str());
}
// Hashes the same characters as the UTF-8 form but in two-byte units, so even plain ASCII text
// gives a different digest: "A" is one byte there and two here.
template <bool SHA1> TOBRIN_BUILTIN(StringDigestUnicode)
{
    TOBRIN_UNUSED;
    const std::vector<uint8_t> units = Utf16Units(TextOr(args, argc, 0));
    Digest digest(SHA1);
    digest.Add(units.data(), units.size());
    SetText(result, digest.Text().c_str());
}
template <bool SHA1> TOBRIN_BUILTIN(FileDigestBuiltin)
{
    TOBRIN_UNUSED;
    std::string text;
    // The success flag can be ignored because the text is only written on success. A script sees
    // an empty string for a file that was not found.
    FileDigest(TextOr(args, argc, 0), SHA1, &text);
    SetText(result, text.c_str());
}

TOBRIN_BUILTIN(PslReleaseMode)
{
    TOBRIN_UNUSED;
    // Below 0.5 installs the reporting forms; anything else (NaN included) the fast ones.
    const double flag = RealOr(args, argc, 0, 0.0);
    // The comparison is negated on purpose of NaN: every comparison with NaN is false, so the
    // negation makes it true. Writing it as flag >= 0.5 would look equal but send NaN to the other
    // forms.
    s_releaseModeFlag = !(flag < 0.5);
    ReleaseMode_Set(s_releaseModeFlag);
}

// Leaves the next game's paths and launch text where the runner and the later built-ins find them,
// then asks the current game to end. Nothing is started here directly.
TOBRIN_BUILTIN(TbgPlayerRun)
{
    TOBRIN_UNUSED;
    const char* game = TextOr(args, argc, 0);
    const std::string save = SavePath(game), bundle = BundlePath(game);
    // The save area's file is preferred, and the bundle is chosen only when it alone has the file.
    // When neither has it, the save path is kept even though no file is there, and only an empty
    // path stops the launch.
    const std::string chosen = (IsFileAt(save) || !IsFileAt(bundle)) ? save : bundle;
    if (chosen.empty())
    {
        // Both mappings refused the name: there is no game to start, and this one goes on.
        DebugConsole->Printf("tbg_player_run: no game file for \"%s\"\n", game);
        return;
    }
    Runner.nextGamePath = chosen;
    s_launchArgs = SavePath(TextOr(args, argc, 1));
    // The current prefix is mapped to a full path now, while this game's save area is still the
    // one in effect.
    Runner.nextSavePrePend = SavePath(GetSavePrePend().c_str());
    // Naming this game as the exit path is what lets the runner come back to it once the started
    // game ends.
    Runner.nextExitPath = Runner.gameFilePath;
    // The started game may save into this game's folder (until the runner comes back here).
    LoadSave_SetLauncherFolder(Variable_GetWorkingDirectory().c_str());
    DebugConsole->Printf("Launching game from tbg_player_run..\n");
    // Has to stay last: every value that the hand-over needs must be in place before the end of
    // this game is requested.
    Game_End();
}
TOBRIN_BUILTIN(TbgPlayerRestarted)
{
    TOBRIN_UNUSED;
    // A difference between the command line and its copy is the sign of a launch from another
    // game. TbgPlayerLaunchArgs uses the same test, and the two have to stay in step.
    SetReal(result, Runner.commandLine != Runner.commandLineCopy ? 1.0 : 0.0);
}
TOBRIN_BUILTIN(TbgPlayerLaunchArgs)
{
    TOBRIN_UNUSED;
    // The launch text outlives resets, so the test is needed to keep an ordinary start from seeing
    // text left by an earlier launch.
    SetText(result, Runner.commandLine != Runner.commandLineCopy ? s_launchArgs.c_str() : "");
}

TOBRIN_BUILTIN(CloudFileSave)
{
    TOBRIN_UNUSED;
    if (!CloudArgumentsValid(argc, args)) return;
    // The description is read as the OS layer's save would take it; the name last, so that a
    // later conversion cannot take the scratch space a converted name is in.
    const char* description = Arg_GetString(args, 1);
    const char* name = Arg_GetString(args, 0);
    int size = 0;
    char* bytes = LoadSave_ReadSaveFile(name, &size);
    // Tried only when the save area has no such file, so the player's own version is the one that
    // is uploaded.
    if (!bytes) bytes = LoadSave_ReadBundleFile(name, &size);
    if (!bytes)
    {
        DebugConsole->Printf("ERROR!!! :: Failed to open file: %s\n", name);
        SetReal(result, 0.0);
        return;
    }
    // The service is an optional hook. Without one nothing is sent, yet the script still gets a
    // request number below.
    if (CloudService.save) CloudService.save(bytes, size, description, Platform_CloudDone);
    // The buffer is released as soon as the hook returns, so a service that works in the
    // background must take its own copy of the bytes before returning.
    MemoryManager::Free(bytes);
    // Read after the hook has run, so anything the hook does to the counter shows in the number
    // the script receives.
    SetReal(result, HttpRequest_NextId);
}
// Like CloudFileSave, but the first argument is itself the data. Its length is taken up to the
// first zero byte, and there is no buffer to free.
TOBRIN_BUILTIN(CloudStringSave)
{
    TOBRIN_UNUSED;
    if (!CloudArgumentsValid(argc, args)) return;
    const char* text = Arg_GetString(args, 0);
    const char* description = Arg_GetString(args, 1);
    if (CloudService.save)
        CloudService.save(text, static_cast<int32_t>(std::strlen(text)), description, Platform_CloudDone);
    SetReal(result, HttpRequest_NextId);
}
TOBRIN_BUILTIN(CloudSynchronise)
{
    TOBRIN_UNUSED;
    // Completion is reported through the same callback as the two saves use.
    if (CloudService.synchronise) CloudService.synchronise(Platform_CloudDone);
    SetReal(result, HttpRequest_NextId);
}

TOBRIN_BUILTIN(AchievementAvailable)
{
    TOBRIN_UNUSED;
    SetReal(result, AchievementsAvailable ? 1.0 : 0.0);
}
TOBRIN_BUILTIN(AchievementPost)
{
    TOBRIN_UNUSED;
    if (!PostArgumentsValid(argc, args)) return;
    // The OS layer's post has no service behind it on this platform.
    SetReal(result, 0.0);
}
TOBRIN_BUILTIN(AchievementPostScore)
{
    TOBRIN_UNUSED;
    if (!PostArgumentsValid(argc, args)) return;
    (void)Arg_GetInt32(args, 1);
    SetReal(result, 0.0);
}
TOBRIN_BUILTIN(AchievementEvent)
{
    TOBRIN_UNUSED;
    DebugConsole->Printf("Calling F_Tobrin_AchievementEvent\n");
    SetReal(result, 0.0);
}

// SLOT is the position of the argument that holds the slot number, and SIZE tells whether the name
// must answer with a number. For ads_move the slot is argument 2, the third one; for the width and
// height names it is argument 0 and the answer is 0.
template <int SLOT, bool SIZE> TOBRIN_BUILTIN(AdsSlot)
{
    TOBRIN_UNUSED;
    // An omitted slot counts as slot 0, which is valid, so Tobrin_DisableAds can be called with no
    // arguments.
    if (!AdSlotValid(IntOr(args, argc, SLOT, 0))) return;
    if (SIZE) SetReal(result, 0.0);
}
// Sends nothing, but checks the shape of the call, so a malformed list is reported here too.
// Argument 0 is not examined.
TOBRIN_BUILTIN(AnalyticsEventExt)
{
    TOBRIN_UNUSED;
    // Walks the name and value pairs that follow argument 0. Three arguments form one full pair
    // and pass; with four, the step to i = 3 finds no partner at index 4 and reports the error. A
    // call with no pairs passes.
    for (int i = 1; i < argc; i += 2)
    {
        if (i + 1 >= argc || !args[i].Is(ValueKind::String) || !IsNumber(args[i + 1]))
        {
            ScriptError("malformed analytics parameter must be string, number pair");
            return;
        }
    }
}

TOBRIN_BUILTIN(SharedStub)
{
    TOBRIN_UNUSED;
    // Here -1 is the neutral answer, not 0 as in ReturnZero, since a 0 could be read as a valid
    // user or session number.
    SetReal(result, -1.0);
}
#undef TOBRIN_BUILTIN
#undef TOBRIN_UNUSED

// The OS layer's device identity for secure saves.
const char* DeviceIdentity()
{
    // The OS is asked once and the answer is kept, because the caller gets a bare pointer that has
    // to stay valid after the return. If the OS gives an empty identifier, the next call asks
    // again.
    if (s_deviceIdentity.empty()) s_deviceIdentity = OS_GetMachineId();
    return s_deviceIdentity.c_str();
}
} // namespace

// ---- OS queries ------------------------------------------------------------------------------

std::string OS_GetDeviceId()
{
    const std::string machine = OS_GetMachineId();
    // Checked before hashing: otherwise every machine without an identifier would share one digest
    // that looks like a real id.
    if (machine.empty()) return "NOT SUPPORTED";
    // The machine identifier never leaves the process as it is: it is hashed with a key of
    // this game's own (its game id and identifier), so that games cannot match their players.
    uint8_t key[4 + sizeof GameInfo.identifier];
    // The game id goes in lowest byte first, independent of the machine: 0x01020304 gives 04 03 02
    // 01. The key's layout is part of every id, so a change to the order or the length gives all
    // players new ids.
    for (int i = 0; i < 4; ++i)
        key[i] = static_cast<uint8_t>(GameInfo.gameId >> (8 * i));
    std::memcpy(key + 4, GameInfo.identifier, sizeof GameInfo.identifier);
    uint8_t digest[20];
    // The game's data is the key and the machine identifier is the message. The same machine and
    // game always give the same 20 bytes, and another game gives different ones.
    HMAC_SHA1(key, sizeof key, machine.data(), machine.size(), digest);
    static const char HEX[] = "0123456789abcdef";
    std::string id;
    // Twenty bytes become 40 lower-case characters. Scripts may store this text, so its form
    // matters as much as its value.
    for (uint8_t b : digest)
    {
        id.push_back(HEX[b >> 4]);
        id.push_back(HEX[b & 15]);
    }
    return id;
}

namespace
{
// The PCI vendor number of a graphics renderer's name; 0 when the name does not tell.
uint32_t AdapterVendorId(const char* renderer)
{
    // Searched in order, and the first word found decides. The search respects case, so "AMD
    // Radeon" gives 0x1002, which a script sees as 4098, while "radeon" alone gives 0.
    const struct
    {
        const char* word;
        uint32_t id;
    } vendors[] = {{"NVIDIA", 0x10DE}, {"GeForce", 0x10DE}, {"AMD", 0x1002}, {"Radeon", 0x1002},
                   {"ATI", 0x1002},    {"Intel", 0x8086},   {"Apple", 0x106B}, {"Mali", 0x13B5}};
    for (const auto& v : vendors)
        if (renderer && std::strstr(renderer, v.word)) return v.id;
    return 0;
}
} // namespace

int32_t OS_GetInfo()
{
    // Held from the creation of the map to its last key, so no other thread that takes this lock
    // can see or destroy it half filled.
    DsMutexGuard guard;
    const int32_t id = DsMap_Create();
    CDS_Map* map = DsMap_Get(id);
    // Without a map there is nothing to fill; the id is still returned, and it is for the script
    // to look at.
    if (!map) return id;
    // The last argument carries text and the one before it a number; a null text marks a numeric
    // entry, as in the rows further down.
    map->AddTextKey("udid", 0.0, OS_GetDeviceId().c_str());
    // What the graphics layer knows of its adapter: the renderer's name; numbers it cannot
    // tell are 0. The device and its context are named by opaque handle numbers, never by
    // their addresses.
    const bool device = GR_Display_Device() != nullptr;
    map->AddTextKey("video_adapter_description", 0.0, device ? g_Display.adapter : "");
    map->AddTextKey("video_adapter_vendorid", device ? AdapterVendorId(g_Display.adapter) : 0, nullptr);
    for (const char* key : {"video_adapter_deviceid", "video_adapter_subsysid", "video_adapter_revision",
                            "video_adapter_dedicatedvideomemory", "video_adapter_dedicatedsystemmemory",
                            "video_adapter_sharedsystemmemory"})
        map->AddTextKey(key, 0.0, nullptr);
    // The numbers 1 and 2 only say that the object exists and which of the two it is; 0 means that
    // there is no device. They cannot be turned back into a pointer.
    map->AddTextKey("video_d3d11_device", device ? 1.0 : 0.0, nullptr);
    map->AddTextKey("video_d3d11_context", device ? 2.0 : 0.0, nullptr);
    return id;
}

double OS_GetType()
{
    // Equal to os_win32 and os_windows in the constants table.
    return 0.0;
}

double OS_GetDeviceType()
{
    return -1.0;
}

// Turns a locale name into one of the table's codes in three steps: cut out the language, find its
// id, and answer with the first code that has this id. "nb_NO.UTF-8" becomes "nb", the aliases
// give 20, and the answer is "no".
const char* OS_LanguageForLocale(const char* locale)
{
    // The language is the part of the locale name before '_', '.' or '@'.
    std::string language;
    // A null locale is read as empty. Letters are lowered one by one within ASCII, so "DE_de" and
    // "de_DE" both give "de" whatever the C locale is.
    for (const char* p = locale ? locale : ""; *p && *p != '_' && *p != '.' && *p != '@'; ++p)
        language += static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
    int32_t id = -1;
    // The aliases are asked first and take precedence: once they have set an id, the search of the
    // main table by code is skipped.
    for (const LanguageRow& row : LOCALE_ALIASES)
        if (language == row.code) id = row.id;
    for (const LanguageRow& row : LANGUAGE_ROWS)
        if (id < 0 && language == row.code) id = row.id;
    // Going back through the id is what turns an alias into the table's own code: "km" has id 83
    // and comes out as "kh".
    for (const LanguageRow& row : LANGUAGE_ROWS)
        if (row.id == id) return row.code;
    // Reached when no id was found: -1 is on no row. The locale "C", for example, is lowered to
    // "c", matches nothing and ends here.
    return "--";
}

const char* OS_GetLanguage()
{
    // The locale name is a temporary, but the answer points to a literal and not into it, so the
    // pointer stays good after the return.
    return OS_LanguageForLocale(OS_LocaleName().c_str());
}

std::string OS_GetRegion()
{
    const std::string locale = OS_LocaleName();
    const size_t underscore = locale.find('_');
    // A locale without an underscore, such as "C" or "de", has no region, and the answer is empty.
    if (underscore == std::string::npos) return "";
    std::string region;
    // Copies up to the encoding or modifier, at most 9 characters, keeping the case: "pt_BR.UTF-8"
    // gives "BR". Only the first underscore ends the language, so "zh_Hant_TW" gives "Hant_TW".
    for (size_t i = underscore + 1;
         i < locale.size() && locale[i] != '.' && locale[i] != '@' && region.size() < 9; ++i)
        region += locale[i];
    return region;
}

std::string OS_NormaliseURL(const char* url)
{
    std::string out;
    bool afterColon = false; // inside the run of slashes that follows a ':'
    for (const char* p = url ? url : ""; *p; ++p)
    {
        // Converted before the tests below, so a run of backslashes is reduced by the same rules
        // as a run of slashes.
        const char c = *p == '\\' ? '/' : *p;
        if (c != '/') afterColon = false;
        // Every ':' counts, not only the scheme's: an address carried inside the query keeps
        // its own double slash.
        if (c == ':') afterColon = true;
        // A doubled slash loses one, except at the start and right after a ':'.
        if (c == '/' && !afterColon && out.size() > 1 && out.back() == '/') continue;
        // A bare quote could end a quoted argument early when the address is put on a command
        // line, so it travels in its percent-encoded form.
        if (c == '"')
        {
            out += "%22";
            continue;
        }
        out += c;
    }
    return out;
}

int32_t OS_OpenURL(const char* url)
{
    const std::string address = OS_NormaliseURL(url);
    // An empty address never reaches the shell and takes the failure path, with the same report as
    // a launch that was refused.
    if (!address.empty() && ExecuteShell(address.c_str(), nullptr, nullptr)) return 0;
    DebugConsole->Printf("OpenURL: ShellExecute failed.");
    // A recoverable problem of the call: the full report around the message, not fatal.
    Error_ReportAction("Could not launch openUrl", false);
    return 1;
}

int32_t Input_GetDeviceWindowX(int32_t device)
{
    // The range check comes before the table is read. The 0 for an unknown device is also a real
    // position, so a caller that has to tell the two apart must check the number itself, as
    // DeviceToGui does.
    return device >= 0 && device < IO_DEVICE_COUNT ? InputState.deviceX[device] : 0;
}

int32_t Input_GetDeviceWindowY(int32_t device)
{
    return device >= 0 && device < IO_DEVICE_COUNT ? InputState.deviceY[device] : 0;
}

void Window_ToGUI(float x, float y, float* guiX, float* guiY)
{
    // The point is a row vector multiplied from the left, so the offset sits in row 3. With a
    // horizontal scale of 0.5, an offset of 10 and no cross terms, a window x of 100 becomes 100 *
    // 0.5 + 10 = 60.
    const Matrix4& m = Gui.inverseView;
    *guiX = x * m(0, 0) + y * m(1, 0) + m(3, 0);
    *guiY = x * m(0, 1) + y * m(1, 1) + m(3, 1);
}

// ---- Registration ----------------------------------------------------------------------------

void Tobrin_RegisterConstants()
{
    // The table is the only source, so a new constant needs just a row there.
    for (const PlatformConstant& c : PLATFORM_CONSTANTS)
        Constant_AddReal(c.name, c.value);
}

void Tobrin_Functions_Register()
{
    // Started before any name is added, so that the services are up by the time a built-in can be
    // called.
    Tobrin_Services_Start();

    // Each row gives a name, the function behind it and the number of arguments; -1 is used for
    // analytics_event_ext, which checks its own list. Many functions appear under two names, and a
    // change to such a function reaches both.
    const BuiltinRow rows[] = {
        // Virtual keys.
        {"Tobrin_AddVirtualKey", VirtualKeyAdd, 5},
        {"virtual_key_add", VirtualKeyAdd, 5},
        {"Tobrin_DeleteVirtualKey", VirtualKeyDelete, 1},
        {"virtual_key_delete", VirtualKeyDelete, 1},
        {"Tobrin_ShowVirtualKey", VirtualKeyShow, 1},
        {"virtual_key_show", VirtualKeyShow, 1},
        {"Tobrin_HideVirtualKey", VirtualKeyHide, 1},
        {"virtual_key_hide", VirtualKeyHide, 1},
        // Achievements.
        {"achievement_available", AchievementAvailable, 0},
        {"Tobrin_AchievementsAvailable", AchievementAvailable, 0},
        {"achievement_post", AchievementPost, 2},
        {"Tobrin_PostAchievement", AchievementPost, 2},
        {"achievement_increment", AchievementPost, 2},
        {"achievement_post_score", AchievementPostScore, 2},
        {"Tobrin_PostScore", AchievementPostScore, 2},
        {"achievement_event", AchievementEvent, 1},
        {"achievement_login", NoResult, 0},
        {"Tobrin_LoginAchievements", NoResult, 0},
        {"achievement_logout", NoResult, 0},
        {"Tobrin_LogoutAchievements", NoResult, 0},
        {"achievement_reset", NoResult, 0},
        {"achievement_show_achievements", NoResult, 0},
        {"achievement_show_leaderboards", NoResult, 0},
        {"achievement_load_friends", NoResult, 0},
        {"achievement_get_challenges", NoResult, 0},
        {"achievement_show", NoResult, 2},
        {"achievement_load_leaderboard", ReturnZero, 4},
        {"achievement_send_challenge", ReturnZero, 5},
        {"achievement_show_challenge_notifications", NoResult, 3},
        {"achievement_get_info", ReturnZero, 1},
        {"achievement_get_pic", NoResult, 1},
        {"achievement_load_progress", ReturnZero, 0},
        {"achievement_login_status", ReturnZero, 0},
        {"Tobrin_OF_IsOnline", ReturnZero, 0},
        {"achievement_map_achievement", NoResult, 2},
        {"Tobrin_OF_AddAchievement", NoResult, 2},
        {"achievement_map_leaderboard", NoResult, 3},
        {"Tobrin_OF_AddLeaderboard", NoResult, 3},
        {"openfeint_send_challenge", NoResult, 3},
        {"Tobrin_OF_SendChallenge", NoResult, 3},
        {"openfeint_send_invite", NoResult, 1},
        {"Tobrin_OF_SendInvite", NoResult, 1},
        {"openfeint_send_social", NoResult, 3},
        {"Tobrin_OF_SendSocial", NoResult, 3},
        {"openfeint_set_url", NoResult, 1},
        {"Tobrin_OF_SetURL", NoResult, 1},
        {"openfeint_send_result", NoResult, 2},
        {"Tobrin_OF_SendChallengeResult", NoResult, 2},
        {"openfeint_start", NoResult, 0},
        {"Tobrin_OF_StartDashboard", NoResult, 0},
        {"openfeint_accept_challenge", ReturnEmptyText, 0},
        {"Tobrin_OF_AcceptChallenge", ReturnEmptyText, 0},
        // Cloud saves.
        {"cloud_file_save", CloudFileSave, 2},
        {"cloud_string_save", CloudStringSave, 2},
        {"cloud_synchronise", CloudSynchronise, 0},
        // Addresses.
        {"url_open", UrlOpen, 1},
        {"Tobrin_OpenURL", UrlOpen, 1},
        {"url_open_ext", UrlOpenMore, 2},
        {"Tobrin_OpenURL_ext", UrlOpenMore, 2},
        {"url_open_full", UrlOpenMore, 3},
        {"Tobrin_OpenURL_full", UrlOpenMore, 3},
        {"url_get_domain", UrlGetDomain, 1},
        // Advertising.
        {"ads_enable", NoResult, 3},
        {"Tobrin_EnableAds", NoResult, 5},
        {"ads_disable", AdsSlot<0, false>, 1},
        {"Tobrin_DisableAds", AdsSlot<0, false>, 0},
        {"ads_event", NoResult, 1},
        {"ads_event_preload", NoResult, 1},
        {"ads_setup", NoResult, 2},
        {"ads_set_reward_callback", NoResult, 1},
        {"ads_engagement_launch", NoResult, 1},
        {"ads_engagement_available", ReturnZero, 1},
        {"ads_engagement_active", ReturnZero, 1},
        {"ads_interstitial_available", ReturnZero, 0},
        {"ads_interstitial_display", ReturnZero, 0},
        {"ads_get_display_width", AdsSlot<0, true>, 1},
        {"ads_get_display_height", AdsSlot<0, true>, 1},
        {"ads_move", AdsSlot<2, false>, 3},
        {"shop_leave_rating", NoResult, 4},
        {"Tobrin_LeaveRating", NoResult, 4},
        // Clickable regions.
        {"clickable_add", NoResult, 6},
        {"clickable_add_ext", NoResult, 8},
        {"clickable_change", NoResult, 4},
        {"clickable_change_ext", NoResult, 5},
        {"clickable_delete", NoResult, 1},
        {"clickable_exists", NoResult, 1},
        {"clickable_set_style", NoResult, 2},
        // Timer, device information and the OS.
        {"get_timer", GetTimer, 0},
        {"Tobrin_GetTimer", GetTimer, 0},
        {"os_get_language", OsGetLanguage, 0},
        {"os_get_region", OsGetRegion, 0},
        {"os_get_info", OsGetInfo, 0},
        {"os_get_config", OsGetConfig, 0},
        {"Tobrin_GetConfig", OsGetConfig, 0},
        {"os_check_permission", ReturnZero, 1},
        {"os_request_permission", ReturnZero, 1},
        {"Tobrin_GetDevice", GetDevice, 0},
        {"Tobrin_GetPlatform", ReturnZero, 0},
        {"Tobrin_GetSessionKey", ReturnZero, 0},
        {"Tobrin_GetCPUDetails", ReturnZero, 0},
        {"code_is_compiled", ReturnOne, 0},
        // Display.
        {"display_get_dpi_x", DisplayGetDpiX, 0},
        {"display_get_dpi_y", DisplayGetDpiY, 0},
        {"display_get_gui_width", DisplayGetGuiWidth, 0},
        {"display_get_gui_height", DisplayGetGuiHeight, 0},
        {"display_set_gui_size", DisplaySetGuiSize, 2},
        {"display_set_gui_maximise", DisplaySetGuiMaximise, 2},
        {"display_set_gui_maximize", DisplaySetGuiMaximise, 2},
        // Pointer devices.
        {"device_mouse_check_button", F_device_mouse_check_button, 2},
        {"device_mouse_check_button_pressed", F_device_mouse_check_button_pressed, 2},
        {"device_mouse_check_button_released", F_device_mouse_check_button_released, 2},
        {"device_mouse_x", F_device_mouse_x, 1},
        {"device_mouse_y", F_device_mouse_y, 1},
        {"Tobrin_MouseCheckButton", F_device_mouse_check_button, 2},
        {"Tobrin_MouseCheckButtonPressed", F_device_mouse_check_button_pressed, 2},
        {"Tobrin_MouseCheckButtonReleased", F_device_mouse_check_button_released, 2},
        {"Tobrin_MouseX", F_device_mouse_x, 1},
        {"Tobrin_MouseY", F_device_mouse_y, 1},
        {"device_mouse_raw_x", MouseXRaw, 1},
        {"Tobrin_MouseXRaw", MouseXRaw, 1},
        {"device_mouse_raw_y", MouseYRaw, 1},
        {"Tobrin_MouseYRaw", MouseYRaw, 1},
        {"device_get_tilt_x", ReturnZero, 0},
        {"device_get_tilt_y", ReturnZero, 0},
        {"device_get_tilt_z", ReturnZero, 0},
        {"Tobrin_GetTiltX", ReturnZero, 0},
        {"Tobrin_GetTiltY", ReturnZero, 0},
        {"Tobrin_GetTiltZ", ReturnZero, 0},
        {"device_is_keypad_open", ReturnZero, 0},
        {"Tobrin_IsKeypadOpen", ReturnZero, 0},
        {"device_mouse_x_to_gui", MouseXToGui, 1},
        {"device_mouse_y_to_gui", MouseYToGui, 1},
        {"os_is_paused", OsIsPaused, 0},
        {"Tobrin_OSPauseEvent", OsIsPaused, 0},
        {"window_has_focus", WindowHasFocus, 0},
        // Hashing.
        {"base64_encode", Base64Encode, 1},
        {"base64_decode", Base64Decode, 1},
        {"md5_string_utf8", StringDigestUtf8<false>, 1},
        {"md5_string_unicode", StringDigestUnicode<false>, 1},
        {"md5_file", FileDigestBuiltin<false>, 1},
        {"sha1_string_utf8", StringDigestUtf8<true>, 1},
        {"sha1_string_unicode", StringDigestUnicode<true>, 1},
        {"sha1_file", FileDigestBuiltin<true>, 1},
        // Network, power, orientation, analytics.
        {"os_is_network_connected", OsIsNetworkConnected, 0},
        {"os_powersave_enable", OsPowersaveEnable, 1},
        {"os_lock_orientation", OsLockOrientation, 1},
        {"analytics_event", NoResult, 1},
        {"analytics_event_ext", AnalyticsEventExt, -1},
    };
    Function_AddRows(rows);
    WinPhone_RegisterBuiltins();
    const BuiltinRow lastRows[] = {
        {"psl_release_mode", PslReleaseMode, 1},
        {"application_surface_enable", ApplicationSurfaceEnable, 1},
        {"application_surface_is_enabled", ApplicationSurfaceIsEnabled, 0},
        {"application_surface_draw_enable", ApplicationSurfaceDrawEnable, 1},
        {"application_get_position", ApplicationGetPosition, 0},
        {"tbg_player_run", TbgPlayerRun, 4},
        {"tbg_player_restarted", TbgPlayerRestarted, 0},
        {"tbg_player_launch_args", TbgPlayerLaunchArgs, 0},
        {"extension_stubfunc_real", ReturnZero, 0},
        {"extension_stubfunc_string", ReturnEmptyText, 0},
    };
    Function_AddRows(lastRows);
    // One function serves every name in the list. They are registered with -1 as the count,
    // because the stub reads none of its arguments.
    for (const char* name : SHARED_STUB_NAMES)
        Function_Add(name, SharedStub, -1, false);
    // Last, the object runtime's internal built-ins.
    JS_RegisterInternals();
}

void Tobrin_InstallHooks()
{
    // Both hooks are plain function pointers, so the layers that call them do not depend on this
    // one. They must be installed before the constants are registered or a secure save asks for
    // the device identity.
    Platform_RegisterConstants = Tobrin_RegisterConstants;
    DsSecure_DeviceIdentity = DeviceIdentity;
}

void Tobrin_Functions_Reset()
{
    // Brings the services and this module's state back to the starting point. The hooks stay
    // installed and the launch text is kept, so neither has to be set up again.
    Tobrin_Services_Reset();
    s_releaseModeFlag = false;
    // The next secure save asks the OS for the identifier again, through DeviceIdentity.
    s_deviceIdentity.clear();
}
