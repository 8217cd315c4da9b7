// Input events of instances: the keyboard pass with its no-key and any-key events, the mouse
// pass in both orders, events of the instance under the mouse, enter and leave, the wheel.
#include "Files/IO/IO_Events.h"

#include <gtest/gtest.h>

#include <vector>

#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/IO_Gesture.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Pointer.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Sprite/Sprite_Main.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestWorld.h"
#include "tests/support/TestGameData.h"

namespace
{
using Calls = std::vector<int32_t>;

// Every test follows one pattern: Define gives object 0 its handlers, At or Spawn makes instances,
// IO_On* calls feed input, and a step returns the handler numbers in the order they ran.
struct InputEventsTest : ::testing::Test
{
    TestWorld world;
    TestCode code;
    CRoom room;
    CObjectPN* object = nullptr;
    int32_t sprite = -1;

    void SetUp() override
    {
        IO_Reset();
        IO_PointerReset();
        IO_Services.keyHeld = nullptr;
        IO_Services.cursorPosition = nullptr;
        IO_Update();
        room.width = room.height = 100;
        // CurrentRoom points at a member of the fixture, so TearDown must null it before the
        // fixture is destroyed.
        CurrentRoom = &room;
        MainWindow.requestedWidth = MainWindow.requestedHeight = 100; // window pixels = room pixels
        object = world.AddObject(0, "thing");
        sprite = Sprite_CreateEmpty();
        CSprite* s = Sprite_Get(sprite);
        s->numb = 1;
        // The box edges are inclusive: an instance at (10, 10) covers 10 to 25 on both axes, so
        // the point (15, 15) hits it and (40, 40) does not.
        s->bboxRight = s->bboxBottom = 15;
    }
    void TearDown() override
    {
        CurrentRoom = nullptr;
        ObjectLists_Free();
        Object_ResetEventGlobals();
        Sprite_Release();
        IO_Reset();
        IO_PointerReset();
        Input_EventsReset();
        GestureSystem_Reset(); // the version-2 case's mouse steps start recognisers
        Window_Reset();
        g_CameraMode = false;
    }

    // Handlers: each (type, subtype) runs the test function of the same position in the list.
    void Define(const std::vector<std::pair<int32_t, int32_t>>& events)
    {
        // The position in the list becomes the handler number that the expected call lists are
        // written in. Linking and rebuilding the object lists come after the loop, once all the
        // events are attached.
        for (size_t i = 0; i < events.size(); ++i)
            ASSERT_TRUE(object->AddEvent(events[i].first, events[i].second,
                                         TestCode::NewEvent(static_cast<int32_t>(i), object->objectIndex)));
        world.Link();
        ObjectLists_Rebuild();
    }
    CInstance* At(float x, float y)
    {
        CInstance* i = world.Spawn(0, x, y);
        i->SetSpriteIndex(sprite);
        i->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        return i;
    }
    Calls Take()
    {
        // The calls are copied out before the clear, so each step reports only its own.
        Calls f = code.Functions();
        code.ClearCalls();
        return f;
    }
    Calls KeyboardStep()
    {
        // The refresh turns the input queued by the IO_On* calls into this step's state; the pass
        // after it reads that state.
        IO_Update();
        Input_KeyboardEvents();
        return Take();
    }
    Calls MouseStep()
    {
        IO_Update();
        HandleMouse();
        return Take();
    }
};
} // namespace

