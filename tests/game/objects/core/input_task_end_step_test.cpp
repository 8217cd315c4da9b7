// The input object's End Step in the stand-in game booted over the fake store client: the
// queued achievements asked for one at a time and the last one granted, the overlay's
// screenshot requests saved and sent, and the console rumble played on the pad in use.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/steam/steam_fake.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestFrontEnd.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
// The store application id the booted copy of the game carries.
constexpr uint32_t END_STEP_STORE_ID = 4810;

std::string EndStepId(int number)
{
    return std::string("morvane_") + (number < 10 ? "0" : "") + std::to_string(number);
}

class InputEndStep : public TestFrontEnd
{
  protected:
    // The game over the fake store (or without it), the built-ins recorded from the boot on,
    // standing in the title room with the input object made.
    void BootEndStep(bool store, const std::vector<std::string>& record, bool picture = false)
    {
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/game/data.win";
        options.install = Game_Install;
        options.record = record;
        options.picture = picture;
        options.storeAppId = store ? END_STEP_STORE_ID : 0;
        ASSERT_TRUE(harness.Boot(options));
        EnterRoom(ROOM_TITLE);
        if (store)
        {
            ASSERT_NE(harness.Store(), nullptr);
            ASSERT_EQ(harness.GetGlobal("steam_api"), GameHarnessValue(1)) << "the store runs for the game";
        }
    }
    // An id queued as the game's events queue them.
    void Queue(const std::string& id)
    {
        CInstance* input = Instance("input_task");
        ASSERT_NE(input, nullptr);
        Game_Script(psl_Script_ach_send, input, input, id.c_str());
    }
    // The ids asked for (read) and granted (set) in each frame, in call order.
    struct EndStepFrameCalls
    {
        std::vector<std::string> read, set;
    };
    std::map<int64_t, EndStepFrameCalls> AchievementCalls()
    {
        std::map<int64_t, EndStepFrameCalls> frames;
        for (const GameHarnessCall& call : harness.Calls())
        {
            if (call.name == "steam_get_achievement") frames[call.frame].read.push_back(call.args.at(0).text);
            if (call.name == "steam_set_achievement") frames[call.frame].set.push_back(call.args.at(0).text);
        }
        return frames;
    }
    void Hold(int first, int last)
    {
        for (int n = first; n <= last; ++n)
            harness.Store()->achievements[EndStepId(n)] = true;
    }
};

// The check of the 21 achievements that every drop makes, in number order.
std::vector<std::string> EndStepHeldCheck()
{
    std::vector<std::string> ids;
    for (int n = 1; n <= 21; ++n)
        ids.push_back(EndStepId(n));
    return ids;
}
} // namespace

TEST_F(InputEndStep, QueuedIdsAreAskedForSixtyStepsEachOldestFirstAndAHeldOneIsOnlyRead)
{
    BootEndStep(true, {"steam_get_achievement", "steam_set_achievement"});
    Hold(3, 3);
    Queue(EndStepId(1));
    Queue(EndStepId(3));
    Queue(EndStepId(5));
    ASSERT_EQ(Real("input_task", "ach_len"), 3);
    harness.ClearCalls();
    const int64_t start = harness.Frame();
    Step(200);
    const std::map<int64_t, EndStepFrameCalls> frames = AchievementCalls();

    // Step k of the queue is frame start + k; each id has its 60 steps.
    struct Turn
    {
        int first, last;
        std::string id;
        bool granted; // set in its first step (the store then holds it)
    };
    const Turn turns[] = {
        {1, 60, EndStepId(1), true}, {61, 120, EndStepId(3), false}, {121, 180, EndStepId(5), true}};
    for (const Turn& turn : turns)
        for (int k = turn.first; k <= turn.last; ++k)
        {
            SCOPED_TRACE("step " + std::to_string(k));
            ASSERT_EQ(frames.count(start + k), 1u);
            const EndStepFrameCalls& calls = frames.at(start + k);
            std::vector<std::string> read = {turn.id};
            // The drop in the last step counts the held ones; none of the checks finds all 21.
            if (k == turn.last)
                for (const std::string& id : EndStepHeldCheck())
                    read.push_back(id);
            EXPECT_EQ(calls.read, read);
            const std::vector<std::string> set = turn.granted && k == turn.first
                                                     ? std::vector<std::string>{turn.id}
                                                     : std::vector<std::string>{};
            EXPECT_EQ(calls.set, set);
        }
    for (int64_t f = start + 181; f <= start + 200; ++f)
        EXPECT_EQ(frames.count(f), 0u) << "the queue is idle from step 181, frame " << f;
    EXPECT_EQ(Real("input_task", "ach_len"), 0);
    EXPECT_EQ(Real("input_task", "ach_count"), 0);
    EXPECT_TRUE(harness.Store()->achievements[EndStepId(1)]);
    EXPECT_TRUE(harness.Store()->achievements[EndStepId(5)]);
}

