// Store start-up, the per-step service and shutdown, over the fake client and the run-time loader.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "Files/Steam/Steam_Main.h"
#include "Files/Support/Support_Console.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestClock.h"
#include "tests/support/TestConsole.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRunner.h"
#include "tests/support/TestSteam.h"
#include "tests/support/TestValues.h"
#include "host/os/os_files.h"
#include "tools/gamedata/GameData_Writer.h"

using testbuiltins::CallReal;
using namespace testvalues;

namespace
{
std::string AppIdFile(const SteamSession& s)
{
    return s.ProgramFolder() + "/steam_appid.txt";
}
} // namespace

TEST(SteamStartup, ApplicationIdZeroTriesNothing)
{
    SteamSession s(0);
    EXPECT_FALSE(TempFolder::Exists(AppIdFile(s)));
    EXPECT_EQ(s.Fake().initCalls, 0);
    EXPECT_EQ(CallReal("steam_initialised", {}), 0.0);
    EXPECT_FALSE(s.console.Contains("Steam_Init"));
    s.Step();
    EXPECT_EQ(s.Fake().runCallbacksCalls, 0);
}

TEST(SteamStartup, WithoutTheLibraryTheIdFileIsWrittenAndTheFailureLogged)
{
    SteamSession s(4242, nullptr, /*useFake=*/false);
    EXPECT_EQ(TempFolder::Read(AppIdFile(s)), "4242");
    const std::string& log = s.console.Text();
    size_t a = log.find("ERROR: Failed to load libsteam_api.so error 2\n");
    size_t b = log.find("Failed LoadSteamLib() call: Error loading libsteam_api.so\n");
    size_t c = log.find("SteamInit failed: Error loading libsteam_api.so\n");
    ASSERT_NE(a, std::string::npos) << log;
    ASSERT_NE(b, std::string::npos) << log;
    ASSERT_NE(c, std::string::npos) << log;
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_EQ(CallReal("steam_initialised", {}), 0.0);

    // Failure is final: a second start-up only says so.
    s.console.Clear();
    Steam_Init();
    EXPECT_EQ(s.console.Text(), "Steam already initialised\n");
}

TEST(SteamStartup, ALibraryThatDoesNotLoadIsReportedWithItsError)
{
    SteamSession s(
        480, [](SteamSession& session) { TempFolder::Write(session.ProgramFolder() + "/libsteam_api.so", "junk"); },
        /*useFake=*/false);
    EXPECT_TRUE(s.console.Contains("ERROR: Failed to load libsteam_api.so error 8\n")) << s.console.Text();
    EXPECT_TRUE(s.console.Contains("SteamInit failed: Error loading libsteam_api.so\n"));
    EXPECT_FALSE(Steam_IsInitialised());
}

