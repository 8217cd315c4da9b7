// Gamepad slots over the fake input back end: the XInput and DirectInput slots, values read
// through the built-ins, dead zones, connection events, hats and the joystick event pass.
#include "Files/IO/Gamepad_Class.h"

#include <gtest/gtest.h>

#include <vector>

#include "Files/IO/Gamepad_Mapping.h"
#include "Files/Object/Object_Class.h"
#include "Files/Object/Object_Event.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "tests/support/TestAsync.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGamepad.h"
#include "tests/support/TestWorld.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallReal;
using testbuiltins::CallText;
using testvalues::Real;

namespace
{
// The first three name buttons and the last two axes. They are doubles because the built-ins take
// their arguments as reals.
constexpr double GP_FACE1 = 32769, GP_SHOULDERLB = 32775, GP_SHOULDERRB = 32776, GP_AXISLH = 32785,
                 GP_AXISLV = 32786;

// One object listening to every joystick mouse event; Take() lists the subtypes that ran.
struct GamepadJoystickListener
{
    // Members are destroyed in reverse order after the destructor body has run, so the room goes
    // first and the world last. The body can therefore still clear what refers to them.
    TestWorld world;
    TestCode code;
    CRoom room;

    GamepadJoystickListener()
    {
        room.width = room.height = 100;
        CurrentRoom = &room;
        CObjectPN* object = world.AddObject(0, "joystick_listener");
        // Each handler gets its own subtype as function number, so the recorded calls can be read
        // directly as subtypes. A press of the first joystick's button 0 shows up in Take() as 21.
        for (int32_t subtype = 16; subtype <= 43; ++subtype)
            object->AddEvent(EVENT_MOUSE, subtype, TestCode::NewEvent(subtype, object->objectIndex));
        // The object has all its events before the world is linked and the object lists are
        // rebuilt, and the instance is spawned last.
        world.Link();
        ObjectLists_Rebuild();
        world.Spawn(0);
    }
    // CurrentRoom points at a member of this struct, so it is cleared here, before the room is
    // destroyed. The object lists are likewise freed while the world still exists.
    ~GamepadJoystickListener()
    {
        CurrentRoom = nullptr;
        ObjectLists_Free();
        Object_ResetEventGlobals();
    }
    std::vector<int32_t> Take()
    {
        // The list is copied before the record is cleared, so each call reports just the events
        // run since the call before. An empty result means that nothing fired in between.
        std::vector<int32_t> f = code.Functions();
        code.ClearCalls();
        return f;
    }
};
} // namespace

TEST(GamepadSlots, TwelveSlotsNormallyAndFourWithNoDirectInputWhichAlsoSilencesJoysticks)
{
    for (bool noDirectInput : {false, true})
    {
        // Each mode gets a new listener and rig. The rig is declared second and so is torn down
        // first, before the listener resets the room and the object lists.
        SCOPED_TRACE(noDirectInput);
        GamepadJoystickListener listener;
        GamepadTestRig rig(noDirectInput);
        int32_t stick = rig.PlugController(0x1234, 0x0001, "Stick", 8, 2, 0);
        hostinput::JoystickState state;
        state.buttons = {1, 0, 0, 0, 0, 0, 0, 0};
        state.axes = {0, 0};
        rig.fake.SetJoystick(stick, state);
        rig.OpenSlots();
        rig.Step();
        // Slots 0 to 3 are the XInput ones and 4 to 11 the DirectInput ones, so without
        // DirectInput the count falls from 12 to 4.
        EXPECT_EQ(CallReal("gamepad_get_device_count", {}), noDirectInput ? 4.0 : 12.0);
        Joystick_FireEvents();
        // Button 0 is the one input that is active, since both axes rest at 0. It gives subtype 21
        // and no direction event.
        EXPECT_EQ(listener.Take(), noDirectInput ? std::vector<int32_t>{} : std::vector<int32_t>{21});
        // The controller itself fills slot 4 only when those slots exist.
        EXPECT_EQ(CallReal("gamepad_is_connected", {Real(4)}), noDirectInput ? 0.0 : 1.0);
    }
}

