// The HUD object, as far as the player needs it until the HUD itself is built. This Create is
// PARTIAL: it gives only the variables that the player and the input object read their start
// values (the view's corner, the level from the experience, the time stock, the sub-weapon
// press count, the item caption and the flash). The HUD core completes it in the HUD
// controller's own order (the frame and its pause veil, the status panel and its trails, the
// time-stop gauge, the pendulum and charge ring, the level-up and experience gauge) and adds
// the Step and Draw events. Its pre-create runs the parent's.
#include "game/runtime/Game_StartValues.h"

namespace
{
// The level: how many of the first 99 thresholds the experience reaches.
GameValue GaugeLevel(CInstance*, CInstance*)
{
    GameValue level = 0;
    for (int i = 0; i < 99; ++i)
        if (Game_Global(VAR_experience) >= Game_Element(Game_Global(VAR_exp_list), level.Int())) level += 1;
    return level;
}

// The time stock: 85 steps, 15 more for each time item.
GameValue GaugeTimeStock(CInstance*, CInstance*)
{
    return GameValue(85) + GameValue(15) * Game_Global(VAR_exitem_B);
}

constexpr GameStartValue GAUGE_START_VALUES[] = {
    {VAR_xx, 0},
    {VAR_yy, 0},
    {VAR_flash_effect, 0},
    {VAR_player_level, 0, GameStartKind::Computed, GaugeLevel},
    {VAR_time_stop_count, 0, GameStartKind::Computed, GaugeTimeStock},
    {VAR_item_get, 0},
    {VAR_item_sirial, 0},
    {VAR_skill_press, 0},
};
} // namespace

void psl_Object_gauge_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetStartValues(self, other, GAUGE_START_VALUES);
    Game_SetBuiltin(self, BV_image_speed, 0);
}

GAME_PRECREATE_INHERITED(gauge)
