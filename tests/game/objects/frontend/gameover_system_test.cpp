// The game over: the player defeated on the test stage through contact damage, the stage's
// picture frozen and carried into room 4, darkened under the closing shutter, then the
// captions, the choice between retry and exit, and what each does: a retry reloads the saved
// room (or, with none, starts the progress over in room 5), an exit goes to the title.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "game/runtime/Game_Runtime.h"
#include "tests/support/TestHudStage.h"
#include "tests/support/TestInstanceAccess.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t GAMEOVER_TEST_ROOM = 4;
constexpr int32_t GAMEOVER_TEST_TITLE = 2;
constexpr int32_t GAMEOVER_TEST_START = 5;
constexpr int32_t GAMEOVER_KEY_UP = 38, GAMEOVER_KEY_DOWN = 40, GAMEOVER_KEY_RIGHT = 39,
                  GAMEOVER_KEY_LEFT = 37;
constexpr int32_t GAMEOVER_KEY_CONFIRM = 90; // Z
// The steps from the confirmation to the room switch.
constexpr int64_t GAMEOVER_TEST_LEAVE = 23;

// The test stage with everything the rooms place but its enemies; the player is defeated by
// an enemy placed on her, and the game over runs in room 4 with the input object that came
// along from the boot room.
class GameoverStage : public TestInstanceAccess<TestHudStage>
{
  protected:
    void SetUp() override
    {
        onStage = [this] { RemovePlacedEnemies(); };
        BootHud({"audio_play_sound", "instance_create_depth", "surface_create", "surface_free",
                 "draw_surface_stretched", "draw_sprite_stretched", "draw_sprite", "draw_rectangle",
                 "draw_set_alpha", "audio_stop_all"});
    }
    GameHarnessValue Menu(const char* variable) { return harness.Get("gameover_system", variable); }
    // The surface view 0 draws into (-1 the screen).
    static int32_t ViewSurface() { return CurrentRoom ? CurrentRoom->views[0].surfaceId : -99; }
    static GameValue Progress(int32_t entry) { return Game_Element(Game_Global(VAR_save_temp), entry); }
    static GameHarnessValue ProgressSeen(int32_t entry)
    {
        const GameValue value = Progress(entry);
        return GameHarnessValue::From(&value.v);
    }
    static void SetProgress(int32_t entry, const GameValue& value)
    {
        Game_SetElement(Game_Global(VAR_save_temp), entry, value);
    }

