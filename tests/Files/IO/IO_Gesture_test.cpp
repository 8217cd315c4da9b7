// Gesture recognition through the frame's mouse pass: presses and moves enter through the
// window's intake, the clock is injected, and an object's global gesture events record each
// event with the event_data map it was given. Taps and tap counts, double taps, drags and
// flicks, the settings built-ins, and version-1 data.
#include "Files/IO/IO_Gesture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/IO_Events.h"
#include "Files/IO/IO_Main.h"
#include "Files/IO/IO_Pointer.h"
#include "Files/IO/IO_Record.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Frame.h"
#include "Files/Room/Room_Mainloop.h"
#include "Files/Run/Run_Command.h"
#include "Files/Run/Run_Main.h"
#include "Files/Runner/Runner_CommandLine.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Pondrel.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestValues.h"
#include "tests/support/TestWorld.h"

using namespace testbuiltins;
using namespace testvalues;

namespace
{
struct SeenGesture
{
    int32_t kind;
    int32_t map;
    std::map<std::string, double> keys;
};

// 100 dots per inch both ways, so that a distance of 10 pixels is 0.1 inch.
bool HundredDpi(float* x, float* y)
{
    *x = *y = 100.0f;
    return true;
}

class GestureTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        clock.SetStep(0);
        IO_Reset();
        IO_PointerReset();
        IO_Services.keyHeld = nullptr;
        IO_Services.cursorPosition = nullptr;
        IO_Update();
        room.width = room.height = 100;
        CurrentRoom = &room;
        MainWindow.requestedWidth = MainWindow.requestedHeight = 100; // window pixels = room pixels
        Runner.version2Data = true;
        Gesture_DPI = HundredDpi;
        Function_Interaction_Register();
        CObjectPN* object = world.AddObject(0, "watcher");
        for (int32_t kind = GESTURE_TAP; kind <= GESTURE_ROTATE_END; ++kind)
        {
            object->AddEvent(EVENT_GESTURE, GESTURE_GLOBAL_SUBTYPE + kind, TestCode::NewEvent(kind, object->objectIndex));
            code.SetAction(kind,
                           [this, kind](CInstance*, CInstance*)
                           {
                               SeenGesture g{kind, AsyncEventMaps.eventData, {}};
                               DsMutexGuard guard;
                               if (CDS_Map* map = DsMap_Get(g.map))
                                   for (CDS_MapEntry* e = map->FindFirst(); e; e = map->FindNext(&e->key))
                                       if (e->key.Is(ValueKind::String) && e->value.Is(ValueKind::Real))
                                           g.keys[ScriptValue_GetStringText(&e->key)] = e->value.real;
                               seen.push_back(g);
                           });
        }
        // Object 1 handles the tap and the drag start of its own instances, object 2 the flick
        // and the pinch end.
        const int32_t handled[2][2] = {{GESTURE_TAP, GESTURE_DRAG_START}, {GESTURE_FLICK, GESTURE_PINCH_END}};
        for (int32_t index : {1, 2})
        {
            CObjectPN* target = world.AddObject(index, index == 1 ? "target" : "flick_target");
            for (int32_t kind : handled[index - 1])
            {
                const int32_t entry = TARGET_ENTRY * index + kind;
                target->AddEvent(EVENT_GESTURE, kind, TestCode::NewEvent(entry, target->objectIndex));
                code.SetAction(entry, [this, kind](CInstance* self, CInstance*)
                               { hits.emplace_back(kind, self->id); });
            }
        }
        world.Link();
        ObjectLists_Rebuild();
        world.Spawn(0);
        sprite = Sprite_CreateEmpty();
        CSprite* s = Sprite_Get(sprite);
        s->numb = 1;
        s->bboxRight = s->bboxBottom = 15;
        Input_InstallHooks();
    }
    void TearDown() override
    {
        IO_RecordingClose(); // a played-back run's file
        CommandLine_Reset();
        GestureSystem_Reset();
        Mainloop_Reset();
        Window_GetMouseRoomX = Window_GetMouseRoomY = nullptr;
        Input_EventsReset();
        Function_Clear();
        Function_Interaction_Reset();
        CurrentRoom = nullptr;
        ObjectLists_Free();
        Sprite_Release();
        Object_ResetEventGlobals();
        IO_Reset();
        IO_PointerReset();
        Window_Reset();
        Gui = GuiState{};
        Runner.version2Data = false;
    }

    // The window's messages of a press and a release: the move to the point comes first.
    static void Press(int x, int y)
    {
        IO_OnMouseMove(x, y);
        IO_OnMouseDown(1, x, y);
    }
    static void Release(int x, int y)
    {
        IO_OnMouseMove(x, y);
        IO_OnMouseUp(1, x, y);
    }

    // One step at the time in milliseconds: the input refresh, then the frame's mouse pass.
    std::vector<SeenGesture> Step(int64_t ms)
    {
        clock.Set(ms * 1000);
        seen.clear();
        IO_Update();
        Mainloop.mouseEvents();
        return seen;
    }
    // Plays back recorded steps from a file in the folder: button 1 held on devices 0 and 1
    // (and on the further devices up to `fingers`), device 0 at each position of the path in
    // turn, the others where they start; with `liftAtEnd` one more step at the last position
    // lifts all fingers.
    static void PlayTwoFingers(const TempFolder& folder, const std::vector<std::pair<int32_t, int32_t>>& path,
                               bool liftAtEnd = false, int32_t fingers = 2)
    {
        const std::string file = folder.Root() + "/fingers.rec";
        std::string bytes;
        for (size_t i = 0; i < path.size() + (liftAtEnd ? 1 : 0); ++i)
        {
            const bool lifted = i == path.size();
            const auto [x, y] = path[lifted ? i - 1 : i];
            InputStateRecord s;
            s.mouseWindowX = x;
            s.mouseWindowY = y;
            for (int32_t device = 0; device < fingers; ++device)
                s.buttonDown[device * IO_BUTTON_COUNT] = lifted ? 0 : 1; // button 1 of the device
            uint8_t out[IO_RECORD_SIZE];
            IO_Record_Encode(s, out);
            bytes.append(reinterpret_cast<const char*>(out), sizeof out);
        }
        TempFolder::Write(file, bytes);
        CommandLine.playback = true;
        CommandLine.recordFile = file;
        IO_Record_InstallHooks();
        IO_Init();
    }
    // Whether a gesture of the kind began in the steps at 0, 100, 200 and 300 ms.
    bool StartsIn4Steps(int32_t kind)
    {
        bool started = false;
        for (int64_t ms : {0, 100, 200, 300})
            for (const SeenGesture& g : Step(ms))
                started = started || g.kind == kind;
        return started;
    }
    static std::vector<int32_t> Kinds(const std::vector<SeenGesture>& events)
    {
        std::vector<int32_t> kinds;
        for (const SeenGesture& g : events)
            kinds.push_back(g.kind);
        return kinds;
    }

    // An instance of object 1 (or 2) whose 16 x 16 box has its corner at (x, y).
    CInstance* Target(float x, float y, int32_t object = 1)
    {
        CInstance* i = world.Spawn(object, x, y);
        i->SetSpriteIndex(sprite);
        i->instFlags |= INSTANCE_FLAG_BBOX_DIRTY;
        return i;
    }

    static constexpr int32_t TARGET_ENTRY = 20;
    TestClock clock;
    TestWorld world;
    TestCode code;
    CRoom room;
    std::vector<SeenGesture> seen;
    std::vector<std::pair<int32_t, int32_t>> hits; // (kind, instance id) of object 1's events
    int32_t sprite = -1;
};
} // namespace