TEST(GamepadSlots, XInputPadReadsStickUpAsPositiveAxisAndNegativeThroughTheVerticalConstant)
{
    GamepadTestRig rig;
    int32_t pad = rig.PlugXbox();
    // A controller of another maker that the input layer calls Xbox-type is read as XInput
    // only: it takes slot 1 and no DirectInput slot.
    hostinput::DeviceInfo other;
    other.vendor = 0x2DC8;
    other.product = 0x3106;
    other.name = "Xbox-type pad of another maker";
    other.xinput = true;
    other.buttons = 11;
    other.axes = 6;
    const int32_t otherId = rig.fake.Plug(other);
    rig.fake.SetPad(otherId, hostinput::PadState{});
    // The pad also gets a joystick state, so it could be read as a DirectInput controller as well.
    // That makes the empty slot 4 below a matter of its Xbox type and not of missing data.
    rig.fake.SetJoystick(otherId, hostinput::JoystickState{{0, 0}, {0, 0}, {}});
    rig.OpenSlots();
    EXPECT_EQ(CallReal("gamepad_is_connected", {Real(1)}), 1.0);
    rig.Step();
    EXPECT_EQ(CallReal("gamepad_is_connected", {Real(4)}), 0.0);
    EXPECT_EQ(CallText("gamepad_get_description", {Real(0)}), "XInput STANDARD GAMEPAD");
    hostinput::PadState state;
    state.leftY = 32767; // fully up
    state.rightY = -32768; // fully down
    state.buttons = hostinput::PAD_A;
    rig.fake.SetPad(pad, state);
    rig.Step();
    CGamepad* slot = Gamepad_Slot(0);
    ASSERT_NE(slot, nullptr);
    // Raw values are divided by 32768, so the two ends differ: 32767 gives about 0.99997 while
    // -32768 gives exactly -1.
    EXPECT_FLOAT_EQ(slot->GetAxisValue(1), 32767.0f / 32768.0f);
    EXPECT_FLOAT_EQ(slot->GetAxisValue(3), -1.0f);
    // The slot itself holds up as positive; the sign is turned on the way through the built-in for
    // this constant. Reading the slot's axis 1 and reading gp_axislv therefore give opposite
    // signs.
    EXPECT_FLOAT_EQ(CallReal("gamepad_axis_value", {Real(0), Real(GP_AXISLV)}), -32767.0f / 32768.0f);
    EXPECT_EQ(CallReal("gamepad_axis_value", {Real(0), Real(GP_AXISLH)}), 0.0);
    // The raw code 12 and gp_face1 both read the A button.
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(0), Real(12)}), 1.0);
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(0), Real(GP_FACE1)}), 1.0);
    EXPECT_EQ(CallReal("gamepad_button_check_pressed", {Real(0), Real(GP_FACE1)}), 1.0);
    // The pad state stays as it was. A press is a change between two polls, so a second poll with
    // A still down ends it.
    rig.Step();
    EXPECT_EQ(CallReal("gamepad_button_check_pressed", {Real(0), Real(GP_FACE1)}), 0.0); // held, not new
    EXPECT_EQ(CallText("gamepad_get_guid", {Real(0)}), "none");
}

// An Xbox-type slot describes its pad by the kind the input layer reports.
TEST(GamepadSlots, XInputSlotsDescribeThePadByItsKind)
{
    // Kinds 6, 7 and 11 share one text. Kinds 0, 9 and 42 have no text of their own and fall back
    // to the general "XInput device".
    const struct
    {
        int32_t subtype;
        const char* description;
    } cases[] = {
        {1, "XInput STANDARD GAMEPAD"}, {2, "XInput WHEEL"},       {3, "XInput ARCADE STICK"},
        {4, "XInput FLIGHT STICK"},     {5, "XInput DANCE PAD"},   {6, "XInput GUITAR"},
        {7, "XInput GUITAR"},           {11, "XInput GUITAR"},     {8, "XInput DRUM KIT"},
        {19, "XInput ARCADE PAD"},      {0, "XInput device"},      {9, "XInput device"},
        {42, "XInput device"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.subtype);
        // A new rig for each kind puts the pad in slot 0 every time. The description can be read
        // as soon as the slots are open, with no poll.
        GamepadTestRig rig;
        const int32_t pad = rig.PlugXbox(c.subtype);
        rig.fake.SetPad(pad, hostinput::PadState{});
        rig.OpenSlots();
        EXPECT_EQ(CallText("gamepad_get_description", {Real(0)}), c.description);
    }
}

