// The input object's Step run through the frame's step pass in a file bound to the game
// library: keys through the input intake, pads through the fake back end, the actions and
// their counters, the scripted override, the pause control and the input lock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/IO/IO_Main.h"
#include "Files/Object/Object_Lists.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Events.h"
#include "Files/Room/Room_Main.h"
#include "game/objects/core/InputBindings.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestGameLibrary.h"
#include "tests/support/TestGamepad.h"

namespace
{
// Key codes of the default layout.
constexpr int INPUT_STEP_Z = 90;   // attack and done
constexpr int INPUT_STEP_X = 88;   // jump and cancel
constexpr int INPUT_STEP_ESC = 27; // pause
constexpr int INPUT_STEP_RIGHT = 39;

// Index 0 to 3 are the directions and 4 to 12 are button00 to button08. The three tables below
// keep this order and so do the key slots of VAR_key, so one index names the same action
// everywhere. The pad slots of VAR_button start at the first button instead: pad slot 0 is index 4
// here. Reordering one table alone would make the loops over all 13 actions compare the wrong
// pairs.
const GameVariable INPUT_STEP_HELD[13] = {VAR_button_up, VAR_button_down, VAR_button_right, VAR_button_left,
                                          VAR_button00,  VAR_button01,    VAR_button02,     VAR_button03,
                                          VAR_button04,  VAR_button05,    VAR_button06,     VAR_button07,
                                          VAR_button08};
const GameVariable INPUT_STEP_COUNT[13] = {
    VAR_button_up_count, VAR_button_down_count, VAR_button_right_count, VAR_button_left_count,
    VAR_button00_count,  VAR_button01_count,    VAR_button02_count,     VAR_button03_count,
    VAR_button04_count,  VAR_button05_count,    VAR_button06_count,     VAR_button07_count,
    VAR_button08_count};
const GameVariable INPUT_STEP_SYSTEM[13] = {
    VAR_systembutton_up, VAR_systembutton_down, VAR_systembutton_right, VAR_systembutton_left,
    VAR_systembutton00,  VAR_systembutton01,    VAR_systembutton02,     VAR_systembutton03,
    VAR_systembutton04,  VAR_systembutton05,    VAR_systembutton06,     VAR_systembutton07,
    VAR_systembutton08};
const GameVariable INPUT_STEP_VIRTUAL[13] = {
    VAR_v_button_up, VAR_v_button_down, VAR_v_button_right, VAR_v_button_left, VAR_v_button00,
    VAR_v_button01,  VAR_v_button02,    VAR_v_button03,     VAR_v_button04,    VAR_v_button05,
    VAR_v_button06,  VAR_v_button07,    VAR_v_button08};
// The gameplay counters and the system counters together, 26 in all, so that SetUpAsCreated can
// give them their shared start value in one loop.
const GameVariable INPUT_STEP_COUNTERS[] = {
    VAR_button_up_count,          VAR_button_down_count,       VAR_button_right_count,
    VAR_button_left_count,        VAR_button00_count,          VAR_button01_count,
    VAR_button02_count,           VAR_button03_count,          VAR_button04_count,
    VAR_button05_count,           VAR_button06_count,          VAR_button07_count,
    VAR_button08_count,           VAR_systembutton_up_count,   VAR_systembutton_down_count,
    VAR_systembutton_right_count, VAR_systembutton_left_count, VAR_systembutton00_count,
    VAR_systembutton01_count,     VAR_systembutton02_count,    VAR_systembutton03_count,
    VAR_systembutton04_count,     VAR_systembutton05_count,    VAR_systembutton06_count,
    VAR_systembutton07_count,     VAR_systembutton08_count};

std::vector<double>& InputStepSounds()
{
    static std::vector<double> sounds;
    return sounds;
}

// Axis values a test hands the stick reader in place of a pad.
double& InputStepAxis(int axis)
{
    // Entry 0 is the horizontal axis 32785 and entry 1 the vertical axis 32786. Any code other
    // than 32786 lands on entry 0, and the values stay set until a test overwrites them.
    static double values[2] = {0, 0};
    return values[axis == 32786 ? 1 : 0];
}

// Builds the game from the library's own description, cut down to what the step pass needs: one
// room, and an input object whose event list is replaced by its Step alone. With no Create in that
// list, SetUpAsCreated has to supply the starting fields.
GameDataDescription InputStepTestData()
{
    GameDataDescription d = GameLibraryLoad::Describe();
    d.objects[static_cast<size_t>(GameLibraryLoad::PlacedIndex(OBJ_input_task))].events = {
        {3, 0, {CODE_psl_Object_input_task_Step_0}}};
    GDRoom room;
    room.name = "room_input";
    d.rooms = {room};
    d.general.roomOrder = {0};
    return d;
}

// Each test calls Start first, since task is null until then. After that a test changes variables
// or device state, calls Frame, and reads the result back through Var and Real.
class InputStepTest : public ::testing::Test
{
  protected:
    // With pads, the fake back end is installed before the load registers the built-ins.
    void Start(bool withPads = false)
    {
        // Key state is global to the process, so it is cleared and run through one update before
        // the game loads. Without this a key left down by one test could show up in the next.
        IO_Reset();
        IO_Update();
        if (withPads) rig = std::make_unique<GamepadTestRig>();
        Function_Clear(); // the load registers every family again
        ASSERT_TRUE(game.Load(InputStepTestData())) << trap.LastReport();
        CurrentRoom = &room;
        ObjectLists_Rebuild(); // the step pass walks the objects that have a Step, as at game start
        InputStepSounds().clear();
        // The replacement comes after the load because the load registers the built-ins, and an
        // earlier one would be lost. Only the first argument, the sound's number, is recorded; the
        // tests expect 0 for pausing and 1 for resuming.
        Function_Replace("audio_play_sound", [](ScriptValue*, CInstance*, CInstance*, int, ScriptValue* args)
                         { InputStepSounds().push_back(Arg_GetReal(args, 0)); });
        // The instance has to exist before SetUpAsCreated, which writes its variables through
        // task.
        task = GameLibraryLoad::Spawn(Game_Object(OBJ_input_task), 0, 0);
        SetUpAsCreated();
    }
    // The current room points at a member of this fixture, so the pointer is cleared before the
    // members go.
    ~InputStepTest() override
    {
        CurrentRoom = nullptr;
        ObjectLists_Free();
        IO_Reset();
    }