TEST_F(GestureTest, ShortPressesGiveTapsWithTheirCountAndADoubleTapOnTheSecondRelease)
{
    Press(50, 40);
    EXPECT_TRUE(Step(0).empty());
    Release(50, 40);
    std::vector<SeenGesture> first = Step(20);
    ASSERT_EQ(Kinds(first), std::vector<int32_t>{GESTURE_TAP});
    EXPECT_EQ(first[0].keys["tapcount"], 1);
    EXPECT_EQ(first[0].keys["touch"], 0);
    EXPECT_EQ(first[0].keys["rawposX"], 50);
    EXPECT_EQ(first[0].keys["rawposY"], 40);
    EXPECT_EQ(first[0].keys["posX"], 50);
    EXPECT_EQ(first[0].keys.size(), 21u); // the 20 keys of one finger and the tap count
    EXPECT_EQ(AsyncEventMaps.eventData, -1); // event_data names a map only while its event runs

    // A second press 20 ms later and 5 pixels (0.05 inch) away.
    Press(55, 40);
    EXPECT_TRUE(Step(40).empty());
    Release(55, 40);
    std::vector<SeenGesture> second = Step(60);
    ASSERT_EQ(Kinds(second), (std::vector<int32_t>{GESTURE_TAP, GESTURE_DOUBLE_TAP}));
    EXPECT_EQ(second[0].keys["tapcount"], 2);
    EXPECT_EQ(second[0].keys["gesture"], first[0].keys["gesture"]); // the same tap goes on counting
    EXPECT_EQ(second[1].keys["rawposX"], 55);
    EXPECT_EQ(second[1].keys.count("tapcount"), 0u);
    // A third tap goes on counting; only the second makes a double tap.
    Press(55, 40);
    EXPECT_TRUE(Step(80).empty());
    Release(55, 40);
    std::vector<SeenGesture> third = Step(100);
    ASSERT_EQ(Kinds(third), std::vector<int32_t>{GESTURE_TAP});
    EXPECT_EQ(third[0].keys["tapcount"], 3);
    EXPECT_TRUE(Step(300).empty());

    // The maps are freed once their events have run.
    for (const SeenGesture& g : second)
        EXPECT_EQ(DsMap_Get(g.map), nullptr);
    EXPECT_EQ(Gesture_RecogniserCount(), 0);
    EXPECT_EQ(Gesture_TouchCount(), 0);
}

TEST_F(GestureTest, ASecondPressTooLateOrTooFarIsANewTap)
{
    Press(50, 40);
    Step(0);
    Release(50, 40);
    ASSERT_EQ(Kinds(Step(20)), std::vector<int32_t>{GESTURE_TAP});
    Press(80, 40); // 0.3 inch away
    EXPECT_TRUE(Step(40).empty());
    Release(80, 40);
    std::vector<SeenGesture> far = Step(60);
    ASSERT_EQ(Kinds(far), std::vector<int32_t>{GESTURE_TAP});
    EXPECT_EQ(far[0].keys["tapcount"], 1);
    // A press exactly the double-tap time (100 ms) after that tap is still in time; one later
    // is not.
    Press(80, 40);
    Step(160);
    Release(80, 40);
    std::vector<SeenGesture> inTime = Step(170);
    ASSERT_EQ(Kinds(inTime), (std::vector<int32_t>{GESTURE_TAP, GESTURE_DOUBLE_TAP}));
    EXPECT_EQ(inTime[0].keys["tapcount"], 2);
    Press(80, 40);
    Step(271);
    Release(80, 40);
    std::vector<SeenGesture> late = Step(280);
    ASSERT_EQ(Kinds(late), std::vector<int32_t>{GESTURE_TAP});
    EXPECT_EQ(late[0].keys["tapcount"], 1);
}

TEST_F(GestureTest, WithoutTapCountingASingleTapArrivesOnlyAfterTheDoubleTapTime)
{
    CallBuiltin("gesture_tap_count", {Bool(false)});
    Press(50, 40);
    Step(0);
    Release(50, 40);
    EXPECT_TRUE(Step(20).empty());
    EXPECT_TRUE(Step(100).empty()); // 80 ms after the release
    std::vector<SeenGesture> late = Step(130);
    ASSERT_EQ(Kinds(late), std::vector<int32_t>{GESTURE_TAP});
    EXPECT_EQ(late[0].keys["tapcount"], 1);

    // A second press in time makes a double tap and no single tap.
    Press(50, 40);
    Step(200);
    Release(50, 40);
    Step(220);
    Press(52, 40);
    EXPECT_TRUE(Step(240).empty());
    Release(52, 40);
    EXPECT_EQ(Kinds(Step(260)), std::vector<int32_t>{GESTURE_DOUBLE_TAP});
    EXPECT_TRUE(Step(500).empty());
}

