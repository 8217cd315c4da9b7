// Stage 03's controller in the stand-in's stub stage-03 room (room 8), with the player held
// where an area lies: every area's enemies and machinery made on entry, in order, with their
// settings (those that depend on the player's side decided strictly at entry), and nothing of
// the previous area left; the bridges of the upper level built and taken away at the block's
// edges; the clouds by game time; the boss room's pan, message, companion's move and fight
// start, with and without an earlier fight; the defeat camera and the poses at the defeat
// dialogue's lines; the far layer shown only right of map column 26; the exits and the title.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceArray.h"
#include "tests/support/TestStageAreas.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// Shared fixture of the stage 03 tests. It boots the room with its live controller and gives the
// tests two ways to read state: by object name through the harness, and by instance id where
// several instances of one object are alive. Time advances just where a test steps the harness or
// runs it until a condition holds.
class Stage03TaskStage : public TestHudStage
{
  protected:
    // The argument lists the builtins whose calls are recorded. A test that passes its own list
    // replaces the default, so it has to name instance_create_depth again if it checks what was
    // made.
    void BootStage03(const std::vector<std::string>& record = {"instance_create_depth"})
    {
        // Both settings are assigned before BootHud runs, so the boot already sees them; set
        // afterwards they could not choose the room it starts in.
        stageRoom = LOOK_ROOM;
        liveStageController = true;
        BootHud(record);
        // A fatal assertion inside BootHud leaves just that function. Without this check the lines
        // below would go on working on a game that did not boot.
        if (HasFatalFailure()) return;
        // The language is chosen before the text is loaded, because the load reads the lines of
        // the language set at that moment. The title test relies on this when it compares the
        // Japanese caption.
        harness.SetGlobal("language", 1);
        CInstance* input = Instance_FindByID(harness.FirstInstance("input_task"));
        ASSERT_NE(input, nullptr);
        Game_Script(psl_Script_load_text, input, input);
    }
    // The player put at (x, y) and held there for two steps, as a scene holds it.
    void HoldPlayer(double x, double y) { TestHoldPlayerAt(harness, x, y); }
    // Holds the player at (x, y) until the controller has taken the area `letter`.
    bool EnterArea(const std::string& letter, double x, double y)
    {
        // The result tells whether the area was reached. Callers wrap it in ASSERT_TRUE, since the
        // checks that follow read that area's instances and would say nothing in another one.
        return TestEnterArea(harness, "stage03_task", letter, x, y);
    }
    // Holds the player at (x, y) for `frames` steps.
    void StepHeld(double x, double y, int frames = 1)
    {
        // The position is set again before each step, not once before the loop, so that whatever a
        // step does to the player (falling, walking, being pushed) does not add up over the
        // frames.
        for (int i = 0; i < frames; ++i)
        {
            HoldPlayer(x, y);
            Step();
        }
    }
    // The letter of the area the controller has taken, which may lag behind the cell the player is
    // in: while the game is paused it keeps the old letter.
    std::string Area() { return harness.Get("stage03_task", "map_string_temp").text; }
    double TaskReal(const char* variable) { return harness.Get("stage03_task", variable).real; }
    // The live instances of the object, in the room's order.
    std::vector<int32_t> Live(const char* object) { return TestLiveInstances(harness, object); }
    // Reads one given instance. It is needed where an object has several live instances with
    // different values, such as the two blocks at the sides of the boss room.
    double VarOf(int32_t id, const char* variable)
    {
        return harness.Call("variable_instance_get", {id, variable}).real;
    }
    // One entry of the saved progress. The flags are strings, so tests compare with
    // GameHarnessValue("1") and not with the number 1. Entry 215 belongs to the stage title, entry
    // 225 to the start of the boss fight.
    GameHarnessValue Progress(int index)
    {
        // The element is kept in a named local because the conversion below takes the address of
        // its value; the local keeps that address valid for the call.
        const GameValue element = Game_Element(Game_Global(VAR_save_temp), index);
        return GameHarnessValue::From(&element.v);
    }
    // The id of the message in the open text box, or an empty string when there is no box. Waiting
    // loops use that second case to tell that a box has closed and that a tap is not wanted.
    std::string BoxMessage()
    {
        if (harness.FirstInstance("textbox") == NOONE) return "";
        return harness.Get("textbox", "stringserial_H").text;
    }
    // Asks the game's own script whether the message has been read to its end. That differs from
    // BoxMessage, which tells what the box shows now.
    bool Ended(const char* id)
    {
        CInstance* input = Instance_FindByID(harness.FirstInstance("input_task"));
        return Game_Script(psl_Script_message_end, input, input, id).Bool();
    }
    // Checks the instance's settings ("name=value" words; a list of numbers is
    // "name=a,b,c,d").
    void CheckSettings(int32_t id, const std::string& settings, const std::string& what)
    {
        // Words are split at white space, so a value must not contain any. "rot_speed=-1
        // backobject=1" gives two words and two checks; variables that are not named are not
        // looked at.
        std::istringstream words(settings);
        std::string word;
        while (words >> word)
        {
            // For "rot_speed=-1" the name is "rot_speed" and the value "-1". Each word needs its
            // '=': without one, find gives npos, both parts become the whole word and std::stod
            // throws on a plain name.
            const size_t eq = word.find('=');
            const std::string name = word.substr(0, eq);
            const std::string value = word.substr(eq + 1);
            // This variable holds an array and cannot be read as one number, so it is compared as
            // a whole, length included: "0,-128,0,0" must match exactly four elements. The
            // continue keeps it from the numeric check below.
            if (name == "move_array")
            {
                std::vector<double> expected;
                std::istringstream numbers(value);
                for (std::string number; std::getline(numbers, number, ',');)
                    expected.push_back(std::stod(number));
                EXPECT_EQ(TestInstanceArray(id, VAR_move_array), expected) << what;
                continue;
            }
            // Compared exactly, without a tolerance. The fractions used in the tables, 0.5 and
            // -0.5, have exact binary forms, so the parsed value and the game's value can be
            // equal.
            EXPECT_EQ(harness.Call("variable_instance_get", {id, name.c_str()}).real, std::stod(value))
                << what << " " << name;
        }
    }
};

// ---- Areas -----------------------------------------------------------------------------------

