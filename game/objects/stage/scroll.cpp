// The pause-map object: the world map's three grids and the camera controller of a stage
// room. Create gives every variable its start value and makes the map surface; Room End frees
// it. The step works out the map cell the player stands in (with the room's cell
// corrections), runs the camera, marks the cell explored and keeps the values other objects
// read: the player's screen cell and the current cell's map character.
#include <array>
#include <cmath>
#include <tuple>

#include "game/objects/stage/Scroll.h"

namespace
{
// Map cells are screens of 640 x 360 room pixels.
constexpr int SCROLL_CELL_WIDTH = 640;
constexpr int SCROLL_CELL_HEIGHT = 360;
// The explored-cell flags start after this element of the global progress array.
constexpr int SCROLL_EXPLORED_BASE = 300;
// The stage rooms are rooms 5 on; the room's stage number is its index less this.
constexpr int SCROLL_FIRST_STAGE_ROOM = 5;
// The map surface's size.
constexpr int SCROLL_MAP_SURFACE_SIZE = 1024;

// A world-map grid: 19 rows of 41 characters, the outer rows and columns a border.
using ScrollGrid = std::array<const char*, 19>;

// Map rooms: adjacent cells that carry one character are one map room.
constexpr ScrollGrid SCROLL_MAPS = {
    "79999999999999999999999999999999999999997",
    "9#########zBBBB%CC##xx$?uu**############9",
    "9########Az&yxxDwuv#yyvvuupq***#########9",
    "9########Aljppqr?ut#tssrr%poom?#########9",
    "9########mljkihrsst#tssrrhiijm&#########9",
    "9########mnj$ihggff#fgggghk$jlz***######9",
    "9########%noodceeff#feenoooplkki?h######9",
    "9##########+bbc%####ceenmmm$lcdifh######9",
    "9###################cddww%uqlcdefg######9",
    "9##########**#######c$bts&uqbc$efg######9",
    "9##########+y#######gabtsrrqbaaaiw******9",
    "9#####!c?##fy#######g%iijeedvf%hijjj%kkl9",
    "9*****dceeefx######hgffffeedefghimmnnop#9",
    "9aaabb$chggftvvv%wwaa$bbbccdefgsrrqq$o##9",
    "9###&jiih$sstuuk###u?llk$ccaefgstt######9",
    "9###?jllllmo$rq####u&llnnnoaedcsx#######9",
    "9########nmoppq####ts$rrrroab%c&########9",
    "9[]][[]][[]][[########qqqqo?############9",
    "79999999998999899999999999999999999999997",
};
// Door openings, as the map picture shows them.
constexpr ScrollGrid SCROLL_MAP_DOOR = {
    "79999999999999999999999999999999999999997",
    "9#########12BB132C##a1332d*#############9",
    "9########A13321332v#h121212***##########9",
    "9########Al12133332#ab121212132#########9",
    "9########132k121212#12bc1321332#########9",
    "9########121321212f#12dd12b12dd#########9",
    "9########132od1212f#12a12a1212132#######9",
    "9##########12132####12a12b1321212#######9",
    "9###################121213212d12a#######9",
    "9##########**#######132a132h13212#######9",
    "9##########12#######132a121212g12*******9",
    "9#####132##12#######13212f12121212g132129",
    "9*****132a132#######12bb12fe1212121212##9",
    "9aa12133321332h13212132c1212chg1212132##9",
    "9###132133212#######12133212c12c########9",
    "9###132ee121212#####1212f12h1332########9",
    "9#########13212#####132ee1213332########9",
    "9#########################12############9",
    "79999999998999899999999999999999999999997",
};
// The stage that owns each cell: its stage number plus 1.
constexpr ScrollGrid SCROLL_MAP_STAGE = {
    "79999999999999999999999999999999999999997",
    "9#########66666666##555555##############9",
    "9########6666666666#55555555############9",
    "9########6666666666#55555555555#########9",
    "9########6666666666#55555555555#########9",
    "9########6666666666#55555555555#########9",
    "9########6666666666#55544444444444######9",
    "9##########66666####55544444444444######9",
    "9###################55544444444444######9",
    "9###################55544444444444######9",
    "9##########11#######25544444444433######9",
    "9#####111##11#######222222223333333333339",
    "9#####1111111######22222222233333333333#9",
    "91111111111111111112222222223333333333##9",
    "9###111111111111###222222223333333######9",
    "9###11111111111####22222222333333#######9",
    "9#######1111111####2222222233333########9",
    "9#####################222222############9",
    "79999999998999899999999999999999999999997",
};

// The trash boxes of the collection chart's five columns, by the instance ids the rooms give them.
constexpr std::array<std::array<int, 3>, 5> SCROLL_TRASH_BOX_LISTS = {{
    {100221, 100220, 100219},
    {100273, 100272, 100275},
    {100468, 100594, 100472},
    {100619, 100782, 100684},
    {100818, 100816, 100814},
}};
constexpr GameVariable SCROLL_TRASH_BOX_VARIABLES[] = {VAR_gomibako_list0, VAR_gomibako_list1, VAR_gomibako_list2,
                                                       VAR_gomibako_list3, VAR_gomibako_list4};

// Screens of a stage room whose cell lies in a neighbouring stage's part of the map: the
// current cell moves one column into the room's own part.
struct ScrollCellCorrection
{
    int room;
    int column;
    int row;
    int shift;
};
constexpr ScrollCellCorrection SCROLL_CELL_CORRECTIONS[] = {
    {5, 19, 13, -1}, {6, 18, 13, 1}, {6, 27, 14, -1}, {6, 21, 10, -1}, {7, 26, 14, 1}, {7, 31, 10, 1},
    {8, 32, 10, -1}, {8, 22, 8, 1},  {9, 23, 8, -1},  {9, 20, 10, 1},  {11, 11, 17, 1},
};
// The rooms whose corrections start from 0 each step; other rooms leave them as they are.
constexpr int SCROLL_CORRECTED_ROOMS[] = {5, 6, 7, 8, 9, 11};

GameValue Grid(CInstance* self, CInstance* other, const ScrollGrid& grid)
{
    return std::apply([&](auto... rows) { return Game_Array(self, other, rows...); }, grid);
}

GameValue Round(CInstance* self, CInstance* other, const GameValue& value)
{
    return Game_Call(self, other, FN_round, value);
}

// The player's screen cell in the world map: the room's screen the player stands in, laid at
// the stage controller's start cell. The player is read as the game reads it (no player is
// the engine's runtime error), and so is the controller.
void PlayerScreenCell(CInstance* self, CInstance* other, const GameValue& stage, GameValue* column, GameValue* row)
{
    const int32_t player = Game_Object(OBJ_player);
    const int32_t controller = Game_Target(stage);
    *column = Round(self, other, (Game_BuiltinOf(player, BV_x) + SCROLL_CELL_WIDTH / 2) / SCROLL_CELL_WIDTH) - 1 +
              Game_VarOf(controller, VAR_stage_start_x);
    *row = Round(self, other, (Game_BuiltinOf(player, BV_y) + SCROLL_CELL_HEIGHT / 2) / SCROLL_CELL_HEIGHT) - 1 +
           Game_VarOf(controller, VAR_stage_start_y);
}

// Whether a cell lies in the map proper (columns 1 to width, rows 1 to height), where its
// explored flag has an element of its own.
bool InMapProper(const GameValue& column, const GameValue& row, const GameValue& width, const GameValue& height)
{
    return column >= 1 && column <= width && row >= 1 && row <= height;
}

} // namespace

