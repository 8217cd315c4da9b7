// The game harness on a small written game: room arrival and the frame budget, the hook before
// a room's first step, keys and pad buttons held for given frames, variables and scripts by name, recorded
// built-ins, the seeded save area, refused games and the saved frame; and a file of the game
// library booted with its own compiled code.
#include "tests/support/GameHarness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Variable/Variable_BuiltIn.h"
#include "game/Game_Table.h"
#include "host/input/input.h"
#include "host/os/os_process.h"
#include "host/window/window.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestGameData.h"
#include "tests/support/TestGameLibrary.h"
#include "tests/support/TestSound.h"
#include "tests/support/TestValues.h"
#include "tools/asm/Asm.h"

namespace
{
using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testvalues::Real;
using testvalues::Str;

// The fixture game's compiled functions (entries of the test table).
constexpr int32_t HARNESS_TIMER_STEP = 0;
constexpr int32_t HARNESS_PLAYER_STEP = 1;
constexpr int32_t HARNESS_SPAWN_STEP = 2;
constexpr int32_t HARNESS_VICTIM_STEP = 3;
constexpr int32_t HARNESS_PAINT_DRAW = 4;
constexpr int32_t HARNESS_SUM_SCRIPT = TestCode::EVENTS + 0; // script function 0

// Objects, rooms and keys of the fixture game.
constexpr int32_t HARNESS_OBJ_TIMER = 0, HARNESS_OBJ_PLAYER = 1, HARNESS_OBJ_SPAWNED = 2, HARNESS_OBJ_VICTIM = 3,
                  HARNESS_OBJ_PAINTER = 4;
constexpr int32_t HARNESS_VK_Z = 0x5A, HARNESS_VK_X = 0x58;
constexpr int32_t HARNESS_PAD_FACE1 = 32769; // the first face button of pad slot 0
constexpr int32_t HARNESS_EV_STEP = 3, HARNESS_EV_DRAW = 8;

// What the game's code saw, frame by frame.
struct HarnessKeySeen
{
    int64_t frame;
    int32_t key;
    bool down, pressed, released;
};
struct HarnessSeen
{
    int32_t timerSteps = 0;
    int64_t playFrame = -1;  // the player plays its sound in this frame
    int64_t errorFrame = -1; // and calls through a slot that names no function in this one
    std::vector<HarnessKeySeen> keys;
    std::vector<int64_t> spawnedSteps, victimSteps, playerSteps;
};
HarnessSeen s_seen;

int64_t HarnessFrame()
{
    return GameHarness::Current() ? GameHarness::Current()->Frame() : -1;
}

// hp += 1 on the instance, by name, as a game would through the built-ins.
void HarnessBumpHp(CInstance* self)
{
    ScriptValue hp = CallBuiltin("variable_instance_get", {Real(self->id), Str("hp")});
    double value = hp.Is(ValueKind::Real) ? hp.real : 0.0;
    ScriptValue_Release(&hp);
    ScriptValue ignored = CallBuiltin("variable_instance_set", {Real(self->id), Str("hp"), Real(value + 1)});
    ScriptValue_Release(&ignored);
}

class GameHarnessGame : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        s_seen = HarnessSeen{};
        code.SetAction(HARNESS_TIMER_STEP,
                       [](CInstance*, CInstance*)
                       {
                           if (++s_seen.timerSteps == 3) CallReal("room_goto", {Real(1)});
                       });
        code.SetAction(HARNESS_PLAYER_STEP,
                       [](CInstance* self, CInstance*)
                       {
                           s_seen.playerSteps.push_back(HarnessFrame());
                           HarnessBumpHp(self);
                           for (int32_t key : {HARNESS_VK_Z, HARNESS_VK_X})
                           {
                               HarnessKeySeen k{HarnessFrame(), key,
                                                CallReal("keyboard_check", {Real(key)}) != 0.0,
                                                CallReal("keyboard_check_pressed", {Real(key)}) != 0.0,
                                                CallReal("keyboard_check_released", {Real(key)}) != 0.0};
                               if (k.down || k.pressed || k.released) s_seen.keys.push_back(k);
                           }
                           HarnessKeySeen pad{HarnessFrame(), HARNESS_PAD_FACE1,
                                              CallReal("gamepad_button_check", {Real(0), Real(HARNESS_PAD_FACE1)}) != 0.0,
                                              CallReal("gamepad_button_check_pressed", {Real(0), Real(HARNESS_PAD_FACE1)}) != 0.0,
                                              CallReal("gamepad_button_check_released", {Real(0), Real(HARNESS_PAD_FACE1)}) != 0.0};
                           if (pad.down || pad.pressed || pad.released) s_seen.keys.push_back(pad);
                           if (HarnessFrame() == s_seen.errorFrame)
                           {
                               ScriptValue ignored;
                               ScriptValue_SetUndefined(&ignored);
                               VM_CallBuiltin(self, self, &ignored, 0, -1, nullptr);
                           }
                           if (HarnessFrame() == s_seen.playFrame)
                               CallReal("audio_play_sound", {Real(0), Real(10), testvalues::Bool(false)});
                       });
        code.SetAction(HARNESS_SPAWN_STEP, [](CInstance*, CInstance*) { s_seen.spawnedSteps.push_back(HarnessFrame()); });
        code.SetAction(HARNESS_VICTIM_STEP, [](CInstance*, CInstance*) { s_seen.victimSteps.push_back(HarnessFrame()); });
        code.SetAction(HARNESS_PAINT_DRAW,
                       [](CInstance*, CInstance*)
                       {
                           CallReal("draw_set_colour", {Real(0x0000FF)});
                           CallReal("draw_rectangle", {Real(8), Real(8), Real(23), Real(15), testvalues::Bool(false)});
                       });
        data.emplace();
    }

    // Room 0 "rm_boot" (a timer that goes to room 1 in its third step), room 1 "rm_stage"
    // (player at 720, 991, a victim and a painter), room 2 "rm_never"; the script "scr_sum" and
    // the sound "snd_tone". change edits the description before it is written.
    std::string WriteGame(const std::function<void(GameDataDescription&)>& change = nullptr)
    {
        GameDataDescription d = TestSound_Describe();
        d.general.projectName = "HarnessGame";
        d.general.width = 64;
        d.general.height = 48;
        d.general.roomOrder = {0, 1, 2};
        d.options.constants = {{"@@DrawColour", "0xFFFFFFFF"}}; // white, opaque
        auto object = [](const char* name, std::vector<GDEvent> events)
        {
            GDObject o;
            o.name = name;
            o.events = std::move(events);
            return o;
        };
        d.objects = {object("obj_timer", {{HARNESS_EV_STEP, 0, {HARNESS_TIMER_STEP}}}),
                     object("player", {{HARNESS_EV_STEP, 0, {HARNESS_PLAYER_STEP}}}),
                     object("obj_spawned", {{HARNESS_EV_STEP, 0, {HARNESS_SPAWN_STEP}}}),
                     object("obj_victim", {{HARNESS_EV_STEP, 0, {HARNESS_VICTIM_STEP}}}),
                     object("obj_painter", {{HARNESS_EV_DRAW, 0, {HARNESS_PAINT_DRAW}}})};
        auto room = [](const char* name, int32_t colour, std::vector<GDRoomInstance> instances)
        {
            GDRoom r;
            r.name = name;
            r.width = 64;
            r.height = 48;
            r.speed = 60;
            r.recordFormat = 0;
            r.colour = colour;
            r.instances = std::move(instances);
            return r;
        };
        auto at = [](int32_t object, int32_t x, int32_t y, int32_t id)
        {
            GDRoomInstance i;
            i.object = object;
            i.x = x;
            i.y = y;
            i.id = id;
            return i;
        };
        d.rooms = {room("rm_boot", 0x000000, {at(HARNESS_OBJ_TIMER, 0, 0, 100001)}),
                   room("rm_stage", 0x402010,
                        {at(HARNESS_OBJ_PLAYER, 720, 991, 100002), at(HARNESS_OBJ_VICTIM, 4, 4, 100003),
                         at(HARNESS_OBJ_PAINTER, 0, 0, 100004)}),
                   room("rm_never", 0x000000, {})};
        d.scripts = {GDScript{true, "scr_sum", HARNESS_SUM_SCRIPT}};
        TestSound_Add(&d, "snd_tone", 0, TestSound_Wav(48000));
        if (change) change(d);
        std::vector<uint8_t> image = GameData_Write(d);
        std::string path = harness.Folder() + "/game/data.win";
        TempFolder::Write(path, std::string(image.begin(), image.end()));
        return path;
    }

    TestCode code;
    std::optional<TestGameData> data;
    GameHarness harness;
};
} // namespace