// The 19 areas with objects, entered with the player at the area's first instance (in "w" to
// the right of the scene's start).
const std::vector<TestAreaCase>& Stage03TaskAreas()
{
    // Built once, at the first call, and then shared by reference. Each list is in creation order,
    // which the test compares by position. The hold point is part of the expected result: area "c"
    // is held at y 1344, below its line at 1180, so its gears turn 1, 2 and -1; held at 1180 or
    // above, the last two would turn the other way. Moving a hold point across such a line
    // therefore means changing the settings too.
    static const std::vector<TestAreaCase> areas = {
        {"a",
         4760,
         2048,
         {
             {"QVenemy_0_50", 4760, 2048, 500, ""},
         }},
        {"b",
         3952,
         1872,
         {
             {"QVenemy_0_84", 3952, 1872, 500, ""},
             {"QVenemy_0_84", 4136, 1544, 500, ""},
             {"QVenemy_a_03", 4224, 1992, 400, "rot_speed=-1 backobject=1"},
             {"QVenemy_a_03", 4224, 1608, 400, "rot_speed=10 backobject=1"},
             {"bat_machine_ob", 4160, 1800, 400, "rot_speed=1 hane_number=2 image=1"},
         }},
        {"c",
         4952,
         1344,
         {
             {"QVenemy_0_23l", 4952, 1344, 500, ""},
             {"QVenemy_0_23r", 4648, 1344, 500, ""},
             {"gear_ob", 4800, 1632, 400, "gear_size=1 rot_speed=1"},
             {"gear_ob", 4720, 984, 400, "gear_size=0 rot_speed=2"},
             {"gear_ob", 4872, 984, 400, "gear_size=1 rot_speed=-1"},
             {"move_platform", 4800, 1472, 400,
              "move_array=0,-128,0,0 sprite_numb=0 chain_mode=1 backobject=1"},
             {"move_platform", 4624, 1152, 400,
              "move_array=0,-128,0,0 sprite_numb=0 chain_mode=1 backobject=1"},
             {"conveyer_ob", 4672, 1248, 400, "x_size=8 move_speed=-1"},
             {"QVenemy_a_03", 4672, 1560, 400, "rot_speed=-10 backobject=1"},
             {"QVenemy_a_03", 4624, 1264, 400, "rot_speed=10 backobject=1"},
             {"QVenemy_a_03", 4976, 1080, 400, "rot_speed=-10 backobject=1"},
             {"QVenemy_a_03", 4872, 824, 400, "rot_speed=5 backobject=1 image=1"},
         }},
        {"d",
         5552,
         864,
         {
             {"QVenemy_0_23l", 5552, 864, 500, ""},
             {"QVenemy_0_23l", 5448, 1344, 500, ""},
             {"bat_machine_ob", 5552, 912, 400, "rot_speed=1 hane_number=4 image=1"},
             {"bat_machine_ob", 5328, 1168, 400, "rot_speed=1 hane_number=4 reverse=1 image=1"},
         }},
        {"e",
         6080,
         1216,
         {
             {"QVenemy_0_82", 6080, 1216, 500, ""},
             {"QVenemy_0_82", 6080, 1544, 500, ""},
             {"QVenemy_0_82", 6080, 1696, 500, ""},
             {"QVenemy_0_82", 6080, 1368, 500, ""},
             {"QVenemy_a_03", 6160, 1328, 80, "rot_speed=10 green=1 backobject=1 rot=180"},
             {"QVenemy_a_03", 6000, 1488, 80, "rot_speed=10 green=1 backobject=1 rot=0"},
         }},
        {"f",
         6576,
         1560,
         {
             {"QVenemy_0_27", 6576, 1560, 500, ""},
             {"QVenemy_0_27", 6616, 1600, 500, ""},
             {"QVenemy_0_27", 6872, 960, 500, ""},
             {"QVenemy_0_27", 6904, 1008, 500, ""},
             {"QVenemy_a_00", 6496, 1728, 400, "xscale=14"},
             {"gear_ob", 6880, 1664, 400, "gear_size=0 rot_speed=1"},
             {"gear_ob", 6560, 1408, 400, "gear_size=0 rot_speed=3"},
             {"gear_ob", 6720, 1280, 400, "gear_size=1 rot_speed=2 reverse=1"},
             {"gear_ob", 6880, 1280, 400, "gear_size=0 rot_speed=-3"},
             {"move_platform", 6560, 1664, 400,
              "move_array=192,0,0,0 sprite_numb=0 chain_mode=1 backobject=1"},
             {"move_platform", 6880, 1544, 400,
              "move_array=0,-64,0,0 sprite_numb=0 chain_mode=1 backobject=1"},
             {"move_platform", 6560, 1288, 400,
              "move_array=0,-64,0,0 sprite_numb=0 chain_mode=1 backobject=1"},
             {"move_platform", 6880, 1160, 400,
              "move_array=0,-64,0,0 sprite_numb=0 chain_mode=1 backobject=1"},
             {"conveyer_ob", 6624, 1440, 400, "x_size=6 move_speed=-2 backobject=1"},
             {"conveyer_ob", 6656, 1024, 400, "x_size=4 move_speed=-2"},
             {"bat_machine_ob", 6720, 1520, 400, "rot_speed=-1 hane_number=4 reverse=1 image=1 backobject=1"},
             {"bat_machine_ob", 6720, 904, 400, "rot_speed=-1 hane_number=4 green=1 image=1 backobject=1"},
             {"QVenemy_a_03", 6512, 1504, 400, "rot_speed=-5 backobject=1 image=1"},
             {"QVenemy_a_03", 6928, 1376, 400, "rot_speed=5 backobject=1 image=1"},
             {"QVenemy_a_03", 6720, 1120, 400, "rot_speed=5 rot=180 backobject=1 image=1"},
             {"QVenemy_a_03", 6616, 1080, 400, "rot_speed=-10 backobject=1"},
         }},
        {"g",
         7216,
         1696,
         {
             {"QVenemy_0_81", 7216, 1696, 500, ""},
             {"QVenemy_0_81", 7256, 1672, 500, ""},
             {"QVenemy_0_81", 7360, 1552, 500, ""},
             {"QVenemy_0_81", 7360, 1504, 500, ""},
             {"QVenemy_0_81", 7512, 1664, 500, ""},
             {"QVenemy_0_81", 7544, 1696, 500, ""},
             {"QVenemy_0_81", 7232, 1368, 500, ""},
             {"QVenemy_0_81", 7192, 1400, 500, ""},
             {"QVenemy_0_81", 7360, 1216, 500, ""},
             {"QVenemy_0_81", 7512, 1216, 500, ""},
             {"QVenemy_0_81", 7560, 1216, 500, ""},
         }},
        {"h",
         7360,
         752,
         {
             {"gear_ob", 7360, 752, 400, "gear_size=1 rot_speed=-1 green=1"},
             {"bat_machine_ob", 7216, 616, 400, "rot_speed=0.5 hane_number=4 green=1 image=1"},
             {"QVenemy_a_00", 7104, 992, 400, "xscale=16"},
         }},
        {"i",
         6016,
         960,
         {
             {"QVenemy_0_23r", 6016, 960, 500, ""},
             {"QVenemy_0_23l", 5968, 800, 500, ""},
             {"gear_ob", 6112, 840, 400, "gear_size=1 rot_speed=1 nonstop=1"},
             {"gear_ob", 6256, 736, 400, "gear_size=0 rot_speed=2"},
             {"bat_machine_ob", 6112, 840, 400, "rot_speed=1 hane_number=4 nonstop=1 image=1"},
             {"bat_machine_ob", 6080, 488, 400, "rot_speed=1 hane_number=4 nonstop=1 image=1 backobject=1"},
             {"conveyer_ob", 5952, 608, 400, "x_size=8 move_speed=2 reverse=1"},
             {"QVenemy_a_03", 5904, 664, 400, "rot_speed=5 backobject=1 image=1"},
             {"QVenemy_a_03", 6256, 840, 400, "rot_speed=-5 backobject=1"},
         }},
        {"k",
         4864,
         464,
         {
             {"bat_machine_ob", 4864, 464, 400,
              "rot_speed=-0.5 hane_number=3 reverse=1 image=1 backobject=1"},
             {"bat_machine_ob", 5376, 464, 400, "rot_speed=0.5 hane_number=3 green=1 image=1 backobject=1"},
             {"move_platform", 5024, 568, 400,
              "move_array=-320,0,0,0 sprite_numb=0 chain_mode=1 backobject=1"},
             {"move_platform", 5536, 576, 400,
              "move_array=-320,0,0,0 reverse=1 sprite_numb=0 chain_mode=1 backobject=1"},
             {"QVenemy_a_00", 4608, 640, 400, "xscale=32"},
         }},
        {"l",
         4112,
         768,
         {
             {"QVenemy_0_49", 4112, 768, 500, ""},
             {"QVenemy_0_49", 4368, 744, 500, ""},
             {"QVenemy_0_49", 3952, 512, 500, ""},
             {"QVenemy_0_49", 4112, 1056, 500, ""},
             {"QVenemy_0_49", 4112, 1312, 500, ""},
         }},
        {"m",
         2768,
         920,
         {
             {"QVenemy_0_81", 2768, 920, 500, ""},
             {"QVenemy_0_81", 2800, 872, 500, ""},
             {"QVenemy_0_81", 2872, 912, 500, ""},
             {"QVenemy_0_81", 2904, 848, 500, ""},
             {"QVenemy_0_81", 2968, 896, 500, ""},
             {"QVenemy_0_81", 2352, 928, 500, ""},
             {"QVenemy_0_81", 2408, 888, 500, ""},
             {"QVenemy_0_81", 2296, 872, 500, ""},
             {"QVenemy_0_81", 2096, 864, 500, ""},
             {"QVenemy_0_81", 1704, 816, 500, ""},
             {"QVenemy_0_81", 1760, 784, 500, ""},
             {"QVenemy_0_81", 1640, 784, 500, ""},
             {"QVenemy_0_81", 1624, 848, 500, ""},
             {"QVenemy_0_81", 1512, 816, 500, ""},
             {"QVenemy_0_81", 1448, 784, 500, ""},
         }},
        {"n",
         888,
         784,
         {
             {"QVenemy_0_84", 888, 784, 500, ""},
             {"QVenemy_0_84", 1040, 648, 500, ""},
             {"QVenemy_0_81", 1016, 784, 500, ""},
             {"QVenemy_0_81", 888, 648, 500, ""},
         }},
        {"o",
         1608,
         480,
         {
             {"QVenemy_0_44", 1608, 480, 500, ""},
             {"QVenemy_0_44", 1640, 512, 500, ""},
             {"QVenemy_0_44", 1720, 480, 500, ""},
             {"QVenemy_0_44", 2096, 496, 500, ""},
             {"QVenemy_0_44", 2448, 504, 500, ""},
             {"QVenemy_0_44", 2488, 480, 500, ""},
             {"QVenemy_0_44", 2584, 512, 500, ""},
             {"QVenemy_0_44", 2592, 432, 500, ""},
         }},
        {"q",
         3440,
         1376,
         {
             {"QVenemy_0_49", 3440, 1376, 500, ""},
             {"QVenemy_0_49", 3600, 1184, 500, ""},
             {"QVenemy_0_49", 3440, 1504, 500, ""},
             {"QVenemy_0_49", 3632, 1680, 500, ""},
             {"QVenemy_0_49", 3440, 1864, 500, ""},
             {"QVenemy_0_49", 3600, 1864, 500, ""},
             {"QVenemy_0_84", 3528, 1512, 500, ""},
             {"QVenemy_0_84", 3528, 1824, 500, ""},
         }},
        {"r",
         2232,
         2016,
         {
             {"QVenemy_0_50", 2232, 2016, 500, ""},
             {"QVenemy_0_50", 2880, 2016, 500, ""},
         }},
        {"s",
         1600,
         2064,
         {
             {"QVenemy_0_82", 1600, 2064, 500, ""},
             {"QVenemy_0_82", 1600, 1936, 500, ""},
             {"QVenemy_0_82", 1600, 1792, 500, ""},
             {"QVenemy_0_82", 1600, 1584, 500, ""},
             {"QVenemy_0_84", 1440, 1872, 500, ""},
             {"QVenemy_0_84", 1752, 1744, 500, ""},
         }},
        {"u",
         2888,
         1696,
         {
             {"QVenemy_0_23l", 2888, 1696, 500, ""},
             {"QVenemy_0_23r", 2800, 1536, 500, ""},
             {"QVenemy_0_23r", 2800, 1280, 500, ""},
             {"QVenemy_0_23l", 2888, 1408, 500, ""},
         }},
        {"w",
         1500,
         1200,
         {
             {"QVenemy_0_46", 1280, 1200, 500, ""},
             {"QVenemy_0_47", 1280, 1240, 500, ""},
             {"QVenemy_a_00", 640, 1216, 400, "image_alpha=0"},
             {"QVenemy_a_00", 672, 1232, 400, "image_alpha=0"},
             {"QVenemy_a_00", 1856, 1232, 400, "image_alpha=0"},
             {"QVenemy_a_00", 1888, 1216, 400, "image_alpha=0"},
         }},
    };
    return areas;
}

