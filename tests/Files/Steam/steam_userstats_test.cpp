// Store statistics, achievements and leaderboards through the steam_* built-ins, over the fake client.
#include <gtest/gtest.h>

#include <string>

#include "Files/Base/Checksum.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Steam/steam_userstats.h"
#include "tests/support/TestBuffers.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestSteam.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallReal;
using namespace testvalues;

namespace
{
const SeenAsyncEvent* FindEvent(const SteamSession& s, const char* type, double id)
{
    for (const SeenAsyncEvent& e : s.events.seen)
    {
        auto t = e.texts.find("event_type");
        auto i = e.reals.find("id");
        if (t != e.texts.end() && t->second == type && (id < 0 || (i != e.reals.end() && i->second == id)))
            return &e;
    }
    return nullptr;
}

void AddBoard(SteamSession& s, const char* name, int entries)
{
    steam::FakeBoard board;
    board.name = name;
    for (int i = 0; i < entries; ++i)
    {
        steam::SteamId user = 1000 + static_cast<steam::SteamId>(i);
        board.entries.push_back({user, 500 - i, {}});
        s.Fake().friendNames[user] = "p" + std::to_string(i);
    }
    s.Fake().boards.push_back(board);
}
} // namespace

TEST(SteamStats, AchievementsWaitForTheStatsAndAreStoredAtTheNextStep)
{
    SteamSession s(480);
    EXPECT_EQ(CallReal("steam_stats_ready", {}), 0.0);
    EXPECT_EQ(CallReal("steam_set_achievement", {Str("ACH_WIN")}), 0.0);
    EXPECT_FALSE(s.Fake().achievements["ACH_WIN"]);
    EXPECT_EQ(CallReal("steam_get_achievement", {Str("ACH_WIN")}), 0.0);

    s.Step(); // the statistics arrive
    EXPECT_TRUE(s.console.Contains("Received stats and achievements from Steam\n"));
    EXPECT_EQ(CallReal("steam_stats_ready", {}), 1.0);
    EXPECT_EQ(CallReal("steam_set_achievement", {Str("ACH_WIN")}), 1.0);
    EXPECT_EQ(CallReal("steam_set_stat_int", {Str("kills"), Real(12)}), 1.0);
    EXPECT_EQ(CallReal("steam_get_achievement", {Str("ACH_WIN")}), 1.0);
    EXPECT_EQ(CallReal("steam_get_stat_int", {Str("kills")}), 12.0);
    EXPECT_EQ(s.Fake().storeCalls, 0);

    s.Step(); // both changes are stored together
    EXPECT_EQ(s.Fake().storeCalls, 1);
    EXPECT_TRUE(s.console.Contains("StoreStats called\n"));
    s.Step();
    EXPECT_TRUE(s.console.Contains("StoreStats - success\n"));
    EXPECT_EQ(s.Fake().storeCalls, 1); // nothing pending any more

    // A refused store is tried again at the next step; a refused change stores nothing.
    s.Fake().storeAccepted = false;
    s.Fake().unknownNames = {"nope"};
    EXPECT_EQ(CallReal("steam_clear_achievement", {Str("nope")}), 0.0);
    // The client's refusal of a name is the answer, whatever it holds under it.
    s.Fake().intStats["nope"] = 5;
    EXPECT_EQ(CallReal("steam_get_stat_int", {Str("nope")}), 0.0);
    EXPECT_EQ(CallReal("steam_set_achievement", {Str("nope")}), 0.0);
    EXPECT_FALSE(s.Fake().achievements["nope"]);
    s.Step();
    EXPECT_EQ(s.Fake().storeCalls, 1);
    EXPECT_EQ(CallReal("steam_clear_achievement", {Str("ACH_WIN")}), 1.0);
    EXPECT_EQ(CallReal("steam_get_achievement", {Str("ACH_WIN")}), 0.0) << "known, not achieved";
    s.Step();
    s.Step();
    EXPECT_EQ(s.Fake().storeCalls, 3);
}

