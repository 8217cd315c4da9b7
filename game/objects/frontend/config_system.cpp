// The options screen's panel: a still picture behind the cursor and the texts (frame 1 on the
// console, its own picture in the Chinese edition). It goes when its opener tells it to, and
// never outlives the room it was made in.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/GameConstants.h"

namespace
{
constexpr int CONFIG_PANEL_DEPTH = -2000;
constexpr int CONFIG_PANEL_SPRITE_CHINESE = 690;
} // namespace

void psl_Object_config_system_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    (void)other;
    Game_Var(self, VAR_destroy) = 0;
    Game_SetBuiltin(self, BV_depth, CONFIG_PANEL_DEPTH);
    Game_SetBuiltin(self, BV_image_index, 0);
    Game_SetBuiltin(self, BV_image_speed, 0);
    if (Game_Global(VAR_steam_china)) Game_SetBuiltin(self, BV_sprite_index, CONFIG_PANEL_SPRITE_CHINESE);
}

void psl_Object_config_system_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (Game_Var(self, VAR_destroy)) Game_Call(self, other, FN_instance_destroy);
    Game_SetBuiltin(self, BV_image_index, Game_Global(VAR_OS) == GAME_OS_CONSOLE ? 1 : 0);
    Game_SetBuiltin(self, BV_image_speed, 0);
}

// Room start.
void psl_Object_config_system_Other_4(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Call(self, other, FN_instance_destroy);
}

GAME_PRECREATE_INHERITED(config_system)
