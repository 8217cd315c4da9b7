// Workshop items through the steam_ugc_* built-ins over the fake client: the notices, the
// results that become events, the update's content and preview, and the query options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Function/Function_Data_Structures.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Support/Support_Data_Structures.h"
#include "host/os/os_files.h"
#include "tests/support/TestBuiltins.h"
#include "tests/support/TestSteam.h"
#include "tests/support/TestValues.h"

using testbuiltins::CallBuiltin;
using testbuiltins::CallReal;
using namespace testvalues;

// An unsubscribed notice for this game is logged with the item's low 32 bits and raised with
// the whole id; another game's is not.
TEST(SteamUGC, AnUnsubscribedNoticeBecomesItsEvent)
{
    SteamSession s(480);
    const steam::PublishedFileId item = 0x0000000700000021ull;
    s.Fake().NotifyItem(steam::CALLBACK_ITEM_UNSUBSCRIBED, 480, item);
    s.Fake().NotifyItem(steam::CALLBACK_ITEM_UNSUBSCRIBED, 999, 34);
    s.Step();
    EXPECT_TRUE(s.console.Contains("Steam UGC - an item was unsubscribed (33)\n")) << s.console.Text();
    EXPECT_FALSE(s.console.Contains("(34)"));
    int events = 0;
    for (const SeenAsyncEvent& e : s.events.seen)
        if (e.texts.count("event_type") && e.texts.at("event_type") == "ugc_item_unsubscribed")
        {
            ++events;
            EXPECT_EQ(e.subtype, 69);
            EXPECT_EQ(e.int64s.at("published_file_id"), static_cast<int64_t>(item));
        }
    EXPECT_EQ(events, 1);
    EXPECT_EQ(SteamSessionEvent(s, "ugc_item_subscribed"), nullptr);
}

// Unsubscribing is its own call with its own event; the count of subscribed items is the
// client's.
TEST(SteamUGC, UnsubscribeSendsItsOwnCallAndEvent)
{
    SteamSession s(480);
    s.Fake().subscribed = {5, 6, 7};
    EXPECT_EQ(CallReal("steam_ugc_num_subscribed_items", {}), 3.0);
    s.Fake().subscribed.clear();
    EXPECT_EQ(CallReal("steam_ugc_num_subscribed_items", {}), 0.0);

    s.Fake().ugcResult = 2;
    const double id = CallReal("steam_ugc_unsubscribe_item", {Int64(0x0000000100000044ll)});
    EXPECT_EQ(s.Fake().Count("UnsubscribeItem " + std::to_string(0x0000000100000044ll)), 1);
    EXPECT_EQ(s.Fake().Count("SubscribeItem"), 0);
    s.Step();
    const SeenAsyncEvent* e = SteamSessionEvent(s, "ugc_unsubscribe_item");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("id"), id);
    EXPECT_EQ(e->reals.at("result"), 2.0);
    EXPECT_EQ(e->int64s.at("published_file_id"), 0x0000000100000044ll);
    EXPECT_EQ(SteamSessionEvent(s, "ugc_subscribe_item"), nullptr);

    // An I/O failure still raises the event, under its own id, with result 0.
    s.Fake().ioFailures = 1;
    const double next = CallReal("steam_ugc_unsubscribe_item", {Int64(45)});
    EXPECT_GT(next, id);
    s.events.seen.clear();
    s.Step();
    e = SteamSessionEvent(s, "ugc_unsubscribe_item");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("id"), next);
    EXPECT_EQ(e->reals.at("result"), 0.0);
    EXPECT_EQ(e->int64s.at("published_file_id"), 0);
}