    // What the input object's Create leaves: the default layout, no pad listed, the start
    // values of the pause state and every counter at 2, the options screen closed.
    void SetUpAsCreated()
    {
        // Slots follow the order of INPUT_STEP_HELD. Key 90 sits in slots 4 and 9, so Z drives
        // button00 and button05; key 88 sits in slots 5 and 10, so X drives button01 and button06;
        // key 27 in slot 8 drives button04.
        Var(VAR_key) = Game_Array(nullptr, nullptr, 38, 40, 39, 37, 90, 88, 65, 83, 27, 90, 88, 87, 81);
        // Nine pad slots for button00 to button08. Button 32769 is in slots 0 and 5, so one press
        // drives button00 and button05 together, and -1 leaves button07 and button08 without a pad
        // button.
        Var(VAR_button) =
            Game_Array(nullptr, nullptr, 32769, 32770, 32771, 32772, 32778, 32769, 32770, -1, -1);
        Game_Global(VAR_gp) = Game_Array(nullptr, nullptr, 12);
        Var(VAR_total_device) = 0;
        for (GameVariable v : {VAR_pause, VAR_pauseon, VAR_resume, VAR_pauserelease, VAR_outpause,
                               VAR_outpause_count, VAR_pause_textbox, VAR_ignore_A, VAR_ignore_A_count,
                               VAR_outresume, VAR_press_any_button, VAR_change_set_mode})
            Var(v) = 0;
        Var(VAR_pausestage) = 1;
        for (int a = 0; a < 13; ++a)
        {
            Var(INPUT_STEP_HELD[a]) = 0;
            Var(INPUT_STEP_SYSTEM[a]) = 0;
            Var(INPUT_STEP_VIRTUAL[a]) = 0;
        }
        // A count of 1 marks a fresh press. Starting at 2 means a key already held goes on to 3
        // instead of reading as new, while an action that is not held drops to 0 in the first
        // frame. That is why many tests run one idle Frame before they press anything.
        for (GameVariable v : INPUT_STEP_COUNTERS)
            Var(v) = 2;
        Var(VAR_configcount) = 0;
        Var(VAR_default_on) = 0;
        Game_Global(VAR_config) = 0;
        Game_Global(VAR_debugmode) = 0;
        Game_Global(VAR_experience) = 0;
        Game_Global(VAR_gold) = 0;
    }
    // Replaces the list of pad slots and its length together, because the two must agree: {0}
    // gives a one-entry list and a device count of 1. It writes to the input object, so it has to
    // come after Start.
    void ListPads(std::vector<int> slots)
    {
        GameValue gp = Game_Array(nullptr, nullptr);
        for (size_t i = 0; i < slots.size(); ++i)
            Game_SetElement(gp, static_cast<int32_t>(i), slots[i]);
        Game_Global(VAR_gp) = gp;
        Var(VAR_total_device) = static_cast<int>(slots.size());
    }

    // One frame: the input intake, the pads' poll, then the step pass.
    void Frame()
    {
        // The order matters: key events sent since the last frame become the current key state
        // here, then the pads are polled, and only then does Step read both. Running the step pass
        // first would show it the devices of the frame before.
        IO_Update();
        if (rig) rig->Step();
        HandleStep(STEP_NORMAL);
        // Checked every frame, so a test also fails on a runtime error that leaves the values it
        // looks at unchanged.
        EXPECT_FALSE(trap.Reported()) << trap.LastReport();
    }
    // Only hands the event to the intake. The input object sees it in the next Frame, so a release
    // and a new press need a Frame between them to be told apart.
    static void Press(int key) { IO_OnKeyDown(key, false); }
    static void Release(int key) { IO_OnKeyUp(key); }

    // Returns a reference, so the tests use it to write a variable as well as to read one.
    GameValue& Var(GameVariable var) { return Game_Var(task, var); }
    double Real(GameVariable var) { return Var(var).Real(); }
    CInstance* Make(GameObject object) { return GameLibraryLoad::Spawn(Game_Object(object), 0, 0); }
    // A player as its Create leaves it: neither knocked back nor defeated.
    CInstance* MakePlayer()
    {
        CInstance* player = Make(OBJ_player);
        // Knock-back and defeat both lock the actions, so they start at 0 here and a test raises
        // the one it is about.
        Game_Var(player, VAR_knock_back) = 0;
        Game_Var(player, VAR_destroy) = 0;
        Game_Var(player, VAR_out_world_resume) = 0;
        return player;
    }
    static void Destroy(CInstance* instance) { Game_Call(instance, instance, FN_instance_destroy); }

    // Declared before game so that it is destroyed after it: the fake back end is then still there
    // while the game is torn down. It stays null without pads, which Frame checks for.
    std::unique_ptr<GamepadTestRig> rig;
    GameLibraryLoad game;
    RuntimeErrorTrap trap;
    CRoom room;
    CInstance* task = nullptr;
};
} // namespace

