// The steam_* built-ins: their table, their neutral answers without the store, and the
// storage, workshop, screenshot and overlay members over the fake client.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code_Function.h"
#include "Files/Function/Function_Data_Structures.h"
#include "Files/IO/Win32/LoadSave.h"
#include "Files/Javascript/Javascript_Function.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "tests/support/TestAsmBytecode.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestScriptObjects.h"
#include "tests/support/TestSteam.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using testbuiltins::CallText;
using namespace testvalues;

TEST(SteamBuiltins, AreRegisteredInTheirOrderWithTheirCounts)
{
    SteamSession s(0);
    testbuiltins::ExpectRegisteredInOrder({
        {"steam_activate_overlay", 1},         {"steam_is_overlay_enabled", 0},
        {"steam_get_persona_name", 0},         {"steam_initialised", 0},
        {"steam_file_write", 3},               {"steam_publish_workshop_file", 4},
        {"steam_current_game_language", 1},    {"steam_set_achievement", 1},
        {"steam_reset_all_stats", 0},          {"steam_upload_score_buffer_ext", 4},
        {"steam_ugc_get_item_update_progress", 1}, {"steam_ugc_create_query_user_ex", 7},
        {"steam_ugc_send_query", 1},
    });
    EXPECT_EQ(testbuiltins::RowsFromTo("steam_activate_overlay", "steam_ugc_send_query"), 82);
}

TEST(SteamBuiltins, WithoutTheStoreEveryMemberAnswersNeutrally)
{
    SteamSession s(0);
    const struct
    {
        const char* name;
        std::vector<ScriptValue> args;
        double number;
    } numbers[] = {
        {"steam_set_achievement", {Str("A")}, -1},  {"steam_get_achievement", {Str("A")}, -1},
        {"steam_initialised", {}, 0},               {"steam_stats_ready", {}, -1},
        {"steam_upload_score", {Str("B"), Real(1)}, -1}, {"steam_activate_overlay_store", {Real(5)}, 0},
        {"steam_get_user_persona_name", {Real(5)}, 0},   {"steam_file_exists", {Str("f")}, -1},
        {"steam_is_overlay_enabled", {}, -1},            {"steam_is_cloud_enabled_for_app", {}, -1},
        {"steam_is_cloud_enabled_for_account", {}, -1},  {"steam_file_persisted", {Str("f")}, -1},
        {"steam_get_quota_total", {}, -1},               {"steam_file_share", {Str("f")}, -1},
        {"steam_is_user_logged_on", {}, -1},             {"steam_activate_overlay_browser", {Str("a")}, 0},
        {"steam_activate_overlay_user", {Str("steamid"), Real(5)}, 0},
        {"steam_set_stat_float", {Str("S"), Real(1.5)}, -1}, {"steam_get_stat_float", {Str("S")}, -1},
        {"steam_get_stat_avg_rate", {Str("S")}, -1},     {"steam_ugc_unsubscribe_item", {Real(1)}, -1},
        {"steam_ugc_num_subscribed_items", {}, -1},
        {"steam_ugc_query_set_ranked_by_trend_days", {Int64(1), Real(7)}, -1},
        {"steam_ugc_query_set_allow_cached_response", {Int64(1), Real(60)}, -1},
    };
    for (const auto& c : numbers)
        EXPECT_EQ(CallReal(c.name, c.args), c.number) << c.name;
    EXPECT_EQ(CallText("steam_get_persona_name", {}), "");
    EXPECT_EQ(CallText("steam_file_read", {Str("f")}), "");
    EXPECT_EQ(SteamCallInt64("steam_ugc_create_query_all", {Real(0), Real(0), Real(1)}), -1);
    EXPECT_EQ(SteamCallInt64("steam_get_user_steam_id", {}), -1);
    EXPECT_TRUE(CallBuiltin("steam_ugc_start_item_update", {Real(1), Real(2)}).Is(ValueKind::Undefined));
}

TEST(SteamBuiltins, ResetLeavesTheResultUndefinedEvenWhenItRan)
{
    SteamSession s(480);
    s.Step();
    EXPECT_TRUE(CallBuiltin("steam_reset_all_stats", {}).Is(ValueKind::Undefined));
    EXPECT_TRUE(CallBuiltin("steam_reset_all_stats_achievements", {}).Is(ValueKind::Undefined));
    EXPECT_EQ(s.Fake().Count("ResetAllStats 0"), 1);
    EXPECT_EQ(s.Fake().Count("ResetAllStats 1"), 1);
    s.Step();
    EXPECT_EQ(s.Fake().storeCalls, 1); // a reset is stored like any change
}

