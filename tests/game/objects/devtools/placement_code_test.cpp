// The placement-code writers in a stage room (stage 03's stub room): made after the test lays
// out the world map and the instances, they write one block of creation code per area to
// "enemy_code.txt" in the save area (CR LF line ends), and list it on screen.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "Files/Object/Instance_Class.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestStandin.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t PLACEMENT_ROOM = 8; // stage03: its controller is stage03_task

class PlacementCode : public TestHudStage
{
  protected:
    void SetUp() override
    {
        stageRoom = PLACEMENT_ROOM;
        BootHud({"draw_text"});
        // Nothing that a writer selects stays from the room itself.
        for (int i = static_cast<int>(harness.Call("instance_number", {-3}).real) - 1; i >= 0; --i)
        {
            const double id = harness.Call("instance_find", {-3, i}).real;
            const std::string name =
                harness.Call("object_get_name", {harness.Call("variable_instance_get", {id, "object_index"})})
                    .text;
            if (name.rfind("QVenemy_0", 0) == 0 || name.rfind("QVpoison_0", 0) == 0 ||
                name == "collision_viewout" || name == "stage05_out_juel")
                harness.Destroy(static_cast<int32_t>(id));
        }
    }
    // The world map rows that scroll holds, and the controller's first screen at (column, row).
    void LayMap(std::initializer_list<const char*> rows, int column, int row)
    {
        CInstance* scroll = Instance_FindByID(harness.FirstInstance("scroll"));
        ASSERT_NE(scroll, nullptr);
        GameValue maps = Game_Array(nullptr, nullptr);
        int32_t i = 0;
        for (const char* text : rows)
            Game_SetElement(maps, i++, text);
        Game_Var(scroll, VAR_maps) = maps;
        harness.Set("stage03_task", "stage_start_x", column);
        harness.Set("stage03_task", "stage_start_y", row);
    }
    std::string Written() { return TestStandin_ReadBytes(harness.SaveArea() + "/enemy_code.txt"); }
};

TEST_F(PlacementCode, TheEnemyWriterWritesOneBlockPerAreaInTheOrderOfTheAreaLetters)
{
    LayMap({"aab#", "#cA+"}, 1, 0);
    harness.Create("QVenemy_0_01", 700, 100);      // cell (2, 0): area b
    harness.Create("QVenemy_0_02", 128.5, 64);     // cell (1, 0): area a
    harness.Create("collision_viewout", -16, 100); // cell (0, 0): area a
    harness.Create("QVenemy_a_00", 100, 100);      // a hazard of another family: left out
    harness.Create("QVpoison_0_00", 1280, 400); // x + 320 is 2.5 screens, rounded to 2: cell (2, 1), area A
    harness.Create("QVenemy_0_03", 1300, 400);  // cell (3, 1) is "+", no area of this writer
    TestStandin_WriteText(harness.SaveArea() + "/enemy_code.txt", "an earlier run\r\n");
    const int32_t tool = harness.Create("enemy_list_create", 0, 0);
    ASSERT_NE(tool, NOONE);
    EXPECT_EQ(Written(), "if map_string_temp==\"a\"{\r\n"
                         "instance_create_depth(128.50,64,500,QVenemy_0_02)\r\n"
                         "instance_create_depth(-16,100,500,collision_viewout)\r\n"
                         "}\r\n"
                         "if map_string_temp==\"b\"{\r\n"
                         "instance_create_depth(700,100,500,QVenemy_0_01)\r\n"
                         "}\r\n"
                         "if map_string_temp==\"A\"{\r\n"
                         "instance_create_depth(1280,400,500,QVpoison_0_00)\r\n"
                         "}\r\n");
    EXPECT_EQ(harness.Call("variable_instance_get", {tool, "depth"}).real, -2000);

    // The listing: the 52 area characters at the view's left, the lines beside them.
    harness.ClearCalls();
    Step();
    const double camera = harness.Call("view_get_camera", {0}).real;
    const double vx = harness.Call("camera_get_view_x", {camera}).real;
    const double vy = harness.Call("camera_get_view_y", {camera}).real;
    int areas = 0, lines = 0;
    for (const GameHarnessCall& call : harness.Calls("draw_text"))
    {
        if (call.args[0].real == vx + 16 && call.args[1].real == vy + 16 + 8 * areas) ++areas;
        if (call.args[0].real == vx + 32 && call.args[1].real == vy + 16 + 8 * lines) ++lines;
    }
    EXPECT_EQ(areas, 52);
    EXPECT_EQ(lines, 10);
}

// Cells left of, right of, above and below the world map name no area: such an instance is
// left out without an error, and the instances on the map are written as ever.
TEST_F(PlacementCode, TheEnemyWriterLeavesOutInstancesOffTheWorldMap)
{
    LayMap({"ab", "cd"}, 0, 0);
    harness.Create("QVenemy_0_01", -400, 100); // column -1
    harness.Create("QVenemy_0_02", 1300, 100); // column 2, past the row's end
    harness.Create("QVenemy_0_03", 100, -200); // row -1
    harness.Create("QVenemy_0_04", 100, 800);  // row 2, past the map's last row
    harness.Create("QVenemy_0_05", 700, 400);  // cell (1, 1): area d
    ASSERT_NE(harness.Create("enemy_list_create", 0, 0), NOONE);
    EXPECT_EQ(Written(), "if map_string_temp==\"d\"{\r\n"
                         "instance_create_depth(700,400,500,QVenemy_0_05)\r\n"
                         "}\r\n");
    Step(); // a runtime error of the writer would fail the test here
}

TEST_F(PlacementCode, WithNothingSelectedTheFileHoldsTheDigitZero)
{
    LayMap({"aaaa", "aaaa"}, 0, 0);
    harness.Create("QVenemy_a_00", 100, 100);
    ASSERT_NE(harness.Create("enemy_list_create", 0, 0), NOONE);
    EXPECT_EQ(Written(), "0\r\n");
    ASSERT_NE(harness.Create("juel_effect_list_create", 0, 0), NOONE);
    EXPECT_EQ(Written(), "0\r\n");
}

TEST_F(PlacementCode, TheGemWriterGivesEachGemItsPointTowardsTheCentreAndWritesPlusAndPercentLast)
{
    LayMap({"a......", ".......", ".......", ".......", ".....%+"}, 0, 0);
    harness.Create("stage05_out_juel", 3832, 1590); // cell (5, 4): "%"
    harness.Create("stage05_out_juel", 4000, 1590); // cell (6, 4): "+"
    harness.Create("stage05_out_juel", 128, 64);    // cell (0, 0): a
    harness.Create("QVenemy_0_02", 130, 64);        // only gems are written
    ASSERT_NE(harness.Create("juel_effect_list_create", 0, 0), NOONE);
    EXPECT_EQ(Written(), "if map_string_temp==\"a\"{\r\n"
                         "var a=instance_create_depth(128,64,500,stage05_out_juel)\r\n"
                         "a.pos_x=a.x+44\r\n"
                         "a.pos_y=a.y+18\r\n"
                         "}\r\n"
                         "if map_string_temp==\"+\"{\r\n"
                         "var a=instance_create_depth(4000,1590,500,stage05_out_juel)\r\n"
                         "a.pos_x=a.x+-48\r\n"
                         "a.pos_y=a.y+0\r\n"
                         "}\r\n"
                         "if map_string_temp==\"%\"{\r\n"
                         "var a=instance_create_depth(3832,1590,500,stage05_out_juel)\r\n"
                         "a.pos_x=a.x+48\r\n"
                         "a.pos_y=a.y+0\r\n"
                         "}\r\n");
}
} // namespace
#endif