// A second press that comes in time and is then held turns into a drag instead of a further
// tap; without tap counting the first tap is reported then, as a single tap. Without tap
// counting a second press in time but too far away reports the first tap at once, at its own
// place.
TEST_F(GestureTest, HoldingTheSecondPressOfATapStartsADrag)
{
    for (bool counting : {true, false})
    {
        SCOPED_TRACE(counting);
        CallBuiltin("gesture_tap_count", {Bool(counting)});
        const int64_t base = counting ? 0 : 1000;
        Press(50, 40);
        Step(base);
        Release(50, 40);
        EXPECT_EQ(Kinds(Step(base + 20)), counting ? std::vector<int32_t>{GESTURE_TAP} : std::vector<int32_t>{});
        Press(52, 40);
        EXPECT_TRUE(Step(base + 40).empty());
        std::vector<SeenGesture> held;
        int64_t dragAt = -1; // the drag time runs from the second press
        for (int64_t ms = base + 50; ms <= base + 400; ms += 10)
            for (const SeenGesture& g : Step(ms))
            {
                held.push_back(g);
                if (g.kind == GESTURE_DRAG_START) dragAt = ms;
            }
        EXPECT_EQ(dragAt, base + 210);
        if (counting)
        {
            // The drag runs from where the tap began.
            ASSERT_EQ(Kinds(held), std::vector<int32_t>{GESTURE_DRAG_START});
            EXPECT_EQ(held[0].keys["rawposX"], 50);
        }
        else
        {
            // The first tap, then a drag from where the second press began.
            ASSERT_EQ(Kinds(held), (std::vector<int32_t>{GESTURE_TAP, GESTURE_DRAG_START}));
            EXPECT_EQ(held[0].keys["tapcount"], 1);
            EXPECT_EQ(held[0].keys["rawposX"], 52);
            EXPECT_EQ(held[1].keys["rawposX"], 52);
        }
        EXPECT_EQ(Kinds(Step(base + 410)), std::vector<int32_t>{}) << "held still: no dragging";
        Release(52, 40);
        EXPECT_EQ(Kinds(Step(base + 420)), std::vector<int32_t>{GESTURE_DRAG_END});
        EXPECT_TRUE(Step(base + 700).empty());
    }

    Press(50, 40);
    Step(3000);
    Release(50, 40);
    EXPECT_TRUE(Step(3020).empty());
    Press(80, 40); // 0.3 inch away
    std::vector<SeenGesture> far = Step(3040);
    ASSERT_EQ(Kinds(far), std::vector<int32_t>{GESTURE_TAP});
    EXPECT_EQ(far[0].keys["tapcount"], 1);
    EXPECT_EQ(far[0].keys["rawposX"], 50);
}

TEST_F(GestureTest, HoldingStillPastTheDragTimeStartsADrag)
{
    Press(30, 30);
    Step(0);
    EXPECT_TRUE(Step(100).empty());
    EXPECT_TRUE(Step(160).empty()); // not yet past 0.16 s
    std::vector<SeenGesture> start = Step(170);
    ASSERT_EQ(Kinds(start), std::vector<int32_t>{GESTURE_DRAG_START});
    EXPECT_EQ(start[0].keys["rawposX"], 30);
    EXPECT_EQ(start[0].keys["rawstartposX"], 30);
    // A slow drag: one pixel in 100 ms, released without a flick.
    IO_OnMouseMove(31, 30);
    std::vector<SeenGesture> dragging = Step(270);
    ASSERT_EQ(Kinds(dragging), std::vector<int32_t>{GESTURE_DRAGGING});
    EXPECT_EQ(dragging[0].keys["rawdiffX"], 1);
    // A move down alone is a movement too.
    IO_OnMouseMove(31, 31);
    std::vector<SeenGesture> down = Step(320);
    ASSERT_EQ(Kinds(down), std::vector<int32_t>{GESTURE_DRAGGING});
    EXPECT_EQ(down[0].keys["rawdiffX"], 0);
    EXPECT_EQ(down[0].keys["rawdiffY"], 1);
    Release(31, 31);
    std::vector<SeenGesture> end = Step(370);
    ASSERT_EQ(Kinds(end), std::vector<int32_t>{GESTURE_DRAG_END});
    EXPECT_EQ(end[0].keys["isflick"], 0);
}

TEST_F(GestureTest, AFastReleaseEndsTheDragAsAFlick)
{
    Press(10, 10);
    Step(0);
    IO_OnMouseMove(60, 10); // half an inch in 10 ms
    std::vector<SeenGesture> start = Step(10);
    ASSERT_EQ(Kinds(start), std::vector<int32_t>{GESTURE_DRAG_START});
    EXPECT_EQ(start[0].keys["rawposX"], 10); // at the press
    Release(60, 10);
    std::vector<SeenGesture> end = Step(20);
    ASSERT_EQ(Kinds(end), (std::vector<int32_t>{GESTURE_DRAG_END, GESTURE_FLICK}));
    EXPECT_EQ(end[0].keys["isflick"], 1);
    EXPECT_EQ(end[0].keys["gesture"], end[1].keys["gesture"]);
    EXPECT_EQ(end[1].keys["rawposX"], 60);
}

// Two views side by side: the left half of the window shows the room from x 0, the right half
// from x 500. A press in the left view whose first movement past the drag distance lands in
// the right view starts a drag there: the drag finds its own view under the pointer, so its
// events carry the room positions the right view shows.
TEST_F(GestureTest, ADragRecognisedInAnotherViewMapsItsPositionsThroughThatView)
{
    PointerDisplay.appSurfaceWidth = PointerDisplay.appSurfaceHeight = 100; // as the window
    for (int32_t slot : {0, 1})
    {
        room.views[slot].visible = true;
        View_RegisterSnapshot(slot, 50.0f * static_cast<float>(slot), 0, 50, 100, 500.0f * static_cast<float>(slot), 0, 50,
                              100, 0, -1, -1);
    }
    DrawGUI_BuildMatrices(); // the frame's GUI set-up: GUI units are window pixels here
    Press(48, 50);
    Step(0);
    IO_OnMouseMove(49, 50); // a pixel: the press is still a press, over the left view
    EXPECT_TRUE(Step(10).empty());
    IO_OnMouseMove(62, 50); // past the drag distance, over the right view
    std::vector<SeenGesture> start = Step(20);
    ASSERT_EQ(Kinds(start), std::vector<int32_t>{GESTURE_DRAG_START});
    EXPECT_EQ(start[0].keys["rawposX"], 48);
    IO_OnMouseMove(70, 50);
    std::vector<SeenGesture> dragging = Step(30);
    ASSERT_EQ(Kinds(dragging), std::vector<int32_t>{GESTURE_DRAGGING});
    EXPECT_EQ(dragging[0].keys["posX"], 520);
    EXPECT_EQ(dragging[0].keys["posY"], 50);
    EXPECT_EQ(dragging[0].keys["diffX"], 8);
    EXPECT_EQ(dragging[0].keys["rawstartposX"], 48);
    EXPECT_EQ(dragging[0].keys["rawstartposY"], 50);
    EXPECT_EQ(dragging[0].keys["viewstartposX"], 498); // the start through the right view too
    EXPECT_EQ(dragging[0].keys["viewstartposY"], 50);
    EXPECT_EQ(dragging[0].keys["guiposX"], 70);
    EXPECT_EQ(dragging[0].keys["guiposY"], 50);
    EXPECT_EQ(dragging[0].keys["guidiffX"], 8);
    EXPECT_EQ(dragging[0].keys["guidiffY"], 0);
    EXPECT_EQ(dragging[0].keys["guistartposX"], 48);
    EXPECT_EQ(dragging[0].keys["guistartposY"], 50);
    Release(70, 50);
    Step(40);

    // A drag recognised over the left view keeps it: over the right view its positions are
    // still the left view's mapping of the window.
    Press(20, 50);
    Step(1000);
    IO_OnMouseMove(35, 50);
    ASSERT_EQ(Kinds(Step(1010)), std::vector<int32_t>{GESTURE_DRAG_START});
    IO_OnMouseMove(70, 50);
    dragging = Step(1020);
    ASSERT_EQ(Kinds(dragging), std::vector<int32_t>{GESTURE_DRAGGING});
    EXPECT_EQ(dragging[0].keys["posX"], 70);
    EXPECT_EQ(dragging[0].keys["diffX"], 35);
    EXPECT_EQ(dragging[0].keys["viewstartposX"], 20);
    Release(70, 50);
    Step(1030);
}

