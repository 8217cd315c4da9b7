// The pause-map object's draw event: the black veil of a map room change, the map surface kept
// alive, then, while the pause screen is shown, either the quit confirmation alone or the map:
// the surface pass when the surface is stale, the map view (frame and surface), and then warp
// mode (the gate's destination cursor) or the normal view (completion, player dot, title)
// followed by the status panel.
#include <cmath>

#include "game/objects/stage/Scroll.h"

namespace
{
// The map surface's size, both ways.
constexpr int MAP_SURFACE_SIZE = 1024;
constexpr double VIEW_WIDTH = 640;
constexpr double VIEW_HEIGHT = 360;
// The quit confirmation, one frame per choice (the Chinese edition's own sprite first).
constexpr int QUIT_SPRITE_CHINESE = 130;
constexpr int QUIT_SPRITE = 129;
// The map frame and its overlay.
constexpr int MAP_FRAME_SPRITE_CHINESE = 216;
constexpr int MAP_FRAME_SPRITE = 215;
constexpr int MAP_OVERLAY_SPRITE = 214;
constexpr double MAP_FRAME_X = 61;
constexpr double MAP_FRAME_Y = 105;
constexpr int WARP_CURSOR_SPRITE = 149;
constexpr int TITLE_SPRITE_CHINESE = 107;
// The pause screen is fully open at this count.
constexpr int PAUSE_OPEN = 10;
constexpr const char* COMPLETE_ACHIEVEMENT = "morvane_12";
// The stage 06 room shows no player dot.
constexpr int NO_DOT_ROOM = 11;

// The warp gate cells (column, row) in the order of the gate's `select`.
struct ViewGateCell
{
    int column;
    int row;
};
constexpr ViewGateCell VIEW_GATE_CELLS[] = {{4, 14}, {11, 2}, {20, 15}, {25, 9}, {30, 4}, {31, 16}};

GameValue White(CInstance* self, CInstance* other)
{
    return Game_Call(self, other, FN_make_colour_rgb, 255, 255, 255);
}

bool ChineseEdition()
{
    return Game_Global(VAR_steam_china).Bool();
}

int32_t ViewCamera(CInstance* self)
{
    return Game_Builtin(self, BV_view_camera, 0).Int();
}

// The black veil over the view while a change of map room is shown, at the view corner the
// HUD keeps (0, 0 without a HUD).
void DrawVeil(CInstance* self, CInstance* other)
{
    const GameValue veil = Game_Var(self, VAR_area_move_count);
    if (!(veil > 0)) return;
    const double vx = Game_FirstVarOr(OBJ_gauge, VAR_xx, 0).Real();
    const double vy = Game_FirstVarOr(OBJ_gauge, VAR_yy, 0).Real();
    Game_Call(self, other, FN_draw_set_colour, 0);
    Game_Call(self, other, FN_draw_set_alpha, veil);
    Game_Call(self, other, FN_draw_rectangle, vx - 5, vy - 5, vx + VIEW_WIDTH + 5, vy + VIEW_HEIGHT + 5,
              false);
    Game_Call(self, other, FN_draw_set_alpha, 1);
    Game_Call(self, other, FN_draw_set_colour, White(self, other));
}

void DrawQuitConfirmation(CInstance* self, CInstance* other)
{
    const int32_t camera = ViewCamera(self);
    const GameValue cx = Game_Call(self, other, FN_camera_get_view_x, camera);
    const GameValue cy = Game_Call(self, other, FN_camera_get_view_y, camera);
    Game_Call(self, other, FN_draw_sprite, ChineseEdition() ? QUIT_SPRITE_CHINESE : QUIT_SPRITE,
              Game_Var(self, VAR_quit_select), cx + 320, cy + 180);
    Game_SetBuiltinOn(Game_Object(OBJ_patapata_anim_s), BV_visible, false);
}

// Warp mode: the cursor held at the view's centre while the map opens, then easing towards
// the chosen gate's cell, with its two guide lines and the help line. It only reads the gate.
void DrawWarpSelection(CInstance* self, CInstance* other, const ScrollMapMeasure& measure)
{
    const double x = Game_X(self).Real();
    const double y = Game_Y(self).Real();
    GameValue& cursorX = Game_Var(self, VAR_map_select_x);
    GameValue& cursorY = Game_Var(self, VAR_map_select_y);
    if (!(Game_Var(self, VAR_pause_count) >= PAUSE_OPEN))
    {
        cursorX = x + 320;
        cursorY = y + 180;
        return;
    }
    // A choice outside the six gates has no cell: the cursor stays where it is.
    const double select = Game_FirstVarOr(OBJ_warp, VAR_select, 0).Real();
    if (select >= 0 && select < std::size(VIEW_GATE_CELLS) && select == std::floor(select))
    {
        const ViewGateCell& cell = VIEW_GATE_CELLS[static_cast<size_t>(select)];
        cursorX += ((Scroll_MapLeft(x, measure) + SCROLL_MAP_CELL_WIDTH * cell.column) - cursorX) * 0.4;
        cursorY += ((Scroll_MapTop(y, measure) + SCROLL_MAP_CELL_HEIGHT * cell.row) - cursorY) * 0.4;
    }
    const double cursorFrame = std::trunc((Game_Var(self, VAR_count) * 0.25).Real());
    Game_Call(self, other, FN_draw_sprite, WARP_CURSOR_SPRITE, cursorFrame, cursorX, cursorY);
    Game_Call(self, other, FN_draw_set_colour, Game_Call(self, other, FN_make_colour_rgb, 255, 0, 0));
    for (double offset : {-18.0, 3.0})
    {
        const GameValue lineX = cursorX + offset;
        Game_Call(self, other, FN_draw_line, lineX, y, lineX, y + VIEW_HEIGHT);
    }
    Game_Call(self, other, FN_draw_set_colour, White(self, other));
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font7));
    Game_Call(self, other, FN_draw_set_halign, 1);
    Game_Call(self, other, FN_draw_text, x + 320, y + 300,
              ChineseEdition() ? "变形=完成按钮   取消=取消按钮"
                               : "WARP = DONE BUTTON   CANCEL = CANCEL BUTTON");
}

