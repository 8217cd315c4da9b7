// A game written by the writer runs through the frame loop on the null device with a fake
// clock: room start, steps with their room switch, and game end with its exit code.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Function/Function_Game.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/Graphics_API/DeviceTextureM.h"
#include "Files/Graphics_API/Graphics_DisplayM.h"
#include "Files/Graphics_API/RenderStateM.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBuilderM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Layers.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Room/Room_Main.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/Runner_Form.h"
#include "Pondrel.h"
#include "host/gfx/gfx_null.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestDisplay.h"
#include "tests/support/TestFrameLoop.h"
#include "tests/support/TestGameData.h"

namespace
{
enum GameRunEntry : int32_t
{
    RUN_CREATE = 1,
    RUN_GAME_START,
    RUN_ROOM_START,
    RUN_BEGIN_STEP,
    RUN_STEP,
    RUN_ROOM_CREATION_CODE,
    RUN_ROOM1_START,
    RUN_OTHER_STEP,
};


class GameRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestFrameLoop_OpenDisplay());
        for (int32_t entry = RUN_CREATE; entry <= RUN_OTHER_STEP; ++entry)
            code.SetAction(entry, [this, entry](CInstance*, CInstance*) { trace.push_back(entry); });
    }
    void TearDown() override
    {
        TestFrameLoop_ResetRun();
        TestDisplay_Reset();
        Window_ResetQuit();
    }

    // Object 0 with create, game start, room start, begin step and step; room 0 with two of
    // them and a creation code; object 1 with room start and step; room 1 with one of those.
    GameDataDescription Game()
    {
        GameDataDescription d = TestGameData::Describe();
        d.general.roomOrder = {0, 1};
        GDObject hero;
        hero.name = "hero";
        hero.events = {{0, 0, {RUN_CREATE}}, {7, 2, {RUN_GAME_START}}, {7, 4, {RUN_ROOM_START}}, {3, 1, {RUN_BEGIN_STEP}},
                       {3, 0, {RUN_STEP}}};
        GDObject other;
        other.name = "other";
        other.events = {{7, 4, {RUN_ROOM1_START}}, {3, 0, {RUN_OTHER_STEP}}};
        d.objects = {hero, other};
        GDRoom first;
        first.name = "rm_first";
        first.speed = 60;
        first.recordFormat = 0;
        first.creationCode = RUN_ROOM_CREATION_CODE;
        GDRoomInstance a;
        a.object = 0;
        a.id = 100001;
        GDRoomInstance b = a;
        b.id = 100002;
        first.instances = {a, b};
        GDRoom second;
        second.name = "rm_second";
        second.speed = 60;
        second.recordFormat = 0;
        GDRoomInstance c;
        c.object = 1;
        c.id = 100003;
        second.instances = {c};
        d.rooms = {first, second};
        return d;
    }
    uint64_t Presents() { return GR_Render_Device()->Stats().presents; }

    TestClock clock;
    TestCode code;
    CapturedConsole console;
    TestGameData game;
    std::vector<int32_t> trace;
};
} // namespace

TEST_F(GameRun, AWrittenGameStartsStepsSwitchesRoomAndEndsWithItsExitCode)
{
    ASSERT_TRUE(game.Load(GameData_Write(Game())));
    Mainloop_Prepare();
    EXPECT_EQ(CurrentRoomIndex, 0);
    EXPECT_EQ(trace, (std::vector<int32_t>{RUN_CREATE, RUN_CREATE, RUN_GAME_START, RUN_GAME_START, RUN_ROOM_CREATION_CODE, RUN_ROOM_START,
                                           RUN_ROOM_START}));

    // Two steps in the first room, each shown once.
    trace.clear();
    Runner.runningFlag = true;
    Mainloop_Process();
    Mainloop_Process();
    EXPECT_EQ(trace, (std::vector<int32_t>{RUN_BEGIN_STEP, RUN_BEGIN_STEP, RUN_STEP, RUN_STEP, RUN_BEGIN_STEP, RUN_BEGIN_STEP, RUN_STEP, RUN_STEP}));
    EXPECT_EQ(Presents(), 2u);

    // room_goto in begin step: the rest of the step is skipped, nothing is shown, and the
    // next room is running after the frame.
    trace.clear();
    code.SetAction(RUN_BEGIN_STEP, [this](CInstance*, CInstance*) {
        trace.push_back(RUN_BEGIN_STEP);
        Room_Goto(1);
    });
    Mainloop_Process();
    EXPECT_EQ(trace, (std::vector<int32_t>{RUN_BEGIN_STEP, RUN_ROOM1_START}));
    EXPECT_EQ(Presents(), 2u);
    EXPECT_EQ(CurrentRoomIndex, 1);

    // game_end(3) from a step of the second room: the frame is shown and the loop ends.
    static ScriptValue three;
    ScriptValue_SetReal(&three, 3.0);
    code.SetAction(RUN_OTHER_STEP, [](CInstance*, CInstance*) { Game_EndDirect(1, &three); });
    Mainloop_Process();
    EXPECT_EQ(Presents(), 3u);
    EXPECT_FALSE(Runner.runningFlag);
    EXPECT_EQ(Runner.exitCode, 3);
}
