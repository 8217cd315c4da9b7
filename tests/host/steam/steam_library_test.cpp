// The run-time loader's binding of the store library's flat entry points, against a stand-in
// library (tests/fixtures/StoreLibrary.cpp) opened from the program folder: the built-ins reach
// the library's methods, callbacks and call results arrive through its manual dispatch inside the
// step's pump, and a method the library lacks answers as without the store.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>

#include "Files/Steam/Steam_Main.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestSteam.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallReal;
using namespace testvalues;

namespace
{
// The stand-in library, opened by the test beside the loader (the same loaded copy), reset to a
// fresh state, with its records.
class SteamLibraryStandIn
{
  public:
    explicit SteamLibraryStandIn(const std::string& folder) : m_folder(folder)
    {
        m_handle = dlopen((folder + "/libsteam_api.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) return;
        Get<void (*)()>("StoreStandIn_Reset")();
    }
    ~SteamLibraryStandIn()
    {
        if (m_handle) dlclose(m_handle);
    }
    SteamLibraryStandIn(const SteamLibraryStandIn&) = delete;
    SteamLibraryStandIn& operator=(const SteamLibraryStandIn&) = delete;

    bool Loaded() const { return m_handle != nullptr; }
    const std::string& Folder() const { return m_folder; }
    int Runs() { return Get<int (*)()>("StoreStandIn_Runs")(); }
    int Shutdowns() { return Get<int (*)()>("StoreStandIn_Shutdowns")(); }
    int Stores() { return Get<int (*)()>("StoreStandIn_Stores")(); }
    int ProtocolErrors() { return Get<int (*)()>("StoreStandIn_ProtocolErrors")(); }
    int Achieved(const char* name) { return Get<int (*)(const char*)>("StoreStandIn_Achieved")(name); }
    void SetAchieved(const char* name) { Get<void (*)(const char*)>("StoreStandIn_SetAchieved")(name); }
    bool LastUpload(uint64_t* board, int32_t* method, int32_t* score)
    {
        return Get<bool (*)(uint64_t*, int32_t*, int32_t*)>("StoreStandIn_LastUpload")(board, method, score);
    }

  private:
    template <typename F> F Get(const char* name) { return reinterpret_cast<F>(dlsym(m_handle, name)); }
    std::string m_folder;
    void* m_handle = nullptr;
};

} // namespace

TEST(SteamLibrary, AchievementsReachTheLibraryOnceItsStatsArriveThroughTheDispatch)
{
    SteamLibraryStandIn library(PONDREL_TEST_STORELIB_DIR);
    ASSERT_TRUE(library.Loaded());
    SteamSession s(480, [](SteamSession&) { Steam_SetProgramFolder(PONDREL_TEST_STORELIB_DIR); }, false);
    ASSERT_TRUE(Steam_IsInitialised()) << s.console.Text();
    EXPECT_EQ(testbuiltins::CallText("steam_get_persona_name", {}), "Library Player");

    // Before the statistics arrive the store holds the achievement back.
    EXPECT_EQ(CallReal("steam_stats_ready", {}), 0.0);
    EXPECT_EQ(CallReal("steam_set_achievement", {Str("ACH_WIN")}), 0.0);
    EXPECT_EQ(library.Achieved("ACH_WIN"), 0);

    s.Step(); // the library's statistics-received callback, behind one nobody registered for
    EXPECT_TRUE(s.console.Contains("Received stats and achievements from Steam\n")) << s.console.Text();
    EXPECT_EQ(CallReal("steam_stats_ready", {}), 1.0);

    library.SetAchieved("ACH_OLD");
    EXPECT_EQ(CallReal("steam_get_achievement", {Str("ACH_OLD")}), 1.0);
    EXPECT_EQ(CallReal("steam_set_achievement", {Str("ACH_WIN")}), 1.0);
    EXPECT_EQ(library.Achieved("ACH_WIN"), 1);
    EXPECT_EQ(CallReal("steam_set_stat_int", {Str("kills"), Real(12)}), 1.0);
    EXPECT_EQ(CallReal("steam_get_stat_int", {Str("kills")}), 12.0);

    EXPECT_EQ(library.Stores(), 0);
    s.Step(); // the store follows at the next step; its stored callback at the one after
    EXPECT_EQ(library.Stores(), 1);
    s.Step();
    EXPECT_TRUE(s.console.Contains("StoreStats - success\n")) << s.console.Text();

    s.Shutdown();
    EXPECT_EQ(library.Shutdowns(), 1);
    // Dispatched by hand, each message freed before the next, our objects never handed over.
    EXPECT_EQ(library.ProtocolErrors(), 0);
}

TEST(SteamLibrary, ACallResultFindsTheBoardAndSendsTheWaitingUpload)
{
    SteamLibraryStandIn library(PONDREL_TEST_STORELIB_DIR);
    ASSERT_TRUE(library.Loaded());
    SteamSession s(480, [](SteamSession&) { Steam_SetProgramFolder(PONDREL_TEST_STORELIB_DIR); }, false);
    ASSERT_TRUE(Steam_IsInitialised()) << s.console.Text();

    EXPECT_GE(CallReal("steam_upload_score", {Str("hiscores"), Real(150)}), 0.0);
    uint64_t board = 0;
    int32_t method = 0, score = 0;
    EXPECT_FALSE(library.LastUpload(&board, &method, &score)); // the board is not known yet

    s.Step(); // the find's result is fetched through the dispatch; the upload waiting for it goes
    EXPECT_TRUE(s.console.Contains("found leaderboard: hiscores\n")) << s.console.Text();
    ASSERT_TRUE(library.LastUpload(&board, &method, &score));
    EXPECT_EQ(board, 0x5150u);
    EXPECT_EQ(method, 1);
    EXPECT_EQ(score, 150);
    EXPECT_EQ(library.ProtocolErrors(), 0);
}

TEST(SteamLibrary, AMethodTheLibraryLacksAnswersAsWithoutTheStore)
{
    SteamLibraryStandIn library(PONDREL_TEST_STORELIB_LACKING_DIR);
    ASSERT_TRUE(library.Loaded());
    SteamSession s(480, [](SteamSession&) { Steam_SetProgramFolder(PONDREL_TEST_STORELIB_LACKING_DIR); }, false);
    ASSERT_TRUE(Steam_IsInitialised()) << s.console.Text();
    s.Step();
    ASSERT_EQ(CallReal("steam_stats_ready", {}), 1.0);

    const std::string missing =
        "Store library: SteamAPI_ISteamUserStats_SetAchievement not found, answering without the store\n";
    EXPECT_EQ(CallReal("steam_set_achievement", {Str("ACH_WIN")}), 0.0);
    EXPECT_EQ(CallReal("steam_set_achievement", {Str("ACH_WIN")}), 0.0);
    EXPECT_EQ(library.Achieved("ACH_WIN"), 0);
    const std::string& log = s.console.Text();
    ASSERT_NE(log.find(missing), std::string::npos) << log;
    EXPECT_EQ(log.find(missing), log.rfind(missing)); // reported once

    // The methods it has still answer; nothing was accepted, so nothing is stored.
    library.SetAchieved("ACH_OLD");
    EXPECT_EQ(CallReal("steam_get_achievement", {Str("ACH_OLD")}), 1.0);
    s.Step();
    EXPECT_EQ(library.Stores(), 0);
}
