// The options screen opened from the title menu (and, as the pause screen opens it, over a
// stage room), keys through the window's intake: the panel and the cursor made once at the
// view, the working copy of the bindings, the gameplay set held at 0 while the screen is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestFiles.h"
#include "tests/support/TestFrontEnd.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
class OptionsScreen : public TestFrontEnd
{
  protected:
    static constexpr int32_t KEY_X = 88;

    // The title menu's second item confirmed once the menu takes input; the steps run until
    // the input object has seen the screen open (the step that makes the panel has run).
    void OptionsOpenFromTitle()
    {
        ASSERT_TRUE(harness.RunUntil([&] { return Real("title_c", "count") >= 115; }, 400, "the title menu"));
        Tap(KEY_DOWN);
        Step();
        ASSERT_EQ(Real("title_c", "varcount"), 1);
        harness.PressKey(KEY_DONE, harness.Frame() + 1);
        ASSERT_TRUE(harness.RunUntil([&] { return Real("input_task", "configcount") >= 1; }, 80,
                                     "the options screen"));
        ASSERT_EQ(Real("input_task", "configcount"), 1);
    }
    // The input object's array variable, element i.
    GameValue OptionsElement(GameVariable array, int32_t i)
    {
        return Game_Element(Game_Var(Instance("input_task"), array), i);
    }
    void OptionsSetElement(GameVariable array, int32_t i, const GameValue& value)
    {
        Game_SetElement(Game_Var(Instance("input_task"), array), i, value);
    }
    double OptionsCount(const char* object)
    {
        return harness.Call("instance_number", {harness.ObjectIndex(object)}).real;
    }
    std::string OptionsConfigIni() { return TempFolder::Read(harness.SaveArea() + "config.ini"); }
};
} // namespace

TEST_F(OptionsScreen, OpeningMakesOnePanelAndOneCursorAtTheViewAndFillsTheWorkingCopyAnew)
{
    BootFrontEnd();
    EnterRoom(ROOM_TITLE);
    // A working copy left changed is filled from the live bindings when the screen opens.
    OptionsSetElement(VAR_temp_key, 5, 67);
    OptionsSetElement(VAR_temp_keychar, 5, "c");
    OptionsSetElement(VAR_temp_button, 1, 5);
    OptionsOpenFromTitle();
    EXPECT_EQ(OptionsCount("config_system"), 1);
    EXPECT_EQ(OptionsCount("config_c"), 1);
    EXPECT_EQ(Real("config_system", "x"), 320);
    EXPECT_EQ(Real("config_system", "y"), 180);
    EXPECT_EQ(Real("config_c", "x"), 320);
    EXPECT_EQ(Real("config_c", "y"), 52);
    EXPECT_EQ(OptionsElement(VAR_temp_key, 5), GameValue(88));
    EXPECT_EQ(OptionsElement(VAR_temp_keychar, 5), GameValue("x"));
    EXPECT_EQ(OptionsElement(VAR_temp_button, 1), GameValue(32770));
    // The working copy is a copy: the live bindings stay apart from it.
    OptionsSetElement(VAR_temp_key, 5, 67);
    EXPECT_EQ(OptionsElement(VAR_key, 5), GameValue(88));
    // Only the first open step makes them.
    Step(10);
    EXPECT_EQ(Real("input_task", "configcount"), 11);
    EXPECT_EQ(OptionsCount("config_system"), 1);
    EXPECT_EQ(OptionsCount("config_c"), 1);
}

TEST_F(OptionsScreen, OverAStageRoomThePanelAndTheCursorStandAtTheCamerasView)
{
    BootFrontEnd();
    EnterRoom(ROOM_STAGE01);
    Step(2);
    // The pause screen opens it as the title does: the global alone.
    harness.SetGlobal("config", 1);
    Step();
    CInstance* input = Instance("input_task");
    const GameValue camera = Game_Builtin(input, BV_view_camera, 0);
    const double viewX = harness.Call("camera_get_view_x", {camera.Real()}).real;
    const double viewY = harness.Call("camera_get_view_y", {camera.Real()}).real;
    EXPECT_EQ(OptionsCount("config_system"), 1);
    EXPECT_EQ(Real("config_system", "x"), viewX + 320);
    EXPECT_EQ(Real("config_system", "y"), viewY + 180);
    EXPECT_EQ(Real("config_c", "x"), viewX + 320);
    EXPECT_EQ(Real("config_c", "y"), viewY + 52);
}

TEST_F(OptionsScreen, WhileOpenTheGameplaySetIsHeldAtZeroAndTheSystemSetFollowsTheKeys)
{
    BootFrontEnd();
    EnterRoom(ROOM_TITLE);
    OptionsOpenFromTitle();
    harness.PressKey(KEY_X, harness.Frame() + 1, 3); // jump
    Step(3);
    // What every reader after the input object's step sees.
    EXPECT_EQ(Real("input_task", "button01"), 0);
    EXPECT_EQ(Real("input_task", "button01_count"), 0);
    EXPECT_EQ(Real("input_task", "systembutton01"), 1);
    EXPECT_EQ(Real("input_task", "systembutton01_count"), 3);
    EXPECT_EQ(Real("input_task", "press_any_button"), 1);
    // Closed again, the gameplay set follows the keys.
    harness.SetGlobal("config", 0);
    harness.PressKey(KEY_X, harness.Frame() + 1, 2);
    Step(2);
    EXPECT_EQ(Real("input_task", "button01"), 1);
    EXPECT_EQ(Real("input_task", "button01_count"), 2);
}
#endif
