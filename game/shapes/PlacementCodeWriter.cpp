/*
 * Turns instances standing in the room into lines of creation code grouped by map area, saves them
 * as text and keeps them for display. Game_PlacementCodeCreate does this in one pass: it sets up
 * one table row per known area, lets the given kind select instances and supply their lines, files
 * those lines under the area of the instance's map cell, then flattens the table into the output
 * list and writes that to the file. Game_PlacementCodeDraw only reads the table and the list from
 * the instance's variables, so the create must have run first.
 */
#include "game/shapes/PlacementCodeWriter.h"

namespace
{
constexpr int SCREEN_WIDTH = 640, SCREEN_HEIGHT = 360;
constexpr int TOOL_DEPTH = -2000;
constexpr int LIST_TOP = 16, LINE_HEIGHT = 8, AREAS_LEFT = 16, LINES_LEFT = 32;
constexpr const char* OUTPUT = "enemy_code.txt";

GameValue Text(CInstance* self, CInstance* other, const GameValue& value)
{
    return Game_Call(self, other, FN_string, value);
}
} // namespace

GameValue Game_PlacementCodeCreateLine(CInstance* self, CInstance* other, const GameValue& x,
                                       const GameValue& y, const GameValue& name)
{
    // The depth is a fixed 500, not the instance's own: x 100, y 50 and the name "foo" give
    // "instance_create_depth(100,50,500,foo)".
    return GameValue("instance_create_depth(") + Text(self, other, x) + GameValue(",") +
           Text(self, other, y) + GameValue(",500,") + name + GameValue(")");
}

