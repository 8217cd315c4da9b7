// The platform step services: the achievement queue with its cache file in the save area,
// read at registration and written back at game end, the sender's states, and the pause
// event of a lost foreground.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/Room/Room_Events.h"
#include "Files/Script/Script_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "tests/support/TestCode.h"
#include "tests/support/TestGameData.h"
#include "Files/Function/Tobrin_Functions.h"
#include "Files/Function/Tobrin_Services.h"
#include "Files/Graphics/Graphics_Window.h"
#include "Files/IO/Gamepad_Class.h"
#include "Files/Room/Room_Mainloop.h"
#include "tests/support/TestAsync.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRunner.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallReal;

namespace
{
std::string AchievementRecord(uint32_t kind, const std::string& name, uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((kind >> (8 * i)) & 0xFF);
    bytes += name;
    bytes += '\0';
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

class AchievementCache : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        Tobrin_Functions_Reset();
        Function_Clear();
    }
    std::string CachePath() const { return game.prefix + "playerachievementcache.dat"; }

    GameFolder game{"AchievementGame"};
};

// Kind, the name and its zero, the value: 4 + 4 + 1 + 4 bytes, with no header or count.
TEST_F(AchievementCache, OneFloatEntryIsItsKindNameZeroAndValue)
{
    Tobrin_Functions_Register();
    EXPECT_FALSE(TempFolder::Exists(CachePath())); // no cache file: nothing written at start
    AchievementQueue_WriteCache();
    EXPECT_FALSE(TempFolder::Exists(CachePath())); // nor for an empty queue
    AchievementQueue_Add(2, "abcd", 0x3F800000u);
    const std::string expected("\x02\x00\x00\x00"
                               "abcd\x00"
                               "\x00\x00\x80\x3F",
                               13);
    EXPECT_EQ(TempFolder::Read(CachePath()), expected);
    EXPECT_FALSE(AchievementQueue_Changed());
}

TEST_F(AchievementCache, MalformedFilesKeepTheWholeRecordsBeforeTheDamage)
{
    const std::string good = AchievementRecord(1, "score", 42) + AchievementRecord(3, "", 0x3F000000u);
    struct Case
    {
        const char* what;
        std::string bytes;
        int32_t entries;
    };
    const Case cases[] = {
        {"whole", good, 2},
        {"empty", "", 0},
        {"kind cut short", good + "\x01\x00", 2},
        {"name without its zero", good + std::string("\x02\x00\x00\x00nam", 7), 2},
        {"value cut short", good + std::string("\x02\x00\x00\x00n\x00\x01\x02", 8), 2},
    };
    for (const Case& c : cases)
    {
        TempFolder::Write(CachePath(), c.bytes);
        Tobrin_Functions_Register();
        EXPECT_EQ(AchievementQueue_Count(), c.entries) << c.what;
        if (c.entries > 0)
        {
            EXPECT_EQ(TempFolder::Read(CachePath()), good) << c.what;
            EXPECT_EQ(AchievementQueue_Head()->name, "score") << c.what;
        }
        Tobrin_Functions_Reset();
        Function_Clear();
    }
}

TEST_F(AchievementCache, TheQueueNeverHoldsMoreThan2049Entries)
{
    std::string bytes;
    for (int i = 0; i < 2100; ++i)
        bytes += AchievementRecord(1, "a", static_cast<uint32_t>(i));
    TempFolder::Write(CachePath(), bytes);
    Tobrin_Functions_Register();
    EXPECT_EQ(AchievementQueue_Count(), 2049);
    AchievementQueue_Add(1, "late", 1);
    EXPECT_EQ(AchievementQueue_Count(), 2049);
    EXPECT_EQ(TempFolder::Read(CachePath()).size(), 2049u * 10u);
}

