// The to-be-continued card in the stand-in's game profile: its room (12) reached from the boot
// room, the caption made at count 60 with its text and turns, every caption told to fade at
// 300 (one the card did not make too), and the title room at 450.
#include <gtest/gtest.h>

#include <string>

#include "game/Game_Table.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestPaths.h"

#ifdef PONDREL_STANDIN_DIR
TEST(TobecontinuedCard, CaptionFadeAndTitleRoomAtTheirCounts)
{
    GameHarness harness;
    GameHarnessOptions options;
    options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/game/data.win";
    options.install = Game_Install;
    ASSERT_TRUE(harness.Boot(options));
    ASSERT_TRUE(harness.GotoRoom("room_tobecontinued"));
    ASSERT_TRUE(harness.RunUntilRoom("room_tobecontinued", 5));
    const int32_t captions = harness.ObjectIndex("patapata_anim");
    auto card = [&] { return harness.Get("tobecontinued_ob", "count").real; };
    auto count = [&] { return harness.Call("instance_number", {captions}).real; };

    harness.RunUntil([&] { return harness.FirstInstance("tobecontinued_ob") != -4 && card() >= 59; }, 70, "count 59");
    EXPECT_EQ(card(), 59);
    EXPECT_EQ(count(), 0);
    harness.Run(1);
    ASSERT_EQ(count(), 1);
    const int32_t caption = harness.FirstInstance("patapata_anim");
    EXPECT_EQ(harness.Get("patapata_anim", "set_string"), GameHarnessValue("to be continued"));
    EXPECT_EQ(harness.Get("patapata_anim", "anim_len"), GameHarnessValue(50));
    EXPECT_EQ(harness.Get("patapata_anim", "x"), GameHarnessValue(320));
    EXPECT_EQ(harness.Get("patapata_anim", "y"), GameHarnessValue(180));

    // A caption the card did not make fades with it.
    const int32_t other = harness.Create("patapata_anim", 100, 100);
    harness.Call("variable_instance_set", {other, "set_string", "other"});
    harness.RunUntil([&] { return card() >= 299; }, 300, "count 299");
    for (int32_t id : {caption, other})
        EXPECT_NE(harness.Call("variable_instance_get", {id, "fadeout"}), GameHarnessValue(1)) << id;
    harness.Run(1);
    for (int32_t id : {caption, other})
    {
        if (harness.Call("instance_exists", {id}).real == 1)
        {
            EXPECT_EQ(harness.Call("variable_instance_get", {id, "fadeout"}), GameHarnessValue(1)) << id;
        }
    }

    harness.RunUntil([&] { return harness.Room() != 12 || card() >= 449; }, 200, "count 449");
    EXPECT_EQ(harness.Room(), 12);
    harness.Run(1);
    EXPECT_EQ(harness.Room(), 2);
    EXPECT_EQ(harness.End(), 0);
}
#endif