// Everything the clean-up takes away on an area change.
constexpr const char* STAGE03_TASK_CLEAN_UP[] = {
    "water_ob",      "QVenemy_a_03", "QVenemy_a_00", "bat_machine_ob", "gear_ob",
    "move_platform", "conveyer_ob",  "chain_draw",   "rotate_draw",    "QVenemy_a_01",
    "QVenemy_0_27",  "QVenemy_0_44", "QVenemy_0_45", "QVenemy_0_23l",  "QVenemy_0_23r",
    "QVenemy_0_50",  "QVenemy_0_49", "QVenemy_0_80", "QVenemy_0_81",   "QVenemy_0_82",
    "QVenemy_0_83",  "QVenemy_0_84", "QVenemy_0_46", "QVenemy_0_47",   "usagi_shader",
};

// Walks through the areas in table order without leaving the room, so every entry checks two
// things at once: what the new area makes, and that nothing of the area before it has survived.
TEST_F(Stage03TaskStage, EveryAreaMakesItsEnemiesThenItsMachineryAndClearsThePreviousArea)
{
    BootStage03();
    // The map cell of the room's top left corner. The cells named in these tests follow from it
    // with cells of 640 by 360 pixels: (1000, 900) lies one cell right and two down, which is 22 +
    // 1 = 23 and 5 + 2 = 7.
    EXPECT_EQ(TaskReal("stage_start_x"), 22);
    EXPECT_EQ(TaskReal("stage_start_y"), 5);
    // The kinds that at least one area in the table makes. The clean-up list is longer, and its
    // other kinds have no expected number per area.
    std::set<std::string> kinds;
    std::map<double, std::string> names; // object index to name, of the areas' kinds
    for (const TestAreaCase& area : Stage03TaskAreas())
        for (const TestAreaMade& made : area.made)
        {
            kinds.insert(made.object);
            names[harness.ObjectIndex(made.object)] = made.object;
        }
    for (const TestAreaCase& area : Stage03TaskAreas())
    {
        SCOPED_TRACE(std::string("area ") + area.letter);
        ASSERT_TRUE(EnterArea(area.letter, area.holdX, area.holdY));
        // The flag is read in the very step of the change. No step may be put between the entry
        // and the checks below, as they pick out recorded calls by the current frame.
        EXPECT_EQ(TaskReal("map_change"), 1);
        // The change's makes of the areas' kinds, in order, at their creation depths.
        std::vector<GameHarnessCall> calls;
        // The record also holds calls of earlier frames and of other objects, such as clouds, so
        // both are filtered out. Argument 3 is the object index; 0 to 2 are x, y and depth.
        for (const GameHarnessCall& call : harness.Calls("instance_create_depth"))
            if (call.frame == harness.Frame() && names.count(call.args[3].real)) calls.push_back(call);
        // The sizes have to agree before the loop, which uses one index for both lists. An
        // expectation that lets the test go on could read past the end of area.made.
        ASSERT_EQ(calls.size(), area.made.size());
        for (size_t i = 0; i < calls.size(); ++i)
        {
            const TestAreaMade& e = area.made[i];
            // The filter above let through just indices that are in the map, so the lookup with []
            // finds an entry here and does not add an empty one.
            EXPECT_EQ(names[calls[i].args[3].real], e.object) << "#" << i;
            EXPECT_EQ(calls[i].args[0].real, e.x) << "#" << i;
            EXPECT_EQ(calls[i].args[1].real, e.y) << "#" << i;
            EXPECT_EQ(calls[i].args[2].real, e.depth) << "#" << i;
        }
        // Of the listed kinds only this area's instances are left, with their settings.
        for (const char* kind : STAGE03_TASK_CLEAN_UP)
        {
            std::vector<const TestAreaMade*> expected;
            // Picks this kind's rows out of the mixed list and keeps their order, so that the
            // first live gear is compared with the first gear row, the second with the second, and
            // so on.
            for (const TestAreaMade& e : area.made)
                if (kind == std::string(e.object)) expected.push_back(&e);
            const std::vector<int32_t> live = Live(kind);
            // Kinds such as chain_draw or rotate_draw stand in no area's list, so there is no
            // number to compare them with here. They are covered after the loop, where one of
            // every kind is made by hand.
            if (!kinds.count(kind)) continue; // made by the areas' own instances
            ASSERT_EQ(live.size(), expected.size()) << kind;
            for (size_t i = 0; i < live.size(); ++i)
                CheckSettings(live[i], expected[i]->settings, std::string(kind) + " #" + std::to_string(i));
        }
    }
    // A letter without blocks still clears the area: "j" (map cell (28, 5)) leaves nothing of
    // the listed kinds, whoever made them (shots in flight, glows, drive wheels, water).
    for (const char* kind : STAGE03_TASK_CLEAN_UP)
        ASSERT_NE(harness.Create(kind, 1000, 900, 500), NOONE) << kind;
    // One instance of every listed kind was made just before, so an empty list below shows removal
    // and not mere absence. The point lies in cell (28, 5): 3900 is six cells of 640 to the right
    // of column 22, and 200 is still in the first row.
    ASSERT_TRUE(EnterArea("j", 3900, 200));
    for (const char* kind : STAGE03_TASK_CLEAN_UP)
        EXPECT_TRUE(Live(kind).empty()) << kind;
}
// Settings decided by the player's side of a fixed x or y at entry, strictly: on the line the
// "else" value.
struct Stage03TaskSideCase
{
    const char* letter;
    double x;
    double y;
    const char* object;
    const char* variable;
    std::vector<double> values; // of the object's instances, in order
};