// The resets pass whether the achievements go too, and are stored at the next step like any change.
TEST(SteamStats, ResetsTellTheClientWhatToResetAndAreStored)
{
    SteamSession s(480);
    s.Step(); // the statistics arrive
    const struct
    {
        const char* builtin;
        const char* call;
    } resets[] = {
        {"steam_reset_all_stats", "ResetAllStats 0"},
        {"steam_reset_all_stats_achievements", "ResetAllStats 1"},
    };
    int stores = 0;
    for (const auto& r : resets)
    {
        const int before = s.Fake().Count(r.call);
        CallReal(r.builtin, {});
        EXPECT_EQ(s.Fake().Count(r.call), before + 1) << r.builtin;
        s.Step();
        EXPECT_EQ(s.Fake().storeCalls, ++stores) << r.builtin;
    }
    EXPECT_EQ(s.Fake().Count("ResetAllStats"), 2);
}

TEST(SteamStats, FailedOrForeignStatsCallbacksChangeNothing)
{
    SteamSession s(480, [](SteamSession& session) { session.Fake().statsResult = 2; });
    s.Step();
    EXPECT_TRUE(s.console.Contains("RequestStats - failed: 2\n"));
    EXPECT_EQ(CallReal("steam_stats_ready", {}), 0.0);
    // A callback for another game is ignored.
    s.Fake().appId = 481;
    s.Fake().statsResult = 1;
    Steam_UserStatsInterface()->RequestCurrentStats(); // answers for the client's id 481 ...
    s.Fake().appId = 480;                               // ... which is no longer this game's
    s.Step();
    EXPECT_EQ(CallReal("steam_stats_ready", {}), 0.0);
}

TEST(SteamBoards, TwoDownloadsForAnUnknownBoardSendOneFindAndLeaveNewestFirst)
{
    SteamSession s(480);
    AddBoard(s, "Daily", 3);
    double first = CallReal("steam_download_scores", {Str("Daily"), Real(1), Real(10)});
    double second = CallReal("steam_download_scores_around_user", {Str("Daily"), Real(-2), Real(2)});
    EXPECT_GE(first, 0.0);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(s.Fake().Count("FindLeaderboard"), 1);
    EXPECT_EQ(s.Fake().Count("DownloadLeaderboardEntries"), 0);

    s.Step(); // found: both queued requests go, newest first
    EXPECT_TRUE(s.console.Contains("found leaderboard: Daily\n"));
    ASSERT_EQ(s.Fake().Count("DownloadLeaderboardEntries"), 2);
    size_t newer = s.console.Text().find("Sending queued LB get: Daily, " + std::to_string(int(second)) + ", 1, -2, 2 \n");
    size_t older = s.console.Text().find("Sending queued LB get: Daily, " + std::to_string(int(first)) + ", 0, 1, 10 \n");
    ASSERT_NE(newer, std::string::npos) << s.console.Text();
    ASSERT_NE(older, std::string::npos);
    EXPECT_LT(newer, older);

    s.Step(); // the entries arrive; the events fire in the asynchronous pass
    const SeenAsyncEvent* e = FindEvent(s, "leaderboard_download", first);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->subtype, 69);
    EXPECT_EQ(e->reals.at("status"), 0.0);
    EXPECT_EQ(e->reals.at("num_entries"), 3.0);
    EXPECT_EQ(e->texts.at("lb_name"), "Daily");
    EXPECT_EQ(e->texts.at("entries"), "{\n\"entries\": [\n"
                                      "{ \"name\":\"p0\" , \"score\":500 , \"rank\":1 },\n"
                                      "{ \"name\":\"p1\" , \"score\":499 , \"rank\":2 },\n"
                                      "{ \"name\":\"p2\" , \"score\":498 , \"rank\":3 }\n"
                                      "]}");
    EXPECT_NE(FindEvent(s, "leaderboard_download", second), nullptr);

    // Now the handle is known: a third download goes straight out, without another find.
    CallReal("steam_download_friends_scores", {Str("Daily")});
    EXPECT_EQ(s.Fake().Count("FindLeaderboard"), 1);
    EXPECT_EQ(s.Fake().Count("DownloadLeaderboardEntries"), 3);
}

