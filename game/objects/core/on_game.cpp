// The boot controller: its Create event gives the game's shared globals their first values
// (platform code, sprite fonts, the player's starting values, the empty progress arrays, the
// store flags, the solid objects, the experience table and the language names); Room End
// frees its spare surface.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GameConstants.h"

namespace
{
// The text font's glyphs, one per frame of its sprite.
constexpr const char* ON_GAME_FONT7_GLYPHS =
    ".''0123456789/= abcdefghijklmnopqrstuvwxyz_|ABCDEFGHIJKLMNOPQRSTUVWXYZ%!#?&[]{}()*~";
constexpr const char* ON_GAME_DIGITS = "0123456789";
} // namespace

void psl_Object_on_game_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_game_set_speed, 60, 0);

    // The platform code from the engine's platform; an unknown platform leaves it unset.
    const GameValue os = Game_Builtin(self, BV_os_type);
    for (const GamePlatformCode& platform : GAME_PLATFORM_CODES)
        if (os == platform.osType)
        {
            Game_Global(VAR_OS) = platform.code;
            break;
        }

    auto font = [&](GameVariable var, int sprite, const char* glyphs, int separation)
    { Game_Global(var) = Game_Call(self, other, FN_font_add_sprite_ext, sprite, glyphs, false, separation); };
    font(VAR_font1, 82, ON_GAME_DIGITS, 1);
    font(VAR_font2, 87, ON_GAME_DIGITS, 0);
    font(VAR_font2a, 96, ON_GAME_DIGITS, 0);
    font(VAR_font2b, 99, ON_GAME_DIGITS, 0);
    font(VAR_font2c, 102, ON_GAME_DIGITS, 0);
    font(VAR_font3, 88, "0123456789.", 0);
    font(VAR_font4, 89, ON_GAME_DIGITS, 1);
    font(VAR_font4a, 132, ON_GAME_DIGITS, 1);
    font(VAR_font4b, 720, ON_GAME_DIGITS, 1);
    font(VAR_font7, 95, ON_GAME_FONT7_GLYPHS, 0);
    font(VAR_font8, 106, "abcdefghijklmnopqrstuvwxyz", 0);
    font(VAR_font10a, 135, ON_GAME_DIGITS, 1);
    font(VAR_font10b, 136, ON_GAME_DIGITS, 1);

    Game_Global(VAR_hp) = 300;
    Game_Global(VAR_mp) = 300;
    Game_Global(VAR_gold) = 0;
    Game_Global(VAR_skill_total) = 0;
    Game_Global(VAR_skill) = Game_Array(self, other);
    Game_Global(VAR_skilluse) = 0;
    Game_Global(VAR_txt) = Game_Array(self, other);
    Game_Global(VAR_txtsystem) = 1;
    Game_Global(VAR_hpup) = 0;
    Game_Global(VAR_mpup) = 0;
    Game_Global(VAR_savenumber) = 0;
    Game_Global(VAR_experience) = 0;

    // The progress array: 1000 in entry 0, the end mark "#" in entry 1000, zeros between.
    Game_Global(VAR_save_temp) = Game_Array(self, other, 1000);
    Game_SetElement(Game_Global(VAR_save_temp), 1000, "#");

    Game_Global(VAR_isload) = 0;
    Game_Global(VAR_exitem_A) = 0;
    Game_Global(VAR_exitem_B) = 0;
    Game_Global(VAR_exaction) = 0;
    Game_Global(VAR_juel00) = 0;
    Game_Global(VAR_juel01) = 0;
    Game_Global(VAR_juel02) = 0;
    Game_Global(VAR_juel03) = 0;
    Game_Global(VAR_juel04) = 0;
    Game_Global(VAR_juel05) = 0;
    Game_Global(VAR_juel06) = 0;
    Game_Global(VAR_music_play) = "";
    Game_Global(VAR_music_temp) = "";
    Game_Global(VAR_music_volume) = 100;
    Game_Global(VAR_bgm_v) = -1;
    Game_Global(VAR_graphic_level) = 0;
    Game_Global(VAR_slow_speed) = 1;
    Game_Global(VAR_notsave) = 0;
    Game_Global(VAR_extra_array_A) = Game_Array(self, other);
    Game_Global(VAR_language) = 0;
    Game_Global(VAR_font0x) = 0;
    Game_Global(VAR_font5x) = 4;
    Game_Global(VAR_mapchange_pos) = 0;
    Game_Global(VAR_debugmode) = 0;
    Game_Global(VAR_muteki) = 0;
    Game_Global(VAR_boss_hp1) = 0;

    // The store counts as usable only once it is up and its statistics have arrived.
    Game_Global(VAR_steam_api) = 0;
    if (Game_Call(self, other, FN_steam_initialised) && Game_Call(self, other, FN_steam_stats_ready))
        Game_Global(VAR_steam_api) = 1;

    Game_Global(VAR_steam_ach) = Game_Array(self, other, "");
    Game_Global(VAR_scrn_num) = 0;
    Game_Global(VAR_ex_mode) = 0;
    Game_Global(VAR_plus_alpha) = 1;
    // This build is not the Chinese edition: the flag stays 0 and its fonts and caption are
    // never built.
    Game_Global(VAR_steam_china) = 0;
    Game_Global(VAR_vibrate) = 1;

    // The console platform picks a user account and mounts its save data; the desktop build
    // never has platform 6 here.
    if (Game_Global(VAR_OS) == GAME_OS_CONSOLE)
    {
        Game_Global(VAR_plus_alpha) = 1;
        GameValue account = -1;
        while (account < 0)
            account = Game_Call(self, other, FN_switch_accounts_select_account, 0, false, false);
        Game_Global(VAR_Player_ID) = account;
        Game_Call(self, other, FN_switch_save_data_mount, Game_Global(VAR_Player_ID));
    }

    auto object = [](GameObject o) { return Game_Object(o); };
    Game_Global(VAR_collision_array) =
        Game_Array(self, other, object(OBJ_collision_viewout), object(OBJ_player_bullet_chainsaw),
                   object(OBJ_player_bullet_stanknife), object(OBJ_knife_collision),
                   object(OBJ_sloop_test_ob), object(OBJ_move_platform), object(OBJ_water_collision),
                   object(OBJ_door00), object(OBJ_collision_static), object(OBJ_switch_door),
                   object(OBJ_karakuri_door), object(OBJ_QVenemy_b_00), object(OBJ_QVenemy_0_11),
                   object(OBJ_boss_brock_ob), object(OBJ_QVenemy_0_24), object(OBJ_gear_ob),
                   object(OBJ_conveyer_ob), object(OBJ_break_bridge_ob), object(OBJ_w_or_b_col));

    Game_Global(VAR_exp_list) = Game_Array(
        self, other, 0, 7, 39, 96, 178, 284, 420, 550, 700, 870, 1060, 1270, 1500, 1740, 2000, 2280, 2580,
        2900, 3240, 3590, 3960, 4350, 4760, 5190, 5640, 6100, 6580, 7080, 7600, 8140, 8700, 9270, 9860, 10470,
        11100, 11750, 12420, 13100, 13800, 14520, 15260, 16020, 16800, 17600, 18410, 19240, 20090, 20960,
        21850, 22760, 23680, 24620, 25580, 26560, 27560, 28580, 29610, 30660, 31730, 32820, 33930, 35060,
        36200, 37360, 38540, 39740, 40960, 42200, 43460, 44740, 46040, 47360, 48700, 50060, 51440, 52840,
        54270, 55730, 57220, 58740, 60300, 61900, 63540, 65220, 66940, 68700, 70500, 72350, 74240, 76180,
        78210, 80360, 82720, 85290, 88060, 91040, 94230, 97630, 101240, 105050, 109060);

    // The boot screen's own state.
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_select_v) = 0;
    Game_Var(self, VAR_window_change) = 1;
    Game_Var(self, VAR_vsync) = 0;
    Game_Var(self, VAR_left_count) = 0;
    Game_Var(self, VAR_right_count) = 0;
    Game_Var(self, VAR_anim_count) = 0;
    Game_Var(self, VAR_goto) = 0;
    Game_Var(self, VAR_goto_count) = 0;
    Game_Var(self, VAR_language) = 0;
    Game_Var(self, VAR_debugging_code) = "";
    Game_Var(self, VAR_dummy_surf) = Game_Call(self, other, FN_surface_create, 1024, 1024);
    Game_Var(self, VAR_space_4k) = 0;

    Game_Global(VAR_lang) =
        Game_Array(self, other, "JAPANESE", "ENGLISH", "CHINESE", "KOREAN", "FRENCH", "GERMAN");
    Game_Var(self, VAR_switch_pad_y) = 40;
    Game_Var(self, VAR_wake_switch_alpha) = 0;
    Game_Var(self, VAR_wake_switch) = 0;
    Game_Var(self, VAR_switch_goto) = 0;
}

// Room End: the spare surface goes with the room.
void psl_Object_on_game_Other_5(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Call(self, other, FN_surface_exists, Game_Var(self, VAR_dummy_surf)))
        Game_Call(self, other, FN_surface_free, Game_Var(self, VAR_dummy_surf));
}

GAME_PRECREATE_INHERITED(on_game)