// A controller with no buttons, axes or hats has nothing to read: it takes no slot, and the
// next controller found takes the first DirectInput slot.
TEST(GamepadSlots, AControllerWithNothingToReadTakesNoSlot)
{
    GamepadTestRig rig;
    const int32_t empty = rig.PlugController(0x1234, 0x0002, "Nothing", 0, 0, 0);
    rig.fake.SetJoystick(empty, hostinput::JoystickState{});
    const int32_t pad = rig.PlugController(0x1234, 0x0003, "Something", 2, 2, 0);
    rig.fake.SetJoystick(pad, hostinput::JoystickState{{0, 0}, {0, 0}, {}});
    rig.OpenSlots();
    rig.Step();
    EXPECT_EQ(CallReal("gamepad_is_connected", {Real(4)}), 1.0);
    EXPECT_EQ(CallText("gamepad_get_description", {Real(4)}), "Something");
    // Of several controllers the one plugged last takes slot 4, as the test with nine controllers
    // shows. A slot wrongly given to the empty controller would thus turn up here and not in slot
    // 4, so the remaining slots must be checked too.
    for (double slot = 5; slot < 12; ++slot)
        EXPECT_EQ(CallReal("gamepad_is_connected", {Real(slot)}), 0.0) << slot;
}

TEST(GamepadSlots, FullTriggersStopShortOfOneSoAThresholdOfOneNeverCountsThem)
{
    GamepadTestRig rig;
    int32_t pad = rig.PlugXbox();
    rig.OpenSlots();
    hostinput::PadState state;
    state.leftTrigger = state.rightTrigger = 255;
    rig.fake.SetPad(pad, state);
    rig.Step();
    // A trigger byte is divided by 256, so the highest value, 255, gives 0.99609375 and can't
    // reach 1.
    EXPECT_EQ(CallReal("gamepad_button_value", {Real(0), Real(GP_SHOULDERLB)}), 0.99609375);
    EXPECT_EQ(CallReal("gamepad_button_value", {Real(0), Real(GP_SHOULDERRB)}), 0.99609375);
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(0), Real(GP_SHOULDERLB)}), 1.0);
    // The threshold is compared when the button is checked: the answers below change with no poll
    // in between. 0.99609375 passes the default of 0.5 but not 1.
    CallReal("gamepad_set_button_threshold", {Real(0), Real(1)});
    EXPECT_EQ(CallReal("gamepad_get_button_threshold", {Real(0)}), 1.0);
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(0), Real(GP_SHOULDERLB)}), 0.0);
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(0), Real(GP_SHOULDERRB)}), 0.0);
}

// A trigger exactly at the threshold is down: pushing it further is no new press.
TEST(GamepadSlots, ATriggerAtTheThresholdIsHeldSoPushingFurtherIsNoPress)
{
    GamepadTestRig rig;
    int32_t pad = rig.PlugXbox();
    rig.OpenSlots();
    hostinput::PadState state;
    state.leftTrigger = 128; // 0.5, the default threshold
    rig.fake.SetPad(pad, state);
    rig.Step();
    EXPECT_EQ(CallReal("gamepad_button_value", {Real(0), Real(GP_SHOULDERLB)}), 0.5);
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(0), Real(GP_SHOULDERLB)}), 1.0);
    EXPECT_EQ(CallReal("gamepad_button_check_pressed", {Real(0), Real(GP_SHOULDERLB)}), 1.0);
    // The value goes from 0.5 to 0.99609375. Both count as down, so the poll finds no change from
    // up to down.
    state.leftTrigger = 255;
    rig.fake.SetPad(pad, state);
    rig.Step();
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(0), Real(GP_SHOULDERLB)}), 1.0);
    EXPECT_EQ(CallReal("gamepad_button_check_pressed", {Real(0), Real(GP_SHOULDERLB)}), 0.0);
    // Let go from exactly the threshold, the trigger is released.
    for (int value : {128, 0})
    {
        state.leftTrigger = static_cast<uint8_t>(value);
        rig.fake.SetPad(pad, state);
        rig.Step();
    }
    EXPECT_EQ(CallReal("gamepad_button_check_released", {Real(0), Real(GP_SHOULDERLB)}), 1.0);
}