TEST(SteamBoards, AnUnknownBoardFailsItsDownloadsAndDropsItsUploads)
{
    SteamSession s(480);
    double id = CallReal("steam_download_scores", {Str("Nowhere"), Real(1), Real(5)});
    EXPECT_EQ(CallReal("steam_upload_score", {Str("Nowhere"), Real(77)}), 1.0); // upload ids start at 1
    s.Step();
    EXPECT_TRUE(s.console.Contains("Failed to find leaderboard \"Nowhere\"\n"));
    const SeenAsyncEvent* e = FindEvent(s, "leaderboard_download", id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("status"), -1.0);
    EXPECT_EQ(e->reals.at("lb_name"), 0.0);
    EXPECT_EQ(e->reals.at("entries"), 0.0);
    EXPECT_TRUE(s.Fake().uploads.empty());
    EXPECT_EQ(FindEvent(s, "leaderboard_upload", -1), nullptr);
    // The slot went: a new request asks again.
    CallReal("steam_upload_score", {Str("Nowhere"), Real(78)});
    EXPECT_EQ(s.Fake().Count("FindLeaderboard"), 2);
}

TEST(SteamBoards, UploadsCarryTheirMethodAndDetailsAndReportTheResult)
{
    SteamSession s(480);
    AddBoard(s, "Hi", 0);
    testbuffers::RegisterOnce();
    double buffer = testbuffers::CallReal("buffer_create", {Real(64), Real(1), Real(1)});
    for (int i = 1; i <= 10; ++i)
        testbuffers::CallReal("buffer_write", {Real(buffer), Real(1), Real(i)}); // buffer_u8, position 10

    EXPECT_EQ(CallReal("steam_upload_score_ext", {Str("Hi"), Real(300), Real(1)}), 1.0);
    EXPECT_EQ(CallReal("steam_upload_score_buffer", {Str("Hi"), Real(301), Real(buffer)}), 2.0);
    EXPECT_EQ(CallReal("steam_upload_score_buffer_ext", {Str("Hi"), Real(302), Real(99), Real(0.5)}), 3.0);
    EXPECT_TRUE(s.console.Contains("buffer index 99 does not exist - no data will be uploaded\n"));
    EXPECT_TRUE(s.Fake().uploads.empty());
    s.Step(); // the board's handle arrives: the queued uploads go, newest first
    ASSERT_EQ(s.Fake().uploads.size(), 3u);
    const steam::FakeUpload& forced = s.Fake().uploads[2];
    EXPECT_EQ(forced.score, 300);
    EXPECT_EQ(forced.method, 2);
    const steam::FakeUpload& withBuffer = s.Fake().uploads[1];
    EXPECT_EQ(withBuffer.method, 1);
    ASSERT_EQ(withBuffer.details.size(), 3u);
    EXPECT_EQ(withBuffer.details[0], 0x04030201);
    EXPECT_EQ(withBuffer.details[1], 0x08070605);
    EXPECT_EQ(withBuffer.details[2], 0x00000A09); // the last two bytes are zero
    EXPECT_TRUE(s.Fake().uploads[0].details.empty());
    EXPECT_EQ(s.Fake().uploads[0].method, 1); // force update is a number above 0.5

    s.Step(); // the results become leaderboard_upload events
    s.Step();
    int uploads = 0;
    for (const SeenAsyncEvent& e : s.events.seen)
        if (e.texts.count("event_type") && e.texts.at("event_type") == "leaderboard_upload")
        {
            ++uploads;
            EXPECT_EQ(e.texts.at("lb_name"), "Hi");
            EXPECT_EQ(e.reals.at("success"), 1.0);
            EXPECT_EQ(e.reals.at("updated"), 1.0);
            EXPECT_EQ(e.reals.at("score"), 299.0 + e.reals.at("post_id"));
        }
    EXPECT_EQ(uploads, 3);

    // A score the board did not take reports that it changed nothing.
    s.Fake().uploadChanged = false;
    const double kept = CallReal("steam_upload_score", {Str("Hi"), Real(5)});
    s.Step();
    s.Step();
    const SeenAsyncEvent* unchanged = nullptr;
    for (const SeenAsyncEvent& e : s.events.seen)
        if (e.texts.count("event_type") && e.texts.at("event_type") == "leaderboard_upload" &&
            e.reals.at("post_id") == kept)
            unchanged = &e;
    ASSERT_NE(unchanged, nullptr);
    EXPECT_EQ(unchanged->reals.at("success"), 1.0);
    EXPECT_EQ(unchanged->reals.at("updated"), 0.0);
    // Uploads sent straight to the known board take new ids too.
    EXPECT_EQ(kept, 4.0);
    EXPECT_EQ(CallReal("steam_upload_score", {Str("Hi"), Real(6)}), 5.0);
    testbuffers::ResetAll();
}