TEST_F(GestureTest, SettingsReadBackThroughTheBuiltins)
{
    struct Case
    {
        const char* setter;
        const char* getter;
        double defaultValue;
        double set;
    };
    const Case cases[] = {
        {"gesture_drag_time", "gesture_get_drag_time", 0.16, 0.25},
        {"gesture_drag_distance", "gesture_get_drag_distance", 0.1f, 0.5},
        {"gesture_flick_speed", "gesture_get_flick_speed", 2.0, 3.5},
        {"gesture_double_tap_time", "gesture_get_double_tap_time", 0.1, 0.5},
        {"gesture_double_tap_distance", "gesture_get_double_tap_distance", 0.1f, 0.25},
        {"gesture_pinch_distance", "gesture_get_pinch_distance", 0.1f, 0.75},
        {"gesture_pinch_angle_towards", "gesture_get_pinch_angle_towards", 45, 30},
        {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away", 45, 60},
        {"gesture_rotate_time", "gesture_get_rotate_time", 0.16, 1.5},
        {"gesture_rotate_angle", "gesture_get_rotate_angle", 5, 10},
        {"gesture_tap_count", "gesture_get_tap_count", 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.setter);
        EXPECT_EQ(CallReal(c.getter, {}), c.defaultValue);
        CallBuiltin(c.setter, {Real(c.set)});
        EXPECT_EQ(CallReal(c.getter, {}), c.set);
    }
    // Times are whole microseconds.
    CallBuiltin("gesture_drag_time", {Real(0.0000019)});
    EXPECT_EQ(CallReal("gesture_get_drag_time", {}), 0.000001);
}

TEST_F(GestureTest, OldGameDataHasNoGesturesAndNoGestureNames)
{
    Runner.version2Data = false;
    Function_Clear();
    Function_Interaction_Register();
    int32_t id = -1;
    EXPECT_FALSE(Function_Find("gesture_tap_count", &id));
    EXPECT_FALSE(Function_Find("gesture_get_drag_time", &id));
    Press(50, 40);
    EXPECT_TRUE(Step(0).empty());
    Release(50, 40);
    EXPECT_TRUE(Step(20).empty());
    EXPECT_TRUE(Step(200).empty());
    EXPECT_EQ(Gesture_TouchCount(), 0);
}

TEST_F(GestureTest, InstanceEventsGoToTheInstancesUnderThePoint)
{
    CInstance* hit = Target(40, 30);
    Target(80, 80); // elsewhere
    Press(50, 40);
    Step(0);
    Release(50, 40);
    Step(20);
    EXPECT_EQ(hits, (std::vector<std::pair<int32_t, int32_t>>{{GESTURE_TAP, hit->id}}));
    hits.clear();
    // A drag keeps the instances under its start, wherever it goes.
    Press(45, 35);
    Step(400);
    IO_OnMouseMove(90, 90);
    Step(410);
    EXPECT_EQ(hits, (std::vector<std::pair<int32_t, int32_t>>{{GESTURE_DRAG_START, hit->id}}));
    Release(90, 90);
    Step(420);
}

// A played-back run whose records put the pointer at the two ends of the 32-bit range: the
// recognisers' movements and differences are taken exactly, whatever the positions.
TEST_F(GestureTest, PlayedBackPositionsAtTheEndsOfTheRangeGiveExactDifferences)
{
    TempFolder folder;
    const std::string file = folder.Root() + "/run.rec";
    std::string bytes;
    auto record = [&](int32_t x, bool down)
    {
        InputStateRecord s;
        s.mouseWindowX = x;
        s.mouseWindowY = 40;
        s.buttonDown[0] = down ? 1 : 0;
        uint8_t out[IO_RECORD_SIZE];
        IO_Record_Encode(s, out);
        bytes.append(reinterpret_cast<const char*>(out), sizeof out);
    };
    record(INT32_MIN, true);
    record(INT32_MAX, true);
    record(INT32_MIN, true);
    record(INT32_MIN, false);
    TempFolder::Write(file, bytes);
    CommandLine.playback = true;
    CommandLine.recordFile = file;
    IO_Record_InstallHooks();
    IO_Init(); // opens the file the command line names
    ASSERT_TRUE(IO_PlayingBack());

    EXPECT_TRUE(Step(0).empty());
    std::vector<SeenGesture> start = Step(10);
    ASSERT_EQ(Kinds(start), std::vector<int32_t>{GESTURE_DRAG_START});
    EXPECT_EQ(start[0].keys["rawposX"], INT32_MIN);
    std::vector<SeenGesture> back = Step(20);
    ASSERT_EQ(Kinds(back), std::vector<int32_t>{GESTURE_DRAGGING});
    EXPECT_EQ(back[0].keys["rawposX"], INT32_MIN);
    EXPECT_EQ(back[0].keys["rawdiffX"], -4294967295.0);
    std::vector<SeenGesture> end = Step(30);
    ASSERT_EQ(Kinds(end), (std::vector<int32_t>{GESTURE_DRAG_END, GESTURE_FLICK}));
    EXPECT_EQ(end[0].keys["isflick"], 1);
}

// Two pointers held in a played-back run (device 1 stays at the window's corner while device 0
// turns a quarter round it): a rotate time the builtin took as NaN or far outside the range
// reaches every sample at once, so the turn starts no rotation; a short time starts one.
TEST_F(GestureTest, ARotateTimeOutsideTheRangeStartsNoRotation)
{
    struct Case
    {
        double seconds;
        bool rotates;
    };
    // A rotate time longer than the whole history is never reached either.
    const Case cases[] = {
        {0.05, true}, {std::nan(""), false}, {-1e300, false}, {1e300, false}, {1000, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        TempFolder folder;
        PlayTwoFingers(folder, {{40, 0}, {28, 28}, {0, 40}, {0, 40}});
        ASSERT_TRUE(IO_PlayingBack());
        CallBuiltin("gesture_rotate_time", {Real(c.seconds)});
        EXPECT_EQ(StartsIn4Steps(GESTURE_ROTATE_START), c.rotates);
        IO_RecordingClose();
        GestureSystem_Reset();
        Gesture_DPI = HundredDpi;
    }
}

// One finger turned a quarter turn about the other, from below it to its left (window
// pixels, y down): the line's angle, acos(dy / length) and its mirror when dx is negative,
// falls by 90 degrees from the rotation's start.
TEST_F(GestureTest, TurningOneFingerAboutTheOtherGivesTheTurnsAngle)
{
    TempFolder folder;
    PlayTwoFingers(folder, {{40, 0}, {28, 28}, {0, 40}, {-28, 28}, {-40, 0}, {-40, 0}});
    ASSERT_TRUE(IO_PlayingBack());
    CallBuiltin("gesture_rotate_time", {Real(0.05)});
    double turned = 0;
    for (int64_t ms : {0, 100, 200, 300, 400, 500})
        for (const SeenGesture& g : Step(ms))
            if (g.kind == GESTURE_ROTATING) turned = g.keys.at("absoluteangle");
    EXPECT_NEAR(turned, -90.0, 0.01);
}

// A finger turned once round the other, in steps of an eighth of a turn: each step's angle is
// the short way round, also where the line's angle passes from 360 back to 0, so the turn adds
// up without a jump; lifting the fingers ends the rotation with the whole turn as its angle.
TEST_F(GestureTest, ARotationAddsUpAcrossTheWholeTurnAndEndsWithItsAngle)
{
    const std::vector<std::pair<int32_t, int32_t>> round = {{40, 0},   {28, 28},  {0, 40},  {-28, 28}, {-40, 0},
                                                            {-28, -28}, {0, -40}, {28, -28}, {40, 0},   {40, 0}};
    for (bool backwards : {false, true})
    {
        SCOPED_TRACE(backwards);
        std::vector<std::pair<int32_t, int32_t>> path = round;
        if (backwards)
            for (auto& p : path)
                p.first = -p.first;
        TempFolder folder;
        PlayTwoFingers(folder, path, true);
        ASSERT_TRUE(IO_PlayingBack());
        CallBuiltin("gesture_rotate_time", {Real(0.05)});
        std::vector<SeenGesture> rotation;
        for (size_t i = 0; i <= path.size(); ++i)
            for (const SeenGesture& g : Step(100 * static_cast<int64_t>(i)))
                if (g.kind >= GESTURE_ROTATE_START && g.kind <= GESTURE_ROTATE_END) rotation.push_back(g);
        ASSERT_GE(rotation.size(), 3u);
        EXPECT_EQ(rotation.front().kind, GESTURE_ROTATE_START);
        EXPECT_EQ(rotation.back().kind, GESTURE_ROTATE_END);
        const double sign = backwards ? 1.0 : -1.0;
        double sum = 0;
        for (size_t i = 1; i + 1 < rotation.size(); ++i)
        {
            ASSERT_EQ(rotation[i].kind, GESTURE_ROTATING);
            const double step = rotation[i].keys.at("relativeangle");
            EXPECT_NEAR(step, sign * 45.0, 1.0) << i;
            sum += step;
            EXPECT_NEAR(rotation[i].keys.at("absoluteangle"), sum, 1e-6) << i;
        }
        EXPECT_LT(std::fabs(sum), 360.0);
        EXPECT_GT(std::fabs(sum), 180.0);
        EXPECT_NEAR(rotation.back().keys.at("absoluteangle"), sum, 1e-6);
        EXPECT_EQ(rotation.back().keys.at("relativeangle"), 0.0);
        EXPECT_EQ(Gesture_RecogniserCount(), 0);
        TearDown();
        SetUp();
    }
}

// A pinch needs one finger to move along the line between the two, towards the other or away
// from it, within the pinch angle of that way: the other may stay still.
TEST_F(GestureTest, OneFingerMovingTowardsAStillOneStartsAPinch)
{
    const struct
    {
        std::vector<std::pair<int32_t, int32_t>> path;
        double towards, away; // the pinch angles
        bool pinches;
    } cases[] = {
        {{{90, 0}, {60, 0}, {30, 0}, {30, 0}}, 45, 45, true}, // towards the still finger
        {{{30, 0}, {60, 0}, {90, 0}, {90, 0}}, 45, 45, true}, // away from it
        // 26 degrees off the way away, and 34 off the way towards.
        {{{60, 0}, {75, 10}, {75, 10}, {75, 10}}, 10, 45, true},
        {{{60, 0}, {75, 10}, {75, 10}, {75, 10}}, 45, 10, false},
        {{{75, 10}, {60, 0}, {60, 0}, {60, 0}}, 45, 10, true},
        {{{75, 10}, {60, 0}, {60, 0}, {60, 0}}, 20, 45, false},
        {{{60, 0}, {60, 30}, {60, 30}, {60, 30}}, 45, 45, false}, // across the line
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.path[0]) + " to " + testing::PrintToString(c.path[1]) +
                     ", angles " + std::to_string(c.towards) + " / " + std::to_string(c.away));
        TempFolder folder;
        PlayTwoFingers(folder, c.path);
        ASSERT_TRUE(IO_PlayingBack());
        CallBuiltin("gesture_pinch_angle_towards", {Real(c.towards)});
        CallBuiltin("gesture_pinch_angle_away", {Real(c.away)});
        EXPECT_EQ(StartsIn4Steps(GESTURE_PINCH_START), c.pinches);
        TearDown();
        SetUp();
    }
}