TEST(GamepadSlots, DeadZoneRescalesWhatIsLeftAndSwallowsSmallValues)
{
    GamepadTestRig rig;
    int32_t pad = rig.PlugXbox();
    rig.OpenSlots();
    CallReal("gamepad_set_axis_deadzone", {Real(0), Real(0.2)});
    // The halves of the axis read as buttons (0x1000 the positive one, 0x3000 the negative
    // one) are not rescaled: each reads its size only once it is past the dead zone on its
    // own side.
    struct Case
    {
        int16_t raw;
        double expected, positiveHalf, negativeHalf;
    };
    // 19661 / 32768 is about 0.6, and (0.6 - 0.2) / (1 - 0.2) gives 0.5, while the positive half
    // keeps the plain 0.6. 3277 is about 0.1 and lies inside the dead zone on either side. A full
    // -32768 is still -1 after rescaling, and its negative half reads as a positive 1.
    for (Case c : {Case{19661, 0.5, 0.6, 0.0}, Case{3277, 0.0, 0.0, 0.0}, Case{-3277, 0.0, 0.0, 0.0},
                   Case{-32768, -1.0, 0.0, 1.0}})
    {
        hostinput::PadState state;
        state.leftX = c.raw;
        rig.fake.SetPad(pad, state);
        rig.Step();
        EXPECT_NEAR(CallReal("gamepad_axis_value", {Real(0), Real(GP_AXISLH)}), c.expected, 1e-4) << c.raw;
        EXPECT_NEAR(CallReal("gamepad_button_value", {Real(0), Real(0x1000)}), c.positiveHalf, 1e-4) << c.raw;
        EXPECT_NEAR(CallReal("gamepad_button_value", {Real(0), Real(0x3000)}), c.negativeHalf, 1e-4) << c.raw;
    }
    // A dead zone of 1 leaves only the sign of a full deflection.
    Gamepad_Slot(0)->axisDeadzone = 1.0f;
    // The last case left the stick at -32768, and the new dead zone applies without another poll.
    // The usual rescaling would divide by 1 - 1, so this end of the range needs a result of its
    // own: -1 here.
    EXPECT_EQ(CallReal("gamepad_axis_value", {Real(0), Real(GP_AXISLH)}), -1.0);
}

