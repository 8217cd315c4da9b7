// Stage 00's controller drawing. Draw begin keeps the "Background" layer on the screen and
// scrolls the "tile_map3" tiles at half the view's speed across and a tenth of it down; the
// draw shows the player and the stage's boss a second time, half transparent, in the arena's
// row past its entrance (pause-map row 13 from column 17 on); the GUI draw covers the screen
// with the controller's fade. None of the three waits for the pause: they run in every frame.
#include "game/runtime/Game_Runtime.h"
#include "game/shapes/ScreenVeil.h"
#include "game/shapes/StageController.h"

namespace
{
// The far tiles' share of the view's position, across and down.
constexpr double FAR_TILES_X = 0.5;
constexpr double FAR_TILES_Y = 0.9;

// The arena's cells: row 13 from column 17 on.
constexpr int ARENA_ROW = 13;
constexpr int ARENA_FIRST_COLUMN = 17;
constexpr int WHITE = 16777215;
constexpr double SECOND_IMAGE_ALPHA = 0.5;

// The first instance of the object drawn again where it stands, half transparent.
void DrawAgain(CInstance* self, CInstance* other, GameObject object)
{
    if (!Game_Exists(self, other, object)) return;
    const int32_t first = Game_Object(object);
    Game_Call(self, other, FN_draw_sprite_ext, Game_BuiltinOf(first, BV_sprite_index),
              Game_BuiltinOf(first, BV_image_index), Game_BuiltinOf(first, BV_x), Game_BuiltinOf(first, BV_y),
              Game_BuiltinOf(first, BV_image_xscale), Game_BuiltinOf(first, BV_image_yscale), 0, WHITE,
              SECOND_IMAGE_ALPHA);
}
} // namespace

void psl_Object_stage00_task_Draw_72(CInstance* self, CInstance* other)
{
    GameFrame frame;
    StageController_PinBackdrop(self, other, FAR_TILES_X, FAR_TILES_Y);
}

void psl_Object_stage00_task_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue column = Game_FirstVarOr(OBJ_scroll, VAR_map_point_x, 0);
    const GameValue row = Game_FirstVarOr(OBJ_scroll, VAR_map_point_y, 0);
    if (!(column >= ARENA_FIRST_COLUMN && row == ARENA_ROW)) return;
    for (GameObject object : {OBJ_player_vision, OBJ_QVenemy_0_08, OBJ_QVdestroy_0_08})
        DrawAgain(self, other, object);
}

void psl_Object_stage00_task_Draw_64(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_DrawBlackVeil(self, other, Game_Var(self, VAR_blackcount));
}
