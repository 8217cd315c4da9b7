// The time-stop tint's reading of the player's time stop.
#include "game/shapes/TimeStopTint.h"

// Reads `pause` from the player, with 0 standing in when there is none, and draws an instance's
// own sprite under the shader that reading selects.
bool Game_TimeStopOn()
{
    return Game_FirstVarOr(OBJ_player, VAR_pause, 0).Bool();
}

void Game_DrawSelfTinted(CInstance* self, CInstance* other)
{
    // 16777215 is 0xFFFFFF, every colour channel at 255, so the blend leaves the sprite's colours
    // unchanged.
    constexpr double WHITE = 16777215;
    Game_TimeStopTinted(self, other,
                        [&]
                        {
                            Game_Call(self, other, FN_draw_sprite_ext, Game_Builtin(self, BV_sprite_index),
                                      Game_Builtin(self, BV_image_index), Game_X(self), Game_Y(self),
                                      Game_Builtin(self, BV_image_xscale),
                                      Game_Builtin(self, BV_image_yscale), Game_Builtin(self, BV_image_angle),
                                      WHITE, 1);
                        });
}
