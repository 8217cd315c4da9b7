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
// fresh state, with its records. The loaded copy (and so its records) outlives the test: it is
// put back to the fresh state when the test is done, for whatever test opens it next.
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
        if (!m_handle) return;
        Get<void (*)()>("StoreStandIn_Reset")();
        dlclose(m_handle);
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
    template <typename T> void Queue(int number, const T& value)
    {
        Get<void (*)(int, const void*, int)>("StoreStandIn_Queue")(number, &value, static_cast<int>(sizeof value));
    }
    void FailResults(int count) { Get<void (*)(int)>("StoreStandIn_FailResults")(count); }
    void RefuseResults(int count) { Get<void (*)(int)>("StoreStandIn_RefuseResults")(count); }
    bool LastUpload(uint64_t* board, int32_t* method, int32_t* score)
    {
        return Get<bool (*)(uint64_t*, int32_t*, int32_t*)>("StoreStandIn_LastUpload")(board, method, score);
    }

  private:
    template <typename F> F Get(const char* name) { return reinterpret_cast<F>(dlsym(m_handle, name)); }
    std::string m_folder;
    void* m_handle = nullptr;
};


const SeenAsyncEvent* SteamLibraryEvent(const SteamSession& s, const char* type)
{
    for (const SeenAsyncEvent& e : s.events.seen)
        if (e.texts.count("event_type") && e.texts.at("event_type") == type) return &e;
    return nullptr;
}

// The client's callback structures as the library sends them (its Linux layout, 4-byte packing).
#pragma pack(push, 4)
struct SteamLibraryOverlayNotice
{
    uint8_t active;
    uint8_t userInitiated;
    uint32_t app;
};
struct SteamLibrarySubscribedNotice
{
    uint64_t item;
    uint32_t app;
};
struct SteamLibraryInstalledNotice
{
    uint32_t app;
    uint64_t item;
};
#pragma pack(pop)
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

    s.Step(); // the upload's result, read from the library's layout
    const SeenAsyncEvent* e = SteamLibraryEvent(s, "leaderboard_upload");
    ASSERT_NE(e, nullptr) << s.console.Text();
    EXPECT_EQ(e->reals.at("score"), 150.0);
    EXPECT_EQ(e->reals.at("success"), 1.0);
    EXPECT_EQ(e->reals.at("updated"), 1.0);
    EXPECT_EQ(e->texts.at("lb_name"), "hiscores");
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

    // Without an interface's accessor its methods answer as without the store, never called.
    EXPECT_TRUE(s.console.Contains("Store library: no interface accessor SteamAPI_SteamFriends_v017 (or an "
                                   "older version), answering without the store\n"))
        << s.console.Text();
    EXPECT_EQ(testbuiltins::CallText("steam_get_persona_name", {}), "");
    EXPECT_EQ(library.ProtocolErrors(), 0);
}

// Each callback the runner registers for arrives converted from the library's structure; data
// shorter than its structure and numbers nobody registered for are skipped.
TEST(SteamLibrary, CallbacksArriveConvertedFromTheLibrarysLayout)
{
    SteamLibraryStandIn library(PONDREL_TEST_STORELIB_DIR);
    ASSERT_TRUE(library.Loaded());
    SteamSession s(480, [](SteamSession&) { Steam_SetProgramFolder(PONDREL_TEST_STORELIB_DIR); }, false);
    ASSERT_TRUE(Steam_IsInitialised()) << s.console.Text();
    s.Step(); // the statistics
    s.console.Clear();

    library.Queue(1101, int32_t{1}); // a statistics notice cut short: not read
    library.Queue(331, SteamLibraryOverlayNotice{1, 1, 480});
    library.Queue(2302, uint8_t{0});
    library.Queue(1321, SteamLibrarySubscribedNotice{0x1234567, 480});
    library.Queue(1321, SteamLibrarySubscribedNotice{0x7654321, 999}); // another game's: ignored
    library.Queue(3405, SteamLibraryInstalledNotice{480, 0xABCDEF});
    EXPECT_EQ(CallReal("steam_is_overlay_activated", {}), 0.0);
    EXPECT_EQ(CallReal("steam_is_screenshot_requested", {}), 0.0);
    s.Step();

    const std::string& log = s.console.Text();
    EXPECT_EQ(CallReal("steam_is_overlay_activated", {}), 1.0);
    EXPECT_TRUE(s.console.Contains("Steam overlay now active\n")) << log;
    EXPECT_EQ(CallReal("steam_is_screenshot_requested", {}), 1.0);
    EXPECT_TRUE(s.console.Contains("Steam UGC - an item was subscribed (19088743)\n")) << log;
    EXPECT_FALSE(s.console.Contains("(124076833)")) << log;
    EXPECT_TRUE(s.console.Contains("SteamUGC - an item was installed (abcdef)\n")) << log;
    EXPECT_FALSE(s.console.Contains("RequestStats")) << log;
    EXPECT_EQ(library.ProtocolErrors(), 0);
}