TEST(GamepadSlots, ArrivalAndRemovalEachQueueOneEventAndARemovedPadReadsZero)
{
    AsyncEventWatcher watcher;
    GamepadTestRig rig;
    // The slots are opened with nothing plugged in, so both controllers arrive through the device
    // change below.
    rig.OpenSlots();
    int32_t xbox = rig.PlugXbox();
    int32_t other = rig.PlugController(0x1234, 0x5678, "Other pad", 4, 2, 0);
    rig.DevicesChanged();
    hostinput::PadState pressed;
    pressed.buttons = hostinput::PAD_A;
    pressed.leftX = 16000;
    rig.fake.SetPad(xbox, pressed);
    hostinput::JoystickState raw;
    raw.buttons = {1, 1, 0, 0};
    raw.axes = {32767, 0};
    rig.fake.SetJoystick(other, raw);
    // Three polls give the slots several chances to announce themselves; the two events expected
    // below show that a pad that stays connected is not announced again.
    for (int i = 0; i < 3; ++i) rig.Step();
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 2u);
    for (const SeenAsyncEvent& e : watcher.seen)
    {
        EXPECT_EQ(e.subtype, 75);
        EXPECT_EQ(e.texts.at("event_type"), "gamepad discovered");
    }
    EXPECT_EQ(watcher.seen[0].reals.at("pad_index"), 0.0); // the Xbox pad at its scan
    EXPECT_EQ(watcher.seen[1].reals.at("pad_index"), 4.0); // the other at its first poll
    EXPECT_EQ(CallText("gamepad_get_description", {Real(4)}), "Other pad");
    // The text starts with the vendor and then the product, each with its low byte first: 0x1234
    // is written 3412 and 0x5678 is written 7856.
    EXPECT_EQ(CallText("gamepad_get_guid", {Real(4)}), "34127856000000000000504944564944");
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(4), Real(1)}), 1.0);

    watcher.seen.clear();
    rig.fake.Pull(xbox);
    rig.fake.Pull(other);
    rig.DevicesChanged();
    for (int i = 0; i < 3; ++i) rig.Step();
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 2u);
    std::vector<double> lost;
    for (const SeenAsyncEvent& e : watcher.seen)
    {
        EXPECT_EQ(e.texts.at("event_type"), "gamepad lost");
        lost.push_back(e.reals.at("pad_index"));
    }
    // The events arrive in slot order here, the XInput slot before the DirectInput one, although
    // both controllers were pulled before the same device change.
    EXPECT_EQ(lost, (std::vector<double>{0.0, 4.0}));
    // Both controllers were pulled with inputs held: A and the left stick on the Xbox pad, buttons
    // 0 and 1 and a full axis on the other. The zeros below show that a lost slot doesn't keep its
    // last values.
    for (double slot : {0.0, 4.0})
    {
        CGamepad* pad = Gamepad_Slot(static_cast<int32_t>(slot));
        EXPECT_FALSE(pad->IsConnected());
        EXPECT_EQ(pad->GetButtonValue(0), 0.0f);
        EXPECT_EQ(pad->GetButtonValue(12), 0.0f);
        EXPECT_EQ(pad->GetAxisValue(0), 0.0f);
        EXPECT_EQ(CallReal("gamepad_button_count", {Real(slot)}), 0.0);
        EXPECT_EQ(CallText("gamepad_get_description", {Real(slot)}), "");
    }

    // The freed slot 4 takes the next controller; a restart announces connected pads again.
    int32_t third = rig.PlugController(0x1111, 0x2222, "Third", 2, 2, 0);
    rig.fake.SetJoystick(third, hostinput::JoystickState{{0, 0}, {0, 0}, {}});
    rig.DevicesChanged();
    rig.Step();
    EXPECT_EQ(CallText("gamepad_get_description", {Real(4)}), "Third");
    // This drops the events already seen, not those waiting. The discovery queued by the step
    // above has not been passed on yet, so it comes out first in the next pass. The announcement
    // adds one event, since slot 0 is still empty.
    watcher.seen.clear();
    Gamepad_AnnounceAll();
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 2u); // the step's own discovery and the announcement
    EXPECT_EQ(watcher.seen[1].texts.at("event_type"), "gamepad discovered");
    EXPECT_EQ(watcher.seen[1].reals.at("pad_index"), 4.0);
}