// The pulsing dot at the player's place on the map. It needs the stage's controller for the
// stage's place in the map: a room without one, or a player position that is no number,
// shows no dot.
void DrawPlayerDot(CInstance* self, CInstance* other, const ScrollMapMeasure& measure)
{
    const GameValue controllerName =
        GameValue("stage0") + Game_Call(self, other, FN_string, Game_Var(self, VAR_task_select)) + "_task";
    const GameValue controller = Game_Call(self, other, FN_asset_get_index, controllerName);
    GameValue& radius = Game_Var(self, VAR_circle);
    radius += 0.1;
    // Compared exactly: forty steps of 0.1 come to just above 4, so the pulse wraps after 3.9.
    if (radius.Real() > 4) radius = 0;

    const bool located = controller >= 0 && Game_Call(self, other, FN_instance_exists, controller).Bool();
    double px = 0;
    double py = 0;
    if (located)
    {
        const int32_t target = Game_Target(controller);
        const int32_t player = Game_Object(OBJ_player);
        px = ((Game_BuiltinOf(player, BV_x) - 640) * 0.021875 + Game_VarOf(target, VAR_stage_start_x) * 14)
                 .Real();
        py = ((Game_BuiltinOf(player, BV_y) - 360) * 0.027777777 + Game_VarOf(target, VAR_stage_start_y) * 10)
                 .Real();
    }
    Game_Call(self, other, FN_draw_set_colour, White(self, other));
    Game_Call(self, other, FN_draw_set_alpha, 0.75 * (Game_Var(self, VAR_pause_count) * 0.1).Real());
    if (located && !std::isnan(px) && !std::isnan(py) && Game_Builtin(self, BV_room) != NO_DOT_ROOM)
        Game_Call(self, other, FN_draw_circle, Scroll_MapLeft(Game_X(self).Real(), measure) + px,
                  Scroll_MapTop(Game_Y(self).Real(), measure) + py, radius, false);
    Game_Call(self, other, FN_draw_set_alpha, 1);
}

// The title, spelt out with the opening: the first round(pause_count / 2) letters of "pause".
void DrawTitle(CInstance* self, CInstance* other, const ScrollMapMeasure& measure)
{
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const GameValue opacity = Game_Var(self, VAR_pause_count) * 0.1;
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font8));
    Game_Call(self, other, FN_draw_set_halign, 0);
    if (ChineseEdition())
    {
        Game_Call(self, other, FN_draw_sprite_ext, TITLE_SPRITE_CHINESE, 0, x + 320, y + 59, 1, 1, 0,
                  White(self, other), opacity);
        return;
    }
    const GameValue letters = Game_Call(self, other, FN_round, Game_Var(self, VAR_pause_count) * 0.5);
    Game_Call(self, other, FN_draw_text, x + 290, Scroll_MapTop(y.Real(), measure) - 46,
              Game_Script(psl_Script_string_left, self, other, "pause", letters));
}

} // namespace

