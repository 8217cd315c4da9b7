// The HUD object `gauge`: its start values, the order of its step and draw sections, and the
// frame's own sections. The step keeps the shared counters, dims the screen while the pause
// menu is open, times the white flash and thins out effects when the game runs slowly; the
// draw moves the HUD to the camera's corner first, so every section draws relative to it.
// Steps that the pause holds end at the pause gate; the draw always runs in full.
#include "game/objects/hud/Gauge.h"
#include "game/runtime/Game_StartValues.h"

namespace
{
constexpr int BAR_FRAMES = 20;       // the bars' frames run 0 to 20
constexpr int DIMMING_MAX = 50;      // percent
constexpr int DIMMING_STEP = 5;
constexpr int FLASH_STEPS = 2;
constexpr int GAUGE_DEPTH = -800;
constexpr int FPS_WINDOW = 60;       // steps between frame-rate checks
constexpr int FPS_SLOW_BELOW = 57;
constexpr int FPS_FAST_FROM = 59;
constexpr int FPS_FULL = 60;
constexpr int FPS_DEFICIT_CAP = 4;
constexpr double FPS_RECOVERY = 0.1;
constexpr int FPS_DEFICIT_RAISE = 20; // the deficit that raises the graphic level
constexpr int GRAPHIC_LEVEL_TOP = 2;
constexpr int PANEL_SPRITE = 83, PANEL_SPRITE_CHINESE = 84;
constexpr int GRAZE_SPRITE = 133, GRAZE_SPRITE_CHINESE = 134;
constexpr int BLINK_FRAMES = 4;
constexpr int BLINK_BRIGHT = 255, BLINK_DARK = 128;

GameValue TimeStockCopy(CInstance* self, CInstance*)
{
    return Game_Var(self, VAR_time_stop_count);
}

GameValue Experience(CInstance*, CInstance*)
{
    return Game_Global(VAR_experience);
}

GameValue EmptyText(CInstance*, CInstance*)
{
    return "";
}

// Every HUD variable in the order of the features that own them.
constexpr GameStartValue GAUGE_START_VALUES[] = {
    // The frame.
    {VAR_var_anim, 0},
    {VAR_anim, 0},
    {VAR_impact_gauge_anim, 0},
    {VAR_blacksolid, 0},
    {VAR_flash_effect, 0},
    {VAR_flash_count, 0},
    {VAR_fps_count, 0},
    {VAR_fps_slow, 0},
    {VAR_xx, 0},
    {VAR_yy, 0},
    // The status panel.
    {VAR_hp_temp, 0},
    {VAR_hp_impact, 0},
    {VAR_hp_impact_count, 0},
    // The time-stop gauge.
    {VAR_time_stop_count, 0, GameStartKind::Computed, Gauge_StartTimeStock},
    {VAR_maxstop, 0, GameStartKind::Computed, Gauge_StartTimeStock},
    {VAR_time_max, 1},
    {VAR_time_stop_number, 0, GameStartKind::Computed, TimeStockCopy},
    {VAR_time_sound, 0, GameStartKind::Computed, TimeStockCopy},
    {VAR_time_stop_vision, 0},
    {VAR_time_consume, 0},
    {VAR_time_consume_int, 0},
    {VAR_mps, 0},
    {VAR_mps_consume, 0},
    {VAR_mps_consume_int, 0},
    // The clock pendulum and the charge ring.
    {VAR_huriko_rot, 0},
    {VAR_snail, 0},
    {VAR_snail_count, 0},
    {VAR_snail_count2, 0},
    // The item-get window.
    {VAR_item_get, 0},
    {VAR_item_sirial, 0},
    {VAR_item_get_count, 0},
    {VAR_blacksolid_item, 0},
    {VAR_window_size, 0},
    {VAR_item_vision_count, 0},
    {VAR_item_close, 0},
    {VAR_texton, 0},
    {VAR_skilltext_number, 0},
    {VAR_skillnametemp, 0, GameStartKind::Computed, EmptyText},
    {VAR_skilldesctemp, 0, GameStartKind::Computed, EmptyText},
    {VAR_skilldesconeline, 0, GameStartKind::Computed, EmptyText},
    {VAR_skillname_text, 0, GameStartKind::Computed, EmptyText},
    {VAR_skilldesc_text, 0, GameStartKind::Computed, EmptyText},
    {VAR_skillname_count, 0},
    {VAR_skilldesc_count, 0},
    {VAR_skillname_sound, 0},
    {VAR_skilldesc_sound, 0},
    // The level.
    {VAR_player_level, 0, GameStartKind::Computed, Gauge_StartLevel},
    {VAR_experience_temp, 0, GameStartKind::Computed, Experience},
    {VAR_level_gauge_color, 0},
    {VAR_level_up_stop, 0},
    {VAR_level_up_stop_count, 0},
    // The sub-weapon window.
    {VAR_skill_open, 0},
    {VAR_skill_press, 0},
    {VAR_skill_change_mode, 0},
    {VAR_skill_separate, 16},
    {VAR_skill_change_y, 0},
    {VAR_skill_change_up, 0},
    {VAR_skill_change_down, 0},
    {VAR_skill_change_up_press, 0},
    {VAR_skill_change_down_press, 0},
    {VAR_sub_name, 0, GameStartKind::Computed, Gauge_SubWeaponNames},
    // The boss gauge.
    {VAR_boss_mode, 0},
    {VAR_boss_count, 0},
    {VAR_boss_hp, 1},
    {VAR_boss_hp_temp, 1},
    {VAR_enemy_hp_impact, 0},
    {VAR_enemy_hp_impact_count, 0},
    // The graze counter.
    {VAR_graze_vision, 0},
    {VAR_graze_count, 0},
    {VAR_graze_number, 0},
    {VAR_graze_life, 0},
    // The music-title banner.
    {VAR_audio_name, 0, GameStartKind::Computed, EmptyText},
    {VAR_audio_name_true, 0},
    {VAR_audio_name_count, 0},
};

void Counters(CInstance* self, CInstance*)
{
    Game_Var(self, VAR_var_anim) += 1;
    Game_Var(self, VAR_anim) += 1;
}

void WrapBarFrame(CInstance* self, CInstance*)
{
    if (Game_Var(self, VAR_var_anim) > BAR_FRAMES) Game_Var(self, VAR_var_anim) = 0;
}

// Opening the pause menu darkens the screen, closing it clears it; a pause that a window
// holds through `outpause` leaves the level where it is.
void PauseDimming(CInstance* self, CInstance*)
{
    const bool pause = Gauge_Input(VAR_pause).Bool();
    const bool outpause = Gauge_Input(VAR_outpause).Bool();
    GameValue& dimming = Game_Var(self, VAR_blacksolid);
    if (pause && !outpause && dimming < DIMMING_MAX) dimming += DIMMING_STEP;
    if (!pause && !outpause && dimming > 0) dimming -= DIMMING_STEP;
}

void Depth(CInstance* self, CInstance*)
{
    Game_SetBuiltin(self, BV_depth, GAUGE_DEPTH);
}

void FlashTimer(CInstance* self, CInstance*)
{
    if (Game_Var(self, VAR_flash_effect)) Game_Var(self, VAR_flash_count) += 1;
    if (Game_Var(self, VAR_flash_count) >= FLASH_STEPS)
    {
        Game_Var(self, VAR_flash_count) = 0;
        Game_Var(self, VAR_flash_effect) = 0;
    }
}

// Every 60 unpaused steps the frame rate of the last second is checked: slow seconds add to a
// deficit, fast ones work it off; a deficit of 20 raises the graphic level, at most to 2.
void FrameRateMonitor(CInstance* self, CInstance* other)
{
    GameValue& count = Game_Var(self, VAR_fps_count);
    count += 1;
    if (count >= FPS_WINDOW)
    {
        const GameValue fps = Game_Builtin(self, BV_fps);
        if (fps < FPS_SLOW_BELOW)
            Game_Var(self, VAR_fps_slow) +=
                Game_Call(self, other, FN_min, GameValue(FPS_FULL) - fps, FPS_DEFICIT_CAP);
        if (fps >= FPS_FAST_FROM) Game_Var(self, VAR_fps_slow) -= FPS_RECOVERY;
        Game_Var(self, VAR_fps_count) = 0;
        if (Game_Var(self, VAR_fps_slow) <= 0) Game_Var(self, VAR_fps_slow) = 0;
    }
    for (int level = 0; level < GRAPHIC_LEVEL_TOP; ++level)
    {
        if (Game_Global(VAR_graphic_level) == level && Game_Var(self, VAR_fps_slow) >= FPS_DEFICIT_RAISE)
        {
            Game_Var(self, VAR_fps_slow) = 0;
            Game_Global(VAR_graphic_level) += 1;
        }
    }
}

// Steps 1 to 12 run in every step, 14 to 24 only in steps that pass the pause gate (13).
constexpr GaugeStepSection GAUGE_STEP_ALWAYS[] = {
    Counters,                  // 1
    Gauge_TimeStockMaximum,    // 2
    WrapBarFrame,              // 3
    Gauge_Regeneration,        // 4
    Gauge_PendulumSize,        // 5
    Gauge_KeepInRange,         // 6
    PauseDimming,              // 7
    Gauge_ItemWindowStep,      // 8
    Gauge_SubWeaponWindowStep, // 9
    Gauge_LevelUp,             // 10
    Gauge_GrazeLifetime,       // 11
    Gauge_TimeIndicator,       // 12
};
constexpr GaugeStepSection GAUGE_STEP_UNPAUSED[] = {
    Gauge_TimeStockConsumption, // 14
    Depth,                      // 15
    FlashTimer,                 // 16
    Gauge_BossFillIn,           // 17
    FrameRateMonitor,           // 18
    Gauge_GemsInRange,          // 19
    Gauge_MusicTitleTimer,      // 20
    Gauge_TimeStockFull,        // 21
    Gauge_BossRatio,            // 22
    Gauge_HpTrail,              // 23
    Gauge_BossTrail,            // 24
};

// The HUD follows the camera of view 0; the language picks the panel and graze sprites.
void Anchor(CInstance* self, CInstance* other, GaugeDraw& draw)
{
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    Game_Var(self, VAR_xx) = Game_Call(self, other, FN_camera_get_view_x, camera);
    Game_Var(self, VAR_yy) = Game_Call(self, other, FN_camera_get_view_y, camera);
    Game_SetBuiltin(self, BV_x, Game_Call(self, other, FN_camera_get_view_x, camera) + GAUGE_ANCHOR_OFFSET);
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_camera_get_view_y, camera) + GAUGE_ANCHOR_OFFSET);
    const bool chinese = Game_Global(VAR_steam_china).Bool();
    draw.panelSprite = chinese ? PANEL_SPRITE_CHINESE : PANEL_SPRITE;
    draw.grazeSprite = chinese ? GRAZE_SPRITE_CHINESE : GRAZE_SPRITE;
}