// The pinch's relative scale is to the step before, its absolute scale to the distance at the
// pinch's start.
TEST_F(GestureTest, APinchsScalesAreToTheStepBeforeAndToItsStart)
{
    TempFolder folder;
    PlayTwoFingers(folder, {{80, 0}, {60, 0}, {40, 0}, {30, 0}, {20, 0}, {20, 0}});
    ASSERT_TRUE(IO_PlayingBack());
    std::vector<SeenGesture> pinches;
    for (int64_t ms : {0, 100, 200, 300, 400, 500})
        for (const SeenGesture& g : Step(ms))
            if (g.kind == GESTURE_PINCH_START || g.kind == GESTURE_PINCH_IN) pinches.push_back(g);
    ASSERT_EQ(Kinds(pinches), (std::vector<int32_t>{GESTURE_PINCH_START, GESTURE_PINCH_IN, GESTURE_PINCH_IN}));
    EXPECT_EQ(pinches[0].keys["absolutescale"], 1); // started 40 pixels apart
    EXPECT_NEAR(pinches[1].keys["relativescale"], 30.0 / 40.0, 1e-6);
    EXPECT_NEAR(pinches[1].keys["absolutescale"], 30.0 / 40.0, 1e-6);
    EXPECT_NEAR(pinches[2].keys["relativescale"], 20.0 / 30.0, 1e-6);
    EXPECT_NEAR(pinches[2].keys["absolutescale"], 20.0 / 40.0, 1e-6);
}