// A controller that can no longer be read is said lost at every poll until the device change
// takes it off the list, whether or not it holds a slot: nine controllers leave the first one
// found (the list's last) without one.
TEST(GamepadSlots, AnUnreadableControllerIsSaidLostAtEveryPollUntilTheDeviceChange)
{
    AsyncEventWatcher watcher;
    GamepadTestRig rig;
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < 9; ++i)
        ids.push_back(rig.PlugController(0x1234, static_cast<uint16_t>(0x0100 + i), ("Pad " + std::to_string(i)).c_str(),
                                         2, 2, 0));
    rig.OpenSlots();
    for (int32_t id : ids) rig.fake.SetJoystick(id, hostinput::JoystickState{{0, 0}, {0, 0}, {}});
    rig.Step();
    // Slots are filled from the last controller plugged: Pad 8 takes slot 4, and so on down to Pad
    // 1 in slot 11. With eight slots for nine controllers, Pad 0 is left over.
    ASSERT_EQ(CallText("gamepad_get_description", {Real(4)}), "Pad 8");
    ASSERT_EQ(CallReal("gamepad_is_connected", {Real(4)}), 1.0);
    // The discovery events are passed on and dropped first, so that the count at the end covers
    // the losses alone.
    watcher.Pass();
    watcher.seen.clear();
    CapturedConsole console;
    rig.fake.Pull(ids[8]); // slot 4
    rig.fake.Pull(ids[0]); // no slot
    auto said = [&](const std::string& text)
    {
        int n = 0;
        // Each search starts one character past the last match, and the captured text is fetched
        // again for each search. The result is the total since the capture began, not the number
        // for one step.
        for (size_t at = console.Text().find(text); at != std::string::npos; at = console.Text().find(text, at + 1)) ++n;
        return n;
    };
    for (int step = 1; step <= 2; ++step)
    {
        rig.Step();
        // The running total equals the step number when each poll writes the message once for each
        // of the two controllers.
        EXPECT_EQ(said("Lost device -> Pad 8 - 8007001e\n"), step);
        EXPECT_EQ(said("Lost device -> Pad 0 - 8007001e\n"), step);
    }
    EXPECT_EQ(CallReal("gamepad_is_connected", {Real(4)}), 0.0);
    watcher.Pass();
    // The console message and the event follow different rules. Pad 0 has no slot and so causes no
    // event, and slot 4 is already disconnected at the second poll, so it causes no second one.
    ASSERT_EQ(watcher.seen.size(), 1u); // the slot is lost once
    EXPECT_EQ(watcher.seen[0].texts.at("event_type"), "gamepad lost");
    EXPECT_EQ(watcher.seen[0].reals.at("pad_index"), 4.0);
    rig.DevicesChanged();
    rig.Step();
    // Two controllers over two polls make four messages. The poll after the device change adds
    // none, because neither controller is on the list any more.
    EXPECT_EQ(said("Lost device"), 4);
}

TEST(GamepadSlots, UnmappedControllerKeepsItsOwnOrderAndHatsWithDownLeftReadingTwelve)
{
    GamepadTestRig rig;
    int32_t id = rig.PlugController(0x1234, 0x9999, "Plain", 6, 3, 2);
    rig.OpenSlots();
    hostinput::JoystickState state;
    state.buttons = {0, 0, 0, 0, 0, 1};
    state.axes = {0, -32768, 32767};
    state.hats = {hostinput::HAT_DOWN | hostinput::HAT_LEFT, hostinput::HAT_UP};
    rig.fake.SetJoystick(id, state);
    rig.Step();
    // With no mapping the raw order is kept, so the button, axis and hat numbers below are the
    // controller's own.
    EXPECT_EQ(CallText("gamepad_get_mapping", {Real(4)}), "no mapping");
    EXPECT_EQ(CallReal("gamepad_hat_count", {Real(4)}), 2.0);
    // Hat directions are bits that add up: down is 4 and left is 8, which gives 12. Up alone is 1.
    EXPECT_EQ(CallReal("gamepad_hat_value", {Real(4), Real(0)}), 12.0);
    EXPECT_EQ(CallReal("gamepad_hat_value", {Real(4), Real(1)}), 1.0);
    // The controller has hats 0 and 1, so index 2 is already past the end and reads as centred.
    EXPECT_EQ(CallReal("gamepad_hat_value", {Real(4), Real(2)}), 0.0);
    EXPECT_EQ(CallReal("gamepad_button_count", {Real(4)}), 6.0);
    EXPECT_EQ(CallReal("gamepad_axis_count", {Real(4)}), 3.0);
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(4), Real(5)}), 1.0);
    EXPECT_EQ(CallReal("gamepad_axis_value", {Real(4), Real(1)}), -1.0);
    // The positive end reads exactly 1 on this slot, unlike the XInput slots, where 32767 stays
    // just below it.
    EXPECT_EQ(CallReal("gamepad_axis_value", {Real(4), Real(2)}), 1.0);
    // Halves of an axis read as buttons: 0x1000 the positive half, 0x3000 the negative one.
    EXPECT_EQ(CallReal("gamepad_button_value", {Real(4), Real(0x1002)}), 1.0);
    // The low digits of the code choose the axis. Axis 1 is at -1, so its negative half, 0x3001,
    // reads 1 and its positive half, 0x1001, reads 0.
    EXPECT_EQ(CallReal("gamepad_button_value", {Real(4), Real(0x3001)}), 1.0);
    EXPECT_EQ(CallReal("gamepad_button_value", {Real(4), Real(0x1001)}), 0.0);
    // Halves of an axis also take part in press detection: this is the first poll with the axis
    // deflected, so its negative half counts as newly pressed.
    EXPECT_EQ(CallReal("gamepad_button_check_pressed", {Real(4), Real(0x3001)}), 1.0);
    // Indices past the tables read nothing.
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(4), Real(6)}), 0.0);
    EXPECT_EQ(CallReal("gamepad_axis_value", {Real(4), Real(0x1000 + 500)}), 0.0);
    EXPECT_EQ(CallReal("gamepad_button_value", {Real(4), Real(-5)}), 0.0);
}