GameValue Scroll_MapChar(CInstance* self, CInstance* other, const GameValue& maps, const GameValue& column,
                         const GameValue& row)
{
    const double c = column.Real();
    const double r = row.Real();
    if (std::isnan(c) || std::isnan(r)) return "";
    const double lastRow = Game_Call(self, other, FN_array_length_1d, maps).Real() - 1;
    if (lastRow < 0) return "";
    const GameValue text = Game_Element(maps, static_cast<int32_t>(r < 0 ? 0 : r > lastRow ? lastRow : r));
    const double length = Game_Call(self, other, FN_string_length, text).Real();
    const double position = c + 1 < 0 ? 0 : c + 1 > length + 1 ? length + 1 : c + 1;
    return Game_Call(self, other, FN_string_char_at, text, position);
}

void psl_Object_scroll_Create_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_maps) = Grid(self, other, SCROLL_MAPS);
    Game_Var(self, VAR_map_door) = Grid(self, other, SCROLL_MAP_DOOR);
    Game_Var(self, VAR_map_stage) = Grid(self, other, SCROLL_MAP_STAGE);
    Game_Var(self, VAR_vertical_shake) = 0;
    Game_Var(self, VAR_shake_count) = 0;
    Game_SetBuiltin(self, BV_depth, -1900);
    for (GameVariable var : {VAR_circle, VAR_writing_map, VAR_count, VAR_pause_count, VAR_pause_count2})
        Game_Var(self, var) = 0;
    Game_Var(self, VAR_pause_count3) = 20;
    for (GameVariable var : {VAR_pause_count4, VAR_chain, VAR_under_select, VAR_under_arrow, VAR_under_temp,
                             VAR_scroll_mode, VAR_wall_mode, VAR_mode_change_count, VAR_v_scrollx, VAR_v_scrolly,
                             VAR_map_point_x, VAR_map_point_y})
        Game_Var(self, var) = 0;
    Game_Var(self, VAR_map_string) = "";
    Game_Var(self, VAR_map_surf) =
        Game_Call(self, other, FN_surface_create, SCROLL_MAP_SURFACE_SIZE, SCROLL_MAP_SURFACE_SIZE);
    for (GameVariable var :
         {VAR_surf_true, VAR_anim, VAR_config_mode, VAR_config_count, VAR_config_back, VAR_quit_mode, VAR_quit_select,
          VAR_quit_true, VAR_icon_x, VAR_destination_x, VAR_destination_y, VAR_maxmap, VAR_truemap,
          VAR_map_select_x, VAR_map_select_y, VAR_x_separate, VAR_y_separate})
        Game_Var(self, var) = 0;
    Game_Var(self, VAR_task_select) = Game_Builtin(self, BV_room) - SCROLL_FIRST_STAGE_ROOM;
    // The room's solid objects as the room started; a later change of the global list does
    // not reach this copy.
    Game_Var(self, VAR_collision_temp) = Game_Global(VAR_collision_array);
    for (size_t i = 0; i < SCROLL_TRASH_BOX_LISTS.size(); ++i)
    {
        const auto& ids = SCROLL_TRASH_BOX_LISTS[i];
        Game_Var(self, SCROLL_TRASH_BOX_VARIABLES[i]) = Game_Array(self, other, ids[0], ids[1], ids[2]);
    }
    for (GameVariable var : {VAR_area_move, VAR_area_move_count, VAR_map100})
        Game_Var(self, var) = 0;
}

