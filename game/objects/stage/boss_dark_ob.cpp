// The dark veil over stage 04's boss arena: it keeps to the view's corner (paused or not) and,
// once the arena wakes, fades out over four end steps and goes. It is drawn only while the
// pause map's cell lies in the arena's corner of the map (column 21 or less, row 1 or less).
#include "game/runtime/Game_Runtime.h"

namespace
{
constexpr double DARK_DEPTH = 410;
constexpr double DARK_FADE = 0.25;
constexpr int DARK_SPRITE = 801;
constexpr double DARK_MARGIN = 10;
constexpr double DARK_SCALE = 2.1;
constexpr double DARK_LAST_COLUMN = 21;
constexpr double DARK_LAST_ROW = 1;
constexpr double DARK_WHITE = 16777215;
} // namespace

void psl_Object_boss_dark_ob_Create_0(CInstance* self, CInstance*)
{
    GameFrame frame;
    Game_Var(self, VAR_move_on) = 0;
    Game_Var(self, VAR_alpha) = 0;
    Game_SetBuiltin(self, BV_depth, DARK_DEPTH);
}

GAME_PRECREATE_INHERITED(boss_dark_ob)

void psl_Object_boss_dark_ob_Step_2(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_SetBuiltin(self, BV_x, Game_FirstVarOr(OBJ_gauge, VAR_xx, 0));
    Game_SetBuiltin(self, BV_y, Game_FirstVarOr(OBJ_gauge, VAR_yy, 0));
    if (!Game_Var(self, VAR_move_on)) return;
    if (Game_Var(self, VAR_alpha) < GameValue(1))
        Game_Var(self, VAR_alpha) += DARK_FADE;
    else
        Game_Call(self, other, FN_instance_destroy);
}

void psl_Object_boss_dark_ob_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    if (!(Game_FirstVarOr(OBJ_scroll, VAR_map_point_x, 0) <= GameValue(DARK_LAST_COLUMN) &&
          Game_FirstVarOr(OBJ_scroll, VAR_map_point_y, 0) <= GameValue(DARK_LAST_ROW)))
        return;
    Game_Call(self, other, FN_draw_sprite_ext, DARK_SPRITE, 0, Game_X(self) - DARK_MARGIN,
              Game_Y(self) - DARK_MARGIN, DARK_SCALE, DARK_SCALE, 0, DARK_WHITE,
              GameValue(1) - Game_Var(self, VAR_alpha));
}