// Each row enters an area at a chosen point and compares one variable across the live instances of
// one object. The detour through area "a" is needed because rows of the same letter follow each
// other, and settings are decided at entry alone.
TEST_F(Stage03TaskStage, SettingsByThePlayersSideTakeTheElseValueOnTheLine)
{
    // The rows sit one pixel apart around each line. Area "f" has two conditions and needs three
    // rows: the second machine turns by 1 at (6719, 1339), and reaching either x 6720 or y 1340 is
    // enough for -1. Values that stay the same between rows, like the first gear of "c", show
    // which instances do not depend on the side.
    const Stage03TaskSideCase cases[] = {
        {"c", 4800, 1181, "gear_ob", "rot_speed", {1, 2, -1}},
        {"c", 4800, 1180, "gear_ob", "rot_speed", {1, -2, 1}},
        {"d", 5552, 1079, "bat_machine_ob", "rot_speed", {1, 1}},
        {"d", 5552, 1080, "bat_machine_ob", "rot_speed", {-1, -1}},
        {"e", 6080, 1439, "QVenemy_a_03", "rot", {180, 0}},
        {"e", 6080, 1440, "QVenemy_a_03", "rot", {0, 180}},
        {"f", 6719, 1339, "bat_machine_ob", "rot_speed", {-1, 1}},
        {"f", 6720, 1339, "bat_machine_ob", "rot_speed", {-1, -1}},
        {"f", 6719, 1340, "bat_machine_ob", "rot_speed", {-1, -1}},
        {"i", 6079, 960, "bat_machine_ob", "rot_speed", {1, 1}},
        {"i", 6080, 960, "bat_machine_ob", "rot_speed", {1, -1}},
        {"k", 5119, 464, "bat_machine_ob", "rot_speed", {-0.5, 0.5}},
        {"k", 5120, 464, "bat_machine_ob", "rot_speed", {0.5, -0.5}},
    };
    BootStage03();
    for (const Stage03TaskSideCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.letter) + " at (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                     ")");
        // Through an area without machinery, so that the next entry is a change.
        ASSERT_TRUE(EnterArea("a", 4760, 2048));
        ASSERT_TRUE(EnterArea(c.letter, c.x, c.y));
        const std::vector<int32_t> made = Live(c.object);
        // All live instances of the object are compared, not just those that change, so the row
        // must hold one value for each. The check also guards the index into c.values below.
        ASSERT_EQ(made.size(), c.values.size());
        for (size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(VarOf(made[i], c.variable), c.values[i]) << c.object << " #" << i;
    }
}

// ---- Bridges ---------------------------------------------------------------------------------

constexpr double STAGE03_TASK_BRIDGE_X[] = {1536, 1728, 2752, 2944, 2176, 2368};

// Follows the bridges through a block of map cells: built in the step that enters it, left alone
// while the player is inside, removed with their debris in the step that leaves it. The edges are
// tried at the left, at the right and at the bottom.
TEST_F(Stage03TaskStage, TheBridgesStandWhileThePlayerIsInColumns24To26UpToRow7AndComeBackWhole)
{
    BootStage03();
    // Valid just after the single step that enters the block, since it also demands that the six
    // creations were recorded in the current frame. One more step in between and the list of
    // depths would be empty.
    auto expectBuilt = [&](const char* where)
    {
        SCOPED_TRACE(where);
        EXPECT_EQ(TaskReal("bridge_create"), 1);
        const std::vector<int32_t> segments = Live("break_bridge_ob");
        ASSERT_EQ(segments.size(), 6u);
        for (size_t i = 0; i < segments.size(); ++i)
        {
            // The positions are in creation order, not from left to right. With cells of 640 by
            // 360, x 1536 and 1728 lie in column 24, 2752 and 2944 in column 26, and 2176 and 2368
            // in column 25, all at y 592 in row 6. The pair made last is the reversed one.
            EXPECT_EQ(VarOf(segments[i], "x"), STAGE03_TASK_BRIDGE_X[i]) << "#" << i;
            EXPECT_EQ(VarOf(segments[i], "y"), 592) << "#" << i;
            EXPECT_EQ(VarOf(segments[i], "reverse") == 1, i >= 4) << "#" << i;
        }
        std::vector<double> depths;
        for (const GameHarnessCall& call : Made("break_bridge_ob"))
            if (call.frame == harness.Frame()) depths.push_back(call.args[2].real);
        EXPECT_EQ(depths, std::vector<double>(6, 0)) << "made in this step at depth 0";
    };
    // Looks for the debris kinds as well as the standing segments. A falling piece or smoke left
    // behind would otherwise show up beside a freshly built bridge on the next entry.
    auto expectGone = [&](const char* where)
    {
        SCOPED_TRACE(where);
        EXPECT_EQ(TaskReal("bridge_create"), 0);
        for (const char* piece : {"break_bridge_ob", "break_bridge_des_ob", "break_smoke", "hahen_ob"})
            EXPECT_TRUE(Live(piece).empty()) << piece;
    };
    // Cell (23, 7) lies outside the block; (26, 7) inside.
    StepHeld(1000, 900, 2);
    // The column is 22 + 1, as 1000 lies in the second cell of 640 pixels. The cell is checked
    // along with the bridges so that a wrong position is not taken for a wrong rule.
    EXPECT_EQ(harness.Get("scroll", "map_point_x").real, 23);
    expectGone("cell (23, 7)");
    StepHeld(1600, 900);
    ASSERT_EQ(harness.Get("scroll", "map_point_x").real, 24);
    ASSERT_EQ(harness.Get("scroll", "map_point_y").real, 7);
    expectBuilt("cell (24, 7)");
    StepHeld(1000, 900);
    expectGone("back to (23, 7)");
    StepHeld(2880, 900);
    ASSERT_EQ(harness.Get("scroll", "map_point_x").real, 26);
    ASSERT_EQ(harness.Get("scroll", "map_point_y").real, 7);
    expectBuilt("cell (26, 7)");

    // A fallen segment with its debris stays fallen while the player is in the block.
    ASSERT_FALSE(Live("break_bridge_ob").empty());
    // The fall is imitated by hand: one segment is destroyed and one piece of each kind of debris
    // is made at its place. That way the result does not depend on how a segment breaks under the
    // player.
    harness.Destroy(Live("break_bridge_ob")[0]);
    harness.Create("break_smoke", 1536, 592);
    harness.Create("hahen_ob", 1536, 592);
    harness.Create("break_bridge_des_ob", 1536, 592);
    StepHeld(1600, 500); // cell (24, 6)
    // Five, not six: moving to another cell inside the block does not fill the gap, as
    // bridge_create is still 1. The missing segment returns after the player has left the block
    // and come in again.
    EXPECT_EQ(Live("break_bridge_ob").size(), 5u);
    ASSERT_FALSE(Live("break_bridge_des_ob").empty());
    ASSERT_FALSE(Live("break_smoke").empty());
    EXPECT_EQ(TaskReal("bridge_create"), 1);

    // Out to (27, 7): everything of the bridges goes; back in, all six stand again.
    StepHeld(3300, 900);
    ASSERT_EQ(harness.Get("scroll", "map_point_x").real, 27);
    expectGone("cell (27, 7)");
    StepHeld(2880, 900);
    expectBuilt("back in (26, 7)");
    // Down to (26, 8): gone again.
    StepHeld(2880, 1250);
    // The column is still 26, so leaving downwards is what removes the bridges here: 1250 is in
    // the fourth row of the room, 5 + 3 = 8.
    ASSERT_EQ(harness.Get("scroll", "map_point_y").real, 8);
    expectGone("cell (26, 8)");
}
// ---- Clouds, music and title -------------------------------------------------------------------

constexpr int32_t STAGE03_TASK_KEY_SLOW = 90; // Z, held: slow motion