    // Saves the current slot where the player stands, as a save point does.
    void SaveSlot()
    {
        const int32_t index = harness.ObjectIndex("player");
        CInstance* player = nullptr;
        for (CInstance* i = RoomInstanceList.first; i && !player; i = i->listNext)
            if (i->IsLive() && i->object_index == index) player = i;
        ASSERT_NE(player, nullptr);
        Game_Script(psl_Script_load_save_data, player, player, 1, Game_Global(VAR_savenumber),
                    PlayerReal("x"), PlayerReal("y"), 0);
    }
    // The player takes a hit she cannot survive from an enemy placed on her and lands defeated.
    void Defeat()
    {
        harness.SetGlobal("hp", 5);
        const double x = PlayerReal("x"), y = PlayerReal("y");
        const int32_t enemy = harness.Create("QVenemy_0_00", x, y - 16);
        ASSERT_NE(enemy, NOONE);
        SetOf(enemy, "invincible", 0);
        SetOf(enemy, "enemy_mp", 0);
        Step();
        harness.Destroy(enemy);
        ASSERT_TRUE(harness.RunUntil([&] { return PlayerReal("destroy") == 1; }, 120, "the defeat"));
    }
    // Defeated, and on in room 4 until the step in which the menu's count reached `onCount`.
    void ReachMenu(double onCount)
    {
        Defeat();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(harness.RunUntilRoom(GAMEOVER_TEST_ROOM, 130));
        ASSERT_TRUE(
            harness.RunUntil([&] { return Menu("this_on").real == 1 && Menu("on_count").real == onCount; },
                             130, "the menu's count"));
    }
    // The keys pressed together in the next step (the input object steps before the menu, so
    // the menu sees the press in that step), which runs.
    void Press(std::initializer_list<int32_t> keys)
    {
        for (int32_t key : keys)
            harness.PressKey(key, harness.Frame() + 1);
        Step();
    }
    // Confirms in the next step and gives that step.
    int64_t Confirm(std::initializer_list<int32_t> alsoKeys = {})
    {
        for (int32_t key : alsoKeys)
            harness.PressKey(key, harness.Frame() + 1);
        Press({GAMEOVER_KEY_CONFIRM});
        EXPECT_EQ(Menu("done").real, 1);
        return harness.Frame();
    }
    // Runs to the step before the room switch and then through it; the room after it.
    int32_t LeaveAfter(int64_t confirmed)
    {
        harness.Run(confirmed + GAMEOVER_TEST_LEAVE - 1 - harness.Frame());
        EXPECT_EQ(harness.Room(), GAMEOVER_TEST_ROOM) << "still in the game-over room one step before";
        Step();
        return harness.Room();
    }
    std::vector<GameHarnessCall> CallsIn(const char* builtin, int64_t frame)
    {
        std::vector<GameHarnessCall> calls;
        for (const GameHarnessCall& call : harness.Calls(builtin))
            if (call.frame == frame) calls.push_back(call);
        return calls;
    }
    // The outline rectangles drawn in the last step (the cursor box).
    std::vector<GameHarnessCall> CursorBoxes()
    {
        std::vector<GameHarnessCall> boxes;
        for (const GameHarnessCall& call : CallsIn("draw_rectangle", harness.Frame()))
            if (call.args.size() == 5 && call.args[4].real == 1) boxes.push_back(call);
        return boxes;
    }
    static std::vector<double> Reals(const GameHarnessCall& call)
    {
        std::vector<double> reals;
        for (const GameHarnessValue& a : call.args)
            reals.push_back(a.real);
        return reals;
    }
};

