// The save caption: it rises 19 pixels over its first steps above the save point, plays its
// frames at half a frame a step and then loops its last three steps' frames, and is gone
// after 120 steps. It runs on while the game is paused or time is stopped, and the engine
// draws it with its sprite (the Chinese edition's own sprite there).
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr int CAPTION_SPRITE_CHINA = 94;
// It rises a pixel a step while younger than this, and lives this many steps.
constexpr int CAPTION_RISE_STEPS = 20;
constexpr int CAPTION_LIFE_STEPS = 120;
constexpr double CAPTION_FRAME_RATE = 0.5;
// Past its last frame the animation goes back: for each sprite, the last frame and the one it
// goes back to.
struct CaptionLoop
{
    int last, back;
};
constexpr CaptionLoop CAPTION_LOOP = {23, 22};
constexpr CaptionLoop CAPTION_LOOP_CHINA = {25, 24};
} // namespace

void psl_Object_save_complete_v_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_count) = 0;
    Game_Var(self, VAR_save_flame) = 0;
    if (Game_Global(VAR_steam_china)) Game_SetBuiltin(self, BV_sprite_index, CAPTION_SPRITE_CHINA);
}

GAME_PRECREATE_INHERITED(save_complete_v)

// The step that destroys it still runs to its end.
void psl_Object_save_complete_v_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    GameValue& count = Game_Var(self, VAR_count);
    count += 1;
    if (count < CAPTION_RISE_STEPS) Game_SetBuiltin(self, BV_y, Game_Y(self) - 1);
    if (Game_Var(self, VAR_count) >= CAPTION_LIFE_STEPS) Game_Call(self, other, FN_instance_destroy);
    GameValue& flame = Game_Var(self, VAR_save_flame);
    flame += CAPTION_FRAME_RATE;
    const CaptionLoop& loop = Game_Global(VAR_steam_china) ? CAPTION_LOOP_CHINA : CAPTION_LOOP;
    if (flame > loop.last) flame = loop.back;
    Game_SetBuiltin(self, BV_image_index, Game_Var(self, VAR_save_flame));
}