TEST_F(GameHarnessGame, ARoomArrivesAndTheHookRunsAfterItsStartAndBeforeItsFirstStep)
{
    struct HookSeen
    {
        int32_t room;
        int64_t frame;
        size_t playerSteps;
    };
    static std::vector<HookSeen> hooks;
    hooks.clear();
    harness.OnRoomStart(
        [](int32_t room)
        {
            GameHarness& h = *GameHarness::Current();
            hooks.push_back(HookSeen{room, h.Frame(), s_seen.playerSteps.size()});
            if (room != 1) return;
            h.Set("player", "hp", 5);
            h.Create("obj_spawned", 1, 2);
            h.Destroy(h.FirstInstance("obj_victim"));
        });
    ASSERT_TRUE(harness.Boot(WriteGame()));
    EXPECT_EQ(harness.Room(), 0);
    ASSERT_TRUE(harness.RunUntilRoom("rm_stage", 10));
    EXPECT_EQ(harness.Frame(), 3); // the timer's third step asked for it
    EXPECT_EQ(harness.RoomName(), "rm_stage");

    harness.Run(2);
    // The hook ran for the boot's room before frame 1 and for room 1 after frame 3, each time
    // before any step of the room.
    ASSERT_EQ(hooks.size(), 2u);
    EXPECT_EQ(hooks[0].room, 0);
    EXPECT_EQ(hooks[0].frame, 0);
    EXPECT_EQ(hooks[1].room, 1);
    EXPECT_EQ(hooks[1].frame, 3);
    EXPECT_EQ(hooks[1].playerSteps, 0u);
    // What the hook made, destroyed and set is what the room's first step saw.
    EXPECT_EQ(s_seen.spawnedSteps, (std::vector<int64_t>{4, 5}));
    EXPECT_TRUE(s_seen.victimSteps.empty());
    EXPECT_EQ(harness.Get("player", "hp"), GameHarnessValue(7));
    EXPECT_EQ(harness.FirstInstance("obj_victim"), -4);
    EXPECT_NONFATAL_FAILURE(GameHarness::Current()->Create("obj_unknown", 0, 0), "no object named obj_unknown");
    EXPECT_EQ(harness.End(), 0);
}