TEST(SteamBuiltins, AScreenshotRequestIsReportedOnce)
{
    SteamSession s(480);
    EXPECT_TRUE(s.Fake().hooked);
    EXPECT_EQ(CallReal("steam_is_screenshot_requested", {}), 0.0);
    s.Fake().RequestScreenshot();
    s.Step();
    EXPECT_EQ(CallReal("steam_is_screenshot_requested", {}), 1.0);
    EXPECT_EQ(CallReal("steam_is_screenshot_requested", {}), 0.0);

    TempFolder::Write(s.game.prefix + "shot.png", "png");
    EXPECT_EQ(CallReal("steam_send_screenshot", {Str("shot.png"), Real(64), Real(32)}), 1.0);
    ASSERT_EQ(s.Fake().screenshots.size(), 1u);
    EXPECT_NE(s.Fake().screenshots[0].find("shot.png (null) 64x32"), std::string::npos);
    EXPECT_EQ(CallReal("steam_send_screenshot", {Str("none.png"), Real(1), Real(1)}), -1.0);
    EXPECT_TRUE(s.console.Contains("steam_send_screenshot: failed to find file none.png\n"));
}

TEST(SteamBuiltins, StoreFilesAreWrittenReadAndMeasured)
{
    SteamSession s(480);
    EXPECT_EQ(CallReal("steam_file_write", {Str("save.txt"), Str("hello"), Real(99)}), 1.0);
    EXPECT_EQ(s.Fake().Count("SetSyncPlatforms save.txt 4294967295"), 1);
    EXPECT_EQ(std::string(s.Fake().files["save.txt"].begin(), s.Fake().files["save.txt"].end()), "hello");
    EXPECT_EQ(CallText("steam_file_read", {Str("save.txt")}), "hello");
    EXPECT_EQ(CallReal("steam_file_size", {Str("save.txt")}), 5.0);
    EXPECT_EQ(CallReal("steam_file_exists", {Str("save.txt")}), 1.0);

    // An empty file reads as an empty text, silently; a missing one says so.
    s.Fake().files["empty.txt"] = {};
    s.console.Clear();
    EXPECT_EQ(CallText("steam_file_read", {Str("empty.txt")}), "");
    EXPECT_EQ(s.console.Text(), "");
    EXPECT_EQ(CallText("steam_file_read", {Str("gone.txt")}), "");
    EXPECT_TRUE(s.console.Contains("File read failed: file does not exist\n"));
    // A read that hands back fewer bytes than the file holds gives no text.
    s.Fake().readShortBy = 1;
    EXPECT_EQ(CallText("steam_file_read", {Str("save.txt")}), "");
    s.Fake().readShortBy = 0;
    // A write the client refuses answers 0 and leaves no file.
    s.Fake().failWrites = true;
    EXPECT_EQ(CallReal("steam_file_write", {Str("refused.txt"), Str("x"), Real(1)}), 0.0);
    EXPECT_EQ(CallReal("steam_file_exists", {Str("refused.txt")}), 0.0);
    s.Fake().failWrites = false;

    TempFolder::Write(s.game.prefix + "local.dat", "abc");
    EXPECT_EQ(CallReal("steam_file_write_file", {Str("cloud.dat"), Str("local.dat")}), 1.0);
    EXPECT_EQ(s.Fake().files["cloud.dat"].size(), 3u);
    // A local file the save area lacks is taken from the game's folder.
    TempFolder::Write(s.game.folder.Game() + "/shipped.dat", "shipped");
    EXPECT_EQ(CallReal("steam_file_write_file", {Str("cloud2.dat"), Str("shipped.dat")}), 1.0);
    EXPECT_EQ(s.Fake().files["cloud2.dat"].size(), 7u);
    EXPECT_EQ(CallReal("steam_file_write_file", {Str("x"), Str("missing.dat")}), 0.0);
    EXPECT_TRUE(s.console.Contains("Failed to find local file missing.dat\n"));
    EXPECT_EQ(CallReal("steam_file_delete", {Str("cloud.dat")}), 1.0);
    EXPECT_EQ(CallReal("steam_file_exists", {Str("cloud.dat")}), 0.0);
    EXPECT_EQ(CallReal("steam_file_delete", {Str("cloud.dat")}), 0.0) << "gone already";
    EXPECT_EQ(CallReal("steam_get_quota_free", {}), 600000.0);
}

TEST(SteamBuiltins, WorkshopPublishWaitsForItsSharesAndRunsOnceAtATime)
{
    SteamSession s(480);
    EXPECT_EQ(CallReal("steam_publish_workshop_file", {Str("lvl"), Str(""), Str("T"), Str("D")}), 0.0);
    EXPECT_TRUE(s.console.Contains("Write file \"lvl\" to remote storage first\n"));
    s.Fake().files["lvl"] = {1};
    s.Fake().files["pic"] = {2};
    s.Fake().loggedOn = false;
    EXPECT_EQ(CallReal("steam_publish_workshop_file", {Str("lvl"), Str("pic"), Str("T"), Str("D")}), 0.0);
    EXPECT_TRUE(s.console.Contains("Workshop publish error - user must be logged on\n"));
    EXPECT_EQ(s.Fake().Count("FileShare"), 0);
    s.Fake().loggedOn = true;
    EXPECT_EQ(CallReal("steam_publish_workshop_file", {Str("lvl"), Str("pic"), Str("T"), Str("D")}), 1.0);
    s.console.Clear();
    EXPECT_EQ(CallReal("steam_publish_workshop_file", {Str("lvl"), Str("pic"), Str("T"), Str("D")}), 0.0);
    EXPECT_EQ(s.console.Text(), "Workshop publish already in progress...\n");
    EXPECT_EQ(s.Fake().Count("FileShare"), 2);
    s.Step(); // both shares succeed: the publish call goes
    EXPECT_EQ(s.Fake().Count("PublishWorkshopFile lvl pic 480 T D 0 0"), 1);
    s.Step();
    EXPECT_TRUE(s.console.Contains("workshop publish success\n"));

    // A failed share ends the publish without the publish call.
    s.Fake().shareResult = 5;
    EXPECT_EQ(CallReal("steam_publish_workshop_file", {Str("lvl"), Str(""), Str("T"), Str("D")}), 1.0);
    s.Step();
    EXPECT_TRUE(s.console.Contains("File share failed with error: 5\n"));
    EXPECT_EQ(s.Fake().Count("PublishWorkshopFile"), 1);
    EXPECT_EQ(CallReal("steam_publish_workshop_file", {Str("lvl"), Str(""), Str("T"), Str("D")}), 1.0);
}