void GrazeCounterThenAlignLeft(CInstance* self, CInstance* other, GaugeDraw& draw)
{
    Gauge_GrazeCounter(self, other, draw);
    Game_Call(self, other, FN_draw_set_halign, 0);
}

// Two frames bright red, two dark.
void BlinkColour(CInstance* self, CInstance*, GaugeDraw& draw)
{
    GameValue& blink = Game_Var(self, VAR_impact_gauge_anim);
    blink += 1;
    if (blink >= BLINK_FRAMES) blink = 0;
    draw.blinkColour = Game_Var(self, VAR_impact_gauge_anim) >= 2 ? BLINK_DARK : BLINK_BRIGHT;
}

void FullScreen(CInstance* self, CInstance* other)
{
    const GameValue x = Gauge_X(self);
    const GameValue y = Gauge_Y(self);
    Game_Call(self, other, FN_draw_rectangle, x + GAUGE_SCREEN_LEFT, y + GAUGE_SCREEN_TOP, x + GAUGE_SCREEN_RIGHT,
              y + GAUGE_SCREEN_BOTTOM, false);
}

void WhiteFlash(CInstance* self, CInstance* other, GaugeDraw&)
{
    if (!Game_Var(self, VAR_flash_effect)) return;
    Game_Call(self, other, FN_draw_set_colour, GAUGE_WHITE);
    FullScreen(self, other);
}

