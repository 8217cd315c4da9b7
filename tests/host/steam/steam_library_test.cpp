// The run-time loader's binding of the store library's flat entry points, against a stand-in
// library (tests/fixtures/StoreLibrary.cpp) opened from the program folder: the built-ins reach
// the library's methods, callbacks and call results arrive through its manual dispatch inside the
// step's pump, and a method the library lacks answers as without the store.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Function/Function_Data_Structures.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "host/os/os_files.h"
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
    // When the open fails, m_handle stays null and the reset is skipped, because there is nothing
    // to look it up in. The constructor reports nothing itself, so a test has to ask Loaded()
    // before it uses any other method.
    explicit SteamLibraryStandIn(const std::string& folder) : m_folder(folder)
    {
        // Opening the same path again gives the copy already in the process, so the records read
        // here are the ones the loader's calls changed. RTLD_LOCAL keeps the names out of global
        // lookup, so every entry point has to be fetched through this handle.
        m_handle = dlopen((folder + "/libsteam_api.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) return;
        Get<void (*)()>("StoreStandIn_Reset")();
    }
    // The tests declare this object before their SteamSession, so it is destroyed after it: the
    // session still has the library while it ends, and the reset then wipes whatever that ending
    // recorded. dlclose gives back only the reference taken by this object's own dlopen.
    ~SteamLibraryStandIn()
    {
        if (!m_handle) return;
        Get<void (*)()>("StoreStandIn_Reset")();
        dlclose(m_handle);
    }
    // A copy would hold the same handle without a dlopen of its own, so two destructors would
    // close one reference and the first would reset records the other still reads.
    SteamLibraryStandIn(const SteamLibraryStandIn&) = delete;
    SteamLibraryStandIn& operator=(const SteamLibraryStandIn&) = delete;

    // The tests assert this first: the methods below look their function up through m_handle and
    // call it without a check.
    bool Loaded() const { return m_handle != nullptr; }
    const std::string& Folder() const { return m_folder; }
    int Runs() { return Get<int (*)()>("StoreStandIn_Runs")(); }
    int Shutdowns() { return Get<int (*)()>("StoreStandIn_Shutdowns")(); }
    int Stores() { return Get<int (*)()>("StoreStandIn_Stores")(); }
    int ProtocolErrors() { return Get<int (*)()>("StoreStandIn_ProtocolErrors")(); }
    int Achieved(const char* name) { return Get<int (*)(const char*)>("StoreStandIn_Achieved")(name); }
    void SetAchieved(const char* name) { Get<void (*)(const char*)>("StoreStandIn_SetAchieved")(name); }
    // The length sent is sizeof of the argument's type, so the type chosen at the call decides how
    // long the message is: int32_t{1} sends 4 bytes, which is how a test makes a notice that is
    // cut short. The argument may be a temporary, so the pointer passed on is good only during the
    // call.
    template <typename T> void Queue(int number, const T& value)
    {
        Get<void (*)(int, const void*, int)>("StoreStandIn_Queue")(number, &value, static_cast<int>(sizeof value));
    }
    void FailResults(int count) { Get<void (*)(int)>("StoreStandIn_FailResults")(count); }
    void RefuseResults(int count) { Get<void (*)(int)>("StoreStandIn_RefuseResults")(count); }
    // The text is copied into a std::string, so a result kept by the caller is a snapshot that
    // later calls to the library don't change.
    std::string Calls() { return Get<const char* (*)()>("StoreStandIn_Calls")(); }
    // The added line break ties the match to the end of a recorded line: "CreateItem 480 2" is not
    // found in "CreateItem 480 20". The start is not tied to a line's beginning. Text with line
    // breaks inside matches only calls recorded directly after one another in that order, which
    // the tests use to check sequences.
    bool Called(const std::string& line) { return Calls().find(line + "\n") != std::string::npos; }
    void SetFile(const char* name, const char* bytes) { Get<void (*)(const char*, const char*)>("StoreStandIn_SetFile")(name, bytes); }
    float FloatStat(const char* name) { return Get<float (*)(const char*)>("StoreStandIn_FloatStat")(name); }
    bool LastUpload(uint64_t* board, int32_t* method, int32_t* score)
    {
        return Get<bool (*)(uint64_t*, int32_t*, int32_t*)>("StoreStandIn_LastUpload")(board, method, score);
    }

  private:
    template <typename F> F Get(const char* name) { return reinterpret_cast<F>(dlsym(m_handle, name)); }
    std::string m_folder;
    void* m_handle = nullptr;
};

// Gives the number stored under a key, or -12345 when the key is missing or holds another kind,
// such as an int64. Zero would not do as the fallback, since tests expect 0 for keys such as
// "legacy_item" and a missing key would then pass.
double SteamLibraryMapReal(int32_t map, const char* key)
{
    const ScriptValue* v = SteamMapValue(map, key);
    return v && v->Is(ValueKind::Real) ? v->real : -12345;
}

// The client's callback structures as the library sends them (its Linux layout, 4-byte packing).
#pragma pack(push, 4)
struct SteamLibraryOverlayNotice
{
    uint8_t active;
    uint8_t userInitiated;
    // Two bytes of padding come before this field, so it sits at offset 4 and the structure is 8
    // bytes long.
    uint32_t app;
};
// Here the item comes first and the app second, the reverse of SteamLibraryInstalledNotice. With
// 4-byte packing the size is 12; natural alignment would round it up to 16.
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
struct SteamLibraryAchievementStored
{
    uint64_t gameId;
    // A shorter text in a braced initialiser leaves the rest of the array zero, so the name is
    // always terminated in the tests. The whole structure is 136 bytes, the length a complete
    // notice must have.
    char name[128];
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
    // The refusal shows in both places: the built-in answers 0 and the library's own record is
    // unchanged. The same call is made again after the step and is then accepted.
    EXPECT_EQ(CallReal("steam_set_achievement", {Str("ACH_WIN")}), 0.0);
    EXPECT_EQ(library.Achieved("ACH_WIN"), 0);

    s.Step(); // the library's statistics-received callback, behind one nobody registered for
    EXPECT_TRUE(s.console.Contains("Received stats and achievements from Steam\n")) << s.console.Text();
    EXPECT_EQ(CallReal("steam_stats_ready", {}), 1.0);

    // Set directly in the library, past the built-ins, so the 1 read back on the next line can
    // only have come from the library.
    library.SetAchieved("ACH_OLD");
    EXPECT_EQ(CallReal("steam_get_achievement", {Str("ACH_OLD")}), 1.0);
    EXPECT_EQ(CallReal("steam_set_achievement", {Str("ACH_WIN")}), 1.0);
    EXPECT_EQ(library.Achieved("ACH_WIN"), 1);
    EXPECT_EQ(CallReal("steam_set_stat_int", {Str("kills"), Real(12)}), 1.0);
    EXPECT_EQ(CallReal("steam_get_stat_int", {Str("kills")}), 12.0);

    // Accepting an achievement and a statistic does not store them at once; the count moves only
    // with the next step, and both changes go in a single store.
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

    // The upload is accepted with an id of zero or more even though the board's handle is unknown,
    // and it waits for the find.
    EXPECT_GE(CallReal("steam_upload_score", {Str("hiscores"), Real(150)}), 0.0);
    uint64_t board = 0;
    int32_t method = 0, score = 0;
    EXPECT_FALSE(library.LastUpload(&board, &method, &score)); // the board is not known yet

    s.Step(); // the find's result is fetched through the dispatch; the upload waiting for it goes
    EXPECT_TRUE(s.console.Contains("found leaderboard: hiscores\n")) << s.console.Text();
    // Asserted rather than expected, since the three values below are filled in only when an
    // upload has happened.
    ASSERT_TRUE(library.LastUpload(&board, &method, &score));
    EXPECT_EQ(board, 0x5150u);
    EXPECT_EQ(method, 1);
    EXPECT_EQ(score, 150);

    // A second step is needed because the upload was sent during the first one, so its own result
    // can only come with a later pump.
    s.Step(); // the upload's result, read from the library's layout
    const SeenAsyncEvent* e = SteamSessionEvent(s, "leaderboard_upload");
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
    // The statistics have to be ready first. Otherwise the 0 from setting the achievement would be
    // the refusal given before they arrive and would say nothing about the absent method.
    ASSERT_EQ(CallReal("steam_stats_ready", {}), 1.0);

    const std::string missing =
        "Store library: SteamAPI_ISteamUserStats_SetAchievement not found, answering without the store\n";
    EXPECT_EQ(CallReal("steam_set_achievement", {Str("ACH_WIN")}), 0.0);
    // The repeated call gives the loader a second chance to report the method, which the
    // single-occurrence check below depends on.
    EXPECT_EQ(CallReal("steam_set_achievement", {Str("ACH_WIN")}), 0.0);
    EXPECT_EQ(library.Achieved("ACH_WIN"), 0);
    const std::string& log = s.console.Text();
    ASSERT_NE(log.find(missing), std::string::npos) << log;
    // The first and last positions are equal only when the text occurs exactly once; the assertion
    // before this rules out that both are npos.
    EXPECT_EQ(log.find(missing), log.rfind(missing)); // reported once

    // The methods it has still answer; nothing was accepted, so nothing is stored.
    library.SetAchieved("ACH_OLD");
    EXPECT_EQ(CallReal("steam_get_achievement", {Str("ACH_OLD")}), 1.0);
    // A step is where a store would follow an accepted change, so the count is checked after one.
    s.Step();
    EXPECT_EQ(library.Stores(), 0);

    // Without an interface's accessor its methods answer as without the store, never called.
    EXPECT_TRUE(s.console.Contains("Store library: no interface accessor SteamAPI_SteamFriends_v017 (or an "
                                   "older version), answering without the store\n"))
        << s.console.Text();
    // The complete library answers "Library Player" to the same built-in, so the empty text shows
    // the call went without the store.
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
    // Cleared after the real statistics arrived, so that the log checks below see only what the
    // queued messages cause.
    s.console.Clear();

    library.Queue(1101, int32_t{1}); // a statistics notice cut short: not read
    library.Queue(331, SteamLibraryOverlayNotice{1, 1, 480});
    // The byte's value is 0, yet the built-in answers 1 after the step: the arrival of this
    // callback is the signal, not its content.
    library.Queue(2302, uint8_t{0});
    library.Queue(1321, SteamLibrarySubscribedNotice{0x1234567, 480});
    library.Queue(1321, SteamLibrarySubscribedNotice{0x7654321, 999}); // another game's: ignored
    library.Queue(3405, SteamLibraryInstalledNotice{480, 0xABCDEF});
    // Queuing changes nothing by itself. Both answers stay 0 until the step pumps the messages.
    EXPECT_EQ(CallReal("steam_is_overlay_activated", {}), 0.0);
    EXPECT_EQ(CallReal("steam_is_screenshot_requested", {}), 0.0);
    s.Step();

    const std::string& log = s.console.Text();
    EXPECT_EQ(CallReal("steam_is_overlay_activated", {}), 1.0);
    EXPECT_TRUE(s.console.Contains("Steam overlay now active\n")) << log;
    EXPECT_EQ(CallReal("steam_is_screenshot_requested", {}), 1.0);
    // The subscribed item is logged in decimal, 0x1234567 being 19088743, and the installed one
    // below in hexadecimal. The text that must be absent, 124076833, is 0x7654321, the item of the
    // other game.
    EXPECT_TRUE(s.console.Contains("Steam UGC - an item was subscribed (19088743)\n")) << log;
    EXPECT_FALSE(s.console.Contains("(124076833)")) << log;
    EXPECT_TRUE(s.console.Contains("SteamUGC - an item was installed (abcdef)\n")) << log;
    // The 1101 notice queued above has only 4 bytes, so it must leave no line about statistics at
    // all, neither a success nor a failure.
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

    // The range 1 to 2 takes in both ends, which gives the two entries expected below. The id
    // returned here is compared with the one in the event.
    double id = CallReal("steam_download_scores", {Str("hiscores"), Real(1), Real(2)});
    s.Step(); // the find, then the download it sent
    s.Step();
    const SeenAsyncEvent* found = nullptr;
    // The count() checks come first because at() throws when an event lacks the key. There is no
    // break, so the last match is kept. The pointer leads into s.events.seen, so it must not be
    // used after a step that may add events.
    for (const SeenAsyncEvent& e : s.events.seen)
        if (e.texts.count("event_type") && e.texts.at("event_type") == "leaderboard_download" && e.reals.count("id") &&
            e.reals.at("id") == id)
            found = &e;
    ASSERT_NE(found, nullptr) << s.console.Text();
    EXPECT_EQ(found->reals.at("num_entries"), 2.0);
    EXPECT_EQ(found->texts.at("lb_name"), "hiscores");
    // The whole text is compared, so spacing, line breaks and the comma between entries but not
    // after the last one are all part of what is checked.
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
    // Each row names one way to fail through a pointer to member function, so the same steps run
    // for both; what is added to the messages to tell the rows apart.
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
        // The failure is set up before this call, because the upload is what sends the find. The
        // count of 1 uses it up on the first find and lets the second succeed.
        CallReal("steam_upload_score", {Str("hiscores"), Real(42)});
        s.Step();
        EXPECT_TRUE(s.console.Contains("IO Error finding leaderboard \"hiscores\" - retrying\n"))
            << way.what << "\n" << s.console.Text();
        uint64_t board = 0;
        int32_t method = 0, score = 0;
        // The step that reports the failure sends the find again, but the upload must still be
        // waiting for the board.
        EXPECT_FALSE(library.LastUpload(&board, &method, &score)) << way.what;
        // One more step is enough: the second find's result arrives and the waiting upload is sent
        // within the same pump.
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
    const SeenAsyncEvent* e = SteamSessionEvent(s, "ugc_item_details");
    ASSERT_NE(e, nullptr) << s.console.Text();
    EXPECT_EQ(e->reals.at("id"), id);
    // Neighbouring fields mostly get different values, such as 1000, 2000 and 3000 for the three
    // times, so a wrong offset shows up as a wrong number. The score 0.75 is exact in binary,
    // which makes the comparison for equality valid even if it passed through a float.
    const std::pair<const char*, double> reals[] = {
        {"result", 1},        {"cached_data", 1},       {"file_type", 2},          {"creator_app_id", 480},
        {"consumer_app_id", 481}, {"time_created", 1000}, {"time_updated", 2000}, {"time_added_to_user_list", 3000},
        {"visibility", 1},    {"banned", 0},            {"accepted_for_use", 1},   {"tags_truncated", 1},
        {"file_size", 4096},  {"preview_file_size", 512}, {"votes_up", 11},        {"votes_down", 3},
        {"score", 0.75},      {"num_children", 256},      {"account_id_owner", 0x77}};
    for (const auto& [key, value] : reals)
    {
        // Checked before at(), so a missing key fails with its name instead of ending the test
        // with an exception.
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

// The store files through the library's remote storage (found by an older accessor): writes,
// reads, sizes, the quota's two numbers, the cloud switches, a share and a publish with their
// results read from the library's layout, and a download whose file name comes from its result.
TEST(SteamLibrary, StoreFilesSharesAndPublishesGoThroughTheLibrary)
{
    SteamLibraryStandIn library(PONDREL_TEST_STORELIB_DIR);
    ASSERT_TRUE(library.Loaded());
    SteamSession s(480, [](SteamSession&) { Steam_SetProgramFolder(PONDREL_TEST_STORELIB_DIR); }, false);
    ASSERT_TRUE(Steam_IsInitialised()) << s.console.Text();
    s.Step(); // the statistics

    EXPECT_EQ(CallReal("steam_file_write", {Str("save.txt"), Str("hello"), Real(5)}), 1.0);
    // The joined text requires the three calls in this order with no other recorded call between
    // them. The number 4294967295 is 2^32 - 1, all 32 bits set, printed as unsigned.
    EXPECT_TRUE(library.Called("FileForget save.txt\nFileWrite save.txt 5\nSetSyncPlatforms save.txt 4294967295"))
        << library.Calls();
    EXPECT_EQ(testbuiltins::CallText("steam_file_read", {Str("save.txt")}), "hello");
    EXPECT_EQ(CallReal("steam_file_size", {Str("save.txt")}), 5.0);
    EXPECT_EQ(CallReal("steam_file_exists", {Str("save.txt")}), 1.0);
    EXPECT_EQ(CallReal("steam_file_persisted", {Str("save.txt")}), 1.0);
    // This file is put into the library directly, not through steam_file_write, and counts as
    // existing but not persisted. It is the contrast to save.txt, which is both.
    library.SetFile("local.tmp", "x");
    EXPECT_EQ(CallReal("steam_file_persisted", {Str("local.tmp")}), 0.0);
    // Both numbers are too large for a signed 32-bit integer, and the total for an unsigned one
    // too: cut to 32 bits, 6000000000 would arrive as 1705032704. They also differ, so swapping
    // total and free would show.
    EXPECT_EQ(CallReal("steam_get_quota_total", {}), 6000000000.0);
    EXPECT_EQ(CallReal("steam_get_quota_free", {}), 2500000000.0);
    // The two switches answer differently, so a mix-up of account and app would fail one of the
    // lines.
    EXPECT_EQ(CallReal("steam_is_cloud_enabled_for_account", {}), 1.0);
    EXPECT_EQ(CallReal("steam_is_cloud_enabled_for_app", {}), 0.0);
    EXPECT_EQ(CallReal("steam_file_delete", {Str("local.tmp")}), 1.0);
    EXPECT_EQ(CallReal("steam_file_exists", {Str("local.tmp")}), 0.0);

    // Cleared because the share's output is compared as a whole, not searched for.
    s.console.Clear();
    EXPECT_EQ(CallReal("steam_file_share", {Str("save.txt")}), 1.0);
    s.Step();
    EXPECT_EQ(s.console.Text(), "Uploading save.txt to cloud...\nFile share success\n");

    // A publish: its share, then the publish call with this game's id and no tags, then its result.
    library.SetFile("lvl", "level");
    EXPECT_EQ(CallReal("steam_publish_workshop_file", {Str("lvl"), Str(""), Str("Title"), Str("Text")}), 1.0);
    s.Step();
    // The empty second argument leaves nothing between its two spaces in the recorded line, hence
    // the double space after "lvl".
    EXPECT_TRUE(library.Called("PublishWorkshopFile lvl  480 Title Text 0 tags 0 0")) << library.Calls();
    s.Step();
    EXPECT_TRUE(s.console.Contains("workshop publish success\n")) << s.console.Text();

    // Both halves of the handle are set: 0x0000000900000009 is 38654705673, and losing the upper
    // half would leave just 9. The library is given the path with the session's prefix, while the
    // event further down repeats the name as the caller gave it.
    const double id = CallReal("steam_ugc_download", {Int64(0x0000000900000009ll), Str("maps/castle.dat")});
    EXPECT_TRUE(library.Called("UGCDownloadToLocation " + std::to_string(0x0000000900000009ll) + " " + s.game.prefix +
                               "maps/castle.dat 0"))
        << library.Calls();
    s.Step();
    const SeenAsyncEvent* e = SteamSessionEvent(s, "ugc_download");
    ASSERT_NE(e, nullptr) << s.console.Text();
    EXPECT_EQ(e->reals.at("id"), id);
    EXPECT_EQ(e->reals.at("result"), 1.0);
    EXPECT_EQ(e->texts.at("original_filename"), "original.bin");
    EXPECT_EQ(e->texts.at("dest_filename"), "maps/castle.dat");
    EXPECT_EQ(e->int64s.at("ugc_handle"), 0x0000000900000009ll);
    // With every awaited result delivered, no call result may be left registered.
    EXPECT_EQ(SteamCallResults_Count(), 0);
    EXPECT_EQ(library.ProtocolErrors(), 0);
}

// The overlay's dialogs and pages, the languages, a friend's name at hand and a screenshot
// reach the library with their arguments; real statistics, rates, clearing, resets and a board's
// creation too; an achievement-stored notice for this game is logged.
TEST(SteamLibrary, OverlayLanguagesScreenshotsAndStatisticsGoThroughTheLibrary)
{
    SteamLibraryStandIn library(PONDREL_TEST_STORELIB_DIR);
    ASSERT_TRUE(library.Loaded());
    SteamSession s(480, [](SteamSession&) { Steam_SetProgramFolder(PONDREL_TEST_STORELIB_DIR); }, false);
    ASSERT_TRUE(Steam_IsInitialised()) << s.console.Text();
    // Checked before the first step, so the hook must have been set while the session was
    // initialising.
    EXPECT_TRUE(library.Called("HookScreenshots 1")) << library.Calls();
    s.Step();

    // The low 32 bits are 0x42, which is 66. That number returns in the name "friend66" expected
    // at the end of this test.
    const int64_t user = static_cast<int64_t>(0x0110000100000042ull);
    EXPECT_EQ(CallReal("steam_activate_overlay", {Real(5)}), 1.0);
    EXPECT_EQ(CallReal("steam_activate_overlay_browser", {Str("https://example.invalid")}), 1.0);
    EXPECT_EQ(CallReal("steam_activate_overlay_store", {Real(70)}), 1.0);
    EXPECT_EQ(CallReal("steam_activate_overlay_user", {Str("chat"), Int64(user)}), 1.0);
    // One text covers all four calls, so their order counts too. The built-in's number 5 reaches
    // the library as the dialog name "Achievements".
    EXPECT_TRUE(library.Called("ActivateGameOverlay Achievements\nActivateGameOverlayToWebPage https://example.invalid 0\n"
                               "ActivateGameOverlayToStore 70 0\nActivateGameOverlayToUser chat " +
                               std::to_string(user)))
        << library.Calls();
    EXPECT_EQ(CallReal("steam_is_overlay_enabled", {}), 1.0);
    EXPECT_EQ(testbuiltins::CallText("steam_current_game_language", {Real(0)}), "latin");
    EXPECT_EQ(testbuiltins::CallText("steam_available_languages", {Real(0)}), "latin,greek");

    const double nameId = CallReal("steam_get_user_persona_name", {Int64(user)});
    EXPECT_TRUE(library.Called("RequestUserInformation " + std::to_string(user) + " 1")) << library.Calls();
    TempFolder::Write(s.game.prefix + "shot.png", "png");
    EXPECT_EQ(CallReal("steam_send_screenshot", {Str("shot.png"), Real(64), Real(32)}), 81.0);
    // The library gets the full path under the session's prefix, and "(null)" stands where no
    // third file name is passed.
    EXPECT_TRUE(library.Called("AddScreenshotToLibrary " + s.game.prefix + "shot.png (null) 64x32")) << library.Calls();

    EXPECT_EQ(CallReal("steam_set_stat_float", {Str("speed"), Real(2.5)}), 1.0);
    // 2.5 is exact as a float, so the value survives the change from double to float and back, and
    // equality can be tested.
    EXPECT_EQ(library.FloatStat("speed"), 2.5f);
    EXPECT_EQ(CallReal("steam_get_stat_float", {Str("speed")}), 2.5);
    EXPECT_EQ(CallReal("steam_set_stat_avg_rate", {Str("rate"), Real(3), Real(1.5)}), 1.0);
    // The rate is the count divided by the length given above: 3 / 1.5 = 2.
    EXPECT_EQ(CallReal("steam_get_stat_avg_rate", {Str("rate")}), 2.0);
    // Set first so that the clearing has something to undo; otherwise the 0 read afterwards would
    // prove nothing.
    library.SetAchieved("ACH_OLD");
    EXPECT_EQ(CallReal("steam_clear_achievement", {Str("ACH_OLD")}), 1.0);
    EXPECT_EQ(library.Achieved("ACH_OLD"), 0);
    testbuiltins::CallBuiltin("steam_reset_all_stats_achievements", {});
    EXPECT_TRUE(library.Called("ResetAllStats 1")) << library.Calls();
    EXPECT_EQ(CallReal("steam_create_leaderboard", {Str("made"), Real(1), Real(2)}), 1.0);
    EXPECT_TRUE(library.Called("FindOrCreateLeaderboard made 1 2")) << library.Calls();

    SteamLibraryAchievementStored stored{480, "ACH_WIN"};
    library.Queue(1103, stored);
    stored.gameId = 999; // another game's: not logged
    // The variable is changed and sent again, which works only because each Queue call hands over
    // the bytes as they are at that moment. The first notice still has to count as game 480's.
    library.Queue(1103, stored);
    // It starts with this game's number, so only its length, 4 bytes against 136, can keep it from
    // being read.
    library.Queue(1103, uint32_t{480}); // cut short: not read
    s.console.Clear();
    s.Step();
    EXPECT_TRUE(s.console.Contains("found leaderboard: made\n")) << s.console.Text();
    const std::string& log = s.console.Text();
    const std::string success = "achievement store SUCCESS\n";
    ASSERT_NE(log.find(success), std::string::npos) << log;
    // Of the three notices queued, exactly one may be logged.
    EXPECT_EQ(log.find(success), log.rfind(success));

    const SeenAsyncEvent* e = nullptr;
    for (const SeenAsyncEvent& seen : s.events.seen)
        if (seen.texts.count("event_type") && seen.texts.at("event_type") == "user_persona_name") e = &seen;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("id"), nameId);
    EXPECT_EQ(e->texts.at("persona_name"), "friend66");
    EXPECT_EQ(library.ProtocolErrors(), 0);
}

// Workshop items through the library: the subscribed item found at the start and whitelisted,
// its install and update info, an item created and updated (every setter with its argument),
// the update's progress, subscribing and unsubscribing, each result read from its layout.
TEST(SteamLibrary, WorkshopItemsGoThroughTheLibrary)
{
    SteamLibraryStandIn library(PONDREL_TEST_STORELIB_DIR);
    ASSERT_TRUE(library.Loaded());
    SteamSession s(480, [](SteamSession&) { Steam_SetProgramFolder(PONDREL_TEST_STORELIB_DIR); }, false);
    ASSERT_TRUE(Steam_IsInitialised()) << s.console.Text();
    // No step has run yet, so the subscribed item must have been found during initialisation.
    EXPECT_TRUE(s.console.Contains("Found 1 subscribed items\nAdding Workshop Item to whitelist: /workshop/8\n"))
        << s.console.Text();
    const int64_t item = 0x0000000800000008ll;
    EXPECT_EQ(CallReal("steam_ugc_num_subscribed_items", {}), 1.0);
    // The test makes the list for the built-in to fill and frees its slot itself, once the
    // contents are checked.
    const int32_t list = DsList_Create();
    EXPECT_EQ(CallReal("steam_ugc_get_subscribed_items", {Real(list)}), 1.0);
    ASSERT_EQ(DsList_Get(list)->Size(), 1);
    EXPECT_EQ(DsList_Get(list)->GetItem(0)->i64, item);
    DsList_DestroySlot(list);

    // One map serves all the information calls of this test, each adding its own keys or replacing
    // shared ones such as "bytes_total". It is destroyed only after the progress has been read.
    const int32_t map = DsMap_Create();
    EXPECT_EQ(CallReal("steam_ugc_get_item_install_info", {Int64(item), Real(map)}), 1.0);
    EXPECT_EQ(SteamLibraryMapReal(map, "size_on_disk"), 4096.0);
    EXPECT_EQ(SteamLibraryMapReal(map, "legacy_item"), 0.0);
    ASSERT_NE(SteamMapValue(map, "folder"), nullptr);
    EXPECT_STREQ(ScriptValue_GetStringText(SteamMapValue(map, "folder")), "/workshop/8");
    EXPECT_EQ(CallReal("steam_ugc_get_item_update_info", {Int64(item), Real(map)}), 1.0);
    const std::pair<const char*, double> info[] = {{"bytes_downloaded", 1000}, {"bytes_total", 3000},
                                                   {"needs_update", 1},        {"is_installed", 1},
                                                   {"is_downloading", 0},      {"is_legacy", 0}};
    for (const auto& [key, value] : info)
        EXPECT_EQ(SteamLibraryMapReal(map, key), value) << key;
    // The item next to the subscribed one is unknown to the library, so the built-in answers 0.
    EXPECT_EQ(CallReal("steam_ugc_get_item_update_info", {Int64(item + 1), Real(map)}), 0.0);

    const double created = CallReal("steam_ugc_create_item", {Real(480), Real(2)});
    EXPECT_TRUE(library.Called("CreateItem 480 2")) << library.Calls();
    const int64_t update = SteamCallInt64("steam_ugc_start_item_update", {Real(480), Int64(item)});
    EXPECT_EQ(update, 0x0000000600000003ll);
    EXPECT_TRUE(library.Called("StartItemUpdate 480 " + std::to_string(item))) << library.Calls();
    // The preview file and content folder are made under the session's prefix, the same paths that
    // the setter lines further down must show.
    TempFolder::Write(s.game.prefix + "shot.png", "png");
    OS_CreateDirectory((s.game.prefix + "level").c_str());
    EXPECT_EQ(CallReal("steam_ugc_set_item_title", {Int64(update), Str("Castle")}), 1.0);
    EXPECT_EQ(CallReal("steam_ugc_set_item_description", {Int64(update), Str("On a hill")}), 1.0);
    EXPECT_EQ(CallReal("steam_ugc_set_item_visibility", {Int64(update), Real(2)}), 1.0);
    ScriptValue tags;
    // The value starts out undefined and becomes an array when its elements are set. The two
    // strings and the array were made by hand, so they are released by hand once the built-in has
    // used them.
    ScriptValue_SetUndefined(&tags);
    ScriptValue red = Str("red"), blue = Str("blue");
    ScriptValue_SetElement(&tags, &red, 0);
    ScriptValue_SetElement(&tags, &blue, 1);
    EXPECT_EQ(CallReal("steam_ugc_set_item_tags", {Int64(update), tags}), 1.0);
    ScriptValue_Release(&red);
    ScriptValue_Release(&blue);
    ScriptValue_Release(&tags);
    EXPECT_EQ(CallReal("steam_ugc_set_item_content", {Int64(update), Str("level")}), 1.0);
    EXPECT_EQ(CallReal("steam_ugc_set_item_preview", {Int64(update), Str("shot.png")}), 1.0);
    const std::string handle = std::to_string(update);
    // The six setters have to appear in the order they were called, each with the update's handle,
    // and the two relative names completed with the prefix.
    EXPECT_TRUE(library.Called("SetItemTitle " + handle + " Castle\nSetItemDescription " + handle +
                               " On a hill\nSetItemVisibility " + handle + " 2\nSetItemTags " + handle +
                               " red blue admin 0\nSetItemContent " + handle + " " + s.game.prefix +
                               "level\nSetItemPreview " + handle + " " + s.game.prefix + "shot.png"))
        << library.Calls();
    const double submitted = CallReal("steam_ugc_submit_item_update", {Int64(update), Str("First")});
    EXPECT_TRUE(library.Called("SubmitItemUpdate " + handle + " First")) << library.Calls();
    // Read after the submit but before the step that brings its result, the time when an update is
    // under way.
    EXPECT_EQ(CallReal("steam_ugc_get_item_update_progress", {Int64(update), Real(map)}), 1.0);
    EXPECT_EQ(SteamLibraryMapReal(map, "status_code"), 4.0);
    EXPECT_STREQ(ScriptValue_GetStringText(SteamMapValue(map, "status_string")), "UploadingPreviewFile");
    // Both byte counts are above 4294967295, so passing them through 32 bits anywhere would change
    // them.
    EXPECT_EQ(SteamLibraryMapReal(map, "bytes_processed"), 5000000000.0);
    EXPECT_EQ(SteamLibraryMapReal(map, "bytes_total"), 7000000000.0);
    DsMap_DestroyIndex(map);

    const double subscribed = CallReal("steam_ugc_subscribe_item", {Int64(0x0000000A0000000All)});
    const double unsubscribed = CallReal("steam_ugc_unsubscribe_item", {Int64(0x0000000B0000000Bll)});
    // The creation, update, subscription and unsubscription are all waiting by now, and this one
    // step delivers their four results.
    s.Step();
    const struct
    {
        const char* type;
        double id;
        double result;
        int64_t item; // 0: the event has none
        double legal; // -1: the event has none
    } results[] = {
        {"ugc_create_item", created, 1, 0x0000000500000099ll, 1},
        {"ugc_update_item", submitted, 1, 0, 1},
        {"ugc_subscribe_item", subscribed, 1, 0x0000000A0000000All, -1},
        {"ugc_unsubscribe_item", unsubscribed, 2, 0x0000000B0000000Bll, -1},
    };
    for (const auto& r : results)
    {
        const SeenAsyncEvent* e = SteamSessionEvent(s, r.type);
        ASSERT_NE(e, nullptr) << r.type << "\n" << s.console.Text();
        EXPECT_EQ(e->reals.at("id"), r.id) << r.type;
        EXPECT_EQ(e->reals.at("result"), r.result) << r.type;
        if (r.item)
        {
            EXPECT_EQ(e->int64s.at("published_file_id"), r.item) << r.type;
        }
        if (r.legal >= 0)
        {
            EXPECT_EQ(e->reals.at("legal_agreement_required"), r.legal) << r.type;
        }
    }
    EXPECT_EQ(SteamCallResults_Count(), 0);
    EXPECT_EQ(library.ProtocolErrors(), 0);
}

// Queries through the library: both kinds made with this user's account and this game's id,
// every option with its value, and the result's counts, its cached flag and each result's
// details read from the library's layout; the query is released after.
TEST(SteamLibrary, WorkshopQueriesGoThroughTheLibrary)
{
    SteamLibraryStandIn library(PONDREL_TEST_STORELIB_DIR);
    ASSERT_TRUE(library.Loaded());
    SteamSession s(480, [](SteamSession&) { Steam_SetProgramFolder(PONDREL_TEST_STORELIB_DIR); }, false);
    ASSERT_TRUE(Steam_IsInitialised()) << s.console.Text();

    // The first three numbers keep their order after the account 66, and the fourth goes to the
    // end, behind 0 and this game's id 480. The handles count up, so the next query made ends in
    // 2.
    EXPECT_EQ(SteamCallInt64("steam_ugc_create_query_user", {Real(0), Real(1), Real(2), Real(3)}),
              0x0000000400000001ll);
    EXPECT_TRUE(library.Called("CreateQueryUserUGCRequest 66 0 1 2 0 480 3")) << library.Calls();
    const int64_t query = SteamCallInt64("steam_ugc_create_query_all", {Real(4), Real(5), Real(6)});
    EXPECT_EQ(query, 0x0000000400000002ll);
    EXPECT_TRUE(library.Called("CreateQueryAllUGCRequest 4 5 0 480 6")) << library.Calls();

    const std::string q = std::to_string(query);
    // Each row gives one option built-in, its argument and the exact line the library must record.
    // The lines hold the query's handle as text, so the table has to come after the query is made.
    const struct
    {
        const char* builtin;
        const char* text; // the option's text, or null for a number
        double number;
        std::string line;
    } options[] = {
        {"steam_ugc_query_add_required_tag", "red", 0, "AddRequiredTag " + q + " red"},
        {"steam_ugc_query_add_excluded_tag", "blue", 0, "AddExcludedTag " + q + " blue"},
        {"steam_ugc_query_set_return_long_description", nullptr, 1, "SetReturnLongDescription " + q + " 1"},
        {"steam_ugc_query_set_return_total_only", nullptr, 0, "SetReturnTotalOnly " + q + " 0"},
        {"steam_ugc_query_set_allow_cached_response", nullptr, 90, "SetAllowCachedResponse " + q + " 90"},
        {"steam_ugc_query_set_cloud_filename_filter", "castle.dat", 0, "SetCloudFileNameFilter " + q + " castle.dat"},
        {"steam_ugc_query_set_match_any_tag", nullptr, 1, "SetMatchAnyTag " + q + " 1"},
        {"steam_ugc_query_set_search_text", "moat", 0, "SetSearchText " + q + " moat"},
        {"steam_ugc_query_set_ranked_by_trend_days", nullptr, 14, "SetRankedByTrendDays " + q + " 14"},
    };
    for (const auto& o : options)
    {
        // A null text selects the number instead, so Str is never given a null pointer.
        EXPECT_EQ(CallReal(o.builtin, {Int64(query), o.text ? Str(o.text) : Real(o.number)}), 1.0) << o.builtin;
        EXPECT_TRUE(library.Called(o.line)) << o.builtin << "\n" << library.Calls();
        // The same call with a handle of 0 must be refused, whatever the argument is.
        EXPECT_EQ(CallReal(o.builtin, {Int64(0), o.text ? Str(o.text) : Real(o.number)}), 0.0) << o.builtin;
    }

    struct Listed
    {
        int64_t item;
        std::string title;
        double votes, account;
    };
    std::vector<Listed> listed;
    // The results are read while the event is being delivered, and copied out by value, so the
    // checks after the step don't depend on the list and its maps still existing. The event just
    // recorded is the last in s.events.seen, and the events of other kinds are passed over.
    s.events.during = [&](int32_t)
    {
        const SeenAsyncEvent& e = s.events.seen.back();
        if (!e.texts.count("event_type") || e.texts.at("event_type") != "ugc_query" || !e.reals.count("results_list"))
            return;
        CDS_List* results = DsList_Get(static_cast<int32_t>(e.reals.at("results_list")));
        // An assertion in here leaves only this function, not the test. The size check on listed
        // further down is what stops the test if nothing was collected.
        ASSERT_NE(results, nullptr);
        for (int32_t i = 0; i < results->Size(); ++i)
        {
            // Each list entry is a number, the index of a map holding that result's details.
            const int32_t entry = static_cast<int32_t>(results->GetItem(i)->real);
            const ScriptValue* title = SteamMapValue(entry, "title");
            const ScriptValue* id = SteamMapValue(entry, "published_file_id");
            ASSERT_TRUE(title && title->Is(ValueKind::String) && id && id->Is(ValueKind::Int64));
            listed.push_back({id->i64, ScriptValue_GetStringText(title), SteamLibraryMapReal(entry, "votes_up"),
                              SteamLibraryMapReal(entry, "account_id_owner")});
        }
    };
    const double id = CallReal("steam_ugc_send_query", {Int64(query)});
    EXPECT_TRUE(library.Called("SendQueryUGCRequest " + q)) << library.Calls();
    s.Step();
    // The function refers to listed, which is destroyed before s because it was declared later.
    // Taking it off here keeps an event during the session's end from reaching a vector that is
    // gone.
    s.events.during = nullptr;
    const SeenAsyncEvent* e = SteamSessionEvent(s, "ugc_query");
    ASSERT_NE(e, nullptr) << s.console.Text();
    EXPECT_EQ(e->reals.at("id"), id);
    EXPECT_EQ(e->reals.at("result"), 1.0);
    // Two results came back out of five that match, so the two counts cannot be confused.
    EXPECT_EQ(e->reals.at("num_results"), 2.0);
    EXPECT_EQ(e->reals.at("total_matching"), 5.0);
    EXPECT_EQ(e->reals.at("cached_data"), 1.0);
    EXPECT_EQ(e->int64s.at("ugc_query_handle"), query);
    ASSERT_EQ(listed.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        // The loop also checks the order: items 256 and 257, with votes 20 and 21 and accounts 96
        // and 97. If the first result's details were read twice, the second pass would fail.
        EXPECT_EQ(listed[i].item, static_cast<int64_t>(0x100 + i)) << i;
        EXPECT_EQ(listed[i].title, "Result " + std::to_string(i)) << i;
        EXPECT_EQ(listed[i].votes, 20.0 + static_cast<double>(i)) << i;
        EXPECT_EQ(listed[i].account, 0x60 + static_cast<double>(i)) << i;
    }
    EXPECT_TRUE(library.Called("ReleaseQueryUGCRequest " + q)) << library.Calls();
    EXPECT_EQ(library.ProtocolErrors(), 0);
}
