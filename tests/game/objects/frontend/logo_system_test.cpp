// The start-up logos of the stand-in's game profile, reached as the player does (Z leaves the
// boot screen): the unskipped run with its jingles to the title room, skips by the confirm
// button where they count and where they do not, and the master gain kept on the volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/Game_Table.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TestPaths.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
constexpr int32_t LOGO_TEST_KEY_Z = 90;

// The game booted with the settings seeded; Z on frame 2 leaves the boot screen, and the logo
// object is there once that frame has run.
class LogoRun
{
  public:
    bool Start()
    {
        GameHarnessOptions options;
        options.gameFile = std::string(PONDREL_STANDIN_DIR) + "/game/data.win";
        options.install = Game_Install;
        options.record = {"audio_play_sound", "audio_master_gain", "audio_sound_gain", "draw_sprite"};
        if (!harness.Boot(options)) return false;
        harness.PressKey(LOGO_TEST_KEY_Z, 2);
        harness.Run(2);
        EXPECT_EQ(harness.Call("instance_number", {harness.ObjectIndex("logo_system")}), GameHarnessValue(1));
        return harness.FirstInstance("logo_system") != -4;
    }
    double Logo(const char* variable) { return harness.Get("logo_system", variable).real; }
    // Runs single frames until the logo's count is `count` (at most 1000 frames).
    void RunToCount(double count)
    {
        harness.RunUntil([&] { return Logo("count") >= count; }, 1000, "logo count");
    }
    // Presses the confirm button (Z) for the next frame and runs it.
    void Confirm()
    {
        harness.PressKey(LOGO_TEST_KEY_Z, harness.Frame() + 1);
        harness.Run(1);
    }

    GameHarness harness;
};
} // namespace

// Without a skip: room 2 in the step whose count is 837, the first jingle at count 88, the
// second at 507, the second logo's turn from count 448.
TEST(LogoSystem, UnskippedBothLogosRunToTheTitleRoom)
{
    LogoRun run;
    ASSERT_TRUE(run.Start());
    GameHarness& harness = run.harness;
    std::map<int64_t, double> countAt; // frame -> the logo's count after it
    double last = 0;
    while (harness.Room() == 0 && harness.Frame() < 1200)
    {
        harness.Run(1);
        if (harness.Room() != 0) break;
        last = run.Logo("count");
        countAt[harness.Frame()] = last;
        if (last == 119) { EXPECT_EQ(run.Logo("black_alpha"), 100); }
        if (last == 448) { EXPECT_EQ(run.Logo("loco_count"), 1); }
        if (last == 468) { EXPECT_EQ(run.Logo("logo2"), 1); }
        // The first logo's frame runs half a frame a step up to 74; the second's follows its
        // steps from 60 to 192 and then stays.
        const double steps1 = run.Logo("logo1_count"), steps2 = run.Logo("logo2_count");
        if (run.Logo("logo1") == 1) { EXPECT_EQ(run.Logo("logo1_anim"), std::min(74.0, steps1 * 0.5)) << last; }
        if (run.Logo("logo2") == 1 && steps2 >= 60)
        {
            EXPECT_EQ(run.Logo("logo2_anim"), std::min(192.0, steps2)) << last;
        }
    }
    EXPECT_EQ(harness.Room(), 2);
    EXPECT_EQ(last, 836); // the step of count 837 asked for the room and the room changed after it
    std::vector<std::pair<double, double>> jingles;
    for (const GameHarnessCall& call : harness.Calls("audio_play_sound"))
    {
        const double sound = call.args.at(0).real;
        if (sound == 158 || sound == 159) jingles.push_back({sound, countAt.count(call.frame) ? countAt[call.frame] : -1});
    }
    EXPECT_EQ(jingles, (std::vector<std::pair<double, double>>{{159, 88}, {158, 507}}));
    // While the cover fades out, each jingle fades to silence over 60 ms.
    std::map<double, int> fades;
    for (const GameHarnessCall& call : harness.Calls("audio_sound_gain"))
    {
        const double sound = call.args.at(0).real;
        if (sound != 158 && sound != 159) continue;
        ++fades[sound];
        EXPECT_EQ(call.args.at(1).real, 0);
        EXPECT_EQ(call.args.at(2).real, 60);
    }
    EXPECT_GT(fades[158], 0);
    EXPECT_GT(fades[159], 0);
    EXPECT_EQ(harness.End(), 0);
}