TEST(SteamBuiltins, OverlayAndIdentity)
{
    SteamSession s(480);
    const struct
    {
        double index;
        double result;
    } dialogs[] = {{0, 1}, {4, 1}, {5, 1}, {6, 0}, {-1, 0}};
    for (const auto& d : dialogs)
        EXPECT_EQ(CallReal("steam_activate_overlay", {Real(d.index)}), d.result) << d.index;
    EXPECT_EQ(s.Fake().Count("ActivateGameOverlay "), 3);
    EXPECT_EQ(s.Fake().Count("ActivateGameOverlay OfficialGameGroup"), 1);
    EXPECT_EQ(CallReal("steam_activate_overlay_store", {Real(70)}), 1.0);
    EXPECT_EQ(s.Fake().Count("ActivateGameOverlayToStore 70 0"), 1);

    EXPECT_EQ(CallReal("steam_is_overlay_activated", {}), 0.0);
    s.Fake().SetOverlayActive(true);
    s.Step();
    EXPECT_EQ(CallReal("steam_is_overlay_activated", {}), 1.0);
    EXPECT_TRUE(s.console.Contains("Steam overlay now active\n"));

    EXPECT_EQ(CallText("steam_get_persona_name", {}), "Player");
    EXPECT_EQ(SteamCallInt64("steam_get_user_steam_id", {}), static_cast<int64_t>(0x0110000100ABCDEFull));
    EXPECT_EQ(CallReal("steam_get_user_account_id", {}), static_cast<double>(0x00ABCDEFu));
    EXPECT_EQ(CallReal("steam_get_app_id", {}), 480.0);
    EXPECT_EQ(CallText("steam_current_game_language", {Real(0)}), "english");

    // A name at hand is reported at once under the id one above the counter, whole however
    // long it is.
    const struct
    {
        steam::SteamId user;
        std::string name;
    } names[] = {{77, "Friend"}, {78, std::string(200, 'f')}};
    for (const auto& n : names)
    {
        s.Fake().friendNames[n.user] = n.name;
        double id = CallReal("steam_get_user_persona_name", {Int64(static_cast<int64_t>(n.user))});
        s.Step();
        const SeenAsyncEvent* found = nullptr;
        for (const SeenAsyncEvent& e : s.events.seen)
            if (e.texts.count("event_type") && e.texts.at("event_type") == "user_persona_name" && e.reals.at("id") == id)
                found = &e;
        ASSERT_NE(found, nullptr) << n.user;
        EXPECT_EQ(found->texts.at("persona_name"), n.name);
    }
    // The id is one above the counter as the call found it: the queued event takes the counter's
    // value, and the next request the id after it.
    s.Fake().namesToFetch = {79};
    const double atHand = CallReal("steam_get_user_persona_name", {Int64(77)});
    EXPECT_EQ(CallReal("steam_get_user_persona_name", {Int64(79)}), atHand);
}

// The game's language and the list of languages read as the client's texts, and as empty
// texts when the client answers null.
TEST(SteamBuiltins, LanguagesTheClientAnswersWithNullReadAsEmpty)
{
    SteamSession s(480);
    const struct
    {
        bool null;
        const char* language;
        const char* languages;
    } cases[] = {{false, "english", "english,german"}, {true, "", ""}};
    for (const auto& c : cases)
    {
        s.Fake().nullLanguages = c.null;
        EXPECT_EQ(CallText("steam_current_game_language", {Real(0)}), c.language);
        EXPECT_EQ(CallText("steam_available_languages", {Real(0)}), c.languages);
    }
}