TEST_F(Stage03TaskStage, CloudsComeByGameTimeTheMusicAtCount10AndTheTitleAt60WithItsFlagAt300)
{
    onStage = [this] { harness.SetGlobal("exitem_B", 1); }; // the time stop unlocked
    // random_range is recorded too, because a cloud's x can be tested for its range but not for
    // its exact value; the draw made in the same frame is looked up instead.
    BootStage03({"instance_create_depth", "random_range"});
    // The frames in which clouds were made, counted strictly after the given one. Marking a frame
    // and stepping on thus measures one stretch of time without the clouds before it.
    auto cloudFrames = [&](int64_t after)
    {
        std::vector<int64_t> frames;
        for (const GameHarnessCall& call : Made("cloud_ob"))
            if (call.frame > after) frames.push_back(call.frame);
        return frames;
    };
    // Checks the distance between neighbours, not when the first cloud comes, as the timer may be
    // anywhere in its cycle at the mark. At least two clouds are required, or the loop would check
    // nothing and pass.
    auto expectEvery = [&](const std::vector<int64_t>& frames, int64_t steps, const char* what)
    {
        ASSERT_GE(frames.size(), 2u) << what;
        for (size_t i = 1; i < frames.size(); ++i)
            EXPECT_EQ(frames[i] - frames[i - 1], steps) << what << " #" << i;
    };

    // The wait below looks for a count of exactly 10 and would run into its limit if the count had
    // already gone past it.
    ASSERT_LT(TaskReal("room_count"), 10);
    // Replaced by another value so that "bgm03" afterwards can come just from a change made during
    // the wait.
    harness.SetGlobal("music_play", "0");
    ASSERT_TRUE(harness.RunUntil([&] { return TaskReal("room_count") == 10; }, 20, "count 10"));
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("bgm03"));

    // At normal speed one cloud every 10 steps, along the top of the view, far back.
    int64_t from = harness.Frame();
    Step(35);
    expectEvery(cloudFrames(from), 10, "normal speed");
    // Takes in all clouds made so far, also those before the mark. The view corner is read now and
    // not at each creation, so the bounds hold as long as the view has stood still since then.
    for (const GameHarnessCall& call : Made("cloud_ob"))
    {
        // Its x drawn from the whole width of the view.
        bool drawn = false;
        // Other code may draw random numbers in the same frame, so one matching draw among them is
        // enough. The flag gathers over the whole record and needs to be true once.
        for (const GameHarnessCall& random : harness.Calls("random_range"))
            drawn |= random.frame == call.frame && random.args.at(0).real == 0 && random.args.at(1).real == 640;
        EXPECT_TRUE(drawn) << "frame " << call.frame;
        EXPECT_GE(call.args[0].real, HudReal("xx"));
        EXPECT_LE(call.args[0].real, HudReal("xx") + 640);
        EXPECT_EQ(call.args[1].real, HudReal("yy") + 128);
        EXPECT_EQ(call.args[2].real, 800);
    }

    // The title at count 60, in its Japanese text, low in the view.
    ASSERT_TRUE(harness.RunUntil([&] { return TaskReal("room_count") == 60; }, 30, "count 60"));
    const std::vector<int32_t> titles = Live("patapata_anim_j");
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(harness.Get("patapata_anim_j", "set_string"), GameHarnessValue("蓋世の時計塔"));
    // A lower depth is drawn further to the front, so -1000 puts the caption before the scenery,
    // while the clouds at 800 pass behind it.
    EXPECT_EQ(VarOf(titles[0], "depth"), -1000);
    const std::vector<GameHarnessCall> titleMade = Made("patapata_anim_j");
    ASSERT_EQ(titleMade.size(), 1u);
    // 320 is the middle of the 640 pixel wide view. The height of 300 sets the title apart from
    // the caption at the fight's start, which uses the same object at 180.
    EXPECT_EQ(titleMade[0].args[0].real, HudReal("xx") + 320);
    EXPECT_EQ(titleMade[0].args[1].real, HudReal("yy") + 300);
    EXPECT_EQ(HudReal("audio_name_true"), 1);

    // While time is stopped no cloud comes and the timer holds; the count goes on.
    const int64_t stopped = TapStop();
    ASSERT_EQ(PlayerReal("pause"), 1);
    // Both counters are noted in the stop itself, because they part here: the cloud timer runs on
    // game time and must hold, while room_count must rise by one for each of the 45 steps.
    const double timer = TaskReal("cloud_count");
    const double count = TaskReal("room_count");
    Step(45); // past the stop's opening, after which it can be ended
    ASSERT_EQ(PlayerReal("pause"), 1);
    EXPECT_TRUE(cloudFrames(stopped).empty());
    EXPECT_EQ(TaskReal("cloud_count"), timer);
    EXPECT_EQ(TaskReal("room_count"), count + 45);
    TapStop();
    // The stop does not end in the same step as the tap, so the test waits for the flag to clear.
    // Going on too early would measure clouds while time still stood.
    ASSERT_TRUE(harness.RunUntil([&] { return PlayerReal("pause") == 0; }, 60, "the stop's end"));

    // In slow motion the interval doubles.
    Press(STAGE03_TASK_KEY_SLOW, 45);
    Step(46);
    ASSERT_EQ(PlayerReal("slow"), 1);
    Step(30);
    // The measurement has to begin at the final speed. At 0.5 the timer gains half as much in a
    // step, so the interval of 10 becomes 10 / 0.5 = 20 steps, and the 65 steps below hold at
    // least three clouds.
    ASSERT_EQ(harness.GetGlobal("slow_speed"), GameHarnessValue(0.5));
    from = harness.Frame();
    Step(65);
    // Checked again at the end of the stretch: had slow motion run out on the way, the last
    // distances would mix both speeds.
    ASSERT_EQ(PlayerReal("slow"), 1);
    expectEvery(cloudFrames(from), 20, "slow motion");

    // The title's flag at count 300, not before.
    ASSERT_TRUE(harness.RunUntil([&] { return TaskReal("room_count") == 299; }, 300, "count 299"));
    EXPECT_NE(Progress(215), GameHarnessValue("1"));
    // One single step takes the count from 299 to 300, so the two checks around it fix the exact
    // step in which the flag is written.
    Step();
    EXPECT_EQ(Progress(215), GameHarnessValue("1"));

    // Without the HUD the clouds come along the room's top edge.
    harness.Destroy(harness.FirstInstance("gauge"));
    from = harness.Frame();
    // At half speed a cloud comes every 20 steps, so 41 steps are enough to get one whether or not
    // time has returned to normal.
    Step(41);
    const std::vector<int64_t> late = cloudFrames(from);
    ASSERT_FALSE(late.empty());
    const GameHarnessCall last = Made("cloud_ob").back();
    EXPECT_EQ(last.args[1].real, 128);
    EXPECT_LE(last.args[0].real, 640);
}
// ---- Boss room -------------------------------------------------------------------------------

constexpr int32_t STAGE03_TASK_KEY_CONFIRM = 90; // Z
constexpr double STAGE03_TASK_BOSS_Y = 1200;     // in area "w"
constexpr double STAGE03_TASK_SCENE_X = 1375;    // just left of the scene's start

// Adds what the scenes need on top of the stage fixture: reading a message through while the
// player is held in place, and coming back for a second visit of the room.
class Stage03TaskBossRoom : public Stage03TaskStage
{
  protected:
    // Keeps the player at (x, the boss room's height) and taps the confirm key every third
    // frame until the message has been read to its end.
    bool ReadToEnd(const char* id, double x)
    {
        // The condition does the work of each frame as well as the test. It holds the player and
        // queues a tap for the next frame until the message has ended, and gives up after 600
        // frames.
        return harness.RunUntil(
            [&]
            {
                if (Ended(id)) return true;
                HoldPlayer(x, STAGE03_TASK_BOSS_Y);
                // Tapping every third frame leaves frames without the key in between, so each one
                // counts as a new press and not as one long hold. On frame 300 the press is queued
                // for 301, the next one on 303 for 304.
                if (harness.Frame() % 3 == 0) harness.PressKey(STAGE03_TASK_KEY_CONFIRM, harness.Frame() + 1);
                return false;
            },
            600, std::string("reading ") + id);
    }
    // Back into area "w" on a fresh visit of the room, the input given back.
    void NewVisit()
    {
        // Leaves for another room and returns, so that the scene can be played from its beginning.
        // Each change takes effect some frames after it is asked for, hence the wait after each
        // request.
        ASSERT_TRUE(harness.GotoRoom(9));
        ASSERT_TRUE(harness.RunUntilRoom(9, 5));
        ASSERT_TRUE(harness.GotoRoom(LOOK_ROOM));
        ASSERT_TRUE(harness.RunUntilRoom(LOOK_ROOM, 5));
        // The scene sets ignore_A to 1 when it starts. It is put back by hand here, as the next
        // scene is to begin with the input working.
        harness.Set("input_task", "ignore_A", 0);
    }
};