TEST(SteamBoards, DownloadsAreCappedAtOneHundredEntriesAndSixtyFourDetails)
{
    SteamSession s(480);
    AddBoard(s, "Big", 150);
    for (int i = 0; i < 70; ++i)
        s.Fake().boards[0].entries[0].details.push_back(i);
    double id = CallReal("steam_download_scores", {Str("Big"), Real(1), Real(150)});
    s.Step();
    s.Step();
    const SeenAsyncEvent* e = FindEvent(s, "leaderboard_download", id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("num_entries"), 100.0);
    EXPECT_TRUE(s.console.Contains("got scores for lb:Big 100 entries\n"));
    const std::string& text = e->texts.at("entries");
    size_t start = text.find("\"data\":\"") + 8;
    std::string data = text.substr(start, text.find('"', start) - start);
    EXPECT_EQ(Base64_DecodedSize(data.c_str()), 256u); // 64 values of 4 bytes
    uint8_t bytes[256];
    ASSERT_EQ(Base64_Decode(data.c_str(), sizeof bytes, bytes, false), 256u);
    EXPECT_EQ(bytes[4 * 63], 63);
    EXPECT_EQ(text.find("\"data\"", start), std::string::npos); // only the first entry has details
}

TEST(SteamBoards, NamesAreComparedByTheirFirst128Characters)
{
    SteamSession s(480);
    std::string base(128, 'b');
    AddBoard(s, (base + "-one").c_str(), 1);
    const std::string player = std::string(127, 'n') + "\xC3\xA9\xC3\xA9" + std::string(200, 'm');
    s.Fake().friendNames[1000] = player;
    CallReal("steam_download_scores", {Str((base + "-one").c_str()), Real(1), Real(1)});
    CallReal("steam_download_scores", {Str((base + "-two").c_str()), Real(1), Real(1)});
    EXPECT_EQ(s.Fake().Count("FindLeaderboard"), 1); // the same board
    s.Step();
    EXPECT_EQ(s.Fake().Count("DownloadLeaderboardEntries"), 2);
    s.Step();
    const SeenAsyncEvent* e = FindEvent(s, "leaderboard_download", -1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->texts.at("lb_name"), base); // the board name is kept to 128 characters
    // The player's name is not: the entries carry it whole.
    EXPECT_NE(e->texts.at("entries").find("\"" + player + "\" ,"), std::string::npos);
}

TEST(SteamBoards, FindRetriesAfterAnIOFailureAndCreateAsksOnce)
{
    SteamSession s(480);
    s.Fake().ioFailures = 1;
    EXPECT_EQ(CallReal("steam_create_leaderboard", {Str("New"), Real(1), Real(0)}), 1.0);
    EXPECT_EQ(CallReal("steam_create_leaderboard", {Str("New"), Real(1), Real(0)}), 1.0);
    EXPECT_EQ(s.Fake().Count("FindOrCreateLeaderboard"), 1);
    s.Step();
    EXPECT_TRUE(s.console.Contains("IO Error finding leaderboard \"New\" - retrying\n"));
    EXPECT_EQ(s.Fake().Count("FindOrCreateLeaderboard New 1 0"), 2);
    s.Step();
    EXPECT_TRUE(s.console.Contains("found leaderboard: New\n"));
    EXPECT_EQ(SteamCallResults_Count(), 0);
}

TEST(SteamBoards, BoardCallsNeedALoggedOnUser)
{
    SteamSession s(480);
    s.Fake().loggedOn = false;
    const struct
    {
        const char* name;
        std::vector<ScriptValue> args;
        double result;
        const char* line;
    } cases[] = {
        {"steam_create_leaderboard", {Str("X"), Real(0), Real(0)}, 0, "Create leaderboard failed: must be logged on\n"},
        {"steam_download_scores", {Str("X"), Real(0), Real(0)}, -1, "Download scores failed: must be logged on\n"},
        {"steam_upload_score", {Str("X"), Real(1)}, -1, "Upload score failed: must be logged on\n"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CallReal(c.name, c.args), c.result) << c.name;
        EXPECT_TRUE(s.console.Contains(c.line)) << c.name;
    }
    EXPECT_EQ(s.Fake().Count("Find"), 0);
}