TEST_F(GameoverStage, TheDefeatFreezesTheStageTakesItIntoRoom4AndDarkensItUnderTheShutter)
{
    Defeat();
    const int32_t capture = harness.FirstInstance("capture_screen");
    ASSERT_NE(capture, NOONE);
    ASSERT_TRUE(harness.RunUntil([&] { return PlayerReal("gameover_count") == 119; }, 200, "count 119"));
    EXPECT_NE(Of(capture, "draw_on"), GameHarnessValue(1));
    EXPECT_EQ(ViewSurface(), -1);
    EXPECT_EQ(Of(capture, "capture_s").real, -1);
    harness.ClearCalls();

    // Count 120: the request; the surface is made and view 0 will draw into it next step.
    Step();
    EXPECT_EQ(Of(capture, "draw_on"), GameHarnessValue(1));
    const std::vector<GameHarnessCall> made = harness.Calls("surface_create");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Reals(made[0]), (std::vector<double>{640, 360}));
    const double surface = Of(capture, "capture_s").real;
    EXPECT_EQ(made[0].result.real, surface);
    EXPECT_EQ(ViewSurface(), surface);
    // Count 121: the room went into the surface, view 0 draws to the screen again, and the GUI
    // shows the frozen picture over the whole screen.
    Step();
    EXPECT_EQ(ViewSurface(), -1);
    const std::vector<GameHarnessCall> shown = CallsIn("draw_surface_stretched", harness.Frame());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Reals(shown[0]), (std::vector<double>{surface, 0, 0, 640, 360}));
    EXPECT_EQ(harness.Room(), STAGE_ROOM);
    // Count 122: the game-over room, the same capture with the same picture.
    Step();
    ASSERT_EQ(harness.Room(), GAMEOVER_TEST_ROOM);
    EXPECT_EQ(harness.FirstInstance("capture_screen"), capture);
    EXPECT_EQ(Of(capture, "capture_s").real, surface);
    EXPECT_EQ(harness.Calls("surface_create").size(), 1u);
    EXPECT_EQ(harness.Call("surface_exists", {surface}).real, 1);
    // The menu refilled health and magic and stopped every sound.
    EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(300));
    EXPECT_EQ(harness.GetGlobal("mp"), GameHarnessValue(300));
    EXPECT_EQ(harness.Calls("audio_stop_all").size(), 1u);

    // Twenty steps: darker by 5 % a step while the halves close in 9 pixels a step.
    harness.ClearCalls();
    for (int k = 1; k <= 20; ++k)
    {
        SCOPED_TRACE("room-4 step " + std::to_string(k));
        if (k == 20)
        {
            EXPECT_EQ(Menu("this_on").real, 0);
        }
        Step();
        const std::vector<GameHarnessCall> halves = CallsIn("draw_sprite_stretched", harness.Frame());
        ASSERT_EQ(halves.size(), 2u);
        EXPECT_EQ(Reals(halves[0]), (std::vector<double>{127, 1, 0, 360.0 - 9 * k, 640, 180}));
        EXPECT_EQ(Reals(halves[1]), (std::vector<double>{127, 0, 0, -180.0 + 9 * k, 640, 180}));
        EXPECT_EQ(CallsIn("draw_surface_stretched", harness.Frame()).size(), 1u);
        bool darkened = false;
        for (const GameHarnessCall& alpha : CallsIn("draw_set_alpha", harness.Frame()))
            darkened = darkened || std::fabs(alpha.args[0].real - 0.05 * k) < 1e-9;
        EXPECT_TRUE(darkened);
        if (k < 20)
        {
            EXPECT_EQ(Of(capture, "shutter_count").real, k);
        }
    }
    // Closed: the menu took over, the capture is gone with its surface, view 0 on the screen.
    EXPECT_EQ(Menu("this_on").real, 1);
    EXPECT_EQ(harness.FirstInstance("capture_screen"), NOONE);
    EXPECT_EQ(FramesWith("surface_free", surface), (std::vector<int64_t>{harness.Frame()}));
    EXPECT_EQ(harness.Call("surface_exists", {surface}).real, 0);
    EXPECT_EQ(ViewSurface(), -1);
    // From the next step the menu draws the closed shutter, unscaled.
    Step();
    std::vector<std::vector<double>> shutter;
    for (const GameHarnessCall& call : CallsIn("draw_sprite", harness.Frame()))
        if (call.args[0].real == 127) shutter.push_back(Reals(call));
    EXPECT_EQ(shutter, (std::vector<std::vector<double>>{{127, 1, 0, 170}, {127, 0, 0, 0}}));
    EXPECT_TRUE(CallsIn("draw_sprite_stretched", harness.Frame()).empty());
}

TEST_F(GameoverStage, WithoutTheMenuTheClosedShutterStaysAndTheSurfaceIsKept)
{
    Defeat();
    ASSERT_TRUE(harness.RunUntilRoom(GAMEOVER_TEST_ROOM, 130));
    harness.Destroy(harness.FirstInstance("gameover_system"));
    const int32_t capture = harness.FirstInstance("capture_screen");
    const double surface = Of(capture, "capture_s").real;
    harness.Run(40);
    ASSERT_EQ(harness.FirstInstance("capture_screen"), capture);
    EXPECT_EQ(Of(capture, "shutter_count").real, 20);
    EXPECT_EQ(harness.Call("surface_exists", {surface}).real, 1);
    EXPECT_TRUE(FramesWith("surface_free", surface).empty());
    const std::vector<GameHarnessCall> halves = CallsIn("draw_sprite_stretched", harness.Frame());
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(Reals(halves[0]), (std::vector<double>{127, 1, 0, 180, 640, 180}));
}