// A submitted update raises "ugc_update_item" with the client's result (0 after an I/O failure)
// and no legal agreement asked for.
TEST(SteamUGC, ASubmittedUpdateRaisesItsEvent)
{
    const struct
    {
        int32_t ioFailures;
        int32_t clientResult;
        double result;
    } cases[] = {{0, steam::RESULT_OK, 1}, {0, 15, 15}, {1, steam::RESULT_OK, 0}};
    for (const auto& c : cases)
    {
        SteamSession s(480);
        const int64_t update = SteamCallInt64("steam_ugc_start_item_update", {Real(480), Int64(9)});
        s.Fake().ugcResult = c.clientResult;
        s.Fake().ioFailures = c.ioFailures;
        const double id = CallReal("steam_ugc_submit_item_update", {Int64(update), Str("notes")});
        EXPECT_EQ(s.Fake().Count("SubmitItemUpdate " + std::to_string(update) + " notes"), 1);
        s.Step();
        const SeenAsyncEvent* e = SteamSessionEvent(s, "ugc_update_item");
        ASSERT_NE(e, nullptr) << c.clientResult;
        EXPECT_EQ(e->reals.at("id"), id);
        EXPECT_EQ(e->reals.at("result"), c.result) << c.clientResult << " " << c.ioFailures;
        EXPECT_EQ(e->reals.at("legal_agreement_required"), 0.0);
        EXPECT_EQ(SteamCallResults_Count(), 0);
    }
}

// The content folder must be a directory and the preview a file, each found in the save area or
// the game's folder; the client gets the full path. What is not found is refused, logged and
// not sent.
TEST(SteamUGC, ContentAndPreviewAreFoundBeforeTheyAreSent)
{
    SteamSession s(480);
    const int64_t update = SteamCallInt64("steam_ugc_start_item_update", {Real(480), Int64(9)});
    const std::string handle = std::to_string(update);
    TempFolder::Write(s.game.prefix + "shot.png", "png");
    OS_CreateDirectory((s.game.prefix + "level").c_str());

    s.console.Clear();
    EXPECT_EQ(CallReal("steam_ugc_set_item_preview", {Int64(update), Str("shot.png")}), 1.0);
    const std::string preview = s.game.prefix + "shot.png";
    EXPECT_EQ(s.Fake().Count("SetItemPreview " + handle + " " + preview), 1);
    EXPECT_EQ(s.console.Text(), "found preview file: " + preview + "\nSetItemPreview result=1\n");
    // A handle the client refuses: found, sent, answered 0.
    s.console.Clear();
    EXPECT_EQ(CallReal("steam_ugc_set_item_preview", {Int64(0), Str("shot.png")}), 0.0);
    EXPECT_TRUE(s.console.Contains("SetItemPreview result=0\n"));

    s.Fake().calls.clear();
    s.console.Clear();
    const struct
    {
        const char* builtin;
        const char* name;
        const char* line;
    } refused[] = {
        {"steam_ugc_set_item_content", "nowhere", "ERROR:failed to find content directory nowhere\n"},
        {"steam_ugc_set_item_content", "shot.png", "ERROR:failed to find content directory shot.png\n"},
        {"steam_ugc_set_item_preview", "level", "ERROR:failed to find preview file level\n"},
    };
    for (const auto& r : refused)
    {
        EXPECT_EQ(CallReal(r.builtin, {Int64(update), Str(r.name)}), 0.0) << r.builtin << " " << r.name;
        EXPECT_TRUE(s.console.Contains(r.line)) << r.line << s.console.Text();
    }
    EXPECT_EQ(s.Fake().Count("SetItemContent"), 0);
    EXPECT_EQ(s.Fake().Count("SetItemPreview"), 0);
    EXPECT_EQ(CallReal("steam_ugc_set_item_content", {Int64(update), Str("level")}), 1.0);
    EXPECT_EQ(s.Fake().Count("SetItemContent " + handle + " " + s.game.prefix + "level"), 1);
}