// Player names are escaped so that the entries stay valid JSON.
TEST(SteamBoards, EntryNamesAreEscapedForJson)
{
    const int32_t details[2] = {1, -1};
    const SteamDownloadedEntry entries[] = {
        {"say \"hi\"", 5, 1, nullptr, 0},
        {"back\\slash\ttab\n", 4, 2, details, 2},
        {"unit\x1f", 3, 3, details + 1, 1},
    };
    std::string text;
    SteamLeaderboard_AppendEntriesJson(&text, entries, 3);
    EXPECT_EQ(text, "{\n\"entries\": [\n"
                    "{ \"name\":\"say \\\"hi\\\"\" , \"score\":5 , \"rank\":1 },\n"
                    "{ \"name\":\"back\\\\slash\\u0009tab\\u000a\" , \"score\":4 , \"rank\":2, \"data\":\"AQAAAP////8=\" },\n"
                    "{ \"name\":\"unit\\u001f\" , \"score\":3 , \"rank\":3, \"data\":\"/////w==\" }\n"
                    "]}");
}

// Names the client answers with null (the player's, a friend's, a board's) read as empty texts.
TEST(SteamBoards, NamesTheClientAnswersWithNullReadAsEmpty)
{
    SteamSession s(480);
    AddBoard(s, "Daily", 1);
    s.Fake().nullNames = true;
    EXPECT_EQ(testbuiltins::CallText("steam_get_persona_name", {}), "");
    double id = CallReal("steam_download_scores", {Str("Daily"), Real(1), Real(1)});
    CallReal("steam_upload_score", {Str("Daily"), Real(5)});
    s.Step(); // found: the queued requests go
    EXPECT_TRUE(s.console.Contains("Sending queued LB post: , 5 \n")) << s.console.Text();
    s.Step();
    EXPECT_TRUE(s.console.Contains("uploaded score 5 to lb  - score was updated\n")) << s.console.Text();
    const SeenAsyncEvent* e = FindEvent(s, "leaderboard_download", id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->texts.at("lb_name"), "");
    EXPECT_EQ(e->texts.at("entries"),
              "{\n\"entries\": [\n{ \"name\":\"\" , \"score\":500 , \"rank\":1 }\n]}");
    e = FindEvent(s, "leaderboard_upload", -1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->texts.at("lb_name"), "");
}

// Real statistics are kept as reals (not cut to whole numbers); an average rate is the client's
// count over the seconds, read back as a real statistic. A name the client refuses, or a rate
// over no time, is not accepted, and only accepted changes are stored.
TEST(SteamStats, RealAndRateStatisticsKeepTheirFractions)
{
    SteamSession s(480);
    s.Step(); // the statistics arrive
    s.Fake().unknownNames = {"nope"};
    EXPECT_EQ(CallReal("steam_set_stat_float", {Str("speed"), Real(2.5)}), 1.0);
    EXPECT_EQ(s.Fake().floatStats["speed"], 2.5f);
    EXPECT_EQ(s.Fake().intStats.count("speed"), 0u);
    EXPECT_EQ(CallReal("steam_get_stat_float", {Str("speed")}), 2.5);
    EXPECT_EQ(CallReal("steam_set_stat_avg_rate", {Str("rate"), Real(3), Real(1.5)}), 1.0);
    EXPECT_EQ(CallReal("steam_get_stat_avg_rate", {Str("rate")}), 2.0);
    EXPECT_EQ(CallReal("steam_get_stat_float", {Str("rate")}), 2.0);
    s.Step();
    EXPECT_EQ(s.Fake().storeCalls, 1);

    s.Fake().floatStats["nope"] = 4.5f;
    const struct
    {
        const char* builtin;
        std::vector<ScriptValue> args;
    } refused[] = {
        {"steam_set_stat_float", {Str("nope"), Real(1.5)}},
        {"steam_set_stat_avg_rate", {Str("nope"), Real(3), Real(1.5)}},
        {"steam_set_stat_avg_rate", {Str("rate"), Real(3), Real(0)}},
    };
    for (const auto& r : refused)
        EXPECT_EQ(CallReal(r.builtin, r.args), 0.0) << r.builtin;
    EXPECT_EQ(CallReal("steam_get_stat_float", {Str("nope")}), 0.0);
    EXPECT_EQ(CallReal("steam_get_stat_avg_rate", {Str("nope")}), 0.0);
    EXPECT_EQ(CallReal("steam_get_stat_avg_rate", {Str("rate")}), 2.0);
    s.Step();
    EXPECT_EQ(s.Fake().storeCalls, 1); // nothing was accepted
}

