// The hazard strip: a row of `xscale` spike tiles 32 pixels wide that hurts on contact, drawn
// in front of the player. Its own sprite, stretched along the strip, is its collision mask.
#include <cmath>

#include "game/shapes/EnemyContract.h"
#include "game/shapes/EnemyRecord.h"

namespace
{
constexpr EnemyStats STRIP_STATS = {2, 3, 32, 2, nullptr, 0, 0, ENEMY_CONTACT_ONLY};
constexpr int STRIP_TILE_SPRITE = 268;
constexpr int STRIP_TILE_WIDTH = 32;
constexpr int STRIP_WHITE = 16777215;
// Drawn in front of the player.
constexpr int STRIP_BEFORE_PLAYER = 10;
// The view's width: tiles wholly left or right of it cannot be seen.
constexpr double STRIP_VIEW_WIDTH = 640;
} // namespace

void psl_Object_QVenemy_a_00_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Enemy_SetFirstSixWithFlash(self, other, STRIP_STATS);
    Game_Var(self, VAR_xscale) = 1;
}

GAME_PRECREATE_INHERITED(QVenemy_a_00)

void psl_Object_QVenemy_a_00_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_image_speed, 0);
    if (Game_Script(psl_Script_pause_code, self, other)) return;
    if (Game_Exists(self, other, OBJ_input_task) && Game_FirstVarOr(OBJ_input_task, VAR_ignore_A, 0)) return;
    if (Game_Exists(self, other, OBJ_player))
        Game_SetBuiltin(self, BV_depth,
                        Game_BuiltinOf(Game_Object(OBJ_player), BV_depth) - STRIP_BEFORE_PLAYER);
    if (Game_Script(psl_Script_theworld, self, other)) return;
    Game_SetBuiltin(self, BV_image_xscale, Game_Var(self, VAR_xscale));
}

// The tiles from the first that can reach into the view to the last that can: a long strip
// far off, or one of a huge length, draws no more than a view's width of them. The view is
// read from the camera of view 0 as this frame shows it: the HUD's record of it is made in
// the HUD's drawing, after the strip's, and so lags a frame behind a camera that jumps.
void psl_Object_QVenemy_a_00_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue length = Game_Var(self, VAR_xscale);
    const GameValue x = Game_X(self);
    const GameValue left =
        Game_Call(self, other, FN_camera_get_view_x, Game_Builtin(self, BV_view_camera, 0));
    const double fromView = std::floor(((left - x) / STRIP_TILE_WIDTH).Real()) - 1;
    const double toView = std::ceil(((left + STRIP_VIEW_WIDTH - x) / STRIP_TILE_WIDTH).Real()) + 1;
    if (!std::isfinite(fromView) || !std::isfinite(toView) || toView < 0) return;
    const GameValue yscale = Game_Builtin(self, BV_image_yscale);
    const GameValue alpha = Game_Builtin(self, BV_image_alpha);
    for (GameValue i = fromView > 0 ? fromView : 0; i < length && i <= toView; i += 1)
        Game_Call(self, other, FN_draw_sprite_ext, STRIP_TILE_SPRITE, 0, x + i * STRIP_TILE_WIDTH,
                  Game_Y(self), 1, yscale, 0, STRIP_WHITE, alpha);
}
