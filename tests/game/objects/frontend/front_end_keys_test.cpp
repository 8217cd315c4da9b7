// The front end end to end with keys only, through the window's intake: the boot screen left
// with "done", both logos skipped, start on the title, slot 0 on the slot screen, and the new
// game arriving in the profile's first stage room.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestFrontEnd.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
struct FrontEndKeysCase
{
    const char* profile;
    int32_t firstStage;
};

class FrontEndKeys : public TestFrontEnd, public ::testing::WithParamInterface<FrontEndKeysCase>
{
  protected:
    // Runs until `done` holds, then taps "done" in the next frame.
    void FrontEndConfirmWhen(const std::function<bool()>& done, int64_t budget, const std::string& what)
    {
        ASSERT_TRUE(harness.RunUntil(done, budget, what));
        Tap(KEY_DONE);
    }
    double FrontEndLogo(const char* variable) { return Real("logo_system", variable); }
    size_t FrontEndTextLoads()
    {
        size_t n = 0;
        for (const GameHarnessCall& call : harness.Calls("file_text_open_read"))
            n += call.args.at(0).text.rfind("data/dial_", 0) == 0;
        return n;
    }
};
} // namespace

TEST_P(FrontEndKeys, DoneAloneLeadsFromTheBootScreenIntoANewGame)
{
    BootFrontEnd(GetParam().profile, {"file_text_open_read"});
    // The boot screen: "done" on frame 2 leaves it for the logos.
    harness.PressKey(KEY_DONE, 2);
    ASSERT_TRUE(harness.RunUntil([&] { return harness.FirstInstance("logo_system") != NOONE; }, 30, "the logos"));
    EXPECT_EQ(harness.Get("logo_system", "depth"), GameHarnessValue(-100));
    EXPECT_EQ(FrontEndTextLoads(), 1u);

    // Each logo skipped once it shows through the black by more than 20.
    FrontEndConfirmWhen([&] { return FrontEndLogo("black_alpha") > 20; }, 100, "the first logo");
    FrontEndConfirmWhen([&] { return FrontEndLogo("loco_count") == 1 && FrontEndLogo("black_alpha") > 20; }, 200,
                        "the second logo");
    ASSERT_TRUE(harness.RunUntilRoom(ROOM_TITLE, 200));

    // Start on the title once the menu takes input.
    FrontEndConfirmWhen([&] { return Real("title_c", "count") > 112; }, 200, "the title menu");
    ASSERT_TRUE(harness.RunUntilRoom(ROOM_SLOTS, 80));

    // Slot 0 in the slot screen's step 20, the first it takes a confirm in.
    harness.PressKey(KEY_DONE, harness.Frame() + 20);
    ASSERT_TRUE(harness.RunUntilRoom(GetParam().firstStage, 400));
    EXPECT_EQ(harness.GetGlobal("hp"), GameHarnessValue(300));
    EXPECT_EQ(harness.GetGlobal("savenumber"), GameHarnessValue(0));
    CInstance* player = Instance("player");
    ASSERT_NE(player, nullptr);
    const GameValue& progress = Game_Global(VAR_save_temp);
    int nonZero = 0;
    for (int i = 0; i < 1000; ++i)
        nonZero += Game_Element(progress, i) != GameValue(0);
    EXPECT_EQ(nonZero, 0);
    if (GetParam().firstStage == ROOM_STAGE00)
    {
        EXPECT_EQ(Real("player", "x"), 960);
        EXPECT_EQ(Real("player", "y"), 1695);
    }
    Step(30);
    EXPECT_EQ(harness.Room(), GetParam().firstStage);
}

INSTANTIATE_TEST_SUITE_P(Profiles, FrontEndKeys,
                         ::testing::Values(FrontEndKeysCase{"game", TestFrontEnd::ROOM_STAGE00},
                                           FrontEndKeysCase{"play-test", TestFrontEnd::ROOM_STAGE01}),
                         [](const ::testing::TestParamInfo<FrontEndKeysCase>& info)
                         { return std::string(info.param.profile) == "game" ? "Game" : "PlayTest"; });
#endif