// Lifting the fingers ends a pinch: the end event carries the scales of a pinch at rest.
TEST_F(GestureTest, LiftingTheFingersEndsAPinch)
{
    TempFolder folder;
    PlayTwoFingers(folder, {{80, 0}, {60, 0}, {40, 0}, {30, 0}, {20, 0}, {20, 0}}, true);
    ASSERT_TRUE(IO_PlayingBack());
    std::vector<SeenGesture> pinch;
    std::vector<double> dragTouches; // each finger also drags on its own
    for (int64_t ms : {0, 100, 200, 300, 400, 500, 600})
        for (const SeenGesture& g : Step(ms))
        {
            if (g.kind >= GESTURE_PINCH_START && g.kind <= GESTURE_PINCH_END) pinch.push_back(g);
            if (g.kind == GESTURE_DRAG_START) dragTouches.push_back(g.keys.at("touch"));
        }
    EXPECT_EQ(dragTouches, (std::vector<double>{0, 1}));
    ASSERT_EQ(Kinds(pinch), (std::vector<int32_t>{GESTURE_PINCH_START, GESTURE_PINCH_IN, GESTURE_PINCH_IN,
                                                   GESTURE_PINCH_END}));
    EXPECT_EQ(pinch[3].keys["relativescale"], 1);
    EXPECT_EQ(pinch[3].keys["absolutescale"], 1);
    EXPECT_EQ(pinch[3].keys["gesture"], pinch[0].keys["gesture"]);
    EXPECT_EQ(Gesture_RecogniserCount(), 0);
    EXPECT_TRUE(Step(700).empty());
    EXPECT_EQ(Gesture_TouchCount(), 0);
}