TEST(SteamBuiltins, WorkshopItemsAndQueries)
{
    SteamSession s(480, [](SteamSession& session) {
        // An installed legacy item: its folder names the item's file; the directory is whitelisted.
        steam::FakeItem item;
        item.state = steam::ITEM_STATE_INSTALLED | steam::ITEM_STATE_LEGACY;
        item.folder = session.game.Root() + "/workshop/9/item.bin";
        item.size = 10;
        session.Fake().items[9] = item;
        session.Fake().subscribed = {9};
    });
    EXPECT_TRUE(s.console.Contains("Found 1 subscribed items\n"));
    const std::string line = "Adding Workshop Item to whitelist: " + s.game.Root() + "/workshop/9\n";
    EXPECT_TRUE(s.console.Contains(line));
    EXPECT_TRUE(LoadSave_SaveWhitelistCovers((s.game.Root() + "/workshop/9/x").c_str()));
    s.console.Clear();
    int32_t map = DsMap_Create();
    EXPECT_EQ(CallReal("steam_ugc_get_item_install_info", {Int64(9), Real(map)}), 1.0);
    EXPECT_FALSE(s.console.Contains("Adding Workshop Item")); // not added twice
    // An item the client has not installed has no install info.
    steam::FakeItem pending;
    pending.state = steam::ITEM_STATE_DOWNLOAD_PENDING;
    pending.folder = s.game.Root() + "/workshop/10";
    s.Fake().items[10] = pending;
    EXPECT_EQ(CallReal("steam_ugc_get_item_install_info", {Int64(10), Real(map)}), 0.0);

    // A query that succeeds with no results has no results list.
    int64_t query = SteamCallInt64("steam_ugc_create_query_all", {Real(0), Real(1), Real(1)});
    EXPECT_EQ(s.Fake().Count("CreateQueryAllUGCRequest 0 1 0 480 1"), 1);
    EXPECT_EQ(CallReal("steam_ugc_query_set_search_text", {Int64(query), Str("castle")}), 1.0);
    double id = CallReal("steam_ugc_send_query", {Int64(query)});
    s.Step();
    const SeenAsyncEvent* e = SteamSessionEvent(s, "ugc_query");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("id"), id);
    EXPECT_EQ(e->reals.at("result"), 1.0);
    EXPECT_EQ(e->reals.count("results_list"), 0u);
    EXPECT_EQ(s.Fake().Count("ReleaseQueryUGCRequest"), 1);

    // Tags: the string elements of the array's first row.
    int64_t update = SteamCallInt64("steam_ugc_start_item_update", {Real(480), Int64(9)});
    ScriptValue tags;
    ScriptValue_SetUndefined(&tags);
    ScriptValue a = Str("red"), n = Real(3), b = Str("blue");
    ScriptValue_SetElement(&tags, &a, 0);
    ScriptValue_SetElement(&tags, &n, 1);
    ScriptValue_SetElement(&tags, &b, 2);
    EXPECT_EQ(CallReal("steam_ugc_set_item_tags", {Int64(update), tags}), 1.0);
    EXPECT_EQ(s.Fake().Count("SetItemTags " + std::to_string(update) + " red blue"), 1);
    EXPECT_EQ(CallReal("steam_ugc_set_item_tags", {Int64(update), Real(1)}), 0.0);
    ScriptValue_Release(&a);
    ScriptValue_Release(&b);
    ScriptValue_Release(&tags);

    // The progress status by its name; a status beyond the names is "unknown".
    const std::pair<int32_t, const char*> statuses[] = {
        {0, "Invalid"}, {5, "CommittingChanges"}, {6, "unknown"}};
    for (const auto& [status, name] : statuses)
    {
        s.Fake().updateStatus = status;
        EXPECT_EQ(CallReal("steam_ugc_get_item_update_progress", {Int64(update), Real(map)}), 1.0);
        const ScriptValue* text = SteamMapValue(map, "status_string");
        ASSERT_TRUE(text && text->Is(ValueKind::String)) << status;
        EXPECT_STREQ(ScriptValue_GetStringText(text), name) << status;
    }

    // The update info's state bits, each under its own key, once the client has download info.
    s.Fake().items[9].state = steam::ITEM_STATE_INSTALLED | steam::ITEM_STATE_DOWNLOAD_PENDING;
    EXPECT_EQ(CallReal("steam_ugc_get_item_update_info", {Int64(9), Real(map)}), 0.0);
    s.Fake().items[9].downloadInfo = true;
    EXPECT_EQ(CallReal("steam_ugc_get_item_update_info", {Int64(9), Real(map)}), 1.0);
    const std::pair<const char*, double> bits[] = {{"is_installed", 1},   {"is_download_pending", 1},
                                                   {"is_downloading", 0}, {"is_legacy", 0},
                                                   {"needs_update", 0}};
    for (const auto& [key, value] : bits)
    {
        const ScriptValue* bit = SteamMapValue(map, key);
        ASSERT_NE(bit, nullptr) << key;
        EXPECT_EQ(bit->real, value) << key;
    }

    // The subscribed list counts the items the client listed, which may be fewer than it counted.
    s.Fake().subscribed = {9, 10, 11};
    s.Fake().subscribedListed = 2;
    const int32_t list = DsList_Create();
    EXPECT_EQ(CallReal("steam_ugc_get_subscribed_items", {Real(list)}), 2.0);
    DsList_DestroySlot(list);
    double sub = CallReal("steam_ugc_subscribe_item", {Int64(12)});
    s.Step();
    e = SteamSessionEvent(s, "ugc_subscribe_item");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("id"), sub);
    DsMap_DestroyIndex(map);
}