// The sender with a platform service behind it: an accepted entry leaves the queue, a
// refused one goes to the back and the sender rests 600 steps, an unknown kind is dropped.
TEST_F(AchievementCache, TheSenderRemovesAcceptedEntriesAndRetriesRefusedOnesLater)
{
    static std::vector<std::string> sent;
    sent.clear();
    AchievementReports.reportInteger = [](int32_t, const char* name, int32_t)
    {
        sent.push_back(name);
        return true;
    };
    AchievementReports.reportFloat = [](int32_t, const char* name, float)
    {
        sent.push_back(name);
        return true;
    };
    AchievementQueue_Add(1, "first", 1);
    AchievementQueue_Add(2, "second", 0x3F800000u);
    AchievementQueue_Add(9, "odd", 0);

    AchievementQueue_Pump();
    EXPECT_TRUE(sent.empty()); // achievements are not available on this platform
    AchievementsAvailable = true;
    AchievementQueue_Pump();
    EXPECT_EQ(AchievementQueue_PumpState(), ACHIEVEMENT_PUMP_SENDING);
    AchievementQueue_Pump();
    EXPECT_EQ(AchievementQueue_PumpState(), ACHIEVEMENT_PUMP_SENDING); // waits for the answer
    AchievementQueue_Answer(true);
    AchievementQueue_Pump();
    EXPECT_EQ(AchievementQueue_Count(), 2);
    EXPECT_EQ(AchievementQueue_Head()->name, "second");

    AchievementQueue_Pump();
    AchievementQueue_Answer(false);
    AchievementQueue_Pump();
    EXPECT_EQ(AchievementQueue_PumpState(), ACHIEVEMENT_PUMP_WAITING);
    EXPECT_EQ(AchievementQueue_Head()->name, "odd");
    EXPECT_EQ(TempFolder::Read(CachePath()),
              AchievementRecord(9, "odd", 0) + AchievementRecord(2, "second", 0x3F800000u));
    for (int i = 0; i < ACHIEVEMENT_QUEUE_WAIT_STEPS; ++i)
        AchievementQueue_Pump();
    EXPECT_EQ(AchievementQueue_PumpState(), ACHIEVEMENT_PUMP_WAITING);
    AchievementQueue_Pump();
    EXPECT_EQ(AchievementQueue_PumpState(), ACHIEVEMENT_PUMP_IDLE);
    AchievementQueue_Pump(); // the unknown kind is dropped at its turn
    EXPECT_EQ(AchievementQueue_Count(), 1);
    EXPECT_EQ(sent, (std::vector<std::string>{"first", "second"}));
}

// Kind 3 carries a float as kind 2 does: both go to the float report.
TEST_F(AchievementCache, BothFloatKindsGoToTheFloatReport)
{
    static std::vector<int32_t> kinds;
    kinds.clear();
    AchievementReports.reportFloat = [](int32_t kind, const char*, float value)
    {
        kinds.push_back(kind);
        EXPECT_EQ(value, 1.0f);
        return true;
    };
    AchievementsAvailable = true;
    AchievementQueue_Add(3, "third", 0x3F800000u);
    AchievementQueue_Pump();
    EXPECT_EQ(AchievementQueue_PumpState(), ACHIEVEMENT_PUMP_SENDING);
    EXPECT_EQ(kinds, (std::vector<int32_t>{3}));
}

// Through the runner: the cache is read when the built-ins are registered and written back
// unchanged when the game ends.
TEST(AchievementCacheRunner, EntriesReadAtStartAreWrittenBackUnchangedAtGameEnd)
{
    TempFolder folder;
    const std::string cache = folder.Data() + "/AchievementRun/playerachievementcache.dat";
    const std::string bytes = AchievementRecord(1, "score", 7) + AchievementRecord(2, "speed", 0x40490FDBu);
    TempFolder::Write(cache, bytes);
    static int32_t seen;
    seen = -1;
    EXPECT_EQ(TestRunner_RunGame(folder, "AchievementRun", [] { seen = AchievementQueue_Count(); }), 0);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(TempFolder::Read(cache), bytes);
    EXPECT_EQ(AchievementQueue_Count(), 0); // freed between games
}

// ---- The pause event -----------------------------------------------------------------------