GameValue Scroll_MapPercent(CInstance* self, CInstance* other)
{
    const GameValue explored = Game_Var(self, VAR_truemap);
    const GameValue counted = Game_Var(self, VAR_maxmap);
    if (Game_Var(self, VAR_pause_count) == PAUSE_OPEN && explored >= counted) return 100;
    return Game_Call(self, other, FN_ceil, explored / counted * 99);
}

void psl_Object_scroll_Draw_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    DrawVeil(self, other);

    // A lost map surface is made again, and repainted by the next pass.
    if (!Game_Call(self, other, FN_surface_exists, Game_Var(self, VAR_map_surf)))
    {
        Game_Var(self, VAR_map_surf) =
            Game_Call(self, other, FN_surface_create, MAP_SURFACE_SIZE, MAP_SURFACE_SIZE);
        Game_Var(self, VAR_surf_true) = 0;
    }
    Game_SetBuiltin(self, BV_x, 0);
    Game_SetBuiltin(self, BV_y, 0);
    const GameValue maps = Game_Var(self, VAR_maps);
    const ScrollMapMeasure measure{Game_Call(self, other, FN_string_length, Game_Element(maps, 0)) - 2,
                                   Game_Call(self, other, FN_array_length_1d, maps) - 2};

    if (!(Game_Var(self, VAR_pause_count) > 0)) return;
    if (Game_Var(self, VAR_quit_mode))
    {
        DrawQuitConfirmation(self, other);
        return;
    }
    if (Game_Exists(self, other, OBJ_patapata_anim_s))
        Game_SetBuiltinOn(Game_Object(OBJ_patapata_anim_s), BV_visible, true);
    // A surface that could not be made is not painted: it stays stale, and no drawing target
    // is set (or reset) for it; the map is still counted and the explored gates marked.
    if (!Game_Var(self, VAR_surf_true))
        Scroll_MapSurfacePass(self, other, measure,
                              Game_Call(self, other, FN_surface_exists, Game_Var(self, VAR_map_surf))
                                  ? ScrollMapPass::Paint
                                  : ScrollMapPass::CountOnly);

    // The map view at the view's corner, fading in with the opening.
    const int32_t camera = ViewCamera(self);
    Game_SetBuiltin(self, BV_x, Game_Call(self, other, FN_camera_get_view_x, camera));
    Game_SetBuiltin(self, BV_y, Game_Call(self, other, FN_camera_get_view_y, camera));
    const GameValue x = Game_X(self);
    const GameValue y = Game_Y(self);
    const GameValue opacity = Game_Var(self, VAR_pause_count) * 0.1;
    const GameValue white = White(self, other);
    Game_Call(self, other, FN_draw_sprite_ext, ChineseEdition() ? MAP_FRAME_SPRITE_CHINESE : MAP_FRAME_SPRITE,
              0, x + MAP_FRAME_X, y + MAP_FRAME_Y, 1, 1, 0, white, opacity);
    Game_Call(self, other, FN_draw_sprite_ext, MAP_OVERLAY_SPRITE, 0, x + MAP_FRAME_X, y + MAP_FRAME_Y, 1, 1,
              0, white, opacity * 0.5);
    Game_Call(self, other, FN_draw_set_alpha, opacity);
    // A surface that could not be made is not drawn either.
    if (Game_Call(self, other, FN_surface_exists, Game_Var(self, VAR_map_surf)))
        Game_Call(self, other, FN_draw_surface, Game_Var(self, VAR_map_surf), x, y);

    if (Game_Exists(self, other, OBJ_warp) && Game_FirstVarOr(OBJ_warp, VAR_map_on, 0))
    {
        DrawWarpSelection(self, other, measure);
        Game_Call(self, other, FN_draw_set_alpha, 1);
        return;
    }

    if (Game_Var(self, VAR_pause_count) == PAUSE_OPEN &&
        Game_Var(self, VAR_truemap) >= Game_Var(self, VAR_maxmap) && !Game_Var(self, VAR_map100))
    {
        Game_Var(self, VAR_map100) = 1;
        Game_Script(psl_Script_ach_send, self, other, COMPLETE_ACHIEVEMENT);
    }
    DrawPlayerDot(self, other, measure);
    DrawTitle(self, other, measure);
    Scroll_DrawStatusPanel(self, other);
}