TEST(SteamBuiltins, ItemNoticesDetailsAndDownloadsBecomeEvents)
{
    SteamSession s(480);
    steam::FakeItem item;
    item.state = steam::ITEM_STATE_INSTALLED;
    item.folder = s.game.Root() + "/workshop/31";
    s.Fake().items[31] = item;
    s.Fake().NotifyItem(steam::CALLBACK_ITEM_INSTALLED, 480, 31);
    s.Fake().NotifyItem(steam::CALLBACK_ITEM_SUBSCRIBED, 999, 32); // another game's item
    steam::UGCDetails details;
    details.result = steam::RESULT_OK;
    details.title = "Castle";
    details.owner = 0x0110000100000042ull;
    s.Fake().itemDetails[31] = details;
    double detailsId = CallReal("steam_ugc_request_item_details", {Int64(31), Real(60)});
    double downloadId = CallReal("steam_ugc_download", {Int64(555), Str("maps/castle.dat")});
    EXPECT_EQ(s.Fake().Count("UGCDownloadToLocation 555 " + s.game.prefix + "maps/castle.dat 0"), 1);
    s.Step();

    EXPECT_TRUE(s.console.Contains("SteamUGC - an item was installed (1f)\n"));
    EXPECT_TRUE(s.console.Contains("Adding Workshop Item to whitelist: " + s.game.Root() + "/workshop/31\n"));
    EXPECT_NE(SteamSessionEvent(s, "ugc_item_installed"), nullptr);
    EXPECT_EQ(SteamSessionEvent(s, "ugc_item_subscribed"), nullptr);

    const SeenAsyncEvent* e = SteamSessionEvent(s, "ugc_item_details");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("id"), detailsId);
    EXPECT_EQ(e->reals.at("result"), 1.0);
    EXPECT_EQ(e->texts.at("title"), "Castle");
    EXPECT_EQ(e->reals.at("account_id_owner"), 0x42);

    e = SteamSessionEvent(s, "ugc_download");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("id"), downloadId);
    EXPECT_EQ(e->texts.at("dest_filename"), "maps/castle.dat");
    EXPECT_EQ(e->texts.at("original_filename"), "remote.dat");

    // The details of an item the client does not know come with its result and no title.
    s.events.seen.clear();
    CallReal("steam_ugc_request_item_details", {Int64(77), Real(60)});
    s.Step();
    e = SteamSessionEvent(s, "ugc_item_details");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("result"), steam::RESULT_FILE_NOT_FOUND);
    EXPECT_EQ(e->texts.count("title"), 0u);

    // An I/O failure still raises the event, with result 0.
    s.Fake().ioFailures = 1;
    CallReal("steam_ugc_create_item", {Real(480), Real(0)});
    s.Step();
    e = SteamSessionEvent(s, "ugc_create_item");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("result"), 0.0);
}

// The query flags are numbers: any value but 0 turns the switch on (force update alone is a
// boolean above 0.5).
TEST(SteamBuiltins, QueryFlagsTurnOnForAnyNumberButZero)
{
    SteamSession s(480);
    const int64_t query = SteamCallInt64("steam_ugc_create_query_all", {Real(0), Real(1), Real(1)});
    const std::string handle = " " + std::to_string(query) + " ";
    const struct
    {
        const char* builtin;
        const char* option;
    } flags[] = {
        {"steam_ugc_query_set_match_any_tag", "SetMatchAnyTag"},
        {"steam_ugc_query_set_return_long_description", "SetReturnLongDescription"},
        {"steam_ugc_query_set_return_total_only", "SetReturnTotalOnly"},
    };
    const struct
    {
        double value;
        const char* on;
    } values[] = {{-1, "1"}, {0, "0"}, {1, "1"}, {3, "1"}};
    for (const auto& f : flags)
        for (const auto& v : values)
        {
            s.Fake().calls.clear();
            EXPECT_EQ(CallReal(f.builtin, {Int64(query), Real(v.value)}), 1.0) << f.builtin;
            EXPECT_EQ(s.Fake().Count(f.option + handle + v.on), 1) << f.builtin << " " << v.value;
        }
}

// A query or download whose result fails on the way still names what was asked for, and the
// failed query is released by its own handle (the result's fields are empty then).
TEST(SteamBuiltins, AFailedQueryOrDownloadKeepsItsHandle)
{
    SteamSession s(480);
    const int64_t query = SteamCallInt64("steam_ugc_create_query_all", {Real(0), Real(1), Real(1)});
    ASSERT_NE(query, 0);
    s.Fake().ioFailures = 2;
    CallReal("steam_ugc_send_query", {Int64(query)});
    CallReal("steam_ugc_download", {Int64(555), Str("maps/castle.dat")});
    s.Step();

    const SeenAsyncEvent* e = SteamSessionEvent(s, "ugc_query");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("result"), 0.0);
    ASSERT_EQ(e->int64s.count("ugc_query_handle"), 1u);
    EXPECT_EQ(e->int64s.at("ugc_query_handle"), query);
    EXPECT_EQ(s.Fake().Count("ReleaseQueryUGCRequest " + std::to_string(query)), 1);
    EXPECT_EQ(s.Fake().Count("ReleaseQueryUGCRequest 0"), 0);

    e = SteamSessionEvent(s, "ugc_download");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("result"), 0.0);
    EXPECT_EQ(e->int64s.at("ugc_handle"), 555);
    EXPECT_EQ(e->texts.at("dest_filename"), "maps/castle.dat");
}