TEST_F(GameHarnessGame, ARoomThatNeverArrivesFailsTheTestAndTheGameGoesOn)
{
    ASSERT_TRUE(harness.Boot(WriteGame()));
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(GameHarness::Current()->RunUntilRoom(2, 5)),
                            "still waiting for room 2 (rm_never) after 5 frames; the game is in room 1 (rm_stage) "
                            "after frame 5");
    // Any condition, with its own words.
    EXPECT_TRUE(harness.RunUntil([] { return s_seen.playerSteps.size() >= 4; }, 5, "four player steps"));
    EXPECT_EQ(harness.Frame(), 7);
    EXPECT_NONFATAL_FAILURE(
        GameHarness::Current()->RunUntil([] { return s_seen.playerSteps.empty(); }, 2, "a step-free player"),
        "still waiting for a step-free player after 2 frames");
    EXPECT_EQ(harness.Frame(), 9);
    EXPECT_NONFATAL_FAILURE(GameHarness::Current()->RunUntilRoom("rm_nowhere", 5), "no room named rm_nowhere");
    EXPECT_TRUE(harness.Running());
    // The harness's own switch makes it arrive.
    ASSERT_TRUE(harness.GotoRoom("rm_never"));
    EXPECT_TRUE(harness.RunUntilRoom(2, 1));
    EXPECT_EQ(harness.Frame(), 10);
    // A game that has ended cannot bring a room; its exit code is the runner's.
    harness.Call("game_end", {3});
    harness.Run(1);
    EXPECT_FALSE(harness.Running());
    EXPECT_NONFATAL_FAILURE(GameHarness::Current()->RunUntilRoom(0, 5), "room 0 (rm_boot) never came: the game ended after frame 11");
    EXPECT_EQ(harness.End(), 3);
}

TEST_F(GameHarnessGame, AKeyOrPadButtonPressedAtAFrameIsHeldForItsFramesAndReleasedAfter)
{
    int32_t pad = harness.PlugPad();
    ASSERT_TRUE(harness.Boot(WriteGame()));
    ASSERT_TRUE(harness.RunUntilRoom(1, 10));
    harness.PressKey(HARNESS_VK_Z, 5);    // one frame
    harness.PressKey(HARNESS_VK_X, 6, 3); // three frames
    harness.PressPadButton(pad, hostinput::PAD_A, 5, 2);
    EXPECT_NONFATAL_FAILURE(GameHarness::Current()->PressKey(HARNESS_VK_Z, 3), "frame 3 ran already");
    EXPECT_NONFATAL_FAILURE(GameHarness::Current()->PlugPad(), "pads are plugged before the boot");
    harness.Run(8);
    struct Want
    {
        int64_t frame;
        int32_t key;
        bool down, pressed, released;
    };
    const Want wanted[] = {
        {5, HARNESS_VK_Z, true, true, false},       {5, HARNESS_PAD_FACE1, true, true, false},
        {6, HARNESS_VK_Z, false, false, true},      {6, HARNESS_VK_X, true, true, false},
        {6, HARNESS_PAD_FACE1, true, false, false}, {7, HARNESS_VK_X, true, false, false},
        {7, HARNESS_PAD_FACE1, false, false, true}, {8, HARNESS_VK_X, true, false, false},
        {9, HARNESS_VK_X, false, false, true},
    };
    ASSERT_EQ(s_seen.keys.size(), std::size(wanted));
    for (size_t i = 0; i < std::size(wanted); ++i)
    {
        const HarnessKeySeen& got = s_seen.keys[i];
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(got.frame, wanted[i].frame);
        EXPECT_EQ(got.key, wanted[i].key);
        EXPECT_EQ(got.down, wanted[i].down);
        EXPECT_EQ(got.pressed, wanted[i].pressed);
        EXPECT_EQ(got.released, wanted[i].released);
    }
}