TEST_F(GameoverStage, APictureLostWhileKeptIsTakenAgainInTheSameTwoSteps)
{
    Defeat();
    ASSERT_TRUE(harness.RunUntilRoom(GAMEOVER_TEST_ROOM, 130));
    harness.Run(5);
    const int32_t capture = harness.FirstInstance("capture_screen");
    const double first = Of(capture, "capture_s").real;
    harness.ClearCalls();
    harness.Call("surface_free", {first}); // lost, as a device reset loses it
    Step();
    const std::vector<GameHarnessCall> made = harness.Calls("surface_create");
    ASSERT_EQ(made.size(), 1u);
    const double second = Of(capture, "capture_s").real;
    EXPECT_EQ(made[0].result.real, second);
    EXPECT_EQ(ViewSurface(), second);
    Step();
    EXPECT_EQ(ViewSurface(), -1);
    EXPECT_EQ(harness.Calls("surface_create").size(), 1u);
    EXPECT_EQ(CallsIn("draw_surface_stretched", harness.Frame()).at(0).args[0].real, second);
}

TEST_F(GameoverStage, TheCaptionsComeAtTheirStepsAndTheMenuTakesInputFromStep71)
{
    ReachMenu(0);
    harness.ClearCalls();
    Step();
    ASSERT_EQ(Menu("on_count").real, 1);
    const std::vector<GameHarnessCall> big = CallsIn("instance_create_depth", harness.Frame());
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(Reals(big[0]),
              (std::vector<double>{320, 180, -500, double(harness.ObjectIndex("patapata_anim"))}));
    EXPECT_EQ(harness.Get("patapata_anim", "set_string"), GameHarnessValue("game over"));
    EXPECT_EQ(harness.Get("patapata_anim", "anim_len").real, 50);
    const std::vector<GameHarnessCall> jingle = CallsIn("audio_play_sound", harness.Frame());
    ASSERT_FALSE(jingle.empty());
    EXPECT_EQ(Reals(jingle[0]), (std::vector<double>{22, 10, 0}));

    ASSERT_TRUE(harness.RunUntil([&] { return Menu("on_count").real == 60; }, 60, "step 60"));
    const std::vector<GameHarnessCall> small = CallsIn("instance_create_depth", harness.Frame());
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(Reals(small[0]),
              (std::vector<double>{320, 292, -500, double(harness.ObjectIndex("patapata_anim_s"))}));
    EXPECT_EQ(harness.Get("patapata_anim_s", "set_string"), GameHarnessValue("retry"));
    EXPECT_EQ(harness.Get("patapata_anim_s", "anim_len").real, 0);
    EXPECT_EQ(harness.Get("patapata_anim_s", "anim_speed").real, 1);
    EXPECT_EQ(harness.Get("patapata_anim_s", "sound").real, 0);
    EXPECT_TRUE(FramesWith("audio_play_sound", 116).empty());

    // Step 70: moves and the confirmation are not taken yet, and the selector is not drawn.
    ASSERT_TRUE(harness.RunUntil([&] { return Menu("on_count").real == 69; }, 20, "step 69"));
    Press({GAMEOVER_KEY_RIGHT, GAMEOVER_KEY_CONFIRM});
    EXPECT_EQ(Menu("on_count").real, 70);
    EXPECT_EQ(Menu("select_v").real, 0);
    EXPECT_EQ(Menu("done").real, 0);
    EXPECT_TRUE(FramesWith("audio_play_sound", 116).empty());
    EXPECT_TRUE(FramesWith("audio_play_sound", 112).empty());
    EXPECT_TRUE(CursorBoxes().empty());
    // Step 71: down and up in one step move there and back: the choice stays, 116 twice.
    Press({GAMEOVER_KEY_DOWN, GAMEOVER_KEY_UP});
    EXPECT_EQ(Menu("select_v").real, 0);
    EXPECT_EQ(FramesWith("audio_play_sound", 116), (std::vector<int64_t>{harness.Frame(), harness.Frame()}));
    EXPECT_EQ(harness.Get("patapata_anim_s", "set_string"), GameHarnessValue("retry"));
    const std::vector<GameHarnessCall> box = CursorBoxes();
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(Reals(box[0]), (std::vector<double>{284, 265, 294, 275, 1}));
    std::vector<std::vector<double>> menu;
    for (const GameHarnessCall& call : CallsIn("draw_sprite", harness.Frame()))
        if (call.args[0].real == 131 || call.args[0].real == 676) menu.push_back(Reals(call));
    const double highlight = std::trunc(Menu("anim").real * 0.25);
    EXPECT_EQ(menu, (std::vector<std::vector<double>>{{131, 2, 284, 265}, {676, highlight, 320, 292}}));
}