// The stored callback's result is logged by its meaning.
TEST(SteamStats, TheStoredResultIsLoggedByItsMeaning)
{
    const struct
    {
        int32_t result;
        const char* line;
    } results[] = {
        {steam::RESULT_OK, "StoreStats - success\n"},
        {8, "StoreStats - some failed to validate\n"},
        {2, "Error storing stats\n"},
    };
    for (const auto& r : results)
    {
        SteamSession s(480);
        s.Fake().storedResult = r.result;
        s.Step();
        EXPECT_EQ(CallReal("steam_set_stat_int", {Str("kills"), Real(1)}), 1.0);
        s.Step(); // stored
        s.Step(); // its callback
        EXPECT_TRUE(s.console.Contains(r.line)) << r.result << "\n" << s.console.Text();
        for (const auto& other : results)
            EXPECT_EQ(s.console.Contains(other.line), &other == &r) << r.result << " " << other.line;
    }
}

// A board name is cut at 128 characters, not bytes: a name whose 128th character takes two
// bytes keeps that character whole, and names that differ only past it are the same board.
TEST(SteamBoards, NamesAreCutAtWholeCharacters)
{
    SteamSession s(480);
    const std::string base = std::string(127, 'b') + "\xC3\xA9";
    AddBoard(s, (base + "-one").c_str(), 1);
    const double id = CallReal("steam_download_scores", {Str((base + "-one").c_str()), Real(1), Real(1)});
    CallReal("steam_download_scores", {Str((base + "-two").c_str()), Real(1), Real(1)});
    EXPECT_EQ(s.Fake().Count("FindLeaderboard"), 1);
    s.Step();
    s.Step();
    const SeenAsyncEvent* e = FindEvent(s, "leaderboard_download", id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->texts.at("lb_name"), base);
    // A name whose two-byte character would start past the 128th character stays 128 bytes.
    const std::string ascii(128, 'c');
    AddBoard(s, (ascii + "\xC3\xA9").c_str(), 1);
    const double other = CallReal("steam_download_scores", {Str((ascii + "\xC3\xA9").c_str()), Real(1), Real(1)});
    s.Step();
    s.Step();
    e = FindEvent(s, "leaderboard_download", other);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->texts.at("lb_name"), ascii);
}

// Requests waiting for three boards, one of which does not exist: each found board sends its
// own requests and leaves the others waiting; the missing one fails only its own.
TEST(SteamBoards, EachFindAnswersOnlyTheRequestsForItsBoard)
{
    SteamSession s(480);
    AddBoard(s, "Alpha", 1);
    AddBoard(s, "Beta", 2);
    const double alpha = CallReal("steam_download_scores", {Str("Alpha"), Real(1), Real(5)});
    const double missing = CallReal("steam_download_scores", {Str("Missing"), Real(1), Real(5)});
    const double beta = CallReal("steam_download_scores", {Str("Beta"), Real(1), Real(5)});
    const double upload = CallReal("steam_upload_score", {Str("Missing"), Real(9)});
    EXPECT_EQ(s.Fake().Count("FindLeaderboard"), 3);
    s.Step(); // the three finds, in the order they were sent
    EXPECT_EQ(s.Fake().Count("DownloadLeaderboardEntries"), 2);
    s.Step();
    const struct
    {
        double id;
        double status;
        double entries;
    } downloads[] = {{alpha, 0, 1}, {missing, -1, 0}, {beta, 0, 2}};
    for (const auto& d : downloads)
    {
        const SeenAsyncEvent* e = FindEvent(s, "leaderboard_download", d.id);
        ASSERT_NE(e, nullptr) << d.id;
        EXPECT_EQ(e->reals.at("status"), d.status) << d.id;
        EXPECT_EQ(e->reals.at("num_entries"), d.entries) << d.id;
    }
    EXPECT_GE(upload, 1.0);
    EXPECT_TRUE(s.Fake().uploads.empty());
    EXPECT_EQ(SteamCallResults_Count(), 0);
}