TEST_F(GameHarnessGame, ATypedKeyGivesItsCharacterToTheWindowsTextIntakeAfterItGoesDown)
{
    struct TypedSeen
    {
        int64_t frame;
        bool zHeld;
        std::string lastChar;
    };
    static std::vector<TypedSeen> typed;
    typed.clear();
    code.SetAction(HARNESS_VICTIM_STEP,
                   [](CInstance* self, CInstance*)
                   {
                       ScriptValue c;
                       ScriptValue_SetKind(&c, ValueKind::Unset);
                       Variable_GetValue(self, Variable_BuiltIn_Find("keyboard_lastchar"), ARRAY_INDEX_NONE, &c);
                       const char* text = ScriptValue_GetStringText(&c);
                       typed.push_back(TypedSeen{HarnessFrame(),
                                                 CallReal("keyboard_check", {Real(HARNESS_VK_Z)}) != 0.0,
                                                 text ? text : "<not a text>"});
                       ScriptValue_Release(&c);
                   });
    ASSERT_TRUE(harness.Boot(WriteGame()));
    ASSERT_TRUE(harness.RunUntilRoom(1, 10));
    harness.TypeKey(HARNESS_VK_Z, 'z', 5, 2);
    harness.TypeKey(HARNESS_VK_X, 0xE9, 8); // é
    EXPECT_NONFATAL_FAILURE(GameHarness::Current()->TypeKey(HARNESS_VK_Z, 'z', 3), "frame 3 ran already");
    harness.Run(6);
    struct Want
    {
        int64_t frame;
        bool zHeld;
        const char* lastChar;
    };
    const Want wanted[] = {{4, false, ""},    {5, true, "z"},  {6, true, "z"},
                           {7, false, "z"},   {8, false, "\xC3\xA9"}, {9, false, "\xC3\xA9"}};
    ASSERT_EQ(typed.size(), std::size(wanted));
    for (size_t i = 0; i < std::size(wanted); ++i)
    {
        SCOPED_TRACE("frame " + std::to_string(wanted[i].frame));
        EXPECT_EQ(typed[i].frame, wanted[i].frame);
        EXPECT_EQ(typed[i].zHeld, wanted[i].zHeld);
        EXPECT_EQ(typed[i].lastChar, wanted[i].lastChar);
    }
}

TEST_F(GameHarnessGame, KeysAndTheMouseComeThroughTheWindowProcedure)
{
    struct Seen
    {
        int64_t frame;
        bool ctrl, leftCtrl, left;
        double mouseX;
    };
    static std::vector<Seen> seen;
    seen.clear();
    code.SetAction(HARNESS_VICTIM_STEP,
                   [](CInstance*, CInstance*)
                   {
                       seen.push_back(Seen{HarnessFrame(), CallReal("keyboard_check", {Real(0x11)}) != 0.0,
                                           CallReal("keyboard_check", {Real(0xA2)}) != 0.0,
                                           CallReal("mouse_check_button", {Real(1)}) != 0.0,
                                           CallReal("window_mouse_get_x", {})});
                   });
    ASSERT_TRUE(harness.Boot(WriteGame()));
    ASSERT_TRUE(harness.RunUntilRoom(1, 10));
    // The window reports Ctrl as its generic code and then its left-hand code.
    harness.PressKey(0x11, 5);
    harness.PressMouse(1, 12, 7, 6);
    harness.Run(3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].frame, 5);
    EXPECT_TRUE(seen[1].ctrl);
    EXPECT_TRUE(seen[1].leftCtrl);
    EXPECT_FALSE(seen[2].leftCtrl);
    EXPECT_TRUE(seen[2].left);
    EXPECT_EQ(seen[2].mouseX, 12);
}

TEST_F(GameHarnessGame, ARestartEndsTheGameAndBootsItAgainOverTheFilesItWrote)
{
    GameHarnessOptions options;
    options.gameFile = WriteGame();
    options.record = {"audio_play_sound"};
    ASSERT_TRUE(harness.Boot(options));
    ASSERT_TRUE(harness.Record("room_goto"));
    ASSERT_TRUE(harness.RunUntilRoom(1, 10));
    EXPECT_EQ(harness.BootFrame(), 0);
    // The game changes its config.ini and writes a file of its own.
    harness.Call("ini_open", {"config.ini"});
    harness.Call("ini_write_real", {"sound", "master_gain", 20});
    harness.Call("ini_close");
    const GameHarnessValue file = harness.Call("file_text_open_write", {"note.txt"});
    harness.Call("file_text_write_string", {file, "kept"});
    harness.Call("file_text_close", {file});
    harness.SetGlobal("stage_number", 3);
    const int64_t before = harness.Frame();
    const size_t gotosBefore = harness.Calls("room_goto").size();
    harness.PressKey(HARNESS_VK_Z, before + 5);

    ASSERT_TRUE(harness.Restart());
    EXPECT_TRUE(harness.Running());
    // A new start: the first room, the globals gone, the frame count going on.
    EXPECT_EQ(harness.Room(), 0);
    EXPECT_EQ(harness.GetGlobal("stage_number"), GameHarnessValue());
    EXPECT_EQ(harness.Frame(), before);
    EXPECT_EQ(harness.BootFrame(), before) << "the new run has taken no frame yet";
    // The files stay; config.ini is the game's, not seeded again.
    EXPECT_EQ(TempFolder::Read(harness.SaveArea() + "note.txt"), "kept");
    harness.Call("ini_open", {"config.ini"});
    EXPECT_EQ(harness.Call("ini_read_real", {"sound", "master_gain", -1}), GameHarnessValue(20));
    harness.Call("ini_close");

    // The fixture's code counts on from the first run: it starts over with the new run.
    s_seen = HarnessSeen{};
    s_seen.playFrame = before + 6;
    ASSERT_TRUE(harness.RunUntilRoom(1, 10));
    harness.Run(4);
    EXPECT_EQ(harness.BootFrame(), before);
    // The timer of the new run went to room 1 again, recorded as before the restart.
    EXPECT_EQ(harness.Calls("room_goto").size(), gotosBefore + 1);
    EXPECT_EQ(harness.Calls("audio_play_sound").size(), 1u);
    // The key planned before the restart came in its frame.
    ASSERT_FALSE(s_seen.keys.empty());
    EXPECT_EQ(s_seen.keys[0].frame, before + 5);
    EXPECT_EQ(s_seen.keys[0].key, HARNESS_VK_Z);
    EXPECT_TRUE(s_seen.keys[0].pressed);
    EXPECT_EQ(harness.End(), 0);
}