TEST_F(InputStepTest, AKeyBoundToTwoActionsCountsBothUpFromOneAndDropsToZeroOnRelease)
{
    Start();
    // Held while the object was made: it goes on from the start value 2, no fresh press.
    Press(INPUT_STEP_Z);
    // The count goes from the start value 2 to 3, not to 1, because the key was down in the very
    // first frame.
    Frame();
    EXPECT_EQ(Real(VAR_button00_count), 3);
    Release(INPUT_STEP_Z);
    Frame();
    EXPECT_EQ(Real(VAR_button00_count), 0);
    EXPECT_EQ(Real(VAR_press_any_button), 0);

    Press(INPUT_STEP_Z);
    // Z is in two key slots, so both actions and both of their system twins must count 1, 2, 3 in
    // step. The release above brought the count to 0 first, which is what lets this press begin at
    // 1.
    for (double expected : {1, 2, 3})
    {
        Frame();
        for (GameVariable v :
             {VAR_button00_count, VAR_button05_count, VAR_systembutton00_count, VAR_systembutton05_count})
            EXPECT_EQ(Real(v), expected);
        EXPECT_EQ(Real(VAR_button00), 1);
        EXPECT_EQ(Real(VAR_systembutton05), 1);
        EXPECT_EQ(Real(VAR_button01), 0);
        EXPECT_EQ(Real(VAR_press_any_button), 1);
    }
    Release(INPUT_STEP_Z);
    Frame();
    for (GameVariable v : {VAR_button00, VAR_button00_count, VAR_button05_count, VAR_systembutton00_count,
                           VAR_press_any_button})
        EXPECT_EQ(Real(v), 0);
}

TEST_F(InputStepTest, KeySlotsOutsideTheKeyRangeNeverHoldAndTheAnyKeySlotFollowsEveryKey)
{
    Start();
    GameValue keys = Var(VAR_key);
    // The changed slots are 4, 5, 6 and 12, which feed button00, button01, button02 and button08.
    // A code outside the key table must read as not held and must not raise an error.
    Game_SetElement(keys, 4, 300);  // attack: past the key table
    Game_SetElement(keys, 5, -5);   // jump: negative
    Game_SetElement(keys, 6, 1);    // time stop: any key
    Game_SetElement(keys, 12, 256); // skill down: just past the table
    Var(VAR_key) = keys;
    Frame();
    EXPECT_EQ(Real(VAR_button02), 0);
    // Q is key 81, which slot 12 held until it was overwritten above. It is now bound to no slot,
    // so button02 can only come on through the any-key slot.
    Press('Q');
    Frame();
    EXPECT_EQ(Real(VAR_button02), 1);
    EXPECT_EQ(Real(VAR_button02_count), 1);
    for (GameVariable v : {VAR_button00, VAR_button01, VAR_button08})
        EXPECT_EQ(Real(v), 0);
}

TEST_F(InputStepTest, StickThresholdHoldsWithinTheComparisonTolerance)
{
    Start();
    ListPads({0});
    // No fake pad is needed here: listing pad slot 0 makes Step ask for its axes, and this
    // replacement answers from InputStepAxis. It passes exact values, which a pad's integer stick
    // range could not give.
    Function_Replace("gamepad_axis_value",
                     [](ScriptValue* result, CInstance*, CInstance*, int, ScriptValue* args)
                     { ScriptValue_SetReal(result, InputStepAxis(static_cast<int>(Arg_GetReal(args, 1)))); });
    struct Case
    {
        double value;
        bool held;
    };
    // The edge lies between 0.49998 and 0.49999 on both sides of zero. A plain comparison with 0.5
    // would fail the rows for 0.49999 and -0.49999.
    const Case cases[] = {{0.5, true},  {0.49999, true},  {0.49998, false},  {1, true},
                          {-0.5, true}, {-0.49999, true}, {-0.49998, false}, {0, false}};
    for (const Case& c : cases)
    {
        for (int axis : {32785, 32786})
        {
            // The other axis is set to zero each time, so at most one direction may be on and the
            // loop below can demand 0 from the other three.
            InputStepAxis(32785) = axis == 32785 ? c.value : 0;
            InputStepAxis(32786) = axis == 32786 ? c.value : 0;
            Frame();
            const bool positive = c.value > 0;
            // Positive is right on axis 32785 and down on axis 32786. For the value 0 this picks
            // left or up, but held is false in that row, so all four directions are still expected
            // off.
            const GameVariable expectOn = axis == 32785 ? (positive ? VAR_button_right : VAR_button_left)
                                                        : (positive ? VAR_button_down : VAR_button_up);
            SCOPED_TRACE(std::to_string(c.value) + " on axis " + std::to_string(axis));
            for (GameVariable v : {VAR_button_up, VAR_button_down, VAR_button_right, VAR_button_left})
                EXPECT_EQ(Real(v), v == expectOn && c.held ? 1 : 0);
        }
    }
}