namespace
{
// Each gesture setter handed no value in a block of its own (as a function value's call hands the values
// over): the call reports the count and the setting stays as it was. Before, the setter read its value
// past the block.
TEST_F(GestureTest, SettersCalledWithNoValueReportTheCountAndKeepTheSetting)
{
    const char* const pairs[][2] = {
        {"gesture_drag_time", "gesture_get_drag_time"},
        {"gesture_drag_distance", "gesture_get_drag_distance"},
        {"gesture_flick_speed", "gesture_get_flick_speed"},
        {"gesture_double_tap_time", "gesture_get_double_tap_time"},
        {"gesture_double_tap_distance", "gesture_get_double_tap_distance"},
        {"gesture_pinch_distance", "gesture_get_pinch_distance"},
        {"gesture_pinch_angle_towards", "gesture_get_pinch_angle_towards"},
        {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away"},
        {"gesture_rotate_time", "gesture_get_rotate_time"},
        {"gesture_rotate_angle", "gesture_get_rotate_angle"},
        {"gesture_tap_count", "gesture_get_tap_count"},
    };
    RuntimeErrorTrap trap;
    for (const auto& pair : pairs)
    {
        const double before = CallReal(pair[1], {});
        EXPECT_TRUE(ShortCallIsReported(trap, nullptr, pair[0], {}));
        EXPECT_EQ(CallReal(pair[1], {}), before) << pair[0];
    }
}
} // namespace

// The game destroys a gesture event's map before the next step and makes a map, which takes the
// same index: the next step frees only the event's map, so the game's map stays with its entry.
TEST_F(GestureTest, AMapTheGameMadeAtAFreedEventMapsIndexStays)
{
    Function_Data_Structures_Register();
    Press(50, 40);
    Step(0);
    Release(50, 40);
    std::vector<SeenGesture> tap = Step(20);
    ASSERT_EQ(Kinds(tap), std::vector<int32_t>{GESTURE_TAP});
    CallBuiltin("ds_map_destroy", {Real(tap[0].map)});
    const int32_t made = static_cast<int32_t>(CallReal("ds_map_create", {}));
    CallBuiltin("ds_map_add", {Real(made), Str("kept"), Real(5)});
    ASSERT_EQ(made, tap[0].map);
    Step(40);
    EXPECT_EQ(CallReal("ds_map_find_value", {Real(made), Str("kept")}), 5.0);
    DsMap_DestroySlot(made);
}

namespace
{
// 100 dots per inch across and 400 up and down.
bool TallDpi(float* x, float* y)
{
    *x = 100.0f;
    *y = 400.0f;
    return true;
}
// A display that knows no dots per inch but says it does.
bool ZeroDpi(float* x, float* y)
{
    *x = *y = 0.0f;
    return true;
}
} // namespace

// Distances are in inches along each axis of the display: at 400 dots per inch up and down, 20
// pixels down are 0.05 inch and move a press less than the drag distance, 20 across are 0.2 inch
// and drag it. A display that gives 0 dots per inch measures at 96: 9 pixels stay a press, 10 drag.
TEST_F(GestureTest, DistancesAreInInchesAlongEachAxisOfTheDisplay)
{
    Gesture_DPI = TallDpi;
    Press(50, 20);
    Step(0);
    IO_OnMouseMove(50, 40);
    EXPECT_TRUE(Step(10).empty());
    IO_OnMouseMove(70, 40);
    EXPECT_EQ(Kinds(Step(20)), std::vector<int32_t>{GESTURE_DRAG_START});
    Release(70, 40);
    Step(30);

    Gesture_DPI = ZeroDpi;
    Press(50, 50);
    Step(1000);
    IO_OnMouseMove(59, 50);
    EXPECT_TRUE(Step(1010).empty());
    IO_OnMouseMove(69, 50);
    EXPECT_EQ(Kinds(Step(1020)), std::vector<int32_t>{GESTURE_DRAG_START});
    Release(69, 50);
    Step(1030);

    // A move of exactly the drag distance is not past it.
    Gesture_DPI = HundredDpi;
    CallBuiltin("gesture_drag_distance", {Real(0.25)});
    Press(20, 20);
    Step(2000);
    IO_OnMouseMove(45, 20);
    EXPECT_TRUE(Step(2010).empty());
    IO_OnMouseMove(71, 20);
    EXPECT_EQ(Kinds(Step(2020)), std::vector<int32_t>{GESTURE_DRAG_START});
    Release(71, 20);
    Step(2030);
}

// The two fingers' samples are in inches too: with 400 dots per inch up and down, a finger that
// moves 20 pixels up towards the other (0.05 inch) starts no pinch, one that moves 60 (0.15) does.
TEST_F(GestureTest, APinchsMovementIsInInchesDownTheDisplay)
{
    for (const auto& [y, pinches] : {std::pair{60, false}, std::pair{20, true}})
    {
        SCOPED_TRACE(y);
        TempFolder folder;
        PlayTwoFingers(folder, {{0, 80}, {0, y}, {0, y}, {0, y}});
        ASSERT_TRUE(IO_PlayingBack());
        Gesture_DPI = TallDpi;
        EXPECT_EQ(StartsIn4Steps(GESTURE_PINCH_START), pinches);
        TearDown();
        SetUp();
    }
}

// Without tap counting the double-tap time runs from the release: a single tap comes once the
// time has passed since then, not since the press.
TEST_F(GestureTest, WithoutTapCountingTheDoubleTapTimeRunsFromTheRelease)
{
    CallBuiltin("gesture_tap_count", {Bool(false)});
    Press(50, 40);
    Step(0);
    Release(50, 40);
    EXPECT_TRUE(Step(50).empty());
    EXPECT_TRUE(Step(150).empty()); // exactly the double-tap time
    std::vector<SeenGesture> tap = Step(151);
    ASSERT_EQ(Kinds(tap), std::vector<int32_t>{GESTURE_TAP});
    EXPECT_EQ(tap[0].keys["tapcount"], 1);
}

// A further press counts as the next tap when it comes within the double-tap time of the
// previous release, however long the press before it was held.
TEST_F(GestureTest, ThePauseBeforeAFurtherTapIsTimedFromTheLastRelease)
{
    Press(50, 40);
    Step(0);
    Release(50, 40);
    ASSERT_EQ(Kinds(Step(20)), std::vector<int32_t>{GESTURE_TAP});
    Press(50, 40);
    EXPECT_TRUE(Step(40).empty());
    Release(50, 40); // held 90 ms
    ASSERT_EQ(Kinds(Step(130)), (std::vector<int32_t>{GESTURE_TAP, GESTURE_DOUBLE_TAP}));
    Press(50, 40);
    EXPECT_TRUE(Step(190).empty()); // 60 ms after that release, 150 after its press
    Release(50, 40);
    std::vector<SeenGesture> third = Step(200);
    ASSERT_EQ(Kinds(third), std::vector<int32_t>{GESTURE_TAP});
    EXPECT_EQ(third[0].keys["tapcount"], 3);
}

// A finger that moves a little (less than the drag distance at each step) while it taps is
// reported where it lifted, with its last step's movement; so is the double tap.
TEST_F(GestureTest, TapsAreReportedWhereTheFingerLifted)
{
    Press(50, 40);
    Step(0);
    IO_OnMouseMove(53, 40);
    EXPECT_TRUE(Step(10).empty());
    IO_OnMouseMove(56, 40);
    EXPECT_TRUE(Step(20).empty());
    Release(56, 40);
    std::vector<SeenGesture> first = Step(30);
    ASSERT_EQ(Kinds(first), std::vector<int32_t>{GESTURE_TAP});
    EXPECT_EQ(first[0].keys["rawposX"], 56);
    EXPECT_EQ(first[0].keys["rawdiffX"], 3);
    EXPECT_EQ(first[0].keys["rawstartposX"], 50);

    Press(58, 40); // 0.08 inch from where the first tap began
    EXPECT_TRUE(Step(40).empty());
    IO_OnMouseMove(60, 40);
    EXPECT_TRUE(Step(50).empty());
    Release(60, 40);
    std::vector<SeenGesture> second = Step(60);
    ASSERT_EQ(Kinds(second), (std::vector<int32_t>{GESTURE_TAP, GESTURE_DOUBLE_TAP}));
    EXPECT_EQ(second[0].keys["tapcount"], 2);
    EXPECT_EQ(second[0].keys["rawposX"], 60);
    EXPECT_EQ(second[1].keys["rawposX"], 60);
}

// A flick goes to the instances under the drag's start that handle it (collected when the drag
// starts) and to those under the point where it ended, each once.
TEST_F(GestureTest, AFlickGoesToTheInstancesUnderTheDragsStartAndUnderItsEnd)
{
    const struct
    {
        int32_t fromX, fromY, toX, toY;
    } cases[] = {
        {45, 35, 90, 90}, // from the instance away
        {10, 10, 45, 35}, // onto it
        {42, 35, 54, 35}, // within it
    };
    int64_t ms = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.fromX) + " to " + std::to_string(c.toX));
        CInstance* flickTarget = Target(40, 30, 2);
        hits.clear();
        Press(c.fromX, c.fromY);
        Step(ms);
        IO_OnMouseMove(c.toX, c.toY);
        ASSERT_EQ(Kinds(Step(ms + 10)), std::vector<int32_t>{GESTURE_DRAG_START});
        Release(c.toX, c.toY);
        ASSERT_EQ(Kinds(Step(ms + 20)), (std::vector<int32_t>{GESTURE_DRAG_END, GESTURE_FLICK}));
        EXPECT_EQ(hits, (std::vector<std::pair<int32_t, int32_t>>{{GESTURE_FLICK, flickTarget->id}}));
        flickTarget->SetPosition(500, flickTarget->y); // out of the way of the next case
        ms += 1000;
    }
}

// The release speed is the drag's movement in its last step over that step's time: 3 pixels in
// 10 ms are 3 inches a second, past the flick speed, 1 pixel is not.
TEST_F(GestureTest, ADragsReleaseSpeedIsItsLastStepsMovement)
{
    int64_t base = 0;
    for (const auto& [pixels, flick] : {std::pair{1, false}, std::pair{3, true}})
    {
        SCOPED_TRACE(pixels);
        Press(30, 30);
        Step(base);
        ASSERT_EQ(Kinds(Step(base + 170)), std::vector<int32_t>{GESTURE_DRAG_START}); // held
        EXPECT_TRUE(Step(base + 270).empty());
        IO_OnMouseMove(30 + pixels, 30);
        ASSERT_EQ(Kinds(Step(base + 280)), std::vector<int32_t>{GESTURE_DRAGGING});
        Release(30 + pixels, 30);
        std::vector<SeenGesture> end = Step(base + 290);
        ASSERT_FALSE(end.empty());
        EXPECT_EQ(end[0].kind, GESTURE_DRAG_END);
        EXPECT_EQ(end[0].keys["isflick"], flick ? 1 : 0);
        EXPECT_EQ(end.size(), flick ? 2u : 1u);
        base += 1000;
    }
}