// A skip needs the fade-in to have passed 20: before 50 the first logo never starts and the
// second follows; a confirm while fading out changes nothing.
TEST(LogoSystem, SkipsCountOnlyDuringFadeInOrHoldPastTwenty)
{
    LogoRun run;
    ASSERT_TRUE(run.Start());
    GameHarness& harness = run.harness;
    harness.RunUntil([&] { return run.Logo("black_alpha") >= 10; }, 200, "alpha 10");
    run.Confirm();
    EXPECT_EQ(run.Logo("black_fade"), 1); // not past 20 yet
    harness.RunUntil([&] { return run.Logo("black_alpha") >= 19; }, 200, "alpha 19");
    run.Confirm();
    ASSERT_EQ(run.Logo("black_alpha"), 20);
    EXPECT_EQ(run.Logo("black_fade"), 1); // 20 is not past 20
    harness.RunUntil([&] { return run.Logo("black_alpha") >= 30; }, 200, "alpha 30");
    run.Confirm();
    EXPECT_EQ(run.Logo("black_fade"), 0);
    const double falling = run.Logo("black_alpha");
    harness.Run(3);
    run.Confirm(); // fading out: nothing
    EXPECT_EQ(run.Logo("black_fade"), 0);
    EXPECT_LT(run.Logo("black_alpha"), falling);
    harness.RunUntil([&] { return run.Logo("loco_count") == 1; }, 200, "second logo's turn");
    EXPECT_EQ(run.Logo("logo1"), 0); // the first logo never started
    harness.RunUntil([&] { return run.Logo("logo2") == 1; }, 200, "second logo");
    // Skipping the second logo ends the logos early.
    harness.RunUntil([&] { return run.Logo("black_alpha") > 40; }, 200, "second fade-in");
    run.Confirm();
    EXPECT_EQ(run.Logo("black_fade"), 0);
    EXPECT_TRUE(harness.RunUntilRoom(2, 60));
    EXPECT_EQ(harness.End(), 0);
}

// Without the input object no skip is possible: the logos wait out their full length.
TEST(LogoSystem, WithoutTheInputObjectNothingSkips)
{
    LogoRun run;
    ASSERT_TRUE(run.Start());
    GameHarness& harness = run.harness;
    harness.Destroy(harness.FirstInstance("input_task"));
    harness.RunUntil([&] { return run.Logo("black_alpha") >= 30; }, 200, "alpha 30");
    run.Confirm();
    harness.Run(1);
    EXPECT_EQ(run.Logo("black_fade"), 1);
    EXPECT_GT(run.Logo("black_alpha"), 30);
    EXPECT_EQ(harness.End(), 0);
}

// The master gain is the volume times 0.01 in every step, following a change of the volume.
TEST(LogoSystem, TheMasterGainFollowsTheVolumeEveryStep)
{
    LogoRun run;
    ASSERT_TRUE(run.Start());
    GameHarness& harness = run.harness;
    harness.ClearCalls();
    harness.Run(5);
    harness.SetGlobal("sound", 30);
    harness.Run(5);
    std::vector<double> gains;
    for (const GameHarnessCall& call : harness.Calls("audio_master_gain"))
        gains.push_back(call.args.at(0).real);
    ASSERT_EQ(gains.size(), 10u);
    for (size_t i = 0; i < gains.size(); ++i)
        EXPECT_DOUBLE_EQ(gains[i], i < 5 ? 0.5 : 0.3) << i;
    EXPECT_EQ(harness.End(), 0);
}

// The Chinese edition's second logo is one animation whose frame is the step less one.
TEST(LogoSystem, TheChineseSecondLogoShowsTheFrameBeforeItsStep)
{
    LogoRun run;
    ASSERT_TRUE(run.Start());
    GameHarness& harness = run.harness;
    harness.SetGlobal("steam_china", 1);
    ASSERT_TRUE(harness.RunUntil([&] { return run.Logo("logo2_anim") >= 100; }, 1000, "the second logo"));
    std::vector<double> frames;
    for (const GameHarnessCall& call : harness.Calls("draw_sprite"))
        if (call.frame == harness.Frame() && call.args.at(0).real == 684) frames.push_back(call.args.at(1).real);
    EXPECT_EQ(frames, std::vector<double>{run.Logo("logo2_anim") - 1});
    EXPECT_EQ(harness.End(), 0);
}
#endif