TEST_F(GameoverStage, TheChoiceWrapsTheCursorEasesAndTheOptionTextFollows)
{
    ReachMenu(70);
    struct Move
    {
        int32_t key;
        double choice;
        const char* text;
    };
    // Up from retry wraps to exit, down from exit wraps to retry; right and left do the same.
    const Move moves[] = {{GAMEOVER_KEY_UP, 1, "exit "},
                          {GAMEOVER_KEY_DOWN, 0, "retry"},
                          {GAMEOVER_KEY_RIGHT, 1, "exit "},
                          {GAMEOVER_KEY_LEFT, 0, "retry"}};
    for (const Move& move : moves)
    {
        SCOPED_TRACE(move.text);
        harness.ClearCalls();
        double offset = Menu("icon_x").real;
        Press({move.key});
        EXPECT_EQ(Menu("select_v").real, move.choice);
        EXPECT_EQ(FramesWith("audio_play_sound", 116).size(), 1u);
        EXPECT_EQ(harness.Get("patapata_anim_s", "set_string"), GameHarnessValue(move.text));
        EXPECT_EQ(harness.Get("patapata_anim_s", "sound").real, 1);
        EXPECT_EQ(Menu("var_temp").real, move.choice);
        // A fifth of the way each step, then exactly on the choice once within a tenth.
        const double target = move.choice * 12;
        for (int step = 0; step < 40; ++step)
        {
            offset += (target - offset) * 0.2;
            if (offset >= target - 0.1 && offset <= target + 0.1) offset = target;
            ASSERT_NEAR(Menu("icon_x").real, offset, 1e-9) << "step " << step;
            const std::vector<GameHarnessCall> box = CursorBoxes();
            ASSERT_EQ(box.size(), 1u);
            EXPECT_NEAR(box[0].args[0].real, 284 + offset, 1e-9);
            if (offset == target) break;
            Step();
        }
        EXPECT_EQ(Menu("icon_x").real, target);
    }
}

TEST_F(GameoverStage, RetryWithASavedRoomReloadsTheSlotMarksItAndGoesBackThere)
{
    harness.SetGlobal("savenumber", 0);
    harness.SetGlobal("gold", 123);
    harness.SetGlobal("experience", 45);
    SaveSlot();
    harness.SetGlobal("gold", 7);
    harness.SetGlobal("experience", 0);
    ReachMenu(70);

    harness.ClearCalls();
    const int64_t confirmed = Confirm();
    EXPECT_EQ(FramesWith("audio_play_sound", 112), (std::vector<int64_t>{confirmed}));
    EXPECT_EQ(Menu("black_fade").real, 5);
    // Once confirmed the cursor stays and the confirm button is silent.
    Press({GAMEOVER_KEY_DOWN});
    Step();
    Press({GAMEOVER_KEY_CONFIRM});
    EXPECT_EQ(Menu("select_v").real, 0);
    EXPECT_EQ(FramesWith("audio_play_sound", 112).size(), 1u);
    EXPECT_TRUE(FramesWith("audio_play_sound", 116).empty());

    harness.Run(confirmed + 18 - harness.Frame());
    EXPECT_EQ(Menu("black_fade").real, 95);
    EXPECT_EQ(harness.GetGlobal("gold"), GameHarnessValue(7));
    Step(); // the fade is black: the slot is read again
    EXPECT_EQ(Menu("black_fade").real, 100);
    EXPECT_EQ(Menu("goto").real, 1);
    EXPECT_EQ(Menu("goto_interval").real, 1);
    EXPECT_EQ(harness.GetGlobal("gold"), GameHarnessValue(123));
    EXPECT_EQ(harness.GetGlobal("experience"), GameHarnessValue(45));
    EXPECT_EQ(harness.GetGlobal("isload"), GameHarnessValue(1));
    EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(300));
    EXPECT_EQ(harness.GetGlobal("mp"), GameHarnessValue(300));
    EXPECT_EQ(harness.GetGlobal("mapchange_pos"), GameHarnessValue(0));
    EXPECT_EQ(ProgressSeen(102), GameHarnessValue(std::to_string(STAGE_ROOM)));
    EXPECT_EQ(ProgressSeen(1000), GameHarnessValue("#"));
    EXPECT_EQ(Progress(240), GameValue(0));

    EXPECT_EQ(LeaveAfter(confirmed), STAGE_ROOM);
    EXPECT_EQ(ProgressSeen(240), GameHarnessValue("1"));
}