// A game that has ended has nothing left for an early exit to free: gamepad slots made after it
// are still there when the process is asked to end.
TEST_F(GameHarnessGame, AfterTheGameEndsAnExitFreesNothingMadeSince)
{
    ASSERT_TRUE(harness.Boot(WriteGame()));
    ASSERT_TRUE(harness.RunUntilRoom(1, 10));
    EXPECT_EQ(harness.End(), 0);
    Gamepad_SetCount(2);
    ExitRecorder exits;
    OS_ExitProcess(0);
    EXPECT_TRUE(exits.Exited());
    EXPECT_EQ(Gamepad_SlotCount(), 2);
    Gamepad_ResetState();
}

TEST(GameHarnessRestart, WithoutABootNothingRestarts)
{
    GameHarness harness;
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(GameHarness::Current()->Restart()), "no game was booted");
}

TEST_F(GameHarnessGame, VariablesOfTheFirstInstanceAndTheGlobalsAndScriptsByName)
{
    ASSERT_TRUE(harness.Boot(WriteGame()));
    ASSERT_TRUE(harness.RunUntilRoom(1, 10));
    EXPECT_EQ(harness.Get("player", "x"), GameHarnessValue(720));
    EXPECT_EQ(harness.Get("player", "y"), GameHarnessValue(991));
    harness.Set("player", "x", 100.5);
    harness.Set("player", "label", "hero");
    EXPECT_EQ(harness.Get("player", "x"), GameHarnessValue(100.5));
    EXPECT_EQ(harness.Get("player", "label"), GameHarnessValue("hero"));
    harness.SetGlobal("stage_number", 3);
    harness.SetGlobal("stage_name", "harbour");
    EXPECT_EQ(harness.GetGlobal("stage_number"), GameHarnessValue(3));
    EXPECT_EQ(harness.GetGlobal("stage_name"), GameHarnessValue("harbour"));

    // The game's script runs with the arguments (the test script answers its argument count).
    code.ClearCalls();
    EXPECT_EQ(harness.Call("scr_sum", {7, 8, 9}), GameHarnessValue(3));
    ASSERT_EQ(code.Calls().size(), 1u);
    EXPECT_EQ(code.Calls()[0].function, HARNESS_SUM_SCRIPT);
    EXPECT_EQ(code.Calls()[0].firstArgument, 7.0);
    // On an instance, the script's self is that instance.
    code.ClearCalls();
    harness.Call("scr_sum", {}, "player");
    ASSERT_EQ(code.Calls().size(), 1u);
    EXPECT_EQ(code.Calls()[0].self->id, harness.FirstInstance("player"));

    EXPECT_NONFATAL_FAILURE(GameHarness::Current()->Call("scr_missing"), "no script or built-in named scr_missing");
    EXPECT_NONFATAL_FAILURE(GameHarness::Current()->Get("obj_spawned", "x"), "no instance of obj_spawned");
    EXPECT_NONFATAL_FAILURE(GameHarness::Current()->Get("obj_unknown", "x"), "no object named obj_unknown");
}

TEST_F(GameHarnessGame, ARecordedBuiltInSeesArgumentsAndResultAndStillRuns)
{
    s_seen.playFrame = 4; // the first step in room 1
    GameHarnessOptions options;
    options.gameFile = WriteGame();
    options.record = {"audio_play_sound"};
    ASSERT_TRUE(harness.Boot(options));
    ASSERT_TRUE(harness.Record("room_goto")); // recorded from now on
    ASSERT_TRUE(harness.RunUntilRoom(1, 10));
    harness.Run(1);

    std::vector<GameHarnessCall> plays = harness.Calls("audio_play_sound");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].frame, 4);
    EXPECT_EQ(plays[0].args, (std::vector<GameHarnessValue>{0, 10, 0}));
    ASSERT_TRUE(plays[0].result.IsReal());
    EXPECT_GE(plays[0].result.real, 0.0);
    // The real built-in ran: the sound it started is playing.
    EXPECT_EQ(harness.Call("audio_is_playing", {plays[0].result.real}), GameHarnessValue(1));

    std::vector<GameHarnessCall> gotos = harness.Calls("room_goto");
    ASSERT_EQ(gotos.size(), 1u);
    EXPECT_EQ(gotos[0].frame, 3);
    EXPECT_EQ(gotos[0].args, (std::vector<GameHarnessValue>{1}));
    EXPECT_NONFATAL_FAILURE(GameHarness::Current()->Record("no_such_builtin"), "no built-in is named");
}