TEST_F(InputStepTest, AnActionOnAPadAndAKeyAtOnceCountsOncePerFrameAndOppositeDirectionsBothHold)
{
    Start(true);
    const int32_t pad = rig->PlugXbox();
    rig->OpenSlots();
    ListPads({0});
    hostinput::PadState state;
    state.buttons = hostinput::PAD_A; // gp_face1: attack and done
    state.leftX = -32767;             // stick fully left
    rig->fake.SetPad(pad, state);
    Frame(); // the start value 2 goes; from here presses are fresh
    state = {};
    rig->fake.SetPad(pad, state);
    Frame();
    EXPECT_EQ(Real(VAR_button00_count), 0);

    state.buttons = hostinput::PAD_A;
    state.leftX = -32767;
    rig->fake.SetPad(pad, state);
    Press(INPUT_STEP_Z);
    Press(INPUT_STEP_RIGHT);
    // The pad button and Z both drive button00, yet the count rises by one a frame, not two. The
    // stick gives left and the key gives right, and neither cancels the other.
    for (double expected : {1, 2})
    {
        Frame();
        EXPECT_EQ(Real(VAR_button00_count), expected);
        EXPECT_EQ(Real(VAR_button05_count), expected);
        EXPECT_EQ(Real(VAR_systembutton00_count), expected);
        EXPECT_EQ(Real(VAR_button_left), 1);
        EXPECT_EQ(Real(VAR_button_right), 1);
    }
    // A pad that is no longer there reads as released; the key alone keeps the action.
    rig->fake.Pull(pad);
    rig->DevicesChanged();
    Frame();
    // The key held the action throughout, so losing the pad does not restart the count: it goes on
    // from 2 to 3. Left came from the stick alone and drops.
    EXPECT_EQ(Real(VAR_button00_count), 3);
    EXPECT_EQ(Real(VAR_button_left), 0);
    EXPECT_FALSE(trap.Reported()) << trap.LastReport();
}

TEST_F(InputStepTest, UnboundAndNegativePadButtonsNeverHold)
{
    Start(true);
    const int32_t pad = rig->PlugXbox();
    rig->OpenSlots();
    ListPads({0});
    GameValue buttons = Var(VAR_button);
    Game_SetElement(buttons, 3, -7); // skill: a negative raw button
    Var(VAR_button) = buttons;
    hostinput::PadState state;
    state.buttons = 0xFFFF; // everything down
    rig->fake.SetPad(pad, state);
    Frame();
    // Shows that the pad really is being read, so that the zeros below come from the bindings: -7
    // in slot 3, and the default -1 in slots 7 and 8.
    EXPECT_EQ(Real(VAR_button00), 1);
    for (GameVariable v : {VAR_button03, VAR_button07, VAR_button08})
        EXPECT_EQ(Real(v), 0);
}

TEST_F(InputStepTest, AScriptedSceneTakesTheGameplaySetWhileTheSystemSetFollowsTheKeys)
{
    Start();
    CInstance* player = MakePlayer();
    Frame();
    Var(VAR_ignore_A) = 1;
    Game_Var(player, VAR_out_world_resume) = 0;
    Press(INPUT_STEP_X); // jump
    Frame();
    EXPECT_EQ(Real(VAR_ignore_A_count), 1);
    EXPECT_EQ(Game_Var(player, VAR_out_world_resume).Real(), 1);
    EXPECT_EQ(Real(VAR_button01), 0);
    EXPECT_EQ(Real(VAR_button01_count), 0);
    EXPECT_EQ(Real(VAR_systembutton01), 1);
    EXPECT_EQ(Real(VAR_systembutton01_count), 1);
    EXPECT_EQ(Real(VAR_press_any_button), 0); // a real device does not count during the scene

    // Put back to 0 by hand so that a second write by the input object would show up in the check
    // after the next frame.
    Game_Var(player, VAR_out_world_resume) = 0;
    Var(VAR_v_button_right) = 1; // written once
    Frame();
    EXPECT_EQ(Real(VAR_button_right), 1);
    EXPECT_EQ(Real(VAR_button_right_count), 1);
    EXPECT_EQ(Real(VAR_press_any_button), 1);
    EXPECT_EQ(Real(VAR_v_button_right), 0); // consumed
    EXPECT_EQ(Real(VAR_systembutton01_count), 2);
    EXPECT_EQ(Real(VAR_ignore_A_count), 2);
    EXPECT_EQ(Game_Var(player, VAR_out_world_resume).Real(), 0); // only the first frame tells the player

    // The virtual press was used up in the frame before, so nothing drives the action now. A
    // script that wants a button held has to write it again every frame.
    Frame();
    EXPECT_EQ(Real(VAR_button_right), 0);
    EXPECT_EQ(Real(VAR_button_right_count), 0);
    EXPECT_EQ(Real(VAR_press_any_button), 0);

    // The scene gives the set back: the held key drives it again, as a fresh press.
    Var(VAR_ignore_A) = 0;
    // X has been down since the scene began, and its gameplay count stood at 0 all that time. It
    // therefore starts again at 1, while the system count carried on through the scene.
    Frame();
    EXPECT_EQ(Real(VAR_ignore_A_count), 0);
    EXPECT_EQ(Real(VAR_button01), 1);
    EXPECT_EQ(Real(VAR_button01_count), 1);
    EXPECT_EQ(Real(VAR_press_any_button), 1);
}

TEST_F(InputStepTest, DebugKeysActOnlyInDeveloperMode)
{
    Start();
    CInstance* scroll = Make(OBJ_scroll);
    Game_Var(scroll, VAR_scroll_mode) = 0;
    Press('1');
    Press('2');
    Press('3');
    Frame();
    EXPECT_EQ(Game_Global(VAR_experience).Real(), 0);
    EXPECT_EQ(Game_Global(VAR_gold).Real(), 0);
    EXPECT_EQ(Game_Var(scroll, VAR_scroll_mode).Real(), 0);
    // Let go for a frame before developer mode goes on, so that the next presses are new ones.
    Release('1');
    Release('2');
    Release('3');
    Frame();

    Game_Global(VAR_debugmode) = 1;
    Press('1');
    Press('2');
    Press('3');
    Frame();
    Frame(); // "3" still held: no second toggle
    EXPECT_EQ(Game_Global(VAR_experience).Real(), 200);
    EXPECT_EQ(Game_Global(VAR_gold).Real(), 200000);
    EXPECT_EQ(Game_Var(scroll, VAR_scroll_mode).Real(), 1);
    Release('3');
    Frame();
    Press('3');
    Frame();
    EXPECT_EQ(Game_Var(scroll, VAR_scroll_mode).Real(), 0);

    // Without the pause map the toggle has nothing to act on.
    Destroy(scroll);
    Release('3');
    Frame();
    // The check here is the one inside Frame: with the pause map gone, the key must not raise a
    // runtime error.
    Press('3');
    Frame();
}