void psl_Object_scroll_Step_0(CInstance* self, CInstance* other)
{
    GameFrame frame;
    Game_Var(self, VAR_count) += 1;

    ScrollCell cell;
    const GameValue controllerName =
        GameValue("stage0") + Game_Call(self, other, FN_string, Game_Var(self, VAR_task_select)) + "_task";
    cell.stage = Game_Call(self, other, FN_asset_get_index, controllerName);
    // A room past the stage rooms (the stand-in's test stage) has no stage controller object
    // of its own and so no place in the world map: the pause map works out no cell there and
    // leaves the view alone; only the screen shake runs its course.
    if (cell.stage < 0)
    {
        Scroll_Shake(self);
        return;
    }
    const GameValue maps = Game_Var(self, VAR_maps);
    cell.width = Game_Call(self, other, FN_string_length, Game_Element(maps, 0)) - 2;
    const int32_t controller = Game_Target(cell.stage);
    GameValue screenColumn;
    GameValue screenRow;
    PlayerScreenCell(self, other, cell.stage, &screenColumn, &screenRow);
    const GameValue startX = Game_VarOf(controller, VAR_stage_start_x);
    const GameValue startY = Game_VarOf(controller, VAR_stage_start_y);

    const GameValue room = Game_Builtin(self, BV_room);
    for (int corrected : SCROLL_CORRECTED_ROOMS)
    {
        if (room != corrected) continue;
        Game_Var(self, VAR_x_separate) = 0;
        Game_Var(self, VAR_y_separate) = 0;
        for (const ScrollCellCorrection& correction : SCROLL_CELL_CORRECTIONS)
            if (correction.room == corrected && screenColumn == correction.column && screenRow == correction.row)
            {
                Game_Var(self, VAR_x_separate) = correction.shift;
                break;
            }
        break;
    }

    cell.column = screenColumn + Game_Var(self, VAR_x_separate);
    cell.row = screenRow + Game_Var(self, VAR_y_separate);
    cell.localColumn = cell.column - startX;
    cell.localRow = cell.row - startY;
    cell.index = cell.column + cell.width * (cell.row - 1);

    Scroll_Camera(self, other, cell);

    // The cell is marked explored once per entry, after the room's first five steps; a cell
    // outside the map proper has no flag of its own and marks nothing.
    if (Game_Var(self, VAR_count) > 5)
    {
        const GameValue height = Game_Call(self, other, FN_array_length_1d, maps) - 2;
        if (Game_Var(self, VAR_writing_map) != cell.index && InMapProper(cell.column, cell.row, cell.width, height))
            Game_SetElement(Game_Global(VAR_save_temp), (cell.index + SCROLL_EXPLORED_BASE).Int(), "1");
        Game_Var(self, VAR_writing_map) = cell.index;
    }

    Scroll_PauseScreen(self, other);

    // What the other objects read of this step: the player's screen cell, read again and
    // without the cell correction, and the current cell's map character.
    GameValue pointColumn;
    GameValue pointRow;
    PlayerScreenCell(self, other, cell.stage, &pointColumn, &pointRow);
    Game_Var(self, VAR_map_point_x) = pointColumn;
    Game_Var(self, VAR_map_point_y) = pointRow;
    Game_Var(self, VAR_map_string) = Scroll_MapChar(self, other, maps, cell.column, cell.row);
    Game_Var(self, VAR_anim) += 1;
}

void psl_Object_scroll_Other_5(CInstance* self, CInstance* other)
{
    GameFrame frame;
    const GameValue surface = Game_Var(self, VAR_map_surf);
    if (Game_Call(self, other, FN_surface_exists, surface)) Game_Call(self, other, FN_surface_free, surface);
}

GAME_PRECREATE_INHERITED(scroll)