// Plays the scene in its order: start line, pan, message, companion, boss, fight camera, second
// entry. Each stage depends on the one before, so a value is checked both before and after the
// step that should change it.
TEST_F(Stage03TaskBossRoom, ThePanToTheLeftOpensTheMessageItsEndMovesTheCompanionAndTheBossStartsTheFight)
{
    BootStage03();
    // The title and the fight's caption are the same object. With the title's flag already set,
    // the later check for exactly one caption counts the fight's alone.
    Game_SetElement(Game_Global(VAR_save_temp), 215, "1"); // no title caption
    ASSERT_TRUE(EnterArea("w", 1500, STAGE03_TASK_BOSS_Y));
    ASSERT_EQ(Live("QVenemy_0_46").size(), 1u);
    ASSERT_EQ(Live("QVenemy_0_47").size(), 1u);
    EXPECT_EQ(VarOf(Live("QVenemy_0_46")[0], "x"), 1280);
    for (int32_t strip : Live("QVenemy_a_00"))
        EXPECT_EQ(VarOf(strip, "image_alpha"), 0);
    // Right of x 1376, and on it, nothing starts.
    StepHeld(1376, STAGE03_TASK_BOSS_Y, 3);
    EXPECT_EQ(TaskReal("ivent_bool01"), 0);
    EXPECT_NE(harness.Get("scroll", "scroll_mode").real, 1);

    // Set to the stage's music, so that the "1" read after the next step was written in that step.
    harness.SetGlobal("music_play", "bgm03");
    StepHeld(STAGE03_TASK_SCENE_X, STAGE03_TASK_BOSS_Y);
    EXPECT_EQ(TaskReal("ivent_bool01"), 1);
    EXPECT_EQ(harness.Get("scroll", "scroll_mode").real, 1);
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 1);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("1"));

    // The camera target pans left by 1 a step down to 1280; meanwhile no message, and the
    // standing animation and the battle stance show the scene's stand instead.
    harness.Set("scroll", "v_scrollx", 1283);
    for (double expected = 1282; expected >= 1280; --expected)
    {
        // Each of the two animations is put in before a step: 67 for 1282, 4 for 1281, 67 again
        // for 1280. The step must turn both into 68, which shows that the replacement happens on
        // every step and not once.
        harness.Set("player_vision", "sprite_anim", expected == 1281 ? 4 : 67);
        StepHeld(STAGE03_TASK_SCENE_X, STAGE03_TASK_BOSS_Y);
        EXPECT_EQ(harness.Get("scroll", "v_scrollx").real, expected);
        EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 68);
        EXPECT_EQ(BoxMessage(), "");
    }
    // The step that reaches 1280 does not open the message yet. It takes this further step, which
    // finds the target in place, leaves it there and opens the box.
    StepHeld(STAGE03_TASK_SCENE_X, STAGE03_TASK_BOSS_Y);
    EXPECT_EQ(harness.Get("scroll", "v_scrollx").real, 1280);
    EXPECT_EQ(BoxMessage(), "#s33");
    EXPECT_EQ(TaskReal("ivent_bool00b"), 1);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("ivent06"));
    EXPECT_NE(VarOf(Live("QVenemy_0_47")[0], "move_on"), 1);

    // Its end sets the companion moving; the boss's arrival starts the fight.
    ASSERT_TRUE(ReadToEnd("#s33", STAGE03_TASK_SCENE_X));
    // The end of the message is noticed in the controller's next step, so one is needed before the
    // companion's flag can be read.
    StepHeld(STAGE03_TASK_SCENE_X, STAGE03_TASK_BOSS_Y);
    EXPECT_EQ(VarOf(Live("QVenemy_0_47")[0], "move_on"), 1);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));
    // The fight starts when the boss has arrived, at a frame the test does not fix. The saved flag
    // 225 marks that step, and the condition stops before moving anything else, so the values
    // below are those of the start itself.
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (Progress(225) == GameHarnessValue("1")) return true;
            HoldPlayer(STAGE03_TASK_SCENE_X, STAGE03_TASK_BOSS_Y);
            return false;
        },
        1500, "the fight's start"));
    EXPECT_EQ(TaskReal("ivent_bool00c"), 1);
    EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 0);
    EXPECT_EQ(HudReal("boss_mode"), 1);
    EXPECT_EQ(HudReal("audio_name_true"), 1);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("boss03")) << "after the companion's \"0\"";
    // The same value stands for a fight already begun in the next test, which sets it by hand to
    // get the scene without a message.
    EXPECT_EQ(GlobalReal("notsave"), 4);
    EXPECT_EQ(harness.Get("patapata_anim_j", "set_string"), GameHarnessValue("開始"));
    const std::vector<GameHarnessCall> caption = Made("patapata_anim_j");
    ASSERT_EQ(caption.size(), 1u);
    EXPECT_EQ(caption[0].args[0].real, HudReal("xx") + 320);
    EXPECT_EQ(caption[0].args[1].real, HudReal("yy") + 180);
    EXPECT_EQ(caption[0].args[2].real, -1000);
    // The blocks close the room at both sides, the left one mirrored. The pan's goal of 1280 is
    // halfway between them: (640 + 1920) / 2.
    const std::vector<int32_t> blocks = Live("boss_brock_ob");
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(VarOf(blocks[0], "x"), 640);
    EXPECT_EQ(VarOf(blocks[0], "y"), 1376);
    EXPECT_EQ(VarOf(blocks[0], "image_xscale"), -1);
    EXPECT_EQ(VarOf(blocks[1], "x"), 1920);
    EXPECT_EQ(VarOf(blocks[1], "y"), 1376);
    EXPECT_EQ(VarOf(blocks[1], "image_xscale"), 1);

    // The fight camera: the midpoint of the player and the boss, the player held in the view.
    ASSERT_EQ(VarOf(Live("QVenemy_0_46")[0], "camera_vs"), 1);
    // Cleared so that the 1 read after the step shows the mode being set again during the fight
    // and not left over from its start.
    harness.Set("scroll", "wall_mode", 0);
    StepHeld(1200, STAGE03_TASK_BOSS_Y);
    // The boss's step comes first in the frame.
    EXPECT_EQ(harness.Get("scroll", "v_scrollx").real, (1200 + VarOf(Live("QVenemy_0_46")[0], "x")) / 2);
    EXPECT_EQ(harness.Get("scroll", "wall_mode").real, 1);

    // Out and back in: the fight begun, the boss and its companion are taken away at once.
    ASSERT_TRUE(EnterArea("u", 2888, 1696));
    ASSERT_TRUE(EnterArea("w", 1500, STAGE03_TASK_BOSS_Y));
    EXPECT_TRUE(Live("QVenemy_0_46").empty());
    EXPECT_TRUE(Live("QVenemy_0_47").empty());
    // Still the two blocks of the first start: coming back into the area makes no new pair.
    EXPECT_EQ(Made("boss_brock_ob").size(), 2u) << "the fight starts once";
}

TEST_F(Stage03TaskBossRoom, AfterTheBossWasBeatenTheOtherMessageOpensAndAfterAnEarlierFightNone)
{
    BootStage03();
    Game_SetElement(Game_Global(VAR_save_temp), 215, "1");
    // The boss beaten before, the camera target left of 1280 once the scene has it: no pan,
    // the other message.
    harness.SetGlobal("notsave", 10);
    ASSERT_TRUE(EnterArea("w", 1500, STAGE03_TASK_BOSS_Y));
    StepHeld(STAGE03_TASK_SCENE_X, STAGE03_TASK_BOSS_Y);
    ASSERT_EQ(TaskReal("ivent_bool01"), 1);
    // Set after the scene has started and already past the goal. The pan goes left alone, so a
    // target below 1280 is left where it is, and the message opens in the very next step.
    harness.Set("scroll", "v_scrollx", 1200);
    StepHeld(STAGE03_TASK_SCENE_X, STAGE03_TASK_BOSS_Y);
    EXPECT_EQ(harness.Get("scroll", "v_scrollx").real, 1200);
    EXPECT_EQ(BoxMessage(), "#s79");
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("ivent06"));
    ASSERT_TRUE(ReadToEnd("#s79", STAGE03_TASK_SCENE_X));
    StepHeld(STAGE03_TASK_SCENE_X, STAGE03_TASK_BOSS_Y);
    EXPECT_EQ(VarOf(Live("QVenemy_0_47")[0], "move_on"), 1);

    // A fight begun before: after the pan no message, the companion moves at once and the
    // music goes from "1" straight to "0".
    harness.SetGlobal("notsave", 4);
    // Wrapped because an assertion that fails inside the helper returns just from the helper; the
    // test would go on in the wrong room.
    ASSERT_NO_FATAL_FAILURE(NewVisit());
    ASSERT_TRUE(EnterArea("w", 1500, STAGE03_TASK_BOSS_Y));
    harness.SetGlobal("music_play", "bgm03");
    StepHeld(STAGE03_TASK_SCENE_X, STAGE03_TASK_BOSS_Y);
    ASSERT_EQ(TaskReal("ivent_bool01"), 1);
    // One pixel short, so one step finishes the pan and the following one takes the decision. The
    // checks in between show that the companion does not move during the pan's last step.
    harness.Set("scroll", "v_scrollx", 1281);
    StepHeld(STAGE03_TASK_SCENE_X, STAGE03_TASK_BOSS_Y);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("1"));
    EXPECT_NE(VarOf(Live("QVenemy_0_47")[0], "move_on"), 1);
    StepHeld(STAGE03_TASK_SCENE_X, STAGE03_TASK_BOSS_Y);
    EXPECT_EQ(BoxMessage(), "");
    // The flag belongs to the opened message, so 0 here shows that the message was skipped and not
    // merely closed quickly.
    EXPECT_EQ(TaskReal("ivent_bool00b"), 0);
    EXPECT_EQ(VarOf(Live("QVenemy_0_47")[0], "move_on"), 1);
    EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("0"));
}
// ---- Defeat ----------------------------------------------------------------------------------