// A client that fills the whole folder buffer leaves no ending zero: the folder is read within
// the buffer (at most 511 bytes for the install info, 1023 for the whitelist), never past it.
TEST(SteamBuiltins, AnItemFolderThatFillsTheBufferIsReadWithinIt)
{
    const std::string longFolder = "/w/" + std::string(2000, 'f');
    SteamSession s(480,
                   [&](SteamSession& session)
                   {
                       steam::FakeItem item;
                       item.state = steam::ITEM_STATE_INSTALLED;
                       item.folder = longFolder;
                       session.Fake().items[9] = item;
                       session.Fake().subscribed = {9};
                       session.Fake().folderFillsBuffer = true;
                   });
    // The fake client hands the folder back as such a client does: every byte used.
    char probe[8];
    uint64_t probeSize = 0;
    ASSERT_TRUE(s.Fake().GetItemInstallInfo(9, &probeSize, probe, sizeof probe, nullptr));
    EXPECT_EQ(std::memchr(probe, 0, sizeof probe), nullptr);
    EXPECT_TRUE(
        s.console.Contains("Adding Workshop Item to whitelist: " + longFolder.substr(0, 1023) + "\n"));

    int32_t map = DsMap_Create();
    EXPECT_EQ(CallReal("steam_ugc_get_item_install_info", {Int64(9), Real(map)}), 1.0);
    const ScriptValue* folder = SteamMapValue(map, "folder");
    ASSERT_NE(folder, nullptr);
    ASSERT_TRUE(folder->Is(ValueKind::String));
    EXPECT_EQ(std::string(ScriptValue_GetStringText(folder)), longFolder.substr(0, 511));
    DsMap_DestroyIndex(map);
}

// The client writes a download where it is told: a destination whose ".." steps lead out of
// the save area is refused (-1, nothing sent, no event), as every save-area file name is.
TEST(SteamBuiltins, ADownloadIsNotSentOutOfTheSaveArea)
{
    SteamSession s(480);
    for (const char* name :
         {"../escape.dat", "maps/../../escape.dat", "../../../../../../../../tmp/escape.dat"})
    {
        s.Fake().calls.clear();
        EXPECT_EQ(CallReal("steam_ugc_download", {Int64(555), Str(name)}), -1.0) << name;
        EXPECT_EQ(s.Fake().Count("UGCDownloadToLocation"), 0) << name;
    }
    s.Step();
    EXPECT_EQ(SteamSessionEvent(s, "ugc_download"), nullptr);
}

// steam_ugc_set_item_tags whose update handle is a script object with a valueOf that replaces
// the tag array's texts: the client gets the tags as they are once the handle is converted.
// Before, it was handed the texts it had taken before the conversion, which had been freed.
TEST(SteamBuiltins, TagsReplacedByAConvertedHandleAreTheNewOnes)
{
    SteamSession s(480);
    const int64_t update = SteamCallInt64("steam_ugc_start_item_update", {Real(480), Int64(9)});
    auto store = [](const char* text, int index)
    {
        return std::string("    push.s \"") + text + "\"\n    conv.s.v\n    push.i " + std::to_string(index) +
               "\n    pop.v.v $tags$ global []\n";
    };
    const std::string source =
        ".code convert\n.script convert\n" + store("green", 0) + store("grey", 1) + "    push.d " +
        std::to_string(update) + "\n    conv.d.v\n    ret.v\n.code main\n" + store("red", 0) +
        store("blue", 1) + "    push.v $tags$ global\n" + PushObjectWithMethod("valueOf") +
        "    call.i steam_ugc_set_item_tags 2\n    ret.v\n";
    JS_RegisterCompilerBuiltins();
    {
        TestBytecode bc(source);
        ASSERT_TRUE(bc.loaded) << bc.error;
        ScriptValue r = bc.Run("main");
        EXPECT_EQ(r.Is(ValueKind::Real) ? r.real : -2.0, 1.0);
        ScriptValue_Release(&r);
        EXPECT_EQ(s.Fake().Count("SetItemTags " + std::to_string(update) + " green grey"), 1);
    }
    TestScriptObjects_FreeAll();
}