TEST_F(GameHarnessGame, TheSaveAreaHoldsTheSeededConfigThatTheGameReads)
{
    ASSERT_TRUE(harness.Boot(WriteGame()));
    EXPECT_EQ(harness.SaveArea(), harness.Folder() + "/data/HarnessGame/");
    EXPECT_EQ(TempFolder::Read(harness.SaveArea() + "config.ini"),
              "[sound]\r\nmaster_gain=\"50.000000\"\r\nvsync=\"0.000000\"\r\nwindoww=\"0.000000\"\r\n"
              "language=\"2.000000\"\r\n[gamepad]\r\nvibrate=\"1.000000\"\r\n");
    harness.Call("ini_open", {"config.ini"});
    EXPECT_EQ(harness.Call("ini_read_real", {"sound", "master_gain", -1}), GameHarnessValue(50));
    EXPECT_EQ(harness.Call("ini_read_real", {"sound", "language", -1}), GameHarnessValue(2));
    EXPECT_EQ(harness.Call("ini_read_real", {"gamepad", "vibrate", -1}), GameHarnessValue(1));
    harness.Call("ini_close");
}

TEST_F(GameHarnessGame, ARuntimeErrorOfTheGameFailsTheTestWithItsText)
{
    s_seen.errorFrame = 4;
    ASSERT_TRUE(harness.Boot(WriteGame()));
    EXPECT_NONFATAL_FAILURE(GameHarness::Current()->Run(6), "the game reported an error in frame 4");
    EXPECT_NE(harness.Output().find("no function with index -1"), std::string::npos) << harness.Output();
}

TEST_F(GameHarnessGame, AGameCallingBuiltInsThatNothingRegistersIsNotBooted)
{
    static BuiltinCallSlot drawn{"draw_rectangle", -1};
    static BuiltinCallSlot missing{"harness_missing_builtin", -1};
    static BuiltinCallSlot also{"harness_other_missing", -1};
    static BuiltinCallSlot* const slots[] = {&drawn, &missing, &also, nullptr};
    data.reset();
    data.emplace(nullptr, slots);
    static std::string path;
    path = WriteGame();
    EXPECT_NONFATAL_FAILURE(GameHarness::Current()->Boot(path),
                            "calls 2 built-in(s) that no registration provides: harness_missing_builtin, "
                            "harness_other_missing");
    EXPECT_FALSE(harness.Running());
    EXPECT_TRUE(s_seen.playerSteps.empty());
}