// A download's result and its entries come through the library: the entry layout, the names and
// the detail values reach the download's text.
TEST(SteamLibrary, ADownloadReadsItsEntriesFromTheLibrary)
{
    SteamLibraryStandIn library(PONDREL_TEST_STORELIB_DIR);
    ASSERT_TRUE(library.Loaded());
    SteamSession s(480, [](SteamSession&) { Steam_SetProgramFolder(PONDREL_TEST_STORELIB_DIR); }, false);
    ASSERT_TRUE(Steam_IsInitialised()) << s.console.Text();

    double id = CallReal("steam_download_scores", {Str("hiscores"), Real(1), Real(2)});
    s.Step(); // the find, then the download it sent
    s.Step();
    const SeenAsyncEvent* found = nullptr;
    for (const SeenAsyncEvent& e : s.events.seen)
        if (e.texts.count("event_type") && e.texts.at("event_type") == "leaderboard_download" && e.reals.count("id") &&
            e.reals.at("id") == id)
            found = &e;
    ASSERT_NE(found, nullptr) << s.console.Text();
    EXPECT_EQ(found->reals.at("num_entries"), 2.0);
    EXPECT_EQ(found->texts.at("lb_name"), "hiscores");
    EXPECT_EQ(found->texts.at("entries"), "{\n\"entries\": [\n"
                                          "{ \"name\":\"friend0\" , \"score\":900 , \"rank\":1, "
                                          "\"data\":\"BwAAAAgAAAA=\" },\n"
                                          "{ \"name\":\"friend1\" , \"score\":899 , \"rank\":2, "
                                          "\"data\":\"BwAAAAgAAAA=\" }\n"
                                          "]}");
    EXPECT_EQ(library.ProtocolErrors(), 0);
}

// A result the library reports as an I/O failure, or does not hand out, reaches its object as an
// I/O failure: the find is sent again, and the upload waiting for the board goes once the second
// find succeeds.
TEST(SteamLibrary, AFailedResultReachesItsObjectAsAnIOFailure)
{
    const struct
    {
        const char* what;
        void (SteamLibraryStandIn::*fail)(int);
    } ways[] = {{"reported as failed", &SteamLibraryStandIn::FailResults},
                {"not handed out", &SteamLibraryStandIn::RefuseResults}};
    for (const auto& way : ways)
    {
        SteamLibraryStandIn library(PONDREL_TEST_STORELIB_DIR);
        ASSERT_TRUE(library.Loaded());
        SteamSession s(480, [](SteamSession&) { Steam_SetProgramFolder(PONDREL_TEST_STORELIB_DIR); }, false);
        ASSERT_TRUE(Steam_IsInitialised()) << s.console.Text();
        (library.*way.fail)(1);
        CallReal("steam_upload_score", {Str("hiscores"), Real(42)});
        s.Step();
        EXPECT_TRUE(s.console.Contains("IO Error finding leaderboard \"hiscores\" - retrying\n"))
            << way.what << "\n" << s.console.Text();
        uint64_t board = 0;
        int32_t method = 0, score = 0;
        EXPECT_FALSE(library.LastUpload(&board, &method, &score)) << way.what;
        s.Step();
        ASSERT_TRUE(library.LastUpload(&board, &method, &score)) << way.what << "\n" << s.console.Text();
        EXPECT_EQ(score, 42) << way.what;
        EXPECT_EQ(library.ProtocolErrors(), 0) << way.what;
    }
}

// An item's details, the largest structure read, arrive field by field with the cached flag.
TEST(SteamLibrary, ItemDetailsAreReadFieldByField)
{
    SteamLibraryStandIn library(PONDREL_TEST_STORELIB_DIR);
    ASSERT_TRUE(library.Loaded());
    SteamSession s(480, [](SteamSession&) { Steam_SetProgramFolder(PONDREL_TEST_STORELIB_DIR); }, false);
    ASSERT_TRUE(Steam_IsInitialised()) << s.console.Text();
    double id = CallReal("steam_ugc_request_item_details", {Real(9), Real(60)});
    s.Step();
    const SeenAsyncEvent* e = SteamLibraryEvent(s, "ugc_item_details");
    ASSERT_NE(e, nullptr) << s.console.Text();
    EXPECT_EQ(e->reals.at("id"), id);
    const std::pair<const char*, double> reals[] = {
        {"result", 1},        {"cached_data", 1},       {"file_type", 2},          {"creator_app_id", 480},
        {"consumer_app_id", 481}, {"time_created", 1000}, {"time_updated", 2000}, {"time_added_to_user_list", 3000},
        {"visibility", 1},    {"banned", 0},            {"accepted_for_use", 1},   {"tags_truncated", 1},
        {"file_size", 4096},  {"preview_file_size", 512}, {"votes_up", 11},        {"votes_down", 3},
        {"score", 0.75},      {"num_children", 256},      {"account_id_owner", 0x77}};
    for (const auto& [key, value] : reals)
    {
        ASSERT_EQ(e->reals.count(key), 1u) << key;
        EXPECT_EQ(e->reals.at(key), value) << key;
    }
    const std::pair<const char*, const char*> texts[] = {{"title", "Castle"},
                                                         {"description", "A castle on a hill"},
                                                         {"tags", "red,blue"},
                                                         {"filename", "castle.dat"},
                                                         {"url", "http://example.invalid/castle"}};
    for (const auto& [key, value] : texts)
    {
        ASSERT_EQ(e->texts.count(key), 1u) << key;
        EXPECT_EQ(e->texts.at(key), value) << key;
    }
    EXPECT_EQ(library.ProtocolErrors(), 0);
}