void Game_PlacementCodeCreate(CInstance* self, CInstance* other, const PlacementCodeKind& kind)
{
    GameValue& areas = Game_Var(self, VAR_room_string);
    areas = kind.areas;
    GameValue& output = Game_Var(self, VAR_total_array);
    output = Game_Array(self, other, 0);
    // These are references to the instance's variables, so what is filled in below is what the
    // draw event later reads.
    GameValue& table = Game_Var(self, VAR_array_enemy);
    table = Game_Array(self, other);
    GameValue& counts = Game_Var(self, VAR_array_count);
    counts = Game_Array(self, other);
    const int32_t rows = Game_Call(self, other, FN_string_length, areas).Int();
    for (int32_t r = 0; r < rows; ++r)
    {
        // Column 0 of a row holds its area character and the lines follow from column 1. String
        // positions start at 1, hence r + 1.
        Game_SetElement(table, Game_Index(r, 0), Game_Call(self, other, FN_string_char_at, areas, r + 1));
        Game_SetElement(counts, r, 0);
    }

    GameValue& stage = Game_Var(self, VAR_task_select);
    // The controller's name comes from the room's number: room 6 gives stage 1 and "stage01_task".
    stage = Game_Builtin(self, BV_room) - 5;
    const int32_t controller = Game_Call(self, other, FN_asset_get_index,
                                         GameValue("stage0") + Text(self, other, stage) + GameValue("_task"))
                                   .Int();
    const int32_t count = Game_Builtin(self, BV_instance_count).Int();
    std::vector<GameValue> lines;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t instance = Game_Builtin(self, BV_instance_id, i).Int();
        const GameValue name =
            Game_Call(self, other, FN_object_get_name, Game_BuiltinOf(instance, BV_object_index));
        if (!kind.selects(self, other, name)) continue;
        const GameValue x = Game_BuiltinOf(instance, BV_x);
        const GameValue y = Game_BuiltinOf(instance, BV_y);
        // The world-map cell, by the rule the pause map places the player with.
        const GameValue column = Game_Call(self, other, FN_round, (x + SCREEN_WIDTH / 2) / SCREEN_WIDTH) - 1 +
                                 Game_VarOf(controller, VAR_stage_start_x);
        // Rounding after adding half a screen gives the screen counted from 1, and the 1 is taken
        // off again. For y 400, 580 / 360 is about 1.61, rounded to 2, so row 1 of the room; a
        // stage starting at map row 2 makes it 3.
        const GameValue row = Game_Call(self, other, FN_round, (y + SCREEN_HEIGHT / 2) / SCREEN_HEIGHT) - 1 +
                              Game_VarOf(controller, VAR_stage_start_y);
        // A cell off the map (left of or above it, or past the last row), or on a character
        // that names no area, leaves the instance out without an error. The character read
        // below would otherwise be the row's first for a column left of the map.
        const GameValue maps = Game_VarOf(Game_Object(OBJ_scroll), VAR_maps);
        const GameValue* mapRow = row < 0 ? nullptr : Game_ElementIn(maps, row.Int());
        if (column < 0 || !mapRow || mapRow->Kind() != ValueKind::String) continue;
        // Columns count from 0 but string positions from 1.
        const GameValue area = Game_Call(self, other, FN_string_char_at, *mapRow, column + 1);
        // The list is reused for every instance, so it is emptied before the kind adds its lines;
        // otherwise earlier instances' lines would be filed again.
        lines.clear();
        kind.lines(self, other, x, y, name, &lines);
        for (int32_t r = 0; r < rows; ++r)
        {
            if (Game_Element(table, Game_Index(r, 0)) != area) continue;
            for (const GameValue& line : lines)
            {
                // The count is raised before storing, so the first line lands in column 1 and the
                // area character in column 0 survives.
                const int32_t n = Game_Element(counts, r).Int() + 1;
                Game_SetElement(counts, r, n);
                Game_SetElement(table, Game_Index(r, n), line);
            }
            // The first matching row takes the lines, so a character repeated in `areas` fills
            // only its first row.
            break;
        }
    }

    int32_t k = 0;
    for (int32_t r = 0; r < rows; ++r)
    {
        const int32_t n = Game_Element(counts, r).Int();
        // An area without lines gets no block; one with three lines gives five entries, counting
        // the opening and closing ones.
        if (n <= 0) continue;
        Game_SetElement(output, k++,
                        GameValue("if map_string_temp==\"") + Game_Element(table, Game_Index(r, 0)) +
                            GameValue("\"{"));
        for (int32_t c = 1; c <= n; ++c)
            Game_SetElement(output, k++, Game_Element(table, Game_Index(r, c)));
        Game_SetElement(output, k++, "}");
    }

    // The file is opened for appending, so an old one is deleted first or its blocks would stay
    // ahead of the new ones.
    if (Game_Call(self, other, FN_file_exists, OUTPUT)) Game_Call(self, other, FN_file_delete, OUTPUT);
    const GameValue file = Game_Call(self, other, FN_file_text_open_append, OUTPUT);
    const int32_t total = Game_Call(self, other, FN_array_length_1d, output).Int();
    for (int32_t i = 0; i < total; ++i)
    {
        Game_Call(self, other, FN_file_text_write_string, file, Game_Element(output, i));
        Game_Call(self, other, FN_file_text_writeln, file);
    }
    Game_Call(self, other, FN_file_text_close, file);
    // Lower depths draw later, which puts the listing over objects of greater depth.
    Game_SetBuiltin(self, BV_depth, TOOL_DEPTH);
}

void Game_PlacementCodeDraw(CInstance* self, CInstance* other)
{
    // Positions are taken from the view's corner so that the listing stays in place on the screen
    // as the view moves.
    const GameValue camera = Game_Builtin(self, BV_view_camera, 0);
    const GameValue vx = Game_Call(self, other, FN_camera_get_view_x, camera);
    const GameValue vy = Game_Call(self, other, FN_camera_get_view_y, camera);
    Game_Call(self, other, FN_draw_set_font, Game_Global(VAR_font7));
    const GameValue& table = Game_Var(self, VAR_array_enemy);
    const int32_t rows = Game_Call(self, other, FN_array_height_2d, table).Int();
    for (int32_t i = 0; i < rows; ++i)
        Game_Call(self, other, FN_draw_text, vx + AREAS_LEFT, vy + LIST_TOP + LINE_HEIGHT * i,
                  Game_Element(table, Game_Index(i, 0)));
    const GameValue& output = Game_Var(self, VAR_total_array);
    const int32_t total = Game_Call(self, other, FN_array_length_1d, output).Int();
    // Each entry sits 8 pixels below the last, so entry 43 starts 360 pixels under the view's top.
    for (int32_t i = 0; i < total; ++i)
        Game_Call(self, other, FN_draw_text, vx + LINES_LEFT, vy + LIST_TOP + LINE_HEIGHT * i,
                  Game_Element(output, i));
}