// A query with results: "results_list" holds one map per result with the item's details, in
// order; the list and its maps go with the event's map.
TEST(SteamUGC, AQueryWithResultsListsEachItemsDetails)
{
    SteamSession s(480);
    const int32_t listsBefore = DsList_CountLive(), mapsBefore = DsMap_CountLive();
    const struct
    {
        steam::PublishedFileId item;
        const char* title;
        steam::SteamId owner;
    } items[] = {{0x0000000200000011ull, "Castle", 0x0110000100000042ull}, {12, "Moat", 0x0110000100000043ull}};
    for (const auto& i : items)
    {
        steam::UGCDetails d;
        d.item = i.item;
        d.result = steam::RESULT_OK;
        d.title = i.title;
        d.owner = i.owner;
        s.Fake().queryResults.push_back(d);
    }
    s.Fake().queryTotalMatching = 7;
    const int64_t query = SteamCallInt64("steam_ugc_create_query_all", {Real(0), Real(1), Real(1)});
    struct Listed
    {
        int64_t item;
        std::string title;
        double account;
    };
    std::vector<Listed> listed;
    double listSize = -1;
    s.events.during = [&](int32_t)
    {
        const SeenAsyncEvent& e = s.events.seen.back();
        if (!e.texts.count("event_type") || e.texts.at("event_type") != "ugc_query" || !e.reals.count("results_list"))
            return;
        CDS_List* list = DsList_Get(static_cast<int32_t>(e.reals.at("results_list")));
        ASSERT_NE(list, nullptr);
        listSize = list->Size();
        for (int32_t i = 0; i < list->Size(); ++i)
        {
            const int32_t map = static_cast<int32_t>(list->GetItem(i)->real);
            const ScriptValue* item = SteamMapValue(map, "published_file_id");
            const ScriptValue* title = SteamMapValue(map, "title");
            const ScriptValue* account = SteamMapValue(map, "account_id_owner");
            ASSERT_TRUE(item && item->Is(ValueKind::Int64) && title && title->Is(ValueKind::String) && account);
            listed.push_back({item->i64, ScriptValue_GetStringText(title), account->real});
        }
    };
    const double id = CallReal("steam_ugc_send_query", {Int64(query)});
    s.Step();
    s.events.during = nullptr;
    const SeenAsyncEvent* e = SteamSessionEvent(s, "ugc_query");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->reals.at("id"), id);
    EXPECT_EQ(e->reals.at("num_results"), 2.0);
    EXPECT_EQ(e->reals.at("total_matching"), 7.0);
    EXPECT_EQ(listSize, 2.0);
    ASSERT_EQ(listed.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(listed[i].item, static_cast<int64_t>(items[i].item)) << i;
        EXPECT_EQ(listed[i].title, items[i].title) << i;
        EXPECT_EQ(listed[i].account, static_cast<double>(static_cast<uint32_t>(items[i].owner))) << i;
    }
    EXPECT_EQ(s.Fake().Count("ReleaseQueryUGCRequest " + std::to_string(query)), 1);
    EXPECT_EQ(DsList_CountLive(), listsBefore);
    EXPECT_EQ(DsMap_CountLive(), mapsBefore);
}

// The query options that take a number hand it to the client as it was given; a handle the
// client refuses answers 0.
TEST(SteamUGC, NumberQueryOptionsReachTheClient)
{
    SteamSession s(480);
    const int64_t query = SteamCallInt64("steam_ugc_create_query_all", {Real(0), Real(1), Real(1)});
    const struct
    {
        const char* builtin;
        const char* option;
        double value;
        const char* sent;
    } options[] = {
        {"steam_ugc_query_set_ranked_by_trend_days", "SetRankedByTrendDays", 7, "7"},
        {"steam_ugc_query_set_ranked_by_trend_days", "SetRankedByTrendDays", 30, "30"},
        {"steam_ugc_query_set_allow_cached_response", "SetAllowCachedResponse", 60, "60"},
        {"steam_ugc_query_set_allow_cached_response", "SetAllowCachedResponse", 0, "0"},
    };
    for (const auto& o : options)
    {
        s.Fake().calls.clear();
        EXPECT_EQ(CallReal(o.builtin, {Int64(query), Real(o.value)}), 1.0) << o.builtin;
        ASSERT_EQ(s.Fake().calls.size(), 1u) << o.builtin;
        EXPECT_EQ(s.Fake().calls[0], std::string(o.option) + " " + std::to_string(query) + " " + o.sent);
        EXPECT_EQ(CallReal(o.builtin, {Int64(0), Real(o.value)}), 0.0) << o.builtin;
    }
}