TEST_F(Stage03TaskBossRoom, TheDefeatCameraWalksThePlayerInFrontOfTheLandedBossAndTheDialogueSetsThePoses)
{
    BootStage03();
    Game_SetElement(Game_Global(VAR_save_temp), 215, "1");
    const double playerX = 800, playerY = 991;
    // The defeated boss is made directly, without playing the fight. Its id is kept, as its
    // position, facing and landing flag decide all that follows.
    const int32_t defeat = harness.Create("QVdestroy_0_46", 1100, 900);
    ASSERT_NE(defeat, NOONE);
    // Until it lands the camera sits between the two, the player held in the view (its
    // caption's message read on the way), and nothing walks her, far as she is from its front.
    harness.Set("input_task", "v_button_right", 0);
    harness.Set("input_task", "v_button_left", 0);
    int walkedBeforeLanding = 0;
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (VarOf(defeat, "landing") == 1) return true;
            // Adds 1 for each frame in which either direction was pressed for the player. Both are
            // cleared again right after, so a press seen here came from the last step.
            walkedBeforeLanding += harness.Get("input_task", "v_button_right").real == 1 ||
                                   harness.Get("input_task", "v_button_left").real == 1;
            harness.Set("input_task", "v_button_right", 0);
            harness.Set("input_task", "v_button_left", 0);
            // Taps just while a box is open, because the same key also starts slow motion and
            // would otherwise reach the player.
            if (harness.Frame() % 3 == 0 && BoxMessage() != "")
                harness.PressKey(STAGE03_TASK_KEY_CONFIRM, harness.Frame() + 1);
            HoldPlayer(playerX, playerY);
            harness.Set("scroll", "wall_mode", 0);
            return false;
        },
        600, "the landing"));
    EXPECT_EQ(walkedBeforeLanding, 0);
    StepHeld(playerX, playerY);
    EXPECT_EQ(harness.Get("scroll", "v_scrollx").real, (playerX + VarOf(defeat, "x")) / 2);
    EXPECT_EQ(harness.Get("scroll", "wall_mode").real, 1);

    // Landed, the player is walked to 192 pixels in front of it, give or take 8.
    const double front = VarOf(defeat, "image_xscale") == 1 ? -192 : 192;
    const double point = VarOf(defeat, "x") + front;
    struct WalkCase
    {
        double x;
        double right;
        double left;
    };
    // The eight pixels on both sides count as arrived. For a point at 908 the player is walked
    // right at 899, stands at 900 and at 916, and is walked left at 917.
    for (const WalkCase& c : {WalkCase{point - 9, 1, 0}, WalkCase{point - 8, 0, 0}, WalkCase{point + 8, 0, 0},
                              WalkCase{point + 9, 0, 1}})
    {
        // Both directions start each case at 0, so that a press from the case before is not read
        // as the result of this one.
        harness.Set("input_task", "v_button_right", 0);
        harness.Set("input_task", "v_button_left", 0);
        StepHeld(c.x, playerY);
        EXPECT_EQ(harness.Get("input_task", "v_button_right").real, c.right) << "at " << c.x - point;
        EXPECT_EQ(harness.Get("input_task", "v_button_left").real, c.left) << "at " << c.x - point;
    }

    // The line of the finger snap: the boss's pose, the player's guard down (her pose and
    // her sight of a foe, as an enemy in view keeps them raised).
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (VarOf(defeat, "sprite_index") == 459) return true;
            // Raised again before every step, as an enemy in view would do. The zeros checked
            // after the loop therefore come from the step that reached the line, since the
            // condition returns before raising them again.
            harness.Set("player", "fighting_pose", 1);
            harness.Set("player", "fighting_true", 1);
            HoldPlayer(point, playerY);
            if (harness.Frame() % 3 == 0 && BoxMessage() != "")
                harness.PressKey(STAGE03_TASK_KEY_CONFIRM, harness.Frame() + 1);
            return false;
        },
        900, "the line of the finger snap"));
    EXPECT_EQ(BoxMessage(), "#s37");
    EXPECT_EQ(VarOf(defeat, "not_fighting"), 1);
    EXPECT_EQ(PlayerReal("fighting_pose"), 0);
    EXPECT_EQ(PlayerReal("fighting_true"), 0);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 4);

    // The line of the feeling: the stance again and its music.
    ASSERT_TRUE(ReadToEnd("#s37", point));
    // The first box has to be gone before the next message is opened by hand; otherwise the wait
    // below could be reading the old one.
    ASSERT_TRUE(harness.RunUntil([&] { return BoxMessage() == ""; }, 30, "the box's close"));
    CInstance* input = Instance_FindByID(harness.FirstInstance("input_task"));
    Game_Script(psl_Script_message_create, input, input, "#s38");
    // Waits for the change of music, which comes at one line inside the message and not at its
    // end, so the pose is checked at that very line.
    ASSERT_TRUE(harness.RunUntil(
        [&]
        {
            if (harness.GetGlobal("music_play") == GameHarnessValue("ivent02")) return true;
            HoldPlayer(point, playerY);
            if (harness.Frame() % 3 == 0) harness.PressKey(STAGE03_TASK_KEY_CONFIRM, harness.Frame() + 1);
            return false;
        },
        300, "the line of the feeling"));
    EXPECT_EQ(PlayerReal("fighting_pose"), 1);
    EXPECT_EQ(harness.Get("player_vision", "sprite_anim").real, 67);
}
// The two lines are found in each of the six languages of the dialogue text.
TEST_F(Stage03TaskBossRoom, TheDefeatDialoguesTwoLinesAreFoundInEveryLanguage)
{
    BootStage03();
    Game_SetElement(Game_Global(VAR_save_temp), 215, "1");
    const double playerX = 800, playerY = 991;
    CInstance* input = Instance_FindByID(harness.FirstInstance("input_task"));
    // Like ReadToEnd, but ends on any condition, holds the player at the defeat's place and taps
    // just while a box is open. The higher limit covers the landing and the whole way to the line.
    auto readOn = [&](const std::function<bool()>& done, const char* what)
    {
        return harness.RunUntil(
            [&]
            {
                if (done()) return true;
                HoldPlayer(playerX, playerY);
                if (harness.Frame() % 3 == 0 && BoxMessage() != "")
                    harness.PressKey(STAGE03_TASK_KEY_CONFIRM, harness.Frame() + 1);
                return false;
            },
            1500, what);
    };
    for (int language = 0; language < 6; ++language)
    {
        SCOPED_TRACE("language " + std::to_string(language));
        // As the settings change the language: the text read afresh.
        harness.SetGlobal("language", language);
        // The text starts from a new array before each load, so no line of the language before can
        // remain and be found in place of the right one.
        Game_Global(VAR_txt) = Game_Array(input, input, 0);
        Game_Script(psl_Script_load_text, input, input);
        const int32_t defeat = harness.Create("QVdestroy_0_46", 1100, 900);
        ASSERT_NE(defeat, NOONE);
        ASSERT_TRUE(readOn([&] { return VarOf(defeat, "sprite_index") == 459; }, "the line of the finger snap"));
        EXPECT_EQ(BoxMessage(), "#s37");
        ASSERT_TRUE(readOn([&] { return BoxMessage() == ""; }, "the box's close"));
        // Reset in each pass, since "ivent02" is still set from the language before and would end
        // the wait below at once, before any line was read.
        harness.SetGlobal("music_play", "0");
        Game_Script(psl_Script_message_create, input, input, "#s38");
        ASSERT_TRUE(readOn([&] { return harness.GetGlobal("music_play") == GameHarnessValue("ivent02"); },
                           "the line of the feeling"));
        // The box must close before the pass ends, or it would still be open when the next
        // language is loaded and the next dialogue begins.
        ASSERT_TRUE(readOn([&] { return BoxMessage() == ""; }, "the box's close"));
        // Removed so that the next pass works with one defeated boss alone; the step after it lets
        // the game run once without one.
        harness.Destroy(defeat);
        Step();
    }
}
// ---- Drawing and exits -----------------------------------------------------------------------