// A create sent while a plain find of the same name is out: the find's "no such board" removes
// the name's slot, so the create's answer finds no slot, is logged and dropped. The next request
// asks again and finds the board the create made.
TEST(SteamBoards, ACreateAnsweredAfterItsNameWasDroppedIsLoggedAndAskedAgain)
{
    SteamSession s(480);
    const double id = CallReal("steam_download_scores", {Str("Fresh"), Real(1), Real(5)});
    EXPECT_EQ(CallReal("steam_create_leaderboard", {Str("Fresh"), Real(1), Real(0)}), 1.0);
    EXPECT_EQ(CallReal("steam_create_leaderboard", {Str("Fresh"), Real(1), Real(0)}), 1.0); // asked once
    EXPECT_EQ(s.Fake().Count("FindLeaderboard Fresh"), 1);
    EXPECT_EQ(s.Fake().Count("FindOrCreateLeaderboard Fresh 1 0"), 1);
    s.Step();
    EXPECT_TRUE(s.console.Contains("Failed to find leaderboard \"Fresh\"\n")) << s.console.Text();
    EXPECT_TRUE(s.console.Contains("ERROR: failed to find entry for leaderboard: Fresh\n")) << s.console.Text();
    EXPECT_EQ(SteamCallResults_Count(), 0);
    const SeenAsyncEvent* e = FindEvent(s, "leaderboard_download", id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("status"), -1.0);

    CallReal("steam_upload_score", {Str("Fresh"), Real(40)});
    EXPECT_EQ(s.Fake().Count("FindLeaderboard Fresh"), 2);
    s.Step();
    ASSERT_EQ(s.Fake().uploads.size(), 1u);
    EXPECT_EQ(s.Fake().uploads[0].score, 40);
}

// A download whose result fails on the way completes its request with status -1.
TEST(SteamBoards, ADownloadThatFailsOnTheWayReportsStatusMinusOne)
{
    SteamSession s(480);
    AddBoard(s, "Daily", 2);
    CallReal("steam_download_scores", {Str("Daily"), Real(1), Real(2)});
    s.Step(); // the board is known now
    s.Step();
    s.Fake().ioFailures = 1;
    const double id = CallReal("steam_download_scores", {Str("Daily"), Real(1), Real(2)});
    EXPECT_EQ(s.Fake().Count("FindLeaderboard"), 1);
    s.Step();
    EXPECT_TRUE(s.console.Contains("Download leaderboard scores: IO Failure\n"));
    const SeenAsyncEvent* e = FindEvent(s, "leaderboard_download", id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("status"), -1.0);
    EXPECT_EQ(e->reals.at("num_entries"), 0.0);
    EXPECT_EQ(e->reals.at("entries"), 0.0);
    EXPECT_EQ(SteamCallResults_Count(), 0);
}

// An upload that fails on the way, or that the board refuses, still raises its event, with
// success and updated 0, and is logged as such.
TEST(SteamBoards, AFailedUploadRaisesItsEventWithSuccessZero)
{
    const struct
    {
        const char* what;
        bool failOnTheWay;
        const char* line;
        double score; // an I/O failure's result says nothing, not even the score
    } cases[] = {
        {"an I/O failure", true, "IO Error uploading score 0 to \"\"\n", 0},
        {"a refused score", false, "Failed to upload score 31 to \"\"\n", 31},
    };
    for (const auto& c : cases)
    {
        SteamSession s(480);
        AddBoard(s, "Hi", 0);
        CallReal("steam_download_scores", {Str("Hi"), Real(1), Real(1)});
        s.Step(); // the board's handle is known
        if (c.failOnTheWay)
            s.Fake().ioFailures = 1;
        else
            s.Fake().boards.clear(); // the client no longer has the board
        const double id = CallReal("steam_upload_score", {Str("Hi"), Real(31)});
        ASSERT_EQ(s.Fake().uploads.size(), 1u) << c.what;
        s.Step();
        EXPECT_TRUE(s.console.Contains(c.line)) << c.what << "\n" << s.console.Text();
        const SeenAsyncEvent* e = nullptr;
        for (const SeenAsyncEvent& seen : s.events.seen)
            if (seen.texts.count("event_type") && seen.texts.at("event_type") == "leaderboard_upload") e = &seen;
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_EQ(e->reals.at("post_id"), id) << c.what;
        EXPECT_EQ(e->reals.at("success"), 0.0) << c.what;
        EXPECT_EQ(e->reals.at("updated"), 0.0) << c.what;
        EXPECT_EQ(e->reals.at("score"), c.score) << c.what;
        EXPECT_EQ(SteamCallResults_Count(), 0) << c.what;
    }
}