// Each member reads its values first to last: the first value that cannot be read is the one
// reported.
TEST(SteamBuiltins, ReadTheirValuesInArgumentOrder)
{
    SteamSession s(480);
    RuntimeErrorTrap trap;
    const testbuiltins::ArgumentOrderCase numbers[] = {
        {"steam_send_screenshot", {{"shot.png", 0}, {nullptr, 64}, {nullptr, 32}}, 1},
        {"steam_set_stat_avg_rate", {{"rate", 0}, {nullptr, 3}, {nullptr, 1.5}}, 1},
        {"steam_create_leaderboard", {{"Board", 0}, {nullptr, 1}, {nullptr, 0}}, 1},
        {"steam_download_scores", {{"Board", 0}, {nullptr, 1}, {nullptr, 5}}, 1},
        {"steam_download_scores_around_user", {{"Board", 0}, {nullptr, -2}, {nullptr, 2}}, 1},
        {"steam_upload_score_buffer", {{"Board", 0}, {nullptr, 5}, {nullptr, -1}}, 1},
        {"steam_upload_score_ext", {{"Board", 0}, {nullptr, 5}, {nullptr, 1}}, 1},
        {"steam_upload_score_buffer_ext", {{"Board", 0}, {nullptr, 5}, {nullptr, -1}, {nullptr, 1}}, 1},
        {"steam_ugc_create_item", testbuiltins::Numbers({480, 0}), 0},
        {"steam_ugc_start_item_update", testbuiltins::Numbers({480, 9}), 0},
        {"steam_ugc_set_item_visibility", testbuiltins::Numbers({1, 0}), 0},
        {"steam_ugc_get_item_update_progress", testbuiltins::Numbers({1, -1}), 0},
        {"steam_ugc_get_item_install_info", testbuiltins::Numbers({7, -1}), 0},
        {"steam_ugc_get_item_update_info", testbuiltins::Numbers({7, -1}), 0},
        {"steam_ugc_request_item_details", testbuiltins::Numbers({7, 60}), 0},
        {"steam_ugc_create_query_user", testbuiltins::Numbers({0, 1, 2, 1}), 0},
        {"steam_ugc_create_query_user_ex", testbuiltins::Numbers({0, 1, 2, 1, 5, 480, 480}), 0},
        {"steam_ugc_create_query_all", testbuiltins::Numbers({0, 1, 1}), 0},
        {"steam_ugc_create_query_all_ex", testbuiltins::Numbers({0, 1, 1, 480, 480}), 0},
    };
    for (const auto& c : numbers)
        testbuiltins::ExpectValuesReadInArgumentOrder(trap, c.name, c.good, c.first);

    // A handle followed by a text: with neither readable, the handle is the one reported.
    for (const char* name : {"steam_ugc_download", "steam_ugc_set_item_title", "steam_ugc_set_item_description",
                             "steam_ugc_set_item_content", "steam_ugc_set_item_preview",
                             "steam_ugc_submit_item_update", "steam_ugc_query_set_cloud_filename_filter",
                             "steam_ugc_query_set_search_text", "steam_ugc_query_add_required_tag",
                             "steam_ugc_query_add_excluded_tag"})
        EXPECT_TRUE(testbuiltins::FirstErrorNamesArgument(trap, name, {Str("north"), Undefined()}, 0));
}

// Each of the client's switches answers through its own member: with one turned off, that
// member alone answers 0.
TEST(SteamBuiltins, EachClientSwitchAnswersThroughItsOwnMember)
{
    SteamSession s(480);
    s.Fake().files["kept.sav"] = {1};
    const struct
    {
        const char* builtin;
        const char* file; // its one argument, when it takes one
        void (*turnOff)(steam::FakeClient&);
    } switches[] = {
        {"steam_is_overlay_enabled", nullptr, [](steam::FakeClient& f) { f.overlayEnabled = false; }},
        {"steam_is_cloud_enabled_for_app", nullptr, [](steam::FakeClient& f) { f.cloudApp = false; }},
        {"steam_is_cloud_enabled_for_account", nullptr, [](steam::FakeClient& f) { f.cloudAccount = false; }},
        {"steam_is_user_logged_on", nullptr, [](steam::FakeClient& f) { f.loggedOn = false; }},
        {"steam_file_persisted", "kept.sav", [](steam::FakeClient& f) { f.files.erase("kept.sav"); }},
    };
    for (const auto& off : switches)
    {
        s.Fake().overlayEnabled = s.Fake().cloudApp = s.Fake().cloudAccount = s.Fake().loggedOn = true;
        s.Fake().files["kept.sav"] = {1};
        off.turnOff(s.Fake());
        for (const auto& member : switches)
            EXPECT_EQ(CallReal(member.builtin, member.file ? std::vector<ScriptValue>{Str(member.file)}
                                                           : std::vector<ScriptValue>{}),
                      &member == &off ? 0.0 : 1.0)
                << member.builtin << " with " << off.builtin << " off";
    }
    EXPECT_EQ(CallReal("steam_file_persisted", {Str("never.sav")}), 0.0);
}

// The quota's total and free bytes are the client's own two numbers, whole past 32 bits.
TEST(SteamBuiltins, TheQuotaTotalAndFreeAreTheClientsTwoNumbers)
{
    SteamSession s(480);
    s.Fake().quotaTotal = 5000000000ull;
    s.Fake().quotaFree = 1234567;
    EXPECT_EQ(CallReal("steam_get_quota_total", {}), 5000000000.0);
    EXPECT_EQ(CallReal("steam_get_quota_free", {}), 1234567.0);
}

