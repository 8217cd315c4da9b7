// The achievement queue and the boss-rush rank, called as the runner calls scripts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestGameScripts.h"

namespace
{
// Sends achievement requests and boss-rush times to the game's scripts and checks what they leave
// behind. A request goes to the front of the array in VAR_steam_ach and raises VAR_ach_len on the
// task instance, so the tests compare array and count together. SetUp loads the scripts and resets
// both for each test.
class AchievementScripts : public GameScriptsFixture
{
  protected:
    void SetUp() override
    {
        LoadScripts({"ach_send", "rank_judgment", "array_shift"});
        // The array starts with one element that the count leaves out: after one request it has
        // two elements and VAR_ach_len is 1.
        Game_Global(VAR_steam_ach) = Game_Array(nullptr, nullptr, "");
        Game_Global(VAR_steam_api) = 1;
        task = Make(OBJ_input_task, 0, 0);
        Game_Var(task, VAR_ach_len) = 0;
    }

    // The queue's texts, newest first.
    static std::vector<std::string> Queue()
    {
        std::vector<std::string> out;
        const GameValue& queue = Game_Global(VAR_steam_ach);
        const int32_t n = Game_Call(nullptr, nullptr, FN_array_length_1d, queue).Int();
        for (int32_t i = 0; i < n; ++i)
            out.push_back(Game_Element(queue, i).Text());
        return out;
    }
    double Pending() const { return Game_Var(task, VAR_ach_len).Real(); }

    CInstance* task = nullptr;
};
} // namespace

// Only a repeat of the newest request is dropped: 05, 06, 05 leaves three pending.
TEST_F(AchievementScripts, RequestsAreQueuedNewestFirstAndRepeatsOnce)
{
    struct Case
    {
        double api;
        std::vector<const char*> sent;
        std::vector<std::string> queue;
        double pending;
    } cases[] = {
        {1, {"morvane_05"}, {"morvane_05", ""}, 1},
        {1, {"morvane_05", "morvane_05"}, {"morvane_05", ""}, 1},
        {1, {"morvane_05", "morvane_06", "morvane_05"}, {"morvane_05", "morvane_06", "morvane_05", ""}, 3},
        {0, {"morvane_05", "morvane_06"}, {""}, 0},
    };
    for (const Case& c : cases)
    {
        // SetUp runs once for the whole test, so each row must reset the state itself.
        Game_Global(VAR_steam_ach) = Game_Array(nullptr, nullptr, "");
        Game_Global(VAR_steam_api) = c.api;
        Game_Var(task, VAR_ach_len) = 0;
        for (const char* id : c.sent)
            Call("ach_send", {id});
        EXPECT_EQ(Queue(), c.queue) << c.sent.size() << " sent, store " << c.api;
        EXPECT_EQ(Pending(), c.pending);
    }
}

TEST_F(AchievementScripts, MoreThanSixPendingDropTheOldest)
{
    for (const char* id : {"morvane_01", "morvane_02", "morvane_03", "morvane_04", "morvane_05", "morvane_06",
                           "morvane_07", "morvane_08"})
        Call("ach_send", {id});
    // Eight requests are cut to six, which pushes out 01, 02 and the starting element.
    const std::vector<std::string> newest = {"morvane_08", "morvane_07", "morvane_06",
                                             "morvane_05", "morvane_04", "morvane_03"};
    EXPECT_EQ(Queue(), newest);
    // Fatal on a mismatch, because the count gives the index read next: 6 - 1 = 5.
    ASSERT_EQ(Pending(), 6);
    // The oldest pending id is still in the queue.
    EXPECT_STREQ(Game_Element(Game_Global(VAR_steam_ach), static_cast<int32_t>(Pending()) - 1).Text(),
                 "morvane_03");

    // Once the drain has sent some, new requests count on from there.
    Game_Var(task, VAR_ach_len) = 2;
    // The array still holds six elements, so reaching 3 shows the count grows from its own value,
    // not from the array's length.
    Call("ach_send", {"morvane_09"});
    EXPECT_EQ(Pending(), 3);
    EXPECT_EQ(Queue().front(), "morvane_09");
}

TEST_F(AchievementScripts, RanksOfBossRushTimes)
{
    // A limit belongs to the higher rank: 21599 gives 0 and 21600 gives 1. The last row, a
    // millionth short of 21600, already counts as reaching it.
    struct Case
    {
        double steps, rank;
    } cases[] = {
        {0, 0},     {21599, 0}, {21600, 1}, {25199, 1}, {25200, 2}, {28800, 3}, {35999, 3},
        {36000, 4}, {46800, 5}, {61200, 6}, {79199, 6}, {79200, 7}, {1e9, 7},   {21599.999999, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call("rank_judgment", {c.steps}).Real(), c.rank) << c.steps;
}