TEST_F(InputEventsTest, KeyboardPassRunsKeyEventsThenTheNoKeyOrAnyKeyEvents)
{
    Define({{EVENT_KEYBOARD, 'A'},
            {EVENT_KEYBOARD, 1},
            {EVENT_KEYBOARD, 0},
            {EVENT_KEYPRESS, 'A'},
            {EVENT_KEYPRESS, 1},
            {EVENT_KEYPRESS, 0},
            {EVENT_KEYRELEASE, 'A'},
            {EVENT_KEYRELEASE, 1},
            {EVENT_KEYRELEASE, 0},
            {EVENT_KEYBOARD, 8}});
    world.Spawn(0);

    EXPECT_EQ(KeyboardStep(), (Calls{2, 5, 8})) << "nothing happened: every no-key event";
    IO_OnKeyDown('A', false);
    IO_OnKeyUp('A');
    // Handlers 0, 3 and 6 are held, press and release of 'A'; 1, 4 and 7 are their any-key
    // counterparts. A key tapped between two steps still gets all three kinds in one step.
    EXPECT_EQ(KeyboardStep(), (Calls{0, 3, 6, 1, 4, 7})) << "down and up between two steps";
    IO_OnKeyDown('A', false);
    // This step uses up the press, so that the next one sees the key only as held.
    KeyboardStep();
    EXPECT_EQ(KeyboardStep(), (Calls{0, 1, 5, 8})) << "held";
    IO_OnKeyUp('A');
    // Codes 1 to 7 raise no keyboard events.
    IO_OnKeyDown(1, false);
    IO_OnKeyDown(7, false);
    // Only the release of 'A' counts: 6 and its any-key event 7 run, while codes 1 and 7, though
    // down, leave the no-key events 2 and 5 running.
    EXPECT_EQ(KeyboardStep(), (Calls{6, 2, 5, 7}));
    IO_OnKeyUp(1);
    IO_OnKeyUp(7);
    KeyboardStep();
    // Code 8 (backspace) is the first that does.
    IO_OnKeyDown(8, false);
    EXPECT_EQ(KeyboardStep(), (Calls{9, 1, 4, 8}));
}

TEST_F(InputEventsTest, InstancesMadeDuringADispatchAreNotVisitedByIt)
{
    Define({{EVENT_KEYBOARD, 0}});
    world.Spawn(0);
    // Each visited instance spawns one more. The first pass visits one and leaves two, so the
    // second makes two calls, not more, although it spawns again.
    code.SetAction(0, [&](CInstance*, CInstance*) { world.Spawn(0); });
    EXPECT_EQ(KeyboardStep(), (Calls{0}));
    EXPECT_EQ(KeyboardStep(), (Calls{0, 0}));
}

TEST_F(InputEventsTest, PressedButtonEventsComeAfterTheHeldOnesExceptInTheCameraFormat)
{
    // Handlers 0 and 1 run while the button is held, 2 to 4 on the press, 5 to 7 on the release.
    Define({{EVENT_MOUSE, 0},
            {EVENT_MOUSE, 50},
            {EVENT_MOUSE, 4},
            {EVENT_MOUSE, 12},
            {EVENT_MOUSE, 53},
            {EVENT_MOUSE, 7},
            {EVENT_MOUSE, 13},
            {EVENT_MOUSE, 56}});
    At(10, 10);
    IO_OnMouseMove(15, 15);
    IO_OnMouseDown(1, 15, 15);
    EXPECT_EQ(MouseStep(), (Calls{0, 1, 2, 3, 4}));
    EXPECT_EQ(MouseStep(), (Calls{0, 1})) << "held only";
    IO_OnMouseUp(1, 15, 15);
    EXPECT_EQ(MouseStep(), (Calls{5, 6, 7}));

    // Version-2 data, as the loader reads it, takes the held buttons last.
    TestGameHeader version2(2);
    ASSERT_TRUE(version2.loaded && g_CameraMode);
    IO_OnMouseDown(1, 15, 15);
    // The same press as in the first step, with the groups swapped: 2 to 4 now run before 0 and 1.
    EXPECT_EQ(MouseStep(), (Calls{2, 3, 4, 0, 1}));
}

TEST_F(InputEventsTest, ButtonEventsOfTheInstanceUnderTheMouseAndGlobalOnes)
{
    Define({{EVENT_MOUSE, 0}, {EVENT_MOUSE, 50}, {EVENT_MOUSE, 4}, {EVENT_MOUSE, 12}, {EVENT_MOUSE, 3}});
    // This box covers 50 to 65, so the pointer at (15, 15) misses it and (55, 55) hits it.
    At(50, 50);
    IO_OnMouseMove(15, 15);
    EXPECT_EQ(MouseStep(), (Calls{})) << "the no-button event only under the mouse";
    IO_OnMouseDown(1, 15, 15);
    IO_OnMouseDown(2, 15, 15);
    // Handler 1 (subtype 50) runs for the held button and handler 3 (subtype 12) once for each of
    // the two presses. Handlers 0 and 2 need the pointer over the instance.
    EXPECT_EQ(MouseStep(), (Calls{1, 3, 3})) << "global press once per button; nothing local";
    IO_OnMouseUp(1, 55, 55);
    IO_OnMouseUp(2, 55, 55);
    IO_OnMouseMove(55, 55);
    // No release events are defined here, so only the no-button event, handler 4, is left to run.
    EXPECT_EQ(MouseStep(), (Calls{4}));
}