// A library with the entry points (our stand-in) is opened from the program folder and its
// entry points are called by the start-up, the step (its dispatch frame) and the shutdown; the
// store's interfaces are bound over its flat methods (tests/host/steam has the rest).
TEST(SteamStartup, TheLoaderOpensALibraryFromTheProgramFolder)
{
    SteamSession s(
        480, [](SteamSession&) { Steam_SetProgramFolder(PONDREL_TEST_STORELIB_DIR); }, /*useFake=*/false);
    ASSERT_TRUE(Steam_IsInitialised()) << s.console.Text();
    EXPECT_TRUE(s.console.Contains("LoadSteamLib and _steamInit both ok\n"));
    EXPECT_EQ(testbuiltins::CallText("steam_get_persona_name", {}), "Library Player");
    EXPECT_EQ(CallReal("steam_stats_ready", {}), 0.0);
    void* library = dlopen((std::string(PONDREL_TEST_STORELIB_DIR) + "/libsteam_api.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr); // the loader holds it open
    // The loaded copy's counters outlive the test: however the test ends they are put back to
    // a fresh state, for whatever test uses the library next.
    struct PutBack
    {
        void* library;
        ~PutBack()
        {
            if (auto reset = reinterpret_cast<void (*)()>(dlsym(library, "StoreStandIn_Reset"))) reset();
            dlclose(library);
        }
    } putBack{library};
    auto runs = reinterpret_cast<int (*)()>(dlsym(library, "StoreStandIn_Runs"));
    auto shutdowns = reinterpret_cast<int (*)()>(dlsym(library, "StoreStandIn_Shutdowns"));
    ASSERT_TRUE(runs && shutdowns);
    s.Step();
    s.Step();
    EXPECT_EQ(runs(), 2);
    s.Shutdown();
    EXPECT_EQ(shutdowns(), 1);
}

TEST(SteamStartup, ASecondInitAfterSuccessOnlyLogs)
{
    SteamSession s(480);
    ASSERT_TRUE(Steam_IsInitialised());
    EXPECT_TRUE(s.console.Contains("LoadSteamLib and _steamInit both ok\n"));
    EXPECT_TRUE(s.console.Contains("g_bSteamInitialised being set to true"));
    s.console.Clear();
    Steam_Init();
    EXPECT_EQ(s.console.Text(), "Steam already initialised\n");
    EXPECT_EQ(s.Fake().initCalls, 1);
}

// Start-up failures: each is logged with its text, in order, and the game goes on without
// the store. The second "Steam_Init" line follows the client's start-up even when it failed.
TEST(SteamStartup, FailuresAreLoggedAndLeaveTheStoreOff)
{
    struct Case
    {
        const char* what;
        std::function<void(SteamSession&)> script;
        std::vector<const char*> expected;
    };
    const Case cases[] = {
        {"missing entry point", [](SteamSession& s) { s.Fake().missingEntryPoints = {"SteamAPI_RunCallbacks"}; },
         {"ERROR: Failed to find function SteamAPI_RunCallbacks error ",
          "Failed LoadSteamLib() call: Failed to find steam api functions\n",
          "SteamInit failed: Failed to find steam api functions\n"}},
        {"client not running", [](SteamSession& s) { s.Fake().initSafeResult = false; },
         {"Steam_Init\n", "SteamAPI_InitSafe() failed\n", "Steam_Init\n",
          "SteamInit failed: Steam must be running to play this game (SteamAPI_InitSafe() failed)\n"}},
    };
    for (const Case& c : cases)
    {
        SteamSession s(480, c.script);
        EXPECT_FALSE(Steam_IsInitialised()) << c.what;
        size_t at = 0;
        for (const char* line : c.expected)
        {
            const size_t found = s.console.Text().find(line, at);
            ASSERT_NE(found, std::string::npos) << c.what << ": " << line << "\n" << s.console.Text();
            at = found + 1;
        }
        EXPECT_EQ(CallReal("steam_set_achievement", {Str("a")}), -1.0) << c.what;
    }
}

TEST(SteamStartup, ANegativeIdWritesNoFileAndAnUnwritableFolderGoesOn)
{
    {
        SteamSession s(-480);
        EXPECT_TRUE(s.console.Contains("Steam being initialised with appId 480\n"));
        EXPECT_FALSE(TempFolder::Exists(AppIdFile(s)));
        EXPECT_TRUE(Steam_IsInitialised());
        // The store knows the game by the id negated back.
        s.Fake().files["lvl"] = {1};
        EXPECT_EQ(CallReal("steam_publish_workshop_file", {Str("lvl"), Str(""), Str("T"), Str("D")}), 1.0);
        s.Step();
        EXPECT_EQ(s.Fake().Count("PublishWorkshopFile lvl  480 T D 0 0"), 1);
    }
    {
        // The id file's path is a folder: it cannot be opened, and start-up still goes on.
        SteamSession s(480, [](SteamSession& session) { OS_CreateDirectory(AppIdFile(session).c_str()); });
        EXPECT_TRUE(s.console.Contains("Failed to open " + AppIdFile(s) + "\n")) << s.console.Text();
        EXPECT_TRUE(Steam_IsInitialised());
    }
}

// The interfaces are asked for in their order up to the first the client lacks; those after it
// stay unset, and their members answer as without them.
TEST(SteamStartup, InterfacesAfterOneTheClientLacksStayUnset)
{
    SteamSession s(480, [](SteamSession& session)
                   { session.Fake().missingInterfaces = {"SteamNetworking005"}; });
    ASSERT_TRUE(Steam_IsInitialised());
    EXPECT_NE(Steam_UserStatsInterface(), nullptr);
    EXPECT_EQ(Steam_RemoteStorageInterface(), nullptr);
    EXPECT_EQ(CallReal("steam_file_write", {Str("save.txt"), Str("hello"), Real(5)}), 0.0);
    EXPECT_EQ(s.Fake().Count("FileWrite"), 0);
}

TEST(SteamStartup, ShutdownRunsItsNineStepsAndAllowsANewStart)
{
    SteamSession s(480);
    ASSERT_TRUE(Steam_IsInitialised());
    EXPECT_GT(s.Fake().RegisteredCallbacks(), 0);
    s.console.Clear();
    {
        TestClock clock;
        Steam_Shutdown();
        EXPECT_GE(clock.Now(), 1000000); // the last step waits one second
    }
    size_t at = 0;
    for (int i = 1; i <= 9; ++i)
    {
        size_t next = s.console.Text().find("Steam_Shutdown" + std::to_string(i) + "\n", at);
        ASSERT_NE(next, std::string::npos) << i;
        at = next;
    }
    EXPECT_FALSE(Steam_IsInitialised());
    EXPECT_EQ(s.Fake().shutdownCalls, 1);
    EXPECT_EQ(s.Fake().RegisteredCallbacks(), 0);
    EXPECT_EQ(s.Fake().BoundCallResults(), 0);

    s.console.Clear();
    Steam_Shutdown();
    EXPECT_EQ(s.console.Text(), "Not shutting down steam as it is not initialised\n");
    Steam_Init(); // shut down is "not tried" again: a relaunch connects anew
    EXPECT_TRUE(Steam_IsInitialised());
    EXPECT_EQ(s.Fake().initCalls, 2);
}

TEST(SteamStartup, TheClientsWarningsReachTheDebugConsole)
{
    SteamSession s(480);
    s.Fake().Warn("low disk space\n");
    s.Step();
    EXPECT_TRUE(s.console.Contains("low disk space\n"));
    // Each warning comes once.
    s.Step();
    const std::string& text = s.console.Text();
    EXPECT_EQ(text.find("low disk space\n"), text.rfind("low disk space\n")) << text;
}

// The whole runner: the registration starts the store, every step pumps the callbacks, and
// the game end shuts the store down.
TEST(SteamStartup, TheRunnerStartsServicesAndShutsDownTheStore)
{
    Steam_Reset();
    steam::FakeClient& fake = steam::FakeClient::Install();
    CapturedConsole console;
    TempFolder folder;
    Steam_SetProgramFolder(folder.Root().c_str());
    double initialised = -2;
    int rc = TestRunner_RunGame(
        folder, "steamrun", [&] { initialised = CallReal("steam_initialised", {}); },
        [](GameDataDescription& d) { d.general.steamAppId = 480; });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(initialised, 1.0);
    EXPECT_EQ(TempFolder::Read(folder.Root() + "/steam_appid.txt"), "480");
    EXPECT_GE(fake.runCallbacksCalls, 2);
    EXPECT_EQ(fake.shutdownCalls, 1);
    EXPECT_TRUE(console.Contains("Steam_Shutdown9\n"));
    Steam_Reset();
    steam::FakeClient::Uninstall();
}