class PauseEvent : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Tobrin_Services_InstallHooks();
        Gamepad_InstallHooks(); // the gamepads' hooks leave the pause event in place
        Tobrin_Functions_Register();
    }
    void TearDown() override
    {
        Window_SetInputHooks(WindowInputHooks{});
        Window_SetPauseEventHook(nullptr);
        Mainloop = MainloopServices{};
        Tobrin_Functions_Reset();
        Function_Clear();
    }
    double Step()
    {
        Mainloop.inputUpdate();
        return CallReal("os_is_paused", {});
    }
    GameFolder game{"PauseGame"};
};

TEST_F(PauseEvent, LosingTheForegroundToAnotherApplicationPausesTheNextStepOnly)
{
    CapturedConsole console;
    EXPECT_EQ(Step(), 0.0);
    Window_Proc(nullptr, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(Step(), 1.0);
    EXPECT_TRUE(console.Contains("Pause event has been registered for this frame\n"));
    EXPECT_EQ(Step(), 0.0);
    EXPECT_TRUE(console.Contains("Pause event has been unregistered\n"));
    EXPECT_EQ(Step(), 0.0);
}

TEST_F(PauseEvent, SwitchingToAnotherWindowOfTheProgramDoesNotPause)
{
    Window_Proc(nullptr, WM_ACTIVATE, WA_INACTIVE, 1);
    Window_Proc(nullptr, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(Step(), 0.0);
    EXPECT_EQ(CallReal("Tobrin_OSPauseEvent", {}), 0.0);
}
} // namespace

// ---- Cloud saves ----------------------------------------------------------------------------

namespace
{
// A stand-in for a platform's cloud service (this platform has none): what it was handed.
std::vector<std::pair<std::string, std::string>> s_cloudSaves; // bytes, description
HttpRequestProcess s_cloudDone = nullptr;

// Finishes a request as such a service would: its buffer the description, a zero byte and
// the answer, received up to the zero byte.
void FinishCloudRequest(const std::string& description, const std::string& answer, int32_t status)
{
    const std::string bytes = description + '\0' + answer;
    auto* request = new HttpRequestContext(nullptr, static_cast<int32_t>(bytes.size()), s_cloudDone, nullptr,
                                           nullptr, true);
    std::memcpy(request->data, bytes.data(), bytes.size());
    request->received = static_cast<int32_t>(description.size());
    request->httpStatus = status;
    request->status = HTTP_STATUS_COMPLETE;
}

class CloudSaves : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Tobrin_Functions_Register();
        CloudService.save = [](const char* bytes, int32_t size, const char* description, HttpRequestProcess done)
        {
            s_cloudSaves.emplace_back(std::string(bytes, static_cast<size_t>(size)), description);
            s_cloudDone = done;
        };
        CloudService.synchronise = [](HttpRequestProcess done) { s_cloudDone = done; };
    }
    void TearDown() override
    {
        Tobrin_Functions_Reset();
        Function_Clear();
        s_cloudSaves.clear();
        s_cloudDone = nullptr;
    }
    AsyncEventWatcher watcher;
};

// The service is handed the bytes, their description and the completion; the request it
// finishes fires the cloud event, whose map splits the buffer at the bytes received into the
// description and the result, or for a failed request gives only the error.
TEST_F(CloudSaves, AFinishedRequestFiresTheCloudEventWithItsDescriptionAndAnswer)
{
    const double id = CallReal("cloud_string_save", {Str("progress 3"), Str("slot one")});
    EXPECT_EQ(id, HttpRequest_NextId);
    ASSERT_EQ(s_cloudSaves.size(), 1u);
    EXPECT_EQ(s_cloudSaves[0], std::make_pair(std::string("progress 3"), std::string("slot one")));
    ASSERT_NE(s_cloudDone, nullptr);
    FinishCloudRequest("slot one", "saved", 0);
    {
        CapturedConsole console;
        watcher.Pass();
        EXPECT_TRUE(console.Contains("CloudFuncAsync. nDownloadBufferSize: 14. nDownloadOffset: 8. Buffer: slot one.\n"))
            << console.Text();
    }
    ASSERT_EQ(watcher.seen.size(), 1u);
    const SeenAsyncEvent& saved = watcher.seen[0];
    EXPECT_EQ(saved.subtype, 67);
    EXPECT_EQ(saved.reals.at("id"), id);
    EXPECT_EQ(saved.reals.at("status"), 0.0);
    EXPECT_EQ(saved.texts, (std::map<std::string, std::string>{{"description", "slot one"}, {"resultString", "saved"}}));

    s_cloudDone = nullptr;
    EXPECT_EQ(CallReal("cloud_synchronise", {}), HttpRequest_NextId);
    ASSERT_NE(s_cloudDone, nullptr);
    FinishCloudRequest("sync", "no network", -1);
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 2u);
    EXPECT_EQ(watcher.seen[1].subtype, 67);
    EXPECT_EQ(watcher.seen[1].reals.at("status"), -1.0);
    EXPECT_EQ(watcher.seen[1].texts, (std::map<std::string, std::string>{{"errorString", "no network"}}));
    // Nothing after the description: no answer at all.
    FinishCloudRequest("empty", "", 0);
    watcher.Pass();
    ASSERT_EQ(watcher.seen.size(), 3u);
    EXPECT_EQ(watcher.seen[2].texts, (std::map<std::string, std::string>{{"description", "empty"}}));
    DS_FreeAll();
}