void Dimming(CInstance* self, CInstance* other, GaugeDraw&)
{
    Game_Call(self, other, FN_draw_set_halign, 0);
    for (GameVariable level : {VAR_blacksolid, VAR_blacksolid_item})
    {
        if (!(Game_Var(self, level) > 0)) continue;
        Game_Call(self, other, FN_draw_set_colour, GAUGE_BLACK);
        Game_Call(self, other, FN_draw_set_alpha, Game_Var(self, level) * 0.01);
        FullScreen(self, other);
        Game_Call(self, other, FN_draw_set_alpha, 1);
        Game_Call(self, other, FN_draw_set_colour, GAUGE_WHITE);
    }
}

constexpr GaugeDrawSection GAUGE_DRAW[] = {
    Anchor,                    // 1
    GrazeCounterThenAlignLeft, // 2
    BlinkColour,               // 3
    Gauge_BossGauge,           // 4
    WhiteFlash,                // 5
    Dimming,                   // 6
    Gauge_PendulumAndRing,     // 7
    Gauge_PanelBackground,     // 8
    Gauge_SubWeaponWindow,     // 9
    Gauge_StatusPanel,         // 10
    Gauge_BossHpNumber,        // 11
    Gauge_LevelNumber,         // 12
    Gauge_ItemWindow,          // 13
    Gauge_TimeStopGauge,       // 14
    Gauge_SkipHint,            // 15
    Gauge_ExperienceGauge,     // 16
    Gauge_MusicTitle,          // 17
    Gauge_ClearMarks,          // 18
};
} // namespace

GameValue Gauge_MaxHp()
{
    return GameValue(100) + GameValue(10) * Game_Global(VAR_hpup);
}

GameValue Gauge_MaxMp()
{
    return GameValue(100) + GameValue(10) * Game_Global(VAR_mpup);
}

void psl_Object_gauge_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, GAUGE_START_VALUES);
    Game_SetBuiltin(self, BV_image_speed, 0);
}

void psl_Object_gauge_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    for (GaugeStepSection section : GAUGE_STEP_ALWAYS)
        section(self, other);
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    for (GaugeStepSection section : GAUGE_STEP_UNPAUSED)
        section(self, other);
}

void psl_Object_gauge_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GaugeDraw draw;
    for (GaugeDrawSection section : GAUGE_DRAW)
        section(self, other, draw);
}

GAME_PRECREATE_INHERITED(gauge)