TEST_F(InputStepTest, APressOfPauseWithTheHudTogglesOnceAndHoldingDoesNothingMore)
{
    Start();
    Make(OBJ_gauge);
    Frame();
    Press(INPUT_STEP_ESC);
    Frame();
    EXPECT_EQ(Real(VAR_pause), 1);
    EXPECT_EQ(Real(VAR_pauseon), 1);
    EXPECT_EQ(Real(VAR_resume), 0);
    EXPECT_EQ(InputStepSounds(), std::vector<double>{0});
    Frame();
    Frame();
    EXPECT_EQ(Real(VAR_pause), 1);
    // pauseon counts the frames spent paused: 1 in the frame of the press, then 3 after two more.
    // The key is down in all of them, so pause staying at 1 shows that holding it does not toggle
    // again.
    EXPECT_EQ(Real(VAR_pauseon), 3);
    EXPECT_EQ(Real(VAR_pauserelease), 0);
    Release(INPUT_STEP_ESC);
    Frame();
    Press(INPUT_STEP_ESC);
    Frame();
    EXPECT_EQ(Real(VAR_pause), 0);
    EXPECT_EQ(Real(VAR_resume), 1);
    EXPECT_EQ(Real(VAR_pauseon), 0);
    EXPECT_EQ(InputStepSounds(), (std::vector<double>{0, 1}));
}

TEST_F(InputStepTest, ThePauseActionNeedsTheHudAndNoOptionsPanel)
{
    Start();
    Frame();
    // The text is both the trace label and the switch: the second pass adds the HUD and the panel
    // to the same running game, so the panel is what blocks the pause there.
    for (const char* stage : {"no hud", "hud with the options panel"})
    {
        SCOPED_TRACE(stage);
        if (std::string(stage) != "no hud")
        {
            Make(OBJ_gauge);
            Make(OBJ_config_system);
        }
        Press(INPUT_STEP_ESC);
        Frame();
        // The action itself is still counted; only the reaction to it is withheld.
        EXPECT_EQ(Real(VAR_button04_count), 1);
        EXPECT_EQ(Real(VAR_pause), 0);
        // A toggle would leave resume at 0 when pausing or 1 when resuming. A value of 2 or more
        // means the game has simply stayed unpaused, and the second pass starts higher than the
        // first.
        EXPECT_GE(Real(VAR_resume), 2);
        EXPECT_TRUE(InputStepSounds().empty());
        // A resume request that meets no HUD, or the panel, is dropped.
        Var(VAR_outresume) = 1;
        Frame();
        EXPECT_EQ(Real(VAR_outresume), 0);
        EXPECT_EQ(Real(VAR_pause), 0);
        Release(INPUT_STEP_ESC);
        Frame();
    }
}

TEST_F(InputStepTest, AMessageBoxHoldsThePauseCounterAtZeroUntilThePauseActionIsLetGo)
{
    Start();
    Make(OBJ_gauge);
    CInstance* box = Make(OBJ_textbox);
    Frame();
    Press(INPUT_STEP_ESC);
    Frame();
    // Only the gameplay count is held back; the system count sees the press as usual.
    EXPECT_EQ(Real(VAR_button04_count), 0);
    EXPECT_EQ(Real(VAR_systembutton04_count), 1);
    EXPECT_EQ(Real(VAR_pause), 0);
    Destroy(box);
    // If the count were freed together with the box, the held key would reach 1 here and pause the
    // game as the message closes. The hold lasts until the key is let go, which the check of
    // pause_textbox below confirms.
    Frame(); // still held after the box has gone
    EXPECT_EQ(Real(VAR_button04_count), 0);
    EXPECT_EQ(Real(VAR_pause), 0);
    Release(INPUT_STEP_ESC);
    Frame();
    EXPECT_EQ(Real(VAR_pause_textbox), 0);
    Press(INPUT_STEP_ESC);
    Frame();
    EXPECT_EQ(Real(VAR_button04_count), 1);
    EXPECT_EQ(Real(VAR_pause), 1);
}

TEST_F(InputStepTest, AFreezeRequestPausesInItsFirstFrameAndItsReleaseResumesInItsFirstFrame)
{
    Start();
    Make(OBJ_gauge);
    Frame();
    Var(VAR_outpause) = 1;
    Var(VAR_outpause_count) = 0;
    Press(INPUT_STEP_ESC);  // not looked at during the freeze
    Var(VAR_outresume) = 1; // stays pending until the freeze is over
    // The freeze counter stops at 2, while pauseon goes on counting and reaches 3 over the same
    // three frames.
    for (double expected : {1, 2, 2})
    {
        Frame();
        EXPECT_EQ(Real(VAR_outpause_count), expected);
        EXPECT_EQ(Real(VAR_pause), 1);
    }
    EXPECT_EQ(Real(VAR_pauseon), 3);
    EXPECT_EQ(Real(VAR_outresume), 1);
    // Esc was down during the whole freeze, so a press that got through would have left a sound
    // here as well as toggling the pause.
    EXPECT_TRUE(InputStepSounds().empty());

    Release(INPUT_STEP_ESC);
    // Cleared together with the key, so that the resume that follows can only come from the end of
    // the freeze. The counter then runs down from 2 to 1 to 0, and resume reads 1 in the first of
    // those frames.
    Var(VAR_outresume) = 0;
    Var(VAR_outpause) = 0;
    Var(VAR_outpause_count) = 2;
    Frame();
    EXPECT_EQ(Real(VAR_outpause_count), 1);
    EXPECT_EQ(Real(VAR_pause), 0);
    EXPECT_EQ(Real(VAR_resume), 1);
    Frame();
    EXPECT_EQ(Real(VAR_outpause_count), 0);
    EXPECT_EQ(Real(VAR_pause), 0);

    // A resume request of the pause screen toggles like the pause action.
    Var(VAR_pause) = 1;
    Var(VAR_outresume) = 1;
    Frame();
    EXPECT_EQ(Real(VAR_pause), 0);
    EXPECT_EQ(Real(VAR_outresume), 0);
    // The single entry also proves that the end of the freeze was silent: only the toggle through
    // outresume played a sound.
    EXPECT_EQ(InputStepSounds(), std::vector<double>{1});
}