TEST(GamepadSlots, JoystickPassFiresDirectionsAndTheButtonsWhoseBitsAreSet)
{
    GamepadJoystickListener listener;
    GamepadTestRig rig;
    int32_t first = rig.PlugController(0x1234, 0x0001, "First", 8, 2, 0);
    int32_t second = rig.PlugController(0x1234, 0x0002, "Second", 8, 2, 0);
    rig.OpenSlots();
    hostinput::JoystickState one;
    one.buttons = {1, 0, 1, 0, 0, 0, 0, 0};
    one.axes = {0, 0};
    rig.fake.SetJoystick(first, one);
    hostinput::JoystickState two;
    two.buttons = {0, 0, 0, 0, 0, 0, 0, 1};
    two.axes = {-32768, 32767}; // left and down
    rig.fake.SetJoystick(second, two);
    rig.Step();
    Joystick_FireEvents();
    // The first joystick's buttons 0 and 2 give 21 and 23. The second one's subtypes lie 15
    // higher, so its button 0 would be 36 and its button 7 is 43. Left and down on it give 31 and
    // 34, and its directions fire before its button.
    EXPECT_EQ(listener.Take(), (std::vector<int32_t>{21, 23, 31, 34, 43}));
    // Gone joysticks fire nothing once a device change rescans them.
    rig.fake.Pull(first);
    rig.fake.Pull(second);
    // No step follows, so the device change alone must clear the joysticks. Otherwise the held
    // buttons and directions of the last poll would fire again.
    rig.DevicesChanged();
    Joystick_FireEvents();
    EXPECT_TRUE(listener.Take().empty());
}

TEST(GamepadSlots, VibrationIsClampedAndSentWithEveryPoll)
{
    GamepadTestRig rig;
    int32_t pad = rig.PlugXbox();
    rig.OpenSlots();
    // Each motor strength is limited to the range 0 to 1 on its own, so 2.0 becomes 1 and -1.0
    // becomes 0. The fake's last rumble is looked at after a step, since the poll is what sends
    // the values.
    CallReal("gamepad_set_vibration", {Real(0), Real(2.0), Real(-1.0)});
    rig.Step();
    EXPECT_EQ(rig.fake.LastRumble(pad), (std::pair<float, float>{1.0f, 0.0f}));
    CallReal("gamepad_set_vibration", {Real(0), Real(0.25), Real(0.5)});
    rig.Step();
    EXPECT_EQ(rig.fake.LastRumble(pad), (std::pair<float, float>{0.25f, 0.5f}));
}

TEST(GamepadSlots, XInputSlotsAreReadOnlyWhileTheWindowIsActive)
{
    GamepadTestRig rig;
    int32_t pad = rig.PlugXbox();
    rig.OpenSlots();
    // The window turns inactive after the slot is open, so the pad is already known and what is
    // tested is the polling alone.
    rig.fake.SetWindowActive(false);
    hostinput::PadState state;
    state.buttons = hostinput::PAD_B;
    rig.fake.SetPad(pad, state);
    rig.Step();
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(0), Real(13)}), 0.0);
    rig.fake.SetWindowActive(true);
    // The pad state isn't set again: B has been down all along, and the first poll with the window
    // active picks it up. Raw code 13 reads B, next to 12 for A.
    rig.Step();
    EXPECT_EQ(CallReal("gamepad_button_check", {Real(0), Real(13)}), 1.0);
}