// The pinch's events carry both touches and their midpoint, all mapped through the view under
// the midpoint when the pinch began (here the left view, though the moving finger is over the
// right one); the instances under the midpoint get the pinch's events, its end among them.
TEST_F(GestureTest, APinchsEventsCarryBothTouchesAndTheirMidpoint)
{
    PointerDisplay.appSurfaceWidth = PointerDisplay.appSurfaceHeight = 100; // as the window
    for (int32_t slot : {0, 1})
    {
        room.views[slot].visible = true;
        View_RegisterSnapshot(slot, 50.0f * static_cast<float>(slot), 0, 50, 100,
                              500.0f * static_cast<float>(slot), 0, 50, 100, 0, -1, -1);
    }
    CInstance* middle = Target(30, 0, 2);
    TempFolder folder;
    PlayTwoFingers(folder, {{98, 10}, {78, 10}, {70, 10}, {60, 10}, {60, 10}}, true);
    ASSERT_TRUE(IO_PlayingBack());
    std::vector<SeenGesture> pinch;
    for (int64_t ms : {0, 100, 200, 300, 400, 500})
        for (const SeenGesture& g : Step(ms))
            if (g.kind >= GESTURE_PINCH_START && g.kind <= GESTURE_PINCH_END) pinch.push_back(g);
    ASSERT_EQ(Kinds(pinch), (std::vector<int32_t>{GESTURE_PINCH_START, GESTURE_PINCH_IN, GESTURE_PINCH_END}));
    std::map<std::string, double>& start = pinch[0].keys;
    EXPECT_EQ(start["touch1"], 0);
    EXPECT_EQ(start["touch2"], 1);
    EXPECT_EQ(start["rawposX1"], 70);
    EXPECT_EQ(start["rawposY1"], 10);
    EXPECT_EQ(start["rawposX2"], 0);
    EXPECT_EQ(start["posX1"], 70); // the left view's mapping
    EXPECT_EQ(start["posX2"], 0);
    EXPECT_EQ(start["rawmidpointX"], 35);
    EXPECT_EQ(start["rawmidpointY"], 5);
    EXPECT_EQ(start["midpointX"], 35);
    EXPECT_EQ(start["midpointY"], 5);
    EXPECT_EQ(pinch[1].keys["rawposX1"], 60);
    EXPECT_EQ(pinch[1].keys["posX1"], 60);
    EXPECT_EQ(pinch[1].keys["rawmidpointX"], 35); // the midpoint stays where the pinch began
    EXPECT_EQ(hits, (std::vector<std::pair<int32_t, int32_t>>{{GESTURE_PINCH_END, middle->id}}));
}

// A finger already pinching with another starts no second pinch with a third finger that
// stands where the other does.
TEST_F(GestureTest, AFingerInAPinchStartsNoSecondPinch)
{
    TempFolder folder;
    PlayTwoFingers(folder, {{80, 0}, {60, 0}, {40, 0}, {40, 0}}, false, 3);
    ASSERT_TRUE(IO_PlayingBack());
    int starts = 0;
    for (int64_t ms : {0, 100, 200, 300})
        for (const SeenGesture& g : Step(ms))
            starts += g.kind == GESTURE_PINCH_START;
    EXPECT_EQ(starts, 1);
}

// A finger that moves in towards the other and round it at once starts both a pinch and a
// rotation of the same two fingers.
TEST_F(GestureTest, AMoveThatPinchesAndTurnsStartsBoth)
{
    TempFolder folder;
    PlayTwoFingers(folder, {{80, 0}, {60, 10}, {60, 10}, {60, 10}});
    ASSERT_TRUE(IO_PlayingBack());
    CallBuiltin("gesture_rotate_time", {Real(0.05)});
    std::vector<int32_t> starts;
    for (int64_t ms : {0, 100, 200, 300})
        for (const SeenGesture& g : Step(ms))
            if (g.kind == GESTURE_PINCH_START || g.kind == GESTURE_ROTATE_START) starts.push_back(g.kind);
    EXPECT_EQ(starts, (std::vector<int32_t>{GESTURE_PINCH_START, GESTURE_ROTATE_START}));
}

// The turn that starts a rotation is summed over the rotate time in one sense: 22 degrees one
// way then 3 back within the time start none, though the two together pass the rotate angle.
TEST_F(GestureTest, ATurnThatReversesWithinTheRotateTimeStartsNoRotation)
{
    TempFolder folder;
    PlayTwoFingers(folder, {{40, 0}, {37, 15}, {38, 13}, {38, 13}, {38, 13}});
    ASSERT_TRUE(IO_PlayingBack());
    CallBuiltin("gesture_rotate_time", {Real(0.15)});
    bool started = false;
    for (int64_t ms : {0, 100, 200, 300, 400})
        for (const SeenGesture& g : Step(ms))
            started = started || g.kind == GESTURE_ROTATE_START;
    EXPECT_FALSE(started);
}

// The same turn (an eighth of a turn a step) starts its rotation at the same step wherever it
// runs, also where the line between the fingers passes its zero angle.
TEST_F(GestureTest, ATurnAcrossTheLinesZeroAngleStartsItsRotationInStep)
{
    const std::vector<std::pair<int32_t, int32_t>> paths[] = {
        {{40, 0}, {28, 28}, {0, 40}, {0, 40}, {0, 40}},
        {{0, -40}, {28, -28}, {40, 0}, {40, 0}, {40, 0}}, // across the zero angle
    };
    for (const auto& path : paths)
    {
        SCOPED_TRACE(testing::PrintToString(path[0]));
        TempFolder folder;
        PlayTwoFingers(folder, path);
        ASSERT_TRUE(IO_PlayingBack());
        CallBuiltin("gesture_rotate_time", {Real(0.15)});
        int64_t startedAt = -1;
        for (int64_t ms : {0, 100, 200, 300, 400})
            for (const SeenGesture& g : Step(ms))
                if (g.kind == GESTURE_ROTATE_START && startedAt < 0) startedAt = ms;
        EXPECT_EQ(startedAt, 300);
        TearDown();
        SetUp();
    }
}

// An instance that an earlier event of the step destroyed gets none of the step's later events:
// the drag's end destroys the instance its flick would reach.
TEST_F(GestureTest, AnInstanceDestroyedByAnEarlierEventOfTheStepGetsNoLaterOne)
{
    CInstance* flickTarget = Target(40, 30, 2);
    code.SetAction(GESTURE_DRAG_END,
                   [&](CInstance*, CInstance*) { Instance_DestroyWithEvents(flickTarget); });
    Press(45, 35);
    Step(0);
    IO_OnMouseMove(90, 90);
    Step(10);
    Release(90, 90);
    EXPECT_EQ(Kinds(Step(20)), std::vector<int32_t>{GESTURE_FLICK}); // the watcher's own flick event
    EXPECT_TRUE(hits.empty());
}