// A buffer written past 256 bytes uploads its first 256 (64 values) and logs the cut; one of
// exactly 256 goes whole, without the line.
TEST(SteamBoards, ABufferPast256BytesUploadsItsFirst256)
{
    for (const int written : {300, 256})
    {
        SCOPED_TRACE(written);
        SteamSession s(480);
        AddBoard(s, "Hi", 0);
        testbuffers::RegisterOnce();
        const double buffer = testbuffers::CallReal("buffer_create", {Real(512), Real(1), Real(1)});
        for (int i = 0; i < written; ++i)
            testbuffers::CallReal("buffer_write", {Real(buffer), Real(1), Real(i & 0xFF)});
        CallReal("steam_upload_score_buffer", {Str("Hi"), Real(7), Real(buffer)});
        EXPECT_EQ(s.console.Contains("steam_upload_score_buffer: requested upload of " + std::to_string(written) +
                                     " bytes was truncated to max of 256 bytes\n"),
                  written > 256)
            << s.console.Text();
        s.Step();
        ASSERT_EQ(s.Fake().uploads.size(), 1u);
        const std::vector<int32_t>& details = s.Fake().uploads[0].details;
        ASSERT_EQ(details.size(), 64u);
        EXPECT_EQ(details[0], 0x03020100);
        EXPECT_EQ(static_cast<uint32_t>(details[63]), 0xFFFEFDFCu);
        testbuffers::ResetAll();
    }
}

// A find the client answers some frames later: the requests waiting for the board stay queued
// through the frames in between (nothing times them out) and go once it is found.
TEST(SteamBoards, RequestsWaitThroughTheFramesBeforeTheirBoardIsFound)
{
    SteamSession s(480);
    AddBoard(s, "Slow", 1);
    s.Fake().resultDelay = 2;
    const double id = CallReal("steam_download_scores", {Str("Slow"), Real(1), Real(1)});
    CallReal("steam_upload_score", {Str("Slow"), Real(12)});
    s.Fake().resultDelay = 0;
    for (int frame = 0; frame < 2; ++frame)
    {
        s.Step();
        EXPECT_FALSE(s.console.Contains("found leaderboard: Slow\n")) << frame;
        EXPECT_EQ(s.Fake().Count("DownloadLeaderboardEntries"), 0) << frame;
        EXPECT_TRUE(s.Fake().uploads.empty()) << frame;
    }
    s.Step();
    EXPECT_TRUE(s.console.Contains("found leaderboard: Slow\n")) << s.console.Text();
    EXPECT_EQ(s.Fake().Count("DownloadLeaderboardEntries"), 1);
    ASSERT_EQ(s.Fake().uploads.size(), 1u);
    EXPECT_EQ(s.Fake().uploads[0].score, 12);
    s.Step();
    const SeenAsyncEvent* e = FindEvent(s, "leaderboard_download", id);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("num_entries"), 1.0);
}

// The store shut down while requests still wait for their board: they are dropped with it,
// nothing is sent, and a new session starts with none waiting.
TEST(SteamBoards, RequestsStillWaitingAtShutdownAreDropped)
{
    {
        SteamSession s(480);
        AddBoard(s, "Slow", 1);
        s.Fake().resultDelay = 5;
        CallReal("steam_download_scores", {Str("Slow"), Real(1), Real(1)});
        CallReal("steam_upload_score", {Str("Slow"), Real(12)});
        s.Shutdown();
        EXPECT_TRUE(s.Fake().uploads.empty());
        EXPECT_EQ(s.Fake().Count("DownloadLeaderboardEntries"), 0);
    }
    SteamSession s(480);
    AddBoard(s, "Slow", 1);
    CallReal("steam_upload_score", {Str("Slow"), Real(13)});
    s.Step();
    ASSERT_EQ(s.Fake().uploads.size(), 1u);
    EXPECT_EQ(s.Fake().uploads[0].score, 13);
}