TEST_F(GameoverStage, RetryWithoutASavedRoomStartsTheProgressOverInRoom5)
{
    for (const char* name : {"gold", "hpup", "mpup", "experience", "exitem_A", "exitem_B", "exaction",
                             "juel00", "juel03", "juel06", "skill_total", "skilluse"})
        harness.SetGlobal(name, 9);
    SetProgress(7, "1");
    SetProgress(999, "1");
    Game_Global(VAR_extra_array_A) = Game_Array(nullptr, nullptr, 1, 2);
    ASSERT_EQ(Progress(102), GameValue(0)); // nothing saved in this run
    ReachMenu(70);

    const int64_t confirmed = Confirm();
    harness.Run(confirmed + 19 - harness.Frame());
    EXPECT_EQ(Menu("goto").real, 1);
    for (const char* name : {"gold", "hpup", "mpup", "experience", "exitem_A", "exitem_B", "exaction",
                             "juel00", "juel03", "juel06", "skill_total", "skilluse", "mapchange_pos"})
        EXPECT_EQ(harness.GetGlobal(name), GameHarnessValue(0)) << name;
    EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(300));
    EXPECT_EQ(harness.GetGlobal("mp"), GameHarnessValue(300));
    EXPECT_NE(harness.GetGlobal("isload"), GameHarnessValue(1));
    EXPECT_EQ(Game_Call(nullptr, nullptr, FN_array_length_1d, Game_Global(VAR_extra_array_A)), GameValue(0));
    EXPECT_EQ(Game_Call(nullptr, nullptr, FN_array_length_1d, Game_Global(VAR_skill)), GameValue(0));
    for (int32_t entry : {0, 7, 240, 999})
        EXPECT_EQ(Progress(entry), GameValue(0)) << entry;
    EXPECT_EQ(ProgressSeen(1000), GameHarnessValue("#"));

    EXPECT_EQ(LeaveAfter(confirmed), GAMEOVER_TEST_START);
    EXPECT_EQ(Progress(240), GameValue(0));
}

TEST_F(GameoverStage, ExitChosenInTheStepOfTheConfirmationGoesToTheTitle)
{
    harness.SetGlobal("gold", 9);
    ReachMenu(70);
    // The move comes first, so the confirmation takes the exit.
    const int64_t confirmed = Confirm({GAMEOVER_KEY_DOWN});
    EXPECT_EQ(Menu("select_v").real, 1);
    EXPECT_EQ(harness.Get("patapata_anim_s", "set_string"), GameHarnessValue("exit "));
    EXPECT_EQ(LeaveAfter(confirmed), GAMEOVER_TEST_TITLE);
    EXPECT_EQ(harness.GetGlobal("gold"), GameHarnessValue(9)); // nothing reset
}

