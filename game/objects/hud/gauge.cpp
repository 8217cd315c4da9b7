// The HUD object, as far as the player needs it until the HUD itself is built: its pre-create
// runs the parent's, and its Create gives the variables that the player and the input object
// read their start values (the view's corner, the level from the experience, the time stock,
// the sub-weapon press count, the item caption and the flash). Its step and drawing come with
// the HUD.
#include "game/runtime/Game_Runtime.h"

void psl_Object_gauge_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame("psl_Object_gauge_Create_0");
    Game_Var(self, VAR_xx) = 0;
    Game_Var(self, VAR_yy) = 0;
    Game_Var(self, VAR_flash_effect) = 0;

    // The level: how many of the first 99 thresholds the experience reaches.
    GameValue& level = Game_Var(self, VAR_player_level);
    level = 0;
    for (int i = 0; i < 99; ++i)
        if (Game_Global(VAR_experience) >= Game_Element(Game_Global(VAR_exp_list), level.Int())) level += 1;

    Game_Var(self, VAR_time_stop_count) = GameValue(85) + GameValue(15) * Game_Global(VAR_exitem_B);
    Game_Var(self, VAR_item_get) = 0;
    Game_Var(self, VAR_item_sirial) = 0;
    Game_Var(self, VAR_skill_press) = 0;
    Game_SetBuiltin(self, BV_image_speed, 0);
}

void psl_Object_gauge_PreCreate_0(CInstance* self, CInstance* other)
{
    GameFrame frame("psl_Object_gauge_PreCreate_0");
    Game_Inherited(self, other);
}