TEST_F(InputStepTest, KnockBackAndDefeatTakeEveryActionButPause)
{
    Start();
    Make(OBJ_gauge);
    CInstance* player = MakePlayer();
    Frame();
    for (GameVariable state : {VAR_knock_back, VAR_destroy})
    {
        SCOPED_TRACE(state == VAR_knock_back ? "knock-back" : "defeat");
        Game_Var(player, state) = 1;
        for (int key : {INPUT_STEP_X, INPUT_STEP_Z, INPUT_STEP_RIGHT, INPUT_STEP_ESC})
            Press(key);
        for (int frame = 1; frame <= 2; ++frame)
        {
            Frame();
            for (int a = 0; a < 13; ++a)
            {
                // Index 8 is button04, the pause action, the one that must stay on. It counts 1
                // and 2 over the two frames while the other twelve stay at 0, though the keys for
                // several of them are down.
                EXPECT_EQ(Real(INPUT_STEP_HELD[a]), a == 8 ? 1 : 0) << a;
                EXPECT_EQ(Real(INPUT_STEP_COUNT[a]), a == 8 ? frame : 0) << a;
            }
            EXPECT_EQ(Real(VAR_systembutton01_count), frame);
        }
        EXPECT_EQ(Real(VAR_pause), 1); // the pause action still pauses
        Game_Var(player, state) = 0;
        Frame();
        EXPECT_EQ(Real(VAR_button01), 1);
        EXPECT_EQ(Real(VAR_button01_count), 1); // a fresh press again
        for (int key : {INPUT_STEP_X, INPUT_STEP_Z, INPUT_STEP_RIGHT, INPUT_STEP_ESC})
            Release(key);
        Frame();
        // Esc left the game paused, so the next round's press would resume it and fail the check
        // that pause is 1.
        Var(VAR_pause) = 0;
        InputStepSounds().clear();
    }
}

TEST_F(InputStepTest, AMessageLocksEveryActionUnlessItsIdHasRSecond)
{
    struct Case
    {
        const char* id;
        bool player;
        bool locked;
    };
    // The lock needs a player and an id whose second character is not r. The rows "#" and "" are
    // too short to have a second character: they must lock as well, without an error from reading
    // past the end.
    const Case cases[] = {{"#s47", true, true},
                          {"#r12", true, false},
                          {"#", true, true},
                          {"", true, true},
                          {"#s47", false, false}};
    Start();
    CInstance* box = Make(OBJ_textbox);
    Press(INPUT_STEP_X);
    Press(INPUT_STEP_ESC);
    Frame();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + (c.player ? " with player" : " without player"));
        CInstance* player = c.player ? MakePlayer() : nullptr;
        Game_Var(box, VAR_stringserial_H) = c.id;
        Frame();
        // These are the actions on the two held keys: X drives button01 and button06, Esc drives
        // button04. Only the count of button01 is checked below, because a message box holds the
        // pause count at zero whether or not the lock applies.
        for (GameVariable v : {VAR_button01, VAR_button04, VAR_button06})
            EXPECT_EQ(Real(v), c.locked ? 0 : 1);
        EXPECT_EQ(Real(VAR_button01_count) > 0, !c.locked);
        EXPECT_EQ(Real(VAR_systembutton01), 1);
        // The box is reused but the player is not, so the last row really runs without one.
        if (player) Destroy(player);
    }
}

namespace
{
// The options cursor waiting for a new binding on a row, and a key-name table of the input
// object's shape whose row 17 names the space bar.
CInstance* InputStepWaitForBinding(CInstance* task, int row)
{
    CInstance* cursor = GameLibraryLoad::Spawn(Game_Object(OBJ_config_c), 0, 0);
    Game_Var(cursor, VAR_config_V) = row;
    Game_Var(cursor, VAR_changebutton) = 1;
    Game_Var(cursor, VAR_config_out) = 0;
    // The wait is spread over two objects: this flag on the input object and changebutton on the
    // cursor. The tests check that a taken binding clears both.
    Game_Var(task, VAR_change_set_mode) = 1;
    GameValue keys = Game_Array(nullptr, nullptr);
    GameValue texts = Game_Array(nullptr, nullptr);
    for (int32_t s = 0; s < 13; ++s)
    {
        // Zeros and empty texts make a written slot stand out, so a test can check the other slots
        // for stray writes too.
        Game_SetElement(keys, s, 0);
        Game_SetElement(texts, s, "");
    }
    Game_Var(task, VAR_temp_key) = keys;
    Game_Var(task, VAR_temp_keychar) = texts;
    GameValue names = Game_Array(nullptr, nullptr);
    for (int32_t k = 0; k < INPUT_TASK_KEY_NAME_ROWS; ++k)
    {
        // Column 0 is the key code and column 1 its name. The filler codes start at 1000, beyond
        // any key the tests press, so only key 32 matches, and it matches in row 17, which a
        // lookup can reach only by searching the rows.
        Game_SetElement(names, Game_Index(k, 0), k == 17 ? 32 : 1000 + k);
        Game_SetElement(names, Game_Index(k, 1), k == 17 ? "Space" : "unused");
    }
    Game_Var(task, VAR_keyname) = names;
    return cursor;
}
} // namespace