TEST_F(Stage03TaskStage, DrawBeginPinsTheBackdropMovesTheFarTilesByAFifthAndShowsThemRightOfColumn26)
{
    // The list holds the builtins that place and show layers and leaves out the creations, which
    // this test does not look at.
    BootStage03({"layer_x", "layer_y", "tilemap_x", "tilemap_y", "layer_set_visible"});
    const double backdrop = harness.Call("layer_get_id", {"Background"}).real;
    const double farLayer = harness.Call("layer_get_id", {"tile_map3"}).real;
    const double farTiles = harness.Call("layer_tilemap_get_id", {farLayer}).real;
    // The one call of the last frame on that layer or tile map: its value.
    auto lastValue = [&](const char* builtin, double target)
    {
        std::vector<GameHarnessValue> values;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == harness.Frame() && call.args.at(0) == GameHarnessValue(target))
                values.push_back(call.args.at(1));
        EXPECT_EQ(values.size(), 1u) << builtin;
        return values.empty() ? GameHarnessValue() : values.back();
    };
    struct Column
    {
        double x;
        double column;
        bool shown;
    };
    // Columns 26 and 27 lie on the two sides of the limit, and 23 comes last to show that the
    // layer is hidden again after having been shown.
    for (const Column& c : {Column{2880, 26, false}, Column{3300, 27, true}, Column{1000, 23, false}})
    {
        SCOPED_TRACE("column " + std::to_string(c.column));
        StepHeld(c.x, 900, 3);
        ASSERT_EQ(harness.Get("scroll", "map_point_x").real, c.column);
        EXPECT_EQ(lastValue("layer_set_visible", farLayer), GameHarnessValue(c.shown ? 1 : 0));
        // The camera is taken from the controller's own view 0, so the expected positions come
        // from the view being drawn and not from the scroll target, which the view may still be
        // following.
        const int32_t camera =
            Game_Builtin(Instance_FindByID(harness.FirstInstance("stage03_task")), BV_view_camera, 0).Int();
        const double vx = harness.Call("camera_get_view_x", {camera}).real;
        const double vy = harness.Call("camera_get_view_y", {camera}).real;
        EXPECT_EQ(lastValue("layer_x", backdrop), GameHarnessValue(vx));
        EXPECT_EQ(lastValue("layer_y", backdrop), GameHarnessValue(vy));
        // A view at x 2560 puts the far tiles at 512, so they fall behind the view by four fifths
        // of its way and look distant. The backdrop gets the full position and stands still on the
        // screen. The same product is formed here, so exact comparison works.
        EXPECT_EQ(lastValue("tilemap_x", farTiles), GameHarnessValue(vx * 0.2));
        EXPECT_EQ(lastValue("tilemap_y", farTiles), GameHarnessValue(vy * 0.2));
    }
    // Paused, the layer still follows the column in every frame.
    StepHeld(3300, 900, 3);
    TapPause();
    // Makes sure that the tap really paused the game; otherwise the check below would repeat the
    // unpaused case.
    ASSERT_TRUE(Game_Script(psl_Script_pause_code, Instance_FindByID(harness.FirstInstance("input_task")),
                            Instance_FindByID(harness.FirstInstance("input_task")))
                    .Bool());
    Step();
    // The lookup accepts calls of the current frame alone, so a value left from before the pause
    // would not be enough.
    EXPECT_EQ(lastValue("layer_set_visible", farLayer), GameHarnessValue(1));
}

TEST_F(Stage03TaskStage, EachExitFadesToItsRoomInEveryStepThePlayerStaysInIt)
{
    struct Stage03TaskExit
    {
        double x;
        double y;
        int32_t room;
        double entry;
    };
    BootStage03();
    // For each exit: a point inside it, the room it leads to and the entry position handed over.
    // The second exit hands over 0, so the test needs a different value in place beforehand.
    for (const Stage03TaskExit& exit : {Stage03TaskExit{6464, 2049, 7, 1}, Stage03TaskExit{575, 1377, 9, 0}})
    {
        SCOPED_TRACE("exit to room " + std::to_string(exit.room));
        // Away from the circle nothing happens.
        StepHeld(exit.x + 120, exit.y, 2);
        EXPECT_EQ(harness.Get("stage_task", "blackfade").real, 0);
        // Two steps with the globals overwritten before each: the second pass shows that the exit
        // writes its values again and not just on first contact. The 5 differs from both entry
        // positions.
        for (int step = 0; step < 2; ++step)
        {
            harness.SetGlobal("music_play", "bgm03");
            harness.SetGlobal("mapchange_pos", 5);
            StepHeld(exit.x, exit.y);
            EXPECT_EQ(harness.Get("stage_task", "blackfade").real, 1);
            EXPECT_EQ(harness.Get("stage_task", "goto_room").real, exit.room);
            EXPECT_EQ(harness.GetGlobal("music_play"), GameHarnessValue("3"));
            EXPECT_EQ(GlobalReal("mapchange_pos"), exit.entry);
            EXPECT_EQ(harness.Get("input_task", "ignore_A").real, 1);
        }
        // The room controller's fade then takes the player there.
        ASSERT_TRUE(harness.RunUntil(
            [&]
            {
                if (harness.Room() == exit.room) return true;
                HoldPlayer(exit.x, exit.y);
                return false;
            },
            120, "the fade"));
        // The fade has led into another room, so the test returns to the stage for the next exit
        // and gives back the input that the exit had blocked.
        ASSERT_TRUE(harness.GotoRoom(LOOK_ROOM));
        ASSERT_TRUE(harness.RunUntilRoom(LOOK_ROOM, 5));
        harness.Set("input_task", "ignore_A", 0);
    }
}
TEST_F(Stage03TaskStage, WhilePausedNothingAdvancesAndAnAreaChangeIsTakenInTheFirstUnpausedStep)
{
    BootStage03();
    ASSERT_TRUE(EnterArea("n", 888, 784));
    TapPause();
    ASSERT_TRUE(Game_Script(psl_Script_pause_code, Instance_FindByID(harness.FirstInstance("input_task")),
                            Instance_FindByID(harness.FirstInstance("input_task")))
                    .Bool());
    // Taken after the pause is confirmed, so that the comparison covers the paused steps alone.
    const double count = TaskReal("room_count");
    const double timer = TaskReal("cloud_count");
    const size_t clouds = Made("cloud_ob").size();
    // Into the bridges' block and area "m" while paused.
    StepHeld(2768, 920, 15);
    EXPECT_EQ(Area(), "n");
    // Unlike the time stop, which lets room_count go on, the pause holds it too.
    EXPECT_EQ(TaskReal("room_count"), count);
    EXPECT_EQ(TaskReal("cloud_count"), timer);
    EXPECT_EQ(Made("cloud_ob").size(), clouds);
    EXPECT_EQ(TaskReal("bridge_create"), 0);
    // Both of area "n" are still alive, so neither the making nor the clean-up of the change has
    // run early.
    EXPECT_EQ(Live("QVenemy_0_84").size(), 2u);
    TapPause();
    ASSERT_TRUE(EnterArea("m", 2768, 920));
    EXPECT_TRUE(Live("QVenemy_0_84").empty());
    // The 15 are those of area "m" alone. Area "n" had two of the same kind, and 17 would mean
    // that they had not been cleared.
    EXPECT_EQ(Live("QVenemy_0_81").size(), 15u);
    EXPECT_EQ(TaskReal("bridge_create"), 1);
}
} // namespace
#endif