// A file save hands the service the whole file, from the save area or else from the game's
// folder, with its description.
TEST_F(CloudSaves, AFileSaveHandsOverTheFileFromTheSaveAreaOrTheGameFolder)
{
    GameFolder game{"CloudGame"};
    TempFolder::Write(game.prefix + "slot.sav", std::string("saved\0bytes", 11));
    TempFolder::Write(game.folder.Game() + "/shipped.sav", "shipped");
    EXPECT_EQ(CallReal("cloud_file_save", {Str("slot.sav"), Str("first")}), HttpRequest_NextId);
    EXPECT_EQ(CallReal("cloud_file_save", {Str("shipped.sav"), Str("second")}), HttpRequest_NextId);
    ASSERT_EQ(s_cloudSaves.size(), 2u);
    EXPECT_EQ(s_cloudSaves[0], std::make_pair(std::string("saved\0bytes", 11), std::string("first")));
    EXPECT_EQ(s_cloudSaves[1], std::make_pair(std::string("shipped"), std::string("second")));
}
} // namespace

// ---- Pending script calls ------------------------------------------------------------------

// A call that another thread leaves in the pending queue runs in the next asynchronous pass,
// with its arguments, and the queue is drained.
TEST(PendingScriptCalls, ACallQueuedFromAnotherThreadRunsInTheNextAsynchronousPass)
{
    TestCode code;
    TestGameData game;
    GameDataDescription d = TestGameData::Describe();
    d.scripts = {{true, "on_callback", TestCode::Script(0)}};
    ASSERT_TRUE(game.Load(GameData_Write(d)));
    ASSERT_TRUE(Script_Prepare());
    Function_Data_Structures_Register();
    Tobrin_Services_InstallHooks();
    const double queue = testbuiltins::CallReal("ds_queue_create", {});
    PendingScriptCallQueue = static_cast<int32_t>(queue);
    code.ClearCalls();
    std::thread other([queue] {
        ScriptValue args[4];
        ScriptValue_SetReal(&args[0], queue);
        ScriptValue_SetReal(&args[1], 0); // the script
        ScriptValue_SetReal(&args[2], 1); // one argument
        ScriptValue_SetReal(&args[3], 42);
        ScriptValue result;
        ScriptValue_SetUndefined(&result);
        F_ds_queue_enqueue(&result, nullptr, nullptr, 4, args);
    });
    other.join();
    EXPECT_TRUE(code.Calls().empty());
    HandleAsyncCompletions();
    ASSERT_EQ(code.Functions(), (std::vector<int32_t>{TestCode::Script(0)}));
    EXPECT_EQ(code.Calls()[0].argc, 1);
    EXPECT_EQ(code.Calls()[0].firstArgument, 42.0);
    EXPECT_EQ(DsQueue_Size(PendingScriptCallQueue), 0);
    HandleAsyncCompletions();
    EXPECT_EQ(code.Calls().size(), 1u);
    Tobrin_Services_Reset();
    AsyncPendingCallbacksHook = nullptr;
    DS_FreeAll();
    Function_Clear();
}