TEST(GameHarnessBoot, AFileTheRunnerRefusesFailsTheBootWithoutEndingTheProcess)
{
    TestCode code;
    TestGameData data;
    struct Case
    {
        bool written; // false: no file at the path
        const char* message;
    };
    const Case cases[] = {{true, "does not match this runner"}, {false, "Unable to find game!!"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        GameHarness harness;
        std::string path = harness.Folder() + "/game/data.win";
        if (c.written)
        {
            GameDataDescription d = TestGameData::Describe();
            d.codes[0].name = "renamed_code";
            d.general.roomOrder = {0};
            GDRoom room;
            room.name = "rm_only";
            room.recordFormat = 0;
            d.rooms = {room};
            std::vector<uint8_t> image = GameData_Write(d);
            TempFolder::Write(path, std::string(image.begin(), image.end()));
        }
        EXPECT_NONFATAL_FAILURE(harness.Boot(path), c.message);
        EXPECT_FALSE(harness.Running());
        EXPECT_EQ(harness.Run(3), 0);
        EXPECT_EQ(harness.End(), 1);
    }
}

TEST_F(GameHarnessGame, TheFrameIsSavedAsPngAndMatchesTheCommittedPicture)
{
    if (!hostwin::VideoInit()) GTEST_SKIP() << "no video subsystem";
    hostwin::VideoQuit();
    GameHarnessOptions options;
    options.gameFile = WriteGame();
    options.picture = true;
    ASSERT_TRUE(harness.Boot(options));
    ASSERT_TRUE(harness.RunUntilRoom(1, 10));
    harness.Run(1);
    std::string shot = harness.Folder() + "/stage.png";
    ASSERT_TRUE(harness.SavePng(shot));
    const std::string expected = std::string(PONDREL_SOURCE_DIR) + "/tests/game/GameHarness_stage.png";
    EXPECT_TRUE(harness.FrameMatches(expected));
    EXPECT_TRUE(GameHarness::PngMatches(shot, expected));
    // A frame of another room does not match.
    ASSERT_TRUE(harness.GotoRoom(2));
    harness.Run(2);
    std::string other = harness.Folder() + "/never.png";
    ASSERT_TRUE(harness.SavePng(other));
    EXPECT_FALSE(GameHarness::PngMatches(other, expected));
}

// The game library's own compiled code, installed as the runner installs it: a file made from
// its lists boots with every built-in slot bound, and its scripts and objects answer by name.
TEST(GameHarnessLibrary, AFileOfTheGameLibraryBootsBoundAndAnswersByName)
{
    GameHarness harness;
    GameDataDescription d = GameLibraryLoad::Describe();
    d.general.projectName = "HarnessLibrary";
    d.general.width = 64;
    d.general.height = 48;
    d.general.roomOrder = {0};
    d.scripts = {{true, "sin360", CODE_psl_Script_sin360}};
    const int32_t player = GameLibraryLoad::PlacedIndex(OBJ_player);
    GDRoom room;
    room.name = "rm_library";
    room.recordFormat = 0;
    GDRoomInstance placed;
    placed.object = player;
    placed.x = 720;
    placed.y = 991;
    placed.id = 100001;
    room.instances = {placed};
    d.rooms = {room};
    std::vector<uint8_t> image = GameData_Write(d);
    GameHarnessOptions options;
    options.gameFile = harness.Folder() + "/game/data.win";
    options.install = Game_Install;
    TempFolder::Write(options.gameFile, std::string(image.begin(), image.end()));

    ASSERT_TRUE(harness.Boot(options));
    EXPECT_TRUE(GameHarness::UnboundSlots().empty());
    EXPECT_EQ(harness.ObjectIndex("player"), player);
    EXPECT_EQ(harness.Get("player", "x"), GameHarnessValue(720));
    EXPECT_EQ(harness.Get("player", "y"), GameHarnessValue(991));
    GameHarnessValue sine = harness.Call("sin360", {90});
    ASSERT_TRUE(sine.IsReal());
    EXPECT_NEAR(sine.real, 1.0, 1e-9);
    EXPECT_EQ(harness.Run(3), 3);
    EXPECT_EQ(harness.End(), 0);
}

// The runner with the game library installed, as the runner executable has it, on a file
// whose code is bytecode: its variables go by the names of its own variable chunk, not by
// the compiled code's (whose first global is another name).
TEST(GameHarnessLibrary, ABytecodeFileKeepsItsOwnVariableNamesBesideTheGameLibrary)
{
    const std::string source = ".code glob_init\n"
                               ".globalinit\n"
                               "    push.i 41\n"
                               "    pop.v.i $seen$ global\n"
                               ".code obj_probe_Create_0\n"
                               "    push.i 3\n"
                               "    pop.v.i $hp$\n"
                               ".code obj_probe_Step_0\n"
                               "    push.v $hp$\n"
                               "    pop.v.v $copied$ global\n"
                               ".code obj_fault_Create_0\n"
                               "    push.v $never$ global\n"
                               "    pop.v.v $hp$\n";
    GameDataDescription d;
    std::string error;
    ASSERT_TRUE(Asm_Assemble(source, &d, &error)) << error;
    d.general.projectName = "BytecodeNames";
    d.general.width = 32;
    d.general.height = 32;
    d.general.roomOrder = {0};
    GDObject probe, fault;
    probe.name = "obj_probe";
    probe.events = {GDEvent{0, 0, {Asm_CodeIndex(d, "obj_probe_Create_0")}},
                    GDEvent{3, 0, {Asm_CodeIndex(d, "obj_probe_Step_0")}}};
    fault.name = "obj_fault";
    fault.events = {GDEvent{0, 0, {Asm_CodeIndex(d, "obj_fault_Create_0")}}};
    d.objects = {probe, fault};
    GDRoom room;
    room.name = "rm_names";
    room.recordFormat = 0;
    GDRoomInstance placed;
    placed.object = 0;
    placed.id = 100001;
    room.instances = {placed};
    d.rooms = {room};

    GameHarness harness;
    GameHarnessOptions options;
    options.gameFile = harness.Folder() + "/game/data.win";
    options.install = Game_Install;
    options.gameErrorsFail = false;
    std::vector<uint8_t> image = GameData_Write(d);
    TempFolder::Write(options.gameFile, std::string(image.begin(), image.end()));
    ASSERT_TRUE(harness.Boot(options));

    EXPECT_EQ(harness.Call("variable_global_exists", {"seen"}), GameHarnessValue(1));
    EXPECT_EQ(harness.GetGlobal("seen"), GameHarnessValue(41));
    EXPECT_EQ(harness.Call("variable_global_exists", {"Player_ID"}), GameHarnessValue(0));
    EXPECT_EQ(harness.Get("obj_probe", "hp"), GameHarnessValue(3));
    // variable_instance_set by name reaches the slot that the bytecode reads.
    harness.Set("obj_probe", "hp", 7);
    harness.Run(1);
    EXPECT_EQ(harness.GetGlobal("copied"), GameHarnessValue(7));

    // Reading a global that was never set names it.
    harness.Create("obj_fault", 0, 0);
    const std::string& output = harness.Output();
    size_t at = output.find("not set before reading");
    ASSERT_NE(at, std::string::npos) << output;
    EXPECT_EQ(output.find("not set before reading", at + 1), std::string::npos) << output;
    EXPECT_NE(output.find(".never("), std::string::npos) << output;
    EXPECT_EQ(output.find("Player_ID"), std::string::npos) << output;
}

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The stand-in's quick-test profile bound to the game library, its frames drawn.
GameHarnessOptions StandinQuickTestPicture()
{
    GameHarnessOptions options;
    options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/quick-test/data.win";
    options.install = Game_Install;
    options.picture = true;
    return options;
}
} // namespace

