// The HUD `gauge`: one Create, Step and Draw made of named sections in a fixed order. The
// frame (gauge.cpp) holds the orders and its own sections (the counters, the pause dimming,
// the flash, the frame-rate monitor, the camera anchoring); each HUD feature adds its
// sections in a file of its own. A section whose feature comes later is an empty hook.
#pragma once

#include "game/runtime/Game_Runtime.h"

// The view the HUD is laid out for, relative to its anchor (the view's corner + (32, 32)).
constexpr int GAUGE_ANCHOR_OFFSET = 32;
constexpr int GAUGE_SCREEN_LEFT = -32;
constexpr int GAUGE_SCREEN_TOP = -32;
constexpr int GAUGE_SCREEN_RIGHT = 608;
constexpr int GAUGE_SCREEN_BOTTOM = 328;
constexpr int GAUGE_WHITE = 16777215;
constexpr int GAUGE_BLACK = 0;

// The draw's locals that several sections use: the language's panel and graze-label sprites
// and the damage trail's blink colour of this frame.
struct GaugeDraw
{
    int panelSprite = 0;
    int grazeSprite = 0;
    int blinkColour = 0;
};

using GaugeStepSection = void (*)(CInstance* self, CInstance* other);
using GaugeDrawSection = void (*)(CInstance* self, CInstance* other, GaugeDraw& draw);

// The HUD's anchor (`x`, `y`) and other own values.
inline GameValue Gauge_X(CInstance* self)
{
    return Game_Builtin(self, BV_x);
}
inline GameValue Gauge_Y(CInstance* self)
{
    return Game_Builtin(self, BV_y);
}
// The input object's flags, read plainly: the HUD lives only where the input object does.
inline GameValue Gauge_Input(GameVariable var)
{
    return Game_VarOf(Game_Object(OBJ_input_task), var);
}
inline GameValue Gauge_Player(GameVariable var)
{
    return Game_VarOf(Game_Object(OBJ_player), var);
}
// The maximum HP and MP from the upgrades collected.
GameValue Gauge_MaxHp();
GameValue Gauge_MaxMp();
// The level and the time stock the Create starts from.
GameValue Gauge_StartLevel(CInstance* self, CInstance* other);
GameValue Gauge_StartTimeStock(CInstance* self, CInstance* other);

// Status panel (gauge_status.cpp).
void Gauge_Regeneration(CInstance* self, CInstance* other);
void Gauge_KeepInRange(CInstance* self, CInstance* other);
void Gauge_GemsInRange(CInstance* self, CInstance* other);
void Gauge_HpTrail(CInstance* self, CInstance* other);
void Gauge_PanelBackground(CInstance* self, CInstance* other, GaugeDraw& draw);
void Gauge_StatusPanel(CInstance* self, CInstance* other, GaugeDraw& draw);
void Gauge_ClearMarks(CInstance* self, CInstance* other, GaugeDraw& draw);

// Time-stop gauge (gauge_time.cpp).
void Gauge_TimeStockMaximum(CInstance* self, CInstance* other);
void Gauge_TimeIndicator(CInstance* self, CInstance* other);
void Gauge_TimeStockConsumption(CInstance* self, CInstance* other);
void Gauge_TimeStockFull(CInstance* self, CInstance* other);
void Gauge_TimeStopGauge(CInstance* self, CInstance* other, GaugeDraw& draw);

// Clock pendulum and charge ring (gauge_clock.cpp).
void Gauge_PendulumSize(CInstance* self, CInstance* other);
void Gauge_PendulumAndRing(CInstance* self, CInstance* other, GaugeDraw& draw);

// Level-up and experience gauge (gauge_level.cpp).
void Gauge_LevelUp(CInstance* self, CInstance* other);
void Gauge_LevelNumber(CInstance* self, CInstance* other, GaugeDraw& draw);
void Gauge_ExperienceGauge(CInstance* self, CInstance* other, GaugeDraw& draw);

// Sub-weapon window (gauge_subweapon.cpp).
GameValue Gauge_SubWeaponNames(CInstance* self, CInstance* other);
void Gauge_SubWeaponWindowStep(CInstance* self, CInstance* other);
void Gauge_SubWeaponWindow(CInstance* self, CInstance* other, GaugeDraw& draw);

// Boss gauge (gauge_boss.cpp).
void Gauge_BossFillIn(CInstance* self, CInstance* other);
void Gauge_BossRatio(CInstance* self, CInstance* other);
void Gauge_BossTrail(CInstance* self, CInstance* other);
void Gauge_BossGauge(CInstance* self, CInstance* other, GaugeDraw& draw);
void Gauge_BossHpNumber(CInstance* self, CInstance* other, GaugeDraw& draw);

// Graze counter (gauge_graze.cpp).
void Gauge_GrazeLifetime(CInstance* self, CInstance* other);
void Gauge_GrazeCounter(CInstance* self, CInstance* other, GaugeDraw& draw);

// Music-title banner (gauge_banner.cpp).
void Gauge_MusicTitleTimer(CInstance* self, CInstance* other);
void Gauge_MusicTitle(CInstance* self, CInstance* other, GaugeDraw& draw);

// Item-get window and the dialogue's skip hint (gauge_item_window.cpp).
void Gauge_ItemWindowStep(CInstance* self, CInstance* other);
// The caption holder the item section leaves for the rest of the step: the caption object, or
// the item caption made in this step; the level-up's freeze tells the same holder to fade.
int32_t Gauge_StepCaption();
void Gauge_ItemWindow(CInstance* self, CInstance* other, GaugeDraw& draw);
void Gauge_SkipHint(CInstance* self, CInstance* other, GaugeDraw& draw);
