// The save caption, made as the save point makes it (80 pixels above the point, depth 0): it
// rises 19 pixels, shows frames 0, 1 to the last but one (two steps each) and the last, then
// loops on the last two, from its own sprite or, in the Chinese edition, sprite 94 with two
// frames more; it lives 120 steps, also while the game is paused.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/objects/items/SavePointStage.h"

#ifdef PONDREL_STANDIN_DIR
namespace
{
struct SaveCaptionCase
{
    const char* name;
    bool china;
    bool paused; // the pause screen opened in the caption's fifth step and left open
    double sprite;
    int last; // the last frame; the loop shows last - 1 twice, then last
};

void PrintTo(const SaveCaptionCase& c, std::ostream* out)
{
    *out << c.name;
}

class SaveCaption : public SavePointStage, public ::testing::WithParamInterface<SaveCaptionCase>
{
};

TEST_P(SaveCaption, RisesPlaysItsFramesThenLoopsAndIsGoneAfter120Steps)
{
    const SaveCaptionCase& c = GetParam();
    BootSavePoint();
    harness.SetGlobal("steam_china", c.china ? 1 : 0);
    const int32_t caption = harness.Create("save_complete_v", POINT_X, POINT_Y - 80, 0);
    EXPECT_EQ(RealOf(caption, "sprite_index"), c.sprite);

    std::vector<int> expected = {0};
    for (int frame = 1; frame < c.last; ++frame)
        expected.insert(expected.end(), {frame, frame});
    expected.push_back(c.last);
    while (expected.size() < 119)
        expected.insert(expected.end(), {c.last - 1, c.last - 1, c.last});

    std::vector<int> shown;
    for (int step = 1; step <= 119; ++step)
    {
        if (c.paused && step == 5)
            TapPause();
        else
            Step();
        shown.push_back(static_cast<int>(std::floor(RealOf(caption, "image_index"))));
        EXPECT_EQ(RealOf(caption, "y"), POINT_Y - 80 - std::min(step, 19)) << step;
    }
    expected.resize(119);
    EXPECT_EQ(shown, expected);
    if (c.paused)
    {
        EXPECT_EQ(harness.Get("input_task", "pause"), GameHarnessValue(1));
    }
    EXPECT_TRUE(Alive(caption));
    Step();
    EXPECT_FALSE(Alive(caption));
}

INSTANTIATE_TEST_SUITE_P(Editions, SaveCaption,
                         ::testing::Values(SaveCaptionCase{"Own", false, false, 941, 23},
                                           SaveCaptionCase{"Chinese", true, false, 94, 25},
                                           SaveCaptionCase{"OwnWhilePaused", false, true, 941, 23}),
                         [](const ::testing::TestParamInfo<SaveCaptionCase>& info)
                         { return std::string(info.param.name); });
} // namespace
#endif