TEST_F(InputStepTest, AKeyPressedWhileTheOptionsWaitTakesTheRowsKeySlotAndEndsTheWait)
{
    struct Case
    {
        int row;
        int key;
        int typed;
        const char* text; // the slot's text afterwards; nullptr: no slot is written
    };
    // Rows 0 to 12 are the key slots themselves. Q is not in the name table, so its typed
    // character is stored, while the space bar takes its name "Space". Rows 13 and -1 have no
    // slot, yet the key still ends the wait.
    const Case cases[] = {{4, 'Q', 'q', "q"},       {0, 'Q', 'q', "q"},  {12, 'Q', 'q', "q"},
                          {4, 32, ' ', "Space"},    {13, 'Q', 'q', nullptr}, {-1, 'Q', 'q', nullptr}};
    Start();
    Frame();
    for (const Case& c : cases)
    {
        SCOPED_TRACE("row " + std::to_string(c.row) + " key " + std::to_string(c.key));
        CInstance* cursor = InputStepWaitForBinding(task, c.row);
        Frame(); // nothing down: the wait goes on
        EXPECT_EQ(Real(VAR_change_set_mode), 1);
        Press(c.key);
        // The key code and the typed character arrive as separate events. The first fills the slot
        // in temp_key, the second is the source of the text when the key has no name.
        IO_OnChar(c.typed);
        Frame();
        EXPECT_EQ(Real(VAR_change_set_mode), 0);
        EXPECT_EQ(Game_Var(cursor, VAR_changebutton).Real(), 0);
        EXPECT_EQ(Game_Var(cursor, VAR_config_out).Real(), 1);
        const GameValue keys = Var(VAR_temp_key);
        const GameValue texts = Var(VAR_temp_keychar);
        // The length is checked because a write to slot 13 could make the array longer, which the
        // loop over 13 slots would not notice.
        EXPECT_EQ(Game_Call(task, task, FN_array_length_1d, keys).Real(), 13);
        EXPECT_EQ(Game_Call(task, task, FN_array_length_1d, texts).Real(), 13);
        for (int32_t s = 0; s < 13; ++s)
        {
            const bool written = c.text && s == c.row;
            EXPECT_EQ(Game_Element(keys, s).Real(), written ? c.key : 0) << s;
            const char* text = Game_Element(texts, s).Text();
            EXPECT_STREQ(text ? text : "<no text>", written ? c.text : "") << s;
        }
        Release(c.key);
        Frame();
        Destroy(cursor);
        Frame();
    }
}

namespace
{
// The named pad buttons of the input object (face 1 onward) and nine empty pad slots.
void InputStepPadCaptureTables(CInstance* task)
{
    GameValue named = Game_Array(nullptr, nullptr);
    // Twelve codes in a row, 32769 to 32780. Their order matters, since the last one found down is
    // the one that is taken.
    for (int32_t b = 0; b < 12; ++b)
        Game_SetElement(named, b, 32769 + b);
    Game_Var(task, VAR_buttonallay) = named;
    GameValue slots = Game_Array(nullptr, nullptr);
    for (int32_t s = 0; s < 9; ++s)
        Game_SetElement(slots, s, 0);
    Game_Var(task, VAR_temp_button) = slots;
}
} // namespace

TEST_F(InputStepTest, APadButtonWhileTheOptionsWaitTakesTheRowsPadSlotByItsName)
{
    struct Case
    {
        int row;
        uint16_t buttons;
        int slot;     // the slot written, -1 for none
        double value; // the value it takes
        bool result;  // the cursor told that a binding was taken
    };
    // On a desktop the pad slot is the row less 4: row 4 writes slot 0, row 5 slot 1 and row 12
    // slot 8. Row 13 is past the last slot, so nothing is written, but the cursor is still told
    // that a binding was taken.
    const Case cases[] = {
        {5, hostinput::PAD_A, 1, 32769, true},
        // Two named buttons down: the later one in the named list is taken.
        {4, hostinput::PAD_A | hostinput::PAD_B, 0, 32770, true},
        {12, hostinput::PAD_X, 8, 32771, true},
        {13, hostinput::PAD_A, -1, 0, true},
        // The rows above the bindings on a desktop only end the wait.
        {3, hostinput::PAD_A, -1, 0, false},
        {0, hostinput::PAD_A, -1, 0, false},
    };
    Start(true);
    const int32_t pad = rig->PlugXbox();
    rig->OpenSlots();
    ListPads({0});
    Game_Global(VAR_OS) = 0;
    Frame();
    for (const Case& c : cases)
    {
        SCOPED_TRACE("row " + std::to_string(c.row));
        InputStepPadCaptureTables(task);
        CInstance* cursor = InputStepWaitForBinding(task, c.row);
        Frame();
        EXPECT_EQ(Real(VAR_change_set_mode), 1);
        hostinput::PadState state;
        state.buttons = c.buttons;
        rig->fake.SetPad(pad, state);
        Frame();
        EXPECT_EQ(Real(VAR_change_set_mode), 0);
        EXPECT_EQ(Game_Var(cursor, VAR_changebutton).Real(), 0);
        EXPECT_EQ(Game_Var(cursor, VAR_config_out).Real(), c.result ? 1 : 0);
        const GameValue slots = Var(VAR_temp_button);
        EXPECT_EQ(Game_Call(task, task, FN_array_length_1d, slots).Real(), 9);
        for (int32_t s = 0; s < 9; ++s)
            EXPECT_EQ(Game_Element(slots, s).Real(), s == c.slot ? c.value : 0) << s;
        // All buttons are let go for a frame, so the next case starts its wait with nothing down
        // and can check that the wait goes on.
        rig->fake.SetPad(pad, {});
        Frame();
        Destroy(cursor);
        Frame();
    }
}