TEST_F(InputEndStep, TheLastAchievementIsGrantedAtADropOnlyWhenTheOther21AreHeld)
{
    BootEndStep(true, {"steam_set_achievement"});
    Hold(1, 19);
    Hold(21, 21);
    // In turn: a held id with "morvane_20" missing, then the missing one itself.
    struct Case
    {
        const char* what;
        int queued;
        bool last;
    };
    const Case cases[] = {
        {"one of the 21 is missing", 2, false},
        {"the queued one completes the set", 20, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Queue(EndStepId(c.queued));
        harness.ClearCalls();
        const int64_t start = harness.Frame();
        Step(59);
        for (const GameHarnessCall& call : harness.Calls("steam_set_achievement"))
            EXPECT_NE(call.args.at(0).text, "morvane_22") << "before the drop, step " << call.frame - start;
        Step();
        std::vector<std::string> atDrop;
        for (const GameHarnessCall& call : harness.Calls("steam_set_achievement"))
            if (call.frame == start + 60) atDrop.push_back(call.args.at(0).text);
        EXPECT_EQ(atDrop, c.last ? std::vector<std::string>{"morvane_22"} : std::vector<std::string>{});
        EXPECT_EQ(harness.Store()->achievements["morvane_22"], c.last);
        EXPECT_EQ(Real("input_task", "ach_len"), 0);
    }
}

TEST_F(InputEndStep, APendingCountNeverReadsPastTheStoredIds)
{
    BootEndStep(true, {"steam_get_achievement"});
    // Seven ids queued: the queue keeps six, the oldest one is written over, the count stops
    // at six.
    for (int n = 1; n <= 7; ++n)
        Queue(EndStepId(n));
    EXPECT_EQ(Real("input_task", "ach_len"), 6);
    harness.ClearCalls();
    int64_t start = harness.Frame();
    Step(360);
    std::map<int64_t, EndStepFrameCalls> frames = AchievementCalls();
    for (int turn = 0; turn < 6; ++turn)
    {
        SCOPED_TRACE("turn " + std::to_string(turn));
        ASSERT_EQ(frames.count(start + 1 + 60 * turn), 1u);
        EXPECT_EQ(frames.at(start + 1 + 60 * turn).read, std::vector<std::string>{EndStepId(2 + turn)});
    }
    EXPECT_EQ(Real("input_task", "ach_len"), 0);

    // A count that stands above the six stored ids: its steps run and drop it, asking for
    // nothing until the count is within the queue, whose oldest entry is then asked for.
    harness.Set("input_task", "ach_len", 8);
    harness.ClearCalls();
    start = harness.Frame();
    Step(180);
    frames = AchievementCalls();
    for (int k = 1; k <= 180; ++k)
    {
        std::vector<std::string> read;
        if (k > 120) read.push_back(EndStepId(2));
        if (k % 60 == 0)
            for (const std::string& id : EndStepHeldCheck())
                read.push_back(id);
        EXPECT_EQ(frames[start + k].read, read) << "step " << k;
    }
    EXPECT_EQ(Real("input_task", "ach_len"), 5);
}

TEST_F(InputEndStep, AScreenshotRequestSavesTheScreenAndSendsItWithTheWindowSize)
{
    BootEndStep(true, {"screen_save", "steam_send_screenshot", "window_get_width", "window_get_height"},
                true);
    Step(2);
    EXPECT_TRUE(harness.Calls("screen_save").empty()) << "nothing asked yet";
    // Two in one run, then the first of a new run, which numbers from 0 again.
    struct Case
    {
        int number;
        bool restartFirst;
        size_t sentSoFar;
    };
    const Case cases[] = {{0, false, 1}, {1, false, 2}, {0, true, 3}};
    for (const Case& c : cases)
    {
        const int shot = c.number;
        SCOPED_TRACE("screenshot " + std::to_string(shot) + (c.restartFirst ? " after a restart" : ""));
        if (c.restartFirst)
        {
            ASSERT_TRUE(harness.Restart());
            EnterRoom(ROOM_TITLE);
            ASSERT_EQ(harness.GetGlobal("steam_api"), GameHarnessValue(1)) << "the store runs again";
        }
        const std::string name = "Snare_The_Vellum_" + std::to_string(shot) + ".png";
        harness.ClearCalls();
        harness.Store()->RequestScreenshot();
        Step(3);
        const std::vector<GameHarnessCall> saves = harness.Calls("screen_save");
        ASSERT_EQ(saves.size(), 1u);
        EXPECT_EQ(saves[0].args, std::vector<GameHarnessValue>{name});
        const double width = harness.Calls("window_get_width").at(0).result.real;
        const double height = harness.Calls("window_get_height").at(0).result.real;
        EXPECT_EQ(width, 640);
        EXPECT_EQ(height, 360);
        const std::vector<GameHarnessCall> sends = harness.Calls("steam_send_screenshot");
        ASSERT_EQ(sends.size(), 1u);
        EXPECT_EQ(sends[0].args, (std::vector<GameHarnessValue>{name, width, height}));
        EXPECT_EQ(sends[0].frame, saves[0].frame);
        EXPECT_EQ(harness.GetGlobal("scrn_num"), GameHarnessValue(shot + 1));
        EXPECT_TRUE(TempFolder::Exists(harness.SaveArea() + name));
        ASSERT_EQ(harness.Store()->screenshots.size(), c.sentSoFar);
        const std::string& sent = harness.Store()->screenshots.back();
        EXPECT_NE(sent.find(name), std::string::npos) << sent;
        EXPECT_NE(sent.find("640x360"), std::string::npos) << sent;
    }
}

TEST_F(InputEndStep, WithoutTheStoreNothingIsPolled)
{
    BootEndStep(false, {"steam_get_achievement", "steam_is_screenshot_requested"});
    EXPECT_EQ(harness.GetGlobal("steam_api"), GameHarnessValue(0));
    harness.Set("input_task", "ach_len", 1);
    Step(5);
    EXPECT_TRUE(harness.Calls("steam_get_achievement").empty());
    EXPECT_TRUE(harness.Calls("steam_is_screenshot_requested").empty());
    EXPECT_EQ(Real("input_task", "ach_count"), 0);
}

TEST_F(InputEndStep, OnTheConsoleARumbleOf20PlaysThirtyStepsOnBothMotors)
{
    BootEndStep(false, {"switch_controller_vibrate_hd"});
    // In turn, each a new request of count 20: off the console, on it with rumble off, with
    // rumble on.
    struct Case
    {
        const char* what;
        int os;
        int vibrate;
        size_t callsPerMotor;
        double shakeAfter; // `swc_shake` after 40 steps
        double focusAfter;
    };
    const Case cases[] = {
        {"desktop: recorded, never played", 0, 1, 0, 1, -1},
        {"console, rumble off", 6, 0, 0, 0, 7},
        {"console, rumble on", 6, 1, 30, 0, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        harness.SetGlobal("OS", c.os);
        harness.SetGlobal("vibrate", c.vibrate);
        CInstance* input = Instance("input_task");
        ASSERT_NE(input, nullptr);
        Game_Script(psl_Script_swc_pad_shake, input, input, 20, 1, 160, 320);
        harness.ClearCalls();
        const int64_t start = harness.Frame();
        Step(29);
        EXPECT_EQ(Real("input_task", "swc_shake"), 1);
        Step(11);
        std::map<double, std::vector<int64_t>> motors;
        for (const GameHarnessCall& call : harness.Calls("switch_controller_vibrate_hd"))
        {
            // The desktop's console stubs answer -1, so every slot seems to move: the last, 7,
            // is the pad in use.
            ASSERT_EQ(call.args.size(), 6u);
            EXPECT_EQ(call.args[0], GameHarnessValue(7));
            EXPECT_EQ(std::vector<GameHarnessValue>(call.args.begin() + 2, call.args.end()),
                      (std::vector<GameHarnessValue>{1, 160, 1, 320}));
            motors[call.args[1].real].push_back(call.frame - start);
        }
        EXPECT_EQ(motors[0].size(), c.callsPerMotor);
        EXPECT_EQ(motors[1].size(), c.callsPerMotor);
        if (c.callsPerMotor > 0)
        {
            EXPECT_EQ(motors[0].front(), 1);
            EXPECT_EQ(motors[0].back(), 30);
        }
        EXPECT_EQ(Real("input_task", "swc_shake"), c.shakeAfter);
        EXPECT_EQ(Real("input_task", "focus_pad"), c.focusAfter);
    }
    harness.SetGlobal("OS", 0);
}
#endif