// A share needs a logged-on user and a written file; its result is only logged, once it
// arrives, and its handler is gone after it.
TEST(SteamBuiltins, AFileShareIsRefusedOrLogsItsResult)
{
    SteamSession s(480);
    s.Step(); // the statistics arrive
    s.Fake().files["save.txt"] = {1, 2};
    s.Fake().loggedOn = false;
    EXPECT_EQ(CallReal("steam_file_share", {Str("save.txt")}), 0.0);
    EXPECT_TRUE(s.console.Contains("File share failed: must be logged on\n"));
    s.Fake().loggedOn = true;
    EXPECT_EQ(CallReal("steam_file_share", {Str("none.txt")}), 0.0);
    EXPECT_TRUE(s.console.Contains("File share failed: \"none.txt\" does not exist, must write first\n"));
    EXPECT_EQ(s.Fake().Count("FileShare"), 0);

    const struct
    {
        int32_t result;
        int32_t ioFailures;
        const char* line;
    } outcomes[] = {
        {steam::RESULT_OK, 0, "File share success\n"},
        {5, 0, "File share failed with error: 5\n"},
        {steam::RESULT_OK, 1, "File share failed : IO Failure\n"},
    };
    for (const auto& o : outcomes)
    {
        s.Fake().shareResult = o.result;
        s.Fake().ioFailures = o.ioFailures;
        s.console.Clear();
        s.Fake().calls.clear();
        EXPECT_EQ(CallReal("steam_file_share", {Str("save.txt")}), 1.0) << o.line;
        EXPECT_EQ(s.console.Text(), "Uploading save.txt to cloud...\n");
        EXPECT_EQ(s.Fake().Count("FileShare save.txt"), 1);
        s.Step();
        EXPECT_EQ(s.console.Text(), std::string("Uploading save.txt to cloud...\n") + o.line);
        EXPECT_EQ(SteamCallResults_Count(), 0) << o.line;
    }
    EXPECT_EQ(s.events.seen.size(), 0u); // a share raises no event
}

// A publish whose share fails, or whose publish call fails, ends: the failure is logged (with
// the client's code, 0 for an I/O failure) and the next publish may start.
TEST(SteamBuiltins, AFailedPublishEndsWithItsCodeAndLetsTheNextOneStart)
{
    SteamSession s(480);
    s.Fake().files["lvl"] = {1};
    const struct
    {
        const char* what;
        int32_t shareFailures;   // I/O failures scripted before the share
        int32_t publishFailures; // ... and after it, before the publish call
        int32_t publishResult;
        const char* line;
        int32_t publishCalls;
    } failures[] = {
        {"a share that fails on the way", 1, 0, steam::RESULT_OK, "File share failed: IO Failure\n", 0},
        {"a publish the client refuses", 0, 0, 9, "Error publishing to workshop - error code 9\n", 1},
        {"a publish that fails on the way", 0, 1, steam::RESULT_OK, "Error publishing to workshop - error code 0\n", 1},
    };
    for (const auto& f : failures)
    {
        s.Fake().calls.clear();
        s.console.Clear();
        s.Fake().publishResult = f.publishResult;
        s.Fake().ioFailures = f.shareFailures;
        ASSERT_EQ(CallReal("steam_publish_workshop_file", {Str("lvl"), Str(""), Str("T"), Str("D")}), 1.0) << f.what;
        s.Fake().ioFailures = f.publishFailures;
        s.Step(); // the share
        s.Step(); // the publish, when it was sent
        EXPECT_TRUE(s.console.Contains(f.line)) << f.what << "\n" << s.console.Text();
        EXPECT_FALSE(s.console.Contains("workshop publish success\n")) << f.what;
        EXPECT_EQ(s.Fake().Count("PublishWorkshopFile"), f.publishCalls) << f.what;
        EXPECT_EQ(SteamCallResults_Count(), 0) << f.what;
        // No longer in progress: another publish starts.
        s.Fake().publishResult = steam::RESULT_OK;
        s.console.Clear();
        EXPECT_EQ(CallReal("steam_publish_workshop_file", {Str("lvl"), Str(""), Str("T"), Str("D")}), 1.0) << f.what;
        EXPECT_FALSE(s.console.Contains("already in progress")) << f.what;
        s.Step();
        s.Step();
        EXPECT_TRUE(s.console.Contains("workshop publish success\n")) << f.what << "\n" << s.console.Text();
    }
}

// The overlay's web page and user pages reach the client with the address, the dialog and the
// whole 64-bit user id; each answers 1.
TEST(SteamBuiltins, OverlayPagesAndUserDialogsReachTheClient)
{
    SteamSession s(480);
    EXPECT_EQ(CallReal("steam_activate_overlay_browser", {Str("https://example.invalid/news")}), 1.0);
    EXPECT_EQ(s.Fake().Count("ActivateGameOverlayToWebPage https://example.invalid/news"), 1);
    const int64_t user = static_cast<int64_t>(0x0110000100ABCDEFull);
    EXPECT_EQ(CallReal("steam_activate_overlay_user", {Str("steamid"), Int64(user)}), 1.0);
    EXPECT_EQ(s.Fake().Count("ActivateGameOverlayToUser steamid " + std::to_string(user)), 1) << s.Fake().calls.back();
}