TEST_F(InputStepTest, OnAConsoleThePadEditsLanguageVolumeAndVibrationWhileTheOptionsWait)
{
    struct Case
    {
        const char* what;
        int row;
        GameVariable field;
        double start;
        uint16_t buttons;
        int frames; // frames held after the first
        double expected;
    };
    // Traced for volume over 20 frames: one step in frame 1 and one in each of frames 15 to 20
    // make 7, so 50 becomes 57 or 43. From 98 or 2 the same 7 steps would pass the ends, so the
    // value stops at 100 or 0. Language and vibration wrap round instead and move a single step in
    // the 3 frames.
    const Case cases[] = {
        {"language right", 0, VAR_language_temp, 0, hostinput::PAD_RIGHT, 3, 1},
        {"language wraps past the last", 0, VAR_language_temp, 2, hostinput::PAD_RIGHT, 3, 0},
        {"language wraps below the first", 0, VAR_language_temp, 0, hostinput::PAD_LEFT, 3, 2},
        // One step at once, then one a frame from the fifteenth frame held.
        {"volume repeats", 1, VAR_volume_temp, 50, hostinput::PAD_RIGHT, 20, 57},
        {"volume down repeats", 1, VAR_volume_temp, 50, hostinput::PAD_LEFT, 20, 43},
        {"volume stops at 100", 1, VAR_volume_temp, 98, hostinput::PAD_RIGHT, 20, 100},
        {"volume stops at 0", 1, VAR_volume_temp, 2, hostinput::PAD_LEFT, 20, 0},
        {"vibration on", 2, VAR_vibrate_temp, 0, hostinput::PAD_RIGHT, 3, 1},
        {"vibration wraps past on", 2, VAR_vibrate_temp, 1, hostinput::PAD_RIGHT, 3, 0},
        {"vibration wraps below off", 2, VAR_vibrate_temp, 0, hostinput::PAD_LEFT, 3, 1},
    };
    Start(true);
    const int32_t pad = rig->PlugXbox();
    rig->OpenSlots();
    ListPads({0});
    Game_Global(VAR_OS) = 6;
    // Three entries make 2 the last language, which the two wrapping rows rely on.
    Game_Global(VAR_lang) = Game_Array(nullptr, nullptr, "a", "b", "c");
    Frame();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        InputStepPadCaptureTables(task);
        CInstance* cursor = InputStepWaitForBinding(task, c.row);
        // The three settings and the repeat counter start from zero in every case; the row's own
        // field then gets its start value.
        for (GameVariable v : {VAR_language_temp, VAR_volume_temp, VAR_vibrate_temp, VAR_volume_keypress})
            Game_Var(cursor, v) = 0;
        Game_Var(cursor, c.field) = c.start;
        hostinput::PadState state;
        state.buttons = c.buttons;
        rig->fake.SetPad(pad, state);
        Frame(); // the direction is seen from the next frame on
        for (int f = 0; f < c.frames; ++f)
            Frame();
        EXPECT_EQ(Game_Var(cursor, c.field).Real(), c.expected);
        // Editing keeps the wait on and tells the cursor nothing.
        EXPECT_EQ(Real(VAR_change_set_mode), 1);
        EXPECT_EQ(Game_Var(cursor, VAR_config_out).Real(), 0);
        rig->fake.SetPad(pad, {});
        Frame();
        // Ended by hand because editing leaves the wait running, unlike taking a binding.
        // Otherwise it would still be on once the cursor is destroyed.
        Var(VAR_change_set_mode) = 0;
        Destroy(cursor);
        Frame();
    }
}

TEST_F(InputStepTest, EachOfTheNinePadSlotsHoldsItsOwnAction)
{
    Start(true);
    const int32_t pad = rig->PlugXbox();
    rig->OpenSlots();
    ListPads({0});
    // Face 1 to 4 and the shoulders, one slot at a time, the last slot included.
    const int faces[] = {32769, 32770, 32771, 32772, 32773, 32774};
    const uint16_t held[] = {hostinput::PAD_A, hostinput::PAD_B, hostinput::PAD_X, hostinput::PAD_Y,
                             hostinput::PAD_LEFT_SHOULDER, hostinput::PAD_RIGHT_SHOULDER};
    // Six buttons serve nine slots, so slots 6 to 8 use the first three again. The two tables
    // above must stay in the same order for the pressed button to be the bound one.
    for (int slot = 0; slot < 9; ++slot)
    {
        SCOPED_TRACE("slot " + std::to_string(slot));
        GameValue buttons = Game_Array(nullptr, nullptr);
        for (int32_t s = 0; s < 9; ++s)
            Game_SetElement(buttons, s, s == slot ? faces[slot % 6] : -1);
        Var(VAR_button) = buttons;
        hostinput::PadState state;
        state.buttons = held[slot % 6];
        rig->fake.SetPad(pad, state);
        Frame();
        // Starts at 4 because the pad slots hold no directions. Every other slot is -1, so exactly
        // one of the nine actions may be on.
        for (int a = 4; a < 13; ++a)
            EXPECT_EQ(Real(INPUT_STEP_HELD[a]), a == slot + 4 ? 1 : 0) << a;
        rig->fake.SetPad(pad, {});
        Frame();
    }
}