// The stand-in's quick-test profile in the harness: it boots bound to the game library into its
// boot room with the save area seeded, its objects sit at the game's indices, the loader room
// leaves for the test stage (room 15) on its first drawn frame, and the stage draws the
// committed picture with the player at its place.
TEST(GameHarnessStandin, TheQuickTestProfileBootsAndDrawsTheTestStage)
{
    if (!hostwin::VideoInit()) GTEST_SKIP() << "no video subsystem";
    hostwin::VideoQuit();
    GameHarness harness;
    ASSERT_TRUE(harness.Boot(StandinQuickTestPicture()));
    EXPECT_EQ(harness.RoomName(), "boot_quick");
    EXPECT_EQ(harness.SaveArea(), harness.Folder() + "/data/MorvaneQuillfen/");
    const std::pair<const char*, int32_t> objects[] = {
        {"on_game", 0},   {"collision_load", 1}, {"input_task", 2},   {"player", 7},      {"tap", 217},
        {"scroll", 227}, {"logo_system", 392},  {"QVitem_0_00", 327}, {"stage_task", 413},
    };
    for (const auto& [name, index] : objects)
        EXPECT_EQ(harness.ObjectIndex(name), index) << name;

    ASSERT_TRUE(harness.RunUntilRoom("test_stage", 120));
    harness.Run(1);
    EXPECT_EQ(harness.Get("player", "x"), GameHarnessValue(720));
    EXPECT_EQ(harness.Get("player", "y"), GameHarnessValue(991));
    EXPECT_TRUE(harness.FrameMatches(std::string(PONDREL_SOURCE_DIR) + "/tests/game/GameHarness_standin_test_stage.png"));
    EXPECT_EQ(harness.End(), 0);
}

// The quick-test profile restarted: the game library's code is bound again, the new run boots
// into the boot room and reaches the test stage again, reading the config.ini the first run
// left.
TEST(GameHarnessStandin, TheQuickTestProfileRestartsOverTheConfigItLeft)
{
    GameHarness harness;
    GameHarnessOptions options;
    options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/quick-test/data.win";
    options.install = Game_Install;
    ASSERT_TRUE(harness.Boot(options));
    ASSERT_TRUE(harness.RunUntilRoom("test_stage", 120));
    harness.Call("ini_open", {"config.ini"});
    harness.Call("ini_write_real", {"sound", "master_gain", 30});
    harness.Call("ini_close");

    ASSERT_TRUE(harness.Restart());
    EXPECT_EQ(harness.RoomName(), "boot_quick");
    ASSERT_TRUE(harness.RunUntilRoom("test_stage", 120));
    EXPECT_EQ(harness.GetGlobal("sound"), GameHarnessValue(30));
    EXPECT_EQ(harness.Get("player", "x"), GameHarnessValue(720));
    EXPECT_EQ(harness.End(), 0);
}

// Stage 01's room from the quick-test profile: under the veil at its start, and once its
// 20-step fade has cleared it draws the room around the player's start, its design-mark
// layers hidden.
TEST(GameHarnessStandin, StageOneDrawsItsRoomOnceTheFadeHasCleared)
{
    if (!hostwin::VideoInit()) GTEST_SKIP() << "no video subsystem";
    hostwin::VideoQuit();
    GameHarness harness;
    ASSERT_TRUE(harness.Boot(StandinQuickTestPicture()));
    ASSERT_TRUE(harness.RunUntilRoom("test_stage", 120));
    ASSERT_TRUE(harness.GotoRoom("stage01"));
    ASSERT_TRUE(harness.RunUntilRoom("stage01", 5));
    harness.Run(1);
    EXPECT_EQ(harness.Get("stage_task", "blackcount"), GameHarnessValue(95));
    harness.Run(20);
    const std::string picture = std::string(PONDREL_SOURCE_DIR) + "/tests/game/GameHarness_standin_room6.png";
    EXPECT_EQ(harness.Get("stage_task", "blackcount"), GameHarnessValue(0));
    EXPECT_EQ(harness.Get("player", "x"), GameHarnessValue(704));
    EXPECT_EQ(harness.Get("player", "y"), GameHarnessValue(1695));
    EXPECT_TRUE(harness.FrameMatches(picture));
    EXPECT_EQ(harness.End(), 0);
}
#endif