TEST_F(InputEventsTest, EnterAndLeaveRunOnceEach)
{
    Define({{EVENT_MOUSE, MOUSE_EVENT_ENTER}, {EVENT_MOUSE, MOUSE_EVENT_LEAVE}});
    CInstance* under = At(10, 10);
    At(60, 60); // made elsewhere: no leave event
    IO_OnMouseMove(15, 15);
    EXPECT_EQ(MouseStep(), (Calls{0}));
    EXPECT_EQ(MouseStep(), (Calls{}));
    IO_OnMouseMove(40, 40);
    EXPECT_EQ(MouseStep(), (Calls{1}));
    EXPECT_EQ(MouseStep(), (Calls{}));
    // The state stays at 2 through the quiet step after the leave.
    EXPECT_EQ(under->mouseState, 2);

    IO_OnMouseMove(65, 65);
    // Moves the pointer onto the second instance, whose enter event is not checked, so that the
    // next move has one to leave.
    MouseStep();
    IO_OnMouseMove(15, 15);
    EXPECT_EQ(MouseStep(), (Calls{0, 1})) << "one enters, the other leaves";
}

TEST_F(InputEventsTest, WheelAndVisibility)
{
    Define({{EVENT_MOUSE, MOUSE_EVENT_WHEEL_UP}, {EVENT_MOUSE, MOUSE_EVENT_WHEEL_DOWN}, {EVENT_MOUSE, 12}});
    // This instance has no sprite and so no box to hit: the wheel events do not depend on what is
    // under the pointer.
    world.Spawn(0);
    IO_OnWheelDown();
    EXPECT_EQ(MouseStep(), (Calls{1}));
    IO_OnWheelUp();
    IO_OnWheelDown();
    EXPECT_EQ(MouseStep(), (Calls{0, 1}));

    // A lambda without captures can use a static local, which it could not do with an ordinary
    // one. The separate assignment below hides the window again if the test is repeated in one
    // process, as the initialiser runs only once.
    static bool visible = true;
    visible = false;
    InputEvents.windowVisible = [] { return visible; };
    IO_OnMouseDown(1, 0, 0);
    IO_OnWheelUp();
    // Handler 2 takes presses anywhere, so the press at (0, 0) would show up here, as would the
    // wheel's handler 0, if the pass ran.
    EXPECT_EQ(MouseStep(), (Calls{})) << "no mouse events while the window is hidden";
}

TEST_F(InputEventsTest, InstallingPutsThePassesInTheFrameLoop)
{
    Input_InstallHooks();
    EXPECT_EQ(Mainloop.keyboardEvents, &Input_KeyboardEvents);
    EXPECT_EQ(Mainloop.mouseEvents, &HandleMouse);
    EXPECT_EQ(InputEvents.gestureUpdate, &GestureSystem_Update); // the mouse pass starts with the gestures
    IO_OnMouseMove(30, 20);
    IO_Update();
    // Stops the test before the next lines call through a null pointer.
    ASSERT_NE(Window_GetMouseRoomX, nullptr);
    // Room and window are both 100 by 100, so the window position comes back unchanged as the room
    // position.
    EXPECT_EQ(Window_GetMouseRoomX(0), 30);
    EXPECT_EQ(Window_GetMouseRoomY(0), 20);
    Mainloop_Reset();
    // TearDown does not clear these two pointers or the main loop's hooks, so the test that
    // installs them undoes it here.
    Window_GetMouseRoomX = Window_GetMouseRoomY = nullptr;
}