TEST_F(GameoverStage, WithoutTheInputObjectTheMenuWaits)
{
    ReachMenu(75);
    harness.Destroy(harness.FirstInstance("input_task"));
    Press({GAMEOVER_KEY_DOWN, GAMEOVER_KEY_CONFIRM});
    harness.Run(60);
    EXPECT_EQ(Menu("select_v").real, 0);
    EXPECT_EQ(Menu("done").real, 0);
    EXPECT_EQ(Menu("black_fade").real, 0);
    EXPECT_EQ(harness.Room(), GAMEOVER_TEST_ROOM);
}

TEST_F(GameoverStage, TheChineseEditionHasItsOwnTextsShutterAndSelector)
{
    harness.SetGlobal("steam_china", 1);
    Defeat();
    ASSERT_TRUE(harness.RunUntilRoom(GAMEOVER_TEST_ROOM, 130));
    Step();
    const std::vector<GameHarnessCall> halves = CallsIn("draw_sprite_stretched", harness.Frame());
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(halves[0].args[0].real, 128);
    EXPECT_EQ(halves[1].args[0].real, 128);
    ASSERT_TRUE(harness.RunUntil([&] { return Menu("on_count").real == 70; }, 100, "step 70"));
    EXPECT_EQ(harness.Get("patapata_anim", "set_string"), GameHarnessValue("游戏结束"));
    EXPECT_EQ(harness.Get("patapata_anim_s", "set_string"), GameHarnessValue("重试"));
    Press({GAMEOVER_KEY_DOWN});
    EXPECT_EQ(harness.Get("patapata_anim_s", "set_string"), GameHarnessValue("离开"));
    std::vector<std::vector<double>> drawn;
    for (const GameHarnessCall& call : CallsIn("draw_sprite", harness.Frame()))
        if (call.args[0].real == 128 || call.args[0].real == 131) drawn.push_back(Reals(call));
    EXPECT_EQ(drawn,
              (std::vector<std::vector<double>>{{128, 1, 0, 170}, {128, 0, 0, 0}, {131, 2, 309, 259}}));
    const std::vector<GameHarnessCall> box = CursorBoxes();
    ASSERT_EQ(box.size(), 1u);
    const double offset = Menu("icon_x").real;
    EXPECT_EQ(Reals(box[0]), (std::vector<double>{309 + offset, 259, 319 + offset, 269, 1}));
    harness.SetGlobal("steam_china", 0);
}

// A record whose room entry names no room of the game counts as holding none: the retry
// starts over in room 5 rather than ending the game in the room switch.
struct GameoverNoRoomCase
{
    const char* name;
    GameHarnessValue room;
};
class GameoverNoRoom : public GameoverStage, public ::testing::WithParamInterface<GameoverNoRoomCase>
{
};

TEST_P(GameoverNoRoom, RetryStartsOverInRoom5)
{
    harness.SetGlobal("gold", 9);
    GameValue room;
    GetParam().room.MakeInto(&room.v);
    SetProgress(102, room);
    ReachMenu(70);
    const int64_t confirmed = Confirm();
    EXPECT_EQ(LeaveAfter(confirmed), GAMEOVER_TEST_START);
    EXPECT_EQ(harness.GetGlobal("gold"), GameHarnessValue(0));
    EXPECT_NE(harness.GetGlobal("isload"), GameHarnessValue(1));
    EXPECT_EQ(Progress(240), GameValue(0));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, GameoverNoRoom,
    ::testing::Values(GameoverNoRoomCase{"NoSuchRoom", "99"}, GameoverNoRoomCase{"NotANumber", "stage01"},
                      GameoverNoRoomCase{"NumberOfNoRoom", 99.0}, GameoverNoRoomCase{"Hash", "#"}),
    [](const ::testing::TestParamInfo<GameoverNoRoomCase>& info) { return info.param.name; });
} // namespace
#endif
